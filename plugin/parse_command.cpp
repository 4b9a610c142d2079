// The command dispatcher: which word runs which command.
#include "player/transport_control.h"
#include "plugin/command_handlers.h"
#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "text/bounded_text.h"

namespace {

const char kNoPlayerForTransportBox[] = "Winamp window could not be found!";

struct CommandRow {
  const char* word;  // as the user types it, with the leading '/'
  void (*run)(const char* arguments, char* result);
};

// Tried after the transport commands, in this order; the first whole-word match wins.
// "/xlconfig" is accepted here but not listed in the catalogue.
const CommandRow kCommandTable[] = {
    {"/xlconfig", ConfigCommand},      {"/xstsong", SongCommand},
    {"/xstsetsong", SetSongCommand},   {"/xstnick", NickCommand},
    {"/xstsetnick", SetNickCommand},   {"/xstoldnick", OldNickCommand},
    {"/xstsendsong", SendSongCommand}, {"/xstad", AdvertCommand},
};

}  // namespace

// word is compared whole, letters A to Z in any case. Returns 1 for every word of ours,
// whatever the command achieved, and 0 for any other word with result left untouched. A
// null word, argument text or result buffer is answered 0 before anything is done.
extern "C" int WINAPI ParseCommand(const char* word, const char* arguments, DWORD, char* result) {
  if (word == nullptr || arguments == nullptr || result == nullptr) return 0;
  int transport = FindTransportCommand(word);
  if (transport >= 0) {
    PlayerWindow player = FindAndRecordPlayer();
    if (!SendTransportCommand(player, transport))
      MessageBoxA(nullptr, kNoPlayerForTransportBox, kBoxCaption, MB_OK);
    return 1;
  }
  for (const CommandRow& row : kCommandTable) {
    if (SameWordIgnoringCase(word, row.word)) {
      row.run(arguments, result);
      return 1;
    }
  }
  return 0;
}
