// Strategy orders end to end: ClientLink against a real ServiceHost process
// whose SharedServices is the strategy fake. Requests go through the slots
// (or, for another part's request ids, through the link's framing), the
// server converts and forwards them, the fake records each call in a trace
// file, and its answers come back through the server to the subscribers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <korvane/StrategyOrderRecords.h>

#include "DataManager.h"
#include "HostedLink.h"
#include "StrategySpy.h"

namespace clientlink {
namespace {

using test::Bytes;

constexpr std::uint32_t kFakeRights = 0x00A5C3E1;  // what the fake's FunctionRights returns

std::string Hex(const Bytes& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

Bytes HostedPattern(std::size_t size, std::uint8_t seed) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 11 + seed);
  return b;
}

void PutText(Bytes& record, std::size_t offset, const char* text, std::size_t size) {
  std::memset(record.data() + offset, 0, size);
  std::memcpy(record.data() + offset, text, std::strlen(text));
}

korvane::TContractKey Key(const char* exchange, const char* commodity, const char* contract) {
  korvane::TContractKey k{};
  std::strncpy(k.ExchangeNo, exchange, sizeof k.ExchangeNo - 1);
  k.CommodityType = 'F';
  std::strncpy(k.CommodityNo, commodity, sizeof k.CommodityNo - 1);
  std::strncpy(k.ContractNo1, contract, sizeof k.ContractNo1 - 1);
  return k;
}

// An order request as the order windows fill it: user, contract text,
// direction, offset, price and quantity at their pipe offsets.
Bytes OrderRecord(std::size_t size, const char* user) {
  Bytes r = HostedPattern(size, 9);
  std::memset(r.data(), 0, 357);
  PutText(r, 0, user, 21);
  PutText(r, 42, "ZCE|F|AP|605", 101);
  r[144] = '1';
  r[167] = 'B';
  r[168] = 'O';
  const double price = 5120.5;
  std::memcpy(r.data() + 170, &price, 8);
  const std::uint32_t qty = 3;
  std::memcpy(r.data() + 178, &qty, 4);
  return r;
}

class StrategyOrdersHosted : public ::testing::Test {
 protected:
  void SetUp() override {
    traceFolder = test::MakeTempFolder("strategytrace");
    tracePath = traceFolder + "/trace.txt";
    ::setenv("KORVANE_TRADE_TRACE", tracePath.c_str(), 1);
    hosted = std::make_unique<test::HostedLink>(
        SERVICEHOST_FAKE_PLUGINS,
        std::map<std::string, std::string>{
            {"SharedServices", std::string(STRATEGY_FAKE_PLUGINS) + "/SharedServices/SharedServices.so"}});
    std::string why;
    ASSERT_TRUE(hosted->Connect(&why)) << why;
    link = &hosted->Link();
    spy.Subscribe(*link);
  }
  void TearDown() override {
    hosted.reset();
    ::unsetenv("KORVANE_TRADE_TRACE");
    test::RemoveTree(traceFolder);
  }
  // Waits for a line of the fake's trace that starts with `prefix`; the
  // whole line, or empty when none comes.
  std::string TraceLine(const std::string& prefix) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::kWaitMs);
    for (;;) {
      const std::string text = std::filesystem::exists(tracePath) ? test::ReadFile(tracePath) : "";
      const std::size_t at = text.find(prefix);
      if (at != std::string::npos) {
        const std::size_t stop = text.find('\n', at);
        if (stop != std::string::npos) return text.substr(at, stop - at);
      }
      if (std::chrono::steady_clock::now() > end) return "";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // Frames a request of the trade service on reply channel 5.
  std::uint32_t SendRaw(std::uint16_t id, const Bytes& body, std::uint16_t recordSize, std::uint8_t more = 0,
                        std::uint32_t sequence = 0) {
    std::uint32_t used = 0;
    EXPECT_EQ(link->Core().Send({.kind = 'T', .id = id, .pipe = 5, .body = body.data(),
                                 .bodySize = static_cast<std::uint32_t>(body.size()), .recordSize = recordSize,
                                 .recordCount = 1, .more = more, .sequence = sequence},
                                &used),
              0);
    return used;
  }

  std::string traceFolder;
  std::string tracePath;
  std::unique_ptr<test::HostedLink> hosted;
  TDataManagerApi* link = nullptr;
  test::StrategySpy spy;
};

TEST_F(StrategyOrdersHosted, ConditionOrderReachesSharedServicesAndItsAnswerCallsNobody) {
  const Bytes order = OrderRecord(429, "U1");
  ASSERT_EQ(link->InsertConditionOrder(order.data()), 0);
  EXPECT_EQ(TraceLine("SharedServices ConditionOrderInsert"),
            "SharedServices ConditionOrderInsert U1 605 B O 5120.5 3 " + Hex(Bytes(order.begin() + 357, order.end())));
  // 0x6101 comes back on the same pipe before the spread-order detail asked
  // next: when that detail arrives, the condition answer called nobody.
  std::uint32_t id = 0;
  ASSERT_EQ(link->Req6260(5, &id), 0);
  ASSERT_TRUE(spy.WaitCalls(1));
  EXPECT_EQ(spy.Calls(), 1u);
  EXPECT_EQ(spy.Spreads().size(), 1u);
}

TEST_F(StrategyOrdersHosted, OrderWithCheckAnswersComeBackToTheCallbacks) {
  Bytes ex = OrderRecord(437, "U2");
  const std::int32_t a = 4, b = 5;
  std::memcpy(ex.data() + 429, &a, 4);
  std::memcpy(ex.data() + 433, &b, 4);
  const std::uint32_t sendFlags = 0x30;
  std::memcpy(ex.data() + 361, &sendFlags, 4);
  const std::uint32_t exId = SendRaw(0x6150, ex, 437);
  EXPECT_EQ(TraceLine("SharedServices OrderInsertEx"), "SharedServices OrderInsertEx U2 4 5");
  ASSERT_TRUE(spy.WaitCalls(1));

  Bytes check = OrderRecord(447, "U3");
  const double value = 2.5;
  std::memcpy(check.data() + 439, &value, 8);
  const std::uint32_t checkId = SendRaw(0x6153, check, 447);
  ASSERT_TRUE(spy.WaitCalls(2));

  const auto orders = spy.Orders();
  ASSERT_EQ(orders.size(), 2u);
  EXPECT_FALSE(orders[0].check);
  EXPECT_EQ(orders[0].sequence, exId);
  EXPECT_EQ(orders[0].value, 7u);
  EXPECT_EQ(orders[0].text, "held");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(orders[0].record.data())), "U2");
  // The request as the service left it: flags and price echoed.
  ASSERT_GE(orders[0].record.size(), 437u);
  std::uint32_t echoedFlags = 0;
  double echoedPrice = 0;
  std::memcpy(&echoedFlags, orders[0].record.data() + 361, 4);
  std::memcpy(&echoedPrice, orders[0].record.data() + 170, 8);
  EXPECT_EQ(echoedFlags, 0x20u);
  EXPECT_EQ(echoedPrice, 42.5);
  EXPECT_TRUE(orders[1].check);
  EXPECT_EQ(orders[1].sequence, checkId);
  EXPECT_EQ(orders[1].value, 1u);
  EXPECT_EQ(orders[1].text, "checked");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(orders[1].record.data())), "U3");
}

