/*
 * Shows a list of plates in one of four modes and reports through a callback on OK. The dialog
 * owns entries_; CheckRows draws them straight from there and turns presses and keys into calls of
 * Select, Toggle and Ok, keeping just the selected row, the scroll position and whether boxes are
 * shown. Mode 1 also shows the tools for adding, renaming, deleting and moving, and mode 2 picks
 * one entry. SetMode belongs before SetEntries, because the mode decides how many entries are
 * taken.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "MessageBox.h"
#include "QuoteDialogs.h"
#include "Utf16Field.h"
#include "platform/gfx/Gfx.h"

namespace funcpanels {

namespace gfx = platform::gfx;

namespace {
constexpr int kPlateWidth = 460, kPlateHeight = 440;
constexpr float kRowH = 26;
}  // namespace

std::wstring EntryName(const korvane::SelfPlateEntry& e) { return ReadUtf16(e.PlateName, 50); }

// The name field has 51 UTF-16 units, 50 for the text and one for the terminator.
void SetEntryName(korvane::SelfPlateEntry& e, const std::wstring& name) { WriteUtf16(e.PlateName, 51, name); }

// The entries with their check boxes (modes 0, 1 and 3) or as a pick list
// (mode 2); a press on the box toggles it, elsewhere it selects the row.
class CheckRows : public VLCtrl {
 public:
  explicit CheckRows(CustomPlateDlg* dlg) : dlg_(dlg) { SetTabStop(1); }
  int selected = -1;
  int top = 0;
  bool checks = true;
  static float BoxRight() { return 30; }
  // Counts whole rows, so a height of 100 gives 3. The minimum of 1 keeps the scroll arithmetic
  // valid in a control lower than one row.
  int ViewRows() const {
    float w, h;
    GetSize(w, h);
    return std::max(1, int(h / kRowH));
  }
  // Moves top just far enough to show the row: with 3 rows in view and top at 0, row 5 gives top
  // 3.
  void ScrollTo(int row) {
    if (row < top) top = row;
    if (row >= top + ViewRows()) top = row - ViewRows() + 1;
    // The clamp also pulls top back after entries were deleted, and gives 0 when all of them fit.
    top = std::clamp(top, 0, std::max(0, int(dlg_->Entries().size()) - ViewRows()));
    RedrawLater();
  }

 protected:
  void OnDraw(void* target, char) override {
    auto* rt = static_cast<gfx::RenderTarget*>(target);
    const Palette& p = Colours();
    float w, h;
    GetSize(w, h);
    rt->FillRectangle({0, 0, w, h}, gfx::SolidBrush(p.field));
    gfx::TextFormat f(kUiFont, DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal,
                      kUiFontSize);
    f.SetParagraphAlignment(gfx::ParagraphAlignment::Center);
    f.SetWordWrapping(gfx::WordWrapping::NoWrap);
    f.SetTrimming({gfx::TrimmingGranularity::Character, true});
    const auto& entries = dlg_->Entries();
    // One row more than fits is drawn, so the part of a row at the lower edge is not left blank.
    const int last = std::min(int(entries.size()), top + ViewRows() + 1);
    for (int r = top; r < last; ++r) {
      const float y = float(r - top) * kRowH;
      const korvane::SelfPlateEntry& e = entries[size_t(r)];
      const bool sel = r == selected;
      if (sel) rt->FillRectangle({1, y, w - 1, y + kRowH}, gfx::SolidBrush(p.selection));
      float x = 10;
      if (checks) {
        const D2D_RECT_F box{10, y + 6, 24, y + 20};
        if (e.Visible) {
          rt->FillRoundedRectangle({box, 2, 2}, gfx::SolidBrush(p.accent));
          rt->DrawLine({box.left + 3, y + 13}, {box.left + 6, y + 16.5f}, gfx::SolidBrush(p.accentText), 1.6f);
          rt->DrawLine({box.left + 6, y + 16.5f}, {box.right - 3, y + 9}, gfx::SolidBrush(p.accentText), 1.6f);
        } else {
          rt->DrawRoundedRectangle({{box.left + 0.5f, box.top + 0.5f, box.right - 0.5f, box.bottom - 0.5f}, 2, 2},
                                   gfx::SolidBrush(p.frame), 1);
        }
        x = BoxRight() + 4;
      }
      std::wstring text = EntryName(e);
      // An entry without a name shows its PlateNo here as well as in the right-hand column.
      if (text.empty()) text.assign(e.PlateNo, e.PlateNo + strnlen(e.PlateNo, sizeof e.PlateNo));
      rt->DrawText(text, f, {x, y, w - 70, y + kRowH}, gfx::SolidBrush(sel ? p.selectionText : p.fieldText),
                   gfx::kDrawTextClip);
      const std::string key(e.PlateNo, strnlen(e.PlateNo, sizeof e.PlateNo));
      // A copy of the format is aligned to the right, so the names in the following rows keep
      // their own alignment.
      gfx::TextFormat k = f;
      k.SetTextAlignment(gfx::TextAlignment::Trailing);
      rt->DrawText(std::wstring(key.begin(), key.end()), k, {w - 140, y, w - 10, y + kRowH},
                   gfx::SolidBrush(p.dimText), gfx::kDrawTextClip);
    }
    rt->DrawRectangle({0.5f, 0.5f, w - 0.5f, h - 0.5f}, gfx::SolidBrush(IsFocus() ? p.accent : p.frame));
  }
  void OnMouseDown(unsigned short keys, int x, int y) override {
    SetFocus();
    if (!(keys & MK_LBUTTON)) return;
    // With top at 2, a press at y 60 falls in the third visible row and gives row 4. A press below
    // the last entry is ignored and keeps the selection.
    const int row = top + int(float(y) / kRowH);
    if (row < 0 || size_t(row) >= dlg_->Entries().size()) return;
    // A press on the box selects the row too, so Select follows in both cases.
    if (checks && float(x) < BoxRight()) dlg_->Toggle(row);
    dlg_->Select(row);
  }
  void OnMouseDbClk(unsigned short, int, int y) override {
    const int row = top + int(float(y) / kRowH);
    // A double click confirms only in the pick mode; with check boxes it does not close the
    // dialog.
    if (dlg_->Mode() == 2 && row >= 0 && size_t(row) < dlg_->Entries().size()) {
      dlg_->Select(row);
      dlg_->Ok();
    }
  }
  void OnMouseWheel(unsigned short, short delta) override {
    // Each wheel message moves three rows whatever the size of delta; a positive delta scrolls
    // towards the start.
    top = std::clamp(top + (delta > 0 ? -3 : 3), 0, std::max(0, int(dlg_->Entries().size()) - ViewRows()));
    RedrawLater();
  }
  void OnKeyDown(uint64_t vkey, uint64_t, char) override {
    const int n = int(dlg_->Entries().size());
    // Without entries there is no row to move to, so every key goes to the dialog.
    if (n == 0) {
      dlg_->OnKey(unsigned(vkey));
      return;
    }
    // With nothing selected, selected is -1 and both arrow keys land on row 0.
    if (vkey == VK_UP) dlg_->Select(std::max(0, selected - 1));
    else if (vkey == VK_DOWN) dlg_->Select(std::min(n - 1, selected + 1));
    else if (vkey == VK_SPACE && checks && selected >= 0) dlg_->Toggle(selected);
    else if (vkey == VK_RETURN) dlg_->Ok();
    else dlg_->OnKey(unsigned(vkey));
  }

 private:
  CustomPlateDlg* dlg_;
};

CustomPlateDlg::CustomPlateDlg(VLForm* owner) : DialogForm(owner, kPlateWidth, kPlateHeight) {
  DialogForm::SetTitle(Text(1360, L"Plates"));
  Box* body = Body();
  list_ = Keep(body, new CheckRows(this));
  // This size is provisional; Layout sets the real place and size once the mode is known.
  tools_ = Place<Box>(body, 0, 0, 10, 10);
  tools_->SetBgColor(Colours().window);
  const float tw = 130;
  name_ = Place<VCEdit>(tools_, 0, 0, tw, 28);
  StyleField(name_);
  name_->SetMaxLength(50);
  PlaceButton(tools_, 0, 34, tw, 28, Text(1361, L"Rename"), false, static_cast<VCOnMouse>(&CustomPlateDlg::OnRename));
  PlaceButton(tools_, 0, 76, tw, 28, Text(1362, L"Add plate"), false, static_cast<VCOnMouse>(&CustomPlateDlg::OnAdd));
  PlaceButton(tools_, 0, 110, tw, 28, Text(1363, L"Delete"), false, static_cast<VCOnMouse>(&CustomPlateDlg::OnDelete));
  PlaceButton(tools_, 0, 152, tw, 28, Text(1066, L"Move up"), false, static_cast<VCOnMouse>(&CustomPlateDlg::OnUp));
  PlaceButton(tools_, 0, 186, tw, 28, Text(1067, L"Move down"), false, static_cast<VCOnMouse>(&CustomPlateDlg::OnDown));
  const float by = kPlateHeight - kTitleHeight - 1 - 44;
  ok_ = PlaceButton(body, kPlateWidth - 2 - 16 - 2 * 84 - 10, by, 84, 28, Text(1000, L"OK"), true,
                    static_cast<VCOnMouse>(&CustomPlateDlg::OnOk));
  PlaceButton(body, kPlateWidth - 2 - 16 - 84, by, 84, 28, Text(1001, L"Cancel"), false,
              static_cast<VCOnMouse>(&CustomPlateDlg::OnCancel));
  Layout();
}

VLCtrl* CustomPlateDlg::List() { return list_; }

void CustomPlateDlg::Layout() {
  const bool editor = mode_ == 1;
  // The list is 284 wide beside the tools in mode 1 and 426 wide in the other modes.
  const float listW = editor ? kPlateWidth - 2 - 16 - 16 - 130 - 12 : kPlateWidth - 2 - 32;
  list_->SetPos(16, 14);
  list_->SetSize(listW, kPlateHeight - kTitleHeight - 1 - 14 - 58);
  list_->checks = mode_ != 2;
  tools_->SetPos(16 + listW + 12, 14);
  tools_->SetSize(130, 220);
  if (editor) tools_->Show();
  else tools_->Hide();
  Redraw();
}

void CustomPlateDlg::SetMode(int mode) {
  if (mode < 0 || mode > 3) {
    LogInfo("ICustomPlate: mode %d is not 0 to 3: mode 0 taken", mode);
    mode = 0;
  }
  mode_ = mode;
  Layout();
}

void CustomPlateDlg::SetTitle(const wchar_t* title) { DialogForm::SetTitle(Cut(title, 120)); }

void CustomPlateDlg::LimitMessage() {
  wchar_t text[128];
  const std::wstring format = Text(1364, L"At most %d self plates can be kept.");
  std::swprintf(text, 128, format.c_str(), korvane::kSelfPlateMax);
  // SetEntries can bring up this message before the dialog is shown, and then the owner has to be
  // the parent of the box.
  SharedMessageBox()->Show(IsShow() ? this : Owner(), text, Title().c_str(), nullptr, korvane::kBoxOk, nullptr, 0);
}

void CustomPlateDlg::SetEntries(const korvane::SelfPlateEntry* entries, int count) {
  if (entries == nullptr || count < 0) count = 0;
  if (count > korvane::kPlateEntriesMax) {
    LogError("ICustomPlate: %d entries given, the first %d taken", count, korvane::kPlateEntriesMax);
    count = korvane::kPlateEntriesMax;
  }
  bool limited = false;
  // Mode 1 has its own limit on top of the general one. The message waits until the shortened list
  // is in place and selected.
  if (mode_ == 1 && count > korvane::kSelfPlateMax) {
    count = korvane::kSelfPlateMax;
    limited = true;
  }
  entries_.assign(entries, entries + count);
  for (auto& e : entries_) {  // the texts end within their fields
    e.PlateNo[sizeof e.PlateNo - 1] = '\0';
    // Bytes 100 and 101 are the 51st UTF-16 unit of the name; clearing them ends a name that fills
    // the whole field.
    std::memset(reinterpret_cast<char*>(&e) + offsetof(korvane::SelfPlateEntry, PlateName) + 100, 0, 2);
  }
  // An earlier pick is an index into the old entries and would point at a different plate now.
  picked_ = -1;
  Select(entries_.empty() ? -1 : 0);
  if (limited) LimitMessage();
}

void CustomPlateDlg::SetCallback(korvane::CustomPlateCallback callback, void* data) {
  callback_ = callback;
  data_ = callback != nullptr ? data : nullptr;
}

// Modes 1 and 3 hand out all entries, mode 0 the ticked ones and mode 2 none. With one of three
// entries unticked, mode 0 gives 2 and mode 1 gives 3. With out null it returns how many there are
// and max has no effect.
int CustomPlateDlg::GetEntries(korvane::SelfPlateEntry* out, int max) {
  max = std::clamp(max, 0, korvane::kPlateEntriesMax);
  int n = 0;
  for (const korvane::SelfPlateEntry& e : entries_) {
    const bool handed = mode_ == 1 || mode_ == 3 || (mode_ == 0 && e.Visible != 0);
    if (!handed) continue;
    if (out != nullptr) {
      if (n >= max) break;
      out[n] = e;
    }
    ++n;
  }
  return n;
}

bool CustomPlateDlg::GetPicked(korvane::SelfPlateEntry* out) {
  // picked_ is set by OK in mode 2 only, so after Cancel or in another mode this returns false and
  // leaves out alone.
  if (out == nullptr || picked_ < 0 || size_t(picked_) >= entries_.size()) return false;
  *out = entries_[size_t(picked_)];
  return true;
}

void CustomPlateDlg::ShowModal() {
  // A refused call must not reach FreeLater, which would give up a dialog still in its modal loop.
  if (!OnUiThread("ICustomPlate::ShowModal") || Running()) return;
  PlaceCentred(nullptr);
  list_->SetFocus();
  RunModal();
  FreeLater();
}

void CustomPlateDlg::Select(int row) {
  // A row outside the entries clears the selection, and the name field then keeps its text.
  list_->selected = row >= 0 && size_t(row) < entries_.size() ? row : -1;
  if (list_->selected >= 0) {
    list_->ScrollTo(row);
    name_->SetText(EntryName(entries_[size_t(row)]).c_str());
  }
  list_->Redraw();
}

int CustomPlateDlg::Selected() const { return list_->selected; }

void CustomPlateDlg::Toggle(int row) {
  if (row < 0 || size_t(row) >= entries_.size() || mode_ == 2) return;
  entries_[size_t(row)].Visible = entries_[size_t(row)].Visible ? 0 : 1;
  list_->Redraw();
}

void CustomPlateDlg::Add() {
  if (mode_ != 1) return;
  if (entries_.size() >= size_t(korvane::kSelfPlateMax)) {
    LimitMessage();
    return;
  }
  // With SELF1 and SELF3 present this gives SELF2. The search ends at the latest one past the
  // number of entries. It compares PlateNo as a terminated string, which SetEntries makes sure of
  // for entries from the caller.
  int n = 1;  // the first free SELF<n>
  for (;; ++n) {
    const std::string key = "SELF" + std::to_string(n);
    if (std::none_of(entries_.begin(), entries_.end(), [&](const auto& e) { return key == e.PlateNo; })) break;
  }
  korvane::SelfPlateEntry e{};
  std::snprintf(e.PlateNo, sizeof e.PlateNo, "SELF%d", n);
  wchar_t name[64];
  const std::wstring format = Text(1365, L"Self plate %d");
  std::swprintf(name, 64, format.c_str(), n);
  SetEntryName(e, name);
  e.Visible = 1;
  entries_.push_back(e);
  Select(int(entries_.size()) - 1);
}

bool CustomPlateDlg::Rename(const std::wstring& name) {
  const int row = Selected();
  if (mode_ != 1 || row < 0 || name.empty()) return false;
  SetEntryName(entries_[size_t(row)], name.substr(0, 50));
  // Selecting the row again loads the stored name into the edit field, so the user sees it as it
  // was kept.
  Select(row);
  return true;
}

void CustomPlateDlg::OnRename(void*, unsigned short, int, int) {
  wchar_t text[64] = {};
  name_->GetText(text, 64);
  Rename(text);
}

void CustomPlateDlg::Delete() {
  const int row = Selected();
  if (mode_ != 1 || row < 0) return;
  // System plates are refused here but can still be hidden through Toggle.
  if (entries_[size_t(row)].IsSystem) {
    const std::wstring text = Text(1366, L"A system plate cannot be deleted; untick it to hide it.");
    SharedMessageBox()->Show(this, text.c_str(), Title().c_str(), nullptr, korvane::kBoxOk, nullptr, 0);
    return;
  }
  entries_.erase(entries_.begin() + row);
  // The selection stays at the same position, which is now the next entry. Deleting row 2 of three
  // selects row 1, and deleting the only entry gives -1, so nothing is selected.
  Select(std::min(row, int(entries_.size()) - 1));
}

// Swaps two entries and lets the selection follow, so repeated moves carry the same plate on. A
// move past either end does nothing.
void CustomPlateDlg::Move(int step) {
  const int row = Selected(), to = row + step;
  if (mode_ != 1 || row < 0 || to < 0 || size_t(to) >= entries_.size()) return;
  std::swap(entries_[size_t(row)], entries_[size_t(to)]);
  Select(to);
}

void CustomPlateDlg::OnOk(void*, unsigned short, int, int) {
  if (mode_ == 2) {
    if (Selected() < 0) return;  // nothing picked yet
    // The pick is stored before the callback runs, so GetPicked already answers inside it.
    picked_ = Selected();
  }
  if (callback_ != nullptr) callback_(data_, this);
  EndModal(1);
}

}  // namespace funcpanels
