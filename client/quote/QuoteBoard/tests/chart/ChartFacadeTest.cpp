// A chart from QuoteBoard's factory on the ClientLink fake, whose pushes come
// from a thread of its own: the page and subscription records it sends, the
// data its holder keeps from the pushes, the facade's contract, period,
// history and scrolling steps, its messages on the command bus, review
// training's chart operations, and the chart and facade ending in either
// order while data still stream.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BoardFixture.h"
#include "ChartFacade.h"
#include "KLineContract.h"
#include "KLineControl.h"
#include "PlateManager.h"
#include "QuoteBoardFactory.h"
#include "QuoteSettings.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/QuoteBoardApi.h"

namespace boardtest {
namespace {

using fakes::FakeClientLink;
using korvane::CltHisQuoteData;
using quoteboard::KLineControl;
using quoteboard::QChartControl;

// Stands in for the chart's host. Callbacks a test looks at record their arguments, and the state
// queries answer from public fields, so a test sets `active` or `multi` before the step it checks.
// The other callbacks do nothing or return a fixed value.
class RecordingChartSpi final : public korvane::QChartSpi {
 public:
  // Both start false, so a chart behaves as the only one shown until a test sets `multi`. With
  // `multi` true and `active` false the chart counts as one of several and not the active one.
  bool active = false, multi = false;
  std::vector<std::string> periods;  // ApplyPeriod: chart kind, period kind, length
  int changed = 0;
  std::string reviewKey = "panel7";
  void OnChartEnter() override {}
  void PrevContract() override {}
  void NextContract() override {}
  bool IsSidePanelShown() override { return false; }
  int GetSidePanelDepth() override { return 1; }
  bool IsSidePanelAlt() override { return false; }
  void SetSidePanel(int) override {}
  int ChartChanged(bool) override { return ++changed; }
  bool IsActiveChart() override { return active; }
  void SetActiveChart(bool) override {}
  int GetPlateOption() override { return 0; }
  void SetPlateOption(int) override {}
  void OnKeyF3() override {}
  void OnKeyF4() override {}
  void OnKeyF6() override {}
  void Reserved15() override {}
  bool IsMultiChart() override { return multi; }
  void ToggleMaximize() override {}
  void ApplyPeriod(char chartKind, char periodKind, int value) override {
    // The braces build a two-character string from the kinds, then the length is added as text:
    // 'K', 'M' and 5 are kept as "KM5".
    periods.push_back(std::string{chartKind, periodKind} + std::to_string(value));
  }
  void ApplyIndicatorToAll(const wchar_t*) override {}
  void SetMultiChart(bool) override {}
  void BroadcastCursor(std::uint64_t, int, double, int) override {}
  void SetCursorSyncAll(bool) override {}
  void ZoomAll(bool) override {}
  void OnSkinChanged() override {}
  void OnMenu211() override {}
  void OnCtrlM() override {}
  void OnCtrlX() override {}
  bool IsMaximized() override { return false; }
  int RefreshKline() override { return 0; }
  std::vector<std::string> contractsChanged;
  // Copies the text, so the entry stays valid whatever the caller does with its buffer afterwards.
  void OnContractChanged(const char* text) override { contractsChanged.emplace_back(text); }
  void SetIconChoice(int) override {}
  int GetIconChoice() override { return 0; }
  void SetChartCount(int, bool) override {}
  // Writes exactly 20 bytes of the caller's 21: the key, then zeros. The last byte is left as the
  // caller had it, so the terminator comes from the padding as long as the key is shorter than 20
  // characters.
  void GetReviewContract(char* out21) override { std::strncpy(out21, reviewKey.c_str(), 20); }
};

// Reads a 32-bit integer out of a packed record. Offsets such as 102 and 109 are not aligned for
// an int, hence memcpy and not a cast. Nothing checks the range: the record must hold at least at
// + 4 bytes.
std::int32_t I32(const std::string& bytes, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}
// Reads a fixed-size text field. It stops at the first zero or at the field's end, so a completely
// filled field needs no terminator. The whole field must lie inside the record.
std::string Text(const std::string& bytes, std::size_t at, std::size_t size) {
  return std::string(bytes.data() + at, strnlen(bytes.data() + at, size));
}

// Builds n bars, oldest first, with Index running from 0 and Close from 68000; n = 0 gives an
// empty vector. The newest bar carries lastDate.
std::vector<CltHisQuoteData> DailyBars(int n, std::uint32_t lastDate = 20230601) {
  std::vector<CltHisQuoteData> bars(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    CltHisQuoteData& b = bars[std::size_t(i)];
    b.Index = std::uint32_t(i);
    // Plain integer subtraction, not calendar arithmetic: with n = 3 the dates are 20230599,
    // 20230600 and 20230601. They rise by one each bar, so they suit tests of order and identity
    // but not of real days.
    b.TradeDate = lastDate - std::uint32_t(n - 1 - i);
    // The date is moved nine digits left to leave room for a time of day, which stays zero:
    // 20230601 becomes 20230601000000000.
    b.DateTimeStamp = std::uint64_t(b.TradeDate) * 1000000000ULL;
    b.Close = 68000 + i;
  }
  return bars;
}

// Fixture for the chart tests. It keeps a list of each chart it makes together with that chart's
// control, so a test may end either one itself and TearDown ends whatever is left.
class ChartTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Start();
    cu_ = link_.AddContract("SHFE|F|CU|2309");
    al_ = link_.AddContract("SHFE|F|AL|2309");
    link_.AddContract("SHFE|O|CU|2309C68000", 'O');
    // The option's record is read back by its code through the API, one entry at most. The assert
    // below stops the test before its body runs if the lookup left the pointer null.
    link_.Api()->GetContracts("", "SHFE|O|CU|2309C68000", &option_, 1, false);
    ASSERT_NE(option_, nullptr);
  }
  // Ends the leftovers in one order: for each entry the control first, then its facade. The flags
  // in the entry keep an object that the test already ended from being deleted a second time.
  void TearDown() override {
    for (auto& c : charts_) {
      if (!c.ctrlGone) delete c.ctrl;
      if (c.chart && !c.freed) factory_->FreeChartCtrl(c.chart);
    }
    Pump();
    // The settings are shared by the whole process, so a count set with SetExtraCycles would
    // otherwise carry over into the next test's bar requests.
    quoteboard::ResetQuoteSettingsForTest();
    BoardTest::TearDown();
  }
  // The facade and its control have separate lifetimes, so each has its own flag. Once a flag is
  // set, the matching pointer may be compared but no longer used.
  struct Made {
    korvane::QChartCtrlApi* chart = nullptr;
    VLCtrl* ctrl = nullptr;  // the window tree's part, ended apart
    bool ctrlGone = false, freed = false;
  };
  // Makes a chart that is ready for a contract: recorded, given the callbacks and a size. The
  // charts of one test share the same spi_, so its records mix the calls of all of them.
  QChartControl* Make(bool quant = false) {
    auto* chart = factory_->CreateChartCtrl(quant ? 1 : 0);
    // Recorded before anything else is done with it, so a test that leaves early through an assert
    // still has the chart ended. The control's pointer is stored now because it can't be asked for
    // once the facade is freed.
    charts_.push_back({chart, chart->GetCtrl()});
    auto* facade = static_cast<QChartControl*>(chart);
    facade->SetSpi(&spi_);
    facade->SetRect(0, 0, 660, 400);
    return facade;
  }
  // Ends the control alone, as its window tree would, and leaves the facade alive. The facade must
  // still exist, because it is asked for the control.
  void EndCtrl(QChartControl* facade) {
    for (auto& c : charts_)
      if (c.chart == facade) c.ctrlGone = true;
    delete facade->GetCtrl();
  }
  // Frees the facade through the factory that made it and marks the entry so that TearDown skips
  // it. The control lives on until it is ended separately.
  void Free(QChartControl* facade) {
    for (auto& c : charts_)
      if (c.chart == facade) c.freed = true;
    factory_->FreeChartCtrl(facade);
  }
  // Returns copies of the recorded calls with this name, in the order they were sent, so a result
  // stays usable after ClearPageCalls.
  std::vector<FakeClientLink::PageCall> Calls(const std::string& op) {
    std::vector<FakeClientLink::PageCall> out;
    for (auto& c : link_.PageCalls())
      if (c.op == op) out.push_back(c);
    return out;
  }
  std::string Key(QChartControl* facade) {
    // Room for 20 characters and a terminator; zeroed so that the result is a proper string even
    // if the buffer isn't filled.
    char key[21] = {};
    facade->GetPageKey(key);
    return key;
  }
  void PushBars(const std::string& key, const std::vector<CltHisQuoteData>& bars, bool update = false,
                std::int32_t series = 0) {
    // The lambda refers to the key and bars by reference, which works because the push has been
    // delivered by the time PushQuote returns. Series 0 stands for the main contract's bars; an
    // overlay's bars use the id of its request.
    link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) {
      s->OnKLine(key.c_str(), series, update, bars.data(), std::uint32_t(bars.size()));
    });
  }
  // The chart takes the holder's snapshot of that trading date (its newest
  // bar's, at 86).
  void FeedTradingDate(QChartControl* facade, std::uint32_t date) {
    korvane::TChartSnapshot snapshot{};
    snapshot.NewestBar.TradeDate = date;
    const std::string key = Key(facade);
    link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) { s->OnKLineSnapshot(key.c_str(), &snapshot); });
    // The push alone only reaches the holder. The chart takes the date over when it is fed, so a
    // test that needs a current trading day must not leave this out.
    facade->FeedChart();
  }
  void SetExtraCycles(int n) {
    // Copies the whole block and changes one field, so the other settings keep their values when
    // it is written back.
    korvane::QuoteSettingsBlock block = quoteboard::QuoteSettings();
    block.Base.nExtraCycle = n;
    quoteboard::SetQuoteSettings(&block);
  }

  quoteboard::QuoteBoardFactory factoryObject_;
  korvane::IQuoteBoardFactoryApi* factory_ = &factoryObject_;
  // These point to the link's own records. Tests compare them by address with GetContract(), so a
  // chart has to show that very record and not one with equal text.
  const korvane::TContractEntry* cu_ = nullptr;
  const korvane::TContractEntry* al_ = nullptr;
  const korvane::TContractEntry* option_ = nullptr;
  RecordingChartSpi spi_;
  std::vector<Made> charts_;
};

