// The cloud spread page: the InsertExt1 request it sends over the leg view's
// part, what refuses a send, the spread it takes from elsewhere, and the
// direction tabs that pick its side.
#include <cstring>
#include <memory>
#include <string>

#include "ClickTraderFixture.h"
#include "CloudSpdOrder.h"
#include "DirectTab.h"
#include "Edits.h"
#include "LangTable.h"
#include "Lists.h"
#include "MouseConfig.h"
#include "MouseLogic.h"
#include "SmallCtrls.h"
#include "SpreadPanels.h"
#include "TestForms.h"
#include "Theme.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/PipeRecords.h"

namespace clicktest {
namespace {

using clicktrader::TCloudSpdOrder;
using clicktrader::TCloudSpdParam;

// The leg view as the spread panels fill it: two legs with their quantities.
class ScriptedLegs final : public clicktrader::TSpdOrderView {
 public:
  // Two legs of one commodity; the empty strings are the unused slots of the request's four.
  std::string legs[4] = {"DCE|F|m|2401", "DCE|F|m|2405", "", ""};
  std::int32_t quantities[4] = {1, 1, 0, 0};
  bool fills = true;
  // Zero means the panel has not told a side yet; tests set it back to zero to detect a fresh
  // call.
  char direction = 0;
  int typeCode = 0;
  void SetSpread(const korvane::TSpreadConfig&, char d) override { direction = d; }
  void SetDirection(char d) override { direction = d; }
  void SetOrderType(int code) override { typeCode = code; }
  // Writes only the leg view's share of the request: the spread code, the leg texts, their
  // quantities and the count. A refusal returns before anything is written.
  bool FillRequest(korvane::TExt1InsertReq& r) override {
    if (!fills) return false;
    std::strcpy(r.Text42, "SPD|m2401-m2405");
    for (int i = 0; i < 4; ++i) {
      // strncpy fills the rest of the 100 bytes with zeros, so the empty slots go out blank as
      // well.
      std::strncpy(r.LegText[i], legs[i].c_str(), 100);
      r.LegValue1[i] = quantities[i];
    }
    r.LegCount = 2;
    return true;
  }
};

// Reads a field at its byte offset in the sent record. The copy is needed because fields are not
// aligned: the double at 838 is not on a multiple of 8. Nothing checks the range, so the caller
// must know that the record is long enough.
template <class T>
T At(const std::string& bytes, std::size_t offset) {
  T value{};
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

class CloudSpdOrderTest : public ClickTraderTest {
 protected:
  // The contracts are added before SetCoverMode, which looks their commodity up and fails the test
  // if it is not found. The plug-in is started before the first panel is made.
  void SetUp() override {
    ClickTraderTest::SetUp();
    Start();
    for (const char* code : {"DCE|F|m|2401", "DCE|F|m|2405"}) link_.AddContract(code, 'F');
    SetCoverMode("DCE|F|m", 'C');
    Fresh();
  }
  // A new panel over the scripted legs, the account allowed cloud orders.
  void Fresh() {
    // The old panel leaves the form before it is destroyed, so the form never holds a dead
    // control. On the first call there is none.
    if (panel_ != nullptr) mainForm_->DelInline(panel_.get());
    panel_.reset();
    korvane::TLoginInfo login{};
    login.IsReady = 1;
    login.IsCloud = 1;
    link_.SetUserLogin("U1", "S1", login);
    // The record is fetched after the login is set, and account_ keeps a pointer to it rather than
    // a copy.
    const void* record = nullptr;
    link_.Api()->GetUsers("U1", "S1", &record, 1, false);
    account_ = {1, static_cast<const korvane::TUserRecord*>(record), nullptr};
    auto legs = std::make_unique<ScriptedLegs>();
    // The raw pointer is taken before the move gives the legs to the panel. It is valid only as
    // long as that panel, and each Fresh replaces both.
    legs_ = legs.get();
    panel_ = std::make_unique<TCloudSpdOrder>(std::move(legs));
    mainForm_->AddInline(panel_.get());
    panel_->SetSize(1100, 400);
    panel_->SetAccount(&account_);
    // A panel starts from the parameters kept in the file, so defaults are set explicitly;
    // otherwise one case's values would leak into the next panel of the same test.
    panel_->SetParams(TCloudSpdParam{});
    panel_->Price()->SetText(L"12.5");
  }
  // The panel has to go while the form still exists, because the base TearDown closes the form and
  // the fixture's members are destroyed only later.
  void TearDown() override {
    mainForm_->DelInline(panel_.get());
    panel_.reset();
    ClickTraderTest::TearDown();
  }
  // Changes the cover mode in the entry that the fake itself returns, so later lookups by the
  // panel see it. The setting belongs to the commodity and thus holds for all its contracts.
  void SetCoverMode(const std::string& key, char mode) {
    const korvane::TCommodityEntry* commodity = nullptr;
    link_.Api()->GetCommodities("", key.c_str(), &commodity, 1, false);
    ASSERT_NE(commodity, nullptr) << key;
    const_cast<korvane::TCommodityEntry*>(commodity)->Core.CoverMode = mode;
  }
  // The raw bytes of the InsertExt1 calls since the last ClearTableCalls, in the order sent.
  std::vector<std::string> Sent() const {
    std::vector<std::string> out;
    for (const auto& c : link_.TableCalls())
      if (c.op == "InsertExt1") out.push_back(c.bytes);
    return out;
  }

  clicktrader::TAccountChoice account_{};
  ScriptedLegs* legs_ = nullptr;
  std::unique_ptr<TCloudSpdOrder> panel_;
};

// Each case sets the panel's choices, sends, and compares the record byte by byte at its fixed
// offsets. Order type choices 0, 1 and 2 go out as 9, 5 and 6, and trigger choices 0 and 1 as 'G'
// and 'L'.
TEST_F(CloudSpdOrderTest, TheRequestCarriesTheChoicesAndTheParameters) {
  struct Case {
    const char* name;
    int openClose, orderType, trigger;
    const wchar_t* quantity;
    TCloudSpdParam param;
    char coverMode2;  // of the second leg's commodity ('y')
    // expected
    char letters[2];
    std::int16_t typeCode;
    char condition;
    char longValid;
    std::int32_t begins[4], ends[4];
    std::uint8_t split;
    std::int32_t cancel;
  };
  // Only the second and fourth periods are filled. The request must carry them in its first two
  // slots, with zeros after them.
  TCloudSpdParam periods;
  periods.bValidPeriod = true;
  periods.PeriodBegin[1] = 90000;
  periods.PeriodEnd[1] = 113000;
  periods.PeriodBegin[3] = 133000;
  periods.PeriodEnd[3] = 150000;
  // One set of parameters serves two cases: the 30 goes out with type 5, while type 9 sends 0 in
  // its place. The split and long-valid marks go out with both.
  TCloudSpdParam cancel;
  cancel.bCancelOrder = true;
  cancel.nCancelOrder = 30;
  cancel.bSplitOrder = true;
  cancel.bSpdLongValid = true;
  cancel.nFixTriggerLots = 2;
  // The letters are those of leg one and leg two. Choice 2 gives O then C, choice 3 gives C then
  // O, and cover mode 'N' replaces the second leg's letter with N even on an open.
  const Case cases[] = {
      {"open", 0, 0, 1, L"3", {}, 'C', {'O', 'O'}, 9, 'L', '0', {}, {}, 0, 0},
      {"close", 1, 0, 0, L"3", {}, 'C', {'C', 'C'}, 9, 'G', '0', {}, {}, 0, 0},
      {"open-close", 2, 1, 0, L"3", {}, 'C', {'O', 'C'}, 5, 'G', '0', {}, {}, 0, 0},
      {"close-open", 3, 2, 1, L"3", {}, 'T', {'C', 'O'}, 6, 'L', '0', {}, {}, 0, 0},
      {"no open/close", 0, 0, 1, L"3", {}, 'N', {'O', 'N'}, 9, 'L', '0', {}, {}, 0, 0},
      {"periods packed", 0, 0, 1, L"3", periods, 'C', {'O', 'O'}, 9, 'L', '0', {90000, 133000}, {113000, 150000}, 0,
       0},
      {"cancel with type 9", 0, 0, 1, L"3", cancel, 'C', {'O', 'O'}, 9, 'L', '1', {}, {}, 1, 0},
      {"cancel with type 5", 0, 1, 1, L"3", cancel, 'C', {'O', 'O'}, 5, 'L', '1', {}, {}, 1, 30},
  };
  // The second leg moves to a commodity of its own, so that coverMode2 can change one letter while
  // the first leg keeps mode 'C'.
  legs_->legs[1] = "DCE|F|y|2405";
  link_.AddContract("DCE|F|y|2405", 'F');
  for (const Case& c : cases) {
    // Without this the count of one below would include the requests of earlier cases.
    link_.ClearTableCalls();
    SetCoverMode("DCE|F|y", c.coverMode2);
    panel_->SetParams(c.param);
    panel_->OpenClose()->SetCurSel(c.openClose);
    panel_->OrderType()->SetCurSel(c.orderType);
    panel_->Trigger()->SetCurSel(c.trigger);
    panel_->Quantity()->SetText(c.quantity);
    ASSERT_EQ(panel_->Send(), 0) << c.name;
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u) << c.name;
    const std::string& b = sent[0];
    // An assertion rather than an expectation, since the reads below go up to byte 971 without a
    // range check.
    ASSERT_EQ(b.size(), 1009u);
    EXPECT_STREQ(b.c_str(), "S1") << c.name;
    EXPECT_STREQ(b.c_str() + 21, "U1");
    EXPECT_STREQ(b.c_str() + 42, "SPD|m2401-m2405");  // the leg view's part stays
    EXPECT_EQ(At<std::int16_t>(b, 652), c.typeCode) << c.name;
    EXPECT_EQ(b[780], c.letters[0]) << c.name;
    EXPECT_EQ(b[781], c.letters[1]) << c.name;
    EXPECT_EQ(b[824], 'k');
    EXPECT_EQ(b[825], c.longValid) << c.name;
    EXPECT_EQ(At<std::int32_t>(b, 830), 3);
    EXPECT_EQ(At<std::int32_t>(b, 834), c.param.nFixTriggerLots);
    EXPECT_DOUBLE_EQ(At<double>(b, 838), 12.5);
    EXPECT_EQ(b[847], c.condition) << c.name;
    // Four 32-bit begins fill bytes 863 to 878 and the four ends follow from 879.
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(At<std::int32_t>(b, 863 + 4 * i), c.begins[i]) << c.name << i;
      EXPECT_EQ(At<std::int32_t>(b, 879 + 4 * i), c.ends[i]) << c.name << i;
    }
    EXPECT_EQ(std::uint8_t(b[967]), c.split) << c.name;
    EXPECT_EQ(At<std::int32_t>(b, 968), c.cancel) << c.name;
  }
}

// Send returns the number of the refusal text, and the box shows the text at 501 plus that number.
// The language double answers with the number itself, so 399 appears as "#900" and 252 as "#753".
TEST_F(CloudSpdOrderTest, ASendThatCannotGoShowsWhyAndSendsNothing) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int text;
  };
  TCloudSpdParam lots;
  lots.nFixTriggerLots = 5;
  const Case cases[] = {
      {"below the fixed lots", [&] { panel_->SetParams(lots), panel_->Quantity()->SetText(L"4"); }, 399},
      {"no leg quantity", [&] { legs_->quantities[0] = legs_->quantities[1] = 0; }, 225},
      {"legs not filled", [&] { legs_->fills = false; }, 226},
      {"login without cloud orders",
       [&] {
         // The same login without IsCloud. The user record is fetched again, so that the account
         // choice points at what the fake now holds.
         korvane::TLoginInfo login{};
         login.IsReady = 1;
         link_.SetUserLogin("U1", "S1", login);
         const void* record = nullptr;
         link_.Api()->GetUsers("U1", "S1", &record, 1, false);
         account_.user = static_cast<const korvane::TUserRecord*>(record);
       },
       252},
      {"the write failed", [&] { link_.FailOrderActions("InsertExt1", 1); }, 452},
  };
  for (const Case& c : cases) {
    // A new panel, login and leg view for each case, so one refusal's cause cannot produce the
    // next one's text.
    Fresh();
    c.arrange();
    link_.ClearTableCalls();
    // Box texts pile up over the whole test, so each case compares with the count just before its
    // send.
    const std::size_t boxes = panels_.BoxTexts().size();
    EXPECT_EQ(panel_->Send(), c.text) << c.name;
    EXPECT_TRUE(Sent().empty()) << c.name;
    ASSERT_EQ(panels_.BoxTexts().size(), boxes + 1) << c.name;
    EXPECT_EQ(panels_.BoxTexts().back(), L"#" + std::to_wstring(501 + c.text)) << c.name;
  }
  // Quantity 5 with 5 fixed lots passes.
  Fresh();
  // The limit itself is allowed: only a quantity below the fixed lots is refused.
  panel_->SetParams(lots);
  panel_->Quantity()->SetText(L"5");
  EXPECT_EQ(panel_->Send(), 0);
  // Without an account choice the button does nothing.
  panel_->SetAccount(nullptr);
  const std::size_t boxes = panels_.BoxTexts().size();
  // The result is -1 and no box appears, unlike the refusals above, which each show one.
  EXPECT_EQ(panel_->Send(), -1);
  EXPECT_EQ(panels_.BoxTexts().size(), boxes);
}

