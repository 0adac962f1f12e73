// The fast order key road: keys handed to FastOrder::OnHotKey as MainShell
// calls it, on the shown window over copper (cover mode 'T', tick 1) and
// gold (no open/close), the 447-byte checks and the 126-byte quick
// operations ClientLink's fake records, and the boxes FuncPanels' fake
// answers.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "ChurningHotKey.h"
#include "FastKeyActions.h"
#include "FastWindowFixture.h"
#include "HotKeyMenuPick.h"
#include "platform/window/Window.h"

namespace {

using namespace fastwin_test;

constexpr char kKeysAccount[] = "10001", kKeysSign[] = "sim";

class FastKeyRoad : public AutoOrderFastWindow {
 protected:
  void SetUp() override {
    AutoOrderFastWindow::SetUp();
    for (const char* commodity : {"SHFE|F|CU", "SHFE|F|AU"}) {
      link.AddGroupMember(kKeysSign, "SHFE", commodity);
      link.SetCommodityTerms(commodity, 0, 1.0, 1.0f, 5, 0);
    }
    link.SetCoverMode("SHFE|F|CU", 'T');
    link.SetCoverMode("SHFE|F|AU", 'N');
  }
  void TearDown() override {
    if (ComGetAsyncKeyState(17)) HoldCtrl(false);
    AutoOrderFastWindow::TearDown();
  }
  // Ctrl pressed or let go on the main form, as the keyboard sends it.
  void HoldCtrl(bool down) {
    platform::window::InputEvent e;
    e.kind = down ? platform::window::InputEvent::Kind::KeyDown : platform::window::InputEvent::Kind::KeyUp;
    e.window = form->GetHwnd();
    e.vkey = 17;
    platform::window::InjectEvent(e);
    vorntest::RunUntilIdle();
  }
  // The FastOrder lines of the settings file, before the window is made.
  static void Bind(const std::string& lines) {
    std::ofstream(autoorder::HotKeySettingsFile(), std::ios::binary | std::ios::trunc) << "[FastOrder]\r\n" << lines;
  }
  // Shown with 10001 on copper (or `code`).
  autoorder::FastOrder* Ready(const char* code = kFastCu) {
    Shown();
    Quote(code);
    return win;
  }
  static bool Press(int code, int alt = 0, int ctrl = 0, int shift = 0) {
    return autoorder::FastOrder::OnHotKey(alt, ctrl, shift, code);
  }
  // The window's reference: long and short lots with their averages.
  void Holding(unsigned longQty, unsigned shortQty, double longAvg = 0, double shortAvg = 0, char hedge = 'T') {
    korvane::TContractData r{};
    std::strcpy(r.Key.Tag, autoorder::kFastRequester);
    std::strcpy(r.Key.UserNo, kKeysAccount);
    r.Key.Hedge = hedge;
    r.LongQty = longQty;
    r.ShortQty = shortQty;
    r.LongAvgPrice = longAvg;
    r.ShortAvgPrice = shortAvg;
    link.PushCommonUI([&](korvane::ICommonUISpi* spi) { spi->OnCommonNtf6532(&r); });
    vorntest::RunUntilIdle();
  }
  std::vector<korvane::OrderCheckReq> Checks() const {
    std::vector<korvane::OrderCheckReq> out;
    for (const std::string& bytes : link.OrderRequests("InsertOrderCheck")) {
      korvane::OrderCheckReq req;
      EXPECT_EQ(bytes.size(), sizeof req);
      std::memcpy(&req, bytes.data(), std::min(bytes.size(), sizeof req));
      out.push_back(req);
    }
    return out;
  }
  std::vector<std::string> Quick() const { return link.OrderRequests("QuickOperation"); }
  void Block(std::uint8_t type, std::size_t size, std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes) {
    std::vector<std::uint8_t> block(size, 0);
    for (const auto& [at, value] : bytes) block[at] = value;
    link.SetConfigBlock(type, block.data(), block.size());
  }
  static std::string Field(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }
  std::wstring Ratio() const {
    wchar_t text[21] = {};
    win->Ui().ratio->GetText(text, 20);
    return text;
  }
};

TEST_F(FastKeyRoad, PendingBuyCarriesTheWindowsStateInItsBytes) {
  Bind("iPendingBuy=65\r\n");
  Ready();
  Holding(0, 0);
  EXPECT_TRUE(Press(65));
  const std::vector<std::string> sent = link.OrderRequests("InsertOrderCheck");
  ASSERT_EQ(sent.size(), 1u) << testing::PrintToString(funcs.BoxTexts());
  const std::string& b = sent[0];
  ASSERT_EQ(b.size(), 447u);
  EXPECT_EQ(Field(b.data(), 21), kKeysAccount);
  EXPECT_EQ(Field(b.data() + 21, 21), kKeysSign);
  EXPECT_EQ(Field(b.data() + 42, 101), kFastCu);
  EXPECT_EQ(std::string(b.data() + 143, 3), "F20");
  EXPECT_EQ(b[167], 'B');
  EXPECT_EQ(b[168], 'N');
  EXPECT_EQ(b[169], 'T') << "the reference's hedge";
  const auto i32 = [&](std::size_t at) {
    std::int32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  double price = -1, ratio = 0;
  std::memcpy(&price, b.data() + 170, 8);
  std::memcpy(&ratio, b.data() + 439, 8);
  EXPECT_EQ(price, 0);
  EXPECT_EQ(i32(178), 0) << "the server sizes the order";
  EXPECT_EQ(i32(357), 32);
  EXPECT_EQ(i32(361), 0x10);
  EXPECT_EQ(i32(429), 2);
  EXPECT_EQ(i32(433), 0);
  EXPECT_EQ(b[437], 1);
  EXPECT_EQ(b[438], 0);
  EXPECT_EQ(ratio, 1.0);
  for (std::size_t at = 365; at < 429; ++at) ASSERT_EQ(b[at], 0) << at;
}

// One row per action: the mode counter before the key, the position held,
// and what the request carries.
TEST_F(FastKeyRoad, EachOrderActionNamesItsDirectionPriceAndOffset) {
  Bind("iPending5Buy=65\r\niConsideration5Sell=66\r\niBuyInLine=67\r\niSellAtLatest=68\r\niMarketBuy=69\r\n"
       "iMarketSell=70\r\nMarketCover=71\r\nMatchCover=72\r\nInPriceCover=73\r\niBackHand=74\r\n"
       "iOverPriceBuy=75\r\niOverPriceSell=76\r\nWorkCover=77\r\n");
  Block(0, 92, {});  // read: cover then open at the queue price (0)
  Block(4, 91, {{86, 1}});
  std::string over(109, '\0');
  const std::int32_t buyTicks = 2, sellTicks = 3;
  std::memcpy(over.data() + 101, &buyTicks, 4);
  std::memcpy(over.data() + 105, &sellTicks, 4);
  link.SetConfigValue(2, kFastCu, over);
  Ready();
  struct Row {
    int key, counter;
    unsigned longQty, shortQty;
    char direct, offset;
    int kind, ticks, automatic, flags;
  } rows[] = {
      {65, 0, 0, 0, 'B', 'N', 2, -4, 1, 0x10},
      {66, 0, 0, 0, 'S', 'N', 1, 4, 1, 0x10},
      {67, 0, 0, 0, 'B', 'N', 2, 1, 1, 0x10},
      {68, 0, 0, 0, 'S', 'N', 0, 0, 1, 0x10},
      {69, 4, 0, 0, 'B', 'O', 3, 0, 0, 0x10},   // open mode
      {70, 2, 0, 0, 'S', 'C', 3, 0, 0, 0x10},   // close mode
      {71, 1, 2, 0, 'S', 'C', 3, 0, 0, 0x10},   // 'C' whatever the mode
      {72, 0, 0, 3, 'B', 'C', 1, 0, 0, 0x10},
      {73, 0, 2, 0, 'S', 'C', 2, 1, 0, 0x10},
      {77, 0, 2, 0, 'S', 'C', 2, 0, 0, 0x10},
      {74, 0, 2, 0, 'S', 'C', 2, 0, 0, 0x11},   // block 0's price type 0: queue
      {75, 0, 0, 0, 'B', 'N', 1, 2, 1, 0x10},   // block 4 byte 86 and the buying ticks
      {76, 0, 0, 0, 'S', 'N', 1, 3, 1, 0x10},
  };
  for (const Row& r : rows) {
    link.ClearTableCalls();
    autoorder::FastModeCounter() = r.counter;
    Holding(r.longQty, r.shortQty, 5000, 5000);
    EXPECT_TRUE(Press(r.key)) << r.key;
    const std::vector<korvane::OrderCheckReq> sent = Checks();
    ASSERT_EQ(sent.size(), 1u) << r.key << testing::PrintToString(funcs.BoxTexts());
    const korvane::OrderCheckReq& q = sent[0];
    EXPECT_EQ(q.Order.Direct, r.direct) << r.key;
    EXPECT_EQ(q.Order.Offset, r.offset) << r.key;
    EXPECT_EQ(q.PriceKind, r.kind) << r.key;
    EXPECT_EQ(q.PriceTicks, r.ticks) << r.key;
    EXPECT_EQ(q.AutoOffset, r.automatic) << r.key;
    EXPECT_EQ(q.Flags, r.flags) << r.key;
    EXPECT_EQ(q.Order.OrderPrice, 0) << r.key;
  }
}

TEST_F(FastKeyRoad, BackHandOnAContractWithoutOpenCloseGoesAutomatic) {
  Bind("iBackHand=74\r\n");
  Block(0, 92, {{68, 3}});  // cover then open at the market
  Ready(kFastAu);
  Holding(2, 0);
  EXPECT_TRUE(Press(74));
  const std::vector<korvane::OrderCheckReq> sent = Checks();
  ASSERT_EQ(sent.size(), 1u) << testing::PrintToString(funcs.BoxTexts());
  EXPECT_EQ(sent[0].Order.Offset, 'N');
  EXPECT_EQ(sent[0].AutoOffset, 1);
  EXPECT_EQ(sent[0].Flags, 0x11);
  EXPECT_EQ(sent[0].PriceKind, 3);
  EXPECT_EQ(sent[0].Order.Direct, 'S');
}

TEST_F(FastKeyRoad, TakeProfitRoundsTheAverageToTheTickAndMovesByTheTicks) {
  Bind("iProfit2=65\r\niProfitN=66\r\nProfitN=4\r\n");
  Ready();
  Holding(0, 3, 0, 5000.4);
  EXPECT_TRUE(Press(65));
  Holding(4, 0, 5001, 0);
  EXPECT_TRUE(Press(66));
  const std::vector<korvane::OrderCheckReq> sent = Checks();
  ASSERT_EQ(sent.size(), 2u) << testing::PrintToString(funcs.BoxTexts());
  EXPECT_EQ(sent[0].Order.Direct, 'B');
  EXPECT_DOUBLE_EQ(sent[0].Order.OrderPrice, 4998);
  EXPECT_EQ(sent[0].PriceKind, 4);
  EXPECT_EQ(sent[0].Order.Offset, 'C');
  EXPECT_EQ(sent[0].AutoOffset, 0);
  EXPECT_EQ(sent[1].Order.Direct, 'S');
  EXPECT_DOUBLE_EQ(sent[1].Order.OrderPrice, 5005) << "ProfitN ticks above the long average";
}

TEST_F(FastKeyRoad, CtrlHeldAndTheRatioGoIntoTheRequest) {
  Bind("iPendingSell=65\r\n");
  Ready();
  HoldCtrl(true);
  ASSERT_TRUE(ComGetAsyncKeyState(17));
  win->Ui().ratio->SetText(L"100", false);
  EXPECT_TRUE(Press(65, 0, 1, 0)) << "Ctrl is not looked at";
  HoldCtrl(false);
  win->Ui().ratio->SetText(L"100.1", false);
  EXPECT_FALSE(Press(65));
  const std::vector<korvane::OrderCheckReq> sent = Checks();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].CtrlDown, 1);
  EXPECT_EQ(sent[0].Ratio, 100.0);
  EXPECT_EQ(funcs.BoxTexts(), std::vector<std::wstring>{Text(951)});
}

