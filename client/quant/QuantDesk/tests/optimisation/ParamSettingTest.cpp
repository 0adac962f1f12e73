// The parameter-setting dialog: the ranges a strategy's parameters load
// with, the initial relations, the edits and relations it refuses, the
// block QuantLink gets (byte for byte), the recounts, and the confirm that
// starts the optimisation and opens the results dialog; also from the run
// list's menu, whose parallel count it stores.
#include <cmath>

#include "OptimiseFixture.h"
#include "ParamOptimizationDlg.h"
#include "ParamSettingDlg.h"
#include "ParamSetup.h"
#include "StrategyRunning.h"

namespace qdtest {
namespace {

using quantdesk::ParamSettingDlg;
using quantdesk::ParamSetup;

// Checks the path from a strategy's parameters to the optimisation request. ParamSetup loads the
// current entry, takes edits and relations, and Collect writes the result into a
// korvane::OptimizeRequest; At reads a double out of that block by raw byte offset, so a field
// that moves makes a test fail. The dialog tests drive the same setup through ParamSettingDlg and
// then look in QuantLink's journal for CountCombinations and StartWorker calls. Their steps must
// be queued before DoModal, since that call returns only after the dialog has closed.
double At(const korvane::OptimizeRequest& r, std::size_t offset) {
  double v;
  std::memcpy(&v, reinterpret_cast<const char*>(&r) + offset, sizeof v);
  return v;
}

class ParamSettingTest : public OptimiseTest {
 protected:
  // The dialog's modal run with steps run inside it; its modal result.
  bool Run(std::function<void(ParamSettingDlg*)> step) {
    auto* dialog = new ParamSettingDlg(form_, Host());
    // A step has to close the dialog itself, by a button or Escape as the tests here do; otherwise
    // DoModal would not come back to the test.
    steps_->Then([dialog, step] { step(dialog); });
    return quantdesk::BaseDlg::DoModal(dialog);
  }
  // Closes the results dialog that follows a confirm once it runs (the
  // step comes back until then).
  void CloseResultsWhenShown() {
    // A fresh step is queued instead of looping inside this one, because a loop would hold the UI
    // thread that still has to open the results dialog.
    steps_->Then([this] {
      if (auto* d = LiveDialog<quantdesk::ParamOptimizationDlg>(); d && d->IsShow())
        d->OnButton(d->CancelButton(), quantdesk::DlgButton::kClick);
      else
        CloseResultsWhenShown();
    });
  }
  // The tests rely on these indices and values: fast is 0, slow is 1 and ratio is 2, while by
  // value the order is ratio (0.5), fast (5), slow (20).
  std::vector<korvane::StrategyParam> Three() {
    return {OptIntParam("fast", 5), OptIntParam("slow", 20), OptDoubleParam("ratio", 0.5)};
  }
};

TEST_F(ParamSettingTest, ParametersLoadWithTheirRangesSelectedAndRelatedByValue) {
  ParamSetup setup;
  setup.Load(Current(Three()));
  // Start and end lie about half the value away on either side. For 5 that is 2.5 and 7.5, widened
  // to the whole numbers 2 and 8; for 20 it is 10 and 30; for 0.5 it is 0.25 and 0.75. The
  // integers step by 1, the double by a tenth of its value.
  const struct {
    int param;
    double start, end, step;
  } rows[] = {{0, 2, 8, 1}, {1, 10, 30, 1}, {2, 0.25, 0.75, 0.05}};
  for (const auto& r : rows) {
    EXPECT_DOUBLE_EQ(setup.Start(r.param), r.start) << r.param;
    EXPECT_DOUBLE_EQ(setup.End(r.param), r.end) << r.param;
    EXPECT_NEAR(setup.Step(r.param), r.step, 1e-12) << r.param;
    EXPECT_TRUE(setup.Selected(r.param)) << r.param;
  }
  // Neighbours in ascending order of value are chained with 'l', less than: 0.5 < 5 < 20 gives (2,
  // 0) and (0, 1). Three parameters therefore give two relations, named by parameter index and not
  // by rank.
  ASSERT_EQ(setup.Relations().size(), 2u);
  EXPECT_EQ(setup.Relations()[0].First, 2u);
  EXPECT_EQ(setup.Relations()[0].Second, 0u);
  EXPECT_EQ(setup.Relations()[0].Relation, 'l');
  EXPECT_EQ(setup.Relations()[1].First, 0u);
  EXPECT_EQ(setup.Relations()[1].Second, 1u);
  EXPECT_EQ(setup.Relations()[1].Relation, 'l');
  EXPECT_EQ(setup.CellText(2, 2), L"0.5");
  EXPECT_EQ(setup.CellText(2, 4), L"0.75");
  EXPECT_EQ(setup.CellText(0, 3), L"2");
  EXPECT_EQ(setup.RelationText(setup.Relations()[0]), L"ratio<fast");
}

TEST_F(ParamSettingTest, TheSeventhParameterKeepsItsValueAndStringsAreNeverListed) {
  std::vector<korvane::StrategyParam> params;
  for (int i = 0; i < 7; ++i) params.push_back(OptIntParam(("p" + std::to_string(i)).c_str(), 10 + i));
  ParamSetup setup;
  setup.Load(Current(params));
  EXPECT_TRUE(setup.Selected(5));
  EXPECT_FALSE(setup.Selected(6));
  korvane::OptimizeRequest block;
  setup.Collect(block, 2);
  EXPECT_EQ(block.Task.ParamCount, 7u);
  // Index 6 lies 6 × 8 = 48 bytes into each array of doubles. An unselected parameter is sent with
  // its value, 16, as both start and end and with step 0, so it stays fixed; index 5 is still
  // selected and keeps step 1.
  EXPECT_EQ(At(block, 4654 + 6 * 8), 16.0);
  EXPECT_EQ(At(block, 4894 + 6 * 8), 16.0);
  EXPECT_EQ(At(block, 5134 + 6 * 8), 0.0);
  EXPECT_EQ(At(block, 5134 + 5 * 8), 1.0);

  // A string parameter in any place: not a row, not in the relation lists;
  // the relations name the parameters by their own indices.
  for (std::size_t place = 0; place < 3; ++place) {
    std::vector<korvane::StrategyParam> mixed = {OptIntParam("a", 5), OptIntParam("b", 20)};
    mixed.insert(mixed.begin() + std::ptrdiff_t(place), OptTextParam("s", "x"));
    ParamSetup s;
    s.Load(Current(mixed, L"mixed" + std::to_wstring(place)));
    // Worked out per place: text first gives numeric indices 1 and 2, text in the middle 0 and 2,
    // text last 0 and 1. The text parameter still takes up an index although it has no row.
    const int a = place == 0 ? 1 : 0, b = place <= 1 ? 2 : 1;
    EXPECT_EQ(s.NumericParams(), (std::vector<int>{a, b})) << place;
    ASSERT_EQ(s.Relations().size(), 1u) << place;
    EXPECT_EQ(int(s.Relations()[0].First), a) << place;
    EXPECT_EQ(int(s.Relations()[0].Second), b) << place;
  }
}

TEST_F(ParamSettingTest, EditsAndRelationsAreRefusedWithTheirTexts) {
  ParamSetup setup;
  setup.Load(Current(Three()));
  // ApplyEdit and AddRelation return 0 when they accept and otherwise the id of the text to show.
  // A refused edit leaves the old number in place, which the line after each refusal checks.
  EXPECT_EQ(setup.ApplyEdit(0, ParamSetup::kStepColumn, L"-1"), 306);
  EXPECT_EQ(setup.Step(0), 1.0);
  EXPECT_EQ(setup.ApplyEdit(2, ParamSetup::kStartColumn, L"-0.1"), 306);
  EXPECT_EQ(setup.Start(2), 0.25);
  EXPECT_EQ(setup.ApplyEdit(0, ParamSetup::kStepColumn, L"0"), 0);
  EXPECT_EQ(setup.Step(0), 0.0);
  EXPECT_EQ(setup.ApplyEdit(0, ParamSetup::kEndColumn, L"7.9"), 0);  // an integer parameter reads an integer
  EXPECT_EQ(setup.End(0), 7.0);
  // Reading stops at the first character that is not part of the number, so trailing letters do
  // not cause a refusal.
  EXPECT_EQ(setup.ApplyEdit(2, ParamSetup::kEndColumn, L"0.9abc"), 0);
  EXPECT_DOUBLE_EQ(setup.End(2), 0.9);

  EXPECT_EQ(setup.AddRelation(1, 1, 'G'), 271);
  // Load already made ratio<fast, so the same triple is a duplicate. The operator counts in that
  // comparison: the same pair with 'L' is accepted on the next line.
  EXPECT_EQ(setup.AddRelation(2, 0, 'l'), 272);
  EXPECT_EQ(setup.AddRelation(2, 0, 'L'), 0);
  const char ops[5] = {'N', 'g', 'G', 'l', 'L'};
  // Starts at 3 for the two loaded relations and the one just added. Six ordered pairs of
  // different parameters times five operators make exactly 30 triples, so the list fills up only
  // if every one of them is accepted, contradictory ones included.
  int added = 3;
  for (int left = 0; left < 3 && added < 30; ++left)
    for (int right = 0; right < 3 && added < 30; ++right)
      for (char op : ops)
        if (added < 30 && setup.AddRelation(left, right, op) == 0) ++added;
  ASSERT_EQ(setup.Relations().size(), 30u);
  // The pair (1, 1) would give 271 in a list with room; 270 shows that the full list is checked
  // before the pair.
  EXPECT_EQ(setup.AddRelation(1, 1, 'N'), 270);
  EXPECT_EQ(setup.Relations().size(), 30u);
}

TEST_F(ParamSettingTest, TheBlockHoldsTheTableTheRelationsAndTheParallelCountAtTheirOffsets) {
  ParamSetup setup;
  setup.Load(Current(Three()));
  korvane::OptimizeRequest block;
  setup.Collect(block, 3);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&block);
  // The offsets follow from the sizes: 4 bytes of count, then 30 parameters of 155 bytes up to
  // 4654; starts, ends and steps take 30 × 8 = 240 bytes each, up to 4894, 5134 and 5374; 4 bytes
  // of relation count; 30 relations of 9 bytes from 5378 to 5648; and 4 bytes of parallel count,
  // 5652 in all.
  ASSERT_EQ(sizeof block, 5652u);
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 4), (std::vector<unsigned char>{3, 0, 0, 0}));
  // The vector that Three() returns lives until the end of the full expression, so the pointer
  // into it is valid for the whole memcmp.
  EXPECT_EQ(std::memcmp(bytes + 4, &Three()[0], 155), 0);
  EXPECT_EQ(std::memcmp(bytes + 4 + 2 * 155, &Three()[2], 155), 0);
  EXPECT_EQ(At(block, 4654), 2.0);
  EXPECT_EQ(At(block, 4654 + 16), 0.25);
  EXPECT_EQ(At(block, 4894 + 8), 30.0);
  EXPECT_EQ(At(block, 5134), 1.0);
  EXPECT_EQ(std::vector<unsigned char>(bytes + 5374, bytes + 5378), (std::vector<unsigned char>{2, 0, 0, 0}));
  // Each relation takes nine bytes without padding: first index, second index, operator. The two
  // loaded ones fill 18 bytes, and the slots behind them must be zero.
  const unsigned char relations[18] = {2, 0, 0, 0, 0, 0, 0, 0, 'l', 0, 0, 0, 0, 1, 0, 0, 0, 'l'};
  EXPECT_EQ(std::memcmp(bytes + 5378, relations, sizeof relations), 0);
  for (std::size_t i = 5378 + 18; i < 5648; ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(std::vector<unsigned char>(bytes + 5648, bytes + 5652), (std::vector<unsigned char>{3, 0, 0, 0}));

  // Relations not used: count 0 and no relation bytes.
  setup.useRelations = false;
  // The block is used again on purpose of the check: Collect has to clear the count and the two
  // relations that the first call left in it. The pointer bytes still refers to the same block.
  setup.Collect(block, 3);
  EXPECT_EQ(block.Task.ConstraintCount, 0u);
  for (std::size_t i = 5374; i < 5648; ++i) ASSERT_EQ(bytes[i], 0) << i;
}

