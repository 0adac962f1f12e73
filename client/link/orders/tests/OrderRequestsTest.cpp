// Order-entry and trade-query requests as the server reads them from the
// management pipe: one 'T' frame per call on reply pipe 5 with the record
// laid out field by field, the request id handed back, refused arguments
// answered -1 without a frame, and concurrent callers never sharing an id.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>

#include <korvane/PipeRecords.h>

#include "DataManager.h"
#include "LinkTestSupport.h"

namespace clientlink {
namespace {

using test::Bytes;
using test::Text;
using test::U32;

Bytes Pattern(std::size_t size, std::uint8_t seed) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
  return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Byte(std::uint8_t value) { return Bytes{value}; }

Bytes F64(double value) {
  Bytes b(8);
  std::memcpy(b.data(), &value, 8);
  return b;
}

class OrderRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<test::FakeServer>(install.root);
    link = std::make_unique<TDataManagerApi>(TLinkOptions{.clientFolder = install.root});
    ASSERT_EQ(link->Start(false), 0);
    ASSERT_EQ(test::IdOf(server->ReadFrame()), 0x0001);
  }
  void TearDown() override {
    link.reset();
    server.reset();
  }

  test::TempInstall install;
  std::unique_ptr<test::FakeServer> server;
  std::unique_ptr<TDataManagerApi> link;
};

struct RequestCase {
  const char* name;
  std::function<int(korvane::IClientLink&, std::uint32_t*)> call;
  std::uint16_t id;
  Bytes body;
  bool givesId;
};

