// A real ServiceHost in a temporary installation that loads the real
// AccessGateway and SharedServices stand-ins,
// a MarketFeed that checks quote logins with AccessGateway, and the host's
// quote and trade fakes for the other plug-ins; this test is its client over
// the real pipes (channels as in QuoteHost).
#pragma once
#include <string>

#include "QuoteHostFixture.h"

namespace shelltest {

using servicehost::quotetest::Frame;
using servicehost::quotetest::kAccessChannel;
using servicehost::quotetest::kQuoteChannel;
using servicehost::quotetest::kRequestChannel;
using servicehost::quotetest::kTradeChannel;
using servicehost::quotetest::TextBody;

class StandInHost : public servicehost::quotetest::QuoteHost {
 protected:
  // Stages the shipped settings of the stand-ins, then lets the test change
  // them before StartHost.
  void SetUp() override;
  void StartHost(uint8_t quoteSourceType = 0);

  // Replaces a settings file of a stand-in (folder config/<plugIn>).
  void WriteConfig(const char* plugIn, const char* name, const std::string& text);
  // The stand-in's log file (log/<plugIn>.log).
  std::string PlugInLog(const char* plugIn);
  // The next frame with this id on the channel; frames of other ids are
  // skipped. Empty when none comes.
  Frame ReadId(uint32_t channel, uint16_t id);
};

}  // namespace shelltest
