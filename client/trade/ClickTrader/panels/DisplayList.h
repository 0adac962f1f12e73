// TDisplayList: the tabbed list area right of the click-order panel. Six
// tabs switch between the position page and five trade views (orders,
// fills, conditional orders, stop orders, funds); the square at the strip's
// right end switches every list between the chosen account and all
// accounts; a cream notice strip covers the tabs while automatic stop-loss
// or timed cancelling is on, until the trader closes it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "BaseProc.h"
#include "Bases.h"
#include "MouseLogic.h"
#include "korvane/TradeViewsApi.h"
#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCTextPanel.h"

namespace korvane::kit {
class TTipForm;
}

namespace clicktrader {

class THoldView;
class TPageView;

// The list area's tab strip: equal cells with an optional glyph mark, a
// disabled tab that takes no click.
class TListTabs final : public VCPanel {
 public:
  struct Tab {
    std::wstring text;
    bool enabled = true;
    std::uint16_t mark = 0;  // icon-font code point, 0 for none
    D3DCOLORVALUE markColour{};
    std::wstring markTip;
  };
  static constexpr int kCount = 6;
  Tab tabs[kCount];
  int selected = 0;
  // Called with the clicked tab when it differs from the selected one.
  void (*onSelect)(void* owner, int index) = nullptr;
  void* owner = nullptr;

  // The tab under x, -1 outside.
  int TabAt(int x) const;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
};

class TDisplayList final : public VCBaseCtrl, public TBaseOrder, public VCCallback {
 public:
  // Tab indexes.
  enum : int { kTabPositions = 0, kTabOrders = 1, kTabFills = 2, kTabConditions = 3, kTabStops = 4, kTabFunds = 5 };

  TDisplayList();
  ~TDisplayList() override;

  void SelectTab(int index);
  void SetTabEnabled(int index, bool enabled);
  // Cloud marks of tabs 3 and 4 from the account's current login.
  void SetCloudMarks();
  // The order panel's view buttons (types 0..4).
  void SendOrderCommand(int type);
  void ApplyTheme();
  // A new account choice (1225): kept and handed on unless every account is listed.
  void SetAccount(const TAccountChoice* choice);
  // Flips bMultiAccountList and hands the account again (a click on the toggle).
  void ToggleAccounts();

  THoldView* HoldPage() const { return hold_; }
  korvane::ITradeView* View(int tab) const;
  TListTabs* Tabs() const { return tabs_; }
  VCBaseCtrl* NoticeStrip() const { return notice_; }
  bool NoticeOn() const { return noticeOn_; }
  const std::wstring& NoticeText() const { return noticeText_; }
  const korvane::TAccountFilterRecord& Filter() const { return filter_; }
  const TAccountChoice* Account() const { return hasAccount_ ? &choice_ : nullptr; }
  D2D_RECT_F ToggleArea() const { return toggleArea_; }
  // The toggle's glyph as drawn now.
  std::uint16_t ToggleGlyph() const;
  // Lays the pages out again at the present size (after a resize it ignored).
  void Relayout() {
    float w = 0, h = 0;
    GetSize(w, h);
    MsgSize(w, h);
  }
  bool resizing = false;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;
  void MsgSize(float w, float h) override;

 private:
  static void OnTabSelected(void* owner, int index);
  void AddRegisteredMenuItems();
  void ShowNotice(bool on);
  void OnNoticeDraw(void* sender, void* renderTarget);
  void OnNoticeUp(void* sender, unsigned short keys, int x, int y);
  void OnNoticeMove(void* sender, unsigned short keys, int x, int y);
  void OnNoticeLeave(void* sender);
  void ShowToggleTip();
  VLCtrl* PageCtrl(int tab) const;

  TListTabs* tabs_ = nullptr;
  VCBaseCtrl* notice_ = nullptr;
  THoldView* hold_ = nullptr;
  std::unique_ptr<TPageView> views_[TListTabs::kCount];  // slots 1..5
  int current_ = 0;
  TAccountChoice choice_{};
  bool hasAccount_ = false;
  korvane::TAccountFilterRecord filter_{};
  D2D_RECT_F toggleArea_{};
  D2D_RECT_F noticeClose_{};
  bool toggleHover_ = false;
  bool noticeOn_ = false;
  bool noticeCloseHover_ = false;
  std::wstring noticeText_;
  korvane::kit::TTipForm* tip_ = nullptr;
  bool tipShown_ = false;
};

}  // namespace clicktrader
