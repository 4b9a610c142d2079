#pragma once

// Puts the user's current display name, converted to ANSI and cut to 2047 bytes, into
// PluginState.savedNickname. No messenger, no name or a failed conversion gives "".
void ReadDisplayName();
