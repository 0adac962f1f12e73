// simfront's side of a T2 stand-in session (greeting kind T2Quote): the
// access-router site query 338415 answered from the [T2] Sites setting,
// single (620001 "futu_code", issue 33100) and combination ("arbit_code",
// issue 33102) subscriptions and their cancels (620002), and pushes 620003
// of the subscribed contracts from the market's price states. The control
// commands t2-front-request (a 620000 request to every T2 session; answers
// "OK <sessions>") and t2-front-answers ("OK <answers received>") check that
// clients answer the front's requests.
#pragma once
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "MarketSource.h"
#include "Wire.h"

namespace simfront {

class T2Session : public PriceListener {
 public:
  // sites: "host:port" texts separated by commas.
  T2Session(std::shared_ptr<sim::Connection> connection, MarketSource& market, std::string sites);
  ~T2Session() override;
  void Handle(const sim::Frame& frame);
  void OnPrices(const PriceUpdate* updates, size_t count) override;
  // The answer to a control line, or empty when the line is not ours.
  static std::string Control(const std::string& line);

 private:
  void Push(const std::string& instrumentId, const PriceState& state);
  void FrontRequest();

  std::shared_ptr<sim::Connection> connection_;
  MarketSource& market_;
  std::string sites_;
  std::mutex mutex_;
  std::set<std::string> subscribed_;
  int listener_ = -1;
};

}  // namespace simfront
