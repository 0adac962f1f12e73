// The order lists' menu, row actions, view messages, the quick price change
// and the makers the factory and the main window call.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "CellText.h"
#include "DataView.h"
#include "DisplayLang.h"
#include "Factory.h"
#include "FastModify.h"
#include "Globals.h"
#include "GridCtrl.h"
#include "KitBuild.h"
#include "ModifyDialogs.h"
#include "OrderActions.h"
#include "OrderInfo.h"
#include "SpinEdits.h"
#include "Startup.h"
#include "UserFilter.h"
#include "korvane/AutoOrderApi.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/vorn/VCMenu.h"

namespace tradeviews {

namespace {

using korvane::TOrderData;

bool OrderCancellable(const std::uint8_t* row) {
  if (row == nullptr) return false;
  const char state = char(row[kOrderRowState]);
  return state != 0 && std::strchr("24578CDE", state) != nullptr && row[kOrderRowLocked] != 'Y';
}

char OrderStateOf(const std::uint8_t* row) { return row != nullptr ? char(row[kOrderRowState]) : 0; }

std::uint32_t OrderIdOfRow(const std::uint8_t* row) {
  std::uint32_t id = 0;
  if (row != nullptr) std::memcpy(&id, row + kOrderRowId, 4);
  return id;
}

std::wstring OrderText(int n) { return GetDisplayLang().SelfDefineText(n); }

}  // namespace

// Routes the menu's commands and the editors' events to the view.
class TOrderInfo::MenuSink : public VCCallback {
 public:
  explicit MenuSink(TOrderInfo* view) : view_(view) {}
  void OnCommand(void*, unsigned int id) { view_->RunCommand(id); }
  void OnCancelAllClick(void*, unsigned short, int, int) {
    if (view_->page_.total > 0) view_->RunCommand(1);
  }
  void OnEditorLeft(void*) { view_->CommitPriceEdit(); }
  static void OnFractionLeft(void* owner, korvane::kit::TFractEdit*) {
    static_cast<TOrderInfo*>(owner)->CommitPriceEdit();
  }
  static void OnSpin(void* owner, korvane::kit::TNumberEdit*, unsigned short, short delta) {
    static_cast<TOrderInfo*>(owner)->StepPriceEdit(delta);
  }

