// The trade views' tables: language texts and code tables, the colour
// table, amounts, the list-style file and the factory's answers.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "DataView.h"
#include "DisplayLang.h"
#include "Factory.h"
#include "FilterList.h"
#include "Format.h"
#include "Globals.h"
#include "GridCtrl.h"
#include "GridFilter.h"
#include "Startup.h"
#include "TradeViewsFixture.h"
#include "korvane/VornCtrl.h"

namespace tvtest {
namespace {

using tradeviews::GetDisplayLang;

// Adds nothing to the base fixture. The members used below, such as shell_, link_, mainForm_ and
// folder_, and helpers like Start() and WriteFile() are all inherited.
class TablesTest : public TradeViewsTest {};

// Looks texts up in both directions. Section names must match in case, and an unknown section or
// code gives an empty text, not an error.
TEST_F(TablesTest, TextsAreNumberedBySectionAndCode) {
  Start();
  const auto& lang = GetDisplayLang();
  // got is filled while the array is built, so every lookup has run before the first comparison.
  struct Case {
    std::wstring got, want;
  };
  // The near misses matter most here. Hedge code 'T' has its own text #561 only for the exact
  // exchange CFFEX, so CFFEXX gets #557 just as SHFE does. Spread state 14 gives #974 although its
  // neighbours 13 and 15 give #547 and #549. Order state '2' depends on the second argument: 'P'
  // gives #566 and 'L' gives #565.
  const Case cases[] = {
      {lang.GetText(L"SelfDefine", 120), L"#621"},
      {lang.GetText(L"selfdefine", 120), L""},
      {lang.GetText(L"TotalInfo", 3), L"#24"},
      {lang.GetText(L"DetailInfo", 3), L"#24"},
      {lang.GetText(L"StoplossParam", 1), L"#605"},
      {lang.GetText(L"Nothing", 1), L""},
      {lang.HedgeText("CFFEX", "T"), L"#561"},
      {lang.HedgeText("CFFEXX", "T"), L"#557"},
      {lang.HedgeText("SHFE", "T"), L"#557"},
      {lang.HedgeText("CFFEX", "B"), L"#558"},
      {lang.HedgeText("SHFE", "Z"), L""},
      {lang.OrderStateText('2', 'P'), L"#566"},
      {lang.OrderStateText('2', 'L'), L"#565"},
      {lang.OrderStateText('?', 'L'), L""},
      {lang.SpreadStateText(14), L"#974"},
      {lang.SpreadStateText(13), L"#547"},
      {lang.SpreadStateText(15), L"#549"},
      {lang.TriggerTypeText(4), L"#534"},
      {lang.TriggerTypeText(5), L"#534"},
      {lang.TriggerTypeText(6), L"#505"},
      {lang.OffsetText('X'), L"#505"},
      {lang.OrderWayText('I'), L"API"},
      {lang.OrderWayText('E'), L"Tolvex"},
      {lang.OrderWayText('O'), L"#257"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
  // Parsing is not the inverse of OrderStateText: #566 came from state '2' above but parses to
  // 'N'. A flag text that is not in the table parses to 'U'.
  EXPECT_EQ(lang.ParseStateText(L"#566"), 'N');
  EXPECT_EQ(lang.ParseStateText(L"#576"), 'C');
  EXPECT_EQ(lang.ParseFlagText(L"#219"), 'J');
  EXPECT_EQ(lang.ParseFlagText(L"nothing"), 'U');
  EXPECT_EQ(lang.ParsePosText(L"#690"), 'T');
  char out[260];
  // The copy is all or nothing. Start 11 plus length 8 needs 19 characters and this text has 14,
  // so the result is empty instead of "09:". The full time stamp below has exactly 19 and passes.
  tradeviews::CopySubText("2023-06-01 09:", 11, 8, out);
  EXPECT_STREQ(out, "");
  tradeviews::CopySubText("2023-06-01 09:30:01", 11, 8, out);
  EXPECT_STREQ(out, "09:30:01");
}

TEST_F(TablesTest, ColoursComeByIdSkinAndTheRiseFallSwap) {
  Start();
  // Scales the colour channels back to 0..255 and rounds them, so they compare as whole numbers.
  // Alpha is cut off, not rounded: anything from 0 up to just under 1 reads as 0.
  auto rgb = [](const tradeviews::Rgba& c) {
    return std::vector<int>{int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255)),
                            int(c.a)};
  };
  using V = std::vector<int>;
  EXPECT_EQ(rgb(tradeviews::GetThemeColor(0, false)), (V{250, 250, 250, 1}));
  // Ids 31 and -1 fall outside the table and give all zeros. The alpha of 0 tells this answer from
  // an opaque black.
  EXPECT_EQ(rgb(tradeviews::GetThemeColor(31, false)), (V{0, 0, 0, 0}));
  EXPECT_EQ(rgb(tradeviews::GetThemeColor(-1, false)), (V{0, 0, 0, 0}));
  shell_.option3 = 1;  // rise and fall exchanged: only 4 and 5 swap
  EXPECT_EQ(rgb(tradeviews::GetThemeColor(4, false)), (V{44, 154, 77, 1}));
  EXPECT_EQ(rgb(tradeviews::GetThemeColor(5, false)), (V{255, 117, 105, 1}));
  EXPECT_EQ(rgb(tradeviews::GetThemeColor(6, false)), (V{51, 51, 51, 1}));
  shell_.option3 = 0;
  // skinId, like option3 above, changes after Start() and must count from the next call on, so a
  // lookup may not keep the values seen at start-up.
  shell_.skinId = 1;
  EXPECT_EQ(rgb(tradeviews::GetThemeColor(0, false)), (V{8, 8, 8, 1}));
  EXPECT_EQ(rgb(tradeviews::GetThemeColor(0, true)), (V{250, 250, 250, 1}));  // keep-light: column 0
  shell_.skinId = 2;
  EXPECT_EQ(rgb(tradeviews::GetThemeColor(0, true)), (V{8, 8, 8, 1}));  // skin 2 reads column 1
}

TEST_F(TablesTest, AmountsHaveTwoDecimalsAndThousandsSeparators) {
  // 999.999 shows that rounding comes before grouping: it becomes 1000.00 first and then gains its
  // separator. The tiny 0.0000001 rounds to plain zero.
  const std::pair<double, std::wstring> cases[] = {
      {1234567.891, L"1,234,567.89"}, {0, L"0.00"},          {-1234.5, L"-1,234.50"},
      {999.999, L"1,000.00"},         {0.0000001, L"0.00"},  {100, L"100.00"},
  };
  wchar_t out[260];
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(tradeviews::FormatAmount(value, out), 0);
    EXPECT_EQ(std::wstring(out), text) << value;
  }
  // An amount this large leaves the grouped form and is written with an exponent and six decimals.
  tradeviews::FormatAmount(2e21, out);
  EXPECT_EQ(std::wstring(out), L"2.000000e+21");
}

TEST_F(TablesTest, SplittingKeepsEmptyParts) {
  // The same vector is passed to all three calls and must end with 4, 3 and 1 parts, so each split
  // has to replace the old contents and not append to them.
  std::vector<std::string> parts;
  tradeviews::SplitAtBars("SHFE|F|CU|2501", parts);
  EXPECT_EQ(parts.size(), 4u);
  tradeviews::SplitAtBars("A||B", parts);
  EXPECT_EQ(parts, (std::vector<std::string>{"A", "", "B"}));
  tradeviews::SplitAtBars("AB", parts);
  EXPECT_EQ(parts, (std::vector<std::string>{"AB"}));
  char out[101];
  // The start counts from 0, so 2 points at 'C'. In the second call 2 + 3 = 5 exceeds the three
  // characters of "ABC", and the result is empty instead of "C".
  tradeviews::CopySubString("ABCDEFG", 2, 3, out);
  EXPECT_STREQ(out, "CDE");
  tradeviews::CopySubString("ABC", 2, 3, out);
  EXPECT_STREQ(out, "");
}

TEST_F(TablesTest, ListStylesReadTheFileOrTheDefaults) {
  // Written before Start(), because this test calls no loader itself and relies on start-up to
  // read the file.
  WriteFile("TradeViews.CommonListCfg.pri",
            "[CommonListCfg]\nemClrSet=2\nclrBack_0_R=300\nclrBack_0_G=0\nfamilyName=Noto Sans\nfontWeight=700\n"
            "fontSize=17\n[CommonListCfg_Black]\nclrBack_0_R=10\nclrBack_0_G=10\nclrBack_0_B=10\n");
  Start();
  const tradeviews::DisplayGlobals& g = tradeviews::GetDisplayGlobals();
  const tradeviews::ListStyle& light = g.listStyle[0];
  EXPECT_EQ(light.colourSet, 2);
  EXPECT_EQ(light.rowHeight, 25);  // section present, key missing
  // Colour values wrap at 256 and are not clamped: 300 - 256 = 44.
  EXPECT_FLOAT_EQ(light.back[0].r, 44 / 255.0f);
  EXPECT_FLOAT_EQ(light.back[0].g, 0);
  EXPECT_FLOAT_EQ(light.back[0].b, 1);  // default 255
  EXPECT_FLOAT_EQ(light.text[1].r, 0);
  EXPECT_EQ(std::wstring(light.familyName), L"Noto Sans");
  // The 700 in the file does not come through; the weight reads as 400. The font size of 17 is
  // taken as written.
  EXPECT_EQ(light.fontWeight, 400);
  EXPECT_FLOAT_EQ(light.fontSize, 17);
  // No emClrSet in the dark section: the dark defaults, whatever colours it has.
  const tradeviews::ListStyle& dark = g.listStyle[1];
  // The colours of 10 in the dark section are ignored along with the rest of it: the back colour
  // is the default 8, not 10.
  EXPECT_EQ(dark.rowHeight, 27);
  EXPECT_NEAR(dark.back[0].r, 8 / 255.0f, 1e-6);
  EXPECT_NEAR(dark.text[0].r, 200 / 255.0f, 1e-6);
}

TEST_F(TablesTest, SavedStylesComeBackAndTheFileIsReplacedWhole) {
  Start();
  // Element 0 is the light style and element 1 the dark one, the same order as in
  // DisplayGlobals::listStyle.
  tradeviews::ListStyle pair[2];
  tradeviews::InitListStyleDefaults(&pair[0], true);
  tradeviews::InitListStyleDefaults(&pair[1], false);
  pair[0].rowHeight = 31;
  pair[0].back[2] = {0.5f, 0.25f, 1.0f, 1.0f};
  std::wcscpy(pair[1].familyName, L"Microsoft Yahei");
  pair[1].fontWeight = 700;
  pair[1].fontSize = 16.8f;
  // A section the save does not know. It has to be gone afterwards, which shows that saving writes
  // a new file and does not merge into the old one.
  WriteFile("TradeViews.CommonListCfg.pri", "[Other]\nkeep=1\n");
  ASSERT_TRUE(tradeviews::SaveListStyleConfig(pair));
  EXPECT_EQ(ReadFile("TradeViews.CommonListCfg.pri").find("[Other]"), std::string::npos);
  // Start() read the styles before the save, so they are loaded again to make the checks below go
  // through the file.
  tradeviews::LoadListStyleConfig();
  const tradeviews::DisplayGlobals& g = tradeviews::GetDisplayGlobals();
  EXPECT_EQ(g.listStyle[0].rowHeight, 31);
  // Colours pass through the file as whole steps of 1/255. 0.5 is 127.5 steps and cannot come back
  // exactly, so one step of difference is allowed.
  EXPECT_NEAR(g.listStyle[0].back[2].r, 0.5f, 1 / 255.0f);
  EXPECT_NEAR(g.listStyle[0].back[2].g, 0.25f, 1 / 255.0f);
  EXPECT_EQ(std::wstring(g.listStyle[1].familyName), L"Microsoft Yahei");
  EXPECT_EQ(g.listStyle[1].fontWeight, 400);
  // The fraction is dropped, not rounded: 16.8 would otherwise come back as 17.
  EXPECT_FLOAT_EQ(g.listStyle[1].fontSize, 16);
}

TEST_F(TablesTest, ASaveThatCannotWriteKeepsTheOldFile) {
  Start();
  WriteFile("TradeViews.CommonListCfg.pri", "[CommonListCfg]\nemClrSet=1\n");
  // Files may not grow past 64 bytes: the new text (far longer) cannot be
  // written out. The size limit binds every user, root too, where a folder
  // without write permission would not.
  struct rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  struct sigaction ignore {}, previous {};
  // By default SIGXFSZ ends the process when a write passes the limit. With the signal ignored the
  // write fails with an error instead, which is the case the save has to handle.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  struct rlimit tiny = before;
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again afterwards.
  tiny.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
  tradeviews::ListStyle pair[2];
  tradeviews::InitListStyleDefaults(&pair[0], true);
  tradeviews::InitListStyleDefaults(&pair[1], false);
  // The result is kept in a variable so that the limit and the signal handler are restored before
  // any check runs; otherwise they would also bind the test's own output and later tests.
  const bool saved = tradeviews::SaveListStyleConfig(pair);
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadFile("TradeViews.CommonListCfg.pri"), "[CommonListCfg]\nemClrSet=1\n");
  // Nothing half-written is left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(folder_ + "/config"))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// The settings page of the list styles, standing in for its own module:
// the window closes itself once shown; the page answers as scripted. The
// page is its own control, which the frame frees.
class ScriptedStylePage final : public VCBaseCtrl, public tradeviews::IListStylePage {
 public:
  // Static because the page is built by the maker inside CreateView, where the test has no object
  // to set up beforehand.
  static bool confirm;
  // Counts pages over the whole run and is never reset, so the check for exactly 2 relies on no
  // other test making one.
  static int made;
  ScriptedStylePage() { ++made; }
  void SetSize(float w, float h) override { VCBaseCtrl::SetSize(w, h); }
  VLCtrl* GetCtrl() override { return this; }
  void OnUserMsg(unsigned int, std::int64_t, std::int64_t) override {}
  bool Confirmed() override { return confirm; }
  void GetStyles(tradeviews::ListStyle out[2]) override {
    tradeviews::InitListStyleDefaults(&out[0], true);
    tradeviews::InitListStyleDefaults(&out[1], false);
    // A row height that is not in the file beforehand. It appears there as nListHeight=33 once the
    // styles are saved.
    out[0].rowHeight = 33;
  }
};
bool ScriptedStylePage::confirm = false;
int ScriptedStylePage::made = 0;

// A form of its own that only receives the posted message. Its handler hides whichever pop-up is
// open at that moment and does nothing when there is none.
class PopupCloser final : public VLForm {
 public:
  PopupCloser() : VLForm(nullptr) {}
  void OnUserMsg(unsigned int, std::uint64_t, std::uint64_t) override {
    if (auto* frame = static_cast<korvane::IBaseFrm*>(tradeviews::GetDataView().popup)) frame->Hide();
  }
};

TEST_F(TablesTest, TheListStyleWindowSavesOnlyWhenConfirmed) {
  Start();
  tradeviews::TDisplayFactory factory;
  WriteFile("TradeViews.CommonListCfg.pri", "[CommonListCfg]\nnListHeight=29\n");
  // Without its page's module nothing opens.
  tradeviews::SetListStylePageMaker(nullptr);
  EXPECT_EQ(factory.CreateView(korvane::kViewListStyleDialog, 0, nullptr, 0), nullptr);
  tradeviews::SetListStylePageMaker([]() -> tradeviews::IListStylePage* { return new ScriptedStylePage(); });
  auto* closer = new PopupCloser();
  // The refused round must come first: it expects the 29 written above to be untouched, and the
  // confirmed round then replaces the file.
  for (bool confirm : {false, true}) {
    ScriptedStylePage::confirm = confirm;
    // Posted before the window exists, so that the message is already waiting when CreateView
    // opens it. After the call the pop-up must already be gone.
    closer->PostUserMsg(1500, 0, 0);
    EXPECT_EQ(factory.CreateView(korvane::kViewListStyleDialog, 0, nullptr, 0), nullptr);
    EXPECT_EQ(tradeviews::GetDataView().popup, nullptr);
    const std::string file = ReadFile("TradeViews.CommonListCfg.pri");
    if (confirm) {
      EXPECT_NE(file.find("nListHeight=33"), std::string::npos) << file;
    } else {
      EXPECT_EQ(file, "[CommonListCfg]\nnListHeight=29\n");
    }
  }
  EXPECT_EQ(ScriptedStylePage::made, 2);
  // The maker outlives the test, so it is cleared to keep later tests from getting the scripted
  // page.
  tradeviews::SetListStylePageMaker(nullptr);
  closer->Close();
}

TEST_F(TablesTest, UnknownAndUnbuiltViewTypesGiveNull) {
  Start();
  tradeviews::TDisplayFactory factory;
  for (int type : {4, 5, 23, -1}) EXPECT_EQ(factory.CreateView(type, 0, nullptr, 0), nullptr) << type;
  // Destroying a null handle is allowed, and so is asking for the fund summary of one.
  factory.DestroyView(12, nullptr);
  wchar_t out[10] = L"x";
  EXPECT_TRUE(factory.FundSummaryText(nullptr, out, 10));
  // A view module's maker is used and its view registered with the data view.
  tradeviews::SetViewMaker(2, [](int, std::uint8_t keepLight, korvane::GridClickCallback, std::uint8_t)
                                  -> tradeviews::TDataInfo* { return new TestView(10, keepLight); });
  korvane::ITradeView* handle = factory.CreateView(2, 1, nullptr, 0);
  ASSERT_NE(handle, nullptr);
  auto* view = dynamic_cast<TestView*>(handle);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->RowKind(), 1);
  EXPECT_TRUE(tradeviews::GetDataView().IsRegistered(view));
  // DestroyView only takes the view off the data view's register. The object remains the test's,
  // which is why it can still be used in the next check and is deleted at the end.
  factory.DestroyView(2, handle);
  EXPECT_FALSE(tradeviews::GetDataView().IsRegistered(view));
  tradeviews::SetViewMaker(2, nullptr);
  delete view;
}

