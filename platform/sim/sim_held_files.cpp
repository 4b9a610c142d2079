// Files that another process holds open without sharing, for the stand-in's file calls.
#include <set>
#include <string>

#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_internal.h"

namespace {

std::set<std::string>& held() {
  static std::set<std::string> paths;
  return paths;
}

}  // namespace

namespace sim {

void HoldFile(const std::string& path) { held().insert(path); }
void ReleaseFile(const std::string& path) { held().erase(path); }
bool IsHeld(const std::string& path) { return held().count(path) != 0; }
void ResetHeldFiles() { held().clear(); }

}  // namespace sim