 private:
  TOrderInfo* view_;
};

void TOrderInfo::BuildMenu() {
  const TDisplayLang& lang = GetDisplayLang();
  menu_ = std::make_unique<VCMenu>(nullptr, VC_MENUTEMP_0);
  if (IsConditionList()) {
    for (int i = 0; i < 4; ++i) menu_->InsertMenu(-1, lang.GetText(L"ConditionMenu", i).c_str(), unsigned(31 + i));
    for (int i = 5; i < 8; ++i) menu_->InsertMenu(-1, lang.GetText(L"ConditionMenu", i).c_str(), unsigned(30 + i));
    menu_->InsertMenu(-1, L"-", 38);
    menu_->InsertMenu(-1, lang.GetText(L"OrderMenu", 4).c_str(), 4);
    menu_->InsertMenu(-1, OrderText(51).c_str(), 5);
    menu_->InsertMenu(-1, lang.GetText(L"HoldMenu", 5).c_str(), 6);
  } else {
    menu_->InsertMenu(-1, lang.GetText(L"OrderMenu", 0).c_str(), 0);
    menu_->InsertMenu(-1, lang.GetText(L"OrderMenu", 1).c_str(), 1);
    menu_->InsertMenu(-1, OrderText(233).c_str(), 40);
    menu_->InsertMenu(-1, OrderText(232).c_str(), 39);
    menu_->InsertMenu(-1, lang.GetText(L"OrderMenu", 4).c_str(), 4);
    menu_->InsertMenu(-1, OrderText(51).c_str(), 5);
    if (!IsSubOrderList()) menu_->InsertMenu(-1, lang.GetText(L"HoldMenu", 5).c_str(), 6);
  }
  menuSink_ = std::make_unique<MenuSink>(this);
  menu_->SetOnCommand(menuSink_.get(), static_cast<VCOnMenuCommand>(&MenuSink::OnCommand));
  ApplyMenuSkin(menu_.get());
  auto* sink = static_cast<VCCallback*>(menuSink_.get());
  if (cancelAll_ != nullptr) cancelAll_->SetOnClick(sink, static_cast<VCOnMouse>(&MenuSink::OnCancelAllClick));
  if (priceEdit_ != nullptr) {
    priceEdit_->SetOnKillFocus(sink, static_cast<VCOnNotify>(&MenuSink::OnEditorLeft));
    priceEdit_->WheelOwner = this;
    priceEdit_->OnWheel = &MenuSink::OnSpin;
  }
  if (fractEdit_ != nullptr) {
    fractEdit_->Owner = this;
    fractEdit_->OnChanged = &MenuSink::OnFractionLeft;
  }
}

// ---- Menu -------------------------------------------------------------------------------

void TOrderInfo::EnableMenuItems() {
  if (menu_ == nullptr) return;
  const std::uint8_t* row = SelectedRow();
  const char state = OrderStateOf(row);
  auto enable = [&](unsigned id, bool on) {
    const int index = menu_->GetMenuInd(id);
    if (index >= 0) menu_->SetEnabled(index, on ? 1 : 0);
  };
  if (IsConditionList()) {
    enable(31, row != nullptr && state == '2');
    enable(32, row != nullptr && state == 'D');
    enable(33, row != nullptr && state == '2');
    enable(34, row != nullptr && std::strchr("9ABFHI", state) == nullptr);
    for (unsigned id : {35u, 36u, 37u}) enable(id, true);
  } else {
    enable(0, OrderCancellable(row));
    enable(40, OrderCancellable(row));
    enable(1, page_.total > 0);
    enable(39, row != nullptr && state == 'D');
  }
  for (const auto& [id, entry] : menuEntries_) enable(unsigned(id), AddedItemAllowed(entry.rightsId));
}

bool TOrderInfo::AddedItemAllowed(std::int32_t rightsId) const {
  if (!hasFilter_) return false;
  std::string user, sign;
  if (!FilterAccount(filter_, user, sign)) return false;
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return false;
  const korvane::TLoginInfo* login = nullptr;
  if (link->GetLogins(user.c_str(), sign.c_str(), &login, 1, false) != 1 || login == nullptr) return false;
  std::uint32_t rights[16];
  std::memcpy(rights, login->Rights, sizeof rights);
  return std::find(std::begin(rights), std::end(rights), std::uint32_t(rightsId)) != std::end(rights);
}

void TOrderInfo::OnContextMenu(std::int64_t packedCell, int x, int y) {
  OnCellClick(packedCell);
  if (menu_ == nullptr) return;
  EnableMenuItems();
  int fx = 0, fy = 0;
  if (VLForm* form = GetOwnerForm()) form->GetPos(fx, fy);
  float cx = 0, cy = 0, gx = 0, gy = 0;
  GetFormPos(cx, cy);
  if (grid_ != nullptr) grid_->GetPos(gx, gy);
  menu_->Show(fx + int(cx + gx) + x, fy + int(cy + gy) + y);
}

void TOrderInfo::RunCommand(unsigned int id) {
  const std::uint8_t* row = SelectedRow();
  korvane::IClientLink* link = TradeLink();
  const std::uint32_t orderId = OrderIdOfRow(row);
  switch (id) {
    case 0: CancelSelected(OrderText(112).c_str()); return;
    case 1:
      if (TradeConfigByte82()) {
        const int answer = ShowMessageBox(GetOwnerForm(), OrderText(47).c_str(), OrderText(231).c_str(), 1, 0, 0);
        if (answer == 1 || answer == 4) return;
      }
      [[fallthrough]];
    case 37:
    case 35:
    case 36: {
      const std::uint8_t action = id == 35 ? 3 : id == 36 ? 4 : 0;
      std::uint8_t record[22] = {};
      std::memcpy(record, TableName(), strnlen(TableName(), 20));
      record[21] = action;
      if (link != nullptr) link->SendTable4200(record);
      return;
    }
    case 4: ShowColumnSetup(); return;
    case 5: AutoSizeColumns(); return;
    case 6: Export(); return;
    case 31:
      if (row != nullptr && link != nullptr) link->SuspendOrder(orderId);
      return;
    case 32:
      if (row != nullptr && link != nullptr) link->ResumeOrder(orderId);
      return;
    case 33: {
      const char state = OrderStateOf(row);
      if (row == nullptr || (state != '2' && state != 'D')) return;
      korvane::IAutoOrderAPI* autoOrder = GetDisplayGlobals().autoOrder;
      if (autoOrder == nullptr) {
        LogOnce("the server order change without AutoOrder");
        return;
      }
      autoOrder->ModifyServerOrder(row);
      return;
    }
    case 34:
      if (row != nullptr && link != nullptr) {
        std::uint32_t request = 0;
        link->CancelOrder(orderId, &request);
      }
      return;
    case 39:
      if (row != nullptr && OrderStateOf(row) == 'D' && link != nullptr) link->ResumeOrder(orderId);
      return;
    case 40:
      if (OrderCancellable(row)) ShowModifyOrder(row, this);
      return;
    default: break;
  }
  auto found = menuEntries_.find(int(id));
  if (id < 48 || found == menuEntries_.end() || found->second.callback == nullptr) return;
  if (menu_ == nullptr || menu_->GetMenuInd(id) < 0) return;
  found->second.callback(int(id), found->second.text.c_str(), row);
}

bool TOrderInfo::TradeConfigByte82() const {
  std::uint8_t block[256] = {};
  korvane::IClientLink* link = TradeLink();
  return link != nullptr && link->GetConfigBlock(0, block) == 1 && block[82] != 0;
}

void TOrderInfo::CancelSelected(const wchar_t* prompt) {
  const std::uint8_t* row = SelectedRow();
  if (row == nullptr) return;
  const std::string key = OrderKey(row);
  if (!ConfirmOrderAction(GetOwnerForm(), row, prompt)) return;
  row = OrderAfterQuestion(key, OrderIdOfRow(row));
  if (row == nullptr) return;
  // Confirmed once: the cancel itself asks nothing more.
  std::uint8_t request[21 + 4 + 4] = {};
  std::memcpy(request, row, 20);
  const std::int32_t count = 1;
  std::memcpy(request + 21, &count, 4);
  std::memcpy(request + 25, row + kOrderRowId, 4);
  if (korvane::IClientLink* link = TradeLink()) link->DeleteConditionOrders(request);
}

void TOrderInfo::OrderAction(int action, int prompt) {
  const std::uint8_t* row = SelectedRow();
  if (row == nullptr) return;
  const std::string key = OrderKey(row);
  if (!ConfirmOrderAction(GetOwnerForm(), row, OrderText(prompt).c_str())) return;
  row = OrderAfterQuestion(key, OrderIdOfRow(row));
  if (row == nullptr) return;
  const std::uint64_t value = std::uint64_t(OrderIdOfRow(row)) | (std::uint64_t(std::uint32_t(action)) << 32);
  if (korvane::IClientLink* link = TradeLink()) link->Req6120(&value);
}

// Pages that arrive while a question is open replace the rows (the modal
// loop runs them in, and the buffer a row pointer named is refilled): the
// order is found again by the identity taken before the question.
const std::uint8_t* TOrderInfo::OrderAfterQuestion(const std::string& key, std::uint32_t orderId) const {
  const std::uint8_t* row = FindOrder(key);
  if (row == nullptr) {
    LogLine("order %u left the list while its question was open: nothing sent", orderId);
    return nullptr;
  }
  if (!OrderCancellable(row)) {
    LogLine("order %u is in state %c since its question opened: nothing sent", orderId, OrderStateOf(row));
    return nullptr;
  }
  return row;
}

void TOrderInfo::Export() {
  std::wstring path;
  if (!ChooseSaveFile(GetOwnerForm(), title_.c_str(), path, L".csv;.txt") || path.empty()) return;
  ExportTo(path);
}

bool TOrderInfo::ExportTo(const std::wstring& path) {
  char gbk[2048] = {};
  if (path.empty() || WideToGbk(path.c_str(), gbk, sizeof gbk) == 0) {
    LogLine("orders not exported: the chosen path does not fit 2048 bytes");
    return false;
  }
  korvane::IClientLink* link = TradeLink();
  return link != nullptr && link->ExportTable(TableName(), gbk, 0) == 0;
}

// ---- Grid events --------------------------------------------------------------------------

void TOrderInfo::OnNotify(int type, std::int64_t a, std::int64_t b, std::int64_t c) {
  if (type == kGridScrolled) HidePriceEditor();
  TDataInfo::OnNotify(type, a, b, c);
}

void TOrderInfo::OnCellClick(std::int64_t packedCell) {
  const TCellKey key{std::int32_t(std::uint32_t(packedCell)), std::int32_t(std::uint64_t(packedCell) >> 32)};
  if (key.col < 0) return;
  const int id = GetColumnId(key.col);
  if (key.row == 0) {
    const int sortKey = SortKeyOf(id);
    if (sortKey < 0) return;
    if (id == sortColumn_) {
      sortFirst_ = !sortFirst_;
    } else {
      prevSortColumn_ = sortColumn_;
      sortColumn_ = id;
      sortFirst_ = true;
    }
    key_.SortColumn = sortKey;
    key_.SortDescending = sortFirst_ ? 1 : 0;
    if (grid_ != nullptr) grid_->SetSortMark(key.col, sortFirst_ ? 3 : 2);
    GetDataView().SendTableKey(key_);
    FillRows(0);
    return;
  }
  if (grid_ != nullptr) grid_->CurrentRow = key.row;
  const std::uint8_t* row = GetRowData(key.row);
  UpdateStatusText();
  RedrawLater();
  if (row == nullptr) return;
  if (id == 6 && !IsConditionList()) {
    BeginPriceEdit(key.row);
    return;
  }
  SendRowSelection(row);
}

void TOrderInfo::SendRowSelection(const std::uint8_t* row) {
  korvane::IMainShellApi* shell = GetDisplayGlobals().mainShell;
  if (shell == nullptr || row == nullptr) return;
  const auto& o = *reinterpret_cast<const TOrderData*>(row);
  const korvane::TOrderInsertReq& q = o.Insert;
  void* window = static_cast<TView*>(this);
  char text[400];
  std::snprintf(text, sizeof text, "orderid=%d;", o.OrderId);
  shell->SendCommand(window, "TradeViews", "ErrorText", text);
  char direct = q.Direct;
  if (q.Offset == 'C' || q.Offset == 'T') direct = direct == 'B' ? 'S' : direct == 'S' ? 'B' : direct;
  std::snprintf(text, sizeof text, "contractid=%s;hedge=%c;qty=%d;direct=%c;posno=;posqyt=;userno=%s;sign=%s;offset=%c;",
                FieldText(q.ContractNo).c_str(), q.Hedge != 0 ? q.Hedge : 'N', q.OrderQty, direct,
                FieldText(q.UserNo).c_str(), FieldText(q.Sign).c_str(), q.Offset);
  shell->SendCommand(window, "TradeViews", "SynOrder", text);
}

void TOrderInfo::OnCellDblClick(std::int64_t packedCell) {
  const std::int32_t row = std::int32_t(std::uint32_t(packedCell));
  if (row <= 0) return;
  if (grid_ != nullptr) grid_->CurrentRow = row;
  CancelSelected(OrderText(112).c_str());
}

// ---- View messages ------------------------------------------------------------------------

void TOrderInfo::OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) {
  switch (msg) {
    case korvane::kViewMsgUserText: {
      // The account of that number becomes the filter.
      const char* user = reinterpret_cast<const char*>(object);
      if (user == nullptr) return;
      korvane::TAccountFilterRecord record{};
      std::strncpy(record.User, user, sizeof record.User - 1);
      SetFilter(&record);
      RebuildSummary();
      return;
    }
    case korvane::kViewMsgCancelSide: CancelSelected(OrderText(112).c_str()); return;
    case 1228: OrderAction(0, 131); return;
    case 1229: OrderAction(1, 132); return;
    case 1230: OrderAction(2, 133); return;
    case korvane::kViewMsgAddMenuItem: {
      const auto* item = reinterpret_cast<const korvane::TViewMenuItem*>(object);
      if (item == nullptr || item->Text == nullptr || menu_ == nullptr) return;
      const bool separator = std::wcscmp(item->Text, L"-") == 0;
      const int id = 48 + menuAdded_;
      menu_->InsertMenu(4, item->Text, separator ? 38u : unsigned(id));
      if (!separator) menuEntries_[id] = MenuEntry{item->ViewKind, item->Text, item->Callback, item->RightsId};
      ++menuAdded_;
      return;
    }
    case korvane::kViewMsgRemoveMenuItem: {
      const auto* item = reinterpret_cast<const korvane::TViewMenuItem*>(object);
      if (item == nullptr || item->Text == nullptr || menu_ == nullptr) return;
      const int index = menu_->GetMenuInd(item->Text);
      if (index >= 0) menu_->DeleteMenu(index);
      for (auto it = menuEntries_.begin(); it != menuEntries_.end(); ++it) {
        if (it->second.text != item->Text) continue;
        menuEntries_.erase(it);
        break;
      }
      return;
    }
    case korvane::kViewMsgMultiAccount: {
      const bool flag = object != 0;
      multiAccount_ = flag;
      standAlone_ = flag || IsSubOrderList();
      MarkAvailable();
      RefreshHeader();
      ResetScroll();
      RefreshColumnLists();
      ApplyColumnWidths();
      summary_.clear();
      RebuildUsers();
      ApplyFilter();
      RedrawLater();
      return;
    }
    case korvane::kViewMsgRunRowCommand:
      if (page_.total > 0) RunCommand(1);
      return;
    case 1525: {
      // data: {user char[21], contract text from 21}.
      const char* record = reinterpret_cast<const char*>(data);
      if (record == nullptr) return;
      korvane::TAccountFilterRecord filter{};
      std::memcpy(filter.User, record, 20);
      hasFilter_ = true;
      filter_ = filter;
      RebuildUsers();
      ReleaseFilterRows(search_);
      wchar_t wide[101] = {};
      char contract[101] = {};
      std::memcpy(contract, record + 21, 100);
      MbToWide(contract, wide, 101, 936);
      std::wcsncpy(search_, wide, 48);
      search_[48] = L'\0';
      OnFilterChanged();
      return;
    }
    default: TDataInfo::OnMessage(msg, data, object);
  }
}

