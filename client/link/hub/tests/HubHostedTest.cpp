// The quote hub part against a real ServiceHost whose QuoteHub is a stand-in
// (tests/fakes/HubFakeQuoteHub.cpp): requests reach the hub through the
// server, and the pages' pushes and the answers come back to the category-2
// subscribers.
#include <gtest/gtest.h>

#include "HostedLink.h"
#include "HubTestSupport.h"

namespace clientlink {
namespace {

using test::Bytes;
using test::HubCall;
using test::ItemTag;

// The link is handed a raw pointer to spi, so spi is declared before hosted: members are destroyed
// in reverse order, and TearDown has already dropped the link by then. Moving spi below hosted
// would remove the second of these guards.
class HubHosted : public ::testing::Test {
 protected:
  // The map gives the QuoteHub plugin its own library in place of the one in the general plugin
  // folder. A failed Connect stops the test here and prints the reason, so no test body runs
  // against an unconnected link.
  void SetUp() override {
    hosted = std::make_unique<test::HostedLink>(SERVICEHOST_FAKE_PLUGINS,
                                                std::map<std::string, std::string>{{"QuoteHub", HUB_FAKE_QUOTEHUB}});
    std::string why;
    ASSERT_TRUE(hosted->Connect(&why)) << why;
    Link().RegisterSpi(korvane::kSpiQuoteDataCenter, static_cast<korvane::IQuoteDataCenterSpi*>(&spi));
  }
  void TearDown() override { hosted.reset(); }
  TDataManagerApi& Link() { return hosted->Link(); }
  // The page id is 22 bytes: the kind, then a 21-byte key field. The initializer zeroes the rest
  // and strncpy copies at most 20 characters, so the key stays terminated however long it is.
  int Create(char kind, const char* key) {
    char page[22] = {kind};
    std::strncpy(page + 1, key, 20);
    return Link().CreatePage(page);
  }
  // A missing push shows up as a call whose name differs, and the data log is printed with it.
  // EXPECT is used because an ASSERT cannot return from a function that yields a value.
  HubCall Await(const char* name) {
    HubCall c = spi.WaitFor(name);
    EXPECT_EQ(c.name, name) << hosted->DataLog();
    return c;
  }

  test::RecordingHubSpi spi;
  std::unique_ptr<test::HostedLink> hosted;
};

TEST_F(HubHosted, CreatedPagesPushTheirListsWhole) {
  ASSERT_EQ(Create('G', "ROWS450"), 0);
  HubCall c = Await("GridRows");
  EXPECT_EQ(c.key, "ROWS450");
  ASSERT_EQ(c.n, 450u);
  // Rows are 109 bytes apart, so offset 449 * 109 is the last of the 450. Finding its text there
  // shows that order and stride survived the gathering.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.data.data() + 449 * 109)), "R449");

  spi.Clear();
  ASSERT_EQ(Create('K', "BARS12000"), 0);
  c = Await("KLine");
  // The key asks for 12000 bars and 10000 arrive. The last one delivered has tag 9999, equal to
  // its position, so the surplus is cut from the end and not from the front.
  ASSERT_EQ(c.n, 10000u);
  EXPECT_EQ(c.value, 7);
  EXPECT_TRUE(c.flag);
  EXPECT_EQ(ItemTag(c.data, 96, 9999), 9999u);

  spi.Clear();
  ASSERT_EQ(Create('K', "TICKS2500"), 0);
  c = Await("DealTicks");
  EXPECT_EQ(c.n, 2500u);
  EXPECT_TRUE(c.gathered);
  EXPECT_TRUE(c.flag);
  EXPECT_EQ(c.value, -5);
  EXPECT_EQ(ItemTag(c.data, 28, 2499), 2499u);

  spi.Clear();
  ASSERT_EQ(Create('K', "POINTS900"), 0);
  c = Await("TimeLine");
  EXPECT_EQ(c.n, 900u);
  EXPECT_TRUE(c.flag);

  spi.Clear();
  ASSERT_EQ(Create('K', "ITEMS3"), 0);
  c = Await("PageItems");
  ASSERT_EQ(c.n, 3u);
  // Page items lie 169 bytes apart, and their sub-records are kept outside that data, one byte
  // list per item. Item 2 has three sub-records of 29 bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.data.data() + 169 * 2)), "G2");
  EXPECT_EQ(c.subRecords[2], Bytes(3 * 29, 'c'));

  spi.Clear();
  ASSERT_EQ(Create('K', "ITEMS0"), 0);
  c = Await("PageItems");
  EXPECT_EQ(c.n, 0u);

  spi.Clear();
  ASSERT_EQ(Create('G', "CELLS10"), 0);
  c = Await("GridCells");
  EXPECT_EQ(c.n, 10u);
  EXPECT_TRUE(c.flag);
}

TEST_F(HubHosted, ASortOfAThousandCodesReachesTheHubOnce) {
  Bytes codes;
  for (int i = 0; i < 1000; ++i) test::Append(codes, test::Text(("ZCE|F|SR|" + std::to_string(i)).c_str(), 101));
  ASSERT_EQ(Link().SortPage("SORTKEY", 'V', 1000, reinterpret_cast<const char*>(codes.data())), 0);
  const HubCall c = Await("PageNotice");
  EXPECT_EQ(c.key, "SORTKEY");
  EXPECT_EQ(c.value, 'V');
  // The text holds the count, the first code and the last code. 1000 codes travel in several
  // chained frames, so a count of 1000 in one notice means they were joined before the hub was
  // called.
  EXPECT_EQ(c.text, "1000 ZCE|F|SR|0 ZCE|F|SR|999");
}

TEST_F(HubHosted, PageRequestsReachTheHub) {
  Bytes codes;
  for (const char* code : {"DCE|F|M|2505", "DCE|F|M|2509"}) test::Append(codes, test::Text(code, 101));
  ASSERT_EQ(Link().HubSubscribeQuote(reinterpret_cast<const char*>(codes.data()), 2), 0);
  HubCall c = Await("PageNotice");
  EXPECT_EQ(c.text, "2 DCE|F|M|2509");

  spi.Clear();
  // The first row is left zero and the code is put in the second, at offset 106. Getting it back
  // in the notice checks the row stride as well as the count.
  Bytes rows(2 * 106, 0);
  std::strcpy(reinterpret_cast<char*>(rows.data() + 106), "SHFE|F|CU|2507");
  ASSERT_EQ(Link().SetPageContracts("PG", 2, rows.data()), 0);
  c = Await("PageNotice");
  EXPECT_EQ(c.key, "PG");
  EXPECT_EQ(c.text, "2 SHFE|F|CU|2507");

  spi.Clear();
  // In this 145-byte record the code starts at 0 and the page key at 114. The byte at 101 comes
  // back as the "1" after the code in the answer.
  Bytes kline(145, 0);
  std::strcpy(reinterpret_cast<char*>(kline.data()), "DCE|F|M|2505");
  kline[101] = 1;
  std::strcpy(reinterpret_cast<char*>(kline.data() + 114), "KPAGE");
  ASSERT_EQ(Link().SubscribeKLine(kline.data()), 0);
  c = Await("KLineSnapshot");
  EXPECT_EQ(c.key, "KPAGE");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.data.data())), "DCE|F|M|2505 1");

  spi.Clear();
  Bytes deal(122, 0);
  std::strcpy(reinterpret_cast<char*>(deal.data()), "DCE|F|M|2509");
  std::strcpy(reinterpret_cast<char*>(deal.data() + 101), "DPAGE");
  ASSERT_EQ(Link().GetDealStat(deal.data()), 0);
  c = Await("DealStat");
  EXPECT_EQ(c.key, "DPAGE");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c.data.data())), "DCE|F|M|2509");
  EXPECT_EQ(c.data.back(), 0x5A);

  spi.Clear();
  std::uint32_t sequence = 0;
  ASSERT_EQ(Link().HubGetHisQuoteFrom("HPAGE", 5, 6, &sequence), 0);
  c = Await("HisQuoteFromRsp");
  EXPECT_EQ(c.key, "HPAGE");
  // 11 is the sum of the 5 and 6 passed in, so both numbers crossed to the hub and back. The
  // sequence ties the answer to the request that returned it.
  EXPECT_EQ(c.value, 11);
  EXPECT_EQ(c.sequence, sequence);
}

