// The settings pages: the lot page and the cover-commodity page against
// ClientLink's configuration lists, and the list-style page: its edits, its
// window's cancel and confirm, and the page drawn.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DataView.h"
#include "Factory.h"
#include "GridCtrl.h"
#include "KitBuild.h"
#include "ListStyleCfg.h"
#include "Lists.h"
#include "ParamPages.h"
#include "SpinEdits.h"
#include "TestForms.h"
#include "TradeViewsFixture.h"
#include "korvane/SettingsStoreApi.h"

namespace tvtest {
namespace {

using tradeviews::GetDataView;
using tradeviews::TCoverCommodity;
using tradeviews::TListStyleCfg;
using tradeviews::TLotParam;

std::string LotRow(const char* commodity, std::int32_t lots) {
  korvane::TDefaultOrderQtyRow row{};
  std::strncpy(row.Key, commodity, sizeof row.Key - 1);
  row.Value1 = lots;
  return std::string(reinterpret_cast<const char*>(&row), sizeof row);
}

std::string CoverRow(const char* commodity) {
  korvane::TCoverTOrCoverRow row{};
  std::strncpy(row.Key, commodity, sizeof row.Key - 1);
  row.Flag = 1;
  return std::string(reinterpret_cast<const char*>(&row), sizeof row);
}

std::wstring PageText(const tradeviews::TDataInfo& view, int row, int column) {
  const tradeviews::TGridCellData* cell = view.Grid()->FindCell({row, column});
  return cell != nullptr ? std::wstring(cell->text) : std::wstring(L"<none>");
}

tradeviews::TGridCheckData* CheckAt(const tradeviews::TDataInfo& view, int row) {
  tradeviews::TGridCellData* cell = view.Grid()->FindCell({row, 0});
  return cell != nullptr && cell->kind == tradeviews::kCellCheck ? static_cast<tradeviews::TGridCheckData*>(cell)
                                                                 : nullptr;
}

// What the command bus delivered to a global receiver.
std::vector<std::string> g_busCommands;
void RecordCommand(void*, void*, const char* from, const char* command, const char* text) {
  g_busCommands.push_back(std::string(from) + " " + command + " " + text);
}

class SettingsPagesTest : public TradeViewsTest {
 protected:
  void PushList(std::uint8_t type, std::size_t size, const std::vector<std::string>& rows) {
    link_.SetConfigList(type, size, rows);
    link_.PushConfigList(type);
    Pump();
  }
};

TEST_F(SettingsPagesTest, TheLotPageListsListOneAndAClickSendsItsRow) {
  Start();
  g_busCommands.clear();
  int marker = 0;
  shell_.bus.SetReceiver(&marker, 0, &RecordCommand);
  TLotParam page(0);
  page.SetSize(400, 300);
  EXPECT_EQ(page.Key().Kind, 255);
  // An empty list: the header alone, and a click sends nothing.
  EXPECT_EQ(page.Grid()->RowCount, 1);
  EXPECT_EQ(PageText(page, 0, 0), L"#600");
  page.OnNotify(tradeviews::kGridClick, tradeviews::TCellKey{1, 0}.Value(), 0, 0);
  EXPECT_TRUE(g_busCommands.empty());

  PushList(1, 113, {LotRow("SHFE|F|CU", 5), LotRow("DCE|F|M", 3)});
  EXPECT_EQ(page.Grid()->RowCount, 3);
  EXPECT_EQ(PageText(page, 1, 0), L"SHFE|F|CU");
  EXPECT_EQ(PageText(page, 1, 1), L"5");
  EXPECT_EQ(PageText(page, 2, 0), L"DCE|F|M");
  EXPECT_EQ(page.Grid()->GetColumnWidth(0), 160);
  EXPECT_EQ(page.Grid()->GetColumnWidth(1), 140);
  // The current commodity's row is selected again whenever the list changes.
  page.OnMessage(korvane::kViewMsgSelectKey, std::int64_t(reinterpret_cast<std::intptr_t>("DCE|F|M")), 0);
  PushList(1, 113, {LotRow("DCE|F|M", 4), LotRow("SHFE|F|CU", 5), LotRow("DCE|F|M2", 3)});
  EXPECT_EQ(page.Grid()->Selection, (std::vector<std::int32_t>{1}));
  page.OnMessage(korvane::kViewMsgSelectKey, 0, 0);
  PushList(1, 113, {LotRow("DCE|F|M", 4), LotRow("SHFE|F|CU", 5)});
  EXPECT_TRUE(page.Grid()->Selection.empty());

  page.OnNotify(tradeviews::kGridClick, tradeviews::TCellKey{2, 1}.Value(), 0, 0);
  page.OnNotify(tradeviews::kGridClick, tradeviews::TCellKey{3, 0}.Value(), 0, 0);
  EXPECT_EQ(g_busCommands, (std::vector<std::string>{"TradeParam LotParam commodityno=SHFE|F|CU;lots=5;"}));
  shell_.bus.RemoveReceiver(&marker);
}

struct CoverCase {
  bool withIne;
  std::vector<std::string> codes;
};

TEST_F(SettingsPagesTest, TheCoverPageListsPlainThenTildeThenStarCodesOfShfeAndIne) {
  const CoverCase cases[] = {
      {true, {"SHFE|F|CU", "SHFE|O|CU", "INE|F|SC", "SHFE|F|AU~A", "INE|F|NR~C", "SHFE|F|AG*B"}},
      {false, {"SHFE|F|CU", "SHFE|O|CU", "SHFE|F|AU~A", "SHFE|F|AG*B"}},
  };
  Start();
  for (const CoverCase& c : cases) {
    fakes::FakeClientLink link;
    link.AddCommodity("SHFE|F|CU", 'F', "Copper");
    link.AddCommodity("SHFE|F|AU~A", 'F', "GoldA");
    link.AddCommodity("SHFE|O|CU", 'O', "CopperOpt");
    link.AddCommodity("SHFE|Z|IDX", 'Z', "Index");
    link.AddCommodity("SHFE|S|SP", 'S', "Spread");
    link.AddCommodity("SHFE|F|AG*B", 'F', "SilverB");
    link.AddCommodity("DCE|F|M", 'F', "Meal");
    if (c.withIne) {
      link.AddCommodity("INE|F|NR~C", 'F', "RubberC");
      link.AddCommodity("INE|F|SC", 'F', "Crude");
    }
    tradeviews::GetDisplayGlobals().clientLink = link.Api();
    TCoverCommodity page(0);
    std::vector<std::string> codes;
    for (const auto& item : page.Items()) codes.push_back(item.code);
    EXPECT_EQ(codes, c.codes) << c.withIne;
    EXPECT_EQ(page.Items()[1].name, "CopperOpt#619");
    tradeviews::GetDisplayGlobals().clientLink = link_.Api();
  }
}

TEST_F(SettingsPagesTest, ACoverClickSavesOrRemovesAndTheBoxFollowsTheServersList) {
  Start();
  link_.AddCommodity("SHFE|F|CU", 'F', "Copper");
  link_.AddCommodity("SHFE|F|AL", 'F', "Aluminium");
  TCoverCommodity page(0);
  page.SetSize(300, 300);
  ASSERT_EQ(page.Grid()->RowCount, 3);
  EXPECT_EQ(PageText(page, 2, 1), L"Aluminium");
  ASSERT_NE(CheckAt(page, 1), nullptr);
  EXPECT_EQ(CheckAt(page, 1)->checked, 0);

  link_.ClearConfigCalls();
  tradeviews::TGridCheckData* box = CheckAt(page, 1);
  box->click(box->user, box, POINT{0, 0});
  ASSERT_EQ(link_.ConfigCalls().size(), 1u);
  EXPECT_EQ(link_.ConfigCalls()[0].op, "save");
  EXPECT_EQ(link_.ConfigCalls()[0].type, 0);
  EXPECT_EQ(link_.ConfigCalls()[0].bytes, CoverRow("SHFE|F|CU"));
  // Unchecked until the server's list says otherwise.
  EXPECT_EQ(CheckAt(page, 1)->checked, 0);
  PushList(0, 22, {CoverRow("SHFE|F|CU")});
  EXPECT_EQ(CheckAt(page, 1)->checked, 1);
  EXPECT_EQ(CheckAt(page, 2)->checked, 0);

  box = CheckAt(page, 1);
  box->click(box->user, box, POINT{0, 0});
  ASSERT_EQ(link_.ConfigCalls().size(), 2u);
  EXPECT_EQ(link_.ConfigCalls()[1].op, "delete");
  EXPECT_EQ(link_.ConfigCalls()[1].bytes, std::string("SHFE|F|CU").append(12, '\0'));
  EXPECT_EQ(CheckAt(page, 1)->checked, 1);
  PushList(0, 22, {});
  EXPECT_EQ(CheckAt(page, 1)->checked, 0);
}

// ---- List styles ------------------------------------------------------------------------

TEST_F(SettingsPagesTest, TheRowHeightTakesTwentyToFiftyWithTheFontTwelveLess) {
  Start();
  auto* page = new TListStyleCfg();
  EXPECT_EQ(page->Edited().rowHeight, 27);
  struct Case {
    const wchar_t* typed;
    int height;
    float font;
  };
  const Case cases[] = {{L"60", 27, 15}, {L"25", 25, 13}, {L"19", 25, 13}, {L"50", 50, 38}, {L"20", 20, 8}};
  for (const Case& c : cases) {
    page->RowHeightBox()->Edit->SetText(c.typed);
    page->OnRowHeightChanged();
    EXPECT_EQ(page->Edited().rowHeight, c.height) << c.typed;
    EXPECT_FLOAT_EQ(page->Edited().fontSize, c.font) << c.typed;
  }
  EXPECT_EQ(page->Preview()->RowHeight, 20);
  // The dark tab edits its own copy.
  page->SelectTab(1);
  EXPECT_EQ(page->Tab(), 1);
  EXPECT_EQ(page->Edited().rowHeight, 27);
  EXPECT_EQ(page->RowHeightBox()->GetInt(), 27);
  delete page;
}

TEST_F(SettingsPagesTest, AColourGoesToEverySlotOrToTheChosenOneAndKeepsTheColourSet) {
  Start();
  auto* page = new TListStyleCfg();
  const int colourSet = page->Edited().colourSet;
  auto near = [](const tradeviews::Rgba& c, int r, int g, int b) {
    return std::abs(c.r * 255 - r) < 0.5f && std::abs(c.g * 255 - g) < 0.5f && std::abs(c.b * 255 - b) < 0.5f;
  };
  page->SlotBox()->SetCurSel(0);
  page->SetChosenColour(true, 0x102030);
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(near(page->Edited().back[k], 0x10, 0x20, 0x30)) << k;
  page->SlotBox()->SetCurSel(2);
  page->SetChosenColour(true, 0xFF0000);
  page->SetChosenColour(false, 0x00FF00);
  EXPECT_TRUE(near(page->Edited().back[2], 255, 0, 0));
  EXPECT_TRUE(near(page->Edited().back[1], 0x10, 0x20, 0x30));
  EXPECT_TRUE(near(page->Edited().back[3], 0x10, 0x20, 0x30));
  EXPECT_TRUE(near(page->Edited().text[2], 0, 255, 0));
  EXPECT_FALSE(near(page->Edited().text[1], 0, 255, 0));
  EXPECT_EQ(page->Edited().colourSet, colourSet);
  // The preview draws the rows' back colour.
  EXPECT_TRUE(near(tradeviews::Rgba{page->Preview()->Style.back.r, page->Preview()->Style.back.g,
                                    page->Preview()->Style.back.b, 1},
                   255, 0, 0));
  delete page;
}

// Drives the list-style window once it runs: the page the factory made
// gets the scripted edits and one button.
TListStyleCfg* g_openPage = nullptr;
class StyleWindowDriver final : public VLForm {
 public:
  StyleWindowDriver() : VLForm(nullptr) {}
  void (*script)(TListStyleCfg*) = nullptr;
  int runs = 0;
  void OnUserMsg(unsigned int, std::uint64_t, std::uint64_t) override {
    ++runs;
    if (g_openPage != nullptr && script != nullptr) script(g_openPage);
  }
};

TEST_F(SettingsPagesTest, CancelLeavesViewsAndFileAndConfirmRestylesEveryView) {
  Start();
  tradeviews::SetListStylePageMaker([]() -> tradeviews::IListStylePage* {
    auto* page = static_cast<TListStyleCfg*>(tradeviews::MakeListStylePage());
    g_openPage = page;
    return page;
  });
  tradeviews::TDisplayFactory factory;
  korvane::ITradeView* handle = factory.CreateView(korvane::kViewLotParam, 0, nullptr, 0);
  auto* lots = dynamic_cast<TLotParam*>(handle);
  ASSERT_NE(lots, nullptr);
  EXPECT_EQ(lots->Grid()->RowHeight, 27);
  auto* driver = new StyleWindowDriver();
  struct Step {
    void (*script)(TListStyleCfg*);
    int rowHeight;
    bool saved;
  };
  const Step steps[] = {
      {[](TListStyleCfg* p) {
         p->RowHeightBox()->Edit->SetText(L"33");
         p->OnRowHeightChanged();
         p->SetChosenColour(true, 0x336699);
         p->PressButton(TListStyleCfg::kCancel);
       },
       27, false},
      {[](TListStyleCfg* p) {
         p->RowHeightBox()->Edit->SetText(L"33");
         p->OnRowHeightChanged();
         p->PressButton(TListStyleCfg::kConfirm);
       },
       33, true},
      {[](TListStyleCfg* p) {
         p->PressButton(TListStyleCfg::kDefaults);
         p->PressButton(TListStyleCfg::kConfirm);
       },
       27, true},
  };
  for (const Step& step : steps) {
    std::remove(ConfigFile("TradeViews.CommonListCfg.pri").c_str());
    g_openPage = nullptr;
    driver->script = step.script;
    driver->PostUserMsg(1500, 0, 0);
    EXPECT_EQ(factory.CreateView(korvane::kViewListStyleDialog, 0, nullptr, 0), nullptr);
    Pump();
    EXPECT_EQ(GetDataView().popup, nullptr);
    const std::string file = ReadFile("TradeViews.CommonListCfg.pri");
    EXPECT_EQ(file.empty(), !step.saved) << step.rowHeight;
    if (step.saved) {
      EXPECT_NE(file.find("nListHeight=" + std::to_string(step.rowHeight)), std::string::npos) << file;
    }
    EXPECT_EQ(tradeviews::GetDisplayGlobals().listStyle[0].rowHeight, step.rowHeight);
    EXPECT_EQ(lots->Grid()->RowHeight, step.rowHeight);
  }
  EXPECT_EQ(driver->runs, 3);
  tradeviews::SetListStylePageMaker(nullptr);
  factory.DestroyView(korvane::kViewLotParam, handle);
  delete lots;
  driver->Close();
}

TEST_F(SettingsPagesTest, TheListStylePageDrawsItsTabsControlsAndPreview) {
  Start();
  const std::pair<int, const wchar_t*> texts[] = {
      {864, L"Col "},  {865, L"Back"},      {866, L"Text"}, {867, L"Colour"}, {868, L"All"},
      {869, L"Header"}, {870, L"Rows"},     {872, L"Height"}, {874, L"Defaults"}, {620, L"OK"},
      {621, L"Cancel"}, {975, L"Light"},    {976, L"Dark"},
  };
  for (const auto& [n, text] : texts) lang_.texts[n] = text;
  auto* page = new TListStyleCfg();
  mainForm_->AddInline(page);
  page->SetPos(0, 0);
  page->SetSize(468, 313);
  mainForm_->Show();
  mainForm_->Redraw();
  Pump();
  if (std::getenv("TRADEVIEWS_TEST_PICTURES") != nullptr)
    vorntest::BackBuffer(mainForm_)->SavePng("tradeviews-list-style.png");
  // The light tab is the selected one; the page's ground elsewhere.
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(mainForm_, 6, 5), tradeviews::ThemeColour(16, true)))
      << vorntest::Describe(vorntest::Pixel(mainForm_, 6, 5));
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(mainForm_, 200, 13), tradeviews::ThemeColour(0, true)))
      << vorntest::Describe(vorntest::Pixel(mainForm_, 200, 13));
  const tradeviews::TGridCellData* header = page->Preview()->FindCell({0, 1});
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(std::wstring(header->text), L"Col 2");
  const tradeviews::TGridCellData* cell = page->Preview()->FindCell({2, 3});
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(std::wstring(cell->text), L"4001");
  mainForm_->DelInline(page);
  delete page;
}

}  // namespace
}  // namespace tvtest