void TOrderInfo::GetMessageData(unsigned int msg, void** out) {
  if (out == nullptr) return;
  *out = msg == 1328 ? const_cast<std::uint8_t*>(SelectedRow()) : nullptr;
}

// ---- Quick price change -------------------------------------------------------------------

bool TOrderInfo::BeginPriceEdit(int gridRow) {
  if (IsConditionList() || grid_ == nullptr || priceEdit_ == nullptr || fractEdit_ == nullptr) return false;
  const std::uint8_t* row = GetRowData(gridRow);
  if (row == nullptr) return false;
  const auto& o = *reinterpret_cast<const TOrderData*>(row);
  if (std::strchr("245", o.OrderState) == nullptr || o.OrderState == 0 || o.Insert.OrderType == '8' ||
      o.StoreFlag == 'Y')
    return false;
  HidePriceEditor();
  editRow_.assign(row, row + sizeof(TOrderData));
  editOrderId_ = std::uint32_t(o.OrderId);
  const std::string contract = FieldText(o.Insert.ContractNo);
  GetPriceFormat(GetCommodityInfo(contract.c_str()), &editFormat_);
  const int column = ColumnPosition(6);
  const D2D_RECT_F cell = grid_->GetCellRect(TCellKey{gridRow, column < 0 ? 0 : column});
  VCBaseCtrl* editor;  // sized through VCBaseCtrl: the fraction editor lays its parts out
  if (editFormat_.fraction != 0 && editFormat_.precisionOrDenominator > 0) {
    const int denominator = editFormat_.precisionOrDenominator;
    fractEdit_->SetDenominator(denominator);
    fractEdit_->SetInteger(int(o.Insert.OrderPrice));
    fractEdit_->SetNumerator(int(std::lround((o.Insert.OrderPrice - int(o.Insert.OrderPrice)) * denominator)));
    editor = fractEdit_;
  } else {
    wchar_t text[260] = {};
    FormatPriceText(contract.c_str(), o.Insert.OrderPrice, text, 260, 0);
    priceEdit_->SetText(text);
    priceEdit_->AllowMinus = editFormat_.isSigned != 0;
    editor = priceEdit_;
  }
  editor->SetPos(cell.left, cell.top);
  editor->SetSize(std::max(cell.right - cell.left, 60.0f), cell.bottom - cell.top);
  editor->Show();
  shownEditor_ = editor;
  if (editor == priceEdit_ && GetOwnerForm() != nullptr) priceEdit_->SetFocus();
  return true;
}

