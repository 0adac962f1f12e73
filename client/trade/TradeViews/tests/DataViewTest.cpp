// The data view between ClientLink's reader thread and the views: pages
// gathered from answer frames, stale pages, table names, configuration
// lists and the skin change.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "DataView.h"
#include "Globals.h"
#include "OrderInfo.h"
#include "Startup.h"
#include "TradeViewsFixture.h"
#include "korvane/DataContainer.h"
#include "korvane/PipeRecords.h"

namespace tvtest {
namespace {

using tradeviews::GetDataView;

std::string RowText(const tradeviews::TViewPage& page, std::size_t i) {
  return std::string(reinterpret_cast<const char*>(page.records.at(i).data()));
}

class DataViewTest : public TradeViewsTest {};

TEST_F(DataViewTest, TwoViewsOfOneKindGetOnlyTheirOwnTables) {
  Start();
  TestView a(9), b(9);
  ASSERT_EQ(a.RowKind(), 0);
  GetDataView().AddView(&a);
  GetDataView().AddView(&b);
  const auto calls = link_.TableCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].op, "OpenTable");
  EXPECT_STREQ(calls[0].bytes.data() + 1, a.TableName());
  EXPECT_STREQ(calls[1].bytes.data() + 1, b.TableName());
  EXPECT_STRNE(a.TableName(), b.TableName());

  GetDataView().RequestTable(a.TableName(), false);
  GetDataView().RequestTable(b.TableName(), false);
  Deliver(a.TableName(), 0, Rows(0, 3, 959), 3);
  Pump();
  EXPECT_EQ(a.refreshed, 1);
  EXPECT_EQ(a.Page().count, 3u);
  EXPECT_EQ(b.refreshed, 0);
  EXPECT_EQ(b.Page().count, 0u);
  GetDataView().RemoveView(&a);
  GetDataView().RemoveView(&b);
}

TEST_F(DataViewTest, FramesOfOneAnswerMakeOnePagePostedOnce) {
  Start();
  TestView view(9);
  view.rows = 120;
  view.top = 100;
  GetDataView().AddView(&view);
  GetDataView().RequestTable(view.TableName(), false);
  const auto q = Queries();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].Param1, 100);
  EXPECT_EQ(q[0].Param2, 120);

  Deliver(view.TableName(), 100, Rows(100, 50, 959), 500);
  Deliver(view.TableName(), 100, Rows(150, 50, 959), 500);
  Deliver(view.TableName(), 100, Rows(200, 20, 959), 500);
  Pump();
  EXPECT_EQ(view.refreshed, 1);
  EXPECT_EQ(GetDataView().HandledCount(tradeviews::kMsgPageArrived), 1);
  const tradeviews::TViewPage& page = view.Page();
  EXPECT_EQ(page.first, 100);
  EXPECT_EQ(page.count, 120u);
  EXPECT_EQ(page.total, 500);
  EXPECT_EQ(RowText(page, 0), "row 100");
  EXPECT_EQ(RowText(page, 50), "row 150");
  EXPECT_EQ(RowText(page, 119), "row 219");
  GetDataView().RemoveView(&view);
}

TEST_F(DataViewTest, AnswersEndAtTheTableEndOrAShortFrame) {
  Start();
  struct Case {
    int asked, first, total;
    std::vector<int> frames;
    std::uint32_t rows;
  };
  const Case cases[] = {
      {120, 0, 0, {0}, 0},           // an empty table posts at once
      {120, 0, 70, {50, 20}, 70},    // the table ends before the page
      {120, 0, 500, {50, 10}, 60},   // a short frame ends the answer
      {40, 0, 500, {50}, 40},        // never more than asked
  };
  for (const Case& c : cases) {
    TestView view(9);
    view.rows = c.asked;
    view.top = c.first;
    GetDataView().AddView(&view);
    GetDataView().RequestTable(view.TableName(), false);
    int from = c.first;
    for (int n : c.frames) {
      Deliver(view.TableName(), c.first, Rows(from, n, 959), c.total);
      from += n;
    }
    Pump();
    EXPECT_EQ(view.refreshed, 1) << c.total << " " << c.frames.size();
    EXPECT_EQ(view.Page().count, c.rows) << c.total << " " << c.frames.size();
    GetDataView().RemoveView(&view);
  }
}

