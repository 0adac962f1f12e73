// A ClickTrader for other plug-ins' tests (AutoOrder, TradeViews): every
// operation of IClickTraderParam is traced ("AddSettingsPage <name>",
// "InsertOrder <contract>", "ToggleOrderWindow" ...); SetOrderParam keeps
// the entries and refuses a repeated key and text as ClickTrader does;
// CreatePriceSeekPage answers a hidden plain control for flag 0, kept until
// the fake goes unless the caller adds it to a parent.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "korvane/ClickTraderApi.h"

namespace fakes {

class FakeClickTrader {
 public:
  FakeClickTrader();
  ~FakeClickTrader();
  FakeClickTrader(const FakeClickTrader&) = delete;
  FakeClickTrader& operator=(const FakeClickTrader&) = delete;

  korvane::IClickTraderParam* Api();
  std::vector<std::string> Calls() const;

 private:
  class Api_;
  std::unique_ptr<Api_> api_;
};

}  // namespace fakes
