// Hostile inputs: every input that reaches the plug-in from outside, at and past its bounds,
// with the outcome the plug-in promises for it. Host buffers and song records live in heap
// blocks of exactly their size, so that AddressSanitizer (the native-asan build) reports
// any write past them; the tests also check every byte that must stay untouched.
//
// The first group holds what the fuzz targets (fuzz/) found, one test each, written
// before the mend.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "player/player_facts.h"
#include "player/player_window.h"
#include "player/playlist_lookup.h"
#include "player/transport_control.h"
#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "plugin/settings_file.h"
#include "songtext/song_template.h"
#include "support/plugin_fixture.h"
#include "text/bounded_text.h"

namespace {

const unsigned char kSentinel = 0xAB;
const char kDefaultTemplate[] = "Currently Playing: %songname";

// The host's result buffer: kHostResultCapacity bytes in a heap block of exactly that
// size, filled with the sentinel.
struct HostBuffer {
  char* bytes;
  HostBuffer() : bytes(static_cast<char*>(std::malloc(kHostResultCapacity))) {
    std::memset(bytes, kSentinel, kHostResultCapacity);
  }
  ~HostBuffer() { std::free(bytes); }
  HostBuffer(const HostBuffer&) = delete;
  HostBuffer& operator=(const HostBuffer&) = delete;
  bool Terminated() const { return std::memchr(bytes, '\0', kHostResultCapacity) != nullptr; }
  std::string Text() const {
    return Terminated() ? std::string(bytes) : std::string("<unterminated>");
  }
  bool Untouched() const {
    for (int i = 0; i < kHostResultCapacity; ++i)
      if (static_cast<unsigned char>(bytes[i]) != kSentinel) return false;
    return true;
  }
};

// A song record in a heap block of exactly its size, filled with the sentinel.
struct HeapSong {
  SongInfo* song;
  HeapSong() : song(static_cast<SongInfo*>(std::malloc(sizeof(SongInfo)))) {
    std::memset(static_cast<void*>(song), kSentinel, sizeof(SongInfo));
  }
  ~HeapSong() { std::free(song); }
  HeapSong(const HeapSong&) = delete;
  HeapSong& operator=(const HeapSong&) = delete;
};

bool Terminated(const char* field, size_t width) {
  return std::memchr(field, '\0', width) != nullptr;
}

std::string Repeat(const std::string& piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

std::string Bytes(const char* text, size_t size) { return std::string(text, size); }

}  // namespace

class HostileInputs : public PluginTest {
 protected:
  std::string InstallDirectory() const { return Scratch("winamp"); }
  std::string PlaylistPath() const { return InstallDirectory() + kPlaylistFileSuffix; }
  // Winamp 2.x registered at InstallDirectory(), whose playlist file already holds playlist
  // (as a player that has stopped answering left it) and which answers index.
  HWND StartWinampWithPlaylist(const std::string& playlist, int32_t index,
                               const std::string& caption = "1. Artist - Title - Winamp") {
    sim::SetRegistryString(kWinampRegistryKey, "", InstallDirectory());
    fixture::WriteFileBytes(PlaylistPath(), playlist);
    fixture::PlayerAnswers answers;
    answers.playlistIndex = index;
    return fixture::StartPlayer(PlayerKindWinamp2, caption, answers);
  }
  // A song file in the scratch folder; its full path.
  std::string MakeSongFile(const std::string& name) {
    fixture::WriteFileBytes(Scratch(name), "ID3 song bytes");
    return Scratch(name);
  }
};

// ParseCommand as the host calls it, into an exactly sized host buffer.
int Command(const char* word, const std::string& argument, HostBuffer& result) {
  return ParseCommand(word, argument.c_str(), 0, result.bytes);
}

// ---- Found by the fuzz targets ----------------------------------------------------------

// fuzz_song_template: the expander promises that the template is copied before the output
// is touched, so that both may be one buffer; it emptied the output first, and so expanded
// an empty template.
TEST_F(HostileInputs, TemplateExpandedIntoItsOwnBuffer) {
  HWND window = fixture::StartPlayer(PlayerKindWinamp3, "1. Artist - Title (Winamp3)");
  struct Case {
    const char* name;
    const char* songTemplate;
    const char* expected;
  } cases[] = {
      {"a line feed alone", "\n", "\n"},
      {"text and a tag", "Now: %title!", "Now: Title!"},
      {"a tag first", "%artist - %title", "Artist - Title"},
  };
  for (const Case& c : cases) {
    CopyText(PluginState.advertTemplate, sizeof PluginState.advertTemplate, c.songTemplate);
    ASSERT_EQ(FindPlayerWindow(), window);
    ExpandSongTemplate(PluginState.advertTemplate, PluginState.advertTemplate,
                       sizeof PluginState.advertTemplate, window, SongTextChat);
    EXPECT_STREQ(PluginState.advertTemplate, c.expected) << c.name;
  }
}

// ---- Settings file bytes ----------------------------------------------------------------

TEST_F(HostileInputs, SettingsFileBytes) {
  std::string noTerminator(8192, 'a');
  std::string lastByteTerminator = std::string(8191, 'b') + std::string(1, '\0');
  std::string shortLastTerminator = std::string(299, 'c') + std::string(1, '\0');
  std::string firstFieldFull =
      std::string(4095, 'd') + std::string(1, '\0') + std::string(4095, 'e') + std::string(1, '\0');
  std::string firstTooLong =
      std::string(5000, 'f') + std::string(1, '\0') + "nick" + std::string(1, '\0');
  std::string secondRunsPastRead =
      "ad" + std::string(1, '\0') + std::string(9000, 'g') + std::string(1, '\0');
  struct Case {
    const char* name;
    std::string file;
    std::string advert;
    std::string nick;
  } cases[] = {
      {"no terminator in the first 8192 bytes", noTerminator + "tail", std::string(4095, 'a'),
       kDefaultTemplate},
      {"exactly 8192 bytes without a terminator", noTerminator, std::string(4095, 'a'),
       kDefaultTemplate},
      {"first terminator is byte 8192", lastByteTerminator, std::string(4095, 'b'),
       kDefaultTemplate},
      {"first terminator is the file's last byte", shortLastTerminator, std::string(299, 'c'),
       kDefaultTemplate},
      {"both templates at their 4095-character bound", firstFieldFull, std::string(4095, 'd'),
       std::string(4095, 'e')},
      {"first string longer than its field", firstTooLong, std::string(4095, 'f'), "nick"},
      {"second string running past the 8192 bytes read", secondRunsPastRead, "ad",
       std::string(4095, 'g')},
      {"bytes after the second terminator", Bytes("ab\0cd\0ef\0", 9), "ab", "cd"},
      {"only zero bytes", std::string(8192, '\0'), kDefaultTemplate, kDefaultTemplate},
      {"bytes of every value", Bytes("\x01\xff\x7f\0\x80\x02", 6), "\x01\xff\x7f", "\x80\x02"},
  };
  for (const Case& c : cases) {
    std::memset(&PluginState, 0, sizeof PluginState);
    fixture::WriteFileBytes(SettingsPath(), c.file);
    StartPlugin();
    ASSERT_TRUE(Terminated(PluginState.advertTemplate, kTemplateWidth)) << c.name;
    ASSERT_TRUE(Terminated(PluginState.nickTemplate, kTemplateWidth)) << c.name;
    EXPECT_EQ(std::string(PluginState.advertTemplate), c.advert) << c.name;
    EXPECT_EQ(std::string(PluginState.nickTemplate), c.nick) << c.name;

    // What is written comes back whole at the next start.
    EXPECT_EQ(Uninitialize(), 0) << c.name;
    EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()),
              c.advert + std::string(1, '\0') + c.nick + std::string(1, '\0'))
        << c.name;
    std::memset(&PluginState, 0, sizeof PluginState);
    StartPlugin();
    EXPECT_EQ(std::string(PluginState.advertTemplate), c.advert) << c.name << ", read back";
    EXPECT_EQ(std::string(PluginState.nickTemplate), c.nick) << c.name << ", read back";
  }
}

