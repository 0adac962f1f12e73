// The click panel's orders: the request bytes one click sends through
// ClientLink, the answers its reply box acts on (questions, confirmations,
// the second send), and its pushed contract data and notices, with the
// panel's host receiving the posted messages on a form of its own.
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ClickOrderCore.h"
#include "ClickTraderFixture.h"
#include "Globals.h"
#include "MouseConfig.h"
#include "MouseLogic.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/SharedServicesApi.h"
#include "korvane/TradeRequestRecords.h"

namespace clicktest {
namespace {

using clicktrader::OrderButton;
using clicktrader::TAccountChoice;
using clicktrader::TClickOrderCore;
using korvane::TOrderInsertExReq;

// The form of the panel's host: records what the panel posts and, like the
// click-order window's client, hands a reply message to the panel's box.
class PanelHostForm final : public VLForm {
 public:
  PanelHostForm() : VLForm(nullptr) {}
  std::vector<std::array<std::uint64_t, 3>> got;
  // Not owned. It has to be cleared or pointed at the new panel whenever the panel is replaced,
  // because the next message is handed to whatever it holds.
  TClickOrderCore* panel = nullptr;
  // The message is recorded before it is acted on, so Count includes messages that arrive while no
  // panel is set. A reply message carries the request id in its last parameter. Notice messages
  // are recorded and nothing more.
  void OnUserMsg(unsigned int id, std::uint64_t w, std::uint64_t l) override {
    got.push_back({id, w, l});
    if (panel != nullptr && id == clicktrader::kMsgPanelReply) panel->HandleReply(static_cast<std::uint32_t>(l), this);
    if (panel != nullptr && id == clicktrader::kMsgPanelData) panel->TakeContractData();
  }
  // Counts since the form was made, not since the last call, so a test that wants a difference has
  // to keep the earlier count.
  size_t Count(unsigned id) const {
    size_t n = 0;
    for (const auto& g : got) n += g[0] == id ? 1 : 0;
    return n;
  }
};

// Registered with the mouse logic as the client of the panel's kind. The control it returns sits
// on the host form, and that is how the panel's posted messages end up in OnUserMsg.
class PanelHostSink final : public korvane::kit::baseproc {
 public:
  VLCtrl* ctrl = nullptr;
  VLCtrl* GetCtrl() override { return ctrl; }
};

class ClickOrderTest : public ClickTraderTest {
 protected:
  void SetUp() override {
    ClickTraderTest::SetUp();
    Start();
    // The host form, its control and the registered sink stand before the first panel is built, so
    // messages have somewhere to go from the start. The users are added before their records are
    // looked up.
    host_ = new PanelHostForm();
    hostCtrl_ = new VLCtrl();
    host_->AddInline(hostCtrl_);
    sink_.ctrl = hostCtrl_;
    clicktrader::GetMouseLogic().RegisterClient(clicktrader::kClientSelfOrder, &sink_);
    link_.SetUser("10001", "SIM", true);
    link_.SetUser("20002", "SIM", true);
    user_ = User("10001");
    batchUser_ = User("20002");
    // The first member tells the kinds of account apart: 1 for a single user, 2 for a batch
    // account. Orders of the second kind go out with OrderFlags 1.
    single_ = {1, user_, nullptr};
    batch_ = {2, batchUser_, nullptr};
    AddCommodity("SHFE|F|CU", 'C', 1, 10.0);
    link_.AddContract("SHFE|F|CU|2309");
    panel_ = std::make_unique<TClickOrderCore>(clicktrader::kClientSelfOrder);
    host_->panel = panel_.get();
  }
  void TearDown() override {
    // The host lets go of the panel before the panel is destroyed, and the panel goes while its
    // sink is still registered and the form still open.
    host_->panel = nullptr;
    panel_.reset();
    clicktrader::GetMouseLogic().UnregisterClient(clicktrader::kClientSelfOrder, &sink_);
    host_->Close();
    ClickTraderTest::TearDown();
  }

