// The base-data store on small base-data files in a temporary folder, and
// the quote book with its packets captured: subscription counting, the
// decoding of quote and depth entries and the snapshot copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BaseData.h"
#include "CodeMaps.h"
#include "QuoteFrames.h"
#include "PriceText.h"
#include "RealtimeQuotes.h"
#include "SpreadFormula.h"
#include "VornSource.h"
#include "korvane/SettingsStoreApi.h"
#include "TimeTemplates.h"

namespace {

namespace fs = std::filesystem;
using namespace korvane;
using marketfeed::TBaseStore;
using marketfeed::TQuoteBook;

std::string Quoted(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? ",\"" : "\"") + fields[i] + "\"";
  return line + "\r\n";
}

// A commodity line: code, exchange, English name, tick, size, then the
// columns from 8 on as given (underlying kind, style, mode, ..., related,
// operators, ratios, quantities).
std::string Commodity(const std::string& code, const std::string& tick, const std::string& size = "10",
                      const std::string& kind = "", const std::vector<std::string>& related = {},
                      const std::vector<std::string>& ops = {}) {
  std::vector<std::string> f = {code, code.substr(0, code.find('|')), code, code, code, tick, "1", "1", kind, "", "C",
                                "", size, ""};
  for (int i = 0; i < 4; ++i) f.push_back(i < static_cast<int>(related.size()) ? related[i] : "");
  for (int i = 0; i < 3; ++i) f.push_back(i < static_cast<int>(ops.size()) ? ops[i] : "");
  for (int i = 0; i < 8; ++i) f.push_back("");
  f.push_back("CNY");
  return Quoted(f);
}

class StoreFolder {
 public:
  StoreFolder() {
    char tmpl[] = "/tmp/marketfeed-book-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    fs::create_directories(root_ + "/config/BaseData");
  }
  ~StoreFolder() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(root_ + "/config/BaseData/" + name, std::ios::binary) << text;
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

// ---- Store -------------------------------------------------------------------

TEST(BaseStore, ShortExchangeNamesWinAndSpreadTicksCombineTheLegs) {
  StoreFolder folder;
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
  EXPECT_EQ(store.GetExchanges("", exchanges, 4, false), 1);
  EXPECT_EQ(store.GetCommodityCount(""), 4);
  EXPECT_EQ(store.GetCommodityCount("NOPE"), 0);
  struct Case {
    const char* code;
    double tick;
    int precision;
  } cases[] = {{"DCE|F|A", 0.2, 1}, {"SPD|S|AB", 0.1, 1}, {"SPD|S|RATIO", 0.0001, 4}};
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
  folder.Write("TalloAccessApi.Commodity.pub", Commodity("DCE|F|A", "1") + Commodity("DCE|F|AB", "1") +
                                                   Commodity("DCE|O|A", "1", "10", "F", {"DCE|F|A"}));
  TBaseStore store;
  store.LoadFiles(folder.root(), 0);
  for (const char* code : {"DCE|F|A|2305", "DCE|F|A|2309", "DCE|F|AB|2305", "DCE|O|A|2309C3000", "DCE|O|A|2309P3000",
                           "DCE|O|A|2309C3100", "NOPE|F|X|1"})
    store.InsertContract(code);
  store.BuildOptions();
  const TContract* out[8] = {};
  ASSERT_EQ(store.GetContracts("DCE|F|A", "", out, 8, true), 2);
  EXPECT_STREQ(out[1]->ContractNo, "DCE|F|A|2309");
  ASSERT_EQ(store.GetContracts("", "DCE|F|A|2309", out, 1, false), 1);
  EXPECT_STREQ(out[0]->ContractNo, "DCE|F|A|2309");
  ASSERT_EQ(store.GetContracts("", "DCE|F|A|2309", out, 8, true), 3);  // on across commodities
  EXPECT_STREQ(out[0]->ContractNo, "DCE|O|A|2309C3000");
  EXPECT_EQ(store.GetContracts("", "DCE|F|A|2310", out, 8, true), 0);
  EXPECT_EQ(store.GetContractCount(""), 6);
  // A strike with a call only forms no strike entry.
  const TStrike* strikes[4] = {};
  ASSERT_EQ(store.GetStrikes("DCE|O|A|2309", 0, strikes, 4), 1);
  EXPECT_STREQ(strikes[0]->StrikePrice, "3000");
  const TContract* under = nullptr;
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
    for (int i = 0; i < 3000; ++i) store.InsertContract("SHFE|W|CU|" + std::to_string(100000 + i));
    done = true;
  });
  const TContract* first = nullptr;
  long seen = 0;
  while (!done) {
    const TContract* page[64];
    const int n = store.GetContracts("SHFE|W|CU", "", page, 64, true);
    if (n > 0 && first == nullptr) first = page[0];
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

// ---- Quote book ----------------------------------------------------------------

struct Sent {
  std::uint16_t command;
  std::vector<std::string> codes;
};

class NullSpi : public IVQuoteDataSpi {
 public:
  void OnQuote(const TContract*, const TQuoteChange* change) override { quotes += change != nullptr; depths += change == nullptr; }
  int quotes = 0, depths = 0;
};

class QuoteBook : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("TalloAccessApi.Exchange.pub", Quoted({"ZCE", "z", "z", "z"}));
    folder_.Write("TalloAccessApi.Commodity.pub", Commodity("DCE|F|M", "1") + Commodity("ZCE|F|SR", "1") +
                                                      Commodity("NYMEX|F|CL", "0.01") +
                                                      Commodity("SHFE|F|CU", "10", "5") +
                                                      Commodity("DCE|O|M", "0.5", "10", "F", {"DCE|F|M"}) +
                                                      Commodity("DCE|S|M", "1", "10", "", {"DCE|F|M", "DCE|F|M"}));
    store_.LoadFiles(folder_.root(), 0);
    for (const char* code : {"DCE|F|M|2309", "ZCE|F|SR|401", "NYMEX|F|CL|2309", "SHFE|F|CU|2309",
                             "DCE|O|M|2309C3000", "DCE|O|M|2309P3000"})
      store_.InsertContract(code);
    for (int i = 0; i < 40; ++i) store_.InsertContract("DCE|F|M|" + std::to_string(3000 + i));
    store_.BuildOptions();
    book_.log = [this](const std::string& line) { logs_.push_back(line); };
  }
  int Send(const std::vector<std::uint8_t>& packet) {
    marketfeed::TPacketHeader h;
    std::memcpy(&h, packet.data(), sizeof h);
    Sent s{h.Command, {}};
    const std::uint16_t size = h.RecordSize, count = h.RecordCount;
    EXPECT_EQ(size, 51);
    EXPECT_EQ(packet.size(), marketfeed::kPacketHeaderSize + 51u * count);
    for (int i = 0; i < count; ++i)
      s.codes.emplace_back(reinterpret_cast<const char*>(packet.data() + marketfeed::kPacketHeaderSize + 51 * i));
    sent_.push_back(s);
    return static_cast<int>(packet.size());
  }
  int Subscribe(std::vector<std::string> codes, IVQuoteDataSpi* spi, bool on = true) {
    std::vector<char[101]> keys(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) std::snprintf(keys[i], 101, "%s", codes[i].c_str());
    return on ? book_.Subscribe(keys.data(), static_cast<int>(codes.size()), spi)
              : book_.Unsubscribe(keys.data(), static_cast<int>(codes.size()), spi);
  }

  StoreFolder folder_;
  TBaseStore store_;
  std::vector<Sent> sent_;
  std::vector<std::string> logs_;
  TQuoteBook book_{store_, [this](const std::vector<std::uint8_t>& p) { return Send(p); }};
};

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

// A quote entry: code, stamp, items.
struct Item {
  int id;
  double price;
  std::uint64_t qty;
};
void AppendEntry(std::vector<std::uint8_t>* b, const std::string& code, const std::vector<Item>& items,
                 std::uint64_t stamp = 20230601093000000ULL) {
  b->push_back(static_cast<std::uint8_t>(code.size()));
  b->insert(b->end(), code.begin(), code.end());
  const auto* s = reinterpret_cast<const std::uint8_t*>(&stamp);
  b->insert(b->end(), s, s + 8);
  b->push_back(static_cast<std::uint8_t>(items.size()));
  for (const Item& i : items) {
    b->push_back(static_cast<std::uint8_t>(i.id));
    std::uint8_t v[8];
    if (QuoteFieldKind(i.id) == kKindQuantity)
      std::memcpy(v, &i.qty, 8);
    else
      std::memcpy(v, &i.price, 8);
    b->insert(b->end(), v, v + 8);
  }
}

