// The option chain grid on the ClientLink and AutoOrder fakes: the page it
// asks for in each view mode, the pushes of the fake's thread (both halves,
// summary, series rows, ranking, notices), the series switch and what it
// subscribes and releases, the strike-quote blocks, the layout and paint,
// input, strategy legs and their hand-offs, the command texts and
// OptionDesk's start through a stand-in program.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "ShippedTexts.h"
#include "BoardContext.h"
#include "BoardFixture.h"
#include "D2dPainter.h"
#include "FakeAutoOrder.h"
#include "GridFrameRecorders.h"
#include "GridSkin.h"
#include "OptionGridControl.h"
#include "OptionLegSelector.h"
#include "PlateManager.h"
#include "QuotationControl.h"
#include "QuoteBoardFactory.h"
#include "QuoteSkin.h"
#include "RelayIds.h"
#include "TestForms.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/Codepage.h"
#include "platform/Process.h"
#include "platform/WinTypes.h"

namespace boardtest {
namespace {

using quoteboard::GridControl;
using quoteboard::OptionGridControl;
using quoteboard::PlateInfo;

// Runs the option chain grid on in-memory link and order fakes and checks the requests it sends,
// the rows, texts and colours it shows and the messages its owner gets. The fixture sets up one
// series of six strikes and a plate of four columns; a case makes a grid, pushes data under the
// grid's page key and pumps, so that the part of a push left to the UI thread runs. Cells need
// CopyOptionCells or a repaint before their texts change. Side 0 is the call and side 1 the put.
// The last cases add a facade, a second pushing thread and the installed calculator.
constexpr const char* kSr2501 = "ZCE|O|SR|2501";
constexpr const char* kSr2505 = "ZCE|O|SR|2505";

// An option's number is the series key, C or P and the strike text, as in ZCE|O|SR|2501C3000. The
// fixture registers contracts with the same two helpers the checks use, so both sides change
// together.
std::string CallOf(const std::string& series, const std::string& strike) { return series + "C" + strike; }
std::string PutOf(const std::string& series, const std::string& strike) { return series + "P" + strike; }

// Marks the field as set and stores the double as raw bytes. A value-initialised field has Set at
// 0, so a held 0 can be told apart from a field that never came.
korvane::TQuoteField HeldField(double v) {
  korvane::TQuoteField f{};
  f.Set = 1;
  std::memcpy(f.Value, &v, 8);
  return f;
}
// Reads the bytes without looking at Set, so it suits fields the case has filled itself.
double FieldOf(const korvane::TQuoteField& f) {
  double v;
  std::memcpy(&v, f.Value, 8);
  return v;
}

// The row tag names the strike row the cell was made for. The grid compares it with the row now on
// screen, so a cell with the wrong tag shows as empty.
korvane::TGridCell OptCell(std::uint32_t rowTag, int field, double value) {
  korvane::TGridCell c{};
  c.Bytes[korvane::kGridCellValueKind] = 1;
  std::memcpy(c.Bytes + korvane::kGridCellValue, &value, 8);
  c.Bytes[korvane::kGridCellDirection] = '2';
  std::memcpy(c.Bytes + korvane::kGridCellRowTag, &rowTag, 4);
  c.Bytes[korvane::kGridCellFieldId] = static_cast<std::uint8_t>(field);
  return c;
}

// Field and width are narrowed to 8 and 16 bits, so a field number above 255 would silently become
// another one. The column is marked visible because the cases count and scroll visible columns.
korvane::PlateColumn OptColumn(int field, int width) {
  korvane::PlateColumn c{};
  c.FieldId = static_cast<std::uint8_t>(field);
  c.Width = static_cast<std::uint16_t>(width);
  c.Flag = 2;
  c.Visible = 1;
  c.Name[0] = u'F';
  return c;
}

// The facade's stand-in: records the command-bus messages and the option
// links the grid sends.
class OptionHost final : public quoteboard::GridOwner, public quoteboard::IMsgCtrl {
 public:
  // Joins the relay's receivers for the host's lifetime. A case keeps its host as a local, which
  // is gone before TearDown deletes the grid, so the destructor has to take it off the list again.
  OptionHost() { quoteboard::RelayAddReceiver(this); }
  ~OptionHost() { quoteboard::RelayRemoveReceiver(this); }
  quoteboard::IMsgCtrl* GridReceiver() override { return this; }
  bool IsQuotePlateFrame() override { return false; }
  std::uint32_t GetFrameColour() override { return 0; }
  void OnMessage(unsigned int, const void*) override {}
  // A null text is stored as an empty one, so the comparisons never build a string from a null
  // pointer.
  void SendLinkMsg(const char* name, const char* text, bool) override { sent.push_back({name, text ? text : ""}); }
  void SendOptionLink(const char* text, bool) override { links.push_back(text ? text : ""); }
  // Returns the texts of one message name in the order sent; back() on the result is the latest
  // and needs at least one match.
  std::vector<std::string> Texts(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& [n, t] : sent)
      if (n == name) out.push_back(t);
    return out;
  }
  std::vector<std::pair<std::string, std::string>> sent;
  std::vector<std::string> links;
};

class OptionGridTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    std::filesystem::copy_file(std::string(KORVANE_DIST) + "/config/iconfont.ttf", folder_ + "/config/iconfont.ttf");
    Start();
    auto& skin = quoteboard::QuoteSkinConfig::Instance();
    // Both skins get the size 20, whichever is active, and ApplyActive puts it into effect. The
    // cases rely on rows 20 pixels high: a grid of 68 + 28 + n * 20 pixels, which is panel, header
    // and rows, shows n strikes.
    skin.dark().SizeSetting = skin.light().SizeSetting = 20;
    skin.ApplyActive();
    // The order fake has to be in the context before a grid is made, because the grid sets its
    // option listener there.
    quoteboard::Context().autoOrder = autoOrder_.Api();
    link_.AddExchange("ZCE", "Zhengzhou");
    link_.SetCommodityTerms("ZCE|F|SR", 0, 1, 1, 10);
    link_.SetCommodityTerms("ZCE|O|SR", 1, 0.5, 1, 10);
    // The strikes take rows 0 to 5 in ascending order, so row 2 is 3000 and row 3 is 3050 wherever
    // a case uses a bare row number.
    AddSeries(kSr2501, "ZCE|F|SR|2501", {2900, 2950, 3000, 3050, 3100, 3150});
    quoteboard::CopyKey(plate_.Key, sizeof(plate_.Key), "OPTION");
    plate_.IsOption = true;
    for (auto c : {OptColumn(4, 80), OptColumn(19, 80), OptColumn(12, 80), OptColumn(33, 80)})
      plate_.Columns[plate_.ColumnCount++] = c;
  }
  // The grid is deleted while the order fake is still in the context, since its teardown clears
  // the listener there. Pump then drains what was posted. The skin is one shared instance, so its
  // defaults are restored or the row size of 20 would leak into later tests.
  void TearDown() override {
    if (form_) {
      if (HasFailure()) vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/option-grid-failed.png");
      form_->Close();
      form_ = nullptr;
    }
    delete grid_;
    grid_ = nullptr;
    Pump();
    quoteboard::Context().autoOrder = nullptr;
    quoteboard::QuoteSkinConfig::Instance().SetDefaults();
    quoteboard::QuoteSkinConfig::Instance().ApplyActive();
    BoardTest::TearDown();
  }
  // Adds a series with its underlying and 30 as its days, then a call and a put for each strike.
  // Strikes are expected in ascending order, because rows are addressed by position.
  void AddSeries(const std::string& key, const std::string& underlying, const std::vector<int>& strikes) {
    link_.AddSeries(key, "ZCE|O|SR");
    link_.SetSeriesTerms(key, underlying, 30);
    for (int s : strikes) {
      const std::string text = std::to_string(s);
      link_.AddStrike(key, s, text, CallOf(key, text), PutOf(key, text));
    }
  }
  // The size comes before the plate, since setting the plate builds the first page and the number
  // of strikes asked for depends on the height. The pointer is overwritten, so a case making a
  // second grid must first delete the old one or let its form go with it.
  OptionGridControl* MakeGrid(float width, float height, bool strategyMode = false,
                              quoteboard::GridOwner* owner = nullptr) {
    grid_ = GridControl::Make<OptionGridControl>(strategyMode, owner);
    quoteboard::SetCtrlSize(grid_, width, height);
    grid_->SetPlate(&plate_, false);
    return grid_;
  }
  // Copies the recorded calls of one kind in the order made. Cases that count calls clear the
  // record first, or the requests from making the grid would be included.
  std::vector<fakes::FakeClientLink::PageCall> Calls(const std::string& op) {
    std::vector<fakes::FakeClientLink::PageCall> out;
    for (auto& c : link_.PageCalls())
      if (c.op == op) out.push_back(c);
    return out;
  }
  std::vector<std::string> ShownStrikes() {
    std::vector<std::string> out;
    for (const auto& r : grid_->StrikeRows()) out.push_back(r.strikeText);
    return out;
  }
  // Sets field 0 alone, the underlying's last price, and leaves the other page fields unset.
  // Near-strike modes, money colours, the at-the-money mark and default legs depend on this price.
  void PushLast(double last) {
    korvane::TOptionPageInfo info{};
    info.Fields[0] = HeldField(last);
    const std::string key = grid_->pageKey();
    link_.PushQuote([&](korvane::IQuoteDataCenterSpi* spi) { spi->OnOptionPageInfo(key.c_str(), &info); });
    Pump();
  }
  // Sends one row per strike of the series in ascending strike order, whatever order the grid
  // displays. The key is taken at call time so that the rows match the grid's current page.
  void PushRows(const std::vector<korvane::TOptionRow>& rows) {
    const std::string key = grid_->pageKey();
    link_.PushQuote([&](korvane::IQuoteDataCenterSpi* spi) {
      spi->OnOptionRows(key.c_str(), rows.data(), static_cast<std::uint32_t>(rows.size()));
    });
    Pump();
  }
  // Shows the grid on a real form and paints it once more, so that rectangles and colours worked
  // out while painting exist before a case reads them or clicks.
  void ShowOnForm(float width, float height) {
    form_ = new VLForm(nullptr);
    form_->SetSize(static_cast<unsigned>(width), static_cast<unsigned>(height));
    form_->AddInline(grid_);
    form_->Show();
    Pump();
    grid_->Redraw();
    Pump();
  }
  // Gives the row count, not -1, when the strike is not on screen. Callers that need the strike
  // visible compare against the number of shown strikes.
  int RowOf(const std::string& strike) {
    const auto rows = ShownStrikes();
    return static_cast<int>(std::find(rows.begin(), rows.end(), strike) - rows.begin());
  }

  fakes::FakeAutoOrder autoOrder_;
  PlateInfo plate_;
  OptionGridControl* grid_ = nullptr;
  VLForm* form_ = nullptr;
};

