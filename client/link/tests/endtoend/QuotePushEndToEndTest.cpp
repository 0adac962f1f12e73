// Quote subscriptions from ClientLink through a real ServiceHost to the
// base-data MarketFeed and back: the snapshot answer, pushes when the feed
// changes a quote, unsubscription, 301 codes under one request number, a
// burst in order, and the quote login reaching MarketFeed decoded.
#include <gtest/gtest.h>

#include <deque>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <korvane/QuotePipeRecords.h>

#include "BaseData.h"
#include "DataManager.h"
#include "FeedLink.h"

namespace clientlink {
namespace {

using namespace e2efeed;

class QuotePushEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(feed.ConnectReady(&why)) << why;
  }
  // Codes packed at the 101-byte stride the subscription slots take.
  static std::vector<char> Packed(const std::vector<std::string>& codes) {
    std::vector<char> packed(codes.size() * 101, '\0');
    for (std::size_t i = 0; i < codes.size(); ++i) codes[i].copy(&packed[i * 101], 100);
    return packed;
  }
  // A subscriber that outlives the link: the reader threads may still route
  // a quote to it until the link is gone.
  test::RecordingQuoteSpi& Spi() { return spis.emplace_back(); }

  std::deque<test::RecordingQuoteSpi> spis;  // before the link, so destroyed after it
  test::FeedLink feed;
  TDataManagerApi& link = feed.Link();
};

TEST_F(QuotePushEndToEnd, SnapshotThenEveryChangeUntilUnsubscribed) {
  test::RecordingQuoteSpi& spi = Spi();
  char code[101] = "ZCE|F|SR|605";
  std::uint32_t sequence = 0;
  ASSERT_EQ(link.QrySnapshots(code, 1, &spi, &sequence), 1);
  EXPECT_NE(sequence, 0u);
  // The snapshot MarketFeed holds answers the subscription under its number.
  ASSERT_TRUE(spi.WaitCount(1));
  const test::SeenQuote first = spi.Seen()[0];
  EXPECT_EQ(first.code, code);
  EXPECT_EQ(first.sequence, sequence);
  EXPECT_GT(first.lastPrice, 1000.0);
  EXPECT_EQ(test::CountLines(feed.Trace(), "SubscribeQuote ZCE|F|SR|605"), 1);

  // Each change of the quote at MarketFeed is pushed (0x1039, number 0).
  ASSERT_TRUE(feed.Command("quote ZCE|F|SR|605 4321.5"));
  ASSERT_TRUE(spi.WaitFor([](const test::SeenQuote& q) { return q.lastPrice == 4321.5; }));
  ASSERT_TRUE(feed.Command("quote ZCE|F|SR|605 4322"));
  ASSERT_TRUE(spi.WaitCount(3));
  const std::vector<test::SeenQuote> seen = spi.Seen();
  EXPECT_EQ(seen[1].sequence, 0u);
  EXPECT_EQ(seen[1].code, code);
  EXPECT_EQ(seen[2].lastPrice, 4322.0);

  // Unsubscribed, the code's changes no longer arrive; a change of another
  // subscribed code, sent after it on the same path, proves it.
  ASSERT_EQ(link.UnsubscribeQuote(code, 1, &spi), 1);
  ASSERT_TRUE(feed.WaitTrace("UnsubscribeQuote ZCE|F|SR|605"));
  test::RecordingQuoteSpi& marker = Spi();
  char apple[101] = "ZCE|F|AP|605";
  ASSERT_EQ(link.QrySnapshots(apple, 1, &marker, &sequence), 1);
  ASSERT_TRUE(marker.WaitCount(1));
  ASSERT_TRUE(feed.Command("quote ZCE|F|SR|605 1.5"));
  ASSERT_TRUE(feed.Command("quote ZCE|F|AP|605 7.5"));
  ASSERT_TRUE(marker.WaitFor([](const test::SeenQuote& q) { return q.lastPrice == 7.5; }));
  EXPECT_EQ(spi.Count(), 3u);
}

TEST_F(QuotePushEndToEnd, AContractWithoutSnapshotStartsWithItsFirstPush) {
  test::RecordingQuoteSpi& spi = Spi();
  test::RecordingQuoteSpi& marker = Spi();
  char quiet[101] = {};
  std::strcpy(quiet, kQuietContract);
  std::uint32_t sequence = 0;
  ASSERT_EQ(link.QrySnapshots(quiet, 1, &spi, &sequence), 1);
  ASSERT_TRUE(feed.WaitTrace(std::string("SubscribeQuote ") + kQuietContract));
  // The answer said no snapshot follows; a later answer on the same pipe
  // shows it has been read without reaching the subscriber.
  char apple[101] = "ZCE|F|AP|605";
  ASSERT_EQ(link.QrySnapshots(apple, 1, &marker, &sequence), 1);
  ASSERT_TRUE(marker.WaitCount(1));
  EXPECT_EQ(spi.Count(), 0u);
  ASSERT_TRUE(feed.Command(std::string("quote ") + kQuietContract + " 3000"));
  ASSERT_TRUE(spi.WaitCount(1));
  EXPECT_EQ(spi.Seen()[0].lastPrice, 3000.0);
  EXPECT_EQ(spi.Seen()[0].sequence, 0u);
}

