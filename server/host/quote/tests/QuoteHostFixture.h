// A real ServiceHost started from a temporary installation with the quote
// fakes as its plug-ins, and this test as its client over the real pipes:
// the session is opened and the notification channels A 1, Q 2, U 3 and T 4
// are registered before each test body runs.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <platform/Pipe.h>
#include <platform/Process.h>
#include <platform/Sync.h>

#include "TestSupport.h"

namespace servicehost::quotetest {

inline constexpr int kWaitMs = 20000;
inline constexpr uint32_t kAccessChannel = 1, kQuoteChannel = 2, kChartChannel = 3, kTradeChannel = 4;
inline constexpr uint32_t kRequestChannel = 5;  // where the tests ask for their answers

using test::ReplyPipe;

// The header fields of a received frame, unpacked (gtest binds references).
struct Header {
  uint32_t Length = 0;
  char Kind = 0;
  uint16_t ProtocolId = 0;
  uint32_t Sequence = 0;
  uint32_t ClientProcessId = 0;
  uint32_t Channel = 0;
  uint8_t MoreFollows = 0;
  uint16_t RecordSize = 0;
  uint16_t RecordCount = 0;
  int32_t ErrorCode = 0;
};

// Header fields and body bytes of a received frame.
struct Frame {
  std::vector<uint8_t> bytes;
  Header header;
  bool empty() const { return bytes.empty(); }
  const uint8_t* body() const { return bytes.data() + 31; }
  uint32_t bodySize() const { return bytes.size() > 31 ? static_cast<uint32_t>(bytes.size() - 31) : 0; }
  template <class T>
  T At(uint32_t offset) const {
    T value{};
    if (offset + sizeof(T) <= bodySize()) std::memcpy(&value, body() + offset, sizeof(T));
    return value;
  }
  std::string Text(uint32_t offset) const {
    if (offset >= bodySize()) return {};
    const char* p = reinterpret_cast<const char*>(body() + offset);
    return std::string(p, strnlen(p, bodySize() - offset));
  }
};

class QuoteHost : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Plug-ins: the quote fakes by name (MarketFeed, QuoteHub, SettingsStore,
  // PriceWatch, AccessGateway, SharedServices); TradeLedger and NativeGateway
  // come from the host's own fakes. quoteSourceType goes into the access.
  void Start(std::initializer_list<const char*> quoteFakes, uint8_t quoteSourceType = 0);

  // Sends a request frame on the manager pipe.
  void Send(char kind, uint16_t id, const std::vector<uint8_t>& body, uint16_t recordSize = 0,
            uint16_t recordCount = 1, uint32_t sequence = 0, uint8_t moreFollows = 0, uint32_t length = 0);
  void SendRaw(const std::vector<uint8_t>& frame);
  // Next frame on a channel (the reply pipe is created on first use).
  Frame Read(uint32_t channel, int waitMs = kWaitMs);
  // Frames of one answer up to the one with MoreFollows 0.
  std::vector<Frame> ReadAll(uint32_t channel);

  std::string Trace();
  bool TraceHas(const std::string& line);
  // Waits until the fakes' trace holds the line.
  bool WaitTrace(const std::string& line);
  std::string ServerLog();

  std::string pipes, root, serverFolder, tracePath;
  uint32_t pid = 0;
  uint32_t sequence = 1000;
  std::unique_ptr<platform::Process> host;
  std::unique_ptr<platform::PipeConnection> manager;
  std::map<uint32_t, std::unique_ptr<ReplyPipe>> replies;
};

std::vector<uint8_t> Bytes(const void* data, size_t n);
std::vector<uint8_t> TextBody(const std::string& text, size_t size);

}  // namespace servicehost::quotetest
