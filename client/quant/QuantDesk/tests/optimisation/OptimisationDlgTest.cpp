// The optimisation dialog: progress events from QuantLink's threads, the
// fetch and ranking when the last combination is done, pause and resume,
// the stop on every way of closing, the weights and their refusals, the
// cells and the CSV export, and one result's report.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

#include "OptimisationCsv.h"
#include "OptimiseFixture.h"
#include "ParamOptimizationDlg.h"
#include "ParamSettingDlg.h"
#include "ReportFixture.h"
#include "ReportViews.h"

namespace qdtest {
namespace {

using quantdesk::ParamOptimizationDlg;

// The body of a progress event, passed by address in Raise. The brace initialisers rely on the
// field order, total before done: Raise({10, 5}) reports 5 of 10 combinations.
struct Progress {
  std::int32_t total, done;
};

// Each test queues its steps with Serial before calling DoModal, which then runs them inside the
// modal loop. The last step has to press a closing button, otherwise DoModal would not return. The
// steps capture locals by reference, which holds because DoModal ends before the test does.
class OptimisationDlgTest : public OptimiseTest, public ReportFiles {
 protected:
  // The base comes first, since Current adds its strategy to the manager that the base has just
  // configured. The id of entry_ then addresses both the scripted results and the raised events.
  void SetUp() override {
    OptimiseTest::SetUp();
    UseReportFolder(folder_.path(), &lang_);
    entry_ = Current({OptIntParam("fast", 5), OptDoubleParam("ratio", 0.5)});
  }
  // The report window is a form of its own and outlives the dialog that opened it, so it is closed
  // and the pending work run off while the fixture still stands.
  void TearDown() override {
    quantdesk::CloseOptimisationReportWindow();
    vorntest::RunUntilIdle();
    OptimiseTest::TearDown();
  }
  // Results whose yields are given, in QuantLink's order.
  void Results(const std::vector<Stats>& stats) {
    std::vector<korvane::OptimizeResult> out;
    // The value of "fast" is the index of the result, a tag that survives sorting and that Order
    // reads back. The ratio is the same everywhere and tells nothing apart.
    for (std::size_t i = 0; i < stats.size(); ++i)
      out.push_back(Result({OptIntParam("fast", int(i)), OptDoubleParam("ratio", 0.5)}, stats[i]));
    quant_.SetOptimizeResults(entry_->id, out);
  }
  // The event carries a pointer to the by-value parameter, which is gone once Raise returns, so a
  // receiver has to copy the figures during the call.
  void Raise(Progress p) { quant_.Raise(quant_.Head(quantdesk::kOptimiseProgressEvent, entry_->id), &p); }
  // The first parameter value (the result's original position) of each
  // listed result.
  std::vector<int> Order() {
    std::vector<int> out;
    for (const auto& r : manager_.OptimizeResults()) {
      std::int32_t v;
      // Value holds raw bytes, into which OptIntParam copied a 32-bit integer; copying the same
      // width back recovers it.
      std::memcpy(&v, &r.Param[0].Value, sizeof v);
      out.push_back(v);
    }
    return out;
  }
  // The total given here is what the progress part shows before the first event arrives.
  ParamOptimizationDlg* Dialog(std::int32_t total = 4) { return new ParamOptimizationDlg(form_, Host(), total); }
  std::vector<char> Letters() {
    std::vector<char> out;
    // Oldest call first. The tests below tie the letters to actions: 'S' for pause, 'R' for
    // resume, 'P' for the stop sent on closing.
    for (const auto& c : CallsOf("ControlOptimization")) out.push_back(c.letter);
    return out;
  }
  void SetWeights(ParamOptimizationDlg* d, std::vector<int> w) {
    // This fills the six edits and no more: the stored weights and the order change when the
    // sorter's Apply accepts them. The vector needs six values, in the order yield, average
    // profit, win rate, trades, win/loss, win to drawdown.
    for (int i = 0; i < 6; ++i) d->Body()->Sorter()->WeightEdit(i)->SetText(std::to_wstring(w[std::size_t(i)]).c_str());
  }
  // The texts cut in a full draw of the dialog, less those the results
  // grid's right edge cuts: at scroll 0 column 9 straddles it (the columns
  // are wider than the grid, which scrolls sideways), in the dialog's and
  // in the grid's own coordinates.
  std::string Shot(ParamOptimizationDlg* d, const std::string& name) {
    std::vector<platform::gfx::CutTextRun> runs = vorntest::CutTextsOfFullDraw(d);
    // A run counts as cut by the grid's edge when its shown part ends within one pixel of 919
    // (dialog) or 896 (grid). An empty string from this method therefore means that no other text
    // was cut.
    std::erase_if(runs, [](const platform::gfx::CutTextRun& r) {
      return std::fabs(r.shown.right - 919) <= 1 || std::fabs(r.shown.right - 896) <= 1;
    });
    // The picture is written when the variable names a folder; the check for cut texts runs either
    // way.
    if (const char* dir = std::getenv("QUANTDESK_SHOTS"))
      vorntest::BackBuffer(d)->SavePng(std::string(dir) + "/" + name + ".png");
    return vorntest::DescribeCutTexts(runs);
  }
  quantdesk::StrategyEntry* entry_ = nullptr;
};

TEST_F(OptimisationDlgTest, ProgressMovesTheBarAndTheLastCombinationListsTheRankedResults) {
  // The default weights put all 100 on the yield, so 0.3, 0.2, 0.1 rank as original positions 1,
  // 2, 0.
  Results({{.yield = 0.1f}, {.yield = 0.3f}, {.yield = 0.2f}});
  auto* d = Dialog(10);
  Serial({[&] {
            EXPECT_EQ(d->Body()->Progress()->Name(), L"ma");
            EXPECT_EQ(d->Body()->Progress()->Total(), 10);
            EXPECT_EQ(quant_.Receivers(), 1);
            // From a thread of QuantLink's: only a post.
            std::thread([&] { Raise({10, 5}); }).join();
            // The join guarantees that the post has happened. The dialog's state moves later, in
            // Deliver, which runs on the UI thread.
            ASSERT_EQ(poster_.Ids(), std::vector<unsigned>{quantdesk::kMsgOptimiseProgress});
            poster_.Deliver();
            EXPECT_EQ(d->Body()->Progress()->Done(), 5);
            // 5 of 10 gives 50 percent.
            EXPECT_EQ(d->Body()->Progress()->Bar()->Progress(), 50);
            EXPECT_EQ(manager_.OptimizeResults().size(), 0u);
            EXPECT_EQ(Shot(d, "optimisation-progress"), "");
            // Bar at (21, 118) in the dialog, 838 wide: the gradient's
            // start at a quarter, the background past the half.
            const std::uint32_t filled = vorntest::Pixel(d, 21 + 200, 118 + 6);
            const std::uint32_t empty = vorntest::Pixel(d, 21 + 600, 118 + 6);
            // The centre of pixel 200 is at 200.5, which makes t about 0.479. Red, for instance,
            // runs from 83 towards 62 and comes to about 73; the tolerance of 3 absorbs rounding.
            const float t = 200.5f / 419.0f;  // along the filled half
            const D3DCOLORVALUE mix{(83 + (62 - 83) * t) / 255, (203 + (128 - 203) * t) / 255, (253 + (218 - 253) * t) / 255, 1};
            EXPECT_TRUE(vorntest::ColorNear(filled, mix, 3)) << vorntest::Describe(filled);
            EXPECT_TRUE(vorntest::ColorNear(empty, quantdesk::QuantColour(quantdesk::kRoleDisabledFill)))
                << vorntest::Describe(empty);
            std::thread([&] { Raise({10, 10}); }).join();
            poster_.Deliver();  // 2034, then its 2035
            poster_.Deliver();
            EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0}));
            EXPECT_EQ(d->Body()->Grid()->GetRowCount(), 3u);
            EXPECT_TRUE(funcs_.BoxTexts().empty());
            // QuantLink's second final event: the same list afresh.
            Raise({10, 10});
            poster_.Deliver();
            poster_.Deliver();
            EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0}));
            // One fetch for each of the two final events.
            EXPECT_EQ(CallsOf("GetOptimizationResults").size(), 2u);
            EXPECT_EQ(Shot(d, "optimisation-results"), "");
            d->OnButton(d->OkButton(), quantdesk::DlgButton::kClick);
          }});
  EXPECT_TRUE(quantdesk::BaseDlg::DoModal(d));
  // Closing sends the stop even though the last combination was already done.
  EXPECT_EQ(Letters(), std::vector<char>{'P'});
  EXPECT_TRUE(manager_.OptimizeResults().empty());
  // Gone: no receiver left, and a late event posts nothing.
  vorntest::RunUntilIdle();
  poster_.Deliver();
  // Checked after the loop has run idle and the poster has delivered, so that work left over from
  // closing cannot hide a receiver still registered.
  EXPECT_EQ(quant_.Receivers(), 0);
  EXPECT_EQ(poster_.Receivers(), 0);
  Raise({10, 10});
  EXPECT_TRUE(poster_.Ids().empty());
}

