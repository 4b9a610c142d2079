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
#include "tests/support/expected_texts.h"
#include "tests/support/files.h"
#include "tests/support/fresh_plugin.h"
#include "tests/support/reference_model.h"
#include "tests/support/sentinel_block.h"
#include "tests/support/stand_ins.h"
#include "tests/support/text_helpers.h"

namespace {

using fixture::Show;
using fuzz::Require;

// What the input set up and what the call left: all that the check of a word's command
// reads.
struct Call {
  std::string argument;
  std::string what;                // the case, for every report
  bool hung = false;               // the player does not answer
  bool registered = false;         // the install directory is in the registry
  HWND player = nullptr;           // null: none runs
  std::string advert, nick;        // the stored templates before the call
  std::string displayName;         // what the messenger gives, as savedNickname is to hold it
  std::string playlist;            // the playlist file's bytes
  std::string playlistPath;        // where the plug-in reads it
  std::string settingsBefore;      // the settings file's bytes before the call
  bool untouched = false;          // every byte of the host's buffer is still the sentinel
  std::string text;                // the buffer's text when it is terminated, else empty
  std::vector<std::string> boxes;  // the texts of the boxes shown during the call
};

// The nick text: an expansion of 120 characters or more is cut to 120 and marked.
std::string NickText(const std::string& expansion) {
  return expansion.size() >= 120 ? expansion.substr(0, 120) + "..." : expansion;
}

// The song fields the command saw; a player that did not answer is still remembered as
// such, so it is not asked again here.
SongInfo SongOf(const Call& c) {
  SongInfo song;
  GatherSongInfo(c.player, song);
  return song;
}

// ---- One check for each command word ----------------------------------------------------

// The seven transport words: handed to the player, the buffer left alone; with no player
// the one box.
void CheckTransport(const Call& c) {
  Require(c.untouched, "a transport command wrote the buffer: %s", c.what.c_str());
  Require(
      c.player != nullptr || c.boxes == std::vector<std::string>{expected::kTransportNoPlayerBox},
      "no player, but not the one box: %s", c.what.c_str());
}

void CheckConfig(const Call& c) {
  Require(!c.untouched && c.text.empty(), "/xlconfig: buffer not emptied: %s", c.what.c_str());
  Require(c.boxes == std::vector<std::string>{expected::kConfigNotice},
          "/xlconfig: %zu boxes, not the one notice: %s", c.boxes.size(), c.what.c_str());
}

void CheckSong(const Call& c) {
  std::string expected = expected::kPlayerNotFoundNote;
  if (c.player != nullptr)
    expected = model::ExpectedExpansion(c.argument.empty() ? c.advert : c.argument, SongOf(c), true,
                                        kHostResultCapacity);
  Require(!c.untouched && c.text == expected, "/xstsong: expected %s, got %s: %s",
          Show(expected).c_str(), Show(c.text).c_str(), c.what.c_str());
}

// "/xstsetsong" (isSong) and "/xstsetnick": a non-empty argument is the new template, cut to
// its field and on disk when the command returns; an empty one shows the help and changes
// nothing.
void CheckSetter(const Call& c, bool isSong) {
  const char* command = isSong ? "/xstsetsong" : "/xstsetnick";
  std::string newAdvert = c.advert, newNick = c.nick;
  if (!c.argument.empty())
    (isSong ? newAdvert : newNick) = c.argument.substr(0, kTemplateWidth - 1);
  Require(!c.untouched && c.text.empty(), "%s: buffer not emptied: %s", command, c.what.c_str());
  Require(newAdvert == PluginState.advertTemplate && newNick == PluginState.nickTemplate,
          "%s: templates not as set: %s", command, c.what.c_str());
  std::string onDisk = fixture::ReadFileBytes(fixture::SettingsPath());
  std::string expectedDisk =
      c.argument.empty() ? c.settingsBefore : expected::SettingsFile(newAdvert, newNick);
  Require(onDisk == expectedDisk, "%s: settings file %s, expected %s: %s", command,
          Show(onDisk).c_str(), Show(expectedDisk).c_str(), c.what.c_str());
  std::vector<std::string> help;
  if (c.argument.empty())
    help.push_back(isSong ? expected::SetSongHelp() : expected::SetNickHelp());
  Require(c.boxes == help, "%s: %zu boxes, expected %zu help: %s", command, c.boxes.size(),
          help.size(), c.what.c_str());
}

void CheckSetSong(const Call& c) { CheckSetter(c, true); }
void CheckSetNick(const Call& c) { CheckSetter(c, false); }

void CheckNick(const Call& c) {
  Require(c.displayName == PluginState.savedNickname, "/xstnick: saved name %s, expected %s",
          Show(PluginState.savedNickname).c_str(), Show(c.displayName).c_str());
  if (c.player == nullptr) {
    Require(c.untouched && c.boxes == std::vector<std::string>{expected::kNickNoPlayerBox},
            "/xstnick without a player: %s", c.what.c_str());
    return;
  }
  std::string expected =
      "/nick " + NickText(model::ExpectedExpansion(c.argument.empty() ? c.nick : c.argument,
                                                   SongOf(c), false, 4096));
  Require(!c.untouched && c.text == expected, "/xstnick: expected %s, got %s: %s",
          Show(expected).c_str(), Show(c.text).c_str(), c.what.c_str());
}

void CheckOldNick(const Call& c) {
  std::string expected = "/nick " + c.displayName;
  Require(!c.untouched && c.text == expected, "/xstoldnick: expected %s, got %s",
          Show(expected).c_str(), Show(c.text).c_str());
}

void CheckSendSong(const Call& c) {
  if (c.player == nullptr) {
    Require(!c.untouched && c.text == expected::kPlayerNotFoundNote,
            "/xstsendsong without a player: %s", c.what.c_str());
    return;
  }
  if (!c.registered) {
    Require(c.untouched && c.boxes.empty(), "/xstsendsong without a playlist: %s", c.what.c_str());
    return;
  }
  // The index the player answers: none when it does not answer.
  int32_t index = 0;
  std::string entry;
  if (!model::ExpectedEntry(c.playlist, index, entry)) {
    Require(c.untouched && c.boxes.empty(), "/xstsendsong without an entry: %s", c.what.c_str());
    return;
  }
  FILE* file = std::fopen(entry.c_str(), "rb");
  bool opens = file != nullptr;
  if (file) std::fclose(file);
  if (opens && entry.size() + 11 <= static_cast<size_t>(kHostResultCapacity)) {
    Require(!c.untouched && c.text == "/dropfile " + entry,
            "/xstsendsong: expected /dropfile %s, got %s: %s", Show(entry).c_str(),
            Show(c.text).c_str(), c.what.c_str());
  } else {
    Require(c.untouched && c.boxes == std::vector<std::string>{expected::kCannotSendBox},
            "/xstsendsong, entry %s not to be sent: %s", Show(entry).c_str(), c.what.c_str());
  }
}

void CheckAdvert(const Call& c) {
  Require(c.text == expected::AdvertLine(), "/xstad: got %s", Show(c.text).c_str());
}

// One row for each word the plug-in answers, as ParseCommand takes them: the transport
// words of TransportCommandTable, then the command table in its order.
struct CheckRow {
  const char* word;
  void (*check)(const Call& call);
};

// clang-format off
const CheckRow kChecks[] = {
    {"/xstplay",     CheckTransport},
    {"/xststop",     CheckTransport},
    {"/xstpause",    CheckTransport},
    {"/xstnext",     CheckTransport},
    {"/xstprev",     CheckTransport},
    {"/xstopenfile", CheckTransport},
    {"/xstopenurl",  CheckTransport},
    {"/xlconfig",    CheckConfig},
    {"/xstsong",     CheckSong},
    {"/xstsetsong",  CheckSetSong},
    {"/xstnick",     CheckNick},
    {"/xstsetnick",  CheckSetNick},
    {"/xstoldnick",  CheckOldNick},
    {"/xstsendsong", CheckSendSong},
    {"/xstad",       CheckAdvert},
};
// clang-format on

// The row whose word is word, letters A to Z in any case, the whole word; null for none.
const CheckRow* FindCheck(const std::string& word) {
  for (const CheckRow& row : kChecks) {
    std::string ours = row.word;
    if (ours.size() != word.size()) continue;
    bool same = true;
    for (size_t j = 0; j < word.size() && same; ++j) {
      char c = word[j];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = c == ours[j];
    }
    if (same) return &row;
  }
  return nullptr;
}

// ---- Shared by every word ----------------------------------------------------------------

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
  return fixture::Terminated(PluginState.advertTemplate, kTemplateWidth) &&
         fixture::Terminated(PluginState.nickTemplate, kTemplateWidth) &&
         fixture::Terminated(PluginState.savedNickname, kNicknameWidth) &&
         fixture::Terminated(PluginState.moduleDirectory, kModulePathWidth);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitParts(data, size, 8);
  fixture::ResetPlugin();
  const std::string& word = parts[0];
  const std::string& flags = parts[4];
  Call call;
  call.argument = parts[1];
  call.hung = flags.find('h') != std::string::npos;

