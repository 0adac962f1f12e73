#include "AutoOrder.h"

#include <cstring>

#include "ContractCodes.h"
#include "Globals.h"
#include "Log.h"
#include "Palette.h"
#include "Startup.h"
#include "Texts.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/VornLib.h"

namespace autoorder {

namespace {

// Offsets of the order record (TOrderData) that ModifyServerOrder reads.
constexpr std::size_t kOrderContract = 42;
constexpr std::size_t kOrderStrategyType = 227;
constexpr std::size_t kOrderId = 358;
// Of the login record (TLoginInfo).
constexpr std::size_t kLoginGateway = 83;
constexpr std::size_t kLoginState = 115;
constexpr std::size_t kLoginFlag = 203;

void CopyText(char* out, std::size_t size, const char* text) {
  std::memset(out, 0, size);
  if (text != nullptr) std::strncpy(out, text, size - 1);
}

// A text field of a record, cut at its size.
std::string FieldText(const void* record, std::size_t offset, std::size_t size) {
  const char* p = static_cast<const char*>(record) + offset;
  return std::string(p, strnlen(p, size));
}

// A condition-kind window: its first show places it, a later one brings it
// back only when it is hidden (a shown one stays as it is).
void ShowConditionWindow(ConditionRole* window, bool& firstShow) {
  if (firstShow) {
    firstShow = false;
    window->ShowWin();
  } else if (!window->IsShown()) {
    window->ToggleShow();
  }
}

}  // namespace

AutoOrder& TheAutoOrder() {
  static AutoOrder object;
  return object;
}

korvane::IAutoOrderAPI* AutoOrderApi() { return static_cast<korvane::IAutoOrderAPI*>(&TheAutoOrder()); }

VLForm* AutoOrder::MainForm() const {
  korvane::IMainShellApi* shell = GetServices().mainShell;
  return shell != nullptr ? shell->GetMainForm() : nullptr;
}

bool AutoOrder::TradeLoginChecked() const {
  korvane::IMainShellApi* shell = GetServices().mainShell;
  return shell != nullptr && shell->CheckTradeLogin();
}

char AutoOrder::ListedCommodityType(const char* contract) const {
  korvane::IClientLink* link = GetServices().clientLink;
  if (link == nullptr || contract == nullptr || contract[0] == 0) return 0;
  const korvane::TContractEntry* entry = nullptr;
  if (link->GetContracts("", contract, &entry, 1, false) <= 0 || entry == nullptr) return 0;
  if (entry->Commodity == nullptr) return 0;
  const char type = entry->Commodity->Core.CommodityType;
  return type != 0 ? type : '?';
}

std::string AutoOrder::CurrentContract() const {
  std::lock_guard<std::mutex> guard(StateLock());
  return currentContract_;
}

// ---- IAutoOrderAPI ------------------------------------------------------------

void AutoOrder::SetCurrentUser(const char* userNo, const char* sign) {
  korvane::IClientLink* link = GetServices().clientLink;
  if (userNo == nullptr || link == nullptr) return;
  const void* found = nullptr;
  if (link->GetUsers(userNo, sign, &found, 1, false) <= 0 || found == nullptr) return;
  const auto* record = static_cast<const korvane::TUserRecord*>(found);
  if (std::strncmp(record->User, userNo, sizeof(record->User)) != 0) return;  // ClientLink knows no such user
  korvane::TAutoOrderUser user{};
  CopyText(user.UserNo, sizeof(user.UserNo), FieldText(record->User, 0, sizeof(record->User)).c_str());
  const std::string name = FieldText(record->Name, 0, sizeof(record->Name));
  CopyText(user.UserName, sizeof(user.UserName), name.empty() ? user.UserNo : name.c_str());
  CopyText(user.Sign, sizeof(user.Sign), FieldText(record->Sign, 0, sizeof(record->Sign)).c_str());
  if (auto* w = Slot<ConditionRole>(Window::kCondition)) w->SetAccount(user);
  if (auto* w = Slot<FastOrderRole>(Window::kFastOrder)) w->SetUser(user);
  if (auto* w = Slot<StopLossOpenRole>(Window::kStopLossOpen)) w->SetAccount(user);
}

void AutoOrder::SetCurrentContract(const char* contractId) {
  if (contractId == nullptr || contractId[0] == 0) return;
  {
    std::lock_guard<std::mutex> guard(StateLock());
    if (currentContract_ == contractId) return;
    currentContract_ = contractId;
  }
  const std::string copy = contractId;
  if (auto* w = Slot<ConditionRole>(Window::kCondition)) w->UpdateContract(copy.c_str());
  if (auto* w = Slot<StopLossOpenRole>(Window::kStopLossOpen)) w->UpdateContract(copy.c_str());
}

void AutoOrder::ToggleLineOrderWin() {
  auto* window = Slot<LineOrderRole>(Window::kLineOrder);
  if (window == nullptr) return;
  if (!HasRight(kRightLineOrder)) {
    ShowRefusal(96);
    return;
  }
  if (!TradeLoginChecked()) return;
  if (lineOrderFirstShow_) {
    lineOrderFirstShow_ = !window->ShowWin();
    return;
  }
  window->ToggleShow();
}

int AutoOrder::EndLineDrawing() {
  auto* window = Slot<LineOrderRole>(Window::kLineOrder);
  if (window == nullptr) return 1;
  window->QueryLineState();
  return 0;
}

int AutoOrder::InsertLineOrder(const korvane::TLineOrderReq* record, int kind, int) {
  if (!TradeLoginChecked()) return -1;
  if (record == nullptr) return -1;
  korvane::TLineOrderReq copy;
  std::memcpy(&copy, record, sizeof copy);
  auto* window = Slot<LineOrderRole>(Window::kLineOrder);
  if (window == nullptr || !lineOrderIdle_) return -1;
  lineOrderIdle_ = false;
  int result = -1;
  if (kind == 0) result = window->SendLineOrder(copy);
  else if (kind == 2) result = window->SendSpreadOrder(copy);
  lineOrderIdle_ = true;
  return result;
}

int AutoOrder::LineOrderOp(const korvane::TLineOpReq* record, int, int) {
  if (!TradeLoginChecked()) return -1;
  auto* window = Slot<LineOrderRole>(Window::kLineOrder);
  if (window == nullptr || !lineOrderIdle_ || record == nullptr) return -1;
  korvane::TLineOpReq copy;
  std::memcpy(&copy, record, sizeof copy);
  lineOrderIdle_ = false;
  const int result = window->LineOrderOp(copy);
  lineOrderIdle_ = true;
  return result;
}

int AutoOrder::ShowStopLossOpenWin(const char* record184) {
  if (!HasRight(kRightConditionOrder)) {
    ShowRefusal(97);
    return 0;
  }
  if (!TradeLoginChecked()) return 0;
  auto* window = Slot<StopLossOpenRole>(Window::kStopLossOpen);
  if (window == nullptr || record184 == nullptr) return 0;
  korvane::TStopLossOpenRecord record;
  std::memcpy(&record, record184, sizeof(record));
  record.ContractNo[sizeof(record.ContractNo) - 1] = 0;
  const char type = ListedCommodityType(record.ContractNo);
  if (type == 0 || IsComboCommodity(type)) {
    ShowRefusal(1870);
    return 0;
  }
  ShowConditionWindow(window, stopLossFirstShow_);
  window->SetOrderData(record);
  return 1;
}

void AutoOrder::ShowConditionOrderWin() {
  auto* window = Slot<ConditionRole>(Window::kCondition);
  if (window == nullptr) return;
  if (!HasRight(kRightConditionOrder)) {
    ShowRefusal(97);
    return;
  }
  if (!TradeLoginChecked()) return;
  ShowConditionWindow(window, conditionFirstShow_);
}

int AutoOrder::ModifyServerOrder(const void* order) {
  if (!HasRight(kRightConditionOrder)) return ShowRefusal(97);
  if (!TradeLoginChecked() || order == nullptr) return 0;
  const std::string contract = FieldText(order, kOrderContract, 101);
  if (ListedCommodityType(contract.c_str()) == 0) {
    ShowRefusal(1601);
    return 0;
  }
  const char type = static_cast<const char*>(order)[kOrderStrategyType];
  if (std::strchr("DJX", type) != nullptr && type != 0) {
    WindowArgs args;
    args.owner = MainForm();
    auto* dialog = Make<OrderDialogRole>(Window::kConditionModify, args);
    if (dialog == nullptr) return 0;
    dialog->SetOrder(order);
    const int result = dialog->ShowDlg();
    dialog->Release();
    if (result == -1) {
      std::int32_t id;
      std::memcpy(&id, static_cast<const char*>(order) + kOrderId, sizeof(id));
      korvane::IClientLink* link = GetServices().clientLink;
      return link != nullptr ? link->ResumeOrder(std::uint32_t(id)) : -1;
    }
    return result;
  }
  if (std::strchr("EGFHSRBL", type) != nullptr && type != 0) {
    const int mode = (type == 'B' || type == 'H') ? 2 : (type == 'F' || type == 'R') ? 1 : 0;
    WindowArgs args;
    args.owner = MainForm();
    args.width = 450;
    args.height = 320;
    args.mode = mode;
    auto* window = SlotMade<CloudStopRole>(Window::kCloudStop, args);
    if (window == nullptr) return 0;
    window->SetOrder(order, mode);
    return window->ShowDlg();
  }
  return 0;
}

void AutoOrder::ToggleBankTransferWin() {
  if (auto* open = Slot<PlainWindowRole>(Window::kBankTransfer)) {
    SetSlot(Window::kBankTransfer, nullptr);
    if (VLForm* form = open->Form()) form->Close();
    else delete open;
    return;
  }
  WindowArgs args;
  args.owner = MainForm();
  args.width = 1050;
  args.height = 380;
  args.titleText = 428;
  auto* window = SlotMade<PlainWindowRole>(Window::kBankTransfer, args);
  if (window != nullptr) window->ShowWin();
}

int AutoOrder::ShowSpreadConfigWin(const char* spreadDefinition, int mode) {
  WindowArgs args;
  args.owner = MainForm();
  args.width = 847;
  args.height = 445;
  args.mode = mode;
  args.titleText = spreadDefinition != nullptr ? 1001 : 1000;
  auto* window = Make<SpreadConfigRole>(Window::kSpreadConfig, args);
  if (window == nullptr) return 0;
  if (spreadDefinition != nullptr) window->LoadDefinition(spreadDefinition);
  else window->NewDefinition();
  const int result = window->ShowDlg();
  window->Release();
  return result;
}

int AutoOrder::ShowTimedOrderWin(const void* record) {
  if (!TradeLoginChecked() || record == nullptr) return 0;
  WindowArgs args;
  args.owner = MainForm();
  auto* window = Make<OrderDialogRole>(Window::kTimedOrder, args);
  if (window == nullptr) return 0;
  window->SetPosition(record);
  if (!HasRight(kRightConditionOrder)) {
    ShowRefusal(97);
    window->Release();
    return 0;
  }
  const int result = window->ShowDlg();
  window->Release();
  return result;
}

int AutoOrder::ShowCloudStopLossWin(const korvane::TStopPosition* record, int mode) {
  if (!HasRight(kRightConditionOrder)) {
    ShowRefusal(97);
    return 0;
  }
  if (!TradeLoginChecked() || record == nullptr) return 0;
  WindowArgs args;
  args.owner = MainForm();
  args.width = 450;
  args.height = 320;
  args.mode = mode;
  auto* window = SlotMade<CloudStopRole>(Window::kCloudStop, args);
  if (window == nullptr) return 0;
  window->SetData(record, mode, 0);
  window->ShowDlg();
  return 0;
}

bool AutoOrder::AddPriceAlert(const char* contractId, double price, double currentPrice, VLForm* owner) {
  auto* window = Slot<PriceAlertRole>(Window::kPriceAlert);
  return window != nullptr && contractId != nullptr && window->AddPriceAlert(contractId, price, currentPrice, owner);
}

bool AutoOrder::RemovePriceAlert(const char* contractId, double price) {
  auto* window = Slot<PriceAlertRole>(Window::kPriceAlert);
  return window != nullptr && contractId != nullptr && window->RemovePriceAlert(contractId, price);
}

bool AutoOrder::MovePriceAlert(const char* contractId, double oldPrice, double newPrice, double currentPrice,
                               VLForm* owner) {
  auto* window = Slot<PriceAlertRole>(Window::kPriceAlert);
  return window != nullptr && contractId != nullptr &&
         window->MovePriceAlert(contractId, oldPrice, newPrice, currentPrice, owner);
}

int AutoOrder::GetPriceAlert(const char* contractId, korvane::TPriceAlert* out) {
  auto* window = Slot<PriceAlertRole>(Window::kPriceAlert);
  if (window == nullptr || contractId == nullptr || out == nullptr) return 0;
  return window->GetPriceAlert(contractId, out);
}

int AutoOrder::SetOptionListener(korvane::IOptionLegListener* listener) {
  autoorder::SetOptionListener(listener);
  return 0;
}

int AutoOrder::GetOptionLegCount() {
  auto* panel = Slot<PanelRole>(Window::kOptionPanel);
  return panel != nullptr ? panel->GetLegCount() : 0;
}

int AutoOrder::GetOptionLegs(korvane::TOptionLegPosition* out, int capacity) {
  auto* panel = Slot<PanelRole>(Window::kOptionPanel);
  if (panel == nullptr || out == nullptr || capacity <= 0) return 0;
  return panel->GetLegs(out, capacity);
}

// ---- Own operations -------------------------------------------------------------

void AutoOrder::ShowQueryBillWin() {
  WindowArgs args;
  args.owner = MainForm();
  args.width = 820;
  args.height = 525;
  if (auto* window = SlotMade<QueryBillRole>(Window::kQueryBill, args)) window->ShowWin();
}

void AutoOrder::ShowAboutDlg() {
  WindowArgs args;
  args.owner = MainForm();
  args.width = 440;
  args.height = 204;
  if (auto* about = Make<AboutRole>(Window::kAbout, args)) {
    about->Run();
    about->Release();
  }
}

int AutoOrder::ShowAccountReportWin() {
  WindowArgs args;
  args.owner = MainForm();
  args.width = 720;
  args.height = 600;
  args.titleText = 170;
  const bool existed = SlotOf(Window::kAccountReport) != nullptr;
  auto* window = SlotMade<AccountReportRole>(Window::kAccountReport, args);
  if (window == nullptr) return 0;
  if (!existed) window->FillUserList();
  window->ApplyTheme();
  return window->ShowDlg();
}

void AutoOrder::ShowRadarAlertWin() {
  if (auto* settings = Slot<PlainWindowRole>(Window::kRadarAlert)) {
    settings->ShowWin();
    return;
  }
  WindowArgs args;
  args.owner = MainForm();
  args.width = 705;
  args.height = 556;
  args.titleText = 2038;
  if (auto* settings = SlotMade<PlainWindowRole>(Window::kRadarAlert, args)) settings->ShowWin();
  if (SlotOf(Window::kRadarResult) == nullptr) {
    WindowArgs results;
    results.owner = GetServices().topMode ? nullptr : MainForm();
    if (auto* list = SlotMade<PlainWindowRole>(Window::kRadarResult, results)) list->Hide();
  }
}

void AutoOrder::ShowRadarResults(bool show) {
  auto* list = Slot<PlainWindowRole>(Window::kRadarResult);
  if (list == nullptr) return;
  if (show) list->ShowWin();
  else list->Hide();
}

// ---- ClientLink's callbacks -------------------------------------------------------

void AutoOrder::OnConfigBlock(std::uint8_t type, const void* block) {
  if (!StoreConfigBlock(type, block)) return;
  if (type == 1) PostToSlot(Window::kFastOrder, kMsgFastConfig);
  if (type == 4) {
    PostToSlot(Window::kLineOrder, kMsgAdvancedConfig);
    PostToSlot(Window::kPriorityType, kMsgAdvancedConfig);
  }
}

void AutoOrder::OnConfigList(std::uint8_t type) {
  if (type == 1) PostToSlot(Window::kFastOrder, kMsgFastConfig);
}

void AutoOrder::OnFunctionRights(std::uint32_t rights) {
  SetRights(rights);
  PostToPluginForm(kMsgApplyRights);
}

void AutoOrder::OnLoginStateNotice(const korvane::TLoginInfo* login) {
  if (login == nullptr) return;
  const std::string gateway = FieldText(login, kLoginGateway, 21);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(login);
  if ((gateway == "CtpGateway" || gateway == "CtpV6Gateway") && bytes[kLoginFlag] != 0)
    PostToSlot(Window::kAccountReport, kMsgAccountReport);
  const std::uint8_t state = bytes[kLoginState];
  if (state == 9 || state == 10) {
    for (Window kind : {Window::kLineOrder, Window::kCondition, Window::kStopLossOpen, Window::kCloudStop})
      PostToSlot(kind, kMsgLoggedOut);
  }
}

void AutoOrder::OnUserInfoUpdate() {
  for (Window kind : {Window::kLineOrder, Window::kAccountReport, Window::kPriorityType, Window::kFastOrder})
    PostToSlot(kind, kMsgUserInfo);
  PostToPluginForm(kMsgDeliverUserInfo);
}

// ---- UI side of the callbacks ---------------------------------------------------------

void AutoOrder::ApplyRights() {
  const std::uint32_t rights = Rights();
  if (auto* line = Slot<LineOrderRole>(Window::kLineOrder); line != nullptr && (rights & kRightLineOrder) == 0) {
    if (line->IsShown()) line->Hide();
  }
  auto* page = Slot<ChurningHotKeyRole>(Window::kChurningHotKey);
  auto* fast = Slot<FastOrderRole>(Window::kFastOrder);
  const bool fastRight = (rights & kRightFastOrder) != 0;
  if (page != nullptr) page->EnablePage(fastRight);
  if (fast != nullptr && fast->IsShown() && !fastRight) fast->Hide();
  if (auto* cond = Slot<ConditionRole>(Window::kCondition); cond != nullptr && (rights & kRightConditionOrder) == 0) {
    if (cond->IsShown()) cond->Hide();
  }
}

void AutoOrder::DeliverUserInfo() {
  if (auto* bill = Slot<QueryBillRole>(Window::kQueryBill)) bill->OnUserInfo();
  if (auto* panel = Slot<PanelRole>(Window::kOptionPanel)) panel->FillUserList();
}

void AutoOrder::ResetForTest() {
  lineOrderFirstShow_ = conditionFirstShow_ = lineOrderIdle_ = stopLossFirstShow_ = true;
  stateBarStarted_ = false;
  std::lock_guard<std::mutex> guard(StateLock());
  currentContract_.clear();
}

}  // namespace autoorder
