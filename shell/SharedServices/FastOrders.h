// The fast order window's requests as the stand-in serves them: an order
// check (0x6153) of order way 'F' with the send flag 0x10 names its price as
// a kind and ticks and its size as a ratio; the stand-in prices it from the
// live quote on the tick and inside the limits, sizes it from the
// contract's default order quantity, resolves an automatic offset against
// what the user holds opposite, places it through the trade hub and
// answers with the placed values. A back-hand closes the opposite position
// whole and opens the same quantity the other way. The quick operations
// (0x6157) cancel the user's working orders or close its positions.
// Texts are UTF-8, as the window reads them.
//
// Any thread: it keeps no state besides the log-once flags.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <korvane/SettingsStoreApi.h>
#include <korvane/SharedServicesApi.h>
#include <korvane/TradeApi.h>
#include <korvane/VornApi.h>

#include "OrderEntry.h"

namespace standin {

struct FastQuote : QuotePrices {
  double limitUp = 0, limitDown = 0;
};

// What the hub holds of a user in a contract.
struct FastPosition {
  std::string sign;
  std::string contract;   // the key text, "SHFE|F|CU|2309"
  char direct = 0;        // 'B' long, 'S' short
  char hedge = 'T';
  std::int32_t qty = 0;
  std::int32_t earlier = 0;  // lots from earlier days
};
struct FastWorkingOrder {
  std::int32_t id = 0;
  std::string contract;
  char direct = 0, offset = 0;
  std::int64_t sequence = 0;  // placing order: lower is earlier
};

class FastOrders {
 public:
  struct Sources {
    std::function<bool(const std::string& contract, FastQuote& out)> quote;
    // The commodity's price tick and cover mode; false when unknown.
    std::function<bool(const korvane::TOrderInsert& order, double& tick, char& coverMode)> commodity;
    // The contract's default order quantity as the settings hold it; 0 when none.
    std::function<std::int32_t(const std::string& contract)> defaultQty;
    // The user's positions (of one contract when not empty).
    std::function<std::vector<FastPosition>(const std::string& user, const std::string& contract)> positions;
    std::function<std::vector<FastWorkingOrder>(const std::string& user)> working;
    // The hub's new order id, or 0 when it refused.
    std::function<std::int32_t(const korvane::TOrderInsert& order)> place;
    // 0 when the hub took the cancel.
    std::function<int(std::int32_t id)> cancel;
    // TFastKeyCfg::bClearPosCancel and uiQuickOpenQtyType as the settings hold them.
    std::function<bool()> clearPosCancel;
    std::function<int()> openQtyType;
    std::function<void(const std::string& line)> log;
  };
  explicit FastOrders(Sources sources) : s_(std::move(sources)) {}

  // Whether ServiceHost's 0x6153 request is a fast order this serves: way
  // 'F' and the send flag 0x10 in the word at 361 (`extra` is the request
  // from byte 357 on).
  static bool IsFastOrder(const korvane::TOrderInsert& order, const void* extra);

  // ServiceHost's OrderCheck of a fast order: the outcome into its text (201
  // bytes) and order values (TOrderCheckValues), the back-hand from the
  // flags word at 361; 0 or 1.
  std::int32_t Answer(const korvane::TOrderInsert& order, const void* extra, double ratio, char* outText201,
                      void* outValues, std::int32_t kind, std::int32_t ticks, std::uint8_t automatic,
                      std::uint8_t ctrl);

  // 0 with the first placed order's values, or 1 with a UTF-8 text.
  struct Outcome {
    std::int32_t code = 0;
    std::string text;
    korvane::TOrderCheckValues values{};
    std::vector<std::int32_t> placed;
  };
  Outcome Check(const korvane::TOrderInsert& order, std::int32_t kind, std::int32_t ticks, bool automatic, bool ctrl,
                double ratio, bool backHand);

  // The user written "^number^" or plain; the contract empty for all.
  // 0 when every cancel and close went to the hub, 1 otherwise.
  std::int32_t QuickOperation(std::uint32_t operation, const std::string& user, const std::string& contract);

 private:
  // The price of kind and ticks; empty text on success.
  Outcome CheckHedged(const korvane::TOrderInsert& order, std::int32_t kind, std::int32_t ticks, bool automatic,
                      bool ctrl, double ratio, bool backHand);
  std::string Price(const korvane::TOrderInsert& order, std::int32_t kind, std::int32_t ticks, double tick,
                    korvane::TOrderInsert& out);
  std::int32_t Place(korvane::TOrderInsert order, Outcome& out);
  void LogOnce(std::atomic<bool>& flag, const char* line);

  Sources s_;
  std::atomic<bool> ctrlLogged_{false}, qtyTypeLogged_{false};
};

// The sources over the server's own parts: the trade hub (positions,
// working orders, commodities, placing and cancelling), MarketFeed's
// snapshots and SettingsStore's lists and fast-key block. Each getter may
// answer null (the part is not loaded): the source then answers nothing.
struct FastParts {
  std::function<korvane::ITradeApi*()> hub;
  std::function<korvane::IVornApi*()> feed;
  std::function<korvane::ISettingsStore*()> settings;
  std::function<void(const std::string& line)> log;
};
FastOrders::Sources FastSourcesOf(FastParts parts);

}  // namespace standin