TEST_F(DataViewTest, APageWhoseViewScrolledMeanwhileIsDropped) {
  Start();
  TestView view(9);
  GetDataView().AddView(&view);
  GetDataView().RequestTable(view.TableName(), false);
  Deliver(view.TableName(), 0, Rows(0, 20, 959), 300);
  view.top = 40;  // scrolled before the UI thread took the page
  Pump();
  EXPECT_EQ(view.refreshed, 0);
  EXPECT_EQ(view.Page().count, 0u);
  // Frames answering an older request are dropped as well.
  GetDataView().RequestTable(view.TableName(), false);
  Deliver(view.TableName(), 0, Rows(0, 20, 959), 300);
  Pump();
  EXPECT_EQ(view.refreshed, 0);
  Deliver(view.TableName(), 40, Rows(40, 20, 959), 300);
  Pump();
  EXPECT_EQ(view.refreshed, 1);
  EXPECT_EQ(RowText(view.Page(), 0), "row 40");
  GetDataView().RemoveView(&view);
}

TEST_F(DataViewTest, ALaterPageReusesTheRecordsOfTheFirst) {
  Start();
  TestView view(9);
  view.rows = 30;
  GetDataView().AddView(&view);
  std::set<const std::uint8_t*> seen;
  for (int round = 0; round < 4; ++round) {
    GetDataView().RequestTable(view.TableName(), false);
    Deliver(view.TableName(), 0, Rows(round * 100, 30, 959), 30);
    Pump();
    for (const auto& record : view.Page().records) seen.insert(record.data());
  }
  EXPECT_EQ(view.refreshed, 4);
  EXPECT_EQ(RowText(view.Page(), 0), "row 300");
  EXPECT_LE(seen.size(), 60u);  // two buffers of 30 records take turns
  GetDataView().RemoveView(&view);
}

TEST_F(DataViewTest, ClearingAnUnknownTableSendsNothing) {
  Start();
  TestView view(9);
  GetDataView().AddView(&view);
  link_.ClearTableCalls();
  link_.PushTradeViews([](korvane::ITradeViewsSpi* spi) { spi->OnTableClear("tv0_0"); });
  Pump();
  EXPECT_TRUE(Queries().empty());
  const std::string name = view.TableName();
  link_.PushTradeViews([&](korvane::ITradeViewsSpi* spi) { spi->OnTableClear(name.c_str()); });
  Pump();
  ASSERT_EQ(Queries().size(), 1u);
  EXPECT_STREQ(Queries()[0].Table, view.TableName());
  GetDataView().RemoveView(&view);
  link_.ClearTableCalls();
  // Rows for a removed view's table go nowhere.
  Deliver(name, 0, Rows(0, 5, 959), 5);
  Pump();
  EXPECT_EQ(view.refreshed, 0);
}

// TradeLedger tells of changed rows only by a change notice after each
// query: every notice for a view's table asks for the page it shows again;
// one for an unknown table asks nothing.
TEST_F(DataViewTest, AChangeNoticeAsksForTheViewsPageAgain) {
  Start();
  TestView orders(9);
  orders.top = 40;
  GetDataView().AddView(&orders);
  link_.ClearTableCalls();
  auto notice = [&](const std::string& table) {
    link_.PushTradeViews([&](korvane::ITradeViewsSpi* spi) { spi->OnTableChanged(table.c_str(), 0, nullptr); });
    Pump();
  };
  notice("tv0_0");
  EXPECT_TRUE(Queries().empty());
  notice(orders.TableName());
  ASSERT_EQ(Queries().size(), 1u);
  EXPECT_STREQ(Queries()[0].Table, orders.TableName());
  EXPECT_EQ(Queries()[0].Param1, 40);
  EXPECT_EQ(Queries()[0].Param2, 20);
  EXPECT_EQ(orders.refreshed, 0);  // the rows come with the answer
  notice(orders.TableName());
  EXPECT_EQ(Queries().size(), 2u);
  GetDataView().RemoveView(&orders);
}

