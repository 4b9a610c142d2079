#include "tests/support/sentinel_block.h"

#include <cstdlib>
#include <cstring>

#include "plugin/host_interface.h"
#include "tests/support/setup_failure.h"

namespace fixture {

SentinelBlock::SentinelBlock(size_t size)
    : bytes_(static_cast<char*>(std::malloc(size == 0 ? 1 : size))), size_(size) {
  if (bytes_ == nullptr) SetupFailed("no memory for a block of %zu bytes", size);
  std::memset(bytes_, kSentinel, size);
}

SentinelBlock::~SentinelBlock() { std::free(bytes_); }

bool SentinelBlock::Untouched() const {
  for (size_t i = 0; i < size_; ++i)
    if (bytes_[i] != kSentinel) return false;
  return true;
}

bool SentinelBlock::Terminated() const { return fixture::Terminated(bytes_, size_); }

std::string SentinelBlock::Text() const {
  const void* end = std::memchr(bytes_, '\0', size_);
  if (end == nullptr) return "<unterminated>";
  return std::string(bytes_, static_cast<size_t>(static_cast<const char*>(end) - bytes_));
}

std::string SentinelBlock::Result() const { return Untouched() ? "<untouched>" : Text(); }

long SentinelBlock::FirstWrittenAfterText() const {
  const void* end = std::memchr(bytes_, '\0', size_);
  if (end == nullptr) return -1;
  for (size_t i = static_cast<size_t>(static_cast<const char*>(end) - bytes_) + 1; i < size_; ++i)
    if (bytes_[i] != kSentinel) return static_cast<long>(i);
  return -1;
}

HostBuffer::HostBuffer() : SentinelBlock(kHostResultWidth) {}

bool Terminated(const char* field, size_t width) {
  return std::memchr(field, '\0', width) != nullptr;
}

}  // namespace fixture