TEST_F(OptimisationDlgTest, ProgressEventsFromTwoThreadsWhileTheUiThreadDraws) {
  Results({{.yield = 0.1f}, {.yield = 0.2f}});
  auto* d = Dialog(1000);
  Serial({[&] {
            std::atomic<int> finished{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < 2; ++t)
              threads.emplace_back([&, t] {
                // One thread sends the even counts 0 to 998, the other the odd ones 1 to 999.
                // Neither reaches 1000, so no fetch starts during the race.
                for (std::int32_t done = t; done < 1000; done += 2) Raise({1000, done});
                ++finished;
              });
            // The UI thread goes on delivering and drawing until both senders have counted
            // themselves finished, so that posting, state changes and painting overlap.
            while (finished < 2) {
              poster_.Deliver();
              vorntest::CutTextsOfFullDraw(d);
            }
            for (auto& t : threads) t.join();
            poster_.Deliver();
            // How the two threads interleave decides which count arrives last, so a range is
            // checked rather than a value.
            EXPECT_GE(d->Body()->Progress()->Done(), 0);
            EXPECT_LT(d->Body()->Progress()->Done(), 1000);
            Raise({1000, 1000});
            poster_.Deliver();
            poster_.Deliver();
            EXPECT_EQ(Order(), (std::vector<int>{1, 0}));
            d->OnButton(d->OkButton(), quantdesk::DlgButton::kClick);
          }});
  EXPECT_TRUE(quantdesk::BaseDlg::DoModal(d));
}

