// What simfront's quote side serves from: the contracts listed today, the
// price walk's current state, the trading day and the one clock. The
// exchange implements it; a quote or history server inside simfront takes
// it by reference, so quotes, fills and the CTP market-data front agree.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Clock.h"

namespace simfront {

// One listed contract as the quote side sees it.
struct ListedContract {
  std::string instrumentId;    // CTP InstrumentID (cu2309, SR401C6000, 10005001)
  std::string exchangeId;      // CTP ExchangeID (CZCE for Zhengzhou)
  std::string productId;       // CTP ProductID (cu_o, SRC, zz)
  char productClass = 0;       // '1' futures, '2' options, '3' spreads, '4' funds, '6' stock options
  std::string quoteCode;       // the quote source's key text: ZCE|F|SR|401, SSE|O|510050M|2306C02700
  std::string seriesCode;      // options: ZCE|O|SR|401
  std::string underlyingCode;  // options: ZCE|F|SR|401, SSE|T|FUNDS|510050
  std::string underlyingId;    // options: the underlying's InstrumentID
  std::string instrumentCode;  // stock options and funds: the exchange's code text
  double strike = 0;
  char callPut = 0;            // 'C', 'P' or 0
  int expireDate = 0;          // YYYYMMDD; the last day it is listed
  int volumeMultiple = 1;
  double priceTick = 1;
  double preSettlement = 0;    // the day's opening reference price
  bool quoteOnly = false;      // load-mode contracts
  std::string names[3];        // Simplified Chinese, Traditional Chinese, English (UTF-8)
};

// The state of one contract's price after a change.
struct PriceState {
  double last = 0, open = 0, high = 0, low = 0;
  double preSettlement = 0, upperLimit = 0, lowerLimit = 0;
  int64_t volume = 0;
  int64_t lastVolume = 0;  // the quantity of the last trade
  double turnover = 0, openInterest = 0;
  double preOpenInterest = 0;  // the open interest at the day's start
  int levels = 0;  // price levels filled each side
  double bid[5] = {}, ask[5] = {};
  int bidVolume[5] = {}, askVolume[5] = {};
  LocalTime stamp;  // simfront's clock at the change
};

struct PriceUpdate {
  const char* instrumentId;  // valid during the call
  PriceState state;
};

// Called on simfront's market threads after its own locks are released.
// A listener neither adds nor removes listeners from inside a call.
class PriceListener {
 public:
  virtual ~PriceListener() = default;
  virtual void OnPrices(const PriceUpdate* updates, size_t count) = 0;
  // A new trading day began: the listing changed (read Contracts() again).
  virtual void OnTradingDay(int tradingDay) { (void)tradingDay; }
};

class MarketSource {
 public:
  virtual ~MarketSource() = default;
  virtual int TradingDay() const = 0;
  virtual std::vector<ListedContract> Contracts() const = 0;
  // The current state of one contract; false when it is not listed.
  virtual bool Snapshot(const std::string& instrumentId, PriceState* out) const = 0;
  // The periods a contract trades in: one 00:00-24:00 period in clock mode,
  // the exchange's sessions in exchange mode.
  virtual std::vector<TradingPeriod> TradingPeriods(const std::string& instrumentId) const = 0;
  virtual SessionMode Sessions() const = 0;
  virtual const SimClock& Clock() const = 0;
  // Registers a listener; answers its id.
  virtual int AddListener(PriceListener* listener) = 0;
  // Returns after any call in progress to that listener has ended.
  virtual void RemoveListener(int id) = 0;
};

}  // namespace simfront
