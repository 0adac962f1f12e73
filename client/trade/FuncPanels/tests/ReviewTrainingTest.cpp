// The review training dialog: each control raises its event with the
// values the owner then reads, the operations' effects on what it shows,
// and one dialog for the process (a second owner closes it for the first).
#include <cstring>
#include <functional>
#include <map>

#include "Factory.h"
#include "Harness.h"
#include "MainShellFakeStubs.h"
#include "ReviewTraining.h"

namespace {

using funcpanels::ReviewTraining;

struct ReviewEvents {
  // Events in the order they came. The tests clear it between steps to see what one action raised.
  std::vector<int> got;
  // Values read inside the callback, by event.
  std::map<int, std::vector<double>> read;
};

void Bind(korvane::IReviewTrainingDlg* d, ReviewEvents* events) {
  // The receiver is passed as a bare pointer, so it must outlive the binding. Values are read from
  // inside the callback, as a real owner would do it, which proves they are already up to date
  // when the event is raised.
  d->SetCallback(events, [](void* user, korvane::IReviewTrainingDlg* dlg, int event) {
    auto* e = static_cast<ReviewEvents*>(user);
    e->got.push_back(event);
    switch (event) {
      case 0: e->read[0] = {double(dlg->GetStartDate())}; break;
      case 1: e->read[1] = {double(dlg->IsPlaying()), double(dlg->GetIntervalMs())}; break;
      case 9: e->read[9] = {double(dlg->GetTradeKind()), dlg->GetTradeValue(), double(dlg->GetIntervalMs())}; break;
      case 5: e->read[5] = {double(dlg->GetQuantity())}; break;
      case 11: e->read[11] = {double(dlg->GetProgress())}; break;
      // Appends, unlike the other events, which keep only their latest reading. A drag raises
      // several previews and the test looks at the first.
      case 12: e->read[12].push_back(double(dlg->GetPreviewProgress())); break;
      default: break;
    }
  });
}

class ReviewTrainingTest : public fptest::Test {
 protected:
  void TearDown() override {
    // The test's receivers are gone: none may hear the close.
    ReviewTraining::Instance().SetCallback(nullptr, nullptr);
    // The instance is shared by the whole process, so a dialog left open would carry over into the
    // next test. The callback is detached first because closing raises event 4.
    ReviewTraining::Instance().Close();
    fptest::Test::TearDown();
  }
};

TEST_F(ReviewTrainingTest, EachControlRaisesItsEventWithTheValuesTheOwnerReads) {
  korvane::IReviewTrainingDlg* d = funcpanels::Factory()->CreateReviewTraining(nullptr, 0);
  ASSERT_NE(d, nullptr);
  ReviewEvents events;
  Bind(d, &events);
  d->SetDate(20240301);
  d->SetContractName(L"Copper 2309");
  d->Show();
  vorntest::RunUntilIdle();
  funcpanels::ReviewForm* f = ReviewTraining::Instance().Form();
  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<int> events;
  };
  // The cases run in order on one dialog and build on each other. The same button plays and then
  // pauses, the ratio is read at the speed chosen just before, and the bad date comes after a good
  // one to show that the good one stays.
  const Case cases[] = {
      {"play", [&] { fptest::Click(f->PlayButton()); }, {1}},
      {"pause", [&] { fptest::Click(f->PlayButton()); }, {2}},
      {"speed 0.2 s", [&] { fptest::Click(f->SpeedButton(4)); }, {9}},
      {"ratio", [&] { f->ValueField()->SetText(L"25"), fptest::Click(f->KindButton(2)); }, {9}},
      {"orders", [&] { for (int i = 0; i < 4; ++i) fptest::Click(f->OrderButton(i)); }, {5, 6, 7, 8}},
      {"statistic", [&] { fptest::Click(f->StatButton()); }, {10}},
      {"date", [&] { f->DateField()->SetText(L"2024-02-28"), fptest::Click(f->DateButton()); }, {0}},
      {"not a date", [&] { f->DateField()->SetText(L"2024-13-01"), fptest::Click(f->DateButton()); }, {}},
  };
  for (const Case& c : cases) {
    events.got.clear();
    c.act();
    vorntest::RunUntilIdle();
    EXPECT_EQ(events.got, c.events) << c.what;
  }
  EXPECT_EQ(events.read[1], (std::vector<double>{1, 1000})) << "playing, at 1 s";
  // This reading comes from the ratio case, which replaced that of the speed case: kind 2, 25
  // turned into 0.25, and the 200 ms left by the speed button.
  EXPECT_EQ(events.read[9], (std::vector<double>{2, 0.25, 200})) << "a ratio is read without the percent";
  EXPECT_EQ(events.read[5], (std::vector<double>{1}));
  EXPECT_EQ(events.read[0], (std::vector<double>{20240228}));
  EXPECT_EQ(d->GetStartDate(), 20240228u) << "a bad date leaves the last good one";
  // Seek: the drag previews (12), the release seeks (11).
  events.got.clear();
  float x, y, w, h;
  fptest::FormPos(f->Seek(), x, y);
  f->Seek()->GetSize(w, h);
  const int cy = int(y + h / 2);
  // The track starts 8 in from each side, leaving w - 16 of travel. With a width of 216 the press
  // at 8 means 0, and the release at 8 + 200 / 2 = 108 means 50.
  vorntest::MouseMove(f, int(x + 8), cy);
  vorntest::MouseDown(f, int(x + 8), cy);
  vorntest::MouseMove(f, int(x + 8 + (w - 16) / 2), cy);
  vorntest::MouseUp(f, int(x + 8 + (w - 16) / 2), cy);
  vorntest::RunUntilIdle();
  // The number of previews in a drag is not fixed, so only the first and last events are checked:
  // previews begin the drag and the seek ends it.
  ASSERT_GE(events.got.size(), 2u);
  EXPECT_EQ(events.got.back(), 11);
  EXPECT_EQ(events.got.front(), 12);
  EXPECT_EQ(events.read[12].front(), 0);
  EXPECT_EQ(events.read[11], (std::vector<double>{50}));
  fptest::Shot(f, "review-training");
}

