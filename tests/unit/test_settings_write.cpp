// Writing the settings file safely: each process writes a temporary file of its own beside
// the old one, created exclusively, flushes it to the disk and only then puts it in the old
// one's place. Whatever fails on the way, the old file stays whole, the temporary file is
// gone and no handle stays open; the status is 0 when nothing could be created and -1 when
// the data could not be stored.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "plugin/settings_file.h"
#include "tests/unit/support/command_call.h"
#include "tests/unit/support/plugin_fixture.h"
#include "text/bounded_text.h"

namespace {

const DWORD kProcessId = 0x00C0FFEE;
const int kPendingAttempts = fixture::kPendingSettingsAttempts;

using fixture::Bytes;

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "\n  " + line;
  return out;
}

class SettingsWriteTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    CopyText(PluginState.moduleDirectory, sizeof PluginState.moduleDirectory,
             ModuleDirectory().c_str());
    sim::SetProcessId(kProcessId);
  }

  std::string Pending(int attempt, DWORD processId = kProcessId) const {
    return ModuleDirectory() + fixture::PendingSettingsName(processId, attempt);
  }

  // Both templates as "/xstsetsong" and "/xstsetnick" leave them: set by this process.
  void SetTemplates(const std::string& advert, const std::string& nick) {
    CopyText(PluginState.advertTemplate, sizeof PluginState.advertTemplate, advert.c_str());
    CopyText(PluginState.nickTemplate, sizeof PluginState.nickTemplate, nick.c_str());
    PluginState.advertTemplateSet = true;
    PluginState.nickTemplateSet = true;
  }

  // Files and folders in the plug-in's folder other than the settings file and the given
  // ones: whatever a write left there, under our temporary names or any other.
  std::vector<std::string> Leftovers(const std::vector<std::string>& expected = {}) const {
    std::vector<std::string> paths;
    for (const std::string& path : fixture::FilesIn(ModuleDirectory())) {
      bool known = path == SettingsPath();
      for (const std::string& e : expected) known = known || e == path;
      if (!known) paths.push_back(path);
    }
    return paths;
  }
};

// The leftover check that the cases here and elsewhere rely on: it finds every name of the
// temporary pattern in the plug-in's folder, in any case of letters as Windows compares
// them, and no other name; a folder it cannot read is reported, never taken for empty.
TEST_F(SettingsWriteTest, LeftoverCheckFindsTemporaryNamesOnly) {
  EXPECT_EQ(fixture::PendingSettingsName(kProcessId), "ST00C0FFEE.t00");
  EXPECT_EQ(fixture::PendingSettingsName(0xFFFFFFFCu, 15), "STFFFFFFFC.t0F");
  struct Case {
    const char* name;
    bool pending;
  } cases[] = {
      {"ST00C0FFEE.t00", true},   {"STFFFFFFFC.t0F", true},  {"st00c0ffee.T0a", true},
      {"SongTicker.tmp", false},  {"SongTicker.dat", false}, {"ST00C0FFEE.t0", false},
      {"ST00C0FFEE.t000", false}, {"ST00C0FFGE.t00", false}, {"xST00C0FFEE.t00", false},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    fixture::WriteFileBytes(ModuleDirectory() + c.name, "x");
    if (c.pending) expected.push_back(ModuleDirectory() + c.name);
  }
  // Outside the plug-in's folder: a name of the scratch folder itself, one of another folder.
  fixture::WriteFileBytes(Scratch("ST00C0FFEE.t01"), "x");
  fixture::WriteFileBytes(Scratch("other\\ST00C0FFEE.t02"), "x");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(fixture::PendingSettingsFiles(ModuleDirectory()), expected);

  std::vector<std::string> unreadable = fixture::PendingSettingsFiles(Scratch("none/plugins\\"));
  EXPECT_EQ(unreadable.size(), 1u) << "a folder that is not there" << Joined(unreadable);
}

