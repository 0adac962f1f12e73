// The adapter TVornApiEx over a scripted source: base data fed as the trade
// side feeds it, the local files, the quote intake, subscriptions, and the
// lock rules (callbacks after our locks are released; consistent snapshot
// copies while the intake writes).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>
#include <vector>

#include "QuoteAdapter.h"
#include "korvane/TradeApi.h"

namespace marketfeed {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Stands in for the network source and records what the adapter asks of it. The codes are copied
// into strings because the arrays belong to the caller. The mutex is there because some cases
// subscribe from a second thread; the tests themselves read the lists directly, after the calls
// have returned.
struct FakeSource : IQuoteApi {
  std::mutex mutex;
  std::vector<std::string> subscribed, unsubscribed;
  int opens = 0;
  int Open(const korvane::TQuoteAddr*) override {
    std::lock_guard<std::mutex> l(mutex);
    ++opens;
    return 0;
  }
  int Close(int) override { return 0; }
  int Subscribe(const char (*keys)[101], int n) override {
    std::lock_guard<std::mutex> l(mutex);
    for (int i = 0; i < n; ++i) subscribed.emplace_back(keys[i]);
    return n;
  }
  int Unsubscribe(const char (*keys)[101], int n) override {
    std::lock_guard<std::mutex> l(mutex);
    for (int i = 0; i < n; ++i) unsubscribed.emplace_back(keys[i]);
    return n;
  }
  int RequestContracts(const char*) override { return 0; }
};

// Builds a zeroed record, so the texts copied stay terminated as long as they are shorter than
// their limits. The exchange is whatever stands before the first bar: "SHFE|F|cu" gives "SHFE",
// and a key without a bar leaves it empty, which is the form AddCommodity is expected to refuse.
korvane::TTradeCommodity Commodity(const char* key, double tick = 1, std::uint16_t denominator = 1, double size = 10) {
  korvane::TTradeCommodity c{};
  std::strncpy(c.CommodityKey, key, 20);
  if (const char* bar = std::strchr(key, '|')) std::strncpy(c.ExchangeNo, key, std::min<std::size_t>(10, bar - key));
  c.ContractSize = size;
  c.CoverMode = 'C';
  c.PriceTick = tick;
  c.Denominator = denominator;
  return c;
}

// The commodity is passed separately and not cut from the key, so a case can feed a contract whose
// commodity is absent. The code is the name the source uses; left empty, the cases below see the
// adapter hand over the contract key or its alias instead.
korvane::TTradeContract Contract(const char* key, const char* commodity, const char* code = "") {
  korvane::TTradeContract c{};
  std::strncpy(c.ContractNo, key, 100);
  std::strncpy(c.CommodityKey, commodity, 20);
  std::strncpy(c.BrokerContractNo, code, 100);
  return c;
}

// Writes the callbacks down as texts in the order they come, so one comparison of the list checks
// both what was reported and its sequence. Seen returns a copy made under the mutex, since
// callbacks may arrive on other threads.
struct Events : korvane::IVQuoteEventSpi {
  std::mutex mutex;
  std::vector<std::string> seen;
  void Add(std::string s) {
    std::lock_guard<std::mutex> l(mutex);
    seen.push_back(std::move(s));
  }
  void OnConnect(char link) override { Add(std::string("connect ") + link); }
  void OnDisconnect(char link) override { Add(std::string("disconnect ") + link); }
  void OnInitComplete() override { Add("complete"); }
  void OnInitProgress(std::int32_t stage) override { Add("progress " + std::to_string(stage)); }
  std::vector<std::string> Seen() {
    std::lock_guard<std::mutex> l(mutex);
    return seen;
  }
};

// Keeps the key and the changed fields of every callback. Values are stored as their raw 8 bytes:
// quantities compare as integers, prices through U. The optional inside function runs after the
// recorder's own mutex is released, so a wait in there cannot be caused by this object.
struct Quotes : korvane::IVQuoteDataSpi {
  std::mutex mutex;
  std::vector<std::string> keys;
  std::vector<std::vector<std::pair<int, std::uint64_t>>> changes;
  std::function<void()> inside;
  void OnQuote(const korvane::TContract* c, const korvane::TQuoteChange* change) override {
    {
      std::lock_guard<std::mutex> l(mutex);
      keys.emplace_back(c->ContractNo);
      std::vector<std::pair<int, std::uint64_t>> items;
      for (int i = 0; i < change->Count; ++i) {
        std::uint64_t v;
        std::memcpy(&v, change->Items[i].Value, 8);
        items.emplace_back(change->Items[i].FieldId, v);
      }
      changes.push_back(items);
    }
    if (inside) inside();
  }
};

// Prices and quantities share one 8-byte value in messages and snapshots. U gives the bit pattern
// of a price, and Dbl and Qty read a field back as one or the other. The bytes are copied, not
// converted, so reading a price with Qty gives a meaningless number.
std::uint64_t U(double d) {
  std::uint64_t v;
  std::memcpy(&v, &d, 8);
  return v;
}
double Dbl(const korvane::TQuoteField& f) {
  double d;
  std::memcpy(&d, f.Value, 8);
  return d;
}
std::uint64_t Qty(const korvane::TQuoteField& f) {
  std::uint64_t v;
  std::memcpy(&v, f.Value, 8);
  return v;
}

// A message of IVornApiEx::OnQuote with one entry.
std::vector<std::uint8_t> QuoteMessage(const std::string& key, std::vector<std::pair<int, std::uint64_t>> fields,
                                       std::uint64_t stamp = 20230601093000000ull) {
  // After a zeroed head with a count of 1 comes the entry: length byte, key, 8-byte stamp, field
  // count, then 9 bytes per field. For "SHFE|F|cu|2309" that is 1 + 14 + 8 + 1 = 24 bytes before
  // the fields, and 42 with two of them. Key length and field count each have to fit in one byte.
  std::vector<std::uint8_t> m(kQuoteHeadSize, 0);
  const std::uint16_t one = 1;
  std::memcpy(m.data() + kQuoteCountAt, &one, 2);
  m.push_back(static_cast<std::uint8_t>(key.size()));
  m.insert(m.end(), key.begin(), key.end());
  const auto* s = reinterpret_cast<const std::uint8_t*>(&stamp);
  m.insert(m.end(), s, s + 8);
  m.push_back(static_cast<std::uint8_t>(fields.size()));
  for (auto [id, v] : fields) {
    m.push_back(static_cast<std::uint8_t>(id));
    const auto* b = reinterpret_cast<const std::uint8_t*>(&v);
    m.insert(m.end(), b, b + 8);
  }
  return m;
}

// Each case runs in its own folder, named by process id and test name, so cases run side by side
// do not read each other's files or logs. The adapter is not made in SetUp, because some cases
// must write their base data files first.
class AdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("adapter-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_ / "config" / "BaseData");
  }
  void TearDown() override {
    // The adapter works in this folder, so it has to be gone before the folder is removed.
    adapter_.reset();
    fs::remove_all(folder_);
  }
  // The adapter owns the source it gets from the maker; source_ is a plain pointer for looking
  // into it. It is valid only while that adapter lives, and stays null until the maker has been
  // called. Type 1 stands for the older protocol and 2 for CTP.
  void Make(char type) {
    adapter_ = std::make_unique<TVornApiEx>(type, folder_.string(), [this](char, IVornApiEx*, const std::string&) {
      auto s = std::make_unique<FakeSource>();
      source_ = s.get();
      return s;
    });
  }
  // SHFE copper with two contracts, fed and completed.
  void Feed(char type = 2) {
    // The true on the second contract ends the feed, after which the adapter refuses further base
    // data. Cases that need more commodities or contracts therefore call Make and feed their own.
    // A failing ASSERT in here leaves this function only, and the calling test goes on.
    Make(type);
    auto cu = Commodity("SHFE|F|cu", 10, 1, 5);
    ASSERT_EQ(adapter_->AddCommodity(&cu), 1);
    auto a = Contract("SHFE|F|cu|2309", "SHFE|F|cu", "cu2309");
    auto b = Contract("SHFE|F|cu|2310", "SHFE|F|cu", "cu2310");
    ASSERT_EQ(adapter_->SaveContract(&a, false), 1);
    ASSERT_EQ(adapter_->SaveContract(&b, true), 1);
  }
  void Write(const std::string& name, const std::string& text) {
    // Binary mode keeps the "\r\n" line ends as the case wrote them on every platform.
    std::ofstream(folder_ / "config" / "BaseData" / name, std::ios::binary) << text;
  }

  fs::path folder_;
  std::unique_ptr<TVornApiEx> adapter_;
  FakeSource* source_ = nullptr;
};

