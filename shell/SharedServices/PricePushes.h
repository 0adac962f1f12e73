// The order windows' price pushes: 0x6500 (TPositionPrices), 0x6510
// (TContractPrices) and 0x6520 (TStopPosition), each answered at once and
// again after every quote change of its contract and every position change
// of its account in that contract, from MarketFeed's snapshot and the hub's
// totals. A ServiceHost serves one client: a later request of a kind
// replaces the running push of that kind, 0x6503, 0x6513 and 0x6523 end it.
// Every operation but OnQuote runs on one thread (the stand-in's pump), in
// the order the requests and changes came; OnQuote hands its contract over
// to that thread. So nothing is pushed of a kind after its end was taken.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <korvane/AutoOrderApi.h>
#include <korvane/SharedServicesApi.h>
#include <korvane/VornApi.h>

#include "ContractDataFeed.h"

namespace standin {

// 0x6522: the 0x6520 request's 145 bytes, then the contract's last price
// and the account's position on the request's side.
using korvane::TStopPosition;
using korvane::kStopPositionRequestSize;

// A price field of a snapshot: `has` tells whether it is set, `value` takes it when it is.
void TakeSnapshotPrice(const korvane::TQuoteSnapshot& snapshot, int id, double& value, bool& has);

// A contract's prices as the pushes take them.
struct PushPrices {
  bool hasLast = false, hasBid = false, hasAsk = false;
  double last = 0, bid = 0, ask = 0;
};

// A position of the account: long and short totals, average prices and the
// floating profits at the last price.
struct PushPosition {
  PositionFigures figures;
  double longProfit = 0, shortProfit = 0;
};

class PricePushes : public korvane::IVQuoteDataSpi {
 public:
  enum Kind : int { kPositionPrices = 0, kContractPrices = 1, kStopPosition = 2 };

  struct Sources {
    std::function<korvane::IVornApi*()> feed;
    // The account's totals in the contract (hedge 'T' or 'B').
    std::function<PositionFigures(const std::string& user, const std::string& sign, const std::string& contract,
                                  char hedge)>
        positions;
  };
  struct Pushes {
    std::function<void(const korvane::TPositionPrices&)> positionPrices;
    std::function<void(const korvane::TContractPrices&)> contractPrices;
    std::function<void(const TStopPosition&)> stopPosition;
  };
  // Hands work to the pushes' thread (OnQuote's contract changes).
  using Defer = std::function<void(std::function<void()>)>;

  PricePushes(Sources sources, Pushes pushes, Defer defer)
      : sources_(std::move(sources)), pushes_(std::move(pushes)), defer_(std::move(defer)) {}
  // MarketFeed is not called at the end: the stand-in lives to process exit.

  void StartPositionPrices(const std::string& user, const std::string& sign, const std::string& contract,
                           std::uint8_t hedge);
  void StartContractPrices(const std::string& contract);
  // request: the 0x6520 request's 145 bytes.
  void StartStopPosition(const void* request);
  void End(Kind kind);

  // A quote of `contract` changed: its pushes go out again (on the pushes' thread).
  void OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) override;
  void OnContractChange(const std::string& contract);
  // A position of `user` in `contract` changed.
  void OnPositionChange(const std::string& user, const std::string& contract);

  // The records of the requests from the prices and position given.
  static korvane::TPositionPrices BuildPositionPrices(const korvane::TPositionPrices& request,
                                                      const PushPrices& prices, const PushPosition& position);
  static korvane::TContractPrices BuildContractPrices(const korvane::TContractPrices& request,
                                                      const PushPrices& prices);
  static TStopPosition BuildStopPosition(const TStopPosition& request, const PushPrices& prices,
                                         const PushPosition& position);

 private:
  // The request's fields of each kind, kept as its record with the request's part filled.
  struct Request {
    std::string user, sign, contract;
    char hedge = 0;
  };
  void Start(Kind kind, const Request& request);
  void Push(Kind kind);
  PushPrices PricesOf(const std::string& contract);
  PushPosition PositionOf(const Request& request, const PushPrices& prices);
  // Keeps the feed's subscriptions at one per contract pushed.
  void Watch(const std::string& contract, bool on);

  Sources sources_;
  Pushes pushes_;
  Defer defer_;
  bool running_[3] = {};
  Request requests_[3];
  korvane::TPositionPrices positionRequest_{};
  korvane::TContractPrices contractRequest_{};
  TStopPosition stopRequest_{};
  std::map<std::string, int> watched_;  // contract -> running pushes of it
};

}  // namespace standin
