// Lists A, B and C filled from the server's answers and read through the
// getters with paging; frames for unknown signs or codes, and frames whose
// records do not fit, change nothing.
#include <gtest/gtest.h>

#include "LoginTestSupport.h"

namespace clientlink {
namespace {

using namespace logintest;

Bytes Code(const char* sign, const char* code) { return TextRecord(32, {{0, sign}, {21, code}}); }
Bytes Item(const char* sign, const char* code, const char* text) {
  return TextRecord(53, {{0, sign}, {21, code}, {32, text}});
}
Bytes Currency(const char* sign, const char* currency) { return TextRecord(42, {{0, sign}, {21, currency}}); }

class TradeLists : public ::testing::Test, public LinkFixture {
 protected:
  std::vector<std::string> Codes(const char* sign, const char* from, int max, bool next) {
    char out[8][11];
    std::memset(out, 'X', sizeof out);
    const int n = link->GetTrade3151Codes(sign, from, out[0], max, next);
    std::vector<std::string> codes;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(out[i][10], 0);
      codes.push_back(At(out[i], 0, 11));
    }
    return codes;
  }
  std::vector<std::string> Items(const char* sign, const char* code, const char* from, int max, bool next) {
    char out[8][21];
    const int n = link->GetTrade3153Items(sign, code, from, out[0], max, next);
    std::vector<std::string> items;
    for (int i = 0; i < n; ++i) items.push_back(At(out[i], 0, 21));
    return items;
  }
  std::vector<std::string> Currencies(const char* sign, const char* from, int max, bool next) {
    char out[8][21];
    const int n = link->GetTradeCurrencies(sign, from, out[0], max, next);
    std::vector<std::string> currencies;
    for (int i = 0; i < n; ++i) currencies.push_back(At(out[i], 0, 21));
    return currencies;
  }
};

TEST_F(TradeLists, ListAKeepsCodesPerSignAndItemsPerCode) {
  // A frame's codes belong to its first record's sign.
  Deliver(RawFrame(0x3151, 32, {Code("s1", "ZC"), Code("other", "AB"), Code("s1", "CF"), Code("s1", "ZC")}));
  Deliver(RawFrame(0x3151, 32, {Code("s1", "AP")}));
  EXPECT_EQ(link->GetTrade3151Count("s1"), 4);
  EXPECT_EQ(link->GetTrade3151Count("other"), 0);
  EXPECT_EQ(link->GetTrade3151Count(nullptr), 0);

  Deliver(RawFrame(0x3153, 53, {Item("s1", "CF", "t2"), Item("s1", "CF", "t1"), Item("s1", "AP", "t9"),
                                Item("s1", "CF", "t1")}));
  EXPECT_EQ(link->GetTrade3153Count("s1", "CF"), 2);
  EXPECT_EQ(link->GetTrade3153Count("s1", "AP"), 1);
  EXPECT_EQ(link->GetTrade3153Count("s1", "ZZ"), 0);
  EXPECT_EQ(link->GetTrade3153Count("s2", "CF"), 0);
  EXPECT_EQ(Items("s1", "CF", "", 10, true), (std::vector<std::string>{"t1", "t2"}));
  EXPECT_EQ(Items("s1", "CF", "t1", 10, true), (std::vector<std::string>{"t2"}));
  EXPECT_EQ(Items("s1", "CF", "t2", 10, false), (std::vector<std::string>{"t2"}));
  EXPECT_TRUE(Items("s1", "", "", 10, true).empty());
  EXPECT_TRUE(Items("s1", nullptr, "", 10, true).empty());
  EXPECT_TRUE(Items("s1", "CF", "t7", 10, true).empty());
}

TEST_F(TradeLists, ListAItemsForUnknownSignOrCodeAreDroppedFromThere) {
  Deliver(RawFrame(0x3151, 32, {Code("s1", "A"), Code("s1", "B")}));
  Deliver(RawFrame(0x3153, 53, {Item("s9", "A", "x")}));  // unknown sign: whole frame
  // The frame stops at the first unknown code.
  Deliver(RawFrame(0x3153, 53, {Item("s1", "A", "a1"), Item("s1", "Q", "q1"), Item("s1", "B", "b1")}));
  EXPECT_EQ(Items("s1", "A", nullptr, 10, true), (std::vector<std::string>{"a1"}));
  EXPECT_EQ(link->GetTrade3153Count("s1", "B"), 0);
  EXPECT_EQ(link->GetTrade3151Count("s9"), 0);
}

TEST_F(TradeLists, GettersPageInByteOrder) {
  std::vector<Bytes> codes;
  for (const char* c : {"m", "a|", "b", "a", "z", "A"}) codes.push_back(Code("s1", c));
  Deliver(RawFrame(0x3151, 32, codes));
  struct Case {
    const char* from;
    int max;
    bool next;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {"", 10, true, {"A", "a", "a|", "b", "m", "z"}},
      {nullptr, 3, true, {"A", "a", "a|"}},
      {"", 10, false, {"A"}},
      {"a", 2, true, {"a|", "b"}},
      {"b", 10, false, {"b"}},
      {"z", 10, true, {}},
      {"c", 10, true, {}},
      {"", 0, true, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Codes("s1", c.from, c.max, c.next), c.codes) << (c.from ? c.from : "null");
  EXPECT_TRUE(Codes("s2", "", 10, true).empty());
  EXPECT_EQ(link->GetTrade3151Codes("s1", "", nullptr, 10, true), 0);
}

TEST_F(TradeLists, CodesAreCutToTheirFieldWidth) {
  Bytes longCode = Code("s1", "");
  std::memset(longCode.data() + 21, 'K', 11);  // no terminator
  Deliver(RawFrame(0x3151, 32, {longCode}));
  EXPECT_EQ(Codes("s1", "", 10, true), (std::vector<std::string>{std::string(10, 'K')}));
}

TEST_F(TradeLists, ListBKeepsCurrenciesPerSign) {
  Deliver(RawFrame(0x3161, 42, {Currency("s1", "USD"), Currency("s2", "HKD"), Currency("s1", "CNY"),
                                Currency("s1", "USD")}));
  EXPECT_EQ(link->GetTradeCurrencyCount("s1"), 2);
  EXPECT_EQ(link->GetTradeCurrencyCount("s2"), 1);
  EXPECT_EQ(link->GetTradeCurrencyCount("s3"), 0);
  EXPECT_EQ(Currencies("s1", "", 10, true), (std::vector<std::string>{"CNY", "USD"}));
  EXPECT_EQ(Currencies("s1", "CNY", 10, true), (std::vector<std::string>{"USD"}));
  EXPECT_EQ(Currencies("s1", "", 10, false), (std::vector<std::string>{"CNY"}));
  EXPECT_TRUE(Currencies("s3", "", 10, true).empty());
}

TEST_F(TradeLists, ListCKeepsTheFirstEntryOfEachCode) {
  Deliver(RawFrame(0x3171, 53, {Item("s1", "K2", "second"), Item("s1", "K1", "first"), Item("s1", "K2", "again"),
                                Item("s2", "K1", "other")}));
  EXPECT_EQ(link->GetTrade3171Count("s1"), 2);
  EXPECT_EQ(link->GetTrade3171Count("s2"), 1);
  std::uint8_t out[4][32];
  std::memset(out, 0xEE, sizeof out);
  ASSERT_EQ(link->GetTrade3171Items("s1", "", out, 4, true), 2);
  EXPECT_EQ(At(out[0], 0, 11), "K1");
  EXPECT_EQ(At(out[0], 11, 21), "first");
  EXPECT_EQ(At(out[1], 0, 11), "K2");
  EXPECT_EQ(At(out[1], 11, 21), "second");
  for (int i = 2; i < 11; ++i) EXPECT_EQ(out[1][i], 0);
  EXPECT_EQ(out[2][0], 0xEE);  // nothing past the entries written
  ASSERT_EQ(link->GetTrade3171Items("s1", "K1", out, 4, true), 1);
  EXPECT_EQ(At(out[0], 0, 11), "K2");
  EXPECT_EQ(link->GetTrade3171Items("s1", "K9", out, 4, true), 0);
  EXPECT_EQ(link->GetTrade3171Items("s9", "", out, 4, true), 0);
}

TEST_F(TradeLists, MalformedListFramesChangeNothing) {
  Deliver(RawFrame(0x3151, 20, {Bytes(20, 'a')}));
  Deliver(RawFrame(0x3161, 30, {Bytes(30, 'b')}));
  Deliver(RawFrame(0x3171, 40, {Bytes(40, 'c')}));
  // A count larger than the body: the intake drops it.
  Deliver(test::MakeFrame({.kind = 'T', .id = 0x3161, .recordSize = 42, .recordCount = 3,
                           .body = Currency("s1", "USD")}));
  Deliver(RawFrame(0x3151, 32, {}));
  EXPECT_EQ(link->GetTrade3151Count("aaaaaaaaaaaaaaaaaaaa"), 0);
  EXPECT_EQ(link->GetTradeCurrencyCount("s1"), 0);
  EXPECT_EQ(link->GetTrade3171Count("cccccccccccccccccccc"), 0);
  const std::string log = Log();
  EXPECT_NE(log.find("帧长度异常,丢弃 协议号:0x3151 记录大小:20"), std::string::npos);
  EXPECT_NE(log.find("协议号:0x3161 记录数:3"), std::string::npos);
}

}  // namespace
}  // namespace clientlink
