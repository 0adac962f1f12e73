/*
 * Keeps one pop-up window that shows a past day's minutes, centred on the monitor under the
 * pointer. Instance makes the window or hides the existing one; Prepare must follow before a day
 * is shown, since ShowDay and ShowDayById do nothing without the facade it makes; Show then brings
 * the window up. Keys reach the chart, which steps the day through its zoom methods and has the
 * window write the holder's date into the title. Close only hides, while Free destroys frame,
 * chart and facade.
 */
#include "HisTLineFrm.h"

#include <cmath>
#include <string>

#include "BoardContext.h"
#include "ChartFacade.h"
#include "ChartSkin.h"
#include "KLineContract.h"
#include "MsgRelay.h"
#include "QuoteSkin.h"
#include "korvane/VornLib.h"
#include "platform/window/Window.h"

namespace quoteboard {
namespace {

HisTLineFrm* g_history = nullptr;

constexpr int kHistoryWidth = 820, kHistoryHeight = 550;

// The work area of the monitor under the pointer, in the toolkit's 96-dpi
// units (the first monitor's when none holds it).
D2D_RECT_F PointerWorkArea() {
  POINT pointer{};
  ComGetCursorPos(&pointer);
  const int dpi = static_cast<int>(std::lround(ComGetDPIMulti(1) * 96));
  // Only a scale above 96 dpi is divided out: at a factor of 1.5, dpi is 144 and an edge at 1920
  // becomes 1920 * 96 / 144 = 1280.
  const auto scaled = [dpi](long v) { return static_cast<float>(dpi > 96 ? v * 96 / dpi : v); };
  D2D_RECT_F area{0, 0, 1920, 1080};
  bool first = true;
  for (const platform::window::MonitorInfo& m : platform::window::GetMonitors()) {
    const D2D_RECT_F screen{scaled(m.monitor.left), scaled(m.monitor.top), scaled(m.monitor.right),
                            scaled(m.monitor.bottom)};
    const D2D_RECT_F work{scaled(m.work.left), scaled(m.work.top), scaled(m.work.right), scaled(m.work.bottom)};
    if (first) area = work;
    first = false;
    // Right and bottom edges are excluded, so with screens at 0 to 1920 and 1920 to 3840 an x of
    // 1920 belongs to the second alone. The test takes the full monitor, so a pointer over the
    // taskbar still finds its work area.
    if (pointer.x >= screen.left && pointer.x < screen.right && pointer.y >= screen.top && pointer.y < screen.bottom)
      return work;
  }
  return area;
}

}  // namespace

// ---- The chart -------------------------------------------------------------------------

HisTLineControl::HisTLineControl(QChartControl* facade) : KLineControl(facade, false) { SetHisTLine(true); }

void HisTLineControl::SetSize(float width, float height) { SetCtrlSize(this, width, height); }

void HisTLineControl::OnUserMsg(unsigned int, std::int64_t, std::int64_t) {}

void HisTLineControl::OnKeyDown(uint64_t vkey, uint64_t, char) {
  SetHisTLine(true);  // also one day
  QChartControl* chart = facade();
  switch (vkey) {
    case VK_ESCAPE:
      if (window) window->Close();
      return;
    case VK_PRIOR:
    case VK_NEXT:
      ZoomInOrOut(vkey == VK_NEXT);
      // Read after the step, so the title takes the date the holder has by then.
      if (window && chart && chart->holder()) window->SetTitleDate(chart->holder()->historyDate());
      return;
    case VK_LEFT:
      MoveCursorLeft();
      return;
    case VK_RIGHT:
      MoveCursorRight();
      return;
    default:
      return;
  }
}

void HisTLineControl::ZoomInOrOut(bool out) {
  // On a past day's time-sharing chart a zoom step is a day step: back for
  // PageUp, forward (never to today) for PageDown.
  if (out)
    ZoomOutKeepCursor(true, false);
  else
    ZoomInKeepCursor(true, false);
}

void HisTLineControl::OnMouseUp(unsigned short keys, int x, int y) {
  // No context menu in this window.
  if (!(keys & 1) && (keys & 2)) {
    // A keys value of 2 ends here with the focus taken; 3 has bit 1 set too and goes on to the
    // base chart.
    SetFocus();
    return;
  }
  KLineControl::OnMouseUp(keys, x, y);
}

// ---- The window ------------------------------------------------------------------------

HisTLineFrm* HisTLineFrm::Instance() {
  if (!g_history) {
    korvane::IFuncFactory* panels = Context().funcPanels;
    korvane::IMainShellApi* shell = Context().mainShell;
    VLForm* main = shell ? shell->GetMainForm() : nullptr;
    korvane::IBaseFrm* frame = panels && main ? panels->CreateBaseFrm(main, 14) : nullptr;
    if (!frame) return nullptr;
    g_history = new HisTLineFrm(frame);
    // The shell cannot be null here, as the frame needs main and main comes from the shell. A
    // failure above leaves g_history null, so the next call tries again.
    shell->AddFrameEventSink(g_history);
  }
  g_history->frame_->Hide();
  return g_history;
}

HisTLineFrm* HisTLineFrm::Existing() { return g_history; }

void HisTLineFrm::Free() {
  delete g_history;
  g_history = nullptr;
}

HisTLineFrm::~HisTLineFrm() {
  // The sink goes first, because OnFrameEvent uses the frame and the chart. The frame then drops
  // its client before that control is deleted, and the facade goes last, as it is asked for the
  // control.
  if (korvane::IMainShellApi* shell = Context().mainShell) shell->RemoveFrameEventSink(this);
  if (frame_) {
    frame_->RemoveClient();
    frame_->Destroy();
  }
  if (facade_) {
    delete facade_->GetCtrl();
    delete facade_;
  }
}

HisTLineControl* HisTLineFrm::chart() const {
  return facade_ ? dynamic_cast<HisTLineControl*>(facade_->chart()) : nullptr;
}

void HisTLineFrm::SetBackground() {
  // Red, green and blue are taken from the high byte down: 0x336699 gives 0.2, 0.4 and 0.6, with
  // the fourth component fixed at 1.
  const std::uint32_t c = QuoteSkinConfig::Instance().Colour(39);
  const float rgba[4] = {float((c >> 16) & 0xFF) / 255.f, float((c >> 8) & 0xFF) / 255.f, float(c & 0xFF) / 255.f,
                         1};
  frame_->SetBackColor(rgba);
}

bool HisTLineFrm::Prepare() {
  if (!facade_) facade_ = new QChartControl(false, true);
  facade_->SetHisTLineFrm(this);
  SetBackground();
  HisTLineControl* control = chart();
  // Also false when chart() finds no HisTLineControl; size and position are set either way. A work
  // area of 1920 x 1040 at 0,0 puts the window at left (1920 - 820) / 2 = 550 and top (1040 - 550)
  // / 2 = 245.
  const bool given = control && frame_->SetClient(control);
  const D2D_RECT_F area = PointerWorkArea();
  const int left = static_cast<int>(area.left + (area.right - area.left - kHistoryWidth) / 2);
  const int top = static_cast<int>(area.top + (area.bottom - area.top - kHistoryHeight) / 2);
  frame_->SetSize(kHistoryWidth, kHistoryHeight);
  frame_->SetPos(left, top);
  return given;
}

void HisTLineFrm::Show() {
  frame_->Show();
  if (facade_) facade_->SetFocus();
}

void HisTLineFrm::ShowDay(const korvane::TContractEntry* contract, std::int32_t date) {
  if (!facade_) return;
  facade_->ShowHistoryDay(contract, date);
  SetTitleDate(date);
}

void HisTLineFrm::ShowDayById(const char* contract, std::int32_t date) {
  if (!facade_) return;
  facade_->ShowHistoryDayById(contract, date);
  SetTitleDate(date);
}

void HisTLineFrm::SetTitleDate(std::int32_t date) {
  // The language text is a format: filled only when its one conversion
  // takes an integer (an edited text is shown with the date after it).
  title_ = FormatLangText(307, {static_cast<int>(date)}).substr(0, 100);
  frame_->SetTitle(title_.c_str());
}

void HisTLineFrm::Close() { frame_->Hide(); }

int HisTLineFrm::OnFrameEvent(int event, std::int64_t, std::int64_t) {
  if (event != korvane::kFrameEventSkin) return 0;
  korvane::IMainShellApi* shell = Context().mainShell;
  QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
  // The palette changes before SetBackground, which reads its colour from this same config.
  // Without a shell the light colours apply.
  if (shell && shell->GetSkinId() != 0)
    skin.ApplyDarkColours();
  else
    skin.ApplyLightColours();
  SetBackground();
  if (frame_->IsShow()) frame_->Show();
  if (HisTLineControl* control = chart()) control->RedrawLater();
  return 0;
}

}  // namespace quoteboard
