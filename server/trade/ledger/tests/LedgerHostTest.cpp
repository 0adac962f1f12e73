// The real TradeLedger in a real ServiceHost, with the shared hub fake as
// NativeGateway, and this test as the client over the real pipes.
#include <korvane/PipeRecords.h>
#include <korvane/TradeTabApi.h>
#include <platform/Codepage.h>

#include <filesystem>

#include "HubFakeControl.h"
#include "TradeHostFixture.h"

namespace servicehost::tradetest {
namespace {

using namespace korvane;

class LedgerHost : public TradeHost {
 protected:
  void StartWithLedger() {
    ledgerFrom = std::string(KORVANE_DIST) + "/server/plugins";
    Env("FAKE_HUB_CONTROL", "\\\\.\\Pipe\\" + root + "\\HubControl");
    Start();
    std::string error;
    ASSERT_TRUE(hub.Connect("\\\\.\\Pipe\\" + root + "\\HubControl", kWaitMs, &error)) << error;
  }
  void OpenTable(const char* name, uint8_t kind, int32_t sortColumn = 0) {
    TTableOpenReq req{};
    req.Kind = kind;
    Put(req.TableName, name);
    req.SortColumn = sortColumn;
    req.PushEnabled = 1;
    req.IntervalMs = 0;
    Request(0x4000, req);
  }
  // One query of a table: the row pages the host sends back.
  std::vector<std::vector<uint8_t>> QueryTable(uint16_t id, const char* name, uint32_t sequence) {
    std::vector<uint8_t> query(30, 0);
    std::memcpy(query.data() + 1, name, std::strlen(name));
    const uint32_t count = 50;
    std::memcpy(query.data() + 26, &count, 4);
    Request(id, query, sequence);
    return ReadList(*answers);
  }
  hubfake::Control hub;
};

TEST_F(LedgerHost, AnOpenedOrderTableIsResetThenTellsOfChangesOnlyAfterEachQuery) {
  StartWithLedger();
  OpenTable("orders", 0);
  const auto reset = tables->ReadFrame();
  ASSERT_EQ(test::IdOf(reset), 0x4006);
  EXPECT_EQ(TextAt(reset, 0), "orders");
  const auto keys = tables->ReadFrame();
  ASSERT_EQ(test::IdOf(keys), 0x4222);
  EXPECT_EQ(At<uint32_t>(keys, 25), 0u);

  TOrder order{};
  Put(order.Insert.Sign, "S000");
  Put(order.Insert.UserNo, "U000");
  order.Insert.Direct = 'B';
  order.OrderId = 77;
  order.OrderState = '1';
  ASSERT_EQ(hub.Place(hubfake::kOrder, order), 0);
  // The row arrives once the update thread applied the event: query until
  // it is there (each query is answered, so no time is waited on).
  std::vector<std::vector<uint8_t>> pages;
  for (uint32_t sequence = 10; sequence < 2000; ++sequence) {
    pages = QueryTable(0x4100, "orders", sequence);
    ASSERT_FALSE(pages.empty());
    if (At<int32_t>(pages[0], 21) == 1) break;
  }
  ASSERT_EQ(At<int32_t>(pages[0], 21), 1);
  ASSERT_EQ(At<uint32_t>(pages[0], 29), 1u);
  const auto& record = pages[0];
  TOrderData row{};
  ASSERT_GE(record.size(), 64u + sizeof(row));
  std::memcpy(&row, record.data() + 64, sizeof(row));
  EXPECT_EQ(+row.OrderId, 77);
  // The query re-armed the change notice: one arrives, no reset.
  const auto change = tables->ReadFrame();
  EXPECT_EQ(test::IdOf(change), 0x4222);
  EXPECT_EQ(TextAt(change, 0), "orders");
}

// A spread position of the hub (event 71) reaches the client as ServiceHost's
// 296-byte row: the two long parts summed, at their average price.
TEST_F(LedgerHost, AHubSpreadPositionReachesTheClientAsItsRow) {
  StartWithLedger();
  OpenTable("spreads", 8);
  TPositionSummary summary{};
  Put(summary.Sign, "S000");
  Put(summary.UserNo, "U000");
  Put(summary.Contract.ExchangeNo, "ZCE");
  summary.Contract.CommodityType = 'F';
  Put(summary.Contract.CommodityNo, "AP");
  Put(summary.Contract.ContractNo1, "2405");
  summary.TotalQtyBuyT = 2;
  summary.TotalPriceBuyT = 3000;
  summary.TotalQtyBuy = 1;
  summary.TotalPriceBuy = 3003;
  ASSERT_EQ(hub.Place(hubfake::kContractSummary, summary), 0);
  std::vector<std::vector<uint8_t>> pages;
  for (uint32_t sequence = 10; sequence < 2000; ++sequence) {
    pages = QueryTable(0x4112, "spreads", sequence);
    ASSERT_FALSE(pages.empty());
    if (At<int32_t>(pages[0], 21) == 1) break;
  }
  ASSERT_EQ(At<int32_t>(pages[0], 21), 1);
  const auto& record = pages[0];
  ASSERT_GE(record.size(), 64u + 296u);
  EXPECT_EQ(TextAt(record, 33), "U000");  // the row follows the 33-byte head of the page
  EXPECT_EQ(At<uint32_t>(record, 33 + 256), 3u);
  EXPECT_DOUBLE_EQ(At<double>(record, 33 + 248), 3001.0);
}

// The ServerLangPack stand-in with its shipped texts names the columns of an
// export that the client asks for through ServiceHost.
TEST_F(LedgerHost, AnExportThroughTheHostCarriesTheStandInsColumnTitles) {
  namespace fs = std::filesystem;
  test::InstallPlugin(serverFolder, std::string(KORVANE_DIST) + "/server/plugins", "ServerLangPack");
  fs::create_directories(serverFolder + "/config/ServerLangPack");
  for (const auto& entry : fs::directory_iterator(std::string(KORVANE_DIST) + "/server/config/ServerLangPack")) {
    fs::copy_file(entry.path(), serverFolder + "/config/ServerLangPack/" + entry.path().filename().string());
  }
  StartWithLedger();
  OpenTable("funds", 17);
  TMoney funds{};
  Put(funds.Sign, "S000");
  Put(funds.UserNo, "U000");
  Put(funds.CurrencyNo, "CNY");
  funds.Available = 8;
  ASSERT_EQ(hub.Place(hubfake::kMoney, funds), 0);
  std::vector<std::vector<uint8_t>> pages;
  for (uint32_t sequence = 10; sequence < 2000; ++sequence) {
    pages = QueryTable(0x4130, "funds", sequence);
    ASSERT_FALSE(pages.empty());
    if (At<int32_t>(pages[0], 21) == 1) break;
  }
  ASSERT_EQ(At<int32_t>(pages[0], 21), 1);
  const std::string path = root + "/funds.csv";
  std::vector<uint8_t> body(2070, 0);
  std::memcpy(body.data(), "funds", 5);
  std::memcpy(body.data() + 21, path.data(), path.size());
  Request(0x4210, body, 3000);
  SyncTradeQueue();
  const std::string text = test::ReadFile(path);
  const std::string title = platform::FromWide(L"资金账号");
  EXPECT_EQ(text.rfind("\"" + title, 0), 0u) << text;
  EXPECT_NE(text.find("\"U000      \t\","), std::string::npos) << text;
}

}  // namespace
}  // namespace servicehost::tradetest
