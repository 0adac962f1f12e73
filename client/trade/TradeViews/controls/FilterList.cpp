#include "FilterList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "Edits.h"
#include "Globals.h"
#include "GridFilter.h"
#include "IconFont.h"
#include "KitBuild.h"
#include "Painter.h"
#include "korvane/MainShellApi.h"
#include "platform/Codepage.h"
#include "platform/gfx/Gfx.h"

namespace tradeviews {

using korvane::kit::TEdit;
using korvane::kit::TPainter;

namespace {

std::string RowField(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

std::wstring UpperAscii(std::wstring text) {
  for (wchar_t& c : text)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  return text;
}

std::wstring WithoutSpaces(std::wstring text) {
  std::erase(text, L' ');
  return text;
}

// The search text at the very start of the name, letters in any case; else
// the same with all spaces removed from both.
bool NameMatches(const std::wstring& name, const std::wstring& search) {
  if (search.empty()) return true;
  const std::wstring n = UpperAscii(name), s = UpperAscii(search);
  if (n.rfind(s, 0) == 0) return true;
  return WithoutSpaces(n).rfind(WithoutSpaces(s), 0) == 0;
}

std::wstring RowName(const TFilterRow& row) { return platform::ToWide(RowField(row.name, sizeof row.name)); }

std::wstring EditText(const TEdit* edit, unsigned room) {
  std::wstring text(room, L'\0');
  edit->GetText(text.data(), room);
  text.resize(std::wcslen(text.c_str()));
  return text;
}

}  // namespace

// The drawn panel of the pop-up: its events go to the list's operations.
class TFilterList::PanelCtrl final : public VCBaseCtrl {
 public:
  explicit PanelCtrl(TFilterList* list) : list_(list) {}

 protected:
  void MsgDraw(void* target) override { list_->OnDrawAfter(target); }
  void MsgMouseDown(unsigned short, int x, int y) override { list_->OnMouseDown(x, y); }
  void MsgMouseWheel(unsigned short, short delta) override { list_->OnMouseWheel(delta); }
  void MsgMouseMove(unsigned short, int x, int y) override { list_->OnMouseMove(x, y); }
  void MsgMouseUp(unsigned short, int x, int y) override { list_->OnMouseUp(x, y); }
  void MsgKillFocus() override { list_->KillFocusClose(); }

 private:
  TFilterList* list_;
};

// The search box's events that reach the list through the toolkit's handlers.
class TFilterList::Hooks final : public VCCallback {
 public:
  explicit Hooks(TFilterList* list) : list_(list) {}
  void KillFocus(void*) { list_->KillFocusClose(); }
  void Wheel(void*, unsigned short, short delta) { list_->OnMouseWheel(delta); }
  static void SearchChanged(void* owner, TEdit*, int code) { static_cast<TFilterList*>(owner)->OnSearchKey(code); }