TEST_F(QuotePushEndToEnd, UnsubscribingAllOfOneSubscriberKeepsTheCodesOthersHold) {
  test::RecordingQuoteSpi& leaving = Spi();
  test::RecordingQuoteSpi& staying = Spi();
  const std::vector<char> both = Packed({"SHFE|F|CU|0002", "SHFE|F|CU|0003"});
  std::uint32_t sequence = 0;
  ASSERT_EQ(link.QrySnapshots(both.data(), 2, &leaving, &sequence), 2);
  char apple[101] = "ZCE|F|AP|605";
  ASSERT_EQ(link.QrySnapshots(apple, 1, &staying, &sequence), 1);
  ASSERT_TRUE(leaving.WaitCount(2));
  ASSERT_TRUE(staying.WaitCount(1));

  ASSERT_EQ(link.UnsubscribeAllQuotes(&leaving), 0);
  ASSERT_TRUE(feed.WaitTrace("UnsubscribeQuote SHFE|F|CU|0003")) << feed.Trace();
  EXPECT_EQ(feed.Trace().find("UnsubscribeAll"), std::string::npos);
  // The other subscriber's code still streams; the dropped ones do not.
  ASSERT_TRUE(feed.Command("quote SHFE|F|CU|0002 11"));
  ASSERT_TRUE(feed.Command("quote ZCE|F|AP|605 22"));
  ASSERT_TRUE(staying.WaitFor([](const test::SeenQuote& q) { return q.lastPrice == 22.0; }));
  EXPECT_EQ(leaving.Count(), 2u);

  // The last subscriber leaving drops every subscription of the client at once.
  ASSERT_EQ(link.UnsubscribeAllQuotes(&staying), 0);
  ASSERT_TRUE(feed.WaitTrace("UnsubscribeAll")) << feed.Trace();
}

TEST_F(QuotePushEndToEnd, ThreeHundredOneCodesAreAnsweredUnderOneRequestNumber) {
  std::vector<std::string> codes;
  for (int i = 0; i < 301; ++i) codes.push_back(CopperContract(i));
  // Codes that are no contracts are skipped without a message.
  codes.insert(codes.begin() + 150, "SHFE|F|CU|9999");
  codes.push_back("NOPE");
  const std::vector<char> packed = Packed(codes);
  test::RecordingQuoteSpi& spi = Spi();
  std::uint32_t sequence = 0;
  ASSERT_EQ(link.QrySnapshots(packed.data(), static_cast<int>(codes.size()), &spi, &sequence), 301);
  ASSERT_TRUE(spi.WaitCount(301));
  std::set<std::string> answered;
  for (const test::SeenQuote& q : spi.Seen()) {
    EXPECT_EQ(q.sequence, sequence) << q.code;  // both frames carried the one number
    answered.insert(q.code);
  }
  EXPECT_EQ(answered.size(), 301u);
  EXPECT_EQ(answered.count(CopperContract(300)), 1u);
  const std::string trace = feed.Trace();
  EXPECT_EQ(test::CountLines(trace, "SubscribeQuote " + CopperContract(0)), 1);
  EXPECT_EQ(test::CountLines(trace, "SubscribeQuote " + CopperContract(300)), 1);
  EXPECT_EQ(trace.find("SubscribeQuote SHFE|F|CU|9999"), std::string::npos);
  EXPECT_EQ(trace.find("SubscribeQuote NOPE"), std::string::npos);
}

TEST_F(QuotePushEndToEnd, ABurstArrivesWholeAndInOrder) {
  test::RecordingQuoteSpi& spi = Spi();
  char code[101] = "SHFE|F|CU|0007";
  std::uint32_t sequence = 0;
  ASSERT_EQ(link.QrySnapshots(code, 1, &spi, &sequence), 1);
  ASSERT_TRUE(spi.WaitCount(1));
  constexpr int kBurst = 2000;
  ASSERT_TRUE(feed.Command("burst SHFE|F|CU|0007 " + std::to_string(kBurst)));
  ASSERT_TRUE(spi.WaitCount(1 + kBurst)) << spi.Count();
  const std::vector<test::SeenQuote> seen = spi.Seen();
  for (int i = 0; i < kBurst; ++i) {
    const test::SeenQuote& q = seen[1 + i];
    ASSERT_EQ(q.lastPrice, 1000.0 + i) << i;
    ASSERT_NE(q.stamp, 0u);
    EXPECT_GE(q.receivedNs, q.stamp);
    if (i > 0) {
      EXPECT_GT(q.stamp, seen[i].stamp);
    }
  }
}

