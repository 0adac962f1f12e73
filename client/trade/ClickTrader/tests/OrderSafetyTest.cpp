// Orders that must never go out by accident: a close click whose question was
// never asked, a passed check re-sent as another check, the orders another
// plug-in sends while no click-order window exists, and prices at zero or
// below of commodities that trade there; and the dispatcher's posts to
// self-defined pages that close while ClientLink pushes to a neighbour.
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ClickTraderFixture.h"
#include "ClickTraderParam.h"
#include "Helpers.h"
#include "MouseLogic.h"
#include "SelfOrder.h"
#include "SpinEdits.h"
#include "Startup.h"
#include "ThreeBtnOrder.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/SharedServicesApi.h"
#include "korvane/TradeRequestRecords.h"

namespace clicktest {
namespace {

using clicktrader::OrderButton;
using clicktrader::ThreeBtnOrder;
using clicktrader::TSelfOrder;
using korvane::TOrderInsertExReq;

class OrderSafetyTest : public ClickTraderTest {
 protected:
  // The plug-in started with or without FuncPanels (no message box at all).
  void Begin(bool withFuncPanels) {
    loader_.apis[L"LangPack"] = static_cast<ILangPack*>(&lang_);
    loader_.apis[L"ClientLink"] = link_.Api();
    if (withFuncPanels) loader_.apis[L"FuncPanels"] = panels_.Api();
    loader_.apis[L"TradeViews"] = views_.Api();
    loader_.apis[L"AutoOrder"] = autoOrder_.Api();
    loader_.apis[L"MainShell"] = static_cast<korvane::IMainShellApi*>(&shell_);
    clicktrader::StartClickTrader(&loader_);
    started_ = true;
    link_.AddExchange("DCE", "Dalian");
    // A future that opens and closes, a fractional spread (quarters) and a
    // decimal spread: both spreads trade at zero and below.
    AddCommodity("DCE|F|M", 'F', 0, 1, 'C');
    AddCommodity("DCE|S|M", 'S', 0, 4, 'N');
    AddCommodity("DCE|S|Y", 'S', 1, 1, 'N');
    for (const char* code : {"DCE|F|M|2309", "DCE|S|M|2309|2401", "DCE|S|Y|2309|2401"}) link_.AddContract(code);
    link_.SetUser("10001", "SIM", true);
    const void* record = nullptr;
    link_.Api()->GetUsers("10001", "SIM", &record, 1, false);
    single_ = {1, static_cast<const korvane::TUserRecord*>(record), nullptr};
    batch_ = {2, single_.user, nullptr};
  }
  void AddCommodity(const std::string& key, char type, std::uint8_t precision, std::uint16_t denominator,
                    char coverMode) {
    link_.AddCommodity(key, type, key);
    link_.SetCommodityTerms(key, precision, 1.0, 1.0f, 10.0, denominator);
    const korvane::TCommodityEntry* commodity = nullptr;
    link_.Api()->GetCommodities("", key.c_str(), &commodity, 1, false);
    ASSERT_NE(commodity, nullptr) << key;
    const_cast<korvane::TCommodityEntry*>(commodity)->Core.CoverMode = coverMode;
  }
  // A self-defined order page on the main form, as MainShell places one.
  TSelfOrder* Open() {
    auto* page = new TSelfOrder(clicktrader::kClientSelfOrder, 0);
    page->SetZoneSize(620, 230);
    mainForm_->AddInline(page->GetCtrl());
    return page;
  }
  void Close(TSelfOrder* page) {
    mainForm_->DelInline(page->GetCtrl());
    delete page;
  }
  // The page's panel ready to click: account, contract, quantity 1, and
  // the contract's data as ClientLink pushes it (posted to the page).
  ThreeBtnOrder* Ready(TSelfOrder* page, const clicktrader::TAccountChoice* account, const char* contract,
                       double bid, double ask) {
    ThreeBtnOrder* panel = page->Panel();
    panel->SetUser(account);
    panel->SetContract(contract, false);
    panel->QuantityBox()->SetText(L"1");
    korvane::TContractData d = Data(panel, contract);
    d.Bid = {1, bid};
    d.Ask = {1, ask};
    d.Last = {1, ask};
    link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnCommonNtf6532(&d); });
    Pump();
    return panel;
  }
  // A buy clicked at 3500 on the ready panel: true when exactly one insert
  // went out; its answer's record is that insert echoed with `flags`.
  bool ClickBuyAt3500(ThreeBtnOrder* panel, std::uint32_t flags, size_t* before, TOrderInsertExReq* echoed) {
    panel->PriceSpin()->SetText(L"3500");
    panel->RefreshButtonPrices();
    *before = link_.SentOrders().size();
    panel->Button(OrderButton::Buy)->DoMsgClick(0, 5, 5);
    const auto sent = link_.SentOrders();
    if (sent.size() != *before + 1) return false;
    *echoed = SentInsertEx(sent.back());
    echoed->SendFlags = flags;
    return true;
  }
  korvane::TContractData Data(ThreeBtnOrder* panel, const char* contract) const {
    korvane::TContractData d{};
    std::strncpy(d.Key.Tag, panel->Tag().c_str(), sizeof d.Key.Tag - 1);
    std::strcpy(d.Key.UserNo, "10001");
    std::strcpy(d.Key.Sign, "SIM");
    std::strcpy(d.Key.ContractNo, contract);
    return d;
  }
  void Answer(std::uint32_t id, const TOrderInsertExReq& request, std::int32_t code, const char* text = "") {
    link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnOrderInsertEx(&request, id, code, text); });
    Pump();
  }
  // Lines of the plug-in's log holding the text.
  int LogLines(const std::string& text) const {
    std::ifstream in(folder_ + "/log/ClickTrader.log", std::ios::binary);
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  std::wstring Text(int selfDefine) const { return L"#" + std::to_wstring(501 + selfDefine); }

  clicktrader::TAccountChoice single_{}, batch_{};
};

