/*
 * Gives out addresses of strings that another process will read, in plain buffers or in memory
 * laid out so that the read fails or finds no end. PrepareAnswerMemory has to run first with the
 * same mode, because for the modes with a fixed address PlaceString only hands back the pointer
 * stored then. The other modes place the text anew at each ask. Both functions work on the one
 * static memory object, whose buffers and blocks are indexed by StringPair.
 */
#include "fakeplayer/answer_memory.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const size_t kBufferBytes = 64 * 1024;
const size_t kRegionBytes = 128 * 1024;  // reserved for each region set up at start
const size_t kFillBytes = 64 * 1024;     // no terminator in this many bytes, at least
const size_t kEdgeTailBytes = 64;
const char kFill = 'A';  // non-zero as a byte and, doubled, as a wide character (U+4141)

struct AnswerMemory {
  std::vector<char> buffers[2];  // one a pair, as the player shares them
  void* blocks[2] = {};          // freed, no-access, edge: the pair's block of the last ask
  char* noAccess = nullptr;
  char* unterminated = nullptr;
  char* unterminatedEdge = nullptr;
};
AnswerMemory memory;

size_t PageSize() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

// RoundUp(5000, 4096) is 8192, while an exact multiple such as 4096 stays as it is.
size_t RoundUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

LRESULT Address(const void* at) { return static_cast<LRESULT>(reinterpret_cast<UINT_PTR>(at)); }

// A committed, writable block of its own for pair, in place of the pair's last one.
char* NewBlock(StringPair pair, size_t bytes) {
  // Released only at the pair's next ask, because the other process reads the block after its
  // address has been answered.
  if (memory.blocks[pair] != nullptr) VirtualFree(memory.blocks[pair], 0, MEM_RELEASE);
  memory.blocks[pair] = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  return static_cast<char*>(memory.blocks[pair]);
}

bool Protect(void* at, size_t bytes, DWORD protection) {
  // VirtualProtect fails without a place for the old protection, so the variable is needed though
  // its value is not used.
  DWORD before = 0;
  return VirtualProtect(at, bytes, protection, &before) != 0;
}

// The pair's shared buffer holding text at offset (0, or 1 for an odd address).
LRESULT PlaceShared(StringPair pair, const void* text, size_t size, size_t offset) {
  std::vector<char>& buffer = memory.buffers[pair];
  // The first ask already takes the full 64 KiB, so later texts up to that size keep the same
  // address. Growing may move the buffer and leave addresses answered earlier pointing at nothing.
  if (buffer.size() < size + offset)
    buffer.resize(size + offset > kBufferBytes ? size + offset : kBufferBytes);
  std::memcpy(buffer.data() + offset, text, size);
  return Address(buffer.data() + offset);
}

LRESULT PlaceFreed(const void* text, size_t size) {
  // Pages of its own rather than heap memory, since a freed heap block may well stay readable.
  void* block = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (block == nullptr) return 0;
  std::memcpy(block, text, size);
  VirtualFree(block, 0, MEM_RELEASE);
  return Address(block);
}

LRESULT PlaceEdge(StringPair pair, const void* text, size_t size) {
  size_t page = PageSize();
  size_t readable = RoundUp(size, page);
  char* block = NewBlock(pair, readable + page);
  if (block == nullptr) return 0;
  // Places the text so that its last byte is the last readable one. With 4096-byte pages, 10 bytes
  // give readable = 4096 and start at offset 4086, and the page at offset 4096 is then closed. A
  // wide string has an even size, so its address stays even.
  char* at = block + readable - size;
  std::memcpy(at, text, size);
  return Protect(block + readable, page, PAGE_NOACCESS) ? Address(at) : 0;
}

std::string Describe(const char* format, const void* at, size_t a, size_t b) {
  char line[200];
  // The casts match the %u in the formats; size_t is wider than unsigned in a 64-bit build.
  std::snprintf(line, sizeof line, format, at, static_cast<unsigned>(a), static_cast<unsigned>(b));
  return line;
}

