// What the host prints: one line for each thing it does, with a fixed prefix.
#pragma once

#include <string>

// Must run before any other call of this file; the box watcher and the main thread print
// through it, and each line goes out whole.
void InitOutput();

// Writes "prefix: text" and a line feed to standard output at once (no buffering, so the
// lines of the box watcher and of the main thread keep their order).
void EmitLine(const char* prefix, const std::string& text);
// Writes text as it is, without a line feed (the interactive prompt).
void EmitRaw(const std::string& text);

// Chat text made readable: every control byte in caret notation ("^B" for 0x02 bold, "^C"
// for 0x03 colour, "^O" for 0x0F end of formatting, "^J" for a line feed, "^@" never, as
// the text ends there); every other byte, 0x80 and above included, as it is.
std::string ReadableText(const std::string& bytes);
// Message box text: a line feed as the two characters "\n", other control bytes in caret
// notation.
std::string ReadableBoxText(const std::string& bytes);
