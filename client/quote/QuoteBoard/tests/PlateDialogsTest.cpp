// The plate pop-ups through FuncPanels' plate entry editor: what each mode
// offers, and what the entries handed back change and save.
#include <cstring>

#include "BoardFixture.h"
#include "PlateDialogs.h"
#include "PlateManager.h"
#include "korvane/ClientLinkRefData.h"

namespace boardtest {
namespace {

using korvane::SelfPlateEntry;
using quoteboard::EntryKey;
using quoteboard::MakeSelfEntry;
using quoteboard::PlateInfo;
using quoteboard::PlateManager;
using quoteboard::PlateRow;

// Folds key and check state into one string, such as "CME-" for an unchecked CME, so a single
// comparison covers which entries are offered, their order and their checks. Names are left out
// and tested separately.
std::vector<std::string> Keys(const std::vector<SelfPlateEntry>& entries) {
  std::vector<std::string> keys;
  for (const SelfPlateEntry& e : entries) keys.push_back(EntryKey(e) + (e.Visible ? "+" : "-"));
  return keys;
}

// Runs the dialogs without a real editor: a test first sets with OfferCustomPlate what the editor
// will hand back, then calls Show, then reads from CustomPlateUses what the dialog offered. The
// answer must be set before Show, which has already applied it when it returns.
class PlateDialogsTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    // The titles tell the dialogs apart: 345 heads both the outer plates and the commodities, 473
    // the self plate editor, 474 the copy target pick.
    lang_.texts[345] = L"Outer plates";
    lang_.texts[473] = L"Self plates";
    lang_.texts[474] = L"Copy to";
    link_.AddPlate("SHFE", "SHFE", "CHN");
    link_.AddPlate("MAIN", "Main", "CHN");
    for (const char* key : {"CBOT", "CME", "LME"}) link_.AddPlate(key, key, "FOR");
    link_.AddPlate("SELF", "Self", "SELF");
    // Two user plates and one system plate. The self plate editor offers all three, the copy pick
    // only the user ones.
    WriteFile(ConfigFile("CustomSelfPlate.pri"),
              R"({"nCustomPlateSize":3,"vSelfPlate":[{"PlateNo":"SELF1","PlateName":"Alpha","Visible":true},)"
              R"({"PlateNo":"SELF2","PlateName":"Beta","Visible":true},)"
              R"({"PlateNo":"MAIN","PlateName":"Main","Visible":true,"bSystem":true}]})");
    Start();
    PlateManager::Instance().SetDataReady();
    PlateManager::Instance().LoadPlates();
  }
  // Finds a self sub-plate by key, or gives nullptr. The plate belongs to the manager's list, so
  // the pointer must be looked up again once the editor has rebuilt the sub-plates.
  PlateInfo* Sub(const std::string& key) {
    for (auto& sub : PlateManager::Instance().FindPlate("SELF")->SubPlates)
      if (sub->KeyText() == key) return sub.get();
    return nullptr;
  }
  static korvane::TContractEntry Contract(const char* code) {
    korvane::TContractEntry c{};
    // Copies at most one byte less than the field holds; the zeroed struct supplies the
    // terminator.
    std::strncpy(c.ContractNo, code, sizeof(c.ContractNo) - 1);
    return c;
  }
  // The row holds only the contract's address, so the contract has to outlive every use of the
  // row.
  static PlateRow Row(const korvane::TContractEntry* c, std::uint64_t index) {
    PlateRow r{};
    r.Contract = c;
    r.Index = index;
    return r;
  }
  // A spread row carries its code itself and has a null Contract, so code that compares rows must
  // look at IsSpread before following the pointer.
  static PlateRow Spread(const char* code, std::uint64_t index) {
    PlateRow r{};
    std::strncpy(r.SpreadCode, code, sizeof(r.SpreadCode) - 1);
    r.IsSpread = 1;
    r.Index = index;
    return r;
  }
};

TEST_F(PlateDialogsTest, OuterPlatesAreOfferedListedFirstAndTheChoiceIsSaved) {
  // With no list every class-4 plate is offered checked.
  panels_.OfferCustomPlate({MakeSelfEntry("LME", L"LME", true, true), MakeSelfEntry("CBOT", L"CBOT", true, true)});
  quoteboard::HideCommodityDlg().Show();
  ASSERT_EQ(panels_.CustomPlateUses().size(), 1u);
  // A copy, since a later Show adds another use to the list and this variable is then assigned
  // again.
  auto use = panels_.CustomPlateUses()[0];
  EXPECT_EQ(use.mode, 0);
  EXPECT_EQ(use.title, L"Outer plates");
  EXPECT_EQ(Keys(use.entries), (std::vector<std::string>{"CBOT+", "CME+", "LME+"}));
  EXPECT_EQ(use.shown, 1);
  // The entries handed back become the list, in their order.
  EXPECT_EQ(PlateManager::Instance().outerPlates(), (std::vector<std::string>{"LME", "CBOT"}));
  // Compares the whole file: one quoted key per line in list order, with both carriage returns
  // before each line feed.
  EXPECT_EQ(ReadFile(ConfigFile("OuterPlateShow.pri")), "\"LME\"\r\r\n\"CBOT\"\r\r\n");
  // With a list only its plates are checked, and they come first.
  panels_.OfferCustomPlate({});
  quoteboard::HideCommodityDlg().Show();
  use = panels_.CustomPlateUses()[1];
  // LME and CBOT keep the order of the list; CME, which is not in it, follows unchecked.
  EXPECT_EQ(Keys(use.entries), (std::vector<std::string>{"LME+", "CBOT+", "CME-"}));
  EXPECT_TRUE(PlateManager::Instance().outerPlates().empty());
}

