// The option grid's commands: its context menu, the five view modes, the
// strike order, centring on the underlying, OptionDesk's start, AutoOrder's
// command texts, the facade's operations (select a contract, switch and
// announce the series) and the strategy legs' rules and hand-offs. UI
// thread only.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "BoardContext.h"
#include "BoardLog.h"
#include "DataDealTimer.h"
#include "GridUtils.h"
#include "OptionGridControl.h"
#include "PlateManager.h"
#include "RelayIds.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/LangPackApi.h"
#include "korvane/MainShellApi.h"
#include "platform/Process.h"
#include "platform/WinTypes.h"

namespace quoteboard {
namespace {

// ContractNo is read up to its full array size, so a code that fills the array without a
// terminating NUL is not overrun. A null contract gives an empty text, which SendSortRequest
// relies on for a strike with one side only.
std::string CommandCode(const korvane::TContractEntry* c) {
  return c ? std::string(c->ContractNo, strnlen(c->ContractNo, sizeof(c->ContractNo))) : std::string();
}

void AddMenuItem(VCMenu* menu, int text, unsigned id, unsigned short hotKey = 0, char autoCheck = 0) {
  menu->InsertMenu(static_cast<int>(menu->GetCount()), Text(text), id, hotKey, autoCheck, 0);
}

std::string Narrow(const wchar_t* text) {
  char out[128] = {};
  WideToUtf8Buf(text, out, 127);
  return out;
}

// A price in a commodity's format, as OptionDesk reads it.
std::string CommodityPrice(double value, const korvane::TCommodityEntry* commodity) {
  // When the commodity's own format cannot be applied, the price falls back to two decimals, so
  // the caller gets a number text in either case.
  wchar_t out[64] = {};
  if (!FormatPriceByCommodity(Context().clientLink, value, commodity, out)) FormatDecimalW(value, 2, out);
  return Narrow(out);
}

// Returns false and leaves *v untouched when the field is not set, so callers initialise their
// variable with the default they want. The bytes are copied with memcpy because Value is raw
// storage, not a double.
bool HeldValue(const korvane::TQuoteField& f, double* v) {
  if (!f.Set) return false;
  std::memcpy(v, f.Value, sizeof(double));
  return true;
}

}  // namespace

// ---- Context menu -------------------------------------------------------------------

void OptionGridControl::BuildContextMenu() {
  // The menu object is made once and refilled on each call, so texts and ticks follow the current
  // state.
  if (!menu_) menu_ = new VCMenu(nullptr, VC_MENUTEMP_0);
  menu_->Clear();
  const auto handler = static_cast<VCOnMenuCommand>(&OptionGridControl::OnOptionMenuCommand);
  menu_->SetOnCommand(static_cast<VCCallback*>(this), handler);
  // Hangs a submenu on the item appended last, so it must be called straight after that item's
  // AddMenuItem. Each submenu needs the handler set for itself.
  auto sub = [this, handler]() {
    VCMenu* s = menu_->CreateSubMenu(static_cast<int>(menu_->GetCount()) - 1);
    if (s) s->SetOnCommand(static_cast<VCCallback*>(this), handler);
    return s;
  };
  if (!strategyMode_) AddMenuItem(menu_, 447, 94);
  AddMenuItem(menu_, 296, 44);
  AddMenuItem(menu_, ascending_ ? 370 : 369, 65);
  AddMenuItem(menu_, 290, 43);
  AddMenuItem(menu_, 434, 74);
  if (VCMenu* modes = sub()) {
    // The position in this list is the view mode and the command id is 75 plus the mode: mode 2 is
    // text 495 with id 77. SetChecked below works by position, so reordering the texts would tick
    // the wrong mode.
    const int texts[5] = {435, 436, 495, 437, 438};
    for (int i = 0; i < 5; ++i) AddMenuItem(modes, texts[i], static_cast<unsigned>(75 + i), 0, 1);
    modes->SetChecked(viewMode_, true);
  }
  AddMenuItem(menu_, 291, 42);
  menu_->InsertMenu(static_cast<int>(menu_->GetCount()), L"-", static_cast<unsigned>(-1));
  AddMenuItem(menu_, 111, 0);
  if (VCMenu* plates = sub()) {
    auto& classes = PlateManager::Instance().classes();
    auto found = classes.find(kClassSelf);
    // Numbers run on across all plates and double as command ids 1 to 20. Id 21 and those after it
    // belong to fixed items, so a longer list is cut off; once past 20 the later plates add
    // nothing either.
    int number = 0;
    if (found != classes.end())
      for (PlateInfo* plate : found->second) {
        // A plate without sub-plates stands for itself; otherwise only its children are
        // candidates. Main plates are left out in both cases.
        std::vector<PlateInfo*> users;
        if (plate->SubPlates.empty()) {
          if (plate->IsUserRows && !plate->IsMainPlate()) users.push_back(plate);
        } else {
          for (auto& child : plate->SubPlates)
            if (child->IsUserRows && !child->IsMainPlate()) users.push_back(child.get());
        }
        for (PlateInfo* user : users) {
          ++number;
          if (number > 20) break;
          plates->InsertMenu(static_cast<int>(plates->GetCount()), user->Name, static_cast<unsigned>(number));
        }
      }
  }
  AddMenuItem(menu_, 237, 32, 0x271);
  AddMenuItem(menu_, 238, 33);
  if (VCMenu* charts = sub()) {
    AddMenuItem(charts, 95, 34);
    AddMenuItem(charts, 96, 35);
  }
  AddMenuItem(menu_, 98, 22);
  if (VCMenu* views = sub()) {
    const int texts[5] = {99, 66, 67, 68, 113};
    for (int i = 0; i < 5; ++i) AddMenuItem(views, texts[i], static_cast<unsigned>(23 + i), 0, 1);
    korvane::QGridSpi* spi = FrameSpi();
    // Without a frame the size counts as 1, so the second entry is ticked. A size other than 1, 5
    // or 10 ticks none of the three size entries.
    const int size = spi ? spi->GetSideViewSize() : 1;
    views->SetChecked(0, spi ? !spi->IsSideViewShown() : false);
    views->SetChecked(1, size == 1);
    views->SetChecked(2, size == 5);
    views->SetChecked(3, size == 10);
    views->SetChecked(4, spi ? spi->IsSideViewOther() : false);
  }
  menu_->InsertMenu(static_cast<int>(menu_->GetCount()), L"-", static_cast<unsigned>(-1));
  AddMenuItem(menu_, 4, 21);
  AddMenuItem(menu_, 105, 31);
  if (strategyMode_) {
    AddMenuItem(menu_, 445, 81);
    if (VCMenu* bits = sub()) {
      korvane::IMainShellApi* shell = Context().mainShell;
      // Bit i of the flags ticks entry i: flags 5 tick the first and third entries. Without a
      // shell all three are unticked.
      const int flags = shell ? shell->GetQuoteViewFlags() : 0;
      const int texts[3] = {447, 448, 449};
      for (int i = 0; i < 3; ++i) {
        AddMenuItem(bits, texts[i], static_cast<unsigned>(83 + i), 0, 1);
        bits->SetChecked(i, (flags & (1 << i)) != 0);
      }
    }
  } else {
    AddMenuItem(menu_, 433, 73);
  }
}

// Only ids 94 and 43 are handled here; every other id goes on to OnMenuCommand, so a new
// option-only command has to be caught before that last call.
void OptionGridControl::OnOptionMenuCommand(void* sender, unsigned int id) {
  if (id == 94) {
    char key[51] = {};
    GetTargetText(key);
    if (series_ && owner_) owner_->SendOptionLink(key, true);
    return;
  }
  if (id == 43) {
    // CenterOnUnderlying returns at once unless this flag is set. If it cannot centre yet, for
    // instance without a last price, the flag stays up and a later call does the work.
    centerAsked_ = true;
    CenterOnUnderlying();
    return;
  }
  OnMenuCommand(sender, id);
}

void OptionGridControl::SendOptionEnquiry() {
  if (const korvane::TContractEntry* c = GetSelectedContract()) SendCommand("OptionEnquary", CommandCode(c));
}

// ---- View modes ---------------------------------------------------------------------

void OptionGridControl::ShowStrikes(int mode, bool deferred) {
  if (!series_) return;
  viewMode_ = mode;
  if (mode == 1 || mode == 2) {
    // The window starts a few rows before the n-th strike, by a distance that depends on mode and
    // order. With n = 8, mode 1 starts at row 5 ascending and at row 6 descending; with n = 1 the
    // result is held at 0.
    const int n = StrikesAtOrBeyondPrice();
    const int back = mode == 1 ? (ascending_ ? 3 : 2) : (ascending_ ? 6 : 5);
    firstStrike_ = std::max(0, n - back);
  }
  topRow_ = 0;
  vScroll_.SetThumbPos(rowsRect_.top);
  selectedRow_ = 0;
  RefreshOptionRows(false, deferred);
  InvalidateAll();
  // The index has to be renewed before RemarkLegs, which places the default legs of mode 0 by
  // atmIndex_. Passing false there drops the legs ticked so far.
  UpdateAtmIndex();
  RemarkLegs(false);
  Redraw();
  if (korvane::QGridSpi* spi = FrameSpi()) spi->OnSelectionChanged();
}

void OptionGridControl::SendSortRequest(int field) {
  korvane::IClientLink* link = Context().clientLink;
  if (!link || !series_) return;
  std::vector<std::string> codes;
  // Each strike gives two codes, call then put, and a missing side still takes its place as an
  // empty text. Ten strikes therefore send 20 codes.
  for (const korvane::TStrikeEntry* item : AllStrikes(ascending_)) {
    codes.push_back(CommandCode(item->Call));
    codes.push_back(CommandCode(item->Put));
  }
  // The key byte is the field number itself: the server reads 48 and 50 as
  // its sort keys '0' and '2'.
  link->SortPage(pageKey_.c_str(), static_cast<std::uint8_t>(field), static_cast<int>(codes.size()),
                 CodeFields(codes).data());
}

// Only asks for the ranking: mode 3 sorts by field 48, mode 4 by field 50. The rows are not
// rearranged here, but the selection already moves to the first row.
void OptionGridControl::ShowTopStrikes(int mode) {
  if (!series_) return;
  viewMode_ = mode;
  SendSortRequest(mode == 3 ? 48 : 50);
  selectedRow_ = 0;
  if (korvane::QGridSpi* spi = FrameSpi()) spi->OnSelectionChanged();
}

// Carries out a mode change that is marked pending. Unforced calls do nothing in mode 0 and return
// without a last price, leaving the mark set so that the next call tries again. Force skips both
// conditions but not the pending mark.
void OptionGridControl::ApplyViewMode(bool force) {
  const int mode = viewMode_;
  if (!modeRefreshPending_ || (!force && mode == 0)) return;
  double p = 0;
  if (!force && !LastPrice(&p)) return;
  // Modes 1 and 2 are left out because ShowStrikes resets scroll position and selection itself.
  // ShowTopStrikes resets only the selection, so modes 3 and 4 need the scroll reset done here.
  if (mode != 1 && mode != 2) {
    topRow_ = 0;
    vScroll_.SetThumbPos(rowsRect_.top);
    selectedRow_ = 0;
    InvalidateAll();
    RefreshOptionRows(false, true);
  }
  if (force)
    if (korvane::QGridSpi* spi = FrameSpi()) spi->OnSelectionChanged();
  if (mode == 1 || mode == 2)
    ShowStrikes(mode, true);
  else if (mode == 3 || mode == 4)
    ShowTopStrikes(mode);
  else
    ShowStrikes(0, false);
  Redraw();
  modeRefreshPending_ = false;
}

// Modes 0 to 2 are only stored, while 3 and 4 are applied at once. Values outside 0 to 4 are
// ignored.
void OptionGridControl::SetOptionFilterMode(int mode) {
  if (mode < 0 || mode > 4) return;
  viewMode_ = mode;
  if (mode < 3) return;
  modeRefreshPending_ = true;
  ApplyViewMode(true);
  // ApplyViewMode has just cleared the mark. Setting it again lets the mode be applied once more
  // by an unforced call when a last price is there.
  modeRefreshPending_ = true;
}

void OptionGridControl::ToggleOptionLayout() {
  if (!series_) return;
  // The ticks are carried over the flip by RemarkLegs(true). Without this flag, defaults still
  // waiting for a first price would replace them later.
  defaultsApplied_ = true;
  {
    // Flag and rows change under one lock, because optionRows_[i] belongs to entry i of
    // AllStrikes(ascending_). Turning only one of them would pair strikes with the quotes of
    // others, as RowLookupTable matches them by index.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    ascending_ = !ascending_;
    std::reverse(optionRows_.begin(), optionRows_.begin() + optionRowCount_);
  }
  double p = 0;
  if ((viewMode_ == 1 || viewMode_ == 2) && LastPrice(&p)) {
    // The distance differs between the two orders, so the window start is worked out again after
    // the flip. In mode 2, n = 10 gives row 4 ascending and row 5 descending.
    const int back = viewMode_ == 1 ? (ascending_ ? 3 : 2) : (ascending_ ? 6 : 5);
    firstStrike_ = std::max(0, StrikesAtOrBeyondPrice() - back);
  }
  RefreshOptionRows(false, true);
  InvalidateAll();
  UpdateAtmIndex();
  RemarkLegs(true);
  Redraw();
}

void OptionGridControl::SetOptionLayout(bool ascending) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The rows are turned only when the order really changes; a second call with the same order
    // would otherwise set them against their strikes. Unlike ToggleOptionLayout, this puts the
    // legs back to the defaults.
    if (ascending_ != ascending) std::reverse(optionRows_.begin(), optionRows_.begin() + optionRowCount_);
    ascending_ = ascending;
  }
  RefreshOptionRows(false, false);
  RemarkLegs(false);
  InvalidateAll();
  Redraw();
}