TEST_F(ChartTest, EachChartOpensItsOwnPageAndFreesIt) {
  QChartControl* a = Make();
  QChartControl* b = Make();
  const std::string ka = Key(a), kb = Key(b);
  EXPECT_NE(ka, kb);
  // "%ud" of a counter, never an address.
  ASSERT_GE(ka.size(), 2u);
  EXPECT_EQ(ka.back(), 'd');
  // The first character that is no digit must be the last one: for "12d" the search gives 2, which
  // is 3 - 1. A letter anywhere earlier would give a smaller index.
  EXPECT_EQ(ka.find_first_not_of("0123456789"), ka.size() - 1);
  const auto created = Calls("CreatePage");
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[0].key, ka);
  // A contract must be subscribed first, otherwise freeing the chart would have no subscription to
  // drop.
  a->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
  link_.ClearPageCalls();
  Free(a);
  const auto calls = link_.PageCalls();
  // Exactly three calls, in this order: the subscription is dropped, the receiver unregistered,
  // and the page freed last, since the first record still names the page's key.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].op, "UnsubscribeKLine");
  EXPECT_EQ(Text(calls[0].bytes, 0, 101), "SHFE|F|CU|2309");
  EXPECT_EQ(Text(calls[0].bytes, 101, 21), ka);
  EXPECT_EQ(calls[1].op, "Unregister2");
  EXPECT_EQ(calls[2].op, "FreePage");
  EXPECT_EQ(calls[2].key, ka);
  factory_->FreeChartCtrl(a);  // a second free is refused, not a double delete
}

