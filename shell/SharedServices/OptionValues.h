// The option value service (0x6540): for the contracts a client asks, one
// 0x6542 per option (its prices, implied volatility and sensitivities from
// OptionMath, at its underlying's last price and the series' days to
// expiry) and one 0x6545 per underlying (the margin of one contract from
// the hub's margin ratio for the user, and the last price), pushed at once
// and again after each quote change of a contract of the set. A ServiceHost
// serves one client: a later request replaces the set, 0x6543 ends it.
// Every operation but OnQuote runs on one thread (the stand-in's pump);
// OnQuote hands its contract over to that thread.
#pragma once
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <korvane/OptionValueRecords.h>
#include <korvane/TradeApi.h>
#include <korvane/VornApi.h>

namespace standin {

class OptionValues : public korvane::IVQuoteDataSpi {
 public:
  struct Sources {
    std::function<korvane::IVornApi*()> feed;
    std::function<korvane::ITradeData*()> hub;
    std::function<void(const std::string&)> log;  // one line of the plug-in's log
  };
  struct Pushes {
    std::function<void(const korvane::TOptionValueRecord&)> option;
    std::function<void(const korvane::TUnderlyingValueRecord&)> underlying;
  };
  using Defer = std::function<void(std::function<void()>)>;

  OptionValues(Sources sources, Pushes pushes, Defer defer)
      : sources_(std::move(sources)), pushes_(std::move(pushes)), defer_(std::move(defer)) {}
  // MarketFeed is not called at the end: the stand-in lives to process exit.

  // The interest rate of the models, a fraction per year (0 until set).
  void SetRate(double rate) { rate_ = std::isfinite(rate) ? rate : 0; }

  // The n contract texts of a request, each in its 101-byte item, in order
  // and without repeats; empty items are left out.
  static std::vector<std::string> Items(const char* items, int n);

  // Replaces the set by these contracts and pushes their values.
  void Start(const std::string& user, const std::string& sign, const std::vector<std::string>& contracts);
  void End();

  void OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) override;
  void OnContractChange(const std::string& contract);

 private:
  struct Option {
    std::string series, strike, underlying;
    char callPut = 'C';
    korvane::OptionSeriesTerms terms{};
  };
  struct Quote {
    bool hasLast = false, hasBid = false, hasAsk = false, hasPreSettle = false;
    double last = 0, bid = 0, ask = 0, preSettle = 0;
  };
  // The option's series, strike and underlying; false when the text names no option series.
  bool FindOption(korvane::IVornApi* feed, const std::string& text, Option& out);
  Quote QuoteOf(korvane::IVornApi* feed, const std::string& contract);
  void PushOption(korvane::IVornApi* feed, const std::string& contract, const Option& option);
  void PushUnderlying(korvane::IVornApi* feed, const std::string& contract);
  // last x multiplier x the hub's margin ratio of the user; 0 without a ratio.
  double MarginOf(korvane::IVornApi* feed, const std::string& contract, double last);
  void Watch(korvane::IVornApi* feed, const std::set<std::string>& contracts, bool on);

  Sources sources_;
  Pushes pushes_;
  Defer defer_;
  double rate_ = 0;
  std::string user_, sign_;
  std::map<std::string, Option> options_;  // option text -> its terms
  std::set<std::string> underlyings_;      // asked, or the underlying of an option asked
  std::set<std::string> watched_;          // every contract of the set
  std::set<std::string> marginAsked_;      // underlyings whose ratio the hub was asked for
};

}  // namespace standin
