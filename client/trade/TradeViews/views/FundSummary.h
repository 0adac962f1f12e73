// The one-line funds summary other plug-ins show for an account
// (ITradeViews::FundSummaryText) and TFundSummary, the page on which the
// user picks and orders its fifteen items. The choice is stored with the
// views' column layouts under "FundSummaryCfg" and read again for every
// summary, so the text follows the saved choice only. UI thread.
#pragma once
#include <string>
#include <vector>

#include "ParamPages.h"

namespace tradeviews {

inline constexpr int kSummaryItems = 15;

// The f64 at a byte offset of a 460-byte fund row (TMoneyData).
double FundAmount(const void* fundRow460, int offset);
// "%0.2f" of the amount, or of the ratio x 100 followed by "%".
std::wstring AmountText(double value, bool percent);

// The saved items in their order, then every item the file does not name
// (visible); titles from the "FundSummaryCfg" texts.
std::vector<TColumnEntry> LoadSummaryItems();
// "<title>:<value> " for each visible item of the saved list; empty for a
// null record.
std::wstring FormatFundSummary(const void* fundRow460);

// CreateView type 22: column 0 a check box (shown in the summary), column 1
// the item's title; 1244 and 1245 move the current row's item up and down,
// 1246 saves the list.
class TFundSummary : public TParamInfo {
 public:
  explicit TFundSummary(std::uint8_t keepLight);

  void ApplyFilter() override;
  void InitView(const wchar_t* section, int columnCount) override;
  void FillRows(int topRow) override;
  void ApplyColumnWidths() override;
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;

  // The working list the page shows and edits.
  const std::vector<TColumnEntry>& Items() const { return items_; }

 private:
  static void OnSummaryCheckClick(void* user, TGridCellData* record, POINT point);
  void MoveCurrent(int step);

  std::vector<TColumnEntry> items_;
};

}  // namespace tradeviews
