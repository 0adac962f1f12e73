// VCDownBox: the drop button, opening and closing the pop-up, watching the
// focus, handing colours over, and the pop-up form; VCComboBox: the
// list of strings, taking the chosen row into the box.
#include <algorithm>
#include <cmath>
#include <string>

#include "Buttons.h"
#include "korvane/vorn/VCDropDown.h"
#include "korvane/vorn/VCListCtrl.h"

// The pop-up of a drop-down box, a member of the box that lives as long as
// it. A close request to its window (the desktop's close, VLForm::Close, Esc)
// never deletes it: it goes through the box's close path, cancelled.
struct VCDownForm : public VLForm {
  VCDownBox* box;
  explicit VCDownForm(VCDownBox* owner) : VLForm(nullptr), box(owner) {}
  // Returning 0 refuses the close, so the window stays alive for the next opening.
  char OnCloseQuery() override {
    // CloseDown reports a hide even when nothing is open, so a box that is not down just gets its
    // window hidden and no hide event goes out.
    if (box->IsDown())
      box->HideDown(1);
    else
      Hide();
    return 0;
  }
};

// Passes the button's press on to BtnMouseDown. Its handler is registered through a member pointer
// cast to the callback base, which is valid because the object registered with it really is a
// Sink.
struct VCDownBox::Sink : VCCallback {
  VCDownBox* box = nullptr;
  void Down(void* sender, unsigned short keys, int x, int y) { box->BtnMouseDown(sender, keys, x, y); }
};

struct VCDownBoxState {
  // Runs while the box's down_ is still unset, because the state is built before the pointer to it
  // is stored. The form may keep the box pointer here but must not call into the box yet.
  explicit VCDownBoxState(VCDownBox* box) : form(box) {}
  VCDrawBtn* button = nullptr;
  VCDownForm form;
  VCFrameCtrl* ctrl = nullptr;  // the hosted control, not owned
  VC_H_ALIGN align = VC_H_ALIGN_LEFT;
  VCOnShowDown onShow = nullptr;
  void* onShowOwner = nullptr;
  VCOnHideDown onHide = nullptr;
  void* onHideOwner = nullptr;
  // Non-zero while the pop-up is down. It also means that the hosted control is holding the box's
  // own frame colour, so it decides whether UpdateColor(0) has anything to restore.
  uint8_t open = 0;
  VCDownBox::Sink sink;
};

// The state must exist before the settings below, since they run on this object and its overrides
// read down_. The button comes later, so code reached from those settings has to cope with a null
// button.
VCDownBox::VCDownBox() : down_(new VCDownBoxState(this)) {
  VCDownBoxState* d = down_;
  d->sink.box = this;
  SetMultilineMode(0);
  SetVAlign(VC_V_ALIGN_CENTER);
  SetWordWarp(0);
  UpdateAutoShowScroll();
  d->button = new VCDrawBtn();
  d->button->SetGlyph(1);
  // As a switch button it keeps its on state between presses, and BtnMouseDown reads that state to
  // choose between opening and closing.
  d->button->SetSwitchBtn(1);
  d->button->SetFrameWeight(0);
  d->button->SetOnMouseDown(&d->sink, static_cast<VCOnMouse>(&Sink::Down));
  d->button->SetUseFocus(0);
  AddChild(d->button);
}

VCDownBox::~VCDownBox() {
  VCDownBoxState* d = down_;
  // The timer goes first, so that no tick reaches DoMsgTimer while the state is being taken apart.
  SetTimer(0);
  // The hosted control is the caller's: detach it before the form goes.
  ClearCtrls(&d->form);
  // Deleting the button detaches it (see VCEdit's destructor).
  delete d->button;
  // The form is a member of the state and goes with it.
  delete d;
  down_ = nullptr;
}

// The form belongs to the box; callers must not delete it.
VLForm* VCDownBox::GetDownForm() const { return &down_->form; }
VCDrawBtn* VCDownBox::GetButton() const { return down_->button; }
char VCDownBox::IsDown() const { return char(down_->open); }

// ---- The hosted control --------------------------------------------------------------------

