// One settings file shared with other processes: messenger windows that load the plug-in
// from the same folder, and programs that hold the file open for a while (a virus scanner,
// a backup or sync tool). A save writes the templates that this process set since its
// start and, for a template it did not set, the one in the file as it stands; a file that
// is there but cannot be read is never written over. With one window and nothing else
// touching the file, what is written is what the process holds.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "plugin/host_interface.h"
#include "tests/unit/support/command_call.h"
#include "tests/unit/support/plugin_fixture.h"

namespace {

using expected::SettingsFile;
using fixture::Show;

const std::string kDefault = expected::kDefaultTemplate;
const std::string kStored = SettingsFile("stored advert %title", "stored nick %artist");

// The file as it is now: its bytes, or nullopt when there is none.
std::optional<std::string> FileNow(const std::string& path) {
  bool exists = false;
  std::string bytes = fixture::ReadFileBytes(path, &exists);
  if (!exists) return std::nullopt;
  return bytes;
}

std::string Shown(const std::optional<std::string>& file) { return file ? Show(*file) : "no file"; }

// The calls since the last ClearFileCalls that created a temporary file: a write begun.
std::vector<std::string> WritesBegun() {
  std::vector<std::string> begun;
  for (const std::string& call : sim::FileCalls())
    if (call.compare(0, 12, "CreateFileA ") == 0 && call.find(" for reading") == std::string::npos)
      begun.push_back(call);
  return begun;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "\n  " + line;
  return out.empty() ? " none" : out;
}

using SettingsSharedTest = PluginTest;

// One run of this process from its start to its stop, while another program holds the
// file or another window writes it in between.
TEST_F(SettingsSharedTest, SaveKeepsWhatOthersWrote) {
  struct Case {
    const char* name;
    std::optional<std::string> atStart;  // the file as the host starts; nullopt: none
    bool heldAtStart;  // held open without sharing while the start reads it, then let go
    std::string setSong, setNick;  // "/xstsetsong", "/xstsetnick" arguments; empty: not set
    bool otherFirst;               // the other window writes before the commands, not after
    std::optional<std::string> otherLeaves;    // what another window leaves; nullopt: nothing
    bool otherRemoves;                         // another program removes the file
    bool heldAtStop;                           // held open without sharing at the stop
    std::optional<std::string> afterCommands;  // the file right after the commands, if told
    std::optional<std::string> atStop;         // the file after Uninitialize
    bool writtenAtStop;                        // the stop began a write
  } cases[] = {
      {"held while the start reads it, let go before the stop", kStored, true, "", "", false,
       std::nullopt, false, false, std::nullopt, kStored, true},
      {"held while the start reads it, then the song template set", kStored, true, "mine %title",
       "", false, std::nullopt, false, false, SettingsFile("mine %title", "stored nick %artist"),
       SettingsFile("mine %title", "stored nick %artist"), true},
      {"held while the start reads it, then the nick template set", kStored, true, "",
       "mine %artist", false, std::nullopt, false, false,
       SettingsFile("stored advert %title", "mine %artist"),
       SettingsFile("stored advert %title", "mine %artist"), true},
      {"held at the start and still at the stop", kStored, true, "", "", false, std::nullopt, false,
       true, std::nullopt, kStored, false},
      {"held only at the stop", kStored, false, "", "", false, std::nullopt, false, true,
       std::nullopt, kStored, false},
      {"held at the stop after the song template was set", kStored, false, "mine %title", "", false,
       std::nullopt, false, true, SettingsFile("mine %title", "stored nick %artist"),
       SettingsFile("mine %title", "stored nick %artist"), false},
      {"this window set the song template, another the nick template", kStored, false,
       "mine %title", "", false, SettingsFile("stored advert %title", "their nick"), false, false,
       std::nullopt, SettingsFile("mine %title", "their nick"), true},
      {"this window set the nick template, another the song template", kStored, false, "",
       "mine %artist", false, SettingsFile("their advert", "stored nick %artist"), false, false,
       std::nullopt, SettingsFile("their advert", "mine %artist"), true},
      {"another window set both, this one neither", kStored, false, "", "", false,
       SettingsFile("their advert", "their nick"), false, false, std::nullopt,
       SettingsFile("their advert", "their nick"), true},
      {"another window set both, this one both after it", kStored, false, "mine %title",
       "mine %artist", true, SettingsFile("their advert", "their nick"), false, false,
       SettingsFile("mine %title", "mine %artist"), SettingsFile("mine %title", "mine %artist"),
       true},
      {"another window set the nick template before this one's song command", kStored, false,
       "mine %title", "", true, SettingsFile("stored advert %title", "their nick"), false, false,
       SettingsFile("mine %title", "their nick"), SettingsFile("mine %title", "their nick"), true},
      {"another window made the file this one started without", std::nullopt, false, "", "", false,
       SettingsFile("their advert", "their nick"), false, false, std::nullopt,
       SettingsFile("their advert", "their nick"), true},
      {"no file at the start or the stop", std::nullopt, false, "", "", false, std::nullopt, false,
       false, std::nullopt, SettingsFile("", ""), true},
      {"no file, the song template set", std::nullopt, false, "mine %title", "", false,
       std::nullopt, false, false, SettingsFile("mine %title", ""), SettingsFile("mine %title", ""),
       true},
      {"the file removed by another program", kStored, false, "", "", false, std::nullopt, true,
       false, std::nullopt, kStored, true},
      {"two empty templates: the defaults are held and written", SettingsFile("", ""), false, "",
       "", false, std::nullopt, false, false, std::nullopt, SettingsFile(kDefault, kDefault), true},
      {"one window, nothing else touching the file", kStored, false, "mine %title", "", false,
       std::nullopt, false, false, SettingsFile("mine %title", "stored nick %artist"),
       SettingsFile("mine %title", "stored nick %artist"), true},
  };
  for (const Case& c : cases) {
    fixture::ResetPlugin();
    const std::string path = SettingsPath();
    if (c.atStart) fixture::WriteFileBytes(path, *c.atStart);
    if (c.heldAtStart) sim::HoldFile(path);
    StartPlugin();
    sim::ReleaseFile(path);

    auto otherWindow = [&] {
      if (c.otherLeaves) fixture::WriteFileBytes(path, *c.otherLeaves);
      if (c.otherRemoves) std::remove(path.c_str());
    };
    if (c.otherFirst) otherWindow();
    if (!c.setSong.empty()) fixture::RunCommand("/xstsetsong", c.setSong);
    if (!c.setNick.empty()) fixture::RunCommand("/xstsetnick", c.setNick);
    if (c.afterCommands) {
      EXPECT_EQ(Shown(FileNow(path)), Shown(c.afterCommands))
          << c.name << ": the file right after the commands";
    }
    if (!c.otherFirst) otherWindow();

    if (c.heldAtStop) sim::HoldFile(path);
    sim::ClearFileCalls();
    EXPECT_EQ(Uninitialize(), 0) << c.name;
    sim::ReleaseFile(path);
    EXPECT_EQ(Shown(FileNow(path)), Shown(c.atStop)) << c.name << ": the file after the stop";
    EXPECT_EQ(!WritesBegun().empty(), c.writtenAtStop)
        << c.name << ": temporary files made at the stop:" << Joined(WritesBegun());
    EXPECT_EQ(fixture::PendingSettingsFiles(ModuleDirectory()), std::vector<std::string>{})
        << c.name << ": temporary files left";
    EXPECT_EQ(sim::OpenFileHandles(), 0) << c.name;
  }
}

// A file that is there but cannot be read, at a save that needs one of its templates: no
// write begins, the file stays as it is, and the answer is that of a file that cannot be
// opened. The templates this process holds are kept for the next save.
TEST_F(SettingsSharedTest, UnreadableFileIsNeverWrittenOver) {
  struct Case {
    const char* name;
    bool folder;  // a folder in the file's place; otherwise a file whose next read fails
  } cases[] = {{"a folder of the file's name", true}, {"a read that fails", false}};
  for (const Case& c : cases) {
    fixture::ResetPlugin();
    const std::string path = SettingsPath();
    if (c.folder)
      ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << c.name;
    else
      fixture::WriteFileBytes(path, kStored);
    StartPlugin();
    fixture::RunCommand("/xstsetsong", "mine %title");
    if (!c.folder) {
      fixture::WriteFileBytes(path, kStored);
      sim::FailNextRead();
    }
    sim::ClearFileCalls();
    EXPECT_EQ(Uninitialize(), 0) << c.name;
    EXPECT_EQ(WritesBegun(), std::vector<std::string>())
        << c.name << ": calls made:" << Joined(sim::FileCalls());
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0) << c.name << ": the file is gone";
    EXPECT_EQ(S_ISDIR(info.st_mode), c.folder) << c.name;
    if (!c.folder) {
      EXPECT_EQ(Show(fixture::ReadFileBytes(path)), Show(kStored)) << c.name;
    }
    EXPECT_STREQ(PluginState.advertTemplate, "mine %title") << c.name;
    EXPECT_EQ(sim::OpenFileHandles(), 0) << c.name;

    // Once the file can be read, the next save writes this process's template over it.
    if (!c.folder) {
      EXPECT_EQ(Uninitialize(), 0) << c.name << ", readable again";
      EXPECT_EQ(Show(fixture::ReadFileBytes(path)),
                Show(SettingsFile("mine %title", "stored nick %artist")))
          << c.name << ", readable again";
    }
  }
}