// SetParams alone must write the file. The second panel is given no parameters, so the values it
// reports at once can only have been kept by the first.
TEST_F(CloudSpdOrderTest, TheParametersAreKeptInTheirFile) {
  TCloudSpdParam p;
  p.bCancelOrder = true;
  p.nCancelOrder = 12;
  p.bValidPeriod = true;
  p.PeriodBegin[0] = 93000;
  p.PeriodEnd[0] = 101500;
  p.nFixTriggerLots = 3;
  panel_->SetParams(p);
  TCloudSpdOrder again;
  EXPECT_TRUE(again.Params().bCancelOrder);
  EXPECT_EQ(again.Params().nCancelOrder, 12);
  EXPECT_EQ(again.Params().PeriodBegin[0], 93000);
  EXPECT_EQ(again.Params().PeriodEnd[0], 101500);
  EXPECT_EQ(again.Params().nFixTriggerLots, 3);
  // The field's name stands in the file as readable text, so renaming the field would lose touch
  // with files already saved.
  EXPECT_NE(ReadFile("DivezUziver.CloudSpdParam.pri").find("nFixTriggerLots"), std::string::npos);
}

// A chosen side B gives a sell order with trigger 0, and S gives a buy order with trigger 1. The
// tabs, the leg view and the trigger box must all follow, and the given price is taken over
// unchanged.
TEST_F(CloudSpdOrderTest, ASpreadChosenElsewhereIsOrderedFromTheOtherSide) {
  link_.AddSpreadDef("DCE|m2401-m2405", "DCE|F|m|2401", "DCE|F|m|2405", "m2401-m2405");
  struct Case {
    char side;
    char orderSide;
    int trigger;  // 0 ">=", 1 "<="
  };
  for (const Case& c : {Case{'B', 'S', 0}, Case{'S', 'B', 1}}) {
    panel_->SetSpread("DCE|m2401-m2405", c.side, L"3.5");
    EXPECT_EQ(panel_->Formula(), "m2401-m2405");
    EXPECT_EQ(panel_->Tabs()->direction, c.orderSide);
    EXPECT_EQ(legs_->direction, c.orderSide);
    EXPECT_EQ(panel_->Trigger()->CurSel, c.trigger);
    EXPECT_EQ(panel_->OrderType()->Items().size(), 3u);  // two legs: three order types
    EXPECT_EQ(panel_->OpenClose()->Items().size(), 4u);
    wchar_t price[16] = {};
    panel_->Price()->GetText(price, 15);
    EXPECT_STREQ(price, L"3.5");
  }
}

