// The position lists' actions: the selection sent to the other plug-ins, the
// header sort, the two-column menu and its commands, and closing positions
// through the data view's checked sending. UI thread.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "CellText.h"
#include "DataView.h"
#include "DisplayLang.h"
#include "Format.h"
#include "Globals.h"
#include "GridCtrl.h"
#include "HoldInfo.h"
#include "Menu.h"
#include "OrderActions.h"
#include "ThemeControls.h"
#include "UserFilter.h"
#include "korvane/AutoOrderApi.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeRequestRecords.h"

namespace tradeviews {

namespace {

// Separators share one id, as no command is looked up by it. Ids below 48 belong to the built-in
// table, ids from 48 to items added by message; UpdateMenuStates and RunCommand tell them apart by
// that border.
constexpr int kHoldSeparatorId = 38;
constexpr int kHoldFirstAddedId = 48;

struct HoldMenuItem {
  int column;
  const wchar_t* section;  // null: a separator
  int text;
  int id;
};
constexpr HoldMenuItem kHoldMenu[] = {
    {0, L"HoldMenu", 0, 8},    {0, L"HoldMenu", 1, 9},    {0, L"HoldMenu", 2, 10},   {0, nullptr, 0, kHoldSeparatorId},
    {0, L"HoldMenu", 3, 11},   {0, L"HoldMenu", 19, 12},  {0, L"HoldMenu", 20, 13},  {0, L"HoldMenu", 4, 14},
    {0, nullptr, 0, kHoldSeparatorId}, {0, L"OrderMenu", 4, 4}, {0, L"SelfDefine", 51, 5}, {0, L"HoldMenu", 5, 6},
    {1, L"HoldMenu", 7, 15},   {1, L"HoldMenu", 8, 16},   {1, L"HoldMenu", 9, 17},   {1, L"HoldMenu", 10, 18},
    {1, L"HoldMenu", 11, 19},  {1, L"HoldMenu", 12, 20},  {1, L"HoldMenu", 23, 21},  {1, L"HoldMenu", 13, 29},
    {1, nullptr, 0, kHoldSeparatorId}, {1, L"HoldMenu", 14, 22}, {1, L"HoldMenu", 15, 23}, {1, nullptr, 0, kHoldSeparatorId},
    {1, L"HoldMenu", 16, 24},  {1, nullptr, 0, kHoldSeparatorId}, {1, L"HoldMenu", 17, 25}, {1, L"HoldMenu", 18, 26},
    {1, L"HoldMenu", 21, 27},  {1, L"HoldMenu", 22, 28},
};

// The size of each position dialog, kinds 25-35 (kind 25 wide enough for
// its question, which starts at 313).
struct DialogSize {
  int width, height;
};
constexpr DialogSize kDialogSizes[11] = {{440, 150}, {324, 138}, {324, 138}, {234, 158}, {234, 158}, {234, 189},
                                         {234, 158}, {234, 188}, {234, 158}, {234, 158}, {234, 158}};

// Zero stands for a missing link, a failed read and an offset past the block as well as for a real
// zero, so callers treat all of them as "off". The block is read again on each call, so a changed
// setting counts from the next click.
std::uint8_t HoldConfigByte(std::size_t offset) {
  std::uint8_t block[92] = {};
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr || link->GetConfigBlock(0, block) != 1 || offset >= sizeof block) return 0;
  return block[offset];
}

// The check covers both bytes: offset 90 is the last that fits, 91 gives 0. memcpy is used because
// the word need not be aligned in the block.
std::uint16_t HoldConfigWord(std::size_t offset) {
  std::uint8_t block[92] = {};
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr || link->GetConfigBlock(0, block) != 1 || offset + 2 > sizeof block) return 0;
  std::uint16_t value;
  std::memcpy(&value, block + offset, 2);
  return value;
}

std::wstring HoldSelfText(int n) { return GetDisplayLang().SelfDefineText(n); }

// The exchange is what stands before the first '|' or space: "ZCE|F|SR|501" gives "ZCE". Without
// either, find_first_of returns npos and the whole text is returned.
std::string PositionExchange(const korvane::TPositionData& p) {
  const std::string contract = FieldText(p.ContractNo);
  return contract.substr(0, contract.find_first_of("| "));
}

}  // namespace

