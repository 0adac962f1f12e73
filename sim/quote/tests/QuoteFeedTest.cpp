// simfront's quote feed at a market step: every subscribed contract's change
// reaches the session, however many change in one batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "QuoteFeed.h"

namespace {

// A market of `n` futures contracts zz0001... on SHFE.
class Market : public simfront::MarketSource {
 public:
  explicit Market(int n) {
    for (int i = 1; i <= n; ++i) {
      simfront::ListedContract c;
      char id[16];
      std::snprintf(id, sizeof id, "zz%04d", i);
      c.instrumentId = id;
      c.exchangeId = "SHFE";
      c.productId = "zz";
      c.productClass = '1';
      c.quoteCode = std::string("SHFE|F|ZZ|") + (id + 2);
      c.quoteOnly = true;
      contracts.push_back(c);
    }
  }
  int TradingDay() const override { return 20230601; }
  std::vector<simfront::ListedContract> Contracts() const override { return contracts; }
  bool Snapshot(const std::string&, simfront::PriceState* out) const override {
    *out = state;
    return true;
  }
  std::vector<simfront::TradingPeriod> TradingPeriods(const std::string&) const override { return periods; }
  simfront::SessionMode Sessions() const override { return simfront::SessionMode::Clock; }
  const simfront::SimClock& Clock() const override { return clock; }
  int AddListener(simfront::PriceListener*) override { return 1; }
  void RemoveListener(int) override {}

  std::vector<simfront::ListedContract> contracts;
  simfront::SimClock clock;
  simfront::PriceState state;  // every contract's snapshot
  std::vector<simfront::TradingPeriod> periods;  // every contract's hours
};

// The fields of the first quote entry of a 2562/2563 body: its code and
// each field id with its 8 value bytes as an integer.
struct QuoteEntry {
  std::string code;
  std::map<int, std::uint64_t> fields;
};
QuoteEntry FirstEntry(const std::vector<std::uint8_t>& body) {
  QuoteEntry e;
  if (body.empty()) return e;
  const std::size_t n = body[0];
  e.code.assign(body.begin() + 1, body.begin() + 1 + std::ptrdiff_t(n));
  std::size_t at = 1 + n + 8;
  const int items = body[at++];
  for (int i = 0; i < items && at + 9 <= body.size(); ++i, at += 9) {
    std::uint64_t v = 0;
    for (int b = 0; b < 8; ++b) v |= std::uint64_t(body[at + 1 + std::size_t(b)]) << (8 * b);
    e.fields[body[at]] = v;
  }
  return e;
}

TEST(SimQuoteFeed, EveryChangeOfABatchReachesTheSessionInPacketsOfThirtyTwo) {
  constexpr int kContracts = 100;
  Market market(kContracts);
  struct Packet {
    std::uint16_t command, count;
  };
  std::vector<Packet> sent;
  simquote::QuoteFeed feed(market, [&](int, std::uint16_t command, std::uint16_t count,
                                       const std::vector<std::uint8_t>&, char, bool) {
    sent.push_back({command, count});
    return true;
  });
  // Session 7 watches every contract (2560: 51-byte code fields).
  std::vector<std::uint8_t> codes(std::size_t(kContracts) * 51, 0);
  for (int i = 0; i < kContracts; ++i)
    std::snprintf(reinterpret_cast<char*>(&codes[std::size_t(i) * 51]), 51, "%s",
                  market.contracts[std::size_t(i)].quoteCode.c_str());
  ASSERT_TRUE(feed.Handle(7, 2560, codes.data(), codes.size(), kContracts));
  sent.clear();

  std::vector<simfront::PriceUpdate> batch;
  for (const auto& c : market.contracts) batch.push_back({c.instrumentId.c_str(), simfront::PriceState{}});
  feed.OnPrices(batch.data(), batch.size());

  int quotes = 0, depth = 0;
  for (const Packet& p : sent) {
    EXPECT_LE(p.count, 32) << p.command;
    (p.command == 2563 ? quotes : depth) += p.count;
  }
  EXPECT_EQ(quotes, kContracts);
  EXPECT_EQ(depth, kContracts);
}

TEST(SimQuoteFeed, ANewTradingDayTellsTheMovedMainContractsToTheSessionsThatReadThem) {
  Market market(3);
  for (int i = 0; i < 3; ++i) market.contracts[std::size_t(i)].expireDate = 20230615 + i * 100;
  struct Packet {
    int session;
    std::uint16_t command, count;
    std::vector<std::uint8_t> body;
  };
  std::vector<Packet> sent;
  simquote::QuoteFeed feed(market, [&](int session, std::uint16_t command, std::uint16_t count,
                                       const std::vector<std::uint8_t>& body, char, bool) {
    sent.push_back({session, command, count, body});
    return true;
  });
  ASSERT_TRUE(feed.Handle(7, 336, nullptr, 0, 0));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].command, 338);
  const std::string first = "\x0eSHFE|Z|ZZ|MAIN\x0eSHFE|F|ZZ|0001";
  EXPECT_EQ(std::string(sent[0].body.begin(), sent[0].body.end()), first);
  sent.clear();
  feed.OnTradingDay(20230601);  // nothing moved
  EXPECT_TRUE(sent.empty());
  // The first month expires: the main contract moves on to the second.
  market.contracts.erase(market.contracts.begin());
  feed.OnTradingDay(20230616);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].session, 7);
  EXPECT_EQ(sent[0].command, 339);
  EXPECT_EQ(sent[0].count, 1);
  EXPECT_EQ(std::string(sent[0].body.begin(), sent[0].body.end()), "\x0eSHFE|Z|ZZ|MAIN\x0eSHFE|F|ZZ|0002");
  // A closed session hears no more.
  feed.Close(7);
  sent.clear();
  market.contracts.erase(market.contracts.begin());
  feed.OnTradingDay(20230716);
  EXPECT_TRUE(sent.empty());
}

