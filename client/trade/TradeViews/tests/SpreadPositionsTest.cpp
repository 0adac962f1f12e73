// The spread screens' fund view, the local spread positions tab and the
// spread position dialog against the ClientLink and FuncPanels fakes: an
// unfiltered 27-column table with its title bar only when asked (a form
// drawn to an image), the tab's page switching, and the 617-byte record the
// dialog sends (legs, hedges, direction, fraction prices, refusals).
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "DataView.h"
#include "Globals.h"
#include "FundSummary.h"
#include "GridCtrl.h"
#include "KitBuild.h"
#include "Lists.h"
#include "LocalHoldCmb.h"
#include "SmallCtrls.h"
#include "SpdFundInfo.h"
#include "SpdLocalHoldTab.h"
#include "SpinEdits.h"
#include "SpreadHoldModify.h"
#include "SpreadViews.h"
#include "Startup.h"
#include "TabButton.h"
#include "TestForms.h"
#include "TradeViewsFixture.h"
#include "korvane/PipeRecords.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCMenu.h"

namespace tvtest {
namespace {

using tradeviews::GetDataView;

// The helpers prepare accounts and a spread in the fakes. The dialog tests call them before Start,
// so the data is there when the client comes up.
class SpreadPositionsTest : public TradeViewsTest {
 protected:
  std::vector<std::string> Calls(const std::string& op) const { return TableCallBytes(op); }
  // A ready login for an account, as ClientLink hands the user records out.
  void Account(const std::string& user, const std::string& sign) { link_.SetUser(user, sign, true); }
  // A two-leg spread of DCE soybean (hedge allowed) and a leg of a commodity
  // whose cover mode forbids it.
  void TwoLegSpread(std::uint16_t denominator = 1) {
    // The leg contracts come first, then the definition that refers to them, then its texts and
    // terms. "BS" buys the first leg and sells the second. A denominator of 1 gives the dialog a
    // decimal price box, a larger one such as 4 the fraction box.
    link_.AddContract("DCE|F|A|2305");
    link_.AddContract("DCE|F|A|2309");
    link_.AddSpreadDef("SPD|S|A|2305|2309", "DCE|F|A|2305", "DCE|F|A|2309", "A-B");
    link_.SetContractTexts("SPD|S|A|2305|2309", "SP a2305&a2309", "");
    link_.SetSpreadTerms("SPD|S|A|2305|2309", "BS", 1, denominator, 1, 0.5);
  }
};

// ---- The spread fund view ------------------------------------------------------------

TEST_F(SpreadPositionsTest, TheFundViewIsNeverNarrowedAndExportsOnlyAFilledTable) {
  Start();
  tradeviews::TSpdFundInfo view(0);
  GetDataView().AddView(&view);
  EXPECT_EQ(view.Grid()->ColCount, tradeviews::TSpdFundInfo::kColumns);
  EXPECT_EQ(view.Section(), L"MultiFundInfo");
  korvane::TAccountFilterRecord account{};
  std::strcpy(account.User, "10001");
  link_.ClearTableCalls();
  view.SetFilter(&account);
  const auto configs = Calls("SetTableConfig");
  ASSERT_EQ(configs.size(), 1u);
  // The request is a 21-byte head followed by entries of 105 bytes, so 126 bytes mean exactly one
  // entry.
  ASSERT_EQ(configs[0].size(), 21u + 105u) << "one entry";
  // The filter named user 10001, yet the entry is all zero bytes: the account never reaches the
  // server and the table stays complete.
  EXPECT_EQ(configs[0].substr(21), std::string(105, '\0'));
  VCMenu* menu = view.Menu();
  // Looks the item up by its command number, so the check does not depend on its place in the
  // menu.
  auto exportEnabled = [&] { return menu->GetEnabled(menu->GetMenuInd(6u)) != 0; };
  view.OnContextMenu(0, 5, 5);
  EXPECT_FALSE(exportEnabled()) << "an empty table";
  menu->Hide();
  // Set by hand in place of a delivered page. The menu has to be opened again afterwards, because
  // the item's state is worked out when the menu opens.
  view.Page().total = 1;
  view.OnContextMenu(0, 5, 5);
  EXPECT_TRUE(exportEnabled());
  menu->Hide();
  // The all-accounts switch leaves the table as it is.
  view.OnMessage(korvane::kViewMsgMultiAccount, 0, 0);
  // The message must not add or remove columns, since this table has one fixed layout.
  EXPECT_EQ(view.Grid()->ColCount, tradeviews::TSpdFundInfo::kColumns);
  GetDataView().RemoveView(&view);
}

// The main window's funds window: an answer's page lands in the grid once,
// and its arrival asks for nothing more (a refill that queried again would
// chase its own answers and never draw a row).
TEST_F(SpreadPositionsTest, TheMainWindowsFundViewShowsTheRowsThatArrive) {
  Start();
  // Made through the main window's own factory, so the test covers the view as it is set up there.
  // The cast relies on that factory returning this class.
  auto* view = static_cast<tradeviews::TSpdFundInfo*>(tradeviews::MakeSpreadFundWindow(0));
  mainForm_->AddInline(view);
  view->SetPos(0, 0);
  view->SetSize(900, 200);
  mainForm_->Show();
  view->Show();
  Pump();
  EXPECT_EQ(view->RowKind(), 17);
  korvane::TAccountFilterRecord account{};
  std::strcpy(account.User, "10001");
  view->SetFilter(&account);
  // Handles the traffic caused by the filter itself before the calls are cleared, so whatever is
  // recorded later comes from the arriving page.
  Pump();
  link_.ClearTableCalls();
  // The record is written at fixed byte offsets: the user at 0, the currency at 42, the fee at 87
  // and the margin at 151. All else is zero, so the texts end properly.
  std::string row(sizeof(korvane::TMoneyData), '\0');
  std::memcpy(row.data(), "10001", 5);
  std::memcpy(row.data() + 42, "CNY", 3);
  const double margin = 3460.5, fee = 7.25;
  std::memcpy(row.data() + 151, &margin, sizeof margin);
  std::memcpy(row.data() + 87, &fee, sizeof fee);
  Deliver(view->TableName(), 0, {row}, 1);
  Pump();
  EXPECT_TRUE(Calls("SetTableConfig").empty()) << "an arriving page sends no filter";
  EXPECT_TRUE(Calls("QryTable").empty()) << "and asks for no page";
  auto text = [&](int column) {
    const tradeviews::TGridCellData* cell = view->Grid()->FindCell({1, view->ColumnPosition(column)});
    return cell != nullptr ? std::wstring(cell->text) : std::wstring(L"<none>");
  };
  // The header and the one delivered row.
  EXPECT_EQ(view->Grid()->RowCount, 2);
  EXPECT_EQ(text(0), L"10001");
  EXPECT_EQ(text(1), L"CNY");
  // The expected text comes from the same formatter the views use, so the check is about the right
  // field in the right column and not about number style.
  EXPECT_EQ(text(2), tradeviews::AmountText(margin, false)) << "margin";
  EXPECT_EQ(text(7), tradeviews::AmountText(fee, false)) << "fee";
  mainForm_->DelInline(view);
  delete view;
}

TEST_F(SpreadPositionsTest, OnlyTheTitledFundViewDrawsItsTitleBar) {
  Start();
  // The constructor's argument decides on the title bar: 1 gives one, 0 does not.
  auto* titled = new tradeviews::TSpdFundInfo(1);
  auto* plain = new tradeviews::TSpdFundInfo(0);
  mainForm_->AddInline(titled);
  mainForm_->AddInline(plain);
  titled->SetPos(0, 0);
  titled->SetSize(600, 200);
  // Placed well below the first view, which ends at 200, so neither draws over the other.
  plain->SetPos(0, 300);
  plain->SetSize(600, 200);
  mainForm_->Show();
  // Pixels are read further down, so the form must have been drawn by then.
  mainForm_->Redraw();
  Pump();
  if (std::getenv("TRADEVIEWS_TEST_PICTURES") != nullptr)
    vorntest::BackBuffer(mainForm_)->SavePng("tradeviews-spread-funds.png");
  float gx = 0, gy = 0;
  titled->Grid()->GetPos(gx, gy);
  EXPECT_EQ(gy, 26.0f) << "the grid below the title bar";
  plain->Grid()->GetPos(gx, gy);
  EXPECT_EQ(gy, 0.0f) << "no title bar: the grid from the top";
  const D3DCOLORVALUE bar = tradeviews::ThemeColour(11, false);
  // The point lies inside the 26-pixel bar. A colour distance of 3 allows for rounding in the
  // drawing.
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(mainForm_, 300, 4), bar, 3));
  EXPECT_FALSE(plain->TitleBarShown());
  mainForm_->DelInline(titled);
  mainForm_->DelInline(plain);
  delete titled;
  delete plain;
}

