#include "XOneTrade.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "GatewayErrorMap.h"
#include "ModuleLanguage.h"
#include "platform/Codepage.h"

namespace xone {

namespace {

static_assert(sizeof(gateway::TwoLeg) == sizeof(korvane::TContractSignKey));
static_assert(sizeof(gateway::SingleLeg) == sizeof(korvane::TLegSignKey));

gateway::TwoLeg pair_of(const korvane::TOrderInsert& record) {
  gateway::TwoLeg pair;
  std::memcpy(&pair, &record, sizeof pair);
  return pair;
}

// The error map of the module language under the program folder; any other
// language leaves the bare folder, in which no text is found.
std::string error_map_for(uint16_t language) {
  const char* suffix = language == 1028 ? "cht" : language == 1033 ? "enu" : language == 2052 ? "chs" : nullptr;
  if (suffix == nullptr) return gateway::exe_dir();
  return gateway::exe_path(std::string("config/tradeapi/xonegateway.errormap.") + suffix + ".pub");
}

}  // namespace

bool XOneQryTask::Run() {
  if (target == nullptr) return false;
  switch (kind) {
    case 0: target->QryInvestor(); return true;
    case 1: target->QryContractBank(); return true;
    case 2: target->QryAccountRegister(); return true;
    case 3: target->QrySettlementConfirm(); return true;
    case 4: target->ConfirmSettlement(); return true;
    case 5: target->QryProduct(); return true;
    case 6: target->QryProductGroup(); return true;
    case 7: target->QryInstrument(); return true;
    case 8: target->QryPositionDetail(text); return true;
    case 9: target->QryFunds(); return true;
    case 10: target->QryMargin(name, data, text, flag, number); return true;
    case 11: target->QryCommission(name, data, text, flag, number); return true;
    case 12: target->QryNotice(); return true;
    case 13: target->ReportDisconnect(); return true;
    case 14:
    case 15: target->Reopen(kind); return true;
    case 16: target->QryDepthQuote(data, text); return true;
    case 17: target->QrySettlementInfo(name, text, number); return true;
    case 19: target->QryCombPositionDetail(name); return true;
    case 20: target->QryCancelAutoExec(name); return true;
    default: return false;  // 18 and unknown kinds run nothing
  }
}

XOneTrade::XOneTrade()
    : RawTradeApi("XOneGateway", "9.5"),
      error_map_path_(error_map_for(gateway::module_language())),
      timer_(this, 250) {
  timer_.Start();  // waits on its event until the session sets it; throws int 0 when it cannot start
}

XOneTrade* XOneTrade::Create() {
  void* memory = ::operator new(sizeof(XOneTrade));
  std::memset(memory, 0, sizeof(XOneTrade));
  try {
    return new (memory) XOneTrade;
  } catch (...) {
    ::operator delete(memory);
    throw;
  }
}

XOneTrade::~XOneTrade() {
  Shutdown();
  std::lock_guard<std::mutex> guard(open_qty_lock_);
  open_qty_.clear();
  gateway::wipe(login_.Password);
  gateway::wipe(login_.NewPassword);
}

void XOneTrade::Shutdown() {
  // The timer and the worker stop before anything they reach goes, then the
  // API object and its callback thread.
  timer_.Shutdown();
  query_pool_.Shutdown();
  XOneTradePlatform::CThostFtdcTraderApi* old = nullptr;
  {
    std::unique_lock<std::shared_mutex> guard(api_lock_);
    old = api_;
    api_ = nullptr;
  }
  if (!ReleaseApi(old)) ClearSessionCaches();
}

void XOneTrade::ClearSessionCaches() {
  exchanges_.Clear();
  ClearBook();
  {
    std::lock_guard<std::mutex> guard(request_lock_);
    commission_requests_.clear();
    margin_contracts_.clear();
    bill_requests_.clear();
  }
  {
    std::lock_guard<std::mutex> guard(bank_lock_);
    bank_names_.clear();
  }
  {
    std::lock_guard<std::mutex> guard(states_lock_);
    exchange_states_.clear();
  }
  std::lock_guard<std::mutex> guard(sessions_lock_);
  own_sessions_.clear();
}

void XOneTrade::AddOwnSession(int front, unsigned session) {
  std::lock_guard<std::mutex> guard(sessions_lock_);
  own_sessions_.insert(OwnSessionKey(front, session));
}

bool XOneTrade::IsOwnSession(const std::string& key) {
  std::lock_guard<std::mutex> guard(sessions_lock_);
  return own_sessions_.count(key) != 0;
}

bool XOneTrade::LogIf(bool condition, const char* format, ...) {
  if (!condition) return condition;
  char buf[4096];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  if (n >= 0) log_if(true, "%s", buf);
  return condition;
}

void XOneTrade::LogText(const char* text) { log_text(text); }

std::string XOneTrade::ErrorMapText(int code) const {
  return gateway::error_text(error_map_path_, L"XOneGateway", code);
}

void XOneTrade::ReportError(const CThostFtdcRspInfoField* info, int kind, bool converted) {
  if (info == nullptr || info->ErrorID == 0 || info->ErrorID == 2049) return;
  korvane::TErrorInfo report{};
  copy_field(report.Sign, field_text(login_.Sign));
  copy_field(report.UserNo, field_text(login_.UserNo));
  copy_field(report.Source, "XOneGateway");
  report.Request = kind;
  report.ErrorCode = info->ErrorID;
  std::string_view message = field_text(info->ErrorMsg);
  std::string text = message.empty() ? ErrorMapText(info->ErrorID)
                     : converted     ? std::string(message)
                                     : ApiText(message);
  platform::CopyTextToField(report.ErrorText, sizeof report.ErrorText, text, gateway::module_code_page());
  if (spi() != nullptr) spi()->OnError(this, &report);
}

void XOneTrade::on_rsp_order(const CThostFtdcRspInfoField* info, int orderId, bool isResponse, char state) {
  const int error = info != nullptr ? info->ErrorID : 0;
  if (isResponse && error != 0) ReportError(info, 52);
  korvane::ITradeData* data = trade_data();
  if (data == nullptr) return;
  korvane::TOrder copy;
  data->LockData();
  korvane::TOrder* order = data->GetOrder(static_cast<std::uint32_t>(orderId));
  if (order != nullptr) {
    order->ErrorCode = error;
    std::string text = info != nullptr ? ApiField(info->ErrorMsg) : std::string();
    platform::CopyTextToField(order->ErrorText, sizeof order->ErrorText, text, gateway::module_code_page());
    if (!isResponse) {
      order->OrderState = error != 0 ? 'B' : state;
      copy_field(order->OperNo, field_text(login_.UserNo));
    } else {
      copy_field(order->UpdateNo, field_text(login_.UserNo));
    }
    copy = *order;
  }
  data->UnlockData();
  if (LogIf(order == nullptr, "order not exist, orderid: %08d at %s(%d): func %s", orderId, kSource, __LINE__,
            "XOneTrade::on_rsp_order"))
    return;
  if (spi() != nullptr) spi()->OnOrder(this, &copy, error, 'Y');
}

int32_t XOneTrade::NextRequestId() { return next_request_id_.fetch_add(1); }

int32_t XOneTrade::OpenQty(const korvane::TOrderInsert& record, char mode) {
  if (record.Contract.CommodityType == 'O') return 0;
  char side = record.Offset == 'O' ? record.Direct : (record.Direct == 'B' ? 'S' : 'B');
  std::string key = gateway::format_text("%s %c", PairCode(pair_of(record)).c_str(), side);
  if (field_text(record.Contract.ExchangeNo) != "ZCE") key += record.Hedge;
  std::lock_guard<std::mutex> guard(open_qty_lock_);
  auto it = open_qty_.find(key);
  const int32_t current = it != open_qty_.end() ? it->second : 0;
  if (mode != 'T') {
    const int32_t qty = record.OrderQty;
    open_qty_[key] = record.Offset == 'O' ? current + qty : current - (qty < current ? qty : current);
  }
  return current;
}

bool XOneTrade::AddQueryTask(int kind, const char* data, const char* name, const char* text, char flag,
                             int number) {
  XOneQryTask task;
  task.target = this;
  task.kind = kind;
  copy_field(task.data, data != nullptr ? std::string_view(data) : std::string_view());
  copy_field(task.name, name != nullptr ? std::string_view(name) : std::string_view());
  copy_field(task.text, text != nullptr ? std::string_view(text) : std::string_view());
  task.flag = flag;
  task.number = number;
  return query_pool_.AddTask(task);
}

std::string XOneTrade::contract_to_api(const korvane::TOrderInsert& record, char direction) const {
  return xone::contract_to_api(pair_of(record), direction);
}

std::string XOneTrade::contract_head_to_api(const korvane::TLegSignKey& head, char direction) const {
  gateway::SingleLeg leg;
  std::memcpy(&leg, &head, sizeof leg);
  return xone::contract_head_to_api(leg, direction);
}

bool XOneTrade::contract_to_local(std::string_view apiExchange, std::string_view code,
                                  korvane::TContractSignKey& record) {
  gateway::TwoLeg pair;
  std::memcpy(&pair, &record, sizeof pair);
  bool ok = xone::contract_to_local(&exchanges_, field_text(login_.Sign), apiExchange, code, pair,
                                    [this](const std::string& line) { LogIf(true, "%s", line.c_str()); });
  std::memcpy(&record, &pair, sizeof pair);
  return ok;
}

void XOneTrade::code_to_local(std::string_view apiExchange, std::string_view code, korvane::TLegSignKey& record) {
  gateway::SingleLeg leg;
  std::memcpy(&leg, &record, sizeof leg);
  xone::code_to_local(&exchanges_, field_text(login_.Sign), apiExchange, code, leg);
  std::memcpy(&record, &leg, sizeof leg);
}

void XOneTrade::OnForQuoteReply(const XOneTradePlatform::CThostFtdcOrderField* record,
                                const CThostFtdcRspInfoField* info) {
  if (record == nullptr || !Ready() || trade_data() == nullptr) return;
  const long id = std::strtol(std::string(field_text(record->OrderRef)).c_str(), nullptr, 10);
  if (id <= 0) return;
  korvane::ITradeData* data = trade_data();
  bool matches = false;
  data->LockData();
  if (const korvane::TOrder* order = data->GetOrder(static_cast<std::uint32_t>(id)))
    matches = order->Insert.OrderType == '7' &&
              contract_to_api(order->Insert, 'N') == field_text(record->InstrumentID) &&
              field_text(order->Insert.UserNo) == field_text(record->InvestorID);
  data->UnlockData();
  if (matches) on_rsp_order(info, static_cast<int>(id), false, '1');
}

void XOneTrade::OnReadyError(const void*, const CThostFtdcRspInfoField* info) {
  if (info != nullptr && Ready()) ReportError(info, 52);
}

void XOneTrade::OnReadyError2(const void* record, const CThostFtdcRspInfoField* info) { OnReadyError(record, info); }

void XOneTrade::Trace(int, const void*) {}

}  // namespace xone
