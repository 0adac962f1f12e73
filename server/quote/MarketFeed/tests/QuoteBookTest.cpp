// The quote book with its packets captured: subscription counting, the
// decoding of quote and depth entries, the time filter, self-defined spreads
// and the snapshot copies.
#include "QuoteBookFixture.h"

#include <future>

namespace {

using namespace mftest;

TEST_F(QuoteBook, FortyCodesGoInFramesOf32And8) {
  NullSpi spi;
  std::vector<std::string> codes;
  for (int i = 0; i < 40; ++i) codes.push_back("DCE|F|M|" + std::to_string(3000 + i));
  EXPECT_EQ(Subscribe(codes, &spi), 40);
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[0].codes.size(), 32u);
  EXPECT_EQ(sent_[1].codes.size(), 8u);
  EXPECT_EQ(sent_[0].command, marketfeed::kCmdSubscribe);
}

TEST_F(QuoteBook, TheServerHearsOnlyOfCodesWhoseNeedChanges) {
  NullSpi a, b;
  EXPECT_EQ(Subscribe({"DCE|F|M|2309"}, &a), 1);
  EXPECT_EQ(Subscribe({"DCE|F|M|2309"}, &a), 0);  // the same pair again
  EXPECT_EQ(Subscribe({"DCE|F|M|2309"}, &b), 0);
  EXPECT_EQ(Subscribe({"NO|SUCH|CODE|1"}, &b), 0);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(Subscribe({"DCE|F|M|2309"}, &a, false), 0);
  EXPECT_EQ(sent_.size(), 1u);
  EXPECT_EQ(Subscribe({"DCE|F|M|2309"}, &b, false), 1);
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[1].command, marketfeed::kCmdUnsubscribe);
  EXPECT_EQ(sent_[1].codes, std::vector<std::string>{"DCE|F|M|2309"});
}

TEST_F(QuoteBook, AnOptionBringsItsUnderlyingWhichStaysWhileStillNeeded) {
  NullSpi options, futures;
  EXPECT_EQ(Subscribe({"DCE|O|M|2309C3000"}, &options), 2);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].codes, (std::vector<std::string>{"DCE|F|M|2309", "DCE|O|M|2309C3000"}));
  EXPECT_EQ(Subscribe({"DCE|F|M|2309"}, &futures), 0);  // already quoted as the underlying
  // Releasing the futures subscriber keeps the code: the option needs it.
  EXPECT_EQ(book_.UnsubscribeAll(&futures), 0);
  EXPECT_EQ(sent_.size(), 1u);
  // A relogon asks for the underlying too.
  sent_.clear();
  EXPECT_EQ(book_.Resubscribe(), 2);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].codes, (std::vector<std::string>{"DCE|F|M|2309", "DCE|O|M|2309C3000"}));
  sent_.clear();
  EXPECT_EQ(book_.UnsubscribeAll(&options), 2);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].command, marketfeed::kCmdUnsubscribe);
}

TEST_F(QuoteBook, DecodedQuotesCarryTheirDerivedFields) {
  const FieldCase cases[] = {
      {"no volume leaves no last price", "DCE|F|M|2309", {{4, 3000, 0}, {11, 0, 0}}, kFieldLast, false, 0},
      {"change against the settlement", "DCE|F|M|2309", {{1, 2900, 0}, {4, 3000, 0}, {11, 0, 5}}, kFieldNetChange, true, 100},
      {"change rate", "DCE|F|M|2309", {{1, 2500, 0}, {4, 3000, 0}, {11, 0, 5}}, kFieldChangeRate, true, 20},
      {"zero settlement on ZCE", "ZCE|F|SR|401", {{4, 6000, 0}, {11, 0, 5}, {15, 0, 0}}, kFieldSettlePrice, false, 0},
      {"zero settlement on NYMEX with a price", "NYMEX|F|CL|2309", {{4, 70, 0}, {11, 0, 5}, {15, 0, 0}}, kFieldSettlePrice, true, 0},
      {"zero settlement on NYMEX without prices", "NYMEX|F|CL|2309", {{3, 0, 0}, {4, 0, 0}, {11, 0, 5}, {15, 0, 0}}, kFieldSettlePrice, false, 0},
      {"delta out of range", "DCE|O|M|2309C3000", {{32, 1.2, 0}, {34, 0.1, 0}}, 34, false, 0},
      {"volatility out of range", "DCE|O|M|2309C3000", {{31, 12000, 0}}, kFieldImpliedVolatility, false, 0},
      {"average price by contract size", "SHFE|F|CU|2309", {{11, 0, 10}, {27, 5000, 0}}, kFieldAveragePrice, true, 100},
      {"open interest change", "SHFE|F|CU|2309", {{2, 0, 100}, {12, 0, 150}}, 110, true, 50},
      {"intrinsic value sent is ignored", "DCE|F|M|2309", {{37, 5, 0}}, kFieldIntrinsicValue, false, 0},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBaseStore store;
    store.LoadFiles(folder_.root(), 0);
    store.InsertContract(c.code);
    TQuoteBook book(store, [](const std::vector<std::uint8_t>& p) { return static_cast<int>(p.size()); });
    std::vector<std::uint8_t> body;
    AppendEntry(&body, c.code, c.items);
    book.OnQuoteData(body.data(), body.size(), 1);
    TQuoteSnapshot snap{};
    ASSERT_EQ(book.GetSnapshot(c.code, &snap), 1);
    EXPECT_EQ(snap.Fields[c.field].Set, c.set ? 1 : 0);
    if (c.set && QuoteFieldKind(c.field) != kKindQuantity) {
      double v;
      std::memcpy(&v, snap.Fields[c.field].Value, 8);
      EXPECT_NEAR(v, c.value, 1e-9);
    }
  }
}

