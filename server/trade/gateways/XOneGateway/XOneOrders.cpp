// XOneTrade: the hub's order operations and the order pushes.
#include <cstring>

#include "XOneTrade.h"

namespace xone {

using korvane::TOrder;

namespace {

// The hub's data lock for one block of reads or writes.
class HubLock {
 public:
  // A null data is allowed: the lock then does nothing, and the code in the block has to test data
  // itself.
  explicit HubLock(korvane::ITradeData* data) : data_(data) {
    if (data_ != nullptr) data_->LockData();
  }
  ~HubLock() {
    if (data_ != nullptr) data_->UnlockData();
  }
  // A copy would unlock the hub a second time, so copying is forbidden.
  HubLock(const HubLock&) = delete;
  HubLock& operator=(const HubLock&) = delete;

 private:
  korvane::ITradeData* data_;
};

// The request line of the log: what was sent, never a password (the order
// requests carry none).
std::string insert_line(const XOneTradePlatform::CThostFtdcInputOrderField& r) {
  // A flag left at 0 is printed as '-': with %c a zero byte would end the C string that log_debug
  // receives and cut off the rest of the line.
  return gateway::format_text("ReqOrderInsert broker=%s investor=%s instrument=%s exchange=%s ref=%s price type=%c "
                     "direction=%c offset=%c hedge=%c price=%.6g volume=%d time=%c volume condition=%c "
                     "contingent=%c request=%d",
                     std::string(field_text(r.BrokerID)).c_str(), std::string(field_text(r.InvestorID)).c_str(),
                     std::string(field_text(r.InstrumentID)).c_str(), std::string(field_text(r.ExchangeID)).c_str(),
                     std::string(field_text(r.OrderRef)).c_str(), r.OrderPriceType ? r.OrderPriceType : '-',
                     r.Direction ? r.Direction : '-', r.CombOffsetFlag[0] ? r.CombOffsetFlag[0] : '-',
                     r.CombHedgeFlag[0] ? r.CombHedgeFlag[0] : '-', r.LimitPrice, r.VolumeTotalOriginal,
                     r.TimeCondition ? r.TimeCondition : '-', r.VolumeCondition ? r.VolumeCondition : '-',
                     r.ContingentCondition ? r.ContingentCondition : '-', r.RequestID);
}

std::string exec_line(const XOneTradePlatform::CThostFtdcInputExecOrderField& r, bool autoExecCancel) {
  return gateway::format_text("%s broker=%s investor=%s instrument=%s exchange=%s ref=%s volume=%d offset=%c "
                              "hedge=%c action=%c close=%c request=%d",
                              autoExecCancel ? "ReqCancelAutoExecOptionInsert" : "ReqExecOrderInsert",
                              std::string(field_text(r.BrokerID)).c_str(), std::string(field_text(r.InvestorID)).c_str(),
                              std::string(field_text(r.InstrumentID)).c_str(),
                              std::string(field_text(r.ExchangeID)).c_str(),
                              std::string(field_text(r.ExecOrderRef)).c_str(), r.Volume, r.OffsetFlag,
                              r.HedgeFlag ? r.HedgeFlag : '-', r.ActionType, r.CloseFlag, r.RequestID);
}

// An order can be named by front, session and ref, or by exchange and system number; the line
// shows both so that an action can be traced either way.
std::string action_line(const XOneTradePlatform::CThostFtdcInputOrderActionField& r) {
  return gateway::format_text("ReqOrderAction broker=%s investor=%s ref=%s system=%s exchange=%s flag=%c price=%.6g "
                     "volume change=%d front=%d session=%d request=%d",
                     std::string(field_text(r.BrokerID)).c_str(), std::string(field_text(r.InvestorID)).c_str(),
                     std::string(field_text(r.OrderRef)).c_str(), std::string(field_text(r.OrderSysID)).c_str(),
                     std::string(field_text(r.ExchangeID)).c_str(), r.ActionFlag, r.LimitPrice, r.VolumeChange,
                     r.FrontID, r.SessionID, r.RequestID);
}

}  // namespace

// Calls Broker() and User(), which lock login_lock_, so the caller must not hold it. If the local
// address cannot be read, ip and mac both stay empty, since the hardware address is looked up by
// that ip.
OrderContext XOneTrade::order_context() {
  OrderContext context;
  context.brokerNo = Broker();
  context.loginUser = User();
  // The terminal's own address, never a text that came with the order.
  char ip[51] = {};
  if (local_ip(ip, sizeof ip)) {
    context.ip = ip;
    char mac[21] = {};
    local_mac(mac, sizeof mac, ip);
    context.mac = mac;
  }
  return context;
}

// Sends one hub order with the library call that fits its type, using the order id as the request
// number by which replies find the order. The result is the library call's own; an order refused
// at the end is answered through OnOrder and returns 0.
int XOneTrade::InsertOrder(TOrder* order, std::uint32_t orderId) {
  if (order == nullptr) return -1;
  const korvane::TOrderInsert& request = order->Insert;
  const int id = static_cast<int>(orderId);
  if (login_.UserType != 'c' && request.UserNo[0] != 0) {
    bool added;
    {
      std::lock_guard<std::mutex> guard(accounts_lock_);
      // second is true only for a user number not yet in the set, so later orders of the same user
      // queue no further task 2. The lock is released before the task is queued.
      added = traded_accounts_.insert(std::string(field_text(request.UserNo))).second;
    }
    if (added) AddQueryTask(2);
  }
  // usable covers the state of the connection and served the kind of order. They are kept apart
  // because the answer at the end gives each its own code.
  const bool usable = login_ok() != 'N' && Ready();
  const bool served = request.StrategyType != 'A' && request.StrategyType != 'P' && request.OrderType != 'D' &&
                      field_text(request.Contract.ExchangeNo) != "SGE";
  // strchr also finds the closing zero of its string, so an OrderType of 0 would look like a
  // special type; the last test makes it plain. '1' is plain and '5' is not, while '7' and '8' are
  // taken by the next block.
  const bool plain = std::strchr("5678CEFG", request.OrderType) == nullptr || request.OrderType == 0;
  if (usable && served && (request.OrderType == '7' || request.OrderType == '8')) {
    const std::string instrument = contract_to_api(request, 'N');
    if (request.OrderType == '8') {
      auto quote = build_quote(request, id, instrument, order_context());
      return WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqQuoteInsert(&quote, id); });
    }
    auto ask = build_for_quote(request, id, instrument, order_context());
    const int result =
        WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqForQuoteInsert(&ask, id); });
    // An accepted request for quote has nothing more to wait for.
    if (result == 0) on_rsp_order(nullptr, id, false, '3');
    return result;
  }
  if (usable && served && plain) {
    const XOneTradePlatform::CThostFtdcInputOrderField input =
        build_insert(request, id, contract_to_api(request, 'N'), order_context());
    log_debug(insert_line(input).c_str());
    return WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) {
      // input is const and the library takes a pointer it may write through, so the request is
      // sent from a copy.
      auto copy = input;
      return api->ReqOrderInsert(&copy, id);
    });
  }
  if (usable && served) {
    const char type = request.OrderType;
    // A combination names its pair with the order's direction.
    const std::string instrument = contract_to_api(request, type == 'C' || type == 'E' ? request.Direct : 'N');
    const OrderContext context = order_context();
    if (type == '5' || type == '6') {
      XOneTradePlatform::CThostFtdcInputExecOrderField exec = build_exec_order(request, id, instrument, context);
      log_debug(exec_line(exec, is_auto_exec_cancel(request)).c_str());
      if (is_auto_exec_cancel(request)) {
        XOneTradePlatform::CThostFtdcInputCancelAutoExecOptionField cancel{};
        // The cancel request extends the exercise request, so assigning its base part takes over
        // the fields that were just logged.
        static_cast<XOneTradePlatform::CThostFtdcInputExecOrderField&>(cancel) = exec;
        return WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) {
          return api->ReqCancelAutoExecOptionInsert(&cancel, id);
        });
      }
      return WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqExecOrderInsert(&exec, id); });
    }
    if (type == 'C' || type == 'E') {
      auto comb = build_comb_action(request, id, instrument, context);
      return WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqCombActionInsert(&comb, id); });
    }
    // Only 'F' and 'G' get here: '7' and '8' returned before the plain test, and '5', '6', 'C' and
    // 'E' just above.
    auto close = build_self_close(request, id, instrument, context);
    return WithApi(
        [&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqOptionSelfCloseInsert(&close, id); });
  }
  // Answered here: not ready (-2) or a kind or exchange X-One does not serve (-1).
  TOrder answer{};
  // Copies only the wire part of the request, so whatever lies behind it in Insert stays zero.
  std::memcpy(&answer.Insert, &request, korvane::kOrderInsertWireSize);
  answer.OrderId = id;
  answer.OrderState = 'B';
  // An SGE order on a ready connection gets -1. The same order without a login gets -2, because
  // usable decides first.
  answer.ErrorCode = usable ? -1 : -2;
  copy_field(answer.ErrorText, ErrorMapText(answer.ErrorCode));
  if (spi() != nullptr) spi()->OnOrder(this, &answer, answer.ErrorCode, 'Y');
  return 0;
}

