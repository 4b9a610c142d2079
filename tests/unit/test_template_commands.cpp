// "/xstsetsong" and "/xstsetnick": a new template is stored and written at once; an empty
// argument shows the help and changes nothing.
#include <cstring>
#include <string>
#include <vector>

#include "plugin/host_interface.h"
#include "tests/unit/support/command_call.h"
#include "tests/unit/support/plugin_fixture.h"

namespace {

using fixture::CallCommand;
using fixture::CheckOutcome;
using fixture::Expected;
using fixture::RunCommand;

// The two commands and what tells them apart.
struct SetterCase {
  const char* word;
  // Points into PluginState itself, so a read through it gives the template as it is at that
  // moment. A test that needs the earlier value must copy it into a std::string first.
  char* field;
  const char* otherField;
  std::string help;
  bool isAdvert;  // the field is first in the settings file
};

// The two rows mirror each other: the field of one is the otherField of the other. One loop body
// can so check that a command changes its own template and leaves its neighbour alone.
std::vector<SetterCase> Setters() {
  return {
      {"/xstsetsong", PluginState.advertTemplate, PluginState.nickTemplate, expected::SetSongHelp(),
       true},
      {"/xstsetnick", PluginState.nickTemplate, PluginState.advertTemplate, expected::SetNickHelp(),
       false},
  };
}

using expected::SettingsFile;

class TemplateCommandsTest : public PluginTest {};

TEST_F(TemplateCommandsTest, EmptyArgumentShowsTheHelpAndChangesNothing) {
  for (const SetterCase& s : Setters()) {
    // Written before the start, so that both templates in memory hold text that a wrongly handled
    // empty argument could wipe out.
    fixture::WriteFileBytes(SettingsPath(), SettingsFile("advert %title", "nick %artist"));
    StartPlugin();
    // Another program's bytes: a command that rewrote the file would put the templates back.
    const std::string marker = SettingsFile("written", "elsewhere");
    fixture::WriteFileBytes(SettingsPath(), marker);
    // Copies, not pointers: s.field compared with itself after the command would match whatever
    // the command had done.
    std::string fieldBefore = s.field, otherBefore = s.otherField;

    // The last list carries the help text here. In the cases that store a template it is empty.
    CheckOutcome(std::string(s.word) + " with empty argument", RunCommand(s.word, ""),
                 {1, false, "", {s.help}});
    EXPECT_EQ(std::string(s.field), fieldBefore) << s.word << ": template changed";
    EXPECT_EQ(std::string(s.otherField), otherBefore) << s.word << ": other template changed";
    EXPECT_EQ(fixture::Visible(fixture::ReadFileBytes(SettingsPath())), fixture::Visible(marker))
        << s.word << ": the settings file was written";
  }
}

TEST_F(TemplateCommandsTest, NonEmptyArgumentIsStoredAndWritten) {
  struct ArgumentCase {
    const char* name;
    std::string argument;
    std::string stored;
  };
  // The limit is tested from both sides: 4095 characters stay whole, 4096 lose one and 5000 lose
  // 905. One blank is a non-empty argument, so it is stored as it stands and brings up no help.
  const ArgumentCase cases[] = {
      {"text with tags", "Listening to %songname", "Listening to %songname"},
      {"one blank", " ", " "},
      {"4095 characters, whole", std::string(4095, 'q'), std::string(4095, 'q')},
      {"4096 characters, cut to 4095", std::string(4096, 'q'), std::string(4095, 'q')},
      {"5000 characters, cut to 4095", std::string(5000, 'q'), std::string(4095, 'q')},
  };
  for (const SetterCase& s : Setters()) {
    for (const ArgumentCase& c : cases) {
      std::string name = std::string(s.word) + ", " + c.name;
      // The file is put back before each start, so what the case before wrote cannot satisfy the
      // file check below.
      fixture::WriteFileBytes(SettingsPath(), SettingsFile("advert", "nick"));
      StartPlugin();
      std::string other = s.otherField;

      CheckOutcome(name, RunCommand(s.word, c.argument.c_str()), {1, false, "", {}});
      EXPECT_EQ(std::string(s.field), c.stored) << name << ": stored template";
      EXPECT_EQ(std::string(s.otherField), other) << name << ": other template changed";
      // SettingsFile takes the advert template first, whichever command ran. For "/xstsetnick" the
      // stored text is therefore the second argument: one blank gives SettingsFile("advert", " ").
      std::string expectedFile =
          s.isAdvert ? SettingsFile(c.stored, other) : SettingsFile(other, c.stored);
      EXPECT_EQ(fixture::Visible(fixture::ReadFileBytes(SettingsPath())),
                fixture::Visible(expectedFile))
          << name << ": settings file";
    }
  }
}

TEST_F(TemplateCommandsTest, NewTemplatesSurviveARestart) {
  // The expected texts below come from this title: %artist gives "Artist" and %title gives "Song",
  // without the leading "12. " and the trailing "(Winamp3)".
  fixture::StartPlayer(PlayerKindWinamp3, "12. Artist - Song (Winamp3)");
  fixture::FakeMessenger messenger;
  messenger.name = u"Alice";
  StartPlugin(&messenger);
  RunCommand("/xstsetsong", "Song: %title");
  RunCommand("/xstsetnick", "Nick: %artist");
  ASSERT_EQ(Uninitialize(), 0);

  // Clears what the first run left in memory, as a new process would begin. Without this the
  // checks below would pass on the old templates even if the file were never read.
  std::memset(&PluginState, 0, sizeof PluginState);
  StartPlugin(&messenger);
  EXPECT_EQ(std::string(PluginState.advertTemplate), "Song: %title");
  EXPECT_EQ(std::string(PluginState.nickTemplate), "Nick: %artist");
  // "Song: %title" expands to "Song: Song", which shows that the reloaded template is in use and
  // not just present in the field.
  CheckOutcome("/xstsong after restart", RunCommand("/xstsong", ""), {1, false, "Song: Song", {}});
  CheckOutcome("/xstnick after restart", RunCommand("/xstnick", ""),
               {1, false, "/nick Nick: Artist", {}});

  // The longest templates come back whole too.
  RunCommand("/xstsetsong", std::string(5000, 's').c_str());
  RunCommand("/xstsetnick", std::string(4095, 'n').c_str());
  // No Uninitialize comes before the clearing this time, so the templates can only return from
  // what the two commands wrote themselves.
  std::memset(&PluginState, 0, sizeof PluginState);
  StartPlugin(&messenger);
  EXPECT_EQ(std::string(PluginState.advertTemplate), std::string(4095, 's'))
      << "a cut song template after restart";
  EXPECT_EQ(std::string(PluginState.nickTemplate), std::string(4095, 'n'))
      << "the longest nick template after restart";
}

TEST_F(TemplateCommandsTest, UnwritableSettingsFileKeepsTheTemplateInMemorySilently) {
  fixture::StartPlayer(PlayerKindWinamp3, "12. Artist - Song (Winamp3)");
  // Set before DllMain and Initialize, so that the plug-in starts with a module path under a
  // directory that does not exist.
  sim::SetModulePath(Scratch("missing") + "/plugins\\SongTicker.dll");
  DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
  Initialize(0, 0, nullptr);

  // The same outcome as for a successful write: the command returns 1 with an empty text and an
  // empty list.
  CheckOutcome("/xstsetsong, file cannot be written", RunCommand("/xstsetsong", "kept %title"),
               {1, false, "", {}});
  CheckOutcome("/xstsetnick, file cannot be written", RunCommand("/xstsetnick", "nick %artist"),
               {1, false, "", {}});
  EXPECT_EQ(std::string(PluginState.advertTemplate), "kept %title");
  EXPECT_EQ(std::string(PluginState.nickTemplate), "nick %artist");
  // The failed write must not make the missing directory either.
  EXPECT_FALSE(fixture::FileExists(Scratch("missing"))) << "something was created";
  // With no file to read from, "kept Song" can only come from the template held in memory.
  CheckOutcome("/xstsong uses the template in memory", RunCommand("/xstsong", ""),
               {1, false, "kept Song", {}});
}

// A template change is on disk when the command returns; one whose write fails half way
// leaves the old file whole and the new template in memory.
TEST_F(TemplateCommandsTest, TemplateChangeOnDisk) {
  StartPlugin();
  fixture::HostBuffer set;
  EXPECT_EQ(CallCommand("/xstsetsong", "Now %title", set), 1);
  EXPECT_EQ(set.Text(), "");
  const std::string written = SettingsFile("Now %title", "");
  // Read while the plug-in is still running, so the write at the stop cannot account for these
  // bytes.
  EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()), written) << "on disk when it returns";

  // Armed after the first command has written its file, so that the failure hits the write of the
  // second one.
  sim::FailNextMove();
  fixture::HostBuffer failed;
  EXPECT_EQ(CallCommand("/xstsetnick", "np %title", failed), 1);
  EXPECT_EQ(failed.Text(), "") << "the failure is silent";
  EXPECT_TRUE(sim::MessageBoxes().empty()) << "the failure is silent";
  EXPECT_STREQ(PluginState.nickTemplate, "np %title") << "the new template stays in memory";
  // The bytes are still those of the first command, with an empty nick template, although memory
  // already holds "np %title".
  EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()), written) << "the old file is whole";
  EXPECT_EQ(fixture::PendingSettingsFiles(ModuleDirectory()), std::vector<std::string>())
      << "temporary files left";
  // The stop writes both.
  EXPECT_EQ(Uninitialize(), 0);
  // Only one move was set to fail, so this write goes through and brings the file level with
  // memory.
  EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()), SettingsFile("Now %title", "np %title"));
}

