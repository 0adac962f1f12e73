#include "SearchBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "MacroKeys.h"
#include "Painter.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/Codepage.h"

namespace macrokeys {

namespace {

constexpr unsigned kVkBack = 8, kVkReturn = 13, kVkEscape = 27, kVkUp = 38, kVkDown = 40, kVkDelete = 46;
constexpr float kPopupWidth = 336, kPopupHeight = 252;
constexpr std::uint16_t kSearchGlyph = 0xE60B, kClearGlyph = 0xE649;
constexpr std::size_t kTextLimit = 25;  // GBK bytes with the terminator

const D3DCOLORVALUE& Colour(int entry) { return Globals().colours.entry[entry]; }

bool IconFontReady() {
  const korvane::kit::MouseIconFont* icons = korvane::kit::GetMouseIconFont();
  return icons != nullptr && icons->IconFile;
}

std::string FieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

// ---- TEdit -------------------------------------------------------------------

std::wstring TEdit::Text() const {
  wchar_t buffer[64] = {};
  GetText(buffer, 64);
  return buffer;
}

void TEdit::MsgDraw(void* renderTarget) {
  VCEdit::MsgDraw(renderTarget);
  if (!Text().empty() || tip_.empty() || IsFocus()) return;
  float w = 0, h = 0;
  GetSize(w, h);
  D3DCOLORVALUE back{}, tipColour{};
  GetBackColor(back, VC_STATUS_NORMAL);
  GetTipTextColor(tipColour);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({1, 1, w - 1, h - 1}, back);
  painter.untrimmed = false;
  painter.DrawText(tip_.c_str(), {4, 0, w, h}, tipColour, GetTxtFormat(), 0, 2);
}

void TEdit::MsgKeyDown(unsigned char& vkey, unsigned int& flags) {
  VCEdit::MsgKeyDown(vkey, flags);
  const unsigned code = vkey;
  if (code == kVkBack || code == kVkReturn || code == kVkEscape || code == kVkUp || code == kVkDown ||
      code == kVkDelete) {
    if (ownerKey_ != nullptr) ownerKey_(owner_, this, code);
  }
}

void TEdit::MsgKeyChar(wchar_t& ch) {
  if (ch == L' ') return;
  VCEdit::MsgKeyChar(ch);
  if (ownerKey_ != nullptr) ownerKey_(owner_, this, static_cast<unsigned>(ch));
}

void TEdit::MsgMouseMove(unsigned short keys, int x, int y) {
  VCEdit::MsgMouseMove(keys, x, y);
  Redraw();
}

void TEdit::MsgMouseLeave() {
  VCEdit::MsgMouseLeave();
  Redraw();
}

// ---- TListCtrl -------------------------------------------------------------------

void TListCtrl::SetRows(const std::vector<TMacroRecord>& rows) {
  rows_ = rows;
  rowCount_ = static_cast<int>(rows_.size());
  selection_ = rowCount_ > 0 ? 0 : -1;
  hovered_ = false;
  LayoutScrollBar();
  Redraw();
}

void TListCtrl::MsgSize(float w, float h) {
  VCPanel::MsgSize(w, h);
  thumbRight_ = w - GetFrameWeight() - 1;
  thumbLeft_ = thumbRight_ - 8;
  LayoutScrollBar();
}

void TListCtrl::LayoutScrollBar() {
  float w = 0, h = 0;
  GetSize(w, h);
  const float fw = GetFrameWeight();
  topRow_ = 0;
  if (pageRows_ >= rowCount_) {
    scrollBar_ = false;
    thumbLength_ = thumbTop_ = thumbBottom_ = 0;
    return;
  }
  thumbLength_ = std::floor(std::max(10.0, pageRows_ / (rowCount_ + 0.0001) * (h - 2 * fw)));
  thumbTop_ = fw;
  thumbBottom_ = thumbTop_ + thumbLength_;
  scrollBar_ = true;
}

void TListCtrl::PlaceThumb() {
  if (!scrollBar_) return;
  float w = 0, h = 0;
  GetSize(w, h);
  const float fw = GetFrameWeight();
  const double track = std::floor(h - 2 * fw - std::max(10.0f, thumbBottom_ - thumbTop_));
  const double y = topRow_ / (rowCount_ - pageRows_ + 0.0001) * track;
  thumbTop_ = static_cast<float>(fw + y);
  thumbBottom_ = thumbTop_ + thumbLength_;
}

int TListCtrl::RowAt(int x, int y) const {
  float w = 0, h = 0;
  GetSize(w, h);
  const float fw = GetFrameWeight();
  const int row = static_cast<int>((y - fw) / rowHeight_) + topRow_;
  if (row < 0 || row >= rowCount_) return -1;
  if (!(static_cast<int>(fw) < x && x < w)) return -1;
  return row;
}

void TListCtrl::DragTo(int y) {
  float w = 0, h = 0;
  GetSize(w, h);
  if (h <= 0) return;
  const double exact = static_cast<double>((y - static_cast<int>(thumbLength_) / 2) * rowCount_) / h;
  int top = static_cast<int>(std::ceil(exact - 0.5));  // a half goes down
  top = std::clamp(top, 0, std::max(0, rowCount_ - pageRows_));
  topRow_ = top;
  PlaceThumb();
  Redraw();
}

void TListCtrl::MsgMouseDown(unsigned short, int x, int y) {
  if (scrollBar_ && x >= thumbLeft_ && x <= thumbRight_ && y >= thumbTop_ && y <= thumbBottom_) {
    dragging_ = true;
    dragDx_ = x - (thumbLeft_ + thumbRight_) / 2;
    dragDy_ = y - (thumbTop_ + thumbBottom_) / 2;
    return;
  }
  const int row = RowAt(x, y);
  if (row >= 0) {
    selection_ = row;
    Redraw();
  }
}

void TListCtrl::MsgMouseMove(unsigned short, int x, int y) {
  hovered_ = false;
  if (dragging_) {
    DragTo(static_cast<int>(y - dragDy_));
    return;
  }
  const int row = RowAt(x, y);
  if (row >= 0) {
    hovered_ = true;
    hoverRow_ = row;
    Redraw();
  }
}

void TListCtrl::MsgMouseUp(unsigned short keys, int x, int y) {
  VCPanel::MsgMouseUp(keys, x, y);
  if (dragging_) DragTo(static_cast<int>(y - dragDy_));
  dragging_ = false;
}

void TListCtrl::Wheel(short delta) {
  if (!scrollBar_) return;
  if (delta < 0) topRow_ = std::min(topRow_ + 1, rowCount_ - pageRows_);
  if (delta > 0) topRow_ = std::max(topRow_ - 1, 0);
  PlaceThumb();
  Redraw();
}

void TListCtrl::MsgMouseWheel(unsigned short, short delta) { Wheel(delta); }

void TListCtrl::MsgDBClick(unsigned short, int x, int y) {
  const int row = RowAt(x, y);
  if (row < 0) return;
  selection_ = row;
  Redraw();
  if (pick_ != nullptr) pick_(pickUser_, this, row);
}

void TListCtrl::MsgKeyDown(unsigned char& vkey, unsigned int&) { KeyDown(vkey); }

void TListCtrl::KeyDown(unsigned code) {
  if (code == kVkReturn || code == kVkEscape) {
    if (pick_ != nullptr) pick_(pickUser_, this, selection_);
    return;
  }
  if (rowCount_ <= 0) return;
  if (code == kVkUp) {
    selection_ = std::max(selection_ - 1, 0);
  } else if (code == kVkDown) {
    selection_ = std::min(selection_ + 1, rowCount_ - 1);
  } else {
    return;
  }
  if (selection_ < topRow_) topRow_ = selection_;
  if (selection_ > topRow_ + pageRows_ - 1) topRow_ = selection_ - pageRows_ + 1;
  PlaceThumb();
  Redraw();
}

bool TListCtrl::IsMainContract(const TMacroRecord& record) const {
  korvane::IClientLink* link = Globals().clientLink;
  const std::string contract = FieldText(record.ContractId, sizeof record.ContractId);
  if (link == nullptr || contract.empty()) return false;
  const korvane::TContractEntry* entry = nullptr;
  if (link->GetContracts("", contract.c_str(), &entry, 1, false) != 1 || entry == nullptr) return false;
  if (entry->Commodity == nullptr || entry->Commodity->Core.CommodityType != 'F') return false;
  const std::size_t a = contract.find('|');
  const std::size_t b = a == std::string::npos ? a : contract.find('|', a + 1);
  const std::size_t c = b == std::string::npos ? b : contract.find('|', b + 1);
  if (c == std::string::npos) return false;
  const std::string main = contract.substr(0, a + 1) + "Z" + contract.substr(b, c - b + 1) + "MAIN";
  const korvane::TContractEntry* real = link->GetVirtualContract(main.c_str());
  return real != nullptr && FieldText(real->ContractNo, sizeof real->ContractNo) == contract;
}

void TListCtrl::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  const float fw = GetFrameWeight();
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, Colour(0));
  D3DCOLORVALUE normal{}, pressed{};
  GetTextColor(normal, VC_STATUS_NORMAL);
  GetTextColor(pressed, VC_STATUS_DOWN);
  const korvane::kit::MouseIconFont* icons = korvane::kit::GetMouseIconFont();
  for (int i = topRow_; i < topRow_ + pageRows_ && i < rowCount_; ++i) {
    const TMacroRecord& r = rows_[static_cast<std::size_t>(i)];
    const float top = fw + static_cast<float>(rowHeight_ * (i - topRow_));
    const D2D_RECT_F row{fw + 1, top, w - fw, top + static_cast<float>(rowHeight_)};
    const bool hovered = hovered_ && hoverRow_ == i, selected = selection_ == i;
    if (hovered) {
      D3DCOLORVALUE half = hover_;
      half.a = 0.5f;
      painter.FillRect(row, half);
    }
    if (selected) painter.FillRect(row, hover_);
    const D3DCOLORVALUE& text = hovered || selected ? pressed : normal;
    const std::string shown = ShownKeyOf(r);
    char column[64];
    std::snprintf(column, sizeof column, "%-22s", shown.c_str());
    painter.untrimmed = false;
    painter.DrawText(platform::ToWide(column).c_str(), {row.left + 5, row.top, row.right, row.bottom}, text,
                     GetTxtFormat(), 0, 2);
    if (r.Kind == korvane::kMacroContract || r.Kind == korvane::kMacroStock) {
      // "%-22s%-8s" on the fixed-pitch grid of the ASCII half-width cells,
      // whatever the pitch of the font the system gives for SimSun.
      const float cells = korvane::kit::MeasureText(std::wstring(22, L'0').c_str(), GetTxtFormat()).width - 3;
      char tag[16];
      std::snprintf(tag, sizeof tag, "%-8s", FieldText(r.Tag, sizeof r.Tag).c_str());
      painter.DrawText(platform::ToWide(tag).c_str(), {row.left + 5 + cells, row.top, row.right, row.bottom}, text,
                       GetTxtFormat(), 0, 2);
    }
    if (IsMainContract(r) && icons != nullptr) {
      const float x = row.left + 5 + korvane::kit::MeasureText(platform::ToWide(shown).c_str(), GetTxtFormat()).width;
      const float y = top + (static_cast<float>(rowHeight_) - 12) / 2;
      painter.DrawRect({x, y, x + 12, y + 12}, text, false);
      painter.DrawText(L"M", {x, y, x + 12, y + 12}, text, icons->Text9, 2, 2);
    }
    const float right = scrollBar_ ? thumbLeft_ - 2 : row.right - 5;
    painter.DrawText(platform::ToWide(FieldText(r.Name, sizeof r.Name)).c_str(), {row.left + 5, row.top, right, row.bottom},
                     text, GetTxtFormat(), 1, 2);
  }
  painter.DrawRect({1, 1, w, h}, Colour(1), false);
  if (scrollBar_) painter.FillRect({thumbLeft_, thumbTop_, thumbRight_, thumbBottom_}, Colour(8));
}