// Changes price and quantity of an order the hub holds. The action is built from the stored order
// under the hub's lock, which is released before the request is sent. An unknown order returns -1
// and sends nothing, unlike CancelOrder, which returns 0.
int XOneTrade::ModifyOrder(const korvane::TOrderModify* modify) {
  if (modify == nullptr) return -1;
  korvane::ITradeData* data = trade_data();
  XOneTradePlatform::CThostFtdcInputOrderActionField action{};
  bool found = false;
  {
    HubLock lock(data);
    const TOrder* order = data != nullptr ? data->GetOrder(static_cast<std::uint32_t>(modify->OrderId)) : nullptr;
    if (order != nullptr) {
      // order_context takes login_lock_ while the hub's lock is held. Code that holds login_lock_
      // must therefore not ask for the hub's lock, or two threads could wait for each other.
      action = build_action(*order, order_context(), NextRequestId(), front_id_.load(), session_id_.load(), '3');
      found = true;
    }
  }
  if (LogIf(!found, "order not exist, orderid: %d at %s(%d): func %s", modify->OrderId, kSource, __LINE__,
            "XOneTrade::modify_order"))
    return -1;
  // Set after build_action so that the new values win over what it filled in. RequestID becomes
  // the order id in place of the NextRequestId number and so equals the number given to
  // ReqOrderAction.
  action.LimitPrice = modify->Insert.OrderPrice;
  action.VolumeChange = modify->Insert.OrderQty;
  action.RequestID = modify->OrderId;
  log_debug(action_line(action).c_str());
  return WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) {
    return api->ReqOrderAction(&action, modify->OrderId);
  });
}