// Pins the packed bar request byte by byte. Each zoom level asks for its own number of bars plus
// the extra count from the settings.
TEST_F(ChartTest, BarRequestsCarryTheZoomLevelsCount) {
  QChartControl* chart = Make();
  const int counts[] = {2400, 1200, 800, 800, 500, 500, 350, 350, 270, 270};
  SetExtraCycles(7);
  for (int level = 0; level < 10; ++level) {
    chart->SetZoomLevel(level);
    link_.ClearPageCalls();
    // The contracts alternate so that each round's request names a different one from the round
    // before; a record left over from an earlier level could not pass.
    chart->SetContract(level % 2 ? cu_ : al_, 'D', 1, 'K', false, true, false, 1);
    const auto sent = Calls("SubscribeKLine");
    ASSERT_EQ(sent.size(), 1u) << level;
    const std::string& r = sent[0].bytes;
    // The fields lie without gaps: 101 bytes of code, the period kind at 101, integers at 102, 106
    // and 110, the 21-byte key at 114, a flag at 135, integers at 136 and 140, and a last flag at
    // 144.
    ASSERT_EQ(r.size(), 145u);
    EXPECT_EQ(Text(r, 0, 101), level % 2 ? "SHFE|F|CU|2309" : "SHFE|F|AL|2309");
    EXPECT_EQ(r[101], 'D');
    EXPECT_EQ(I32(r, 102), 1);
    EXPECT_EQ(I32(r, 106), 0);
    // At level 4, for example, 500 bars plus the 7 extra cycles make 507.
    EXPECT_EQ(I32(r, 110), counts[level] + 7) << level;
    EXPECT_EQ(Text(r, 114, 21), Key(chart));
    EXPECT_EQ(r[135], 0);
    EXPECT_EQ(I32(r, 136), 1);
    EXPECT_EQ(I32(r, 140), chart->chart()->axis().VisibleCapacity());
    EXPECT_EQ(r[144], 1);
  }
  link_.ClearPageCalls();
  // Time sharing doesn't use the zoom table: it asks for 2000 without the 7 extra cycles, turns
  // the flag at 135 on and requests period 'M' although the K line was on 'D'.
  EXPECT_FALSE(chart->SwitchToTimeSharing());
  const auto shared = Calls("SubscribeKLine");
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(I32(shared[0].bytes, 110), 2000);
  EXPECT_EQ(shared[0].bytes[135], 1);
  EXPECT_EQ(shared[0].bytes[101], 'M');
  // The day count is written straight into the axis, so SyncHolderState is called before the
  // reload. The new request then carries 3 at offset 136 and a count of 7200.
  chart->chart()->axis().days = 3;
  chart->chart()->SyncHolderState();
  link_.ClearPageCalls();
  chart->ReloadData();
  EXPECT_EQ(I32(Calls("SubscribeKLine")[0].bytes, 110), 7200);
  EXPECT_EQ(I32(Calls("SubscribeKLine")[0].bytes, 136), 3);
}

TEST_F(ChartTest, OptionsAlsoAskTheirMinutePointsAndPastDaysTheirTicks) {
  QChartControl* chart = Make();
  chart->SetScrollOffset(0);
  chart->SetContract(option_, 'M', 5, 'K', false, true, false, 0);
  const auto line = Calls("SubscribeTimeLine");
  ASSERT_EQ(line.size(), 1u);
  const std::string& r = line[0].bytes;
  // The same layout as the bar request up to the end of the key, 114 + 21 = 135, without the
  // fields that follow it there.
  ASSERT_EQ(r.size(), 135u);
  EXPECT_EQ(Text(r, 0, 101), "SHFE|O|CU|2309C68000");
  EXPECT_EQ(r[101], 'M');
  EXPECT_EQ(I32(r, 102), 5);
  EXPECT_EQ(I32(r, 110), I32(Calls("SubscribeKLine")[0].bytes, 110));
  EXPECT_EQ(Text(r, 114, 21), Key(chart));

  link_.ClearPageCalls();
  // Gives the chart a current trading day first, so that 20230529 is a past day to it.
  FeedTradingDate(chart, 20230601);
  // Changes contract and day in one step: the option's two subscriptions have to go, and the
  // future's ticks of that day are asked for.
  chart->ShowHistoryDay(cu_, 20230529);
  const auto ticks = Calls("SubscribeDealTicks");
  ASSERT_EQ(ticks.size(), 1u);
  const std::string& t = ticks[0].bytes;
  // 101 bytes of code, three integers at 101, 105 and 109, then the 21-byte key: 101 + 12 + 21 =
  // 134.
  ASSERT_EQ(t.size(), 134u);
  EXPECT_EQ(Text(t, 0, 101), "SHFE|F|CU|2309");
  EXPECT_EQ(I32(t, 101), 20230529);
  EXPECT_EQ(I32(t, 105), 0);
  EXPECT_EQ(I32(t, 109), 1440);
  EXPECT_EQ(Text(t, 113, 21), Key(chart));
  // The option's subscriptions were dropped, both of them.
  EXPECT_EQ(Calls("UnsubscribeKLine").size(), 1u);
  ASSERT_EQ(Calls("UnsubscribeTimeLine").size(), 1u);
  EXPECT_EQ(Calls("UnsubscribeTimeLine")[0].bytes.size(), 122u);

  link_.ClearPageCalls();
  chart->StepHistoryDay(true);  // Monday back to Friday
  EXPECT_EQ(chart->holder()->historyDate(), 20230526);
  // The day shown before is unsubscribed once, so its ticks don't keep arriving beside those of
  // the new day.
  ASSERT_EQ(Calls("UnsubscribeDealTicks").size(), 1u);
  EXPECT_EQ(I32(Calls("SubscribeDealTicks")[0].bytes, 101), 20230526);
  link_.ClearPageCalls();
  korvane::TChartSnapshot today{};
  today.NewestBar.TradeDate = 20230601;
  const std::string key = Key(chart);
  link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) { s->OnKLineSnapshot(key.c_str(), &today); });
  chart->FeedChart();
  link_.ClearPageCalls();
  // Set directly on the holder, one day before the current one, so that a single step forward
  // would land on the current trading day.
  chart->holder()->SetHistoryDate(20230531);
  chart->StepHistoryDay(false);  // 20230601 is the current day: nothing
  EXPECT_EQ(chart->holder()->historyDate(), 20230531);
  EXPECT_TRUE(link_.PageCalls().empty());
}

// Runs the date picker three ways: no dialog available, dialog cancelled, day chosen. Only the
// last may set a history date or send a request.
TEST_F(ChartTest, PickedHistoryDateShowsThatDaysTicksAndCancelChangesNothing) {
  QChartControl* chart = Make();
  chart->SetContract(cu_, 'M', 1, 'T', false, true, false, 0);
  FeedTradingDate(chart, 20230601);
  link_.ClearPageCalls();

  // No dialog from FuncPanels, then a cancelled one: nothing is asked.
  chart->PickHistoryDate();
  fakes::FakeSelectionDate* cancelled = panels_.OfferSelectionDate();
  cancelled->picked = false;
  chart->PickHistoryDate();
  EXPECT_EQ(cancelled->shown, 1);
  EXPECT_FALSE(cancelled->title.empty());
  EXPECT_TRUE(Calls("SubscribeDealTicks").empty());
  // Zero means that no history day is chosen.
  EXPECT_EQ(chart->holder()->historyDate(), 0);

  fakes::FakeSelectionDate* dialog = panels_.OfferSelectionDate();
  // The dialog's three numbers become one date: 2023, 5 and 29 give 20230529, with month and day
  // padded to two digits.
  dialog->year = 2023, dialog->month = 5, dialog->day = 29;
  chart->PickHistoryDate();
  EXPECT_EQ(dialog->shown, 1);
  EXPECT_EQ(chart->holder()->historyDate(), 20230529);
  const auto ticks = Calls("SubscribeDealTicks");
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_EQ(Text(ticks[0].bytes, 0, 101), "SHFE|F|CU|2309");
  EXPECT_EQ(I32(ticks[0].bytes, 101), 20230529);
  EXPECT_EQ(Text(ticks[0].bytes, 113, 21), Key(chart));
}

