// The dispatcher's registry and deliveries, and the interface other
// plug-ins fetch.
#include <sys/mman.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

#include "ClickTraderFixture.h"
#include "ClickTraderParam.h"
#include "Globals.h"
#include "MouseLogic.h"
#include "korvane/TradeRequestRecords.h"
#include "korvane/VornCtrl.h"

namespace clicktest {
namespace {

using clicktrader::GetMouseLogic;
using clicktrader::MouseLogic;

constexpr int kProbe = 4242;

// How many times each sink heard the probe sent to an id.
std::vector<size_t> Heard(int id, std::initializer_list<RecordingSink*> sinks) {
  for (RecordingSink* s : sinks) s->got.clear();
  GetMouseLogic().Send(id, kProbe, 0, 0);
  std::vector<size_t> counts;
  for (RecordingSink* s : sinks) counts.push_back(s->Of(kProbe).size());
  return counts;
}

TEST_F(ClickTraderTest, SingleIdsKeepTheLastSinkAndListIdsKeepEveryRegistration) {
  Start();
  MouseLogic& logic = GetMouseLogic();
  RecordingSink a, b;
  // Id 2: the later page replaces the earlier; either one's unregistering removes id 2.
  logic.RegisterClient(2, &a);
  logic.RegisterClient(2, &b);
  EXPECT_EQ(Heard(2, {&a, &b}), (std::vector<size_t>{0, 1}));
  logic.UnregisterClient(2, &a);
  EXPECT_EQ(Heard(2, {&a, &b}), (std::vector<size_t>{0, 0}));
  EXPECT_FALSE(logic.HasClient(2));

  // Id 3: one sink twice, removed once, is still heard once.
  logic.RegisterClient(3, &a);
  logic.RegisterClient(3, &a);
  logic.RegisterClient(3, &b);
  EXPECT_EQ(Heard(3, {&a, &b}), (std::vector<size_t>{2, 1}));
  logic.UnregisterClient(3, &a);
  EXPECT_EQ(Heard(3, {&a, &b}), (std::vector<size_t>{1, 1}));
  logic.UnregisterClient(3, &a);
  logic.UnregisterClient(3, &b);
  EXPECT_FALSE(logic.HasClient(3));
}

TEST_F(ClickTraderTest, ASinkUnregisteredDuringADeliveryIsNotCalled) {
  Start();
  MouseLogic& logic = GetMouseLogic();
  RecordingSink first, second, third;
  first.onMessage = [&](int) { logic.UnregisterClient(3, &second); };
  // A sink registering another during the delivery: the newcomer hears the next one.
  second.onMessage = [&](int) { logic.RegisterClient(3, &third); };
  for (RecordingSink* s : {&first, &second}) logic.RegisterClient(3, s);
  EXPECT_EQ(Heard(3, {&first, &second, &third}), (std::vector<size_t>{1, 0, 0}));
  first.onMessage = nullptr;
  logic.RegisterClient(3, &second);
  EXPECT_EQ(Heard(3, {&first, &second, &third}), (std::vector<size_t>{1, 1, 0}));
  EXPECT_EQ(Heard(3, {&first, &second, &third}), (std::vector<size_t>{1, 1, 1}));
}

TEST_F(ClickTraderTest, AReaderThreadPostsWhileASinkRunsAModalBox) {
  Start();
  clicktrader::GetMouseLogic().ShowClickOrderWindow();
  RecordingSink modal;
  std::future_status status = std::future_status::deferred;
  // The sink stands in for a message box: it waits in its delivery for a
  // login notice that ClientLink's reader thread posts meanwhile.
  modal.onMessage = [&](int msg) {
    if (msg != kProbe) return;
    auto* spi = static_cast<korvane::IClientTradeSpi*>(&clicktrader::GetMouseGlobals().tradeSpi);
    auto posted = std::async(std::launch::async, [spi] { spi->OnLoginStateNotice(nullptr); });
    status = posted.wait_for(std::chrono::seconds(20));
    if (status != std::future_status::ready) {
      std::fprintf(stderr, "the reader thread is stuck behind the delivery\n");
      std::abort();  // it would stay stuck: no orderly end is possible
    }
  };
  GetMouseLogic().RegisterClient(0, &modal);
  GetMouseLogic().Send(0, kProbe, 0, 0);
  EXPECT_EQ(status, std::future_status::ready);
}

TEST_F(ClickTraderTest, BusReceiversFollowRegistrations) {
  Start();
  MouseLogic& logic = GetMouseLogic();
  RecordingSink client, panel;
  int panelWindow = 0;
  logic.RegisterClient(0, &client);
  logic.RegisterClient(5, &panel, &panelWindow, 4);
  EXPECT_TRUE(shell_.bus.Has(&client));
  EXPECT_EQ(shell_.bus.GroupOf(&panelWindow), 4);
  logic.UnregisterClient(5, &panel);
  logic.UnregisterClient(0, &client);
  EXPECT_FALSE(shell_.bus.Has(&client));
  EXPECT_FALSE(shell_.bus.Has(&panelWindow));
}

// ---- The interface for other plug-ins --------------------------------------------

TEST_F(ClickTraderTest, InterfaceObjectsShareTheDispatcher) {
  Start();
  clicktrader::TClickTraderParam one, two;
  const korvane::TOrderParamEntry entry{1, L"FAK", 3, 0};
  EXPECT_TRUE(one.SetOrderParam(entry));
  EXPECT_FALSE(two.SetOrderParam(entry));
  EXPECT_FALSE(one.SetOrderParam(entry));
  EXPECT_TRUE(two.SetOrderParam({2, L"FAK", 3, 0}));  // the same text under another key
  EXPECT_EQ(GetMouseLogic().OrderParams(1).size(), 1u);
  EXPECT_TRUE(one.RemoveOrderParam(1, L"FAK"));
  EXPECT_TRUE(GetMouseLogic().OrderParams(1).empty());
  EXPECT_TRUE(two.SetOrderParam(entry));
}

TEST_F(ClickTraderTest, PagesHandedInEarlyAreKeptByNameFromReadOnlyBuffers) {
  Start();
  // The name lies in read-only memory: it is converted in a copy, never in place.
  const long pageSize = sysconf(_SC_PAGESIZE);
  void* memory = mmap(nullptr, static_cast<size_t>(pageSize), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  std::strcpy(static_cast<char*>(memory), "\xe5\xbf\xab\xe6\x8d\xb7\xe9\x94\xae");  // UTF-8 of 快捷键
  ASSERT_EQ(mprotect(memory, static_cast<size_t>(pageSize), PROT_READ), 0);
  VCBaseCtrl early, namesake;
  clicktrader::TClickTraderParam api;
  EXPECT_TRUE(api.AddSettingsPage(static_cast<char*>(memory), &early));
  EXPECT_TRUE(api.AddSettingsPage(static_cast<char*>(memory), &namesake));
  char ascii[] = "HotKeys";
  EXPECT_TRUE(api.AddSettingsPage(ascii, &namesake));
  const auto pages = GetMouseLogic().PendingPages();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages.at("\xbf\xec\xbd\xdd\xbc\xfc"), &early);  // GBK of 快捷键
  EXPECT_EQ(pages.at("HotKeys"), &namesake);
  EXPECT_STREQ(ascii, "HotKeys");
  munmap(memory, static_cast<size_t>(pageSize));
}

// The plug-in's own reply box keeps the id with the send flags; the
// click-order window is not involved.
TEST_F(ClickTraderTest, InsertOrderKeepsTheIdAndTheSendFlagsInThePlugInsBox) {
  Start();
  RecordingSink client;
  GetMouseLogic().RegisterClient(0, &client);
  korvane::TOrderInsertExReq request{};
  std::strcpy(request.Insert.ContractNo, "SHFE|F|cu|2501");
  request.SendFlags = 0x10;
  clicktrader::TClickTraderParam api;
  api.InsertOrder(&request);
  request.SendFlags = 0;
  api.InsertOrder(&request);
  const auto sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].bytes.substr(42, 14), "SHFE|F|cu|2501");
  const clicktrader::TOrderReplyBox& box = clicktrader::GetPluginOrders().Box();
  EXPECT_TRUE(box.IsPending(sent[0].requestId));
  EXPECT_TRUE(box.IsPending(sent[1].requestId));
  EXPECT_TRUE(client.Of(clicktrader::kMsgOrderForPlugin).empty());
  // The final one's passed answer is not sent again; the check's is.
  korvane::TOrderInsertExReq echoed = SentInsertEx(sent[1]);
  link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnOrderInsertEx(&echoed, sent[1].requestId, 0, ""); });
  Pump();
  EXPECT_EQ(link_.SentOrders().size(), 2u);
  echoed = SentInsertEx(sent[0]);
  link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnOrderInsertEx(&echoed, sent[0].requestId, 0, ""); });
  Pump();
  EXPECT_EQ(link_.SentOrders().size(), 3u);
}

TEST_F(ClickTraderTest, ToggleOrderWindowOnlyShows) {
  Start();
  clicktrader::TClickTraderParam api;
  api.ToggleOrderWindow();
  korvane::IBaseFrm* window = GetMouseLogic().ExistingOrderWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsShow());
  api.ToggleOrderWindow();
  EXPECT_TRUE(window->IsShow());
  EXPECT_EQ(api.CreatePriceSeekPage(1), nullptr);
}

}  // namespace
}  // namespace clicktest
