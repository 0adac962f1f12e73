// The charts' dialogs driven by injected input: per dialog a table of what
// goes in, what the user does, and what the callback or the record hands
// back; the one palette and shape manager across owners; the records'
// layouts.
#include <cstring>
#include <thread>

#include "ChartDialogs.h"
#include "CommandBus.h"
#include "Factory.h"
#include "GridDialogs.h"
#include "Harness.h"
#include "MainShellFakeStubs.h"
#include "RowView.h"

namespace {

using funcpanels::DialogForm;

// A click, then the loop runs until the click was handled.
void Tap(VLCtrl* ctrl) {
  fptest::Click(ctrl);
  vorntest::RunUntilIdle();
}

// Turns a cell index into the point at that cell's centre, clicks there and runs the loop. The
// index is the cell's position in the grid, not the value it stands for: a tool number has to go
// through CellOfTool first.
void ClickCell(funcpanels::CellGrid* grid, int index) {
  float x = 0, y = 0;
  grid->CellCentre(index, x, y);
  fptest::ClickAt(grid, x, y);
  vorntest::RunUntilIdle();
}

// The cell is the tool's position in the offered list, which is not in numeric order. A tool that
// is not offered yields the list's size, one past the last cell, so callers pass offered tools
// only.
int CellOfTool(int tool) {
  const auto& offered = funcpanels::OfferedTools();
  return int(std::find(offered.begin(), offered.end(), tool) - offered.begin());
}

// Replaces the whole content through SetText rather than by keystrokes, so whatever stood in the
// field before is gone.
void SetField(VCEdit* field, const std::wstring& text) { field->SetText(text.c_str()); }

std::wstring Field(VCEdit* field) {
  wchar_t text[300] = {};
  field->GetText(text, 300);
  return text;
}

// N is deduced from the array itself, so the capacity handed on always matches the record's field.
// It takes real char16_t arrays only; a pointer does not compile.
template <size_t N>
void Put(char16_t (&field)[N], const std::wstring& text) {
  funcpanels::ToField(text, field, N);
}

// Counterpart of Put, again with the capacity taken from the array. Several tests declare a local
// struct of the same name, and inside those this function is hidden.
template <size_t N>
std::wstring Got(const char16_t (&field)[N]) {
  return funcpanels::FromField(field, N);
}

// Every shown control lies within its parent and overlaps none of its shown
// siblings.
void ExpectTidy(VLCtrl* parent, const std::string& where) {
  // Room for 16 direct children of one parent; a layout with more needs a larger array here for
  // the check to cover them.
  VLCtrl* children[16] = {};
  const int n = parent->GetChildCtrls(children, 16);
  float pw = 0, ph = 0;
  parent->GetSize(pw, ph);
  struct Rect {
    float l, t, r, b;
  };
  std::vector<Rect> rects;
  for (int i = 0; i < n; ++i) {
    // Hidden controls are passed over together with everything below them, since the recursion
    // comes later in the loop. Pages that share one area therefore do not count as overlapping
    // while only one of them is shown.
    if (!children[i]->IsShow()) continue;
    float x = 0, y = 0, w = 0, h = 0;
    children[i]->GetPos(x, y);
    children[i]->GetSize(w, h);
    const Rect r{x, y, x + w, y + h};
    // Positions are relative to the parent, so the permitted area runs from 0 to its size. Half a
    // unit of slack absorbs fractional layout: in a parent 200 wide a right edge at 200.4 passes
    // and one at 201 fails.
    EXPECT_TRUE(r.l >= -0.5f && r.t >= -0.5f && r.r <= pw + 0.5f && r.b <= ph + 0.5f)
        << where << ": child " << i << " leaves its parent";
    for (size_t j = 0; j < rects.size(); ++j) {
      const Rect& o = rects[j];
      // Two rectangles overlap only if they cross on both axes by more than half a unit. With a
      // sibling ending at 100, a child starting at 99.8 counts as touching (99.8 < 99.5 is false),
      // while one starting at 99 overlaps if their vertical spans cross too.
      const bool overlap = r.l < o.r - 0.5f && o.l < r.r - 0.5f && r.t < o.b - 0.5f && o.t < r.b - 0.5f;
      EXPECT_FALSE(overlap) << where << ": child " << i << " overlaps an earlier sibling";
    }
    // Added only after the comparison, so a child is never tested against itself and each pair is
    // looked at once.
    rects.push_back(r);
    // The child's index is appended to the path, so a failure reads like "palette/2/0" and leads
    // straight to the control.
    ExpectTidy(children[i], where + "/" + std::to_string(i));
  }
}

// Checks the dialog's layout and saves its picture under its name (kept
// after a failure, to be looked at).
void Picture(DialogForm* form, const std::string& name) {
  // The layout checks are EXPECTs, which do not end the test, so the picture is taken even when
  // the layout is wrong.
  ExpectTidy(form->Body(), name);
  fptest::Shot(form, name);
}

// Adds nothing to the shared fixture; it only gives these tests their suite name.
class ChartDialogsTest : public fptest::Test {};

// ---- Records ---------------------------------------------------------------------

TEST_F(ChartDialogsTest, RecordsKeepTheirByteLayouts) {
  // Each record is filled with recognisable values and then read as raw bytes, so a field that
  // moves, changes size or gains padding fails here. Reading an object through unsigned char is
  // allowed for any type.
  korvane::IntervalStatRecord stat{};
  stat.FirstTime = 20240105093000000ULL;
  // Eight different bytes, so both the field's position and its byte order can be seen: the lowest
  // byte, 0x08, must lie at 824 and the highest, 0x01, at 831.
  stat.Volume = 0x0102030405060708ULL;
  stat.First = 7;
  stat.Flat = -2;
  Put(stat.Open, L"A");
  const auto* b = reinterpret_cast<const unsigned char*>(&stat);
  // Text is held in two-byte units, low byte first: 'A' is 0x41 followed by 0.
  EXPECT_EQ(b[16], 'A');
  EXPECT_EQ(b[17], 0);
  EXPECT_EQ(b[824], 0x08);
  EXPECT_EQ(b[831], 0x01);
  EXPECT_EQ(b[1462], 7);
  // A negative count is stored as two's complement, so the lowest byte of -2 is 0xFE.
  EXPECT_EQ(b[1490], 0xFE);
  std::uint64_t first = 0;
  // Copied out rather than read through a cast pointer, which keeps clear of alignment and
  // aliasing rules.
  std::memcpy(&first, b, 8);
  EXPECT_EQ(first, 20240105093000000ULL);

  korvane::ShapeSettings shape{};
  shape.Kind = 18;
  shape.Text[0] = u'x';
  shape.TextFrame = 1;
  shape.Extend = 1;
  const auto* s = reinterpret_cast<const unsigned char*>(&shape);
  EXPECT_EQ(s[10], 18);
  EXPECT_EQ(s[20], 'x');
  // Text starts at 20 and this flag at 532, which is 512 bytes or 256 two-byte characters further
  // on.
  EXPECT_EQ(s[532], 1);
  EXPECT_EQ(s[533], 1);

  korvane::ShapeKeyEntry row{};
  std::strcpy(row.Key, "SHFE|F|CU|2409_5_M_K");
  row.Kinds[0] = 3;
  const auto* r = reinterpret_cast<const unsigned char*>(&row);
  EXPECT_EQ(r[0], 'S');
  EXPECT_EQ(r[605], 3);

  korvane::ControlPointRecord point{};
  point.IsKLine = 1;
  Put(point.Value, L"9");
  const auto* p = reinterpret_cast<const unsigned char*>(&point);
  EXPECT_EQ(p[16], 1);
  // A char16_t field at an odd offset is possible only in a record packed without padding; with
  // natural alignment it would start on an even byte.
  EXPECT_EQ(p[825], '9');

  const korvane::RatioLine ratio{1, 0.5f};
  const auto* q = reinterpret_cast<const unsigned char*>(&ratio);
  float v = 0;
  // The float begins at byte 1, directly behind the one-byte check flag, and so is unaligned.
  // memcpy reads it without needing alignment.
  std::memcpy(&v, q + 1, 4);
  EXPECT_EQ(q[0], 1);
  EXPECT_EQ(v, 0.5f);
}

// ---- Palette ---------------------------------------------------------------------

struct PenCalls {
  // Counts the calls and keeps the last flag. The palette holds a bare pointer to this object, so
  // it has to live until the callback is cleared or replaced.
  int calls = 0;
  int lastFlag = 0;
};
// The owner pointer comes back untyped; the cast holds only if a PenCalls was given to SetCallback
// along with this function.
void OnPen(void* owner, int flag) {
  auto* c = static_cast<PenCalls*>(owner);
  ++c->calls;
  c->lastFlag = flag;
}

// A MainShell with the stand-in's own command bus: receivers by link group,
// one active group.
class BusShell final : public korvane::stubs::IMainShellApiStub {
 public:
  mainshell::CommandBus bus;
  int active = 0;
  // The arguments are ignored: a test picks the active group by assigning the member.
  int GetActiveLinkGroup(int, int64_t, int64_t) override { return active; }
  void SendGroupCommand(int group, void* window, const char* sender, const char* command,
                        const char* text) override {
    bus.Send(group, window, sender, command, text);
  }
};

// Global because the probes are plain functions and use no context pointer. The lists outlive a
// test, so they are emptied before use.
std::vector<std::string> g_heard[3];
// Each N gives a function of its own and with it a list of its own, which is how the test tells
// the receivers apart. N must stay within 0 to 2. An empty text still leaves the second bar, as in
// "DrawTools|DeleteAll|".
template <int N>
void Probe(void*, void*, const char* sender, const char* command, const char* text) {
  g_heard[N].push_back(std::string(sender) + "|" + command + "|" + text);
}

TEST_F(ChartDialogsTest, PaletteOffersEveryToolButTheUnsavedOneAndLetsASecondClickGo) {
  korvane::IFuncFactory* f = funcpanels::Factory();
  auto* palette = static_cast<funcpanels::DrawToolsDlg*>(f->GetDrawToolsDlg(nullptr));
  ASSERT_NE(palette, nullptr);
  EXPECT_TRUE(f->HasDrawToolsDlg());
  // The concrete pointer is cast back to the interface before comparing, so that both sides are
  // the same type of pointer to the same part of the object.
  EXPECT_EQ(f->GetDrawToolsDlg(nullptr), static_cast<korvane::IDrawTools*>(palette)) << "one palette";
  const auto& offered = funcpanels::OfferedTools();
  EXPECT_EQ(offered.size(), 33u);
  EXPECT_EQ(std::count(offered.begin(), offered.end(), 22), 0);
  EXPECT_EQ(palette->Tools()->Count(), 33);
  for (int tool : offered) EXPECT_NE(korvane::DrawToolGlyph(tool), 0) << tool;

  palette->ToggleShow();
  vorntest::RunUntilIdle();
  EXPECT_TRUE(palette->IsShow());
  // The palette is shared by the tests in this process, so a selection left from earlier is
  // cleared before the clicks are counted on.
  palette->SetSelectedTool(-1);
  // Tool clicks: (tool, selected afterwards).
  const struct {
    int tool;
    int selected;
  } clicks[] = {{23, 23}, {23, -1}, {5, 5}, {31, 31}, {31, -1}};
  // The rows build on each other: 23 is picked, its second click lets it go (-1), 5 is picked, 31
  // takes over from 5 without a step through -1, and the second click on 31 lets that go as well.
  for (const auto& c : clicks) {
    ClickCell(palette->Tools(), CellOfTool(c.tool));
    EXPECT_EQ(palette->GetSelectedTool(), c.selected) << "after a click on " << c.tool;
  }
  palette->SetSelectedTool(22);
  EXPECT_EQ(palette->GetSelectedTool(), -1) << "the unsaved tool is never offered";
  palette->SetSelectedTool(12);
  // The grid reports a cell and the palette a tool number, hence the conversion.
  EXPECT_EQ(palette->Tools()->Picked(), CellOfTool(12));
  Picture(palette, "palette");
  palette->ToggleShow();
  EXPECT_FALSE(palette->IsShow());
}

TEST_F(ChartDialogsTest, PalettePenChangesCallBackAndDefaultsDoNot) {
  auto* palette = static_cast<funcpanels::DrawToolsDlg*>(funcpanels::Factory()->GetDrawToolsDlg(nullptr));
  PenCalls calls;
  palette->SetCallback(&calls, OnPen);
  // The colour is cut as well: the top byte 0x7F is dropped and 0x112233 stays. Width 9 becomes 5
  // and style -4 becomes 0.
  palette->SetPenDefaults(9, 0x7F112233, -4);  // width and style held within their ranges
  EXPECT_EQ(palette->GetPenWidth(), 5);
  EXPECT_EQ(palette->GetColour(), 0x112233);
  EXPECT_EQ(palette->GetLineType(), 0);
  EXPECT_EQ(calls.calls, 0) << "defaults from the caller are no change of the user's";
  // Whether the palette is showing carries over between tests, and ToggleShow on a visible one
  // would hide it, so it is toggled only when hidden.
  if (!palette->IsShow()) palette->ToggleShow();
  vorntest::RunUntilIdle();

  // Widths count from 1 and cells from 0, so cell 2 is width 3. Styles are equal to their cell
  // index, so cell 3 below is style 3.
  ClickCell(palette->Pen().Widths(), 2);
  EXPECT_EQ(palette->GetPenWidth(), 3);
  ClickCell(palette->Pen().Styles(), 3);
  EXPECT_EQ(palette->GetLineType(), 3);
  // The step has to be queued before Choose is called, because Choose does not return until the
  // colour dialog has ended; queued afterwards it would never reach that dialog.
  fptest::Then([&](DialogForm* colour) {
    auto* dlg = dynamic_cast<funcpanels::ChooseColorDlg*>(colour);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->GetColour(), 0x112233u) << "the colour dialog starts at the pen's colour";
    dlg->HexField()->SetText(L"#E0352B");
    fptest::Key(colour, VK_RETURN);
  });
  palette->Pen().Well()->Choose();  // as a click on the well (its modal run begins here)
  EXPECT_EQ(palette->GetColour(), 0xE0352B);
  // One call each for the width, the style and the colour; setting the defaults earlier added
  // none.
  EXPECT_EQ(calls.calls, 3);
  EXPECT_EQ(calls.lastFlag, 1);