// ---- TSearchBox --------------------------------------------------------------------

TSearchBox::TSearchBox() {
  auto* self = static_cast<VCCallback*>(this);
  edit_ = new TEdit();
  edit_->SetVAlign(VC_V_ALIGN(1));
  edit_->SetFont(L"SimSun", 11, DWRITE_FONT_WEIGHT(400));
  edit_->SetCharCase(VC_CHAR_CASE_UPPER);
  edit_->SetPasteEnable(0);
  edit_->SetMaxLength(25);
  edit_->SetTip(Globals().language == 1033 ? L"Search" : L"请输入内容");
  edit_->SetOwnerKey(this, &TSearchBox::OnKey);
  edit_->SetOnMouseWheel(self, static_cast<VCOnMouseWheel>(&TSearchBox::OnEditWheel));
  edit_->SetOnKillFocus(self, static_cast<VCOnNotify>(&TSearchBox::OnFocusLost));
  AddChild(edit_);
  edit_->Show();

  list_ = new TListCtrl();
  list_->SetOnKillFocus(self, static_cast<VCOnNotify>(&TSearchBox::OnFocusLost));
  korvane::IMainShellApi* shell = Globals().mainShell;
  popup_ = new VLForm(shell != nullptr ? shell->GetMainForm() : nullptr);
  popup_->AddInline(list_);
  popup_->Hide();
  Restyle();
}