TEST_F(OrderRequests, EachRequestIsOneTradeFrameWithItsRecord) {
  const Bytes order = Pattern(357, 1), modify = Pattern(361, 2), mark = Pattern(56, 3), input = Pattern(382, 4);
  const Bytes execute = Pattern(260, 5), match = Pattern(329, 6), ext1 = Pattern(1009, 7), ext2 = Pattern(267, 8);
  const Bytes sub = Pattern(50, 9), orderEx = Pattern(437, 10), check = Pattern(447, 11), t3180 = Pattern(496, 12);
  const Bytes r6580 = Pattern(165, 13), t31A0 = Pattern(64, 14);
  // The action record: user and sign texts with junk after their terminators.
  Bytes action = Pattern(60, 15);
  std::memcpy(action.data(), "U1\0", 3);
  std::memcpy(action.data() + 21, "S1\0", 3);
  const Bytes actionSent = Join({Text("U1", 21), Text("S1", 21), Bytes(action.begin() + 42, action.begin() + 47)});
  korvane::TUserSign key{};
  std::strcpy(key.User, "U7");
  std::strcpy(key.Sign, "S7");
  const char* contract = "ZCE|F|AP|605";
  const Bytes query = Join({Text("U1", 21), Text("S1", 21), Text(contract, 101)});
  const Bytes keyQuery = Join({Text("U7", 21), Text("S7", 21), Text("", 101)});
  auto* orderPtr = reinterpret_cast<const korvane::TOrderInsertReq*>(order.data());
  auto* modifyPtr = reinterpret_cast<const korvane::TOrderModifyReq*>(modify.data());

  const std::vector<RequestCase> cases = {
      {"InsertOrder", [&](auto& l, auto* id) { return l.InsertOrder(orderPtr, id); }, 0x3032, order, true},
      {"ModifyOrder", [&](auto& l, auto* id) { return l.ModifyOrder(modifyPtr, id); }, 0x3034, modify, true},
      {"CancelOrder", [&](auto& l, auto* id) { return l.CancelOrder(42, id); }, 0x3036, U32(42), true},
      {"SuspendOrder", [&](auto& l, auto*) { return l.SuspendOrder(7); }, 0x3038, U32(7), false},
      {"ResumeOrder", [&](auto& l, auto*) { return l.ResumeOrder(8); }, 0x303A, U32(8), false},
      {"MarkOrder", [&](auto& l, auto*) { return l.MarkOrder(mark.data()); }, 0x303C, mark, false},
      {"InputOrder", [&](auto& l, auto*) { return l.InputOrder(input.data()); }, 0x303E, input, false},
      {"RemoveOrder 0", [&](auto& l, auto*) { return l.RemoveOrder(0); }, 0x3040, U32(0), false},
      {"InputExecute", [&](auto& l, auto*) { return l.InputExecute(execute.data()); }, 0x3043, execute, false},
      {"InputMatch", [&](auto& l, auto*) { return l.InputMatch(match.data()); }, 0x3053, match, false},
      {"RemoveMatch", [&](auto& l, auto*) { return l.RemoveMatch("A", "B"); }, 0x3055,
       Join({Text("B", 21), Text("A", 21)}), false},
      {"InsertExt1", [&](auto& l, auto* id) { return l.InsertExt1(ext1.data(), id); }, 0x3045, ext1, true},
      {"CancelExt1 0", [&](auto& l, auto* id) { return l.CancelExt1(0, id); }, 0x3047, U32(0), true},
      {"InsertExt2", [&](auto& l, auto* id) { return l.InsertExt2(ext2.data(), id); }, 0x3048, ext2, true},
      {"ActionExt2", [&](auto& l, auto* id) { return l.ActionExt2(action.data(), id); }, 0x304A, actionSent, true},
      {"SendTrade304C", [&](auto& l, auto* id) { return l.SendTrade304C(sub.data(), id); }, 0x304C, sub, true},
      {"SendTrade3066", [&](auto& l, auto*) { return l.SendTrade3066("A", "B"); }, 0x3066,
       Join({Text("A", 21), Text("B", 21)}), false},
      {"InsertOrderEx", [&](auto& l, auto* id) { return l.InsertOrderEx(orderEx.data(), id); }, 0x6150, orderEx, true},
      {"InsertOrderCheck", [&](auto& l, auto*) { return l.InsertOrderCheck(check.data()); }, 0x6153, check, false},
      {"QuickOperation", [&](auto& l, auto*) { return l.QuickOperation(-3, "U1", contract); }, 0x6157,
       Join({U32(static_cast<std::uint32_t>(-3)), Text("U1", 21), Text(contract, 101)}), false},
      {"SendTrade3180", [&](auto& l, auto*) { return l.SendTrade3180(t3180.data()); }, 0x3180, t3180, false},
      {"Req6580", [&](auto& l, auto*) { return l.Req6580(r6580.data()); }, 0x6580, r6580, false},
      {"QryMoney", [&](auto& l, auto*) { return l.QryMoney("U1", "S1", "CNY"); }, 0x3020,
       Join({Text("U1", 21), Text("S1", 21), Text("CNY", 21)}), false},
      {"QryOrder", [&](auto& l, auto* id) { return l.QryOrder("U1", "S1", contract, id); }, 0x3030, query, true},
      {"QryMatch", [&](auto& l, auto* id) { return l.QryMatch("U1", "S1", contract, id); }, 0x3050, query, true},
      {"QryPosition", [&](auto& l, auto* id) { return l.QryPosition("U1", "S1", contract, id); }, 0x3060,
       Join({query, Byte('T')}), true},
      {"QryExchangeState", [&](auto& l, auto* id) { return l.QryExchangeState("S1", id); }, 0x3080, Text("S1", 21),
       true},
      {"QryCalcParam", [&](auto& l, auto* id) { return l.QryCalcParam("U1", "S1", contract, id); }, 0x3140, query,
       true},
      {"QryTrade3196", [&](auto& l, auto* id) { return l.QryTrade3196("U1", "S1", contract, id); }, 0x3196, query,
       true},
      {"QryTrade30B0", [&](auto& l, auto* id) { return l.QryTrade30B0(&key, id); }, 0x30B0, keyQuery, true},
      {"QryTrade30D0", [&](auto& l, auto*) { return l.QryTrade30D0(&key); }, 0x30D0,
       Join({Text("U7", 21), Text("S7", 21)}), false},
      {"QryTrade3100", [&](auto& l, auto*) { return l.QryTrade3100(&key); }, 0x3100,
       Join({Text("U7", 21), Text("S7", 21)}), false},
      {"QryTrade3104", [&](auto& l, auto*) { return l.QryTrade3104(&key); }, 0x3104, keyQuery, false},
      {"QryTrade31A0", [&](auto& l, auto*) { return l.QryTrade31A0(t31A0.data()); }, 0x31A0, t31A0, false},
      {"QryOptionMargin", [&](auto& l, auto*) { return l.QryOptionMargin("U1", "S1", contract, 'H', 2.5); }, 0x31B0,
       Join({Text("S1", 21), Text("U1", 21), Byte('H'), Text(contract, 101), F64(2.5)}), false},
      {"SendTrade31C0", [&](auto& l, auto*) { return l.SendTrade31C0("U1", "S1"); }, 0x31C0,
       Join({Text("S1", 21), Text("U1", 21)}), false},
      {"SendTrade31C2", [&](auto& l, auto*) { return l.SendTrade31C2("U1", "S1", 'K', "CODE"); }, 0x31C2,
       Join({Text("S1", 21), Text("U1", 21), Text("CODE", 11), Byte('K')}), false},
      // Texts longer than their field keep width - 1 bytes; null texts are empty.
      {"QryOrder long texts",
       [&](auto& l, auto* id) { return l.QryOrder("ABCDEFGHIJKLMNOPQRSTUVWXYZ", nullptr, nullptr, id); }, 0x3030,
       Join({Text("ABCDEFGHIJKLMNOPQRST", 21), Text("", 21), Text("", 101)}), true},
  };

  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t requestId = 0xDEADBEEF;
    ASSERT_EQ(c.call(*link, c.givesId ? &requestId : nullptr), 0);
    const Bytes frame = server->ReadFrame();
    ASSERT_EQ(frame.size(), 31 + c.body.size());
    const korvane::TFrameHeader head = test::HeaderOf(frame);
    EXPECT_EQ(+head.Magic, '#');
    EXPECT_EQ(+head.Length, frame.size());
    EXPECT_EQ(+head.Version, 1);
    EXPECT_EQ(+head.Kind, 'T');
    EXPECT_EQ(+head.ProtocolId, c.id);
    EXPECT_EQ(+head.ClientProcessId, static_cast<std::uint32_t>(::getpid()));
    EXPECT_EQ(+head.Channel, 5u);
    EXPECT_EQ(+head.MoreFollows, 0);
    EXPECT_EQ(+head.RecordSize, c.body.size());
    EXPECT_EQ(+head.RecordCount, 1);
    EXPECT_EQ(+head.ErrorCode, 0);
    EXPECT_EQ(test::BodyOf(frame), c.body);
    if (c.givesId) {
      EXPECT_EQ(requestId, +head.Sequence);
    }
  }
}

