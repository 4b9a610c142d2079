// The player's own answers: the song's file asked of a "Winamp v1.x" window and read from its
// process; every answer that cannot be trusted sends the caller to the playlist's route,
// none crashes or reads past its bound; and the queries go out in the documented order.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/sim/sim_process.h"
#include "platform/sim/sim_wide_files.h"
#include "player/player_answers.h"
#include "player/player_messages.h"
#include "tests/support/memory_player.h"
#include "tests/unit/support/answer_sequences.h"
#include "tests/unit/support/message_sequence.h"
#include "tests/unit/support/plugin_fixture.h"

namespace {

// The tests also give the window the ids 0 and 9999 to stand for a process that cannot be opened,
// so this id must differ from both.
const DWORD kPlayerProcess = 3412;
// The stand-in's two answer buffers: 211 and 212 answer in the first, 213 and 214 in the
// second, each overwriting what the other put there, as Winamp's do.
const uint32_t kAnsiBuffer = 0x00452000;
// Both buffers start on a page, at an even address above 0x10000, so an unchanged case passes
// every check made on an address.
const uint32_t kWideBuffer = 0x00471000;
// A read that spans two pages fails as a whole when the second cannot be read, and with it a
// string that ends in the first. That is why reads are held to one page each.
const uint32_t kPage = 4096;
// Characters an answer's string is read through at most, its terminator among them.
const uint32_t kBound = 1040;
// Marks the units of a path that were not written. It must be neither 0 nor a unit of an expected
// path, or AskAndCheck would take written units for untouched ones.
const WCHAR kSentinelUnit = 0xABAB;

using Song = fixture::MemorySong;

// The player plays entry 2 unless a case says otherwise; the caption shows its title.
std::vector<Song> Playlist() {
  return {
      {u"C:\\Music\\first.mp3", u"First - One"},
      {u"C:\\Music\\second.mp3", u"Second - Two"},
      {u"C:\\Music\\Caf\u00e9.mp3", u"Artist - Caf\u00e9"},
  };
}
// The caption is an ANSI string, so its accented letter is the single byte 0xE9, while the
// playlist holds it as U+00E9. The two can be compared only after a conversion.
const char kPlayingTitle[] = "Artist - Caf\xE9";
const std::u16string kPlayingFile = u"C:\\Music\\Caf\u00e9.mp3";
// A song named outside the ANSI code page; the caption shows '?' for each of its letters.
const Song kCyrillicSong = {u"C:\\Music\\\u0422\u0440\u0435\u0442\u044C\u044F.mp3",
                            u"Artist - \u0422\u0440\u0435\u0442\u044C\u044F"};
// The player's title has to be brought to this lossy form before the comparison, but its file must
// not be: the cases that use this caption expect the Cyrillic path whole.
const char kCyrillicTitle[] = "Artist - ??????";

std::string Show(const std::u16string& text) { return sim::FileSystemName(text); }

// Appended where a placed string needs its terminator. Adding the literal "\0" would add nothing,
// since a C string ends at its first zero.
const std::string kNul(1, '\0');
const std::u16string kWideNul(1, u'\0');

// What the stand-in answers: Winamp 5.x playing entry 2 unless a case changes it.
using AnswerPlayer = fixture::MemoryPlayer;

// A test calls StartPlayer, then bends player_ or the simulated process, then asks through
// AskAndCheck or directly. The order matters, because StartPlayer puts back everything a case may
// have changed.
class PlayerAnswersTest : public PluginTest {
 protected:
  // A fresh desktop with the stand-in's window in its own 32-bit process.
  void StartPlayer() {
    fixture::ResetPlugin();
    player_ = fixture::Winamp5Player();
    player_.process = kPlayerProcess;
    player_.playlist = Playlist();
    // Counted from 0, so the caption below numbers the same song 3.
    player_.playing = 2;
    player_.ansiBuffer = kAnsiBuffer;
    player_.wideBuffer = kWideBuffer;
    // Set anew on each start, because the assignment of a whole new player above drops the earlier
    // callback.
    player_.onAddress = [this](uint32_t answer, bool wide) { HandOut(answer, wide); };
    handedOut_.clear();
    sim::StartProcess(kPlayerProcess);
    // The handler looks at player_ when a message arrives, not when the window is made. Changes a
    // case makes after StartPlayer therefore shape the answers.
    window_ =
        sim::CreateTopWindow("Winamp v1.x", "3. Artist - Caf\xE9 - Winamp",
                             [this](UINT message, WPARAM wParam, LPARAM query) {
                               // Stays 0 where AnswerOwnQuery sets nothing, which is also what a
                               // window returns for a message it does not know.
                               LRESULT answer = 0;
                               fixture::AnswerOwnQuery(player_, message, wParam, query, answer);
                               return answer;
                             });
    sim::SetWindowProcess(window_, kPlayerProcess);
  }

