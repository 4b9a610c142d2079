#include "plugin/plugin_state.h"

PluginRecord PluginState;