// A spread priced in fractions shows the fraction box instead of the price
// box, and its trigger price is the whole part plus the numerator's share.
TEST_F(CloudSpdOrderTest, AFractionPricedSpreadIsPricedInTheFractionBox) {
  // The exchange's spread contract, priced in quarters.
  const char* code = "DCE|S|m|2401|2405";
  link_.AddContract(code, 'S');
  // The last argument is the denominator: 4 makes the panel price in quarters, and the 1 set
  // further down makes it decimal again.
  link_.SetCommodityTerms("DCE|S|m", 0, 1.0, 1.0f, 10.0, 4);
  link_.AddSpreadDef(code, "DCE|F|m|2401", "DCE|F|m|2405", "m2401-m2405");
  // The text is split for the fraction box: the whole part keeps the sign and reads -10, and the
  // rest belongs to the numerator.
  panel_->SetSpread(code, 'S', L"-10.75");
  EXPECT_FALSE(panel_->Price()->IsShow());
  ASSERT_TRUE(panel_->Fraction()->IsShow());
  EXPECT_EQ(panel_->Fraction()->Denominator, 4);
  EXPECT_TRUE(panel_->Fraction()->IntPart->AllowMinus);  // a spread may trade below zero
  wchar_t part[16] = {};
  panel_->Fraction()->IntPart->GetText(part, 15);
  EXPECT_STREQ(part, L"-10");
  // Both parts are typed anew, so the request has to be computed from the boxes: 10 + 3/4 = 10.75.
  panel_->Fraction()->IntPart->SetText(L"10");
  panel_->Fraction()->NumPart->SetText(L"3");
  korvane::TExt1InsertReq request;
  ASSERT_EQ(panel_->BuildRequest(request), 0);
  EXPECT_DOUBLE_EQ(request.OrderPrice, 10.75);
  // A decimal spread goes back to the price box.
  link_.SetCommodityTerms("DCE|S|m", 1, 0.5, 1.0f, 10.0, 1);
  // The terms are read when a spread is set, so the same code is set again to pick up the change.
  panel_->SetSpread(code, 'S', L"2.5");
  EXPECT_TRUE(panel_->Price()->IsShow());
  EXPECT_FALSE(panel_->Fraction()->IsShow());
  ASSERT_EQ(panel_->BuildRequest(request), 0);
  EXPECT_DOUBLE_EQ(request.OrderPrice, 2.5);
}

