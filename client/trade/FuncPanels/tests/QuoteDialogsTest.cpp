// The quote side's modal dialogs: what goes in, what the user does, and what
// the caller gets back (contract notes, option strategies, plate entries,
// the skin block, custom periods and their macros).
#include <cstring>
#include <functional>
#include <set>

#include "FakeMacroKeys.h"
#include "Harness.h"
#include "MessageBox.h"
#include "QuoteDialogs.h"

namespace {

using funcpanels::DialogForm;

class QuoteDialogsTest : public fptest::Test {
 protected:
  void TearDown() override {
    // The period test points this at a fake on its own stack. Clearing it here covers the case
    // where a failed ASSERT leaves that test before its end.
    funcpanels::Ctx().macros = nullptr;
    fptest::Test::TearDown();
  }
};

// A step that saves the form when the test has failed so far, then acts.
void ShotOnFailure(VLForm* form, const std::string& name) {
  // HasFailure also counts failed EXPECTs, which do not stop the test. The suffix keeps this
  // picture apart from the regular one of the same name.
  if (::testing::Test::HasFailure()) fptest::Shot(form, name + "-failed");
}

// ---- contract notes ------------------------------------------------------------

TEST_F(QuoteDialogsTest, ContractNoteHandsBackAtMostFortyCharactersOnOkOnly) {
  struct Case {
    std::wstring typed;
    bool ok;
    int calls;
    std::wstring note;
  };
  const Case cases[] = {
      {L"watch the roll", true, 1, L"watch the roll"},
      {std::wstring(45, L'x'), true, 1, std::wstring(40, L'x')},
      {L"discarded", false, 0, L""},
  };
  for (const Case& c : cases) {
    auto* dlg = new funcpanels::ContractNotesDlg(nullptr);
    dlg->SetTitle(L"Note");
    dlg->SetText(L"SHFE cu2309");
    // The note has room for 40 characters and the terminator. It starts zeroed, so a run without a
    // callback compares equal to the empty note in the Esc case.
    struct Got {
      int calls = 0;
      wchar_t note[41] = {};
    } got;
    // The callback is a plain function pointer and cannot capture, so the receiver travels through
    // the untyped owner argument. GetNote is called inside the callback, while the dialog is
    // certainly still there.
    dlg->SetCallback(&got, [](void* owner, korvane::IContractNotes* d) {
      auto* g = static_cast<Got*>(owner);
      ++g->calls;
      d->GetNote(g->note);
    });
    fptest::Then([&](DialogForm* form) {
      // The text is typed at the form, so the note field needs the focus first to receive it.
      dlg->NoteField()->SetFocus();
      vorntest::TypeText(form, c.typed);
      vorntest::RunUntilIdle();
      if (c.typed == L"watch the roll") fptest::Shot(form, "contract-note");
      ShotOnFailure(form, "contract-note");
      if (c.ok) fptest::Click(dlg->OkButton());
      else fptest::Key(form, VK_ESCAPE);
    });
    // Blocks until the step above has pressed OK or Esc, which is why the results can be read on
    // the next line.
    dlg->Show();
    EXPECT_EQ(got.calls, c.calls) << std::string(c.typed.begin(), c.typed.end());
    EXPECT_EQ(std::wstring(got.note), c.note);
    vorntest::RunUntilIdle();
  }
}

// ---- option strategies ------------------------------------------------------------

TEST_F(QuoteDialogsTest, EveryStrategyButtonCallsBackItsIdAndCloses) {
  // Collects the names to prove them distinct: two strategies sharing a name would leave the set
  // smaller than the number of ids.
  std::set<std::wstring> names;
  for (int i = 0; i < korvane::kOptionStrategyCount; ++i) {
    const int id = korvane::kOptionStrategyIds[i];
    names.insert(funcpanels::OptionStrategyName(id));
    // The click closes the dialog, so each strategy gets a new one.
    auto* dlg = new funcpanels::OptionStrategyDlg(nullptr);
    struct Got {
      int calls = 0;
      int id = -1;
    } got;
    dlg->SetCallback(&got, [](void* context, int strategy) {
      auto* g = static_cast<Got*>(context);
      ++g->calls;
      g->id = strategy;
    });
    fptest::Then([&](DialogForm* form) {
      if (i == 0) fptest::Shot(form, "option-strategies");
      // Button i must stand for entry i of kOptionStrategyIds. Reordering only one of the two
      // breaks the id check below.
      fptest::Click(dlg->StrategyButton(i));
    });
    dlg->Show();  // returns once the click closed it
    EXPECT_EQ(got.calls, 1) << "strategy " << id;
    EXPECT_EQ(got.id, id);
    vorntest::RunUntilIdle();
  }
  EXPECT_EQ(names.size(), size_t(korvane::kOptionStrategyCount)) << "one name per strategy";
  EXPECT_EQ(names.count(L""), 0u);
}

// ---- plates ---------------------------------------------------------------------

korvane::SelfPlateEntry Entry(const std::string& key, const std::wstring& name, bool visible, bool system = false) {
  korvane::SelfPlateEntry e{};
  // Copies at most size - 1 bytes into a zeroed struct, so the key stays terminated even when it
  // is cut.
  std::strncpy(e.PlateNo, key.c_str(), sizeof e.PlateNo - 1);
  funcpanels::SetEntryName(e, name);
  e.Visible = visible ? 1 : 0;
  e.IsSystem = system ? 1 : 0;
  return e;
}

// Makes visible entries with the keys P0, P1 and so on, so an expected order can be written as a
// list of keys.
std::vector<korvane::SelfPlateEntry> Entries(int n, bool system = false) {
  std::vector<korvane::SelfPlateEntry> v;
  for (int i = 0; i < n; ++i) v.push_back(Entry("P" + std::to_string(i), L"Plate " + std::to_wstring(i), true, system));
  return v;
}

std::vector<std::string> Keys(const std::vector<korvane::SelfPlateEntry>& v) {
  std::vector<std::string> keys;
  for (const auto& e : v) keys.emplace_back(e.PlateNo);
  return keys;
}

// Runs a plate dialog: `act` inside its run, then OK; the callback's view of
// GetEntries and GetPicked.
struct PlateRun {
  int calls = 0;
  std::vector<korvane::SelfPlateEntry> back;
  std::string picked;
};
// The callback and the step are both set before ShowModal, which blocks until OK. Both refer to
// locals of this function, which is sound because the dialog has finished by the time it returns.
PlateRun RunPlate(funcpanels::CustomPlateDlg* dlg, const std::function<void()>& act, const std::string& shot) {
  PlateRun run;
  dlg->SetCallback(
      [](void* data, korvane::ICustomPlate* d) {
        auto* r = static_cast<PlateRun*>(data);
        ++r->calls;
        r->back.resize(255);
        // The vector is first made large enough for 255 entries to serve as the buffer, then cut
        // to the count GetEntries returns. With three entries and one unticked in mode 0, it ends
        // with 2.
        r->back.resize(size_t(d->GetEntries(r->back.data(), 255)));
        korvane::SelfPlateEntry e{};
        // When nothing is picked the call returns false and the picked key stays empty, which is
        // what the cases for modes 0, 1 and 3 expect.
        if (d->GetPicked(&e)) r->picked = e.PlateNo;
      },
      &run);
  fptest::Then([&, dlg](DialogForm* form) {
    act();
    vorntest::RunUntilIdle();
    if (!shot.empty()) fptest::Shot(form, shot);
    ShotOnFailure(form, "plates");
    fptest::Click(dlg->OkButton());
  });
  dlg->ShowModal();
  vorntest::RunUntilIdle();
  return run;
}

TEST_F(QuoteDialogsTest, PlateModesHandBackWhatTheirCallersRead) {
  struct Case {
    int mode;
    std::function<void(funcpanels::CustomPlateDlg*)> act;
    std::vector<std::string> back;
    std::string picked;
  };
  // List rows are 26 high, so y = 26 + 13 = 39 is the middle of row 1 and 2 * 26 + 13 = 65 the
  // middle of row 2. An x of 16 hits the check box, while 60 is past it and picks the row. In mode
  // 1, moving row 2 up by one turns P0, P1, P2 into P0, P2, P1.
  const Case cases[] = {
      // mode 0: the checked entries; a click on the box unticks P1
      {0, [](auto* d) { fptest::ClickAt(d->List(), 16, 26 + 13); }, {"P0", "P2"}, ""},
      // mode 3: all, with their marks
      {3, [](auto* d) { d->Toggle(0); }, {"P0", "P1", "P2"}, ""},
      // mode 2: none, the picked one
      {2, [](auto* d) { fptest::ClickAt(d->List(), 60, 2 * 26 + 13); }, {}, "P2"},
      // mode 1: all, after a move
      {1, [](auto* d) { d->Select(2), d->Move(-1); }, {"P0", "P2", "P1"}, ""},
  };
  for (const Case& c : cases) {
    auto* dlg = new funcpanels::CustomPlateDlg(nullptr);
    dlg->SetMode(c.mode);
    const auto given = Entries(3);
    dlg->SetEntries(given.data(), 3);
    const PlateRun run = RunPlate(dlg, [&] { c.act(dlg); }, c.mode == 1 ? "plates-editor" : c.mode == 0 ? "plates-check" : "");
    EXPECT_EQ(run.calls, 1) << "mode " << c.mode;
    EXPECT_EQ(Keys(run.back), c.back) << "mode " << c.mode;
    EXPECT_EQ(run.picked, c.picked) << "mode " << c.mode;
    // Mode 3 hands back unticked entries as well, so the caller has to read Visible to tell them
    // apart. Here P0 was toggled from 1 to 0.
    if (c.mode == 3) {
      EXPECT_EQ(run.back.at(0).Visible, 0) << "the mark travels with the entry";
    }
  }
}

TEST_F(QuoteDialogsTest, PlateCountsClampAt255WithALogLineAndNegativeCountsReadAsNone) {
  auto* dlg = new funcpanels::CustomPlateDlg(nullptr);
  dlg->SetMode(3);
  const auto many = Entries(300);
  // 300 - 256 = 44 is what one byte would have kept; the count has to be clamped before it is
  // narrowed.
  dlg->SetEntries(many.data(), 300);  // as an unsigned byte this was 44
  // With a null buffer the call only reports how many entries there are.
  EXPECT_EQ(dlg->GetEntries(nullptr, 255), 255);
  // Holds all 300, so the result of 255 comes from the dialog's limit and not from a short buffer.
  std::vector<korvane::SelfPlateEntry> out(300);
  EXPECT_EQ(dlg->GetEntries(out.data(), 300), 255) << "max is clamped too";
  // The entries kept are the first 255 in their given order, so the last one sits at index 254.
  EXPECT_EQ(std::string(out[254].PlateNo), "P254");
  bool logged = false;
  for (const std::string& line : fptest::LogLines()) logged |= line.find("300 entries") != std::string::npos;
  EXPECT_TRUE(logged);
  // A negative count also drops the 255 entries held before, as the next line shows.
  dlg->SetEntries(many.data(), -5);
  EXPECT_EQ(dlg->GetEntries(nullptr, 255), 0);
  EXPECT_EQ(dlg->GetEntries(out.data(), -1), 0);
  // This dialog is never run, and the test releases it itself.
  dlg->FreeLater();
}

TEST_F(QuoteDialogsTest, SelfPlateEditorKeepsTwentyAddsFirstFreeSelfAndKeepsSystemPlates) {
  // 21 entries: the box says so once, 20 are kept.
  auto* dlg = new funcpanels::CustomPlateDlg(nullptr);
  dlg->SetMode(1);
  std::wstring said;
  // Queued before SetEntries, because in mode 1 that call itself opens the message box and waits
  // for its answer.
  fptest::Then([&](DialogForm* form) {
    said = dynamic_cast<funcpanels::MessageForm*>(form)->text;
    fptest::Key(form, VK_RETURN);
  });
  const auto many = Entries(21);
  dlg->SetEntries(many.data(), 21);
  EXPECT_NE(said.find(L"20"), std::wstring::npos) << std::string(said.begin(), said.end());
  EXPECT_EQ(dlg->GetEntries(nullptr, 255), 20);
  // Full: adding says so again and adds nothing.
  fptest::Then([&](DialogForm* form) { fptest::Key(form, VK_RETURN); });
  dlg->Add();
  EXPECT_EQ(dlg->Entries().size(), 20u);
  dlg->FreeLater();
  vorntest::RunUntilIdle();

  auto* editor = new funcpanels::CustomPlateDlg(nullptr);
  editor->SetMode(1);
  // The keys leave a gap at SELF2, so Add must fill the gap and not continue with SELF4.
  const korvane::SelfPlateEntry given[] = {Entry("MAIN", L"Main", false, true), Entry("SELF1", L"Mine", true),
                                           Entry("SELF3", L"Other", true)};
  editor->SetEntries(given, 3);
  const PlateRun run = RunPlate(editor, [&] {
    // The new entry goes to the end and becomes the selected one, so Rename acts on it. The list
    // is now MAIN, SELF1, SELF3, SELF2.
    editor->Add();  // SELF2, the first free one
    editor->Rename(std::wstring(60, L'n'));
    editor->Select(0);
    fptest::Then([](DialogForm* form) { fptest::Key(form, VK_RETURN); });  // the system plate stays
    editor->Delete();
    // Index 2 is SELF3 only because MAIN was refused deletion. Had MAIN gone, this would select
    // SELF2 and the keys checked below would differ.
    editor->Select(2);
    editor->Delete();  // SELF3
  }, "");
  ASSERT_EQ(Keys(run.back), (std::vector<std::string>{"MAIN", "SELF1", "SELF2"}));
  EXPECT_EQ(funcpanels::EntryName(run.back[2]), std::wstring(50, L'n')) << "names end at 50";
  EXPECT_EQ(run.back[0].IsSystem, 1);
}

// ---- skin -----------------------------------------------------------------------

TEST_F(QuoteDialogsTest, SkinEditsTheFlaggedSetInPlaceOnOkOnly) {
  // Four colour sets lie back to back in one block. Show edits the block in place and reports only
  // whether OK was pressed.
  std::vector<std::uint8_t> block(4 * korvane::kSkinSetSize);
  // Views set i inside the block without copying, so the checks read the same bytes the dialog
  // writes.
  auto set = [&](int i) { return reinterpret_cast<korvane::QuoteColourSet*>(block.data() + i * korvane::kSkinSetSize); };
  for (int i = 0; i < 4; ++i) {
    set(i)->Colours[0] = 0x101010u * std::uint32_t(i + 1);
    set(i)->SizeSetting = 27;
  }
  set(korvane::kSkinDarkDefaults)->Colours[7] = 0xABCDEF;
  // The untouched copy resets the block for each case and is what the sets are compared with.
  const std::vector<std::uint8_t> before = block;
  struct Case {
    bool dark;
    bool ok;
    std::function<void(funcpanels::QuoteSkinDlg*)> act;
    int changedSet;  // -1: none
  };
  // The dark flag edits set 0 and the light one set 1. Defaults copies the dark default set over
  // set 0, which is recognised by the 0xABCDEF planted at colour 7 of that set alone.
  const Case cases[] = {
      {true, true, [](auto* d) { d->SetColourAt(0, 0xFF123456), d->SizeField()->SetValue(44), fptest::Click(d->Switch(1)); }, 0},
      {false, true, [](auto* d) { d->SetColourAt(27, 0x00FF00); }, 1},
      {true, false, [](auto* d) { d->SetColourAt(0, 0x00FF00); }, -1},
      {true, true, [](auto* d) { d->Defaults(); }, 0},
  };
  for (const Case& c : cases) {
    block = before;
    auto* dlg = new funcpanels::QuoteSkinDlg(nullptr);
    fptest::Then([&](DialogForm* form) {
      c.act(dlg);
      vorntest::RunUntilIdle();
      if (c.dark && c.ok && c.changedSet == 0) fptest::Shot(form, "skin");
      if (c.ok) fptest::Click(dlg->OkButton());
      else fptest::Key(form, VK_ESCAPE);
    });
    EXPECT_EQ(dlg->Show(block.data(), int(block.size()), c.dark), c.ok);
    vorntest::RunUntilIdle();
    for (int i = 0; i < 4; ++i) {
      const bool same = std::memcmp(set(i), before.data() + i * korvane::kSkinSetSize, korvane::kSkinSetSize) == 0;
      // Exactly one set may differ, which also catches a write that runs into a neighbour. With
      // changedSet at -1 no index matches, so all four sets must be equal to the copy.
      EXPECT_EQ(same, i != c.changedSet) << "set " << i;
    }
  }
  // The last case restored the dark defaults; the first wrote its edits.
  EXPECT_EQ(set(0)->Colours[7], 0xABCDEFu);
  // The later cases have reset the block, so the first case's edits are made once more to look at
  // the single values.
  block = before;
  auto* dlg = new funcpanels::QuoteSkinDlg(nullptr);
  fptest::Then([&](DialogForm*) {
    dlg->SetColourAt(0, 0xFF123456);
    dlg->SizeField()->SetValue(44);
    fptest::Click(dlg->Switch(1));
    vorntest::RunUntilIdle();
    dlg->Ok();
  });
  EXPECT_TRUE(dlg->Show(block.data(), int(block.size()), true));
  // The colour goes in as 0xFF123456 and is stored as 0x123456.
  EXPECT_EQ(set(0)->Colours[0], 0x123456u) << "colours lose the top byte";
  EXPECT_EQ(set(0)->SizeSetting, 44);
  // The click must flip the stored byte: 1 - 0 gives 1, and 1 - 1 gives 0.
  EXPECT_EQ(set(0)->Switches[1], 1 - before[228 + 1]);
  vorntest::RunUntilIdle();
  // A block without the light set: refused, untouched.
  auto* small = new funcpanels::QuoteSkinDlg(nullptr);
  // The size covers set 0 only, and false asks for the light set, number 1. No step is queued, so
  // Show has to return without running the dialog.
  EXPECT_FALSE(small->Show(block.data(), korvane::kSkinSetSize, false));
  vorntest::RunUntilIdle();
}

// ---- custom periods -------------------------------------------------------------

struct PeriodCalls {
  // Each apply adds its own copy of the whole list, so the list can be checked as it stood after
  // each change.
  std::vector<std::vector<korvane::CustomPeriodEntry>> applied;
  std::vector<korvane::CustomPeriodEntry> selected;
};
// The period callbacks carry no user pointer, so they reach the test's receiver through this one.
// It must be set before the dialog can call them, and it is cleared at the end because the
// receiver is a local.
PeriodCalls* g_periods = nullptr;

TEST_F(QuoteDialogsTest, PeriodsAreRefusedOutsideTheirLimitsAndBecomeMacros) {
  PeriodCalls calls;
  g_periods = &calls;
  fakes::FakeMacroKeys macros;
  macros.SetReady(true);
  funcpanels::Ctx().macros = macros.Api();
  auto* dlg = new funcpanels::CustomPeriodDlg(nullptr);
  dlg->SetOnApply([](const korvane::CustomPeriodEntry* list, int n) { g_periods->applied.emplace_back(list, list + n); });
  dlg->SetOnSelect([](const korvane::CustomPeriodEntry* p) { g_periods->selected.push_back(*p); });
  // Each pair is a kind and a count: 15 minutes and 2 hours are accepted, while kind 7 and a count
  // of 0 are dropped without a box.
  const korvane::CustomPeriodEntry given[] = {{1, 15}, {3, 2}, {7, 1}, {1, 0}};
  dlg->AddPeriods(given, 4);  // the last two are no periods
  ASSERT_EQ(dlg->Periods().size(), 2u);
  struct Case {
    int kind, count;
    bool taken;
  };
  // Starting from two periods, 1441 minutes and 25 hours exceed their limits, and 24 hours and 5
  // minutes bring the list to four. The second 5 minutes is a duplicate, {0, 30} makes five, and
  // after that even a valid period is refused.
  const Case cases[] = {{1, 1441, false}, {3, 25, false}, {3, 24, true}, {1, 5, true}, {1, 5, false},
                        {0, 30, true},    {2, 1, false}};  // the last: a sixth period
  std::vector<std::wstring> refusals;
  fptest::Then([&](DialogForm*) {
    for (const Case& c : cases) {
      const size_t boxes = refusals.size();
      // Only a refusal opens a box, so only then is an answer queued.
      if (!c.taken) {
        fptest::Then([&](DialogForm* box) {
          refusals.push_back(dynamic_cast<funcpanels::MessageForm*>(box)->text);
          fptest::Key(box, VK_RETURN);
        });
      }
      EXPECT_EQ(dlg->Add(c.kind, c.count), c.taken) << c.kind << " " << c.count;
      EXPECT_EQ(refusals.size(), boxes + (c.taken ? 0 : 1));
    }
    vorntest::RunUntilIdle();
    fptest::Shot(dlg, "custom-periods");
    ShotOnFailure(dlg, "custom-periods");
    // The list is now 15 minutes, 2 hours, 24 hours, 5 minutes and {0, 30}, so index 3 is the 5
    // minutes.
    EXPECT_TRUE(dlg->Remove(3));  // 5 minutes
    // Rows here are 22 high, so y = 33 is the middle of row 1. The double click reports the period
    // and also ends the dialog, as no other step closes it.
    fptest::DoubleClick(dlg->List(), 20, 22 + 11);  // 2 hours
  });
  dlg->ShowModal();
  EXPECT_EQ(dlg->Periods().size(), 4u);
  // AddPeriods does not count as an apply: only the changes made through Add and Remove are
  // reported.
  ASSERT_EQ(calls.applied.size(), 4u) << "three adds and a removal";
  EXPECT_EQ(calls.applied[2].size(), 5u);
  EXPECT_EQ(calls.applied[3].size(), 4u);
  ASSERT_EQ(calls.selected.size(), 1u);
  EXPECT_EQ(calls.selected[0].Kind, 3);
  EXPECT_EQ(calls.selected[0].Count, 2);
  // Added periods became kind-8 macros; the removed one was deleted.
  ASSERT_EQ(macros.Added().size(), 3u);
  EXPECT_EQ(std::string(macros.Added()[1].Key), "5m");
  EXPECT_EQ(std::string(macros.Added()[1].ShownKey), "5m");
  EXPECT_EQ(macros.Added()[1].Kind, korvane::kMacroCustomPeriod);
  EXPECT_EQ(std::string(macros.Added()[1].Name), "5 minutes");
  EXPECT_EQ(std::string(macros.Added()[0].Key), "24h");
  ASSERT_EQ(macros.Deleted().size(), 1u);
  EXPECT_EQ(std::string(macros.Deleted()[0].Key), "5m");
  g_periods = nullptr;
}

TEST_F(QuoteDialogsTest, PeriodsWithoutMacroKeysLogOnce) {
  auto* dlg = new funcpanels::CustomPeriodDlg(nullptr);
  fptest::Then([&](DialogForm* form) {
    EXPECT_TRUE(dlg->Add(1, 5));
    EXPECT_TRUE(dlg->Add(1, 10));
    EXPECT_TRUE(dlg->Remove(0));
    fptest::Key(form, VK_ESCAPE);
  });
  dlg->ShowModal();
  int lines = 0;
  for (const std::string& line : fptest::LogLines()) lines += line.find("MacroKeys is not available") != std::string::npos;
  // The line is logged once per process, so it may already have been written during an earlier
  // test. Zero lines here are therefore as good as one.
  EXPECT_LE(lines, 1) << "one line for the process";
  // Two adds and one removal leave one period: the list has to work without macros, and Esc does
  // not undo the changes.
  EXPECT_EQ(dlg->Periods().size(), 1u);
}

}  // namespace
