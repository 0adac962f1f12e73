// What the quote book's and base-data store's tests share: base-data files
// in a temporary folder, the quote book with its packets captured, quote and
// depth entries, spread definitions and time templates.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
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

namespace mftest {

namespace fs = std::filesystem;
using namespace korvane;
using marketfeed::TBaseStore;
using marketfeed::TQuoteBook;

// Builds the inputs of the quote book tests and catches what the book sends. The line builders
// make quoted base-data rows, StoreFolder puts them on disk, and each fixture's SetUp loads them
// into a store before it inserts the contracts. The book is built over that store with a send
// callback in place of a connection; in three of the four fixtures the callback records the
// contract codes of each packet. The byte builders append quote, depth and template records in the
// layout the parsers take, so one buffer can hold several records. Fields, offsets and record
// sizes here must change together with those parsers.
inline std::string Quoted(const std::vector<std::string>& fields) {
  std::string line;
  // The comma goes in front of each field but the first. Fields are written as they are, so none
  // may hold a double quote itself.
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? ",\"" : "\"") + fields[i] + "\"";
  return line + "\r\n";
}

// A commodity line: code, exchange, English name, tick, size, then the
// columns from 8 on as given (underlying kind, style, mode, ..., related,
// operators, ratios, quantities).
inline std::string Commodity(const std::string& code, const std::string& tick, const std::string& size = "10",
                             const std::string& kind = "", const std::vector<std::string>& related = {},
                             const std::vector<std::string>& ops = {}) {
  // The exchange is the code up to its first bar: "DCE|F|M" gives "DCE". These 14 fields are
  // columns 0 to 13, with the tick in column 5, the underlying kind in 8 and the size in 12.
  std::vector<std::string> f = {code, code.substr(0, code.find('|')), code, code, code, tick, "1", "1", kind, "", "C",
                                "", size, ""};
  // Always four related codes (columns 14 to 17) and three operators (18 to 20), padded with empty
  // fields so that later columns keep their places; extra entries are dropped.
  for (int i = 0; i < 4; ++i) f.push_back(i < static_cast<int>(related.size()) ? related[i] : "");
  for (int i = 0; i < 3; ++i) f.push_back(i < static_cast<int>(ops.size()) ? ops[i] : "");
  // Columns 21 to 28 stay empty here. SpreadCommodity fills the same eight with coefficients and
  // lots, so the currency is column 29 in both.
  for (int i = 0; i < 8; ++i) f.push_back("");
  f.push_back("CNY");
  return Quoted(f);
}

