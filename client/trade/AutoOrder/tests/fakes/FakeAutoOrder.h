// An AutoOrder for client plug-ins' tests: every operation of IAutoOrderAPI
// is traced with its main arguments ("SetCurrentUser 10001 S1",
// "ShowStopLossOpenWin 10001 SHFE|F|cu|2501", "ShowSpreadConfigWin 1", with
// the spread text when one is given: "ShowSpreadConfigWin 0 SPD|s|a|b"),
// and answers 0, false or nothing. The option order panel's positions are
// scripted (SetOptionLegs) and its listener kept, to be called as the
// panel would (FireOptionListener).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "korvane/AutoOrderApi.h"

namespace fakes {

class FakeAutoOrder {
 public:
  FakeAutoOrder();
  ~FakeAutoOrder();
  FakeAutoOrder(const FakeAutoOrder&) = delete;
  FakeAutoOrder& operator=(const FakeAutoOrder&) = delete;

  korvane::IAutoOrderAPI* Api();
  std::vector<std::string> Calls() const;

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
