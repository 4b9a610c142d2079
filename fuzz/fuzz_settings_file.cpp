// The settings file's bytes, as a user, another program or a broken disk may leave them:
// both templates come out terminated within their fields, as the file says, and writing
// them and reading them back gives the same two templates.
//
// Input: the file's bytes, whole.
#include <cstring>

#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "plugin/settings_file.h"
#include "support/fuzz_support.h"
#include "tests/support/reference_model.h"

namespace {

void RequireTemplate(const char* name, const char* field, const std::string& expected,
                     const std::string& file, const char* when) {
  fuzz::Require(std::memchr(field, '\0', kTemplateWidth) != nullptr,
                "%s not terminated within %d bytes %s; file %s", name, kTemplateWidth, when,
                fuzz::Show(file).c_str());
  fuzz::Require(expected == field, "%s %s: expected %s, got %s; file %s", name, when,
                fuzz::Show(expected).c_str(), fuzz::Show(field).c_str(), fuzz::Show(file).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetPlugin();
  std::string file(reinterpret_cast<const char*>(data), size);
  fuzz::WriteFileBytes(fuzz::SettingsPath(), file);
  fuzz::StartPlugin(nullptr);  // reads the settings

  std::string advert, nick;
  model::ExpectedTemplates(file, advert, nick);
  RequireTemplate("advertTemplate", PluginState.advertTemplate, advert, file, "after reading");
  RequireTemplate("nickTemplate", PluginState.nickTemplate, nick, file, "after reading");

  int status = Uninitialize();  // writes the settings
  fuzz::Require(status == 0, "Uninitialize answered %d; file %s", status, fuzz::Show(file).c_str());
  std::string written = fuzz::ReadFileBytes(fuzz::SettingsPath());
  std::string expectedBytes = advert + std::string(1, '\0') + nick + std::string(1, '\0');
  fuzz::Require(written == expectedBytes, "written: expected %s, got %s; file %s",
                fuzz::Show(expectedBytes).c_str(), fuzz::Show(written).c_str(),
                fuzz::Show(file).c_str());
  fuzz::Require(!fuzz::FileExists(fuzz::ModuleDirectory() + "SongTicker.tmp"),
                "the temporary file remains; file %s", fuzz::Show(file).c_str());

  // The next start gives back what was written.
  std::memset(PluginState.advertTemplate, 0xAB, sizeof PluginState.advertTemplate);
  std::memset(PluginState.nickTemplate, 0xAB, sizeof PluginState.nickTemplate);
  ReadSettings();
  RequireTemplate("advertTemplate", PluginState.advertTemplate, advert, file,
                  "after the round trip");
  RequireTemplate("nickTemplate", PluginState.nickTemplate, nick, file, "after the round trip");
  return 0;
}
