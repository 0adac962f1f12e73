// The click panel outside its order buttons: the view and tool buttons, the
// auction box, the contract box with its drop-down list and FuncPanels'
// selector, the title and margin areas, and the key navigation.
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ClickTraderFixture.h"
#include "ContractDownList.h"
#include "Edits.h"
#include "Helpers.h"
#include "Lists.h"
#include "LinkText.h"
#include "MouseLogic.h"
#include "Painter.h"
#include "SmallCtrls.h"
#include "SpinEdits.h"
#include "TestForms.h"
#include "Theme.h"
#include "ThreeBtnOrder.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/SharedServicesApi.h"
#include "korvane/TradeRequestRecords.h"
#include "korvane/vorn/VCButton.h"

namespace clicktest {
namespace {

using clicktrader::ThreeBtnOrder;

template <class Control>
std::wstring TextOf(const Control* c) {
  wchar_t buf[128] = {};
  c->GetText(buf, 128);
  return buf;
}

// The click-order window's side: what the panels send to client 0. It
// stands on a form of its own, as the window does (the login command goes
// out through it).
class OrderWindowForm final : public VLForm {
 public:
  OrderWindowForm() : VLForm(nullptr) {}
};

class OrderWindowSink final : public korvane::kit::baseproc {
 public:
  VLCtrl* ctrl = nullptr;
  std::vector<std::array<std::int64_t, 3>> got;
  VLCtrl* GetCtrl() override { return ctrl; }
  void OnMessage(int msg, std::int64_t w, std::int64_t l) override { got.push_back({msg, w, l}); }
};

class ClickPanelInputTest : public ClickTraderTest {
 protected:
  void SetUp() override {
    ClickTraderTest::SetUp();
    Start();
    window_ = new OrderWindowForm();
    windowCtrl_ = new VLCtrl();
    window_->AddInline(windowCtrl_);
    sink_.ctrl = windowCtrl_;
    clicktrader::GetMouseLogic().RegisterClient(clicktrader::kClientOrderWindow, &sink_);
    link_.AddExchange("DCE", "Dalian");
    link_.AddCommodity("DCE|F|M", 'F', "Soybean meal");
    link_.AddGroupMember("SIM", "DCE", "DCE|F|M");
    link_.SetCommodityTerms("DCE|F|M", 0, 1.0, 1.0f, 10.0, 1);
    const korvane::TCommodityEntry* commodity = nullptr;
    link_.Api()->GetCommodities("", "DCE|F|M", &commodity, 1, false);
    ASSERT_NE(commodity, nullptr);
    const_cast<korvane::TCommodityEntry*>(commodity)->Core.CoverMode = 'C';
    for (const char* code : {"DCE|F|M|2309", "DCE|F|M|2401"}) {
      link_.AddContract(code);
      const std::string shortCode = std::string("m") + (code + std::strlen(code) - 4);
      link_.SetContractTexts(code, shortCode, shortCode);
    }
    link_.SetUser("10001", "SIM", true);
    const void* record = nullptr;
    link_.Api()->GetUsers("10001", "SIM", &record, 1, false);
    user_ = static_cast<const korvane::TUserRecord*>(record);
    account_ = {1, user_, nullptr};
    panel_ = new ThreeBtnOrder(clicktrader::kClientSelfOrder);
    mainForm_->AddInline(panel_);
    panel_->SetSize(330, 480);
  }
  void TearDown() override {
    clicktrader::GetMouseLogic().UnregisterClient(clicktrader::kClientOrderWindow, &sink_);
    window_->Close();
    ClickTraderTest::TearDown();
  }
  std::vector<std::int64_t> MainPanelValues() {
    std::vector<std::int64_t> values;
    for (const auto& g : sink_.got)
      if (g[0] == clicktrader::kMsgSettingsValue) values.push_back(g[2]);
    return values;
  }
  void Click(VLCtrl* ctrl) { static_cast<VCBaseCtrl*>(ctrl)->DoMsgClick(0, 3, 3); }
  void ClickArea(const D2D_RECT_F& r) {
    panel_->DoMsgMouseUp(0, static_cast<int>(r.left + 4), static_cast<int>(r.top + 4));
  }
  // A panel's contract data (the fixture's panel's by default), taken as the
  // host does on the data message.
  void Push(korvane::TContractData d, ThreeBtnOrder* panel = nullptr) {
    if (panel == nullptr) panel = panel_;
    std::strncpy(d.Key.Tag, panel->Tag().c_str(), 20);
    std::strcpy(d.Key.UserNo, "10001");
    std::strcpy(d.Key.Sign, "SIM");
    link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnCommonNtf6532(&d); });
    panel->OnHostMessage(clicktrader::kMsgPanelData, 0, 0);
  }
  std::vector<std::string> MarginQueries() const {
    std::vector<std::string> out;
    for (const std::string& call : link_.PanelCalls())
      if (call.rfind("QryOptionMargin ", 0) == 0) out.push_back(call);
    return out;
  }