  // Cancelled colour: no change, no call.
  fptest::Then([&](DialogForm* colour) { fptest::Key(colour, VK_ESCAPE); });
  palette->Pen().Well()->Choose();  // as a click on the well (its modal run begins here)
  EXPECT_EQ(palette->GetColour(), 0xE0352B);
  EXPECT_EQ(calls.calls, 3);

  // Values are only kept; a negative count keeps none.
  const int values[3] = {4, 0xFF00, 2};
  palette->SetValues(values, 3);
  EXPECT_EQ(palette->StoredValues(), (std::vector<int>{4, 0xFF00, 2}));
  // The pointer is valid here, so it is the count alone that empties the stored values.
  palette->SetValues(values, -1);
  EXPECT_TRUE(palette->StoredValues().empty());
  EXPECT_EQ(calls.calls, 3);
  // The palette outlives this test while the counter is a local, so the callback must be taken
  // away before the function returns.
  palette->SetCallback(nullptr, nullptr);
}

TEST_F(ChartDialogsTest, PaletteIconToolOpensThePickerAndKeepsItsIcon) {
  auto* palette = static_cast<funcpanels::DrawToolsDlg*>(funcpanels::Factory()->GetDrawToolsDlg(nullptr));
  if (!palette->IsShow()) palette->ToggleShow();
  palette->SetSelectedTool(-1);
  vorntest::RunUntilIdle();
  funcpanels::SelectIconDlg* picker = nullptr;
  // Only notes which dialog came up and leaves it open. The picker does not block its opener, so
  // the test goes on to click in it from outside this step.
  fptest::Then([&](DialogForm* shown) { picker = dynamic_cast<funcpanels::SelectIconDlg*>(shown); });
  ClickCell(palette->Tools(), CellOfTool(17));
  vorntest::RunUntilIdle();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(palette->GetSelectedTool(), 17);
  Picture(picker, "icon-picker");
  ClickCell(picker->Icons(), 9);
  vorntest::RunUntilIdle();
  EXPECT_EQ(palette->GetIcon(), 9);
  const auto live = funcpanels::LiveDialogs();
  // The picker is looked up by address only; once it has left the list of live dialogs nothing may
  // be called on it.
  EXPECT_EQ(std::count(live.begin(), live.end(), static_cast<DialogForm*>(picker)), 0) << "closed after the click";
}