// One wheel notch up takes 1.00 to 1.01, and three presses of the down arrow take that to 0.98.
// The quantity starts at 1 and steps by whole lots.
TEST_F(CloudSpdOrderTest, TheWheelAndTheArrowsStepThePriceAndTheQuantity) {
  panel_->Price()->SetText(L"1.00");
  panel_->Price()->DoMsgMouseWheel(0, 120);
  wchar_t text[32] = {};
  panel_->Price()->GetText(text, 31);
  EXPECT_STREQ(text, L"1.01");  // one step of the spread's two decimals
  for (int i = 0; i < 3; ++i) {
    // Declared inside the loop, so that each press starts with the same key and flags whatever the
    // handler does with them.
    unsigned char down = 0x28;
    unsigned int flags = 0;
    panel_->Price()->DoMsgKeyDown(down, flags);
  }
  panel_->Price()->GetText(text, 31);
  EXPECT_STREQ(text, L"0.98");
  unsigned char up = 0x26;
  unsigned int flags = 0;
  panel_->Quantity()->DoMsgKeyDown(up, flags);
  panel_->Quantity()->GetText(text, 31);
  EXPECT_STREQ(text, L"2");
}

// A release at x 100 in the title opens nothing, one at 250 opens the settings, and the same x at
// y 40 is outside the title. The last check expects the count to stay at one.
TEST_F(CloudSpdOrderTest, TheTitlesMiddleOpensTheSpreadSettings) {
  panel_->DoMsgMouseUp(0, 100, 10);
  EXPECT_TRUE(autoOrder_.Calls().empty());
  panel_->DoMsgMouseUp(0, 250, 10);
  EXPECT_EQ(autoOrder_.Calls(), std::vector<std::string>{"ShowSpreadConfigWin 1"});
  panel_->DoMsgMouseUp(0, 250, 40);  // below the title
  EXPECT_EQ(autoOrder_.Calls().size(), 1u);
}

