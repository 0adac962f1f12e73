#include "Log.h"

namespace autoorder {

korvane::common::PluginLog& AutoOrderLog() {
  static korvane::common::PluginLog* log = new korvane::common::PluginLog("AutoOrder");  // lives to process exit
  return *log;
}

}  // namespace autoorder