// Works from a copy taken under the lock, so the hub is not kept locked during the library call.
// The order type picks the request that takes it back; types not named below use ReqOrderAction.
// An id the hub does not know sends nothing and returns 0.
int XOneTrade::CancelOrder(std::uint32_t orderId) {
  korvane::ITradeData* data = trade_data();
  TOrder order{};
  {
    HubLock lock(data);
    const TOrder* stored = data != nullptr ? data->GetOrder(orderId) : nullptr;
    if (stored == nullptr) return 0;
    order = *stored;
  }
  const int id = static_cast<int>(orderId);
  const int front = front_id_.load(), session = session_id_.load();
  const OrderContext context = order_context();
  const char type = order.Insert.OrderType;
  if (type == '5' || type == '6') {
    // DCE takes these back through its own cancellation of automatic exercise.
    if (field_text(order.Insert.Contract.ExchangeNo) == "DCE") {
      auto cancel = build_auto_exec_cancel_action(order, context, NextRequestId(), front, session);
      return WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) {
        return api->ReqCancelAutoExecOptionAction(&cancel, id);
      });
    }
    auto action = build_exec_action(order, context, NextRequestId(), front, session);
    return WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqExecOrderAction(&action, id); });
  }
  if (type == '8') {
    auto action = build_quote_action(order, context, NextRequestId(), front, session);
    return WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqQuoteAction(&action, id); });
  }
  if (type == 'F' || type == 'G') {
    auto action = build_self_close_action(order, context, NextRequestId(), front, session,
                                          contract_to_api(order.Insert, 'N'));
    return WithApi(
        [&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqOptionSelfCloseAction(&action, id); });
  }
  // The flag separates the two uses of ReqOrderAction: '0' here deletes the order, '3' in
  // ModifyOrder changes it.
  auto action = build_action(order, context, NextRequestId(), front, session, '0');
  log_debug(action_line(action).c_str());
  return WithApi([&](XOneTradePlatform::CThostFtdcTraderApi* api) { return api->ReqOrderAction(&action, id); });
}

