// The contract generator on the shipped product file, as a table of trading
// days (around expiries, CZCE's year digit, IF's quarter months, weekends),
// the calendar and session rules, and the quote-side codes of the fixed
// test list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "Clock.h"
#include "Contracts.h"
#include "Instruments.h"
#include "Wire.h"

namespace simfront {
namespace {

const std::string kProducts = std::string(SIMFRONT_CONFIG_DIR) + "/instruments.csv";
const std::string kFixed = std::string(SIMFRONT_CONFIG_DIR) + "/instruments-fixed.csv";

ProductFile Products() {
  ProductFile f;
  std::string error;
  EXPECT_TRUE(LoadProductFile(kProducts, &f, &error)) << error;
  return f;
}

std::vector<std::string> IdsOf(const InstrumentCatalog& c, const std::string& product) {
  std::vector<std::string> out;
  for (const InstrumentSpec& s : c.instruments)
    if (sim::FieldText(s.record.ProductID) == product) out.push_back(sim::FieldText(s.record.InstrumentID));
  return out;
}

TEST(CalendarTest, ExpiryRules) {
  struct Case {
    const char* rule;
    int year, month;
    int expect;
  } cases[] = {
      {"C15", 2023, 7, 20230717},   // the 15th is a Saturday: the Monday after
      {"C15", 2023, 6, 20230615},
      {"D10", 2023, 6, 20230614},   // tenth weekday of June 2023
      {"P5", 2023, 9, 20230825},    // fifth last weekday of August
      {"P1", 2023, 9, 20230831},
      {"B5", 2023, 9, 20230807},    // fifth weekday of August
      {"W35", 2023, 6, 20230616},   // third Friday
      {"W43", 2023, 6, 20230628},   // fourth Wednesday
      {"W25", 2023, 9, 20230908},   // second Friday
      {"X1", 2023, 6, 0},
      {"W65", 2023, 6, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExpiryOf(c.rule, calendar::MonthIndex(c.year, c.month)), c.expect) << c.rule << " " << c.month;
}

TEST(CalendarTest, TradingDayAndSessions) {
  auto at = [](int date, int hhmmss) {
    LocalTime t;
    t.date = date;
    t.hhmmss = hhmmss;
    t.weekday = calendar::Weekday(date);
    return t;
  };
  struct DayCase {
    int date, time;
    SessionMode mode;
    int expect;
  } days[] = {
      {20230602, 100000, SessionMode::Clock, 20230602},     // Friday
      {20230602, 213000, SessionMode::Clock, 20230602},     // clock mode: the calendar day
      {20230603, 100000, SessionMode::Clock, 20230605},     // Saturday belongs to Monday
      {20230604, 235959, SessionMode::Clock, 20230605},     // Sunday too
      {20230602, 213000, SessionMode::Exchange, 20230605},  // Friday night: Monday
      {20230531, 210000, SessionMode::Exchange, 20230601},  // Wednesday night: Thursday
      {20230601, 30000, SessionMode::Exchange, 20230601},
  };
  for (const DayCase& d : days)
    EXPECT_EQ(TradingDayOf(at(d.date, d.time), d.mode), d.expect) << d.date << " " << d.time;

  std::vector<TradingPeriod> cu;
  ASSERT_TRUE(ParsePeriods("0900-1015;1030-1130;1330-1500;2100-0100", &cu));
  std::vector<TradingPeriod> au;
  ASSERT_TRUE(ParsePeriods("0900-1015;1030-1130;1330-1500;2100-0230", &au));
  struct OpenCase {
    const std::vector<TradingPeriod>* periods;
    int date, time;
    SessionMode mode;
    bool open;
  } open[] = {
      {&cu, 20230601, 30000, SessionMode::Exchange, false},  // Thursday 03:00
      {&cu, 20230601, 30000, SessionMode::Clock, true},
      {&au, 20230601, 20000, SessionMode::Exchange, true},   // after Wednesday's night session
      {&au, 20230605, 3000, SessionMode::Exchange, false},   // Monday 00:30: no night before
      {&au, 20230603, 20000, SessionMode::Exchange, true},   // Saturday 02:00: Friday's night
      {&cu, 20230601, 102000, SessionMode::Exchange, false}, // the morning break
      {&cu, 20230601, 104000, SessionMode::Exchange, true},
      {&cu, 20230603, 100000, SessionMode::Exchange, false}, // Saturday
      {&cu, 20230603, 100000, SessionMode::Clock, true},
  };
  for (const OpenCase& o : open)
    EXPECT_EQ(IsTrading(*o.periods, at(o.date, o.time), o.mode), o.open) << o.date << " " << o.time;
  std::vector<TradingPeriod> bad;
  EXPECT_FALSE(ParsePeriods("0900-2500", &bad));
  EXPECT_FALSE(ParsePeriods("", &bad));
}

TEST(CalendarTest, StartTimeSetsTheClock) {
  SimClock clock;
  ASSERT_TRUE(clock.StartAt("20230601030000"));
  LocalTime t = clock.Local();
  EXPECT_EQ(t.date, 20230601);
  EXPECT_GE(t.hhmmss, 30000);
  EXPECT_LT(t.hhmmss, 31000);
  EXPECT_FALSE(clock.StartAt("20230631030000"));
  EXPECT_FALSE(clock.StartAt("2023060103"));
}

// Listings of one product around its expiry and the exchanges' month rules.
TEST(ContractsTest, ListingsByTradingDay) {
  ProductFile f = Products();
  struct Case {
    int day;
    const char* product;
    std::vector<std::string> first;  // the first listed contracts, in order
    const char* absent;              // a contract that must not be listed
  } cases[] = {
      // IF expires on the third Friday: 2023-06-16.
      {20230615, "IF", {"IF2306", "IF2307", "IF2309", "IF2312"}, ""},
      {20230616, "IF", {"IF2306", "IF2307", "IF2309", "IF2312"}, ""},
      {20230619, "IF", {"IF2307", "IF2308", "IF2309", "IF2312"}, "IF2306"},
      {20230601, "IF", {"IF2306", "IF2307", "IF2309", "IF2312"}, ""},  // a day in a quarter month
      // CZCE: three digits, the year's last digit; SR lists odd months.
      {20240102, "SR", {"SR401", "SR403", "SR405"}, ""},
      {20291228, "SR", {"SR001", "SR003", "SR005"}, "SR911"},
      // cu monthly, expiring on the 15th (a weekday here).
      {20230614, "cu", {"cu2306", "cu2307"}, ""},
      {20230615, "cu", {"cu2306", "cu2307"}, ""},
      {20230616, "cu", {"cu2307", "cu2308"}, "cu2306"},
      // DCE m's listed months.
      {20230601, "m", {"m2307", "m2308", "m2309", "m2311", "m2312", "m2401"}, "m2306"},
      // Saturday 2023-06-03's trading day is Monday the 5th.
      {TradingDayOf({20230603, 120000, 0, 6}, SessionMode::Clock), "cu", {"cu2306", "cu2307"}, ""},
  };
  for (const Case& c : cases) {
    InstrumentCatalog cat = GenerateContracts(f, c.day, 1);
    std::vector<std::string> ids = IdsOf(cat, c.product);
    ASSERT_GE(ids.size(), c.first.size()) << c.day << " " << c.product;
    EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + c.first.size()), c.first) << c.day;
    if (*c.absent) {
      EXPECT_EQ(cat.Find(c.absent), nullptr) << c.day << " " << c.absent;
    }
  }
}

// Held contracts named by their product's listed months resolve against
// the day's listing: on the tests' fixed list to the contracts it holds, on
// the generated listing of a Saturday's trading day (Monday 2026-12-21,
// December's copper expired on the 15th) to the months listed then.
TEST(ContractsTest, HeldContractsNamedByListedMonths) {
  InstrumentCatalog fixed;
  std::string error;
  ASSERT_TRUE(LoadInstruments(kFixed, &fixed, &error)) << error;
  const InstrumentCatalog generated =
      GenerateContracts(Products(), TradingDayOf({20261219, 120000, 0, 6}, SessionMode::Clock), 1);
  struct Case {
    const InstrumentCatalog* listing;
    const char* held;
    const char* resolved;  // "" for none
  } cases[] = {
      {&fixed, "cu@1", "cu2309"},
      {&fixed, "cu@2", "cu2310"},
      {&fixed, "cu@3", ""},  // copper lists two months
      {&fixed, "m@1", "m2309"},  // options of the product are no months
      {&fixed, "SP a@1&a@2", "SP a2305&a2309"},
      {&fixed, "cu2309", "cu2309"},  // a plain id stays
      {&fixed, "cu@0", ""},
      {&fixed, "cu@", ""},
      {&fixed, "cu@1x", ""},
      {&fixed, "@1", ""},
      {&fixed, "zz@1", ""},
      {&fixed, "SP a@1&zz@1", ""},
      {&fixed, "a@1&a@2", ""},  // a spread without its prefix
      {&generated, "cu@1", "cu2701"},
      {&generated, "cu@12", "cu2712"},
      {&generated, "m@1", "m2701"},
      {&generated, "SP a@1&a@2", "SP a2701&a2703"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveHeldId(*c.listing, c.held), c.resolved) << c.held;
    const std::string resolved = c.resolved;
    if (!resolved.empty() && resolved.rfind("SP ", 0) != 0) EXPECT_NE(c.listing->Find(resolved), nullptr) << resolved;
  }
}

// Over two months of days: nothing listed has expired, options have
// strikes around their underlying's opening price, every option series has
// its underlying listed, stock-option ids are a function of the option
// (same option, same id; never one id for two options).
TEST(ContractsTest, EveryDayListsLiveContractsWithStableIds) {
  ProductFile f = Products();
  std::map<std::string, std::string> codeById;
  std::map<std::string, std::string> idByCode;
  for (int day = 20230601; day <= 20230810; day = calendar::AddDays(day, 1)) {
    if (!calendar::IsWeekday(day)) continue;
    InstrumentCatalog cat = GenerateContracts(f, day, 20230601);
    std::set<std::string> exchanges;
    for (const InstrumentSpec& s : cat.instruments) {
      const CThostFtdcInstrumentField& r = s.record;
      std::string id = sim::FieldText(r.InstrumentID);
      EXPECT_GE(std::atoi(r.ExpireDate), day) << id << " listed after its expiry on " << day;
      if (r.ProductClass != '3') {  // spreads may be priced below zero
        EXPECT_GT(s.basePrice, 0) << id;
      }
      EXPECT_FALSE(s.quoteCode.empty()) << id;
      exchanges.insert(sim::FieldText(r.ExchangeID));
      if (r.ProductClass == '2' || r.ProductClass == '6') {
        const InstrumentSpec* u = cat.Find(sim::FieldText(r.UnderlyingInstrID));
        ASSERT_NE(u, nullptr) << id << " has no listed underlying";
        double step = r.ProductClass == '6' ? 0.05 : 0;
        if (step > 0) {
          EXPECT_LE(std::abs(r.StrikePrice - u->basePrice), 5 * step) << id;
        }
        EXPECT_FALSE(s.seriesCode.empty());
        EXPECT_EQ(s.underlyingCode, u->quoteCode) << id;
      }
      if (r.ProductClass == '6') {
        std::string code = sim::FieldText(r.InstrumentCode);
        auto [it, fresh] = codeById.emplace(id, code);
        EXPECT_EQ(it->second, code) << "id " << id << " reused";
        auto [jt, fresh2] = idByCode.emplace(code, id);
        EXPECT_EQ(jt->second, id) << "option " << code << " changed its id";
      }
    }
    EXPECT_EQ(exchanges.size(), 8u) << day;
  }
  EXPECT_GT(codeById.size(), 100u);
}

TEST(ContractsTest, StockOptionsAndFundsOnADay) {
  ProductFile f = Products();
  InstrumentCatalog cat = GenerateContracts(f, 20230601, 20230601);
  for (const char* fund : {"510050", "510300", "159919"}) {
    const InstrumentSpec* s = cat.Find(fund);
    ASSERT_NE(s, nullptr) << fund;
    EXPECT_EQ(s->record.ProductClass, '4');
    EXPECT_GT(s->basePrice, 1.0);
    EXPECT_EQ(s->quoteCode, std::string(std::string(fund) == "159919" ? "SZSE" : "SSE") + "|T|FUNDS|" + fund);
  }
  // 510050 opens near 2.700 on this day: find the at-the-money June call.
  const InstrumentSpec* fund = cat.Find("510050");
  double atm = std::lround(fund->basePrice / 0.05) * 0.05;
  char code[32];
  std::snprintf(code, sizeof code, "510050C2306M%05ld", std::lround(atm * 1000));
  std::string id = StockOptionId("10", calendar::MonthIndex(2023, 6), 'C', atm, 0.05);
  const InstrumentSpec* call = cat.Find(id);
  ASSERT_NE(call, nullptr) << id;
  EXPECT_EQ(sim::FieldText(call->record.InstrumentCode), code);
  EXPECT_STREQ(call->record.ExpireDate, "20230628");
  EXPECT_EQ(call->record.OptionsType, '1');
  EXPECT_EQ(id.size(), 8u);
  EXPECT_EQ(call->seriesCode, "SSE|O|510050M|2306");
  EXPECT_EQ(call->underlyingCode, "SSE|T|FUNDS|510050");
  // SZSE writes the strike in six digits.
  bool szse = false;
  for (const InstrumentSpec& s : cat.instruments) {
    if (sim::FieldText(s.record.ExchangeID) != "SZSE" || s.record.ProductClass != '6') continue;
    std::string c = sim::FieldText(s.record.InstrumentCode);
    EXPECT_EQ(c.size(), 18u) << c;
    EXPECT_EQ(c.substr(0, 6), "159919");
    EXPECT_EQ(c[11], 'M');
    szse = true;
  }
  EXPECT_TRUE(szse);
  // The months: June and July on June 1st; after June's expiry, July and August.
  std::set<std::string> months;
  for (const InstrumentSpec& s : GenerateContracts(f, 20230629, 20230601).instruments)
    if (s.record.ProductClass == '6') months.insert(sim::FieldText(s.record.InstrumentCode).substr(7, 4));
  EXPECT_EQ(months, (std::set<std::string>{"2307", "2308"}));
}

TEST(ContractsTest, SameDaySameListingAndStrikesFromTheDay) {
  ProductFile f = Products();
  InstrumentCatalog a = GenerateContracts(f, 20230601, 7);
  InstrumentCatalog b = GenerateContracts(f, 20230601, 7);
  ASSERT_EQ(a.instruments.size(), b.instruments.size());
  for (size_t i = 0; i < a.instruments.size(); ++i) {
    EXPECT_STREQ(a.instruments[i].record.InstrumentID, b.instruments[i].record.InstrumentID);
    EXPECT_EQ(a.instruments[i].basePrice, b.instruments[i].basePrice);
  }
  // Options of cu2307 straddle its opening price in steps of 1000.
  const InstrumentSpec* u = a.Find("cu2307");
  ASSERT_NE(u, nullptr);
  std::set<double> strikes;
  for (const InstrumentSpec& s : a.instruments)
    if (sim::FieldText(s.record.UnderlyingInstrID) == "cu2307") strikes.insert(s.record.StrikePrice);
  ASSERT_EQ(strikes.size(), 11u);
  EXPECT_LT(*strikes.begin(), u->basePrice);
  EXPECT_GT(*strikes.rbegin(), u->basePrice);
  EXPECT_EQ(*strikes.rbegin() - *strikes.begin(), 10000);
  EXPECT_NE(a.Find("cu2307C" + std::to_string(static_cast<int>(*strikes.begin()))), nullptr);
  // The spread pairs consecutive a months.
  std::vector<std::string> spreads = IdsOf(a, "SP a&a");
  ASSERT_EQ(spreads.size(), 2u);
  EXPECT_EQ(spreads[0], "SP a2307&a2309");
  EXPECT_EQ(a.Find(spreads[0])->quoteCode, "DCE|S|A|2307|2309");
}

TEST(ContractsTest, QuoteCodesOfTheFixedList) {
  InstrumentCatalog c;
  std::string error;
  ASSERT_TRUE(LoadInstruments(kFixed, &c, &error)) << error;
  struct Case {
    const char* id;
    const char* code;
    const char* series;
    const char* underlying;
  } cases[] = {
      {"cu2309", "SHFE|F|CU|2309", "", ""},
      {"cu2309C60000", "SHFE|O|CU|2309C60000", "SHFE|O|CU|2309", "SHFE|F|CU|2309"},
      {"sc2309C560", "INE|O|SC|2309C560", "INE|O|SC|2309", "INE|F|SC|2309"},
      {"m2309-C-3000", "DCE|O|M|2309C3000", "DCE|O|M|2309", "DCE|F|M|2309"},
      {"SP a2305&a2309", "DCE|S|A|2305|2309", "", ""},
      {"SR401", "ZCE|F|SR|401", "", ""},
      {"SR401P6000", "ZCE|O|SR|401P6000", "ZCE|O|SR|401", "ZCE|F|SR|401"},
      {"IO2306-C-3800", "CFFEX|O|IO|2306C3800", "CFFEX|O|IO|2306", "CFFEX|F|IF|2306"},
      {"si2309-C-13000", "GFEX|O|SI|2309C13000", "GFEX|O|SI|2309", "GFEX|F|SI|2309"},
      {"10005001", "SSE|O|510050M|2306C02700", "SSE|O|510050M|2306", "SSE|T|FUNDS|510050"},
      {"90001001", "SZSE|O|159919M|2306C003900", "SZSE|O|159919M|2306", "SZSE|T|FUNDS|159919"},
  };
  for (const Case& k : cases) {
    const InstrumentSpec* s = c.Find(k.id);
    ASSERT_NE(s, nullptr) << k.id;
    EXPECT_EQ(s->quoteCode, k.code) << k.id;
    EXPECT_EQ(s->seriesCode, k.series) << k.id;
    EXPECT_EQ(s->underlyingCode, k.underlying) << k.id;
  }
}

TEST(ContractsTest, LoadContractsAndBadProductFiles) {
  InstrumentCatalog c;
  AppendLoadContracts(&c, 6000, 20230601);
  EXPECT_EQ(c.instruments.size(), static_cast<size_t>(kMaxLoadContracts));
  EXPECT_EQ(c.instruments.front().quoteCode, "SHFE|F|ZZ|0001");
  EXPECT_TRUE(c.instruments.back().quoteOnly);
  EXPECT_NE(c.Find("zz5000"), nullptr);

  // A broken product file is refused with its line, never half read.
  const char* bad[] = {
      "F,SHFE,cu,5,10,0.10,0,0.00005,68000,M12,C15,0900-1015,a,b,c",                  // valid: the file loads
      "F,SHFE,cu,5,10,0.10,0,0.00005,68000,Z12,C15,0900-1015,a,b,c",                  // months rule
      "F,SHFE,cu,5,10,0.10,0,0.00005,68000,L1/13:4,C15,0900-1015,a,b,c",              // month 13
      "F,SHFE,cu,5,10,0.10,0,0.00005,68000,M12,C35,0900-1015,a,b,c",                  // expiry rule
      "F,SHFE,cu,5,0,0.10,0,0.00005,68000,M12,C15,0900-1015,a,b,c",                   // tick 0
      "F,SHFE,cu,5,10,0.10,0,0.00005,68000,M12,C15,0900-2500,a,b,c",                  // sessions
      "O,SHFE,cu_o,cu,cu,5,2,1.0,5,0,3,1000,5000,P5,a,b,c",                           // strikes
      "E,SSE,510050,510050,10000,0.0001,1.0,1.3,M2,0.05,4,W43,1x,a,b,c",              // id prefix
      "F,SHFE,cu,5,10",                                                               // short line
      "Q,what",                                                                       // kind
  };
  std::string dir = std::string(::testing::TempDir());
  for (size_t i = 0; i < sizeof bad / sizeof bad[0]; ++i) {
    std::string path = dir + "/products-" + std::to_string(i) + ".csv";
    {
      std::ofstream out(path);
      out << "# test\nX,SHFE,2,,SP\n" << bad[i] << "\n";
    }
    ProductFile f;
    std::string error;
    bool ok = LoadProductFile(path, &f, &error);
    if (i == 0) {
      EXPECT_TRUE(ok) << error;
    } else {
      EXPECT_FALSE(ok) << bad[i];
      EXPECT_NE(error.find(":3:"), std::string::npos) << error;
    }
    std::remove(path.c_str());
  }

  EXPECT_EQ(ToGbk("\xe9\x93\x9c"), "\xcd\xad");  // copper
  EXPECT_EQ(ToGbk("a\xf0\x9f\x98\x80" "b"), "a?b");  // no such character in GBK
}

// A V line gives a product's per-order volumes (market, limit; optional
// minimums) to the product and every contract of it, in both files; a
// product without one keeps 1 to 1000; a bad one is refused with its line.
TEST(ContractsTest, OrderVolumesFromVolumeLines) {
  const std::string dir = std::string(::testing::TempDir());
  auto write = [&](const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    std::ofstream(path) << text;
    return path;
  };
  struct Volumes {
    const char* id;
    int maxMarket, maxLimit, minMarket, minLimit;
  };
  auto check = [](const InstrumentCatalog& c, const Volumes& v) {
    const InstrumentSpec* s = c.Find(v.id);
    ASSERT_NE(s, nullptr) << v.id;
    const CThostFtdcProductField& p = c.products[s->product].record;
    for (auto [got, want, what] : {std::tuple{s->record.MaxMarketOrderVolume, v.maxMarket, "max market"},
                                   std::tuple{s->record.MaxLimitOrderVolume, v.maxLimit, "max limit"},
                                   std::tuple{s->record.MinMarketOrderVolume, v.minMarket, "min market"},
                                   std::tuple{s->record.MinLimitOrderVolume, v.minLimit, "min limit"}})
      EXPECT_EQ(got, want) << v.id << " " << what;
    if (p.ProductClass != '4') EXPECT_EQ(p.MaxLimitOrderVolume, v.maxLimit) << v.id << " product";
  };

  // The fixed list: the V line may follow the contracts it covers.
  {
    std::string path = write("volumes-fixed.csv",
                             "P,SHFE,cu,1,5,10,0.10,0,0.00005,copper\n"
                             "I,SHFE,cu2309,cu,68000,20230915\n"
                             "P,SHFE,rb,1,10,1,0.10,0,0.0001,rebar\n"
                             "I,SHFE,rb2310,rb,3700,20231016\n"
                             "V,SHFE,cu,10,20,2,3\n");
    InstrumentCatalog c;
    std::string error;
    ASSERT_TRUE(LoadInstruments(path, &c, &error)) << error;
    check(c, {"cu2309", 10, 20, 2, 3});
    check(c, {"rb2310", 1000, 1000, 1, 1});
    std::remove(path.c_str());
  }
  // The product file: futures, and a fund and its options sharing the id.
  {
    std::string path = write("volumes-products.csv",
                             "X,SHFE,2,,SP\n"
                             "F,SHFE,cu,5,10,0.10,0,0.00005,68000,M12,C15,0900-1015,a,b,c\n"
                             "V,SHFE,cu,10,20\n"
                             "F,SHFE,rb,10,1,0.10,0,0.0001,3700,M12,C15,0900-1015,a,b,c\n"
                             "U,SSE,510050,2.700,0.001,0930-1130;1300-1500,a,b,c\n"
                             "V,SSE,510050,3,4\n"
                             "E,SSE,510050,510050,10000,0.0001,1.0,1.3,M2,0.05,4,W43,10,a,b,c\n"
                             "V,SSE,510050,5,6,1,2\n");
    ProductFile f;
    std::string error;
    ASSERT_TRUE(LoadProductFile(path, &f, &error)) << error;
    InstrumentCatalog c = GenerateContracts(f, 20230601, 1);
    check(c, {"cu2309", 10, 20, 1, 1});
    check(c, {"rb2309", 1000, 1000, 1, 1});
    check(c, {"510050", 3, 4, 1, 1});
    std::string option;
    for (const InstrumentSpec& s : c.instruments)
      if (s.record.ProductClass == '6' && option.empty()) option = sim::FieldText(s.record.InstrumentID);
    ASSERT_FALSE(option.empty());
    check(c, {option.c_str(), 5, 6, 1, 2});
    std::remove(path.c_str());
  }
  // Bad V lines: no product above, a minimum over its maximum, zero, a
  // fraction, the wrong number of fields.
  for (const char* bad : {"V,SHFE,au,10,20", "V,SHFE,cu,10,20,11,1", "V,SHFE,cu,0,20", "V,SHFE,cu,10,2.5",
                          "V,SHFE,cu,10,20,1", "V,SHFE,cu,10"}) {
    std::string fixed = write("volumes-bad-fixed.csv", "P,SHFE,cu,1,5,10,0.10,0,0.00005,copper\n"
                                                       "I,SHFE,cu2309,cu,68000,20230915\n" + std::string(bad) + "\n");
    InstrumentCatalog c;
    std::string error;
    EXPECT_FALSE(LoadInstruments(fixed, &c, &error)) << bad;
    EXPECT_NE(error.find(":3:"), std::string::npos) << error;
    std::string products = write("volumes-bad-products.csv", "X,SHFE,2,,SP\n"
                                 "F,SHFE,cu,5,10,0.10,0,0.00005,68000,M12,C15,0900-1015,a,b,c\n" + std::string(bad) + "\n");
    ProductFile f;
    error.clear();
    EXPECT_FALSE(LoadProductFile(products, &f, &error)) << bad;
    EXPECT_NE(error.find(":3:"), std::string::npos) << error;
    std::remove(fixed.c_str());
    std::remove(products.c_str());
  }
}

}  // namespace
}  // namespace simfront