TEST_F(FastKeyRoad, DispatchTakesTheFirstActionAndLeavesOtherKeysAlone) {
  Bind("iConsideration2Sell=65\r\niPending2Buy=65\r\nRatioInfo=66=2.5\r\niSwitchContractUp=67\r\nRatioInc=68\r\n"
       "iOpenCoverAuto=69\r\n");
  Ready();
  EXPECT_TRUE(Press(65));
  std::vector<korvane::OrderCheckReq> sent = Checks();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Order.Direct, 'B');
  EXPECT_EQ(sent[0].PriceTicks, -1);

  EXPECT_TRUE(Press(66)) << "a ratio key";
  EXPECT_EQ(Ratio(), L"2.5");
  EXPECT_FALSE(Press(90)) << "an unbound key";
  EXPECT_FALSE(Press(65, 1, 0, 0)) << "Alt";
  EXPECT_FALSE(Press(65, 0, 0, 1)) << "Shift";
  EXPECT_TRUE(Press(68));
  EXPECT_EQ(Ratio(), L"3.5");
  fastShell.heard.clear();
  EXPECT_TRUE(Press(67));
  EXPECT_EQ(fastShell.heard, std::vector<std::string>{"FastSwitch|SwitchUp|"});
  EXPECT_TRUE(Press(69));
  EXPECT_EQ(autoorder::FastModeCounter(), 1);
  EXPECT_EQ(win->Ui().mode->GetText(), Text(897));
  win->Hide();
  EXPECT_FALSE(Press(65)) << "hidden";
  EXPECT_EQ(Checks().size(), 1u);
}

