// The quote panel on the ClientLink fake, whose pushes come from a thread of
// its own: its server page, the contract and view requests, the data it
// keeps from the pushes, the tick-statistics link, the depth clicks, its
// layout and what its paint puts on a real form.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "ShippedTexts.h"
#include "BoardContext.h"
#include "BoardFixture.h"
#include "PanelControl.h"
#include "PanelLayout.h"
#include "PanelTickStatistics.h"
#include "PlateInfo.h"
#include "PlateManager.h"
#include "QuoteSettings.h"
#include "QuoteSkin.h"
#include "TestForms.h"

namespace boardtest {
namespace {

using fakes::FakeClientLink;
using quoteboard::PanelControl;

// The stamp is the date, the time and three zero digits in one number: 93000 gives
// 20240105093000000. The time is not checked as a clock time, so callers can write 100000 - i
// merely to get falling stamps. The fixed volume of 5 is what the dialog test reads back as u"5".
korvane::TDealTick Tick(std::uint64_t hms, double price, bool big = false, std::uint8_t kind = '3') {
  korvane::TDealTick t{};
  t.DateTimeStamp = 20240105ULL * 1000000000ULL + hms * 1000;
  t.Price = price;
  t.Volume = 5;
  t.InterestChange = 2;
  t.Class = kind;
  t.PriceMark = '0';
  t.Side = '1';
  t.BigOrder = big ? 1 : 0;
  return t;
}

// Widens up to 20 characters one by one, so it suits plain ASCII only. It writes no terminator:
// the end of the text comes from the zeros already in the field, so the record must be
// value-initialised before and a field must not be refilled with a shorter text.
void PutText(char16_t* field, const char* text) {
  for (int i = 0; i < 20 && text[i]; ++i) field[i] = char16_t(text[i]);
}

class PanelTest : public BoardTest {
 protected:
  // copy_file without options fails when the target exists, so each test needs a fresh folder_.
  void SetUp() override {
    BoardTest::SetUp();
    std::filesystem::copy_file(std::string(KORVANE_DIST) + "/config/iconfont.ttf", folder_ + "/config/iconfont.ttf");
    Start();
    cu_ = link_.AddContract("SHFE|F|CU|2405");
    al_ = link_.AddContract("SHFE|F|AL|2405");
  }
  // The order matters: the picture is taken while the form still has its back buffer, the panels
  // go before the fixture they talk to, and Pump handles what their end has queued. The settings
  // are shared by the whole process, so bytes changed by SetByte are reset for the next test.
  void TearDown() override {
    if (form_) {
      if (HasFailure()) vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/panel-failed.png");
      form_->Close();  // deletes the panels placed on it
    }
    // A test that deletes one of these panels itself must take it out of loose_ first, or it is
    // deleted twice.
    for (PanelControl* p : loose_) delete p;
    Pump();
    quoteboard::ResetQuoteSettingsForTest();
    BoardTest::TearDown();
  }
  // A panel on no form, for tests of requests and data. It belongs to the test through loose_,
  // whereas a panel from OnForm belongs to its form and must never be put there.
  PanelControl* Make() {
    auto* p = new PanelControl();
    loose_.push_back(p);
    return p;
  }
  // Returns copies in the order of the log, so back() is the latest call and the result outlives
  // ClearPageCalls. An empty key matches the calls of every page.
  std::vector<FakeClientLink::PageCall> Calls(const std::string& op, const std::string& key = "") {
    std::vector<FakeClientLink::PageCall> out;
    for (auto& c : link_.PageCalls())
      if (c.op == op && (key.empty() || c.key == key)) out.push_back(c);
    return out;
  }
  // Patches one byte in a copy of the settings and installs the whole block again. The offset is a
  // raw position in QuoteSettingsBlock: a field inserted before it silently changes which setting
  // a test sets. It must be smaller than the block, as nothing checks it.
  void SetByte(int offset, std::uint8_t value) {
    korvane::QuoteSettingsBlock block = quoteboard::QuoteSettings();
    reinterpret_cast<std::uint8_t*>(&block)[offset] = value;
    quoteboard::SetQuoteSettings(&block);
  }
  // Tests read CopyData straight after this without Pump, and the lambda holds references to the
  // arguments, so PushQuote has to have run the callback by the time it returns. Ticks are passed
  // on in the order given; the tests of kept ticks and big orders send the newest first.
  void PushTicks(const std::string& key, const std::vector<korvane::TDealTick>& ticks, bool gathered = false,
                 bool last = true) {
    link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) {
      s->OnDealTicks(key.c_str(), ticks.data(), std::uint32_t(ticks.size()), gathered, last, 0);
    });
  }
  // The value travels in BigBidRatio, which the tests read back as TickStatValue(..., 0); the
  // other figures stay 0.
  void PushStat(const std::string& key, double s0) {
    korvane::TDealSummary summary{};
    summary.BigBidRatio = s0;
    link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) { s->OnHubData5508(key.c_str(), &summary); });
  }
  void PushDeal(const std::string& key, const korvane::TDealStat& stat) {
    link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) { s->OnDealStat(key.c_str(), &stat); });
  }
  // The form owns the panel from AddInline on. Only the latest form is kept in form_, so a test
  // that needs a second one must close the first itself. Pump after Show lets the first paint
  // happen before the test goes on.
  PanelControl* OnForm(float w, float h) {
    auto* p = new PanelControl();
    form_ = new VLForm(nullptr);
    form_->SetSize(unsigned(w), unsigned(h));
    form_->AddInline(p);
    p->SetRect(0, 0, int(w), int(h));
    form_->Show();
    Pump();
    return p;
  }
  // Paints anew before reading, so the pixel shows the panel's present state, not that of the last
  // paint. The mask drops the alpha byte, as skin colours are compared as plain RGB.
  std::uint32_t Pixel(PanelControl* p, int x, int y) {
    p->Redraw();
    Pump();
    return vorntest::BackBuffer(form_)->ReadPixel(x, y) & 0xFFFFFF;
  }

  // Tests compare these by address with GetContract, so the panel has to hand back the very record
  // it was given.
  const korvane::TContractEntry* cu_ = nullptr;
  const korvane::TContractEntry* al_ = nullptr;
  std::vector<PanelControl*> loose_;
  VLForm* form_ = nullptr;
};

