#include "Choosers.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "CalEdit.h"
#include "Factories.h"
#include "Globals.h"
#include "MouseConfig.h"
#include "Painter.h"
#include "Theme.h"

namespace clicktrader {

namespace {

using korvane::kit::GetMouseIconFont;
using korvane::kit::TCheck;
using korvane::kit::TPainter;

constexpr int kUiHkexAddOneType = 37;  // block 0, u16

bool OpenClose(const TPriceFormat& f) { return f.coverMode == 'C' || f.coverMode == 'T'; }

void ContentSized(VLCtrl* panel, float width, float height) {
  panel->SetPos(0, 0);
  static_cast<VCBaseCtrl*>(panel)->SetSize(std::max(width, 0.0f), std::max(height, 0.0f));
}

int Today() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

}  // namespace

// ---- Quantity chooser ------------------------------------------------------------

TLotPanel::TLotPanel() {
  cells_[1] = {0, 0, 40, 30};
  cells_[3] = {40, 0, 80, 30};
  cells_[5] = {80, 0, 120, 30};
  cells_[10] = {120, 0, 160, 30};
}

std::int32_t TLotPanel::QuantityAt(int x, int y) const {
  for (const auto& [quantity, r] : cells_)
    if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return quantity;
  return 0;
}

void TLotPanel::MsgMouseMove(unsigned short, int x, int y) {
  int index = 0;
  for (const auto& [quantity, r] : cells_) {
    // On a shared border the later cell is underlined.
    if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) hover_ = index;
    ++index;
  }
  RedrawLater();
}

void TLotPanel::MsgMouseUp(unsigned short, int x, int y) {
  const std::int32_t quantity = QuantityAt(x, y);
  if (quantity == 0 || Owner == nullptr || Callback == nullptr) return;
  Callback(Owner, quantity);
  if (VLForm* form = GetOwnerForm()) form->Hide();
}

void TLotPanel::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  painter.FillRect({1, 1, w - 0.5f, h - 0.5f}, Theme(WhiteColor));
  int index = 0;
  for (const auto& [quantity, r] : cells_) {
    const std::wstring text = std::to_wstring(quantity);
    painter.DrawText(text.c_str(), r, Theme(TextColor), GetMouseIconFont()->Text15, 2, 2);
    if (index == hover_) painter.DrawLine(r.left, r.bottom - 2, r.right, r.bottom - 2, Theme(AccentColor), 2);
    ++index;
  }
  painter.DrawRect({1, 1, w - 0.5f, h - 0.5f}, Theme(FrameColor), false);
}

void TLotSelectView::CreateContent(VCBaseCtrl* content) {
  Owner = nullptr;
  panel_ = new TLotPanel();
  content->AddChild(panel_);
  SetSize(160, 40);
}

void TLotSelectView::OnSize(void*, float width, float height) {
  if (panel_ != nullptr) ContentSized(panel_, width, height);
}

void TLotSelectView::ShowPopup(bool show) {
  if (Popup() == nullptr) return;
  if (show) Popup()->ShowTop(0, nullptr);
  else Popup()->Hide();
}

// ---- Price-type chooser ----------------------------------------------------------

namespace {

// Cells left to right, top to bottom: the "PriceType" text and the code.
constexpr int kPriceCells[6][2] = {{0, 5}, {1, 2}, {2, 1}, {3, 4}, {4, 3}, {6, 6}};

}  // namespace

int TPriceTypePanel::Row(int y) const {
  const int frame = static_cast<int>(GetFrameWeight());
  return (y - frame) / CellHeight;  // truncated toward zero
}

int TPriceTypePanel::CodeAt(int x, int y) const {
  const int row = Row(y);
  if (row < 0 || row > 1) return 0;
  float w = 0, h = 0;
  GetSize(w, h);
  const int frame = static_cast<int>(GetFrameWeight());
  if (!(x > frame && x < w)) return 5;
  const int column = std::min(x / CellWidth, 2);
  return kPriceCells[column + 3 * row][1];
}