TEST_F(FastKeyRoad, ModeKeyOnAContractWithoutOpenCloseResetsToAutomatic) {
  Bind("iOpenCoverAuto=69\r\n");
  Ready(kFastAu);
  EXPECT_FALSE(Press(69));
  EXPECT_EQ(autoorder::FastModeCounter(), 3);
  EXPECT_EQ(funcs.BoxTexts(), std::vector<std::wstring>{Text(1098)});
}

TEST_F(FastKeyRoad, ConfirmationShowsTheDisplayNameAndDecliningSendsNothing) {
  Bind("iPendingBuy=65\r\n");
  Block(0, 92, {{83, 1}});
  Block(1, 89, {{88, 1}});
  Ready();
  win->Ui().ratio->SetText(L"2.5", false);
  funcs.ScriptBoxAnswer(1);
  EXPECT_TRUE(Press(65)) << "declined: handled";
  EXPECT_TRUE(Checks().empty());
  EXPECT_EQ(Ratio(), L"2.5");
  funcs.ScriptBoxAnswer(0);
  EXPECT_TRUE(Press(65));
  EXPECT_EQ(Checks().size(), 1u);
  EXPECT_EQ(Ratio(), L"1") << "bClearRatioQty";
  const std::vector<std::wstring> boxes = funcs.BoxTexts();
  ASSERT_EQ(boxes.size(), 2u);
  const std::wstring want = autoorder::DirectText('B') + L" " + autoorder::ContractDisplayName(link.Api(), kFastCu) + L" " +
                            autoorder::OffsetText('N') + L" " + autoorder::PriceModeText(2, 0);
  EXPECT_EQ(boxes[1], want);
  EXPECT_NE(boxes[1].find(L"cu2309 copper"), std::wstring::npos);
  EXPECT_EQ(funcs.BoxStyles()[1], 0x10001);
}

