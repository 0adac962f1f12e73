/*
 * Shows one plate at a time as a grid with the plate bar below it, and passes the frame's calls on
 * to whichever grid is present. The bar holds the current plate; ShowPlate reads it, replaces the
 * grid with one of the class the plate needs, places both and then binds the plate. Option plates
 * and the spread plate opened by command 9 take the whole area with the bar hidden. ClientLink
 * notices are posted through the relay and come back in OnMessage, which reloads plates and shows
 * the current one again. The grid pointer is null until the first plate is shown.
 */
#include "QuotationControl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "BoardContext.h"
#include "BoardLog.h"
#include "HotSpotGridControl.h"
#include "OptionGridControl.h"
#include "SpreadGridControl.h"
#include "PlateManager.h"
#include "RelayIds.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/MainShellApi.h"

namespace quoteboard {
namespace {

// The sender name given to the shell with this control's commands; SendOptionLink passes a
// different one.
constexpr const char* kSender = "QuoteFrames";

// strnlen bounds the read by the array, so a number that fills it without a terminating zero is
// still read correctly.
std::string Code(const korvane::TContractEntry* c) {
  return c ? std::string(c->ContractNo, strnlen(c->ContractNo, sizeof(c->ContractNo))) : std::string();
}

}  // namespace

QuotationControl::QuotationControl() {
  // Made before the two registrations, because the message handlers use the bar without testing
  // it.
  plateBar_ = new PlateControl(this);
  AddChild(plateBar_);
  RelayAddReceiver(this);
  if (korvane::IClientLink* link = Context().clientLink)
    link->RegisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(this));
}

QuotationControl::~QuotationControl() {
  // Out of ClientLink's list first: no notice is posted for a receiver
  // that is being taken down.
  if (korvane::IClientLink* link = Context().clientLink)
    link->UnregisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(this));
  // Follows the ClientLink removal, since OnNotify posts to this receiver, and precedes the
  // deletes, since OnMessage uses the grid and the bar.
  RelayRemoveReceiver(this);
  if (grid_) {
    DelChild(grid_);
    delete grid_;
    grid_ = nullptr;
  }
  DelChild(plateBar_);
  delete plateBar_;
}

// ---- Grid and plate bar ----------------------------------------------------------

void QuotationControl::CreateGrid(PlateInfo* plate) {
  if (grid_) {
    // Taken out of the child list before it is deleted, so the list never holds a dead pointer.
    // Any grid pointer kept from before this call is invalid afterwards.
    DelChild(grid_);
    delete grid_;
    grid_ = nullptr;
  }
  // The grid class follows the plate: the option chain (its strategy
  // variant in the option-quote zone), the spread plate's cards, the
  // hot-spot ranking, a user's own rows, else the base grid.
  if (plate && plate->IsOption) {
    // The zone name comes from the frame and may be missing; then the ordinary option chain is
    // made.
    const wchar_t* zone = frame_ ? frame_->GetZoneName() : nullptr;
    grid_ = GridControl::Make<OptionGridControl>(zone && std::wcscmp(zone, L"OptionQuote") == 0, this);
  } else if (plate && plate->IsSelfSpread) {
    // The first match wins, so a spread plate that also has IsUserRows set gets the cards and not
    // the user-row grid.
    grid_ = GridControl::Make<SpreadGridControl>(this);
  } else if (plate && plate->IsHotSpot) {
    grid_ = GridControl::Make<HotSpotGridControl>(this);
  } else if (plate && plate->IsUserRows) {
    grid_ = GridControl::Make<SelfGridControl>(this);
  } else {
    grid_ = GridControl::Make<GridControl>('G', this);
  }
  AddChild(grid_);
}

float QuotationControl::BarHeight(const PlateInfo* plate) const {
  if (plate && plate->IsHotSpot) return 25;
  const std::size_t tabs = plateBar_->firstRow().size() + plateBar_->overflow().size();
  // The bar takes two rows of 25 when there is more than one tab, counting those in the overflow,
  // or when it is on kClassOuter. The || binds tighter than the ?:, so both conditions choose the
  // 50.
  return tabs > 1 || plateBar_->plateClass() == kClassOuter ? 50 : 25;
}

