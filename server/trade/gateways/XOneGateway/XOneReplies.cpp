// XOneTrade's query replies: the investor, the rate replies merged into the
// rate cache (with the holdings and fills of the instrument priced again),
// the previous settlement prices, the settlement statement, the
// combination positions, the broker notices and the CFMMC token. All run on
// the X-One library's callback thread.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "XOneTrade.h"
#include "korvane/DataContainer.h"
#include "xone/Account.h"

namespace xone {

using korvane::TCalcParam;
using korvane::TMatch;
using korvane::TPosition;
using gateway::RateEntry;

namespace {

// A statement longer than this stops collecting and goes out as far as it came.
constexpr size_t kBillLimit = 16u << 20;


// "%s^%s^%s" of a record's sign, exchange and commodity: every contract of
// one commodity has the same.
std::string commodity_key(const gateway::SingleLeg& leg) {
  return std::string(field_text(leg.Sign)) + "^" + std::string(field_text(leg.ExchangeNo)) + "^" +
         std::string(field_text(leg.CommodityNo));
}

template <class Record>
const gateway::SingleLeg& leg_of(const Record& record) {
  return *reinterpret_cast<const gateway::SingleLeg*>(&record);
}

// The TUserInfo's remark and the rest of the investor's record.
korvane::TUserInfo user_info_of(const XOneTradePlatform::CThostFtdcInvestorField& r, std::string_view sign,
                                std::string_view user) {
  korvane::TUserInfo info{};
  copy_field(info.Sign, sign);
  copy_field(info.UserNo, user);
  copy_field(info.BrokerUserNo, field_text(r.InvestorID));
  const std::string name = ApiField(r.InvestorName);
  copy_field(info.ShortName, name);
  info.UserKind = 'P';
  copy_field(info.FullName, name);
  copy_field(info.Phone, r.Mobile[0] != 0 ? field_text(r.Mobile) : field_text(r.Telephone));
  copy_field(info.IdCardNo, field_text(r.IdentifiedCardNo));
  copy_field(info.PostAddress, ApiField(r.Address));
  copy_field(info.Remark, "OpenDate->" + api_date_text(field_text(r.OpenDate)));
  return info;
}

}  // namespace

void XOneTrade::OnRspQryInvestor(XOneTradePlatform::CThostFtdcInvestorField* record, CThostFtdcRspInfoField* info,
                                 int, bool last) {
  ReportError(info, 11);
  if (last) trade_init(1, ErrorOf(info));
  if (record == nullptr || spi() == nullptr) return;
  korvane::TUserInfo user = user_info_of(*record, field_text(login_.Sign), User());
  user.Login = &login_;
  spi()->OnUserInfo(this, &user, ErrorOf(info), last ? 'Y' : 'N');
}

// The rate cache.

TCalcParam XOneTrade::merge_rates(const std::string& investor, const std::string& instrument,
                                  const std::function<void(RateEntry&)>& fill, bool* complete) {
  const std::string exchange = exchanges_.Get(commodity_letters(instrument));
  gateway::SingleLeg leg{};
  // An unknown exchange is not remembered for the commodity.
  xone::code_to_local(exchange == "NONE" ? nullptr : &exchanges_, field_text(login_.Sign), exchange, instrument, leg);
  TCalcParam merged{};
  bool whole = false;
  std::lock_guard<std::mutex> guard(rates_lock_);
  // Every hedge's entry of the contract carries the contract's whole record.
  for (char hedge : {'T', 'B', 'S', 'N'}) {
    RateEntry& entry = rates_[rate_key(investor, exchange, instrument, hedge)];
    copy_field(entry.param.Sign, field_text(login_.Sign));
    static_assert(sizeof entry.param.Contract == sizeof(korvane::TLegKey));
    std::memcpy(&entry.param.Contract, reinterpret_cast<const char*>(&leg) + sizeof leg.Sign, sizeof(korvane::TLegKey));
    copy_field(entry.param.UserNo, investor);
    copy_field(entry.param.CurrencyNo, "CNY");
    fill(entry);
    if (hedge == 'T') {
      merged = entry.param;
      whole = entry.feeSet && entry.specMarginSet && entry.hedgeMarginSet;
    }
  }
  *complete = whole;
  return merged;
}

namespace {

// One margin group (long by money, long by volume, short by money, short by
// volume) of the packed record.
void set_margin_group(TCalcParam& p, size_t at, const XOneTradePlatform::CThostFtdcInstrumentMarginRateField& r) {
  const double group[4] = {r.LongMarginRatioByMoney, r.LongMarginRatioByVolume, r.ShortMarginRatioByMoney,
                           r.ShortMarginRatioByVolume};
  std::memcpy(reinterpret_cast<char*>(&p) + at, group, sizeof group);
}

void margin_to_rate(RateEntry& entry, const XOneTradePlatform::CThostFtdcInstrumentMarginRateField& r) {
  switch (r.HedgeFlag) {
    case '1':
      set_margin_group(entry.param, offsetof(TCalcParam, SpecLongMarginRate), r);
      entry.specMarginSet = true;
      break;
    case '3':
      set_margin_group(entry.param, offsetof(TCalcParam, HedgeLongMarginRate), r);
      entry.hedgeMarginSet = true;
      break;
    case '2':
      set_margin_group(entry.param, offsetof(TCalcParam, ArbLongMarginRate), r);
      entry.arbMarginSet = true;
      break;
    default:
      break;
  }
}

void option_margin_to_rate(RateEntry& entry, const XOneTradePlatform::CThostFtdcOptionInstrTradeCostField& r) {
  TCalcParam& p = entry.param;
  const double perLot = std::max(r.MiniMargin, r.FixedMargin + r.Royalty);
  if (r.HedgeFlag == '1') {
    p.SpecLongMarginPerLot = p.SpecShortMarginPerLot = perLot;
    entry.specMarginSet = true;
  } else if (r.HedgeFlag == '3') {
    p.HedgeLongMarginPerLot = p.HedgeShortMarginPerLot = perLot;
    entry.hedgeMarginSet = true;
  }
}

template <class Reply>
void fee_to_rate(RateEntry& entry, const Reply& r) {
  TCalcParam& p = entry.param;
  p.OpenFeeRate = r.OpenRatioByMoney;
  p.CloseFeeRate = r.CloseRatioByMoney;
  p.CloseTodayFeeRate = r.CloseTodayRatioByMoney;
  p.OpenFeePerLot = r.OpenRatioByVolume;
  p.CloseFeePerLot = r.CloseRatioByVolume;
  p.CloseTodayFeePerLot = r.CloseTodayRatioByVolume;
  p.ClosePrevFeeRate = r.CloseRatioByMoney;
  p.ClosePrevFeePerLot = r.CloseRatioByVolume;
  entry.feeSet = true;
}

}  // namespace

bool XOneTrade::report_cached_calc_param(const std::string& investor, const std::string& exchange,
                                         const std::string& instrument, char hedge) {
  const std::string key = rate_key(investor, exchange, contract_part(instrument), hedge);
  RateEntry entry;
  // Rates stored while the commodity's exchange was unknown wait under "NONE".
  const std::string waiting = rate_key(investor, "NONE", contract_part(instrument), hedge);
  if (!FindRates(key, &entry) && !FindRates(waiting, &entry)) return false;
  const bool usable = hedge == 'T'   ? entry.specMarginSet
                      : hedge == 'B' ? entry.hedgeMarginSet
                      : hedge == 'S' ? true
                                     : entry.specMarginSet && entry.hedgeMarginSet;
  if (!usable) return false;
  TCalcParam& p = entry.param;
  if (field_text(p.Contract.ExchangeNo) == "NONE") {
    // Stored before the commodity's exchange was known: keyed again once it is.
    std::string letters(field_text(p.Contract.CommodityNo));
    std::string known = exchanges_.Get(letters);
    if (known == "NONE") {
      AsciiLower(letters);
      known = exchanges_.Get(letters);
    }
    if (known != "NONE") {
      gateway::SingleLeg head{};
      copy_field(head.Sign, field_text(p.Sign));
      std::memcpy(reinterpret_cast<char*>(&head) + sizeof head.Sign, &p.Contract, sizeof(korvane::TLegKey));
      copy_field(head.ExchangeNo, exchange_to_local(known));
      const std::string code = xone::contract_head_to_api(head, 'N');
      gateway::SingleLeg leg{};
      xone::code_to_local(&exchanges_, field_text(p.Sign), known, code, leg);
      std::memcpy(&p.Contract, reinterpret_cast<const char*>(&leg) + sizeof leg.Sign, sizeof(korvane::TLegKey));
      StoreRates(rate_key(investor, known, contract_part(instrument), hedge), entry);
    }
  }
  if (field_text(p.Contract.ExchangeNo) != "NONE" && spi() != nullptr) {
    TCalcParam copy = p;
    copy.Complete = 1;
    spi()->OnCalcParam(this, &copy, 0, 'Y');
  }
  return true;
}

XOneTrade::InstrumentMatch XOneTrade::instrument_match(const std::string& instrument, bool option) {
  gateway::SingleLeg wanted{};
  xone::code_to_local(nullptr, field_text(login_.Sign), exchanges_.Get(commodity_letters(instrument)), instrument,
                      wanted);
  return InstrumentMatch{ContractKey(wanted), commodity_key(wanted), wanted.CommodityType, option};
}

bool XOneTrade::InstrumentMatch::counts(const gateway::SingleLeg& leg) const {
  return ContractKey(leg) == contract || (!option && leg.CommodityType == type && commodity_key(leg) == commodity);
}

void XOneTrade::reprice_positions(const std::string& instrument, char hedge, bool option) {
  korvane::ITradeData* data = trade_data();
  if (data == nullptr || spi() == nullptr) return;
  const InstrumentMatch match = instrument_match(instrument, option);
  std::vector<TPosition> copies;
  {
    korvane::TContainer list;
    data->LockData();
    data->GetPositions(&list, login_.Sign);
    for (int i = 0; i < list.Count(); ++i) {
      const TPosition& p = list.Get<TPosition>(static_cast<std::uint32_t>(i));
      if (match.counts(leg_of(p)) && p.Hedge == hedge && p.Deposit == 0) copies.push_back(p);
    }
    data->UnlockData();
  }
  for (TPosition& copy : copies) {
    copy.Deposit = get_desposit(copy);
    spi()->OnPosition(this, &copy, 0, 'N');
  }
  if (!copies.empty()) spi()->OnPosition(this, &copies.back(), 0, 'Y');
}

void XOneTrade::reprice_fills(const std::string& instrument, bool option) {
  korvane::ITradeData* data = trade_data();
  if (data == nullptr || spi() == nullptr) return;
  const InstrumentMatch match = instrument_match(instrument, option);
  std::vector<TMatch> copies;
  {
    korvane::TContainer list;
    data->LockData();
    data->GetMatches(&list, 1, login_.Sign);
    for (int i = 0; i < list.Count(); ++i) {
      const TMatch& m = list.Get<TMatch>(static_cast<std::uint32_t>(i));
      if (match.counts(leg_of(m))) copies.push_back(m);
    }
    data->UnlockData();
  }
  for (TMatch& copy : copies) {
    copy.MatchFee = get_fee(copy);
    spi()->OnMatch(this, &copy, 0, 'N');
  }
  if (!copies.empty()) spi()->OnMatch(this, &copies.back(), 0, 'Y');
}

void XOneTrade::OnRspQryInstrumentMarginRate(XOneTradePlatform::CThostFtdcInstrumentMarginRateField* record,
                                             CThostFtdcRspInfoField* info, int requestId, bool) {
  log_debug("查询期货保证金率响应\n");
  ReportError(info, 59);
  if (record == nullptr) return;
  std::string instrument(field_text(record->InstrumentID));
  {
    std::lock_guard<std::mutex> guard(request_lock_);
    auto it = margin_contracts_.find(requestId);
    if (it != margin_contracts_.end()) {
      instrument = it->second;
      margin_contracts_.erase(it);
    }
  }
  take_margin(field_text(record->InvestorID), instrument, record->HedgeFlag, false,
              [&](RateEntry& entry) { margin_to_rate(entry, *record); });
}

void XOneTrade::take_margin(std::string_view investorId, const std::string& instrument, char hedgeCode, bool option,
                            const std::function<void(RateEntry&)>& fill) {
  const std::string investor(investorId);
  bool complete = false;
  TCalcParam param = merge_rates(investor, instrument, fill, &complete);
  if (complete && field_text(param.Contract.ExchangeNo) != "NONE" && spi() != nullptr) {
    param.Complete = 1;
    spi()->OnCalcParam(this, &param, 0, 'Y');
  }
  {
    std::lock_guard<std::mutex> guard(request_lock_);
    margin_in_flight_.insert(
        rate_key(investor, exchanges_.Get(commodity_letters(instrument)), instrument, hedge_to_local(hedgeCode)));
  }
  reprice_positions(instrument, hedge_to_local(hedgeCode), option);
}

void XOneTrade::OnRspQryOptionInstrTradeCost(XOneTradePlatform::CThostFtdcOptionInstrTradeCostField* record,
                                             CThostFtdcRspInfoField* info, int, bool) {
  log_debug("查询期权保证金率响应\n");
  ReportError(info, 59);
  if (record == nullptr) return;
  take_margin(field_text(record->InvestorID), std::string(field_text(record->InstrumentID)), record->HedgeFlag, true,
              [&](RateEntry& entry) { option_margin_to_rate(entry, *record); });
}

namespace {

// The stored request completes a commission reply's broker, investor and
// instrument; without one the reply's own codes serve when they name an
// investor and an instrument. False: the reply cannot be keyed.
template <class Reply>
bool complete_commission(std::mutex& lock,
                         std::map<int32_t, XOneTradePlatform::CThostFtdcQryInstrumentCommissionRateField>& stored,
                         int requestId, bool last, Reply& reply) {
  std::lock_guard<std::mutex> guard(lock);
  auto it = stored.find(requestId);
  if (it != stored.end()) {
    copy_field(reply.BrokerID, field_text(it->second.BrokerID));
    copy_field(reply.InvestorID, field_text(it->second.InvestorID));
    copy_field(reply.InstrumentID, field_text(it->second.InstrumentID));
    if (last) stored.erase(it);
    return true;
  }
  return reply.InvestorID[0] != 0 && reply.InstrumentID[0] != 0;
}

}  // namespace

template <class Reply>
void XOneTrade::on_commission(Reply* record, const CThostFtdcRspInfoField* info, int requestId, bool last,
                              bool option) {
  ReportError(info, 59);
  if (record == nullptr) {
    if (last) {
      std::lock_guard<std::mutex> guard(request_lock_);
      commission_requests_.erase(requestId);
    }
    return;
  }
  Reply reply = *record;
  if (LogIf(!complete_commission(request_lock_, commission_requests_, requestId, last, reply),
            "commission reply of request %d without a stored request or codes dropped at %s(%d): func %s", requestId,
            kSource, __LINE__, "XOneTrade::OnRspQryInstrumentCommissionRate"))
    return;
  const std::string instrument(field_text(reply.InstrumentID)), investor(field_text(reply.InvestorID));
  bool complete = false;
  TCalcParam param = merge_rates(investor, option ? instrument : contract_part(instrument),
                                 [&](RateEntry& entry) { fee_to_rate(entry, reply); }, &complete);
  if ((option || complete) && field_text(param.Contract.ExchangeNo) != "NONE" && spi() != nullptr) {
    param.Complete = 1;
    spi()->OnCalcParam(this, &param, 0, 'Y');
  }
  reprice_fills(instrument, option);
}

void XOneTrade::OnRspQryInstrumentCommissionRate(XOneTradePlatform::CThostFtdcInstrumentCommissionRateField* record,
                                                 CThostFtdcRspInfoField* info, int requestId, bool last) {
  on_commission(record, info, requestId, last, false);
}

void XOneTrade::OnRspQryOptionInstrCommRate(XOneTradePlatform::CThostFtdcOptionInstrCommRateField* record,
                                            CThostFtdcRspInfoField* info, int requestId, bool last) {
  on_commission(record, info, requestId, last, true);
}

// Market data: the previous settlement price, the holdings of the contract
// and the options on it priced with it.

void XOneTrade::OnRspQryDepthMarketData(XOneTradePlatform::CThostFtdcDepthMarketDataField* record,
                                        CThostFtdcRspInfoField* info, int, bool last) {
  const int error = no_data(info) ? 0 : info->ErrorID;
  if (!no_data(info)) ReportError(info, 23);
  if (record != nullptr && error == 0) take_settle_price(*record);
  if (last && !Ready()) trade_init(11, error);
}

void XOneTrade::take_settle_price(const XOneTradePlatform::CThostFtdcDepthMarketDataField& record) {
  korvane::TLegSignKey key{};
  code_to_local(field_text(record.ExchangeID), field_text(record.InstrumentID), key);
  const gateway::SingleLeg& wanted = leg_of(key);
  set_last_price(LegCode(wanted), record.PreSettlementPrice);
  korvane::ITradeData* data = trade_data();
  if (data == nullptr || spi() == nullptr) return;
  const std::string contract = ContractKey(wanted);
  std::vector<TPosition> taken;
  std::vector<bool> options;
  {
    korvane::TContainer list;
    data->LockData();
    data->GetPositions(&list, login_.Sign);
    for (int i = 0; i < list.Count(); ++i) {
      const TPosition& p = list.Get<TPosition>(static_cast<std::uint32_t>(i));
      if (ContractKey(leg_of(p)) == contract) {
        taken.push_back(p);
        options.push_back(false);
        continue;
      }
      gateway::SingleLeg underlying = leg_of(p);
      underlying.CommodityType = 'F';
      std::string commodity(field_text(underlying.CommodityNo));
      copy_field(underlying.CommodityNo, commodity.substr(0, commodity.find('*')));
      std::memset(underlying.StrikePrice, 0, sizeof underlying.StrikePrice);
      underlying.CallOrPutFlag = 'N';
      if (ContractKey(underlying) == contract) {
        taken.push_back(p);
        options.push_back(true);
      }
    }
    data->UnlockData();
  }
  for (size_t i = 0; i < taken.size(); ++i) {
    if (options[i]) taken[i].Deposit = get_desposit(taken[i]);
    taken[i].PreSettlePrice = record.PreSettlementPrice;
    spi()->OnPosition(this, &taken[i], 0, 'N');
  }
  if (!taken.empty()) spi()->OnPosition(this, &taken.back(), 0, 'Y');
}

// The settlement statement, collected over the replies of one query.

void XOneTrade::OnRspQrySettlementInfo(XOneTradePlatform::CThostFtdcSettlementInfoField* record,
                                       CThostFtdcRspInfoField* info, int requestId, bool last) {
  ReportError(info, 25);
  if (record != nullptr && !bill_cut_) {
    const std::string_view chunk = field_text(record->Content);
    if (bill_text_.size() + chunk.size() > kBillLimit) {
      bill_cut_ = true;
      LogIf(true, "settlement statement over %zu bytes: sent as far as it came at %s(%d): func %s", kBillLimit,
            kSource, __LINE__, "XOneTrade::OnRspQrySettlementInfo");
    } else {
      bill_text_.append(chunk);
    }
  }
  if (!last) return;
  std::string text;
  text.swap(bill_text_);
  bill_cut_ = false;
  std::vector<char> buffer(sizeof(korvane::TBillHead) + text.size() + 1, 0);
  auto* bill = reinterpret_cast<korvane::TBillHead*>(buffer.data());
  bool asked = false;
  {
    std::lock_guard<std::mutex> guard(request_lock_);
    auto it = bill_requests_.find(requestId);
    if (it != bill_requests_.end()) {
      // User, kinds and date as the hub asked for them.
      static_assert(sizeof(korvane::TBillQry) == offsetof(korvane::TBillHead, BillText));
      std::memcpy(bill, &it->second, sizeof(korvane::TBillQry));
      bill_requests_.erase(it);
      asked = true;
    }
  }
  if (!asked) {
    if (record != nullptr) {
      copy_field(bill->UserNo, field_text(record->InvestorID));
      copy_field(bill->BillDate, field_text(record->TradingDay));
    }
    bill->BillFlag1 = 'D';
    bill->BillFlag2 = 'T';
  }
  copy_field(bill->BillText, field_text(login_.Sign));
  bill->TextLength = static_cast<int32_t>(text.size());
  std::memcpy(buffer.data() + sizeof(korvane::TBillHead), text.data(), text.size());
  if (spi() != nullptr) spi()->OnBill(this, bill, 0);
}

// Combination positions of the running query, reported on its last reply.

void XOneTrade::OnRspQryInvestorPositionCombineDetail(
    XOneTradePlatform::CThostFtdcInvestorPositionCombineDetailField* record, CThostFtdcRspInfoField* info,
    int requestId, bool last) {
  // "No data" only moves the chain on; a record without response
  // information is an answer without an error.
  if (info != nullptr && info->ErrorID == 2049) {
    if (last) trade_init(12, 0);
    return;
  }
  ReportError(info, 35);
  std::lock_guard<std::mutex> guard(comb_lock_);
  if (requestId != comb_request_) return;
  if (record != nullptr && ErrorOf(info) == 0) add_comb_leg(*record);
  if (!last) return;
  trade_init(12, ErrorOf(info));
  if (spi() == nullptr) return;
  for (const auto& [key, comb] : comb_positions_) spi()->OnCombPosition(this, &comb, 0, 'N');
  spi()->OnCombPosition(this, nullptr, 0, 'Y');
}

void XOneTrade::add_comb_leg(const XOneTradePlatform::CThostFtdcInvestorPositionCombineDetailField& r) {
  const std::string exchange(field_text(r.ExchangeID));
  const std::string key = "^" + User() + "^" + std::string(field_text(r.ComTradeID)) + "^";
  auto found = comb_positions_.find(key);
  if (found == comb_positions_.end()) {
    korvane::TCombPosition comb{};
    korvane::TContractSignKey contract{};
    contract_to_local(exchange, field_text(r.CombInstrumentID), contract);
    static_assert(offsetof(korvane::TCombPosition, CombNo) == sizeof(korvane::TContractSignKey));
    std::memcpy(&comb, &contract, sizeof contract);
    copy_field(comb.CombNo, key);
    copy_field(comb.UserNo, field_text(r.InvestorID));
    found = comb_positions_.emplace(key, comb).first;
  }
  korvane::TCombPosition& comb = found->second;
  const bool dce = exchange == "DCE";
  char hedge = hedge_to_local(r.HedgeFlag), second = hedge;
  if (dce && r.HedgeFlag == '6') hedge = 'T', second = 'B';
  if (dce && r.HedgeFlag == '7') hedge = 'B', second = 'T';
  const bool first = r.LegID == 1;
  if (first) {
    comb.Direct = direction_to_local(r.Direction);
    comb.Hedge = hedge;
    comb.CombQty += r.TotalAmt;
  } else {
    comb.Hedge2 = dce && (r.HedgeFlag == '6' || r.HedgeFlag == '7') ? second : hedge;
  }
  comb.CombAmount += r.Margin;
  korvane::TLegSignKey leg{};
  code_to_local(exchange, field_text(r.InstrumentID), leg);
  const std::string number =
      fill_number(field_text(r.OpenDate), field_text(r.TradeID), direction_to_local(r.Direction),
                  field_text(leg.Key.ExchangeNo));
  const bool earlier = field_text(r.OpenDate) != field_text(r.TradingDay);
  const std::string hkey =
      gateway::format_text(earlier ? "H_%s^%c" : "C_%s^%c", number.c_str(), first ? comb.Hedge : comb.Hedge2);
  std::lock_guard<std::mutex> guard(price_lock_);
  auto price = comb_prices_.find(hkey);
  if (price != comb_prices_.end()) comb.CombPrice += first ? price->second : -price->second;
}

// Broker notices, collected over one query; sent once their clean text is
// not empty.

void XOneTrade::OnRspQryNotice(XOneTradePlatform::CThostFtdcNoticeField* record, CThostFtdcRspInfoField* info, int,
                               bool last) {
  ReportError(info, 36);
  if (record != nullptr) notice_text_.append(field_text(record->Content));
  if (!last) return;
  const std::string shown = ApiText(notice_text_);
  LogText(shown.c_str());
  const std::string clean = HtmlToText(notice_text_);
  if (clean.empty()) return;  // kept for the next notice query
  SendNotice('I', "XOne Msg", record != nullptr ? field_text(record->BrokerID) : std::string_view(), {},
             ApiText(clean));
  notice_text_.clear();
}

// The CFMMC token: the reply carries the error, the push the token.

void XOneTrade::OnRspQueryCFMMCTradingAccountToken(XOneTradePlatform::CThostFtdcQueryCFMMCTradingAccountTokenField*,
                                                   CThostFtdcRspInfoField* info, int, bool last) {
  ReportError(info, 89);
  if (no_data(info) || info->ErrorID == 0 || spi() == nullptr) return;
  korvane::TCfmmcToken token{};
  copy_field(token.Sign, field_text(login_.Sign));
  cfmmc_error(token, info->ErrorID, ApiField(info->ErrorMsg));
  spi()->OnCfmmcToken(this, &token, info->ErrorID, last ? 'Y' : 'N');
}

void XOneTrade::OnRtnCFMMCTradingAccountToken(XOneTradePlatform::CThostFtdcCFMMCTradingAccountTokenField* record) {
  if (record == nullptr || spi() == nullptr) return;
  korvane::TCfmmcToken token{};
  copy_field(token.Sign, field_text(login_.Sign));
  copy_field(token.ParticipantNo, field_text(record->ParticipantID));
  copy_field(token.AccountNo, field_text(record->AccountID));
  token.KeyId = record->KeyID;
  copy_field(token.Token, field_text(record->Token));
  cfmmc_error(token, 0, {});
  spi()->OnCfmmcToken(this, &token, 0, 'Y');
}

void XOneTrade::cfmmc_error(korvane::TCfmmcToken& token, int32_t error, const std::string& text) {
  // The error number and its text follow the token.
  static_assert(sizeof token.Reserved78 == sizeof(int32_t) + 201);
  std::memcpy(token.Reserved78, &error, sizeof error);
  char* field = reinterpret_cast<char*>(token.Reserved78 + sizeof error);
  const size_t n = std::min<size_t>(text.size(), 200);
  std::memcpy(field, text.data(), n);
  field[n] = 0;
}

void XOneTrade::OnRtnInstrumentStatus(XOneTradePlatform::CThostFtdcInstrumentStatusField* record) {
  if (record == nullptr) return;
  const korvane::TExchangeState state = keep_exchange_state(*record);
  if (spi() != nullptr) spi()->OnExchangeState(this, &state, 0, 'Y');
}

}  // namespace xone
