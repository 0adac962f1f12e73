// A grid view's columns: what a stored layout and the ignore list load as,
// saves over longer sections, moves reported by the grid and the column
// dialog's answers.
#include <cstring>
#include <string>
#include <vector>

#include "GridCtrl.h"
#include "GridTypes.h"
#include "TradeViewsFixture.h"
#include "platform/Profile.h"

namespace tvtest {
namespace {

// Views here load their columns while being constructed, so a test writes the config files first
// and then makes the view. What a view saved is checked by making another one on the same files.
// In a stored line the id comes first, the alignment third and the width fourth; the key number
// gives the position. Order is compared as a list of ids, and a column's position in Columns() is
// also its position in the grid.
class ViewColumnsTest : public TradeViewsTest {};

// A grid view of `count` columns in section "OrderInfo".
class ColumnsView final : public tradeviews::TDataInfo {
 public:
  // InitView names the section and the column count that LoadColumns works with, so it has to run
  // first. ApplyColumnWidths comes last, as it hands the loaded widths to the grid.
  explicit ColumnsView(int count) : TDataInfo(0) {
    SetViewType(10);
    InitView(L"OrderInfo", count);
    LoadColumns();
    ApplyColumnWidths();
  }
  // Lists all entries in display order, ignored ones included.
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const auto& e : Columns()) ids.push_back(e.id);
    return ids;
  }
};

// Lists just the columns the setup dialog would offer, so ignored ones are missing here.
std::vector<int> SetupIds(const tradeviews::TDataInfo& view) {
  std::vector<int> ids;
  for (const auto& e : view.SetupColumns()) ids.push_back(e.id);
  return ids;
}