// Owns one temporary folder from construction to destruction. It must not be copied, as the first
// copy destroyed would remove the folder under the other.
class StoreFolder {
 public:
  StoreFolder() {
    // A writable array, because mkdtemp replaces the six X in place with the unique name it picks.
    char tmpl[] = "/tmp/marketfeed-book-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    fs::create_directories(root_ + "/config/BaseData");
  }
  ~StoreFolder() {
    // With an error code, remove_all reports a failed removal there and does not throw a
    // filesystem error out of the destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Replaces the whole file if it exists. The temporary stream closes at the end of the statement,
  // so the text is on disk before a LoadFiles that follows.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(root_ + "/config/BaseData/" + name, std::ios::binary) << text;
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

// One packet as the book sent it: its command and the contract codes of its records, in packet
// order.
struct Sent {
  std::uint16_t command;
  std::vector<std::string> codes;
};

class NullSpi : public IVQuoteDataSpi {
 public:
  // A null change marks a depth update and any other a quote update, so each call raises exactly
  // one of the two counters.
  void OnQuote(const TContract*, const TQuoteChange* change) override { quotes += change != nullptr; depths += change == nullptr; }
  int quotes = 0, depths = 0;
};

class QuoteBook : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("TalloAccessApi.Exchange.pub", Quoted({"ZCE", "z", "z", "z"}));
    // The option commodity names DCE|F|M as its underlying, and the spread commodity names it
    // twice, once for each leg.
    folder_.Write("TalloAccessApi.Commodity.pub", Commodity("DCE|F|M", "1") + Commodity("ZCE|F|SR", "1") +
                                                      Commodity("NYMEX|F|CL", "0.01") +
                                                      Commodity("SHFE|F|CU", "10", "5") +
                                                      Commodity("DCE|O|M", "0.5", "10", "F", {"DCE|F|M"}) +
                                                      Commodity("DCE|S|M", "1", "10", "", {"DCE|F|M", "DCE|F|M"}));
    store_.LoadFiles(folder_.root(), 0);
    for (const char* code : {"DCE|F|M|2309", "ZCE|F|SR|401", "NYMEX|F|CL|2309", "SHFE|F|CU|2309",
                             "DCE|O|M|2309C3000", "DCE|O|M|2309P3000"})
      store_.InsertContract(code);
    // Forty more futures, DCE|F|M|3000 to 3039. The first of them is also the second leg of
    // kSpread, so the range has to keep starting at 3000.
    for (int i = 0; i < 40; ++i) store_.InsertContract("DCE|F|M|" + std::to_string(3000 + i));
    // Comes after the inserts, so that the call and the put at strike 3000 are both in the store
    // when the options are built.
    store_.BuildOptions();
    book_.log = [this](const std::string& line) { logs_.push_back(line); };
  }
  // Stands in for the connection: checks a packet's shape, records it in sent_ and reports all its
  // bytes as sent.
  int Send(const std::vector<std::uint8_t>& packet) {
    marketfeed::TPacketHeader h;
    // Copied out, since a byte buffer promises no alignment for a header struct.
    std::memcpy(&h, packet.data(), sizeof h);
    Sent s{h.Command, {}};
    const std::uint16_t size = h.RecordSize, count = h.RecordCount;
    EXPECT_EQ(size, 51);
    // A packet of three codes is the header and 153 bytes. These are EXPECTs because an ASSERT
    // cannot be used in a function that returns a value, so the loop below still runs after a
    // mismatch.
    EXPECT_EQ(packet.size(), marketfeed::kPacketHeaderSize + 51u * count);
    for (int i = 0; i < count; ++i)
      s.codes.emplace_back(reinterpret_cast<const char*>(packet.data() + marketfeed::kPacketHeaderSize + 51 * i));
    sent_.push_back(s);
    return static_cast<int>(packet.size());
  }
  // Subscribes, or unsubscribes when `on` is false, through the same key layout and hands back the
  // book's own result.
  int Subscribe(std::vector<std::string> codes, IVQuoteDataSpi* spi, bool on = true) {
    // The book takes its keys as one contiguous block of 101-byte texts. A longer code is cut to
    // 100 characters and stays terminated.
    std::vector<char[101]> keys(codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) std::snprintf(keys[i], 101, "%s", codes[i].c_str());
    return on ? book_.Subscribe(keys.data(), static_cast<int>(codes.size()), spi)
              : book_.Unsubscribe(keys.data(), static_cast<int>(codes.size()), spi);
  }

  StoreFolder folder_;
  TBaseStore store_;
  std::vector<Sent> sent_;
  std::vector<std::string> logs_;
  // Declared last on purpose: the book refers to store_, and its callbacks write to sent_ and
  // logs_, so it has to be built after them and destroyed before them.
  TQuoteBook book_{store_, [this](const std::vector<std::uint8_t>& p) { return Send(p); }};
};