// ---- Questions that were never asked ------------------------------------------------

// Without FuncPanels no box can ask which position a close click closes
// (a batch account without positions): nothing is placed, and one log line
// says why. The box's stand-in answer (1) once sent a buy-close unasked.
TEST_F(OrderSafetyTest, ACloseClickWithoutAMessageBoxPlacesNothing) {
  Begin(false);
  TSelfOrder* page = Open();
  ThreeBtnOrder* panel = Ready(page, &batch_, "DCE|F|M|2309", 3499, 3501);
  ASSERT_EQ(panel->closeDirection, 'N');  // no position on either side
  panel->PriceSpin()->SetText(L"3500");
  panel->RefreshButtonPrices();
  panel->Button(OrderButton::Close)->DoMsgClick(0, 5, 5);
  Pump();
  EXPECT_TRUE(link_.SentOrders().empty());
  EXPECT_EQ(LogLines("close button: which position to close"), 1);
  // The buy button still places its order: only a question needs the box.
  panel->Button(OrderButton::Buy)->DoMsgClick(0, 5, 5);
  EXPECT_EQ(link_.SentOrders().size(), 1u);
  Close(page);
}

// The answers of a check that would ask (a warning, a confirmation) place
// nothing without a box to ask in, and say so once each.
TEST_F(OrderSafetyTest, AnAnswerThatWouldAskPlacesNothingWithoutAMessageBox) {
  Begin(false);
  struct Case {
    const char* name;
    std::uint32_t echoedFlags;
    std::int32_t result;
    const char* logged;
  };
  const Case cases[] = {
      {"a warning", 0x10, 2, "order warning: no message box"},
      {"a confirmation", 0x20, 0, "order confirmation: no message box"},
  };
  TSelfOrder* page = Open();
  ThreeBtnOrder* panel = Ready(page, &single_, "DCE|F|M|2309", 3499, 3501);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetBlock0(65, c.echoedFlags & 0x20 ? 1 : 0, 1);
    size_t before = 0;
    TOrderInsertExReq echoed{};
    ASSERT_TRUE(ClickBuyAt3500(panel, c.echoedFlags, &before, &echoed));
    Answer(link_.SentOrders().back().requestId, echoed, c.result, "above the limit, ");
    EXPECT_EQ(link_.SentOrders().size(), before + 1);
    EXPECT_EQ(LogLines(c.logged), 1);
    EXPECT_EQ(panel->ReplyBox().PendingCount(), 0u);
  }
  Close(page);
}

// ---- Re-sending ---------------------------------------------------------------------

// The re-send after a passed check is the placement whatever flags the
// server echoed: it goes out with neither 0x10 nor 0x20, once.
TEST_F(OrderSafetyTest, APassedCheckIsResentWithoutCheckOrConfirmation) {
  Begin(true);
  struct Case {
    std::uint32_t echoedFlags;
    int boxAnswer;  // OK to the confirmation when 0x20 is echoed
  };
  const Case cases[] = {{0x10, 0}, {0x30, 0}, {0x20, 0}};
  TSelfOrder* page = Open();
  ThreeBtnOrder* panel = Ready(page, &single_, "DCE|F|M|2309", 3499, 3501);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.echoedFlags);
    size_t before = 0;
    TOrderInsertExReq echoed{};
    ASSERT_TRUE(ClickBuyAt3500(panel, c.echoedFlags, &before, &echoed));
    panels_.ScriptBoxAnswer(c.boxAnswer);
    Answer(link_.SentOrders().back().requestId, echoed, 0);
    auto sent = link_.SentOrders();
    ASSERT_EQ(sent.size(), before + 2);
    EXPECT_EQ(SentInsertEx(sent.back()).SendFlags, 0u);
    // The placement's own answer is never sent again.
    Answer(sent.back().requestId, SentInsertEx(sent.back()), 0);
    EXPECT_EQ(link_.SentOrders().size(), before + 2);
  }
  Close(page);
}