  OrderWindowForm* window_ = nullptr;
  VLCtrl* windowCtrl_ = nullptr;
  OrderWindowSink sink_;
  const korvane::TUserRecord* user_ = nullptr;
  clicktrader::TAccountChoice account_{};
  ThreeBtnOrder* panel_ = nullptr;
};

TEST_F(ClickPanelInputTest, ViewButtonsSwitchTheMainPanelOnlyWithAUser) {
  // Without a user: the login command only.
  for (int i = 0; i < 5; ++i) Click(panel_->ViewButton(i));
  EXPECT_TRUE(MainPanelValues().empty());
  panel_->SetUser(&account_);
  for (int i = 0; i < 5; ++i) Click(panel_->ViewButton(i));
  EXPECT_EQ(MainPanelValues(), (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
}

TEST_F(ClickPanelInputTest, ToolButtonsOpenAutoOrdersWindowsForTheUserAndContract) {
  for (int i = 0; i < 3; ++i) Click(panel_->ToolButton(i));
  EXPECT_TRUE(autoOrder_.Calls().empty());
  panel_->SetUser(&account_);
  panel_->SetContract("DCE|F|M|2309", false);
  const size_t before = autoOrder_.Calls().size();
  for (int i = 0; i < 3; ++i) Click(panel_->ToolButton(i));
  const std::vector<std::string> all = autoOrder_.Calls();
  const std::vector<std::string> calls(all.begin() + static_cast<long>(before), all.end());
  const std::vector<std::string> expected = {
      "SetCurrentUser 10001 SIM", "SetCurrentContract DCE|F|M|2309", "ToggleLineOrderWin",
      "SetCurrentUser 10001 SIM", "SetCurrentContract DCE|F|M|2309", "ShowStopLossOpenWin 10001 DCE|F|M|2309",
      "SetCurrentUser 10001 SIM", "SetCurrentContract DCE|F|M|2309", "ShowConditionOrderWin"};
  EXPECT_EQ(calls, expected);
}

TEST_F(ClickPanelInputTest, TheAuctionBoxBelongsToBrimdelLoginsAndMarksTheOrder) {
  panel_->SetUser(&account_);
  EXPECT_FALSE(panel_->AuctionBox()->IsShow());
  char* api = reinterpret_cast<char*>(const_cast<korvane::TLoginInfo*>(user_->Login)) + 83;
  std::strcpy(api, "BrimdelGateway");
  panel_->SetUser(&account_);
  ASSERT_TRUE(panel_->AuctionBox()->IsShow());
  panel_->SetContract("DCE|F|M|2309", false);
  panel_->QuantityBox()->SetText(L"1");
  panel_->PriceSpin()->SetText(L"3500");
  panel_->RefreshButtonPrices();
  panel_->Button(clicktrader::OrderButton::Buy)->DoMsgClick(0, 5, 5);
  panel_->AuctionBox()->DoMsgClick(0, 3, 3);
  ASSERT_TRUE(panel_->AuctionBox()->GetChecked());
  panel_->Button(clicktrader::OrderButton::Buy)->DoMsgClick(0, 5, 5);
  const auto sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 2u);
  korvane::TOrderInsertExReq plain, auction;
  std::memcpy(&plain, sent[0].bytes.data(), sizeof plain);
  std::memcpy(&auction, sent[1].bytes.data(), sizeof auction);
  EXPECT_NE(plain.Insert.StrategyType, 'A');
  EXPECT_EQ(auction.Insert.StrategyType, 'A');
  // Another site's login hides it again.
  std::strcpy(api, "CtpV6Gateway");
  panel_->SetUser(&account_);
  EXPECT_FALSE(panel_->AuctionBox()->IsShow());
}

TEST_F(ClickPanelInputTest, TheSearchGlyphOpensTheSelectorWhoseChoiceBecomesTheContract) {
  panel_->SetUser(&account_);
  panels_.OfferTradeSelContract();
  ClickArea(panel_->SearchArea());
  ASSERT_EQ(panels_.TradeSelectors().size(), 1u);
  fakes::FakeTradeSelContract* selector = panels_.TradeSelectors()[0];
  EXPECT_EQ(selector->owner, mainForm_);
  EXPECT_EQ(selector->shown, 1);
  EXPECT_GT(selector->treeEnds, 0);
  // A double click on the contract box opens it as well.
  panel_->ContractBox()->DoMsgMouseDbClk(0, 3, 3);
  EXPECT_EQ(panels_.TradeSelectors().size(), 2u);
}

TEST_F(ClickPanelInputTest, TypingListsTheContractsAndTheArrowsAndEnterPickOne) {
  panel_->SetUser(&account_);
  panel_->ContractBox()->SetFocus();
  wchar_t typed = L'M';
  panel_->ContractBox()->DoMsgKeyChar(typed);
  clicktrader::ContractDownList* list = panel_->ContractList();
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->IsShow());
  EXPECT_EQ(list->GetCount(), 2);
  unsigned char down = 0x28, enter = 0x0D;
  unsigned int flags = 0;
  panel_->ContractBox()->DoMsgKeyDown(down, flags);
  EXPECT_EQ(list->Selected(), 1);
  panel_->ContractBox()->DoMsgKeyDown(enter, flags);
  EXPECT_FALSE(list->IsShow());
  EXPECT_EQ(panel_->contract, "DCE|F|M|2401");
}

