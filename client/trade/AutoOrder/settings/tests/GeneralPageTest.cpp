// The general settings page: its layout, every value loaded from and saved
// back to the product settings file, MainShell's options and ClientLink's
// blocks 3, 5 and 0, the number edits' ranges, the change markers, wheel
// scrolling with the navigation highlight, and the page drawn whole in the
// three languages.
#include <algorithm>
#include <cmath>

#include "SettingsFixture.h"
#include "platform/Profile.h"

namespace settings_test {
namespace {

using autoorder::CFCheckBoxCtrl;
using autoorder::CFComboBoxCtrl;
using autoorder::CFEditCtrl;
using autoorder::GeneralConfigCtrl;
using Shape = GeneralConfigCtrl::Shape;
using Store = GeneralConfigCtrl::Store;

std::wstring TextOf(VCPanel* edit) {
  wchar_t buffer[64] = {};
  edit->GetText(buffer, 64);
  return buffer;
}

// Copies the four bytes out, since offsets such as 65 are not aligned for an int32_t.
int32_t I32At(const std::string& bytes, int offset) {
  int32_t v = 0;
  std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

// The value a field shows, in its stored form.
int Shown(const GeneralConfigCtrl::Field& f) {
  // Reduced to 0 or 1, so both check shapes compare directly with the numbers GoldenBlock records.
  if (f.shape == Shape::kCheck || f.shape == Shape::kCheckIsOne)
    return static_cast<CFCheckBoxCtrl*>(f.control)->GetChecked() != 0;
  // An empty edit reads as 0 here, since wcstol finds no digits.
  if (f.shape == Shape::kNumber) return std::wcstol(TextOf(static_cast<CFEditCtrl*>(f.control)).c_str(), nullptr, 10);
  auto* combo = static_cast<CFComboBoxCtrl*>(f.control);
  // The stored value is the item's text, not its place in the list: a chosen "2400" gives 2400.
  // The shapes left over give the index.
  if (f.shape == Shape::kItemText) return std::wcstol(combo->GetCurText().c_str(), nullptr, 10);
  return combo->GetCurSel();
}

class AutoOrderSettingsPage : public SettingsFixture {
 protected:
  // A block 5 with the valid cycle switches' tail and the fields the page
  // does not show filled with a pattern.
  static std::vector<uint8_t> PatternBlock() {
    std::vector<uint8_t> block(154);
    // Seven is odd, so all 154 bytes differ, and none of them is zero: byte 0 is 3, and byte 37
    // wraps from 262 to 6. A byte moved or lost on the way back therefore shows, and the server
    // part counts as received.
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7 + 3);
    return block;
  }
  // Every quote field of the page given a valid value of its own.
  static std::vector<uint8_t> GoldenBlock(const GeneralConfigCtrl& page, std::map<int, int>* values) {
    // Starts from the pattern, so bytes without a field keep their filler, and records each
    // field's value by offset for the later comparison with Shown().
    std::vector<uint8_t> block = PatternBlock();
    int n = 0;
    for (const auto& f : page.Fields()) {
      if (f.store != Store::kQuote) continue;
      int v = 0;
      // n counts the quote fields alone. It alternates the checks and gives each number edit a
      // different value, so two fields swapped by mistake are noticed: the field at n = 4 would
      // hold 41 as a number and 0 as a check.
      switch (f.shape) {
        case Shape::kCheck: v = n % 2; break;
        case Shape::kCheckIsOne: v = 1; break;
        case Shape::kZeroOne: v = (n + 1) % 2; break;
        case Shape::kIndex: v = 1; break;
        case Shape::kItemText: v = 2400; break;
        case Shape::kNumber: v = 37 + n; break;
        default: break;
      }
      ++n;
      (*values)[f.offset] = v;
      // The field's width decides how much is written; four bytes into a one-byte field would run
      // over its neighbours.
      if (f.width == 4) std::memcpy(&block[size_t(f.offset)], &v, 4);
      else block[size_t(f.offset)] = uint8_t(v);
    }
    return block;
  }
  std::string Product(const std::string& key) {
    return platform::ProfileGetString(ProductFile(), "korvane", key, "<none>");
  }
  CFComboBoxCtrl* Combo(int id) { return Page()->ComboById(id); }
  CFCheckBoxCtrl* Check(Store store, int offset) { return static_cast<CFCheckBoxCtrl*>(Page()->ControlOf(store, offset)); }
  // Negative notches scroll down the page. The point is x 640, y 90 of the form.
  void Wheel(int notches) {
    // Over the page right of its controls (the macro grid keeps its own
    // wheel).
    vorntest::MouseWheel(win, 2 + 120 + 518, 30 + 60, notches);
    vorntest::RunUntilIdle();
  }
};

TEST_F(AutoOrderSettingsPage, SectionTopsFollowThePackagesAllExchangesBox) {
  struct Case {
    const char* package;
    bool allExchange;
  };
  for (const Case& c : {Case{"000100", false}, Case{"2001", true}}) {
    SCOPED_TRACE(c.package);
    link.SetPackageNo(c.package);
    link.SetAllExchange(c.allExchange);
    OpenWindow();
    // Packages beginning with 2 lose 41 of height above section 4. Sections 0 to 3 stay, section 4
    // goes from 1153 to 1112, and the content height from 3697 to 3656.
    const double shift = c.package[0] == '2' ? 41 : 0;
    const double tops[9] = {0, 224, 556, 752, 1153, 2190, 2416, 2806, 3197};
    for (int k = 0; k < 9; ++k) EXPECT_EQ(Page()->SectionTop(k), tops[k] - (k >= 4 ? shift : 0)) << k;
    EXPECT_EQ(Page()->GetContentHeight(), 3697 - shift);
    // The box exists even when hidden and still carries the value, which is what the close writes
    // to the product file.
    CFCheckBoxCtrl* box = Page()->AllExchangeBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->IsVisible(), !c.allExchange);
    EXPECT_EQ(box->GetChecked() != 0, c.allExchange);
    CloseWindow();
    EXPECT_EQ(Product("allexchange"), c.allExchange ? "1" : "0");
  }
}

// Loads a block with a known value in every quote field, checks what the controls show, then
// closes without touching anything. A field loaded or saved at the wrong offset or width breaks
// one of the two comparisons.
TEST_F(AutoOrderSettingsPage, AnUntouchedCloseSendsBlocksFiveAndThreeBackByteForByte) {
  // A first window to learn the page's fields, then the golden blocks.
  OpenWindow();
  std::map<int, int> values;
  // Built while the window is open, because the page and its field list go away with it.
  const std::vector<uint8_t> golden = GoldenBlock(*Page(), &values);
  CloseWindow();
  // The first window's close has already saved, so its calls are dropped; otherwise the counts of
  // one below would include them.
  link.ClearConfigCalls();
  shell.saves = 0;
  shell.setOptions.clear();
  GiveQuoteBlock(golden);
  const std::vector<uint8_t> tips = {1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0};
  GiveTips(tips);
  // Filler for the bytes the test does not set; only the search range at 88 and the check at 61
  // get values of their own.
  std::vector<uint8_t> trade(92, 0x11);
  const int32_t range = 6;
  std::memcpy(&trade[88], &range, 4);
  trade[61] = 1;
  GiveTradeBlock(trade);
  OpenWindow();
  for (const auto& f : Page()->Fields()) {
    if (f.store != Store::kQuote) continue;
    SCOPED_TRACE(f.offset);
    EXPECT_EQ(Shown(f), values[f.offset]);
  }
  for (int b = 0; b < 11; ++b) EXPECT_EQ(Check(Store::kTips, b)->GetChecked() != 0, tips[size_t(b)] != 0) << b;
  EXPECT_EQ(Combo(22)->GetCurSel(), 2) << "search range 6 is the third item";
  EXPECT_NE(Check(Store::kTrade, 61)->GetChecked(), 0);
  CloseWindow();
  ASSERT_EQ(Sent(5).size(), 1u);
  EXPECT_EQ(Sent(5)[0], std::string(golden.begin(), golden.end()));
  ASSERT_EQ(Sent(3).size(), 1u);
  EXPECT_EQ(Sent(3)[0], std::string(tips.begin(), tips.end()));
  EXPECT_TRUE(Sent(0).empty()) << "search range and click position unchanged";
  EXPECT_EQ(shell.saves, 1);
  // Options 3 and 5 are written even when untouched, in this order. Both are 0 because the shell
  // answers 0 for an option it does not hold.
  EXPECT_EQ(shell.setOptions, (std::vector<std::pair<int, int>>{{3, 0}, {5, 0}}));
}

// A search range from 2 to 7 counts as valid and leaves block 0 unsent; any other is replaced by
// 4, and the block goes out with that one change.
TEST_F(AutoOrderSettingsPage, BlockZeroGoesOnlyWhenItsSearchRangeIsNotOneOfTwoToSeven) {
  GiveQuoteBlock(PatternBlock());
  // Covers the whole valid range, then the values just outside it at 1 and 8, zero, and a negative
  // one.
  for (int stored : {2, 3, 4, 5, 6, 7, 0, 1, 8, -3}) {
    SCOPED_TRACE(stored);
    std::vector<uint8_t> trade(92);
    for (size_t i = 0; i < trade.size(); ++i) trade[i] = uint8_t(i);
    std::memcpy(&trade[88], &stored, 4);
    // The pattern would leave 61 here, which is neither 0 nor 1. Cleared, the check starts from a
    // plain value and the search range alone decides whether the block is sent.
    trade[61] = 0;
    GiveTradeBlock(trade);
    link.ClearConfigCalls();
    OpenWindow();
    CloseWindow();
    const bool valid = stored >= 2 && stored <= 7;
    ASSERT_EQ(Sent(0).size(), valid ? 0u : 1u);
    if (!valid) {
      EXPECT_EQ(I32At(Sent(0)[0], 88), 4);
      std::string expected(trade.begin(), trade.end());
      const int32_t four = 4;
      std::memcpy(&expected[88], &four, 4);
      EXPECT_EQ(Sent(0)[0], expected) << "every other byte as it was";
    }
  }
}

// The list's order is not the order of the ids: 2052 is item 0, 1028 item 1 and 1033 item 2. An
// unknown id or a missing key shows item 0 and is saved as 2052.
TEST_F(AutoOrderSettingsPage, TheLanguageListShowsTheStoredLanguageAndSavesItsId) {
  struct Case {
    const char* stored;  // nullptr: no key
    int item;
    const char* saved;
  };
  const Case cases[] = {{"1028", 1, "1028"}, {"1033", 2, "1033"}, {"2052", 0, "2052"}, {"7", 0, "2052"},
                        {nullptr, 0, "2052"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored != nullptr ? c.stored : "none");
    std::filesystem::remove(ProductFile());
    // Written by hand with a foreign key and a second section that has its own language key, so a
    // save that rewrites the file or ignores sections is caught.
    std::ofstream(ProductFile()) << "[korvane]\nother=keep me\n" << (c.stored ? std::string("language=") + c.stored : "")
                                 << "\ntopmode=2\n[another]\nlanguage=9\n";
    OpenWindow();
    EXPECT_EQ(Combo(0)->GetCurSel(), c.item);
    EXPECT_EQ(Combo(21)->GetCurSel(), 2);
    CloseWindow();
    EXPECT_EQ(Product("language"), c.saved);
    EXPECT_EQ(Product("topmode"), "2");
    EXPECT_EQ(Product("other"), "keep me");
    EXPECT_EQ(platform::ProfileGetString(ProductFile(), "another", "language", ""), "9");
  }
}

// With 1000 stored, no item is chosen, yet the close must send 1000 back and not the -1 of the
// selection or a zero.
TEST_F(AutoOrderSettingsPage, TheExtraCycleListKeepsAValueItDoesNotList) {
  struct Case {
    int32_t stored;
    int item;  // -1: none chosen
  };
  for (const Case& c : {Case{900, 3}, Case{0, 0}, Case{4800, 7}, Case{1000, -1}}) {
    SCOPED_TRACE(c.stored);
    std::vector<uint8_t> block = PatternBlock();
    std::memcpy(&block[65], &c.stored, 4);
    GiveQuoteBlock(block);
    link.ClearConfigCalls();
    OpenWindow();
    EXPECT_EQ(Combo(20)->GetCurSel(), c.item);
    if (c.item >= 0) {
      EXPECT_EQ(Combo(20)->GetCurText(), std::to_wstring(c.stored));
    }
    CloseWindow();
    ASSERT_EQ(Sent(5).size(), 1u);
    EXPECT_EQ(I32At(Sent(5)[0], 65), c.stored);
  }
}

// Shows the band ratio held to 1 to 100, the threshold capped at 1000 and the average cycle at
// 1440, and then that the values left in the edits are the ones sent.
TEST_F(AutoOrderSettingsPage, TheNumberEditsHoldTheirRangesAsTheTraderTypesAndWheels) {
  std::vector<uint8_t> block = PatternBlock();
  const int32_t band = 20, threshold = 1000, average = 5;
  std::memcpy(&block[20], &band, 4);
  std::memcpy(&block[24], &threshold, 4);
  std::memcpy(&block[56], &average, 4);
  GiveQuoteBlock(block);
  OpenWindow();
  CFEditCtrl* bandEdit = Page()->BandRatioEdit();
  EXPECT_EQ(TextOf(bandEdit), L"20");
  bandEdit->SetText(L"0");
  EXPECT_EQ(TextOf(bandEdit), L"1");
  bandEdit->SetText(L"");
  EXPECT_EQ(TextOf(bandEdit), L"1") << "emptied: its lower bound at once";
  // After the 1: 15, then 150 becomes 100 as the third digit arrives.
  bandEdit->SetFocus();
  // Puts the caret behind the 1, so the typed digits are appended to it.
  vorntest::KeyDown(win, 0x23);  // End
  vorntest::KeyUp(win, 0x23);
  vorntest::RunUntilIdle();
  std::wstring seen;
  for (const wchar_t* step : {L"5", L"0"}) {
    vorntest::TypeText(win, step);
    vorntest::RunUntilIdle();
    seen += TextOf(bandEdit) + L" ";
  }
  EXPECT_EQ(seen, L"15 100 ");
  // The wheel steps by one and stays in range.
  CFEditCtrl* thresholdEdit = Page()->ThresholdEdit();
  // The handler is called directly, with 120 for one turn up and -120 for one down. At 1000 the
  // turn up has no effect, and the turn down gives 999.
  Page()->OnEditMouseWheel(static_cast<VCBaseCtrl*>(thresholdEdit), 0, 120);
  EXPECT_EQ(TextOf(thresholdEdit), L"1000");
  Page()->OnEditMouseWheel(static_cast<VCBaseCtrl*>(thresholdEdit), 0, -120);
  EXPECT_EQ(TextOf(thresholdEdit), L"999");
  CFEditCtrl* averageEdit = Page()->AverageCycleEdit();
  averageEdit->SetText(L"2000");
  EXPECT_EQ(TextOf(averageEdit), L"1440");
  averageEdit->SetText(L"");
  EXPECT_EQ(TextOf(averageEdit), L"") << "an emptied average cycle stays empty";
  link.ClearConfigCalls();
  CloseWindow();
  ASSERT_EQ(Sent(5).size(), 1u);
  EXPECT_EQ(I32At(Sent(5)[0], 20), 100);
  EXPECT_EQ(I32At(Sent(5)[0], 24), 999);
  // The average cycle was left empty, and an empty edit is stored as 0.
  EXPECT_EQ(I32At(Sent(5)[0], 56), 0);
}

TEST_F(AutoOrderSettingsPage, ChangingTheLanguageShowsTheRestartMarkerAtOnceTheColourOptionNone) {
  GiveQuoteBlock(PatternBlock());
  shell.options[3] = 1;
  OpenWindow();
  EXPECT_EQ(Combo(10)->GetCurSel(), 1) << "option 3 loaded";
  for (int m = 0; m < 4; ++m) EXPECT_FALSE(Page()->Marker(m)) << "loading sets no marker";
  // Redraws, then looks for one pixel near the marker colour inside its rectangle. The fixed (122,
  // 30) shift holds only while the page is not scrolled, as it is throughout this test.
  const auto markerInk = [&]() {
    const D2D_RECT_F r = Page()->MarkerRect(0);  // page coordinates; the page is at (122, 30) of the form
    win->Redraw();
    const D3DCOLORVALUE colour = autoorder::MakeColorF(0xFC4A2D);
    for (int x = int(r.left); x < int(r.right); ++x)
      for (int y = int(r.top); y < int(r.bottom); ++y)
        if (vorntest::ColorNear(vorntest::Pixel(win, 2 + 120 + x, 30 + y), colour, 30)) return true;
    return false;
  };
  Combo(10)->SetCurSel(0);
  EXPECT_FALSE(Page()->Marker(0));
  EXPECT_FALSE(markerInk());
  Combo(0)->SetCurSel(2);
  EXPECT_TRUE(Page()->Marker(0));
  EXPECT_TRUE(markerInk());
  Shot(win, "marker");
  // Going back to the first language does not clear the marker; it records that a change was made,
  // not that the values differ.
  Combo(0)->SetCurSel(0);
  EXPECT_TRUE(Page()->Marker(0)) << "a marker stays for the page's life";
  // The search range has marker 3 to itself: marker 1 stays off.
  Combo(22)->SetCurSel(1);
  EXPECT_TRUE(Page()->Marker(3));
  EXPECT_FALSE(Page()->Marker(1));
  CloseWindow();
  // The colour option shows no marker but is still saved: the choice of item 0 reaches the shell
  // on closing.
  EXPECT_EQ(shell.options[3], 0);
}

TEST_F(AutoOrderSettingsPage, TheWheelScrollsWithinTheContentAndTheHighlightFollowsTheTopSection) {
  GiveQuoteBlock(PatternBlock());
  OpenWindow();
  // Moves the highlight alone, leaving the page at 0, so the turn up that follows can show the
  // highlight being worked out again even when nothing scrolls.
  Frame()->SetCurSel(1, 3);
  Wheel(1);
  EXPECT_EQ(PageY(), 0) << "already at the top";
  EXPECT_EQ(Lit(), std::make_pair(int64_t(0), int64_t(0))) << "the highlight still updated";
  for (int i = 0; i < 5; ++i) Wheel(-1);
  EXPECT_EQ(PageY(), -250) << "50 a turn";
  EXPECT_EQ(Frame()->ScrollView()->Position(), 250);
  // At 250 the view's top is past section 1's start at 224 and short of section 2's at 556.
  EXPECT_EQ(Lit(), std::make_pair(int64_t(0), int64_t(1)));
  // Into section 4's second panel (1153 + 551 = 1704 on): still section 4.
  Frame()->ShowPage(1, 1);
  for (int i = 0; i < 12; ++i) Wheel(-1);
  // ShowPage leaves the page at 5 - 1153 = -1148, and twelve turns of 50 bring it to -1748, which
  // is beyond 1704 but before section 5 at 2190.
  EXPECT_EQ(PageY(), 5 - 1153 - 600);
  EXPECT_EQ(Lit(), std::make_pair(int64_t(1), int64_t(1)));
  // At the bottom the page stops with its end at the view's end.
  for (int i = 0; i < 60; ++i) Wheel(-1);
  // The view is 478 high, so scrolling ends at 3219. Sixty turns could cover 3000, more than the
  // 1471 left, so the stop is really reached. Section 8 begins at 3197, hence the last item is
  // lit.
  EXPECT_EQ(PageY(), 478 - 3697);
  EXPECT_EQ(Lit(), std::make_pair(int64_t(1), int64_t(5)));
  EXPECT_TRUE(Page()->BandRatioEdit() != nullptr);
}

// Two ways of having no settings: ClientLink answers 0 for the block, or it answers with the
// server's part all zero. In both the page opens on zeros, and closing must not send them.
TEST_F(AutoOrderSettingsPage, ABlockClientLinkHasNotIsShownAsZerosAndNeverSent) {
  // No block 5 nor 0 at all: the fake answers 0 for both.
  link.ClearConfigCalls();
  OpenWindow();
  EXPECT_EQ(Combo(22)->GetCurSel(), 0);
  EXPECT_EQ(TextOf(Page()->ThresholdEdit()), L"1") << "a zero shown (and held in range)";
  CloseWindow();
  EXPECT_TRUE(Sent(5).empty());
  EXPECT_TRUE(Sent(0).empty()) << "its search range 0 would have been sent as 4";
  EXPECT_EQ(Sent(3).size(), 1u) << "the plug-in's own copy of block 3 goes every time";
  // ClientLink's answer before the settings service's first push: the
  // server's part all zero.
  GiveQuoteBlock(std::vector<uint8_t>(154, 0));
  link.ClearConfigCalls();
  OpenWindow();
  CloseWindow();
  EXPECT_TRUE(Sent(5).empty());
}

// The shipped ClientLink before the settings service's first push: its
// block calls answer from its own zeroed copies.
TEST_F(AutoOrderSettingsPage, WithTheRealClientLinkBeforeAnyPushAnUntouchedCloseSendsNoQuoteBlock) {
  korvane::IClientLink* real = LoadShippedClientLink();
  ASSERT_NE(real, nullptr);
  uint8_t quote[154] = {};
  ASSERT_EQ(real->GetConfigBlock(5, quote), 1) << "ClientLink answers for block 5 before any push";
  RecordingLink recording(real);
  // Replaces the fixture's fake before the window opens, so that the page's loading and saving
  // both go through the recorder to the real plug-in.
  autoorder::GetServices().clientLink = &recording;
  OpenWindow();
  EXPECT_EQ(Combo(22)->GetCurSel(), 0) << "ClientLink's own search range, 4";
  CloseWindow();
  // Compares the whole list, so a second send of block 3 would fail as well.
  EXPECT_EQ(recording.sent, std::vector<int>{3}) << "block 3 only: 5 never arrived, 0 unchanged";
  // The recorder is a local and ends with this body, while TearDown runs afterwards; the services
  // must not be left pointing at it.
  autoorder::GetServices().clientLink = link.Api();
}

// Draws each of the nine sections in each language and looks for text that is shortened, cut or
// drawn over other text. The language changes only while no window is open.
TEST_F(AutoOrderSettingsPage, EveryTextIsWholeAndNothingOverlapsInTheThreeLanguages) {
  GiveQuoteBlock(PatternBlock());
  for (int language : {2052, 1028, 1033}) {
    SCOPED_TRACE(language);
    UseLanguage(language);
    OpenWindow();
    // The mouse wheel's list: zoom (our text 1089), switch contract (607).
    const int wheel = Combo(4)->GetCurSel();
    for (int item : {0, 1}) {
      Combo(4)->SetCurSel(item);
      EXPECT_EQ(Combo(4)->GetCurText(), autoorder::GetLangText(item == 0 ? 1089 : 607));
      EXPECT_FALSE(Combo(4)->GetCurText().empty());
    }
    Combo(4)->SetCurSel(wheel);
    for (int k = 0; k < 9; ++k) {
      SCOPED_TRACE(k);
      // Sections 0 to 2 are group 0 and sections 3 to 8 are group 1: k = 5 asks for group 1, index
      // 2.
      Frame()->ShowPage(k < 3 ? 0 : 1, k < 3 ? k : k - 3);
      // Rows the view cuts at its own top or bottom edge are scrolled, not cut.
      std::vector<platform::gfx::CutTextRun> cut;
      for (const auto& run : vorntest::CutTextsOfFullDraw(win)) {
        // The view runs from 30 to 508 on the form; half a pixel is allowed for rounding at each
        // edge.
        const bool atViewEdge = run.shown.top <= 30.5f || run.shown.bottom >= 507.5f;
        const bool acrossWidth = run.ink.left < run.shown.left - 0.5f || run.ink.right > run.shown.right + 0.5f;
        // Shortened text and text cut at its sides count everywhere. Text cut only in height
        // counts just when it lies away from the view's edges.
        if (run.ellipsized || acrossWidth || !atViewEdge) cut.push_back(run);
      }
      EXPECT_TRUE(cut.empty()) << vorntest::DescribeCutTexts(cut);
      const std::string overlaps = vorntest::OverlappingTextRuns(vorntest::TextRunsOfFullDraw(win));
      EXPECT_TRUE(overlaps.empty()) << overlaps;
      Shot(win, std::to_string(language) + "-section" + std::to_string(k));
    }
    CloseWindow();
  }
}

}  // namespace
}  // namespace settings_test