TEST_F(StrategyOrdersHosted, RightsFromTheServerAreStoredBeforeTheCallbacksRun) {
  // The rights query the loading sends, then a push the fake makes when
  // asked through Req6120 (its first value is the new word).
  const Bytes zero(1, 0);
  SendRaw(0x6200, zero, 1);
  ASSERT_TRUE(spy.WaitCalls(1));
  const std::uint64_t value = (std::uint64_t{9} << 32) | 0x5150;
  ASSERT_EQ(link->Req6120(&value), 0);
  ASSERT_TRUE(spy.WaitCalls(2));
  EXPECT_EQ(TraceLine("SharedServices Op6120"), "SharedServices Op6120 20816 9");
  const auto rights = spy.RightsCalls();
  ASSERT_EQ(rights.size(), 2u);
  EXPECT_EQ(rights[0].word, kFakeRights);
  EXPECT_EQ(rights[0].readInside, kFakeRights);
  EXPECT_EQ(rights[1].word, 0x5150u);
  EXPECT_EQ(rights[1].readInside, 0x5150u);
  EXPECT_EQ(link->GetFunctionRights(), 0x5150u);
}

TEST_F(StrategyOrdersHosted, SpreadOrderDetailArrivesWholeOverItsLegFrames) {
  std::uint32_t id = 0;
  ASSERT_EQ(link->Req6260(42, &id), 0);
  ASSERT_TRUE(spy.WaitCalls(1));
  EXPECT_EQ(TraceLine("SharedServices SpreadOrderQry"), "SharedServices SpreadOrderQry 42");
  const auto spreads = spy.Spreads();
  ASSERT_EQ(spreads.size(), 1u);
  EXPECT_EQ(spreads[0].sequence, id);
  std::int32_t orderId;
  std::memcpy(&orderId, spreads[0].record.data() + 887, 4);
  EXPECT_EQ(orderId, 42);
  EXPECT_EQ(spreads[0].record[0], 0x5A);
  ASSERT_EQ(spreads[0].legs.size(), 250u);
  for (std::size_t i = 0; i < 250; ++i) {
    EXPECT_EQ(spreads[0].legs[i][0], static_cast<std::uint8_t>(i));
    EXPECT_EQ(spreads[0].legs[i][219], 0xEE);
  }
}

