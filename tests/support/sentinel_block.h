// Output buffers as the plug-in's callers hand them over, watched byte for byte: a heap block
// of exactly the buffer's size (so that AddressSanitizer reports a write one byte past it),
// every byte the sentinel before the call, so that a check can tell each written byte from
// an untouched one.
#pragma once

#include <cstddef>
#include <string>

#include "player/song_info.h"

namespace fixture {

// The byte every watched buffer is filled with before a call.
const char kSentinel = static_cast<char>(0xAB);

// size bytes on the heap, each kSentinel. The block owns its memory; it is neither copied nor
// moved, so a pointer handed to the plug-in stays valid for the block's life.
class SentinelBlock {
 public:
  explicit SentinelBlock(size_t size);
  ~SentinelBlock();
  SentinelBlock(const SentinelBlock&) = delete;
  SentinelBlock& operator=(const SentinelBlock&) = delete;

  char* data() { return bytes_; }
  const char* data() const { return bytes_; }
  size_t size() const { return size_; }

  // Every byte is still the sentinel.
  bool Untouched() const;
  // A NUL lies within the block.
  bool Terminated() const;
  // The bytes before the first NUL; "<unterminated>" when the block holds no NUL.
  std::string Text() const;
  // "<untouched>" when every byte is still the sentinel, else Text().
  std::string Result() const;
  // Index of the first byte after the text's NUL that is no longer the sentinel; -1 when
  // there is none, or no NUL at all.
  long FirstWrittenAfterText() const;

 private:
  char* bytes_;
  size_t size_;
};

// The host's result buffer: kHostResultWidth bytes, as the plug-in takes it to hold.
class HostBuffer : public SentinelBlock {
 public:
  HostBuffer();
};

// A song record alone in a heap block of exactly its size, every byte the sentinel.
class HeapSong {
 public:
  HeapSong() : block_(sizeof(SongInfo)) {}
  SongInfo* song() { return reinterpret_cast<SongInfo*>(block_.data()); }

 private:
  SentinelBlock block_;
};

// A NUL lies within the first width bytes of field.
bool Terminated(const char* field, size_t width);

}  // namespace fixture
