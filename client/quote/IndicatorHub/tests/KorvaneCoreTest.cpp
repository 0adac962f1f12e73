// KorvaneCore as scripts see it: bars, dates, plots and series of the
// current object, in a run and outside one, and the error report of a
// failing script.
#include <Python.h>

#include <cmath>
#include <cstring>

#include "HubFixture.h"
#include "korvane/ClientLinkRefData.h"

namespace indhubtest {
namespace {

// User scripts named in a UserIndex of their own (type 3: no key map).
class KorvaneCore : public IndicatorHubTest {
 protected:
  // Writes one module and one catalogue entry for a script, then starts the hub, which imports
  // them at once; the order matters. The name goes unescaped into a Python literal and a file
  // name, so it must be plain. Parameter N has the default 3, which a script sees as params ==
  // [3.0]. The scripts keep their findings in module-level lists, which Eval reaches because
  // __import__ returns the module already loaded.
  korvane::IndicatorHubAPI* StartWith(const std::vector<std::pair<std::string, std::string>>& scripts,
                                      const HubSetup& setup = {}) {
    std::string catalogue = "IndexsList = [\n";
    for (const auto& [name, code] : scripts) {
      catalogue += "  {'name': '" + name + "', 'type': 3, 'param': [{'N': (3, 3)}]},\n";
      WriteScript("User/" + name + ".py", "from KorvaneCore import *\n" + code);
    }
    WriteScript("User/UserIndex.py", catalogue + "]\n");
    return Start(setup);
  }
};

// AT_IMPORT is evaluated during the import, when no run is on; SEEN gets one tuple per bar.
TEST_F(KorvaneCore, BarsAndDatesOfTheCurrentBar) {
  StartWith({{"PROBE", "SEEN = []\n"
                       "AT_IMPORT = (Close(), CurrentBar(), PlotNumeric('X', 1.0), ColorRGB(1, 2, 3))\n"
                       "def handle_data(params):\n"
                       "    SEEN.append((CurrentBar(), len(Close()), C() == Close(), Date()[-1], WeekDay()[-1],\n"
                       "                 Year()[-1], Month()[-1], Day()[-1], Hour()[-1], Minute()[-1], Time()[-1],\n"
                       "                 TradeDate()[-1], Vol()[-1], Position()[-1], BidPrice()[-1], BuyVol()[-1],\n"
                       "                 params, ContractNo(), BarType(), BarInterval(), ColorRGB(300, -5),\n"
                       "                 ColorUp(), ColorGold()))\n"}});
  // Outside a run the bar lists and plots answer None; colours answer.
  EXPECT_EQ(Eval("__import__('PROBE').AT_IMPORT"), "(None, None, None, 66051)");
  auto bars = Bars(3);
  // Only the time stamp changes, and its milliseconds, 123, show that Time() drops them: 143005.
  bars[2].DateTimeStamp = 20250817143005123ull;  // a Sunday
  korvane::IIndexObject* object = Place(L"PROBE", bars);
  ASSERT_EQ(hub_->Calculate(), 1);
  EXPECT_EQ(object->GetResults()->CurrentBar, 2);
  // The script plots at import only, and that call must leave no record behind.
  EXPECT_EQ(object->GetResults()->Count, 0);
  // At bar 0 Close() has one item and at bar 2 three: a script sees the bars up to the current
  // one, not later ones. Date() counts from 19000000, so 20250811 reads 1250811, and Monday is 1.
  // ColorRGB(300, -5) is limited to 255 and 0 with blue 0 by default, which makes 0xFF0000 or
  // 16711680. ColorUp() is the board double's 0xE03030, 14692400.
  EXPECT_EQ(Eval("__import__('PROBE').SEEN[0]"),
            "(0, 1, True, 1250811, 1, 2025, 8, 11, 9, 0, 90000, 20250811, 100, 50000, 0.0, 0, [3.0], "
            "'SHFE|F|CU|2509', 'M', 1, 16711680, 14692400, 16766720)");
  // Sunday is 7, not 0.
  EXPECT_EQ(Eval("__import__('PROBE').SEEN[2][:11]"), "(2, 3, True, 1250817, 7, 2025, 8, 17, 14, 30, 143005)");
}

TEST_F(KorvaneCore, TickNeedsAContractClientLinkKnows) {
  link_.SetCommodityTerms("SHFE|F|CU", 0, 10.0, 1.0f, 5.0, 1);
  link_.AddContract("SHFE|F|CU|2509");
  StartWith({{"TICK", "TICKS = []\n"
                      "def handle_data(params):\n"
                      "    TICKS.append(Tick())\n"}});
  const auto bars = Bars(1);
  korvane::IIndexObject* object = Place(L"TICK", bars);
  ASSERT_EQ(hub_->Calculate(), 1);
  object->SetContractNo("SHFE|F|CU|2599");
  ASSERT_EQ(hub_->Calculate(), 1);
  // The module lives on between runs, so each one-bar run adds an item. The second contract is of
  // the same commodity, whose terms are known, yet it was never added to ClientLink: the answer is
  // None.
  EXPECT_EQ(Eval("__import__('TICK').TICKS"), "[10.0, None]");
}

TEST_F(KorvaneCore, PlotsWriteTheirBarsPoint) {
  StartWith({{"LINES", "def handle_data(params):\n"
                       "    bar = CurrentBar()\n"
                       "    PlotNumeric('TWICE', 1.0)\n"
                       "    PlotNumeric('TWICE', float(bar), ColorRed(), 2.7)\n"
                       "    if bar >= 10:\n"
                       "        PlotNumeric('LATE', [bar, bar * 2])\n"
                       "    PlotNumeric('MISSING', 'x')\n"
                       "    if bar == 50:\n"
                       "        PlotPartLine('SEG', 40, 7.5, 45, 8.5, ColorBlue(), 3)\n"
                       "        PlotPartLine('FAR', 1000, 1.0)\n"
                       "    PlotBar('COL', Vol(), 2, False, 0x123456)\n"
                       "    PlotStickLine('STICK', 0, -bar)\n"
                       "    PlotIcon(bar % 2 == 0, 5.0, 3)\n"
                       "    PlotText(1.5, '\\u4ef7' * 10, 7)\n"
                       "    PlotNumeric('POS', 1)\n"}});
  const auto bars = Bars(500);
  korvane::IIndexObject* object = Place(L"LINES", bars);
  ASSERT_EQ(hub_->Calculate(), 1);
  auto plots = Plots(object);
  // Nine names for ten kinds of call: the icon and the text both have the empty name and share one
  // entry.
  ASSERT_EQ(plots.size(), 9u);
  const Plot& twice = plots[L"TWICE"];
  EXPECT_EQ(twice.values.size(), 500u);
  EXPECT_EQ(twice.values[7], 7.0);  // the second call wins
  EXPECT_EQ(twice.colour, 0xFF0000);
  // A width of 2.7 is cut to 2, not rounded. TWICE is plotted first and so is record 0.
  EXPECT_EQ(object->GetResults()->Records[0].Width, 2);
  const Plot& late = plots[L"LATE"];
  // A plot that starts late still has a point for the bars before it, filled with NaN, so the
  // index of a point is the index of its bar.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(std::isnan(late.values[i])) << i;
  EXPECT_EQ(late.values[10], 20.0);  // a list stands for its last item
  // A value that is not a number is no script error: the bar is counted as a miss and its point
  // stays NaN.
  EXPECT_EQ(plots[L"MISSING"].misses, 500);
  EXPECT_TRUE(std::isnan(plots[L"MISSING"].values[3]));
  const Plot& seg = plots[L"SEG"];
  EXPECT_EQ(seg.kind, 5);
  // The segment is stored at its starting bar, 40, and not at bar 50, where the script drew it.
  // The point's Extra bytes hold the other end.
  EXPECT_EQ(seg.values[40], 7.5);
  EXPECT_TRUE(std::isnan(seg.values[50]));
  std::int32_t otherBar, colour, width;
  double second;
  // For a segment, Extra holds the other bar at 0, the colour at 4, the second value at 8 and the
  // width at 16. memcpy is used because Extra is a byte array with no promise of alignment.
  std::memcpy(&otherBar, seg.points[40].Extra + 0, 4);
  std::memcpy(&colour, seg.points[40].Extra + 4, 4);
  std::memcpy(&second, seg.points[40].Extra + 8, 8);
  std::memcpy(&width, seg.points[40].Extra + 16, 4);
  EXPECT_EQ(otherBar, 45);
  EXPECT_EQ(colour, 0x0000FF);
  EXPECT_EQ(second, 8.5);
  EXPECT_EQ(width, 3);
  // Bar 1000 does not exist among 500 bars, so the point goes to the last one, 499.
  EXPECT_EQ(plots[L"FAR"].values[499], 1.0);
  const Plot& col = plots[L"COL"];
  EXPECT_EQ(col.kind, 2);
  // Vol() is a list and stands for its last item, the current bar's volume: at bar 4 that is 100 +
  // 124 % 97 = 127.
  EXPECT_EQ(col.values[4], static_cast<double>(bars[4].Qty));
  std::memcpy(&colour, col.points[4].Extra, 4);
  // For a bar the flag takes byte 4, so the second value begins at 5, an odd offset; for a stick
  // line it begins at 4.
  std::memcpy(&second, col.points[4].Extra + 5, 8);
  EXPECT_EQ(colour, 0x123456);
  EXPECT_EQ(col.points[4].Extra[4], 1);  // not filled
  EXPECT_EQ(second, 2.0);
  std::memcpy(&second, plots[L"STICK"].points[9].Extra + 4, 8);
  EXPECT_EQ(second, -9.0);
  const Plot& icons = plots[L""];
  (void)icons;
  const korvane::IndexResults* r = object->GetResults();
  // Icons and texts are looked up in the records by kind, since the entry under the empty name has
  // the points of both in one list.
  for (int i = 0; i < r->Count; ++i) {
    const korvane::PlotRecord& rec = r->Records[i];
    if (rec.Kind == 6) {
      // The icon's condition is false at odd bars, which leaves NaN there; bar 4 has the price
      // 5.0.
      EXPECT_TRUE(std::isnan(rec.Points[3].Value));
      EXPECT_EQ(rec.Points[4].Value, 5.0);
    }
    if (rec.Kind == 9) {
      // Whole characters within 19 bytes: six of three bytes.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec.Points[0].Extra)), U8(u8"价价价价价价"));
      EXPECT_EQ(rec.Colour, 7);
    }
    // POS alone sets Special; the same PlotNumeric call under other names leaves it 0.
    EXPECT_EQ(rec.Special, std::u16string(rec.Name) == u"POS" ? 1 : 0);
  }
}

// GetSeriesData counts from the current bar: -1 is this bar's value, None until it is set, and -2
// the previous bar's. The script adds to -2, so running a bar again replaces its sum and does not
// add the close twice.
TEST_F(KorvaneCore, SeriesCarryValuesFromBarToBarAndNewBarsContinueThem) {
  StartWith({{"SERIES", "CALLS = []\n"
                        "def handle_data(params):\n"
                        "    s = LoadSeries('sum')\n"
                        "    before = GetSeriesData(s, -1)\n"
                        "    previous = GetSeriesData(s, -2)\n"
                        "    SetSeriesData(s, (previous or 0) + Close()[-1])\n"
                        "    CALLS.append((CurrentBar(), before, GetSeriesData(s, -1) is not None))\n"
                        "    PlotNumeric('SUM', GetSeriesData(s, -1))\n"
                        "    PlotNumeric('BAR', CurrentBar())\n"}});
  auto bars = Bars(20);
  korvane::IIndexObject* object = Place(L"SERIES", bars);
  ASSERT_EQ(hub_->Calculate(), 1);
  EXPECT_EQ(Eval("__import__('SERIES').CALLS[:2]"), "[(0, None, True), (1, None, True)]");
  double sum = 0;
  for (const auto& b : bars) sum += b.Close;
  EXPECT_NEAR(Plots(object)[L"SUM"].values[19], sum, 1e-6);
  // One more bar: the last one again and the new one.
  bars.push_back(Bars(21)[20]);
  // push_back may have moved the vector's storage, so the object is given the pointer again along
  // with the new count.
  object->SetBars(bars.data(), 21, false);
  // Evaluated for its effect only, so that the next check sees just the bars CalculateNew runs.
  Eval("__import__('SERIES').CALLS.clear()");
  ASSERT_EQ(hub_->CalculateNew(), 1);
  EXPECT_EQ(Eval("[c[0] for c in __import__('SERIES').CALLS]"), "[19, 20]");
  auto plots = Plots(object);
  ASSERT_EQ(plots[L"SUM"].values.size(), 21u);
  EXPECT_NEAR(plots[L"SUM"].values[20], sum + bars[20].Close, 1e-6);
  // Bar 19 was run a second time and still has the sum of the 20 closes.
  EXPECT_NEAR(plots[L"SUM"].values[19], sum, 1e-6);
  EXPECT_EQ(plots[L"BAR"].values[5], 5.0);  // earlier points kept
  // A full run starts the series again.
  ASSERT_EQ(hub_->Calculate(), 1);
  EXPECT_NEAR(Plots(object)[L"SUM"].values[20], sum + bars[20].Close, 1e-6);
  // No bars: nothing runs, no records.
  object->SetBars(bars.data(), 0, false);
  // Cleared first, so that the empty list below proves that handle_data was not called.
  Eval("__import__('SERIES').CALLS.clear()");
  EXPECT_EQ(hub_->Calculate(), 1);
  EXPECT_EQ(object->GetResults()->Count, 0);
  EXPECT_EQ(Eval("__import__('SERIES').CALLS"), "[]");
}

TEST_F(KorvaneCore, AFailingScriptIsReportedOnceAfterTheLockIsReleased) {
  StartWith({{"FAILS", "def check(n):\n"
                       "    raise ValueError('\\u5747\\u7ebf\\u53c2\\u6570\\u9519\\u8bef')\n"
                       "def handle_data(params):\n"
                       "    if CurrentBar() == 3:\n"
                       "        check(params[0])\n"
                       "    PlotNumeric('OK', 1.0)\n"},
             {"EXITS", "def handle_data(params):\n"
                       "    raise SystemExit(3)\n"}});
  std::vector<int> lockHeld;
  // The subscriber runs inside the Calculate call that failed. PyGILState_Check answers 1 if the
  // calling thread holds the interpreter lock; taking it here would hide exactly what is being
  // tested.
  link_.OnCommonUI([&](const std::string&) { lockHeld.push_back(PyGILState_Check()); });
  const auto bars = Bars(10);
  korvane::IIndexObject* object = Place(L"FAILS", bars);
  EXPECT_EQ(hub_->Calculate(), 0);
  auto plots = Plots(object);
  // The failing call at bar 3 comes before the plot, so bars 0 to 2 have values, while the record
  // still has points for all 10 bars.
  ASSERT_EQ(plots[L"OK"].values.size(), 10u);
  EXPECT_EQ(plots[L"OK"].values[2], 1.0);  // what was stored before the failure
  EXPECT_TRUE(std::isnan(plots[L"OK"].values[3]));
  // Every later run stops at its first bar.
  EXPECT_EQ(hub_->Calculate(), 0);
  EXPECT_EQ(hub_->CalculateNew(), 0);
  // Three failing runs, one notice: only the first failure is sent, although all three return 0.
  ASSERT_EQ(link_.CommonUIBlocks().size(), 1u);
  EXPECT_EQ(lockHeld, std::vector<int>{0});
  korvane::TCommonNotice notice;
  std::memcpy(&notice, link_.CommonUIBlocks()[0].data(), sizeof notice);
  EXPECT_EQ(notice.Kind, 256u);
  EXPECT_EQ(notice.Value, 0);
  // 990 even for this short message, so the field is not the length of the text.
  EXPECT_EQ(notice.TextLength, 990u);
  EXPECT_EQ(std::strlen(notice.Time), 19u);
  const std::string text = NoticeTexts()[0];
  EXPECT_EQ(text.rfind(U8(u8"ValueError: 均线参数错误\r\n\n"), 0), 0u) << text;
  // The GBK bytes of the message, not its UTF-8 ones.
  EXPECT_NE(std::string(notice.Text).find("\xBE\xF9\xCF\xDF"), std::string::npos);
  const std::size_t first = text.find("File \"");
  const std::size_t second = text.find("File \"", first + 1);
  ASSERT_NE(second, std::string::npos);
  // Just two entries, handle_data and then check: the traceback shows the script's own calls,
  // outermost first.
  EXPECT_EQ(text.find("File \"", second + 1), std::string::npos);
  EXPECT_NE(text.find("in handle_data\n", first), std::string::npos);
  EXPECT_LT(text.find("in handle_data"), text.find("in check"));

  // SystemExit is an error like any other: reported, the process lives.
  hub_->SetCurrentObject(Place(L"EXITS", bars));
  // Python's own PyErr_Print would end the process on SystemExit, so the error has to be fetched
  // and formatted without it. FAILS having been reported does not silence this script.
  EXPECT_EQ(hub_->Calculate(), 0);
  ASSERT_EQ(NoticeTexts().size(), 2u);
  EXPECT_EQ(NoticeTexts()[1].rfind("SystemExit: 3\r\n\n", 0), 0u) << NoticeTexts()[1];
}

TEST_F(KorvaneCore, ALongErrorIsCutAtAWholeCharacter) {
  StartWith({{"LONG", "def handle_data(params):\n"
                      "    raise ValueError('\\u9519' * 700)\n"}});
  const auto bars = Bars(1);
  Place(L"LONG", bars);
  EXPECT_EQ(hub_->Calculate(), 0);
  ASSERT_EQ(link_.CommonUIBlocks().size(), 1u);
  korvane::TCommonNotice notice;
  std::memcpy(&notice, link_.CommonUIBlocks()[0].data(), sizeof notice);
  const std::size_t length = std::strlen(notice.Text);
  // The cut counts GBK bytes: 12 for the prefix and 2 * 488 = 976 make 988. One more character
  // would make 990 and leave no room for the terminating zero. Cutting the three-byte UTF-8 form
  // first would have kept far fewer characters.
  EXPECT_EQ(length, 988u);  // "ValueError: " and 488 two-byte characters
  EXPECT_EQ(notice.Text[990], 0);
}

}  // namespace
}  // namespace indhubtest