// A quote entry: code, stamp, items.
struct Item {
  // The field number also decides which of the two values below is used: AppendEntry writes qty
  // for a quantity field and price for every other kind.
  int id;
  double price;
  std::uint64_t qty;
};
inline void AppendEntry(std::vector<std::uint8_t>* b, const std::string& code, const std::vector<Item>& items,
                        std::uint64_t stamp = 20230601093000000ULL) {
  // The entry is a length byte, the code without a terminator, eight stamp bytes, an item count
  // and nine bytes for each item. "DCE|F|M|2309" with two items takes 1 + 12 + 8 + 1 + 18 = 40
  // bytes. Code length and item count must each fit in one byte.
  b->push_back(static_cast<std::uint8_t>(code.size()));
  b->insert(b->end(), code.begin(), code.end());
  const auto* s = reinterpret_cast<const std::uint8_t*>(&stamp);
  b->insert(b->end(), s, s + 8);
  b->push_back(static_cast<std::uint8_t>(items.size()));
  for (const Item& i : items) {
    b->push_back(static_cast<std::uint8_t>(i.id));
    std::uint8_t v[8];
    // Both kinds take eight bytes, so nothing in the entry tells them apart; the reader has to
    // know the kind from the field number.
    if (QuoteFieldKind(i.id) == kKindQuantity)
      std::memcpy(v, &i.qty, 8);
    else
      std::memcpy(v, &i.price, 8);
    b->insert(b->end(), v, v + 8);
  }
}

// One table row: the items quoted for a contract, then the field to look at, whether it is
// expected to be set, and its value.
struct FieldCase {
  const char* name;
  const char* code;
  std::vector<Item> items;
  int field;
  bool set;
  double value;
};

// A settings store that answers the quote settings record only (byte 13:
// the future-time filter's switch); `answers` false: no record.
class QuoteSettings final : public ISettingsStore {
 public:
  // Read at each call, so a test can switch it between two reads of the settings.
  std::uint8_t filter = 0;
  bool answers = true;
  bool GetBaseQuoteCfg(void* out82) override {
    // Without a record the caller's buffer is left untouched.
    if (!answers) return false;
    // The caller's buffer must hold 82 bytes. All settings but the filter switch read as zero.
    std::memset(out82, 0, 82);
    static_cast<std::uint8_t*>(out82)[13] = filter;
    return true;
  }
  // From here on each method answers that there is nothing: false, zero, or an output left
  // unwritten.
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
inline std::uint64_t LocalStamp(std::time_t t, int ms) {
  std::tm tm{};
  // Follows the time zone of the process, so a stamp compares only with clock readings taken in
  // the same zone.
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &tm);
  // 2023-06-01 09:30:00 with ms 5 gives 20230601093000 * 1000 + 5 = 20230601093000005. ms must
  // stay within 0 to 999, or it runs into the seconds.
  return std::stoull(text) * 1000 + static_cast<std::uint64_t>(ms);
}

// Depth items: op-and-side, level, and for insert/replace quantity and price.
inline void AppendDepth(std::vector<std::uint8_t>* b, const std::string& code,
                        const std::vector<std::tuple<int, int, std::uint64_t, double>>& items) {
  // The items are laid out aside first, because their total size stands in front of them in the
  // entry.
  std::vector<std::uint8_t> bytes;
  for (const auto& [op, level, qty, price] : items) {
    bytes.push_back(static_cast<std::uint8_t>(op));
    bytes.push_back(static_cast<std::uint8_t>(level));
    // The low four bits hold the operation. 0 and 1 carry quantity and price, 18 bytes in all;
    // other operations are just the two bytes above, and their quantity and price in the tuple are
    // ignored.
    if ((op & 0x0F) <= 1) {
      const auto* q = reinterpret_cast<const std::uint8_t*>(&qty);
      const auto* p = reinterpret_cast<const std::uint8_t*>(&price);
      bytes.insert(bytes.end(), q, q + 8);
      bytes.insert(bytes.end(), p, p + 8);
    }
  }
  b->push_back(static_cast<std::uint8_t>(code.size()));
  b->insert(b->end(), code.begin(), code.end());
  // Eight zero bytes stand where AppendEntry writes its stamp.
  b->insert(b->end(), 8, 0);
  // The size goes low byte first: 300 bytes are written as 44, then 1 (1 * 256 + 44). It covers
  // the items only, not the code, the stamp or the counts.
  b->push_back(static_cast<std::uint8_t>(bytes.size()));
  b->push_back(static_cast<std::uint8_t>(bytes.size() >> 8));
  b->push_back(static_cast<std::uint8_t>(items.size()));
  b->insert(b->end(), bytes.begin(), bytes.end());
}

