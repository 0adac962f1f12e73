/*
 * Draws the dialog object as a window and turns the user's actions into calls on it. Build creates
 * one control per layout entry, and the handlers find an entry's id from the control that raised
 * the event. The dialog answers a change through its Changed callback, which only posts a message;
 * when that arrives, the form copies texts, enabled states and choices to the controls, moves the
 * focus and then shows new messages, in that order. Leaving a box and choosing from a list are
 * posted too, so they are handled after the control has finished its own event. Two flags,
 * syncing_ and boxOpen_, keep the form's own updates and its message boxes from being taken for
 * user input.
 */
#include "CalcForm.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "MsgBox.h"
#include "ScreenRects.h"
#include "Texts.h"
#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

namespace optiondesk {

// A const object at namespace scope is local to its source file unless declared extern, so the
// picture's definition needs an extern declaration as well for these names to link.
extern const unsigned char kIcon128Png[];
extern const std::size_t kIcon128PngSize;

namespace {

// Despite its name this message carries the whole refresh: OnUserMsg synchronises the controls,
// applies the focus and shows the messages.
constexpr unsigned kMsgFocus = 1100;     // put the dialog's focus on its control
constexpr unsigned kMsgLeave = 1102;     // a box lost the focus (p1: its id)
constexpr unsigned kMsgLists = 1103;     // a list's choice may have changed

constexpr D3DCOLORVALUE kBack{0.96f, 0.96f, 0.97f, 1};
constexpr D3DCOLORVALUE kWhite{1, 1, 1, 1};
constexpr D3DCOLORVALUE kText{0.13f, 0.13f, 0.13f, 1};
constexpr D3DCOLORVALUE kGrey{0.55f, 0.55f, 0.55f, 1};
constexpr D3DCOLORVALUE kFrame{0.72f, 0.72f, 0.74f, 1};
constexpr D3DCOLORVALUE kAccent{0.5294f, 0.4039f, 0.6471f, 1};
constexpr D3DCOLORVALUE kReadOnlyBack{0.93f, 0.93f, 0.94f, 1};
constexpr D3DCOLORVALUE kCaptionBack{0.5294f, 0.4039f, 0.6471f, 1};
constexpr D3DCOLORVALUE kLink{0.0f, 0.40f, 0.80f, 1};
const wchar_t* const kFont = L"MS Shell Dlg";
constexpr float kFontSize = 12;  // 9 pt

// Must give the same answer as IsResultBox in the dialog's source. An id known to only one of them
// would be treated as a result on one side and as an input on the other.
bool IsResult(int id) { return (id >= kIdCallPrice && id <= kIdPutRho) || id == kIdCallImplied || id == kIdPutImplied; }

// A picker's text back to a time: that day at the time of day of the value
// it held before (a picked day keeps the picker's time, as a date picker does).
std::time_t PickedTime(const std::wstring& text, std::time_t before) {
  int y = 0, m = 0, d = 0;
  // The text must have the year-month-day form that DateText writes. If three numbers can't be
  // read, the old time is returned and the date stays as it was.
  if (std::swscanf(text.c_str(), L"%d-%d-%d", &y, &m, &d) != 3) return before;
  std::tm local{};
  localtime_r(&before, &local);
  local.tm_year = y - 1900;
  local.tm_mon = m - 1;
  local.tm_mday = d;
  // A negative value lets mktime work out whether daylight saving applies on the new day. The old
  // day's flag could shift the result by an hour. Moving from the 1st at 14:30 to the 5th gives
  // the 5th at 14:30 local time.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

// Icon 128 in the caption bar.
class IconCtrl : public VLCtrl {
 public:
  // Borrowed, not owned: the form's icon_ holds the bitmap and has to live as long as this control
  // may draw.
  platform::gfx::Bitmap* bitmap = nullptr;

 protected:
  void OnDraw(void* target, char) override {
    if (bitmap == nullptr) return;
    float w = 0, h = 0;
    GetSize(w, h);
    const D2D_RECT_F r{0, 0, w, h};
    static_cast<platform::gfx::RenderTarget*>(target)->DrawBitmap(*bitmap, &r, 1.0f);
  }
};

}  // namespace

CalcForm::CalcForm(CdlgDlg& dialog) : VLForm(nullptr), dialog_(dialog) {
  // The style is set before any control exists, and Build runs before Changed is installed, so
  // nothing can ask for a refresh of a half-built form.
  SetFormStyle(0);  // Esc closes nothing
  SetInlineBgColor(kBack);
  SetCaption(HeadingText(Heading::Caption, InterfaceLanguage()).c_str());
  Build();
  // The same picture names the form on the task bar and in the window switcher.
  if (icon_ && GetHwnd()) {
    // The pixels are collected row by row from the top, width times height of them, which is the
    // count passed on with the two dimensions.
    std::vector<std::uint32_t> pixels;
    pixels.reserve(std::size_t(icon_->Width()) * std::size_t(icon_->Height()));
    for (int y = 0; y < icon_->Height(); ++y)
      for (int x = 0; x < icon_->Width(); ++x) pixels.push_back(icon_->PixelAt(x, y));
    GetHwnd()->SetIcon(pixels.data(), pixels.size(), icon_->Width(), icon_->Height());
  }
  // Each change is shown once the event that made it has been handled.
  dialog_.Changed = [this] {
    // Several changes in one event lead to one refresh, since changePosted_ stays set until the
    // message is handled. If posting fails the flag remains false and the next change tries again.
    // Changes made while the form is synchronising are ignored, as they come from the form itself.
    if (syncing_ || changePosted_) return;
    changePosted_ = PostUserMsg(kMsgFocus, 0, 0) != 0;
  };
}

// The callback captures this form. The dialog is held by reference and must outlive the form, and
// without the reset its next change would call into a destroyed object.
CalcForm::~CalcForm() { dialog_.Changed = nullptr; }

VCLabel* CalcForm::MakeLabel(const std::wstring& text, float x, float y, float w, float h, bool bold) {
  auto* label = new VCLabel();
  Place(label, x, y, w, h);
  label->SetFont(kFont, kFontSize, bold ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL);
  label->SetTextColor(kText, VC_STATUS_ALL);
  label->SetBackColor(kBack, VC_STATUS_ALL);
  label->SetFrameColor(kBack, VC_STATUS_ALL);
  label->SetVAlign(VC_V_ALIGN_CENTER);
  label->SetText(text.c_str());
  return label;
}

VCEdit* CalcForm::MakeEdit(const ControlEntry& entry, bool readOnly) {
  // A date picker is created as the calendar edit but handled here as a plain edit. Build depends
  // on this choice when it casts the control back for entries of that kind.
  VCEdit* edit = entry.kind == ControlKind::DatePicker ? new korvane::kit::TCalEdit(this, 0, 0) : new VCEdit();
  Place(edit, entry.x, entry.y + kCaptionHeight, entry.w, entry.h);
  edit->SetFont(kFont, kFontSize, DWRITE_FONT_WEIGHT_NORMAL);
  edit->SetTextColor(kText, VC_STATUS_ALL);
  edit->SetTextColor(kGrey, VC_STATUS_DISABLE);
  edit->SetBackColor(readOnly ? kReadOnlyBack : kWhite, VC_STATUS_ALL);
  edit->SetBackColor(kReadOnlyBack, VC_STATUS_DISABLE);
  edit->SetFrameColor(kFrame, VC_STATUS_ALL);
  edit->SetFrameColor(kAccent, VC_STATUS_DOWN);
  edit->SetVAlign(VC_V_ALIGN_CENTER);
  edit->SetTabStop(1);
  if (readOnly) edit->SetReadOnly(1);
  // All edits share these four handlers. They tell the boxes apart by looking up the sender with
  // IdOf, so an edit must be entered in ids_ before its events can mean anything.
  edit->SetOnKeyChar(static_cast<VCCallback*>(this), static_cast<VCOnKeyChar>(&CalcForm::EditKeyChar));
  edit->SetOnKeyDown(static_cast<VCCallback*>(this), static_cast<VCOnKeyDown>(&CalcForm::EditKeyDown));
  edit->SetOnKillFocus(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&CalcForm::EditKillFocus));
  edit->SetOnSetFocus(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&CalcForm::EditSetFocus));
  return edit;
}

