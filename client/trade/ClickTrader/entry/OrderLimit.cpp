#include "OrderLimit.h"

#include <cmath>

#include "Globals.h"
#include "MouseLogic.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/TradeViewsApi.h"
#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

namespace clicktrader {

namespace {

// The page back colour: the first page colour of the global block. Until the
// control kit's theme loading fills that block it reads as fully transparent;
// then the kit's rule stands in (white, #080808 for skin 2).
D3DCOLORVALUE PageBackColour() {
  MouseGlobals& g = GetMouseGlobals();
  if (g.themeColors[0].a != 0) return g.themeColors[0];
  const bool dark = g.mainShell != nullptr && g.mainShell->GetSkinId() == 2;
  const float v = dark ? 0x08 / 255.0f : 1.0f;
  return {v, v, v, 1.0f};
}

// The whole rectangle (taskbar included) of the display under the pointer,
// in the toolkit's 96-dpi units; the primary display when the pointer is on
// none. false without a display.
bool PointerDisplayRect(RECT& out) {
  POINT pointer{};
  ComGetCursorPos(&pointer);
  const int dpi = static_cast<int>(std::lround(ComGetDPIMulti(1) * 96));
  bool any = false;
  for (const platform::window::MonitorInfo& m : platform::window::GetMonitors()) {
    int x = m.monitor.left, y = m.monitor.top, w = m.monitor.right - x, h = m.monitor.bottom - y;
    if (dpi > 96) x = x * 96 / dpi, y = y * 96 / dpi, w = w * 96 / dpi, h = h * 96 / dpi;
    const RECT r{x, y, x + w, y + h};
    if (x == 0 && y == 0) out = r, any = true;
    if (x <= pointer.x && pointer.x < x + w && y <= pointer.y && pointer.y < y + h) {
      out = r;
      return true;
    }
  }
  return any;
}

}  // namespace

TOrderLimit::TOrderLimit() : TClient(kClientSettingsPage) {
  SetBackColor(PageBackColour());
  korvane::ITradeViews* views = GetMouseGlobals().tradeViews;
  view_ = views != nullptr ? views->CreateView(korvane::kViewOrderLimit, 1, nullptr, 0) : nullptr;
  if (view_ == nullptr) return;
  if (VLCtrl* ctrl = view_->GetCtrl()) {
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
  if (korvane::IBaseFrm* frame = GetFrame()) frame->RemoveClient();
  delete this;
}

void TOrderLimit::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  static_cast<platform::gfx::RenderTarget*>(renderTarget)
      ->FillRectangle({0, 0, w, h}, platform::gfx::SolidBrush(PageBackColour()));
}

korvane::IBaseFrm* MakeOrderLimitWindow() {
  MouseGlobals& g = GetMouseGlobals();
  if (g.funcPanels == nullptr) return nullptr;
  VLForm* mainForm = g.mainShell != nullptr ? g.mainShell->GetMainForm() : nullptr;
  korvane::IBaseFrm* frame = g.funcPanels->CreateBaseFrm(mainForm, korvane::kFrameModal);
  if (frame == nullptr) return nullptr;
  auto* page = new TOrderLimit();
  page->SetFrame(frame);
  if (!frame->SetClient(page)) delete page;
  frame->SetTitle(TMouseLang::GetText("SelfDefine", 324).c_str());
  constexpr int kWidth = 320, kHeight = 400;
  frame->SetSize(kWidth, kHeight);
  const D3DCOLORVALUE back = PageBackColour();
  const float rgba[4] = {back.r, back.g, back.b, back.a};
  frame->SetBackColor(rgba);
  RECT display{};
  if (PointerDisplayRect(display))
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