TEST_F(ChartDialogsTest, PaletteOnANewOwnerDropsTheFormerOwnersCallback) {
  VLForm first(nullptr), second(nullptr);
  korvane::IFuncFactory* f = funcpanels::Factory();
  auto* palette = static_cast<funcpanels::DrawToolsDlg*>(f->GetDrawToolsDlg(&first));
  PenCalls firstCalls, secondCalls;
  palette->SetCallback(&firstCalls, OnPen);
  if (!palette->IsShow()) palette->ToggleShow();
  vorntest::RunUntilIdle();
  EXPECT_EQ(static_cast<funcpanels::DrawToolsDlg*>(f->GetDrawToolsDlg(&second)), palette);
  EXPECT_FALSE(palette->IsShow()) << "closed for the former owner";
  EXPECT_EQ(palette->CallerOwner(), &second);
  palette->ToggleShow();
  vorntest::RunUntilIdle();
  // Clicked before the new owner has set a callback: the width changes, yet the former owner's
  // counter must stay at 0. Only the click after the next SetCallback is counted, and for the
  // second owner.
  ClickCell(palette->Pen().Widths(), 0);
  EXPECT_EQ(firstCalls.calls, 0);
  palette->SetCallback(&secondCalls, OnPen);
  ClickCell(palette->Pen().Widths(), 1);
  EXPECT_EQ(firstCalls.calls, 0);
  EXPECT_EQ(secondCalls.calls, 1);
  palette->SetCallback(nullptr, nullptr);
  palette->Hide();
  // Asking again with no owner replaces the pointer to the local form, which is about to be
  // destroyed while the palette lives on.
  f->GetDrawToolsDlg(nullptr);
}

TEST_F(ChartDialogsTest, PaletteDeleteAllReachesTheActiveGroupOnly) {
  BusShell shell;
  int windows[3];
  // The array elements serve only as distinct addresses that stand for three windows; their values
  // are never read.
  shell.bus.SetReceiver(&windows[0], 1, Probe<0>);
  shell.bus.SetReceiver(&windows[1], 2, Probe<1>);
  shell.bus.SetReceiver(&windows[2], 3, Probe<2>);
  for (auto& h : g_heard) h.clear();
  // The shared context now points to a local shell, so it has to be set back to null before the
  // test ends.
  funcpanels::Ctx().shell = &shell;
  auto* palette = static_cast<funcpanels::DrawToolsDlg*>(funcpanels::Factory()->GetDrawToolsDlg(nullptr));
  if (!palette->IsShow()) palette->ToggleShow();
  vorntest::RunUntilIdle();

  shell.active = 2;
  // The palette asks the shell for the active group, so the member is set before the click.
  // Exactly one message may arrive, and only at the receiver of group 2.
  Tap(palette->DeleteAllButton());
  EXPECT_TRUE(g_heard[0].empty());
  EXPECT_EQ(g_heard[1], (std::vector<std::string>{"DrawTools|DeleteAll|"}));
  EXPECT_TRUE(g_heard[2].empty());

  // No active group: nothing sent (group 0 would reach every chart).
  shell.active = 0;
  Tap(palette->DeleteAllButton());
  // The single message left is the one from the first click; the second click added nothing to any
  // list.
  EXPECT_EQ(g_heard[0].size() + g_heard[1].size() + g_heard[2].size(), 1u);
  funcpanels::Ctx().shell = nullptr;
  palette->Hide();
}

// ---- Tool-bar setting ------------------------------------------------------------

TEST_F(ChartDialogsTest, ToolBarSettingTicksTheGivenToolsAndHandsBackAllInToolOrder) {
  auto* dlg = static_cast<funcpanels::DrawToolsSettingDlg*>(funcpanels::Factory()->CreateDrawToolsSetting(nullptr));
  ASSERT_NE(dlg, nullptr);
  // Mixes offered tools (0, 23, 17) with one that is not offered (22) and two numbers that are no
  // tool (99, -1). The latter three must leave no trace in the result.
  const int shown[] = {0, 23, 22, 99, -1, 17};
  dlg->SetShownTools(shown, 6);
  struct Got {
    int calls = 0;
    std::vector<korvane::DrawToolEntry> tools;
  } got;
  // The lambda captures nothing, so it converts to the plain function pointer the dialog takes;
  // the result travels through the owner pointer instead.
  dlg->SetCallback(&got, [](void* owner, korvane::IDrawToolsSetting* d) {
    auto* g = static_cast<Got*>(owner);
    ++g->calls;
    d->GetTools(&g->tools);
  });
  fptest::Then([&](DialogForm*) {
    EXPECT_TRUE(dlg->Ticked(0));
    EXPECT_TRUE(dlg->Ticked(23));
    EXPECT_TRUE(dlg->Ticked(17));
    EXPECT_FALSE(dlg->Ticked(22));
    ClickCell(dlg->List(), CellOfTool(5));   // ticked
    ClickCell(dlg->List(), CellOfTool(17));  // cleared
    Picture(dlg, "toolbar-setting");
    // Confirming clicks use the bare Click, without running the loop here, because they end the
    // dialog. Tap on an OK button is kept for the cases where the dialog must stay open.
    fptest::Click(dlg->OkButton());
  });
  // Show blocks until the dialog ends, and the step queued above runs meanwhile. True means that
  // it was confirmed.
  EXPECT_TRUE(dlg->Show());
  ASSERT_EQ(got.calls, 1);
  ASSERT_EQ(got.tools.size(), 33u);
  std::vector<int> order, ticked;
  for (const auto& t : got.tools) {
    order.push_back(t.ToolType);
    if (t.Shown) ticked.push_back(t.ToolType);
    // The expected glyph is narrowed to the record's signed 16 bits, since a code above 0x7FFF
    // turns negative there and would not equal the plain int.
    EXPECT_EQ(t.Glyph, std::int16_t(korvane::DrawToolGlyph(t.ToolType)));
    EXPECT_EQ(std::count(std::begin(t.Reserved), std::end(t.Reserved), 0), 16);
  }
  EXPECT_EQ(order, funcpanels::OfferedTools());
  // Of the tools given, 0, 23 and 17 were ticked; the clicks then added 5 and cleared 17. The
  // entries follow the offered order, where 23 stands before 5.
  EXPECT_EQ(ticked, (std::vector<int>{0, 23, 5}));

  auto* cancelled = funcpanels::Factory()->CreateDrawToolsSetting(nullptr);
  cancelled->SetCallback(&got, [](void* owner, korvane::IDrawToolsSetting*) { ++static_cast<Got*>(owner)->calls; });
  fptest::Then([&](DialogForm* form) { fptest::Key(form, VK_ESCAPE); });
  EXPECT_FALSE(cancelled->Show());
  // Still the one call from the confirmed dialog: escaping must not reach the callback.
  EXPECT_EQ(got.calls, 1);
}

// ---- Line type and preference ---------------------------------------------------

