#include "plugin/command_table.h"

#include "plugin/command_handlers.h"
#include "text/bounded_text.h"

// Tried in this order after the transport commands; the catalogue lists the listed rows in
// the same order, before the transport commands. "/xlconfig" is taken but not listed.
// clang-format off
const OwnCommand OwnCommandTable[kOwnCommandCount] = {
    // word          handler          listed  label                        parameter hint
    {"/xlconfig",    ConfigCommand,   false,  "",                          ""},
    {"/xstsong",     SongCommand,     true,   "Advertise Song",            ""},
    {"/xstsetsong",  SetSongCommand,  true,   "Change Advertise text",     "text"},
    {"/xstnick",     NickCommand,     true,   "Nickname Song",             ""},
    {"/xstsetnick",  SetNickCommand,  true,   "Change Nickname Song Text", ""},
    {"/xstoldnick",  OldNickCommand,  true,   "Restore Nickname",          ""},
    {"/xstsendsong", SendSongCommand, true,   "Send current song",         ""},
    {"/xstad",       AdvertCommand,   true,   "Advertise Plugin",          ""},
};
// clang-format on

int FindOwnCommand(const char* word) {
  for (int i = 0; i < kOwnCommandCount; ++i)
    if (SameWordIgnoringCase(word, OwnCommandTable[i].word)) return i;
  return -1;
}
