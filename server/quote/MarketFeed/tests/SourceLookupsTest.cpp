// Source 0's lookups against simfront: the option groups, series names and
// strike search, contract names, commodity maps and option codes of the
// access provider's lists, the user's text list of reply 2994, the stock
// values of the base-data files, display and server codes, the best level
// and book with the implied level merged in, and the trading-minute test
// of a spread's trading time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BaseQuoteFixture.h"

namespace {

namespace fs = std::filesystem;

class SourceLookups : public mftest::BaseQuote {
 protected:
  std::string AccessSettings() override {
    return "[Mapping.1]\nSource=SHFE|F|CU\nTarget=SHFE|F|KCU\nRatio=10\n"
           "[StrikeScale.1]\nCommodityNo=SSE|O|510050M\nMultiplier=0.001\nIntegerDigits=1\nTotalDigits=4\n";
  }
  void BeforeOpen() override {
    ASSERT_EQ(sim_->Control("quote-texts ALPHA BRAVO CHARLIE DELTA"), "OK");
    std::ofstream(server_ + "/config/BaseData/VornApi.StockContract.pub")
        << "# code,value,,\n\"SSE|T|FUNDS|510050\",\"2.5\",\"\",\"\"\n\"SSE|T|FUNDS|510050\",\"9\",\"\",\"\"\n"
           "\"SZSE|T|STOCK|000001\",\"0.75\",\"\",\"\"\n\"SZSE|T|STOCK|000002\",\"1\",\"\"\n";  // too few fields
  }
  // The self-defined spread of two months of a commodity, with its trading
  // time built from its legs'; empty when it could not be made. The first
  // two months, the later one bought first when `later` is set.
  std::string AddCalendarSpread(const char* commodity, bool later = false) {
    const korvane::TContract* months[2] = {};
    if (api_->GetContracts(commodity, "", months, 2, true) != 2) return {};
    if (later) std::swap(months[0], months[1]);
    korvane::TSelfSpread def{};
    std::snprintf(def.Name, sizeof def.Name, "calendar");
    std::snprintf(def.LegNo[0], 101, "%s", months[0]->ContractNo);
    std::snprintf(def.LegNo[1], 101, "%s", months[1]->ContractNo);
    def.LegRatio[0] = def.LegRatio[1] = 1;
    def.LegDirect[0] = 'B', def.LegDirect[1] = 'S';
    def.LegCount = 2;
    std::snprintf(def.Formula, sizeof def.Formula, "A-B");
    if (!api_->AddSelfSpread(&def)) return {};
    const std::string code = std::string(months[0]->ContractNo) + "-" + months[1]->ContractNo;
    // The trading time follows once the history link has the templates.
    for (int i = 0; i < 3000 && api_->GetSessionCount(code.c_str()) == 0; ++i) {
      api_->BuildSpreadTradingTime(code);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return api_->GetSessionCount(code.c_str()) > 0 ? code : std::string();
  }
};

TEST_F(SourceLookups, OptionGroupsPageTheExchangesThatListOptionsAndTheirOptionCommodities) {
  const int exchanges = api_->GetExchangeGroupCount();
  ASSERT_GE(exchanges, 4);
  std::vector<const void*> groups(static_cast<std::size_t>(exchanges) + 1);
  ASSERT_EQ(api_->GetExchangeGroups("", groups.data(), exchanges + 1, true), exchanges);
  std::vector<std::string> names;
  for (int i = 0; i < exchanges; ++i) names.push_back(static_cast<const korvane::TExchange*>(groups[i])->ExchangeNo);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // Page by page, one at a time, and a lookup of one.
  const void* one = nullptr;
  ASSERT_EQ(api_->GetExchangeGroups(names[0].c_str(), &one, 1, true), 1);
  EXPECT_EQ(static_cast<const korvane::TExchange*>(one)->ExchangeNo, names[1]);
  ASSERT_EQ(api_->GetExchangeGroups("DCE", &one, 5, false), 1);
  EXPECT_STREQ(static_cast<const korvane::TExchange*>(one)->ExchangeNo, "DCE");
  EXPECT_EQ(api_->GetExchangeGroups("NOPE", &one, 1, false), 0);

  struct Case {
    const char* exchange;
    const char* commodity;  // one of its option commodities
  } cases[] = {{"SHFE", "SHFE|O|CU"}, {"DCE", "DCE|O|M"}, {"ZCE", "ZCE|O|SR"}, {"CFFEX", "CFFEX|O|IO"}};
  int sum = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exchange);
    EXPECT_NE(std::find(names.begin(), names.end(), c.exchange), names.end());
    const int n = api_->GetGroupCommodityCount(c.exchange);
    ASSERT_GE(n, 1);
    sum += n;
    std::vector<const void*> commodities(static_cast<std::size_t>(n));
    ASSERT_EQ(api_->GetGroupCommodities(c.exchange, "", commodities.data(), n, true), n);
    bool found = false;
    for (const void* p : commodities) {
      const auto* k = static_cast<const korvane::TCommodity*>(p);
      EXPECT_EQ(k->Core.CommodityType, 'O') << k->Core.CommodityNo;
      EXPECT_STREQ(k->Exchange->ExchangeNo, c.exchange);
      found = found || std::strcmp(k->Core.CommodityNo, c.commodity) == 0;
    }
    EXPECT_TRUE(found);
  }
  EXPECT_GE(api_->GetGroupCommodityCount(""), sum);
  EXPECT_EQ(api_->GetGroupCommodityCount("SGE"), 0);  // no options there
  const void* none = nullptr;
  EXPECT_EQ(api_->GetGroupCommodities("SGE", "", &none, 1, true), 0);
}