void VCDownBox::SetDownCtrl(VCFrameCtrl* ctrl) {
  VCDownBoxState* d = down_;
  VLForm* form = &d->form;
  // The form hosts one control at a time. The previous one is detached but not deleted, and
  // passing null leaves the box with nothing to open, so OpenDown returns at once.
  ClearCtrls(form);
  d->ctrl = nullptr;
  if (!ctrl) return;
  d->ctrl = ctrl;
  // OpenDown moves the focus into the control only if the control accepts it.
  ctrl->SetUseFocus(1);
  form->AddInline(ctrl);
  ctrl->SetPos(0, 0);
  float w, h;
  ctrl->GetSize(w, h);
  form->SetSize(unsigned(std::trunc(w)), unsigned(std::trunc(h)));
  ctrl->Show();
}

VCFrameCtrl* VCDownBox::GetDownCtrl() const { return down_->ctrl; }

// ---- Opening and closing ---------------------------------------------------------------------

void VCDownBox::ShowDown() { OpenDown(0); }
void VCDownBox::HideDown(char cancelled) { CloseDown(0, cancelled); }

// Places the form under the box, lends the box's colours to the hosted control, shows the form and
// starts the focus watch. byButton tells that the drop button's own press led here, in which case
// its switch state is left to the button.
void VCDownBox::OpenDown(char byButton) {
  VCDownBoxState* d = down_;
  VCFrameCtrl* c = d->ctrl;
  if (!c) return;
  VLForm* form = &d->form;
  VLForm* owner = GetOwnerForm();
  int x = 0, y = 0;
  // The box's position within its form plus the form's own position gives the place for the
  // pop-up. Without an owner form the origin stays at 0, 0.
  if (owner) {
    float fx = 0, fy = 0;
    GetFormPos(fx, fy);
    int ox, oy;
    owner->GetPos(ox, oy);
    x = int(std::trunc(fx)) + ox;
    y = int(std::trunc(fy)) + oy;
  }
  float bw, bh, cw, ch;
  GetSize(bw, bh);
  c->GetSize(cw, ch);
  // A control narrower than the box is widened to match, and then alignment has nothing to do. A
  // wider one is shifted left: with a box of 100 and a control of 160, centring moves it by 30 and
  // right alignment by 60.
  if (bw > cw) {
    c->SetSize(bw, ch);
    c->GetSize(cw, ch);
  } else if (d->align == VC_H_ALIGN_CENTER) {
    x -= int(std::trunc((cw - bw) * 0.5f));
  } else if (d->align == VC_H_ALIGN_RIGHT) {
    x -= int(std::trunc(cw - bw));
  }
  // Brings the form to the control's size, which may have changed since SetDownCtrl, through the
  // widening above or through a direct resize of the control.
  unsigned fw, fh;
  form->GetSize(fw, fh);
  if (fw != unsigned(std::trunc(cw)) || fh != unsigned(std::trunc(ch)))
    form->SetSize(unsigned(std::trunc(cw)), unsigned(std::trunc(ch)));
  // Opening an open drop-down again must not save the highlighted frame as
  // the one to restore.
  if (!d->open) UpdateColor(1);
  d->open = 1;
  // Leaves a gap of one unit under the box: at y 200 with a height of 24.6 the form goes to 225.
  form->SetPos(x, y + int(std::trunc(bh)) + 1);
  // After a button press, or when the text cannot be edited, the focus goes to the hosted control.
  // Otherwise it is not moved, so that typing can go on in the box.
  if (byButton || GetReadOnly()) {
    form->ShowTop(1, owner);
    if (c->GetUseFocus() && !c->IsFocus()) c->SetFocus();
  } else {
    form->ShowTop(0, owner);
  }
  if (!byButton) d->button->SetSwitchOn(1);
  DoMsgShowDown();
  // From here on DoMsgTimer polls the focus until a close sets the timer back to 0.
  SetTimer(50);
}

