// The click-order window's client: its tree and the order kinds the nodes
// choose, the rights that disable pages, the folding of the tree and of the
// list area, the reduced form, the overseas nodes, the price-seek records by
// page id and the room for pages of other plug-ins; the list area's notice,
// account toggle, tabs and cloud marks; the position page's actions, split
// bar and combined-position query. The window is the real one (FuncPanels'
// frame) on the fixture's fakes.
#include <cstring>
#include <memory>
#include <string>

#include "BatchOrderCfg.h"
#include "ClickTraderFixture.h"
#include "ConditionSheet.h"
#include "DisplayList.h"
#include "Edits.h"
#include "Globals.h"
#include "GridChoosers.h"
#include "HoldView.h"
#include "LangTable.h"
#include "LinkText.h"
#include "OptionSet.h"
#include "MouseClient.h"
#include "MouseConfig.h"
#include "MouseLogic.h"
#include "PageKit.h"
#include "platform/Codepage.h"
#include "PriceSeekSet.h"
#include "korvane/SettingsStoreApi.h"
#include "StopLoss.h"
#include "TestForms.h"
#include "Theme.h"
#include "ThreeOrderEx.h"
#include "korvane/PipeRecords.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCEdit.h"

namespace clicktest {
namespace {

using clicktrader::TDisplayList;
using clicktrader::THoldView;
using clicktrader::TMouseClient;

// "SelfDefine" n as the fixture's LangPack answers it.
std::wstring SD(int n) { return L"#" + std::to_wstring(501 + n); }

class MouseClientTest : public ClickTraderTest {
 protected:
  void SetUp() override {
    ClickTraderTest::SetUp();
    link_.SetFunctionRights(0x11);
    Start();
  }
  TMouseClient* Open() {
    clicktrader::MouseLogic& logic = clicktrader::GetMouseLogic();
    window_ = logic.GetClickOrderWindow();
    EXPECT_NE(window_, nullptr);
    auto* client = dynamic_cast<TMouseClient*>(logic.OrderWindowSink());
    EXPECT_NE(client, nullptr);
    return client;
  }
  int FrameWidth() const {
    int w = 0, h = 0;
    window_->GetSize(&w, &h);
    return w;
  }
  int FrameHeight() const {
    int w = 0, h = 0;
    window_->GetSize(&w, &h);
    return h;
  }
  // An account of ClientLink with the login given (gateway, cloud flag).
  const clicktrader::TAccountChoice* Account(const std::string& user, const char* gateway, std::uint8_t cloud = 0) {
    korvane::TLoginInfo login{};
    std::strcpy(login.TradeApi, gateway);
    login.LoginState = 2;
    login.IsCloud = cloud;
    std::strcpy(login.UserNo, user.c_str());
    std::strcpy(login.Sign, "S1");
    link_.SetUserLogin(user, "S1", login);
    const void* record = nullptr;
    link_.Api()->GetUsers(user.c_str(), "S1", &record, 1, false);
    choices_.push_back(std::make_unique<clicktrader::TAccountChoice>(
        clicktrader::TAccountChoice{1, static_cast<const korvane::TUserRecord*>(record), nullptr}));
    return choices_.back().get();
  }
  void Login(TMouseClient* client, const clicktrader::TAccountChoice* choice) {
    clicktrader::GetMouseLogic().PassToMainPanel(choice);
    (void)client;
  }
  // ClientLink takes a written block as its own (the fake only records it).
  void AdoptWrittenBlocks() {
    for (const auto& call : link_.ConfigCalls())
      if (call.op == "block" && call.type == 0) link_.SetConfigBlock(0, call.bytes.data(), call.bytes.size());
    link_.ClearConfigCalls();
  }
  std::vector<fakes::FakeTradeViews::Message> MessagesTo(int viewType, unsigned msg) const {
    std::vector<fakes::FakeTradeViews::Message> out;
    for (const auto& m : views_.Messages())
      if (m.viewType == viewType && m.msg == msg) out.push_back(m);
    return out;
  }
  korvane::IBaseFrm* window_ = nullptr;
  std::vector<std::unique_ptr<clicktrader::TAccountChoice>> choices_;
};

// ---- Tree and pages ----------------------------------------------------------------------

TEST_F(MouseClientTest, TreeNodesChooseTheOrderKindOnTheSameOrderPage) {
  TMouseClient* client = Open();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->GroupTexts(0), (std::vector<std::wstring>{SD(116), SD(133), SD(132)}));
  EXPECT_EQ(client->GroupTexts(1), (std::vector<std::wstring>{SD(186), SD(327)}));
  EXPECT_EQ(client->GroupTexts(2).size(), 8u);
  EXPECT_EQ(client->GroupText(1), SD(185) + L"(" + SD(220) + L")");
  struct Case {
    int node;
    int kind;
  } cases[] = {{133, 3}, {116, 0}, {132, 4}, {116, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(client->ClickNode(SD(c.node))) << c.node;
    EXPECT_EQ(client->CurrentPage(), client->OrderPanel()) << c.node;
    EXPECT_EQ(client->OrderPanel()->orderKind, c.kind) << c.node;
    EXPECT_TRUE(client->List()->IsShow()) << c.node;
  }
  // A settings page hides the list; the order page keeps the kind it had.
  ASSERT_TRUE(client->ClickNode(SD(118)));
  EXPECT_EQ(client->CurrentPage(), static_cast<VLCtrl*>(client->OptionPage()));
  EXPECT_FALSE(client->List()->IsShow());
  EXPECT_FALSE(client->OrderPanel()->IsShow());
  EXPECT_EQ(client->OrderPanel()->orderKind, 0);
  EXPECT_EQ(clicktrader::GetMouseConfig().layout.compactControl, static_cast<VLCtrl*>(client->OptionPage()));
  // A group node holds no page.
  EXPECT_FALSE(client->ClickNode(SD(115)));
}

// The options page changed and left for another page of the tree: it
// stores the change then (the window stays open), not when the window hides.
TEST_F(MouseClientTest, TheOptionsPageStoresItsChangeWhenAnotherPageIsChosen) {
  TMouseClient* client = Open();
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(client->ClickNode(SD(118)));
  link_.ClearConfigCalls();
  korvane::kit::TCheck* box = nullptr;
  for (const auto& c : client->OptionPage()->checks)
    if (c.offset == 63) box = c.box;
  ASSERT_NE(box, nullptr);
  const int before = box->GetChecked();
  box->SetChecked(before != 0 ? 0 : 1);
  client->OptionPage()->OnMessage(1329, reinterpret_cast<std::int64_t>(box), 0);
  ASSERT_TRUE(client->ClickNode(SD(119)));
  std::vector<std::string> sent;
  for (const auto& call : link_.ConfigCalls())
    if (call.op == "block" && call.type == 0) sent.push_back(call.bytes);
  ASSERT_EQ(sent.size(), 1u) << "stored when the page was left";
  EXPECT_EQ(std::uint8_t(sent[0][63]), before != 0 ? 0 : 1);
}

TEST_F(MouseClientTest, RightsWithoutStopLossDisableItsPageBehindTheOverlay) {
  TMouseClient* client = Open();
  ASSERT_NE(client, nullptr);
  EXPECT_FALSE(client->StopLossPage()->GetEnabled());
  EXPECT_TRUE(client->ConditionPage()->GetEnabled());
  EXPECT_TRUE(client->BatchPage()->GetEnabled());
  EXPECT_TRUE(client->List()->Tabs()->tabs[TDisplayList::kTabConditions].enabled);
  EXPECT_FALSE(client->List()->Tabs()->tabs[TDisplayList::kTabStops].enabled);
  ASSERT_TRUE(client->ClickNode(SD(122)));
  EXPECT_TRUE(client->Overlay()->IsShow());
  ASSERT_TRUE(client->ClickNode(SD(123)));
  EXPECT_FALSE(client->Overlay()->IsShow());
  // The rights come: the page it shows is enabled and the overlay goes.
  ASSERT_TRUE(client->ClickNode(SD(122)));
  link_.SetFunctionRights(0x13);
  client->OnUserMsg(clicktrader::kMsgRightsChanged, std::int64_t{0}, std::int64_t{0});
  EXPECT_TRUE(client->StopLossPage()->GetEnabled());
  EXPECT_FALSE(client->Overlay()->IsShow());
}

TEST_F(MouseClientTest, TheTreeToggleNarrowsAndWidensTheWindowByTheTree) {
  clicktrader::GetMouseConfig().layout.expand = true;
  TMouseClient* client = Open();
  ASSERT_NE(client, nullptr);
  window_->Show();
  Pump();
  const int before = FrameWidth();
  for (int toggle = 0; toggle < 2; ++toggle) {
    const D2D_RECT_F area = client->ToggleArea();
    client->DoMsgMouseUp(1, static_cast<int>(area.left + 5), static_cast<int>(area.top + 5));
    Pump();
  }
  EXPECT_EQ(FrameWidth(), before);
  EXPECT_TRUE(client->TreeShown());
  // One toggle: the tree folds and the pages start at 10.
  const D2D_RECT_F area = client->ToggleArea();
  client->DoMsgMouseUp(1, static_cast<int>(area.left + 5), static_cast<int>(area.top + 5));
  Pump();
  EXPECT_EQ(FrameWidth(), before - 150);
  EXPECT_FALSE(clicktrader::GetMouseConfig().layout.expand);
  float x = 0, y = 0;
  client->OrderPanel()->GetPos(x, y);
  EXPECT_EQ(x, 10);
  // In the reduced form the toggle does nothing.
  client->OnMessage(1337, 0, 0);
  const int reduced = FrameWidth();
  const D2D_RECT_F small = client->ToggleArea();
  client->DoMsgMouseUp(1, static_cast<int>(small.left + 5), static_cast<int>(small.top + 5));
  EXPECT_EQ(FrameWidth(), reduced);
}

TEST_F(MouseClientTest, TheReducedFormIsSmallAndGivesTheKeptSizeBack) {
  TMouseClient* client = Open();
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(client->ClickNode(SD(119)));
  const int w = FrameWidth(), h = FrameHeight();
  struct Case {
    bool stockRow;
    int height;
  } cases[] = {{false, 206}, {true, 226}};
  for (const Case& c : cases) {
    client->OrderPanel()->stockRow = c.stockRow;
    client->OnMessage(1337, 0, 0);
    EXPECT_EQ(FrameWidth(), 344);
    // The reduced size, grown only by what the panel lacks down to its
    // message list under the order buttons.
    EXPECT_GE(FrameHeight(), c.height);
    float cw = 0, ch = 0;
    client->GetSize(cw, ch);
    EXPECT_GE(ch + 0.5f, client->OrderPanel()->CompactHeight());
    if (FrameHeight() > c.height) EXPECT_LT(ch, client->OrderPanel()->CompactHeight() + 1);
    EXPECT_EQ(client->CurrentPage(), client->OrderPanel());
    EXPECT_FALSE(client->Tree()->IsShow());
    client->OnMessage(1337, 0, 0);
    EXPECT_EQ(FrameWidth(), w);
    EXPECT_EQ(FrameHeight(), h);
    // Back on the page chosen before.
    EXPECT_NE(client->CurrentPage(), client->OrderPanel());
    EXPECT_TRUE(client->Tree()->IsShow());
  }
}

// The reduced window leaves the message list no room of its own: the newest
// line, a refused order's with the broker's text, shows whole under the
// order buttons, with no scroll bar over it, in the shipped Chinese and
// English texts; the window keeps its width and grows only by the list's
// room; back in the full form the list holds its lines below the quote.
TEST_F(MouseClientTest, TheReducedWindowShowsTheNewestMessageWholeUnderTheButtons) {
  const char* const kNoFunds = "CTP:\xE8\xB5\x84\xE9\x87\x91\xE4\xB8\x8D\xE8\xB6\xB3";  // UTF-8
  struct Case {
    int type;
    bool stockRow;
  } cases[] = {{0, false}, {2, false}, {0, true}};
  TMouseClient* client = Open();
  ASSERT_NE(client, nullptr);
  Login(client, Account("10001", "NativeGateway"));
  link_.AddContract("SHFE|F|CU|2309");
  clicktrader::ThreeOrderEx* panel = client->OrderPanel();
  panel->SetContract("SHFE|F|CU|2309", false);
  for (std::uint32_t n = 1; n <= 2; ++n) {
    korvane::TOrderNotice notice{};
    std::strcpy(notice.UserNo, "10001");
    std::strcpy(notice.Sign, "S1");
    std::strcpy(notice.ContractNo, "SHFE|F|CU|2309");
    notice.Number = n;
    notice.Qty = 99999;
    notice.Kind = '2';
    notice.Price = 68000;
    notice.Offset = 'O';
    notice.Direct = 'B';
    link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnCommonNtf6574(&notice); });
  }
  korvane::TOrderData refused{};
  std::strcpy(refused.Insert.UserNo, "10001");
  std::strcpy(refused.Insert.Sign, "S1");
  refused.OrderId = 2;
  refused.OrderState = 'B';
  refused.ErrorCode = 31;
  std::strcpy(refused.ErrorText, kNoFunds);
  link_.PushSwtTrade([&](korvane::ISwtTradeSpi* s) { s->OnOrder(&refused, 1, 0, true); });
  window_->Show();
  Pump();
  auto* form = dynamic_cast<VLForm*>(window_);
  ASSERT_NE(form, nullptr);
  VCEdit* list = panel->NoticeList();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + (c.stockRow ? " stock row" : ""));
    UseShippedTexts(c.type);
    panel->stockRow = c.stockRow;
    client->OnMessage(1337, 0, 0);
    ASSERT_TRUE(clicktrader::GetMouseConfig().layout.compact);
    form->Redraw();
    Pump();
    const int least = c.stockRow ? 226 : 206;
    EXPECT_EQ(FrameWidth(), 344);
    EXPECT_GE(FrameHeight(), least);
    float cw = 0, ch = 0;
    client->GetSize(cw, ch);
    EXPECT_GE(ch + 0.5f, panel->CompactHeight()) << "room for the list";
    if (FrameHeight() > least) EXPECT_LT(ch, panel->CompactHeight() + 1) << "grown by no more than the list needs";

    float x = 0, y = 0, w = 0, h = 0, bx = 0, by = 0, bw = 0, bh = 0;
    list->GetPos(x, y);
    list->GetSize(w, h);
    auto* buttons = static_cast<VCBaseCtrl*>(panel->Button(clicktrader::OrderButton::Buy)->GetParentCtrl());
    buttons->GetPos(bx, by);
    buttons->GetSize(bw, bh);
    EXPECT_TRUE(list->IsVisible());
    EXPECT_GE(y, by + bh) << "below the order buttons";
    EXPECT_LE(y + h, ch) << "inside the reduced window";
    wchar_t text[1024] = {};
    list->GetText(text, 1024);
    const std::string shown = platform::FromWide(text, platform::kCodePageUtf8);
    EXPECT_NE(shown.find(kNoFunds), std::string::npos) << shown;
    EXPECT_NE(shown.find("99999"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\r\n"), std::string::npos) << "the newest line alone: " << shown;
    // Readable as drawn: no scroll bar, the whole text inside the list's page.
    EXPECT_FALSE(list->IsShowScroll(1));
    EXPECT_FALSE(list->IsShowScroll(0));
    EXPECT_LE(list->GetMaxScrool(1), 0.5f);
    EXPECT_LE(list->GetMaxScrool(0), 0.5f);
    // Text is drawn in the list's lower half too (the reason on the second line).
    float lx = 0, ly = 0;
    ASSERT_TRUE(list->GetFormPos(lx, ly));
    int inked = 0;
    for (int py = int(ly + h / 2); py < int(ly + h - 2); ++py)
      for (int px = int(lx) + 2; px < int(lx + w) - 2; ++px)
        inked += vorntest::ColorNear(vorntest::Pixel(form, px, py), clicktrader::PageTheme(clicktrader::PageBack), 40)
                     ? 0
                     : 1;
    EXPECT_GT(inked, 20) << "the line's end is drawn";
    if (!c.stockRow)
      vorntest::BackBuffer(form)->SavePng(vorntest::InstallDir() + "/click-order-window-reduced-" +
                                          std::to_string(c.type) + ".png");

    client->OnMessage(1337, 0, 0);
    ASSERT_FALSE(clicktrader::GetMouseConfig().layout.compact);
    list->GetText(text, 1024);
    EXPECT_NE(std::wstring(text).find(L"\r\n"), std::wstring(text).size() - 2) << "every line in the full form";
    const float reducedTop = y;
    list->GetPos(x, y);
    EXPECT_GT(y, reducedTop + 34) << "back below the quote's two rows";
  }
  panel->stockRow = false;
}

