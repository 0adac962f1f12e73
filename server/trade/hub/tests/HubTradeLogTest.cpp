// The trade event log: text lines of session changes and the packed forms
// of orders, fills and positions, written only while the switch is on.
#include "HubFixture.h"
#include "TradeLog.h"

namespace korvane::hub::test {
namespace {

class TradeLogTest : public HubTest {
 protected:
  void SetUp() override {
    HubTest::SetUp();
    settings.SetDiagnostics(true);
    Services().logServer = &log;
    Services().channel = log.OpenLog(L"NativeGateway", false, false, false);
  }
  std::vector<std::string> Lines(char tag = 1) {
    std::vector<std::string> lines;
    for (const auto& e : log.Entries())
      if (e.tag == tag) lines.push_back(e.bytes);
    return lines;
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(TradeLogTest, InitialisationErrorsNameTheStepWithItsPadding) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  Cmd("progress 1 13 5");
  Cmd("progress 1 40 6");
  Cmd("progress 1 26");
  Cmd("login 1 9");  // a failed login writes no "logined" line
  const auto lines = Lines();
  EXPECT_TRUE(Has(lines, "init progress:tipExchange\t\t\t error:5")) << lines.size();
  EXPECT_TRUE(Has(lines, "init progress:40 error:6"));
  EXPECT_TRUE(Has(lines, "User[u1] initialization finished for " + SignOf() + " 127.0.0.1:41205"));
  EXPECT_FALSE(Has(lines, "logined"));
}

TEST_F(TradeLogTest, NothingIsWrittenWhileTheSwitchIsOff) {
  settings.SetDiagnostics(false);
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  Cmd("progress 1 13 5");
  EXPECT_TRUE(Lines().empty());
}

TEST_F(TradeLogTest, OrdersAreWrittenInTheirPackedFormWithoutLinks) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  Ready();
  TOrderInsert order = NewOrder('2', 'O', 3);
  const int id = trade->InsertOrder(&order);
  const auto records = Lines(2);
  ASSERT_FALSE(records.empty());
  const std::string& packed = records.front();
  ASSERT_EQ(packed.size(), 911u);
  std::int32_t qty = 0, orderId = 0;
  std::memcpy(&qty, packed.data() + 157, 4);
  std::memcpy(&orderId, packed.data() + 325, 4);
  EXPECT_EQ(qty, 3);
  EXPECT_EQ(orderId, id);
  EXPECT_EQ(packed.substr(902, 8), std::string(8, '\0'));  // the two links
  EXPECT_EQ(packed[910], 'N');                              // stored
}

// A cancel, suspend or resume the hub cannot pass on leaves a line saying
// which and why: the windows show no result of these actions.
TEST_F(TradeLogTest, RefusedCancelsSuspendsAndResumesAreLogged) {
  MakeHub();
  ASSERT_EQ(OpenSession(), 0);
  Ready();
  TOrderInsert order = NewOrder('2', 'O', 1);
  const int id = trade->InsertOrder(&order);
  ASSERT_GT(id, 0);
  const std::string sid = std::to_string(id);
  // Still on its way to the broker: nothing to act on yet.
  EXPECT_EQ(trade->SuspendOrder(static_cast<std::uint32_t>(id)), -1);
  EXPECT_EQ(trade->ResumeOrder(static_cast<std::uint32_t>(id)), -1);
  EXPECT_EQ(trade->CancelOrder(987654u), -1);
  auto lines = Lines();
  EXPECT_TRUE(Has(lines, "suspend order refused, orderid: " + sid + ", state: 0")) << lines.size();
  EXPECT_TRUE(Has(lines, "resume order refused, orderid: " + sid + ", state: 0"));
  EXPECT_TRUE(Has(lines, "cancel order refused, orderid: 987654: no such order"));
  // Working at the broker: the suspend is passed on and logs no refusal.
  ASSERT_EQ(Cmd("order 1 " + sid + " 4 0 A1"), "ok");
  const std::size_t before = Lines().size();
  trade->SuspendOrder(static_cast<std::uint32_t>(id));
  lines = Lines();
  for (std::size_t i = before; i < lines.size(); ++i) EXPECT_EQ(lines[i].find("refused"), std::string::npos) << lines[i];
}

TEST(TradeLogForms, FillAndPositionKeepTheirSizesAndOffsets) {
  TMatch m{};
  m.MatchQty = 7;
  m.MatchFee = 2.5;
  m.Order = reinterpret_cast<const TOrder*>(&m);
  const std::string fill = TradeLog::PackMatch(m);
  ASSERT_EQ(fill.size(), 359u);
  std::int32_t qty = 0;
  double fee = 0;
  std::memcpy(&qty, fill.data() + 240, 4);
  std::memcpy(&fee, fill.data() + 288, 8);
  EXPECT_EQ(qty, 7);
  EXPECT_EQ(fee, 2.5);
  EXPECT_EQ(fill.substr(351), std::string(8, '\0'));
  TPosition p{};
  p.PositionQty = 4;
  p.PositionValue4 = 1.5;
  const std::string position = TradeLog::PackPosition(p);
  ASSERT_EQ(position.size(), 423u);
  std::memcpy(&qty, position.data() + 197, 4);
  EXPECT_EQ(qty, 4);
  double value = 0;
  std::memcpy(&value, position.data() + 407, 8);
  EXPECT_EQ(value, 1.5);
}

}  // namespace
}  // namespace korvane::hub::test