void VCDownBox::CloseDown(char byButton, char cancelled) {
  VCDownBoxState* d = down_;
  SetTimer(0);
  d->form.Hide();
  // Only an open drop-down has a saved frame colour to give back.
  if (d->ctrl && d->open) UpdateColor(0);
  // Cleared after the colour test above, which needs the old value, and before the hide event, so
  // that a handler asking IsDown gets 0.
  d->open = 0;
  if (!byButton) d->button->SetSwitchOn(0);
  if (d->ctrl) DoMsgHideDown(cancelled);
}

void VCDownBox::BtnMouseDown(void*, unsigned short, int, int) {
  VCDownBoxState* d = down_;
  // The switch state still shows how things stood before this press: off means open now, on means
  // close. Closing this way counts as cancelled, so a combo box keeps its text.
  if (!d->button->GetSwitchOn()) {
    OpenDown(1);
    return;
  }
  // The button switches itself off after this handler.
  SetTimer(0);
  d->form.Hide();
  if (d->open && d->ctrl) UpdateColor(0);
  d->open = 0;
  DoMsgHideDown(1);
  if (GetUseFocus() && !IsFocus()) SetFocus();
}

void VCDownBox::MsgMouseDown(unsigned short keys, int x, int y) {
  VCEdit::MsgMouseDown(keys, x, y);
  // A read-only box works as one large button: a press anywhere in it toggles the pop-up. In an
  // editable box the press just places the caret.
  if (!GetReadOnly()) return;
  if (!down_->open) {
    OpenDown(0);
  } else {
    CloseDown(0, 1);
    if (GetUseFocus() && !IsFocus()) SetFocus();
  }
}

void VCDownBox::DoMsgTimer() {
  VCBaseCtrl::DoMsgTimer();
  VCDownBoxState* d = down_;
  if (!d->open) return;
  // The pop-up stays while the control, the button or the box itself has the focus. Once none of
  // them has it, the drop-down closes as cancelled.
  bool ctrlFocus = d->ctrl && d->ctrl->IsFocus();
  if (!ctrlFocus && !d->button->IsFocus() && !IsFocus()) CloseDown(0, 1);
  if (!IsFocus()) SetStatus(VC_STATUS_NORMAL, 1);
}

// ---- Events ----------------------------------------------------------------------------------

void VCDownBox::SetOnShowDown(void* owner, VCOnShowDown fn) {
  down_->onShowOwner = owner;
  down_->onShow = fn;
}

void VCDownBox::SetOnHideDown(void* owner, VCOnHideDown fn) {
  down_->onHideOwner = owner;
  down_->onHide = fn;
}

void VCDownBox::DoMsgShowDown() {
  VCDownBoxState* d = down_;
  if (!d->ctrl) return;
  // The owner is cast straight from void*, so it must have been passed as a pointer to its
  // VCCallback part. The registered handler runs before the virtual MsgShowDown.
  if (d->onShow && d->onShowOwner) (static_cast<VCCallback*>(d->onShowOwner)->*d->onShow)(this, d->ctrl);
  MsgShowDown(d->ctrl);
}

void VCDownBox::DoMsgHideDown(char cancelled) {
  VCDownBoxState* d = down_;
  if (!d->ctrl) return;
  if (d->onHide && d->onHideOwner)
    (static_cast<VCCallback*>(d->onHideOwner)->*d->onHide)(this, d->ctrl, cancelled);
  MsgHideDown(d->ctrl, cancelled);
}

// ---- Colours, button and layout --------------------------------------------------------------

void VCDownBox::UpdateColor(char open) {
  VCFrameCtrl* c = down_->ctrl;
  if (!c) return;
  // The hosted control's normal frame colour doubles as storage for the box's own. Opening copies
  // it there and gives the box its pressed colour as a highlight; closing reads it back. If the
  // control's frame colour is changed while open, the box takes over the changed colour.
  if (open) {
    D3DCOLORVALUE back, fore, frame, pressed;
    GetBackColor(back, VC_STATUS_NORMAL);
    GetForeColor(fore, VC_STATUS_NORMAL);
    GetFrameColor(frame, VC_STATUS_NORMAL);
    GetFrameColor(pressed, VC_STATUS_DOWN);
    c->SetBackColor(back, VC_STATUS_ALL);
    c->SetForeColor(fore, VC_STATUS_ALL);
    c->SetFrameColor(frame, VC_STATUS_ALL);
    SetFrameColor(pressed, VC_STATUS_NORMAL);
  } else {
    D3DCOLORVALUE saved;
    c->GetFrameColor(saved, VC_STATUS_NORMAL);
    SetFrameColor(saved, VC_STATUS_NORMAL);
  }
  StatusChange(1);
}

