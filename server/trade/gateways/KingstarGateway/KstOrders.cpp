// KstTrade's order requests: inserts of every order kind, modifications and
// cancels, the hub order of a kit record and the answers to our requests.
// No lock of ours is held across a hub or kit call; the hub's order is read
// and written under the hub's lock only.
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "GatewayErrorMap.h"
#include "GatewayText.h"
#include "KstTrade.h"
#include "ModuleLanguage.h"
#include "platform/Codepage.h"

namespace kingstar {

using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;
using korvane::TOrder;
using korvane::TOrderInsert;
using namespace KingstarAPI;

namespace {

char direction_to_kit(char direct) { return direct == 'B' ? '0' : direct == 'S' ? '1' : 0; }
char offset_to_kit(char offset, char forceClose) {
  if (offset == 'O') return '0';
  if (offset == 'C') return forceClose == 'Y' ? '2' : '1';
  if (offset == 'T') return '3';
  return 0;
}
char hedge_to_kit(char hedge) { return hedge == 'T' ? '1' : hedge == 'S' ? '2' : hedge == 'B' ? '3' : 0; }
char time_condition(char validType) {
  switch (validType) {
    case '0': return '3';
    case '1': return '5';
    case '2': return '4';
    case '3': case '4': return '1';
    case '5': return '2';
    default: return 0;
  }
}

std::string order_ref(std::int64_t id) { return format_text("%010lld", static_cast<long long>(id)); }

std::string local_day() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16] = {};
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}


}  // namespace

std::string KstTrade::MapCodeText(int code, const std::string& fallback) const {
  std::string text = gateway::error_text(errorMapPath_, L"KingstarGateway", code);
  return text.empty() ? fallback : text;
}

RecordContext KstTrade::Context() {
  RecordContext context;
  context.sign = std::string(field_text(login_.Sign));
  context.exchanges = &exchanges_;
  context.today = local_day();
  context.mapLeadingCode = [this](int code, const std::string& message) {
    char text[201] = {};
    copy_field(text, std::string_view(message).substr(0, 200));
    gateway::to_traditional(text);
    return MapCodeText(code, text);
  };
  return context;
}

bool KstTrade::OwnSession(const std::string& key) const {
  std::lock_guard<std::mutex> guard(clockLock_);
  return sessionKeys_.count(key) != 0;
}

std::string KstTrade::KitCode(const TOrderInsert& insert) const {
  return KeyToKitCode(*reinterpret_cast<const gateway::TwoLeg*>(&insert), TradingYear());
}

template <class Record>
void KstTrade::FillCommon(Record& r, const TOrderInsert& insert) {
  std::lock_guard<std::mutex> guard(loginLock_);
  copy_field(r.BrokerID, field_text(login_.BrokerNo));
  copy_field(r.UserID, field_text(login_.UserNo));
  if constexpr (requires { r.MacAddress; }) copy_field(r.MacAddress, localMac_);
  copy_field(r.InvestorID, field_text(insert.UserNo));
  copy_field(r.InstrumentID, KitCode(insert));
}

int KstTrade::RefuseOrder(const TOrder& request, std::uint32_t orderId, int code, const char* fallback) {
  TOrder order{};
  order.Insert = request.Insert;
  order.OrderId = static_cast<std::int32_t>(orderId);
  order.OrderState = 'B';
  order.ErrorCode = code;
  platform::CopyTextToField(order.ErrorText, sizeof order.ErrorText, MapCodeText(code, fallback),
                            gateway::module_code_page());
  if (spi() != nullptr) spi()->OnOrder(this, &order, code, 'Y');
  return 0;
}

