/*
 * Checks the hub's small helpers and the byte layout of its records against literal expected
 * values. The helper tests cover the session sign, the filling of error texts, the guard against a
 * repeated request, and the password and text functions. The layout tests then compare field
 * offsets, or single bytes written through a struct, with fixed numbers. The tests share no state
 * and can run in any order. Inserting, widening or reordering a field in a checked record shows up
 * here as a wrong offset, before code that reads the bytes by position is misled.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "HubSupport.h"
#include "Trade.h"
#include "korvane/RawTradeApi.h"

namespace korvane::hub {
namespace {

TEST(SessionSign, HashAndBase96Text) {
  EXPECT_EQ(Murmur3("abc", 3, 9001), 0x06F11256u);
  EXPECT_EQ(SignText(0x06F11256u), "1Zy{s");  // below 2^31: 1 to 5 digits
  EXPECT_EQ(SignText(0), "0");
  const std::string source = "127.0.0.1412051";
  EXPECT_EQ(Murmur3(source.data(), source.size(), 9001), 0xFF801903u);
  // A 32-bit value needs at most five base-96 digits. Ten come out because a hash with its top bit
  // set is widened to 64 bits with its sign, so 0xFF801903 becomes a number just below 2^64.
  EXPECT_EQ(SessionSign("127.0.0.1", 41205, 1, ""), "QzA:4j'_u3");  // above: exactly 10
  EXPECT_EQ(SessionSign("127.0.0.1", 41205, 1, "CtpTestGateway"), "QzA:4j'_u3CtpTestGateway");
}

// The markers %s and %d take the next value as text, in order. In the third row the first %s takes
// "A", the second finds no value left and stays as written, and %n and %x are copied through.
TEST(ErrorMapFill, PatternsAreNotFormats) {
  struct Case {
    const char* pattern;
    std::vector<std::string> values;
    const char* expected;
  } cases[] = {
      {"The trade interface %s refused", {"CtpTestGateway"}, "The trade interface CtpTestGateway refused"},
      {"Order actions: %d, limit %d", {"3", "3"}, "Order actions: 3, limit 3"},
      {"%n%x%s%s", {"A"}, "%n%xA%s"},  // no argument is ever read as a format
      {"100%", {}, "100%"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorMap::Fill(c.pattern, c.values), c.expected) << c.pattern;
}

// The two ints are not read; their addresses merely stand for two different callers making the
// same kind of request. Entering for one must neither block nor release the other.
TEST(PendingGuardTest, RefusesWithinTheTimeOutUntilCleared) {
  PendingGuard guard;
  int a, b;
  const auto keyA = PendingGuard::KeyOf(&a, tatQryBill), keyB = PendingGuard::KeyOf(&b, tatQryBill);
  EXPECT_TRUE(guard.TryEnter(keyA, 30000));
  EXPECT_FALSE(guard.TryEnter(keyA, 30000));
  EXPECT_TRUE(guard.TryEnter(keyB, 30000));
  guard.Clear(keyA);
  EXPECT_TRUE(guard.TryEnter(keyA, 30000));
}

TEST(PendingGuardTest, KeysKeepTheWholeAddress) {
  // Two adapters whose addresses differ only above bit 31 have two keys.
  const auto low = reinterpret_cast<const void*>(std::uintptr_t{0x1000});
  // Both addresses are invented and not dereferenced. Their low 32 bits are equal, 0x00001000, so
  // a key cut to 32 bits would be the same for both.
  const auto high = reinterpret_cast<const void*>(std::uintptr_t{0x7f0000001000});
  EXPECT_NE(PendingGuard::KeyOf(low, tatOpen), PendingGuard::KeyOf(high, tatOpen));
}

TEST(TextHelpers, DecodeAndBoundedCopy) {
  std::string shifted;
  // Adding 128 flips the top bit of the byte: 's' 0x73 becomes 0xF3. Decoding undoes this and
  // stops at 20 characters, which drops "er-than-20".
  for (char c : std::string("secret-password-longer-than-20")) shifted.push_back(static_cast<char>(c + 128));
  EXPECT_EQ(DecodePassword(shifted.c_str()), "secret-password-long");
  char field[5];
  Put(field, "abcdefgh");
  EXPECT_EQ(std::string(field), "abcd");
  Put(field, Text(field));  // a self-copy stays whole
  EXPECT_EQ(std::string(field), "abcd");
}

TEST(RawTradeRecords, FieldsSitAtTheirOffsets) {
  EXPECT_EQ(offsetof(TBillQry, BillDate), 22u);
  EXPECT_EQ(offsetof(TBillQry, Flag), 33u);
  EXPECT_EQ(offsetof(TUserRequest, InvestorNo), 42u);
  EXPECT_EQ(offsetof(TVerifyCodeQry, Text), 43u);
  EXPECT_EQ(offsetof(TOptionMarginQry, Sign), 67u);
  EXPECT_EQ(offsetof(TOptionMarginQry, UserNo), 88u);
  EXPECT_EQ(offsetof(TOptionMarginQry, Value), 110u);
  // The fake gateway's Request41 writes its answer code and text at these same two positions, 64
  // and 68.
  EXPECT_EQ(offsetof(TCertRequest, AnswerCode), 64u);
  EXPECT_EQ(offsetof(TCertRequest, AnswerText), 68u);
  EXPECT_EQ(offsetof(TEnquiryNotice, EnquiryNo), 90u);
  EXPECT_EQ(offsetof(TEnquiryNotice, EnquiryTime), 113u);
  EXPECT_EQ(offsetof(TPositionPrice, CalcPrice), 97u);
  EXPECT_EQ(offsetof(TPositionPrice, UpdateTime), 129u);
  EXPECT_EQ(offsetof(TSummaryPrice, CalcPrice), 96u);
  EXPECT_EQ(offsetof(TLogin, ClientIp), 1653u);
  EXPECT_EQ(offsetof(TOrderInsert, AutoClose), 325u);
}

// Golden bytes of the hub's position records: a few fields written through
// the struct must land at their fixed offsets.
template <typename T>
const unsigned char* BytesOf(const T& record) {
  // Unsigned bytes matter: a byte such as 0xF0 in a signed char would compare as a negative number
  // and not equal the literal.
  return reinterpret_cast<const unsigned char*>(&record);
}

TEST(PositionRecords, GoldenBytes) {
  TWorkingQty working{};
  std::memcpy(working.Sign, "S1", 2);
  working.Contract.CommodityType = 'F';
  std::memcpy(working.UserNo, "U7", 2);
  // Little-endian order puts the lowest byte first, so 0x04 lands at 88 and 0x01 at 91.
  working.BuyQty = 0x01020304;
  working.SellCoverTodayQty = 0x0A0B0C0D;
  working.Hedge = 'T';
  const auto* w = BytesOf(working);
  EXPECT_EQ(std::memcmp(w, "S1", 2), 0);
  EXPECT_EQ(w[32], 'F');
  EXPECT_EQ(std::memcmp(w + 67, "U7", 2), 0);
  EXPECT_EQ(w[88], 0x04);
  EXPECT_EQ(w[91], 0x01);
  EXPECT_EQ(w[116], 0x0D);
  EXPECT_EQ(w[120], 'T');

  TAccountMargin margin{};
  margin.CommodityType = 'O';
  std::memcpy(margin.CurrencyNo, "CNY", 3);
  std::memcpy(margin.UserNo, "U7", 2);
  // The eight bytes end at 91, so the top byte 0x3F is there and 0xF0 just before it.
  margin.SellMargin = 1.0;  // 0x3FF0000000000000
  const auto* m = BytesOf(margin);
  EXPECT_EQ(m[32], 'O');
  EXPECT_EQ(std::memcmp(m + 44, "CNY", 3), 0);
  EXPECT_EQ(std::memcmp(m + 55, "U7", 2), 0);
  EXPECT_EQ(m[91], 0x3F);
  EXPECT_EQ(m[90], 0xF0);

  TPositionCount count{};
  std::memcpy(count.Sign, "S1", 2);
  count.BuyQty = 7;
  count.SellPreQty = -1;
  const auto* c = BytesOf(count);
  EXPECT_EQ(std::memcmp(c + 21, "S1", 2), 0);
  EXPECT_EQ(c[42], 7);
  EXPECT_EQ(c[54], 0xFF);
  EXPECT_EQ(c[57], 0xFF);

  TPositionSummary summary{};
  summary.Contract.CommodityType = 'F';
  std::memcpy(summary.Contract.ContractNo1, "2409", 4);
  summary.Contract.CallOrPutFlag1 = 'C';
  std::memcpy(summary.UserNo, "U7", 2);
  summary.PositionQty = -2;
  summary.MatchQtySellT = 0x11;
  // The top byte 0xC0 is at 191, which places the field at 184 to 191, directly before
  // TotalPriceBuyT at 192.
  summary.CoverProfit = -2.0;  // 0xC000000000000000
  summary.TotalPreQtySell = 0x22;
  const auto* s = BytesOf(summary);
  EXPECT_EQ(s[32], 'F');
  EXPECT_EQ(std::memcmp(s + 44, "2409", 4), 0);
  EXPECT_EQ(s[66], 'C');
  EXPECT_EQ(std::memcmp(s + 67, "U7", 2), 0);
  EXPECT_EQ(s[96], 0xFE);
  EXPECT_EQ(s[99], 0xFF);
  EXPECT_EQ(s[156], 0x11);
  EXPECT_EQ(s[191], 0xC0);
  EXPECT_EQ(s[252], 0x22);
  EXPECT_EQ(offsetof(TPositionSummary, HisNetQty), 108u);
  EXPECT_EQ(offsetof(TPositionSummary, TotalPriceBuyT), 192u);
  EXPECT_EQ(offsetof(TPositionSummary, TotalQtySell), 248u);
  EXPECT_EQ(offsetof(TPositionSummary, Commodity), 256u);
  EXPECT_EQ(offsetof(TPositionSummary, Login), 256u + sizeof(void*));
}

}  // namespace
}  // namespace korvane::hub
