#include "ProgressWindow.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>

#include "UpdateLog.h"
#include "UpdateText.h"
#include "platform/Codepage.h"
#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

namespace updatefetcher {

extern const unsigned char kPicture101Png[];
extern const std::size_t kPicture101PngSize;

namespace {

namespace gfx = platform::gfx;

// A colour value as the system writes it: 0x00BBGGRR.
D3DCOLORVALUE Rgb(std::uint32_t value) {
  return {float(value & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f, float((value >> 16) & 0xFF) / 255.0f,
          1.0f};
}

constexpr std::uint32_t kBarColour = 7566332;      // the bar and its brush
constexpr std::uint32_t kBarFrame = 14869218;      // the bar's rounded frame
constexpr std::uint32_t kBottomFill = 15198183;    // the bottom 55 pixels, the cross at rest
constexpr std::uint32_t kFrameColour = 4605510;    // the window's frame
constexpr std::uint32_t kCrossHover = 9868950;     // the cross under the pointer
constexpr std::uint32_t kStatusColour = 7237230;   // the status line
const wchar_t* const kFamily = L"Microsoft Yahei";

// The fonts of heights 20, 22 and 27 as cell heights: the em size is about
// three quarters of the cell.
float EmOfHeight(int height) { return float(height) * 0.75f; }

bool Inside(const D2D_RECT_F& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Texts of the small boxes in the user's language.
struct BoxWords {
  const wchar_t* abort;
  const wchar_t* retry;
  const wchar_t* ignore;
  const wchar_t* ok;
};
BoxWords WordsOf(int langId) {
  if (langId == 1033) return {L"Abort", L"Retry", L"Ignore", L"OK"};
  if (langId == 1028) return {L"中止", L"重試", L"略過", L"確定"};
  return {L"中止", L"重试", L"忽略", L"确定"};
}

int g_boxLanguage = 2052;  // the language of the boxes (the run's LangId)

}  // namespace

// ---- TProcess -------------------------------------------------------------------

void TProcess::SetValue(int value) { value_ = value < 0 ? 0 : value > 100 ? 100 : value; }

int TProcess::FilledWidth(int value) { return int((kWidth - 6) * float(value) / 100.0f); }

void TProcess::OnDraw(void* target, char) {
  auto& rt = *static_cast<gfx::RenderTarget*>(target);
  rt.FillRectangle({0, 0, kWidth, kHeight}, gfx::SolidBrush({1, 1, 1, 1}));
  rt.DrawRoundedRectangle({{0.5f, 0.5f, kWidth - 0.5f, kHeight - 0.5f}, 6, 6}, gfx::SolidBrush(Rgb(kBarFrame)));
  if (value_ < 1 || value_ > 100) return;
  const float inner = kWidth - 6;
  const float width = float(FilledWidth(value_));
  gfx::SolidBrush bar(Rgb(kBarColour));
  rt.FillRoundedRectangle({{3, 3, 3 + width, kHeight - 3}, 2.5f, 2.5f}, bar);
  // A bar short of the right edge ends square.
  if (width < inner && width > 4) rt.FillRectangle({3 + width - 4, 3, 3 + width, kHeight - 3}, bar);
}

// ---- The window's face: everything but the bar --------------------------------

class TUpdateDlg::Canvas : public VLCtrl {
 public:
  explicit Canvas(TUpdateDlg& dlg) : dlg_(dlg) {}

 protected:
  void OnDraw(void* target, char) override { dlg_.Paint(*static_cast<gfx::RenderTarget*>(target)); }
  void OnTimer() override { dlg_.OnTick(); }
  void OnMouseMove(unsigned short, int x, int y) override { dlg_.MouseMove(x, y); }
  void OnMouseDown(unsigned short keys, int x, int y) override {
    if (keys & 1) dlg_.MouseDown(x, y);
  }
  void OnMouseUp(unsigned short keys, int x, int y) override {
    if (keys & 1) dlg_.MouseUp(x, y);
  }
  void OnMouseLeave() override { dlg_.MouseLeave(); }
  void OnSetCursor(unsigned short, int x, int y) override {
    const int want = Inside(kHotArea, x, y) ? 5 : 0;
    if (ComGetCursor() != want) ComSetCursor(want);
  }

 private:
  TUpdateDlg& dlg_;
};

// The worker's side: every report a posted message; the question waits for
// the window's answer or the cancel.
class TUpdateDlg::WindowSink : public UpdateSink {
 public:
  explicit WindowSink(TUpdateDlg& dlg) : dlg_(dlg) {}
  void Progress(int value) override { Post(kMsgProgress, 0, value, false); }
  void Status(int text) override { Post(kMsgStatusText, 4, text, true); }
  void Finished() override {
    dlg_.finishedRun_ = true;
    Post(kMsgFinished, 0, 0, true);
  }
  void Failed() override { Post(kMsgFailed, 0, 0, true); }
  void RestoreFailed() override { Post(kMsgRestoreFailed, 0, 0, true); }
  bool Cancelled() const override { return dlg_.cancel_.load(); }
  ExtractAnswer CannotOverwrite(const std::string& entry) override {
    std::unique_lock<std::mutex> lock(dlg_.askLock_);
    if (dlg_.cancel_) return ExtractAnswer::kAbort;
    dlg_.askPending_ = true;
    dlg_.askDone_ = false;
    dlg_.askEntry_ = entry;
    lock.unlock();
    Post(kMsgQuestion, 0, 0, true);
    lock.lock();
    dlg_.askAnswered_.wait(lock, [this] { return dlg_.askDone_ || dlg_.cancel_; });
    dlg_.askPending_ = false;
    return dlg_.askDone_ ? dlg_.askAnswer_ : ExtractAnswer::kAbort;
  }

 private:
  // A full queue drops a progress step (the next one carries the value);
  // the other messages are posted until they go in or the run is cancelled.
  void Post(unsigned id, std::int64_t p1, std::int64_t p2, bool must) {
    while (!dlg_.PostUserMsg(id, p1, p2)) {
      if (!must || dlg_.cancel_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  TUpdateDlg& dlg_;
};

// ---- TUpdateDlg -----------------------------------------------------------------

TUpdateDlg::TUpdateDlg(Mode mode, int langId, std::function<void(UpdateSink&)> work, std::string programDir,
                       std::string workDir)
    : VLForm(nullptr),
      mode_(mode),
      langId_(langId),
      work_(std::move(work)),
      programDir_(std::move(programDir)),
      workDir_(std::move(workDir)),
      sink_(std::make_unique<WindowSink>(*this)) {
  g_boxLanguage = langId;
  SetFormStyle(0);  // Esc closes nothing
  SetInlineBgColor({1, 1, 1, 1});
  SetCaption(UpdateText(mode == kRestore ? kTextRestoring : kTextUpgrading, langId));
  picture_ = gfx::Bitmap::FromPng(kPicture101Png, kPicture101PngSize);
  if (picture_ == nullptr) Log("picture 101 cannot be read");
}

TUpdateDlg::~TUpdateDlg() {
  {
    std::lock_guard<std::mutex> lock(askLock_);
    cancel_ = true;
  }
  askAnswered_.notify_all();
  JoinWorker();
  question_.reset();
}

void TUpdateDlg::Open() {
  if (opened_) return;
  opened_ = true;
  SetSize(kWidth, kHeight);
  canvas_ = new Canvas(*this);
  AddInline(canvas_);
  canvas_->SetPos(0, 0);
  canvas_->SetSize(kWidth, kHeight);
  canvas_->SetBgColor({1, 1, 1, 1});
  bar_ = new TProcess();
  canvas_->AddChild(bar_);
  bar_->SetPos(34, 260);
  bar_->SetSize(TProcess::kWidth, TProcess::kHeight);
  bar_->SetBgColor({1, 1, 1, 1});
  if (auto* window = GetHwnd()) window->SetTopmost(true);
  state_ = kStarting;
  running_ = true;
  Place();
  PostUserMsg(kMsgPlace, 0, 0);  // again once shown, where the modal run centred it
  // Restore: a tick every 500 ms creeps the bar; update: the first tick
  // starts the worker.
  canvas_->SetTimer(mode_ == kRestore ? 500 : 1);
}

bool TUpdateDlg::Run() {
  Open();
  std::int64_t result = 0;
  ShowModal(result);
  return result_;
}

void TUpdateDlg::Place() {
  namespace win = platform::window;
  std::vector<win::MonitorInfo> monitors = win::GetMonitors();
  if (monitors.empty()) return;
  POINT cursor{0, 0};
  int index = win::GetCursorPos(cursor) ? win::MonitorFromPoint(cursor) : -1;
  if (index < 0) {
    for (size_t i = 0; i < monitors.size(); ++i)
      if (monitors[i].monitor.left == 0 && monitors[i].monitor.top == 0) index = int(i);
  }
  if (index < 0) index = 0;
  const win::MonitorInfo& m = monitors[size_t(index)];
  // Positions at 96 DPI.
  auto dip = [](int px, float dpi) { return dpi > 96 ? int(float(px) * 96.0f / dpi) : px; };
  const int left = dip(m.monitor.left, m.dpiX);
  const int width = dip(m.monitor.right - m.monitor.left, m.dpiX);
  const win::MonitorInfo& primary = monitors[0];
  const int screenHeight = dip(primary.monitor.bottom - primary.monitor.top, primary.dpiY);
  // 385 and 500, not the window's own size, as the system places it.
  SetPos(left + (width - 385) / 2, (screenHeight - 500) / 2);
  SetSize(kWidth, kHeight);
}

void TUpdateDlg::OnTick() {
  if (!running_) return;
  if (mode_ == kUpdate) {
    canvas_->SetTimer(0);
    StartWorker();
    return;
  }
  StartWorker();
  state_ = kWorking;
  int value = bar_->Value() + 2;
  bar_->SetValue(value > 99 ? 99 : value);
  Redraw();
}

void TUpdateDlg::StartWorker() {
  if (workerStarted_) return;
  workerStarted_ = true;
  worker_ = std::thread([this] {
    // A throw ends the run as a failed step would.
    auto failed = [this](const std::string& why) {
      Log("the run stopped: " + Printable(why));
      if (mode_ == kRestore)
        sink_->RestoreFailed();
      else
        sink_->Failed();
    };
    try {
      work_(*sink_);
    } catch (const std::exception& e) {
      failed(e.what());
    } catch (...) {
      failed("an unknown exception");
    }
  });
}

void TUpdateDlg::JoinWorker() {
  if (worker_.joinable()) worker_.join();
}

void TUpdateDlg::CloseWindow() {
  if (closed_) return;
  closed_ = true;
  running_ = false;
  {
    std::lock_guard<std::mutex> lock(askLock_);
    cancel_ = true;
  }
  askAnswered_.notify_all();
  if (canvas_ != nullptr) canvas_->SetTimer(0);
  if (question_ != nullptr) question_->Dismiss();
  JoinWorker();
  if (IsModal())
    HideModal();
  else
    Hide();
}

char TUpdateDlg::OnCloseQuery() {
  // The desktop's close: the result flag cleared, the run cancelled. The
  // form is its owner's to delete.
  if (!closed_) {
    result_ = false;
    CloseWindow();
    AfterUserClose();
  }
  return 0;
}

// The worker has been joined: a run that got to its end before the close
// still starts the client; any other leaves its log in the program folder.
void TUpdateDlg::AfterUserClose() {
  if (finishedRun_ && !clientStarted_) {
    clientStarted_ = true;
    StartClient(programDir_);
    return;
  }
  FailedRun();
}

void TUpdateDlg::FailedRun() {
  if (failedHandled_ || mode_ != kUpdate || !workerStarted_) return;
  failedHandled_ = true;
  UpdateLog::Instance().Close();
  // A run that finished has removed its work folder; anything else leaves
  // its log in the program folder.
  struct stat st;
  if (::lstat(workDir_.c_str(), &st) != 0) return;
  if (!CopyRunLog(workDir_, programDir_)) Log("the run's log cannot be copied into the program folder");
  tools::TreeReport report;
  tools::RemoveTree(workDir_, report);
}

std::wstring TUpdateDlg::Title() const {
  if (state_ == kFailedState) return L"";
  return UpdateText(mode_ == kRestore ? kTextRestoring : kTextUpgrading, langId_);
}

void TUpdateDlg::OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) {
  switch (id) {
    case kMsgPlace:
      Place();
      return;
    case kMsgProgress:
      bar_->SetValue(int(p2));
      if (state_ != kFailedState) state_ = kWorking;
      Redraw();
      return;
    case kMsgStatusText:
      statusText_ = p1 == 4 && p2 < kTextCount ? int(p2) : -1;
      Redraw();
      return;
    case kMsgFinished:
      if (closed_) return;
      JoinWorker();
      failedHandled_ = true;  // the run removed its own work folder
      if (mode_ == kRestore) canvas_->SetTimer(0);
      CloseWindow();
      if (!clientStarted_) {
        clientStarted_ = true;
        StartClient(programDir_);
      }
      return;
    case kMsgFailed:
      JoinWorker();
      FailedRun();
      state_ = kFailedState;
      Redraw();
      return;
    case kMsgRestoreFailed:
      if (canvas_ != nullptr) canvas_->SetTimer(0);
      JoinWorker();
      state_ = kFailedState;
      Redraw();
      return;
    case kMsgQuestion:
      Ask();
      return;
    default:
      return;
  }
}

TMessageBox* TUpdateDlg::Question() const { return question_ && question_->Shown() ? question_.get() : nullptr; }

void TUpdateDlg::Ask() {
  std::string entry;
  {
    std::lock_guard<std::mutex> lock(askLock_);
    if (!askPending_ || askDone_ || cancel_) return;
    entry = askEntry_;
  }
  const BoxWords words = WordsOf(langId_);
  question_ = std::make_unique<TMessageBox>(L"警告", CannotOverwriteText(entry),
                                            std::vector<std::wstring>{words.abort, words.retry, words.ignore}, 0);
  question_->Open(this, [this](int pressed) { Answer(pressed); });
}

void TUpdateDlg::Answer(int pressed) {
  {
    std::lock_guard<std::mutex> lock(askLock_);
    askAnswer_ = pressed == 1 ? ExtractAnswer::kRetry : pressed == 2 ? ExtractAnswer::kIgnore : ExtractAnswer::kAbort;
    askDone_ = true;
  }
  askAnswered_.notify_all();
}

void TUpdateDlg::Paint(gfx::RenderTarget& rt) {
  const float w = kWidth, h = kHeight;
  rt.FillRectangle({0, 0, w, h}, gfx::SolidBrush({1, 1, 1, 1}));
  rt.FillRectangle({0, h - 55, w, h}, gfx::SolidBrush(Rgb(kBottomFill)));
  rt.DrawRectangle({0.5f, 0.5f, w - 0.5f, h - 0.5f}, gfx::SolidBrush(Rgb(kFrameColour)));
  if (picture_ != nullptr) {
    const D2D_RECT_F all{0, 0, w, h};
    rt.DrawBitmap(*picture_, &all);
  }
  // The status line: right - 468 .. right - 34, bottom - 76 .. bottom - 56.
  const D2D_RECT_F status{w - 468, h - 76, w - 34, h - 56};
  if (state_ == kFailedState) {
    const D2D_RECT_F& box = kCloseBox;
    const float cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    gfx::SolidBrush pen(Rgb(closeHover_ ? kCrossHover : kBottomFill));
    rt.DrawLine({cx - 5, cy - 5}, {cx + 5, cy + 5}, pen, 1.5f);
    rt.DrawLine({cx + 5, cy - 5}, {cx - 5, cy + 5}, pen, 1.5f);
  } else {
    gfx::TextFormat title(kFamily, DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal,
                          EmOfHeight(27));
    title.SetTextAlignment(gfx::TextAlignment::Center);
    title.SetParagraphAlignment(gfx::ParagraphAlignment::Center);
    title.SetWordWrapping(gfx::WordWrapping::NoWrap);
    // Centred on the title rectangle (181, 96)-(430, 123); a longer title
    // spreads evenly past its ends rather than being cut.
    rt.DrawText(Title(), title, {181 - 60, 96, 430 + 60, 123}, gfx::SolidBrush({1, 1, 1, 1}));
    gfx::TextFormat percent(kFamily, DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal,
                            EmOfHeight(20));
    percent.SetTextAlignment(gfx::TextAlignment::Trailing);
    percent.SetParagraphAlignment(gfx::ParagraphAlignment::Center);
    percent.SetWordWrapping(gfx::WordWrapping::NoWrap);
    wchar_t text[16];
    std::swprintf(text, 16, L"%d%%", bar_ != nullptr ? bar_->Value() : 0);
    rt.DrawText(text, percent, status, gfx::SolidBrush({0, 0, 0, 1}));
  }
  if (statusText_ >= 0) {
    gfx::TextFormat format(kFamily, DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal,
                           EmOfHeight(20));
    format.SetParagraphAlignment(gfx::ParagraphAlignment::Center);
    format.SetWordWrapping(gfx::WordWrapping::NoWrap);
    format.SetTrimming({gfx::TrimmingGranularity::Character, true});
    const D2D_RECT_F line{status.left, status.top, status.right - 80, status.bottom};
    rt.DrawText(UpdateText(statusText_, langId_), format, line, gfx::SolidBrush(Rgb(kStatusColour)),
                gfx::kDrawTextClip);
  }
}

void TUpdateDlg::MouseMove(int x, int y) {
  const bool hover = Inside(kCloseBox, x, y);
  if (hover != closeHover_) {
    closeHover_ = hover;
    Redraw();
  }
  if (!dragging_) return;
  POINT at{};
  if (!ComGetCursorPos(&at)) return;
  SetPos(formX_ + at.x - dragX_, formY_ + at.y - dragY_);
}

void TUpdateDlg::MouseDown(int x, int y) {
  if (Inside(kCloseBox, x, y)) return;
  // A press elsewhere drags the window, as a press on a caption would.
  POINT at{};
  if (!ComGetCursorPos(&at)) return;
  dragging_ = true;
  dragX_ = at.x;
  dragY_ = at.y;
  GetPos(formX_, formY_);
  canvas_->SetCapture();
}

void TUpdateDlg::MouseUp(int x, int y) {
  if (dragging_) {
    dragging_ = false;
    canvas_->KillCapture();
    return;
  }
  if (!Inside(kCloseBox, x, y)) return;
  result_ = false;
  CloseWindow();
  AfterUserClose();
}

void TUpdateDlg::MouseLeave() {
  if (!closeHover_) return;
  closeHover_ = false;
  Redraw();
}

// ---- The small boxes ------------------------------------------------------------

namespace {
constexpr int kBoxWidth = 380;
constexpr float kBoxCaption = 30;
constexpr float kButtonWidth = 84, kButtonHeight = 26, kButtonGap = 10;
constexpr float kTextSize = 13;
}  // namespace

class TMessageBox::Face : public VLCtrl {
 public:
  explicit Face(TMessageBox& box) : box_(box) {}

 protected:
  void OnDraw(void* target, char) override {
    auto& rt = *static_cast<gfx::RenderTarget*>(target);
    const float w = kBoxWidth, h = float(box_.height_);
    rt.FillRectangle({0, 0, w, h}, gfx::SolidBrush({1, 1, 1, 1}));
    rt.FillRectangle({0, 0, w, kBoxCaption}, gfx::SolidBrush({0.184f, 0.365f, 0.620f, 1}));
    rt.DrawRectangle({0.5f, 0.5f, w - 0.5f, h - 0.5f}, gfx::SolidBrush(Rgb(kFrameColour)));
    gfx::TextFormat caption(kFamily, DWRITE_FONT_WEIGHT_BOLD, gfx::FontStyle::Normal, gfx::FontStretch::Normal,
                            kTextSize);
    caption.SetParagraphAlignment(gfx::ParagraphAlignment::Center);
    caption.SetWordWrapping(gfx::WordWrapping::NoWrap);
    rt.DrawText(box_.caption_, caption, {12, 0, w - 12, kBoxCaption}, gfx::SolidBrush({1, 1, 1, 1}));
    gfx::TextFormat text(kFamily, DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal,
                         kTextSize);
    text.SetWordWrapping(gfx::WordWrapping::Wrap);
    rt.DrawText(box_.text_, text, {16, kBoxCaption + 14, w - 16, h - kButtonHeight - 24},
                gfx::SolidBrush({0.13f, 0.13f, 0.13f, 1}));
    gfx::TextFormat button(kFamily, DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal,
                           kTextSize);
    button.SetTextAlignment(gfx::TextAlignment::Center);
    button.SetParagraphAlignment(gfx::ParagraphAlignment::Center);
    button.SetWordWrapping(gfx::WordWrapping::NoWrap);
    for (int i = 0; i < int(box_.buttons_.size()); ++i) {
      const D2D_RECT_F r = box_.ButtonRect(i);
      const bool hover = i == box_.hover_;
      rt.FillRoundedRectangle({r, 3, 3}, gfx::SolidBrush(hover ? D3DCOLORVALUE{0.290f, 0.525f, 0.784f, 1}
                                                               : D3DCOLORVALUE{0.95f, 0.95f, 0.96f, 1}));
      rt.DrawRoundedRectangle({{r.left + 0.5f, r.top + 0.5f, r.right - 0.5f, r.bottom - 0.5f}, 3, 3},
                              gfx::SolidBrush({0.72f, 0.72f, 0.74f, 1}));
      rt.DrawText(box_.buttons_[size_t(i)], button, r,
                  gfx::SolidBrush(hover ? D3DCOLORVALUE{1, 1, 1, 1} : D3DCOLORVALUE{0.13f, 0.13f, 0.13f, 1}));
    }
  }
  int Hit(int x, int y) const {
    for (int i = 0; i < int(box_.buttons_.size()); ++i)
      if (Inside(box_.ButtonRect(i), x, y)) return i;
    return -1;
  }
  void OnMouseMove(unsigned short, int x, int y) override {
    const int hit = Hit(x, y);
    if (hit == box_.hover_) return;
    box_.hover_ = hit;
    Redraw();
  }
  void OnMouseLeave() override {
    box_.hover_ = -1;
    Redraw();
  }
  void OnMouseUp(unsigned short keys, int x, int y) override {
    const int hit = Hit(x, y);
    if ((keys & 1) && hit >= 0) box_.End(hit);
  }
  void OnKeyDown(uint64_t vkey, uint64_t, char) override {
    if (vkey == 0x1B) box_.End(box_.dismiss_);  // Esc
    if (vkey == 0x0D) box_.End(0);              // Enter: the first button
  }

 private:
  TMessageBox& box_;
};

TMessageBox::TMessageBox(const std::wstring& caption, const std::wstring& text, std::vector<std::wstring> buttons,
                         int dismiss)
    : VLForm(nullptr), caption_(caption), text_(text), buttons_(std::move(buttons)) {
  dismiss_ = dismiss >= 0 ? dismiss : int(buttons_.size()) - 1;
  SetFormStyle(0);
  SetCaption(caption_.c_str());
  // The text's height decides the box's.
  gfx::TextFormat format(kFamily, DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal,
                         kTextSize);
  format.SetWordWrapping(gfx::WordWrapping::Wrap);
  gfx::TextLayout layout(text_, format, kBoxWidth - 32, 1000);
  gfx::TextMetrics metrics;
  layout.GetMetrics(metrics);
  height_ = int(kBoxCaption + 14 + metrics.height + 18 + kButtonHeight + 14 + 0.99f);
  if (height_ < 140) height_ = 140;
  SetSize(kBoxWidth, unsigned(height_));
  face_ = new Face(*this);
  AddInline(face_);
  face_->SetPos(0, 0);
  face_->SetSize(kBoxWidth, float(height_));
  face_->SetTabStop(1);
}

D2D_RECT_F TMessageBox::ButtonRect(int index) const {
  const int n = int(buttons_.size());
  const float all = float(n) * kButtonWidth + float(n - 1) * kButtonGap;
  const float left = float(kBoxWidth) - 16 - all + float(index) * (kButtonWidth + kButtonGap);
  const float top = float(height_) - 14 - kButtonHeight;
  return {left, top, left + kButtonWidth, top + kButtonHeight};
}

int TMessageBox::Run() {
  std::int64_t result = 0;
  if (auto* window = GetHwnd()) window->SetTopmost(true);
  shown_ = true;
  face_->SetFocus();
  ShowModal(result);
  shown_ = false;
  return result_ < 0 ? dismiss_ : result_;
}

void TMessageBox::Open(VLForm* over, std::function<void(int)> done) {
  done_ = std::move(done);
  int x = 0, y = 0;
  unsigned w = 0, h = 0;
  over->GetPos(x, y);
  over->GetSize(w, h);
  SetPos(x + (int(w) - kBoxWidth) / 2, y + (int(h) - height_) / 2);
  if (auto* window = GetHwnd()) window->SetTopmost(true);
  shown_ = true;
  Show();
  face_->SetFocus();
}

void TMessageBox::Dismiss() {
  done_ = nullptr;
  End(dismiss_);
}

void TMessageBox::End(int index) {
  if (result_ >= 0) return;
  result_ = index;
  shown_ = false;
  if (IsModal()) {
    HideModal();
    return;
  }
  Hide();
  if (done_) done_(index);
}

char TMessageBox::OnCloseQuery() {
  End(dismiss_);
  return 0;  // held by its caller
}

std::wstring CannotOverwriteText(const std::string& entry) {
  // A package made on Unix names its entries in UTF-8, one made on a
  // Chinese Windows in GBK.
  std::wstring name = platform::ToWide(entry, platform::kCodePageUtf8);
  if (name.find(L'\uFFFD') != std::wstring::npos && entry.find("\xEF\xBF\xBD") == std::string::npos)
    name = platform::ToWide(entry, platform::kCodePageGbk);
  return L"无法覆盖文件\"" + name + L"\",该文件可能正被使用!\n是否终止升级?";
}

void ShowFolderNotice(const std::string& folder) {
  TMessageBox box(L"提示", platform::ToWide(folder, platform::kCodePageUtf8), {WordsOf(g_boxLanguage).ok});
  box.Run();
}

}  // namespace updatefetcher
