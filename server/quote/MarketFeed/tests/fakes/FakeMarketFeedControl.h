// Drives the shared MarketFeed fake from a test: commands go to its control
// FIFO and the calls it received are read back from its trace (FakeControl.h).
// The folder is the fake's: KORVANE_MARKETFEED_FAKE_DIR, or its plug-in folder.
#pragma once
#include <string>

#include "FakeControl.h"

namespace korvane::testing {

class FakeMarketFeedControl : public FakePluginControl {
 public:
  explicit FakeMarketFeedControl(std::string folder) : FakePluginControl(std::move(folder), "MarketFeed") {}
};

}  // namespace korvane::testing
