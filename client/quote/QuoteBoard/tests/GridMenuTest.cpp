// The base grid's context menu and its commands: the items, ids, hot keys
// and sub-menus as built, the check marks the frame's view gives, sub-menu
// choices reaching the one command handler, the user-plate and option
// items, the other plug-ins' windows (present and missing), the commodity
// information window (F10), the watch-list synchronisation and the column
// dialog's answer for all plates.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "BoardContext.h"
#include "BoardFixture.h"
#include "FakeAutoOrder.h"
#include "FakeTradeViews.h"
#include "GridControl.h"
#include "GridFrameRecorders.h"
#include "InfoWindows.h"
#include "PlateManager.h"
#include "QuoteSettings.h"
#include "QuoteSkin.h"
#include "TestForms.h"
#include "korvane/LoginDeskApi.h"
#include "korvane/vorn/VCMenuView.h"
#include "platform/WinTypes.h"

namespace boardtest {
namespace {

using quoteboard::GridControl;
using quoteboard::PlateInfo;

class QuoteAccount final : public korvane::IAuthent {
 public:
  bool stored = false;
  void GetQuoteAccount(void* out203) override {
    // The caller has to pass at least 203 bytes, since 202 is the last offset written. Clearing
    // them first also ends the single character put at 101, which gets no terminator of its own.
    std::memset(out203, 0, 203);
    std::strcpy(static_cast<char*>(out203), "quser");
    static_cast<char*>(out203)[101] = 'x';
    static_cast<char*>(out203)[202] = stored ? 1 : 0;
  }
  void CheckAccountStatus() override {}
  void ShowQuoteLogin() override {}
};

// One grid on a plate of five contracts, with the recorder as its owner, so what a command asks of
// the frame can be read back from frame_. The grid is given the address of plate_, so rows a test
// appends go to the same plate object.
class GridMenuTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Start();
    link_.AddCommodity("SHFE|F|CU", "\xCD\xAD", 0);
    // Row i holds contract 2000 + i, which the later expectations count on: selecting row 1 means
    // SHFE|F|CU|2001.
    for (int i = 0; i < 5; ++i) {
      quoteboard::PlateRow row{};
      row.Contract = link_.AddContract("SHFE|F|CU|" + std::to_string(2000 + i));
      // Read before the push, so the index equals the row's position in the plate.
      row.Index = plate_.Rows.size();
      plate_.Rows.push_back(row);
    }
    quoteboard::CopyKey(plate_.Key, sizeof(plate_.Key), "SHFE");
    for (auto c : {GridColumn(4, 80), GridColumn(12, 60)}) plate_.Columns[plate_.ColumnCount++] = c;
    grid_ = GridControl::Make<GridControl>('G', &frame_);
    quoteboard::SetCtrlSize(grid_, 600, 236);
    grid_->SetPlate(&plate_, false);
  }
  // The grid goes before the plate and the fakes it uses. A test that deleted the grid itself or
  // handed it to a form must have set grid_ to null, which makes the delete here do nothing. The
  // pump then runs what is still posted before the base class tears the rest down.
  void TearDown() override {
    delete grid_;
    quoteboard::FreeInfoWindows();  // the F10 window, when a case opened it
    Pump();
    BoardTest::TearDown();
  }
  // The user's plates: "SELF1" alone, or "SELF" with sub-plates.
  PlateInfo* AddSelfPlate(const std::string& key, const std::wstring& name) {
    // The plate goes into the shared manager. The tests that need it in the plates sub-menu also
    // put it in the manager's kClassSelf list.
    PlateInfo* p = quoteboard::PlateManager::Instance().AddPlate(key, name, "", true);
    p->IsUserRows = true;
    return p;
  }
  // Checks and enabled states are worked out while the menu is built, so a test changes the frame,
  // the series or the selection first and then calls this again. Take the returned pointer anew
  // after each rebuild.
  VCMenu* Built() {
    grid_->BuildContextMenu();
    return grid_->menu();
  }
  // Builds the menu anew on each call and finds the parent item by command id, not by position. Id
  // 0 is the plates item.
  VCMenu* Sub(unsigned id) {
    VCMenu* menu = Built();
    return menu->GetSubMenu(menu->GetMenuInd(id));
  }
  std::wstring Name(VCMenu* menu, int index) {
    wchar_t text[64];
    menu->GetMenuName(index, text, 64);
    return text;
  }