// A region of kRegionBytes reserved, its first bytes committed and filled with kFill;
// the rest stays reserved, not committed. Null when the memory cannot be had.
char* FilledRegion(size_t committed) {
  // The whole region is reserved first so that no other allocation can land behind the filled part
  // and make a read past it succeed.
  void* region = VirtualAlloc(nullptr, kRegionBytes, MEM_RESERVE, PAGE_NOACCESS);
  if (region == nullptr) return nullptr;
  if (VirtualAlloc(region, committed, MEM_COMMIT, PAGE_READWRITE) == nullptr) {
    VirtualFree(region, 0, MEM_RELEASE);
    return nullptr;
  }
  // Callers that take access away do so after this, since the fill needs writable pages.
  std::memset(region, kFill, committed);
  return static_cast<char*>(region);
}

}  // namespace

bool PrepareAnswerMemory(HostileMode mode, std::string& describe, std::string& error) {
  describe.clear();
  size_t page = PageSize();
  // With 4096-byte pages this is 69632 of the region's 131072 bytes, which leaves 61440 reserved.
  size_t filled = kFillBytes + page;
  if (mode == HostileNoAccess) {
    memory.noAccess = FilledRegion(filled);
    if (memory.noAccess == nullptr || !Protect(memory.noAccess, filled, PAGE_NOACCESS)) {
      error = "cannot set up the unreadable string";
      return false;
    }
    describe = Describe("%p: %u PAGE_NOACCESS bytes without a 0, then %u reserved, not committed",
                        memory.noAccess, filled, kRegionBytes - filled);
  } else if (mode == HostileUnterminated) {
    memory.unterminated = FilledRegion(filled);
    if (memory.unterminated == nullptr) {
      error = "cannot set up the unterminated string";
      return false;
    }
    describe = Describe("%p: %u readable bytes without a 0, then %u reserved, not committed",
                        memory.unterminated, filled, kRegionBytes - filled);
  } else if (mode == HostileUnterminatedEdge) {
    char* region = FilledRegion(page + kFillBytes);
    // Only the pages after the first are closed; the first stays readable for the tail used below.
    if (region == nullptr || !Protect(region + page, kFillBytes, PAGE_NOACCESS)) {
      error = "cannot set up the unterminated string before unreadable pages";
      return false;
    }
    // With 4096-byte pages this is offset 4032: a reader gets 64 bytes, or 32 wide characters,
    // before it meets the closed pages.
    memory.unterminatedEdge = region + page - kEdgeTailBytes;
    describe = Describe(
        "%p: %u readable bytes without a 0, then %u PAGE_NOACCESS bytes without a 0, then "
        "reserved, not committed",
        memory.unterminatedEdge, kEdgeTailBytes, kFillBytes);
  }
  return true;
}

LRESULT PlaceString(StringPair pair, const void* text, size_t size, HostileMode mode) {
  // Two zero bytes serve both pairs: the wide terminator takes both, the ANSI one only the first.
  static const char kTerminator[2] = {0, 0};
  switch (mode) {
    case HostileOne:
      return 1;
    case HostileEmpty:
      return PlaceShared(pair, kTerminator, pair == PairWide ? 2 : 1, 0);
    case HostileOdd:
      // The buffer itself starts at an even address, so offset 1 makes the wide string's address
      // odd.
      return PlaceShared(pair, text, size, pair == PairWide ? 1 : 0);
    case HostileFreed:
      return PlaceFreed(text, size);
    case HostileNoAccess:
      // Here and in the next two cases text and size are ignored: the answer is the region set up
      // at the start.
      return Address(memory.noAccess);
    case HostileUnterminated:
      return Address(memory.unterminated);
    case HostileUnterminatedEdge:
      return Address(memory.unterminatedEdge);
    case HostileEdge:
      return PlaceEdge(pair, text, size);
    case HostileNone:
    case HostileFirst:
    case HostileMismatch:
      break;
  }
  return PlaceShared(pair, text, size, 0);
}