// ---- The local spread positions tab -------------------------------------------------

TEST_F(SpreadPositionsTest, TheLocalTabShowsOneListAndKeepsItAcrossHiding) {
  Start();
  auto* tab = new tradeviews::TSpdLocalHoldTab();
  mainForm_->AddInline(tab);
  tab->SetPos(0, 0);
  tab->SetSize(800, 300);
  mainForm_->Show();
  Pump();
  EXPECT_EQ(tab->First()->ViewType(), 22);
  EXPECT_EQ(tab->Second()->ViewType(), 23);
  // Both lists are registered from the start, the hidden one too, so switching pages only changes
  // which of them shows.
  EXPECT_TRUE(GetDataView().IsRegistered(tab->First()));
  EXPECT_TRUE(GetDataView().IsRegistered(tab->Second()));
  EXPECT_EQ(tab->Shown(), tab->First());
  // Exactly one list may be visible, as both take the same place in the tab.
  EXPECT_FALSE(tab->Second()->IsShow());
  tab->OnTabSelected(1);
  EXPECT_EQ(tab->Shown(), tab->Second());
  EXPECT_TRUE(tab->Second()->IsShow());
  EXPECT_FALSE(tab->First()->IsShow());
  // Choosing the shown page again or an index outside the two pages must leave everything as it
  // is, without hiding the current list.
  tab->OnTabSelected(1);  // the shown one again
  tab->OnTabSelected(7);  // outside the pages
  EXPECT_EQ(tab->Shown(), tab->Second());
  // Hidden and shown again, the same list shows, not the first.
  tab->Hide();
  EXPECT_FALSE(tab->Second()->IsShow());
  tab->Show();
  EXPECT_TRUE(tab->Second()->IsShow());
  EXPECT_FALSE(tab->First()->IsShow());
  float x = 0, y = 0, w = 0, h = 0;
  tab->Second()->GetPos(x, y);
  tab->Second()->GetSize(w, h);
  EXPECT_EQ(x, 25.0f);
  // The list starts at 25 and is 770 wide, so in a tab of 800 it ends at 795 and leaves five
  // pixels on the right.
  EXPECT_EQ(w, 770.0f);
  // Copied before the tab is deleted, because the lists that own the names go with it.
  const std::string first = tab->First()->TableName(), second = tab->Second()->TableName();
  mainForm_->DelInline(tab);
  delete tab;
  link_.ClearTableCalls();
  GetDataView().RequestTable(first.c_str(), false);
  GetDataView().RequestTable(second.c_str(), false);
  EXPECT_TRUE(Queries().empty()) << "the lists leave the data view with the tab";
}

