// A real ServiceHost started from a temporary installation with the real
// PriceWatch, the shared MarketFeed fake and the host's fakes for the other
// plug-ins; this test is its client over the real pipes. Answers come back
// on the request channel 5, PriceWatch's pushes on the 'U' channel 3.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <FakeMarketFeedControl.h>
#include <korvane/PriceWatchApi.h>
#include <platform/Pipe.h>
#include <platform/Process.h>

#include "TestSupport.h"

namespace pricewatch::test {

inline constexpr int kWaitMs = 20000;
inline constexpr uint32_t kPushChannel = 3, kRequestChannel = 5;

struct Frame {
  std::vector<uint8_t> bytes;
  uint16_t id = 0;
  uint16_t recordCount = 0;
  uint16_t recordSize = 0;
  uint8_t moreFollows = 0;
  int32_t errorCode = 0;
  bool empty() const { return bytes.empty(); }
  const uint8_t* body() const { return bytes.data() + 31; }
  uint32_t bodySize() const { return bytes.size() > 31 ? static_cast<uint32_t>(bytes.size() - 31) : 0; }
};

// The UTF-8 form of a zero-terminated UTF-16 field.
std::string Utf16Field(const uint8_t* field, size_t units);

class PriceWatchHost : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts ServiceHost (again, on the same installation) and opens the session.
  void StartHost();
  // Logs out, so that the plug-ins are unloaded, and waits for the process.
  void StopHost();

  void Send(uint16_t id, const std::vector<uint8_t>& body, uint16_t recordSize, uint16_t recordCount = 1);
  Frame Read(uint32_t channel, int waitMs = kWaitMs);
  std::vector<Frame> ReadAll(uint32_t channel);

  // Sends the alert and returns the echo's ErrorCode (-1 without an echo).
  int32_t AddAlert(const korvane::TPriceAlert& alert);
  std::vector<korvane::TPriceAlert> QueryAlerts();
  std::vector<korvane::TAlertMessage> QueryMessages(std::vector<Frame>* frames = nullptr);
  // A quote through the fake, returned once it has been handed to PriceWatch.
  void Quote(const std::string& line);
  // The pushes that have reached channel 3 since the last drain: a reference
  // price of the marker contract is asked for and every frame before its
  // answer is returned.
  std::vector<Frame> DrainPushes();

  std::string Log();
  bool WaitLog(const std::string& text);

  // A new alert: every condition unset, Enabled 1, repeating.
  static korvane::TPriceAlert NewAlert(const std::string& contract);

  std::string pipes, root, serverFolder, fakeFolder;
  uint32_t pid = 0;
  uint32_t sequence = 1000;
  std::unique_ptr<korvane::testing::FakeMarketFeedControl> feed;
  std::unique_ptr<platform::Process> host;
  std::unique_ptr<platform::PipeConnection> manager;
  std::map<uint32_t, std::unique_ptr<servicehost::test::ReplyPipe>> replies;
  static constexpr const char* kMarker = "SHFE|F|CU|2409";
};

}  // namespace pricewatch::test
