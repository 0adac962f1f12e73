// ClientLink linked to a real ServiceHost whose MarketFeed, AccessGateway and
// SharedServices are the real plug-ins (the other plug-ins the do-nothing
// fakes), the quote source fed by simfront's quote and history servers on
// ephemeral ports with its fixed test instruments and the market stepped
// by hand ("tick"). Everything lives in a temporary folder of its own.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "HostedLink.h"
#include "SimQuoteServer.h"

namespace clientlink::test {

class RealFeedLink {
 public:
  static std::string FixedMarket() {
    return "[Market]\nInstruments=" + std::string(KORVANE_DIST) + "/config/simfront/instruments-fixed.csv\nTickMs=86400000\n";
  }
  // marketSettings: simfront's [Market] section (by default the fixed test
  // instruments, stepped by hand); simfrontArgs: more of its arguments.
  explicit RealFeedLink(std::string marketSettings = FixedMarket(), std::vector<std::string> simfrontArgs = {});
  ~RealFeedLink();
  RealFeedLink(const RealFeedLink&) = delete;
  RealFeedLink& operator=(const RealFeedLink&) = delete;

  // Starts simfront and ServiceHost, runs the access sequence and waits for
  // OnStateChange(10); false with the reason in *why.
  bool Start(std::string* why);
  HostedLink& Hosted() { return *hosted_; }
  TDataManagerApi& Link() { return hosted_->Link(); }
  mftest::SimQuoteServer& Sim() { return *sim_; }

 private:
  std::string folder_;
  std::string marketSettings_;
  std::vector<std::string> simfrontArgs_;
  std::unique_ptr<mftest::SimQuoteServer> sim_;
  std::unique_ptr<HostedLink> hosted_;
};

}  // namespace clientlink::test
