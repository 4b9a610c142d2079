#include <cstring>
#include <string>

#include "plugin/display_name.h"
#include "plugin/host_interface.h"
#include "support/plugin_fixture.h"

namespace {

using LifecycleTest = PluginTest;

struct ModulePathCase {
  const char* path;
  const char* directory;
};

TEST_F(LifecycleTest, ModuleDirectoryEndsAtTheLastBackslash) {
  const ModulePathCase cases[] = {
      {"C:\\Plugins\\x.dll", "C:\\Plugins\\"},
      {"C:\\Program Files\\Messenger Plus!\\Plugins\\SongTicker.dll",
       "C:\\Program Files\\Messenger Plus!\\Plugins\\"},
      {"SongTicker.dll", "SongTicker.dll"},
      {"", ""},
  };
  for (const ModulePathCase& c : cases) {
    std::memset(&PluginState, 0, sizeof PluginState);
    sim::SetModulePath(c.path);
    EXPECT_EQ(Initialize(0, 0, nullptr), 1) << c.path;
    EXPECT_STREQ(PluginState.modulePath, c.path);
    EXPECT_STREQ(PluginState.moduleDirectory, c.directory) << c.path;
  }
}

// A path that does not fit the field is cut by the system; the cut text is not taken for
// the library's path, and there is no settings folder (test_module_path.cpp has the rest).
TEST_F(LifecycleTest, LongModulePathIsCutWithinTheField) {
  std::string path = "C:\\" + std::string(400, 'p') + "\\x.dll";
  sim::SetModulePath(path);
  Initialize(0, 0, nullptr);
  EXPECT_EQ(std::string(PluginState.modulePath), "");
  EXPECT_EQ(std::string(PluginState.moduleDirectory), "");
}

TEST_F(LifecycleTest, DllMainKeepsTheHandleForEveryReason) {
  const DWORD reasons[] = {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH, DLL_THREAD_DETACH,
                           DLL_PROCESS_DETACH, 77};
  for (DWORD reason : reasons) {
    HINSTANCE module = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x1000 + reason));
    EXPECT_EQ(DllMain(module, reason, nullptr), TRUE) << reason;
    EXPECT_EQ(PluginState.moduleHandle, module) << reason;
  }
}

TEST_F(LifecycleTest, ReceiveNotifyAnswersZeroAndChangesNothing) {
  fixture::FakeMessenger messenger;
  messenger.name = u"me";
  StartPlugin(&messenger);
  PluginRecord before;
  std::memcpy(&before, &PluginState, sizeof before);
  EXPECT_EQ(ReceiveNotify(1, 2, 3, 4), 0);
  EXPECT_EQ(ReceiveNotify(0, 0, 0, 0), 0);
  EXPECT_EQ(std::memcmp(&before, &PluginState, sizeof before), 0);
}

struct NameCase {
  const char* name;
  bool hasName;
  std::u16string displayName;
  std::string saved;
};

TEST_F(LifecycleTest, InitializeCapturesTheDisplayName) {
  const NameCase cases[] = {
      {"plain name", true, u"Alice", "Alice"},
      {"code page characters", true, u"Caf\u00e9 \u20ac", "Caf\xe9 \x80"},
      {"character the code page lacks", true, u"x\u4e2dy", "x?y"},
      {"empty name", true, u"", ""},
      {"out-parameter untouched", false, u"ignored", ""},
      {"name longer than the field", true, std::u16string(3000, u'n'), std::string(2047, 'n')},
  };
  for (const NameCase& c : cases) {
    std::memset(&PluginState, 0, sizeof PluginState);
    std::strcpy(PluginState.savedNickname, "stale");
    fixture::FakeMessenger messenger;
    messenger.name = c.displayName;
    messenger.hasName = c.hasName;
    StartPlugin(&messenger);
    EXPECT_EQ(messenger.calls, 1) << c.name;
    EXPECT_EQ(std::string(PluginState.savedNickname), c.saved) << c.name;
    EXPECT_EQ(PluginState.messenger, &messenger) << c.name;
    EXPECT_EQ(sim::LiveStrings(), 0) << c.name << ": the returned name is released";
  }
}

TEST_F(LifecycleTest, NoMessengerGivesAnEmptyName) {
  std::strcpy(PluginState.savedNickname, "stale");
  StartPlugin(nullptr);
  EXPECT_STREQ(PluginState.savedNickname, "");
  ReadDisplayName();
  EXPECT_STREQ(PluginState.savedNickname, "");
}

// A first start without a settings file keeps both templates empty for the run, and the
// stop writes them: two zero bytes, which the next start turns into the defaults.
TEST_F(LifecycleTest, FirstRunWritesTwoEmptyTemplatesThenDefaults) {
  StartPlugin();
  EXPECT_STREQ(PluginState.advertTemplate, "");
  EXPECT_STREQ(PluginState.nickTemplate, "");
  EXPECT_EQ(Uninitialize(), 0);
  EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()), std::string(2, '\0'));
  std::memset(&PluginState, 0, sizeof PluginState);
  StartPlugin();
  EXPECT_STREQ(PluginState.advertTemplate, "Currently Playing: %songname");
  EXPECT_STREQ(PluginState.nickTemplate, "Currently Playing: %songname");
}

TEST_F(LifecycleTest, UninitializeHandsOnTheWriteStatus) {
  StartPlugin();
  std::strcpy(PluginState.advertTemplate, "kept");
  sim::FailNextMove();
  EXPECT_EQ(Uninitialize(), -1);
  EXPECT_FALSE(fixture::FileExists(SettingsPath()));
  EXPECT_STREQ(PluginState.advertTemplate, "kept") << "Uninitialize clears nothing";
}

}  // namespace