TEST_F(OptimisationDlgTest, EveryWayOfClosingStopsOnceAndEmptiesTheListAlsoWhilePaused) {
  Results({{.yield = 0.1f}});
  const struct {
    const char* way;
    bool paused;
    bool accepted;
  } ways[] = {{"confirm", false, true}, {"cancel", true, false}, {"escape", false, false}, {"close box", true, false}};
  for (const auto& w : ways) {
    // The journal outlives each dialog; clearing it makes Letters cover this way of closing alone.
    quant_.ClearJournal();
    auto* d = Dialog(1);
    std::vector<char> expected;
    Serial({[&] {
              // The list is filled directly, without a final event, so that finding it empty after
              // closing means something.
              manager_.FetchOptimizeResults();
              ASSERT_EQ(manager_.OptimizeResults().size(), 1u);
              if (w.paused) {
                // The sums give (900, 124), a point on the play button in the dialog's
                // coordinates.
                const float x = 1 + 880 + 19, y = 30 + 83 + 11;
                Click(d, int(x), int(y));
                expected = {'S'};
              }
            },
            [&] {
              // A step of its own, because the click posted by the first step has to be handled
              // before the button shows its new state.
              EXPECT_EQ(d->Body()->Progress()->PlayButton()->Paused(), w.paused) << w.way;
              const std::string way = w.way;
              if (way == "confirm") {
                d->OnButton(d->OkButton(), quantdesk::DlgButton::kClick);
              } else if (way == "cancel") {
                d->OnButton(d->CancelButton(), quantdesk::DlgButton::kClick);
              } else if (way == "escape") {
                // Focus sits on the OK button, yet Escape must still count as a refusal: DoModal
                // returns false for this way.
                d->OkButton()->SetFocus();
                vorntest::KeyDown(d, 0x1B);
              } else {
                const D2D_RECT_F box = d->TitleBar()->CloseRect();
                Click(d, int((box.left + box.right) / 2), int((box.top + box.bottom) / 2));
              }
            }});
    EXPECT_EQ(quantdesk::BaseDlg::DoModal(d), w.accepted) << w.way;
    // A paused run thus ends in 'S', 'P' and a running one in 'P' alone. A second stop would make
    // the lists differ.
    expected.push_back('P');
    EXPECT_EQ(Letters(), expected) << w.way;
    EXPECT_TRUE(manager_.OptimizeResults().empty()) << w.way;
  }
}

