// The base-data store on small base-data files in a temporary folder.
#include "QuoteBookFixture.h"

namespace {

using namespace mftest;

TEST(BaseStore, ShortExchangeNamesWinAndSpreadTicksCombineTheLegs) {
  StoreFolder folder;
  // The short-name file lists DCE alone, so DCE reads "Dalian" although the long-name file has it
  // too, while SHFE takes the only name it has, the long one.
  folder.Write("TalloAccessApi.ExchangeShort.pub", Quoted({"DCE", "s", "s", "Dalian"}));
  folder.Write("TalloAccessApi.Exchange.pub", Quoted({"DCE", "l", "l", "Dalian Commodity Exchange"}) +
                                                  Quoted({"SHFE", "l", "l", "Shanghai Futures Exchange"}));
  folder.Write("TalloAccessApi.TCurrency.pub", Quoted({"CNY", "1", "0.015"}));
  // The first spread comes before its legs (stored in the second pass); the
  // last names a leg no line gives (never stored).
  folder.Write("TalloAccessApi.Commodity.pub",
               "# comment line\r\n" + Commodity("SPD|S|AB", "1", "10", "", {"DCE|F|A", "DCE|F|B"}, {"-"}) +
                   Commodity("DCE|F|A", "0.2") + Commodity("DCE|F|B", "0.5") +
                   Commodity("SPD|S|RATIO", "1", "10", "", {"DCE|F|A", "DCE|F|B"}, {"/"}) +
                   Commodity("SPD|S|LOST", "1", "10", "", {"DCE|F|A", "DCE|F|NONE"}, {"-"}) +
                   Commodity("DCE|F|A", "99"));
  TBaseStore store;
  store.LoadFiles(folder.root(), 2);
  const TExchange* exchanges[4] = {};
  ASSERT_EQ(store.GetExchanges("", exchanges, 4, true), 3);  // DCE, SHFE and SPD made for its commodities
  EXPECT_STREQ(exchanges[0]->Name, "Dalian");
  EXPECT_STREQ(exchanges[1]->Name, "Shanghai Futures Exchange");
  // With the last argument false, an empty key gives just the first entry, where true gave the
  // whole walk from the start.
  EXPECT_EQ(store.GetExchanges("", exchanges, 4, false), 1);
  // Six lines leave four commodities: the spread with the missing leg is dropped, and the second
  // DCE|F|A line adds none.
  EXPECT_EQ(store.GetCommodityCount(""), 4);
  EXPECT_EQ(store.GetCommodityCount("NOPE"), 0);
  struct Case {
    const char* code;
    double tick;
    int precision;
  } cases[] = {{"DCE|F|A", 0.2, 1}, {"SPD|S|AB", 0.1, 1}, {"SPD|S|RATIO", 0.0001, 4}};
  // The first DCE|F|A line wins, so its tick stays 0.2 and does not become 99. The difference
  // spread gets 0.1, the largest step that divides both 0.2 and 0.5, in place of the 1 on its own
  // line. The ratio spread gets 0.0001 with four decimals.
  for (const Case& c : cases) {
    const TCommodity* commodity = store.FindCommodity(c.code);
    ASSERT_NE(commodity, nullptr) << c.code;
    EXPECT_DOUBLE_EQ(commodity->Core.TickSize, c.tick) << c.code;
    EXPECT_EQ(commodity->Core.Precision, c.precision) << c.code;
  }
  EXPECT_EQ(store.FindCommodity("SPD|S|LOST"), nullptr);
  EXPECT_EQ(store.FindCommodity("SPD|S|AB")->Core.LegQuantities[1], 1u);
}

TEST(BaseStore, ContractWalksStayWithinTheirCommodity) {
  StoreFolder folder;
  // DCE|F|AB starts with the text DCE|F|A, so a walk that compared the prefix without its closing
  // bar would count AB's contract as one of A's.
  folder.Write("TalloAccessApi.Commodity.pub", Commodity("DCE|F|A", "1") + Commodity("DCE|F|AB", "1") +
                                                   Commodity("DCE|O|A", "1", "10", "F", {"DCE|F|A"}));
  TBaseStore store;
  store.LoadFiles(folder.root(), 0);
  for (const char* code : {"DCE|F|A|2305", "DCE|F|A|2309", "DCE|F|AB|2305", "DCE|O|A|2309C3000", "DCE|O|A|2309P3000",
                           "DCE|O|A|2309C3100", "NOPE|F|X|1"})
    store.InsertContract(code);
  // Runs after the insertions because a strike entry needs both its call and its put to be
  // present.
  store.BuildOptions();
  const TContract* out[8] = {};
  ASSERT_EQ(store.GetContracts("DCE|F|A", "", out, 8, true), 2);
  EXPECT_STREQ(out[1]->ContractNo, "DCE|F|A|2309");
  // With false the key names the contract to return; with true, as below, the walk starts at the
  // entry after it.
  ASSERT_EQ(store.GetContracts("", "DCE|F|A|2309", out, 1, false), 1);
  EXPECT_STREQ(out[0]->ContractNo, "DCE|F|A|2309");
  ASSERT_EQ(store.GetContracts("", "DCE|F|A|2309", out, 8, true), 3);  // on across commodities
  // Codes stand in byte order, where 'B' comes before '|'. DCE|F|AB|2305 therefore precedes both
  // contracts of DCE|F|A, and only the three options follow DCE|F|A|2309.
  EXPECT_STREQ(out[0]->ContractNo, "DCE|O|A|2309C3000");
  // A key that is not stored gives nothing; the walk does not go on from the place where it would
  // have stood.
  EXPECT_EQ(store.GetContracts("", "DCE|F|A|2310", out, 8, true), 0);
  // Seven codes were inserted, but NOPE|F|X has no commodity and its contract is not kept.
  EXPECT_EQ(store.GetContractCount(""), 6);
  // A strike with a call only forms no strike entry.
  const TStrike* strikes[4] = {};
  ASSERT_EQ(store.GetStrikes("DCE|O|A|2309", 0, strikes, 4), 1);
  EXPECT_STREQ(strikes[0]->StrikePrice, "3000");
  const TContract* under = nullptr;
  // The underlying joins the commodity named in the option commodity's line, DCE|F|A, with the
  // option's own month, 2309.
  ASSERT_EQ(store.GetOptionUnderlying("DCE|O|A|2309", &under), 1);
  EXPECT_STREQ(under->ContractNo, "DCE|F|A|2309");
}

TEST(BaseStore, LateInsertionsAndReadersShareTheTables) {
  StoreFolder folder;
  folder.Write("TalloAccessApi.Commodity.pub", Commodity("SHFE|W|CU", "1"));
  TBaseStore store;
  store.LoadFiles(folder.root(), 0);
  std::atomic<bool> done{false};
  // Insertions after loading (AddWContract) while another thread walks.
  std::thread writer([&] {
    // Starting at 100000 keeps every number at six digits, so byte order equals insertion order.
    for (int i = 0; i < 3000; ++i) store.InsertContract("SHFE|W|CU|" + std::to_string(100000 + i));
    done = true;
  });
  const TContract* first = nullptr;
  long seen = 0;
  // The writer may finish before the first pass, in which case the loop never runs and first stays
  // null. Use no ASSERT between starting the thread and join: it returns from the test, and
  // destroying a joinable std::thread ends the process.
  while (!done) {
    const TContract* page[64];
    const int n = store.GetContracts("SHFE|W|CU", "", page, 64, true);
    if (n > 0 && first == nullptr) first = page[0];
    // Reading through each pointer while the writer still inserts makes the walk depend on the
    // entries themselves, not only on the count.
    for (int i = 0; i < n; ++i) seen += page[i]->ContractNo[0] == 'S';
  }
  writer.join();
  EXPECT_EQ(store.GetContractCount("SHFE|W|CU"), 3000);
  // Entries never move: a pointer handed out early still names its contract.
  if (first != nullptr) {
    EXPECT_EQ(store.FindContract(first->ContractNo), first);
  }
  (void)seen;
}

TEST(BaseStore, AMainContractFallsBackOnItsMonthButNotTheOtherWayRound) {
  StoreFolder folder;
  folder.Write("TalloAccessApi.Commodity.pub", Commodity("DCE|F|A", "1") + Commodity("DCE|Z|A", "1"));
  TBaseStore store;
  store.LoadFiles(folder.root(), 0);
  for (const char* code : {"DCE|F|A|2305", "DCE|F|A|2309", "DCE|Z|A|MAIN"}) store.InsertContract(code);
  EXPECT_EQ(store.AlternativeCode("DCE|Z|A|MAIN"), "");
  bool changed = false;
  store.SetVirtual("DCE|Z|A|MAIN", "DCE|F|A|2305", &changed);
  EXPECT_EQ(store.AlternativeCode("DCE|Z|A|MAIN"), "DCE|F|A|2305");
  // The link is followed from the main contract to its month; the month's own code has no
  // alternative.
  EXPECT_EQ(store.AlternativeCode("DCE|F|A|2305"), "");
  // A second call for the same virtual code replaces its month, so the count below is still 1.
  store.SetVirtual("DCE|Z|A|MAIN", "DCE|F|A|2309", &changed);  // a roll (339)
  EXPECT_TRUE(changed);
  EXPECT_EQ(store.AlternativeCode("DCE|Z|A|MAIN"), "DCE|F|A|2309");
  // Paged by virtual code, as slots 80/81 give them.
  EXPECT_EQ(store.VirtualCount(), 1);
  TVirtualContract rows[2]{};
  ASSERT_EQ(store.GetVirtuals("", rows, 2, true), 1);
  EXPECT_STREQ(rows[0].VirtualNo, "DCE|Z|A|MAIN");
  EXPECT_STREQ(rows[0].RealNo, "DCE|F|A|2309");
  // Nothing follows the only row, so true gives 0, while false gives the row of the key itself.
  EXPECT_EQ(store.GetVirtuals("DCE|Z|A|MAIN", rows, 2, true), 0);
  EXPECT_EQ(store.GetVirtuals("DCE|Z|A|MAIN", rows, 2, false), 1);
  EXPECT_EQ(store.GetVirtuals("NOPE", rows, 2, false), 0);
}

// Two DCE calendar spreads of listed months, one over a month that is not
// listed, and a ZCE spread whose commodity joins its legs with '+'.
TEST(BaseStore, TheSpreadMapPagesTheListedSpreadsWithTheirLegsText) {
  StoreFolder folder;
  folder.Write("TalloAccessApi.Commodity.pub",
               Commodity("DCE|F|A", "1") + Commodity("DCE|S|A", "1", "10", "", {"DCE|F|A", "DCE|F|A"}, {"-"}) +
                   Commodity("ZCE|F|SR", "1") +
                   Commodity("ZCE|S|SR", "1", "10", "", {"ZCE|F|SR", "ZCE|F|SR"}, {"+"}));
  TBaseStore store;
  store.LoadFiles(folder.root(), 0);
  // The spread over the unlisted month 2405 is accepted as a contract like the others; it is only
  // the spread map that leaves it out.
  for (const char* code : {"DCE|F|A|2305", "DCE|F|A|2309", "DCE|F|A|2401", "DCE|S|A|2305|2309", "DCE|S|A|2309|2401",
                           "DCE|S|A|2309|2405", "ZCE|F|SR|605", "ZCE|F|SR|609", "ZCE|S|SR|605|609"})
    ASSERT_NE(store.InsertContract(code), nullptr) << code;
  // Filled once the contract list is complete; a second list adds nothing twice.
  EXPECT_EQ(store.SpreadTextCount(), 0);
  store.BuildExchangeSpreads();
  store.BuildExchangeSpreads();
  ASSERT_EQ(store.SpreadTextCount(), 3);

  // Each field holds 100 characters and a terminating zero. The size check below guards against
  // padding, since the store fills these rows as a plain run of 202-byte records.
  struct Row {
    char code[101];
    char text[101];
  };
  static_assert(sizeof(Row) == 202);
  const std::map<std::string, std::string> texts = {{"DCE|S|A|2305|2309", "DCE|F|A|2305-DCE|F|A|2309"},
                                                    {"DCE|S|A|2309|2401", "DCE|F|A|2309-DCE|F|A|2401"},
                                                    {"ZCE|S|SR|605|609", "ZCE|F|SR|605+ZCE|F|SR|609"}};
  struct Case {
    const char* from;
    int max;
    bool next;
    std::vector<std::string> codes;
  } cases[] = {
      {"", 10, true, {"DCE|S|A|2305|2309", "DCE|S|A|2309|2401", "ZCE|S|SR|605|609"}},
      {nullptr, 2, true, {"DCE|S|A|2305|2309", "DCE|S|A|2309|2401"}},
      {"DCE|S|A|2305|2309", 10, true, {"DCE|S|A|2309|2401", "ZCE|S|SR|605|609"}},
      {"DCE|S|A|2305|2309", 1, true, {"DCE|S|A|2309|2401"}},
      {"DCE|S|A|2309|2401", 10, false, {"DCE|S|A|2309|2401"}},  // the key's own row alone
      {"", 10, false, {"DCE|S|A|2305|2309"}},
      {"ZCE|S|SR|605|609", 10, true, {}},   // nothing after the last
      {"DCE|S|A|2309|2405", 10, true, {}},  // a leg not listed: not in the map
      {"", 0, true, {}},
      {"", -1, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from ? c.from : "(null)") + " max " + std::to_string(c.max) + (c.next ? " next" : ""));
    // Several cases pass a max of 10 for four rows. That fits because the map holds three entries
    // here, so listing more than four spreads above needs a larger array.
    Row rows[4];
    // The filler is neither zero nor text, so zero-filled fields can be told from bytes that were
    // never written.
    std::memset(rows, 0x5A, sizeof rows);
    const int n = store.GetSpreadTexts(c.from, rows, c.max, c.next);
    // Stops the test on a wrong count, before the loop indexes codes with it.
    ASSERT_EQ(n, static_cast<int>(c.codes.size()));
    for (int i = 0; i < n; ++i) {
      EXPECT_STREQ(rows[i].code, c.codes[i].c_str());
      EXPECT_STREQ(rows[i].text, texts.at(c.codes[i]).c_str());
      // Each field is zero-filled past its text.
      EXPECT_EQ(rows[i].code[100], 0);
      EXPECT_EQ(rows[i].text[100], 0);
    }
    if (n < 4) {
      EXPECT_EQ(static_cast<unsigned char>(rows[n].code[0]), 0x5A);  // nothing written past n
    }
  }
  EXPECT_EQ(store.GetSpreadTexts("", nullptr, 4, true), 0);