void OptionGridControl::CenterOnUnderlying() {
  double p = 0;
  // The request is used up only when all of this holds: mode 0, a list long enough to scroll and a
  // known price. Until then centerAsked_ stays set.
  if (!centerAsked_ || viewMode_ != 0 || !vScroll_.IsNeeded() || !LastPrice(&p)) return;
  const int n = StrikesAtOrBeyondPrice();
  // Half the visible rows, rounded up, are kept above. With n = 20 and 9 visible rows the list
  // scrolls to 15; with n = 3 it stays at 0.
  ScrollToStrike(std::max(0, n - (VisibleRowCount() + 1) / 2));
  RefreshOptionRows(false, true);
  InvalidateAll();
  Redraw();
  centerAsked_ = false;
}

// ---- OptionDesk -----------------------------------------------------------------------

std::vector<std::string> OptionGridControl::OptionDeskArguments() const {
  // The arguments are positional: every path below yields 14 entries, with defaults or an empty
  // text for what is unknown. Leaving one out would shift all that follow.
  std::vector<std::string> args = {"F", "1", "1"};
  const korvane::TContractEntry* u = series_ ? series_->Underlying : nullptr;
  const korvane::TOptionPageInfo info = Underlying();
  if (!u) {
    args.push_back("0.0001");
  } else {
    // The 0.001 stays when the underlying has no last price at all; a missing underlying gives
    // 0.0001 instead.
    double price = 0.001;
    double last = 0;
    if (HeldValue(info.Fields[0], &last)) {
      price = last;
      double settle = 0;
      // A last price of 0 (no trade yet) gives way to the previous settlement.
      if (last == 0 && HeldValue(info.Fields[9], &settle)) price = settle;
    }
    args.push_back(CommodityPrice(price, u->Commodity));
  }
  const korvane::TContractEntry* selected = GetSelectedContract();
  char strike[11] = {};
  GetSelectedStrikeText(strike);
  // Strike text times multiplier, the same product RowLookupTable uses as its key.
  const double strikeValue = std::atof(strike) * StrikeMultiplier();
  args.push_back(selected && strike[0] ? CommodityPrice(strikeValue, selected->Commodity) : std::string());
  args.push_back(std::to_string(series_ ? series_->Days : 0));
  args.push_back("3");
  args.push_back("20");
  args.push_back("50");
  const korvane::TOptionRow row = selected && strike[0] ? FindStrikeRow(strikeValue) : korvane::TOptionRow{};
  const korvane::TCommodityEntry* commodity = series_ ? series_->Commodity : nullptr;
  // Fields 0 and 4 are the two prices, each with the next field as substitute when it is 0. Field
  // 0 at 0 and field 1 at 12.5 give 12.5; a first field that is not set leaves 10.
  for (int base : {0, 4}) {
    double price = 10, value = 0, second = 0;
    if (HeldValue(row.Fields[base], &value)) {
      price = value;
      if (value == 0 && HeldValue(row.Fields[base + 1], &second)) price = second;
    }
    args.push_back(CommodityPrice(price, commodity));
  }
  args.push_back("35");
  char tolerance[32];
  // %f writes six decimals, so the text is 0.000010.
  std::snprintf(tolerance, sizeof(tolerance), "%f", 0.00001);
  args.push_back(tolerance);
  args.push_back(std::to_string(Context().langPack ? Context().langPack->GetLangId() : 2052));
  return args;
}

