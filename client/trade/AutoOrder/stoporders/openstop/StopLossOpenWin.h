// The stop-loss-on-open window: the trader opens a position with a limit
// order and attaches one stop to it (stop-loss, trailing stop-loss,
// take-profit or break-even); both go to the server as one condition order.
// One window lives as long as the plug-in (the stop-loss-on-open slot). While
// it shows a contract the server pushes that contract's prices and the
// account's long and short position in it, on ClientLink's reader thread;
// the window keeps only the pushes of the key it asked for, copies them
// under its lock and shows them on the UI thread.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BaseDlg.h"
#include "CFComboBoxCtrl.h"
#include "CFSpinDouEditCtrl.h"
#include "CFStaticCtrl.h"
#include "CommodityCopy.h"
#include "PricePair.h"
#include "StopLossOpenSend.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/SharedServicesApi.h"
#include "korvane/vorn/VCButton.h"

namespace autoorder {

inline constexpr unsigned kStopOpenMsgPrices = 1034;
inline constexpr int kStopOpenWidth = 630, kStopOpenHeight = 212;
inline constexpr unsigned kStopOpenTitleText = 43;

class StopLossOpenWin : public BasePopDlg,
                        public ISpinEditCtrlSpi,
                        public korvane::ICommonUISpi,
                        public ComboBoxSpi,
                        public VCCallback,
                        public StopLossOpenRole {
 public:
  enum Kind { kStopLoss, kTrailing, kTakeProfit, kBreakEven, kKindCount };
  static constexpr int kKindListId = 1;

  explicit StopLossOpenWin(VLForm* owner);
  ~StopLossOpenWin() override;

  // StopLossOpenRole
  VLForm* Form() override { return this; }
  void ApplyTheme() override;
  bool IsShown() override { return IsShow() != 0; }
  void Hide() override { VLForm::Hide(); }
  void Post(unsigned id) override { PostUserMsg(id, 0, 0); }
  void SetAccount(const korvane::TAutoOrderUser& user) override;
  void UpdateContract(const char* contractId) override;
  void ShowWin() override;
  // Shown where it was when hidden, hidden (the pushes go on) when shown.
  void ToggleShow() override;
  void SetOrderData(const korvane::TStopLossOpenRecord& record) override;

  // The title's close mark: ends the pushes and hides.
  void HideDlg() override;
  // The send button's work: the checks and the request of StopLossOpenSend.h.
  int SendOrder();

  // The trader's input (StopLossOpenInputs.cpp).
  void OnButtonClick(void* sender);
  void ClickDirection(bool buy);
  void OnKindChanged(int id, int index);
  void OnEditChanged(void* control, const wchar_t* text);
  void OnEditWheel(void* control, unsigned short keys, short delta);
  void OnEditFocus(void* control);
  void UpdateLossHint(int kind);
  void UpdateProfitHint();

  // What the window shows, for its tests and the probe.
  struct Controls {
    CFStaticCtrl* contractPanel = nullptr;
    CFStaticCtrl* orderPanel = nullptr;
    CFStaticCtrl* contractLabel = nullptr;
    CFStaticCtrl* mainMarker = nullptr;
    CFStaticCtrl* lastLabel = nullptr;
    CFStaticCtrl* lastValue = nullptr;
    CFStaticCtrl* firstLabel = nullptr;
    CFStaticCtrl* firstValue = nullptr;
    CFStaticCtrl* secondLabel = nullptr;
    CFStaticCtrl* secondValue = nullptr;
    CFStaticCtrl* position = nullptr;
    CFStaticCtrl* qtyLabel = nullptr;
    CFStaticCtrl* priceLabel = nullptr;
    VCButton* buy = nullptr;
    VCButton* sell = nullptr;
    CFSpinDouEditCtrl* qty = nullptr;
    CFComboBoxCtrl* kind = nullptr;
    CFStaticCtrl* validity = nullptr;
    VCButton* send = nullptr;
    CFStaticCtrl* link = nullptr;
    CFStaticCtrl* lossHint = nullptr;
    CFStaticCtrl* profitHint = nullptr;
  };
  const Controls& Ui() const { return ui_; }
  PricePair& Price() { return *price_; }
  PricePair& Stop() { return *stop_; }
  bool Buy() const { return buy_; }
  int KindIndex() const { return kind_; }
  const korvane::TAutoOrderUser& Account() const { return account_; }
  const std::string& ContractNo() const { return contract_; }
  const TCommodityCopy& Commodity() const { return commodity_; }
  const korvane::TPositionPrices& DisplayPrices() const { return displayPrices_; }
  // The fields as the send reads them.
  TStopOpenInputs Inputs() const;

  // ICommonUISpi: the subscribed key's prices and positions (reader thread).
  void OnCommonNtf6502(const void* body) override;

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;
  // ISpinEditCtrlSpi
  void OnSpinEditChange(void* sender, const wchar_t* text) override { OnEditChanged(sender, text); }
  // ComboBoxSpi
  void OnSelChange(int id, int index) override { OnKindChanged(id, index); }

 private:
  void Build();
  void RefreshTitle(bool redraw);
  void LoadContract();
  void Subscribe();
  void EndPushes();
  void ShowPositionPrices();
  void ApplyDirectionColours(const D3DCOLORVALUE& back, const D3DCOLORVALUE& text);
  void OnButton(void* sender, unsigned short keys, int x, int y);
  void OnWheel(void* sender, unsigned short keys, short delta) { OnEditWheel(sender, keys, delta); }
  void OnFocus(void* sender) { OnEditFocus(sender); }
  // The side's default order price slot of the display prices.
  const korvane::TContractPriceSlot& SideSlot() const;
  // The quantity's text read as an integer (0 for no number).
  std::int64_t QtyValue() const;
  // The text in the commodity's price format.
  std::wstring PriceText(double value) const;
  bool IsPriceEdit(const void* control) const;
  bool IsStopEdit(const void* control) const;

  korvane::IClientLink* link_;
  Controls ui_;
  std::vector<CFStaticCtrl*> statics_;  // every static text, for the palette
  std::unique_ptr<PricePair> price_;
  std::unique_ptr<PricePair> stop_;
  korvane::TAutoOrderUser account_{};
  std::string contract_;
  bool buy_ = true;
  int kind_ = kStopLoss;
  TCommodityCopy commodity_;
  korvane::TPositionPrices displayPrices_{};  // UI thread

  std::mutex lock_;  // guards sharedPrices_, the subscribed key and subscribing_
  korvane::TPositionPrices sharedPrices_{};
  std::string subscribedUser_, subscribedSign_, subscribedContract_;
  bool subscribing_ = false;
};

void RegisterStopLossOpenWindow();

// An edit's text (at most 101 characters).
std::wstring StopOpenEditText(const VCEdit* edit);

}  // namespace autoorder