// An argument text longer than a template field is cut to the field's 4095 characters.
TEST_F(TemplateCommandsTest, ArgumentTextLength) {
  StartPlugin();
  fixture::StartPlayer(PlayerKindWinamp3, "1. Artist - Title (Winamp3)");
  struct Case {
    const char* word;
    size_t length;
  } cases[] = {
      {"/xstsetsong", 4095},   {"/xstsetsong", 4096}, {"/xstsetsong", 5000},
      {"/xstsetsong", 100000}, {"/xstsetnick", 5000}, {"/xstsetnick", 100000},
  };
  for (const Case& c : cases) {
    std::string what = std::string(c.word) + " with " + std::to_string(c.length) + " characters";
    bool song = std::string(c.word) == "/xstsetsong";
    // The plug-in is started once for the whole test, so both fields are reset by hand for each
    // case. This touches memory only, not the settings file.
    fixture::StoreText(PluginState.advertTemplate, sizeof PluginState.advertTemplate, "old advert");
    fixture::StoreText(PluginState.nickTemplate, sizeof PluginState.nickTemplate, "old nick");
    std::string argument;
    // A running alphabet instead of one repeated letter, so that a text copied from a wrong offset
    // shows up. The last character kept, index 4094, is 'm' (4094 % 26 is 12).
    for (size_t i = 0; i < c.length; ++i) argument += static_cast<char>('a' + i % 26);
    std::string kept = argument.substr(0, 4095);
    fixture::HostBuffer result;
    EXPECT_EQ(CallCommand(c.word, argument, result), 1) << what;
    EXPECT_EQ(result.Text(), "") << what;
    // Asserted before the fields are read as strings: without a terminator, std::string would read
    // on past the end of the field.
    ASSERT_TRUE(fixture::Terminated(PluginState.advertTemplate, kTemplateWidth)) << what;
    ASSERT_TRUE(fixture::Terminated(PluginState.nickTemplate, kTemplateWidth)) << what;
    EXPECT_EQ(std::string(PluginState.advertTemplate), song ? kept : "old advert") << what;
    EXPECT_EQ(std::string(PluginState.nickTemplate), song ? "old nick" : kept) << what;
    // The untouched template was set in memory only, so finding it in the file shows that a
    // command writes both templates from memory, not just its own.
    EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()),
              song ? SettingsFile(kept, "old nick") : SettingsFile("old advert", kept))
        << what << ": on disk when the command returns";
  }

  // As a one-off template the long text is expanded, cut to the host's buffer, and not kept.
  struct OneOff {
    const char* word;
    size_t length;
    // The two commands are cut differently. "/xstsong" gives 4095 characters, while "/xstnick"
    // stops after 120 letters and adds three dots, 129 characters with "/nick " in front.
    std::string expected;
  } oneOffs[] = {
      {"/xstsong", 5000, std::string(4095, 'x')},
      {"/xstsong", 100000, std::string(4095, 'x')},
      {"/xstnick", 100000, "/nick " + std::string(120, 'x') + "..."},
  };
  for (const OneOff& c : oneOffs) {
    std::string what = std::string(c.word) + " with " + std::to_string(c.length) + " characters";
    // A known stored text, so that the last check can tell whether the one-off template replaced
    // it.
    fixture::StoreText(PluginState.advertTemplate, sizeof PluginState.advertTemplate, "stored");
    fixture::HostBuffer result;
    EXPECT_EQ(CallCommand(c.word, std::string(c.length, 'x'), result), 1) << what;
    ASSERT_TRUE(result.Terminated()) << what;
    EXPECT_EQ(result.Text(), c.expected) << what;
    EXPECT_STREQ(PluginState.advertTemplate, "stored") << what;
  }
}

}  // namespace