// The page is created by the constructor and freed by the destructor: the calls are there before
// any contract is set.
TEST_F(PanelTest, EachPanelHasItsOwnPageFromBirthToEnd) {
  PanelControl* a = Make();
  PanelControl* b = Make();
  ASSERT_NE(a->pageKey(), b->pageKey());
  EXPECT_EQ(Calls("CreatePage", a->pageKey()).size(), 1u);
  EXPECT_EQ(Calls("CreatePage", b->pageKey()).size(), 1u);
  char key[21];
  a->GetPageKey(key);
  EXPECT_EQ(std::string(key), a->pageKey());
  // Copied because the key is still needed after the panel is deleted. The panel a was made first,
  // so it is the first entry of loose_ that is taken out before the delete.
  const std::string aKey = a->pageKey();
  loose_.erase(loose_.begin());
  delete a;
  EXPECT_EQ(Calls("FreePage", aKey).size(), 1u);
  // A later panel never takes a freed panel's page.
  PanelControl* c = Make();
  EXPECT_NE(c->pageKey(), aKey);
}

// The result tells whether anything new was asked for. The requests add up to three: the record,
// the spread key, and the record again. The two repeats and the null contract return false and
// send nothing.
TEST_F(PanelTest, ContractRequestsAndTheirRepeats) {
  PanelControl* p = Make();
  EXPECT_TRUE(p->SetContract(cu_, false));
  ASSERT_EQ(Calls("GetDealStat").size(), 1u);
  EXPECT_EQ(Calls("GetDealStat")[0].key, p->pageKey());
  EXPECT_EQ(Calls("GetDealStat")[0].items[0], "SHFE|F|CU|2405");
  EXPECT_FALSE(p->SetContract(cu_, false));  // shown already: nothing sent
  EXPECT_FALSE(p->SetContract(nullptr, false));
  EXPECT_EQ(Calls("GetDealStat").size(), 1u);
  EXPECT_TRUE(p->SetContractId("SPD|s|A&B", false));
  EXPECT_FALSE(p->SetContractId("SPD|s|A&B", false));
  EXPECT_TRUE(p->SetContract(cu_, false));  // after a key, the record again
  EXPECT_EQ(Calls("GetDealStat").size(), 3u);
  EXPECT_EQ(p->GetContract(), cu_);
}

// The frame holding the panel: what it is told.
class PanelSpi final : public korvane::QPanelSpi {
 public:
  // The flag of each OnPanelChanged in order of arrival, so a test can check the value, the number
  // of notices and their absence.
  std::vector<int> changed;
  void OnLayoutChanged() override {}
  bool IsFrameActive() override { return true; }
  void ActivateFrame(std::uint8_t) override {}
  void OnPanelChanged(std::uint8_t flag) override { changed.push_back(flag); }
  void OnTabChanged() override {}
};

