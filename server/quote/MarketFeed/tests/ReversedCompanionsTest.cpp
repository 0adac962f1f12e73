// The reversed companions of spread commodities.
#include "QuoteBookFixture.h"

namespace {

using namespace mftest;

TEST(ReversedCompanions, OnlyWithTheSwitchAndWithTheirQuotesReversed) {
  StoreFolder folder;
  // Three spreads over the commodities A and B: a difference of two months of A, a ratio of A to
  // B, and a difference of A and B in one month.
  folder.Write("TalloAccessApi.Commodity.pub",
               Commodity("DCE|F|A", "1") + Commodity("DCE|F|B", "1") +
                   Commodity("DCE|S|A", "1", "10", "", {"DCE|F|A", "DCE|F|A"}, {"-"}) +
                   Commodity("DCE|S|R", "0.01", "10", "", {"DCE|F|A", "DCE|F|B"}, {"/"}) +
                   Commodity("DCE|M|A&B", "1", "10", "", {"DCE|F|A", "DCE|F|B"}, {"-"}));
  {
    TBaseStore plain;  // the switch off
    plain.LoadFiles(folder.root(), 2);
    plain.InsertContract("DCE|S|A|2305|2309");
    EXPECT_EQ(plain.FindCommodity("SPD|S|A-A"), nullptr);
    EXPECT_EQ(plain.CompanionOf("DCE|S|A|2305|2309"), "");
  }
  TBaseStore store;
  // Set before LoadFiles; the companion commodities exist as soon as the files are loaded, before
  // a contract is inserted.
  store.SetReverseSpreads(true);
  store.LoadFiles(folder.root(), 2);
  const TCommodity* companion = store.FindCommodity("SPD|S|A-A");
  ASSERT_NE(companion, nullptr);
  EXPECT_STREQ(companion->Exchange->ExchangeNo, "SPD");
  const std::string name = companion->Core.Name;
  EXPECT_EQ(name.substr(name.size() - 4), "Diff");
  // The companion's code is made of the legs in reverse order around the same operator: A / B
  // becomes B/A, and its first related commodity is B.
  const TCommodity* rate = store.FindCommodity("SPD|S|B/A");
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(static_cast<const TCommodity*>(rate->Related[0])->Core.CommodityNo, std::string("DCE|F|B"));
  store.InsertContract("DCE|S|A|2305|2309");
  store.InsertContract("DCE|S|R|2305|2309");
  // The months change places along with the legs.
  EXPECT_EQ(store.CompanionOf("DCE|S|A|2305|2309"), "SPD|S|A-A|2309|2305");
  // A spread of two commodities in one month: its month stays.
  ASSERT_NE(store.FindCommodity("SPD|M|B-A"), nullptr);
  store.InsertContract("DCE|M|A&B|2309");
  EXPECT_EQ(store.CompanionOf("DCE|M|A&B|2309"), "SPD|M|B-A|2309");
  EXPECT_EQ(store.ExchangeSpreadOf("SPD|M|B-A|2309"), "DCE|M|A&B|2309");
  // One for each of the three spreads; the plain commodities A and B get none.
  EXPECT_EQ(store.CompanionCommodities().size(), 3u);
  EXPECT_EQ(store.ExchangeSpreadOf("SPD|S|A-A|2309|2305"), "DCE|S|A|2305|2309");
  ASSERT_NE(store.FindContract("SPD|S|B/A|2309|2305"), nullptr);

  std::vector<std::string> sent;
  // Stands in for the link: it notes the code at the start of each 51-byte record after the header
  // and returns the full packet size, as a complete send would.
  TQuoteBook book(store, [&](const std::vector<std::uint8_t>& p) {
    marketfeed::TPacketHeader h;
    std::memcpy(&h, p.data(), sizeof h);
    for (int i = 0; i < h.RecordCount; ++i)
      sent.emplace_back(reinterpret_cast<const char*>(p.data() + marketfeed::kPacketHeaderSize + 51 * i));
    return static_cast<int>(p.size());
  });
  NullSpi spi;
  const char keys[2][101] = {"SPD|S|A-A|2309|2305", "SPD|S|B/A|2309|2305"};
  EXPECT_EQ(book.Subscribe(keys, 2, &spi), 2);
  EXPECT_EQ(sent, (std::vector<std::string>{"DCE|S|A|2305|2309", "DCE|S|R|2305|2309"}));  // quoted as listed
  std::vector<std::uint8_t> body;
  // Each entry is a field id, a price and a quantity; the listed spread is bid 5 for 3 and offered
  // at 7 for 4.
  AppendEntry(&body, "DCE|S|A|2305|2309", {{4, 6, 0}, {11, 0, 10}, {17, 5, 0}, {18, 0, 3}, {19, 7, 0}, {20, 0, 4}});
  AppendEntry(&body, "DCE|S|R|2305|2309", {{4, 0.5, 0}, {11, 0, 10}});
  AppendEntry(&body, "DCE|M|A&B|2309", {{4, 3, 0}, {11, 0, 10}});
  book.OnQuoteData(body.data(), body.size(), 3);
  // Three entries arrive but only two codes have a subscriber. The third is still stored, as its
  // companion's snapshot below shows.
  EXPECT_EQ(spi.quotes, 2);
  TQuoteSnapshot s{};
  ASSERT_EQ(book.GetSnapshot("SPD|S|A-A|2309|2305", &s), 1);
  // Changing the sign swaps the sides: the ask of 7 for 4 becomes a bid of -7 for 4, and the bid
  // of 5 for 3 an ask of -5 for 3.
  EXPECT_DOUBLE_EQ(Price(s, kFieldBidPrice), -7);
  EXPECT_DOUBLE_EQ(Price(s, kFieldAskPrice), -5);
  EXPECT_EQ(Qty(s, kFieldBidQty), 4u);
  EXPECT_EQ(Qty(s, kFieldAskQty), 3u);
  EXPECT_DOUBLE_EQ(Price(s, kFieldLast), -6);
  ASSERT_EQ(book.GetSnapshot("SPD|S|B/A|2309|2305", &s), 1);
  // A ratio is inverted, not negated: 1 / 0.5 = 2.
  EXPECT_DOUBLE_EQ(Price(s, kFieldLast), 2.0);
  ASSERT_EQ(book.GetSnapshot("SPD|M|B-A|2309", &s), 1);
  EXPECT_DOUBLE_EQ(Price(s, kFieldLast), -3);
  // The listed spread's own subscriber keeps the code when the companion goes.
  NullSpi listed;
  const char listedKey[1][101] = {"DCE|S|A|2305|2309"};
  // Returns 0 because the code was already requested for its companion.
  EXPECT_EQ(book.Subscribe(listedKey, 1, &listed), 0);
  sent.clear();
  // Only the first key is dropped. The listed spread still has its own subscriber, so no request
  // may go out.
  EXPECT_EQ(book.Unsubscribe(keys, 1, &spi), 0);
  EXPECT_TRUE(sent.empty());
}

}  // namespace