TEST_F(PlateDialogsTest, WithoutAnEditorNothingIsShownAndNothingChanges) {
  // Set straight in the manager, without saving, so that a stray change or a stray write would
  // each show below.
  PlateManager::Instance().outerPlates() = {"CME"};
  quoteboard::HideCommodityDlg().Show();
  // The three calls cover the dialog without a source plate, which edits the self plates, and the
  // one with a source, which picks a copy target.
  quoteboard::SelfPlatePickDlg().Show();
  quoteboard::SelfPlatePickDlg(PlateManager::Instance().FindPlate("SHFE")).Show();
  EXPECT_TRUE(panels_.CustomPlateUses().empty());
  EXPECT_EQ(PlateManager::Instance().outerPlates(), std::vector<std::string>{"CME"});
  EXPECT_EQ(ReadFile(ConfigFile("OuterPlateShow.pri")), "");
}

TEST_F(PlateDialogsTest, TheSelfPlateEditorRebuildsTheSubPlatesFromWhatItHandsBack) {
  // SELF3 is new, SELF1 and MAIN come back unchecked, and SELF2 has moved to the front.
  panels_.OfferCustomPlate({MakeSelfEntry("SELF2", L"Beta", true, false), MakeSelfEntry("SELF3", L"Gamma", true, false),
                            MakeSelfEntry("SELF1", L"Alpha", false, false),
                            MakeSelfEntry("MAIN", L"Main", false, true)});
  quoteboard::SelfPlatePickDlg().Show();
  const auto use = panels_.CustomPlateUses().at(0);
  EXPECT_EQ(use.mode, 1);
  EXPECT_EQ(use.title, L"Self plates");
  EXPECT_EQ(Keys(use.entries), (std::vector<std::string>{"SELF1+", "SELF2+", "MAIN+"}));
  // Unchecked plates stay in the list, so they can be offered again; only the checked ones become
  // sub-plates. Four entries therefore give two sub-plates, in the order handed back.
  ASSERT_EQ(PlateManager::Instance().selfPlates().size(), 4u);
  const auto& subs = PlateManager::Instance().FindPlate("SELF")->SubPlates;
  std::vector<std::string> keys;
  for (const auto& sub : subs) keys.push_back(sub->KeyText());
  EXPECT_EQ(keys, (std::vector<std::string>{"SELF2", "SELF3"}));
  EXPECT_NE(ReadFile(ConfigFile("CustomSelfPlate.pri")).find("\"PlateName\":\"Gamma\""), std::string::npos);
  // A plate made in the editor is written to both files, the list and the names.
  EXPECT_NE(ReadFile(ConfigFile("SelfPlateName.pri")).find("\"PlateNo\":\"SELF3\""), std::string::npos);
}

TEST_F(PlateDialogsTest, ThePickNeverOffersTheSourceOrTheMainPlatesAndCopiesEachRowOnce) {
  PlateInfo* source = Sub("SELF1");
  ASSERT_NE(source, nullptr);
  // Two separate records with the same contract number, so that only a comparison by number, not
  // by address, finds the duplicate.
  const auto ap = Contract("ZCE|F|AP|605"), cu = Contract("SHFE|F|CU|2607"), apAgain = Contract("ZCE|F|AP|605");
  source->Rows = {Row(&ap, 0), Spread("SPD|s|AP605&AP609", 1), Row(&cu, 2)};
  PlateInfo* target = Sub("SELF2");
  target->Rows = {Row(&apAgain, 0)};  // another record of the same contract
  const SelfPlateEntry pick = MakeSelfEntry("SELF2", L"Beta", true, false);
  for (int round = 0; round < 2; ++round) {
    // The answer is set anew for each round. Here it is the picked plate, passed by address, and
    // the entry list stays empty.
    panels_.OfferCustomPlate({}, &pick);
    quoteboard::SelfPlatePickDlg(source).Show();
  }
  const auto use = panels_.CustomPlateUses().at(0);
  EXPECT_EQ(use.mode, 2);
  EXPECT_EQ(use.title, L"Copy to");
  EXPECT_EQ(Keys(use.entries), (std::vector<std::string>{"SELF2+"}));  // not SELF1, MAININDEX or MAIN
  // The first round skips AP and adds the spread and CU, 1 + 2 = 3; the second finds all three
  // already there.
  ASSERT_EQ(target->Rows.size(), 3u);  // the second copy added nothing
  // The target's own row stays and still points to its own record; it is not replaced by the
  // source's.
  EXPECT_EQ(target->Rows[0].Contract, &apAgain);
  EXPECT_EQ(std::string(target->Rows[1].SpreadCode), "SPD|s|AP605&AP609");
  EXPECT_EQ(target->Rows[1].Index, 1u);  // copied with its index
  EXPECT_EQ(target->Rows[2].Contract, &cu);
}

