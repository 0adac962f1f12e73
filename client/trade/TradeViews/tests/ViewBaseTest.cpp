// The view bases: the 32-byte key each base starts with and its table name,
// view types, the list style a skin picks, the text format, and what showing,
// hiding and grid notifications send.
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>

#include "DataView.h"
#include "Globals.h"
#include "TradeViewsFixture.h"
#include "platform/gfx/Gfx.h"

namespace tvtest {
namespace {

using tradeviews::GetDataView;

// Each test makes a view, drives it through its public calls and reads the result from the view
// itself or from the table calls that link_ recorded. Tests that look at the recorded calls clear
// them after registering the view, so that just the step under test is left to inspect. Views
// registered with the data view or put on the main form are taken out again before they are
// destroyed. Key fields are read by byte offset and not by member name, which pins the key's
// layout as well as its values.
class ViewBaseTest : public TradeViewsTest {};

// The length is passed along, so zero bytes inside the key do not end the string early.
std::string KeyBytes(const korvane::TTableOpenReq& key) {
  return std::string(reinterpret_cast<const char*>(&key), sizeof key);
}

// A grid view whose filter is one entry and whose grid hooks count calls.
class RecordingView final : public tradeviews::TDataInfo {
 public:
  RecordingView() : TDataInfo(0) { SetViewType(9); }
  std::vector<int> hooks;  // the OnNotify targets called, by type
  // The single entry gives the showing test a SetTableConfig call whose place it can compare with
  // that of the page query.
  void ApplyFilter() override {
    korvane::TTableConfigItem item{};
    item.ItemType = 11;
    GetDataView().QueryTable(TableName(), &item, 1);
  }
  // Each hook records the number of the notification type that should reach it, so the list can be
  // compared directly with the types sent. Type 8 has no hook here.
  void OnCellClick(std::int64_t) override { hooks.push_back(2); }
  void OnContextMenu(std::int64_t, int, int) override { hooks.push_back(3); }
  void OnCellDblClick(std::int64_t) override { hooks.push_back(4); }
  void OnColumnResized(std::int64_t) override { hooks.push_back(5); }
  void OnColumnMoved(std::int64_t) override { hooks.push_back(6); }
  void OnFilterChanged() override { hooks.push_back(7); }
};

class SpreadView final : public tradeviews::TSpreadView {};

TEST_F(ViewBaseTest, EachBaseStartsWithItsKeyAndAnOwnTableName) {
  TestView info(9);
  SpreadView spread;
  const std::string a = KeyBytes(info.Key()), b = KeyBytes(spread.Key());
  struct Field {
    const char* what;
    int offset;
    std::int32_t info, spread;
    bool word;
  };
  // The two bases differ in three fields: the plain view of type 9 has row kind 0, is active and
  // has interval 120, while the spread view starts with 255, inactive and 100.
  const Field fields[] = {
      {"row kind", 0, 0, 255, false},   {"sort field", 22, 0, 0, true},   {"sort flag", 26, 1, 1, false},
      {"active flag", 27, 1, 0, false}, {"interval", 28, 120, 100, true},
  };
  for (const Field& f : fields) {
    std::int32_t x = 0, y = 0;
    // Offset 22 is not a multiple of four, so the value is copied out and not read through an int
    // pointer. For a one-byte field the rest of x stays zero, so on a little-endian machine a byte
    // of 255 reads as 255 and not as -1.
    std::memcpy(&x, a.data() + f.offset, f.word ? 4 : 1);
    std::memcpy(&y, b.data() + f.offset, f.word ? 4 : 1);
    EXPECT_EQ(x, f.info) << f.what;
    EXPECT_EQ(y, f.spread) << f.what;
  }
  // The prefix carries the process id in hex: process 4660 expects names that begin with
  // "tv1234_".
  const std::string prefix = "tv" + [] {
    char pid[16];
    std::snprintf(pid, sizeof pid, "%x_", unsigned(getpid()));
    return std::string(pid);
  }();
  // rfind from position 0 can match at the very start alone, so this is a starts-with check.
  EXPECT_EQ(std::string(info.TableName()).rfind(prefix, 0), 0u) << info.TableName();
  EXPECT_NE(std::string(info.TableName()), std::string(spread.TableName()));
  EXPECT_EQ(spread.BandHeight(), 26);
  EXPECT_EQ(spread.Mode(), 0);
}

TEST_F(ViewBaseTest, NoTwoOfTenThousandViewsShareAName) {
  // Made and freed in turn, a freed view's memory is reused at once: the
  // names must not follow the address.
  std::set<std::string> names;
  for (int i = 0; i < 10000; ++i) {
    auto* view = new SpreadView;
    const std::string name = view->TableName();
    // With an id of up to eight hex digits the prefix takes at most 11 characters, which leaves
    // nine to tell the views of one process apart.
    EXPECT_LE(name.size(), 20u);
    EXPECT_TRUE(names.insert(name).second) << name;
    delete view;
  }
}

TEST_F(ViewBaseTest, ViewTypesGiveRowKindsAndTitles) {
  Start();
  struct Case {
    int type;
    int kind;
    int title;  // SelfDefine text number, -1: the previous title stays
  };
  // The order of the rows matters, because one view goes through them all. Type 21 sets "#861"
  // (501 + 360), and types 12 and 0 must leave that text in place. Type 32 then sets "#845", which
  // type 33 keeps.
  const Case cases[] = {{1, 8, 220},  {5, 2, 217},   {9, 0, 210},   {11, 17, 302}, {21, 30, 360},
                        {12, 255, -1}, {0, 255, -1}, {32, 29, 344}, {33, 255, -1}};
  TestView view(3);
  for (const Case& c : cases) {
    const std::wstring before = view.Title();
    view.SetViewType(c.type);
    EXPECT_EQ(view.ViewType(), c.type);
    EXPECT_EQ(view.RowKind(), c.kind) << c.type;
    if (c.title < 0)
      EXPECT_EQ(view.Title(), before) << c.type;
    else
      EXPECT_EQ(view.Title(), L"#" + std::to_wstring(501 + c.title)) << c.type;
  }
}

TEST_F(ViewBaseTest, TheSkinAndTheLightFlagPickTheListStyle) {
  Start();
  tradeviews::DisplayGlobals& g = tradeviews::GetDisplayGlobals();
  struct Case {
    int skin;
    std::uint8_t light;
    int style;
  };
  // The light flag matters for skin 1 alone: it turns style 1 into style 0. Skin 2 stays at style
  // 1 with or without it.
  const Case cases[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {1, 1, 0}, {2, 0, 1}, {2, 1, 1}};
  for (const Case& c : cases) {
    shell_.skinId = c.skin;
    TestView view(9, c.light);
    // The addresses are compared, so the view must point at the shared style itself and not at a
    // copy with equal contents.
    EXPECT_EQ(view.Style(), &g.listStyle[c.style]) << c.skin << "/" << int(c.light);
    EXPECT_EQ(view.EffectiveSkin(), c.skin == 1 && c.light ? 0 : c.skin);
  }
}

TEST_F(ViewBaseTest, OnlyASizeChangeRebuildsTheTextFormat) {
  Start();
  tradeviews::DisplayGlobals& g = tradeviews::GetDisplayGlobals();
  TestView view(9);
  view.ApplyFontSize();
  ASSERT_NE(view.TextFormat(), nullptr);
  // The first call has made a format, so the builds are counted from here.
  const int builds = view.TextFormatBuilds();
  std::wcscpy(g.listStyle[0].familyName, L"Arial");
  g.listStyle[0].fontWeight = 700;
  view.ApplyFontSize();
  EXPECT_EQ(view.TextFormatBuilds(), builds);
  // The size is the trigger, but the rebuild takes the whole style: the family name set earlier
  // shows up in the format now. The starting size must not be 18 already, or nothing would be
  // rebuilt.
  g.listStyle[0].fontSize = 18;
  view.ApplyFontSize();
  EXPECT_EQ(view.TextFormatBuilds(), builds + 1);
  EXPECT_EQ(view.TextFormat()->GetFontSize(), 18.0f);
  EXPECT_EQ(view.TextFormat()->GetFontFamilyName(), L"Arial");
}

TEST_F(ViewBaseTest, HidingAndShowingTheControlSendTheKeyAndAskForThePage) {
  Start();
  auto* view = new TestView(9);
  // A top other than zero shows that the page queries carry the view's own position: each must
  // have 40 as Param1.
  view->top = 40;
  mainForm_->AddInline(view);
  mainForm_->Show();
  GetDataView().AddView(view);
  link_.ClearTableCalls();
  view->Hide();
  auto calls = link_.TableCalls();
  ASSERT_FALSE(calls.empty());
  for (const auto& call : calls) {
    EXPECT_EQ(call.op, "ModifyTable");
    // Byte 27 is the key's active flag. Hiding may send nothing but key changes, so a page query
    // here fails the test.
    EXPECT_EQ(call.bytes[27], 0);
  }
  link_.ClearTableCalls();
  view->Show();
  calls = link_.TableCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].op, "ModifyTable");
  EXPECT_EQ(calls[0].bytes[27], 1);
  const auto queries = Queries();
  ASSERT_FALSE(queries.empty());
  for (const auto& q : queries) EXPECT_EQ(q.Param1, 40);
  GetDataView().RemoveView(view);
  mainForm_->DelInline(view);
  delete view;
}

