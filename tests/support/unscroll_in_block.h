// UnscrollCaption run on a copy of a text in a heap block of exactly its size with the NUL,
// so that AddressSanitizer reports any byte read or written past the terminator.
#pragma once

#include <string>

namespace fixture {

struct Unscrolled {
  bool changed;      // what UnscrollCaption answered
  std::string text;  // the block's text afterwards
  bool terminated;   // a NUL is still within the block
};

Unscrolled UnscrollInBlock(const std::string& text);

}  // namespace fixture