TEST_F(QuoteBook, AnOptionsIntrinsicValueFollowsItsUnderlying) {
  NullSpi spi;
  Subscribe({"DCE|O|M|2309C3000", "DCE|O|M|2309P3000"}, &spi);
  std::vector<std::uint8_t> body;
  AppendEntry(&body, "DCE|F|M|2309", {{4, 3050, 0}, {11, 0, 5}});
  AppendEntry(&body, "DCE|O|M|2309C3000", {{4, 80, 0}, {11, 0, 5}});
  AppendEntry(&body, "DCE|O|M|2309P3000", {{4, 30, 0}, {11, 0, 5}});
  book_.OnQuoteData(body.data(), body.size(), 3);
  struct {
    const char* code;
    double intrinsic, time;
  } expected[] = {{"DCE|O|M|2309C3000", 50, 30}, {"DCE|O|M|2309P3000", 0, 30}};
  for (const auto& e : expected) {
    TQuoteSnapshot snap{};
    ASSERT_EQ(book_.GetSnapshot(e.code, &snap), 1);
    double v;
    std::memcpy(&v, snap.Fields[kFieldIntrinsicValue].Value, 8);
    EXPECT_DOUBLE_EQ(v, e.intrinsic) << e.code;
    std::memcpy(&v, snap.Fields[kFieldTimeValue].Value, 8);
    EXPECT_DOUBLE_EQ(v, e.time) << e.code;
  }
  EXPECT_EQ(spi.quotes, 2);  // the underlying itself is nobody's subscription here
}

TEST_F(QuoteBook, AnOptionIsRederivedWhenOnlyItsUnderlyingMoves) {
  class Recorder : public IVQuoteDataSpi {
   public:
    void OnQuote(const TContract* c, const TQuoteChange* change) override {
      if (change == nullptr) return;
      for (int i = 0; i < change->Count; ++i)
        if (change->Items[i].FieldId == kFieldIntrinsicValue) {
          double v;
          std::memcpy(&v, change->Items[i].Value, 8);
          pushed.emplace_back(c->ContractNo, v);
        }
    }
    std::vector<std::pair<std::string, double>> pushed;
  } spi;
  Subscribe({"DCE|O|M|2309C3000", "DCE|O|M|2309P3000"}, &spi);
  std::vector<std::uint8_t> body;
  AppendEntry(&body, "DCE|F|M|2309", {{4, 3050, 0}, {11, 0, 5}});
  AppendEntry(&body, "DCE|O|M|2309C3000", {{4, 80, 0}, {11, 0, 5}});
  AppendEntry(&body, "DCE|O|M|2309P3000", {{4, 30, 0}, {11, 0, 5}});
  book_.OnQuoteData(body.data(), body.size(), 3);
  spi.pushed.clear();
  // Only the futures trades: both options follow it.
  body.clear();
  AppendEntry(&body, "DCE|F|M|2309", {{4, 2960, 0}, {11, 0, 6}});
  book_.OnQuoteData(body.data(), body.size(), 1);
  EXPECT_EQ(spi.pushed, (std::vector<std::pair<std::string, double>>{{"DCE|O|M|2309C3000", 0}, {"DCE|O|M|2309P3000", 40}}));
  TQuoteSnapshot snap{};
  ASSERT_EQ(book_.GetSnapshot("DCE|O|M|2309P3000", &snap), 1);
  double v;
  std::memcpy(&v, snap.Fields[kFieldIntrinsicValue].Value, 8);
  EXPECT_DOUBLE_EQ(v, 40);
  // A change without a last price leaves the options alone.
  spi.pushed.clear();
  body.clear();
  AppendEntry(&body, "DCE|F|M|2309", {{17, 2959, 0}, {18, 0, 1}});
  book_.OnQuoteData(body.data(), body.size(), 1);
  EXPECT_TRUE(spi.pushed.empty());
}

