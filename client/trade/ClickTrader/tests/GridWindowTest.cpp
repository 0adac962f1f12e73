// The grid order window: opened from its menu entry into a FuncPanels frame,
// its lists by cover mode and order type, its title's glyphs reaching only
// its own client, the button row and order-type panel toggles, its settings
// written when it closes, its accounts, links, quantity pastes and the road
// of a ladder click to the server's answer.
#include <array>
#include <filesystem>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BaseFrame.h"
#include "ClickOrderCore.h"
#include "ClickTraderFixture.h"
#include "Edits.h"
#include "GridChoosers.h"
#include "GridClient.h"
#include "GridOrder.h"
#include "MouseConfig.h"
#include "MouseLogic.h"
#include "SearchCont.h"
#include "StrategyPanels.h"
#include "TestForms.h"
#include "Theme.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/PipeRecords.h"
#include "korvane/vorn/VCButton.h"
#include "platform/Profile.h"
#include "platform/window/Window.h"

namespace clicktest {
namespace {

using clicktrader::TGridClient;
using clicktrader::TGridOrderClient;
using korvane::TOrderInsertExReq;

// The order-type panel as a test sets it: its kind and flags.
class ScriptedStrategy final : public clicktrader::TStrategyClient {
 public:
  // A test may change this at any time; the window gets a copy when it asks, so a change counts
  // from the next question on.
  clicktrader::OrderTypeParams params;
  // The last target, joined for a single comparison, such as "SHFE|F|CU|2309|10001|SIM".
  std::string target;
  int fills = 0;
  void GetParams(clicktrader::OrderTypeParams& out) override { out = params; }
  void SetTarget(const std::string& contract, const std::string& user, const std::string& sign) override {
    target = contract + "|" + user + "|" + sign;
  }
  void FillChoices() override { ++fills; }
};

// Opens windows over the fakes, with one user and two commodities whose cover modes differ. Frames
// opened through Open are recorded in frames_, and those a test leaves open are destroyed in
// TearDown.
class GridWindowTest : public ClickTraderTest {
 protected:
  // Commodities go in before their contracts, and the container is refreshed last, when there is a
  // user to find. A test that adds another user must refresh it again before it opens a window.
  void SetUp() override {
    ClickTraderTest::SetUp();
    Start();
    shell_.mainForm = mainForm_;
    AddUser("10001");
    // With 'C' the window shows its offset and hedge lists, with 'N' it hides them.
    AddCommodity("SHFE|F|CU", 'C');
    AddCommodity("DCE|F|m", 'N');
    for (const char* code : {"SHFE|F|CU|2309", "SHFE|F|CU|2310", "DCE|F|m|2401"}) {
      link_.AddContract(code);
      link_.SetContractTexts(code, std::string("name ") + code, code);
    }
    clicktrader::GetMouseContainer().Refresh();
  }
  // The windows go first and their remaining messages are pumped while the base fixture they run
  // on is still up.
  void TearDown() override {
    for (korvane::IBaseFrm* frame : frames_) frame->Destroy();
    frames_.clear();
    Pump();
    ClickTraderTest::TearDown();
  }
  void AddUser(const std::string& number) {
    korvane::TLoginInfo login{};
    login.IsReady = 1;
    // Set by its byte offset in the login, so this depends on the struct's layout.
    reinterpret_cast<std::uint8_t*>(&login)[202] = 1;  // logged in
    link_.SetUserLogin(number, "SIM", login);
  }
  // The terms are set first so that there is an entry to look up. The cover mode is then written
  // through the const pointer into the entry the link handed out, where a later lookup is meant to
  // find it. A failed ASSERT leaves only this helper; its caller goes on.
  void AddCommodity(const std::string& key, char coverMode) {
    link_.SetCommodityTerms(key, 0, 1.0, 1.0f, 10.0, 1);
    const korvane::TCommodityEntry* commodity = nullptr;
    link_.Api()->GetCommodities("", key.c_str(), &commodity, 1, false);
    ASSERT_NE(commodity, nullptr) << key;
    const_cast<korvane::TCommodityEntry*>(commodity)->Core.CoverMode = coverMode;
  }
  // A window of its own with a scripted order-type panel.
  TGridOrderClient* Open(ScriptedStrategy** strategy = nullptr, int x = 100, int y = 100) {
    // The panel is handed to the window and not deleted here; a test that wants to steer it gets
    // its address through strategy.
    auto* scripted = new ScriptedStrategy();
    if (strategy != nullptr) *strategy = scripted;
    TGridOrderClient* client = clicktrader::OpenGridOrderClient(x, y, scripted);
    // EXPECT and not ASSERT, because an ASSERT returns without a value and does not compile in a
    // function that has a result.
    EXPECT_NE(client, nullptr);
    if (client == nullptr) return nullptr;
    frames_.push_back(client->GetFrame());
    Pump();
    return client;
  }
  // The frame is fetched before it is destroyed and taken out of frames_, or TearDown would
  // destroy it a second time.
  void Close(TGridOrderClient* client) {
    korvane::IBaseFrm* frame = client->GetFrame();
    std::erase(frames_, frame);
    frame->Destroy();
    Pump();
  }
  std::vector<std::wstring> ValidTexts(TGridClient* grid) {
    std::vector<std::wstring> out;
    for (const auto& item : grid->ValidBox()->Items()) out.push_back(item.text);
    return out;
  }
  // The form in which the tests see a numbered text: 102 becomes "#603".
  static std::wstring Text(int selfDefine) { return L"#" + std::to_wstring(501 + selfDefine); }
  // Covers the price ladders of all open windows, so tests count from a known start or look at the
  // last message.
  std::vector<fakes::FakeTradeViews::Message> LadderMessages(unsigned msg) const {
    std::vector<fakes::FakeTradeViews::Message> out;
    for (const auto& m : views_.Messages())
      if (m.viewType == korvane::kViewPriceLadder && m.msg == msg) out.push_back(m);
    return out;
  }
  void ClickTitle(clicktrader::TGridOrderTitle* title, int glyph) {
    // Drawn and pumped first, so that the rectangle asked for next is that of the title as it now
    // stands.
    title->Redraw();
    Pump();
    const D2D_RECT_F r = title->GlyphRect(glyph);
    VLForm* form = title->GetOwnerForm();
    float tx = 0, ty = 0;
    title->GetFormPos(tx, ty);
    // The rectangle is relative to the title, the mouse to the form: a title at x 10 with a glyph
    // from 20 to 40 is clicked at 10 + 30 = 40.
    const int x = int(tx + (r.left + r.right) / 2), y = int(ty + (r.top + r.bottom) / 2);
    vorntest::MouseMove(form, x, y);
    vorntest::MouseDown(form, x, y);
    vorntest::MouseUp(form, x, y);
    Pump();
  }
  // The title of the window the client is in.
  clicktrader::TGridOrderTitle* TitleOf(TGridOrderClient* client) { return client->Title(); }
  void SetQuantity(TGridClient* grid, const wchar_t* text) { grid->Quantity()->SetText(text); }
  // Enters through the ladder's callback, so no ladder row has to be found and clicked. The zeroed
  // record leaves the kind at 0, which gives a limit order; the last price equals the clicked one,
  // and bid and ask stay empty.
  void LadderClick(TGridClient* grid, char direction, double price) {
    korvane::TGridClickRec click{};
    click.direction = direction;
    click.price = price;
    click.last = {1, price};
    views_.LadderCallback()(static_cast<VLCtrl*>(grid), &click);
    Pump();
  }

