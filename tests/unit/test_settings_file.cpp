#include "plugin/settings_file.h"

#include "support/plugin_fixture.h"
