// TMatchTab: the fills view the main window ("MatchTab") and other plug-ins
// (view type 3) open: the fill details, sub-totals and totals stacked in one
// place with a vertical tab strip on the left that shows one of them. It
// has no rows of its own: it hands its account filter, link group and the
// messages of its hosts to the three lists. UI thread.
#pragma once
#include <cstdint>
#include <vector>

#include "View.h"

namespace tradeviews {

class TMatchInfo;
class TabButton;

class TMatchTab : public TDataInfo {
 public:
  TMatchTab(std::uint8_t keepLight, bool titleBar);
  ~TMatchTab() override;

  void SetLinkGroup(int group, korvane::LinkCallback handler) override;
  // "SelfOrder" "FilterUser": the board id of an account filter record; each
  // list takes its own copy.
  void SetUserFilter(const char* text) override;
  void SetFilter(const korvane::TAccountFilterRecord* record) override;
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;
  // The lists' set-up: all-accounts (stand-alone) mode on or off.
  void PrepareLists(bool standAlone);
  // Shows the list of a tab position; another position or the shown one
  // changes nothing.
  void SelectTab(int position);

  TMatchInfo* Detail() const { return detail_; }
  TMatchInfo* SubTotal() const { return subTotal_; }
  TMatchInfo* Total() const { return total_; }
  TabButton* Tabs() const { return tabs_; }
  TMatchInfo* Shown() const { return shown_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;
  void MsgShow(char shown) override;

 private:
  static void TabChanged(void* owner, int position);
  void ColourTabs();

  TMatchInfo* detail_ = nullptr;
  TMatchInfo* subTotal_ = nullptr;
  TMatchInfo* total_ = nullptr;
  TabButton* tabs_ = nullptr;
  TMatchInfo* shown_ = nullptr;
  std::vector<TMatchInfo*> lists_;  // in tab order
};

}  // namespace tradeviews