void OptionGridControl::OpenOptionDesk() {
  if (!series_) return;
  const std::string folder = ProgramFolder();
  const std::string program = folder + "/OptionDesk";
  std::string error;
  // One entry per argument: an empty strike stays an empty entry.
  optionDesk_ = platform::Process::Spawn(program, OptionDeskArguments(), folder, &error);
  // A failed start is only logged; optionDesk_ is then empty and the grid carries on.
  if (!optionDesk_) Log("option grid: OptionDesk could not start from %s: %s", program.c_str(), error.c_str());
}

// ---- AutoOrder's command texts -----------------------------------------------------

std::map<double, korvane::TOptionRow> OptionGridControl::RowLookupTable() const {
  // Copies the rows, so callers can look up and point into the table without holding the lock. The
  // key is strike text times multiplier, 3200 with 10 giving 32000, and lookups compare doubles
  // exactly, so they must form the value the same way. Of two equal strikes the first stays.
  std::map<double, korvane::TOptionRow> table;
  const double m = StrikeMultiplier();
  const std::vector<const korvane::TStrikeEntry*> items = AllStrikes(ascending_);
  std::lock_guard<std::recursive_mutex> guard(lock_);
  for (std::size_t i = 0; i < items.size() && static_cast<int>(i) < optionRowCount_; ++i)
    table.emplace(std::atof(items[i]->StrikeText) * m, optionRows_[i]);
  return table;
}

