// A real ServiceHost started from a temporary installation with the trade
// fakes as its plug-ins, and this test as its client over the real pipes:
// answers arrive on channel 1, trade notifications on 2 ('T'), table
// notifications on 3 ('R'), price alerts on 6 ('Q'), the fixed answers on 4.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <platform/Pipe.h>
#include <platform/Process.h>
#include <platform/Sync.h>

#include "TestSupport.h"

namespace servicehost::tradetest {

constexpr int kWaitMs = 20000;
constexpr uint32_t kAnswerChannel = 1;
constexpr uint32_t kTradeChannel = 2;
constexpr uint32_t kTableChannel = 3;
constexpr uint32_t kFixedChannel = 4;
constexpr uint32_t kQuoteChannel = 6;

using test::ReplyPipe;

std::vector<uint8_t> Bytes(const void* data, size_t size);
template <class T>
std::vector<uint8_t> BodyOf(const T& record) {
  return Bytes(&record, sizeof(record));
}
template <class T>
T At(const std::vector<uint8_t>& frame, size_t bodyOffset) {
  T value{};
  if (frame.size() >= 31 + bodyOffset + sizeof(T)) std::memcpy(&value, frame.data() + 31 + bodyOffset, sizeof(T));
  return value;
}
std::string TextAt(const std::vector<uint8_t>& frame, size_t bodyOffset);
// Header fields by value (a packed field cannot bind to a reference).
inline uint16_t CountOf(const std::vector<uint8_t>& f) { return test::HeaderOf(f).RecordCount; }
inline uint16_t SizeOf(const std::vector<uint8_t>& f) { return test::HeaderOf(f).RecordSize; }
inline uint8_t MoreOf(const std::vector<uint8_t>& f) { return test::HeaderOf(f).MoreFollows; }
inline int32_t ErrorOf(const std::vector<uint8_t>& f) { return test::HeaderOf(f).ErrorCode; }
inline uint32_t ChannelOf(const std::vector<uint8_t>& f) { return test::HeaderOf(f).Channel; }
inline char KindOf(const std::vector<uint8_t>& f) { return test::HeaderOf(f).Kind; }
template <size_t N>
void Put(char (&field)[N], const char* text) {
  std::snprintf(field, N, "%s", text);
}

class TradeHost : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Sets a variable for the ServiceHost about to start (cleared afterwards).
  void Env(const char* name, const std::string& value);
  // Installs the plug-ins, starts ServiceHost, opens the session and
  // registers the reply channels.
  void Start(const char* product = "korvane v9.5");
  void Send(const std::vector<uint8_t>& frame);
  // A 'T' request from this client on the answer channel (or another).
  void Request(uint16_t id, std::vector<uint8_t> body, uint32_t sequence = 1, uint32_t channel = kAnswerChannel,
               uint16_t recordCount = 1);
  template <class T>
  void Request(uint16_t id, const T& record, uint32_t sequence = 1, uint32_t channel = kAnswerChannel) {
    Request(id, BodyOf(record), sequence, channel);
  }
  // Lets the fake hub report an event (see FakeNativeGateway.cpp).
  void Emit(const char* event);
  // Waits until every request sent before on the order-entry queue (or the
  // trade queue) has been served.
  void SyncOrderEntry();
  void SyncTradeQueue();
  // Every frame up to and including the first with MoreFollows 0.
  std::vector<std::vector<uint8_t>> ReadList(ReplyPipe& pipe);
  std::string Trace();
  std::string ServerLog();

  std::string pipes, root, serverFolder, trace;
  // Where TradeLedger is installed from (its fake unless a test names the
  // real plug-in's folder).
  std::string ledgerFrom = TRADE_FAKE_PLUGINS;
  uint32_t pid = 0;
  std::unique_ptr<platform::Process> host;
  std::unique_ptr<platform::PipeConnection> manager;
  std::unique_ptr<ReplyPipe> answers, notices, tables, fixed, quotes;
  std::vector<std::string> envNames;
  uint32_t syncSequence = 0x7000;
};

}  // namespace servicehost::tradetest
