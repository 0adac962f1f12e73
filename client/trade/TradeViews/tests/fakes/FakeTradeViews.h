// A TradeViews for client plug-ins' tests: every view it makes is a hidden
// control that records the messages it is sent; the ladder's callback is
// kept so that a test can click; FundSummaryText answers the scripted text.
// Every factory call is traced ("CreateView 18", "DestroyView 18",
// "ShowSpreadHoldModify <contract>"). The fake must outlive the views it
// made (their controls are freed by their parents).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvane/TradeViewsApi.h"

namespace fakes {

class FakeTradeViews {
 public:
  struct Message {
    int viewType;
    unsigned int msg;
    std::int64_t data, object;
    // 1242 with a row: the row's leading text; 1525 with a filter: its
    // "account|contract"; copied at the call.
    std::string key;
  };

  FakeTradeViews();
  ~FakeTradeViews();
  FakeTradeViews(const FakeTradeViews&) = delete;
  FakeTradeViews& operator=(const FakeTradeViews&) = delete;

  korvane::ITradeViews* Api();
  std::vector<std::string> Calls() const;
  // Messages sent to the views, in order.
  std::vector<Message> Messages() const;
  // The size messages the views got, "<type> <w>x<h>" in order.
  std::vector<std::string> Sizes() const;
  // The callback and the last view made of the ladder type (13), null before.
  korvane::GridClickCallback LadderCallback() const;
  // Text written by FundSummaryText (cut to the caller's room); "{row0}" in
  // it stands for the row's first byte as a number.
  void ScriptFundSummary(const std::wstring& text);
  // Types for which CreateView answers null.
  void RefuseType(int viewType);

 private:
  class Api_;
  std::unique_ptr<Api_> api_;
};

}  // namespace fakes