// The main window's frames are made before ClientLink reaches the server:
// a table whose open was not written is opened at the next table reset
// (a login's users arrived), before its page is asked for; one written
// is not opened again.
TEST_F(DataViewTest, ATableWhoseOpenWasNotWrittenIsOpenedAtTheNextReset) {
  Start();
  TestView early(9), later(9);
  link_.FailOrderActions("OpenTable", 1);
  GetDataView().AddView(&early);
  GetDataView().AddView(&later);
  auto opens = [&] {
    std::vector<std::string> names;
    for (const auto& call : link_.TableCalls())
      if (call.op == "OpenTable") names.emplace_back(call.bytes.data() + 1);
    return names;
  };
  EXPECT_EQ(opens(), (std::vector<std::string>{later.TableName()}));
  link_.ClearTableCalls();
  link_.PushUserInfoUpdate();
  Pump();
  const auto calls = link_.TableCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].op, "OpenTable");
  EXPECT_EQ(opens(), (std::vector<std::string>{early.TableName()}));
  EXPECT_EQ(Queries().size(), 2u);  // both pages asked for again
  link_.ClearTableCalls();
  link_.PushUserInfoUpdate();
  Pump();
  EXPECT_TRUE(opens().empty());
  GetDataView().RemoveView(&early);
  GetDataView().RemoveView(&later);
}

TEST_F(DataViewTest, AViewMadeAfterARemovedOneGetsANewName) {
  Start();
  std::set<std::string> names;
  const std::string prefix = "tv" + [] {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", unsigned(getpid()));
    return std::string(hex);
  }() + "_";
  for (int i = 0; i < 5; ++i) {
    auto* view = new TestView(9);
    GetDataView().AddView(view);
    const std::string name = view->TableName();
    EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
    EXPECT_LE(name.size(), 20u);
    EXPECT_TRUE(names.insert(name).second) << name;
    GetDataView().RemoveView(view);
    delete view;  // the next view may take this address, never this name
  }
}

TEST_F(DataViewTest, AnEmptyListTwoEmptiesTheListAndTellsItsListeners) {
  Start();
  TestView listener(24);  // a parameter page: no table
  GetDataView().AttachView(19, &listener);
  std::string record(109, '\0');
  std::memcpy(record.data(), "Default", 7);
  link_.SetConfigList(2, 109, {record});
  auto* config = static_cast<korvane::IConfigSpi*>(&tradeviews::GetDisplaySinks().config);
  link_.PushFromThread([&] { config->OnConfigList(2); });
  Pump();
  EXPECT_EQ(tradeviews::GetParamContainers().lists[2].Count(), 1u);
  link_.SetConfigList(2, 109, {});
  link_.PushFromThread([&] {
    config->OnConfigList(2);
    config->OnConfigList(5);  // ignored
  });
  // Views read the lists on the UI thread: the new one is swapped in there.
  EXPECT_EQ(tradeviews::GetParamContainers().lists[2].Count(), 1u);
  Pump();
  EXPECT_EQ(tradeviews::GetParamContainers().lists[2].Count(), 0u);
  EXPECT_EQ(std::count(listener.messages.begin(), listener.messages.end(), tradeviews::kMsgConfigList), 2);
  GetDataView().DetachView(19, &listener);
}

TEST_F(DataViewTest, ThePositionSummaryIsTheSeventyThreeBytesSent) {
  Start();
  struct SummaryView final : tradeviews::TDataInfo {
    SummaryView() : TDataInfo(0) { SetViewType(6); }
    std::string got;
    void TakeSummary(const void* record) override { got.assign(static_cast<const char*>(record), 73); }
  } view;
  GetDataView().AddView(&view);
  auto* body = new char[73];  // exactly what ClientLink hands over
  std::memset(body, 0, 73);
  std::strcpy(body, view.TableName());
  body[72] = 'Z';
  link_.PushTradeViews([&](korvane::ITradeViewsSpi* spi) { spi->OnTableNtf4140(body); });
  EXPECT_EQ(view.got.size(), 73u);
  EXPECT_EQ(view.got[72], 'Z');
  body[0] = 'x';  // another table: nobody hears it
  view.got.clear();
  link_.PushTradeViews([&](korvane::ITradeViewsSpi* spi) { spi->OnTableNtf4140(body); });
  EXPECT_TRUE(view.got.empty());
  delete[] body;
  GetDataView().RemoveView(&view);
}

