// The library's own path, as GetModuleFileNameA gives it into the 260-byte field. A path
// that does not fit is cut by the system (Wine and Windows XP leave it without a
// terminator and answer the size given; later Windows terminate it and answer the same):
// its last backslash may then belong to a parent folder. Such a path, and no path at all,
// give no settings folder: nothing is read, nothing is written, and the templates stay
// empty for the run.
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "plugin/settings_file.h"
#include "tests/unit/support/plugin_fixture.h"
#include "text/bounded_text.h"

namespace {

using fixture::Bytes;

using fixture::Terminated;

class ModulePathTest : public PluginTest {
 protected:
  // scratch + "/" + parent + "\" + child + "\" + file: on Linux the two backslashes are
  // part of file names in the scratch folder, so the folder the plug-in takes is a name
  // prefix there: scratch + "/" + parent + "\" for a cut path, the whole folder for a path
  // that fits.
  std::string Path(size_t length, const std::string& file) const {
    std::string head = ScratchFolder() + "/parent\\";
    size_t child = length - head.size() - 1 - file.size();
    return head + std::string(child, 'c') + "\\" + file;
  }
  std::string Parent() const { return ScratchFolder() + "/parent\\"; }

  void Start(const std::string& path) {
    std::memset(&PluginState, 0, sizeof PluginState);
    sim::SetModulePath(path);
    DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
    EXPECT_EQ(Initialize(0, 0, nullptr), 1);
  }
};

// 259 characters and the terminator fill the field: the path is whole, and the settings
// are read and written in its folder. From 260 characters on it did not fit.
TEST_F(ModulePathTest, PathThatFillsTheFieldIsWhole) {
  // A Linux file name holds at most 255 bytes, so the 400-character path's folder (all one
  // name in the scratch folder) gets no settings file; it is not read either way.
  struct Case {
    size_t length;
    bool fits;
    bool settingsFile;
  } cases[] = {{258, true, true},
               {259, true, true},
               {260, false, true},
               {261, false, true},
               {400, false, false}};
  const std::string file = "SongTicker.dll";
  for (const Case& c : cases) {
    std::string path = Path(c.length, file);
    ASSERT_EQ(path.size(), c.length);
    std::string directory = path.substr(0, path.size() - file.size());
    if (c.settingsFile)
      fixture::WriteFileBytes(directory + "SongTicker.dat", Bytes("own\0own\0", 8));
    Start(path);
    ASSERT_TRUE(Terminated(PluginState.modulePath, kModulePathWidth)) << c.length;
    ASSERT_TRUE(Terminated(PluginState.moduleDirectory, kModulePathWidth)) << c.length;
    EXPECT_EQ(std::string(PluginState.modulePath), c.fits ? path : "") << c.length;
    EXPECT_EQ(std::string(PluginState.moduleDirectory), c.fits ? directory : "") << c.length;
    EXPECT_STREQ(PluginState.advertTemplate, c.fits ? "own" : "") << c.length;
    EXPECT_STREQ(PluginState.nickTemplate, c.fits ? "own" : "") << c.length;
  }
}

// A cut path whose last backslash is the parent's: the parent's settings file is neither
// read nor written, and nothing is created there.
TEST_F(ModulePathTest, CutPathNeverReachesTheParentFolder) {
  const std::string path = Path(300, "SongTicker.dll");
  ASSERT_EQ(path.substr(0, 260).rfind('\\') + 1, Parent().size()) << "the cut is in the child";
  const std::string parentSettings = Parent() + "SongTicker.dat";
  const std::string theirs = Bytes("parent's\0parent's\0", 18);
  fixture::WriteFileBytes(parentSettings, theirs);

  Start(path);
  EXPECT_STREQ(PluginState.advertTemplate, "") << "read from the parent folder";
  EXPECT_STREQ(PluginState.nickTemplate, "") << "read from the parent folder";
  CopyText(PluginState.advertTemplate, sizeof PluginState.advertTemplate, "new");
  sim::ClearFileCalls();
  EXPECT_EQ(WriteSettings(), 0);
  EXPECT_EQ(Uninitialize(), 0);
  EXPECT_EQ(fixture::ReadFileBytes(parentSettings), theirs);
  EXPECT_EQ(sim::FileCalls(), std::vector<std::string>()) << "nothing is tried";
  EXPECT_EQ(fixture::PendingSettingsFiles(Parent()), std::vector<std::string>())
      << "temporary files left in the parent folder";
}

// A long library name: the folder has room for the settings file, but the path did not
// fit, so the folder is not known either.
TEST_F(ModulePathTest, LongLibraryNameThatDoesNotFit) {
  const std::string file = std::string(80, 'n') + ".dll";
  const std::string path = Path(260, file);
  const std::string directory = path.substr(0, path.size() - file.size());
  ASSERT_LT(directory.size(), 200u);
  fixture::WriteFileBytes(directory + "SongTicker.dat", Bytes("own\0own\0", 8));
  Start(path);
  EXPECT_STREQ(PluginState.moduleDirectory, "");
  EXPECT_STREQ(PluginState.advertTemplate, "");
  EXPECT_EQ(WriteSettings(), 0);
  EXPECT_EQ(fixture::ReadFileBytes(directory + "SongTicker.dat"), Bytes("own\0own\0", 8));
}

// No path at all (GetModuleFileNameA answers 0): no settings folder either, so no
// settings file of the process's current folder is read or written.
TEST_F(ModulePathTest, NoPathReadsAndWritesNothing) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(ScratchFolder().c_str()), 0);
  const std::string bare = Bytes("cwd\0cwd\0", 8);
  fixture::WriteFileBytes("SongTicker.dat", bare);

  Start("");
  EXPECT_STREQ(PluginState.modulePath, "");
  EXPECT_STREQ(PluginState.moduleDirectory, "");
  EXPECT_STREQ(PluginState.advertTemplate, "");
  CopyText(PluginState.advertTemplate, sizeof PluginState.advertTemplate, "new");
  EXPECT_EQ(WriteSettings(), 0);
  EXPECT_EQ(fixture::ReadFileBytes("SongTicker.dat"), bare);
  ASSERT_EQ(chdir(previous), 0);
}

// A second start in the same process with a path that no longer fits forgets the folder
// of the first: nothing of the earlier path stays in the fields.
TEST_F(ModulePathTest, EarlierPathDoesNotLinger) {
  Start(Path(100, "SongTicker.dll"));
  ASSERT_STRNE(PluginState.moduleDirectory, "");
  sim::SetModulePath(Path(400, "SongTicker.dll"));
  EXPECT_EQ(Initialize(0, 0, nullptr), 1);
  for (int i = 0; i < kModulePathWidth; ++i) {
    ASSERT_EQ(PluginState.modulePath[i], '\0') << "byte " << i;
    ASSERT_EQ(PluginState.moduleDirectory[i], '\0') << "byte " << i;
  }
}

}  // namespace
