#include "tests/support/unscroll_in_block.h"

#include <cstring>

#include "player/scrolled_caption.h"
#include "tests/support/sentinel_block.h"

namespace fixture {

Unscrolled UnscrollInBlock(const std::string& text) {
  SentinelBlock block(text.size() + 1);
  std::memcpy(block.data(), text.c_str(), text.size() + 1);
  bool changed = UnscrollCaption(block.data());
  return {changed, block.Text(), block.Terminated()};
}

}  // namespace fixture