  const korvane::TUserRecord* User(const char* number) {
    // Starts as null, so a lookup that fills in nothing hands back null.
    const void* record = nullptr;
    link_.Api()->GetUsers(number, "SIM", &record, 1, false);
    return static_cast<const korvane::TUserRecord*>(record);
  }
  // A commodity of the key's type letter with its cover mode, decimals and tick.
  void AddCommodity(const std::string& key, char coverMode, std::uint8_t precision, double tick,
                    std::uint16_t denominator = 1) {
    link_.SetCommodityTerms(key, precision, tick, 1.0f, 10.0, denominator);
    const korvane::TCommodityEntry* commodity = nullptr;
    link_.Api()->GetCommodities("", key.c_str(), &commodity, 1, false);
    ASSERT_NE(commodity, nullptr) << key;
    // The terms set above carry no cover mode, so it is written into the link's entry through the
    // pointer just looked up. Call this before Ready, since changing the contract reads the
    // commodity's terms.
    const_cast<korvane::TCommodityEntry*>(commodity)->Core.CoverMode = coverMode;
  }
  // Ready to click: account, contract, quantity.
  void Ready(const std::string& contract = "SHFE|F|CU|2309", const TAccountChoice* account = nullptr) {
    // The account goes in before the contract, because the data request for a contract names the
    // user as well. The quantity comes last, so it is 2 whatever the contract change does to it.
    panel_->SetAccount(account != nullptr ? account : &single_);
    panel_->ChangeContract(contract, false);
    panel_->quantityText = L"2";
  }
  void Answer(std::uint32_t id, const TOrderInsertExReq& request, std::int32_t code, const char* text = "") {
    // Plays the server's answer: the request comes back as an echo with a code and a text. Code 0
    // is a pass, 2 a question to the user, and the other codes used here are refusals. The flags
    // in the echo count too, so some tests change them first. Pumping lets the host handle the
    // reply, including any box it opens, before this returns.
    link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnOrderInsertEx(&request, id, code, text); });
    Pump();
  }
  // Texts in these tests are a "#" and their number, and "SelfDefine" numbers start at 501: 21
  // becomes "#522" and 140 becomes "#641".
  std::wstring Text(int selfDefine) { return L"#" + std::to_wstring(501 + selfDefine); }
  // Contract data for the panel (its tag; the panel's user unless set),
  // pushed from ClientLink's side and taken on the data message.
  void Push(korvane::TContractData d) {
    // The copy stops one byte short of the field, and the callers start from zeroed data, so the
    // tag stays terminated. The data is taken by value: the caller's own copy keeps its empty tag
    // and user and can be changed and pushed again.
    std::strncpy(d.Key.Tag, panel_->Tag().c_str(), sizeof d.Key.Tag - 1);
    if (d.Key.UserNo[0] == '\0') {
      std::strncpy(d.Key.UserNo, panel_->UserNo().c_str(), sizeof d.Key.UserNo - 1);
      std::strncpy(d.Key.Sign, panel_->Sign().c_str(), sizeof d.Key.Sign - 1);
    }
    link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnCommonNtf6532(&d); });
    // The push alone posts a message; the panel takes the data when the host receives it here.
    Pump();
  }

  PanelHostForm* host_ = nullptr;
  VLCtrl* hostCtrl_ = nullptr;
  PanelHostSink sink_;
  const korvane::TUserRecord* user_ = nullptr;
  const korvane::TUserRecord* batchUser_ = nullptr;
  TAccountChoice single_{}, batch_{};
  std::unique_ptr<TClickOrderCore> panel_;
};

// ---- Requests --------------------------------------------------------------------