// A null contract with the last flag set completes the feed with nothing in it. Subscribers hear
// the completion first and then the loss of link Q, once each. Later records are answered with 0,
// and the event list still holds two entries afterwards, so a second completion reports nothing.
TEST_F(AdapterTest, CompletionWithoutContractsTellsSubscribersOnceAndRefusesLaterFeeds) {
  Make(2);
  Events events;
  adapter_->RegisterSpi(&events);
  EXPECT_EQ(adapter_->SaveContract(nullptr, true), 1);
  EXPECT_EQ(events.Seen(), (std::vector<std::string>{"complete", "disconnect Q"}));
  auto cu = Commodity("SHFE|F|cu");
  auto c = Contract("SHFE|F|cu|2309", "SHFE|F|cu");
  EXPECT_EQ(adapter_->SaveContract(&c, true), 0);
  EXPECT_EQ(adapter_->AddCommodity(&cu), 0);
  EXPECT_EQ(events.Seen().size(), 2u);
  EXPECT_EQ(adapter_->GetCommodityCount(""), 0);
}

TEST_F(AdapterTest, FeedBuildsExchangesCommoditiesAndContracts) {
  Make(2);
  struct Case {
    const char* key;
    int result;
  } cases[] = {{"SHFE|F|cu", 1}, {"SHFE|Z|idx", 1}, {"nobar", 0}, {"DCE|F|m", 1}};
  // The result of AddCommodity alone does not say that a commodity was kept: the Z key is answered
  // with 1 but missing from the count of 2. The key without a bar is refused with 0. The two
  // exchanges, SHFE and DCE, come from the commodity records, as none is fed by itself.
  for (const Case& c : cases) {
    auto rec = Commodity(c.key, 0.5, 0);
    EXPECT_EQ(adapter_->AddCommodity(&rec), c.result) << c.key;
  }
  EXPECT_EQ(adapter_->GetCommodityCount(""), 2);  // Z is not a commodity of this source
  EXPECT_EQ(adapter_->GetExchangeCount(), 2);
  // An option contract takes a commodity made from its futures commodity.
  auto opt = Contract("SHFE|O|cu|2309C70000", "SHFE|O|cu");
  auto fut = Contract("SHFE|F|cu|2309", "SHFE|F|cu");
  auto none = Contract("SHFE|F|zn|2309", "SHFE|F|zn");
  // No commodity SHFE|O|cu was fed, yet the option contract is taken and its commodity appears,
  // with the type 'O'. The zn contract has no futures commodity to go with; its call still returns
  // 1, and only the contract count of 2 shows that it was left out.
  EXPECT_EQ(adapter_->SaveContract(&opt, false), 1);
  EXPECT_EQ(adapter_->SaveContract(&fut, false), 1);
  EXPECT_EQ(adapter_->SaveContract(&none, true), 1);
  EXPECT_EQ(adapter_->GetContractCount(""), 2);
  EXPECT_EQ(adapter_->GetContractCount("SHFE|O|cu"), 1);
  const korvane::TCommodity* list[4] = {};
  ASSERT_EQ(adapter_->GetCommodities("SHFE", "", list, 4, true), 2);
  EXPECT_STREQ(list[0]->Core.CommodityNo, "SHFE|F|cu");
  EXPECT_EQ(list[1]->Core.CommodityType, 'O');
  EXPECT_DOUBLE_EQ(list[0]->Core.TickSize, 0.5);
  // A tick of 0.5 needs one decimal, so the precision becomes 1 although the record carried a
  // denominator of 0.
  EXPECT_EQ(list[0]->Core.Precision, 1);
  const korvane::TContract* contracts[4] = {};
  // With the last argument true the page starts behind the given key, so asking from the future
  // yields the option that sorts after it. With false it is the key itself. A key that is not in
  // the list gives an empty page and no nearest match.
  EXPECT_EQ(adapter_->GetContracts("", "SHFE|F|cu|2309", contracts, 4, true), 1);
  EXPECT_STREQ(contracts[0]->ContractNo, "SHFE|O|cu|2309C70000");
  EXPECT_EQ(adapter_->GetContracts("", "SHFE|F|cu|2309", contracts, 4, false), 1);
  EXPECT_EQ(adapter_->GetContracts("", "SHFE|F|cu|9999", contracts, 4, true), 0);
  char code[101];
  // The contract was fed without a source code, so "cu2309" has been put together from its key.
  EXPECT_TRUE(adapter_->GetContractCode("SHFE|F|cu|2309", code));
  EXPECT_STREQ(code, "cu2309");
}

TEST_F(AdapterTest, CurrencyFilesKeepTheRateFileAndDefaultTheRest) {
  Write("korvane.CurrencyRate.pri", "\"USD\",\"7.1\"\r\n\"JPY\",\"-2\"\r\n# \"XXX\",\"3\"\r\n");
  Write("korvane.CommodityCurrency.pub", "\"COMEX|F|GC\",\"USD\"\r\n\"SGX|F|TF\",\"SGD\"\r\n");
  Make(2);
  korvane::TCurrency out[8] = {};
  // Three currencies come from two files. USD keeps its 7.1, JPY has a negative rate and falls
  // back to 1, and SGD is known only from the commodity file, so it gets rate 1 and interest 0.03.
  // The line starting with # adds nothing. The map by currency number makes the checks independent
  // of the list's order.
  ASSERT_EQ(adapter_->GetCurrencies("", out, 8, true), 3);
  std::map<std::string, korvane::TCurrency> byNo;
  for (int i = 0; i < 3; ++i) byNo[out[i].CurrencyNo] = out[i];
  EXPECT_DOUBLE_EQ(byNo["USD"].ExchangeRate, 7.1);
  EXPECT_DOUBLE_EQ(byNo["JPY"].ExchangeRate, 1);
  EXPECT_DOUBLE_EQ(byNo["SGD"].ExchangeRate, 1);
  EXPECT_DOUBLE_EQ(byNo["SGD"].InterestRate, 0.03);
  auto gc = Commodity("COMEX|F|GC");
  // The currency is linked when the commodity is added, by looking up its key in the commodity
  // file read before.
  adapter_->AddCommodity(&gc);
  const korvane::TCommodity* c = nullptr;
  ASSERT_EQ(adapter_->GetCommodities("", "COMEX|F|GC", &c, 1, false), 1);
  ASSERT_NE(c->Currency, nullptr);
  EXPECT_STREQ(c->Currency->CurrencyNo, "USD");
}

