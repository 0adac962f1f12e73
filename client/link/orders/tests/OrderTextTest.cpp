// Order display texts over reference data that a stand-in server sends on
// the real pipes: titles and label/value cells by order kind, the three
// languages with Chinese (GBK) contract names, the appended Hong Kong and
// spread pairs, unknown contracts and commodities, and the caller's
// capacity.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/LangPackApi.h>
#include <korvane/PipeRecords.h>

#include "DataManager.h"
#include "LinkTestSupport.h"
#include "RefReplies.h"
#include "RefTestRecords.h"

namespace clientlink {
namespace {

using reftest::Reply;

// Texts of ClientLink's module in one language; numbers without a text of
// their own read "<language>#<number>".
class FakeLang : public ILangPack {
 public:
  explicit FakeLang(int mode) : mode_(mode) {}
  bool SetModule(const wchar_t*) override { return true; }
  int GetLangId() override { return mode_ == 1 ? 1028 : mode_ == 2 ? 1033 : 2052; }
  int GetLangType() override { return mode_; }
  const wchar_t* GetLangName() override { return L""; }
  const wchar_t* GetString(int id, int) override {
    static const std::map<int, std::vector<std::wstring>> kTexts = {
        {0, {L"买入", L"買入", L"Buy"}},         {1, {L"卖出", L"賣出", L"Sell"}},
        {3, {L"开仓", L"開倉", L"Open"}},        {4, {L"平仓", L"平倉", L"Close"}},
        {8, {L"当日有效", L"當日有效", L"Day"}}, {37, {L"资金账号", L"資金帳號", L"Account"}},
        {38, {L"合约", L"合約", L"Code"}},       {39, {L"名称", L"名稱", L"Name"}},
        {40, {L"买卖", L"買賣", L"Side"}},       {41, {L"开平", L"開平", L"Offset"}},
        {42, {L"数量", L"數量", L"Qty"}},        {43, {L"价格", L"價格", L"Price"}},
        {44, {L"有效期", L"有效期", L"Validity"}}, {45, {L"市价", L"市價", L"Market"}},
        {300, {L"限价单", L"限價單", L"Limit order"}},
    };
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = kTexts.find(id);
    std::wstring text = it != kTexts.end() ? it->second[static_cast<std::size_t>(mode_)]
                                           : std::wstring(L"CHS\0CHT\0ENU" + 4 * mode_) + L"#" + std::to_wstring(id);
    return pool_.emplace(id, text).first->second.c_str();
  }
  int LangIdToType(int id) override { return id == 1028 ? 1 : id == 1033 ? 2 : 0; }
  int LangTypeToId(int type) override { return type == 1 ? 1028 : type == 2 ? 1033 : 2052; }