// What lands is this writer's whole file, written under its own name: a temporary file of
// another writer (an older copy's "SongTicker.tmp", or another process's own name, in the
// middle of its write) is neither read, emptied, moved nor removed.
TEST_F(SettingsWriteTest, EachWriterWritesATemporaryFileOfItsOwn) {
  const std::string theirs = Bytes("their half", 10);
  const std::vector<std::string> others = {ModuleDirectory() + "SongTicker.tmp",
                                           Pending(0, 0x1234)};
  for (const std::string& other : others) fixture::WriteFileBytes(other, theirs);
  fixture::WriteFileBytes(SettingsPath(), Bytes("old\0old\0", 8));
  SetTemplates("ab", "abcdef");
  sim::ClearFileCalls();

  EXPECT_EQ(WriteSettings(), 0);
  EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()), Bytes("ab\0abcdef\0", 10));
  for (const std::string& other : others)
    EXPECT_EQ(fixture::ReadFileBytes(other), theirs) << other << " was touched";
  EXPECT_EQ(Leftovers(others), std::vector<std::string>());

  const std::string own = Pending(0);
  const std::vector<std::string> expected = {
      "CreateFileA " + own,      "WriteFile " + own + " 3",
      "WriteFile " + own + " 7", "FlushFileBuffers " + own,
      "CloseHandle " + own,      "MoveFileExA " + own + " " + SettingsPath(),
  };
  EXPECT_EQ(sim::FileCalls(), expected) << "calls made:" << Joined(sim::FileCalls());
  EXPECT_EQ(sim::OpenFileHandles(), 0);
}

// The name differs from process to process, so two hosts never share one.
TEST_F(SettingsWriteTest, TemporaryNameCarriesTheProcessId) {
  const DWORD ids[] = {1, 0x4D2, 0xFFFFFFFCu};
  for (DWORD id : ids) {
    sim::SetProcessId(id);
    sim::ClearFileCalls();
    SetTemplates("x", "y");
    EXPECT_EQ(WriteSettings(), 0) << id;
    ASSERT_FALSE(sim::FileCalls().empty()) << id;
    EXPECT_EQ(sim::FileCalls()[0], "CreateFileA " + Pending(0, id)) << id;
    EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()), Bytes("x\0y\0", 4)) << id;
  }
}

// Two processes saving at once, as two messenger windows of one host do, while the file is
// read over and over: every read is one whole version that one of them wrote, and every
// write of both succeeds.
TEST_F(SettingsWriteTest, TwoProcessesSavingAtOnceLeaveOneWholeVersion) {
  const int kWrites = 1500;
  struct Version {
    static std::string Advert(int writer, int i) {
      return "writer " + std::to_string(writer) + " advert " + std::to_string(i) + " " +
             std::string(static_cast<size_t>((i * 37 + writer * 11) % 700), "ab"[writer]);
    }
    static std::string Nick(int writer, int i) {
      return "writer " + std::to_string(writer) + " nick " + std::to_string(i) + " " +
             std::string(static_cast<size_t>((i * 53 + writer * 29) % 900), "yz"[writer]);
    }
    // True when bytes are exactly the version one writer wrote at one step.
    static bool Whole(const std::string& bytes) {
      int writer = -1, i = -1;
      if (std::sscanf(bytes.c_str(), "writer %d advert %d ", &writer, &i) != 2) return false;
      if (writer < 0 || writer > 1 || i < 0 || i >= kWrites) return false;
      std::string advert = Advert(writer, i), nick = Nick(writer, i);
      return bytes == advert + std::string(1, '\0') + nick + std::string(1, '\0');
    }
  };

  sim::SetProcessId(0);  // each forked writer answers its own id
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failed = 0;
      for (int i = 0; i < kWrites; ++i) {
        SetTemplates(Version::Advert(w, i), Version::Nick(w, i));
        if (WriteSettings() != 0) ++failed;
      }
      _exit(failed == 0 ? 0 : 1);
    }
    writers[w] = pid;
  }

  int reads = 0, broken = 0;
  std::string firstBroken;
  int status[2] = {-1, -1};
  bool running[2] = {true, true};
  while (running[0] || running[1]) {
    std::string bytes = fixture::ReadFileBytes(SettingsPath());
    if (!bytes.empty()) {
      ++reads;
      if (!Version::Whole(bytes)) {
        if (broken++ == 0) firstBroken = bytes;
      }
    }
    for (int w = 0; w < 2; ++w)
      if (running[w] && waitpid(writers[w], &status[w], WNOHANG) == writers[w]) running[w] = false;
  }

  EXPECT_EQ(broken, 0) << broken << " of " << reads << " reads held no whole version; the first ("
                       << firstBroken.size()
                       << " bytes): " << fixture::Visible(firstBroken.substr(0, 160));
  for (int w = 0; w < 2; ++w)
    EXPECT_TRUE(WIFEXITED(status[w]) && WEXITSTATUS(status[w]) == 0)
        << "writer " << w << ": a write failed (status " << status[w] << ")";
  std::string last = fixture::ReadFileBytes(SettingsPath());
  EXPECT_TRUE(Version::Whole(last)) << "after both: " << fixture::Visible(last.substr(0, 160));
  EXPECT_EQ(Leftovers(), std::vector<std::string>());
}