int KstTrade::InsertOrder(TOrder* order, std::uint32_t orderId) {
  if (order == nullptr) return -1;
  const TOrderInsert& in = order->Insert;
  if (login_ok() == 'N' || login_status() != korvane::kTipReady) return RefuseOrder(*order, orderId, -2, "Not_Ready");
  if (in.StrategyType == 'P' || in.StrategyType == 'A' || in.StrategyType == 'C')
    return RefuseOrder(*order, orderId, -1, "Unsupport_Api");
  const std::string code = KitCode(in);
  PostQuery(10, code.c_str());
  PostQuery(11, code.c_str());
  const int id = static_cast<int>(orderId);
  const std::string ref = order_ref(orderId);
  const std::string_view exchange = field_text(in.Contract.ExchangeNo);
  switch (in.OrderType) {
    case '5':
    case '6': {
      CThostFtdcInputExecOrderField r{};
      FillCommon(r, in);
      copy_field(r.ExecOrderRef, ref);
      const bool volumeless = in.OrderType == '6' && (exchange == "GFEX" || exchange == "DCE");
      r.Volume = volumeless ? 0 : in.OrderQty;
      r.RequestID = id;
      r.OffsetFlag = exchange == "SHFE" ? (in.Offset == 'C' ? '4' : '3') : '1';
      r.HedgeFlag = hedge_to_kit(in.Hedge);
      r.ActionType = in.OrderType == '5' || volumeless ? '1' : '2';
      r.PosiDirection = '2';
      r.ReservePositionFlag = exchange == "CFFEX" ? '1' : '0';
      const bool selfClose = exchange == "CFFEX" ||
                             ((exchange == "SHFE" || exchange == "DCE" || exchange == "GFEX") && in.AutoClose == 'Y');
      r.CloseFlag = selfClose ? '0' : '1';
      return WithKitResult(WithApi([&](CThostFtdcTraderApi* api) { return api->ReqExecOrderInsert(&r, id); }));
    }
    case '7': {
      CThostFtdcInputForQuoteField r{};
      FillCommon(r, in);
      copy_field(r.ForQuoteRef, ref);
      return WithKitResult(WithApi([&](CThostFtdcTraderApi* api) { return api->ReqForQuoteInsert(&r, id); }));
    }
    case '8': {
      CThostFtdcInputQuoteField r{};
      FillCommon(r, in);
      copy_field(r.QuoteRef, ref);
      r.BidPrice = in.OrderPrice;
      r.BidVolume = in.OrderQty;
      r.BidOffsetFlag = offset_to_kit(in.Offset, in.ForceClose);
      r.BidHedgeFlag = hedge_to_kit(in.Hedge);
      r.AskPrice = in.OrderPrice2;
      r.AskVolume = in.OrderQty2;
      r.AskOffsetFlag = offset_to_kit(in.Offset2, in.ForceClose);
      r.AskHedgeFlag = hedge_to_kit(in.Hedge2);
      r.RequestID = id;
      copy_field(r.AskOrderRef, order_ref(static_cast<std::int64_t>(orderId) + 1));
      copy_field(r.BidOrderRef, order_ref(static_cast<std::int64_t>(orderId) + 2));
      copy_field(r.ForQuoteSysID, field_text(in.QuoteRequestNo));
      return WithKitResult(WithApi([&](CThostFtdcTraderApi* api) { return api->ReqQuoteInsert(&r, id); }));
    }
    case 'C':
    case 'E': {
      CThostFtdcInputCombActionField r{};
      FillCommon(r, in);
      copy_field(r.CombActionRef, ref);
      char direction = direction_to_kit(in.Direct);
      r.Direction = direction;
      r.CombDirection = in.OrderType == 'C' ? '0' : '1';
      r.Volume = in.OrderQty;
      const char h1 = in.Hedge, h2 = in.Hedge2;
      r.HedgeFlag = h1 == 'T' && h2 == 'B' ? '7' : h1 == 'B' && h2 == 'B' ? '3' : h1 == 'B' && h2 == 'T' ? '6' : '1';
      const char type = in.Contract.CommodityType;
      if (exchange == "DCE") {
        std::string code2(field_text(r.InstrumentID));
        if ((type == 'u' || type == 'e') && code2.size() >= 3) code2.replace(1, 2, direction == '0' ? "LS" : "ES");
        if (type == 'P' && code2.size() >= 3) code2.replace(0, 3, direction == '0' ? "BFO" : "SFO");
        copy_field(r.InstrumentID, code2);
      }
      copy_field(r.ExchangeID, ToKitExchange(exchange));
      r.LegDirection1 = direction;
      if (type != 'd' && type != 'g') direction = direction == '0' ? '1' : '0';
      r.LegDirection2 = direction;
      return WithKitResult(WithApi([&](CThostFtdcTraderApi* api) { return api->ReqCombActionInsert(&r, id); }));
    }
    case 'F':
    case 'G': {
      CThostFtdcInputOptionSelfCloseField r{};
      FillCommon(r, in);
      copy_field(r.OptionSelfCloseRef, ref);
      r.Volume = in.OrderQty;
      r.RequestID = id;
      r.HedgeFlag = hedge_to_kit(in.Hedge);
      r.OptSelfCloseFlag = in.OrderType == 'F' ? '1' : '3';
      return WithKitResult(WithApi([&](CThostFtdcTraderApi* api) { return api->ReqOptionSelfCloseInsert(&r, id); }));
    }
    default: {
      CThostFtdcInputOrderField r{};
      FillCommon(r, in);
      copy_field(r.OrderRef, ref);
      const char type = in.OrderType;
      if (type == '1') r.OrderPriceType = exchange == "CFFEX" ? (in.BestPrice == 1 ? '3' : 'G') : '1';
      else if (type == '3') r.OrderPriceType = '1';
      else if (type == '2' || type == '4' || type == 'B') r.OrderPriceType = '2';
      r.Direction = direction_to_kit(in.Direct);
      r.CombOffsetFlag[0] = offset_to_kit(in.Offset, in.ForceClose);
      r.CombHedgeFlag[0] = hedge_to_kit(in.Hedge);
      if (type == 'B') r.CombOffsetFlag[1] = in.Offset == 'O' ? (in.ForceClose == 'Y' ? '2' : '1') : '0';
      r.LimitPrice = type == '1' ? 0 : in.OrderPrice;
      r.VolumeTotalOriginal = in.OrderQty;
      r.TimeCondition = type == '1' && exchange == "ZCE" ? '1' : type == '3' ? '3' : time_condition(in.ValidType);
      std::string gtd;
      for (char c : field_text(in.ValidTime))
        if (c != '-') gtd.push_back(c);
      copy_field(r.GTDDate, std::string_view(gtd).substr(0, 8));
      r.VolumeCondition = in.ValidType == '4' ? '3' : in.ReqQty1 >= 1 ? '2' : '1';
      r.MinVolume = in.ReqQty2;
      r.ContingentCondition = type == '3' || type == '4' ? '2' : '1';
      r.StopPrice = in.TriggerPrice;
      const bool forced = in.ForceClose == 'Y';
      r.ForceCloseReason = forced ? '1' : '0';
      r.UserForceClose = forced ? 1 : 0;
      r.IsAutoSuspend = 0;
      r.IsSwapOrder = type == 'B' ? 1 : 0;
      r.RequestID = id;
      return WithKitResult(WithApi([&](CThostFtdcTraderApi* api) { return api->ReqOrderInsert(&r, id); }));
    }
  }
}