struct FieldCase {
  const char* name;
  const char* code;
  std::vector<Item> items;
  int field;
  bool set;
  double value;
};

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

// A settings store that answers the quote settings record only (byte 13:
// the future-time filter's switch); `answers` false: no record.
class QuoteSettings final : public ISettingsStore {
 public:
  std::uint8_t filter = 0;
  bool answers = true;
  bool GetBaseQuoteCfg(void* out82) override {
    if (!answers) return false;
    std::memset(out82, 0, 82);
    static_cast<std::uint8_t*>(out82)[13] = filter;
    return true;
  }
  bool RegisterSpi(void*, int) override { return false; }
  bool UnregisterSpi(void*, int) override { return false; }
  bool GetBaseTradeCfg(void*) override { return false; }
  bool GetFastKeyCfg(void*) override { return false; }
  bool GetRiskControlCfg(void*) override { return false; }
  bool GetMessageTipCfg(void*) override { return false; }
  bool GetAdvancedCfg(void*) override { return false; }
  bool SetConfigBlock(const void*, int) override { return false; }
  void GetConfigRows(IDataContainer*, int) override {}
  bool SetConfigRows(const void*, int, int, int) override { return false; }
  bool DeleteConfigRows(const void*, int, int, int) override { return false; }
  void GetDefaultOrderQty(const char*, void*) override {}
  void GetOverPrice(const char*, void*) override {}
  void GetAssistOrder(const char*, void*) override {}
  void GetStopLoss(const char*, void*) override {}
  int AddSpreads(const void*, int, bool) override { return 0; }
  int GetSpreadCount() override { return 0; }
  int GetSpreads(void*, int) override { return 0; }
  bool DeleteSpread(const char*, bool) override { return false; }
  int GetDeclaredVol(const char*, void*) override { return 0; }
};

// The local time of a clock reading as a quote stamp (yyyymmddhhmmssmmm).
std::uint64_t LocalStamp(std::time_t t, int ms) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &tm);
  return std::stoull(text) * 1000 + static_cast<std::uint64_t>(ms);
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

// Depth items: op-and-side, level, and for insert/replace quantity and price.
void AppendDepth(std::vector<std::uint8_t>* b, const std::string& code,
                 const std::vector<std::tuple<int, int, std::uint64_t, double>>& items) {
  std::vector<std::uint8_t> bytes;
  for (const auto& [op, level, qty, price] : items) {
    bytes.push_back(static_cast<std::uint8_t>(op));
    bytes.push_back(static_cast<std::uint8_t>(level));
    if ((op & 0x0F) <= 1) {
      const auto* q = reinterpret_cast<const std::uint8_t*>(&qty);
      const auto* p = reinterpret_cast<const std::uint8_t*>(&price);
      bytes.insert(bytes.end(), q, q + 8);
      bytes.insert(bytes.end(), p, p + 8);
    }
  }
  b->push_back(static_cast<std::uint8_t>(code.size()));
  b->insert(b->end(), code.begin(), code.end());
  b->insert(b->end(), 8, 0);
  b->push_back(static_cast<std::uint8_t>(bytes.size()));
  b->push_back(static_cast<std::uint8_t>(bytes.size() >> 8));
  b->push_back(static_cast<std::uint8_t>(items.size()));
  b->insert(b->end(), bytes.begin(), bytes.end());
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

}  // namespace

namespace {

TEST(PriceText, DecimalsGroupsAndFractions) {
  using marketfeed::kPriceTextFlagDenominator;
  using marketfeed::kPriceTextFlagThousands;
  struct Case {
    double price;
    int precision, denominator, flags;
    int result;
    const char* text;
  } cases[] = {
      {1234567.891, 2, 1, kPriceTextFlagThousands, 1, "1,234,567.89"},
      {-0.25, 2, 4, kPriceTextFlagDenominator, 1, "-1/4"},
      {12.375, 2, 8, kPriceTextFlagDenominator, 1, "12+3/8"},
      {12.375, 2, 8, 0, 1, "12+3"},
      {1.5, 12, 1, 0, 1, "1.50000000"},
      {1234567, 0, 1, kPriceTextFlagThousands, 1, "1234567"},
      {0.0, 2, 0, 0, 1, "0.00"},
      {5000000000.25, 2, 1, 0, 1, "5000000000.25"},  // past 2^32
      {1e16, 2, 1, 0, 0, ""},
  };
  for (const Case& c : cases) {
    char out[21];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(marketfeed::FormatPriceText(c.price, c.precision, c.denominator, out, sizeof out, c.flags), c.result)
        << c.text;
    EXPECT_STREQ(out, c.text);
  }
  char small[5];
  EXPECT_EQ(marketfeed::FormatPriceText(123456.5, 1, 1, small, sizeof small, 0), 1);
  EXPECT_STREQ(small, "1234");
}

}  // namespace

