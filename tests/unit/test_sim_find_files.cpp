// The stand-in's reading, holding, listing and ageing give the answers Wine gives to the same
// cases of tools/win32-probe (tests/data/win32_answers.txt; the end-to-end suite checks the
// probe's lines under Wine): a file another process holds open without sharing, reading a
// file, a folder or nothing, listing a folder by a pattern, and a file's last write time
// set back.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/support/files.h"
#include "tests/unit/support/plugin_fixture.h"
#include "tests/unit/support/win32_answers.h"

namespace {

HANDLE OpenToRead(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

uint64_t Steps(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

using SimFindFilesTest = PluginTest;

TEST_F(SimFindFilesTest, HeldAndReadFilesAnswerAsWineDoes) {
  fixture::ExpectWineAnswers(ProbeHeldFiles(fixture::StandInPlace(ScratchFolder())),
                             {"held", "read"});
  // What the lines leave out: the move once the file was let go put the other file's bytes
  // in its place (before it, the held file still had its own, "read-released-bytes").
  EXPECT_EQ(fixture::ReadFileBytes(ScratchFolder() + "/held/settings.dat"), "new")
      << "the held file after the move once let go";
  EXPECT_FALSE(fixture::FileExists(ScratchFolder() + "/held/new.tmp")) << "the moved file";
  EXPECT_TRUE(fixture::FileExists(ScratchFolder() + "/read/ro")) << "the read-only file";
  EXPECT_EQ(sim::OpenFileHandles(), 0);
}

TEST_F(SimFindFilesTest, FailedReadAnswersALockViolation) {
  const std::string file = Scratch("locked.dat");
  fixture::WriteFileBytes(file, "bytes");
  HANDLE reader = OpenToRead(file);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  sim::FailNextRead();
  char bytes[8];
  DWORD count = 99;
  EXPECT_EQ(ReadFile(reader, bytes, sizeof bytes, &count, nullptr), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(ReadFile(reader, bytes, sizeof bytes, &count, nullptr), TRUE) << "only the next one";
  EXPECT_EQ(count, 5u);
  CloseHandle(reader);
}

// A pattern lists the matching names of its folder, in any case, with their attributes (a
// normal file 0x20, a read-only one 0x21, a folder 0x10), then ends with
// ERROR_NO_MORE_FILES.
TEST_F(SimFindFilesTest, ListingAnswersAsWineDoes) {
  fixture::ExpectWineAnswers(ProbeListing(fixture::StandInPlace(ScratchFolder())), {"find"});
  EXPECT_EQ(sim::OpenSearches(), 0);
}

// In the stand-in a backslash in a Linux name is a folder of its own: "plugins\" lists
// only what lies in it, by the name after the backslash, and a pattern's name compares in
// any case.
TEST_F(SimFindFilesTest, BackslashFoldersAndCaseInPatterns) {
  const std::string directory = ModuleDirectory();  // SCRATCH/plugins\ .
  fixture::WriteFileBytes(directory + "st1.tmp", "");
  fixture::WriteFileBytes(directory + "ST2.tmp", "");
  fixture::WriteFileBytes(directory + "deeper\\ST3.tmp", "");
  fixture::WriteFileBytes(Scratch("ST4.tmp"), "");
  struct Case {
    const char* name;
    std::string pattern;
    std::vector<std::string> names;
    DWORD error;  // when nothing is found
  } cases[] = {
      {"the folder plugins", directory + "ST*", {"ST2.tmp", "st1.tmp"}, 0},
      {"one character each", directory + "s??.TMP", {"ST2.tmp", "st1.tmp"}, 0},
      {"a folder inside it", directory + "deeper\\*", {"ST3.tmp"}, 0},
      {"the scratch folder", Scratch("ST*"), {"ST4.tmp"}, 0},
      {"no match", directory + "x*", {}, ERROR_FILE_NOT_FOUND},
      {"a folder nothing lies in", Scratch("empty\\*"), {}, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(c.pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), c.error) << c.name;
    } else {
      do names.push_back(found.cFileName);
      while (FindNextFileA(search, &found));
      EXPECT_TRUE(FindClose(search)) << c.name;
    }
    EXPECT_EQ(names, c.names) << c.name;
  }
  WIN32_FIND_DATAA found;
  EXPECT_FALSE(FindNextFileA(nullptr, &found));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FindClose(nullptr));
  EXPECT_EQ(sim::OpenSearches(), 0);
}

// A file's or folder's last write, set back by some minutes, is listed that far behind the
// clock, in whole minutes as Wine answered.
TEST_F(SimFindFilesTest, AgesAnswerAsWineDoes) {
  fixture::ExpectWineAnswers(ProbeAges(fixture::StandInPlace(ScratchFolder())), {"age"});
}

// ... and within the few seconds the test takes; the clock is the real one.
TEST_F(SimFindFilesTest, AgedFilesAreListedThatOld) {
  const uint64_t kStepsPerMinute = 600000000ull;
  fixture::WriteFileBytes(Scratch("fresh"), "");
  fixture::WriteFileBytes(Scratch("aged"), "");
  ASSERT_EQ(mkdir(Scratch("aged folder").c_str(), 0755), 0);
  ASSERT_TRUE(sim::AgeFile(Scratch("aged"), 11));
  ASSERT_TRUE(sim::AgeFile(Scratch("aged folder"), 60 * 24 * 400));
  EXPECT_FALSE(sim::AgeFile(Scratch("missing"), 11));
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  // 2020-01-01 and 2200-01-01 in FILETIME steps: the clock is the real one.
  EXPECT_GT(Steps(now), 132223104000000000ull);
  EXPECT_LT(Steps(now), 189028800000000000ull);
  struct Case {
    const char* name;
    uint64_t minutes;
  } cases[] = {{"fresh", 0}, {"aged", 11}, {"aged folder", 60 * 24 * 400}};
  for (const Case& c : cases) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(Scratch(c.name).c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE) << c.name;
    FindClose(search);
    uint64_t written = Steps(found.ftLastWriteTime);
    uint64_t age = Steps(now) > written ? Steps(now) - written : 0;
    EXPECT_GE(age + kStepsPerMinute / 60, c.minutes * kStepsPerMinute)
        << c.name << ": age " << age << " steps";
    EXPECT_LT(age, c.minutes * kStepsPerMinute + kStepsPerMinute / 2)
        << c.name << ": age " << age << " steps";
  }
}

}  // namespace