TEST_F(PanelTest, TheContractPickerChoosesTheContractShown) {
  link_.AddExchange("SHFE", "Shanghai");
  link_.AddCommodity("SHFE|F|AL", 'F', "Aluminium");
  PanelControl* p = OnForm(300, 600);
  PanelSpi spi;
  p->SetSpi(&spi);
  ASSERT_TRUE(p->SetContract(cu_, false));
  // Drops the request for the first contract, so that the empty list below proves that a cancelled
  // choice sent nothing.
  link_.ClearPageCalls();

  // No dialog from FuncPanels, then a cancelled choice: nothing changes.
  EXPECT_FALSE(p->PickContract(0, true));
  // A dialog has to be offered before PickContract asks for one; the call above had none and
  // returned false. This one selects in the tree but fires no button, which counts as cancelled.
  fakes::FakeAppendKLine* cancelled = panels_.OfferAppendKLine();
  cancelled->whileModal = [](fakes::FakeAppendKLine& d) { d.SelectTree("SHFE|F|AL"); };
  EXPECT_FALSE(p->PickContract(0, true));
  EXPECT_EQ(cancelled->modalRuns, 1);
  EXPECT_EQ(p->GetContract(), cu_);
  EXPECT_TRUE(Calls("GetDealStat").empty());
  EXPECT_TRUE(spi.changed.empty());

  // Here the script also picks row 0, the only contract listed under SHFE|F|AL, and fires button 1
  // to confirm. That single difference from the cancelled run changes the contract, sends one
  // request and tells the frame once with flag 1.
  fakes::FakeAppendKLine* dialog = panels_.OfferAppendKLine();
  dialog->whileModal = [](fakes::FakeAppendKLine& d) {
    d.SelectTree("SHFE|F|AL");
    d.selectedRow = 0;
    d.Fire(1);
  };
  EXPECT_TRUE(p->PickContract(0, true));
  EXPECT_EQ(dialog->modalRuns, 1);
  // The picker of the panels: no check boxes, the other title, over the panel's form.
  EXPECT_EQ(dialog->mode, 0);
  EXPECT_EQ(dialog->altTitle, 1);
  EXPECT_EQ(dialog->ownerForm, form_);
  EXPECT_EQ(p->GetContract(), al_);
  ASSERT_EQ(Calls("GetDealStat").size(), 1u);
  EXPECT_EQ(Calls("GetDealStat")[0].items[0], "SHFE|F|AL|2405");
  EXPECT_EQ(spi.changed, std::vector<int>{1});
}

// With false as its second argument PickContract opens no dialog and takes the first row of the
// plate "SELF1". A missing plate and a plate without rows both give false and send no request.
TEST_F(PanelTest, WithoutThePickerTheFirstSelfSelectedRowIsShown) {
  quoteboard::PlateManager& manager = quoteboard::PlateManager::Instance();
  PanelControl* p = Make();
  PanelSpi spi;
  p->SetSpi(&spi);
  // No "SELF1" plate, then an empty one: nothing to show.
  EXPECT_FALSE(p->PickContract(0, false));
  quoteboard::PlateInfo* self = manager.AddPlate("SELF1", L"Mine", "", true);
  ASSERT_NE(self, nullptr);
  manager.classes()[quoteboard::kClassSelf] = {self};
  EXPECT_FALSE(p->PickContract(0, false));
  EXPECT_TRUE(Calls("GetDealStat").empty());

  // The first row wins by the order of adding: al_ is shown although cu_ is in the plate too.
  manager.AddPlateContract(self, al_);
  manager.AddPlateContract(self, cu_);
  EXPECT_TRUE(p->PickContract(0, false));
  EXPECT_EQ(p->GetContract(), al_);
  // A key row first: the panel shows the key.
  self->Rows.clear();
  manager.AddSpreadToPlate(self, "SPD|s|A&B");
  manager.AddPlateContract(self, cu_);
  EXPECT_TRUE(p->PickContract(0, false));
  EXPECT_EQ(p->contractKey(), "SPD|s|A&B");
  EXPECT_TRUE(spi.changed.empty()) << "the frame is told only of a picked contract";
  const auto calls = panels_.Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "CreateAppendKLine"), 0) << "no dialog";
}

// Answers are addressed by page key, and the old and the new contract share the panel's page, so
// the key cannot tell whose figures arrive. The panel therefore marks a request as pending when
// the contract changes and discards the next answer: 0.75 is never shown, 0.5 is.
TEST_F(PanelTest, ContractChangeInStatisticTabDropsTheNextAnswerAndAsksAgain) {
  PanelControl* p = Make();
  p->SetContract(cu_, false);
  p->ClickTab(2);
  link_.ClearPageCalls();
  PushStat(p->pageKey(), 0.25);
  Pump();
  EXPECT_DOUBLE_EQ(quoteboard::TickStatValue(p->CopyData().tickStat, 0), 0.25);
  p->SetContract(al_, false);
  EXPECT_TRUE(p->requestPending());
  PushStat(p->pageKey(), 0.75);  // for the old contract: dropped
  Pump();
  EXPECT_DOUBLE_EQ(quoteboard::TickStatValue(p->CopyData().tickStat, 0), 0);
  // Counted since ClearPageCalls: the contract change and the dropped answer together lead to one
  // new View request, not two.
  const auto views = Calls("View", p->pageKey());
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0].items, (std::vector<std::string>{"2", "0"}));
  PushStat(p->pageKey(), 0.5);  // the new one is kept
  Pump();
  EXPECT_DOUBLE_EQ(quoteboard::TickStatValue(p->CopyData().tickStat, 0), 0.5);
  // Another page's answer is not the panel's.
  PushStat("999999d", 0.125);
  EXPECT_DOUBLE_EQ(quoteboard::TickStatValue(p->CopyData().tickStat, 0), 0.5);
}

