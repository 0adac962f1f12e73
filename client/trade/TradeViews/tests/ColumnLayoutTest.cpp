// The column layout files: header lines, the ignore list, saves over
// longer sections and the column dialog's items.
#include <cstring>

#include "ColumnLayout.h"
#include "TradeViewsFixture.h"

namespace tvtest {
namespace {

// The tests write the layout files as literal text, call the free functions of tradeviews and
// compare the entries that come back. Those that touch files call Start() first, while the
// header-line and dialog tests work on memory alone. Results are often preset to a wrong value, so
// a function that leaves its output unwritten fails as well.
class ColumnLayoutTest : public TradeViewsTest {};

TEST_F(ColumnLayoutTest, HeaderLinesOfBothForms) {
  struct Case {
    const wchar_t* line;
    std::int32_t id, alignment, width;
    std::uint8_t visible;
    bool newFormat;
  };
  // Alignment above 2 becomes 2 in the five-piece form only: 7 gives 2, and -1 read as unsigned is
  // huge and gives 2 too, while the three-piece line "6|1|7" keeps 7 and leaves the width 0.
  const Case cases[] = {
      {L"4|0|7|120|Price", 4, 2, 120, 0, true},
      {L"4|1|1", 4, 1, 0, 1, false},
      {L"9|1|-1|80|Qty", 9, 2, 80, 1, true},   // a negative alignment read unsigned
      {L"6|1|7", 6, 7, 0, 1, false},           // the old form is not clamped
      {L"x|1|1|50|A", 0, 1, 50, 1, true},      // malformed numbers read as 0
  };
  for (const Case& c : cases) {
    tradeviews::TColumnEntry e;
    // available and newFormat start opposite to what is expected, so the checks pass only if the
    // parser sets both itself.
    e.available = 0;
    bool newFormat = !c.newFormat;
    tradeviews::ParseHeaderLine(c.line, e, newFormat);
    EXPECT_EQ(e.id, c.id) << c.line;
    EXPECT_EQ(e.visible, c.visible) << c.line;
    EXPECT_EQ(e.alignment, c.alignment) << c.line;
    EXPECT_EQ(e.width, c.width) << c.line;
    EXPECT_EQ(e.available, 1) << c.line;
    EXPECT_EQ(newFormat, c.newFormat) << c.line;
  }
}

TEST_F(ColumnLayoutTest, AShortSectionLoadsWhatItHasAndSavesKeepLaterKeys) {
  Start();
  std::vector<tradeviews::TColumnEntry> list;
  bool newFormat = false;
  EXPECT_FALSE(tradeviews::LoadHeaderConfig(L"OrderInfo", 5, list, newFormat));  // no file
  WriteFile("TradeViews.Header.pri", "[OrderInfo]\n0=3|1|0|90|A\n1=5|0|2|70|B\n");
  // Two of the five wanted entries exist, so the result is false, yet those two are still
  // delivered in the list.
  EXPECT_FALSE(tradeviews::LoadHeaderConfig(L"OrderInfo", 5, list, newFormat));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].id, 5);
  EXPECT_TRUE(newFormat);

  WriteFile("TradeViews.Header.pri",
            "[OrderInfo]\n0=1|1|0|10|a\n1=2|1|0|10|b\n2=3|1|0|10|c\n3=4|1|0|10|d\n4=5|1|0|10|e\n5=6|1|0|10|f\n");
  // Three entries go over a section of six: keys 0 to 2 are replaced by ids 20 to 22, and keys 3
  // to 5 keep ids 4, 5 and 6. The load of six then succeeds only because the later keys survived.
  std::vector<tradeviews::TColumnEntry> three(3);
  for (int i = 0; i < 3; ++i) {
    three[std::size_t(i)].id = 20 + i;
    three[std::size_t(i)].width = 55;
    std::wcscpy(three[std::size_t(i)].title, L"T");
  }
  ASSERT_TRUE(tradeviews::SaveHeaderConfig(L"OrderInfo", three));
  ASSERT_TRUE(tradeviews::LoadHeaderConfig(L"OrderInfo", 6, list, newFormat));
  const std::int32_t ids[6] = {20, 21, 22, 4, 5, 6};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list[std::size_t(i)].id, ids[i]) << i;
  EXPECT_EQ(list[0].width, 55);
}

TEST_F(ColumnLayoutTest, IgnoredIdsSkipEmptyPieces) {
  Start();
  // The 99 shows that the output list is emptied before loading, even when there is nothing to
  // read, and that case still returns true.
  std::vector<std::int32_t> ids{99};
  EXPECT_TRUE(tradeviews::LoadIgnoredColumns(L"HoldInfo", ids));
  EXPECT_TRUE(ids.empty());
  // "3||9|" splits into 3, an empty piece, 9 and another empty piece; an empty piece must not turn
  // into column id 0.
  WriteFile("TradeViews.Ignore.pub", "[HoldInfo]\nignoreCol=3||9|\n[OrderInfo]\nignoreCol=12\n");
  tradeviews::LoadIgnoredColumns(L"HoldInfo", ids);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{3, 9}));
  tradeviews::LoadIgnoredColumns(L"OrderInfo", ids);
  EXPECT_EQ(ids, (std::vector<std::int32_t>{12}));
  // A section that is absent from the file must clear the 12 left by the previous load.
  tradeviews::LoadIgnoredColumns(L"FundInfo", ids);
  EXPECT_TRUE(ids.empty());
}

TEST_F(ColumnLayoutTest, DialogItemsCutTitlesAndHideIgnoredColumns) {
  std::vector<tradeviews::TColumnEntry> list(3);
  std::wcscpy(list[0].title, L"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  list[0].width = 0x12345;
  list[0].alignment = 2;
  list[1].ignored = 1;
  list[2].visible = 0;
  korvane::PlateColumn items[2];
  // Filling the items with 0x7f makes missing writes visible, including a missing terminator after
  // the cut title.
  std::memset(items, 0x7f, sizeof items);
  // Of the three entries only two fit the count given. The 26-letter title is cut to 20 letters,
  // the width keeps its low 16 bits (0x12345 gives 0x2345), and FieldId is the position in the
  // list, since the entries' own ids are left alike.
  tradeviews::GetColumnItems(list, items, 2);
  EXPECT_EQ(items[0].FieldId, 0);
  EXPECT_EQ(std::u16string(items[0].Name), u"ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(items[0].Width, 0x2345);
  EXPECT_EQ(items[0].Flag, 2);
  EXPECT_EQ(items[0].Visible, 1);
  EXPECT_EQ(items[1].FieldId, 1);
  EXPECT_EQ(items[1].Visible, 0);  // ignored though visible
}

}  // namespace
}  // namespace tvtest