bool TOrderInfo::PriceEditShown() const { return shownEditor_ != nullptr; }

std::wstring TOrderInfo::PriceEditText() const { return PriceEditorText(shownEditor_, fractEdit_, priceEdit_); }

void TOrderInfo::SetPriceEditText(const std::wstring& text) {
  if (shownEditor_ == fractEdit_ && fractEdit_ != nullptr) {
    const std::size_t plus = text.find(L'+');
    fractEdit_->SetInteger(std::wcstol(text.c_str(), nullptr, 10));
    fractEdit_->SetNumerator(plus == std::wstring::npos ? 0 : int(std::wcstol(text.c_str() + plus + 1, nullptr, 10)));
  } else if (priceEdit_ != nullptr) {
    priceEdit_->SetText(text.c_str());
  }
}

void TOrderInfo::StepPriceEdit(int delta) {
  if (shownEditor_ != priceEdit_ || priceEdit_ == nullptr || delta == 0 || editRow_.empty()) return;
  const auto& o = *reinterpret_cast<const TOrderData*>(editRow_.data());
  const std::string contract = FieldText(o.Insert.ContractNo);
  const double tick = GetCommodityRatio(contract.c_str());
  double value = std::wcstod(PriceEditText().c_str(), nullptr);
  value += delta > 0 ? tick : -tick;
  if (value < 0 && editFormat_.isSigned == 0) value = 0;
  // The contract's decimals come from its tick's own text.
  int decimals = 0;
  const std::string step = FixedText(tick, 10);
  const std::size_t point = step.find('.');
  if (point != std::string::npos) {
    const std::size_t last = step.find_last_not_of('0');
    decimals = last > point ? int(last - point) : 0;
  }
  priceEdit_->SetText(FixedWide(value, decimals).c_str());
}

