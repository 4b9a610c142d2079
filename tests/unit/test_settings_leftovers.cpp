// Temporary settings files that a host killed while writing left behind. Before it writes,
// a save removes the files of its own naming pattern ("ST", a process id in eight upper-case
// hex digits, ".t", two upper-case hex digits) beside the settings file whose last write is
// more than ten minutes old, whichever process made them; nothing else is touched. When
// every name this process may write under is taken and none of them is stale, the save
// writes nothing and the old file stays; its status is 0, as for a file that cannot be made.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "plugin/host_interface.h"
#include "tests/unit/support/command_call.h"
#include "tests/unit/support/plugin_fixture.h"

namespace {

using expected::SettingsFile;
using fixture::Show;

const DWORD kProcessId = 0x00C0FFEE;
const int kStale = 11;  // minutes: past the ten after which a temporary file is a leftover
const std::string kOld = SettingsFile("old advert", "old nick");

// The calls since the last ClearFileCalls that begin with what, without the ones that
// failed when succeeded is asked for.
std::vector<std::string> CallsOf(const std::string& what, bool succeeded) {
  std::vector<std::string> calls;
  const std::string failed = " failed";
  for (const std::string& call : sim::FileCalls()) {
    if (call.compare(0, what.size(), what) != 0) continue;
    bool failedCall = call.size() > failed.size() &&
                      call.compare(call.size() - failed.size(), failed.size(), failed) == 0;
    if (!succeeded || !failedCall) calls.push_back(call);
  }
  return calls;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "\n  " + line;
  return out.empty() ? " none" : out;
}

enum class Kind { File, Folder, ReadOnlyFile, HeldFile };

// Makes the entry and sets its last write back by minutes.
void Make(const std::string& path, Kind kind, int minutes) {
  if (kind == Kind::Folder) {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
  } else {
    fixture::WriteFileBytes(path, "left by a host killed while writing");
  }
  if (kind == Kind::ReadOnlyFile) {
    ASSERT_EQ(chmod(path.c_str(), 0444), 0) << path;
  }
  if (kind == Kind::HeldFile) sim::HoldFile(path);
  ASSERT_TRUE(sim::AgeFile(path, minutes)) << path;
}

class SettingsLeftoversTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    sim::SetProcessId(kProcessId);
    fixture::WriteFileBytes(SettingsPath(), kOld);
    StartPlugin();
  }
};

TEST_F(SettingsLeftoversTest, StaleFilesOfTheOwnPatternAreRemovedBeforeASave) {
  struct Entry {
    const char* what;
    std::string name;  // beside the settings file, unless a full path
    Kind kind;
    int minutes;
    bool removed;
  } entries[] = {
      {"this process id's, eleven minutes old", fixture::PendingSettingsName(kProcessId, 0),
       Kind::File, kStale, true},
      {"another process's, an hour old", fixture::PendingSettingsName(0x1234, 3), Kind::File, 60,
       true},
      {"every hex digit, a year old", "ST89ABCDEF.t0F", Kind::File, 60 * 24 * 365, true},
      {"attempt digits past the sixteen", "ST00001234.tFF", Kind::File, kStale, true},
      {"another live process's, nine minutes old", fixture::PendingSettingsName(0x1234, 4),
       Kind::File, 9, false},
      {"another live process's, just written", fixture::PendingSettingsName(0x1234, 5), Kind::File,
       0, false},
      {"the shared name of older copies", "SongTicker.tmp", Kind::File, 60, false},
      {"seven digits of id", "ST0000123.t00", Kind::File, 60, false},
      {"nine digits of id", "ST000012345.t00", Kind::File, 60, false},
      {"one digit of attempt", "ST00001234.t0", Kind::File, 60, false},
      {"three digits of attempt", "ST00001234.t000", Kind::File, 60, false},
      {"lower-case hex digits", "ST0000abcd.t00", Kind::File, 60, false},
      {"lower-case attempt digit", "ST00001234.t0f", Kind::File, 60, false},
      {"lower-case prefix", "st00001234.t00", Kind::File, 60, false},
      {"a letter that is no hex digit", "ST0000123G.t00", Kind::File, 60, false},
      {"another mark", "ST00001234.x00", Kind::File, 60, false},
      {"the mark in upper case", "ST00001234.T00", Kind::File, 60, false},
      {"a character before it", "XST00001234.t00", Kind::File, 60, false},
      {"a longer name", "ST00001234.t00.bak", Kind::File, 60, false},
      {"a folder of the pattern", fixture::PendingSettingsName(0x1234, 6), Kind::Folder, 60, false},
      {"a read-only file of the pattern", fixture::PendingSettingsName(0x1234, 7),
       Kind::ReadOnlyFile, 60, false},
      {"one another process holds open", fixture::PendingSettingsName(0x1234, 8), Kind::HeldFile,
       60, false},
      {"one in another folder", Scratch(fixture::PendingSettingsName(0x1234, 9)), Kind::File, 60,
       false},
  };
  std::vector<std::string> removed;
  for (const Entry& e : entries) {
    std::string path = e.name[0] == '/' ? e.name : ModuleDirectory() + e.name;
    Make(path, e.kind, e.minutes);
    if (e.removed) removed.push_back("DeleteFileA " + path);
  }
  ASSERT_TRUE(sim::AgeFile(SettingsPath(), 60));
  sim::ClearFileCalls();

  fixture::RunCommand("/xstsetsong", "new advert");
  EXPECT_EQ(Show(fixture::ReadFileBytes(SettingsPath())),
            Show(SettingsFile("new advert", "old nick")))
      << "the save went through";
  for (const Entry& e : entries) {
    std::string path = e.name[0] == '/' ? e.name : ModuleDirectory() + e.name;
    EXPECT_EQ(fixture::FileExists(path), !e.removed)
        << e.what << " (" << e.name << "): expected " << (e.removed ? "removed" : "kept");
  }
  std::vector<std::string> deleted = CallsOf("DeleteFileA ", true);
  std::sort(deleted.begin(), deleted.end());
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(deleted, removed) << "files removed; calls made:" << Joined(sim::FileCalls());
  EXPECT_EQ(sim::OpenSearches(), 0) << "a listing was left open";
  EXPECT_EQ(sim::OpenFileHandles(), 0);
  EXPECT_EQ(Uninitialize(), 0);
}

