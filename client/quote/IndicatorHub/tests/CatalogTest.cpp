// The catalogue as the user's own catalogue and the private one change it:
// entries updated in place, flags of the wrong type ignored, user
// indicators entering and leaving MacroKeys' key map, dropped entries whose
// objects live on.
#include <cstring>

#include "HubFixture.h"
#include "platform/Codepage.h"

namespace indhubtest {
namespace {

using Catalog = IndicatorHubTest;

std::string FieldAt(const korvane::TMacroRecord& record, std::size_t offset) {
  const char* bytes = reinterpret_cast<const char*>(&record) + offset;
  return std::string(bytes, ::strnlen(bytes, sizeof record - offset));
}

const std::string kUserScript = "from KorvaneCore import *\n"
                                "def handle_data(params):\n"
                                "    PlotNumeric('ZC', Close()[-1])\n";

TEST_F(Catalog, TheUsersAndThePrivateCataloguesChangeEntriesInPlace) {
  WriteScript("IndexPropertyPri.py",
              "IndexsList = [{'name': 'NOPE', 'bHot': False}, {'name': 'KDJ', 'bHot': False}, 'junk']\n");
  WriteScript("User/UserIndex.py", U8(u8R"(IndexsList = [
    {"name": "MA", "desciption": "我的均线", "type": 1, "param": [{"N": (7, 7, 1, 2, 3)}, 5, {"LONGERTHANTEN": (3,)}]},
    {"name": "RSI", "bHot": 1, "bMain": 1, "type": True},
    {"name": "WR", "bHot": False},
    {"desciption": "no name"},
    {"name": "ZC", "desciption": "自定义", "type": 5, "param": []},
]
)"));
  WriteScript("User/ZC.py", kUserScript);
  // A script for an entry without one would fail if it were imported.
  WriteScript("System/IV.py", "raise RuntimeError('option values have no script')\n");
  korvane::IndicatorHubAPI* hub = Start();
  ASSERT_NE(hub, nullptr);
  const std::vector<std::wstring> names = EntryNames();
  ASSERT_EQ(names.size(), 15u);
  EXPECT_EQ(names.front(), L"MA");
  EXPECT_EQ(names.back(), L"ZC");
  EXPECT_EQ(hub->FindIndex(L"NOPE"), nullptr);

  korvane::IIndexInfo* ma = hub->FindIndex(L"MA");
  wchar_t text[101];
  ma->GetDescription(text);
  EXPECT_STREQ(text, L"我的均线");
  EXPECT_EQ(ma->GetType(), 1);
  EXPECT_TRUE(ma->IsMain());  // from the shipped catalogue, not given again
  ASSERT_EQ(ma->GetParamCount(), 3);
  korvane::IndexParam params[6];
  ma->GetParams(params, 6);
  struct Expect {
    std::u16string name;
    float first;
  };
  // Five numbers: a name, no values; not a dict: empty; a long name is cut.
  const Expect expected[] = {{u"N", 0}, {u"", 0}, {u"LONGERTHAN", 3}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(std::u16string(params[i].Name), expected[i].name) << i;
    EXPECT_EQ(params[i].Values[0], expected[i].first) << i;
  }
  // Flags of the wrong type change nothing; a bool does.
  korvane::IIndexInfo* rsi = hub->FindIndex(L"RSI");
  EXPECT_TRUE(rsi->IsHot());
  EXPECT_FALSE(rsi->IsMain());
  EXPECT_EQ(rsi->GetType(), 4);
  EXPECT_FALSE(hub->FindIndex(L"WR")->IsHot());
  EXPECT_FALSE(hub->FindIndex(L"KDJ")->IsHot());
  // Option values never import a script, so never report one.
  EXPECT_EQ(Eval("'IV' in __import__('sys').modules"), "False");
  EXPECT_EQ(Eval("'ZC' in __import__('sys').modules"), "True");
  EXPECT_TRUE(NoticeTexts().empty());
}

TEST_F(Catalog, UserIndicatorsEnterTheKeyMapOnAReloadAndLeaveIt) {
  const std::string name = U8(u8"自定义指标甲乙丙丁戊己庚辛");  // 13 characters, 39 bytes
  const std::string description = U8(u8"一二三四五六七八九十壹");  // 33 bytes
  auto catalogue = [&](const char* valid) {
    return "IndexsList = [{'name': '" + name + "', 'desciption': '" + description +
           "', 'type': 5, 'bValid': " + valid + "}]\n";
  };
  WriteScript("User/UserIndex.py", catalogue("True"));
  WriteScript("User/" + name + ".py", kUserScript);
  korvane::IndicatorHubAPI* hub = Start();
  const std::wstring wideName = platform::ToWide(name, platform::kCodePageUtf8);
  ASSERT_NE(hub->FindIndex(wideName.c_str()), nullptr);
  EXPECT_TRUE(macros_.Added().empty());  // not at the first load

  hub->ReloadCatalog();
  ASSERT_EQ(macros_.Added().size(), 1u);
  const korvane::TMacroRecord& added = macros_.Added()[0];
  const std::string cut = U8(u8"自定义指标甲乙丙丁");  // 27 bytes: whole characters within 29
  EXPECT_EQ(FieldAt(added, 0), cut);
  EXPECT_EQ(FieldAt(added, 31), cut);
  EXPECT_EQ(FieldAt(added, 62), cut);
  EXPECT_EQ(FieldAt(added, 163), U8(u8"一二三四五六七八九十"));  // 30 bytes
  std::int32_t kind = 0;
  std::memcpy(&kind, reinterpret_cast<const char*>(&added) + 280, 4);
  EXPECT_EQ(kind, 9);

  // An object of the entry outlives the entry's leaving the catalogue.
  const auto bars = Bars(30);
  korvane::IIndexObject* object = Place(wideName.c_str(), bars);
  ASSERT_EQ(hub->Calculate(), 1);
  ASSERT_EQ(object->GetResults()->Count, 1);
  WriteScript("User/UserIndex.py", catalogue("False"));
  hub->ReloadCatalog();
  EXPECT_EQ(hub->FindIndex(wideName.c_str()), nullptr);
  EXPECT_EQ(hub->GetIndexCount(), 14);
  EXPECT_TRUE(macros_.Deleted().empty());
  hub->SetCurrentObject(object);
  EXPECT_EQ(hub->Calculate(), 1);
  EXPECT_EQ(object->GetResults()->Count, 0);
  wchar_t kept[21];
  object->GetInfo()->GetName(kept);
  EXPECT_EQ(std::wstring(kept), wideName.substr(0, 20));
  // The next reload meets the dict as a new entry: its key-map entry goes.
  hub->ReloadCatalog();
  ASSERT_EQ(macros_.Deleted().size(), 1u);
  EXPECT_EQ(FieldAt(macros_.Deleted()[0], 0), cut);
  EXPECT_EQ(hub->GetIndexCount(), 14);
  hub->DeleteIndexObject(object);
}

TEST_F(Catalog, AScriptThatCannotBeImportedIsReportedAndComputesNothing) {
  WriteScript("User/UserIndex.py", "IndexsList = [{'name': 'BAD', 'type': 3}]\n");
  WriteScript("User/BAD.py", "def handle_data(params)\n    pass\n");
  korvane::IndicatorHubAPI* hub = Start();
  // At start-up ClientLink is known here, so the import error is reported.
  ASSERT_EQ(NoticeTexts().size(), 1u);
  EXPECT_EQ(NoticeTexts()[0].rfind("SyntaxError: ", 0), 0u) << NoticeTexts()[0];
  const auto bars = Bars(10);
  korvane::IIndexObject* object = Place(L"BAD", bars);
  EXPECT_EQ(hub->Calculate(), 1);
  EXPECT_EQ(object->GetResults()->Count, 0);
  // Mended, it is imported by the next reload.
  WriteScript("User/BAD.py", kUserScript);
  hub->ReloadCatalog();
  EXPECT_EQ(hub->Calculate(), 1);
  EXPECT_EQ(object->GetResults()->Count, 1);
  EXPECT_EQ(NoticeTexts().size(), 1u);
}

}  // namespace
}  // namespace indhubtest