// Reset must match exactly, while the other words are searched for inside the text and the first
// match wins. PosSync also contains Sync, so it is handled within that branch.
void OptionGridControl::HandleStrategyCommand(const char* text) {
  if (!series_ || !text) return;
  if (std::strcmp(text, "Reset") == 0) {
    legSelector_.EnableAll();
    legSelector_.ClearSelection();
    syncMode_ = 0;
  } else if (std::strstr(text, "BackDirect")) {
    const auto table = RowLookupTable();
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Collected only for the number of legs; the scratch record is thrown away. The count tells
    // SwapDirections whether a type 2 strategy already has eight legs or more.
    korvane::StrategyRecord scratch{};
    const int n = legSelector_.CollectLegs(&scratch, syncedLegs_, true, [&table](double v) -> const korvane::TOptionRow* {
      auto found = table.find(v);
      return found == table.end() ? nullptr : &found->second;
    });
    legSelector_.SwapDirections(n >= 8 && currentStrategy_.type == 2);
    for (SyncedLeg& leg : syncedLegs_) leg.isBuy = !leg.isBuy;
  } else if (std::strstr(text, "AddTarget")) {
    // Only the mode is noted here. GetStrategyLegs acts on it when the legs are next read.
    syncMode_ = 1;
  } else if (std::strstr(text, "DelTarget")) {
    syncMode_ = 2;
  } else if (std::strstr(text, "Sync")) {
    {
      std::lock_guard<std::recursive_mutex> guard(lock_);
      syncedLegs_ = ParseSyncedLegs(text);
    }
    if (std::strstr(text, "PosSync")) {
      // All boxes are enabled and cleared first, so that afterwards just the legs from the text
      // are ticked.
      legSelector_.EnableAll();
      legSelector_.ClearSelection();
      syncMode_ = 0;
      legSelector_.SelectFromSyncedLegs(syncedLegs_);
      defaultsApplied_ = true;  // the positions' legs, as a user's own (ClickLegBox)
      SendCommand("FreshStrategyGraph", "");
      SendOptionOrder();
    }
  }
  RelayPost(kMsgOptionGridRows, this, nullptr, 0);
  InvalidateAll();
  RedrawLater();
}