TEST_F(ChartDialogsTest, LineTypeHandsBackWidthColourStyleOnConfirmOnly) {
  struct Got {
    int calls = 0, width = 0, colour = 0, style = 0, byte = 0;
  } got;
  auto callback = [](void* owner, korvane::ILineTypeSel* d) {
    auto* g = static_cast<Got*>(owner);
    ++g->calls;
    g->width = d->GetWidth();
    g->colour = d->GetColour();
    g->style = d->GetLineStyle();
    g->byte = d->GetByte();
  };
  auto* dlg = static_cast<funcpanels::LineTypeDlg*>(funcpanels::Factory()->CreateLineTypeSel(nullptr));
  // Width 2, the colour, the byte 7 and style 3 are seen again below. The byte has no control in
  // this test and must come back untouched.
  dlg->Init(2, 0x123456, 7, 0, 3);
  dlg->SetCallback(&got, callback);
  fptest::Then([&](DialogForm*) {
    // Width 2 sits in cell 1, as widths start from 1. The click on cell 3 below therefore hands
    // back width 4.
    EXPECT_EQ(dlg->Pen().Widths()->Picked(), 1);
    EXPECT_EQ(dlg->Pen().Styles()->Picked(), 3);
    ClickCell(dlg->Pen().Widths(), 3);
    ClickCell(dlg->Pen().Styles(), 1);
    Picture(dlg, "line-type");
    fptest::Click(dlg->OkButton());
  });
  EXPECT_TRUE(dlg->ShowModal());
  EXPECT_EQ(got.calls, 1);
  EXPECT_EQ(got.width, 4);
  EXPECT_EQ(got.colour, 0x123456);
  EXPECT_EQ(got.style, 1);
  EXPECT_EQ(got.byte, 7);

  auto* cancelled = funcpanels::Factory()->CreateLineTypeSel(nullptr);
  cancelled->Init(1, 0, 0, 0, 0);
  cancelled->SetCallback(&got, callback);
  fptest::Then([&](DialogForm* form) { fptest::Key(form, VK_ESCAPE); });
  EXPECT_FALSE(cancelled->ShowModal());
  EXPECT_EQ(got.calls, 1);
}

// Holds copies of what the dialog offers, so that the checks can run after it has closed.
struct PrefOut {
  int calls = 0;
  int width = 0, colour = 0, style = 0;
  bool showPrice = false, filled = false, frame = false, extend = false;
  std::vector<korvane::RatioLine> ratios;
  std::wstring text;
};
// Reads every getter while the callback runs, when the dialog has been confirmed and still exists.
// A new setting needs a member in PrefOut and a line here before a table row can check it.
void OnPref(void* owner, korvane::ILinePreference* d) {
  auto* o = static_cast<PrefOut*>(owner);
  ++o->calls;
  o->width = d->GetWidth();
  o->colour = d->GetColour();
  o->style = d->GetLineStyle();
  o->showPrice = d->GetShowPrice();
  o->filled = d->GetFilled();
  o->frame = d->GetTextFrame();
  o->extend = d->GetExtend();
  d->GetRatios(&o->ratios);
  wchar_t text[300] = {};
  d->GetText(text, 300);
  o->text = text;
}

// Builds a record that agrees with its kind: ratio levels only for 0 and 8, filling only for 6, 7,
// 27 and 28. ShowPrice starts on, so that unticking it is a visible change; the rest stays zero.
korvane::ShapeSettings Shape(int kind, int width, std::uint32_t colour) {
  korvane::ShapeSettings s{};
  s.Width = width;
  s.Colour = int(colour);
  s.Kind = kind;
  s.HasRatios = kind == 0 || kind == 8;
  s.Fillable = kind == 6 || kind == 7 || kind == 27 || kind == 28;
  s.ShowPrice = 1;
  return s;
}

