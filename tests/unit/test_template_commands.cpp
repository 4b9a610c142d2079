// "/xstsetsong" and "/xstsetnick": a new template is stored and written at once; an empty
// argument shows the help and changes nothing.
#include <cstring>
#include <string>
#include <vector>

#include "plugin/host_interface.h"
#include "support/command_call.h"
#include "support/plugin_fixture.h"

namespace {

using fixture::CheckOutcome;
using fixture::Expected;
using fixture::RunCommand;

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  return text;
}

const std::vector<std::string> kTagLines = {
    "%title - Song title",     "%artist - Song artist",
    "%songname - Song name",   "%kbit - KBPS",
    "%khz - KiloHertz",        "%length - Length of current song",
    "%elapsed - Time elapsed", "%filename - Complete filename",
    "%basename - filename",    "%fsize - Size (in MB)",
};

std::string Help(const std::vector<std::string>& firstLines) {
  std::vector<std::string> lines = firstLines;
  lines.insert(lines.end(), kTagLines.begin(), kTagLines.end());
  return JoinLines(lines);
}

// The two commands and what tells them apart.
struct SetterCase {
  const char* word;
  char* field;
  const char* otherField;
  std::string help;
  bool isAdvert;  // the field is first in the settings file
};

std::vector<SetterCase> Setters() {
  return {
      {"/xstsetsong", PluginState.advertTemplate, PluginState.nickTemplate,
       Help({"/xstsetsong set's your standard advertisement text", "Usage: /xstsetsong <text>",
             "Tags you can use in <text>:"}),
       true},
      {"/xstsetnick", PluginState.nickTemplate, PluginState.advertTemplate,
       Help({"/xstsetnick set's your standard advertisement nick", "Usage: /xstsetnick <nick>",
             "Tags you can use in <nick>:"}),
       false},
  };
}

std::string Bytes(const std::string& a, const std::string& b) {
  return a + std::string(1, '\0') + b + std::string(1, '\0');
}

class TemplateCommandsTest : public PluginTest {};

TEST_F(TemplateCommandsTest, EmptyArgumentShowsTheHelpAndChangesNothing) {
  for (const SetterCase& s : Setters()) {
    fixture::WriteFileBytes(SettingsPath(), Bytes("advert %title", "nick %artist"));
    StartPlugin();
    // Another program's bytes: a command that rewrote the file would put the templates back.
    const std::string marker = Bytes("written", "elsewhere");
    fixture::WriteFileBytes(SettingsPath(), marker);
    std::string fieldBefore = s.field, otherBefore = s.otherField;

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
      fixture::WriteFileBytes(SettingsPath(), Bytes("advert", "nick"));
      StartPlugin();
      std::string other = s.otherField;

      CheckOutcome(name, RunCommand(s.word, c.argument.c_str()), {1, false, "", {}});
      EXPECT_EQ(std::string(s.field), c.stored) << name << ": stored template";
      EXPECT_EQ(std::string(s.otherField), other) << name << ": other template changed";
      std::string expectedFile = s.isAdvert ? Bytes(c.stored, other) : Bytes(other, c.stored);
      EXPECT_EQ(fixture::Visible(fixture::ReadFileBytes(SettingsPath())),
                fixture::Visible(expectedFile))
          << name << ": settings file";
    }
  }
}

TEST_F(TemplateCommandsTest, NewTemplatesSurviveARestart) {
  fixture::StartPlayer(PlayerKindWinamp3, "12. Artist - Song (Winamp3)");
  fixture::FakeMessenger messenger;
  messenger.name = u"Alice";
  StartPlugin(&messenger);
  RunCommand("/xstsetsong", "Song: %title");
  RunCommand("/xstsetnick", "Nick: %artist");
  ASSERT_EQ(Uninitialize(), 0);

  std::memset(&PluginState, 0, sizeof PluginState);
  StartPlugin(&messenger);
  EXPECT_EQ(std::string(PluginState.advertTemplate), "Song: %title");
  EXPECT_EQ(std::string(PluginState.nickTemplate), "Nick: %artist");
  CheckOutcome("/xstsong after restart", RunCommand("/xstsong", ""), {1, false, "Song: Song", {}});
  CheckOutcome("/xstnick after restart", RunCommand("/xstnick", ""),
               {1, false, "/nick Nick: Artist", {}});

  // The longest templates come back whole too.
  RunCommand("/xstsetsong", std::string(5000, 's').c_str());
  RunCommand("/xstsetnick", std::string(4095, 'n').c_str());
  std::memset(&PluginState, 0, sizeof PluginState);
  StartPlugin(&messenger);
  EXPECT_EQ(std::string(PluginState.advertTemplate), std::string(4095, 's'))
      << "a cut song template after restart";
  EXPECT_EQ(std::string(PluginState.nickTemplate), std::string(4095, 'n'))
      << "the longest nick template after restart";
}

TEST_F(TemplateCommandsTest, UnwritableSettingsFileKeepsTheTemplateInMemorySilently) {
  fixture::StartPlayer(PlayerKindWinamp3, "12. Artist - Song (Winamp3)");
  sim::SetModulePath(Scratch("missing") + "/plugins\\SongTicker.dll");
  DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
  Initialize(0, 0, nullptr);

  CheckOutcome("/xstsetsong, file cannot be written", RunCommand("/xstsetsong", "kept %title"),
               {1, false, "", {}});
  CheckOutcome("/xstsetnick, file cannot be written", RunCommand("/xstsetnick", "nick %artist"),
               {1, false, "", {}});
  EXPECT_EQ(std::string(PluginState.advertTemplate), "kept %title");
  EXPECT_EQ(std::string(PluginState.nickTemplate), "nick %artist");
  EXPECT_FALSE(fixture::FileExists(Scratch("missing"))) << "something was created";
  CheckOutcome("/xstsong uses the template in memory", RunCommand("/xstsong", ""),
               {1, false, "kept Song", {}});
}

}  // namespace