  // The stored templates come from the settings file, as at a start.
  fixture::WriteFileBytes(fixture::SettingsPath(), expected::SettingsFile(parts[5], parts[6]));
  model::ExpectedTemplates(expected::SettingsFile(parts[5], parts[6]), call.advert, call.nick);

  call.playlistPath = fixture::PlaylistPath();
  call.playlist = Replace(parts[7], "@/", fixture::Scratch(""));
  fixture::WriteFileBytes(call.playlistPath, call.playlist);
  fixture::WriteFileBytes(fixture::Scratch("song.mp3"), "ID3 a song");
  call.registered = flags.find('r') == std::string::npos;
  if (call.registered) sim::SetRegistryString(kWinampRegistryKey, "", fixture::InstallDirectory());

  if (!parts[2].empty()) {
    fixture::PlayerAnswers answers;
    answers.positionMs = 83000;
    answers.lengthSeconds = 245;
    answers.sampleRateKhz = 44;
    answers.bitrateKbps = 128;
    call.player = fixture::StartPlayer(fuzz::PlayerKindOf(parts[2]), parts[2].substr(1), answers);
  }

  fixture::FakeMessenger messenger;
  for (unsigned char c : parts[3]) messenger.name.push_back(static_cast<char16_t>(c));
  messenger.hasName = flags.find('n') == std::string::npos;
  bool hasMessenger = flags.find('m') == std::string::npos;
  fixture::StartPlugin(hasMessenger ? &messenger : nullptr);
  Require(call.advert == PluginState.advertTemplate && call.nick == PluginState.nickTemplate,
          "the settings file did not give the stored templates");
  // The display name as a messenger gives it: up to its first NUL, cut to the field.
  if (hasMessenger && messenger.hasName) {
    std::u16string name = messenger.name.substr(0, messenger.name.find(u'\0'));
    std::string ansi(name.size() + 1, '\0');
    WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, &ansi[0], static_cast<int>(ansi.size()),
                        nullptr, nullptr);
    call.displayName = ansi.substr(0, name.size()).substr(0, kNicknameWidth - 1);
  }
  if (call.player != nullptr) sim::SetHung(call.player, call.hung);
  if (call.player != nullptr) sim::ClearMessages(call.player);

  PluginRecord before;
  std::memcpy(&before, &PluginState, sizeof before);
  call.settingsBefore = fixture::ReadFileBytes(fixture::SettingsPath());
  size_t boxesBefore = sim::MessageBoxes().size();
  call.what = "word " + Show(word) + ", argument " + Show(call.argument) + ", flags " + Show(flags);
  const char* what = call.what.c_str();

  fixture::HostBuffer result;
  int handled = ParseCommand(word.c_str(), call.argument.c_str(), 0, result.data());
  size_t sent = SentCount(call.player);
  for (size_t i = boxesBefore; i < sim::MessageBoxes().size(); ++i) {
    const sim::MessageBoxRecord& box = sim::MessageBoxes()[i];
    Require(box.owner == nullptr && box.caption == expected::kBoxCaption && box.style == MB_OK,
            "a box without the plug-in's form: %s", what);
    call.boxes.push_back(box.text);
  }
  call.untouched = result.Untouched();
  call.text = result.Terminated() ? result.Text() : std::string();

  const CheckRow* row = FindCheck(word);
  if (row == nullptr) {
    Require(handled == 0, "not our word, but answered %d: %s", handled, what);
    Require(call.untouched, "not our word, but the buffer was written: %s", what);
    Require(std::memcmp(&before, &PluginState, sizeof before) == 0,
            "not our word, but the state changed: %s", what);
    Require(sent == 0 && call.boxes.empty(), "not our word, but the player or user was told: %s",
            what);
    return 0;
  }
  Require(handled == 1, "our word, but answered %d: %s", handled, what);
  Require(call.untouched || result.Terminated(), "buffer not terminated: %s", what);
  Require(StateTerminated(), "a field of the state is not terminated: %s", what);
  if (call.hung && call.player != nullptr)
    Require(sent <= 1, "%zu synchronous messages to a player that does not answer: %s", sent, what);
  row->check(call);
  return 0;
}
