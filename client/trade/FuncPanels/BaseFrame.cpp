/*
 * Runs a pop-up window around a caller's client control and, if one is given, a title control that
 * takes the place of the built-in bar. Layout derives their places from the form's size and runs
 * again after a resize or when content is added. PostUserMsg queues a message under a lock and
 * posts a relay to the window, whose handler takes one message out and gives it to the client,
 * then to the title control. How a close works depends on the kind bits: it ends the modal run,
 * hides the frame, or tells the content and deletes the frame through a later message.
 */
#include "BaseFrame.h"

#include <algorithm>

#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

namespace funcpanels {

namespace {
constexpr unsigned kMsgRelay = 0x5F10;    // drain the posted messages
constexpr unsigned kMsgDestroy = 0x5F11;  // free the frame
constexpr int kGrip = 5;                  // the border that resizes
int g_liveFrames = 0;
}  // namespace

int LiveFrames() { return g_liveFrames; }

// The frame's background and border: resizes the form when the frame is
// resizable.
class BaseFrame::Root : public Box {
 public:
  explicit Root(BaseFrame* frame) : frame_(frame) {}

 protected:
  void OnDraw(void* target, char full) override {
    Box::OnDraw(target, full);
    float w, h;
    GetSize(w, h);
    static_cast<platform::gfx::RenderTarget*>(target)->DrawRectangle(
        {0.5f, 0.5f, w - 0.5f, h - 0.5f}, platform::gfx::SolidBrush(Colours().frame));
  }
  void OnMouseDown(unsigned short keys, int x, int y) override {
    if (!(keys & 1) || !(frame_->kind_ & korvane::kFrameResizable)) return;
    float w, h;
    GetSize(w, h);
    // Only the right and bottom edges resize, so the frame's position never changes. The grip is
    // 10 deep: at a width of 300 it starts at x = 290. In the corner both flags are set.
    edgeX_ = x >= w - kGrip * 2 ? 1 : 0;
    edgeY_ = y >= h - kGrip * 2 ? 1 : 0;
    if (!edgeX_ && !edgeY_) return;
    // The start is taken from the cursor rather than from x and y. Each move then computes the
    // size from this start, not from the previous move, so a drag past the minimum size and back
    // does not drift.
    ComGetCursorPos(&start_);
    unsigned fw, fh;
    frame_->VLForm::GetSize(fw, fh);
    startW_ = int(fw), startH_ = int(fh);
    // Without the capture, a fast drag that leaves the frame would lose its moves and the button's
    // release.
    SetCapture();
    sizing_ = true;
  }
  void OnMouseMove(unsigned short, int x, int y) override {
    if (!sizing_) {
      if (frame_->kind_ & korvane::kFrameResizable) {
        float w, h;
        GetSize(w, h);
        const bool ex = x >= w - kGrip * 2, ey = y >= h - kGrip * 2;
        ComSetCursor(ex && ey ? 3 : ex ? 1 : ey ? 2 : 0);
      }
      return;
    }
    POINT now{};
    ComGetCursorPos(&now);
    frame_->SetSize(edgeX_ ? startW_ + now.x - start_.x : startW_, edgeY_ ? startH_ + now.y - start_.y : startH_);
  }
  void OnMouseUp(unsigned short, int, int) override {
    if (sizing_) KillCapture();
    sizing_ = false;
  }