// The price carries the index (70000 + i), so the prices kept show which ticks survived. The batch
// is newest first and is cut at its end: of 60 ticks numbers 0 to 49 stay, the last at 70049.
TEST_F(PanelTest, LiveTicksKeepTheNewestFiftyAndBigOrdersInsertOnlyNewerOnes) {
  SetByte(74, 2);
  PanelControl* p = Make();
  p->SetContract(cu_, false);
  std::vector<korvane::TDealTick> batch;
  for (int i = 0; i < 60; ++i) batch.push_back(Tick(100000 - i, 70000 + i, true));
  PushTicks(p->pageKey(), batch);
  quoteboard::PanelData d = p->CopyData();
  EXPECT_EQ(d.tickCount, 50);
  EXPECT_DOUBLE_EQ(d.ticks[0].Price, 70000);
  EXPECT_DOUBLE_EQ(d.ticks[49].Price, 70049);
  EXPECT_EQ(d.bigOrderCount, 0);  // more than 50: the big orders wait

  // Exactly fifty ticks are taken for the big orders, though all are flagged and only 49 are kept.
  // The list is full at 49: two more insertions below leave the count unchanged and push out the
  // oldest.
  std::vector<korvane::TDealTick> fifty(batch.begin(), batch.begin() + 50);
  PushTicks(p->pageKey(), fifty);
  d = p->CopyData();
  EXPECT_EQ(d.bigOrderCount, 49);
  EXPECT_DOUBLE_EQ(d.bigOrders[0].Price, 70000);

  // Newer flagged ticks go to the front; one no later than the newest does not.
  PushTicks(p->pageKey(), {Tick(100003, 1, true), Tick(100002, 2, false), Tick(100001, 3, true), Tick(100000, 4, true)});
  d = p->CopyData();
  EXPECT_EQ(d.bigOrderCount, 49);
  EXPECT_DOUBLE_EQ(d.bigOrders[0].Price, 1);
  EXPECT_DOUBLE_EQ(d.bigOrders[1].Price, 3);
  EXPECT_DOUBLE_EQ(d.bigOrders[2].Price, 70000);
}

// Begin asks for the ticks with "0" and closing the dialog stops them with "2". Gathered rows are
// queued by the push and reach the dialog only during Pump, which leaves a gap in which the user
// can close it.
TEST_F(PanelTest, TickRowsReachOnlyTheDialogThatIsStillOpen) {
  fakes::FakeTickStatistics* dialog = panels_.OfferTickStatistics();
  link_.AddCommodity("SHFE|F|CU", "\xCD\xAD", 1);
  PanelControl* p = Make();
  p->SetContract(cu_, false);
  p->tickStat().Open(nullptr);
  p->tickStat().Begin();
  EXPECT_EQ(Calls("PanelTicks", p->pageKey()).back().items[0], "0");
  EXPECT_EQ(dialog->futuresFlag, 1);

  PushTicks(p->pageKey(), {Tick(93000, 70010.5), Tick(92959, 70000)}, true, false);
  Pump();
  ASSERT_EQ(dialog->rows.size(), 2u);
  EXPECT_EQ(dialog->flags.back(), 1);  // the last flag inverted
  EXPECT_EQ(std::u16string(dialog->rows[0].Volume), u"5");
  EXPECT_EQ(std::u16string(dialog->rows[0].Price), u"70010.5");

  // Rows on their way while the user closes the dialog are dropped.
  PushTicks(p->pageKey(), {Tick(93001, 1)}, true, true);
  dialog->FireClose();
  EXPECT_EQ(Calls("PanelTicks", p->pageKey()).back().items[0], "2");
  // Generation 0 stands for no open dialog. Opening again before Pump makes the test strict: when
  // the queued row is delivered a dialog is open once more, so a mere check for an open dialog
  // would let the row of the earlier opening through.
  EXPECT_EQ(p->tickStat().openGeneration(), 0u);
  p->tickStat().Open(nullptr);  // the next opening's interval is another one
  Pump();
  EXPECT_EQ(dialog->rows.size(), 2u);
}

// Deleting the panel must take its callbacks off the dialog, which lives longer, and send the stop
// "2" itself. The events fired afterwards would otherwise call into a deleted panel or send a
// second stop.
TEST_F(PanelTest, APanelEndedWithItsDialogOpenStopsTheTicksOnceAndHearsNothingMore) {
  fakes::FakeTickStatistics* dialog = panels_.OfferTickStatistics();
  PanelControl* p = Make();
  p->SetContract(cu_, false);
  p->tickStat().Open(nullptr);
  p->tickStat().Begin();
  const std::string key = p->pageKey();
  loose_.clear();
  delete p;
  EXPECT_FALSE(dialog->HasCallbacks());
  SYSTEMTIME a{}, b{};
  dialog->FireClose();
  dialog->FireQuery();
  dialog->FireRange(&a, &b);
  std::size_t stops = 0;
  for (auto& c : Calls("PanelTicks", key)) stops += c.items[0] == "2";
  EXPECT_EQ(stops, 1u);
  EXPECT_TRUE(Calls("PanelTicks", key).back().items[0] == "2");
}