TEST_F(MouseClientTest, HidingTheListKeepsItsWidthAndShowingWidensByIt) {
  clicktrader::GetMouseConfig().layout.expand = true;
  TMouseClient* client = Open();
  ASSERT_NE(client, nullptr);
  window_->Show();
  Pump();
  const int w = FrameWidth();
  float lw = 0, lh = 0;
  client->List()->GetSize(lw, lh);
  ASSERT_GT(lw, 100);
  client->OnUserMsg(1362, std::int64_t{1}, std::int64_t{0});
  Pump();
  EXPECT_EQ(clicktrader::GetMouseConfig().layout.rightSize, static_cast<int>(lw));
  EXPECT_EQ(FrameWidth(), w - static_cast<int>(lw));
  EXPECT_FALSE(clicktrader::GetMouseConfig().layout.expandRight);
  client->OnUserMsg(1362, std::int64_t{1}, std::int64_t{1});
  Pump();
  EXPECT_EQ(FrameWidth(), w);
  EXPECT_TRUE(clicktrader::GetMouseConfig().layout.expandRight);
}

// The message list shows the orders of the account the window works for:
// switched to another account it shows that one's (none here), and back,
// the first one's again, with no new notice in between.
TEST_F(MouseClientTest, TheMessageListFollowsTheAccountTheWindowSwitchesTo) {
  TMouseClient* client = Open();
  ASSERT_NE(client, nullptr);
  const clicktrader::TAccountChoice* first = Account("10001", "NativeGateway");
  const clicktrader::TAccountChoice* second = Account("10002", "NativeGateway");
  Login(client, first);
  link_.AddContract("SHFE|F|CU|2309");
  clicktrader::ThreeOrderEx* panel = client->OrderPanel();
  panel->SetContract("SHFE|F|CU|2309", false);
  korvane::TOrderNotice notice{};
  std::strcpy(notice.UserNo, "10001");
  std::strcpy(notice.Sign, "S1");
  std::strcpy(notice.ContractNo, "SHFE|F|CU|2309");
  notice.Number = 7;
  notice.Qty = 4321;
  notice.Kind = '2';
  notice.Price = 68000;
  notice.Offset = 'O';
  notice.Direct = 'B';
  link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnCommonNtf6574(&notice); });
  Pump();
  auto shown = [&] {
    wchar_t text[1024] = {};
    panel->NoticeList()->GetText(text, 1024);
    return platform::FromWide(text, platform::kCodePageUtf8);
  };
  ASSERT_NE(shown().find("4321"), std::string::npos) << shown();
  Login(client, second);
  Pump();
  EXPECT_EQ(shown(), "") << "10001's order under 10002";
  Login(client, first);
  Pump();
  EXPECT_NE(shown().find("4321"), std::string::npos) << shown();
}

