/*
 * Lays out, draws and runs a modal message box on a form of its own. Build creates the box, whose
 * constructor measures the message, fixes the rectangles, adds the buttons and makes the form;
 * PlaceAt then positions that form and Run shows it until it closes. The buttons and the close
 * glyph lead to End, which hands the result to the form Run waits on. Drawing, hit tests and
 * button placement share Layout, so it has to be filled before them.
 */
#include "MsgBox.h"

#include <algorithm>
#include <cmath>

#include "Painter.h"
#include "ScreenRects.h"
#include "korvane/vorn/VCTextPanel.h"
#include "platform/gfx/Gfx.h"

namespace korvane::kit {
namespace {

// All four edges count as inside, so even an all-zero rectangle contains the point (0, 0).
bool In(const D2D_RECT_F& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// Without Text13B the width comes back as 0, and LayoutMsgBox then gives each line a single row.
float MeasureBoxLine(const std::wstring& line) { return MeasureText(line.c_str(), GetMouseIconFont()->Text13B).width; }

// A button of the box: a text panel ending the box on a click, on Enter
// (2 or 3 more with the check row checked) and on Esc.
class MsgBoxButton : public VCPanel {
 public:
  MsgBoxButton(VornMsgBoxCtrl* box, int result) : box_(box), result_(result) {
    SetTabStop(1);
    SetHAlign(VC_H_ALIGN_CENTER);
    SetVAlign(VC_V_ALIGN_CENTER);
  }

 protected:
  void MsgClick(unsigned short, int, int) override { box_->End(result_); }
  void MsgKeyDown(unsigned char& vkey, unsigned int&) override {
    if (vkey == VK_RETURN) box_->End(result_ + (box_->Checked ? 2 : 0));
    else if (vkey == VK_ESCAPE) box_->End(box_->RightButton != nullptr ? 1 : 0);
  }

 private:
  VornMsgBoxCtrl* box_;
  int result_;
};

}  // namespace

MsgBoxLayout LayoutMsgBox(const std::wstring& message, int flags, int optionCount, LineMeasure measure) {
  MsgBoxLayout out;
  float s = 0;
  if (!message.empty()) {
    std::size_t start = 0;
    while (true) {
      const std::size_t end = message.find(L'\n', start);
      const std::wstring line = message.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
      s += line.empty() ? 24 : 24 * (1 + std::floor(measure(line) / 230));
      if (end == std::wstring::npos) break;
      start = end + 1;
    }
  }
  const bool options = optionCount > 0;
  const float y0 = options ? 40 : 45;
  out.TextRect = {19, y0, 230, y0 + s};
  float a = y0 + s + (options ? 0 : 10);
  if (options) a += 20 + 25 * static_cast<float>(optionCount / 2);
  if (flags & 0x10) {
    out.CheckRect = {42, a + 15, 170, a + 31};
    a += 46;
  } else {
    a += 10;
  }
  if (flags & 0x3) {
    out.LeftButtonRect = {31, a, 109, a + 23};
    out.RightButtonRect = {140, a, 218, a + 23};
  } else {
    out.LeftButtonRect = {88, a, 160, a + 23};
  }
  out.BoxHeight = static_cast<int>(a) + 40;
  return out;
}

VornMsgBoxCtrl::VornMsgBoxCtrl(VLForm* owner, const wchar_t* message, const wchar_t* title, int flags,
                               const wchar_t (*options)[21], int optionCount, const MsgBoxTexts& texts,
                               const KitColors& colors)
    : Flags(flags), OwnerForm(owner), Colors(colors) {
  Title = title != nullptr ? title : L"";
  if (Title.size() > 255) Title.resize(255);
  Message = message != nullptr ? message : L"";
  if (Message.size() > 1023) Message.resize(1023);
  optionCount = std::clamp(optionCount, 0, 50);
  for (int i = 0; options != nullptr && i < optionCount; ++i) Options.emplace_back(options[i], wcsnlen(options[i], 20));
  // Comes before the buttons and the form, which take their places and height from it.
  Layout = LayoutMsgBox(Message, Flags, static_cast<int>(Options.size()), &MeasureBoxLine);

  auto caption = [](const std::wstring& text) { return text.substr(0, 20); };
  auto* left = new MsgBoxButton(this, 0);
  left->SetText(caption(texts.LeftCaption).c_str());
  left->SetFont(L"SimSun", 12, DWRITE_FONT_WEIGHT_NORMAL);
  left->SetFrameWeight(0);
  left->SetBackColor(Colors.ActionButton, VC_STATUS_ALL);
  left->SetBackColor(Colors.ActionButtonHover, VC_STATUS_HOVER);
  left->SetTextColor(Colors.White, VC_STATUS_ALL);
  LeftButton = left;
  // The same mask as in LayoutMsgBox, so the right button exists exactly when its rectangle is
  // set.
  if (Flags & 0x3) {
    auto* right = new MsgBoxButton(this, 1);
    right->SetText(caption(texts.RightCaption).c_str());
    right->SetFont(L"SimSun", 14, DWRITE_FONT_WEIGHT_NORMAL);
    right->SetBackColor(Colors.Frame, VC_STATUS_ALL);
    right->SetBackColor(Colors.Grey, VC_STATUS_NORMAL);
    right->SetFrameColor(Colors.Frame, VC_STATUS_ALL);
    right->SetTextColor(Colors.White, VC_STATUS_ALL);
    RightButton = right;
  }
  for (VCPanel* button : {LeftButton, RightButton}) {
    if (button == nullptr) continue;
    const D2D_RECT_F& r = button == LeftButton ? Layout.LeftButtonRect : Layout.RightButtonRect;
    button->SetPos(r.left, r.top);
    button->SetSize(r.right - r.left, r.bottom - r.top);
    AddChild(button);
  }
  Form = new VLForm(owner);
  Form->SetSize(static_cast<unsigned>(BoxWidth), static_cast<unsigned>(Layout.BoxHeight));
  VLCtrl::SetSize(static_cast<float>(BoxWidth), static_cast<float>(Layout.BoxHeight));
  Form->AddInline(this);
}

void VornMsgBoxCtrl::PlaceAt(int x, int y) {
  const int w = BoxWidth, h = Layout.BoxHeight;
  // The flag picks the corner of the box that lies on the point: top left, top right, bottom left
  // or bottom right. No flag, or several at once, centres the box, so one of 249 by 153 at (500,
  // 400) goes to (376, 324).
  switch (Flags & 0xF000) {
    case 0x1000: Form->SetPos(x, y); break;
    case 0x2000: Form->SetPos(x - w, y); break;
    case 0x4000: Form->SetPos(x, y - h); break;
    case 0x8000: Form->SetPos(x - w, y - h); break;
    default: Form->SetPos(x - w / 2, y - h / 2); break;
  }
}

// The result is set first because closing ends the modal run. The box goes with its form, so no
// member may be used after this call.
void VornMsgBoxCtrl::End(int result) {
  Form->SetModalResult(result);
  Form->Close();
}

void VornMsgBoxCtrl::OnDraw(void* renderTarget, char) {
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  const MouseIconFont* icons = GetMouseIconFont();
  painter.FillRect({1, 1, w, h}, Colors.BaseBack);
  painter.DrawRect({1, 1, w, h}, Colors.Accent, false);
  painter.FillRect({1, 1, w - 1, 29}, Colors.Accent);
  painter.DrawText(Title.c_str(), TitleRect, Colors.White, icons->Text13B, 0, 2);
  painter.DrawIcon(2, {-2, 0, 42, 30}, Colors.White, icons->Text17, icons);
  const int align = (Flags & 0x100) ? 0 : (Flags & 0x200) ? 1 : 2;
  painter.DrawTextEx(Message.c_str(), Layout.TextRect, Colors.Text, icons->Text13B, align, 2);
  painter.DrawIcon(6, CloseRect, HoverIndex == 0 ? Colors.Frame : Colors.White, icons->Text15, icons);
}

void VornMsgBoxCtrl::OnMouseDown(unsigned short keys, int x, int y) {
  if (keys & 0x02) return;
  if (In(TitleRect, x, y)) {
    dragging_ = true;
    dragX_ = x, dragY_ = y;
    SetCapture();
  } else if ((Flags & 0x10) && In(Layout.CheckRect, x, y)) {
    Checked = !Checked;
    Redraw();
  }
}

void VornMsgBoxCtrl::OnMouseMove(unsigned short keys, int x, int y) {
  if (keys & 0x02) return;
  if (dragging_) {
    int fx = 0, fy = 0;
    Form->GetPos(fx, fy);
    // x and y are relative to the box, which moves with the form, so the grab point stays fixed.
    // Grabbed at 50 and now at 58, a form at 100 moves to 108 and the mouse is over 50 again.
    Form->SetPos(fx + x - dragX_, fy + y - dragY_);
    return;
  }
  // The close glyph has to stay at index 0, which OnDraw tests for. Empty rectangles are skipped
  // below, or they would match at (0, 0).
  const D2D_RECT_F rects[] = {CloseRect, Layout.CheckRect, Layout.LeftButtonRect, Layout.RightButtonRect};
  int hover = -1;
  for (int i = 0; i < 4 && hover < 0; ++i)
    if (rects[i].right > rects[i].left && In(rects[i], x, y)) hover = i;
  if (hover == HoverIndex) return;
  HoverIndex = hover;
  Redraw();
}

void VornMsgBoxCtrl::OnMouseUp(unsigned short keys, int x, int y) {
  if (keys & 0x02) return;
  // A drag ends here without the close test, so letting go over the close glyph keeps the box
  // open.
  if (dragging_) {
    dragging_ = false;
    KillCapture();
    return;
  }
  if (In(CloseRect, x, y)) End(4);
}

void VornMsgBoxCtrl::OnMouseLeave() {
  HoverIndex = -1;
  Redraw();
}

VornMsgBoxCtrl* TCoverBothBox::Build(VLForm* owner, const wchar_t* message, const wchar_t* title, const POINT* at,
                                     int flags, const wchar_t (*options)[21], int optionCount) {
  auto* box = new VornMsgBoxCtrl(owner, message, title, flags, options, optionCount, Texts, Colors);
  POINT anchor{};
  if (at != nullptr) {
    anchor = *at;
  } else if (owner != nullptr) {
    int x = 0, y = 0;
    unsigned w = 0, h = 0;
    owner->GetPos(x, y);
    owner->GetSize(w, h);
    anchor = {x + static_cast<int>(w / 2), y + static_cast<int>(h / 2)};
  } else {
    RECT area{};
    GetCursorWorkRect(&area, false);
    anchor = {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  }
  box->PlaceAt(anchor.x, anchor.y);
  return box;
}

int TCoverBothBox::Run(VornMsgBoxCtrl* box) {
  // Kept in a local, as the box must not be read once ShowModal has returned.
  VLForm* form = box->Form;
  form->Show();
  // Gives a button the keyboard before the modal run, so Enter and Esc work at once.
  box->LeftButton->SetFocus();
  std::int64_t result = 0;
  form->ShowModal(result);
  return static_cast<int>(result);
}

int TCoverBothBox::Show(VLForm* owner, const wchar_t* message, const wchar_t* title, const POINT* at, int flags,
                        const wchar_t (*options)[21], int optionCount) {
  return Run(Build(owner, message, title, at, flags, options, optionCount));
}

}  // namespace korvane::kit