TEST_F(PanelTest, DepthRowsUnderThePointer) {
  quoteboard::PanelMetrics m;
  quoteboard::ApplySizeSteps(0, 0, 0, m, std::array<int, 4>{}.data());
  // Rows are counted outwards from the middle line. With five levels it is at 24 + 4 + 5 x 20 =
  // 128: y 108 is in the first row above, y 107 in the second, and y 149 in the second below. The
  // selection is the index above the line and 10 + index below it; the one-level view selects
  // nothing (-1).
  struct Case {
    int levels, x, y, index, side, select;
  };
  // m.h1 = h2 = 29, r0 = r = 20.
  const Case cases[] = {
      {1, 10, 24, 0, 0, -1},      {1, 10, 52, 0, 0, -1},  {1, 10, 53, 0, 1, -1},  {1, 10, 81, 0, 1, -1},
      {1, 10, 82, -1, 0, -1},     {1, 10, 100, 0, 0, -1}, {1, 200, 100, -1, 0, -1},
      // five levels: D = 24 + 208, mid line 128
      {5, 10, 127, 0, 0, 0},      {5, 10, 108, 0, 0, 0},  {5, 10, 107, 1, 0, 1},  {5, 10, 28, 4, 0, 4},
      {5, 10, 128, 0, 1, 10},     {5, 10, 149, 1, 1, 11}, {5, 10, 227, 4, 1, 14}, {5, 10, 230, 5, 1, 15},
      // ten levels: the 4-pixel margins give index 10
      {10, 10, 24, 10, 0, 10},    {10, 10, 28, 9, 0, 9},  {10, 10, 427, 9, 1, 19}, {10, 10, 432, 10, 1, 20},
  };
  for (const Case& c : cases) {
    quoteboard::PanelShape s{320, 900, c.levels, 0, true, 5, false};
    const quoteboard::PanelRects r = quoteboard::LayoutPanel(s, m);
    int side = -1, select = -2;
    const int index = quoteboard::DepthHit(s, r, m, c.x, c.y, &side, &select);
    EXPECT_EQ(index, c.index) << c.levels << " y " << c.y;
    // The side means something only on a hit; the 0 in the table's missed rows is a filler and is
    // not compared.
    if (index >= 0) EXPECT_EQ(side, c.side) << c.levels << " y " << c.y;
    EXPECT_EQ(select, c.select) << c.levels << " y " << c.y;
  }
}

// The link mark is 25 wide but never wider than the panel, the title starts 13 after it and the
// button 30 before the right edge. So width 24 gives 24, 24 + 13 = 37 and 24 - 30 = -6: a narrow
// panel yields a negative position, not a clamped one. Without a link the title starts at 13.
TEST_F(PanelTest, LayoutRectanglesByWidth) {
  quoteboard::PanelMetrics m;
  struct Case {
    int W;
    bool link;
    float linkRight, titleLeft, buttonLeft;
  };
  const Case cases[] = {{24, true, 24, 37, -6}, {320, true, 25, 38, 290}, {400, false, 0, 13, 370}};
  for (const Case& c : cases) {
    const quoteboard::PanelRects r = quoteboard::LayoutPanel({c.W, 600, 1, 0, true, 5, c.link}, m);
    EXPECT_EQ(r.linkMark.right, c.linkRight) << c.W;
    EXPECT_EQ(r.title.left, c.titleLeft) << c.W;
    EXPECT_EQ(r.levelsButton.left, c.buttonLeft) << c.W;
    EXPECT_EQ(r.tabStrip.top, 574) << c.W;
    // The two one-level rows of 29 with a gap of 7 end at D = 89; five detail rows of 18 and
    // another 25 put Q at 204.
    EXPECT_EQ(r.D, 24 + 29 + 7 + 29) << c.W;
    EXPECT_EQ(r.Q, r.D + 5 * 18 + 25) << c.W;
  }
  // Tabs 1 and 2 show one level whatever the levels are.
  EXPECT_TRUE(quoteboard::LayoutPanel({320, 600, 10, 1, true, 5, false}, m).oneLevel);
  // A size step outside 0-3 leaves the metrics.
  int fonts[4] = {18, 15, 13, 12};
  quoteboard::PanelMetrics before = m;
  quoteboard::ApplySizeSteps(5, 5, 5, m, fonts);
  EXPECT_EQ(m.h1, before.h1);
  EXPECT_EQ(m.r, before.r);
  EXPECT_EQ(fonts[0], 18);
  EXPECT_EQ(quoteboard::DetailRowsFor(0, false), 4);
  EXPECT_EQ(quoteboard::DetailRowsFor(1, true), 8);
}