TEST_F(MouseClientTest, AnOverseasLoginAddsTheIcebergAndShadowNodesAfterTheStopNode) {
  TMouseClient* client = Open();
  ASSERT_NE(client, nullptr);
  Login(client, Account("10001", "OverseasGateway"));
  EXPECT_EQ(client->GroupTexts(0), (std::vector<std::wstring>{SD(116), SD(133), SD(132), SD(130), SD(131)}));
  ASSERT_TRUE(client->ClickNode(SD(131)));
  EXPECT_EQ(client->OrderPanel()->orderKind, 1);
  ASSERT_TRUE(client->ClickNode(SD(130)));
  EXPECT_EQ(client->OrderPanel()->orderKind, 2);
  Login(client, Account("10002", "NativeGateway"));
  EXPECT_EQ(client->GroupTexts(0), (std::vector<std::wstring>{SD(116), SD(133), SD(132)}));
  EXPECT_EQ(clicktrader::GetMouseLogic().currentUser, client->User());
}

TEST_F(MouseClientTest, AChangedLoginIsReadAfreshByUserAndSign) {
  TMouseClient* client = Open();
  ASSERT_NE(client, nullptr);
  const clicktrader::TAccountChoice* choice = Account("10001", "NativeGateway", 0);
  Login(client, choice);
  EXPECT_EQ(client->GroupText(1), SD(185) + L"(" + SD(220) + L")");
  // ClientLink publishes the cloud login as a new copy; the choice still
  // points at the old one.
  korvane::TLoginInfo login{};
  std::strcpy(login.TradeApi, "NativeGateway");
  login.IsCloud = 1;
  link_.SetUserLogin("10001", "S1", login);
  client->OnUserMsg(clicktrader::kMsgLoginChanged, std::int64_t{0}, std::int64_t{0});
  EXPECT_EQ(client->GroupText(1), SD(185) + L"(" + SD(219) + L")");
  const auto& tabs = client->List()->Tabs()->tabs;
  for (int tab : {TDisplayList::kTabConditions, TDisplayList::kTabStops}) {
    EXPECT_EQ(tabs[tab].mark, 0xE691) << tab;
    EXPECT_TRUE(vorntest::ColorNear(0xFF000000u | (static_cast<unsigned>(tabs[tab].markColour.r * 255 + 0.5f) << 16) |
                                        (static_cast<unsigned>(tabs[tab].markColour.g * 255 + 0.5f) << 8) |
                                        static_cast<unsigned>(tabs[tab].markColour.b * 255 + 0.5f),
                                    clicktrader::Theme(clicktrader::GreenColor)))
        << tab;
  }
}

