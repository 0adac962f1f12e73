// TMouseClient: the client area of the click-order window. A navigation
// tree on the left chooses what its right part shows: the order panel in
// one of its order kinds beside the list area, the cloud order pages, the
// settings pages and the pages other plug-ins hand in. It keeps the
// window's reduced form and the folding of the tree and of the list area,
// and hands the current login, the theme and the configuration changes to
// everything it hosts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Bases.h"
#include "ThreeOrderEx.h"
#include "korvane/TradeViewsApi.h"
#include "korvane/vorn/VCTreeCtrl.h"

class VCTreeNode;

namespace clicktrader {

// The order panel the window hosts: the extended panel with its order
// kinds.
using TClientOrderPanel = ThreeOrderEx;

class TDisplayList;
class TLoginInfoDetail;
class TCloudSpdOrder;
class TCloudStrategicView;
class TDisableView;
class TOptionSet;
class TDefLot;
class TOverSet;
class TPriceSeekSet;
class TStopLoss;
class TConditionSheet;
class TBatchOrderCfg;
class TRiskSet;

// The navigation tree: no check boxes, no keyboard navigation.
class TTreeCtrl final : public VCTreeCtrl {
 public:
  TTreeCtrl() : VCTreeCtrl(0) {}

 protected:
  void MsgKeyDown(unsigned char&, unsigned int&) override {}
};

class TMouseClient final : public TClient, public VCCallback {
 public:
  explicit TMouseClient(VLForm* owner);
  ~TMouseClient() override;

  void BuildPages();
  // A page from another plug-in, added to the settings group; false for an
  // empty name, a null control, or when the client has no room for it.
  bool AddSettingsPage(const std::wstring& name, VLCtrl* page);
  bool AddOrderPage(const std::wstring& name, VLCtrl* page);

  // The frame sets the control's size before it calls this: the pages are
  // laid out here whether the size changed or not.
  void SetSize(float width, float height) override {
    VLCtrl::SetSize(width, height);
    DoMsgSize(width, height);
  }
  // Posted messages (through the frame) and sent ones (the dispatcher).
  void OnUserMsg(unsigned int msg, std::int64_t w, std::int64_t l) override;
  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;

  // Shows a page as a click on its tree node does (an order page with its
  // node text).
  void SwitchPage(VLCtrl* page, const std::wstring& text);
  // Clicks the node whose text is given, as the trader would; false when none.
  bool ClickNode(const std::wstring& text);

  // The parts tests and the window reach.
  TClientOrderPanel* OrderPanel() const { return order_; }
  TDisplayList* List() const { return list_; }
  TTreeCtrl* Tree() const { return tree_; }
  VLCtrl* CurrentPage() const { return current_; }
  TDisableView* Overlay() const { return overlay_; }
  TStopLoss* StopLossPage() const { return stopLoss_; }
  TConditionSheet* ConditionPage() const { return condition_; }
  TBatchOrderCfg* BatchPage() const { return batch_; }
  TPriceSeekSet* PriceSeekPage() const { return priceSeek_; }
  TOptionSet* OptionPage() const { return option_; }
  TCloudSpdOrder* CloudSpreadPage() const { return cloudSpread_; }
  TCloudStrategicView* CloudStrategyPage() const { return cloudStrategy_; }
  TLoginInfoDetail* LoginDetailsPage() const { return loginDetails_; }
  // Node texts of a group (0..2), in order.
  std::vector<std::wstring> GroupTexts(int group) const;
  std::wstring GroupText(int group) const;
  D2D_RECT_F ToggleArea() const { return toggleArea_; }
  bool TreeShown() const { return treeShown_; }
  const korvane::TUserRecord* User() const { return userRecord_; }

 protected:
  void OnUserMsg(unsigned int msg, std::uint64_t p1, std::uint64_t p2) override {
    OnUserMsg(msg, static_cast<std::int64_t>(p1), static_cast<std::int64_t>(p2));
  }
  void MsgDraw(void* renderTarget) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;
  void MsgSize(float w, float h) override;

 private:
  struct Page {
    VLCtrl* ctrl;
    bool orderPage;  // the order panel or a page other plug-ins hand in as one
    bool foreign;    // handed in by another plug-in: not ours to free
  };
  void BuildTree();
  VCTreeNode* Group(int group) const;
  bool AttachPage(VLCtrl* page, bool orderPage);
  void AppendNode(int group, const std::wstring& text, VLCtrl* page);
  bool IsOrderPage(const VLCtrl* page) const;
  void OnTreeClick(void* sender, unsigned short keys, int x, int y);
  void RefreshOverlay();
  void RefreshCloudGroupText();
  void RefreshOverseasNodes();
  void ApplyRights();
  void ApplyTheme();
  void NewLogin(const TAccountChoice* choice);
  void ShowPriceSeekParam(std::int64_t pageId, const void* record);
  void SavePendingPages();
  void ToggleCompact();
  void ApplyCompactSize();
  void ShowListPart(bool shown);
  void AutoQueryCombined();

  VLForm* owner_;
  TClientOrderPanel* order_ = nullptr;
  TDisplayList* list_ = nullptr;
  TCloudSpdOrder* cloudSpread_ = nullptr;
  TCloudStrategicView* cloudStrategy_ = nullptr;
  TOptionSet* option_ = nullptr;
  TDefLot* defLot_ = nullptr;
  TOverSet* over_ = nullptr;
  TPriceSeekSet* priceSeek_ = nullptr;
  TStopLoss* stopLoss_ = nullptr;
  TConditionSheet* condition_ = nullptr;
  TBatchOrderCfg* batch_ = nullptr;
  TRiskSet* risk_ = nullptr;
  TLoginInfoDetail* loginDetails_ = nullptr;
  TTreeCtrl* tree_ = nullptr;
  TDisableView* overlay_ = nullptr;
  std::vector<Page> pages_;
  VLCtrl* current_ = nullptr;
  VCTreeNode* cloudGroup_ = nullptr;
  const korvane::TUserRecord* userRecord_ = nullptr;
  bool treeShown_ = true;
  bool toggleHover_ = false;
  D2D_RECT_F toggleArea_{};
  int registeredPages_ = 0;  // handed in through the plug-in interface, for 3025
  korvane::TAccountFilterRecord filter_{};  // the last choice as the cloud pages' views took it
};

}  // namespace clicktrader