TEST_F(OrderRequests, RequestIdsCountUpAcrossAllRequests) {
  std::uint32_t first = 0, second = 0;
  ASSERT_EQ(link->QryOrder("U1", "S1", "", &first), 0);
  ASSERT_EQ(link->QryMoney("U1", "S1", ""), 0);
  ASSERT_EQ(link->CancelOrder(5, &second), 0);
  EXPECT_EQ(test::SequenceOf(server->ReadFrame()), first);
  const std::uint32_t money = test::SequenceOf(server->ReadFrame());
  EXPECT_EQ(money, first + 1);
  EXPECT_EQ(second, money + 1);
  EXPECT_EQ(test::SequenceOf(server->ReadFrame()), second);
}

TEST_F(OrderRequests, TheCurrentAccountQueriesUseTheLastUserRecord) {
  link->Core().SetCurrentAccount("U9", "S9");
  ASSERT_EQ(link->QryTrade30F0(1), 0);
  ASSERT_EQ(link->QryTrade3102(2), 0);
  const Bytes body = Join({Text("U9", 21), Text("S9", 21), Text("", 101)});
  for (std::uint16_t id : {0x30F0, 0x3102}) {
    const Bytes frame = server->ReadFrame();
    EXPECT_EQ(test::IdOf(frame), id);
    EXPECT_EQ(test::BodyOf(frame), body);
  }
}