// ---- Module directory -------------------------------------------------------------------

// The settings path is the directory and "SongTicker.dat" in 260 bytes: a directory of 245
// characters is the longest that fits. A longer one reads nothing and writes nothing; from
// 246 on the library's own path (the directory and "SongTicker.dll") does not fit its
// field either, so there is no settings folder at all.
TEST_F(HostileInputs, ModuleDirectoryLength) {
  struct Case {
    size_t directoryLength;
    bool fits;
  } cases[] = {{244, true}, {245, true}, {246, false}, {250, false}};
  for (const Case& c : cases) {
    std::memset(&PluginState, 0, sizeof PluginState);
    // scratch + "/" + letters + "\" is the directory; on Linux the backslash and what
    // follows it are part of a file name in the scratch folder.
    size_t letters = c.directoryLength - scratch_.size() - 2;
    std::string directory = scratch_ + "/" + std::string(letters, 'm') + "\\";
    ASSERT_EQ(directory.size(), c.directoryLength);
    std::string settings = directory + "SongTicker.dat";
    fixture::WriteFileBytes(settings, Bytes("old\0nick\0", 9));
    sim::SetModulePath(directory + "SongTicker.dll");
    DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
    Initialize(0, 0, nullptr);

    std::string what = "directory of " + std::to_string(c.directoryLength) + " characters";
    ASSERT_TRUE(Terminated(PluginState.modulePath, kModulePathWidth)) << what;
    EXPECT_EQ(std::string(PluginState.moduleDirectory), c.fits ? directory : "") << what;
    EXPECT_EQ(std::string(PluginState.advertTemplate), c.fits ? "old" : "") << what;
    EXPECT_EQ(std::string(PluginState.nickTemplate), c.fits ? "nick" : "") << what;

    CopyText(PluginState.advertTemplate, sizeof PluginState.advertTemplate, "new");
    EXPECT_EQ(WriteSettings(), 0) << what;
    EXPECT_EQ(fixture::ReadFileBytes(settings),
              c.fits ? Bytes("new\0nick\0", 9) : Bytes("old\0nick\0", 9))
        << what;
    EXPECT_FALSE(fixture::FileExists(directory + "SongTicker.tmp")) << what;
    std::remove(settings.c_str());
  }
}