// ---- Page --------------------------------------------------------------------------

TEST_F(OptionGridTest, AllStrikesPageHoldsTheStrikesOnScreen) {
  std::vector<int> many;
  // 200 strikes from 1000 to 2990 in steps of 10, so row i holds the strike 1000 + 10 * i.
  for (int i = 0; i < 200; ++i) many.push_back(1000 + 10 * i);
  AddSeries("ZCE|O|SR|2409", "ZCE|F|SR|2409", many);
  plate_.OptionTarget1 = nullptr;
  MakeGrid(600, 68 + 28 + 20 * 20);
  grid_->SetOptionTarget("ZCE|O|SR|2409");
  Pump();
  ASSERT_EQ(grid_->series()->SeriesNo, std::string("ZCE|O|SR|2409"));
  auto rows = grid_->StrikeRows();
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_STREQ(rows[0].strikeText, "1000");
  EXPECT_STREQ(rows[19].strikeText, "1190");
  EXPECT_EQ(rows[19].rowTag, 19);
  EXPECT_EQ(plate_.OptionRowCount, 200u);
  // The bar's range is 200 rows, 20 of them visible: a tenth of the track.
  EXPECT_NEAR(grid_->verticalBar().thumbLen(), 400.0f * 20 / 200, 0.5);
  const auto page = Calls("SetOptionPage").back();
  // The request lists three items per strike, its text, its call and its put, and one tag per
  // strike. Twenty rows on screen give twenty tags, though the series has 200 strikes.
  ASSERT_EQ(page.tags.size(), 20u);
  EXPECT_EQ(page.items[0], "1000");
  EXPECT_EQ(page.items[1], CallOf("ZCE|O|SR|2409", "1000"));
  EXPECT_EQ(page.items[2], PutOf("ZCE|O|SR|2409", "1000"));

  // A page step moves by the 20 rows on screen: the first tag becomes 20 and its strike 1000 + 10
  // * 20 = 1200.
  grid_->OnKeyDown(VK_NEXT, 0, 0);
  rows = grid_->StrikeRows();
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows[0].rowTag, 20);
  EXPECT_STREQ(rows[0].strikeText, "1200");
}

TEST_F(OptionGridTest, NearStrikeModesCountFromTheUnderlyingInEitherOrder) {
  MakeGrid(600, 500);
  // With the price at 3050 the ascending window starts two strikes below it and ends at 3150. The
  // descending window is no mirror image: it starts at 3100, one strike above the price, and runs
  // down to 2900.
  PushLast(3050);
  grid_->ShowNearStrikes5();
  EXPECT_EQ(ShownStrikes(), (std::vector<std::string>{"2950", "3000", "3050", "3100", "3150"}));
  EXPECT_EQ(plate_.OptionRowCount, 5u);
  grid_->ToggleOptionLayout();
  grid_->ShowNearStrikes5();
  EXPECT_EQ(ShownStrikes(), (std::vector<std::string>{"3100", "3050", "3000", "2950", "2900"}));
  grid_->ShowNearStrikes11();
  // The row count is the mode's nominal 11 even though the series has six strikes to show, so it
  // must not be used as the number of filled rows.
  EXPECT_EQ(plate_.OptionRowCount, 11u);
  EXPECT_EQ(ShownStrikes().size(), 6u);  // the series ends first
}

TEST_F(OptionGridTest, RankingSumsBothSidesOfAStrikeAndAnEmptyAnswerFallsBackToAllStrikes) {
  MakeGrid(600, 500);
  // Modes 3 and 4 rank by different fields, 48 and 50, and send a sort request over the contracts
  // of both sides.
  grid_->SetOptionFilterMode(3);
  auto sort = Calls("SortPage");
  ASSERT_FALSE(sort.empty());
  EXPECT_EQ(sort.back().sortKey, 48);
  EXPECT_EQ(sort.back().items.size(), 12u);  // call and put of six strikes
  grid_->SetOptionFilterMode(4);
  EXPECT_EQ(Calls("SortPage").back().sortKey, 50);

  // The strike 3000 totals 10 + 7 = 17 and goes before 3100 with 15, although the call of 3100 has
  // the highest single value. The order of the answer alone would not show that the sides are
  // added up.
  std::vector<korvane::TSortRow> answer(3);
  const std::pair<std::string, double> given[3] = {
      {CallOf(kSr2501, "3000"), 10}, {PutOf(kSr2501, "3000"), 7}, {CallOf(kSr2501, "3100"), 15}};
  for (int i = 0; i < 3; ++i) {
    std::strncpy(answer[i].ContractNo, given[i].first.c_str(), 100);
    std::memcpy(answer[i].Value, &given[i].second, 8);
  }
  const std::string key = grid_->pageKey();
  link_.PushQuote([&](korvane::IQuoteDataCenterSpi* spi) { spi->OnGridRows(key.c_str(), answer.data(), 3); });
  Pump();
  EXPECT_EQ(grid_->RankedStrikes(), (std::vector<std::string>{"3000", "3100"}));
  EXPECT_EQ(ShownStrikes(), (std::vector<std::string>{"3000", "3100"}));

  // An empty ranking switches back to mode 0 but asks for no page by itself. The six strikes
  // return with the next RefreshOptionRows, which the case calls as the grid's frame would.
  link_.ClearPageCalls();
  link_.PushQuote([&](korvane::IQuoteDataCenterSpi* spi) { spi->OnGridRows(key.c_str(), nullptr, 0); });
  Pump();
  EXPECT_EQ(grid_->GetOptionViewMode(), 0);
  EXPECT_TRUE(Calls("SetOptionPage").empty());
  grid_->RefreshOptionRows(false, false);
  EXPECT_EQ(ShownStrikes().size(), 6u);
}

TEST_F(OptionGridTest, SeriesRowsAreBoundedAndFollowTheStrikeOrder) {
  MakeGrid(600, 500);
  // Field 0 of each row holds the row's index, so the checks can tell in which order the grid
  // stored the rows.
  auto rows = [](int n) {
    std::vector<korvane::TOptionRow> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)].Fields[0] = HeldField(i);
    return out;
  };
  PushRows(rows(499));
  EXPECT_EQ(grid_->optionRowCount(), 499);
  // 500 rows are refused as a whole, not cut to fit, and the 499 from the push before stay in
  // place.
  PushRows(rows(500));
  EXPECT_EQ(grid_->optionRowCount(), 499);
  // In descending order the grid stores arriving rows reversed, so row 0 holds the last one sent.
  // Row i then still belongs to the strike shown at row i.
  grid_->ToggleOptionLayout();
  PushRows(rows(3));
  EXPECT_EQ(FieldOf(grid_->OptionRowAt(0).Fields[0]), 2);
  EXPECT_EQ(FieldOf(grid_->OptionRowAt(2).Fields[0]), 0);
}

TEST_F(OptionGridTest, CellsOfAnOutdatedRowTagShowEmpty) {
  MakeGrid(600, 500);
  const std::string key = grid_->pageKey();
  // The halves travel by different callbacks: calls through the ordinary grid cells, puts through
  // OnOptionCells. Each keeps its own buffer, so a push to one side leaves the other as it was.
  std::vector<korvane::TGridCell> call(korvane::kGridCells), put(korvane::kGridCells);
  call[0] = OptCell(0, 4, 3.5);
  put[0] = OptCell(0, 4, 1.5);
  link_.PushGridCells(key, call.data(), korvane::kGridCells, false);
  link_.PushQuote([&](korvane::IQuoteDataCenterSpi* spi) { spi->OnOptionCells(key.c_str(), put.data(), korvane::kGridCells, false); });
  grid_->CopyOptionCells();
  EXPECT_EQ(grid_->OptionCellText(0, 0, 0), L"3.5");
  EXPECT_EQ(grid_->OptionCellText(1, 0, 0), L"1.5");
  // Tag 7 does not belong to row 0, so the call cell shows dashes instead of another strike's
  // price. The put cell still has a matching tag and keeps 1.5.
  call[0] = OptCell(7, 4, 3.5);  // asked for before the page scrolled
  link_.PushGridCells(key, call.data(), korvane::kGridCells, false);
  grid_->CopyOptionCells();
  EXPECT_EQ(grid_->OptionCellText(0, 0, 0), L"----");
  EXPECT_EQ(grid_->OptionCellText(1, 0, 0), L"1.5");
}

TEST_F(OptionGridTest, SwitchToThePlatesSeriesMovesTheUnderlyingsSubscriptions) {
  AddSeries(kSr2505, "ZCE|F|SR|2505", {3000, 3100});
  MakeGrid(600, 500);
  // Making the grid already subscribed to the first underlying. With the record cleared, the
  // counts below cover the switch alone.
  link_.ClearPageCalls();
  const korvane::TSeriesEntry* target = nullptr;
  ASSERT_EQ(link_.Api()->GetOptionSeries("", kSr2505, &target, 1, false), 1);
  // The plate's stored series is changed first and the refresh then picks it up. The plain grid
  // reads OptionTarget1, while the strategy variant reads OptionTarget2.
  plate_.OptionTarget1 = target;
  grid_->RefreshOptionRows(false, true);
  EXPECT_EQ(grid_->series(), target);
  const auto off = Calls("UnsubscribeKLine");
  ASSERT_EQ(off.size(), 1u);
  EXPECT_EQ(off[0].bytes.size(), 122u);
  EXPECT_EQ(off[0].items[0], "ZCE|F|SR|2501");
  EXPECT_EQ(off[0].key, grid_->pageKey());
  const auto on = Calls("SubscribeKLine");
  ASSERT_EQ(on.size(), 1u);
  const std::string& r = on[0].bytes;
  // The request is a packed record of 145 bytes: contract at 0, period letter at 101, a 64-bit
  // count at 102, a 32-bit number at 110, the page key at 114 and a 32-bit -1 at 140. The numbers
  // are not aligned, so they are copied out with memcpy and not read through a cast pointer.
  ASSERT_EQ(r.size(), 145u);
  EXPECT_EQ(std::string(r.c_str()), "ZCE|F|SR|2505");
  EXPECT_EQ(r[101], 'D');
  std::uint64_t count;
  std::uint32_t hundred;
  std::int32_t minusOne;
  std::memcpy(&count, r.data() + 102, 8);
  std::memcpy(&hundred, r.data() + 110, 4);
  std::memcpy(&minusOne, r.data() + 140, 4);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(hundred, 100u);
  EXPECT_EQ(minusOne, -1);
  EXPECT_EQ(std::string(r.data() + 114), grid_->pageKey());
  const auto contracts = Calls("SetOptionPageContracts");
  ASSERT_FALSE(contracts.empty());
  EXPECT_EQ(contracts.back().items, (std::vector<std::string>{"ZCE|F|SR|2505", kSr2505}));
  // Several Subscribe and Unsubscribe calls may be made during the switch, so the contract is
  // looked for in each of them rather than in the last.
  bool subscribed = false, released = false;
  for (const auto& c : Calls("Subscribe"))
    subscribed |= std::find(c.items.begin(), c.items.end(), "ZCE|F|SR|2505") != c.items.end();
  for (const auto& c : Calls("Unsubscribe"))
    released |= std::find(c.items.begin(), c.items.end(), "ZCE|F|SR|2501") != c.items.end();
  EXPECT_TRUE(subscribed);
  EXPECT_TRUE(released);
}