void TPriceTypePanel::MsgMouseMove(unsigned short, int x, int y) {
  const int row = Row(y);
  if (row < 0 || row > 1) return;
  float w = 0, h = 0;
  GetSize(w, h);
  const int frame = static_cast<int>(GetFrameWeight());
  if (x > frame && x < w) hover_ = std::min(x / CellWidth, 2) + 3 * row;
  RedrawLater();
}

void TPriceTypePanel::MsgMouseUp(unsigned short, int x, int y) {
  const int code = CodeAt(x, y);
  if (code == 0) return;
  if (Owner != nullptr && Callback != nullptr) Callback(Owner, code);
  RedrawLater();
}

void TPriceTypePanel::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  const D2D_RECT_F whole{0.5f, 0.5f, w - 0.5f, h - 0.5f};
  painter.FillRect(whole, Theme(WhiteColor));
  painter.DrawRect(whole, Theme(FrameColor), false);
  for (int i = 0; i < 6; ++i) {
    const float left = static_cast<float>(CellWidth * (i % 3)), top = static_cast<float>(CellHeight * (i / 3));
    const D2D_RECT_F cell{left, top, left + CellWidth, top + CellHeight};
    const std::wstring text = TMouseLang::GetText("PriceType", kPriceCells[i][0]);
    if (i == hover_) painter.FillRect(cell, Theme(AccentColor));
    painter.DrawText(text.c_str(), cell, Theme(i == hover_ ? WhiteColor : TextColor), GetMouseIconFont()->Text13, 2, 2);
  }
}

void TPriceTypeView::CreateContent(VCBaseCtrl* content) {
  Current = 2;
  Owner = nullptr;
  panel_ = new TPriceTypePanel();
  content->AddChild(panel_);
  auto* self = static_cast<VCCallback*>(this);
  panel_->SetOnKillFocus(self, static_cast<VCOnNotify>(&TPriceTypeView::OnKillFocus));
  content->SetOnKillFocus(self, static_cast<VCOnNotify>(&TPriceTypeView::OnKillFocus));
  panel_->Owner = this;
  panel_->Callback = &TPriceTypeView::OnPick;
}

void TPriceTypeView::OnSize(void*, float width, float height) {
  if (panel_ != nullptr) ContentSized(panel_, width, height);
}

void TPriceTypeView::Show(bool show) {
  if (Popup() == nullptr) return;
  if (!show) {
    Popup()->Hide();
    return;
  }
  Popup()->ShowTop(1, nullptr);
  if (panel_ != nullptr) {
    panel_->SetUseFocus(1);
    panel_->SetFocus();
  }
}

void TPriceTypeView::OnKillFocus(void*) {
  if (Popup() != nullptr && Popup()->IsActiveWindow()) return;
  Show(false);
}

void TPriceTypeView::OnPick(void* owner, int code) {
  auto* view = static_cast<TPriceTypeView*>(owner);
  view->Current = code;
  if (view->Owner != nullptr && view->Callback != nullptr) view->Callback(view->Owner, code);
  view->Show(false);
}

// ---- Option-type chooser ---------------------------------------------------------

char ValidityCode(int index) {
  static const char kCodes[6] = {'0', '4', '3', '1', '2', '5'};
  return index >= 0 && index < 6 ? kCodes[index] : 'N';
}

