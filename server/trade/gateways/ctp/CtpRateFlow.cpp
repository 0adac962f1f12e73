// CtpctTrade's rates: the broker's margin, commission and option-cost
// answers into the rate entries, the entries reported once complete, the
// fills and positions priced again when a rate arrives, and the commission
// and margin the fills and positions carry.
#include <cstring>
#include <string>

#include "CtpctTrade.h"
#include "GatewayKeys.h"
#include "GatewayText.h"
#include <stdexcept>
#include <vector>

#include "korvane/DataContainer.h"
#include "korvane/VornApi.h"

namespace ctp {

using gateway::field_text;
using korvane::TMatch;
using korvane::TPosition;

namespace {

std::string instrument_of(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The hub's records listed for one read, held by pointer while the data lock is held.
class RecordList final : public korvane::IDataContainer {
 public:
  int Count() const override { return static_cast<int>(records_.size()); }
  const void* At(std::uint32_t index) const override { return records_.at(index); }
  void Clear() override { records_.clear(); }
  void Add(const void* record) override { records_.push_back(record); }
  void Reserve(std::uint32_t n) override { records_.reserve(n); }
  template <class T>
  const T& Get(std::uint32_t index) const {
    return *static_cast<const T*>(At(index));
  }

 private:
  std::vector<const void*> records_;
};

}  // namespace

char CtpctTrade::close_today_mode(const void* record) {
  korvane::ITradeData* data = trade_data();
  const korvane::TCommodity* commodity = data != nullptr ? data->GetCommodity(record) : nullptr;
  return commodity != nullptr ? commodity->Core.CoverMode : 0;
}

double CtpctTrade::get_fee(const TMatch& match, std::uint32_t todayUnits) {
  korvane::ITradeData* data = trade_data();
  const korvane::TCommodity* commodity = data != nullptr ? data->GetCommodity(&match) : nullptr;
  const auto& leg = *reinterpret_cast<const gateway::SingleLeg*>(&match);
  if (commodity == nullptr) {
    log_if(true, "%s commodity not exist", gateway::leg_code(leg).c_str());
    return 0;
  }
  std::string key = std::string(field_text(match.UserNo)) + "^" + leg_to_ctp(leg);
  RateEntry entry;
  if (!rates_.Get(key, &entry) || !entry.feeSet) {
    log_if(true, "%s calcparam not exist", key.c_str());
    return 0;
  }
  return fill_fee(match, entry.param, commodity->Core.ContractSize, todayUnits, commodity->Core.CoverMode);
}

double CtpctTrade::get_desposit(const TPosition& position) {
  if (position.Contract.CommodityType == 'O' && position.Direct == 'B') return 0;
  korvane::ITradeData* data = trade_data();
  const korvane::TCommodity* commodity = data != nullptr ? data->GetCommodity(&position) : nullptr;
  const auto& leg = *reinterpret_cast<const gateway::SingleLeg*>(&position);
  if (commodity == nullptr) {
    log_if(true, "%s commodity not exist", gateway::leg_code(leg).c_str());
    return 0;
  }
  std::string instrument = leg_to_ctp(leg);
  if (build_.v6) instrument = gateway::remove_asterisks(instrument);
  std::string key = std::string(field_text(position.UserNo)) + "^" + rate_instrument(instrument);
  RateEntry entry;
  if (!rates_.Get(key, &entry)) {
    log_if(true, "%s calcparam not exist", key.c_str());
    return 0;
  }
  return position_margin(position, entry.param, commodity->Core.ContractSize,
                         [this](const std::string& code, double* price) {
                           std::lock_guard<std::mutex> guard(settleLock_);
                           auto found = settlePrices_.find(code);
                           if (found == settlePrices_.end()) return false;
                           *price = found->second;
                           return true;
                         });
}

void CtpctTrade::take_rate(const std::string& investor, const std::string& instrument, const std::string& key,
                           const std::function<void(RateEntry&)>& fill) {
  std::string sign(field_text(login_.Sign));
  bool report = false;
  korvane::TCalcParam copy{};
  rates_.Update(investor + "^" + key, [&](RateEntry& entry) {
    rate_entry_head(entry, instrumentExchanges_, sign, investor, instrument);
    fill(entry);
    report = entry_reportable(entry);
    copy = entry.param;
  });
  if (!report) return;
  copy.Complete = 1;
  if (IRawTradeSpi* hub = spi()) hub->OnCalcParam(this, &copy, 0, 'Y');
}

void CtpctTrade::OnRspQryInstrumentMarginRate(CThostFtdcInstrumentMarginRateField* rate, CThostFtdcRspInfoField* info,
                                              int, bool) {
  report_error(info, 59);
  log_debug("查询合约保证金率响应\n");
  if (rate == nullptr) return;
  std::string instrument = instrument_of(rate->InstrumentID, sizeof rate->InstrumentID);
  std::string investor(field_text(rate->InvestorID));
  CThostFtdcInstrumentMarginRateField answer = *rate;
  take_rate(investor, instrument, rate_instrument(instrument),
            [&](RateEntry& entry) { margin_rate_to_entry(answer, entry); });
}

namespace {

// The asked instrument of a commission answer (the broker answers per product).
template <class Answer>
void restore_asked(std::mutex& lock, std::map<int, std::any>& holder, int requestId, bool last, Answer& answer) {
  std::lock_guard<std::mutex> guard(lock);
  auto found = holder.find(requestId);
  if (found == holder.end()) return;
  if (const auto* asked = std::any_cast<CThostFtdcQryInstrumentCommissionRateField>(&found->second)) {
    gateway::copy_field(answer.BrokerID, field_text(asked->BrokerID));
    gateway::copy_field(answer.InvestorID, field_text(asked->InvestorID));
    gateway::copy_field(answer.InstrumentID, field_text(asked->InstrumentID));
  }
  if (last) holder.erase(found);
}

}  // namespace

void CtpctTrade::OnRspQryInstrumentCommissionRate(CThostFtdcInstrumentCommissionRateField* rate,
                                                  CThostFtdcRspInfoField* info, int requestId, bool last) {
  report_error(info, 59);
  log_debug("请求查询合约手续费率响应\n");
  if (rate == nullptr) return;
  CThostFtdcInstrumentCommissionRateField a = *rate;
  restore_asked(requestHolderLock_, requestHolder_, requestId, last, a);
  std::string instrument = instrument_of(a.InstrumentID, sizeof a.InstrumentID);
  log_debug(("OnRspQryInstrumentCommissionRate----" + instrument + "----\n").c_str());
  take_rate(std::string(field_text(a.InvestorID)), instrument, rate_instrument(instrument), [&](RateEntry& entry) {
    commission_to_entry(a.OpenRatioByMoney, a.OpenRatioByVolume, a.CloseRatioByMoney, a.CloseRatioByVolume,
                        a.CloseTodayRatioByMoney, a.CloseTodayRatioByVolume, entry);
  });
  reprice_fills(instrument);
}

void CtpctTrade::OnRspQryOptionInstrCommRate(CThostFtdcOptionInstrCommRateField* rate, CThostFtdcRspInfoField* info,
                                             int requestId, bool last) {
  report_error(info, 59);
  if (rate == nullptr) return;
  CThostFtdcOptionInstrCommRateField a = *rate;
  restore_asked(requestHolderLock_, requestHolder_, requestId, last, a);
  std::string instrument = instrument_of(a.InstrumentID, sizeof a.InstrumentID);
  log_debug(("OnRspQryOptionInstrCommRate----" + instrument + "----\n").c_str());
  take_rate(std::string(field_text(a.InvestorID)), instrument, instrument, [&](RateEntry& entry) {
    commission_to_entry(a.OpenRatioByMoney, a.OpenRatioByVolume, a.CloseRatioByMoney, a.CloseRatioByVolume,
                        a.CloseTodayRatioByMoney, a.CloseTodayRatioByVolume, entry);
  });
  reprice_fills(instrument);
}

void CtpctTrade::OnRspQryOptionInstrTradeCost(CThostFtdcOptionInstrTradeCostField* cost, CThostFtdcRspInfoField* info,
                                              int, bool) {
  report_error(info, 59);
  log_debug("查询期權保证金率响应\n");
  if (cost == nullptr) return;
  CThostFtdcOptionInstrTradeCostField a = *cost;
  std::string instrument = instrument_of(a.InstrumentID, sizeof a.InstrumentID);
  std::string investor(field_text(a.InvestorID));
  take_rate(investor, instrument, instrument, [&](RateEntry& entry) { option_cost_to_entry(a, entry); });
  char hedge = hedge_to_local(a.HedgeFlag);
  {
    std::lock_guard<std::mutex> guard(requestHolderLock_);
    marginRequested_.insert(task_key(make_task(10, investor, instrument, hedge)));
  }
  reprice_positions(instrument, hedge);
}

void CtpctTrade::reprice_fills(const std::string& instrument) {
  korvane::ITradeData* data = trade_data();
  IRawTradeSpi* hub = spi();
  if (data == nullptr || hub == nullptr) return;
  std::string sign(field_text(login_.Sign)), user(field_text(login_.UserNo));
  gateway::SingleLeg key{};
  leg_to_local(nullptr, sign, instrumentExchanges_.Get(commodity_prefix(instrument)), instrument, key);
  const std::string wanted = gateway::contract_caret_key(key);
  // Fills are only read: each re-priced copy goes to the hub as a report.
  std::vector<TMatch> copies;
  {
    RecordList matches;
    data->LockData();
    data->GetMatches(&matches, 1, sign.c_str());
    for (int i = 0; i < matches.Count(); ++i) {
      const TMatch& m = matches.Get<TMatch>(static_cast<std::uint32_t>(i));
      if (field_text(m.UserNo) != user) continue;
      if (gateway::contract_caret_key(*reinterpret_cast<const gateway::SingleLeg*>(&m)) != wanted) continue;
      copies.push_back(m);
    }
    data->UnlockData();
  }
  for (TMatch& copy : copies) copy.MatchFee = get_fee(copy, todayVolumes_.Peek(copy));
  for (const TMatch& copy : copies) hub->OnMatch(this, &copy, 0, 'N');
  if (!copies.empty()) hub->OnMatch(this, &copies.back(), 0, 'Y');
}

void CtpctTrade::reprice_positions(const std::string& instrument, char hedge) {
  korvane::ITradeData* data = trade_data();
  IRawTradeSpi* hub = spi();
  if (data == nullptr || hub == nullptr) return;
  std::string sign(field_text(login_.Sign));
  gateway::SingleLeg key{};
  leg_to_local(nullptr, sign, instrumentExchanges_.Get(commodity_prefix(instrument)), instrument, key);
  const std::string wanted = gateway::contract_caret_key(key);
  std::vector<TPosition> copies;
  {
    RecordList positions;
    data->LockData();
    data->GetPositions(&positions, sign.c_str());
    for (int i = 0; i < positions.Count(); ++i) {
      const TPosition& p = positions.Get<TPosition>(static_cast<std::uint32_t>(i));
      if (p.Hedge != hedge || p.Deposit != 0) continue;
      if (gateway::contract_caret_key(*reinterpret_cast<const gateway::SingleLeg*>(&p)) != wanted) continue;
      copies.push_back(p);
    }
    data->UnlockData();
  }
  for (TPosition& copy : copies) copy.Deposit = copy.Deposit2 = get_desposit(copy);
  for (const TPosition& copy : copies) hub->OnPosition(this, &copy, 0, 'N');
  if (!copies.empty()) hub->OnPosition(this, &copies.back(), 0, 'Y');
}

}  // namespace ctp
