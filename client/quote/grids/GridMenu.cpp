// The base grid's right-click menu and the one command handler every grid
// class sends its menu items to: acting on the grid and its plate, opening
// FuncPanels', AutoOrder's and TradeViews' windows, asking the frame (the
// facade's QGridSpi) and MainShell for views. UI thread only.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "BoardContext.h"
#include "BoardLog.h"
#include "CommodityPicker.h"
#include "GridControl.h"
#include "GridUtils.h"
#include "InfoWindows.h"
#include "PlateDialogs.h"
#include "PlateManager.h"
#include "QuoteSettings.h"
#include "QuoteSkin.h"
#include "korvane/AutoOrderApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/LoginDeskApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/TradeViewsApi.h"
#include "platform/WinTypes.h"

namespace quoteboard {
namespace {

// The counts last chosen in the multi-chart menus, for every grid and chart.
int g_multiContractCount = 6;
int g_multiPeriodCount = 6;
// Set to true by commands 69 to 72, which also sync the watch list; command 66 syncs too but
// leaves it alone.
bool g_customPlatesChanged = false;

// Grids by generation: a dialog's answer finds its grid only while it lives.
std::map<std::uint64_t, GridControl*>& MenuGrids() {
  // The map is a function-local static, so it is built on first use and does not depend on the
  // order in which globals in different source files are initialised.
  static std::map<std::uint64_t, GridControl*> grids;
  return grids;
}

// Modifier bits sit above the low byte, which holds the key itself. Alt+1 is 0x800 | 0x31 = 0x831,
// and Shift+F2 is 0x200 | 0x71 = 0x271.
constexpr unsigned short kHotShift = 0x200, kHotCtrl = 0x400, kHotAlt = 0x800;

// Appends by using the current item count as the insert position. The text argument is a number
// looked up through Text(), not the caption itself.
void AddItem(VCMenu* menu, int text, unsigned id, unsigned short hotKey = 0, char autoCheck = 0,
             unsigned char group = 0) {
  menu->InsertMenu(static_cast<int>(menu->GetCount()), Text(text), id, hotKey, autoCheck, group);
}

// The id -1 becomes the largest unsigned value, which lies outside the ranges and cases of
// OnMenuCommand, so a separator can never trigger a command.
void AddSeparator(VCMenu* menu) { menu->InsertMenu(static_cast<int>(menu->GetCount()), L"-", static_cast<unsigned>(-1)); }

// A sub-menu under the last item, sending its choices to the grid.
VCMenu* SubMenu(VCMenu* menu, GridControl* grid) {
  // Count minus one is the item added last, so this must be called straight after the parent's
  // AddItem; a separator added in between would become the parent instead. The result can be null,
  // which is why callers test it.
  VCMenu* sub = menu->CreateSubMenu(static_cast<int>(menu->GetCount()) - 1);
  // The object and the member pointer are both converted to the VCCallback base so that they match
  // when the menu calls back. Parent menu and sub-menus share one handler, so command ids must be
  // unique across all of them.
  if (sub) sub->SetOnCommand(static_cast<VCCallback*>(grid), static_cast<VCOnMenuCommand>(&GridControl::OnMenuCommand));
  return sub;
}

// Gives 1 when the double-click/Enter setting is 0, and 0 for any other value. It is passed along
// with the contract count whenever multi-contract charts are opened.
std::uint8_t MultiChartFlag() { return QuoteSettings().Base.cQuoteDBClickEnterOper == 0 ? 1 : 0; }

}  // namespace

// Commands 47 to 53 and 56 to 62 overwrite these two counts, and commands 54 and 63 reopen the
// charts with whatever was stored last.
int MultiContractCount() { return g_multiContractCount; }
int MultiPeriodCount() { return g_multiPeriodCount; }
void SetMultiContractCount(int count) { g_multiContractCount = count; }
void SetMultiPeriodCount(int count) { g_multiPeriodCount = count; }
bool& CustomPlatesChanged() { return g_customPlatesChanged; }

// Numbers start at 1 and are not handed out twice, so a late answer for a destroyed grid cannot
// reach a new grid that happens to occupy the same address.
std::uint64_t GridControl::RegisterMenuGrid(GridControl* grid) {
  static std::uint64_t next = 0;
  MenuGrids()[++next] = grid;
  return next;
}

void GridControl::UnregisterMenuGrid(std::uint64_t generation) { MenuGrids().erase(generation); }

GridControl* GridControl::FindByGeneration(std::uint64_t generation) {
  auto found = MenuGrids().find(generation);
  return found == MenuGrids().end() ? nullptr : found->second;
}

// The helpers above are local to this source file; these members let the other grid classes build
// their own menus with the same rules.
void GridControl::AddMenuItem(VCMenu* menu, int text, unsigned id, unsigned short hotKey, char autoCheck,
                              unsigned char group) {
  AddItem(menu, text, id, hotKey, autoCheck, group);
}

void GridControl::AddMenuSeparator(VCMenu* menu) { AddSeparator(menu); }

VCMenu* GridControl::AddSubMenu(VCMenu* menu) { return SubMenu(menu, this); }

void GridControl::AddSideViewItems(VCMenu* views) {
  const int texts[5] = {99, 66, 67, 68, 113};
  // Ids 23 to 27 are one radio-like group of five; the handler subtracts 23 to get the choice 0 to
  // 4.
  for (int i = 0; i < 5; ++i) AddItem(views, texts[i], static_cast<unsigned>(23 + i), 0, 1, 1);
  korvane::QGridSpi* spi = Spi();
  // Without a frame the size counts as 1, so the second item is the one checked.
  const int size = spi ? spi->GetSideViewSize() : 1;
  const bool other = spi ? spi->IsSideViewOther() : false;
  // Size 0 alone does not mean the first item: when the other view is on, the fifth is checked
  // instead.
  views->SetChecked(0, size == 0 && !other);
  views->SetChecked(1, size == 1);
  views->SetChecked(2, size == 5);
  views->SetChecked(3, size == 10);
  views->SetChecked(4, other);
}

// The self-selected plates of plate group 1, in order: a plate-less group
// that is itself a user plate as id 1 with Alt+1; each user plate of a
// group as the next position p (from 0) with id p + 1, and Alt+(p + 1) up
// to 9 when the plate is shown. Main plates are left out.
void AddSelfPlateItems(VCMenu* plates) {
  auto& classes = PlateManager::Instance().classes();
  auto found = classes.find(kClassSelf);
  // Runs on across all groups rather than restarting. If a plate-less group comes first and takes
  // 1, the first user plate of the next group gets number 2 and Alt+2.
  int item = 0;
  if (found != classes.end()) {
    for (PlateInfo* plate : found->second) {
      if (plate->SubPlates.empty()) {
        if (!plate->IsUserRows || plate->IsMainPlate()) continue;
        plates->InsertMenu(static_cast<int>(plates->GetCount()), plate->Name, 1, kHotAlt | '1');
        ++item;
        continue;
      }
      for (auto& sub : plate->SubPlates) {
        if (!sub->IsUserRows || sub->IsMainPlate()) continue;
        const int number = item + 1;
        // A hidden plate still uses up its number but gets no hot key. For a shown third plate the
        // key is 0x800 | ('0' + 3) = 0x833. Past 9 there is no single digit left to use.
        const unsigned short hot = sub->Visible && number <= 9 ? static_cast<unsigned short>(kHotAlt | ('0' + number)) : 0;
        plates->InsertMenu(static_cast<int>(plates->GetCount()), sub->Name, static_cast<unsigned>(number), hot);
        ++item;
      }
    }
  }
}

// Keeps one menu object and refills it on every call, so checks and the enabled state follow the
// current selection and side view.
void GridControl::BuildContextMenu() {
  if (!menu_) menu_ = new VCMenu(nullptr, VC_MENUTEMP_0);
  menu_->Clear();
  menu_->SetOnCommand(static_cast<VCCallback*>(this), static_cast<VCOnMenuCommand>(&GridControl::OnMenuCommand));

  // Items with a sub-menu (ids 0, 22, 33, 45, 55 and 89) have no case in OnMenuCommand; they only
  // carry their children.
  AddItem(menu_, 111, 0);
  if (VCMenu* plates = SubMenu(menu_, this)) AddSelfPlateItems(plates);
  AddItem(menu_, 237, 32, kHotShift | VK_F2);
  AddItem(menu_, 238, 33);
  if (VCMenu* charts = SubMenu(menu_, this)) {
    AddItem(charts, 95, 34);
    AddItem(charts, 96, 35);
  }
  AddItem(menu_, 98, 22);
  if (VCMenu* views = SubMenu(menu_, this)) AddSideViewItems(views);
  AddSeparator(menu_);
  AddItem(menu_, 502, 89);
  if (VCMenu* options = SubMenu(menu_, this)) {
    AddItem(options, 447, 90);
    AddItem(options, 589, 91);
  }
  // Has to run before the next separator is added, because the options item is found as the last
  // one in the menu. It is enabled only when a contract is selected and has options.
  const korvane::TContractEntry* selected = GetSelectedContract();
  menu_->SetEnabled(static_cast<int>(menu_->GetCount()) - 1, selected && HasOptions(selected));
  AddSeparator(menu_);
  // Shared by both multi-chart menus. The first seven texts pair with the seven entries of
  // kCounts; the eighth item, id 54 or 63, carries the hot key and reuses the stored count.
  const int countTexts[8] = {517, 518, 320, 321, 322, 323, 324, 511};
  AddItem(menu_, 319, 45);
  if (VCMenu* multi = SubMenu(menu_, this))
    for (int i = 0; i < 8; ++i)
      AddItem(multi, countTexts[i], static_cast<unsigned>(47 + i), i == 7 ? static_cast<unsigned short>(kHotCtrl | 'M') : 0);
  AddItem(menu_, 325, 55);
  if (VCMenu* periods = SubMenu(menu_, this))
    for (int i = 0; i < 8; ++i)
      AddItem(periods, countTexts[i], static_cast<unsigned>(56 + i), i == 7 ? static_cast<unsigned short>(kHotCtrl | 'X') : 0);
  AddItem(menu_, 346, 64, VK_F10);
  AddSeparator(menu_);
  AddItem(menu_, 4, 21);
  AddItem(menu_, 105, 31);
  AddItem(menu_, 433, 73);
  AddSeparator(menu_);
  AddItem(menu_, 503, 92, kHotAlt | 'F');
  AddItem(menu_, 504, 93);
}

// Id ranges are handled first, then single commands. Most branches return; only those that break
// out of the switch reach the layout save at the end.
void GridControl::OnMenuCommand(void*, unsigned int id) {
  korvane::QGridSpi* spi = Spi();
  BoardContext& context = Context();
  // Indexed by the id's offset in its range: id 50 gives kCounts[3] = 6 contracts, id 62 gives
  // kCounts[6] = 12 periods.
  static const int kCounts[7] = {2, 3, 4, 6, 8, 9, 12};
  if (id >= 1 && id <= 20) {
    AddToUserPlateN(static_cast<int>(id));
    return;
  }
  if (id >= 23 && id <= 27) {
    if (spi) spi->SelectSideView(static_cast<int>(id) - 23);
    return;
  }
  if (id >= 47 && id <= 53) {
    g_multiContractCount = kCounts[id - 47];
    if (spi) spi->ShowMultiContractCharts(g_multiContractCount, MultiChartFlag());
    return;
  }
  if (id >= 56 && id <= 62) {
    g_multiPeriodCount = kCounts[id - 56];
    if (spi) spi->ShowMultiPeriodCharts(g_multiPeriodCount, 0);
    return;
  }
  if (id >= 37 && id <= 41) {
    // Maps menu order to the sink's own numbering: ids 37, 38, 39, 40, 41 send 3, 2, 1, 0, 4.
    static const int kChoices[5] = {3, 2, 1, 0, 4};
    if (owner_) owner_->CallUserSink0(kChoices[id - 37]);
    return;
  }
  switch (id) {
    case 21: {
      if (!plate_ || !context.funcPanels) return;
      korvane::IColumnConfig* dialog = context.funcPanels->CreateColumnConfig(GetOwnerForm());
      if (!dialog) return;
      dialog->SetTitle(Text(4));
      dialog->SetColumns(plate_->Columns, plate_->ColumnCount);
      // The receiver argument is the grid's generation number packed into a pointer, not an
      // address. OnColumnsChosen must look it up and never dereference it.
      dialog->SetReceiver(reinterpret_cast<void*>(static_cast<std::uintptr_t>(menuGeneration_)), &OnColumnsChosen);
      dialog->Show();
      SetFocus();
      return;
    }
    case 28: {
      if (!plate_) return;
      CommodityPicker picker(plate_, GetOwnerForm());
      // The result is not examined, so the sort is dropped and the same plate set again even when
      // the user cancels.
      picker.DoModal();
      SetSortState(0);
      SetPlate(plate_, false);
      if (owner_) owner_->SendLinkMsg("Switch_Plate", "", false);
      Redraw();
      NotifySelection();
      SetFocus();
      return;
    }
    case 29:
      DeleteSelectedContract();
      if (owner_) owner_->SendLinkMsg("Switch_Plate", "", false);
      return;
    case 30:
    case 46: {
      auto* autoOrder = static_cast<korvane::IAutoOrderAPI*>(context.autoOrder);
      if (!autoOrder) {
        Log("grid command %u: AutoOrder is not loaded; no spread window", id);
        return;
      }
      // Command 46 opens the window without a contract; command 30 needs the text of the selected
      // one and does nothing if there is none.
      if (id == 46) {
        autoOrder->ShowSpreadConfigWin(nullptr, 0);
        return;
      }
      char text[101] = {};
      if (GetSelectedContractText(text)) autoOrder->ShowSpreadConfigWin(text, 0);
      return;
    }
    case 31:
      AutoFitColumns();
      return;
    case 32:
      if (owner_) owner_->SendPriceAlert();
      return;
    case 34:
      if (spi) spi->ShowMinuteChart();
      return;
    case 35:
      if (spi) spi->ShowDayChart();
      return;
    case 42:
      OpenOptionDesk();
      return;
    case 43:
      CenterOnUnderlying();
      return;
    case 44:
      SendOptionEnquiry();
      return;
    case 54:
      if (spi) spi->ShowMultiContractCharts(g_multiContractCount, MultiChartFlag());
      return;
    case 63:
      if (spi) spi->ShowMultiPeriodCharts(g_multiPeriodCount, 1);
      return;
    case 64:
      ShowCommodityInfo();
      return;
    case 65:
      ToggleOptionLayout();
      if (spi) spi->SaveLayout();
      return;
    case 66:
    case 69:
    case 70:
    case 71:
    case 72: {
      if (!context.loginDesk || !context.clientLink) return;
      char account[203] = {};
      context.loginDesk->GetQuoteAccount(account);
      if (account[202] == 0) return;
      // Id 66 gives mode 0, while 69, 70, 71 and 72 give 1, 2, 3 and 4.
      const std::uint8_t mode = id == 66 ? 0 : static_cast<std::uint8_t>(id - 68);
      context.clientLink->SyncWatchList(account, mode);
      std::memset(account, 0, sizeof(account));
      if (id != 66) g_customPlatesChanged = true;
      return;
    }
    case 73: {
      korvane::IMainShellApi* shell = context.mainShell;
      if (!context.funcPanels || !shell) return;
      korvane::IQuoteSkin* dialog = context.funcPanels->CreateQuoteSkin(shell->GetMainForm());
      if (!dialog) return;
      QuoteSkinConfig& skin = QuoteSkinConfig::Instance();
      const bool dark = shell->GetSkinId() != 0;
      // The dialog works on copies: current dark, current light, then the defaults of each. The
      // order matters, since indexes 0 and 1 are read back below.
      korvane::QuoteColourSet sets[4] = {skin.dark(), skin.light(), QuoteSkinConfig::DarkDefaults(),
                                         QuoteSkinConfig::LightDefaults()};
      // Remembers the size setting of the active set only, so that columns are refitted later just
      // when the size in use has changed.
      const int sizeBefore = sets[dark ? 0 : 1].SizeSetting;
      // A false result leaves before anything is written back, so the current skin stays as it
      // was.
      if (!dialog->Show(sets, static_cast<int>(sizeof(sets)), dark)) return;
      skin.dark() = sets[0];
      skin.light() = sets[1];
      skin.ApplyActive();
      skin.Save();
      if (sets[dark ? 0 : 1].SizeSetting != sizeBefore) AutoFitColumns();
      if (spi) spi->OnSkinChanged();
      InvalidateAll();
      if (owner_) owner_->SendLinkMsg("Switch_Plate", "", false);
      Redraw();
      return;
    }
    // Breaks rather than returns, so that control reaches SaveLayout after the switch.
    case 75: ShowAllStrikes(); break;
    case 76: ShowNearStrikes5(); break;
    case 77: ShowNearStrikes11(); break;
    case 78: ShowTopStrikesA(); break;
    case 79: ShowTopStrikesB(); break;
    case 80:
      EditSelectedContract();
      return;
    case 83:
    case 84:
    case 85: {
      korvane::IMainShellApi* shell = context.mainShell;
      if (!shell) return;
      const int bit = id == 83 ? 1 : id == 84 ? 2 : 4;
      // XOR flips just the one bit. With flags 5, command 84 gives 7 and command 83 gives 4.
      shell->SetQuoteViewFlags(shell->GetQuoteViewFlags() ^ bit);
      return;
    }
    case 86:
      CopyToSelfPlate();
      return;
    case 87:
      ShowContractNote();
      return;
    case 88: {
      auto* views = static_cast<korvane::ITradeViews*>(context.tradeViews);
      if (!views) {
        Log("grid command 88: TradeViews is not loaded; no spread position window");
        return;
      }
      char text[101] = {};
      if (GetSelectedContractText(text)) views->ShowSpreadHoldModify(text, nullptr);
      return;
    }
    case 90:
    case 94:
      SendOptionLink(true);
      return;
    case 91:
      SendOptionLink(false);
      return;
    case 92:
      HideSelectedCommodity();
      return;
    case 93: {
      if (!plate_) return;
      std::vector<const void*> found;
      // The list is filled with untyped pointers, so each is cast back to a commodity entry before
      // the dialog gets it.
      GetExchangeCommodities(plate_->KeyText(), found);
      std::vector<const korvane::TCommodityEntry*> commodities;
      for (const void* c : found) commodities.push_back(static_cast<const korvane::TCommodityEntry*>(c));
      HideCommodityDlg dialog(plate_->KeyText(), commodities);
      if (!dialog.HasPopup()) return;
      dialog.Show();
      ReloadAfterHiding();
      return;
    }
    default:
      return;
  }
  // The strike views change the option grid's layout.
  if (spi) spi->SaveLayout();
}

void GridControl::OnColumnsChosen(void* generation, korvane::IColumnConfig* dialog) {
  // A grid destroyed while the dialog was open is no longer in the map, and the answer is dropped.
  auto found = MenuGrids().find(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(generation)));
  if (found == MenuGrids().end() || !dialog) return;
  GridControl* grid = found->second;
  std::vector<PlateInfo*> targets;
  if (dialog->AppliesToAllPlates()) {
    // A group with sub-plates is not a target itself; its sub-plates are. A plate without any is
    // taken directly.
    for (auto& plate : PlateManager::Instance().plates()) {
      if (plate->SubPlates.empty()) {
        targets.push_back(plate.get());
        continue;
      }
      for (auto& sub : plate->SubPlates) targets.push_back(sub.get());
    }
  } else if (grid->plate_) {
    targets.push_back(grid->plate_);
  }
  // The cap keeps the writes below inside the plate's fixed Columns array.
  const int count = std::min(dialog->GetColumnCount(), kMaxPlateColumns);
  for (PlateInfo* plate : targets) {
    // Counts accepted columns and doubles as the write position, so a refused one leaves no gap:
    // of five columns with the third refused, the last two move to slots 2 and 3 and ColumnCount
    // becomes 4.
    int taken = 0;
    for (int i = 0; i < count; ++i)
      if (dialog->GetColumn(i, &plate->Columns[taken])) ++taken;
    plate->ColumnCount = static_cast<std::uint8_t>(taken);
    plate->SaveQuoteFields();
    grid->firstColumn_ = 0;
  }
  // The thumb goes back to the left together with firstColumn_, as the old offset may lie beyond
  // the new set of columns.
  grid->hScroll_.SetThumbPos(0);
  grid->RebuildPage();
  grid->Redraw();
}