 private:
  int mode_;
  std::mutex mutex_;
  std::map<int, std::wstring> pool_;
};

korvane::TCommodityInfo Commodity(const char* code, const char* name, char coverMode, char spreadKind = 0) {
  korvane::TCommodityInfo c = reftest::Commodity(code, {.name = name, .tradeMode = coverMode});
  reinterpret_cast<char*>(&c.Core)[113] = spreadKind;
  return c;
}

struct Order {
  const char* user = "U000";
  const char* contract = "ZCE|F|AP|605";
  char kind = '2';
  char validType = '0';
  char direct = 'B';
  char offset = 'O';
  double price = 7890;
  std::int32_t qty = 3;
  double price2 = 0;
  double trigger = 0;
  char addOne = 0;
  std::uint32_t reqQty2 = 0;
  std::uint32_t reqQty3 = 0;
};

korvane::TOrderData Record(const Order& o) {
  korvane::TOrderData d{};
  korvane::TOrderInsertReq& r = d.Insert;
  std::snprintf(r.UserNo, sizeof r.UserNo, "%s", o.user);
  std::snprintf(r.ContractNo, sizeof r.ContractNo, "%s", o.contract);
  r.OrderType = o.kind;
  r.ValidType = o.validType;
  r.Direct = o.direct;
  r.Offset = o.offset;
  r.OrderPrice = o.price;
  r.OrderQty = o.qty;
  r.OrderPrice2 = o.price2;
  r.TriggerPrice = o.trigger;
  r.AddOneIsValid = o.addOne;
  r.ReqQty2 = static_cast<std::int32_t>(o.reqQty2);
  r.ReqQty3 = static_cast<std::int32_t>(o.reqQty3);
  return d;
}

struct FormattedText {
  int count = 0;
  std::wstring title;
  std::vector<std::wstring> cells;
};

class OrderTexts : public ::testing::Test {
 protected:
  // Starts a link in language `mode` and loads the reference data.
  void Load(int mode) {
    link.reset();
    server.reset();
    const int loaded = events.CountOf("state 5");
    lang = std::make_unique<FakeLang>(mode);
    services.lang.store(lang.get());
    server = std::make_unique<test::FakeServer>(install.root);
    link = std::make_unique<TDataManagerApi>(TLinkOptions{.clientFolder = install.root, .services = &services});
    link->RegisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(&events));
    ASSERT_EQ(link->Start(false), 0);
    server->ReadFrame();
    server->Send(0, Reply<korvane::TExchangeInfo>(0x1012, {reftest::Exchange("ZCE"), reftest::Exchange("HKEX")}));
    server->Send(0, Reply<korvane::TCommodityInfo>(
                        0x1022, {Commodity("ZCE|F|AP", "苹果", 'N'), Commodity("ZCE|F|SR", "白糖", 'T'),
                                 Commodity("HKEX|M|HSI", "恒指价差", 'N', '2'),
                                 Commodity("ZCE|S|SR", "白糖跨期", 'N', '1')}));
    server->Send(0, Reply<korvane::TContractInfo>(
                        0x1032, {reftest::Contract("ZCE|F|AP|605"), reftest::Contract("ZCE|F|SR|605"),
                                 reftest::Contract("HKEX|M|HSI|2601"), reftest::Contract("ZCE|S|SR|605")}));
    server->Send(0, Reply<korvane::TCodePair>(0x1042, {}));
    ASSERT_TRUE(events.WaitFor("state 5", loaded + 1)) << test::DataLogText(install.root);
  }
  void TearDown() override {
    link.reset();
    server.reset();
    services.lang.store(nullptr);
  }
  FormattedText Format(const Order& o, int capacity = 50) {
    const korvane::TOrderData record = Record(o);
    FormattedText t;
    std::vector<wchar_t> title(200, L'~'), cells(static_cast<std::size_t>(std::max(capacity, 1)) * 21 + 21, L'~');
    t.count = link->FormatOrderText(&record, title.data(), cells.data(), capacity);
    t.title = title[0] == L'~' ? L"(none)" : std::wstring(title.data());
    for (int i = 0; i < std::max(t.count, 0); ++i) t.cells.emplace_back(cells.data() + i * 21);
    untouchedAfter = cells[static_cast<std::size_t>(std::max(t.count, 0)) * 21] == L'~';
    return t;
  }