TOptionTypePanel::TOptionTypePanel(VLForm* calendarOwner) {
  format_.coverMode = 'C';
  format_.tick = 1.0;
  format_.denominator = 1;
  SetBackColor(Theme(BaseBack), VC_STATUS_ALL);
  auto make = [this](int text) {
    TCheck* box = NewCheck(this, TMouseLang::GetText("SelfDefine", text).c_str());
    box->SetUseFocus(0);
    box->Owner = this;
    box->SetSize(85, 20);
    return box;
  };
  a_ = make(84);
  b_ = make(85);
  d_ = make(375);
  c_ = make(86);
  const int texts[6] = {125, 126, 127, 128, 129, 400};
  for (int i = 0; i < 6; ++i) validity_[i] = make(texts[i]);
  current_ = validity_[0];
  current_->SetChecked(1);
  date_ = new korvane::kit::TCalEdit(calendarOwner, Today(), 0);
  AddChild(date_);
  date_->SetBackColor(Theme(EditBack), VC_STATUS_ALL);
  date_->SetTextColor(Theme(TextColor), VC_STATUS_ALL);
  date_->SetTextColor(Theme(GreyColor), VC_STATUS_DISABLE);
  date_->SetFrameColor(Theme(AccentColor), VC_STATUS_ALL);
  date_->SetFrameColor(Theme(FrameColor), VC_STATUS_NORMAL);
  date_->SetFrameColor(Theme(FrameColor), VC_STATUS_DISABLE);
  date_->SetSize(110, 20);
  // Shown in grey while the box is empty and unfocused: the date's form.
  date_->SetTipText(L"19000101");
  date_->SetTipTextColor(Theme(GreyColor));
  date_->Owner = this;
  date_->OnPick = &TOptionTypePanel::DatePicked;
  date_->Hide();
}

void TOptionTypePanel::DatePicked(void* owner, korvane::kit::TCalEdit*) {
  auto* panel = static_cast<TOptionTypePanel*>(owner);
  if (panel->Owner != nullptr && panel->Callback != nullptr) panel->Callback(panel->Owner);
}

TCheck* TOptionTypePanel::Option(char letter) const {
  switch (letter) {
    case 'A': return a_;
    case 'B': return b_;
    case 'C': return c_;
    case 'D': return d_;
    default: return nullptr;
  }
}

bool TOptionTypePanel::FirstRowShown() const {
  return a_->IsShow() || b_->IsShow() || c_->IsShow() || d_->IsShow();
}

void TOptionTypePanel::ApplyDescriptor(const TPriceFormat& format, bool dFlag) {
  format_ = format;
  dFlag_ = dFlag;
  const bool openClose = OpenClose(format);
  const bool hongKong = format.hongKong && U16(GetMouseConfig().GetBlock0(), kUiHkexAddOneType) != 1;
  auto show = [](VCBaseCtrl* box, bool on) { on ? box->Show() : box->Hide(); };
  show(a_, openClose && !format.spot);
  show(b_, hongKong);
  show(c_, openClose);
  show(d_, dFlag);
  show(validity_[3], !openClose);
  show(validity_[4], !openClose);
  show(validity_[5], openClose);
  if (!current_->IsShow()) {
    current_->SetChecked(0);
    current_ = validity_[0];
    current_->SetChecked(1);
  }
  show(date_, validity_[4]->IsShow() && validity_[4]->GetChecked());
  float w = 0, h = 0;
  GetSize(w, h);
  MsgSize(w, h);
}

void TOptionTypePanel::SelectValidity(const void* sender) {
  auto* box = static_cast<TCheck*>(nullptr);
  for (TCheck* v : validity_)
    if (static_cast<const void*>(v) == sender) box = v;
  if (box != nullptr) {
    // The current box keeps the state its own click gave it (so no box may
    // be checked); another becomes the current one.
    if (box != current_) {
      box->SetChecked(1);
      current_->SetChecked(0);
      current_ = box;
    }
  }
  validity_[4]->GetChecked() ? date_->Show() : date_->Hide();
  RedrawLater();
}