  PlateInfo plate_;
  FrameRecorder frame_;
  GridControl* grid_ = nullptr;
};

// No language texts are filled in here, so an expected name is "#" and the number of its text. The
// last test of this file checks that those same numbers have shipped texts.
TEST_F(GridMenuTest, TheMenuHoldsItsItemsInOrder) {
  VCMenu* menu = Built();
  struct Item {
    const wchar_t* text;
    int id;
    // The key code sits in the low byte and the modifier bits above it: 0x800 | 'F' is Alt+F,
    // while VK_F10 alone has no modifier.
    unsigned short hotKey;
    bool sub;
  } items[] = {{L"#111", 0, 0, true},        {L"#237", 32, 0x200 | VK_F2, false}, {L"#238", 33, 0, true},
               {L"#98", 22, 0, true},         {L"-", -1, 0, false},                {L"#502", 89, 0, true},
               {L"-", -1, 0, false},          {L"#319", 45, 0, true},              {L"#325", 55, 0, true},
               {L"#346", 64, VK_F10, false},  {L"-", -1, 0, false},                {L"#4", 21, 0, false},
               {L"#105", 31, 0, false},       {L"#433", 73, 0, false},             {L"-", -1, 0, false},
               {L"#503", 92, 0x800 | 'F', false}, {L"#504", 93, 0, false}};
  // An assertion that ends the test, because the loop below indexes both the table and the menu by
  // the same position.
  ASSERT_EQ(menu->GetCount(), std::size(items));
  for (int i = 0; i < static_cast<int>(std::size(items)); ++i) {
    // An id of -1 marks a separator in the table. It has no name, id or hot key to compare.
    if (items[i].id < 0) {
      EXPECT_TRUE(menu->IsSeparator(i)) << i;
      continue;
    }
    EXPECT_EQ(Name(menu, i), items[i].text) << i;
    EXPECT_EQ(menu->GetMenuId(i), static_cast<unsigned>(items[i].id)) << i;
    EXPECT_EQ(menu->GetHotKey(i), items[i].hotKey) << i;
    EXPECT_EQ(menu->GetSubMenu(i) != nullptr, items[i].sub) << i;
  }
  struct SubItems {
    unsigned id;
    std::vector<unsigned> ids;
    std::vector<std::wstring> texts;
  } subs[] = {
      {33, {34, 35}, {L"#95", L"#96"}},
      {22, {23, 24, 25, 26, 27}, {L"#99", L"#66", L"#67", L"#68", L"#113"}},
      {89, {90, 91}, {L"#447", L"#589"}},
      {45, {47, 48, 49, 50, 51, 52, 53, 54}, {L"#517", L"#518", L"#320", L"#321", L"#322", L"#323", L"#324", L"#511"}},
      {55, {56, 57, 58, 59, 60, 61, 62, 63}, {L"#517", L"#518", L"#320", L"#321", L"#322", L"#323", L"#324", L"#511"}},
  };
  for (const SubItems& s : subs) {
    VCMenu* sub = menu->GetSubMenu(menu->GetMenuInd(s.id));
    ASSERT_NE(sub, nullptr) << s.id;
    ASSERT_EQ(sub->GetCount(), s.ids.size()) << s.id;
    for (int i = 0; i < static_cast<int>(s.ids.size()); ++i) {
      EXPECT_EQ(sub->GetMenuId(i), s.ids[static_cast<std::size_t>(i)]) << s.id;
      EXPECT_EQ(Name(sub, i), s.texts[static_cast<std::size_t>(i)]) << s.id;
      // Only the side-view choices under 22 check themselves; the entries of the other four
      // sub-menus must not.
      EXPECT_EQ(sub->GetAutoCheck(i) != 0, s.id == 22) << s.id;
    }
  }
  // Position 7 is the last of the eight entries: 54 under item 45, and 63 under item 55.
  EXPECT_EQ(menu->GetSubMenu(menu->GetMenuInd(45u))->GetHotKey(7), 0x400 | 'M');
  EXPECT_EQ(menu->GetSubMenu(menu->GetMenuInd(55u))->GetHotKey(7), 0x400 | 'X');
  // No user plates: the plates sub-menu is empty.
  EXPECT_EQ(menu->GetSubMenu(0)->GetCount(), 0u);
}

