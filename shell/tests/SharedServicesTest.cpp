// SharedServices loaded by a real ServiceHost: condition orders stored,
// changed, deleted and listed; order checks; spread orders; the forwarded
// requests pushed back on the trade channel.
#include <atomic>
#include <cmath>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <korvane/ExtendedPipeRecords.h>
#include <korvane/OptionMath.h>
#include <korvane/PipeRecords.h>
#include <korvane/SharedServicesApi.h>

#include "CloudTls.h"
#include "SimFrontProcess.h"
#include "StandInHost.h"
#include "probe/SpreadOrderSample.h"

namespace shelltest {
namespace {

using servicehost::quotetest::Bytes;

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

korvane::TOrderInsertReq Order(int32_t qty, double price, char direct = 'B') {
  korvane::TOrderInsertReq o{};
  std::strcpy(o.UserNo, "10001");
  std::strcpy(o.Sign, "SIM");
  std::strcpy(o.ContractNo, "ZCE|F|SR|2309");
  o.OrderType = '1';
  o.Direct = direct;
  o.Offset = 'O';
  o.Hedge = 'T';
  o.OrderPrice = price;
  o.OrderQty = qty;
  return o;
}

class SharedServicesTest : public StandInHost {
 protected:
  // ConditionOrderInsertReq 0x6100: the order and a 72-byte condition part.
  Frame InsertCondition(const korvane::TOrderInsertReq& order, uint8_t pattern) {
    std::vector<uint8_t> body = Bytes(&order, sizeof(order));
    body.resize(429, pattern);
    Send('T', 0x6100, body, 429);
    return ReadId(kRequestChannel, 0x6101);
  }
  // The condition orders listed by 0x621C, ended by the next answer (a
  // query with no order gets no answer at all).
  std::vector<std::vector<uint8_t>> ListConditions() {
    Send('T', 0x621C, {0}, 1);
    Send('T', 0x6200, {0}, 1);
    std::vector<std::vector<uint8_t>> rows;
    for (;;) {
      const Frame f = Read(kRequestChannel);
      if (f.empty() || f.header.ProtocolId != 0x621D) {
        EXPECT_EQ(f.header.ProtocolId, 0x6201);
        return rows;
      }
      EXPECT_EQ(f.header.RecordSize, 450);
      for (uint32_t i = 0; i < f.header.RecordCount; ++i) {
        rows.emplace_back(f.body() + 450 * i, f.body() + 450 * (i + 1));
      }
    }
  }
  int32_t Delete(const std::vector<int32_t>& ids) {
    std::vector<uint8_t> body(25 + 4 * ids.size(), 0);
    const uint32_t n = static_cast<uint32_t>(ids.size());
    std::memcpy(body.data() + 21, &n, 4);
    std::memcpy(body.data() + 25, ids.data(), 4 * ids.size());
    Send('T', 0x6104, body, 29);
    const Frame answer = ReadId(kRequestChannel, 0x6105);
    EXPECT_EQ(answer.header.RecordSize, 205);
    return answer.At<int32_t>(0);
  }
  int32_t Modify(uint32_t id, const korvane::TOrderInsertReq& order) {
    std::vector<uint8_t> body = Bytes(&order, sizeof(order));
    body.resize(362, 0);
    std::memcpy(body.data() + 357, &id, 4);
    Send('T', 0x6102, body, 362);
    const Frame answer = ReadId(kRequestChannel, 0x6103);
    EXPECT_EQ(answer.header.RecordSize, 213);
    return answer.At<int32_t>(0);
  }
};

template <class T>
T At(const std::vector<uint8_t>& row, size_t offset) {
  T value{};
  std::memcpy(&value, row.data() + offset, sizeof(T));
  return value;
}
std::string TextAt(const std::vector<uint8_t>& row, size_t offset) {
  return std::string(reinterpret_cast<const char*>(row.data() + offset));
}

// Condition orders are the order cloud's: without its service link (no
// cloud listens on the shipped port here) one is refused with a text and
// nothing is listed; changes and cancels of order ids go to the hub.
TEST_F(SharedServicesTest, ConditionOrdersGoToTheCloudAndOtherwiseAreRefused) {
  StartHost();
  const Frame first = InsertCondition(Order(2, 5600.0), 0xC1);
  ASSERT_EQ(first.header.ProtocolId, 0x6101);
  EXPECT_EQ(first.At<int32_t>(0), 1);
  EXPECT_EQ(first.Text(4), Utf8(u8"云端服务未连接"));
  EXPECT_EQ(first.At<uint32_t>(205), 0u);  // no ids
  EXPECT_TRUE(ListConditions().empty());
  EXPECT_EQ(Modify(999, Order(7, 5590.0)), 1);  // the hub has no order 999
  EXPECT_EQ(Delete({4242}), 1);
  EXPECT_NE(PlugInLog("SharedServices").find("condition order - of 10001 with"), std::string::npos);
}

TEST_F(SharedServicesTest, AnOrderWithoutQuantityIsRefusedWithAText) {
  StartHost();
  const Frame answer = InsertCondition(Order(0, 5600.0), 0);
  EXPECT_EQ(answer.At<int32_t>(0), 1);
  EXPECT_EQ(answer.Text(4), Utf8(u8"委托数量必须大于0"));
  EXPECT_EQ(answer.At<uint32_t>(205), 0u);
  EXPECT_EQ(answer.header.Length, 240u);
  EXPECT_TRUE(ListConditions().empty());
}

TEST_F(SharedServicesTest, OrderChecksEchoTheOrderOrRefuseIt) {
  StartHost();
  struct Case {
    int32_t qty;
    char direct;
    int32_t result;
    std::string text;  // UTF-8, as the answer carries it
  };
  const Case cases[] = {{4, 'B', 0, ""}, {0, 'B', 1, Utf8(u8"委托数量必须大于0")}, {4, 'X', 1, Utf8(u8"买卖方向无效")}};
  for (const Case& c : cases) {
    const auto order = Order(c.qty, 5600.5, c.direct);
    std::vector<uint8_t> body = Bytes(&order, 357);
    body.resize(447, 0);
    Send('T', 0x6153, body, 447);
    const Frame answer = ReadId(kRequestChannel, 0x6154);
    ASSERT_EQ(answer.header.RecordSize, 652);
    EXPECT_EQ(answer.At<int32_t>(447), c.result) << c.qty;
    EXPECT_EQ(answer.Text(451), c.text);
    EXPECT_EQ(answer.At<double>(170), 5600.5);
    EXPECT_EQ(answer.At<int32_t>(178), c.qty);
    EXPECT_EQ(answer.body()[167], c.direct);
  }
  std::vector<uint8_t> stop(441, 0);
  const auto stopOrder = Order(2, 5600.0);
  std::memcpy(stop.data() + 1, &stopOrder, 357);
  Send('T', 0x610A, stop, 441);
  const Frame stopAnswer = ReadId(kRequestChannel, 0x610B);
  EXPECT_EQ(stopAnswer.header.RecordSize, 646);
  EXPECT_EQ(stopAnswer.At<int32_t>(441), 0);
  EXPECT_EQ(stopAnswer.At<int32_t>(179), 2);

  // A request without extension flags is placed at once through the hub.
  const auto exOrder = Order(3, 5600.0);
  std::vector<uint8_t> ex = Bytes(&exOrder, 357);
  ex.resize(437, 0);
  Send('T', 0x6150, ex, 437);
  const Frame exAnswer = ReadId(kRequestChannel, 0x6151);
  EXPECT_EQ(exAnswer.header.RecordSize, 642);
  EXPECT_EQ(exAnswer.At<int32_t>(437), 0);
  EXPECT_TRUE(WaitTrace("NativeGateway InsertOrder 7001 10001 1 B O 5600.0000 3"));
}

// The extended order request as the click panels send it: checked with 0x10
// (never placed), echoed with 0x20, placed with neither; closes asking for
// it priced from the quote.
class ExtendedOrderTest : public SharedServicesTest {
 protected:
  struct Request {
    char type = '2';
    double price = 5601.0;
    int32_t qty = 3;
    uint32_t sendFlags = 0x10;
    uint32_t orderFlags = 0;
    char offset = 'O';
    char direct = 'B';
    char strategy = 'N';
    uint32_t rule = 4;
    char way = 'k';
  };
  Frame Insert(const Request& r) {
    korvane::TOrderInsertReq o = Order(r.qty, r.price, r.direct);
    o.OrderType = r.type;
    o.Offset = r.offset;
    o.StrategyType = r.strategy;
    o.OrderWay = r.way;
    std::vector<uint8_t> body = Bytes(&o, 357);
    body.resize(437, 0);
    std::memcpy(body.data() + 357, &r.orderFlags, 4);
    std::memcpy(body.data() + 361, &r.sendFlags, 4);
    std::memcpy(body.data() + 429, &r.rule, 4);
    Send('T', 0x6150, body, 437, 1, ++sequence);
    return ReadId(kRequestChannel, 0x6151);
  }
  size_t Placed() {
    const std::string trace = Trace();
    size_t n = 0;
    for (size_t at = trace.find("NativeGateway InsertOrder"); at != std::string::npos;
         at = trace.find("NativeGateway InsertOrder", at + 1))
      ++n;
    return n;
  }
  void TearDown() override {
    ::unsetenv("SHELL_FAKE_QUOTE");
    ::unsetenv("SHELL_FAKE_QUOTE_FILE");
    ::unsetenv("KORVANE_FAKE_FILLS");
    ::unsetenv("KORVANE_FAKE_COVER_MODE");
    SharedServicesTest::TearDown();
  }
  // 0x6530 for a panel's tag.
  void Subscribe(const char* tag, const char* contract, const char* user = "10001") {
    std::vector<uint8_t> body(169, 0);
    std::memcpy(body.data(), tag, std::strlen(tag));
    std::memcpy(body.data() + 21, user, std::strlen(user));
    std::memcpy(body.data() + 42, "SIM", 3);
    std::memcpy(body.data() + 63, contract, std::strlen(contract));
    body[164] = 'T';
    Send('T', 0x6530, body, 169);
  }
  Frame NextData() { return ReadId(kTradeChannel, 0x6532); }
  // 0x6570 or 0x6572, taken before the next order: ServiceHost serves them
  // on its settings queue and the orders on its trade queue, so the test
  // waits for the settings queue's answer to a request sent after it (a
  // condition-order delete of no id).
  void AskForNotices(uint16_t id) {
    Send('T', id, {}, 0);
    Send('T', 0x6104, std::vector<uint8_t>(25, 0), 25);
    EXPECT_FALSE(ReadId(kRequestChannel, 0x6105).empty()) << "the settings queue did not answer";
  }
};

TEST_F(ExtendedOrderTest, ChecksEchoesAndPlacesByTheSendFlags) {
  WriteConfig("SharedServices", "SharedServices.pub", "[SharedServices]\nFunctionRights=0xFFFFFFFF\nWarnQty=5\n");
  // last 5600, bid 5599, ask 5602
  ::setenv("SHELL_FAKE_QUOTE", "ZCE|F|SR|2309;5600;5599;5602", 1);
  StartHost();
  struct Case {
    const char* name;
    Request request;
    int32_t code;
    uint32_t echoedFlags;
    const char* textPart;  // UTF-8, in the answer's text
    char echoedType;
    double echoedPrice;
    uint32_t echoedRule;
    const char* placed;    // the hub's trace line, or null
  };
  // QuantLink's position sync as it sends its orders: way 'S', order flags
  // 0x80, strategy 'D', no price.
  const auto syncOrder = [](uint32_t kind, uint32_t sendFlags, char offset, char direct, char type = '2') {
    return Request{.type = type, .price = 0, .sendFlags = sendFlags, .orderFlags = 0x80, .offset = offset,
                   .direct = direct, .strategy = 'D', .rule = kind, .way = 'S'};
  };
  const Case cases[] = {
      {"check passes", {}, 0, 0x00, "", '2', 5601.0, 4, nullptr},
      {"check with confirmation keeps 0x20", {.sendFlags = 0x30}, 0, 0x20, "", '2', 5601.0, 4, nullptr},
      {"confirmation alone is echoed", {.sendFlags = 0x20}, 0, 0x20, "", '2', 5601.0, 4, nullptr},
      {"above WarnQty asks", {.qty = 6}, 2, 0x10, "6", '2', 5601.0, 4, nullptr},
      {"the final send places it", {.qty = 6, .sendFlags = 0}, 0, 0, "", '2', 5601.0, 4,
       "NativeGateway InsertOrder 7001 10001 2 B O 5601.0000 6"},
      {"limit at 0", {.price = 0}, 1, 0x10, "\xe4\xbb\xb7\xe6\xa0\xbc", '2', 0, 4, nullptr},
      {"limit stop", {.type = '4'}, 1, 0x10, " 4", '4', 5601.0, 4, nullptr},
      // A condition order (grid kinds 3, 4) goes on to the hub, which holds it in the cloud.
      {"strategy D passes the check", {.strategy = 'D'}, 0, 0x00, "", '2', 5601.0, 4, nullptr},
      {"strategy D is placed", {.sendFlags = 0, .strategy = 'D'}, 0, 0, "", '2', 5601.0, 4,
       "NativeGateway InsertOrder 7002 10001 2 B O 5601.0000 3"},
      // Stops attached (grid kind 5): checked here, placed by the order cloud, not reachable here.
      {"attached order passes the check", {.orderFlags = 0x40}, 0, 0x00, "", '2', 5601.0, 4, nullptr},
      {"attached order without the cloud", {.sendFlags = 0, .orderFlags = 0x40}, 1, 0, "\xe4\xba\x91\xe7\xab\xaf", '2',
       5601.0, 4, nullptr},
      {"batch account", {.orderFlags = 1}, 1, 0x10, "\xe6\x89\xb9\xe9\x87\x8f", '2', 5601.0, 4, nullptr},
      {"close at the counter-party", {.price = 1, .sendFlags = 0x18, .offset = 'C', .direct = 'S', .rule = 1}, 0,
       0x08, "", '2', 5599.0, 4, nullptr},
      {"close placed at the resolved price", {.price = 1, .sendFlags = 0x08, .offset = 'C', .rule = 1}, 0, 0x08, "",
       '2', 5602.0, 4, "NativeGateway InsertOrder 7003 10001 2 B C 5602.0000 3"},
      {"close at 0 priced at the last", {.price = 0, .sendFlags = 0x18, .offset = 'C', .direct = 'S', .rule = 0}, 0,
       0x08, "", '2', 5600.0, 4, nullptr},
      {"close at 0 on its own side", {.price = 0, .sendFlags = 0x18, .offset = 'C', .direct = 'S', .rule = 2}, 0,
       0x08, "", '2', 5602.0, 4, nullptr},
      {"close at 0 at the market", {.price = 0, .sendFlags = 0x19, .offset = 'C', .rule = 3}, 0, 0x09, "", '1', 0, 4,
       nullptr},
      {"close at 0 at its own price is refused", {.price = 0, .sendFlags = 0x18, .offset = 'C', .rule = 4}, 1, 0x18,
       "\xe4\xbb\xb7\xe6\xa0\xbc", '2', 0, 4, nullptr},
      // QuantLink's position sync (way 'S', order flags 0x80, strategy 'D')
      // names the price by the position monitor's list: counterparty, last,
      // queue, market; its opens are priced as its closes.
      {"sync close at the monitor's counterparty", syncOrder(0, 0x18, 'C', 'S'), 0, 0x08, "", '2', 5599.0, 4, nullptr},
      {"sync close at the last", syncOrder(1, 0x18, 'C', 'S'), 0, 0x08, "", '2', 5600.0, 4, nullptr},
      {"sync close in the queue", syncOrder(2, 0x18, 'C', 'S'), 0, 0x08, "", '2', 5602.0, 4, nullptr},
      {"sync close at the market", syncOrder(3, 0x10, 'C', 'S', '1'), 0, 0x00, "", '1', 0, 4, nullptr},
      {"sync kind past the monitor's list", syncOrder(4, 0x18, 'C', 'S'), 1, 0x18, "\xe4\xbb\xb7\xe6\xa0\xbc", '2', 0,
       4, nullptr},
      {"sync open placed at the counterparty", syncOrder(0, 0x08, 'O', 'B'), 0, 0x08, "", '2', 5602.0, 4,
       "NativeGateway InsertOrder 7004 10001 2 B O 5602.0000 3"},
      // A request for quote names only its contract and goes to the hub as it is.
      {"request for quote",
       {.type = '7', .price = 0, .qty = 0, .sendFlags = 0, .offset = 'N', .direct = 'N', .rule = 0, .way = 'q'}, 0, 0,
       "", '7', 0, 0, "NativeGateway InsertOrder 7005 10001 7 N N 0.0000 0"},
      {"request for quote with a check", {.type = '7', .qty = 0, .direct = 'N', .rule = 0, .way = 'q'}, 1, 0x10,
       "", '7', 5601.0, 0, nullptr},
      {"type 7 of another way", {.type = '7', .sendFlags = 0, .rule = 0}, 1, 0, " 7", '7', 5601.0, 0, nullptr},
      // Locking and unlocking a stock go to the hub as they are.
      {"stock lock",
       {.type = 'Q', .price = 0, .qty = 10000, .sendFlags = 0, .offset = 'N', .direct = 'N', .rule = 0, .way = 'O'}, 0,
       0, "", 'Q', 0, 0, "NativeGateway InsertOrder 7006 10001 Q N N 0.0000 10000"},
      {"stock unlock",
       {.type = 'R', .price = 0, .qty = 5, .sendFlags = 0, .offset = 'N', .direct = 'N', .rule = 0, .way = 'O'}, 0, 0,
       "", 'R', 0, 0, "NativeGateway InsertOrder 7007 10001 R N N 0.0000 5"},
      {"stock lock of no quantity",
       {.type = 'Q', .price = 0, .qty = 0, .sendFlags = 0, .offset = 'N', .direct = 'N', .rule = 0, .way = 'O'}, 1, 0,
       "", 'Q', 0, 0, nullptr},
      {"stock lock with a check", {.type = 'Q', .qty = 10000, .direct = 'N', .rule = 0, .way = 'O'}, 1, 0x10, "", 'Q',
       5601.0, 0, nullptr},
      {"type 9", {.type = '9', .sendFlags = 0, .rule = 0}, 1, 0, " 9", '9', 5601.0, 0, nullptr},
  };
  size_t placed = 0;
  for (const Case& c : cases) {
    const Frame answer = Insert(c.request);
    ASSERT_EQ(answer.header.RecordSize, 642) << c.name;
    EXPECT_EQ(answer.At<int32_t>(437), c.code) << c.name;
    EXPECT_EQ(answer.At<uint32_t>(361), c.echoedFlags) << c.name;
    EXPECT_NE(answer.Text(441).find(c.textPart), std::string::npos) << c.name << ": " << answer.Text(441);
    if (c.code != 0) EXPECT_FALSE(answer.Text(441).empty()) << c.name;
    EXPECT_EQ(static_cast<char>(answer.body()[144]), c.echoedType) << c.name;
    EXPECT_EQ(answer.At<double>(170), c.echoedPrice) << c.name;
    EXPECT_EQ(answer.At<uint32_t>(429), c.echoedRule) << c.name;
    if (c.placed != nullptr) {
      ++placed;
      EXPECT_TRUE(WaitTrace(c.placed)) << c.name;
    }
    EXPECT_EQ(Placed(), placed) << c.name;
  }
}

// The fast order window's checks (way 'F', 0x10 at 361) are priced from the
// quote, sized, placed through the hub and answered with the placed
// values; a refusal's text is UTF-8.
TEST_F(ExtendedOrderTest, FastOrderChecksArePricedPlacedAndAnsweredWithThePlacedValues) {
  ::setenv("SHELL_FAKE_QUOTE", "ZCE|F|SR|2309;5600;5599;5602", 1);
  ::setenv("KORVANE_FAKE_COVER_MODE", "C", 1);
  StartHost();
  const auto fastCheck = [&](const char* contract, char direct, int32_t kind) {
    korvane::OrderCheckReq req{};
    req.Order = Order(0, 0, direct);
    std::strcpy(req.Order.ContractNo, contract);
    req.Order.OrderWay = 'F';
    req.Order.OrderType = '2';
    req.Order.ValidType = '0';
    req.Order.Offset = 'N';
    req.Version = 32;
    req.Flags = 0x10;
    req.PriceKind = kind;
    req.AutoOffset = 1;
    req.Ratio = 1;
    Send('T', 0x6153, Bytes(&req, sizeof req), 447);
    return ReadId(kRequestChannel, 0x6154);
  };
  const Frame placed = fastCheck("ZCE|F|SR|2309", 'B', 1);
  ASSERT_EQ(placed.header.RecordSize, 652);
  EXPECT_EQ(placed.At<int32_t>(447), 0) << placed.Text(451);
  EXPECT_EQ(placed.At<double>(170), 5602.0) << "the ask";
  EXPECT_EQ(placed.At<int32_t>(178), 1) << "no default quantity: 1";
  EXPECT_EQ(placed.body()[168], 'O') << "nothing short: it opens";
  EXPECT_TRUE(WaitTrace("NativeGateway InsertOrder 7001 10001 2 B O 5602.0000 1"));
  const Frame refused = fastCheck("ZCE|F|SR|2401", 'B', 1);
  EXPECT_EQ(refused.At<int32_t>(447), 1);
  EXPECT_EQ(refused.Text(451), Utf8(u8"无行情，不能定价"));
  EXPECT_EQ(Placed(), 1u);
}

// Order flag 0x100: the stand-in opens or closes by what the user holds
// opposite, on commodities that open and close.
TEST_F(ExtendedOrderTest, AnOrderOpeningOrClosingItselfClosesWhatIsHeldOpposite) {
  ::setenv("KORVANE_FAKE_FILLS", "1", 1);
  ::setenv("KORVANE_FAKE_COVER_MODE", "C", 1);
  StartHost();
  const Request automatic{.qty = 1, .sendFlags = 0, .orderFlags = 0x100, .offset = 'N'};
  EXPECT_EQ(Insert(automatic).At<int32_t>(437), 0);
  EXPECT_TRUE(WaitTrace("NativeGateway InsertOrder 7001 10001 2 B O 5601.0000 1")) << "nothing short: it opens";
  EXPECT_EQ(Insert({.qty = 3, .sendFlags = 0, .direct = 'S'}).At<int32_t>(437), 0);
  EXPECT_TRUE(WaitTrace("NativeGateway InsertOrder 7002 10001 2 S O 5601.0000 3"));
  Request check = automatic;
  check.sendFlags = 0x10;
  const Frame echoed = Insert(check);
  EXPECT_EQ(echoed.At<int32_t>(437), 0);
  EXPECT_EQ(echoed.At<uint32_t>(357), 0x100u);  // the re-sent request resolves its offset again
  EXPECT_EQ(Insert(automatic).At<int32_t>(437), 0);
  EXPECT_TRUE(WaitTrace("NativeGateway InsertOrder 7003 10001 2 B C 5601.0000 1")) << "3 short: it closes";
  // A given offset stays.
  Request open = automatic;
  open.offset = 'O';
  EXPECT_EQ(Insert(open).At<int32_t>(437), 0);
  EXPECT_TRUE(WaitTrace("NativeGateway InsertOrder 7004 10001 2 B O 5601.0000 1"));
}

// Where today's lots close apart (cover mode 'T', SHFE and INE), an order
// closing lots opened today closes them as today's ('C' would be refused).
TEST_F(ExtendedOrderTest, AnOrderClosingItselfClosesTodaysLotsAsTodaysWhereTheyCloseApart) {
  ::setenv("KORVANE_FAKE_FILLS", "1", 1);
  ::setenv("KORVANE_FAKE_COVER_MODE", "T", 1);
  StartHost();
  const Request automatic{.qty = 1, .sendFlags = 0, .orderFlags = 0x100, .offset = 'N'};
  EXPECT_EQ(Insert(automatic).At<int32_t>(437), 0);
  EXPECT_TRUE(WaitTrace("NativeGateway InsertOrder 7001 10001 2 B O 5601.0000 1")) << "nothing short: it opens";
  EXPECT_EQ(Insert({.qty = 3, .sendFlags = 0, .direct = 'S'}).At<int32_t>(437), 0);
  EXPECT_TRUE(WaitTrace("NativeGateway InsertOrder 7002 10001 2 S O 5601.0000 3"));
  EXPECT_EQ(Insert(automatic).At<int32_t>(437), 0);
  EXPECT_TRUE(WaitTrace("NativeGateway InsertOrder 7003 10001 2 B T 5601.0000 1")) << "3 short today: closes today's";
}

TEST_F(ExtendedOrderTest, AnOrderOpeningOrClosingItselfKeepsItsOffsetWithoutCoverModes) {
  ::setenv("KORVANE_FAKE_COVER_MODE", "N", 1);
  StartHost();
  EXPECT_EQ(Insert({.qty = 1, .sendFlags = 0, .orderFlags = 0x100, .offset = 'N'}).At<int32_t>(437), 0);
  EXPECT_TRUE(WaitTrace("NativeGateway InsertOrder 7001 10001 2 B N 5601.0000 1"));
}

TEST_F(ExtendedOrderTest, WorkingOrdersOfTheHubAreRepricedAndCancelledThroughTheConditionRequests) {
  StartHost();
  ASSERT_EQ(Insert({.qty = 2, .sendFlags = 0}).At<int32_t>(437), 0);
  ASSERT_TRUE(WaitTrace("NativeGateway InsertOrder 7001 10001 2 B O 5601.0000 2"));
  EXPECT_EQ(Modify(7001, Order(2, 5590.0)), 0);
  EXPECT_TRUE(WaitTrace("NativeGateway ModifyOrder 7001 5590.0000 2"));
  EXPECT_EQ(Delete({7001}), 0);
  EXPECT_TRUE(WaitTrace("NativeGateway CancelOrder 7001"));
  EXPECT_EQ(Delete({7001}), 1) << "cancelled already: the hub refuses it";
  EXPECT_EQ(Modify(7001, Order(2, 5580.0)), 1);
  EXPECT_EQ(Trace().find("ModifyOrder 7001 5580"), std::string::npos);
}

TEST_F(ExtendedOrderTest, AClosePricedFromTheQuoteIsRefusedWithoutOne) {
  StartHost();
  const Frame answer = Insert({.sendFlags = 0x18, .offset = 'C', .rule = 1});
  EXPECT_EQ(answer.At<int32_t>(437), 1);
  EXPECT_FALSE(answer.Text(441).empty());
  EXPECT_EQ(Placed(), 0u);
}

TEST_F(ExtendedOrderTest, PlacedOrdersAreNoticedWhileAClientAsks) {
  StartHost();
  Insert({.sendFlags = 0});  // nobody asked yet: no notice
  AskForNotices(0x6570);
  const Frame answer = Insert({.qty = 4, .sendFlags = 0});
  EXPECT_EQ(answer.At<int32_t>(437), 0);
  const Frame notice = ReadId(kTradeChannel, 0x6574);
  ASSERT_EQ(notice.header.RecordSize, 195);
  EXPECT_EQ(notice.Text(0), "10001");
  EXPECT_EQ(notice.Text(21), "SIM");
  EXPECT_EQ(notice.Text(42), "ZCE|F|SR|2309");
  EXPECT_EQ(notice.At<uint32_t>(164), 7002u);
  EXPECT_EQ(notice.At<uint32_t>(168), 4u);
  EXPECT_EQ(static_cast<char>(notice.body()[172]), '2');
  EXPECT_EQ(notice.At<double>(173), 5601.0);
  EXPECT_EQ(static_cast<char>(notice.body()[181]), 'O');
  EXPECT_EQ(static_cast<char>(notice.body()[182]), 'B');
  // Asked for no more: the next notice is the order placed after asking again.
  AskForNotices(0x6572);
  Insert({.sendFlags = 0});
  AskForNotices(0x6570);
  Insert({.qty = 5, .sendFlags = 0});
  EXPECT_EQ(ReadId(kTradeChannel, 0x6574).At<uint32_t>(164), 7004u);
}

// The orders go in through ServiceHost (0x6250) and come back as its
// 1,042-byte rows: the spread contract text stays whole beside the state
// letters, and a cancelled order is still listed and reported, finished.
TEST_F(SharedServicesTest, SpreadOrdersAreStoredListedQueriedAndCancelled) {
  StartHost();
  korvane::TSpreadOrder order{};
  std::strcpy(order.SpreadNo, "SP a2305&a2309");
  std::strcpy(order.LegContractNo[0], "DCE|F|A|2305");
  std::strcpy(order.LegContractNo[1], "DCE|F|A|2309");
  order.LegCount = 2;
  for (int i = 0; i < 2; ++i) {
    Send('T', 0x6250, Bytes(&order, sizeof(order)), sizeof(order));
    const Frame answer = ReadId(kRequestChannel, 0x6251);
    EXPECT_EQ(answer.header.RecordSize, 209);
    EXPECT_EQ(answer.At<int32_t>(0), 0);
  }
  Send('T', 0x6255, TextBody("", 21), 21);
  auto frames = ReadAll(kRequestChannel);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].header.ProtocolId, 0x6256);
  EXPECT_EQ(frames[0].header.RecordCount, 2);
  EXPECT_EQ(frames[0].Text(0), "SP a2305&a2309");

