// The price alert records and the charts' price-line operations as they
// cross ClientLink, the callbacks' list and grids, and the window's table:
// its settings, its editor checks and its two grids.
#include <regex>

#include "PriceAlertFixture.h"
#include "platform/Profile.h"

namespace autoorder_alert_test {
namespace {

using autoorder::AlertField;
using korvane::kAlertUnsetInt;
using korvane::kAlertUnsetPrice;

using AutoOrderAlertRecords = PriceAlertFixture;
using AutoOrderAlertWindow = PriceAlertFixture;

TEST_F(AutoOrderAlertRecords, AddPriceAlertSendsTheWholeRecord) {
  Make();
  ASSERT_TRUE(win->AddPriceAlert(kCopper, 72000, 71000, form));
  const std::vector<std::string> sent = Requests("PriceAlertAdd");
  ASSERT_EQ(sent.size(), 1u);
  const std::string& b = sent[0];
  ASSERT_EQ(b.size(), 351u);
  std::string expected(351, '\0');
  std::memcpy(&expected[0], kCopper, std::strlen(kCopper));
  auto put = [&](std::size_t at, const void* v, std::size_t n) { std::memcpy(&expected[at], v, n); };
  const double upper = 72000;
  const std::uint64_t unsetPrice = 0xC1E0000000000000ull;
  const std::uint32_t unsetInt = 0x80000000u;
  for (std::size_t at : {101u, 109u, 117u, 125u, 133u, 141u, 295u, 303u, 311u, 319u, 327u, 335u}) put(at, &unsetPrice, 8);
  put(101, &upper, 8);
  for (std::size_t at : {149u, 153u, 157u, 161u, 343u, 347u}) put(at, &unsetInt, 4);
  const std::int32_t always = 0x7fffffff;
  put(168, &always, 4);
  expected[172] = 1;
  // The time is the save's: compared on its own.
  const std::string created(b.data() + 274, strnlen(b.data() + 274, 21));
  EXPECT_TRUE(std::regex_match(created, std::regex(R"(\d\d-\d\d \d\d:\d\d:\d\d)"))) << created;
  std::string masked = b;
  std::memset(&masked[274], 0, 21);
  for (std::size_t i = 0; i < 351; ++i) EXPECT_EQ(int(std::uint8_t(masked[i])), int(std::uint8_t(expected[i]))) << "byte " << i;
}

TEST_F(AutoOrderAlertRecords, AnEchoForAListedContractReplacesItsRecordInPlace) {
  Make();
  TPriceAlert copper = Alert(kCopper), gold = Alert(kGold);
  copper.UpperPrice1 = 72000;
  gold.LowerPrice1 = 500;
  Echo({copper, gold});
  copper.UpperPrice1 = 73000;
  copper.LimitUp = 1;
  Echo({copper});
  const auto items = win->Alerts();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_STREQ(items[0].Alert.ContractNo, kCopper);
  EXPECT_STREQ(items[0].Name, "SHFE CU 2605");  // the contract's code
  EXPECT_EQ(items[0].Alert.UpperPrice1, 73000);
  EXPECT_EQ(items[0].Alert.LimitUp, 1);
  EXPECT_STREQ(items[1].Alert.ContractNo, kGold);
  EXPECT_EQ(win->Ui().alerts->GetRowCount(), 2);
  EXPECT_EQ(win->RowContracts(), (std::vector<std::string>{kCopper, kGold}));
  Deleted(kCopper);
  ASSERT_EQ(win->Alerts().size(), 1u);
  EXPECT_EQ(win->RowContracts(), (std::vector<std::string>{kGold}));
}

// A spread's item is named by ClientLink's (GBK) display name, kept as the
// text the window shows: the row and the contract edit of a loaded row.
TEST_F(AutoOrderAlertRecords, ASpreadsItemIsNamedAsShown) {
  const char spread[] = "SPD|S|CU2605&CU2606";
  link.AddSpreadDef(spread);
  link.SetContractTexts(spread, "\xcd\xad\xbc\xdb\xb2\xee", "CU2605&CU2606");  // GBK 铜价差
  Make();
  ShowWin();
  TPriceAlert a = Alert(spread);
  a.UpperPrice1 = 300;
  Echo({a});
  ASSERT_EQ(win->Alerts().size(), 1u);
  EXPECT_STREQ(win->Alerts()[0].Name, "\xe9\x93\x9c\xe4\xbb\xb7\xe5\xb7\xae");  // UTF-8 铜价差
  EXPECT_EQ(Cell(win->Ui().alerts, 0, 0), L"\u94dc\u4ef7\u5dee");
  static_cast<autoorder::IGridCtrlSpi*>(win)->OnGridClick(win->Ui().alerts, false, 0, 2, 0);
  vorntest::RunUntilIdle();
  EXPECT_EQ(EditOf(win->Ui().contract), L"\u94dc\u4ef7\u5dee");
  EXPECT_EQ(win->ContractId(), spread);
}

// The placing rules of AddPriceAlert, one case a row.
TEST_F(AutoOrderAlertRecords, AddPriceAlertPlacesRoundsAndRefuses) {
  link.AddCommodity("DCE|S|SP", "SP", 0);
  link.SetCoverMode("DCE|S|SP", 'C');
  link.AddContract("DCE|S|SP|2605");
  Make();
  TPriceAlert both = Alert(kCopper);
  both.UpperPrice1 = 72000;
  both.UpperPrice2 = 73000;
  Echo({both});
  struct Case {
    const char* name;
    const char* id;
    double price, current;
    int answer;  // the box's answer when one is asked
    bool result;
    unsigned box;  // 0: none
    double upper2;  // UpperPrice2 sent (NaN: nothing sent)
  };
  const double none = std::nan("");
  const Case cases[] = {
      {"equal to the market", kGold, 3000, 3000, 0, false, 1541, none},
      {"both uppers set, cancelled", kCopper, 74000, 71000, 1, false, 1544, none},
      {"both uppers set, confirmed", kCopper, 74000, 71000, 0, true, 1544, 74000},
      {"spread commodity covered C", "DCE|S|SP|2605", 100, 90, 0, false, 1546, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    link.ClearAlertCalls();
    const std::size_t boxesBefore = Boxes().size();
    funcs.ScriptBoxAnswer(c.answer);
    EXPECT_EQ(win->AddPriceAlert(c.id, c.price, c.current, form), c.result);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), boxesBefore + (c.box ? 1 : 0));
    if (c.box) EXPECT_EQ(boxes.back(), Text(c.box));
    const auto sent = Added();
    if (std::isnan(c.upper2)) {
      EXPECT_TRUE(sent.empty());
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].UpperPrice2, c.upper2);
      EXPECT_EQ(sent[0].UpperPrice1, 72000);
    }
  }
  // 3001.3 on a tick of 0.5 goes as 3001.5, below the market as a lower price.
  link.ClearAlertCalls();
  ASSERT_TRUE(win->AddPriceAlert(kGold, 3001.3, 3100, form));
  ASSERT_EQ(Added().size(), 1u);
  EXPECT_EQ(Added()[0].LowerPrice1, 3001.5);
  EXPECT_EQ(Added()[0].UpperPrice1, kAlertUnsetPrice);
}