TEST_F(AdapterTest, ShippedNameFilesNameSimfrontProducts) {
  // SetUp has already made the target folder, hence the overwrite and recursive options. The files
  // have to be in place before Make, as in the currency case. This ties the expectations below to
  // the files in the configuration folder: a changed name there must be changed here too.
  fs::copy(std::string(SOURCES_CONFIG_DIR) + "/BaseData", folder_ / "config" / "BaseData", fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  Make(2);
  auto cu = Commodity("SHFE|F|cu");
  adapter_->AddCommodity(&cu);
  auto c = Contract("SHFE|F|cu|2309", "SHFE|F|cu");
  adapter_->SaveContract(&c, true);
  const korvane::TExchange* ex = nullptr;
  ASSERT_EQ(adapter_->GetExchanges("SHFE", &ex, 1, false), 1);
  EXPECT_STREQ(ex->Name, "上期所");
  char name[101];
  ASSERT_TRUE(adapter_->GetContractName("SHFE|F|cu|2309", name));
  EXPECT_STREQ(name, "沪铜2309");
  // This key was not fed; its name comes from the name files alone.
  ASSERT_TRUE(adapter_->GetContractName("SSE|T|510050", name));
  EXPECT_STREQ(name, "50ETF");
  EXPECT_EQ(adapter_->GetCurrencyCount(), 3);
}

TEST_F(AdapterTest, QuoteOfAnUnfedContractIsIgnored) {
  Feed();
  Quotes q;
  const char keys[1][101] = {"SHFE|F|cu|2309"};
  adapter_->SubscribeQuote(keys, 1, &q);
  auto m = QuoteMessage("SHFE|F|cu|2401", {{4, U(70000)}});
  // The whole length is returned although the entry is passed over. An unknown contract must not
  // stop the reading, or entries behind it in the same message would be lost. It leaves no
  // snapshot and reaches no subscriber.
  EXPECT_EQ(adapter_->OnQuote(m.data(), static_cast<int>(m.size())), static_cast<int>(m.size()));
  korvane::TQuoteSnapshot s;
  EXPECT_EQ(adapter_->GetSnapshot("SHFE|F|cu|2401", &s), 0);
  EXPECT_TRUE(q.keys.empty());
}

TEST_F(AdapterTest, TotalVolumeRiseGivesLastVolumeInTheSameChange) {
  Feed();
  Quotes q;
  const char keys[1][101] = {"SHFE|F|cu|2309"};
  adapter_->SubscribeQuote(keys, 1, &q);
  // Field 11 is the running total and 16 the volume of the last change. The first total, 100, has
  // nothing to be compared with; 130 gives 30; 90 is a fall and gives no field 16, yet it replaces
  // the stored total. The price moves along with the total, so every message contains a change and
  // the subscriber is called.
  for (auto [total, expectLast] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{{100, 0}, {130, 30}, {90, 0}}) {
    auto m = QuoteMessage("SHFE|F|cu|2309", {{11, total}, {4, U(70000 + total)}});
    adapter_->OnQuote(m.data(), static_cast<int>(m.size()));
    bool found = false;
    for (auto [id, v] : q.changes.back())
      if (id == 16) {
        found = true;
        EXPECT_EQ(v, expectLast);
      }
    EXPECT_EQ(found, expectLast != 0) << total;
  }
  korvane::TQuoteSnapshot s;
  ASSERT_EQ(adapter_->GetSnapshot("SHFE|F|cu|2309", &s), 1);
  EXPECT_EQ(Qty(s.Fields[11]), 90u);
}

TEST_F(AdapterTest, ZeroVolumeAndEmptyBidClearPrices) {
  Feed();
  auto m = QuoteMessage("SHFE|F|cu|2309", {{11, 0}, {4, U(70000)}, {5, U(70100)}, {17, U(69990)}, {37, 0},
                                           {10, U(63000)}, {57, U(70010)}, {77, 4}});
  adapter_->OnQuote(m.data(), static_cast<int>(m.size()));
  korvane::TQuoteSnapshot s;
  // The total volume of 0 clears the prices 4 and 5, and the bid quantity of 0 clears the bid
  // price 17. The ask, sent as 57 with quantity 77, has 4 lots and stays; the snapshot shows its
  // price in field 19, while the book has both in level 1.
  ASSERT_EQ(adapter_->GetSnapshot("SHFE|F|cu|2309", &s), 1);
  EXPECT_FALSE(s.Fields[4].Set);
  EXPECT_FALSE(s.Fields[5].Set);
  EXPECT_FALSE(s.Fields[17].Set);
  EXPECT_TRUE(s.Fields[19].Set);
  korvane::TDepth bid, ask;
  ASSERT_EQ(adapter_->GetDepth("SHFE|F|cu|2309", &bid, &ask), 1);
  EXPECT_DOUBLE_EQ(ask.Levels[0].Price, 70010);
  EXPECT_EQ(ask.Levels[0].Qty, 4u);
  // A bid at limit-down stays without a quantity.
  auto m2 = QuoteMessage("SHFE|F|cu|2309", {{17, U(63000)}});
  adapter_->OnQuote(m2.data(), static_cast<int>(m2.size()));
  // 63000 is the value field 10 had in the first message. The quantity is still 0, so without the
  // exception for that price the bid would have been cleared like the 69990 before it.
  ASSERT_EQ(adapter_->GetSnapshot("SHFE|F|cu|2309", &s), 1);
  EXPECT_DOUBLE_EQ(Dbl(s.Fields[17]), 63000);
}

TEST_F(AdapterTest, CompactQuotesUseTheContractsDivisor) {
  Feed();
  Quotes q;
  const char keys[1][101] = {"SHFE|F|cu|2309"};
  adapter_->SubscribeQuote(keys, 1, &q);
  // Compact entries have no message head and carry 4-byte integers, so a field takes 5 bytes.
  // Field 19 is the price divisor: 12345 / 100 gives 123.45, and the bid 12340 gives 123.40. Other
  // fields change their numbers on the way: 18 arrives as 26 and 20 as 116. Fields 20 and 21
  // together form 27, where 2 counts thousand millions: 2 * 1e9 + 500.
  std::vector<std::uint8_t> e;
  const std::string key = "SHFE|F|cu|2309";
  e.push_back(static_cast<std::uint8_t>(key.size()));
  e.insert(e.end(), key.begin(), key.end());
  const std::uint64_t stamp = 20230601093000500ull;
  e.insert(e.end(), reinterpret_cast<const std::uint8_t*>(&stamp), reinterpret_cast<const std::uint8_t*>(&stamp) + 8);
  const std::pair<int, std::int32_t> fields[] = {{19, 100}, {4, 12345}, {11, 7}, {18, 55}, {20, 2}, {21, 500}, {22, 12340}, {32, 3}};
  e.push_back(static_cast<std::uint8_t>(std::size(fields)));
  for (auto [id, v] : fields) {
    e.push_back(static_cast<std::uint8_t>(id));
    e.insert(e.end(), reinterpret_cast<const std::uint8_t*>(&v), reinterpret_cast<const std::uint8_t*>(&v) + 4);
  }
  adapter_->OnCompactQuote(e.data(), static_cast<int>(e.size()));
  korvane::TQuoteSnapshot s;
  ASSERT_EQ(adapter_->GetSnapshot("SHFE|F|cu|2309", &s), 1);
  EXPECT_DOUBLE_EQ(Dbl(s.Fields[4]), 123.45);
  EXPECT_EQ(Qty(s.Fields[26]), 55u);
  EXPECT_EQ(Qty(s.Fields[116]), 2u);
  EXPECT_DOUBLE_EQ(Dbl(s.Fields[27]), 2e9 + 500);
  EXPECT_DOUBLE_EQ(Dbl(s.Fields[17]), 123.40);
  korvane::TDepth bid, ask;
  ASSERT_EQ(adapter_->GetDepth("SHFE|F|cu|2309", &bid, &ask), 1);
  EXPECT_DOUBLE_EQ(bid.Levels[0].Price, 123.40);
  EXPECT_EQ(bid.Levels[0].Qty, 3u);
  // One entry makes one callback, however many fields it changed.
  ASSERT_EQ(q.changes.size(), 1u);
  // A short entry (count beyond the bytes) changes nothing.
  e[1 + key.size() + 8] = 200;
  // Byte 1 + 14 + 8 = 23 is the field count. Claiming 200 fields asks for 1000 bytes where 40 are
  // present, so the entry is dropped as a whole and none of the fields that do fit is applied.
  adapter_->OnCompactQuote(e.data(), static_cast<int>(e.size()));
  EXPECT_EQ(q.changes.size(), 1u);
}

TEST_F(AdapterTest, TruncatedQuoteMessagesStopAtTheLastWholeEntry) {
  Feed();
  auto m = QuoteMessage("SHFE|F|cu|2309", {{4, U(70000)}, {11, 5}});
  // Cuts the message at every length, through the head, the key, the stamp and both fields. The
  // returned length may not exceed what was given, and no cut may leave a snapshot behind: a price
  // read before the missing second field must not be kept.
  for (std::size_t cut = 0; cut < m.size(); ++cut) {
    const int read = adapter_->OnQuote(m.data(), static_cast<int>(cut));
    EXPECT_LE(read, static_cast<int>(cut));
  }
  korvane::TQuoteSnapshot s;
  EXPECT_EQ(adapter_->GetSnapshot("SHFE|F|cu|2309", &s), 0);
}

TEST_F(AdapterTest, SourceSeesOnlyKeysThatChangeBetweenHeldAndNot) {
  Feed(2);
  Quotes a, b;
  const char keys[2][101] = {"SHFE|F|cu|2309", "SHFE|F|cu|2310"};
  const char unknown[1][101] = {"SHFE|F|zn|2309"};
  // The first subscriber makes the source subscribe both codes. The second one for 2309 adds
  // nothing, and the unfed zn contract is not passed on. The source sees the codes given with the
  // contracts, not our keys.
  adapter_->SubscribeQuote(keys, 2, &a);
  adapter_->SubscribeQuote(keys, 1, &b);
  adapter_->SubscribeQuote(unknown, 1, &b);
  EXPECT_EQ(source_->subscribed, (std::vector<std::string>{"cu2309", "cu2310"}));
  // Contract 2309 is still held by b, so the source hears nothing until b leaves too. Dropping b
  // releases cu2309 and dropping a releases cu2310, which fixes the order of the expected list.
  adapter_->UnsubscribeQuote(keys, 1, &a);
  EXPECT_TRUE(source_->unsubscribed.empty());
  adapter_->UnsubscribeAll(&b);
  adapter_->UnsubscribeAll(&a);
  EXPECT_EQ(source_->unsubscribed, (std::vector<std::string>{"cu2309", "cu2310"}));
  // After a login every held key is subscribed again.
  adapter_->SubscribeQuote(keys, 1, &a);
  // Clearing the record leaves only what the login sends. A fresh login has no subscriptions at
  // the source, so the adapter repeats the held ones; 2310 was given up before and does not come
  // back.
  source_->subscribed.clear();
  adapter_->OnLogin();
  EXPECT_EQ(source_->subscribed, (std::vector<std::string>{"cu2309"}));
  EXPECT_TRUE(adapter_->IsReady());
}

TEST_F(AdapterTest, OlderProtocolAliasesTranslateBothWays) {
  Make(1);
  auto ag = Commodity("SGE|Y|AG(TD)");
  adapter_->AddCommodity(&ag);
  auto c = Contract("SGE|Y|AG(TD)|0", "SGE|Y|AG(TD)");
  adapter_->SaveContract(&c, true);
  Quotes q;
  const char keys[1][101] = {"SGE|Y|AG(TD)|0"};
  adapter_->SubscribeQuote(keys, 1, &q);
  // The source must be asked with its own spelling, T+D, while the subscriber must get the
  // spelling it used, TD. A quote left untranslated would name a contract the adapter was not fed,
  // and it would be ignored.
  EXPECT_EQ(source_->subscribed, (std::vector<std::string>{"SGE|Y|AG(T+D)|0"}));
  auto m = QuoteMessage("SGE|Y|AG(T+D)|0", {{4, U(5600)}, {11, 3}});
  adapter_->OnQuote(m.data(), static_cast<int>(m.size()));
  ASSERT_EQ(q.keys.size(), 1u);
  EXPECT_EQ(q.keys[0], "SGE|Y|AG(TD)|0");
}

TEST_F(AdapterTest, SnapshotReportsMapSourceCodesToContracts) {
  Feed(2);
  Quotes q;
  const char keys[1][101] = {"SHFE|F|cu|2310"};
  adapter_->SubscribeQuote(keys, 1, &q);
  korvane::TQuoteChangeItem items[2] = {};
  items[0].FieldId = 4;
  double last = 70100;
  std::memcpy(items[0].Value, &last, 8);
  items[1].FieldId = 11;
  std::uint64_t total = 9;
  std::memcpy(items[1].Value, &total, 8);
  std::uint8_t frame[512];
  // The frame names the contract by its source code, cu2310, so the adapter has to find our key
  // from it before it can store or report anything. The book does not travel in the frame but
  // beside it, and it is stored under the same contract.
  const int n = BuildSnapshotMessage(frame, sizeof frame, "cu2310", 20230601100000000ull, items, 2);
  ASSERT_GT(n, 0);
  korvane::TDepth bid{}, ask{};
  bid.Levels[0] = {70090, 2};
  adapter_->OnSnapshot(frame, n, &bid, &ask);
  ASSERT_EQ(q.keys, (std::vector<std::string>{"SHFE|F|cu|2310"}));
  korvane::TDepth b2, a2;
  ASSERT_EQ(adapter_->GetDepth("SHFE|F|cu|2310", &b2, &a2), 1);
  EXPECT_EQ(b2.Levels[0].Qty, 2u);
}

TEST_F(AdapterTest, DepthFieldCombinesRealAndImpliedBest) {
  Feed();  // tick 10
  // The lookup returns the contract itself, which the depth calls take in place of a key.
  const korvane::TContract* c = adapter_->FindVirtualContract("SHFE|F|cu|2309");
  ASSERT_NE(c, nullptr);
  korvane::TQuoteField out{};
  struct Case {
    double bid;
    std::uint64_t bidQty;
    double implied;
    std::uint64_t impliedQty;
    bool answered;
    double price;
    std::uint64_t qty;
    std::uint8_t flag;
  } cases[] = {
      {70000, 5, 70000, 0, false, 0, 0, 0},  // no implied quantity
      {70000, 5, 70000, 3, true, 70000, 8, 2},
      {70020, 5, 70000, 3, true, 70020, 5, 1},
      {69980, 5, 70000, 3, true, 70000, 3, 2},
  };
  // Field 17 answers with the better of the real and the implied bid. At the same price of 70000
  // the quantities add up, 5 + 3 = 8, with flag 2. A real bid of 70020 stands alone with 5 and
  // flag 1; a real bid of 69980 loses to the implied 70000 with 3 and flag 2. Without an implied
  // quantity there is no answer at all.
  for (const Case& k : cases) {
    auto m = QuoteMessage("SHFE|F|cu|2309", {{17, U(k.bid)}, {37, k.bidQty}, {97, U(k.implied)}, {98, k.impliedQty}});
    adapter_->OnQuote(m.data(), static_cast<int>(m.size()));
    EXPECT_EQ(adapter_->GetDepthField(c, 17, &out), k.answered) << k.bid;
    if (!k.answered) continue;
    EXPECT_DOUBLE_EQ(Dbl(out), k.price);
    EXPECT_EQ(out.Set, k.flag);
    ASSERT_TRUE(adapter_->GetDepthField(c, 18, &out));
    EXPECT_EQ(Qty(out), k.qty);
  }
  // Field 21 is refused even with a filled book, so a caller has to look at the result before
  // using out.
  EXPECT_FALSE(adapter_->GetDepthField(c, 21, &out));
  korvane::TDepth bid, ask;
  std::uint8_t positions[4] = {9, 9, 9, 9};
  // The book still holds the last case, a real bid of 69980 and an implied one of 70000. The
  // implied bid opens a new first level and moves the real one down. The positions start at 9, so
  // the zeros for the ask show that they were written.
  ASSERT_TRUE(adapter_->GetImpliedDepth(c, &bid, &ask, positions));
  EXPECT_DOUBLE_EQ(bid.Levels[0].Price, 70000);  // implied in front of the real 69980
  EXPECT_EQ(bid.Levels[0].Qty, 3u);
  EXPECT_DOUBLE_EQ(bid.Levels[1].Price, 69980);
  EXPECT_EQ((std::vector<int>(positions, positions + 4)), (std::vector<int>{1, 1, 0, 0}));
}

// Option series come out of the completion: an option commodity's
// contracts grouped by month under the futures contract of that month, a
// strike listed (in value order) only with both its call and its put.
TEST_F(AdapterTest, CompletionBuildsOptionSeriesWithTheirStrikes) {
  // The feed covers one futures commodity and options of two months. 2309 has a future and four
  // strikes, one of them without a put; 2311 has a full pair but no future. No option commodity is
  // fed, since the adapter makes it from the futures commodity when the first option arrives.
  Make(2);
  auto cu = Commodity("SHFE|F|cu", 10, 1, 5);
  ASSERT_EQ(adapter_->AddCommodity(&cu), 1);
  const char* keys[] = {"SHFE|F|cu|2309",       "SHFE|F|cu|2310",       "SHFE|O|cu|2309C70000",
                        "SHFE|O|cu|2309P70000", "SHFE|O|cu|2309C9000",  "SHFE|O|cu|2309P9000",
                        "SHFE|O|cu|2309C68000", "SHFE|O|cu|2309P68000", "SHFE|O|cu|2309C72000",
                        "SHFE|O|cu|2311C68000", "SHFE|O|cu|2311P68000"};
  for (const char* key : keys) {
    const std::string k = key;
    // The commodity key is everything before the last bar, so "SHFE|O|cu|2309C70000" belongs to
    // "SHFE|O|cu".
    auto c = Contract(key, k.substr(0, k.rfind('|')).c_str());
    ASSERT_EQ(adapter_->SaveContract(&c, false), 1) << key;
  }
  EXPECT_EQ(adapter_->GetOptionSeriesCount(""), 0);  // nothing before the completion
  ASSERT_EQ(adapter_->SaveContract(nullptr, true), 1);

  // 2311 has no futures month to stand on.
  EXPECT_EQ(adapter_->GetOptionSeriesCount(""), 1);
  EXPECT_EQ(adapter_->GetOptionSeriesCount("SHFE|O|cu"), 1);
  EXPECT_EQ(adapter_->GetOptionSeriesCount("SHFE|F|cu"), 0);
  const korvane::TOptionSeries* series[2] = {};
  ASSERT_EQ(adapter_->GetOptionSeries("SHFE|O|cu", "", series, 2, true), 1);
  EXPECT_STREQ(series[0]->SeriesNo, "SHFE|O|cu|2309");
  ASSERT_NE(series[0]->Underlying, nullptr);
  EXPECT_STREQ(series[0]->Underlying->ContractNo, "SHFE|F|cu|2309");
  EXPECT_EQ(adapter_->GetOptionSeries("DCE|O|m", "", series, 2, true), 0);
  const korvane::TContract* underlying = nullptr;
  ASSERT_EQ(adapter_->GetOptionUnderlying("SHFE|O|cu|2309", "", &underlying, 1, true), 1);
  // The underlying is the same object as in the series and not a copy, so pointers can be
  // compared.
  EXPECT_EQ(underlying, series[0]->Underlying);
  EXPECT_EQ(adapter_->GetOptionUnderlying("SHFE|O|cu|2311", "", &underlying, 1, true), 0);

  // The option commodity links to its futures commodity.
  const korvane::TCommodity* option = nullptr;
  ASSERT_EQ(adapter_->GetCommodities("", "SHFE|O|cu", &option, 1, false), 1);
  ASSERT_NE(option->Related[0], nullptr);
  EXPECT_STREQ(static_cast<const korvane::TCommodity*>(option->Related[0])->Core.CommodityNo, "SHFE|F|cu");

  // SHFE is the one exchange group: it lists the option commodity.
  EXPECT_EQ(adapter_->GetExchangeGroupCount(), 1);
  const void* groups[2] = {};
  ASSERT_EQ(adapter_->GetExchangeGroups("", groups, 2, true), 1);
  EXPECT_STREQ(static_cast<const korvane::TExchange*>(groups[0])->ExchangeNo, "SHFE");
  EXPECT_EQ(adapter_->GetGroupCommodityCount("SHFE"), 1);
  EXPECT_EQ(adapter_->GetGroupCommodityCount(""), 1);
  EXPECT_EQ(adapter_->GetGroupCommodityCount("DCE"), 0);
  const void* groupCommodities[2] = {};
  ASSERT_EQ(adapter_->GetGroupCommodities("SHFE", "", groupCommodities, 2, true), 1);
  EXPECT_EQ(groupCommodities[0], option);
  // Paging on from the only option commodity finds nothing behind it.
  EXPECT_EQ(adapter_->GetGroupCommodities("SHFE", "SHFE|O|cu", groupCommodities, 2, true), 0);

  ASSERT_EQ(adapter_->GetStrikeCount("SHFE|O|cu|2309"), 3);  // 72000 has no put
  const korvane::TStrike* strikes[4] = {};
  ASSERT_EQ(adapter_->GetStrikes("SHFE|O|cu|2309", 0, strikes, 4), 3);
  // The order is by number: as texts, "9000" would sort behind "70000".
  const char* want[] = {"9000", "68000", "70000"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(strikes[i]->StrikePrice, want[i]);
    EXPECT_EQ(std::string(strikes[i]->Call->ContractNo), std::string("SHFE|O|cu|2309C") + want[i]);
    EXPECT_EQ(std::string(strikes[i]->Put->ContractNo), std::string("SHFE|O|cu|2309P") + want[i]);
  }
  // The second argument is a position in the list. From 2 one strike is left; positions past the
  // end or below 0 give an empty page.
  EXPECT_EQ(adapter_->GetStrikes("SHFE|O|cu|2309", 2, strikes, 4), 1);
  EXPECT_EQ(adapter_->GetStrikes("SHFE|O|cu|2309", 5, strikes, 4), 0);
  EXPECT_EQ(adapter_->GetStrikes("SHFE|O|cu|2309", -1, strikes, 4), 0);
  EXPECT_EQ(adapter_->GetStrikeCount("SHFE|O|cu|2311"), 0);

  // Pricing through the series' terms.
  korvane::OptionPriceResult r{};
  // The futures price of 70000 is 2000 above the strike, so the call must cost more than that and
  // its delta must lie above one half. An unknown series and a strike of 0 are refused with 0, and
  // r keeps the first result for the steps below.
  ASSERT_EQ(adapter_->CalcOptionPrice("SHFE|O|cu|2309", "68000", 70000, 0.2, 30, 0.03, &r), 1);
  EXPECT_GT(r.CallPrice, 2000);  // in the money by 2,000
  EXPECT_GT(r.PutPrice, 0);
  EXPECT_GT(r.CallDelta, 0.5);
  EXPECT_EQ(adapter_->CalcOptionPrice("SHFE|O|cu|2311", "68000", 70000, 0.2, 30, 0.03, &r), 0);
  EXPECT_EQ(adapter_->CalcOptionPrice("SHFE|O|cu|2309", "0", 70000, 0.2, 30, 0.03, &r), 0);
  double vol = 0;
  ASSERT_EQ(adapter_->CalcImpliedVolatility("SHFE|O|cu|2309", "68000", 70000, r.CallPrice, 30, 0.03, true, &vol), 0);
  // The solver carries the rate as the cost of carry (the European price
  // did not), so the volatility comes back near, not at, 0.2.
  EXPECT_GT(vol, 0.15);
  EXPECT_LT(vol, 0.25);
  double higher = 0;
  // The result is 0 here as well as for an unknown series, so it cannot tell success from failure;
  // the cases look at the value instead. A call price higher by 200 has to give a higher
  // volatility, which checks the direction without relying on an exact number.
  ASSERT_EQ(adapter_->CalcImpliedVolatility("SHFE|O|cu|2309", "68000", 70000, r.CallPrice + 200, 30, 0.03, true,
                                            &higher), 0);
  EXPECT_GT(higher, vol);
  EXPECT_EQ(adapter_->CalcImpliedVolatility("SHFE|O|cu|2311", "68000", 70000, 100, 30, 0.03, true, &vol), 0);

  // The series' name: its commodity's name and the month.
  char name[101];
  // Filling the buffer with 'x' tells a written name from an untouched buffer, which the result
  // cannot do, as it is 0 in both cases. The comparison as a string also needs the adapter to
  // write the closing zero.
  std::memset(name, 'x', sizeof name);
  EXPECT_EQ(adapter_->GetOptionSeriesName("SHFE|O|cu|2309", name), 0);
  EXPECT_EQ(std::string(name), std::string(option->Core.Name) + "2309");
  std::memset(name, 'x', sizeof name);
  EXPECT_EQ(adapter_->GetOptionSeriesName("SHFE|O|cu|2311", name), 0);
  EXPECT_EQ(name[0], 'x');  // untouched for an unknown series
  // Strikes found by the whole number of a text, paged from there.
  struct Find {
    const char* text;
    bool next;
    std::vector<std::string> strikes;
  } finds[] = {
      {"68000", false, {"68000"}},
      {"68000.7", false, {"68000"}},
      {"68000", true, {"70000"}},
      {"", true, {"9000", "68000", "70000"}},
      {"", false, {"9000"}},
      {"70000", true, {}},
      {"69000", false, {}},
  };
  for (const Find& f : finds) {
    SCOPED_TRACE(std::string(f.text) + (f.next ? " next" : ""));
    const korvane::TStrike* found[4] = {};
    // Only the whole part of the text counts, so "68000.7" finds 68000. With next set the page
    // starts behind the strike found, and an empty text starts before the first one. 69000 is not
    // listed and yields nothing, not the nearest strike.
    const int n = adapter_->FindStrike("SHFE|O|cu|2309", f.text, found, 4, f.next);
    ASSERT_EQ(n, static_cast<int>(f.strikes.size()));
    for (int i = 0; i < n; ++i) EXPECT_EQ(found[i]->StrikePrice, f.strikes[static_cast<std::size_t>(i)]);
  }
  const korvane::TStrike* none = nullptr;
  EXPECT_EQ(adapter_->FindStrike("SHFE|O|cu|2311", "", &none, 1, true), 0);
}

// Price texts are source 0's: the commodity's decimals or fraction.
TEST_F(AdapterTest, PricesAreWrittenWithTheCommoditysDecimals) {
  Feed();  // tick 10, no decimals
  const korvane::TContract* c = adapter_->FindVirtualContract("SHFE|F|cu|2309");
  ASSERT_NE(c, nullptr);
  char text[21] = {};
  struct Case {
    double price;
    int precision, denominator, flags;
    int result;
    const char* text;
  } cases[] = {
      {1234567.891, 2, 1, 1, 1, "1,234,567.89"},
      {-0.25, 0, 4, 2, 1, "-1/4"},
      {12.375, 0, 8, 2, 1, "12+3/8"},
      {1e16, 2, 1, 0, 0, ""},
  };
  // Flag 1 groups the digits by thousands. Flag 2 writes a fraction of the denominator: 0.375 * 8
  // = 3, so 12.375 becomes 12+3/8, and a whole part of 0 is left out, as in -1/4. The value 1e16
  // is refused; the buffer still held the text of the case before, so the empty result shows that
  // it is cleared.
  for (const Case& k : cases) {
    EXPECT_EQ(adapter_->FormatPrice(k.price, k.precision, k.denominator, text, sizeof text, k.flags), k.result);
    EXPECT_STREQ(text, k.text) << k.price;
  }
  // The contract's own precision of 0 is used here, which turns 70010.4 into 70010.
  ASSERT_EQ(adapter_->FormatContractPrice(70010.4, c, text, sizeof text, 0), 1);
  EXPECT_STREQ(text, "70010");
  EXPECT_EQ(adapter_->FormatContractPrice(1, nullptr, text, sizeof text, 0), 0);
  // A buffer of size 0 has no room even for the closing zero, so the call is refused.
  EXPECT_EQ(adapter_->FormatPrice(1, 2, 1, text, 0, 0), 0);
}

// What the maker's source serves and this one does not answers 0 or null,
// and says so once per slot in the log.
TEST_F(AdapterTest, UnservedSlotsAnswerNothingAndAreLoggedOnce) {
  Feed();
  std::int32_t id = 7;
  korvane::CltHisQuoteData bars[2] = {};
  std::uint64_t value = 0;
  char text[101] = {};
  // The second round repeats each call to show that its log line does not come again. The answers
  // must be the same in both rounds: logging once must not turn into answering once.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(adapter_->SubscribeHisQuote("SHFE|F|cu|2309", 'M', 1, 10, &id, nullptr, 0), 0);
    EXPECT_EQ(adapter_->GetHisQuote("SHFE|F|cu|2309", 'M', 1, 0, 0, bars, 2, 0), 0);
    EXPECT_EQ(adapter_->GetTimeBuckets("SHFE|F|cu", 0, 20230601), nullptr);
    EXPECT_EQ(adapter_->GetKeyedValue("SHFE|F|cu|2309", &value), 0);
    EXPECT_EQ(adapter_->IsTradingMinute("SHFE|F|cu|2309", 20230601100000000ULL), 0);
    EXPECT_FALSE(adapter_->ResolveContract("SHFE|F|cu|2309", text));
    EXPECT_EQ(adapter_->GetTradingDate("SHFE|F|cu|2309", 20230601100000000ULL), 0u);
  }
  std::ifstream in(adapter_->LogPath());
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* slot : {"slot 48 (SubscribeHisQuote)", "slot 50 (GetHisQuote)", "slot 45 (GetTimeBuckets)",
                           "slot 66 (GetKeyedValue)", "slot 70 (IsTradingMinute)", "slot 115 (ResolveContract)",
                           "slot 124 (GetTradingDate)"}) {
    // Searching again from the character after the first hit finds a second line for the same slot
    // if there is one. The slot number is part of the text, so a renumbered slot shows up here.
    const std::size_t first = log.find(slot);
    EXPECT_NE(first, std::string::npos) << slot;
    EXPECT_EQ(log.find(slot, first + 1), std::string::npos) << slot;  // once
  }
}