// Every name this process may write under is taken: by files a host of the same id left
// (killed while writing), or by folders. Stale files are removed and their names used;
// when none is free after that nothing is written and the old file stays; the status is 0,
// as for a file that cannot be made.
TEST_F(SettingsLeftoversTest, EveryOwnNameTaken) {
  struct Case {
    const char* name;
    Kind kind;
    int minutes;       // the age of the sixteen
    int otherAttempt;  // one of them of the other age (stale for fresh ones, and back): -1 none
    int usedAttempt;   // the name the save is written under; -1: it fails
  } cases[] = {
      {"sixteen fresh files", Kind::File, 0, -1, -1},
      {"sixteen fresh folders", Kind::Folder, 0, -1, -1},
      {"sixteen stale folders", Kind::Folder, kStale, -1, -1},
      {"sixteen stale files", Kind::File, kStale, -1, 0},
      {"fifteen fresh files, the tenth stale", Kind::File, 0, 9, 9},
      {"fifteen stale files, the first fresh", Kind::File, kStale, 0, 1},
  };
  for (const Case& c : cases) {
    fixture::ResetPlugin();
    sim::SetProcessId(kProcessId);
    fixture::WriteFileBytes(SettingsPath(), kOld);
    StartPlugin();
    std::vector<bool> stale;
    for (int a = 0; a < fixture::kPendingSettingsAttempts; ++a) {
      bool old = (c.minutes == kStale) != (a == c.otherAttempt);
      stale.push_back(old);
      Make(ModuleDirectory() + fixture::PendingSettingsName(kProcessId, a), c.kind,
           old ? kStale : 0);
    }
    sim::ClearFileCalls();

    fixture::RunCommand("/xstsetsong", "new advert");
    bool saved = c.usedAttempt >= 0;
    EXPECT_EQ(Show(fixture::ReadFileBytes(SettingsPath())),
              Show(saved ? SettingsFile("new advert", "old nick") : kOld))
        << c.name << ": the settings file";
    std::vector<std::string> created = CallsOf("CreateFileA " + ModuleDirectory() + "ST", true);
    std::vector<std::string> expected;
    if (saved)
      expected.push_back("CreateFileA " + ModuleDirectory() +
                         fixture::PendingSettingsName(kProcessId, c.usedAttempt));
    EXPECT_EQ(created, expected) << c.name << ": calls made:" << Joined(sim::FileCalls());
    for (int a = 0; a < fixture::kPendingSettingsAttempts; ++a) {
      bool gone = c.kind == Kind::File && stale[static_cast<size_t>(a)];
      EXPECT_EQ(
          fixture::FileExists(ModuleDirectory() + fixture::PendingSettingsName(kProcessId, a)),
          !gone)
          << c.name << ": attempt " << a << " expected " << (gone ? "removed" : "kept");
    }
    EXPECT_EQ(Uninitialize(), 0) << c.name << ": the status of the stop";
    EXPECT_EQ(sim::OpenSearches(), 0) << c.name;
    EXPECT_EQ(sim::OpenFileHandles(), 0) << c.name;
  }
}

// The stale names are removed at every save, not only at the stop: a command's save frees
// them as well, and a save where nothing is stale removes nothing.
TEST_F(SettingsLeftoversTest, EverySaveLooksForLeftovers) {
  const std::string first = ModuleDirectory() + fixture::PendingSettingsName(0x1234, 0);
  const std::string second = ModuleDirectory() + fixture::PendingSettingsName(0x5678, 1);
  Make(first, Kind::File, kStale);
  fixture::RunCommand("/xstsetnick", "new nick");
  EXPECT_FALSE(fixture::FileExists(first)) << "removed by the command's save";
  Make(second, Kind::File, kStale);
  sim::ClearFileCalls();
  EXPECT_EQ(Uninitialize(), 0);
  EXPECT_FALSE(fixture::FileExists(second)) << "removed by the stop's save";
  EXPECT_EQ(CallsOf("DeleteFileA ", false), std::vector<std::string>{"DeleteFileA " + second});
  sim::ClearFileCalls();
  EXPECT_EQ(Uninitialize(), 0);
  EXPECT_EQ(CallsOf("DeleteFileA ", false), std::vector<std::string>()) << "nothing left to remove";
  EXPECT_EQ(Show(fixture::ReadFileBytes(SettingsPath())),
            Show(SettingsFile("old advert", "new nick")));
}

}  // namespace
