// The three contract choosers: trees built by level, the events they raise,
// the rows handing back what was given, the selection dialog's show-codes
// flag kept across runs, and the pop-up chooser closing and freeing itself.
#include "AppendKLine.h"
#include "Harness.h"
#include "SelContract.h"
#include "TradeSelContract.h"

namespace {

using funcpanels::DialogForm;

// Keeps event numbers in order of arrival, so a test can compare the whole sequence and notice a
// missing, extra or reordered event, not just whether one came. When set, the second member runs
// after the number is stored.
struct Events {
  std::vector<int> seen;
  std::function<void(int)> also;
};

// Both parameters are generic because the choosers name their add methods differently and one
// takes a fourth argument; each caller passes a small adapter. Order matters, since a node carries
// only its level: Aluminium, level 2 after the level 3 cu2601, goes back up to sit under SHFE.
void Fill(auto* d, auto add) {
  add(d, L"SHFE", "SHFE", 1);
  add(d, L"Copper", "SHFE|cu", 2);
  add(d, L"cu2601", "SHFE|cu|2601", 3);
  add(d, L"Aluminium", "SHFE|al", 2);
  add(d, L"DCE", "DCE", 1);
  add(d, L"Iron ore", "DCE|i", 2);
}

// Selects the view row of a tree by clicking it.
void ClickTreeRow(VCTreeCtrl* tree, int row) {
  float x, y;
  fptest::FormPos(tree, x, y);
  VLForm* form = tree->GetOwnerForm();
  // The vertical point is the middle of the row, so rounding can't land on a neighbour: with rows
  // 20 high, row 2 is clicked 50 below the tree's top. Rows count as displayed, so collapsed nodes
  // have no number.
  const int cx = int(x + 60), cy = int(y + tree->GetRowHeight() * (float(row) + 0.5f));
  vorntest::MouseMove(form, cx, cy);
  vorntest::MouseDown(form, cx, cy);
  vorntest::MouseUp(form, cx, cy);
}

// The count is read again on each pass, so rows that an expansion adds at once are visited too.
// Callers run this twice so that rows revealed by the first run are opened by the second.
void ExpandAll(VCTreeCtrl* tree) {
  for (int i = 0; i < int(tree->GetViewCount()); ++i) tree->GetViewNode(i)->Expand();
}

class ContractChooserTest : public fptest::Test {};

TEST_F(ContractChooserTest, SelectionDialogEventsRowsAndParents) {
  // The test never deletes the dialog but does read it after ShowModal returns. Those reads must
  // therefore come before anything turns the message loop again.
  auto* dlg = new funcpanels::SelContractDlg(nullptr);
  Fill(dlg, [](auto* d, const wchar_t* t, const char* k, int l) { d->AddTreeNode(t, k, l); });
  dlg->AddTreeNode(L"orphan", "x", 5);  // no level-4 parent: skipped
  dlg->EndTree();
  // Only the addresses of these matter: two distinct values that must come back unchanged from the
  // rows.
  static int contractA = 0, contractB = 0;
  dlg->AddListItem(L"cu2601 Copper", reinterpret_cast<std::uint64_t>(&contractA), "cu2601");
  dlg->AddListItem(L"cu2602 Copper", reinterpret_cast<std::uint64_t>(&contractB), nullptr);
  dlg->AddChosenItem(L"SP cu2601&cu2602", 0, "SP cu2601&cu2602", true);
  dlg->SetTitle(std::wstring(200, L't').c_str());
  Events events;
  // The lambda captures nothing, so it can serve as a plain function pointer; the log reaches it
  // through the data argument instead.
  dlg->SetEventCallback(&events, [](void* data, korvane::ISelContract*, int event) {
    auto* e = static_cast<Events*>(data);
    e->seen.push_back(event);
    if (e->also) e->also(event);
  });
  char key[101] = {}, parent[101] = {};
  int level = 0;
  // Starts as the opposite of the expected result, so the check below fails if the scripted steps
  // never run.
  bool parentOfRoot = true;
  korvane::SelContractItem picked[4] = {};
  int pickedCount = 0;
  // Handed over before ShowModal, which returns only when the dialog has closed. The steps hold
  // references to the locals above, and the results are checked after the run.
  fptest::Then([&](DialogForm*) {
    ExpandAll(dlg->Tree());
    ExpandAll(dlg->Tree());
    ClickTreeRow(dlg->Tree(), 0);  // SHFE: event 0
    vorntest::RunUntilIdle();
    parentOfRoot = dlg->GetParentKey(parent, 101);
    // Row 2 is cu2601 only because the tree was expanded: SHFE is row 0 and Copper row 1.
    ClickTreeRow(dlg->Tree(), 2);  // cu2601, level 3: event 0
    vorntest::RunUntilIdle();
    dlg->GetSelectedNode(key, 101, &level);
    dlg->GetParentKey(parent, 101);
    fptest::ClickAt(dlg->List(), 20, 10);       // event 8
    fptest::Click(dlg->Button(2));              // event 2
    fptest::Click(dlg->Button(3));              // event 3
    fptest::Click(dlg->TabButton(1));           // event 13
    vorntest::RunUntilIdle();
    // Moves the choice from the clicked row 0 to row 1. It must replace the earlier choice, hence
    // one picked item, and raise no second event 8.
    dlg->SelectListItem(1);
    pickedCount = dlg->GetSelectedListItems(picked, 4);
    fptest::Shot(dlg, "select_contracts");
    fptest::Click(dlg->Button(1));  // OK: event 1, then closed
  });
  dlg->ShowModal();
  EXPECT_EQ(events.seen, (std::vector<int>{0, 0, 8, 2, 3, 13, 1}));
  EXPECT_FALSE(parentOfRoot);
  EXPECT_STREQ(key, "SHFE|cu|2601");
  EXPECT_EQ(level, 3);
  EXPECT_STREQ(parent, "SHFE|cu");
  ASSERT_EQ(pickedCount, 1);
  EXPECT_EQ(picked[0].Value, reinterpret_cast<std::uint64_t>(&contractB)) << "rows carry the pointer given";
  EXPECT_EQ(dlg->GetTab(), 1);
  korvane::SelContractItem all[3] = {};
  // A null buffer with no room only asks for the count. The next call offers three places for two
  // rows and must still answer 2.
  ASSERT_EQ(dlg->GetListItems(nullptr, 0), 2);
  ASSERT_EQ(dlg->GetListItems(all, 3), 2);
  EXPECT_STREQ(all[0].Code, "cu2601");
  EXPECT_EQ(all[0].Value, reinterpret_cast<std::uint64_t>(&contractA));
  EXPECT_EQ(funcpanels::ItemText(all[0]), L"cu2601 Copper");
  ASSERT_EQ(dlg->GetChosenItems(all, 3), 1);
  EXPECT_EQ(all[0].IsSpread, 1);
  // The title set above had 200 characters; 120 are kept.
  EXPECT_EQ(dlg->Title().size(), 120u);
  // The dialog goes once the loop turns (the sanitizer sees any later use).
}

TEST_F(ContractChooserTest, ChosenRowsSelectAndRemoveAndDoubleClicksReport) {
  auto* dlg = new funcpanels::SelContractDlg(nullptr);
  // Values run from 1 to 5, one more than the row index, so the rows that survive the removal can
  // be told apart.
  for (int i = 0; i < 5; ++i) {
    const std::wstring text = L"row " + std::to_wstring(i);
    dlg->AddChosenItem(text.c_str(), std::uint64_t(i + 1), nullptr, false);
  }
  dlg->AddListItem(L"list row", 9, "c");
  Events events;
  dlg->SetEventCallback(&events, [](void* data, korvane::ISelContract*, int event) {
    static_cast<Events*>(data)->seen.push_back(event);
  });
  korvane::SelContractItem left[5] = {};
  int leftCount = 0, checked = 0;
  fptest::Then([&](DialogForm* form) {
    // Row 7 is beyond the five rows and must be ignored, so two are selected. Removing rows 1 and
    // 3 leaves indexes 0, 2 and 4, which carry the values 1, 3 and 5.
    const int rows[] = {1, 3, 7};
    dlg->SelectChosenItems(rows, 3);
    checked = dlg->GetSelectedChosenItems(nullptr, 0);
    dlg->RemoveSelectedChosen();
    leftCount = dlg->GetChosenItems(left, 5);
    fptest::DoubleClick(dlg->List(), 20, 10);    // 8, then 6
    fptest::DoubleClick(dlg->Chosen(), 20, 10);  // 8, then 7
    vorntest::RunUntilIdle();
    fptest::Key(form, VK_ESCAPE);  // closes without an event
  });
  dlg->ShowModal();
  EXPECT_EQ(checked, 2);
  ASSERT_EQ(leftCount, 3);
  EXPECT_EQ(left[0].Value, 1u);
  EXPECT_EQ(left[1].Value, 3u);
  EXPECT_EQ(left[2].Value, 5u);
  EXPECT_EQ(events.seen, (std::vector<int>{8, 6, 8, 7}));
}

TEST_F(ContractChooserTest, ShowCodesIsKeptAcrossRunsAndRefillsTheTree) {
  bool before = true;
  {
    auto* dlg = new funcpanels::SelContractDlg(nullptr);
    // Read, not assumed: one click has to flip the flag, whichever value the settings held at the
    // start.
    before = dlg->GetShowCodes();
    Events events;
    dlg->SetEventCallback(&events, [](void* data, korvane::ISelContract* d, int event) {
      static_cast<Events*>(data)->seen.push_back(event);
      // The tree was empty until now, so the single row counted later can only come from this
      // call.
      if (event == 12) d->AddTreeNode(L"only codes", "k", 1);
    });
    int rows = 0;
    fptest::Then([&](DialogForm* form) {
      fptest::Click(dlg->ShowCodesBox());
      vorntest::RunUntilIdle();
      rows = int(dlg->Tree()->GetViewCount());
      fptest::Key(form, VK_ESCAPE);
    });
    dlg->ShowModal();
    EXPECT_EQ(events.seen, std::vector<int>{12});
    EXPECT_EQ(rows, 1) << "the tree is laid out again after the callback";
  }
  vorntest::RunUntilIdle();
  auto* again = new funcpanels::SelContractDlg(nullptr);
  EXPECT_NE(again->GetShowCodes(), before) << "the flag came back from the settings file";
  fptest::Then([&](DialogForm* form) { fptest::Key(form, VK_ESCAPE); });
  again->ShowModal();
}

struct PopupLog {
  std::vector<int> events;
  bool hideOnZero = false;
};

// The hide flag is written only for event 0 and only on request; otherwise it stays as the chooser
// passed it.
void PopupCallback(void* owner, korvane::ITradeSelContract*, int event, bool* hide) {
  auto* log = static_cast<PopupLog*>(owner);
  log->events.push_back(event);
  if (event == 0 && log->hideOnZero) *hide = true;
}

TEST_F(ContractChooserTest, TradeChooserReportsZeroEightTenAndFreesItself) {
  auto* chooser = new funcpanels::TradeSelContractDlg(nullptr, 0);
  Fill(chooser, [](auto* d, const wchar_t* t, const char* k, int l) { d->AddNode(t, k, l, false); });
  chooser->EndTree();
  static int contract = 0;
  chooser->AddListRow(L"cu2601", reinterpret_cast<std::uint64_t>(&contract), "1");
  PopupLog log;
  chooser->SetCallback(&log, PopupCallback);
  // Unlike ShowModal, this returns while the pop-up is open, so the test turns the loop itself
  // after each input.
  chooser->ShowAt(200, 150);
  vorntest::RunUntilIdle();
  unsigned w, h;
  chooser->GetSize(w, h);
  EXPECT_EQ(w, 356u);
  EXPECT_EQ(h, 327u);
  ExpandAll(chooser->Tree());
  ExpandAll(chooser->Tree());
  ClickTreeRow(chooser->Tree(), 2);
  vorntest::RunUntilIdle();
  vorntest::RunUntilIdle();  // event 0 follows the press
  char data[101] = {}, parent[101] = {};
  EXPECT_TRUE(chooser->GetSelectedNode(data, 101, nullptr)) << "the level out may be null";
  EXPECT_STREQ(data, "SHFE|cu|2601");
  EXPECT_TRUE(chooser->GetSelectedParent(parent, 101));
  EXPECT_STREQ(parent, "SHFE|cu");
  fptest::Shot(chooser, "trade_chooser");
  korvane::SelContractItem row{};
  // Choosing a row ends the chooser, so everything asked of it comes before this click. Afterwards
  // only the log, which belongs to the test, is read.
  fptest::ClickAt(chooser->Rows(), 20, 10);
  // 8 came with the row chosen, then 10; the chooser is gone at the next turn.
  vorntest::RunUntilIdle();
  EXPECT_EQ(log.events, (std::vector<int>{0, 8, 10}));
  (void)row;
}

TEST_F(ContractChooserTest, NarrowTradeChooserTabAndHiding) {
  // The second constructor argument picks the width: 1 gives 222 here, 0 gave 356 in the test
  // before, with the same height.
  auto* chooser = new funcpanels::TradeSelContractDlg(nullptr, 1);
  Fill(chooser, [](auto* d, const wchar_t* t, const char* k, int l) { d->AddNode(t, k, l, false); });
  chooser->EndTree();
  PopupLog log;
  chooser->SetCallback(&log, PopupCallback);
  chooser->ShowAt(10, 10);
  vorntest::RunUntilIdle();
  unsigned w, h;
  chooser->GetSize(w, h);
  EXPECT_EQ(w, 222u);
  EXPECT_EQ(h, 327u);
  fptest::Shot(chooser, "trade_chooser_narrow");
  ClickTreeRow(chooser->Tree(), 0);
  vorntest::RunUntilIdle();
  vorntest::RunUntilIdle();
  fptest::Key(chooser, VK_TAB);
  vorntest::RunUntilIdle();
  // Escape reports event 10 here, whereas the selection dialog closes on it silently.
  fptest::Key(chooser, VK_ESCAPE);
  vorntest::RunUntilIdle();
  EXPECT_EQ(log.events, (std::vector<int>{0, 9, 10}));
  vorntest::RunUntilIdle();

  // Hidden at the callback's word: the focus goes with it, so it closes.
  auto* hiding = new funcpanels::TradeSelContractDlg(nullptr, 1);
  Fill(hiding, [](auto* d, const wchar_t* t, const char* k, int l) { d->AddNode(t, k, l, false); });
  hiding->EndTree();
  PopupLog hidLog;
  hidLog.hideOnZero = true;
  hiding->SetCallback(&hidLog, PopupCallback);
  hiding->ShowAt(10, 10);
  vorntest::RunUntilIdle();
  ClickTreeRow(hiding->Tree(), 0);
  struct Wait {
    PopupLog* log;
  } wait{&hidLog};
  // Waits for the second event itself instead of a fixed number of idle turns, because the close
  // follows from losing the focus. The predicate can't capture, so the log travels through the
  // struct.
  EXPECT_TRUE(vorntest::RunUntil([](void* p) { return static_cast<Wait*>(p)->log->events.size() >= 2; }, &wait));
  EXPECT_EQ(hidLog.events, (std::vector<int>{0, 10}));
}

TEST_F(ContractChooserTest, AppendKLineBoxesOptionsAndAllowClose) {
  struct Seen {
    std::vector<int> events;
    bool allow = false;
  } seen;
  // Event 1 asks whether the dialog may close, and the answer is read from the shared record at
  // that moment. The steps below can thus refuse the first OK and allow the next.
  auto callback = [](void* owner, korvane::IAppendKLine*, std::uint8_t event, bool* allowClose) {
    auto* s = static_cast<Seen*>(owner);
    s->events.push_back(event);
    if (event == 1) *allowClose = s->allow;
  };
  // Mode set: the two boxes; the second enabled only with the show box.
  auto* dlg = new funcpanels::AppendKLineDlg(nullptr, 1, false, false, 0);
  dlg->SetEventCallback(&seen, callback);
  dlg->AddListItem(L"cu2601", 42, "cu2601");
  bool secondEnabledAtFirst = true, optionFlag = false;
  korvane::SelContractItem row{};
  bool rowGot = false;
  fptest::Then([&](DialogForm* form) {
    secondEnabledAtFirst = dlg->SecondBox()->GetEnabled() != 0;
    fptest::Click(dlg->ShowBox());
    fptest::ClickAt(dlg->Rows(), 20, 10);  // 8
    vorntest::RunUntilIdle();
    rowGot = dlg->GetListSelection(&row);
    // In this mode the flag is true while the second box is unticked; in the plain dialog further
    // down it is true once the second option is chosen.
    optionFlag = dlg->GetOptionFlag();  // mode and the second box not ticked
    fptest::Shot(dlg, "append_kline");
    fptest::Click(dlg->OkButton());  // 1, refused: stays open
    vorntest::RunUntilIdle();
    seen.allow = true;
    // Enter must take the same path as the OK button, which is why event 1 appears twice in the
    // sequence.
    fptest::Key(form, VK_RETURN);  // 1 again: closes
  });
  dlg->DoModal();
  EXPECT_FALSE(secondEnabledAtFirst);
  EXPECT_TRUE(dlg->IsShowChecked());
  EXPECT_TRUE(optionFlag);
  ASSERT_TRUE(rowGot);
  EXPECT_EQ(row.Value, 42u);
  EXPECT_EQ(seen.events, (std::vector<int>{8, 1, 1}));
  vorntest::RunUntilIdle();

  // Without mode: the option buttons, the second one giving the flag.
  auto* plain = new funcpanels::AppendKLineDlg(nullptr, 0, false, true, 0);
  // Both start opposite to what is expected, so neither check can pass unless the steps ran.
  bool flagBefore = true, flagAfter = false;
  fptest::Then([&](DialogForm* form) {
    flagBefore = plain->GetOptionFlag();
    fptest::Click(plain->Option(1));
    vorntest::RunUntilIdle();
    flagAfter = plain->GetOptionFlag();
    fptest::Key(form, VK_ESCAPE);
  });
  plain->DoModal();
  EXPECT_FALSE(flagBefore);
  EXPECT_TRUE(flagAfter);
}

}  // namespace