// Template records: number, time HHMMSSmmm, kind, day.
inline std::vector<std::uint8_t> TemplateRecords(
    const std::vector<std::tuple<std::string, std::uint32_t, char, char>>& rows) {
  std::vector<std::uint8_t> b;
  for (const auto& [number, time, kind, day] : rows) {
    // 17 bytes: the number in bytes 0 to 10, the time in 11 to 14, then kind and day. A number
    // over 11 characters would run into the time; a shorter one is padded with zeros.
    std::uint8_t r[17] = {};
    std::memcpy(r, number.data(), number.size());
    std::memcpy(r + 11, &time, 4);
    r[15] = static_cast<std::uint8_t>(kind);
    r[16] = static_cast<std::uint8_t>(day);
    b.insert(b.end(), r, r + 17);
  }
  return b;
}

inline std::vector<std::uint8_t> Relation(const std::string& code, const std::string& number, std::uint32_t first = 0,
                                          std::uint32_t last = 0) {
  // A nonzero `first` selects the 40-byte form with two more values at the end. With `first` zero
  // the record has 32 bytes and `last` is ignored. Records joined in one buffer need the same
  // form, as one record size is passed for all of them.
  std::vector<std::uint8_t> r(first ? 40 : 32, 0);
  std::memcpy(r.data(), code.data(), code.size());
  // The code has bytes 0 to 20 to itself and the template number starts at 21, so a code may have
  // at most 21 characters.
  std::memcpy(r.data() + 21, number.data(), number.size());
  if (first) {
    std::memcpy(r.data() + 32, &first, 4);
    std::memcpy(r.data() + 36, &last, 4);
  }
  return r;
}

using marketfeed::SpreadTokens;

// Tokenizing and evaluation have separate flags, so a row can describe a formula that tokenizes
// and still fails to evaluate.
struct FormulaCase {
  const char* formula;
  bool tokens;     // tokenizing succeeds
  bool evaluates;  // evaluation succeeds with the legs below
  double result;
};

// Records what the spread subscribers receive.
class SpreadSpi : public IVQuoteDataSpi {
 public:
  void OnSpreadQuote(const void* spread, const TQuoteChange* change) override {
    // The same pointer is read twice, as a detail struct for the snapshot and as raw bytes for the
    // key text.
    const auto* d = static_cast<const TContractDetail*>(spread);
    codes.emplace_back(static_cast<const char*>(spread) + 51);  // the key text at byte 51
    // A failure leaves the callback here, with the code already recorded but `last` and `changed`
    // still from the call before.
    ASSERT_NE(d->Snapshot, nullptr);
    // The snapshot is copied, so tests can check it after the callback has returned. `last` and
    // `changed` hold the latest call only, while `codes` grows with each one.
    last = *d->Snapshot;
    changed.clear();
    // `change` must not be null here, unlike in NullSpi, where null stands for a depth update.
    for (int i = 0; i < change->Count; ++i) changed.push_back(change->Items[i].FieldId);
  }
  std::vector<std::string> codes;
  std::vector<int> changed;
  TQuoteSnapshot last{};
};

// Reads the field's eight bytes as a double without looking at whether the field is set, so `id`
// must name a price field and a test checks the set flag itself.
inline double Price(const TQuoteSnapshot& s, int id) {
  double v;
  std::memcpy(&v, s.Fields[id].Value, 8);
  return v;
}
// The integer counterpart of Price. The bytes are not converted: a price of 1.0 read this way
// gives 4607182418800017408.
inline std::uint64_t Qty(const TQuoteSnapshot& s, int id) {
  std::uint64_t v;
  std::memcpy(&v, s.Fields[id].Value, 8);
  return v;
}