TEST_F(TablesTest, StartUpGivesGridsTheFilterPopupAndShutDownTakesItBack) {
  Start();
  auto* grid = new tradeviews::TGridCtrl(false);
  mainForm_->AddInline(grid);
  tradeviews::TFilterList* popup = tradeviews::FilterListOf(grid->FilterList);
  ASSERT_NE(popup, nullptr) << "a grid bound to a form has the filter pop-up";
  EXPECT_FALSE(popup->IsShown());
  // The test owns the grid, so it is taken off the form before it is deleted.
  mainForm_->DelInline(grid);
  delete grid;
  // Clears the provider from which grids get their pop-up, so a grid bound afterwards is left with
  // a null FilterList.
  tradeviews::ResetForTest();
  EXPECT_EQ(tradeviews::GetGridFilterProvider(), nullptr);
  grid = new tradeviews::TGridCtrl(false);
  mainForm_->AddInline(grid);
  EXPECT_EQ(grid->FilterList, nullptr) << "after shut-down no grid opens one";
  mainForm_->DelInline(grid);
  delete grid;
}

TEST_F(TablesTest, TheFiltersOfTheCommandBusReachTheViews) {
  Start();
  struct FilterView final : tradeviews::TDataInfo {
    FilterView() : TDataInfo(0) {}
    std::vector<std::string> texts;
    // A null text is recorded as an empty one, since a std::string must not be built from a null
    // pointer.
    void SetUserFilter(const char* text) override { texts.emplace_back(text != nullptr ? text : ""); }
  } view;
  view.SetLinkGroup(2, &tradeviews::LinkHandlerViews);
  // Only this message has both the right sender and the right command. "18" fails on the command
  // and "19" on the sender, so "17" alone arrives.
  shell_.bus.Send(0, nullptr, "SelfOrder", "FilterUser", "17");
  shell_.bus.Send(0, nullptr, "SelfOrder", "Other", "18");
  shell_.bus.Send(0, nullptr, "QuoteBoard", "FilterUser", "19");
  EXPECT_EQ(view.texts, (std::vector<std::string>{"17"}));
}

}  // namespace
}  // namespace tvtest

