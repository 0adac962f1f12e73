// The order row tables and the spread set: built-in rows, deletes by every
// key width, bounds on what callers hand in, batch groups, declared volumes
// and the spreads handed to the quote source.
#include <cstdlib>

#include "SettingsTestSupport.h"

namespace settingsstore::test {
namespace {

// Receives rows from GetConfigRows. It keeps only the pointers passed to Add and owns nothing, so
// they are usable only while the rows behind them exist. At throws on an index out of range, which
// fails the test instead of reading past the vector.
struct RowsOf : IDataContainer {
  int Count() const override { return static_cast<int>(rows.size()); }
  const void* At(std::uint32_t i) const override { return rows.at(i); }
  void Clear() override { rows.clear(); }
  void Add(const void* r) override { rows.push_back(r); }
  void Reserve(std::uint32_t) override {}
  // Sorted, so that a comparison of names does not depend on the order in which the model hands
  // out its rows.
  std::vector<std::string> Names(std::size_t width) const {
    std::vector<std::string> names;
    for (const void* r : rows) names.push_back(RowName(r, width));
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<const void*> rows;
};

// Builds a row with all other bytes zero. strncpy stops one byte short of the field, so the last
// byte stays zero and even an overlong name is terminated.
template <class Row>
Row Named(const char* name, std::int32_t v1 = 0, std::int32_t v2 = 0) {
  Row r{};
  std::strncpy(r.Key, name, sizeof r.Key - 1);
  r.Value1 = v1;
  r.Value2 = v2;
  return r;
}

// Reads the names back through the model, using the key width that belongs to the list type.
std::vector<std::string> ListNames(SettingsModel& m, int type) {
  RowsOf rows;
  m.GetConfigRows(&rows, type);
  return rows.Names(kRowKeyWidth[type]);
}

// Counts the columns of one stored row in the file itself, independently of the model's reader.
// Rows count from 0. A file that does not load, or a table or row that is not there, gives -1,
// which keeps it apart from a row with no columns.
int Columns(const std::string& pri, const char* section, const char* table, int row) {
  TiXmlDocument doc;
  if (!doc.LoadFile(pri.c_str())) return -1;
  TiXmlElement* config = FindConfig(doc, section[0] == 'D' && std::strcmp(section, "DefaultSpreadInfo") == 0
                                              ? "SpreadInfoSet" : "TradeListConfig",
                                    section, table);
  if (config == nullptr) return -1;
  TiXmlElement* r = config->FirstChildElement("Row");
  for (int i = 0; r != nullptr && i < row; ++i) r = r->NextSiblingElement("Row");
  int n = 0;
  for (TiXmlElement* c = r ? r->FirstChildElement("Column") : nullptr; c; c = c->NextSiblingElement("Column")) ++n;
  return r ? n : -1;
}

TEST_F(SettingsFixture, BuiltInRowsAndTheirFallback) {
  Start();
  TDefaultOrderQtyRow qty{};
  // No row named IF2301 exists, so the last argument, true, asks for the "Default" row instead.
  // The returned key says "Default", which tells the caller that it got the fallback.
  model->GetNamedRow(1, "IF2301", &qty, true);
  EXPECT_EQ(RowName(qty.Key, 101), "Default");
  EXPECT_EQ(std::vector<int>({qty.Value1, qty.Value2, qty.Value3}), std::vector<int>({1, 1, 0}));
  TOverPriceRow over{};
  model->GetNamedRow(2, "x", &over, true);
  EXPECT_EQ(std::vector<int>({over.Value1, over.Value2}), std::vector<int>({1, 1}));
  TAssistOrderRow assist{};
  model->GetNamedRow(3, "x", &assist, true);
  EXPECT_EQ(std::vector<int>({assist.Value1, assist.Value2, assist.Value3}), std::vector<int>({1, 1, 3}));
  TStopLossRow stop{};
  // A marker value: with the fallback turned off, an unknown name must leave the caller's row
  // alone.
  stop.Value5 = 77;
  model->GetNamedRow(4, "x", &stop, false);
  EXPECT_EQ(+stop.Value5, 77);  // left as it was

  Start(/*package185=*/true);
  EXPECT_TRUE(ListNames(*model, 1).empty());
  // Filled with a nonzero pattern first, so the blank key and zero value below can only have been
  // written by the getter. With package 185 list 1 has no "Default" row to fall back on.
  std::memset(&qty, 0x5A, sizeof qty);
  model->GetNamedRow(1, "IF2301", &qty, true);
  EXPECT_EQ(RowName(qty.Key, 101), "");
  EXPECT_EQ(+qty.Value3, 0);
}

TEST_F(SettingsFixture, TheDefaultRowGoesOnlyWhenItIsNotNamedFirst) {
  Start();
  const auto a = Named<TOverPriceRow>("IF2301", 5, 2);
  ASSERT_TRUE(model->SetConfigRows(&a, 1, sizeof a, 2));
  // "Default" first: refused as a whole.
  const TOverPriceRow defaultFirst[2] = {Named<TOverPriceRow>("Default"), Named<TOverPriceRow>("IF2301")};
  // The list afterwards still holds IF2301, although that name was also in the request: a refusal
  // deletes nothing.
  EXPECT_FALSE(model->DeleteConfigRows(defaultFirst, 2, sizeof(TOverPriceRow), 2));
  EXPECT_EQ(ListNames(*model, 2), (std::vector<std::string>{"Default", "IF2301"}));
  // An ordinary name, then "Default": only the first name is tested, both go.
  const TOverPriceRow ordinaryFirst[2] = {Named<TOverPriceRow>("IF2301"), Named<TOverPriceRow>("Default")};
  EXPECT_TRUE(model->DeleteConfigRows(ordinaryFirst, 2, sizeof(TOverPriceRow), 2));
  EXPECT_TRUE(ListNames(*model, 2).empty());
  // Without its "Default" row a getter answers zeros and adds no row.
  TOverPriceRow over = Named<TOverPriceRow>("x", 7, 7);
  model->GetNamedRow(2, "IF2301", &over, true);
  EXPECT_EQ(RowName(over.Key, 101), "");
  EXPECT_EQ(std::vector<int>({over.Value1, over.Value2}), std::vector<int>({0, 0}));
  EXPECT_TRUE(ListNames(*model, 2).empty());
  Start();  // the built-in row comes back with the next start
  EXPECT_EQ(ListNames(*model, 2), (std::vector<std::string>{"Default"}));
}

TEST_F(SettingsFixture, DeletesTakeKeysOfEveryWidthAndWholeRows) {
  Start();
  // The stride is the distance between keys in the caller's buffer, and it may be a bare key or
  // something wider. For type 1, 101 is just the key width, and 113 carries further bytes that
  // must not disturb the match.
  const struct {
    int type;
    int stride;
  } cases[] = {{0, 21}, {0, 22}, {1, 101}, {1, 113}, {3, 101}, {4, 121}, {5, 11}, {5, 21}, {5, 759}};
  for (const auto& c : cases) {
    // Two rows are stored so that the delete can be seen to take AA and spare BB.
    std::vector<std::uint8_t> rows(kConfigRowSize[c.type] * 2, 0);
    std::strcpy(reinterpret_cast<char*>(rows.data()), "AA");
    std::strcpy(reinterpret_cast<char*>(rows.data() + kConfigRowSize[c.type]), "BB");
    ASSERT_TRUE(model->SetConfigRows(rows.data(), 2, static_cast<int>(kConfigRowSize[c.type]), c.type));
    // The buffer is exactly one stride long, so the narrow cases also show that no full row is
    // needed to delete.
    std::vector<std::uint8_t> keys(static_cast<std::size_t>(c.stride), 0);
    std::strcpy(reinterpret_cast<char*>(keys.data()), "AA");
    EXPECT_TRUE(model->DeleteConfigRows(keys.data(), 1, c.stride, c.type)) << c.type << "/" << c.stride;
    const auto names = ListNames(*model, c.type);
    EXPECT_EQ(std::count(names.begin(), names.end(), "AA"), 0) << c.type << "/" << c.stride;
    // Exactly one BB also holds when a type comes up again. For type 5 the row is stored three
    // times under the same key, so a save has to replace the existing row and not add another.
    EXPECT_EQ(std::count(names.begin(), names.end(), "BB"), 1) << c.type << "/" << c.stride;
  }
}

TEST_F(SettingsFixture, KeysWithoutTerminatorAreReadNoFurtherThanTheirField) {
  Start();
  // Keys filled to the last byte, in buffers exactly as long as the keys:
  // ASan reports a read past them.
  for (const int stride : {11, 21, 101}) {
    // Two keys lie back to back, the second starting at offset stride. With no terminator
    // anywhere, only the stride can end each read; running on would leave the allocation at the
    // second key.
    auto keys = std::make_unique<char[]>(static_cast<std::size_t>(stride) * 2);
    std::memset(keys.get(), 'K', static_cast<std::size_t>(stride) * 2);
    EXPECT_FALSE(model->DeleteConfigRows(keys.get(), 2, stride, 4)) << stride;
    EXPECT_FALSE(model->DeleteConfigRows(keys.get(), 2, stride, 5)) << stride;
  }
  // These calls receive a bare pointer and no length, so the 101 bytes of the key field are the
  // only limit they can apply.
  auto name = std::make_unique<char[]>(101);
  std::memset(name.get(), 'N', 101);
  TStopLossRow stop{};
  model->GetNamedRow(4, name.get(), &stop, false);
  TDeclaredVolRow vol{};
  EXPECT_EQ(model->GetDeclaredVol(name.get(), &vol), 0);
  auto key = std::make_unique<char[]>(101);
  std::memset(key.get(), 'S', 101);
  EXPECT_FALSE(model->DeleteSpread(key.get(), false));
}

TEST_F(SettingsFixture, RowsWithAShortStrideAreRefused) {
  Start();
  const std::vector<std::string> before = ListNames(*model, 2);
  std::vector<std::uint8_t> rows(200, 0);
  std::strcpy(reinterpret_cast<char*>(rows.data()), "Short");
  // One byte short: a row of list 2 takes 109 bytes. The buffer itself is 200 bytes long, so the
  // refusal comes from the stride and not from a lack of memory.
  EXPECT_FALSE(model->SetConfigRows(rows.data(), 1, 100, 2));
  EXPECT_FALSE(model->SetConfigRows(rows.data(), 1, -1, 2));
  // 109 would be a good stride for list 2, so this call fails on the list type alone.
  EXPECT_FALSE(model->SetConfigRows(rows.data(), 1, 109, 7));
  EXPECT_EQ(ListNames(*model, 2), before);
  EXPECT_NE(log.find("stride 100 below the row size 109"), std::string::npos) << log;
}

TEST_F(SettingsFixture, BatchGroupsKeepTenMembersAndFortyNineColumns) {
  Start();
  TBatchGroupRow g{};
  std::strcpy(g.GroupNo, "G1");
  std::strcpy(g.GroupName, "\xC5\xFA");  // GBK
  g.MemberCount = 3;
  // All ten members are filled although MemberCount says 3. The column count and the reload below
  // show that the members past the count are stored as well.
  for (int m = 0; m < 10; ++m) {
    std::snprintf(g.Members[m].Text1, sizeof g.Members[m].Text1, "T%d", m);
    g.Members[m].IntValue = m + 1;
  }
  ASSERT_TRUE(model->SetConfigRows(&g, 1, sizeof g, 5));
  EXPECT_EQ(Columns(pri(), "BatchGroup", "RowBatchGroup", 0), 49);

  // A document whose group says 12 members reads ten.
  std::string text = ReadFile(pri());
  const std::string from = "<Column type=\"INT\" value=\"3\" />";
  // The first match has to be the member count. Member 2 also carries the value 3, so this relies
  // on the count standing before the members in the row.
  ASSERT_NE(text.find(from), std::string::npos);
  text.replace(text.find(from), from.size(), "<Column type=\"INT\" value=\"12\" />");
  WriteFile(pri(), text);
  Start();
  RowsOf rows;
  model->GetConfigRows(&rows, 5);
  ASSERT_EQ(rows.Count(), 1);
  TBatchGroupRow back;
  std::memcpy(&back, rows.At(0), sizeof back);
  EXPECT_EQ(+back.MemberCount, 10);
  // Member 9 was given 9 + 1 = 10, so the last slot was read and not merely counted.
  EXPECT_EQ(+back.Members[9].IntValue, 10);
  EXPECT_STREQ(back.GroupName, "\xC5\xFA");
  // A member count of 12 handed in is stored as 10.
  g.MemberCount = 12;
  ASSERT_TRUE(model->SetConfigRows(&g, 1, sizeof g, 5));
  model->GetConfigRows(&rows, 5);
  // Taking the last entry works whether the second GetConfigRows call cleared the container or
  // added to it.
  std::memcpy(&back, rows.At(rows.rows.size() - 1), sizeof back);
  EXPECT_EQ(+back.MemberCount, 10);
}

TEST_F(SettingsFixture, DeclaredVolumesComeFromTheBaseDataFile) {
  // Four cases in one file: a complete line, a line with too few fields, another complete line,
  // and a second IF2301 whose 1 and 1 must not replace the first line's 5 and 10.
  WriteFile(baseData(), "\"IF2301\",\"5\",\"10\"\r\n\"IC2302\",\"6\"\r\n\"IH2303\",\"8\",\"9\"\r\n\"IF2301\",\"1\",\"1\"\r\n");
  const std::string rows =
      "<ConfigField id=\"TradeListConfig\"><ConfigSection id=\"DeclaredVol\"><Config id=\"RowDeclaredVol\" type=\"Table\">"
      "<Row><Column type=\"STRING\" value=\"IF2301\" /><Column type=\"INT\" value=\"7\" /><Column type=\"INT\" value=\"0\" />"
      "<Column type=\"INT\" value=\"0\" /></Row>"
      "<Row><Column type=\"STRING\" value=\"ZZ9999\" /><Column type=\"INT\" value=\"3\" /></Row>"
      "</Config></ConfigSection></ConfigField>";
  WriteFile(pri(), Document({}, rows));
  // Both runs use the same files, so the differing results come from the market-maker switch
  // alone.
  for (const bool marketMaker : {false, true}) {
    Start(false, marketMaker);
    TDeclaredVolRow v{};
    const int found = model->GetDeclaredVol("IF2301", &v);
    if (marketMaker) {
      EXPECT_EQ(found, 0);
      EXPECT_TRUE(ListNames(*model, 6).empty());
      continue;
    }
    ASSERT_EQ(found, 1);
    // The row is joined from two sources: 7 is the stored value from the document, 5 and 10 come
    // from the base data file.
    EXPECT_EQ(std::vector<int>({v.Value, v.FileValue, v.FileValue2}), std::vector<int>({7, 5, 10}));
    EXPECT_EQ(model->GetDeclaredVol("IC2302", &v), 0);  // two fields: skipped
    EXPECT_EQ(model->GetDeclaredVol("ZZ9999", &v), 0);  // not in the file: ignored
    // A row for a name the file lacks changes nothing.
    TDeclaredVolRow unknown{};
    std::strcpy(unknown.Key, "QQ0001");
    // The call still reports success for a name it does not keep, so true here is no proof that
    // the row was stored.
    ASSERT_TRUE(model->SetConfigRows(&unknown, 1, sizeof unknown, 6));
    EXPECT_EQ(model->GetDeclaredVol("QQ0001", &v), 0);
    TDeclaredVolRow change{};
    std::strcpy(change.Key, "IH2303");
    change.Value = 4;
    ASSERT_TRUE(model->SetConfigRows(&change, 1, sizeof change, 6));
    ASSERT_EQ(model->GetDeclaredVol("IH2303", &v), 1);
    EXPECT_EQ(+v.Value, 4);
    // The saves above changed the .pri. Restoring it gives the market-maker run a document with a
    // stored IF2301 row, which it has to ignore.
    WriteFile(pri(), Document({}, rows));
  }
}

// Fills all four legs whatever the leg count says, with different values per leg, so a leg that is
// swapped, or passed on beyond the count, can be seen. The leg values start at 3000000000, above
// the signed 32-bit limit of 2147483647.
TSpreadConfig Spread(const char* key, std::int64_t legs) {
  TSpreadConfig s{};
  std::strcpy(s.SpreadKey, key);
  std::strcpy(s.SpreadName, "\xB6\xB9\xC6\xC9");  // GBK
  for (int i = 0; i < 4; ++i) {
    std::snprintf(s.LegContract[i], sizeof s.LegContract[i], "DCE|F|M|250%d", i);
    s.LegDirection[i] = i == 0 ? 'B' : 'S';
    s.LegValue[i] = 3000000000LL + i;
    s.LegNumber2[i] = -i;
    s.LegCode[i] = static_cast<std::int8_t>('a' + i);
  }
  s.LegCount = legs;
  // These bytes are set so that the restart below can show they are not stored: they come back as
  // zero.
  std::memset(s.Reserved632, 0xEE, sizeof s.Reserved632);
  s.ShortValue = 65535;
  s.Flag = 1;
  std::strcpy(s.Formula, "A-B");
  s.ByteValue = 2;
  return s;
}

TEST_F(SettingsFixture, SpreadsReachTheQuoteSourceWithTheirLegsOnly) {
  Start();
  const TSpreadConfig spreads[2] = {Spread("SP1", 2), Spread("SP2", 9)};
  EXPECT_EQ(model->AddSpreads(spreads, 2, true), 0);
  ASSERT_EQ(feed.added.size(), 2u);
  const TSelfSpread& d = feed.added[0];
  EXPECT_STREQ(d.Name, "\xB6\xB9\xC6\xC9");
  EXPECT_STREQ(d.LegNo[1], "DCE|F|M|2501");
  // Leg 2 was filled in with "DCE|F|M|2502", but the count is 2, so only legs 0 and 1 may be
  // handed over.
  EXPECT_STREQ(d.LegNo[2], "");
  EXPECT_EQ(+d.LegRatio[1], 3000000001ull);
  EXPECT_EQ(+d.LegRatio[2], 0ull);
  // The length of 4 is given explicitly because the zero bytes after "BS" belong to the comparison
  // and would otherwise end the string.
  EXPECT_EQ(std::string(d.LegDirect, 4), std::string("BS\0\0", 4));
  EXPECT_EQ(+d.LegCount, 2ull);
  EXPECT_EQ(d.Precision, 2);
  EXPECT_STREQ(d.Formula, "A-B");
  // The second spread claims 9 legs and is cut to the 4 there is room for.
  EXPECT_EQ(+feed.added[1].LegCount, 4ull);  // never more legs than the record holds
  EXPECT_EQ(Columns(pri(), "DefaultSpreadInfo", "RowSpreadInfo", 0), 35);

  Start();  // a restart
  ASSERT_EQ(model->GetSpreadCount(), 2);
  TSpreadConfig back[2];
  ASSERT_EQ(model->GetSpreads(back, 2), 2);
  // Apart from the reserved bytes everything must return, including the legs beyond the count: the
  // limit applies to what the quote source is given, not to what is stored.
  TSpreadConfig want = spreads[0];
  std::memset(want.Reserved632, 0, sizeof want.Reserved632);
  EXPECT_EQ(std::memcmp(&back[0], &want, sizeof want), 0);
  EXPECT_EQ(+back[0].LegValue[0], 3000000000LL);

  // Replaced in place; deleted with the quote source told first.
  TSpreadConfig again = Spread("SP1", 1);
  model->AddSpreads(&again, 1, false);
  // Still two spreads after saving SP1 again, and it keeps index 0, so the same key replaces its
  // row without moving it.
  ASSERT_EQ(model->GetSpreads(back, 2), 2);
  EXPECT_EQ(+back[0].LegCount, 1);
  EXPECT_TRUE(model->DeleteSpread("SP1", true));
  // The second delete finds nothing and returns false, yet the quote source is told again: it is
  // called whether or not the spread exists.
  EXPECT_FALSE(model->DeleteSpread("SP1", true));
  EXPECT_EQ(feed.deleted, (std::vector<std::string>{"SP1", "SP1"}));
  Start();
  EXPECT_EQ(model->GetSpreadCount(), 1);
}

}  // namespace
}  // namespace settingsstore::test
