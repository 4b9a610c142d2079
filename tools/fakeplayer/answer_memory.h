// Where the fake player keeps the strings whose addresses it answers to queries 211-214,
// read by other processes with ReadProcessMemory, and the broken memory of --hostile.
//
// As Winamp does, 211 and 212 share one buffer and 213 and 214 another: each ask writes
// over what the last one of its pair left there, so a reader takes one string before it
// asks for the next. The buffers are heap blocks of 64 KiB that stay where they are unless
// a longer string makes one grow.
//
// What --hostile does to an answer (P is the page size, 4 KiB; "fill" is 'A' bytes, as
// wide characters U+4141, never a terminator):
//   one                1 instead of an address
//   empty              the address of an empty string (the terminator alone)
//   odd                213/214: the right wide string, placed at an odd address (211/212
//                      as ever)
//   freed              the right string in a block of its own that is released
//                      (VirtualFree, MEM_RELEASE) before the answer: the address is free,
//                      reserved by nothing
//   no-access          the start of 64 KiB + P of fill in committed PAGE_NOACCESS pages;
//                      the rest of its 128 KiB region is reserved, not committed
//   unterminated       the start of 64 KiB + P of fill in committed, readable pages; the
//                      rest of its 128 KiB region is reserved, not committed
//   unterminated-edge  64 bytes of fill at the end of a readable page, then 64 KiB of
//                      fill in PAGE_NOACCESS pages, then reserved, not committed memory
//   edge               the right string, its terminator in the last bytes of a readable
//                      page, a PAGE_NOACCESS page right after it: a reader that reads past
//                      the terminator reads into memory it cannot read
//   first, mismatch    the addresses as ever; player_window.h says what text they hold
// no-access, unterminated and unterminated-edge are set up at start and answer the same
// address whatever the query. freed and edge make a block anew at each ask (edge releases
// the pair's block of the ask before).
//
// Under Wine, ReadProcessMemory reads what Windows refuses to: PAGE_NOACCESS pages as they
// hold, reserved and released memory as zeros. So no unreadable page holds a terminator
// where it would end a string: a reader meets a failed read under Windows, a string with
// no terminator within 64 KiB under Wine (freed: an empty one), and either way must fall
// back.
#pragma once

#include <windows.h>

#include <string>

#include "fakeplayer/player_options.h"

enum StringPair { PairAnsi, PairWide };  // 211/212, 213/214

// Sets up what mode needs for the whole run (unterminated, unterminated-edge). False, with
// a message in error, when the memory cannot be had; describe gets a line for the log
// saying where the memory lies (empty when the mode needs none at start).
bool PrepareAnswerMemory(HostileMode mode, std::string& describe, std::string& error);

// Puts text (size bytes, its terminator included) where mode says for pair and gives the
// address the query answers (1 for HostileOne). 0 when memory cannot be had.
LRESULT PlaceString(StringPair pair, const void* text, size_t size, HostileMode mode);