// ---- Display name -----------------------------------------------------------------------

TEST_F(HostileInputs, DisplayName) {
  struct Case {
    const char* name;
    std::u16string displayName;
    std::string expected;
  } cases[] = {
      {"3,000 characters, cut to 2047", std::u16string(3000, u'n'), std::string(2047, 'n')},
      {"2,047 characters, whole", std::u16string(2047, u'w'), std::string(2047, 'w')},
      {"2,048 characters, cut to 2047", std::u16string(2048, u'x'), std::string(2047, 'x')},
      {"characters the code page lacks", u"Caf\u00e9 \u4e2d\u6587 \u0394 \u20ac",
       "Caf\xe9 ?? ? \x80"},
      {"an unpaired surrogate", u"a\xd800z", "a?z"},
  };
  for (const Case& c : cases) {
    std::memset(&PluginState, 0, sizeof PluginState);
    PluginState.playerKind = PlayerKindMusicMatch;  // the field after savedNickname
    fixture::FakeMessenger messenger;
    messenger.name = c.displayName;
    StartPlugin(&messenger);
    ASSERT_TRUE(Terminated(PluginState.savedNickname, kNicknameWidth)) << c.name;
    EXPECT_EQ(std::string(PluginState.savedNickname), c.expected) << c.name;
    EXPECT_EQ(PluginState.playerKind, PlayerKindMusicMatch) << c.name << ": the next field";
    EXPECT_EQ(sim::LiveStrings(), 0) << c.name << ": the name handed over is released";

    // "/xstnick" reads the name again, with no player running as with one; "/xstoldnick"
    // gives it back behind "/nick " within the host's buffer.
    messenger.name = c.displayName + u"!";
    HostBuffer nick;
    EXPECT_EQ(Command("/xstnick", "", nick), 1) << c.name;
    EXPECT_TRUE(nick.Untouched()) << c.name << ": no player, the buffer stays";
    std::string refreshed = (c.expected + "!").substr(0, 2047);
    EXPECT_EQ(std::string(PluginState.savedNickname), refreshed) << c.name << ", /xstnick";
    HostBuffer old;
    EXPECT_EQ(Command("/xstoldnick", "", old), 1) << c.name;
    EXPECT_EQ(old.Text(), "/nick " + refreshed) << c.name << ", /xstoldnick";
    EXPECT_EQ(sim::LiveStrings(), 0) << c.name << ": the names handed over are released";
  }
}

// ---- Captions ---------------------------------------------------------------------------

// Captions of 1,199 characters (all the caption buffer holds) whose cut positions lie at
// their very end or before their start: each piece stays within the caption, is empty when
// its position falls outside, and is cut to its field when longer.
TEST_F(HostileInputs, CaptionCutPositions) {
  const std::string a1198(1198, 'a');
  struct Case {
    const char* name;
    PlayerKind kind;
    std::string caption;
    std::string artist;
    std::string title;
  } cases[] = {
      {"Winamp 2.x, '.' is the last character", PlayerKindWinamp2, a1198 + ".", "", ""},
      {"Winamp 2.x, '.' is the second last", PlayerKindWinamp2, std::string(1197, 'a') + ".b", "",
       ""},
      {"Winamp 2.x, no '-' after the '.'", PlayerKindWinamp2, "1. " + std::string(1196, 't'), "",
       std::string(639, 't')},
      {"Winamp 3.x, '-' is the last character", PlayerKindWinamp3,
       "1. " + std::string(1195, 'a') + "-", std::string(599, 'a'), ""},
      {"Winamp 3.x, '-' is the second last", PlayerKindWinamp3,
       "1. " + std::string(1194, 'a') + "-x", std::string(599, 'a'), ""},
      {"Winamp 3.x, '-' right after the two characters after '.'", PlayerKindWinamp3,
       "1. -" + std::string(1195, 'b'), "", std::string(639, 'b')},
      {"Winamp 3.x, '.' is the last character", PlayerKindWinamp3, a1198 + ".", "", ""},
      {"MusicMatch, \"by\" at the very end", PlayerKindMusicMatch, std::string(1197, 'a') + "by",
       "", std::string(639, 'a')},
      {"MusicMatch, \"by\" at offset 1", PlayerKindMusicMatch, "aby" + std::string(1196, 'z'),
       std::string(599, 'z'), ""},
      {"MusicMatch, \"by\" at offset 0", PlayerKindMusicMatch, "by" + std::string(1197, 'z'),
       std::string(599, 'z'), ""},
      {"MusicMatch, no \"by\"", PlayerKindMusicMatch, std::string(1199, 'q'), "",
       std::string(639, 'q')},
      {"a caption longer than the buffer is read as its first 1199", PlayerKindWinamp3,
       "1. " + std::string(1195, 'a') + "-" + std::string(500, 'z'), std::string(599, 'a'), ""},
  };
  for (const Case& c : cases) {
    sim::Reset();
    fixture::StartPlayer(c.kind, c.caption);
    HWND window = FindPlayerWindow();
    ASSERT_NE(window, nullptr) << c.name;
    HeapSong heap;
    GatherSongInfo(window, *heap.song);
    ASSERT_TRUE(Terminated(heap.song->artist, sizeof heap.song->artist)) << c.name;
    ASSERT_TRUE(Terminated(heap.song->title, sizeof heap.song->title)) << c.name;
    EXPECT_EQ(std::string(heap.song->artist), c.artist) << c.name;
    EXPECT_EQ(std::string(heap.song->title), c.title) << c.name;
  }
}