  std::vector<korvane::IBaseFrm*> frames_;
};

TEST_F(GridWindowTest, TheMenuEntryOpensAWindowOfTheSavedSizeWithItsClientAndTitle) {
  // Set before the window opens, because the new frame takes its size from here.
  clicktrader::GetMouseConfig().layout.nGridSizeX = 560;
  clicktrader::GetMouseConfig().layout.nGridSizeY = 650;
  const TestShell::Menu* entry = nullptr;
  for (const auto& m : shell_.menus)
    if (m.id == 24) entry = &m;
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(entry->callback(24, nullptr, 0, 0));
  Pump();
  // The shell's callback returns no client, so it is looked up in the mouse logic; the cast gives
  // null if the first sink is of another type.
  auto* sink = clicktrader::GetMouseLogic().FirstSink(clicktrader::kClientGridOrder);
  auto* client = dynamic_cast<TGridOrderClient*>(sink);
  ASSERT_NE(client, nullptr);
  // This window did not come through Open, so it has to be recorded here for TearDown.
  frames_.push_back(client->GetFrame());
  EXPECT_TRUE(clicktrader::GetMouseLogic().HasClient(clicktrader::kClientGridTitle));
  int w = 0, h = 0;
  client->GetFrame()->GetSize(&w, &h);
  EXPECT_EQ(w, 560);
  EXPECT_EQ(h, 650);
  EXPECT_TRUE(client->GetFrame()->IsShow());
  // The title's first account reached this window's grid.
  EXPECT_EQ(client->Grid()->Key().UserNo, std::string("10001"));
  // rfind with start 0 can match only at the beginning, so a result of 0 means that the first call
  // starts with this text.
  EXPECT_EQ(views_.Calls().front().rfind("CreateView 13", 0), 0u);
}

TEST_F(GridWindowTest, TheValidityListFollowsTheCoverModeAndTheOrderType) {
  ScriptedStrategy* strategy = nullptr;
  TGridOrderClient* client = Open(&strategy);
  TGridClient* grid = client->Grid();
  struct Case {
    const char* contract;
    int kind;
    std::vector<int> texts;
    bool offsetShown;
  };
  // Kind 0 on the 'C' commodity has 400 as its fourth text; kind 3 there and kind 0 on the 'N'
  // commodity have 128 instead, and kind 4 leaves just 125 and 128. The first three rows keep the
  // contract and change the kind, so choosing the same contract again must refill the list.
  const Case cases[] = {
      {"SHFE|F|CU|2309", 0, {125, 126, 127, 400}, true}, {"SHFE|F|CU|2309", 3, {125, 126, 127, 128}, true},
      {"SHFE|F|CU|2309", 4, {125, 128}, true},           {"DCE|F|m|2401", 0, {125, 126, 127, 128}, false},
      {"DCE|F|m|2401", 4, {125, 128}, false},
  };
  for (const Case& c : cases) {
    // The kind goes in before the contract, because choosing the contract is the only step here
    // that makes the grid refill its list.
    strategy->params.orderType = c.kind;
    grid->Search()->SetContract(c.contract);
    std::vector<std::wstring> expected;
    for (int n : c.texts) expected.push_back(Text(n));
    EXPECT_EQ(ValidTexts(grid), expected) << c.contract << " kind " << c.kind;
    EXPECT_EQ(grid->OffsetBox()->IsShow() != 0, c.offsetShown) << c.contract;
    EXPECT_EQ(grid->HedgeBox()->IsShow() != 0, c.offsetShown) << c.contract;
  }
  // The automatic offset is offered only on an open/close commodity while allowed.
  grid->Search()->SetContract("SHFE|F|CU|2309");
  EXPECT_EQ(grid->OffsetBox()->Items().size(), 3u);
  // Zero forbids the automatic offset, and the list falls from three entries to two.
  client->OnUserMsg(unsigned(clicktrader::kMsgStrategyOffsets), std::int64_t{0}, std::int64_t{0});
  EXPECT_EQ(grid->OffsetBox()->Items().size(), 2u);
  EXPECT_EQ(strategy->target, "SHFE|F|CU|2309|10001|SIM");
}

TEST_F(GridWindowTest, TheZoomGlyphOfOneWindowChangesOnlyItsOwnRows) {
  TGridOrderClient* a = Open(nullptr, 100, 100);
  TGridOrderClient* b = Open(nullptr, 700, 100);
  // Counted once both windows are open, so that messages sent while opening do not disturb the
  // sum.
  const std::size_t before = LadderMessages(1239).size();
  // Glyph 0 takes 2 off the trim and glyph 1 adds 2: two clicks in a give -4, one in b gives 2.
  // Were the clicks to reach both windows, each would end at -2 and the ladders would get more
  // than three messages.
  ClickTitle(TitleOf(a), 0);
  ClickTitle(TitleOf(a), 0);
  ClickTitle(TitleOf(b), 1);
  EXPECT_EQ(a->Settings().nHeightTrim, -4);
  EXPECT_EQ(b->Settings().nHeightTrim, 2);
  const auto sent = LadderMessages(1239);
  ASSERT_EQ(sent.size(), before + 3);
  EXPECT_EQ(sent.back().object, 2);
}

TEST_F(GridWindowTest, HidingTheOrderTypePanelNarrowsTheWindowAndShowingItRestoresIt) {
  TGridOrderClient* client = Open();
  korvane::IBaseFrm* frame = client->GetFrame();
  // With the panel shown the grid starts at x 200. Hiding it takes 199 off the frame, 530 - 199 =
  // 331, and moves the grid to 0; the height is left alone.
  frame->SetSize(530, 640);
  Pump();
  float gx = 0, gy = 0;
  client->Grid()->GetPos(gx, gy);
  EXPECT_EQ(gx, 200);
  client->OnMessage(clicktrader::kMsgToggleStrategy, 0, 0);
  Pump();
  int w = 0, h = 0;
  frame->GetSize(&w, &h);
  EXPECT_EQ(w, 331);
  EXPECT_EQ(h, 640);
  EXPECT_FALSE(client->ShowStrategy());
  client->Grid()->GetPos(gx, gy);
  EXPECT_EQ(gx, 0);
  // The minimum width is now 328: a smaller size is not taken.
  frame->SetSize(200, 640);
  frame->GetSize(&w, &h);
  EXPECT_EQ(w, 328);
  // Back from the minimum of 328 to the width the frame had after hiding, so that showing the
  // panel can be held to exactly 530, which is 331 + 199.
  frame->SetSize(331, 640);
  client->OnMessage(clicktrader::kMsgToggleStrategy, 0, 0);
  Pump();
  frame->GetSize(&w, &h);
  EXPECT_EQ(w, 530);
  EXPECT_EQ(client->Settings().bShowStrategy, 1);
}

TEST_F(GridWindowTest, HiddenButtonsGiveTheLadderTheFullHeight) {
  TGridOrderClient* client = Open();
  TGridClient* grid = client->Grid();
  // The grid is sized directly, so the numbers do not depend on the frame: the ladder gets 400 - 8
  // = 392 across and 500 - 119 - 50 = 331 down. Hiding the button row gives its 50 back, which
  // makes 381.
  grid->SetSize(400, 500);
  float w = 0, h = 0;
  grid->Ladder()->GetCtrl()->GetSize(w, h);
  EXPECT_EQ(w, 392);
  EXPECT_EQ(h, 500 - 119 - 50);
  EXPECT_TRUE(grid->ButtonAt(TGridClient::BuyMarket)->IsShow());
  client->OnMessage(clicktrader::kMsgToggleButtons, 0, 0);
  grid->Ladder()->GetCtrl()->GetSize(w, h);
  EXPECT_EQ(h, 500 - 119);
  // Each button has to go, since one left on show would lie where the ladder now reaches.
  for (int b = 0; b < TGridClient::kButtonCount; ++b)
    EXPECT_FALSE(grid->ButtonAt(TGridClient::Button(b))->IsShow()) << b;
  EXPECT_EQ(client->Settings().bShowButton, 0);
}

TEST_F(GridWindowTest, ClosingTheWindowWritesItsSettings) {
  TGridOrderClient* client = Open();
  TGridClient* grid = client->Grid();
  client->GetFrame()->SetSize(600, 700);
  Pump();
  client->OnMessage(clicktrader::kMsgRowHeight, 0, 2);
  client->OnMessage(clicktrader::kMsgToggleButtons, 0, 0);
  // Hiding the panel narrows the frame, so the width written at the end is 600 - 199 = 401, not
  // 600.
  client->OnMessage(clicktrader::kMsgToggleStrategy, 0, 0);
  Pump();
  // The contract comes before the choices: it refills the lists, and a third offset entry exists
  // only on a commodity with cover mode 'C'.
  grid->Search()->SetContract("SHFE|F|CU|2309");
  grid->OffsetBox()->SetCurSel(2);
  // SetCurSel is followed by message 1039 with the box's address, which lets the grid tell which
  // of its lists changed.
  grid->OnMessage(1039, reinterpret_cast<std::int64_t>(grid->OffsetBox()), 0);
  grid->HedgeBox()->SetCurSel(1);
  grid->OnMessage(1039, reinterpret_cast<std::int64_t>(grid->HedgeBox()), 0);
  grid->ValidBox()->SetCurSel(3);
  grid->OnMessage(1039, reinterpret_cast<std::int64_t>(grid->ValidBox()), 0);
  grid->CentreBox()->SetCurSel(2);
  grid->OnMessage(1039, reinterpret_cast<std::int64_t>(grid->CentreBox()), 0);
  EXPECT_EQ(LadderMessages(1240).back().object, 2);
  // The file is read only after this, since closing is what writes it.
  Close(client);
  const std::string file = ConfigFile("DivezUziver.Config.pri");
  const std::pair<const char*, const char*> keys[] = {
      {"nHeightTrim", "2"}, {"bShowButton", "0"},  {"bShowStrategy", "0"}, {"nGridSizeX", "401"},
      {"nGridSizeY", "700"}, {"nOffsetIndex", "2"}, {"nHedgeIndex", "1"},   {"nValidIndex", "3"},
      {"nCenterIndex", "2"}};
  for (const auto& [key, value] : keys)
    EXPECT_EQ(platform::ProfileGetString(file, "GridOrder", key, "missing"), value) << key;
}

// The title's close mark (the title replaces the frame's bar and its close
// button): a click closes the window, which writes its settings.
TEST_F(GridWindowTest, TheTitlesCloseMarkClosesTheWindow) {
  TGridOrderClient* client = Open();
  // A setting is changed first, so that the "0" found in the file shows that this closing wrote
  // it.
  client->OnMessage(clicktrader::kMsgToggleButtons, 0, 0);
  korvane::IBaseFrm* frame = client->GetFrame();
  const int live = funcpanels::LiveFrames();
  ClickTitle(TitleOf(client), 5);
  // The frame may outlast the click by some messages, so it gets up to 20 rounds; the loop ends as
  // soon as the count changes.
  for (int i = 0; i < 20 && funcpanels::LiveFrames() == live; ++i) Pump();
  EXPECT_EQ(funcpanels::LiveFrames(), live - 1);
  // Once gone, the frame must not reach TearDown; if it is still there, it stays recorded and is
  // destroyed there. The pointer is only compared here, not followed.
  if (funcpanels::LiveFrames() < live) std::erase(frames_, frame);
  EXPECT_EQ(platform::ProfileGetString(ConfigFile("DivezUziver.Config.pri"), "GridOrder", "bShowButton", "missing"), "0");
}

TEST_F(GridWindowTest, BatchGroupsAreNeverOfferedInTheTitle) {
  AddUser("10002");
  korvane::TBatchGroupRow row{};
  std::strcpy(row.GroupNo, "G1");
  std::strcpy(row.CurrentText1, "10001");
  std::strcpy(row.CurrentText3, "SIM");
  row.MemberCount = 2;
  // The row is passed as raw bytes; the explicit length keeps the zero bytes inside it, at which a
  // plain C string would end.
  link_.SetConfigList(5, 759, {std::string(reinterpret_cast<const char*>(&row), sizeof row)});
  link_.SetFunctionRights(0x10);
  clicktrader::GetMouseContainer().Refresh();
  // The container must really hold a group, kind 2, or its absence from the title would prove
  // nothing.
  bool hasGroup = false;
  for (const auto* a : clicktrader::GetMouseContainer().Accounts()) hasGroup |= a->kind == 2;
  ASSERT_TRUE(hasGroup);
  TGridOrderClient* client = Open();
  clicktrader::TGridOrderTitle* title = TitleOf(client);
  ASSERT_NE(title, nullptr);
  std::vector<std::wstring> offered;
  for (const auto& item : title->Chooser()->Items()) offered.push_back(item.text);
  EXPECT_EQ(offered, (std::vector<std::wstring>{L"10001", L"10002"}));
  // Another user chosen reaches this window's grid.
  title->Chooser()->SetCurSel(1);
  // Index 1 is the second account, 10002; message 1039 tells the title of the choice.
  title->OnMessage(1039, 0, 0);
  EXPECT_EQ(client->Grid()->Key().UserNo, std::string("10002"));
}

// The title's chooser has no drop button: a click on it opens its list.
TEST_F(GridWindowTest, AClickOnTheTitlesChooserOpensItsList) {
  AddUser("10002");
  clicktrader::GetMouseContainer().Refresh();
  TGridOrderClient* client = Open();
  clicktrader::TGridOrderTitle* title = TitleOf(client);
  title->RefreshGridAccounts();
  Pump();
  clicktrader::TLegelCombox* chooser = title->Chooser();
  ASSERT_TRUE(chooser->IsShow());
  float x = 0, y = 0, w = 0, h = 0;
  chooser->GetFormPos(x, y);
  chooser->GetSize(w, h);
  VLForm* form = title->GetOwnerForm();
  vorntest::MouseMove(form, int(x + w / 2), int(y + h / 2));
  vorntest::MouseDown(form, int(x + w / 2), int(y + h / 2));
  vorntest::MouseUp(form, int(x + w / 2), int(y + h / 2));
  Pump();
  EXPECT_TRUE(chooser->IsDown());
  // Closed again, so that the list is not still open when the window goes.
  chooser->HideDown(1);
}

TEST_F(GridWindowTest, AnUnlinkedWindowIgnoresLinkedContracts) {
  TGridOrderClient* client = Open();
  TGridClient* grid = client->Grid();
  // Sent by address and reused for each send. OnMessage is called directly and not posted, so a
  // local is enough.
  clicktrader::LinkCommand command;
  command.contract = "SHFE|F|CU|2309";
  client->OnMessage(clicktrader::kMsgContractSelected, 0, reinterpret_cast<std::int64_t>(&command));
  EXPECT_EQ(grid->Search()->Contract(), "SHFE|F|CU|2309");
  // The link glyph unlinks the window.
  float gx = 0, gy = 0;
  grid->GetFormPos(gx, gy);
  VLForm* form = grid->GetOwnerForm();
  // 160 across and 27 down from the grid's corner lies on the link glyph; a change of the layout
  // there has to be followed here.
  const int x = int(gx + 160), y = int(gy + 27);
  vorntest::MouseMove(form, x, y);
  vorntest::MouseDown(form, x, y);
  vorntest::MouseUp(form, x, y);
  Pump();
  // Checked before the next contract is sent, so that a click beside the glyph is not mistaken for
  // a window that ignores its unlinked state.
  ASSERT_FALSE(grid->Linked());
  command.contract = "SHFE|F|CU|2310";
  client->OnMessage(clicktrader::kMsgContractSelected, 0, reinterpret_cast<std::int64_t>(&command));
  EXPECT_EQ(grid->Search()->Contract(), "SHFE|F|CU|2309");
  // A contract ClientLink gives no name for is ignored too.
  vorntest::MouseDown(form, x, y);
  vorntest::MouseUp(form, x, y);
  Pump();
  // Linked again, so that only the lack of a name can explain why 9999 is ignored; SetUp names
  // 2309, 2310 and 2401.
  ASSERT_TRUE(grid->Linked());
  command.contract = "SHFE|F|CU|9999";
  client->OnMessage(clicktrader::kMsgContractSelected, 0, reinterpret_cast<std::int64_t>(&command));
  EXPECT_EQ(grid->Search()->Contract(), "SHFE|F|CU|2309");
}

TEST_F(GridWindowTest, ARefusedPasteIntoTheQuantityShowsTheZeroQuantityTextAndKeepsTheText) {
  TGridOrderClient* client = Open();
  TGridClient* grid = client->Grid();
  VLForm* form = grid->GetOwnerForm();
  // Letters, digits with a letter, and digits alone that grow too large: with the caret at the
  // end, 5 and 99999 would make 599999.
  for (const wchar_t* clip : {L"abc", L"12a", L"99999"}) {
    SCOPED_TRACE(testing::Message() << std::string(clip, clip + std::wcslen(clip)));
    SetQuantity(grid, L"5");
    float qx = 0, qy = 0;
    grid->Quantity()->GetFormPos(qx, qy);
    vorntest::MouseMove(form, int(qx + 80), int(qy + 10));
    vorntest::MouseDown(form, int(qx + 80), int(qy + 10));
    vorntest::MouseUp(form, int(qx + 80), int(qy + 10));
    Pump();
    // Puts the caret behind the 5, so that the paste does not depend on where the click left it.
    vorntest::KeyDown(form, VK_END);
    vorntest::KeyUp(form, VK_END);
    // Compared later with exactly one more, so that neither silence nor a doubled box passes.
    const std::size_t boxes = panels_.BoxTexts().size();
    ASSERT_TRUE(platform::window::SetClipboardText(clip));
    // Control is held until V is released, or the key would arrive as a plain letter.
    vorntest::KeyDown(form, VK_CONTROL);
    vorntest::KeyDown(form, 'V');
    Pump();
    vorntest::KeyUp(form, 'V');
    vorntest::KeyUp(form, VK_CONTROL);
    Pump();
    wchar_t text[16] = {};
    grid->Quantity()->GetText(text, 16);
    EXPECT_STREQ(text, L"5");
    ASSERT_EQ(panels_.BoxTexts().size(), boxes + 1);
    EXPECT_EQ(panels_.BoxTexts().back(), Text(102));
  }
}

TEST_F(GridWindowTest, ALadderClickGoesOutUnderTheCheckAndAPassedCheckPlacesThatOrder) {
  TGridOrderClient* client = Open();
  TGridClient* grid = client->Grid();
  grid->Search()->SetContract("SHFE|F|CU|2309");
  SetQuantity(grid, L"3");
  LadderClick(grid, 'B', 3500);
  auto sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 1u);
  TOrderInsertExReq request = SentInsertEx(sent[0]);
  EXPECT_STREQ(request.Insert.ContractNo, "SHFE|F|CU|2309");
  EXPECT_EQ(request.Insert.OrderType, '2');
  EXPECT_DOUBLE_EQ(request.Insert.OrderPrice, 3500);
  EXPECT_EQ(request.Insert.OrderQty, 3u);
  // 0x10 marks the first send, which has the server check the order; the second send, with the
  // flag cleared, places it.
  EXPECT_EQ(request.SendFlags, 0x10u);
  EXPECT_EQ(request.Value429, 0u);
  EXPECT_TRUE(grid->ReplyBox().IsPending(sent[0].requestId));
  // The check passes: its echo (the server clears both flags) is placed as it stands.
  TOrderInsertExReq echo = request;
  echo.SendFlags = 0;
  // Error 0 is a passed check, and the window answers it by sending the order again under a new
  // entry in the sent list.
  link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnOrderInsertEx(&echo, sent[0].requestId, 0, ""); });
  Pump();
  sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 2u);
  const TOrderInsertExReq placed = SentInsertEx(sent[1]);
  EXPECT_EQ(placed.SendFlags, 0u);
  // Compared as bytes: the placement has to be the checked order unchanged, not one built anew
  // from the window's present fields.
  EXPECT_EQ(std::memcmp(&placed.Insert, &request.Insert, sizeof request.Insert), 0);
  // A refusal of the placement is shown, never sent again.
  TOrderInsertExReq final = placed;
  // The same callback, now with error 7 and a text. It answers the placement and not the check, so
  // the count must stay at 2.
  link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnOrderInsertEx(&final, sent[1].requestId, 7, "not placed"); });
  Pump();
  EXPECT_EQ(link_.SentOrders().size(), 2u);
  EXPECT_EQ(panels_.BoxTexts().back(), L"not placed");
}