TEST(TickTimeFilter, RefusesStampsMoreThanAnHourAheadWhenSwitchedOn) {
  // 23:30:00.250 on the last day of a year: the bound crosses day, month
  // and year.
  std::tm base{};
  base.tm_year = 2023 - 1900;
  base.tm_mon = 11;
  base.tm_mday = 31;
  base.tm_hour = 23;
  base.tm_min = 30;
  base.tm_isdst = -1;
  const std::time_t t = std::mktime(&base);
  const auto now = std::chrono::system_clock::from_time_t(t) + std::chrono::milliseconds(250);
  const std::uint64_t bound = LocalStamp(t + 3600, 250);
  ASSERT_EQ(bound, 20240101003000250ULL);
  QuoteSettings settings;
  const struct {
    const char* name;
    std::uint8_t filter;
    bool answers;
    std::uint64_t stamp;
    bool accepted;
  } cases[] = {
      {"on, now", 1, true, LocalStamp(t, 250), true},
      {"on, yesterday", 1, true, 20231230093000000ULL, true},
      {"on, at the bound", 1, true, bound, true},
      {"on, a millisecond past", 1, true, bound + 1, false},
      {"on, a day ahead", 1, true, 20240101233000000ULL, false},
      {"on (any non-zero byte), ahead", 7, true, bound + 1, false},
      {"off, a day ahead", 0, true, 20240101233000000ULL, true},
      {"no record, a day ahead", 1, false, 20240101233000000ULL, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings.filter = c.filter;
    settings.answers = c.answers;
    EXPECT_EQ(marketfeed::AcceptTickTime(c.stamp, &settings, now), c.accepted);
  }
  EXPECT_TRUE(marketfeed::AcceptTickTime(20991231235959999ULL, nullptr, now));  // no store
}

TEST_F(QuoteBook, TheTimeFilterWithholdsFutureChangesFromItsSubscriberOnly) {
  class Stamps : public IVQuoteDataSpi {
   public:
    void OnQuote(const TContract*, const TQuoteChange* change) override {
      if (change != nullptr) seen.push_back(change->DateTimeStamp);
    }
    std::vector<std::uint64_t> seen;
  } bars, grid;
  Subscribe({"DCE|F|M|2309"}, &bars);
  Subscribe({"DCE|F|M|2309"}, &grid);
  const std::uint64_t limit = 20230601103000000ULL;
  book_.SetTimeFilter(&bars, [limit](std::uint64_t stamp) { return stamp <= limit; });
  std::uint64_t volume = 5;
  auto quote = [&](std::uint64_t stamp) {
    std::vector<std::uint8_t> body;
    AppendEntry(&body, "DCE|F|M|2309", {{4, 3000, 0}, {11, 0, ++volume}}, stamp);
    book_.OnQuoteData(body.data(), body.size(), 1);
  };
  quote(20230601093000000ULL);
  quote(20230601113000000ULL);  // an hour past the limit
  quote(limit);
  EXPECT_EQ(bars.seen, (std::vector<std::uint64_t>{20230601093000000ULL, limit}));
  EXPECT_EQ(grid.seen, (std::vector<std::uint64_t>{20230601093000000ULL, 20230601113000000ULL, limit}));
  // The refused change still reached the book.
  TQuoteSnapshot snap{};
  ASSERT_EQ(book_.GetSnapshot("DCE|F|M|2309", &snap), 1);
  std::uint64_t total = 0;
  std::memcpy(&total, snap.Fields[kFieldTotalQty].Value, 8);
  EXPECT_EQ(total, 8u);
  // Without the filter every change passes.
  book_.SetTimeFilter(nullptr, nullptr);
  quote(20230601113000000ULL);
  EXPECT_EQ(bars.seen.back(), 20230601113000000ULL);
}

TEST_F(QuoteBook, TheChangeFieldsFollowTheReferencePriceType) {
  const struct {
    std::uint8_t type;
    double change;
  } cases[] = {{0, 3000 - 2900}, {1, 3000 - 2950}, {2, 3000 - 2980}, {9, 3000 - 2900}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.type));
    book_.SetReferType(c.type);
    std::vector<std::uint8_t> body;
    AppendEntry(&body, "DCE|F|M|2309", {{0, 2950, 0}, {1, 2900, 0}, {3, 2980, 0}, {4, 3000, 0}, {11, 0, 5}});
    book_.OnQuoteData(body.data(), body.size(), 1);
    TQuoteSnapshot snap{};
    ASSERT_EQ(book_.GetSnapshot("DCE|F|M|2309", &snap), 1);
    double v;
    std::memcpy(&v, snap.Fields[kFieldNetChange].Value, 8);
    EXPECT_DOUBLE_EQ(v, c.change);
  }
}

TEST_F(QuoteBook, DepthItemsInsertDeleteAndClearLevels) {
  const std::string code = "DCE|F|M|2309";
  std::vector<std::uint8_t> q;
  AppendEntry(&q, code, {{17, 100, 0}, {18, 0, 1}});
  book_.OnQuoteData(q.data(), q.size(), 1);
  auto apply = [&](const std::vector<std::tuple<int, int, std::uint64_t, double>>& items, bool full) {
    std::vector<std::uint8_t> d;
    AppendDepth(&d, code, items);
    book_.OnDepthData(d.data(), d.size(), 1, full);
    TDepth bid{}, ask{};
    EXPECT_EQ(book_.GetDepth(code.c_str(), &bid, &ask), 1);
    return bid;
  };
  std::vector<std::tuple<int, int, std::uint64_t, double>> fill;
  for (int l = 0; l < 10; ++l) fill.emplace_back(1, l, 10 + l, 100.0 - l);
  TDepth bid = apply(fill, false);
  EXPECT_EQ(bid.Levels[9].Qty, 19u);
  bid = apply({{0, 3, 77, 96.5}}, false);  // insert at 3: 3..8 move to 4..9
  EXPECT_EQ(bid.Levels[3].Qty, 77u);
  EXPECT_EQ(bid.Levels[4].Qty, 13u);
  EXPECT_EQ(bid.Levels[9].Qty, 18u);
  bid = apply({{2, 9, 0, 0}, {1, 10, 5, 1.0}}, false);  // delete 9; level 10 ignored
  EXPECT_EQ(bid.Levels[9].Qty, 0u);
  EXPECT_EQ(bid.Levels[8].Qty, 17u);
  bid = apply({{2, 3, 0, 0}}, false);  // delete 3: deeper levels move up
  EXPECT_EQ(bid.Levels[3].Qty, 13u);
  EXPECT_EQ(bid.Levels[8].Qty, 0u);
  bid = apply({{0x11, 1, 9, 101}}, true);  // a full message keeps level 0
  EXPECT_EQ(bid.Levels[0].Qty, 10u);
  EXPECT_EQ(bid.Levels[1].Qty, 0u);
}

