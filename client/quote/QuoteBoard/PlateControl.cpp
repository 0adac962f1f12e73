/*
 * Lays out, draws and hit-tests two rows of tabs and turns clicks into calls on the host.
 * SwitchPlate picks the plate class and the current plate; Layout splits the class's plates into
 * those that fit and those for the menu, and each draw repeats it so the split follows the width.
 * Sub-tabs that do not fit are collected while drawing, so the mouse and menu code works with what
 * the last draw left. The selection is a plate pointer plus an index whose meaning (sub-plate,
 * sort tab or commodity group) depends on that plate.
 */
#include "PlateControl.h"

#include <algorithm>

#include "BoardContext.h"
#include "D2dPainter.h"
#include "EditControls.h"
#include "PlateDialogs.h"
#include "PlateManager.h"
#include "QuoteSkin.h"
#include "RelayIds.h"
#include "korvane/ClientLinkRefData.h"

namespace quoteboard {
namespace {

// The skin's slots for the bar.
constexpr int kPlateRowBack = 3, kSubRowBack = 4, kArrowBox = 6, kArrow = 7, kSeparator = 10, kPlateText = 11,
              kSubText = 12, kCurrentPlateText = 13, kCurrentSubText = 14, kCurrentPlateBack = 15,
              kCurrentSubBack = 16;
constexpr int kTabFormat = 3;
constexpr float kRow = 25, kArrowRoom = 37, kSubStart = 25;
// Menu ids tell OnMenuItem what was chosen: 100 opens the outer plate dialog, and 101 and up are
// overflowed sub-tabs, so 103 is overflowTabs_[2]. Overflowed plates use their position, counted
// from 0.
constexpr int kOuterMenuItem = 100, kFirstSubMenuItem = 101;

const std::pair<std::uint8_t, int> kSortTabs[] = {{113, 470}, {113, 471}, {112, 53}, {11, 120},
                                                  {12, 372},  {114, 373}, {27, 371}};

float Measure(const std::wstring& text) {
  D2D_SIZE_F size{};
  MeasureText(text, QuoteSkinConfig::Instance().Format(kTabFormat), size);
  return size.width;
}

}  // namespace

// Sort labels are measured once here and their widths reused in every layout. The host is a plain
// pointer that the bar does not delete and uses without a null check, so it must outlive the bar.
PlateControl::PlateControl(IPlateHost* host) : host_(host) {
  for (const auto& [field, text] : kSortTabs) sortTabs_.push_back({field, Text(text), Measure(Text(text))});
  rename_ = new QuoteEdit();  // the bar's child: deleted with it
  AddChild(rename_);
  rename_->Hide();
  rename_->SetImmEnable(1);
  rename_->SetOnKillFocus(static_cast<VCCallback*>(this), static_cast<VCOnNotify>(&PlateControl::OnRenameDone));
}

PlateControl::~PlateControl() {
  // The edit goes with the bar's base; its focus loss must not call back here.
  rename_->SetOnKillFocus(nullptr, nullptr);
}

// Stores the choice only; layout, redraw and host calls are left to the caller. The index is not
// checked here, so readers must handle one out of range.
void PlateControl::SetCurrent(PlateInfo* plate, std::int64_t subIndex) {
  current_ = plate;
  subIndex_ = subIndex;
}

// Resolves the selection to the plate whose rows count: the plate itself when it has no
// sub-plates, else the indexed one. An index outside the list falls back to the first: with three
// sub-plates the "..." tab sets index 3, which gives sub-plate 0.
PlateInfo* PlateControl::GetCurrentPlate() const {
  if (!current_) return nullptr;
  if (current_->SubPlates.empty()) return current_;
  if (subIndex_ >= 0 && subIndex_ < static_cast<std::int64_t>(current_->SubPlates.size()))
    return current_->SubPlates[static_cast<std::size_t>(subIndex_)].get();
  return current_->SubPlates.front().get();
}

std::int64_t PlateControl::GetCurrentGroupRow() const {
  if (current_ && current_->CommodityTabCount > 0 && subIndex_ >= 0 && subIndex_ < current_->CommodityTabCount) {
    const PlateRow* row = current_->CommodityTabs[subIndex_].FirstRow;
    return row ? static_cast<std::int64_t>(row->Index) : 0;
  }
  return 0;
}

bool PlateControl::IsMainPlate() const { return current_ && current_->IsMainPlate(); }

void PlateControl::Layout() {
  firstRow_.clear();
  overflow_.clear();
  float w, h;
  GetSize(w, h);
  PlateManager& m = PlateManager::Instance();
  std::vector<PlateInfo*> candidates;
  // A saved outer plate list replaces the class's own contents and order, and keys that no longer
  // name a plate are skipped. An empty list means the whole class.
  if (plateClass_ == kClassOuter && !m.outerPlates().empty()) {
    for (const std::string& key : m.outerPlates())
      if (PlateInfo* p = m.FindPlate(key)) candidates.push_back(p);
  } else {
    candidates = m.classes()[plateClass_];
  }
  int sum = 0;
  for (PlateInfo* p : candidates) {
    // The running width is cut to a whole number at each step: two names 40.5 wide give 60, then
    // 120. With w = 150 the limit is 113, so the first fits and the second goes to the menu. The
    // sum only grows, so all later plates follow it there.
    sum = static_cast<int>(sum + p->NameWidth + 20);
    (w - kArrowRoom > sum ? firstRow_ : overflow_).push_back(p);
  }
}

// With a key, looks for that plate or sub-plate, and with a commodity for its group; without a
// key, takes the first plate that has rows. When nothing matches, the default chosen before the
// search stays, with index 0.
void PlateControl::SwitchPlate(int plateClass, const char* key, const char* commodity) {
  // Must come before current_ changes, because OnRenameDone looks up renameIndex_ in the current
  // plate's sub-plates.
  if (rename_->IsFocus()) rename_->KillFocus();  // ends a rename in progress
  plateClass_ = plateClass;
  PlateManager& m = PlateManager::Instance();
  std::vector<PlateInfo*> candidates;
  if (plateClass == kClassOuter && !m.outerPlates().empty()) {
    for (const std::string& k : m.outerPlates())
      if (PlateInfo* p = m.FindPlate(k)) candidates.push_back(p);
    current_ = m.FindPlate(m.outerPlates().front());
  } else {
    candidates = m.classes()[plateClass];
    if (!candidates.empty()) current_ = candidates.front();
  }
  const std::string wanted = key ? key : "";
  if (!wanted.empty()) {
    for (PlateInfo* p : candidates) {
      if (p->SubPlates.empty()) {
        if (p->KeyText() != wanted) continue;
        if (!commodity) {
          SetCurrent(p, 0);
          Layout();
          return;
        }
        for (int g = 0; g < p->CommodityTabCount; ++g) {
          const PlateRow* row = p->CommodityTabs[g].FirstRow;
          if (!row || row->IsSpread || !row->Contract) continue;
          const auto* entry = static_cast<const korvane::TContractEntry*>(row->Contract);
          // The field may fill its array without a terminator, hence the bounded length. The cut
          // at the last bar turns "A|B|2501" into "A|B"; a code with no bar is compared whole.
          std::string code(entry->ContractNo, strnlen(entry->ContractNo, sizeof(entry->ContractNo)));
          code = code.substr(0, code.rfind('|'));  // the contract's commodity
          if (code == commodity) {
            SetCurrent(p, g);
            Layout();
            return;
          }
        }
        continue;
      }
      for (std::size_t k = 0; k < p->SubPlates.size(); ++k) {
        if (p->SubPlates[k]->KeyText() == wanted) {
          SetCurrent(p, static_cast<std::int64_t>(k));
          Layout();
          return;
        }
      }
    }
  } else {
    for (PlateInfo* p : candidates) {
      const bool rows = p->SubPlates.empty() ? !p->Rows.empty() : !p->SubPlates.front()->Rows.empty();
      if (rows) {
        current_ = p;
        break;
      }
    }
  }
  subIndex_ = 0;
  Layout();
}

void PlateControl::OpenSelfPlateEditor() {
  // The temporary lives to the end of this statement, so the pointer its callback receives stays
  // valid throughout Show.
  SelfPlatePickDlg().Show();
  PlateManager::Instance().ReloadSelfRows();
  RelayBroadcast(kMsgPlatesChanged, nullptr, 0);
}

// Must use the same test as ShowsSubRow: with a sub-tab row the plate row starts at 25, without
// one it moves up to 0.
float PlateControl::PlateRowTop() const {
  return !current_ || current_->IsOption || current_->IsHotSpot ? 0.0f : kRow;
}

bool PlateControl::ShowsSubRow() const { return current_ && !current_->IsOption && !current_->IsHotSpot; }

// The "..." tab, when present, comes last, so its index equals the number of sub-plates; the click
// handlers recognise it by that.
std::vector<PlateControl::SubTab> PlateControl::SubTabs() const {
  std::vector<SubTab> tabs;
  if (!current_) return tabs;
  if (current_->IsMainPlate()) {
    for (const SortTab& s : sortTabs_) tabs.push_back({s.text, s.width});
  } else if (!current_->SubPlates.empty() || current_->IsUserRows) {
    for (const auto& sub : current_->SubPlates) tabs.push_back({sub->Name, sub->NameWidth});
    if (current_->IsUserRows) tabs.push_back({L"...", 20});
  }
  // Commodity groups come with the rows the quote grids load.
  return tabs;
}

float PlateControl::FirstRowWidth() const {
  float s = 0;
  for (const PlateInfo* p : firstRow_) s += p->NameWidth + 20;
  return s;
}

// Walks the tabs from the left, adding 24 of padding to each text width. Sub-plates 40 and 50 wide
// take 25 to 89 and 89 to 163, and the "..." tab 163 to 207. Returns -1 when no tab is hit.
int PlateControl::SubTabAt(int x) const {
  if (!current_) return -1;
  const std::vector<SubTab> tabs = SubTabs();
  float left = kSubStart;
  // With no sub-plates the "..." tab stands alone: 25 + 20 + 24 is 69, so its last pixel is 68.
  if (current_->IsUserRows && current_->SubPlates.empty()) return x >= 25 && x <= 68 ? 0 : -1;
  const std::size_t named = current_->IsUserRows ? tabs.size() - 1 : tabs.size();
  for (std::size_t i = 0; i < named; ++i) {
    const float right = left + tabs[i].width + 24;
    if (x >= left && x < right) return static_cast<int>(i);
    left = right;
  }
  if (current_->IsUserRows && x >= left && x < left + 44) return static_cast<int>(named);
  return -1;
}

void PlateControl::OnDraw(void* target, char) {
  Layout();
  // The rename edit, a child, draws itself after the bar.
  D2dPainter painter(target);
  const QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
  platform::gfx::TextFormat* format = skin.Format(kTabFormat);
  float W, H;
  GetSize(W, H);
  const float y0 = PlateRowTop();
  // A single plate needs no tab row, but the outer class keeps it, because its arrow menu offers
  // the outer plate dialog even when nothing overflows.
  if (firstRow_.size() >= 2 || plateClass_ == kClassOuter) {
    painter.FillRect({0, y0, W, y0 + kRow}, skin.Colour(kPlateRowBack));
    float x = 0;
    for (PlateInfo* p : firstRow_) {
      const D2D_RECT_F tab{x, y0, x + p->NameWidth + 20, y0 + kRow};
      const bool cur = p == current_;
      if (cur) painter.FillRect(tab, skin.Colour(kCurrentPlateBack));
      painter.DrawText(p->Name, format, tab, 5, skin.Colour(cur ? kCurrentPlateText : kPlateText));
      if (cur) painter.DrawLine({tab.left, y0 + 24}, {tab.right, y0 + 24}, skin.Colour(kCurrentPlateText));
      x = tab.right;
    }
  }
  if (!overflow_.empty() || plateClass_ == kClassOuter) {
    const float s = FirstRowWidth();
    if (plateArrowHover_) {
      const float bx = W > s + 20 ? s : W - kArrowRoom;
      const D2D_RECT_F box{bx, y0 + 4, bx + 17, y0 + 21};
      painter.FillRect(box, skin.Colour(kArrowBox));
      painter.FillTriangle({box.left + 5, box.top + 6, box.right - 5, box.bottom - 6}, 2, skin.Colour(kArrow));
    } else {
      const float ax = W > s + 26 ? s + 6 : W - 31;
      painter.FillTriangle({ax, y0 + 9, ax + 5, y0 + 16}, 1, skin.Colour(kArrow));
    }
  }
  if (ShowsSubRow()) {
    painter.FillRect({0, 0, W, kRow}, skin.Colour(kSubRowBack));
    // Rebuilt whenever the sub-tab row is drawn. The stored index keeps the tab's place in
    // SubTabs, which OnMenuItem needs because the menu numbers only the overflowed tabs.
    overflowTabs_.clear();
    float x = kSubStart;
    const std::vector<SubTab> tabs = SubTabs();
    for (std::size_t i = 0; i < tabs.size(); ++i) {
      const float right = x + tabs[i].width + 24;
      if (right > W - kArrowRoom) {
        overflowTabs_.push_back({tabs[i].text, static_cast<std::int64_t>(i)});
        continue;
      }
      const D2D_RECT_F tab{x, 0, right, kRow};
      // The "..." tab opens the editor and is no selection, so it is not drawn as current even
      // while subIndex_ points at it.
      const bool more = current_->IsUserRows && i + 1 == tabs.size();
      const bool cur = !more && static_cast<std::int64_t>(i) == subIndex_;
      if (cur) painter.FillRect(tab, skin.Colour(kCurrentSubBack));
      painter.DrawText(tabs[i].text, format, more ? D2D_RECT_F{tab.left + 12, 0, right, kRow} : tab, more ? 4 : 5,
                       skin.Colour(cur ? kCurrentSubText : kSubText));
      x = right;
    }
    if (!overflowTabs_.empty()) {
      if (subArrowHover_) {
        const D2D_RECT_F box{W - 37, 4, W - 20, 21};
        painter.FillRect(box, skin.Colour(kArrowBox));
        painter.FillTriangle({box.left + 5, box.top + 6, box.right - 5, box.bottom - 6}, 2, skin.Colour(kArrow));
      } else {
        painter.FillTriangle({W - 31, 9, W - 26, 16}, 1, skin.Colour(kArrow));
      }
    }
  }
  painter.DrawLine({0, kRow}, {W, kRow}, skin.Colour(kSeparator));
}

void PlateControl::OnMouseMove(unsigned short keys, int x, int y) {
  float W, H;
  GetSize(W, H);
  const float y0 = PlateRowTop();
  const int s = static_cast<int>(FirstRowWidth());
  if ((keys & 0xFFFF) == 0) {
    if (ShowsSubRow() && y <= 24 && !overflowTabs_.empty() && x >= W - 37 && x < W - 20) {
      if (!subArrowHover_) {
        subArrowHover_ = true, plateArrowHover_ = false;
        Redraw();
      }
      return;
    }
    if (y >= y0 && y < y0 + kRow && (!overflow_.empty() || plateClass_ == kClassOuter) && x >= s && x < s + 37) {
      if (!plateArrowHover_) {
        plateArrowHover_ = true, subArrowHover_ = false;
        Redraw();
      }
      return;
    }
  }
  if (plateArrowHover_) {
    plateArrowHover_ = false;
    Redraw();
  } else if (subArrowHover_) {
    subArrowHover_ = false;
    Redraw();
  }
}

void PlateControl::OnMouseLeave() {
  if (plateArrowHover_ || subArrowHover_) {
    plateArrowHover_ = subArrowHover_ = false;
    Redraw();
  }
}

void PlateControl::OpenMenu(bool plates) {
  QMenuForm* menu = new QMenuForm(nullptr, this);
  float W, H;
  GetSize(W, H);
  int x, y;
  if (plates) {
    for (std::size_t i = 0; i < overflow_.size(); ++i)
      menu->AddItem(static_cast<int>(i), overflow_[i]->Name, overflow_[i], false, false);
    if (plateClass_ == kClassOuter) menu->AddItem(kOuterMenuItem, Text(kOuterPlateTitle), nullptr, false, false);
    x = static_cast<int>(FirstRowWidth()) + 20, y = static_cast<int>(PlateRowTop());
  } else {
    for (std::size_t i = 0; i < overflowTabs_.size(); ++i)
      menu->AddItem(kFirstSubMenuItem + static_cast<int>(i), overflowTabs_[i].text.c_str(), nullptr, false, false);
    x = static_cast<int>(W) - 20, y = 0;
  }
  CtrlToScreen(this, x, y);
  menu->Popup(x, y, 0);
}

void PlateControl::OnMouseDown(unsigned short keys, int x, int y) {
  // Done ahead of the button test, so a press of any button activates the frame.
  if (!host_->QueryFrameState()) {
    host_->SetFrameState(true);
    host_->SendLinkMsg("SetActiveWindow", "false", true);
  }
  if (!(keys & MK_LBUTTON)) return;
  SetFocus();
  float W, H;
  GetSize(W, H);
  const float y0 = PlateRowTop();
  if (y >= y0 && y < y0 + kRow) {
    const float s = FirstRowWidth();
    if ((!overflow_.empty() || plateClass_ == kClassOuter) && x >= s && x < s + 37) {
      OpenMenu(true);
      return;
    }
    float left = 0;
    PlateInfo* hit = nullptr;
    for (PlateInfo* p : firstRow_) {
      if (x >= left && x < left + p->NameWidth + 20) {
        hit = p;
        break;
      }
      left += p->NameWidth + 20;
    }
    if (!hit) return;
    SetCurrent(hit, 0);
  } else {
    if (!current_ || current_->IsOption || y > 24) return;
    if (!overflowTabs_.empty() && x >= W - 37 && x < W) {
      OpenMenu(false);
      return;
    }
    const int tab = SubTabAt(x);
    if (tab < 0) return;
    subIndex_ = tab;
    Redraw();
    if (current_->IsMainPlate() && tab < static_cast<int>(sortTabs_.size())) {
      host_->SetGridOption(tab == 1 ? 1 : 2);
      host_->SortByField(sortTabs_[static_cast<std::size_t>(tab)].field);
      return;
    }
    // Must come before the test for empty SubPlates: with no sub-plates the "..." tab is index 0
    // and equals the size 0, and that test would otherwise take the click and the editor would not
    // open.
    if (current_->IsUserRows && tab == static_cast<int>(current_->SubPlates.size())) {
      OpenSelfPlateEditor();
      return;
    }
    if (current_->SubPlates.empty()) {
      host_->SetGridOption(0);
      host_->ApplyPlate();
      return;
    }
  }
  host_->Relayout(true);
}

void PlateControl::OnMenuItem(const QMenuItem* item) {
  if (!item || !current_) return;
  if (item->Id == kOuterMenuItem) {
    HideCommodityDlg().Show();
    SwitchPlate(kClassOuter, nullptr, nullptr);
    host_->Relayout(true);
    return;
  }
  if (item->Id >= kFirstSubMenuItem) {
    const std::size_t at = static_cast<std::size_t>(item->Id - kFirstSubMenuItem);
    // A redraw while the menu was open may have rebuilt the list, so the id can lie past its end.
    if (at >= overflowTabs_.size()) return;
    subIndex_ = overflowTabs_[at].index;
    Redraw();
    if (current_->IsMainPlate() && subIndex_ < static_cast<std::int64_t>(sortTabs_.size())) {
      host_->SortByField(sortTabs_[static_cast<std::size_t>(subIndex_)].field);
    } else if (current_->SubPlates.empty()) {
      host_->ApplyPlate();
    } else if (current_->IsUserRows && subIndex_ == static_cast<std::int64_t>(current_->SubPlates.size())) {
      OpenSelfPlateEditor();
    } else {
      host_->Relayout(true);
    }
    return;
  }
  SetCurrent(static_cast<PlateInfo*>(item->Data), 0);
  Redraw();
  host_->Relayout(true);
}

void PlateControl::OnMouseDbClk(unsigned short keys, int x, int y) {
  if (!(keys & MK_LBUTTON) || y > 24 || !current_ || !current_->IsUserRows || current_->SubPlates.empty()) return;
  // The sub-plate comes from the selection but the tab from the mouse position, so this relies on
  // the first click of the pair having selected that tab. Only sub-plates with user rows can be
  // renamed.
  PlateInfo* sub = GetCurrentPlate();
  if (!sub || !sub->IsUserRows) return;
  const int tab = SubTabAt(x);
  if (tab < 0 || tab >= static_cast<int>(current_->SubPlates.size())) return;  // the "..." tab or none
  float left = kSubStart;
  // Puts the edit over the tab: with names 40 and 50 wide, tab 1 starts at 25 + 64 = 89 and is 74
  // wide.
  for (int i = 0; i < tab; ++i) left += current_->SubPlates[static_cast<std::size_t>(i)]->NameWidth + 24;
  renameIndex_ = tab;
  rename_->SetPos(left, 0);
  rename_->SetSize(sub->NameWidth + 24, kRow);
  rename_->Show();
  rename_->SetFocus();
  rename_->SetText(sub->Name);
  rename_->SelectAll();
  Redraw();
}

void PlateControl::OnRenameDone(void*) {
  // renameIndex_ is -1 between renames, so a focus loss then changes nothing. The upper bound
  // covers a current plate that has fewer sub-plates.
  if (!current_ || renameIndex_ < 0 || renameIndex_ >= static_cast<int>(current_->SubPlates.size())) return;
  wchar_t text[21] = {};
  rename_->GetText(text, 21);
  PlateInfo* sub = current_->SubPlates[static_cast<std::size_t>(renameIndex_)].get();
  CopyName(sub->Name, 51, text);
  sub->NameWidth = Measure(sub->Name);
  PlateManager& m = PlateManager::Instance();
  const std::string key = sub->KeyText();
  // The saved entry is rebuilt under its key with the new name, keeping both flags; without a
  // matching entry only the sub-plate changes.
  for (korvane::SelfPlateEntry& e : m.selfPlates())
    if (EntryKey(e) == key) e = MakeSelfEntry(key, sub->Name, e.Visible != 0, e.IsSystem != 0);
  // Cleared before Hide, so a further focus loss during hiding finds no rename and returns at the
  // top.
  renameIndex_ = -1;
  rename_->Hide();
  Redraw();
  m.SaveSelfPlates();
  m.SaveSelfPlateNames();
}

}  // namespace quoteboard
