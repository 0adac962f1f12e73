// The stop tab's send over ClientLink's shared fake: the request as it
// crosses the pipe (InsertSpreadOrder's 887 bytes), the refusals FuncPanels'
// fake shows on the main form, and the confirmation text.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CodeEditFixture.h"
#include "SpreadRequestChecks.h"
#include "SpreadStopRequest.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/PipeRecords.h"

namespace spreadstop_test {

constexpr char kLegA[] = "DCE|F|A|2305";
constexpr char kLegB[] = "DCE|F|A|2309";
constexpr char kLegC[] = "DCE|F|M|2309";   // cover 'N': no open/close flag
constexpr char kTwoLegs[] = "SP a2305&a2309";
constexpr char kThreeLegs[] = "SP a2305&a2309&m2309";

class SpreadStopFixture : public autoorder_code_edit_test::CodeEditForm {
 protected:
  void SetUp() override {
    CodeEditForm::SetUp();
    autoorder::Services& s = autoorder::GetServices();
    s.messageBox = s.funcPanels->GetMessageBox();
    link.AddCommodity("DCE|F|A", "A", 0);
    link.SetCoverMode("DCE|F|A", 'T');
    link.AddCommodity("DCE|F|M", "M", 0);
    link.SetCoverMode("DCE|F|M", 'N');
    for (const char* c : {kLegA, kLegB, kLegC}) link.AddContract(c);
    link.SetContractTexts(kLegA, "\xb6\xb9\xd2\xbb 2305", "a2305");
    link.SetContractTexts(kLegB, "\xb6\xb9\xd2\xbb 2309", "a2309");
    ASSERT_TRUE(link.AddSpreadDef(kTwoLegs, {{kLegA, 'B', 1}, {kLegB, 'S', 1}}, 'T', 1, 1, "A-B"));
    ASSERT_TRUE(link.AddSpreadDef(kThreeLegs, {{kLegA, 'B', 1}, {kLegB, 'S', 2}, {kLegC, 'B', 1}}, 'N', 1, 1));
    korvane::TLoginInfo login{};
    login.IsReady = 1;
    link.SetUserLogin("10001", "S1", login);
  }