  // Every address answered, with the bytes its string may be read through.
  void HandOut(uint32_t answer, bool wide) {
    // The bound counts characters: 2,080 bytes for a wide string, 1,040 for an ANSI one.
    handedOut_.push_back({answer, kBound * (wide ? 2u : 1u)});
  }

  // Asks as the caller does, with a watched path, and checks what must hold whatever the
  // answer: path written only on success and only up to its terminator, the process
  // handle closed, no read across a page or outside the bound of an address answered.
  void AskAndCheck(const std::string& name, const char* captionTitle, bool expectFound,
                   const std::u16string& expectedPath) {
    WCHAR path[kLongTextWidth];
    // The whole array is marked, so that a stray write shows wherever it lands.
    for (WCHAR& unit : path) unit = kSentinelUnit;
    bool found = AskPlayerForSongFile(window_, captionTitle, path);
    EXPECT_EQ(found, expectFound) << name;
    // Where the result is not the expected one, the check above has already failed, and a path
    // found by mistake has nothing to be compared with.
    if (found && expectFound) {
      size_t length = 0;
      // Stops at a zero or at the first untouched unit. A path left without its terminator thus
      // ends at a sentinel and fails the check for 0 below.
      while (length < kLongTextWidth && path[length] != 0 && path[length] != kSentinelUnit)
        ++length;
      // A failed ASSERT leaves this function only: the rest of this case's checks are skipped, and
      // the caller goes on to its next case.
      ASSERT_LT(length, static_cast<size_t>(kLongTextWidth)) << name;
      EXPECT_EQ(path[length], 0) << name << ": the path ends with its terminator";
      EXPECT_EQ(Show(std::u16string(path, length)), Show(expectedPath)) << name;
      // Looks for the first changed unit behind the terminator. Filling the rest of the buffer
      // with zeros, as strncpy does, would fail here as well.
      size_t written = length + 1;
      while (written < kLongTextWidth && path[written] == kSentinelUnit) ++written;
      EXPECT_EQ(written, static_cast<size_t>(kLongTextWidth))
          << name << ": unit " << written << ", after the terminator, was written";
    } else if (!found) {
      // Catches a path that was filled before a later answer, such as the title, proved wrong.
      size_t touched = 0;
      for (WCHAR unit : path) touched += unit != kSentinelUnit;
      EXPECT_EQ(touched, 0u) << name << ": the path stays as it was on a fallback";
    }
    // Checked for successes and fallbacks alike, so an early return that forgets the handle shows
    // up.
    EXPECT_EQ(sim::OpenProcessHandles(), 0) << name << ": the process handle is closed";
    for (const sim::MemoryRead& read : sim::MemoryReads()) {
      char where[64];
      std::snprintf(where, sizeof where, " (0x%08X, %u bytes)", read.address, read.size);
      // A string at 0x00500F9C lies 3,996 bytes into its page, so its first read may take 100
      // bytes at most.
      EXPECT_LE(read.address % kPage + read.size, kPage)
          << name << ": a read crosses a page" << where;
      // One range must hold the whole read. The ends are summed in 64 bits because a range near
      // the top would wrap in 32: 0xFFFFFC00 plus 2,080 is 0x100000420.
      bool inside = false;
      for (const Range& range : handedOut_)
        inside |= read.address >= range.start &&
                  uint64_t(read.address) + read.size <= uint64_t(range.start) + range.bytes;
      EXPECT_TRUE(inside) << name << ": a read outside every answered string's bound" << where;
    }
  }