TEST_F(ViewColumnsTest, StoredLinesLoadAsTheViewCanUseThem) {
  Start();
  struct Case {
    const char* what;
    const char* section;  // the [OrderInfo] lines
    const char* ignore;   // ignoreCol, or null for no ignore file
    int count;
    std::vector<int> ids, widths, alignments;
  };
  // Usable stored ids come first in key order, then the ids not named, ascending, with width 107.
  // In the gap case key 1 is missing, so reading stops after key 0: id 1 keeps its 80, while id 3
  // under key 2 is never seen and gets the default. One line of three fields is enough to set the
  // loaded widths to 100, even where 55 and 66 are stored. Alignments 5 and -1 become 2 in the
  // longer lines but stay as they are in the short ones.
  const Case cases[] = {
      {"three fields last: every loaded width 100", "0=2|1|0|55|A\n1=0|1|0|66|B\n2=1|1|1\n", nullptr, 3,
       {2, 0, 1}, {100, 100, 100}, {0, 0, 1}},
      {"alignments 5 and -1 in four fields", "0=0|1|5|50|A\n1=1|1|-1|60|B\n", nullptr, 2, {0, 1}, {50, 60}, {2, 2}},
      {"alignments 5 and -1 in three fields", "0=0|1|5\n1=1|1|-1\n", nullptr, 2, {0, 1}, {100, 100}, {5, -1}},
      {"a key gap ends reading", "0=1|1|0|80|A\n2=3|1|0|80|C\n", nullptr, 5, {1, 0, 2, 3, 4},
       {80, 107, 107, 107, 107}, {0, 0, 0, 0, 0}},
      {"lines past the count are not read", "0=1|1|0|80|A\n1=0|1|0|70|B\n2=2|1|0|60|C\n", nullptr, 2, {1, 0},
       {80, 70}, {0, 0}},
      {"a repeated id and one outside the view are dropped", "0=2|1|2|90|A\n1=2|1|0|91|B\n2=9|1|0|92|C\n", nullptr,
       5, {2, 0, 1, 3, 4}, {90, 107, 107, 107, 107}, {2, 0, 0, 0, 0}},
      {"a negative id is dropped", "0=-3|1|0|90|A\n1=1|1|0|91|B\n", nullptr, 2, {1, 0}, {91, 107}, {0, 0}},
      {"no file: the defaults", nullptr, nullptr, 3, {0, 1, 2}, {107, 107, 107}, {0, 0, 0}},
      {"an ignored column keeps its place at width 0", "0=0|1|0|70|A\n1=1|1|0|71|B\n2=2|1|0|72|C\n", "1||", 3,
       {0, 1, 2}, {70, 0, 72}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Both files go before each case, or a case without a section or ignore list would load the
    // lines of the one before.
    std::remove(ConfigFile("TradeViews.Header.pri").c_str());
    std::remove(ConfigFile("TradeViews.Ignore.pub").c_str());
    if (c.section != nullptr) WriteFile("TradeViews.Header.pri", std::string("[OrderInfo]\n") + c.section);
    if (c.ignore != nullptr) WriteFile("TradeViews.Ignore.pub", std::string("[OrderInfo]\nignoreCol=") + c.ignore + "\n");
    ColumnsView view(c.count);
    EXPECT_EQ(view.Ids(), c.ids) << c.what;
    std::vector<int> widths, alignments;
    for (std::size_t i = 0; i < view.Columns().size(); ++i) {
      const auto& e = view.Columns()[i];
      // A column that is not shown counts as width 0, which is what the grid must report at the
      // same position. The entry itself stays in the list.
      const bool shown = e.available && !e.ignored && e.visible;
      widths.push_back(shown ? e.width : 0);
      alignments.push_back(e.alignment);
      EXPECT_EQ(view.Grid()->GetColumnWidth(int(i)), widths.back()) << c.what << " column " << i;
      // The title comes from the text number 90 + id and not from the stored line: id 2 reads
      // "#92" although its line may end in "A".
      EXPECT_EQ(std::wstring(e.title), L"#" + std::to_wstring(90 + e.id)) << c.what;
    }
    EXPECT_EQ(widths, c.widths) << c.what;
    EXPECT_EQ(alignments, c.alignments) << c.what;
  }
}

TEST_F(ViewColumnsTest, ASaveOverALongerSectionLeavesItsLaterKeysToLoadAgain) {
  Start();
  WriteFile("TradeViews.Header.pri", "[OrderInfo]\n0=4|1|0|50|E\n1=3|1|0|50|D\n2=2|1|0|50|C\n3=1|1|0|50|B\n"
                                     "4=0|1|0|50|A\n");
  {
    ColumnsView three(3);
    EXPECT_EQ(three.Ids(), (std::vector<int>{2, 0, 1}));  // 4 and 3 lie outside three columns
    // Three columns write keys 0 to 2 and leave the rest of the section alone.
    ASSERT_TRUE(three.SaveColumns());
  }
  const std::string file = ConfigFile("TradeViews.Header.pri");
  EXPECT_EQ(platform::ProfileGetStringW(file, L"OrderInfo", L"3", L""), L"1|1|0|50|B");
  EXPECT_EQ(platform::ProfileGetStringW(file, L"OrderInfo", L"4", L""), L"0|1|0|50|A");
  // Keys 0-2 now hold 2, 0, 1 and keys 3-4 the old 1 and 0: the repeats drop.
  ColumnsView five(5);
  // No key names 3 or 4 any more, so both follow at the end as defaults.
  EXPECT_EQ(five.Ids(), (std::vector<int>{2, 0, 1, 3, 4}));
}

TEST_F(ViewColumnsTest, MovesKeepTheFirstColumnAndIgnorePositionsPastTheEnd) {
  Start();
  ColumnsView view(5);
  struct Case {
    int from, to;
    std::vector<int> ids;
  };
  // The moves run on one view, each from the order the last one left. The refused ones come first
  // and expect the starting order. Then 1 to 3 takes id 1 out and puts it back at position 3,
  // giving 0, 2, 3, 1, 4, and 4 to 1 brings id 4 forward to second place.
  const Case cases[] = {
      {0, 2, {0, 1, 2, 3, 4}}, {2, 0, {0, 1, 2, 3, 4}}, {1, 9, {0, 1, 2, 3, 4}}, {7, 2, {0, 1, 2, 3, 4}},
      {-1, 2, {0, 1, 2, 3, 4}}, {1, 3, {0, 2, 3, 1, 4}}, {4, 1, {0, 4, 2, 3, 1}},
  };
  for (const Case& c : cases) {
    // GridPair puts its first argument in the low half, so a move carries the old position low and
    // the new one high.
    view.OnNotify(tradeviews::kGridColumnMoved, tradeviews::GridPair(c.from, c.to), 0, 0);
    EXPECT_EQ(view.Ids(), c.ids) << c.from << "->" << c.to;
  }
  // Every move that happened was saved.
  ColumnsView again(5);
  EXPECT_EQ(again.Ids(), (std::vector<int>{0, 4, 2, 3, 1}));
  // A resize names the position in the high half and the width in the low.
  view.OnNotify(tradeviews::kGridColumnResized, tradeviews::GridPair(77, 2), 0, 0);
  EXPECT_EQ(view.Columns()[2].width, 77);
  view.OnNotify(tradeviews::kGridColumnResized, tradeviews::GridPair(66, 12), 0, 0);  // no such column
  // A fresh view shows that the width of 77 reached the file and that the report for position 12
  // did not disturb it.
  ColumnsView resized(5);
  EXPECT_EQ(resized.Columns()[2].width, 77);
}

// Builds one entry of a dialog answer. The index is the place in the list the dialog was offered,
// not the column id. At most 20 characters of the title are copied, and the zeroed item ends a
// shorter one.
korvane::PlateColumn Item(std::uint8_t index, bool shown, std::uint8_t alignment, const char16_t* title) {
  korvane::PlateColumn item{};
  item.FieldId = index;
  item.Visible = shown ? 1 : 0;
  item.Flag = alignment;
  for (int i = 0; i < 20 && title[i] != u'\0'; ++i) item.Name[i] = title[i];
  return item;
}

TEST_F(ViewColumnsTest, TheDialogOrdersTheOfferedColumnsAndIsSaved) {
  Start();
  WriteFile("TradeViews.Ignore.pub", "[OrderInfo]\nignoreCol=2\n");
  struct Case {
    const char* what;
    std::vector<korvane::PlateColumn> answer;
    std::vector<int> ids;
  };
  // With id 2 ignored, the offered indexes 0 to 3 stand for ids 0, 1, 3 and 4. The answer 3, 1
  // therefore means ids 4 and 1; ids 0 and 3 follow in their old order, and the ignored id goes
  // last. In the third case index 9 is dropped, and so is the second entry for index 1.
  const Case cases[] = {
      {"the whole list reversed", {Item(3, true, 0, u"D"), Item(2, false, 2, u"C"), Item(1, true, 1, u"B"),
                                   Item(0, true, 0, u"A")},
       {4, 3, 1, 0, 2}},
      {"entries 3 and 1 named: the rest follow in their old order", {Item(3, true, 0, u"D"), Item(1, true, 0, u"B")},
       {4, 1, 0, 3, 2}},
      {"indexes outside the list or repeated change nothing", {Item(9, true, 0, u"X"), Item(1, true, 0, u"B"),
                                                               Item(1, false, 0, u"B")},
       {1, 0, 3, 4, 2}},
  };
  for (const Case& c : cases) {
    // Each case starts from the default order, because the last answer was saved. The ignore file
    // stays.
    std::remove(ConfigFile("TradeViews.Header.pri").c_str());
    ColumnsView view(5);  // ids 0-4, 2 ignored: the dialog offers 0, 1, 3, 4
    // The answer has to be ready before the dialog is opened, since the next call already uses it.
    panels_.OfferColumnConfig(c.answer, false);
    view.ShowColumnSetup();
    const auto uses = panels_.ColumnConfigUses();
    ASSERT_FALSE(uses.empty());
    ASSERT_EQ(uses.back().columns.size(), 4u) << c.what;
    EXPECT_EQ(uses.back().title, L"#265");
    EXPECT_EQ(view.Ids(), c.ids) << c.what;
    ColumnsView loaded(5);
    EXPECT_EQ(loaded.Ids(), c.ids) << c.what;
  }
  // The first answer's texts and flags reached the entries.
  std::remove(ConfigFile("TradeViews.Header.pri").c_str());
  ColumnsView view(5);
  panels_.OfferColumnConfig(cases[0].answer, false);
  view.ShowColumnSetup();
  // Position 1 holds the answer's second entry, index 2, which is id 3.
  EXPECT_EQ(view.Columns()[1].visible, 0);  // id 3
  EXPECT_EQ(view.Columns()[1].alignment, 2);
  EXPECT_EQ(std::wstring(view.Columns()[1].title), L"C");
  // Id 3 was switched off in the dialog but is still offered, so it can be turned on again. The
  // ignored id 2 is the one left out.
  EXPECT_EQ(SetupIds(view), (std::vector<int>{4, 3, 1, 0}));
}

}  // namespace
}  // namespace tvtest