// Another plug-in's order (InsertOrder) is answered by the plug-in itself,
// with no click-order window: the passed check is placed, the placement's
// refusal shown on the main form; a failed write is told and kept nowhere.
TEST_F(OrderSafetyTest, AnotherPlugInsOrderIsAnsweredWithoutAClickOrderWindow) {
  Begin(true);
  ASSERT_EQ(clicktrader::GetMouseLogic().ExistingOrderWindow(), nullptr);
  TOrderInsertExReq request{};
  std::strcpy(request.Insert.UserNo, "10001");
  std::strcpy(request.Insert.ContractNo, "DCE|F|M|2309");
  request.Insert.Direct = 'B';
  request.Insert.OrderType = '2';
  request.Insert.OrderPrice = 3500;
  request.SendFlags = korvane::kSendFlagCheck;
  clicktrader::TClickTraderParam api;
  api.InsertOrder(&request);
  auto sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(std::memcmp(sent[0].bytes.data(), &request, sizeof request), 0);
  Answer(sent[0].requestId, request, 0);  // passed; the echo keeps 0x10
  sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(SentInsertEx(sent[1]).SendFlags, 0u);
  Answer(sent[1].requestId, SentInsertEx(sent[1]), 1, "refused by the exchange");
  ASSERT_FALSE(panels_.BoxTexts().empty());
  EXPECT_EQ(panels_.BoxTexts().back(), L"refused by the exchange");
  EXPECT_EQ(link_.SentOrders().size(), 2u);
  EXPECT_EQ(clicktrader::GetPluginOrders().Box().PendingCount(), 0u);

  link_.FailOrderWrites(1);
  api.InsertOrder(&request);
  EXPECT_EQ(link_.SentOrders().size(), 2u);
  EXPECT_EQ(panels_.BoxTexts().back(), Text(452));
  EXPECT_EQ(clicktrader::GetPluginOrders().Box().PendingCount(), 0u);
}

// ---- Prices at zero and below ----------------------------------------------------------

// Every text the formatter writes reads back as its price, at quarters,
// eighths, 32nds and 64ths, with and without the denominator; so does the
// fraction box's own form. Texts that are no price read as none (NaN).
TEST(PriceTextReading, EveryFormattedFractionReadsBack) {
  for (std::uint32_t d : {4u, 8u, 32u, 64u}) {
    clicktrader::TPriceFormat format;
    format.fraction = 1;
    format.denominator = d;
    const double step = 1.0 / d;
    const double prices[] = {0,           step,         3 + step,      97.5,      2,   d * step - step,
                             -step,       -0.5,         -1,            -1 - step, -2 - 3 * step,
                             -(d - 1) * step, -120 - 0.5};
    for (double price : prices)
      for (bool withDenominator : {false, true}) {
        const std::string text = clicktrader::PriceToText(price, format, withDenominator);
        const std::wstring wide(text.begin(), text.end());
        EXPECT_DOUBLE_EQ(clicktrader::ParsePriceText(wide, format), price) << text << " /" << d;
      }
  }
  clicktrader::TPriceFormat quarters;
  quarters.fraction = 1;
  quarters.denominator = 4;
  struct Case {
    const wchar_t* text;
    double price;  // NaN: no price
  };
  const double none = std::nan("");
  const Case cases[] = {
      {L"-1+-1", -1.25}, {L"-1+1", -0.75}, {L"97+0", 97},  {L" 3+1 ", 3.25}, {L"3+1/2", 3.5},
      {L"", none},       {L"97", none},    {L"abc", none}, {L"1-1", none},   {L"3+", none},
      {L"3+1/0", none},  {L"-+0", none},   {L"3+1x", none}, {L"+1+1", none},
  };
  for (const Case& c : cases) {
    const double read = clicktrader::ParsePriceText(c.text, quarters);
    if (std::isnan(c.price)) EXPECT_TRUE(std::isnan(read)) << c.text;
    else EXPECT_DOUBLE_EQ(read, c.price) << c.text;
  }
  clicktrader::TPriceFormat decimals;
  decimals.denominator = 2;
  const Case decimalCases[] = {{L"-7.00", -7}, {L"3.256", 3.26}, {L"0", 0},      {L"abc", none},
                               {L"12abc", none}, {L"", none},    {L"1e999", none}};
  for (const Case& c : decimalCases) {
    const double read = clicktrader::ParsePriceText(c.text, decimals);
    if (std::isnan(c.price)) EXPECT_TRUE(std::isnan(read)) << c.text;
    else EXPECT_DOUBLE_EQ(read, c.price) << c.text;
  }
}

