#include "KstOrderRecords.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "GatewayOrders.h"
#include "GatewayText.h"

namespace kingstar {

using gateway::copy_field;
using gateway::field_text;
using korvane::TOrder;

namespace {

template <size_t N>
bool blank_time(const char (&t)[N]) {
  return t[0] == ' ' || t[0] == 0;
}

// The kit's message localised into ErrorText (200 characters).
template <size_t N>
void status_text(TOrder& order, const char (&message)[N]) {
  char text[201] = {};
  copy_field(text, field_text(message).substr(0, 200));
  gateway::to_traditional(text);
  copy_field(order.ErrorText, field_text(text));
}

// What every conversion begins with: the working quantity from the order as
// it stands, the contract key of the kit's code, the investor.
void head(TOrder& order, const RecordContext& context, std::string_view exchange, std::string_view instrument,
          std::string_view investor) {
  order.WorkingQty = gateway::working_qty(order, gateway::kKingstarWorkingStates);
  // A record without its exchange (a refusal echoing our request) keeps the
  // order's, else the one its commodity was seen on.
  std::string kitExchange(exchange);
  if (kitExchange.empty()) kitExchange = ToKitExchange(field_text(order.Insert.Contract.ExchangeNo));
  if (kitExchange.empty() && context.exchanges != nullptr) {
    std::string commodity = CommodityLetters(instrument);
    gateway::upper_ascii(commodity);
    const std::string seen = context.exchanges->Get(commodity);
    if (seen != "NONE") kitExchange = ToKitExchange(seen);
  }
  auto& key = *reinterpret_cast<gateway::TwoLeg*>(&order.Insert);
  ContractToLocal(context.exchanges, context.sign, kitExchange, instrument, key);
  copy_field(order.Insert.Contract.ExchangeNo, ToHubExchange(kitExchange));
  copy_field(order.Insert.UserNo, investor);
}

// What every conversion ends with.
void tail(TOrder& order) {
  order.StateFlag1 = 'N';
  order.StateFlag2 = 'N';
  copy_field(order.OrderCurrencyNo, "CNY");
  copy_field(order.OrderCurrencyNo2, "CNY");
}

template <class Record>
void numbers(TOrder& order, const Record& r, std::string_view localId, std::string_view systemNo) {
  copy_field(order.OrderNo, localId);
  copy_field(order.LocalNo, localId);
  order.Insert.Offset2 = 'N';
  copy_field(order.SystemNo, systemNo);
  copy_field(order.SystemNo2, systemNo);
  copy_field(order.ParticipantNo, field_text(r.ParticipantID));
  copy_field(order.TraderNo, field_text(r.TraderID));
}

void change_time(TOrder& order, const RecordContext& context, std::string_view user, std::string_view time) {
  copy_field(order.UpdateNo, user);
  copy_field(order.LastDateTime, context.today + " " + std::string(time));
}

}  // namespace

char DirectToHub(char kit) { return kit == '0' ? 'B' : kit == '1' ? 'S' : 'N'; }

char OffsetToHub(char kit) {
  switch (kit) {
    case '0': return 'O';
    case '1': case '2': case '4': return 'C';
    case '3': return 'T';
    default: return 'N';
  }
}

char HedgeToHub(char kit) {
  switch (kit) {
    case '1': return 'T';
    case '2': return 'S';
    case '3': return 'B';
    default: return 'N';
  }
}

char MapOrderStatus(char status, int traded) {
  switch (status) {
    case '0': return '6';
    case '1': return '5';
    case '2': return 'A';
    case '3': return '4';
    case '4': return 'B';
    case '5': return traded <= 0 ? '9' : 'A';
    case 'a': return '1';
    case 'b': return '2';
    case 'c': return 'H';
    default: return 'N';
  }
}

char MapSubmitStatus(char submit, char execResult) {
  switch (submit) {
    case '0': return '1';
    case '1': return '7';
    case '2': return '8';
    case '3': return execResult == 'c' ? '9' : 'E';
    case '4': case '5': case '6': return 'B';
    default: return 'N';
  }
}

std::string CombActionNo(std::string_view localId) {
  std::string number = "C0000000000000000000";
  localId = localId.substr(0, 19);
  number.replace(number.size() - localId.size(), localId.size(), localId);
  return number;
}

std::string KitDateTime(std::string_view day, std::string_view time) { return ToHubDateTime(day, time); }

int ConvertOrder(TOrder& order, const KingstarAPI::CThostFtdcOrderField& r, const RecordContext& context) {
  head(order, context, field_text(r.ExchangeID), field_text(r.InstrumentID), field_text(r.InvestorID));
  korvane::TOrderInsert& in = order.Insert;
  const bool touched = r.ContingentCondition == '2';
  in.OrderType = r.OrderPriceType == '1' ? (touched ? '3' : '1') : r.OrderPriceType == '2' ? (touched ? '4' : '2') : 'N';
  if (in.ValidType == 0) {
    switch (r.TimeCondition) {
      case '1': in.ValidType = r.VolumeCondition == '3' ? '4' : '3'; break;
      case '2': in.ValidType = '5'; break;
      case '3': case '6': in.ValidType = '0'; break;
      case '4': in.ValidType = '2'; break;
      case '5': in.ValidType = '1'; break;
      default: in.ValidType = 'N'; break;
    }
    copy_field(in.ValidTime, field_text(r.GTDDate));
  }
  in.ForceClose = r.UserForceClose != 0 ? 'Y' : 'N';
  in.Direct = DirectToHub(r.Direction);
  in.Offset = OffsetToHub(r.CombOffsetFlag[0]);
  in.Hedge = HedgeToHub(r.CombHedgeFlag[0]);
  in.OrderPrice = r.LimitPrice;
  in.OrderQty = r.VolumeTotalOriginal;
  numbers(order, r, field_text(r.OrderLocalID), field_text(r.OrderSysID));
  copy_field(order.InsertDateTime, KitDateTime(field_text(r.InsertDate), field_text(r.InsertTime)));
  for (const char* t : {r.CancelTime, r.ActiveTime, r.SuspendTime, r.UpdateTime}) {
    if (t[0] == ' ' || t[0] == 0) continue;
    change_time(order, context, field_text(order.OperNo), std::string_view(t, strnlen(t, 9)));
    break;
  }
  if (in.OrderWay == 'U' || in.OrderWay == 0) in.OrderWay = r.OrderSource == '1' ? 'P' : 'E';
  order.OrderState = MapOrderStatus(r.OrderStatus, r.VolumeTraded);
  const std::string message(field_text(r.StatusMsg));
  if (!message.empty() && std::isdigit(static_cast<unsigned char>(message[0])) && context.mapLeadingCode) {
    const int code = std::atoi(message.substr(0, 15).c_str());
    copy_field(order.ErrorText, std::string_view(context.mapLeadingCode(code, message)).substr(0, 200));
  } else {
    status_text(order, r.StatusMsg);
  }
  in.StrategyType = 'N';
  in.TriggerMode = 'N';
  in.TriggerCondition = 'N';
  tail(order);
  return 0;
}

int ConvertCombAction(TOrder& order, const KingstarAPI::CThostFtdcCombActionField& r, const RecordContext& context) {
  head(order, context, field_text(r.ExchangeID), field_text(r.InstrumentID), field_text(r.InvestorID));
  korvane::TOrderInsert& in = order.Insert;
  if (r.CombDirection == '0') in.OrderType = 'C';
  if (r.CombDirection == '1') in.OrderType = 'E';
  in.ValidType = '0';
  in.Direct = DirectToHub(r.Direction);
  switch (r.HedgeFlag) {
    case '3': in.Hedge = 'B'; in.Hedge2 = 'B'; break;
    case '6': in.Hedge = 'B'; in.Hedge2 = 'T'; break;
    case '7': in.Hedge = 'T'; in.Hedge2 = 'B'; break;
    default: in.Hedge = 'T'; in.Hedge2 = 'T'; break;
  }
  in.OrderQty = r.Volume;
  copy_field(order.OrderNo, CombActionNo(field_text(r.ActionLocalID)));
  copy_field(order.LocalNo, field_text(r.ActionLocalID));
  in.Offset2 = 'N';
  copy_field(order.ParticipantNo, field_text(r.ParticipantID));
  copy_field(order.TraderNo, field_text(r.TraderID));
  copy_field(order.OperNo, field_text(r.UserID));
  if (r.ActionStatus == 'a') order.OrderState = '1';
  if (r.ActionStatus == 'b') order.OrderState = '3';
  if (r.ActionStatus == 'c') order.OrderState = 'B';
  status_text(order, r.StatusMsg);
  tail(order);
  return 0;
}

int ConvertExecOrder(TOrder& order, const KingstarAPI::CThostFtdcExecOrderField& r, const RecordContext& context) {
  head(order, context, field_text(r.ExchangeID), field_text(r.InstrumentID), field_text(r.InvestorID));
  korvane::TOrderInsert& in = order.Insert;
  in.ValidType = '0';
  in.ForceClose = 'N';
  in.Direct = 'N';
  in.OrderType = r.ActionType == '1' ? '5' : '6';
  in.Offset = OffsetToHub(r.OffsetFlag);
  in.Hedge = HedgeToHub(r.HedgeFlag);
  in.OrderQty = r.Volume;
  const std::string_view exchange = field_text(in.Contract.ExchangeNo);
  if ((exchange == "DCE" || exchange == "GFEX") && r.Volume == 0) in.OrderType = '6';
  order.MatchQty = 0;
  numbers(order, r, field_text(r.ExecOrderLocalID), field_text(r.ExecOrderSysID));
  copy_field(order.OperNo, field_text(r.UserID));
  copy_field(order.InsertDateTime, KitDateTime(field_text(r.InsertDate), field_text(r.InsertTime)));
  if (!blank_time(r.CancelTime)) change_time(order, context, field_text(r.UserID), field_text(r.CancelTime));
  in.OrderWay = 'E';
  order.OrderState = MapSubmitStatus(r.OrderSubmitStatus, r.ExecResult);
  status_text(order, r.StatusMsg);
  in.AutoClose = r.CloseFlag == '0' ? 'Y' : 'N';
  tail(order);
  return 0;
}

int ConvertQuote(TOrder& order, const KingstarAPI::CThostFtdcQuoteField& r, const RecordContext& context) {
  head(order, context, field_text(r.ExchangeID), field_text(r.InstrumentID), field_text(r.InvestorID));
  korvane::TOrderInsert& in = order.Insert;
  in.OrderType = '8';
  in.ValidType = '0';
  in.ForceClose = 'N';
  in.Direct = 'A';
  in.Offset = OffsetToHub(r.BidOffsetFlag);
  in.Hedge = HedgeToHub(r.BidHedgeFlag);
  in.OrderPrice = r.BidPrice;
  in.OrderQty = r.BidVolume;
  in.OrderPrice2 = r.AskPrice;
  in.OrderQty2 = r.AskVolume;
  numbers(order, r, field_text(r.QuoteLocalID), field_text(r.QuoteSysID));
  in.Offset2 = OffsetToHub(r.AskOffsetFlag);
  in.Hedge2 = HedgeToHub(r.AskHedgeFlag);
  copy_field(order.OperNo, field_text(r.UserID));
  copy_field(order.InsertDateTime, KitDateTime(field_text(r.InsertDate), field_text(r.InsertTime)));
  if (r.CancelTime[0] != 0) change_time(order, context, field_text(r.UserID), field_text(r.CancelTime));
  in.OrderWay = 'E';
  order.OrderState = MapOrderStatus(r.QuoteStatus, 0);
  status_text(order, r.StatusMsg);
  tail(order);
  return 0;
}

int ConvertSelfClose(TOrder& order, const KingstarAPI::CThostFtdcOptionSelfCloseField& r,
                     const RecordContext& context, const std::string& orderNo) {
  head(order, context, field_text(r.ExchangeID), field_text(r.InstrumentID), field_text(r.InvestorID));
  korvane::TOrderInsert& in = order.Insert;
  in.ValidType = '0';
  in.ForceClose = 'N';
  in.Direct = 'N';
  in.OrderType = r.OptSelfCloseFlag == '1' ? 'F' : 'G';
  in.Hedge = HedgeToHub(r.HedgeFlag);
  in.OrderQty = r.Volume;
  order.MatchQty = 0;
  numbers(order, r, field_text(r.OptionSelfCloseLocalID), field_text(r.OptionSelfCloseSysID));
  if (!orderNo.empty()) copy_field(order.OrderNo, orderNo);  // else the kit's local id stands
  copy_field(order.OperNo, field_text(r.UserID));
  copy_field(order.InsertDateTime, KitDateTime(field_text(r.InsertDate), field_text(r.InsertTime)));
  if (r.CancelTime[0] != 0) change_time(order, context, field_text(r.UserID), field_text(r.CancelTime));
  in.OrderWay = 'E';
  order.OrderState = MapSubmitStatus(r.OrderSubmitStatus, r.ExecResult);
  status_text(order, r.StatusMsg);
  tail(order);
  return 0;
}

}  // namespace kingstar