TEST_F(GridWindowTest, MarketButtonsZeroQuantitiesAndClearedQuantities) {
  ScriptedStrategy* strategy = nullptr;
  TGridOrderClient* client = Open(&strategy);
  TGridClient* grid = client->Grid();
  client->GetFrame()->SetSize(530, 640);
  Pump();
  grid->Search()->SetContract("SHFE|F|CU|2309");
  SetQuantity(grid, L"0");
  // Refused before anything is sent, so the single order counted later belongs to the market
  // button alone.
  LadderClick(grid, 'B', 3500);
  EXPECT_TRUE(link_.SentOrders().empty());
  ASSERT_FALSE(panels_.BoxTexts().empty());
  EXPECT_EQ(panels_.BoxTexts().back(), Text(102));
  // The sell-market button opening itself; the quantity emptied after it.
  SetBlock0(clicktrader::block0::kClearOrderQty, 1, 1);
  strategy->params.autoOffset = true;
  // Index 0 is open. With autoOffset it gives way 'w' and flag 0x100, which a market order that
  // closes does not get.
  grid->OffsetBox()->SetCurSel(0);
  SetQuantity(grid, L"4");
  float bx = 0, by = 0;
  grid->ButtonAt(TGridClient::SellMarket)->GetFormPos(bx, by);
  VLForm* form = grid->GetOwnerForm();
  vorntest::MouseMove(form, int(bx + 10), int(by + 10));
  vorntest::MouseDown(form, int(bx + 10), int(by + 10));
  vorntest::MouseUp(form, int(bx + 10), int(by + 10));
  Pump();
  const auto sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 1u);
  const TOrderInsertExReq r = SentInsertEx(sent[0]);
  EXPECT_EQ(r.Insert.Direct, 'S');
  EXPECT_EQ(r.Insert.OrderType, '1');
  EXPECT_EQ(r.Insert.OrderWay, 'w');
  EXPECT_EQ(r.OrderFlags, 0x100u);
  EXPECT_EQ(r.Insert.Offset, 'O');
  wchar_t text[16] = {};
  grid->Quantity()->GetText(text, 16);
  EXPECT_STREQ(text, L"");
  // Without a user nothing goes out and nothing is shown.
  grid->SetUser(nullptr);
  const std::size_t boxes = panels_.BoxTexts().size();
  // The box was emptied by the order before, so a good quantity is put back; otherwise the missing
  // quantity, and not the missing user, could be what stops the click.
  SetQuantity(grid, L"1");
  LadderClick(grid, 'B', 3500);
  EXPECT_EQ(link_.SentOrders().size(), 1u);
  EXPECT_EQ(panels_.BoxTexts().size(), boxes);
}