// With apply false the new grid is made and placed but gets no plate, and neither the selection
// notice nor the side-view change follows.
void QuotationControl::ShowPlate(bool apply) {
  PlateInfo* plate = plateBar_->GetCurrentPlate();
  if (!plate) return;
  CreateGrid(plate);
  float w = 0, h = 0;
  GetSize(w, h);
  const float bar = BarHeight(plate);
  // With a height of 300 and a bar of 50 the bar starts at 250 and the grid gets 250. With a
  // height of 30 the bar is cut to 30 and the grid gets 0, never a negative size.
  const float barUsed = plate->IsOption ? 0 : std::min(bar, h);
  plateBar_->SetPos(0, h - barUsed);
  SetCtrlSize(plateBar_, w, barUsed);
  plateBar_->Layout();
  grid_->SetPos(0, 0);
  SetCtrlSize(grid_, w, plate->IsOption ? h : std::max(0.0f, h - bar));
  if (apply) grid_->SetPlate(plate, false);
  plateBar_->Show();
  if (plate->IsOption) plateBar_->Hide();
  plateBar_->Redraw();
  grid_->Redraw();
  grid_->SetFocus();
  if (grid_->IsShow() && apply && !plate->IsHotSpot && spi_) spi_->OnSelectionChanged();
  if (plateBar_->plateClass() != kClassFutures || !grid_->IsShow() || !apply || !spi_) return;
  // The side view was switched when a hot-spot plate came up. The first other futures plate puts
  // the saved one back; another hot-spot plate changes nothing, or the forced view would be saved
  // over the user's own.
  if (frameViewForced_) {
    if (!plate->IsHotSpot) {
      spi_->SelectSideView(savedFrameView_);
      frameViewForced_ = false;
    }
    return;
  }
  if (!plate->IsHotSpot) return;
  // Turns the frame's current side view into the number SelectSideView takes. A size of 5, for
  // example, is saved as 2, view 0 is shown for the hot-spot plate, and SelectSideView(2) brings
  // the old view back. A state that matches no branch leaves the previously saved number.
  const int size = spi_->GetSideViewSize();
  const bool other = spi_->IsSideViewOther();
  if (size == 0 && other)
    savedFrameView_ = 0;
  else if (size == 1)
    savedFrameView_ = 1;
  else if (size == 5)
    savedFrameView_ = 2;
  else if (size == 10)
    savedFrameView_ = 3;
  else if (other)
    savedFrameView_ = 4;
  spi_->SelectSideView(0);
  frameViewForced_ = true;
}

void QuotationControl::Layout() {
  float w = 0, h = 0;
  GetSize(w, h);
  if (!grid_) return;
  PlateInfo* plate = plateBar_->GetCurrentPlate();
  // The flag is tested as well as the plate because the spread plate shown alone need not be the
  // bar's current plate.
  if (selfSpreadOnly_ || (plate && plate->IsOption)) {
    plateBar_->Hide();
    grid_->SetPos(0, 0);
    SetCtrlSize(grid_, w, h);
  } else if (plate) {
    const float bar = BarHeight(plate);
    const float barUsed = std::min(bar, h);
    plateBar_->SetPos(0, h - barUsed);
    SetCtrlSize(plateBar_, w, barUsed);
    plateBar_->Layout();
    grid_->SetPos(0, 0);
    SetCtrlSize(grid_, w, std::max(0.0f, h - bar) + 1);
  }
  // The page depends on the grid's size, so it is rebuilt after the new size is set.
  grid_->RebuildPage();
  grid_->InvalidateAll();
}

void QuotationControl::ApplyPlate() {
  if (!grid_) return;
  const int row = static_cast<int>(plateBar_->GetCurrentGroupRow());
  // The row is selected first, because the selection notice and the link message below both read
  // the grid's selection.
  grid_->SetSelectedRow(row);
  grid_->ScrollToRow(row);
  grid_->InvalidateAll();
  grid_->RefreshRows(false);
  grid_->Redraw();
  grid_->SetFocus();
  if (spi_) spi_->OnSelectionChanged();
  // A selected row without a contract record, such as a spread, sends no link message.
  if (const korvane::TContractEntry* c = grid_->GetSelectedContract()) {
    const std::string text = "contractid=" + Code(c) + ";field=126;src=grid";
    SendLinkMsg("AdjustGuide", text.c_str(), false);
  }
}