// Typed lower case through the box's key path: Enter on a code the site
// does not list takes nothing, and Enter on a typed code takes the contract
// the list offers for it, shown or not.
TEST_F(ClickPanelInputTest, ATypedCodeIsTakenWithEnterAndAnUnknownOneTakesNothing) {
  panel_->SetUser(&account_);
  korvane::kit::TEdit* box = panel_->ContractBox();
  box->SetFocus();
  clicktrader::ContractDownList* list = panel_->ContractList();
  ASSERT_NE(list, nullptr);
  auto type = [&](const wchar_t* text) {
    for (const wchar_t* c = text; *c != 0; ++c) {
      wchar_t ch = *c;
      box->DoMsgKeyChar(ch);
    }
  };
  unsigned char enter = 0x0D;
  unsigned int flags = 0;
  type(L"m23");
  ASSERT_TRUE(list->IsShow());
  EXPECT_EQ(list->ShownCodes(), std::vector<std::string>{"DCE|F|M|2309"});
  type(L"1");  // "M231": no such contract
  EXPECT_EQ(list->GetCount(), 0);
  box->DoMsgKeyDown(enter, flags);
  EXPECT_EQ(panel_->contract, "") << "nothing to take";
  EXPECT_FALSE(list->IsShow());

  box->SetText(L"M2401");  // set, not typed: no list shown
  ASSERT_FALSE(list->IsShow());
  box->DoMsgKeyDown(enter, flags);
  EXPECT_EQ(panel_->contract, "DCE|F|M|2401");
  EXPECT_FALSE(list->IsShow());
}