TEST_F(StrategyOrdersHosted, AutoOrder6236HeadBuiltByTheLinkIsReadByTheServer) {
  Bytes record = HostedPattern(145, 3);
  const korvane::TContractKey head = Key("ZCE", "AP", "605");
  std::memcpy(record.data(), &head, sizeof head);
  int ignored = 0;
  ASSERT_EQ(link->AutoOrderOp6236(&ignored, 2, record.data()), 0);
  // The link sends the head alone: the server finds no key behind it.
  EXPECT_EQ(TraceLine("SharedServices AutoOrder6236"),
            "SharedServices AutoOrder6236 ZCE|AP|605 " + std::string(160, '0') + " 0");
}

TEST_F(StrategyOrdersHosted, AutoOrder6236KeysAreGatheredOverFramesAtTheRecordStride) {
  // Two frames of one request, keys 80 bytes apart: the server keeps the
  // keys of both and the head of the last.
  constexpr std::uint16_t kStride = 80;
  auto frame = [&](const char* headContract, std::vector<korvane::TContractKey> keys) {
    korvane::TAutoOrder6236Body body{};
    body.HeadKey = Key("DCE", "I", headContract);
    body.KeyCount = static_cast<std::int32_t>(keys.size());
    Bytes bytes(korvane::AutoOrder6236KeyOffset(static_cast<std::uint32_t>(keys.size()), kStride), 0xCC);
    std::memcpy(bytes.data(), &body, sizeof body);
    for (std::uint32_t i = 0; i < keys.size(); ++i) {
      std::memcpy(bytes.data() + korvane::AutoOrder6236KeyOffset(i, kStride), &keys[i], sizeof keys[i]);
    }
    return bytes;
  };
  const std::uint32_t sequence = link->Core().NextSequence();
  SendRaw(korvane::kAutoOrder6236Id, frame("2505", {Key("DCE", "I", "2509"), Key("DCE", "I", "2601")}), kStride, 1,
          sequence);
  SendRaw(korvane::kAutoOrder6236Id, frame("2507", {Key("DCE", "I", "2605")}), kStride, 0, sequence);
  EXPECT_EQ(TraceLine("SharedServices AutoOrder6236"),
            "SharedServices AutoOrder6236 DCE|I|2507 " + std::string(160, '0') + " 3 2509 2601 2605");
}

TEST_F(StrategyOrdersHosted, OrderRecordsPassThroughToSharedServices) {
  Bytes deletion(25 + 12, 0);
  PutText(deletion, 0, "G1", 21);
  const std::int32_t n = 3;
  std::memcpy(deletion.data() + 21, &n, 4);
  const std::int32_t list[] = {7, 3, 7};  // a repeated id reaches SharedServices once
  std::memcpy(deletion.data() + 25, list, sizeof list);
  ASSERT_EQ(link->DeleteConditionOrders(deletion.data()), 0);
  EXPECT_EQ(TraceLine("SharedServices ConditionOrderDelete"), "SharedServices ConditionOrderDelete G1 3 7");

  Bytes modify = OrderRecord(362, "U4");
  const std::uint32_t orderId = 99;
  std::memcpy(modify.data() + 357, &orderId, 4);
  ASSERT_EQ(link->ModifyConditionOrder(modify.data()), 0);
  EXPECT_EQ(TraceLine("SharedServices ConditionOrderModify"), "SharedServices ConditionOrderModify 99");

  const Bytes autoOrder = HostedPattern(202, 1);
  ASSERT_EQ(link->InsertAutoOrder6210(autoOrder.data()), 0);
  EXPECT_EQ(TraceLine("SharedServices AutoOrder6210"), "SharedServices AutoOrder6210 " + Hex(autoOrder));

  const std::uint32_t spreadId = 77;
  ASSERT_EQ(link->CancelSpreadOrder(&spreadId), 0);
  EXPECT_EQ(TraceLine("SharedServices SpreadOrderCancel"), "SharedServices SpreadOrderCancel 77");
}

}  // namespace
}  // namespace clientlink