TEST_F(PlateDialogsTest, APickOfAPlateThatIsNoLongerASelfSubPlateChangesNothing) {
  PlateInfo* source = Sub("SELF1");
  const auto ap = Contract("ZCE|F|AP|605");
  source->Rows = {Row(&ap, 0)};
  // No sub-plate has this key, so the pick cannot be resolved to a target.
  const SelfPlateEntry gone = MakeSelfEntry("SELF9", L"Gone", true, false);
  panels_.OfferCustomPlate({}, &gone);
  quoteboard::SelfPlatePickDlg(source).Show();
  panels_.OfferCustomPlate({}, nullptr);  // closed without a pick
  quoteboard::SelfPlatePickDlg(source).Show();
  // The dialog was really shown both times, so the empty rows below come from the rejected answers
  // and not from a missing editor.
  EXPECT_EQ(panels_.CustomPlateUses().size(), 2u);
  EXPECT_TRUE(Sub("SELF2")->Rows.empty());
}

TEST_F(PlateDialogsTest, HiddenCommoditiesAreOfferedUncheckedAndTheChangesSaved) {
  // Builds a commodity record from a code and a UTF-8 name; both are cut to fit and stay
  // terminated, thanks to the zeroed struct.
  auto commodity = [](const char* code, const char* utf8Name) {
    korvane::TCommodityEntry c{};
    std::strncpy(c.Core.CommodityNo, code, sizeof(c.Core.CommodityNo) - 1);
    std::strncpy(c.Core.Name, utf8Name, sizeof(c.Core.Name) - 1);
    return c;
  };
  const auto ap = commodity("ZCE|F|AP", "\xe8\x8b\xb9\xe6\x9e\x9c"), cf = commodity("ZCE|F|CF", "Cotton"),
             sr = commodity("ZCE|F|SR", "Sugar");
  // AP is hidden twice over (as a commodity and by one of its contracts).
  PlateManager::Instance().hiddenCommodities()["ZCE"] = {"ZCE|F|AP", "ZCE|F|AP|605", "DCE|F|M"};
  // Handed back: AP checked again, CF unchecked, SR left as it was.
  panels_.OfferCustomPlate({MakeSelfEntry("ZCE|F|AP", L"", true, false), MakeSelfEntry("ZCE|F|CF", L"", false, false),
                            MakeSelfEntry("ZCE|F|SR", L"", true, false)});
  // Given a plate key and its commodities, the dialog edits hidden commodities; built without
  // arguments it edits the outer plates.
  quoteboard::HideCommodityDlg("ZCE", {&ap, &cf, &sr}).Show();
  const auto use = panels_.CustomPlateUses().at(0);
  EXPECT_EQ(use.mode, 3);
  EXPECT_EQ(use.title, L"Outer plates");
  EXPECT_EQ(Keys(use.entries), (std::vector<std::string>{"ZCE|F|AP-", "ZCE|F|CF+", "ZCE|F|SR+"}));
  EXPECT_EQ(quoteboard::EntryName(use.entries[0]), L"\u82f9\u679c");  // the UTF-8 name decoded
  // Checking AP removes both the commodity and its contract 605, the unoffered entry stays in
  // front, and CF is added at the end.
  EXPECT_EQ(PlateManager::Instance().hiddenCommodities()["ZCE"], (std::vector<std::string>{"DCE|F|M", "ZCE|F|CF"}));
  // Compared as a whole, so key spelling, key order and both counts matter: two commodities for
  // ZCE, one plate in all.
  EXPECT_EQ(ReadFile(ConfigFile("HideCommodity.pri")),
            R"({"mapCommidity":[{"PlateNo":"ZCE","vCommidity":[{"CommidityNo":"DCE|F|M"},{"CommidityNo":"ZCE|F|CF"}],)"
            R"("vCommiditySize":2}],"nHideCommodityNoSize":1})");
  // A plate without an entry gets one when a commodity is unchecked.
  panels_.OfferCustomPlate({MakeSelfEntry("ZCE|F|SR", L"", false, false)});
  quoteboard::HideCommodityDlg("DCE", {&sr}).Show();
  // Filed under the plate the dialog was opened for, not under the exchange in the commodity's
  // code.
  EXPECT_EQ(PlateManager::Instance().hiddenCommodities()["DCE"], std::vector<std::string>{"ZCE|F|SR"});
}

}  // namespace
}  // namespace boardtest
