// Access, quote login and history requests against a real ServiceHost with
// fake MarketFeed and AccessGateway plug-ins.
#include <korvane/QuotePipeRecords.h>

#include "QuoteHostFixture.h"
#include "fakes/FakeQuoteData.h"

namespace servicehost::quotetest {
namespace {

std::vector<uint8_t> QuoteAuth(const char* user, const char* password) {
  korvane::TQuoteAuth auth{};
  std::strcpy(auth.UserNo, user);
  std::strcpy(auth.Password, password);
  korvane::EncodeQuotePassword(auth.Password, sizeof(auth.Password));
  return Bytes(&auth, sizeof(auth));
}

TEST_F(QuoteHost, QuoteLoginSequenceAnswersOnTheAccessChannelAndHandsTheAddressOver) {
  Start({"MarketFeed", "AccessGateway", "QuoteHub", "SettingsStore", "PriceWatch", "SharedServices"});
  Send('A', 0x2001, TextBody("000103", 11), 11);
  Frame init = Read(kRequestChannel);
  EXPECT_EQ(init.header.ProtocolId, 0x2002);
  EXPECT_EQ(init.header.Kind, 'A');
  EXPECT_EQ(init.header.Length, 35u);
  EXPECT_EQ(init.At<int32_t>(0), 0);
  EXPECT_TRUE(TraceHas("AccessGateway InitAccess 2052 000103"));
  EXPECT_TRUE(TraceHas("MarketFeed Open"));

  // The password crosses the pipe encoded; MarketFeed gets it decoded.
  Send('A', 0x2004, QuoteAuth("user1", "s3cret!"), 42);
  Frame login = Read(kAccessChannel);
  EXPECT_EQ(login.header.ProtocolId, 0x2005);
  EXPECT_EQ(login.header.Kind, 'A');
  EXPECT_EQ(login.header.Sequence, 0u);
  EXPECT_EQ(login.header.RecordSize, 25);
  EXPECT_EQ(login.header.Length, 56u);
  EXPECT_EQ(login.Text(0), "user1");
  EXPECT_EQ(login.At<int32_t>(21), 7);
  EXPECT_TRUE(TraceHas("MarketFeed Login user1 s3cret!"));
  // A logout answers 0x2007 and the empty login sends no 0x2005 but still
  // hands the quote address to AccessGateway.
  Send('A', 0x2006, TextBody("user1", 21), 21);
  Frame logout = Read(kAccessChannel);
  EXPECT_EQ(logout.header.ProtocolId, 0x2007);
  EXPECT_EQ(logout.header.Length, 56u);
  EXPECT_EQ(logout.Text(0), "user1");
  // The login answers run in order on one ServiceHost thread: once a later
  // login is answered, the logout's hand-over has been made.
  Send('A', 0x2004, QuoteAuth("user2", "x"), 42);
  ASSERT_EQ(Read(kAccessChannel).Text(0), "user2");
  const std::string trace = Trace();
  size_t handovers = 0;
  for (size_t at = trace.find("AccessGateway SetQuoteLogin 127.0.0.1 7000"); at != std::string::npos;
       at = trace.find("AccessGateway SetQuoteLogin 127.0.0.1 7000", at + 1)) {
    ++handovers;
  }
  EXPECT_GE(handovers, 2u);
  EXPECT_EQ(ServerLog().find("s3cret!"), std::string::npos);
}

TEST_F(QuoteHost, LinkEventsReachTheQuoteChannelInOrder) {
  Start({"MarketFeed", "AccessGateway"});
  Send('A', 0x2001, TextBody("000103", 11), 11);
  ASSERT_EQ(Read(kRequestChannel).At<int32_t>(0), 0);
  Frame connect = Read(kQuoteChannel);
  EXPECT_EQ(connect.header.ProtocolId, 0x100A);
  EXPECT_EQ(connect.header.RecordSize, 252);
  EXPECT_EQ(connect.At<uint16_t>(186), 7000);
  const struct {
    char kind;
    uint8_t state;
  } states[] = {{'Q', 3}, {'Q', 10}, {'H', 14}};
  for (const auto& expected : states) {
    Frame state = Read(kQuoteChannel);
    EXPECT_EQ(state.header.ProtocolId, 0x1009);
    EXPECT_EQ(state.header.Kind, expected.kind);
    EXPECT_EQ(state.header.Length, 32u);
    EXPECT_EQ(state.At<uint8_t>(0), expected.state);
  }
  const std::string log = ServerLog();
  EXPECT_NE(log.find("] 行情初始化完成\r\n"), std::string::npos);
  EXPECT_NE(log.find("] 历史行情断线\r\n"), std::string::npos);
}

TEST_F(QuoteHost, CommodityDetailIsMadeFromMarketFeedWhenAccessGatewayHasNone) {
  Start({"MarketFeed", "AccessGateway"});
  Send('A', 0x2081, TextBody("NO|SUCH", 21), 21);  // unknown to both: no answer
  Send('A', 0x2081, TextBody(quotefake::CommodityNo(7), 21), 21);
  Frame detail = Read(kRequestChannel);
  EXPECT_EQ(detail.header.ProtocolId, 0x2082);
  EXPECT_EQ(detail.header.RecordSize, 4307);
  EXPECT_EQ(detail.Text(0), "Commodity 7");
  EXPECT_EQ(detail.Text(4286), quotefake::CommodityNo(7));
  EXPECT_EQ(detail.Text(4235), "Exchange SHFE");
  EXPECT_EQ(detail.Text(3734), "C007");
  EXPECT_EQ(detail.Text(203), "0.5");
}

TEST_F(QuoteHost, AccessInitWithAnotherQuoteSourceAnswersZeroWithoutAccessGateway) {
  Start({"MarketFeed", "AccessGateway"}, 1);
  Send('A', 0x2001, TextBody("FAIL", 11), 11);
  Frame init = Read(kRequestChannel);
  EXPECT_EQ(init.At<int32_t>(0), 0);
  EXPECT_EQ(Trace().find("AccessGateway InitAccess"), std::string::npos);
}

TEST_F(QuoteHost, AccessInitFailuresAreReportedInTheResult) {
  Start({"MarketFeed", "AccessGateway"});
  Send('A', 0x2001, TextBody("FAIL", 11), 11);
  EXPECT_EQ(Read(kRequestChannel).At<int32_t>(0), 952002);
  EXPECT_NE(ServerLog().find("] 接入数据请求超时\r\n"), std::string::npos);
  Send('A', 0x2001, {}, 11, 0);  // RecordCount 0: ignored
  Send('A', 0x2087, TextBody("w", 22), 22);
  EXPECT_EQ(Read(kRequestChannel).header.ProtocolId, 0x2088);
}

TEST_F(QuoteHost, AccessInitWithoutAccessGatewayGives952001) {
  Start({"MarketFeed"});
  Send('A', 0x2001, TextBody("000103", 11), 11);
  EXPECT_EQ(Read(kRequestChannel).At<int32_t>(0), 952001);
}

TEST_F(QuoteHost, QuoteLinkAddressesReachMarketFeed) {
  Start({"MarketFeed", "AccessGateway"});
  korvane::TQuoteLoginReq req{};
  std::strcpy(req.CompanyNo, "C1");
  std::strcpy(req.Ip, "10.0.0.1");
  req.Port = 9000;
  std::strcpy(req.Password, "pw");
  Send('Q', 0x1001, Bytes(&req, sizeof(req)), sizeof(req));
  Send('H', 0x1005, Bytes(&req, sizeof(req)), sizeof(req));
  Send('Q', 0x1035, TextBody(quotefake::ContractNo(3), 101), 101);
  Send('Q', 0x1035, TextBody("", 101), 101);
  // A sentinel on the fast-quote queue.
  Send('Q', 0x1033, TextBody(quotefake::ContractNo(0), 101), 101);
  ASSERT_EQ(Read(kRequestChannel).header.ProtocolId, 0x1034);
  EXPECT_TRUE(TraceHas("MarketFeed SetQuoteAddr Q C1 10.0.0.1 9000 pw"));
  EXPECT_TRUE(TraceHas("MarketFeed SetQuoteAddr H C1 10.0.0.1 9000 pw"));
  EXPECT_TRUE(TraceHas("MarketFeed UnsubscribeQuote " + quotefake::ContractNo(3)));
  EXPECT_TRUE(TraceHas("MarketFeed UnsubscribeAll"));
}

korvane::THisQuoteReq HistoryRequest(const std::string& contract, int32_t count, bool keep) {
  korvane::THisQuoteReq req{};
  std::strcpy(req.ContractNo, contract.c_str());
  req.KLineType = 'M';
  req.KLineSlice = 5;
  req.Count = count;
  req.Keep = keep ? 1 : 0;
  return req;
}

TEST_F(QuoteHost, HistoryFetchedLaterIsAnsweredWithTheRequestsSequenceInFramesOf800) {
  Start({"MarketFeed", "AccessGateway"});
  // The fake calls back before SubscribeHisQuote returns the handle.
  const auto req = HistoryRequest(quotefake::ContractNo(5), 1800, true);
  Send('H', 0x1201, Bytes(&req, sizeof(req)), sizeof(req), 1, 77);
  // Answers that come through MarketFeed's callback go to the quote channel.
  std::vector<Frame> frames = ReadAll(kQuoteChannel);
  ASSERT_EQ(frames.size(), 3u);
  const uint16_t counts[] = {800, 800, 100};
  uint32_t next = 0;
  for (size_t i = 0; i < 3; ++i) {
    const Frame& f = frames[i];
    EXPECT_EQ(f.header.ProtocolId, 0x1202);
    EXPECT_EQ(f.header.Kind, 'H');
    EXPECT_EQ(f.header.Sequence, 77u);
    EXPECT_EQ(f.header.RecordCount, counts[i]);
    EXPECT_EQ(f.header.Length, 137u + 96u * counts[i]);
    EXPECT_EQ(f.header.MoreFollows, i < 2 ? 1 : 0);
    EXPECT_EQ(f.Text(0), quotefake::ContractNo(5));
    EXPECT_EQ(f.At<char>(101), 'M');
    EXPECT_EQ(f.At<int32_t>(102), 5);
    for (uint32_t b = 0; b < counts[i]; ++b) EXPECT_EQ(f.At<uint32_t>(106 + 96 * b), next++);
  }
  // Held data is answered at once.
  const auto held = HistoryRequest(quotefake::kHeldContract, 10, false);
  Send('H', 0x1201, Bytes(&held, sizeof(held)), sizeof(held), 1, 78);
  Frame now = Read(kRequestChannel);
  EXPECT_EQ(now.header.Sequence, 78u);
  EXPECT_EQ(now.header.RecordCount, 10);
  EXPECT_EQ(now.header.MoreFollows, 0);
  // 0x1206 with an empty text ends the kept subscription.
  Send('H', 0x1206, TextBody("", 101), 101);
  Send('Q', 0x1033, TextBody(quotefake::ContractNo(0), 101), 101);
  ASSERT_EQ(Read(kRequestChannel).header.ProtocolId, 0x1034);
  EXPECT_TRUE(TraceHas("MarketFeed UnsubscribeHisQuote " + quotefake::ContractNo(5)));
}

TEST_F(QuoteHost, OneCallbackAnswersEveryRequestWaitingUnderItsHandle) {
  Start({"MarketFeed", "AccessGateway"});
  const auto waiting = HistoryRequest("SAME|A", 10, false);
  Send('H', 0x1201, Bytes(&waiting, sizeof(waiting)), sizeof(waiting), 1, 31);
  Send('H', 0x1201, Bytes(&waiting, sizeof(waiting)), sizeof(waiting), 1, 32);
  const auto fire = HistoryRequest("SAME|FIRE", 10, false);
  Send('H', 0x1201, Bytes(&fire, sizeof(fire)), sizeof(fire), 1, 33);
  EXPECT_EQ(Read(kRequestChannel).header.Sequence, 33u);
  for (uint32_t sequence : {31u, 32u}) {
    Frame answer = Read(kQuoteChannel);
    EXPECT_EQ(answer.header.ProtocolId, 0x1202);
    EXPECT_EQ(answer.header.Sequence, sequence);
    EXPECT_EQ(answer.header.RecordCount, 10);
    EXPECT_EQ(answer.Text(0), "SAME|A");
  }
}

TEST_F(QuoteHost, AHistoryUpdatePushesTheLatestBarOfEveryFollowedTypeAndPeriod) {
  Start({"MarketFeed", "AccessGateway"});
  const std::pair<char, int32_t> followed[] = {{'M', 5}, {'D', 1}, {'M', 1}};
  for (const auto& [kind, period] : followed) {
    auto req = HistoryRequest(quotefake::kHeldContract, 10, true);
    req.KLineType = kind;
    req.KLineSlice = period;
    Send('H', 0x1201, Bytes(&req, sizeof(req)), sizeof(req));
    Frame now = Read(kRequestChannel);
    EXPECT_EQ(now.header.RecordCount, 10);
    EXPECT_EQ(now.header.Channel, kRequestChannel);
  }
  auto update = HistoryRequest(quotefake::kHeldContract, 0, false);
  Send('H', 0x1201, Bytes(&update, sizeof(update)), sizeof(update));
  Frame empty = Read(kRequestChannel);
  EXPECT_EQ(empty.header.RecordCount, 0);
  EXPECT_EQ(empty.header.Length, 137u);
  const std::pair<char, int32_t> expected[] = {{'D', 1}, {'M', 1}, {'M', 5}};
  for (size_t i = 0; i < 3; ++i) {
    Frame push = Read(kQuoteChannel);
    EXPECT_EQ(push.header.ProtocolId, 0x1203);
    EXPECT_EQ(push.header.Kind, 'H');
    EXPECT_EQ(push.header.RecordSize, 106);
    EXPECT_EQ(push.header.Length, 243u);
    EXPECT_EQ(push.header.MoreFollows, i < 2 ? 1 : 0);
    EXPECT_EQ(push.Text(0), quotefake::kHeldContract);
    EXPECT_EQ(push.At<char>(101), expected[i].first);
    EXPECT_EQ(push.At<int32_t>(102), expected[i].second);
    EXPECT_EQ(push.At<double>(106 + 32), double(expected[i].second));  // the bar's close
  }
}

TEST_F(QuoteHost, MinuteSeriesAnswersAfterTheCallbackWithinTheCapacity) {
  Start({"MarketFeed", "AccessGateway"});
  auto req = HistoryRequest(quotefake::ContractNo(6), 5000, false);
  Send('H', 0x1211, Bytes(&req, 111), 119, 1, 90);
  std::vector<Frame> frames = ReadAll(kQuoteChannel);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].header.ProtocolId, 0x1212);
  EXPECT_EQ(frames[0].header.Sequence, 90u);
  EXPECT_EQ(frames[0].header.RecordCount, 800);
  EXPECT_EQ(frames[1].header.RecordCount, 200);
  EXPECT_EQ(frames[1].header.Length, 31u + 72u * 200);
  // Capacity 2,000 caps the count asked of MarketFeed.
  EXPECT_TRUE(TraceHas("MarketFeed SubscribeTimeLine " + quotefake::ContractNo(6) + " 2000"));
}