// How a command closes: the price rule handed to the close default, the
// order type ('1' market), the check word of the extra part and the
// question asked first when configuration byte 87 is set.
struct THoldInfo::CloseRule {
  int priceRule = 1;
  bool market = false;
  std::uint32_t checkWord = 8;
  int question = 469;
  bool fixedValues = false;  // command 16: the values 3 and 0
};

// Items are only created here; their enabled state is set by UpdateMenuStates each time the menu
// opens. The menu keeps a plain pointer to this view, which MenuCommand casts back.
void THoldInfo::BuildMenu() {
  const TDisplayLang& lang = GetDisplayLang();
  menu_ = std::make_unique<TMenu>(keepLight_ != 0);
  for (const HoldMenuItem& item : kHoldMenu) {
    const std::wstring text = item.section != nullptr ? lang.GetText(item.section, item.text) : std::wstring();
    menu_->AddItem(item.column, -1, item.section == nullptr ? 1 : 0, text.c_str(), item.id);
  }
  menu_->Owner = this;
  menu_->OnCommand = &THoldInfo::MenuCommand;
}

void THoldInfo::MenuCommand(void* owner, const TMenuItem* item) {
  if (owner == nullptr || item == nullptr || item->separator != 0) return;
  auto* view = static_cast<THoldInfo*>(owner);
  // The menu is hidden before the command runs, since a command may open a dialog or wait in a
  // message box.
  if (view->menu_ != nullptr) view->menu_->Show(false);
  view->RunCommand(item->id);
}

// Returns the dialog kind, or 0 when the command has none and RunCommand must carry it out itself.
// Command 17 gives 26, 21 gives 30, and 28 gives 35 outside DCE and GFEX. RunCommand indexes
// kDialogSizes with kind - 25, so a new kind needs an entry there.
int THoldInfo::DialogKind(int id, const std::string& exchange) {
  switch (id) {
    case 10: return 25;
    case 17: case 18: case 19: case 20: case 21: return id - 17 + 26;
    case 24: return 31;
    case 25: return 32;
    case 26: case 27: case 28:
      // On DCE and GFEX these orders go out at once.
      return exchange == "DCE" || exchange == "GFEX" ? 0 : id - 26 + 33;
    default: return 0;
  }
}

const std::uint8_t* THoldInfo::GetSelectedPosition() const {
  // The page may have been replaced since it was shown (a hidden list takes
  // pages without showing them): the position is found by its identity.
  return FindPosition(kept_.Chosen(grid_ != nullptr ? grid_->CurrentRow : 0));
}

// Returns a pointer into page_, good only until the page is replaced. Code that lets the page
// change in between must search again by key, as AskAboutPosition does.
const std::uint8_t* THoldInfo::FindPosition(const std::string& key) const {
  if (key.empty()) return nullptr;
  // The smaller of the two counts is used, so a page that announces more records than it holds is
  // not read past its end.
  const std::uint32_t n = std::min<std::uint32_t>(page_.count, std::uint32_t(page_.records.size()));
  for (std::uint32_t r = 0; r < n; ++r) {
    const std::vector<std::uint8_t>& record = page_.records[r];
    // Grid rows count from 1 across the whole list: with page_.first 100, record 0 is row 101.
    // Total rows are skipped because they are sums and not positions that could be closed.
    if (record.size() < sizeof(korvane::TPositionData) || IsTotalRow(page_.first + int(r) + 1)) continue;
    if (PositionKey(record.data()) == key) return record.data();
  }
  return nullptr;
}

void THoldInfo::GetMessageData(unsigned int msg, void** out) {
  if (out == nullptr) return;
  *out = nullptr;
  // The receiver gets a pointer into the page, or null when nothing is selected or the chosen
  // position has left the list.
  if (msg == 1237) *out = const_cast<std::uint8_t*>(GetSelectedPosition());
}

// ---- Clicks ---------------------------------------------------------------------------