  const uint32_t id = 1;
  Send('T', 0x6260, Bytes(&id, 4), 4);
  const Frame found = ReadId(kRequestChannel, 0x6261);
  EXPECT_EQ(found.header.ErrorCode, 0);
  EXPECT_EQ(found.Text(0), "SP a2305&a2309");
  EXPECT_EQ(found.At<char>(offsetof(korvane::TSpreadOrderData, Byte967)), '2');
  EXPECT_EQ(found.At<char>(offsetof(korvane::TSpreadOrderData, Byte968)), 'A');
  ReadAll(kRequestChannel);  // the 0x6262 legs

  // Suspended and resumed (0x6258, 0x625A: the id at 21): each only from
  // the state it undoes.
  std::vector<uint8_t> hold(25, 0);
  std::memcpy(hold.data() + 21, &id, 4);
  const struct {
    uint16_t request, answer;
    int32_t result;
    char state;
  } steps[] = {{0x6258, 0x6259, 0, 'D'}, {0x6258, 0x6259, 1, 'D'}, {0x625A, 0x625B, 0, '2'}, {0x625A, 0x625B, 1, '2'}};
  for (const auto& step : steps) {
    Send('T', step.request, hold, 25);
    EXPECT_EQ(ReadId(kRequestChannel, step.answer).At<int32_t>(0), step.result) << std::hex << step.request;
    Send('T', 0x6260, Bytes(&id, 4), 4);
    EXPECT_EQ(ReadId(kRequestChannel, 0x6261).At<char>(offsetof(korvane::TSpreadOrderData, Byte967)), step.state);
    ReadAll(kRequestChannel);
  }