TEST_F(DataViewTest, ASkinSwitchGivesKeepLightViewsTheLightStyle) {
  Start();
  TestView plain(9), light(9, 1);
  GetDataView().AddView(&plain);
  GetDataView().AddView(&light);
  tradeviews::DisplayGlobals& g = tradeviews::GetDisplayGlobals();
  EXPECT_EQ(plain.Style(), &g.listStyle[0]);
  shell_.skinId = 1;
  ASSERT_EQ(shell_.sinks.size(), 1u);
  shell_.sinks[0]->OnFrameEvent(korvane::kFrameEventSkin, 0, 0);
  EXPECT_EQ(light.Style(), &g.listStyle[0]);
  EXPECT_EQ(plain.Style(), &g.listStyle[1]);
  EXPECT_EQ(plain.applied, 1);
  shell_.skinId = 2;
  shell_.sinks[0]->OnFrameEvent(korvane::kFrameEventSkin, 0, 0);
  EXPECT_EQ(light.Style(), &g.listStyle[1]);
  GetDataView().RemoveView(&plain);
  GetDataView().RemoveView(&light);
}

TEST_F(DataViewTest, StartUpRegistersTheSinksAndTheEightWindowClasses) {
  Start();
  EXPECT_EQ(lang_.module, L"TradeViews");
  EXPECT_EQ(link_.Registered(korvane::kSpiTradeViews).size(), 1u);
  EXPECT_EQ(link_.Registered(korvane::kSpiConfig).size(), 1u);
  EXPECT_EQ(link_.Registered(korvane::kSpiClientTrade).size(), 1u);
  EXPECT_EQ(link_.Registered(korvane::kSpiCommonUI).size(), 1u);
  ASSERT_EQ(shell_.classes.size(), 8u);
  EXPECT_EQ(shell_.classes[0].name, L"SpeadHold");
  EXPECT_EQ(shell_.classes[3].id, 994);
  EXPECT_EQ(shell_.classes[3].caption, L"#883");  // SelfDefine 382
  // The spread windows come under their class names, in their link group.
  for (int i : {0, 1}) {
    auto* window = dynamic_cast<tradeviews::TView*>(shell_.classes[std::size_t(i)].factory(nullptr, 2, nullptr, 0));
    ASSERT_NE(window, nullptr) << i;
    EXPECT_EQ(std::wstring(window->GetZoneName()), shell_.classes[std::size_t(i)].name);
    EXPECT_EQ(shell_.bus.GroupOf(window), 2);
    delete window;
  }
  // A class whose view has no maker gives the main window no frame; the
  // order window gives a titled, stand-alone order list in its link group.
  tradeviews::SetFrameMaker(998, nullptr);
  EXPECT_EQ(shell_.classes[0].factory(nullptr, 1, nullptr, 0), nullptr);
  VLCtrlZone* zone = shell_.classes[3].factory(nullptr, 1, nullptr, 0);
  auto* orders = dynamic_cast<tradeviews::TOrderInfo*>(zone);
  ASSERT_NE(orders, nullptr);
  EXPECT_EQ(orders->ViewType(), 9);
  EXPECT_TRUE(orders->StandAlone());
  EXPECT_STREQ(orders->GetZoneName(), L"OrderInfo");
  EXPECT_TRUE(tradeviews::GetDataView().IsRegistered(orders));
  EXPECT_EQ(shell_.bus.GroupOf(static_cast<tradeviews::TView*>(orders)), 1);
  const std::string table = orders->TableName();
  delete orders;  // leaves the data view: its table is asked for no more
  link_.ClearTableCalls();
  tradeviews::GetDataView().QueryTable(table.c_str(), nullptr, 0);
  EXPECT_TRUE(link_.TableCalls().empty());
  tradeviews::StopTradeViews();
  EXPECT_TRUE(link_.Registered(korvane::kSpiTradeViews).empty());
  EXPECT_TRUE(shell_.sinks.empty());
}

}  // namespace
}  // namespace tvtest

