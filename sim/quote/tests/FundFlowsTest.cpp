// simfront's fund-flow index TVFI|F|FUNDS: its codes follow the patterns
// the hot-spot plate groups by, its amounts follow the price walk of the
// commodities they stand for, and the quote port lists, quotes and ranks
// them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "FundFlows.h"
#include "HistoryPages.h"
#include "QuoteFeed.h"

namespace {

// A market of a few futures months whose snapshots a test sets.
class FlowMarket : public simfront::MarketSource {
 public:
  void Add(const std::string& id, const std::string& quoteCode, int multiple, char productClass = '1',
           bool quoteOnly = false) {
    simfront::ListedContract c;
    c.instrumentId = id;
    c.quoteCode = quoteCode;
    c.productClass = productClass;
    c.volumeMultiple = multiple;
    c.quoteOnly = quoteOnly;
    contracts.push_back(c);
    states[id] = simfront::PriceState{};
  }
  void Set(const std::string& id, double pre, double last, std::int64_t volume) {
    simfront::PriceState& s = states[id];
    s.preSettlement = pre;
    s.last = last;
    s.volume = volume;
    s.turnover = last * static_cast<double>(volume);
    s.stamp.date = 20230601;
    s.stamp.hhmmss = 93000;
  }
  int TradingDay() const override { return 20230601; }
  std::vector<simfront::ListedContract> Contracts() const override { return contracts; }
  bool Snapshot(const std::string& id, simfront::PriceState* out) const override {
    auto it = states.find(id);
    if (it == states.end()) return false;
    *out = it->second;
    return true;
  }
  std::vector<simfront::TradingPeriod> TradingPeriods(const std::string&) const override { return {}; }
  simfront::SessionMode Sessions() const override { return simfront::SessionMode::Clock; }
  const simfront::SimClock& Clock() const override { return clock; }
  int AddListener(simfront::PriceListener*) override { return 1; }
  void RemoveListener(int) override {}

  std::vector<simfront::ListedContract> contracts;
  std::map<std::string, simfront::PriceState> states;
  simfront::SimClock clock;
};

// Two CU months, SC, IF; a quote-only load contract and an option that
// take no part.
class FundFlowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    market.Add("cu2309", "SHFE|F|CU|2309", 5);
    market.Add("cu2310", "SHFE|F|CU|2310", 5);
    market.Add("sc2309", "INE|F|SC|2309", 1000);
    market.Add("IF2306", "CFFEX|F|IF|2306", 300);
    market.Add("zz0001", "SHFE|F|ZZ|0001", 1, '1', true);
    market.Add("cu2309C68000", "SHFE|O|CU|2309C68000", 5, '2');
    market.Set("cu2309", 68000, 68100, 10);  // +5,000
    market.Set("cu2310", 68000, 67900, 4);   // -2,000
    market.Set("sc2309", 510, 500, 20);      // -200,000
    market.Set("IF2306", 3800, 3810, 2);     // +6,000
    market.Set("zz0001", 10, 1000, 1000);
    market.Set("cu2309C68000", 100, 1000, 1000);
  }
  static std::string Key(const std::string& code) { return "TVFI|F|FUNDS|" + code; }

  FlowMarket market;
};

TEST_F(FundFlowsTest, CodesFollowTheHotSpotPatternsForEachMarketSectorAndCommodity) {
  simquote::FundFlows flows;
  flows.Rebuild(market.contracts);
  std::vector<std::string> expected;
  for (const char* code : {"C01", "C02", "C03", "M10000", "M10001", "M20000", "M20001", "M30000", "M30001"})
    expected.push_back(Key(code));
  for (char s = 'A'; s <= 'N'; ++s) expected.push_back(Key(std::string("S") + s + "1000"));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(flows.Codes(), expected);
  EXPECT_TRUE(flows.Has(Key("M30001")));
  EXPECT_FALSE(flows.Has(Key("M40000")));
  EXPECT_FALSE(flows.Has("SHFE|F|CU|2309"));
}