// Each refusal shows its text and sends nothing.
TEST_F(FastKeyRoad, RefusalsShowTheirTextAndSendNothing) {
  Bind("MatchCover=65\r\niProfit1=66\r\niBackHand=67\r\niPendingBuy=68\r\n");
  link.AddContract("SHFE|X|XX|2309");
  Ready();
  struct Row {
    unsigned longQty, shortQty;
    double shortAvg;
    int key;
    unsigned text;
  } rows[] = {
      {0, 0, 0, 65, 958}, {2, 1, 0, 65, 973}, {0, 0, 0, 66, 958}, {2, 1, 0, 66, 961},
      {0, 1, 1, 66, 959},  // the base price is one tick
      {0, 0, 0, 67, 962}, {2, 1, 0, 67, 963},
  };
  for (const Row& r : rows) {
    Holding(r.longQty, r.shortQty, 0, r.shortAvg);
    const std::size_t before = funcs.BoxTexts().size();
    EXPECT_FALSE(Press(r.key)) << r.text;
    const std::vector<std::wstring> boxes = funcs.BoxTexts();
    ASSERT_EQ(boxes.size(), before + 1) << r.text;
    EXPECT_EQ(boxes.back(), Text(r.text));
  }
  win->Ui().ratio->SetText(L"0", false);
  EXPECT_FALSE(Press(68));
  EXPECT_EQ(funcs.BoxTexts().back(), Text(951));
  win->Ui().ratio->SetText(L"1", false);
  Quote("SHFE|X|XX|2309");
  EXPECT_FALSE(Press(68));
  EXPECT_EQ(funcs.BoxTexts().back(), Text(169));
  // A take-profit on a contract that has left ClientLink's list since the
  // window took it (an expired one after a reload).
  Quote(kFastCu);
  Holding(0, 3, 0, 5000);
  link.DropContract(kFastCu);
  EXPECT_FALSE(Press(66));
  EXPECT_EQ(funcs.BoxTexts().back(), Text(1601));
  EXPECT_TRUE(Checks().empty());
}

