// "/xstsetsong" and "/xstsetnick": replace a stored template, or show its help.
#include "plugin/command_handlers.h"
#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "plugin/settings_file.h"
#include "text/bounded_text.h"

namespace {

// Lines 4 to 13 of both help texts; each help is thirteen lines joined by '\n', with none
// after the last.
#define SONG_TAG_HELP_LINES            \
  "%title - Song title\n"              \
  "%artist - Song artist\n"            \
  "%songname - Song name\n"            \
  "%kbit - KBPS\n"                     \
  "%khz - KiloHertz\n"                 \
  "%length - Length of current song\n" \
  "%elapsed - Time elapsed\n"          \
  "%filename - Complete filename\n"    \
  "%basename - filename\n"             \
  "%fsize - Size (in MB)"

const char kSongHelp[] =
    "/xstsetsong set's your standard advertisement text\n"
    "Usage: /xstsetsong <text>\n"
    "Tags you can use in <text>:\n" SONG_TAG_HELP_LINES;

const char kNickHelp[] =
    "/xstsetnick set's your standard advertisement nick\n"
    "Usage: /xstsetnick <nick>\n"
    "Tags you can use in <nick>:\n" SONG_TAG_HELP_LINES;

#undef SONG_TAG_HELP_LINES

// A non-empty argument replaces the template, cut to the field's 4095 characters, marks it
// as set by this process and is stored at once; whether the file could be written is not
// told (the template stays in memory either way). An empty argument changes nothing and
// shows the help. The result is empty in both cases.
void SetTemplate(char (&field)[kTemplateWidth], bool& set, const char* help, const char* arguments,
                 char* result) {
  if (arguments[0] != '\0') {
    CopyText(field, sizeof field, arguments);
    set = true;
    WriteSettings();
  } else {
    MessageBoxA(nullptr, help, kBoxCaption, MB_OK);
  }
  result[0] = '\0';
}

}  // namespace

void SetSongCommand(const char* arguments, char* result) {
  SetTemplate(PluginState.advertTemplate, PluginState.advertTemplateSet, kSongHelp, arguments,
              result);
}

void SetNickCommand(const char* arguments, char* result) {
  SetTemplate(PluginState.nickTemplate, PluginState.nickTemplateSet, kNickHelp, arguments, result);
}
