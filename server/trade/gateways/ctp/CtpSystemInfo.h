// The terminal information a CTP front asks for, read through the broker's
// collector library beside the plug-in.
#pragma once
#include <string>

#include "RawTradeApi.h"
#include "korvane/TradeApi.h"

namespace ctp {

// Runs the collector (plugins/<pluginName>/WinDataCollect.so, loaded once and
// kept) and hands on what of its output fits into info.Data, with its length
// (0 when it does not fit). False, with a line in adapter's log and info
// untouched, when there is no collector; else true with the collector's
// result in *result.
bool collect_system_info(gateway::RawTradeApi& adapter, const std::string& pluginName, korvane::TSystemInfo& info,
                         int* result);

}  // namespace ctp