TEST_F(ClickOrderTest, OneClickSendsTheRequestItsButtonShows) {
  // A button at the market shows this text instead of a number. The order then goes out as type
  // '1' with price 0.
  const std::wstring market = L"#3";  // "PriceType" 3
  struct Case {
    const char* name;
    // Runs after Ready, on a fresh panel. A case that needs another account or contract calls
    // Ready again, which replaces both.
    std::function<void()> setUp;
    OrderButton button;
    char direct, offset, type;
    double price;
    // rule is compared with Value429, which is 4 for an order at a price and 3 for one at the
    // market. In sendFlags, 0x10 asks for the check and 0x20 for a confirmation.
    std::uint32_t rule, sendFlags, orderFlags;
    const char* user;
  };
  const Case cases[] = {
      {"buy at its price", [this] { panel_->buyPriceText = L"3501.0"; }, OrderButton::Buy, 'B', 'O',
       '2', 3501.0, 4, 0x10, 0, "10001"},
      {"buy at the market", [&] { panel_->buyPriceText = market; }, OrderButton::Buy, 'B', 'O',
       '1', 0, 3, 0x10, 0, "10001"},
      {"close of a long position",
       [this] {
         // closeDirection names the side of the position, not of the order: a long position 'B' is
         // closed by selling, so the request carries 'S' with offset 'C'.
         panel_->closeDirection = 'B';
         panel_->closePriceText = L"3499.0";
       },
       OrderButton::Close, 'S', 'C', '2', 3499.0, 4, 0x10, 0, "10001"},
      {"close 'N' with a batch account, OK closes the long at the sell price",
       [this] {
         // With 'N' the side is not known, so the click asks in a box. The sell and buy prices
         // differ, which makes the sent price show which button's text was used: OK sells at 3502,
         // Cancel buys at 3500.
         Ready("SHFE|F|CU|2309", &batch_);
         panel_->closeDirection = 'N';
         panel_->sellPriceText = L"3502.0";
         panel_->buyPriceText = L"3500.0";
         panels_.ScriptBoxAnswer(0);
       },
       OrderButton::Close, 'S', 'C', '2', 3502.0, 4, 0x10, 1, "20002"},
      {"close 'N' with a batch account, Cancel closes the short at the buy price",
       [this] {
         Ready("SHFE|F|CU|2309", &batch_);
         panel_->closeDirection = 'N';
         panel_->sellPriceText = L"3502.0";
         panel_->buyPriceText = L"3500.0";
         // Cancel picks the other side here; it does not call the order off. The answer is
         // scripted before the click because the box opens during it.
         panels_.ScriptBoxAnswer(1);
       },
       OrderButton::Close, 'B', 'C', '2', 3500.0, 4, 0x10, 1, "20002"},
      {"automatic open/close sells a long",
       [this] {
         // The A option counts when it is both shown and checked. With a long of 2 in the pushed
         // data, the sell of 2 then goes out with offset 'C' instead of 'O'.
         panel_->choice.aShown = panel_->choice.aChecked = true;
         korvane::TContractData d{};
         std::strcpy(d.Key.ContractNo, "SHFE|F|CU|2309");
         d.LongQty = 2;
         Push(d);
         panel_->sellPriceText = L"3500.0";
       },
       OrderButton::Sell, 'S', 'C', '2', 3500.0, 4, 0x10, 0, "10001"},
      {"a spot sell closes",
       [this] {
         // No option is checked and no position is pushed, so the close comes from the contract's
         // own type letter 'P'.
         link_.AddContract("SGE|P|AU|TD", 'P');
         AddCommodity("SGE|P|AU", 'N', 2, 0.01);
         Ready("SGE|P|AU|TD");
         panel_->sellPriceText = L"450.00";
       },
       OrderButton::Sell, 'S', 'C', '2', 450.0, 4, 0x10, 0, "10001"},
      {"a stock sell opens",
       [this] {
         // The same option and long position as in the automatic case, but for type letter 'T' the
         // sell keeps offset 'O'.
         link_.AddContract("SSE|T|600000|", 'T');
         AddCommodity("SSE|T|600000", 'N', 2, 0.01);
         Ready("SSE|T|600000|");
         panel_->choice.aShown = panel_->choice.aChecked = true;  // would close without the stock rule
         korvane::TContractData d{};
         std::strcpy(d.Key.ContractNo, "SSE|T|600000|");
         d.LongQty = 2;
         Push(d);
         panel_->sellPriceText = L"10.50";
       },
       OrderButton::Sell, 'S', 'O', '2', 10.5, 4, 0x10, 0, "10001"},
      {"the confirmation setting adds 0x20",
       [this] {
         // 0x20 is added to the usual 0x10, which gives 0x30.
         SetBlock0(65, 1, 1);
         panel_->buyPriceText = L"3501.0";
       },
       OrderButton::Buy, 'B', 'O', '2', 3501.0, 4, 0x30, 0, "10001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new panel for each case keeps options, prices and pushed data from leaking into the next.
    // The host is pointed at it before anything is pumped.
    panel_ = std::make_unique<TClickOrderCore>(clicktrader::kClientSelfOrder);
    host_->panel = panel_.get();
    // Set back for each case, so the confirmation case can stand anywhere in the table.
    SetBlock0(65, 0, 1);
    Ready();
    c.setUp();
    // The link keeps the orders of the earlier cases too, so each case looks for one more and
    // reads the last.
    const size_t before = link_.SentOrders().size();
    panel_->OnOrderButton(c.button, host_);
    const auto sent = link_.SentOrders();
    ASSERT_EQ(sent.size(), before + 1);
    const TOrderInsertExReq r = SentInsertEx(sent.back());
    EXPECT_STREQ(r.Insert.UserNo, c.user);
    EXPECT_STREQ(r.Insert.Sign, "SIM");
    EXPECT_EQ(r.Insert.Direct, c.direct);
    EXPECT_EQ(r.Insert.Offset, c.offset);
    EXPECT_EQ(r.Insert.OrderType, c.type);
    EXPECT_EQ(r.Insert.OrderWay, 'k');
    EXPECT_DOUBLE_EQ(r.Insert.OrderPrice, c.price);
    EXPECT_EQ(r.Insert.OrderQty, 2);
    EXPECT_EQ(r.Value429, c.rule);
    EXPECT_EQ(r.SendFlags, c.sendFlags);
    EXPECT_EQ(r.OrderFlags, c.orderFlags);
    EXPECT_EQ(r.Insert.AddOneIsValid, 'D');
    // The id stays pending until its answer comes. Without it the panel would not act on the
    // answer to its own click.
    EXPECT_TRUE(panel_->ReplyBox().IsPending(sent.back().requestId));
  }
}

TEST_F(ClickOrderTest, AFractionTextIsItsWholePlusTheNumeratorOverTheDenominator) {
  // The denominator of 32 is what makes the panel read prices as fractions, as the assertion on
  // priceFormat.fraction confirms before any text is parsed.
  AddCommodity("CBOT|F|ZB", 'N', 0, 1.0, 32);
  link_.AddContract("CBOT|F|ZB|2309");
  Ready("CBOT|F|ZB|2309");
  ASSERT_TRUE(panel_->priceFormat.fraction);
  struct Case {
    const wchar_t* text;
    double price;
  };
  // 97+16 is 97 + 16/32 = 97.5, and 0+8 is 8/32 = 0.25. Writing the denominator out, as in
  // 97+16/32, changes nothing.
  const Case cases[] = {{L"97+16", 97.5}, {L"0+8", 0.25}, {L"97+16/32", 97.5}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(clicktrader::ParsePriceText(c.text, panel_->priceFormat), c.price) << c.text;
  // A text without its fraction is no price (it is refused, never sent at 0).
  for (const wchar_t* none : {L"97", L""}) EXPECT_TRUE(std::isnan(clicktrader::ParsePriceText(none, panel_->priceFormat))) << none;
  // The same text through a click, to show that the button's path parses it with the contract's
  // format too.
  panel_->buyPriceText = L"97+16";
  panel_->OnOrderButton(OrderButton::Buy, host_);
  ASSERT_EQ(link_.SentOrders().size(), 1u);
  EXPECT_DOUBLE_EQ(SentInsertEx(link_.SentOrders()[0]).Insert.OrderPrice, 97.5);
}

TEST_F(ClickOrderTest, NothingIsSentWithoutAPriceAQuantityAUserOrAWrite) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    int message;  // "SelfDefine" number shown, -1 none
  };
  // Each case starts from a panel that could send and spoils one thing. An empty price and an
  // unreadable one share a message, while a failed write has its own.
  const Case cases[] = {
      {"empty price", [this] { panel_->buyPriceText.clear(); }, 451},
      {"unreadable price", [this] { panel_->buyPriceText = L"abc"; }, 451},
      {"quantity 0", [this] { panel_->quantityText = L"0"; }, 21},
      {"a failed write", [this] { link_.FailOrderWrites(1); }, 452},
      {"close 'N' without a batch account", [this] { panel_->closeDirection = 'N'; }, 87},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel_ = std::make_unique<TClickOrderCore>(clicktrader::kClientSelfOrder);
    host_->panel = panel_.get();
    Ready();
    panel_->buyPriceText = L"3501.0";
    c.setUp();
    const size_t shown = panels_.BoxTexts().size();
    // The first letter of the case's name picks the button: a name starting with 'c' presses
    // Close, any other presses Buy. Keep this in mind when naming a new case.
    panel_->OnOrderButton(c.name[0] == 'c' ? OrderButton::Close : OrderButton::Buy, host_);
    EXPECT_TRUE(link_.SentOrders().empty());
    // A failed write must not leave an id behind, since no answer would ever clear it.
    EXPECT_EQ(panel_->ReplyBox().PendingCount(), 0u);
    // One box more than before, so the reason is shown once and not repeated on the way out.
    ASSERT_EQ(panels_.BoxTexts().size(), shown + 1);
    EXPECT_EQ(panels_.BoxTexts().back(), Text(c.message));
  }
  // Without a user only the login command goes out.
  panel_ = std::make_unique<TClickOrderCore>(clicktrader::kClientSelfOrder);
  // Ready is left out on purpose, so the panel has no account. The price is set so that its
  // absence cannot be what stops the order.
  host_->panel = panel_.get();
  panel_->buyPriceText = L"3501.0";
  panel_->OnOrderButton(OrderButton::Buy, host_);
  EXPECT_TRUE(link_.SentOrders().empty());
}

