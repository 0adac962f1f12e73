// The chart's menus: the main context menu with its sub-menus, the shape,
// trade-line and range menus (all in menuMain, rebuilt each time) and the
// period pop-up. Texts are language texts by number; hot keys are only
// shown (the key handler acts on them).
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BoardContext.h"
#include "ChartFacade.h"
#include "ChartGlobals.h"
#include "ChartMenuParts.h"
#include "GridUtils.h"
#include "IndicatorSeries.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/IndicatorHubApi.h"
#include "korvane/MainShellApi.h"

namespace quoteboard {
namespace {

// Fills the chart's menus from the current state each time they are asked for and turns indicator
// and period choices into calls on the chart. The context, shape, trade-line and range menus share
// menuMain_, so each builder clears it first, and ShowMainMenuAt connects the receiver to all
// levels just before showing it. The indicator menu has its own menu object and receiver. Its ids
// are numbered while it is built, and indicatorMenuNames_ keeps the name behind each id until
// OnIndicatorMenuCommand looks it up.
constexpr unsigned short kShift = 0x200, kCtrl = 0x400, kAlt = 0x800;
constexpr unsigned kSeparatorId = 0xFFFFFFFFu;

// Index of the item added last, or -1 for an empty menu. A separator counts as an item too, so the
// parent item must be added directly before its sub-menu is made.
int LastIndex(VCMenu* menu) { return static_cast<int>(menu->GetCount()) - 1; }

// Appends at the end and returns the new index, which callers use to tick or disable the item.
// hotKey joins a key code with the modifier bits: kCtrl | 'R' is 0x452.
int AddChartItem(VCMenu* menu, int text, unsigned id, unsigned short hotKey = 0, char autoCheck = 0,
                 unsigned char group = 0) {
  menu->InsertMenu(static_cast<int>(menu->GetCount()), Text(text), id, hotKey, autoCheck, group);
  return LastIndex(menu);
}

// A ticked-or-not item (radio or check: the tick rule applied at once).
void AddTicked(VCMenu* menu, int text, unsigned id, bool ticked, unsigned char group, unsigned short hotKey = 0) {
  menu->SetChecked(AddChartItem(menu, text, id, hotKey, 1, group), ticked ? 1 : 0);
}

void AddChartSeparator(VCMenu* menu) { menu->InsertMenu(static_cast<int>(menu->GetCount()), L"-", kSeparatorId); }

// A sub-menu on the last item; it sends its choices where its parent does
// (HookChartMenu, when the menu is shown).
VCMenu* SubOfLast(VCMenu* menu) { return menu->CreateSubMenu(LastIndex(menu)); }

// The menu and each of its sub-menus send their choices to the receiver.
void HookChartMenu(VCMenu* menu, KLineControl::MenuReceiver* receiver) {
  // The handler is stored as a member pointer of the base VCCallback, so both the receiver and the
  // method are cast to that base and have to belong to the same class.
  menu->SetOnCommand(static_cast<VCCallback*>(receiver),
                     static_cast<VCOnMenuCommand>(&KLineControl::MenuReceiver::OnCommand));
  // Only sub-menus that exist now are reached, so this must run after the menu has been filled
  // completely.
  for (unsigned i = 0; i < menu->GetCount(); ++i)
    if (VCMenu* sub = menu->GetSubMenu(static_cast<int>(i))) HookChartMenu(sub, receiver);
}

// Indicators: an item named by the catalogue (its id counted by the caller).
int AddNamedItem(VCMenu* menu, const std::wstring& name, unsigned id, unsigned char group) {
  menu->InsertMenu(static_cast<int>(menu->GetCount()), name.c_str(), id, 0, 1, group);
  return LastIndex(menu);
}

// The same walk as HookChartMenu, but for the receiver that leads to OnIndicatorMenuCommand.
void HookIndicatorMenu(VCMenu* menu, KLineControl::IndicatorMenuReceiver* receiver) {
  menu->SetOnCommand(static_cast<VCCallback*>(receiver),
                     static_cast<VCOnMenuCommand>(&KLineControl::IndicatorMenuReceiver::OnCommand));
  for (unsigned i = 0; i < menu->GetCount(); ++i)
    if (VCMenu* sub = menu->GetSubMenu(static_cast<int>(i))) HookIndicatorMenu(sub, receiver);
}

// Period ids of the pop-up, which are also their text numbers.
constexpr unsigned kPeriodIds[18] = {202, 203, 211, 212, 213, 214, 221, 222, 223,
                                     224, 225, 226, 227, 228, 231, 232, 233, 234};

}  // namespace

// Only fills menuMain_; showing it is left to ShowMainMenuAt. Without a facade just the common
// items appear, a multi-chart adds the side panel and cursor items, and a single chart gets the
// full list.
void KLineControl::ShowContextMenu() {
  VCMenu* m = menuMain_.get();
  m->Clear();
  const bool facade = pChart_ != nullptr;
  const bool multi = facade && pChart_->IsMultiChart();
  const bool single = facade && !multi;
  const char kind = axis_.kind;
  // Without a main series the style and axis items still appear, but without their sub-menus.
  const bool candles = (kind == 'K' || kind == 'T') && mainSeries_;

  AddChartItem(m, 111, 0);
  if (VCMenu* plates = SubOfLast(m)) AddSelfPlateItems(plates);
  AddChartItem(m, 237, 27, kShift | 0x71);
  if (single) {
    AddChartItem(m, 5, 254);
    AddChartItem(m, 97, 101);
    // The item is left out for kind 'T' and for spreads, and greyed while a review is running.
    if (kind != 'T' && !axis_.IsSpread()) m->SetEnabled(AddChartItem(m, 326, 222), ReviewRunning() ? 0 : 1);
    AddChartSeparator(m);
  }
  if (facade) {
    AddChartItem(m, 98, 21);
    if (VCMenu* side = SubOfLast(m)) {
      const int depth = pChart_->SidePanelDepth();
      const bool alt = pChart_->SidePanelAlt();
      // When alt is set and the depth is 0, this item gives up its tick, so that only the alt item
      // shows one.
      AddTicked(side, 99, 22, depth == 0 && !alt, 1);
      AddTicked(side, 66, 23, depth == 1, 1);
      AddTicked(side, 67, 24, depth == 5, 1);
      AddTicked(side, 68, 25, depth == 10, 1);
      AddTicked(side, 113, 26, alt, 1);
    }
  }
  AddChartItem(m, 104, 102);
  if (multi) AddTicked(m, 420, 236, options_.bCursorSync, 4);
  if (single) {
    if (kind == 'K' || kind == 'T') {
      AddChartItem(m, 138, 103);
      // Text, id and style run in step: style 2 is text 141 with id 106, ticked when KStyle is 2.
      if (candles)
        if (VCMenu* styles = SubOfLast(m))
          for (int i = 0; i < 4; ++i) AddTicked(styles, 139 + i, 104u + unsigned(i), options_.KStyle == i, 1);
    } else {
      AddChartItem(m, 143, 108);
      // The stored line type counts from 1 while the items count from 0, so id 109 is ticked when
      // tLineType is 1.
      if (VCMenu* types = SubOfLast(m))
        for (int i = 0; i < 3; ++i) AddTicked(types, 144 + i, 109u + unsigned(i), Charts().tLineType == i + 1, 1);
    }
    if (kind != 'D') {
      AddChartItem(m, 352, 226);
      if (candles)
        if (VCMenu* axes = SubOfLast(m)) {
          AddTicked(axes, 353, 227, options_.bReverse, 1, kCtrl | 'R');
          AddTicked(axes, 354, 228, options_.bShowXAxis, 1, kAlt | 'X');
          AddTicked(axes, 355, 229, options_.bShowYAxis, 1, kAlt | 'Y');
          AddTicked(axes, 419, 235, options_.bLogAxis, 1, kAlt | 'L');
        }
    } else {
      AddChartItem(m, 310, 215);
      if (VCMenu* days = SubOfLast(m))
        for (int i = 0; i < 6; ++i) AddChartItem(days, 311 + i, 216u + unsigned(i));
    }
    korvane::IMainShellApi* shell = Context().mainShell;
    // Offered only when the chart sits in the shell's main form; a chart without an owner form
    // does not get it.
    if (shell && GetOwnerForm() && GetOwnerForm() == shell->GetMainForm()) AddChartItem(m, 292, 201, 123);
    AddChartItem(m, 147, 112);
  }
  AddChartItem(m, 450, 241, kShift | 0x70);
  // Past this point pChart_ is used without a test, which holds because single implies a facade.
  if (!single) return;

  AddChartItem(m, 300, 205);
  AddChartSeparator(m);
  const bool framesHost = pChart_->IsQuoteFramesHost();
  const bool plateHost = pChart_->IsQuotePlateHost();
  if (framesHost || plateHost) {
    AddChartItem(m, 325, 260);
    if (VCMenu* counts = SubOfLast(m)) {
      // The texts are not consecutive but the ids are: i = 3 gives text 321 with id 264.
      // Reordering the texts changes which command a text stands for.
      const int texts[8] = {517, 518, 320, 321, 322, 323, 324, 511};
      for (int i = 0; i < 8; ++i)
        AddChartItem(counts, texts[i], 261u + unsigned(i), i == 7 ? static_cast<unsigned short>(kCtrl | 'X') : 0);
    }
  }
  if (framesHost) {
    AddChartItem(m, 519, 257);
    if (kind == 'K' || kind == 'T')
      if (VCMenu* review = SubOfLast(m)) {
        AddChartItem(review, 520, 258, 0, 1, 1);
        AddChartItem(review, 521, 259, 0, 1, 1);
      }
  }
  AddChartItem(m, 106, 113, 45);
  AddChartItem(m, 107, 114, 46);
  if (plateHost) {
    AddChartSeparator(m);
    AddChartItem(m, 246, 122);
    if (VCMenu* option = SubOfLast(m)) {
      const int current = pChart_->PlateOption();
      AddTicked(option, 247, 123, current == 0, 3);
      AddTicked(option, 248, 124, current == 1, 3);
    }
    AddTicked(m, 245, 121, options_.bLinkage, 2);
    AddChartSeparator(m);
    AddChartItem(m, 239, 115);
    if (VCMenu* layout = SubOfLast(m))
      for (int i = 0; i < 4; ++i) AddChartItem(layout, 240 + i, 116u + unsigned(i));
    AddChartItem(m, 244, 120);
  }
  AddChartItem(m, 433, 239);
  AddChartSeparator(m);
  AddChartItem(m, 502, 255);
  // Options are looked up only for a contract that is not a spread. Without any the item stays
  // visible but greyed.
  const bool options = !axis_.IsSpread() && axis_.contract && HasOptions(axis_.contract);
  m->SetEnabled(LastIndex(m), options ? 1 : 0);
  if (VCMenu* chain = SubOfLast(m)) {
    AddChartItem(chain, 447, 269);
    AddChartItem(chain, 589, 270);
  }
  AddChartSeparator(m);
  AddChartItem(m, 472, 246);
  if (VCMenu* more = SubOfLast(m)) {
    AddChartItem(more, 346, 223, 121);
    if (kind != 'D') AddChartItem(more, 426, 213);
    AddChartItem(more, 415, 234);
    if (kind == 'K') {
      AddTicked(more, 514, 256, Charts().displayGaps, 4);
      AddChartItem(more, 468, 244, kCtrl | 0x24);
      AddChartItem(more, 469, 245, kCtrl | 0x23);
    }
    // The three ticks below mean hidden, so each is the negation of its show flag.
    AddTicked(more, 475, 247, !drawings_.bShowDrawings, 1, kAlt | 'T');
    if (kind != 'D') AddTicked(more, 489, 249, !options_.bShowMainIndicators, 1, kAlt | 'R');
    AddTicked(more, 476, 248, !trade_.bShowConditionLines, 1, kCtrl | 'O');
  }
}

// A locked shape offers a single item and nothing else; a copy lacks the last item of the full
// list.
void KLineControl::BuildShapeMenu(bool locked, bool copy) {
  VCMenu* m = menuMain_.get();
  m->Clear();
  if (locked) {
    AddChartItem(m, 413, 233);
    return;
  }
  AddChartItem(m, 293, 202);
  AddChartItem(m, 412, 232);
  AddChartItem(m, 444, 240);
  AddChartItem(m, 395, 203);
  if (!copy) AddChartItem(m, 397, 204);
}

void KLineControl::ShowShapeMenu() { BuildShapeMenu(drawLayer_->SelectedLocked(), drawLayer_->SelectedIsCopy()); }

// A letter other than 'A', 'C' or 'S' leaves the menu empty.
void KLineControl::BuildTradeLineMenu(char line) {
  VCMenu* m = menuMain_.get();
  m->Clear();
  if (line == 'A') {
    AddChartItem(m, 452, 242);
  } else if (line == 'C') {
    AddChartItem(m, 493, 250);
    AddChartItem(m, 496, 252);
  } else if (line == 'S') {
    AddChartItem(m, 494, 251);
    AddChartItem(m, 497, 253);
  }
}

void KLineControl::ShowRangeMenu(int x, int y) {
  VCMenu* m = menuMain_.get();
  m->Clear();
  AddChartItem(m, 308, 237);
  AddChartItem(m, 309, 238);
  ShowMainMenuAt(x, y);
}

// Takes chart coordinates, which CtrlToScreen turns into screen ones in place; if that fails,
// nothing is shown. The receiver is connected on each call because rebuilding makes new sub-menus.
void KLineControl::ShowMainMenuAt(int x, int y) {
  VCMenu* m = menuMain_.get();
  HookChartMenu(m, menuReceiver_.get());
  if (CtrlToScreen(this, x, y)) m->Show(x, y);
}

// Quant charts have no period pop-up. The receiver is made on first use and serves all later
// pop-ups.
void KLineControl::ShowPeriodMenu(int screenX, int screenY) {
  if (bQuant_) return;
  if (!periodReceiver_) periodReceiver_ = std::make_unique<PeriodMenuReceiver>(this);
  auto* menu = new QMenuForm(nullptr, periodReceiver_.get());
  menu->SetColumnWidth(75);
  // Eighteen periods at nine rows each make two columns.
  menu->SetRowsPerColumn(9);
  for (unsigned id : kPeriodIds) menu->AddItem(static_cast<int>(id), Text(static_cast<int>(id)), nullptr, false, false);
  menu->Popup(screenX, screenY, 3);
  // A plain pointer that the receiver sets back to null on a choice or a close.
  pPeriodMenu_ = menu;
}

void KeepDetachedPeriodReceiver(std::unique_ptr<KLineControl::PeriodMenuReceiver> receiver) {
  static std::vector<std::unique_ptr<KLineControl::PeriodMenuReceiver>> detached;
  // The link to the chart is cut before the receiver is stored; the argument must not be null.
  receiver->chart = nullptr;
  detached.push_back(std::move(receiver));
}

// The receiver passes the address of a local variable, so the id must be used before returning and
// the pointer not kept.
void KLineControl::OnPeriodChosen(const unsigned* id) {
  if (!id || *id < 202 || *id > 234 || !pChart_) return;
  pChart_->SetPeriodById(static_cast<int>(*id));
}

// ---- The indicator menu (a pane's legend) ------------------------------------------------------

void KLineControl::ShowIndicatorMenu(bool mainPane, int screenX, int screenY) {
  korvane::IndicatorHubAPI* hub = ChartIndicatorHub();
  if (bQuant_ || vArea_.empty() || !hub) return;
  // Menu and receiver are created once, on first use, and then only refilled.
  if (!menuIndicator_) {
    indicatorReceiver_ = std::make_unique<IndicatorMenuReceiver>(this);
    menuIndicator_ = std::make_unique<VCMenu>(nullptr, VC_MENUTEMP_0);
  }
  VCMenu* m = menuIndicator_.get();
  m->Clear();
  indicatorMenuNames_.clear();
  // The first count sizes the buffer and the number GetIndexList returns trims it. Negative
  // results count as zero, and an empty catalogue is not asked for its list.
  std::vector<korvane::IIndexInfo*> catalogue(static_cast<std::size_t>(std::max(0, hub->GetIndexCount())));
  if (!catalogue.empty()) catalogue.resize(static_cast<std::size_t>(std::max(0, hub->GetIndexList(catalogue.data()))));
  if (mainPane) {
    const bool multi = pChart_ && pChart_->IsMultiChart();
    bool tickedOne = false;
    unsigned k = 0;
    for (korvane::IIndexInfo* info : catalogue) {
      // The filter comes before the id is counted, so ids run without gaps: the first indicator
      // that passes gets 1000, the next 1001.
      if (!info || !info->IsMain() || !info->IsHot()) continue;
      const std::wstring name = IndicatorInfoName(info);
      const unsigned id = 1000 + k++;
      indicatorMenuNames_[static_cast<int>(id)] = name;
      bool ticked = vArea_[0]->FindIndicatorKey(name, false) >= 0;
      // A single chart ticks each indicator its main pane holds, a multi-chart only the first one
      // found.
      if (multi && tickedOne) ticked = false;
      tickedOne = tickedOne || ticked;
      m->SetChecked(AddNamedItem(m, name, id, 2), ticked ? 1 : 0);
    }
    AddChartItem(m, 235, 209);
    AddChartItem(m, 236, 211);
  } else {
    struct Group {
      int text;
      unsigned id;
      int type;
      bool hotOnly;
      bool notMain;
    };
    // Each row holds the text, the item's id, the indicator type to list, whether only hot ones
    // are shown and whether main-pane ones are left out.
    static constexpr Group kGroups[4] = {{301, 206, 3, true, false}, {302, 207, 4, false, false},
                                         {306, 212, 7, false, false}, {305, 208, 5, true, true}};
    // Not reset between groups, so an id is unique across the sub-menus: if the first group lists
    // three names as 2000 to 2002, the second starts at 2003.
    unsigned j = 0;
    for (const Group& g : kGroups) {
      AddChartItem(m, g.text, g.id);
      VCMenu* sub = SubOfLast(m);
      if (!sub) continue;
      for (korvane::IIndexInfo* info : catalogue) {
        if (!info || info->GetType() != g.type || (g.hotOnly && !info->IsHot()) || (g.notMain && info->IsMain()))
          continue;
        const std::wstring name = IndicatorInfoName(info);
        const unsigned id = 2000 + j++;
        indicatorMenuNames_[static_cast<int>(id)] = name;
        AddNamedItem(sub, name, id, 1);
      }
    }
    AddChartItem(m, 235, 210);
  }
  HookIndicatorMenu(m, indicatorReceiver_.get());
  if (GetOwnerForm()) m->Show(screenX, screenY);
}

// An id that the last built menu did not hand out gives an empty name, which the caller treats as
// no indicator. Names are cut to 50 characters.
std::wstring KLineControl::IndicatorMenuName(int id) const {
  auto found = indicatorMenuNames_.find(id);
  return found == indicatorMenuNames_.end() ? std::wstring() : found->second.substr(0, 50);
}

void KLineControl::OpenAreaParamDialog() {
  if (ChartArea* pane = Area(layout_.nSelectedArea)) pane->OpenParamDialog();
}

// Acts on the pane in nSelectedArea, which the mouse release sets before opening the menu. Ids
// from 2000 replace an indicator in a lower pane, ids from 1000 switch one on or off in the main
// pane, and 209 to 211 are fixed commands. Whatever the id, the chart is reported as changed at
// the end.
void KLineControl::OnIndicatorMenuCommand(int id) {
  korvane::IndicatorHubAPI* hub = ChartIndicatorHub();
  if (bQuant_ || !pChart_ || !hub) return;
  const bool multi = pChart_->IsMultiChart();
  korvane::QChartSpi* owner = Owner();
  // This range is tested first, since with more than a thousand indicators the one starting at
  // 1000 would reach into it.
  if (id >= 2000 && id < 2000 + hub->GetShownIndexCount()) {
    const std::wstring name = IndicatorMenuName(id);
    // History time-sharing charts share the one indicator last chosen on
    // any of them.
    if (bHisTLine_ && !name.empty()) {
      Charts().hisTLineIndex = name.substr(0, 50);
      SaveDrawObjectFile();  // the drawing file keeps the name
    }
    korvane::IIndexInfo* info = name.empty() ? nullptr : hub->FindIndex(name.c_str());
    // In a multi-chart the choice goes to the owner by name, and this chart's own pane is not
    // touched here.
    if (info && multi) {
      if (owner) owner->ApplyIndicatorToAll(name.c_str());
    } else if (info && layout_.nSelectedArea > 0 && layout_.nSelectedArea < AreaCount()) {
      std::vector<int> keys;
      vArea_[static_cast<std::size_t>(layout_.nSelectedArea)]->CollectIndicatorKeys(keys);
      // A lower pane swaps its indicator: the first key is removed before the new one is added. An
      // empty pane simply receives it.
      if (!keys.empty()) {
        RemoveIndicatorEverywhere(keys.front());
        pChart_->RemoveIndicator(keys.front());
      }
      pChart_->AddIndicator(layout_.nSelectedArea, info, true);
      // ApplyReverse skips panes without series, so the inverted state is applied again once the
      // pane has been given its indicator.
      ApplyReverse();
      RedrawLater();
      SetFocus();
    }
  } else if (id >= 1000 && id < 1000 + hub->GetIndexCount()) {
    const std::wstring name = IndicatorMenuName(id);
    korvane::IIndexInfo* info = name.empty() ? nullptr : hub->FindIndex(name.c_str());
    if (info && multi) {
      if (owner) owner->ApplyIndicatorToAll(name.c_str());
    } else if (info && layout_.nSelectedArea == 0) {
      ChartArea* main = vArea_[0].get();
      const int key = main->FindIndicatorKey(name, false);
      // Choosing an indicator that is already there removes it; this comes before the limit check,
      // so a full pane can still be emptied.
      if (key >= 0) {
        RemoveIndicatorEverywhere(key);
        pChart_->RemoveIndicator(key);
      } else if (main->IndicatorCount() >= 5) {
        // The main pane holds five indicators at most.
        korvane::IFuncFactory* panels = Context().funcPanels;
        korvane::TMessageBox* box = panels ? panels->GetMessageBox() : nullptr;
        if (box) box->Show(GetOwnerForm(), Text(424), Text(137), nullptr, korvane::kBoxOk, nullptr, 0);
      } else {
        pChart_->AddIndicator(0, info, true);
      }
    }
    RedrawLater();
    SetFocus();
  } else if (id == 209 || id == 210) {
    OpenAreaParamDialog();
  } else if (id == 211) {
    if (multi) {
      if (owner) owner->OnMenu211();
    } else {
      RemoveAreaIndicators();
    }
  }
  if (pChart_) pChart_->ChartChanged(false);
}

}  // namespace quoteboard