// The hot-key page hosted as ClickTrader hosts it and handed the window as
// the plug-in's set-up hands it; removed from the form before it goes.
class HostedHotKeyPage {
 public:
  HostedHotKeyPage(VLForm* form, autoorder::FastOrder* window) : form_(form) {
    autoorder::SetSlot(autoorder::Window::kChurningHotKey, &slot_);
    slot_.SetFastOrder(window);
    Page().SetPos(20, 40);
    Page().SetSize(900, 400);
    form_->AddInline(&Page());
    vorntest::RunUntilIdle();
  }
  HostedHotKeyPage(const HostedHotKeyPage&) = delete;
  HostedHotKeyPage& operator=(const HostedHotKeyPage&) = delete;
  ~HostedHotKeyPage() {
    form_->DelInline(&Page());
    autoorder::SetSlot(autoorder::Window::kChurningHotKey, nullptr);
  }
  autoorder::ChurningHotKey& Page() { return *slot_.Churning(); }

 private:
  VLForm* form_;
  autoorder::ChurningHotKeyWindow slot_;
};

// Keys rebound on the settings page while the window is up act from the
// next press: the moved key orders, the freed one does not, and MainShell
// hands the window the keys it acts on until the plug-in stops.
TEST_F(FastKeyRoad, ABindingChangedOnTheSettingsPageActsFromTheNextPress) {
  constexpr int kRowOpenClose = 0, kRowPendingBuy = 4, kRowPendingSell = 9;
  constexpr int kEntryNone = 0, kEntryA = 1, kEntryB = 2, kEntryF = 6;
  Bind("iPendingBuy=65\r\n");
  Ready();
  HostedHotKeyPage settings(form, win);
  fastorder_test::PickHotKey(settings.Page(), kRowPendingBuy, kEntryB);
  fastorder_test::PickHotKey(settings.Page(), kRowPendingSell, kEntryA);
  ASSERT_TRUE(funcs.BoxTexts().empty()) << testing::PrintToString(funcs.BoxTexts());
  EXPECT_EQ(fastShell.Codes(&autoorder::FastOrder::OnHotKey), (std::set<int>{65, 66}));
  EXPECT_TRUE(Press(66));
  EXPECT_TRUE(Press(65));
  std::vector<korvane::OrderCheckReq> sent = Checks();
  ASSERT_EQ(sent.size(), 2u) << testing::PrintToString(funcs.BoxTexts());
  EXPECT_EQ(sent[0].Order.Direct, 'B') << "B now buys";
  EXPECT_EQ(sent[1].Order.Direct, 'S') << "A now sells";

  fastorder_test::PickHotKey(settings.Page(), kRowPendingSell, kEntryNone);
  EXPECT_FALSE(Press(65)) << "unbound";
  EXPECT_EQ(Checks().size(), 2u);
  EXPECT_EQ(fastShell.Codes(&autoorder::FastOrder::OnHotKey), std::set<int>{66});
  fastorder_test::PickHotKey(settings.Page(), kRowOpenClose, kEntryF);
  EXPECT_EQ(fastShell.Codes(&autoorder::FastOrderHotKey), std::set<int>{70}) << "Ctrl+F shows the window";
  EXPECT_EQ(settings.Page().OpenCloseKey(), 70);
  // The plug-in's stop takes back every key the page bound, not only the
  // ones the window was made with: MainShell outlives the plug-in.
  win->UnregisterKeys();
  EXPECT_TRUE(fastShell.Codes(&autoorder::FastOrder::OnHotKey).empty());
  EXPECT_TRUE(fastShell.Codes(&autoorder::FastOrderHotKey).empty());
}