TEST_F(ClickOrderTest, AGoodTillDateGoesOutAsItsDigits) {
  Ready();
  panel_->buyPriceText = L"3501.0";
  panel_->choice.validType = '2';
  // The request holds digits alone, so the dashes are dropped and ten characters become eight.
  panel_->choice.text = L"2026-12-31";  // as the date box shows it
  panel_->OnOrderButton(OrderButton::Buy, host_);
  ASSERT_EQ(link_.SentOrders().size(), 1u);
  const TOrderInsertExReq r = SentInsertEx(link_.SentOrders()[0]);
  EXPECT_EQ(r.Insert.ValidType, '2');
  EXPECT_STREQ(r.Insert.ValidTime, "20261231");
}

// ---- Prices, captions and figures ---------------------------------------------------

TEST_F(ClickOrderTest, ButtonPricesFollowThePriceTypeAndTheQuote) {
  // The commodity is set up before Ready, because the contract change takes the price format from
  // it: no decimals and a tick of 1.
  AddCommodity("DCE|F|M", 'C', 0, 1.0);
  link_.AddContract("DCE|F|M|2309");
  Ready("DCE|F|M|2309");
  korvane::TContractData d{};
  std::strcpy(d.Key.ContractNo, "DCE|F|M|2309");
  d.Bid = {1, 100};
  d.Ask = {1, 101};
  d.Last = {1, 99};
  d.LongQty = 3;
  Push(d);
  // Works out the side to close from the pushed positions. With a long of 3 and no short it is
  // 'B', and the close prices below depend on that.
  panel_->RefreshContract();
  ASSERT_EQ(panel_->closeDirection, 'B');
  struct Case {
    int type;
    const wchar_t *buy, *sell, *close;
  };
  // Type 1 buys at the bid and sells at the ask, types 2 and 6 the other way round, type 5 uses
  // the last price and type 4 the market text. The close column equals the sell column in each
  // row, because closing a long position sells.
  const Case cases[] = {{1, L"100", L"101", L"101"}, {2, L"101", L"100", L"100"}, {5, L"99", L"99", L"99"},
                        {6, L"101", L"100", L"100"}, {4, L"#3", L"#3", L"#3"}};
  for (const Case& c : cases) {
    // The price type is chosen by its prompt text, so setting the text is enough; the buttons
    // follow at the next refresh.
    panel_->pricePrompt = clicktrader::TMouseLang::OrderButtonText(c.type);
    panel_->RefreshButtonPrices();
    EXPECT_EQ(panel_->buyPriceText, c.buy) << c.type;
    EXPECT_EQ(panel_->sellPriceText, c.sell) << c.type;
    EXPECT_EQ(panel_->closePriceText, c.close) << c.type;
  }
  // Over-price from the ask and bid (base kind 1), one tick each way by the "Default" record.
  std::uint8_t block4[91] = {};
  block4[86] = 1;
  link_.SetConfigBlock(4, block4, sizeof block4);
  // A row of list 2 is 109 bytes: the name at 0 and two 32-bit tick counts at 101 and 105. The
  // "Default" row applies here since no row names this commodity.
  std::string row(109, '\0');
  std::memcpy(row.data(), "Default", 7);
  const std::int32_t one = 1;
  std::memcpy(row.data() + 101, &one, 4);
  std::memcpy(row.data() + 105, &one, 4);
  link_.SetConfigList(2, 109, {row});
  // The mouse configuration has to reread the list before the prices are computed from it.
  clicktrader::GetMouseConfig().ReloadList(2);
  panel_->pricePrompt = clicktrader::TMouseLang::OrderButtonText(3);
  panel_->RefreshButtonPrices();
  // Ask 101 plus one tick of 1 is 102 for the buy, and bid 100 minus one tick is 99 for the sell.
  EXPECT_EQ(panel_->buyPriceText, L"102");
  EXPECT_EQ(panel_->sellPriceText, L"99");
  // A typed price stands on every button.
  panel_->priceText = L"98";
  // The prompt still says type 3, so this also shows that the typed price wins over it.
  panel_->RefreshButtonPrices();
  EXPECT_EQ(panel_->closePriceText, L"98");
}