TEST_F(OptimisationDlgTest, PauseAndResumeSendTheirLetters) {
  auto* d = Dialog(4);
  Serial({[&] {
            auto* play = d->Body()->Progress()->PlayButton();
            play->Toggle();
            EXPECT_TRUE(play->Paused());
            EXPECT_EQ(Shot(d, "optimisation-paused"), "");
            play->Toggle();
            EXPECT_FALSE(play->Paused());
            EXPECT_EQ(Letters(), (std::vector<char>{'S', 'R'}));
            d->OnButton(d->CancelButton(), quantdesk::DlgButton::kClick);
          }});
  EXPECT_FALSE(quantdesk::BaseDlg::DoModal(d));
  EXPECT_EQ(Letters(), (std::vector<char>{'S', 'R', 'P'}));
}

TEST_F(OptimisationDlgTest, WeightsThatDoNotMakeAHundredAreRefusedAndTheOrderStays) {
  Results({{.yield = 0.1f, .avgProfit = 50}, {.yield = 0.3f, .avgProfit = 10}, {.yield = 0.2f, .avgProfit = 30}});
  auto* d = Dialog(3);
  Serial({[&] {
            auto* sorter = d->Body()->Sorter();
            for (int i = 0; i < 6; ++i)
              EXPECT_EQ(quantdesk::EditText(sorter->WeightEdit(i), 20), i == 0 ? L"100" : L"0") << i;
            Raise({3, 3});
            poster_.Deliver();
            poster_.Deliver();
            EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0}));
            // Counts the calls of the host's saveConfig, so a refused set of weights can be shown
            // to store nothing.
            const int savesBefore = saves_;
            // The sums are 101 and 99, one step to either side of the required 100.
            for (const auto& bad : {std::vector<int>{30, 30, 20, 10, 5, 6}, std::vector<int>{99, 0, 0, 0, 0, 0}}) {
              SetWeights(d, bad);
              EXPECT_FALSE(sorter->Apply(true));
              EXPECT_EQ(funcs_.BoxTexts().back(), Text(280));
              EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0}));
            }
            EXPECT_EQ(saves_, savesBefore);
            // The automatic sort after the last combination stays silent.
            const std::size_t boxes = funcs_.BoxTexts().size();
            // The edits still hold the refused 99, 0, 0, 0, 0, 0. The automatic sort must neither
            // complain about them nor take them over, so the stored yield weight stays at 100.
            Raise({3, 3});
            poster_.Deliver();
            poster_.Deliver();
            EXPECT_EQ(funcs_.BoxTexts().size(), boxes);
            EXPECT_EQ(manager_.Weights().YieldRate, 100.0);

            SetWeights(d, {30, 30, 20, 10, 5, 5});
            EXPECT_TRUE(sorter->Apply(true));
            EXPECT_EQ(funcs_.BoxTexts().size(), boxes);
            const quantdesk::ParamWeight& w = manager_.Weights();
            EXPECT_EQ(std::vector<double>({w.YieldRate, w.AvgProfit, w.WinRate, w.TradeTimes, w.AvgWinLose,
                                           w.AvgWinMaxRetracement}),
                      std::vector<double>({30, 30, 20, 10, 5, 5}));
            EXPECT_EQ(saves_, savesBefore + 1);
            // The other four metrics are zero in all three results, so yield and average profit
            // decide. Yield alone would give 1, 2, 0; the profits 50, 10, 30 turn that into 0, 2,
            // 1.
            EXPECT_EQ(Order(), (std::vector<int>{0, 2, 1}));  // AvgProfit outweighs the yields
            d->OnButton(d->OkButton(), quantdesk::DlgButton::kClick);
          }});
  EXPECT_TRUE(quantdesk::BaseDlg::DoModal(d));
  // Reshown so by the next dialog.
  auto* again = Dialog(3);
  // A new dialog fills its edits from the weights kept in the manager, not from the default 100
  // and zeros.
  Serial({[&] {
            const int expected[6] = {30, 30, 20, 10, 5, 5};
            for (int i = 0; i < 6; ++i)
              EXPECT_EQ(quantdesk::EditText(again->Body()->Sorter()->WeightEdit(i), 20), std::to_wstring(expected[i]));
            again->OnButton(again->CancelButton(), quantdesk::DlgButton::kClick);
          }});
  quantdesk::BaseDlg::DoModal(again);
}