// The window keeps the bindings it read when it was made: a press opens no
// file, so one that can no longer be read changes nothing.
TEST_F(FastKeyRoad, APressReadsNoSettingsFile) {
  Bind("iPendingBuy=65\r\n");
  Ready();
  const std::string file = autoorder::HotKeySettingsFile();
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);  // unreadable as a file, whoever runs the case
  EXPECT_TRUE(Press(65));
  const std::vector<korvane::OrderCheckReq> sent = Checks();
  ASSERT_EQ(sent.size(), 1u) << testing::PrintToString(funcs.BoxTexts());
  EXPECT_EQ(sent[0].Order.Direct, 'B');
  std::filesystem::remove(file);
}

TEST_F(FastKeyRoad, AccountAndContractChecks) {
  Bind("iPendingBuy=68\r\n");
  Shown();
  EXPECT_FALSE(Press(68));
  EXPECT_EQ(funcs.BoxTexts().back(), Text(168)) << "no contract";
  Quote(kFastCu);
  // The listed account's login has gone since the list was made.
  const void* record = nullptr;
  ASSERT_GT(link.Api()->GetUsers(kKeysAccount, kKeysSign, &record, 1, false), 0);
  auto* login = const_cast<korvane::TLoginInfo*>(static_cast<const korvane::TUserRecord*>(record)->Login);
  login->IsReady = 0;
  EXPECT_FALSE(Press(68));
  EXPECT_EQ(funcs.BoxTexts().back(), Text(1946));
  win->Post(autoorder::kMsgUserInfo);
  vorntest::RunUntilIdle();
  EXPECT_FALSE(Press(68));
  EXPECT_EQ(funcs.BoxTexts().back(), Text(120)) << "no account listed";
  EXPECT_TRUE(Checks().empty());
}

TEST_F(FastKeyRoad, ACommodityOutsideTheGroupAsksAndAFailedWriteIsReported) {
  Bind("iPendingBuy=68\r\n");
  Ready(kFastM);  // no group of the sign lists meal
  funcs.ScriptBoxAnswer(1);
  EXPECT_FALSE(Press(68));
  EXPECT_EQ(funcs.BoxTexts().back(), Text(1943));
  EXPECT_TRUE(Checks().empty());
  funcs.ScriptBoxAnswer(0);
  EXPECT_TRUE(Press(68));
  EXPECT_EQ(Checks().size(), 1u);
  link.FailOrderActions("InsertOrderCheck", 1);
  funcs.ScriptBoxAnswer(0);
  EXPECT_FALSE(Press(68));
  EXPECT_EQ(funcs.BoxTexts().back(), Text(1087));
}

TEST_F(FastKeyRoad, QuickOperationsNameTheAccountBetweenCaretsAndAskWhenSet) {
  Bind("iWithDrawSell=65\r\niOneKeyClearCode=66\r\niOneKeyClear=67\r\n");
  Ready();
  EXPECT_TRUE(Press(65));
  EXPECT_TRUE(Press(66));
  EXPECT_TRUE(Press(67));
  const std::vector<std::string> sent = Quick();
  ASSERT_EQ(sent.size(), 3u);
  const auto op = [](const std::string& b) {
    std::int32_t v = 0;
    std::memcpy(&v, b.data(), 4);
    return v;
  };
  EXPECT_EQ(op(sent[0]), 4);
  EXPECT_EQ(Field(sent[0].data() + 4, 21), "^10001^");
  EXPECT_EQ(Field(sent[0].data() + 25, 101), "");
  EXPECT_EQ(op(sent[1]), 256);
  EXPECT_EQ(Field(sent[1].data() + 25, 101), kFastCu);
  EXPECT_EQ(op(sent[2]), 256);
  EXPECT_EQ(Field(sent[2].data() + 25, 101), "");
  EXPECT_TRUE(funcs.BoxTexts().empty());

  Block(0, 92, {{83, 1}});
  funcs.ScriptBoxAnswer(1);
  EXPECT_TRUE(Press(65)) << "handled whatever the operation answers";
  EXPECT_EQ(Quick().size(), 3u) << "declined";
  const std::wstring ask = korvane::common::FormatChecked(Text(974).c_str(), {Text(819).c_str()});
  EXPECT_EQ(funcs.BoxTexts().back(), ask);
  EXPECT_EQ(funcs.BoxStyles().back(), korvane::kBoxQuestion);
  link.FailOrderActions("QuickOperation", 1);
  funcs.ScriptBoxAnswer(0);
  EXPECT_FALSE(autoorder::FastQuickOperation(*win, 4, false));
  EXPECT_EQ(funcs.BoxTexts().back(), Text(1087));
}

}  // namespace