// The option combinations (type letters D and G) are listed at the
// completion, one per strike of each option series and only under the
// combination commodities the trade side fed.
TEST_F(AdapterTest, CompletionListsOptionCombinationsForEachStrike) {
  // Three sets of contracts test the conditions one by one. SHFE has both combination commodities,
  // D and G, and pairs at 68000 and 70000. DCE has a future with a complete pair at 3000 but no
  // combination commodity. The O commodities are not fed, because the options bring them along.
  Make(2);
  for (const char* key : {"SHFE|F|cu", "SHFE|D|cu", "SHFE|G|cu", "DCE|F|m"}) {
    auto c = Commodity(key, 10, 1, 5);
    ASSERT_EQ(adapter_->AddCommodity(&c), 1) << key;
  }
  const char* keys[] = {"SHFE|F|cu|2309",       "SHFE|O|cu|2309C68000", "SHFE|O|cu|2309P68000",
                        "SHFE|O|cu|2309C70000", "SHFE|O|cu|2309P70000", "SHFE|O|cu|2309C72000",
                        "SHFE|O|cu|2311C68000", "SHFE|O|cu|2311P68000", "DCE|F|m|2405",
                        "DCE|O|m|2405C3000",    "DCE|O|m|2405P3000"};
  for (const char* key : keys) {
    const std::string k = key;
    auto c = Contract(key, k.substr(0, k.rfind('|')).c_str());
    ASSERT_EQ(adapter_->SaveContract(&c, false), 1) << key;
  }
  EXPECT_EQ(adapter_->GetContractCount("SHFE|D|cu"), 0);  // nothing before the completion
  ASSERT_EQ(adapter_->SaveContract(nullptr, true), 1);

  struct Case {
    const char* commodity;
    std::vector<std::string> contracts;
  } cases[] = {
      // 72000 has no put and 2311 no futures month: no series strike, no combination.
      {"SHFE|D|cu", {"SHFE|D|cu|2309C68000|2309P68000", "SHFE|D|cu|2309C70000|2309P70000"}},
      {"SHFE|G|cu", {"SHFE|G|cu|2309C68000|2309P68000", "SHFE|G|cu|2309C70000|2309P70000"}},
      {"DCE|D|m", {}},  // no combination commodity fed
      {"DCE|G|m", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commodity);
    // The key of a combination repeats the month for both options: "2309C68000|2309P68000" is the
    // call and the put at 68000. Two strikes under each of two commodities make four contracts,
    // all listed in strike order and linked to the commodity they were asked by.
    EXPECT_EQ(adapter_->GetContractCount(c.commodity), static_cast<int>(c.contracts.size()));
    const korvane::TContract* out[4] = {};
    const int n = adapter_->GetContracts(c.commodity, "", out, 4, true);
    std::vector<std::string> got;
    for (int i = 0; i < n; ++i) {
      got.emplace_back(out[i]->ContractNo);
      ASSERT_NE(out[i]->Commodity, nullptr);
      EXPECT_STREQ(out[i]->Commodity->Core.CommodityNo, c.commodity);
    }
    EXPECT_EQ(got, c.contracts);
  }
  // A combination is a contract like any other: it takes quotes and subscriptions.
  Quotes quotes;
  const char sub[1][101] = {"SHFE|D|cu|2309C68000|2309P68000"};
  EXPECT_EQ(adapter_->SubscribeQuote(sub, 1, &quotes), 0);
  // Nobody fed this contract, so it has no source code, and the source is given the full key.
  ASSERT_EQ(source_->subscribed.size(), 1u);
  EXPECT_EQ(source_->subscribed[0], sub[0]);
  auto m = QuoteMessage(sub[0], {{4, U(1500)}, {11, 3}});
  adapter_->OnQuote(m.data(), static_cast<int>(m.size()));
  korvane::TQuoteSnapshot snapshot{};
  EXPECT_EQ(adapter_->GetSnapshot(sub[0], &snapshot), 1);
}