// Sizes 0, 1, 5 and 10 check entries 0 to 3. The other-view flag checks entry 4 and wins over size
// 0, which would otherwise check entry 0. A size without an entry, such as 7, leaves all five
// unchecked.
TEST_F(GridMenuTest, SideViewChecksFollowTheFrame) {
  struct Case {
    std::uint8_t size;
    bool other;
    int checked;  // index in the sub-menu; -1 none
  } cases[] = {{0, false, 0}, {1, false, 1}, {5, false, 2}, {10, false, 3}, {0, true, 4}, {7, false, -1}};
  for (const Case& c : cases) {
    frame_.spi.sideViewSize = c.size;
    frame_.spi.sideViewOther = c.other;
    // Built after the two fields are set, since the build is what reads them.
    VCMenu* views = Sub(22);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(views->GetChecked(i) != 0, i == c.checked) << int(c.size) << c.other << i;
  }
}

// The choices go through the sub-menu's own DoMsgCommand instead of a direct call to
// OnMenuCommand, so the link from a sub-menu back to the grid is tested too.
TEST_F(GridMenuTest, SubMenuChoicesReachTheCommandHandler) {
  korvane::QuoteSettingsBlock block = quoteboard::DefaultQuoteSettings();
  block.Base.cQuoteDBClickEnterOper = 0;
  quoteboard::SetQuoteSettings(&block);
  Sub(22)->DoMsgCommand(23);
  Sub(45)->DoMsgCommand(47);  // 2 contracts, remembered
  // 54 names no count itself. It uses the one that 47 has just stored, which is why the same call
  // with 2 is expected twice.
  Sub(45)->DoMsgCommand(54);
  Sub(55)->DoMsgCommand(59);  // 6 periods
  Sub(55)->DoMsgCommand(63);
  Sub(33)->DoMsgCommand(34);
  EXPECT_EQ(frame_.spi.calls,
            (std::vector<std::string>{"SelectSideView 0", "ShowMultiContractCharts 2 1", "ShowMultiContractCharts 2 1",
                                      "ShowMultiPeriodCharts 6 0", "ShowMultiPeriodCharts 6 1", "ShowMinuteChart"}));
  EXPECT_EQ(quoteboard::MultiContractCount(), 2);
  // The counts live outside the grid and would outlast this test, so the 2 stored above is
  // replaced before the next one runs.
  quoteboard::SetMultiContractCount(6);
  quoteboard::SetMultiPeriodCount(6);
  // The frame's user sink: 37 to 41 give 3, 2, 1, 0, 4.
  for (unsigned id = 37; id <= 41; ++id) grid_->OnMenuCommand(nullptr, id);
  EXPECT_EQ(frame_.sink0, (std::vector<int>{3, 2, 1, 0, 4}));
}

TEST_F(GridMenuTest, OptionItemsNeedASelectedContractWithOptions) {
  VCMenu* menu = Built();
  EXPECT_FALSE(menu->GetEnabled(menu->GetMenuInd(89u)));
  // The series bears the code of the futures contract in row 0, 2000, so selecting that row gives
  // a contract with options.
  link_.AddSeries("SHFE|O|CU|2000", "SHFE|O|CU");
  grid_->SetSelectedRow(0);
  menu = Built();
  EXPECT_TRUE(menu->GetEnabled(menu->GetMenuInd(89u)));
  grid_->SetSelectedRow(-1);
  menu = Built();
  EXPECT_FALSE(menu->GetEnabled(menu->GetMenuInd(89u)));

  // 94 is 90: to the option page (group 7); 91 to group 1.
  grid_->SetSelectedRow(0);
  grid_->OnMenuCommand(nullptr, 90);
  grid_->OnMenuCommand(nullptr, 94);
  grid_->OnMenuCommand(nullptr, 91);
  ASSERT_EQ(frame_.optionLinks.size(), 3u);
  // The link carries the option series' key, with O in the middle, and not the code of the
  // selected futures contract.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(frame_.optionLinks[i].name, "SHFE|O|CU|2000");
  EXPECT_TRUE(frame_.optionLinks[0].toGroup);
  EXPECT_TRUE(frame_.optionLinks[1].toGroup);
  EXPECT_FALSE(frame_.optionLinks[2].toGroup);
}

