// CtpctTrade's position side: the position-detail, position-total and
// funds answers, the funds query the hub asks for, and the position book
// every fill moves. Reports go to the hub after its data lock is released.
#include <cmath>
#include <cstring>
#include <ctime>

#include "CtpctTrade.h"
#include "GatewayKeys.h"
#include "GatewayText.h"
#include "korvane/VornApi.h"

namespace ctp {

using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;
using korvane::TMatch;
using korvane::TPosition;

void CtpctTrade::register_position_hooks() {
  // A login answer starts the books again: the details and the day's
  // returns that follow it rebuild them, with the same position numbers.
  hooks_.Add(SessionPoint::kLoginRequest, [this] {
    fillMemory_.FreeAll();
    positionMemory_.FreeAll();
  });
  hooks_.Add(SessionPoint::kLoginAnswer, [this] {
    fillMemory_.Clear();
    positionMemory_.Clear();
    positions_.Clear();
    todayVolumes_.Clear();
    positionCounter_ = 0;
  });
  hooks_.Add(SessionPoint::kRelease, [this] {
    positions_.Clear();
    std::lock_guard<std::mutex> guard(settleLock_);
    settlePrices_.clear();
    openPrices_.clear();
  });
}

double CtpctTrade::multiplier_of(const void* record) {
  korvane::ITradeData* data = trade_data();
  const korvane::TCommodity* commodity = data != nullptr ? data->GetCommodity(record) : nullptr;
  return commodity != nullptr && commodity->Core.ContractSize > 0 ? commodity->Core.ContractSize : 1.0;
}

double CtpctTrade::settle_price(const std::string& code) {
  std::lock_guard<std::mutex> guard(settleLock_);
  auto found = settlePrices_.find(code);
  return found != settlePrices_.end() ? found->second : 0.0;
}

void CtpctTrade::OnRspQryDepthMarketData(CThostFtdcDepthMarketDataField* depth, CThostFtdcRspInfoField*, int, bool) {
  if (build_.v6 || depth == nullptr) return;
  std::string instrument(field_text(depth->InstrumentID));
  log_text(("------------------------\n" + instrument + "\n------------------------\n").c_str());
  // An empty price comes as the largest double: it would price every
  // margin that reads it.
  if (!std::isfinite(depth->PreSettlementPrice) || depth->PreSettlementPrice <= 0 ||
      depth->PreSettlementPrice >= 1e300) {
    log_if(true, "depth answer of %s without a last settlement price", instrument.c_str());
    return;
  }
  gateway::TwoLeg pair{};
  if (!contract_to_local(&instrumentExchanges_, field_text(login_.Sign), field_text(depth->ExchangeID), instrument,
                         pair))
    return;
  std::lock_guard<std::mutex> guard(settleLock_);
  settlePrices_[gateway::pair_code(pair, "")] = depth->PreSettlementPrice;
}

void CtpctTrade::keep_open_price(const char* prefix, const TPosition& p) {
  std::string key = gateway::format_text("%s%s^%c", prefix, std::string(field_text(p.MatchNo)).c_str(), p.Hedge);
  bool repeated = false;
  {
    std::lock_guard<std::mutex> guard(settleLock_);
    repeated = !openPrices_.insert_or_assign(key, p.OpenPrice).second;
  }
  if (repeated) log_if(true, "his position data duplication %s", key.c_str());
  log_text(gateway::format_text("PosNo = %s ,Price: %f", key.c_str(), p.OpenPrice).c_str());
}

void CtpctTrade::OnRspQryInvestorPositionCombineDetail(CThostFtdcInvestorPositionCombineDetailField* leg,
                                                       CThostFtdcRspInfoField* info, int requestId, bool last) {
  report_error(info, 37);
  std::vector<korvane::TCombPosition> report;
  {
    std::lock_guard<std::mutex> guard(combLock_);
    if (requestId < combRequestId_) return;  // an older query's answer
    if (leg != nullptr) comb_leg(*leg);
    if (last)
      for (const auto& [key, comb] : combinations_) report.push_back(comb);
  }
  if (!last) return;
  IRawTradeSpi* hub = spi();
  if (hub == nullptr) return;
  for (const korvane::TCombPosition& comb : report) hub->OnCombPosition(this, &comb, 0, 'N');
  hub->OnCombPosition(this, nullptr, 0, 'Y');
}

void CtpctTrade::comb_leg(const CThostFtdcInvestorPositionCombineDetailField& r) {
  auto direct_of = [](char direction) { return direction == '0' ? 'B' : direction == '1' ? 'S' : 'N'; };
  std::string user(field_text(login_.UserNo));
  std::string key = gateway::format_text("^%s^%s^", user.c_str(), std::string(field_text(r.ComTradeID)).c_str());
  auto [it, made] = combinations_.try_emplace(key);
  korvane::TCombPosition& c = it->second;
  if (made) std::memset(static_cast<void*>(&c), 0, sizeof c);
  const bool first = r.LegID == 0;
  if (first) {
    if (c.Direct == 0) c.Direct = direct_of(r.Direction);
    c.Hedge = hedge_to_local(r.HedgeFlag);
    const std::int32_t qty = c.CombQty;  // packed record
    c.CombQty = qty + r.TotalAmt;
  } else {
    c.Hedge2 = hedge_to_local(r.HedgeFlag);
  }
  if (made) {
    auto& pair = *reinterpret_cast<gateway::TwoLeg*>(&c);
    static_assert(sizeof(gateway::TwoLeg) == sizeof c.Sign + sizeof c.Contract);
    contract_to_local(&instrumentExchanges_, field_text(login_.Sign), field_text(r.ExchangeID),
                      field_text(r.CombInstrumentID), pair);
    gateway::copy_field(c.CombNo, key);
    gateway::copy_field(c.UserNo, field_text(r.InvestorID));
    if (c.Contract.CommodityType == 'P' && c.Contract.CallOrPutFlag2 != 0 && c.Contract.CallOrPutFlag2 != 'N') {
      // The option leg goes first.
      korvane::TContractKey& k = c.Contract;
      char futureNo[sizeof k.ContractNo1];
      std::memcpy(futureNo, k.ContractNo1, sizeof futureNo);
      std::memcpy(k.ContractNo1, k.ContractNo2, sizeof k.ContractNo1);
      std::memcpy(k.StrikePrice1, k.StrikePrice2, sizeof k.StrikePrice1);
      k.CallOrPutFlag1 = k.CallOrPutFlag2;
      std::memcpy(k.ContractNo2, futureNo, sizeof k.ContractNo2);
      std::memset(k.StrikePrice2, 0, sizeof k.StrikePrice2);
      k.CallOrPutFlag2 = 'N';
      c.Direct = first ? (c.Direct == 'B' ? 'S' : 'B') : direct_of(r.Direction);
    }
  }
  const double deposit = c.CombAmount;
  c.CombAmount = deposit + r.Margin;
  if (field_text(r.ExchangeID) == "DCE" && (r.HedgeFlag == '6' || r.HedgeFlag == '7')) {
    c.Hedge = r.HedgeFlag == '6' ? 'T' : 'B';
    c.Hedge2 = r.HedgeFlag == '6' ? 'B' : 'T';
  }
  const char legDirect = direct_of(r.Direction);
  std::string exchange = exchange_to_local(field_text(r.ExchangeID));
  std::string openKey = (field_text(r.OpenDate) != field_text(r.TradingDay) ? "H_" : "C_") +
                        gateway::fill_no(field_text(r.OpenDate), field_text(r.TradeID), exchange, legDirect) + "^" +
                        (first ? c.Hedge : c.Hedge2);
  double price = 0;
  bool known = false;
  {
    std::lock_guard<std::mutex> guard(settleLock_);
    auto found = openPrices_.find(openKey);
    if (found != openPrices_.end()) {
      price = found->second;
      known = true;
    }
  }
  if (!known) return;
  const double before = c.CombPrice;
  c.CombPrice = before + (legDirect == c.Direct ? 1 : -1) * r.LegMultiple * price;
  log_text(gateway::format_text("PosNo = %s ,CombPosition: %d,cont = %s,direct = %c,hedge = %c,qty = %d legMul = %d",
                                key.c_str(), r.LegID, std::string(field_text(r.CombInstrumentID)).c_str(), r.Direction,
                                r.HedgeFlag, r.TotalAmt, r.LegMultiple)
               .c_str());
}

void CtpctTrade::report_position(const TPosition& position, bool loaded) {
  IRawTradeSpi* hub = spi();
  if (hub == nullptr) return;
  if (loaded) hub->OnHisPosition(this, &position, 0, 'Y');
  hub->OnPosition(this, &position, 0, 'Y');
  korvane::TPositionNotice notice{};
  notice.Kind = 1;
  copy_field(notice.Sign, field_text(position.Sign));
  copy_field(notice.PositionNo, field_text(position.PositionNo));
  hub->OnPositionNotice(this, &notice, 0, 'Y');
}

void CtpctTrade::position_detail(const CThostFtdcInvestorPositionDetailField& detail) {
  std::string problem = position_detail_problem(detail);
  if (!problem.empty()) {
    log_if(true, "%s", problem.c_str());
    return;
  }
  if (field_text(detail.OpenDate) == field_text(detail.TradingDay)) return;  // today's come from the fills
  queries_.post_query_task(make_task(10, std::string(field_text(detail.InvestorID)),
                                     std::string(field_text(detail.InstrumentID)), hedge_to_local(detail.HedgeFlag)));
  TPosition p{};
  std::string sign(field_text(login_.Sign));
  if (!position_from_detail(detail, sign.c_str(), &instrumentExchanges_, ++positionCounter_,
                            [this](const TPosition& position) { return multiplier_of(&position); }, p))
    return;
  {
    std::lock_guard<std::mutex> guard(settleLock_);
    settlePrices_[gateway::leg_code(*reinterpret_cast<const gateway::SingleLeg*>(&p))] = detail.LastSettlementPrice;
  }
  if (p.PositionQty == 0) return;
  AddPosMap(p, detail);
  positions_.AddLoaded(p);
  if (p.IsCombDerived == 'Y') keep_open_price("H_", p);
  report_position(p, true);
}

void CtpctTrade::OnRspQryInvestorPositionDetail(CThostFtdcInvestorPositionDetailField* detail,
                                                CThostFtdcRspInfoField* info, int, bool last) {
  report_error(info, 31);
  if (detail != nullptr) position_detail(*detail);
  if (last) trade_init(9, info != nullptr ? info->ErrorID : 0);
}

void CtpctTrade::position_total(const CThostFtdcInvestorPositionField& total, int requestId) {
  korvane::ITradeData* data = trade_data();
  if (data == nullptr) return;
  korvane::TContractSignKey key{};
  auto& pair = *reinterpret_cast<gateway::TwoLeg*>(&key);
  static_assert(sizeof(gateway::TwoLeg) == sizeof(korvane::TContractSignKey));
  if (!contract_to_local(&instrumentExchanges_, field_text(login_.Sign), field_text(total.ExchangeID),
                         field_text(total.InstrumentID), pair))
    return;
  char direct = total.PosiDirection == '2' ? 'B' : total.PosiDirection == '3' ? 'S' : 'N';
  std::string user(field_text(login_.UserNo));
  const char hedge = hedge_to_local(total.HedgeFlag);
  // The total's margin is the sum of this answer's records for it (one per
  // position date where the exchange keeps today's lots apart); a record
  // without a figure leaves it as it is.
  const bool hasMargin = std::isfinite(total.UseMargin);
  double margin = 0;
  {
    std::lock_guard<std::mutex> guard(totalMarginLock_);
    if (requestId != totalMarginRequestId_) {
      totalMargins_.clear();
      totalMarginRequestId_ = requestId;
    }
    if (hasMargin) {
      const std::string totalKey = user + "^" + std::string(field_text(total.ExchangeID)) + "^" +
                                   std::string(field_text(total.InstrumentID)) + "^" + direct + hedge;
      margin = totalMargins_[totalKey] += total.UseMargin;
    }
  }
  bool found = false;
  data->LockData();
  if (TPosition* held = data->FindPositionTotal(user.c_str(), &key, direct, hedge)) {
    if (hasMargin) held->Deposit = margin;
    found = true;
  }
  data->UnlockData();
  if (found)
    if (IRawTradeSpi* hub = spi()) hub->OnPosition(this, nullptr, 0, 'Y');
}

void CtpctTrade::OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* position, CThostFtdcRspInfoField* info,
                                          int requestId, bool last) {
  report_error(info, 33);
  if (position != nullptr) position_total(*position, requestId);
  if (last) trade_init(10, info != nullptr ? info->ErrorID : 0);
}