 private:
  BaseFrame* frame_;
  bool sizing_ = false;
  int edgeX_ = 0, edgeY_ = 0, startW_ = 0, startH_ = 0;
  POINT start_{};
};

BaseFrame::BaseFrame(VLForm* owner, int kind)
    : VLForm(owner), kind_(kind), root_(new Root(this)), bar_(this, [this](int mark) {
        if (mark == TitleBar::kClose) CloseByUser();
        else if (mark == TitleBar::kMaximise) ToggleMaximised();
        else ShowMin();
      }) {
  ++g_liveFrames;
  root_->SetBgColor(Colours().window);
  bar_.SetMarks((kind & korvane::kFrameThreeButtons) ? 3 : 1);
  AddInline(root_);
  root_->AddChild(&bar_);
  VLForm::SetSize(300, 200);
  Layout();
}

BaseFrame::~BaseFrame() {
  --g_liveFrames;
  // The bar is a member and the hosted controls are the caller's, so they are taken out before
  // root_ is deleted. The bar itself is destroyed only after this body has run.
  ClearCtrls(this);
  ClearChilds(root_);
  delete root_;
}

void BaseFrame::Layout() {
  unsigned w = 0, h = 0;
  VLForm::GetSize(w, h);
  root_->SetPos(0, 0);
  root_->SetSize(float(w), float(h));
  const float cw = std::max(0.f, float(w) - 2 * kFrameBorder);
  // For the initial 300 x 200 form the content gets 290 x 162 (200 - 10 - 28). The lower limit of
  // 0 keeps a very small form from giving negative sizes.
  const float ch = std::max(0.f, float(h) - 2 * kFrameBorder - kFrameTitle);
  bar_.SetPos(kFrameBorder, kFrameBorder);
  bar_.SetSize(cw, kFrameTitle);
  if (titleCtrl_ != nullptr) {
    if (VLCtrl* c = titleCtrl_->GetCtrl()) {
      c->SetPos(kFrameBorder, kFrameBorder);
      c->SetSize(cw, kFrameTitle);
    }
  }
  if (client_ != nullptr) {
    // The client's own SetSize first: a control that lays its children out
    // when its size changes would see no change once its base size is set.
    client_->SetSize(cw, ch);
    if (VLCtrl* c = client_->GetCtrl()) {
      c->SetPos(kFrameBorder, kFrameBorder + kFrameTitle);
      c->SetSize(cw, ch);
    }
  }
}

void BaseFrame::OnSize(unsigned int, unsigned int) { Layout(); }

void BaseFrame::Show() {
  if (!OnUiThread("IBaseFrm::Show") || destroying_) return;
  if (kind_ & korvane::kFrameModal) {
    if (running_) return;
    // Set before the blocking call, because Hide looks at it to choose between ending the modal
    // run and plain hiding.
    running_ = true;
    int64_t result = 0;
    ShowModal(result);  // returns when hidden
    running_ = false;
    return;
  }
  VLForm::Show();
  if (kind_ & korvane::kFrameTopMost) GetHwnd()->SetTopmost(true);
}

void BaseFrame::Hide() {
  if (running_) HideModal();
  else VLForm::Hide();
}

void BaseFrame::Reset() {
  static bool logged = false;
  if (!logged) LogInfo("IBaseFrm::Reset has no content: nothing done");
  logged = true;
}

void BaseFrame::SetPos(int x, int y) { VLForm::SetPos(x, y); }

void BaseFrame::SetSize(int width, int height) {
  // The minimum is applied before the conversion to unsigned, so a negative size cannot wrap to a
  // huge one: with the default minimum, SetSize(-5, 50) gives 100 x 100.
  VLForm::SetSize(unsigned(std::max(width, minW_)), unsigned(std::max(height, minH_)));
  Layout();
}

void BaseFrame::GetPos(int* x, int* y) {
  int px = 0, py = 0;
  VLForm::GetPos(px, py);
  if (x != nullptr) *x = px;
  if (y != nullptr) *y = py;
}

void BaseFrame::GetSize(int* width, int* height) {
  unsigned w = 0, h = 0;
  VLForm::GetSize(w, h);
  if (width != nullptr) *width = int(w);
  if (height != nullptr) *height = int(h);
}

void BaseFrame::SetTitle(const wchar_t* title) {
  const std::wstring text = Cut(title, 127);
  bar_.SetTitle(text);
  SetCaption(text.c_str());
  bar_.Redraw();
}

bool BaseFrame::SetClient(korvane::IBaseCtrl* client) {
  // One client at a time: a second is refused until RemoveClient. client_ is set only after
  // AddChild succeeds, so a refusal leaves the frame as it was.
  if (client == nullptr || client_ != nullptr) return false;
  VLCtrl* c = client->GetCtrl();
  if (c == nullptr || !root_->AddChild(c)) return false;
  client_ = client;
  hasTarget_ = true;
  Layout();
  return true;
}

void BaseFrame::RemoveClient() {
  if (client_ == nullptr) return;
  if (VLCtrl* c = client_->GetCtrl()) root_->DelChild(c);
  client_ = nullptr;
  // A title control still receives messages, so the flag stays set while there is one.
  hasTarget_ = titleCtrl_ != nullptr;
}

void BaseFrame::SetTitleCtrl(korvane::IBaseCtrl* title) {
  if (title == nullptr || titleCtrl_ != nullptr) return;
  VLCtrl* c = title->GetCtrl();
  if (c == nullptr || !root_->AddChild(c)) return;
  titleCtrl_ = title;
  bar_.Hide();
  hasTarget_ = true;
  Layout();
}

void BaseFrame::RemoveTitleCtrl() {
  if (titleCtrl_ == nullptr) return;
  if (VLCtrl* c = titleCtrl_->GetCtrl()) root_->DelChild(c);
  titleCtrl_ = nullptr;
  bar_.Show();
  hasTarget_ = client_ != nullptr;
}

void BaseFrame::ToggleMaximised() {
  if (IsMax()) ShowRestore();
  else ShowMax();
  Layout();
}

void BaseFrame::Deliver(unsigned int msg, std::int64_t a, std::int64_t b) {
  // Either may remove itself from the frame while it handles the message.
  korvane::IBaseCtrl* client = client_;
  korvane::IBaseCtrl* title = titleCtrl_;
  if (client != nullptr) client->OnUserMsg(msg, a, b);
  // The client's handler may have removed or replaced the title control, so the saved pointer is
  // used only if it is still the current one.
  if (title != nullptr && title == titleCtrl_) title->OnUserMsg(msg, a, b);
}

void BaseFrame::DestroyLater() {
  if (destroying_) return;
  // Set first, so that calls made while hiding or removing the content return at once. The frame
  // is deleted by a posted message, not here, because callers up the stack may still be using it.
  destroying_ = true;
  if (running_) HideModal();
  VLForm::Hide();
  RemoveClient();
  RemoveTitleCtrl();
  VLForm::PostUserMsg(kMsgDestroy, 0, 0);
}

void BaseFrame::Destroy() {
  if (destroying_) return;
  // Must come before DestroyLater, which detaches the content; after that nobody would receive the
  // message.
  Deliver(korvane::kFrameMsgClose, 0, 0);  // the content frees itself on 16
  DestroyLater();
}

void BaseFrame::CloseByUser() {
  if (destroying_) return;
  // The modal bit is tested first, so a frame with both bits (1 + 4 = 5) ends its run and its
  // content gets no hidden message.
  if (kind_ & korvane::kFrameModal) {
    Hide();  // ends the run; the caller releases the frame
  } else if (kind_ & korvane::kFrameHideOnClose) {
    Deliver(korvane::kFrameMsgHidden, 0, 0);
    VLForm::Hide();
  } else {
    Destroy();
  }
}

bool BaseFrame::IsShow() { return VLForm::IsShow() != 0; }

bool BaseFrame::PostUserMsg(unsigned int msg, std::int64_t a, std::int64_t b) {
  // hasTarget_ is atomic so that it can be read here without the queue's lock. If the content goes
  // before the message is taken out, Deliver finds nobody and the message is dropped.
  if (!hasTarget_) return false;
  {
    std::lock_guard<std::mutex> lock(queueLock_);
    queue_.emplace_back(msg, a, b);
  }
  // One relay is posted for each queued message, and each relay takes out one, which keeps the
  // order of posting.
  return VLForm::PostUserMsg(kMsgRelay, 0, 0) != 0;
}

void BaseFrame::OnUserMsg(unsigned int id, uint64_t, uint64_t) {
  if (id == kMsgDestroy) {
    // No member may be touched after this, hence the immediate return.
    delete this;
    return;
  }
  if (id != kMsgRelay) return;
  std::tuple<unsigned, std::int64_t, std::int64_t> m;
  {
    // The message is copied out and the lock released before delivery. A handler that calls
    // PostUserMsg would otherwise lock the same mutex twice and hang.
    std::lock_guard<std::mutex> lock(queueLock_);
    if (queue_.empty()) return;
    m = queue_.front();
    queue_.pop_front();
  }
  if (!destroying_) Deliver(std::get<0>(m), std::get<1>(m), std::get<2>(m));
}

void BaseFrame::SetBackColor(const float* rgba4) {
  if (rgba4 == nullptr) return;
  const D3DCOLORVALUE c{rgba4[0], rgba4[1], rgba4[2], rgba4[3]};
  root_->SetBgColor(c);
  SetInlineBgColor(c);
  bar_.SetColours(c, Colours().titleText);
  Redraw();
}

void BaseFrame::SetMinSize(int width, int height) {
  // Applies from the next SetSize on; the present size is not changed. Values below 1 become 1.
  minW_ = std::max(1, width);
  minH_ = std::max(1, height);
}

char BaseFrame::OnCloseQuery() {
  CloseByUser();
  // Returns 0 for each kind, since CloseByUser has already hidden the frame or arranged its
  // deletion.
  return 0;
}

}  // namespace funcpanels
