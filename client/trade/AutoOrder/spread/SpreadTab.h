// What the arbitrage panel calls on each of its three tabs (repair, local
// arbitrage, stop profit and loss). The panel looks a spread up in
// ClientLink and hands it to the tab shown: through the exchange entry for a
// spread among the exchange spreads (its local configuration, or none), and
// through the self-defined entry for a spread of the trader's own (always
// with its configuration). The records belong to the panel and live only
// during the call; a tab copies what it keeps. UI thread.
#pragma once

#include "korvane/ClientLinkRefData.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/SettingsStoreApi.h"

class VCBaseCtrl;

namespace autoorder {

class SpreadTab {
 public:
  virtual ~SpreadTab() = default;

  // The tab's control: the panel adds it as a child (which destroys it with
  // the panel), places, sizes, shows and hides it.
  virtual VCBaseCtrl* TabCtrl() = 0;

  // A contract change from the quote frames.
  virtual void SetSpreadContract(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig* config) = 0;
  virtual void SetDefinedSpreadContract(const korvane::TSpreadDefEntry& spread,
                                        const korvane::TSpreadConfig& config) = 0;
  // A quote click: direct 'B' (bid side), 'S' (ask side) or 'N', and the
  // price clicked.
  virtual void SetSpreadQuote(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig* config,
                              char direct, double price) = 0;
  virtual void SetDefinedSpreadQuote(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig& config,
                                     char direct, double price) = 0;

  // Refills the account lists from the logged-in users; false only without
  // ClientLink.
  virtual bool FillUserList() = 0;
  virtual void ApplyTheme() = 0;
};

// Tab 1 also takes the trade views' rows (copies the panel took from
// MainShell's board) and the spread options after each save of them.
class LocalArbitrageTab : public SpreadTab {
 public:
  // "Synchronize": a spread order row shown for a new order.
  virtual void SynchronizeFromRow(const korvane::TSpreadOrderData& row) = 0;
  // "SysLocalHold": a local spread position shown as the order closing it.
  virtual void LoadLocalHold(const korvane::TSpreadRowData& row) = 0;
  virtual void ReloadOptions() = 0;
};

// Makes the local arbitrage tab (never null); the arbitrage panel calls it
// once, from its constructor.
LocalArbitrageTab* MakeLocalArbitrageTab();

}  // namespace autoorder
