#include "ExtendedConvert.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "RecordText.h"

namespace korvane {
namespace {

template <std::size_t N>
void PutText(char (&dst)[N], const std::string& text) {
  CopyText(dst, N, text.data(), text.size());
}

// Byte blocks only: wider packed elements are copied one by one.
template <std::size_t N>
void CopyArray(std::uint8_t (&dst)[N], const std::uint8_t (&src)[N]) {
  std::memcpy(dst, src, N);
}

// A leg count read from a record, limited to the four legs it holds.
std::size_t LegsOf(std::uint64_t count) { return count > 4 ? 4 : static_cast<std::size_t>(count); }
std::size_t LegsOf(std::int32_t count) { return count < 0 ? 0 : LegsOf(static_cast<std::uint64_t>(count)); }
std::size_t LegsOf(std::uint32_t count) { return LegsOf(static_cast<std::uint64_t>(count)); }

bool IsContractListType(char type) { return type == 'S' || type == 'I'; }

template <class T>
T Load(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

void Trade3196ToPipe(const TEvent88Record& r, TTrade3196Data& out) {
  CopyText(out.UserNo, r.UserNo);
  CopyText(out.Sign, r.Key.Sign);
  CopyText(out.Text42, r.Text88);
  PutText(out.ContractNo, LegKeyText(r.Key.Key));
  for (int i = 0; i < 4; ++i) out.Values[i] = r.Values[i];
}

void CloseToPipe(const TClose& c, TCloseData& out) {
  CopyText(out.Text0, c.Text67);
  CopyText(out.Text21, c.Text88);
  CopyText(out.Text42, c.Text109);
  CopyText(out.UserNo, c.UserNo);
  CopyText(out.Sign, c.Key.Sign);
  PutText(out.ContractNo, LegKeyText(c.Key.Key));
  out.Flag206 = c.Flag151;
  out.Flag207 = c.Flag152;
  out.Value208 = c.Value153;
  out.Value216 = c.Value161;
  out.Value224 = c.Value169;
  out.Value228 = c.Value173;
  out.Flag232 = c.Flag177;
  out.Flag233 = c.Flag178;
  CopyText(out.Text234, c.Text179);
  for (int i = 0; i < 5; ++i) out.Values255[i] = c.Values200[i];
  if (c.Match) CopyText(out.MatchTime, c.Match->MatchDateTime);
}

void CalcParamToPipe(const TCalcParam& p, TCalcParamData& out) {
  CopyText(out.UserNo, p.UserNo);
  CopyText(out.Sign, p.Sign);
  PutText(out.ContractNo, LegKeyText(p.Contract));
  CopyText(out.CurrencyNo, p.CurrencyNo);
  const double fees[6] = {p.OpenFeeRate, p.CloseFeeRate, p.CloseTodayFeeRate,
                          p.OpenFeePerLot, p.CloseFeePerLot, p.CloseTodayFeePerLot};
  const double margins[8] = {p.SpecLongMarginRate, p.SpecLongMarginPerLot, p.SpecShortMarginRate,
                             p.SpecShortMarginPerLot, p.HedgeLongMarginRate, p.HedgeLongMarginPerLot,
                             p.HedgeShortMarginRate, p.HedgeShortMarginPerLot};
  for (int i = 0; i < 6; ++i) out.FeeValues[i] = fees[i];
  for (int i = 0; i < 8; ++i) out.MarginValues[i] = margins[i];
}

void BankAccountToPipe(const TBankAccount& a, TBankAccountData& out, unsigned codePage) {
  CopyText(out.UserNo, a.UserNo);
  CopyText(out.Sign, a.Sign);
  CopyText(out.BankNo, a.BankNo);
  CopyText(out.BankAccount, a.BankAccount);
  CopyText(out.CurrencyNo, a.CurrencyNo);
  TextToUtf8(out.BankName, a.BankName, codePage);
  out.BankFlags[0] = a.BankFlags[0];
  out.BankFlags[1] = a.BankFlags[1];
}

void BankTransferToPipe(const TBankTransfer& t, TBankTransferData& out, unsigned codePage) {
  CopyText(out.UserNo, t.UserNo);
  CopyText(out.Sign, t.Sign);
  CopyText(out.BankNo, t.BankNo);
  CopyText(out.BankAccount, t.BankAccount);
  CopyText(out.CurrencyNo, t.CurrencyNo);
  out.TransferDirect = t.TransferDirect;
  out.TransferAmount = t.TransferAmount;
  out.TransferState = t.TransferState;
  out.BankSerialNo = t.BankSerialNo;
  out.TransferSerialNo = t.TransferSerialNo;
  CopyText(out.TransferTime, t.TransferTime);
  out.BrokerFee = t.BrokerFee;
  out.CustomerFee = t.CustomerFee;
  out.ErrorCode = t.ErrorCode;
  TextToUtf8(out.ErrorText, t.ErrorText, codePage);
  out.TransferSource = t.TransferSource;
}

void CommodityToPipe(const TCommodity& c, TCommodityInfo& out) {
  std::memset(&out, 0, sizeof out);
  if (c.Exchange) CopyText(out.ExchangeNo, c.Exchange->ExchangeNo);
  if (c.Currency) CopyText(out.CurrencyNo, c.Currency->CurrencyNo);
  const bool contracts = IsContractListType(c.Core.UnderlyingKind);
  for (int k = 0; k < 4 && c.Related[k]; ++k) {
    if (contracts) {
      CopyText(out.Related.ContractNo[k], static_cast<const TContract*>(c.Related[k])->ContractNo);
    } else {
      // Through the union's other member: four 21-byte texts from offset 22.
      CopyText(out.Related.CommodityNo[k], static_cast<const TCommodity*>(c.Related[k])->Core.CommodityNo);
    }
  }
  out.Core = c.Core;
}

char Ext1TypeToHub(std::uint16_t code) {
  static const char kLetters[] = {'A', 'B', 'C', 'D', '1', '2', '3', '4', '0', 'E'};
  const unsigned low = code & 0xFF;  // the high byte is not part of the code
  return low >= 1 && low <= 10 ? kLetters[low - 1] : '0';
}

std::uint16_t Ext1TypeToPipe(char letter) {
  switch (letter) {
    case 'A': return 1;
    case 'B': return 2;
    case 'C': return 3;
    case 'D': return 4;
    case '1': return 5;
    case '2': return 6;
    case '3': return 7;
    case '4': return 8;
    case 'E': return 10;
    default: return 9;
  }
}

// The fields TExt1InsertReq and TExt1Insert share, in either direction.
// Texts: pipe fields are wider; a copy keeps what fits its destination.
template <class From, class To>
void Ext1Common(const From& f, To& t) {
  CopyText(t.Text0, f.Text0);
  CopyText(t.Text21, f.Text21);
  CopyText(t.Text42, f.Text42);
  const std::size_t legs = LegsOf(f.LegCount);
  t.LegCount = static_cast<decltype(t.LegCount)>(legs);
  for (std::size_t k = 0; k < legs; ++k) {
    CopyText(t.LegText[k], f.LegText[k]);
    t.LegByte1[k] = f.LegByte1[k];
    t.LegValue1[k] = f.LegValue1[k];
    t.LegByte2[k] = f.LegByte2[k];
    t.LegByte3[k] = f.LegByte3[k];
    t.LegByte4[k] = f.LegByte4[k];
    t.LegValue2[k] = f.LegValue2[k];
    t.LegByte5[k] = f.LegByte5[k];
    t.LegByte6[k] = f.LegByte6[k];
    t.LegByte7[k] = f.LegByte7[k];
    t.LegValue3[k] = f.LegValue3[k];
    t.LegValue4[k] = f.LegValue4[k];
  }
}

void PipeToExt1Insert(const TExt1InsertReq& r, TExt1Insert& h) {
  Ext1Common(r, h);
  CopyText(h.Text347, r.Text547);
  h.Ext1Type = Ext1TypeToHub(r.SpreadState);
  h.Value423 = r.PriceDecimals;
  CopyText(h.Text427, r.Text678);
  h.Byte478 = r.Direct;
  h.RequestState = r.Byte824;
  h.Byte524 = r.Byte825;
  h.Value529 = r.Value830;
  h.Value533 = r.Value834;
  h.Value537 = r.OrderPrice;
  h.Byte545 = r.PriceSide;
  h.Byte546 = r.TriggerCond;
  h.Value552 = r.Value853;
  h.Byte560 = r.Byte861;
  h.Byte561 = r.Byte862;
  CopyArray(h.Block566, r.WindowBegin);
  CopyArray(h.Block582, r.WindowEnd);
  h.Value666 = r.AddInterval;
  h.Byte670 = r.Byte967;
  h.Value671 = r.Value968;
  h.Value675 = r.Value972;
  h.Byte679 = r.Byte976;
  h.Value680 = r.Value977;
  h.Value688 = r.Value985;
  h.Value696 = r.Value993;
  h.Value704 = r.Value1001;
}

void Ext1ToPipe(const TExt1Record& rec, TExt1Data& out, unsigned codePage) {
  const TExt1Insert& h = rec.Insert;
  TExt1InsertReq& r = out.Insert;
  Ext1Common(h, r);
  CopyText(r.Text547, h.Text347);
  r.SpreadState = Ext1TypeToPipe(h.Ext1Type);
  r.PriceDecimals = h.Value423;
  CopyText(r.Text678, h.Text427);
  r.Direct = h.Byte478;
  r.Byte824 = h.RequestState;
  r.Byte825 = h.Byte524;
  r.Value830 = h.Value529;
  r.Value834 = h.Value533;
  r.OrderPrice = h.Value537;
  r.PriceSide = h.Byte545;
  r.TriggerCond = h.Byte546;
  r.Byte848 = h.Byte547;
  r.Value853 = h.Value552;
  r.Byte861 = h.Byte560;
  r.Byte862 = h.Byte561;
  CopyArray(r.WindowBegin, h.Block566);
  CopyArray(r.WindowEnd, h.Block582);
  r.AddInterval = h.Value666;
  r.Byte967 = h.Byte670;
  r.Value968 = h.Value671;
  r.Value972 = h.Value675;
  r.Byte976 = h.Byte679;
  r.Value977 = h.Value680;
  r.Value985 = h.Value688;
  r.Value993 = h.Value696;
  r.Value1001 = h.Value704;

  out.RecordId = static_cast<std::int32_t>(h.RecordId);
  CopyText(out.KeyText, rec.KeyText);
  CopyText(out.DateTime, rec.Text733);
  out.State = rec.State;
  TextToUtf8(out.MessageText, rec.Text755, codePage);
  out.MessageCode = rec.Value956;
  out.Highlight = rec.Byte1002;
  for (std::size_t k = 0; k < LegsOf(h.LegCount); ++k) {
    out.LegOrderQty[k] = rec.LegValue5[k];
    out.LegMatchQty[k] = rec.LegValue6[k];
  }
}

std::size_t Ext2ParamBytes(char kind) {
  switch (kind) {
    case 'A': return 8;
    case 'B': case 'I': case 'J': return 4;
    case 'C': case 'D': case 'E': return 16;
    case 'F': return 28;
    case 'G': return 25;
    case 'H': return 32;
    case 'K': case 'L': return 16;
    default: return 0;
  }
}

void PipeToExt2Insert(const TExt2InsertReq& r, TExt2Insert& h) {
  std::memcpy(h.Sign, r.Sign, sizeof h.Sign);
  std::memcpy(h.UserNo, r.UserNo, sizeof h.UserNo);
  CopyText(h.Text1, r.ContractNo);  // 50 characters; the last byte stays 0
  h.Flag1 = r.Flag1;
  h.Flag2 = r.Flag2;
  h.Flag3 = r.Flag3;
  CopyText(h.Text2, r.Text2);
  h.Flag4 = r.Direct;
  h.Flag5 = r.Offset;
  h.Flag6 = r.Hedge;
  h.ParamKind = r.ParamKind;
  h.Flag7 = r.PriceType;
  h.Value = r.Price;
  h.Count = r.Qty;
  const std::size_t params = Ext2ParamBytes(r.ParamKind);
  std::memcpy(h.Params, r.Params, params);
  if (params != 0) {
    // The hub's field holds 50 bytes and no terminator of its own.
    const std::size_t n = strnlen(r.Text3, std::min(sizeof r.Text3, sizeof h.Text3));
    std::memcpy(h.Text3, r.Text3, n);
  }
}

void Ext2ToPipe(const TExt2Record& rec, TExt2Data& out, unsigned codePage) {
  const TExt2Insert& h = rec.Insert;
  TExt2InsertReq& r = out.Insert;
  CopyText(r.Sign, h.Sign);
  CopyText(r.UserNo, h.UserNo);
  CopyText(r.ContractNo, h.Text1);
  r.Flag2 = h.Flag2;
  r.Flag3 = h.Flag3;
  CopyText(r.Text2, h.Text2);
  r.Direct = h.Flag4;
  r.Offset = h.Flag5;
  r.Hedge = h.Flag6;
  r.ParamKind = h.ParamKind;
  r.PriceType = h.Flag7;
  r.Price = h.Value;
  r.Qty = h.Count;
  CopyText(out.KeyText, rec.KeyText);

  const std::size_t params = Ext2ParamBytes(h.ParamKind);
  if (params == 0) return;
  std::memcpy(r.Params, h.Params, params);
  CopyText(r.Text3, h.Text3);
  out.RecordId = static_cast<std::int32_t>(rec.RecordId);
  CopyText(out.Text292, rec.Text241);
  CopyText(out.Text313, rec.Text262);
  out.State = rec.State;
  out.Value335 = rec.Value284;
  out.Value339 = rec.Value288;
  out.Value343 = rec.Value292;
  out.Value351 = rec.Value300;
  out.Value359 = rec.Value308;
  CopyText(out.Text367, rec.Text316);
  out.Value378 = rec.Value327;
  out.Value382 = rec.Value331;
  out.Value386 = rec.Value335;
  TextToUtf8(out.Text390, rec.Text339, codePage);
}

// The spread-order record keeps the pipe order's head and tail as they
// are: the fields the trade tables read there are the pipe's own.
static_assert(kSpreadOrderHeadSize == kSpreadOrderHead &&
              offsetof(TSpreadOrderRecord, Tail) + kSpreadTailShift == kSpreadOrderTail &&
              strategy_order::kLegDirect == offsetof(TSpreadOrder, LegDirect));
static_assert(strategy_order::FromPipe(offsetof(TSpreadOrder, LegUserNo)) == strategy_order::kUserNo &&
              strategy_order::FromPipe(offsetof(TSpreadOrder, LegOffset)) == strategy_order::kLegOffset &&
              strategy_order::FromPipe(offsetof(TSpreadOrder, LegHedge)) == strategy_order::kLegHedge &&
              strategy_order::FromPipe(offsetof(TSpreadOrder, LegCount)) == strategy_order::kLegCount &&
              strategy_order::FromPipe(offsetof(TSpreadOrder, SpreadMode)) == strategy_order::kCode &&
              strategy_order::FromPipe(offsetof(TSpreadOrder, OrderQty)) == strategy_order::kFirstNumber &&
              strategy_order::FromPipe(offsetof(TSpreadOrder, TriggerPrice)) == strategy_order::kAmount &&
              strategy_order::FromPipe(offsetof(TSpreadOrder, SecondTrigger)) ==
                  offsetof(TSpreadOrderRecord, Tail) + kSpreadTailFlag);

void PipeToSpreadOrder(const TSpreadOrder& order, TSpreadOrderRecord& out) {
  const auto* req = reinterpret_cast<const std::uint8_t*>(&order);
  std::memcpy(&out, req, kSpreadOrderHeadSize);
  const std::size_t legs = LegsOf(order.LegCount);
  for (std::size_t k = 0; k < legs; ++k)
    ContractTextToLegKey(FieldText(order.LegSign[k]), FieldText(order.LegContractNo[k]), out.Legs[k]);
  std::memcpy(out.Tail, req + kSpreadOrderTail, sizeof out.Tail);
}

void SpreadOrderToPipe(const TSpreadOrderRecord& s, TSpreadOrderData& out) {
  auto* order = reinterpret_cast<std::uint8_t*>(&out.Order);
  std::memcpy(order, &s, kSpreadOrderHeadSize);
  std::memcpy(order + kSpreadOrderTail, s.Tail, sizeof s.Tail);
  const std::size_t legs = LegsOf(Load<std::uint64_t>(s.Tail + kSpreadTailLegCount));
  for (std::size_t k = 0; k < legs; ++k) PutText(out.Order.LegContractNo[k], LegKeyText(s.Legs[k].Key));
  out.Id = s.Id;
  out.Value891 = s.GroupId;
  if (s.Tail[kSpreadTailFlag] == 0) {
    CopyArray(out.Block895, s.Block759);
    CopyArray(out.Block911, s.Block775);
    CopyArray(out.Block927, s.Block791);
    out.Value959 = s.Value823;
    out.Byte967 = static_cast<std::uint8_t>(s.OrderState);
    out.Byte968 = static_cast<std::uint8_t>(s.ListState);
    out.Byte969 = static_cast<std::uint8_t>(s.SubStatus);
    out.Value970 = s.Value834;
  } else {
    out.Value974 = Load<std::int32_t>(s.Block759);
    out.Byte978 = s.Block759[4];
  }
  CopyText(out.Text979, s.Text1265);
  CopyText(out.Text1000, s.Text1244);
  CopyText(out.Text1021, s.Text1403);
}

void PipeToSpreadRow(const TSpreadRowData& p, TSpreadRow& out) {
  CopyText(out.Sign, p.Sign);
  out.Value0 = p.Value0;
  out.Value4 = p.Value4;
  CopyText(out.Text8, p.SpreadNo);
  out.Flag109 = p.Direct;
  const std::size_t legs = LegsOf(p.LegCount);
  out.LegCount = legs;
  for (std::size_t k = 0; k < legs; ++k) {
    out.LegFlags1[k] = p.LegDirect[k];
    ContractTextToLegKey(FieldText(out.Sign), FieldText(p.LegContractNo[k]), out.Legs[k]);
    std::memcpy(out.LegValues[k], p.LegRatio[k], 8);
    out.LegFlags2[k] = p.LegHedge[k];
  }
  CopyText(out.Text418, p.UserNo);
  out.Value468 = p.Qty;
  out.Value472 = p.Price;
  out.Flag480 = p.Flag616;
}

void PreparePriceAlerts(void* records, std::size_t n) {
  auto* base = static_cast<std::uint8_t*>(records);
  const double noPrice = -2147483648.0;
  const std::int32_t noValue = INT32_MIN;
  const std::size_t prices[] = {101, 109, 117, 125, 133, 141, 295, 303, 311, 319, 327, 335};
  const std::size_t values[] = {149, 153, 157, 161, 343, 347};
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t* r = base + i * 351;
    std::memset(r, 0, 351);
    for (std::size_t at : prices) std::memcpy(r + at, &noPrice, sizeof noPrice);
    for (std::size_t at : values) std::memcpy(r + at, &noValue, sizeof noValue);
    r[172] = 1;
  }
}

}  // namespace korvane
