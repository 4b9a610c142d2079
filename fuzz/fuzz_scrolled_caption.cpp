// Winamp's scrolled caption turned back into the caption it scrolls. For any caption the
// result is what the reference model, which builds the frames, finds, nothing past the caption's
// NUL is read or written, and a text changes only by getting shorter. For a caption without
// '*' (so that no piece of it can be taken for the separator), every frame of its scroll
// gives the caption back.
//
// Input: NUL-separated parts: the caption, then a frame position p in decimal (taken modulo
// the length of the caption without its '*').
#include <cstring>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "player/scrolled_caption.h"
#include "tests/support/reference_model.h"
#include "tests/support/sentinel_block.h"
#include "tests/support/text_helpers.h"
#include "tests/support/unscroll_in_block.h"

namespace {

// The frames built below, as the player shows them.
const std::string kSeparator = " *** ";
const char* const kFrameBStarts[] = {" *** ", "*** ", "** "};

using fixture::Unscrolled;

Unscrolled Unscroll(const std::string& text) {
  Unscrolled result = fixture::UnscrollInBlock(text);
  fuzz::Require(result.terminated, "no NUL left in the caption %s", fixture::Show(text).c_str());
  return result;
}

void RequireReference(const std::string& caption) {
  Unscrolled result = Unscroll(caption);
  std::string expected = caption;
  bool frame = model::UnscrolledCaption(caption, expected);
  fuzz::Require(result.changed == frame && result.text == expected,
                "caption %s: expected %s %s, got %s %s", fixture::Show(caption).c_str(),
                frame ? "a frame of" : "unchanged", fixture::Show(expected).c_str(),
                result.changed ? "a frame of" : "unchanged", fixture::Show(result.text).c_str());
  fuzz::Require(result.changed == (result.text.size() < caption.size()),
                "caption %s: changed %d but %zu characters became %zu",
                fixture::Show(caption).c_str(), result.changed, caption.size(), result.text.size());
}

void RequireFrameGives(const std::string& frame, const std::string& caption) {
  Unscrolled result = Unscroll(frame);
  fuzz::Require(result.text == caption && result.changed == (frame != caption),
                "frame %s of %s gave %s (changed %d)", fixture::Show(frame).c_str(),
                fixture::Show(caption).c_str(), fixture::Show(result.text).c_str(), result.changed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> parts = fuzz::SplitParts(data, size, 2);
  const std::string& caption = parts[0];
  RequireReference(caption);

  std::string plain;
  for (char c : caption) {
    if (c != '*') plain += c;
  }
  if (plain.empty()) return 0;
  size_t chosen = static_cast<uint32_t>(fuzz::ParseNumber(parts[1])) % plain.size();
  for (size_t p : {size_t{0}, plain.size() - 1, chosen}) {
    RequireFrameGives(plain.substr(p) + kSeparator + plain, plain);
  }
  for (const char* start : kFrameBStarts) RequireFrameGives(start + plain + kSeparator, plain);
  RequireFrameGives(plain, plain);
  return 0;
}