TEST_F(SourceLookups, NamesMapsTextsAndFileValuesOfTheSession) {
  // Contract names, paged two by two, as the single lookups give them.
  const int names = api_->GetContractNameCount();
  ASSERT_GT(names, 10);
  int seen = 0;
  char rows[2][202];
  std::string from;
  for (;;) {
    const int n = api_->GetContractNames(from.c_str(), rows, 2, true);
    if (n == 0) break;
    for (int i = 0; i < n; ++i) {
      char name[101] = {};
      ASSERT_TRUE(api_->GetContractName(rows[i], name)) << rows[i];
      EXPECT_STREQ(name, rows[i] + 101);
    }
    seen += n;
    from = rows[n - 1];
  }
  EXPECT_EQ(seen, names);
  EXPECT_EQ(api_->GetContractNames("NO|SUCH|CODE", rows, 2, true), 0);

  // The commodity mapping: its row, its ratio, and codes both ways.
  ASSERT_EQ(api_->GetCommodityMapCount(), 1);
  char map[2][42] = {};
  ASSERT_EQ(api_->GetCommodityMaps("", map, 2, true), 1);
  EXPECT_STREQ(map[0], "SHFE|F|KCU");
  EXPECT_STREQ(map[0] + 21, "SHFE|F|CU");
  struct Code {
    const char* code;
    int mapped;         // GetCommodityMap
    double ratio;
    bool serverDiffers; // GetSpreadCode
    const char* server;
  } codes[] = {
      {"SHFE|F|KCU|2309", 1, 10.0, true, "SHFE|F|CU|2309"},
      {"DCE|F|M|2309", 0, 0, false, "DCE|F|M|2309"},
  };
  for (const Code& c : codes) {
    SCOPED_TRACE(c.code);
    std::uint64_t bits = 0;
    ASSERT_EQ(api_->GetCommodityMap(c.code, &bits), c.mapped);
    double ratio = 0;
    std::memcpy(&ratio, &bits, 8);
    if (c.mapped != 0) {
      EXPECT_DOUBLE_EQ(ratio, c.ratio);
    }
    char server[101] = {};
    EXPECT_EQ(api_->GetSpreadCode(c.code, server), c.serverDiffers);
    EXPECT_STREQ(server, c.server);
    char local[101] = {};
    EXPECT_TRUE(api_->ResolveContract(server, local));
    EXPECT_STREQ(local, c.code);
  }

  // The fund options under their scaled strikes: each row's server code
  // resolves to the stored contract.
  const int options = api_->GetOptionContractCount();
  ASSERT_GE(options, 2);
  std::vector<char> pairs(202 * static_cast<std::size_t>(options));
  ASSERT_EQ(api_->GetOptionContracts("", pairs.data(), options, true), options);
  for (int i = 0; i < options; ++i) {
    const char* server = &pairs[202 * static_cast<std::size_t>(i)];
    const char* stored = server + 101;
    SCOPED_TRACE(server);
    EXPECT_STRNE(server, stored);
    EXPECT_NE(Find(stored), nullptr);
    char local[101] = {};
    EXPECT_TRUE(api_->ResolveContract(server, local));
    EXPECT_STREQ(local, stored);
  }

  // The user's texts of reply 2994 in their order.
  ASSERT_EQ(api_->GetTextListCount(), 4);
  struct Page {
    std::uint32_t first;
    bool next;
    std::vector<std::string> texts;
  } pages[] = {
      {0, true, {"ALPHA", "BRAVO", "CHARLIE", "DELTA"}},
      {0, false, {"ALPHA"}},
      {2, true, {"DELTA"}},
      {2, false, {"CHARLIE"}},
      {1, true, {"CHARLIE", "DELTA"}},
      {4, true, {}},
  };
  for (const Page& p : pages) {
    SCOPED_TRACE(std::to_string(p.first) + (p.next ? " next" : ""));
    char texts[8][21] = {};
    const int n = api_->GetTextList(p.first, texts, 8, p.next);
    ASSERT_EQ(n, static_cast<int>(p.texts.size()));
    for (int i = 0; i < n; ++i) EXPECT_EQ(texts[i], p.texts[static_cast<std::size_t>(i)]);
  }

  // The stock-contract file: the first number of a code.
  struct Value {
    const char* code;
    int found;
    double value;
  } values[] = {{"SSE|T|FUNDS|510050", 1, 2.5}, {"SZSE|T|STOCK|000001", 1, 0.75}, {"SZSE|T|STOCK|000002", 0, 0},
                      {"SSE|T|FUNDS|510300", 0, 0}};
  for (const Value& v : values) {
    std::uint64_t bits = 0;
    ASSERT_EQ(api_->GetKeyedValue(v.code, &bits), v.found) << v.code;
    double value = 0;
    std::memcpy(&value, &bits, 8);
    if (v.found != 0) {
      EXPECT_DOUBLE_EQ(value, v.value) << v.code;
    }
  }

  // The user the quote server's logon named, for the link's own user only
  // (this session logged on without a user name).
  korvane::TQuoteAddr addr{};
  ASSERT_EQ(api_->GetQuoteAddr(&addr), 1);
  char user[21];
  std::memset(user, 'x', sizeof user);
  EXPECT_EQ(api_->GetLinkText(addr.User, user), 0);
  EXPECT_LT(std::strlen(user), sizeof user);
  EXPECT_EQ(api_->GetLinkText("someone-else", user), -1);
}