void THoldInfo::OnCellClick(std::int64_t packedCell) {
  // The row is in the low 32 bits and the column in the high 32: 0x0000000200000005 is row 5,
  // column 2. Row 0 is the header, where a click sorts.
  const std::int32_t row = std::int32_t(std::uint32_t(packedCell));
  const std::int32_t column = std::int32_t(std::uint64_t(packedCell) >> 32);
  if (row > 0) {
    if (IsTotalRow(row)) return;
    SendSelection(GetRowData(row));
    return;
  }
  if (row != 0 || column < 0) return;
  const int id = GetColumnId(column);
  const int field = SortFieldOf(id);
  // A negative field marks a column that has no sort, and the click is ignored.
  if (field < 0) return;
  SortByHeader(sortColumn_, prevSortColumn_, sortToggled_, column, id, field);
  // Refilling from the current top row keeps the list where it was scrolled.
  FillRows(GetTopRow());
}

void THoldInfo::SendSelection(const std::uint8_t* row) {
  korvane::IClientLink* link = TradeLink();
  korvane::IMainShellApi* shell = GetDisplayGlobals().mainShell;
  if (row == nullptr || link == nullptr || shell == nullptr) return;
  korvane::TPositionData p;
  // The record is a plain byte buffer, so it is copied into the structure before its fields are
  // read.
  std::memcpy(&p, row, sizeof p);
  const std::string contract = FieldText(p.ContractNo);
  const korvane::TContractEntry* entry = nullptr;
  // Nothing is sent for a contract ClientLink cannot find, because its commodity type decides the
  // quantity below.
  if (link->GetContracts("", contract.c_str(), &entry, 1, false) != 1 || entry == nullptr) return;
  const char type = entry->Commodity != nullptr ? entry->Commodity->Core.CommodityType : '\0';
  // For types 'S' and 'M' qty is PositionQty, for others PositionNumber2. A contract without a
  // commodity has type 0 and takes the second way; posqyt carries PositionQty in either case.
  const std::int32_t qty = type == 'S' || type == 'M' ? p.PositionQty : p.PositionNumber2;
  char text[512];
  std::snprintf(text, sizeof text, "contractid=%s;hedge=%c;qty=%d;direct=%c;posno=%s;posqyt=%d;userno=%s;sign=%s;",
                contract.c_str(), p.Hedge != 0 ? p.Hedge : 'N', qty, p.Direct, FieldText(p.PositionNo).c_str(),
                p.PositionQty, FieldText(p.UserNo).c_str(), FieldText(p.Sign).c_str());
  shell->SendCommand(static_cast<TView*>(this), "TradeViews", "SynPos", text);
  std::snprintf(text, sizeof text, "contractid=%s;", contract.c_str());
  shell->SendCommand(static_cast<TView*>(this), "TradeViews", "PosContract", text);
}

void THoldInfo::OnCellDblClick(std::int64_t packedCell) {
  const std::int32_t row = std::int32_t(std::uint32_t(packedCell));
  // Byte 63 of the configuration switches closing by double click on, and byte 64 puts a question
  // before it. With byte 87 set too, Close asks its own question afterwards.
  if (row <= 0 || IsTotalRow(row) || HoldConfigByte(63) == 0) return;
  const std::uint8_t* record = GetRowData(row);
  if (record == nullptr) return;
  if (HoldConfigByte(64) != 0 && (record = AskAboutPosition(record, 134)) == nullptr) return;
  ClosePosition(record, 1, 1);
}

const std::uint8_t* THoldInfo::AskAboutPosition(const std::uint8_t* row, int text) {
  // The key and a copy of the record are taken before the message box opens. The page may be
  // refilled while it waits, which leaves row dangling, so callers must go on with the returned
  // pointer and not with the one they passed in.
  const std::string key = PositionKey(row);
  korvane::TPositionData p;
  std::memcpy(&p, row, sizeof p);
  const int answer = ShowMessageBox(GetOwnerForm(), HoldSelfText(47).c_str(), HoldSelfText(text).c_str(), 1, 0, 0);
  // Answers 1 and 4 mean no. Null therefore stands both for a refusal and for a position that is
  // gone, and callers send nothing either way.
  if (answer == 1 || answer == 4) return nullptr;
  const std::uint8_t* now = FindPosition(key);
  if (now == nullptr)
    LogLine("position %s %c of %s left the list while its question was open: nothing sent",
            FieldText(p.ContractNo).c_str(), p.Direct, FieldText(p.UserNo).c_str());
  return now;
}

// ---- The menu -------------------------------------------------------------------------

