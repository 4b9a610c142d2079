// Control side of files opened by their wide names: the real file behind a wide name, the
// pipes that exist, the short (8.3) names files have, and the handles still open.
#pragma once

#include <string>

namespace sim {

// The real file's name for a wide name: its UTF-8 form, which is what CreateFileW and
// GetShortPathNameW open. A backslash is part of a name on Linux, as elsewhere in the
// stand-in. ANSI names (CreateFileA, fopen) reach the file system as they are, so the two
// name one file when the name is ASCII.
std::string FileSystemName(const std::u16string& wideName);

// Makes \\.\pipe\name exist (names compare in any case): CreateFileW opens it as a pipe.
void CreatePipeName(const std::u16string& name);

// Gives the file or folder at path (the long name, as CreateFileW takes it) the short name
// shortName, which GetShortPathNameW then puts in place of its last piece. As on Windows
// the short name is a second name of the same file: it is made in the same folder (a
// symbolic link, removed again by Reset), so that the short path opens too. Returns false
// when that name cannot be made.
bool SetShortName(const std::u16string& path, const std::u16string& shortName);

// Handles from CreateFileW not yet closed.
int OpenWideFileHandles();

}  // namespace sim
