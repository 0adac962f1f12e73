// The cloud stop-loss window: the trader attaches stops that the server
// holds and fires to one open position. Three tabs choose the mode:
// stop-loss (a stop price below a long position's price, or a trailing
// distance), take-profit (a target on the winning side) and break-even (a
// trigger on the winning side). The plug-in object keeps one window (the
// cloud stop-loss slot), made on the main form on first use; a later
// request reloads it, closing it destroys it.
//
// The position comes from the caller with its key, side, hedge and
// quantity; the server adds the last and average prices in its 0x6522
// pushes, which arrive on a ClientLink reader thread and are taken only
// when they are for this position (account, sign, contract and side).
// Every control lives on the UI thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BaseDlg.h"
#include "CFButton.h"
#include "CFCheckBoxCtrl.h"
#include "CFComboBoxCtrl.h"
#include "CFStaticCtrl.h"
#include "CFTabCtrl.h"
#include "CommodityCopy.h"
#include "PricePair.h"
#include "WindowSlots.h"
#include "korvane/AutoOrderApi.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/vorn/VCSimpleCtrls.h"

namespace autoorder {

inline constexpr int kCloudStopWidth = 450, kCloudStopHeight = 320;
// The window's user messages: a login's state changed (posted by the plug-in
// object), a position record arrived, an order changed (p1 its id, 0 after
// a whole query answer; p2 its kind), an estimate is due (p1: an EditIndex).
inline constexpr unsigned kCloudMsgLogin = 1027, kCloudMsgPosition = 1034, kCloudMsgOrder = 1035,
                          kCloudMsgEstimate = 1036;

class CloudStopLossWin : public BaseDlg,
                         public korvane::ICommonUISpi,
                         public korvane::ISwtTradeSpi,
                         public CFTabSpi,
                         public ComboBoxSpi,
                         public ISpinEditCtrlSpi,
                         public IEditCtrlSpi,
                         public VCCallback,
                         public CloudStopRole {
 public:
  enum Mode : int { kStopLoss, kTakeProfit, kBreakEven, kModeCount };
  // The three price fields: a decimal and a fraction edit each.
  enum Pair : int { kStopPair, kTargetPair, kTrailingPair, kPairCount };
  // The edits an estimate names: the pairs' and the quantity.
  enum EditIndex : int { kStopEdit, kTargetEdit, kTrailingEdit, kQtyEdit };
  enum ListId : int { kValidList = 0, kOrderList = 1 };

  CloudStopLossWin(VLForm* owner, int mode);
  ~CloudStopLossWin() override;

  // CloudStopRole
  VLForm* Form() override { return this; }
  void ApplyTheme() override;
  void Post(unsigned id) override { PostUserMsg(id, 0, 0); }
  // record: a TStopPosition; orderToSelect: the stop order the list selects
  // once it lists it (0 none).
  void SetData(const void* record, int mode, int orderToSelect) override;
  // order: a TOrderData of a stop held for the position.
  void SetOrder(const void* order, int mode) override;
  int ShowDlg() override { return BaseDlg::ShowDlg(); }

  void LayoutForMode();
  void UpdateTitle();
  // CFTabSpi: the trader picked a tab.
  void OnTabChange(int index) override;
  // The link opens MainShell's help.
  void ClickLink();

  // The requests (CloudStopRequests.cpp): the action button sends a new
  // stop for the placeholder row, pauses a running order, resumes a paused
  // one left as it was, or replaces a paused one that was changed.
  void ClickAction();
  // A new stop checked and sent: 0, or -1 when a check or the write stopped it.
  int InsertStop();

  // The order list (CloudStopOrderList.cpp).
  void RebuildList();
  void UpdateListRow(std::uint32_t orderId, char kind);
  std::wstring FormatRow(const korvane::TOrderData& order) const;
  // 'D' paused, 'N' new (the placeholder), any other state running.
  void SetActionState(char state);
  void EnableEditors(bool enabled);
  // The list's row chosen (also when the list selects it itself).
  void OnListChange(int index);
  const std::vector<korvane::TOrderData>& ListedOrders() const { return listed_; }
  std::uint32_t ActionColour() const { return actionColour_; }
  std::uint32_t PendingInsertId() const { return pendingInsertId_; }

  // The editors (CloudStopEditors.cpp).
  void ShowPricePair(Pair pair, bool show);
  double ReadPrice(Pair pair) const;
  // A wheel notch (or a spin arrow) on one of the decimal edits or the
  // quantity edit: delta 0 or below steps down.
  void WheelEdit(EditIndex edit, short delta);
  // The trailing box as the trader left it (checked or not).
  void OnTrailingCheck();
  void UpdateEstimate(EditIndex edit);

  // What the window shows, for its tests and the probe.
  struct Controls {
    CFTabCtrl* tabs = nullptr;
    CFStaticCtrl* contract = nullptr;
    CFStaticCtrl* mainMark = nullptr;
    CFStaticCtrl* side = nullptr;
    CFStaticCtrl* prices = nullptr;
    CFComboBoxCtrl* orders = nullptr;
    CFStaticCtrl* priceCaption = nullptr;
    CFStaticCtrl* estimate = nullptr;
    CFSpinDouEditCtrl* qty = nullptr;
    CFStaticCtrl* qtyUnit = nullptr;
    CFComboBoxCtrl* valid = nullptr;
    VCBaseCtrl* container = nullptr;
    CFCheckBoxCtrl* trailing = nullptr;
    CFIconButton* action = nullptr;
    VCGroupBox* separator = nullptr;
    CFStaticCtrl* hint = nullptr;
    CFStaticCtrl* link = nullptr;
  };
  const Controls& Ui() const { return ui_; }
  PricePair& Price(Pair pair) { return *pairs_[pair]; }
  const std::wstring& Title() const { return titleCtrl_->GetTitle(); }
  int Mode() const { return mode_; }
  bool CloudReady() const { return cloudReady_; }
  const korvane::TStopPosition& Position() const { return position_; }
  const TCommodityCopy& Commodity() const { return commodity_; }
  std::uint32_t OrderQueryId() const { return orderQueryId_; }
  std::uint32_t OrderToSelect() const { return orderToSelect_; }
  char StopKind() const { return stopKind_; }
  char StopPriceKind() const { return stopPriceKind_; }
  std::uint16_t ActionGlyph() const { return actionGlyph_; }

  // ICommonUISpi: the server's position record (reader thread).
  void OnCommonNtf6522(const void* body) override;
  // ISwtTradeSpi: order records of the query or pushed (reader thread).
  void OnOrder(const void* records, std::uint16_t count, std::uint32_t sequence, bool last) override;
  void OnOrderInsert(std::uint32_t result, std::uint32_t sequence, std::uint32_t value) override;

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;
  // ComboBoxSpi: a list's selection.
  void OnSelChange(int id, int index) override;
  // ISpinEditCtrlSpi: a decimal edit's text changed.
  void OnSpinEditChange(void* sender, const wchar_t* text) override;
  // IEditCtrlSpi: an inner edit of a fraction edit changed.
  void OnEditChange(void* sender, const wchar_t* text) override;

 private:
  void BuildControls();
  void ShowPosition();
  void RefreshCloudReady(bool keepWhenUnknown);
  void OnControlClick(void* sender, unsigned short keys, int x, int y);
  void OnBoxClick(void* sender, unsigned short keys, int x, int y);
  void OnDecimalWheel(void* sender, unsigned short keys, short delta);
  void OnFractionFocus(void* sender);
  void PostEstimate(EditIndex edit);
  // The pair whose edit (decimal, fraction or a fraction's inner edit) it is.
  int PairOfDecimal(const void* edit) const;
  int PairOfFraction(const void* edit) const;
  bool FocusPrice(double& price) const;
  // The decimal edit's text with notification.
  void ShowDecimal(Pair pair, double value);
  // The stop edit at the last price minus (long) or plus the distance.
  void FollowTrailing(double distance);
  EditIndex PriceEditOfMode() const { return mode_ == kStopLoss ? kStopEdit : kTargetEdit; }
  // A stop order of the position (its key under the lock).
  bool BelongsLocked(const korvane::TOrderData& order) const;
  // An order frame taken under lock_: the answer of the window's query
  // (`query`), or pushed records.
  void TakeFrameLocked(const char* bytes, std::uint16_t count, bool query, bool last);
  // The pair's decimal edit shows the value (reporting it), and its
  // fraction edit too while that one shows.
  void ShowPairValue(Pair pair, double value);
  // The kind letters from the mode and the trailing box.
  void TakeKindFromMode();
  // The price, target or distance the kind sends; 0 with its text when
  // none was given.
  double StopValue(unsigned& missingText) const;
  std::wstring QtyText() const;
  bool Ask(unsigned text);
  void Tell(unsigned text);

  korvane::IClientLink* link_;
  Controls ui_;
  std::vector<CFStaticCtrl*> labels_;  // every label, for the palette
  std::unique_ptr<PricePair> pairs_[kPairCount];
  TCommodityCopy commodity_;
  char stopKind_ = 'E';
  char stopPriceKind_ = 'P';
  korvane::TStopPosition position_{};
  bool cloudReady_ = true;
  int mode_ = kStopLoss;
  std::atomic<std::uint32_t> orderQueryId_{0};   // compared on the reader thread
  std::atomic<std::uint32_t> orderToSelect_{0};  // the insert answer sets it there
  std::atomic<std::uint32_t> pendingInsertId_{0};
  std::vector<korvane::TOrderData> listed_;  // UI thread
  std::uint32_t actionColour_ = 0;
  std::uint32_t savedSelection_[kModeCount] = {};
  std::uint16_t actionGlyph_ = 0;
  bool pushesAsked_ = false;  // a 0x6520 went out: the close ends it

  std::mutex lock_;  // guards key_, incoming_, incomingFresh_, orders_, querying_ and early_
  korvane::TStopPosition key_{};  // the position whose records are taken
  korvane::TStopPosition incoming_{};
  bool incomingFresh_ = false;
  std::map<std::uint32_t, korvane::TOrderData> orders_;  // the position's stop orders by id
  // While the order query is on its way out and its id not yet known,
  // the frames that carry a request id, kept in their order (the answer
  // may come back before the call returns the id).
  struct EarlyFrame {
    std::uint32_t sequence = 0;
    std::vector<char> bytes;
    std::uint16_t count = 0;
    bool last = false;
  };
  bool querying_ = false;
  std::vector<EarlyFrame> early_;
};

void RegisterCloudStopLossWindow();

}  // namespace autoorder
