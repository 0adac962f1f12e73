// THoldTab: the positions tab the main window ("HoldTab") and other plug-ins
// (view type 0) open: the positions, position details and position groups
// lists stacked in one place under a vertical tab strip, with a title bar of
// its own in the main window. It hands its host's messages to the list on
// show and, on the groups list, asks the server for the group positions of
// every logged-in account. UI thread.
#pragma once
#include <cstdint>

#include "View.h"

namespace tradeviews {

class THoldInfo;
class TabButton;

class THoldTab : public TDataInfo {
 public:
  THoldTab(std::uint8_t keepLight, bool titleBar);
  ~THoldTab() override;

  // The main window's set-up: each list in its in-tab mode (all accounts
  // listed, the account filter checked in the user list).
  void PrepareViews();

  void SetLinkGroup(int group, korvane::LinkCallback handler) override;
  // "SelfOrder" "FilterUser": each list takes its own copy.
  void SetUserFilter(const char* text) override;
  void SetFilter(const korvane::TAccountFilterRecord* record) override;
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;
  // 1237: the shown list's selected position (null when none).
  void GetMessageData(unsigned int msg, void** out) override;

  // The tab strip's choice: shows that list (hiding the one shown) and
  // posts 1237 (0, position) to the host form, also for the shown one.
  void SelectTab(int position);

  THoldInfo* View(int position) const { return position >= 0 && position < 3 ? views_[position] : nullptr; }
  THoldInfo* Current() const { return current_; }
  TabButton* Tabs() const { return tabs_; }
  bool GroupAuto() const { return groupAuto_; }
  // The group-request icon shows on the groups list while byte 50 is off.
  bool GroupIconShown() const;
  D2D_RECT_F GroupIconRect() const { return groupIcon_; }
  bool GroupIconHovered() const { return groupHover_ != 0; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;
  void MsgSize(float w, float h) override;
  void MsgShow(char shown) override;

 private:
  static void TabChanged(void* owner, int position);
  void ColourTabs();
  void ReadGroupAuto();
  void RequestGroups();

  THoldInfo* views_[3] = {};  // positions, details, groups: tab order
  THoldInfo* current_ = nullptr;
  TabButton* tabs_ = nullptr;
  bool groupAuto_ = false;
  D2D_RECT_F groupIcon_{};
  std::uint8_t groupHover_ = 0;
};

}  // namespace tradeviews