TEST_F(ParamSettingTest, EveryChangeRecountsButTheBoxAndConfirmStartsWithTheBlock) {
  quantdesk::StrategyEntry* entry = Current(Three());
  quant_.SetCombinationCount(42);
  // Cleared before the dialog is made, so that the counts below start with the dialog's own first
  // call.
  quant_.ClearJournal();
  parallel_ = 3;
  auto* d = new ParamSettingDlg(form_, Host());
  auto counts = [&] { return CallsOf("CountCombinations").size(); };
  // The first three steps end with a click whose effect the following step checks. The running
  // total of counts goes 1 on opening, 2 after the row's box, 3 after the accepted step, 4 after
  // the added relation and 5 after the deletion; refusals and the use-relations box leave it
  // alone.
  Serial({[&] {
            EXPECT_EQ(counts(), 1u);  // on opening
            EXPECT_EQ(d->Table()->TitleText(), L"组合数：42");
            EXPECT_EQ(DialogShot(d, "param-setting"), "");
            Click(d, 20 + 18, 50 + 62);  // the first row's box
          },
          [&] {
            EXPECT_FALSE(d->Setup().Selected(0));
            EXPECT_EQ(counts(), 2u);
            ASSERT_TRUE(d->Table()->BeginEdit(1, ParamSetup::kStepColumn));
            d->Table()->Editor()->SetText(L"2");
            d->Table()->EndEdit();
            EXPECT_EQ(d->Setup().Step(1), 2.0);
            EXPECT_EQ(counts(), 3u);
            ASSERT_TRUE(d->Table()->BeginEdit(1, ParamSetup::kStepColumn));
            d->Table()->Editor()->SetText(L"-1");
            d->Table()->EndEdit();
            ASSERT_EQ(funcs_.BoxTexts().size(), 1u);
            EXPECT_EQ(funcs_.BoxTexts()[0], Text(306));
            EXPECT_EQ(d->Setup().Step(1), 2.0);
            EXPECT_EQ(counts(), 3u);
            d->RelationsCtrl()->Choose(0, 4, 1);  // fast <= slow
            d->RelationsCtrl()->AddChosen();
            EXPECT_EQ(d->Setup().Relations().size(), 3u);
            EXPECT_EQ(counts(), 4u);
            d->RelationsCtrl()->Choose(1, 0, 1);
            d->RelationsCtrl()->AddChosen();
            EXPECT_EQ(funcs_.BoxTexts().back(), Text(271));
            EXPECT_EQ(counts(), 4u);
            Click(d, 20 + int(d->RelationsCtrl()->DeleteLeft()) + 5, 251 + 140);  // row 0's delete glyph
          },
          [&] {
            EXPECT_EQ(d->Setup().Relations().size(), 2u);
            EXPECT_EQ(counts(), 5u);
            Click(d, 20 + 7 + 8, 251 + 266 + 11);  // the use-relations box
          },
          [&] {
            EXPECT_EQ(d->RelationsCtrl()->UseBox()->GetChecked(), 0);
            EXPECT_EQ(counts(), 5u);
            d->ParallelEdit()->SetText(L"4");
            d->OnButton(d->OkButton(), quantdesk::DlgButton::kClick);
          }});
  EXPECT_TRUE(quantdesk::BaseDlg::DoModal(d));
  const auto starts = CallsOf("StartWorker");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].id, entry->id);
  const korvane::OptimizeRequest block = Block(starts[0]);
  // Two relations are still in the list, but with the box unchecked none of them is sent.
  EXPECT_EQ(block.Task.ConstraintCount, 0u);
  EXPECT_EQ(block.MaxWorkers, 4u);
  EXPECT_EQ(At(block, 4654), 5.0);  // unselected: its value
  EXPECT_EQ(At(block, 5134), 0.0);
  EXPECT_EQ(At(block, 5134 + 8), 2.0);
  for (std::size_t i = 5374; i < 5648; ++i) ASSERT_EQ(reinterpret_cast<const unsigned char*>(&block)[i], 0) << i;
  EXPECT_EQ(parallel_, 4);
}