TEST_F(GridWindowTest, TheCancelButtonsAskTheLadderForTheirSide) {
  TGridOrderClient* client = Open();
  TGridClient* grid = client->Grid();
  client->GetFrame()->SetSize(530, 640);
  Pump();
  VLForm* form = grid->GetOwnerForm();
  // Each button is known to the ladder by the letter in the message's object: 'B', 'S', or 'A' for
  // both sides.
  for (auto [button, side] : {std::pair{TGridClient::CancelBuys, 'B'}, std::pair{TGridClient::CancelSells, 'S'},
                              std::pair{TGridClient::CancelAll, 'A'}}) {
    float bx = 0, by = 0;
    grid->ButtonAt(button)->GetFormPos(bx, by);
    vorntest::MouseMove(form, int(bx + 10), int(by + 10));
    vorntest::MouseDown(form, int(bx + 10), int(by + 10));
    vorntest::MouseUp(form, int(bx + 10), int(by + 10));
    Pump();
    // Has to stop the test here, because back() on an empty list is undefined.
    ASSERT_FALSE(LadderMessages(1227).empty());
    EXPECT_EQ(LadderMessages(1227).back().object, side);
  }
}

// Pushed data is copied on the reader thread under the client's lock while
// the window draws; only its own tag and contract are taken.
TEST_F(GridWindowTest, PushedDataReachesTheLadderAndThePositionLineWhole) {
  TGridOrderClient* client = Open();
  TGridClient* grid = client->Grid();
  grid->Search()->SetContract("SHFE|F|CU|2309");
  korvane::TContractData d{};
  // The tag is the grid's own, so that the data is taken. One byte less than the field is copied,
  // and the zeroed record supplies the closing zero.
  std::strncpy(d.Key.Tag, grid->Key().Tag, sizeof d.Key.Tag - 1);
  std::strcpy(d.Key.ContractNo, "SHFE|F|CU|2309");
  // Same tag, other contract. Its quantities stay 0 and it is pushed after d each time, so if it
  // were taken the grid would end with 0 and not 200.
  korvane::TContractData other = d;
  std::strcpy(other.Key.ContractNo, "SHFE|F|CU|2310");
  std::thread writer([&] {
    for (std::uint32_t i = 1; i <= 200; ++i) {
      // Both quantities get the same number, so a copy torn between the two shows up as a
      // difference.
      d.LongQty = i;
      d.ShortQty = i;
      link_.PushCommonUI([&](korvane::ICommonUISpi* s) {
        s->OnCommonNtf6532(&d);
        s->OnCommonNtf6532(&other);
      });
    }
  });
  for (int i = 0; i < 50; ++i) {
    grid->Redraw();
    Pump();
    // Both fields are compared within one copy; two separate reads could differ merely because a
    // push came in between.
    const korvane::TContractData seen = grid->ContractData();
    EXPECT_EQ(seen.LongQty, seen.ShortQty);  // never half written
  }
  // Joined before the final checks, and before d and other, which the thread uses by reference, go
  // out of scope.
  writer.join();
  Pump();
  EXPECT_EQ(grid->ContractData().LongQty, 200u);
  EXPECT_STREQ(grid->ContractData().Key.ContractNo, "SHFE|F|CU|2309");
  const auto data = LadderMessages(1238);
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(data.back().data, 'O');
}