// A code the box cannot resolve leaves the panel without a contract: its
// data, button prices, quote box and limits go, the trader is told once,
// and the buttons send nothing, whether the trader pressed Enter or went to
// a button at once, and whatever the price box holds. A known code typed
// after it trades that contract.
TEST_F(ClickPanelInputTest, ACodeTheBoxCannotResolveClearsThePanelAndTheButtonsSendNothing) {
  panel_->SetUser(&account_);
  korvane::kit::TEdit* box = panel_->ContractBox();
  auto type = [&](const std::wstring& text) {
    box->SetFocus();
    box->SetText(L"");
    for (wchar_t ch : text) box->DoMsgKeyChar(ch);
  };
  auto enter = [&] {
    unsigned char key = 0x0D;
    unsigned int flags = 0;
    box->DoMsgKeyDown(key, flags);
  };
  auto buy = [&] { panel_->Button(clicktrader::OrderButton::Buy)->DoMsgClick(0, 5, 5); };
  // The panel trading soybean meal 2309 with prices on its buttons.
  auto trading = [&] {
    panel_->SetContract("DCE|F|M|2309", false);
    korvane::TContractData d{};
    std::strcpy(d.Key.ContractNo, "DCE|F|M|2309");
    d.Bid = {1, 3499};
    d.Ask = {1, 3501};
    d.Last = {1, 3500};
    d.LimitUp = {1, 3800};
    d.LimitDown = {1, 3200};
    Push(d);
    panel_->QuantityBox()->SetText(L"1");
    ASSERT_EQ(panel_->contract, "DCE|F|M|2309");
    ASSERT_FALSE(panel_->buyPriceText.empty());
  };
  const std::wstring unknownText = L"#" + std::to_wstring(clicktrader::TMouseLang::TextNumber("SelfDefine", 458));
  const std::wstring noContractText = L"#" + std::to_wstring(clicktrader::TMouseLang::TextNumber("SelfDefine", 459));
  struct Case {
    const char* name;
    std::wstring typed;
    bool pressEnter;         // else the buy button is clicked straight after typing
    const wchar_t* price;    // typed into the price box first (nullptr: none)
  };
  const Case cases[] = {
      {"unknown code", L"XX9999", true, nullptr},
      {"unknown code, a price typed", L"XX9999", true, L"3500"},
      {"unknown code, no Enter", L"XX9999", false, L"3500"},
      {"empty code", L"", true, L"3500"},
      {"empty code, no Enter", L"", false, nullptr},
      {"another exchange's key", L"SHFE|F|CU|2701", true, nullptr},
      {"another exchange's form", L"SR701", true, L"3500"},
      {"another exchange's form, no Enter", L"IF2701", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trading();
    if (c.price != nullptr) {
      panel_->PriceSpin()->SetText(c.price);
      panel_->RefreshButtonPrices();
      ASSERT_EQ(panel_->buyPriceText, c.price);
    }
    const std::size_t sent = link_.SentOrders().size();
    const std::size_t boxes = panels_.BoxTexts().size();
    type(c.typed);
    if (c.pressEnter) enter();
    buy();
    EXPECT_EQ(link_.SentOrders().size(), sent) << "no order after the click";
    EXPECT_EQ(panel_->contract, "");
    EXPECT_EQ(panel_->contractRecord, nullptr);
    EXPECT_FALSE(panel_->DataFollowsContract()) << "the former contract's quote box is not shown";
    EXPECT_TRUE(panel_->buyPriceText.empty() && panel_->sellPriceText.empty() && panel_->closePriceText.empty());
    EXPECT_EQ(TextOf(panel_->PriceSpin()), L"") << "the former contract's price goes with it";
    EXPECT_EQ(TextOf(panel_->ContractBox()), L"");
    const std::vector<std::wstring> all = panels_.BoxTexts();
    const std::vector<std::wstring> said(all.begin() + long(boxes), all.end());
    std::vector<std::wstring> expected;
    if (!c.typed.empty()) expected.push_back(unknownText + c.typed);
    if (c.pressEnter) expected.push_back(noContractText);  // the click after it
    EXPECT_EQ(said, expected);
  }

  // A known code after an unknown one: that contract, and its click trades it.
  trading();
  type(L"XX9999");
  enter();
  ASSERT_EQ(panel_->contract, "");
  type(L"m2401");
  enter();
  ASSERT_EQ(panel_->contract, "DCE|F|M|2401");
  korvane::TContractData d{};
  std::strcpy(d.Key.ContractNo, "DCE|F|M|2401");
  d.Bid = {1, 3600};
  d.Ask = {1, 3602};
  d.Last = {1, 3601};
  Push(d);
  panel_->QuantityBox()->SetText(L"1");
  const std::size_t sent = link_.SentOrders().size();
  buy();
  ASSERT_EQ(link_.SentOrders().size(), sent + 1);
  korvane::TOrderInsertExReq order;
  std::memcpy(&order, link_.SentOrders().back().bytes.data(), sizeof order);
  EXPECT_STREQ(order.Insert.ContractNo, "DCE|F|M|2401");
  EXPECT_EQ(order.Insert.Direct, 'B');
  EXPECT_GT(order.Insert.OrderPrice, 3000);
}

// A code typed and not yet taken when a button is clicked is taken first:
// the click that switched the contract sends nothing; the same contract
// typed another way sends at once.
TEST_F(ClickPanelInputTest, AClickAfterAnEditTakesTheTypedCodeBeforeItSends) {
  panel_->SetUser(&account_);
  panel_->SetContract("DCE|F|M|2309", false);
  korvane::TContractData d{};
  std::strcpy(d.Key.ContractNo, "DCE|F|M|2309");
  d.Bid = {1, 3499};
  d.Ask = {1, 3501};
  d.Last = {1, 3500};
  Push(d);
  panel_->QuantityBox()->SetText(L"1");
  korvane::kit::TEdit* box = panel_->ContractBox();
  auto buy = [&] { panel_->Button(clicktrader::OrderButton::Buy)->DoMsgClick(0, 5, 5); };
  box->SetText(L"m2401");
  buy();
  EXPECT_EQ(panel_->contract, "DCE|F|M|2401");
  EXPECT_TRUE(link_.SentOrders().empty()) << "the click only took the new contract";
  panel_->SetContract("DCE|F|M|2309", false);
  Push(d);
  panel_->QuantityBox()->SetText(L"1");
  box->SetText(L"DCE|F|M|2309");
  buy();
  ASSERT_EQ(link_.SentOrders().size(), 1u);
  EXPECT_EQ(TextOf(box), L"M2309") << "the box shows the contract's name again (upper case)";
}

TEST_F(ClickPanelInputTest, TheTitleAreaTogglesTheFiguresShownOnlyWhileTheyAreShown) {
  int& showType = clicktrader::GetMouseGlobals().contShowType;
  struct Case {
    int before, after;
  };
  for (const Case c : {Case{0x0006, 0x0006}, Case{0x1003, 0x1006}, Case{0x1006, 0x1003}, Case{0x1001, 0x1006}}) {
    showType = c.before;
    ClickArea(panel_->TitleArea());
    EXPECT_EQ(showType, c.after) << std::hex << c.before;
  }
}

// A main contract's title carries "__" behind its name: it is drawn as a red
// "M" right of the name (the two underscores were drawn as they stand).
TEST_F(ClickPanelInputTest, AMainContractsTitleShowsTheMainMarkBehindItsName) {
  link_.SetVirtual("DCE|Z|M|MAIN", "DCE|F|M|2309");
  ASSERT_TRUE(clicktrader::IsMainContract("DCE|F|M|2309"));
  panel_->Hide();
  mainForm_->SetSize(400, 520);
  mainForm_->Show();
  auto* panel = new ThreeBtnOrder(clicktrader::kClientSelfOrder);
  mainForm_->AddInline(panel);
  panel->SetPos(20, 20);
  panel->SetSize(330, 480);
  panel->SetUser(&account_);
  struct Case {
    const char* contract;
    bool marked;
  };
  for (const Case c : {Case{"DCE|F|M|2309", true}, Case{"DCE|F|M|2401", false}}) {
    SCOPED_TRACE(c.contract);
    panel->SetContract(c.contract, false);
    korvane::TContractData d{};
    std::strcpy(d.Key.ContractNo, c.contract);
    d.Last = {1, 3500};
    Push(d, panel);
    mainForm_->Redraw();
    Pump();
    if (c.marked) vorntest::BackBuffer(mainForm_)->SavePng(vorntest::InstallDir() + "/click-panel-main-mark.png");
    const D2D_RECT_F title = panel->TitleArea();
    const D3DCOLORVALUE red = clicktrader::Theme(clicktrader::RedColor);
    int reds = 0;
    for (int y = int(title.top) - 2; y < int(title.bottom); ++y)
      for (int x = int(title.left); x < int(title.left) + 120; ++x)
        reds += vorntest::ColorNear(vorntest::Pixel(mainForm_, 20 + x, 20 + y), red, 40) ? 1 : 0;
    EXPECT_EQ(reds > 5, c.marked) << reds << " red pixels in the title's first 120";
  }
}

TEST_F(ClickPanelInputTest, AnExchangeStockOptionAsksItsMarginAtTheHigherPrice) {
  link_.AddContract("SSE|O|510050|2309C3000", 'O');
  panel_->SetUser(&account_);
  korvane::TContractData d{};
  d.Last = {1, 0.25};
  d.References[0] = {1, 0.3};
  // A future asks nothing, even on a click in the margin area.
  panel_->SetContract("DCE|F|M|2309", false);
  std::strcpy(d.Key.ContractNo, "DCE|F|M|2309");
  Push(d);
  ClickArea(panel_->MarginArea());
  EXPECT_TRUE(MarginQueries().empty());
  // The option's first data asks once, a click in the margin area again.
  panel_->SetContract("SSE|O|510050|2309C3000", false);
  EXPECT_TRUE(panel_->IsExchangeStockOption());
  std::strcpy(d.Key.ContractNo, "SSE|O|510050|2309C3000");
  Push(d);
  ASSERT_EQ(MarginQueries().size(), 1u);
  EXPECT_EQ(MarginQueries()[0], "QryOptionMargin 10001|SIM|SSE|O|510050|2309C3000|N|0.3");  // no hedge on a stock option
  ClickArea(panel_->MarginArea());
  EXPECT_EQ(MarginQueries().size(), 2u);
  // Without a user nothing is asked.
  panel_->SetUser(nullptr);
  ClickArea(panel_->MarginArea());
  EXPECT_EQ(MarginQueries().size(), 2u);
}

TEST_F(ClickPanelInputTest, TabMovesAmongTheShownNavigationBoxesAndTheArrowsStepNumbers) {
  panel_->SetUser(&account_);
  panel_->SetContract("DCE|F|M|2309", false);
  korvane::kit::TEdit* contractBox = panel_->ContractBox();
  korvane::kit::TNumberEdit* price = panel_->PriceSpin()->Edit;
  korvane::kit::TNumberEdit* quantity = panel_->QuantityBox()->Edit;
  for (VCBaseCtrl* c : {static_cast<VCBaseCtrl*>(contractBox), static_cast<VCBaseCtrl*>(price),
                        static_cast<VCBaseCtrl*>(quantity)})
    panel_->AddNavControl(c);
  unsigned char tab = 0x09;
  unsigned int flags = 0;
  // The keyboard goes only to a shown window.
  mainForm_->Show();
  contractBox->SetFocus();
  contractBox->DoMsgKeyDown(tab, flags);
  EXPECT_TRUE(price->IsFocus());
  tab = 0x09;
  price->DoMsgKeyDown(tab, flags);
  EXPECT_TRUE(quantity->IsFocus());
  tab = 0x09;
  quantity->DoMsgKeyDown(tab, flags);  // the last: back to the first
  EXPECT_TRUE(contractBox->IsFocus());
  // A hidden box is passed over.
  panel_->PriceSpin()->Hide();
  tab = 0x09;
  contractBox->DoMsgKeyDown(tab, flags);
  EXPECT_TRUE(quantity->IsFocus());
  // Up and down step the quantity as the wheel does.
  quantity->SetText(L"3");
  unsigned char up = 0x26;
  quantity->DoMsgKeyDown(up, flags);
  wchar_t text[16] = {};
  quantity->GetText(text, 16);
  EXPECT_STREQ(text, L"4");
  unsigned char down = 0x28;
  quantity->DoMsgKeyDown(down, flags);
  quantity->DoMsgKeyDown(down = 0x28, flags);
  quantity->GetText(text, 16);
  EXPECT_STREQ(text, L"2");
}

TEST_F(ClickPanelInputTest, CompactModeHidesTheViewAndToolButtons) {
  EXPECT_TRUE(panel_->ViewButton(0)->GetParentCtrl()->IsShow());
  // What the panel looks like (saved beside the test program).
  panel_->SetUser(&account_);
  panel_->SetContract("DCE|F|M|2309", false);
  korvane::TContractData d{};
  std::strcpy(d.Key.ContractNo, "DCE|F|M|2309");
  d.Bid = {1, 3499};
  d.Ask = {1, 3500};
  d.Last = {1, 3500};
  d.BidQty = {1, 12};
  d.AskQty = {1, 7};
  d.LastQty = {1, 2};
  d.LongQty = 3;
  Push(d);
  mainForm_->Show();
  Pump();
  vorntest::BackBuffer(mainForm_)->SavePng(vorntest::InstallDir() + "/click-panel.png");
  // The header's search and lock glyphs are the icon font's, not boxes.
  for (const D2D_RECT_F& area : {panel_->SearchArea(), panel_->LockArea()}) {
    const GlyphInk ink = InkOfGlyph(mainForm_, OnForm(panel_, area), clicktrader::PageTheme(clicktrader::PageBack));
    EXPECT_TRUE(ink.Real()) << "pixels " << ink.pixels << (ink.boxed ? " boxed" : "");
  }
  // Every view button lies inside its panel, the last one too.
  float pw = 0, ph = 0;
  static_cast<VCBaseCtrl*>(panel_->ViewButton(0)->GetParentCtrl())->GetSize(pw, ph);
  for (int i = 0; i < 5; ++i) {
    float x = 0, y = 0, w = 0, h = 0;
    panel_->ViewButton(i)->GetPos(x, y);
    panel_->ViewButton(i)->GetSize(w, h);
    EXPECT_LE(x + w, pw) << i;
  }
  clicktrader::GetMouseConfig().layout.compact = true;
  auto* compact = new ThreeBtnOrder(clicktrader::kClientSelfOrder);
  mainForm_->AddInline(compact);
  compact->SetSize(330, 480);
  EXPECT_FALSE(compact->ViewButton(0)->GetParentCtrl()->IsShow());
  EXPECT_FALSE(compact->ToolButton(0)->GetParentCtrl()->IsShow());
  clicktrader::GetMouseConfig().layout.compact = false;
}

// The reduced window cuts off the message list's room below the quote: its
// newest line, with the broker's text of a refused order, shows whole in the
// band under the order buttons, with no scroll bar; back in the full form the
// list holds every line.
TEST_F(ClickPanelInputTest, TheReducedFormShowsTheNewestMessageLineUnderTheButtons) {
  panel_->SetUser(&account_);
  panel_->SetContract("DCE|F|M|2309", false);
  for (std::uint32_t n = 1; n <= 2; ++n) {
    korvane::TOrderNotice notice{};
    std::strcpy(notice.UserNo, "10001");
    std::strcpy(notice.Sign, "SIM");
    std::strcpy(notice.ContractNo, "DCE|F|M|2309");
    notice.Number = n;
    notice.Qty = 99999;
    notice.Kind = '2';
    notice.Price = 3500;
    notice.Offset = 'O';
    notice.Direct = 'B';
    link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnCommonNtf6574(&notice); });
  }
  korvane::TOrderData refused{};
  std::strcpy(refused.Insert.UserNo, "10001");
  std::strcpy(refused.Insert.Sign, "SIM");
  refused.OrderId = 2;
  refused.OrderState = 'B';
  refused.ErrorCode = 31;
  std::strcpy(refused.ErrorText, "CTP:\xE8\xB5\x84\xE9\x87\x91\xE4\xB8\x8D\xE8\xB6\xB3");  // UTF-8
  link_.PushSwtTrade([&](korvane::ISwtTradeSpi* s) { s->OnOrder(&refused, 1, 0, true); });
  panel_->SetPos(0, 0);
  panel_->SetCompact(true);
  // The reduced window's client is as high as the panel needs there.
  const float reduced = std::ceil(panel_->CompactHeight());
  panel_->SetSize(344, reduced);
  mainForm_->Show();
  Pump();
  panel_->RefreshNotices();
  VCEdit* list = panel_->NoticeList();
  float x = 0, y = 0, w = 0, h = 0, bx = 0, by = 0, bw = 0, bh = 0;
  list->GetPos(x, y);
  list->GetSize(w, h);
  panel_->Button(clicktrader::OrderButton::Buy)->GetParentCtrl()->GetPos(bx, by);
  static_cast<VCBaseCtrl*>(panel_->Button(clicktrader::OrderButton::Buy)->GetParentCtrl())->GetSize(bw, bh);
  EXPECT_TRUE(list->IsShow());
  EXPECT_GE(y, by + bh) << "below the order buttons";
  EXPECT_LE(y + h, reduced) << "inside the reduced panel";
  EXPECT_FALSE(list->IsShowScroll(0));
  EXPECT_FALSE(list->IsShowScroll(1));
  EXPECT_LE(list->GetMaxScrool(0), 0.5f) << "the whole line within the list";
  EXPECT_LE(list->GetMaxScrool(1), 0.5f) << "the whole line within the list";
  wchar_t text[1024] = {};
  list->GetText(text, 1024);
  const std::wstring shown = text;
  EXPECT_NE(shown.find(L"CTP:\u8D44\u91D1\u4E0D\u8DB3"), std::wstring::npos) << "the newest order's refusal";
  EXPECT_EQ(shown.find(L"\r\n"), std::wstring::npos) << "one line";
  vorntest::BackBuffer(mainForm_)->SavePng(vorntest::InstallDir() + "/click-panel-reduced-refusal.png");

  panel_->SetSize(330, 480);
  panel_->SetCompact(false);
  list->GetText(text, 1024);
  const std::wstring full = text;
  EXPECT_NE(full.find(L"\r\n"), full.size() - 2) << "both lines in the full form: " << std::string(full.begin(), full.end());
  list->GetPos(x, y);
  EXPECT_GT(y, 176.0f) << "back below the quote";
}