// The trader double-clicks the start, types, then double-clicks the end of
// the same row: both edits hold (the editor moves while it keeps the focus,
// so no focus loss applies the first).
TEST_F(ParamSettingTest, ADoubleClickOnAnotherCellAppliesTheOpenEdit) {
  Current(Three());
  Run([](ParamSettingDlg* d) {
    // No EndEdit stands between the BeginEdit calls, so each of them must first store the text of
    // the cell being left. Only the last cell needs an explicit EndEdit, as no other cell is
    // opened after it.
    ASSERT_TRUE(d->Table()->BeginEdit(0, ParamSetup::kStartColumn));
    d->Table()->Editor()->SetText(L"3");
    ASSERT_TRUE(d->Table()->BeginEdit(0, ParamSetup::kEndColumn));
    d->Table()->Editor()->SetText(L"5");
    ASSERT_TRUE(d->Table()->BeginEdit(1, ParamSetup::kStartColumn));
    d->Table()->Editor()->SetText(L"10");
    d->Table()->EndEdit();
    EXPECT_EQ(d->Setup().Start(0), 3.0);
    EXPECT_EQ(d->Setup().End(0), 5.0);
    EXPECT_EQ(d->Setup().Start(1), 10.0);
    d->OnButton(d->CancelButton(), quantdesk::DlgButton::kClick);
  });
}