namespace {

// The song tag with advertTemplate stored, into an exactly sized host buffer.
void ExpectSongTag(const char* name, const std::string& tag, const std::string& advertTemplate,
                   const std::string& expected) {
  CopyText(PluginState.advertTemplate, sizeof PluginState.advertTemplate, advertTemplate.c_str());
  HostBuffer result;
  EXPECT_EQ(ParseTag(tag.c_str(), 0, result.bytes), 1) << name;
  ASSERT_TRUE(result.Terminated()) << name;
  EXPECT_EQ(result.Text(), expected) << name;
}

}  // namespace

// ---- Expansions larger than the host's buffer -------------------------------------------

TEST_F(HostileInputs, ExpansionLargerThanHostBuffer) {
  const std::string title(639, 'T');
  fixture::StartPlayer(PlayerKindWinamp3, "1. A - " + title + " (Winamp3)");
  const std::string eightTitles = Repeat("%title ", 8);  // 8 x 640 characters
  struct Case {
    const char* name;
    std::string tag;
    std::string advertTemplate;
    std::string expected;
  } cases[] = {
      {"the stored template", "(!XSONG)", eightTitles, Repeat(title + " ", 7).substr(0, 4095)},
      // The tag's ")" is no part of the text: an inline template keeps all that fits.
      {"an inline template", "(!XSONG" + eightTitles + ")", "",
       Repeat(title + " ", 7).substr(0, 4095)},
      {"a 100,000-character inline template", "(!XSONG" + std::string(100000, 'x') + ")", "",
       std::string(4095, 'x')},
      {"a template of exactly 4095 characters", "(!XSONG)", std::string(4095, 'y'),
       std::string(4095, 'y')},
  };
  for (const Case& c : cases) {
    ExpectSongTag(c.name, c.tag, c.advertTemplate, c.expected);
  }
}

// ---- Song data never becomes a host command ---------------------------------------------

TEST_F(HostileInputs, SongDataBeginningWithAHostCommand) {
  struct Case {
    const char* name;
    std::string caption;
    std::string tag;
    std::string advertTemplate;
    std::string expected;
  } cases[] = {
      {"a title beginning with \"/dropfile \"", "7. /dropfile C:\\secret.txt (Winamp3)",
       "(!XSONG%title)", "", " /dropfile C:\\secret.txt"},
      {"a title beginning with \"/nick \"", "7. /nick Evil (Winamp3)", "(!XSONG%title)", "",
       " /nick Evil"},
      {"the stored template, a title beginning with \"/nick \"", "7. /nick Evil (Winamp3)",
       "(!XSONG)", "%title", " /nick Evil"},
      {"an artist beginning with \"/\"", "1. /dropfile x - Song (Winamp3)", "(!XSONG%songname)", "",
       " /dropfile x - Song"},
      {"the template's own leading \"/\" stays", "7. /nick Evil (Winamp3)",
       "(!XSONG/me plays %title)", "", "/me plays /nick Evil"},
      {"a '/' of the template after an empty field stays", "7. Song (Winamp3)",
       "(!XSONG%artist/me plays %title)", "", "/me plays Song"},
      {"an expansion past the host buffer beginning with '/'",
       "7. /" + std::string(638, 'n') + " (Winamp3)", "(!XSONG)", Repeat("%title ", 7),
       (" " + Repeat("/" + std::string(638, 'n') + " ", 7)).substr(0, 4095)},
  };
  for (const Case& c : cases) {
    sim::Reset();
    fixture::StartPlayer(PlayerKindWinamp3, c.caption);
    ExpectSongTag(c.name, c.tag, c.advertTemplate, c.expected);
  }
}

// ---- Nothing lost -----------------------------------------------------------------------

TEST_F(HostileInputs, SettingsWriteThatFailsHalfWay) {
  StartPlugin();
  const std::string old = Bytes("old advert\0old nick\0", 20);
  fixture::WriteFileBytes(SettingsPath(), old);
  CopyText(PluginState.advertTemplate, sizeof PluginState.advertTemplate, "new advert");
  CopyText(PluginState.nickTemplate, sizeof PluginState.nickTemplate, "new nick");
  sim::FailNextMove();  // the temporary file is made, putting it in place fails
  EXPECT_EQ(WriteSettings(), -1);
  EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()), old) << "the old file keeps its bytes";
  EXPECT_FALSE(fixture::FileExists(ModuleDirectory() + "SongTicker.tmp"))
      << "no temporary file remains";
  // The next write that succeeds stores the new templates.
  EXPECT_EQ(WriteSettings(), 0);
  EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()), Bytes("new advert\0new nick\0", 20));
}