bool THoldInfo::FilterUserAllowed(const MenuEntry& entry) const {
  // An added item is allowed when its rights id is among the 16 rights of the filtered account's
  // login. Without a filter, a link or a known login the answer is no.
  std::string user, sign;
  korvane::IClientLink* link = TradeLink();
  if (!hasFilter_ || link == nullptr || !FilterAccount(filter_, user, sign)) return false;
  const korvane::TLoginInfo* login = nullptr;
  if (link->GetLogins(user.c_str(), sign.c_str(), &login, 1, false) != 1 || login == nullptr) return false;
  std::uint32_t rights[16];
  std::memcpy(rights, login->Rights, sizeof rights);
  return std::find(std::begin(rights), std::end(rights), std::uint32_t(entry.rightsId)) != std::end(rights);
}

bool THoldInfo::ClearGroupAllowed() const {
  korvane::IClientLink* link = TradeLink();
  // Needs function right 0x20, the single-account view and at least one position in the list. The
  // user type of the login is checked last.
  if (link == nullptr || (link->GetFunctionRights() & 0x20) == 0 || multiAccount_ || standAlone_ || page_.total <= 0)
    return false;
  const korvane::TLoginInfo* login = nullptr;
  if (link->GetLogins("", "", &login, 1, true) != 1 || login == nullptr) return false;
  return login->UserType != 't';
}

void THoldInfo::UpdateMenuStates() {
  if (menu_ == nullptr) return;
  const std::uint8_t* row = GetSelectedPosition();
  // Without a selected row p stays zeroed and the exchange empty; the enabled lambda refuses the
  // commands that need a position before it looks at either.
  korvane::TPositionData p{};
  if (row != nullptr) std::memcpy(&p, row, sizeof p);
  const korvane::TCommodityEntry* commodity = row != nullptr ? GetCommodityInfo(p.ContractNo) : nullptr;
  const char type = commodity != nullptr ? commodity->Core.CommodityType : '\0';
  const char display = commodity != nullptr ? commodity->Core.CoverMode : '\0';
  const std::string exchange = row != nullptr ? PositionExchange(p) : std::string();
  korvane::IClientLink* link = TradeLink();
  const bool tradeRight = link != nullptr && (link->GetFunctionRights() & 0x2) != 0;
  const bool coverMode = display == 'C' || display == 'T';
  const bool option = type == 'O' && coverMode;
  auto enabled = [&](int id) {
    // The order of these tests matters. Column setup, sizing, export and the group clear work on
    // the whole list, so they are decided before the missing row or the group view can refuse
    // them.
    if (id == 4 || id == 5 || id == 6) return true;
    if (id == 29) return ClearGroupAllowed();
    if (id >= 8 && id <= 24 && viewType_ == kGroups) return false;
    if (row == nullptr) return false;
    if (id >= 11 && id <= 14) return tradeRight;
    switch (id) {
      case 21: return type == 'F' && (exchange == "ZCE" || exchange == "DCE" || exchange == "GFEX");
      case 18: return p.PrePositionQty > 0 && (exchange == "SHFE" || exchange == "INE");
      // The type is tested against zero as well, because strchr finds the terminating zero and an
      // unknown commodity would otherwise pass.
      case 24: return p.Hedge == 'T' && std::strchr("FOPZ", type) != nullptr && type != '\0' && coverMode;
      case 25: case 26: return option && p.Direct == 'B';
      case 27: case 28: {
        const bool onExchange = exchange == "DCE" || exchange == "SHFE" || exchange == "GFEX";
        // Command 27 is for a bought option and 28 for a sold one, so at most one of them is
        // enabled for a position.
        return option && onExchange && p.Direct == (id == 27 ? 'B' : 'S');
      }
      default: return true;
    }
  };
  for (const auto& [column, items] : menu_->Columns())
    for (const TMenuItem& item : items)
      if (item.separator == 0 && item.id < kHoldFirstAddedId) menu_->SetItemState(column, item.id, enabled(item.id));
  // Added items depend on the rights of the filtered account and not on the selected row, which is
  // why the loop above leaves out ids from 48 on.
  for (const auto& [id, entry] : menuEntries_) menu_->SetItemState(0, id, FilterUserAllowed(entry));
}

// Reports the state left by the last UpdateMenuStates, so it can lag behind the selection. An id
// that is not in the menu counts as disabled.
bool THoldInfo::CommandEnabled(int id) const {
  if (menu_ == nullptr) return false;
  for (const auto& [column, items] : menu_->Columns())
    for (const TMenuItem& item : items)
      if (item.separator == 0 && item.id == id) return item.enabled != 0;
  return false;
}