TEST_F(AutoOrderAlertRecords, MovingALineAcrossTheMarketAndRemovingLines) {
  Make();
  TPriceAlert a = Alert(kCopper);
  a.LowerPrice1 = 70000;
  a.RepeatCount = 0;  // a record the server kept without a count
  Echo({a});
  ASSERT_TRUE(win->MovePriceAlert(kCopper, 70000, 72000, 71000, form));
  ASSERT_EQ(Added().size(), 1u);
  EXPECT_EQ(Added()[0].UpperPrice1, 72000);
  EXPECT_EQ(Added()[0].LowerPrice1, kAlertUnsetPrice);
  EXPECT_EQ(Added()[0].RepeatCount, 1);
  link.ClearAlertCalls();
  EXPECT_FALSE(win->MovePriceAlert(kCopper, 69000, 69500, 71000, form));
  EXPECT_EQ(Boxes().back(), Text(1542));
  EXPECT_TRUE(Added().empty());

  // The last condition goes: the alert is deleted; with LimitUp left the
  // changed record goes instead.
  link.ClearAlertCalls();
  EXPECT_TRUE(win->RemovePriceAlert(kCopper, 70000));
  EXPECT_EQ(Requests("PriceAlertDel"), (std::vector<std::string>{kCopper}));
  a.LimitUp = 1;
  Echo({a});
  link.ClearAlertCalls();
  EXPECT_TRUE(win->RemovePriceAlert(kCopper, 70000));
  EXPECT_TRUE(Requests("PriceAlertDel").empty());
  ASSERT_EQ(Added().size(), 1u);
  EXPECT_EQ(Added()[0].LowerPrice1, kAlertUnsetPrice);
  EXPECT_EQ(Added()[0].LimitUp, 1);
  // A contract without an alert: nothing to remove, nothing sent.
  link.ClearAlertCalls();
  EXPECT_TRUE(win->RemovePriceAlert(kGold, 3000));
  EXPECT_TRUE(link.AlertCalls().empty());
}