// A template change is on disk when the command returns; one whose write fails half way
// leaves the old file whole and the new template in memory.
TEST_F(HostileInputs, TemplateChangeOnDisk) {
  StartPlugin();
  HostBuffer set;
  EXPECT_EQ(Command("/xstsetsong", "Now %title", set), 1);
  EXPECT_EQ(set.Text(), "");
  const std::string written = Bytes("Now %title\0\0", 12);
  EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()), written) << "on disk when it returns";

  sim::FailNextMove();
  HostBuffer failed;
  EXPECT_EQ(Command("/xstsetnick", "np %title", failed), 1);
  EXPECT_EQ(failed.Text(), "") << "the failure is silent";
  EXPECT_TRUE(sim::MessageBoxes().empty()) << "the failure is silent";
  EXPECT_STREQ(PluginState.nickTemplate, "np %title") << "the new template stays in memory";
  EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()), written) << "the old file is whole";
  EXPECT_FALSE(fixture::FileExists(ModuleDirectory() + "SongTicker.tmp"));
  // The stop writes both.
  EXPECT_EQ(Uninitialize(), 0);
  EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()), Bytes("Now %title\0np %title\0", 21));
}

// The tests run as root, for whom a read-only folder still takes writes: the settings file
// is kept from being written by a folder under the temporary name, or by a file where the
// settings folder should be.
TEST_F(HostileInputs, UninitializeWhereNothingCanBeWritten) {
  const std::string old = Bytes("old advert\0old nick\0", 20);
  {
    SCOPED_TRACE("a folder under every temporary name the process may use");
    StartPlugin();
    fixture::WriteFileBytes(SettingsPath(), old);
    sim::SetProcessId(0x4D2);
    for (int attempt = 0; attempt < 16; ++attempt) {
      char name[32];
      std::snprintf(name, sizeof name, "ST000004D2.t%02X", static_cast<unsigned>(attempt));
      ASSERT_EQ(mkdir((ModuleDirectory() + name).c_str(), 0755), 0);
    }
    CopyText(PluginState.advertTemplate, sizeof PluginState.advertTemplate, "new advert");
    EXPECT_EQ(Uninitialize(), 0);
    EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()), old) << "the old file is as it was";
  }
  {
    SCOPED_TRACE("the settings folder is a file");
    std::memset(&PluginState, 0, sizeof PluginState);
    fixture::WriteFileBytes(Scratch("folder"), "not a folder");
    sim::SetModulePath(Scratch("folder") + "/plugins\\SongTicker.dll");
    DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
    Initialize(0, 0, nullptr);
    CopyText(PluginState.advertTemplate, sizeof PluginState.advertTemplate, "new advert");
    EXPECT_EQ(Uninitialize(), 0);
    EXPECT_EQ(fixture::ReadFileBytes(Scratch("folder")), "not a folder");
  }
}

// ---- A hung player ----------------------------------------------------------------------

// A player that has stopped answering is sent one synchronous message per command: the
// first wait runs out, every answer not had counts as 0, and the next command asks again.
TEST_F(HostileInputs, HungPlayerSongTag) {
  for (PlayerKind kind : {PlayerKindWinamp2, PlayerKindWinamp3, PlayerKindMusicMatch}) {
    sim::Reset();
    fixture::PlayerAnswers answers;
    answers.positionMs = 61000;
    answers.lengthSeconds = 200;
    answers.sampleRateKhz = 44;
    answers.bitrateKbps = 128;
    HWND window = fixture::StartPlayer(kind, "1. Artist - Title - Player", answers);
    sim::SetHung(window, true);
    std::string what = std::string("player ") + fixture::WindowClassOf(kind);
    for (size_t command = 1; command <= 2; ++command) {
      HostBuffer result;
      EXPECT_EQ(ParseTag("(!XSONG%elapsed|%length|%khz|%kbit)", 0, result.bytes), 1) << what;
      EXPECT_EQ(result.Text(), "0:00|0:00|0|0") << what << ", command " << command;
      EXPECT_EQ(sim::Messages(window).size(), command)
          << what << ", command " << command << ": " << fixture::Describe(sim::Messages(window));
    }
    // Once it answers again, it is asked everything.
    sim::SetHung(window, false);
    HostBuffer result;
    EXPECT_EQ(ParseTag("(!XSONG%elapsed|%length|%khz|%kbit)", 0, result.bytes), 1) << what;
    EXPECT_EQ(result.Text(), "1:01|3:20|44|128") << what << ", answering again";
  }
}