TEST_F(ViewBaseTest, AShownGridViewSendsItsFilterAndThenAsksForThePage) {
  Start();
  auto* view = new RecordingView;
  mainForm_->AddInline(view);
  mainForm_->Show();
  // Hidden before it is registered, so that the later Show is a real change of state.
  view->Hide();
  GetDataView().AddView(view);
  link_.ClearTableCalls();
  view->Show();
  const auto calls = link_.TableCalls();
  // Finds the first filter and the first query after it; a query sent before the filter does not
  // count. For ModifyTable, QryTable, SetTableConfig, QryTable the result is 2 and 3. If no query
  // follows the filter, pageAfterFilter stays -1 and the comparison fails.
  int filterAt = -1, pageAfterFilter = -1;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].op == "SetTableConfig" && filterAt < 0) filterAt = int(i);
    if (calls[i].op == "QryTable" && filterAt >= 0 && pageAfterFilter < 0) pageAfterFilter = int(i);
  }
  EXPECT_GE(filterAt, 0);
  EXPECT_GT(pageAfterFilter, filterAt);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].op, "ModifyTable");
  EXPECT_EQ(calls[0].bytes[27], 1);
  GetDataView().RemoveView(view);
  mainForm_->DelInline(view);
  delete view;
}

TEST_F(ViewBaseTest, GridNotificationsReachTheirOperations) {
  Start();
  RecordingView view;
  GetDataView().AddView(&view);
  link_.ClearTableCalls();
  // Types on both sides of the handled range must neither reach a hook nor send a table call.
  for (int type : {0, 1, 9, 12, -1}) view.OnNotify(type, 1, 2, 3);
  EXPECT_TRUE(view.hooks.empty());
  EXPECT_TRUE(link_.TableCalls().empty());
  for (int type = 2; type <= 7; ++type) view.OnNotify(type, 0, 0, 0);
  EXPECT_EQ(view.hooks, (std::vector<int>{2, 3, 4, 5, 6, 7}));
  view.OnNotify(8, 0, 0, 0);  // scrolled: the page again
  // The hooks of this view send nothing, so the one query since the clearing belongs to type 8.
  EXPECT_EQ(Queries().size(), 1u);
  // The view lives on the stack and has to leave the data view before the function ends.
  GetDataView().RemoveView(&view);
}

