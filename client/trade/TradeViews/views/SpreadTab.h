// The "SpreadTab" window: the trader's spread orders on one tab strip (the
// working orders, the spread fills tab, the finished orders, the spread
// funds and the spread log), the spread-order detail panel its order views
// share and a button beside the strip that opens the strategy report.
// TSpdMatchTab is the fills tab: the orders with fills, the fill sub-totals
// and totals on a vertical strip, with two drop-downs filtering the fill
// pages. UI thread.
#pragma once
#include <memory>
#include <vector>

#include "PendView.h"
#include "View.h"

namespace tradeviews {

class TabButton;
class TMatchInfo;
class TLogView;
class TSpdFundInfo;
class TFilterList;

class TSpdMatchTab final : public VCBaseCtrl, public korvane::ITradeView {
 public:
  static constexpr int kBarHeight = 26;

  explicit TSpdMatchTab(void* spreadTab);
  ~TSpdMatchTab() override;
  TSpdMatchTab(const TSpdMatchTab&) = delete;
  TSpdMatchTab& operator=(const TSpdMatchTab&) = delete;

  void SelectTab(int position);
  // Drop-down 0 the shown fill page's accounts, 1 its values.
  void OpenFilter(int which);
  void Recolour();

  // ITradeView (list 38: the skin message 1147).
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;
  void GetMessageData(unsigned int, void** out) override {
    if (out != nullptr) *out = nullptr;
  }
  VLCtrl* GetCtrl() override { return this; }
  int Reserved3() override { return 0; }

  TSpdMatchView* Orders() const { return orders_; }
  TMatchInfo* SubTotal() const { return subTotal_; }
  TMatchInfo* Total() const { return total_; }
  korvane::kit::TDownBox* DropDown(int i) const { return downs_[i]; }
  TFilterList* Popup(int i) const { return popups_[i]; }
  TabButton* Tabs() const { return tabs_; }
  int ShownPage() const { return shown_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;
  void MsgShow(char shown) override;

 private:
  class Sink;
  std::unique_ptr<Sink> sink_;
  TabButton* tabs_ = nullptr;  // children of the tab
  TSpdMatchView* orders_ = nullptr;
  TMatchInfo* subTotal_ = nullptr;
  TMatchInfo* total_ = nullptr;
  std::vector<VCBaseCtrl*> pages_;  // in tab order (Show and Hide are VCBaseCtrl's)
  int shown_ = 0;
  korvane::kit::TDownBox* downs_[2] = {};
  TFilterList* popups_[2] = {};  // made on first use
};

class TSpreadTabView final : public TSpreadView {
 public:
  static constexpr D2D_RECT_F kReportButton{305, 0, 330, 20};

  TSpreadTabView();
  ~TSpreadTabView() override;

  void ApplySkin() override;
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;
  void SelectTab(int position);

  TPendView* Working() const { return working_; }
  TSpdMatchTab* Fills() const { return fills_; }
  TSpdScrapView* Finished() const { return finished_; }
  TSpdFundInfo* Funds() const { return funds_; }
  TLogView* Log() const { return log_; }
  TSpreadOrderDetail* Detail() const { return detail_.get(); }
  TabButton* Tabs() const { return tabs_; }
  VCBaseCtrl* Page(int position) const { return pages_[std::size_t(position)]; }
  int ShownPage() const { return shown_; }
  bool ReportHover() const { return hover_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;

 private:
  void ColourTabs();
  static bool InReportButton(int x, int y);

  TabButton* tabs_ = nullptr;  // children of the view
  TPendView* working_ = nullptr;
  TSpdMatchTab* fills_ = nullptr;
  TSpdScrapView* finished_ = nullptr;
  TSpdFundInfo* funds_ = nullptr;
  TLogView* log_ = nullptr;
  std::vector<VCBaseCtrl*> pages_;  // in tab order (Show and Hide are VCBaseCtrl's)
  int shown_ = 0;
  bool hover_ = false;
  std::unique_ptr<TSpreadOrderDetail> detail_;
};

// The "SpreadTab" window's maker, set at start-up.
void RegisterSpreadTab();

}  // namespace tradeviews
