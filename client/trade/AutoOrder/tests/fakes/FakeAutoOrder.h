// An AutoOrder for client plug-ins' tests: every operation of IAutoOrderAPI
// is traced with its main arguments ("SetCurrentUser 10001 S1",
// "ShowStopLossOpenWin 10001 SHFE|F|cu|2501", "ShowSpreadConfigWin 1", with
// the spread text when one is given: "ShowSpreadConfigWin 0 SPD|s|a|b"),
// and answers 0, false or nothing.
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

 private:
  class Api_;
  std::unique_ptr<Api_> api_;
};

}  // namespace fakes