// A spread quoted at -1.25 (quarters) is bought at -1.25, not at 0; a price
// text that is no price refuses the limit order with the price message; a
// market order with an empty price box still goes out.
TEST_F(OrderSafetyTest, ASpreadIsSentAtItsPriceBelowZeroAndAnUnreadablePriceIsRefused) {
  Begin(true);
  TSelfOrder* page = Open();
  ThreeBtnOrder* panel = Ready(page, &single_, "DCE|S|M|2309|2401", -1.5, -1.25);
  ASSERT_TRUE(panel->priceFormat.fraction);
  ASSERT_TRUE(panel->priceFormat.paired);
  panel->SetPriceType(2);  // the opposite side's price: a buy at the ask
  ASSERT_EQ(panel->buyPriceText, L"-1-1");
  panel->Button(OrderButton::Buy)->DoMsgClick(0, 5, 5);
  auto sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(SentInsertEx(sent[0]).Insert.OrderType, '2');
  EXPECT_DOUBLE_EQ(SentInsertEx(sent[0]).Insert.OrderPrice, -1.25);
  panel->Button(OrderButton::Sell)->DoMsgClick(0, 5, 5);  // at the bid, "-1-2"
  sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_DOUBLE_EQ(SentInsertEx(sent[1]).Insert.OrderPrice, -1.5);
  Close(page);

  page = Open();
  panel = Ready(page, &single_, "DCE|S|Y|2309|2401", -0.2, 0);
  ASSERT_FALSE(panel->priceFormat.fraction);
  panel->PriceSpin()->SetText(L"abc");
  panel->RefreshButtonPrices();
  const size_t shown = panels_.BoxTexts().size();
  panel->Button(OrderButton::Buy)->DoMsgClick(0, 5, 5);
  EXPECT_EQ(link_.SentOrders().size(), 2u);
  ASSERT_EQ(panels_.BoxTexts().size(), shown + 1);
  EXPECT_EQ(panels_.BoxTexts().back(), Text(451));
  // A price of 0 that was read is a price a spread may trade at.
  panel->PriceSpin()->SetText(L"0.0");
  panel->RefreshButtonPrices();
  panel->Button(OrderButton::Buy)->DoMsgClick(0, 5, 5);
  sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(SentInsertEx(sent[2]).Insert.OrderType, '2');
  EXPECT_DOUBLE_EQ(SentInsertEx(sent[2]).Insert.OrderPrice, 0);
  // The market price type with an empty box.
  panel->PriceSpin()->SetText(L"");
  panel->SetPriceType(4);
  panel->Button(OrderButton::Buy)->DoMsgClick(0, 5, 5);
  sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(SentInsertEx(sent[3]).Insert.OrderType, '1');
  EXPECT_DOUBLE_EQ(SentInsertEx(sent[3]).Insert.OrderPrice, 0);
  Close(page);
}

// ---- The dispatcher and closing pages --------------------------------------------------

// Pages open and close on the UI thread while ClientLink's reader thread
// pushes data to another page's panel: each push posts to every page of the
// kind, and none may reach a page once it has been closed (the race
// detector sees the post read a freed page otherwise).
TEST_F(OrderSafetyTest, APageClosesWhilePushesToAnotherPageArrive) {
  Begin(true);
  TSelfOrder* stays = Open();
  ThreeBtnOrder* panel = Ready(stays, &single_, "DCE|F|M|2309", 3499, 3501);
  const korvane::TContractData d = Data(panel, "DCE|F|M|2309");
  std::atomic<bool> stop{false};
  std::atomic<int> pushes{0};
  // Bounded, so that the posts left for the UI thread stay few.
  constexpr int kMostPushes = 100000;
  std::thread reader([&] {
    while (!stop.load(std::memory_order_relaxed) && pushes.load(std::memory_order_relaxed) < kMostPushes) {
      panel->OnCommonNtf6532(&d);
      pushes.fetch_add(1, std::memory_order_relaxed);
      std::this_thread::yield();
    }
  });
  while (pushes.load(std::memory_order_relaxed) == 0) std::this_thread::yield();
  const int before = pushes.load(std::memory_order_relaxed);
  for (int i = 0; i < 40; ++i) Close(Open());
  const int during = pushes.load(std::memory_order_relaxed) - before;
  stop = true;
  reader.join();
  EXPECT_GT(during, 0) << "no push arrived while the pages closed";
  Pump();
  EXPECT_TRUE(clicktrader::GetMouseLogic().IsRegistered(clicktrader::kClientSelfOrder, stays));
  Close(stays);
}

}  // namespace
}  // namespace clicktest