TOptionChoice TOptionTypePanel::GetChoice() const {
  TOptionChoice c;
  c.bShown = b_->IsShow();
  c.bChecked = c.bShown && b_->GetChecked();
  c.aShown = a_->IsShow();
  c.aChecked = c.aShown && a_->GetChecked();
  c.cShown = c_->IsShow();
  c.cChecked = c.cShown && c_->GetChecked();
  c.dShown = d_->IsShow();
  c.dChecked = c.dShown && d_->GetChecked();
  for (int index : {0, 1, 2, 3, 5, 4}) {
    TCheck* box = validity_[index];
    if (box->IsShow() && box->GetChecked()) {
      c.validType = ValidityCode(index);
      break;
    }
  }
  if (current_ == validity_[4]) {
    if (validity_[4]->GetChecked()) {
      wchar_t date[32] = {};
      date_->GetText(date, 32);
      c.text = date;
    }
  } else {
    wchar_t text[22] = {};
    current_->GetText(text, 22);
    c.text = text;
  }
  return c;
}

void TOptionTypePanel::OnMessage(int msg, std::int64_t w, std::int64_t) {
  if (msg != 1329) return;
  // w: the clicked box (its TCheck address).
  SelectValidity(reinterpret_cast<const korvane::kit::TCheck*>(w));
  if (Owner != nullptr && Callback != nullptr) Callback(Owner);
}

void TOptionTypePanel::MsgSize(float, float) {
  const bool firstRow = FirstRowShown();
  float x = 10;
  for (TCheck* box : {a_, c_, b_, d_}) {
    if (!box->IsShow()) continue;
    box->SetPos(x, 8);
    x += 93;
  }
  const float row2 = firstRow ? 46 : 8, row3 = firstRow ? 74 : 36;
  for (int i = 0; i < 3; ++i) validity_[i]->SetPos(10 + 93.0f * i, row2);
  if (OpenClose(format_)) {
    validity_[5]->SetPos(10, row3);
  } else {
    validity_[3]->SetPos(10, row3);
    validity_[4]->SetPos(103, row3);
    date_->SetPos(103 + 88, row3);
  }
}

void TOptionTypePanel::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  TPainter painter(renderTarget);
  const D2D_RECT_F whole{0.5f, 0.5f, w - 0.5f, h - 0.5f};
  painter.FillRect(whole, Theme(WhiteColor));
  if (FirstRowShown()) painter.DrawLine(0.5f, 38, w - 0.5f, 38, Theme(FrameColor), 1);
  painter.DrawRect(whole, Theme(FrameColor), false);
}

void TOptionTypeView::CreateContent(VCBaseCtrl* content) {
  Owner = nullptr;
  panel_ = new TOptionTypePanel(Popup());
  content->AddChild(panel_);
  auto* self = static_cast<VCCallback*>(this);
  panel_->SetOnKillFocus(self, static_cast<VCOnNotify>(&TOptionTypeView::OnKillFocus));
  content->SetOnKillFocus(self, static_cast<VCOnNotify>(&TOptionTypeView::OnKillFocus));
}

void TOptionTypeView::OnSize(void*, float width, float height) {
  if (panel_ != nullptr) ContentSized(panel_, width, height);
}

void TOptionTypeView::SetDescriptor(const TPriceFormat& format, bool dFlag) {
  if (panel_ == nullptr) return;
  panel_->ApplyDescriptor(format, dFlag);
  SetSize(293, panel_->FirstRowShown() ? 102 : 64);
}

void TOptionTypeView::ShowPopup(bool show) {
  if (Popup() == nullptr) return;
  if (!show) {
    Popup()->Hide();
    return;
  }
  Popup()->ShowTop(2, nullptr);
  if (panel_ != nullptr) {
    panel_->SetUseFocus(1);
    panel_->SetFocus();
  }
}

void TOptionTypeView::OnKillFocus(void*) {
  if (Popup() != nullptr && Popup()->IsActiveWindow()) return;
  const korvane::kit::TCalendar* calendar = panel_ != nullptr ? panel_->DateBox()->Calendar : nullptr;
  if (calendar == nullptr || !calendar->IsActiveWindow()) ShowPopup(false);
  if (Owner != nullptr && Callback != nullptr) Callback(Owner);
}

}  // namespace clicktrader
