// The quote settings block (ClientLink's configuration block 5), copied on
// ClientLink's reader thread and read by the grids and charts on the UI
// thread: both sides go through the block's lock.
#pragma once
#include "korvane/QuoteBoardApi.h"

namespace quoteboard {

// The defaults held before the first block arrives.
korvane::QuoteSettingsBlock DefaultQuoteSettings();
// A copy of the current block.
korvane::QuoteSettingsBlock QuoteSettings();
// Replaces the block whole (any thread).
void SetQuoteSettings(const void* block154);
void ResetQuoteSettingsForTest();

}  // namespace quoteboard
