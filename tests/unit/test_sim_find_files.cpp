// The stand-in's reading, holding and listing calls give the answers Wine gave for the same
// cases, printed in tools/win32-probe's form: a file another process holds open without
// sharing (Wine answered for a handle opened with share mode 0), reading a file, a folder
// or nothing, and listing a folder by a pattern. Ages of files are the stand-in's own
// control and are checked against its clock.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/support/files.h"
#include "tests/unit/support/plugin_fixture.h"

namespace {

// The last error is read only on failure, and a later Win32 call may overwrite it, so callers make
// the call right in the argument: a failed delete becomes "file delete-held ret=0 error=32".
std::string FileLine(const char* name, BOOL ok) {
  if (ok) return std::string("file ") + name + " ret=1";
  return std::string("file ") + name + " ret=0 error=" + std::to_string(GetLastError());
}

// A valid handle is printed as a word because its value may differ from run to run. The handle is
// not closed here: a caller that expects success has to keep it and close it.
std::string HandleLine(const char* name, HANDLE handle) {
  if (handle != INVALID_HANDLE_VALUE) return std::string("file ") + name + " ret=valid";
  return std::string("file ") + name + " ret=invalid error=" + std::to_string(GetLastError());
}

// Both readers opened this way share reading, so a second can open the file while the first is
// still open. OPEN_EXISTING keeps a missing file an error instead of creating it.
HANDLE OpenToRead(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// CREATE_NEW refuses a name that already exists, which is why the held file answers 80 here and
// not the sharing error 32.
HANDLE CreateNew(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

// Joins the two halves into one count of 100-nanosecond steps. The cast comes before the shift,
// since shifting a 32-bit value by 32 is undefined.
uint64_t Steps(const FILETIME& time) {
  return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

using SimFindFilesTest = PluginTest;

TEST_F(SimFindFilesTest, HeldAndReadFilesAnswerAsWineDoes) {
  // The lines stand in the order of the calls below and are compared as one list, so a new case
  // needs its line at the same place in both.
  const std::vector<std::string> wine = {
      "file read-held ret=invalid error=32",
      "file delete-held ret=0 error=32",
      "file create-new-held ret=invalid error=80",
      "file move-onto-held ret=0 error=5",
      "file read-released ret=valid",
      "file read ret=1 got=5",
      "file read-eof ret=1 got=0",
      "file read-while-read ret=valid",
      "file read-missing ret=invalid error=2",
      "file read-missing-folder ret=invalid error=3",
      "file read-a-folder ret=invalid error=5",
      "file delete-readonly ret=0 error=5",
  };
  const std::string folder = ScratchFolder() + "/files";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string file = folder + "/f.dat", sub = folder + "/sub", readOnly = folder + "/ro";
  fixture::WriteFileBytes(file, "hello");
  ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
  fixture::WriteFileBytes(readOnly, "");
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);

  std::vector<std::string> got;
  // The cases up to ReleaseFile run while the file is held. Their handles are not kept, as each
  // open must fail; one that succeeded would show in the count of open handles at the end.
  sim::HoldFile(file);
  got.push_back(HandleLine("read-held", OpenToRead(file)));
  got.push_back(FileLine("delete-held", DeleteFileA(file.c_str())));
  got.push_back(HandleLine("create-new-held", CreateNew(file)));
  const std::string other = folder + "/other.dat";
  fixture::WriteFileBytes(other, "other");
  got.push_back(
      FileLine("move-onto-held", MoveFileExA(other.c_str(), file.c_str(),
                                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)));
  sim::ReleaseFile(file);
  HANDLE reader = OpenToRead(file);
  got.push_back(HandleLine("read-released", reader));
  char bytes[16];
  // 99 is neither of the expected counts, so 5 and then 0 must have been written by the calls.
  DWORD count = 99;
  BOOL ok = ReadFile(reader, bytes, sizeof bytes, &count, nullptr);
  got.push_back("file read ret=" + std::to_string(ok) + " got=" + std::to_string(count));
  count = 99;
  // The first read took all five bytes, so this one is at the end of the file: it succeeds with a
  // count of 0, and an error would be wrong.
  ok = ReadFile(reader, bytes, sizeof bytes, &count, nullptr);
  got.push_back("file read-eof ret=" + std::to_string(ok) + " got=" + std::to_string(count));
  // The first reader must still be open here, or the case would only repeat read-released.
  HANDLE second = OpenToRead(file);
  got.push_back(HandleLine("read-while-read", second));
  CloseHandle(second);
  CloseHandle(reader);
  // A missing file in a folder that exists answers 2, and a missing folder on the way answers 3.
  got.push_back(HandleLine("read-missing", OpenToRead(folder + "/none.dat")));
  got.push_back(HandleLine("read-missing-folder", OpenToRead(folder + "/nofolder/none.dat")));
  got.push_back(HandleLine("read-a-folder", OpenToRead(sub)));
  got.push_back(FileLine("delete-readonly", DeleteFileA(readOnly.c_str())));

  EXPECT_EQ(got, wine);
  // The buffer has no terminator, so the length is given. The read at the end of the file must
  // also have left these bytes alone.
  EXPECT_EQ(std::string(bytes, 5), "hello") << "what the first read gave";
  EXPECT_EQ(fixture::ReadFileBytes(file), "hello") << "the held file was changed";
  EXPECT_TRUE(fixture::FileExists(other)) << "the file that was to replace it is gone";
  EXPECT_TRUE(fixture::FileExists(readOnly)) << "the read-only file was removed";
  EXPECT_EQ(sim::OpenFileHandles(), 0);
}

TEST_F(SimFindFilesTest, FailedReadAnswersALockViolation) {
  const std::string file = Scratch("locked.dat");
  fixture::WriteFileBytes(file, "bytes");
  HANDLE reader = OpenToRead(file);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  // Set after the open and just before the read, because it applies to the next read only.
  sim::FailNextRead();
  char bytes[8];
  DWORD count = 99;
  EXPECT_EQ(ReadFile(reader, bytes, sizeof bytes, &count, nullptr), FALSE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_LOCK_VIOLATION));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(ReadFile(reader, bytes, sizeof bytes, &count, nullptr), TRUE) << "only the next one";
  // All five bytes still come, so the failed read did not move the position in the file.
  EXPECT_EQ(count, 5u);
  CloseHandle(reader);
}

// A pattern lists the matching names of its folder with their attributes (a normal file
// 0x20, a read-only one 0x21, a folder 0x10), then ends with ERROR_NO_MORE_FILES.
TEST_F(SimFindFilesTest, ListingAnswersAsWineDoes) {
  const std::vector<std::string> wine = {
      "find first ret=valid",
      "  found ST0000ABCD.t01 attr=0x21 size=0",
      "  found ST0000ABCD.t02 attr=0x10 size=0",
      "  found ST0000ABCD.t03 attr=0x20 size=5",
      "find next-end error=18",
      "find close ret=1",
      "find none ret=invalid error=2",
      "find missing-folder ret=invalid error=3",
  };
  const std::string folder = ScratchFolder() + "/files";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  fixture::WriteFileBytes(folder + "/ST0000ABCD.t01", "");
  // Mode 0444 is what the listing shows as attribute 0x21.
  ASSERT_EQ(chmod((folder + "/ST0000ABCD.t01").c_str(), 0444), 0);
  ASSERT_EQ(mkdir((folder + "/ST0000ABCD.t02").c_str(), 0755), 0);
  fixture::WriteFileBytes(folder + "/ST0000ABCD.t03", "hello");
  fixture::WriteFileBytes(folder + "/f.dat", "not listed");

  std::vector<std::string> got;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "/ST*").c_str(), &found);
  // HandleLine begins with "file"; the first four letters are swapped to give the probe's "find
  // first ret=valid".
  got.push_back(HandleLine("first", search).replace(0, 4, "find"));
  if (search != INVALID_HANDLE_VALUE) {
    // FindFirstFileA has already filled found with the first match, so the line is built before
    // the next one is asked for.
    do {
      char line[MAX_PATH + 64];
      std::snprintf(line, sizeof line, "  found %s attr=0x%x size=%u", found.cFileName,
                    static_cast<unsigned>(found.dwFileAttributes),
                    static_cast<unsigned>(found.nFileSizeLow));
      got.push_back(line);
    } while (FindNextFileA(search, &found));
    // Read before FindClose, which could change the last error. 18 is the normal end of a listing.
    got.push_back("find next-end error=" + std::to_string(GetLastError()));
    got.push_back(FileLine("close", FindClose(search)).replace(0, 4, "find"));
  }
  got.push_back(
      HandleLine("none", FindFirstFileA((folder + "/QQ*").c_str(), &found)).replace(0, 4, "find"));
  got.push_back(
      HandleLine("missing-folder", FindFirstFileA((folder + "/nofolder/ST*").c_str(), &found))
          .replace(0, 4, "find"));
  EXPECT_EQ(got, wine);
  EXPECT_EQ(sim::OpenSearches(), 0);
}