TEST_F(QuotePushEndToEnd, HistoryBarsAnswerAtOnceOrWhenFetchedAndThenFollow) {
  test::RecordingQuoteSpi& spi = Spi();
  korvane::THisQuoteReq held{};
  std::strcpy(held.ContractNo, kHeldHistory);
  held.KLineType = 'M';
  held.KLineSlice = 1;
  held.Count = 3;
  std::uint32_t first = 0;
  ASSERT_EQ(link.QryHisQuote(&held, &spi, &first), 0);
  // MarketFeed holds these bars: the answer comes at once, under the number.
  ASSERT_TRUE(spi.WaitBars(1));
  std::vector<test::SeenBars> bars = spi.Bars();
  EXPECT_EQ(bars[0].code, kHeldHistory);
  EXPECT_EQ(bars[0].sequence, first);
  EXPECT_TRUE(bars[0].last);
  EXPECT_EQ(bars[0].closes, (std::vector<double>{kFirstClose, kFirstClose + 1, kFirstClose + 2}));
  EXPECT_EQ(test::CountLines(feed.Trace(), "SubscribeHisQuote ZCE|F|SR|605 M 1 3"), 1);

  // These must be fetched and stay subscribed: the answer follows the fetch,
  // then the latest bar as an update.
  korvane::THisQuoteReq fetched{};
  std::strcpy(fetched.ContractNo, "ZCE|F|SR|609");
  fetched.KLineType = 'D';
  fetched.KLineSlice = 1;
  fetched.Count = 10;
  fetched.Keep = 1;
  std::uint32_t second = 0;
  ASSERT_EQ(link.QryHisQuote(&fetched, &spi, &second), 0);
  ASSERT_TRUE(feed.WaitTrace("SubscribeHisQuote ZCE|F|SR|609 D 1 10"));
  ASSERT_TRUE(feed.Command("history ZCE|F|SR|609"));
  ASSERT_TRUE(spi.WaitBars(3));
  bars = spi.Bars();
  EXPECT_EQ(bars[1].code, "ZCE|F|SR|609");
  EXPECT_EQ(bars[1].sequence, second);
  EXPECT_EQ(bars[1].count, kHistoryBars);
  EXPECT_TRUE(bars[1].last);
  EXPECT_EQ(bars[2].code, "ZCE|F|SR|609");
  EXPECT_EQ(bars[2].count, 1);
  EXPECT_EQ(bars[2].sequence, 0u);
  EXPECT_EQ(bars[2].closes, std::vector<double>{kFirstClose});

  EXPECT_EQ(link.UnsubscribeHisQuote("ZCE|F|SR|609", &spi), 0);
  EXPECT_TRUE(feed.WaitTrace("UnsubscribeHisQuote ZCE|F|SR|609"));
}

TEST_F(QuotePushEndToEnd, QuoteLoginReachesMarketFeedDecodedAndIsNeverLogged) {
  // Bytes above 0x7F (a GBK character) and ASCII alike survive the pipe's
  // password encoding.
  const std::string password = "Pw-9z!密";
  ASSERT_EQ(link.QuoteAuthLogin("trader01", password.c_str()), 0);
  ASSERT_TRUE(feed.WaitTrace("Login trader01 " + password)) << feed.Trace();
  ASSERT_TRUE(feed.Events().WaitFor("login 1 0"));
  EXPECT_EQ(feed.DataLog().find(password), std::string::npos);
  for (const auto& file : std::filesystem::recursive_directory_iterator(feed.Hosted().Install().ServerFolder() + "/log")) {
    if (!file.is_regular_file()) continue;
    EXPECT_EQ(test::ReadFile(file.path().string()).find(password), std::string::npos) << file.path();
  }
}

// The quote login with the quote side's AccessGateway, which notes what it
// is given in the file KORVANE_FAKE_TRACE names (ServiceHost inherits it).
class QuoteLoginEndToEnd : public ::testing::Test {
 protected:
  struct TraceFile {
    TraceFile() : folder(test::MakeTempFolder("gateway")), path(folder + "/gateway.txt") {
      ::setenv("KORVANE_FAKE_TRACE", path.c_str(), 1);
    }
    ~TraceFile() {
      ::unsetenv("KORVANE_FAKE_TRACE");
      test::RemoveTree(folder);
    }
    std::string folder, path;
  };
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(feed.ConnectReady(&why)) << why;
  }
  TraceFile gateway;  // before the link: the server starts with it set
  test::FeedLink feed{{{"AccessGateway", std::string(E2E_QUOTE_FAKES) + "/AccessGateway/AccessGateway.so"}}};
};

TEST_F(QuoteLoginEndToEnd, TheLoggedInLinkIsHandedToAccessGateway) {
  ASSERT_EQ(feed.Link().QuoteAuthLogin("trader02", "secret"), 0);
  ASSERT_TRUE(feed.Events().WaitFor("login 1 0"));
  ASSERT_TRUE(feed.WaitTrace("Login trader02 secret"));
  // ServiceHost answers the client first, then tells AccessGateway the address.
  EXPECT_TRUE(test::WaitFileLine(gateway.path, "AccessGateway SetQuoteLogin 127.0.0.1 7100"));
  EXPECT_EQ(test::CountLines(test::ReadFile(gateway.path), "AccessGateway SetQuoteLogin 127.0.0.1 7100"), 1)
      << test::ReadFile(gateway.path);
}

}  // namespace
}  // namespace clientlink