TEST_F(ClickOrderTest, CaptionsAndFiguresFollowThePositions) {
  AddCommodity("DCE|F|M", 'C', 0, 1.0);
  link_.AddContract("DCE|F|M|2309");
  Ready("DCE|F|M|2309");
  korvane::TContractData d{};
  std::strcpy(d.Key.ContractNo, "DCE|F|M|2309");
  d.Bid = {1, 100};
  d.Ask = {1, 101};
  d.LongQty = 3;
  d.MaxBuyQty = 40;
  d.MaxSellQty = 30;
  Push(d);
  panel_->RefreshContract();
  panel_->RefreshButtonCaptions();
  // With open and close in play and a long position held, the three buttons carry different
  // captions. The figure on Close is the long quantity of 3, and refreshing the captions is enough
  // to set it.
  EXPECT_EQ(panel_->buyCaption, 2);
  EXPECT_EQ(panel_->sellCaption, 4);
  EXPECT_EQ(panel_->closeCaption, 9);
  EXPECT_EQ(panel_->closeFigure, 3u);
  panel_->pricePrompt = clicktrader::TMouseLang::OrderButtonText(1);
  panel_->RefreshButtonPrices();
  // Comes after the prices are refreshed. The buy figure is MaxBuyQty and the sell figure
  // MaxSellQty, while buyPrice is the number read from the button, here the bid of 100.
  panel_->ComputeButtonFigures();
  EXPECT_EQ(panel_->buyFigure, 40u);
  EXPECT_EQ(panel_->sellFigure, 30u);
  EXPECT_DOUBLE_EQ(panel_->buyPrice, 100);

  // The long of 3 is still in d, so both sides are now held. The direction becomes 'A', and there
  // is no single quantity or price to show: the figure is 0 and the price gives way to a prompt
  // text.
  d.ShortQty = 2;
  Push(d);
  panel_->RefreshContract();
  EXPECT_EQ(panel_->closeDirection, 'A');
  panel_->RefreshButtonCaptions();
  panel_->RefreshButtonPrices();
  EXPECT_EQ(panel_->closeCaption, 9);
  EXPECT_EQ(panel_->closeFigure, 0u);
  EXPECT_EQ(panel_->closePriceText, L"#35");  // "OrderButton" 10
  // Without open and close the buttons only buy and sell.
  panel_->choice.aShown = panel_->choice.aChecked = true;
  // The automatic option decides between open and close at the click, so the captions change from
  // 2 and 4 to 7 and 8.
  panel_->RefreshButtonCaptions();
  EXPECT_EQ(panel_->buyCaption, 7);
  EXPECT_EQ(panel_->sellCaption, 8);
}

TEST_F(ClickOrderTest, OnlyThePanelsOwnDataForItsContractIsTaken) {
  Ready();
  // Taken before the second panel is built, so these are the calls of the fixture's panel.
  const std::vector<std::string> calls = link_.PanelCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "Req6570");
  // The data request names the tag, the user, the sign and the contract. The contract key has bars
  // of its own, so the text cannot simply be split at them.
  EXPECT_EQ(calls.back(), "Req6530 " + panel_->Tag() + "|10001|SIM|SHFE|F|CU|2309|T|11");
  korvane::TContractData d{};
  std::strcpy(d.Key.ContractNo, "SHFE|F|CU|2309");
  d.Last = {1, 70000};
  // Lives until the end of the test, so the last two calls after panel_ is destroyed come from
  // panel_ and not from this one.
  TClickOrderCore other(clicktrader::kClientSelfOrder);
  EXPECT_NE(other.Tag(), panel_->Tag());
  // Another panel's tag, then this panel's tag for another contract: neither is taken.
  korvane::TContractData foreign = d;
  // Sent without Push, which would overwrite the tag with the fixture panel's own.
  std::strncpy(foreign.Key.Tag, other.Tag().c_str(), 20);
  link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnCommonNtf6532(&foreign); });
  korvane::TContractData elsewhere = d;
  std::strcpy(elsewhere.Key.ContractNo, "SHFE|F|CU|2310");
  Push(elsewhere);
  // Pumping in Push has delivered both messages by now, so a last price of 0 means that neither
  // was taken.
  EXPECT_EQ(panel_->ContractData().Last.Value, 0);
  Push(d);
  EXPECT_EQ(panel_->ContractData().Last.Value, 70000);
  // Copied first, because the panel is gone when the tag is compared.
  const std::string tag = panel_->Tag();
  panel_.reset();
  host_->panel = nullptr;
  const std::vector<std::string> after = link_.PanelCalls();
  // Destroying the panel ends both of its requests: first the one without a tag, then the contract
  // data under its tag.
  EXPECT_EQ(after[after.size() - 2], "Req6572");
  EXPECT_EQ(after.back(), "Req6533 " + tag);
}

TEST_F(ClickOrderTest, NoticesListTheFiveNewestOfTheUserAndContract) {
  Ready();
  for (std::uint32_t n = 1; n <= 7; ++n) {
    korvane::TOrderNotice notice{};
    std::strcpy(notice.UserNo, "10001");
    std::strcpy(notice.Sign, "SIM");
    // Notice 4 belongs to another contract. Of the others the newest five are listed, newest
    // first: 7, 6, 5, 3, 2. Notice 1 drops out.
    std::strcpy(notice.ContractNo, n == 4 ? "SHFE|F|CU|2310" : "SHFE|F|CU|2309");
    notice.Number = n;
    notice.Qty = n;
    notice.Kind = '2';
    notice.Price = 70000;
    notice.Offset = 'O';
    notice.Direct = 'B';
    link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnCommonNtf6574(&notice); });
  }
  Pump();
  // Seven, with the other contract's notice included: a message is posted for each one, and the
  // selection is made when the lines are built.
  EXPECT_EQ(host_->Count(clicktrader::kMsgPanelNotice), 7u);
  const std::vector<std::wstring> lines = panel_->NoticeLines();
  ASSERT_EQ(lines.size(), 5u);
  const std::wstring numbers[] = {L"#5997", L"#5996", L"#5995", L"#5993", L"#5992"};  // "SelfDefine" 98, then the number
  // Searching backwards from position 0 can match at the start alone, so this tests how the line
  // begins.
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(numbers[i], 0), 0u) << lines[i];
}