template <class Action>
void KstTrade::FillActionFields(const TOrder& order, Action& action, char (&systemNo)[21], char (&reference)[13],
                                int& actionRef) {
  {
    std::lock_guard<std::mutex> guard(loginLock_);
    copy_field(action.BrokerID, field_text(login_.BrokerNo));
    copy_field(action.UserID, field_text(login_.UserNo));
  }
  copy_field(action.InvestorID, field_text(order.Insert.UserNo));
  copy_field(action.ExchangeID, ToKitExchange(field_text(order.Insert.Contract.ExchangeNo)));
  copy_field(systemNo, field_text(order.SystemNo));
  copy_field(action.InstrumentID, KitCode(order.Insert));
  action.RequestID = order.OrderId;
  bool foreign = false;
  OrderRef link;
  {
    std::lock_guard<std::mutex> guard(dataLock_);
    auto it = orderRefs_.find(std::string(field_text(order.OrderNo)));
    if (it != orderRefs_.end()) {
      link = it->second;
      foreign = true;
    }
  }
  if (foreign) {
    action.FrontID = link.frontId;
    action.SessionID = link.sessionId;
    copy_field(reference, field_text(link.ref));
  } else {
    action.FrontID = frontId_.load();
    action.SessionID = sessionId_.load();
    copy_field(reference, order_ref(static_cast<std::uint32_t>(order.OrderId)));
  }
  actionRef = NextRequestId();
}

int KstTrade::ModifyOrder(const korvane::TOrderModify* modify) {
  if (modify == nullptr) return -1;
  korvane::ITradeData* data = trade_data();
  TOrder* found = data != nullptr ? data->GetOrder(static_cast<std::uint32_t>(modify->OrderId)) : nullptr;
  if (LogIf(found == nullptr, "order not exist, orderid: %d", modify->OrderId)) return -1;
  TOrder order;
  {
    HubLock read(data);
    order = *found;
  }
  CThostFtdcInputOrderActionField action{};
  FillActionFields(order, action, action.OrderSysID, action.OrderRef, action.OrderActionRef);
  action.ActionFlag = '3';
  action.LimitPrice = modify->Insert.OrderPrice;
  action.VolumeChange = modify->Insert.OrderQty;
  const int id = modify->OrderId;
  return WithKitResult(WithApi([&](CThostFtdcTraderApi* api) { return api->ReqOrderAction(&action, id); }));
}