TEST_F(QuoteBook, EntriesRunningPastThePacketEndAreRefused) {
  NullSpi spi;
  Subscribe({"DCE|F|M|2309", "ZCE|F|SR|401"}, &spi);
  std::vector<std::uint8_t> whole;
  AppendEntry(&whole, "DCE|F|M|2309", {{4, 1, 0}, {11, 0, 1}});
  const std::size_t first = whole.size();
  AppendEntry(&whole, "ZCE|F|SR|401", {{4, 1, 0}, {11, 0, 1}});
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    std::vector<std::uint8_t> body(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    const int before = spi.quotes;
    book_.OnQuoteData(body.data(), body.size(), 2);
    book_.OnDepthData(body.data(), body.size(), 2, true);
    EXPECT_EQ(spi.quotes - before, cut >= first ? 1 : 0) << cut;
  }
  EXPECT_FALSE(logs_.empty());
}

TEST(ContractQuote, CopiesAreNeverTornWhileTheReceiveThreadPublishes) {
  marketfeed::TContractEntry entry;
  entry.EnsureQuoted();
  std::memset(&entry.work, 0, sizeof entry.work);  // every byte alike from the start
  entry.Publish();
  // A bounded writer: a reader retrying under a sequence lock can be starved
  // by a writer publishing back to back (slow instrumented builds do), so the
  // writer pauses between bursts and always ends, and the reader always ends
  // with it.
  constexpr int kPublishes = 20000;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int n = 1; n <= kPublishes; ++n) {
      const auto k = static_cast<std::uint8_t>(n);
      std::memset(&entry.work, k, sizeof entry.work);
      std::memset(&entry.workBid, k, sizeof entry.workBid);
      std::memset(&entry.workAsk, k, sizeof entry.workAsk);
      entry.Publish();
      if (n % 16 == 0) std::this_thread::yield();
    }
    done = true;
  });
  TQuoteSnapshot snap;
  TDepth bid, ask;
  int torn = 0;
  long copies = 0;
  bool last = false;
  while (!last) {
    last = done.load();
    ASSERT_TRUE(entry.CopyQuote(&snap, &bid, &ask));
    ++copies;
    const auto* s = reinterpret_cast<const std::uint8_t*>(&snap);
    const auto* a = reinterpret_cast<const std::uint8_t*>(&ask);
    for (std::size_t b = 0; b < sizeof snap; ++b) torn += s[b] != s[0];
    for (std::size_t b = 0; b < sizeof ask; ++b) torn += a[b] != s[0];
  }
  writer.join();
  EXPECT_EQ(torn, 0) << copies << " copies";
  EXPECT_EQ(snap.Fields[0].Set, static_cast<std::uint8_t>(kPublishes));  // the final copy is the last publish
}

