// The plug-in's catalogue: its name, its command rows and its tag row, which the host
// asks for with PublishInfo and lists in its menus.
#pragma once

#include "songticker-host/plugin_exports.h"

// Calls PublishInfo with host-owned buffers filled with the sentinel 0xAB and prints
// what it wrote: "publish:" with its result, "name:", "commands:" with the count, one
// "command:" line a filled row, "tags:" and "tag:". When dumpDirectory is not null the
// three buffers are also written there as name.bin (kNameBufferBytes), commands.bin and
// tags.bin (kInfoListBytes each). Returns false when the DLL has no PublishInfo or a dump
// cannot be written.
bool PublishCatalogue(const PluginExports& plugin, const char* dumpDirectory);

// Both lists are laid out alike: a 32-bit count at 0, then 50 description slots of 128
// bytes from offset 4, 50 command (or tag) slots of 128 bytes from offset 6404, and 50
// parameter-hint slots of 256 bytes from offset 12804.
const int kInfoRows = 50;
const int kDescriptionOffset = 4;
const int kCommandOffset = 6404;
const int kHintOffset = 12804;
const int kShortSlot = 128;
const int kHintSlot = 256;
const int kInfoListBytes = kHintOffset + kInfoRows * kHintSlot;
const int kNameBufferBytes = 256;
const unsigned char kSentinel = 0xAB;
