// Tab 1 of the arbitrage panel until the local arbitrage tab is linked in:
// a plain panel under its caption. Every entry logs once and does nothing.
#include "Log.h"
#include "SpreadTab.h"
#include "korvane/VornCtrl.h"

namespace autoorder {

namespace {

class LocalArbitrageStandIn final : public VCBaseCtrl, public LocalArbitrageTab {
 public:
  LocalArbitrageStandIn() { NotBuilt(); }

  VCBaseCtrl* TabCtrl() override { return this; }
  void SetSpreadContract(const korvane::TSpreadDefEntry&, const korvane::TSpreadConfig*) override { NotBuilt(); }
  void SetDefinedSpreadContract(const korvane::TSpreadDefEntry&, const korvane::TSpreadConfig&) override { NotBuilt(); }
  void SetSpreadQuote(const korvane::TSpreadDefEntry&, const korvane::TSpreadConfig*, char, double) override {
    NotBuilt();
  }
  void SetDefinedSpreadQuote(const korvane::TSpreadDefEntry&, const korvane::TSpreadConfig&, char, double) override {
    NotBuilt();
  }
  bool FillUserList() override { return NotBuilt(), false; }
  void ApplyTheme() override {}
  void SynchronizeFromRow(const korvane::TSpreadOrderData&) override { NotBuilt(); }
  void LoadLocalHold(const korvane::TSpreadRowData&) override { NotBuilt(); }
  void ReloadOptions() override { NotBuilt(); }

 private:
  static void NotBuilt() { AutoOrderLog().Once("local arbitrage tab", " not built"); }
};

}  // namespace

LocalArbitrageTab* MakeLocalArbitrageTab() { return new LocalArbitrageStandIn(); }

}  // namespace autoorder
