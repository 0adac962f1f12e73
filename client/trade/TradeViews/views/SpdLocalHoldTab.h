// TSpdLocalHoldTab: the local spread positions page of the spread positions
// window: a narrow vertical tab strip and the two local combined-position
// lists (view types 22 and 23) in one place, one shown at a time. A plain
// control: the lists are registered views of their own; the page only
// shows one, and follows skin changes (listener of kind 38). UI thread.
#pragma once
#include <cstdint>
#include <vector>

#include "korvane/TradeViewsApi.h"
#include "korvane/VornCtrl.h"

namespace tradeviews {

class TabButton;
class TLocalHoldCmb;

class TSpdLocalHoldTab final : public VCBaseCtrl, public korvane::ITradeView {
 public:
  TSpdLocalHoldTab();
  ~TSpdLocalHoldTab() override;
  TSpdLocalHoldTab(const TSpdLocalHoldTab&) = delete;
  TSpdLocalHoldTab& operator=(const TSpdLocalHoldTab&) = delete;

  virtual void ApplySkin();
  // A tab: another position shows its list; the shown one or one outside
  // the lists changes nothing.
  void OnTabSelected(int index);

  TLocalHoldCmb* First() const { return first_; }
  TLocalHoldCmb* Second() const { return second_; }
  TabButton* Tabs() const { return tabs_; }
  VLCtrl* Shown() const { return shown_; }

  // ITradeView.
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;
  void GetMessageData(unsigned int, void** out) override {
    if (out != nullptr) *out = nullptr;
  }
  VLCtrl* GetCtrl() override { return this; }
  int Reserved3() override { return 0; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;
  void MsgShow(char shown) override;

 private:
  static void TabChanged(void* owner, int index);
  void ColourTabs();

  std::uint8_t light_ = 0;
  TLocalHoldCmb* second_ = nullptr;
  TLocalHoldCmb* first_ = nullptr;
  TabButton* tabs_ = nullptr;
  VLCtrl* shown_ = nullptr;
  std::vector<VLCtrl*> pages_;  // tab order
};

}  // namespace tradeviews