void TOrderInfo::HidePriceEditor() {
  if (shownEditor_ == nullptr) return;
  VLCtrl* editor = shownEditor_;
  shownEditor_ = nullptr;  // before Hide: losing the focus must not commit
  editor->Hide();
}

void TOrderInfo::CommitPriceEdit() {
  if (shownEditor_ == nullptr || editRow_.empty()) return;
  const bool fraction = shownEditor_ == fractEdit_;
  const std::wstring text = PriceEditText();
  HidePriceEditor();
  TOrderData row;
  std::memcpy(&row, editRow_.data(), sizeof row);
  double price;
  if (fraction) {
    price = FractionEditValue(text, editFormat_.precisionOrDenominator);
  } else {
    price = std::wcstod(text.c_str(), nullptr);
  }
  if (std::fabs(price - row.Insert.OrderPrice) < 1e-10) return;
  if (!ConfirmFastModify(row, price, GetOwnerForm())) return;
  korvane::TOrderInsertReq insert = row.Insert;
  insert.OrderPrice = price;
  if (SendOrderModify(insert, std::uint32_t(row.OrderId)) != 0) {
    LogLine("order %d: the price change was not sent", row.OrderId);
    ShowMessageBox(GetOwnerForm(), OrderText(47).c_str(), GetDisplayLang().Text(991).c_str(), 0, 0, 0);
  }
}