// The shipped base data names a main-contract commodity as its futures
// commodity: the contract's name adds the suffix once (the quote grid
// showed "铜主连主连", cut), in English as a word of its own (it read
// "copperMAIN"). This session's language is English.
TEST_F(SourceLookups, MainContractsAreNamedByTheirCommodityAndTheSuffixOnce) {
  const struct {
    const char* key;
    const char* name;
  } cases[] = {
      {"SHFE|Z|CU|MAIN", "copper MAIN"},
      {"SHFE|Z|RB|MAIN", "rebar MAIN"},
      {"CFFEX|Z|IF|MAIN", "CSI 300 index futures MAIN"},
      {"GFEX|Z|SI|MAIN", "industrial silicon MAIN"},
  };
  for (const auto& c : cases) {
    char name[101] = {};
    ASSERT_TRUE(api_->GetContractName(c.key, name)) << c.key;
    EXPECT_STREQ(name, c.name) << c.key;
  }
}

TEST_F(SourceLookups, DisplayCodesOfContractsAndSpreads) {
  // The later month first: soybean's two in order are the vendor's spread.
  const std::string spread = AddCalendarSpread("DCE|F|A", true);
  ASSERT_FALSE(spread.empty());
  const std::string a = spread.substr(0, spread.find('-')), b = spread.substr(spread.find('-') + 1);
  struct Case {
    std::string code;
    bool found;
    std::string display;
  } cases[] = {
      {"DCE|F|M|2309", true, "M2309"},
      {"ZCE|F|SR|401", true, "SR401"},
      {"SSE|T|FUNDS|510050", true, "510050"},
      {spread, true, "A" + a.substr(a.rfind('|') + 1) + "-A" + b.substr(b.rfind('|') + 1)},
      {"DCE|F|A|2305-DCE|F|A|2309", true, "A2305-A2309"},  // the vendor's spread
      {"DCE|F|M|1999", false, ""},
      {"DCE|F|M", false, ""},
  };
  for (const Case& c : cases) {
    char out[101] = {};
    EXPECT_EQ(api_->GetContractCode(c.code.c_str(), out), c.found) << c.code;
    if (c.found) {
      EXPECT_EQ(out, c.display) << c.code;
    }
  }
}

