// The plug-in's own chat commands, each called by ParseCommand once its word has matched.
// arguments is the text after the word, possibly empty, never null; result is the host's
// buffer (kHostResultWidth bytes). A handler either writes one whole NUL-terminated
// text from the start of result or leaves every byte of it as the host handed it.
#pragma once

void ConfigCommand(const char* arguments, char* result);
void SongCommand(const char* arguments, char* result);
void SetSongCommand(const char* arguments, char* result);
void NickCommand(const char* arguments, char* result);
void SetNickCommand(const char* arguments, char* result);
void OldNickCommand(const char* arguments, char* result);
void SendSongCommand(const char* arguments, char* result);
void AdvertCommand(const char* arguments, char* result);