TEST_F(ChartTest, PickedContractIsShownSubscribedAndAnnouncedOnce) {
  // The exchange and commodity are what the dialog's tree is built from; the node "SHFE|F|AL"
  // selected below needs them.
  link_.AddExchange("SHFE", "Shanghai");
  link_.AddCommodity("SHFE|F|AL", 'F', "Aluminium");
  QChartControl* chart = Make();
  chart->SetContract(cu_, 'M', 1, 'K', false, true, false, 0);
  // The chart's own set-up has sent requests and may have sent messages. Both records are emptied
  // so that the checks below see only what the picker causes.
  link_.ClearPageCalls();
  shell_.sent.clear();

  // No dialog from FuncPanels, then a cancelled choice: nothing changes.
  EXPECT_FALSE(chart->PickContract());
  fakes::FakeAppendKLine* cancelled = panels_.OfferAppendKLine();
  // Selects a node in the tree but never confirms, so the dialog ends as cancelled although
  // something was selected.
  cancelled->whileModal = [](fakes::FakeAppendKLine& d) { d.SelectTree("SHFE|F|AL"); };
  EXPECT_FALSE(chart->PickContract());
  EXPECT_EQ(cancelled->modalRuns, 1);
  EXPECT_EQ(chart->GetContract(), cu_);
  EXPECT_TRUE(link_.PageCalls().empty());
  EXPECT_TRUE(shell_.sent.empty());
  EXPECT_TRUE(spi_.contractsChanged.empty());

  // The same contract is picked twice. Each round subscribes again and calls the host's
  // OnContractChanged again, but the message on the bus is sent only for the first.
  for (int round = 0; round < 2; ++round) {
    fakes::FakeAppendKLine* dialog = panels_.OfferAppendKLine();
    dialog->whileModal = [](fakes::FakeAppendKLine& d) {
      d.SelectTree("SHFE|F|AL");
      d.selectedRow = 0;
      // Confirms the dialog with its first row selected.
      d.Fire(1);
    };
    EXPECT_TRUE(chart->PickContract()) << round;
    EXPECT_EQ(chart->GetContract(), al_) << round;
    const auto bars = Calls("SubscribeKLine");
    ASSERT_EQ(bars.size(), 1u) << round;
    EXPECT_EQ(Text(bars[0].bytes, 0, 101), "SHFE|F|AL|2309");
    EXPECT_EQ(chart->GetChartKind(), 'K');
    link_.ClearPageCalls();
  }
  EXPECT_EQ(spi_.contractsChanged, (std::vector<std::string>{"SHFE|F|AL|2309", "SHFE|F|AL|2309"}));
  // The same contract picked again is not announced again.
  ASSERT_EQ(shell_.sent.size(), 1u);
  EXPECT_EQ(shell_.sent[0].command, "SetContract");
  EXPECT_EQ(shell_.sent[0].text, "contractid=SHFE|F|AL|2309;field=126;src=kline");
}

// Checks both directions, from an id to a period and from a period to its id, and where the change
// goes: to the command bus for a single chart, to the host when several are shown.
TEST_F(ChartTest, PeriodIdsAndThePeriodMessage) {
  QChartControl* chart = Make();
  chart->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
  const struct {
    int id;
    char periodKind;
    int value;
    char chartKind;
  } rows[] = {{202, 'M', 1, 'D'}, {203, 'T', 0, 'T'}, {999, 'M', 1, 'K'}, {223, 'M', 5, 'K'}, {232, 'D', 7, 'K'}};
  for (const auto& r : rows) {
    shell_.sent.clear();
    // An id sets chart kind, period kind and length together. 223 gives 'K', 'M' and 5, and the
    // bus text "type=M;slice=5;mainchart=K;src=kline"; 999 ends on a one-minute K line.
    chart->SetPeriodById(r.id);
    EXPECT_EQ(chart->GetPeriodKind(), r.periodKind) << r.id;
    EXPECT_EQ(chart->GetPeriodValue(), r.value) << r.id;
    EXPECT_EQ(chart->GetChartKind(), r.chartKind) << r.id;
    ASSERT_EQ(shell_.sent.size(), 1u) << r.id;
    EXPECT_EQ(shell_.sent[0].sender, "QuoteFrames");
    EXPECT_EQ(shell_.sent[0].command, "");
    EXPECT_EQ(shell_.sent[0].text, std::string("type=") + r.periodKind + ";slice=" + std::to_string(r.value) +
                                       ";mainchart=" + r.chartKind + ";src=kline");
  }
  const struct {
    char kind;
    int value, natural, id;
  } ids[] = {{'M', 90, 0, 199}, {'M', 120, 0, 201}, {'D', 7, 1, 232}, {'M', 5, 0, 223}};
  for (const auto& r : ids) {
    // The last argument matters for the day period: 'D' with 7 and 1 is read back as id 232.
    chart->SetPeriod(r.kind, r.value, 'K', r.natural);
    EXPECT_EQ(chart->GetPeriodId(), r.id) << r.value;
  }
  // With several charts the host is asked to apply the period. The list checked below holds this
  // one entry, so none of the single-chart changes above went through ApplyPeriod.
  spi_.multi = true;
  shell_.sent.clear();
  chart->SetPeriodById(223);
  EXPECT_EQ(spi_.periods, (std::vector<std::string>{"KM5"}));
}

TEST_F(ChartTest, SetContractIsAnnouncedOnce) {
  QChartControl* chart = Make();
  chart->SetContract(cu_, 'D', 1, 'K', false, true, true, 1);
  chart->SetContract(cu_, 'D', 1, 'K', false, true, true, 1);
  ASSERT_EQ(shell_.sent.size(), 1u);
  EXPECT_EQ(shell_.sent[0].command, "SetContract");
  EXPECT_EQ(shell_.sent[0].text, "contractid=SHFE|F|CU|2309;field=126;src=kline");
  // The chart remembers the contract it announced last. Clearing that memory lets the same
  // contract be announced once more, which makes the second message.
  chart->ForgetAnnouncedContract();
  chart->SetContract(cu_, 'D', 1, 'K', false, true, true, 1);
  EXPECT_EQ(shell_.sent.size(), 2u);
  // The contract is a new one here, so it is not the memory that holds the message back: one of
  // several charts stays silent unless it is the active one.
  spi_.multi = true;
  chart->SetContract(al_, 'D', 1, 'K', false, true, true, 1);  // not the active chart
  EXPECT_EQ(shell_.sent.size(), 2u);
}