namespace {

// Template records: number, time HHMMSSmmm, kind, day.
std::vector<std::uint8_t> TemplateRecords(const std::vector<std::tuple<std::string, std::uint32_t, char, char>>& rows) {
  std::vector<std::uint8_t> b;
  for (const auto& [number, time, kind, day] : rows) {
    std::uint8_t r[17] = {};
    std::memcpy(r, number.data(), number.size());
    std::memcpy(r + 11, &time, 4);
    r[15] = static_cast<std::uint8_t>(kind);
    r[16] = static_cast<std::uint8_t>(day);
    b.insert(b.end(), r, r + 17);
  }
  return b;
}

std::vector<std::uint8_t> Relation(const std::string& code, const std::string& number, std::uint32_t first = 0,
                                   std::uint32_t last = 0) {
  std::vector<std::uint8_t> r(first ? 40 : 32, 0);
  std::memcpy(r.data(), code.data(), code.size());
  std::memcpy(r.data() + 21, number.data(), number.size());
  if (first) {
    std::memcpy(r.data() + 32, &first, 4);
    std::memcpy(r.data() + 36, &last, 4);
  }
  return r;
}

TEST(TimeTemplates, SessionsExpandIntoMinutesAndOpeningPoints) {
  marketfeed::TTimeTemplates t;
  std::vector<std::string> logs;
  t.log = [&](const std::string& line) { logs.push_back(line); };
  const auto records = TemplateRecords({
      {"DAY", 90000000, '3', '0'}, {"DAY", 101500000, '4', '0'}, {"DAY", 103000000, '3', '0'}, {"DAY", 113000000, '5', '0'},
      {"NIGHT", 210000000, '3', '0'}, {"NIGHT", 23000000, '5', '1'},
      {"BOTH", 210000000, '3', '0'}, {"BOTH", 230000000, '4', '0'}, {"BOTH", 90000000, '3', '1'}, {"BOTH", 101500000, '5', '1'},
      {"CLOCK", 0, '3', '0'}, {"CLOCK", marketfeed::kEndOfDay, '5', '0'},
      {"BAD", 250000000, '3', '0'}, {"BAD", 96000000, '3', '0'},
  });
  ASSERT_TRUE(t.OnTemplates(records.data(), records.size(), 14, 17));
  EXPECT_EQ(logs.size(), 2u);  // 25:00 and 09:60 are no times of day
  std::vector<std::uint8_t> rel;
  for (const auto& [code, number] : std::vector<std::pair<std::string, std::string>>{
           {"SHFE|F|CU", "DAY"}, {"ZCE|F|SR", "BOTH"}, {"DCE|F|M", "BOTH"}, {"INE|F|SC", "NIGHT"}, {"SHFE|F|ZZ", "CLOCK"},
           {"NYMEX|F|CL", "DAY"}}) {
    const auto r = Relation(code, number);
    rel.insert(rel.end(), r.begin(), r.end());
  }
  ASSERT_TRUE(t.OnCommodityTemplates(rel.data(), rel.size(), 6, 32));
  const auto dated = Relation("SHFE|F|CU", "NIGHT", 20240101, 20240107);
  ASSERT_TRUE(t.OnTempTemplates(dated.data(), dated.size(), 1, 40));
  EXPECT_EQ(t.MinuteCount("SHFE|F|CU", 20240102), 0);  // nothing expanded before the history link is ready
  t.Build();
  struct Case {
    const char* code;
    std::uint32_t date;
    int minutes;
  } cases[] = {
      {"SHFE|F|CU", 20240110, 136},  // 135 minutes and the 09:00 opening point
      {"NYMEX|F|CL", 20240110, 135},  // no opening points abroad
      {"ZCE|F|SR", 20240110, 120 + 75 + 1},  // two opening points count once on ZCE
      {"DCE|F|M", 20240110, 120 + 75 + 2},
      {"SHFE|F|CU", 20240101, 330},  // the dated template, its first and last day inside
      {"SHFE|F|CU", 20240107, 330},
      {"SHFE|F|ZZ", 20240110, 1440 + 0},
      {"NO|F|SUCH", 20240110, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(t.MinuteCount(c.code, c.date), c.minutes) << c.code << " " << c.date;
  // Night minutes run into the next day.
  const korvane::TTimeSlot* m = t.Minute("SHFE|F|CU", 329, 20240103);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(std::uint32_t{m->Begin}, 22900000u);
  EXPECT_EQ(m->DayFlag, '1');
  EXPECT_EQ(t.Minute("SHFE|F|CU", 179, 20240103)->DayFlag, '0');
  // Position 0 is the opening point, then the minutes.
  EXPECT_EQ(t.Minute("SHFE|F|CU", 0, 20240110)->Kind, '2');
  EXPECT_EQ(std::uint32_t{t.Minute("SHFE|F|CU", 1, 20240110)->Begin}, 90000000u);
  EXPECT_EQ(t.Minute("SHFE|F|CU", 136, 20240110), nullptr);
  EXPECT_EQ(t.Minute("SHFE|F|CU", -1, 20240110), nullptr);
  EXPECT_EQ(t.Session("SHFE|F|CU", -1, 20240110), nullptr);
  EXPECT_EQ(t.SessionCount("SHFE|F|CU", 20240110), 4);
  // Session marks: first minute of a period, one past its last.
  EXPECT_EQ(std::uint16_t{t.Session("SHFE|F|CU", 2, 20240110)->Link}, 75);
  EXPECT_EQ(std::uint16_t{t.Session("SHFE|F|CU", 3, 20240110)->Link}, 135);
  // A reply whose records run past its end is refused whole.
  EXPECT_FALSE(t.OnTemplates(records.data(), 16, 1, 17));
  EXPECT_EQ(t.RecordCount(), 12);
}

}  // namespace

// ---- Self-defined spreads ------------------------------------------------------

namespace {

using marketfeed::SpreadTokens;

struct FormulaCase {
  const char* formula;
  bool tokens;     // tokenizing succeeds
  bool evaluates;  // evaluation succeeds with the legs below
  double result;
};

TEST(SpreadFormula, CompilesAndEvaluatesOverTheLegs) {
  const double legs[4] = {10, 4, 1, 0};
  const FormulaCase cases[] = {
      {"A-B", true, true, 6},           {"A-B*2", true, true, 2},      {"(A-B)*2", true, true, 12},
      {"A-B-C", true, true, 5},         {"(A+B)/2-C", true, true, 6},  {"2.5*A", true, true, 25},
      {"A*.5", true, true, 5},          {"(A)(B)", true, true, 4},     {"A-B)", true, true, 6},
      {"A/D", true, false, 0},          {"A-D", true, true, 10},       {"-A", true, false, 0},
      {"(A-B", true, false, 0},         {"A B", false, false, 0},      {"a-b", false, false, 0},
      {"A-E", false, false, 0},         {"", false, false, 0},         {"A2", false, false, 0},
  };
  for (const FormulaCase& c : cases) {
    SCOPED_TRACE(c.formula);
    SpreadTokens tokens, postfix;
    EXPECT_EQ(marketfeed::TokenizeSpreadFormula(tokens, c.formula), c.tokens);
    if (!c.tokens) continue;
    marketfeed::ToPostfix(tokens, postfix);
    EXPECT_TRUE(tokens.empty());
    double result = -1;
    EXPECT_EQ(marketfeed::EvalSpreadFormula(postfix, &result, legs), c.evaluates);
    EXPECT_DOUBLE_EQ(result, c.evaluates ? c.result : -1);  // untouched on failure
  }
  // The code puts the legs' codes in place of the letters, cut to 100.
  char codes[4][101] = {"DCE|F|M|2309", "DCE|F|M|2401", "", ""};
  char out[101];
  marketfeed::SubstituteSpreadLegs("(A-B)*2", codes, out);
  EXPECT_STREQ(out, "(DCE|F|M|2309-DCE|F|M|2401)*2");
  std::string longCode(60, 'X');
  std::snprintf(codes[0], 101, "%s", longCode.c_str());
  marketfeed::SubstituteSpreadLegs("A-A", codes, out);
  EXPECT_EQ(std::strlen(out), 100u);
}

// Records what the spread subscribers receive.
class SpreadSpi : public IVQuoteDataSpi {
 public:
  void OnSpreadQuote(const void* spread, const TQuoteChange* change) override {
    const auto* d = static_cast<const TContractDetail*>(spread);
    codes.emplace_back(static_cast<const char*>(spread) + 51);  // the key text at byte 51
    ASSERT_NE(d->Snapshot, nullptr);
    last = *d->Snapshot;
    changed.clear();
    for (int i = 0; i < change->Count; ++i) changed.push_back(change->Items[i].FieldId);
  }
  std::vector<std::string> codes;
  std::vector<int> changed;
  TQuoteSnapshot last{};
};

double Price(const TQuoteSnapshot& s, int id) {
  double v;
  std::memcpy(&v, s.Fields[id].Value, 8);
  return v;
}
std::uint64_t Qty(const TQuoteSnapshot& s, int id) {
  std::uint64_t v;
  std::memcpy(&v, s.Fields[id].Value, 8);
  return v;
}

TSelfSpread Definition(const std::string& formula, const std::vector<std::string>& legs,
                       const std::vector<std::uint64_t>& qty = {}, const std::string& directions = "BSBB") {
  TSelfSpread d{};
  std::snprintf(d.Name, sizeof d.Name, "%s", "calendar");
  for (std::size_t j = 0; j < legs.size() && j < 4; ++j) {
    std::snprintf(d.LegNo[j], 101, "%s", legs[j].c_str());
    d.LegRatio[j] = j < qty.size() ? qty[j] : 1;
    d.LegDirect[j] = directions[j];
  }
  d.LegCount = legs.size();
  d.Precision = 1;
  std::snprintf(d.Formula, sizeof d.Formula, "%s", formula.c_str());
  return d;
}

const char kSpread[] = "DCE|F|M|2309-DCE|F|M|3000";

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

TEST(ReversedCompanions, OnlyWithTheSwitchAndWithTheirQuotesReversed) {
  StoreFolder folder;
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
  store.SetReverseSpreads(true);
  store.LoadFiles(folder.root(), 2);
  const TCommodity* companion = store.FindCommodity("SPD|S|A-A");
  ASSERT_NE(companion, nullptr);
  EXPECT_STREQ(companion->Exchange->ExchangeNo, "SPD");
  const std::string name = companion->Core.Name;
  EXPECT_EQ(name.substr(name.size() - 4), "Diff");
  const TCommodity* rate = store.FindCommodity("SPD|S|B/A");
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(static_cast<const TCommodity*>(rate->Related[0])->Core.CommodityNo, std::string("DCE|F|B"));
  store.InsertContract("DCE|S|A|2305|2309");
  store.InsertContract("DCE|S|R|2305|2309");
  EXPECT_EQ(store.CompanionOf("DCE|S|A|2305|2309"), "SPD|S|A-A|2309|2305");
  // A spread of two commodities in one month: its month stays.
  ASSERT_NE(store.FindCommodity("SPD|M|B-A"), nullptr);
  store.InsertContract("DCE|M|A&B|2309");
  EXPECT_EQ(store.CompanionOf("DCE|M|A&B|2309"), "SPD|M|B-A|2309");
  EXPECT_EQ(store.ExchangeSpreadOf("SPD|M|B-A|2309"), "DCE|M|A&B|2309");
  EXPECT_EQ(store.CompanionCommodities().size(), 3u);
  EXPECT_EQ(store.ExchangeSpreadOf("SPD|S|A-A|2309|2305"), "DCE|S|A|2305|2309");
  ASSERT_NE(store.FindContract("SPD|S|B/A|2309|2305"), nullptr);

  std::vector<std::string> sent;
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
  AppendEntry(&body, "DCE|S|A|2305|2309", {{4, 6, 0}, {11, 0, 10}, {17, 5, 0}, {18, 0, 3}, {19, 7, 0}, {20, 0, 4}});
  AppendEntry(&body, "DCE|S|R|2305|2309", {{4, 0.5, 0}, {11, 0, 10}});
  AppendEntry(&body, "DCE|M|A&B|2309", {{4, 3, 0}, {11, 0, 10}});
  book.OnQuoteData(body.data(), body.size(), 3);
  EXPECT_EQ(spi.quotes, 2);
  TQuoteSnapshot s{};
  ASSERT_EQ(book.GetSnapshot("SPD|S|A-A|2309|2305", &s), 1);
  EXPECT_DOUBLE_EQ(Price(s, kFieldBidPrice), -7);
  EXPECT_DOUBLE_EQ(Price(s, kFieldAskPrice), -5);
  EXPECT_EQ(Qty(s, kFieldBidQty), 4u);
  EXPECT_EQ(Qty(s, kFieldAskQty), 3u);
  EXPECT_DOUBLE_EQ(Price(s, kFieldLast), -6);
  ASSERT_EQ(book.GetSnapshot("SPD|S|B/A|2309|2305", &s), 1);
  EXPECT_DOUBLE_EQ(Price(s, kFieldLast), 2.0);
  ASSERT_EQ(book.GetSnapshot("SPD|M|B-A|2309", &s), 1);
  EXPECT_DOUBLE_EQ(Price(s, kFieldLast), -3);
  // The listed spread's own subscriber keeps the code when the companion goes.
  NullSpi listed;
  const char listedKey[1][101] = {"DCE|S|A|2305|2309"};
  EXPECT_EQ(book.Subscribe(listedKey, 1, &listed), 0);
  sent.clear();
  EXPECT_EQ(book.Unsubscribe(keys, 1, &spi), 0);
  EXPECT_TRUE(sent.empty());
}

TEST(StoredSpreads, ConfigurationsBecomeDefinitionsUpToTheirLegCount) {
  TSpreadConfig c{};
  std::snprintf(c.SpreadKey, sizeof c.SpreadKey, "%s", "key");
  std::snprintf(c.SpreadName, sizeof c.SpreadName, "%s", "M calendar");
  std::memcpy(c.LegDirection, "BSBB", 4);
  std::snprintf(c.LegContract[0], 101, "%s", "DCE|F|M|2309");
  std::snprintf(c.LegContract[1], 101, "%s", "DCE|F|M|2401");
  std::snprintf(c.LegContract[2], 101, "%s", "DCE|F|M|2405");  // beyond the leg count
  c.LegValue[0] = 1;
  c.LegValue[1] = 2;
  c.LegValue[2] = 3;
  c.LegCount = 2;
  std::snprintf(c.Formula, sizeof c.Formula, "%s", "A-B");
  c.ByteValue = 2;
  const TSelfSpread d = marketfeed::SpreadDefinitionOf(c);
  EXPECT_STREQ(d.Name, "M calendar");
  EXPECT_STREQ(d.LegNo[1], "DCE|F|M|2401");
  EXPECT_STREQ(d.LegNo[2], "");
  EXPECT_EQ(std::uint64_t{d.LegRatio[1]}, 2u);
  EXPECT_EQ(std::uint64_t{d.LegRatio[2]}, 0u);
  EXPECT_EQ(char{d.LegDirect[1]}, 'S');
  EXPECT_EQ(std::uint64_t{d.LegCount}, 2u);
  EXPECT_STREQ(d.Formula, "A-B");
  EXPECT_EQ(int{d.Precision}, 2);
}

// ---- Server codes and local codes ----------------------------------------------

TEST(CodeMaps, StrikesAreWrittenWithTheirDigits) {
  const struct {
    double value;
    std::uint16_t total, integer;
    const char* text;
  } cases[] = {{2.75, 4, 1, "2.750"}, {2.7, 4, 1, "2.700"}, {3000, 4, 4, "3000"}, {5, 3, 2, "05.0"},
               {12.345, 2, 1, "12.345"}, {0.05, 4, 1, "0.050"}, {60000, 0, 0, "60000"}, {7, 2, 3, "007"}};
  for (const auto& c : cases)
    EXPECT_EQ(marketfeed::FormatStrike(c.value, c.total, c.integer), c.text) << c.value;
}

korvane::TCommodityMapping Mapping(const char* from, const char* to, double ratio) {
  korvane::TCommodityMapping m{};
  std::snprintf(m.SourceCommodityNo, sizeof m.SourceCommodityNo, "%s", from);
  std::snprintf(m.TargetCommodityNo, sizeof m.TargetCommodityNo, "%s", to);
  m.Ratio = ratio;
  return m;
}

// A commodity mapped with ratio 10 (the server quotes in units ten times
// ours) and an option commodity whose strikes are scaled by 0.001 into
// "d.ddd" texts.
class MappedBook : public ::testing::Test {
 protected:
  void SetUp() override {
    maps_.SetCommodityMappings({Mapping("SSE|F|XM", "SSE|F|M", 10)});
    korvane::TStrikeScale scale{};
    std::snprintf(scale.CommodityNo, sizeof scale.CommodityNo, "%s", "SSE|O|X");
    scale.Multiplier = 0.001;
    scale.IntegerDigits = 1;
    scale.TotalDigits = 4;
    maps_.SetStrikeScales({scale});
    folder_.Write("TalloAccessApi.Commodity.pub",
                  Commodity("SSE|F|XM", "0.5", "100") + Commodity("SSE|T|FUNDS", "0.001") +
                      Commodity("SSE|O|X", "0.0001", "10000", "S", {"SSE|T|FUNDS|510050"}));
    store_.SetCodeMaps(&maps_);
    store_.LoadFiles(folder_.root(), 0);
    for (const char* server : {"SSE|F|XM|2309", "SSE|T|FUNDS|510050", "SSE|O|X|2306C2700"})
      for (const std::string& local : maps_.AddServerCode(server)) store_.InsertContract(local);
    store_.BuildOptions();
    book_.SetCodeMaps(&maps_);
  }
  StoreFolder folder_;
  marketfeed::TCodeMaps maps_;
  TBaseStore store_;
  std::vector<std::string> sent_;
  TQuoteBook book_{store_, [this](const std::vector<std::uint8_t>& p) {
                     marketfeed::TPacketHeader h;
                     std::memcpy(&h, p.data(), sizeof h);
                     for (int i = 0; i < h.RecordCount; ++i)
                       sent_.emplace_back(reinterpret_cast<const char*>(p.data() + marketfeed::kPacketHeaderSize + 51 * i));
                     return static_cast<int>(p.size());
                   }};
};

TEST_F(MappedBook, AMappedCommodityScalesItsTickSizeAndQuotes) {
  const TCommodity* c = store_.FindCommodity("SSE|F|M");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(store_.FindCommodity("SSE|F|XM"), nullptr);
  EXPECT_DOUBLE_EQ(c->Core.PriceTickNumerator, 5.0);
  EXPECT_DOUBLE_EQ(c->Core.ContractSize, 10.0);
  ASSERT_NE(store_.FindContract("SSE|F|M|2309"), nullptr);

  NullSpi spi;
  char keys[1][101] = {"SSE|F|M|2309"};
  EXPECT_EQ(book_.Subscribe(keys, 1, &spi), 1);
  EXPECT_EQ(sent_, std::vector<std::string>{"SSE|F|XM|2309"});  // the server's code
  std::vector<std::uint8_t> body;
  AppendEntry(&body, "SSE|F|XM|2309", {{4, 1.5, 0}, {11, 0, 3}, {17, 1.4, 0}, {18, 0, 2}});
  book_.OnQuoteData(body.data(), body.size(), 1);
  TQuoteSnapshot snap{};
  ASSERT_EQ(book_.GetSnapshot("SSE|F|M|2309", &snap), 1);
  double v;
  std::memcpy(&v, snap.Fields[kFieldLast].Value, 8);
  EXPECT_DOUBLE_EQ(v, 15.0);
  EXPECT_EQ(Qty(snap, kFieldTotalQty), 3u);  // quantities stay
  TDepth bid{}, ask{};
  ASSERT_EQ(book_.GetDepth("SSE|F|M|2309", &bid, &ask), 1);
  EXPECT_DOUBLE_EQ(bid.Levels[0].Price, 14.0);
  EXPECT_EQ(spi.quotes, 1);
}

TEST_F(MappedBook, ACallAndItsPutAreStoredFoundAndQuotedUnderTheFormattedStrike) {
  // The put comes with the call and stands under the formatted strike too.
  for (const char* code : {"SSE|O|X|2306C2.700", "SSE|O|X|2306P2.700"})
    EXPECT_NE(store_.FindContract(code), nullptr) << code;
  for (const char* code : {"SSE|O|X|2306C2700", "SSE|O|X|2306P2700"})
    EXPECT_EQ(store_.FindContract(code), nullptr) << code;
  const TStrike* strikes[2] = {};
  ASSERT_EQ(store_.GetStrikes("SSE|O|X|2306", 0, strikes, 2), 1);
  EXPECT_STREQ(strikes[0]->StrikePrice, "2.700");
  EXPECT_STREQ(strikes[0]->Put->ContractNo, "SSE|O|X|2306P2.700");
  EXPECT_EQ(maps_.ToServerCode("SSE|O|X|2306P2.700"), "SSE|O|X|2306P2700");

  NullSpi spi;
  char keys[1][101] = {"SSE|O|X|2306P2.700"};
  book_.Subscribe(keys, 1, &spi);
  EXPECT_NE(std::find(sent_.begin(), sent_.end(), "SSE|O|X|2306P2700"), sent_.end());
  std::vector<std::uint8_t> body;
  AppendEntry(&body, "SSE|O|X|2306P2700", {{4, 0.05, 0}, {11, 0, 3}});
  book_.OnQuoteData(body.data(), body.size(), 1);
  EXPECT_EQ(spi.quotes, 1);  // the put's quotes find their contract
}

// ---- "SPD" spreads ------------------------------------------------------------

// A spread commodity line with its legs, operators (one character a leg
// after A), coefficients and lots.
std::string SpreadCommodity(const std::string& code, const std::vector<std::string>& legs, const std::string& op,
                            const std::vector<std::string>& ratios, const std::vector<std::string>& lots) {
  std::vector<std::string> f = {code, "SPD", code, code, code, "1", "1", "1", "", "", "C", "", "10", ""};
  for (int i = 0; i < 4; ++i) f.push_back(i < static_cast<int>(legs.size()) ? legs[i] : "");
  for (std::size_t i = 0; i < 3; ++i) f.push_back(i < op.size() ? op.substr(i, 1) : "");
  for (int i = 0; i < 4; ++i) f.push_back(i < static_cast<int>(ratios.size()) ? ratios[i] : "");
  for (int i = 0; i < 4; ++i) f.push_back(i < static_cast<int>(lots.size()) ? lots[i] : "");
  f.push_back("CNY");
  return Quoted(f);
}

// The server's "SPD" spreads: a calendar spread of A with lots 1:2, paired
// with the calendar spread DCE lists; a spread of A and B with price
// coefficients 1 and 0.5 (one lot each); one whose month is not listed.
class SpdSpreads : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("TalloAccessApi.Commodity.pub",
                  Commodity("DCE|F|A", "1") + Commodity("DCE|F|B", "0.5") +
                      Commodity("DCE|S|A", "1", "10", "", {"DCE|F|A", "DCE|F|A"}, {"-"}) +
                      SpreadCommodity("SPD|s|A", {"DCE|F|A"}, "-", {}, {"1", "2"}) +
                      SpreadCommodity("SPD|M|AB", {"DCE|F|A", "DCE|F|B"}, "-", {"1", "0.5"}, {}));
    store_.LoadFiles(folder_.root(), 2);
    for (const char* code : {"DCE|F|A|2305", "DCE|F|A|2309", "DCE|F|B|2309", "DCE|S|A|2305|2309"})
      store_.InsertContract(code);
    struct Case {
      const char* server;
      const char* local;
    } cases[] = {{"SPD|s|A|2305|2309", kCalendar},
                 {"SPD|M|AB|2309|2309", kRatio},
                 {"SPD|s|A|2305|2312", "DCE|F|A|2305-DCE|F|A|2312"}};
    for (const Case& c : cases) {
      EXPECT_TRUE(store_.IsServerSpdCode(c.server)) << c.server;
      EXPECT_EQ(store_.AddSpdCode(c.server), c.local) << c.server;
    }
    EXPECT_FALSE(store_.IsServerSpdCode("DCE|S|A|2305|2309"));
    EXPECT_EQ(store_.AddSpdCode("SPD|s|A|2305"), "");  // no second month
    store_.BuildExchangeSpreads();
    for (const auto& [local, server] : store_.ResolveSpdSpreads()) {
      EXPECT_TRUE(maps_.AddAlias(server, local));
      resolved_.push_back(local);
    }
    book_.SetCodeMaps(&maps_);
  }
  static constexpr const char* kCalendar = "DCE|F|A|2305-DCE|F|A|2309";
  static constexpr const char* kRatio = "DCE|F|A|2309-DCE|F|B|2309[1:0.5]";
  void Quote(const std::string& code, const std::vector<Item>& items) {
    std::vector<std::uint8_t> body;
    AppendEntry(&body, code, items);
    book_.OnQuoteData(body.data(), body.size(), 1);
  }
  StoreFolder folder_;
  marketfeed::TCodeMaps maps_;
  TBaseStore store_;
  std::vector<std::string> resolved_, sent_;
  TQuoteBook book_{store_, [this](const std::vector<std::uint8_t>& p) {
                     marketfeed::TPacketHeader h;
                     std::memcpy(&h, p.data(), sizeof h);
                     for (int i = 0; i < h.RecordCount; ++i)
                       sent_.emplace_back(reinterpret_cast<const char*>(p.data() + marketfeed::kPacketHeaderSize + 51 * i));
                     return static_cast<int>(p.size());
                   }};
};

TEST_F(SpdSpreads, AreStoredUnderTheirLegsAndPairedWithTheListedSpread) {
  // The spread over a month that is not listed is dropped.
  EXPECT_EQ(resolved_, (std::vector<std::string>{kCalendar, kRatio}));
  EXPECT_EQ(store_.FindContract("DCE|F|A|2305-DCE|F|A|2312"), nullptr);
  EXPECT_EQ(store_.FindContract("SPD|s|A|2305|2309"), nullptr);  // never under the server's code
  const TContract* calendar = store_.FindContract(kCalendar);
  ASSERT_NE(calendar, nullptr);
  EXPECT_STREQ(calendar->Commodity->Core.CommodityNo, "SPD|s|A");
  const TContract* own[4] = {};
  ASSERT_EQ(store_.GetContracts("SPD|s|A", "", own, 4, true), 1);
  EXPECT_EQ(own[0], calendar);
  // The futures commodity's walk does not stop at the spread standing among its codes.
  EXPECT_EQ(store_.GetContracts("DCE|F|A", "", own, 4, true), 2);

  TContractDetail d{};
  ASSERT_TRUE(store_.SpreadDefinition(kCalendar, &d));
  EXPECT_STREQ(d.Formula, "A-B");
  EXPECT_EQ(d.LegCount, 2u);
  EXPECT_EQ(d.LegQty[1], 2u);
  EXPECT_EQ(d.LegDirect[1], 'S');
  EXPECT_STREQ(d.Legs[1]->ContractNo, "DCE|F|A|2309");
  ASSERT_TRUE(store_.SpreadDefinition(kRatio, &d));
  EXPECT_STREQ(d.Formula, "A-B*0.50");
  EXPECT_DOUBLE_EQ(d.Tick, 0.5);
  EXPECT_EQ(d.Precision, 1);
  EXPECT_EQ(store_.SpdPairOf(kCalendar), "DCE|S|A|2305|2309");
  EXPECT_EQ(store_.SpdPairOf("DCE|S|A|2305|2309"), kCalendar);
  EXPECT_EQ(store_.SpdPairOf(kRatio), "");  // not A-B
  // Slots 57/58 list them beside the listed spread.
  EXPECT_EQ(store_.ExchangeSpreadCount(), 3);
  // Codes both ways.
  double factor = 0;
  EXPECT_EQ(maps_.ToLocalCode("SPD|s|A|2305|2309", &factor), kCalendar);
  EXPECT_DOUBLE_EQ(factor, 1.0);
  EXPECT_EQ(maps_.ToServerCode(kRatio), "SPD|M|AB|2309|2309");
}

TEST_F(SpdSpreads, QuantitiesComeFromTheLegsBooksAndTheListedBookIsMirrored) {
  NullSpi spi;
  const char keys[2][101] = {"DCE|F|A|2305-DCE|F|A|2309", "DCE|F|A|2309-DCE|F|B|2309[1:0.5]"};
  EXPECT_EQ(book_.Subscribe(keys, 2, &spi), 2);
  EXPECT_EQ(sent_, (std::vector<std::string>{"SPD|M|AB|2309|2309", "SPD|s|A|2305|2309"}));
  Quote("DCE|F|A|2305", {{18, 0, 10}, {20, 0, 4}});
  Quote("DCE|F|A|2309", {{18, 0, 9}, {20, 0, 6}});
  Quote("DCE|F|B|2309", {{18, 0, 1}, {20, 0, 1}});
  // Lots 1:2: bid min(10, 6 / 2) = 3, ask min(4, 9 / 2) = 4, whatever the server says.
  Quote("SPD|s|A|2305|2309", {{17, 5, 0}, {18, 0, 50}, {19, 7, 0}, {20, 0, 50}});
  TQuoteSnapshot s{};
  ASSERT_EQ(book_.GetSnapshot(kCalendar, &s), 1);
  EXPECT_DOUBLE_EQ(Price(s, kFieldBidPrice), 5);
  EXPECT_EQ(Qty(s, kFieldBidQty), 3u);
  EXPECT_EQ(Qty(s, kFieldAskQty), 4u);
  TDepth bid{}, ask{};
  ASSERT_EQ(book_.GetDepth(kCalendar, &bid, &ask), 1);
  EXPECT_EQ(bid.Levels[0].Qty, 3u);
  // One lot a leg: the server's quantities stand.
  Quote("SPD|M|AB|2309|2309", {{17, 1, 0}, {18, 0, 7}});
  ASSERT_EQ(book_.GetSnapshot(kRatio, &s), 1);
  EXPECT_EQ(Qty(s, kFieldBidQty), 7u);
  EXPECT_EQ(spi.quotes, 2);

  // The listed spread's best level reaches the paired spread's exchange fields.
  Quote("DCE|S|A|2305|2309", {{17, 4, 0}, {18, 0, 2}, {19, 8, 0}, {20, 0, 5}, {25, 0, 30}});
  EXPECT_EQ(spi.quotes, 3);
  ASSERT_EQ(book_.GetSnapshot(kCalendar, &s), 1);
  EXPECT_DOUBLE_EQ(Price(s, 106), 4);
  EXPECT_EQ(Qty(s, 107), 2u);
  EXPECT_DOUBLE_EQ(Price(s, 108), 8);
  EXPECT_EQ(Qty(s, 109), 5u);
  EXPECT_EQ(Qty(s, 25), 30u);
  EXPECT_EQ(Qty(s, kFieldBidQty), 3u);  // its own book unchanged
  // Nothing changed: nothing pushed.
  Quote("DCE|S|A|2305|2309", {{17, 4, 0}});
  EXPECT_EQ(spi.quotes, 3);
}

// ---- Rate legs of "SPD" spreads -------------------------------------------------

TRateLeg RateLeg(const char* spread, const char* rate, std::uint8_t leg) {
  TRateLeg r{};
  std::strncpy(r.CommodityNo, spread, sizeof r.CommodityNo - 1);
  std::strncpy(r.RateCommodityNo, rate, sizeof r.RateCommodityNo - 1);
  r.LegIndex = leg;
  return r;
}

// The access provider's rate legs: a leg's price times a rate commodity's,
// the rate taking the first free leg. USDCNY lists one contract, EURCNY two.
class SpdRateLegs : public ::testing::Test {
 protected:
  void SetUp() override {
    maps_.SetRateLegs({RateLeg("SPD|M|RA", "CFETS|Z|USDCNY", 0), RateLeg("SPD|M|RB", "CFETS|Z|USDCNY", 1),
                       RateLeg("SPD|M|RM", "CFETS|Z|USDCNY", 1), RateLeg("SPD|M|R3", "CFETS|Z|USDCNY", 2),
                       RateLeg("SPD|M|R4", "CFETS|Z|USDCNY", 3), RateLeg("SPD|M|RX", "CFETS|Z|USDCNY", 2),
                       RateLeg("SPD|M|RZ", "CFETS|Z|EURCNY", 0), RateLeg("SPD|M|RQ", "CFETS|Z|USDCNY", 0),
                       RateLeg("SPD|M|BAD", "CFETS|Z|USDCNY", 4), RateLeg("SPD|M|NONE", "", 0)});
    store_.SetCodeMaps(&maps_);
    folder_.Write("TalloAccessApi.Commodity.pub",
                  Commodity("DCE|F|A", "1") + Commodity("DCE|F|B", "1") + Commodity("DCE|F|C", "1") +
                      Commodity("DCE|F|D", "1") + Commodity("CFETS|Z|USDCNY", "0.0001") +
                      Commodity("CFETS|Z|EURCNY", "0.0001") +
                      SpreadCommodity("SPD|M|RA", {"DCE|F|A", "DCE|F|B"}, "-", {}, {}) +
                      SpreadCommodity("SPD|M|RB", {"DCE|F|A", "DCE|F|B"}, "/", {}, {}) +
                      SpreadCommodity("SPD|M|RM", {"DCE|F|A", "DCE|F|B"}, "-", {"1", "0.5"}, {}) +
                      SpreadCommodity("SPD|M|R3", {"DCE|F|A", "DCE|F|B", "DCE|F|C"}, "-+", {}, {}) +
                      SpreadCommodity("SPD|M|R4", {"DCE|F|A", "DCE|F|B", "DCE|F|C", "DCE|F|D"}, "---", {}, {}) +
                      SpreadCommodity("SPD|M|RX", {"DCE|F|A", "DCE|F|B"}, "-", {}, {}) +
                      SpreadCommodity("SPD|M|RZ", {"DCE|F|A", "DCE|F|B"}, "-", {}, {}) +
                      SpreadCommodity("SPD|M|RQ", {"DCE|F|A", "DCE|F|B"}, "-", {}, {"1", "2"}) +
                      SpreadCommodity("SPD|M|BAD", {"DCE|F|A", "DCE|F|B"}, "+", {}, {}) +
                      SpreadCommodity("SPD|M|NONE", {"DCE|F|A", "DCE|F|B"}, "+", {}, {}));
    store_.LoadFiles(folder_.root(), 2);
    for (const char* code : {"DCE|F|A|2309", "DCE|F|B|2309", "DCE|F|B|2312", "DCE|F|B|2401", "DCE|F|C|2309",
                             "DCE|F|D|2309", "CFETS|Z|USDCNY|SPOT", "CFETS|Z|EURCNY|SPOT", "CFETS|Z|EURCNY|1M"})
      store_.InsertContract(code);
    book_.SetCodeMaps(&maps_);
  }
  void Quote(const std::string& code, const std::vector<Item>& items) {
    std::vector<std::uint8_t> body;
    AppendEntry(&body, code, items);
    book_.OnQuoteData(body.data(), body.size(), 1);
  }
  StoreFolder folder_;
  marketfeed::TCodeMaps maps_;
  TBaseStore store_;
  TQuoteBook book_{store_, [](const std::vector<std::uint8_t>& p) { return static_cast<int>(p.size()); }};
};

TEST_F(SpdRateLegs, TheRateTakesTheFirstFreeLegAndPricesTheFormula) {
  // Leg prices: A 140, B 20 (both months), C 10, D 4; the dollar rate 7.
  const std::map<std::string, double> prices = {{"DCE|F|A|2309", 140}, {"DCE|F|B|2309", 20},
                                                 {"DCE|F|B|2312", 20},  {"DCE|F|C|2309", 10},
                                                 {"DCE|F|D|2309", 4},   {"CFETS|Z|USDCNY|SPOT", 7}};
  struct Case {
    const char* server;
    const char* local;   // empty: not stored
    const char* formula;
    std::uint64_t legCount;
    int rateLeg;         // -1: none
    double value;
  } cases[] = {
      // Rate on leg A.
      {"SPD|M|RA|2309|2309", "DCE|F|A|2309-DCE|F|B|2309[1*R:1]", "A*C-B", 3, 2, 960},
      // Rate on leg B with '/': divided by the rate as well.
      {"SPD|M|RB|2309|2309", "DCE|F|A|2309/DCE|F|B|2309[1:1*R]", "A/B/C", 3, 2, 1},
      // Rate on leg B with '-', after its coefficient.
      {"SPD|M|RM|2309|2309", "DCE|F|A|2309-DCE|F|B|2309[1:0.5*R]", "A-B*0.50*C", 3, 2, 70},
      // Three legs: the rate is leg D.
      {"SPD|M|R3|2309|2309|2309", "DCE|F|A|2309-DCE|F|B|2309+DCE|F|C|2309[1:1:1*R]", "A-B+C*D", 4, 3, 190},
      // C and D both taken: the rate counts as 1.
      {"SPD|M|R4|2309|2309|2309|2309", "DCE|F|A|2309-DCE|F|B|2309-DCE|F|C|2309-DCE|F|D|2309[1:1:1:1*R]",
       "A-B-C-D*1", 4, -1, 106},
      // The rate names a leg the spread does not have: no rate.
      {"SPD|M|RX|2309|2312", "DCE|F|A|2309-DCE|F|B|2312", "A-B", 2, -1, 140 - 20},
      // Entries with a leg past D or no rate commodity are left out.
      {"SPD|M|BAD|2309|2309", "DCE|F|A|2309+DCE|F|B|2309", "A+B", 2, -1, 160},
      {"SPD|M|NONE|2309|2312", "DCE|F|A|2309+DCE|F|B|2312", "A+B", 2, -1, 160},
  };
  for (const Case& c : cases) EXPECT_EQ(store_.AddSpdCode(c.server), c.local) << c.server;
  // Fewer than two legs (the rate does not count) or a leg without its month: not stored.
  EXPECT_EQ(store_.AddSpdCode("SPD|M|RA|2309"), "");
  EXPECT_EQ(store_.AddSpdCode("SPD|M|R3|2309|2309"), "");
  // A rate commodity listing two contracts names no price: the spread is dropped.
  EXPECT_EQ(store_.AddSpdCode("SPD|M|RZ|2309|2401"), "DCE|F|A|2309-DCE|F|B|2401[1*R:1]");

  std::vector<std::string> resolved;
  for (const auto& [local, server] : store_.ResolveSpdSpreads()) resolved.push_back(local);
  EXPECT_EQ(std::count(resolved.begin(), resolved.end(), "DCE|F|A|2309-DCE|F|B|2401[1*R:1]"), 0);
  EXPECT_EQ(store_.FindContract("DCE|F|A|2309-DCE|F|B|2401[1*R:1]"), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server);
    EXPECT_EQ(std::count(resolved.begin(), resolved.end(), c.local), 1);
    TContractDetail d{};
    ASSERT_TRUE(store_.SpreadDefinition(c.local, &d));
    EXPECT_STREQ(d.Formula, c.formula);
    EXPECT_EQ(d.LegCount, c.legCount);
    for (std::uint64_t j = 0; j < d.LegCount; ++j) {
      ASSERT_NE(d.Legs[j], nullptr) << j;
      if (static_cast<int>(j) == c.rateLeg) {
        EXPECT_STREQ(d.Legs[j]->ContractNo, "CFETS|Z|USDCNY|SPOT");
        EXPECT_EQ(d.LegQty[j], 0u);
        EXPECT_EQ(d.LegDirect[j], 'B');
      } else {
        EXPECT_EQ(d.LegQty[j], 1u) << j;
      }
    }
    // The formula prices the spread from its legs' contracts, the rate's included.
    double legs[4] = {};
    for (std::uint64_t j = 0; j < d.LegCount; ++j) legs[j] = prices.at(d.Legs[j]->ContractNo);
    marketfeed::SpreadTokens tokens, postfix;
    ASSERT_TRUE(marketfeed::TokenizeSpreadFormula(tokens, d.Formula));
    marketfeed::ToPostfix(tokens, postfix);
    double value = 0;
    ASSERT_TRUE(marketfeed::EvalSpreadFormula(postfix, &value, legs));
    EXPECT_DOUBLE_EQ(value, c.value);
  }
}