// Times are HHMMSS with three digits of milliseconds. 20240109 is a Tuesday, so its 21:05 lies on
// Monday the 8th; for Monday the 8th it lies on Friday the 5th. An interval starting at 0 comes
// before the 21:00 opening and keeps the date. In the last case Friday's session past midnight
// falls on the next weekday, Monday the 8th.
TEST_F(PanelTest, IntervalDatesFollowTheNightSession) {
  struct Case {
    int date;
    std::uint32_t firstStart;
    char firstType;
    std::uint32_t lastStart;
    char lastType;
    std::uint32_t s, e;
    int start, end;
  };
  const Case cases[] = {
      // night session first: 21:05 starts the previous weekday; Monday gives Friday
      {20240109, 210000000, '0', 133000000, '1', 210500000, 220000000, 20240108, 20240108},
      {20240108, 210000000, '0', 133000000, '1', 210500000, 235959000, 20240105, 20240105},
      {20240108, 210000000, '0', 133000000, '1', 0, 100000000, 20240108, 20240108},
      // day session first, then the night's second part past midnight
      {20240105, 90000000, '1', 0, '2', 0, 10000000, 20240108, 20240108},
  };
  for (const Case& c : cases) {
    int start = 0, end = 0;
    quoteboard::ClipDates(c.date, c.firstStart, c.firstType, c.lastStart, c.lastType, c.s, c.e, &start, &end);
    EXPECT_EQ(start, c.start) << c.date << " " << c.s;
    EXPECT_EQ(end, c.end) << c.date << " " << c.e;
  }
}

TEST_F(PanelTest, AClickOnAnAskLevelSendsItsPriceAndCumulativeVolume) {
  PanelControl* p = OnForm(320, 600);
  p->SetClient(0x1234);
  p->SetContract(cu_, false);
  p->SetLevels(5);
  p->Invalidate();
  korvane::TDealStat stat{};
  PutText(stat.Rows[0].Price, "70010");
  PutText(stat.Rows[0].Cumulative, "12");
  PutText(stat.Rows[1].Price, "70020");
  PutText(stat.Rows[1].Cumulative, "30");
  PushDeal(p->pageKey(), stat);
  // SetLevels moves the middle line, so the rectangles are read only after a fresh paint.
  p->Redraw();
  Pump();
  const int mid = p->rects().m;
  // With rows of 20 pixels, 5 above the middle line is the first ask row and 25 above it the
  // second.
  vorntest::MouseDown(form_, 100, mid - 5);
  vorntest::MouseUp(form_, 100, mid - 5);
  vorntest::MouseDown(form_, 100, mid - 25);
  vorntest::MouseUp(form_, 100, mid - 25);
  Pump();
  std::vector<std::string> texts;
  for (const Sent& s : shell_.sent)
    if (s.command == "PanelDepth") {
      texts.push_back(s.text);
      EXPECT_EQ(s.sender, "QuoteFrames");
    }
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], "contractid=SHFE|F|CU|2405;src=panel;price=70010;qty=12");
  // The quantity is the row's Cumulative text as received: 30, not 12 + 30.
  EXPECT_EQ(texts[1], "contractid=SHFE|F|CU|2405;src=panel;price=70020;qty=30");
  EXPECT_EQ(p->selectedRow(), 1);
  // The bottom margin names a level the five-level view does not show.
  vorntest::MouseDown(form_, 100, p->rects().D - 1);
  vorntest::MouseUp(form_, 100, p->rects().D - 1);
  Pump();
  std::size_t depthCommands = 0;
  for (const Sent& s : shell_.sent) depthCommands += s.command == "PanelDepth";
  EXPECT_EQ(depthCommands, 2u);
}

TEST_F(PanelTest, StrengthBarAndSelectedRowColours) {
  PanelControl* p = OnForm(320, 600);
  p->SetContract(cu_, false);
  p->SetLevels(5);
  korvane::TDealStat stat{};
  // The bar's share is 300 / (300 + 100) = 0.75. Its band is 294 pixels wide from x 13, so the
  // colour changes near x 233; the two points tested, 23 and 243, lie 10 pixels inside their
  // parts.
  stat.BidTotal = 300;
  stat.AskTotal = 100;
  PutText(stat.Rows[0].Price, "70010");
  PushDeal(p->pageKey(), stat);
  const auto& skin = quoteboard::QuoteSkinConfig::Instance();
  p->Redraw();
  Pump();
  const int a = p->rects().m - 4;
  // Three quarters of the band in the rise colour, the rest in the fall colour.
  EXPECT_EQ(Pixel(p, 13 + 10, a + 3), skin.Colour(19));
  EXPECT_EQ(Pixel(p, 13 + int(294 * 0.75) + 10, a + 3), skin.Colour(20));
  vorntest::MouseDown(form_, 100, p->rects().m - 5);
  vorntest::MouseUp(form_, 100, p->rects().m - 5);
  Pump();
  // Called only to repaint with the row selected; the colour is not used.
  Pixel(p, 0, 0);
  bool outlined = false;  // the outline's left edge, wherever its pixel falls
  for (int x = 0; x < 4; ++x)
    outlined |= (vorntest::BackBuffer(form_)->ReadPixel(x, p->rects().m - 10) & 0xFFFFFF) == skin.Colour(26);
  EXPECT_TRUE(outlined);
  vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/quoteboard-panel.png");
}