TEST_F(FundFlowsTest, AmountsSumTheMonthsTradedMovesAndNameTheCommodity) {
  simquote::FundFlows flows;
  flows.Rebuild(market.contracts);
  simfront::LocalTime stamp;
  const auto v = flows.Evaluate(market, &stamp);
  EXPECT_EQ(stamp.hhmmss, 93000);
  struct Case {
    const char* code;
    double amount;
    const char* exchange;
    const char* commodity;
  } cases[] = {
      // Commodities in key order: CFFEX|F|IF, INE|F|SC, SHFE|F|CU.
      {"C01", 6000, "CFFEX", "IF"},
      {"C02", -200000, "INE", "SC"},
      {"C03", 3000, "SHFE", "CU"},
      // Markets SHFE, INE, CFFEX (the fixed order, absent ones skipped);
      // each pair is the market's leading commodity.
      {"M10000", 3000, "", ""},
      {"M10001", 3000, "SHFE", "CU"},
      {"M20000", -200000, "", ""},
      {"M20001", -200000, "INE", "SC"},
      {"M30001", 6000, "CFFEX", "IF"},
      // Sectors carry their short name; composites sum their parts.
      {"SA1000", 3000, "", "有色"},
      {"SB1000", 0, "", "贵金属"},
      {"SD1000", -200000, "", "能化"},
      {"SH1000", 6000, "", "股指"},
      {"SK1000", -197000, "", "工业品"},
      {"SL1000", 3000, "", "金属"},
      {"SM1000", -197000, "", "商品"},
      {"SN1000", 6000, "", "金融"},
  };
  for (const Case& c : cases) {
    auto it = v.find(Key(c.code));
    ASSERT_NE(it, v.end()) << c.code;
    EXPECT_DOUBLE_EQ(it->second.amount, c.amount) << c.code;
    EXPECT_EQ(it->second.exchange, c.exchange) << c.code;
    EXPECT_EQ(it->second.commodity, c.commodity) << c.code;
    EXPECT_LE(it->second.commodity.size(), 7u) << c.code;
  }
  // The pair follows its commodity as the price walks.
  market.Set("cu2309", 68000, 60000, 10);
  EXPECT_DOUBLE_EQ(flows.Evaluate(market).at(Key("M10001")).amount, -8000 * 10 * 5 - 2000);
}

TEST(FundFlowSectors, EveryCommodityOfTheProductFileHasASectorAndFinancialsStayOutOfCommodities) {
  struct Case {
    const char* product;
    std::vector<char> sectors;
  } cases[] = {
      {"CU", {'A', 'K', 'L', 'M'}}, {"AU", {'B', 'L', 'M'}}, {"RB", {'C', 'K', 'L', 'M'}},
      {"I", {'C', 'K', 'L', 'M'}},  {"SC", {'D', 'K', 'M'}},  {"M", {'E', 'J', 'M'}},
      {"A", {'E', 'J', 'M'}},       {"SR", {'F', 'J', 'M'}},  {"CF", {'F', 'J', 'M'}},
      {"SI", {'G', 'K', 'M'}},      {"IF", {'H', 'N'}},       {"T", {'I', 'N'}},
      {"ZZ", {'M'}},
  };
  for (const Case& c : cases) EXPECT_EQ(simquote::FundFlows::SectorsOf(c.product), c.sectors) << c.product;
}

// One 2562/2563 entry read back: code, stamp and items.
struct Entry {
  std::string code;
  std::map<int, std::vector<std::uint8_t>> items;
};
std::vector<Entry> ReadEntries(const std::vector<std::uint8_t>& body, int count) {
  std::vector<Entry> out;
  std::size_t at = 0;
  for (int r = 0; r < count && at < body.size(); ++r) {
    Entry e;
    const std::size_t l = body[at];
    e.code.assign(reinterpret_cast<const char*>(&body[at + 1]), l);
    at += 1 + l + 8;
    const int n = body[at++];
    for (int i = 0; i < n; ++i, at += 9) e.items[body[at]].assign(body.begin() + at + 1, body.begin() + at + 9);
    out.push_back(std::move(e));
  }
  return out;
}