// The lists of source 0 (spread contracts, virtual contracts) are not this
// source's: both counts are 0 and the pages write nothing, also with a
// listed spread and a user-defined spread at hand.
TEST_F(AdapterTest, SpreadAndVirtualContractListsAreEmpty) {
  Make(2);
  auto cu = Commodity("SHFE|F|cu", 10, 1, 5);
  ASSERT_EQ(adapter_->AddCommodity(&cu), 1);
  // The listed spread is fed like any contract, and a user-defined one is added below. Both lists
  // must stay empty with these present, so the zeros checked further down do not merely come from
  // an adapter without spreads.
  for (const char* key : {"SHFE|F|cu|2309", "SHFE|F|cu|2310", "SHFE|S|cu|2309&2310"}) {
    const std::string k = key;
    auto c = Contract(key, k.substr(0, k.rfind('|')).c_str());
    ASSERT_EQ(adapter_->SaveContract(&c, false), 1);
  }
  ASSERT_EQ(adapter_->SaveContract(nullptr, true), 1);
  korvane::TSelfSpread def{};
  std::strcpy(def.Name, "cu month");
  std::strcpy(def.LegNo[0], "SHFE|F|cu|2309");
  std::strcpy(def.LegNo[1], "SHFE|F|cu|2310");
  def.LegRatio[0] = def.LegRatio[1] = 1;
  def.LegCount = 2;
  std::strcpy(def.Formula, "A-B");
  ASSERT_TRUE(adapter_->AddSelfSpread(&def));

  EXPECT_EQ(adapter_->GetSpreadContractCount(), 0);
  EXPECT_EQ(adapter_->GetVirtualContractCount(), 0);
  for (const char* from : {"", "SHFE|S|cu|2309&2310"}) {
    for (const bool next : {true, false}) {
      SCOPED_TRACE(std::string(from) + (next ? " next" : " one"));
      // The buffers are filled with 'x' so that a single byte written at their start would show,
      // even with a returned count of 0. Both paging directions are tried, from the beginning and
      // from the key of the listed spread.
      std::vector<char> spreads(202 * 4, 'x');
      korvane::TVirtualContract virtuals[4];
      std::memset(virtuals, 'x', sizeof virtuals);
      EXPECT_EQ(adapter_->GetSpreadContracts(from, spreads.data(), 4, next), 0);
      EXPECT_EQ(adapter_->GetVirtualContracts(from, virtuals, 4, next), 0);
      EXPECT_EQ(spreads[0], 'x');
      EXPECT_EQ(virtuals[0].VirtualNo[0], 'x');
    }
  }
  // Each contract stands for itself.
  const korvane::TContract* self = adapter_->FindVirtualContract("SHFE|F|cu|2309");
  ASSERT_NE(self, nullptr);
  EXPECT_STREQ(self->ContractNo, "SHFE|F|cu|2309");
  // A virtual key is not resolved to a real contract; the answer is null, so callers have to check
  // it.
  EXPECT_EQ(adapter_->FindVirtualContract("SHFE|Z|cu|MAIN"), nullptr);
}