TEST_F(QuoteBook, SelfSpreadDefinitionsAreCheckedBeforeTheyAreStored) {
  struct Case {
    const char* name;
    TSelfSpread def;
    bool result;
  } cases[] = {
      {"empty formula", Definition("", {"DCE|F|M|2309", "DCE|F|M|3000"}), false},
      {"no legs", Definition("A-B", {}), false},
      {"a code that names a contract", Definition("A", {"DCE|F|M|2309"}), false},
      {"a leg code of two fields", Definition("A-B", {"DCE|F|M|2309", "DCE|F"}), false},
      {"a missing leg of a listed commodity", Definition("A-B", {"DCE|F|M|2309", "DCE|F|M|9999"}), false},
      {"a leg whose commodity has no contracts yet", Definition("A-B", {"DCE|F|M|2309", "INE|F|SC|2309"}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(book_.AddSelfSpread(&c.def), c.result);
    EXPECT_EQ(book_.Spreads().Count(), 0);
  }
  TSelfSpread five = Definition("A-B", {"DCE|F|M|2309", "DCE|F|M|3000"});
  five.LegCount = 5;
  EXPECT_FALSE(book_.AddSelfSpread(&five));

  // The same code twice: one entry, the later definition.
  TSelfSpread def = Definition("A-B", {"DCE|F|M|2309", "DCE|F|M|3000"});
  ASSERT_TRUE(book_.AddSelfSpread(&def));
  std::snprintf(def.Name, sizeof def.Name, "%s", "renamed");
  ASSERT_TRUE(book_.AddSelfSpread(&def));
  EXPECT_EQ(book_.Spreads().Count(), 1);
  TContractDetail out[2];
  ASSERT_EQ(book_.Spreads().CopyDetails("", out, 2, true), 1);
  EXPECT_STREQ(out[0].ContractNo, kSpread);
  EXPECT_STREQ(out[0].Name, "renamed");
  EXPECT_EQ(out[0].Kind, 'C');
  EXPECT_DOUBLE_EQ(out[0].Tick, 0.1);
  EXPECT_STREQ(out[0].Legs[1]->ContractNo, "DCE|F|M|3000");
  EXPECT_EQ(book_.Spreads().CopyDetails(kSpread, out, 2, true), 0);
  EXPECT_EQ(book_.Spreads().CopyDetails("NOPE", out, 2, false), 0);
  EXPECT_TRUE(book_.DeleteSelfSpread(kSpread));
  EXPECT_FALSE(book_.DeleteSelfSpread(kSpread));
  EXPECT_EQ(book_.Spreads().Count(), 0);
}

TEST_F(QuoteBook, ASelfSpreadIsQuotedThroughItsLegsAndPushedToItsSubscribers) {
  // A buys 1, B sells 2.
  const TSelfSpread def = Definition("A-B", {"DCE|F|M|2309", "DCE|F|M|3000"}, {1, 2});
  ASSERT_TRUE(book_.AddSelfSpread(&def));
  SpreadSpi spi;
  EXPECT_EQ(Subscribe({kSpread}, &spi), 2);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].codes, (std::vector<std::string>{"DCE|F|M|2309", "DCE|F|M|3000"}));

  std::vector<std::uint8_t> body;
  AppendEntry(&body, "DCE|F|M|2309",
              {{1, 3090, 0}, {4, 3100, 0}, {11, 0, 5}, {17, 3099, 0}, {18, 0, 10}, {19, 3101, 0}, {20, 0, 4}});
  book_.OnQuoteData(body.data(), body.size(), 1);
  EXPECT_TRUE(spi.codes.empty());  // leg B has no quote yet
  body.clear();
  AppendEntry(&body, "DCE|F|M|3000",
              {{4, 3000, 0}, {11, 0, 5}, {17, 2999, 0}, {18, 0, 6}, {19, 3001, 0}, {20, 0, 9}});
  book_.OnQuoteData(body.data(), body.size(), 1);
  ASSERT_EQ(spi.codes, std::vector<std::string>{kSpread});
  const TQuoteSnapshot& s = spi.last;
  EXPECT_DOUBLE_EQ(Price(s, kFieldLast), 100);
  EXPECT_DOUBLE_EQ(Price(s, kFieldBidPrice), 3099 - 3001);  // A's bid against B's ask (B is sold)
  EXPECT_DOUBLE_EQ(Price(s, kFieldAskPrice), 3101 - 2999);
  EXPECT_EQ(Qty(s, kFieldBidQty), 4u);  // min(10 / 1, 9 / 2)
  EXPECT_EQ(Qty(s, kFieldAskQty), 3u);  // min(4 / 1, 6 / 2)
  EXPECT_EQ(Qty(s, kFieldTotalQty), 2u);
  EXPECT_EQ(s.Fields[kFieldPreSettle].Set, 0);  // B has none: no value
  EXPECT_EQ(s.Fields[kFieldNetChange].Set, 0);
  EXPECT_EQ(spi.changed, (std::vector<int>{4, 11, 17, 18, 19, 20}));
  TQuoteSnapshot read{};
  ASSERT_EQ(book_.GetSnapshot(kSpread, &read), 1);
  EXPECT_DOUBLE_EQ(Price(read, kFieldLast), 100);

  // A leg quoted on another day holds the spread back.
  body.clear();
  AppendEntry(&body, "DCE|F|M|3000", {{4, 2990, 0}}, 20230602093000000ULL);
  book_.OnQuoteData(body.data(), body.size(), 1);
  EXPECT_EQ(spi.codes.size(), 1u);
  // Back on A's day, only the changed fields are reported.
  body.clear();
  AppendEntry(&body, "DCE|F|M|3000", {{4, 2995, 0}}, 20230601093100000ULL);
  book_.OnQuoteData(body.data(), body.size(), 1);
  ASSERT_EQ(spi.codes.size(), 2u);
  EXPECT_EQ(spi.changed, std::vector<int>{4});
  EXPECT_DOUBLE_EQ(Price(spi.last, kFieldLast), 105);
  EXPECT_EQ(Qty(spi.last, kFieldUpdateTime), 20230601093100000ULL);

  // A deleted spread is not recomputed any more.
  EXPECT_TRUE(book_.DeleteSelfSpread(kSpread));
  body.clear();
  AppendEntry(&body, "DCE|F|M|3000", {{4, 2996, 0}}, 20230601093200000ULL);
  book_.OnQuoteData(body.data(), body.size(), 1);
  EXPECT_EQ(spi.codes.size(), 2u);
}

