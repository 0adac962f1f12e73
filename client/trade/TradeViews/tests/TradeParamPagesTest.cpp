// The click-trading parameter pages: their rows from the settings lists,
// the texts a click hands ClickTrader (in the receiver's order, the price
// seek page naming its host by the id it was given), the deferred-volume
// box (range, empty text, digits only, the wheel) and the skin change.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DataView.h"
#include "Edits.h"
#include "Factory.h"
#include "GridCtrl.h"
#include "KitBuild.h"
#include "TestForms.h"
#include "TradeParamPages.h"
#include "TradeViewsFixture.h"
#include "korvane/ClickTraderApi.h"
#include "korvane/SettingsStoreApi.h"

namespace tvtest {
namespace {

using tradeviews::TDecVolParam;
using tradeviews::TOverpriceParam;
using tradeviews::TPriceSeekParam;
using tradeviews::TStoplossParam;

template <class Row>
std::string Bytes(const Row& row) {
  return std::string(reinterpret_cast<const char*>(&row), sizeof row);
}

std::string OverRow(const char* key, int buy, int sell) {
  korvane::TOverPriceRow r{};
  std::strncpy(r.Key, key, 100);
  r.Value1 = buy;
  r.Value2 = sell;
  return Bytes(r);
}

std::string StopRow(const char* key, int loss, int profit, int floating, int keep) {
  korvane::TStopLossRow r{};
  std::strncpy(r.Key, key, 100);
  r.Value2 = loss;
  r.Value3 = profit;
  r.Value4 = floating;
  r.Value5 = keep;
  return Bytes(r);
}

std::string SeekRow(const char* key, int mode, int out, int deep) {
  korvane::TAssistOrderRow r{};
  std::strncpy(r.Key, key, 100);
  r.Value1 = mode;
  r.Value2 = out;
  r.Value3 = deep;
  return Bytes(r);
}

std::string VolRow(const char* key, int value, int min, int max) {
  korvane::TDeclaredVolRow r{};
  std::strncpy(r.Key, key, 100);
  r.Value = value;
  r.FileValue = min;
  r.FileValue2 = max;
  return Bytes(r);
}

std::wstring CellAt(const tradeviews::TDataInfo& view, int row, int column) {
  const tradeviews::TGridCellData* cell = view.Grid()->FindCell({row, column});
  return cell != nullptr ? std::wstring(cell->text) : std::wstring(L"<none>");
}

std::wstring BoxText(const korvane::kit::TNumberEdit* edit) {
  wchar_t text[64] = {};
  edit->GetText(text, 64);
  return text;
}

std::vector<std::string> g_paramHeard;
void HearParam(void*, void*, const char* from, const char* command, const char* text) {
  g_paramHeard.push_back(std::string(from) + " " + command + " " + text);
}

class TradeParamPagesTest : public TradeViewsTest {
 protected:
  void PushList(std::uint8_t type, std::size_t size, const std::vector<std::string>& rows) {
    link_.SetConfigList(type, size, rows);
    link_.PushConfigList(type);
    Pump();
  }
  void Click(tradeviews::TDataInfo& page, int row, int column) {
    page.OnNotify(tradeviews::kGridClick, tradeviews::TCellKey{row, column}.Value(), 0, 0);
  }
};

// Each page lists its list after a change notice and a click on a row hands
// ClickTrader the row's values in the receiver's order; the header and a
// row past the list send nothing. The price seek page names its host by
// the id of message 1248 (0 before it came), never by an address.
TEST_F(TradeParamPagesTest, AClickedRowGoesToClickTraderInTheReceiversOrder) {
  Start();
  g_paramHeard.clear();
  int marker = 0;
  shell_.bus.SetReceiver(&marker, 0, &HearParam);
  TOverpriceParam over(0);
  TStoplossParam stop(0);
  TPriceSeekParam seek(0);
  for (tradeviews::TDataInfo* page : {static_cast<tradeviews::TDataInfo*>(&over), static_cast<tradeviews::TDataInfo*>(&stop),
                                      static_cast<tradeviews::TDataInfo*>(&seek)})
    page->SetSize(500, 200);
  PushList(2, 109, {OverRow("cu", 2, 3)});
  PushList(4, 121, {StopRow("cu", 10, 20, 5, 3)});
  PushList(3, 113, {SeekRow("cu", 2, 1, 4)});
  EXPECT_EQ(over.Key().Kind, 255);
  EXPECT_EQ(CellAt(over, 1, 0), L"cu");
  EXPECT_EQ(CellAt(over, 1, 2), L"3");
  EXPECT_EQ(CellAt(stop, 1, 4), L"3");
  EXPECT_EQ(CellAt(seek, 1, 2), L"4");
  EXPECT_EQ(over.Grid()->GetColumnWidth(0), 130);
  EXPECT_EQ(stop.Grid()->GetColumnWidth(3), 55);
  EXPECT_EQ(seek.Grid()->GetColumnWidth(2), 80);
  for (tradeviews::TDataInfo* page : {static_cast<tradeviews::TDataInfo*>(&over), static_cast<tradeviews::TDataInfo*>(&stop),
                                      static_cast<tradeviews::TDataInfo*>(&seek)}) {
    Click(*page, 0, 0);
    Click(*page, 2, 0);
    Click(*page, 1, 1);
  }
  seek.OnMessage(korvane::kViewMsgPriceSeekPageId, 0, 4242);
  Click(seek, 1, 0);
  const std::vector<std::string> want = {
      "TradeParam OverpriceParam commodityno=cu;buylots=2;selllots=3;",
      "TradeParam StoplossParam commodityno=cu;loss=10;profit=20;float=5;keep=3;",
      "TradeParam PriceSeekParam commodityno=cu;dlmode=2;outtick=1;deeptick=4;ctrl=0;",
      "TradeParam PriceSeekParam commodityno=cu;dlmode=2;outtick=1;deeptick=4;ctrl=4242;",
  };
  EXPECT_EQ(g_paramHeard, want);
  shell_.bus.RemoveReceiver(&marker);
}

// The price seek mode names modes 0-4 (SelfDefine 94-98); any other mode
// leaves " + " and the out ticks. The remembered key selects its row.
TEST_F(TradeParamPagesTest, ThePriceSeekModeTextAndTheRememberedRow) {
  Start();
  TPriceSeekParam seek(0);
  seek.SetSize(500, 300);
  seek.OnMessage(korvane::kViewMsgSelectKey, std::int64_t(reinterpret_cast<std::intptr_t>("m")), 0);
  PushList(3, 113, {SeekRow("cu", 0, 1, 2), SeekRow("m", 4, 2, 2), SeekRow("al", 7, 3, 2), SeekRow("zn", -1, 5, 2)});
  EXPECT_EQ(CellAt(seek, 1, 1), L"#595 + 1");
  EXPECT_EQ(CellAt(seek, 2, 1), L"#599 + 2");
  EXPECT_EQ(CellAt(seek, 3, 1), L" + 3");
  EXPECT_EQ(CellAt(seek, 4, 1), L" + 5");
  EXPECT_EQ(seek.Grid()->Selection, (std::vector<std::int32_t>{2}));
}

// The deferred volume page names each row's commodity (an option's with
// the option mark, an unknown one empty); a click on a value opens the box
// over it; leaving the box saves a value from Min to Max (an empty box is
// 0) and refuses any other with text 327, saving nothing; only the value
// column opens the box.
TEST_F(TradeParamPagesTest, TheDeferredVolumeBoxSavesWithinTheRowsRange) {
  Start();
  link_.AddCommodity("DCE|F|M", 'F', "Meal");
  link_.AddCommodity("DCE|O|M", 'O', "MealOpt");
  TDecVolParam page(0);
  page.SetSize(300, 200);
  PushList(6, 113, {VolRow("DCE|F|M", 5, 0, 100), VolRow("DCE|O|M", 5, 3, 100), VolRow("XX|F|Q", 1, 0, 9)});
  EXPECT_EQ(CellAt(page, 1, 0), L"Meal");
  EXPECT_EQ(CellAt(page, 2, 0), L"MealOpt#619");
  EXPECT_EQ(CellAt(page, 3, 0), L"");
  EXPECT_EQ(CellAt(page, 1, 2), L"0~100");
  Click(page, 1, 0);
  EXPECT_FALSE(page.ValueEdit()->IsShow());
  struct Case {
    int row;
    const wchar_t* typed;
    bool saved;
    std::int32_t value;
  };
  const Case cases[] = {{1, L"100", true, 100}, {1, L"101", false, 0}, {1, L"", true, 0},
                        {2, L"", false, 0},     {2, L"3", true, 3},     {1, L"4294967295", false, 0}};
  for (const Case& c : cases) {
    link_.ClearConfigCalls();
    const std::size_t boxes = panels_.BoxTexts().size();
    Click(page, c.row, 1);
    ASSERT_TRUE(page.ValueEdit()->IsShow()) << c.row;
    EXPECT_EQ(page.ValueEdit()->MaxValue, 100);
    page.ValueEdit()->SetText(c.typed);
    page.CommitValue();
    EXPECT_FALSE(page.ValueEdit()->IsShow());
    const auto calls = link_.ConfigCalls();
    if (!c.saved) {
      EXPECT_TRUE(calls.empty()) << c.row;
      ASSERT_EQ(panels_.BoxTexts().size(), boxes + 1);
      EXPECT_EQ(panels_.BoxTexts().back(), L"#828");
      continue;
    }
    ASSERT_EQ(calls.size(), 1u) << c.row;
    EXPECT_EQ(calls[0].op, "save");
    EXPECT_EQ(calls[0].type, 6);
    ASSERT_EQ(calls[0].bytes.size(), 113u);
    korvane::TDeclaredVolRow saved;
    std::memcpy(&saved, calls[0].bytes.data(), sizeof saved);
    EXPECT_EQ(saved.Value, c.value);
    EXPECT_STREQ(saved.Key, c.row == 1 ? "DCE|F|M" : "DCE|O|M");
  }
  // The wheel moves by one, past the bounds too.
  Click(page, 1, 1);
  page.ValueEdit()->SetText(L"0");
  page.OnValueWheel(-1);
  EXPECT_EQ(BoxText(page.ValueEdit()), L"-1");
}

// Typed into the box: digits only, nine at most.
TEST_F(TradeParamPagesTest, TheValueBoxTakesNineDigitsAndNoSignOrPoint) {
  Start();
  auto* form = new VLForm(nullptr);
  form->SetPos(50, 50);
  form->SetSize(300, 200);
  auto* page = new TDecVolParam(0);
  form->AddInline(page);
  page->SetPos(0, 0);
  form->Show();
  page->SetSize(300, 200);
  page->Show();
  PushList(6, 113, {VolRow("DCE|F|M", 0, 0, 2000000000)});
  Click(*page, 1, 1);
  page->ValueEdit()->SetText(L"");
  vorntest::TypeText(form, L"-1.2345678901");
  Pump();
  EXPECT_EQ(BoxText(page->ValueEdit()), L"123456789");
  page->ValueEdit()->Hide();
  form->DelInline(page);
  delete page;
  form->Close();
  Pump();
}

// A skin change: the over-price, price seek and deferred volume pages take
// the new theme colour 9 for their selection; the stop-loss page keeps the
// colour it was made with.
TEST_F(TradeParamPagesTest, AfterASkinChangeOnlyTheStopLossPageKeepsItsColour) {
  Start();
  tradeviews::TDisplayFactory factory;
  const int types[4] = {korvane::kViewOverpriceParam, korvane::kViewStoplossParam, korvane::kViewPriceSeekParam,
                        korvane::kViewOrderLimit};
  tradeviews::TDataInfo* pages[4] = {};
  D3DCOLORVALUE before[4];
  for (int i = 0; i < 4; ++i) {
    pages[i] = dynamic_cast<tradeviews::TDataInfo*>(factory.CreateView(types[i], 1, nullptr, 0));
    ASSERT_NE(pages[i], nullptr) << types[i];
    before[i] = pages[i]->Grid()->Style.selection;
  }
  EXPECT_NE(dynamic_cast<TStoplossParam*>(pages[1]), nullptr);
  EXPECT_NE(dynamic_cast<TDecVolParam*>(pages[3]), nullptr);
  shell_.skinId = 2;
  const D3DCOLORVALUE now = tradeviews::ThemeColour(9, false);
  ASSERT_FALSE(now.r == before[0].r && now.g == before[0].g && now.b == before[0].b) << "colour 9 differs by skin";
  tradeviews::GetDataView().OnMessage(tradeviews::kMsgSkinChanged, 0, 0);
  for (int i = 0; i < 4; ++i) {
    const D3DCOLORVALUE c = pages[i]->Grid()->Style.selection;
    const D3DCOLORVALUE want = i == 1 ? before[1] : now;
    EXPECT_TRUE(c.r == want.r && c.g == want.g && c.b == want.b) << types[i];
  }
  for (int i = 0; i < 4; ++i) {
    factory.DestroyView(types[i], pages[i]);
    delete pages[i];
  }
}

}  // namespace
}  // namespace tvtest