void CtpctTrade::OnRspQryTradingAccount(CThostFtdcTradingAccountField* account, CThostFtdcRspInfoField* info, int,
                                        bool last) {
  report_error(info, 35);
  int error = info != nullptr ? info->ErrorID : 0;
  if (last) trade_init(13, error);
  if (account == nullptr || account->AccountID[0] == 0) return;
  korvane::TMoney money{};
  money_from_ctp(*account, std::string(field_text(login_.Sign)).c_str(), money);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(money.UpdateTime, sizeof money.UpdateTime, "%H:%M:%S", &local);
  IRawTradeSpi* hub = spi();
  if (hub == nullptr) return;
  korvane::TUserCurrency currency = currency_of(money);
  hub->OnCurrency(this, &currency, 0, 'Y');
  hub->OnMoney(this, &money, error, last ? 'Y' : 'N');
}

int CtpctTrade::QryMoney(const korvane::TUserRequest* request) {
  if (login_ok() != 'Y') return 1;
  std::string investor = request != nullptr ? std::string(field_text(request->InvestorNo)) : std::string();
  queries_.post_query_task(make_task(9, investor));
  return 0;
}

void CtpctTrade::AddFillMap(TMatch& match) {
  const std::string key = fill_memory_key(match);
  int sequence = 0;
  const bool again = fillMemory_.Take(
      key, match, [](TMatch& stored, const TMatch& arriving) { stored.MatchFee = arriving.MatchFee; }, &sequence);
  if (again) return;
  match.MatchNumber = sequence;
  if (build_.v6)
    log_text(format_text("[Match][%s]Stream ID: %d\n at %s(%d): func %s", key.c_str(), sequence, "ctpct_trade", 2870,
                         "CtpctTrade::AddFillMap")
                 .c_str());
  else
    log_text(format_text("[Match][%s]Stream ID: %d\n", key.c_str(), sequence).c_str());
}