TEST_F(AutoOrderAlertRecords, AddKeepsAnExistingAlertAndSendsRepeatCountZeroAsOne) {
  Make();
  TPriceAlert a = Alert(kCopper);
  a.UpperPrice1 = 72000;
  a.RepeatCount = 0;
  a.PlaySound = 1;
  Echo({a});
  ASSERT_TRUE(win->AddPriceAlert(kCopper, 70000, 71000, form));
  ASSERT_EQ(Added().size(), 1u);
  EXPECT_EQ(Added()[0].RepeatCount, 1);
  EXPECT_EQ(Added()[0].PlaySound, 1);
  EXPECT_EQ(Added()[0].UpperPrice1, 72000);
  EXPECT_EQ(Added()[0].LowerPrice1, 70000);
}

TEST_F(AutoOrderAlertRecords, GetPriceAlertCopiesOnlyAListedContract) {
  Make();
  TPriceAlert a = Alert(kCopper);
  a.UpperPrice1 = 72000;
  Echo({a});
  TPriceAlert out;
  std::memset(&out, 0x5A, sizeof out);
  EXPECT_EQ(win->GetPriceAlert(kGold, &out), 0);
  for (std::size_t i = 0; i < sizeof out; ++i) ASSERT_EQ(reinterpret_cast<unsigned char*>(&out)[i], 0x5A);
  EXPECT_EQ(win->GetPriceAlert(kCopper, &out), 1);
  EXPECT_EQ(std::memcmp(&out, &a, sizeof a), 0);
}

TEST_F(AutoOrderAlertRecords, MessagesShowTheWindowOnlyAfterTheFirstAlertList) {
  Make();
  Messages({Message(u"CU2605 above", u"last >= 72000", u"12-29 10:00:00 000")});
  EXPECT_FALSE(win->IsShown());
  EXPECT_EQ(win->Ui().messages->GetRowCount(), 1);
  Echo({});
  Messages({Message(u"AU2606 below", u"last <= 500", u"12-29 10:00:01 000")});
  EXPECT_TRUE(win->IsShown());
  // The newest first.
  EXPECT_EQ(Cell(win->Ui().messages, 0, 0), L"AU2606 below");
  EXPECT_EQ(Cell(win->Ui().messages, 1, 0), L"CU2605 above");
  // The same key again replaces its row.
  Messages({Message(u"CU2605 above", u"last >= 72010", u"12-29 10:00:02 000")});
  ASSERT_EQ(win->Ui().messages->GetRowCount(), 2);
  EXPECT_EQ(Cell(win->Ui().messages, 0, 2), L"last >= 72010");
  Removed(u"AU2606 below");
  ASSERT_EQ(win->Ui().messages->GetRowCount(), 1);
  EXPECT_EQ(Cell(win->Ui().messages, 0, 0), L"CU2605 above");
  Removed(u"");
  EXPECT_EQ(win->Ui().messages->GetRowCount(), 0);
}

TEST_F(AutoOrderAlertRecords, TheFirstReadyStateQueriesOnce) {
  Make();
  link.PushState(korvane::kStateReady);
  link.PushState(korvane::kStateReady);
  std::vector<std::string> names;
  for (const auto& c : link.AlertCalls()) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"QryAlertMessages", "PriceAlertQry"}));
}

// The reader thread pushes lists and messages while the UI thread works
// the grids; the race detector watches this case.
TEST_F(AutoOrderAlertRecords, CallbacksFromTheReaderThreadWhileTheWindowDraws) {
  Make();
  ShowWin();
  Echo({});
  for (int i = 0; i < 20; ++i) {
    TPriceAlert a = Alert(i % 2 ? kCopper : kGold);
    a.UpperPrice1 = 1000 + i;
    std::vector<TPriceAlert> records{a};
    std::vector<korvane::TAlertMessage> list{Message(u"CU2605 above", u"x >= 1", u"12-29 10:00:0" + std::u16string(1, char16_t(u'0' + i % 10)))};
    link.PushPriceAlert([&](korvane::IClientPriceAlertSpi* spi) {
      spi->OnPriceAlerts(records.data(), 1);
      spi->OnAlertMessages(list.data(), 1);
    });
    win->Redraw();
    TPriceAlert out;
    win->GetPriceAlert(kCopper, &out);
  }
  vorntest::RunUntilIdle();
  EXPECT_EQ(win->Ui().alerts->GetRowCount(), 2);
  EXPECT_EQ(win->Ui().messages->GetRowCount(), 1);
}