TEST_F(HostileInputs, HungPlayerTransportCommand) {
  HWND window = fixture::StartPlayer(PlayerKindWinamp2, "1. Artist - Title - Winamp");
  sim::SetHung(window, true);
  const int next = FindTransportCommand("/xstnext");
  ASSERT_EQ(next, 3);
  for (size_t command = 1; command <= 2; ++command) {
    SendTransportCommand(next);
    const std::vector<sim::Message>& messages = sim::Messages(window);
    ASSERT_EQ(messages.size(), command) << fixture::Describe(messages);
    EXPECT_EQ(messages.back().delivery, sim::Delivery::Sent);
    EXPECT_EQ(messages.back().message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(messages.back().wParam, 40048u);
  }
  EXPECT_TRUE(sim::MessageBoxes().empty());
}

// A player that has stopped answering is sent exactly one synchronous message by each of
// the commands that ask it something, and by the song tag: the first message, whose wait
// runs out. Answers not had count as 0, and the next command asks again.
TEST_F(HostileInputs, HungPlayerCommands) {
  const std::string song = MakeSongFile("first.mp3");
  const std::string playlist = "#EXTM3U\r\n" + song + "\r\n" + Scratch("second.mp3") + "\r\n";
  const std::string zeros = "0:00|0:00|0|0";
  const std::string fields = "%elapsed|%length|%khz|%kbit";
  const sim::Message query120 = {sim::Delivery::Sent, WM_USER, 0, kQueryPlaylistIndex};
  const sim::Message position = {sim::Delivery::Sent, WM_USER, 0, kQueryPosition};
  const sim::Message next = {sim::Delivery::Sent, WM_COMMAND, 40048, 40048};
  struct Case {
    PlayerKind kind;
    const char* word;  // null: the song tag
    std::string argument;
    std::string expected;  // the result; "<untouched>" for a buffer left as it was
    sim::Message first;    // the one message sent
  } cases[] = {
      {PlayerKindWinamp2, "/xstsong", fields, zeros, query120},
      {PlayerKindWinamp2, "/xstnick", fields, "/nick " + zeros, query120},
      // The index not had counts as 0: the first entry of the playlist left on disk.
      {PlayerKindWinamp2, "/xstsendsong", "", "/dropfile " + song, query120},
      {PlayerKindWinamp2, "/xstnext", "", "<untouched>", next},
      {PlayerKindWinamp2, nullptr, "(!XSONG" + fields + ")", zeros, query120},
      {PlayerKindWinamp3, "/xstsong", fields, zeros, position},
      {PlayerKindWinamp3, "/xstnick", fields, "/nick " + zeros, position},
      {PlayerKindWinamp3, "/xstsendsong", "", "/dropfile " + song, query120},
      {PlayerKindWinamp3, nullptr, "(!XSONG" + fields + ")", zeros, position},
      {PlayerKindMusicMatch, "/xstsong", fields, zeros, position},
      {PlayerKindMusicMatch, "/xstsendsong", "", "/dropfile " + song, query120},
  };
  for (const Case& c : cases) {
    sim::Reset();
    sim::SetRegistryString(kWinampRegistryKey, "", InstallDirectory());
    fixture::WriteFileBytes(PlaylistPath(), playlist);
    fixture::PlayerAnswers answers;
    answers.playlistIndex = 1;
    answers.positionMs = 61000;
    answers.lengthSeconds = 200;
    answers.sampleRateKhz = 44;
    answers.bitrateKbps = 128;
    HWND window = fixture::StartPlayer(c.kind, "1. Artist - Title - Player", answers);
    sim::SetHung(window, true);
    std::string what = std::string(c.word ? c.word : "the song tag") + " to a hung " +
                       fixture::WindowClassOf(c.kind);
    for (size_t command = 1; command <= 2; ++command) {
      HostBuffer result;
      int handled = c.word ? Command(c.word, c.argument, result)
                           : ParseTag(c.argument.c_str(), 0, result.bytes);
      EXPECT_EQ(handled, 1) << what;
      EXPECT_EQ(result.Untouched() ? "<untouched>" : result.Text(), c.expected)
          << what << ", command " << command;
      const std::vector<sim::Message>& messages = sim::Messages(window);
      ASSERT_EQ(messages.size(), command)
          << what << ", command " << command << ": " << fixture::Describe(messages);
      const sim::Message& m = messages.back();
      EXPECT_TRUE(m.delivery == c.first.delivery && m.message == c.first.message &&
                  m.wParam == c.first.wParam && m.lParam == c.first.lParam)
          << what << ", command " << command << ": expected " << fixture::Describe({c.first})
          << "got " << fixture::Describe({m});
    }
    EXPECT_TRUE(sim::MessageBoxes().empty()) << what;
  }
}

// ---- Argument texts ---------------------------------------------------------------------

// An argument text longer than a template field is cut to the field's 4095 characters.
TEST_F(HostileInputs, ArgumentTextLength) {
  StartPlugin();
  fixture::StartPlayer(PlayerKindWinamp3, "1. Artist - Title (Winamp3)");
  struct Case {
    const char* word;
    size_t length;
  } cases[] = {
      {"/xstsetsong", 4095},   {"/xstsetsong", 4096}, {"/xstsetsong", 5000},
      {"/xstsetsong", 100000}, {"/xstsetnick", 5000}, {"/xstsetnick", 100000},
  };
  for (const Case& c : cases) {
    std::string what = std::string(c.word) + " with " + std::to_string(c.length) + " characters";
    bool song = std::string(c.word) == "/xstsetsong";
    CopyText(PluginState.advertTemplate, sizeof PluginState.advertTemplate, "old advert");
    CopyText(PluginState.nickTemplate, sizeof PluginState.nickTemplate, "old nick");
    std::string argument;
    for (size_t i = 0; i < c.length; ++i) argument += static_cast<char>('a' + i % 26);
    std::string kept = argument.substr(0, 4095);
    HostBuffer result;
    EXPECT_EQ(Command(c.word, argument, result), 1) << what;
    EXPECT_EQ(result.Text(), "") << what;
    ASSERT_TRUE(Terminated(PluginState.advertTemplate, kTemplateWidth)) << what;
    ASSERT_TRUE(Terminated(PluginState.nickTemplate, kTemplateWidth)) << what;
    EXPECT_EQ(std::string(PluginState.advertTemplate), song ? kept : "old advert") << what;
    EXPECT_EQ(std::string(PluginState.nickTemplate), song ? "old nick" : kept) << what;
    EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()),
              song ? kept + std::string(1, '\0') + "old nick" + std::string(1, '\0')
                   : "old advert" + std::string(1, '\0') + kept + std::string(1, '\0'))
        << what << ": on disk when the command returns";
  }

  // As a one-off template the long text is expanded, cut to the host's buffer, and not kept.
  struct OneOff {
    const char* word;
    size_t length;
    std::string expected;
  } oneOffs[] = {
      {"/xstsong", 5000, std::string(4095, 'x')},
      {"/xstsong", 100000, std::string(4095, 'x')},
      {"/xstnick", 100000, "/nick " + std::string(120, 'x') + "..."},
  };
  for (const OneOff& c : oneOffs) {
    std::string what = std::string(c.word) + " with " + std::to_string(c.length) + " characters";
    CopyText(PluginState.advertTemplate, sizeof PluginState.advertTemplate, "stored");
    HostBuffer result;
    EXPECT_EQ(Command(c.word, std::string(c.length, 'x'), result), 1) << what;
    ASSERT_TRUE(result.Terminated()) << what;
    EXPECT_EQ(result.Text(), c.expected) << what;
    EXPECT_STREQ(PluginState.advertTemplate, "stored") << what;
  }
}