// Brings one order push into the hub's data. A known order is updated in place under the lock; an
// unknown one is built in fresh, which this method stores nowhere, so it reaches the hub only
// through OnOrder.
void XOneTrade::process_order(const XOneTradePlatform::CThostFtdcOrderField& record) {
  korvane::ITradeData* data = trade_data();
  TOrder report{};
  {
    HubLock lock(data);
    TOrder* order = data != nullptr ? FindHubOrder(record, field_text(record.OrderRef), field_text(record.OrderLocalID),
                                                   field_text(record.TraderID), 'o')
                                    : nullptr;
    TOrder fresh{};
    TOrder& target = order != nullptr ? *order : fresh;
    order_to_local(target, record, field_text(login_.Sign), &exchanges_, TodayDate(),
                   [this](const std::string& line) { LogIf(true, "%s", line.c_str()); });
    // target may refer to fresh, which ends with this block, so the result is copied out first and
    // OnOrder gets that copy without the lock.
    report = target;
  }
  if (spi() != nullptr) spi()->OnOrder(this, &report, 0, 'Y');
}

// Common path for pushes that are not plain orders: find, map, copy, report. Both the session with
// its ref and orderNo are passed, as another session's order is found by its number. map runs with
// the hub's lock held, so it should only fill the order and leave the reporting to this method.
korvane::TOrder XOneTrade::report_order_like(int front, unsigned session, std::string_view orderRef,
                                             const std::string& orderNo,
                                             const std::function<void(korvane::TOrder&, bool made)>& map) {
  korvane::ITradeData* data = trade_data();
  TOrder report{};
  {
    HubLock lock(data);
    TOrder* order = FindHubOrderByNo(
        data, [this](const std::string& key) { return IsOwnSession(key); }, login_.Sign, front, session, orderRef,
        orderNo);
    TOrder made{};
    TOrder& target = order != nullptr ? *order : made;
    map(target, order == nullptr);
    report = target;
  }
  if (spi() != nullptr) spi()->OnOrder(this, &report, 0, 'Y');
  return report;
}