void QuotationControl::PlateCommand(int command, const char* plateKey, const char* commodity) {
  if (command == 9) {
    // Remembered so that a later Layout keeps the bar hidden and the grid at full size; any other
    // command clears it.
    selfSpreadOnly_ = true;
    if (PlateInfo* spreads = PlateManager::Instance().FindSelfSpreadPlate()) ShowPlateAlone(spreads);
    return;
  }
  selfSpreadOnly_ = false;
  // Here command is the plate class to switch to, the same argument OnMessage fills from
  // plateClass(). A null key is passed as empty text and an empty commodity as null.
  plateBar_->SwitchPlate(command, plateKey ? plateKey : "", commodity && commodity[0] ? commodity : nullptr);
  ShowPlate(true);
}

// Leaves the bar's current plate alone, so from here on the grid and the bar may hold different
// plates.
void QuotationControl::ShowPlateAlone(PlateInfo* plate) {
  if (!plate) return;
  CreateGrid(plate);
  float w = 0, h = 0;
  GetSize(w, h);
  grid_->SetPos(0, 0);
  SetCtrlSize(grid_, w, h);
  grid_->SetPlate(plate, false);
  plateBar_->Hide();
  grid_->Redraw();
  if (spi_) spi_->OnSelectionChanged();
}

bool QuotationControl::FindPlate(int* group, const char* plateKey, const char* commodity) {
  if (!plateKey) return false;
  return PlateManager::Instance().FindPlateClass(group, plateKey, commodity);
}

void QuotationControl::SetRect(int x, int y, int width, int height) {
  SetPos(static_cast<float>(x), static_cast<float>(y));
  SetSize(static_cast<float>(width), static_cast<float>(height));
  // Layout reads the size back through GetSize, so it has to come after SetSize.
  Layout();
}

void QuotationControl::OnSetFocus() {
  if (grid_) grid_->SetFocus();
}

// ---- Forwarded to the grid --------------------------------------------------------

const korvane::TContractEntry* QuotationControl::GetSelectedContract() {
  return grid_ ? grid_->GetSelectedContract() : nullptr;
}
bool QuotationControl::GetSelectedContractText(char* out101) {
  return grid_ && grid_->GetSelectedContractText(out101);
}
void QuotationControl::GetPlateKey(char* out21) {
  // The grid's plate goes first, since after ShowPlateAlone the bar still names another one.
  PlateInfo* plate = grid_ && grid_->plate() ? grid_->plate() : plateBar_->GetCurrentPlate();
  if (!out21 || !plate) return;
  // The caller must provide 21 bytes. With no plate they are left untouched, so the caller should
  // set them beforehand.
  std::memcpy(out21, plate->Key, sizeof(plate->Key));
  out21[20] = 0;
}
bool QuotationControl::SelectPrevRow() { return grid_ && grid_->SelectPrevRow(); }
bool QuotationControl::SelectNextRow() { return grid_ && grid_->SelectNextRow(); }
bool QuotationControl::SelectContractText(const char* text) { return grid_ && grid_->SelectContractText(text); }
bool QuotationControl::SelectContract(const korvane::TContractEntry* contract, bool keepTop) {
  // The option grid selects through a call of its own, so it is tried before the general one.
  if (OptionGridControl* option = optionGrid()) return option->SelectOptionContract(contract, keepTop);
  return grid_ && grid_->SelectContract(contract, keepTop);
}
void QuotationControl::InvalidateAll() {
  if (grid_) grid_->InvalidateAll();
}
void QuotationControl::GetSelectedRowExtras(std::uint64_t* a, std::uint64_t* b) {
  if (grid_) grid_->GetSelectedRowExtras(a, b);
}
void QuotationControl::GetFieldQuote(std::int64_t* a, std::int64_t* b, std::uint8_t field) {
  // Only the option grid keeps field quotes: the 9-byte field in a, then b.
  unsigned char bytes[16] = {};
  if (OptionGridControl* option = optionGrid()) {
    const korvane::TQuoteField f = option->GetFieldQuote(field);
    // The first 8 bytes go to a and the ninth to the first byte of b; the rest of b is zero. For
    // any other grid both values are zero, and either pointer may be null.
    std::memcpy(bytes, &f, sizeof(f));
  }
  if (a) std::memcpy(a, bytes, 8);
  if (b) std::memcpy(b, bytes + 8, 8);
}

// ---- The option grid's operations (no answer for any other grid) ------------------

OptionGridControl* QuotationControl::optionGrid() const { return dynamic_cast<OptionGridControl*>(grid_); }