// ---- The playlist and the registry value ------------------------------------------------

TEST_F(HostileInputs, PlaylistBytes) {
  const std::string hundredThousand = "C:\\" + std::string(100000, 'l') + ".mp3";
  struct Case {
    const char* name;
    std::string playlist;
    int32_t index;
    std::string fileName;
    std::string baseName;
  } cases[] = {
      {"a line of 100,000 characters is read 4095 at a time", hundredThousand + "\r\nC:\\b.mp3\r\n",
       0, hundredThousand.substr(0, 4095), std::string(4092, 'l')},
      {"its second piece counts as the next entry", hundredThousand + "\r\nC:\\b.mp3\r\n", 1,
       std::string(4095, 'l'), std::string(4095, 'l')},
      {"the entry after it", hundredThousand + "\r\nC:\\b.mp3\r\n", 25, "C:\\b.mp3", "b.mp3"},
      {"an information line of 100,000 characters: its later pieces count",
       "#" + std::string(100000, 'i') + "\r\nC:\\a.mp3\r\n", 0, std::string(4095, 'i'),
       std::string(4095, 'i')},
      {"a NUL inside an entry ends its path", Bytes("C:\\a\0.mp3\r\nC:\\b.mp3\r\n", 20), 0, "C:\\a",
       "a"},
      {"the entry after one with a NUL", Bytes("C:\\a\0.mp3\r\nC:\\b.mp3\r\n", 20), 1, "C:\\b.mp3",
       "b.mp3"},
      {"a line that begins with NUL is an empty entry", Bytes("\0#x\r\nC:\\b.mp3\r\n", 14), 0, "",
       ""},
      {"NUL bytes only", std::string(5000, '\0'), 0, "", ""},
      {"Ctrl-Z is an ordinary byte", "#EXTINF:1,\x1a\r\nC:\\a\x1a.mp3\r\n", 0, "C:\\a\x1a.mp3",
       "a\x1a.mp3"},
  };
  for (const Case& c : cases) {
    sim::Reset();
    HWND window = StartWinampWithPlaylist(c.playlist, c.index);
    ASSERT_EQ(FindPlayerWindow(), window) << c.name;
    HeapSong heap;
    GatherSongInfo(window, *heap.song);
    ASSERT_TRUE(Terminated(heap.song->fileName, sizeof heap.song->fileName)) << c.name;
    ASSERT_TRUE(Terminated(heap.song->baseName, sizeof heap.song->baseName)) << c.name;
    EXPECT_EQ(std::string(heap.song->fileName), c.fileName) << c.name;
    EXPECT_EQ(std::string(heap.song->baseName), c.baseName) << c.name;
    EXPECT_STREQ(heap.song->fileSize, "0.00") << c.name;
  }
}

// A directory of exactly length characters in folders that exist below root; the last
// folder name leaves room for "\winamp.m3u" in a file name.
std::string MakeDirectoryOfLength(const std::string& root, size_t length) {
  std::string path = root;
  mkdir(path.c_str(), 0700);
  while (path.size() < length) {
    size_t room = length - path.size() - 1;
    size_t segment = room > 200 ? 200 : room;
    if (room > 200 && room - segment < 2) segment = room - 2;
    path += "/" + std::string(segment, 'd');
    mkdir(path.c_str(), 0700);
  }
  return path;
}