// ---- Series ---------------------------------------------------------------------------

void OptionGridControl::SwitchSeries(const korvane::TSeriesEntry* series) {
  if (!series) return;
  ClearUnderlying();
  // The plate keeps one series for the strategy view and another for the plain view, so switching
  // in one does not disturb the other.
  if (plate_) {
    (strategyMode_ ? plate_->OptionTarget2 : plate_->OptionTarget1) = series;
    plate_->SaveOptionTargets();
  }
  switchAsked_ = true;
  modeRefreshPending_ = true;
  // Forced, so the mode is applied without waiting for a price of the new series. The mark is set
  // before, or the call would return, and again after, for another pass once a price is known.
  ApplyViewMode(true);
  modeRefreshPending_ = true;
  centerAsked_ = true;
}

// An unknown or empty key leaves the series as it is, but the combos are refilled either way.
void OptionGridControl::SetOptionTarget(const char* seriesKey) {
  korvane::IClientLink* link = Context().clientLink;
  const korvane::TSeriesEntry* found = nullptr;
  if (link && seriesKey && *seriesKey && link->GetOptionSeries("", seriesKey, &found, 1, false) > 0 && found)
    SwitchSeries(found);
  FillCombos();
}

// Returns false when the contract is not found. Mode 0 searches the whole strike list and ignores
// toTop; the other modes search only the rows StrikeRows returns.
bool OptionGridControl::SelectOptionContract(const korvane::TContractEntry* contract, bool toTop) {
  if (!contract || !series_) return false;
  if (viewMode_ == 0) {
    const std::vector<const korvane::TStrikeEntry*> items = AllStrikes(ascending_);
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (items[i]->Call != contract && items[i]->Put != contract) continue;
      selectedRow_ = static_cast<int>(i);
      putSideSelected_ = items[i]->Put == contract;
      ScrollToStrike(selectedRow_);
      RefreshOptionRows(false, true);
      Redraw();
      return true;
    }
    return false;
  }
  const std::vector<StrikeRow> rows = StrikeRows();
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (rows[k].call != contract && rows[k].put != contract) continue;
    const int tag = static_cast<int>(rows[k].rowTag);
    selectedRow_ = tag;
    putSideSelected_ = rows[k].put == contract;
    const int shown = static_cast<int>(rows.size());
    const int count = plate_ ? static_cast<int>(plate_->OptionRowCount) : 0;
    // A row goes to the top only if a full page still follows it. With 30 rows and 10 shown, row
    // 15 can, but row 25 cannot; if 25 is the last one shown, the list scrolls to 25 - 10 + 2 =
    // 17, and a row in the middle does not scroll.
    if (!toTop || tag + shown > count) {
      if (tag < rows.front().rowTag)
        ScrollToStrike(tag);
      else if (tag >= rows.back().rowTag)
        ScrollToStrike(tag - shown + 2);
    } else {
      ScrollToStrike(tag);
    }
    RefreshOptionRows(false, true);
    Redraw();
    return true;
  }
  return false;
}

