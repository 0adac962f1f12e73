// The trade side's pipe records (field offsets as the client reads them) and
// the bounded body reads and frame cuts the handlers build on.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <korvane/TradeApi.h>
#include <korvane/TradeRequestRecords.h>

#include "ServerMember.h"
#include "TestSupport.h"
#include "trade/TradeFrames.h"
#include "trade/TradeRequestRecords.h"

namespace servicehost {
namespace {

using namespace korvane;

struct OffsetCase {
  const char* field;
  size_t actual;
  size_t expected;
};

TEST(TradeRecords, FieldsSitWhereTheClientPutsThem) {
  const OffsetCase cases[] = {
      {"TExecuteInputReq.TargetText", offsetof(TExecuteInputReq, TargetText), 143},
      {"TExecuteInputReq.Qty", offsetof(TExecuteInputReq, Qty), 256},
      {"TMatchInputReq.MatchTime", offsetof(TMatchInputReq, MatchTime), 167},
      {"TMatchInputReq.ContractNo", offsetof(TMatchInputReq, ContractNo), 217},
      {"TMatchInputReq.Value2", offsetof(TMatchInputReq, Value2), 321},
      {"TTradeLoginReq.LoginFlag", offsetof(TTradeLoginReq, LoginFlag), 139},
      {"TTradeLoginSiteReq.SiteText2", offsetof(TTradeLoginSiteReq, SiteText2), 190},
      {"TTradeLoginSiteReq.UserType", offsetof(TTradeLoginSiteReq, UserType), 262},
      {"TTradeLoginSiteReq.AppId", offsetof(TTradeLoginSiteReq, AppId), 265},
      {"TTradeLoginSiteReq.BackupPort", offsetof(TTradeLoginSiteReq, BackupPort), 360},
      {"TTradeLoginSiteReq.Extra", offsetof(TTradeLoginSiteReq, Extra), 363},
      {"TLoginResult.Result", offsetof(TLoginResult, Result), 21},
      {"TUserInfoRow.UserName", offsetof(TUserInfoRow, UserName), 63},
      {"TPositionQryReq.PositionKind", offsetof(TPositionQryReq, PositionKind), 143},
      {"TDirectQryRsp.AnswerText", offsetof(TDirectQryRsp, AnswerText), 47},
      {"TTradeNameRow.Name", offsetof(TTradeNameRow, Name), 32},
      {"TBankReq.TransferDirection", offsetof(TBankReq, TransferDirection), 167},
      {"TBankReq.Amount", offsetof(TBankReq, Amount), 168},
      {"TOptionMarginQryReq.MarginValue", offsetof(TOptionMarginQryReq, MarginValue), 144},
      {"THisOrderProcReq.OrderDate", offsetof(THisOrderProcReq, OrderDate), 63},
      {"TExchangeStateData.LocalTime", offsetof(TExchangeStateData, LocalTime), 74},
      {"TExchangeStateData.State", offsetof(TExchangeStateData, State), 95},
      {"TAutoOrderNtf.Value145", offsetof(TAutoOrderNtf, Value145), 145},
      {"TAutoOrderNtf.Value153", offsetof(TAutoOrderNtf, Value153), 153},
      {"TAutoOrderNtf.Value157", offsetof(TAutoOrderNtf, Value157), 157},
      {"TAutoOrderNtf.Value189", offsetof(TAutoOrderNtf, Value189), 189},
      {"TExecuteInput.TargetContractNo", offsetof(TExecuteInput, TargetContractNo), sizeof(TOrder)},
      {"TMatchInput.Text2", offsetof(TMatchInput, Text2), sizeof(TMatch)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.field;
}

TEST(TradeRecords, AShortBodyReadsWhatIsPresentAndZerosTheRest) {
  std::vector<uint8_t> body(440, 0xAB);
  auto frame = test::MakeFrame({.kind = 'T', .id = 0x610A, .recordSize = 440, .recordCount = 1, .body = body});
  frame.resize(frame.size() + 8, 0xCD);  // the next frame's bytes must not be read
  uint8_t record[441];
  std::memset(record, 0x11, sizeof(record));
  ReadBodyBytes(frame.data(), 0, record, sizeof(record));
  EXPECT_EQ(record[439], 0xAB);
  EXPECT_EQ(record[440], 0);
  uint8_t tail[8];
  ReadBodyBytes(frame.data(), 436, tail, sizeof(tail));
  EXPECT_EQ(tail[3], 0xAB);
  EXPECT_EQ(tail[4], 0);
  ReadBodyBytes(frame.data(), 5000, tail, sizeof(tail));
  EXPECT_EQ(tail[0], 0);
  EXPECT_EQ(ReadBody<uint32_t>(frame.data(), 438), 0xABABu);
}

TEST(TradeRecords, ListsAreCutSoThatNoFrameExceedsTheLimit) {
  EXPECT_EQ(FitPerFrame(729, 200), 179u);  // login states
  EXPECT_EQ(FitPerFrame(178, 0xFFFFFFFF), 736u);  // bank accounts
  EXPECT_EQ(FitPerFrame(460, 200), 200u);
  EXPECT_EQ(FitPerFrame(0, 7), 7u);
  EXPECT_LE(31 + 729 * FitPerFrame(729, 200), 0x1FFFFu);
}


// ---- Golden bytes of the records both ends share ------------------------------

using Bytes = std::vector<uint8_t>;

Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }

template <class T>
Bytes Le(T value) {
  Bytes bytes(sizeof(T));
  std::memcpy(bytes.data(), &value, sizeof(T));
  return bytes;
}

template <size_t N>
void Put(char (&field)[N], const char* text) {
  std::strncpy(field, text, N - 1);
}

template <class T, class Fill>
Bytes Image(Fill fill) {
  T record{};
  fill(record);
  Bytes bytes(sizeof(record));
  std::memcpy(bytes.data(), &record, sizeof(record));
  return bytes;
}

struct Expect {
  size_t offset;
  Bytes bytes;
};

struct GoldenCase {
  const char* record;
  Bytes image;
  std::vector<Expect> expect;
};

TEST(TradeRecords, SharedRecordsKeepTheirBytesOnThePipe) {
  const Bytes one = {0x01, 0x02, 0x03, 0x04};  // 0x04030201 little-endian
  const Bytes onePointFive = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
  const GoldenCase cases[] = {
      {"TExecuteInputReq", Image<TExecuteInputReq>([](auto& r) {
         Put(r.Sign, "S1"); Put(r.ContractNo, "C"); Put(r.ExecuteText, "E"); r.Direct = 'B'; r.Qty = 0x04030201;
       }),
       {{21, Text("S1")}, {42, Text("C")}, {244, Text("E")}, {255, Text("B")}, {256, one}}},
      {"TExt2ActionReq", Image<TExt2ActionReq>([](auto& r) {
         Put(r.Sign, "S"); Put(r.UserNo, "U"); r.RecordId = 0x04030201; r.Action = 'A';
       }),
       {{0, Text("S")}, {21, Text("U")}, {42, one}, {46, Text("A")}}},
      {"TExt2SubReq", Image<TExt2SubReq>([](auto& r) { r.RecordId = 7; r.Value = 0x04030201; }),
       {{42, Le<uint32_t>(7)}, {46, one}}},
      {"TMatchInputReq", Image<TMatchInputReq>([](auto& r) {
         Put(r.Text3, "T3"); r.MatchPrice = 1.5; r.MatchQty = 0x04030201; Put(r.Currency, "CNY"); r.Flag = 'F';
         r.Value2 = 1.5;
       }),
       {{104, Text("T3")}, {155, onePointFive}, {163, one}, {196, Text("CNY")}, {320, Text("F")},
        {321, onePointFive}}},
      {"TMatchRemoveReq", Image<TMatchRemoveReq>([](auto& r) { Put(r.Sign, "S"); Put(r.MatchNo, "M9"); }),
       {{0, Text("S")}, {21, Text("M9")}}},
      {"TTradeLoginReq", Image<TTradeLoginReq>([](auto& r) {
         Put(r.SiteAddrNo, "SITE"); Put(r.UserNo, "U"); Put(r.AppId, "APP"); Put(r.ProductInfo, "P");
         r.LoginFlag = 'L'; Put(r.Extra, "X");
       }),
       {{11, Text("SITE")}, {32, Text("U")}, {95, Text("APP")}, {128, Text("P")}, {139, Text("L")}, {140, Text("X")}}},
      {"TTradeLoginSiteReq", Image<TTradeLoginSiteReq>([](auto& r) {
         r.Port = 0x0201; Put(r.UserNo, "U"); r.UserType = 'c'; Put(r.AppId, "APP"); Put(r.ProductInfo, "P");
         r.BackupPort = 0x0201; Put(r.Extra, "X");
       }),
       {{51, {0x01, 0x02}}, {74, Text("U")}, {262, Text("c")}, {265, Text("APP")}, {298, Text("P")},
        {360, {0x01, 0x02}}, {363, Text("X")}}},
      {"TUserSignReq", Image<TUserSignReq>([](auto& r) { Put(r.UserNo, "U"); Put(r.Sign, "S"); }),
       {{0, Text("U")}, {21, Text("S")}}},
      {"TSignUserReq", Image<TSignUserReq>([](auto& r) { Put(r.Sign, "S"); Put(r.UserNo, "U"); }),
       {{0, Text("S")}, {21, Text("U")}}},
      {"TLoginResult", Image<TLoginResult>([](auto& r) { Put(r.UserNo, "U"); r.Result = 0x04030201; }),
       {{0, Text("U")}, {21, one}}},
      {"TUserInfoRow", Image<TUserInfoRow>([](auto& r) {
         Put(r.AccountText, "A"); Put(r.Sign, "S"); Put(r.UserNo, "U"); Put(r.UserName, "N");
       }),
       {{0, Text("A")}, {21, Text("S")}, {42, Text("U")}, {63, Text("N")}}},
      {"TTradeQryReq", Image<TTradeQryReq>([](auto& r) { Put(r.Sign, "S"); Put(r.ContractNo, "C"); }),
       {{21, Text("S")}, {42, Text("C")}}},
      {"TPositionQryReq", Image<TPositionQryReq>([](auto& r) { Put(r.Query.ContractNo, "C"); r.PositionKind = 'T'; }),
       {{42, Text("C")}, {143, Text("T")}}},
      {"TMoneyQryReq", Image<TMoneyQryReq>([](auto& r) { Put(r.Sign, "S"); Put(r.Currency, "USD"); }),
       {{21, Text("S")}, {42, Text("USD")}}},
      {"TDirectQryReq", Image<TDirectQryReq>([](auto& r) { Put(r.QueryText, "Q"); r.QueryFlag = 'F'; }),
       {{42, Text("Q")}, {63, Text("F")}}},
      {"TDirectQryRsp", Image<TDirectQryRsp>([](auto& r) {
         r.QueryFlag = 'F'; r.AnswerCode = 0x04030201; Put(r.AnswerText, "ok");
       }),
       {{42, Text("F")}, {43, one}, {47, Text("ok")}}},
      {"TTradeTextRow", Image<TTradeTextRow>([](auto& r) { Put(r.UserNo, "K"); Put(r.Text, "T"); }),
       {{0, Text("K")}, {21, Text("T")}}},
      {"TCurrencyRow", Image<TCurrencyRow>([](auto& r) { Put(r.Sign, "S"); Put(r.Currency, "HKD"); }),
       {{0, Text("S")}, {21, Text("HKD")}}},
      {"TTradeNameRow", Image<TTradeNameRow>([](auto& r) { Put(r.Sign, "S"); Put(r.Code, "C"); Put(r.Name, "N"); }),
       {{0, Text("S")}, {21, Text("C")}, {32, Text("N")}}},
      {"TChangePswReq", Image<TChangePswReq>([](auto& r) {
         Put(r.OldPassword, "o"); Put(r.NewPassword, "n"); r.PasswordType = 'M';
       }),
       {{42, Text("o")}, {63, Text("n")}, {84, Text("M")}}},
      {"TChangePswRsp", Image<TChangePswRsp>([](auto& r) { r.PswState = 3; r.Error = 0x04030201; }),
       {{42, {3}}, {43, one}}},
      {"TTradeErrorNtf", Image<TTradeErrorNtf>([](auto& r) {
         Put(r.Source, "src"); r.RequestKind = 4; r.ErrorCode = 0x04030201; Put(r.ErrorText, "e");
       }),
       {{42, Text("src")}, {63, {4}}, {64, one}, {68, Text("e")}}},
      {"TBillQryReq", Image<TBillQryReq>([](auto& r) { Put(r.BillDate, "20250102"); r.BillType = 'D'; r.BillFlag = 'F'; }),
       {{42, Text("20250102")}, {53, Text("D")}, {54, Text("F")}}},
      {"TBillNtfHead", Image<TBillNtfHead>([](auto& r) {
         Put(r.BillText, "B"); r.BillFlag1 = 'x'; Put(r.BillDate, "20250102"); r.BillFlag2 = 'y';
         r.TextLength = 0x04030201;
       }),
       {{21, Text("B")}, {42, Text("x")}, {43, Text("20250102")}, {54, Text("y")}, {55, one}}},
      {"TBankReq", Image<TBankReq>([](auto& r) {
         Put(r.BankNo, "B"); Put(r.BankAccount, "A"); Put(r.Currency, "C"); Put(r.Password, "p");
         Put(r.BankPassword, "q"); r.TransferDirection = 'I'; r.Amount = 1.5;
       }),
       {{42, Text("B")}, {53, Text("A")}, {104, Text("C")}, {125, Text("p")}, {146, Text("q")}, {167, Text("I")},
        {168, onePointFive}}},
      {"TCfmmcTokenNtf", Image<TCfmmcTokenNtf>([](auto& r) {
         Put(r.ParticipantNo, "P"); Put(r.AccountNo, "A"); r.KeyId = 0x04030201; Put(r.Token, "T");
       }),
       {{0, Text("P")}, {11, Text("A")}, {32, one}, {36, Text("T")}}},
      {"TVerifyCodeQryReq", Image<TVerifyCodeQryReq>([](auto& r) { r.CodeKind = 'K'; Put(r.CodeText, "t"); }),
       {{42, Text("K")}, {43, Text("t")}}},
      {"TVerifyCodeCheckReq", Image<TVerifyCodeCheckReq>([](auto& r) {
         Put(r.Code, "123456"); r.CodeFlag1 = 'a'; r.CodeFlag2 = 'b';
       }),
       {{42, Text("123456")}, {53, Text("a")}, {54, Text("b")}}},
      {"TOptionMarginQryReq", Image<TOptionMarginQryReq>([](auto& r) {
         Put(r.UserNo, "U"); r.MarginFlag = 'M'; Put(r.ContractNo, "C"); const double v = 1.5;
         std::memcpy(r.MarginValue, &v, sizeof(v));
       }),
       {{21, Text("U")}, {42, Text("M")}, {43, Text("C")}, {144, onePointFive}}},
      {"T31C2Req", Image<T31C2Req>([](auto& r) { Put(r.UserNo, "U"); Put(r.Text, "T"); r.Flag = '0'; }),
       {{21, Text("U")}, {42, Text("T")}, {53, Text("0")}}},
  };
  for (const auto& c : cases) {
    for (const auto& e : c.expect) {
      ASSERT_LE(e.offset + e.bytes.size(), c.image.size()) << c.record;
      EXPECT_EQ(Bytes(c.image.begin() + e.offset, c.image.begin() + e.offset + e.bytes.size()), e.bytes)
          << c.record << " at " << e.offset;
    }
  }
  EXPECT_EQ(offsetof(TBankReq, TransferDirection), kBankBalanceReqSize);
}

}  // namespace
}  // namespace servicehost