TSearchBox::~TSearchBox() {
  if (Globals().searchBox == this) Globals().searchBox = nullptr;
  delete popup_;
}

void TSearchBox::Restyle() {
  icon_ = Colour(10);
  back_ = Colour(0);
  edit_->SetFrameColor(Colour(0), VC_STATUS_ALL);
  edit_->SetBackColor(Colour(0), VC_STATUS_ALL);
  edit_->SetTextColor(Colour(6), VC_STATUS_ALL);
  edit_->SetCaretColor(Colour(6));
  edit_->SetFrameWeight(0);
  edit_->Redraw();
  list_->SetTextColor(Colour(6), VC_STATUS_NORMAL);
  list_->SetHoverColour(Colour(9));
  Redraw();
}

void TSearchBox::MsgSize(float w, float h) {
  VCBaseCtrl::MsgSize(w, h);
  searchRect_ = {0, 1, h, h};
  clearRect_ = {w - 3 - h, 1, w - 3, h};
  edit_->SetPos(h, 1);
  edit_->SetSize(w - 2 * h, h - 2);
  list_->SetTextColor(Colour(6), VC_STATUS_NORMAL);
  list_->SetHoverColour(Colour(9));
  list_->SetPick(this, &TSearchBox::OnPick);
  list_->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT(400));
  list_->SetSize(kPopupWidth, kPopupHeight);
  popup_->SetSize(static_cast<unsigned>(kPopupWidth), static_cast<unsigned>(kPopupHeight));
}