const korvane::TSeriesEntry* QuotationControl::GetOptionSeries() {
  // The cast gives null both for a missing grid and for one of another class, so this single test
  // covers both cases here and in the calls below.
  OptionGridControl* option = optionGrid();
  return option ? option->series() : nullptr;
}
void QuotationControl::GetStrategyLegs(korvane::StrategyRecord* out, std::uint8_t which) {
  if (OptionGridControl* option = optionGrid()) option->GetStrategyLegs(out, which != 0);
}
void QuotationControl::HandleStrategyCommand(const char* text) {
  if (OptionGridControl* option = optionGrid()) option->HandleStrategyCommand(text);
}
void QuotationControl::SyncOptionTarget() {
  if (OptionGridControl* option = optionGrid()) option->SyncOptionTarget();
}
bool QuotationControl::GetOptionLayout() {
  OptionGridControl* option = optionGrid();
  return option && option->GetOptionLayout();
}
void QuotationControl::SetOptionLayout(std::uint8_t layout) {
  if (OptionGridControl* option = optionGrid()) option->SetOptionLayout(layout != 0);
}
int QuotationControl::GetOptionViewMode() {
  OptionGridControl* option = optionGrid();
  return option ? option->GetOptionViewMode() : 0;
}
void QuotationControl::SetOptionFilterMode(int mode) {
  if (OptionGridControl* option = optionGrid()) option->SetOptionFilterMode(mode);
}
// The size counts bytes, not rows: without an option grid that many bytes are zeroed, so the
// caller never reads leftovers.
void QuotationControl::GetCallStrikeQuotes(korvane::StrikeInterestRow* out, int size) {
  if (OptionGridControl* option = optionGrid())
    option->GetCallStrikeQuotes(out, size);
  else if (out && size > 0)
    std::memset(out, 0, static_cast<std::size_t>(size));
}
void QuotationControl::GetPutStrikeQuotes(korvane::StrikeVolatilityRow* out, int size) {
  if (OptionGridControl* option = optionGrid())
    option->GetPutStrikeQuotes(out, size);
  else if (out && size > 0)
    std::memset(out, 0, static_cast<std::size_t>(size));
}
void QuotationControl::ReloadOptionSeries() {
  if (OptionGridControl* option = optionGrid()) option->ReloadOptionSeries();
}
void QuotationControl::SetOptionTarget(const void* target) {
  // The untyped pointer is handed on as const char*, so the caller must pass text and not a series
  // record.
  if (OptionGridControl* option = optionGrid()) option->SetOptionTarget(static_cast<const char*>(target));
}
int QuotationControl::GetNextContracts(korvane::QGridContractEntry* out, int count) {
  return grid_ ? grid_->GetNextContracts(out, count) : 0;
}
int QuotationControl::GetPrevContracts(korvane::QGridContractEntry* out, int count) {
  return grid_ ? grid_->GetPrevContracts(out, count) : 0;
}
void QuotationControl::SortBy(int field) {
  if (grid_) grid_->SortBy(field);
}
void QuotationControl::RebindPlate() {
  if (grid_) grid_->RebindPlate();
}
void QuotationControl::SetNameBlockWidth(int width) {
  if (grid_) grid_->SetNameBlockWidth(width);
}
void QuotationControl::GetNameBlockWidth(int* out) {
  if (grid_) grid_->GetNameBlockWidth(out);
}
void QuotationControl::SetGridSortState(int state) {
  if (grid_) grid_->SetSortState(state);
}

int QuotationControl::GetMultiContractCount() { return MultiContractCount(); }
int QuotationControl::GetMultiPeriodCount() { return MultiPeriodCount(); }
int QuotationControl::SetMultiContractCount(int count) {
  // The namespace is required: the member's name hides the free function, and an unqualified call
  // would call this method again without end. With no grid the setting stays, and the answer is
  // the count in force either way.
  if (grid_) quoteboard::SetMultiContractCount(count);
  return MultiContractCount();
}
int QuotationControl::SetMultiPeriodCount(int count) {
  if (grid_) quoteboard::SetMultiPeriodCount(count);
  return MultiPeriodCount();
}

// ---- Adding to user plates ---------------------------------------------------------

