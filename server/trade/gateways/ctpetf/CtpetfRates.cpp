// CtpetfTrade's rates: the calculation-parameter and option-margin requests,
// the commission and margin queries with their answers, the pending query
// list the timer drains, and the fee of a fill.
#include <cstring>
#include <vector>

#include "CtpetfTrade.h"
#include "EtfRates.h"
#include "korvane/DataContainer.h"
#include "korvane/VornApi.h"

namespace ctpetf {

using gateway::copy_field;
using gateway::field_text;
using gateway::format_text;
using korvane::TMatch;

namespace {

// A list the hub's GetMatches fills with pointers to its own fills.
class PointerList final : public korvane::IDataContainer {
 public:
  int Count() const override { return static_cast<int>(items_.size()); }
  const void* At(std::uint32_t index) const override { return items_.at(index); }
  void Clear() override { items_.clear(); }
  void Add(const void* record) override { items_.push_back(record); }
  void Reserve(std::uint32_t n) override { items_.reserve(n); }

 private:
  std::vector<const void*> items_;
};

std::string fee_key(std::string_view instrument) { return "fee^" + std::string(instrument) + "^+^N"; }
std::string margin_key(std::string_view instrument, char hedge) {
  return "deposit^" + std::string(instrument) + "^*^" + std::string(1, hedge);
}

}  // namespace

bool CtpetfTrade::post_query_task(const ctp::CtpQryTask& task) {
  std::string key = ctp::task_key(task);
  std::lock_guard<std::mutex> guard(ratesLock_);
  if (!key.empty())
    for (const ctp::CtpQryTask& waiting : pendingTasks_)
      if (waiting.kind == task.kind && ctp::task_key(waiting) == key) return false;
  pendingTasks_.push_back(task);
  return true;
}

size_t CtpetfTrade::pending_query_count() {
  std::lock_guard<std::mutex> guard(ratesLock_);
  return pendingTasks_.size();
}

int CtpetfTrade::QryCalcParam(const korvane::TCalcParamKey* key) {
  if (key == nullptr) return -1;
  SingleLeg leg{};
  static_assert(sizeof(SingleLeg) == offsetof(korvane::TCalcParamKey, UserNo));
  std::memcpy(&leg, key, sizeof leg);
  std::string instrument = contracts_.leg_to_ctp(leg);
  std::string user(field_text(key->UserNo));
  post_query_task(ctp::make_task(10, user, instrument, 'T'));
  post_query_task(ctp::make_task(10, user, instrument, 'B'));
  post_query_task(ctp::make_task(11, user, instrument));
  return 0;
}

bool CtpetfTrade::is_option(const std::string& instrument) {
  CThostFtdcInstrumentField record;
  if (!contracts_.FindInstrument(instrument, &record)) return false;
  SingleLeg leg{};
  contracts_.leg_to_local(field_text(login_.Sign), field_text(record.ExchangeID), instrument, leg);
  return leg.CommodityType == 'O';
}

int CtpetfTrade::QryInstrumentCommissionRate(const char* investor, const char* instrument, bool retry) {
  std::string user(investor != nullptr ? investor : ""), id(instrument != nullptr ? instrument : "");
  CThostFtdcQryInstrumentCommissionRateField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
  copy_field(request.InvestorID, std::string_view(user).substr(0, 12));
  copy_field(request.InstrumentID, std::string_view(id).substr(0, 30));
  const int requestId = next_request_id();
  {
    std::lock_guard<std::mutex> guard(ratesLock_);
    auto entry = rates_.find(user + "^" + id);
    if (entry != rates_.end() && entry->second.feeSet) return 0;
    if (commissionSent_.count(fee_key(id)) != 0) return 0;
  }
  const bool option = is_option(id);
  {
    // Kept before it goes: the answer may come before the send returns.
    std::lock_guard<std::mutex> guard(ratesLock_);
    commissionAsked_[requestId] = request;
  }
  int result = with_api([&](SoptApi* api) {
    if (!option) return api->ReqQryInstrumentCommissionRate(&request, requestId);
    CThostFtdcQryOptionInstrCommRateField asked{};
    static_assert(sizeof asked == sizeof request);
    std::memcpy(&asked, &request, sizeof asked);
    return api->ReqQryOptionInstrCommRate(&asked, requestId);
  });
  {
    // A query is kept for its answer only when it went.
    std::lock_guard<std::mutex> guard(ratesLock_);
    if (result != 0) commissionAsked_.erase(requestId);
    if (result == 0 || !retry) commissionSent_.insert(fee_key(id));
  }
  if (result != 0 && retry) {
    requeue(11, user, id);
    return result;
  }
  if (result == 0) log_debug(("qry_fee_param----" + fee_key(id) + "----").c_str());
  return result;
}

int CtpetfTrade::QryInstrumentMarginRate(const char* investor, const char* instrument, char hedge) {
  std::string user(investor != nullptr ? investor : ""), id(instrument != nullptr ? instrument : "");
  if (hedge == 'N') {
    QryInstrumentMarginRate(investor, instrument, 'T');
    return QryInstrumentMarginRate(investor, instrument, 'B');
  }
  {
    std::lock_guard<std::mutex> guard(ratesLock_);
    auto entry = rates_.find(user + "^" + id);
    if (entry != rates_.end() &&
        (hedge == 'B' ? entry->second.hedgeMarginSet : hedge == 'T' ? entry->second.specMarginSet : false))
      return 0;
    if (marginSent_.count(margin_key(id, hedge)) != 0) return 0;
  }
  if (is_option(id)) return 0;  // an option's margin comes from its trade cost
  CThostFtdcQryInstrumentMarginRateField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
  copy_field(request.InvestorID, std::string_view(user).substr(0, 12));
  copy_field(request.InstrumentID, std::string_view(id).substr(0, 30));
  request.HedgeFlag = hedge_to_ctp(hedge);
  int result = with_api([&](SoptApi* api) { return api->ReqQryInstrumentMarginRate(&request, next_request_id()); });
  if (result == 0) {
    std::lock_guard<std::mutex> guard(ratesLock_);
    marginSent_.insert(margin_key(id, hedge));
  }
  return result;
}

void CtpetfTrade::report_if_complete(const std::string& key) {
  korvane::TCalcParam param{};
  {
    std::lock_guard<std::mutex> guard(ratesLock_);
    auto it = rates_.find(key);
    if (it == rates_.end()) return;
    const ctp::RateEntry& entry = it->second;
    if (!entry.feeSet || !entry.specMarginSet || !entry.hedgeMarginSet) return;
    if (field_text(entry.param.Contract.ExchangeNo) == "NONE" || entry.param.Contract.ExchangeNo[0] == 0) return;
    param = entry.param;
  }
  if (IRawTradeSpi* hub = spi()) hub->OnCalcParam(this, &param, 0, 'Y');
}

template <class Answer>
void CtpetfTrade::commission_answer(Answer* rate, CThostFtdcRspInfoField* info, int requestId, bool last,
                                    const char* trace) {
  report_error(info, 59);
  if (rate == nullptr) return;
  Answer answer = *rate;
  {
    // The broker may answer for the product: the asked instrument holds.
    std::lock_guard<std::mutex> guard(ratesLock_);
    auto asked = commissionAsked_.find(requestId);
    if (asked != commissionAsked_.end()) {
      copy_field(answer.BrokerID, field_text(asked->second.BrokerID));
      copy_field(answer.InvestorID, field_text(asked->second.InvestorID));
      copy_field(answer.InstrumentID, field_text(asked->second.InstrumentID));
      if (last) commissionAsked_.erase(asked);
    }
  }
  std::string instrument(field_text(answer.InstrumentID)), user(field_text(answer.InvestorID));
  log_debug((std::string(trace) + "----" + fee_key(instrument) + "----").c_str());
  CThostFtdcInstrumentField record{};
  contracts_.FindInstrument(instrument, &record);
  SingleLeg leg{};
  contracts_.leg_to_local(field_text(login_.Sign), field_text(record.ExchangeID), instrument, leg);
  const std::string key = user + "^" + instrument;
  {
    std::lock_guard<std::mutex> guard(ratesLock_);
    ctp::RateEntry& entry = rates_[key];
    std::memcpy(&entry.param, &leg, sizeof leg);
    copy_field(entry.param.UserNo, user);
    copy_field(entry.param.CurrencyNo, "CNY");
    commission_to_entry(answer, entry);
  }
  report_if_complete(key);

  // The fills of that contract again, each a copy with its fee; the hub's
  // own fills stay as they are.
  korvane::ITradeData* data = trade_data();
  IRawTradeSpi* hub = spi();
  if (data == nullptr || hub == nullptr) return;
  const std::string code = gateway::leg_code(leg);
  PointerList fills;
  std::vector<TMatch> copies;
  data->LockData();
  data->GetMatches(&fills, 0, std::string(field_text(login_.Sign)).c_str());
  for (int i = 0; i < fills.Count(); ++i) {
    const auto* fill = static_cast<const TMatch*>(fills.At(static_cast<std::uint32_t>(i)));
    SingleLeg fillLeg{};
    std::memcpy(&fillLeg, fill, sizeof fillLeg);
    if (gateway::leg_code(fillLeg) == code) copies.push_back(*fill);
  }
  data->UnlockData();
  for (TMatch& copy : copies) {
    copy.MatchFee = get_fee(copy);
    hub->OnMatch(this, &copy, 0, 'N');
  }
  if (!copies.empty()) hub->OnMatch(this, &copies.back(), 0, 'Y');
}

void CtpetfTrade::OnRspQryInstrumentCommissionRate(CThostFtdcInstrumentCommissionRateField* rate,
                                                   CThostFtdcRspInfoField* info, int requestId, bool last) {
  commission_answer(rate, info, requestId, last, "OnRspQryInstrumentCommissionRate");
}

void CtpetfTrade::OnRspQryOptionInstrCommRate(CThostFtdcOptionInstrCommRateField* rate, CThostFtdcRspInfoField* info,
                                              int requestId, bool last) {
  commission_answer(rate, info, requestId, last, "OnRspQryOptionInstrCommRate");
}

void CtpetfTrade::OnRspQryInstrumentMarginRate(CThostFtdcInstrumentMarginRateField* rate,
                                               CThostFtdcRspInfoField* info, int, bool) {
  report_error(info, 59);
  if (rate == nullptr) return;
  std::string instrument(field_text(rate->InstrumentID)), user(field_text(rate->InvestorID));
  CThostFtdcInstrumentField record{};
  contracts_.FindInstrument(instrument, &record);
  SingleLeg leg{};
  contracts_.leg_to_local(field_text(login_.Sign), field_text(record.ExchangeID), instrument, leg);
  const std::string key = user + "^" + instrument;
  {
    std::lock_guard<std::mutex> guard(ratesLock_);
    ctp::RateEntry& entry = rates_[key];
    std::memcpy(&entry.param, &leg, sizeof leg);
    copy_field(entry.param.UserNo, user);
    copy_field(entry.param.CurrencyNo, "CNY");
    ctp::margin_rate_to_entry(*rate, entry);
    marginSent_.insert(margin_key(instrument, hedge_to_local(rate->HedgeFlag)));
  }
  report_if_complete(key);
}

int CtpetfTrade::QryOptionMargin(const korvane::TOptionMarginQry* query) {
  if (query == nullptr) return -1;
  if (!logged_in()) return 1;
  SingleLeg leg{};
  static_assert(sizeof(SingleLeg) == sizeof query->Contract);
  std::memcpy(&leg, &query->Contract, sizeof leg);
  CThostFtdcQryOptionInstrTradeCostField request{};
  copy_field(request.BrokerID, field_text(login_.BrokerNo).substr(0, 10));
  copy_field(request.InvestorID, field_text(query->UserNo).substr(0, 12));
  copy_field(request.InstrumentID, std::string_view(contracts_.leg_to_ctp(leg)).substr(0, 30));
  copy_field(request.ExchangeID, field_text(leg.ExchangeNo));
  request.HedgeFlag = hedge_to_ctp(query->Hedge);
  request.InputPrice = query->Value;
  return with_api([&](SoptApi* api) { return api->ReqQryOptionInstrTradeCost(&request, next_request_id()); });
}

void CtpetfTrade::OnRspQryOptionInstrTradeCost(CThostFtdcOptionInstrTradeCostField* cost,
                                               CThostFtdcRspInfoField* info, int, bool) {
  log_debug("\xB2\xE9\xD1\xAF\xC6\xDA\xD9\x98\xB1\xA3\xD6\xA4\xBD\xF0\xC2\xCA\xCF\xEC\xD3\xA6");
  report_error(info, 59);
  if (cost == nullptr) return;
  korvane::TOptionMargin record{};
  CThostFtdcInstrumentField instrument{};
  contracts_.FindInstrument(field_text(cost->InstrumentID), &instrument);
  SingleLeg leg{};
  contracts_.leg_to_local(field_text(login_.Sign), field_text(instrument.ExchangeID), field_text(cost->InstrumentID),
                          leg);
  std::memcpy(&record.Contract, &leg, sizeof leg);
  copy_field(record.Sign, field_text(login_.Sign));
  copy_field(record.UserNo, field_text(login_.UserNo));
  korvane::ITradeData* data = trade_data();
  korvane::TMoney funds{};
  const korvane::TMoney* found = nullptr;
  if (data != nullptr) {
    data->LockData();
    const korvane::TMoney* money = data->FindMoney(std::string(field_text(login_.UserNo)).c_str(), "CNY",
                                                   std::string(field_text(login_.Sign)).c_str());
    if (money != nullptr) {
      funds = *money;
      found = &funds;
    }
    data->UnlockData();
  }
  option_margin_of(*cost, found, record);
  if (IRawTradeSpi* hub = spi()) hub->OnOptionMargin(this, &record, 0, 'Y');
}

double CtpetfTrade::get_fee(const TMatch& fill) {
  korvane::ITradeData* data = trade_data();
  SingleLeg leg{};
  std::memcpy(&leg, &fill, sizeof leg);
  const korvane::TCommodity* commodity = fill.Commodity;
  if (commodity == nullptr && data != nullptr) commodity = data->GetCommodity(&fill);
  if (commodity == nullptr) {
    log_if(true, "%s commodity not exist at %s(%d): func %s", gateway::leg_code(leg).c_str(), "ctpetf_trade",
           __LINE__, "CtpetfTrade::get_fee");
    return 0;
  }
  const double multiplier = commodity->Core.ContractSize;
  const char mode = commodity->Core.CoverMode;
  const std::string key = std::string(field_text(fill.UserNo)) + "^" + contracts_.leg_to_ctp(leg);
  korvane::TCalcParam rates{};
  {
    std::lock_guard<std::mutex> guard(ratesLock_);
    auto it = rates_.find(key);
    if (it == rates_.end()) {
      log_if(true, "%s calcparam not exist at %s(%d): func %s", key.c_str(), "ctpetf_trade", __LINE__,
             "CtpetfTrade::get_fee");
      return 0;
    }
    rates = it->second.param;
  }
  return fee_of(fill, rates, multiplier, mode, todayVolumes_);
}

}  // namespace ctpetf
