// A command word with its argument text, as the host hands them over, against a simulated
// player: only the fifteen words of the plug-in are answered with 1, any other leaves the
// host's buffer and the plug-in's state exactly as they were; every result is one
// terminated text within the host's buffer and is what the command promises; a template
// change is on disk when the command returns; a player that does not answer is sent one
// synchronous message per command.
//
// Input: NUL-separated parts:
//   0 the command word          1 the argument text
//   2 the player: empty for none, else '1' Winamp 2.x, '2' Winamp 3.x, '3' MusicMatch
//     Jukebox (first byte modulo 3), then the caption
//   3 the display name (each byte one UTF-16 unit)
//   4 flags: 'h' the player does not answer, 'n' the messenger gives no name, 'm' there is
//     no messenger, 'r' no install directory is registered
//   5 and 6 the stored advertisement and nick templates (as the settings file gives them)
//   7 the playlist file, in which "@/" stands for the scratch folder; the folder holds
//     "song.mp3", so "@/song.mp3" is an entry that can be sent
#include <cstdio>
#include <cstring>

#include "player/player_facts.h"
#include "player/player_window.h"
#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "support/fuzz_support.h"
#include "tests/support/reference_model.h"

namespace {

const char* const kWords[] = {
    "/xstplay",     "/xststop",    "/xstpause",   "/xstnext",     "/xstprev",
    "/xstopenfile", "/xstopenurl", "/xlconfig",   "/xstsong",     "/xstsetsong",
    "/xstnick",     "/xstsetnick", "/xstoldnick", "/xstsendsong", "/xstad",
};
const int kTransportWords = 7;

const char kAdvertLine[] =
    "\x03"
    "4SongTicker Plugin 2.2 \x03"
    "1for \x03"
    "2\x02Messenger Plus!\x02\x03"
    "1 For use with \x03"
    "7\x02WinAmp 2.x, WinAmp 3.x and MusicMatch Jukebox\x02\x03"
    "1 by \x02\x03"
    "3Tarnwick & Pellomarn\x0F";

// The word's index in kWords, letters A to Z in any case, the whole word; -1 for none.
int WordIndex(const std::string& word) {
  for (int i = 0; i < static_cast<int>(sizeof kWords / sizeof kWords[0]); ++i) {
    std::string ours = kWords[i];
    if (ours.size() != word.size()) continue;
    bool same = true;
    for (size_t j = 0; j < word.size() && same; ++j) {
      char c = word[j];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == ours[j];
    }
    if (same) return i;
  }
  return -1;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

size_t SentCount(HWND window) {
  size_t sent = 0;
  if (window == nullptr) return 0;
  for (const sim::Message& m : sim::Messages(window))
    if (m.delivery == sim::Delivery::Sent) ++sent;
  return sent;
}

bool StateTerminated() {
  return std::memchr(PluginState.advertTemplate, '\0', kTemplateWidth) &&
         std::memchr(PluginState.nickTemplate, '\0', kTemplateWidth) &&
         std::memchr(PluginState.savedNickname, '\0', kNicknameWidth) &&
         std::memchr(PluginState.moduleDirectory, '\0', kModulePathWidth);
}

// The nick text: an expansion of 120 characters or more is cut to 120 and marked.
std::string NickText(const std::string& expansion) {
  return expansion.size() >= 120 ? expansion.substr(0, 120) + "..." : expansion;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitParts(data, size, 8);
  fuzz::ResetPlugin();
  const std::string& word = parts[0];
  const std::string& argument = parts[1];
  const std::string& flags = parts[4];
  bool hung = flags.find('h') != std::string::npos;

  // The stored templates come from the settings file, as at a start.
  fuzz::WriteFileBytes(fuzz::SettingsPath(),
                       parts[5] + std::string(1, '\0') + parts[6] + std::string(1, '\0'));
  std::string advert, nick;
  model::ExpectedTemplates(parts[5] + std::string(1, '\0') + parts[6] + std::string(1, '\0'),
                           advert, nick);

  std::string playlistPath = fuzz::Scratch("winamp") + "\\winamp.m3u";
  std::string playlist = Replace(parts[7], "@/", fuzz::Scratch(""));
  fuzz::WriteFileBytes(playlistPath, playlist);
  fuzz::WriteFileBytes(fuzz::Scratch("song.mp3"), "ID3 a song");
  bool registered = flags.find('r') == std::string::npos;
  if (registered) sim::SetRegistryString(kWinampRegistryKey, "", fuzz::Scratch("winamp"));

  HWND player = nullptr;
  if (!parts[2].empty()) {
    static const PlayerKind kKinds[] = {PlayerKindMusicMatch, PlayerKindWinamp2, PlayerKindWinamp3};
    PlayerKind kind = kKinds[static_cast<unsigned char>(parts[2][0]) % 3];
    fuzz::PlayerAnswers answers;
    answers.positionMs = 83000;
    answers.lengthSeconds = 245;
    answers.sampleRateKhz = 44;
    answers.bitrateKbps = 128;
    player = fuzz::StartPlayer(kind, parts[2].substr(1), answers);
  }

  fuzz::FakeMessenger messenger;
  for (unsigned char c : parts[3]) messenger.name.push_back(static_cast<char16_t>(c));
  messenger.hasName = flags.find('n') == std::string::npos;
  bool hasMessenger = flags.find('m') == std::string::npos;
  fuzz::StartPlugin(hasMessenger ? &messenger : nullptr);
  fuzz::Require(advert == PluginState.advertTemplate && nick == PluginState.nickTemplate,
                "the settings file did not give the stored templates");
  // The display name as a messenger gives it: up to its first NUL, cut to the field.
  std::string displayName;
  if (hasMessenger && messenger.hasName) {
    std::u16string name = messenger.name.substr(0, messenger.name.find(u'\0'));
    std::string ansi(name.size() + 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, &ansi[0], static_cast<int>(ansi.size()),
                        nullptr, nullptr);
    displayName = ansi.substr(0, name.size()).substr(0, kNicknameWidth - 1);
  }
  if (player != nullptr) sim::SetHung(player, hung);
  if (player != nullptr) sim::ClearMessages(player);

  PluginRecord before;
  std::memcpy(&before, &PluginState, sizeof before);
  std::string settingsBefore = fuzz::ReadFileBytes(fuzz::SettingsPath());
  size_t boxesBefore = sim::MessageBoxes().size();
  std::string what = "word " + fuzz::Show(word) + ", argument " + fuzz::Show(argument) +
                     ", flags " + fuzz::Show(flags);

  fuzz::HostBuffer result;
  int handled = ParseCommand(word.c_str(), argument.c_str(), 0, result.data());
  size_t sent = SentCount(player);
  std::vector<std::string> boxes;
  for (size_t i = boxesBefore; i < sim::MessageBoxes().size(); ++i) {
    const sim::MessageBoxRecord& box = sim::MessageBoxes()[i];
    fuzz::Require(box.owner == nullptr && box.caption == kBoxCaption && box.style == MB_OK,
                  "a box without the plug-in's form: %s", what.c_str());
    boxes.push_back(box.text);
  }

  int index = WordIndex(word);
  if (index < 0) {
    fuzz::Require(handled == 0, "not our word, but answered %d: %s", handled, what.c_str());
    fuzz::Require(result.Untouched(), "not our word, but the buffer was written: %s", what.c_str());
    fuzz::Require(std::memcmp(&before, &PluginState, sizeof before) == 0,
                  "not our word, but the state changed: %s", what.c_str());
    fuzz::Require(sent == 0 && boxes.empty(), "not our word, but the player or user was told: %s",
                  what.c_str());
    return 0;
  }
  fuzz::Require(handled == 1, "our word, but answered %d: %s", handled, what.c_str());
  fuzz::Require(result.Untouched() || result.Terminated(), "buffer not terminated: %s",
                what.c_str());
  fuzz::Require(StateTerminated(), "a field of the state is not terminated: %s", what.c_str());
  if (hung && player != nullptr)
    fuzz::Require(sent <= 1, "%zu synchronous messages to a player that does not answer: %s", sent,
                  what.c_str());

  std::string command = kWords[index];
  std::string text = result.Terminated() ? result.text() : std::string();
  SongInfo song;
  if (player != nullptr && (command == "/xstsong" || command == "/xstnick")) {
    // The same fields the command saw; a player that did not answer is still remembered as
    // such, so it is not asked again here.
    GatherSongInfo(player, song);
  }

  if (index < kTransportWords) {
    fuzz::Require(result.Untouched(), "a transport command wrote the buffer: %s", what.c_str());
    fuzz::Require(
        player != nullptr || boxes == std::vector<std::string>{"Winamp window could not be found!"},
        "no player, but not the one box: %s", what.c_str());
  } else if (command == "/xlconfig") {
    fuzz::Require(!result.Untouched() && text.empty(), "/xlconfig: buffer not emptied: %s",
                  what.c_str());
    fuzz::Require(boxes.size() == 1, "/xlconfig: %zu boxes", boxes.size());
  } else if (command == "/xstsong") {
    std::string expected = kPlayerNotFoundNote;
    if (player != nullptr)
      expected = model::ExpectedExpansion(argument.empty() ? advert : argument, song, true,
                                          kHostResultCapacity);
    fuzz::Require(!result.Untouched() && text == expected, "/xstsong: expected %s, got %s: %s",
                  fuzz::Show(expected).c_str(), fuzz::Show(text).c_str(), what.c_str());
  } else if (command == "/xstsetsong" || command == "/xstsetnick") {
    bool isSong = command == "/xstsetsong";
    std::string newAdvert = advert, newNick = nick;
    if (!argument.empty()) (isSong ? newAdvert : newNick) = argument.substr(0, kTemplateWidth - 1);
    fuzz::Require(!result.Untouched() && text.empty(), "%s: buffer not emptied: %s",
                  command.c_str(), what.c_str());
    fuzz::Require(newAdvert == PluginState.advertTemplate && newNick == PluginState.nickTemplate,
                  "%s: templates not as set: %s", command.c_str(), what.c_str());
    std::string onDisk = fuzz::ReadFileBytes(fuzz::SettingsPath());
    std::string expectedDisk =
        argument.empty() ? settingsBefore
                         : newAdvert + std::string(1, '\0') + newNick + std::string(1, '\0');
    fuzz::Require(onDisk == expectedDisk, "%s: settings file %s, expected %s: %s", command.c_str(),
                  fuzz::Show(onDisk).c_str(), fuzz::Show(expectedDisk).c_str(), what.c_str());
    fuzz::Require(argument.empty() == (boxes.size() == 1), "%s: help box count %zu: %s",
                  command.c_str(), boxes.size(), what.c_str());
  } else if (command == "/xstnick") {
    fuzz::Require(displayName == PluginState.savedNickname, "/xstnick: saved name %s, expected %s",
                  fuzz::Show(PluginState.savedNickname).c_str(), fuzz::Show(displayName).c_str());
    if (player == nullptr) {
      fuzz::Require(
          result.Untouched() && boxes == std::vector<std::string>{"Winamp window not found"},
          "/xstnick without a player: %s", what.c_str());
    } else {
      std::string expected = "/nick " + NickText(model::ExpectedExpansion(
                                            argument.empty() ? nick : argument, song, false, 4096));
      fuzz::Require(!result.Untouched() && text == expected, "/xstnick: expected %s, got %s: %s",
                    fuzz::Show(expected).c_str(), fuzz::Show(text).c_str(), what.c_str());
    }
  } else if (command == "/xstoldnick") {
    std::string expected = "/nick " + displayName;
    fuzz::Require(!result.Untouched() && text == expected, "/xstoldnick: expected %s, got %s",
                  fuzz::Show(expected).c_str(), fuzz::Show(text).c_str());
  } else if (command == "/xstsendsong") {
    if (player == nullptr) {
      fuzz::Require(!result.Untouched() && text == kPlayerNotFoundNote,
                    "/xstsendsong without a player: %s", what.c_str());
    } else if (!registered) {
      fuzz::Require(result.Untouched() && boxes.empty(), "/xstsendsong without a playlist: %s",
                    what.c_str());
    } else {
      // The index the player answers: none when it does not answer.
      int32_t index = 0;
      std::string entry;
      bool hasEntry = model::ExpectedEntry(playlist, index, entry);
      FILE* file = hasEntry ? std::fopen(entry.c_str(), "rb") : nullptr;
      bool opens = file != nullptr;
      if (file) std::fclose(file);
      if (!hasEntry) {
        fuzz::Require(result.Untouched() && boxes.empty(), "/xstsendsong without an entry: %s",
                      what.c_str());
      } else if (opens && entry.size() + 11 <= static_cast<size_t>(kHostResultCapacity)) {
        fuzz::Require(!result.Untouched() && text == "/dropfile " + entry,
                      "/xstsendsong: expected /dropfile %s, got %s: %s", fuzz::Show(entry).c_str(),
                      fuzz::Show(text).c_str(), what.c_str());
      } else {
        fuzz::Require(result.Untouched() && boxes.size() == 1,
                      "/xstsendsong, entry %s not to be sent: %s", fuzz::Show(entry).c_str(),
                      what.c_str());
      }
    }
  } else if (command == "/xstad") {
    fuzz::Require(text == kAdvertLine, "/xstad: got %s", fuzz::Show(text).c_str());
  }
  return 0;
}