TEST_F(SpdRateLegs, TheRatesBookLimitsNoQuantity) {
  const std::string local = store_.AddSpdCode("SPD|M|RQ|2309|2309");
  ASSERT_EQ(local, "DCE|F|A|2309-DCE|F|B|2309[1*R:1]");
  for (const auto& [code, server] : store_.ResolveSpdSpreads()) ASSERT_TRUE(maps_.AddAlias(server, code));
  TContractDetail d{};
  ASSERT_TRUE(store_.SpreadDefinition(local, &d));
  ASSERT_EQ(d.LegCount, 3u);
  EXPECT_EQ(d.LegQty[1], 2u);
  Quote("DCE|F|A|2309", {{18, 0, 10}, {20, 0, 4}});
  Quote("DCE|F|B|2309", {{18, 0, 9}, {20, 0, 6}});
  Quote("CFETS|Z|USDCNY|SPOT", {{17, 7, 0}, {18, 0, 1}, {19, 7.01, 0}, {20, 0, 1}});
  // Lots 1:2 over A and B: bid min(10, 6 / 2) = 3, ask min(4, 9 / 2) = 4; the rate's single lots count not.
  Quote("SPD|M|RQ|2309|2309", {{17, 50, 0}, {18, 0, 50}, {19, 51, 0}, {20, 0, 50}});
  TQuoteSnapshot s{};
  ASSERT_EQ(book_.GetSnapshot(local.c_str(), &s), 1);
  EXPECT_EQ(Qty(s, kFieldBidQty), 3u);
  EXPECT_EQ(Qty(s, kFieldAskQty), 4u);
}