int KstTrade::CancelOrder(std::uint32_t orderId) {
  korvane::ITradeData* data = trade_data();
  TOrder* found = data != nullptr ? data->GetOrder(orderId) : nullptr;
  if (found == nullptr) return 0;
  TOrder order;
  {
    HubLock read(data);
    order = *found;
  }
  const int id = static_cast<int>(orderId);
  const char type = order.Insert.OrderType;
  const bool dce = field_text(order.Insert.Contract.ExchangeNo) == "DCE";
  if (type == '5' || (type == '6' && !dce)) {
    CThostFtdcInputExecOrderActionField action{};
    FillActionFields(order, action, action.ExecOrderSysID, action.ExecOrderRef, action.ExecOrderActionRef);
    action.ActionFlag = '0';
    return WithKitResult(WithApi([&](CThostFtdcTraderApi* api) { return api->ReqExecOrderAction(&action, id); }));
  }
  if (type == '6') {
    CKSOptionCancelField cancel{};
    {
      std::lock_guard<std::mutex> guard(loginLock_);
      copy_field(cancel.BrokerID, field_text(login_.BrokerNo));
      copy_field(cancel.InvestorID, field_text(login_.UserNo));
    }
    cancel.Flag = 1;
    std::shared_lock<std::shared_mutex> guard(apiLock_);
    if (traderApi_ == nullptr || optionApi_ == nullptr) return -1;
    return optionApi_->ReqOptionCancel(&cancel, id);
  }
  if (type == '8') {
    CThostFtdcInputQuoteActionField action{};
    FillActionFields(order, action, action.QuoteSysID, action.QuoteRef, action.QuoteActionRef);
    action.ActionFlag = '0';
    return WithKitResult(WithApi([&](CThostFtdcTraderApi* api) { return api->ReqQuoteAction(&action, id); }));
  }
  CThostFtdcInputOrderActionField action{};
  FillActionFields(order, action, action.OrderSysID, action.OrderRef, action.OrderActionRef);
  action.ActionFlag = '0';
  return WithKitResult(WithApi([&](CThostFtdcTraderApi* api) { return api->ReqOrderAction(&action, id); }));
}

TOrder* KstTrade::FindHubOrder(const std::string& sessionKey, std::string_view reference, std::string_view localId) {
  korvane::ITradeData* data = trade_data();
  if (data == nullptr) return nullptr;
  if (OwnSession(sessionKey)) {
    const std::string ref(reference);
    char* end = nullptr;
    const unsigned long id = std::strtoul(ref.c_str(), &end, 10);
    if (end == ref.c_str() || id > 0xFFFFFFFFul) return nullptr;
    return data->GetOrder(static_cast<std::uint32_t>(id));
  }
  if (localId.empty() || localId == " ") return nullptr;
  const std::string local(localId);
  {
    // Kept before the hub is asked, and not held while it answers.
    std::lock_guard<std::mutex> guard(dataLock_);
    OrderRef& link = orderRefs_[local];
    copy_field(link.ref, reference.substr(0, 12));
    const size_t caret = sessionKey.find('^');
    const size_t second = sessionKey.find('^', caret + 1);
    if (caret != std::string::npos && second != std::string::npos) {
      link.frontId = std::atoi(sessionKey.c_str() + caret + 1);
      link.sessionId = static_cast<int>(std::strtoul(sessionKey.c_str() + second + 1, nullptr, 10));
    }
  }
  const std::string sign(field_text(login_.Sign));
  return data->FindOrderByNo(local.c_str(), sign.c_str());
}

void KstTrade::on_rsp_order(const CThostFtdcRspInfoField* info, int orderId, bool isAction, char successState) {
  if (info == nullptr) return;
  const int error = info->ErrorID;
  if (isAction && error != 0) ReportError(info, 52);
  korvane::ITradeData* data = trade_data();
  TOrder* order = data != nullptr ? data->GetOrder(static_cast<std::uint32_t>(orderId)) : nullptr;
  if (LogIf(order == nullptr, "order not exist, orderid: %08d", orderId)) return;
  const std::string user = User();
  {
    HubLock write(data);
    order->ErrorCode = error;
    char text[201] = {};
    copy_field(text, field_text(info->ErrorMsg).substr(0, 200));
    gateway::to_traditional(text);
    copy_field(order->ErrorText, field_text(text));
    if (isAction) {
      copy_field(order->UpdateNo, user);
      const char type = order->Insert.OrderType;
      if ((type == '6' || type == 'C' || type == 'E') && error != 0) order->OrderState = 'B';
    } else if (error == 0) {
      order->OrderState = successState;
      copy_field(order->OperNo, user);
    } else {
      order->OrderState = 'B';
    }
  }
  if (spi() != nullptr) spi()->OnOrder(this, order, error, 'Y');
}

}  // namespace kingstar
