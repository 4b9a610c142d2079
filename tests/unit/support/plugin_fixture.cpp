#include "support/plugin_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "player/player_facts.h"
#include "plugin/host_interface.h"

namespace fixture {

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::string Describe(const std::vector<sim::Message>& messages) {
  static const char* const kDelivery[] = {"sent", "posted", "foreground", "active", "notified"};
  std::ostringstream text;
  for (const sim::Message& m : messages)
    text << "{" << kDelivery[static_cast<int>(m.delivery)] << " 0x" << std::hex << m.message
         << std::dec << " " << m.wParam << " " << m.lParam << "} ";
  return text.str();
}

}  // namespace fixture

void PluginTest::SetUp() {
  std::memset(&PluginState, 0, sizeof PluginState);
  sim::Reset();
  char pattern[] = "/tmp/songticker-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  scratch_ = pattern;
}

void PluginTest::TearDown() {
  std::string command = "rm -rf '" + scratch_ + "'";
  if (std::system(command.c_str()) != 0) ADD_FAILURE() << "could not remove " << scratch_;
}

void PluginTest::StartPlugin(void* messenger) {
  sim::SetModulePath(ModuleDirectory() + "SongTicker.dll");
  DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
  Initialize(0, 0, messenger);
}