// ---- The window ----

TEST_F(AutoOrderAlertWindow, TheFirstRunWithoutSettings) {
  Make();
  ShowWin();
  unsigned w = 0, h = 0;
  win->GetSize(w, h);
  EXPECT_EQ(w, 1040u);
  EXPECT_EQ(h, 575u);
  // The desktop names the window by its caption: the title it draws.
  wchar_t caption[256] = {};
  win->GetCaption(caption, 256);
  EXPECT_EQ(std::wstring(caption), Text(1500) + L"[Shift+F2] " + Text(1547));
  EXPECT_TRUE(win->ColorRemark());
  EXPECT_NE(win->Ui().colorRemark->GetChecked(), 0);
  EXPECT_EQ(win->Ui().repeat->GetCurSel(), 0);
  EXPECT_EQ(win->Ui().sound->GetChecked(), 0);
  const auto columns = win->Columns();
  ASSERT_EQ(columns.size(), 25u);
  EXPECT_EQ(columns[0], (std::pair<int, int>{0, 130}));
  for (int c = 1; c <= 24; ++c) EXPECT_EQ(columns[std::size_t(c)], (std::pair<int, int>{c, 80}));
  Shot(win, "full");
  win->ToggleSimpleWin();
  vorntest::RunUntilIdle();
  win->GetSize(w, h);
  EXPECT_EQ(w, 580u);
  EXPECT_EQ(h, 380u);
  EXPECT_EQ(platform::ProfileGetInt(Settings(), "PriceAlert", "bSimpleWin", 0), 1);
  Shot(win, "simple");
}