void QuotationControl::AddToUserPlate(const korvane::TContractEntry* contract) {
  PlateManager& manager = PlateManager::Instance();
  auto found = manager.classes().find(kClassSelf);
  PlateInfo* target = nullptr;
  PlateInfo* examined = nullptr;
  if (found != manager.classes().end()) {
    // Looks for the first plate with user rows, inside sub-plates where there are any. examined
    // ends as the top-level plate that holds the target, or as the last one looked at when none is
    // found, and that is what the bar is given below.
    for (PlateInfo* plate : found->second) {
      examined = plate;
      if (plate->SubPlates.empty()) {
        if (plate->IsUserRows) target = plate;
      } else {
        for (auto& sub : plate->SubPlates)
          if (sub->IsUserRows) {
            target = sub.get();
            break;
          }
      }
      if (target) break;
    }
  }
  if (target && contract) {
    bool present = false;
    // Contracts are compared by record pointer; spread rows are passed over because they are known
    // by their code text.
    for (const PlateRow& row : target->Rows) present = present || (!row.IsSpread && row.Contract == contract);
    if (!present) {
      PlateRow row{};
      row.Contract = contract;
      row.Index = target->Rows.size();
      target->Rows.push_back(row);
      target->SaveRows();
    }
    // The grid changes plates only if it already shows a user plate other than the spread one; any
    // other view stays as it is.
    if (grid_ && grid_->plate() && grid_->plate()->IsUserRows && !grid_->plate()->IsSelfSpread)
      grid_->SetPlate(target, false);
  }
  plateBar_->SetCurrent(examined, 0);
  plateBar_->Redraw();
}

bool QuotationControl::AddOneSpread(PlateInfo* spreads, const std::string& code) {
  korvane::IClientLink* link = Context().clientLink;
  // An overlong code is refused here because LoadRows would skip it when reading the row file.
  if (!link || code.empty() || code.size() > 100) return false;
  korvane::TSpreadDefEntry def{};
  // Only a spread ClientLink has a definition for is added; false tells AddSelfSpreads to log the
  // code.
  if (link->GetSpreadDefs(code.c_str(), &def, 1, false, 'S') <= 0) return false;
  PlateManager::Instance().AddSpreadToPlate(spreads, code);
  if (grid_) {
    grid_->RebuildPage();
    grid_->InvalidateAll();
    grid_->Redraw();
  }
  return true;
}

void QuotationControl::AddSelfSpread(const char* text) {
  PlateInfo* spreads = PlateManager::Instance().FindSelfSpreadPlate();
  if (spreads && text) AddOneSpread(spreads, text);
}

void QuotationControl::AddSelfSpreads(const char* text) {
  PlateInfo* spreads = PlateManager::Instance().FindSelfSpreadPlate();
  if (!spreads || !text) return;
  const char* at = std::strstr(text, "contractId=");
  if (!at) return;
  // An unknown code is skipped (logged); the codes after it are still added.
  std::string list(at + std::strlen("contractId="));
  // Cuts off the fields that follow: "contractId=A:B;src=x" leaves "A:B", which the loop takes as
  // A and then B.
  const std::size_t end = list.find(';');
  if (end != std::string::npos) list.resize(end);
  std::size_t start = 0;
  // The last code has no colon, so colon becomes the size and start ends one past it, which stops
  // the loop. Empty pieces, as in "A::B", are skipped without a log line.
  while (start <= list.size()) {
    std::size_t colon = list.find(':', start);
    if (colon == std::string::npos) colon = list.size();
    const std::string code = list.substr(start, colon - start);
    if (!code.empty() && !AddOneSpread(spreads, code))
      Log("AddSelfSpreads: spread \"%.100s\" is not known; skipped", code.c_str());
    start = colon + 1;
  }
}

// ---- The way to the frame -----------------------------------------------------------

bool QuotationControl::IsQuotePlateFrame() {
  if (!frame_) return false;
  const wchar_t* name = frame_->GetZoneName();
  return name && std::wcscmp(name, L"QuotePlate") == 0;
}

