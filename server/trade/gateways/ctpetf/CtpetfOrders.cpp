// CtpetfTrade's order side: inserts and cancels from the hub; the broker's
// insert and action answers, order, lock and fill returns into the hub's
// records. Returns that come before the login is ready are held and replayed
// in arrival order once it is.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "CtpSecrets.h"
#include "CtpetfTrade.h"
#include "EtfOrders.h"
#include "GatewayKeys.h"
#include "HostIdentity.h"
#include "ModuleLanguage.h"
#include "korvane/Thread.h"
#include "platform/Codepage.h"

namespace ctpetf {

using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;
using korvane::TMatch;
using korvane::TOrder;

namespace {

constexpr int kOrdersReady = 26;

ctp::OrderContext context_of(const korvane::TLogin& login) {
  ctp::OrderContext context;
  context.brokerNo = std::string(field_text(login.BrokerNo).substr(0, 10));
  context.loginUser = std::string(field_text(login.UserNo).substr(0, 15));
  if (gateway::local_ip(context.ip, 32)) context.mac = gateway::mac_for_ip(context.ip, gateway::exe_dir());
  return context;
}

}  // namespace

int CtpetfTrade::refuse_order(const TOrder& request, std::uint32_t orderId, int code, const std::string& text) {
  TOrder order{};
  order.Insert = request.Insert;
  order.OrderId = static_cast<std::int32_t>(orderId);
  order.OrderState = 'B';
  order.ErrorCode = code;
  platform::CopyTextToField(order.ErrorText, sizeof order.ErrorText, text, gateway::module_code_page());
  if (IRawTradeSpi* hub = spi()) hub->OnOrder(this, &order, code, 'Y');
  return 0;
}

void CtpetfTrade::submit_system_info(const std::string& user) {
  if (userType_ == 'c') return;
  {
    std::lock_guard<std::mutex> guard(stateLock_);
    if (!submittedUsers_.insert(user).second) return;
  }
  CThostFtdcUserSystemInfoField info{};
  copy_field(info.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
  copy_field(info.UserID, field_text(login_.UserNo).substr(0, 15));
  korvane::TSystemInfo system{};
  if (GetSystemInfo(&system) == 0) {
    // The collected length never exceeds the field it is copied into.
    const int collected = system.Length;  // packed record
    int length = std::min<int>(collected, static_cast<int>(sizeof info.ClientSystemInfo));
    length = std::min<int>(length, static_cast<int>(sizeof system.Data));
    if (length > 0) {
      std::memcpy(info.ClientSystemInfo, system.Data, static_cast<size_t>(length));
      info.ClientSystemInfoLen = length;
    }
  }
  copy_field(info.ClientPublicIP, field_text(login_.ClientIp).substr(0, 32));
  info.ClientIPPort = login_.ClientPort;
  copy_field(info.ClientLoginTime, field_text(login_.ClientLoginTime).substr(0, 8));
  copy_field(info.ClientAppID, "hlxhfqyu_lilhlwv_6.5");
  with_api([&](SoptApi* api) { return api->SubmitUserSystemInfo(&info); });  // result not used
}

int CtpetfTrade::InsertOrder(TOrder* order, std::uint32_t orderId) {
  if (order == nullptr) return -1;
  const korvane::TOrderInsert& request = order->Insert;
  submit_system_info(std::string(field_text(request.UserNo)));
  if (login_ok() == 'N' || login_status() != kOrdersReady) return refuse_order(*order, orderId, -2, error_text(-2));
  if (request.StrategyType == 'A' || request.StrategyType == 'P')
    return refuse_order(*order, orderId, -1, error_text(-1));
  const int id = static_cast<int>(orderId);
  ctp::OrderContext context = context_of(login_);
  switch (request.OrderType) {
    case '5':
    case '6': {
      CThostFtdcInputExecOrderField exec = build_exec(request, id, context, contracts_);
      return with_api([&](SoptApi* api) { return api->ReqExecOrderInsert(&exec, id); });
    }
    case '8': {
      CThostFtdcInputQuoteField quote = build_quote(request, id, context, contracts_);
      return with_api([&](SoptApi* api) { return api->ReqQuoteInsert(&quote, id); });
    }
    case 'Q':
    case 'R': {
      CThostFtdcInputLockField lock = build_lock(request, id, context, contracts_, login_);
      return with_api([&](SoptApi* api) { return api->ReqLockInsert(&lock, id); });
    }
    case '7': {
      CThostFtdcInputForQuoteField ask = build_for_quote(request, id, context, contracts_);
      int result = with_api([&](SoptApi* api) { return api->ReqForQuoteInsert(&ask, id); });
      if (result != 0) return result;
      // An enquiry has no return of its own: it stands as answered at once.
      CThostFtdcRspInfoField sent{};
      on_rsp_order(&sent, id, false, '3');
      return 0;
    }
    case 'C':
    case 'E': {
      CThostFtdcInputCombActionField action = build_comb_action(request, id, context, contracts_);
      return with_api([&](SoptApi* api) { return api->ReqCombActionInsert(&action, id); });
    }
    default: {
      CThostFtdcInputOrderField input = build_order(request, id, context, contracts_);
      return with_api([&](SoptApi* api) { return api->ReqOrderInsert(&input, id); });
    }
  }
}

int CtpetfTrade::CancelOrder(std::uint32_t orderId) {
  korvane::ITradeData* data = trade_data();
  TOrder* found = data != nullptr ? data->GetOrder(orderId) : nullptr;
  if (found == nullptr) return 0;
  const int id = static_cast<int>(orderId);
  char type = 0;
  CThostFtdcInputOrderActionField action{};
  {
    ctp::HubWrite read(data);
    type = found->Insert.OrderType;
    copy_field(action.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
    copy_field(action.UserID, field_text(login_.UserNo).substr(0, 15));
    copy_field(action.InvestorID, field_text(found->Insert.UserNo).substr(0, 12));
    copy_field(action.ExchangeID, field_text(found->Insert.Contract.ExchangeNo));
    copy_field(action.OrderSysID, field_text(found->SystemNo));
    copy_field(action.OrderRef, ctp::order_ref(found->OrderId));
    copy_field(action.InstrumentID, contracts_.contract_to_ctp(*reinterpret_cast<const TwoLeg*>(&found->Insert)));
  }
  action.FrontID = frontId_.load();
  action.SessionID = sessionId_.load();
  action.OrderActionRef = next_request_id();
  if (type == '5' || type == '6') {
    CThostFtdcInputExecOrderActionField exec{};
    copy_field(exec.BrokerID, field_text(action.BrokerID));
    copy_field(exec.UserID, field_text(action.UserID));
    copy_field(exec.InvestorID, field_text(action.InvestorID));
    copy_field(exec.ExchangeID, field_text(action.ExchangeID));
    copy_field(exec.ExecOrderSysID, field_text(action.OrderSysID));
    copy_field(exec.ExecOrderRef, field_text(action.OrderRef));
    copy_field(exec.InstrumentID, field_text(action.InstrumentID));
    exec.FrontID = action.FrontID;
    exec.SessionID = action.SessionID;
    exec.ExecOrderActionRef = action.OrderActionRef;
    exec.ActionFlag = '0';
    exec.RequestID = id;
    return with_api([&](SoptApi* api) { return api->ReqExecOrderAction(&exec, id); });
  }
  if (type == '8') {
    ctp::OrderContext context = context_of(login_);
    CThostFtdcInputQuoteActionField quote{};
    copy_field(quote.BrokerID, field_text(action.BrokerID));
    copy_field(quote.UserID, field_text(action.UserID));
    copy_field(quote.InvestorID, field_text(action.InvestorID));
    copy_field(quote.ExchangeID, field_text(action.ExchangeID));
    copy_field(quote.QuoteSysID, field_text(action.OrderSysID));
    copy_field(quote.QuoteRef, field_text(action.OrderRef));
    copy_field(quote.InstrumentID, field_text(action.InstrumentID));
    copy_field(quote.IPAddress, context.ip);
    copy_field(quote.MacAddress, context.mac);
    quote.FrontID = action.FrontID;
    quote.SessionID = action.SessionID;
    quote.QuoteActionRef = action.OrderActionRef;
    quote.ActionFlag = '0';
    quote.RequestID = id;
    return with_api([&](SoptApi* api) { return api->ReqQuoteAction(&quote, id); });
  }
  action.ActionFlag = '0';
  action.RequestID = id;
  return with_api([&](SoptApi* api) { return api->ReqOrderAction(&action, id); });
}

void CtpetfTrade::on_rsp_order(const CThostFtdcRspInfoField* info, int orderId, bool isAction, char state) {
  if (info == nullptr) return;
  if (isAction && info->ErrorID != 0) report_error(info, 52);
  korvane::ITradeData* data = trade_data();
  TOrder* order = data != nullptr ? data->GetOrder(static_cast<std::uint32_t>(orderId)) : nullptr;
  if (order == nullptr) {
    log_if(true, "order not exist, orderid: %08d at %s(%d): func %s", orderId, "ctpetf_trade", __LINE__,
           "CtpetfTrade::on_rsp_order");
    return;
  }
  ctp::write_order_answer(data, *order, *info, isAction, state, field_text(login_.UserNo));
  if (IRawTradeSpi* hub = spi()) hub->OnOrder(this, order, info->ErrorID, 'Y');
}

void CtpetfTrade::OnRspOrderInsert(CThostFtdcInputOrderField*, CThostFtdcRspInfoField* info, int requestId, bool) {
  on_rsp_order(info, requestId, false, '1');
}
void CtpetfTrade::OnRspOrderAction(CThostFtdcInputOrderActionField*, CThostFtdcRspInfoField* info, int requestId,
                                   bool) {
  on_rsp_order(info, requestId, true, '1');
}
void CtpetfTrade::OnRspLockInsert(CThostFtdcInputLockField*, CThostFtdcRspInfoField* info, int requestId, bool) {
  on_rsp_order(info, requestId, false, '1');
}
void CtpetfTrade::OnRspExecOrderInsert(CThostFtdcInputExecOrderField*, CThostFtdcRspInfoField* info, int requestId,
                                       bool) {
  on_rsp_order(info, requestId, false, '1');
}
void CtpetfTrade::OnRspExecOrderAction(CThostFtdcInputExecOrderActionField*, CThostFtdcRspInfoField* info,
                                       int requestId, bool) {
  on_rsp_order(info, requestId, true, '1');
}
void CtpetfTrade::OnRspQuoteInsert(CThostFtdcInputQuoteField*, CThostFtdcRspInfoField* info, int requestId, bool) {
  on_rsp_order(info, requestId, false, '1');
}
void CtpetfTrade::OnRspQuoteAction(CThostFtdcInputQuoteActionField*, CThostFtdcRspInfoField* info, int requestId,
                                   bool) {
  on_rsp_order(info, requestId, true, '1');
}
void CtpetfTrade::OnRspForQuoteInsert(CThostFtdcInputForQuoteField*, CThostFtdcRspInfoField* info, int requestId,
                                      bool) {
  on_rsp_order(info, requestId, false, '3');
}
void CtpetfTrade::OnRspCombActionInsert(CThostFtdcInputCombActionField*, CThostFtdcRspInfoField* info,
                                        int requestId, bool) {
  on_rsp_order(info, requestId, true, '1');
}

void CtpetfTrade::OnErrRtnForQuoteInsert(CThostFtdcInputForQuoteField* input, CThostFtdcRspInfoField* info) {
  if (input == nullptr || info == nullptr || login_status() != kOrdersReady) return;
  const int id = std::atoi(std::string(field_text(input->ForQuoteRef)).c_str());
  korvane::ITradeData* data = trade_data();
  TOrder* order = data != nullptr ? data->GetOrder(static_cast<std::uint32_t>(id)) : nullptr;
  if (order == nullptr) return;
  bool same = false;
  {
    ctp::HubWrite read(data);
    same = order->Insert.OrderType == '7' &&
           contracts_.contract_to_ctp(*reinterpret_cast<const TwoLeg*>(&order->Insert)) ==
               field_text(input->InstrumentID) &&
           field_text(order->Insert.UserNo) == field_text(input->InvestorID);
  }
  if (same) on_rsp_order(info, id, false, '1');
}

void CtpetfTrade::OnErrRtnLockInsert(CThostFtdcInputLockField* input, CThostFtdcRspInfoField* info) {
  if (input == nullptr || info == nullptr || login_status() != kOrdersReady) return;
  const int id = std::atoi(std::string(field_text(input->LockRef)).c_str());
  korvane::ITradeData* data = trade_data();
  TOrder* order = data != nullptr ? data->GetOrder(static_cast<std::uint32_t>(id)) : nullptr;
  if (order == nullptr) return;
  bool same = false;
  {
    ctp::HubWrite read(data);
    same = contracts_.contract_to_ctp(*reinterpret_cast<const TwoLeg*>(&order->Insert)) ==
               field_text(input->InstrumentID) &&
           field_text(input->InvestorID) == field_text(order->Insert.UserNo);
  }
  if (same) on_rsp_order(info, id, false, '1');
}

// ---- held returns ----------------------------------------------------------

bool CtpetfTrade::hold_return(HeldKind kind, const void* record, size_t size) {
  bool firstDrop = false;
  const bool held = heldReturns_.hold(kind, record, size, &firstDrop);
  if (firstDrop)
    log_if(true, "returns held until the login is ready passed %zu bytes: later ones are dropped",
           heldReturns_.limit_bytes());
  return held;
}

void CtpetfTrade::replay_returns() {
  using Held = ctp::HeldReturns<HeldKind>;
  heldReturns_.replay([this](HeldKind kind, const std::vector<char>& bytes) {
    try {
      CThostFtdcOrderField order;
      CThostFtdcTradeField trade;
      CThostFtdcExecOrderField exec;
      CThostFtdcQuoteField quote;
      CThostFtdcForQuoteRspField enquiry;
      CThostFtdcLockField lock;
      if (kind == HeldKind::kOrder && Held::as(bytes, order))
        order_return(order);
      else if (kind == HeldKind::kFill && Held::as(bytes, trade))
        fill_return(trade);
      else if (kind == HeldKind::kExec && Held::as(bytes, exec))
        exec_return(exec);
      else if (kind == HeldKind::kQuote && Held::as(bytes, quote))
        quote_return(quote);
      else if (kind == HeldKind::kForQuote && Held::as(bytes, enquiry))
        for_quote_notice(enquiry);
      else if (kind == HeldKind::kLock && Held::as(bytes, lock))
        lock_return(lock);
    } catch (...) {
      gateway::report_thread_exception("held return");
    }
  });
}

// ---- returns ---------------------------------------------------------------

TOrder* CtpetfTrade::find_order(std::string_view orderRef, const std::string& sessionKey, int brokerSeq, char family,
                                std::string_view localId) {
  korvane::ITradeData* data = trade_data();
  if (data == nullptr) return nullptr;
  std::string sign(field_text(login_.Sign));
  bool own = false;
  {
    std::lock_guard<std::mutex> guard(stateLock_);
    own = ownSessions_.count(sessionKey) != 0;
  }
  if (own) {
    const std::string ref(orderRef);
    char* end = nullptr;
    unsigned long id = std::strtoul(ref.c_str(), &end, 10);
    if (end != ref.c_str() && id <= 0xFFFFFFFFul) return data->GetOrder(static_cast<std::uint32_t>(id));
  }
  if (brokerSeq != 0) return data->FindOrderByNo(format_text("%019d%c", brokerSeq, family).c_str(), sign.c_str());
  return data->FindOrderByNo(std::string(localId).c_str(), sign.c_str());
}

void CtpetfTrade::OnRtnOrder(CThostFtdcOrderField* order) {
  if (order == nullptr) return;
  if (hold_return(HeldKind::kOrder, order, sizeof *order)) return;
  order_return(*order);
}

void CtpetfTrade::order_return(const CThostFtdcOrderField& r) {
  std::string problem = ctp::order_return_problem(r);
  if (!problem.empty()) {
    log_if(true, "%s", problem.c_str());
    return;
  }
  std::string key = ctp::session_key(r);
  TOrder* found = nullptr;
  korvane::ITradeData* data = trade_data();
  if (r.RelativeOrderSysID[0] != 0 && data != nullptr)
    found = data->FindOrderByNo(std::string(field_text(r.RelativeOrderSysID)).c_str(),
                                std::string(field_text(login_.Sign)).c_str());
  else
    found = find_order(field_text(r.OrderRef), key, r.BrokerOrderSeq, 'o', field_text(r.OrderLocalID));
  TOrder local{};
  {
    ctp::HubWrite write(found != nullptr ? data : nullptr);
    order_to_local(r, found != nullptr ? *found : local, contracts_, field_text(login_.Sign));
  }
  if (IRawTradeSpi* hub = spi()) hub->OnOrder(this, found != nullptr ? found : &local, 0, 'Y');
}

void CtpetfTrade::funds_after(const TOrder& order, std::string_view investor) {
  if (login_status() != kOrdersReady) return;
  static constexpr std::string_view kDone = "69ABFI";
  const std::int32_t filled = order.MatchQty;
  if (filled == 0 || kDone.find(order.OrderState) != std::string_view::npos || order.StateFlag1 == 'Y')
    queue_task(ctp::make_task(9, std::string(investor)));
}

void CtpetfTrade::OnRtnExecOrder(CThostFtdcExecOrderField* exec) {
  if (exec == nullptr) return;
  if (hold_return(HeldKind::kExec, exec, sizeof *exec)) return;
  exec_return(*exec);
}

void CtpetfTrade::exec_return(const CThostFtdcExecOrderField& r) {
  std::string problem = ctp::exec_return_problem(r);
  if (!problem.empty()) {
    log_if(true, "%s", problem.c_str());
    return;
  }
  std::string key = ctp::session_key(r);
  TOrder* found = find_order(field_text(r.ExecOrderRef), key, r.BrokerExecOrderSeq, 'e', field_text(r.ExecOrderLocalID));
  korvane::ITradeData* data = trade_data();
  TOrder local{};
  TOrder& target = found != nullptr ? *found : local;
  {
    ctp::HubWrite write(found != nullptr ? data : nullptr);
    exec_to_local(r, target, contracts_, field_text(login_.Sign));
  }
  if (IRawTradeSpi* hub = spi()) hub->OnOrder(this, &target, 0, 'Y');
  funds_after(target, field_text(r.InvestorID));
}

void CtpetfTrade::OnRtnQuote(CThostFtdcQuoteField* quote) {
  if (quote == nullptr) return;
  if (hold_return(HeldKind::kQuote, quote, sizeof *quote)) return;
  quote_return(*quote);
}

void CtpetfTrade::quote_return(const CThostFtdcQuoteField& r) {
  std::string problem = ctp::quote_return_problem(r);
  if (!problem.empty()) {
    log_if(true, "%s", problem.c_str());
    return;
  }
  std::string key = ctp::session_key(r);
  TOrder* found = find_order(field_text(r.QuoteRef), key, r.BrokerQuoteSeq, 'f', field_text(r.QuoteLocalID));
  korvane::ITradeData* data = trade_data();
  TOrder local{};
  TOrder& target = found != nullptr ? *found : local;
  {
    ctp::HubWrite write(found != nullptr ? data : nullptr);
    quote_to_local(r, target, contracts_, field_text(login_.Sign));
  }
  if (IRawTradeSpi* hub = spi()) hub->OnOrder(this, &target, 0, 'Y');
  funds_after(target, field_text(r.InvestorID));
}

void CtpetfTrade::OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* notice) {
  if (notice == nullptr) return;
  if (hold_return(HeldKind::kForQuote, notice, sizeof *notice)) return;
  for_quote_notice(*notice);
}

void CtpetfTrade::for_quote_notice(const CThostFtdcForQuoteRspField& r) {
  const korvane::TEnquiryNotice notice = enquiry_notice(r, contracts_, field_text(login_.Sign));
  if (IRawTradeSpi* hub = spi()) hub->OnEnquiry(this, &notice, 0, 'Y');
}

void CtpetfTrade::OnRtnCombAction(CThostFtdcCombActionField* action) {
  if (action == nullptr) return;
  const CThostFtdcCombActionField& r = *action;
  std::string key = ctp::session_key(r);
  korvane::ITradeData* data = trade_data();
  TOrder* found = nullptr;
  bool own = false;
  {
    std::lock_guard<std::mutex> guard(stateLock_);
    own = ownSessions_.count(key) != 0;
  }
  if (data != nullptr) {
    if (own)
      found = data->GetOrder(static_cast<std::uint32_t>(std::atoi(std::string(field_text(r.CombActionRef)).c_str())));
    else
      // Under the number the return itself is stored with ("C" and the local
      // id): another terminal's combination found again on its next return.
      found = data->FindOrderByNo(ctp::comb_action_no(field_text(r.ActionLocalID)).c_str(),
                                  std::string(field_text(login_.Sign)).c_str());
  }
  TOrder local{};
  TOrder& target = found != nullptr ? *found : local;
  {
    ctp::HubWrite write(found != nullptr ? data : nullptr);
    comb_to_local(r, target, contracts_, field_text(login_.Sign));
  }
  if (IRawTradeSpi* hub = spi()) hub->OnOrder(this, &target, 0, 'Y');
  if (login_status() == kOrdersReady) queue_task(ctp::make_task(18, std::string(field_text(login_.UserNo))));
}

void CtpetfTrade::OnRtnLock(CThostFtdcLockField* lock) {
  if (lock == nullptr) return;
  if (hold_return(HeldKind::kLock, lock, sizeof *lock)) return;
  lock_return(*lock);
}

void CtpetfTrade::lock_return(const CThostFtdcLockField& r) {
  std::string key = ctp::session_key(r);
  TOrder* found = find_order(field_text(r.LockRef), key, r.BrokerLockSeq, 'l', field_text(r.LockSysID));
  korvane::ITradeData* data = trade_data();
  TOrder local{};
  TOrder& target = found != nullptr ? *found : local;
  char type = 0;
  {
    ctp::HubWrite write(found != nullptr ? data : nullptr);
    lock_to_local(r, target, contracts_, field_text(login_.Sign));
    type = target.Insert.Contract.CommodityType;
  }
  if (type != 'O' && type != 'T') return;
  if (IRawTradeSpi* hub = spi()) hub->OnOrder(this, &target, 0, 'Y');
}

void CtpetfTrade::OnRtnTrade(CThostFtdcTradeField* trade) {
  if (trade == nullptr) return;
  if (!hold_return(HeldKind::kFill, trade, sizeof *trade)) fill_return(*trade);
  // Before readiness the fill's commission is asked now (later the client's
  // rate request does it).
  if (login_status() != kOrdersReady && ctp::fill_problem(*trade).empty())
    post_query_task(ctp::make_task(11, std::string(field_text(trade->InvestorID)),
                                   std::string(field_text(trade->InstrumentID))));
}

void CtpetfTrade::fill_return(const CThostFtdcTradeField& trade) {
  TMatch match{};
  std::string sign(field_text(login_.Sign));
  if (!trade_to_local(trade, match, contracts_, sign)) {
    log_if(true, "%s", ctp::fill_problem(trade).c_str());
    return;
  }
  if (login_status() == kOrdersReady) queue_task(ctp::make_task(9, std::string(field_text(trade.InvestorID))));
  match.MatchFee = get_fee(match);
  AddFillMap(match);
  // The hub's order moves once per fill: a fill it holds already leaves it.
  korvane::ITradeData* data = trade_data();
  TOrder* order = nullptr;
  if (data != nullptr && data->FindMatch(match.MatchNo, sign.c_str()) == nullptr)
    order = data->FindOrderByNo(match.OrderNo, sign.c_str());
  if (order != nullptr) {
    ctp::HubWrite write(data);
    apply_fill(*order, match);
    match.Order = order;
    match.Commodity = data->GetCommodity(&match);
  }
  IRawTradeSpi* hub = spi();
  if (order != nullptr && hub != nullptr) hub->OnOrder(this, order, 0, 'Y');
  if (hub != nullptr) hub->OnMatch(this, &match, 0, 'Y');

  // Then the positions it opens or closes.
  CThostFtdcDepthMarketDataField depth{};
  bool haveDepth = false;
  {
    std::lock_guard<std::mutex> guard(depthLock_);
    auto it = depth_.find(std::string(field_text(trade.InstrumentID)));
    if (it != depth_.end()) {
      depth = it->second;
      haveDepth = true;
    }
  }
  const bool stockSale = match.Contract.CommodityType == 'T' && match.Direct == 'S';
  if (stockSale) match.Offset = 'C';
  open_position_from_fill(match, haveDepth ? &depth : nullptr);
  close_positions_by_fill(match, haveDepth ? &depth : nullptr);
  if (match.Offset == 'C' || match.Offset == 'T') {
    if (stockSale) match.Offset = 'O';
    // Again, now with its close profits.
    if (hub != nullptr) hub->OnMatch(this, &match, 0, 'Y');
  }
}

}  // namespace ctpetf