  Send('T', 0x6253, Bytes(&id, 4), 4);
  EXPECT_EQ(ReadId(kRequestChannel, 0x6254).At<int32_t>(0), 0);
  Send('T', 0x6253, Bytes(&id, 4), 4);
  EXPECT_EQ(ReadId(kRequestChannel, 0x6254).At<int32_t>(0), 1);
  // The report of the cancelled order: found, in its final state.
  Send('T', 0x6260, Bytes(&id, 4), 4);
  const Frame cancelled = ReadId(kRequestChannel, 0x6261);
  EXPECT_EQ(cancelled.header.ErrorCode, 0);
  EXPECT_EQ(cancelled.At<int32_t>(offsetof(korvane::TSpreadOrderData, Id)), 1);
  EXPECT_EQ(cancelled.Text(0), "SP a2305&a2309");
  EXPECT_EQ(cancelled.At<char>(offsetof(korvane::TSpreadOrderData, Byte967)), '9');
  EXPECT_EQ(cancelled.At<char>(offsetof(korvane::TSpreadOrderData, Byte968)), 'E');
  ReadAll(kRequestChannel);
  // An id never given out is still refused, with no order in the row.
  const uint32_t unknown = 77;
  Send('T', 0x6260, Bytes(&unknown, 4), 4);
  const Frame missing = ReadId(kRequestChannel, 0x6261);
  EXPECT_EQ(missing.header.ErrorCode, 1);
  EXPECT_EQ(missing.At<int32_t>(offsetof(korvane::TSpreadOrderData, Id)), 0);
  ReadAll(kRequestChannel);
  // The cancelled order stays listed in its final state (the finished
  // orders' lists show it); the other one still works.
  Send('T', 0x6255, TextBody("", 21), 21);
  frames = ReadAll(kRequestChannel);
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_EQ(frames[0].header.RecordCount, 2);
  constexpr std::size_t kRow = sizeof(korvane::TSpreadOrderData);
  for (std::size_t row : {std::size_t{0}, kRow}) EXPECT_EQ(frames[0].Text(row), "SP a2305&a2309");
  EXPECT_EQ(frames[0].At<int32_t>(offsetof(korvane::TSpreadOrderData, Id)), 1);
  EXPECT_EQ(frames[0].At<char>(offsetof(korvane::TSpreadOrderData, Byte967)), '9');
  EXPECT_EQ(frames[0].At<char>(offsetof(korvane::TSpreadOrderData, Byte968)), 'E');
  EXPECT_EQ(frames[0].At<int32_t>(kRow + offsetof(korvane::TSpreadOrderData, Id)), 2);
  EXPECT_EQ(frames[0].At<char>(kRow + offsetof(korvane::TSpreadOrderData, Byte967)), '2');
  EXPECT_EQ(frames[0].At<char>(kRow + offsetof(korvane::TSpreadOrderData, Byte968)), 'A');
}

