// Calling ParseCommand as the host does, with a result buffer full of the sentinel byte, and
// reading back everything the call did: its answer, the buffer and the boxes it showed.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sim/sim_desktop.h"
#include "plugin/host_interface.h"

namespace fixture {

const char kSentinel = static_cast<char>(0xAB);

// What one ParseCommand call left behind.
struct CommandOutcome {
  int returned = -1;
  // Every byte of the result buffer is still the sentinel.
  bool untouched = false;
  // The text from the buffer's start up to its NUL (meaningful when !untouched).
  std::string text;
  bool terminated = false;
  // First byte after the terminator that is no longer the sentinel; -1 when none.
  long writtenAfterText = -1;
  // Texts of the boxes shown during the call, in order.
  std::vector<std::string> boxes;
  // Every box had no owner, the caption "SongTicker" and MB_OK.
  bool boxesWellFormed = true;
};

inline CommandOutcome RunCommand(const char* word, const char* arguments) {
  std::vector<char> buffer(kHostResultCapacity, kSentinel);
  size_t boxesBefore = sim::MessageBoxes().size();
  CommandOutcome outcome;
  outcome.returned = ParseCommand(word, arguments, 0, buffer.data());

  outcome.untouched = true;
  for (char c : buffer)
    if (c != kSentinel) outcome.untouched = false;
  const void* end = std::memchr(buffer.data(), '\0', buffer.size());
  outcome.terminated = end != nullptr;
  size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - buffer.data()) : 0;
  outcome.text.assign(buffer.data(), length);
  if (end != nullptr) {
    for (size_t i = length + 1; i < buffer.size(); ++i) {
      if (buffer[i] != kSentinel) {
        outcome.writtenAfterText = static_cast<long>(i);
        break;
      }
    }
  }

  const std::vector<sim::MessageBoxRecord>& boxes = sim::MessageBoxes();
  for (size_t i = boxesBefore; i < boxes.size(); ++i) {
    outcome.boxes.push_back(boxes[i].text);
    if (boxes[i].owner != nullptr || boxes[i].caption != kBoxCaption || boxes[i].style != MB_OK)
      outcome.boxesWellFormed = false;
  }
  return outcome;
}

// Control bytes as \xNN so that a failure message shows what came.
inline std::string Visible(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

inline std::string Joined(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (size_t i = 0; i < texts.size(); ++i) out += (i ? ", \"" : "\"") + Visible(texts[i]) + "\"";
  return out + "]";
}

// What a call should have left: the answer, the result buffer untouched or holding text
// (written whole with nothing after its terminator), and the boxes shown.
struct Expected {
  int returned;
  bool untouched;
  std::string text;
  std::vector<std::string> boxes;
};

inline void CheckOutcome(const std::string& caseName, const CommandOutcome& got,
                         const Expected& want) {
  EXPECT_EQ(got.returned, want.returned) << caseName << ": expected ParseCommand to return "
                                         << want.returned << ", got " << got.returned;
  if (want.untouched) {
    EXPECT_TRUE(got.untouched) << caseName
                               << ": expected the result buffer untouched, it begins with \""
                               << Visible(got.text) << "\"";
  } else {
    EXPECT_FALSE(got.untouched) << caseName << ": expected \"" << Visible(want.text)
                                << "\", the result buffer was left untouched";
    EXPECT_TRUE(got.terminated) << caseName << ": no terminator in the result buffer";
    EXPECT_EQ(Visible(got.text), Visible(want.text))
        << caseName << ": result text (" << got.text.size() << " chars, expected "
        << want.text.size() << ")";
    EXPECT_EQ(got.writtenAfterText, -1)
        << caseName << ": byte " << got.writtenAfterText << " after the terminator was written";
  }
  EXPECT_EQ(Joined(got.boxes), Joined(want.boxes)) << caseName << ": message boxes";
  EXPECT_TRUE(got.boxesWellFormed)
      << caseName << ": a box lacked caption \"SongTicker\", MB_OK or a null owner";
}

}  // namespace fixture