// A control's parent is never the form's layer itself (a control holds at
// most 16 children): the form is cut into regions side by side, each a
// control of its own, and a control goes into the region its corner lies in.
void CalcForm::Place(VLCtrl* ctrl, float x, float y, float w, float h) {
  if (regions_.empty()) {
    // The regions are created on the first call. Below the caption, the left column is 196 + 180 =
    // 376 high and the right one 136 + 120 + 120 = 376, and the last region takes the full width
    // from there down. Moving a cut changes how many controls share a region, which the limit of
    // 16 restricts.
    const float c = kCaptionHeight;
    const struct {
      float x, y, w, h;
    } cuts[] = {{0, 0, kDialogWidth, c},          {0, c, 330, 196},   {0, c + 196, 330, 180},
                {330, c, 310, 136},               {330, c + 136, 310, 120}, {330, c + 256, 310, 120},
                {0, c + 376, kDialogWidth, kDialogHeight - 376}};
    for (const auto& cut : cuts) {
      auto* region = new VLCtrl();
      AddInline(region);
      region->SetPos(cut.x, cut.y);
      region->SetSize(cut.w, cut.h);
      // regions_ is still empty for the first cut only, so the caption strip alone gets the
      // caption colour.
      region->SetBgColor(regions_.empty() ? kCaptionBack : kBack);
      regions_.push_back({cut.x, cut.y, cut.w, cut.h, region});
    }
  }
  for (const Region& r : regions_) {
    // The left and top edges belong to a region, the right and bottom edges do not. A control at x
    // = 330 therefore falls into the right column and never into both.
    if (x < r.x || y < r.y || x >= r.x + r.w || y >= r.y + r.h) continue;
    // A region that refuses the child ends the search, and the control is put on the form directly
    // below, with a line on stderr.
    if (!r.ctrl->AddChild(ctrl)) break;
    // Callers give form coordinates, while a child is positioned within its region: y = 240 in a
    // region starting at 226 becomes 14.
    ctrl->SetPos(x - r.x, y - r.y);
    Resize(ctrl, w, h);
    return;
  }
  std::fprintf(stderr, "OptionDesk: no room for a control at %.0f, %.0f\n", x, y);
  AddInline(ctrl);
  ctrl->SetPos(x, y);
  Resize(ctrl, w, h);
}