// The snapshot of a contract as the receive thread publishes it.
void Publish(marketfeed::TContractEntry* e, const std::vector<std::pair<int, double>>& prices,
             const std::vector<std::pair<int, std::uint64_t>>& quantities, const std::vector<double>& bids) {
  e->EnsureQuoted();
  for (int id = 17; id <= 24; ++id) e->work.Fields[id].Set = 0;
  for (const auto& [id, v] : prices) {
    e->work.Fields[id].Set = 1;
    std::memcpy(e->work.Fields[id].Value, &v, 8);
  }
  for (const auto& [id, v] : quantities) {
    e->work.Fields[id].Set = 1;
    std::memcpy(e->work.Fields[id].Value, &v, 8);
  }
  e->workBid = {};
  e->workAsk = {};
  for (std::size_t i = 0; i < bids.size() && i < 10; ++i) e->workBid.Levels[i] = {bids[i], 5};
  e->Publish();
}

TEST_F(SourceLookups, ImpliedPricesFoldIntoTheBestLevelAndTheBook) {
  const char* code = "DCE|F|M|2309";  // tick 1
  const korvane::TContract* contract = Find(code);
  ASSERT_NE(contract, nullptr);
  ASSERT_DOUBLE_EQ(contract->Commodity->Core.TickSize, 1.0);
  marketfeed::TContractEntry* entry = api_->Store().FindEntry(code);
  ASSERT_NE(entry, nullptr);
  korvane::TQuoteField f{};
  EXPECT_FALSE(api_->GetDepthField(contract, 17, &f));  // no quote yet

  struct Case {
    double bid;
    std::uint64_t bidQty;
    double implied;
    std::uint64_t impliedQty;  // 0: not set
    bool answered;
    double price;
    std::uint8_t priceFlag;
    std::uint64_t qty;
    std::uint8_t qtyFlag;
  } cases[] = {
      {100, 5, 100, 3, true, 100, 1, 8, 2},     // the same level: real price, both quantities
      {100, 5, 101, 3, true, 101, 2, 3, 2},     // the implied bid is better
      {101, 5, 100, 3, true, 101, 1, 5, 1},     // the real bid is better
      {100, 5, 100.5, 3, true, 100.5, 2, 3, 2}, // exactly half a tick apart: the implied level
      {100, 0, 99, 3, true, 99, 2, 3, 2},       // no real quantity
      {100, 5, 100, 0, false, 0, 0, 0, 0},      // no implied quantity
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bid) + " against " + std::to_string(c.implied));
    std::vector<std::pair<int, std::uint64_t>> q = {{18, c.bidQty}};
    if (c.impliedQty != 0) q.push_back({22, c.impliedQty});
    Publish(entry, {{17, c.bid}, {21, c.implied}}, q, {c.bid});
    ASSERT_EQ(api_->GetDepthField(contract, 17, &f), c.answered);
    if (!c.answered) continue;
    double price = 0;
    std::memcpy(&price, f.Value, 8);
    EXPECT_DOUBLE_EQ(price, c.price);
    EXPECT_EQ(f.Set, c.priceFlag);
    ASSERT_TRUE(api_->GetDepthField(contract, 18, &f));
    std::uint64_t qty = 0;
    std::memcpy(&qty, f.Value, 8);
    EXPECT_EQ(qty, c.qty);
    EXPECT_EQ(f.Set, c.qtyFlag);
  }
  EXPECT_FALSE(api_->GetDepthField(contract, 19, &f));  // no implied ask
  EXPECT_FALSE(api_->GetDepthField(contract, 21, &f));
  EXPECT_FALSE(api_->GetDepthField(nullptr, 17, &f));

  // The book: 105, 104, 103, 101, ... with an implied bid of 102.
  const std::vector<double> book = {105, 104, 103, 101, 100, 99, 98, 97, 96, 95};
  struct BookCase {
    double implied;
    std::uint64_t impliedQty;
    std::vector<double> prices;
    std::vector<std::uint64_t> quantities;
    std::vector<int> positions;
  } books[] = {
      {102, 3, {105, 104, 103, 102, 101, 100, 99, 98, 97, 96}, {5, 5, 5, 3, 5, 5, 5, 5, 5, 5}, {4, 4, 0, 0}},
      {103, 3, {105, 104, 103, 101, 100, 99, 98, 97, 96, 95}, {5, 5, 8, 5, 5, 5, 5, 5, 5, 5}, {0, 3, 0, 0}},
      {106, 2, {106, 105, 104, 103, 101, 100, 99, 98, 97, 96}, {2, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {1, 1, 0, 0}},
  };
  for (const BookCase& c : books) {
    SCOPED_TRACE(c.implied);
    Publish(entry, {{17, 105}, {21, c.implied}}, {{18, 5}, {22, c.impliedQty}}, book);
    korvane::TDepth bid{}, ask{};
    std::uint8_t positions[4] = {9, 9, 9, 9};
    ASSERT_TRUE(api_->GetImpliedDepth(contract, &bid, &ask, positions));
    for (std::size_t i = 0; i < 10; ++i) {
      EXPECT_DOUBLE_EQ(bid.Levels[i].Price, c.prices[i]) << i;
      EXPECT_EQ(bid.Levels[i].Qty, c.quantities[i]) << i;
    }
    EXPECT_EQ(std::vector<int>(positions, positions + 4), c.positions);
  }
  // A short book takes the implied level behind its last level.
  Publish(entry, {{17, 105}, {21, 90}}, {{18, 5}, {22, 4}}, {105, 104});
  korvane::TDepth bid{}, ask{};
  std::uint8_t positions[4] = {};
  ASSERT_TRUE(api_->GetImpliedDepth(contract, &bid, &ask, positions));
  EXPECT_DOUBLE_EQ(bid.Levels[2].Price, 90);
  EXPECT_EQ(bid.Levels[2].Qty, 4u);
  EXPECT_EQ(bid.Levels[3].Qty, 0u);
  EXPECT_EQ(positions[0], 3);
  // Neither side implied: nothing to merge.
  Publish(entry, {{17, 105}}, {{18, 5}}, book);
  EXPECT_FALSE(api_->GetImpliedDepth(contract, &bid, &ask, positions));
  EXPECT_FALSE(api_->GetImpliedDepth(contract, nullptr, &ask, positions));
}