  // The tab after a click on the sell side of the spread: the legs as
  // defined, stop-loss "<=" at 10, one lot, one account.
  autoorder::SpreadStopInput Input(const char* code = kTwoLegs) {
    autoorder::SpreadStopInput in;
    link.Api()->GetSpreadDefs(code, &in.spread, 1, false, 'N');
    in.rights = 0x4;
    in.tick = 1;
    in.precision = 0;
    in.coverMode = 'T';
    in.stopLoss = true;
    in.condition = 1;
    in.trigger = L"10";
    in.accounts["10001"] = {"10001", "S1"};
    for (auto& leg : in.legs) {
      leg.account = L"10001";
      leg.sign = "S1";
    }
    return in;
  }
  void Confirming(bool on) { spread_request_test::Confirming(link, on); }
  std::vector<std::string> Sent() const { return spread_request_test::SentSpreadOrders(link); }
  std::wstring LastBox() const { return spread_request_test::LastBoxText(funcs); }
  static std::wstring Text(unsigned n) { return spread_request_test::LangText(n); }
  template <class T>
  static T At(const std::string& bytes, std::size_t offset) {
    return spread_request_test::FieldAt<T>(bytes, offset);
  }
};

using AutoOrderSpreadStop = SpreadStopFixture;

TEST_F(AutoOrderSpreadStop, ASellSideStopLossGoesOutByteForByte) {
  autoorder::SpreadStopInput in = Input();
  in.legs[0].priceChoice = 1;
  in.legs[0].priceOffset = -2;
  in.legs[0].flag = true;
  in.legs[0].ticks = L"3";
  in.legs[1].ticks = L"7";  // no flag: not sent
  in.legs[1].ratio = L"2";
  in.legs[0].hedge = 'T';
  in.legs[1].hedge = 'B';
  in.openClose = 1;
  ASSERT_TRUE(autoorder::SendSpreadStop(in));
  ASSERT_EQ(Sent().size(), 1u);
  const std::string got = Sent()[0];
  ASSERT_EQ(got.size(), 887u);
  std::string want(887, '\0');
  auto put = [&](std::size_t at, const std::string& s) { want.replace(at, s.size(), s); };
  auto num = [&](std::size_t at, auto v) { std::memcpy(&want[at], &v, sizeof v); };
  put(0, kTwoLegs);
  want[101] = 'B';
  put(102, "BS");
  put(106, kLegA);
  put(207, kLegB);
  num(510, std::int32_t(2));
  num(514, std::int32_t(1));
  num(526, std::int32_t(-2));
  want[542] = 1;
  num(546, std::int32_t(3));
  num(562, std::int64_t(1));
  num(570, std::int64_t(2));
  put(594, "10001");
  put(615, "10001");
  put(678, "S1");
  put(699, "S1");
  put(762, "CC");
  put(766, "TB");
  num(770, std::uint64_t(2));
  num(778, std::uint16_t(11));
  num(785, std::uint32_t(1));
  want[789] = 'L';
  num(790, 10.0);
  num(808, std::uint32_t(1));
  for (std::size_t i = 0; i < 887; ++i)
    ASSERT_EQ(int(std::uint8_t(got[i])), int(std::uint8_t(want[i]))) << "byte " << i;
  EXPECT_TRUE(funcs.BoxTexts().empty()) << "confirmation off: no question";
}

TEST_F(AutoOrderSpreadStop, ABuySideClickSendsSideSWithTheLegsInverted) {
  autoorder::SpreadStopInput in = Input();
  in.spread.LegDirect[0] = 'S';
  in.spread.LegDirect[1] = 'B';
  ASSERT_TRUE(autoorder::SendSpreadStop(in));
  const std::string got = Sent().at(0);
  EXPECT_EQ(got[101], 'S');
  EXPECT_EQ(got.substr(102, 2), "SB");
}

TEST_F(AutoOrderSpreadStop, KindsAndTheTrailingDistance) {
  struct Row {
    bool stopLoss, trailing;
    std::uint16_t kind;
    double distance;
  };
  for (const Row& r : {Row{true, false, 11, 0}, Row{false, false, 12, 0}, Row{true, true, 14, 4},
                       Row{false, true, 12, 0}}) {
    SCOPED_TRACE(r.kind);
    autoorder::SpreadStopInput in = Input();
    in.stopLoss = r.stopLoss;
    in.trailing = r.trailing;
    in.distance = L"4";
    korvane::TSpreadOrder order;
    ASSERT_EQ(autoorder::BuildSpreadStopOrder(link.Api(), in, order), 0);
    const std::string bytes(reinterpret_cast<const char*>(&order), sizeof order);
    EXPECT_EQ(At<std::uint16_t>(bytes, 778), r.kind);
    EXPECT_EQ(At<double>(bytes, 800), r.distance);
  }
}

TEST_F(AutoOrderSpreadStop, AThreeLegSpreadLeavesLegFourZeroAndAutomaticOpenClose) {
  autoorder::SpreadStopInput in = Input(kThreeLegs);
  in.coverMode = 'N';
  in.openClose = 2;
  for (auto& leg : in.legs) leg.flag = true;
  korvane::TSpreadOrder order;
  ASSERT_EQ(autoorder::BuildSpreadStopOrder(link.Api(), in, order), 0);
  const std::string bytes(reinterpret_cast<const char*>(&order), sizeof order);
  EXPECT_EQ(At<std::uint64_t>(bytes, 770), 3u);
  EXPECT_EQ(bytes[820], 0) << "no open/close flag on the spread: not automatic";
  EXPECT_EQ(bytes.substr(762, 4), std::string("\0\0N\0", 4)) << "only the cover-'N' leg says so";
  EXPECT_EQ(bytes[105], 0);
  EXPECT_EQ(bytes[106 + 303], 0);
  EXPECT_EQ(At<std::int32_t>(bytes, 510 + 12), 0);
  EXPECT_EQ(bytes[545], 0);
  EXPECT_EQ(At<std::int64_t>(bytes, 562 + 24), 0);
  EXPECT_EQ(bytes[594 + 63], 0);
  EXPECT_EQ(bytes[769], 0);

  in = Input();
  in.openClose = 2;
  ASSERT_EQ(autoorder::BuildSpreadStopOrder(link.Api(), in, order), 0);
  const std::string automatic(reinterpret_cast<const char*>(&order), sizeof order);
  EXPECT_EQ(automatic[820], 1);
  EXPECT_EQ(automatic.substr(762, 2), "OO");
}

// Each refusal: its text, title 100 on the main form, nothing sent.
TEST_F(AutoOrderSpreadStop, RefusalsShowTheirTextAndSendNothing) {
  struct Row {
    const char* name;
    std::function<void(autoorder::SpreadStopInput&)> change;
    unsigned text;
  };
  const std::vector<Row> rows = {
      {"no right", [](autoorder::SpreadStopInput& in) { in.rights = 0x2; }, 98},
      {"no spread", [](autoorder::SpreadStopInput& in) { in.spread.Code[0] = 0; }, 102},
      {"spread gone", [](autoorder::SpreadStopInput& in) { std::strcpy(in.spread.Code, "SP gone"); }, 104},
      {"negative quantity", [](autoorder::SpreadStopInput& in) { in.quantity = L"-5"; }, 115},
      {"zero quantity", [](autoorder::SpreadStopInput& in) { in.quantity = L"0"; }, 115},
      {"quantity too big", [](autoorder::SpreadStopInput& in) { in.quantity = L"100000"; }, 115},
      {"quantity not a number", [](autoorder::SpreadStopInput& in) { in.quantity = L"2x"; }, 115},
      {"empty trigger", [](autoorder::SpreadStopInput& in) { in.trigger = L""; }, 107},
      {"trigger off the tick", [](autoorder::SpreadStopInput& in) { in.trigger = L"10.5"; }, 108},
      {"trailing without distance",
       [](autoorder::SpreadStopInput& in) { in.trailing = true; in.distance = L""; }, 1938},
      {"leg without account", [](autoorder::SpreadStopInput& in) { in.legs[1].account.clear(); }, 1946},
      {"account not logged in",
       [](autoorder::SpreadStopInput& in) { in.accounts = {{"10002", {"10002", "S1"}}}; }, 106},
      {"all ratios 0",
       [](autoorder::SpreadStopInput& in) { in.legs[0].ratio = L"0"; in.legs[1].ratio = L"0"; }, 116},
  };
  VLForm* main = shell.mainForm;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    autoorder::SpreadStopInput in = Input();
    row.change(in);
    const std::size_t before = funcs.BoxTexts().size();
    EXPECT_FALSE(autoorder::SendSpreadStop(in));
    ASSERT_EQ(funcs.BoxTexts().size(), before + 1);
    EXPECT_EQ(LastBox(), Text(row.text));
    EXPECT_EQ(funcs.BoxTitles().back(), Text(100));
    EXPECT_EQ(funcs.BoxStyles().back(), 0);
    EXPECT_TRUE(Sent().empty());
  }
  (void)main;
}