namespace tvtest {
namespace {

// The position and fill views' commodity cells: ClientLink's GBK name, read
// as GBK (read as UTF-8 it drew replacement glyphs).
TEST_F(TablesTest, ACommodityNameIsReadAsGbk) {
  Start();
  // GBK uses two bytes for each of these characters, so the four bytes make the two characters
  // expected below.
  link_.AddCommodity("DCE|F|M", "\xB6\xB9\xC6\xC9", 0);  // "豆粕"
  link_.AddContract("DCE|F|M|2309");
  EXPECT_EQ(tradeviews::CommodityNameText("DCE|F|M|2309"), L"\u8C46\u7C95");
  EXPECT_EQ(tradeviews::CommodityNameText("DCE|F|Q|2309"), L"");
}

TEST_F(TablesTest, CommoditiesAreFoundByContractOrByTheirThreePartKey) {
  Start();
  link_.SetCommodityTerms("SHFE|F|CU", 0, 10, 1, 5);
  link_.AddContract("SHFE|F|CU|2309", 'F');
  link_.SetCommodityTerms("DCE|S|M", 1, 0.5, 1, 10);
  const korvane::TCommodityEntry* byContract = tradeviews::GetCommodityInfo("SHFE|F|CU|2309");
  const korvane::TCommodityEntry* byKey = tradeviews::GetCommodityInfo("SHFE|F|CU");
  ASSERT_NE(byContract, nullptr);
  // Compares pointers, not contents: the four-part contract and the three-part key must lead to
  // the same entry. A two-part key finds nothing.
  EXPECT_EQ(byContract, byKey);
  EXPECT_EQ(tradeviews::GetCommodityInfo("SHFE|F"), nullptr);
  EXPECT_DOUBLE_EQ(tradeviews::GetCommodityRatio("SHFE|F|CU|2309"), 10);
  // An unknown commodity has the ratio 1, so multiplying by it changes nothing.
  EXPECT_DOUBLE_EQ(tradeviews::GetCommodityRatio("NOPE|F|X|1"), 1);

  tradeviews::PriceFormat f;
  // A null entry is accepted and gives a usable format without a sign and with a step of 1.
  tradeviews::GetPriceFormat(nullptr, &f);
  EXPECT_EQ(f.showSign, 0);
  EXPECT_DOUBLE_EQ(f.step, 1.0);
  const korvane::TCommodityEntry* spread = tradeviews::GetCommodityInfo("DCE|S|M");
  ASSERT_NE(spread, nullptr);
  // Reset so that nothing left from the call with the null entry can satisfy the checks below.
  f = tradeviews::PriceFormat{};
  tradeviews::GetPriceFormat(spread, &f);
  EXPECT_EQ(f.isSigned, 1);
  EXPECT_EQ(f.fraction, 0);
  EXPECT_EQ(f.showSign, 1);
  EXPECT_EQ(f.precisionOrDenominator, 1);
  EXPECT_DOUBLE_EQ(f.step, 0.5);
}

}  // namespace
}  // namespace tvtest