TEST(CodeMaps, RateLegsAreFoundUnderEitherKeyAndNameTheMappedRate) {
  marketfeed::TCodeMaps maps;
  maps.SetCommodityMappings({Mapping("SRV|M|XS", "SPD|M|XS", 1), Mapping("FX|Z|USD", "CFETS|Z|USDCNY", 1)});
  maps.SetRateLegs({RateLeg("SRV|M|XS", "FX|Z|USD", 1), RateLeg("SPD|M|L", "FX|Z|EUR", 0)});
  struct Case {
    const char* commodity;
    bool found;
    int leg;
    const char* rate;
  } cases[] = {{"SRV|M|XS", true, 1, "CFETS|Z|USDCNY"},  // the server's key
               {"SPD|M|XS", true, 1, "CFETS|Z|USDCNY"},  // the key it is stored under here
               {"SPD|M|L", true, 0, "FX|Z|EUR"},         // an unmapped rate as listed
               {"SPD|M|NO", false, -1, ""}};
  for (const Case& c : cases) {
    int leg = -1;
    std::string rate;
    EXPECT_EQ(maps.RateLeg(c.commodity, &leg, &rate), c.found) << c.commodity;
    EXPECT_EQ(leg, c.leg) << c.commodity;
    EXPECT_EQ(rate, c.rate) << c.commodity;
  }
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
  EXPECT_EQ(store.AlternativeCode("DCE|F|A|2305"), "");
  store.SetVirtual("DCE|Z|A|MAIN", "DCE|F|A|2309", &changed);  // a roll (339)
  EXPECT_TRUE(changed);
  EXPECT_EQ(store.AlternativeCode("DCE|Z|A|MAIN"), "DCE|F|A|2309");
  // Paged by virtual code, as slots 80/81 give them.
  EXPECT_EQ(store.VirtualCount(), 1);
  TVirtualContract rows[2]{};
  ASSERT_EQ(store.GetVirtuals("", rows, 2, true), 1);
  EXPECT_STREQ(rows[0].VirtualNo, "DCE|Z|A|MAIN");
  EXPECT_STREQ(rows[0].RealNo, "DCE|F|A|2309");
  EXPECT_EQ(store.GetVirtuals("DCE|Z|A|MAIN", rows, 2, true), 0);
  EXPECT_EQ(store.GetVirtuals("DCE|Z|A|MAIN", rows, 2, false), 1);
  EXPECT_EQ(store.GetVirtuals("NOPE", rows, 2, false), 0);
}