TEST_F(MouseClientTest, WithEveryAccountListedOnlyTheCloudViewsTakeTheLogin) {
  SetBlock0(clicktrader::block0::kMultiAccountList, 1, 1);
  Pump();
  TMouseClient* client = Open();
  ASSERT_NE(client, nullptr);
  const clicktrader::TAccountChoice* choice = Account("10001", "NativeGateway");
  Login(client, choice);
  for (int type : {korvane::kViewSpreadPositions, korvane::kViewSpreadOrders, korvane::kViewStrategyOrders}) {
    const auto got = MessagesTo(type, korvane::kViewMsgAccount);
    ASSERT_EQ(got.size(), 1u) << type;
    const auto* filter = reinterpret_cast<const korvane::TAccountFilterRecord*>(got[0].object);
    EXPECT_NE(got[0].object, reinterpret_cast<std::int64_t>(choice));
    EXPECT_STREQ(filter->User, "10001") << type;
  }
  for (int type : {korvane::kViewPositions, korvane::kViewWorkingOrders, korvane::kViewOrders, korvane::kViewFunds})
    EXPECT_TRUE(MessagesTo(type, korvane::kViewMsgAccount).empty()) << type;
  EXPECT_EQ(client->OrderPanel()->account, choice);
  EXPECT_EQ(client->List()->Account()->user, choice->user);
}

TEST_F(MouseClientTest, PriceSeekRecordsGoToThePageTheirIdNames) {
  TMouseClient* client = Open();
  ASSERT_NE(client, nullptr);
  clicktrader::TPriceSeekSet other;  // another plug-in's page, registered under its own id
  clicktrader::TradeParamRecord record{};
  std::strcpy(record.commodity, "DCE|F|m");
  struct Case {
    std::int64_t id;
    int value;
    bool own, registered;
  } cases[] = {{client->PriceSeekPage()->PageId(), 7, true, false},
               {other.PageId(), 8, false, true},
               {other.PageId() + 100, 9, false, false}};
  for (const Case& c : cases) {
    record.value2 = c.value;
    clicktrader::GetMouseLogic().Send(clicktrader::kClientOrderWindow, clicktrader::kMsgPriceSeekParam, c.id,
                                      reinterpret_cast<std::int64_t>(&record));
    const std::wstring mine = clicktrader::CtrlText(client->PriceSeekPage()->first);
    const std::wstring theirs = clicktrader::CtrlText(other.first);
    EXPECT_EQ(mine == std::to_wstring(c.value), c.own) << c.id;
    EXPECT_EQ(theirs == std::to_wstring(c.value), c.registered) << c.id;
  }
}