TEST_F(ParamSettingTest, DraggingAThumbScrollsItsList) {
  Current(Three());
  auto* d = new ParamSettingDlg(form_, Host());
  // The table's thumb at (454, 50) in the table at (20, 50); the relation
  // list's at (454, 125) in the list at (20, 251).
  Serial({[&] { vorntest::MouseDown(d, 20 + 458, 50 + 50 + 4); },
          [&] { vorntest::MouseMove(d, 20 + 458, 50 + 50 + 4 + 52); },
          [&] {
            EXPECT_EQ(d->Table()->FirstRow(), 12);  // floor(52 × 25 ÷ 104.17)
            vorntest::MouseMove(d, 20 + 458, 50 + 50 + 4 + 400);
          },
          [&] {
            EXPECT_EQ(d->Table()->FirstRow(), 25);
            vorntest::MouseUp(d, 20 + 458, 50 + 450);
          },
          [&] { vorntest::MouseDown(d, 20 + 458, 251 + 125 + 4); },
          [&] { vorntest::MouseMove(d, 20 + 458, 251 + 125 + 4 + 52); },
          [&] {
            EXPECT_EQ(d->RelationsCtrl()->FirstRow(), 13);  // ceil(52 × 25 ÷ 104.17)
            EXPECT_EQ(d->Table()->FirstRow(), 25);
            vorntest::MouseUp(d, 20 + 458, 251 + 175);
          },
          [&] { d->OnButton(d->CancelButton(), quantdesk::DlgButton::kClick); }});
  EXPECT_FALSE(quantdesk::BaseDlg::DoModal(d));
}

