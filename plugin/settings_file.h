#pragma once

// Loads both templates from "SongTicker.dat" beside the library. A missing file leaves them
// as they are; a template the file gives as empty becomes the default text.
void ReadSettings();
// Stores both templates, each with its terminator, back to back. Returns 0 on success or
// when the file cannot be created (nothing written), -1 when the data could not be stored.
// The old file stays whole until the new one is complete.
int WriteSettings();