TEST_F(AutoOrderSpreadStop, AFractionTriggerIsNotCheckedAgainstTheTick) {
  autoorder::SpreadStopInput in = Input();
  in.denominator = 4;
  in.triggerFraction = 10.25;
  in.trigger = L"10.3";  // the hidden decimal edit is not read
  korvane::TSpreadOrder order;
  ASSERT_EQ(autoorder::BuildSpreadStopOrder(link.Api(), in, order), 0);
  const std::string bytes(reinterpret_cast<const char*>(&order), sizeof order);
  EXPECT_EQ(At<double>(bytes, 790), 10.25);
}

TEST_F(AutoOrderSpreadStop, TheConfirmationNamesEachLegAndItsAnswerDecides) {
  Confirming(true);
  funcs.ScriptBoxAnswer(1);
  autoorder::SpreadStopInput in = Input();
  in.openClose = 0;
  in.legs[0].hedge = 'T';
  EXPECT_FALSE(autoorder::SendSpreadStop(in));
  EXPECT_TRUE(Sent().empty()) << "the second button sends nothing";
  ASSERT_EQ(funcs.BoxTexts().size(), 1u);
  const std::wstring text = LastBox();
  EXPECT_EQ(funcs.BoxTitles().back(), Text(113));
  EXPECT_EQ(funcs.BoxStyles().back(), 1);
  const std::wstring name = autoorder::DecodeName("\xb6\xb9\xd2\xbb 2305");
  EXPECT_NE(text.find(autoorder::DirectText('B') + L" " + name + L" " + autoorder::OffsetText('O') + L" 1 " +
                      autoorder::HedgeText('T') + L"\n"),
            std::wstring::npos)
      << "leg A with its GBK name decoded";
  EXPECT_NE(text.find(autoorder::DecodeName("\xb6\xb9\xd2\xbb 2309")), std::wstring::npos);
  EXPECT_NE(text.find(L"1"), std::wstring::npos);
  funcs.ScriptBoxAnswer(0);
  EXPECT_TRUE(autoorder::SendSpreadStop(in));
  EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(AutoOrderSpreadStop, AFailedWriteSaysSo) {
  link.FailOrderActions("InsertSpreadOrder", 1);
  EXPECT_FALSE(autoorder::SendSpreadStop(Input()));
  EXPECT_EQ(LastBox(), Text(103));
  EXPECT_TRUE(autoorder::SendSpreadStop(Input())) << "the next one goes";
}

}  // namespace spreadstop_test