// ---- The spread position dialog ------------------------------------------------------

TEST_F(SpreadPositionsTest, TheDialogSendsTwoLegsWithTheirHedgesAndASellReversesThem) {
  // The account box gets one row per user and sign, three in all. Init looks for user 10001 and
  // settles on the later match, index 1, which is why sign "B" is in the record sent.
  Account("10001", "A");
  Account("10001", "B");  // the same user under a second sign: the last is chosen
  Account("10002", "A");
  TwoLegSpread();
  link_.SetCommodityFlags("DCE|F|A", 0);
  Start();
  tradeviews::TSpreadHoldModity dialog;
  dialog.Create(mainForm_, L"t", 350, 290);
  ASSERT_TRUE(dialog.Init("SPD|S|A|2305|2309", "10001"));
  EXPECT_EQ(dialog.Account()->Items().size(), 3u);
  EXPECT_EQ(dialog.Account()->CurSel, 1);
  wchar_t name[64] = {};
  dialog.Name()->GetText(name, 64);
  EXPECT_STREQ(name, L"SP a2305&a2309");
  EXPECT_EQ(dialog.Name()->GetEnabled(), 0);
  // Only legs that exist get a hedge box, so two of the four show.
  EXPECT_TRUE(dialog.Hedge(0)->IsShow());
  EXPECT_TRUE(dialog.Hedge(1)->IsShow());
  EXPECT_FALSE(dialog.Hedge(2)->IsShow());
  EXPECT_FALSE(dialog.Hedge(3)->IsShow());
  // Drawn: every row and both buttons show.
  dialog.Show(true);
  dialog.Popup()->Redraw();
  Pump();
  if (std::getenv("TRADEVIEWS_TEST_PICTURES") != nullptr)
    vorntest::BackBuffer(dialog.Popup())->SavePng("tradeviews-spread-position-dialog.png");
  // Reads a pixel just inside each button's corner. A button that is laid out but never drawn
  // would not have the theme's colour there.
  for (VCButton* button : {dialog.OkButton(), dialog.CancelButton()}) {
    float x = 0, y = 0;
    button->GetPos(x, y);
    EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(dialog.Popup(), int(x) + 3, int(y) + 3),
                                    tradeviews::ThemeColour(23, false), 3));
  }
  dialog.Show(false);
  dialog.Hedge(0)->SetChecked(1);
  // Entry 1 is the sell direction, which turns the direction of each leg round in the record.
  dialog.Direction()->SetCurSel(1);
  dialog.Quantity()->SetText(L"3");
  // A spread price is a difference between legs, so a negative one has to be accepted.
  dialog.Price()->SetText(L"-12.5");
  link_.ClearTableCalls();
  dialog.PressOk();
  const auto sent = Calls("Req6263");
  ASSERT_EQ(sent.size(), 1u);
  // The size is checked before the copy below, which reads a whole record from these bytes.
  ASSERT_EQ(sent[0].size(), 617u);
  korvane::TSpreadRowData r;
  std::memcpy(&r, sent[0].data(), sizeof r);
  EXPECT_STREQ(r.SpreadNo, "SPD|S|A|2305|2309");
  EXPECT_EQ(r.Direct, 'S');
  const korvane::TSpreadDefEntry& def = dialog.Definition();
  // The definition still says "BS" after the sell. The reversal is made in the record alone,
  // giving 'S' and 'B', so a second order would start from the right directions.
  EXPECT_EQ(std::string(def.LegDirect, 2), "BS");
  EXPECT_EQ(r.LegDirect[0], 'S');
  EXPECT_EQ(r.LegDirect[1], 'B');
  // The ratio is copied out of the record byte by byte, eight bytes per leg, since its place there
  // need not be aligned.
  std::int64_t ratio = 0;
  std::memcpy(&ratio, r.LegRatio[1], 8);
  EXPECT_EQ(ratio, 1);
  EXPECT_STREQ(r.LegContractNo[0], "DCE|F|A|2305");
  EXPECT_STREQ(r.LegContractNo[1], "DCE|F|A|2309");
  // A box that can be used sends 'B' when checked and 'T' when not; a disabled one sends 'N'. Box
  // 0 was checked and box 1 was not.
  EXPECT_EQ(r.LegHedge[0], dialog.Hedge(0)->GetEnabled() ? 'B' : 'N');
  EXPECT_EQ(r.LegHedge[1], dialog.Hedge(1)->GetEnabled() ? 'T' : 'N');
  // Entries past the last leg hold zero, not 'N', which would still describe a leg.
  EXPECT_EQ(r.LegHedge[2], 0);
  // The explicit length compares all 101 bytes. Reading it as a C string would stop at the first
  // zero and miss leftovers behind it.
  EXPECT_EQ(std::string(r.LegContractNo[2], 101), std::string(101, '\0')) << "entries past the legs are zero";
  // Copied to a local first, because the check macros take references and a field of a packed
  // record cannot be bound to one.
  const std::uint64_t legs = r.LegCount;
  EXPECT_EQ(legs, 2u);
  EXPECT_STREQ(r.UserNo, "10001");
  EXPECT_STREQ(r.Sign, "B");
  EXPECT_EQ(std::uint32_t(r.Qty), 3u);
  const double price = r.Price;
  EXPECT_DOUBLE_EQ(price, -12.5);
  EXPECT_TRUE(dialog.Sent());
}