// User-defined spreads: priced from their legs (a sell leg from the other
// side), quoted at once to a new subscriber and on every leg change, the
// legs held at the source while the spread is subscribed, the listed
// calendar spread's better book merged in.
struct SpreadQuotes : korvane::IVQuoteDataSpi {
  std::mutex mutex;
  std::vector<std::string> keys;
  std::vector<korvane::TQuoteSnapshot> quotes;
  std::vector<std::vector<int>> changed;
  // The spread comes as an untyped pointer to a contract detail, whose key text is read at byte
  // 51. The snapshot is copied by value in the callback, so quotes[0] keeps the first prices when
  // later leg changes are reported.
  void OnSpreadQuote(const void* spread, const korvane::TQuoteChange* change) override {
    const auto* d = static_cast<const korvane::TContractDetail*>(spread);
    std::lock_guard<std::mutex> l(mutex);
    keys.emplace_back(static_cast<const char*>(spread) + 51);
    quotes.push_back(*d->Snapshot);
    std::vector<int> ids;
    for (int i = 0; i < change->Count; ++i) ids.push_back(change->Items[i].FieldId);
    changed.push_back(ids);
  }
};

TEST_F(AdapterTest, SelfSpreadsArePricedFromTheirLegs) {
  Make(2);
  auto cu = Commodity("SHFE|F|cu", 10, 1, 5);
  ASSERT_EQ(adapter_->AddCommodity(&cu), 1);
  const char* fed[][2] = {
      {"SHFE|F|cu|2309", "cu2309"}, {"SHFE|F|cu|2310", "cu2310"}, {"SHFE|S|cu|2309&2310", "SP cu2309&cu2310"}};
  for (const auto& [key, code] : fed) {
    const std::string k = key;
    auto c = Contract(key, k.substr(0, k.rfind('|')).c_str(), code);
    ASSERT_EQ(adapter_->SaveContract(&c, false), 1);
  }
  ASSERT_EQ(adapter_->SaveContract(nullptr, true), 1);
  // Sends a full top of book for one contract in a single message. The volume of 10 is not 0,
  // since a zero total would clear the last price.
  auto quote = [&](const char* key, double bid, std::uint64_t bidQty, double ask, std::uint64_t askQty, double last) {
    auto m = QuoteMessage(key, {{1, U(last - 5)}, {4, U(last)}, {11, 10}, {17, U(bid)}, {37, bidQty},
                                {57, U(ask)}, {77, askQty}});
    adapter_->OnQuote(m.data(), static_cast<int>(m.size()));
  };
  quote("SHFE|F|cu|2309", 70000, 5, 70010, 6, 70005);
  quote("SHFE|F|cu|2310", 69900, 2, 69920, 3, 69910);

  korvane::TSelfSpread def{};
  std::strcpy(def.Name, "cu month");
  std::strcpy(def.LegNo[0], "SHFE|F|cu|2309");
  std::strcpy(def.LegNo[1], "SHFE|F|cu|2310");
  def.LegRatio[0] = def.LegRatio[1] = 1;
  def.LegDirect[0] = 'B';
  def.LegDirect[1] = 'S';
  def.LegCount = 2;
  def.Precision = 0;
  std::strcpy(def.Formula, "A-B");
  // Each refused definition differs from the good one in one point: a leg that was not fed, then
  // an empty formula. Copying def again in between undoes the first change, so the second refusal
  // can only come from the formula.
  korvane::TSelfSpread bad = def;
  std::strcpy(bad.LegNo[1], "SHFE|F|cu|2399");  // not fed
  EXPECT_FALSE(adapter_->AddSelfSpread(&bad));
  bad = def;
  bad.Formula[0] = 0;
  EXPECT_FALSE(adapter_->AddSelfSpread(&bad));
  ASSERT_TRUE(adapter_->AddSelfSpread(&def));
  // The key is the formula A-B with the leg keys in place of its letters. The spread is then found
  // under this key like a contract: its code is built the same way from the codes of the legs, and
  // a key with an unfed leg is not resolved.
  const std::string key = "SHFE|F|cu|2309-SHFE|F|cu|2310";
  EXPECT_EQ(adapter_->GetStockCount('S'), 1);
  korvane::TContractDetail details[2];
  ASSERT_EQ(adapter_->GetContractDetails("", details, 2, true, 'S'), 1);
  EXPECT_EQ(std::string(details[0].ContractNo), key);
  EXPECT_EQ(details[0].Kind, 'N');
  EXPECT_EQ(adapter_->GetContractDetails("", details, 2, true, 'E'), 0);
  // Its display code and name come from its legs'.
  char text[101] = {};
  ASSERT_TRUE(adapter_->GetContractCode(key.c_str(), text));
  EXPECT_STREQ(text, "cu2309-cu2310");
  char legName[101] = {};
  ASSERT_TRUE(adapter_->GetContractName("SHFE|F|cu|2309", legName));
  ASSERT_TRUE(adapter_->GetContractName(key.c_str(), text));
  EXPECT_EQ(std::string(text).rfind(std::string(legName) + "-", 0), 0u) << text;
  EXPECT_FALSE(adapter_->GetContractCode("SHFE|F|cu|2309-SHFE|F|cu|2399", text));

  // One leg is held by another subscriber already.
  Quotes plain;
  const char leg[1][101] = {"SHFE|F|cu|2309"};
  adapter_->SubscribeQuote(leg, 1, &plain);
  SpreadQuotes q;
  char keys[1][101] = {};
  std::strcpy(keys[0], key.c_str());
  source_->subscribed.clear();
  // Subscribing the spread holds both legs and the listed calendar spread at the source. The
  // source is told of two codes only, because cu2309 is already held by the plain subscriber.
  adapter_->SubscribeQuote(keys, 1, &q);
  EXPECT_EQ(source_->subscribed, (std::vector<std::string>{"cu2310", "SP cu2309&cu2310"}));
  ASSERT_EQ(q.quotes.size(), 1u);  // at once
  EXPECT_EQ(q.keys[0], key);
  // An unset field reads as -1, which no expected value here uses, so a missing price cannot pass
  // for a real one.
  auto price = [](const korvane::TQuoteSnapshot& s, int id) {
    double v;
    std::memcpy(&v, s.Fields[id].Value, 8);
    return s.Fields[id].Set ? v : -1;
  };
  auto qty = [](const korvane::TQuoteSnapshot& s, int id) {
    std::uint64_t v;
    std::memcpy(&v, s.Fields[id].Value, 8);
    return s.Fields[id].Set ? static_cast<long long>(v) : -1;
  };
  // Buying the spread buys the first leg and sells the second. The spread's bid is therefore the
  // first leg's bid minus the second's ask, and its ask the reverse. The quantity is the smaller
  // of the two that are needed: for the bid 5 and 3 give 3, for the ask 6 and 2 give 2. The last
  // price is 70005 - 69910 = 95.
  EXPECT_DOUBLE_EQ(price(q.quotes[0], korvane::kFieldBidPrice), 80);   // 70000 - 69920
  EXPECT_DOUBLE_EQ(price(q.quotes[0], korvane::kFieldAskPrice), 110);  // 70010 - 69900
  EXPECT_DOUBLE_EQ(price(q.quotes[0], korvane::kFieldLast), 95);
  EXPECT_EQ(qty(q.quotes[0], korvane::kFieldBidQty), 3);
  EXPECT_EQ(qty(q.quotes[0], korvane::kFieldAskQty), 2);

  // A leg change reprices; the listed calendar spread's better bid wins.
  quote("SHFE|F|cu|2310", 69900, 2, 69930, 3, 69910);
  // The second leg's ask rose to 69930, which lowers the spread's bid to 70000 - 69930 = 70. The
  // change list has to name the bid price field as well.
  ASSERT_EQ(q.quotes.size(), 2u);
  EXPECT_DOUBLE_EQ(price(q.quotes[1], korvane::kFieldBidPrice), 70);
  EXPECT_NE(std::find(q.changed[1].begin(), q.changed[1].end(), korvane::kFieldBidPrice), q.changed[1].end());
  // The listed spread quotes 75 to 120. Its bid beats the 70 from the legs and is taken; its ask
  // is worse than 110 and is not. Its quantities, 4 and 1, appear in the implied fields on both
  // sides, also where its price did not win.
  quote("SHFE|S|cu|2309&2310", 75, 4, 120, 1, 90);
  ASSERT_EQ(q.quotes.size(), 3u);
  EXPECT_DOUBLE_EQ(price(q.quotes[2], korvane::kFieldBidPrice), 75);
  EXPECT_DOUBLE_EQ(price(q.quotes[2], korvane::kFieldAskPrice), 110);
  EXPECT_EQ(qty(q.quotes[2], korvane::kFieldImpliedBidQty), 4);
  EXPECT_EQ(qty(q.quotes[2], korvane::kFieldImpliedAskQty), 1);

  // Leaving the spread releases only the legs no one else holds.
  source_->unsubscribed.clear();
  // cu2309 stays subscribed for the plain subscriber, so two codes are released. The spread is
  // then subscribed once more, because deleting it while someone holds it must release the same
  // two codes without a call to unsubscribe.
  adapter_->UnsubscribeQuote(keys, 1, &q);
  EXPECT_EQ(source_->unsubscribed, (std::vector<std::string>{"cu2310", "SP cu2309&cu2310"}));
  adapter_->SubscribeQuote(keys, 1, &q);
  source_->unsubscribed.clear();
  EXPECT_TRUE(adapter_->DeleteSelfSpread(key.c_str()));
  EXPECT_EQ(source_->unsubscribed, (std::vector<std::string>{"cu2310", "SP cu2309&cu2310"}));
  EXPECT_FALSE(adapter_->DeleteSelfSpread(key.c_str()));
  EXPECT_EQ(adapter_->GetStockCount('S'), 0);
  // After the deletion a leg change must not reach the former subscriber: its ask of 69940 would
  // have moved the spread's bid once more.
  const std::size_t heard = q.quotes.size();
  quote("SHFE|F|cu|2310", 69900, 2, 69940, 3, 69910);
  EXPECT_EQ(q.quotes.size(), heard);
  adapter_->UnsubscribeAll(&plain);
}