// Each forwarded request is answered by a push of its record on the trade
// channel, carrying the request's own fields.
TEST_F(SharedServicesTest, ForwardedRequestsArePushedBack) {
  StartHost();
  std::vector<uint8_t> r6500(144, 0);
  std::memcpy(r6500.data(), "10001", 5);
  std::memcpy(r6500.data() + 21, "SIM", 3);
  std::memcpy(r6500.data() + 42, "ZCE|F|SR|2309", 13);
  r6500[143] = 'T';
  std::vector<uint8_t> r6520 = r6500;
  r6520.resize(145);
  r6520[143] = 'S';
  r6520[144] = 'T';
  std::vector<uint8_t> r6530(169, 0);
  std::memcpy(r6530.data(), "K1", 2);
  std::memcpy(r6530.data() + 63, "ZCE|F|SR|2309", 13);
  struct Case {
    uint16_t request;
    std::vector<uint8_t> body;
    uint16_t push;
    uint16_t size;
    std::vector<std::pair<uint32_t, std::string>> texts;
  };
  const std::vector<Case> cases = {
      {0x6500, r6500, 0x6502, 237, {{0, "10001"}, {21, "SIM"}, {42, "ZCE|F|SR|2309"}}},
      {0x6510, TextBody("ZCE|F|SR|2309", 101), 0x6512, 146, {{0, "ZCE|F|SR|2309"}}},
      {0x6520, r6520, 0x6522, 170, {{0, "10001"}, {21, "SIM"}, {42, "ZCE|F|SR|2309"}, {143, "ST"}}},
      {0x6530, r6530, 0x6532, 739, {{0, "K1"}, {63, "ZCE|F|SR|2309"}}},
  };
  for (const Case& c : cases) {
    Send('T', c.request, c.body, static_cast<uint16_t>(c.body.size()));
    const Frame push = ReadId(kTradeChannel, c.push);
    ASSERT_EQ(push.header.ProtocolId, c.push) << std::hex << c.request;
    EXPECT_EQ(push.header.RecordSize, c.size);
    EXPECT_EQ(push.header.Sequence, 0u);
    for (const auto& [offset, text] : c.texts) EXPECT_EQ(push.Text(offset).substr(0, text.size()), text) << offset;
  }
}