// What this process set is forgotten at a fresh start: the next run keeps what another
// window wrote unless it sets the template again.
TEST_F(SettingsSharedTest, FreshStartForgetsWhatWasSet) {
  fixture::WriteFileBytes(SettingsPath(), kStored);
  StartPlugin();
  fixture::RunCommand("/xstsetsong", "first run %title");
  ASSERT_EQ(Uninitialize(), 0);

  StartPlugin();
  fixture::WriteFileBytes(SettingsPath(), SettingsFile("their advert", "their nick"));
  EXPECT_EQ(Uninitialize(), 0);
  EXPECT_EQ(Show(fixture::ReadFileBytes(SettingsPath())),
            Show(SettingsFile("their advert", "their nick")));
}

// Both templates set, so the save needs nothing of the file, while another program holds it
// open without sharing: the new file is written whole under the temporary name, but the
// replace is refused (as Wine refuses to replace an open file). The data could not be
// stored: the stop says so, the held file stays as it was and the temporary file goes. Once
// the file is let go, the next save stores both.
TEST_F(SettingsSharedTest, HeldFileIsNotReplacedWhenBothTemplatesWereSet) {
  const std::string path = SettingsPath();
  fixture::WriteFileBytes(path, kStored);
  StartPlugin();
  fixture::RunCommand("/xstsetsong", "mine %title");
  fixture::RunCommand("/xstsetnick", "mine %artist");
  const std::string mine = SettingsFile("mine %title", "mine %artist");
  ASSERT_EQ(Show(fixture::ReadFileBytes(path)), Show(mine));

  fixture::WriteFileBytes(path, kStored);
  sim::HoldFile(path);
  sim::ClearFileCalls();
  EXPECT_EQ(Uninitialize(), -1) << "calls made:" << Joined(sim::FileCalls());
  EXPECT_EQ(WritesBegun().size(), 1u) << "calls made:" << Joined(sim::FileCalls());
  sim::ReleaseFile(path);
  EXPECT_EQ(Show(fixture::ReadFileBytes(path)), Show(kStored)) << "the held file";
  EXPECT_EQ(fixture::PendingSettingsFiles(ModuleDirectory()), std::vector<std::string>{})
      << "temporary files left";
  EXPECT_EQ(sim::OpenFileHandles(), 0);

  EXPECT_EQ(Uninitialize(), 0) << "let go";
  EXPECT_EQ(Show(fixture::ReadFileBytes(path)), Show(mine)) << "let go";
}

}  // namespace
