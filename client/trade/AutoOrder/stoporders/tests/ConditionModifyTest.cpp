// Changing a held condition order: the edited request's bytes, the checks
// with the snapshot as price source, the session check's differences, and
// the cancel-then-insert with what a failed write of either leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ConditionModifySend.h"
#include "FakeClientLink.h"
#include "Globals.h"
#include "StopBlock.h"

namespace autoorder_modify_test {
namespace {

using autoorder::ModifyOutcome;

// Copies the bytes out because the request fields sit at unaligned offsets such as 217, where
// reading through a cast pointer would be undefined. The caller must pass an offset with at least
// sizeof(T) bytes behind it.
template <class T>
T ModifyAt(const std::string& bytes, std::size_t offset) {
  T v{};
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

// The base of these tests is one request that passes the checks: at least 3600 while the three
// snapshot prices are 3499 to 3501, so the trigger is not yet met. Each test then changes just the
// fields it is about.
class AutoOrderConditionModify : public ::testing::Test {
 protected:
  void SetUp() override {
    autoorder::ResetGlobals();
    std::strcpy(in.order.Insert.UserNo, "10001");
    std::strcpy(in.order.Insert.Sign, "S1");
    std::strcpy(in.order.Insert.ContractNo, "SHFE|F|CU|2309");
    in.order.Insert.OrderWay = 'g';
    in.order.Insert.ValidType = '0';
    in.order.Insert.Direct = 'B';
    in.order.Insert.Offset = 'O';
    in.order.Insert.Hedge = 'T';
    in.order.Insert.TriggerMode = 'L';
    in.order.Insert.TriggerCondition = 'G';
    in.order.Insert.StrategyType = 'X';
    in.order.Insert.ReqFlag6 = in.order.Insert.ReqFlag7 = 'N';
    in.order.OrderId = 4711;
    std::strcpy(in.commodity.Core.CommodityNo, "SHFE|F|CU");
    in.commodity.Core.CommodityType = 'F';
    in.commodity.Core.CoverMode = 'T';
    in.commodity.Core.TickSize = 0.5;
    in.commodity.Core.Denominator = 1;
    in.qty = 3;
    in.orderPrice = 3501;
    in.condition = 'G';
    in.triggerPrice = 3600;
    env.link = link.Api();
    // Both callbacks log the text number before answering, so a test can tell an error from a
    // question and see which was raised. The question returns whatever answer holds at the moment
    // of the call.
    env.prompts = {[this](unsigned t) { errors.push_back(t); }, [this](unsigned t) { return asked.push_back(t), answer; }};
    // Answers with a code instead of a bool: 0 means accepted and 1 declined, the reverse of the
    // truth value used by the prompt above.
    env.askCode = [this](unsigned t) { return asked.push_back(t), answer ? 0 : 1; };
    // Only this one commodity has session points; another number gets an empty list. The log of
    // lookups lets a test prove that no session was asked for.
    env.sessions = [this](const std::string& commodity) {
      looked.push_back(commodity);
      return commodity == "SHFE|F|CU" ? std::vector<std::uint32_t>{90000000, 150000000} : std::vector<std::uint32_t>();
    };
    env.now = 100000;
    env.prices = {3500, 3499, 3501};
  }
  void TearDown() override { autoorder::ResetGlobals(); }
  // Keeps the names in call order, so comparing the whole list checks both what was sent and that
  // the cancel precedes the insert.
  std::vector<std::string> Ops() const {
    std::vector<std::string> out;
    for (const auto& call : link.TableCalls()) out.push_back(call.op);
    return out;
  }
  bool NothingSent() const { return link.TableCalls().empty(); }

  fakes::FakeClientLink link;
  autoorder::TModifyInputs in;
  autoorder::TModifyEnv env;
  std::vector<unsigned> errors, asked;
  std::vector<std::string> looked;
  bool answer = true;
};

// The held order carries 'X', but in.stop is left unset, so byte 227 becomes 'D' and the short
// 357-byte request is used. With no second trigger, bytes 315 and 316 are both 'N'.
TEST_F(AutoOrderConditionModify, AnXOrderWithoutItsStopGoesBackAsAPlainConditionOrder) {
  ASSERT_EQ(autoorder::SubmitModify(in, env), ModifyOutcome::kSent);
  EXPECT_EQ(Ops(), (std::vector<std::string>{"CancelOrder", "InsertOrder"}));  // the cancel first
  EXPECT_EQ(ModifyAt<std::uint32_t>(link.TableCalls()[0].bytes, 0), 4711u);
  const auto sent = link.OrderRequests("InsertOrder");
  ASSERT_EQ(sent.size(), 1u);
  const std::string& b = sent[0];
  ASSERT_EQ(b.size(), 357u);
  EXPECT_EQ(std::string(b.data()), "10001");
  EXPECT_EQ(std::string(b.data() + 42), "SHFE|F|CU|2309");
  EXPECT_EQ(b[143], 'g');  // kept as the server delivered it
  EXPECT_EQ(b[144], '2');
  EXPECT_EQ(b[167], 'B');
  EXPECT_EQ(ModifyAt<double>(b, 170), 3501.0);
  EXPECT_EQ(ModifyAt<std::int32_t>(b, 178), 3);
  EXPECT_EQ(ModifyAt<double>(b, 217), 3600.0);
  EXPECT_EQ(b[225], 'L');
  EXPECT_EQ(b[226], 'G');
  EXPECT_EQ(b[227], 'D');
  EXPECT_EQ(b[295], 'A');
  EXPECT_EQ(b[315], 'N');
  EXPECT_EQ(b[316], 'N');
  EXPECT_TRUE(errors.empty() && asked.empty());
}

TEST_F(AutoOrderConditionModify, AJOrderStaysJAndWithAStopBecomesX) {
  in.order.Insert.StrategyType = 'J';
  ASSERT_EQ(autoorder::SubmitModify(in, env), ModifyOutcome::kSent);
  EXPECT_EQ(link.OrderRequests("InsertOrder").at(0)[227], 'J');
  // Drops the first change's calls, since the list compared below must hold the second change
  // alone.
  link.ClearTableCalls();
  // The stop bytes depend on this stored setting as well as on the inputs: the 7 stored here is
  // read back at offset 413. The stop part is appended after the plain request, taking it from 357
  // to 429 bytes.
  autoorder_stop_test::StoreStopPairs(1, 3, 2, 7);
  in.stop = true;
  in.stopKind = 2;
  in.stopValue = 3800;
  ASSERT_EQ(autoorder::SubmitModify(in, env), ModifyOutcome::kSent);
  EXPECT_EQ(Ops(), (std::vector<std::string>{"CancelOrder", "InsertConditionOrder"}));
  const std::string b = link.OrderRequests("InsertConditionOrder").at(0);
  ASSERT_EQ(b.size(), 429u);
  EXPECT_EQ(b[227], 'X');
  EXPECT_EQ(ModifyAt<std::int32_t>(b, 357), 64);
  EXPECT_EQ(ModifyAt<std::int32_t>(b, 365), 1);
  EXPECT_EQ(b[369], 'F');
  EXPECT_EQ(ModifyAt<double>(b, 373), 3800.0);
  EXPECT_EQ(b[405], 'P');
  EXPECT_EQ(b[409], 'Q');
  EXPECT_EQ(ModifyAt<std::int32_t>(b, 413), 7);
}

TEST_F(AutoOrderConditionModify, PriceModesTimesAndTheSecondTrigger) {
  // In this mode the price field carries a distance, not a price: -3 ticks of 0.2 give -0.6, and
  // the 3501 from SetUp is not sent. The check allows a tolerance because 0.2 has no exact binary
  // form.
  in.priceMode = 'L';
  in.ticks = -3;
  in.commodity.Core.TickSize = 0.2;
  in.priceTrigger = false;
  in.order.Insert.TriggerMode = in.order.Insert.TriggerCondition = 'N';
  in.order.Insert.OrderWay = 'i';
  in.hour = 9;
  in.minute = 5;
  in.second = 0;
  // Moves the clock ahead of the trigger time of 09:05:00; the 100000 from SetUp would make that
  // time already passed and raise a question.
  env.now = 85000;
  in.secondTrigger = true;
  in.mode2 = 'B';
  in.condition2 = 'l';
  in.triggerPrice2 = 3000;
  ASSERT_EQ(autoorder::SubmitModify(in, env), ModifyOutcome::kSent);
  const std::string b = link.OrderRequests("InsertOrder").at(0);
  EXPECT_EQ(b[295], 'L');
  EXPECT_NEAR(ModifyAt<double>(b, 170), -0.6, 1e-12);
  EXPECT_EQ(std::string(b.data() + 296), "09:05:00");
  EXPECT_EQ(b[143], 'i');
  EXPECT_EQ(b[315], 'B');
  EXPECT_EQ(b[316], 'l');
  EXPECT_EQ(ModifyAt<double>(b, 307), 3000.0);
  EXPECT_EQ(looked, std::vector<std::string>{"SHFE|F|CU"});
}

// The checks, one row each: the text, nothing sent, the order left suspended.
TEST_F(AutoOrderConditionModify, ChecksStopBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    std::function<void(autoorder::TModifyInputs&, autoorder::TModifyEnv&)> set;
    std::vector<unsigned> errors, asked;
  };
  const Case cases[] = {
      {"quantity 0", [](auto& i, auto&) { i.qty = 0; }, {1922}, {}},
      {"price 0", [](auto& i, auto&) { i.orderPrice = 0; }, {1935}, {}},
      {"trigger price 0, declined", [](auto& i, auto&) { i.triggerPrice = 0; }, {}, {107}},
      {"at least 100, at most 99", [](auto& i, auto&) {
         // No price is both at least 100 and at most 99. Both triggers watch the same source 'L',
         // which is what makes them one band.
         i.triggerPrice = 100, i.secondTrigger = true, i.mode2 = 'L', i.condition2 = 'L', i.triggerPrice2 = 99;
       }, {1860}, {}},
      {"above 100, below 100.5 on tick 0.5", [](auto& i, auto&) {
         // Strict bounds need the tick: the first price above 100 is 100.5, and the last one below
         // 100.5 is 100, so no tradable price lies between them.
         i.condition = 'g', i.triggerPrice = 100, i.secondTrigger = true, i.mode2 = 'L', i.condition2 = 'l',
         i.triggerPrice2 = 100.5;
       }, {1860}, {}},
      {"already met, declined", [](auto& i, auto&) { i.triggerPrice = 3400; }, {}, {1930}},
      {"no snapshot yet, declined", [](auto&, auto& e) { e.prices = {}; }, {}, {645}},
      {"stop on a spread", [](auto& i, auto&) {
         // The stop value is nonzero so that the spread itself is the reason for the refusal, not
         // the zero value tested in the next row.
         i.commodity.Core.CommodityType = 'S', i.commodity.Core.CoverMode = 'N', i.stop = true, i.stopValue = 5;
       }, {1220}, {}},
      {"stop value 0", [](auto& i, auto&) { i.stop = true; }, {1872}, {}},
      {"time passed, declined", [](auto& i, auto& e) {
         i.priceTrigger = false, i.hour = 9, e.now = 100000;
       }, {}, {1932}},
      {"no session points, declined", [](auto& i, auto&) {
         // The lookup in SetUp knows no points for this number. An empty list leads to a question,
         // not to an outright error.
         i.priceTrigger = false, i.hour = 10, std::strcpy(i.commodity.Core.CommodityNo, "SHFE|S|CU");
       }, {}, {1931}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    autoorder::TModifyInputs i = in;
    // The copied callbacks still point at the fixture, so each row logs into the same two lists,
    // which must be emptied before the call.
    autoorder::TModifyEnv e = env;
    c.set(i, e);
    errors.clear(), asked.clear();
    // Declining turns a question into kStopped; with the default yes, the rows that expect a
    // question would not stop there.
    answer = false;
    EXPECT_EQ(autoorder::SubmitModify(i, e), ModifyOutcome::kStopped);
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(asked, c.asked);
    EXPECT_TRUE(NothingSent());
  }
}

TEST_F(AutoOrderConditionModify, BandsThatHoldAndOtherSourcesGoOn) {
  struct Case {
    const char* name;
    char c1;
    double p1;
    char mode2, c2;
    double p2;
  } cases[] = {{"at least 100 and at most 100", 'G', 100, 'L', 'L', 100},
               {"two sources: no band", 'G', 4000, 'A', 'G', 3000}};
  // At 3500 the first row's "at least 100" is met by itself while "at most 100" is not. The row is
  // still sent with questions declined, so one met trigger of a pair does not stop the change.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    link.ClearTableCalls();
    autoorder::TModifyInputs i = in;
    i.condition = c.c1, i.triggerPrice = c.p1, i.secondTrigger = true, i.mode2 = c.mode2, i.condition2 = c.c2,
    i.triggerPrice2 = c.p2;
    errors.clear(), asked.clear();
    answer = false;
    EXPECT_EQ(autoorder::SubmitModify(i, env), ModifyOutcome::kSent);
    EXPECT_TRUE(errors.empty());
  }
  // Good till cancelled: any time, no session question.
  autoorder::TModifyInputs gtc = in;
  gtc.order.Insert.ValidType = '1';
  gtc.priceTrigger = false;
  // 03:00 is earlier than the clock and outside the session points, so a day order would be
  // questioned here. The answer is still no from the loop above.
  gtc.hour = 3;
  looked.clear();
  EXPECT_EQ(autoorder::SubmitModify(gtc, env), ModifyOutcome::kSent);
  EXPECT_TRUE(looked.empty());
}

TEST_F(AutoOrderConditionModify, AFailedCancelSendsNoInsertAndAFailedInsertSaysTheOldOneIsGone) {
  link.FailOrderActions("CancelOrder", 1);
  EXPECT_EQ(autoorder::SubmitModify(in, env), ModifyOutcome::kCancelFailed);
  EXPECT_EQ(errors, std::vector<unsigned>{1895});
  EXPECT_TRUE(link.OrderRequests("InsertOrder").empty());
  errors.clear();
  link.FailOrderActions("InsertOrder", 1);
  EXPECT_EQ(autoorder::SubmitModify(in, env), ModifyOutcome::kInsertFailed);
  EXPECT_EQ(errors, std::vector<unsigned>{1896});
  // Three writes were tried over the two changes, but only the second change's cancel is listed:
  // failed writes leave no entry. The old order is gone and nothing has replaced it.
  EXPECT_EQ(Ops(), std::vector<std::string>{"CancelOrder"});
}

}  // namespace
}  // namespace autoorder_modify_test