TEST_F(ChartTest, FacadeWithoutChartAnswersItsDefaults) {
  QChartControl* chart = Make();
  // Ends the control while its facade lives on. From here the facade's pointer to it has to be
  // null and each call must manage without a chart.
  EndCtrl(chart);
  EXPECT_EQ(chart->GetCtrl(), nullptr);
  EXPECT_EQ(chart->GetChartKind(), 'K');
  EXPECT_EQ(chart->GetZoomLevel(), 5);
  EXPECT_EQ(chart->GetChartCount(), 6);
  EXPECT_FALSE(chart->ReloadData());
  chart->SetContract(cu_, 'M', 5, 'K', false, true, true, 0);  // nothing without a chart
  EXPECT_TRUE(Calls("SubscribeKLine").empty());
  EXPECT_TRUE(shell_.sent.empty());
}

TEST_F(ChartTest, ScrollingByAThirdOfTheView) {
  QChartControl* chart = Make();
  chart->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
  const std::string key = Key(chart);
  PushBars(key, DailyBars(40));
  chart->FeedChart();
  KLineControl* ctrl = chart->chart();
  // The step is a third of the visible bars, (35 - 5) / 3 = 10. From 25 the offset goes to 15;
  // from 2 it would go below zero and stops at 0.
  const struct {
    int offset, after;
  } rows[] = {{25, 15}, {2, 0}, {0, 0}};
  for (const auto& r : rows) {
    // The visible range is set again in each round, so the step stays 10 whatever the previous
    // reload did to the axis.
    ctrl->axis().firstBar = 5;
    ctrl->axis().lastBar = 35;  // 30 bars: a step of 10
    chart->SetScrollOffset(r.offset);
    link_.ClearPageCalls();
    chart->ScrollNewer();
    EXPECT_EQ(chart->GetScrollOffset(), r.after) << r.offset;
    // A request is sent even when the offset was already 0 and did not move.
    ASSERT_EQ(Calls("SubscribeKLine").size(), 1u);
    EXPECT_EQ(I32(Calls("SubscribeKLine")[0].bytes, 106), r.after);
  }
  ctrl->axis().firstBar = 5;
  ctrl->axis().lastBar = 35;
  chart->SetScrollOffset(4);
  chart->ScrollOlder();
  // The other direction adds the same step: 4 + 10 = 14.
  EXPECT_EQ(chart->GetScrollOffset(), 14);
}

// ---- The holder ---------------------------------------------------------------------

TEST_F(ChartTest, HolderKeepsOnlyItsOwnPagesData) {
  QChartControl* chart = Make();
  QChartControl* other = Make();
  chart->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
  const std::string key = Key(chart);
  PushBars(key, DailyBars(3));
  // The other page gets nine bars, a number that would show at once if they reached this chart's
  // holder.
  PushBars(Key(other), DailyBars(9));
  EXPECT_EQ(chart->holder()->Bars().size(), 3u);  // another page changes nothing
  PushBars(key, DailyBars(2), false, 4);          // an overlay never asked for
  EXPECT_EQ(chart->holder()->Bars().size(), 3u);
  // The same record again keeps the bars; the facade's subscription is sent again.
  link_.ClearPageCalls();
  // False means that the record didn't change, which is why the bars are kept.
  EXPECT_FALSE(chart->holder()->SetContract(cu_));
  EXPECT_EQ(chart->holder()->Bars().size(), 3u);
  chart->SetContract(cu_, 'D', 1, 'K', false, false, false, 1);
  EXPECT_EQ(Calls("SubscribeKLine").size(), 1u);
  // A text that is no spread keeps the record shown before.
  chart->SetContractId("SHFE|F|ZN|2309", 'D', 1, 'K', false, true, false, 1);
  EXPECT_EQ(chart->GetContract(), cu_);
  char text[101] = {};
  EXPECT_TRUE(chart->GetContractId(text));
  EXPECT_STREQ(text, "SHFE|F|ZN|2309");
  // Count 0, no update: the bars are emptied and the chart still told.
  PushBars(key, DailyBars(4));
  PushBars(key, {});
  EXPECT_TRUE(chart->holder()->Bars().empty());
}

TEST_F(ChartTest, AUserSpreadShowsOnTheContractItsDefinitionNames) {
  const char* spreadCode = "SPD|s|CU2309-AL2309";
  link_.AddSpreadDef(spreadCode, "SHFE|F|CU|2309", "SHFE|F|AL|2309", "A-B");
  quoteboard::PlateManager& plates = quoteboard::PlateManager::Instance();
  korvane::TSpreadDefEntry def{};
  // An empty code and an unknown one both answer false; the entry is filled for a known
  // definition.
  EXPECT_FALSE(plates.GetSpreadInfo("", &def));
  EXPECT_FALSE(plates.GetSpreadInfo("SPD|s|CU2309-ZN2309", &def));
  ASSERT_TRUE(plates.GetSpreadInfo(spreadCode, &def));
  EXPECT_STREQ(def.Code, spreadCode);

  QChartControl* chart = Make();
  // Starts on the second leg, with bars loaded, so that both the change to the first leg and the
  // emptying of the old bars can be seen.
  chart->SetContract(al_, 'D', 1, 'K', false, true, false, 1);
  PushBars(Key(chart), DailyBars(3));
  ASSERT_EQ(chart->holder()->Bars().size(), 3u);
  chart->SetContractId(spreadCode, 'D', 1, 'K', false, true, false, 1);
  // The spread has no record of its own here: the chart shows the first leg's, and the axis keeps
  // the spread's code beside it.
  EXPECT_EQ(chart->GetContract(), cu_);
  EXPECT_TRUE(chart->holder()->Bars().empty());
  const quoteboard::BarAxis& axis = chart->chart()->axis();
  EXPECT_TRUE(axis.isSpread);
  EXPECT_EQ(axis.contract, cu_);
  EXPECT_STREQ(axis.spreadId, spreadCode);
}

TEST_F(ChartTest, SnapshotScrollsBackOnlyAKLineAfterAHistoryRequest) {
  for (char kind : {'K', 'D'}) {
    QChartControl* chart = Make();
    chart->SetContract(cu_, 'M', 1, kind, false, true, false, 0);
    // The history request comes first; it is what lets the snapshot's Current move the view of a K
    // line.
    chart->LoadHistoryFrom(20230501);
    ASSERT_FALSE(Calls("HubSubscribeHisQuoteFrom").empty());
    korvane::TChartSnapshot snapshot{};
    snapshot.Current = 37;
    const std::string key = Key(chart);
    // No FeedChart follows, so the offset has to move on the push itself. The 'K' chart goes to 37
    // and the 'D' chart stays at 0.
    link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) { s->OnKLineSnapshot(key.c_str(), &snapshot); });
    EXPECT_EQ(chart->GetScrollOffset(), kind == 'K' ? 37 : 0) << kind;
  }
}

