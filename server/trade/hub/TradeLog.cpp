#include "TradeLog.h"

#include <cstdarg>
#include <cstring>

#include "HubSupport.h"

namespace korvane::hub {

namespace {

const char* const kStepNames[33] = {
    "tipNone \t\t\t\t",         "tipAgreementSign\t\t",    "tipAgreementInfoQry \t", "tipAgreementInfoReady\t",
    "tipSignAgreement\t\t",     "tipPswValidDay\t\t\t",    "tipPswDate\t\t\t\t",     "tipUser\t\t\t\t",
    "tipRight\t\t\t\t",         "tipBank\t\t\t\t",         "tipCurrency\t\t\t",      "tipBillConfirm\t\t\t",
    "tipUpper\t\t\t\t",         "tipExchange\t\t\t",       "tipCommodity\t\t\t",     "tipContract\t\t\t",
    "tipCommodityOrderType\t",  "tipCommodityValidType\t", "tip3MExpDate\t\t\t",     "tipOrder\t\t\t\t",
    "tipMatch\t\t\t\t",         "tipPosition\t\t\t",       "tipLiquidate\t\t\t",     "tipMoney\t\t\t\t",
    "tipMsg\t\t\t\t\t",         "tipLocalData\t\t\t",      "tipReady\t\t\t\t",       "tipDepositParam\t\t",
    "tipFeeParam\t\t\t",        "tipOrderPriceRange\t\t",  "tipCertificate\t\t\t",   "tipBillConfirmQry\t\t",
    "tipUserInfoQry\t\t\t"};

void Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Line(const char* format, ...) {
  HubServices& s = Services();
  if (s.logServer == nullptr || s.channel == nullptr) return;
  va_list args;
  va_start(args, format);
  std::string text = FormatTextV(format, args);  // at most 1,023 characters
  va_end(args);
  text += "\r\n";
  s.logServer->WriteLog(s.channel, 1, kLogInfo, text.data(), static_cast<int>(text.size()));
}

void Record(char tag, const std::string& bytes) {
  HubServices& s = Services();
  if (s.logServer == nullptr || s.channel == nullptr) return;
  s.logServer->WriteLog(s.channel, tag, kLogInfo, bytes.data(), static_cast<int>(bytes.size()));
}

std::string T(const char* field, std::size_t size) { return std::string(FieldText(field, size)); }
#define F(x) T(x, sizeof(x)).c_str()

// Appends fields in their packed layout; links are written as 4 zero bytes.
struct Packer {
  std::string out;
  void Bytes(const void* p, std::size_t n) { out.append(static_cast<const char*>(p), n); }
  void Link() { out.append(4, '\0'); }
};
#define ADD(field) p.Bytes(&(field), sizeof(field))

}  // namespace

std::string TradeLog::PackOrder(const TOrder& o) {
  Packer p;
  p.Bytes(&o.Insert, kOrderInsertWireSize);
  ADD(o.OrderId); ADD(o.Reserved329); ADD(o.OrderNo); ADD(o.LocalNo); ADD(o.SystemNo); ADD(o.SystemNo2);
  ADD(o.StateText1); ADD(o.ParticipantNo); ADD(o.TraderNo); ADD(o.OperNo); ADD(o.InsertDateTime);
  ADD(o.UpdateDateTime); ADD(o.LastDateTime); ADD(o.OrderState); ADD(o.MatchPrice); ADD(o.MatchQty);
  ADD(o.WorkingQty); ADD(o.MatchPrice2); ADD(o.MatchQty2); ADD(o.ErrorCode); ADD(o.ErrorText); ADD(o.StateFlag1);
  ADD(o.IsDeleted); ADD(o.StateFlag2); ADD(o.StateFlag3); ADD(o.StateValue2); ADD(o.OrderCurrencyNo);
  ADD(o.OrderCurrencyNo2); ADD(o.Reserved875);
  p.Link();
  p.Link();
  ADD(o.StoreFlag);
  return p.out;
}

std::string TradeLog::PackMatch(const TMatch& m) {
  Packer p;
  ADD(m.Sign); ADD(m.Contract); ADD(m.MatchNo); ADD(m.UserNo); ADD(m.MatchWay); ADD(m.Direct); ADD(m.Offset);
  ADD(m.Hedge); ADD(m.MatchNumber); ADD(m.MatchFlag1); ADD(m.OrderNo); ADD(m.SystemNo); ADD(m.MatchDateTime);
  ADD(m.MatchDateTime2); ADD(m.MatchPrice); ADD(m.MatchQty); ADD(m.Deleted); ADD(m.CurrencyNo); ADD(m.MatchFlag3);
  ADD(m.CurrencyNo2); ADD(m.MatchFee); ADD(m.Premium); ADD(m.MatchValue2); ADD(m.MatchValue3); ADD(m.MatchText1);
  ADD(m.ParticipantNo); ADD(m.MatchFlag4); ADD(m.MatchValue4);
  p.Link();
  p.Link();
  return p.out;
}

std::string TradeLog::PackPosition(const TPosition& x) {
  Packer p;
  ADD(x.Sign); ADD(x.Contract); ADD(x.PositionNo); ADD(x.UserNo); ADD(x.Direct); ADD(x.Hedge);
  ADD(x.PositionNumber1); ADD(x.PositionFlag1); ADD(x.IsCombDerived); ADD(x.MatchNo); ADD(x.OpenDate);
  ADD(x.OpenPrice); ADD(x.PositionQty); ADD(x.PositionText1); ADD(x.CurrencyNo); ADD(x.ProfitCalcPrice);
  ADD(x.FloatProfit); ADD(x.FloatProfitTrade); ADD(x.PreSettlePrice); ADD(x.Deposit); ADD(x.Deposit2);
  ADD(x.PositionValue1); ADD(x.UpdateTime); ADD(x.PositionNumber2); ADD(x.Reserved302); ADD(x.PositionText2);
  ADD(x.PositionValue2); ADD(x.PrePositionQty); ADD(x.PositionValues); ADD(x.PositionValue3); ADD(x.PositionType);
  ADD(x.PositionText3); ADD(x.PositionValue4);
  p.Link();
  p.Link();
  return p.out;
}

void TradeLog::OnConnect(const TLogin* l) {
  if (l == nullptr) return;
  Line("User[%s] connected for %s %s:%d", F(l->UserNo), F(l->TradeApi), F(l->Address), l->Port);
}

void TradeLog::OnDisconnect(int reason, const TLogin* l) {
  if (l == nullptr) return;
  Line("User[%s] disconnected for %s %s:%d, error:%d", F(l->UserNo), F(l->TradeApi), F(l->Address), l->Port, reason);
}

void TradeLog::OnLogin(int error, const TLogin* l) {
  if (error != 0 || l == nullptr) return;
  Line("User[%s] logined for %s %s:%d, usertype[%c], tradedate[%s]", F(l->UserNo), F(l->TradeApi), F(l->Address),
       l->Port, l->UserType, F(l->TradeDate));
}

void TradeLog::OnLogout(int error, const TLogin* l) {
  if (error != 0 || l == nullptr) return;
  Line("User[%s] logouted for %s %s:%d", F(l->UserNo), F(l->TradeApi), F(l->Address), l->Port);
}

void TradeLog::OnInitProgress(int error, int step, const TLogin* l) {
  if (l == nullptr) return;
  if (error != 0) {
    if (step >= 0 && step <= 32)
      Line("User[%s] initialize error for %s %s:%d, init progress:%s error:%d", F(l->UserNo), F(l->Sign),
           F(l->Address), l->Port, kStepNames[step], error);
    else
      Line("User[%s] initialize error for %s %s:%d, init progress:%d error:%d", F(l->UserNo), F(l->Sign),
           F(l->Address), l->Port, step, error);
    return;
  }
  const char* text = nullptr;
  switch (step) {
    case 7: case 32: text = "用户信息更新"; break;
    case 8: text = "用户权限查询"; break;
    case 10: text = "币种信息查询"; break;
    case 11: text = "结算单确认"; break;
    case 12: text = "上手信息查询"; break;
    case 13: text = "交易所查询"; break;
    case 14: text = "品种信息查询"; break;
    case 15: text = "合约信息查询"; break;
    case 16: text = "合约快照查询"; break;
    case 18: text = "3M到期日查询"; break;
    case 19: text = "委托查询"; break;
    case 20: text = "成交查询"; break;
    case 21: text = "持仓查询"; break;
    case 22: text = "平仓查询"; break;
    case 23: text = "资金查询"; break;
    case 24: text = "柜台消息查询"; break;
    case 27: text = "保证金参数查询"; break;
    case 28: text = "手续费查询"; break;
    case 33: text = "直连采集信息上报"; break;
    case 26:
      Line("User[%s] initialization finished for %s %s:%d", F(l->UserNo), F(l->Sign), F(l->Address), l->Port);
      return;
    default:
      Line("User[%s] %d", F(l->UserNo), step);
      return;
  }
  Line("User[%s] %s", F(l->UserNo), text);
}

void TradeLog::OnOrder(const TOrder* o) {
  if (o != nullptr) Record(2, PackOrder(*o));
}

void TradeLog::OnMatch(const TMatch* m) {
  if (m != nullptr) Record(3, PackMatch(*m));
}

void TradeLog::OnPosition(const TPosition* p) {
  if (p != nullptr) Record(4, PackPosition(*p));
}

void TradeLog::OnError(const TErrorInfo* e) {
  if (e == nullptr) return;
  Line("User[%s] error for %s, %s errorid: %d %s", F(e->UserNo), F(e->Sign), F(e->Source), e->ErrorCode,
       F(e->ErrorText));
}

}  // namespace korvane::hub
