// AutoOrder's log, log/AutoOrder.log of the installation: refused input and
// operations that have no content write a line here. Any thread.
#pragma once
#include "PluginLogFile.h"

namespace autoorder {

korvane::common::PluginLog& AutoOrderLog();

}  // namespace autoorder