// ---- The spread map (slots 78/79) ----------------------------------------------------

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
  for (const char* code : {"DCE|F|A|2305", "DCE|F|A|2309", "DCE|F|A|2401", "DCE|S|A|2305|2309", "DCE|S|A|2309|2401",
                           "DCE|S|A|2309|2405", "ZCE|F|SR|605", "ZCE|F|SR|609", "ZCE|S|SR|605|609"})
    ASSERT_NE(store.InsertContract(code), nullptr) << code;
  // Filled once the contract list is complete; a second list adds nothing twice.
  EXPECT_EQ(store.SpreadTextCount(), 0);
  store.BuildExchangeSpreads();
  store.BuildExchangeSpreads();
  ASSERT_EQ(store.SpreadTextCount(), 3);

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
    Row rows[4];
    std::memset(rows, 0x5A, sizeof rows);
    const int n = store.GetSpreadTexts(c.from, rows, c.max, c.next);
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
  EXPECT_FALSE(store.AddSpreadText("DCE|S|A|2210|2302", std::string(101, 'x')));
  EXPECT_FALSE(store.AddSpreadText(std::string(101, 'x'), "DCE|F|A|2210-DCE|F|A|2302"));
  EXPECT_FALSE(store.AddSpreadText("", "DCE|F|A|2210-DCE|F|A|2302"));
  EXPECT_TRUE(store.AddSpreadText(std::string(100, 'y'), std::string(100, 'z')));
  ASSERT_EQ(store.SpreadTextCount(), 5);
  Row rows[2];
  ASSERT_EQ(store.GetSpreadTexts("", rows, 2, true), 2);
  EXPECT_STREQ(rows[0].code, "DCE|S|A|2209|2301");
  EXPECT_STREQ(rows[1].text, "DCE|F|A|2305-DCE|F|A|2309");
  ASSERT_EQ(store.GetSpreadTexts(std::string(100, 'y').c_str(), rows, 2, false), 1);
  EXPECT_EQ(std::string(rows[0].text), std::string(100, 'z'));
}

