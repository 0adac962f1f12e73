// SharedServices loaded by a real ServiceHost: condition orders stored,
// changed, deleted and listed; order checks; spread orders; the forwarded
// requests pushed back on the trade channel.
#include <cstring>
#include <string>
#include <vector>

#include <korvane/ExtendedPipeRecords.h>
#include <korvane/PipeRecords.h>

#include "StandInHost.h"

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

TEST_F(SharedServicesTest, ConditionOrdersAreStoredChangedDeletedAndListed) {
  StartHost();
  const Frame first = InsertCondition(Order(2, 5600.0), 0xC1);
  ASSERT_EQ(first.header.ProtocolId, 0x6101);
  EXPECT_EQ(first.header.RecordSize, 213);
  EXPECT_EQ(first.header.Length, 244u);
  EXPECT_EQ(first.At<int32_t>(0), 0);
  EXPECT_EQ(first.Text(4), "");
  ASSERT_EQ(first.At<uint32_t>(205), 1u);
  const int32_t id1 = first.At<int32_t>(209);
  const int32_t id2 = InsertCondition(Order(3, 5610.0, 'S'), 0xC2).At<int32_t>(209);
  EXPECT_NE(id1, id2);

  auto rows = ListConditions();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(At<int32_t>(rows[0], 0), id1);
  EXPECT_EQ(rows[0][4], 'N');
  EXPECT_EQ(rows[0][5], 0xC1);   // the condition part as sent
  EXPECT_EQ(rows[0][76], 0xC1);
  EXPECT_EQ(TextAt(rows[0], 77), "10001");
  EXPECT_EQ(TextAt(rows[0], 98), "SIM");
  EXPECT_EQ(TextAt(rows[0], 119), "ZCE");  // the contract key's exchange
  EXPECT_EQ(rows[0][188], 'B');
  EXPECT_EQ(At<double>(rows[0], 192), 5600.0);
  EXPECT_EQ(TextAt(rows[0], 202), "0000000001");  // the paging key
  EXPECT_EQ(At<int32_t>(rows[0], 223), 2);
  EXPECT_EQ(rows[1][5], 0xC2);
  EXPECT_EQ(rows[1][188], 'S');

  EXPECT_EQ(Modify(static_cast<uint32_t>(id1), Order(7, 5590.0)), 0);
  EXPECT_EQ(Modify(999, Order(7, 5590.0)), 1);
  EXPECT_EQ(Modify(static_cast<uint32_t>(id2), Order(0, 5590.0)), 1);  // no quantity: refused, kept
  rows = ListConditions();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(At<int32_t>(rows[0], 223), 7);
  EXPECT_EQ(At<double>(rows[0], 192), 5590.0);
  EXPECT_EQ(rows[0][5], 0xC1);  // the condition part stays
  EXPECT_EQ(At<int32_t>(rows[1], 223), 3);

  EXPECT_EQ(Delete({id1, id1}), 0);
  rows = ListConditions();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(At<int32_t>(rows[0], 0), id2);
  EXPECT_EQ(Delete({id2, 4242}), 1);  // one unknown id: refused, the known one goes
  EXPECT_TRUE(ListConditions().empty());
}

TEST_F(SharedServicesTest, ManyConditionOrdersArePagedByTheirKey) {
  StartHost();
  for (int i = 0; i < 120; ++i) ASSERT_EQ(InsertCondition(Order(1 + i, 5000.0 + i), 0).At<int32_t>(0), 0);
  const auto rows = ListConditions();
  ASSERT_EQ(rows.size(), 120u);
  for (int i = 0; i < 120; ++i) EXPECT_EQ(At<int32_t>(rows[i], 223), 1 + i) << i;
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
    const char* text;  // GBK, as the answer carries it
  };
  const Case cases[] = {{4, 'B', 0, ""}, {0, 'B', 1, "委托数量必须大于0"}, {4, 'X', 1, "买卖方向无效"}};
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

  const auto exOrder = Order(3, 5600.0);
  std::vector<uint8_t> ex = Bytes(&exOrder, 357);
  ex.resize(437, 0);
  Send('T', 0x6150, ex, 437);
  const Frame exAnswer = ReadId(kRequestChannel, 0x6151);
  EXPECT_EQ(exAnswer.header.RecordSize, 642);
  EXPECT_EQ(exAnswer.At<int32_t>(437), 0);
}

TEST_F(SharedServicesTest, SpreadOrdersAreStoredListedQueriedAndCancelled) {
  StartHost();
  korvane::TSpreadOrder order{};
  std::strcpy(reinterpret_cast<char*>(order.Head), "10001");
  std::strcpy(order.LegContractNo[0], "ZCE|F|SR|2309");
  std::strcpy(order.LegContractNo[1], "ZCE|F|SR|2401");
  const uint64_t legs = 2;
  std::memcpy(reinterpret_cast<uint8_t*>(&order) + 770, &legs, 8);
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

  const uint32_t id = 1;
  Send('T', 0x6260, Bytes(&id, 4), 4);
  const Frame found = ReadId(kRequestChannel, 0x6261);
  EXPECT_EQ(found.header.ErrorCode, 0);
  EXPECT_EQ(found.Text(0), "10001");
  ReadAll(kRequestChannel);  // the 0x6262 legs

  Send('T', 0x6253, Bytes(&id, 4), 4);
  EXPECT_EQ(ReadId(kRequestChannel, 0x6254).At<int32_t>(0), 0);
  Send('T', 0x6253, Bytes(&id, 4), 4);
  EXPECT_EQ(ReadId(kRequestChannel, 0x6254).At<int32_t>(0), 1);
  Send('T', 0x6260, Bytes(&id, 4), 4);
  EXPECT_EQ(ReadId(kRequestChannel, 0x6261).header.ErrorCode, 1);
  ReadAll(kRequestChannel);
  Send('T', 0x6255, TextBody("", 21), 21);
  frames = ReadAll(kRequestChannel);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].header.RecordCount, 1);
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

}  // namespace
}  // namespace shelltest