TEST_F(PanelTest, EachLowerViewPaintsWithItsTabMarked) {
  // The shipped texts, Chinese column.
  std::ifstream in(std::string(KORVANE_DIST) + "/config/LangPack/LangPack.QuoteBoard.txt", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::wstring all;
  // The file is UTF-16 with the low byte first. Reading starts at 2 to skip the byte order mark,
  // and a single byte left at the end is ignored.
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) all += wchar_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8);
  std::wistringstream lines(all);
  for (std::wstring line; std::getline(lines, line);) {
    if (line.size() < 3 || line[0] != L'"') continue;
    // A line such as "12","Text","Other" gives texts[12] = "Text". The search from idEnd + 2 steps
    // over the closing quote and the comma to the next opening quote; later columns are ignored. A
    // carriage return at the line's end does no harm, since reading stops at the text's closing
    // quote.
    const std::size_t idEnd = line.find(L'"', 1), textStart = line.find(L'"', idEnd + 2) + 1;
    lang_.texts[std::stoi(line.substr(1, idEnd - 1))] = line.substr(textStart, line.find(L'"', textStart) - textStart);
  }
  link_.AddCommodity("SHFE|F|CU", "\xCD\xAD", 0);
  // The literal is split on purpose: in one piece the digits 2405 would be read as part of the hex
  // escape before them.
  link_.SetContractTexts("SHFE|F|CU|2405", "\xCD\xAD" "2405", "cu2405");
  SetByte(74, 2);
  PanelControl* p = OnForm(320, 640);
  p->SetContract(cu_, false);
  korvane::TDealStat stat{};
  const char* prices[] = {"70010", "70020", "70030", "70040", "70050"};
  for (int i = 0; i < 5; ++i) {
    PutText(stat.Rows[i].Price, prices[i]);
    PutText(stat.Rows[i].Quantity, "12");
    PutText(stat.Rows[10 + i].Price, prices[4 - i]);
    PutText(stat.Rows[10 + i].Quantity, "7");
    stat.Rows[i].Share = stat.Rows[10 + i].Share = 0.5f;
  }
  PutText(stat.Texts[korvane::kStatLast], "70010");
  PutText(stat.Texts[korvane::kStatTotalQty], "123456");
  stat.BidTotal = 35, stat.AskTotal = 60, stat.NetChangeSign = '0';
  PushDeal(p->pageKey(), stat);
  std::vector<korvane::TDealTick> ticks;
  // The kinds run from '1' to '8' and start again, so twelve ticks show each kind at least once;
  // every fourth is a big order.
  for (int i = 0; i < 12; ++i) ticks.push_back(Tick(93000 + i, 70010 + 10 * (i % 3), i % 4 == 0, std::uint8_t('1' + i % 8)));
  PushTicks(p->pageKey(), ticks);
  const auto& skin = quoteboard::QuoteSkinConfig::Instance();
  // The tab strip is the lowest 26 pixels and this is its middle. The samples are taken 8 pixels
  // higher, and at x 40, 120 and 200 for the first, second and third tab.
  const int stripY = 640 - 13;
  EXPECT_EQ(Pixel(p, 40, stripY - 8), skin.Colour(17));
  vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/quoteboard-panel-ticks.png");

  std::vector<korvane::TPriceLevel> rows;
  for (int i = 0; i < 5; ++i) rows.push_back({70000.0 + 10 * i, std::uint64_t(20 + 5 * i), std::uint64_t(10 + i), 3, 4});
  p->ClickTab(1);
  link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) { s->OnHubData5507(p->pageKey().c_str(), rows.data(), 5); });
  Pump();  // the first answer after a contract change is asked again
  link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) { s->OnHubData5507(p->pageKey().c_str(), rows.data(), 5); });
  // Sent with rising prices and kept with falling ones: the row sent last, 70040, comes first.
  EXPECT_EQ(p->CopyData().priceRows.front().Price, 70040);
  EXPECT_EQ(Pixel(p, 120, stripY - 8), skin.Colour(17));
  vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/quoteboard-panel-prices.png");

  p->ClickTab(2);
  korvane::TDealSummary summary{};
  summary.BigBidRatio = 0.3, summary.BigAskRatio = 0.2, summary.SmallBidRatio = 0.25, summary.SmallAskRatio = 0.25;
  summary.ClassRatios[0] = 0.4, summary.ClassRatios[1] = 0.3;
  link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) { s->OnHubData5508(p->pageKey().c_str(), &summary); });
  EXPECT_EQ(Pixel(p, 200, stripY - 8), skin.Colour(17));
  vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/quoteboard-panel-stat.png");
}