TEST_F(ChartTest, MinutePointsOnlyForOptions) {
  QChartControl* chart = Make();
  chart->SetContract(option_, 'M', 1, 'K', false, true, false, 0);
  const std::string key = Key(chart);
  std::vector<korvane::TTimeLinePoint> points(3);
  link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) { s->OnTimeLine(key.c_str(), false, points.data(), 3); });
  EXPECT_EQ(chart->holder()->MinutePoints().size(), 3u);
  // A change from the option to a future must empty the points, or the future would show those of
  // the option.
  chart->SetContract(cu_, 'M', 1, 'K', false, true, false, 0);
  EXPECT_TRUE(chart->holder()->MinutePoints().empty());
}

// Updates to a quant chart are judged by time stamp against the newest bar: older is dropped,
// equal replaces it, newer is appended.
TEST_F(ChartTest, QuantUpdatesAppendReplaceOrAreDropped) {
  QChartControl* chart = Make(true);
  chart->SetContract(cu_, 'M', 1, 'K', false, true, false, 0);
  const std::string key = Key(chart);
  std::vector<CltHisQuoteData> bars = DailyBars(3);  // quant bars arrive newest first
  std::reverse(bars.begin(), bars.end());
  PushBars(key, bars);
  ASSERT_EQ(chart->holder()->Bars().size(), 3u);
  // The bars were pushed with index 2 first, yet it is the last one here: the holder has turned
  // them round to oldest first.
  EXPECT_EQ(chart->holder()->Bars().back().Index, 2u);
  // A copy and not a reference, because the pushes below change the holder's bars.
  const CltHisQuoteData last = chart->holder()->Bars().back();
  CltHisQuoteData older = last;
  older.DateTimeStamp -= 1;
  PushBars(key, {older}, true);
  EXPECT_EQ(chart->holder()->Bars().size(), 3u);
  CltHisQuoteData same = last;
  same.Close = 1;
  PushBars(key, {same}, true);
  ASSERT_EQ(chart->holder()->Bars().size(), 3u);
  EXPECT_EQ(chart->holder()->Bars().back().Close, 1);
  CltHisQuoteData newer = last;
  newer.Index += 1;
  // Adds one to the date part, 20230601000000000 to 20230602000000000, so the bar is newer than
  // the last and the count goes from 3 to 4.
  newer.DateTimeStamp += 1000000000ULL;
  PushBars(key, {newer}, true);
  EXPECT_EQ(chart->holder()->Bars().size(), 4u);
}

// A second contract over the prices: requested for the visible time range
// under its series id, fed from its own deliveries, one at a time (the one
// replaced is unsubscribed), laid again after a period switch.
TEST_F(ChartTest, OverlaysAreRequestedFedAndReplacedOneAtATime) {
  const korvane::TContractEntry* zn = link_.AddContract("SHFE|F|ZN|2309");
  QChartControl* chart = Make();
  chart->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
  const std::string key = Key(chart);
  PushBars(key, DailyBars(30));
  chart->FeedChart();
  // The overlay requests take their times from the visible bars, so the chart is fed and laid out
  // before one is asked for.
  chart->chart()->Layout();
  link_.ClearPageCalls();
  // Three overlays are laid in turn and each replaces the one before: three requests, two
  // unsubscriptions, and two series left, the main one and the last overlay.
  chart->SetOverlayContracts({al_, zn, al_}, 0);
  const auto asked = Calls("SendQuoteHub5600");
  ASSERT_EQ(asked.size(), 3u);
  std::vector<std::string> codes;
  for (const auto& c : asked) {
    codes.push_back(c.items[0]);
    EXPECT_EQ(c.key, key);
    // An overlay's id is above zero because 0 belongs to the main contract's series.
    EXPECT_GT(std::stoi(c.items[1]), 0);
    EXPECT_LE(std::stoull(c.items[2]), std::stoull(c.items[3]));
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"SHFE|F|AL|2309", "SHFE|F|ZN|2309", "SHFE|F|AL|2309"}));
  EXPECT_NE(asked[2].items[3], "0");  // the newest visible bar's time
  const auto dropped = Calls("UnsubscribeKLine");
  ASSERT_EQ(dropped.size(), 2u);
  EXPECT_EQ(Text(dropped[0].bytes, 0, 101), "SHFE|F|AL|2309");
  EXPECT_EQ(Text(dropped[1].bytes, 0, 101), "SHFE|F|ZN|2309");
  EXPECT_EQ(Text(dropped[1].bytes, 101, 21), key);
  ASSERT_EQ(chart->chart()->priceSeriesCount(), 2u);
  // The id is taken from the third request. The first one named the same contract, but its overlay
  // has been replaced since.
  const std::int32_t id = std::stoi(asked[2].items[1]);
  ASSERT_NE(chart->chart()->PriceSeries(id), nullptr);
  EXPECT_EQ(chart->chart()->PriceSeries(id)->code, "SHFE|F|AL|2309");
  // Its bars come under its id; a replaced overlay's id is dropped.
  PushBars(key, DailyBars(20), false, id);
  PushBars(key, DailyBars(5), false, std::stoi(asked[1].items[1]));
  chart->FeedChart();
  // Still 20: the five bars sent under the replaced overlay's id did not reach this series, and
  // the main series keeps its 30.
  EXPECT_EQ(chart->chart()->PriceSeries(id)->bars().GetCount(), 20);
  EXPECT_EQ(chart->chart()->PriceSeries(0)->bars().GetCount(), 30);
  // A period switch lays the overlay again.
  link_.ClearPageCalls();
  chart->SetPeriod('M', 5, 'K', 0);
  const auto again = Calls("SendQuoteHub5600");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].items[0], "SHFE|F|AL|2309");
  // The main contract is never its own overlay; dropping unsubscribes.
  link_.ClearPageCalls();
  // Asking for the main contract sends no request but still ends the overlay that was there, so
  // one series is left and one subscription is dropped.
  chart->SetOverlayContract(cu_, 0);
  EXPECT_TRUE(Calls("SendQuoteHub5600").empty());
  EXPECT_EQ(chart->chart()->priceSeriesCount(), 1u);
  ASSERT_EQ(Calls("UnsubscribeKLine").size(), 1u);
  chart->RemoveOverlays();
  EXPECT_EQ(Calls("UnsubscribeKLine").size(), 1u);  // nothing left to unsubscribe
}