void GridControl::AddToUserPlateN(int n) {
  const korvane::TContractEntry* contract = GetSelectedContract();
  if (!contract) return;
  PlateManager& manager = PlateManager::Instance();
  auto found = manager.classes().find(kClassSelf);
  if (found == manager.classes().end()) return;
  for (PlateInfo* plate : found->second) {
    if (plate->SubPlates.empty()) {
      manager.AddPlateContract(plate, contract);
      continue;
    }
    int number = 0;
    for (auto& sub : plate->SubPlates) {
      if (sub->IsMainPlate()) continue;
      if (++number != n) continue;
      if (sub->IsUserRows) manager.AddPlateContract(sub.get(), contract);
      break;
    }
  }
  // The plate that received the contract may be the one on show, so the page is rebuilt before
  // linked views are told.
  RebuildPage();
  if (owner_) owner_->SendLinkMsg("Switch_Plate", "", false);
}

void GridControl::HideSelectedCommodity() {
  const korvane::TContractEntry* contract = GetSelectedContract();
  if (!plate_ || !contract || !contract->Commodity) return;
  PlateManager& manager = PlateManager::Instance();
  const std::string key = plate_->KeyText();
  // The length is bounded by the field's size, so a commodity code that fills the whole array
  // without a terminator is still read correctly.
  const std::string commodity(contract->Commodity->Core.CommodityNo,
                              strnlen(contract->Commodity->Core.CommodityNo, sizeof(contract->Commodity->Core.CommodityNo)));
  // Stops a commodity from being listed twice under the same plate key.
  if (IsInCommodityList(manager.hiddenCommodities(), key.c_str(), commodity.c_str())) return;
  // Indexing creates the list for this key the first time something is hidden under it.
  manager.hiddenCommodities()[key].push_back(commodity);
  manager.SaveHideCommodity();
  ReloadAfterHiding();
}