// The main contract EXCH|Z|COMM|MAIN quotes as its first listed month, under
// its own code (the main-index plate showed "----"): a subscription gets its
// snapshot, the month's changes reach it, with the last trade's quantity
// (field 16) and the day's opening interest (field 2, from which the quote
// source counts the change in open interest). The user's quote rights name
// every commodity served, the main contracts' too.
TEST(SimQuoteFeed, AMainContractQuotesAsItsFirstMonthAndEveryCommodityIsARight) {
  Market market(2);
  for (int i = 0; i < 2; ++i) market.contracts[std::size_t(i)].expireDate = 20230615 + i * 100;
  market.state.last = 68010;
  market.state.lastVolume = 3;
  market.state.preOpenInterest = 10000;
  market.state.openInterest = 10004;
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
  std::vector<std::uint8_t> code(51, 0);
  std::snprintf(reinterpret_cast<char*>(code.data()), 51, "%s", "SHFE|Z|ZZ|MAIN");
  ASSERT_TRUE(feed.Handle(7, 2560, code.data(), code.size(), 1));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, 2562);
  QuoteEntry e = FirstEntry(sent[0].body);
  EXPECT_EQ(e.code, "SHFE|Z|ZZ|MAIN");
  double last = 0;
  std::memcpy(&last, &e.fields[4], 8);
  EXPECT_DOUBLE_EQ(last, 68010);

  sent.clear();
  std::vector<simfront::PriceUpdate> batch = {{"zz0002", market.state}, {"zz0001", market.state}};
  feed.OnPrices(batch.data(), batch.size());
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0].command, 2563);
  EXPECT_EQ(sent[0].count, 1) << "the first month's change only";
  e = FirstEntry(sent[0].body);
  EXPECT_EQ(e.code, "SHFE|Z|ZZ|MAIN");
  EXPECT_EQ(e.fields[16], 3u);
  EXPECT_EQ(e.fields[2], 10000u);
  EXPECT_EQ(e.fields[12], 10004u);

  sent.clear();
  ASSERT_TRUE(feed.Handle(7, 2992, nullptr, 0, 0));
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0].command, 2994);
  std::vector<std::string> rights;
  for (std::size_t at = 0; at + 21 <= sent[0].body.size(); at += 21)
    rights.emplace_back(reinterpret_cast<const char*>(&sent[0].body[at]));
  EXPECT_EQ(rights, (std::vector<std::string>{"SHFE|F|ZZ", "SHFE|Z|ZZ"}));
}