// The frame is told the series even when it is null, whereas the command needs a series but no
// frame. The selected contract and the distribution figures go to the frame only.
void OptionGridControl::SyncOptionTarget() {
  korvane::QGridSpi* spi = FrameSpi();
  if (spi) spi->OnOptionSeries(series_);
  if (series_) SendCommand("OptionSeries", std::string(series_->SeriesNo, strnlen(series_->SeriesNo, 51)));
  if (!spi) return;
  if (const korvane::TContractEntry* c = GetSelectedContract()) {
    char strike[11] = {};
    GetSelectedStrikeText(strike);
    spi->OnOptionSelected(c, strike);
  }
  const korvane::TOptionPageInfo info = Underlying();
  spi->SetStrategyDistribution(info.Figures[0], info.Figures[1]);
}

// ---- Strategy legs ------------------------------------------------------------------

void OptionGridControl::SelectStrategy(const StrategyDef& def) {
  currentStrategy_ = def;
  // Reopens the defaults for the new strategy. If no price is known yet, ApplyStrategyDefaults
  // returns with the flag still false and a later call can place them.
  defaultsApplied_ = false;
  ApplyStrategyDefaults();
}

void OptionGridControl::SelectStrategyById(int id) {
  for (const StrategyDef& def : strategies_) {
    if (def.id != id) continue;
    SelectStrategy(def);
    InvalidateAll();
    Redraw();
    return;
  }
}

