// The command dispatcher: which word runs which command.
#include "player/transport_control.h"
#include "plugin/command_table.h"
#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "text/bounded_text.h"

namespace {

const char kNoPlayerForTransportBox[] = "Winamp window could not be found!";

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
  int own = FindOwnCommand(word);
  if (own < 0) return 0;
  OwnCommandTable[own].run(arguments, result);
  return 1;
}