TEST_F(AutoOrderAlertWindow, TheStoredColumnList) {
  struct Case {
    const char* name;
    std::string listId;
    std::vector<int> ids;  // the columns' ids in order
  };
  std::string seventeen = "0|130";
  std::vector<int> seventeenIds{0};
  for (int id : {3, 2, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) {
    seventeen += "|" + std::to_string(id) + "|90";
    seventeenIds.push_back(id);
  }
  for (int id = 17; id <= 24; ++id) seventeenIds.push_back(id);
  std::vector<int> defaults;
  for (int id = 0; id <= 24; ++id) defaults.push_back(id);
  std::string withThirty = "0|130|30|80";
  std::string repeated = "0|130|2|80|2|80";
  for (int id = 3; id <= 17; ++id) withThirty += "|" + std::to_string(id) + "|80", repeated += "|" + std::to_string(id) + "|80";
  const Case cases[] = {
      {"17 columns stored", seventeen, seventeenIds},
      {"an id beyond the columns", withThirty, defaults},
      {"an id twice", repeated, defaults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ProfileWriteString(Settings(), "PriceAlert", "ListId", c.listId.c_str());
    Make();
    std::vector<int> ids;
    for (const auto& [id, width] : win->Columns()) ids.push_back(id);
    EXPECT_EQ(ids, c.ids);
    if (c.ids == seventeenIds) {
      EXPECT_EQ(win->Columns()[1].second, 90);
      EXPECT_EQ(win->Columns()[20].second, 80);
    }
    delete win;
    win = nullptr;
  }
}

TEST_F(AutoOrderAlertWindow, MovedColumnsAreSavedAndRestoredInOrder) {
  Make();
  // The trader drags column 5 before column 2.
  VC_COLUMN_INFO info{};
  const wchar_t* title = win->Ui().alerts->GetColumnInfo(5, info);
  std::wstring head = title != nullptr ? title : L"";
  win->Ui().alerts->DelColumn(5);
  win->Ui().alerts->InsertColumn(2, head.c_str(), info);
  const auto moved = win->Columns();
  delete win;
  win = nullptr;
  Make();
  EXPECT_EQ(win->Columns(), moved);
  EXPECT_EQ(win->Columns()[2].first, 5);
  // A row loaded into the editor: each cell goes to its own column's edit,
  // wherever that column now stands.
  ShowWin();
  TPriceAlert a = Alert(kCopper);
  a.UpperPrice1 = 72000;
  a.LowerPrice2 = 70000;
  Echo({a});
  static_cast<autoorder::IGridCtrlSpi*>(win)->OnGridClick(win->Ui().alerts, false, 0, 3, 0);
  vorntest::RunUntilIdle();
  EXPECT_EQ(EditOf(Edit(AlertField::kUpperPrice1)), L"72000");
  EXPECT_EQ(EditOf(Edit(AlertField::kLowerPrice2)), L"70000");
  EXPECT_EQ(EditOf(Edit(AlertField::kLowerPrice1)), L"");
  EXPECT_TRUE(Added().empty()) << "a cell beside the check column sends nothing";
}

TEST_F(AutoOrderAlertWindow, SavingChecksTheEdits) {
  link.AddSpreadDef("SPD|S|CU2605&CU2606");
  link.SetContractTexts("SPD|S|CU2605&CU2606", "CU spread", "CU2605&CU2606");
  Make();
  ShowWin();
  // No contract yet: 1601 under the window's title.
  Edit(AlertField::kUpperPrice1)->SetText(L"3000");
  win->SaveAlert();
  EXPECT_EQ(Boxes().back(), Text(1601));
  EXPECT_EQ(funcs.BoxTitles().back(), Text(1600));
  EXPECT_TRUE(Added().empty());
  Choose(kCopper);
  ASSERT_EQ(win->ContractId(), kCopper);
  // Nothing typed.
  win->SaveAlert();
  EXPECT_EQ(Boxes().back(), Text(1602));
  EXPECT_EQ(funcs.BoxTitles().back(), Text(1600));
  EXPECT_TRUE(Added().empty());
  // A price of 0 on a future: refused, that edit emptied.
  Edit(AlertField::kUpperPrice1)->SetText(L"0");
  Edit(AlertField::kTotalVolume)->SetText(L"500");
  win->SaveAlert();
  EXPECT_EQ(Boxes().back(), Text(1602));
  EXPECT_EQ(EditOf(Edit(AlertField::kUpperPrice1)), L"");
  EXPECT_EQ(EditOf(Edit(AlertField::kTotalVolume)), L"500");
  EXPECT_TRUE(Added().empty());
  // A lower price above an upper one: 1945, only the lower emptied.
  Edit(AlertField::kUpperPrice1)->SetText(L"3000");
  Edit(AlertField::kLowerPrice1)->SetText(L"3100");
  win->SaveAlert();
  EXPECT_EQ(Boxes().back(), Text(1945));
  EXPECT_EQ(funcs.BoxTitles().back(), Text(113));
  EXPECT_EQ(EditOf(Edit(AlertField::kLowerPrice1)), L"");
  EXPECT_EQ(EditOf(Edit(AlertField::kUpperPrice1)), L"3000");
  EXPECT_TRUE(Added().empty());
  // Now valid.
  win->SaveAlert();
  ASSERT_EQ(Added().size(), 1u);
  EXPECT_EQ(Added()[0].UpperPrice1, 3000);
  EXPECT_EQ(Added()[0].TotalVolume, 500);
  EXPECT_EQ(Added()[0].RepeatCount, korvane::kAlertRepeatAlways);
  // A spread keeps a price of 0.
  link.ClearAlertCalls();
  Choose("SPD|S|CU2605&CU2606");
  Edit(AlertField::kUpperPrice1)->SetText(L"0");
  win->SaveAlert();
  ASSERT_EQ(Added().size(), 1u) << (Boxes().empty() ? L"" : Boxes().back());
  EXPECT_EQ(Added()[0].UpperPrice1, 0);
}

TEST_F(AutoOrderAlertWindow, PercentagesAndWheelSteps) {
  Make();
  ShowWin();
  Choose(kCopper);
  Reference(kCopper, 2000);
  ASSERT_EQ(win->ReferencePrice(), 2000);
  auto* spi = static_cast<autoorder::IEditCtrlSpi*>(win);
  VCEdit* edit = Edit(AlertField::kUpperPrice1);
  const struct {
    const wchar_t* typed;
    const wchar_t* label;
  } rows[] = {{L"2100", L"5.00%"}, {L"4000", L"100%"}, {L"4100", L">100%"}, {L"1000", L"-50.00%"}, {L"", L"0.00%"}};
  for (const auto& r : rows) {
    edit->SetText(r.typed);
    spi->OnEditChange(static_cast<VCBaseCtrl*>(edit), r.typed);
    EXPECT_STREQ(win->Ui().percent[0]->GetText(), r.label) << autoorder::WStringToUtf8(r.typed);
  }
  Reference(kCopper, 0);
  spi->OnEditChange(static_cast<VCBaseCtrl*>(edit), L"2100");
  EXPECT_STREQ(win->Ui().percent[0]->GetText(), L"0.00%");

  const struct {
    AlertField field;
    const wchar_t* before;
    short delta;
    const wchar_t* after;
  } wheels[] = {
      {AlertField::kRiseRatio, L"9.99", 120, L"9.99"},
      {AlertField::kRiseRatio, L"9.98", 120, L"9.99"},
      {AlertField::kLastVolume, L"0", -120, L"0"},
      {AlertField::kLastVolume, L"998", 120, L"999"},
      {AlertField::kLastVolume, L"999", 120, L"999"},
      {AlertField::kTotalVolume, L"999", 120, L"1000"},
      {AlertField::kUpperPrice1, L"2100", 120, L"2101"},  // copper: precision 0, reference set: one tick of 1
      {AlertField::kUpperPrice1, L"2100", -120, L"2099"},
  };
  for (const auto& w : wheels) {
    VCEdit* e = Edit(w.field);
    e->SetText(w.before);
    win->OnEditWheel(static_cast<VCBaseCtrl*>(e), 0, w.delta);
    EXPECT_EQ(EditOf(e), w.after) << int(w.field) << " from " << autoorder::WStringToUtf8(w.before);
  }
}

// The condition area: four groups in a view of 175 over 305; the wheel
// outside the edits scrolls a row at a time up to the last group, the bar's
// thumb following; dragging the thumb moves the panel by whole rows.
TEST_F(AutoOrderAlertWindow, TheConditionAreaScrolls) {
  Make();
  ShowWin();
  autoorder::CFStaticCtrl* content = win->Ui().content;
  autoorder::ConfigBaseScrollCtrl* bar = win->Ui().scroll;
  auto top = [&] {
    float x = 0, y = 0;
    content->GetPos(x, y);
    return y;
  };
  EXPECT_EQ(bar->Thumb().top, 0);
  EXPECT_NEAR(bar->Thumb().bottom, 175.0 * 175 / 305, 0.01);
  for (int i = 0; i < 6; ++i) win->OnContentWheel(content, 0, -120);
  EXPECT_EQ(top(), 175 - 305) << "stops at the last group";
  EXPECT_EQ(bar->Position(), 305 - 175);
  Shot(win, "scrolled");
  win->OnContentWheel(content, 0, 120);
  EXPECT_EQ(top(), 175 - 305 + 35);
  for (int i = 0; i < 6; ++i) win->OnContentWheel(content, 0, 120);
  EXPECT_EQ(top(), 0);
  EXPECT_EQ(bar->Position(), 0);
  // A drag of the thumb: 40 pixels down is 40 / 175 of 305, in rows of 35.
  bar->DoMsgMouseDown(1, 455, 10);
  bar->DoMsgMouseMove(1, 455, 50);
  bar->DoMsgMouseUp(1, 455, 50);
  EXPECT_EQ(top(), -35 * int((40.0 / 175 * 305 + 17) / 35));
  EXPECT_FALSE(bar->Dragging());
}

TEST_F(AutoOrderAlertWindow, RiseMessagesTakeTheRiseColourWhileColouring) {
  Make();
  ShowWin();
  Messages({Message(u"CU2605 above", u"last >= 72000", u"12-29 10:00:00 000")});
  autoorder::CFGridCtrl* grid = win->Ui().messages;
  // The message cell's colour is the cell's own.
  struct Read : autoorder::CFGridCtrl {
    static D3DCOLORVALUE Colour(autoorder::CFGridCtrl* g, int row, int column) {
      return static_cast<Read*>(g)->RowAt(row)->at(column).colour;
    }
  };
  const D3DCOLORVALUE rise = autoorder::ThemeColors::Color(59);
  D3DCOLORVALUE c = Read::Colour(grid, 0, 2);
  EXPECT_TRUE(c.r == rise.r && c.g == rise.g && c.b == rise.b);
  Click(win, 0, 0);  // nothing
  // The colour box off: the plain text colour.
  win->Ui().colorRemark->SetChecked(0);
  win->OnCheckClick(static_cast<VCBaseCtrl*>(win->Ui().colorRemark), 0, 0, 0);
  D3DCOLORVALUE text{};
  autoorder::GetTextColor(text);
  c = Read::Colour(grid, 0, 2);
  EXPECT_TRUE(c.r == text.r && c.g == text.g && c.b == text.b);
  EXPECT_EQ(platform::ProfileGetInt(Settings(), "PriceAlert", "bColorRemark", 1), 0);
}

TEST_F(AutoOrderAlertWindow, TheCheckCellAsksTheServerAndWaits) {
  Make();
  ShowWin();
  TPriceAlert a = Alert(kCopper);
  a.UpperPrice1 = 72000;
  a.RepeatCount = 1;
  Echo({a});
  ASSERT_EQ(win->Ui().alerts->GetCellFlag(0, 0), 1);
  static_cast<autoorder::IGridCtrlSpi*>(win)->OnGridClick(win->Ui().alerts, false, 0, 0, 0);
  vorntest::RunUntilIdle();
  ASSERT_EQ(Added().size(), 1u);
  EXPECT_EQ(Added()[0].Enabled, 0);
  EXPECT_EQ(win->Ui().alerts->GetCellFlag(0, 0), 1) << "unchanged until the server answers";
  a.Enabled = 0;
  Echo({a});
  EXPECT_EQ(win->Ui().alerts->GetCellFlag(0, 0), 0);
  // The click loaded the row into the editor.
  EXPECT_EQ(win->ContractId(), kCopper);
  EXPECT_EQ(EditOf(Edit(AlertField::kUpperPrice1)), L"72000");
  // Repeat "1" selects item 1 and is written at once.
  EXPECT_EQ(win->Ui().repeat->GetCurSel(), 1);
  EXPECT_EQ(platform::ProfileGetInt(Settings(), "PriceAlert", "bAlertContinue", 0), 1);
  Messages({Message(u"CU2605 above", u"CU2605 last 72010 >= 72000", u"12-29 10:00:00 000"),
            Message(u"CU2605 below", u"CU2605 last 69990 <= 70000", u"12-29 10:01:00 000")});
  Shot(win, "loaded");
}

TEST_F(AutoOrderAlertWindow, TwoContractsOfOneNameAreToldApart) {
  link.AddContract("SHFE|F|CU|2607");
  link.SetContractTexts("SHFE|F|CU|2607", "\xcd\xad 2605", "CU2605");  // the same shown name
  Make();
  ShowWin();
  TPriceAlert first = Alert(kCopper), second = Alert("SHFE|F|CU|2607");
  first.UpperPrice1 = 72000;
  second.UpperPrice1 = 73000;
  Echo({first, second});
  ASSERT_EQ(Cell(win->Ui().alerts, 0, 0), Cell(win->Ui().alerts, 1, 0));
  win->Ui().alerts->ClearSelect();
  win->Ui().alerts->SelectCell(1, 3);
  win->DeleteSelectedAlerts();
  EXPECT_EQ(Requests("PriceAlertDel"), (std::vector<std::string>{"SHFE|F|CU|2607"}));
}

// A click on a message selects the alert row its key names (the key up to
// its first blank); focus on an empty price edit fills in the reference
// price in the contract's precision.
TEST_F(AutoOrderAlertWindow, AMessageClickFindsItsAlertAndFocusFillsTheReference) {
  Make();
  ShowWin();
  TPriceAlert copper = Alert(kCopper), gold = Alert(kGold);
  copper.UpperPrice1 = 72000;
  gold.UpperPrice1 = 500;
  Echo({copper, gold});
  ASSERT_EQ(Cell(win->Ui().alerts, 1, 0), L"\u9ec4\u91d1 2606");
  Messages({Message(u"\u9ec4\u91d1 2606 above", u"last >= 500", u"12-29 10:00:00 000")});
  static_cast<autoorder::IGridCtrlSpi*>(win)->OnGridClick(win->Ui().messages, false, 0, 1, 0);
  EXPECT_EQ(win->Ui().alerts->IsSelected(1, 0), 1);
  EXPECT_EQ(win->Ui().alerts->IsSelected(0, 0), 0);

  Choose(kGold);
  Reference(kGold, 512.5);
  VCEdit* edit = Edit(AlertField::kLowerPrice1);
  win->OnEditFocus(static_cast<VCBaseCtrl*>(edit));
  EXPECT_EQ(EditOf(edit), L"512.50") << "gold's precision 2";
  edit->SetText(L"600");
  win->OnEditFocus(static_cast<VCBaseCtrl*>(edit));
  EXPECT_EQ(EditOf(edit), L"600") << "a filled edit keeps its text";
}

// The trader's click into an empty price edit: it fills with the reference
// price, all selected, so that what is typed next replaces it; a later click
// into the filled edit places the caret as any click does.
TEST_F(AutoOrderAlertWindow, ClickingAnEmptyPriceEditFillsItForTyping) {
  Make();
  ShowWin();
  Choose(kGold);
  Reference(kGold, 512.5);
  VCEdit* edit = Edit(AlertField::kLowerPrice1);
  // LowerPrice1's edit: the condition area at 20, 75, the edit at 310, 0 in it.
  Click(win, 370, 87);
  EXPECT_EQ(EditOf(edit), L"512.50");
  vorntest::TypeText(win, L"530");
  vorntest::RunUntilIdle();
  EXPECT_EQ(EditOf(edit), L"530") << "the typed price replaces the filled one";
  Click(win, 140, 87);  // UpperPrice1's edit
  vorntest::TypeText(win, L"540");
  vorntest::RunUntilIdle();
  EXPECT_EQ(EditOf(Edit(AlertField::kUpperPrice1)), L"540");
  Click(win, 415, 87);  // back into LowerPrice1, right of its text
  vorntest::TypeText(win, L"1");
  vorntest::RunUntilIdle();
  EXPECT_EQ(EditOf(edit), L"5301") << "a filled edit takes the caret where clicked";
}

TEST_F(AutoOrderAlertWindow, ThePriceAlertCommandToggles) {
  Make();
  win->OnLinkCommand("QuoteFrames", "PriceAlert", "contractid=SHFE|F|CU|2605");
  vorntest::RunUntilIdle();
  EXPECT_TRUE(win->IsShown());
  EXPECT_EQ(win->ContractId(), kCopper);
  EXPECT_EQ(EditOf(win->Ui().contract), L"SHFE CU 2605");
  win->OnLinkCommand("QuoteFrames", "PriceAlert", "contractid=SHFE|F|CU|2605");
  vorntest::RunUntilIdle();
  EXPECT_FALSE(win->IsShown());
  win->OnLinkCommand("QuoteBoard", "PriceAlert", "contractid=SHFE|F|CU|2605");
  vorntest::RunUntilIdle();
  EXPECT_FALSE(win->IsShown()) << "only the quote frames' commands count";
}

// The quote frames' contract while the window is shown: one the client does
// not list, or one of a covered spread commodity, leaves no contract and
// says so in the contract edit; a listed one shows its code.
TEST_F(AutoOrderAlertWindow, TheLinkedContractIsLookedUpFirst) {
  link.AddCommodity("DCE|S|SP", "SP", 0);
  link.SetCoverMode("DCE|S|SP", 'T');
  link.AddContract("DCE|S|SP|2605");
  Make();
  ShowWin();
  const struct {
    const char* id;
    std::wstring shown;
    std::string contract;
  } cases[] = {
      {kGold, L"SHFE AU 2606", kGold},
      {"SHFE|F|CU|2699", Text(1528), ""},
      {"DCE|S|SP|2605", Text(1528), ""},
      {kCopper, L"SHFE CU 2605", kCopper},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Edit(AlertField::kUpperPrice1)->SetText(L"100");
    win->OnLinkCommand("QuoteFrames", "SetContract", (std::string("contractid=") + c.id + ";").c_str());
    vorntest::RunUntilIdle();
    EXPECT_EQ(EditOf(win->Ui().contract), c.shown);
    EXPECT_EQ(win->ContractId(), c.contract);
    EXPECT_EQ(EditOf(Edit(AlertField::kUpperPrice1)), L"") << "the conditions start afresh";
  }
}

TEST_F(AutoOrderAlertWindow, TheChosenSoundIsWrittenForPriceWatch) {
  Make();
  funcs.ScriptPath(L"/tmp/sounds/ding.wav");
  win->BrowseSound();
  EXPECT_EQ(EditOf(win->Ui().soundFile), L"/tmp/sounds/ding.wav");
  const std::string sound = (folder / "config" / "DavevudiDezid.Sound.pri").string();
  EXPECT_EQ(platform::ProfileGetStringW(sound, L"Sound", L"Sound_Alert", L""), L"/tmp/sounds/ding.wav");
  EXPECT_EQ(platform::ProfileGetStringW(sound, L"Sound", L"Sound_Last", L""), L"/tmp/sounds/");
}

}  // namespace
}  // namespace autoorder_alert_test