// ---- Trading times of self-defined spreads -----------------------------------------

// DCE|F|M trades 21:00-23:00, 09:00-10:15 and 10:30-11:30; ZCE|F|SR 09:00-11:30
// and 21:00-22:00: together 21:00-22:00, 09:00-10:15 and 10:30-11:30, in M's order.
void LoadSpreadTemplates(marketfeed::TTimeTemplates* t) {
  const auto records = TemplateRecords({{"M", 210000000, '3', '0'}, {"M", 230000000, '5', '0'},
                                        {"M", 90000000, '3', '1'}, {"M", 101500000, '4', '1'},
                                        {"M", 103000000, '3', '1'}, {"M", 113000000, '5', '1'},
                                        {"SR", 90000000, '3', '1'}, {"SR", 113000000, '5', '1'},
                                        {"SR", 210000000, '3', '0'}, {"SR", 220000000, '5', '0'}});
  ASSERT_TRUE(t->OnTemplates(records.data(), records.size(), 10, 17));
  std::vector<std::uint8_t> rel = Relation("DCE|F|M", "M");
  const auto sr = Relation("ZCE|F|SR", "SR");
  rel.insert(rel.end(), sr.begin(), sr.end());
  ASSERT_TRUE(t->OnCommodityTemplates(rel.data(), rel.size(), 2, 32));
  t->Build();
}

