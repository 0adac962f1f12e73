// Order entry requests against the fake trade hub, over the real pipes.
#include <korvane/PipeRecords.h>
#include <korvane/TradeApi.h>

#include "TradeHostFixture.h"
#include "trade/TradeRequestRecords.h"

namespace servicehost::tradetest {
namespace {

using namespace korvane;

using test::MakeFrame;

std::vector<uint8_t> ReqResult(int32_t result) {
  std::vector<uint8_t> body(8, 0);
  std::memcpy(body.data(), &result, 4);
  return body;
}

korvane::TOrderInsertReq SampleOrder() {
  korvane::TOrderInsertReq req{};
  Put(req.UserNo, "U000");
  Put(req.Sign, "S000");
  Put(req.ContractNo, "ZCE|F|AP|605");
  req.Direct = 'B';
  req.OrderQty = 3;
  return req;
}

using OrderEntry = TradeHost;

TEST_F(OrderEntry, InsertIsAnsweredOnChannelFourWithTheOrderIdWhileTheHeaderKeepsTheRequestsChannel) {
  Start();
  Request(0x3032, SampleOrder(), 77, 5);
  EXPECT_EQ(fixed->ReadFrame(), MakeFrame({.kind = 'T', .id = 0x3033, .sequence = 77, .pid = pid, .channel = 5,
                                            .recordSize = 8, .recordCount = 1, .body = ReqResult(42)}));
  EXPECT_NE(Trace().find("InsertOrder S000 U000 AP B 3\n"), std::string::npos);
}

// Where each order request's result goes: into TReqResult's Result, or into
// the header's ErrorCode with an all-zero body.
struct ResultCase {
  uint16_t request;
  std::vector<uint8_t> body;
  uint16_t answer;
  bool inErrorCode;
  int32_t value;
};

TEST_F(OrderEntry, EachRequestAnswersTheHubsResultWhereItsAnswerCarriesIt) {
  Start();
  std::vector<uint8_t> modify(361, 0);
  const uint32_t orderId = 9;
  std::memcpy(modify.data() + 357, &orderId, 4);
  const std::vector<ResultCase> cases = {
      {0x3034, modify, 0x3035, false, korvane::kHubPending},
      {0x3036, {9, 0, 0, 0}, 0x3037, true, -1},
      {0x3038, {9, 0, 0, 0}, 0x3039, true, 11},
      {0x303A, {9, 0, 0, 0}, 0x303B, true, 12},
      {0x303C, std::vector<uint8_t>(56, 0), 0x303D, true, 13},
      {0x3043, std::vector<uint8_t>(260, 0), 0x3041, true, 16},
      {0x3047, {5, 0, 0, 0}, 0x3047, true, 78},
      {0x3053, std::vector<uint8_t>(329, 0), 0x3054, true, 17},
  };
  uint32_t sequence = 100;
  for (const auto& c : cases) {
    Request(c.request, c.body, ++sequence);
    EXPECT_EQ(answers->ReadFrame(),
              MakeFrame({.kind = 'T', .id = c.answer, .sequence = sequence, .pid = pid, .channel = kAnswerChannel,
                         .recordSize = 8, .recordCount = 1, .errorCode = c.inErrorCode ? c.value : 0,
                         .body = ReqResult(c.inErrorCode ? 0 : c.value)}))
        << std::hex << c.request;
  }
  EXPECT_NE(Trace().find("ModifyOrder 9 0 0\n"), std::string::npos);
  EXPECT_NE(Trace().find("CancelOrder 9\n"), std::string::npos);
}

TEST_F(OrderEntry, ABodyShorterThanItsRecordReadsZerosForTheMissingBytes) {
  Start();
  // A modify without its order id, a cancel without any body.
  Request(0x3034, std::vector<uint8_t>(357, 0), 1);
  EXPECT_EQ(test::IdOf(answers->ReadFrame()), 0x3035);
  Request(0x3036, std::vector<uint8_t>{}, 2, kAnswerChannel, 0);
  EXPECT_EQ(test::IdOf(answers->ReadFrame()), 0x3037);
  Request(0x303C, std::vector<uint8_t>{7, 0, 0, 0, 'M', 'a', 'b'}, 3);
  EXPECT_EQ(test::IdOf(answers->ReadFrame()), 0x303D);
  const std::string trace = Trace();
  EXPECT_NE(trace.find("ModifyOrder 0 0 0\n"), std::string::npos);
  EXPECT_NE(trace.find("CancelOrder 0\n"), std::string::npos);
  EXPECT_NE(trace.find("MarkOrder 7 M ab\n"), std::string::npos);
}

TEST_F(OrderEntry, ExerciseCarriesTheOptionKeyAndTheTargetContractNumber) {
  Start();
  TExecuteInputReq req{};
  Put(req.UserNo, "U000");
  Put(req.Sign, "S000");
  Put(req.ContractNo, "DCE|O|M|2609C3000");
  Put(req.TargetText, "DCE|F|M|2609");
  Put(req.ExecuteText, "EX1");
  req.Direct = 'B';
  req.Qty = 2;
  Request(0x3043, req);
  EXPECT_EQ(test::IdOf(answers->ReadFrame()), 0x3041);
  EXPECT_NE(Trace().find("InputExecute S000 U000 2609 EX1 B 2 2609\n"), std::string::npos) << Trace();
}

TEST_F(OrderEntry, AFillEnteredByHandCarriesItsTimeInBothTimeFieldsAndItsSecondText) {
  Start();
  TMatchInputReq req{};
  Put(req.UserNo, "U000");
  Put(req.Sign, "S000");
  Put(req.MatchTime, "2026-01-02 09:30:00");
  Put(req.ContractNo, "ZCE|F|AP|605");
  Put(req.Text2, std::string(50, 'k').c_str());
  req.Direct = 'S';
  req.MatchQty = 6;
  Request(0x3053, req);
  EXPECT_EQ(test::IdOf(answers->ReadFrame()), 0x3054);
  EXPECT_NE(Trace().find("InputMatch U000 S000 2026-01-02 09:30:00 2026-01-02 09:30:00 AP S 6 " + std::string(50, 'k') +
                         "\n"),
            std::string::npos)
      << Trace();
}

TEST_F(OrderEntry, ActionOnExtendedRecordsActsOnceByIdOrOnEveryRecordOfTheUser) {
  Start();
  TExt2ActionReq once{};
  Put(once.Sign, "S000");
  once.Action = 'D';
  Request(0x304A, once, 1);
  EXPECT_EQ(answers->ReadFrame(), MakeFrame({.kind = 'T', .id = 0x304B, .sequence = 1, .pid = pid,
                                              .channel = kAnswerChannel, .recordSize = 51, .recordCount = 1,
                                              .errorCode = 80, .body = std::vector<uint8_t>(51, 0)}));
  TExt2ActionReq all{};
  Put(all.Sign, "S000");
  Put(all.UserNo, "U000");
  all.Action = 'S';
  Request(0x304A, all, 2);
  EXPECT_EQ(answers->ReadFrame(), MakeFrame({.kind = 'T', .id = 0x304B, .sequence = 2, .pid = pid,
                                              .channel = kAnswerChannel, .recordSize = 51, .recordCount = 1,
                                              .body = std::vector<uint8_t>(51, 0)}));
  const std::string trace = Trace();
  EXPECT_NE(trace.find("ActionExt2 0 D\nGetExt2Records S000\nActionExt2 100 S\nActionExt2 102 S\n"),
            std::string::npos)
      << trace;
}

TEST_F(OrderEntry, TheExtendedSubRequestCallsTheHubOnlyForAKnownRecordAndIsNeverAnswered) {
  Start();
  TExt2SubReq req{};
  Put(req.Sign, "S000");
  Put(req.UserNo, "U000");
  req.RecordId = 555;
  req.Value = 9;
  Request(0x304C, req, 1);
  req.RecordId = 101;
  Request(0x304C, req, 2);
  SyncOrderEntry();
  const std::string trace = Trace();
  EXPECT_EQ(trace.find("Request44 U000 S000 K0"), std::string::npos);
  EXPECT_NE(trace.find("Request44 U000 S000 K1 9\n"), std::string::npos) << trace;
}

}  // namespace
}  // namespace servicehost::tradetest