// "SongTicker.tmp" is no name of ours: a folder or a read-only file of that name (what an
// older copy of the plug-in may have left) neither stops a save nor is touched by it.
TEST_F(SettingsWriteTest, BlockedSharedTemporaryNameDoesNotStopASave) {
  const std::string blocked = ModuleDirectory() + "SongTicker.tmp";
  struct Case {
    const char* name;
    bool folder;
  } cases[] = {{"a folder", true}, {"a read-only file", false}};
  for (const Case& c : cases) {
    if (c.folder) {
      ASSERT_EQ(mkdir(blocked.c_str(), 0755), 0) << c.name;
    } else {
      fixture::WriteFileBytes(blocked, "left over");
      ASSERT_EQ(chmod(blocked.c_str(), 0444), 0) << c.name;
    }
    fixture::WriteFileBytes(SettingsPath(), Bytes("old\0old\0", 8));
    SetTemplates(std::string("saved past ") + c.name, "nick");
    EXPECT_EQ(WriteSettings(), 0) << c.name;
    EXPECT_EQ(
        fixture::ReadFileBytes(SettingsPath()),
        std::string("saved past ") + c.name + std::string(1, '\0') + "nick" + std::string(1, '\0'))
        << c.name;
    struct stat info;
    ASSERT_EQ(stat(blocked.c_str(), &info), 0) << c.name << ": the blocker is gone";
    EXPECT_EQ(S_ISDIR(info.st_mode), c.folder) << c.name;
    if (!c.folder) {
      EXPECT_EQ(fixture::ReadFileBytes(blocked), "left over") << c.name;
    }
    EXPECT_EQ(Leftovers({blocked}), std::vector<std::string>()) << c.name;
    if (c.folder)
      rmdir(blocked.c_str());
    else
      std::remove(blocked.c_str());
  }
}

// A name of our own that is taken (a folder of that name, or a file a crashed process of
// the same id left) is passed over for the next one, a bounded number of times; when every
// one is taken nothing is written and the status is 0, as for a file that cannot be made.
TEST_F(SettingsWriteTest, BlockedOwnTemporaryNameTriesTheNext) {
  struct Case {
    const char* name;
    int blocked;  // attempts 0 to blocked - 1 are taken
    bool folders;
    int status;
  } cases[] = {
      {"the first name is a folder", 1, true, 0},
      {"the first name is a leftover file", 1, false, 0},
      {"all but the last are taken", kPendingAttempts - 1, true, 0},
      {"every name is taken", kPendingAttempts, true, 0},
  };
  const std::string old = Bytes("old\0old\0", 8);
  for (const Case& c : cases) {
    std::vector<std::string> blockers;
    for (int a = 0; a < c.blocked; ++a) {
      blockers.push_back(Pending(a));
      if (c.folders)
        ASSERT_EQ(mkdir(Pending(a).c_str(), 0755), 0) << c.name;
      else
        fixture::WriteFileBytes(Pending(a), "crashed");
    }
    fixture::WriteFileBytes(SettingsPath(), old);
    SetTemplates("new", "nick");
    sim::ClearFileCalls();
    EXPECT_EQ(WriteSettings(), c.status) << c.name;
    bool saved = c.blocked < kPendingAttempts;
    EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()), saved ? Bytes("new\0nick\0", 9) : old)
        << c.name;
    std::vector<std::string> created;
    for (const std::string& call : sim::FileCalls())
      if (call.compare(0, 12, "CreateFileA ") == 0) created.push_back(call);
    std::vector<std::string> expected;
    for (int a = 0; a < c.blocked; ++a) expected.push_back("CreateFileA " + Pending(a) + " failed");
    if (saved) expected.push_back("CreateFileA " + Pending(c.blocked));
    EXPECT_EQ(created, expected) << c.name << ": calls made:" << Joined(sim::FileCalls());
    for (const std::string& blocker : blockers) {
      if (c.folders) {
        struct stat info;
        EXPECT_TRUE(stat(blocker.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) << c.name;
      } else {
        EXPECT_EQ(fixture::ReadFileBytes(blocker), "crashed") << c.name;
      }
    }
    EXPECT_EQ(Leftovers(blockers), std::vector<std::string>()) << c.name;
    EXPECT_EQ(sim::OpenFileHandles(), 0) << c.name;
    for (const std::string& blocker : blockers) {
      rmdir(blocker.c_str());
      std::remove(blocker.c_str());
    }
  }
}

