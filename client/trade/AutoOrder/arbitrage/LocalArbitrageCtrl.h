// The local arbitrage tab of the arbitrage panel: one spread of two to four
// legs, a row per leg (SpreadLegRow), the mode row with the option chips,
// the quantity, the first and an optional second trigger on the spread
// price, and the send button, which builds one spread order
// (SpreadOrderRequest). Spreads come from the panel (quote clicks, contract
// changes, the trade views' rows) and from the swap button; the tab never
// subscribes to quotes. UI thread; only the rights word is written by
// ClientLink's reader thread (SpreadOrderSender).
#pragma once
#include <memory>
#include <string>

#include "CFButton.h"
#include "CFCheckBoxCtrl.h"
#include "CFComboBoxCtrl.h"
#include "CFEditCtrl.h"
#include "CFFractEdit.h"
#include "CFStaticCtrl.h"
#include "CSpreadSetTip.h"
#include "LocalArbitrageLists.h"
#include "SpreadLegRow.h"
#include "SpreadOrderRequest.h"
#include "SpreadTab.h"
#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCButton.h"

namespace autoorder {

inline constexpr int kArbOffsetListId = 8, kArbModeListId = 9, kArbConditionId = 10, kArbSecondConditionId = 11;
inline constexpr wchar_t kArbSwapGlyph = 0xE724;

class LocalArbitrageCtrl : public VCBaseCtrl,
                           public ComboBoxSpi,
                           public IEditCtrlSpi,
                           public ICFButtonSpi,
                           public VCCallback,
                           public LocalArbitrageTab {
 public:
  LocalArbitrageCtrl();
  ~LocalArbitrageCtrl() override;

  // SpreadTab
  VCBaseCtrl* TabCtrl() override { return this; }
  void SetSpreadContract(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig* config) override;
  void SetDefinedSpreadContract(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig& config) override {
    SetSpreadContract(spread, &config);
  }
  void SetSpreadQuote(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig* config, char direct,
                      double price) override;
  void SetDefinedSpreadQuote(const korvane::TSpreadDefEntry& spread, const korvane::TSpreadConfig& config, char direct,
                             double price) override {
    SetSpreadQuote(spread, &config, direct, price);
  }
  bool FillUserList() override;
  void ApplyTheme() override;
  // LocalArbitrageTab
  void SynchronizeFromRow(const korvane::TSpreadOrderData& row) override;
  void LoadLocalHold(const korvane::TSpreadRowData& row) override;
  void ReloadOptions() override;

  // Shows `spread` (copied into the tab first by the callers): side 'B'
  // shows ">=" first, any other "<="; a non-zero price goes into both
  // trigger prices.
  void ShowSpread(const korvane::TSpreadConfig* config, bool same, char side, double price);
  // The price format of the spread shown (precision 4, tick 0.0001,
  // denominator 1 for a spread ClientLink does not know).
  void LoadPriceFormat();
  void FillModeList(int legCount, const korvane::TSpreadConfig* config);
  void FillOffsetList(int legCount);
  void OnModeChange(const std::wstring& modeText);

  // What the send button reads, and the send itself (the message boxes
  // through `ask`, FuncPanels' on the main form by default).
  TSpreadPanelInputs Inputs() const;
  bool Send();
  void SetAsk(SpreadAsk ask) { ask_ = std::move(ask); }

  // Callbacks.
  void OnSelChange(int id, int index) override;
  void OnEditChange(void* sender, const wchar_t* text) override;
  void OnButtonKeyDown(VLCtrl*, unsigned char&, unsigned int&) override {}
  void OnButtonClick(VLCtrl* sender, unsigned short keys, int x, int y) override;
  void OnBoxClick(void* sender, unsigned short keys, int x, int y);
  void OnWheel(void* sender, unsigned short keys, short delta);
  void OnOptionsLinkClick(void* sender, unsigned short keys, int x, int y);
  void OnSendClick(void* sender, unsigned short keys, int x, int y);
  void DrawSwapGlyph(void* sender, void* renderTarget);
  void OnSwapEnter(void* sender);
  void OnSwapLeave(void* sender);

  // The trigger rows' controls.
  struct TriggerRow {
    VCBaseCtrl* Row = nullptr;
    CFStaticCtrl* Label = nullptr;
    CFStaticCtrl* Formula = nullptr;
    CFComboBoxCtrl* Condition = nullptr;
    CFEditCtrl* Price = nullptr;
    CFFractEdit* Fraction = nullptr;
  };
  struct Controls {
    SpreadLegRow Legs[4];
    CFButton* Swap = nullptr;
    VCBaseCtrl* ModeRow = nullptr;
    CFComboBoxCtrl* OffsetList = nullptr;
    CFComboBoxCtrl* ModeList = nullptr;
    CSpreadSetTip* Tip = nullptr;
    CFStaticCtrl* OptionsLink = nullptr;
    VCBaseCtrl* QtyRow = nullptr;
    CFEditCtrl* Qty = nullptr;
    TriggerRow First, Second;
    CFCheckBoxCtrl* SecondBox = nullptr;
    CFStaticCtrl* SecondQtyLabel = nullptr;
    CFEditCtrl* SecondQty = nullptr;
    VCButton* SendButton = nullptr;
    std::vector<CFStaticCtrl*> Labels;  // the rows' plain labels
  };
  const Controls& Ui() const { return ui_; }
  const korvane::TSpreadDefEntry& Spread() const { return spread_; }
  const ArbitrageAccounts& Accounts() const { return accounts_; }
  const TArbitrageLegAccounts& LegAccounts() const { return legs_; }
  std::uint32_t Rights() const { return sender_.Rights(); }
  const SpreadOrderSender& Sender() const { return sender_; }
  double TickSize() const { return tick_; }
  int Precision() const { return precision_; }
  int Denominator() const { return denominator_; }
  char CoverMode() const { return cover_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  void CreateControls();
  void CreateTriggerRow(TriggerRow& row, int listId, float width);
  void ResetLegInputs(bool clearPrices);
  void ShowOptionHint(int leg);
  void PlaceSecondTrigger();
  void PlaceOptionsLink();
  void SelectLegAccount(int leg);
  void ThemeLegs();
  int ShownLegs() const;
  void TakeSpread(const korvane::TSpreadDefEntry& spread);

  Controls ui_;
  SpreadOrderSender sender_;
  ArbitrageAccounts accounts_;
  TArbitrageLegAccounts legs_;
  korvane::TSpreadDefEntry spread_{};
  std::uint16_t denominator_ = 1;
  double tick_ = 0.0001;
  std::uint8_t precision_ = 4;
  char cover_ = 0;
  float rowsTop_ = 0;  // the mode row's y
  SpreadAsk ask_;
  bool swapHover_ = false;
};

}  // namespace autoorder
