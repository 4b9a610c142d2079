// Copies that never write past the destination. Widths include the terminator; every
// destination is NUL-terminated afterwards (a width of 0 leaves it untouched).
#pragma once

#include <cstddef>

// The widest text the plug-in holds: a song file's path, a playlist line, a command's work
// buffer. 4095 characters and the terminator.
const int kLongTextWidth = 4096;

// Copies src, cut to width - 1 characters.
void CopyText(char* dst, size_t width, const char* src);
// Copies the first count characters of src (fewer if src is shorter), cut to width - 1.
void CopyTextPart(char* dst, size_t width, const char* src, size_t count);
// Appends src after the text already in dst, cut so that the whole fits width.
void AppendText(char* dst, size_t width, const char* src);
// Compares the first count bytes, letters A to Z without regard to case.
bool SameLettersIgnoringCase(const char* a, const char* b, size_t count);
// Compares two whole texts, letters A to Z without regard to case.
bool SameWordIgnoringCase(const char* a, const char* b);
