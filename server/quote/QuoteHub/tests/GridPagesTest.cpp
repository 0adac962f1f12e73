// Grid pages, counted quote subscriptions and sorted rows of QuoteHub on the
// shared MarketFeed fake.
#include <thread>

#include "HubFixture.h"

namespace quotehub {
namespace {

using GridPages = HubFixture;

TEST_F(GridPages, AQuoteLightsItsCellAndTheCellsDerivedFromIt) {
  Page({4, 112, 16}, {kCu});
  EXPECT_EQ(spi_.redraws["P"].front(), true);
  Quote("4=101 112=1");
  EXPECT_EQ(spi_.LastCell("P", 0, 0).Bytes[kCellHighlight], 1);
  EXPECT_EQ(spi_.LastCell("P", 0, 1).Bytes[kCellHighlight], 1);
  EXPECT_EQ(spi_.LastCell("P", 0, 2).Bytes[kCellHighlight], 2);  // set with the rows, untouched since
  double last = 0;
  std::memcpy(&last, spi_.LastCell("P", 0, 0).Bytes + kCellValue + 1, 8);
  EXPECT_EQ(last, 101);
  EXPECT_EQ(spi_.redraws["P"].back(), false);
  ASSERT_TRUE(spi_.Wait([&] { return !spi_.notices.empty(); }));
  std::lock_guard<std::mutex> lock(spi_.mutex);
  EXPECT_EQ(spi_.notices.back(), std::string("55 P ") + kCu);
}

// The best bid and ask cells show MarketFeed's best level with the implied
// orders folded in, and the snapshot's own level when it has none.
TEST_F(GridPages, BestPriceCellsShowTheLevelWithImpliedOrders) {
  ASSERT_TRUE(control_->Send(std::string("quote ") + kCu + " 17=100 18=5i 19=102 20=4i"));
  ASSERT_TRUE(control_->Send(std::string("best ") + kCu + " 17 101 2"));
  ASSERT_TRUE(control_->Send(std::string("best ") + kCu + " 18 3 2"));
  ASSERT_TRUE(control_->Sync());
  Page({17, 18, 19, 20}, {kCu});
  struct Case {
    std::string quote;
    int column;
    std::uint8_t flag;  // the cell field's flag byte
    double price;       // columns 0 and 2
    std::uint64_t qty;  // columns 1 and 3
  } cases[] = {
      {"17=100", 0, 2, 101, 0},  // the implied bid is better
      {"18=6i", 1, 2, 0, 3},
      {"19=102", 2, 1, 102, 0},  // no implied ask: the snapshot's own
      {"20=4i", 3, 1, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quote);
    Quote(c.quote);
    const TGridCell cell = spi_.LastCell("P", 0, c.column);
    EXPECT_EQ(cell.Bytes[kCellValue], c.flag);
    if (c.column % 2 == 0) {
      double price = 0;
      std::memcpy(&price, cell.Bytes + kCellValue + 1, 8);
      EXPECT_EQ(price, c.price);
    } else {
      std::uint64_t qty = 0;
      std::memcpy(&qty, cell.Bytes + kCellValue + 1, 8);
      EXPECT_EQ(qty, c.qty);
    }
  }
  // Without the implied level the bid is the snapshot's again.
  ASSERT_TRUE(control_->Send(std::string("best ") + kCu + " 17 - -"));
  ASSERT_TRUE(control_->Sync());
  Quote("17=99");
  double price = 0;
  std::memcpy(&price, spi_.LastCell("P", 0, 0).Bytes + kCellValue + 1, 8);
  EXPECT_EQ(price, 99);
}

// Marks against the previous value (reference 0), limits 110 / 90.
TEST_F(GridPages, MarksFollowTheFieldItsLimitsAndThePreviousValue) {
  ASSERT_TRUE(control_->Send(std::string("quote ") + kCu + " 17=100 18=5i"));
  ASSERT_TRUE(control_->Sync());
  Page({17, 9, 10, 1, 18}, {kCu});
  // New rows: nothing to compare with yet.
  EXPECT_EQ(Cell(0, 0).Bytes[kCellMark], '2');
  EXPECT_EQ(Cell(0, 4).Bytes[kCellMark], '2');
  struct Case {
    std::string quote;
    int column;
    std::uint8_t mark;
  };
  const Case cases[] = {
      {"17=101", 0, '0'},       // rose
      {"17=99", 0, '1'},        // fell
      {"17=110", 0, '3'},       // at the upper limit although it rose
      {"17=90", 0, '4'},        // at the lower limit
      {"9=120", 1, '0'},        // the limits themselves always '0' and '1'
      {"10=1", 2, '1'},
      {"1=200", 3, '2'},        // the settlement never marked
      {"18=7i", 4, '0'},        // quantities compared as integers
      {"18=3i", 4, '1'},
  };
  for (const Case& c : cases) {
    Quote(c.quote);
    EXPECT_EQ(spi_.LastCell("P", 0, c.column).Bytes[kCellMark], c.mark) << c.quote;
  }
}

TEST_F(GridPages, AChangedCellFadesAfter200MsAndTheRefreshPassClearsIt) {
  Page({4}, {kCu});
  Quote("4=101");  // the first fading step may come at once
  now_ += 100;
  Quote("4=102");
  EXPECT_EQ(Cell(0, 0).Bytes[kCellHighlight], 1);
  hub_->RefreshPass();  // 100 ms after the last step: no fading yet
  EXPECT_EQ(Cell(0, 0).Bytes[kCellHighlight], 1);
  now_ += 101;
  hub_->RefreshPass();
  EXPECT_EQ(spi_.LastCell("P", 0, 0).Bytes[kCellHighlight], 1);  // pushed as it was before the step
  EXPECT_EQ(Cell(0, 0).Bytes[kCellHighlight], 2);
  now_ += 500;
  hub_->RefreshPass();
  EXPECT_EQ(spi_.LastCell("P", 0, 0).Bytes[kCellHighlight], 2);
  EXPECT_EQ(Cell(0, 0).Bytes[kCellHighlight], 0);
  const std::size_t pushes = spi_.Pushes("P");
  now_ += 500;
  hub_->RefreshPass();  // nothing lit: nothing pushed
  EXPECT_EQ(spi_.Pushes("P"), pushes);
}

TEST_F(GridPages, TwoPagesUnderOneKeyAreFreedTogetherAndAContractOnTwoRowsUpdatesTheFirst) {
  Page({4}, {kCu, kCu});
  Quote("4=105");
  EXPECT_EQ(spi_.LastCell("P", 0, 0).Bytes[kCellHighlight], 1);
  EXPECT_EQ(spi_.LastCell("P", 1, 0).Bytes[kCellHighlight], 2);
  hub_->CreatePage('G', "P");
  hub_->FreePage('G', "P");
  std::vector<TGridCell> cells(1);
  cells[0].Bytes[0] = 0x77;
  hub_->RefreshPage("P", cells.data(), 1, 1);
  EXPECT_EQ(cells[0].Bytes[0], 0x77);  // no page any more: nothing copied
}

TEST_F(GridPages, RefreshPageCopiesTheTopLeftBlockOfTheClientsSize) {
  Page({4, 1, 9}, {kCu, kAl});
  std::vector<TGridCell> block(2 * 2);
  hub_->RefreshPage("P", block.data(), 2, 2);
  EXPECT_EQ(block[0].Bytes[kCellField], 4);
  EXPECT_EQ(block[1].Bytes[kCellField], 1);
  EXPECT_EQ(block[2].Bytes[kCellField], 4);  // row 1 follows after two cells
  std::int32_t tag = 0;
  std::memcpy(&tag, block[3].Bytes + kCellRowTag, 4);
  EXPECT_EQ(tag, 2);
  std::vector<TGridCell> none(1);
  hub_->RefreshPage("P", none.data(), 65, 1);
  EXPECT_EQ(none[0].Bytes[kCellField], 0);
}

TEST_F(GridPages, AContractOnTwoPagesIsSubscribedOnceAndReleasedWithItsLastPage) {
  const char keys[1][101] = {"SHFE|F|CU|2405"};
  hub_->SubscribeQuote(keys, 1);
  hub_->SubscribeQuote(keys, 1);
  hub_->UnsubscribeQuote(keys, 1);
  ASSERT_TRUE(control_->Sync());
  EXPECT_EQ(control_->Calls("SubscribeQuote").size(), 1u);
  EXPECT_TRUE(control_->Calls("UnsubscribeQuote").empty());
  hub_->UnsubscribeQuote(keys, 1);
  hub_->UnsubscribeQuote(keys, 1);  // unknown by now: skipped
  ASSERT_TRUE(control_->Sync());
  EXPECT_EQ(control_->Calls("UnsubscribeQuote"), std::vector<std::string>{std::string("UnsubscribeQuote ") + kCu});
}

// A row read through its detail record takes the quotes of that record
// (OnSpreadQuote) and not the plain quotes of a contract.
TEST_F(GridPages, AStockRowFollowsTheQuotesOfItsDetailRecord) {
  ASSERT_TRUE(control_->Send(std::string("stock ") + kAl));
  ASSERT_TRUE(control_->Sync());
  hub_->CreatePage('G', "P");
  const std::uint8_t fields[2] = {4, 112};
  hub_->SetPageFields("P", fields, 2);
  korvane::TPageRow rows[2];
  std::memset(rows, 0, sizeof rows);
  std::strcpy(rows[0].ContractNo, kCu);
  std::strcpy(rows[1].ContractNo, kAl);
  rows[1].StockFlag = 1;
  rows[1].RowTag = 7;
  hub_->SetPageContracts("P", rows, 2);
  double value = 0;
  std::memcpy(&value, spi_.LastCell("P", 1, 0).Bytes + kCellValue + 1, 8);
  EXPECT_EQ(value, 50);  // read through the detail record
  const char keys[1][101] = {"SHFE|F|AL|2405"};
  hub_->SubscribeQuote(keys, 1);
  const std::size_t pushes = spi_.Pushes("P");
  ASSERT_TRUE(control_->Send(std::string("stockquote ") + kAl + " 4=51"));
  ASSERT_TRUE(control_->Sync());
  ASSERT_EQ(spi_.Pushes("P"), pushes + 1);
  const TGridCell cell = spi_.LastCell("P", 1, 0);
  std::memcpy(&value, cell.Bytes + kCellValue + 1, 8);
  EXPECT_EQ(value, 51);
  EXPECT_EQ(cell.Bytes[kCellHighlight], 1);
  std::int32_t tag = 0;
  std::memcpy(&tag, cell.Bytes + kCellRowTag, 4);
  EXPECT_EQ(tag, 7);
  EXPECT_NE(spi_.LastCell("P", 0, 0).Bytes[kCellHighlight], 1);
}

// The colour reference comes from SettingsStore's quote settings (byte 0):
// 1 marks a bid against the previous settlement (100) at once, where 0 has
// no previous value to compare with after new rows.
TEST_F(GridPages, TheColourReferenceOfTheSettingsStoreMarksAgainstTheSettlement) {
  const std::string folder = dir_.string() + "/settings";
  std::filesystem::create_directories(folder);
  ::setenv("KORVANE_SETTINGSSTORE_FAKE_DIR", folder.c_str(), 1);
  void* lib = ::dlopen(SETTINGSSTORE_FAKE_SO, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << ::dlerror();
  auto init = reinterpret_cast<OnPluginInitFn>(::dlsym(lib, "OnPluginInit"));
  auto create = reinterpret_cast<CreatePluginApiFn>(::dlsym(lib, "CreatePluginApi"));
  ASSERT_TRUE(init && create);
  init(nullptr);
  void* settings = create(L"9.5.0.1");
  korvane::testing::FakePluginControl store(folder, "SettingsStore");
  ASSERT_TRUE(control_->Send(std::string("quote ") + kCu + " 17=99"));
  ASSERT_TRUE(control_->Sync());
  struct Case {
    const char* block;  // the quote-settings block, byte 0 first
    std::uint8_t mark;
  };
  const Case cases[] = {{"01", '1'}, {"00", '2'}};
  for (const Case& c : cases) {
    ASSERT_TRUE(store.Send(std::string("block 5 ") + c.block));
    ASSERT_TRUE(store.Sync());
    hub_ = std::make_unique<QuoteHub>(feed_, [this] { return now_.load(); }, false, settings);
    hub_->SetSpi(&spi_);
    Page({17}, {kCu});
    EXPECT_EQ(spi_.LastCell("P", 0, 0).Bytes[kCellMark], c.mark) << c.block;
    hub_->FreePage('G', "P");
  }
  hub_.reset();
  if (auto freeAll = reinterpret_cast<OnPluginFreeFn>(::dlsym(lib, "OnPluginFree"))) freeAll();
}

// The fake answers a sort on its own thread before RequestSort returns the
// id; the answer is kept and matched once the id is known.
TEST_F(GridPages, ASortAnswerThatComesBeforeItsIdIsPushed) {
  const char keys[2][101] = {"SHFE|F|AL|2405", "SHFE|F|CU|2405"};
  hub_->SortPage("SORTED", keys, 2, 4);
  ASSERT_TRUE(spi_.Wait([&] { return spi_.sorted.count("SORTED") != 0; }));
  EXPECT_EQ(spi_.sorted["SORTED"], (std::vector<std::string>{kCu, kAl}));  // by Last, highest first
}

// With crossfire, each subscribe, unsubscribe or sort call first has the
// fake's thread deliver a quote while holding its lock; a hub that held one
// of its own locks across such a call would stall it, which the fake traces.
TEST_F(GridPages, MarketFeedIsNeverCalledUnderALockItsCallbacksNeed) {
  Page({4}, {kCu, kAl});
  ASSERT_TRUE(control_->Send(std::string("crossfire ") + kCu));
  ASSERT_TRUE(control_->Sync());
  std::atomic<bool> stop{false};
  std::thread storm([&] {
    for (int i = 0; i < 200 && !stop; ++i) control_->Send(std::string("quote ") + kCu + " 4=" + std::to_string(100 + i % 7));
  });
  const char keys[2][101] = {"SHFE|F|AL|2405", "SHFE|F|CU|2405"};
  // Each step reaches MarketFeed (the page's own subscription is released
  // to nothing and taken again); the first stall ends the loop, so a fault
  // costs one bounded wait of the fake, not one per step.
  const std::vector<std::function<void()>> steps = {
      [&] { hub_->SortPage("SORTED", keys, 2, 4); },
      [&] { hub_->UnsubscribeQuote(keys, 2); },
      [&] { hub_->SubscribeQuote(keys, 2); },
      [&] {
        std::vector<TGridCell> cells(4);
        hub_->RefreshPage("P", cells.data(), 2, 2);
      },
  };
  bool stalled = false;
  for (int i = 0; i < 20 && !stalled; ++i) {
    for (const auto& step : steps) {
      step();
      stalled = !control_->Calls("error").empty();
      if (stalled) break;
    }
  }
  stop = true;
  storm.join();
  ASSERT_TRUE(control_->Sync());
  EXPECT_TRUE(control_->Calls("error").empty()) << control_->Calls("error").front();
  EXPECT_FALSE(control_->Calls("GetSortRows").empty());
  EXPECT_FALSE(control_->Calls("UnsubscribeQuote").empty());
}

}  // namespace
}  // namespace quotehub
