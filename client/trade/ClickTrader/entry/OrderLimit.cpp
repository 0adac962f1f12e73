/*
 * Builds a modal frame around one page that hosts a TradeViews view, runs it and frees it.
 * MakeOrderLimitWindow joins frame and page, and OpenOrderLimitWindow shows the frame until it
 * closes, then destroys it. The page is not freed by the opener: it deletes itself on the frame's
 * close message, and its destructor returns the view.
 */
#include "OrderLimit.h"

#include "Globals.h"
#include "MouseLogic.h"
#include "ScreenRects.h"
#include "Theme.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/TradeViewsApi.h"
#include "platform/gfx/Gfx.h"

namespace clicktrader {

TOrderLimit::TOrderLimit() : TClient(kClientSettingsPage) {
  SetBackColor(PageTheme(PageBack));
  korvane::ITradeViews* views = GetMouseGlobals().tradeViews;
  view_ = views != nullptr ? views->CreateView(korvane::kViewOrderLimit, 1, nullptr, 0) : nullptr;
  if (view_ == nullptr) return;
  if (VLCtrl* ctrl = view_->GetCtrl()) {
    // Stays hidden until SetSize has given it a position and size.
    ctrl->Hide();
    AddChild(ctrl);
  }
  view_->OnMessage(korvane::kViewMsgApplySkin, 0, 0);
}

TOrderLimit::~TOrderLimit() {
  korvane::ITradeViews* views = GetMouseGlobals().tradeViews;
  if (view_ != nullptr && views != nullptr) views->DestroyView(korvane::kViewOrderLimit, view_);
}

void TOrderLimit::SetSize(float width, float height) {
  TClient::SetSize(width, height);
  VLCtrl* ctrl = view_ != nullptr ? view_->GetCtrl() : nullptr;
  if (ctrl == nullptr) return;
  ctrl->SetPos(10, 10);
  ctrl->SetSize(298, 350);
  ctrl->Show();
}

void TOrderLimit::OnUserMsg(unsigned int msg, std::int64_t, std::int64_t) {
  if (msg != korvane::kFrameMsgClose) return;
  // Detach first, so the frame does not keep a pointer to a deleted page; no member may be touched
  // after the delete.
  if (korvane::IBaseFrm* frame = GetFrame()) frame->RemoveClient();
  delete this;
}

void TOrderLimit::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  static_cast<platform::gfx::RenderTarget*>(renderTarget)
      ->FillRectangle({0, 0, w, h}, platform::gfx::SolidBrush(PageTheme(PageBack)));
}

korvane::IBaseFrm* MakeOrderLimitWindow() {
  MouseGlobals& g = GetMouseGlobals();
  if (g.funcPanels == nullptr) return nullptr;
  VLForm* mainForm = g.mainShell != nullptr ? g.mainShell->GetMainForm() : nullptr;
  korvane::IBaseFrm* frame = g.funcPanels->CreateBaseFrm(mainForm, korvane::kFrameModal);
  if (frame == nullptr) return nullptr;
  auto* page = new TOrderLimit();
  page->SetFrame(frame);
  // A refused page would never get the close message, so it is freed here; the frame is still
  // returned, without a page.
  if (!frame->SetClient(page)) delete page;
  frame->SetTitle(TMouseLang::GetText("SelfDefine", 324).c_str());
  constexpr int kWidth = 320, kHeight = 400;
  frame->SetSize(kWidth, kHeight);
  const D3DCOLORVALUE back = PageTheme(PageBack);
  const float rgba[4] = {back.r, back.g, back.b, back.a};
  frame->SetBackColor(rgba);
  RECT display{};
  korvane::kit::GetCursorWorkRect(&display, false);  // taskbar included
  // An empty rectangle leaves the frame where it is. On a display from 0,0 to 1920,1080 the corner
  // is 800,340.
  if (display.right > display.left)
    frame->SetPos(display.left + (display.right - display.left - kWidth) / 2,
                  display.top + (display.bottom - display.top - kHeight) / 2);
  return frame;
}

void OpenOrderLimitWindow() {
  korvane::IBaseFrm* frame = MakeOrderLimitWindow();
  if (frame == nullptr) return;
  frame->Show();  // returns when the modal frame is closed
  frame->Destroy();
}

}  // namespace clicktrader