void THoldInfo::OnContextMenu(std::int64_t, int x, int y) {
  if (menu_ == nullptr) return;
  // The states are refreshed before the menu shows, as the selection, the filter or the rights may
  // have changed since it was last open.
  UpdateMenuStates();
  GridScreenPoint(x, y);
  menu_->SetPos(x, y);
  menu_->Show(true);
}

void THoldInfo::OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) {
  switch (msg) {
    case korvane::kViewMsgAddMenuItem: {
      const auto* item = reinterpret_cast<const korvane::TViewMenuItem*>(object);
      if (item == nullptr || item->Text == nullptr || menu_ == nullptr) return;
      const bool separator = std::wcscmp(item->Text, L"-") == 0;
      // A separator uses up no number: if menuAdded_ is 0, the texts "A", "-", "B" get the ids 48,
      // 38 and 49.
      const int id = separator ? kHoldSeparatorId : kHoldFirstAddedId + menuAdded_++;
      menu_->AddItem(0, 3, separator ? 1 : 0, separator ? L"" : item->Text, id);
      if (!separator) menuEntries_[id] = MenuEntry{item->ViewKind, item->Text, item->Callback, item->RightsId};
      return;
    }
    case korvane::kViewMsgSelectKey: {
      // A row (its leading text is its key) to select at the next refresh;
      // none forgets the one remembered.
      const char* leading = reinterpret_cast<const char*>(data);
      hasWanted_ = leading != nullptr;
      // The text is copied, at most 51 bytes of it, because it is needed only at a later refresh.
      wantedLeading_ = leading != nullptr ? std::string(leading, strnlen(leading, 51)) : std::string();
      return;
    }
    case korvane::kViewMsgMultiAccount:
      // Both flags follow the same value, and either one makes ClearGroupAllowed refuse.
      multiAccount_ = object != 0;
      standAlone_ = object != 0;
      ApplyConfigColumns();
      ResetScroll();
      filterSummary_.clear();
      RebuildUserList(false);
      ApplyFilter();
      RedrawLater();
      return;
    default:
      TDataInfo::OnMessage(msg, data, object);
  }
}

void THoldInfo::RunAddedItem(int id) {
  auto found = menuEntries_.find(id);
  if (found == menuEntries_.end() || found->second.callback == nullptr) return;
  // The callback gets null when no position is selected, and otherwise a pointer into the page
  // that it must not keep.
  found->second.callback(id, found->second.text.c_str(), GetSelectedPosition());
}

void THoldInfo::RunCommand(int id) {
  // Commands for the whole list come first, since they must work with an empty selection. From
  // here down a command needs a selected position.
  if (id == 4) return ShowColumnSetup();
  if (id == 5) return AutoSizeColumns();
  if (id == 6) return Export();
  if (id == 29) return ClearGroupOrders();
  if (id >= kHoldFirstAddedId) return RunAddedItem(id);
  if (id >= 8 && id <= 28 && viewType_ == kGroups) return;
  const std::uint8_t* row = GetSelectedPosition();
  if (row == nullptr) return;
  korvane::TPositionData p;
  std::memcpy(&p, row, sizeof p);
  // Kind 0 falls through to the switch: command 26 on SHFE opens dialog 33, but on DCE it goes on
  // to SendExchangeOrder.
  if (const int kind = DialogKind(id, PositionExchange(p)); kind != 0) {
    const DialogSize& size = kDialogSizes[kind - 25];
    // The dialog copies the row: the page may be refilled while it shows.
    ShowHoldMenu(this, this, kind, row, size.width, size.height, keepLight_);
    return;
  }
  switch (id) {
    case 8: ClosePosition(row, 1, 1); return;
    case 9: case 22: case 23: {
      CloseRule rule;
      // Command 22 always takes rule 2 and 23 rule 3, while 9 takes the rule set in the
      // configuration. Rule 3 is the market close, so command 9 sends a market order too when the
      // word at 68 is 3.
      rule.priceRule = id == 22 ? 2 : id == 23 ? 3 : HoldConfigWord(68);
      rule.market = rule.priceRule == 3;
      rule.checkWord = 9;
      rule.question = 314;
      Close(row, 1, rule);
      return;
    }
    // The ids 11, 12 and 13 become the modes 0, 1 and 2.
    case 11: case 12: case 13: ShowCloudStopLoss(id - 11); return;
    case 14:
      if (korvane::IAutoOrderAPI* orders = GetDisplayGlobals().autoOrder) orders->ShowTimedOrderWin(row);
      return;
    case 15: {
      CloseRule rule;
      rule.priceRule = 2;
      Close(row, 1, rule);
      return;
    }
    case 16: {
      CloseRule rule;
      // priceRule keeps its default without effect, because fixedValues makes Close skip
      // GetCloseOrderDefault.
      rule.market = true;
      rule.fixedValues = true;
      Close(row, 1, rule);
      return;
    }
    // Commands 26 to 28 get this far only on DCE and GFEX; elsewhere DialogKind has already sent
    // them to a dialog.
    case 26: SendExchangeOrder('6'); return;
    case 27: SendExchangeOrder('F'); return;
    case 28: SendExchangeOrder('G'); return;
    default: return;
  }
}

