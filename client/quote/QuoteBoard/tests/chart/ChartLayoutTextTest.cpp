// The chart's layout text and its pane records: what a chart writes, what
// applying a text changes, the 5,120-byte buffer the frames offer, and texts
// whose parts have the wrong types.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BoardFixture.h"
#include "ChartFacade.h"
#include "ChartGlobals.h"
#include "ChartSpiStubs.h"
#include "KLineControl.h"
#include "QuoteBoardFactory.h"
#include "QuoteSettings.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"

namespace boardtest {
namespace {

using nlohmann::json;
using quoteboard::ChartArea;
using quoteboard::KLineControl;
using quoteboard::QChartControl;

// An indicator as the pane record sees it: a name and six parameters.
class NamedIndicator final : public quoteboard::IPaneIndicator {
 public:
  // The count is stored apart from the parameter list and need not match its length.
  // PaneRecordEntry pads a short list and reads no more than six values of a longer one.
  NamedIndicator(std::wstring name, int count, std::vector<float> params)
      : name_(std::move(name)), count_(count), params_(std::move(params)) {}
  int AxisKind() const override { return 0; }
  int Decimals() const override { return 2; }
  bool ValueRange(std::int64_t, double&, double&) override { return false; }
  void SetAxes(const quoteboard::ValueAxis&, const quoteboard::ValueAxis&) override {}
  void Draw(quoteboard::D2dPainter&, bool, bool) override {}
  float DrawTitle(quoteboard::D2dPainter&, const D2D_RECT_F&, float x) override { return x; }
  // Fills all six slots whatever the count, because the record has a fixed parameter list. VOL
  // with a count of 2 and {5, 10} yields 5, 10, 0, 0, 0, 0, which the three-pane test finds again
  // under "fParams".
  bool PaneRecordEntry(std::wstring& name, int& count, float (&params)[6]) const override {
    name = name_;
    count = count_;
    for (std::size_t i = 0; i < 6; ++i) params[i] = i < params_.size() ? params_[i] : 0.0f;
    return true;
  }

 private:
  std::wstring name_;
  int count_;
  std::vector<float> params_;
};

// An owner whose multi-chart answer can be switched between two charts of one test. The charts
// keep using it after SetSpi, so it has to outlive them; the fixture holds it as a member and
// frees the charts in TearDown, before members are destroyed.
class MultiSpi final : public korvane::stubs::QChartSpiStub {
 public:
  bool multi = false;
  bool IsMultiChart() override { return multi; }
};

class LayoutTextTest : public BoardTest {
 protected:
  // The contracts must exist before the first Make, which sets cu_ as the chart's contract. The
  // overlay tests also rely on these three keys being the known ones.
  void SetUp() override {
    BoardTest::SetUp();
    Start();
    cu_ = link_.AddContract("SHFE|F|CU|2309");
    al_ = link_.AddContract("SHFE|F|AL|2309");
    zn_ = link_.AddContract("SHFE|F|ZN|2309");
  }
  // The control is fetched from the facade, so it is deleted before the facade is freed. The chart
  // globals and settings live as long as the process and are put back for the next test; the base
  // class is torn down last.
  void TearDown() override {
    for (auto* c : charts_) {
      delete c->GetCtrl();
      factory_->FreeChartCtrl(c);
    }
    Pump();
    quoteboard::Charts() = quoteboard::ChartGlobals{};
    quoteboard::ResetQuoteSettingsForTest();
    BoardTest::TearDown();
  }
  // Builds a chart on the CU contract and lists it for TearDown, so a test may make several and
  // free none. The owner is set before the contract, so the chart can already ask it while the
  // contract is applied.
  QChartControl* Make(char chartKind = 'K') {
    auto* chart = static_cast<QChartControl*>(factory_->CreateChartCtrl(0));
    charts_.push_back(chart);
    chart->SetSpi(&spi_);
    chart->SetRect(0, 0, 660, 400);
    chart->SetContract(cu_, 'M', 1, chartKind, false, true, false, 1);
    return chart;
  }
  // Returns the text a chart writes into a buffer of the given size. Sixteen guard bytes follow
  // the offered size: for 5,120 these are indexes 5,120 to 5,135, and each must still hold 0x7f.
  // The length search is bounded by the size too, so a missing terminator cannot run into the
  // guard.
  static std::string Layout(QChartControl* chart, int size = 5120) {
    std::vector<char> buffer(static_cast<std::size_t>(size) + 16, '\x7f');
    chart->GetLayout(buffer.data(), size);
    for (std::size_t i = static_cast<std::size_t>(size); i < buffer.size(); ++i)
      EXPECT_EQ(buffer[i], '\x7f') << "written past the buffer at " << i;
    return std::string(buffer.data(), strnlen(buffer.data(), static_cast<std::size_t>(size)));
  }
  // The length handed over excludes the terminating zero.
  static void Apply(QChartControl* chart, const std::string& text) {
    chart->SetLayout(text.c_str(), static_cast<unsigned>(text.size()));
  }
  // The pane must already exist, since Area's result is used at once. The pane takes ownership of
  // the indicator; the callers give each indicator of a chart its own key.
  static void AddIndicator(KLineControl* chart, int pane, int key, const std::wstring& name, int count,
                           std::vector<float> params) {
    chart->Area(pane)->AddIndicator(key, std::make_unique<NamedIndicator>(name, count, std::move(params)));
  }