// The history link's commodity relations (2824) give a main contract's
// commodity the template of the month it follows: without one the quote
// source has no trading minutes for it and builds none of its ticks or bars.
TEST(SimQuoteFeed, AMainContractsCommodityTradesInItsMonthsTemplate) {
  Market market(2);
  for (int i = 0; i < 2; ++i) market.contracts[std::size_t(i)].expireDate = 20230615 + i * 100;
  market.periods = {{9 * 60, 10 * 60 + 15}, {21 * 60, 23 * 60}};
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
  ASSERT_TRUE(feed.HandleHistory(3, 2822));
  std::map<std::string, std::string> relations;  // commodity -> template number
  for (const Packet& p : sent) {
    if (p.command != 2824) continue;
    ASSERT_EQ(p.body.size(), 32u * p.count);
    for (std::size_t at = 0; at < p.body.size(); at += 32)
      relations[reinterpret_cast<const char*>(&p.body[at])] = reinterpret_cast<const char*>(&p.body[at + 21]);
  }
  ASSERT_EQ(relations.count("SHFE|F|ZZ"), 1u);
  ASSERT_EQ(relations.count("SHFE|Z|ZZ"), 1u) << "the main contract's commodity has no template";
  EXPECT_EQ(relations["SHFE|Z|ZZ"], relations["SHFE|F|ZZ"]);
  // The template it names is sent (two periods, night first: four records).
  sent.clear();
  ASSERT_TRUE(feed.HandleHistory(3, 2816));
  int records = 0;
  for (const Packet& p : sent) {
    if (p.command != 2818) continue;
    for (std::size_t at = 0; at + 17 <= p.body.size(); at += 17)
      if (relations["SHFE|Z|ZZ"] == reinterpret_cast<const char*>(&p.body[at])) ++records;
  }
  EXPECT_EQ(records, 4);
}

}  // namespace

// The contract pages (312 -> 306) list, beside each listed calendar spread,
// the vendor's own spread of its two months (SPD|s|...), which the quote
// source stores under its legs and pairs with the listed one; a spread of
// two commodities and a futures month have none. It is quoted as the listed
// spread is.
TEST(SimQuoteFeed, TheContractPagesListTheVendorSpreadOfEachCalendarSpread) {
  Market market(0);
  struct Row {
    const char* id;
    const char* code;
    char productClass;
  } rows[] = {{"a2305", "DCE|F|A|2305", '1'},
              {"a2309", "DCE|F|A|2309", '1'},
              {"SP a2305&a2309", "DCE|S|A|2305|2309", '3'},
              {"SPC a2309&m2309", "DCE|M|A&M|2309", '3'},
              {"SP x", "DCE|S|A||2309", '3'}};
  for (const Row& r : rows) {
    simfront::ListedContract c;
    c.instrumentId = r.id;
    c.exchangeId = "DCE";
    c.productClass = r.productClass;
    c.quoteCode = r.code;
    market.contracts.push_back(c);
  }
  std::vector<std::string> listed;
  std::vector<std::pair<std::uint16_t, std::string>> quoted;  // command, first entry's code
  simquote::QuoteFeed feed(market, [&](int, std::uint16_t command, std::uint16_t count,
                                       const std::vector<std::uint8_t>& body, char, bool) {
    if (command == 2562 || command == 2563) quoted.emplace_back(command, FirstEntry(body).code);
    if (command != 306) return true;
    for (std::size_t at = 0, i = 0; i < count && at < body.size(); ++i, at += 1 + body[at])
      listed.emplace_back(body.begin() + std::ptrdiff_t(at + 1), body.begin() + std::ptrdiff_t(at + 1 + body[at]));
    return true;
  });
  const std::uint8_t from[51] = {};
  ASSERT_TRUE(feed.Handle(7, 312, from, sizeof from, 0));
  std::vector<std::string> spreads;
  for (const std::string& code : listed)
    if (code.compare(0, 4, "SPD|") == 0) spreads.push_back(code);
  EXPECT_EQ(spreads, std::vector<std::string>{"SPD|s|A|2305|2309"});
  EXPECT_NE(std::find(listed.begin(), listed.end(), "DCE|S|A|2305|2309"), listed.end());

  // It quotes as the listed spread trades, under its own code.
  market.state.last = 104;
  char code[51] = "SPD|s|A|2305|2309";
  ASSERT_TRUE(feed.Handle(7, 2560, reinterpret_cast<const std::uint8_t*>(code), sizeof code, 1));
  ASSERT_EQ(quoted.size(), 1u);
  EXPECT_EQ(quoted[0], (std::pair<std::uint16_t, std::string>{2562, "SPD|s|A|2305|2309"}));
  quoted.clear();
  std::vector<simfront::PriceUpdate> moves = {{"a2305", {}}, {"SP a2305&a2309", {}}};
  feed.OnPrices(moves.data(), moves.size());
  EXPECT_EQ(quoted, (std::vector<std::pair<std::uint16_t, std::string>>{{2563, "SPD|s|A|2305|2309"}}));
}
