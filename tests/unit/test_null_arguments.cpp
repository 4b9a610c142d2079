// Null pointers from the host. The host is not expected to hand them over, but the plug-in
// lives in its process: an export given a null command word, argument text, tag text or
// result buffer answers 0 and touches nothing (no buffer, no box, no player, no file, no
// field of the plug-in's state). PublishInfo answers 1, as it always does, and writes
// nothing when any of its three buffers is null.
#include <cstring>
#include <string>
#include <vector>

#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "tests/unit/support/command_call.h"
#include "tests/unit/support/message_sequence.h"
#include "tests/unit/support/plugin_fixture.h"

namespace {

// Calls ParseCommand, ParseTag and PublishInfo with null pointers and compares the plug-in's
// surroundings with a snapshot. SetUp gives a call that ran on past a null something to touch: a
// messenger, two templates, a running player and a settings file. It then records the state and
// the messenger's call count. Each table-driven test passes guarded buffers and hands the case
// name to ExpectNothingTouched. The snapshot is not renewed between cases, so a change made by one
// case also fails those after it.
const char* const kWords[] = {
    "/xstplay",    "/xststop",     "/xstpause", "/xstnext",    "/xstprev",  "/xstopenfile",
    "/xstopenurl", "/xlconfig",    "/xstsong",  "/xstsetsong", "/xstnick",  "/xstsetnick",
    "/xstoldnick", "/xstsendsong", "/xstad",    "/XSTSONG",    "/not-ours",
};

class NullArgumentsTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    messenger_.name = u"Alice";
    StartPlugin(&messenger_);
    std::strcpy(PluginState.advertTemplate, "ad %title");
    std::strcpy(PluginState.nickTemplate, "np %title");
    fixture::PlayerAnswers answers;
    answers.playlistIndex = 0;
    player_ = fixture::StartPlayer(PlayerKindWinamp2, "1. Artist - Title - Winamp", answers);
    // Written after StartPlugin, with texts that differ from the templates in memory: a stray save
    // would replace "kept" by "ad %title" and show in the bytes.
    fixture::WriteFileBytes(SettingsPath(), settings_);
    // A byte copy rather than an assignment, so that padding agrees too when ExpectNothingTouched
    // compares with memcmp. Changes to PluginState belong above this line.
    std::memcpy(&before_, &PluginState, sizeof before_);
    callsBefore_ = messenger_.calls;
    // Last, so that file calls made during the set-up do not count against the first case.
    sim::ClearFileCalls();
  }

  // Everything the plug-in could have touched is as it was.
  void ExpectNothingTouched(const std::string& what) {
    EXPECT_EQ(std::memcmp(&before_, &PluginState, sizeof before_), 0) << what << ": state";
    EXPECT_TRUE(sim::MessageBoxes().empty()) << what << ": a box was shown";
    fixture::ExpectSequence(what + ": the player was told nothing", sim::Messages(player_), {});
    EXPECT_EQ(sim::ForegroundWindow(), nullptr) << what << ": the foreground moved";
    EXPECT_EQ(messenger_.calls, callsBefore_) << what << ": the messenger was asked";
    EXPECT_TRUE(sim::FileCalls().empty()) << what << ": a file was written";
    EXPECT_EQ(fixture::ReadFileBytes(SettingsPath()), settings_) << what << ": settings";
  }

  fixture::FakeMessenger messenger_;
  HWND player_ = nullptr;
  PluginRecord before_;
  int callsBefore_ = 0;
  // The length is given because the text holds NULs: two terminated texts of 5 bytes make 10,
  // where a plain literal would stop after the first "kept".
  const std::string settings_ = std::string("kept\0kept\0", 10);
};

TEST_F(NullArgumentsTest, ParseCommandWithANullPointer) {
  struct Case {
    std::string name;
    const char* word;
    const char* arguments;
    bool buffer;  // false: a null result buffer
  };
  std::vector<Case> cases = {
      {"null word, empty arguments", nullptr, "", true},
      {"null word, null arguments, null result", nullptr, nullptr, false},
  };
  // Three rows for each of the 17 words, with the two above 53 cases. The rows with a null result
  // use non-null arguments, so the result pointer is the sole null there.
  for (const char* word : kWords) {
    cases.push_back({std::string(word) + ", null arguments", word, nullptr, true});
    cases.push_back({std::string(word) + ", null result", word, "", false});
    cases.push_back({std::string(word) + " text, null result", word, "text %title", false});
  }
  for (const Case& c : cases) {
    fixture::HostBuffer buffer;
    EXPECT_EQ(ParseCommand(c.word, c.arguments, 0, c.buffer ? buffer.data() : nullptr), 0)
        << c.name;
    EXPECT_TRUE(buffer.Untouched()) << c.name << ": the result buffer was written";
    ExpectNothingTouched(c.name);
  }
}

TEST_F(NullArgumentsTest, ParseTagWithANullPointer) {
  struct Case {
    const char* name;
    const char* tag;
    bool buffer;
  } cases[] = {
      {"null tag", nullptr, true},
      {"null tag, null result", nullptr, false},
      {"song tag, null result", "(!XSONG)", false},
      {"song tag with text, null result", "(!XSONG%title)", false},
      {"another tag, null result", "(!OTHER)", false},
  };
  for (const Case& c : cases) {
    fixture::HostBuffer buffer;
    EXPECT_EQ(ParseTag(c.tag, 0, c.buffer ? buffer.data() : nullptr), 0) << c.name;
    EXPECT_TRUE(buffer.Untouched()) << c.name << ": the result buffer was written";
    ExpectNothingTouched(c.name);
  }
}

TEST_F(NullArgumentsTest, PublishInfoWithANullBufferWritesNothing) {
  struct Case {
    const char* name;
    // False hands over a null. In the first three rows two good buffers remain, which shows a
    // write made before the null was noticed.
    bool name_, commands, tags;
  } cases[] = {
      {"null name", false, true, true},
      {"null command list", true, false, true},
      {"null tag list", true, true, false},
      {"all three null", false, false, false},
  };
  // 4 + 6400 + 6400 + 12800 = 25604 bytes, used for both lists.
  const size_t kListBytes = 4 + 50 * 128 + 50 * 128 + 50 * 256;
  for (const Case& c : cases) {
    fixture::SentinelBlock name(64), commands(kListBytes), tags(kListBytes);
    EXPECT_EQ(PublishInfo(c.name_ ? name.data() : nullptr, c.commands ? commands.data() : nullptr,
                          c.tags ? tags.data() : nullptr),
              1)
        << c.name;
    EXPECT_TRUE(name.Untouched()) << c.name << ": the name was written";
    EXPECT_TRUE(commands.Untouched()) << c.name << ": the command list was written";
    EXPECT_TRUE(tags.Untouched()) << c.name << ": the tag list was written";
    ExpectNothingTouched(c.name);
  }
}

// The same exports with every pointer given still work after the null calls.
TEST_F(NullArgumentsTest, NullCallsLeaveTheNextCallsWorking) {
  ParseCommand(nullptr, nullptr, 0, nullptr);
  ParseTag(nullptr, 0, nullptr);
  // Empty arguments take the stored template: "ad %title" with the title from the caption gives
  // "ad Title".
  fixture::CommandOutcome song = fixture::RunCommand("/xstsong", "");
  EXPECT_EQ(song.returned, 1);
  EXPECT_EQ(song.text, "ad Title");
  fixture::HostBuffer buffer;
  EXPECT_EQ(ParseTag("(!XSONG%artist)", 0, buffer.data()), 1);
  EXPECT_EQ(buffer.Text(), "Artist");
}

}  // namespace
