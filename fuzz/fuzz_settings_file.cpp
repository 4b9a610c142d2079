// The settings file's bytes, as a user, another program or a broken disk may leave them:
// both templates come out terminated within their fields, as the file says, and writing
// them and reading them back gives the same two templates.
//
// Input: the file's bytes, whole.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "plugin/host_interface.h"
#include "plugin/plugin_state.h"
#include "plugin/settings_file.h"
#include "tests/support/expected_texts.h"
#include "tests/support/files.h"
#include "tests/support/fresh_plugin.h"
#include "tests/support/pending_settings.h"
#include "tests/support/reference_model.h"
#include "tests/support/sentinel_block.h"
#include "tests/support/text_helpers.h"

namespace {

void RequireTemplate(const char* name, const char* field, const std::string& expected,
                     const std::string& file, const char* when) {
  fuzz::Require(fixture::Terminated(field, kTemplateWidth),
                "%s not terminated within %d bytes %s; file %s", name, kTemplateWidth, when,
                fixture::Show(file).c_str());
  fuzz::Require(expected == field, "%s %s: expected %s, got %s; file %s", name, when,
                fixture::Show(expected).c_str(), fixture::Show(field).c_str(),
                fixture::Show(file).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fixture::ResetPlugin();
  std::string file(reinterpret_cast<const char*>(data), size);
  fixture::WriteFileBytes(fixture::SettingsPath(), file);
  fixture::StartPlugin(nullptr);  // reads the settings

  std::string advert, nick;
  model::ExpectedTemplates(file, advert, nick);
  RequireTemplate("advertTemplate", PluginState.advertTemplate, advert, file, "after reading");
  RequireTemplate("nickTemplate", PluginState.nickTemplate, nick, file, "after reading");

  int status = Uninitialize();  // writes the settings
  fuzz::Require(status == 0, "Uninitialize answered %d; file %s", status,
                fixture::Show(file).c_str());
  std::string written = fixture::ReadFileBytes(fixture::SettingsPath());
  std::string expectedBytes = expected::SettingsFile(advert, nick);
  fuzz::Require(written == expectedBytes, "written: expected %s, got %s; file %s",
                fixture::Show(expectedBytes).c_str(), fixture::Show(written).c_str(),
                fixture::Show(file).c_str());
  std::vector<std::string> left = fixture::PendingSettingsFiles(fixture::ModuleDirectory());
  fuzz::Require(left.empty(), "a temporary file remains: %s; file %s",
                left.empty() ? "" : left[0].c_str(), fixture::Show(file).c_str());

  // The next start gives back what was written.
  std::memset(PluginState.advertTemplate, fixture::kSentinel, sizeof PluginState.advertTemplate);
  std::memset(PluginState.nickTemplate, fixture::kSentinel, sizeof PluginState.nickTemplate);
  ReadSettings();
  RequireTemplate("advertTemplate", PluginState.advertTemplate, advert, file,
                  "after the round trip");
  RequireTemplate("nickTemplate", PluginState.nickTemplate, nick, file, "after the round trip");
  return 0;
}