// The x values sit on the edge between the cells: 25 is still the buy cell and 26 already the sell
// cell. Picking sell sets trigger 0 and buy sets 1.
TEST_F(CloudSpdOrderTest, TheDirectionTabsPickASideOnlyInsideACell) {
  clicktrader::TDirectTab* tabs = panel_->Tabs();
  struct Case {
    int x;
    char direction;
    bool buySelected, sellSelected;
    int trigger;
  };
  // The cases run in order on one panel. The last one misses both cells, so the side and the
  // trigger keep the values of the case before it, while both cells lose their selection.
  const Case cases[] = {{26, 'S', false, true, 0}, {25, 'B', true, false, 1}, {26, 'S', false, true, 0},
                        {60, 'S', false, false, 0}};
  for (const Case& c : cases) {
    // Cleared first, so that a letter left from the case before cannot pass for a new call.
    legs_->direction = 0;
    tabs->MsgMouseUp(0, c.x, 10);
    EXPECT_EQ(tabs->direction, c.direction) << c.x;
    EXPECT_EQ(tabs->items[0].selected, c.buySelected) << c.x;
    EXPECT_EQ(tabs->items[1].selected, c.sellSelected) << c.x;
    EXPECT_EQ(panel_->Trigger()->CurSel, c.trigger) << c.x;
    // 1353 reached the panel, which told the leg view; a miss tells nobody.
    EXPECT_EQ(legs_->direction, c.x < 51 ? c.direction : 0) << c.x;
  }
}

