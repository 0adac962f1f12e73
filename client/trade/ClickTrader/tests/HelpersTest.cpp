// Price texts, contract keys, splitting, patterns, the record container and
// the records that cross plug-ins and pipes.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "ClickTraderFixture.h"
#include "Helpers.h"
#include "KitContractKey.h"
#include "MatchPattern.h"
#include "korvane/ClickTraderApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/DataContainer.h"
#include "korvane/SharedServicesApi.h"
#include "korvane/TradeRequestRecords.h"

namespace clicktest {
namespace {

using clicktrader::PriceToText;
using clicktrader::TPriceFormat;

TEST(PriceText, FractionsAndDecimals) {
  TPriceFormat quarters;
  quarters.fraction = 1;
  quarters.denominator = 4;
  TPriceFormat decimals;
  decimals.denominator = 2;
  struct Case {
    double price;
    const TPriceFormat* format;
    bool withDenominator;
    const char* text;
  };
  const Case cases[] = {
      {3.25, &quarters, true, "3+1/4"},  {0.5, &quarters, true, "0+2/4"},   {-1.25, &quarters, true, "-1-1/4"},
      {3.25, &quarters, false, "3+1"},   {-1.25, &quarters, false, "-1-1"}, {2.0, &quarters, true, "2+0/4"},
      // Between -1 and 0 the sign stays on the text.
      {-0.5, &quarters, true, "-0-2/4"}, {3.256, &decimals, true, "3.26"},  {-7.0, &decimals, false, "-7.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(PriceToText(c.price, *c.format, c.withDenominator), c.text) << c.price;
}

// The type letter decides how the fourth part is read. A pair "ZCE|M|SR|505" with one code gets it
// in both contract fields, and equal codes are written once on the way back. For type T the fourth
// part is parsed but dropped from the text, so that round trip is not lossless. An option code
// such as "2505C3000" is divided into contract, flag and strike, then joined again.
TEST(ContractKeys, TextsParseAndFormatByType) {
  using korvane::common::ContractKeyToText;
  struct Case {
    const char* text;
    char type;
    const char* contract1;
    const char* contract2;
    char flag1;
    const char* back;
  };
  const Case cases[] = {
      {"SHFE|F|cu|2501", 'F', "2501", "", 'N', "SHFE|F|cu|2501"},
      {"ZCE|M|SR|505|509", 'M', "505", "509", 'N', "ZCE|M|SR|505|509"},
      {"ZCE|M|SR|505", 'M', "505", "505", 'N', "ZCE|M|SR|505"},
      {"SSE|T|600000|X", 'T', "X", "", 'N', "SSE|T|600000|"},
      {"DCE|O|m|2505C3000", 'O', "2505", "", 'C', "DCE|O|m|2505C3000"},
      {"DCE|S|m|2505|2509", 'S', "2505", "2509", 'N', "DCE|S|m|2505|2509"},
      {"CFFEX|J|IF|2501", 'J', "2501", "2501", 'N', "Unknown Contract:J"},  // no text form of its own
      {"X|R|c|2505C3000|2509", 'R', "2505", "2509", 'C', ""},
      {"X|Q|c|1", 'Q', "", "", 'N', "Unknown Contract:Q"},
      {"A|F", 'N', "", "", 'N', "Unknown Contract:N"},
  };
  for (const Case& c : cases) {
    korvane::TContractKey key;
    // The fill makes a field the parser leaves alone show up as 0x55 bytes, so an expected empty
    // string or 'N' has to be written by the parser itself.
    std::memset(&key, 0x55, sizeof key);
    korvane::common::ContractTextToKey(c.text, key);
    EXPECT_EQ(key.CommodityType, c.type) << c.text;
    EXPECT_STREQ(key.ContractNo1, c.contract1) << c.text;
    EXPECT_STREQ(key.ContractNo2, c.contract2) << c.text;
    EXPECT_EQ(key.CallOrPutFlag1, c.flag1) << c.text;
    EXPECT_EQ(ContractKeyToText(key), c.back) << c.text;
  }
  // A text of two parts is too short for a key: the type becomes 'N' and the exchange stays empty
  // although the text names A. ContractTypeOf gives the same 'N' without a key being built.
  korvane::TContractKey two;
  korvane::common::ContractTextToKey("A|F", two);
  EXPECT_EQ(two.ExchangeNo[0], '\0');
  EXPECT_EQ(two.CallOrPutFlag2, 'N');
  EXPECT_EQ(korvane::common::ContractTypeOf("A|F"), 'N');
  EXPECT_EQ(korvane::common::ContractTypeOf("SHFE|F|cu|2501"), 'F');
}

// In "C2505P3000" both letters could mark an option. The later one, P, divides the text, so the
// contract is "C2505" and the strike "3000"; a split at the first letter would leave the contract
// empty.
TEST(ContractKeys, OptionLegsSplitAtTheLaterLetter) {
  struct Case {
    const char* text;
    bool split;
    const char* contract;
    char flag;
    const char* strike;
  };
  const Case cases[] = {{"2505C3000", true, "2505", 'C', "3000"},
                        {"C2505P3000", true, "C2505", 'P', "3000"},
                        {"2505P3000", true, "2505", 'P', "3000"},
                        {"2505", false, "keep", 'k', "keep"}};
  for (const Case& c : cases) {
    // These start values are what the row without an option letter must still hold afterwards: a
    // failed split returns false and leaves the three outputs as they were.
    char contract[11] = "keep", strike[11] = "keep";
    char flag = 'k';
    EXPECT_EQ(korvane::common::SplitOptionText(c.text, contract, flag, strike), c.split) << c.text;
    EXPECT_STREQ(contract, c.contract) << c.text;
    EXPECT_EQ(flag, c.flag) << c.text;
    EXPECT_STREQ(strike, c.strike) << c.text;
  }
}

// The splitters differ at the end of a text. SplitByBar keeps empty pieces at the start and in the
// middle but adds none after a closing bar, so "A||B|" gives three pieces. SplitString keeps the
// last empty piece, so "a;b;" gives three as well, with "" at the end.
TEST(Splitting, BarsSemicolonsAndLines) {
  using V = std::vector<std::string>;
  EXPECT_EQ(korvane::common::SplitByBar("A||B|"), (V{"A", "", "B"}));
  EXPECT_EQ(korvane::common::SplitByBar("|A"), (V{"", "A"}));
  EXPECT_TRUE(korvane::common::SplitByBar("").empty());
  EXPECT_EQ(korvane::common::SplitLines(L"a\nb"), (std::vector<std::wstring>{L"a", L"b"}));
  V parts;
  clicktrader::SplitString("a;b;", ';', parts);
  EXPECT_EQ(parts, (V{"a", "b", ""}));
  // The vector still holds the three pieces of the call before, so the result {"ab"} shows that
  // SplitString replaces its output and does not append to it.
  clicktrader::SplitString("ab", ';', parts);
  EXPECT_EQ(parts, V{"ab"});
  korvane::common::TCommodityKey commodity;
  // A full contract text is accepted where a commodity is wanted: the first three parts fill the
  // key and the month 2501 is left out.
  korvane::common::CommodityTextToKey("SHFE|F|cu|2501", commodity);
  EXPECT_STREQ(commodity.ExchangeNo, "SHFE");
  EXPECT_EQ(commodity.CommodityType, 'F');
  EXPECT_STREQ(commodity.CommodityNo, "cu");
}

TEST(Patterns, WholeTextMatch) {
  using korvane::kit::MatchPattern;
  EXPECT_TRUE(MatchPattern("^[0-9]{1,6}$", "123456"));
  EXPECT_FALSE(MatchPattern("^[0-9]{1,6}$", "1234567"));
  EXPECT_FALSE(MatchPattern("[0-9]+", "12a"));  // the whole text must match
  // The wide overload is used here. Each part of this pattern is optional, so it also fits
  // half-typed numbers such as a lone minus sign.
  EXPECT_TRUE(MatchPattern(L"^-?[0-9]*\\.?[0-9]*$", L"-12.5"));
  EXPECT_FALSE(MatchPattern("([", "x"));  // a broken pattern matches nothing
}

// Entries are told apart by address, not by value: a, b and c all hold 0 and still count as three.
// Adding &a again changes neither the count nor its first position.
TEST(Container, KeepsEachPointerOnceInOrder) {
  korvane::TContainer list;
  int a = 0, b = 0, c = 0;
  list.Reserve(8);
  list.Add(&a);
  list.Add(&b);
  list.Add(&a);
  list.Add(&c);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.At(0), &a);
  EXPECT_EQ(list.At(1), &b);
  EXPECT_EQ(list.At(2), &c);
  int absent = 0;
  // Removing a pointer that is not in the list does nothing.
  list.Remove(&absent);
  EXPECT_EQ(list.Count(), 3);
  list.Remove(&b);
  EXPECT_EQ(list.At(1), &c);
  // Two entries are left after the removal, so index 2 is one past the end, and At throws there
  // instead of returning null.
  EXPECT_THROW(list.At(2), std::out_of_range);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

// ---- List entries ------------------------------------------------------------------

// Hand-made ClientLink records: commodities by key, contracts by code.
class ListRecords {
 public:
  // A key's record is made on first use and returned again afterwards, so contracts of one
  // commodity share one record, and changes such as the Related legs set below are seen through
  // each of them. The map owns the records; the pointers last as long as this object. CommodityNo
  // takes the whole key, such as "DCE|F|m".
  korvane::TCommodityEntry* Commodity(const char* key) {
    auto& c = commodities_[key];
    if (!c) {
      c = std::make_unique<korvane::TCommodityEntry>();
      // Zeroing first gives null Related pointers and a terminated string: strncpy copies at most
      // size - 1 bytes, so the last byte stays zero and a longer key is cut.
      std::memset(c.get(), 0, sizeof *c);
      std::strncpy(c->Core.CommodityNo, key, sizeof c->Core.CommodityNo - 1);
    }
    return c.get();
  }
  // Unlike Commodity, each call makes a new record, even for a code used before. The vector holds
  // owning pointers, so its growth moves those and not the records, and pointers handed out
  // earlier stay valid.
  korvane::TContractEntry* Contract(const char* code, const char* commodity) {
    contracts_.push_back(std::make_unique<korvane::TContractEntry>());
    korvane::TContractEntry* c = contracts_.back().get();
    std::memset(c, 0, sizeof *c);
    c->Commodity = Commodity(commodity);
    std::strncpy(c->ContractNo, code, sizeof c->ContractNo - 1);
    return c;
  }

 private:
  std::map<std::string, std::unique_ptr<korvane::TCommodityEntry>> commodities_;
  std::vector<std::unique_ptr<korvane::TContractEntry>> contracts_;
};

// The key is the commodity's number, a '$' and a letter that ranks the type: "DCE|F|m" gives "m$C"
// and "DCE|O|m" gives "m$F". Types without a rank (T, Z and J here) leave the key untouched, so a
// caller must have set it beforehand.
TEST(ListEntries, CommoditySortKeysByTypeLetter) {
  ListRecords records;
  struct Case {
    const char* commodity;
    const char* key;  // "" where the key stays as it was ("kept")
  };
  const Case cases[] = {
      {"DCE|F|m", "m$C"},    {"DCE|O|m", "m$F"},      {"ZCE|P|SR", "SR$A"},      {"SHFE|Y|au", "au$B"},
      {"DCE|S|m", "m$D"},    {"ZCE|M|SR&CF", "SR&CF$E"}, {"DCE|U|m", "m$G"},     {"DCE|E|m", "m$H"},
      {"DCE|D|m", "m$I"},    {"DCE|G|m", "m$J"},      {"SSE|T|600000", "kept"}, {"CFFEX|Z|IF", "kept"},
      {"CFFEX|J|IF", "kept"},
  };
  for (const Case& c : cases) {
    clicktrader::TCommodityListEntry entry;
    entry.commodity = records.Commodity(c.commodity);
    std::strcpy(entry.sortKey, "kept");
    clicktrader::FormatIdKey(entry);
    EXPECT_STREQ(entry.sortKey, c.key) << c.commodity;
  }
  // Futures before options of the same number.
  clicktrader::TCommodityListEntry futures{records.Commodity("DCE|F|m")}, options{records.Commodity("DCE|O|m")};
  clicktrader::FormatIdKey(futures);
  clicktrader::FormatIdKey(options);
  // strcmp compares "m$C" with "m$F": the numbers are equal, so the rank letter decides.
  EXPECT_LT(std::strcmp(futures.sortKey, options.sortKey), 0);
}

TEST(ListEntries, ContractTextsAndSortKeysByType) {
  ListRecords records;
  korvane::TCommodityEntry* pair = records.Commodity("ZCE|M|SR&CF");
  // A pair's sort key is built from the keys of its two legs, so both pointers have to be set
  // before formatting. "DCE|M|a&m" below gets none, and its key comes out empty.
  pair->Related[0] = records.Commodity("ZCE|F|SR");
  pair->Related[1] = records.Commodity("ZCE|F|CF");
  struct Case {
    const korvane::TContractEntry* contract;
    const char* sortKey;
    const char* codeText;
    const char* displayText;
  };
  // A sort key opens with a number for the type (65 for P, 67 for F, 68 for S, 69 for M), followed
  // by the commodity and months joined with '$'. The display texts keep the bar between the months
  // of a pair, "401|405", but put a slash between those of a spread, "2309/2401".
  const Case cases[] = {
      {records.Contract("SHFE|F|cu|2309", "SHFE|F|cu"), "67$cu$2309", "cu 2309", "SHFE cu 2309"},
      {records.Contract("ZCE|M|SR&CF|401|405", "ZCE|M|SR&CF"), "69$ZCE|F|SR$ZCE|F|CF$401$405", "SR&CF 401|405",
       "ZCE SR&CF 401|405"},
      {records.Contract("ZCE|M|SR&CF|401", "ZCE|M|SR&CF"), "69$ZCE|F|SR$ZCE|F|CF$401", "SR&CF 401", "ZCE SR&CF 401"},
      // Unknown legs: the texts without a sort key.
      {records.Contract("DCE|M|a&m|2309", "DCE|M|a&m"), "", "a&m 2309", "DCE a&m 2309"},
      // A spot contract's key keeps no month: the texts end at the commodity.
      {records.Contract("SGE|P|Au(T+D)|0", "SGE|P|Au(T+D)"), "65$Au(T+D)", "Au(T+D) ", "SGE Au(T+D) "},
      {records.Contract("DCE|S|m|2309|2401", "DCE|S|m"), "68$m$2309$2401", "m 2309/2401", "DCE m 2309/2401"},
      {records.Contract("DCE|O|m|2309C3000", "DCE|O|m"), "", "", ""},
  };
  std::vector<clicktrader::TContractListItem> items;
  for (const Case& c : cases) {
    clicktrader::TContractListItem item;
    item.contract = c.contract;
    std::strcpy(item.codeText, "old");  // other types clear every text
    // The rows for the unknown pair and the option expect an empty key, so the formatter has to
    // clear this old value as well.
    std::strcpy(item.sortKey, "old");
    clicktrader::FormatContractItem(item);
    EXPECT_STREQ(item.sortKey, c.sortKey) << c.contract->ContractNo;
    EXPECT_STREQ(item.codeText, c.codeText) << c.contract->ContractNo;
    EXPECT_STREQ(item.displayText, c.displayText) << c.contract->ContractNo;
    items.push_back(item);
  }
  // Spot contracts first, then futures, spreads of one commodity, then pairs.
  std::stable_sort(items.begin(), items.end(), clicktrader::ContractItemBefore);
  // Items without a sort key are left out, so the expected order covers just the five that have
  // one. The pair with the single month 401 comes before 401|405, whose key continues where the
  // shorter one ends.
  std::vector<std::string> order;
  for (const auto& item : items)
    if (item.sortKey[0] != '\0') order.push_back(item.contract->ContractNo);
  EXPECT_EQ(order, (std::vector<std::string>{"SGE|P|Au(T+D)|0", "SHFE|F|cu|2309", "DCE|S|m|2309|2401",
                                             "ZCE|M|SR&CF|401", "ZCE|M|SR&CF|401|405"}));
}

// ---- Records (golden bytes) ------------------------------------------------------

template <class T>
const std::uint8_t* Bytes(const T& record) {
  // The pointer looks into the record itself and copies nothing, so it is valid only while the
  // record lives.
  return reinterpret_cast<const std::uint8_t*>(&record);
}

// These records cross plug-ins and pipes as raw bytes, so the offsets are a contract: inserting,
// resizing or reordering a field, or changing the packing, shifts what the other side reads. Each
// number below is the offset of the field set above.
TEST(Records, OrderRequestAndAnswerLayouts) {
  korvane::TOrderInsertExRsp answer{};
  std::strcpy(answer.Request.Insert.ContractNo, "SHFE|F|cu|2501");
  answer.Request.Insert.Direct = 'B';
  answer.Request.Insert.OrderPrice = 1.5;
  answer.Request.SendFlags = 0x30;
  answer.Result = 2;
  std::strcpy(answer.Text, "ok");
  const std::uint8_t* b = Bytes(answer);
  EXPECT_EQ(std::memcmp(b + 42, "SHFE|F|cu|2501", 14), 0);
  EXPECT_EQ(b[167], 'B');
  double price;
  // Offset 170 is not a multiple of 8, so the double is copied out instead of being read through a
  // cast pointer.
  std::memcpy(&price, b + 170, 8);
  EXPECT_EQ(price, 1.5);
  EXPECT_EQ(b[361], 0x30);
  EXPECT_EQ(b[437], 2);
  // Comparing three bytes takes in the terminator after "ok". The text starts four bytes after
  // Result, which begins at 437.
  EXPECT_EQ(std::memcmp(b + 441, "ok", 3), 0);
}

TEST(Records, ContractDataAndNoticeLayouts) {
  korvane::TContractData data{};
  std::strcpy(data.Key.Tag, "T1");
  std::strcpy(data.Key.ContractNo, "DCE|F|m|2505");
  data.Key.Hedge = 'T';
  // A flagged value is stored as a flag byte with the value directly after it: the flag of Last is
  // at 183 and its price at 184.
  data.Last = {1, 3050.0};
  data.AskQty = {1, 12};
  data.LongQty = 7;
  data.BidDepth[1] = {3049.0, 5};
  data.AskDepth[9] = {3060.0, 9};
  data.References[0] = {1, 10.5};
  const std::uint8_t* b = Bytes(data);
  EXPECT_EQ(std::memcmp(b + 63, "DCE|F|m|2505", 12), 0);
  EXPECT_EQ(b[164], 'T');
  EXPECT_EQ(b[183], 1);
  double v;
  std::memcpy(&v, b + 184, 8);
  EXPECT_EQ(v, 3050.0);
  EXPECT_EQ(b[229], 12);
  EXPECT_EQ(b[237], 7);
  // Depth levels are 16 bytes apart with the quantity 8 bytes after the price, so BidDepth[1]
  // starts at 350 + 16 = 366 and its quantity is at 374. The ask side starts at 510, which is 350
  // + 10 * 16, right after ten bid levels.
  std::memcpy(&v, b + 350 + 16, 8);
  EXPECT_EQ(v, 3049.0);
  EXPECT_EQ(b[350 + 16 + 8], 5);
  std::memcpy(&v, b + 510 + 9 * 16, 8);
  EXPECT_EQ(v, 3060.0);
  std::memcpy(&v, b + 687, 8);
  EXPECT_EQ(v, 10.5);

  korvane::TOrderNotice notice{};
  notice.Number = 0x01020304;
  notice.Kind = 'F';
  notice.Direct = 'S';
  notice.SecondPrice = 2.0;
  const std::uint8_t* n = Bytes(notice);
  // The low byte of 0x01020304 comes first, so the number is stored in little-endian order.
  EXPECT_EQ(n[164], 4);
  EXPECT_EQ(n[172], 'F');
  EXPECT_EQ(n[182], 'S');
  std::memcpy(&v, n + 187, 8);
  EXPECT_EQ(v, 2.0);

  korvane::TGridClickRec click{};
  click.kind = 2;
  click.direction = 'S';
  click.last = {1, 99.5};
  const std::uint8_t* g = Bytes(click);
  EXPECT_EQ(g[0], 2);
  EXPECT_EQ(g[4], 'S');
  EXPECT_EQ(g[31], 1);
  std::memcpy(&v, g + 32, 8);
  EXPECT_EQ(v, 99.5);
}

// The number picks the field: 4 is the last price, 17 the bid, 19 the ask, 9 the upper limit and
// 18 the bid quantity. Number 5 matches nothing that was set here and gives 0, so a caller cannot
// tell a missing value from a price of zero.
TEST_F(ClickTraderTest, QuoteFieldsComeOnlyFromTheContractsOwnRecord) {
  Start();
  link_.AddContract("DCE|F|m|2505", 'F');
  const korvane::TContractEntry* contract = nullptr;
  ASSERT_EQ(link_.Api()->GetContracts("", "DCE|F|m|2505", &contract, 1, false), 1);
  korvane::TContractData data{};
  std::strcpy(data.Key.ContractNo, "DCE|F|m|2505");
  data.Last = {1, 10.0};
  data.Bid = {1, 9.0};
  data.Ask = {1, 11.0};
  data.LimitUp = {1, 20.0};
  data.BidQty = {1, 3};
  EXPECT_EQ(clicktrader::GetQuotePrice(contract, &data, 4), 10.0);
  EXPECT_EQ(clicktrader::GetQuotePrice(contract, &data, 17), 9.0);
  EXPECT_EQ(clicktrader::GetQuotePrice(contract, &data, 19), 11.0);
  EXPECT_EQ(clicktrader::GetQuotePrice(contract, &data, 9), 20.0);
  EXPECT_EQ(clicktrader::GetQuotePrice(contract, &data, 5), 0.0);
  EXPECT_EQ(clicktrader::GetQuoteField(contract, &data, 18), 3);
  // The record still holds a last price of 10, but its key now names another month, so the lookup
  // for 2505 answers 0 and does not show a foreign price.
  std::strcpy(data.Key.ContractNo, "DCE|F|m|2509");
  EXPECT_EQ(clicktrader::GetQuotePrice(contract, &data, 4), 0.0);
  // The result is the commodity's record, not the contract's. An unknown month therefore still
  // finds its commodity, while a text too short to name one gives null.
  EXPECT_EQ(clicktrader::FindContractByText("DCE|F|m|2505"), contract->Commodity);
  EXPECT_EQ(clicktrader::FindContractByText("DCE|F|m|2601"), contract->Commodity);  // by its commodity
  EXPECT_EQ(clicktrader::FindContractByText("DCE|F"), nullptr);
}

// The virtual code "DCE|Z|m|MAIN" points at 2509, so that contract alone is the main one. 2505 is
// just as well known and of the same commodity, but nothing maps to it.
TEST_F(ClickTraderTest, MainContractsAreThoseTheMainCodeMapsTo) {
  Start();
  link_.AddContract("DCE|F|m|2505", 'F');
  link_.AddContract("DCE|F|m|2509", 'F');
  link_.SetVirtual("DCE|Z|m|MAIN", "DCE|F|m|2509");
  EXPECT_TRUE(clicktrader::IsMainContract("DCE|F|m|2509"));
  EXPECT_FALSE(clicktrader::IsMainContract("DCE|F|m|2505"));
  EXPECT_FALSE(clicktrader::IsMainContract("DCE|F|m|2601"));  // unknown contract
}

}  // namespace
}  // namespace clicktest