  test::TempInstall install;
  TPluginServices services;
  std::unique_ptr<FakeLang> lang;
  test::RecordingEventSpi events;
  std::unique_ptr<test::FakeServer> server;
  std::unique_ptr<TDataManagerApi> link;
  bool untouchedAfter = false;
};

using Cells = std::vector<std::wstring>;

TEST_F(OrderTexts, ALimitOrderInTheThreeLanguages) {
  const struct {
    int mode;
    FormattedText expected;
  } cases[] = {
      {0, {14, L"限价单", {L"资金账号", L"U000", L"合约", L"AP605", L"名称", L"苹果605", L"买卖", L"买入",
                          L"数量", L"3", L"价格", L"7890", L"有效期", L"当日有效"}}},
      {1, {14, L"限價單", {L"資金帳號", L"U000", L"合約", L"AP605", L"名稱", L"苹果605", L"買賣", L"買入",
                          L"數量", L"3", L"價格", L"7890", L"有效期", L"當日有效"}}},
      {2, {14, L"Limit order", {L"Account", L"U000", L"Code", L"", L"Name", L"", L"Side", L"Buy", L"Qty",
                                L"3", L"Price", L"7890", L"Validity", L"Day"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Load(c.mode);
    const FormattedText t = Format({});
    ASSERT_EQ(t.count, c.expected.count);
    EXPECT_EQ(t.title, c.expected.title);
    for (std::size_t i = 0; i < t.cells.size(); ++i) {
      // In English the contract texts take the English month form; they
      // still begin with the commodity and its GBK name.
      if (c.mode == 2 && i == 3) {
        EXPECT_EQ(t.cells[i].rfind(L"AP", 0), 0u) << i;
      } else if (c.mode == 2 && i == 5) {
        EXPECT_EQ(t.cells[i].rfind(L"苹果", 0), 0u) << i;
      } else {
        EXPECT_EQ(t.cells[i], c.expected.cells[i]) << i;
      }
    }
  }
}

TEST_F(OrderTexts, KindsChooseTitleAndPairs) {
  Load(0);
  const struct {
    const char* name;
    Order order;
    int count;
    std::wstring title;
    Cells labelsAndValues;  // cells from the fourth pair on
  } cases[] = {
      {"market order shows the market word", {.kind = '1', .price = 0}, 12, L"CHS#302",
       {L"买卖", L"买入", L"数量", L"3", L"价格", L"市价"}},
      {"limit order at 0 shows the price", {.kind = '2', .price = 0}, 14, L"限价单",
       {L"买卖", L"买入", L"数量", L"3", L"价格", L"0", L"有效期", L"当日有效"}},
      {"offset shown on a close-today commodity",
       {.contract = "ZCE|F|SR|605", .kind = '1', .offset = 'C'}, 14, L"CHS#302",
       {L"买卖", L"买入", L"开平", L"平仓", L"数量", L"3", L"价格", L"7890"}},
      {"stop order", {.kind = '3', .validType = '4', .trigger = 7800}, 14, L"CHS#304",
       {L"买卖", L"买入", L"数量", L"3", L"CHS#46", L"7800", L"有效期", L"CHS#6"}},
      {"stop-limit order", {.kind = '4', .validType = '9', .trigger = 7800}, 16, L"CHS#303",
       {L"买卖", L"买入", L"数量", L"3", L"价格", L"7890", L"CHS#46", L"7800", L"有效期", L"9"}},
      {"kind 5", {.kind = '5'}, 8, L"CHS#307", {L"数量", L"3"}},
      {"kind G", {.kind = 'G'}, 8, L"CHS#322", {L"数量", L"3"}},
      {"kind 7", {.kind = '7'}, 6, L"CHS#309", {}},
      {"kind 8", {.kind = '8', .direct = 'S', .price2 = 7700}, 14, L"CHS#310",
       {L"买卖", L"卖出", L"数量", L"3", L"CHS#50", L"7890", L"CHS#51", L"7700"}},
      {"kind A with an unknown direction letter", {.kind = 'A', .direct = 'X'}, 12, L"CHS#306",
       {L"买卖", L"X", L"数量", L"3", L"价格", L"7890"}},
      {"kind C is not described", {.kind = 'C'}, 0, L"(none)", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FormattedText t = Format(c.order);
    ASSERT_EQ(t.count, c.count);
    EXPECT_EQ(t.title, c.title);
    if (c.count >= 6) {
      EXPECT_EQ(Cells(t.cells.begin(), t.cells.begin() + 6),
                (Cells{L"资金账号", L"U000", L"合约", c.order.contract[4] == 'F' && c.order.contract[6] == 'S'
                                                         ? L"SR605"
                                                         : L"AP605",
                       L"名称", c.order.contract[6] == 'S' ? L"白糖605" : L"苹果605"}));
      EXPECT_EQ(Cells(t.cells.begin() + 6, t.cells.end()), c.labelsAndValues);
    }
    EXPECT_TRUE(untouchedAfter);
  }
}

TEST_F(OrderTexts, TheLargestDescriptionFillsTwentyTwoCells) {
  Load(0);
  const Order order{.contract = "HKEX|M|HSI|2601", .kind = '9', .addOne = 'N', .reqQty2 = 4, .reqQty3 = 5};
  const FormattedText t = Format(order);
  ASSERT_EQ(t.count, 22);
  EXPECT_EQ(t.cells[5], L"恒指价差2601");
  EXPECT_EQ(Cells(t.cells.begin() + 14, t.cells.end()),
            (Cells{L"CHS#47", L"4", L"CHS#48", L"5", L"CHS#311", L"CHS#18", L"CHS#61", L"CHS#63"}));
  // Without the Hong Kong letter, and on a spread commodity of the other kind.
  const FormattedText plain = Format({.contract = "ZCE|S|SR|605", .kind = '5'});
  EXPECT_EQ(plain.cells, (Cells{L"资金账号", L"U000", L"合约", plain.cells[3], L"名称", L"白糖跨期605",
                                L"数量", L"3", L"CHS#61", L"CHS#62"}));
  // The caller's capacity bounds the cells written.
  const FormattedText cut = Format(order, 6);
  EXPECT_EQ(cut.count, 6);
  EXPECT_TRUE(untouchedAfter);
}

class ListWaiter : public korvane::IConfigSpi {
 public:
  void OnConfigList(std::uint8_t type) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++lists_[type];
    changed_.notify_all();
  }
  bool WaitFor(std::uint8_t type, int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return lists_[type] >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int, int> lists_;
};

TEST_F(OrderTexts, ACloseReadsCloseTodayOrCloseWhereTheCoverListSaysSo) {
  Load(0);
  ListWaiter lists;
  link->RegisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(&lists));
  // CoverTOrCover rows: key text, then the flag at 21.
  auto answer = [&](std::uint32_t sequence, std::uint8_t flag) {
    test::Bytes row = test::Text("SR", 22);
    row[21] = flag;
    server->Send(0, test::MakeFrame({.kind = 'T', .id = 0x6075, .sequence = sequence, .recordSize = 22,
                                     .recordCount = 1, .body = row}));
  };
  const Order close{.contract = "ZCE|F|SR|605", .kind = '1', .offset = 'C'};
  answer(101, 1);
  ASSERT_TRUE(lists.WaitFor(0, 1));
  EXPECT_EQ(Format(close).cells[9], L"CHS#60");
  answer(102, 0);
  ASSERT_TRUE(lists.WaitFor(0, 2));
  EXPECT_EQ(Format(close).cells[9], L"平仓");
  link->UnregisterSpi(korvane::kSpiConfig, static_cast<korvane::IConfigSpi*>(&lists));
}

TEST_F(OrderTexts, UnknownContractsAndCommodities) {
  Load(0);
  // An unknown month of a known commodity is still described.
  const FormattedText month = Format({.contract = "ZCE|F|AP|999"});
  EXPECT_EQ(month.count, 14);
  EXPECT_EQ(month.title, L"限价单");
  // Neither contract nor commodity known: -1 and both buffers untouched.
  const FormattedText none = Format({.contract = "XXX|F|YY|605"});
  EXPECT_EQ(none.count, -1);
  EXPECT_EQ(none.title, L"(none)");
  EXPECT_TRUE(untouchedAfter);
  EXPECT_EQ(link->FormatOrderText(nullptr, nullptr, nullptr, 50), -1);
}

}  // namespace
}  // namespace clientlink
