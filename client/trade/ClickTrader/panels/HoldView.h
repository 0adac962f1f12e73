// THoldView: the first page of the click-order window's list area. The
// trade views' position list on top, their working orders below, the row of
// quick actions for the selected position between them and a split bar that
// sets the lower list's height. What the actions do to the position is the
// trade views' business; this page says which and when.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "BaseProc.h"
#include "Bases.h"
#include "SmallCtrls.h"
#include "korvane/TradeViewsApi.h"
#include "korvane/VornCtrl.h"

class VCButton;
namespace korvane::kit {
class TEdit;
}

namespace clicktrader {

class TPageView;
struct TAccountChoice;

// ClientLink publishes a changed user or login record as a new copy: the
// record it holds now for the user number and sign of `user` (null when it
// holds none, or for a null user).
const korvane::TUserRecord* FreshUser(const korvane::TUserRecord* user);
// The account filter the trade views take with 1225, made from the choice
// and holding no pointer: one account by user and sign, or a batch group
// with its members. Zeroed (kind 0, no user) for a null choice.
korvane::TAccountFilterRecord AccountFilter(const TAccountChoice* choice);
// 1236 with bMultiAccountList, then, when forced or that flag is clear,
// 1225 with the filter; nothing without a view.
void PassFilterToView(const korvane::TAccountFilterRecord& filter, korvane::ITradeView* view, bool force);
// Sizes a page held as a plain control so that a kit control lays itself
// out (the plain control's SetSize only stores the size).
void SizeControl(VLCtrl* ctrl, float width, float height);
// Shows or hides a page held as a plain control through its kit control
// when it is one, so that it hears of it (the plain control's calls only
// flip its flag): a settings page stores its changes as it hides and reads
// the held values again as it shows.
void ShowControl(VLCtrl* ctrl, bool shown);
// The user record's login names one of the two overseas gateways.
bool IsOverseasLogin(const korvane::TUserRecord* user);

class THoldView final : public VCBaseCtrl,
                        public korvane::kit::baseproc,
                        public TBaseOrder,
                        public korvane::kit::SplitSpi,
                        public VCCallback {
 public:
  THoldView();
  ~THoldView() override;

  void SetUserRecord(const TAccountChoice* choice);
  // The combined-position query, as a click on the query box sends it.
  // Without an account to ask for (or a link) nothing goes out and
  // queryDone is cleared, so that the automatic query is sent later.
  void QueryCombinedPositions();
  void ApplyTheme();
  void Layout();

  VLCtrl* GetCtrl() override { return this; }
  void OnSplitMove(korvane::kit::SplitBar* bar, int offset) override;

  korvane::ITradeView* PositionView() const;
  korvane::ITradeView* LowerView() const;
  // 0..4 the action buttons in their order, 5 the self-defined order button.
  VCButton* Button(int i) const { return buttons_[i]; }
  korvane::kit::TEdit* QueryBox() const { return queryBox_; }
  korvane::kit::SplitBar* Splitter() const { return split_; }
  const korvane::TAccountFilterRecord& Filter() const { return filter_; }
  int TabIndex() const { return tabIndex_; }
  // The lower view's height as laid out now; the trader's chosen height
  // (kept while the page is too small to give it) is WantedLowerHeight.
  int LowerHeight() const { return lowerHeight_; }
  int WantedLowerHeight() const { return wantedLower_; }
  // The automatic query went out (set by the window's client).
  bool queryDone = false;

  // Opens the combination builder for a position row over a form; tests
  // replace it (the builder runs modally).
  static std::function<void(VLForm*, const void*)>& ComboOpener();

 protected:
  void OnUserMsg(unsigned int msg, std::uint64_t w, std::uint64_t l) override;
  void OnBindOwnerForm() override;
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;
  void MsgShow(char shown) override;

 private:
  void OnButton(void* sender, unsigned short keys, int x, int y);
  void OnQueryClick(void* sender, unsigned short keys, int x, int y);
  void Subscribe();

  std::unique_ptr<TPageView> positions_;
  std::unique_ptr<TPageView> lower_;
  VCButton* buttons_[6] = {};
  korvane::kit::TEdit* queryBox_ = nullptr;
  korvane::kit::SplitBar* split_ = nullptr;
  korvane::TAccountFilterRecord filter_{};
  int tabIndex_ = 0;
  int lowerHeight_ = 180;
  int wantedLower_ = 180;
  bool registered_ = false;
};

}  // namespace clicktrader