TEST_F(OrderRequests, RefusedArgumentsSendNothingAndAnswerMinusOne) {
  const struct {
    const char* name;
    std::function<int(korvane::IClientLink&, std::uint32_t*)> call;
  } cases[] = {
      {"InsertOrder null", [](auto& l, auto* id) { return l.InsertOrder(nullptr, id); }},
      {"ModifyOrder null", [](auto& l, auto* id) { return l.ModifyOrder(nullptr, id); }},
      {"CancelOrder 0", [](auto& l, auto* id) { return l.CancelOrder(0, id); }},
      {"SuspendOrder 0", [](auto& l, auto*) { return l.SuspendOrder(0); }},
      {"ResumeOrder 0", [](auto& l, auto*) { return l.ResumeOrder(0); }},
      {"MarkOrder null", [](auto& l, auto*) { return l.MarkOrder(nullptr); }},
      {"InputOrder null", [](auto& l, auto*) { return l.InputOrder(nullptr); }},
      {"InputExecute null", [](auto& l, auto*) { return l.InputExecute(nullptr); }},
      {"InputMatch null", [](auto& l, auto*) { return l.InputMatch(nullptr); }},
      {"InsertExt1 null", [](auto& l, auto* id) { return l.InsertExt1(nullptr, id); }},
      {"InsertExt2 null", [](auto& l, auto* id) { return l.InsertExt2(nullptr, id); }},
      {"ActionExt2 null", [](auto& l, auto* id) { return l.ActionExt2(nullptr, id); }},
      {"SendTrade304C null", [](auto& l, auto* id) { return l.SendTrade304C(nullptr, id); }},
      {"InsertOrderEx null", [](auto& l, auto* id) { return l.InsertOrderEx(nullptr, id); }},
      {"InsertOrderCheck null", [](auto& l, auto*) { return l.InsertOrderCheck(nullptr); }},
      {"SendTrade3180 null", [](auto& l, auto*) { return l.SendTrade3180(nullptr); }},
      {"Req6580 null", [](auto& l, auto*) { return l.Req6580(nullptr); }},
      {"QryTrade30B0 null", [](auto& l, auto* id) { return l.QryTrade30B0(nullptr, id); }},
      {"QryTrade30D0 null", [](auto& l, auto*) { return l.QryTrade30D0(nullptr); }},
      {"QryTrade3100 null", [](auto& l, auto*) { return l.QryTrade3100(nullptr); }},
      {"QryTrade3104 null", [](auto& l, auto*) { return l.QryTrade3104(nullptr); }},
      {"QryTrade31A0 null", [](auto& l, auto*) { return l.QryTrade31A0(nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint32_t requestId = 77;
    EXPECT_EQ(c.call(*link, &requestId), -1);
    EXPECT_EQ(requestId, 77u);
  }
  // A flag of 0 asks for nothing: 0, and nothing is sent.
  EXPECT_EQ(link->QryTrade30F0(0), 0);
  EXPECT_EQ(link->QryTrade3102(0), 0);
  // The next frame on the pipe is the first one actually written, and the
  // counter did not move for the refused calls.
  std::uint32_t requestId = 0;
  ASSERT_EQ(link->QryOrder("U1", "S1", "", &requestId), 0);
  const Bytes frame = server->ReadFrame();
  EXPECT_EQ(test::IdOf(frame), 0x3030);
  EXPECT_EQ(test::SequenceOf(frame), requestId);
  EXPECT_EQ(requestId, 2u);  // 1 was the access request
}

TEST_F(OrderRequests, ConcurrentInsertsGetDistinctIdsThatMatchTheirFrames) {
  constexpr int kPerThread = 200;
  const Bytes order = Pattern(357, 1);
  auto* orderPtr = reinterpret_cast<const korvane::TOrderInsertReq*>(order.data());
  std::vector<std::uint32_t> ids[2];
  auto insert = [&](std::vector<std::uint32_t>& out) {
    for (int i = 0; i < kPerThread; ++i) {
      std::uint32_t id = 0;
      ASSERT_EQ(link->InsertOrder(orderPtr, &id), 0);
      out.push_back(id);
    }
  };
  std::thread a(insert, std::ref(ids[0])), b(insert, std::ref(ids[1]));
  std::set<std::uint32_t> sent;
  for (int i = 0; i < 2 * kPerThread; ++i) {
    const Bytes frame = server->ReadFrame();
    ASSERT_EQ(test::IdOf(frame), 0x3032);
    ASSERT_EQ(test::BodyOf(frame), order);
    sent.insert(test::SequenceOf(frame));
  }
  a.join();
  b.join();
  std::set<std::uint32_t> returned(ids[0].begin(), ids[0].end());
  returned.insert(ids[1].begin(), ids[1].end());
  EXPECT_EQ(returned.size(), 2u * kPerThread);
  EXPECT_EQ(returned, sent);
  EXPECT_EQ(*returned.begin(), 2u);
  EXPECT_EQ(*returned.rbegin(), 1u + 2 * kPerThread);
}

TEST_F(OrderRequests, QuickOperationWritesItsDataLogLine) {
  ASSERT_EQ(link->QuickOperation(4, "U1", "ZCE|F|AP|605"), 0);
  server->ReadFrame();
  EXPECT_NE(test::DataLogText(install.root).find("快速操作:用户U1 合约ZCE|F|AP|605 操作4"), std::string::npos);
}

}  // namespace
}  // namespace clientlink