  // Further entries (the year roll's): a new code joins in order; a code
  // already there keeps its text; a text that would be cut is refused.
  EXPECT_TRUE(store.AddSpreadText("DCE|S|A|2209|2301", "DCE|F|A|2209-DCE|F|A|2301"));
  EXPECT_FALSE(store.AddSpreadText("DCE|S|A|2305|2309", "other"));
  // The limit is 100 characters for code and text alike: 101 is refused on either side, and 100 of
  // each is accepted below.
  EXPECT_FALSE(store.AddSpreadText("DCE|S|A|2210|2302", std::string(101, 'x')));
  EXPECT_FALSE(store.AddSpreadText(std::string(101, 'x'), "DCE|F|A|2210-DCE|F|A|2302"));
  EXPECT_FALSE(store.AddSpreadText("", "DCE|F|A|2210-DCE|F|A|2302"));
  EXPECT_TRUE(store.AddSpreadText(std::string(100, 'y'), std::string(100, 'z')));
  // Three listed spreads plus the two accepted additions; the four refusals left no entry.
  ASSERT_EQ(store.SpreadTextCount(), 5);
  Row rows[2];
  ASSERT_EQ(store.GetSpreadTexts("", rows, 2, true), 2);
  // The new code sorts ahead of the listed ones, as 2209 precedes 2305, and the next row still has
  // its first text, not "other".
  EXPECT_STREQ(rows[0].code, "DCE|S|A|2209|2301");
  EXPECT_STREQ(rows[1].text, "DCE|F|A|2305-DCE|F|A|2309");
  ASSERT_EQ(store.GetSpreadTexts(std::string(100, 'y').c_str(), rows, 2, false), 1);
  EXPECT_EQ(std::string(rows[0].text), std::string(100, 'z'));
}

}  // namespace