// In the stand-in a backslash in a Linux name is a folder of its own: "plugins\" lists
// only what lies in it, by the name after the backslash, and a pattern's name compares in
// any case.
TEST_F(SimFindFilesTest, BackslashFoldersAndCaseInPatterns) {
  // The name ends in a backslash, so file names are added to it directly. On Linux
  // "plugins\st1.tmp" is one file name in the scratch folder, and even "deeper\" needs no mkdir.
  const std::string directory = ModuleDirectory();  // SCRATCH/plugins\ .
  fixture::WriteFileBytes(directory + "st1.tmp", "");
  fixture::WriteFileBytes(directory + "ST2.tmp", "");
  fixture::WriteFileBytes(directory + "deeper\\ST3.tmp", "");
  fixture::WriteFileBytes(Scratch("ST4.tmp"), "");
  struct Case {
    const char* name;
    std::string pattern;
    // The order counts: ST2.tmp comes before st1.tmp, as capitals sort before small letters.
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
      // Each name is copied into the list at once, because the next call fills the same found
      // again.
      do names.push_back(found.cFileName);
      while (FindNextFileA(search, &found));
      EXPECT_TRUE(FindClose(search)) << c.name;
    }
    // A failed search leaves names empty, which is what the two cases with an error expect.
    EXPECT_EQ(names, c.names) << c.name;
  }
  WIN32_FIND_DATAA found;
  EXPECT_FALSE(FindNextFileA(nullptr, &found));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(FindClose(nullptr));
  EXPECT_EQ(sim::OpenSearches(), 0);
}