  struct Range {
    uint32_t start;
    uint32_t bytes;
  };
  AnswerPlayer player_;
  HWND window_ = nullptr;
  // Emptied only by StartPlayer. A test that asks twice without a new start accepts reads at the
  // addresses of both asks.
  std::vector<Range> handedOut_;
};

// The file path of a given length in characters: "C:\" and x's.
std::u16string PathOfLength(size_t length) { return u"C:\\" + std::u16string(length - 3, u'x'); }

// Places text without a terminator at address in the player's memory.
void Place(uint32_t address, const std::u16string& text) {
  sim::PutProcessMemory(kPlayerProcess, address, text);
}
// The bytes go in unconverted, so a case can place ANSI text or a sequence that is not valid
// UTF-8.
void Place(uint32_t address, const std::string& bytes) {
  sim::PutProcessMemory(kPlayerProcess, address, bytes);
}

// The caption title is handed over directly instead of being read from the window, so a case can
// let caption and player disagree without making another window.
struct GuardCase {
  const char* name;
  std::function<void(AnswerPlayer&)> setup;  // the desktop and the player's memory are fresh
  const char* captionTitle;
  bool found;
  std::u16string path;  // when found
};

// Cases start from a player whose file would be found, so the setup or the caption title decides
// the outcome. Where a bad address is tested, a good string is often placed there, to show that
// the address itself is refused.
TEST_F(PlayerAnswersTest, GivesThePlayingFileOrFallsBack) {
  const uint32_t nextPage = 0x00501000;  // protected, or never memory, after the string
  const GuardCase cases[] = {
      // What the players answer.
      {"Winamp 5.x: the wide file", [](AnswerPlayer&) {}, kPlayingTitle, true, kPlayingFile},
      {"Winamp 5.x, a name outside the code page, kept whole",
       [](AnswerPlayer& p) { p.playlist[2] = kCyrillicSong; }, kCyrillicTitle, true,
       kCyrillicSong.file},
      {"a 5.x without wide forms (214 answers 1): the ANSI file",
       [](AnswerPlayer& p) { p.wideForms = false; }, kPlayingTitle, true, kPlayingFile},
      {"a 5.x whose 214 answers a number below 0x10000: the ANSI file",
       [](AnswerPlayer& p) { p.forced[214] = 0xFFFF; }, kPlayingTitle, true, kPlayingFile},
      {"Winamp 2.x (0x2095): the ANSI file, no wide form asked",
       [](AnswerPlayer& p) {
         p.version = 0x2095;
         p.forced[214] = 0x00470000;  // would be read, and fail, if it were asked
       },
       kPlayingTitle, true, kPlayingFile},
      {"foobar2000: the playing item in UTF-8, whatever the index",
       [](AnswerPlayer& p) {
         // The file comes through an 8-bit answer and still keeps its Cyrillic letters, which only
         // its reading as UTF-8 makes possible. In the ANSI code page they would be '?'.
         p.foobar = true;
         p.foobarAnswer = 1;
         p.wideForms = false;
         p.version = 0x2090;
         p.playlist[2] = kCyrillicSong;
       },
       kCyrillicTitle, true, kCyrillicSong.file},
      {"a title with a look-alike letter compares as the caption shows it",
       [](AnswerPlayer& p) { p.playlist[2].title = u"Artist - \u0100bc"; }, "Artist - Abc", true,
       kPlayingFile},
      {"a 32-bit player on a 64-bit Windows, as the plug-in",
       [](AnswerPlayer&) {
         // What counts is that both processes are of the same kind. Setting only one of the two
         // flags makes the cases near the end of this table fall back.
         sim::SetOwnProcessWow64(true);
         sim::SetProcessWow64(kPlayerProcess, true);
       },
       kPlayingTitle, true, kPlayingFile},
      {"IsWow64Process missing (before XP SP2): every process is 32-bit",
       [](AnswerPlayer&) { sim::SetIsWow64ProcessMissing(true); }, kPlayingTitle, true,
       kPlayingFile},
      {"OpenProcess refuses PROCESS_QUERY_LIMITED_INFORMATION (XP): the older right",
       [](AnswerPlayer&) { sim::RefuseProcessRights(PROCESS_QUERY_LIMITED_INFORMATION); },
       kPlayingTitle, true, kPlayingFile},

      // Answers about another song than the caption's.
      {"a title that does not match the caption", [](AnswerPlayer&) {}, "Artist - Other", false,
       u""},
      {"a caption title that is only the start of the player's", [](AnswerPlayer&) {},
       "Artist - Caf", false, u""},
      {"an ANSI caption title that is only the start of the player's",
       [](AnswerPlayer& p) { p.version = 0x2095; }, "Artist - Caf", false, u""},
      {"125 not answered (0): entry 0 is another song", [](AnswerPlayer& p) { p.forced[125] = 0; },
       kPlayingTitle, false, u""},
      {"a Winamp 2.x that answers 0xF00B with 1: entry 0 is another song",
       [](AnswerPlayer& p) {
         // The 1 makes the player look like foobar2000, so entry 0 is asked about. Its title is
         // "First - One", which does not match the caption, and the wrong file is not given.
         p.version = 0x2095;
         p.forced[0xF00B] = 1;
       },
       kPlayingTitle, false, u""},
      {"a 5.x without wide forms that answers 0xF00B with 1: entry 0 is another song",
       [](AnswerPlayer& p) {
         // Without wide forms the 0xF00B query is reached. In the next case 214 answers well
         // first, and the same forced 1 does no harm.
         p.wideForms = false;
         p.forced[0xF00B] = 1;
       },
       kPlayingTitle, false, u""},
      {"a Winamp 5.x that would answer 0xF00B with 1: its wide forms give the file",
       [](AnswerPlayer& p) { p.forced[0xF00B] = 1; }, kPlayingTitle, true, kPlayingFile},
      {"a Winamp 2.x that answers 0xF00B with 1, playing entry 0: its ANSI name is no UTF-8",
       [](AnswerPlayer& p) {
         p.version = 0x2095;
         p.forced[0xF00B] = 1;
         // Entry 0 now is the playing song, so the title no longer gives the mistake away. The
         // file does: its byte 0xE9 opens a three-byte UTF-8 sequence, but a '.' follows it.
         p.playing = 0;
         p.playlist[0] = p.playlist[2];
       },
       kPlayingTitle, false, u""},
      {"foobar2000's file not valid UTF-8",
       [](AnswerPlayer& p) {
         p.foobar = true;
         p.foobarAnswer = 1;
         // 0xC3 opens a two-byte sequence whose second byte must lie between 0x80 and 0xBF; 0x28
         // does not.
         Place(0x00480000, std::string("C:\\bad\xC3\x28.mp3") + kNul);
         p.forced[211] = 0x00480000;
       },
       kPlayingTitle, false, u""},

      // Players that answer the version with too little.
      {"version 0: a player that answers no new query", [](AnswerPlayer& p) { p.version = 0; },
       kPlayingTitle, false, u""},
      {"version 0x1602, before 211 and 212", [](AnswerPlayer& p) { p.version = 0x1602; },
       kPlayingTitle, false, u""},
      {"index below 0: an empty playlist", [](AnswerPlayer& p) { p.forced[125] = -1; },
       kPlayingTitle, false, u""},

      // Answers that are no address of a string.
      {"214 answers an odd address, a whole string there",
       [](AnswerPlayer& p) {
         // The string is complete and readable, so only the odd address can be the reason to
         // refuse it. UTF-16 units lie at even addresses.
         Place(kWideBuffer + 1, kPlayingFile + kWideNul);
         p.forced[214] = kWideBuffer + 1;
       },
       kPlayingTitle, false, u""},
      {"213 answers an odd address, the title there",
       [](AnswerPlayer& p) {
         // Here the file from 214 is good, and the fallback must come from the address of the
         // title alone.
         Place(0x00490001, p.playlist[2].title + kWideNul);
         p.forced[213] = 0x00490001;
       },
       kPlayingTitle, false, u""},
      {"211 answers 1 (a 2.x that does not know it)",
       [](AnswerPlayer& p) {
         p.version = 0x2000;
         p.forced[211] = 1;
       },
       kPlayingTitle, false, u""},
      {"211 answers 0xFFFF, below 0x10000",
       [](AnswerPlayer& p) {
         p.version = 0x2095;
         p.forced[211] = 0xFFFF;
       },
       kPlayingTitle, false, u""},
      {"211 answers 0x8000, below 0x10000, where Wine may have memory",
       [](AnswerPlayer& p) {
         p.version = 0x2095;
         // A whole, matching file name lies at this address, so a caller that merely tried to read
         // it would succeed. The limit of 0x10000 has to be checked before the read.
         Place(0x8000, std::string("C:\\Music\\Caf\xE9.mp3") + kNul);
         p.forced[211] = 0x8000;
       },
       kPlayingTitle, false, u""},
      {"212 answers 0 after a good 211",
       [](AnswerPlayer& p) {
         // Without a title nothing ties the file to the caption's song, so a good file alone is
         // not enough.
         p.version = 0x2095;
         p.forced[212] = 0;
       },
       kPlayingTitle, false, u""},
      {"213 answers 0 after a good 214", [](AnswerPlayer& p) { p.forced[213] = 0; }, kPlayingTitle,
       false, u""},
      {"214 answers 0x10000, where there is no memory",
       [](AnswerPlayer& p) { p.forced[214] = 0x10000; }, kPlayingTitle, false, u""},
      {"214 answers an address of freed memory",
       [](AnswerPlayer& p) {
         // The string is placed first and its page freed afterwards, as when a player answers with
         // a pointer it has since released.
         Place(0x00610000, PathOfLength(20) + kWideNul);
         sim::FreeProcessMemory(kPlayerProcess, 0x00610000, kPage);
         p.forced[214] = 0x00610000;
       },
       kPlayingTitle, false, u""},
      {"214 answers an address in a page that cannot be read",
       [](AnswerPlayer& p) {
         Place(0x00620000, PathOfLength(20) + kWideNul);
         sim::ProtectProcessMemory(kPlayerProcess, 0x00620000, kPage);
         p.forced[214] = 0x00620000;
       },
       kPlayingTitle, false, u""},
      {"214 answers an address near the end of the address space",
       [](AnswerPlayer& p) { p.forced[214] = static_cast<int32_t>(0xFFFFFFFEu); }, kPlayingTitle,
       false, u""},
      {"a wide file without a terminator up to the end of the address space",
       [](AnswerPlayer& p) {
         // 2,048 units are 4,096 bytes and fill the last page of the 32-bit address space exactly.
         Place(0xFFFFF000u, std::u16string(2048, u'x'));
         // From here 1,024 bytes, or 512 characters, are left below the end, fewer than the bound
         // allows. Reading has to stop there and not wrap round to address 0.
         p.forced[214] = static_cast<int32_t>(0xFFFFFC00u);
       },
       kPlayingTitle, false, u""},

      // Strings that are empty, or whose terminator is not within reach.
      {"an empty file",
       [](AnswerPlayer& p) {
         Place(0x00480000, kWideNul);
         p.forced[214] = 0x00480000;
       },
       kPlayingTitle, false, u""},
      {"an empty title", [](AnswerPlayer& p) { p.playlist[2].title = u""; }, "", false, u""},
      {"a wide file of 1,039 characters and its terminator: whole",
       [](AnswerPlayer& p) { p.playlist[2].file = PathOfLength(1039); }, kPlayingTitle, true,
       PathOfLength(1039)},
      {"a wide file of 1,040 characters: no terminator within the bound",
       [](AnswerPlayer& p) { p.playlist[2].file = PathOfLength(1040); }, kPlayingTitle, false, u""},
      {"an ANSI file of 1,039 characters and its terminator: whole",
       [](AnswerPlayer& p) {
         // The same limit as for the wide file, counted in characters and not bytes: 1,039 and a
         // terminator make 1,040.
         p.version = 0x2095;
         p.playlist[2].file = PathOfLength(1039);
       },
       kPlayingTitle, true, PathOfLength(1039)},
      {"an ANSI file of 1,040 characters: no terminator within the bound",
       [](AnswerPlayer& p) {
         p.version = 0x2095;
         p.playlist[2].file = PathOfLength(1040);
       },
       kPlayingTitle, false, u""},
      {"a wide title of 1,040 characters",
       [](AnswerPlayer& p) { p.playlist[2].title = PathOfLength(1040); }, kPlayingTitle, false,
       u""},
      {"a file that ends right before a page that cannot be read",
       [nextPage](AnswerPlayer& p) {
         // The file has 17 characters, so 36 bytes with its terminator, and starts at 0x00500FDC.
         // The terminator takes the last two bytes before the protected page. The title, 28 bytes
         // long, fits in the same place.
         p.wideBuffer = nextPage - 2 * (static_cast<uint32_t>(kPlayingFile.size()) + 1);
         sim::ProtectProcessMemory(kPlayerProcess, nextPage, kPage);
       },
       kPlayingTitle, true, kPlayingFile},
      {"a file whose terminator lies in a page that cannot be read",
       [nextPage](AnswerPlayer& p) {
         // One unit later than in the case before: the 17 characters end at the page's edge and
         // the terminator falls on 0x00501000.
         p.wideBuffer = nextPage - 2 * static_cast<uint32_t>(kPlayingFile.size());
         sim::ProtectProcessMemory(kPlayerProcess, nextPage, kPage);
       },
       kPlayingTitle, false, u""},
      {"the same read on as Wine may: the terminator is there",
       [nextPage](AnswerPlayer& p) {
         p.wideBuffer = nextPage - 2 * static_cast<uint32_t>(kPlayingFile.size());
         sim::ProtectProcessMemory(kPlayerProcess, nextPage, kPage);
         sim::SetReadsUnreadablePages(true);
       },
       kPlayingTitle, true, kPlayingFile},
      {"no terminator before memory that never was, even as Wine reads",
       [nextPage](AnswerPlayer& p) {
         // 20 units fill the 40 bytes up to the edge. The page behind was never memory, so the
         // switch that opens protected pages does not help.
         Place(nextPage - 40, std::u16string(20, u'x'));
         sim::SetReadsUnreadablePages(true);
         p.forced[214] = static_cast<int32_t>(nextPage - 40);
       },
       kPlayingTitle, false, u""},
      {"no terminator within the bound, Wine reading a protected page: the bound holds",
       [nextPage](AnswerPlayer& p) {
         // The 6,000 bytes reach far past the bound of 2,080, and all of them can be read. Only
         // the caller's own count stops it, 1,980 bytes into the protected page.
         Place(nextPage - 100, std::u16string(3000, u'x'));
         sim::ProtectProcessMemory(kPlayerProcess, nextPage, kPage);
         sim::SetReadsUnreadablePages(true);
         p.forced[214] = static_cast<int32_t>(nextPage - 100);
       },
       kPlayingTitle, false, u""},

      // Processes that are not asked at all.
      {"a 64-bit player on a 64-bit Windows",
       [](AnswerPlayer&) {
         sim::SetOwnProcessWow64(true);
         sim::SetProcessWow64(kPlayerProcess, false);
       },
       kPlayingTitle, false, u""},
      {"a 32-bit player beside a 64-bit plug-in",
       [](AnswerPlayer&) { sim::SetProcessWow64(kPlayerProcess, true); }, kPlayingTitle, false,
       u""},
      {"OpenProcess refuses to read the player's memory",
       [](AnswerPlayer&) { sim::RefuseProcessRights(PROCESS_VM_READ); }, kPlayingTitle, false, u""},
  };
  // Each case gets a new start before its setup, so no forced answer, protected page or refused
  // right carries over to the next.
  for (const GuardCase& c : cases) {
    StartPlayer();
    c.setup(player_);
    AskAndCheck(c.name, c.captionTitle, c.found, c.path);
  }
}

TEST_F(PlayerAnswersTest, NullArgumentsFallBack) {
  StartPlayer();
  // Only the first unit gets the sentinel, the rest become 0; the check below looks at that first
  // unit alone.
  WCHAR path[kLongTextWidth] = {kSentinelUnit};
  EXPECT_FALSE(AskPlayerForSongFile(window_, nullptr, path)) << "no caption title";
  EXPECT_FALSE(AskPlayerForSongFile(nullptr, kPlayingTitle, path)) << "no window";
  EXPECT_EQ(path[0], kSentinelUnit) << "the path stays as it was";
  EXPECT_EQ(sim::OpenProcessHandles(), 0);
}

// The rights are written as numbers: 0x1010 is PROCESS_VM_READ (0x0010) with
// PROCESS_QUERY_LIMITED_INFORMATION (0x1000), and 0x0410 is the same reading right with
// PROCESS_QUERY_INFORMATION (0x0400).
TEST_F(PlayerAnswersTest, OpensTheProcessWithTheRightsOfEachWindows) {
  struct Case {
    const char* name;
    DWORD refused;
    bool found;
    // The rights of each OpenProcess call in order, so a second entry means that the first request
    // was refused.
    std::vector<DWORD> requests;
  } cases[] = {
      {"Vista and later: reading and limited query", 0, true, {0x1010}},
      {"XP refuses the limited query: the full query instead", 0x1000, true, {0x1010, 0x0410}},
      {"reading refused: both asked, neither given", 0x0010, false, {0x1010, 0x0410}},
  };
  for (const Case& c : cases) {
    StartPlayer();
    sim::RefuseProcessRights(c.refused);
    // The path is passed for the refused case too; AskAndCheck ignores it when nothing is to be
    // found.
    AskAndCheck(c.name, kPlayingTitle, c.found, kPlayingFile);
    EXPECT_EQ(sim::OpenProcessRequests(), c.requests) << c.name;
  }

  StartPlayer();
  sim::SetWindowProcess(window_, 9999);  // no process of that id
  AskAndCheck("a process that is gone", kPlayingTitle, false, u"");
  // A second request makes sense only after a refused right. A missing process would fail again
  // whatever the rights.
  EXPECT_EQ(sim::OpenProcessRequests(), std::vector<DWORD>({0x1010}))
      << "a process that is gone: not asked again with other rights";
}

TEST_F(PlayerAnswersTest, LooksUpIsWow64ProcessAndAsksBothProcesses) {
  StartPlayer();
  AskAndCheck("IsWow64Process there", kPlayingTitle, true, kPlayingFile);
  // Both have to be asked, since the answer for one process says nothing until it is compared with
  // the other's.
  EXPECT_EQ(sim::IsWow64ProcessCalls(), 2) << "the plug-in's process and the player's";
  StartPlayer();
  sim::SetIsWow64ProcessMissing(true);
  AskAndCheck("IsWow64Process missing", kPlayingTitle, true, kPlayingFile);
  EXPECT_EQ(sim::IsWow64ProcessCalls(), 0) << "IsWow64Process missing";
}

struct SequenceCase {
  const char* name;
  // Also takes the window, because a hang or another owning process is set on the window and not
  // on the player's answers.
  std::function<void(AnswerPlayer&, HWND)> setup;
  fixture::MessageTable expected;
};

TEST_F(PlayerAnswersTest, AsksInTheDocumentedOrder) {
  const SequenceCase cases[] = {
      {"Winamp 5.x", [](AnswerPlayer&, HWND) {}, fixture::kWinamp5FileQueries},
      {"a 5.x without wide forms", [](AnswerPlayer& p, HWND) { p.wideForms = false; },
       fixture::kWinamp5WithoutWideFileQueries},
      {"a 5.x that would answer 0xF00B with 1 is not asked it",
       [](AnswerPlayer& p, HWND) { p.forced[0xF00B] = 1; }, fixture::kWinamp5FileQueries},
      {"Winamp 2.x", [](AnswerPlayer& p, HWND) { p.version = 0x2095; },
       fixture::kWinamp2FileQueries},
      {"foobar2000",
       [](AnswerPlayer& p, HWND) {
         p.foobar = true;
         p.foobarAnswer = 1;
         p.wideForms = false;
         p.version = 0x2090;
       },
       fixture::kFoobarFileQueries},
      {"a player that answers none of the new queries",
       [](AnswerPlayer& p, HWND) { p.version = 0; }, fixture::kVersionQuery},
      {"a hung player: the version asked, never answered",
       [](AnswerPlayer&, HWND window) { sim::SetHung(window, true); }, fixture::kVersionQuery},
      {"a wide file that cannot be read: nothing asked after it",
       [](AnswerPlayer& p, HWND) { p.forced[214] = 0x00700000; },
       fixture::kWinamp5UnreadableFileQueries},
      {"a process that does not open: no message",
       [](AnswerPlayer&, HWND window) { sim::SetWindowProcess(window, 0); },
       {}},
      {"a 64-bit player: no message",
       [](AnswerPlayer&, HWND) { sim::SetOwnProcessWow64(true); },
       {}},
  };
  for (const SequenceCase& c : cases) {
    StartPlayer();
    c.setup(player_, window_);
    // Neither the path nor the result is looked at here; the messages the window received are the
    // whole subject.
    WCHAR path[kLongTextWidth];
    AskPlayerForSongFile(window_, kPlayingTitle, path);
    fixture::ExpectSequence(c.name, sim::Messages(window_), c.expected);
  }
}

// A player that did not answer in time is sent nothing more until the next command.
TEST_F(PlayerAnswersTest, AHungPlayerIsAskedOncePerCommand) {
  StartPlayer();
  sim::SetHung(window_, true);
  WCHAR path[kLongTextWidth];
  EXPECT_FALSE(AskPlayerForSongFile(window_, kPlayingTitle, path));
  // Nothing is restarted between the two calls, so the second must remember that the first timed
  // out. Sending again would put a second version query into the log.
  EXPECT_FALSE(AskPlayerForSongFile(window_, kPlayingTitle, path));
  fixture::ExpectSequence("a hung player asked twice in one command", sim::Messages(window_),
                          fixture::kVersionQuery);
}

// Addresses move between calls: each call asks afresh and reads where the answers point now.
TEST_F(PlayerAnswersTest, AsksAfreshEveryTime) {
  StartPlayer();
  AskAndCheck("the first song", kPlayingTitle, true, kPlayingFile);
  // The old buffer is gone, so an address kept from the first call would lead to a failed read.
  sim::FreeProcessMemory(kPlayerProcess, kWideBuffer, kPage);
  // Even, but no multiple of 4: an address of a wide string needs to be aligned to two bytes only.
  player_.wideBuffer = 0x00530002;
  player_.playing = 1;
  AskAndCheck("the next song, its strings elsewhere", "Second - Two", true,
              u"C:\\Music\\second.mp3");
}

}  // namespace
