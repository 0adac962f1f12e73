// The quantity prompt of position-line stops, run modally over a shown
// owner while queued steps press, type and turn the wheel inside its run;
// and the line-order records' layout as QuoteBoard's chart fills them.
#include <cstddef>

#include "DrawLineQtyModalWin.h"
#include "LineOrderFixture.h"
#include "ModalSteps.h"
#include "PluginFixture.h"
#include "korvane/AutoOrderApi.h"

namespace autoorder_line_test {
namespace {

using autoorder::DrawLineQtyModalWin;
using AutoOrderLineQtyPrompt = LineOrderFixture;

// The buffer is zeroed and the limit is one below its 64 elements, which leaves a terminator at
// the end of even the longest text.
std::wstring EditText(const VCEdit* edit) {
  wchar_t text[64] = {};
  edit->GetText(text, 63);
  return text;
}

// What one run leaves for the assertions. qtyShown gains an entry at each look, while info, hint
// and title keep only what the last look read.
struct PromptRun {
  int result = 0;
  std::vector<std::wstring> qtyShown;  // the edit's text at each look
  std::wstring info, hint, title;
  bool stillOpen = false;
};

// Runs the prompt with steps given the running prompt.
PromptRun RunPrompt(VLForm* owner, int maximum, bool lossKind, bool lossSide,
                    std::vector<std::function<void(DrawLineQtyModalWin*, PromptRun&)>> steps) {
  PromptRun run;
  autoorder_controls_test::ModalSteps driver(true);
  for (auto& step : steps) {
    // The closure outlives this loop turn, so it copies step. It may hold run by reference because
    // the prompt has closed before RunPrompt returns.
    driver.Then([&run, step] {
      DrawLineQtyModalWin* prompt = DrawLineQtyModalWin::Running();
      // A failed assertion leaves only this lambda, so the step is skipped but the run goes on.
      ASSERT_NE(prompt, nullptr);
      step(prompt, run);
    });
  }
  // The steps have to be queued before this call, which blocks until the prompt closes. The last
  // step must therefore close it, by an accepted Ok, a Cancel or the close message.
  run.result = autoorder::AskLineQty(owner, maximum, lossKind, lossSide);
  return run;
}

auto Look = [](DrawLineQtyModalWin* p, PromptRun& run) {
  run.qtyShown.push_back(EditText(p->Ui().qty));
  run.info = p->Ui().info->GetText();
  run.hint = p->Ui().hint->GetText();
  run.title = p->GetTitleCtrl()->GetTitle();
};
// Only the pointer is captured. That suits the string literals passed here, which live as long as
// the program; a temporary's buffer would be gone when the step runs.
auto Typed = [](const wchar_t* text) {
  return [text](DrawLineQtyModalWin* p, PromptRun&) { p->Ui().qty->SetText(text); };
};
// Calls the click handler directly, without the pointer. After a refused quantity the prompt is
// still running, so the next step finds it.
auto Ok = [](DrawLineQtyModalWin* p, PromptRun&) { p->OnClick(p->Ui().ok); };
auto Cancel = [](DrawLineQtyModalWin* p, PromptRun&) { p->OnClick(p->Ui().cancel); };
// 120 is one wheel notch: a positive delta raises the quantity by one, a negative one lowers it.
auto Wheel = [](short delta) {
  return [delta](DrawLineQtyModalWin* p, PromptRun&) { p->OnQtyWheel(delta); };
};

// With a maximum of 7, typing 8 brings text 136 and typing 0 brings text 123, both leaving the
// prompt open; 5 is then accepted and returned.
TEST_F(AutoOrderLineQtyPrompt, TheMaximumIsTheDefaultAndOutOfRangeQuantitiesKeepItOpen) {
  const PromptRun run = RunPrompt(form, 7, true, true,
                                  {Look, Typed(L"8"), Ok, Look, Typed(L"0"), Ok, Look, Typed(L"5"), Ok});
  EXPECT_EQ(run.result, 5);
  // A refused entry stays in the edit as typed and is not put back to the maximum.
  EXPECT_EQ(run.qtyShown, (std::vector<std::wstring>{L"7", L"8", L"0"}));
  EXPECT_EQ(Boxes(), (std::vector<std::wstring>{Text(136), Text(123)}));
  EXPECT_EQ(run.title, Text(83));
  EXPECT_EQ(DrawLineQtyModalWin::Running(), nullptr);
  vorntest::RunUntilIdle();
}

// From 3 a notch up stays at 3, one down gives 2 and three more stop at 1. Text that is no number
// becomes 1 whichever way the wheel turns, and four notches up from there stop at 3.
TEST_F(AutoOrderLineQtyPrompt, TheWheelStaysWithinOneAndTheMaximum) {
  const PromptRun run = RunPrompt(form, 3, false, false,
                                  {Wheel(120), Look, Wheel(-120), Look, Wheel(-120), Wheel(-120), Wheel(-120), Look,
                                   Typed(L"abc"), Wheel(120), Look, Typed(L"abc"), Wheel(-120), Look, Wheel(120),
                                   Wheel(120), Wheel(120), Wheel(120), Look, Cancel});
  EXPECT_EQ(run.qtyShown, (std::vector<std::wstring>{L"3", L"2", L"1", L"1", L"1", L"3"}));
  EXPECT_EQ(run.result, -1);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(AutoOrderLineQtyPrompt, TheHintNamesAStopOnTheUnexpectedSide) {
  struct Row {
    bool lossKind, lossSide;
    unsigned hint, kind;
  };
  // A hint appears only when the two flags differ: 140 for a loss kind off the loss side, 141 for
  // the reverse. The kind text, 84 or 85, follows lossKind alone.
  for (const Row& r : std::vector<Row>{{true, false, 140, 84}, {false, true, 141, 85}, {true, true, 0, 84},
                                       {false, false, 0, 85}}) {
    SCOPED_TRACE(std::to_string(r.lossKind) + std::to_string(r.lossSide));
    const PromptRun run = RunPrompt(form, 12, r.lossKind, r.lossSide, {Look, Cancel});
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.hint, r.hint != 0 ? std::wstring(Text(r.hint)) : L"");
    // The shipped wording with its two conversions filled by hand.
    std::wstring expected = Text(142);
    const std::size_t d = expected.find(L"%d");
    ASSERT_NE(d, std::wstring::npos);
    expected.replace(d, 2, L"12");
    const std::size_t t = expected.find(L"%s");
    // The number has to come before the kind in the text, the one order in which the prompt fills
    // the conversions.
    ASSERT_GT(t, d);
    expected.replace(t, 2, Text(r.kind));
    EXPECT_EQ(run.info, expected);
    EXPECT_NE(run.info.find(L"12"), std::wstring::npos);
  }
}

// Text 142 as a format: only "%d %s" in this order is filled.
TEST_F(AutoOrderLineQtyPrompt, TheKindTextFillsOnlyAnIntegerThenATextFormat) {
  // The pack is registered by address, so it has to live through all the runs below and be
  // replaced before this function ends.
  aotest::MapLangPack texts;
  texts.texts = {{84, L"SL"}, {85, L"TP"}};
  autoorder::SetLangPack(&texts);
  struct Row {
    std::wstring format, shown;
  };
  // A format that starts with %s is shown untouched, and conversions after the first two stay
  // literal. The last row is cut at 100 characters, so its number never appears.
  for (const Row& r : std::vector<Row>{{L"max %d %s", L"max 4 SL"},
                                       {L"%s %d", L"%s %d"},
                                       {L"%d %s %s %n", L"4 SL %s %n"},
                                       {std::wstring(120, L'x') + L"%d", std::wstring(100, L'x')}}) {
    SCOPED_TRACE(autoorder::WStringToUtf8(r.format));
    // Changing the map is enough, since each run looks text 142 up again.
    texts.texts[142] = r.format;
    const PromptRun run = RunPrompt(form, 4, true, true, {Look, Cancel});
    EXPECT_EQ(run.info, r.shown);
  }
  // Puts the fixture's pack back before the local one is destroyed; otherwise later lookups would
  // follow a dangling pointer.
  autoorder::SetLangPack(lang.get());
}

// Being closed by message gives the same -1 as Cancel, so a caller cannot tell the two apart.
TEST_F(AutoOrderLineQtyPrompt, MessageOneThousandThirtyFourClosesIt) {
  const PromptRun run = RunPrompt(form, 2, true, false, {[](DrawLineQtyModalWin* p, PromptRun&) {
                                    p->PostUserMsg(autoorder::kLineQtyMsgClose, 0, 0);
                                  }});
  EXPECT_EQ(run.result, -1);
  EXPECT_EQ(autoorder::AskLineQty(nullptr, 2, true, false), -1);  // no owner: nothing shown
}

TEST_F(AutoOrderLineQtyPrompt, ThePromptAsDrawn) {
  // The size and glyph are checked inside a step because the window exists only while the prompt
  // runs.
  const PromptRun run = RunPrompt(form, 9, true, false, {[this](DrawLineQtyModalWin* p, PromptRun&) {
                                    unsigned w = 0, h = 0;
                                    p->GetSize(w, h);
                                    EXPECT_EQ(w, 400u);
                                    EXPECT_EQ(h, 145u);
                                    EXPECT_EQ(p->GetTitleCtrl()->GetIconGlyph(), wchar_t(0xE608));
                                    Shot(p, "prompt");
                                  },
                                  Cancel});
  EXPECT_EQ(run.result, -1);
}

// ---- The records ----

template <class T>
T LineAt(const void* record, std::size_t offset) {
  // Copying the bytes avoids the alignment and aliasing trouble of a cast pointer. The caller must
  // keep offset plus the size of T within the record.
  T v{};
  std::memcpy(&v, static_cast<const char*>(record) + offset, sizeof v);
  return v;
}

// Neighbouring fields get different values, so two swapped fields of the same type would be
// noticed.
TEST(AutoOrderLineRecords, TheFieldsLieAtTheirOffsets) {
  korvane::TLineOrderReq order{};
  std::strcpy(order.ContractNo, "SHFE|F|CU|2309");
  order.LinePrice = 68010;
  order.LastPrice = 68000;
  order.SellRefPrice = 67990;
  order.BuyRefPrice = 68020;
  std::strcpy(order.UserNo, "10001");
  std::strcpy(order.Sign, "S1");
  order.LongQty = 3;
  order.ShortQty = 4;
  order.HedgeLongQty = 5;
  order.HedgeShortQty = 6;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&order)), "SHFE|F|CU|2309");
  EXPECT_EQ(LineAt<double>(&order, 104), 68010);
  EXPECT_EQ(LineAt<double>(&order, 112), 68000);
  EXPECT_EQ(LineAt<double>(&order, 120), 67990);
  EXPECT_EQ(LineAt<double>(&order, 128), 68020);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&order) + 136), "10001");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&order) + 157), "S1");
  // The four quantities lie at 180, 184, 188 and 192 and were set to 3, 4, 5 and 6, hence 3 + i.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(LineAt<std::int32_t>(&order, 180 + 4 * std::size_t(i)), 3 + i);
  EXPECT_EQ(sizeof order, 200u);

  korvane::TLineOpReq op{};
  std::strcpy(op.UserNo, "10001");
  std::strcpy(op.Sign, "S1");
  std::strcpy(op.ContractNo, "SHFE|F|CU|2309");
  op.Direct = 'B';
  op.Hedge = 'T';
  op.LinePrice = 67500;
  op.LastPrice = 68000;
  op.AvgPrice = 67800;
  op.PositionQty = 9;
  const auto* bytes = reinterpret_cast<const char*>(&op);
  // The user number takes 21 bytes and the sign another 21, which puts the contract at 42. Its 101
  // bytes end just before the direction at 143.
  EXPECT_EQ(std::string(bytes + 21), "S1");
  EXPECT_EQ(std::string(bytes + 42), "SHFE|F|CU|2309");
  EXPECT_EQ(bytes[143], 'B');
  EXPECT_EQ(bytes[144], 'T');
  EXPECT_EQ(LineAt<double>(&op, 152), 67500);
  EXPECT_EQ(LineAt<double>(&op, 160), 68000);
  EXPECT_EQ(LineAt<double>(&op, 168), 67800);
  EXPECT_EQ(LineAt<std::int32_t>(&op, 176), 9);
  // The last integer ends at 180 and nothing follows. Natural alignment of the doubles would round
  // the size up to 184, so the size is checked as well as the offsets.
  EXPECT_EQ(sizeof op, 180u);
}

}  // namespace
}  // namespace autoorder_line_test