TEST_F(SharedServicesTest, FunctionRightsComeFromTheSettings) {
  WriteConfig("SharedServices", "SharedServices.pub", "[SharedServices]\nFunctionRights=0x15\n");
  StartHost();
  Send('T', 0x6200, {0}, 1);
  const Frame answer = ReadId(kRequestChannel, 0x6201);
  EXPECT_EQ(answer.At<uint32_t>(0), 0x15u);
  Send('T', 0x6120, std::vector<uint8_t>(8, 0), 8);
  EXPECT_EQ(ReadId(kTradeChannel, 0x6202).At<uint32_t>(0), 0x15u);
}

TEST_F(SharedServicesTest, ShippedSettingsGrantEveryFunction) {
  StartHost();
  Send('T', 0x6200, {0}, 1);
  EXPECT_EQ(ReadId(kRequestChannel, 0x6201).At<uint32_t>(0), 0xFFFFFFFFu);
}


TEST_F(ExtendedOrderTest, EachPanelTagGetsTheDataOfItsOwnContract) {
  ::setenv("SHELL_FAKE_QUOTE", "ZCE|F|SR|2309;5600;5599;5602", 1);
  StartHost();
  auto subscribe = [this](const char* tag, const char* contract) { Subscribe(tag, contract); };
  subscribe("ct1", "ZCE|F|SR|2309");
  subscribe("ct2", "ZCE|F|SR|2401");
  const Frame first = ReadId(kTradeChannel, 0x6532);
  const Frame second = ReadId(kTradeChannel, 0x6532);
  ASSERT_EQ(first.header.RecordSize, 739);
  EXPECT_EQ(first.Text(0), "ct1");
  EXPECT_EQ(first.Text(63), "ZCE|F|SR|2309");
  EXPECT_EQ(first.body()[183], 1);  // last price present
  EXPECT_EQ(first.At<double>(184), 5600.0);
  EXPECT_EQ(first.At<double>(202), 5599.0);
  EXPECT_EQ(first.At<double>(220), 5602.0);
  EXPECT_EQ(second.Text(0), "ct2");
  EXPECT_EQ(second.Text(63), "ZCE|F|SR|2401");
  EXPECT_EQ(second.body()[183], 0);  // no quote for that contract
  // The tag follows its new contract.
  subscribe("ct2", "ZCE|F|SR|2309");
  const Frame moved = ReadId(kTradeChannel, 0x6532);
  EXPECT_EQ(moved.Text(0), "ct2");
  EXPECT_EQ(moved.At<double>(184), 5600.0);
}

// MarketFeed's quote changes reach the tags of the changed contract, and
// no tag after it was dropped.
TEST_F(ExtendedOrderTest, QuoteChangesArePushedToTheTagsOfTheirContract) {
  const std::string script = root + "/quote-script.txt";
  ::setenv("SHELL_FAKE_QUOTE", "ZCE|F|SR|2309;5600;5599;5602", 1);
  ::setenv("SHELL_FAKE_QUOTE_FILE", script.c_str(), 1);
  StartHost();
  Subscribe("ct1", "ZCE|F|SR|2309");
  Subscribe("ct2", "ZCE|F|SR|2401");
  EXPECT_EQ(NextData().Text(0), "ct1");
  EXPECT_EQ(NextData().Text(0), "ct2");
  // A whole new script at once, as a quote arrives; each one its own file.
  int changes = 0;
  auto change = [&](const std::string& quote) {
    const std::string part = root + "/part.tmp";
    std::ofstream(part, std::ios::trunc) << quote << "\n";
    ASSERT_EQ(std::rename(part.c_str(), (script + "." + std::to_string(++changes)).c_str()), 0);
  };
  struct Step {
    const char* quote;
    const char* tag;  // the tag pushed
    double last, bid, ask;
  };
  const Step steps[] = {
      {"ZCE|F|SR|2309;5610;5609;5611", "ct1", 5610, 5609, 5611},
      {"ZCE|F|SR|2401;5700;5698;5703", "ct2", 5700, 5698, 5703},
      {"ZCE|F|SR|2309;5612;5611;5613", "ct1", 5612, 5611, 5613},
  };
  for (const Step& s : steps) {
    change(s.quote);
    const Frame pushed = NextData();
    ASSERT_EQ(pushed.header.RecordSize, 739) << s.quote;
    EXPECT_EQ(pushed.Text(0), s.tag) << s.quote;
    EXPECT_EQ(pushed.body()[183], 1) << s.quote;
    EXPECT_EQ(pushed.At<double>(184), s.last) << s.quote;
    EXPECT_EQ(pushed.At<double>(202), s.bid) << s.quote;
    EXPECT_EQ(pushed.At<double>(220), s.ask) << s.quote;
  }
  // ct1 dropped: its contract's change pushes nothing, the next push is ct2's.
  std::vector<uint8_t> tag(21, 0);
  std::memcpy(tag.data(), "ct1", 3);
  Send('T', 0x6533, tag, 21);
  Subscribe("ct3", "ZCE|F|SR|2401");  // after the drop was taken: its own record comes first
  EXPECT_EQ(NextData().Text(0), "ct3");
  change("ZCE|F|SR|2309;5620;5619;5621");
  change("ZCE|F|SR|2401;5710;5709;5711");
  for (const char* expected : {"ct2", "ct3"}) {
    const Frame pushed = NextData();
    EXPECT_TRUE(pushed.Text(0) == "ct2" || pushed.Text(0) == "ct3") << pushed.Text(0) << " for " << expected;
    EXPECT_EQ(pushed.At<double>(184), 5710.0) << pushed.Text(0);
  }
}

// The user's long and short totals and average prices travel in the record,
// pushed again whenever the hub reports a changed total of that user and
// contract; another user's tag hears nothing of it.
TEST_F(ExtendedOrderTest, PositionChangesOfTheUserArePushedWithTotalsAndAveragePrices) {
  ::setenv("KORVANE_FAKE_FILLS", "1", 1);  // the hub fake fills each placed order at once
  StartHost();
  Subscribe("ct1", "ZCE|F|SR|2309");
  Subscribe("ct2", "ZCE|F|SR|2309", "10002");
  for (const char* tag : {"ct1", "ct2"}) {
    const Frame first = NextData();
    EXPECT_EQ(first.Text(0), tag);
    EXPECT_EQ(first.At<uint32_t>(237), 0u);
    EXPECT_EQ(first.At<uint32_t>(257), 0u);
  }
  struct Case {
    const char* name;
    Request order;
    uint32_t longQty;
    double longAvg;
    uint32_t shortQty;
    double shortAvg;
  };
  const Case cases[] = {
      {"buy 2 to open", {.price = 5601.0, .qty = 2, .sendFlags = 0}, 2, 5601.0, 0, 0},
      {"buy 1 more", {.price = 5604.0, .qty = 1, .sendFlags = 0}, 3, 5602.0, 0, 0},
      {"sell 1 to open", {.price = 5600.0, .qty = 1, .sendFlags = 0, .direct = 'S'}, 3, 5602.0, 1, 5600.0},
      {"sell 3 to close", {.price = 5590.0, .qty = 3, .sendFlags = 0, .offset = 'C', .direct = 'S'}, 0, 0, 1, 5600.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Insert(c.order).At<int32_t>(437), 0) << c.name;
    const Frame pushed = NextData();
    ASSERT_EQ(pushed.header.RecordSize, 739) << c.name;
    EXPECT_EQ(pushed.Text(0), "ct1") << c.name;
    EXPECT_EQ(pushed.At<uint32_t>(237), c.longQty) << c.name;
    EXPECT_DOUBLE_EQ(pushed.At<double>(249), c.longAvg) << c.name;
    EXPECT_EQ(pushed.At<uint32_t>(257), c.shortQty) << c.name;
    EXPECT_DOUBLE_EQ(pushed.At<double>(269), c.shortAvg) << c.name;
    EXPECT_EQ(pushed.At<uint32_t>(277), 0u) << c.name;  // largest quantities: not served
  }
  // A new subscription starts from the totals held.
  Subscribe("ct1", "ZCE|F|SR|2309");
  const Frame again = NextData();
  EXPECT_EQ(again.Text(0), "ct1");
  EXPECT_EQ(again.At<uint32_t>(257), 1u);
  EXPECT_DOUBLE_EQ(again.At<double>(269), 5600.0);
}

// The average prices have their own fields beside the amounts ClickTrader
// reads.
TEST_F(ExtendedOrderTest, ContractDataCarriesTheAveragePricesInTheirOwnFields) {
  ::setenv("KORVANE_FAKE_FILLS", "1", 1);  // the hub fake fills each placed order at once
  StartHost();
  Subscribe("fast1", "ZCE|F|SR|2309");
  EXPECT_EQ(NextData().At<uint32_t>(237), 0u);
  ASSERT_EQ(Insert({.price = 5000.0, .qty = 2, .sendFlags = 0}).At<int32_t>(437), 0);
  Frame pushed = NextData();
  EXPECT_EQ(pushed.At<uint32_t>(237), 2u);
  EXPECT_DOUBLE_EQ(pushed.At<double>(241), 5000.0);
  EXPECT_DOUBLE_EQ(pushed.At<double>(249), 5000.0);
  ASSERT_EQ(Insert({.price = 5010.0, .qty = 1, .sendFlags = 0, .direct = 'S'}).At<int32_t>(437), 0);
  pushed = NextData();
  EXPECT_EQ(pushed.At<uint32_t>(257), 1u);
  EXPECT_DOUBLE_EQ(pushed.At<double>(261), 5010.0);
  EXPECT_EQ(pushed.At<uint32_t>(325), 0u) << "filled orders do not work";
}