void VCDownBox::SetDownAlign(VC_H_ALIGN align) { down_->align = align; }
VC_H_ALIGN VCDownBox::GetDownAlign() const { return down_->align; }

void VCDownBox::SetBtnFrameWeight(float weight) {
  if (down_->button->GetFrameWeight() != weight) down_->button->SetFrameWeight(weight);
}

float VCDownBox::GetBtnFrameWeight() const { return down_->button->GetFrameWeight(); }

void VCDownBox::SetBtnBackColor(const D3DCOLORVALUE& c, VC_CTRL_STATUS status) {
  down_->button->SetBackColor(c, status);
}

void VCDownBox::GetBtnBackColor(D3DCOLORVALUE& c, VC_CTRL_STATUS status) const {
  down_->button->GetBackColor(c, status);
}

void VCDownBox::SetBtnForeColor(const D3DCOLORVALUE& c, VC_CTRL_STATUS status) {
  down_->button->SetForeColor(c, status);
}

void VCDownBox::GetBtnForeColor(D3DCOLORVALUE& c, VC_CTRL_STATUS status) const {
  down_->button->GetForeColor(c, status);
}

void VCDownBox::ShowButton() { down_->button->Show(); }
void VCDownBox::HideButton() { down_->button->Hide(); }
char VCDownBox::IsShowButton() const { return down_->button->IsShow(); }

void VCDownBox::GetPageSize(float& w, float& h) {
  VCEdit::GetPageSize(w, h);
  // The button is still null while the constructor makes its first settings.
  if (down_ && down_->button && down_->button->IsShow()) {
    float bw, bh;
    down_->button->GetSize(bw, bh);
    // Keeps the text clear of the button plus a gap of 4: a page of 100 with a button of 20 leaves
    // 76. The result is held at 0 for very narrow boxes.
    w = std::max(0.0f, w - (bw + 4));
  }
}

void VCDownBox::MsgSize(float w, float h) {
  VCEdit::MsgSize(w, h);
  float fw = GetFrameWeight();
  VC_MARGIN m;
  GetTextMargin(m);
  float pw, ph;
  // The base version is called by name because this class's own page already has the button's
  // width taken off. The button becomes a square at the right end: frame 1, left margin 2, page 96
  // by 20 puts it at x 79, ending at 99.
  VCEdit::GetPageSize(pw, ph);
  down_->button->SetPos(fw + m.left + pw - ph, fw + m.top);
  down_->button->SetSize(ph, ph);
}

// ---- VCComboBox ------------------------------------------------------------------------------

struct VCComboBox::Sink : VCCallback {
  VCComboBox* box = nullptr;
  void Click(void* sender, unsigned short keys, int x, int y) { box->ListClick(sender, keys, x, y); }
  void Key(void* sender, unsigned char& vkey, unsigned int& flags) { box->ListKeyDown(sender, vkey, flags); }
};

struct VCComboBoxState {
  VCListCtrl* list = nullptr;
  VCComboBox::Sink sink;
};

VCComboBox::VCComboBox() : combo_(new VCComboBoxState()) {
  VCComboBoxState* c = combo_;
  c->sink.box = this;
  c->list = new VCListCtrl(0);
  // The size must be set before SetDownCtrl, which sizes the form from it.
  c->list->SetSize(75, 80);
  c->list->SetOnClick(&c->sink, static_cast<VCOnMouse>(&Sink::Click));
  c->list->SetOnKeyDown(&c->sink, static_cast<VCOnKeyDown>(&Sink::Key));
  SetDownCtrl(c->list);
}

VCComboBox::~VCComboBox() {
  // Detaches the list while it still exists; the base destructor runs later and must not find a
  // deleted control in its form.
  SetDownCtrl(nullptr);
  delete combo_->list;
  delete combo_;
  combo_ = nullptr;
}

