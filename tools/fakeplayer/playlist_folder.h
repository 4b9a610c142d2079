// Where Winamp 5.x keeps its playlist: paths.ini in the install directory, section
// [Winamp], names the folder. The fake player writes that file at start, as an installer
// would, and finds the folder from it as the player does.
#pragma once

#include <string>

#include "fakeplayer/player_options.h"

// Writes directory\paths.ini: "[Winamp]", then "inidir=" options.inidir unless that is
// empty, then "m3udir=" options.m3udir when one was given; CR LF line ends. Returns the
// file's path, or an empty text when it cannot be written.
std::string WritePathsIni(const std::string& directory, const PlayerOptions& options);

// The playlist folder: m3udir of directory\paths.ini when it is set (not empty), else
// inidir, else directory itself. In the value each {N} is the shell folder of CSIDL number
// N and each %NAME% an environment name; a value that is not a full path (no drive letter
// and colon, no leading backslash) is taken from directory. No trailing backslash. An
// empty text when a {N} names no folder.
std::string FindPlaylistFolder(const std::string& directory);

// Makes folder and every missing folder above it. False when it is still not there.
bool MakeFolder(const std::string& folder);
