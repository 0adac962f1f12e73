// The plate manager: loading at ClientLink's ready state, the class rules,
// the self-plate list and the settings files.
#include <thread>

#include "BoardFixture.h"
#include "ContractText.h"
#include "MsgRelay.h"
#include "PlateManager.h"
#include "QuoteBoardFactory.h"
#include "RelayIds.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"

namespace boardtest {
namespace {

using quoteboard::PlateInfo;
using quoteboard::PlateManager;

// Counts kMsgPlatesChanged alone: the comparison adds 1 for that id and 0 for another. The test
// registers the probe's address, so it takes the probe off the relay before the local object dies.
struct PlatesProbe final : quoteboard::IMsgCtrl {
  int changed = 0;
  void OnMessage(unsigned int id, const void*) override { changed += id == quoteboard::kMsgPlatesChanged; }
};

class PlatesTest : public BoardTest {
 protected:
  // Arguments are key, name and group. The group alone does not settle the class: OPTION comes as
  // CHN but belongs in class 3, and SELF12 comes as USER like SELF3 but gets no class. Tests add
  // the tree before Start().
  void AddShippedTree() {
    link_.AddPlate("MAIN", "\xe4\xb8\xbb\xe5\x8a\x9b", "CHN");  // UTF-8
    link_.AddPlate("SHFE", "SHFE", "CHN");
    link_.AddPlate("DCE", "DCE", "CHN");
    link_.AddPlate("SSE", "SSE", "STOCK");
    link_.AddPlate("SZSE", "SZSE", "STOCK");
    link_.AddPlate("CME", "CME", "FOR");
    link_.AddPlate("LME", "LME", "DELAYQUOTE");
    link_.AddPlate("XYZ", "XYZ", "ELSE");
    link_.AddPlate("OPTION", "Options", "CHN");
    link_.AddPlate("SELF", "Self", "SELF");
    link_.AddPlate("SELF3", "S3", "USER");
    link_.AddPlate("SELF7", "Seven", "USER");
    link_.AddPlate("SELF12", "Twelve", "USER");
  }
  std::vector<std::string> Keys(int cls) {
    std::vector<std::string> keys;
    for (auto* p : PlateManager::Instance().classes()[cls]) keys.push_back(p->KeyText());
    return keys;
  }
};

TEST_F(PlatesTest, StateTenFromClientLinksThreadLoadsOnceThenTellsGridsAndFrames) {
  AddShippedTree();
  Start();
  PlatesProbe probe;
  quoteboard::RelayAddReceiver(&probe);
  quoteboard::QuoteBoardFactory factory;
  factory.ReloadPlates();  // before the data is ready: nothing
  Pump();
  EXPECT_FALSE(PlateManager::Instance().loaded());
  link_.PushState(9);
  Pump();
  EXPECT_FALSE(PlateManager::Instance().loaded());
  // The ready state is pushed twice on purpose: a second load would show as probe.changed 2 or a
  // second Switch_Plate.
  link_.PushState(korvane::kStateReady);
  link_.PushState(korvane::kStateReady);
  Pump();  // the loads
  Pump();  // the broadcast they queued
  EXPECT_TRUE(PlateManager::Instance().loaded());
  EXPECT_EQ(probe.changed, 1);
  int switches = 0;
  for (const Sent& s : shell_.sent) switches += s.command == "Switch_Plate" && s.sender == "QuoteFrames" && !s.window;
  EXPECT_EQ(switches, 1);
  EXPECT_EQ(factory.GetPlateCount(), 7);  // classes 1, 2, 3, 4, 7, 8, 10
  std::int32_t ids[3] = {};
  // The buffer has room for 3 of the 7 ids, and the second argument tells the factory so.
  factory.GetPlateIds(ids, 3);
  EXPECT_EQ(std::vector<int>(ids, ids + 3), (std::vector<int>{1, 2, 3}));
  quoteboard::RelayRemoveReceiver(&probe);
}

TEST_F(PlatesTest, ClassesFollowTheRules) {
  AddShippedTree();
  Start();
  // Loads directly, without a pushed state. The data must be marked ready first, since a reload
  // asked for before that loads nothing.
  PlateManager::Instance().SetDataReady();
  PlateManager::Instance().LoadPlates();
  // The vectors fix the order inside a class as well as its members. MAININDEX, HOTSPOT, NEWS and
  // HISDATA are not in the tree added above, yet they must appear.
  const std::pair<int, std::vector<std::string>> expected[] = {
      {1, {"SELF", "SELF3", "SELF7"}},
      {2, {"MAININDEX", "MAIN", "SHFE", "DCE", "HOTSPOT"}},  // the hot-spot tab last, whenever it came
      {3, {"OPTION"}},
      {4, {"CME", "LME"}},
      {7, {"SSE", "SZSE"}},
      {8, {"NEWS"}},
      {10, {"HISDATA"}},
  };
  for (const auto& [cls, keys] : expected) EXPECT_EQ(Keys(cls), keys) << "class " << cls;
  PlateManager& m = PlateManager::Instance();
  EXPECT_NE(m.FindPlate("HOTSPOT"), nullptr);
  EXPECT_NE(m.FindPlate("XYZ"), nullptr);  // kept, in no class
  // A name that is just S and the number gives way to the numbered text, so S3 becomes Self 3,
  // while a name such as Seven is kept.
  EXPECT_EQ(m.FindPlate("SELF3")->Name, std::wstring(L"Self 3"));
  EXPECT_EQ(m.FindPlate("SELF7")->Name, std::wstring(L"Seven"));
  EXPECT_FALSE(m.FindPlate("SELF12")->IsUserRows);
  EXPECT_EQ(m.FindPlate("MAIN")->Name, std::wstring({wchar_t(0x4E3B), wchar_t(0x529B)}));
  EXPECT_EQ(m.FindPlate("HISDATA")->SubPlates.size(), 3u);
  int cls = 0;
  // Min is the key of no plate in the table above. Class 10 holds HISDATA alone, so the search has
  // to go down into sub-plates to answer 10.
  EXPECT_TRUE(m.FindPlateClass(&cls, "Min", nullptr));
  EXPECT_EQ(cls, 10);
}

TEST_F(PlatesTest, TheLanguageTextIsNeverAFormatOfItsOwn) {
  // Used as a printf format, this text would make %s read an argument that is not a string and %n
  // write through one. It has no place for the number, so it must come out unchanged, without the
  // 3.
  lang_.texts[478] = L"Self %s %n";
  link_.AddPlate("SELF3", "S3", "SELF");
  Start();
  PlateManager::Instance().SetDataReady();
  PlateManager::Instance().LoadPlates();
  EXPECT_EQ(PlateManager::Instance().FindPlate("SELF3")->Name, std::wstring(L"Self %s %n"));
}

TEST_F(PlatesTest, SelfPlateListGainsTheSystemEntriesAndSubPlates) {
  link_.AddPlate("SELF", "Self", "SELF");
  // The BAD entry has no Visible member and is dropped without failing the load. Two entries
  // remain, and the system entries MAININDEX and MAIN go in front of them, which gives the 4
  // checked below.
  WriteFile(ConfigFile("CustomSelfPlate.pri"),
            R"({"nCustomPlateSize":3,"vSelfPlate":[{"PlateNo":"SELF1","PlateName":"A","Visible":true},)"
            R"({"PlateNo":"BAD","PlateName":"no visible"},{"PlateNo":"SELF2","PlateName":"B","Visible":false}]})");
  Start();
  PlateManager& m = PlateManager::Instance();
  m.SetDataReady();
  m.LoadPlates();
  ASSERT_EQ(m.selfPlates().size(), 4u);
  EXPECT_EQ(quoteboard::EntryKey(m.selfPlates()[0]), "MAININDEX");
  EXPECT_EQ(quoteboard::EntryKey(m.selfPlates()[1]), "MAIN");
  EXPECT_FALSE(m.selfPlates()[0].Visible);
  EXPECT_EQ(quoteboard::EntryKey(m.selfPlates()[2]), "SELF1");
  PlateInfo* self = m.FindPlate("SELF");
  ASSERT_EQ(self->SubPlates.size(), 1u);  // only the visible entry
  EXPECT_EQ(self->SubPlates[0]->KeyText(), "SELF1");
  // Names saved and read back; with no self sub-plate nothing is written.
  ASSERT_TRUE(m.SaveSelfPlates());
  EXPECT_NE(ReadFile(ConfigFile("CustomSelfPlate.pri")).find("\"bSystem\":true"), std::string::npos);
  // The names are taken from SELF's sub-plates, not from the whole list: SELF2 is hidden and so
  // not written, and nSelfSize is 1.
  ASSERT_TRUE(m.SaveSelfPlateNames());
  EXPECT_EQ(ReadFile(ConfigFile("SelfPlateName.pri")),
            R"({"nSelfSize":1,"vSelfPlate":[{"PlateName":"A","PlateNo":"SELF1"}]})");
}

TEST_F(PlatesTest, ToolBarSavesOnlyTheDrawingToolsItHolds) {
  Start();
  // Button 201 is saved as tool 0: the file holds tool numbers, not button ids. 300 and 234 stand
  // for no drawing tool and are left out.
  shell_.toolbar = {201, 300, 234};
  ASSERT_TRUE(PlateManager::Instance().SaveToolsBar());
  EXPECT_EQ(ReadFile(ConfigFile("ToolsBar.pri")), R"({"nTools":1,"vTools":[{"id":0}]})");
  // Loading puts the buttons on the bar: positions and glyphs by tool.
  shell_.toolbar.clear();
  // Ids need not be whole numbers: true is read as 1 and 2.7 is cut to 2.
  WriteFile(ConfigFile("ToolsBar.pri"), R"({"nTools":5,"vTools":[{"id":23},{"id":true},{"id":2.7}]})");
  ASSERT_TRUE(PlateManager::Instance().LoadToolsBar());
  ASSERT_EQ(shell_.added.size(), 3u);  // the count past the array uses the array
  // A button's id is 201 plus the tool's position on the bar, not plus its number. Tool 23 sits at
  // position 3, hence 204, while the parameter still carries 23.
  EXPECT_EQ(shell_.added[0].id, 204);
  EXPECT_EQ(shell_.added[0].glyph, wchar_t(59080));
  EXPECT_EQ(shell_.added[0].command, "DrawTools");
  EXPECT_EQ(shell_.added[0].parameter, "23");
  EXPECT_EQ(shell_.added[1].parameter, "1");
  EXPECT_EQ(shell_.added[2].id, 203);  // tool 2 at position 2
}

TEST_F(PlatesTest, ToolIdsOutsideTheDrawingToolsAreSkippedWithALogLine) {
  Start();
  // The range has to be checked before narrowing to int: 4294967297 is 2^32 + 1 and would wrap to
  // the valid tool 1, and converting 1e300 is undefined. 33.9 is cut to 33, the last tool, while
  // 34 is out. Five of the seven ids are skipped and the load still succeeds.
  WriteFile(ConfigFile("ToolsBar.pri"), R"({"nTools":7,"vTools":[{"id":1e300},{"id":-1e300},{"id":4294967297},)"
                                        R"({"id":34},{"id":-1},{"id":3},{"id":33.9}]})");
  ASSERT_TRUE(PlateManager::Instance().LoadToolsBar());
  std::vector<std::string> parameters;
  for (const auto& b : shell_.added) parameters.push_back(b.parameter);
  EXPECT_EQ(parameters, (std::vector<std::string>{"3", "33"}));
  ASSERT_EQ(shell_.added.size(), 2u);
  EXPECT_EQ(shell_.added[0].id, 201 + 4);   // tool 3 at position 4
  EXPECT_EQ(shell_.added[1].id, 201 + 28);  // tool 33 at position 28
  const std::string log = ReadFile(folder_ + "/log/QuoteBoard.log");
  int skipped = 0;
  for (std::size_t at = log.find("not a drawing tool"); at != std::string::npos;
       at = log.find("not a drawing tool", at + 1))
    ++skipped;
  EXPECT_EQ(skipped, 5) << log;
}

TEST_F(PlatesTest, BrokenFilesAreLoggedAndLeftAsTheyWere) {
  Start();
  PlateManager& m = PlateManager::Instance();
  // Values put in memory beforehand show that a failed load does not clear or half replace what is
  // held.
  m.contractNotes()["ZCE|F|AP|605"] = L"keep";
  m.hiddenCommodities()["DCE"] = {"DCE|F|M"};
  // Covers cut-off JSON, text that is no JSON, and members of the wrong type. A tool id that is a
  // string fails the whole tool bar load, unlike a number out of range, which is skipped by
  // itself.
  const std::pair<const char*, const char*> files[] = {
      {"ContNotes.pri", "{\"nConNotesMapSize\":1,\"vContNotes\":[{\"ConNo\":"},
      {"CustomSelfPlate.pri", "not json"},
      {"HideCommodity.pri", R"({"nHideCommodityNoSize":"x","mapCommidity":{}})"},
      {"ToolsBar.pri", R"({"nTools":1,"vTools":[{"id":"text"}]})"},
      {"SelfPlateName.pri", "[1,2"},
  };
  for (const auto& [name, text] : files) WriteFile(ConfigFile(name), text);
  m.LoadContractNotes();
  EXPECT_FALSE(m.LoadSelfPlates());
  m.LoadHideCommodity();
  EXPECT_FALSE(m.LoadToolsBar());
  EXPECT_FALSE(m.LoadSelfPlateNames());
  EXPECT_EQ(m.contractNotes().at("ZCE|F|AP|605"), L"keep");
  EXPECT_EQ(m.hiddenCommodities().at("DCE"), std::vector<std::string>{"DCE|F|M"});
  EXPECT_TRUE(shell_.added.empty());
  for (const auto& [name, text] : files) EXPECT_EQ(ReadFile(ConfigFile(name)), text) << name;
}

TEST_F(PlatesTest, OuterPlatesHiddenCommoditiesAndClassListsFromTheirFiles) {
  // Four lines: a comment, a key with text around its quotes, a lone quote that gives nothing, and
  // a key whose line ends in an extra carriage return. CME and LME remain.
  WriteFile(ConfigFile("OuterPlateShow.pri"), "# \"NOPE\"\r\nx\"CME\"y\r\n\"\r\n\"LME\"\r\r\n");
  WriteFile(ConfigFile("HideCommodity.pri"),
            R"({"nHideCommodityNoSize":2,"mapCommidity":[{"PlateNo":"DCE","vCommiditySize":0,"vCommidity":[]},)"
            R"({"PlateNo":"ZCE","vCommiditySize":1,"vCommidity":[{"CommidityNo":"ZCE|F|AP"}]}]})");
  const std::u16string pub = u"\xFEFF[PlateClass]\r\nFuture=ZCE,,DCE,\r\n";
  // The text is written as raw UTF-16, two bytes for each char16_t, with the byte order mark in
  // front.
  WriteFile(folder_ + "/config/QuoteFrames/QuoteFrames.PlateClass.pub",
            std::string(reinterpret_cast<const char*>(pub.data()), pub.size() * 2));
  Start();
  PlateManager& m = PlateManager::Instance();
  m.LoadOuterPlateShow();
  m.LoadHideCommodity();
  m.LoadPlateClasses();
  EXPECT_EQ(m.outerPlates(), (std::vector<std::string>{"CME", "LME"}));
  EXPECT_TRUE(m.hiddenCommodities().at("DCE").empty());
  EXPECT_EQ(m.hiddenCommodities().at("ZCE"), std::vector<std::string>{"ZCE|F|AP"});
  // The empty item between two commas is kept, but the comma at the end of the line adds none.
  // Class 4 is not named in the file and still has its exchanges.
  EXPECT_EQ(m.classExchanges()[2], (std::vector<std::wstring>{L"ZCE", L"", L"DCE"}));
  EXPECT_EQ(m.classExchanges()[4], (std::vector<std::wstring>{L"CBOT", L"CME", L"COMEX"}));
  ASSERT_TRUE(m.SaveOuterPlateShow());
  // The writer ends lines with two carriage returns and a line feed, so the reader must accept
  // that form to read back its own file.
  EXPECT_EQ(ReadFile(ConfigFile("OuterPlateShow.pri")), "\"CME\"\r\r\n\"LME\"\r\r\n");
  ASSERT_TRUE(m.SaveHideCommodity());
  m.hiddenCommodities().clear();
  m.LoadHideCommodity();
  EXPECT_EQ(m.hiddenCommodities().size(), 2u);
}

TEST_F(PlatesTest, RowsAreAddedOnce) {
  Start();
  PlateManager& m = PlateManager::Instance();
  PlateInfo* plate = m.AddPlate("P", L"P", "", false);
  korvane::TContractEntry contract{};
  std::strcpy(contract.ContractNo, "SHFE|F|CU|2601");
  m.AddPlateContract(plate, &contract);
  m.AddPlateContract(plate, &contract);
  // A contract row and a spread row with the same key are separate rows. Each repeat is dropped,
  // so four calls leave 2 rows, with Index following the position.
  m.AddSpreadToPlate(plate, "SHFE|F|CU|2601");
  m.AddSpreadToPlate(plate, "SHFE|F|CU|2601");
  ASSERT_EQ(plate->Rows.size(), 2u);
  EXPECT_EQ(plate->Rows[1].Index, 1u);
  EXPECT_TRUE(m.PlateHasContract(plate, "SHFE|F|CU|2601"));
  EXPECT_EQ(m.AddPlate("P", L"again", "", false), nullptr);
}

TEST_F(PlatesTest, ContractTextsAreDecodedFromGbk) {
  // The literal is split because a hex escape takes all hex digits after it: joined, \xAD would
  // swallow 2601.
  link_.SetContractTexts("SHFE|F|CU|2601", "\xBB\xA6\xCD\xAD" "2601", "cu2601");  // GBK
  Start();
  wchar_t name[101], code[101];
  ASSERT_TRUE(quoteboard::GetContractNameW("SHFE|F|CU|2601", name));
  EXPECT_EQ(std::wstring(name), std::wstring({wchar_t(0x6CAA), wchar_t(0x94DC)}) + L"2601");
  ASSERT_TRUE(quoteboard::GetContractCodeW("SHFE|F|CU|2601", code));
  EXPECT_STREQ(code, L"cu2601");
  // The buffer still holds the name read above, so a failed lookup must itself write the empty
  // string.
  EXPECT_FALSE(quoteboard::GetContractNameW("DCE|F|M|2601", name));
  EXPECT_STREQ(name, L"");
}

}  // namespace
}  // namespace boardtest