// The menu is flat: the parent "SELF" gets no entry and its sub-plates stand in its place. Ids run
// on over the entries listed, so with SELF2 left out the three entries are Top 1, SELF1 2 and
// SELF3 3.
TEST_F(GridMenuTest, ThePlatesSubMenuListsUserPlatesWithAltDigits) {
  quoteboard::PlateManager& manager = quoteboard::PlateManager::Instance();
  PlateInfo* top = AddSelfPlate("SELF9", L"Top");
  PlateInfo* parent = manager.AddPlate("SELF", L"Self", "", false);
  for (const char* key : {"SELF1", "SELF2", "SELF3"}) {
    auto sub = std::make_unique<PlateInfo>();
    quoteboard::CopyKey(sub->Key, sizeof(sub->Key), key);
    // key[4] is the digit after "SELF", so "SELF1" is named "Sub 1".
    quoteboard::CopyName(sub->Name, 51, std::wstring(L"Sub ") + wchar_t(key[4]));
    sub->IsUserRows = std::strcmp(key, "SELF2") != 0;  // SELF2 holds no user rows
    sub->Visible = std::strcmp(key, "SELF3") != 0;
    sub->Parent = parent;
    parent->SubPlates.push_back(std::move(sub));
  }
  // The order of this list is the order of the menu: Top comes first and so gets Alt+1.
  manager.classes()[quoteboard::kClassSelf] = {top, parent};
  VCMenu* plates = Sub(0);
  ASSERT_EQ(plates->GetCount(), 3u);
  EXPECT_EQ(Name(plates, 0), L"Top");
  EXPECT_EQ(plates->GetMenuId(0), 1u);
  EXPECT_EQ(plates->GetHotKey(0), 0x800 | '1');
  EXPECT_EQ(Name(plates, 1), L"Sub 1");
  EXPECT_EQ(plates->GetMenuId(1), 2u);
  EXPECT_EQ(plates->GetHotKey(1), 0x800 | '2');
  EXPECT_EQ(Name(plates, 2), L"Sub 3");
  EXPECT_EQ(plates->GetMenuId(2), 3u);
  EXPECT_EQ(plates->GetHotKey(2), 0);  // hidden sub-plate: no hot key

  // A choice in the sub-menu adds the selected contract: the top plate and
  // the third sub-plate for 3; the second (no user rows) never.
  grid_->SetSelectedRow(2);
  plates->DoMsgCommand(3);
  EXPECT_EQ(top->Rows.size(), 1u);
  EXPECT_EQ(parent->SubPlates[2]->Rows.size(), 1u);
  EXPECT_TRUE(parent->SubPlates[0]->Rows.empty());
  grid_->OnMenuCommand(nullptr, 2);
  EXPECT_TRUE(parent->SubPlates[1]->Rows.empty());
  EXPECT_EQ(frame_.Named("Switch_Plate").size(), 2u);
}

