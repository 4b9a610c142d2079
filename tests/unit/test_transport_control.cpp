// The seven transport commands as each player receives them, and the US keyboard answers
// the Winamp 3.x key presses are built from.
#include <cstdint>
#include <string>
#include <vector>

#include "player/transport_control.h"
#include "plugin/host_interface.h"
#include "tests/unit/support/message_sequence.h"
#include "tests/unit/support/player_sequences.h"
#include "tests/unit/support/plugin_fixture.h"

namespace {

using namespace fixture;  // ExpectSequence and the named sequences of each player

// One row for each row of the table under test, in its order: how the command must reach
// each player, as the named sequences of support/player_sequences.h.
struct ExpectedRow {
  const char* commandName;
  bool bringToFront;
  MessageTable winamp2;
  MessageTable winamp3;
  MessageTable musicMatch;
};

const ExpectedRow kExpectedRows[kTransportCommandCount] = {
    {"/xstplay", false, kWinamp2Play, kWinamp3Play, kMusicMatchPlay},
    {"/xststop", false, kWinamp2Stop, kWinamp3Stop, kMusicMatchStop},
    {"/xstpause", false, kWinamp2Pause, kWinamp3Pause, kMusicMatchPause},
    {"/xstnext", false, kWinamp2Next, kWinamp3Next, kMusicMatchNext},
    {"/xstprev", false, kWinamp2Previous, kWinamp3Previous, kMusicMatchPrevious},
    {"/xstopenfile", true, kWinamp2OpenFile, kWinamp3OpenFile, kMusicMatchOpenFile},
    {"/xstopenurl", true, kWinamp2OpenUrl, kWinamp3OpenUrl, kMusicMatchOpenUrl},
};

MessageTable ExpectedSequence(const ExpectedRow& row, PlayerKind kind) {
  switch (kind) {
    case PlayerKindWinamp2:
      return row.winamp2;
    case PlayerKindWinamp3:
      return row.winamp3;
    case PlayerKindMusicMatch:
      return row.musicMatch;
    case PlayerKindNone:
      break;
  }
  return MessageTable();
}

const char* KindName(PlayerKind kind) {
  switch (kind) {
    case PlayerKindWinamp2:
      return "Winamp 2.x";
    case PlayerKindWinamp3:
      return "Winamp 3.x";
    case PlayerKindMusicMatch:
      return "MusicMatch";
    case PlayerKindNone:
      break;
  }
  return "none";
}

// Row index sent as the dispatcher sends it: to the player found afresh, its kind recorded.
bool FindAndSend(int index) { return SendTransportCommand(FindAndRecordPlayer(), index); }

using TransportTest = PluginTest;

TEST_F(TransportTest, EachRowReachesEachPlayerInItsWay) {
  const PlayerKind kinds[] = {PlayerKindWinamp2, PlayerKindWinamp3, PlayerKindMusicMatch};
  for (PlayerKind kind : kinds) {
    for (int index = 0; index < kTransportCommandCount; ++index) {
      sim::Reset();
      HWND window = fixture::StartPlayer(kind, "1. Artist - Title");
      FindAndSend(index);
      const ExpectedRow& row = kExpectedRows[index];
      const std::string what = std::string(row.commandName) + " to " + KindName(kind);
      ExpectSequence(what, sim::Messages(window), ExpectedSequence(row, kind));
      EXPECT_EQ(PluginState.playerKind, kind) << what;
      HWND front = row.bringToFront ? window : nullptr;
      EXPECT_EQ(sim::ForegroundWindow(), front) << what;
      EXPECT_EQ(sim::ActiveWindow(), front) << what;
      EXPECT_TRUE(sim::MessageBoxes().empty()) << what;
    }
  }
}

// A second command to the same window, and the Open url that MusicMatch Jukebox lacks.
TEST_F(TransportTest, NamedEdgeCases) {
  HWND winamp3 = fixture::StartPlayer(PlayerKindWinamp3, "A - B (Winamp3)");
  FindAndSend(5);  // "l" alone
  ExpectSequence("Open file to Winamp 3.x", sim::Messages(winamp3), kWinamp3OpenFile);
  sim::ClearMessages(winamp3);
  FindAndSend(6);  // Ctrl with "l"
  ExpectSequence("Open url to Winamp 3.x, right after Open file", sim::Messages(winamp3),
                 kWinamp3OpenUrl);

  sim::Reset();
  HWND musicMatch = fixture::StartPlayer(PlayerKindMusicMatch, "'Song' by Artist");
  FindAndSend(6);
  ExpectSequence("Open url to MusicMatch", sim::Messages(musicMatch), kMusicMatchOpenUrl);
}

// An index that is no row of the table is refused, with a player there to send it to.
TEST_F(TransportTest, IndexOutsideTheTableSendsNothing) {
  HWND window = fixture::StartPlayer(PlayerKindWinamp2, "1. A - B - Winamp");
  PlayerWindow player = FindPlayerWindow();
  ASSERT_EQ(player.handle, window);
  for (int index : {-1, kTransportCommandCount, 1000}) {
    EXPECT_FALSE(SendTransportCommand(player, index)) << "index " << index;
    ExpectSequence("index " + std::to_string(index), sim::Messages(window), MessageTable());
    EXPECT_EQ(sim::ForegroundWindow(), nullptr) << "index " << index;
  }
}

TEST_F(TransportTest, TheTableRowsAreTheCommandsInOrder) {
  for (int index = 0; index < kTransportCommandCount; ++index)
    EXPECT_STREQ(TransportCommandTable[index].commandName, kExpectedRows[index].commandName)
        << "row " << index;
  const char* const labels[] = {"Play",           "Stop",      "Pause",   "Next track",
                                "Previous track", "Open file", "Open url"};
  for (int index = 0; index < kTransportCommandCount; ++index)
    EXPECT_STREQ(TransportCommandTable[index].label, labels[index]) << "row " << index;
}

TEST_F(TransportTest, WithoutPlayerEveryCommandShowsTheBoxAndSendsNothing) {
  // A window of another program: it must not hear of any command.
  HWND stranger = sim::CreateTopWindow("Notepad", "Untitled - Notepad");
  for (int index = 0; index < kTransportCommandCount; ++index) {
    sim::ClearMessageBoxes();
    const char* name = kExpectedRows[index].commandName;
    char result[] = "untouched";
    EXPECT_EQ(ParseCommand(name, "", 0, result), 1) << name;
    EXPECT_STREQ(result, "untouched") << name;
    EXPECT_FALSE(FindAndSend(index)) << name << ": no player to send it to";
    ASSERT_EQ(sim::MessageBoxes().size(), 1u) << name;
    const sim::MessageBoxRecord& box = sim::MessageBoxes()[0];
    EXPECT_EQ(box.text, expected::kTransportNoPlayerBox) << name;
    EXPECT_EQ(box.caption, expected::kBoxCaption) << name;
    EXPECT_EQ(box.style, UINT(MB_OK)) << name;
    EXPECT_EQ(box.owner, nullptr) << name;
    ExpectSequence(std::string(name) + ", the other program's window", sim::Messages(stranger),
                   MessageTable());
    EXPECT_EQ(sim::ForegroundWindow(), nullptr) << name;
    EXPECT_EQ(sim::ActiveWindow(), nullptr) << name;
  }
}

TEST_F(TransportTest, PlayerSearchedAfreshForEachCommand) {
  HWND winamp3 = fixture::StartPlayer(PlayerKindWinamp3, "A - B (Winamp3)");
  FindAndSend(3);
  ExpectSequence("Next track to Winamp 3.x", sim::Messages(winamp3), kWinamp3Next);
  sim::DestroyTopWindow(winamp3);
  HWND winamp2 = fixture::StartPlayer(PlayerKindWinamp2, "1. A - B - Winamp");
  FindAndSend(3);
  ExpectSequence("Next track to the Winamp 2.x started after it", sim::Messages(winamp2),
                 kWinamp2Next);
  EXPECT_EQ(PluginState.playerKind, PlayerKindWinamp2);
}

// A player that has stopped answering is sent the command again by the next one: the
// transport command is sent with a bounded wait, and nothing else follows it.
TEST_F(TransportTest, HungPlayerTransportCommand) {
  HWND window = fixture::StartPlayer(PlayerKindWinamp2, "1. Artist - Title - Winamp");
  sim::SetHung(window, true);
  const int next = FindTransportCommand("/xstnext");
  ASSERT_EQ(next, 3);
  for (int command = 1; command <= 2; ++command) {
    sim::ClearMessages(window);
    FindAndSend(next);
    ExpectSequence("Next track to a hung Winamp 2.x, command " + std::to_string(command),
                   sim::Messages(window), kWinamp2Next);
  }
  EXPECT_TRUE(sim::MessageBoxes().empty());
}

TEST_F(TransportTest, FindsCommandsWithoutRegardToCase) {
  struct Case {
    const char* word;
    int index;
  };
  const Case cases[] = {
      {"/xstplay", 0},    {"/XSTPLAY", 0},      {"/XsTpLaY", 0},   {"/xststop", 1},
      {"/xstPause", 2},   {"/XSTNEXT", 3},      {"/xstprev", 4},   {"/XSTOPENFILE", 5},
      {"/xstOpenUrl", 6}, {"/xstplayx", -1},    {"/xstpla", -1},   {"xstplay", -1},
      {"", -1},           {"/xstsong", -1},     {"/xst play", -1}, {"\\xstplay", -1},
      {"/xstopen", -1},   {"/xstopenurl ", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindTransportCommand(c.word), c.index)
        << "\"" << c.word << "\": expected row " << c.index;
}

TEST_F(TransportTest, UsKeyboardAnswersForTheWinamp3Keys) {
  struct Key {
    char character;
    SHORT vk;
    UINT scan;
  };
  const Key keys[] = {
      {'x', 'X', 0x2D}, {'v', 'V', 0x2F}, {'c', 'C', 0x2E},
      {'b', 'B', 0x30}, {'z', 'Z', 0x2C}, {'l', 'L', 0x26},
  };
  for (const Key& k : keys) {
    SHORT vk = VkKeyScanA(k.character);
    EXPECT_EQ(vk, k.vk) << "VkKeyScanA('" << k.character << "'): capital letter, no shift";
    EXPECT_EQ(MapVirtualKeyA(static_cast<UINT>(vk), 0), k.scan)
        << "MapVirtualKeyA of the key for '" << k.character << "'";
    // The capital letter needs Shift: shift state 1 in the high byte.
    char capital = static_cast<char>(k.vk);
    EXPECT_EQ(VkKeyScanA(capital), SHORT(0x100 | k.vk)) << "VkKeyScanA('" << capital << "')";
  }
  EXPECT_EQ(MapVirtualKeyA(VK_CONTROL, 0), 0x1Du) << "MapVirtualKeyA(VK_CONTROL)";
  EXPECT_EQ(VkKeyScanA('\x01'), SHORT(-1)) << "no key gives Ctrl-A's character";
}

// Winamp answers Open file and Open url only once its dialog is closed: the two are handed
// over without a wait, so a player that does not answer costs no wait and is not taken for
// a silent one; the other five still wait and give up at their bound. A hung player gets
// the same messages as one that answers.
TEST_F(TransportTest, DialogCommandsAreHandedOverWithoutAWait) {
  HWND winamp = StartPlayer(PlayerKindWinamp2, "1. A - B - Winamp");
  sim::SetHung(winamp, true);
  for (int index = 0; index < kTransportCommandCount; ++index) {
    const ExpectedRow& row = kExpectedRows[index];
    sim::ClearMessages(winamp);
    EXPECT_TRUE(FindAndSend(index)) << row.commandName;
    ExpectSequence(std::string(row.commandName) + " to a hung Winamp 2.x", sim::Messages(winamp),
                   row.winamp2);
  }
}

}  // namespace