std::uint32_t QuotationControl::GetFrameColour() {
  korvane::IMainShellApi* shell = Context().mainShell;
  if (!shell) return 0;
  float rgba[4] = {};
  shell->GetThemeColour(rgba, frame_);
  // Clamped first, so a value outside 0 to 1 cannot spill into the neighbouring channel. The
  // result is 0xRRGGBB: 1.0, 0.5 and 0 give 255, 127 and 0, or 0xFF7F00.
  const auto channel = [](float v) { return static_cast<std::uint32_t>(static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return channel(rgba[0]) << 16 | channel(rgba[1]) << 8 | channel(rgba[2]);
}

// Goes to the frame's link group or, with toGroup false, out through the shell's single-frame
// command. A null text is sent as an empty one.
void QuotationControl::SendLinkMsg(const char* name, const char* text, bool toGroup) {
  korvane::IMainShellApi* shell = Context().mainShell;
  if (!shell || !name) return;
  if (toGroup)
    shell->SendGroupCommand(shell->GetLinkGroup(frame_), frame_, kSender, name, text ? text : "");
  else
    shell->SendCommand(frame_, kSender, name, text ? text : "");
}

void QuotationControl::SendPriceAlert() {
  korvane::IMainShellApi* shell = Context().mainShell;
  if (!shell) return;
  std::string text;
  // A row without a contract record is named by its text instead. If nothing is selected or the
  // grid is not showing, the command still goes out, with empty text.
  if (grid_ && grid_->IsShow()) {
    char code[101] = {};
    if (const korvane::TContractEntry* c = grid_->GetSelectedContract())
      text = "contractid=" + Code(c) + ";";
    else if (grid_->GetSelectedContractText(code))
      text = std::string("contractid=") + code + ";";
  }
  shell->SendCommand(frame_, kSender, "PriceAlert", text.c_str());
}

void QuotationControl::SendOptionLink(const char* text, bool toFrame) {
  korvane::IMainShellApi* shell = Context().mainShell;
  if (!shell || !text) return;
  // The text travels in the place where SendLinkMsg passes the command name, and "OptionLink" in
  // the place of the sender.
  shell->SendGroupCommand(toFrame ? 7 : 1, toFrame ? frame_ : nullptr, "OptionLink", text, "");
}

int QuotationControl::GetPlateBarKind() { return plateBar_ ? plateBar_->plateClass() : 1; }

void QuotationControl::CallUserSink0(int value) {
  if (userSink_) userSink_->OnMenuChoice(value);
}

void QuotationControl::CallUserSink3(int x, int y) {
  if (userSink_)
    userSink_->OnMarkIconClick(static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) << 32 |
                                                         static_cast<std::uint32_t>(x)),
                               frame_);
}

void QuotationControl::RedrawOwner() { plateBar_->Redraw(); }

// ---- Notices -------------------------------------------------------------------------

void QuotationControl::OnNotify(std::uint8_t kind, const void*) {
  // Only posts; the reload happens in OnMessage, not inside ClientLink's callback.
  if (kind == 3) RelayPost(kMsgQuotationRefresh, this, nullptr, 0);
}

void QuotationControl::OnMessage(unsigned int id, const void* block) {
  switch (id) {
    case kMsgQuotationRefresh: {
      if (grid_ && !grid_->IsPlainPlate()) return;
      PlateInfo* current = plateBar_->GetCurrentPlate();
      // Kept as text because the reload below may replace the plate objects; the plate is then
      // found again by its key.
      const std::string key = current ? current->KeyText() : std::string();
      PlateManager& manager = PlateManager::Instance();
      if (CustomPlatesChanged()) {
        // The plates come first, then their sub-plates, then the rows that go into them. The flag
        // is cleared last, so the next refresh does not load them again.
        if (manager.LoadSelfPlates()) manager.BuildSelfSubPlates();
        manager.ReloadSelfRows();
        CustomPlatesChanged() = false;
      }
      plateBar_->SwitchPlate(plateBar_->plateClass(), key.c_str(), nullptr);
      ShowPlate(true);
      if (grid_) grid_->RebuildPage();
      return;
    }
    case kMsgGridRefresh:
      if (!grid_) return;
      grid_->RebuildPage();
      // The rows-changed notice only for a sort answer the grid took.
      if (block && *static_cast<const std::uint8_t*>(block) == 1 && spi_) spi_->OnSelectionChanged();
      return;
    case kMsgHotSpotRefresh:
      if (grid_) grid_->RequestHotSpotSort();
      return;
    case kMsgPlatesChanged: {
      PlateInfo* plate = grid_ ? grid_->plate() : nullptr;
      // Only a grid on a user plate other than the spread one shows these changes; the rest ignore
      // the message.
      if (!plate || !plate->IsUserRows || plate->IsSelfSpread) return;
      // Copied before the switch, because ShowPlate deletes the grid this plate was read from.
      const std::string key = plate->KeyText();
      plateBar_->SwitchPlate(plateBar_->plateClass(), key.c_str(), nullptr);
      ShowPlate(true);
      return;
    }
    default:
      return;
  }
}

}  // namespace quoteboard