TEST_F(SourceLookups, EveryMinuteOfTheClockSessionTradesIncludingMidnight) {
  const std::string spread = AddCalendarSpread("DCE|F|A", true);
  ASSERT_FALSE(spread.empty());
  for (std::uint64_t time : {0ULL, 120000000ULL, 235900000ULL, 240000000ULL})
    EXPECT_EQ(api_->IsTradingMinute(spread.c_str(), 20230601000000000ULL + time), 1) << time;
  EXPECT_EQ(api_->IsTradingMinute("DCE|F|M|2309", 20230601100000000ULL), 0);  // a contract has no spread time
  EXPECT_EQ(api_->IsTradingMinute("NO|SUCH|SPREAD", 20230601100000000ULL), 0);
}

class SourceExchangeHours : public SourceLookups {
 protected:
  std::string MarketSettings() override {
    return "Sessions=exchange\nInstruments=" + std::string(KORVANE_DIST) + "/config/simfront/instruments.csv\n";
  }
};

TEST_F(SourceExchangeHours, TradingMinutesFollowTheSpreadsSessions) {
  const std::string spread = AddCalendarSpread("DCE|F|M");
  ASSERT_FALSE(spread.empty());
  struct Case {
    std::uint64_t time;  // HHMMSSmmm
    int trading;
  } cases[] = {
      {93000000, 1}, {120000000, 0}, {140000000, 1}, {160000000, 0},
      {213000000, 1}, {240000000, 0},  // 24:00 is minute 0, after the night session
      {30000000, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(api_->IsTradingMinute(spread.c_str(), 20240110000000000ULL + c.time), c.trading) << c.time;
}

TEST_F(SourceExchangeHours, SeriesNamesAndStrikesFoundByTheirWholeNumber) {
  // A series of the generated listing with several strikes.
  const korvane::TOptionSeries* listed[64] = {};
  const int seriesCount = api_->GetOptionSeries("DCE|O|M", "", listed, 64, true);
  std::string chosen;
  for (int i = 0; i < seriesCount && chosen.empty(); ++i)
    if (api_->GetStrikeCount(listed[i]->SeriesNo) >= 3) chosen = listed[i]->SeriesNo;
  ASSERT_FALSE(chosen.empty());
  const char* series = chosen.c_str();
  char name[101];
  std::memset(name, 'x', sizeof name);
  EXPECT_EQ(api_->GetOptionSeriesName(series, name), 0);
  const korvane::TCommodity* option = nullptr;
  ASSERT_EQ(api_->GetCommodities("", "DCE|O|M", &option, 1, false), 1);
  EXPECT_EQ(std::string(name), std::string(option->Core.Name) + chosen.substr(std::strlen("DCE|O|M|")));
  std::memset(name, 'x', sizeof name);
  EXPECT_EQ(api_->GetOptionSeriesName("DCE|O|M|1999", name), 0);
  EXPECT_EQ(name[0], 'x');  // untouched

  const int count = api_->GetStrikeCount(series);
  ASSERT_GE(count, 2);
  std::vector<const korvane::TStrike*> all(static_cast<std::size_t>(count));
  ASSERT_EQ(api_->GetStrikes(series, 0, all.data(), count), count);
  // A strike in the middle, its text, and a whole number between strikes.
  const int mid = count / 2;
  const std::string text = all[static_cast<std::size_t>(mid)]->StrikePrice;
  const long whole = std::atol(text.c_str());
  ASSERT_EQ(std::to_string(whole), text);  // DCE strikes are whole numbers
  ASSERT_GT(std::atol(all[static_cast<std::size_t>(mid) + 1]->StrikePrice), whole + 1);
  const std::string fraction = text + ".9", missing = std::to_string(whole + 1);
  struct Case {
    std::string text;
    bool next;
    int max;
    int found;       // entries written
    int firstIndex;  // of the first entry in the strike list
  } cases[] = {
      {text, false, 5, 1, mid},          // the strike itself
      {fraction, false, 5, 1, mid},      // its whole number
      {missing, false, 5, 0, 0},         // no such strike
      {"", true, 1000, count, 0},        // from the lowest
      {"", false, 5, 1, 0},              // the lowest alone
      {text, true, 1, 1, mid + 1},       // the one after it
      {text, true, 1000, count - mid - 1, mid + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + (c.next ? " next" : ""));
    std::vector<const korvane::TStrike*> out(static_cast<std::size_t>(c.max));
    ASSERT_EQ(api_->FindStrike(series, c.text.c_str(), out.data(), c.max, c.next), c.found);
    for (int i = 0; i < c.found; ++i)
      EXPECT_EQ(out[static_cast<std::size_t>(i)], all[static_cast<std::size_t>(c.firstIndex + i)]);
  }
  const korvane::TStrike* out = nullptr;
  EXPECT_EQ(api_->FindStrike("DCE|O|M|1999", "", &out, 1, true), 0);
}

}  // namespace
