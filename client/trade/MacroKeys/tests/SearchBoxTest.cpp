// The status-bar search box drawn under the window layer: its tip text,
// typing, the popup list with its scroll thumb and keys, picking, the clear
// icon, the main-contract marker and the dark skin. Pictures are saved
// under the test binary folder's shots/ for a look.
#include <cstring>
#include <filesystem>

#include "MacroKeysFixture.h"
#include "TestForms.h"
#include "platform/Codepage.h"

namespace macrotest {
namespace {

using macrokeys::SearchBoxProbe;

class SearchBoxTest : public MacroKeysTest {
 protected:
  void StartWith(int language, const std::string& lines) {
    Write("config/MacroKeys.Line.pub", lines);
    AddMarkets();
    SetSearchRange(5);
    Start(language);
    QuoteReady();
  }
  void ClickEdit() {
    vorntest::MouseMove(mainForm_, 600, 570);
    vorntest::MouseDown(mainForm_, 600, 570);
    vorntest::MouseUp(mainForm_, 600, 570);
    Pump();
  }
  void Type(const std::wstring& text) {
    vorntest::TypeText(mainForm_, text);
    Pump();
  }
  void Key(unsigned vkey) {
    vorntest::KeyDown(mainForm_, vkey);
    vorntest::KeyUp(mainForm_, vkey);
    Pump();
  }
  std::wstring Text() { return SearchBoxProbe::Edit(Box())->Text(); }
  bool PopupShown() { return SearchBoxProbe::Popup(Box())->IsShow() != 0; }
  macrokeys::TListCtrl* List() { return SearchBoxProbe::List(Box()); }
  void Shot(VLForm* form, const std::string& name) {
    const std::string dir = std::string(KORVANE_TEST_BINARY_DIR) + "/shots";
    std::filesystem::create_directories(dir);
    vorntest::BackBuffer(form)->SavePng(dir + "/" + name + ".png");
  }
  bool Drew(VLForm* form, const std::wstring& text) {
    for (const auto& run : vorntest::TextRunsOfFullDraw(form))
      if (run.text.find(text) != std::wstring::npos) return true;
    return false;
  }
  static std::string Many(int n) {
    std::string lines;
    for (int i = 0; i < n; ++i) {
      char key[8];
      std::snprintf(key, sizeof key, "Q%02d", i);
      lines += Line({key, "n", "t", "", "", "Name " + std::to_string(i), "Tag", "2"});
    }
    return lines;
  }
};

TEST_F(SearchBoxTest, TheEmptyUnfocusedBoxShowsItsTipInTheLanguage) {
  struct Case {
    int language;
    std::wstring tip;
  } cases[] = {{1033, L"Search"}, {2052, L"请输入内容"}, {1028, L"请输入内容"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    if (Box() != nullptr) {
      macrokeys::StopMacroKeys();
      mainForm_->DelInline(Box());
      delete Box();
      macrokeys::ResetForTest();
      macrokeys::SetHostFolder(folder_);
    }
    Start(c.language);
    EXPECT_TRUE(Drew(mainForm_, c.tip));
    Shot(mainForm_, "tip-" + std::to_string(c.language));
  }
  EXPECT_TRUE(vorntest::CutTextsOfFullDraw(mainForm_).empty()) << vorntest::DescribeCutTexts(
      vorntest::CutTextsOfFullDraw(mainForm_));
}

TEST_F(SearchBoxTest, TypingIsUpperCaseWithoutSpacesAndPasteAtMostTwentyFiveCharacters) {
  StartWith(1033, Many(3));
  ClickEdit();
  Type(L"cu 23");
  EXPECT_EQ(Text(), L"CU23");
  EXPECT_TRUE(PopupShown());
  ASSERT_EQ(SearchBoxProbe::Rows(List()), 3);  // two futures and an option
  Shot(mainForm_, "typed-cu23");
  Shot(SearchBoxProbe::Popup(Box()), "popup-cu23");
  // Ctrl+V does nothing, with a text on the clipboard.
  platform::window::SetClipboardText(L"AG2312");
  vorntest::KeyDown(mainForm_, 0x11);
  Key('V');
  vorntest::KeyUp(mainForm_, 0x11);
  EXPECT_EQ(Text(), L"CU23");
  // The same keys do paste into an edit that allows it.
  SearchBoxProbe::Edit(Box())->SetPasteEnable(1);
  vorntest::KeyDown(mainForm_, 0x11);
  Key('V');
  vorntest::KeyUp(mainForm_, 0x11);
  EXPECT_EQ(Text(), L"CU23AG2312");
  SearchBoxProbe::Edit(Box())->SetPasteEnable(0);
  SearchBoxProbe::Edit(Box())->SetText(L"CU23");
  Type(std::wstring(40, L'x'));
  EXPECT_EQ(Text().size(), 25u);
}

TEST_F(SearchBoxTest, ThirteenChineseCharactersCountAsAnEmptyText) {
  StartWith(2052, Many(3));
  ClickEdit();
  Type(L"铜铜铜铜铜铜铜铜铜铜铜铜");
  EXPECT_TRUE(PopupShown());
  Type(L"铜");
  EXPECT_EQ(Text().size(), 13u);
  EXPECT_FALSE(PopupShown());
}

TEST_F(SearchBoxTest, ThirtyResultsGiveTheThumbLengthAndDownFromRowNineScrollsOneRow) {
  StartWith(1033, Many(30));
  ClickEdit();
  Type(L"Q");
  ASSERT_EQ(SearchBoxProbe::Rows(List()), 30);
  ASSERT_TRUE(SearchBoxProbe::ScrollBar(List()));
  const float fw = List()->GetFrameWeight();
  EXPECT_EQ(SearchBoxProbe::ThumbLength(List()), std::floor(std::max(10.0, 10 / 30.0001 * (252 - 2 * fw))));
  EXPECT_EQ(List()->Selection(), 0);
  for (int i = 0; i < 9; ++i) Key(40);
  EXPECT_EQ(List()->Selection(), 9);
  EXPECT_EQ(SearchBoxProbe::TopRow(List()), 0);
  Key(40);
  EXPECT_EQ(List()->Selection(), 10);
  EXPECT_EQ(SearchBoxProbe::TopRow(List()), 1);
  Shot(SearchBoxProbe::Popup(Box()), "popup-scrolled");
  Key(38);
  EXPECT_EQ(List()->Selection(), 9);
  // Enter runs the selected row and closes the list.
  Key(13);
  EXPECT_FALSE(PopupShown());
  ASSERT_EQ(shell_.sent.size(), 1u);
  EXPECT_EQ(shell_.sent[0].text, "Key=Q09;Type=Kline;Descripte=Name 9");
  EXPECT_EQ(Text(), L"");
}

TEST_F(SearchBoxTest, TheWheelOverTheEditAndADoubleClickOnARowWorkTheList) {
  StartWith(1033, Many(30));
  ClickEdit();
  Type(L"Q");
  ASSERT_TRUE(SearchBoxProbe::ScrollBar(List()));
  vorntest::MouseWheel(mainForm_, 600, 570, -1);
  Pump();
  EXPECT_EQ(SearchBoxProbe::TopRow(List()), 1);
  vorntest::MouseWheel(mainForm_, 600, 570, 1);
  vorntest::MouseWheel(mainForm_, 600, 570, 1);
  Pump();
  EXPECT_EQ(SearchBoxProbe::TopRow(List()), 0);
  // A double click on the third row runs it.
  VLForm* popup = SearchBoxProbe::Popup(Box());
  vorntest::MouseMove(popup, 100, 2 * 25 + 12);
  vorntest::MouseDown(popup, 100, 2 * 25 + 12, 1, 1);
  vorntest::MouseUp(popup, 100, 2 * 25 + 12);
  vorntest::MouseDown(popup, 100, 2 * 25 + 12, 1, 2);
  vorntest::MouseUp(popup, 100, 2 * 25 + 12);
  Pump();
  ASSERT_EQ(shell_.sent.size(), 1u);
  EXPECT_EQ(shell_.sent[0].text, "Key=Q02;Type=Kline;Descripte=Name 2");
  EXPECT_FALSE(PopupShown());
}

TEST_F(SearchBoxTest, EnterWithoutHitsClosesAndSendsNothingAndTheClearIconEmptiesTheBox) {
  StartWith(1033, Many(3));
  ClickEdit();
  Type(L"ZZZ");
  EXPECT_TRUE(PopupShown());
  EXPECT_EQ(SearchBoxProbe::Rows(List()), 0);
  Key(13);
  EXPECT_FALSE(PopupShown());
  EXPECT_TRUE(shell_.sent.empty());
  Type(L"Q0");
  ASSERT_TRUE(PopupShown());
  const D2D_RECT_F clear = SearchBoxProbe::ClearRect(Box());
  const int x = 560 + static_cast<int>((clear.left + clear.right) / 2), y = 560 + 10;
  vorntest::MouseMove(mainForm_, x, y);
  vorntest::MouseDown(mainForm_, x, y);
  vorntest::MouseUp(mainForm_, x, y);
  Pump();
  EXPECT_EQ(Text(), L"");
  EXPECT_FALSE(PopupShown());
  EXPECT_TRUE(SearchBoxProbe::Edit(Box())->IsFocus());
  EXPECT_TRUE(shell_.sent.empty());
}

TEST_F(SearchBoxTest, AMainFuturesContractShowsTheMarkerAndAnOptionNever) {
  StartWith(2052, "");
  ClickEdit();
  Type(L"CU");
  ASSERT_GE(SearchBoxProbe::Rows(List()), 3);
  const auto& rows = SearchBoxProbe::State(Box()).results;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    SCOPED_TRACE(rows[static_cast<std::size_t>(i)].ContractId);
    EXPECT_EQ(SearchBoxProbe::MainMarker(List(), i),
              std::string(rows[static_cast<std::size_t>(i)].ContractId) == "SHFE|F|CU|2309");
  }
  Shot(SearchBoxProbe::Popup(Box()), "popup-contracts");
  EXPECT_TRUE(Drew(SearchBoxProbe::Popup(Box()), L"铜"));
  EXPECT_TRUE(Drew(SearchBoxProbe::Popup(Box()), L"M"));
  const auto cut = vorntest::CutTextsOfFullDraw(SearchBoxProbe::Popup(Box()));
  EXPECT_TRUE(cut.empty()) << vorntest::DescribeCutTexts(cut);
}

TEST_F(SearchBoxTest, ACommandFromQuoteFramesWithATextFocusesTheEdit) {
  StartWith(2052, "");
  struct Case {
    const char* sender;
    const char* text;
    bool focus;
  } cases[] = {{"QuoteFrames", "", false}, {"QuoteBoard", "A", false}, {"QuoteFrames", "A", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sender) + "/" + c.text);
    shell_.bus.Send(1, nullptr, c.sender, "OnKeyDown", c.text);
    Pump();
    EXPECT_EQ(SearchBoxProbe::Edit(Box())->IsFocus() != 0, c.focus);
  }
}

TEST_F(SearchBoxTest, FrameEventOneGivesTheDarkColours) {
  StartWith(2052, "");
  const uint32_t light = vorntest::Pixel(mainForm_, 560 + 60, 560 + 1);
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(mainForm_, 562, 578), macrokeys::MakeColourTable(0).entry[0]))
      << vorntest::Describe(vorntest::Pixel(mainForm_, 562, 578));
  shell_.skin = 1;
  for (korvane::IFrameEvent* sink : shell_.sinks) sink->OnFrameEvent(korvane::kFrameEventSkin, 0, 0);
  Pump();
  mainForm_->Redraw();
  Pump();
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(mainForm_, 562, 578), macrokeys::MakeColourTable(1).entry[0]))
      << vorntest::Describe(vorntest::Pixel(mainForm_, 562, 578));
  EXPECT_NE(vorntest::Pixel(mainForm_, 560 + 60, 560 + 1), light);
  Shot(mainForm_, "dark");
}

}  // namespace
}  // namespace macrotest