void CtpctTrade::AddPosMap(TPosition& position, const CThostFtdcInvestorPositionDetailField& detail) {
  const std::string key = position_memory_key(detail, position);
  const bool again = positionMemory_.Take(key, position, [](TPosition& stored, const TPosition& arriving) {
    stored.Deposit = arriving.Deposit;
    stored.Deposit2 = arriving.Deposit2;
  });
  if (again) return;
  std::string number(field_text(position.PositionNo));
  if (build_.v6)
    log_text(format_text("[HIS POSITION][%s] Position No: %s\n at %s(%d): func %s", key.c_str(), number.c_str(),
                         "ctpct_trade", 2905, "CtpctTrade::AddPosMap")
                 .c_str());
  else
    log_text(format_text("[HIS POSITION][%s] Position No: %s\n", key.c_str(), number.c_str()).c_str());
}

bool CtpctTrade::fill_touches_combination(const TMatch& match, const korvane::TOrder* order, char tradeType) {
  if (order != nullptr && order->Insert.Contract.ContractNo2[0] != 0) return true;
  if (tradeType == '#' || tradeType == '4') return true;
  std::vector<korvane::TCombPosition> combinations;
  {
    std::lock_guard<std::mutex> guard(combLock_);
    for (const auto& [key, comb] : combinations_) combinations.push_back(comb);
  }
  return fill_hits_combination(match, combinations);
}