TEST_F(OptionGridTest, TeardownReleasesEverySubscriptionItMade) {
  MakeGrid(600, 68 + 28 + 3 * 20);  // three strikes on the page, the rest for the strategy graph
  grid_->ReloadOptionSeries();
  // Three of the six strikes are on the page. The other three are subscribed separately, call and
  // put each, which makes six.
  EXPECT_EQ(grid_->ChainSubscriptions().size(), 6u);
  delete grid_;
  grid_ = nullptr;
  // Each subscribe adds one to its code and each unsubscribe takes one off. After the grid is gone
  // the balance must be 0 for every code: a positive rest is a subscription left behind, a
  // negative one a release too many.
  std::map<std::string, int> held;
  for (const auto& c : link_.PageCalls()) {
    if (c.op == "Subscribe")
      for (const auto& code : c.items) ++held[code];
    if (c.op == "Unsubscribe")
      for (const auto& code : c.items) --held[code];
  }
  for (const auto& [code, n] : held) EXPECT_EQ(n, 0) << code;
  // Makes sure the underlying was subscribed at all, since the loop above would also pass on an
  // empty map.
  EXPECT_EQ(held.count("ZCE|F|SR|2501"), 1u);
  EXPECT_EQ(Calls("UnsubscribeKLine").size(), 1u);
  const auto calls = autoOrder_.Calls();
  // The listener is set before other order calls and cleared as the last one, so the order module
  // holds no pointer to a grid that is gone.
  EXPECT_EQ(calls.front(), "SetOptionListener");
  EXPECT_EQ(calls.back(), "SetOptionListener (null)");
}

TEST_F(OptionGridTest, StrikeQuoteBlocksCarryTheSeriesRowsAndRefuseShortBuffers) {
  MakeGrid(600, 500);
  // Slots 8 to 11 hold row * 100 + slot, so each value tells where it came from: 209 is slot 9 of
  // row 2.
  std::vector<korvane::TOptionRow> rows(6);
  for (int i = 0; i < 6; ++i)
    for (int slot : {8, 9, 10, 11}) rows[static_cast<std::size_t>(i)].Fields[slot] = HeldField(i * 100 + slot);
  PushRows(rows);
  grid_->ReloadOptionSeries();
  // The sizes are 128 records of 43 bytes for calls and 128 of 27 bytes for puts. Both records
  // start with the strike text in 11 bytes, followed by doubles at 11 and 19. The calls take slots
  // 8 and 10, the puts 9 and 11.
  std::vector<unsigned char> call(5504), put(3456);
  grid_->GetCallStrikeQuotes(call.data(), static_cast<int>(call.size()));
  grid_->GetPutStrikeQuotes(put.data(), static_cast<int>(put.size()));
  for (int i = 0; i < 6; ++i) {
    const unsigned char* c = call.data() + 43 * i;
    const unsigned char* p = put.data() + 27 * i;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(c)), std::to_string(2900 + 50 * i));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p)), std::to_string(2900 + 50 * i));
    double a, b, x, y;
    std::memcpy(&a, c + 11, 8);
    std::memcpy(&b, c + 19, 8);
    std::memcpy(&x, p + 11, 8);
    std::memcpy(&y, p + 19, 8);
    EXPECT_EQ(a, i * 100 + 8);
    EXPECT_EQ(b, i * 100 + 10);
    EXPECT_EQ(x, i * 100 + 9);
    EXPECT_EQ(y, i * 100 + 11);
  }
  // One byte less than the full block is refused. The buffer starts as 0xAB, so the check shows
  // that it is cleared to its end and not partly filled.
  std::vector<unsigned char> shortBuffer(5503, 0xAB);
  grid_->GetCallStrikeQuotes(shortBuffer.data(), static_cast<int>(shortBuffer.size()));
  EXPECT_TRUE(std::all_of(shortBuffer.begin(), shortBuffer.end(), [](unsigned char b) { return b == 0; }));
}