// A MainShell that answers its option 3 (rise and fall colours exchanged).
class SwapShell final : public korvane::stubs::IMainShellApiStub {
 public:
  int swap = 0;
  // Every other option reads as 0, so only the colour exchange can vary between cases.
  int GetOption(int id) override { return id == 3 ? swap : 0; }
};

// The running profit as a trader reads it: a gain in the rise colour, a loss
// in the fall colour, exchanged when the View menu exchanged them, and a
// zero (also a value that shows as 0.00) in the plain text colour, as drawn
// on the dialog in each skin.
TEST_F(ReviewTrainingTest, TheProfitShowsInTheRiseFallOrPlainColour) {
  korvane::IReviewTrainingDlg* d = funcpanels::Factory()->CreateReviewTraining(nullptr, 1);
  d->Show();
  vorntest::RunUntilIdle();
  funcpanels::ReviewForm* f = ReviewTraining::Instance().Form();
  ASSERT_NE(f, nullptr);
  SwapShell shell;
  // The context keeps a bare pointer to this local, so it is reset before the test ends. The
  // ASSERT above comes first, which means an early return cannot leave the pointer behind.
  funcpanels::Ctx().shell = &shell;
  const funcpanels::Palette& p = funcpanels::Colours();
  // A swap of 1 exchanges the colours of gain and loss but leaves zero alone. The -0.001 is a loss
  // by its sign yet shows as 0.00, so the colour has to follow the rounded value.
  struct Case {
    double profit;
    int swap;
    D3DCOLORVALUE want;
  } cases[] = {{1250.5, 0, p.buy}, {-12.5, 0, p.sell}, {0, 0, p.text},      {-0.001, 0, p.text},
               {1250.5, 1, p.sell}, {-12.5, 1, p.buy}, {0, 1, p.text}};
  float lx = 0, ly = 0, lw = 0, lh = 0;
  fptest::FormPos(f->ProfitLabel(), lx, ly);
  f->ProfitLabel()->GetSize(lw, lh);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.profit << " swap " << c.swap);
    // Set before SetProfit and Redraw, so the option is in place whenever the dialog asks for it.
    shell.swap = c.swap;
    d->SetProfit(c.profit);
    f->Redraw();
    // The label's most saturated text pixels carry its colour.
    int matching = 0, inked = 0;
    for (int y = int(ly); y < int(ly + lh); ++y)
      for (int x = int(lx); x < int(lx + lw); ++x) {
        const std::uint32_t px = vorntest::Pixel(f, x, y);
        // Pixels close to the window colour are background and the rest count as ink. Smoothed
        // glyph edges mix the two colours, so only some of the ink can be expected to match the
        // wanted colour.
        if (vorntest::ColorNear(px, p.window, 24)) continue;
        ++inked;
        if (vorntest::ColorNear(px, c.want, 40)) ++matching;
      }
    EXPECT_GT(inked, 20);
    EXPECT_GT(matching, 10) << "of " << inked;
    for (const D3DCOLORVALUE other : {p.buy, p.sell, p.text}) {
      // Skips the wanted colour itself, comparing its parts because the structure has no equality
      // operator. For the other two not a single pixel may come close.
      if (other.r == c.want.r && other.g == c.want.g && other.b == c.want.b) continue;
      int wrong = 0;
      for (int y = int(ly); y < int(ly + lh); ++y)
        for (int x = int(lx); x < int(lx + lw); ++x) wrong += vorntest::ColorNear(vorntest::Pixel(f, x, y), other, 40);
      EXPECT_EQ(wrong, 0);
    }
  }
  fptest::Shot(f, "review-training-profit");
  funcpanels::Ctx().shell = nullptr;
  d->Close();
  vorntest::RunUntilIdle();
}