TEST_F(MouseClientTest, APageBeyondTheRoomIsRefusedWithoutANode) {
  TMouseClient* client = Open();
  ASSERT_NE(client, nullptr);
  VCBaseCtrl first, second;
  const std::wstring name = L"HotKeys";
  clicktrader::GetMouseLogic().Send(clicktrader::kClientOrderWindow, clicktrader::kMsgSettingsPage,
                                    reinterpret_cast<std::int64_t>(name.c_str()), reinterpret_cast<std::int64_t>(&first));
  EXPECT_EQ(client->GroupTexts(2).size(), 9u);
  EXPECT_EQ(client->GroupTexts(2).back(), L"HotKeys");
  EXPECT_FALSE(client->AddSettingsPage(L"More", &second));
  EXPECT_FALSE(client->AddOrderPage(L"More", &second));
  EXPECT_FALSE(client->AddSettingsPage(L"", &second));
  EXPECT_FALSE(client->AddSettingsPage(L"Null", nullptr));
  EXPECT_EQ(client->GroupTexts(2).size(), 9u);
  EXPECT_EQ(second.GetParentCtrl(), nullptr);
  ASSERT_TRUE(client->ClickNode(L"HotKeys"));
  EXPECT_EQ(client->CurrentPage(), &first);
  EXPECT_TRUE(first.IsShow());
  // The window goes; the page stays its plug-in's.
  clicktrader::GetMouseLogic().ResetForTest();
  Pump();
  EXPECT_EQ(first.GetParentCtrl(), nullptr);
}

// Leaving a settings page for another node of the tree saves what changed
// on it, once; coming back shows the block as ClientLink holds it then.
TEST_F(MouseClientTest, LeavingTheOptionsPageForAnotherNodeSavesItsChange) {
  TMouseClient* client = Open();
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(client->ClickNode(SD(118)));
  korvane::kit::TCheck* autoQuery = nullptr;
  for (const auto& c : client->OptionPage()->checks)
    if (c.offset == 50) autoQuery = c.box;
  ASSERT_NE(autoQuery, nullptr);
  EXPECT_EQ(autoQuery->GetChecked(), 0);
  autoQuery->SetChecked(1);
  client->OptionPage()->OnMessage(1329, reinterpret_cast<std::int64_t>(autoQuery), 0);  // as its click tells the page
  link_.ClearConfigCalls();
  ASSERT_TRUE(client->ClickNode(SD(116)));
  const auto calls = link_.ConfigCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, "block");
  EXPECT_EQ(calls[0].type, 0);
  ASSERT_GT(calls[0].bytes.size(), 50u);
  EXPECT_EQ(calls[0].bytes[50], 1);
  EXPECT_FALSE(client->OptionPage()->Dirty());
  AdoptWrittenBlocks();
  ASSERT_TRUE(client->ClickNode(SD(118)));
  ASSERT_TRUE(client->ClickNode(SD(116)));
  EXPECT_TRUE(link_.ConfigCalls().empty()) << "nothing changed since";
  // ClientLink's block changes while another page shows (and ClientLink
  // tells of it): the page shows it.
  std::uint8_t block[clicktrader::kBlock0Size] = {};
  link_.Api()->GetConfigBlock(0, block);
  block[50] = 0;
  link_.SetConfigBlock(0, block, sizeof block);
  link_.PushConfigBlock(0, block);
  ASSERT_TRUE(client->ClickNode(SD(118)));
  EXPECT_EQ(autoQuery->GetChecked(), 0);
}

TEST_F(MouseClientTest, HidingTheWindowSavesThePagesWithPendingChanges) {
  TMouseClient* client = Open();
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(client->ClickNode(SD(118)));
  client->OptionPage()->OnMessage(1329, 0, 0);  // a box ticked on the shown page
  ASSERT_TRUE(client->OptionPage()->Dirty());
  link_.ClearConfigCalls();
  client->OnUserMsg(clicktrader::kMsgWindowHidden, std::int64_t{0}, std::int64_t{1});
  EXPECT_TRUE(link_.ConfigCalls().empty());  // not the window's own hiding
  client->OnUserMsg(clicktrader::kMsgWindowHidden, std::int64_t{0}, std::int64_t{0});
  auto calls = link_.ConfigCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, "block");
  EXPECT_EQ(calls[0].type, 0);
  EXPECT_FALSE(client->OptionPage()->Dirty());
  // The space bar hides the window: the change made meanwhile goes out
  // once, and a second hiding has nothing left to send.
  window_->Show();
  client->OptionPage()->OnMessage(1329, 0, 0);
  link_.ClearConfigCalls();
  ASSERT_TRUE(shell_.hotKeys.at(0).callback(0, 0, 0, 0x20));
  Pump();
  EXPECT_FALSE(window_->IsShow());
  EXPECT_EQ(link_.ConfigCalls().size(), 1u);
  ASSERT_TRUE(shell_.hotKeys.at(0).callback(0, 0, 0, 0x20));
  ASSERT_TRUE(window_->IsShow());
  ASSERT_TRUE(shell_.hotKeys.at(0).callback(0, 0, 0, 0x20));
  Pump();
  EXPECT_EQ(link_.ConfigCalls().size(), 1u);
}