TEST_F(ChartDialogsTest, LinePreferenceTableOfShapes) {
  const std::vector<korvane::RatioLine> levels = {{0, 1.02f}, {0, 1.01f}, {1, 1.00f}, {0, 0.99f}, {0, 0.98f}};
  // One row of the table: the shape and levels going in, what is done in the open dialog, what the
  // callback must have received, and whether the dialog shows a single tab. In these rows the text
  // shape and the segment have two tabs, the other two shapes one.
  struct Case {
    const char* name;
    korvane::ShapeSettings in;
    std::vector<korvane::RatioLine> ratios;
    std::function<void(funcpanels::LinePreferenceDlg*)> act;
    std::function<void(const PrefOut&)> check;
    bool singleTab;
  };
  korvane::ShapeSettings text = Shape(18, 1, 0x336699);
  // Starts with another text, so that "abc" at the end proves the field was read back and not just
  // filled for the first time.
  Put(text.Text, L"old");
  text.TextFrame = 0;
  const Case cases[] = {
      {"text-framed", text, {},
       [](funcpanels::LinePreferenceDlg* d) {
         // The text field and the frame box are worked on tab 1 and the pen on tab 0, so the page
         // is changed before each group. The value typed on the first page must survive the
         // change.
         d->ShowTab(1);
         SetField(d->TextField(), L"abc");
         Tap(d->FrameBox());
         d->ShowTab(0);
         ClickCell(d->Pen().Widths(), 2);
       },
       [](const PrefOut& o) {
         EXPECT_EQ(o.width, 3);
         EXPECT_EQ(o.text, L"abc");
         EXPECT_TRUE(o.frame);
         EXPECT_EQ(o.colour, 0x336699);
       },
       false},
      {"ratios", Shape(0, 2, 0xE0352B), levels,
       [](funcpanels::LinePreferenceDlg* d) {
         ASSERT_EQ(d->RatioRows(), 5);
         Tap(d->RatioBox(2));        // the one drawn level off
         SetField(d->RatioField(4), L"0.95");  // a level moved
       },
       [&](const PrefOut& o) {
         ASSERT_EQ(o.ratios.size(), 5u);
         // Level 2 was the only one drawn, so after the tap all five are off, yet all five are
         // still handed back with their values.
         for (size_t i = 0; i < 5; ++i) EXPECT_EQ(o.ratios[i].LineCheck, 0) << i;
         EXPECT_FLOAT_EQ(o.ratios[0].LineRadio, 1.02f);
         EXPECT_FLOAT_EQ(o.ratios[4].LineRadio, 0.95f);
         EXPECT_EQ(o.width, 2);
         EXPECT_EQ(o.text, L"") << "no text outside kind 18";
       },
       true},
      {"filled-rectangle", Shape(7, 1, 0x00FF00), {},
       [](funcpanels::LinePreferenceDlg* d) {
         ASSERT_NE(d->FilledBox(), nullptr);
         Tap(d->FilledBox());
         Tap(d->ExtendBox());
         ClickCell(d->Pen().Styles(), 4);
       },
       [](const PrefOut& o) {
         EXPECT_TRUE(o.filled);
         EXPECT_TRUE(o.extend);
         EXPECT_EQ(o.style, 4);
       },
       true},
      {"segment", Shape(3, 4, 0x0000FF), {},
       [](funcpanels::LinePreferenceDlg* d) {
         // Controls that do not apply to a shape are not created: the accessor returns null, so a
         // row must not tap them without checking.
         EXPECT_EQ(d->FilledBox(), nullptr) << "a segment cannot be filled";
         EXPECT_EQ(d->TextField(), nullptr);
         d->ShowTab(1);
         Tap(d->ShowPriceBox());
       },
       [](const PrefOut& o) {
         EXPECT_FALSE(o.showPrice);
         EXPECT_EQ(o.width, 4);
         EXPECT_FALSE(o.filled);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrefOut out;
    auto* dlg = static_cast<funcpanels::LinePreferenceDlg*>(funcpanels::Factory()->CreateLinePreference(nullptr));
    // An empty list is passed as a null pointer, the way a caller without levels would do it. The
    // table outlives each dialog, so the pointers stay valid throughout.
    dlg->Init(&c.in, c.ratios.empty() ? nullptr : &c.ratios);
    dlg->SetCallback(&out, OnPref);
    fptest::Then([&](DialogForm*) {
      EXPECT_EQ(dlg->SingleTab(), c.singleTab);
      c.act(dlg);
      // Taken after the row's actions, so the picture shows the edited state.
      Picture(dlg, std::string("preference-") + c.name);
      fptest::Click(dlg->OkButton());
    });
    EXPECT_TRUE(dlg->ShowModal());
    EXPECT_EQ(out.calls, 1);
    c.check(out);
    // Lets the closed dialog's remaining work finish before the next row opens one.
    vorntest::RunUntilIdle();
  }
}

TEST_F(ChartDialogsTest, LinePreferenceRefusesAnUnreadableLevelAndCancelHandsNothing) {
  const std::vector<korvane::RatioLine> levels = {{1, 0.382f}, {1, 0.618f}};
  const korvane::ShapeSettings in = Shape(8, 1, 0);
  PrefOut out;
  auto* dlg = static_cast<funcpanels::LinePreferenceDlg*>(funcpanels::Factory()->CreateLinePreference(nullptr));
  dlg->Init(&in, &levels);
  dlg->SetCallback(&out, OnPref);
  fptest::Then([&](DialogForm* form) {
    // The text starts with a readable number, so this shows that the whole field has to parse: 0.6
    // must not be taken from "0.6x".
    SetField(dlg->RatioField(1), L"0.6x");
    // Tap returns although OK was pressed, because the refused level keeps the dialog open. The
    // escape below then ends it, which is why ShowModal gives false.
    Tap(dlg->OkButton());
    EXPECT_TRUE(dlg->Running()) << "still open";
    EXPECT_EQ(out.calls, 0);
    fptest::Key(form, VK_ESCAPE);
  });
  EXPECT_FALSE(dlg->ShowModal());
  EXPECT_EQ(out.calls, 0);
}

// ---- Icon picker and text input -------------------------------------------------

TEST_F(ChartDialogsTest, IconPickerCallsBackWithTheClickedIconAndCloses) {
  struct Got {
    // Starts at -1, so that a missing call cannot be mistaken for icon 0.
    int calls = 0, icon = -1;
  } got;
  auto* picker = static_cast<funcpanels::SelectIconDlg*>(funcpanels::Factory()->CreateSelectIcon(nullptr));
  picker->SetCallback(&got, [](void* owner, korvane::ISelectIcon* p) {
    auto* g = static_cast<Got*>(owner);
    ++g->calls;
    g->icon = p->GetIcon();
  });
  picker->ShowAt(300, 200);
  vorntest::RunUntilIdle();
  int x = 0, y = 0;
  picker->GetPos(x, y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(picker->Icons()->Count(), 16);
  // With 16 icons, 15 is the last cell. The click itself is the confirmation; there is no OK to
  // press.
  ClickCell(picker->Icons(), 15);
  EXPECT_EQ(got.calls, 1);
  EXPECT_EQ(got.icon, 15);
  vorntest::RunUntilIdle();
  const auto live = funcpanels::LiveDialogs();
  EXPECT_EQ(std::count(live.begin(), live.end(), static_cast<DialogForm*>(picker)), 0);
}

TEST_F(ChartDialogsTest, TextInputTableOfEntries) {
  const std::wstring longText(300, L'w');
  const struct {
    std::wstring typed;
    bool untickFrame;
    // The capacity given to GetText, terminator included: with 4, "abcdef" comes back as "abc".
    // The 300-character entry has a buffer of 300 and still returns 256, so that limit is the
    // dialog's own.
    unsigned max;
    bool confirm;
    std::wstring text;
    bool frame;
  } cases[] = {
      {L"Support", false, 300, true, L"Support", true},
      {L"Resistance", true, 300, true, L"Resistance", false},
      {longText, false, 300, true, std::wstring(256, L'w'), true},
      {L"abcdef", false, 4, true, L"abc", true},
      {L"gone", false, 300, false, L"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed.substr(0, 12));
    int calls = 0;
    auto* dlg = static_cast<funcpanels::TextInputDlg*>(funcpanels::Factory()->CreateTextInput(nullptr));
    // Set before the modal run; the queued step then checks that the dialog really opened there.
    dlg->SetPos(120, 140);
    dlg->SetCallback(&calls, [](void* owner, korvane::ITextInput*) { ++*static_cast<int*>(owner); });
    fptest::Then([&](DialogForm* form) {
      int x = 0, y = 0;
      form->GetPos(x, y);
      EXPECT_EQ(x, 120);
      EXPECT_EQ(y, 140);
      EXPECT_TRUE(dlg->GetChecked()) << "the frame box is ticked at first";
      SetField(dlg->Field(), c.typed);
      if (c.untickFrame) Tap(dlg->FrameBox());
      if (c.confirm) {
        fptest::Key(form, VK_RETURN);
      } else {
        fptest::Key(form, VK_ESCAPE);
      }
    });
    EXPECT_EQ(dlg->ShowModal(), c.confirm);
    EXPECT_EQ(calls, c.confirm ? 1 : 0);
    // Filled beforehand, so the cancelled row proves that GetText writes an empty string instead
    // of leaving the buffer alone.
    wchar_t out[300] = L"junk";
    dlg->GetText(out, c.max);
    EXPECT_EQ(std::wstring(out), c.text);
    EXPECT_EQ(dlg->GetChecked(), c.frame);
    // The dialog is still read after its modal run, so the loop is run only once those reads are
    // done.
    vorntest::RunUntilIdle();
  }
}

// ---- Control point ---------------------------------------------------------------

// The chart's side: moves the point to the bar asked for and rewrites the
// record as the chart would.
struct PointChart {
  // Keeps the bars asked for, and the record's value as it stood at each call.
  std::vector<int> asked;
  std::vector<std::wstring> valuesSeen;
};
void OnPoint(void* owner, korvane::IGriperSetting* dialog, int bar) {
  auto* chart = static_cast<PointChart*>(owner);
  chart->asked.push_back(bar);
  korvane::ControlPointRecord* r = dialog->GetRecord();
  // Read before the record is rewritten, so it shows that the typed value was already in the
  // record when the call came. Value itself is never written here and so persists from call to
  // call.
  chart->valuesSeen.push_back(Got(r->Value));
  r->BarIndex = bar;
  // Adds 100000 per bar, so bar 11 gives 20240105091100000.
  r->Time = 20240105090000000ULL + std::uint64_t(bar) * 100000;
  Put(r->Open, L"O" + std::to_wstring(bar));
  Put(r->Close, L"C" + std::to_wstring(bar));
}

TEST_F(ChartDialogsTest, ControlPointEditsCallWithTheBarThenShowTheRewrittenRecord) {
  PointChart chart;
  auto* dlg = static_cast<funcpanels::GriperDlg*>(funcpanels::Factory()->CreateGriperSetting(nullptr));
  dlg->SetTitle(L"Point of the 5-minute chart");
  dlg->SetCallback(&chart, OnPoint);
  // This is the dialog's own record: it is filled in place before Show, and the callback later
  // rewrites the same one.
  korvane::ControlPointRecord* r = dlg->GetRecord();
  r->Time = 20240105093000000ULL;
  r->BarIndex = 10;
  r->LastBar = 20;
  r->IsKLine = 1;
  Put(r->Open, L"3000.0");
  Put(r->High, L"3010.0");
  Put(r->Low, L"2990.0");
  Put(r->Close, L"3005.0");
  Put(r->Value, L"3001.5");
  fptest::Then([&](DialogForm* form) {
    EXPECT_EQ(dlg->Shown(2), L"3000.0");
    EXPECT_EQ(Field(dlg->BarField()), L"10");
    EXPECT_EQ(Field(dlg->ValueField()), L"3001.5");
    // From bar 10 the step asks for 11; OnPoint writes "O11" into the open text, and the dialog
    // must show that without any further call.
    Tap(dlg->StepButton(1));  // a bar on
    EXPECT_EQ(dlg->Shown(2), L"O11");
    EXPECT_EQ(Field(dlg->BarField()), L"11");
    // Both fields are typed before Apply, which must make one call carrying the two changes: bar
    // 4, with 2995 already in the record.
    SetField(dlg->ValueField(), L"2995");
    SetField(dlg->BarField(), L"4");
    Tap(dlg->ApplyButton());
    Tap(dlg->StepButton(0));  // a bar back
    SetField(dlg->BarField(), L"4x");   // unreadable: the record comes back
    Tap(dlg->ApplyButton());
    // The step back went from 4 to 3, so 3 is the record's bar. The unreadable "4x" is replaced by
    // it and no call is made.
    EXPECT_EQ(Field(dlg->BarField()), L"3");
    Picture(dlg, "control-point");
    fptest::Key(form, VK_ESCAPE);
  });
  dlg->Show();
  EXPECT_EQ(chart.asked, (std::vector<int>{11, 4, 3}));
  // The second 2995 belongs to the step back, made after Apply had stored the typed value.
  EXPECT_EQ(chart.valuesSeen, (std::vector<std::wstring>{L"3001.5", L"2995", L"2995"}));
}

// ---- Interval statistics ---------------------------------------------------------

struct RangeChart {
  std::vector<std::pair<int, int>> asked;
};
// Plays the chart: notes the range asked for, then writes it into the dialog's record with a
// closing text that names the last bar. For 5 to 9 that is a count of 5 and "C9".
void OnRange(void* owner, korvane::IIntervalStatistics* dialog, int first, int last) {
  static_cast<RangeChart*>(owner)->asked.emplace_back(first, last);
  korvane::IntervalStatRecord* r = dialog->GetRecord();
  r->First = first;
  r->Last = last;
  r->Count = last - first + 1;
  Put(r->Close, L"C" + std::to_wstring(last));
}

TEST_F(ChartDialogsTest, IntervalStepsStopAtTheEdgesAndRepaintTheRewrittenRecord) {
  korvane::IntervalStatRecord in{};
  in.FirstTime = 20240105093000000ULL;
  in.LastTime = 20240105094500000ULL;
  in.First = 5;
  in.Last = 8;
  in.Count = 4;
  // The edges for the steps below: the range starts at 5 to 8 and may move only within 5 to 9.
  in.FirstBar = 5;
  in.LastBar = 9;
  in.Rising = 2;
  in.Falling = 1;
  in.Flat = 1;
  in.Volume = 1200;
  in.ChangeRatio = 0.0125;
  Put(in.Open, L"3000.0");
  Put(in.Close, L"3037.5");
  RangeChart chart;
  auto* dlg = static_cast<funcpanels::IntervalStatDlg*>(funcpanels::Factory()->CreateIntervalStatistics(nullptr));
  // 200 characters go in, and the dialog must keep the first 120.
  dlg->SetTitle(std::wstring(200, L't').c_str());
  dlg->SetCallback(&chart, OnRange);
  // (step, range afterwards): 0 first back, 1 first on, 2 last back, 3 last on.
  const struct {
    int step;
    int first, last;
  } steps[] = {{0, 5, 8}, {3, 5, 9}, {3, 5, 9}, {1, 6, 9}, {1, 7, 9}, {1, 8, 9}, {1, 9, 9}, {1, 9, 9}, {2, 9, 9},
               {0, 8, 9}};
  fptest::Then([&](DialogForm* form) {
    EXPECT_EQ(dlg->Title().size(), 120u);
    EXPECT_EQ(dlg->Shown(2), L"3000.0");
    EXPECT_EQ(dlg->Shown(5), L"3037.5");
    // The ratio is shown as a percentage with two decimals: 0.0125 becomes 1.25%.
    EXPECT_EQ(dlg->Shown(10), L"1.25%");
    EXPECT_EQ(dlg->Shown(14), L"2 / 1 / 1");
    // Refused are the first step (already at bar 5), the second step 3 (already at 9), and at 9 to
    // 9 the steps that would push the first past the last or the last below the first. A refused
    // step leaves the range as it was.
    for (const auto& s : steps) {
      dlg->Step(s.step);
      EXPECT_EQ(dlg->GetRecord()->First, s.first) << "step " << s.step;
      EXPECT_EQ(dlg->GetRecord()->Last, s.last) << "step " << s.step;
    }
    EXPECT_EQ(dlg->Shown(5), L"C9") << "the rewritten record is shown";
    // The last bar stands at the right edge, 9, so the button that moves it on is disabled.
    EXPECT_FALSE(dlg->StepButton(3)->GetEnabled());
    Tap(dlg->StepButton(0));  // clicks take the same road
    Picture(dlg, "interval-statistics");
    fptest::Key(form, VK_ESCAPE);
  });
  // True here although the dialog was ended with the escape key, unlike the confirm-or-cancel
  // dialogs in this suite.
  EXPECT_TRUE(dlg->ShowModal(&in));
  // Six of the ten steps moved the range and the click made the seventh call; refused steps must
  // not call at all.
  EXPECT_EQ(chart.asked, (std::vector<std::pair<int, int>>{{5, 9}, {6, 9}, {7, 9}, {8, 9}, {9, 9}, {8, 9}, {7, 9}}));
  EXPECT_EQ(in.First, 5) << "the caller's record is the caller's";
}

// ---- Date ------------------------------------------------------------------------

TEST_F(ChartDialogsTest, DateTableKeepsTheDayWithinTheMonth) {
  const struct {
    const wchar_t *year, *month, *day;
    // Of the buttons pressed here, 3 moves the month on and 5 the day. From 31 December the day
    // wraps to 1 with month and year unchanged; from 31 January the month step leads to 29
    // February, the day being cut to 2024's leap February.
    int step;  // a step button pressed after typing, -1 none
    bool confirm;
    int y, m, d;
  } cases[] = {
      {L"2024", L"2", L"31", -1, true, 2024, 2, 29},
      {L"2023", L"2", L"29", -1, true, 2023, 2, 28},
      {L"2024", L"12", L"31", 5, true, 2024, 12, 1},
      {L"2024", L"1", L"31", 3, true, 2024, 2, 29},
      {L"2024", L"3", L"15", -1, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    auto* dlg = static_cast<funcpanels::SelectionDateDlg*>(funcpanels::Factory()->CreateSelectionDate(nullptr));
    dlg->SetTitle(L"Jump to date");
    fptest::Then([&](DialogForm* form) {
      // The fields are set one after another, so a date may be impossible for a moment. The cut to
      // the month's length is judged on the result only: 31 February 2024 gives 29, 29 February
      // 2023 gives 28.
      SetField(dlg->Field(0), c.year);
      SetField(dlg->Field(1), c.month);
      SetField(dlg->Field(2), c.day);
      if (c.step >= 0) Tap(dlg->StepButton(c.step));
      Picture(dlg, "date");
      if (c.confirm) {
        fptest::Click(dlg->OkButton());
      } else {
        fptest::Key(form, VK_ESCAPE);
      }
    });
    // Zeroed first, so the cancelled row shows that nothing was written.
    SYSTEMTIME out{};
    EXPECT_EQ(dlg->ShowModal(&out), c.confirm);
    EXPECT_EQ(out.wYear, c.y);
    EXPECT_EQ(out.wMonth, c.m);
    EXPECT_EQ(out.wDay, c.d);
    vorntest::RunUntilIdle();
  }
}

// ---- Price -----------------------------------------------------------------------

TEST_F(ChartDialogsTest, PriceTableStepsByTickAtThePrecision) {
  const struct {
    double price;
    int precision;
    double tick;
    std::int64_t quantity;
    // The steps are pressed in order. In the row with 5.125 the price goes up by 0.005 to 5.13,
    // and the quantity runs 3, 4, 5, 4. From 3000.1 with tick 0.2 a step up gives 3000.2, the next
    // multiple, and not 3000.3.
    std::vector<int> steps;  // 0 price up, 1 down, 2 quantity up, 3 down
    const wchar_t* typedQuantity;
    bool confirm;
    double outPrice;
    std::int64_t outQuantity;
  } cases[] = {
      {3000.0, 1, 0.2, 1, {0}, nullptr, true, 3000.2, 1},
      {3000.0, 1, 0.2, 1, {1, 1}, nullptr, true, 2999.6, 1},
      {3000.1, 1, 0.2, 2, {0}, nullptr, true, 3000.2, 2},  // back onto the tick grid
      {5.125, 3, 0.005, 3, {0, 2, 2, 3}, nullptr, true, 5.13, 4},
      {100, 0, 1, 1, {3, 3}, nullptr, true, 100, 1},  // never below 1
      {100, 0, 0, 1, {0}, nullptr, true, 101, 1},     // no tick: one unit of the last digit
      {100, 0, 1, 5, {}, L"0", true, 100, 5},          // 0 refused: back to 5, stays open then OK
      {100, 0, 1, 5, {0}, nullptr, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.price << " tick " << c.tick);
    struct Got {
      int calls = 0;
      double price = 0;
      std::int64_t quantity = 0;
      // The callback receives the dialog as void*, so the typed pointer is kept here to read from.
      // It must be set before the modal run.
      korvane::IModifyPrice* dialog = nullptr;
    } got;
    auto* dlg = static_cast<funcpanels::ModifyPriceDlg*>(funcpanels::Factory()->CreateModifyPrice(nullptr));
    got.dialog = dlg;
    dlg->Init(c.price, c.precision, c.tick, c.quantity);
    dlg->SetCallback(&got, [](void* owner, void* dialog) {
      auto* g = static_cast<Got*>(owner);
      ++g->calls;
      g->price = g->dialog->GetPrice();
      g->quantity = g->dialog->GetQuantity();
      // Compared as void* from the interface pointer: the callback has to pass the address of the
      // IModifyPrice part, or a receiver casting it back would get a wrong pointer.
      EXPECT_EQ(dialog, static_cast<void*>(g->dialog));
    });
    fptest::Then([&](DialogForm* form) {
      for (int s : c.steps) Tap(dlg->StepButton(s));
      if (c.typedQuantity != nullptr) {
        SetField(dlg->QuantityField(), c.typedQuantity);
        Tap(dlg->OkButton());
        EXPECT_TRUE(dlg->Running());
        // The refused entry is replaced by the last accepted quantity, so the second press of OK
        // can succeed.
        EXPECT_EQ(Field(dlg->QuantityField()), std::to_wstring(c.quantity));
      }
      Picture(dlg, "price");
      if (c.confirm) {
        fptest::Click(dlg->OkButton());
      } else {
        fptest::Key(form, VK_ESCAPE);
      }
    });
    EXPECT_EQ(dlg->ShowModal(), !c.confirm) << "true when it ended unconfirmed";
    EXPECT_EQ(got.calls, c.confirm ? 1 : 0);
    if (c.confirm) {
      // Decimal ticks such as 0.2 have no exact binary form, so the price is compared within a
      // small tolerance and not for equality.
      EXPECT_NEAR(got.price, c.outPrice, 1e-9);
      EXPECT_EQ(got.quantity, c.outQuantity);
    }
    vorntest::RunUntilIdle();
  }
}

// ---- Parameters ------------------------------------------------------------------

korvane::IndicatorParamSet Params(int count, std::initializer_list<std::pair<const wchar_t*, float>> items) {
  // The count is stored as given, independent of how many items follow, so a row can claim -3 or
  // 40. The items themselves have to fit the record's array.
  korvane::IndicatorParamSet set{};
  set.Count = count;
  int i = 0;
  for (const auto& [name, value] : items) {
    Put(set.Params[i].Name, name);
    set.Params[i].Value = value;
    ++i;
  }
  return set;
}

TEST_F(ChartDialogsTest, ParametersTableOfRecordsActionsAndCallbacks) {
  // Counts the apply calls, lists the edit flags, and keeps the parameters as they were read
  // during the last apply.
  struct Got {
    int applies = 0;
    std::vector<int> edits;
    korvane::IndicatorParamSet last{};
  };
  const struct Case {
    const char* name;
    korvane::IndicatorParamSet in;
    int shownRows;
    std::function<void(funcpanels::ModifyParamDlg*, DialogForm*)> act;
    bool confirmed;
    int applies;
    std::vector<int> edits;
    // What GetParams returns once the dialog has ended; the length is also the expected count, so
    // -3 must read back as 0 and 40 as 6.
    std::vector<float> values;
  } cases[] = {
      {"apply-then-ok", Params(3, {{L"SHORT", 12}, {L"LONG", 26}, {L"M", 9}}), 3,
       [](funcpanels::ModifyParamDlg* d, DialogForm*) {
         SetField(d->ValueField(0), L"10");
         // Apply calls back and leaves the dialog open; OK calls once more with the later change,
         // which makes the two applies this row expects.
         Tap(d->ApplyButton());
         SetField(d->ValueField(2), L"7.5");
         fptest::Click(d->OkButton());
       },
       true, 2, {}, {10, 26, 7.5f}},
      {"edit-script", Params(1, {{L"N", 5}}), 1,
       [](funcpanels::ModifyParamDlg* d, DialogForm* form) {
         // The edit button reports flag 1 through its own callback and does not end the dialog, so
         // the row needs the escape key to finish.
         Tap(d->EditButton());
         fptest::Key(form, VK_ESCAPE);
       },
       false, 0, {1}, {5}},
      {"negative-count", Params(-3, {{L"N", 5}}), 0,
       [](funcpanels::ModifyParamDlg* d, DialogForm*) { fptest::Click(d->OkButton()); }, true, 1, {}, {}},
      {"count-past-six", Params(40, {{L"A", 1}, {L"B", 2}, {L"C", 3}, {L"D", 4}, {L"E", 5}, {L"F", 6}}), 6,
       [](funcpanels::ModifyParamDlg* d, DialogForm*) { fptest::Click(d->OkButton()); }, true, 1, {}, {1, 2, 3, 4, 5, 6}},
      {"unreadable-value", Params(1, {{L"N", 5}}), 1,
       [](funcpanels::ModifyParamDlg* d, DialogForm* form) {
         SetField(d->ValueField(0), L"five");
         // The unreadable text keeps the dialog open and causes no apply. After the escape the
         // parameter is still 5, the value it came with.
         Tap(d->OkButton());
         EXPECT_TRUE(d->Running());
         fptest::Key(form, VK_ESCAPE);
       },
       false, 0, {}, {5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Got got;
    auto* dlg = static_cast<funcpanels::ModifyParamDlg*>(funcpanels::Factory()->CreateModifyParam(nullptr));
    dlg->SetTitle(L"MACD parameters");
    dlg->SetParams(&c.in);
    dlg->SetApplyCallback(&got, [](void* context, korvane::IModifyParam* d) {
      auto* g = static_cast<Got*>(context);
      ++g->applies;
      d->GetParams(&g->last);
    });
    dlg->SetEditCallback(&got, [](void* context, int flag) { static_cast<Got*>(context)->edits.push_back(flag); });
    fptest::Then([&](DialogForm* form) {
      // Asks all six value fields and counts the shown ones, so surplus rows must be hidden, not
      // just left empty.
      int shown = 0;
      for (int i = 0; i < 6; ++i) shown += dlg->ValueField(i)->IsShow() ? 1 : 0;
      EXPECT_EQ(shown, c.shownRows);
      Picture(dlg, std::string("parameters-") + c.name);
      c.act(dlg, form);
    });
    EXPECT_EQ(dlg->ShowModal(), c.confirmed);
    EXPECT_EQ(got.applies, c.applies);
    EXPECT_EQ(got.edits, c.edits);
    korvane::IndicatorParamSet out{};
    dlg->GetParams(&out);
    // An ASSERT, because the loop below indexes the record by the expected length and makes sense
    // only if the counts agree.
    ASSERT_EQ(out.Count, int(c.values.size()));
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_FLOAT_EQ(out.Params[i].Value, c.values[i]) << i;
    if (c.applies > 0) {
      EXPECT_EQ(got.last.Count, out.Count);
    }
    vorntest::RunUntilIdle();
  }
}

// ---- Shape manager ---------------------------------------------------------------

korvane::ShapeKeyEntry KeyRow(const char* key, const wchar_t* code, const wchar_t* period,
                              std::initializer_list<int> kinds) {
  // The record starts zeroed, so a key shorter than its field is terminated.
  korvane::ShapeKeyEntry row{};
  std::strncpy(row.Key, key, 200);
  Put(row.ContractCode, code);
  Put(row.PeriodName, period);
  // Unused slots are set to -1 because 0 is itself a kind, as one of the rows in the test below
  // shows. At most 15 kinds fit.
  for (int i = 0; i < 15; ++i) row.Kinds[i] = -1;
  int i = 0;
  for (int k : kinds) row.Kinds[i++] = k;
  return row;
}

// The answer is what OnManager returns to the dialog, and so decides whether rows are removed.
struct ManagerLink {
  bool answer = true;
  std::vector<std::string> events;  // code and the current row's key
};
bool OnManager(void* owner, korvane::IShapeManager* dialog, char code) {
  auto* link = static_cast<ManagerLink*>(owner);
  const korvane::ShapeKeyEntry* row = dialog->GetCurrentRow();
  // Without a current row only the code is noted; the key is read only after the null check.
  link->events.push_back(std::string(1, code) + (row != nullptr ? std::string(":") + row->Key : std::string()));
  return link->answer;
}

TEST_F(ChartDialogsTest, ShapeManagerButtonsRemoveRowsOnTrueAndClosingForgetsTheCallback) {
  VLForm owner(nullptr);
  korvane::IFuncFactory* f = funcpanels::Factory();
  auto* dlg = static_cast<funcpanels::ShapeManagerDlg*>(f->CreateShapeManager(&owner));
  ASSERT_NE(dlg, nullptr);
  EXPECT_EQ(f->CreateShapeManager(&owner), static_cast<korvane::IShapeManager*>(dlg)) << "one shape manager";
  const korvane::ShapeKeyEntry rows[] = {
      KeyRow("SHFE|F|CU|2409_5_M_K", L"cu2409", L"5 min", {3, 7}),
      KeyRow("DCE|F|M|2409_1_D_K", L"m2409", L"Day", {0}),
      KeyRow("ZCE|F|AP|2410_1_M_D", L"AP410", L"Time sharing", {18, 17, 23}),
  };
  ManagerLink link;
  dlg->SetList(rows, 3);
  dlg->SetCallback(&link, OnManager);
  // Show returns at once here, so the test works on the dialog directly instead of queuing steps
  // as for the modal ones.
  dlg->Show();
  vorntest::RunUntilIdle();
  EXPECT_TRUE(dlg->IsShow());
  EXPECT_FALSE(dlg->Running()) << "modeless";
  ASSERT_EQ(dlg->RowCount(), 3u);
  EXPECT_NE(dlg->Rows()->Row(0).find(L"cu2409\t5 min\t"), std::wstring::npos);
  Picture(dlg, "shape-manager");

  // (action, answer, rows afterwards, event heard)
  dlg->Rows()->Select({1});
  link.answer = false;
  Tap(dlg->Button(0));
  EXPECT_EQ(dlg->RowCount(), 3u) << "false keeps the row";
  link.answer = true;
  Tap(dlg->Button(0));
  EXPECT_EQ(dlg->RowCount(), 2u);
  ASSERT_NE(dlg->GetCurrentRow(), nullptr);
  // The row that followed the removed one is now current.
  EXPECT_STREQ(dlg->GetCurrentRow()->Key, "ZCE|F|AP|2410_1_M_D");
  Tap(dlg->Button(2));
  EXPECT_EQ(dlg->RowCount(), 2u) << "go-to never removes";
  link.answer = false;
  Tap(dlg->Button(1));
  EXPECT_EQ(dlg->RowCount(), 2u);
  link.answer = true;
  // This button is about the whole list: a single call, reported with the current row, and on true
  // every row goes.
  Tap(dlg->Button(1));
  EXPECT_EQ(dlg->RowCount(), 0u);
  EXPECT_EQ(dlg->GetCurrentRow(), nullptr);
  Tap(dlg->Button(0));  // no row: no call
  EXPECT_EQ(link.events, (std::vector<std::string>{"0:DCE|F|M|2409_1_D_K", "0:DCE|F|M|2409_1_D_K",
                                                   "2:ZCE|F|AP|2410_1_M_D", "1:ZCE|F|AP|2410_1_M_D",
                                                   "1:ZCE|F|AP|2410_1_M_D"}));

  // A null callback clears it; so does closing the window.
  dlg->SetList(rows, 3);
  // The function is null while the owner pointer is not: the missing function is what switches the
  // calls off.
  dlg->SetCallback(&link, nullptr);
  Tap(dlg->Button(2));
  EXPECT_EQ(link.events.size(), 5u);
  dlg->SetCallback(&link, OnManager);
  // Button 3 closes the window. The list stays, as the three rows at the end show, but the
  // callback does not.
  Tap(dlg->Button(3));
  EXPECT_FALSE(dlg->IsShow());
  dlg->Show();
  vorntest::RunUntilIdle();
  Tap(dlg->Button(2));
  // With no callback there is no true answer, so the rows must stay.
  Tap(dlg->Button(1));
  EXPECT_EQ(link.events.size(), 5u) << "closed: no event reaches the former link";
  EXPECT_EQ(dlg->RowCount(), 3u);
  dlg->Hide();
}

TEST_F(ChartDialogsTest, ShapeManagerOnANewOwnerClosesForTheFormerAndReadsCountsSafely) {
  VLForm first(nullptr), second(nullptr);
  korvane::IFuncFactory* f = funcpanels::Factory();
  auto* dlg = static_cast<funcpanels::ShapeManagerDlg*>(f->CreateShapeManager(&first));
  ManagerLink firstLink;
  dlg->SetCallback(&firstLink, OnManager);
  const korvane::ShapeKeyEntry row = KeyRow("SHFE|F|CU|2409_5_M_K", L"cu2409", L"5 min", {3});
  dlg->SetList(&row, 1);
  dlg->Show();
  vorntest::RunUntilIdle();
  EXPECT_EQ(f->CreateShapeManager(&second), static_cast<korvane::IShapeManager*>(dlg));
  EXPECT_FALSE(dlg->IsShow());
  EXPECT_EQ(dlg->CallerOwner(), &second);
  dlg->Show();
  vorntest::RunUntilIdle();
  // The former owner's link was never cleared by the test; the change of owner must have done it.
  Tap(dlg->Button(2));
  EXPECT_TRUE(firstLink.events.empty());

  dlg->SetList(&row, -4);
  EXPECT_EQ(dlg->RowCount(), 0u) << "a negative count reads as none";
  // A null list counts as empty even with a positive count.
  dlg->SetList(nullptr, 3);
  EXPECT_EQ(dlg->RowCount(), 0u);
  korvane::ShapeKeyEntry unterminated = row;
  // Both texts are filled to the last element with no terminator anywhere, so the dialog has to
  // bound its own reading. The key must come back 200 characters long and terminated.
  std::memset(unterminated.Key, 'k', sizeof unterminated.Key);
  std::fill(std::begin(unterminated.ContractCode), std::end(unterminated.ContractCode), u'c');
  dlg->SetList(&unterminated, 1);
  ASSERT_NE(dlg->GetCurrentRow(), nullptr);
  EXPECT_EQ(std::strlen(dlg->GetCurrentRow()->Key), 200u) << "texts end within their fields";
  dlg->Hide();
}

// ---- The factory's chart slots ---------------------------------------------------

TEST_F(ChartDialogsTest, ChartSlotsAreRefusedOffTheUiThread) {
  // Dialogs closed by earlier tests may still be waiting for the loop; running it first makes the
  // count below stable.
  vorntest::RunUntilIdle();
  korvane::IFuncFactory* f = funcpanels::Factory();
  const size_t before = funcpanels::LiveDialogs().size();
  std::vector<const void*> got;
  // The thread only collects the pointers, and the checks run after the join. The join also makes
  // the vector readable here without a lock.
  std::thread other([&] {
    got.push_back(f->CreateModifyParam(nullptr));
    got.push_back(f->GetDrawToolsDlg(nullptr));
    got.push_back(f->CreateLineTypeSel(nullptr));
    got.push_back(f->CreateIntervalStatistics(nullptr));
    got.push_back(f->CreateSelectionDate(nullptr));
    got.push_back(f->CreateSelectIcon(nullptr));
    got.push_back(f->CreateTextInput(nullptr));
    got.push_back(f->CreateDrawToolsSetting(nullptr));
    got.push_back(f->CreateGriperSetting(nullptr));
    got.push_back(f->CreateShapeManager(nullptr));
    got.push_back(f->CreateLinePreference(nullptr));
    got.push_back(f->CreateModifyPrice(nullptr));
  });
  other.join();
  for (const void* p : got) EXPECT_EQ(p, nullptr);
  EXPECT_EQ(funcpanels::LiveDialogs().size(), before);
  int refusals = 0;
  // Adds 1 for each line that contains the text, since the comparison yields a bool.
  for (const std::string& line : fptest::LogLines()) refusals += line.find("off the UI thread") != std::string::npos;
  // One refusal per slot called above; a new chart slot needs a call in the thread and a higher
  // number here.
  EXPECT_EQ(refusals, 12);
}

}  // namespace