TEST_F(ReviewTrainingTest, OperationsShowTheirValues) {
  korvane::IReviewTrainingDlg* d = funcpanels::Factory()->CreateReviewTraining(nullptr, 1);
  ReviewEvents events;
  Bind(d, &events);
  d->Show();
  vorntest::RunUntilIdle();
  funcpanels::ReviewForm* f = ReviewTraining::Instance().Form();
  EXPECT_EQ(ReviewTraining::Instance().Mode(), 1);
  fptest::Click(f->PlayButton());
  vorntest::RunUntilIdle();
  // A value short of 100 leaves play pressed, which sets it apart from the 100 below.
  d->SetProgress(33);
  EXPECT_TRUE(d->IsPlaying());
  EXPECT_EQ(d->GetProgress(), 33);
  d->SetProgress(100);  // the end: play released, progress back to 0
  EXPECT_FALSE(d->IsPlaying());
  EXPECT_EQ(d->GetProgress(), 0);
  d->SetProfit(-12.5);
  EXPECT_EQ(f->ProfitText(), L"Profit: -12.50");
  d->OnReplayFinished();
  EXPECT_EQ(f->Status(), L"Replay finished");
  d->ShowNoData();
  EXPECT_EQ(f->Status(), L"No data");
  const korvane::TReviewOrder orders[] = {{1, 'B', 'O', 3010.5, 20240301093000000ull, 0, 3, 0, 1, 0},
                                          {2, 'S', 'C', 3020.0, 20240301094500000ull, 0, 4, 95.0, 0, 0}};
  for (const auto& o : orders) d->AddOrder(&o);
  // A null order is ignored: two orders are still expected afterwards.
  d->AddOrder(nullptr);
  std::vector<korvane::TReviewOrder> back;
  d->GetOrders(&back);
  // Must stop the test on a mismatch, since the comparison below reads two full orders from the
  // vector.
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(std::memcmp(back.data(), orders, sizeof orders), 0);
  EXPECT_EQ(f->Table()->RowCount(), 2u);
  d->SetSeekTime(20240301101500000ull);
  vorntest::RunUntilIdle();
  fptest::Shot(f, "review-training-orders");
  d->ClearOrders();
  // The vector still holds the two orders from before, so finding it empty proves that GetOrders
  // replaces the contents and does not append.
  d->GetOrders(&back);
  EXPECT_TRUE(back.empty());
  EXPECT_EQ(d->Reserved15(), 0);
  EXPECT_EQ(d->GetIntervalMs(), 1000);
}

TEST_F(ReviewTrainingTest, ASecondOwnerAndCloseEachReportEventFourOnce) {
  korvane::IReviewTrainingDlg* a = funcpanels::Factory()->CreateReviewTraining(nullptr, 0);
  ReviewEvents first, second;
  Bind(a, &first);
  a->Show();
  vorntest::RunUntilIdle();
  // Asking again with another owner closes the dialog for the first one within this very call.
  // Event 4 is checked before the message loop runs, and the returned pointer is the same.
  korvane::IReviewTrainingDlg* b = funcpanels::Factory()->CreateReviewTraining(vorntest::KeepAliveForm(), 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(first.got, (std::vector<int>{4}));
  // Bound only after the second create, so the close belonging to the first owner does not reach
  // this receiver.
  Bind(b, &second);
  b->Show();
  vorntest::RunUntilIdle();
  fptest::Click(ReviewTraining::Instance().Form()->StatButton());
  vorntest::RunUntilIdle();
  b->Close();
  b->Close();  // once only
  b->SetProfit(1);  // ignored once closed
  vorntest::RunUntilIdle();
  // The first owner hears nothing of the second one's click or close, so its list is unchanged.
  EXPECT_EQ(first.got, (std::vector<int>{4}));
  // Button 10, then a single 4 although Close was called twice.
  EXPECT_EQ(second.got, (std::vector<int>{10, 4}));
  // The close mark closes it the same way.
  korvane::IReviewTrainingDlg* c = funcpanels::Factory()->CreateReviewTraining(nullptr, 0);
  ReviewEvents third;
  Bind(c, &third);
  c->Show();
  vorntest::RunUntilIdle();
  funcpanels::ReviewForm* f = ReviewTraining::Instance().Form();
  // Here the close comes from the user through Esc and must report event 4 just as Close does.
  fptest::Key(f, VK_ESCAPE);
  vorntest::RunUntilIdle();
  EXPECT_EQ(third.got, (std::vector<int>{4}));
}

}  // namespace