TEST_F(MouseClientTest, ShowingForAnotherPlugInReturnsToTheOrderPageOrSelectsTheConditionTab) {
  TMouseClient* client = Open();
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(client->ClickNode(SD(133)));
  client->OnUserMsg(clicktrader::kMsgShownForPlugin, std::int64_t{0}, std::int64_t{0});
  EXPECT_EQ(client->List()->Tabs()->selected, TDisplayList::kTabConditions);
  EXPECT_EQ(client->OrderPanel()->orderKind, 3);
  ASSERT_TRUE(client->ClickNode(SD(121)));
  client->OnUserMsg(clicktrader::kMsgShownForPlugin, std::int64_t{0}, std::int64_t{0});
  EXPECT_EQ(client->CurrentPage(), client->OrderPanel());
  EXPECT_EQ(client->OrderPanel()->orderKind, 0);
  EXPECT_TRUE(client->List()->IsShow());
  EXPECT_FALSE(client->PriceSeekPage()->IsShow());
}

// ---- The list area ------------------------------------------------------------------------

class DisplayListTest : public MouseClientTest {
 protected:
  std::unique_ptr<TDisplayList> Make() {
    auto list = std::make_unique<TDisplayList>();
    mainForm_->AddInline(list.get());
    list->SetSize(700, 300);
    return list;
  }
  void Drop(std::unique_ptr<TDisplayList>& list) {
    mainForm_->DelInline(list.get());
    list.reset();
  }
};

TEST_F(DisplayListTest, TheNoticeJoinsBothSwitchesAndClosesOnAClick) {
  struct Case {
    bool autoStop, cancelOnTime;
    std::wstring text;
  } cases[] = {{true, true, SD(41) + SD(184) + L" | " + SD(305) + SD(319)},
               {true, false, SD(41) + SD(184)},
               {false, true, SD(305) + SD(319)},
               {false, false, L""}};
  for (const Case& c : cases) {
    std::uint8_t block2[clicktrader::kBlock2Size] = {}, block4[clicktrader::kBlock4Size] = {};
    block2[179] = c.cancelOnTime;
    block4[32] = c.autoStop;
    clicktrader::GetMouseConfig().StoreBlock(2, block2);
    clicktrader::GetMouseConfig().StoreBlock(4, block4);
    auto list = Make();
    EXPECT_EQ(list->NoticeText(), c.text);
    EXPECT_EQ(list->NoticeOn(), !c.text.empty());
    EXPECT_EQ(list->NoticeStrip()->IsShow(), !c.text.empty());
    EXPECT_EQ(list->Tabs()->IsShow(), c.text.empty());
    list->NoticeStrip()->DoMsgMouseUp(1, 300, 10);
    EXPECT_FALSE(list->NoticeOn());
    EXPECT_TRUE(list->Tabs()->IsShow());
    EXPECT_FALSE(list->NoticeStrip()->IsShow());
    Drop(list);
  }
}

TEST_F(DisplayListTest, TheAccountToggleFlipsTheListsAndTwoClicksRestoreThem) {
  auto list = Make();
  const D2D_RECT_F area = list->ToggleArea();
  const int x = static_cast<int>(area.left + 5), y = static_cast<int>(area.top + 5);
  list->DoMsgMouseUp(1, x, y);  // without an account: ignored
  EXPECT_TRUE(link_.ConfigCalls().empty());
  const clicktrader::TAccountChoice* choice = Account("10001", "NativeGateway");
  list->SetAccount(choice);
  EXPECT_EQ(list->ToggleGlyph(), 0xE694);
  const std::uint16_t glyphs[2] = {0xE65D, 0xE694};
  const std::uint8_t flags[2] = {1, 0};
  for (int click = 0; click < 2; ++click) {
    list->DoMsgMouseUp(1, x, y);
    const auto calls = link_.ConfigCalls();
    ASSERT_EQ(calls.size(), 1u) << click;
    EXPECT_EQ(static_cast<std::uint8_t>(calls[0].bytes[clicktrader::block0::kMultiAccountList]), flags[click]);
    AdoptWrittenBlocks();
    EXPECT_EQ(list->ToggleGlyph(), glyphs[click]) << click;
  }
  Drop(list);
}

TEST_F(DisplayListTest, TheViewsTakeAPointerFreeFilterOfTheChoice) {
  auto list = Make();
  const clicktrader::TAccountChoice* choice = Account("10001", "NativeGateway");
  list->SetAccount(choice);
  for (int type : {korvane::kViewPositions, korvane::kViewWorkingOrders, korvane::kViewOrders, korvane::kViewFills,
                   korvane::kViewConditionOrders, korvane::kViewStopOrders, korvane::kViewFunds}) {
    const auto got = MessagesTo(type, korvane::kViewMsgAccount);
    ASSERT_EQ(got.size(), 1u) << type;
    EXPECT_NE(got[0].object, reinterpret_cast<std::int64_t>(choice)) << type;
    const auto* filter = reinterpret_cast<const korvane::TAccountFilterRecord*>(got[0].object);
    EXPECT_EQ(filter->Kind, 0) << type;
    EXPECT_STREQ(filter->User, "10001") << type;
    EXPECT_STREQ(filter->Sign, "S1") << type;
  }
  // A batch group: the group and its members.
  korvane::TBatchGroupRow group{};
  std::strcpy(group.GroupNo, "G7");
  group.MemberCount = 2;
  std::strcpy(group.Members[0].Text1, "10001");
  std::strcpy(group.Members[0].Text3, "S1");
  std::strcpy(group.Members[1].Text1, "10002");
  std::strcpy(group.Members[1].Text3, "S2");
  const clicktrader::TAccountChoice batch{2, choice->user, &group};
  const korvane::TAccountFilterRecord filter = clicktrader::AccountFilter(&batch);
  EXPECT_EQ(filter.Kind, 1);
  EXPECT_STREQ(filter.Group, "G7");
  EXPECT_EQ(filter.Count, 2u);
  EXPECT_STREQ(filter.Entries[1].User, "10002");
  EXPECT_STREQ(filter.Entries[1].Sign, "S2");
  // Every account listed: nothing handed over.
  SetBlock0(clicktrader::block0::kMultiAccountList, 1, 1);
  Pump();
  list->SetAccount(choice);
  EXPECT_EQ(MessagesTo(korvane::kViewOrders, korvane::kViewMsgAccount).size(), 1u);
  Drop(list);
}