TEST_F(GridMenuTest, CommandsOfMissingPlugInsDoNothingAndPresentOnesOpenTheirWindows) {
  grid_->SetSelectedRow(1);
  // No AutoOrder, TradeViews, LoginDesk, FuncPanels dialogs: nothing, no crash.
  for (unsigned id : {21u, 30u, 46u, 64u, 66u, 73u, 88u, 93u}) grid_->OnMenuCommand(nullptr, id);
  // Command 66 was among those sent, and without a login desk it must not reach the link.
  for (const auto& c : link_.PageCalls()) EXPECT_NE(c.op, "SyncWatchList");
  EXPECT_EQ(plate_.Rows.size(), 5u);  // no hidden-commodity dialog: the rows stay

  fakes::FakeAutoOrder autoOrder;
  fakes::FakeTradeViews tradeViews;
  // The context keeps bare pointers to fakes that live only in this test. They are set back to
  // null below, before the fakes go out of scope; an ASSERT placed in between could return early
  // and leave them dangling.
  quoteboard::Context().autoOrder = autoOrder.Api();
  quoteboard::Context().tradeViews = static_cast<korvane::ITradeViews*>(tradeViews.Api());
  grid_->OnMenuCommand(nullptr, 30);
  grid_->OnMenuCommand(nullptr, 46);
  grid_->OnMenuCommand(nullptr, 88);
  // 30 passes the selected contract, row 1's 2001, while 46 opens the same window without one.
  EXPECT_EQ(autoOrder.Calls(), (std::vector<std::string>{"ShowSpreadConfigWin 0 SHFE|F|CU|2001", "ShowSpreadConfigWin 0"}));
  EXPECT_EQ(tradeViews.Calls(), (std::vector<std::string>{"ShowSpreadHoldModify SHFE|F|CU|2001"}));
  quoteboard::Context().autoOrder = nullptr;
  quoteboard::Context().tradeViews = nullptr;

  // MainShell's quote-view bits toggle.
  for (unsigned id : {83u, 85u, 83u, 84u}) grid_->OnMenuCommand(nullptr, id);
  // 83 is sent twice and cancels itself, so only the bits of 85 and 84 are left.
  EXPECT_EQ(shell_.quoteViewFlags, 2 | 4);
  grid_->OnMenuCommand(nullptr, 32);
  EXPECT_EQ(frame_.Named("PriceAlert").size(), 1u);
}

TEST_F(GridMenuTest, F10AndCommand64OpenTheSelectedContractsCommodityInformation) {
  shell_.mainForm = vorntest::KeepAliveForm();
  // Appended behind the five contracts of the fixture, the index becomes row 5 and the SUMO
  // contract row 6.
  for (const char* code : {"SHFE|Z|CU|INDEX", "SHFE|F|CU|SUMO2309"}) {
    quoteboard::PlateRow row{};
    row.Contract = link_.AddContract(code);
    row.Index = plate_.Rows.size();
    plate_.Rows.push_back(row);
  }
  // Set again so that the grid takes in the two rows just added.
  grid_->SetPlate(&plate_, false);
  // Gathers the requests since the test began. The fake's call list is not cleared between cases,
  // so the expected list grows by one key per case.
  auto asked = [&] {
    std::vector<std::string> keys;
    for (const auto& c : link_.PageCalls())
      if (c.op == "QryCommodityF10") keys.push_back(c.key);
    return keys;
  };
  // Nothing selected: no window, no request.
  grid_->SetSelectedRow(-1);
  grid_->OnKeyDown(VK_F10, 0, 0);
  EXPECT_TRUE(asked().empty());

  // The commodity's key asks; an index asks for its futures commodity; a
  // SUMO contract for the option commodity. F10 and command 64 alike, each
  // opening toggling the one window.
  struct Case {
    int row;
    bool byKey;
    const char* key;
    bool shown;
  };
  // The shown column alternates because each case toggles the window the case before left: open,
  // hidden, open, hidden. The request goes out on the hiding turns too, and the window's key
  // follows the latest one, SHFE|O|CU at the end although it is hidden.
  const Case cases[] = {{1, true, "SHFE|F|CU", true},
                        {1, false, "SHFE|F|CU", false},
                        {5, false, "SHFE|F|CU", true},
                        {6, true, "SHFE|O|CU", false}};
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    grid_->SetSelectedRow(c.row);
    if (c.byKey)
      grid_->OnKeyDown(VK_F10, 0, 0);
    else
      grid_->OnMenuCommand(nullptr, 64);
    expected.push_back(c.key);
    EXPECT_EQ(asked(), expected) << "row " << c.row;
    quoteboard::CommodityInfoFrm* info = quoteboard::CommodityInfoFrm::Instance();
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->ctrl(), nullptr) << "row " << c.row;
    EXPECT_EQ(info->frame()->IsShow(), c.shown) << "row " << c.row;
    EXPECT_EQ(info->ctrl()->key(), c.key);
  }
}