TEST_F(SpreadPositionsTest, TheDialogRefusesNoAccountAndAZeroQuantityWithAHint) {
  Account("10001", "A");
  TwoLegSpread();
  Start();
  struct Case {
    const char* user;
    const wchar_t* quantity;
    const wchar_t* hint;
  } const cases[] = {{"99999", L"1", L"#942"}, {"10001", L"0", L"#752"}, {"10001", L"", L"#752"}};
  for (const Case& c : cases) {
    // A new dialog for each case, so a hint left by the one before cannot satisfy the check.
    tradeviews::TSpreadHoldModity dialog;
    dialog.Create(mainForm_, L"t", 350, 290);
    // Init succeeds even for the unknown user; the missing account is reported only when OK is
    // pressed.
    ASSERT_TRUE(dialog.Init("SPD|S|A|2305|2309", c.user));
    dialog.Quantity()->SetText(c.quantity);
    link_.ClearTableCalls();
    dialog.PressOk();
    EXPECT_EQ(dialog.Hint(), c.hint) << c.user;
    EXPECT_TRUE(Calls("Req6263").empty()) << c.user;
  }
}

TEST_F(SpreadPositionsTest, AFractionPriceIsSentAsItsValueAndAnUnnamedSpreadOpensNoDialog) {
  Account("10001", "A");
  // A denominator of 4 makes the dialog show the fraction box in place of the plain price box.
  TwoLegSpread(4);
  Start();
  tradeviews::TSpreadHoldModity dialog;
  dialog.Create(mainForm_, L"t", 350, 290);
  ASSERT_TRUE(dialog.Init("SPD|S|A|2305|2309", "10001"));
  ASSERT_TRUE(dialog.FractionShown());
  EXPECT_FALSE(dialog.Price()->IsShow());
  dialog.Fraction()->SetInteger(3);
  dialog.Fraction()->SetNumerator(1);
  // Three whole units and one quarter: 3 + 1/4 = 3.25. The record is built without sending it.
  EXPECT_DOUBLE_EQ(dialog.BuildRecord().Price, 3.25);
  // A key ClientLink cannot name and without a formula: the message box.
  const std::size_t boxes = panels_.BoxTexts().size();
  // Boxes are counted before the call, so the one found afterwards must come from this refusal.
  tradeviews::RunSpreadHoldModify("SPD|S|X|0000", nullptr);
  ASSERT_EQ(panels_.BoxTexts().size(), boxes + 1);
  EXPECT_EQ(panels_.BoxTexts().back(), L"#940");
}

}  // namespace
}  // namespace tvtest