// Samples one pixel in each cell close to the top edge: x 28 lies in the sell cell, which starts
// at 26, and x 2 in the buy cell.
TEST_F(CloudSpdOrderTest, TheSelectedSellCellIsGreenWithTheRiseOptionOff) {
  clicktrader::TDirectTab* tabs = panel_->Tabs();
  tabs->MsgMouseUp(0, 30, 10);
  mainForm_->Show();
  panel_->Layout();
  Pump();
  float x = 0, y = 0;
  tabs->GetPos(x, y);
  const std::uint32_t sell = vorntest::Pixel(mainForm_, int(x) + 28, int(y) + 3);
  const std::uint32_t buy = vorntest::Pixel(mainForm_, int(x) + 2, int(y) + 3);
  EXPECT_TRUE(vorntest::ColorNear(sell, clicktrader::Theme(clicktrader::GreenColor))) << vorntest::Describe(sell);
  EXPECT_TRUE(vorntest::ColorNear(buy, clicktrader::Theme(clicktrader::TabLineColor))) << vorntest::Describe(buy);
  // The picture is for viewing only; nothing compares it.
  vorntest::BackBuffer(mainForm_)->SavePng(vorntest::InstallDir() + "/cloud-spread.png");
}

// The parameters link opens the pop-up page over itself; what is changed
// there reaches a request only once the page has closed, the file is written
// only then, and the page tells the panel once per showing.
TEST_F(CloudSpdOrderTest, TheParametersLinkOpensThePageThatCommitsWhenItCloses) {
  mainForm_->Show();
  panel_->Layout();
  Pump();
  panel_->OrderType()->SetCurSel(1);  // leg A triggers: the cancel-after value goes out
  panel_->OnMessage(1039, 0, 0);
  const std::string file = "DivezUziver.CloudSpdParam.pri";
  // The file's content before the page is opened, to prove later that editing in the open page
  // writes nothing.
  const std::string before = ReadFile(file);
  ASSERT_EQ(panel_->ParamPage(), nullptr) << "made on first use";

  float lx = 0, ly = 0, lw = 0, lh = 0;
  panel_->ParamsLink()->GetFormPos(lx, ly);
  panel_->ParamsLink()->GetSize(lw, lh);
  EXPECT_LE(lx + lw, 524) << "left of the separator";
  EXPECT_EQ(lh, 25);
  // The press lands inside the link, about halfway down its 25 pixels. Press and release go
  // through the main form, so hit testing is covered too.
  vorntest::MouseDown(mainForm_, int(lx) + 20, int(ly) + 12);
  vorntest::MouseUp(mainForm_, int(lx) + 20, int(ly) + 12);
  Pump();
  clicktrader::TSpdParamConfig* page = panel_->ParamPage();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->IsShow());
  EXPECT_TRUE(page->Form()->IsShow());
  // Its bottom-right corner on the link's top-right corner, on the screen.
  int fx = 0, fy = 0, px = 0, py = 0;
  // GetFormPos counts from the form while GetPos of a form gives its place on the screen, so the
  // main form's position is added before the two are compared.
  mainForm_->GetPos(fx, fy);
  page->Form()->GetPos(px, py);
  EXPECT_EQ(px + 420, fx + int(lx + lw));
  EXPECT_EQ(py + 227, fy + int(ly));

  page->CancelCheck()->SetChecked(1);
  // The focus is put inside the page, so that the later click into the panel takes it away from
  // there.
  page->SecondsEdit()->SetFocus();
  page->SecondsEdit()->SetText(L"30");
  page->SplitCheck()->SetChecked(1);
  page->TriggerEdit()->SetText(L"2");
  Pump();
  korvane::TExt1InsertReq request;
  // The request can be built while the page is open and still uses the old record: no cancel value
  // and no split.
  ASSERT_EQ(panel_->BuildRequest(request), 0);
  EXPECT_EQ(request.Value968, 0) << "the open page is not the record yet";
  EXPECT_EQ(request.Byte967, 0);
  EXPECT_EQ(ReadFile(file), before);

  // A click into the panel closes the page: read back, saved, sent.
  float qx = 0, qy = 0;
  panel_->Quantity()->GetFormPos(qx, qy);
  vorntest::MouseDown(mainForm_, int(qx) + 10, int(qy) + 10);
  vorntest::MouseUp(mainForm_, int(qx) + 10, int(qy) + 10);
  Pump();
  EXPECT_FALSE(page->IsShow());
  EXPECT_FALSE(page->Form()->IsShow());
  EXPECT_TRUE(panel_->Params().bCancelOrder);
  EXPECT_EQ(panel_->Params().nCancelOrder, 30);
  EXPECT_TRUE(panel_->ParamTab()->Tabs()[0].on) << "the tabs are bound again";
  EXPECT_TRUE(panel_->ParamTab()->Tabs()[1].on);
  // Loaded separately from the panel, which proves that the values reached the file and not just
  // the panel's memory.
  TCloudSpdParam saved;
  clicktrader::LoadCloudSpdParam(saved);
  EXPECT_TRUE(saved.bCancelOrder);
  EXPECT_EQ(saved.nCancelOrder, 30);
  EXPECT_TRUE(saved.bSplitOrder);
  EXPECT_EQ(saved.nFixTriggerLots, 2);
  ASSERT_EQ(panel_->BuildRequest(request), 399) << "quantity 1 below the fixed 2";
  // Raised to the fixed lots just read back from the page; with the quantity left at 1 no request
  // could be built.
  panel_->Quantity()->SetText(L"2");
  ASSERT_EQ(panel_->BuildRequest(request), 0);
  EXPECT_EQ(request.Value968, 30);
  EXPECT_EQ(request.Byte967, 1);
  EXPECT_EQ(request.Value834, 2);

  // Told once: a tab click afterwards stays in the record, unsaved, however
  // the focus moves on (a second 1352 would read the page over it and save).
  const std::string closed = ReadFile(file);
  float tx = 0, ty = 0;
  panel_->ParamTab()->GetFormPos(tx, ty);
  // The tab's rectangle is relative to the strip, hence the strip's form position is added for the
  // click.
  const D2D_RECT_F longValid = panel_->ParamTab()->Tabs()[2].rect;
  vorntest::MouseDown(mainForm_, int(tx + longValid.left) + 12, int(ty) + 12);
  vorntest::MouseUp(mainForm_, int(tx + longValid.left) + 12, int(ty) + 12);
  Pump();
  EXPECT_TRUE(panel_->Params().bSpdLongValid);
  // Moving the focus is what could make a closed page report again, so it is done on purpose
  // before the record and the file are checked.
  panel_->Price()->SetFocus();
  Pump();
  EXPECT_TRUE(panel_->Params().bSpdLongValid);
  EXPECT_EQ(ReadFile(file), closed);

  // Opened again, the page shows the record as it now stands.
  vorntest::MouseDown(mainForm_, int(lx) + 20, int(ly) + 12);
  vorntest::MouseUp(mainForm_, int(lx) + 20, int(ly) + 12);
  Pump();
  EXPECT_EQ(panel_->ParamPage(), page) << "one page, kept";
  EXPECT_TRUE(page->IsShow());
  // Set by the tab click and never saved, so a page filled from the file instead of the panel's
  // record would show it unchecked.
  EXPECT_TRUE(page->LongValidCheck()->GetChecked());
  wchar_t text[16] = {};
  page->SecondsEdit()->GetText(text, 15);
  EXPECT_STREQ(text, L"30");
}

