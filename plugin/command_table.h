// The plug-in's own chat commands: the words the dispatcher takes after the transport
// commands, the handler each runs, and what the catalogue lists of them.
#pragma once

// One command word and its place in the host's command list.
struct OwnCommand {
  const char* word;                                  // as the user types it, with the leading '/'
  void (*run)(const char* arguments, char* result);  // one of command_handlers.h
  bool listed;                                       // shown in the host's command list
  const char* label;                                 // its description there
  const char* parameterHint;                         // its parameter hint there
};

const int kOwnCommandCount = 8;
extern const OwnCommand OwnCommandTable[kOwnCommandCount];

// The row whose word equals word (letters A to Z in any case), or -1.
int FindOwnCommand(const char* word);
