// CtpctTrade's position side: the position-detail, position-total and
// funds answers, the funds query the hub asks for, and the position book
// every fill moves. Reports go to the hub after its data lock is released.
#include <cmath>
#include <cstring>
#include <ctime>

#include "CtpctTrade.h"
#include "GatewayText.h"
#include "korvane/VornApi.h"

namespace ctp {

using gateway::copy_field;
using gateway::field_text;
using korvane::TMatch;
using korvane::TPosition;

void CtpctTrade::register_position_hooks() {
  // A login answer starts the books again: the details and the day's
  // returns that follow it rebuild them, with the same position numbers.
  hooks_.Add(SessionPoint::kLoginAnswer, [this] {
    positions_.Clear();
    todayVolumes_.Clear();
    positionCounter_ = 0;
  });
  hooks_.Add(SessionPoint::kRelease, [this] {
    positions_.Clear();
    std::lock_guard<std::mutex> guard(settleLock_);
    settlePrices_.clear();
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
  positions_.AddLoaded(p);
  if (p.IsCombDerived == 'Y' || p.PositionFlag1 == 'Y')
    log_if(true, "PosNo = H_%s^%c ,Price: %f", std::string(field_text(p.MatchNo)).c_str(), p.Hedge, p.OpenPrice);
  report_position(p, true);
}

void CtpctTrade::OnRspQryInvestorPositionDetail(CThostFtdcInvestorPositionDetailField* detail,
                                                CThostFtdcRspInfoField* info, int, bool last) {
  report_error(info, 31);
  if (detail != nullptr) position_detail(*detail);
  if (last) trade_init(9, info != nullptr ? info->ErrorID : 0);
}

void CtpctTrade::position_total(const CThostFtdcInvestorPositionField& total) {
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
  bool found = false;
  data->LockData();
  if (TPosition* held = data->FindPositionTotal(user.c_str(), &key, direct, hedge_to_local(total.HedgeFlag))) {
    if (std::isfinite(total.UseMargin)) held->Deposit = total.UseMargin;
    found = true;
  }
  data->UnlockData();
  if (found)
    if (IRawTradeSpi* hub = spi()) hub->OnPosition(this, nullptr, 0, 'Y');
}

void CtpctTrade::OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* position, CThostFtdcRspInfoField* info,
                                          int, bool last) {
  report_error(info, 33);
  if (position != nullptr) position_total(*position);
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
  if (login_.LoginOk != 'Y') return 1;
  std::string investor = request != nullptr ? std::string(field_text(request->InvestorNo)) : std::string();
  queries_.post_query_task(make_task(9, investor));
  return 0;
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
    if (spread)
      log_if(true, "PosNo = C_%s^%c ,Price: %f", std::string(field_text(opened.MatchNo)).c_str(), opened.Hedge,
             opened.OpenPrice);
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