TEST_F(FundFlowsTest, TheQuotePortListsQuotesAndPushesTheIndex) {
  struct Packet {
    std::uint16_t command, count;
    std::vector<std::uint8_t> body;
  };
  std::vector<Packet> sent;
  simquote::QuoteFeed feed(market, [&](int, std::uint16_t command, std::uint16_t count,
                                       const std::vector<std::uint8_t>& body, char, bool) {
    sent.push_back({command, count, body});
    return true;
  });
  // The contract pages list the codes.
  std::vector<std::uint8_t> from(51, 0);
  ASSERT_TRUE(feed.Handle(3, 312, from.data(), from.size(), 0));
  std::string listed(sent.at(0).body.begin(), sent.at(0).body.end());
  EXPECT_NE(listed.find("\x13TVFI|F|FUNDS|M10001"), std::string::npos);
  EXPECT_NE(listed.find("\x10TVFI|F|FUNDS|C03"), std::string::npos);
  sent.clear();
  // A subscription is answered with field 27 and the texts 29/38 in their
  // 8 value bytes, NUL-padded.
  std::vector<std::uint8_t> codes(51 * 2, 0);
  std::memcpy(codes.data(), "TVFI|F|FUNDS|M10001", 19);
  std::memcpy(codes.data() + 51, "TVFI|F|FUNDS|SF1000", 19);
  ASSERT_TRUE(feed.Handle(3, 2560, codes.data(), codes.size(), 2));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, 2562);
  const std::vector<Entry> entries = ReadEntries(sent[0].body, sent[0].count);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].code, "TVFI|F|FUNDS|M10001");
  double amount = 0;
  std::memcpy(&amount, entries[0].items.at(27).data(), 8);
  EXPECT_DOUBLE_EQ(amount, 3000);
  EXPECT_EQ(entries[0].items.at(29), (std::vector<std::uint8_t>{'C', 'U', 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(entries[0].items.at(38), (std::vector<std::uint8_t>{'S', 'H', 'F', 'E', 0, 0, 0, 0}));
  EXPECT_EQ(entries[1].items.count(38), 0u);  // a sector stands for no one commodity
  sent.clear();
  // A batch that moves CU pushes the watched codes; a batch of the load
  // mode's contracts alone does not.
  simfront::PriceUpdate zz{"zz0001", market.states["zz0001"]};
  feed.OnPrices(&zz, 1);
  EXPECT_TRUE(sent.empty());
  market.Set("cu2309", 68000, 68200, 12);
  simfront::PriceUpdate cu{"cu2309", market.states["cu2309"]};
  feed.OnPrices(&cu, 1);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, 2563);
  const std::vector<Entry> pushed = ReadEntries(sent[0].body, sent[0].count);
  ASSERT_EQ(pushed.size(), 2u);
  std::memcpy(&amount, pushed[0].items.at(27).data(), 8);
  EXPECT_DOUBLE_EQ(amount, 200 * 12 * 5 - 2000);
}

TEST_F(FundFlowsTest, ASortByFieldTwentySevenRanksTheIndexByItsFlowDescending) {
  simquote::QuoteFeed feed(market, [](int, std::uint16_t, std::uint16_t, const std::vector<std::uint8_t>&, char,
                                      bool) { return true; });
  simquote::HistoryPages pages(market, 1);
  pages.SetFundFlows(&feed.Flows());
  const std::vector<std::string> keys = {Key("C03"), Key("C01"), Key("C02"), "SHFE|F|CU|2309"};
  for (char kind : {'1', char(27), '5'}) {
    std::vector<std::uint8_t> body(3 + 51 * keys.size(), 0);
    body[0] = static_cast<std::uint8_t>(kind);
    body[1] = static_cast<std::uint8_t>(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) std::memcpy(&body[3 + 51 * i], keys[i].data(), keys[i].size());
    std::vector<simquote::HisPacket> out;
    ASSERT_TRUE(pages.AnswerSort(2880, 9, body.data(), body.size(), &out));
    ASSERT_EQ(out.size(), 1u);
    std::vector<std::string> order;
    for (std::size_t i = 0; i < keys.size(); ++i)
      order.emplace_back(reinterpret_cast<const char*>(&out[0].body[7 + 59 * i + 8]));
    if (kind == '5') {
      // By change: the contract moved, the index has none.
      EXPECT_EQ(order.front(), "SHFE|F|CU|2309") << int(kind);
    } else {
      // By amount: the turnover of a contract (680,000+), the flows after.
      EXPECT_EQ(order, (std::vector<std::string>{"SHFE|F|CU|2309", Key("C01"), Key("C03"), Key("C02")}))
          << int(kind);
    }
  }
}

}  // namespace