// ---- Makers -------------------------------------------------------------------------------

namespace {

// The shared parameter container each order list is refreshed with: 1
// orders, 2 working orders, 14 condition orders, 15 stop orders.
korvane::TContainer* OrderContainer(int viewType) {
  return &GetParamContainers().container[viewType == 9 ? 1 : viewType == 10 ? 2 : viewType];
}

TDataInfo* MakeOrderList(int factoryType, std::uint8_t keepLight, korvane::GridClickCallback, std::uint8_t standAlone) {
  int viewType;
  switch (factoryType) {
    case korvane::kViewOrders: viewType = 9; break;
    case korvane::kViewWorkingOrders: viewType = 10; break;
    case korvane::kViewConditionOrders: viewType = 14; break;
    case korvane::kViewStopOrders: viewType = 15; break;
    default: return nullptr;
  }
  auto* view = new TOrderInfo(viewType, keepLight, false);
  if (factoryType == korvane::kViewOrders && standAlone != 0) view->SetStandAlone(true);
  view->UpdateRows(OrderContainer(viewType));
  return view;
}

template <int ViewType>
VLCtrlZone* MakeOrderWindow(int group) {
  auto* view = new TOrderInfo(ViewType, 0, true);
  view->SetZoneName(ViewType == 9 ? L"OrderInfo" : L"PendInfo");
  view->SetStandAlone(true);
  view->UpdateRows(OrderContainer(ViewType));
  GetDataView().AddView(view);
  view->SetLinkGroup(group, &LinkHandlerViews);
  return view;
}

}  // namespace

void RegisterOrderViews() {
  for (int type : {korvane::kViewOrders, korvane::kViewWorkingOrders, korvane::kViewConditionOrders,
                   korvane::kViewStopOrders})
    SetViewMaker(type, &MakeOrderList);
  SetFrameMaker(994, &MakeOrderWindow<9>);
  SetFrameMaker(1001, &MakeOrderWindow<10>);
}

}  // namespace tradeviews