TEST_F(GridMenuTest, TheWatchListIsSyncedOnlyWithAStoredQuoteAccount) {
  QuoteAccount account;
  quoteboard::Context().loginDesk = &account;
  // The fake records the sync mode in the call's sortKey field, so "quser 3" reads as the account
  // name and mode 3.
  const auto syncs = [this] {
    std::vector<std::string> out;
    for (const auto& c : link_.PageCalls())
      if (c.op == "SyncWatchList") out.push_back(c.key + " " + std::to_string(int(c.sortKey)));
    return out;
  };
  // The login desk is present but its account is not stored, so the command ends without a
  // request.
  grid_->OnMenuCommand(nullptr, 66);
  EXPECT_TRUE(syncs().empty());
  EXPECT_FALSE(quoteboard::CustomPlatesChanged());
  account.stored = true;
  grid_->OnMenuCommand(nullptr, 66);
  EXPECT_FALSE(quoteboard::CustomPlatesChanged());  // mode 0 changes no plates
  grid_->OnMenuCommand(nullptr, 71);
  EXPECT_EQ(syncs(), (std::vector<std::string>{"quser 0", "quser 3"}));
  EXPECT_TRUE(quoteboard::CustomPlatesChanged());
  // The flag is reached through a reference and outlives the test, so it is lowered by hand, as is
  // the context's pointer to the local account.
  quoteboard::CustomPlatesChanged() = false;
  quoteboard::Context().loginDesk = nullptr;
}

TEST_F(GridMenuTest, TheColumnDialogsAllPlatesAnswerRewritesEveryPlatesColumns) {
  quoteboard::PlateManager& manager = quoteboard::PlateManager::Instance();
  PlateInfo* a = manager.AddPlate("DCE", L"DCE", "", true);
  PlateInfo* b = manager.AddPlate("CZCE", L"CZCE", "", true);
  // One plate starts with a column and the other with none. Both must end with exactly the three
  // chosen, which shows that the answer replaces a plate's columns and does not add to them.
  a->Columns[a->ColumnCount++] = GridColumn(4, 70);
  const std::vector<korvane::PlateColumn> chosen = {GridColumn(122, 90), GridColumn(4, 66), GridColumn(19, 55)};
  // The column file has one CRLF line per column in the chosen order: field, width, flag, visible.
  const std::string expected = "\"122\",\"90\",\"2\",\"1\"\r\n\"4\",\"66\",\"2\",\"1\"\r\n\"19\",\"55\",\"2\",\"1\"\r\n";

  // This plate only.
  panels_.OfferColumnConfig(chosen, false);
  grid_->OnMenuCommand(nullptr, 21);
  ASSERT_EQ(panels_.ColumnConfigUses().size(), 1u);
  EXPECT_EQ(panels_.ColumnConfigUses()[0].title, L"#4");
  // The dialog was given the grid's own two columns to start from.
  EXPECT_EQ(panels_.ColumnConfigUses()[0].columns.size(), 2u);
  EXPECT_EQ(ReadFile(quoteboard::ColumnFilePath(plate_, false)), expected);
  EXPECT_FALSE(std::filesystem::exists(quoteboard::ColumnFilePath(*a, false)));
  EXPECT_EQ(grid_->PageColumns()[0].FieldId, 122);

  // All plates.
  panels_.OfferColumnConfig(chosen, true);
  grid_->OnMenuCommand(nullptr, 21);
  for (PlateInfo* p : {a, b}) {
    EXPECT_EQ(ReadFile(quoteboard::ColumnFilePath(*p, false)), expected) << p->KeyText();
    EXPECT_EQ(p->ColumnCount, 3);
  }
  // A grid gone before the dialog answers: the answer is dropped.
  panels_.OfferColumnConfig({GridColumn(4, 20)}, false);
  korvane::IColumnConfig* late = panels_.Api()->CreateColumnConfig(nullptr);
  // Read while the grid still exists. The callback gets this number in its pointer argument
  // instead of the grid's address, so an answer that comes late can be recognised without touching
  // the deleted grid.
  const std::uint64_t generation = grid_->menuGeneration();
  delete grid_;
  grid_ = nullptr;
  GridControl::OnColumnsChosen(reinterpret_cast<void*>(static_cast<std::uintptr_t>(generation)), late);
  EXPECT_EQ(a->Columns[0].FieldId, 122);
}

