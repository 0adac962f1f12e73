// The package code's preferences, the catalogues' order and the support
// routines of the login's parts.
#include "Accounts.h"
#include "Catalogue.h"
#include "Globals.h"
#include "LoginDeskFixture.h"
#include "Palette.h"
#include "Routines.h"
#include "platform/Codepage.h"

namespace logintest {
namespace {

TEST(LoginTables, PackageCodesPreferTheirCompanies) {
  // In these rows a company is preferred when its code is a prefix of the package code, so "010"
  // fits "0102" but the longer "01020" does not, and the empty code fits everything. "000105" also
  // prefers 0002, 0003 and 0101, which are no prefixes of it.
  struct Case {
    const char* package;
    const char* company;
    bool preferred;
  } cases[] = {
      {"000105", "0002", true},  {"000105", "0003", true},  {"000105", "0101", true}, {"000105", "0001", false},
      {"000105", "0004", false}, {"000105", "00", true},    {"0102", "0", true},      {"0102", "01", true},
      {"0102", "010", true},     {"0102", "0102", true},    {"0102", "0103", false},  {"0102", "01020", false},
      {"0102", "", true},        {"", "0001", false},       {"", "", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(logindesk::IsPreferredCompany(c.package, c.company), c.preferred) << c.package << " " << c.company;
  // The leading character decides: '0' gives 2, '1' gives 1, '2' gives 0, and another one or an
  // empty code gives -1. "1xx" shows that the rest need not be digits.
  EXPECT_EQ(logindesk::DefaultFamily("0102"), 2);
  EXPECT_EQ(logindesk::DefaultFamily("1xx"), 1);
  EXPECT_EQ(logindesk::DefaultFamily("2"), 0);
  EXPECT_EQ(logindesk::DefaultFamily("3"), -1);
  EXPECT_EQ(logindesk::DefaultFamily(""), -1);
}

TEST(LoginTables, FamiliesFollowTheGatewayAndTheThirdFamilyMark) {
  EXPECT_EQ(logindesk::SiteFamily("CindralGateway", false), 0);
  EXPECT_EQ(logindesk::SiteFamily("OverseasGateway", false), 0);
  // The mark moves the same gateway from family 0 to family 2.
  EXPECT_EQ(logindesk::SiteFamily("CindralGateway", true), 2);
  EXPECT_EQ(logindesk::SiteFamily("CtpGateway", false), 1);
}

TEST(LoginTables, PreferredCompaniesComeFirstThenByInitial) {
  logindesk::LoginCompanyCatalog catalog;
  const std::string package = "000105";
  // The record starts zeroed and the copies stop at 10 and 50 bytes, so the bytes at 10 and 61
  // stay zero and end the code and the name. The flags at 62 choose the lists: 2 puts a company in
  // list 0 and 4 in list 2, so 0002 with both is in two lists.
  auto add = [&](const char* code, const std::string& utf8Name, std::uint8_t flags) {
    korvane::TCompanyInfo record{};
    std::strncpy(record.Data, code, 10);
    std::strncpy(record.Data + 11, utf8Name.c_str(), 50);
    record.Data[62] = static_cast<char>(flags);
    catalog.Add(record, package);
  };
  add("0101", "Zeta", 2);
  add("0003", "Yotta", 2);
  add("0001", "Alpha", 2);
  add("0002", "Xeno", 2 | 4);
  add("0004", "\xE4\xB8\xAD\xE4\xBF\xA1", 2);  // UTF-8 of two hanzi, initials "ZX"
  add("0005", "Nowhere", 0);
  catalog.Sort();
  const auto& list0 = catalog.List(0);
  // Preferred companies share the key 1, which sorts before every letter. Their expected order is
  // the reverse of the order they were added in, so it has to come from Sort.
  ASSERT_EQ(list0.begin()->first, '\1');
  std::vector<std::string> first;
  for (const auto& entry : list0.begin()->second) first.push_back(std::string(entry.company->Data, 4));
  EXPECT_EQ(first, (std::vector<std::string>{"0002", "0003", "0101"}));
  ASSERT_NE(catalog.Find(0, "0001"), nullptr);
  EXPECT_NE(list0.find('A'), list0.end());
  ASSERT_NE(list0.find('Z'), list0.end());
  // 0004 is filed under the first of its pinyin initials. The preferred 0101 "Zeta" must not stand
  // ahead of it here.
  EXPECT_EQ(std::string(list0.at('Z').front().company->Data, 4), "0004");
  EXPECT_EQ(catalog.Find(0, "0005"), nullptr) << "in no list: dropped";
  ASSERT_NE(catalog.Find(2, "0002"), nullptr);
  EXPECT_EQ(catalog.Find(1, "0002"), nullptr);
  // The name was converted to GBK in place.
  EXPECT_EQ(std::string(catalog.Find(0, "0004")->company->Data + 11), "中信");
}

TEST(LoginTables, GroupsSortByPreferenceInitialCodeAndOrder) {
  logindesk::LoginSiteCatalog catalog;
  // Fills the site record by byte offset. The order goes in with memcpy because 359 is an odd
  // offset, where a 16-bit store through a pointer would be misaligned. The CTP gateway puts all
  // the sites in family 1, the one read back below.
  auto site = [](const char* company, const char* name, const char* group, std::int16_t order, const char* key) {
    korvane::TSiteInfo s{};
    auto* b = reinterpret_cast<char*>(&s);
    std::strncpy(b, company, 10);
    std::strncpy(b + 11, name, 50);
    std::strncpy(b + 62, key, 20);
    std::strncpy(b + 135, "CtpGateway", 20);
    std::strncpy(b + 297, group, 10);
    std::memcpy(b + 359, &order, 2);
    return s;
  };
  catalog.AddSite(site("0200", "Beta", "02", 2, "k1"));
  catalog.AddSite(site("0200", "Beta", "01", 1, "k2"));
  catalog.AddSite(site("0100", "Beta", "01", 9, "k3"));
  catalog.AddSite(site("0300", "Alpha", "01", 5, "k4"));
  catalog.AddSite(site("0900", "Zulu", "01", 5, "k5"));
  catalog.Sort("090011");  // begins with 0900: its groups come first
  std::vector<std::string> order;
  for (const logindesk::TLoginSiteGroup* g : catalog.Family(1)) order.push_back(std::string(g->companyCode) + "/" + g->groupCode);
  // After the preferred 0900, Alpha comes before Beta. Among the Betas the company code outranks
  // the order number, so 0100 with order 9 stands before 0200 with order 1.
  EXPECT_EQ(order, (std::vector<std::string>{"0900/01", "0300/01", "0100/01", "0200/01", "0200/02"}));
  // The lookup key is company, group and site key joined: "0200", "02" and "k1". Without the group
  // nothing is found.
  ASSERT_NE(catalog.FindSite("020002k1"), nullptr);
  EXPECT_EQ(catalog.FindSite("020002k1")->group->companyCode, std::string("0200"));
  EXPECT_EQ(catalog.FindSite("0200k1"), nullptr);
}

TEST(LoginTables, MaskUserIdKeepsTheEnds) {
  // Up to three characters stay as they are; from four on, two are kept at each end around three
  // stars. The eleven-digit phone keeps six in front, and in a mail address only the part before
  // the at sign is masked.
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {{L"abc", L"abc"},
               {L"abcd", L"ab***cd"},
               {L"abcde", L"ab***de"},
               {L"13812345678", L"138123***78"},
               {L"abcdefg@mail.com", L"ab***fg@mail.com"},
               {L"", L""}};
  for (const Case& c : cases) EXPECT_EQ(logindesk::MaskUserId(c.in), c.out) << c.in;
}

TEST(LoginTables, NumberTextsFollowTheEditsRules) {
  // Unfinished input passes: the empty text, a leading point and a trailing one. A second point or
  // a letter fails, a point fails when integerOnly is set, and a minus sign needs the negative
  // flag.
  struct Case {
    const wchar_t* text;
    bool integerOnly, negative, ok;
  } cases[] = {
      {L"", false, false, true},    {L"12", false, false, true},   {L"12.5", false, false, true},
      {L".5", false, false, true},  {L"12.", false, false, true},  {L"12.5", true, false, false},
      {L"-1", false, false, false}, {L"-1", false, true, true},    {L"1a", false, false, false},
      {L"1.2.3", false, false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(logindesk::IsNumberText(c.text, c.integerOnly, c.negative), c.ok) << c.text;
}

TEST(LoginTables, InitialsSplitsAndPadding) {
  EXPECT_EQ(logindesk::Initials("*Abc"), "ABC");
  EXPECT_EQ(logindesk::Initials("中国期货"), "ZGQH");
  EXPECT_EQ(logindesk::Initials("Ａ股"), "AG");
  EXPECT_EQ(logindesk::Initials(std::string(80, 'x')).size(), 50u);
  // Split keeps the empty piece between two separators, while SplitAny drops empty pieces, here
  // the one after the last slash.
  EXPECT_EQ(logindesk::Split("a||b", '|'), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(logindesk::SplitAny("a/b/", "/"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(logindesk::SplitAny("", "/").empty());
  // Numbers are filled up to twelve digits, so "123" gets nine zeros; a longer one is not cut, and
  // null gives an empty text.
  EXPECT_EQ(logindesk::PadNumber(L"123"), L"000000000123");
  EXPECT_EQ(logindesk::PadNumber(L"1234567890123"), L"1234567890123");
  EXPECT_EQ(logindesk::PadNumber(nullptr), L"");
  EXPECT_TRUE(logindesk::IsCertificateKind("gmsmk6"));
  EXPECT_FALSE(logindesk::IsCertificateKind("SMK"));
}

TEST(LoginTables, TheDarkSkinChangesOnlyItsEntries) {
  logindesk::FillLoginPalette(0);
  // A copy is needed, because the next fill overwrites the one shared palette; a reference would
  // compare the dark colours with themselves.
  const logindesk::LoginPalette light = logindesk::GetLoginPalette();
  logindesk::FillLoginPalette(2);
  const logindesk::LoginPalette& dark = logindesk::GetLoginPalette();
  for (int i = 0; i < logindesk::kPaletteSize; ++i) {
    const bool differs = light.colors[i].r != dark.colors[i].r || light.colors[i].g != dark.colors[i].g ||
                         light.colors[i].b != dark.colors[i].b;
    // Checked both ways: entries 16 to 26 and 28 must differ, and the others, 27 among them, must
    // not. Only red, green and blue count, not alpha.
    EXPECT_EQ(differs, (i >= 16 && i <= 26) || i == 28) << i;
  }
  EXPECT_FLOAT_EQ(dark.colors[16].b, 197 / 255.0f);
  EXPECT_FLOAT_EQ(light.colors[5].r, 1.0f);
}

}  // namespace
}  // namespace logintest
