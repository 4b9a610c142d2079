// The texts the plug-in promises, as the tests expect them: written here from what the host
// and the user are to see, never read from the plug-in's own constants, so that a change of
// one of those shows as a failing test.
#pragma once

#include <string>

namespace expected {

// Caption of every message box.
const char kBoxCaption[] = "SongTicker";
// Chat text in place of the song when no player runs ("/xstsong", "/xstsendsong", the tag).
const char kPlayerNotFoundNote[] = "[Winamp window not found]";
// A template that the settings file leaves empty (or lacks) after a start.
const char kDefaultTemplate[] = "Currently Playing: %songname";

// Box texts.
const char kConfigNotice[] = "Use /xstsetnick and /xstsetsong to configure this C++ version!";
const char kTransportNoPlayerBox[] = "Winamp window could not be found!";
const char kNickNoPlayerBox[] = "Winamp window not found";
const char kCannotSendBox[] = "Sorry, the file could not be opened for sending :(";
// The help boxes of "/xstsetsong" and "/xstsetnick" (thirteen lines, no line feed last).
std::string SetSongHelp();
std::string SetNickHelp();

// "/xstad": the advertisement line, 144 bytes, formatting bytes and all.
std::string AdvertLine();

// The settings file that stores these two templates: each with its NUL.
std::string SettingsFile(const std::string& advert, const std::string& nick);

}  // namespace expected