// The panel as a trader reads it, with the shipped texts, in Chinese and in
// English, in the light and the dark skin, at the window's size and in its
// reduced form: every caption and button text shows whole inside its
// control, every button row inside the panel, the tool row clear of the view
// row, the quote captions inside their cells, the price caption on the page.
TEST_F(ClickPanelInputTest, TheShippedTextsShowWholeInEitherLanguageAndSkin) {
  struct Case {
    int type, skin;
    float width, height;
    bool compact;
  };
  const Case cases[] = {{0, 0, 330, 480, false}, {0, 2, 330, 480, false}, {2, 0, 330, 480, false},
                        {2, 2, 330, 480, false}, {0, 0, 344, 176, true},  {2, 2, 344, 176, true}};
  panel_->Hide();
  mainForm_->SetSize(400, 520);
  mainForm_->Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.skin) + "/" + std::to_string(int(c.height)));
    UseShippedTexts(c.type);
    UseSkin(c.skin);
    auto* panel = new ThreeBtnOrder(clicktrader::kClientSelfOrder);
    mainForm_->AddInline(panel);
    panel->SetPos(20, 20);
    panel->SetSize(c.width, c.height);
    panel->SetCompact(c.compact);
    panel->SetUser(&account_);
    panel->SetContract("DCE|F|M|2309", false);
    korvane::TContractData d{};
    std::strcpy(d.Key.ContractNo, "DCE|F|M|2309");
    d.Ask = {1, 3500};
    d.Bid = {1, 3499};
    d.Last = {1, 3500};
    d.AskQty = {1, 7};
    d.BidQty = {1, 12};
    d.LastQty = {1, 2};
    Push(d, panel);
    mainForm_->Redraw();
    Pump();
    const D3DCOLORVALUE back = clicktrader::PageTheme(clicktrader::PageBack);
    if (c.type == 2 && c.skin == 2 && !c.compact)
      vorntest::BackBuffer(mainForm_)->SavePng(vorntest::InstallDir() + "/click-panel-english-dark.png");

    // Captions and buttons: the text's measured width within the control.
    auto fits = [](VCPanel* ctrl, const std::wstring& text, float inset) {
      float w = 0, h = 0;
      ctrl->GetSize(w, h);
      const float width = korvane::kit::MeasureText(text.c_str(), ctrl->GetTxtFormat()).width;
      EXPECT_LE(width, w - inset) << std::string(text.begin(), text.end());
    };
    for (korvane::kit::TLabel* caption : {panel->ContractCaption(), panel->QuantityCaption()})
      fits(caption, caption->LabelText, 0);
    float panelX = 0, panelY = 0;
    ASSERT_TRUE(panel->GetFormPos(panelX, panelY));
    auto checkRow = [&](VCButton* const* buttons, int count) {
      for (int i = 0; i < count; ++i) {
        VCButton* b = buttons[i];
        if (!b->GetParentCtrl()->IsShow()) continue;
        wchar_t text[64] = {};
        b->GetText(text, 64);
        fits(b, text, 4);
        float x = 0, y = 0, w = 0, h = 0;
        ASSERT_TRUE(b->GetFormPos(x, y));
        b->GetSize(w, h);
        EXPECT_LE(x + w - panelX, c.width) << i;
        EXPECT_LE(y + h - panelY, c.height) << i;
      }
    };
    VCButton* views[5] = {};
    VCButton* tools[3] = {};
    for (int i = 0; i < 5; ++i) views[i] = panel->ViewButton(i);
    for (int i = 0; i < 3; ++i) tools[i] = panel->ToolButton(i);
    checkRow(views, 5);
    checkRow(tools, 3);
    EXPECT_NE(views[0]->GetParentCtrl()->IsShow(), c.compact);
    if (tools[0]->GetParentCtrl()->IsShow()) {
      float vx = 0, vy = 0, tx = 0, ty = 0;
      views[0]->GetFormPos(vx, vy);
      tools[0]->GetFormPos(tx, ty);
      EXPECT_GE(ty, vy + 20);
    }
    // The price caption lies on the page's own back, not a white box.
    float cx = 0, cy = 0;
    ASSERT_TRUE(panel->PriceCaption()->GetFormPos(cx, cy));
    const std::uint32_t captionBack = vorntest::Pixel(mainForm_, int(cx) + 1, int(cy) + 2);
    EXPECT_TRUE(vorntest::ColorNear(captionBack, back, 8)) << vorntest::Describe(captionBack);
    // Quote captions stay in their 30-wide cells: nothing in the two columns
    // before the values, nothing below the second row.
    const D2D_RECT_F cell = panel->QuoteCell(0, true);
    if (cell.bottom + 17 <= c.height) {
      const int e = int(cell.top);
      auto stray = [&](int x0, int x1, int y0, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x)
            count += vorntest::ColorNear(vorntest::Pixel(mainForm_, x, int(panelY) + y), back, 24) ? 0 : 1;
        return count;
      };
      for (int column = 0; column < 3; ++column) {
        const int left = int(panelX) + 10 + 105 * column;
        EXPECT_EQ(stray(left + 30, left + 32, e, e + 33), 0) << "column " << column << " runs into its values";
        EXPECT_EQ(stray(left, left + 30, e + 33, e + 40), 0) << "column " << column << " wraps below its cells";
      }
    }
    panel->Hide();
  }
}

}  // namespace
}  // namespace clicktest