inline TSelfSpread Definition(const std::string& formula, const std::vector<std::string>& legs,
                              const std::vector<std::uint64_t>& qty = {}, const std::string& directions = "BSBB") {
  TSelfSpread d{};
  std::snprintf(d.Name, sizeof d.Name, "%s", "calendar");
  // A definition has room for four legs. A leg without an entry in `qty` gets ratio 1, and
  // `directions` needs one character for each leg; by default the second leg is sold and the
  // others are bought.
  for (std::size_t j = 0; j < legs.size() && j < 4; ++j) {
    std::snprintf(d.LegNo[j], 101, "%s", legs[j].c_str());
    d.LegRatio[j] = j < qty.size() ? qty[j] : 1;
    d.LegDirect[j] = directions[j];
  }
  // Matches the legs filled above as long as at most four are given.
  d.LegCount = legs.size();
  d.Precision = 1;
  std::snprintf(d.Formula, sizeof d.Formula, "%s", formula.c_str());
  return d;
}

// The first two legs' codes joined by "-". Both contracts are inserted by the QuoteBook fixture.
inline constexpr char kSpread[] = "DCE|F|M|2309-DCE|F|M|3000";

inline korvane::TCommodityMapping Mapping(const char* from, const char* to, double ratio) {
  korvane::TCommodityMapping m{};
  // Codes too long for their field are cut and stay terminated; the fields not set here are zero.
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
    // With these values the strike of 2306C2700 becomes 2700 * 0.001 = 2.7, written with one
    // integer digit and four digits in all as "2.700".
    scale.Multiplier = 0.001;
    scale.IntegerDigits = 1;
    scale.TotalDigits = 4;
    maps_.SetStrikeScales({scale});
    folder_.Write("TalloAccessApi.Commodity.pub",
                  Commodity("SSE|F|XM", "0.5", "100") + Commodity("SSE|T|FUNDS", "0.001") +
                      Commodity("SSE|O|X", "0.0001", "10000", "S", {"SSE|T|FUNDS|510050"}));
    // The maps are already filled and reach the store before it loads the files, so the mappings
    // are in place for the load and for the inserts below.
    store_.SetCodeMaps(&maps_);
    store_.LoadFiles(folder_.root(), 0);
    // Server codes enter through the maps only; the store gets the local codes that AddServerCode
    // returns, which may be several for one server code.
    for (const char* server : {"SSE|F|XM|2309", "SSE|T|FUNDS|510050", "SSE|O|X|2306C2700"})
      for (const std::string& local : maps_.AddServerCode(server)) store_.InsertContract(local);
    store_.BuildOptions();
    book_.SetCodeMaps(&maps_);
  }
  StoreFolder folder_;
  marketfeed::TCodeMaps maps_;
  TBaseStore store_;
  std::vector<std::string> sent_;
  // Keeps only the codes, in one flat list over all packets; unlike QuoteBook's Send it records no
  // command and checks no sizes.
  TQuoteBook book_{store_, [this](const std::vector<std::uint8_t>& p) {
                     marketfeed::TPacketHeader h;
                     std::memcpy(&h, p.data(), sizeof h);
                     for (int i = 0; i < h.RecordCount; ++i)
                       sent_.emplace_back(reinterpret_cast<const char*>(p.data() + marketfeed::kPacketHeaderSize + 51 * i));
                     return static_cast<int>(p.size());
                   }};
};