// Command 222 on a time-sharing chart: the picker (preset with the overlay
// kept) lays the chosen contract over the chart and keeps it for the main
// contract; a picker closed without its show box removes it.
TEST_F(ChartTest, TheOverlayPickerOfATimeSharingChartKeepsOrRemovesItsOverlay) {
  link_.AddExchange("SHFE", "Shanghai");
  link_.AddCommodity("SHFE|F|AL", 'F', "Aluminium");
  QChartControl* chart = Make();
  chart->SetContract(cu_, 'M', 1, 'D', false, true, false, 0);
  ASSERT_EQ(chart->GetChartKind(), 'D');
  link_.ClearPageCalls();
  fakes::FakeAppendKLine* dialog = panels_.OfferAppendKLine();
  dialog->whileModal = [](fakes::FakeAppendKLine& d) {
    d.SelectTree("SHFE|F|AL");
    d.selectedRow = 0;
    d.showChecked = true;
    d.optionFlag = true;
    d.Fire(1);
  };
  chart->chart()->OnMenuCommand(0, 222);
  EXPECT_EQ(dialog->mode, 1);
  ASSERT_EQ(Calls("SendQuoteHub5600").size(), 1u);
  EXPECT_EQ(Calls("SendQuoteHub5600")[0].items[0], "SHFE|F|AL|2309");
  EXPECT_TRUE(chart->chart()->hasOverlayFor("SHFE|F|CU|2309"));
  EXPECT_EQ(chart->chart()->overlayType(), 1);
  // The kept overlay comes back with the main contract.
  link_.ClearPageCalls();
  // The overlay is kept for the copper contract alone, so aluminium as the main contract lays
  // none. Going back to copper asks for it again.
  chart->SetContract(al_, 'M', 1, 'D', false, true, false, 0);
  EXPECT_TRUE(Calls("SendQuoteHub5600").empty());
  chart->SetContract(cu_, 'M', 1, 'D', false, true, false, 0);
  ASSERT_EQ(Calls("SendQuoteHub5600").size(), 1u);
  // Confirmed without the show box: removed, unsubscribed.
  link_.ClearPageCalls();
  fakes::FakeAppendKLine* second = panels_.OfferAppendKLine();
  // The dialog is confirmed, not cancelled, but with the show box off and no row selected; that is
  // what removes the overlay.
  second->whileModal = [](fakes::FakeAppendKLine& d) {
    d.showChecked = false;
    d.selectedRow = -1;
    d.Fire(1);
  };
  chart->chart()->OnMenuCommand(0, 222);
  EXPECT_TRUE(second->presetContract);  // the overlay kept was offered
  EXPECT_FALSE(chart->chart()->hasOverlayFor("SHFE|F|CU|2309"));
  EXPECT_EQ(Calls("UnsubscribeKLine").size(), 1u);
  EXPECT_EQ(chart->chart()->priceSeriesCount(), 1u);
}

TEST_F(ChartTest, TradeLinesAreCopiedAndTakenWhenTheChartIsFed) {
  QChartControl* chart = Make();
  const std::string key = Key(chart);
  std::vector<korvane::TChartMark> marks(2);
  marks[1].Price = 67000;
  // This field is what makes the mark movable on the chart, as the last check of the test shows.
  marks[1].SecondList = 1;
  link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) { s->OnPageData501B(key.c_str(), marks.data(), 2); });
  marks.assign(2, korvane::TChartMark{});  // the records are the caller's only during the call
  EXPECT_TRUE(chart->chart()->tradeLines().conditions.empty());  // taken when painted
  chart->FeedChart();
  ASSERT_EQ(chart->chart()->tradeLines().conditions.size(), 2u);
  EXPECT_EQ(chart->chart()->tradeLines().conditions[1].price, 67000);
  EXPECT_TRUE(chart->chart()->tradeLines().conditions[1].movable);
}

TEST_F(ChartTest, TimeSharingTakesTheSnapshotsDaysWithTheirTradingMinutes) {
  korvane::TTimeSegment open{}, close{};
  open.Start = 90000000;
  open.Kind = '0';
  close.Position = 225;
  close.Start = 150000000;
  close.Kind = '1';
  // Gives the commodity 225 trading minutes, a number that can be told apart from a full day's
  // 1440 in the check on the day's bar count.
  link_.SetSessions("SHFE|F|CU", {open, close}, 225);
  QChartControl* chart = Make();
  chart->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
  ASSERT_FALSE(chart->SwitchToTimeSharing());
  EXPECT_EQ(chart->GetChartKind(), 'D');
  korvane::TChartSnapshot snapshot{};
  snapshot.TradingDays[0] = 20230601;
  snapshot.TradingDays[1] = 20230531;
  const std::string key = Key(chart);
  link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) { s->OnKLineSnapshot(key.c_str(), &snapshot); });
  EXPECT_EQ(chart->chart()->axis().tradeDates[0], 0u);  // taken on the UI thread, when the chart is fed
  chart->FeedChart();
  EXPECT_EQ(chart->chart()->axis().tradeDates[0], 20230601u);
  EXPECT_EQ(chart->chart()->axis().dayBarCounts[0], 225);  // the commodity's minutes, not 1440
  // The snapshot names two days, so the third entry stays empty.
  EXPECT_EQ(chart->chart()->axis().dayBarCounts[2], 0);
  // The left side runs first, so the chart kind is read after the chart has gone back.
  EXPECT_TRUE(chart->BackToKLine() == false && chart->GetChartKind() == 'K');
  EXPECT_EQ(chart->GetPeriodKind(), 'D');  // the saved period came back
}