TEST_F(QuoteBook, ASpreadsLegsStayQuotedWhileAnotherSubscriptionNeedsThem) {
  const TSelfSpread def = Definition("A-B", {"DCE|F|M|2309", "DCE|F|M|3000"});
  ASSERT_TRUE(book_.AddSelfSpread(&def));
  SpreadSpi spreads;
  NullSpi futures;
  EXPECT_EQ(Subscribe({"DCE|F|M|2309"}, &futures), 1);
  EXPECT_EQ(Subscribe({kSpread}, &spreads), 1);  // leg A is quoted already
  EXPECT_EQ(Subscribe({kSpread}, &spreads), 0);
  sent_.clear();
  EXPECT_EQ(book_.Resubscribe(), 2);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].codes, (std::vector<std::string>{"DCE|F|M|2309", "DCE|F|M|3000"}));
  // The contract's subscriber goes: leg A stays for the spread.
  EXPECT_EQ(book_.UnsubscribeAll(&futures), 0);
  sent_.clear();
  EXPECT_EQ(book_.UnsubscribeAll(&spreads), 2);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].command, marketfeed::kCmdUnsubscribe);
  EXPECT_EQ(sent_[0].codes, (std::vector<std::string>{"DCE|F|M|2309", "DCE|F|M|3000"}));
  // Unsubscribing one spread by code releases its legs too.
  EXPECT_EQ(Subscribe({kSpread}, &spreads), 2);
  EXPECT_EQ(Subscribe({kSpread}, &spreads, false), 2);
}

TEST_F(QuoteBook, ACalendarSpreadOfTheListedMonthsIsAliasedToTheExchangesSpread) {
  const std::string listed = "DCE|S|M|2309|3000";
  ASSERT_NE(store_.InsertContract(listed), nullptr);
  const struct {
    const char* formula;
    const char* first;
    const char* second;
    bool aliased;
  } cases[] = {{"A-B", "DCE|F|M|2309", "DCE|F|M|3000", true},
               {"A - B", "DCE|F|M|2309", "DCE|F|M|3000", false},
               {"A-B", "DCE|F|M|3000", "DCE|F|M|2309", false},  // the exchange lists no such spread
               {"A+B", "DCE|F|M|2309", "DCE|F|M|3000", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.formula) + " " + c.first);
    const TSelfSpread def = Definition(c.formula, {c.first, c.second});
    ASSERT_TRUE(book_.AddSelfSpread(&def));
    char code[101];
    const char legs[4][101] = {};
    std::snprintf(const_cast<char*>(legs[0]), 101, "%s", c.first);
    std::snprintf(const_cast<char*>(legs[1]), 101, "%s", c.second);
    marketfeed::SubstituteSpreadLegs(c.formula, legs, code);
    std::vector<std::string> quoted;
    ASSERT_TRUE(book_.Spreads().Legs(code, &quoted));
    EXPECT_EQ(quoted.size(), c.aliased ? 3u : 2u);
    if (c.aliased) {
      EXPECT_EQ(quoted[2], listed);
    }
  }

  // The listed book's better levels, then its crossing book, win.
  SpreadSpi spi;
  EXPECT_EQ(Subscribe({kSpread}, &spi), 3);
  EXPECT_EQ(sent_[0].codes, (std::vector<std::string>{"DCE|F|M|2309", "DCE|F|M|3000", listed}));
  std::vector<std::uint8_t> body;
  AppendEntry(&body, "DCE|F|M|2309", {{4, 3100, 0}, {11, 0, 5}, {17, 3099, 0}, {18, 0, 10}, {19, 3101, 0}, {20, 0, 4}});
  AppendEntry(&body, "DCE|F|M|3000", {{4, 3000, 0}, {11, 0, 5}, {17, 2999, 0}, {18, 0, 6}, {19, 3001, 0}, {20, 0, 9}});
  AppendEntry(&body, listed, {{17, 99, 0}, {18, 0, 5}, {19, 101, 0}, {20, 0, 7}});
  book_.OnQuoteData(body.data(), body.size(), 3);
  ASSERT_FALSE(spi.codes.empty());
  EXPECT_DOUBLE_EQ(Price(spi.last, kFieldBidPrice), 99);  // legs give 98
  EXPECT_EQ(Qty(spi.last, kFieldBidQty), 5u);
  EXPECT_DOUBLE_EQ(Price(spi.last, kFieldAskPrice), 101);  // legs give 102
  EXPECT_DOUBLE_EQ(Price(spi.last, 106), 99);
  body.clear();
  AppendEntry(&body, listed, {{17, 103, 0}, {18, 0, 2}, {19, 104, 0}, {20, 0, 3}});
  book_.OnQuoteData(body.data(), body.size(), 1);
  EXPECT_DOUBLE_EQ(Price(spi.last, kFieldBidPrice), 103);
  EXPECT_DOUBLE_EQ(Price(spi.last, kFieldAskPrice), 104);
  EXPECT_EQ(Qty(spi.last, kFieldAskQty), 3u);
  // Within half a tick the quantities add up.
  body.clear();
  AppendEntry(&body, listed, {{17, 98, 0}, {18, 0, 2}, {19, 110, 0}, {20, 0, 3}});
  book_.OnQuoteData(body.data(), body.size(), 1);
  EXPECT_DOUBLE_EQ(Price(spi.last, kFieldBidPrice), 98);
  EXPECT_EQ(Qty(spi.last, kFieldBidQty), 11u);  // 9 from the legs and 2 listed
  EXPECT_DOUBLE_EQ(Price(spi.last, kFieldAskPrice), 102);
  EXPECT_EQ(Qty(spi.last, kFieldAskQty), 4u);
}

