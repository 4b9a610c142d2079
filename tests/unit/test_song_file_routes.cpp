// The song's file end to end, through ParseCommand and ParseTag: %filename, %basename,
// %fsize and "/xstsendsong" from the player's own answers first, from its playlist when
// those cannot be trusted, and nothing when neither names the song that plays.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/sim/sim_wide_files.h"
#include "player/player_facts.h"
#include "plugin/host_interface.h"
#include "tests/support/setup_failure.h"
#include "tests/unit/support/command_call.h"
#include "tests/unit/support/plugin_fixture.h"

namespace {

using fixture::CheckOutcome;
using fixture::Expected;
using fixture::RunCommand;

const int64_t kGibibyte = int64_t(1) << 30;

// A file of exactly byteCount bytes at the file system name path; sparse, so that sizes of
// several GiB cost nothing.
void MakeSparseFile(const std::string& path, int64_t byteCount) {
  int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0 || ftruncate(file, static_cast<off_t>(byteCount)) != 0)
    fixture::SetupFailed("cannot make %s of %lld bytes", path.c_str(),
                         static_cast<long long>(byteCount));
  close(file);
}

class SongFileRoutesTest : public PluginTest {
 protected:
  // Winamp 2.x as the Parts know it (no process the plug-in may read), registered at the
  // install directory, which writes playlist when asked for its index and answers index.
  HWND StartPlaylistPlayer(const std::string& playlist, int32_t index) {
    sim::SetRegistryString(kWinampRegistryKey, "", fixture::InstallDirectory());
    fixture::PlayerAnswers answers;
    answers.playlistIndex = index;
    std::string path = fixture::PlaylistPath();
    answers.onPlaylistQuery = [path, playlist] { fixture::WriteFileBytes(path, playlist); };
    return fixture::StartPlayer(PlayerKindWinamp2, "2. Artist - Song - Winamp", answers);
  }
};

// Only a regular file on a disk is offered, and %fsize is the file's real size at any size:
// a device name (in any folder, with any extension, whether or not a file of that name is
// there), a folder or a pipe gets the box with the buffer untouched and shows 0.00.
TEST_F(SongFileRoutesTest, OnlyARegularFileIsOfferedAtAnySize) {
  struct Case {
    const char* name;
    std::string entry;                             // the playlist's current entry
    std::function<void(const std::string&)> make;  // what lies behind it
    bool offered;
    const char* fileSize;
  };
  auto file = [](int64_t bytes) {
    return [bytes](const std::string& path) { MakeSparseFile(path, bytes); };
  };
  auto folder = [](const std::string& path) {
    if (mkdir(path.c_str(), 0755) != 0) fixture::SetupFailed("cannot make %s", path.c_str());
  };
  auto nothing = [](const std::string&) {};
  const Case cases[] = {
      {"a song of 3 GiB", Scratch("Long.flac"), file(3 * kGibibyte), true, "3072.00"},
      {"a song of 4 GiB and one byte", Scratch("Longer.flac"), file(4 * kGibibyte + 1), true,
       "4096.00"},
      {"a song of 2 GiB less one byte", Scratch("Under.wav"), file(2 * kGibibyte - 1), true,
       "2048.00"},
      {"NUL, nothing of that name", "NUL", nothing, false, "0.00"},
      {"NUL in a real folder, a file of that name there", Scratch("NUL"), file(1000), false,
       "0.00"},
      {"nul.mp3 in a real folder, a file of that name there", Scratch("nul.mp3"), file(1000), false,
       "0.00"},
      {"nul.mp3 in a real folder, no file of that name", Scratch("music/nul.mp3"),
       [](const std::string&) { mkdir(fixture::Scratch("music").c_str(), 0755); }, false, "0.00"},
      {"AUX, a file of that name there", Scratch("AUX"), file(1000), false, "0.00"},
      {"COM1, a file of that name there", Scratch("COM1"), file(1000), false, "0.00"},
      {"a folder", Scratch("Album"), folder, false, "0.00"},
      {"a pipe", "\\\\.\\pipe\\songs", [](const std::string&) { sim::CreatePipeName(u"songs"); },
       false, "0.00"},
  };
  for (const Case& c : cases) {
    fixture::ResetPlugin();
    c.make(c.entry);
    StartPlaylistPlayer("#EXTM3U\r\nC:\\first.mp3\r\n" + c.entry + "\r\n", 1);
    Expected expected = c.offered ? Expected{1, false, "/dropfile " + c.entry, {}}
                                  : Expected{1, true, "", {expected::kCannotSendBox}};
    CheckOutcome(c.name, RunCommand("/xstsendsong", ""), expected);
    fixture::HostBuffer tag;
    EXPECT_EQ(ParseTag("(!XSONG[%basename|%fsize])", 0, tag.data()), 1) << c.name;
    // Only the backslash separates a base name.
    std::string base = c.entry.substr(c.entry.find_last_of('\\') + 1);
    EXPECT_EQ(tag.Result(), "[" + base + "|" + c.fileSize + "]") << c.name << ": %basename|%fsize";
  }
}

}  // namespace