VCListCtrl* VCComboBox::GetList() const { return combo_->list; }
void VCComboBox::InsertString(unsigned index, const wchar_t* text) { combo_->list->InsertString(index, text, nullptr); }
void VCComboBox::DeleteString(unsigned index) { combo_->list->DeleteString(index); }
unsigned VCComboBox::GetString(unsigned index, wchar_t* buf, unsigned size) const {
  return combo_->list->GetString(index, buf, size);
}
int VCComboBox::FindIndex(const wchar_t* text) const { return combo_->list->FindIndex(text); }
int VCComboBox::LikeIndex(const wchar_t* text) const { return combo_->list->LikeIndex(text); }
void VCComboBox::SetRowHeight(float height) { combo_->list->SetRowHeight(height); }
float VCComboBox::GetRowHeight() const { return combo_->list->GetRowHeight(); }
void VCComboBox::SetTopRow(int row) { combo_->list->SetTopRow(row); }
int VCComboBox::GetTopRow() const { return combo_->list->GetTopRow(); }
unsigned VCComboBox::GetCount() const { return combo_->list->GetCount(); }
// The form is not resized here; the next OpenDown fits it, and widens the list again if it is
// narrower than the box.
void VCComboBox::SetListSize(float w, float h) { combo_->list->SetSize(w, h); }
void VCComboBox::GetListSize(float& w, float& h) const { combo_->list->GetSize(w, h); }

void VCComboBox::UpdateColor(char open) {
  VCDownBox::UpdateColor(open);
  if (!open) return;
  VCListCtrl* list = combo_->list;
  D3DCOLORVALUE text, selText, selBack;
  GetTextColor(text, VC_STATUS_NORMAL);
  GetSelTextColor(selText);
  GetSelBackColor(selBack);
  // Forces the list's highlight to be opaque, whatever alpha the box's own selection colour has.
  selBack.a = 1;
  list->SetTextColor(text, VC_STATUS_ALL);
  list->SetSelTextColor(selText);
  list->SetSelBackColor(selBack);
}

void VCComboBox::MsgShowDown(VCFrameCtrl*) {
  wchar_t text[4096];
  GetText(text, 4096);
  // Scrolls to the row matching the box's text without selecting it. When no row matches, the list
  // stays where it was.
  int row = combo_->list->FindIndex(text);
  if (row >= 0) combo_->list->SetTopRow(row);
}

void VCComboBox::MsgHideDown(VCFrameCtrl*, char cancelled) {
  if (cancelled) return;
  int row;
  // With no row selected the typed text stays in the box.
  if (combo_->list->GetSelecteds(&row, 1) == 0) return;
  wchar_t text[4096];
  combo_->list->GetString(unsigned(row), text, 4096);
  SetText(text);
}

void VCComboBox::ListClick(void*, unsigned short, int, int) {
  // HideDown(0) leads through CloseDown and DoMsgHideDown to MsgHideDown, which copies the
  // selected row into the box.
  HideDown(0);
  if (GetUseFocus() && !IsFocus()) SetFocus();
}

void VCComboBox::ListKeyDown(void*, unsigned char& vkey, unsigned int&) {
  // Handles Return and Esc without modifiers while the list itself has the focus: Return takes the
  // row, Esc closes and leaves the text alone.
  if (!combo_->list->IsFocus() || GetShiftState() != 0 || (vkey != VK_RETURN && vkey != VK_ESCAPE)) return;
  HideDown(vkey == VK_ESCAPE ? 1 : 0);
  if (GetUseFocus() && !IsFocus()) SetFocus();
}

void VCComboBox::MsgKeyDown(unsigned char& vkey, unsigned int& flags) {
  // Every key moves the list's selection and takes its row into the box,
  // without closing the drop-down; the edit's own keys do not run.
  combo_->list->DoMsgKeyDown(vkey, flags);
  // Called directly just to copy the row, so the handler set with SetOnHideDown does not run.
  MsgHideDown(combo_->list, 0);
}