// A refusal ClientLink pushes for an order of the panel's account joins
// that order's notice line with the broker's text; an order still working,
// an empty text and another account's refusal of the same number add
// nothing.
TEST_F(ClickOrderTest, TheBrokersTextOfARefusedOrderEndsItsNoticeLine) {
  Ready();
  for (std::uint32_t n = 1; n <= 3; ++n) {
    korvane::TOrderNotice notice{};
    std::strcpy(notice.UserNo, "10001");
    std::strcpy(notice.Sign, "SIM");
    std::strcpy(notice.ContractNo, "SHFE|F|CU|2309");
    // The number ties a notice to its order; the pushed orders below carry the same numbers in
    // OrderId.
    notice.Number = n;
    notice.Qty = 99999;
    notice.Kind = '2';
    notice.Price = 70000;
    notice.Offset = 'O';
    notice.Direct = 'B';
    link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnCommonNtf6574(&notice); });
  }
  struct Row {
    const char* sign;
    std::int32_t id;
    char state;
    const char* text;
  };
  // One row per rule. Order 1 is refused with a text, order 2 has a text but is in state '4', and
  // order 3 is refused with an empty text. The last row repeats number 3 under another sign, so
  // matching by number alone would put its text on the wrong line.
  const Row rows[] = {{"SIM", 1, 'B', "CTP:\xE8\xB5\x84\xE9\x87\x91\xE4\xB8\x8D\xE8\xB6\xB3"},  // UTF-8
                      {"SIM", 2, '4', "\xE6\x9C\xAA\xE6\x88\x90\xE4\xBA\xA4"},
                      {"SIM", 3, 'B', ""},
                      {"SIM2", 3, 'B', "CTP:other"}};
  // The elements start zeroed, so the strings copied in are terminated and the fields left out are
  // 0.
  std::vector<korvane::TOrderData> pushed(std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    std::strcpy(pushed[i].Insert.UserNo, "10001");
    std::strcpy(pushed[i].Insert.Sign, rows[i].sign);
    std::strcpy(pushed[i].Insert.ContractNo, "SHFE|F|CU|2309");
    pushed[i].OrderId = rows[i].id;
    pushed[i].OrderState = rows[i].state;
    pushed[i].ErrorCode = rows[i].state == 'B' ? 31 : 0;
    std::strcpy(pushed[i].ErrorText, rows[i].text);
  }
  const std::size_t before = host_->Count(clicktrader::kMsgPanelNotice);
  link_.PushSwtTrade([&](korvane::ISwtTradeSpi* s) {
    // The four orders go over in one call, so each has to be judged by itself.
    s->OnOrder(pushed.data(), static_cast<std::uint16_t>(pushed.size()), 0, true);
  });
  Pump();
  EXPECT_GT(host_->Count(clicktrader::kMsgPanelNotice), before) << "the list is refreshed";
  const std::vector<std::wstring> lines = panel_->NoticeLines();
  ASSERT_EQ(lines.size(), 3u);
  // The text arrives as UTF-8 and appears in the line as wide characters, set off by two spaces.
  const std::wstring reason = L"  CTP:\u8D44\u91D1\u4E0D\u8DB3";
  // Newest first puts order 1 at index 2, order 2 at 1 and order 3 at 0.
  EXPECT_EQ(lines[2].rfind(L"#5991", 0), 0u) << std::string(lines[2].begin(), lines[2].end());
  // Without this a shorter line would make the subtraction below wrap around, and substr would
  // throw.
  ASSERT_GE(lines[2].size(), reason.size());
  EXPECT_EQ(lines[2].substr(lines[2].size() - reason.size()), reason) << "order 1, refused";
  for (std::size_t i : {0u, 1u}) EXPECT_EQ(lines[i].find(L"CTP:"), std::wstring::npos) << i;
  EXPECT_EQ(lines[1].find(L"\u672A\u6210\u4EA4"), std::wstring::npos) << "a working order's text stays out";
}

// ---- Answers -----------------------------------------------------------------------

class ClickOrderAnswerTest : public ClickOrderTest {
 protected:
  // One click on the buy button; the request as sent and its id.
  std::pair<TOrderInsertExReq, std::uint32_t> Click() {
    // Calls Ready each time, so a test can click twice on the same panel and get two requests with
    // ids of their own.
    Ready();
    panel_->buyPriceText = L"3501.0";
    panel_->OnOrderButton(OrderButton::Buy, host_);
    const auto sent = link_.SentOrders();
    EXPECT_FALSE(sent.empty());
    return {SentInsertEx(sent.back()), sent.back().requestId};
  }
};

