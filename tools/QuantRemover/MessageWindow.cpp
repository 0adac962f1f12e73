/*
 * The message is drawn once into an off-screen image, and each paint request just presents that
 * image, since its contents do not change while the window is open. Open creates image and window,
 * Step takes one message at a time and turns a click on OK, an answering key or a close into the
 * answer, and ShowMessageWindow repeats Step until then. When no window can be opened, ShowMessage
 * prints the text instead.
 */
#include "MessageWindow.h"

#include <cstdio>

#include "platform/Codepage.h"
#include "platform/WinTypes.h"
#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

namespace quantremover {

namespace {

namespace gfx = platform::gfx;
namespace win = platform::window;

constexpr int kCaptionHeight = 28;
constexpr D3DCOLORVALUE kBack{1, 1, 1, 1};
constexpr D3DCOLORVALUE kCaptionBack{0.94f, 0.94f, 0.94f, 1};
constexpr D3DCOLORVALUE kFrame{0.6f, 0.6f, 0.6f, 1};
constexpr D3DCOLORVALUE kText{0.1f, 0.1f, 0.1f, 1};
constexpr D3DCOLORVALUE kButtonBack{0.9f, 0.93f, 0.97f, 1};
constexpr D3DCOLORVALUE kButtonFrame{0.2f, 0.45f, 0.8f, 1};

// Centres the text vertically and keeps it on one line; horizontal centring is left to the caller,
// which sets it for the message and the button but not for the caption. Codes besides 1033 and
// 1028 get the zh-CN locale.
gfx::TextFormat Format(float size, DWRITE_FONT_WEIGHT weight, std::uint16_t language) {
  gfx::TextFormat format(L"Microsoft YaHei", weight, gfx::FontStyle::Normal, gfx::FontStretch::Normal, size,
                         language == 1033 ? L"en-US" : language == 1028 ? L"zh-TW" : L"zh-CN");
  format.SetParagraphAlignment(gfx::ParagraphAlignment::Center);
  format.SetWordWrapping(gfx::WordWrapping::NoWrap);
  return format;
}

D2D_RECT_F Rect(const Box& b) { return {float(b.left), float(b.top), float(b.right), float(b.bottom)}; }

}  // namespace

Box OkButton() {
  const int w = 84, h = 28;
  // In the 320 x 150 window this gives left 118, top 108, right 202, bottom 136. Drawing and hit
  // testing both use this box, so they cannot drift apart.
  return {(kMessageWidth - w) / 2, kMessageHeight - h - 14, (kMessageWidth + w) / 2, kMessageHeight - 14};
}

void DrawMessage(gfx::RenderTarget& target, const MessageTexts& texts, std::uint16_t language) {
  const float w = float(kMessageWidth), h = float(kMessageHeight);
  target.BeginDraw();
  target.Clear(kBack);
  target.FillRectangle({0, 0, w, float(kCaptionHeight)}, gfx::SolidBrush(kCaptionBack));
  gfx::TextFormat caption = Format(13, DWRITE_FONT_WEIGHT_NORMAL, language);
  target.DrawText(texts.caption, caption, {10, 0, w - 10, float(kCaptionHeight)}, gfx::SolidBrush(kText));
  gfx::TextFormat message = Format(16, DWRITE_FONT_WEIGHT_NORMAL, language);
  message.SetTextAlignment(gfx::TextAlignment::Center);
  const Box ok = OkButton();
  target.DrawText(texts.text, message, {10, float(kCaptionHeight), w - 10, float(ok.top)}, gfx::SolidBrush(kText));
  const D2D_RECT_F button = Rect(ok);
  target.FillRectangle(button, gfx::SolidBrush(kButtonBack));
  // A stroke is centred on its path: the half pixel inset puts a one pixel line on the button's
  // outermost pixels instead of across two rows.
  target.DrawRectangle({button.left + 0.5f, button.top + 0.5f, button.right - 0.5f, button.bottom - 0.5f},
                       gfx::SolidBrush(kButtonFrame));
  gfx::TextFormat label = Format(13, DWRITE_FONT_WEIGHT_NORMAL, language);
  label.SetTextAlignment(gfx::TextAlignment::Center);
  target.DrawText(language == 2052 ? L"确定" : L"OK", label, button,
                  gfx::SolidBrush(kText));
  // The window's frame comes last, or the caption's background would cover its upper part.
  target.DrawRectangle({0.5f, 0.5f, w - 0.5f, h - 0.5f}, gfx::SolidBrush(kFrame));
  target.EndDraw();
}

struct MessageWindow::State {
  std::unique_ptr<gfx::RenderTarget> target;
  std::unique_ptr<win::Window> window;
  bool pressedOnOk = false, answered = false;
};

MessageWindow::MessageWindow() : state_(std::make_unique<State>()) {}

MessageWindow::~MessageWindow() { state_->window.reset(); }

bool MessageWindow::Open(const MessageTexts& texts, std::uint16_t language) {
  State& s = *state_;
  // A second Open on an open window is refused and leaves the first as it is.
  if (s.window || !win::Startup()) return false;
  win::WindowParams params;
  params.title = texts.caption;
  params.width = kMessageWidth;
  params.height = kMessageHeight;
  params.topmost = true;
  const std::vector<win::MonitorInfo> monitors = win::GetMonitors();
  if (!monitors.empty()) {
    const RECT& work = monitors.front().work;
    // Centred in the work area: one from 0 to 1920 gives x = (1920 - 320) / 2 = 800. Without a
    // monitor the default position stays.
    params.x = work.left + (work.right - work.left - kMessageWidth) / 2;
    params.y = work.top + (work.bottom - work.top - kMessageHeight) / 2;
  }
  s.target = gfx::RenderTarget::CreateImageTarget(kMessageWidth, kMessageHeight, 96, 96, gfx::AlphaMode::Ignore);
  s.window = s.target ? win::Window::Create(params) : nullptr;
  if (!s.window) return false;
  // Drawn before Show, so that the first paint finds a finished image.
  DrawMessage(*s.target, texts, language);
  s.window->Show(SW_SHOW);
  s.window->SetFocus();
  return true;
}

bool MessageWindow::Step(int timeoutMs) {
  State& s = *state_;
  if (!s.window || s.answered) return false;
  win::Message m;
  if (!win::PeekMessage(m)) {
    win::WaitMessage(timeoutMs);
    // Waiting handles nothing itself: a message that ended the wait is fetched by the next call,
    // and a timeout returns true as well.
    return true;
  }
  const Box ok = OkButton();
  switch (m.message) {
    case WM_PAINT:
      s.window->Present(*s.target);
      break;
    case WM_LBUTTONDOWN:
      s.pressedOnOk = ok.Holds(m.pt.x, m.pt.y);
      break;
    case WM_LBUTTONUP:
      // Press and release must both lie on OK; sliding off the button before letting go cancels
      // the click.
      s.answered = s.pressedOnOk && ok.Holds(m.pt.x, m.pt.y);
      s.pressedOnOk = false;
      break;
    case WM_KEYDOWN:
      s.answered = m.wParam == VK_RETURN || m.wParam == VK_SPACE || m.wParam == VK_ESCAPE;
      break;
    case WM_SYSCOMMAND:
      s.answered = m.wParam == SC_CLOSE;
      break;
    case WM_QUIT:
      s.answered = true;
      break;
    default:
      break;
  }
  return !s.answered;
}

win::Window* MessageWindow::Window() const { return state_->window.get(); }

bool ShowMessageWindow(const MessageTexts& texts, std::uint16_t language) {
  {
    // The inner block destroys the window before Shutdown closes the display.
    MessageWindow window;
    if (!window.Open(texts, language)) return false;
    while (window.Step()) {
    }
  }
  win::Shutdown();
  return true;
}

void ShowMessage(const MessageTexts& texts, std::uint16_t language) {
  if (ShowMessageWindow(texts, language)) return;
  std::printf("%s\n", platform::FromWide(texts.text, platform::kCodePageUtf8).c_str());
  std::fflush(stdout);
}

}  // namespace quantremover
