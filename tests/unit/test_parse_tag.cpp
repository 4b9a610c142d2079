// The song tag "(!XSONG...)" in an outgoing message: which texts are the plug-in's, what
// replaces them, within the host's buffer, and what a player that has stopped answering is
// asked for one.
#include <cstring>
#include <string>

#include "plugin/host_interface.h"
#include "tests/unit/support/message_sequence.h"
#include "tests/unit/support/player_sequences.h"
#include "tests/unit/support/plugin_fixture.h"

namespace {

using fixture::Repeat;

class ParseTagTest : public PluginTest {
 protected:
  // Returns what ParseTag answered and the result buffer up to its terminator
  // ("<unterminated>" when it holds none, as when it was left untouched).
  int Call(const char* tag, std::string& text) {
    fixture::HostBuffer result;
    int handled = ParseTag(tag, 0, result.data());
    text = result.Text();
    untouched_ = result.Untouched();
    return handled;
  }
  bool untouched_ = false;
};

struct TagCase {
  const char* tag;
  int handled;
  std::string result;
};

TEST_F(ParseTagTest, SongTagIsReplaced) {
  std::strcpy(PluginState.advertTemplate, "Now: %songname");
  fixture::StartPlayer(PlayerKindWinamp3, "1. Band - Tune (Winamp3)");
  const TagCase cases[] = {
      {"(!XSONG)", 1, "Now: Band - Tune"},
      {"(!xsong)", 1, "Now: Band - Tune"},
      {"(!XsOnG)", 1, "Now: Band - Tune"},
      {"(!XSONG%title)", 1, "Tune"},
      {"(!XSONG %artist)", 1, " Band"},
      {"(!XSONG )", 1, " "},
      {"(!XSONG", 1, ""},
      {"(!XSONG%%)", 1, "%"},
      {"(!XSONGx)", 1, "x"},
      {"(!XSONG/me %title)", 1, "/me Tune"},
      // Only a closing ")" is taken off; a text that ends otherwise is the template whole.
      {"(!XSONG%title", 1, "Tune"},
      {"(!XSONG%artist - %title", 1, "Band - Tune"},
      {"(!XSONGx", 1, "x"},
      {"(!XSONG %title ", 1, " Tune "},
      {"(!XSONG%title))", 1, "Tune)"},
      {"(!XSONG)x", 1, ")x"},
  };
  for (const TagCase& c : cases) {
    std::string text;
    EXPECT_EQ(Call(c.tag, text), c.handled) << c.tag;
    EXPECT_EQ(text, c.result) << c.tag << ": expected \"" << c.result << "\", got \"" << text
                              << "\"";
  }
  EXPECT_STREQ(PluginState.advertTemplate, "Now: %songname") << "the template is not changed";
}

TEST_F(ParseTagTest, OtherTagsLeaveTheBufferUntouched) {
  fixture::StartPlayer(PlayerKindWinamp3, "1. Band - Tune (Winamp3)");
  for (const char* tag : {"(!XSONX)", "(!XSON", "", "(!OTHER)", "XSONG)", "(XSONG)", "(!XS0NG)"}) {
    std::string text;
    EXPECT_EQ(Call(tag, text), 0) << "\"" << tag << "\"";
    EXPECT_TRUE(untouched_) << "\"" << tag << "\": the buffer begins with \""
                            << fixture::Visible(text) << "\"";
  }
}

TEST_F(ParseTagTest, NoPlayerGivesTheNote) {
  std::string text;
  EXPECT_EQ(Call("(!XSONG)", text), 1);
  EXPECT_EQ(text, expected::kPlayerNotFoundNote);
  EXPECT_EQ(Call("(!XSONG%title)", text), 1);
  EXPECT_EQ(text, expected::kPlayerNotFoundNote);
}

TEST_F(ParseTagTest, SongTitleNeverBecomesAHostCommand) {
  fixture::StartPlayer(PlayerKindWinamp3, "1. /dropfile C:\\boot.ini (Winamp3)");
  std::string text;
  EXPECT_EQ(Call("(!XSONG%title)", text), 1);
  EXPECT_EQ(text, " /dropfile C:\\boot.ini");
}

TEST_F(ParseTagTest, LongExpansionStaysWithinTheHostBuffer) {
  fixture::StartPlayer(PlayerKindWinamp3, "1. " + std::string(700, 'T') + " (Winamp3)");
  std::string tag = "(!XSONG";
  for (int i = 0; i < 10; ++i) tag += "%title ";
  tag += ")";
  std::string text;
  EXPECT_EQ(Call(tag.c_str(), text), 1);
  EXPECT_LT(text.size(), size_t(kHostResultWidth));
  EXPECT_EQ(text.substr(0, 639), std::string(639, 'T'));
}

// The song tag with advertTemplate stored, into an exactly sized host buffer.
void ExpectSongTag(const char* name, const std::string& tag, const std::string& advertTemplate,
                   const std::string& expected) {
  fixture::StoreText(PluginState.advertTemplate, sizeof PluginState.advertTemplate, advertTemplate);
  fixture::HostBuffer result;
  EXPECT_EQ(ParseTag(tag.c_str(), 0, result.data()), 1) << name;
  ASSERT_TRUE(result.Terminated()) << name;
  EXPECT_EQ(result.Text(), expected) << name;
}

TEST_F(ParseTagTest, ExpansionLargerThanHostBuffer) {
  const std::string title(639, 'T');
  fixture::StartPlayer(PlayerKindWinamp3, "1. A - " + title + " (Winamp3)");
  const std::string eightTitles = Repeat("%title ", 8);  // 8 x 640 characters
  struct Case {
    const char* name;
    std::string tag;
    std::string advertTemplate;
    std::string expected;
  } cases[] = {
      {"the stored template", "(!XSONG)", eightTitles, Repeat(title + " ", 7).substr(0, 4095)},
      // The tag's ")" is no part of the text: an inline template keeps all that fits.
      {"an inline template", "(!XSONG" + eightTitles + ")", "",
       Repeat(title + " ", 7).substr(0, 4095)},
      {"a 100,000-character inline template", "(!XSONG" + std::string(100000, 'x') + ")", "",
       std::string(4095, 'x')},
      {"a template of exactly 4095 characters", "(!XSONG)", std::string(4095, 'y'),
       std::string(4095, 'y')},
  };
  for (const Case& c : cases) {
    ExpectSongTag(c.name, c.tag, c.advertTemplate, c.expected);
  }
}

// Song data never becomes a host command: a '/' that a song field puts first gets a space.
TEST_F(ParseTagTest, SongDataBeginningWithAHostCommand) {
  struct Case {
    const char* name;
    std::string caption;
    std::string tag;
    std::string advertTemplate;
    std::string expected;
  } cases[] = {
      {"a title beginning with \"/dropfile \"", "7. /dropfile C:\\secret.txt (Winamp3)",
       "(!XSONG%title)", "", " /dropfile C:\\secret.txt"},
      {"a title beginning with \"/nick \"", "7. /nick Evil (Winamp3)", "(!XSONG%title)", "",
       " /nick Evil"},
      {"the stored template, a title beginning with \"/nick \"", "7. /nick Evil (Winamp3)",
       "(!XSONG)", "%title", " /nick Evil"},
      {"an artist beginning with \"/\"", "1. /dropfile x - Song (Winamp3)", "(!XSONG%songname)", "",
       " /dropfile x - Song"},
      {"the template's own leading \"/\" stays", "7. /nick Evil (Winamp3)",
       "(!XSONG/me plays %title)", "", "/me plays /nick Evil"},
      {"a '/' of the template after an empty field stays", "7. Song (Winamp3)",
       "(!XSONG%artist/me plays %title)", "", "/me plays Song"},
      {"an expansion past the host buffer beginning with '/'",
       "7. /" + std::string(638, 'n') + " (Winamp3)", "(!XSONG)", Repeat("%title ", 7),
       (" " + Repeat("/" + std::string(638, 'n') + " ", 7)).substr(0, 4095)},
  };
  for (const Case& c : cases) {
    sim::Reset();
    fixture::StartPlayer(PlayerKindWinamp3, c.caption);
    ExpectSongTag(c.name, c.tag, c.advertTemplate, c.expected);
  }
}

// A player that has stopped answering is sent one synchronous message per tag: the first
// wait runs out, every answer not had counts as 0, and the next tag asks again.
TEST_F(ParseTagTest, HungPlayerSongTag) {
  for (PlayerKind kind : {PlayerKindWinamp2, PlayerKindWinamp3, PlayerKindMusicMatch}) {
    sim::Reset();
    fixture::PlayerAnswers answers;
    answers.positionMs = 61000;
    answers.lengthSeconds = 200;
    answers.sampleRateKhz = 44;
    answers.bitrateKbps = 128;
    HWND window = fixture::StartPlayer(kind, "1. Artist - Title - Player", answers);
    sim::SetHung(window, true);
    std::string what = std::string("player ") + fixture::WindowClassOf(kind);
    for (int command = 1; command <= 2; ++command) {
      std::string when = what + ", command " + std::to_string(command);
      sim::ClearMessages(window);
      fixture::HostBuffer result;
      EXPECT_EQ(ParseTag("(!XSONG%elapsed|%length|%khz|%kbit)", 0, result.data()), 1) << when;
      EXPECT_EQ(result.Text(), "0:00|0:00|0|0") << when;
      fixture::ExpectSequence(when, sim::Messages(window), fixture::kPositionQuery);
    }
    // Once it answers again, it is asked everything.
    sim::SetHung(window, false);
    fixture::HostBuffer result;
    EXPECT_EQ(ParseTag("(!XSONG%elapsed|%length|%khz|%kbit)", 0, result.data()), 1) << what;
    EXPECT_EQ(result.Text(), "1:01|3:20|44|128") << what << ", answering again";
  }
}

}  // namespace