TEST_F(ParamSettingTest, TooManyCombinationsAreShownAndRefused) {
  Current(Three());
  quant_.SetCombinationCount(10000000);
  EXPECT_FALSE(Run([&](ParamSettingDlg* d) {
    wchar_t title[101];
    std::swprintf(title, 101, Text(292).c_str(), 10000000);
    EXPECT_EQ(d->Table()->TitleText(), title);
    // A refused Confirm returns false and leaves the dialog open, so the step still has to close
    // it with Escape (0x1B), which makes the modal result false as well.
    EXPECT_FALSE(d->Confirm());
    ASSERT_EQ(funcs_.BoxTexts().size(), 1u);
    EXPECT_EQ(funcs_.BoxTexts()[0], Text(293));
    EXPECT_TRUE(d->IsShow());
    vorntest::KeyDown(d, 0x1B);
  }));
  EXPECT_TRUE(CallsOf("StartWorker").empty());
}

TEST_F(ParamSettingTest, WithoutACurrentStrategyNothingStartsButTheResultsDialogOpens) {
  quant_.SetCombinationCount(42);
  bool resultsShown = false;
  // RunParamSetting makes its dialogs itself, so the steps look them up among the live ones.
  // Without a strategy there are no parameters, and the count is 0 without asking QuantLink.
  Serial({[&] {
            auto* d = LiveDialog<ParamSettingDlg>();
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->Setup().ParamCount(), 0);
            EXPECT_EQ(d->Setup().Count(), 0u);
            d->OnButton(d->OkButton(), quantdesk::DlgButton::kClick);
          },
          [&] {
            auto* results = LiveDialog<quantdesk::ParamOptimizationDlg>();
            resultsShown = results != nullptr;
            if (results) results->OnButton(results->OkButton(), quantdesk::DlgButton::kClick);
          }});
  quantdesk::RunParamSetting(form_, Host());
  EXPECT_TRUE(resultsShown);
  EXPECT_EQ(saves_, 1);
  EXPECT_TRUE(CallsOf("CountCombinations").empty());
  EXPECT_TRUE(CallsOf("StartWorker").empty());
}

TEST_F(ParamSettingTest, TheRunListMenuOpensTheDialogAndKeepsItsParallelCount) {
  Current(Three());
  OpenPanel(1200, 700, false);
  quantdesk::StrategyRunning* grid = panel_->Running();
  ASSERT_NE(grid, nullptr);
  // OnMenuCommand runs the dialog modally, so the step is queued first. The closing of the results
  // dialog is queued from inside it, after the confirm that leads there.
  steps_->Then([&] {
    auto* d = LiveDialog<ParamSettingDlg>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(quantdesk::EditText(d->ParallelEdit(), 20), L"2");
    d->ParallelEdit()->SetText(L"3");
    d->OnButton(d->OkButton(), quantdesk::DlgButton::kClick);
    CloseResultsWhenShown();
  });
  grid->OnMenuCommand(nullptr, quantdesk::StrategyRunning::kCmdOptimise);
  EXPECT_EQ(grid->Parallel(), 3);
  // The fallback 0 differs from the expected 3, so a missing key fails the check too.
  EXPECT_EQ(FileJson().value("nParall", 0), 3);
  EXPECT_EQ(Block(CallsOf("StartWorker").at(0)).MaxWorkers, 3u);
}

}  // namespace
}  // namespace qdtest