// ServiceHost sends a page's bars on the history pipe and its snapshot on
// the quote pipe; ClientLink reads each on its own thread, so the snapshot
// of a trade may come after the chart painted that trade's bars. The
// snapshot alone then redraws the chart: its time axis ends at the newest
// real minute the snapshot names, with no further bars to wait for.
TEST_F(ChartTest, ASnapshotReadAfterItsBarsWerePaintedMovesTheNewestMinute) {
  QChartControl* chart = Make();
  chart->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
  ASSERT_FALSE(chart->SwitchToTimeSharing());
  // The chart is put on a visible form so that Pump paints it. This test never calls FeedChart:
  // the data must reach the chart through a repaint that the pushes cause.
  VLForm* form = new VLForm(nullptr);
  form->SetSize(660.0f, 400.0f);
  form->AddInline(chart->GetCtrl());
  form->Show();
  Pump();
  const std::string key = Key(chart);
  // The day's minutes, those still to come filled in by the server.
  std::vector<CltHisQuoteData> minutes(10);
  for (std::size_t i = 0; i < minutes.size(); ++i) {
    minutes[i].Index = std::uint32_t(i);
    minutes[i].TradeDate = 20230601;
    // One bar a minute from 09:01: for i = 5 the time part is (90100 + 500) * 1000 = 90600000,
    // which is 09:06:00.000.
    minutes[i].DateTimeStamp = 20230601ULL * 1000000000ULL + (90100 + 100 * i) * 1000ULL;
    minutes[i].Close = 68000;
  }
  korvane::TChartSnapshot snapshot{};
  snapshot.TradingDays[0] = 20230601;
  snapshot.Current = 0;  // no real minute yet
  PushBars(key, minutes);
  link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) { s->OnKLineSnapshot(key.c_str(), &snapshot); });
  Pump();
  // Ten bars are loaded, but the axis ends at the index that the snapshot's Current gives, not at
  // the last bar.
  ASSERT_EQ(chart->chart()->axis().lastBar, 0);

  // A trade in the sixth minute: its bars are painted before its snapshot is read.
  minutes[5].Close = 68120;
  PushBars(key, minutes, true);
  Pump();
  EXPECT_EQ(chart->chart()->axis().lastBar, 0) << "the snapshot is not in yet";
  snapshot.Current = 5;
  // Only the snapshot is sent this time, so the move from 0 to 5 can't come from new bars.
  link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) { s->OnKLineSnapshot(key.c_str(), &snapshot); });
  Pump();
  EXPECT_EQ(chart->chart()->axis().lastBar, 5);
  EXPECT_EQ(chart->chart()->mainSeries()->bars().GetAt(5).Close, 68120);
  // Ended through EndCtrl and before the form, so the control is marked as gone and TearDown
  // doesn't delete it again.
  EndCtrl(chart);
  delete form;
  Pump();
}

// ---- Review training ---------------------------------------------------------------

TEST_F(ChartTest, ReviewHidesTheNewestBarsAndResetsOnATabChange) {
  QChartControl* chart = Make();
  chart->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
  PushBars(Key(chart), DailyBars(10));
  chart->FeedChart();
  KLineControl* ctrl = chart->chart();
  // Hides the three newest of ten bars: indexes 0 to 6 stay visible. Relayout has to follow, since
  // it is what brings the axis to the new end.
  ctrl->SetStartBar(3);
  ctrl->axis().Relayout(true);
  EXPECT_EQ(ctrl->axis().firstBar, 0);
  EXPECT_EQ(ctrl->axis().lastBar, 6);
  // Cursor places on a hidden bar (7, 9) and beyond the data (40) must still answer with a visible
  // bar, or review training would give away later prices.
  for (int cursor : {0, 6, 7, 9, 40}) {
    ctrl->axis().cursorBar = cursor;
    CltHisQuoteData bar{};
    ASSERT_TRUE(ctrl->GetCursorBar(&bar));
    EXPECT_LE(bar.Index, 6u) << cursor;
  }
  ctrl->SetStartBar(0);
  ctrl->axis().Relayout(true);
  EXPECT_EQ(ctrl->axis().lastBar, 9);
  char id[21] = {};
  ctrl->GetContractId(id);
  EXPECT_STREQ(id, "SHFE|F|CU|2309");
  char panel[21] = {};
  ctrl->GetPanelPageKey(panel);
  EXPECT_STREQ(panel, "panel7");
  // The first bar's date by the plain subtraction in DailyBars, 20230601 - 9 = 20230592.
  EXPECT_EQ(ctrl->GetStartTime(), 20230601u - 9);

  panels_.OfferReviewTraining();
  ctrl->review().StartReview(0);
  ASSERT_EQ(Calls("StartReview").size(), 1u);
  // The contract, the panel key that the host's GetReviewContract supplied, and the argument of
  // StartReview as text.
  EXPECT_EQ(Calls("StartReview")[0].items, (std::vector<std::string>{"SHFE|F|CU|2309", "panel7", "0"}));
  link_.ClearPageCalls();
  chart->StopReview();  // slot 46: the panel's tab changed
  // A tab change sends a seek to the running review and no stop.
  EXPECT_EQ(Calls("ReviewSeek").size(), 1u);
  EXPECT_TRUE(Calls("StopReview").empty());
}

// ---- Ending -----------------------------------------------------------------------------

TEST_F(ChartTest, ControlAndFacadeEndInEitherOrderWhileDataStream) {
  for (bool controlFirst : {true, false}) {
    QChartControl* chart = Make();
    chart->SetContract(cu_, 'D', 1, 'K', false, true, false, 1);
    const std::string key = Key(chart);
    // Atomic because the feeder thread reads it while this thread sets it.
    std::atomic<bool> stop{false};
    // The thread uses locals of this round by reference, so it has to be joined before they go out
    // of scope. No ASSERT may stand between here and the join: it would return with the thread
    // still running, and destroying a joinable thread ends the program.
    std::thread feeder([&] {
      const std::vector<CltHisQuoteData> bars = DailyBars(50);
      korvane::TChartSnapshot snapshot{};
      std::vector<korvane::TChartMark> marks(3);
      while (!stop.load()) {
        PushBars(key, bars, false);
        link_.PushQuote([&](korvane::IQuoteDataCenterSpi* s) {
          s->OnKLineSnapshot(key.c_str(), &snapshot);
          s->OnPageData501B(key.c_str(), marks.data(), 3);
        });
      }
    });
    // Feeds and pumps repeatedly so that the chart takes data while the other thread is replacing
    // it.
    for (int i = 0; i < 20; ++i) {
      chart->FeedChart();
      Pump();
    }
    if (controlFirst) {
      EndCtrl(chart);
      for (int i = 0; i < 10; ++i) {
        chart->FeedChart();  // nothing to feed
        Pump();
      }
      stop = true;
      // The facade is freed only after the feeder has ended here. The other branch frees it while
      // pushes still arrive.
      feeder.join();
      Free(chart);
    } else {
      // Fetched before the facade is freed, because it can't be asked afterwards.
      KLineControl* ctrl = chart->chart();
      Free(chart);
      for (int i = 0; i < 5; ++i) Pump();
      stop = true;
      feeder.join();
      // The control outlives its facade and must have let go of it, or its next paint would use
      // freed memory.
      EXPECT_EQ(ctrl->facade(), nullptr);
      // The entry is marked by hand: EndCtrl would ask the freed facade for its control. Only the
      // pointer's value is compared here.
      for (auto& c : charts_)
        if (c.chart == chart) c.ctrlGone = true;
      delete ctrl;
    }
    Pump();
  }
}

}  // namespace
}  // namespace boardtest