TEST_F(OptionGridTest, NoticesAndSeriesRowsReachTheFrameOnTheUiThreadOnly) {
  FrameRecorder frame;
  // The recorder reports a leg and strategy page 2, the state in which the notices below lead to
  // calls on the frame.
  frame.spi.hasLeg = true;
  frame.spi.strategyPage = 2;
  MakeGrid(600, 400, true, &frame);
  const std::string key = grid_->pageKey();
  const std::string contract = CallOf(kSr2501, "3000");
  std::vector<korvane::TOptionRow> rows(6);
  // Two notices of one contract before the UI thread runs: asked once.
  for (int i = 0; i < 2; ++i)
    link_.PushQuote([&](korvane::IQuoteDataCenterSpi* spi) {
      spi->OnPageNotice('7', key.c_str(), contract.c_str());
      spi->OnPageNotice('5', key.c_str(), "other kind");
      spi->OnOptionRows(key.c_str(), rows.data(), 6);
    });
  // Nothing may reach the frame before Pump, because the pushes arrive on the fake's own thread.
  // Afterwards the two equal notices have merged into one, as have the two sets of rows, and the
  // notice of kind 5 has been dropped.
  EXPECT_TRUE(frame.spi.optionThreads.empty());
  frame.sent.clear();
  Pump();
  EXPECT_EQ(frame.spi.legNotices, (std::vector<std::string>{contract}));
  ASSERT_EQ(frame.spi.optionThreads.size(), 2u);  // the notice and the rows, once each
  for (const auto& id : frame.spi.optionThreads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_EQ(frame.Named("FreshStrategyGraph").size(), 2u);
}

// ---- Drawing ----------------------------------------------------------------------

TEST_F(OptionGridTest, LayoutPlacesTheStrikeColumnInTheMiddle) {
  // The strike column is 150 wide and centred: (300 - 150) / 2 = 75 on each side. The put rows end
  // at 291, short of the right edge, which leaves room for the vertical bar.
  MakeGrid(300, 400);
  const auto& l = grid_->layout();
  EXPECT_EQ(l.strikeRows.left, 75);
  EXPECT_EQ(l.strikeRows.right, 225);
  EXPECT_EQ(l.callRows.left, 0);
  EXPECT_EQ(l.callRows.right, 75);
  EXPECT_EQ(l.putRows.left, 225);
  EXPECT_EQ(l.putRows.right, 291);

  // The strategy variant draws leg boxes only with MainShell's flag 2.
  delete grid_;
  grid_ = nullptr;
  shell_.quoteViewFlags = 0;
  MakeGrid(600, 400, true);
  EXPECT_EQ(grid_->layout().panelHeight, 68);
  EXPECT_EQ(grid_->strikeColumnWidth(), 150);
  EXPECT_FALSE(grid_->legColumnsShown());
  // The flag is read again on a resize. It makes the panel 26 pixels higher, 68 to 94, and the
  // strike column 40 wider, 150 to 190, to hold the leg boxes.
  shell_.quoteViewFlags = 2;
  grid_->OnResized();
  EXPECT_EQ(grid_->layout().panelHeight, 94);
  EXPECT_EQ(grid_->strikeColumnWidth(), 190);
}

TEST_F(OptionGridTest, MoneynessColoursAndTheAtTheMoneyMark) {
  MakeGrid(800, 400);
  ShowOnForm(800, 400);
  PushLast(3000);
  grid_->Redraw();
  Pump();
  const auto& skin = quoteboard::QuoteSkinConfig::Instance();
  const std::uint32_t inMoney = skin.Colour(55), outMoney = skin.Colour(56);
  // The colour checks below could not tell the two states apart if the skin used one colour for
  // both.
  ASSERT_NE(inMoney, outMoney);
  // At a price of 3000 the strike 3000 itself counts as in the money for the call and out of the
  // money for the put. One strike higher the sides swap.
  const int at = RowOf("3000"), above = RowOf("3050");
  EXPECT_EQ(grid_->CallRowColour(at), inMoney);
  EXPECT_EQ(grid_->PutRowColour(at), outMoney);
  EXPECT_EQ(grid_->CallRowColour(above), outMoney);
  EXPECT_EQ(grid_->PutRowColour(above), inMoney);
  EXPECT_EQ(grid_->AtmMarkRow(), at);
  grid_->ToggleOptionLayout();
  // The mark follows the strike, not the row index: after the order is turned, 3000 sits on
  // another row and the mark moves with it.
  EXPECT_EQ(grid_->AtmMarkRow(), RowOf("3000"));
  vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/quoteboard-option-grid.png");
}

// A trader's T-quote: the shipped column catalogue and texts, sugar options
// with their real names and codes and values as wide as a busy day gives
// them, in both languages and both skins. Every title and every cell's text
// fits the room its cell gives it (the cell less 8 pixels on each side),
// measured with the format and size it is drawn with.
TEST_F(OptionGridTest, ShippedColumnsHoldTheirTextsInBothLanguagesAndSkins) {
  struct Case {
    const char* name;
    const wchar_t* lang;
    int langId, textColumn, skin;
    const char* namePrefix;  // the option's display name before the strike (GBK)
    const char* codePrefix;
  } cases[] = {
      {"Chinese, light", L"CHS", 2052, 1, 0, "白糖期权701", "SR701"},
      {"Chinese, dark", L"CHS", 2052, 1, 1, "白糖期权701", "SR701"},
      {"English, light", L"ENU", 1033, 3, 0, "sugar option JAN7", "SR JAN7"},
      {"English, dark", L"ENU", 1033, 3, 1, "sugar option JAN7", "SR JAN7"},
  };
  const std::vector<int> strikes = {6400, 6500, 6600, 6700, 6800, 6900};
  const char* series = "ZCE|O|SR|701";
  AddSeries(series, "ZCE|F|SR|701", strikes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Language, texts and skin are set before the skin is applied and the columns are read, since
    // the column file is looked up by language and the grid takes its titles and fonts when it is
    // made.
    lang_.langName = c.lang;
    lang_.langId = c.langId;
    lang_.texts = ShippedBoardTexts(c.textColumn);
    ASSERT_FALSE(lang_.texts.empty());
    shell_.skinId = c.skin;
    auto& skin = quoteboard::QuoteSkinConfig::Instance();
    skin.SetDefaults();
    skin.ApplyActive();
    std::filesystem::copy_file(std::string(KORVANE_SOURCE_DIR) + "/config/QuoteFrames/QuoteFrames.QuoteField." +
                                   platform::FromWide(c.lang, platform::kCodePageUtf8) + ".pub",
                               ConfigFile(std::string("QuoteField.") + platform::FromWide(c.lang, platform::kCodePageUtf8) +
                                          ".pub"),
                               std::filesystem::copy_options::overwrite_existing);
    quoteboard::PlateManager::Instance().ReadDefaultColumns();
    // Without the reset the shipped columns would be added to the four from SetUp, or to those of
    // the previous language.
    plate_.ColumnCount = 0;
    plate_.LoadQuoteFields(false);
    ASSERT_GT(plate_.ColumnCount, 15);
    for (int s : strikes)
      for (const char side : {'C', 'P'}) {
        // Names and codes are given for both sides, because the grid measures call and put texts
        // and a name may be the widest text in its column.
        const std::string number = std::string(series) + side + std::to_string(s);
        link_.SetContractTexts(number, std::string(c.namePrefix) + side + std::to_string(s),
                               std::string(c.codePrefix) + side + std::to_string(s));
      }
    // Wide enough for every catalogue column on both sides.
    MakeGrid(3300, 300);
    grid_->SetOptionTarget(series);
    ShowOnForm(3300, 300);
    ASSERT_EQ(grid_->StrikeRows().size(), strikes.size());
    const std::string key = grid_->pageKey();
    std::vector<korvane::TGridCell> call(korvane::kGridCells), put(korvane::kGridCells);
    for (int i = 0; i < static_cast<int>(strikes.size()); ++i) {
      // The cell must carry the tag of the row now on screen, or it would show dashes and the
      // width check would measure those instead of the value.
      const auto tag = static_cast<std::uint32_t>(grid_->StrikeRows()[static_cast<std::size_t>(i)].rowTag);
      for (int j = 0; j < static_cast<int>(grid_->PageColumns().size()); ++j) {
        const int f = grid_->PageColumns()[static_cast<std::size_t>(j)].FieldId;
        const double value = f == 113 || f == 110 ? -37.04
                             : f == 112          ? -1234.5
                             : f == 11 || f == 12 ? 12345678
                             : f == 114          ? -1234567
                             : f == 18 || f == 20 ? 12345
                             : f == 27           ? 98765432109.0
                             : f == 125          ? 145959500
                                                 : 12345.5;
        korvane::TGridCell cell = OptCell(tag, f, value);
        // Fields of kinds 2 and 4 are read as 64-bit integers, so their eight value bytes are
        // overwritten with a whole number. The default 12345.5 becomes 12345; left as a double,
        // its bytes would read as a huge number.
        if (quoteboard::QuoteFieldKind(f) == 2 || quoteboard::QuoteFieldKind(f) == 4) {
          const auto whole = static_cast<std::int64_t>(value);
          std::memcpy(cell.Bytes + korvane::kGridCellValue, &whole, sizeof(whole));
        }
        call[static_cast<std::size_t>(i * quoteboard::kPageColumns + j)] = cell;
        put[static_cast<std::size_t>(i * quoteboard::kPageColumns + j)] = cell;
      }
    }
    link_.PushGridCells(key, call.data(), korvane::kGridCells, false);
    link_.PushQuote([&](korvane::IQuoteDataCenterSpi* spi) {
      spi->OnOptionCells(key.c_str(), put.data(), korvane::kGridCells, false);
    });
    Pump();
    grid_->Redraw();
    Pump();
    const int shown = static_cast<int>(grid_->PageColumns().size());
    ASSERT_GT(shown, 15);
    int checked = 0;
    for (int j = 0; j < shown; ++j) {
      const std::wstring title = grid_->HeaderText(j);
      SCOPED_TRACE(platform::FromWide(title, platform::kCodePageUtf8));
      const D2D_RECT_F cell = grid_->OptionCellRect(1, 0, j);
      // Eight pixels are kept free on each side, so a cell 80 wide has room for 64 pixels of text.
      const float room = cell.right - cell.left - 16;
      D2D_SIZE_F measured{};
      quoteboard::MeasureText(title, quoteboard::CurrentGridFonts().header, measured);
      EXPECT_LE(measured.width, room) << "title";
      // CellFormat also returns the size the column is drawn with. It is passed on to the
      // measurement, since the format's own size may differ from it.
      float size = 0;
      platform::gfx::TextFormat* format = grid_->CellFormat(j, &size);
      std::wstring widestText;
      float widest = 0;
      for (int side = 0; side < 2; ++side)
        for (int i = 0; i < static_cast<int>(strikes.size()); ++i) {
          const std::wstring text = grid_->OptionCellText(side, i, j);
          D2D_SIZE_F m{};
          quoteboard::MeasureText(text, format, m, size);
          // Keeps the widest text of the column over both sides and all strikes, so a failure
          // names the text that did not fit.
          if (m.width > widest) widest = m.width, widestText = text;
          ++checked;
        }
      EXPECT_LE(widest, room) << platform::FromWide(widestText, platform::kCodePageUtf8);
    }
    EXPECT_GT(checked, 0);
    vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/quoteboard-option-texts-" +
                                         platform::FromWide(c.lang, platform::kCodePageUtf8) +
                                         (c.skin ? "-dark.png" : "-light.png"));
    form_->Close();
    form_ = nullptr;
    // The pointer is cleared so that the next round, or TearDown, does not touch the grid that
    // went with its form.
    grid_ = nullptr;  // deleted with its form
    Pump();
  }
}

TEST_F(OptionGridTest, AtTheMoneyMarkUsesTheUnderlyingsPrecisionAndSkipsTheEdgeRow) {
  // Two decimals for the underlying let 29.80 and the strikes around it be told apart.
  link_.SetCommodityTerms("ZCE|F|SR", 2, 0.01, 1, 10);
  link_.AddSeries("ZCE|O|SR|2409", "ZCE|O|SR");
  link_.SetSeriesTerms("ZCE|O|SR|2409", "ZCE|F|SR|2409", 30);
  link_.SetCommodityTerms("ZCE|F|SR", 2, 0.01, 1, 10);
  for (const char* s : {"29.50", "30.00", "30.50"})
    link_.AddStrike("ZCE|O|SR|2409", std::atof(s), s, CallOf("ZCE|O|SR|2409", s), PutOf("ZCE|O|SR|2409", s));
  MakeGrid(600, 400);
  grid_->SetOptionTarget("ZCE|O|SR|2409");
  // 29.80 lies between 29.50 and 30.00, and 30.00 is marked in both orders. 29.00 lies below the
  // lowest strike, so no row is marked rather than the nearest edge row.
  const struct {
    double price;
    bool ascending;
    const char* marked;  // null: no row
  } cases[] = {{29.80, true, "30.00"}, {29.80, false, "30.00"}, {29.00, true, nullptr}, {29.00, false, nullptr}};
  for (const auto& c : cases) {
    // There is just a toggle, so the current order is compared first and turned when it differs
    // from the row's.
    if (grid_->GetOptionLayout() != c.ascending) grid_->ToggleOptionLayout();
    PushLast(c.price);
    const int row = grid_->AtmMarkRow();
    if (c.marked)
      EXPECT_EQ(row, RowOf(c.marked)) << c.price << (c.ascending ? " up" : " down");
    else
      EXPECT_EQ(row, -1) << c.price << (c.ascending ? " up" : " down");
  }
}

TEST_F(OptionGridTest, LegMarkersFollowAutoOrdersPositions) {
  // The three legs cover one marker colour each. The call of 3050 has both its first and its last
  // number set and takes the flash colour, so the last number goes before the first. A colour of 0
  // means no marker.
  autoOrder_.SetOptionLegs({fakes::FakeAutoOrder::Leg(CallOf(kSr2501, "3000"), 2, 0, 0, 0),
                            fakes::FakeAutoOrder::Leg(PutOf(kSr2501, "3000"), 0, 1, 0, 0),
                            fakes::FakeAutoOrder::Leg(CallOf(kSr2501, "3050"), 1, 0, 0, 1)});
  MakeGrid(800, 400);
  ShowOnForm(800, 400);
  const quoteboard::GridColours colours = quoteboard::CurrentGridColours();
  const int at = RowOf("3000"), above = RowOf("3050");
  EXPECT_EQ(grid_->LegMarkerColour(at, 0), colours.up);
  EXPECT_EQ(grid_->LegMarkerColour(at, 1), colours.down);
  EXPECT_EQ(grid_->LegMarkerColour(above, 0), colours.flash);
  EXPECT_EQ(grid_->LegMarkerColour(above, 1), 0u);
  // The listener is called from another thread: it only posts.
  std::thread([this] { autoOrder_.FireOptionListener(); }).join();
  Pump();
  autoOrder_.SetOptionLegs({});
  grid_->Redraw();
  Pump();
  EXPECT_EQ(grid_->LegMarkerColour(at, 0), 0u);
}

// ---- Input --------------------------------------------------------------------------

TEST_F(OptionGridTest, ColumnKeysStopAtTheEndsAndTheCallBarMirrors) {
  // Eight more columns make twelve, more than one side can show at this width; otherwise the right
  // arrow would have nothing to scroll.
  for (int i = 0; i < 8; ++i) plate_.Columns[plate_.ColumnCount++] = OptColumn(20 + i, 80);
  MakeGrid(600, 400);
  link_.ClearPageCalls();
  grid_->OnKeyDown(VK_LEFT, 0, 0);
  // At the first column the left arrow must also send no SetPageFields, as an unchanged column
  // range needs no new request.
  EXPECT_EQ(grid_->firstColumn(), 0);
  EXPECT_TRUE(Calls("SetPageFields").empty());
  grid_->OnKeyDown(VK_RIGHT, 0, 0);
  EXPECT_EQ(grid_->firstColumn(), 1);
  const auto& l = grid_->layout();
  // The call side is a mirror image: its thumb lies as far from the right edge of the call rows as
  // the put thumb lies from the left edge of the put rows.
  EXPECT_FLOAT_EQ(grid_->callBar().thumbPos(), l.callRows.right - (grid_->horizontalBar().thumbPos() - l.putRows.left));
  // Twenty steps are more than the twelve columns, so the later ones have to be stopped at the
  // end.
  for (int i = 0; i < 20; ++i) grid_->OnKeyDown(VK_RIGHT, 0, 0);
  EXPECT_LT(grid_->firstColumn(), plate_.VisibleColumnCount());
  EXPECT_FLOAT_EQ(grid_->callBar().thumbPos(), l.callRows.right - (grid_->horizontalBar().thumbPos() - l.putRows.left));
}