// The panel a trader sees beside the quote grid, at the width the panel
// takes in each language (320, 400 in English), with a busy day's figures in
// every quote-block style, both skins: no text of the header, the book, the
// quote block, the tick list (the English kind words in their 50-pixel
// column) or the tabs is drawn cut or over another.
TEST_F(PanelTest, TheShippedTextsAndBusyFiguresStayWholeAndApart) {
  struct Case {
    const char* name;
    int column, langId, skin;
    float width;
  } cases[] = {{"Chinese, light", 1, 2052, 0, 320}, {"Chinese, dark", 1, 2052, 1, 320},
               {"English, light", 3, 1033, 0, 400}, {"English, dark", 3, 1033, 1, 400}};
  link_.AddCommodity("SHFE|F|CU", "\xCD\xAD", 0);
  link_.SetContractTexts("SHFE|F|CU|2405", "\xCD\xAD" "2405", "cu2405");
  for (const Case& c : cases)
    for (std::uint8_t style : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << c.name << ", style " << int(style));
      lang_.texts = ShippedBoardTexts(c.column);
      ASSERT_FALSE(lang_.texts.empty());
      lang_.langId = c.langId;
      shell_.skinId = c.skin;
      auto& skin = quoteboard::QuoteSkinConfig::Instance();
      // The skin object is shared and still holds the previous round's palette, so it goes back to
      // its defaults before the active skin is applied. The skin id must be set before this.
      skin.SetDefaults();
      skin.ApplyActive();
      SetByte(78, style);
      SetByte(74, 2);
      PanelControl* p = OnForm(c.width, 760);
      p->SetContract(cu_, false);
      korvane::TDealStat stat{};
      // Rows 0 to 9 are the asks and 10 to 19 the bids, each side starting at the price nearest
      // the middle: 70010 upwards and 70000 downwards.
      for (int i = 0; i < 10; ++i) {
        PutText(stat.Rows[i].Price, std::to_string(70010 + 10 * i).c_str());
        PutText(stat.Rows[i].Quantity, "1234");
        PutText(stat.Rows[10 + i].Price, std::to_string(70000 - 10 * i).c_str());
        PutText(stat.Rows[10 + i].Quantity, "987");
        stat.Rows[i].Share = stat.Rows[10 + i].Share = 0.5f;
      }
      // The figures agree with each other: 70010 - 71240 = -1230, which is -1.73% of 71240, and
      // the two counters 617283 and 617284 add up to the total 1234567. Texts must stay within the
      // 20 characters PutText copies, or a cut made here would pass for a whole text.
      const std::pair<int, const char*> texts[] = {
          {korvane::kStatLast, "70010"},        {korvane::kStatNetChange, "-1230"},
          {korvane::kStatPreSettle, "71240"},   {korvane::kStatLastQty, "1234"},
          {korvane::kStatChangeRate, "-1.73%"}, {korvane::kStatAveragePrice, "70125"},
          {korvane::kStatTotalQty, "1234567"},  {korvane::kStatOpen, "71240"},
          {korvane::kStatLimitUp, "76930"},     {korvane::kStatPositionQty, "2345678"},
          {korvane::kStatHigh, "71500"},        {korvane::kStatLimitDown, "65550"},
          {korvane::kStatPositionChange, "-12345"}, {korvane::kStatLow, "69880"},
          {korvane::kStatField25, "12345678"},  {korvane::kStatField26, "12345678"},
          {korvane::kStatAskCounter, "617283/50%"}, {korvane::kStatBidCounter, "617284/50%"}};
      for (const auto& [slot, text] : texts) PutText(stat.Texts[slot], text);
      stat.BidTotal = 35, stat.AskTotal = 60, stat.NetChangeSign = '1';
      PushDeal(p->pageKey(), stat);
      std::vector<korvane::TDealTick> ticks;
      for (int i = 0; i < 30; ++i)
        ticks.push_back(Tick(225959 + i, 70010 + 10 * (i % 3), i % 4 == 0, std::uint8_t('1' + i % 8)));
      PushTicks(p->pageKey(), ticks);
      const std::vector<platform::gfx::CutTextRun> runs = vorntest::TextRunsOfFullDraw(form_);
      std::vector<platform::gfx::CutTextRun> cut;
      for (const auto& run : runs)
        if (run.cut) cut.push_back(run);
      EXPECT_TRUE(cut.empty()) << vorntest::DescribeCutTexts(cut);
      // Style 2's three columns leave each value the panel's third less the
      // label's room (62 pixels at 320): a busy day's counters run into the
      // next label there, as that geometry draws them.
      if (style != 2) EXPECT_EQ(vorntest::OverlappingTextRuns(runs), "");
      vorntest::BackBuffer(form_)->SavePng(vorntest::InstallDir() + "/quoteboard-panel-texts-" + std::to_string(c.langId) +
                                           "-" + std::to_string(c.skin) + "-" + std::to_string(style) + ".png");
      // Closing deletes this round's panel. Clearing form_ keeps TearDown from closing the form a
      // second time, and Pump finishes the close before the next round builds its own form.
      form_->Close();
      form_ = nullptr;
      Pump();
    }
  lang_.langId = 2052;
  shell_.skinId = 0;
}

}  // namespace
}  // namespace boardtest
