#include "OptionValues.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <korvane/ContractKey.h>
#include <korvane/OptionMath.h>

#include "PricePushes.h"
#include "TextFields.h"

namespace standin {

namespace {

constexpr std::size_t kItemSize = 101;

void PutValue(korvane::TOptionValueSlot& slot, bool present, double value) {
  slot = {};
  if (!present) return;
  slot.Present = 1;
  slot.Value = value;
}

// The option text's series and strike: the text up to the first 'C' (or,
// without one, 'P') after its commodity, and what follows, as MarketFeed
// keys its series.
bool SplitSeries(const std::string& text, std::string& series, char& callPut, std::string& strike) {
  std::size_t commodityEnd = std::string::npos;
  for (int bar = 0; bar < 3; ++bar) {
    commodityEnd = text.find('|', commodityEnd == std::string::npos ? 0 : commodityEnd + 1);
    if (commodityEnd == std::string::npos) return false;
  }
  std::size_t at = text.find('C', commodityEnd + 1);
  if (at == std::string::npos) at = text.find('P', commodityEnd + 1);
  if (at == std::string::npos || at + 1 >= text.size()) return false;
  series = text.substr(0, at);
  callPut = text[at];
  strike = text.substr(at + 1);
  return true;
}

double MultiplierOf(korvane::IVornApi* feed, const std::string& contract) {
  const korvane::TContract* found = nullptr;
  if (feed->GetContracts("", contract.c_str(), &found, 1, false) >= 1 && found != nullptr &&
      found->Commodity != nullptr && found->Commodity->Core.ContractSize > 0)
    return found->Commodity->Core.ContractSize;
  return 1;
}

}  // namespace

std::vector<std::string> OptionValues::Items(const char* items, int n) {
  std::vector<std::string> out;
  for (int i = 0; items != nullptr && i < n; ++i) {
    std::string text = FieldText(items + kItemSize * static_cast<std::size_t>(i), kItemSize);
    if (!text.empty() && std::find(out.begin(), out.end(), text) == out.end()) out.push_back(std::move(text));
  }
  return out;
}

void OptionValues::Start(const std::string& user, const std::string& sign, const std::vector<std::string>& contracts) {
  korvane::IVornApi* feed = sources_.feed ? sources_.feed() : nullptr;
  const std::set<std::string> was = watched_;
  user_ = user;
  sign_ = sign;
  options_.clear();
  underlyings_.clear();
  watched_.clear();
  marginAsked_.clear();
  if (feed == nullptr) return;
  for (const std::string& text : contracts) {
    Option option;
    if (FindOption(feed, text, option)) {
      if (!option.underlying.empty()) underlyings_.insert(option.underlying);
      options_[text] = option;
    } else {
      underlyings_.insert(text);
    }
  }
  std::string terms;
  for (const auto& [text, option] : options_) {
    watched_.insert(text);
    terms += " " + text + " (" + std::to_string(option.terms.remainingDays) + " days, on " +
             (option.underlying.empty() ? std::string("no underlying") : option.underlying) + ")";
  }
  if (sources_.log)
    sources_.log("option values of " + std::to_string(contracts.size()) + " contracts for " + user + ":" + terms);
  watched_.insert(underlyings_.begin(), underlyings_.end());
  std::set<std::string> added, dropped;
  std::set_difference(watched_.begin(), watched_.end(), was.begin(), was.end(), std::inserter(added, added.end()));
  std::set_difference(was.begin(), was.end(), watched_.begin(), watched_.end(), std::inserter(dropped, dropped.end()));
  Watch(feed, added, true);
  Watch(feed, dropped, false);
  for (const std::string& text : contracts)
    if (auto it = options_.find(text); it != options_.end()) PushOption(feed, text, it->second);
  for (const std::string& u : underlyings_) PushUnderlying(feed, u);
}

void OptionValues::End() {
  korvane::IVornApi* feed = sources_.feed ? sources_.feed() : nullptr;
  if (feed != nullptr) Watch(feed, watched_, false);
  options_.clear();
  underlyings_.clear();
  watched_.clear();
}

void OptionValues::OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange*) {
  if (contract == nullptr) return;
  std::string code = FieldText(contract->ContractNo, sizeof contract->ContractNo);
  defer_([this, code] { OnContractChange(code); });
}

// An option's change pushes its own values; an underlying's its own and
// those of every option on it (their models read its price).
void OptionValues::OnContractChange(const std::string& contract) {
  if (watched_.count(contract) == 0) return;
  korvane::IVornApi* feed = sources_.feed ? sources_.feed() : nullptr;
  if (feed == nullptr) return;
  if (auto it = options_.find(contract); it != options_.end()) PushOption(feed, contract, it->second);
  if (underlyings_.count(contract) == 0) return;
  for (const auto& [text, option] : options_)
    if (option.underlying == contract) PushOption(feed, text, option);
  PushUnderlying(feed, contract);
}