TEST_F(DisplayListTest, TabsSwitchPagesAndTheOrderButtonsReachTheShownList) {
  auto list = Make();
  struct Case {
    int tab, type;
    int viewType;  // -1: nothing sent
    unsigned msg;
  } cases[] = {{0, 0, korvane::kViewWorkingOrders, 1227}, {0, 1, korvane::kViewWorkingOrders, 1247},
               {1, 2, korvane::kViewOrders, 1228},        {1, 4, korvane::kViewOrders, 1230},
               {2, 3, -1, 0},                             {1, 5, -1, 0}};
  for (const Case& c : cases) {
    list->SelectTab(c.tab);
    const std::size_t before = views_.Messages().size();
    list->SendOrderCommand(c.type);
    const auto after = views_.Messages();
    if (c.viewType < 0) {
      EXPECT_EQ(after.size(), before) << c.tab << "/" << c.type;
      continue;
    }
    ASSERT_EQ(after.size(), before + 1) << c.tab << "/" << c.type;
    EXPECT_EQ(after.back().viewType, c.viewType);
    EXPECT_EQ(after.back().msg, c.msg);
  }
  list->SelectTab(2);
  EXPECT_TRUE(list->View(2)->GetCtrl()->IsShow());
  EXPECT_FALSE(list->HoldPage()->IsShow());
  // A disabled tab takes no click.
  list->SetTabEnabled(4, false);
  float w = 0, h = 0;
  list->Tabs()->GetSize(w, h);
  list->Tabs()->DoMsgMouseUp(1, static_cast<int>(w * 4.5f / 6), 10);
  EXPECT_EQ(list->Tabs()->selected, 2);
  list->Tabs()->DoMsgMouseUp(1, static_cast<int>(w * 1.5f / 6), 10);
  EXPECT_EQ(list->Tabs()->selected, 1);
  Drop(list);
}

// ---- The position page -------------------------------------------------------------------

class HoldViewTest : public MouseClientTest {
 protected:
  void SetUp() override {
    MouseClientTest::SetUp();
    hold_ = std::make_unique<THoldView>();
    mainForm_->AddInline(hold_.get());
    hold_->SetSize(700, 400);
  }
  void TearDown() override {
    mainForm_->DelInline(hold_.get());
    hold_.reset();
    MouseClientTest::TearDown();
  }
  std::unique_ptr<THoldView> hold_;
};

TEST_F(HoldViewTest, TheCloseButtonsSendTheirDivisorAndTheRatioPriceRule) {
  SetBlock0(70, 2, 2);
  Pump();
  struct Case {
    int button;
    unsigned msg;
    std::int64_t data, object;
  } cases[] = {{0, 1233, 3, 2}, {1, 1233, 2, 2}, {2, 1233, 1, 2}, {3, 1231, 0, 0}, {4, 1232, 0, 0}};
  for (const Case& c : cases) {
    hold_->Button(c.button)->DoMsgClick(1, 5, 5);
    const auto got = views_.Messages();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().viewType, korvane::kViewPositions) << c.button;
    EXPECT_EQ(got.back().msg, c.msg) << c.button;
    EXPECT_EQ(got.back().data, c.data) << c.button;
    EXPECT_EQ(got.back().object, c.object) << c.button;
  }
  // No selected position: the builder is not opened.
  int opened = 0;
  auto saved = THoldView::ComboOpener();
  THoldView::ComboOpener() = [&](VLForm*, const void*) { ++opened; };
  hold_->Button(5)->DoMsgClick(1, 5, 5);
  THoldView::ComboOpener() = saved;
  EXPECT_EQ(opened, 0);
}

TEST_F(HoldViewTest, TheSplitBarKeepsBothListsTheirRoom) {
  struct Case {
    int offset;
    int lower;
  } cases[] = {{+1000, 400 - 90}, {-1000, 65}, {+35, 100}};
  for (const Case& c : cases) {
    hold_->OnSplitMove(hold_->Splitter(), c.offset);
    EXPECT_EQ(hold_->LowerHeight(), c.lower) << c.offset;
    EXPECT_EQ(clicktrader::GetMouseConfig().layout.posPendHeight, c.lower) << c.offset;
    float x = 0, y = 0;
    hold_->Splitter()->GetPos(x, y);
    EXPECT_EQ(static_cast<int>(y), 400 - 30 - c.lower + 28) << c.offset;
  }
  // A lower height of 0 gives equal halves.
  clicktrader::GetMouseConfig().layout.posPendHeight = 0;
  THoldView fresh;
  mainForm_->AddInline(&fresh);
  fresh.SetSize(700, 400);
  EXPECT_EQ(fresh.LowerHeight(), (400 - 30) / 2);
  mainForm_->DelInline(&fresh);
}

// The page is sized small before its window has its own size: once grown,
// the lower view has its wanted height again, not what the small pass left.
TEST_F(HoldViewTest, ASmallFirstLayoutDoesNotSqueezeTheLowerViewLater) {
  clicktrader::GetMouseConfig().layout.posPendHeight = 180;
  THoldView page;
  mainForm_->AddInline(&page);
  for (float h : {0.0f, 100.0f, 150.0f}) page.SetSize(700, h);
  page.SetSize(700, 500);
  EXPECT_EQ(page.LowerHeight(), 180);
  EXPECT_EQ(page.WantedLowerHeight(), 180);
  float x = 0, y = 0, w = 0, h = 0;
  page.LowerView()->GetCtrl()->GetPos(x, y);
  page.LowerView()->GetCtrl()->GetSize(w, h);
  EXPECT_EQ(static_cast<int>(y), 500 - 30 - 180 + 30);
  EXPECT_EQ(static_cast<int>(h), 180);
  mainForm_->DelInline(&page);
}