// The temporary file holds the whole new file on the disk before it replaces the old one:
// a rename can reach the disk before the data it names.
TEST_F(SettingsWriteTest, DataReachesTheDiskBeforeTheRename) {
  SetTemplates(std::string(4095, 'a'), std::string(4095, 'n'));
  sim::ClearFileCalls();
  ASSERT_EQ(WriteSettings(), 0);
  const std::vector<std::string>& calls = sim::FileCalls();
  const std::string own = Pending(0);
  long lastWrite = -1, flush = -1, close = -1, move = -1;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].compare(0, 10 + own.size(), "WriteFile " + own) == 0) lastWrite = long(i);
    if (calls[i] == "FlushFileBuffers " + own) flush = long(i);
    if (calls[i] == "CloseHandle " + own) close = long(i);
    if (calls[i] == "MoveFileExA " + own + " " + SettingsPath()) move = long(i);
  }
  EXPECT_GE(lastWrite, 0) << "calls made:" << Joined(calls);
  EXPECT_GT(flush, lastWrite) << "flushed after the last write; calls made:" << Joined(calls);
  EXPECT_GT(close, flush) << "calls made:" << Joined(calls);
  EXPECT_GT(move, close) << "moved into place last; calls made:" << Joined(calls);
  EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()), std::string(4095, 'a') + std::string(1, '\0') +
                                                        std::string(4095, 'n') +
                                                        std::string(1, '\0'));
}

// Every failure on the way: the old file whole, no temporary file, no open handle, and the
// status of the failure; the next write that succeeds stores the new templates. The failed
// replace is also tried under the process's own id and after a start as the host makes it.
TEST_F(SettingsWriteTest, EveryFailureKeepsTheOldFileAndCleansUp) {
  struct Case {
    const char* name;
    void (*arrange)();
    int status;
    DWORD processId;  // what GetCurrentProcessId answers; 0, the process's own
    bool hostStart;   // Initialize as the host calls it, before the old file is there
  } cases[] = {
      {"a write fails (a full disk)", sim::FailNextWrite, -1, kProcessId, false},
      {"the flush fails", sim::FailNextFlush, -1, kProcessId, false},
      {"closing fails", sim::FailNextClose, -1, kProcessId, false},
      {"putting it in place fails", sim::FailNextMove, -1, kProcessId, false},
      {"putting it in place fails, under the process's own id", sim::FailNextMove, -1, 0, false},
      {"putting it in place fails after a host's start", sim::FailNextMove, -1, 0, true},
  };
  const std::string old = Bytes("old advert\0old nick\0", 20);
  for (const Case& c : cases) {
    // Each case in an empty folder, so that what one leaves shows in its own messages.
    for (const std::string& path : fixture::FilesIn(ModuleDirectory())) std::remove(path.c_str());
    sim::SetProcessId(c.processId);
    if (c.hostStart) StartPlugin();
    fixture::WriteFileBytes(SettingsPath(), old);
    SetTemplates("new advert", "new nick");
    sim::ClearFileCalls();
    c.arrange();
    EXPECT_EQ(WriteSettings(), c.status) << c.name;
    EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()), old) << c.name << ": the old file changed";
    EXPECT_EQ(fixture::PendingSettingsFiles(ModuleDirectory()), std::vector<std::string>())
        << c.name << ": temporary files left";
    EXPECT_EQ(Leftovers(), std::vector<std::string>())
        << c.name << ": calls made:" << Joined(sim::FileCalls());
    EXPECT_EQ(sim::OpenFileHandles(), 0) << c.name;

    EXPECT_EQ(WriteSettings(), 0) << c.name << ", the next write";
    EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()), Bytes("new advert\0new nick\0", 20))
        << c.name << ", the next write";
    EXPECT_EQ(Leftovers(), std::vector<std::string>()) << c.name << ", the next write";
  }
}

