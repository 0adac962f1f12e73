// CtpctTrade's order side: inserts, cancels and modifies from the hub; the
// broker's insert and action answers, order returns and fills into the
// hub's records. Returns that come before the login is ready are held and
// replayed in arrival order once it is.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <cstring>

#include "CtpctTrade.h"
#include "GatewayText.h"
#include "HostIdentity.h"
#include "ModuleLanguage.h"
#include "platform/Codepage.h"
#include "korvane/StageStamps.h"

namespace ctp {

using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;
using korvane::TMatch;
using korvane::TOrder;

namespace {
// These tags tell replay_returns which CTP structure the held bytes are. They must stay distinct,
// and a new kind needs both a hold_return call and a branch in the replay.
constexpr int kHeldOrder = 1;
constexpr int kHeldTrade = 2;
constexpr int kHeldExec = 3;
constexpr int kHeldQuote = 4;
constexpr int kHeldEnquiry = 5;
constexpr int kHeldSelfClose = 6;

std::string today_date() { return today_date_text(); }

// What an exercise, quote or self-close cancel takes from the order's own
// cancel record: the account, the contract, the session and the request id.
template <class Action>
void family_action(Action& out, const CThostFtdcInputOrderActionField& action, int requestId) {
  copy_field(out.BrokerID, field_text(action.BrokerID));
  copy_field(out.UserID, field_text(action.UserID));
  copy_field(out.InvestorID, field_text(action.InvestorID));
  copy_field(out.ExchangeID, field_text(action.ExchangeID));
  copy_field(out.InstrumentID, field_text(action.InstrumentID));
  out.FrontID = action.FrontID;
  out.SessionID = action.SessionID;
  // '0' is CTP's delete flag. The family's own reference, system number and action reference
  // differ in name from type to type, so the caller fills them in.
  out.ActionFlag = '0';
  out.RequestID = requestId;
}

}  // namespace

// Ties the order side to the session: a login request drops what belonged to the previous session,
// and readiness replays the returns held meanwhile. The two locks are taken one after the other,
// never nested, so they set no lock order.
void CtpctTrade::register_order_hooks() {
  hooks_.Add(SessionPoint::kLoginRequest, [this] {
    {
      std::lock_guard<std::mutex> guard(submittedLock_);
      submittedUsers_.clear();
      hostAddressRead_ = false;  // read again for the new session
    }
    {
      std::lock_guard<std::mutex> guard(selfCloseLock_);
      selfCloses_.clear();
    }
    heldReturns_.reset();
  });
  hooks_.Add(SessionPoint::kReadyReplay, [this] { replay_returns(); });
}

OrderContext CtpctTrade::order_context() {
  OrderContext context;
  context.brokerNo = std::string(field_text(login_.BrokerNo));
  context.loginUser = std::string(field_text(login_.UserNo));
  {
    // This host's address and MAC are read once per session, not per order:
    // the look-up (host name, interface list) took most of an insert's time.
    std::lock_guard<std::mutex> guard(submittedLock_);
    if (!hostAddressRead_) {
      hostIp_.clear();
      hostMac_.clear();
      // The MAC is looked up from the address, so without an address both stay empty. The flag is
      // set either way, which means one attempt per session.
      if (gateway::local_ip(hostIp_, 32)) hostMac_ = gateway::mac_for_ip(hostIp_, gateway::exe_dir());
      hostAddressRead_ = true;
    }
    context.ip = hostIp_;
    context.mac = hostMac_;
  }
  context.bestPriceBuild = !build_.v6;
  return context;
}

// Reports a refusal to the hub as an order in state 'B' with the code and its text, and returns 0.
// The caller therefore learns of it from OnOrder and not from the return value. The report is
// built in a local record that carries the request and the order id.
int CtpctTrade::refuse_order(const TOrder& request, std::uint32_t orderId, int code) {
  TOrder order{};
  order.Insert = request.Insert;
  order.OrderId = static_cast<std::int32_t>(orderId);
  order.OrderState = 'B';
  order.ErrorCode = code;
  platform::CopyTextToField(order.ErrorText, sizeof order.ErrorText, error_text(code), gateway::module_code_page());
  if (IRawTradeSpi* hub = spi()) hub->OnOrder(this, &order, code, 'Y');
  return 0;
}

void CtpctTrade::submit_system_info(const std::string& user) {
  if (userType_ == 'c') return;
  {
    std::lock_guard<std::mutex> guard(submittedLock_);
    // The user is marked before anything is sent, so two inserts at the same time cannot both
    // submit. The mark lasts until the next login request clears the set.
    if (!submittedUsers_.insert(user).second) return;
  }
  CThostFtdcUserSystemInfoField info{};
  copy_field(info.BrokerID, field_text(login_.BrokerNo));
  copy_field(info.UserID, field_text(login_.UserNo));
  korvane::TSystemInfo system{};
  if (GetSystemInfo(&system) == 0) {
    // The collected length never exceeds the field it is copied into.
    const int collected = system.Length;  // packed record
    int length = std::min<int>(collected, static_cast<int>(sizeof info.ClientSystemInfo));
    length = std::min<int>(length, static_cast<int>(sizeof system.Data));
    // With nothing collected the length stays 0, and the rest of the record, such as the client's
    // address and login time, is still submitted.
    if (length > 0) {
      std::memcpy(info.ClientSystemInfo, system.Data, static_cast<size_t>(length));
      info.ClientSystemInfoLen = length;
    }
  }
  copy_field(info.ClientPublicIP, field_text(login_.ClientIp));
  info.ClientIPPort = login_.ClientPort;
  copy_field(info.ClientLoginTime, field_text(login_.ClientLoginTime));
  copy_field(info.ClientAppID, "hlxhfqyu_lilhlwv_6.5");
  with_api([&](CThostFtdcTraderApi* api) { return api->SubmitUserSystemInfo(&info); });  // result not used
}

// Refuses or sends one order, with the request built by its OrderType. A null order gives -1 and
// sends nothing. Refusals return 0 and reach the hub through refuse_order; otherwise the result is
// that of the API call, and the broker's verdict comes later through the callbacks.
int CtpctTrade::InsertOrder(TOrder* order, std::uint32_t orderId) {
  if (order == nullptr) return -1;
  const korvane::TOrderInsert& request = order->Insert;
  submit_system_info(std::string(field_text(request.UserNo)));
  if (login_ok() == 'N' || login_status() != kReady) return refuse_order(*order, orderId, -2);
  if (request.StrategyType == 'A' || request.StrategyType == 'P') return refuse_order(*order, orderId, -1);
  // The order id doubles as CTP's request id. That is how on_rsp_order finds the hub's order again
  // from the requestId of an answer, so the two must stay equal in each branch.
  const int id = static_cast<int>(orderId);
  // Taken after the refusals, so a refused order does not cost the address look-up that the first
  // call of a session makes.
  OrderContext context = order_context();
  switch (request.OrderType) {
    case '5':
    case '6': {
      CThostFtdcInputExecOrderField exec = build_exec_order(request, id, context);
      return with_api([&](CThostFtdcTraderApi* api) { return api->ReqExecOrderInsert(&exec, id); });
    }
    case '8': {
      CThostFtdcInputQuoteField quote = build_quote(request, id, context);
      return with_api([&](CThostFtdcTraderApi* api) { return api->ReqQuoteInsert(&quote, id); });
    }
    case '7': {
      CThostFtdcInputForQuoteField ask = build_for_quote(request, id, context);
      int result = with_api([&](CThostFtdcTraderApi* api) { return api->ReqForQuoteInsert(&ask, id); });
      if (result != 0) return result;
      // An enquiry has no insert state of its own: sent is as far as it goes,
      // unless the broker's refusal came back before the send returned.
      korvane::ITradeData* data = trade_data();
      // Looked up after the send, because a refusal may have changed the order by then. When
      // mark_enquiry_sent returns false, no report goes out.
      TOrder* stored = data != nullptr ? data->GetOrder(orderId) : nullptr;
      TOrder report{};
      if (stored != nullptr && mark_enquiry_sent(data, *stored, field_text(login_.UserNo), &report)) {
        if (IRawTradeSpi* hub = spi()) hub->OnOrder(this, &report, 0, 'Y');
      }
      return 0;
    }
    case 'C':
    case 'E': {
      CThostFtdcInputCombActionField comb = build_comb_action(request, id, context);
      return with_api([&](CThostFtdcTraderApi* api) { return api->ReqCombActionInsert(&comb, id); });
    }
    case 'F':
    case 'G': {
      CThostFtdcInputOptionSelfCloseField close = build_self_close(request, id, context);
      return with_api([&](CThostFtdcTraderApi* api) { return api->ReqOptionSelfCloseInsert(&close, id); });
    }
    default: {
      CThostFtdcInputOrderField input = build_input_order(request, id, context);
      // The stamp sits after the record is built, so that the building time is not counted as part
      // of the API call.
      korvane::stamps::Stamp(korvane::stamps::kGatewayApiCall);
      return with_api([&](CThostFtdcTraderApi* api) { return api->ReqOrderInsert(&input, id); });
    }
  }
}

// Builds the part that cancels and modifies share; the caller still sets ActionFlag and RequestID.
// The order belongs to the hub, so call this with the hub's data locked, as both callers do.
CThostFtdcInputOrderActionField CtpctTrade::order_action(const TOrder& order) {
  CThostFtdcInputOrderActionField action{};
  copy_field(action.BrokerID, field_text(login_.BrokerNo));
  copy_field(action.UserID, field_text(login_.UserNo));
  copy_field(action.InvestorID, field_text(order.Insert.UserNo));
  copy_field(action.ExchangeID, exchange_to_ctp(field_text(order.Insert.Contract.ExchangeNo)));
  copy_field(action.OrderSysID, field_text(order.SystemNo));
  // CTP can identify an order by front, session and reference or by exchange and system number;
  // both sets are filled in. Front and session are those of the current login.
  copy_field(action.OrderRef, order_ref(order.OrderId));
  action.FrontID = frontId_.load();
  action.SessionID = sessionId_.load();
  action.OrderActionRef = next_request_id();
  // The cast reads the start of the insert record as a TwoLeg, so TOrderInsert must keep its sign
  // and contract first and in the same layout.
  copy_field(action.InstrumentID, contract_to_ctp(*reinterpret_cast<const gateway::TwoLeg*>(&order.Insert)));
  return action;
}

// Sends a modify for an order the hub knows. An unknown id is logged and gives -1, whereas
// CancelOrder answers an unknown id with 0.
int CtpctTrade::ModifyOrder(const korvane::TOrderModify* modify) {
  if (modify == nullptr) return -1;
  korvane::ITradeData* data = trade_data();
  TOrder* found = data != nullptr ? data->GetOrder(static_cast<std::uint32_t>(modify->OrderId)) : nullptr;
  if (found == nullptr) {
    if (build_.v6)
      log_if(true, "order not exist, orderid: %d at %s(%d): func %s", modify->OrderId, "ctpct_trade", 1093,
             "CtpctTrade::modify_order");
    else
      log_if(true, "order not exist, orderid: %d", modify->OrderId);
    return -1;
  }
  CThostFtdcInputOrderActionField action{};
  {
    // Despite the name read, this is the hub's write lock; it keeps the order from changing while
    // its fields are copied, and it is released before the API call.
    HubWrite read(data);
    action = order_action(*found);
  }
  // '3' is CTP's modify flag. The new price and quantity come from the modify request and not from
  // the stored order, which is left as it is until the broker's return arrives.
  action.ActionFlag = '3';
  action.LimitPrice = modify->Insert.OrderPrice;
  action.VolumeChange = modify->Insert.OrderQty;
  action.RequestID = modify->OrderId;
  return with_api([&](CThostFtdcTraderApi* api) { return api->ReqOrderAction(&action, modify->OrderId); });
}

// Copies what the cancel needs while the hub's data is locked, then sends after the lock is gone,
// so a slow API call does not hold up the hub. The order type decides which of the four action
// records is completed and which request carries it.
int CtpctTrade::CancelOrder(std::uint32_t orderId) {
  korvane::ITradeData* data = trade_data();
  TOrder* found = data != nullptr ? data->GetOrder(orderId) : nullptr;
  if (found == nullptr) return 0;
  const int id = static_cast<int>(orderId);
  char type = 0;
  CThostFtdcInputOrderActionField action{};
  CThostFtdcInputExecOrderActionField exec{};
  CThostFtdcInputQuoteActionField quote{};
  CThostFtdcInputOptionSelfCloseActionField close{};
  std::string orderNo;
  {
    HubWrite read(data);
    type = found->Insert.OrderType;
    action = order_action(*found);
    // Kept as a string of its own because selfCloses_ is searched with it after the lock is
    // released.
    orderNo = std::string(field_text(found->OrderNo));
    if (type == '8') {
      family_action(quote, action, id);
      copy_field(quote.QuoteSysID, field_text(found->SystemNo));
      copy_field(quote.QuoteRef, order_ref(id));
      quote.QuoteActionRef = action.OrderActionRef;
    } else if (type == 'F' || type == 'G') {
      family_action(close, action, id);
      copy_field(close.OptionSelfCloseSysID, field_text(found->SystemNo));
      copy_field(close.OptionSelfCloseRef, order_ref(id));
      const std::string_view exchange = field_text(found->Insert.Contract.ExchangeNo);
      // This must follow family_action, which has just written the order's own contract into
      // InstrumentID. On these two exchanges a type 'G' cancel names all instruments instead.
      if (type == 'G' && exchange == "DCE") copy_field(close.InstrumentID, "DCE_ALL_INST");
      if (type == 'G' && exchange == "GFEX") copy_field(close.InstrumentID, "GFEX_ALL_INST");
      close.OptionSelfCloseActionRef = action.OrderActionRef;
    }
    if (type == '5' || type == '6') {
      family_action(exec, action, id);
      copy_field(exec.ExecOrderSysID, field_text(found->SystemNo));
      copy_field(exec.ExecOrderRef, order_ref(id));
      exec.ExecOrderActionRef = action.OrderActionRef;
    }
  }
  if (type == '5' || type == '6')
    return with_api([&](CThostFtdcTraderApi* api) { return api->ReqExecOrderAction(&exec, id); });
  if (type == '8') {
    const OrderContext context = order_context();
    copy_field(quote.IPAddress, context.ip);
    copy_field(quote.MacAddress, context.mac);
    return with_api([&](CThostFtdcTraderApi* api) { return api->ReqQuoteAction(&quote, id); });
  }
  if (type == 'F' || type == 'G') {
    {
      // A self-close seen in a return is cancelled with the broker's own references.
      std::lock_guard<std::mutex> guard(selfCloseLock_);
      // Without a link, the reference made from the order id and the current session stay in
      // place. With one, all three are replaced together, since a reference only has meaning
      // within its front and session.
      auto link = selfCloses_.find(orderNo);
      if (link != selfCloses_.end()) {
        copy_field(close.OptionSelfCloseRef, link->second.ref);
        close.FrontID = link->second.frontId;
        close.SessionID = link->second.sessionId;
      }
    }
    return with_api([&](CThostFtdcTraderApi* api) { return api->ReqOptionSelfCloseAction(&close, id); });
  }
  // Reached by the ordinary types only, and by any type without a branch above; '0' is CTP's
  // delete flag.
  action.ActionFlag = '0';
  action.RequestID = id;
  return with_api([&](CThostFtdcTraderApi* api) { return api->ReqOrderAction(&action, id); });
}

// ---- answers ---------------------------------------------------------------

void CtpctTrade::on_rsp_order(CThostFtdcRspInfoField* info, int orderId, bool isAction, char successState) {
  // Common end of the insert and action answers. CTP can leave out the info record, and without it
  // there is no verdict to write. orderId is the request id of the answer, which is the hub's
  // order id.
  if (info == nullptr) return;
  // Only a failed action is also reported as an error; a failed insert shows up through the
  // order's own state and text.
  if (isAction && info->ErrorID != 0) report_error(info, 52);
  korvane::ITradeData* data = trade_data();
  TOrder* order = data != nullptr ? data->GetOrder(static_cast<std::uint32_t>(orderId)) : nullptr;
  if (order == nullptr) {
    if (build_.v6)
      log_if(true, "order not exist, orderid: %08d at %s(%d): func %s", orderId, "ctpct_trade", 4424,
             "CtpctTrade::on_rsp_order");
    else
      log_if(true, "order not exist, orderid: %08d", orderId);
    return;
  }
  // This changes the hub's order in place, and the report below passes that same record. It goes
  // out for success as well as failure, with ErrorID 0 for success.
  write_order_answer(data, *order, *info, isAction, successState, field_text(login_.UserNo));
  if (IRawTradeSpi* hub = spi()) hub->OnOrder(this, order, info->ErrorID, 'Y');
}

void CtpctTrade::OnRspOrderInsert(CThostFtdcInputOrderField*, CThostFtdcRspInfoField* info, int requestId, bool) {
  on_rsp_order(info, requestId, false, '1');
}

void CtpctTrade::OnRspOrderAction(CThostFtdcInputOrderActionField*, CThostFtdcRspInfoField* info, int requestId,
                                  bool) {
  on_rsp_order(info, requestId, true, '1');
}

void CtpctTrade::OnRspExecOrderInsert(CThostFtdcInputExecOrderField*, CThostFtdcRspInfoField* info, int requestId,
                                      bool) {
  on_rsp_order(info, requestId, false, '1');
}

void CtpctTrade::OnRspQuoteInsert(CThostFtdcInputQuoteField*, CThostFtdcRspInfoField* info, int requestId, bool) {
  on_rsp_order(info, requestId, false, '1');
}

// ---- held returns ----------------------------------------------------------

bool CtpctTrade::hold_return(int kind, const void* record, size_t size) {
  // True means the return was taken into the store, and the callback must then leave it alone, or
  // the order would be changed twice. Overflow is logged once, at the drop that sets firstDrop, so
  // a flood of returns does not flood the log too.
  bool firstDrop = false;
  const bool held = heldReturns_.hold(kind, record, size, &firstDrop);
  if (firstDrop)
    log_if(true, "returns held until the login is ready passed %zu bytes: later ones are dropped",
           heldReturns_.limit_bytes());
  return held;
}

// Runs from the kReadyReplay hook, after the hub has been told that the login is ready. Held
// returns go through the same functions as live ones, except that self-closes are passed with
// atOnce false, which leaves out their notice.
void CtpctTrade::replay_returns() {
  using Held = HeldReturns<int>;
  heldReturns_.replay([this](int kind, const std::vector<char>& bytes) {
    // The try block surrounds one return at a time, so one that throws is logged and the ones
    // after it are still replayed.
    try {
      CThostFtdcOrderField order;
      CThostFtdcTradeField trade;
      CThostFtdcExecOrderField exec;
      CThostFtdcQuoteField quote;
      CThostFtdcForQuoteRspField enquiry;
      CThostFtdcOptionSelfCloseField close;
      // Held::as copies the bytes into a properly typed record. A return whose kind or bytes do
      // not fit any branch is passed over without a change.
      if (kind == kHeldOrder && Held::as(bytes, order))
        order_return(order);
      else if (kind == kHeldTrade && Held::as(bytes, trade))
        fill_return(trade);
      else if (kind == kHeldExec && Held::as(bytes, exec))
        exec_return(exec);
      else if (kind == kHeldQuote && Held::as(bytes, quote))
        quote_return(quote);
      else if (kind == kHeldEnquiry && Held::as(bytes, enquiry))
        enquiry_notice(enquiry);
      else if (kind == kHeldSelfClose && Held::as(bytes, close))
        self_close_return(close, false);
    } catch (const std::exception& e) {
      log_if(true, "held return of kind %d failed: %s", kind, e.what());
    } catch (...) {
      log_if(true, "held return of kind %d failed", kind);
    }
  });
}

// ---- order returns ---------------------------------------------------------

TOrder* CtpctTrade::find_order(std::string_view relatedNo, const std::string& sessionKey, std::string_view ownRef,
                               int brokerSeq, char seqLetter, std::string_view localId) {
  // Tries four identities in turn: the related order number, this session's own reference, the
  // broker's sequence number and the local id. The first one that applies decides; if the hub has
  // no such order the result is null and later ones are not tried.
  korvane::ITradeData* data = trade_data();
  if (data == nullptr) return nullptr;
  std::string sign(field_text(login_.Sign));
  if (!relatedNo.empty()) return data->FindOrderByNo(std::string(relatedNo).c_str(), sign.c_str());
  if (own_session(sessionKey)) {
    const std::string ref(ownRef);
    char* end = nullptr;
    // An own reference is the order id in decimal. One without leading digits falls through to the
    // broker's number, and the upper limit keeps the cast to 32 bits from turning it into another
    // order's id.
    unsigned long id = std::strtoul(ref.c_str(), &end, 10);
    if (end != ref.c_str() && id <= 0xFFFFFFFFul) return data->GetOrder(static_cast<std::uint32_t>(id));
  }
  // The sequence is padded to 19 digits and followed by the family's letter, so sequence 1234 of
  // an ordinary order is looked up as 0000000000000001234o. The letter keeps equal sequences of
  // different families apart.
  if (brokerSeq != 0) return data->FindOrderByNo(format_text("%019d%c", brokerSeq, seqLetter).c_str(), sign.c_str());
  return data->FindOrderByNo(std::string(localId).c_str(), sign.c_str());
}

void CtpctTrade::OnRtnOrder(CThostFtdcOrderField* order) {
  korvane::stamps::Stamp(korvane::stamps::kGatewayAnswer);
  if (order == nullptr) return;
  // The structure belongs to CTP and is gone after the callback, so a held return is kept as a
  // copy of its bytes.
  if (hold_return(kHeldOrder, order, sizeof *order)) return;
  order_return(*order);
}

// Brings the hub's order in line with the broker's return, or fills a local order when the hub has
// none, so that orders placed elsewhere are reported as well. A return that order_return_problem
// objects to is logged and changes nothing.
void CtpctTrade::order_return(const CThostFtdcOrderField& r) {
  std::string problem = order_return_problem(r);
  if (!problem.empty()) {
    log_if(true, "%s", problem.c_str());
    return;
  }
  std::string key = session_key(r);
  TOrder local{};
  TOrder* found = find_order(field_text(r.RelativeOrderSysID), key, field_text(r.OrderRef), r.BrokerOrderSeq, 'o',
                             field_text(r.OrderLocalID));
  korvane::ITradeData* data = trade_data();
  {
    HubWrite write(found != nullptr ? data : nullptr);
    TOrder& o = found != nullptr ? *found : local;
    korvane::TOrderInsert& in = o.Insert;
    auto& pair = *reinterpret_cast<gateway::TwoLeg*>(&in);
    contract_to_local(&instrumentExchanges_, field_text(login_.Sign), field_text(r.ExchangeID),
                      field_text(r.InstrumentID), pair);
    // contract_to_local leaves the record untouched when a combination does not split; writing the
    // exchange again here makes sure it is set in that case too.
    copy_field(in.Contract.ExchangeNo, exchange_to_local(field_text(r.ExchangeID)));
    copy_field(in.UserNo, field_text(r.InvestorID));
    in.OrderType = order_type_of(r.OrderPriceType, r.ContingentCondition, 0);
    in.ValidType = valid_type_of(r.TimeCondition, r.VolumeCondition);
    copy_field(in.ValidTime, field_text(r.GTDDate));
    in.ForceClose = r.UserForceClose != 0 ? 'Y' : 'N';
    in.Direct = direction_to_local(r.Direction);
    // CTP's combination flags hold one character per leg; the first leg stands for the whole
    // order.
    in.Offset = offset_to_local(r.CombOffsetFlag[0]);
    in.Hedge = hedge_to_local(r.CombHedgeFlag[0]);
    in.OrderPrice = r.LimitPrice;
    in.OrderQty = r.VolumeTotalOriginal;
    order_return_origin(r, o);
    const std::string inserted(field_text(o.InsertDateTime));
    // An order without a strategy takes it from the broker's condition. One that already has a
    // strategy keeps it; if it now returns as immediate ('1') with a related number, that number
    // becomes its update number and its last time starts again from the insert time.
    if (in.StrategyType == 'N' || in.StrategyType == 0) {
      strategy_from_condition(r.ContingentCondition, r.StopPrice, in);
    } else if (r.ContingentCondition == '1' && r.RelativeOrderSysID[0] != 0) {
      copy_field(o.UpdateNo, field_text(r.RelativeOrderSysID));
      copy_field(o.LastDateTime, inserted);
    }
    std::string_view latest;
    // The first time present wins, in this order, and not the latest on the clock: with no cancel
    // time and an active time of 09:30:00, that is taken even if UpdateTime is later.
    for (std::string_view t : {field_text(r.CancelTime), field_text(r.ActiveTime), field_text(r.SuspendTime),
                               field_text(r.UpdateTime)})
      if (latest.empty() && !t.empty()) latest = t;
    if (!latest.empty()) {
      std::string stamp = today_date() + " " + std::string(latest);
      copy_field(o.UpdateNo, field_text(r.UserID));
      // The last time only moves forward, and forward is meant in session order: 09:30 follows
      // 22:10 of the night session. A plain text comparison would treat the morning as older and
      // drop it.
      if (session_time_less(field_text(o.LastDateTime), stamp)) copy_field(o.LastDateTime, stamp);
    }
    order_return_state(r, field_text(login_.Sign), o);
    if (found != nullptr) spreadLegs_.ForgetEnded(o);
  }
  // Sent after the lock is released. A local order is passed by address and lives only until this
  // function returns.
  if (IRawTradeSpi* hub = spi()) hub->OnOrder(this, found != nullptr ? found : &local, 0, 'Y');
}

// ---- exercise, quote, combination, enquiry and self-close returns ----------

void CtpctTrade::OnRspExecOrderAction(CThostFtdcInputExecOrderActionField*, CThostFtdcRspInfoField* info,
                                      int requestId, bool) {
  on_rsp_order(info, requestId, true, '1');
}

void CtpctTrade::OnRspForQuoteInsert(CThostFtdcInputForQuoteField*, CThostFtdcRspInfoField* info, int requestId,
                                     bool) {
  // An accepted enquiry is passed success state '3', where the other families pass '1'.
  on_rsp_order(info, requestId, false, '3');
}

void CtpctTrade::OnRspQuoteAction(CThostFtdcInputQuoteActionField*, CThostFtdcRspInfoField* info, int requestId,
                                  bool) {
  on_rsp_order(info, requestId, true, '1');
}

void CtpctTrade::OnRspOptionSelfCloseAction(CThostFtdcInputOptionSelfCloseActionField*, CThostFtdcRspInfoField* info,
                                            int requestId, bool) {
  on_rsp_order(info, requestId, true, '1');
}

void CtpctTrade::OnRspCombActionInsert(CThostFtdcInputCombActionField*, CThostFtdcRspInfoField* info, int requestId,
                                       bool) {
  // Passed as an action, so a refusal also goes through report_error, unlike the other insert
  // answers.
  on_rsp_order(info, requestId, true, '1');
}

void CtpctTrade::OnRspOptionSelfCloseInsert(CThostFtdcInputOptionSelfCloseField* input, CThostFtdcRspInfoField* info,
                                            int requestId, bool) {
  // The order's own answer is handled first, so the hub has the new state before the notice about
  // it appears.
  on_rsp_order(info, requestId, false, '1');
  if (input == nullptr) {
    self_close_notice("[OnRspOptionSelfCloseInsert]", "brokerid", "123");
    return;
  }
  std::string broker(field_text(input->BrokerID));
  self_close_notice("[OnRspOptionSelfCloseInsert]", broker.c_str(),
                    format_text("Contract:%s --- Vol:%d", std::string(field_text(input->InstrumentID)).c_str(),
                                input->Volume));
}

void CtpctTrade::OnErrRtnForQuoteInsert(CThostFtdcInputForQuoteField* input, CThostFtdcRspInfoField* info) {
  if (input == nullptr || login_status() != kReady) return;
  korvane::ITradeData* data = trade_data();
  if (data == nullptr) return;
  // This callback has no request id, so the order id is read back from the reference. The limit is
  // 0x7FFFFFFF here, as on_rsp_order takes a signed int.
  const std::string ref(field_text(input->ForQuoteRef));  // bounded by its field
  char* end = nullptr;
  const unsigned long id = std::strtoul(ref.c_str(), &end, 10);
  if (end == ref.c_str() || id > 0x7FFFFFFFul) return;
  bool same = false;
  {
    HubWrite read(data);
    const TOrder* order = data->GetOrder(static_cast<std::uint32_t>(id));
    // A number alone proves little, because another session can use the same reference. The order
    // is accepted only if it is an enquiry for the same contract and the same investor.
    same = order != nullptr && order->Insert.OrderType == '7' &&
           contract_to_ctp(*reinterpret_cast<const gateway::TwoLeg*>(&order->Insert)) ==
               field_text(input->InstrumentID) &&
           field_text(order->Insert.UserNo) == field_text(input->InvestorID);
  }
  if (same) on_rsp_order(info, static_cast<int>(id), false, '1');
}

void CtpctTrade::OnErrRtnOptionSelfCloseInsert(CThostFtdcInputOptionSelfCloseField*, CThostFtdcRspInfoField* info) {
  if (info == nullptr || login_status() != kReady) return;
  log_text("OnErrRtnOptionSelfCloseInsert\n");
  // There is no request id to lead back to an order here, so the error is reported without
  // touching one.
  report_error(info, 52);
}

void CtpctTrade::OnErrRtnOptionSelfCloseAction(CThostFtdcInputOptionSelfCloseActionField*,
                                               CThostFtdcRspInfoField* info) {
  if (info == nullptr || login_status() != kReady) return;
  report_error(info, 52);
}

// Reports an exercise, quote or self-close order and, if wants_funds says so, posts a funds query
// for the investor. The decision is made under the lock and before the report, while the order is
// as the return left it.
void CtpctTrade::report_family_order(TOrder* found, TOrder& local, const char* investor) {
  TOrder* order = found != nullptr ? found : &local;
  bool funds = false;
  {
    HubWrite read(found != nullptr ? trade_data() : nullptr);
    funds = login_status() == kReady && wants_funds(*order);
  }
  if (IRawTradeSpi* hub = spi()) hub->OnOrder(this, order, 0, 'Y');
  if (funds) queries_.post_query_task(make_task(9, std::string(investor)));
}

void CtpctTrade::OnRtnExecOrder(CThostFtdcExecOrderField* order) {
  if (order == nullptr) return;
  if (hold_return(kHeldExec, order, sizeof *order)) return;
  exec_return(*order);
}

// The shared path of exercise and quote returns: check, find the hub's order, convert into it or
// into a local one, report. The caller supplies what differs by family: the problem text,
// references, sequence letter and conversion function. There is no related order number, so the
// search starts with the session's own reference.
template <class Record>
void CtpctTrade::family_return(const Record& r, const std::string& problem, std::string_view ownRef, int brokerSeq,
                               char seqLetter, std::string_view localId,
                               void (*convert)(const Record&, const char*, InstrumentExchangeMap*, TOrder&)) {
  if (!problem.empty()) {
    log_if(true, "%s", problem.c_str());
    return;
  }
  std::string key = session_key(r);
  TOrder local{};
  TOrder* found = find_order({}, key, ownRef, brokerSeq, seqLetter, localId);
  std::string sign(field_text(login_.Sign));
  {
    HubWrite write(found != nullptr ? trade_data() : nullptr);
    convert(r, sign.c_str(), &instrumentExchanges_, found != nullptr ? *found : local);
  }
  report_family_order(found, local, std::string(field_text(r.InvestorID)).c_str());
}

void CtpctTrade::exec_return(const CThostFtdcExecOrderField& r) {
  family_return(r, exec_return_problem(r), field_text(r.ExecOrderRef), r.BrokerExecOrderSeq, 'e',
                field_text(r.ExecOrderLocalID),
                order_from_exec);
}

void CtpctTrade::OnRtnQuote(CThostFtdcQuoteField* quote) {
  if (quote == nullptr) return;
  if (hold_return(kHeldQuote, quote, sizeof *quote)) return;
  quote_return(*quote);
}

void CtpctTrade::quote_return(const CThostFtdcQuoteField& r) {
  family_return(r, quote_return_problem(r), field_text(r.QuoteRef), r.BrokerQuoteSeq, 'f', field_text(r.QuoteLocalID),
                order_from_quote);
}

void CtpctTrade::OnRtnCombAction(CThostFtdcCombActionField* action) {
  // Never held: a combination changes no order the held returns need first.
  if (action != nullptr) comb_action_return(*action);
}

void CtpctTrade::comb_action_return(const CThostFtdcCombActionField& r) {
  std::string problem = comb_action_problem(r);
  if (!problem.empty()) {
    log_if(true, "%s", problem.c_str());
    return;
  }
  korvane::ITradeData* data = trade_data();
  std::string sign(field_text(login_.Sign));
  std::string key = session_key(r);
  TOrder local{};
  TOrder* found = nullptr;
  if (data != nullptr) {
    const std::string ref(field_text(r.CombActionRef));  // bounded by its field
    char* end = nullptr;
    const unsigned long id = std::strtoul(ref.c_str(), &end, 10);
    // A reference is trusted as an order id only if the return belongs to this session; another
    // session's numbering would lead to a wrong order.
    if (own_session(key) && end != ref.c_str() && id <= 0xFFFFFFFFul)
      found = data->GetOrder(static_cast<std::uint32_t>(id));
    else
      // By the number its return gives it, so that a foreign combination
      // seen again updates the order it made the first time.
      found = data->FindOrderByNo(comb_action_no(field_text(r.ActionLocalID)).c_str(), sign.c_str());
  }
  {
    HubWrite write(found != nullptr ? data : nullptr);
    order_from_comb_action(r, sign.c_str(), &instrumentExchanges_, found != nullptr ? *found : local);
  }
  if (IRawTradeSpi* hub = spi()) hub->OnOrder(this, found != nullptr ? found : &local, 0, 'Y');
  // The queries below are for a ready login. Until then the order is updated and reported and
  // nothing is queued.
  if (login_status() != kReady) return;
  std::string user(field_text(login_.UserNo));
  queue_task(make_task(18, std::string(field_text(r.UserID))));
  std::string_view instrument = field_text(r.InstrumentID);
  if (instrument.find('&') == std::string_view::npos) return;
  const size_t blank = instrument.find(' ');
  // "SP a2305&a2309" has its blank at position 2, which leaves "a2305&a2309". The views point into
  // the return, which outlives them in this function.
  std::string_view legs = blank == std::string_view::npos ? instrument : instrument.substr(blank + 1);
  std::vector<std::string_view> parts;
  // Splits at each '&': the first round takes a2305 and moves start to 6, the second finds no
  // further '&', takes a2309 to the end and stops.
  for (size_t start = 0;;) {
    size_t amp = legs.find('&', start);
    parts.push_back(legs.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start));
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  if (parts.size() < 2) return;
  for (std::string_view part : parts) {
    gateway::SingleLeg leg{};
    // Going to the hub's form and back gives the leg's id in the form contract conversion uses,
    // and records the commodity's exchange on the way.
    leg_to_local(&instrumentExchanges_, sign, field_text(r.ExchangeID), part, leg);
    queue_task(make_task(21, user, leg_to_ctp(leg)));
  }
}

void CtpctTrade::OnRtnForQuoteRsp(CThostFtdcForQuoteRspField* answer) {
  if (answer == nullptr) return;
  if (hold_return(kHeldEnquiry, answer, sizeof *answer)) return;
  enquiry_notice(*answer);
}

void CtpctTrade::enquiry_notice(const CThostFtdcForQuoteRspField& r) {
  korvane::TEnquiryNotice notice{};
  std::string sign(field_text(login_.Sign));
  // The cast below lets contract_to_local write through a TwoLeg onto the start of the notice. If
  // the sizes ever differed, it would run into the fields after Contract or leave part of it
  // empty.
  static_assert(sizeof(gateway::TwoLeg) == sizeof notice.Sign + sizeof notice.Contract);
  contract_to_local(&instrumentExchanges_, sign, field_text(r.ExchangeID), field_text(r.InstrumentID),
                    *reinterpret_cast<gateway::TwoLeg*>(&notice));
  copy_field(notice.Contract.ExchangeNo, exchange_to_local(field_text(r.ExchangeID)));
  copy_field(notice.Sign, sign);
  copy_field(notice.EnquiryNo, field_text(r.ForQuoteSysID));
  notice.Flag1 = 'A';
  notice.Flag2 = 'P';
  // The trading day is copied as CTP writes it, so the result reads like "20230504 21:03:07",
  // without dashes.
  copy_field(notice.EnquiryTime, std::string(field_text(r.TradingDay)) + " " + std::string(field_text(r.ForQuoteTime)));
  if (IRawTradeSpi* hub = spi()) hub->OnEnquiry(this, &notice, 0, 'Y');
}

void CtpctTrade::OnRtnOptionSelfClose(CThostFtdcOptionSelfCloseField* order) {
  if (order == nullptr) return;
  if (hold_return(kHeldSelfClose, order, sizeof *order)) return;
  self_close_return(*order, true);
}

// Asks the hub for the order number of a self-close, made from user, sign, close flag and
// instrument. Without hub data, or when the hub returns an error, the number is empty.
std::string CtpctTrade::self_close_no(const CThostFtdcOptionSelfCloseField& r) {
  korvane::ITradeData* data = trade_data();
  if (data == nullptr) return {};
  char number[21] = {};
  std::string user(field_text(login_.UserNo));
  std::string sign(field_text(login_.Sign));
  std::string instrument(field_text(r.InstrumentID));
  if (data->MakeLocalRef(user.c_str(), sign.c_str(), r.OptSelfCloseFlag, instrument.c_str(), number) != 0) return {};
  // Forces an end to the text even if the hub filled all 21 characters.
  number[sizeof number - 1] = 0;
  return number;
}

void CtpctTrade::self_close_return(const CThostFtdcOptionSelfCloseField& r, bool atOnce) {
  std::string problem = self_close_problem(r);
  if (!problem.empty()) {
    log_if(true, "%s", problem.c_str());
    return;
  }
  std::string number = self_close_no(r);
  TOrder local{};
  TOrder* found = find_self_close_order(r, number, field_text(r.OptionSelfCloseRef), r.BrokerOptionSelfCloseSeq,
                                        field_text(r.OptionSelfCloseLocalID), 'p');
  std::string sign(field_text(login_.Sign));
  std::string orderNo;
  char type = 0;
  {
    HubWrite write(found != nullptr ? trade_data() : nullptr);
    TOrder& o = found != nullptr ? *found : local;
    order_from_self_close(r, sign.c_str(), &instrumentExchanges_, number, o);
    // Number and type are copied while the lock is held, because the order may change once it is
    // released.
    orderNo = std::string(field_text(o.OrderNo));
    type = o.Insert.OrderType;
  }
  if (type == 'F' || type == 'G') {
    std::lock_guard<std::mutex> guard(selfCloseLock_);
    // CancelOrder reads this link. It is stored before the report, so a cancel sent in reaction to
    // that report already finds the broker's references. A later return for the same number
    // overwrites it.
    selfCloses_[orderNo] = SelfCloseLink{std::string(field_text(r.OptionSelfCloseRef)), r.RequestID, r.FrontID,
                                         r.SessionID};
  }
  report_family_order(found, local, std::string(field_text(r.InvestorID)).c_str());
  // Replayed returns stop here: they update and report the order but raise no notice.
  if (!atOnce) return;
  korvane::ITradeData* data = trade_data();
  // Looked up afresh after the report, so that an order the hub has taken in from it can be found
  // even if found was null above.
  std::string again = self_close_no(r);
  TOrder* order = data != nullptr && !again.empty() ? data->FindOrderByNo(again.c_str(), sign.c_str()) : nullptr;
  if (order == nullptr) return;
  std::string detail;
  {
    HubWrite read(data);
    detail = format_text("Order ID:%d\n User NO.:%s \n Contract NO.:%s,Order Qty:%d\nStaus Msg:%s\n", order->OrderId,
                         std::string(field_text(order->Insert.UserNo)).c_str(),
                         std::string(field_text(r.InstrumentID)).c_str(), order->Insert.OrderQty,
                         std::string(field_text(r.StatusMsg)).c_str());
  }
  std::string broker(field_text(r.BrokerID));
  self_close_notice("OnRtnOptionSelfClose", broker.c_str(), detail);
}

void CtpctTrade::self_close_notice(const char* title, const char* broker, const std::string& detail) {
  std::string text = std::string(title) + " " + detail;
  // Text and broker number are cut by bytes, to 1999 and 10.
  if (text.size() > 1999) text.resize(1999);
  std::string brokerNo = std::string(broker != nullptr ? broker : "brokerid").substr(0, 10);
  report_notice(text, brokerNo.c_str(), nullptr, "Self Close", 0);
}

// ---- fills -----------------------------------------------------------------

void CtpctTrade::OnRtnTrade(CThostFtdcTradeField* trade) {
  if (trade == nullptr) return;
  if (!hold_return(kHeldTrade, trade, sizeof *trade)) fill_return(*trade);
  // Posted whether the fill was held or handled, so the query for its contract does not have to
  // wait for the replay. A malformed fill posts nothing.
  if (fill_problem(*trade).empty())
    queries_.post_query_task(
        make_task(11, std::string(field_text(trade->InvestorID)), std::string(field_text(trade->InstrumentID))));
}

// Takes one fill through fee, order, positions and hub reports. The order of these steps matters:
// the fee uses the count of the moment, the order moves before it is reported, and closes and
// opens are booked on different sides of the fill's report.
void CtpctTrade::fill_return(const CThostFtdcTradeField& trade) {
  std::string problem = fill_problem(trade);
  if (!problem.empty()) {
    log_if(true, "%s", problem.c_str());
    return;
  }
  const bool ready = login_status() == kReady;
  if (ready) queries_.post_query_task(make_task(9, std::string(field_text(trade.InvestorID))));
  TMatch match{};
  std::string sign(field_text(login_.Sign));
  match_from_trade(trade, sign.c_str(), &instrumentExchanges_, match);
  // The today count moves once per fill number; the fee keeps the count it saw.
  match.MatchFee = get_fee(match, todayVolumes_.Take(match, close_today_mode(&match)));
  AddFillMap(match);
  // The hub's order moves once per fill: a fill it holds already leaves it.
  korvane::ITradeData* data = trade_data();
  TOrder* order = nullptr;
  // A match number the hub already holds leaves order null, so a repeated fill cannot add its
  // quantity twice. The fill itself is still reported below.
  if (data != nullptr && data->FindMatch(match.MatchNo, sign.c_str()) == nullptr)
    order = data->FindOrderByNo(match.OrderNo, sign.c_str());
  bool moved = false;
  if (order != nullptr) {
    HubWrite write(data);
    match.Order = order;
    moved = apply_fill(*order, match, spreadLegs_);
    spreadLegs_.ForgetEnded(*order);
    // As with order returns, the last time moves forward in session order only, and not at all if
    // the fill did not move the order.
    if (moved && session_time_less(field_text(order->LastDateTime), field_text(match.MatchDateTime)))
      copy_field(order->LastDateTime, field_text(match.MatchDateTime));
  }
  // A close consumes the book first, so the fill carries its close profits;
  // the positions it touched are reported before it.
  if (match.Offset != 'O') book_fill(match, order);
  IRawTradeSpi* hub = spi();
  if (moved && hub != nullptr) hub->OnOrder(this, order, 0, 'Y');
  if (hub != nullptr) hub->OnMatch(this, &match, 0, 'Y');
  // An opening fill has no close profit to carry, so it is reported first and booked after.
  if (match.Offset == 'O') book_fill(match, order);
  if (!ready) return;
  queue_task(make_task(21, std::string(field_text(login_.UserNo)), std::string(field_text(trade.InstrumentID))));
  bool combined = false;
  {
    // The order is the hub's own, so it is read under the lock; the query is posted after the lock
    // is released.
    HubWrite read(order != nullptr ? data : nullptr);
    combined = fill_touches_combination(match, order, trade.TradeType);
  }
  if (combined) queries_.post_query_task(make_task(18, std::string(field_text(trade.InvestorID))));
}

}  // namespace ctp