TEST_F(OptionGridTest, RowStepsWalkTheStrikesOnTheSelectedSideWithThePageFollowing) {
  // Three strikes on screen out of six; the arrows and the frame's steps
  // (the facade's SelectPrevRow/SelectNextRow) move by strike, keep the
  // side and stop at the ends.
  OptionHost host;
  MakeGrid(600, 68 + 28 + 3 * 20, false, &host);
  ASSERT_EQ(ShownStrikes().size(), 3u);
  struct Step {
    bool key;  // the arrow key, else the frame's step
    bool down;
    bool moved;
    const char* selected;
    int top;
  };
  // From the put of 3050, the last page (3050 to 3150) on screen.
  const std::vector<Step> steps = {
      {true, true, true, "3100", 3},   {false, true, true, "3150", 3},  {true, true, false, "3150", 3},
      {false, true, false, "3150", 3}, {true, false, true, "3100", 3},  {false, false, true, "3050", 3},
      {false, false, true, "3000", 2}, {true, false, true, "2950", 1},  {true, false, true, "2900", 0},
      {false, false, false, "2900", 0}};
  ASSERT_TRUE(grid_->SelectOptionContract(link_.AddContract(PutOf(kSr2501, "3050")), false));
  ASSERT_EQ(grid_->topRow(), 3);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE(i);
    // The arrow key returns nothing, so whether it moved is read from the owner's messages: a key
    // that moves sends one, a key at the end sends none. The frame's step tells it by its return
    // value.
    const std::size_t sent = host.sent.size();
    if (s.key) {
      grid_->OnKeyDown(s.down ? VK_DOWN : VK_UP, 0, 0);
      EXPECT_EQ(host.sent.size() > sent, s.moved);
      if (s.moved)
        EXPECT_EQ(host.sent.back(), std::make_pair(std::string(s.down ? "VK_DOWN" : "VK_UP"),
                                                   "contractid=" + PutOf(kSr2501, s.selected) + ";field=126;src=grid"));
    } else {
      EXPECT_EQ(s.down ? grid_->SelectNextRow() : grid_->SelectPrevRow(), s.moved);
    }
    ASSERT_NE(grid_->GetSelectedContract(), nullptr);
    EXPECT_EQ(grid_->GetSelectedContract()->ContractNo, PutOf(kSr2501, s.selected));
    EXPECT_EQ(grid_->topRow(), s.top);
    EXPECT_NE(RowOf(s.selected), static_cast<int>(ShownStrikes().size()));  // on screen
  }
  // Page keys move by the rows of the option page.
  grid_->OnKeyDown(VK_NEXT, 0, 0);
  // From the top row 0 one page is three rows, so the second page starts at 3050 and ends with the
  // last strike.
  EXPECT_EQ(ShownStrikes(), (std::vector<std::string>{"3050", "3100", "3150"}));
  grid_->OnKeyDown(VK_PRIOR, 0, 0);
  EXPECT_EQ(ShownStrikes(), (std::vector<std::string>{"2900", "2950", "3000"}));
}

TEST_F(OptionGridTest, MovingAColumnKeepsTheSelectedOption) {
  // A selection far down a long series, on either side; a column of that
  // side taken by its header from the first place to the third.
  std::vector<int> many;
  // 60 strikes from 1000 to 1590; the selected 1400 is row 40, far below the ten rows of the first
  // page, so a page rebuilt from the top would lose it.
  for (int i = 0; i < 60; ++i) many.push_back(1000 + 10 * i);
  AddSeries("ZCE|O|SR|2409", "ZCE|F|SR|2409", many);
  MakeGrid(800, 68 + 28 + 10 * 20);
  ShowOnForm(800, 68 + 28 + 10 * 20);
  grid_->SetOptionTarget("ZCE|O|SR|2409");
  Pump();
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    const std::string contract = (side ? PutOf : CallOf)("ZCE|O|SR|2409", "1400");
    ASSERT_TRUE(grid_->SelectOptionContract(link_.AddContract(contract), false));
    const int row = grid_->selectedRow(), top = grid_->topRow();
    // Read anew for each side, because the first round has already changed the column order.
    const std::uint8_t moved = grid_->PageColumns()[0].FieldId;
    const D2D_RECT_F from = grid_->OptionCellRect(side, 0, 0), to = grid_->OptionCellRect(side, 0, 2);
    // Ten pixels above the first row lies inside the header, where a column is picked up for
    // moving.
    const int y = static_cast<int>(grid_->layout().putRows.top) - 10;
    const int x0 = static_cast<int>((from.left + from.right) / 2), x1 = static_cast<int>((to.left + to.right) / 2);
    grid_->OnMouseDown(MK_LBUTTON, x0, y);
    // A first short move starts the drag before the pointer goes on to the target. Call columns
    // run from the strike column to the left, so their third place lies to the left and the sign
    // is turned.
    grid_->OnMouseMove(MK_LBUTTON, x0 + (side ? 20 : -20), y);
    grid_->OnMouseMove(MK_LBUTTON, x1, y);
    grid_->OnMouseUp(MK_LBUTTON, x1, y);
    Pump();
    EXPECT_EQ(grid_->PageColumns()[2].FieldId, moved);
    EXPECT_EQ(grid_->selectedRow(), row);
    EXPECT_EQ(grid_->topRow(), top);
    EXPECT_EQ(grid_->putSideSelected(), side == 1);
    ASSERT_NE(grid_->GetSelectedContract(), nullptr);
    EXPECT_EQ(grid_->GetSelectedContract()->ContractNo, contract);
    EXPECT_NE(RowOf("1400"), static_cast<int>(ShownStrikes().size()));  // on screen
  }
}

TEST_F(OptionGridTest, ListsShowTheRecordsGbkNames) {
  // ClientLink's exchange and product names are GBK bytes: "郑商所", "白糖".
  link_.AddExchange("ZCE", "\xD6\xA3\xC9\xCC\xCB\xF9");
  link_.AddCommodity("ZCE|O|SR", "\xB0\xD7\xCC\xC7");
  link_.SetCommodityTerms("ZCE|O|SR", 1, 0.5, 1, 10);
  MakeGrid(800, 400);
  grid_->FillCombos();
  quoteboard::ComboItem item;
  ASSERT_TRUE(grid_->combo(0)->GetItem(0, &item));
  // An exchange shows its name followed by its code, a product its name alone. Both are decoded
  // from GBK to wide text.
  EXPECT_EQ(item.text, L"\u90D1\u5546\u6240 ZCE");
  ASSERT_TRUE(grid_->combo(1)->GetItem(0, &item));
  EXPECT_EQ(item.text, L"\u767D\u7CD6");
}

TEST_F(OptionGridTest, ClickOnTheStrikeEdgeBelongsToTheStrikeColumn) {
  OptionHost host;
  MakeGrid(300, 400, false, &host);
  const int y = static_cast<int>(grid_->layout().callRows.top) + 2 * 20 + 5;  // row 2
  grid_->SetSelectedRow(0);
  grid_->OnOptionRowClick(221, y);  // (300 - 8 - 150) / 2 + 150
  // x = 221 still counts as the strike column, and a click there leaves the selection alone; 222
  // is the first pixel of the put side.
  EXPECT_EQ(grid_->selectedRow(), 0);
  grid_->OnOptionRowClick(222, y);
  EXPECT_EQ(grid_->selectedRow(), 2);
  EXPECT_TRUE(grid_->putSideSelected());
  grid_->OnOptionRowClick(10, y + 20);
  EXPECT_EQ(grid_->selectedRow(), 3);
  EXPECT_FALSE(grid_->putSideSelected());
  EXPECT_EQ(grid_->GetSelectedContract()->ContractNo, CallOf(kSr2501, "3050"));
  // This lands on row 12 of a series with six strikes, which clears the selection instead of
  // keeping the last valid row.
  grid_->OnOptionRowClick(10, y + 20 * 10);  // past the last strike
  EXPECT_EQ(grid_->selectedRow(), -1);
}

TEST_F(OptionGridTest, UnderlyingZonesNameTheirQuoteFields) {
  OptionHost host;
  MakeGrid(1400, 400, false, &host);
  PushLast(3010);
  const float x0 = grid_->layout().underlyingBox.left;  // ZCE: the zones start at the box
  const int fields[9] = {4, 112, 113, 11, 12, 3, 5, 6, 1};
  for (int k = 0; k < 9; ++k) {
    // The record is emptied for each zone, so the count of one shows that a click sends a single
    // message. Zones are 90 pixels wide and the click lands 5 pixels inside.
    host.sent.clear();
    grid_->OnUnderlyingClick(static_cast<int>(x0) + 90 * k + 5);
    ASSERT_EQ(host.Texts("LButtonDown").size(), 1u) << k;
    // The page has a last price but neither bid nor ask. Missing prices are sent as empty texts
    // and missing volumes as 0, so a reader of the message must accept both.
    EXPECT_EQ(host.Texts("LButtonDown")[0], "contractid=ZCE|F|SR|2501;field=" + std::to_string(fields[k]) +
                                                ";src=grid;LastP=3010;BidP=;BidV=0;AskP=;AskV=0;");
  }
}