// The four positions QuoteHub reads: the level whose price and whose
// quantity carry implied orders, the bid's first, then the ask's (from 1,
// 0 none).
TEST_F(AdapterTest, ImpliedDepthGivesTheLevelsOfTheImpliedOrders) {
  Feed();  // tick 10
  const korvane::TContract* c = adapter_->FindVirtualContract("SHFE|F|cu|2309");
  ASSERT_NE(c, nullptr);
  struct Case {
    double bidPrice;
    std::uint64_t bidQty;
    double askPrice;
    std::uint64_t askQty;
    std::vector<int> positions;
    std::uint64_t bidLevels[2], askLevels[2];  // quantities of levels 1 and 2
  } cases[] = {
      {70000, 3, 0, 0, {1, 1, 0, 0}, {3, 5}, {6, 2}},          // a better bid in front
      {69980, 3, 70020, 1, {2, 2, 2, 2}, {5, 7}, {6, 3}},      // added to the second levels
      {0, 0, 70000, 2, {0, 0, 1, 1}, {5, 4}, {2, 6}},          // a better ask in front
      {69900, 1, 70100, 1, {3, 3, 3, 3}, {5, 4}, {6, 2}},      // behind both real levels
  };
  // The real book is 5 at 69990 and 4 at 69980 against 6 at 70010 and 2 at 70020, and each message
  // sends it whole, so no case depends on the one before. In the second case the implied 3 at
  // 69980 join level 2, 4 + 3 = 7, and the positions say 2. In the last one 69900 lies behind both
  // bids and becomes level 3. A side without an implied order reports 0.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.bidPrice);
    auto m = QuoteMessage("SHFE|F|cu|2309", {{17, U(69990)}, {37, 5}, {18, U(69980)}, {38, 4},
                                             {57, U(70010)}, {77, 6}, {58, U(70020)}, {78, 2},
                                             {97, U(k.bidPrice)}, {98, k.bidQty}, {99, U(k.askPrice)}, {100, k.askQty}});
    adapter_->OnQuote(m.data(), static_cast<int>(m.size()));
    korvane::TDepth bid, ask;
    std::uint8_t positions[4] = {9, 9, 9, 9};
    ASSERT_TRUE(adapter_->GetImpliedDepth(c, &bid, &ask, positions));
    EXPECT_EQ(std::vector<int>(positions, positions + 4), k.positions);
    EXPECT_EQ(bid.Levels[0].Qty, k.bidLevels[0]);
    EXPECT_EQ(bid.Levels[1].Qty, k.bidLevels[1]);
    EXPECT_EQ(ask.Levels[0].Qty, k.askLevels[0]);
    EXPECT_EQ(ask.Levels[1].Qty, k.askLevels[1]);
  }
  korvane::TDepth bid, ask;
  // The positions may be left out, but both books are required.
  EXPECT_TRUE(adapter_->GetImpliedDepth(c, &bid, &ask, nullptr));
  EXPECT_FALSE(adapter_->GetImpliedDepth(c, nullptr, &ask, nullptr));
}

