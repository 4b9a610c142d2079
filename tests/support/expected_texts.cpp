#include "tests/support/expected_texts.h"

#include <iterator>
#include <vector>

namespace expected {

namespace {

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  return text;
}

// Both help texts end with one line for each tag a template may use.
std::string Help(const std::vector<std::string>& firstLines) {
  std::vector<std::string> lines = firstLines;
  const char* const kTagLines[] = {
      "%title - Song title",     "%artist - Song artist",
      "%songname - Song name",   "%kbit - KBPS",
      "%khz - KiloHertz",        "%length - Length of current song",
      "%elapsed - Time elapsed", "%filename - Complete filename",
      "%basename - filename",    "%fsize - Size (in MB)",
  };
  lines.insert(lines.end(), std::begin(kTagLines), std::end(kTagLines));
  return JoinLines(lines);
}

}  // namespace

std::string SetSongHelp() {
  return Help({"/xstsetsong set's your standard advertisement text", "Usage: /xstsetsong <text>",
               "Tags you can use in <text>:"});
}

std::string SetNickHelp() {
  return Help({"/xstsetnick set's your standard advertisement nick", "Usage: /xstsetnick <nick>",
               "Tags you can use in <nick>:"});
}

// Piece by piece, as the host reads it: 0x03 and a digit set a colour, 0x02 switches bold,
// 0x0F ends all formatting.
std::string AdvertLine() {
  const char* const kPieces[] = {
      "\x03",
      "4SongTicker Plugin 2.2 ",
      "\x03",
      "1for ",
      "\x03",
      "2",
      "\x02",
      "Messenger Plus!",
      "\x02",
      "\x03",
      "1",
      " For use with ",
      "\x03",
      "7",
      "\x02",
      "WinAmp 2.x, WinAmp 3.x and MusicMatch Jukebox",
      "\x02",
      "\x03",
      "1",
      " by ",
      "\x02",
      "\x03",
      "3",
      "Tarnwick",
      " & Pellomarn",
      "\x0F",
  };
  std::string line;
  for (const char* piece : kPieces) line += piece;
  return line;
}

std::string SettingsFile(const std::string& advert, const std::string& nick) {
  return advert + std::string(1, '\0') + nick + std::string(1, '\0');
}

}  // namespace expected