// A file's or folder's last write, set back by some minutes, is that far behind the clock
// in the listing, within the few seconds the test takes.
TEST_F(SimFindFilesTest, AgedFilesAreListedThatOld) {
  // 60 seconds of 10,000,000 steps each.
  const uint64_t kStepsPerMinute = 600000000ull;
  fixture::WriteFileBytes(Scratch("fresh"), "");
  fixture::WriteFileBytes(Scratch("aged"), "");
  ASSERT_EQ(mkdir(Scratch("aged folder").c_str(), 0755), 0);
  ASSERT_TRUE(sim::AgeFile(Scratch("aged"), 11));
  // 400 days, or 576,000 minutes, is about 3.5e14 steps, so the high half of the FILETIME has to
  // be right too.
  ASSERT_TRUE(sim::AgeFile(Scratch("aged folder"), 60 * 24 * 400));
  EXPECT_FALSE(sim::AgeFile(Scratch("missing"), 11));
  FILETIME now;
  // Taken after the files are written and aged, so the time the setup took only adds to an age.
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
    // Unsigned subtraction would wrap to a huge age if a file's time were slightly after now, so
    // that counts as 0.
    uint64_t age = Steps(now) > written ? Steps(now) - written : 0;
    // One second of slack is added on the left, as taking it from the right would wrap for the
    // fresh file's 0 minutes. With the limit below, "aged" must lie from 10 min 59 s up to, but
    // not including, 11 min 30 s.
    EXPECT_GE(age + kStepsPerMinute / 60, c.minutes * kStepsPerMinute)
        << c.name << ": age " << age << " steps";
    EXPECT_LT(age, c.minutes * kStepsPerMinute + kStepsPerMinute / 2)
        << c.name << ": age " << age << " steps";
  }
}

}  // namespace