TEST_F(OptimisationDlgTest, TheStoresRankingOrdersByTheLastMetricKeepsTiesAndPutsNaNLast) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN compares false with everything, so a plain comparison would break the ordering that a sort
  // relies on. The two results with 1 test that ties keep their original order.
  Results({{.avgWinDd = 1}, {.avgWinDd = nan}, {.avgWinDd = 3}, {.avgWinDd = 1}, {.avgWinDd = 2}});
  auto* d = Dialog(5);
  Serial({[&] {
            Raise({5, 5});
            poster_.Deliver();
            poster_.Deliver();
            SetWeights(d, {0, 0, 0, 0, 0, 100});
            EXPECT_TRUE(d->Body()->Sorter()->Apply(true));
            // The values read 3, 2, 1, 1, NaN: position 0 stays ahead of its equal at 3, and the
            // NaN at 1 comes last.
            EXPECT_EQ(Order(), (std::vector<int>{2, 4, 0, 3, 1}));
            d->OnButton(d->OkButton(), quantdesk::DlgButton::kClick);
          }});
  EXPECT_TRUE(quantdesk::BaseDlg::DoModal(d));
}

TEST_F(OptimisationDlgTest, BothDialogsDrawUncutInEveryLanguage) {
  Results({{.yield = 0.1234f, .avgProfit = 12.5, .maxDd = 1500, .trades = 17}});
  for (int type : {0, 1, 2}) {
    // The language is set before the dialogs are built, so each takes its texts in that language.
    lang_.SetType(type);
    auto* setting = new quantdesk::ParamSettingDlg(form_, Host());
    Serial({[&] {
      EXPECT_EQ(DialogShot(setting, "param-setting-" + std::to_string(type)), "") << type;
      setting->OnButton(setting->CancelButton(), quantdesk::DlgButton::kClick);
    }});
    quantdesk::BaseDlg::DoModal(setting);
    auto* d = Dialog(1);
    Serial({[&] {
      Raise({1, 1});
      poster_.Deliver();
      poster_.Deliver();
      EXPECT_EQ(Shot(d, "optimisation-" + std::to_string(type)), "") << type;
      d->OnButton(d->CancelButton(), quantdesk::DlgButton::kClick);
    }});
    quantdesk::BaseDlg::DoModal(d);
  }
  lang_.SetType(0);
}