// kind must be the number the push callback gave with this record, since it alone decides the cast
// of the untyped pointer. The letter at the end of each key call, 'e', 'f', 'p' or 'a', differs
// for each kind of order. A kind not listed returns without a report.
void XOneTrade::process_other(int kind, const void* record) {
  const std::string sign(field_text(login_.Sign)), today = TodayDate();
  const LogLine log = [this](const std::string& line) { LogIf(true, "%s", line.c_str()); };
  TOrder report{};
  switch (kind) {
    case 3: {
      const auto& r = *static_cast<const XOneTradePlatform::CThostFtdcExecOrderField*>(record);
      report = report_order_like(r.FrontID, static_cast<unsigned>(r.SessionID), field_text(r.ExecOrderRef),
                                 OrderSystemKey(field_text(r.ExecOrderLocalID), field_text(r.TraderID), 'e'),
                                 [&](TOrder& o, bool) { exec_to_local(o, r, sign, &exchanges_, today, log); });
      break;
    }
    case 4: {
      const auto& r = *static_cast<const XOneTradePlatform::CThostFtdcQuoteField*>(record);
      report = report_order_like(r.FrontID, static_cast<unsigned>(r.SessionID), field_text(r.QuoteRef),
                                 OrderSystemKey(field_text(r.QuoteLocalID), field_text(r.TraderID), 'f'),
                                 [&](TOrder& o, bool) { quote_to_local(o, r, sign, &exchanges_, today, log); });
      break;
    }
    case 6: {
      // Looked up by the number it is stored under ("%019ld" and 'p').
      const auto& r = *static_cast<const XOneTradePlatform::CThostFtdcOptionSelfCloseField*>(record);
      report = report_order_like(r.FrontID, static_cast<unsigned>(r.SessionID), field_text(r.OptionSelfCloseRef),
                                 SelfCloseKey(field_text(r.OptionSelfCloseLocalID), 'p'),
                                 [&](TOrder& o, bool) { self_close_to_local(o, r, sign, &exchanges_, today, log); });
      break;
    }
    case 7: {
      const auto& r = *static_cast<const XOneTradePlatform::CThostFtdcCancelAutoExecOptionField*>(record);
      report = report_order_like(r.FrontID, static_cast<unsigned>(r.SessionID), field_text(r.ExecOrderRef),
                                 OrderSystemKey(field_text(r.ExecOrderLocalID), field_text(r.TraderID), 'a'),
                                 [&](TOrder& o, bool) { auto_exec_to_local(o, r, sign, &exchanges_, today, log); });
      break;
    }
    default: return;
  }
  // Funds move when an order starts or stops working, not while it works on.
  if (!Ready() || (report.WorkingQty != 0 && !order_finished(report))) return;
  // Reached with WorkingQty 0, or with 3 still working if order_finished accepts the order; 3
  // working on an unfinished order returned above. The funds query goes to the follow-up queue and
  // is not sent from here.
  FollowUp funds;
  funds.kind = 9;
  funds.text1 = std::string(field_text(report.Insert.UserNo));
  queue_followup(funds);
}

void XOneTrade::process_enquiry(const XOneTradePlatform::CThostFtdcForQuoteRspField& r) {
  korvane::TEnquiryNotice notice{};
  // The memcpy below lays pair over Sign and Contract at the head of the notice. If either size
  // changes, this check stops the build instead of letting the copy end short or run into the
  // fields behind.
  static_assert(sizeof(gateway::TwoLeg) == sizeof notice.Sign + sizeof notice.Contract);
  const std::string sign(field_text(login_.Sign));
  gateway::TwoLeg pair{};
  xone::contract_to_local(&exchanges_, sign, field_text(r.ExchangeID), field_text(r.InstrumentID), pair,
                          [this](const std::string& line) { LogIf(true, "%s", line.c_str()); });
  std::memcpy(&notice, &pair, sizeof pair);
  // Exchange and sign are written after the memcpy, which would otherwise overwrite them.
  copy_field(notice.Contract.ExchangeNo, exchange_to_local(field_text(r.ExchangeID)));
  copy_field(notice.Sign, sign);
  copy_field(notice.EnquiryNo, field_text(r.ForQuoteSysID));
  notice.Flag1 = 'A';
  notice.Flag2 = 'P';
  copy_field(notice.EnquiryTime,
             gateway::format_text("%s %s", std::string(field_text(r.TradingDay)).c_str(),
                         std::string(field_text(r.ForQuoteTime)).c_str()));
  if (spi() != nullptr) spi()->OnEnquiry(this, &notice, 0, 'Y');
}

}  // namespace xone
