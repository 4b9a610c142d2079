// The stand-in's file calls and GetModuleFileNameA give the answers that tools/win32-probe
// got from Wine for the same cases (the end-to-end suite checks those under Wine): the
// same calls in the same order, printed in the probe's form and compared line by line. A
// file that another process holds open cannot be replaced (Wine answers error 5); the
// stand-in has no other processes and gives that answer through sim::RefuseMoves.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/support/files.h"
#include "tests/unit/support/plugin_fixture.h"

namespace {

const unsigned char kSentinel = 0xAB;

// The probe's line for a call that answers a BOOL.
std::string FileLine(const char* name, BOOL ok, const std::string& more = "") {
  if (ok) return std::string("file ") + name + " ret=1" + more;
  return std::string("file ") + name + " ret=0 error=" + std::to_string(GetLastError()) + more;
}

std::string CreateLine(const char* name, HANDLE file) {
  if (file != INVALID_HANDLE_VALUE) return std::string("file ") + name + " ret=valid";
  return std::string("file ") + name + " ret=invalid error=" + std::to_string(GetLastError());
}

HANDLE CreateNew(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

using SimFilesTest = PluginTest;

TEST_F(SimFilesTest, FileCallsAnswerAsWineDoes) {
  const std::vector<std::string> wine = {
      "file create-new ret=valid",
      "file create-taken-by-a-file ret=invalid error=80",
      "file create-taken-by-a-folder ret=invalid error=80",
      "file create-in-a-missing-folder ret=invalid error=3",
      "file write ret=1 written=3",
      "file flush ret=1",
      "file close ret=1",
      "file move-replacing ret=1",
      "file move-missing-source ret=0 error=2",
      "file move-onto-an-open-file ret=0 error=5",
      "file move-onto-a-folder ret=0 error=5",
      "file delete ret=1",
      "file delete-missing ret=0 error=2",
      "file delete-a-folder ret=0 error=5",
      "file process-id nonzero=yes",
  };
  // The probe's folder DIR\files; on Linux the backslashes are part of the names.
  const std::string folder = ScratchFolder() + "/files";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string pending = folder + "/new.tmp", settings = folder + "/settings.dat",
                    taken = folder + "/taken", gone = folder + "/gone.tmp";
  ASSERT_EQ(mkdir(taken.c_str(), 0755), 0);
  fixture::WriteFileBytes(settings, "old");

  std::vector<std::string> got;
  HANDLE file = CreateNew(pending);
  got.push_back(CreateLine("create-new", file));
  got.push_back(CreateLine("create-taken-by-a-file", CreateNew(pending)));
  got.push_back(CreateLine("create-taken-by-a-folder", CreateNew(taken)));
  got.push_back(CreateLine("create-in-a-missing-folder", CreateNew(folder + "/missing/new.tmp")));
  DWORD written = 0;
  BOOL wrote = WriteFile(file, "new", 3, &written, nullptr);
  got.push_back(FileLine("write", wrote, " written=" + std::to_string(written)));
  got.push_back(FileLine("flush", FlushFileBuffers(file)));
  got.push_back(FileLine("close", CloseHandle(file)));
  const DWORD replace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  got.push_back(
      FileLine("move-replacing", MoveFileExA(pending.c_str(), settings.c_str(), replace)));
  got.push_back(
      FileLine("move-missing-source", MoveFileExA(gone.c_str(), settings.c_str(), replace)));
  CloseHandle(CreateNew(pending));
  sim::RefuseMoves(1);
  got.push_back(
      FileLine("move-onto-an-open-file", MoveFileExA(pending.c_str(), settings.c_str(), replace)));
  got.push_back(
      FileLine("move-onto-a-folder", MoveFileExA(pending.c_str(), taken.c_str(), replace)));
  got.push_back(FileLine("delete", DeleteFileA(pending.c_str())));
  got.push_back(FileLine("delete-missing", DeleteFileA(pending.c_str())));
  got.push_back(FileLine("delete-a-folder", DeleteFileA(taken.c_str())));
  got.push_back(std::string("file process-id nonzero=") +
                (GetCurrentProcessId() != 0 ? "yes" : "no"));

  ASSERT_EQ(got.size(), wine.size());
  for (size_t i = 0; i < wine.size(); ++i) EXPECT_EQ(got[i], wine[i]) << "call " << i;
  EXPECT_EQ(fixture::ReadFileBytes(settings), "new") << "the replacing move put the new bytes";
  EXPECT_EQ(sim::OpenFileHandles(), 0);
}

TEST_F(SimFilesTest, ModuleFileNameAnswersAsWineDoes) {
  const std::vector<std::string> wine = {
      "module fits ret=length terminated=yes",
      "module no-room-for-the-terminator ret=length terminated=no",
      "module cut ret=size terminated=no",
      "module size-zero ret=size terminated=no",
  };
  const std::string path = "C:\\probe7\\win32-probe.exe";
  sim::SetModulePath(path);
  const DWORD length = static_cast<DWORD>(path.size());
  struct Case {
    const char* name;
    DWORD size;
  } cases[] = {{"fits", length + 1},
               {"no-room-for-the-terminator", length},
               {"cut", length - 3},
               {"size-zero", 0}};
  std::vector<std::string> got;
  for (const Case& c : cases) {
    char text[64];
    std::memset(text, kSentinel, sizeof text);
    DWORD answer = GetModuleFileNameA(nullptr, text, c.size);
    std::string said = answer == length   ? "length"
                       : answer == c.size ? "size"
                                          : std::to_string(answer);
    bool terminated = std::memchr(text, '\0', c.size) != nullptr;
    got.push_back(std::string("module ") + c.name + " ret=" + said +
                  " terminated=" + (terminated ? "yes" : "no"));
    EXPECT_EQ(std::string(text, c.size < length ? c.size : length),
              path.substr(0, c.size < length ? c.size : length))
        << c.name << ": the path's first characters";
  }
  EXPECT_EQ(got, wine);
}

}  // namespace
