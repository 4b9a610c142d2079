// The stand-in's profile files, environment names and shell folders give the answers that
// Wine gives to the same cases of tools/win32-probe (tests/data/win32_answers.txt; the
// end-to-end suite checks the probe's lines under Wine): return values, the text within
// the size given, and how many bytes of the buffer were written.
#include <gtest/gtest.h>

#include "platform/win32.h"
#include "tests/unit/support/plugin_fixture.h"
#include "tests/unit/support/win32_answers.h"

namespace {

using SimShellTest = PluginTest;

TEST_F(SimShellTest, ProfileStringsAsWineGivesThem) {
  fixture::ExpectWineAnswers(ProbeProfiles(fixture::StandInPlace(ScratchFolder())), {"profile"});
}

TEST_F(SimShellTest, EnvironmentNamesAsWineExpandsThem) {
  fixture::ExpectWineAnswers(ProbeExpansions(), {"expand"});
}

TEST_F(SimShellTest, ShellFoldersAsWineGivesThem) {
  // The desktop's folders as Wine has them, and the user's own, whose paths hold the user's
  // name: Wine's answers for those are checked under Wine against its USERPROFILE.
  sim::SetShellFolder(CSIDL_COMMON_APPDATA, "C:\\ProgramData");
  sim::SetShellFolder(CSIDL_WINDOWS, "C:\\windows");
  sim::SetShellFolder(CSIDL_PROGRAM_FILES, "C:\\Program Files");
  sim::SetShellFolder(CSIDL_APPDATA, "C:\\users\\me\\AppData\\Roaming");
  sim::SetShellFolder(CSIDL_LOCAL_APPDATA, "C:\\users\\me\\AppData\\Local");
  sim::SetShellFolder(CSIDL_PERSONAL, "C:\\users\\me\\Documents");
  sim::SetEnvironmentName("APPDATA", "C:\\users\\me\\AppData\\Roaming");
  fixture::ExpectWineAnswers(
      ProbeFolders(), {"folder", "same"},
      {
          R"(folder appdata-26 hr=0x00000000 text="C:\users\me\AppData\Roaming")"
          " touched=28 exists=yes",
          // CSIDL_FLAG_CREATE is a flag, not another folder.
          R"(folder appdata-create hr=0x00000000 text="C:\users\me\AppData\Roaming")"
          " touched=28 exists=yes",
          R"(folder local-appdata-28 hr=0x00000000 text="C:\users\me\AppData\Local")"
          " touched=26 exists=yes",
          R"(folder personal-5 hr=0x00000000 text="C:\users\me\Documents" touched=22 exists=yes)",
      });
}

}  // namespace