// A control lays out its parts (a drop-down its button) only when sized as a
// control; the plain tree node's size would leave them at nothing.
void CalcForm::Resize(VLCtrl* ctrl, float w, float h) {
  if (auto* control = dynamic_cast<VCBaseCtrl*>(ctrl))
    control->SetSize(w, h);
  else
    ctrl->SetSize(w, h);
}

void CalcForm::Build() {
  const std::uint16_t language = InterfaceLanguage();
  // Our caption bar: icon, caption, close box; dragging it moves the form.
  VCLabel* bar = MakeLabel(L"", 0, 0, kDialogWidth, kCaptionHeight);
  bar->SetBackColor(kCaptionBack, VC_STATUS_ALL);
  bar->SetFrameColor(kCaptionBack, VC_STATUS_ALL);
  // The caption leaves 34 units on the left for the icon and 36 on the right for the close box. It
  // is also the handle for dragging the form, so covering it with another control would block the
  // drag there.
  caption_ = MakeLabel(L"", 34, 0, kDialogWidth - 34 - 36, kCaptionHeight, true);
  caption_->SetBackColor(kCaptionBack, VC_STATUS_ALL);
  caption_->SetFrameColor(kCaptionBack, VC_STATUS_ALL);
  caption_->SetTextColor(kWhite, VC_STATUS_ALL);
  caption_->SetText(HeadingText(Heading::Caption, language).c_str());
  caption_->SetNotify(1);
  caption_->SetOnMouseDown(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&CalcForm::CaptionDown));
  caption_->SetOnMouseMove(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&CalcForm::CaptionMove));
  caption_->SetOnMouseUp(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&CalcForm::CaptionUp));
  icon_ = platform::gfx::Bitmap::FromPng(kIcon128Png, kIcon128PngSize);
  auto* icon = new IconCtrl();
  // The icon control keeps a bare pointer, so replacing icon_ later would also mean updating it
  // here.
  icon->bitmap = icon_.get();
  Place(icon, 7, 5, 20, 20);
  close_ = MakeLabel(L"\u00d7", kDialogWidth - 34, 0, 34, kCaptionHeight, true);
  close_->SetBackColor(kCaptionBack, VC_STATUS_ALL);
  close_->SetFrameColor(kCaptionBack, VC_STATUS_ALL);
  close_->SetTextColor(kWhite, VC_STATUS_ALL);
  close_->SetHAlign(VC_H_ALIGN_CENTER);
  close_->SetNotify(1);
  close_->SetFont(kFont, 18, DWRITE_FONT_WEIGHT_NORMAL);
  close_->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&CalcForm::CloseClick));

  for (const ControlEntry& entry : DialogControls()) {
    VCBaseCtrl* ctrl = nullptr;
    const std::wstring label = Localized(entry.english, entry.simplified, entry.traditional, language);
    // These three entries are collected in advanced_ together with their labels, and Sync hides or
    // shows that list as the dialog switches between compact and full.
    const bool advanced = entry.id == kIdSteps || entry.id == kIdTolerance || entry.id == kIdMaxIterations;
    switch (entry.kind) {
      case ControlKind::Edit:
      case ControlKind::DatePicker: {
        VCEdit* edit = MakeEdit(entry, IsResult(entry.id));
        if (entry.kind == ControlKind::DatePicker) {
          // The cast is valid because MakeEdit creates a TCalEdit for exactly this kind of entry.
          // The owner set here is what DatePicked later casts back to the form.
          auto* date = static_cast<korvane::kit::TCalEdit*>(edit);
          date->Owner = this;
          date->OnPick = &CalcForm::DatePicked;
          // A calendar closed without a day picked is a close-up too.
          date->Calendar->OnDeactivate = &CalcForm::CalendarClosed;
        }
        ctrl = edit;
        break;
      }
      case ControlKind::DropDown: {
        auto* box = new VCComboBox();
        Place(box, entry.x, entry.y + kCaptionHeight, entry.w, entry.h);
        box->SetFont(kFont, kFontSize, DWRITE_FONT_WEIGHT_NORMAL);
        box->SetTextColor(kText, VC_STATUS_ALL);
        box->SetTextColor(kGrey, VC_STATUS_DISABLE);
        box->SetBackColor(kWhite, VC_STATUS_ALL);
        box->SetFrameColor(kFrame, VC_STATUS_ALL);
        box->SetVAlign(VC_V_ALIGN_CENTER);
        box->SetReadOnly(1);
        box->ShowButton();
        box->SetBtnBackColor(kWhite, VC_STATUS_ALL);
        box->SetBtnForeColor(kText, VC_STATUS_ALL);
        const std::vector<std::wstring> items = dialog_.ListItems(entry.id);
        // Items go in with the dialog's own numbering. ReadLists passes the index it finds
        // straight back to the dialog, so sorting or skipping items here would select the wrong
        // choice.
        for (unsigned i = 0; i < items.size(); ++i) box->InsertString(i, items[i].c_str());
        // The list gets 24 units for each item and 2 more: four dividend periods make it 98 high.
        box->SetListSize(entry.w, 24.0f * float(items.size()) + 2);
        box->SetOnHideDown(static_cast<VCCallback*>(this), static_cast<VCOnHideDown>(&CalcForm::ListClosed));
        box->SetOnKeyDown(static_cast<VCCallback*>(this), static_cast<VCOnKeyDown>(&CalcForm::ListKeyDown));
        ctrl = box;
        break;
      }
      case ControlKind::CheckBox: {
        auto* check = new VCCheckBox();
        Place(check, entry.x, entry.y + kCaptionHeight, entry.w, entry.h);
        check->SetFont(kFont, kFontSize, DWRITE_FONT_WEIGHT_NORMAL);
        check->SetTextColor(kText, VC_STATUS_ALL);
        check->SetBackColor(kBack, VC_STATUS_ALL);
        check->SetFrameColor(kFrame, VC_STATUS_ALL);
        check->SetText(label.c_str());
        check->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&CalcForm::CheckClick));
        ctrl = check;
        break;
      }
      case ControlKind::Button: {
        auto* button = new VCButton();
        Place(button, entry.x, entry.y + kCaptionHeight, entry.w, entry.h);
        button->SetFont(kFont, kFontSize, DWRITE_FONT_WEIGHT_BOLD);
        button->SetTextColor(kWhite, VC_STATUS_ALL);
        button->SetBackColor(kAccent, VC_STATUS_ALL);
        button->SetFrameColor(kAccent, VC_STATUS_ALL);
        button->SetText(label.c_str());
        button->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&CalcForm::ButtonClick));
        ctrl = button;
        break;
      }
      case ControlKind::Link: {
        VCLabel* link = MakeLabel(label, entry.x, entry.y + kCaptionHeight, entry.w, entry.h);
        link->SetTextColor(kLink, VC_STATUS_ALL);
        link->SetHAlign(VC_H_ALIGN_RIGHT);
        link->SetNotify(1);
        link->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&CalcForm::LinkClick));
        ctrl = link;
        break;
      }
      case ControlKind::Static: {
        // The separator is drawn as a row of 150 dashes in the frame colour. Word wrapping is
        // switched off below so that the surplus dashes don't run on to a second line.
        VCLabel* line = MakeLabel(std::wstring(150, L'-'), entry.x, entry.y + kCaptionHeight - 4, entry.w, 14);
        line->SetTextColor(kFrame, VC_STATUS_ALL);
        line->SetWordWarp(0);
        ctrl = line;
        break;
      }
    }
    // The two maps mirror each other: controls_ finds the control for an id when state is shown,
    // ids_ finds the id for a sender when an event arrives. A control missing from ids_ is
    // reported as id 0.
    controls_[entry.id] = ctrl;
    ids_[ctrl] = entry.id;
    // The label left of a box; the advanced row's labels sit just before theirs.
    if (entry.kind == ControlKind::Edit || entry.kind == ControlKind::DatePicker || entry.kind == ControlKind::DropDown) {
      if (!label.empty()) {
        // An advanced label starts 114 units before its box and is 110 wide, which leaves a gap of
        // 4. The other labels start at 16 and end at 146, so their boxes should begin to the right
        // of that.
        const float lx = advanced ? entry.x - 114 : 16;
        VCLabel* l = MakeLabel(label, lx, entry.y + kCaptionHeight, advanced ? 110 : 130, entry.h);
        if (advanced) advanced_.push_back(l);
      }
    }
    if (advanced) advanced_.push_back(ctrl);
  }
  // Result headings: columns, rows, the implied-volatility block.
  const float top = kCaptionHeight + 16;
  MakeLabel(HeadingText(Heading::Call, language), 460, top, 82, 24, true)->SetHAlign(VC_H_ALIGN_CENTER);
  MakeLabel(HeadingText(Heading::Put, language), 550, top, 82, 24, true)->SetHAlign(VC_H_ALIGN_CENTER);
  const Heading rows[] = {Heading::Theoretical, Heading::Delta, Heading::Gamma, Heading::Theta, Heading::Vega,
                          Heading::Rho};
  // The rows lie 30 units apart below the column headings: the first at top + 30, the sixth at top
  // + 180. The implied block starts at the eighth step, which leaves one row empty between the two
  // groups.
  for (int i = 0; i < 6; ++i) MakeLabel(HeadingText(rows[i], language), 340, top + 30.0f * float(i + 1), 116, 24);
  MakeLabel(HeadingText(Heading::Implied, language), 340, top + 30.0f * 8, 292, 24, true);
  MakeLabel(HeadingText(Heading::OptionPrice, language), 340, top + 30.0f * 9, 116, 24);
  MakeLabel(HeadingText(Heading::ImpliedVolatility, language), 340, top + 30.0f * 10, 116, 24);
}

