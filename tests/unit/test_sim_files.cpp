// The stand-in's file calls and GetModuleFileNameA give the answers that Wine gives to the
// same cases of tools/win32-probe (tests/data/win32_answers.txt; the end-to-end suite checks
// the probe's lines under Wine): the same calls in the same order, in the probe's lines. A
// file that another reader holds open cannot be replaced (Wine answers error 5); the
// stand-in has no second handle for it and gives that answer through sim::RefuseMoves.
#include <cstring>
#include <string>

#include "platform/win32.h"
#include "tests/support/files.h"
#include "tests/unit/support/plugin_fixture.h"
#include "tests/unit/support/win32_answers.h"

namespace {

const unsigned char kSentinel = 0xAB;

using SimFilesTest = PluginTest;

TEST_F(SimFilesTest, FileCallsAnswerAsWineDoes) {
  fixture::ExpectWineAnswers(ProbeFiles(fixture::StandInPlace(ScratchFolder())), {"file"});
  EXPECT_EQ(fixture::ReadFileBytes(ScratchFolder() + "/files/settings.dat"), "new")
      << "the replacing move put the new bytes";
  EXPECT_EQ(sim::OpenFileHandles(), 0);
}

TEST_F(SimFilesTest, ModuleFileNameAnswersAsWineDoes) {
  const std::string path = "C:\\probe7\\win32-probe.exe";
  sim::SetModulePath(path);
  fixture::ExpectWineAnswers(ProbeModuleName(), {"module"});
  // What the lines leave out: a path that does not fit keeps its first characters.
  const DWORD length = static_cast<DWORD>(path.size());
  for (DWORD size : {length + 1, length, length - 3, DWORD{0}}) {
    char text[64];
    std::memset(text, kSentinel, sizeof text);
    GetModuleFileNameA(nullptr, text, size);
    const DWORD kept = size < length ? size : length;
    EXPECT_EQ(std::string(text, kept), path.substr(0, kept))
        << "size " << size << ": the path's first characters";
  }
}

}  // namespace