TEST_F(HubHosted, ReviewRequestsAreAnswered) {
  ASSERT_EQ(Link().StartReview("CHART", "PANEL", 1), 0);
  HubCall c = Await("ReviewState");
  EXPECT_EQ(c.key, "CHART");
  EXPECT_EQ(c.value, 2);
  // There is no Clear between these two waits because one StartReview leads to both calls.
  c = Await("PageNotice");
  EXPECT_EQ(c.key, "PANEL");

  spi.Clear();
  ASSERT_EQ(Link().PrepareReview(20250102), 0);
  c = Await("ReviewNtf5B23");
  double v;
  std::memcpy(&v, c.data.data(), 8);
  EXPECT_EQ(c.key, "REVIEW");
  // The value is half the date sent: 20250102 / 2 = 10125051. It is copied out with memcpy because
  // the recorded bytes have no alignment for a double.
  EXPECT_EQ(v, 10125051.0);

  spi.Clear();
  ASSERT_EQ(Link().GetReviewStat(), 0);
  c = Await("ReviewStat");
  EXPECT_EQ(c.key, "");
  ASSERT_EQ(c.data.size(), 144u);
  EXPECT_EQ(c.data[143], 143);

  spi.Clear();
  ASSERT_EQ(Link().ReviewOrder(12.5, 3, 4, 'B'), 0);
  c = Await("ReviewOrderRsp");
  EXPECT_EQ(c.value, 3);
  c = Await("PageNotice");
  EXPECT_EQ(c.value, 'B');
  EXPECT_EQ(c.text, "12 3 4");

  // A jump without the query flag is not answered.
  spi.Clear();
  // The unanswered request goes first and the bar count last. Once the count has arrived, an
  // answer to 8 would already be among the calls, so exactly two calls means it had none.
  ASSERT_EQ(Link().SendReview5B12(8, 0), 0);
  ASSERT_EQ(Link().SendReview5B12(7, 1), 0);
  ASSERT_EQ(Link().GetReviewBarCount(), 0);
  c = Await("ReviewBarCount");
  EXPECT_EQ(c.value, 321);
  const auto calls = spi.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].name, "ReviewRsp5B13");
  EXPECT_EQ(calls[0].a, 7u);
  EXPECT_EQ(calls[0].b, 70u);

  // For these operations just the return value is checked; no push is awaited.
  for (auto call : {&TDataManagerApi::StopReview, &TDataManagerApi::StartReplay, &TDataManagerApi::PauseReview}) {
    EXPECT_EQ((Link().*call)(), 0);
  }
  EXPECT_EQ(Link().SendReview5B06(100, 'F', 0.0003), 0);
}

}  // namespace
}  // namespace clientlink
