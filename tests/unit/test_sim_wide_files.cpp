// The stand-in's files opened by wide name answer as Windows does: devices by name in any
// folder and with any extension, pipes that exist, folders only with backup semantics,
// 64-bit sizes, and short names that are second names of the same file; and give the
// answers Wine gives to the same cases of tools/win32-probe (tests/data/win32_answers.txt).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/sim/sim_wide_files.h"
#include "tests/support/files.h"
#include "tests/unit/support/plugin_fixture.h"
#include "tests/unit/support/win32_answers.h"

namespace {

std::u16string WideScratch(const std::u16string& name) {
  std::string folder = fixture::ScratchFolder() + "/";
  return std::u16string(folder.begin(), folder.end()) + name;
}

HANDLE OpenWide(const std::u16string& name, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
  return CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, flags,
                     nullptr);
}

using SimWideFilesTest = PluginTest;

TEST_F(SimWideFilesTest, OpensFilesDevicesPipesAndFoldersAsWindows) {
  struct Case {
    const char* name;
    std::u16string path;  // in the scratch folder unless it is absolute
    DWORD flags;
    DWORD type;   // FILE_TYPE_UNKNOWN: does not open
    DWORD error;  // when it does not open
  } cases[] = {
      {"a file", u"music\\Caf\u00e9.mp3", 0, FILE_TYPE_DISK, 0},
      {"a missing file", u"gone.mp3", 0, FILE_TYPE_UNKNOWN, ERROR_FILE_NOT_FOUND},
      {"in a missing folder", u"missing/gone.mp3", 0, FILE_TYPE_UNKNOWN, ERROR_PATH_NOT_FOUND},
      {"a folder", u"album", 0, FILE_TYPE_UNKNOWN, ERROR_ACCESS_DENIED},
      {"a folder with backup semantics", u"album", FILE_FLAG_BACKUP_SEMANTICS, FILE_TYPE_DISK, 0},
      {"nul.mp3, a file of that name there", u"nul.mp3", 0, FILE_TYPE_CHAR, 0},
      {"NUL alone", u"NUL", 0, FILE_TYPE_CHAR, 0},
      {"Com1.txt in a folder that is not there", u"C:\\Music\\Com1.txt", 0, FILE_TYPE_CHAR, 0},
      {"aux with spaces before its extension", u"aux  .wav", 0, FILE_TYPE_CHAR, 0},
      {"LPT9 with a colon", u"LPT9:", 0, FILE_TYPE_CHAR, 0},
      {"PRN in the device namespace", u"\\\\.\\PRN", 0, FILE_TYPE_CHAR, 0},
      {"COM10 is no device", u"COM10", 0, FILE_TYPE_UNKNOWN, ERROR_FILE_NOT_FOUND},
      {"nulx is no device", u"nulx.mp3", 0, FILE_TYPE_UNKNOWN, ERROR_FILE_NOT_FOUND},
      {"a pipe that exists, in any case", u"\\\\.\\PIPE\\Songs", 0, FILE_TYPE_PIPE, 0},
      {"a pipe that does not", u"\\\\.\\pipe\\other", 0, FILE_TYPE_UNKNOWN, ERROR_FILE_NOT_FOUND},
      {"a Linux device behind the name", u"/dev/null", 0, FILE_TYPE_CHAR, 0},
      {"an empty name", u"", 0, FILE_TYPE_UNKNOWN, ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    fixture::ResetPlugin();
    fixture::WriteFileBytes(sim::FileSystemName(WideScratch(u"music\\Caf\u00e9.mp3")), "song");
    fixture::WriteFileBytes(sim::FileSystemName(WideScratch(u"nul.mp3")), "song");
    ASSERT_EQ(mkdir(sim::FileSystemName(WideScratch(u"album")).c_str(), 0755), 0);
    sim::CreatePipeName(u"songs");
    bool absolute = c.path.empty() || c.path[0] == u'/' || c.path[0] == u'\\' ||
                    c.path.find(u':') != std::u16string::npos || c.path == u"NUL";
    std::u16string path = absolute ? c.path : WideScratch(c.path);
    HANDLE file = OpenWide(path, c.flags);
    if (c.type == FILE_TYPE_UNKNOWN) {
      EXPECT_EQ(file, INVALID_HANDLE_VALUE) << c.name;
      EXPECT_EQ(GetLastError(), c.error) << c.name;
      EXPECT_EQ(sim::OpenWideFileHandles(), 0) << c.name;
      continue;
    }
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << c.name << " (error " << GetLastError() << ")";
    EXPECT_EQ(GetFileType(file), c.type) << c.name;
    EXPECT_EQ(sim::OpenWideFileHandles(), 1) << c.name;
    EXPECT_TRUE(CloseHandle(file)) << c.name;
    EXPECT_EQ(sim::OpenWideFileHandles(), 0) << c.name;
  }
  EXPECT_EQ(GetFileType(nullptr), static_cast<DWORD>(FILE_TYPE_UNKNOWN)) << "no handle";
}

TEST_F(SimWideFilesTest, SizesAre64Bit) {
  struct Case {
    const char* name;
    long long bytes;
  } cases[] = {{"empty", 0},
               {"just under 2 GiB", 0x7FFFFFFFLL},
               {"3 GiB", 3LL << 30},
               {"4 GiB and one byte", (4LL << 30) + 1}};
  for (const Case& c : cases) {
    std::u16string path = WideScratch(u"sparse.bin");
    std::string name = sim::FileSystemName(path);
    int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(descriptor, 0) << c.name;
    ASSERT_EQ(ftruncate(descriptor, static_cast<off_t>(c.bytes)), 0) << c.name;
    close(descriptor);
    HANDLE file = OpenWide(path);
    LARGE_INTEGER size;
    size.QuadPart = -1;
    EXPECT_TRUE(GetFileSizeEx(file, &size)) << c.name;
    EXPECT_EQ(size.QuadPart, c.bytes) << c.name;
    CloseHandle(file);
  }
  HANDLE device = OpenWide(u"NUL");
  LARGE_INTEGER size;
  size.QuadPart = -1;
  EXPECT_TRUE(GetFileSizeEx(device, &size)) << "the null device";
  EXPECT_EQ(size.QuadPart, 0) << "the null device";
  CloseHandle(device);
  EXPECT_EQ(sim::OpenWideFileHandles(), 0);
}

TEST_F(SimWideFilesTest, ShortNamesAreSecondNamesOfTheSameFile) {
  std::u16string folder = WideScratch(u"Long Folder Name");
  ASSERT_EQ(mkdir(sim::FileSystemName(folder).c_str(), 0755), 0);
  std::u16string song = folder + u"/\u0422\u0440\u0435\u0442\u044C\u044F.mp3";
  fixture::WriteFileBytes(sim::FileSystemName(song), "song bytes");
  WCHAR shortPath[MAX_PATH];

  DWORD length = GetShortPathNameW(song.c_str(), shortPath, MAX_PATH);
  EXPECT_EQ(std::u16string(shortPath, length), song) << "without short names: the long path";

  ASSERT_TRUE(sim::SetShortName(folder, u"LONGFO~1"));
  ASSERT_TRUE(sim::SetShortName(song, u"8D3F~1.MP3"));
  std::u16string expected = WideScratch(u"LONGFO~1/8D3F~1.MP3");
  length = GetShortPathNameW(song.c_str(), shortPath, MAX_PATH);
  EXPECT_EQ(sim::FileSystemName(std::u16string(shortPath, length)), sim::FileSystemName(expected));
  EXPECT_EQ(shortPath[length], 0) << "terminated";
  EXPECT_EQ(fixture::ReadFileBytes(sim::FileSystemName(expected)), "song bytes")
      << "the short path opens the same file";

  shortPath[0] = u'#';
  DWORD wanted = GetShortPathNameW(song.c_str(), shortPath, static_cast<DWORD>(expected.size()));
  EXPECT_EQ(wanted, static_cast<DWORD>(expected.size() + 1)) << "too small: the size wanted";
  EXPECT_EQ(shortPath[0], u'#') << "too small: nothing written";

  EXPECT_EQ(GetShortPathNameW(WideScratch(u"gone.mp3").c_str(), shortPath, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << "a missing file";

  std::string alias = sim::FileSystemName(WideScratch(u"LONGFO~1"));
  struct stat info;
  ASSERT_EQ(lstat(alias.c_str(), &info), 0) << "the short name is there";
  sim::Reset();
  EXPECT_NE(lstat(alias.c_str(), &info), 0) << "Reset takes the short names away";
  EXPECT_EQ(fixture::ReadFileBytes(sim::FileSystemName(song)), "song bytes")
      << "and leaves the file itself";
}

// A file, the null device by its name and in a folder with an extension, a folder with and
// without backup semantics and a missing file: what opens, its type and size; and the
// short name of a missing file.
TEST_F(SimWideFilesTest, KindsOfFilesAnswerAsWineDoes) {
  fixture::ExpectWineAnswers(ProbeFileKinds(fixture::StandInPlace(ScratchFolder())), {"kind"});
  EXPECT_EQ(sim::OpenWideFileHandles(), 0);
}

}  // namespace