// A callback that needs another thread to finish one of our operations must
// not stall: no lock of ours is held while a subscriber runs.
TEST_F(AdapterTest, CallbacksRunWithoutOurLocks) {
  Feed(2);
  // Runs one adapter operation on another thread: a subscription with its removal, a snapshot read
  // or a contract list. The future is returned, so the callback can wait for it. The local
  // subscriber is removed within the operation, before it goes out of scope.
  auto otherThread = [this](int op) {
    return std::async(std::launch::async, [this, op] {
      Quotes other;
      const char keys[1][101] = {"SHFE|F|cu|2310"};
      korvane::TQuoteSnapshot s;
      const korvane::TContract* c[4];
      switch (op) {
        case 0: adapter_->SubscribeQuote(keys, 1, &other); adapter_->UnsubscribeAll(&other); break;
        case 1: adapter_->GetSnapshot("SHFE|F|cu|2309", &s); break;
        default: adapter_->GetContracts("", "", c, 4, true); break;
      }
    });
  };
  for (int op = 0; op < 3; ++op) {
    SCOPED_TRACE(op);
    Quotes q;
    std::atomic<bool> finished{false};
    // The wait happens inside the callback, while OnQuote is still on the stack. If OnQuote held a
    // lock that the other thread needs, that operation could not end, and finished would not
    // become true.
    q.inside = [&] { finished = otherThread(op).wait_for(5s) == std::future_status::ready; };
    const char keys[1][101] = {"SHFE|F|cu|2309"};
    adapter_->SubscribeQuote(keys, 1, &q);
    // Price and volume grow with op, so each round contains a change and the callback is made
    // again.
    auto m = QuoteMessage("SHFE|F|cu|2309", {{4, U(70000 + op)}, {11, static_cast<std::uint64_t>(op + 1)}});
    adapter_->OnQuote(m.data(), static_cast<int>(m.size()));
    EXPECT_TRUE(finished.load());
    adapter_->UnsubscribeAll(&q);
  }
}

// The completion's OnInitComplete and OnDisconnect('Q') come after the
// writer lock is released: a subscriber that waits there for another
// thread's read or subscription is not stalled.
TEST_F(AdapterTest, CompletionCallbacksMayUseTheAdapterFromOtherThreads) {
  // Each round waits in one of the two callbacks and uses a new adapter, because a feed can be
  // completed only once. The contract count starts at -1, so a callback that did not come, or did
  // not finish its work, differs from a count of 0.
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which == 0 ? "OnInitComplete" : "OnDisconnect");
    Make(2);
    auto cu = Commodity("SHFE|F|cu");
    adapter_->AddCommodity(&cu);
    auto c = Contract("SHFE|F|cu|2309", "SHFE|F|cu", "cu2309");
    struct Reader : korvane::IVQuoteEventSpi {
      TVornApiEx* api = nullptr;
      int which = 0;
      int contracts = -1;
      bool subscribed = false;
      // Subscribing and listing contracts on a second thread needs the adapter's locks while the
      // first is still inside the completion. The count of 1 also shows that the fed contract can
      // already be seen by other threads when the callbacks run.
      void Use() {
        auto f = std::async(std::launch::async, [this] {
          struct : korvane::IVQuoteDataSpi {} spi;
          const char keys[1][101] = {"SHFE|F|cu|2309"};
          api->SubscribeQuote(keys, 1, &spi);
          api->UnsubscribeAll(&spi);
          return api->GetContractCount("");
        });
        if (f.wait_for(5s) == std::future_status::ready) {
          contracts = f.get();
          subscribed = true;
        }
      }
      void OnInitComplete() override {
        if (which == 0) Use();
      }
      void OnDisconnect(char) override {
        if (which == 1) Use();
      }
    } reader;
    reader.api = adapter_.get();
    reader.which = which;
    adapter_->RegisterSpi(&reader);
    adapter_->SaveContract(&c, true);
    EXPECT_EQ(reader.contracts, 1);
    EXPECT_TRUE(reader.subscribed);
    // The reader lives in this loop pass only, so it is taken off the adapter before it goes, and
    // before the adapter itself is destroyed.
    adapter_->UnregisterSpi(&reader);
    adapter_.reset();
  }
}

// Readers on other threads always see a snapshot and depth from one intake
// (the last price, the volume and the best bid written together).
TEST_F(AdapterTest, SnapshotCopiesAreConsistentWhileTheIntakeWrites) {
  // Each message carries the same number i as last price, volume, bid price and bid quantity. A
  // copy in which two of them differ mixes two messages and counts as torn. Snapshot and book are
  // compared each within itself and not with each other, since a new message may arrive between
  // the two reads.
  Feed(2);
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    korvane::TQuoteSnapshot s;
    korvane::TDepth bid, ask;
    while (!stop.load()) {
      // Until the first message there is no snapshot, and the result other than 1 skips the
      // comparison.
      if (adapter_->GetSnapshot("SHFE|F|cu|2309", &s) == 1 && s.Fields[4].Set &&
          static_cast<std::uint64_t>(Dbl(s.Fields[4])) != Qty(s.Fields[11]))
        ++torn;
      if (adapter_->GetDepth("SHFE|F|cu|2309", &bid, &ask) == 1 &&
          static_cast<std::uint64_t>(bid.Levels[0].Price) != bid.Levels[0].Qty)
        ++torn;
    }
  });
  for (std::uint64_t i = 1; i <= 20000; ++i) {
    auto m = QuoteMessage("SHFE|F|cu|2309", {{4, U(static_cast<double>(i))}, {11, i}, {17, U(static_cast<double>(i))}, {37, i}});
    adapter_->OnQuote(m.data(), static_cast<int>(m.size()));
  }
  // The reader loops until stop is set, so this has to come before the join.
  stop = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

TEST_F(AdapterTest, LinkReportsReachSubscribersAndTheLog) {
  Feed(2);
  Events events;
  // Registered after Feed, so the completion is missing from the expected events, though it is in
  // the log. The login is reported to subscribers as progress 12, between the connect and the
  // disconnect of link Q.
  adapter_->RegisterSpi(&events);
  korvane::TQuoteAddr addr{};
  adapter_->OpenAddr(&addr);
  adapter_->OnConnect();
  adapter_->OnLogin();
  adapter_->OnDisconnect();
  EXPECT_EQ(events.Seen(), (std::vector<std::string>{"connect Q", "progress 12", "disconnect Q"}));
  // Opening the address has to reach the source exactly once; the connect and login reports that
  // follow must not open it again.
  EXPECT_EQ(source_->opens, 1);
  // The log is read while the adapter is alive, so its lines must have been written out by now and
  // not only when it closes. The file name carries the source type, here CTP for type 2.
  std::ifstream log(adapter_->LogPath());
  std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(text.find("行情连接成功，开始认证"), std::string::npos);
  EXPECT_NE(text.find("OnInitComplete !!!"), std::string::npos);
  EXPECT_NE(adapter_->LogPath().find("/log/VornApi/VornApiCtp "), std::string::npos);
}

}  // namespace
}  // namespace marketfeed