// A spread's first quote is pushed on the thread that adds it while the
// receive thread pushes too: a removal waits for both passes.
TEST_F(QuoteBook, ARemovalWaitsForAPushOnTheAddingThread) {
  class Blocking : public IVQuoteDataSpi {
   public:
    void OnSpreadQuote(const void*, const TQuoteChange*) override {
      std::unique_lock<std::mutex> lock(mutex);
      inside = true;
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
      inside = false;
      returnedWhileInside = returnedWhileInside || removed;
    }
    std::mutex mutex;
    std::condition_variable cv;
    bool inside = false, release = false, removed = false, returnedWhileInside = false;
  } blocking;
  std::vector<std::uint8_t> body;
  AppendEntry(&body, "DCE|F|M|2309", {{4, 3100, 0}, {11, 0, 5}, {17, 3099, 0}, {18, 0, 10}, {19, 3101, 0}, {20, 0, 4}});
  AppendEntry(&body, "DCE|F|M|3000", {{4, 3000, 0}, {11, 0, 5}, {17, 2999, 0}, {18, 0, 6}, {19, 3001, 0}, {20, 0, 9}});
  book_.OnQuoteData(body.data(), body.size(), 2);
  const TSelfSpread def = Definition("A-B", {"DCE|F|M|2309", "DCE|F|M|3000"});
  ASSERT_TRUE(book_.AddSelfSpread(&def));
  Subscribe({kSpread}, &blocking);
  std::thread adder([&] { book_.AddSelfSpread(&def); });  // pushes the replaced spread's quote
  {
    std::unique_lock<std::mutex> lock(blocking.mutex);
    ASSERT_TRUE(blocking.cv.wait_for(lock, std::chrono::seconds(20), [&] { return blocking.inside; }));
  }
  // The receive thread pushes another contract meanwhile.
  NullSpi other;
  Subscribe({"ZCE|F|SR|401"}, &other);
  body.clear();
  AppendEntry(&body, "ZCE|F|SR|401", {{4, 6000, 0}, {11, 0, 5}});
  book_.OnQuoteData(body.data(), body.size(), 1);
  EXPECT_EQ(other.quotes, 1);
  std::thread remover([&] {
    book_.UnsubscribeAll(&blocking);
    std::lock_guard<std::mutex> lock(blocking.mutex);
    blocking.removed = true;
    blocking.cv.notify_all();
  });
  {
    // Give a wrong early return its chance, then let the callback end.
    std::unique_lock<std::mutex> lock(blocking.mutex);
    blocking.cv.wait_for(lock, std::chrono::milliseconds(300), [&] { return blocking.removed; });
    blocking.release = true;
    blocking.cv.notify_all();
  }
  adder.join();
  remover.join();
  EXPECT_FALSE(blocking.returnedWhileInside);
}

// A spread added (again) is computed on the adding thread while the
// receive thread moves a leg and computes it too: the quote left standing
// is the one of the newer leg, whichever thread commits last.
TEST_F(QuoteBook, ASpreadComputedOnTwoThreadsKeepsTheResultOfTheNewerLegs) {
  std::vector<std::uint8_t> body;
  AppendEntry(&body, "DCE|F|M|2309", {{4, 3100, 0}, {11, 0, 5}, {17, 3099, 0}, {18, 0, 10}, {19, 3101, 0}, {20, 0, 4}});
  AppendEntry(&body, "DCE|F|M|3000", {{4, 3000, 0}, {11, 0, 5}, {17, 2999, 0}, {18, 0, 6}, {19, 3001, 0}, {20, 0, 9}});
  book_.OnQuoteData(body.data(), body.size(), 2);
  const TSelfSpread def = Definition("A-B", {"DCE|F|M|2309", "DCE|F|M|3000"});
  ASSERT_TRUE(book_.AddSelfSpread(&def));
  // The adding thread is held after reading the legs until the receive
  // thread's recompute of the moved leg has returned (or, when that one
  // rightly waits for the adding thread, for a bound).
  std::mutex mutex;
  std::condition_variable changed;
  bool legsRead = false, moved = false;
  const std::thread::id main = std::this_thread::get_id();
  book_.afterLegsRead = [&] {
    if (std::this_thread::get_id() == main) return;
    std::unique_lock<std::mutex> lock(mutex);
    if (legsRead) return;
    legsRead = true;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::milliseconds(500), [&] { return moved; });
  };
  std::thread adder([&] { book_.AddSelfSpread(&def); });
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return legsRead; }));
  }
  body.clear();
  AppendEntry(&body, "DCE|F|M|2309", {{4, 3150, 0}});
  book_.OnQuoteData(body.data(), body.size(), 1);
  {
    std::lock_guard<std::mutex> lock(mutex);
    moved = true;
  }
  changed.notify_all();
  adder.join();
  book_.afterLegsRead = nullptr;
  TQuoteSnapshot s{};
  ASSERT_EQ(book_.GetSnapshot(kSpread, &s), 1);
  EXPECT_DOUBLE_EQ(Price(s, kFieldLast), 150);
}