void CalcForm::Open() {
  RECT area{};
  korvane::kit::GetCursorWorkRect(&area, true);
  // Centring uses the full height even when the form opens compact, so there is room for the
  // advanced part to unfold without moving the window.
  const POINT at = korvane::kit::CentreIn(area, int(kDialogWidth), int(kDialogHeight + kCaptionHeight));
  SetPos(at.x, at.y);
  // Synchronising before Show gives the form its size, texts and hidden rows before it first
  // appears.
  Sync();
  Show();
  ShowTop(1, nullptr);
}

VCBaseCtrl* CalcForm::Control(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

bool CalcForm::CentreOf(int id, int* x, int* y) const {
  VCBaseCtrl* c = Control(id);
  float fx = 0, fy = 0, w = 0, h = 0;
  // Fails for an unknown id and for a control without a position on the form, leaving x and y
  // untouched.
  if (c == nullptr || !c->GetFormPos(fx, fy)) return false;
  c->GetSize(w, h);
  *x = int(fx + w / 2);
  *y = int(fy + h / 2);
  return true;
}

int CalcForm::IdOf(const void* sender) const {
  const auto it = ids_.find(sender);
  // Labels and other controls outside the layout give 0, which ButtonClick takes to mean that
  // there is nothing to copy.
  return it == ids_.end() ? 0 : it->second;
}

void CalcForm::Sync() {
  // Disabling or hiding a control can take the focus from it. With syncing_ set, EditKillFocus
  // ignores that, so the refresh isn't mistaken for the user leaving a box.
  syncing_ = true;
  for (const auto& [id, ctrl] : controls_) {
    const ControlEntry* entry = FindControl(id);
    if (entry == nullptr) continue;
    if (entry->kind == ControlKind::Edit || entry->kind == ControlKind::DatePicker) {
      auto* edit = static_cast<VCEdit*>(ctrl);
      wchar_t buffer[512] = {};
      edit->GetText(buffer, 512);
      // The text is written only when it differs from what the box shows, so a refresh leaves
      // unchanged boxes alone.
      if (dialog_.BoxText(id) != buffer) edit->SetText(dialog_.BoxText(id).c_str());
      edit->SetEnabled(dialog_.IsEnabled(id) ? 1 : 0);
    } else if (entry->kind == ControlKind::DropDown) {
      auto* box = static_cast<VCComboBox*>(ctrl);
      const std::vector<std::wstring> items = dialog_.ListItems(id);
      const int sel = dialog_.ListSelection(id);
      // A selection outside the list, such as the -1 the dialog returns for an id that is no list,
      // leaves the box's text as it is.
      if (sel >= 0 && sel < int(items.size())) box->SetText(items[sel].c_str());
      box->SetEnabled(dialog_.IsEnabled(id) ? 1 : 0);
    } else if (entry->kind == ControlKind::CheckBox) {
      // Every check box of the layout shows the same flag. A second one would need its own state
      // and a test of the id here and in CheckClick.
      static_cast<VCCheckBox*>(ctrl)->SetChecked(dialog_.ValidDaysChecked() ? 1 : 0);
    }
  }
  for (VCBaseCtrl* c : advanced_) dialog_.Compact() ? c->Hide() : c->Show();
  const ControlEntry* separator = FindControl(kIdSeparator);
  // In compact size the window ends where the separator line begins, so whatever lies below is cut
  // off. The separator must be part of the layout, as its entry is used without a test.
  const float height = dialog_.Compact() ? separator->y + kCaptionHeight : kDialogHeight + kCaptionHeight;
  SetSize(unsigned(kDialogWidth), unsigned(height));
  syncing_ = false;
  RedrawFull();
}

void CalcForm::ApplyFocus() {
  if (dialog_.FocusMoves() == focusMoves_) return;
  // The move counts as done even when the control is missing or disabled, so a request that can't
  // be met is dropped and not retried at the next refresh.
  focusMoves_ = dialog_.FocusMoves();
  VCBaseCtrl* want = Control(dialog_.FocusId());
  if (want != nullptr && GetFocusCtrl() != want && want->GetEnabled()) {
    // The flag keeps the box that loses the focus here from being treated as left by the user,
    // which would run its check again and could raise a second message.
    syncing_ = true;
    want->SetFocus();
    syncing_ = false;
  }
}

void CalcForm::ShowPendingMessages() {
  // If a refresh arrives while a box is showing, this inner call returns at once. Messages added
  // meanwhile are not lost, because the outer loop reads the size afresh on each pass.
  if (boxOpen_) return;
  boxOpen_ = true;
  while (messagesSeen_ < dialog_.Messages().size()) {
    // The text is copied because the message list may grow while the box is open, and that could
    // move its strings. The counter advances first, so a message is never shown twice.
    const std::wstring text = dialog_.Messages()[messagesSeen_++];
    ++shown_;
    const std::wstring caption = LoadText(kTextCaption);
    // When ShowBox is set it takes the place of the message box, and the loop goes straight on to
    // the next message.
    if (ShowBox) {
      ShowBox(text, caption);
      continue;
    }
    korvane::kit::TCoverBothBox box;
    box.Texts.LeftCaption = Localized(L"OK", L"确定", L"確定", InterfaceLanguage());
    box.Show(this, text.c_str(), caption.c_str(), nullptr, 0, nullptr, 0);
  }
  boxOpen_ = false;
}

void CalcForm::OnUserMsg(unsigned int id, uint64_t p1, uint64_t) {
  if (id == kMsgLeave) {
    const int box = int(p1);
    // The window lost the focus, not the box: nothing was left.
    if (boxOpen_ || GetFocusCtrl() == Control(box)) return;
    // The days box has a separate route because its unit and the expiry date depend on it.
    // OnLeaveBox would do nothing for it, having no range under that id.
    box == kIdDays ? dialog_.OnLeaveDays() : dialog_.OnLeaveBox(box);
    return;
  }
  if (id == kMsgLists) {
    ReadLists();
    return;
  }
  if (id == kMsgFocus) {
    // The flag is cleared first so that changes made while the messages are shown can post a
    // refresh of their own. Sync precedes ApplyFocus because a control must be enabled before it
    // can take the focus, and the messages come last, over a form that is up to date.
    changePosted_ = false;
    Sync();
    ApplyFocus();
    ShowPendingMessages();
  }
}

// ---- Input ---------------------------------------------------------------------

void CalcForm::EditKeyChar(void* sender, wchar_t& ch) {
  // The character is passed by reference, and setting it to zero is how a refused key is dropped.
  // EditKeyDown does the same with the key code.
  if (!dialog_.FilterChar(IdOf(sender), ch)) ch = 0;
}

void CalcForm::EditKeyDown(void* sender, unsigned char& vkey, unsigned int&) {
  if (dialog_.SwallowKeyDown(IdOf(sender), vkey)) vkey = 0;
}

void CalcForm::EditSetFocus(void*) {}

// Leaving a box is handled once the focus has moved on, never inside the
// focus change itself (its message box would take the focus again).
void CalcForm::EditKillFocus(void* sender) {
  const int id = IdOf(sender);
  // Result boxes have nothing to check, and the date boxes report through DatePicked and
  // CalendarClosed instead.
  if (syncing_ || boxOpen_ || IsResult(id) || id == kIdBeginDate || id == kIdExpiryDate || id == kIdDividendDate)
    return;
  wchar_t buffer[512] = {};
  static_cast<VCEdit*>(Control(id))->GetText(buffer, 512);
  // The text is handed over at once, while the check waits for the posted message and then works
  // on the dialog's copy.
  dialog_.SetBoxText(id, buffer);
  PostUserMsg(kMsgLeave, id, 0);
}

void CalcForm::ButtonClick(void* sender, unsigned short, int, int) {
  const int id = IdOf(sender);
  // A box being edited is left first, as the click takes the focus from it.
  if (VCBaseCtrl* focus = static_cast<VCBaseCtrl*>(GetFocusCtrl()); focus != nullptr) {
    const int from = IdOf(focus);
    if (from != 0 && !IsResult(from)) {
      wchar_t buffer[512] = {};
      if (const ControlEntry* entry = FindControl(from); entry && entry->kind == ControlKind::Edit) {
        static_cast<VCEdit*>(focus)->GetText(buffer, 512);
        dialog_.SetBoxText(from, buffer);
      }
    }
  }
  if (id == kIdCalculate) dialog_.OnCalculate();
  if (id == kIdCalculateImplied) dialog_.OnCalculateImplied();
}

void CalcForm::CheckClick(void* sender, unsigned short, int, int) {
  dialog_.OnValidDays(static_cast<VCCheckBox*>(Control(kIdValidDays))->GetChecked() != 0);
}

// A list's choice changes by a pick in its drop-down or by a key in the box;
// either way the box shows it only after the event, so it is read then.
void CalcForm::ListClosed(void*, VLCtrl*, char) { PostUserMsg(kMsgLists, 0, 0); }

void CalcForm::ListKeyDown(void*, unsigned char&, unsigned int&) { PostUserMsg(kMsgLists, 0, 0); }

void CalcForm::ReadLists() {
  for (int id : {kIdModel, kIdDaysUnit, kIdContractType, kIdDividendPeriod}) {
    auto* box = static_cast<VCComboBox*>(Control(id));
    wchar_t buffer[260] = {};
    box->GetText(buffer, 260);
    const int item = box->FindIndex(buffer);
    // Any key in a list and any closing of it lead here, so most passes find no change. Skipping
    // the current choice matters for the days unit, because OnDaysUnitChange rewrites the days
    // box. A text that matches no item is ignored.
    if (item < 0 || item == dialog_.ListSelection(id)) continue;
    if (id == kIdModel) dialog_.OnModelChange(item);
    if (id == kIdDaysUnit) dialog_.OnDaysUnitChange(item);
    if (id == kIdContractType || id == kIdDividendPeriod) dialog_.OnListChoice(id, item);
  }
}

void CalcForm::LinkClick(void*, unsigned short, int, int) { dialog_.OnAdvanced(); }

void CalcForm::CloseClick(void*, unsigned short, int, int) { Close(); }

void CalcForm::CaptionDown(void*, unsigned short, int x, int y) {
  dragging_ = true;
  dragX_ = x;
  dragY_ = y;
  // Capture keeps the moves coming to the caption when the pointer runs ahead of the form, and
  // CaptionUp has to release it.
  caption_->SetCapture();
}

void CalcForm::CaptionMove(void*, unsigned short keys, int x, int y) {
  if (!dragging_ || (keys & 1) == 0) return;
  int fx = 0, fy = 0;
  GetPos(fx, fy);
  // The form moves by the distance from the point where it was grabbed. Grabbed at (50, 10) and
  // now at (58, 13), it moves by 8 and 3. The caption travels with it, so the pointer is back at
  // (50, 10) and the grab point needs no update.
  SetPos(fx + x - dragX_, fy + y - dragY_);
}

void CalcForm::CaptionUp(void*, unsigned short, int, int) {
  dragging_ = false;
  caption_->KillCapture();
}

void CalcForm::DatePicked(void* owner, korvane::kit::TCalEdit* edit) {
  auto* form = static_cast<CalcForm*>(owner);
  const int id = form->IdOf(edit);
  wchar_t buffer[64] = {};
  edit->GetText(buffer, 64);
  // The former time supplies the time of day for the picked date. The dividend date has no handler
  // in the dialog, so the next line passes on the other two only.
  const std::time_t before = id == kIdBeginDate ? form->dialog_.BeginTime() : form->dialog_.ExpiryTime();
  if (id == kIdBeginDate || id == kIdExpiryDate) form->dialog_.OnDateCloseUp(id, PickedTime(buffer, before));
}

// The edit's own reaction to its calendar hiding (the edit loses the focus the
// calendar held), then the close-up with the date the edit still shows.
void CalcForm::CalendarClosed(void* owner, korvane::kit::TCalendar*) {
  // Here the owner is the edit, whereas DatePicked receives the form. The edit's own Owner leads
  // from one to the other.
  auto* edit = static_cast<korvane::kit::TCalEdit*>(owner);
  edit->DoMsgKillFocus();
  if (edit->Owner != nullptr) DatePicked(edit->Owner, edit);
}

}  // namespace optiondesk