// Windows and Wine refuse to replace a file that another process has open at that moment
// (a second writer checking the same name as it replaces it, a messenger window reading
// its settings at its start). Such a refusal is tried again, a few milliseconds apart, a
// bounded number of times; any other failure is final at once.
TEST_F(SettingsWriteTest, ReplaceRefusedForAMomentIsTriedAgain) {
  const int kReplaceAttempts = 20;
  struct Case {
    const char* name;
    int refused;
    bool diskFails;
    int moves;  // MoveFileExA calls made
    int status;
  } cases[] = {
      {"refused once", 1, false, 2, 0},
      {"refused all but the last attempt", kReplaceAttempts - 1, false, kReplaceAttempts, 0},
      {"refused every time", 1000, false, kReplaceAttempts, -1},
      {"the disk fails", 0, true, 1, -1},
  };
  const std::string old = Bytes("old\0old\0", 8);
  for (const Case& c : cases) {
    fixture::WriteFileBytes(SettingsPath(), old);
    SetTemplates("new", "nick");
    sim::ClearFileCalls();
    int sleepsBefore = sim::Sleeps();
    sim::RefuseMoves(c.refused);
    if (c.diskFails) sim::FailNextMove();
    EXPECT_EQ(WriteSettings(), c.status) << c.name;
    sim::RefuseMoves(0);
    EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()), c.status == 0 ? Bytes("new\0nick\0", 9) : old)
        << c.name;
    std::vector<std::string> moves;
    for (const std::string& call : sim::FileCalls())
      if (call.compare(0, 12, "MoveFileExA ") == 0) moves.push_back(call);
    std::vector<std::string> expected(
        static_cast<size_t>(c.moves),
        "MoveFileExA " + Pending(0) + " " + SettingsPath() + " failed");
    if (c.status == 0) expected.back().resize(expected.back().size() - 7);
    EXPECT_EQ(moves, expected) << c.name;
    EXPECT_EQ(sim::Sleeps() - sleepsBefore, c.moves - 1) << c.name << ": waits between attempts";
    EXPECT_EQ(Leftovers(), std::vector<std::string>()) << c.name;
    EXPECT_EQ(sim::OpenFileHandles(), 0) << c.name;
  }
}

// The temporary name is as long as "SongTicker.dat": a folder of 245 characters takes
// both, one of 246 neither, and then nothing is tried at all.
TEST_F(SettingsWriteTest, TemporaryNameFitsWhereTheSettingsNameFits) {
  std::string base = ScratchFolder() + "/";
  for (size_t length : {245u, 246u}) {
    std::string directory = base + std::string(length - base.size() - 1, 'd') + "\\";
    ASSERT_EQ(directory.size(), length);
    CopyText(PluginState.moduleDirectory, sizeof PluginState.moduleDirectory, directory.c_str());
    SetTemplates("bound", "bound");
    sim::ClearFileCalls();
    EXPECT_EQ(WriteSettings(), 0) << length;
    std::vector<std::string> expected;
    if (length == 245) {
      std::string own = directory + fixture::PendingSettingsName(kProcessId);
      EXPECT_EQ(own.size(), 259u);
      expected = {
          "CreateFileA " + own,      "WriteFile " + own + " 6",
          "WriteFile " + own + " 6", "FlushFileBuffers " + own,
          "CloseHandle " + own,      "MoveFileExA " + own + " " + directory + "SongTicker.dat"};
    }
    EXPECT_EQ(sim::FileCalls(), expected) << length << ": calls made:" << Joined(sim::FileCalls());
    EXPECT_EQ(fixture::FileExists(directory + "SongTicker.dat"), length == 245) << length;
  }
}

}  // namespace