TEST_F(ViewBaseTest, RowsOutsideTheLoadedPageHaveNoRecord) {
  TestView view(9);
  tradeviews::TViewPage& page = view.Page();
  page.first = 10;
  page.count = 2;
  page.total = 40;
  // Three records stand behind a count of two. Grid row 13 would be index 2, which the vector
  // holds but the count excludes, so it must give null.
  page.records.assign(3, std::vector<std::uint8_t>(8, 0));
  page.records[0][0] = 'a';
  page.records[1][0] = 'b';
  struct Case {
    int gridRow;
    char first;  // 0: no record
  };
  // The record index is the grid row less first less one: row 11 gives 11 - 10 - 1 = 0, and row 10
  // lies just before the page.
  const Case cases[] = {{0, 0}, {1, 0}, {10, 0}, {11, 'a'}, {12, 'b'}, {13, 0}, {-5, 0}};
  for (const Case& c : cases) {
    const std::uint8_t* record = view.GetRowData(c.gridRow);
    if (c.first == 0)
      EXPECT_EQ(record, nullptr) << c.gridRow;
    else
      ASSERT_NE(record, nullptr) << c.gridRow;
    if (record != nullptr && c.first != 0) EXPECT_EQ(char(record[0]), c.first);
  }
}

TEST_F(ViewBaseTest, EitherPartOfANullViewHasNoControl) {
  // The casts pick the overload, since a bare nullptr would fit both pointer types.
  EXPECT_EQ(tradeviews::ViewCtrl(static_cast<tradeviews::TView*>(nullptr)), nullptr);
  EXPECT_EQ(tradeviews::ViewCtrl(static_cast<korvane::ITradeView*>(nullptr)), nullptr);
  SpreadView view;
  // The handle and the control are different bases of one object and may have different addresses,
  // so the expected value is a cast as well.
  EXPECT_EQ(tradeviews::ViewCtrl(static_cast<korvane::ITradeView*>(&view)), static_cast<VLCtrl*>(&view));
}

}  // namespace
}  // namespace tvtest