void TSearchBox::MsgDraw(void* renderTarget) {
  float w = 0, h = 0;
  GetSize(w, h);
  korvane::kit::TPainter painter(renderTarget);
  painter.FillRect({0, 0, w, h}, back_);
  if (!IconFontReady()) return;
  korvane::kit::MouseIconFont* icons = korvane::kit::GetMouseIconFont();
  painter.DrawGlyph(kSearchGlyph, {0, 0, h, h}, icon_, icons->Text17);
  if (!edit_->Text().empty()) painter.DrawGlyph(kClearGlyph, clearRect_, icon_, icons->Text17);
}

void TSearchBox::MsgMouseUp(unsigned short, int x, int y) {
  if (x < clearRect_.left || x > clearRect_.right || y < clearRect_.top || y > clearRect_.bottom) return;
  edit_->SetText(L"");
  Key(0);
  edit_->SetFocus();
}

std::string TSearchBox::TextAsGbk() const {
  const std::string gbk = platform::FromWide(edit_->Text());
  return gbk.size() + 1 > kTextLimit ? std::string() : gbk;
}

void TSearchBox::OnKey(void* owner, TEdit*, unsigned code) { static_cast<TSearchBox*>(owner)->Key(code); }

void TSearchBox::Key(unsigned code) {
  const unsigned low = code & 0xFF;
  if (low == kVkReturn || low == kVkEscape || low == kVkUp || low == kVkDown) {
    if (low == kVkEscape || (low == kVkReturn && edit_->Text().empty())) {
      ShowPopup(false);
      TMacroRecord none{};
      none.Kind = korvane::kMacroContract;
      SendMacroCommand(Globals().mainShell, this, none);
      edit_->SetText(L"");
    } else {
      list_->KeyDown(low);
    }
  } else {
    const std::string text = TextAsGbk();
    static const std::vector<TMacroRecord> kNothing;
    const bool ready = Globals().ready.load(std::memory_order_acquire);
    if (NarrowSearch(text, ready ? Globals().lists.catalogue : kNothing, state_)) list_->SetRows(state_.results);
    ShowPopup(!text.empty());
  }
  Redraw();
}

void TSearchBox::OnPick(void* user, TListCtrl*, int row) {
  auto* box = static_cast<TSearchBox*>(user);
  box->ShowPopup(false);
  TMacroRecord record{};
  record.Kind = korvane::kMacroContract;
  if (row >= 0 && row < static_cast<int>(box->state_.results.size()))
    record = box->state_.results[static_cast<std::size_t>(row)];
  SendMacroCommand(Globals().mainShell, box, record);
  box->edit_->SetText(L"");
  box->Redraw();
}

void TSearchBox::OnEditWheel(void*, unsigned short, short delta) { list_->Wheel(delta); }

void TSearchBox::OnFocusLost(void*) {
  if (popup_ == nullptr || popup_->IsActiveWindow() || edit_->IsFocus() || IsFocus()) return;
  ShowPopup(false);
  edit_->SetText(L"");
  Redraw();
}

void TSearchBox::ShowPopup(bool show) {
  if (!show) {
    popup_->Hide();
    return;
  }
  int formX = 0, formY = 0;
  if (VLForm* owner = GetOwnerForm()) owner->GetPos(formX, formY);
  float x = 0, y = 0, w = 0, h = 0;
  GetFormPos(x, y);
  GetSize(w, h);
  popup_->SetPos(static_cast<int>(formX + x + w - kPopupWidth), static_cast<int>(formY + y - kPopupHeight - 1));
  korvane::IMainShellApi* shell = Globals().mainShell;
  popup_->ShowTop(0, shell != nullptr ? shell->GetMainForm() : nullptr);
}

void TSearchBox::FocusEdit() { edit_->SetFocus(); }

}  // namespace macrokeys