// ---- Closing --------------------------------------------------------------------------

bool THoldInfo::ClosePosition(const std::uint8_t* row, int divisor, int priceRule) {
  CloseRule rule;
  rule.priceRule = priceRule;
  rule.market = priceRule == 3;
  return Close(row, divisor, rule);
}

bool THoldInfo::Close(const std::uint8_t* row, int divisor, const CloseRule& rule) {
  // Closes PositionQty / divisor of the position. True means the parts were handed to InsertOrder,
  // not that the exchange took them; false means nothing was sent.
  if (row == nullptr || divisor <= 0) return false;
  const auto quantityOf = [divisor](const std::uint8_t* r) {
    korvane::TPositionData p;
    std::memcpy(&p, r, sizeof p);
    // The division rounds down: 7 by 2 closes 3, and 1 by 2 gives 0, which is refused with a
    // message.
    return p.PositionQty / divisor;
  };
  const auto refuseNoQuantity = [this]() {
    ShowMessageBox(GetOwnerForm(), HoldSelfText(47).c_str(), HoldSelfText(121).c_str(), 0, 0, 0);
    return false;
  };
  if (quantityOf(row) <= 0) return refuseNoQuantity();
  // The order is built from the position as it is once the question is
  // answered: a fill meanwhile changed its quantity.
  if (HoldConfigByte(87) != 0) {
    row = AskAboutPosition(row, rule.question);
    if (row == nullptr) return false;
    // Checked a second time because the position found after the question may have shrunk to
    // nothing while it was open.
    if (quantityOf(row) <= 0) return refuseNoQuantity();
  }
  korvane::TPositionData p;
  std::memcpy(&p, row, sizeof p);
  korvane::TOrderInsertReq request;
  MakeOrderReqFromPos(row, 'C', &request);
  // A close trades the other side: a bought position is sold and any other bought. Side and
  // quantity are set after MakeOrderReqFromPos so that they replace what it wrote.
  request.Direct = p.Direct == 'B' ? 'S' : 'B';
  request.OrderQty = p.PositionQty / divisor;
  if (rule.market) request.OrderType = '1';
  std::int32_t value = 0, result = 0;
  if (rule.fixedValues) {
    value = 3;
  } else {
    // Called once the side, quantity and order type are in the request, which it receives together
    // with the price rule.
    result = GetCloseOrderDefault(request, rule.priceRule, &value);
  }
  std::uint8_t extra[72] = {};
  std::memcpy(extra + 4, &rule.checkWord, 4);  // the send flags' place in the extended request
  // The parts reuse one request and differ only in offset and quantity. SplitClose works on the
  // copy p, so the page is no longer needed here.
  for (const ClosePart& part : SplitClose(p, request.OrderQty)) {
    request.Offset = part.offset;
    request.OrderQty = part.qty;
    GetDataView().InsertOrder(request, value, result, extra, false);
  }
  return true;
}