// The user's working buy and sell quantities in the contract, pushed again
// after each of the user's order changes.
TEST_F(ExtendedOrderTest, ContractDataCarriesTheWorkingQuantitiesOfTheUsersOrders) {
  StartHost();
  Subscribe("fast1", "ZCE|F|SR|2309");
  EXPECT_EQ(NextData().At<uint32_t>(325), 0u);
  ASSERT_EQ(Insert({.price = 4990.0, .qty = 1, .sendFlags = 0}).At<int32_t>(437), 0);
  Frame pushed = NextData();
  EXPECT_EQ(pushed.Text(0), "fast1");
  EXPECT_EQ(pushed.At<uint32_t>(325), 1u) << "the resting buy";
  EXPECT_EQ(pushed.At<uint32_t>(329), 0u);
  ASSERT_EQ(Insert({.price = 5020.0, .qty = 3, .sendFlags = 0, .direct = 'S'}).At<int32_t>(437), 0);
  pushed = NextData();
  EXPECT_EQ(pushed.At<uint32_t>(325), 1u);
  EXPECT_EQ(pushed.At<uint32_t>(329), 3u);
  EXPECT_EQ(Delete({7001}), 0);
  pushed = NextData();
  EXPECT_EQ(pushed.At<uint32_t>(325), 0u) << "cancelled";
  EXPECT_EQ(pushed.At<uint32_t>(329), 3u);
}

// Each server-stop record (0x6580) is answered and logged in one line with
// its user, sign, contract, mode and switch, in the order the records came.
TEST_F(SharedServicesTest, ServerStopRecordsAreLoggedOneLineEach) {
  StartHost();
  const auto record = [](const char* contract, char mode, char enabled) {
    korvane::ServerStopReq r{};
    std::strcpy(r.UserNo, "10001");
    std::strcpy(r.Sign, "SIM");
    std::strcpy(r.ContractNo, contract);
    r.Mode = mode;
    r.S1 = 2;
    r.S2 = 2;
    r.S3 = 2;
    r.Enabled = enabled;
    return Bytes(&r, sizeof r);
  };
  Send('T', 0x6580, record("SHFE|F|CU|2309", 1, 1), 165);
  EXPECT_EQ(ReadId(kRequestChannel, 0x6581).header.ProtocolId, 0x6581);
  Send('T', 0x6580, record("SHFE|F|CU|2309", 1, 0), 165);
  EXPECT_EQ(ReadId(kRequestChannel, 0x6581).header.ProtocolId, 0x6581);
  const std::string log = PlugInLog("SharedServices");
  const std::string on = "server stop user 10001 sign SIM contract SHFE|F|CU|2309 mode 1 enabled 1";
  const std::string off = "server stop user 10001 sign SIM contract SHFE|F|CU|2309 mode 1 enabled 0";
  const size_t first = log.find(on);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find(off, first), std::string::npos) << log;
}

// 10001's cloud session, as DolveGateway keeps it: the cloud takes service
// requests only for users logged in there.
class CloudSessionOf10001 {
 public:
  explicit CloudSessionOf10001(int port) {
    std::string error;
    bool unchecked = false;
    const std::atomic<bool> never{false};
    ok_ = cloudtls::Connect("127.0.0.1", port, 5000, never, &link_, &unchecked, &error);
    EXPECT_TRUE(ok_) << error;
    std::vector<uint8_t> frame(6 + 108, 0);
    const uint32_t length = 2 + 108;
    std::memcpy(frame.data(), &length, 4);
    frame[4] = 1;  // login: user, password, company, site, run
    std::memcpy(frame.data() + 6, "10001", 5);
    std::memcpy(frame.data() + 6 + 21, "sim123456", 9);
    std::memcpy(frame.data() + 6 + 72, "SIM", 3);
    const uint32_t run = 1;
    std::memcpy(frame.data() + 6 + 104, &run, 4);
    ok_ = ok_ && cloudtls::WriteAll(link_, frame.data(), frame.size(), 5000);
    EXPECT_TRUE(ok_);
  }
  ~CloudSessionOf10001() { link_.Close(); }

 private:
  cloudtls::Connection link_;
  bool ok_ = false;
};

// The spread order request as the local arbitrage panel fills it: SP
// a2305&a2309 in mode 9, buy a2305 and sell a2309 of 10001 at the
// opposite best, one lot each.
korvane::TSpreadOrder CloudSpreadOrder(char condition, double trigger) {
  return shelltest::SoybeanSpreadOrder(condition, trigger, "MAIN");
}

