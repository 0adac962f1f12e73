// CtpetfTrade's position book at work: positions loaded from the position
// details at login, opened and closed by fills, and the margin of each.
#include <cstring>

#include "CtpOrders.h"
#include "CtpetfTrade.h"
#include "GatewayKeys.h"
#include "korvane/VornApi.h"

namespace ctpetf {

using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;
using korvane::TMatch;
using korvane::TPosition;

void CtpetfTrade::report_book(const std::vector<BookReport>& reports) {
  IRawTradeSpi* hub = spi();
  if (hub == nullptr) return;
  for (const BookReport& r : reports) {
    switch (r.kind) {
      case BookReport::kHisPosition: hub->OnHisPosition(this, &r.position, 0, 'Y'); break;
      case BookReport::kPosition: hub->OnPosition(this, &r.position, 0, 'Y'); break;
      case BookReport::kNotice: {
        korvane::TPositionNotice notice{};
        notice.Kind = 1;
        copy_field(notice.Sign, field_text(r.position.Sign));
        copy_field(notice.PositionNo, field_text(r.position.PositionNo));
        hub->OnPositionNotice(this, &notice, 0, 'Y');
        break;
      }
      case BookReport::kClose: hub->OnCloseDetail(this, &r.close, 0, 'Y'); break;
    }
  }
}

size_t CtpetfTrade::book_position_count() {
  std::lock_guard<std::mutex> guard(bookLock_);
  return book_.PositionCount();
}

double CtpetfTrade::multiplier_of(const void* record) {
  korvane::ITradeData* data = trade_data();
  const korvane::TCommodity* commodity = data != nullptr ? data->GetCommodity(record) : nullptr;
  return commodity != nullptr ? commodity->Core.ContractSize : 0.0;
}

double CtpetfTrade::get_desposit(const TPosition& p) {
  if (p.Contract.CommodityType == 'O' && p.Direct == 'B') return 0;
  SingleLeg leg{};
  std::memcpy(&leg, &p, sizeof leg);
  korvane::ITradeData* data = trade_data();
  const korvane::TCommodity* commodity = p.Commodity;
  if (commodity == nullptr && data != nullptr) commodity = data->GetCommodity(&p);
  if (commodity == nullptr) {
    log_if(true, "%s commodity not exist at %s(%d): func %s", gateway::leg_code(leg).c_str(), "ctpetf_trade",
           __LINE__, "CtpetfTrade::get_desposit");
    return 0;
  }
  const std::string key = std::string(field_text(p.UserNo)) + "^" +
                          gateway::underlying_code(gateway::remove_asterisks(contracts_.leg_to_ctp(leg)));
  korvane::TCalcParam rates{};
  {
    std::lock_guard<std::mutex> guard(ratesLock_);
    auto it = rates_.find(key);
    if (it == rates_.end()) {
      log_if(true, "%s calcparam not exist at %s(%d): func %s", key.c_str(), "ctpetf_trade", __LINE__,
             "CtpetfTrade::get_desposit");
      return 0;
    }
    rates = it->second.param;
  }
  const std::uint32_t qty = p.PositionQty > 0 ? static_cast<std::uint32_t>(p.PositionQty) : 0;
  return deposit_of(p.Contract.CommodityType, p.Direct, p.Hedge, p.OpenPrice, qty, rates,
                    commodity->Core.ContractSize);
}

void CtpetfTrade::AddFillMap(TMatch& m) {
  const std::string key = format_text("%s^%s^%c^%d", std::string(field_text(m.SystemNo)).c_str(),
                                      std::string(field_text(m.Contract.ExchangeNo)).c_str(), m.Direct, m.MatchQty);
  bool taken = false;
  {
    std::lock_guard<std::mutex> guard(bookLock_);
    taken = fillMemory_.Take(key, m, [](const TMatch& fresh, TMatch& stored) { stored.MatchFee = fresh.MatchFee; });
  }
  if (!taken)
    log_text(format_text("[Match][%s]Stream ID: %d at %s(%d): func %s", key.c_str(), m.MatchNumber, "ctpetf_trade",
                         __LINE__, "CtpetfTrade::AddFillMap")
                 .c_str());
}

void CtpetfTrade::AddPosMap(TPosition& p, const CThostFtdcInvestorPositionDetailField& d) {
  const std::string key = format_text("%s^%s^%s^%c^%d", std::string(field_text(d.OpenDate)).c_str(),
                                      std::string(field_text(d.TradeID)).c_str(),
                                      std::string(field_text(p.Contract.ExchangeNo)).c_str(), p.Direct, p.PositionQty);
  bool taken = false;
  {
    std::lock_guard<std::mutex> guard(bookLock_);
    taken = positionMemory_.Take(key, p, [](const TPosition& fresh, TPosition& stored) {
      stored.Deposit = fresh.Deposit;
      stored.Deposit2 = fresh.Deposit2;
    });
  }
  if (!taken)
    log_text(format_text("[HIS POSITION][%s] Position No: %s at %s(%d): func %s", key.c_str(),
                         std::string(field_text(p.PositionNo)).c_str(), "ctpetf_trade", __LINE__,
                         "CtpetfTrade::AddPosMap")
                 .c_str());
}

void CtpetfTrade::open_position_from_fill(const TMatch& m, const CThostFtdcDepthMarketDataField* depth) {
  if (m.Offset != 'O') return;
  bool secondLeg = false;
  if (const korvane::TOrder* order = m.Order) secondLeg = order->Insert.Contract.ContractNo2[0] != 0;
  TPosition p{};
  position_from_fill(m, p, depth != nullptr ? field_text(depth->InstrumentID) : std::string_view(), secondLeg);
  const double margin = get_desposit(p);
  p.Deposit = margin;
  p.Deposit2 = margin;
  std::vector<BookReport> reports;
  {
    std::lock_guard<std::mutex> guard(bookLock_);
    reports = book_.AddOpened(p, m, secondLeg);
    if (secondLeg)
      openPrices_[format_text("C_%s^%c", std::string(field_text(p.MatchNo)).c_str(), p.Hedge)] = p.OpenPrice;
  }
  report_book(reports);
  // Only while the login is not ready yet; later the client's rate request asks.
  if (margin <= 0 && login_status() != 26) {
    SingleLeg leg{};
    std::memcpy(&leg, &p, sizeof leg);
    post_query_task(ctp::make_task(10, std::string(field_text(p.UserNo)), contracts_.leg_to_ctp(leg), p.Hedge));
  }
}

void CtpetfTrade::close_positions_by_fill(TMatch& m, const CThostFtdcDepthMarketDataField* depth) {
  if (m.Offset == 'O') return;
  const double settle = depth != nullptr ? depth->PreSettlementPrice : 0.0;
  double mult = multiplier_of(&m);
  if (mult == 0) mult = 1.0;
  std::vector<BookReport> reports;
  {
    std::lock_guard<std::mutex> guard(bookLock_);
    reports = book_.Close(m, settle, mult);
  }
  report_book(reports);
}

void CtpetfTrade::OnRspQryInvestorPositionDetail(CThostFtdcInvestorPositionDetailField* detail,
                                                 CThostFtdcRspInfoField* info, int, bool last) {
  report_error(info, 31);
  if (detail != nullptr) {
    std::string problem = ctp::position_detail_problem(*detail);
    if (!problem.empty()) {
      log_if(true, "%s", problem.c_str());
    } else {
      if (detail->Margin <= 0)
        post_query_task(ctp::make_task(10, std::string(field_text(detail->InvestorID)),
                                       std::string(field_text(detail->InstrumentID)),
                                       hedge_to_local(detail->HedgeFlag)));
      TPosition p{};
      SingleLeg leg{};
      contracts_.leg_to_local(field_text(login_.Sign), field_text(detail->ExchangeID),
                              field_text(detail->InstrumentID), leg);
      std::memcpy(&p, &leg, sizeof leg);
      const double mult = multiplier_of(&p);
      TPosition loaded{};
      if (position_from_detail(*detail, loaded, contracts_, field_text(login_.Sign), ++positionCounter_,
                               mult != 0 ? mult : 1.0) &&
          loaded.PositionQty != 0) {
        AddPosMap(loaded, *detail);
        copy_field(loaded.PositionText3, field_text(detail->InstrumentID));
        std::vector<BookReport> reports;
        bool duplicate = false;
        const std::string key = format_text("H_%s^%c", std::string(field_text(loaded.MatchNo)).c_str(), loaded.Hedge);
        {
          std::lock_guard<std::mutex> guard(bookLock_);
          reports = book_.AddLoaded(loaded);
          if (loaded.PositionFlag1 == 'Y') {
            duplicate = openPrices_.count(key) != 0;
            openPrices_[key] = loaded.OpenPrice;
          }
        }
        if (duplicate) {
          log_text("his position data duplication ");
          log_text(key.c_str());
        }
        report_book(reports);
      }
    }
  }
  if (last) trade_init(9, info != nullptr ? info->ErrorID : 0);
}

int CtpetfTrade::QryInvestorPositionCombineDetail(const char* investor) {
  {
    std::lock_guard<std::mutex> guard(bookLock_);
    combinations_.clear();
  }
  if (!logged_in()) return 1;
  CThostFtdcQryInvestorPositionCombineDetailField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
  copy_field(request.InvestorID, std::string_view(investor != nullptr ? investor : "").substr(0, 12));
  int result =
      with_api([&](SoptApi* api) { return api->ReqQryInvestorPositionCombineDetail(&request, next_request_id()); });
  if (result != 0) requeue(18);
  return result;
}

void CtpetfTrade::OnRspQryInvestorPositionCombineDetail(CThostFtdcInvestorPositionCombineDetailField* leg,
                                                        CThostFtdcRspInfoField* info, int, bool last) {
  report_error(info, 35);
  std::vector<korvane::TCombPosition> reports;
  {
    std::lock_guard<std::mutex> guard(bookLock_);
    if (leg != nullptr) {
      const std::string key = "^" + std::string(field_text(login_.UserNo)) + "^" +
                              std::string(field_text(leg->ComTradeID)) + "^";
      auto found = combinations_.find(key);
      if (found == combinations_.end()) {
        korvane::TCombPosition made{};
        TwoLeg pair{};
        contracts_.contract_to_local(field_text(login_.Sign), field_text(leg->ExchangeID),
                                     field_text(leg->CombInstrumentID), pair);
        std::memcpy(&made, &pair, sizeof pair);
        copy_field(made.CombNo, key);
        copy_field(made.UserNo, field_text(leg->InvestorID));
        found = combinations_.emplace(key, made).first;
      }
      korvane::TCombPosition& c = found->second;
      const char direct = leg->Direction == '0' ? 'B' : leg->Direction == '1' ? 'S' : 'N';
      char hedge = hedge_to_local(leg->HedgeFlag);
      if (leg->LegID == 0) {
        c.Direct = direct;
        c.Hedge = hedge;
        c.CombQty = c.CombQty + leg->TotalAmt;
      } else {
        c.Hedge2 = hedge;  // the second leg's hedge
      }
      c.CombAmount = c.CombAmount + leg->Margin;
      SingleLeg single{};
      contracts_.leg_to_local(field_text(login_.Sign), field_text(leg->ExchangeID), field_text(leg->InstrumentID),
                              single);
      const std::string fill = gateway::fill_no(field_text(leg->OpenDate), field_text(leg->TradeID),
                                                field_text(single.ExchangeNo), direct);
      const bool earlier = field_text(leg->OpenDate) != field_text(leg->TradingDay);
      const std::string priceKey = format_text(earlier ? "H_%s^%c" : "C_%s^%c", fill.c_str(), hedge);
      auto price = openPrices_.find(priceKey);
      if (price != openPrices_.end())
        c.CombPrice = c.CombPrice + (leg->LegID == 0 ? 1 : -1) * leg->LegMultiple * price->second;
    }
    if (last)
      for (const auto& [key, c] : combinations_) reports.push_back(c);
  }
  if (!last) return;
  trade_init(10, info != nullptr ? info->ErrorID : 0);
  IRawTradeSpi* hub = spi();
  if (hub == nullptr) return;
  for (const auto& c : reports) hub->OnCombPosition(this, &c, 0, 'N');
  hub->OnCombPosition(this, nullptr, 0, 'Y');
}

}  // namespace ctpetf