std::vector<THoldInfo::ClosePart> THoldInfo::SplitClose(const korvane::TPositionData& position, std::int32_t qty) {
  // Splits a close into earlier and today's quantity where the two are closed with different
  // offsets. With 10 held, 4 of them from earlier days, closing 7 gives 'C' 4 and 'T' 3. Asking
  // for 12 gives 4 and 6, never more than is held.
  if (qty <= 0) return {};
  const std::string contract = FieldText(position.ContractNo);
  const std::string exchange = PositionExchange(position);
  const korvane::TCommodityEntry* commodity = GetCommodityInfo(contract.c_str());
  const bool separate = exchange == "SHFE" || exchange == "INE" ||
                        (commodity != nullptr && commodity->Core.CoverMode == 'T');
  if (!separate) return {{'C', qty}};
  // The row's quantity from earlier days; the rest was opened today.
  const std::int32_t held = std::max<std::int32_t>(position.PositionQty, 0);
  // Limiting this to held keeps held - earlier from going negative. Held itself is at least 0, as
  // clamp requires its lower bound not to exceed the upper.
  const std::int32_t earlier = std::clamp<std::int32_t>(position.PrePositionQty, 0, held);
  const std::int32_t fromEarlier = std::min(qty, earlier);
  const std::int32_t fromToday = std::min(qty - fromEarlier, held - earlier);
  std::vector<ClosePart> parts;
  if (fromEarlier > 0) parts.push_back({'C', fromEarlier});
  if (fromToday > 0) parts.push_back({'T', fromToday});
  return parts;
}

void THoldInfo::ShowCloudStopLoss(int mode) {
  korvane::IAutoOrderAPI* orders = GetDisplayGlobals().autoOrder;
  const std::uint8_t* row = GetSelectedPosition();
  if (orders == nullptr || row == nullptr || viewType_ == kGroups) return;
  korvane::TPositionData p;
  std::memcpy(&p, row, sizeof p);
  korvane::TStopPosition record{};
  std::memcpy(record.UserNo, p.UserNo, 20);
  std::memcpy(record.Sign, p.Sign, 20);
  std::memcpy(record.ContractNo, p.ContractNo, 100);
  record.Direct = p.Direct;
  record.Hedge = p.Hedge;
  const std::int32_t held = p.PositionQty;  // a copy: the record is packed
  // A negative quantity becomes 0; converted directly to unsigned it would turn into a huge
  // number.
  record.PositionQty = std::uint32_t(std::max(held, 0));
  orders->ShowCloudStopLossWin(&record, mode);
}

// Sends the whole position in its own direction, unlike Close, which reverses it. It asks no
// question and passes no extra part.
void THoldInfo::SendExchangeOrder(char orderType) {
  const std::uint8_t* row = GetSelectedPosition();
  if (row == nullptr) return;
  korvane::TPositionData p;
  std::memcpy(&p, row, sizeof p);
  korvane::TOrderInsertReq request;
  MakeOrderReqFromPos(row, 'N', &request);
  request.OrderType = orderType;
  request.Direct = p.Direct;
  request.OrderQty = p.PositionQty;
  GetDataView().InsertOrder(request, 0, 0, nullptr, false);
}

void THoldInfo::ClearGroupOrders() {
  korvane::IClientLink* link = TradeLink();
  // The permission is tested again here, since the menu's state may be older than the current
  // rights and list.
  if (link == nullptr || !hasFilter_ || !ClearGroupAllowed()) return;
  std::uint8_t record[23] = {};
  std::string text;
  if (filter_.Kind == 0) {
    text = "^" + FieldText(filter_.User) + "^";
    record[21] = 'm';
  } else {
    text = "^" + FieldText(filter_.Group) + "^";
    record[21] = 'B';
  }
  // The text takes bytes 0 to 19 and byte 20 stays zero as its end, before the kind at 21. With
  // the two '^' a name can have 18 characters; a longer one is refused, because a shortened name
  // could match another group.
  if (text.size() > 20) {
    LogLine("group orders not cleared: \"%s\" does not fit the request", text.c_str());
    return;
  }
  std::memcpy(record, text.data(), text.size());
  record[22] = 2;
  link->BatchOrderGroupClear(record);
}

void THoldInfo::Export() {
  std::wstring path;
  // A cancelled dialog and an empty path both end the export without a file.
  if (!ChooseSaveFile(GetOwnerForm(), title_.c_str(), path, L".csv;.txt") || path.empty()) return;
  ExportTo(path);
}

bool THoldInfo::ExportTo(const std::wstring& path) { return ExportTableTo(TableName(), path, 0, "positions"); }

}  // namespace tradeviews