TEST(OptimisationCellsTest, CellsShowValuesPercentsAndRatios) {
  // Built without a dialog or manager, since the cell text depends on the result, the row number
  // and the column alone.
  const korvane::OptimizeResult r =
      Result({OptIntParam("a", 5), OptDoubleParam("b", 0.126)},
             {.yield = 0.1234f, .winRate = 0.5f, .ddRate = 0.1234f, .closeDdRate = 0.25f, .trades = 17});
  const struct {
    int column;
    const wchar_t* text;
  } cells[] = {{0, L"7"}, {1, L"[5.00,0.13]"}, {2, L"12.34%"}, {4, L"50.00%"}, {5, L"17.00"}, {9, L"0.12"}, {12, L"0.25"}};
  // The same 0.1234 reads 12.34% as the yield in column 2 but 0.12 as the drawdown ratio in column
  // 9. The trade count also gets two decimals.
  for (const auto& c : cells) EXPECT_EQ(quantdesk::ResultCellText(r, 7, c.column), c.text) << c.column;
}

TEST_F(OptimisationDlgTest, TheCsvIsGbkWithQuotedValuesAndReplacesTheChosenFileWhole) {
  const std::vector<korvane::OptimizeResult> rows = {
      Result({OptIntParam("a", 5), OptDoubleParam("b", 0.126)},
             {.yield = 0.1234f, .winRate = 0.5f, .winLose = 1.5f, .avgWinDd = 0.25f, .ddRate = 0.1234f,
              .yieldDd = 2, .closeDdRate = 0.05f, .avgProfit = 12.345, .maxDd = 100, .closeDd = 80, .trades = 17}),
      Result({OptIntParam("a", 6), OptDoubleParam("b", 1)}, {})};
  auto text = [this](int id) { return Text(id); };
  std::wstring head;
  // Every heading is followed by a comma, the last one too, matching the trailing comma of the
  // data rows.
  for (const auto& c : quantdesk::kResultColumnSet) head += Text(c.text) + L",";
  const std::string expected =
      platform::FromWide(head, platform::kCodePageGbk) + "\r\n" +
      "0,\"5.00,0.13\",12.34%,12.35,50.00%,17.00,1.50,0.25,100.00,0.12,2.00,80.00,0.05,\r\n"
      "1,\"6.00,1.00\",0.00%,0.00,0.00%,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,\r\n";
  // The parameter list contains a comma itself, hence its quotes. The second result has no
  // statistics set and shows how zeros are written.
  EXPECT_EQ(quantdesk::OptimisationCsvBytes(rows, text), expected);
  EXPECT_EQ(quantdesk::OptimisationCsvBytes(rows, text).substr(0, 4), "\xb1\xe0\xba\xc5");  // 编号 in GBK

  // Through the dialog's menu item: the chooser's path, written whole.
  quant_.SetOptimizeResults(entry_->id, rows);
  const std::string path = folder_.path() + "/out.csv";
  // The scripted paths are used up in order, one for each ExportCsv below: a good path, a blocked
  // one, and an empty one for a cancelled chooser.
  funcs_.ScriptPath(platform::ToWide(path, platform::kCodePageUtf8));
  // A folder the file cannot be made in (a plain file stands where the
  // folder should be; the tests may run as root, whom modes do not stop).
  const std::string blocked = folder_.path() + "/blocked";
  std::ofstream(blocked) << "old";
  funcs_.ScriptPath(platform::ToWide(blocked + "/old.csv", platform::kCodePageUtf8));
  funcs_.ScriptPath(L"");
  auto* d = Dialog(2);
  Serial({[&] {
            manager_.FetchOptimizeResults();
            d->ExportCsv();
            d->ExportCsv();  // no folder to write in: nothing written
            d->ExportCsv();  // no path chosen: nothing
            d->OnButton(d->OkButton(), quantdesk::DlgButton::kClick);
          }});
  // The dialog has been closed by now; the check that follows compares its address and does not
  // touch the object.
  quantdesk::BaseDlg::DoModal(d);
  // Each chooser over the results dialog itself.
  EXPECT_EQ(funcs_.SaveFileOwners(), (std::vector<VLForm*>(3, d)));
  std::ifstream in(path, std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, expected);
  std::ifstream old(blocked, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>()), "old");
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(folder_.path())) left.push_back(e.path().filename().string());
  // Directory iteration has no defined order. The full listing also shows that no temporary file
  // stays behind from the good export or the failed one.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Zudev", "blocked", "config", "log", "out.csv"}));
}