// The install directory is read with a limit of 1,024 bytes, NUL included; a value that
// needs more, or holds no NUL, cannot be had, and the search ends as without a playlist.
TEST_F(HostileInputs, RegistryValue) {
  const std::string dir1023 = MakeDirectoryOfLength(Scratch("r"), 1023);
  const std::string dir1024 = MakeDirectoryOfLength(Scratch("r"), 1024);
  ASSERT_EQ(dir1023.size(), 1023u);
  ASSERT_EQ(dir1024.size(), 1024u);
  const std::string song = MakeSongFile("song.mp3");
  struct Case {
    const char* name;
    std::string directory;  // where the playlist lies
    std::string value;      // the registry value's bytes
    bool found;
  } cases[] = {
      {"exactly 1,024 bytes with its NUL", dir1023, dir1023 + std::string(1, '\0'), true},
      {"1,025 bytes with its NUL", dir1024, dir1024 + std::string(1, '\0'), false},
      {"no terminator", InstallDirectory(), InstallDirectory(), false},
      {"1,024 bytes and no terminator", dir1023 + "x", dir1023 + "x", false},
      {"a NUL before the end", InstallDirectory(), InstallDirectory() + Bytes("\0junk", 5), true},
  };
  for (const Case& c : cases) {
    sim::Reset();
    fixture::WriteFileBytes(c.directory + "\\winamp.m3u", song + "\r\n");
    sim::SetRegistryValue(kWinampRegistryKey, "", c.value);
    fixture::StartPlayer(PlayerKindWinamp2, "1. Artist - Title - Winamp");
    HostBuffer tag;
    EXPECT_EQ(ParseTag("(!XSONG[%filename|%fsize])", 0, tag.bytes), 1) << c.name;
    EXPECT_EQ(tag.Text(), c.found ? "[" + song + "|0.00]" : "[|0.00]") << c.name;
    HostBuffer send;
    EXPECT_EQ(Command("/xstsendsong", "", send), 1) << c.name;
    if (c.found)
      EXPECT_EQ(send.Text(), "/dropfile " + song) << c.name;
    else
      EXPECT_TRUE(send.Untouched()) << c.name << ": got " << send.Text();
    EXPECT_TRUE(sim::MessageBoxes().empty()) << c.name;
    EXPECT_EQ(sim::OpenRegistryKeys(), 0) << c.name;
  }
}

// Every tag a %filename or %basename of up to 4,095 characters: the expansion is cut to the
// host's buffer, which is never written past.
TEST_F(HostileInputs, FileTagsLargerThanHostBuffer) {
  const std::string path = "C:\\" + std::string(4092, 'n');  // 4095 characters
  StartWinampWithPlaylist(path + "\r\n", 0);
  const std::string cut = (std::string(4092, 'n') + "|" + path).substr(0, 4095);
  struct Case {
    const char* name;
    const char* word;  // null: the song tag
    std::string argument;
    std::string advertTemplate;
    std::string expected;
  } cases[] = {
      {"/xstsong, one-off template", "/xstsong", "%basename|%filename", "", cut},
      {"/xstsong, stored template", "/xstsong", "", "%basename|%filename %filename", cut},
      {"the song tag, stored template", nullptr, "(!XSONG)", "%basename|%filename", cut},
      {"the song tag, inline template", nullptr, "(!XSONG%basename|%filename)", "", cut},
      {"/xstnick", "/xstnick", "%filename%filename", "", "/nick " + path.substr(0, 120) + "..."},
      // "/dropfile " and 4095 characters would not fit: not offered, the buffer untouched.
      {"/xstsendsong", "/xstsendsong", "", "", "<untouched>"},
  };
  for (const Case& c : cases) {
    CopyText(PluginState.advertTemplate, sizeof PluginState.advertTemplate,
             c.advertTemplate.c_str());
    HostBuffer result;
    int handled = c.word ? Command(c.word, c.argument, result)
                         : ParseTag(c.argument.c_str(), 0, result.bytes);
    EXPECT_EQ(handled, 1) << c.name;
    EXPECT_EQ(result.Untouched() ? "<untouched>" : result.Text(), c.expected) << c.name;
  }
}

// "/xstsong" with song data that begins with a host command: as for the song tag, the
// chat text begins with a space.
TEST_F(HostileInputs, SongCommandWithSongDataBeginningWithAHostCommand) {
  StartPlugin();
  struct Case {
    const char* name;
    std::string caption;
    std::string argument;
    std::string expected;
  } cases[] = {
      {"a title beginning with \"/dropfile \"", "7. /dropfile C:\\secret.txt (Winamp3)", "",
       " /dropfile C:\\secret.txt"},
      {"a title beginning with \"/nick \"", "7. /nick Evil (Winamp3)", "", " /nick Evil"},
      {"the template's own leading \"/\" stays", "7. /nick Evil (Winamp3)", "/me likes %title",
       "/me likes /nick Evil"},
  };
  for (const Case& c : cases) {
    sim::Reset();
    fixture::StartPlayer(PlayerKindWinamp3, c.caption);
    CopyText(PluginState.advertTemplate, sizeof PluginState.advertTemplate, "%title");
    HostBuffer result;
    EXPECT_EQ(Command("/xstsong", c.argument, result), 1) << c.name;
    EXPECT_EQ(result.Text(), c.expected) << c.name;
  }
}