TEST_F(ClickOrderAnswerTest, AWarningAskedAndConfirmedIsSentAgainWithoutTheCheck) {
  auto [request, id] = Click();
  // Scripted before the answer arrives, because the box opens while Answer pumps.
  panels_.ScriptBoxAnswer(0);
  Answer(id, request, 2, "above 5, ");
  const auto sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(SentInsertEx(sent[1]).SendFlags, 0u);
  const TOrderInsertExReq again = SentInsertEx(sent[1]);
  // The second send may differ in its flags alone; the order the user agreed to has to go out byte
  // for byte.
  EXPECT_EQ(std::memcmp(&again.Insert, &request.Insert, sizeof request.Insert), 0);
  // The box joins the server's text and the panel's own question, which is why the pushed text
  // ends in a comma and a space.
  EXPECT_EQ(panels_.BoxTexts().back(), L"above 5, " + Text(140));
  // The second send is final: its refusal is shown, never sent again.
  TOrderInsertExReq final = SentInsertEx(sent[1]);
  // A request sent with flags 0 is remembered as the placement itself, so an answer with an error
  // ends it.
  Answer(sent[1].requestId, final, 1, "refused by the exchange");
  EXPECT_EQ(link_.SentOrders().size(), 2u);
  EXPECT_EQ(panels_.BoxTexts().back(), L"refused by the exchange");
  EXPECT_EQ(panel_->ReplyBox().PendingCount(), 0u);
}

TEST_F(ClickOrderAnswerTest, AWarningCancelledSendsNothing) {
  auto [request, id] = Click();
  panels_.ScriptBoxAnswer(1);
  Answer(id, request, 2, "above 5, ");
  EXPECT_EQ(link_.SentOrders().size(), 1u);
  // Cancelling also drops the id, so a late second answer would find nothing to continue.
  EXPECT_EQ(panel_->ReplyBox().PendingCount(), 0u);
}

TEST_F(ClickOrderAnswerTest, ARefusalIsShownAndNotSentAgain) {
  auto [request, id] = Click();
  // A code other than 2 is no question: the text is shown as it came, and no answer is scripted
  // because none is needed.
  Answer(id, request, 5, "no such contract");
  EXPECT_EQ(link_.SentOrders().size(), 1u);
  EXPECT_EQ(panels_.BoxTexts().back(), L"no such contract");
}

TEST_F(ClickOrderAnswerTest, AnAnswerToAnotherIdIsIgnored) {
  auto [request, id] = Click();
  Answer(id + 50, request, 0);
  // The id is compared before anything is posted, so the host never hears of a stranger's answer.
  EXPECT_EQ(host_->Count(clicktrader::kMsgPanelReply), 0u);
  EXPECT_EQ(link_.SentOrders().size(), 1u);
  EXPECT_TRUE(panel_->ReplyBox().IsPending(id));
}

TEST_F(ClickOrderAnswerTest, AServerThatKeepsTheCheckFlagGetsExactlyTwoSends) {
  auto [request, id] = Click();
  // The echo still carries 0x10. The panel clears the flag itself; if it copied the echo's flags,
  // each pass would lead to another check and no order would be placed.
  Answer(id, request, 0);  // passed, the echo's flags unchanged
  auto sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(SentInsertEx(sent[1]).SendFlags, 0u);  // the placement, not another check
  // The answer to the placement ends the exchange, so the count stays at two.
  Answer(sent[1].requestId, SentInsertEx(sent[1]), 0);
  EXPECT_EQ(link_.SentOrders().size(), 2u);
}

TEST_F(ClickOrderAnswerTest, AConfirmationAskedWithTheOrderText) {
  SetBlock0(65, 1, 1);
  auto [request, id] = Click();
  ASSERT_EQ(request.SendFlags, 0x30u);
  // With 0x10 gone and 0x20 left, the pass is not yet a leave to place the order: the panel has to
  // ask the user first.
  request.SendFlags = 0x20;  // the check passed
  panels_.ScriptBoxAnswer(1);
  Answer(id, request, 0);
  EXPECT_EQ(link_.SentOrders().size(), 1u);

  auto [again, id2] = Click();
  again.SendFlags = 0x20;
  panels_.ScriptBoxAnswer(0);
  Answer(id2, again, 0);
  const auto sent = link_.SentOrders();
  // The first click and its cancelled confirmation gave one send. The second click adds its check
  // and then, after OK, the placement.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(SentInsertEx(sent[2]).SendFlags, 0u);
}

TEST_F(ClickOrderAnswerTest, AnAnswerBeforeTheIdIsRememberedIsHandledOnce) {
  // The hook runs inside the send, before the panel has the id to remember. The answer is
  // therefore stored as an early one and picked up when the id is remembered.
  link_.OnOrderSent([this](std::uint32_t id, const std::string& bytes) {
    // Ids count from 1, so this answers the click and leaves the placement, id 2, without an
    // answer.
    if (id != 1) return;
    TOrderInsertExReq r;
    std::memcpy(&r, bytes.data(), sizeof r);
    // Neither check nor confirmation is left, so the panel may place the order without asking.
    r.SendFlags = 0;
    link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnOrderInsertEx(&r, id, 0, ""); });
  });
  Click();
  Pump();
  const auto sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(SentInsertEx(sent[1]).SendFlags, 0u);
  // The reply is announced once, not on arrival and again when the id is remembered, or the order
  // would be placed twice.
  EXPECT_EQ(host_->Count(clicktrader::kMsgPanelReply), 1u);
  link_.OnOrderSent(nullptr);
}

