#include "TradeConvert.h"

#include <cstring>
#include <string>

#include "RecordText.h"

namespace korvane {
namespace {

template <std::size_t N>
void PutTradeText(char (&dst)[N], const std::string& text) {
  CopyText(dst, N, text.data(), text.size());
}

bool IsCombinationType(char keyLetter) {
  switch (keyLetter) {
    case 'c': case 'd': case 'e': case 'g': case 'l': case 'm': case 'r': case 'u': return true;
    default: return false;
  }
}

// The request fields shared by TOrderInsertReq and the hub's TOrderInsert,
// apart from user, sign and contract.
void RequestToPipe(const TOrderInsert& o, TOrderInsertReq& r) {
  r.OrderWay = o.OrderWay;
  r.OrderType = o.OrderType;
  r.ValidType = o.ValidType;
  CopyText(r.ValidTime, o.ValidTime);
  r.Direct = o.Direct;
  r.Offset = o.Offset;
  r.Hedge = o.Hedge;
  r.OrderPrice = o.OrderPrice;
  r.OrderQty = o.OrderQty;
  r.Offset2 = o.Offset2;
  r.OrderPrice2 = o.OrderPrice2;
  r.OrderQty2 = o.OrderQty2;
  r.Hedge2 = o.Hedge2;
  CopyText(r.QuoteRequestNo, o.QuoteRequestNo);
  r.TriggerPrice = o.TriggerPrice;
  r.TriggerMode = o.TriggerMode;
  r.TriggerCondition = o.TriggerCondition;
  r.StrategyType = o.StrategyType;
  CopyText(r.Remark, o.Remark);
  r.AddOneIsValid = o.ReqFlag2;
  r.ForceClose = o.ForceClose;
  r.MinQty = o.ReqQty1;
  r.ReqQty2 = o.ReqQty2;
  r.ReqQty3 = o.ReqQty3;
  r.ReqFlag3 = o.ReqFlag3;
  r.ReqFlag4 = o.ReqFlag4;
  r.ReqFlag5 = o.ReqFlag5;
  CopyText(r.ReqCode1, o.ReqCode1);
  r.ReqPrice1 = o.ReqPrice1;
  r.ReqFlag6 = o.ReqFlag6;
  r.ReqFlag7 = o.ReqFlag7;
  r.ReqFlag8 = o.ReqFlag8;
  r.ReqValue1 = o.ReqValue1;
  // The hub field holds 22 characters; read no further than the field.
  CopyText(r.ReqText2, o.ReqText2);
}

void RequestToHub(const TOrderInsertReq& r, TOrderInsert& o) {
  o.OrderWay = r.OrderWay;
  o.OrderType = r.OrderType;
  o.ValidType = r.ValidType;
  CopyText(o.ValidTime, r.ValidTime);
  o.Direct = r.Direct;
  o.Offset = r.Offset;
  o.Hedge = r.Hedge;
  o.OrderPrice = r.OrderPrice;
  o.OrderQty = r.OrderQty;
  o.Offset2 = r.Offset2;
  o.OrderPrice2 = r.OrderPrice2;
  o.OrderQty2 = r.OrderQty2;
  o.Hedge2 = r.Hedge2;
  CopyText(o.QuoteRequestNo, r.QuoteRequestNo);
  o.TriggerPrice = r.TriggerPrice;
  o.TriggerMode = r.TriggerMode;
  o.TriggerCondition = r.TriggerCondition;
  o.StrategyType = r.StrategyType;
  CopyText(o.Remark, r.Remark);
  o.ReqFlag2 = r.AddOneIsValid;
  o.ForceClose = r.ForceClose;
  o.ReqQty1 = r.MinQty;
  o.ReqQty2 = r.ReqQty2;
  o.ReqQty3 = r.ReqQty3;
  o.ReqFlag3 = r.ReqFlag3;
  o.ReqFlag4 = r.ReqFlag4;
  o.ReqFlag5 = r.ReqFlag5;
  CopyText(o.ReqCode1, r.ReqCode1);
  o.ReqPrice1 = r.ReqPrice1;
  o.ReqFlag6 = r.ReqFlag6;
  o.ReqFlag7 = r.ReqFlag7;
  o.ReqFlag8 = r.ReqFlag8;
  o.ReqValue1 = r.ReqValue1;
  CopyText(o.ReqText2, r.ReqText2);  // 22 characters reach the hub
  // The pipe request carries neither: the hub's defaults.
  o.AutoClose = 'N';
  o.BestPrice = 0;
}

// User, sign and contract key from the pipe's texts.
template <class Req>
void KeyToHub(const Req& r, TOrderInsert& o) {
  CopyText(o.UserNo, r.UserNo);
  ContractTextToKey(FieldText(r.ContractNo), o.Contract);
  CopyText(o.Sign, r.Sign);
}

}  // namespace

void PipeToOrder(const TOrderInsertReq& req, TOrderInsert& out) {
  KeyToHub(req, out);
  RequestToHub(req, out);
}

void OrderToPipe(const TOrder& order, TOrderData& out, unsigned codePage) {
  const TOrderInsert& o = order.Insert;
  TOrderInsertReq& r = out.Insert;
  CopyText(r.UserNo, o.UserNo);
  CopyText(r.Sign, o.Sign);
  PutTradeText(r.ContractNo, ContractKeyText(o.Contract));
  RequestToPipe(o, r);

  out.OrderState = order.OrderState;
  out.OrderId = order.OrderId;
  CopyText(out.OrderNo, order.OrderNo);
  CopyText(out.SystemNo, order.SystemNo);
  CopyText(out.ParticipantNo, order.ParticipantNo);
  CopyText(out.TraderNo, order.TraderNo);
  CopyText(out.OperNo, order.OperNo);
  CopyText(out.InsertTime, order.InsertDateTime);
  CopyText(out.UpdateDateTime, order.UpdateDateTime);
  if (order.LastDateTime[0] != '\0')
    CopyText(out.UpdateTime, order.LastDateTime);
  else
    CopyText(out.UpdateTime, order.InsertDateTime);
  out.MatchPrice = order.MatchPrice;
  out.MatchQty = order.MatchQty;
  out.WorkingQty = order.WorkingQty;
  out.MatchPrice2 = order.MatchPrice2;
  out.MatchQty2 = order.MatchQty2;
  out.ErrorCode = order.ErrorCode;
  TextToUtf8(out.ErrorText, order.ErrorText, codePage);
  out.StateFlag1 = order.StateFlag1;
  out.IsDeleted = order.IsDeleted;
  out.StateFlag3 = order.StateFlag3;
  out.StateValue2 = static_cast<std::int32_t>(order.StateValue2);
  CopyText(out.LocalNo, order.LocalNo);
  CopyText(out.SystemNo2, order.SystemNo2);
  CopyText(out.StateText1, order.StateText1);
  if (const TOrderLinkInfo* link = order.LinkInfo) {
    out.LinkFlag1 = link->LinkFlag1;
    out.LinkFlag2 = link->LinkFlag2;
    CopyText(out.LinkText1, link->LinkText1);
    CopyText(out.LinkText2, link->LinkText2);
    CopyText(out.LinkText3, link->LinkText3);
  }
  out.StoreFlag = order.StoreFlag;
}

void PipeToOrderState(const TOrderData& row, TOrder& out) {
  PipeToOrder(row.Insert, out.Insert);
  out.OrderState = row.OrderState;
  out.OrderId = row.OrderId;
  CopyText(out.OrderNo, row.OrderNo);
  CopyText(out.SystemNo, row.SystemNo);
  CopyText(out.ParticipantNo, row.ParticipantNo);
  CopyText(out.TraderNo, row.TraderNo);
  CopyText(out.OperNo, row.OperNo);
  CopyText(out.InsertDateTime, row.InsertTime);
  CopyText(out.UpdateDateTime, row.UpdateDateTime);
  CopyText(out.LastDateTime, row.UpdateTime);
  out.MatchPrice = row.MatchPrice;
  out.MatchQty = row.MatchQty;
  out.WorkingQty = row.WorkingQty;
  out.MatchPrice2 = row.MatchPrice2;
  out.MatchQty2 = row.MatchQty2;
  out.ErrorCode = row.ErrorCode;
  out.StateFlag1 = row.StateFlag1;
  out.IsDeleted = row.IsDeleted;
  out.StateFlag3 = row.StateFlag3;
  out.StateValue2 = static_cast<std::uint32_t>(row.StateValue2);
  CopyText(out.LocalNo, row.LocalNo);
  CopyText(out.SystemNo2, row.SystemNo2);
  CopyText(out.StateText1, row.StateText1);
  out.StoreFlag = row.StoreFlag;
  // The link record's fields have no place in the hub order itself.
}

void PipeToOrderInput(const TOrderInputReq& req, TOrder& out) {
  TOrderInsert& o = out.Insert;
  KeyToHub(req, o);
  o.OrderWay = req.OrderWay;
  o.OrderType = req.OrderType;
  o.ValidType = req.ValidType;
  CopyText(o.ValidTime, req.ValidTime);
  o.Direct = req.Direct;
  o.Offset = req.Offset;
  o.Hedge = req.Hedge;
  o.OrderPrice = req.OrderPrice;
  o.OrderQty = req.OrderQty;
  o.Offset2 = req.Offset2;
  o.OrderPrice2 = req.OrderPrice2;
  CopyText(out.ParticipantNo, req.ParticipantNo);
  CopyText(o.QuoteRequestNo, req.QuoteRequestNo);
  out.Reserved329 = req.Reserved329;
  CopyText(out.OrderNo, req.OrderNo);
  CopyText(out.SystemNo, req.SystemNo);
  CopyText(out.SystemNo2, req.SystemNo2);
  out.MatchPrice = req.MatchPrice;
  out.MatchPrice2 = req.MatchPrice2;
  out.MatchQty = req.MatchQty;
  out.MatchQty2 = req.MatchQty2;
  o.TriggerPrice = req.TriggerPrice;
  o.ReqFlag2 = req.AddOneIsValid;
  o.ForceClose = req.ForceClose;
  out.OrderState = req.OrderState;
  out.StateFlag1 = 'Y';
}

void MatchToPipe(const TMatch& m, TMatchData& out, bool orderShowCapped) {
  CopyText(out.MatchNo, m.MatchNo);
  CopyText(out.UserNo, m.UserNo);
  CopyText(out.Sign, m.Sign);
  PutTradeText(out.ContractNo, LegKeyText(m.Contract));
  out.Direct = m.Direct;
  out.Offset = m.Offset;
  out.Hedge = m.Hedge;
  out.MatchNumber = m.MatchNumber;
  out.MatchFlag1 = m.MatchFlag1;
  CopyText(out.OrderNo, m.OrderNo);
  CopyText(out.SystemNo, m.SystemNo);
  CopyText(out.MatchDateTime, m.MatchDateTime);
  CopyText(out.MatchDateTime2, m.MatchDateTime2);
  out.MatchPrice = m.MatchPrice;
  out.MatchQty = m.MatchQty;
  CopyText(out.CurrencyNo, m.CurrencyNo);
  out.MatchFee = m.MatchFee;
  out.Premium = m.Premium;
  out.MatchValue2 = m.MatchValue2;
  CopyText(out.MatchText1, m.MatchText1);
  out.MatchFlag4 = m.MatchFlag4;
  out.Deleted = m.Deleted;
  out.MatchValue4 = m.MatchValue4;
  out.MatchValue3 = m.MatchValue3;

  if (const TOrder* order = m.Order; order && !orderShowCapped) {
    out.OrderWay = order->Insert.OrderWay;
    out.OrderPrice = order->Insert.OrderPrice;
    out.OrderType = order->Insert.OrderType;
    CopyText(out.OrderLocalNo, order->LocalNo);
    CopyText(out.OrderSystemNo, order->SystemNo);
    CopyText(out.OrderParticipantNo, order->ParticipantNo);
    CopyText(out.OrderTraderNo, order->TraderNo);
    out.SpreadFlag = IsCombinationType(order->Insert.Contract.CommodityType) ? 'C' : 'S';
  }
}

void PositionToPipe(const TPosition& p, TPositionData& out) {
  CopyText(out.PositionNo, p.PositionNo);
  CopyText(out.UserNo, p.UserNo);
  CopyText(out.Sign, p.Sign);
  PutTradeText(out.ContractNo, LegKeyText(p.Contract));
  out.Direct = p.Direct;
  out.Hedge = p.Hedge;
  out.PositionNumber1 = p.PositionNumber1;
  out.PositionFlag1 = p.PositionFlag1;
  out.IsCombDerived = p.IsCombDerived;
  CopyText(out.MatchNo, p.MatchNo);
  CopyText(out.OpenDate, p.OpenDate);
  CopyText(out.PositionText1, p.PositionText1);
  CopyText(out.CurrencyNo, p.CurrencyNo);
  out.Deposit = p.Deposit;
  out.Deposit2 = p.Deposit2;
  out.PositionQty = p.PositionQty;
  out.PrePositionQty = p.PrePositionQty;
  out.OpenPrice = p.OpenPrice;
  out.ProfitCalcPrice = p.ProfitCalcPrice;
  out.PreSettlePrice = p.PreSettlePrice;
  out.FloatProfit = p.FloatProfit;
  out.FloatProfitTrade = p.FloatProfitTrade;
  out.PositionNumber2 = p.PositionNumber2;
  CopyText(out.PositionText2, p.PositionText2);
  out.PositionValue2 = p.PositionValue2;
  for (int i = 0; i < 6; ++i) out.PositionValues[i] = p.PositionValues[i];
  out.PositionValue1 = p.PositionValue1;
  out.PositionValue3 = p.PositionValue3;
  out.PositionType = p.PositionType;
  CopyText(out.PositionText3, p.PositionText3);
  out.PositionValue4 = p.PositionValue4;
}

void PipeToPosition(const TPositionData& row, TPosition& out) {
  CopyText(out.PositionNo, row.PositionNo);
  CopyText(out.UserNo, row.UserNo);
  ContractTextToLegKey(FieldText(row.ContractNo), out.Contract);
  CopyText(out.Sign, row.Sign);
  CopyText(out.MatchNo, row.MatchNo);
  CopyText(out.OpenDate, row.OpenDate);
  CopyText(out.PositionText1, row.PositionText1);
  CopyText(out.CurrencyNo, row.CurrencyNo);
  CopyText(out.PositionText2, row.PositionText2);
  out.Direct = row.Direct;
  out.Hedge = row.Hedge;
  out.PositionFlag1 = row.PositionFlag1;
  out.IsCombDerived = row.IsCombDerived;
  out.PositionNumber1 = row.PositionNumber1;
  out.PositionQty = row.PositionQty;
  out.PrePositionQty = row.PrePositionQty;
  out.PositionNumber2 = row.PositionNumber2;
  out.Deposit = row.Deposit;
  out.Deposit2 = row.Deposit2;
  out.OpenPrice = row.OpenPrice;
  out.ProfitCalcPrice = row.ProfitCalcPrice;
  out.PreSettlePrice = row.PreSettlePrice;
  out.FloatProfit = row.FloatProfit;
  out.FloatProfitTrade = row.FloatProfitTrade;
  out.PositionValue2 = row.PositionValue2;
  for (int i = 0; i < 3; ++i) out.PositionValues[i] = row.PositionValues[i];
  out.PositionType = row.PositionType;
}

void MoneyToPipe(const TMoney& m, TMoneyData& out) {
  CopyText(out.UserNo, m.UserNo);
  CopyText(out.Sign, m.Sign);
  CopyText(out.CurrencyNo, m.CurrencyNo);
  out.FrozenFee = m.FrozenFee;
  out.FrozenDeposit = m.FrozenDeposit;
  out.Fee = m.Fee;
  out.Deposit = m.Deposit;
  out.FloatProfit = m.FloatProfit;
  out.FloatProfitTBT = m.FloatProfitTBT;
  out.CoverProfit = m.CoverProfit;
  out.CoverProfitTBT = m.CoverProfitTBT;
  out.PreBalance = m.PreBalance;
  out.PrevEquity = m.PrevEquity;
  out.PreAvailable = m.PreAvailable;
  out.StaticEquity = m.StaticEquity;
  out.Equity = m.Equity;
  out.Available = m.Available;
  out.CanCashOut = m.CanCashOut;
  out.OptionEquity = m.OptionEquity;
  out.OptionMarketValue = m.OptionMarketValue;
  out.PremiumIn = m.PremiumIn;
  out.PremiumOut = m.PremiumOut;
  out.OptionPremium = m.OptionPremium;
  out.CashIn = m.CashIn;
  out.CashOut = m.CashOut;
  out.NetCashInOut = m.NetCashInOut;
  out.Deduction = m.Deduction;
  out.ReserveBalance = m.ReserveBalance;
  out.RiskRate = m.RiskRate;
  out.RiskRateInverse = m.RiskRateInverse;
  out.NetProfit = m.NetProfit;
  out.ReturnRate = m.ReturnRate;
  CopyText(out.UpdateTime, m.UpdateTime);
  for (int i = 0; i < 6; ++i) out.MortgageValues[i] = m.MortgageValues[i];
  out.MoneyValue436 = m.MoneyValue436;
  for (int i = 0; i < 6; ++i) out.SpecProductValues[i] = m.SpecProductValues[i];
  out.MoneyValue188 = m.MoneyValue180[1];
  out.MoneyValue196 = m.MoneyValue180[2];
  out.MoneyValue543 = m.MoneyValue543;
  out.AdjustFund = m.AdjustFund;
}

void LoginToPipe(const TLogin& l, TLoginInfo& out, unsigned codePage) {
  CopyText(out.UserNo, l.UserNo);
  CopyText(out.Sign, l.Sign);
  TextToUtf8(out.UserText, l.UserText, codePage);
  CopyText(out.TradeApi, l.TradeApi);
  CopyText(out.TradeDate, l.TradeDate);
  out.LoginState = l.LoginOk == 'Y' ? 2 : 10;
  std::memcpy(out.Rights, l.Rights, 63);
  out.UserType = l.UserType;
  CopyText(out.Password, l.Password);
  out.IsReady = l.Status == kTipReady ? 1 : 0;
  out.IsLoginOk = l.LoginOk == 'Y' ? 1 : 0;
  out.IsCloud = l.Cloud == 'Y' ? 1 : 0;
  out.ReadyCount = l.LoginState;
  CopyText(out.CompanyNo, l.CompanyNo);
  CopyText(out.SiteAddrNo, l.SiteAddrNo);
  // The cloud text travels only when the last cloud login left one.
  if (l.CloudText[0] != '\0') {
    out.HasCloudText = 1;
    TextToUtf8(out.CloudText, l.CloudText, codePage);
  }
  CopyText(out.ExtNo, l.ExtNo);
  CopyText(out.ExtText1, l.ExtText1);
  out.ExtValue = l.ExtValue;
  CopyText(out.ExtText2, l.ExtText2);
  CopyText(out.OpenExtra, l.OpenExtra);
}

}  // namespace korvane