void OptionGridControl::ApplyStrategyDefaults() {
  double p = 0;
  if (defaultsApplied_ || !series_ || !series_->Underlying || !LastPrice(&p)) return;
  defaultsApplied_ = true;
  legSelector_.ClearSelection();
  syncMode_ = 0;
  // In modes 1 to 4 the defaults are placed from row 0, in mode 0 from atmIndex_.
  legSelector_.SelectDefaults(currentStrategy_, viewMode_ >= 1 ? 0 : atmIndex_, ascending_);
  EnableLegBoxes();
  SendCommand("FreshStrategyGraph", "");
  SendOptionOrder();
}

void OptionGridControl::EnableLegBoxes() {
  if (series_) legSelector_.EnableFor(currentStrategy_, ascending_);
}

void OptionGridControl::ClickLegBox(int row, int x, int y) {
  int kind = 0;
  for (int k = kBuyCall; k <= kSellPut && !kind; ++k) {
    const LegCheckCell& cell = legSelector_.GetCell(row, k);
    // Right and bottom edges are excluded, so a click on the border between two touching boxes
    // belongs to one of them. Disabled boxes do not react.
    if (cell.enabled && x >= cell.rect.left && x < cell.rect.right && y >= cell.rect.top && y < cell.rect.bottom)
      kind = k;
  }
  if (!kind) return;
  // The user's own legs: the defaults waiting for the underlying's first
  // price no longer replace them when it comes.
  defaultsApplied_ = true;
  const StrategyDef& def = currentStrategy_;
  if (def.type == 2)
    legSelector_.ToggleLeg(kind, row);
  else
    legSelector_.SelectLeg(kind, row);
  // The two legs of such a strategy share a strike: choosing legA in row 4 also puts legB in row
  // 4, and the other way round.
  if (def.relation == 2) {
    if (kind == def.legA) legSelector_.SelectLeg(def.legB, row);
    if (kind == def.legB) legSelector_.SelectLeg(def.legA, row);
  }
  // With the last leg unticked there is nothing left for a pending add or remove of the
  // underlying.
  if (def.type == 2 && !legSelector_.HasSelection()) syncMode_ = 0;
  EnableLegBoxes();
  SendCommand("FreshStrategyGraph", "");
  SendOptionOrder();
}