// A spread commodity line with its legs, operators (one character a leg
// after A), coefficients and lots.
inline std::string SpreadCommodity(const std::string& code, const std::vector<std::string>& legs, const std::string& op,
                                   const std::vector<std::string>& ratios, const std::vector<std::string>& lots) {
  // Same column order as Commodity, but the exchange is always "SPD" and tick and size are fixed
  // at 1 and 10.
  std::vector<std::string> f = {code, "SPD", code, code, code, "1", "1", "1", "", "", "C", "", "10", ""};
  for (int i = 0; i < 4; ++i) f.push_back(i < static_cast<int>(legs.size()) ? legs[i] : "");
  // One operator for each character: "-+" gives "-", "+" and an empty field. Characters after the
  // third are dropped.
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
    // The local name is the leg codes joined by "-". Coefficients 1 and 0.5 add "[1:0.5]", while
    // the lots 1:2 of the calendar spread leave no mark. The third code gets its name although
    // DCE|F|A|2312 was never inserted.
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
    // A spread listed by DCE itself is no SPD code, although its commodity is a spread too.
    EXPECT_FALSE(store_.IsServerSpdCode("DCE|S|A|2305|2309"));
    EXPECT_EQ(store_.AddSpdCode("SPD|s|A|2305"), "");  // no second month
    store_.BuildExchangeSpreads();
    // The pairs come as local then server, while AddAlias takes the server code first; swapping
    // them would alias the wrong way round.
    for (const auto& [local, server] : store_.ResolveSpdSpreads()) {
      EXPECT_TRUE(maps_.AddAlias(server, local));
      resolved_.push_back(local);
    }
    book_.SetCodeMaps(&maps_);
  }
  static constexpr const char* kCalendar = "DCE|F|A|2305-DCE|F|A|2309";
  static constexpr const char* kRatio = "DCE|F|A|2309-DCE|F|B|2309[1:0.5]";
  // Feeds one entry through the book's parser, as a received packet body would be. Every quote
  // made this way carries AppendEntry's default stamp.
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

inline TRateLeg RateLeg(const char* spread, const char* rate, std::uint8_t leg) {
  TRateLeg r{};
  // Copying one byte less than the field into a zeroed struct keeps the text terminated.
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
    // The leg index counts from 0. RX names index 2 in a spread of two legs, R4 has all four legs
    // taken, so none is free for the rate, and index 4 of BAD lies past the last leg.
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
    // Only the SPOT contract exists for USDCNY, so the commodity alone determines the rate
    // contract; EURCNY has SPOT and 1M, so for RZ it does not. SetUp registers no SPD code, which
    // leaves that to each test.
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
  // Packets are dropped and reported as sent in full; this fixture keeps no list of them.
  TQuoteBook book_{store_, [](const std::vector<std::uint8_t>& p) { return static_cast<int>(p.size()); }};
};

// DCE|F|M trades 21:00-23:00, 09:00-10:15 and 10:30-11:30; ZCE|F|SR 09:00-11:30
// and 21:00-22:00: together 21:00-22:00, 09:00-10:15 and 10:30-11:30, in M's order.
inline void LoadSpreadTemplates(marketfeed::TTimeTemplates* t) {
  // Kind '3' stands at each session start, '4' at the 10:15 pause and '5' at a close; day '0'
  // marks the evening session and '1' the daytime. Times before 10:00 are written without the
  // leading zero, which would make the literal octal.
  const auto records = TemplateRecords({{"M", 210000000, '3', '0'}, {"M", 230000000, '5', '0'},
                                        {"M", 90000000, '3', '1'}, {"M", 101500000, '4', '1'},
                                        {"M", 103000000, '3', '1'}, {"M", 113000000, '5', '1'},
                                        {"SR", 90000000, '3', '1'}, {"SR", 113000000, '5', '1'},
                                        {"SR", 210000000, '3', '0'}, {"SR", 220000000, '5', '0'}});
  // The 10 is the number of rows above and must follow them. A failed ASSERT leaves only this
  // helper, and the calling test goes on.
  ASSERT_TRUE(t->OnTemplates(records.data(), records.size(), 10, 17));
  std::vector<std::uint8_t> rel = Relation("DCE|F|M", "M");
  const auto sr = Relation("ZCE|F|SR", "SR");
  // Two relations in the short form, which is why the call below passes 2 records of 32 bytes.
  rel.insert(rel.end(), sr.begin(), sr.end());
  ASSERT_TRUE(t->OnCommodityTemplates(rel.data(), rel.size(), 2, 32));
  // Comes last, once both the templates and the commodities that use them are in.
  t->Build();
}

}  // namespace mftest