TEST(SpreadTimes, TheMinutesEveryLegTradesInTheFirstLegsOrder) {
  marketfeed::TSpreadTimes times;
  {
    marketfeed::TTimeTemplates unexpanded;  // relations in, not yet expanded
    const auto records = TemplateRecords({{"M", 90000000, '3', '0'}, {"M", 101500000, '5', '0'}});
    ASSERT_TRUE(unexpanded.OnTemplates(records.data(), records.size(), 2, 17));
    const auto rel = Relation("DCE|F|M", "M");
    ASSERT_TRUE(unexpanded.OnCommodityTemplates(rel.data(), rel.size(), 1, 32));
    EXPECT_FALSE(times.Build("S", {"DCE|F|M"}, unexpanded));
    EXPECT_EQ(times.SessionCount("S"), 0);
  }
  marketfeed::TTimeTemplates templates;
  LoadSpreadTemplates(&templates);
  ASSERT_TRUE(times.Build("S", {"DCE|F|M", "ZCE|F|SR"}, templates));
  ASSERT_EQ(times.SessionCount("S"), 3);
  const std::uint16_t expected[3][2] = {{21 * 60, 22 * 60}, {9 * 60, 10 * 60 + 15}, {10 * 60 + 30, 11 * 60 + 30}};
  for (int i = 0; i < 3; ++i) {
    const std::uint16_t* session = times.Session("S", i);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session[0], expected[i][0]) << i;
    EXPECT_EQ(session[1], expected[i][1]) << i;
  }
  EXPECT_EQ(times.Session("S", 3), nullptr);
  EXPECT_EQ(times.Session("S", -1), nullptr);
  struct Case {
    int minute, period;
  } cases[] = {{21 * 60, 0},      {22 * 60, -1}, {9 * 60 + 30, 1}, {10 * 60 + 20, -1},
               {11 * 60 + 29, 2}, {1440, -1},    {1441, -1}};
  for (const Case& c : cases) EXPECT_EQ(times.PeriodOf("S", c.minute), c.period) << c.minute;
  // A refresh keeps the entry in place (handed-out sessions stay readable);
  // a leg without a template leaves no trading time.
  const std::uint16_t* kept = times.Session("S", 0);
  ASSERT_TRUE(times.Build("S", {"ZCE|F|SR", "DCE|F|M"}, templates));
  EXPECT_EQ(times.Session("S", 0), kept);
  EXPECT_EQ(kept[0], 9 * 60);  // now in SR's order
  EXPECT_FALSE(times.Build("S", {"DCE|F|M", "NYMEX|F|CL"}, templates));
  EXPECT_EQ(times.SessionCount("S"), 0);
  EXPECT_EQ(times.PeriodOf("S", 9 * 60 + 30), -1);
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

TEST(TimeTemplates, ACompanionTradesByTheTemplateOfTheSpreadItMirrors) {
  marketfeed::TTimeTemplates t;
  const auto records = TemplateRecords({{"DAY", 90000000, '3', '0'}, {"DAY", 101500000, '4', '0'},
                                        {"DAY", 103000000, '3', '0'}, {"DAY", 113000000, '5', '0'}});
  ASSERT_TRUE(t.OnTemplates(records.data(), records.size(), 4, 17));
  const auto rel = Relation("DCE|S|A", "DAY");
  ASSERT_TRUE(t.OnCommodityTemplates(rel.data(), rel.size(), 1, 32));
  t.Build();
  EXPECT_EQ(t.MinuteCount("SPD|S|A-A", 20240110), 0);
  t.AddCompanion("SPD|S|A-A", "DCE|S|A");
  // DCE is domestic: the 09:00 opening point counts, as for the mirrored spread.
  EXPECT_EQ(t.MinuteCount("SPD|S|A-A", 20240110), 136);
  EXPECT_EQ(t.SessionCount("SPD|S|A-A", 20240110), 4);
  ASSERT_NE(t.Minute("SPD|S|A-A", 1, 20240110), nullptr);
  EXPECT_EQ(t.Minute("SPD|S|A-A", 1, 20240110)->Begin, 90000000u);
  const void* out[4] = {};
  ASSERT_EQ(t.CommodityRecords("", out, 4, true), 2);
  EXPECT_STREQ(static_cast<const char*>(out[1]), "SPD|S|A-A");
  EXPECT_STREQ(static_cast<const char*>(out[1]) + 21, "DAY");
}

TEST(CodeMaps, ContractCodesInTheExchangesOwnForm) {
  struct Case {
    const char* code;
    const char* native;
  } cases[] = {
      {"DCE|F|M|2309", "m2309"},
      {"ZCE|F|SR|401", "SR401"},
      {"SHFE|B|CU|2309", "cu2309TAS"},
      {"DCE|O|M|2309C3000", "m2309-C-3000"},
      {"CFFEX|O|IO|2306P3900", "IO2306-P-3900"},
      {"GFEX|O|SI|2312C15000", "si2312-C-15000"},
      {"ZCE|O|SR|401C6000", "SR401C6000"},
      {"SHFE|O|CU|2309C60000", "cu2309C60000"},
      {"DCE|S|A|2305|2309", "SP a2305&a2309"},
      {"ZCE|S|SR|401|405", "SPD SR401&SR405"},
      {"DCE|M|A&M|2309", "SPC a2309&m2309"},
      {"ZCE|M|SR&CF|401", "IPS SR401&CF401"},
      {"INE|F|SC|2406", "sc2406"},
      {"GFEX|F|SI|2406", "si2406"},
      {"CFFEX|F|IF|2406", "IF2406"},
      {"ZCE|O|SR|405P6000", "SR405P6000"},
      {"DCE|O|M|2405P3000", "m2405-P-3000"},
      {"DCE|M|M&Y|2405", "SPC m2405&y2405"},
      // No such form: too few fields, no second month, no option letter, another type.
      {"DCE|F|M", ""},
      {"DCE|S|A|2305", ""},
      {"DCE|O|M|2309", ""},
      {"DCE|M|AM|2309", ""},
      {"SSE|T|FUNDS|510050", ""},
      {"DCE|Z|M|2405", ""},
      {"DCE|F", ""},
      {"", ""},
  };
  marketfeed::TCodeMaps maps;
  for (const Case& c : cases) {
    EXPECT_EQ(marketfeed::ExchangeCodeOf(c.code), c.native) << c.code;
    EXPECT_EQ(maps.ToExchangeCode(c.code), c.native) << c.code;
    if (c.native[0] != 0) {
      EXPECT_EQ(maps.FromExchangeCode(c.native), c.code) << c.native;
    }
  }
  EXPECT_EQ(maps.FromExchangeCode("m2310"), "");
}

}  // namespace