TEST_F(QuoteHost, ReleaseWithACountBeyondTheBodyIsRefused) {
  Start({"MarketFeed", "AccessGateway"});
  Send('Q', 0x1035, TextBody(quotefake::ContractNo(3), 101), 101, 3);
  Send('Q', 0x1033, TextBody(quotefake::ContractNo(0), 101), 101);
  ASSERT_EQ(Read(kRequestChannel).header.ProtocolId, 0x1034);
  EXPECT_EQ(Trace().find("MarketFeed UnsubscribeQuote"), std::string::npos);
  EXPECT_NE(ServerLog().find("记录数 3 超出数据长度 101"), std::string::npos);
}

TEST_F(QuoteHost, QuoteRightsComeInPagesOf200) {
  Start({"MarketFeed", "AccessGateway"});
  Send('A', 0x2072, {0}, 1);
  std::vector<Frame> frames = ReadAll(kRequestChannel);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].header.Kind, 'Q');
  EXPECT_EQ(frames[0].header.RecordCount, 200);
  EXPECT_EQ(frames[2].header.RecordCount, 50);
  EXPECT_EQ(frames[0].Text(0), quotefake::Keyed("R", 0));
  EXPECT_EQ(frames[1].Text(0), quotefake::Keyed("R", 200));
  EXPECT_EQ(frames[2].Text(21 * 49), quotefake::Keyed("R", 449));
}

}  // namespace
}  // namespace servicehost::quotetest