void CtpctTrade::report_book_changes(const std::vector<PositionBook::Change>& changes, const TPosition* opened) {
  IRawTradeSpi* hub = spi();
  if (hub == nullptr) return;
  if (opened != nullptr) report_position(*opened, false);
  for (const PositionBook::Change& change : changes) {
    report_position(change.position, false);
    if (change.closed) hub->OnCloseDetail(this, &change.close, 0, 'Y');
  }
}

void CtpctTrade::book_fill(TMatch& match, const korvane::TOrder* order) {
  if (!positions_.FirstBooking(std::string(field_text(match.MatchNo)))) return;
  const bool spread = order != nullptr && order->Insert.Contract.ContractNo2[0] != 0;
  if (match.Offset == 'O') {
    TPosition opened{};
    if (!positions_.OpenFromFill(match, spread, [this](const TPosition& p) { return get_desposit(p); }, &opened))
      return;
    if (spread) keep_open_price("C_", opened);
    report_book_changes({}, &opened);
    if (opened.Deposit <= 0)
      queries_.post_query_task(make_task(10, std::string(field_text(opened.UserNo)),
                                         leg_to_ctp(*reinterpret_cast<const gateway::SingleLeg*>(&opened)),
                                         opened.Hedge));
    return;
  }
  const auto& leg = *reinterpret_cast<const gateway::SingleLeg*>(&match);
  std::vector<PositionBook::Change> changes =
      positions_.CloseByFill(match, settle_price(gateway::leg_code(leg)), multiplier_of(&match));
  report_book_changes(changes, nullptr);
}

}  // namespace ctp