TEST_F(QuoteBook, LegsInDifferentTradingPeriodsLeaveASpreadWithoutItsBestQuantities) {
  marketfeed::TTimeTemplates templates;
  LoadSpreadTemplates(&templates);
  marketfeed::TSpreadTimes times;
  const char code[] = "DCE|F|M|2309-ZCE|F|SR|401";
  ASSERT_TRUE(times.Build(code, {"DCE|F|M", "ZCE|F|SR"}, templates));
  book_.SetSpreadTimes(&times);
  const TSelfSpread def = Definition("A-B", {"DCE|F|M|2309", "ZCE|F|SR|401"});
  ASSERT_TRUE(book_.AddSelfSpread(&def));
  SpreadSpi spi;
  Subscribe({code}, &spi);
  auto quote = [&](const char* leg, std::uint64_t stamp) {
    std::vector<std::uint8_t> body;
    AppendEntry(&body, leg, {{4, 3000, 0}, {16, 0, 2}, {17, 2999, 0}, {18, 0, 5}, {19, 3001, 0}, {20, 0, 6}}, stamp);
    book_.OnQuoteData(body.data(), body.size(), 1);
  };
  quote("DCE|F|M|2309", 20230601093000000ULL);
  quote("ZCE|F|SR|401", 20230601101000000ULL);  // the same period
  ASSERT_FALSE(spi.codes.empty());
  EXPECT_EQ(Qty(spi.last, kFieldBidQty), 5u);
  EXPECT_EQ(Qty(spi.last, kFieldLastQty), 2u);
  quote("ZCE|F|SR|401", 20230601103500000ULL);  // the next period: no book across the break
  EXPECT_EQ(spi.last.Fields[kFieldBidQty].Set, 0);
  EXPECT_EQ(spi.last.Fields[kFieldAskQty].Set, 0);
  EXPECT_EQ(spi.last.Fields[kFieldLastQty].Set, 0);
  quote("DCE|F|M|2309", 20230601103600000ULL);
  EXPECT_EQ(Qty(spi.last, kFieldBidQty), 5u);
}

// A subscriber whose callback does not return (a client whose queue is
// full): another subscriber's unsubscribe and subscribe return meanwhile,
// and only the held subscriber's own removal waits for its call.
TEST_F(QuoteBook, ASubscriberHeldInItsCallbackHoldsBackNoOtherSubscribersCalls) {
  class Held : public IVQuoteDataSpi {
   public:
    void OnQuote(const TContract*, const TQuoteChange*) override {
      std::unique_lock<std::mutex> lock(mutex);
      inside = true;
      thread = std::this_thread::get_id();
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
      inside = false;
    }
    std::mutex mutex;
    std::condition_variable cv;
    bool inside = false, release = false;
    std::thread::id thread;
  } held;
  NullSpi other;
  Subscribe({"DCE|F|M|2309"}, &held);
  Subscribe({"ZCE|F|SR|401"}, &other);
  std::vector<std::uint8_t> body;
  AppendEntry(&body, "DCE|F|M|2309", {{4, 3100, 0}, {11, 0, 5}});
  std::thread receive([&] { book_.OnQuoteData(body.data(), body.size(), 1); });
  const std::thread::id receiveThread = receive.get_id();
  {
    std::unique_lock<std::mutex> lock(held.mutex);
    EXPECT_TRUE(held.cv.wait_for(lock, std::chrono::seconds(20), [&] { return held.inside; }));
  }
  EXPECT_EQ(held.thread, receiveThread);  // pushes run on the receive thread
  // The other subscriber leaves its contract and takes another while the
  // held call lasts (run apart, so that a wrong wait fails instead of hanging).
  auto calls = std::async(std::launch::async, [&] {
    const int released = Subscribe({"ZCE|F|SR|401"}, &other, false);
    const int taken = Subscribe({"DCE|F|M|3000"}, &other);
    return std::make_pair(released, taken);
  });
  const bool returned = calls.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  {
    std::lock_guard<std::mutex> lock(held.mutex);
    EXPECT_TRUE(held.inside);
    held.release = true;
    held.cv.notify_all();
  }
  receive.join();
  ASSERT_TRUE(returned) << "another subscriber's calls waited for the held callback";
  EXPECT_EQ(calls.get(), std::make_pair(1, 1));
  ASSERT_GE(sent_.size(), 2u);
  EXPECT_EQ(sent_[sent_.size() - 2].command, marketfeed::kCmdUnsubscribe);
  EXPECT_EQ(sent_.back().command, marketfeed::kCmdSubscribe);
  // The new contract's quotes reach the other subscriber, and the held one
  // goes on getting its own.
  body.clear();
  AppendEntry(&body, "DCE|F|M|3000", {{4, 3000, 0}, {11, 0, 5}});
  AppendEntry(&body, "DCE|F|M|2309", {{4, 3101, 0}, {11, 0, 6}});
  book_.OnQuoteData(body.data(), body.size(), 2);
  EXPECT_EQ(other.quotes, 1);
  EXPECT_EQ(held.thread, std::this_thread::get_id());
}


}  // namespace