 private:
  TFilterList* list_;
};

TFilterList::TFilterList() = default;

TFilterList* TFilterList::Create(VLForm* ownerForm) {
  auto* list = new TFilterList();
  if (ownerForm == nullptr && GetDisplayGlobals().mainShell != nullptr)
    ownerForm = GetDisplayGlobals().mainShell->GetMainForm();
  list->format_ = GetIconFont().formats[1];
  list->BuildPopup(ownerForm);
  list->form_->Hide();
  return list;
}

TFilterList::~TFilterList() {
  rows_ = nullptr;
  buffer_ = nullptr;
  if (form_ != nullptr) form_->Hide();
  delete form_;  // with the panel and the search box on it
  delete hooks_;
}

void TFilterList::BuildPopup(VLForm* ownerForm) {
  ownerForm_ = ownerForm;
  hooks_ = new Hooks(this);
  form_ = new VLForm(ownerForm);
  form_->SetPos(0, 0);
  form_->SetSize(static_cast<unsigned>(width_), static_cast<unsigned>(height_));
  panel_ = new PanelCtrl(this);
  panel_->SetPos(0, 0);
  panel_->SetSize(static_cast<float>(width_), static_cast<float>(height_));
  form_->AddInline(panel_);
  search_ = NewTvEdit(KeepLight != 0);
  search_->Decoration = 0;
  search_->SetFont(L"SimSun", 12, DWRITE_FONT_WEIGHT_NORMAL);
  search_->SetPos(2, 2);
  search_->SetSize(static_cast<float>(width_ - 4), 20);
  search_->Owner = this;
  search_->OnNotify = &Hooks::SearchChanged;
  search_->SetOnKillFocus(hooks_, static_cast<VCOnNotify>(&Hooks::KillFocus));
  search_->SetOnMouseWheel(hooks_, static_cast<VCOnMouseWheel>(&Hooks::Wheel));
  form_->AddInline(search_);
  if (format_ == nullptr) format_ = search_->GetTxtFormat();
  ApplySkin();
}

void TFilterList::ApplySkin() {
  const bool light = KeepLight != 0;
  panel_->SetBackColor(ThemeColour(0, true));
  search_->SetFrameColor(ThemeColour(9, light), VC_STATUS_ALL);
  search_->SetBackColor(ThemeColour(0, true), VC_STATUS_ALL);
  search_->SetTextColor(ThemeColour(6, true), VC_STATUS_ALL);
  search_->SetCaretColor(ThemeColour(6, true));
  panel_->RedrawLater();
}

bool TFilterList::IsShown() const { return form_ != nullptr && form_->IsShow() != 0; }

int TFilterList::RowCount() const {
  if (rows_ == nullptr) return 0;
  if (mode_ == 2 || mode_ == 3) return static_cast<int>(filtered_.size());
  return static_cast<int>(rows_->size());
}

std::vector<int> TFilterList::ShownRows() const {
  if (rows_ == nullptr) return {};
  if (mode_ == 2 || mode_ == 3) return filtered_;
  std::vector<int> all(rows_->size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  return all;
}

void TFilterList::SetSource(std::vector<TFilterRow>* rows, int mode) {
  rows_ = nullptr;
  buffer_ = nullptr;
  filtered_.clear();
  previous_.clear();
  search_->SetText(L"");
  mode_ = mode;
  if (mode == 1) {
    // A text filter needs the buffer: rows given for mode 1 are not a buffer.
    LogLine("filter list: mode 1 opened without a text buffer");
  } else {
    rows_ = rows;
    Search(L"");
  }
  hover_ = RowCount() == 0 ? -1 : 0;
  first_ = 0;
  panel_->RedrawLater();
}

void TFilterList::SetTextSource(wchar_t* buffer49) {
  rows_ = nullptr;
  buffer_ = nullptr;
  filtered_.clear();
  previous_.clear();
  search_->SetText(L"");
  mode_ = 1;
  buffer_ = buffer49;
  hover_ = -1;
  first_ = 0;
  if (buffer_ != nullptr) search_->SetText(std::wstring(buffer_, wcsnlen(buffer_, 48)).c_str());
  panel_->RedrawLater();
}

void TFilterList::Close() {
  if (form_ != nullptr) form_->Hide();
  rows_ = nullptr;
  buffer_ = nullptr;
  filtered_.clear();
  hover_ = -1;
  first_ = 0;
  scrollShown_ = false;
  dragging_ = false;
}

void TFilterList::Release(const void* source) {
  if (source != nullptr && (source == rows_ || source == buffer_)) Close();
}

void TFilterList::FitWidth() {
  if (rows_ == nullptr) return;
  for (const TFilterRow& row : *rows_) {
    std::string text = RowField(row.name, sizeof row.name);
    if (row.showValue != 0) text += RowField(row.value, sizeof row.value);
    std::wstring wide = platform::ToWide(text);
    if (wide.size() > 101) wide.resize(101);
    const float w = korvane::kit::MeasureText(wide.c_str(), format_).width;
    width_ = std::max(width_, static_cast<int>(w) + 39);
  }
}

void TFilterList::Popup(int x, int y) {
  int formHeight = height_;
  const bool fitted = mode_ == 0 || mode_ == 2 || mode_ == 3;
  if (fitted) FitWidth();
  if (mode_ == 1) {
    searchShown_ = true;
    formHeight = 25;
    if (buffer_ != nullptr) search_->SetText(std::wstring(buffer_, wcsnlen(buffer_, 48)).c_str());
  } else if (mode_ == 2 || mode_ == 3) {
    visible_ = 4;
    listHeight_ = height_ - 25;
    search_->SetText(L"");
    Search(L"");
    searchShown_ = RowCount() > 0;
  } else {
    visible_ = 5;
    listHeight_ = height_;
    searchShown_ = false;
  }
  if (searchShown_) {
    search_->SetPos(2, 2);
    search_->SetSize(static_cast<float>(width_ - 4), 20);
    search_->Show();
  } else {
    search_->SetSize(0, 0);
    search_->Hide();
  }
  form_->SetPos(x, y);
  form_->SetSize(static_cast<unsigned>(width_), static_cast<unsigned>(formHeight));
  panel_->SetSize(static_cast<float>(width_), static_cast<float>(formHeight));
  thumb_.left = static_cast<float>(width_ - 10);
  thumb_.right = static_cast<float>(width_ - 2);
  UpdateScroll();
}

void TFilterList::ShowTop() {
  form_->ShowTop(1, nullptr);
  if (searchShown_) search_->SetFocus();
  else panel_->SetFocus();
}

void TFilterList::Search(const std::wstring& text) {
  if (rows_ != nullptr) {
    if (!text.empty() && !previous_.empty() && NameMatches(text, previous_)) {
      std::erase_if(filtered_, [&](int i) { return !NameMatches(RowName((*rows_)[std::size_t(i)]), text); });
    } else {
      ++fullScans_;
      filtered_.clear();
      for (std::size_t i = 0; i < rows_->size(); ++i)
        if (NameMatches(RowName((*rows_)[i]), text)) filtered_.push_back(static_cast<int>(i));
    }
  }
  first_ = 0;
  hover_ = 0;
  previous_ = text;
  UpdateScroll();
  panel_->RedrawLater();
}

void TFilterList::OnSearchKey(int code) {
  if (code != 13) {
    if ((mode_ == 2 || mode_ == 3) && rows_ != nullptr) Search(EditText(search_, 260));
    return;
  }
  if (mode_ == 2 && rows_ != nullptr && !filtered_.empty()) {
    const std::uint8_t state = (*rows_)[std::size_t(filtered_.front())].checked != 0 ? 0 : 1;
    for (int i : filtered_) (*rows_)[std::size_t(i)].checked = state;
    panel_->RedrawLater();
    Notify();
    panel_->SetFocus();
  } else if (mode_ == 1) {
    if (buffer_ != nullptr) {
      const std::wstring text = EditText(search_, 49);
      std::wmemset(buffer_, L'\0', 49);
      std::wmemcpy(buffer_, text.data(), std::min<std::size_t>(text.size(), 48));
    }
    form_->Hide();
    Notify();
    panel_->SetFocus();
  }
}

void TFilterList::Notify() {
  if (Owner != nullptr && OnChanged != nullptr) OnChanged(Owner, this);
}

void TFilterList::KillFocusClose() {
  if (form_ != nullptr && form_->IsShow() && !form_->IsActiveWindow()) form_->Hide();
}

void TFilterList::Toggle(int shown) {
  if (rows_ == nullptr) return;
  std::vector<TFilterRow>& rows = *rows_;
  const int position = (mode_ == 2 || mode_ == 3) ? filtered_[std::size_t(shown)] : shown;
  if (mode_ == 3)
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (static_cast<int>(i) != position) rows[i].checked = 0;
  TFilterRow& row = rows[std::size_t(position)];
  row.checked = row.checked != 0 ? 0 : 1;
  if (position == 0 && row.value[0] == '\0')
    for (std::size_t i = 1; i < rows.size(); ++i) rows[i].checked = row.checked;
  if (!rows.empty() && rows[0].value[0] == '\0') {
    bool all = true;
    for (std::size_t i = 1; i < rows.size(); ++i) all = all && rows[i].checked != 0;
    rows[0].checked = all ? 1 : 0;
  }
}

// ---- Scroll bar --------------------------------------------------------------

void TFilterList::UpdateScroll() {
  first_ = 0;
  const int rows = RowCount();
  if (visible_ >= rows) {
    scrollShown_ = false;
    return;
  }
  thumbLength_ = static_cast<int>(visible_ / (rows + 0.0001) * listHeight_);
  thumb_.top = static_cast<float>(ListTop() + 1);
  thumb_.bottom = thumb_.top + static_cast<float>(thumbLength_);
  scrollShown_ = true;
}

void TFilterList::PlaceThumb() {
  const int rows = RowCount();
  if (rows <= 0) return;
  thumb_.top = static_cast<float>(ListTop() + static_cast<int>((listHeight_ - 2) * first_ / rows));
  thumb_.bottom = thumb_.top + static_cast<float>(thumbLength_);
}

void TFilterList::DragThumb(float y) {
  const int rows = RowCount();
  unsigned fw = 0, fh = 0;
  form_->GetSize(fw, fh);
  const float top = std::max(y - thumbLength_ / 2.0f, static_cast<float>(ListTop()));
  const double first = std::ceil(rows * static_cast<int>(top - ListTop()) / (static_cast<double>(fh) - ListTop() + 0.01));
  first_ = std::clamp(static_cast<int>(first), 0, std::max(rows - visible_, 0));
  thumb_.top = top;
  thumb_.bottom = top + static_cast<float>(thumbLength_);
  panel_->RedrawLater();
}

// ---- Drawing and mouse -------------------------------------------------------

void TFilterList::OnDrawAfter(void* renderTarget) {
  if (!IsShown()) return;
  float w = 0, h = 0;
  panel_->GetSize(w, h);
  TPainter painter(renderTarget);
  const D2D_RECT_F frame{1, 1, w - 0.5f, h - 0.5f};
  painter.FillRect(frame, ThemeColour(0, true));
  painter.DrawRect(frame, ThemeColour(9, KeepLight != 0), false);
  DrawRows(renderTarget);
  thumb_.left = w - 11.5f;
  thumb_.right = w - 3.5f;
  if (scrollShown_) painter.FillRect(thumb_, ThemeColour(8, true));
}

void TFilterList::DrawRows(void* renderTarget) {
  if (rows_ == nullptr) return;
  float w = 0, h = 0;
  panel_->GetSize(w, h);
  TPainter painter(renderTarget);
  const bool light = KeepLight != 0;
  const std::vector<int> shown = ShownRows();
  for (int r = 0; r < visible_ && first_ + r < static_cast<int>(shown.size()); ++r) {
    const int index = first_ + r;
    const TFilterRow& row = (*rows_)[std::size_t(shown[std::size_t(index)])];
    const float top = static_cast<float>(ListTop() + rowHeight_ * r), bottom = top + static_cast<float>(rowHeight_);
    const float m = top + (rowHeight_ - boxSize_) / 2.0f;
    const bool hovered = index == hover_;
    if (hovered) painter.FillRect({1, top, w - 1, bottom}, ThemeColour(19, light));
    painter.DrawRect({8, m, 24, m + boxSize_}, ThemeColour(hovered ? 6 : 9, light), row.checked != 0);
    std::wstring name = RowName(row);
    if (name.size() > 260) name.resize(260);
    painter.DrawText(name.c_str(), {34, top, w - (hovered ? 7.0f : 5.0f), bottom},
                     ThemeColour(hovered ? 3 : 6, true), format_, 0, 2);
  }
}

void TFilterList::OnMouseDown(int x, int y) {
  if (scrollShown_ && x >= thumb_.left && x <= thumb_.right && y >= thumb_.top && y <= thumb_.bottom) {
    dragging_ = true;
    dragDX_ = x - (thumb_.left + thumb_.right) / 2;
    dragDY_ = y - (thumb_.top + thumb_.bottom) / 2;
    panel_->SetCapture();
    return;
  }
  unsigned fw = 0, fh = 0;
  form_->GetSize(fw, fh);
  const int rows = RowCount();
  if (first_ >= rows || !(1 < x && x < static_cast<int>(fw) && x <= width_) || y < ListTop() || y > height_) return;
  const int index = first_ + (y - ListTop()) / rowHeight_;
  if (index >= rows) return;
  Toggle(index);
  panel_->RedrawLater();
  Notify();
}

void TFilterList::OnMouseWheel(short delta) {
  const int rows = RowCount();
  if (rows <= visible_) return;
  first_ = delta < 0 ? first_ + 1 : first_ - 1;
  first_ = std::clamp(first_, 0, rows - visible_);
  PlaceThumb();
  panel_->Redraw();
}

void TFilterList::OnMouseMove(int x, int y) {
  if (dragging_) {
    DragThumb(static_cast<float>(y));
    return;
  }
  unsigned fw = 0, fh = 0;
  form_->GetSize(fw, fh);
  const int rows = RowCount();
  if (rows == 0 || x < 0 || x >= static_cast<int>(fw) || y < ListTop() || y >= static_cast<int>(fh)) return;
  hover_ = std::min(first_ + (y - ListTop()) / rowHeight_, rows - 1);
  panel_->RedrawLater();
}

void TFilterList::OnMouseUp(int, int y) {
  if (!dragging_) return;
  DragThumb(static_cast<float>(y));
  dragging_ = false;
  panel_->KillCapture();
}

// ---- The "^" text --------------------------------------------------------------

std::string TFilterList::GetChecked(const std::vector<TFilterRow>& rows) {
  std::string text;
  for (const TFilterRow& row : rows) {
    const std::string value = RowField(row.value, sizeof row.value);
    if (value.empty() || row.checked == 0) continue;
    if (text.empty()) text = "^";
    text += value + "^";
  }
  return text;
}

void TFilterList::SetChecked(std::vector<TFilterRow>& rows, const std::string& text) {
  for (TFilterRow& row : rows) row.checked = 0;
  std::size_t start = 0;
  for (std::size_t at = text.find('^'); at != std::string::npos; at = text.find('^', start)) {
    const std::string token = text.substr(start, at - start);
    for (TFilterRow& row : rows)
      if (RowField(row.value, sizeof row.value) == token) {
        row.checked = 1;
        break;
      }
    start = at + 1;
  }
}

std::vector<std::string> TFilterList::SplitCheckedText(const std::string& text, std::size_t piece) {
  std::vector<std::string> pieces;
  if (piece == 0) return pieces;
  for (std::size_t at = 0; at < text.size(); at += piece) pieces.push_back(text.substr(at, piece));
  return pieces;
}

// ---- The grids' header filter -------------------------------------------------

namespace {

// A grid's popup: the grid owns it and hears each change through `changed`.
class GridFilterPopup final : public IGridFilterList {
 public:
  GridFilterPopup(VLForm* owner, void* user, GridFilterChanged changed)
      : list_(TFilterList::Create(owner)), user_(user), changed_(changed) {
    list_->Owner = this;
    list_->OnChanged = [](void* popup, TFilterList*) {
      auto* self = static_cast<GridFilterPopup*>(popup);
      if (self->changed_ != nullptr) self->changed_(self->user_);
    };
  }
  ~GridFilterPopup() override { delete list_; }
  GridFilterPopup(const GridFilterPopup&) = delete;
  GridFilterPopup& operator=(const GridFilterPopup&) = delete;

  void SetSource(void* items, int listMode) override {
    if (listMode == 1) list_->SetTextSource(static_cast<wchar_t*>(items));
    else list_->SetSource(static_cast<std::vector<TFilterRow>*>(items), listMode);
  }
  void Popup(int screenX, int screenY) override {
    list_->Popup(screenX, screenY);
    list_->ShowTop();
  }
  void Release(const void* items) override { list_->Release(items); }
  TFilterList* List() const { return list_; }

 private:
  TFilterList* list_;
  void* user_;
  GridFilterChanged changed_;
};

IGridFilterList* MakeGridFilterPopup(VLForm* owner, void* user, GridFilterChanged changed) {
  return new GridFilterPopup(owner, user, changed);
}

bool AnyFilterChosen(const void* items, int filterMode) {
  if (filterMode == 1) return static_cast<const wchar_t*>(items)[0] != L'\0';
  for (const TFilterRow& row : *static_cast<const std::vector<TFilterRow>*>(items))
    if (row.checked != 0) return true;
  return false;
}

const GridFilterProvider kFilterListProvider{&MakeGridFilterPopup, &AnyFilterChosen};

}  // namespace

const GridFilterProvider* FilterListGridProvider() { return &kFilterListProvider; }

TFilterList* FilterListOf(IGridFilterList* popup) {
  auto* ours = dynamic_cast<GridFilterPopup*>(popup);
  return ours != nullptr ? ours->List() : nullptr;
}

}  // namespace tradeviews