TEST_F(OptionGridTest, StockExchangeNeverPicksTheAdjustedProduct) {
  link_.AddExchange("SSE", "Shanghai Stock");
  link_.SetCommodityTerms("SSE|O|510050A", 4, 0.0001, 1, 10000);
  link_.SetCommodityTerms("SSE|O|510050M", 4, 0.0001, 1, 10000);
  link_.AddSeries("SSE|O|510050A|2501", "SSE|O|510050A");
  link_.AddSeries("SSE|O|510050M|2501", "SSE|O|510050M");
  link_.SetSeriesTerms("SSE|O|510050M|2501", "SSE|T|510050", 30);
  MakeGrid(800, 400);
  quoteboard::ComboBoxCtrl* exchanges = grid_->combo(0);
  // The position is searched by exchange code, since the order of the list is not part of what
  // this case checks.
  int sse = -1;
  for (int i = 0; i < exchanges->ItemCount(); ++i) {
    quoteboard::ComboItem item;
    exchanges->GetItem(i, &item);
    if (std::string(static_cast<korvane::TExchangeEntry*>(item.data)->Info.ExchangeNo) == "SSE") sse = i;
  }
  ASSERT_GE(sse, 0);
  // Choosing the exchange alone has to lead to a series: the product and the series are picked in
  // the same step. The product ending in A comes first by name, so taking the first entry would
  // give the wrong one.
  grid_->OnSelChange(0, sse);
  ASSERT_NE(grid_->series(), nullptr);
  EXPECT_STREQ(grid_->series()->SeriesNo, "SSE|O|510050M|2501");
  // The product list shows the 'M' product only, without its last letter.
  ASSERT_EQ(grid_->combo(1)->ItemCount(), 1);
}

TEST_F(OptionGridTest, StrategyBarOffersNineAndTheRestOnlyThroughMore) {
  shell_.quoteViewFlags = 2;
  MakeGrid(1600, 400, true);
  ShowOnForm(1600, 400);
  ASSERT_EQ(grid_->strategies().size(), 17u);
  std::set<int> reached;
  const int y = static_cast<int>(grid_->layout().strategyBar.top) + 10;
  // Clicks sweep the bar in steps of 7 pixels and collect the strategies reached, which avoids
  // fixed button positions. Nine of the 17 can be reached this way.
  for (int x = 1; x < 1590; x += 7) {
    grid_->OnMouseDown(MK_LBUTTON, x, y);
    reached.insert(grid_->currentStrategy().id);
  }
  EXPECT_EQ(reached, (std::set<int>{16, 0, 4, 5, 1, 10, 8, 11, 9}));
  grid_->SelectStrategyById(2);  // the tenth, as the dialog answers it
  EXPECT_EQ(grid_->currentStrategy().id, 2);
  // An unknown id is ignored, and the strategy chosen before stays.
  grid_->SelectStrategyById(99);
  EXPECT_EQ(grid_->currentStrategy().id, 2);
  vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/quoteboard-option-strategy-grid.png");
}

// ---- Legs ---------------------------------------------------------------------------

TEST_F(OptionGridTest, SameStrikePairTicksBothBoxesOfTheRow) {
  shell_.quoteViewFlags = 2;
  MakeGrid(800, 400, true);
  grid_->SelectStrategyById(10);
  auto& legs = grid_->legSelector();
  // Boxes normally get their rectangles when painted. This grid is on no form, so the case sets
  // one by hand and clicks inside it.
  legs.GetCell(3, quoteboard::kBuyCall).rect = {100, 200, 120, 220};
  grid_->ClickLegBox(3, 110, 210);
  EXPECT_TRUE(legs.GetCell(3, quoteboard::kBuyCall).selected);
  EXPECT_TRUE(legs.GetCell(3, quoteboard::kBuyPut).selected);
}

// A plate without a stored series runs the series step on every page build
// (a resize, the frame's relayout): the legs the user ticked, and the
// defaults once applied, stay for the same series; another series starts
// them afresh.
TEST_F(OptionGridTest, TickedLegsOutlastAPageBuildOfTheSameSeriesButNotAnotherSeries) {
  struct Row {
    int strategy;
    std::vector<std::pair<int, int>> ticks;  // kind, row
  };
  // The ticks are listed by row and then by kind, the order in which ticked() collects them, so
  // the two vectors can be compared directly.
  const Row rows[] = {{16, {{quoteboard::kBuyCall, 2}, {quoteboard::kSellPut, 4}}},  // free
                      {0, {{quoteboard::kBuyCall, 4}}}};  // one leg, moved off its default
  AddSeries(kSr2505, "ZCE|F|SR|2505", {3000, 3100});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.strategy);
    OptionHost host;
    plate_.OptionTarget2 = nullptr;  // the strategy grid's stored series
    MakeGrid(800, 400, true, &host);
    ASSERT_EQ(grid_->series()->SeriesNo, std::string(kSr2501));
    grid_->SelectStrategyById(r.strategy);
    // The price comes before the ticks, so the defaults have already been applied and what follows
    // counts as the user's choice.
    PushLast(3020);  // the defaults
    auto& legs = grid_->legSelector();
    for (const auto& [kind, row] : r.ticks) {
      if (r.strategy == 16) {
        // The free strategy holds several legs, so each tick is toggled on. A strategy with one
        // leg has its tick moved by SelectLeg, which takes the default one off.
        legs.ToggleLeg(kind, row);
      } else {
        legs.SelectLeg(kind, row);
      }
    }
    const auto ticked = [&] {
      std::vector<std::pair<int, int>> out;
      for (int row = 0; row < legs.rowCount(); ++row)
        for (int kind = quoteboard::kBuyCall; kind <= quoteboard::kSellPut; ++kind)
          if (legs.GetCell(row, kind).selected) out.emplace_back(kind, row);
      return out;
    };
    ASSERT_EQ(ticked(), r.ticks);
    // One more announcement after the rebuild proves that the series step really ran again.
    // Without it the legs would survive for the trivial reason that nothing happened.
    const std::size_t announced = host.Texts("OptionSeries").size();
    quoteboard::SetCtrlSize(grid_, 900, 420);
    grid_->RebuildPage();
    EXPECT_EQ(host.Texts("OptionSeries").size(), announced + 1) << "the series is announced again";
    EXPECT_EQ(ticked(), r.ticks) << "the user's legs are lost";
    korvane::StrategyRecord record{};
    grid_->GetStrategyLegs(&record, true);
    EXPECT_EQ(record.Count, static_cast<int>(r.ticks.size()));

    const korvane::TSeriesEntry* other = nullptr;
    ASSERT_EQ(link_.Api()->GetOptionSeries("", kSr2505, &other, 1, false), 1);
    plate_.OptionTarget2 = other;
    // The plate's series is now a different one with two strikes. The old row numbers mean other
    // strikes there or none, so the legs must not be carried over.
    grid_->RefreshOptionRows(false, true);
    ASSERT_EQ(grid_->series(), other);
    EXPECT_NE(ticked(), r.ticks) << "another series starts its legs afresh";
    delete grid_;
    grid_ = nullptr;
  }
}

// The defaults wait for the underlying's first price; a leg the user ticked
// meanwhile, or the order window's positions synchronised, are the user's
// choice and stay when the price comes.
TEST_F(OptionGridTest, LegsChosenBeforeTheUnderlyingsFirstPriceOutlastTheDefaults) {
  for (bool byPositions : {false, true}) {
    SCOPED_TRACE(byPositions ? "positions synchronised" : "a box clicked");
    shell_.quoteViewFlags = 2;
    MakeGrid(800, 400, true);
    auto& legs = grid_->legSelector();
    if (byPositions) {
      // The text gives a count of 1, then one leg: confirmed, contract, S for sell, quantity 1,
      // price type 0 and price 12.5.
      grid_->HandleStrategyCommand(("PosSync&1;Y&" + PutOf(kSr2501, "3050") + "&S&1&0&12.5;").c_str());
    } else {
      legs.GetCell(3, quoteboard::kSellPut).rect = {100, 200, 120, 220};
      grid_->ClickLegBox(3, 110, 210);
    }
    ASSERT_TRUE(legs.GetCell(3, quoteboard::kSellPut).selected);  // 3050
    // This first price is what the waiting defaults react to; they must find that a choice has
    // been made and leave it.
    PushLast(3020);
    EXPECT_TRUE(legs.GetCell(3, quoteboard::kSellPut).selected) << "the defaults replaced the user's leg";
    // A strategy chosen afterwards applies its defaults as before.
    grid_->SelectStrategyById(0);
    EXPECT_FALSE(legs.GetCell(3, quoteboard::kSellPut).selected);
    EXPECT_TRUE(legs.GetCell(3, quoteboard::kBuyCall).selected) << "one strike above the at-the-money 3000";
    delete grid_;
    grid_ = nullptr;
  }
}

TEST(OptionLegRules, RelatedLegsEnableOnlyTheStrikesTheirRelationAllows) {
  quoteboard::OptionLegSelector legs;
  // Ten strikes without contracts are enough, because the rules compare row positions.
  legs.Rebuild(std::vector<quoteboard::LegStrike>(10));
  const auto& catalogue = quoteboard::StrategyCatalogue();
  const auto def = *std::find_if(catalogue.begin(), catalogue.end(), [](const auto& d) { return d.id == 2; });
  ASSERT_EQ(def.relation, 1);
  legs.SelectLeg(def.legA, 5);
  legs.SelectLeg(def.legB, 7);
  // Relation 1 wants leg A on a lower strike than leg B. With A on 5 and B on 7, A may move to
  // rows 0 to 6 and B to rows 6 to 9.
  legs.EnableFor(def, true);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(legs.GetCell(i, def.legA).enabled, i < 7) << i;
    EXPECT_EQ(legs.GetCell(i, def.legB).enabled, i > 5) << i;
  }
  legs.EnableFor(def, false);  // descending strikes: the rule turns round
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(legs.GetCell(i, def.legA).enabled, i > 7) << i;
    EXPECT_EQ(legs.GetCell(i, def.legB).enabled, i < 5) << i;
  }
}

TEST(OptionLegRules, ReversalMovesEachTickToTheOtherDirection) {
  quoteboard::OptionLegSelector legs;
  legs.Rebuild(std::vector<quoteboard::LegStrike>(6));
  legs.ToggleLeg(quoteboard::kBuyCall, 2);
  legs.ToggleLeg(quoteboard::kSellPut, 4);
  // Each tick keeps its row and its call or put side and changes between buy and sell: the bought
  // call on row 2 becomes a sold one, the sold put on row 4 a bought one. The boxes left behind
  // are also disabled.
  legs.SwapDirections(true);
  EXPECT_FALSE(legs.GetCell(2, quoteboard::kBuyCall).selected);
  EXPECT_TRUE(legs.GetCell(2, quoteboard::kSellCall).selected);
  EXPECT_FALSE(legs.GetCell(2, quoteboard::kBuyCall).enabled);
  EXPECT_FALSE(legs.GetCell(4, quoteboard::kSellPut).selected);
  EXPECT_TRUE(legs.GetCell(4, quoteboard::kBuyPut).selected);
  EXPECT_FALSE(legs.GetCell(5, quoteboard::kBuyCall).selected);
  EXPECT_TRUE(legs.GetCell(99, quoteboard::kBuyCall).option == nullptr);  // outside: an empty cell
}