// The same fixture under a name of its own, so that the tests that look at the drawing can be
// chosen or left out by a filter.
class GridWindowPictureTest : public GridWindowTest {};

TEST_F(GridWindowPictureTest, TheDrawnWindowShowsItsGlyphsAndPositionLine) {
  TGridOrderClient* client = Open();
  TGridClient* grid = client->Grid();
  client->GetFrame()->SetSize(530, 640);
  grid->Search()->SetContract("SHFE|F|CU|2309");
  korvane::TContractData d{};
  std::strncpy(d.Key.Tag, grid->Key().Tag, sizeof d.Key.Tag - 1);
  std::strcpy(d.Key.ContractNo, "SHFE|F|CU|2309");
  d.LongQty = 3;
  d.LongFigure = 120;
  d.ShortFigure = -20;
  link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnCommonNtf6532(&d); });
  Pump();
  VLForm* form = client->GetOwnerForm();
  form->Redraw();
  Pump();
  vorntest::BackBuffer(form)->SavePng(vorntest::InstallDir() + "/grid-window.png");
  EXPECT_EQ(grid->ContractData().LongQty, 3u);
}

// The title bar as drawn: the chooser's account text and the title beside
// it share the bar's middle (the chooser is shorter than the bar).
TEST_F(GridWindowPictureTest, TheTitlesChooserTextSitsOnTheBarsMiddle) {
  TGridOrderClient* client = Open();
  client->GetFrame()->SetSize(530, 640);
  clicktrader::TGridOrderTitle* title = TitleOf(client);
  VLForm* form = client->GetOwnerForm();
  form->Redraw();
  Pump();
  ASSERT_TRUE(title->Chooser()->IsShow());
  float tx = 0, ty = 0, tw = 0, th = 0, cx = 0, cy = 0, cw = 0, ch = 0;
  ASSERT_TRUE(title->GetFormPos(tx, ty));
  title->GetSize(tw, th);
  ASSERT_TRUE(title->Chooser()->GetFormPos(cx, cy));
  title->Chooser()->GetSize(cw, ch);
  // Were the chooser as tall as the bar, the middles would agree without any centring and the test
  // would show nothing.
  ASSERT_GT(th, ch);
  // The rows the white text inks, from x0 to x1 of the bar.
  auto inkMiddle = [&](int x0, int x1) {
    int top = -1, bottom = -1;
    for (int y = int(ty); y < int(ty + th); ++y)
      for (int x = x0; x < x1; ++x)
        if (vorntest::ColorNear(vorntest::Pixel(form, x, y), clicktrader::Theme(clicktrader::WhiteColor), 60)) {
          if (top < 0) top = y;
          bottom = y;
          break;
        }
    return top < 0 ? -100.0f : (top + bottom) / 2.0f;
  };
  // The strips are kept apart: the title's ends 2 short of the chooser and the chooser's starts 2
  // inside it, so neither picks up the other's ink.
  const float titleMiddle = inkMiddle(int(tx) + 12, int(cx) - 2);
  const float chooserMiddle = inkMiddle(int(cx) + 2, int(cx + cw));
  ASSERT_GT(titleMiddle, ty);
  EXPECT_NEAR(chooserMiddle, titleMiddle, 1.0);
  // Half a pixel either way is allowed: for a bar 29 high the middle is taken as 15, so a chooser
  // 20 high may start 4.5 to 5.5 below the bar's top.
  EXPECT_NEAR(cy + ch / 2, ty + (th + 1) / 2, 0.5);
}

}  // namespace
}  // namespace clicktest
