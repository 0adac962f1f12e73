// The kit pieces that read the global block and ClientLink: the skin's
// colour tables, the hidden TradeViews view, the group lists of a login
// site and the contract selector's contents.
#include <cstring>
#include <filesystem>
#include <fstream>

#include "ClickTraderFixture.h"
#include "ContractSelFill.h"
#include "Globals.h"
#include "GroupLists.h"
#include "HiddenTradeView.h"
#include "Painter.h"
#include "Startup.h"
#include "Theme.h"
#include "korvane/ClientLinkRefData.h"

namespace clicktest {
namespace {

using namespace clicktrader;

// Turns a colour into 0xRRGGBB so that it can be compared with the hex values of the tables.
// Adding 0.5 rounds to the nearest byte: 60/255 may come back as 59.999 and would be cut to 59
// without it. Alpha is left out, and the parts are expected to lie between 0 and 1.
unsigned Hex(const D3DCOLORVALUE& c) {
  auto byte = [](float v) { return unsigned(v * 255.0f + 0.5f); };
  return byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// Start is not called here, because some tests have to set the skin, take a file away or look at
// the state before the plug-in runs.
class KitTest : public ClickTraderTest {};

// The page colours do not simply follow the main table: skins 1 and 2 share the accent 0x3C3C4A,
// yet skin 1 has white pages like skin 0, and only skin 2 has near-black ones. The hovered edit
// frame is the accent on the white pages and the light grey 0xDCDCDC on the dark page.
TEST_F(KitTest, SkinsPickTheTableSetAndThePageColoursApart) {
  struct Case {
    int skin;
    unsigned accent, pageBack, pageText, pageDisabled, editFrame, editFrameHover;
  } cases[] = {
      // Skin 1: the dark table, the light page rule copying its values.
      {1, 0x3C3C4A, 0xFFFFFF, 0x333333, 0xC1C1C1, 0xDCDCDC, 0x3C3C4A},
      {2, 0x3C3C4A, 0x080808, 0xC1C1C1, 0x333333, 0x3C3C4A, 0xDCDCDC},
      {0, 0x8767A5, 0xFFFFFF, 0x333333, 0xC8C8C8, 0xDCDCDC, 0x8767A5},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.skin);
    // The plug-in is already running, so the new number has no effect on the tables until the
    // event below is delivered.
    shell_.skinId = c.skin;
    // A skin change reaches the plug-in as frame event 1.
    GetMouseGlobals().frameEvent.OnFrameEvent(korvane::kFrameEventSkin, 0, 0);
    EXPECT_EQ(Hex(Theme(AccentColor)), c.accent);
    EXPECT_EQ(Hex(PageTheme(PageBack)), c.pageBack);
    EXPECT_EQ(Hex(PageTheme(PageText)), c.pageText);
    EXPECT_EQ(Hex(PageTheme(PageDisabledText)), c.pageDisabled);
    EXPECT_EQ(Hex(PageTheme(PageEditFrame)), c.editFrame);
    EXPECT_EQ(Hex(PageTheme(PageEditFrameHover)), c.editFrameHover);
  }
  shell_.skinId = 2;
  GetMouseGlobals().frameEvent.OnFrameEvent(korvane::kFrameEventOption, 0, 0);
  EXPECT_EQ(Hex(Theme(GreenColor)), 0x0BA34Du);
  EXPECT_EQ(Hex(Theme(FrameColor)), 0xD5D5D5u);
}

// Here the skin is chosen before Start and no frame event is sent, so the colours must come from
// start-up itself.
TEST_F(KitTest, StartUpFillsTheTableFromTheSkin) {
  shell_.skinId = 1;
  Start();
  EXPECT_EQ(Hex(Theme(BaseBack)), 0xE6E8ECu);
  EXPECT_EQ(Hex(Theme(CalendarMarkColor)), 0x101213u);
  EXPECT_EQ(Hex(PageTheme(ToggleOnBack)), 0xE3E6E9u);
  // Goes through the whole table, since an entry that was never filled would most likely show up
  // as a transparent colour with alpha 0.
  for (int i = 0; i < kThemeColorCount; ++i) EXPECT_EQ(ThemeColorTable()[i].a, 1.0f) << i;
}

// CreateHiddenTradeView gives null in two cases, before start-up and when TradeViews refuses the
// type, so a caller has to check the result.
TEST_F(KitTest, HiddenTradeViewWithAndWithoutTradeViews) {
  EXPECT_EQ(CreateHiddenTradeView(16, nullptr), nullptr) << "without TradeViews (not started)";
  EXPECT_TRUE(views_.Calls().empty());

  Start();
  korvane::ITradeView* view = CreateHiddenTradeView(18, nullptr);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(view->GetCtrl(), nullptr);
  EXPECT_FALSE(view->GetCtrl()->IsShow());
  // The list holds exactly one call, which shows that the attempt before Start never reached
  // TradeViews.
  EXPECT_EQ(views_.Calls(), std::vector<std::string>{"CreateView 18"});
  views_.RefuseType(21);
  EXPECT_EQ(CreateHiddenTradeView(21, nullptr), nullptr);
  // The view goes back to TradeViews under the type number it was created with.
  GetMouseGlobals().tradeViews->DestroyView(18, view);
}

TEST_F(KitTest, TheIconFontComesFromTheInstallationOnlyAndItsAbsenceIsLoggedOnce) {
  // Counts the log lines that name the font. The file is opened anew on each call, so lines
  // written in between are seen, and a log that cannot be opened counts as 0.
  auto iconLines = [&] {
    std::ifstream in(folder_ + "/log/ClickTrader.log");
    int n = 0;
    for (std::string line; std::getline(in, line);) n += line.find("iconfont.ttf") != std::string::npos;
    return n;
  };
  // The file has to be gone before Start, because the font is looked up during start-up.
  std::filesystem::remove(folder_ + "/config/iconfont.ttf");  // the fixture's installation holds it
  Start();
  EXPECT_EQ(iconLines(), 1);
  EXPECT_FALSE(korvane::kit::GetMouseIconFont()->IconFile);
  // The missing icon file costs only the icons: the text formats are still created, so ordinary
  // captions can be drawn.
  ASSERT_NE(korvane::kit::GetMouseIconFont()->Text13, nullptr) << "text formats all the same";

  // The font file is put in place between stop and start, so that the second start finds it.
  // copy_file fails if the target exists, which the removal above rules out.
  clicktrader::StopClickTrader();
  std::filesystem::copy_file(std::string(KORVANE_DIST) + "/config/iconfont.ttf", folder_ + "/config/iconfont.ttf");
  clicktrader::StartClickTrader(&loader_);
  // The count is still one: the second start finds the font and adds no line about it.
  EXPECT_EQ(iconLines(), 1);
  EXPECT_TRUE(korvane::kit::GetMouseIconFont()->IconFile);
}

class GroupListTest : public ClickTraderTest {
 protected:
  void SetUp() override {
    ClickTraderTest::SetUp();
    Start();
  }
  std::vector<std::string> Exchanges(const char* sign) {
    // The list starts with a stale entry, so each comparison also shows that ListGroupExchanges
    // empties its output first, even for an unknown group.
    std::vector<std::string> out{"stale"};
    ListGroupExchanges(sign, out);
    return out;
  }
};

// Exchanges in the display table come first, in the table's order, and the others follow in the
// order they were received. In S1 the table moves DCE and LME ahead of ABC, while ABC and XYZ keep
// their places; in S3 the received order TOCOM, SHFE, ZCE is turned round.
TEST_F(GroupListTest, ExchangesFollowTheDisplayTableThenTheRestAsReceived) {
  for (const char* e : {"ABC", "DCE", "LME", "XYZ"}) link_.AddGroupMember("S1", e, "");
  for (const char* e : {"ABC", "XYZ"}) link_.AddGroupMember("S2", e, "");
  for (const char* e : {"TOCOM", "SHFE", "ZCE"}) link_.AddGroupMember("S3", e, "");
  EXPECT_EQ(Exchanges("S1"), (std::vector<std::string>{"DCE", "LME", "ABC", "XYZ"}));
  EXPECT_EQ(Exchanges("S2"), (std::vector<std::string>{"ABC", "XYZ"}));
  EXPECT_EQ(Exchanges("S3"), (std::vector<std::string>{"ZCE", "SHFE", "TOCOM"}));
  EXPECT_TRUE(Exchanges("none").empty()) << "a group without exchanges";
}

// The group names "SHFE|F|NONE", but no such commodity was added, so it is skipped without an
// empty item. The others sort by their key: "AL$C" before "CU$C" by code, then "CU$C" before
// "CU$F" by type.
TEST_F(GroupListTest, CommoditiesSortByCodeThenTypeOrderAndUnknownOnesAreSkipped) {
  link_.AddCommodity("SHFE|O|CU", "cu option");
  link_.AddCommodity("SHFE|F|CU", "cu");
  link_.AddCommodity("SHFE|F|AL", "al");
  link_.AddCommodity("SHFE|X|ZZ", "odd type");
  for (const char* c : {"SHFE|F|AL", "SHFE|F|CU", "SHFE|O|CU", "SHFE|X|ZZ", "SHFE|F|NONE"})
    link_.AddGroupMember("S1", "SHFE", c);
  std::vector<TCommodityItem> items;
  ListGroupCommodities("SHFE", "S1", items);
  std::vector<std::string> keys;
  // CommodityNo holds the full commodity key here, and the space keeps an empty sort key visible,
  // as in "SHFE|X|ZZ ".
  for (const TCommodityItem& item : items) keys.push_back(std::string(item.commodity->Core.CommodityNo) + " " + item.sortKey);
  // A type outside the order table keeps an empty key and sorts first.
  EXPECT_EQ(keys, (std::vector<std::string>{"SHFE|X|ZZ ", "SHFE|F|AL AL$C", "SHFE|F|CU CU$C", "SHFE|O|CU CU$F"}));
}

class SelectorTest : public ClickTraderTest {
 protected:
  // The reference data is added after Start, which is early enough because the tree is read when
  // Selector calls Build. One group, S1, holds all five commodities.
  void SetUp() override {
    ClickTraderTest::SetUp();
    lang_.texts[501 + 13] = L"Spread";
    lang_.texts[501 + 14] = L"Inter";
    lang_.texts[501 + 15] = L"Option";
    lang_.texts[501 + 16] = L"Combo";
    lang_.texts[501 + 17] = L"Strangle";
    Start();
    link_.AddExchange("SHFE", "Shanghai");
    link_.AddExchange("LME", "London");
    link_.AddCommodity("SHFE|F|CU", 'F', "Copper");
    link_.AddCommodity("SHFE|O|CU", 'O', "Copper Option");
    link_.AddCommodity("SHFE|D|CU", 'D', "Copper Combo");
    link_.AddCommodity("SHFE|S|CU", 'S', "Copper Spread");
    link_.AddCommodity("LME|F|CA", 'F', "Copper");
    for (const char* c : {"SHFE|F|CU", "SHFE|O|CU", "SHFE|D|CU", "SHFE|S|CU"}) link_.AddGroupMember("S1", "SHFE", c);
    link_.AddGroupMember("S1", "LME", "LME|F|CA");
    // The later series is added first, so the tree can show 2412 before 2501 only by sorting.
    link_.AddSeries("SHFE|O|CU|2501", "SHFE|O|CU");
    link_.AddSeries("SHFE|O|CU|2412", "SHFE|O|CU");
    link_.AddStrike("SHFE|O|CU|2412", 70000, "70000", "SHFE|O|CU|2412C70000", "SHFE|O|CU|2412P70000");
    for (const char* c : {"SHFE|F|CU|2412", "SHFE|F|CU|2501"}) link_.AddContract(c);
    link_.SetContractTexts("SHFE|F|CU|2412", "cu2412", "cu2412");
    link_.SetContractTexts("SHFE|F|CU|2501", "cu2501", "cu2501");
    link_.SetMainContract("SHFE|F|CU", "SHFE|F|CU|2501");
    // Both combinations have a first leg of 2412, but the second one ends in 2501. That makes it
    // possible to see whether a series checks both legs or just the first.
    link_.AddContract("SHFE|D|CU|2412C70000|2412P70000");
    link_.AddContract("SHFE|D|CU|2412C70000|2501P70000");
    for (const char* c : {"LME|F|CA|3M", "LME|F|CA|2412", "LME|F|CA|2501"}) link_.AddContract(c);
    link_.SetContractTexts("LME|F|CA|3M", "CA 3M", "CA3M");
  }
  // Connects a fill with a fake selector in the order the fill needs: the selector is created and
  // set, the callback registered, and then the tree is built. The callback gets the address of
  // fill, so the fill has to live as long as events are sent to the selector.
  fakes::FakeTradeSelContract* Selector(TContractSelFill& fill) {
    fakes::FakeTradeSelContract* selector = panels_.OfferTradeSelContract();
    fill.selector = GetMouseGlobals().funcPanels->CreateTradeSelContract(mainForm_, 0);
    EXPECT_EQ(fill.selector, selector);
    selector->SetCallback(&fill, &TContractSelFill::OnSelectorEvent);
    fill.Build("S1");
    return selector;
  }
  static std::vector<std::wstring> Rows(const fakes::FakeTradeSelContract* s) {
    std::vector<std::wstring> out;
    // Each row becomes "text:mark", such as "cu2501:1" for the main contract. The mark is widened
    // character by character, which is enough for digits.
    for (const auto& row : s->rows) out.push_back(row.text + L":" + std::wstring(row.mark.begin(), row.mark.end()));
    return out;
  }
};

// Under an exchange come its commodities by code and type, and under options and combinations
// their series by month. The combination has no series of its own: it shows those of the copper
// options, with the letter D in place of O in the data.
TEST_F(SelectorTest, TreeOfExchangesCommoditiesAndSortedSeries) {
  TContractSelFill fill(0);
  fakes::FakeTradeSelContract* s = Selector(fill);
  std::vector<std::wstring> texts;
  std::vector<std::string> data;
  for (const auto& node : s->tree) {
    texts.push_back(std::to_wstring(node.level) + L" " + node.text);
    data.push_back(node.data);
  }
  EXPECT_EQ(texts, (std::vector<std::wstring>{L"1 SHFE[Shanghai]", L"2 CU[Copper]", L"2 CU[Copper Spread]",
                                              L"2 CU[Copper Option]", L"3 CU 2412", L"3 CU 2501",
                                              L"2 CU[Copper Combo] ", L"3 CU 2412", L"3 CU 2501",
                                              L"1 LME[London]", L"2 CA[Copper]"}))
      << "names already holding their tag keep the plain form";
  // The option commodity's node carries no data; its series carry theirs,
  // a combination's series with its own type letter.
  EXPECT_EQ(data, (std::vector<std::string>{"", "SHFE|F|CU", "SHFE|S|CU", "", "SHFE|O|CU|2412", "SHFE|O|CU|2501", "",
                                            "SHFE|D|CU|2412", "SHFE|D|CU|2501", "", "LME|F|CA"}));
  EXPECT_EQ(s->treeEnds, 1);
  EXPECT_EQ(fill.built, 1);
}

TEST_F(SelectorTest, SkipCombosLeavesCombinationCommoditiesOut) {
  TContractSelFill fill(1);
  fakes::FakeTradeSelContract* s = Selector(fill);
  for (const auto& node : s->tree) EXPECT_EQ(node.data.find("|D|"), std::string::npos) << node.data;
  // The full tree has 11 nodes. Without the combination commodity and its two series 8 are left.
  EXPECT_EQ(s->tree.size(), 8u);
}

TEST_F(SelectorTest, APressFillsContractsAndAChoiceReachesTheOwner) {
  TContractSelFill fill(0);
  fakes::FakeTradeSelContract* s = Selector(fill);
  struct Seen {
    std::vector<std::string> contracts, nodes;
  } seen;
  // The two callbacks have separate owner pointers, so contract choices and commodity choices
  // could go to different objects; here both lead to the same record.
  fill.owner = &seen;
  fill.onContract = [](void* owner, TContractSelFill*, const char* code) {
    static_cast<Seen*>(owner)->contracts.push_back(code);
  };
  fill.owner2 = &seen;
  fill.onCommodity = [](void* owner, TContractSelFill*, const char* node) {
    static_cast<Seen*>(owner)->nodes.push_back(node);
  };

  s->Press(s->NodeByText(L"CU[Copper]"));
  EXPECT_EQ(Rows(s), (std::vector<std::wstring>{L"cu2412:0", L"cu2501:1"})) << "the main contract marked";
  s->Press(s->NodeByText(L"SHFE[Shanghai]"));  // no data: the rows stay
  EXPECT_EQ(Rows(s).size(), 2u);
  // The text "CU 2412" occurs twice in the tree. The single call and put in the rows show that
  // this is the option series, which comes first.
  s->Press(s->NodeByText(L"CU 2412"));
  EXPECT_EQ(Rows(s), (std::vector<std::wstring>{L"C70000:0", L"P70000:0"}));
  s->Press(s->NodeByText(L"CA[Copper]"));
  EXPECT_EQ(Rows(s), std::vector<std::wstring>{L"CA 3M:0"}) << "of LME copper only the three-month contract";
  // Pressing a node just fills the rows; the owner hears of a contract when a row is chosen, and
  // gets its full code and not the text shown.
  s->Choose(0);
  EXPECT_EQ(seen.contracts, std::vector<std::string>{"LME|F|CA|3M"});

  // A combination series lists the contracts whose two legs are of it.
  int combo = -1;
  // The node is looked up by its data, because its text is the same as that of the option series.
  for (std::size_t i = 0; i < s->tree.size(); ++i)
    if (s->tree[i].data == "SHFE|D|CU|2412") combo = int(i);
  s->Press(combo);
  // The contract with legs of 2412 and 2501 is missing from the rows, so both legs must belong to
  // the series. The row text leaves the month out and shows just the two strikes.
  EXPECT_EQ(Rows(s), std::vector<std::wstring>{L"C70000/P70000:0"});

  // Tab chooses the commodity itself: the node's data goes to onCommodity and the selector is
  // hidden.
  s->Tab(s->NodeByText(L"CU[Copper]"));
  EXPECT_EQ(seen.nodes, std::vector<std::string>{"SHFE|F|CU"});
  EXPECT_EQ(s->hidden, 1) << "Tab on a node with data is handled";
  // An exchange node has no data, so Tab does not hide the selector a second time.
  s->Tab(s->NodeByText(L"LME[London]"));
  EXPECT_EQ(s->hidden, 1);
}

}  // namespace
}  // namespace clicktest