// With the order cloud up, a spread order sent through ServiceHost (0x6250)
// is handed to it and its row follows the cloud's pushes: both legs filled,
// done 1/1; one the cloud holds is cancelled there (0x6253).
TEST_F(SharedServicesTest, SpreadOrdersAreWorkedByTheOrderCloud) {
  simtest::SimFrontProcess sim("", {"--tick-ms", "86400000"});
  std::string error;
  ASSERT_TRUE(sim.Start(&error)) << error;
  ASSERT_EQ(sim.Control("confirm-date 10001 20230601"), "OK");  // the account may place orders
  setenv("SIMFRONT_CA_FILE", sim.ports().cert.c_str(), 1);
  CloudSessionOf10001 session(sim.ports().cloud);
  WriteConfig("SharedServices", "SharedServices.pub",
              "[SharedServices]\nFunctionRights=0xFFFFFFFF\n[Cloud]\nAddress=127.0.0.1\nPort=" +
                  std::to_string(sim.ports().cloud) + "\nServiceKey=sim-cloud-service-20230601\n");
  StartHost();
  bool up = false;
  for (int k = 0; k < 300 && !(up = PlugInLog("SharedServices").find("cloud service link up") != std::string::npos); ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(up) << PlugInLog("SharedServices");
  // Each step moves both legs, so the cloud hears a quote after it (it
  // works a held order on the quotes that come after it).
  int steps = 0;
  const auto step = [&] {
    ++steps;
    ASSERT_EQ(sim.Control("price a2305 " + std::to_string(5000 + steps)), "OK");
    ASSERT_EQ(sim.Control("price a2309 " + std::to_string(4900 + steps)), "OK");
  };
  ASSERT_NO_FATAL_FAILURE(step());
  // The row of an order once its state is the one asked for (the cloud's
  // pushes come on their own time).
  const auto rowIn = [&](uint32_t id, uint8_t state, Frame* row) {
    for (int k = 0; k < 300; ++k) {
      Send('T', 0x6260, Bytes(&id, 4), 4);
      *row = ReadId(kRequestChannel, 0x6261);
      ReadAll(kRequestChannel);
      if (row->At<uint8_t>(offsetof(korvane::TSpreadOrderData, Byte967)) == state) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  };
  for (const auto& order : {CloudSpreadOrder('L', 1e7), CloudSpreadOrder('L', -1e7)}) {
    Send('T', 0x6250, Bytes(&order, sizeof order), sizeof order);
    EXPECT_EQ(ReadId(kRequestChannel, 0x6251).At<int32_t>(0), 0);
  }
  Frame row;
  ASSERT_TRUE(rowIn(2, '2', &row));
  // The cloud takes the orders on its own time: the market moves until the
  // first one has traded both legs (a minute at most by the clock: on a
  // loaded machine sixty steps can pass before the cloud has worked one).
  bool done = false;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done && std::chrono::steady_clock::now() < giveUp) {
    ASSERT_NO_FATAL_FAILURE(step());
    const uint32_t first = 1;
    Send('T', 0x6260, Bytes(&first, 4), 4);
    row = ReadId(kRequestChannel, 0x6261);
    ReadAll(kRequestChannel);
    done = row.At<uint8_t>(offsetof(korvane::TSpreadOrderData, Byte967)) == '6';
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  ASSERT_TRUE(done) << PlugInLog("SharedServices");
  EXPECT_EQ(row.At<uint8_t>(offsetof(korvane::TSpreadOrderData, Byte968)), 'E');
  EXPECT_EQ(row.At<int32_t>(offsetof(korvane::TSpreadOrderData, Value970)), 1);
  EXPECT_EQ(row.Text(0), "SP a2305&a2309");
  for (int k = 0; k < 2; ++k) EXPECT_EQ(row.At<uint32_t>(offsetof(korvane::TSpreadOrderData, Block911) + 4 * k), 1u);

  const uint32_t waiting = 2;
  Send('T', 0x6253, Bytes(&waiting, 4), 4);
  EXPECT_EQ(ReadId(kRequestChannel, 0x6254).At<int32_t>(0), 0);
  ASSERT_TRUE(rowIn(2, '9', &row));
  EXPECT_EQ(row.At<uint8_t>(offsetof(korvane::TSpreadOrderData, Byte968)), 'E');
  unsetenv("SIMFRONT_CA_FILE");
}

// The order windows' price pushes: 0x6500, 0x6510 and 0x6520 answered at
// once and after each quote change, from the scripted quote and the hub
// fake's position totals (each placed order filled at once).
class PricePushTest : public ExtendedOrderTest {
 protected:
  static constexpr const char* kSugar = "ZCE|F|SR|2309";
  static constexpr const char* kOther = "ZCE|F|SR|2401";
  void SetUp() override {
    ExtendedOrderTest::SetUp();
    script = root + "/quote-script.txt";
    ::setenv("SHELL_FAKE_QUOTE", "ZCE|F|SR|2309;100.5;100;101", 1);
    ::setenv("SHELL_FAKE_QUOTE_FILE", script.c_str(), 1);
    ::setenv("KORVANE_FAKE_FILLS", "1", 1);
  }
  static std::vector<uint8_t> PositionRequest(const char* contract, size_t size, char direct = 'B') {
    std::vector<uint8_t> body(size, 0);
    std::memcpy(body.data(), "10001", 5);
    std::memcpy(body.data() + 21, "SIM", 3);
    std::memcpy(body.data() + 42, contract, std::strlen(contract));
    if (size == 144) {
      body[143] = 'T';
    } else {
      body[143] = direct;
      body[144] = 'T';
    }
    return body;
  }
  void Request6500(const char* contract) { Send('T', 0x6500, PositionRequest(contract, 144), 144); }
  void Request6510(const char* contract) { Send('T', 0x6510, TextBody(contract, 101), 101); }
  void Request6520(const char* contract, char direct = 'B') {
    Send('T', 0x6520, PositionRequest(contract, 145, direct), 145);
  }
  // A new quote script at once, as a quote arrives; each one its own file.
  void Quote(const std::string& line) {
    const std::string part = root + "/part.tmp";
    std::ofstream(part, std::ios::trunc) << line << "\n";
    ASSERT_EQ(std::rename(part.c_str(), (script + "." + std::to_string(++changes)).c_str()), 0);
  }
  // The trade channel's frames up to the first with `id` for which `last`
  // holds; the frames before it are kept in `seen`.
  template <class Last>
  Frame Until(uint16_t id, Last last, std::vector<Frame>& seen) {
    for (;;) {
      Frame f = Read(kTradeChannel);
      if (f.empty() || (f.header.ProtocolId == id && last(f))) return f;
      seen.push_back(std::move(f));
    }
  }
  static size_t Count(const std::vector<Frame>& frames, uint16_t id) {
    size_t n = 0;
    for (const Frame& f : frames) n += f.header.ProtocolId == id ? 1 : 0;
    return n;
  }
  std::string script;
  int changes = 0;
};

TEST_F(PricePushTest, EachRecordCarriesTheQuoteAndTheAccountsPosition) {
  StartHost();
  ASSERT_EQ(Insert({.price = 98.0, .qty = 2, .sendFlags = 0}).At<int32_t>(437), 0);  // long 2 at 98
  Request6500(kSugar);
  const Frame prices = ReadId(kTradeChannel, 0x6502);
  Request6510(kSugar);
  const Frame contract = ReadId(kTradeChannel, 0x6512);
  Request6520(kSugar);
  const Frame stop = ReadId(kTradeChannel, 0x6522);
  ASSERT_EQ(prices.header.RecordSize, 237);
  ASSERT_EQ(contract.header.RecordSize, 146);
  ASSERT_EQ(stop.header.RecordSize, 170);
  enum Type { kFlag, kPrice, kQty };
  struct Field {
    const char* name;
    const Frame* record;
    size_t offset;
    Type type;
    double value;
  };
  const Field fields[] = {
      {"6502 Price1 (bid)", &prices, 144, kFlag, 1},      {"", &prices, 145, kPrice, 100},
      {"6502 Price2 (ask)", &prices, 153, kFlag, 1},      {"", &prices, 154, kPrice, 101},
      {"6502 LastPrice", &prices, 162, kFlag, 1},         {"", &prices, 163, kPrice, 100.5},
      {"6502 SellPrice (bid)", &prices, 171, kFlag, 1},   {"", &prices, 172, kPrice, 100},
      {"6502 BuyPrice (ask)", &prices, 180, kFlag, 1},    {"", &prices, 181, kPrice, 101},
      {"6502 LongQty", &prices, 189, kQty, 2},            {"6502 LongPrice", &prices, 193, kPrice, 98},
      {"6502 LongProfit", &prices, 201, kPrice, 5},       {"6502 ShortQty", &prices, 209, kQty, 0},
      {"6502 ShortPrice", &prices, 213, kPrice, 0},       {"6502 ShortProfit", &prices, 221, kPrice, 0},
      {"6512 slot 1 (last)", &contract, 101, kFlag, 1},   {"", &contract, 102, kPrice, 100.5},
      {"6512 slot 2 (bid)", &contract, 110, kFlag, 1},    {"", &contract, 111, kPrice, 100},
      {"6512 slot 3 (ask)", &contract, 119, kFlag, 1},    {"", &contract, 120, kPrice, 101},
      {"6512 slot 4", &contract, 128, kFlag, 0},          {"6512 slot 5", &contract, 137, kFlag, 0},
      {"6522 PriceValid", &stop, 145, kFlag, 1},          {"6522 LastPrice", &stop, 146, kPrice, 100.5},
      {"6522 PositionQty", &stop, 154, kQty, 2},          {"6522 AvgPrice", &stop, 158, kPrice, 98},
  };
  for (const Field& f : fields) {
    const std::string name = std::string(f.name) + " at " + std::to_string(f.offset);
    switch (f.type) {
      case kFlag: EXPECT_EQ(f.record->body()[f.offset], f.value) << name; break;
      case kPrice: EXPECT_DOUBLE_EQ(f.record->At<double>(f.offset), f.value) << name; break;
      case kQty: EXPECT_EQ(f.record->At<uint32_t>(f.offset), f.value) << name; break;
    }
  }
  // Each record repeats its request; 0x6522 all of its 145 bytes.
  EXPECT_EQ(prices.Text(0), "10001");
  EXPECT_EQ(prices.Text(21), "SIM");
  EXPECT_EQ(prices.Text(42), kSugar);
  EXPECT_EQ(prices.body()[143], 'T');
  EXPECT_EQ(contract.Text(0), kSugar);
  const std::vector<uint8_t> request = PositionRequest(kSugar, 145);
  EXPECT_EQ(std::vector<uint8_t>(stop.body(), stop.body() + 145), request);

  // The short side of 0x6520 has no lots; an unquoted contract sets no flag.
  Request6520(kSugar, 'S');
  const Frame shortSide = ReadId(kTradeChannel, 0x6522);
  EXPECT_EQ(shortSide.body()[143], 'S');
  EXPECT_EQ(shortSide.At<uint32_t>(154), 0u);
  Request6500(kOther);
  const Frame unquoted = ReadId(kTradeChannel, 0x6502);
  EXPECT_EQ(unquoted.Text(42), kOther);
  for (size_t slot = 144; slot < 189; slot += 9) EXPECT_EQ(unquoted.body()[slot], 0) << slot;
  EXPECT_EQ(unquoted.At<uint32_t>(189), 0u);
  Request6510(kOther);
  const Frame unquotedSlots = ReadId(kTradeChannel, 0x6512);
  for (size_t slot = 101; slot < 146; slot += 9) EXPECT_EQ(unquotedSlots.body()[slot], 0) << slot;
}

// A later request replaces the running push of its kind; a quote change
// pushes the kinds that follow its contract; the end of a kind stops it.
TEST_F(PricePushTest, QuoteChangesPushTheRunningRequestsUntilTheirEnd) {
  StartHost();
  Request6510(kSugar);
  EXPECT_EQ(ReadId(kTradeChannel, 0x6512).Text(0), kSugar);
  Request6510(kOther);  // replaces the push of kSugar
  EXPECT_EQ(ReadId(kTradeChannel, 0x6512).Text(0), kOther);
  Request6520(kSugar);
  EXPECT_EQ(ReadId(kTradeChannel, 0x6522).Text(42), kSugar);

  // A change of kSugar pushes its 0x6522 only; one of kOther its 0x6512.
  std::vector<Frame> seen;
  Quote("ZCE|F|SR|2309;102;101.5;102.5");
  const Frame stop = Until(0x6522, [](const Frame& f) { return f.At<double>(146) == 102.0; }, seen);
  ASSERT_FALSE(stop.empty());
  Quote("ZCE|F|SR|2401;200;199;201");
  const Frame other = Until(0x6512, [](const Frame&) { return true; }, seen);
  ASSERT_FALSE(other.empty());
  EXPECT_EQ(other.Text(0), kOther);
  EXPECT_DOUBLE_EQ(other.At<double>(102), 200.0);
  EXPECT_EQ(Count(seen, 0x6512), 0u) << "a push of the replaced request";

  // Ended: a change of kSugar pushes no 0x6522 before kOther's next push.
  AskForNotices(0x6523);
  seen.clear();
  Quote("ZCE|F|SR|2309;103;102.5;103.5");
  Quote("ZCE|F|SR|2401;201;200;202");
  const Frame next = Until(0x6512, [](const Frame& f) { return f.At<double>(102) == 201.0; }, seen);
  ASSERT_FALSE(next.empty());
  EXPECT_EQ(Count(seen, 0x6522), 0u) << "a push after the end";
  AskForNotices(0x6513);
  seen.clear();
  Request6520(kOther);  // its own record is the first push after the end
  const Frame restarted = Until(0x6522, [](const Frame&) { return true; }, seen);
  EXPECT_EQ(restarted.Text(42), kOther);
  EXPECT_EQ(Count(seen, 0x6512), 0u);
}

// A position change of the request's account and contract is pushed again.
TEST_F(PricePushTest, PositionChangesArePushedAgain) {
  StartHost();
  Request6500(kSugar);
  EXPECT_EQ(ReadId(kTradeChannel, 0x6502).At<uint32_t>(189), 0u);
  ASSERT_EQ(Insert({.price = 98.0, .qty = 2, .sendFlags = 0}).At<int32_t>(437), 0);
  const Frame longTwo = ReadId(kTradeChannel, 0x6502);
  EXPECT_EQ(longTwo.At<uint32_t>(189), 2u);
  EXPECT_DOUBLE_EQ(longTwo.At<double>(193), 98.0);
  ASSERT_EQ(Insert({.price = 99.0, .qty = 1, .sendFlags = 0, .direct = 'S'}).At<int32_t>(437), 0);
  const Frame shortOne = ReadId(kTradeChannel, 0x6502);
  EXPECT_EQ(shortOne.At<uint32_t>(209), 1u);
  EXPECT_DOUBLE_EQ(shortOne.At<double>(213), 99.0);
  EXPECT_DOUBLE_EQ(shortOne.At<double>(221), -1.5);  // (99 - 100.5) x 1
}

// The option value service: the values of the contracts a request names,
// pushed at once and after each quote change, from the scripted quotes, the
// fake feed's one option series (DCE|O|M|2309 on DCE|F|M|2309, American,
// 30 days, multiplier 10) and the hub fake's margin ratio.
class OptionValueTest : public PricePushTest {
 protected:
  static constexpr const char* kCall = "DCE|O|M|2309C3000";
  static constexpr const char* kPut = "DCE|O|M|2309P3000";
  static constexpr const char* kFuture = "DCE|F|M|2309";
  void SetUp() override {
    PricePushTest::SetUp();
    ::setenv("SHELL_FAKE_QUOTE", "DCE|O|M|2309C3000;120;119;121;118 DCE|F|M|2309;3050;3049;3051", 1);
    ::setenv("KORVANE_FAKE_MARGIN_RATE", "0.1", 1);
  }
  void TearDown() override {
    ::unsetenv("KORVANE_FAKE_MARGIN_RATE");
    PricePushTest::TearDown();
  }
  // 0x6540 as ClientLink sends it: user, sign, the count at 42, the items from 46.
  void AskValues(const std::vector<std::string>& contracts) {
    std::vector<uint8_t> body(46 + 101 * contracts.size(), 0);
    std::memcpy(body.data(), "10001", 5);
    std::memcpy(body.data() + 21, "SIM", 3);
    const int32_t n = static_cast<int32_t>(contracts.size());
    std::memcpy(body.data() + 42, &n, 4);
    for (size_t i = 0; i < contracts.size(); ++i)
      std::memcpy(body.data() + 46 + 101 * i, contracts[i].data(), contracts[i].size());
    Send('T', 0x6540, body, 101, static_cast<uint16_t>(n));
  }
  // A slot's value, or NAN when its presence byte is 0.
  static double SlotOf(const Frame& f, int slot) {
    const size_t at = 101 + 9 * static_cast<size_t>(slot - 1);
    return f.body()[at] != 0 ? f.At<double>(at + 1) : NAN;
  }
};

TEST_F(OptionValueTest, ACallAndItsUnderlyingGetTheirPricesSensitivitiesAndMargin) {
  StartHost();
  AskValues({kCall});
  const Frame call = ReadId(kTradeChannel, 0x6542);
  const Frame future = ReadId(kTradeChannel, 0x6545);
  ASSERT_EQ(call.header.RecordSize, 182);
  ASSERT_EQ(future.header.RecordSize, 125);
  EXPECT_EQ(call.Text(0), kCall);

  // The same inputs through OptionMath: the call's last at the future's last.
  const korvane::OptionSeriesTerms terms{30, 'A'};
  double volatility = 0;
  ASSERT_EQ(korvane::CalcSeriesImpliedVolatility(terms, "3000", 3050, 120, 0, 0, true, &volatility), 0);
  korvane::OptionPriceResult model{};
  ASSERT_EQ(korvane::CalcSeriesOptionPrice(terms, "3000", 3050, volatility, 0, 0, &model), 1);
  ASSERT_GT(model.CallDelta, 0.5);
  const struct {
    int slot;
    double value;
  } slots[] = {{1, 120},          {2, 119},        {3, 121},           {4, 118} /* previous settlement */,
               {5, volatility},   {6, model.CallDelta}, {7, model.CallGamma}, {8, model.CallVega},
               {9, model.CallTheta}};
  for (const auto& s : slots) EXPECT_DOUBLE_EQ(SlotOf(call, s.slot), s.value) << "slot " << s.slot;

  // One contract of the future: 3050 x 10 x 0.1.
  EXPECT_EQ(future.Text(0), kFuture);
  EXPECT_DOUBLE_EQ(future.At<double>(101), 3050.0);
  EXPECT_DOUBLE_EQ(future.At<double>(109), 3050.0);
  EXPECT_DOUBLE_EQ(future.At<double>(117), 0.0);

  // A put without a quote has no value; the future asked itself and an
  // unknown contract each get their own record, the unquoted one empty.
  AskValues({kPut, kFuture, "ZCE|F|SR|2309"});
  const Frame put = ReadId(kTradeChannel, 0x6542);
  EXPECT_EQ(put.Text(0), kPut);
  for (int slot = 1; slot <= 9; ++slot) EXPECT_TRUE(std::isnan(SlotOf(put, slot))) << "slot " << slot;
  std::vector<std::string> underlyings;
  for (int i = 0; i < 2; ++i) {
    const Frame u = ReadId(kTradeChannel, 0x6545);
    underlyings.push_back(u.Text(0));
    if (u.Text(0) == "ZCE|F|SR|2309") EXPECT_DOUBLE_EQ(u.At<double>(101), 0.0) << "no last, no margin";
  }
  EXPECT_EQ(underlyings, (std::vector<std::string>{kFuture, "ZCE|F|SR|2309"}));
}

// A quote change pushes the set again; a later request replaces the set and
// 0x6543 ends it.
TEST_F(OptionValueTest, QuoteChangesPushTheSetUntilItIsReplacedOrEnded) {
  StartHost();
  AskValues({kCall});
  ASSERT_FALSE(ReadId(kTradeChannel, 0x6545).empty());
  std::vector<Frame> seen;
  Quote("DCE|O|M|2309C3000;125;124;126;118 DCE|F|M|2309;3050;3049;3051");
  const Frame changed = Until(0x6542, [](const Frame& f) { return f.At<double>(102) == 125.0; }, seen);
  ASSERT_FALSE(changed.empty());
  EXPECT_DOUBLE_EQ(SlotOf(changed, 2), 124.0);

  // The put replaces the call: a change of both pushes the put and the future only.
  AskValues({kPut});
  ASSERT_FALSE(Until(0x6542, [](const Frame& f) { return f.Text(0) == kPut; }, seen).empty());
  ASSERT_FALSE(Until(0x6545, [](const Frame&) { return true; }, seen).empty());
  seen.clear();
  Quote("DCE|O|M|2309C3000;130;129;131;118 DCE|F|M|2309;3060;3059;3061 DCE|O|M|2309P3000;40;39;41");
  const Frame future = Until(0x6545, [](const Frame& f) { return f.At<double>(109) == 3060.0; }, seen);
  ASSERT_FALSE(future.empty());
  for (const Frame& f : seen)
    if (f.header.ProtocolId == 0x6542) EXPECT_EQ(f.Text(0), kPut) << "a push of the replaced call";
  const Frame put = Until(0x6542, [](const Frame& f) { return f.At<double>(102) == 40.0; }, seen);
  ASSERT_FALSE(put.empty());
  EXPECT_GT(SlotOf(put, 5), 0.0) << "the put's volatility at 40";
  EXPECT_LT(SlotOf(put, 6), 0.0) << "a put's delta";

  // Ended: the future's next change reaches its price push but no value push.
  Request6510(kFuture);
  ASSERT_FALSE(ReadId(kTradeChannel, 0x6512).empty());
  Send('T', 0x6543, std::vector<uint8_t>(46, 0), 101, 0);
  AskForNotices(0x6543);
  seen.clear();
  Quote("DCE|F|M|2309;3070;3069;3071 DCE|O|M|2309P3000;35;34;36");
  const Frame marker = Until(0x6512, [](const Frame& f) { return f.At<double>(102) == 3070.0; }, seen);
  ASSERT_FALSE(marker.empty());
  EXPECT_EQ(Count(seen, 0x6542) + Count(seen, 0x6545), 0u) << "a value push after the end";
}

}  // namespace
}  // namespace shelltest