// The shipped texts of the plug-in (the first language's column), by number.
std::map<int, std::wstring> ShippedTexts() {
  std::ifstream in(std::string(KORVANE_DIST) + "/config/LangPack/LangPack.QuoteBoard.txt", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::wstring text;
  // The file holds two bytes per character, low byte first. The bound i + 1 leaves out an odd last
  // byte.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  std::map<int, std::wstring> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(L'\n', at);
    // The last line may lack a newline. Taking the end of the text instead sets the next start
    // past it, which ends the loop.
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = text.substr(at, end - at);
    at = end + 1;
    const std::size_t a = line.find(L'"'), b = line.find(L'"', a + 1), c = line.find(L'"', b + 1),
                      d = line.find(L'"', c + 1);
    // Lines that do not open with a quote are passed over. This includes a first line with a byte
    // order mark, whose quote would stand at position 1.
    if (a != 0 || d == std::wstring::npos) continue;
    // For a line "4","Fields" the quotes stand at 0, 2, 4 and 11: the number is the one character
    // from 1, the text the six from 5. Later columns and the carriage return are never read.
    out[std::stoi(line.substr(1, b - 1))] = line.substr(c + 1, d - c - 1);
  }
  return out;
}

TEST_F(GridMenuTest, TheMenuShownByARightClickWithTheShippedTexts) {
  const std::map<int, std::wstring> shipped = ShippedTexts();
  // These are the text numbers the item-order test expects, so a new menu item needs its number in
  // both places.
  for (int id : {111, 237, 238, 95, 96, 98, 99, 66, 67, 68, 113, 502, 447, 589, 319, 325, 517, 518, 320, 321, 322, 323,
                 324, 511, 346, 4, 105, 433, 503, 504}) {
    ASSERT_TRUE(shipped.count(id)) << "text " << id << " is not shipped";
    lang_.texts[id] = shipped.at(id);
  }
  PlateInfo* self = AddSelfPlate("SELF1", L"\u81ea\u9009\u4e00");
  quoteboard::PlateManager::Instance().classes()[quoteboard::kClassSelf] = {self};
  VLForm* form = new VLForm(nullptr);
  form->SetSize(600.0f, 236.0f);
  form->AddInline(grid_);
  form->Show();
  Pump();
  // Row 4 is selected beforehand so that ending on row 0 can only come from the click. The click's
  // y of 31 lies just below the header, in the first row.
  grid_->SetSelectedRow(4);
  vorntest::MouseDown(form, 60, 31, 2);
  vorntest::MouseUp(form, 60, 31, 2);
  Pump();
  VCMenu* menu = grid_->menu();
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->GetView(), nullptr) << "no menu shown";
  EXPECT_EQ(grid_->selectedRow(), 0);  // the row under the cursor, selected first
  VLForm* shown = menu->GetView()->GetOwnerForm();
  ASSERT_NE(shown, nullptr);
  // The menu's form is shown and pumped so that it has painted before its back buffer is saved as
  // a picture.
  shown->Show();
  Pump();
  vorntest::BackBuffer(shown)->SavePng(vorntest::InstallDir() + "/quoteboard-grid-menu.png");
  vorntest::BackBuffer(form)->SavePng(vorntest::InstallDir() + "/quoteboard-grid-menu-grid.png");
  menu->Hide();
  form->Close();
  Pump();
  // Without this, TearDown would delete the grid a second time.
  grid_ = nullptr;  // deleted with its form
}

}  // namespace
}  // namespace boardtest
