// The two small settings windows of the click-order window, thin hosts of a
// TradeViews list: the cover-commodity list (opened from the option page's
// cover button) and the fund-summary items of the title's fund line, with
// buttons that move the selected item, save the list or close the window.
#pragma once
#include <cstdint>

#include "PageKit.h"

class VCButton;

namespace clicktrader {

// Hides the frame the sender's page lives in (ends its modal run).
void CloseFrame(korvane::kit::baseproc* page);

// The cover-commodity list (client 2).
class TCoverSet final : public TPopupPage, public VCCallback {
 public:
  TCoverSet();
  // The frame sizes the control before it calls this: the layout runs here
  // whether the size changed or not.
  void SetSize(float width, float height) override;
  korvane::ITradeView* View() const { return view_.view; }
  VCButton* CloseButton() const { return close_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  void OnClose(void* sender, unsigned short keys, int x, int y);
  TPageView view_;
  VCButton* close_ = nullptr;
};

// The fund-summary item list (client 7).
class TFundSummarySet final : public TClient, public TBaseOrder, public VCCallback {
 public:
  enum Button : int { kUp = 0, kDown = 1, kOk = 2, kCancel = 3 };
  TFundSummarySet();
  void SetSize(float width, float height) override;
  // Frees the window's content when its frame closes.
  void OnUserMsg(unsigned int msg, std::int64_t a, std::int64_t b) override;
  korvane::ITradeView* View() const { return view_.view; }
  VCButton* ButtonAt(Button b) const { return buttons_[b]; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  void OnButton(void* sender, unsigned short keys, int x, int y);
  TPageView view_;
  VCButton* buttons_[4] = {};
};

// The cover window over `owner` (MainShell's main form when null): modal,
// returns when it is closed. Nothing without FuncPanels.
void OpenCoverSet(VLForm* owner = nullptr);
// The fund-summary window, centred in the work area, modal.
void OpenFundSummarySet(VLForm* owner = nullptr);

}  // namespace clicktrader