  quoteboard::QuoteBoardFactory factoryObject_;
  korvane::IQuoteBoardFactoryApi* factory_ = &factoryObject_;
  std::vector<QChartControl*> charts_;
  MultiSpi spi_;
  const korvane::TContractEntry* cu_ = nullptr;
  const korvane::TContractEntry* al_ = nullptr;
  const korvane::TContractEntry* zn_ = nullptr;
};

TEST_F(LayoutTextTest, ThreePanesAreWrittenAndRebuiltOnANewChart) {
  QChartControl* chart = Make();
  KLineControl* k = chart->chart();
  // A new chart has one pane, as the assertion on the fresh chart below confirms, so two additions
  // make three.
  k->AddArea(false, true);
  k->AddArea(false, true);
  AddIndicator(k, 0, 1, L"MA", 4, {5, 10, 20, 60});
  AddIndicator(k, 1, 2, L"MACD", 3, {12, 26, 9});
  AddIndicator(k, 2, 3, L"VOL", 2, {5, 10});
  AddIndicator(k, 2, 4, L"KDJ", 3, {9, 3, 3});
  // Style 2 and zoom level 7 differ from a new chart's 0 and 5. Finding them on the rebuilt chart
  // therefore proves they came from the text.
  k->SetStyle(2);
  k->axis().zoomLevel = 7;
  const std::string text = Layout(chart);
  // Members in ascending byte order: capital letters first.
  EXPECT_EQ(text.rfind("{\"KStyle\":2,", 0), 0u) << text;
  // The document is const, and indexing a const json object with a missing key is undefined. That
  // is why a size is asserted, not just expected, before elements are read.
  const json doc = json::parse(text);
  EXPECT_EQ(doc["nChart"], 3);
  ASSERT_EQ(doc["vChart"].size(), 3u);
  EXPECT_EQ(doc["TLineType"], 1);
  EXPECT_EQ(doc["nKShaps"], 7);
  EXPECT_EQ(doc["nTLineSubK"], 0);  // no overlays: a count and no array
  EXPECT_FALSE(doc.contains("mTLineSubK"));
  EXPECT_EQ(doc["vChart"][2]["nIndex"], 2);
  EXPECT_EQ(doc["vChart"][2]["vIndex"][1]["name"], "KDJ");
  // Six parameters whatever the count.
  EXPECT_EQ(doc["vChart"][2]["vIndex"][0]["fParams"], json::parse("[5.0,10.0,0.0,0.0,0.0,0.0]"));
  EXPECT_EQ(doc["vChart"][2]["vIndex"][0]["nParam"], 2);

  QChartControl* fresh = Make();
  ASSERT_EQ(fresh->chart()->AreaCount(), 1);
  Apply(fresh, text);
  EXPECT_EQ(fresh->chart()->AreaCount(), 3);
  EXPECT_EQ(fresh->chart()->style(), 2);
  EXPECT_EQ(fresh->chart()->axis().zoomLevel, 7);
  // One list per pane, in pane order. The sizes are asserted first because the lines below index
  // into the lists.
  const auto& applied = fresh->chart()->appliedIndicators();
  ASSERT_EQ(applied.size(), 3u);
  ASSERT_EQ(applied[0].size(), 1u);
  EXPECT_EQ(applied[0][0].name, L"MA");
  EXPECT_EQ(applied[0][0].paramCount, 4);
  EXPECT_EQ(applied[0][0].params[3], 60.0f);
  ASSERT_EQ(applied[2].size(), 2u);
  EXPECT_EQ(applied[2][1].name, L"KDJ");
  // The share passes through single precision on its way, so the source chart's value is narrowed
  // to float and widened again before comparing. Comparing with the unrounded double could fail
  // for a share that float cannot hold exactly.
  for (int i = 0; i < 3; ++i)
    EXPECT_DOUBLE_EQ(fresh->chart()->Area(i)->heightShare, static_cast<double>(static_cast<float>(k->Area(i)->heightShare)));
}

TEST_F(LayoutTextTest, LayoutSwitchesApplyAsTheTableSays) {
  struct Case {
    const char* name;
    char chartKind;
    int panes;
    std::string text;
    std::vector<bool> logPanes;  // the panes' logarithmic flags afterwards
    int tLineType;
  };
  // A number works as a flag: 1 switches the main pane's logarithmic axis on just as true does.
  // The text that is not JSON breaks off inside the word true, so nothing of it may take effect.
  const Case cases[] = {
      {"log axis on a K-line chart: main pane only", 'K', 3, R"({"bLogAxis":true})", {true, false, false}, 1},
      {"log axis on a time-sharing chart: none", 'D', 3, R"({"bLogAxis":true})", {false, false, false}, 1},
      {"log axis as a number", 'K', 2, R"({"bLogAxis":1})", {true, false}, 1},
      {"axis type with panes", 'K', 1, R"({"TLineType":3})", {false}, 3},
      {"axis type outside 1-3 ignored", 'K', 1, R"({"TLineType":9})", {false}, 1},
      {"an empty object changes nothing", 'K', 2, "{}", {false, false}, 1},
      {"not JSON changes nothing", 'K', 2, "{\"bLogAxis\":tru", {false, false}, 1},
      {"a list is no layout", 'K', 2, "[1,2]", {false, false}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The axis type belongs to the whole plug-in, not to a chart. Without this reset the row that
    // sets 3 would leave 3 behind, and the next row, whose 9 is ignored, would not find the 1 it
    // expects.
    quoteboard::Charts().tLineType = 1;
    QChartControl* chart = Make(c.chartKind);
    while (chart->chart()->AreaCount() < c.panes) chart->chart()->AddArea(false, true);
    Apply(chart, c.text);
    // Asserted because the loop below indexes logPanes, which has one entry per expected pane.
    ASSERT_EQ(chart->chart()->AreaCount(), c.panes);
    for (int i = 0; i < c.panes; ++i) EXPECT_EQ(chart->chart()->Area(i)->mainAxis.logarithmic, c.logPanes[std::size_t(i)]) << i;
    EXPECT_EQ(quoteboard::Charts().tLineType, c.tLineType);
  }
}

TEST_F(LayoutTextTest, AMemberOfAWrongTypeIsSkippedAlone) {
  struct Case {
    const char* name;
    std::string text;
    int style, zoom;
    bool reverse, linkage;
    int panes;
  };
  // A new chart has style 0, zoom level 5, both flags off and one pane, so those values in a row
  // mean that the member was left alone. A fraction is cut, 3.7 to 3, while a flag of 0.5 counts
  // as on because it is not zero. A pane record that is no object still makes a pane: [7,"x"]
  // gives two.
  const Case cases[] = {
      {"style as text", R"({"KStyle":"2","bReverse":true,"nKShaps":3})", 0, 3, true, false, 1},
      {"zoom level outside the table", R"({"KStyle":1,"nKShaps":24})", 1, 5, false, false, 1},
      {"negative zoom level", R"({"nKShaps":-1,"bLinkage":true})", 0, 5, false, true, 1},
      {"zoom level as a fraction", R"({"nKShaps":3.7})", 0, 3, false, false, 1},
      {"flags as numbers", R"({"bReverse":1,"bLinkage":0.5})", 0, 5, true, true, 1},
      {"style outside 0-3", R"({"KStyle":7,"bLinkage":true})", 0, 5, false, true, 1},
      {"pane list not an array", R"({"nChart":3,"vChart":5,"KStyle":3})", 3, 5, false, false, 1},
      {"pane count as text", R"({"nChart":"3","vChart":[{},{},{}],"KStyle":3})", 3, 5, false, false, 1},
      {"pane list shorter than its count", R"({"nChart":4,"vChart":[{},{"fRate":0.2}]})", 0, 5, false, false, 2},
      {"pane record not an object", R"({"nChart":2,"vChart":[7,"x"],"KStyle":1})", 1, 5, false, false, 2},
      {"overlay list of the wrong type", R"({"nTLineSubK":2,"mTLineSubK":{"a":1},"KStyle":2})", 2, 5, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new chart for each row, so nothing applied by an earlier row can pass for a default.
    QChartControl* chart = Make();
    Apply(chart, c.text);
    KLineControl* k = chart->chart();
    EXPECT_EQ(k->style(), c.style);
    EXPECT_EQ(k->axis().zoomLevel, c.zoom);
    EXPECT_EQ(k->reverse(), c.reverse);
    EXPECT_EQ(k->linkage(), c.linkage);
    EXPECT_EQ(k->AreaCount(), c.panes);
  }
}

TEST_F(LayoutTextTest, PaneRecordsReadAndWriteAsTheTableSays) {
  struct Case {
    const char* name;
    std::string record;
    std::vector<std::wstring> names;  // the indicators handed over, in order
    // The pane starts at 1.0, so 1.0 here means the record left the share unchanged.
    double share;
  };
  // Both the count and the list's length limit the reading: a count of 3 over two elements gives
  // both, and a count of 1 over two gives the first. A bad element drops out by itself, and the
  // ones after it keep their order.
  const Case cases[] = {
      {"no indicators: only the share", R"({"fRate":0.5,"nIndex":0})", {}, 0.5},
      {"a count past the list", R"({"nIndex":3,"vIndex":[{"name":"MA","nParam":2},{"name":"VOL","nParam":1}]})",
       {L"MA", L"VOL"}, 1.0},
      {"a name without a parameter count", R"({"nIndex":2,"vIndex":[{"name":"MA"},{"name":"VOL","nParam":1}]})",
       {L"VOL"}, 1.0},
      {"a name of 5 skips that element only",
       R"({"nIndex":3,"vIndex":[{"name":5,"nParam":1},{"name":"KDJ","nParam":3},{"name":"RSI","nParam":1}]})",
       {L"KDJ", L"RSI"}, 1.0},
      {"parameters of a wrong type skip that element",
       R"({"nIndex":2,"vIndex":[{"name":"MA","nParam":1,"fParams":["x"]},{"name":"WR","nParam":1,"fParams":[14]}]})",
       {L"WR"}, 1.0},
      {"a count of 1 reads one", R"({"nIndex":1,"vIndex":[{"name":"MA","nParam":1},{"name":"VOL","nParam":1}]})",
       {L"MA"}, 1.0},
      {"a share of a wrong type is skipped", R"({"fRate":"half","nIndex":1,"vIndex":[{"name":"BIAS","nParam":3}]})",
       {L"BIAS"}, 1.0},
      {"a UTF-8 name", R"({"nIndex":1,"vIndex":[{"name":"\u5747\u7ebf","nParam":1,"fParams":[5,0,0,0,0,0]}]})",
       {L"\u5747\u7ebf"}, 1.0},
      {"null record", "null", {}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QChartControl* chart = Make();
    ChartArea* pane = chart->chart()->Area(0);
    pane->heightShare = 1.0;
    const std::vector<quoteboard::PaneIndicatorEntry> got = pane->ReadPaneRecord(json::parse(c.record), 0);
    std::vector<std::wstring> names;
    for (const auto& e : got) names.push_back(e.name);
    EXPECT_EQ(names, c.names);
    EXPECT_DOUBLE_EQ(pane->heightShare, c.share);
  }

  // Written: a pane without indicators has no list; a share reads back as
  // the nearest single-precision value.
  QChartControl* chart = Make();
  ChartArea* pane = chart->chart()->Area(0);
  // 0.35 is chosen because neither float nor double holds it exactly. Widened from float it would
  // dump as a longer number starting 0.34999999, so the short text below shows what value the
  // record was given.
  pane->heightShare = 0.35;
  json record;
  pane->WritePaneRecord(record);
  EXPECT_EQ(record.dump(), R"({"fRate":0.35,"nIndex":0})");
  pane->ReadPaneRecord(json::parse(record.dump()), 0);
  // Compared exactly on purpose. The two values differ by only about 6e-9, which a tolerant
  // comparison could hide.
  EXPECT_EQ(pane->heightShare, static_cast<double>(0.35f));
  EXPECT_NE(pane->heightShare, 0.35);
}

TEST_F(LayoutTextTest, ALayoutTooLongForTheBufferLosesOverlaysThenLastPanes) {
  QChartControl* chart = Make('D');
  KLineControl* k = chart->chart();
  // Three overlays, one per main contract.
  k->SetOverlayContract(1, al_);
  // An overlay is stored under the main contract shown when it is set, so the chart has to move on
  // between the calls. The result is AL over CU, ZN over AL and CU over ZN.
  chart->SetContract(al_, 'M', 1, 'D', false, true, false, 1);
  k->SetOverlayContract(2, zn_);
  chart->SetContract(zn_, 'M', 1, 'D', false, true, false, 1);
  k->SetOverlayContract(3, cu_);
  ASSERT_EQ(k->overlayCount(), 3u);
  const std::string small = Layout(chart);
  EXPECT_EQ(json::parse(small)["mTLineSubK"].size(), 3u);
  EXPECT_EQ(json::parse(small)["mTLineSubK"][0]["MainCno"], "SHFE|F|AL|2309");  // key order

  // Seven panes of four long-named indicators each: far past 5,120 bytes.
  while (k->AreaCount() < 7) k->AddArea(false, true);
  // With the pane's digit each name has 151 characters, so 28 names take 4,228 bytes. The braces,
  // member names and parameters around each add about 58, another 1,624, which together already
  // exceeds 5,120.
  const std::wstring longName(150, L'N');
  for (int pane = 0; pane < 7; ++pane)
    for (int i = 0; i < 4; ++i) AddIndicator(k, pane, pane * 10 + i, longName + std::to_wstring(pane), 6, {1, 2, 3, 4, 5, 6});
  const std::string text = Layout(chart);
  // One byte of the 5,120 is needed for the terminating zero.
  ASSERT_LE(text.size(), 5119u);
  const json doc = json::parse(text);  // one whole object
  // The overlays go before any pane does. Their count is written as 0, so count and list still
  // agree.
  EXPECT_FALSE(doc.contains("mTLineSubK"));
  EXPECT_EQ(doc["nTLineSubK"], 0);
  ASSERT_TRUE(doc.contains("vChart"));
  const std::size_t kept = doc["vChart"].size();
  EXPECT_LT(kept, 7u);
  EXPECT_GT(kept, 0u);
  // The count follows the panes that were kept; a count still at 7 would promise records that are
  // not there.
  EXPECT_EQ(doc["nChart"], kept);
  // The first panes stay, whole.
  for (std::size_t i = 0; i < kept; ++i)
    EXPECT_EQ(doc["vChart"][i]["vIndex"][0]["name"], std::string(150, 'N') + std::to_string(i));

  // A buffer just the size of that text gives the same text.
  const std::string tight = Layout(chart, static_cast<int>(text.size()) + 1);
  // The extra byte is for the terminating zero. What is dropped depends on whether the text fits,
  // so the smaller buffer that just holds it must not lose another pane.
  EXPECT_EQ(tight, text);
  // A buffer too small for anything but an empty object.
  EXPECT_EQ(Layout(chart, 40), "{}");
  // Even the empty object needs three bytes with its terminator, so two bytes give an empty
  // string.
  EXPECT_EQ(Layout(chart, 2), "");
}

TEST_F(LayoutTextTest, OverlaysComeBackOnATimeSharingChartOnly) {
  QChartControl* source = Make('D');
  source->chart()->SetOverlayContract(4, al_);
  const std::string text = Layout(source);
  const json doc = json::parse(text);
  ASSERT_EQ(doc["mTLineSubK"].size(), 1u);
  EXPECT_EQ(doc["mTLineSubK"][0], json::parse(R"({"MainCno":"SHFE|F|CU|2309","SubCno":"SHFE|F|AL|2309","type":4})"));

  // The new chart also shows CU, the main contract named in the text, so the overlay applies to it
  // at once.
  QChartControl* shares = Make('D');
  Apply(shares, text);
  EXPECT_TRUE(shares->chart()->hasOverlayFor("SHFE|F|CU|2309"));
  EXPECT_EQ(shares->chart()->overlayType(), 4);

  // A K-line chart takes only the overlay kind.
  QChartControl* candles = Make('K');
  Apply(candles, text);
  EXPECT_EQ(candles->chart()->overlayCount(), 0u);
  EXPECT_EQ(candles->chart()->overlayType(), 4);

  // An unknown contract, or another main contract in a multi-chart frame,
  // lays nothing over.
  QChartControl* unknown = Make('D');
  // SetUp adds no contract with the key "SHFE|F|XX|2309", so the lookup of the second contract has
  // nothing to find.
  Apply(unknown, R"({"nTLineSubK":1,"mTLineSubK":[{"MainCno":"SHFE|F|CU|2309","SubCno":"SHFE|F|XX|2309","type":2}]})");
  EXPECT_EQ(unknown->chart()->overlayCount(), 0u);
  spi_.multi = true;
  QChartControl* multi = Make('D');
  Apply(multi, R"({"nTLineSubK":1,"mTLineSubK":[{"MainCno":"SHFE|F|AL|2309","SubCno":"SHFE|F|ZN|2309","type":2}]})");
  EXPECT_EQ(multi->chart()->overlayCount(), 0u);
  // The same chart now takes an overlay whose main contract is the CU it shows. The refusal above
  // was therefore due to the main contract and not to the frame as such.
  Apply(multi, R"({"nTLineSubK":1,"mTLineSubK":[{"MainCno":"SHFE|F|CU|2309","SubCno":"SHFE|F|ZN|2309","type":2}]})");
  EXPECT_EQ(multi->chart()->overlayCount(), 1u);
  spi_.multi = false;
}

TEST_F(LayoutTextTest, OlderDrawToolButtonsOnlyWithoutTheToolBarFile) {
  // The count of 2 covers the elements 23 and "x". The second is skipped but still uses up its
  // place, so 3 is never reached.
  const std::string text = R"({"nTools":2,"vTools":[{"id":23},{"id":"x"},{"id":3}]})";
  QChartControl* chart = Make();
  Apply(chart, text);
  ASSERT_EQ(shell_.added.size(), 1u);  // the count reads one valid element of two
  EXPECT_EQ(shell_.added[0].bar, 0);
  // The button's id is built from the tool's position, while its parameter below carries the
  // tool's own number, 23.
  EXPECT_EQ(shell_.added[0].id, 201 + korvane::DrawToolPosition(23));
  EXPECT_EQ(shell_.added[0].caption, L"#399");
  EXPECT_EQ(shell_.added[0].command, "DrawTools");
  EXPECT_EQ(shell_.added[0].parameter, "23");

  // Emptied so that the loop below sees just the buttons of the second Apply, made after the
  // tool-bar file exists.
  shell_.added.clear();
  WriteFile(ConfigFile("ToolsBar.pri"), R"({"nTools":1,"vTools":[{"id":0}]})");
  Apply(chart, text);
  for (const ToolButton& b : shell_.added) EXPECT_EQ(b.parameter, "0");  // the file's buttons only
}

}  // namespace
}  // namespace boardtest