// Used after the hidden list changes: reloads the plate's rows, then brings scroll position,
// selection and sorting back in line with the new row count.
void GridControl::ReloadAfterHiding() {
  if (!plate_) return;
  plate_->LoadRows();
  vScroll_.SetRange(-1, 0);
  const int plateRows = PlateRowCount();
  if (plateRows < PageRowCount()) topRow_ = 0;
  // With row 11 selected and 10 rows left, the selection moves to row 9; on an empty plate it
  // becomes -1.
  if (selectedRow_ >= plateRows) selectedRow_ = plateRows - 1;
  if (sortState() != 0) {
    int field;
    {
      // The sort field is copied under the lock, and the inner block releases this guard before
      // SortBy starts.
      std::lock_guard<std::recursive_mutex> guard(lock_);
      field = sortField_;
    }
    // Freshly loaded rows have lost the user's order, so an active sort is applied again.
    SortBy(field);
  } else {
    InvalidateAll();
    RefreshRows(false);
  }
  Redraw();
  if (owner_) owner_->RedrawOwner();
}

void GridControl::ShowCommodityInfo() { OpenCommodityInfoOf(GetSelectedContract()); }

// Sends nothing when no contract is selected, the grid has no owner, or the contract number cannot
// be turned into an option key. Commands 90 and 94 pass true, 91 passes false.
void GridControl::SendOptionLink(bool toOptionPage) {
  char text[51] = {};
  const korvane::TContractEntry* contract = GetSelectedContract();
  if (!contract || !owner_) return;
  if (!ToOptionKey(contract->ContractNo, text)) return;
  owner_->SendOptionLink(text, toOptionPage);
}

}  // namespace quoteboard