TEST(OptionLegRules, SyncedTextsStopAtTheFirstIncompleteItem) {
  // The header announces three legs, but the third has four of its six parts. Parsing stops there
  // and returns the two complete legs, so the header's count cannot be taken as the size of the
  // result.
  const auto legs = quoteboard::ParseSyncedLegs("PosSync&3;Y&A|B|C&B&2&1&1.5;N&D&S&3&0&2.25;Y&E&B&1");
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_TRUE(legs[0].confirmed);
  EXPECT_STREQ(legs[0].contract, "A|B|C");
  EXPECT_TRUE(legs[0].isBuy);
  EXPECT_EQ(legs[0].quantity, 2);
  EXPECT_EQ(legs[0].priceType, 1);
  EXPECT_FALSE(legs[1].confirmed);
  EXPECT_FALSE(legs[1].isBuy);
  EXPECT_DOUBLE_EQ(legs[1].price, 2.25);
}

TEST_F(OptionGridTest, FreeStrategyHoldsEightLegsAndUnconfirmedLegsWaitForTheirCaller) {
  MakeGrid(800, 400, true);
  auto& legs = grid_->legSelector();
  // Four rows with two legs each reach the limit of eight. From then on a box is enabled just when
  // it is ticked, so legs can be taken off but none added.
  for (int i = 0; i < 4; ++i) {
    legs.ToggleLeg(quoteboard::kBuyCall, i);
    legs.ToggleLeg(quoteboard::kSellPut, i);
  }
  korvane::StrategyRecord record{};
  grid_->GetStrategyLegs(&record, true);
  EXPECT_EQ(record.Count, 8);
  for (int row = 0; row < legs.rowCount(); ++row)
    for (int kind = quoteboard::kBuyCall; kind <= quoteboard::kSellPut; ++kind)
      EXPECT_EQ(legs.GetCell(row, kind).enabled, legs.GetCell(row, kind).selected) << row << " " << kind;

  // The full selection had disabled the remaining boxes, so they are enabled again before new legs
  // are chosen.
  legs.EnableAll();
  legs.ClearSelection();
  legs.ToggleLeg(quoteboard::kBuyCall, 2);  // 3000
  legs.ToggleLeg(quoteboard::kBuyCall, 3);  // 3050
  std::vector<korvane::TOptionRow> rows(6);
  PushRows(rows);
  // The first leg is confirmed with Y, the second is not. With false the record holds the
  // confirmed one alone; with true it holds both, the second with quantity 3 and price 2.5.
  grid_->HandleStrategyCommand(("Sync&2;Y&" + CallOf(kSr2501, "3000") + "&B&2&0&1.5;N&" + CallOf(kSr2501, "3050") +
                                "&B&3&0&2.5").c_str());
  record = {};
  grid_->GetStrategyLegs(&record, false);
  ASSERT_EQ(record.Count, 1);
  EXPECT_STREQ(record.Legs[0].Code, CallOf(kSr2501, "3000").c_str());
  EXPECT_EQ(record.Legs[0].Quantity, 2);
  EXPECT_DOUBLE_EQ(record.Legs[0].Price, 1.5);
  record = {};
  grid_->GetStrategyLegs(&record, true);
  ASSERT_EQ(record.Count, 2);
  EXPECT_EQ(record.Legs[1].Quantity, 3);
  EXPECT_DOUBLE_EQ(record.Legs[1].Price, 2.5);
}

TEST_F(OptionGridTest, OrderTextAndLegRecordOfAFreeBuyCall) {
  OptionHost host;
  MakeGrid(800, 400, true, &host);
  grid_->legSelector().ToggleLeg(quoteboard::kBuyCall, 2);  // strike 3000
  grid_->SendOptionOrder();
  ASSERT_FALSE(host.Texts("OptionOrder").empty());
  EXPECT_EQ(host.Texts("OptionOrder").back(), "TYPE&16;" + CallOf(kSr2501, "3000") + "&B;");

  korvane::StrategyRecord record{};
  grid_->GetStrategyLegs(&record, true);
  // The record is read by byte offset because its layout is shared with other modules. Legs of 133
  // bytes start at 102, with the kind at 0, the strike at 4 and the code at 28 within a leg. Ten
  // of them end at 102 + 10 * 133 = 1432, where the count stands.
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  std::int32_t kind, count;
  double strike;
  std::memcpy(&kind, bytes + 102, 4);
  std::memcpy(&strike, bytes + 106, 8);
  std::memcpy(&count, bytes + 1432, 4);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(strike, 3000);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 130)), CallOf(kSr2501, "3000"));
  EXPECT_EQ(count, 1);
  // The nine unused legs must be zero, so no bytes of an earlier selection are handed on.
  EXPECT_TRUE(std::all_of(bytes + 102 + 133, bytes + 1432, [](unsigned char b) { return b == 0; }));
}

// ---- Commands -----------------------------------------------------------------------

TEST_F(OptionGridTest, ContextMenuItemsInOrder) {
  MakeGrid(800, 400);
  grid_->BuildContextMenu();
  VCMenu* menu = grid_->menu();
  ASSERT_NE(menu, nullptr);
  std::vector<unsigned> ids;
  for (unsigned i = 0; i < menu->GetCount(); ++i) ids.push_back(menu->GetMenuId(static_cast<int>(i)));
  // Separators report the id -1, which is compared here as an unsigned number.
  const unsigned sep = static_cast<unsigned>(-1);
  EXPECT_EQ(ids, (std::vector<unsigned>{94, 44, 65, 43, 74, 42, sep, 0, 32, 33, 22, sep, 21, 31, 73}));
  EXPECT_TRUE(menu->GetSubMenu(4)->GetChecked(0));  // all strikes
  delete grid_;
  grid_ = nullptr;
  MakeGrid(800, 400, true);
  grid_->BuildContextMenu();
  EXPECT_EQ(grid_->menu()->GetMenuId(0), 44u);
  EXPECT_EQ(grid_->menu()->GetMenuId(static_cast<int>(grid_->menu()->GetCount()) - 1), 81u);
}

TEST_F(OptionGridTest, OptionDeskGetsFourteenArgumentsThroughItsStandIn) {
  link_.SetCommodityTerms("ZCE|F|SR", 3, 0.001, 1, 10);
  link_.SetCommodityTerms("ZCE|O|SR", 0, 1, 1, 10);
  {
    // The inner block closes the script before it is started, since Linux refuses to run a file
    // that is still open for writing. The script writes one argument per line, so an empty
    // argument stays visible as an empty line.
    std::ofstream script(folder_ + "/OptionDesk");
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.txt\"\n";
  }
  std::filesystem::permissions(folder_ + "/OptionDesk", std::filesystem::perms::owner_all);
  MakeGrid(800, 400);
  grid_->SetSelectedRow(-1);
  grid_->OpenOptionDesk();
  ASSERT_NE(grid_->optionDesk(), nullptr);
  // The arguments are read after the program has ended; before that the file could be missing or
  // half written.
  ASSERT_TRUE(grid_->optionDesk()->Wait(20000));
  std::ifstream in(folder_ + "/args.txt");
  std::vector<std::string> args;
  for (std::string line; std::getline(in, line);) args.push_back(line);
  EXPECT_EQ(args, (std::vector<std::string>{"F", "1", "1", "0.001", "", "30", "3", "20", "50", "10", "10", "35",
                                            "0.000010", "2052"}));
  // A selected strike with a stored call price; no underlying at all.
  grid_->SetSelectedRow(2);
  std::vector<korvane::TOptionRow> rows(6);
  // The last price is held but 0, so the price argument falls back to field 1 and becomes 42.
  rows[2].Fields[0] = HeldField(0);
  rows[2].Fields[1] = HeldField(42);
  PushRows(rows);
  auto given = grid_->OptionDeskArguments();
  EXPECT_EQ(given[4], "3000");
  EXPECT_EQ(given[9], "42");
  EXPECT_EQ(given[10], "10");
  // Without an underlying there is no price step to take from a commodity, and the argument
  // becomes the fixed 0.0001.
  link_.SetSeriesTerms(kSr2501, "", 30);
  EXPECT_EQ(grid_->OptionDeskArguments()[3], "0.0001");
}

TEST_F(OptionGridTest, CommandTextsParseBeforeMarkingAndResetOnlyWhole) {
  MakeGrid(800, 400, true);
  auto& legs = grid_->legSelector();
  grid_->HandleStrategyCommand(("PosSync&1;Y&" + CallOf(kSr2501, "3000") + "&B&1&0&0").c_str());
  EXPECT_TRUE(legs.GetCell(2, quoteboard::kBuyCall).selected);
  // Only the exact word resets: Reset2 begins with it but leaves the leg ticked. The real Reset
  // also puts the sync mode back to 0.
  grid_->HandleStrategyCommand("Reset2");
  EXPECT_TRUE(legs.GetCell(2, quoteboard::kBuyCall).selected);
  grid_->HandleStrategyCommand("AddTarget");
  EXPECT_EQ(grid_->syncMode(), 1);
  grid_->HandleStrategyCommand("Reset");
  EXPECT_FALSE(legs.HasSelection());
  EXPECT_EQ(grid_->syncMode(), 0);
}

TEST_F(OptionGridTest, SelectContractNearTheEndStopsAtTheLastFullPage) {
  std::vector<int> many;
  for (int i = 0; i < 200; ++i) many.push_back(1000 + 10 * i);
  AddSeries("ZCE|O|SR|2409", "ZCE|F|SR|2409", many);
  MakeGrid(600, 68 + 28 + 20 * 20);
  grid_->SetOptionTarget("ZCE|O|SR|2409");
  const korvane::TStrikeEntry* item = nullptr;
  ASSERT_EQ(link_.Api()->GetOptionContractsByIndex("ZCE|O|SR|2409", 195, &item, 1, true), 1);
  EXPECT_TRUE(grid_->SelectOptionContract(item->Put, true));
  // Row 195 would be the top row if the page simply started at the selection. The last full page
  // of 20 out of 200 rows starts at 180, so the top stops there.
  EXPECT_EQ(grid_->topRow(), 180);
  EXPECT_EQ(grid_->selectedRow(), 195);
  EXPECT_TRUE(grid_->putSideSelected());
  // A futures contract is no option of the chain, so selecting it is refused.
  EXPECT_FALSE(grid_->SelectOptionContract(link_.AddContract("ZCE|F|SR|2501"), true));
}

// ---- Through the facade ---------------------------------------------------------

