#include "plugin/command_handlers.h"
#include "plugin/host_interface.h"

namespace {

const char kConfigNotice[] = "Use /xstsetnick and /xstsetsong to configure this C++ version!";

}  // namespace

// There is no settings dialog: the notice points to the two template commands.
void ConfigCommand(const char*, char* result) {
  result[0] = '\0';
  MessageBoxA(nullptr, kConfigNotice, kBoxCaption, MB_OK);
}
