// Every quote-side request, sent with a body far shorter than its records
// and with record counts far beyond it, leaves ServiceHost serving: nothing
// is read outside the frame (the test runs under AddressSanitizer) and the
// requests that follow are answered.
#include "QuoteHostFixture.h"
#include "fakes/FakeQuoteData.h"

namespace servicehost::quotetest {
namespace {

constexpr uint32_t kDroppedChannel = 9;  // no reply pipe: answers are dropped

struct Ids {
  char kind;
  std::vector<uint16_t> ids;
};

TEST_F(QuoteHost, ShortBodiesAndImpossibleCountsAreHandledSafely) {
  Start({"MarketFeed", "AccessGateway", "QuoteHub", "SettingsStore", "PriceWatch", "SharedServices"});
  const Ids all[] = {
      {'A', {0x2001, 0x2004, 0x2006, 0x2011, 0x2031, 0x2035, 0x2041, 0x2045, 0x2051, 0x2061, 0x2072, 0x2081, 0x2085,
             0x2087, 0x208A}},
      {'Q', {0x1001, 0x1005, 0x1033, 0x1035, 0x1201, 0x1206, 0x1211}},
      {'Q', {0x1003, 0x1007, 0x1011, 0x1021, 0x1023, 0x1031, 0x1037, 0x103A, 0x1041, 0x1043, 0x1045, 0x1047, 0x1051,
             0x1061, 0x1071, 0x1081, 0x1091, 0x10B1, 0x10C1, 0x1204, 0x1214, 0x1221, 0x1223, 0x1225}},
      {'Q', {0x5000, 0x5002, 0x5004, 0x5006, 0x5008, 0x500A, 0x5010, 0x5012, 0x5100, 0x5102, 0x5200, 0x5300, 0x5302,
             0x5304, 0x5306, 0x5308, 0x530A, 0x530C, 0x530E, 0x5400, 0x5405, 0x5500, 0x5504, 0x5506, 0x5600, 0x5A00,
             0x5A02, 0x5A04, 0x5A10, 0x5A12, 0x5A15, 0x5A17, 0x5A19, 0x5A20, 0x5B00, 0x5B02, 0x5B04, 0x5B06, 0x5B08,
             0x5B0A, 0x5B0C, 0x5B0E, 0x5B10, 0x5B12}},
      {'T', {0x6000, 0x6002, 0x6010, 0x6020, 0x6050, 0x6052, 0x6054, 0x6060, 0x6070, 0x6072, 0x6080, 0x6090, 0x60A0,
             0x60A2, 0x60A4, 0x60B0, 0x60B2, 0x60C0, 0x6100, 0x6102, 0x6104, 0x610E, 0x6110, 0x6120, 0x6140, 0x6157,
             0x6241, 0x6243, 0x6263, 0x6265, 0x6500, 0x6510, 0x6520, 0x6530, 0x6533, 0x6540, 0x6543, 0x6550, 0x6800,
             0x6802, 0x6580}},
  };
  const std::vector<std::vector<uint8_t>> bodies = {{}, {'5'}, std::vector<uint8_t>(30, 0xFF)};
  std::vector<uint8_t> batch;
  for (const Ids& group : all) {
    for (uint16_t id : group.ids) {
      for (const auto& body : bodies) {
        for (uint16_t count : {uint16_t{1}, uint16_t{0xFFFF}}) {
          auto frame = test::MakeFrame({.kind = group.kind, .id = id, .sequence = 1, .pid = pid,
                                        .channel = kDroppedChannel, .recordSize = 0xFFFF, .recordCount = count,
                                        .body = body});
          batch.insert(batch.end(), frame.begin(), frame.end());
        }
      }
    }
  }
  SendRaw(batch);
  // One answered request per queue, after the malformed ones.
  Send('A', 0x2087, TextBody("w", 22), 22);
  EXPECT_EQ(Read(kRequestChannel).header.ProtocolId, 0x2088);
  Send('Q', 0x1033, TextBody(quotefake::ContractNo(0), 101), 101);
  EXPECT_EQ(Read(kRequestChannel).header.ProtocolId, 0x1034);
  Send('Q', 0x1011, {0}, 1);
  EXPECT_EQ(Read(kRequestChannel).header.ProtocolId, 0x1012);
  Send('T', 0x6022, {0}, 1);
  EXPECT_EQ(Read(kRequestChannel).header.ProtocolId, 0x6023);
  EXPECT_TRUE(host->IsRunning());
}

}  // namespace
}  // namespace servicehost::quotetest
