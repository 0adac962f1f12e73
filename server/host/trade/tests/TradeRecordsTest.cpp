// The trade side's pipe records (field offsets as the client reads them) and
// the bounded body reads and frame cuts the handlers build on.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "ServerMember.h"
#include "TestSupport.h"
#include "trade/TradeFrames.h"
#include "trade/TradeRequestRecords.h"

namespace servicehost {
namespace {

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

}  // namespace
}  // namespace servicehost