// The page's lower row with the shipped texts, for a look at the link.
TEST_F(CloudSpdOrderTest, TheLinkDrawnWithTheShippedTexts) {
  runtime::LangTable table;
  table.Load(CLICKTRADER_LANGUAGE_FOLDER);
  const int base = table.SectionBase(clicktrader::TMouseLang::ModuleName());
  ASSERT_GE(base, 0);
  // The table is not cleared between the two languages, so a number without a text in the second
  // keeps the one from the first.
  for (const int language : {0, 2}) {
    for (int id = 0; id < 1000; ++id) {
      const wchar_t* text = table.Text(base, id, language);
      if (text != nullptr && text[0] != 0) lang_.texts[id] = text;
    }
    // Indexing adds an empty entry for a missing number, so a missing text fails here with the
    // language named.
    ASSERT_FALSE(lang_.texts[501 + 201].empty()) << language;
    // A new panel for each language, so that no caption fetched under the previous one remains in
    // the picture.
    Fresh();
    mainForm_->Show();
    panel_->Layout();
    Pump();
    vorntest::BackBuffer(mainForm_)->SavePng(vorntest::InstallDir() + "/cloud-spread-link-" +
                                             std::to_string(language) + ".png");
  }
}

}  // namespace
}  // namespace clicktest