TEST_F(HoldViewTest, TheSelfDefinedButtonShowsOnlyForLoginsThatBuildCombinations) {
  struct Case {
    const char* gateway;
    bool shown;
  } cases[] = {{"NativeGateway", true}, {"CindralGateway", false}, {"OverseasGateway", false}};
  for (const Case& c : cases) {
    hold_->SetUserRecord(Account("10001", c.gateway));
    EXPECT_EQ(hold_->Button(5)->IsShow(), c.shown) << c.gateway;
  }
  hold_->SetUserRecord(nullptr);
  EXPECT_FALSE(hold_->Button(5)->IsShow());
}

TEST_F(MouseClientTest, TheCombinedPositionQueryShowsOnItsTabOrRunsOnceByItself) {
  TMouseClient* client = Open();
  ASSERT_NE(client, nullptr);
  Login(client, Account("10001", "NativeGateway"));
  THoldView* hold = client->List()->HoldPage();
  auto queries = [&] {
    int n = 0;
    for (const auto& call : link_.TradeCalls()) n += call.op == "SendTrade3066";
    return n;
  };
  // The position view reports its tab through the form.
  window_->Show();
  VLForm* form = hold->GetOwnerForm();
  ASSERT_NE(form, nullptr);
  form->PostUserMsg(1237, 0, 2);
  Pump();
  EXPECT_EQ(hold->TabIndex(), 2);
  EXPECT_TRUE(hold->QueryBox()->IsShow());
  hold->QueryBox()->DoMsgClick(1, 5, 5);
  ASSERT_EQ(queries(), 1);
  form->PostUserMsg(1237, 0, 0);
  Pump();
  EXPECT_FALSE(hold->QueryBox()->IsShow());
  // Automatic: the box stays hidden and the query goes once (re-armed
  // before the setting's notice reaches the window).
  hold->queryDone = false;
  SetBlock0(50, 1, 1);
  Pump();
  form->PostUserMsg(1237, 0, 2);
  Pump();
  for (int i = 0; i < 2; ++i) client->OnUserMsg(clicktrader::kMsgBlock0Changed, std::int64_t{0}, std::int64_t{0});
  EXPECT_FALSE(hold->QueryBox()->IsShow());
  EXPECT_EQ(queries(), 2);
  EXPECT_EQ(link_.TradeCalls().back().bytes, "10001|S1");
}

// The automatic query on before the window is made: it goes once, with the
// first configuration notice that finds an account (none before the login),
// and never again.
TEST_F(MouseClientTest, AnAutomaticQueryOnFromTheStartGoesOnceAnAccountIsThere) {
  SetBlock0(50, 1, 1);
  Pump();
  TMouseClient* client = Open();
  ASSERT_NE(client, nullptr);
  auto queries = [&] {
    int n = 0;
    for (const auto& call : link_.TradeCalls()) n += call.op == "SendTrade3066";
    return n;
  };
  client->OnUserMsg(clicktrader::kMsgBlock0Changed, std::int64_t{0}, std::int64_t{0});
  EXPECT_EQ(queries(), 0);
  EXPECT_FALSE(client->List()->HoldPage()->queryDone);
  Login(client, Account("10001", "NativeGateway"));
  for (int i = 0; i < 3; ++i) client->OnUserMsg(clicktrader::kMsgBlock0Changed, std::int64_t{0}, std::int64_t{0});
  EXPECT_EQ(queries(), 1);
  EXPECT_EQ(link_.TradeCalls().back().bytes, "10001|S1");
}

// ---- The drawn window ---------------------------------------------------------------------

// Every text the window, its list area and its position page show is in
// the shipped language file, in all three languages.
TEST_F(MouseClientTest, TheWindowsTextsAreShippedInEveryLanguage) {
  runtime::LangTable table;
  table.Load(CLICKTRADER_LANGUAGE_FOLDER);
  const int base = table.SectionBase(clicktrader::TMouseLang::ModuleName());
  ASSERT_GE(base, 0);
  for (int n : {41,  104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121,
                122, 123, 130, 131, 132, 133, 136, 153, 154, 155, 156, 161, 162, 165, 184, 185, 186, 219, 220, 305,
                319, 327, 397}) {
    const int number = clicktrader::TMouseLang::TextNumber("SelfDefine", n);
    for (int type = 0; type < 3; ++type)
      EXPECT_STRNE(table.Text(base, number, type), L"") << "SelfDefine " << n << " type " << type;
  }
}

TEST_F(MouseClientTest, TheDrawnWindowShowsTreePanelAndList) {
  // The shipped English texts, as a trader would read them.
  runtime::LangTable table;
  table.Load(CLICKTRADER_LANGUAGE_FOLDER);
  const int base = table.SectionBase(clicktrader::TMouseLang::ModuleName());
  for (int number = 0; number < 1000; ++number)
    if (const wchar_t* text = table.Text(base, number, 2); text != nullptr && *text != 0) lang_.texts[number] = text;
  TMouseClient* client = Open();
  ASSERT_NE(client, nullptr);
  Login(client, Account("10001", "NativeGateway"));
  window_->Show();
  Pump();
  auto* form = dynamic_cast<VLForm*>(window_);
  ASSERT_NE(form, nullptr);
  vorntest::BackBuffer(form)->SavePng(vorntest::InstallDir() + "/click-order-window.png");
  // The order panel's search and lock glyphs are the icon font's, not boxes.
  clicktrader::ThreeOrderEx* panel = client->OrderPanel();
  ASSERT_TRUE(panel->IsVisible());
  for (const D2D_RECT_F& area : {panel->SearchArea(), panel->LockArea()}) {
    const GlyphInk ink = InkOfGlyph(form, OnForm(panel, area), clicktrader::PageTheme(clicktrader::PageBack));
    EXPECT_TRUE(ink.Real()) << "pixels " << ink.pixels << (ink.boxed ? " boxed" : "");
  }
  // The divider right of the tree is drawn in the frame colour.
  float cx = 0, cy = 0;
  client->GetFormPos(cx, cy);
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, static_cast<int>(cx) + 152, static_cast<int>(cy) + 300),
                                  clicktrader::Theme(clicktrader::FrameColor), 8))
      << vorntest::Describe(vorntest::Pixel(form, static_cast<int>(cx) + 152, static_cast<int>(cy) + 300));
}

}  // namespace
}  // namespace clicktest
