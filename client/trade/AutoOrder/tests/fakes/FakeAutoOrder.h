// An AutoOrder for client plug-ins' tests: every operation of IAutoOrderAPI
// is traced with its main arguments ("SetCurrentUser 10001 S1",
// "ShowStopLossOpenWin 10001 SHFE|F|cu|2501", "ShowSpreadConfigWin 1", with
// the spread text when one is given: "ShowSpreadConfigWin 0 SPD|s|a|b"),
// and answers 0, false or nothing; the line-order records and alert prices
// are kept too, and GetPriceAlert answers a scripted alert. The option order panel's positions are
// scripted (SetOptionLegs) and its listener kept, to be called as the
// panel would (FireOptionListener).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "korvane/AutoOrderApi.h"
#include "korvane/PriceWatchApi.h"

namespace fakes {

class FakeAutoOrder {
 public:
  FakeAutoOrder();
  ~FakeAutoOrder();
  FakeAutoOrder(const FakeAutoOrder&) = delete;
  FakeAutoOrder& operator=(const FakeAutoOrder&) = delete;

  korvane::IAutoOrderAPI* Api();
  std::vector<std::string> Calls() const;

  // The records as sent, in order: "ShowStopLossOpenWin" (the 184-byte
  // account and contract), "InsertLineOrder" (200 bytes, its kind), "LineOrderOp" (180 bytes, its first number), "ModifyServerOrder"
  // (the 959-byte order row), "ShowTimedOrderWin" (the 457-byte position
  // row) and "ShowCloudStopLossWin" (170 bytes, its mode).
  struct RecordCall {
    std::string op;
    std::string bytes;
    int kind = 0;
  };
  std::vector<RecordCall> Records() const;
  // The price-alert calls with their prices: "AddPriceAlert" {price,
  // current}, "RemovePriceAlert" {price}, "MovePriceAlert" {old, new,
  // current}.
  struct AlertCall {
    std::string op, contract;
    std::vector<double> prices;
  };
  std::vector<AlertCall> AlertCalls() const;
  // GetPriceAlert answers 1 and this record for its contract (replacing an
  // earlier one); other contracts answer 0.
  void SetPriceAlert(const korvane::TPriceAlert& alert);
  // An alert of up to four prices (the rest unset).
  static korvane::TPriceAlert Alert(const std::string& contract, const std::vector<double>& prices, bool enabled);

  // GetOptionLegCount and GetOptionLegs answer these positions.
  void SetOptionLegs(const std::vector<korvane::TOptionLegPosition>& legs);
  static korvane::TOptionLegPosition Leg(const std::string& contract, int a, int b, int c, int d);
  // The listener last set (null when none or cleared).
  korvane::IOptionLegListener* OptionListener() const;
  // Calls the listener (when one is set) from the calling thread.
  void FireOptionListener();

 private:
  class Api_;
  std::unique_ptr<Api_> api_;
};

}  // namespace fakes