class OptionZone final : public VLCtrlZone {
 public:
  void SetZoneSize(float, float) override {}
  void OnZoneEvent(void*, int64_t, int64_t) override {}
  // The frame's zone name decides the variant: under this name the facade makes the strategy grid,
  // as the menu check at the end of the case shows.
  const wchar_t* GetZoneName() override { return L"OptionQuote"; }
  VLCtrl* GetCtrl() override { return nullptr; }
};

TEST_F(OptionGridTest, FacadeHandsItsOptionSlotsToTheOptionGrid) {
  PlateInfo* option = quoteboard::PlateManager::Instance().AddPlate("OPTION", L"OPTION", "", true);
  option->IsOption = true;
  for (auto c : {OptColumn(4, 80), OptColumn(19, 80)}) option->Columns[option->ColumnCount++] = c;
  // The plate is also entered in the option class, besides being added to the manager, before the
  // facade is asked to show it.
  quoteboard::PlateManager::Instance().classes()[quoteboard::kClassOption] = {option};
  quoteboard::QuoteBoardFactory factory;
  korvane::QGridCtrlApi* api = factory.CreateGridCtrl();
  ASSERT_NE(api, nullptr);
  OptionZone zone;
  api->SetClient(&zone);
  api->SetRect(0, 0, 800, 400);
  // The series slot gives null as long as the base grid is in place. The option grid comes into
  // being with the plate command below, so the other option slots are tested after it.
  EXPECT_EQ(api->GetOptionSeries(), nullptr);  // the base grid until the option plate shows
  api->PlateCommand(3, "OPTION", "");
  auto* facade = static_cast<quoteboard::QuotationControl*>(api);
  ASSERT_NE(facade->optionGrid(), nullptr);
  ASSERT_NE(api->GetOptionSeries(), nullptr);
  EXPECT_STREQ(api->GetOptionSeries()->SeriesNo, kSr2501);
  api->SetOptionFilterMode(1);
  EXPECT_EQ(api->GetOptionViewMode(), 1);
  api->SetOptionLayout(0);
  EXPECT_FALSE(api->GetOptionLayout());
  std::vector<unsigned char> shortBuffer(100, 0xAB);
  api->GetCallStrikeQuotes(reinterpret_cast<korvane::StrikeInterestRow*>(shortBuffer.data()), 100);
  EXPECT_TRUE(std::all_of(shortBuffer.begin(), shortBuffer.end(), [](unsigned char b) { return b == 0; }));
  api->HandleStrategyCommand("AddTarget");
  EXPECT_EQ(facade->optionGrid()->syncMode(), 1);
  api->SetOptionFilterMode(0);
  const korvane::TContractEntry* put = link_.AddContract(PutOf(kSr2501, "3000"));
  EXPECT_TRUE(api->SelectContract(put, true));
  EXPECT_EQ(api->GetSelectedContract(), put);
  // Opened in an "OptionQuote" frame: the strategy variant's menu.
  facade->optionGrid()->BuildContextMenu();
  EXPECT_EQ(facade->optionGrid()->menu()->GetMenuId(0), 44u);
  delete api->GetCtrl();
  Pump();
}

// ---- Threads ------------------------------------------------------------------------

TEST_F(OptionGridTest, PushesFromClientLinksThreadMeetSwitchesAndTeardown) {
  AddSeries(kSr2505, "ZCE|F|SR|2505", {3000, 3100});
  std::atomic<bool> stop{false};
  std::thread pusher([&] {
    std::vector<korvane::TGridCell> cells(korvane::kGridCells, OptCell(0, 4, 1));
    std::vector<korvane::TOptionRow> rows(6);
    korvane::TOptionPageInfo info{};
    info.Fields[0] = HeldField(3000);
    korvane::TSortRow rank{};
    std::strncpy(rank.ContractNo, CallOf(kSr2501, "3000").c_str(), 100);
    const std::string contract = CallOf(kSr2501, "3000");
    while (!stop) {
      link_.PushQuote([&](korvane::IQuoteDataCenterSpi* spi) {
        // The push may reach receivers that are no grids. The cast finds the grid, whose current
        // page key is needed for its callbacks to accept the data.
        auto* grid = dynamic_cast<quoteboard::GridControl*>(spi);
        if (!grid) return;
        const char* key = grid->pageKey().c_str();
        spi->OnGridCells(key, cells.data(), korvane::kGridCells, true);
        spi->OnOptionCells(key, cells.data(), korvane::kGridCells, false);
        spi->OnOptionRows(key, rows.data(), 6);
        spi->OnOptionPageInfo(key, &info);
        spi->OnPageNotice('7', key, contract.c_str());
        spi->OnGridRows(key, &rank, 1);
      });
    }
  });
  const korvane::TSeriesEntry* second = nullptr;
  link_.Api()->GetOptionSeries("", kSr2505, &second, 1, false);
  // Rounds alternate between the plain and the strategy grid. Inside a round the mode runs through
  // 0 to 4 while series and order change, so pushes meet pages that are being replaced.
  for (int round = 0; round < 6; ++round) {
    MakeGrid(800, 400, round % 2 == 1);
    for (int i = 0; i < 5; ++i) {
      grid_->SetOptionFilterMode(i % 5);
      grid_->SetOptionTarget(i % 2 ? kSr2505 : kSr2501);
      grid_->ToggleOptionLayout();
      Pump();
    }
    // The grid is deleted while the other thread keeps pushing, so its teardown must wait for a
    // running callback and stop further ones. The case proves this by running to its end; the
    // single expectation checks no more than the second series.
    delete grid_;
    grid_ = nullptr;
    Pump();
  }
  // The thread uses locals of this function by reference, so it has to be joined before they go
  // out of scope.
  stop = true;
  pusher.join();
  Pump();
  EXPECT_NE(second, nullptr);
}

// ---- The real OptionDesk ------------------------------------------------------------

// The installed calculator staged in the grid's test installation (its
// linked libraries beside it): the entries it got, as its start log in its
// own folder tells them.
class OptionGridWithOptionDesk : public OptionGridTest {
 protected:
  void SetUp() override {
    OptionGridTest::SetUp();
    namespace fs = std::filesystem;
    const fs::path dist = KORVANE_DIST;
    // The program is copied, not linked, so that its own folder is the test folder and its log is
    // written there. Links are enough for the libraries.
    fs::copy_file(dist / "OptionDesk", fs::path(folder_) / "OptionDesk", fs::copy_options::overwrite_existing);
    for (const char* lib : {"libVornLib.so", "libVornCtrl.so"})
      if (!fs::exists(fs::path(folder_) / lib)) fs::create_symlink(dist / lib, fs::path(folder_) / lib);
    std::error_code ec;
    // A log left by an earlier run would be taken for this start. The error code form is used
    // because a missing file is the normal case.
    fs::remove(fs::path(folder_) / "log" / "OptionDesk.log", ec);
  }
  void TearDown() override {
    // The program is ended first, because its process object is reached through the grid, which
    // the base TearDown deletes.
    EndOptionDesk();
    OptionGridTest::TearDown();
  }
  // Ends a running program, waits up to ten seconds for it and removes its log, so a second start
  // in the same case is read from a new file. It does nothing to a grid that started none.
  void EndOptionDesk() {
    if (grid_ != nullptr && grid_->optionDesk() != nullptr && grid_->optionDesk()->IsRunning()) {
      grid_->optionDesk()->Terminate();
      grid_->optionDesk()->Wait(10000);
    }
    std::error_code ec;
    std::filesystem::remove(folder_ + "/log/OptionDesk.log", ec);
  }
  // The start's log line once the program wrote it; empty if it ended first.
  std::string StartLine() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      // The file is opened again on each round, as it may not exist yet. The loop also ends when
      // the program has stopped, which avoids waiting out the full minute after a failed start.
      std::ifstream in(folder_ + "/log/OptionDesk.log");
      std::string line;
      if (std::getline(in, line) && !in.fail()) return line;
      if (grid_->optionDesk() == nullptr || !grid_->optionDesk()->IsRunning()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
  }
};

TEST_F(OptionGridWithOptionDesk, StartsComputedOnTheSelectedStrikeAlsoWithoutTrades) {
  link_.SetCommodityTerms("ZCE|F|SR", 3, 0.001, 1, 10);
  link_.SetCommodityTerms("ZCE|O|SR", 0, 1, 1, 10);
  MakeGrid(800, 400);
  grid_->SetSelectedRow(2);
  std::vector<korvane::TOptionRow> rows(6);
  // The price entry comes from field 0 of the selected row, so 42 appears as entry 10 and the
  // strike of row 2, 3000, as entry 5.
  rows[2].Fields[0] = HeldField(42);
  PushRows(rows);
  grid_->OpenOptionDesk();
  ASSERT_NE(grid_->optionDesk(), nullptr);
  std::string line = StartLine();
  EXPECT_NE(line.find("OptionDesk started with 14 entries: [1] \"F\" [2] \"1\" [3] \"1\" [4] \"0.001\" "
                      "[5] \"3000\" [6] \"30\" [7] \"3\" [8] \"20\" [9] \"50\" [10] \"42\" [11] \"10\" "
                      "[12] \"35\" [13] \"0.000010\" [14] \"2052\"; all entries taken"),
            std::string::npos)
      << line;
  EXPECT_TRUE(grid_->optionDesk()->IsRunning());
  EndOptionDesk();

  // No trade on the strike: last price and second price both 0.
  rows[2].Fields[0] = HeldField(0);
  rows[2].Fields[1] = HeldField(0);
  PushRows(rows);
  grid_->OpenOptionDesk();
  line = StartLine();
  EXPECT_NE(line.find("entry 10 reads as 0"), std::string::npos) << line;
  EXPECT_NE(line.find("all entries taken"), std::string::npos) << line;
}

TEST_F(OptionGridWithOptionDesk, WithoutASelectedRowTheStrikeIsRefused) {
  link_.SetCommodityTerms("ZCE|F|SR", 3, 0.001, 1, 10);
  MakeGrid(800, 400);
  // Without a selection the strike argument is an empty text. The program logs entry 5 as refused
  // but keeps running, so TearDown has to end it.
  grid_->SetSelectedRow(-1);
  grid_->OpenOptionDesk();
  ASSERT_NE(grid_->optionDesk(), nullptr);
  const std::string line = StartLine();
  EXPECT_NE(line.find("[5] \"\""), std::string::npos) << line;
  EXPECT_NE(line.find("; refused entry 5 \"\""), std::string::npos) << line;
  EXPECT_TRUE(grid_->optionDesk()->IsRunning());  // its message box waits for the user
}

}  // namespace
}  // namespace boardtest
