#include <cstring>
#include <string>

#include "plugin/host_interface.h"
#include "support/plugin_fixture.h"

namespace {

class ParseTagTest : public PluginTest {
 protected:
  // Returns what ParseTag answered and the result buffer up to its terminator, or the whole
  // sentinel when it was left untouched.
  int Call(const char* tag, std::string& text) {
    buffer_.assign(kHostResultCapacity, '\xAB');
    int handled = ParseTag(tag, 0, &buffer_[0]);
    text = buffer_.substr(0, buffer_.find('\0'));
    return handled;
  }
  std::string buffer_;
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
  };
  for (const TagCase& c : cases) {
    std::string text;
    EXPECT_EQ(Call(c.tag, text), c.handled) << c.tag;
    EXPECT_EQ(text, c.result) << c.tag;
  }
  EXPECT_STREQ(PluginState.advertTemplate, "Now: %songname") << "the template is not changed";
}

TEST_F(ParseTagTest, OtherTagsLeaveTheBufferUntouched) {
  fixture::StartPlayer(PlayerKindWinamp3, "1. Band - Tune (Winamp3)");
  for (const char* tag : {"(!XSONX)", "(!XSON", "", "(!OTHER)", "XSONG)", "(XSONG)", "(!XS0NG)"}) {
    std::string text;
    EXPECT_EQ(Call(tag, text), 0) << "\"" << tag << "\"";
    EXPECT_EQ(buffer_, std::string(kHostResultCapacity, '\xAB')) << "\"" << tag << "\"";
  }
}

TEST_F(ParseTagTest, NoPlayerGivesTheNote) {
  std::string text;
  EXPECT_EQ(Call("(!XSONG)", text), 1);
  EXPECT_EQ(text, "[Winamp window not found]");
  EXPECT_EQ(Call("(!XSONG%title)", text), 1);
  EXPECT_EQ(text, "[Winamp window not found]");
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
  EXPECT_LT(text.size(), size_t(kHostResultCapacity));
  EXPECT_EQ(text.substr(0, 639), std::string(639, 'T'));
}

}  // namespace