// The re-sent final request answered before InsertOrderEx returned its id
// (the server reads a request before its writer's call returns): the
// placement's refusal is still shown, once, and nothing stays pending.
TEST_F(ClickOrderAnswerTest, AFinalAnswerBeforeItsIdIsRememberedIsShown) {
  int answered = 0;
  link_.OnOrderSent([this, &answered](std::uint32_t id, const std::string& bytes) {
    // Id 2 is the placement that follows the passed check, so this time it is the final request
    // that is answered too soon.
    if (id != 2) return;
    TOrderInsertExReq r;
    std::memcpy(&r, bytes.data(), sizeof r);
    link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnOrderInsertEx(&r, id, 1, "refused by the exchange"); });
    ++answered;
  });
  auto [request, id] = Click();
  request.SendFlags = 0;  // the check passed
  Answer(id, request, 0);
  link_.OnOrderSent(nullptr);
  ASSERT_EQ(link_.SentOrders().size(), 2u);
  // Makes sure the hook really ran; otherwise the box below could not have come from an early
  // answer.
  ASSERT_EQ(answered, 1);
  ASSERT_FALSE(panels_.BoxTexts().empty());
  EXPECT_EQ(panels_.BoxTexts().back(), L"refused by the exchange");
  // One box in the whole test: the early answer must not be shown both when it is stored and when
  // it is matched.
  EXPECT_EQ(panels_.BoxTexts().size(), 1u);
  EXPECT_EQ(panel_->ReplyBox().PendingCount(), 0u);
  EXPECT_EQ(link_.SentOrders().size(), 2u);
}

// Every panel hears the answers to every sender's requests: with the early
// store full of others' answers, the panel's own early answer still counts.
TEST_F(ClickOrderAnswerTest, AnEarlyAnswerCountsWhileOthersAnswersFillTheStore) {
  TOrderInsertExReq foreign{};
  std::strcpy(foreign.Insert.UserNo, "10001");
  // No id from 5000 up is pending, so each of these goes into the early store, ten more than it
  // holds. They also show that strangers' answers push each other out and do not shut out what
  // comes later.
  for (std::uint32_t i = 0; i < clicktrader::TOrderReplyBox::kEarlyMax + 10; ++i) Answer(5000 + i, foreign, 0);
  link_.OnOrderSent([this](std::uint32_t id, const std::string& bytes) {
    if (id != 1) return;
    TOrderInsertExReq r;
    std::memcpy(&r, bytes.data(), sizeof r);
    r.SendFlags = 0;
    link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnOrderInsertEx(&r, id, 0, ""); });
  });
  Click();
  Pump();
  link_.OnOrderSent(nullptr);
  // The second send is the proof: the panel's answer found a place in the full store and was
  // matched to its id.
  const auto sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(SentInsertEx(sent[1]).SendFlags, 0u);
}

TEST_F(ClickOrderAnswerTest, ARequestRememberedAsFinalIsNotSentAgain) {
  TOrderInsertExReq request{};
  std::strcpy(request.Insert.UserNo, "10001");
  request.SendFlags = 0;
  // Flags of 0 mark the request as final, so a pass just ends it. With 0x10 the same answer would
  // have led to a send.
  panel_->RememberRequest(77, 0);
  Answer(77, request, 0);
  EXPECT_TRUE(link_.SentOrders().empty());
  EXPECT_EQ(panel_->ReplyBox().PendingCount(), 0u);
}

TEST(OrderReplyBox, EarlyAnswersAreKeptThirtySeconds) {
  clicktrader::TOrderReplyBox box;
  const auto t0 = clicktrader::TOrderReplyBox::Clock::now();
  korvane::TOrderInsertExRsp reply{};
  // False means that the id is not pending yet and the answer was put aside as an early one. True
  // means that a sender is waiting for it.
  EXPECT_FALSE(box.StoreReply(5, reply, t0));
  EXPECT_FALSE(box.StoreReply(6, reply, t0));
  // Remember returns true when an early answer is waiting. At 29 seconds it still is, and at 31 it
  // has expired. The times are passed in, so the test does not wait.
  EXPECT_TRUE(box.Remember(5, 0x10, t0 + std::chrono::seconds(29)));
  EXPECT_FALSE(box.Remember(6, 0x10, t0 + std::chrono::seconds(31)));
  // Id 6 missed its expired answer but was remembered all the same, so it is pending and a new
  // answer counts at once.
  EXPECT_TRUE(box.StoreReply(6, reply, t0 + std::chrono::seconds(32)));
}

// A full store of early answers makes room by dropping its oldest: the
// newest answer is the one whose sender is about to remember it.
TEST(OrderReplyBox, AFullEarlyStoreDropsItsOldestAnswer) {
  clicktrader::TOrderReplyBox box;
  const auto t0 = clicktrader::TOrderReplyBox::Clock::now();
  korvane::TOrderInsertExRsp reply{};
  const std::uint32_t max = std::uint32_t(clicktrader::TOrderReplyBox::kEarlyMax);
  // One millisecond apart, so the ages are distinct and id 100 is clearly the oldest.
  for (std::uint32_t i = 0; i < max; ++i) box.StoreReply(100 + i, reply, t0 + std::chrono::milliseconds(i));
  // The store is full at this point: answer 7 goes in and 100 goes out.
  EXPECT_FALSE(box.StoreReply(7, reply, t0 + std::chrono::seconds(1)));
  EXPECT_TRUE(box.Remember(7, 0x10, t0 + std::chrono::seconds(2)));
  EXPECT_FALSE(box.Remember(100, 0x10, t0 + std::chrono::seconds(2)));  // the oldest, dropped
  // Id 101 is still there, so a new answer costs one old one and not the whole store.
  EXPECT_TRUE(box.Remember(101, 0x10, t0 + std::chrono::seconds(2)));
  EXPECT_TRUE(box.Remember(100 + max - 1, 0x10, t0 + std::chrono::seconds(2)));
}

}  // namespace
}  // namespace clicktest