TEST_F(OptimisationDlgTest, AReportNeedsASelectedRowAndShowsThatResultsStatistics) {
  // The installation's pages beside the data files, and a recording
  // xdg-open on PATH in place of the desktop's browser.
  namespace fs = std::filesystem;
  for (const auto& page : fs::directory_iterator(std::string(QUANTDESK_ICON_FOLDER) + "/Zudev/html"))
    fs::copy_file(page.path(), data_ + page.path().filename().string(), fs::copy_options::overwrite_existing);
  const std::string bin = folder_.path() + "/bin";
  fs::create_directories(bin);
  // The script appends its argument as one line per call, so the number of lines is the number of
  // pages opened.
  std::ofstream(bin + "/xdg-open") << "#!/bin/sh\necho \"$1\" >> \"" << bin << "/opened\"\n";
  fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
  // Copied into a string first, because the pointer from getenv may not survive the setenv that
  // follows.
  const std::string oldPath = std::getenv("PATH");
  ::setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
  // The private page folder inside the test's installation.
  const std::string pipeDir = folder_.path() + "/private";
  fs::create_directories(pipeDir);
  fs::permissions(pipeDir, fs::perms::owner_all);
  ::setenv("KORVANE_PIPE_DIR", pipeDir.c_str(), 1);
  Results({{.yield = 0.1f, .maxDd = 111}, {.yield = 0.3f, .maxDd = 333}, {.yield = 0.2f, .maxDd = 222}});
  // Switched on beforehand so that the check below can see OpenReport switch it off.
  manager_.SetCombinationMode(true);
  auto* d = Dialog(3);
  Serial({[&] {
            Raise({3, 3});
            poster_.Deliver();
            poster_.Deliver();
            d->OpenReport();  // nothing selected
            EXPECT_EQ(quantdesk::OptimisationReportWindow(), nullptr);
            EXPECT_FALSE(Has("ReportInfo.json"));
            // Row 1 counts in ranked order. The ranking is 1, 2, 0, so this selects the result
            // with yield 0.2 and drawdown 222, not the one with 333 that was second originally.
            d->Body()->Grid()->SelectCell(1, 0);
            d->OpenReport();
            ASSERT_NE(quantdesk::OptimisationReportWindow(), nullptr);
            korvane::IBaseFrm* frame = quantdesk::OptimisationReportWindow()->Frame();
            int w = 0, h = 0;
            frame->GetSize(&w, &h);
            EXPECT_EQ(w, 720);
            EXPECT_EQ(h, 550);
            EXPECT_TRUE(frame->IsShow());
            EXPECT_FALSE(manager_.CombinationMode());
            const korvane::BacktestReport& second = manager_.OptimizeResults()[1].Report;
            EXPECT_EQ(Doc("ReportInfo.json"), quantdesk::ReportDocument(second));
            d->OnButton(d->OkButton(), quantdesk::DlgButton::kClick);
          }});
  EXPECT_TRUE(quantdesk::BaseDlg::DoModal(d));
  ::setenv("PATH", oldPath.c_str(), 1);
  ::unsetenv("KORVANE_PIPE_DIR");
  // The summary page opened once.
  std::string opened;
  // The browser script runs as a separate process and may finish later than the dialog, so its
  // file is polled, with up to 100 waits of 50 ms, about five seconds, until a complete line is
  // there.
  for (int i = 0; i < 100 && opened.find('\n') == std::string::npos; ++i) {
    std::ifstream in(bin + "/opened");
    opened.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (opened.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 1) << opened;
  EXPECT_NE(opened.find("/ReporInfo.html\n"), std::string::npos) << opened;
}

}  // namespace
}  // namespace qdtest