namespace tvtest {
namespace {

TEST_F(DataViewTest, LoginNoticesReachTheViewsAndListeners) {
  Start();
  TestView view(9), listener(24);
  view.top = 30;
  GetDataView().AddView(&view);
  GetDataView().AttachView(24, &listener);
  link_.ClearTableCalls();
  // A user-information update: every view asks its page again from the top.
  link_.PushUserInfoUpdate();
  Pump();
  EXPECT_EQ(view.resets, 1);
  EXPECT_EQ(view.top, 0);
  ASSERT_EQ(Queries().size(), 1u);
  EXPECT_EQ(Queries()[0].Param1, 0);
  // A login state: the listeners of kind 24 hear it with the login record.
  link_.PushLoginState();  // a null record is ignored
  Pump();
  EXPECT_EQ(std::count(listener.messages.begin(), listener.messages.end(), tradeviews::kMsgLoginState), 0);
  korvane::TLoginInfo login{};
  std::memcpy(reinterpret_cast<char*>(&login), "U1001", 5);
  link_.PublishLogin(login);
  link_.PushLoginNotice(login);
  Pump();
  EXPECT_EQ(std::count(listener.messages.begin(), listener.messages.end(), tradeviews::kMsgLoginState), 1);
  // Trade event 3 without a report view only posts its message.
  std::string event(100, '\0');
  link_.PushTradeEvent(3, event);
  Pump();
  EXPECT_EQ(GetDataView().HandledCount(tradeviews::kMsgReportEvent), 1);
  GetDataView().DetachView(24, &listener);
  GetDataView().RemoveView(&view);
}

}  // namespace
}  // namespace tvtest

namespace tvtest {
namespace {

TEST_F(DataViewTest, FiltersKeysAndQuoteListsGoThroughTheDataView) {
  Start();
  TestView view(9);
  view.top = 60;
  GetDataView().AddView(&view);
  link_.ClearTableCalls();
  // Filters, then the page from the top.
  std::string filters(2 * 105, '\0');
  std::memcpy(filters.data() + 4, "^U1001^", 7);
  GetDataView().QueryTable(view.TableName(), filters.data(), 2);
  GetDataView().QueryTable("tv0_0", filters.data(), 2);  // nobody's table: nothing
  auto calls = link_.TableCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].op, "SetTableConfig");
  EXPECT_STREQ(calls[0].bytes.data(), view.TableName());
  EXPECT_EQ(calls[0].bytes.substr(21), filters);
  EXPECT_EQ(calls[1].op, "QryTable");
  EXPECT_EQ(view.top, 0);
  // Hiding and showing the view: its key with the push switch, and a page when shown.
  link_.ClearTableCalls();
  view.SetActive(nullptr, false);
  view.SetActive(nullptr, true);
  calls = link_.TableCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].op, "ModifyTable");
  EXPECT_EQ(calls[0].bytes[27], 0);  // the push switch of the 32-byte key
  EXPECT_EQ(calls[1].op, "ModifyTable");
  EXPECT_EQ(calls[1].bytes[27], 1);
  EXPECT_EQ(calls[2].op, "QryTable");
  GetDataView().RemoveView(&view);

  // A quote view asks for its contracts to be subscribed again.
  struct QuoteView final : tradeviews::TDataInfo {
    QuoteView() : TDataInfo(0) { SetViewType(9); }
    std::vector<std::string> QuoteKeys() override { return {"SHFE|F|CU|2309", "DCE|F|M|2309"}; }
    void Resubscribe(const std::vector<std::string>& keys, int flag) override {
      got = keys;
      flags.push_back(flag);
    }
    std::vector<std::string> got;
    std::vector<int> flags;
  } quotes;
  GetDataView().AddView(&quotes);
  GetDataView().PostUserMsg(tradeviews::kMsgQuoteResubscribe, 0, std::int64_t(quotes.Serial()));
  Pump();
  EXPECT_EQ(quotes.got, (std::vector<std::string>{"SHFE|F|CU|2309", "DCE|F|M|2309"}));
  EXPECT_EQ(quotes.flags, (std::vector<int>{0}));
  GetDataView().RemoveView(&quotes);
  GetDataView().PostUserMsg(tradeviews::kMsgQuoteResubscribe, 0, std::int64_t(quotes.Serial()));
  Pump();
  EXPECT_EQ(quotes.flags.size(), 1u);  // gone from the registry: nothing
}

}  // namespace
}  // namespace tvtest
