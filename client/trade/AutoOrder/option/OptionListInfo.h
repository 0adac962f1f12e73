// One row of the option order panel: a leg of the option strategy (or the
// strategy's underlying, the target row) with its direction, quantity,
// price type and price, open/close choice and hedge flag, the option values
// the value service sent for its contract, and the order request of its
// leg. Sixteen columns across 1180 pixels, 26 high. UI thread only; the
// value records reach it through the panel, which copies them off the
// reader thread first.
#pragma once
#include <string>

#include "CFCheckBoxCtrl.h"
#include "CFComboBoxCtrl.h"
#include "CFSpinDouEditCtrl.h"
#include "CommodityCopy.h"
#include "ContractCodes.h"
#include "korvane/OptionValueRecords.h"
#include "korvane/VornCtrl.h"

namespace autoorder {

inline constexpr int kOptionColumnCount = 16;
inline constexpr float kOptionColumnWidths[kOptionColumnCount] = {40, 80, 80, 60, 80, 80, 80, 80,
                                                                  60, 70, 70, 80, 80, 80, 80, 80};
inline constexpr float kOptionRowWidth = 1180;
inline constexpr float kOptionRowHeight = 26;

// The left edge of column c.
float OptionColumnX(int column);

// What a row asks of the panel it sits in.
class OptionRowHost {
 public:
  // The price-type index new rows start with, and the one stored.
  virtual int GetPriceType() = 0;
  virtual void SavePriceType(int type) = 0;
  // Every row takes the quantity text, or the open/close index.
  virtual void SetAllQty(const std::wstring& text) = 0;
  virtual void SetAllOffsetIndex(int index) = 0;
  // The strategy to the quote board; the summary line recomputed.
  virtual void SendSync() = 0;
  virtual void UpdateSummary() = 0;

 protected:
  ~OptionRowHost() = default;
};

class OptionListInfo : public VCFrameCtrl, public ComboBoxSpi, public ISpinEditCtrlSpi, public VCCallback {
 public:
  enum ListId { kPriceTypeList = 0, kOffsetList = 1, kHedgeList = 2 };
  // Price types: 0 typed, 1 latest, 2 counterparty, 3 queue, 4 over price,
  // 5 mid price.
  static constexpr int kPriceTypeCount = 6;

  OptionListInfo(OptionRowHost* host, const char* contract, char direct, int strategyType, bool target);
  ~OptionListInfo() override;

  void ReverseDirect();
  // The row's item of the strategy text: "%c&%s&%c&%s&%d&%s;".
  std::string GetSyncText() const;
  void SetQtyText(const std::wstring& text);
  void SetOffsetIndex(int index);
  void SetValueRecord(const korvane::TOptionValueRecord& record);
  // The default quantity for the direction and strategy type.
  void SetStrategyType(char direct, int strategyType);
  // False, the record partly filled, when a price, quantity, open/close or
  // hedge is missing (with `warn`, the trader is told which).
  bool FillOrderReq(TOrderReq& out, bool warn);
  bool GetPrice(double& out, bool warn);
  // A whole number from 1 to 9999; anything else is refused, with `warn`
  // in a message box.
  bool GetQty(int& out, bool warn);
  bool GetOffset(char& out) const;
  bool GetHedge(char& out) const;
  char GetDirect() const { return direct_; }
  // 'C' for a call; the strike (the key's strike times the strike factor).
  char GetCallPut() const { return callPut_; }
  double GetStrike() const { return strike_; }
  const TCommodityCopy& GetCommodityInfo() const { return commodity_; }
  const korvane::TOptionValueRecord& GetValueRecord() const { return values_; }
  void ApplyTheme();

  // The row's parts, for the panel and the tests.
  const std::string& Contract() const { return contract_; }
  const std::string& DisplayCode() const { return code_; }
  bool IsTarget() const { return target_; }
  int StrategyType() const { return strategyType_; }
  bool HasCommodity() const { return commodityFound_; }
  CFCheckBoxCtrl* Check() const { return check_; }
  CFSpinDouEditCtrl* QtyEdit() const { return qty_; }
  CFComboBoxCtrl* PriceTypeList() const { return priceType_; }
  CFSpinDouEditCtrl* PriceEdit() const { return price_; }
  CFComboBoxCtrl* OffsetList() const { return offset_; }
  CFComboBoxCtrl* HedgeList() const { return hedge_; }
  std::wstring QtyText() const;
  std::wstring PriceText() const;
  // The text shown in a column (1, 2, 6, 7, 8, 11 to 15).
  std::wstring CellText(int column) const;

  // The edits' wheels and arrows (installed on them).
  void OnQtyWheel(void* sender, unsigned short keys, short delta);
  void OnPriceWheel(void* sender, unsigned short keys, short delta);
  void OnCheckClick(void* sender, unsigned short keys, int x, int y);

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void OnSelChange(int id, int index) override;
  void OnSpinEditChange(void* sender, const wchar_t* text) override;

 private:
  void Recompute(bool notify);
  std::wstring PriceOf(double value) const;
  void SetEditText(CFSpinDouEditCtrl* edit, const std::wstring& text, bool notify);
  int QtyStep() const;
  // The value of slot 1 to 9 (0 when absent) and whether it is present.
  double Slot(int n) const;
  bool Has(int n) const;

  OptionRowHost* host_;
  std::string contract_;
  std::string code_;
  char direct_;
  bool target_;
  int strategyType_;
  TCommodityCopy commodity_;
  bool commodityFound_ = false;
  int offsetCount_ = 0;
  bool quiet_ = false;  // selections made by the row itself
  double strike_ = 0;
  char callPut_ = 0;
  std::wstring strikeText_;
  std::wstring targetName_;
  // Bid, ask, implied volatility and the four sensitivities as shown.
  std::wstring bidText_, askText_, volText_, sensText_[4];
  korvane::TOptionValueRecord values_{};

  CFCheckBoxCtrl* check_;
  CFSpinDouEditCtrl* qty_;
  CFComboBoxCtrl* priceType_;
  CFSpinDouEditCtrl* price_;
  CFComboBoxCtrl* offset_;
  CFComboBoxCtrl* hedge_;
  D3DCOLORVALUE back_{}, text_{}, grid_{}, rise_{}, fall_{};
};

}  // namespace autoorder