bool OptionValues::FindOption(korvane::IVornApi* feed, const std::string& text, Option& out) {
  if (!SplitSeries(text, out.series, out.callPut, out.strike)) return false;
  const korvane::TOptionSeries* series = nullptr;
  if (feed->GetOptionSeries("", out.series.c_str(), &series, 1, false) < 1 || series == nullptr ||
      FieldText(series->SeriesNo, sizeof series->SeriesNo) != out.series)
    return false;
  out.terms.remainingDays = series->ExpiryDays;
  out.terms.exerciseStyle = series->Commodity != nullptr ? series->Commodity->Core.OptionStyle : 'N';
  const korvane::TContract* underlying = nullptr;
  if (feed->GetOptionUnderlying(out.series.c_str(), "", &underlying, 1, false) >= 1 && underlying != nullptr)
    out.underlying = FieldText(underlying->ContractNo, sizeof underlying->ContractNo);
  else if (series->Underlying != nullptr)
    out.underlying = FieldText(series->Underlying->ContractNo, sizeof series->Underlying->ContractNo);
  return true;
}

OptionValues::Quote OptionValues::QuoteOf(korvane::IVornApi* feed, const std::string& contract) {
  Quote out;
  korvane::TQuoteSnapshot s{};
  if (contract.empty() || feed->GetSnapshot(contract.c_str(), &s) <= 0) return out;
  TakeSnapshotPrice(s, korvane::kFieldLast, out.last, out.hasLast);
  TakeSnapshotPrice(s, korvane::kFieldBidPrice, out.bid, out.hasBid);
  TakeSnapshotPrice(s, korvane::kFieldAskPrice, out.ask, out.hasAsk);
  TakeSnapshotPrice(s, korvane::kFieldPreSettle, out.preSettle, out.hasPreSettle);
  return out;
}

void OptionValues::PushOption(korvane::IVornApi* feed, const std::string& contract, const Option& option) {
  const Quote q = QuoteOf(feed, contract);
  const Quote u = QuoteOf(feed, option.underlying);
  korvane::TOptionValueRecord r{};
  PutField(r.ContractNo, contract);
  PutValue(r.Slots[0], q.hasLast, q.last);
  PutValue(r.Slots[1], q.hasBid, q.bid);
  PutValue(r.Slots[2], q.hasAsk, q.ask);
  PutValue(r.Slots[3], q.hasPreSettle || q.hasLast, q.hasPreSettle ? q.preSettle : q.last);
  // The implied volatility of the last price, and the sensitivities at it.
  const bool isCall = option.callPut == 'C';
  double volatility = korvane::kImpliedVolFailure;
  if (q.hasLast && u.hasLast && u.last > 0 &&
      korvane::CalcSeriesImpliedVolatility(option.terms, option.strike.c_str(), u.last, q.last, 0, rate_, isCall,
                                           &volatility) != 0)
    volatility = korvane::kImpliedVolFailure;
  korvane::OptionPriceResult model{};
  const bool modelled = volatility > 0 && korvane::CalcSeriesOptionPrice(option.terms, option.strike.c_str(), u.last,
                                                                         volatility, 0, rate_, &model) == 1;
  PutValue(r.Slots[4], modelled, volatility);
  PutValue(r.Slots[5], modelled, isCall ? model.CallDelta : model.PutDelta);
  PutValue(r.Slots[6], modelled, isCall ? model.CallGamma : model.PutGamma);
  PutValue(r.Slots[7], modelled, isCall ? model.CallVega : model.PutVega);
  PutValue(r.Slots[8], modelled, isCall ? model.CallTheta : model.PutTheta);
  if (pushes_.option) pushes_.option(r);
}

void OptionValues::PushUnderlying(korvane::IVornApi* feed, const std::string& contract) {
  const Quote q = QuoteOf(feed, contract);
  korvane::TUnderlyingValueRecord r{};
  PutField(r.ContractNo, contract);
  r.Price = q.hasLast ? q.last : 0;
  r.Margin = q.hasLast ? MarginOf(feed, contract, q.last) : 0;
  r.Value3 = 0;
  if (pushes_.underlying) pushes_.underlying(r);
}

double OptionValues::MarginOf(korvane::IVornApi* feed, const std::string& contract, double last) {
  korvane::ITradeData* data = sources_.hub ? sources_.hub() : nullptr;
  if (data == nullptr || user_.empty()) return 0;
  korvane::TCalcParamKey key{};
  PutField(key.Sign, sign_);
  PutField(key.UserNo, user_);
  korvane::ContractTextToLegKey(contract, key.Contract);
  // The counter is asked once per set for a ratio the hub lacks, not at every quote.
  const bool ask = marginAsked_.insert(contract).second;
  double ratio = 0;
  data->LockData();
  if (const korvane::TCalcParam* param = data->FindCalcParam(&key, ask)) ratio = param->SpecShortMarginRate;
  data->UnlockData();
  return ratio > 0 ? last * MultiplierOf(feed, contract) * ratio : 0;
}

void OptionValues::Watch(korvane::IVornApi* feed, const std::set<std::string>& contracts, bool on) {
  if (contracts.empty()) return;
  std::vector<char> keys(contracts.size() * kItemSize, 0);
  std::size_t i = 0;
  for (const std::string& c : contracts)
    std::memcpy(keys.data() + kItemSize * i++, c.data(), std::min(c.size(), kItemSize - 1));
  const auto* array = reinterpret_cast<const char(*)[kItemSize]>(keys.data());
  const auto n = static_cast<std::int32_t>(contracts.size());
  if (on)
    feed->SubscribeQuote(array, n, this);
  else
    feed->UnsubscribeQuote(array, n, this);
}

}  // namespace standin