// Ticks are remembered by strike value, not by row, because a rebuild may move the rows: the
// strike in row 2 of 10 is in row 7 after a flip. Ticks whose strike is no longer listed are lost.
void OptionGridControl::RebuildLegsKeepingTicks() {
  // One list per leg kind, indexed by its distance from kBuyCall, so the four kinds must stay
  // consecutive.
  std::vector<double> kept[4];
  for (int kind = kBuyCall; kind <= kSellPut; ++kind)
    for (int row = 0; row < legSelector_.rowCount(); ++row)
      if (legSelector_.GetCell(row, kind).selected) kept[kind - kBuyCall].push_back(legSelector_.GetCell(row, kind).strikeValue);
  legSelector_.Rebuild(LegStrikes());
  // Needed before the ticks return, since ToggleLeg would switch off a box that is still on.
  legSelector_.ClearSelection();
  for (int kind = kBuyCall; kind <= kSellPut; ++kind)
    for (int row = 0; row < legSelector_.rowCount(); ++row) {
      const double v = legSelector_.GetCell(row, kind).strikeValue;
      if (std::find(kept[kind - kBuyCall].begin(), kept[kind - kBuyCall].end(), v) == kept[kind - kBuyCall].end())
        continue;
      if (currentStrategy_.type == 2)
        legSelector_.ToggleLeg(kind, row);
      else
        legSelector_.SelectLeg(kind, row);
    }
}

void OptionGridControl::RemarkLegs(bool keepSelection) {
  if (!series_) return;
  if (keepSelection) {
    RebuildLegsKeepingTicks();
  } else {
    legSelector_.Rebuild(LegStrikes());
    legSelector_.ClearSelection();
    legSelector_.SelectDefaults(currentStrategy_, viewMode_ >= 1 ? 0 : atmIndex_, ascending_);
  }
  EnableLegBoxes();
  SendCommand("FreshStrategyGraph", "");
  SendOptionOrder();
}

// More than a read: it can disable boxes and end a sync mode, so an extra call has effects.
// SendOptionOrder therefore collects the legs itself.
void OptionGridControl::GetStrategyLegs(korvane::StrategyRecord* record, bool includeUnconfirmed) {
  if (!record) return;
  const auto table = RowLookupTable();
  const std::string underlying =
      series_ && series_->Underlying ? CommandCode(series_->Underlying) : std::string();
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const int n = legSelector_.CollectLegs(record, syncedLegs_, includeUnconfirmed, [&table](double v) -> const korvane::TOptionRow* {
    auto found = table.find(v);
    return found == table.end() ? nullptr : &found->second;
  });
  // At eight legs of a type 2 strategy the unticked boxes are locked, so no ninth can be added.
  if (n > 7 && currentStrategy_.type == 2) legSelector_.DisableUnselected();
  // Mode 2 ends with this one read, while mode 1 stays and adds the underlying on each later read
  // too.
  if (syncMode_ == 2) syncMode_ = 0;
  if (syncMode_ == 1 && !underlying.empty()) AddUnderlyingLeg(record, syncedLegs_, underlying.c_str(), underlying_);
}

void OptionGridControl::SendOptionOrder() {
  const auto table = RowLookupTable();
  korvane::StrategyRecord record{};
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    legSelector_.CollectLegs(&record, syncedLegs_, true, [&table](double v) -> const korvane::TOptionRow* {
      auto found = table.find(v);
      return found == table.end() ? nullptr : &found->second;
    });
  }
  SendCommand("OptionOrder", OptionOrderText(currentStrategy_.id, record));
}

}  // namespace quoteboard
