// The position dialog: what each kind sends (prices, sides, offsets, the
// roll's two placed orders, the spread roll's side by the months' names, the
// yes/no byte), the refusals (a quantity of 0, an empty contract list, a
// close that could not be written), the price modes, the wheel and the
// server's position watch.
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "DataView.h"
#include "Edits.h"
#include "GridCtrl.h"
#include "HoldInfo.h"
#include "HoldMenu.h"
#include "KitBuild.h"
#include "Lists.h"
#include "SmallCtrls.h"
#include "TestForms.h"
#include "TradeViewsFixture.h"
#include "korvane/PipeRecords.h"
#include "korvane/SharedServicesApi.h"
#include "korvane/TradeRequestRecords.h"
#include "korvane/vorn/VCButton.h"

namespace tvtest {
namespace {

using tradeviews::THoldMenu;

std::string MenuRow(const char* contract, char direct, std::int32_t qty, double open = 67500, std::int32_t second = 0) {
  korvane::TPositionData p{};
  std::strcpy(p.UserNo, "10001");
  std::strcpy(p.Sign, "S1");
  std::strcpy(p.ContractNo, contract);
  p.Direct = direct;
  p.Hedge = 'T';
  p.PositionQty = qty;
  p.PrePositionQty = second;
  p.OpenPrice = open;
  return std::string(reinterpret_cast<const char*>(&p), sizeof p);
}

std::wstring EditText(const korvane::kit::TNumberEdit* edit) {
  wchar_t text[128] = {};
  edit->GetText(text, 128);
  return text;
}

class HoldMenuTest : public TradeViewsTest {
 protected:
  std::unique_ptr<THoldMenu> Open(int kind, const std::string& row) {
    return std::make_unique<THoldMenu>(kind, row.data(), 0, nullptr);
  }
  std::vector<korvane::TOrderInsertExReq> Sent(std::size_t from = 0) const {
    std::vector<korvane::TOrderInsertExReq> out;
    const auto sent = link_.SentOrders();
    for (std::size_t i = from; i < sent.size(); ++i) {
      korvane::TOrderInsertExReq r;
      std::memcpy(&r, sent[i].bytes.data(), sizeof r);
      out.push_back(r);
    }
    return out;
  }
  void SetPriceModes(std::uint16_t roll, std::uint16_t opposite) {
    std::uint8_t block[92] = {};
    std::memcpy(block + 75, &roll, 2);
    std::memcpy(block + 77, &opposite, 2);
    link_.SetConfigBlock(0, block, sizeof block);
  }
  static std::string Contract(const korvane::TOrderInsertExReq& r) {
    return std::string(r.Insert.ContractNo, strnlen(r.Insert.ContractNo, sizeof r.Insert.ContractNo));
  }
};

// Kind 25: the open price down to its tick (a price on a tick stays), plus
// the typed offset for a long and minus it for a short, for the whole
// position, checked by the server; the offset box opens at ten ticks.
TEST_F(HoldMenuTest, KindTwentyFiveClosesAtTheOpenPriceOnItsTickPlusOrMinusTheOffset) {
  Start();
  link_.AddContract("SHFE|F|AG|2312", 'F');
  link_.SetCommodityTerms("SHFE|F|AG", 2, 0.05, 1, 1);
  struct Case {
    char direct;
    double open;
    double price;
    char side;
  };
  const Case cases[] = {{'B', 100.37, 101.85, 'S'}, {'S', 100.37, 98.85, 'B'}, {'B', 100.35, 101.85, 'S'}};
  for (const Case& c : cases) {
    auto menu = Open(25, MenuRow("SHFE|F|AG|2312", c.direct, 3, c.open));
    EXPECT_EQ(EditText(menu->PriceEdit()), L"0.50");
    menu->PriceEdit()->SetText(L"1.5");
    const std::size_t before = link_.SentOrders().size();
    menu->SendOrders();
    const auto sent = Sent(before);
    ASSERT_EQ(sent.size(), 1u) << c.open;
    EXPECT_NEAR(sent[0].Insert.OrderPrice, c.price, 1e-9) << c.open << " " << c.direct;
    EXPECT_EQ(sent[0].Insert.Direct, c.side);
    EXPECT_EQ(sent[0].Insert.Offset, 'C');
    EXPECT_EQ(sent[0].Insert.OrderQty, 3);
    EXPECT_EQ(sent[0].Insert.OrderType, '2');
    EXPECT_EQ(sent[0].SendFlags, korvane::kSendFlagCheck);
  }
}

// The wheel steps the price box by the tick with the commodity's decimals,
// held to ten however many the commodity names, and stops at 0 for a
// commodity whose prices are never negative.
// Kind 25 in its dialog's room: the offset box and the buttons lay their
// texts out for the sizes the dialog gives them, and every text is drawn
// whole (the question after the box included).
TEST_F(HoldMenuTest, KindTwentyFiveDrawsEveryTextWholeInItsRoom) {
  Start();
  std::unique_ptr<THoldMenu> menu = Open(25, MenuRow("SHFE|F|CU|2309", 'B', 2));
  mainForm_->SetSize(440, 150);
  mainForm_->AddInline(menu.get());
  menu->SetPos(5, 33);
  menu->SetSize(430, 112);  // the 440 x 150 frame's client room
  mainForm_->Show();
  const auto cut = vorntest::CutTextsOfFullDraw(mainForm_);
  EXPECT_TRUE(cut.empty()) << vorntest::DescribeCutTexts(cut);
  mainForm_->DelInline(menu.get());
}

TEST_F(HoldMenuTest, TheWheelStepsByTheTickWithDecimalsHeldToTen) {
  Start();
  link_.AddContract("SHFE|F|AG|2312", 'F');
  struct Case {
    std::uint8_t precision;
    const wchar_t* from;
    int delta;
    const wchar_t* shown;
  };
  const Case cases[] = {
      {2, L"0.50", 1, L"0.55"}, {2, L"0.03", -1, L"0.00"}, {2, L"0.50", 0, L"0.50"},
      {200, L"0.5", 1, L"0.5500000"},  // ten decimals, as many as the box's nine characters hold
  };
  for (const Case& c : cases) {
    link_.SetCommodityTerms("SHFE|F|AG", c.precision, 0.05, 1, 1);
    auto menu = Open(25, MenuRow("SHFE|F|AG|2312", 'B', 1, 100));
    menu->PriceEdit()->SetText(c.from);
    menu->OnPriceWheel(c.delta);
    EXPECT_EQ(EditText(menu->PriceEdit()), c.shown) << int(c.precision) << " " << c.delta;
  }
}

// Kind 30 on CU2401: the list pairs each other month with the spread that
// exists (either order of the months); the month named CU2402 sorts after
// the position's name and closes on the opposite side, CU2312 sorts before
// it and opens on the own side; both as one spread order of type 'B'.
TEST_F(HoldMenuTest, KindThirtySendsTheSpreadOpenOrCloseByTheMonthsNames) {
  Start();
  for (const char* code : {"SHFE|F|CU|2312", "SHFE|F|CU|2401", "SHFE|F|CU|2402"}) link_.AddContract(code, 'F');
  link_.AddContract("SHFE|S|CU|2312|2401", 'S');
  link_.AddContract("SHFE|S|CU|2401|2402", 'S');
  link_.SetContractTexts("SHFE|F|CU|2312", "CU2312", "");
  link_.SetContractTexts("SHFE|F|CU|2401", "CU2401", "");
  link_.SetContractTexts("SHFE|F|CU|2402", "CU2402", "");
  auto menu = Open(30, MenuRow("SHFE|F|CU|2401", 'B', 4));
  const auto& items = menu->ContractList()->Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_STREQ(items[0].text, L"CU2312");
  EXPECT_STREQ(items[0].text2, L"SHFE|S|CU|2312|2401");
  EXPECT_STREQ(items[1].text, L"CU2402");
  EXPECT_STREQ(items[1].text2, L"SHFE|S|CU|2401|2402");
  EXPECT_TRUE(menu->ConfirmButton()->GetEnabled());
  struct Case {
    int item;
    char offset, direct;
    const char* spread;
  };
  const Case cases[] = {{1, 'C', 'S', "SHFE|S|CU|2401|2402"}, {0, 'O', 'B', "SHFE|S|CU|2312|2401"}};
  for (const Case& c : cases) {
    menu->ContractList()->SetCurSel(c.item);
    menu->OnListChoice();
    menu->PriceEdit()->SetText(L"-20");
    menu->QuantityEdit()->SetText(L"2");
    const std::size_t before = link_.SentOrders().size();
    menu->SendOrders();
    const auto sent = Sent(before);
    ASSERT_EQ(sent.size(), 1u) << c.item;
    EXPECT_EQ(Contract(sent[0]), c.spread);
    EXPECT_EQ(sent[0].Insert.Offset, c.offset) << c.item;
    EXPECT_EQ(sent[0].Insert.Direct, c.direct) << c.item;
    EXPECT_EQ(sent[0].Insert.OrderType, 'B');
    EXPECT_EQ(sent[0].Insert.OrderQty, 2);
    EXPECT_EQ(sent[0].Insert.OrderPrice, -20.0);
  }
}

// Kind 29 lists the commodity's other months whose names ClientLink knows,
// follows the quotes of the position's and the chosen month, and places
// the close and then the open (check word 8, nothing asked): the price mode
// of offset 75 gives the values, 3 makes both market orders and a mode
// outside 0-4 counts as 0; a close ClientLink could not write sends no open.
TEST_F(HoldMenuTest, KindTwentyNineOpensTheNewMonthOnlyAfterAWrittenClose) {
  Start();
  for (const char* code : {"SHFE|F|CU|2309", "SHFE|F|CU|2310", "SHFE|F|CU|2311"}) link_.AddContract(code, 'F');
  link_.SetContractTexts("SHFE|F|CU|2309", "cu2309", "");
  link_.SetContractTexts("SHFE|F|CU|2310", "cu2310", "");
  const std::string row = MenuRow("SHFE|F|CU|2309", 'B', 2);
  {
    auto menu = Open(29, row);
    ASSERT_EQ(menu->ContractList()->Items().size(), 1u);
    EXPECT_STREQ(menu->ContractList()->Items()[0].text2, L"SHFE|F|CU|2310");
    std::vector<std::string> subscribed;
    for (const auto& call : link_.PageCalls())
      if (call.op == "Subscribe") subscribed.insert(subscribed.end(), call.items.begin(), call.items.end());
    EXPECT_EQ(subscribed, (std::vector<std::string>{"SHFE|F|CU|2309", "SHFE|F|CU|2310"}));
    EXPECT_EQ(menu->QuantityEdit()->MaxValue, 2);
  }
  std::vector<std::string> unsubscribed;
  for (const auto& call : link_.PageCalls())
    if (call.op == "Unsubscribe") unsubscribed.insert(unsubscribed.end(), call.items.begin(), call.items.end());
  EXPECT_EQ(unsubscribed, (std::vector<std::string>{"SHFE|F|CU|2309", "SHFE|F|CU|2310"}));

  struct Case {
    std::uint16_t mode;
    char type;
    std::uint32_t value429;
  };
  const Case cases[] = {{0, '2', 2}, {3, '1', 3}, {7, '2', 2}};
  for (const Case& c : cases) {
    SetPriceModes(c.mode, 0);
    auto menu = Open(29, row);
    menu->QuantityEdit()->SetText(L"1");
    const std::size_t before = link_.SentOrders().size();
    menu->SendOrders();
    const auto sent = Sent(before);
    ASSERT_EQ(sent.size(), 2u) << c.mode;
    EXPECT_EQ(Contract(sent[0]), "SHFE|F|CU|2309");
    EXPECT_EQ(sent[0].Insert.Offset, 'C');
    EXPECT_EQ(sent[0].Insert.Direct, 'S');
    EXPECT_EQ(Contract(sent[1]), "SHFE|F|CU|2310");
    EXPECT_EQ(sent[1].Insert.Offset, 'O');
    EXPECT_EQ(sent[1].Insert.Direct, 'B');
    for (const auto& r : sent) {
      EXPECT_EQ(r.SendFlags, 8u) << c.mode;
      EXPECT_EQ(r.Insert.OrderType, c.type) << c.mode;
      EXPECT_EQ(r.Value429, c.value429) << c.mode;
      EXPECT_EQ(r.Insert.OrderQty, 1);
      EXPECT_EQ(r.Insert.OrderPrice, 0.0);
    }
  }

  SetPriceModes(0, 0);
  auto menu = Open(29, row);
  link_.FailOrderWrites(1);
  const std::size_t before = link_.SentOrders().size(), boxes = panels_.BoxTexts().size();
  menu->SendOrders();
  EXPECT_EQ(link_.SentOrders().size(), before) << "no open after a close that was not written";
  EXPECT_EQ(panels_.BoxTexts().size(), boxes + 1);
}

// With no other month (29) or no spread (30) to choose, the confirm button
// is disabled and nothing can be sent: no order without a contract.
TEST_F(HoldMenuTest, AnEmptyContractListDisablesTheConfirmButton) {
  Start();
  link_.AddContract("SHFE|F|CU|2309", 'F');
  link_.AddContract("SHFE|F|CU|2310", 'F');  // no name, no spread
  for (int kind : {29, 30}) {
    auto menu = Open(kind, MenuRow("SHFE|F|CU|2309", 'B', 2));
    EXPECT_TRUE(menu->ContractList()->Items().empty()) << kind;
    EXPECT_FALSE(menu->ConfirmButton()->GetEnabled()) << kind;
    menu->QuantityEdit()->SetText(L"1");
    menu->OnButtonClick(menu->ConfirmButton());
    menu->SendOrders();
    EXPECT_TRUE(link_.SentOrders().empty()) << kind;
  }
}

// A typed quantity of 0 (or a position of 0 lots for the whole-position
// closes) sends nothing and says why with the kind's own text.
TEST_F(HoldMenuTest, AQuantityOfZeroSendsNothingAndSaysWhy) {
  Start();
  for (const char* code : {"DCE|F|M|2309", "DCE|F|M|2401"}) link_.AddContract(code, 'F');
  link_.SetContractTexts("DCE|F|M|2401", "m2401", "");
  link_.AddContract("DCE|S|M|2309|2401", 'S');
  struct Case {
    int kind;
    std::int32_t held;
    int text;
  };
  const Case cases[] = {{25, 0, 121}, {26, 0, 121}, {27, 5, 121}, {28, 5, 251}, {29, 5, 121}, {30, 5, 251},
                        {31, 5, 192}, {32, 5, 196}, {33, 5, 197}, {34, 5, 251}, {35, 5, 251}};
  for (const Case& c : cases) {
    auto menu = Open(c.kind, MenuRow("DCE|F|M|2309", 'S', c.held, 3000, 5));
    menu->QuantityEdit()->SetText(L"0");
    if (c.kind == 27) menu->PriceEdit()->SetText(L"0");
    const std::size_t boxes = panels_.BoxTexts().size();
    menu->SendOrders();
    EXPECT_TRUE(link_.SentOrders().empty()) << c.kind;
    ASSERT_EQ(panels_.BoxTexts().size(), boxes + 1) << c.kind;
    EXPECT_EQ(panels_.BoxTexts().back(), L"#" + std::to_wstring(501 + c.text)) << c.kind;
  }
}

// The typed orders: sides, offsets and order types by kind; kind 28 opens
// on the opposite side with extra record 8 at offset 77's price mode, kind
// 27 closes the typed lots with extra record 12, kind 32's byte 294 is 'Y'
// only where its box shows (DCE, SHFE, GFEX) and is ticked.
TEST_F(HoldMenuTest, EachKindSendsItsOrderTypeSideAndFlags) {
  Start();
  for (const char* code : {"DCE|F|M|2309", "ZCE|F|SR|2309"}) link_.AddContract(code, 'F');
  SetPriceModes(0, 3);
  struct Case {
    int kind;
    const char* contract;
    bool tick;
    char offset, direct, type, flag294;
    std::uint32_t sendFlags, value429;
  };
  const Case cases[] = {
      {27, "DCE|F|M|2309", false, 'C', 'B', '2', 0, 12u | korvane::kSendFlagCheck, 0},
      {28, "DCE|F|M|2309", false, 'O', 'B', '1', 0, 8u | korvane::kSendFlagCheck, 3},
      {31, "DCE|F|M|2309", false, 'N', 'S', 'D', 0, korvane::kSendFlagCheck, 0},
      {32, "DCE|F|M|2309", true, 'N', 'N', '5', 'Y', korvane::kSendFlagCheck, 0},
      {32, "ZCE|F|SR|2309", true, 'N', 'N', '5', 'N', korvane::kSendFlagCheck, 0},
      {33, "ZCE|F|SR|2309", false, 'N', 'N', '6', 0, korvane::kSendFlagCheck, 0},
      {34, "ZCE|F|SR|2309", false, 'N', 'N', 'F', 0, korvane::kSendFlagCheck, 0},
      {35, "ZCE|F|SR|2309", false, 'N', 'N', 'G', 0, korvane::kSendFlagCheck, 0},
  };
  for (const Case& c : cases) {
    auto menu = Open(c.kind, MenuRow(c.contract, 'S', 5, 3000, 4));
    if (c.kind == 32) {
      ASSERT_NE(menu->YesNoBox(), nullptr);
      EXPECT_EQ(menu->YesNoBox()->IsShow() != 0, c.flag294 == 'Y') << c.contract;
      menu->YesNoBox()->SetChecked(c.tick ? 1 : 0);
    }
    (c.kind == 27 ? menu->PriceEdit() : menu->QuantityEdit())->SetText(L"3");
    const std::size_t before = link_.SentOrders().size();
    menu->SendOrders();
    const auto sent = Sent(before);
    ASSERT_EQ(sent.size(), 1u) << c.kind;
    const korvane::TOrderInsertExReq& r = sent[0];
    EXPECT_EQ(r.Insert.Offset, c.offset) << c.kind;
    EXPECT_EQ(r.Insert.Direct, c.direct) << c.kind;
    EXPECT_EQ(r.Insert.OrderType, c.type) << c.kind;
    EXPECT_EQ(r.Insert.OrderQty, 3) << c.kind;
    EXPECT_EQ(r.SendFlags, c.sendFlags) << c.kind;
    EXPECT_EQ(r.Value429, c.value429) << c.kind;
    if (c.flag294 != 0) EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&r)[294], std::uint8_t(c.flag294)) << c.contract;
  }
}

// Kinds 26 and 27 watch the position under a fresh counter name (never an
// address): the request names the account and contract, a record under
// another key is ignored, every record of the dialog's key overwrites kind
// 26's price even after the trader typed one, kind 27 falls back to the
// second price; closing ends the watch and the subscription.
TEST_F(HoldMenuTest, TheWatchGoesByACounterNameAndEveryRecordOverwritesThePrice) {
  Start();
  link_.AddContract("SHFE|F|CU|2309", 'F');
  link_.SetContractTexts("SHFE|F|CU|2309", "cu2309", "");
  const std::string row = MenuRow("SHFE|F|CU|2309", 'B', 2, 67500, 2);
  auto first = Open(26, row);
  auto second = Open(27, row);
  const std::string key = first->WatchKey();
  EXPECT_EQ(key.rfind("tv", 0), 0u) << key;
  EXPECT_LE(key.size(), 20u);
  EXPECT_NE(key, std::string(second->WatchKey()));
  const auto calls = link_.PanelCalls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "Req6530 " + key + "|10001|S1|SHFE|F|CU|2309|T|3");
  auto push = [&](const std::string& tag, double last, double reference) {
    korvane::TContractData record{};
    std::strncpy(record.Key.Tag, tag.c_str(), 20);
    record.Last.Value = last;
    record.References[0].Value = reference;
    link_.PushCommonUI([&](korvane::ICommonUISpi* spi) { spi->OnCommonNtf6532(&record); });
  };
  first->PriceEdit()->SetText(L"60000");
  push("tv_other", 61000, 0);
  first->TakeWatchRecord();
  EXPECT_EQ(EditText(first->PriceEdit()), L"60000");
  push(key, 67610, 0);
  first->TakeWatchRecord();
  EXPECT_EQ(EditText(first->PriceEdit()), L"67610");
  first->PriceEdit()->SetText(L"60000");
  push(key, 67620, 0);
  first->TakeWatchRecord();
  EXPECT_EQ(EditText(first->PriceEdit()), L"67620");
  push(second->WatchKey(), 0, 67590);
  second->TakeWatchRecord();
  EXPECT_NE(second->Description().find(L"67590"), std::wstring::npos) << second->Description();
  EXPECT_EQ(second->PriceEdit()->MaxValue, 2);
  first.reset();
  EXPECT_EQ(link_.PanelCalls().back(), "Req6533 " + key);
}

// Drawn in its size: the kind 29 dialog's labels, list, quantity and two
// buttons; saved for a look when KORVANE_SHOTS names a folder.
TEST_F(HoldMenuTest, TheRollDialogLaysOutItsControls) {
  Start();
  for (const char* code : {"SHFE|F|CU|2309", "SHFE|F|CU|2310"}) link_.AddContract(code, 'F');
  link_.SetContractTexts("SHFE|F|CU|2310", "cu2310", "");
  auto* form = new VLForm(nullptr);
  form->SetPos(80, 80);
  form->SetSize(234, 130);
  auto* menu = new THoldMenu(29, MenuRow("SHFE|F|CU|2309", 'B', 2).data(), 0, nullptr);
  form->AddInline(menu);
  menu->SetPos(0, 0);
  form->Show();
  menu->SetSize(234, 130);
  menu->Show();
  Pump();
  form->Redraw();
  float x = 0, y = 0, w = 0, h = 0;
  menu->ConfirmButton()->GetPos(x, y);
  menu->ConfirmButton()->GetSize(w, h);
  EXPECT_EQ(x, 49);
  EXPECT_EQ(y, 90);
  menu->CancelButton()->GetPos(x, y);
  EXPECT_EQ(x, 120);
  menu->ContractList()->GetPos(x, y);
  EXPECT_EQ(y, 22);
  // The list's label is drawn left of the list, not hidden under it.
  const D3DCOLORVALUE back = tradeviews::ThemeColour(0, false);
  int inked = 0;
  for (int py = 22; py < 40; ++py)
    for (int px = 2; px < 68; ++px) inked += vorntest::ColorNear(vorntest::Pixel(form, px, py), back, 12) ? 0 : 1;
  EXPECT_GT(inked, 10);
  if (const char* shots = std::getenv("KORVANE_SHOTS")) vorntest::BackBuffer(form)->SavePng(std::string(shots) + "/hold-menu-29.png");
  form->DelInline(menu);
  delete menu;
  form->Close();
  Pump();
}

}  // namespace
}  // namespace tvtest

namespace tvtest {
namespace {

// Clicks the shown frame's confirm button once the modal run is going.
class ConfirmClicker final : public VLForm {
 public:
  ConfirmClicker() : VLForm(nullptr) {}
  int runs = 0;
  bool stillShown = false;
  void OnUserMsg(unsigned int id, std::uint64_t, std::uint64_t) override {
    auto* frame = static_cast<korvane::IBaseFrm*>(tradeviews::GetDataView().popup);
    if (frame == nullptr) return;
    if (id == 1501) {
      // Still shown after the click: the test fails, the run ends anyway.
      stillShown = frame->IsShow();
      if (stillShown) frame->Hide();
      return;
    }
    ++runs;
    int w = 0, h = 0;
    frame->GetSize(&w, &h);
    // The confirm button: centred less 68 across, 90 down the client under
    // the frame's 28-pixel title bar.
    const int x = (w - 136) / 2 + 32, y = 28 + 90 + 11;
    if (auto* form = dynamic_cast<VLForm*>(frame)) {
      vorntest::MouseDown(form, x, y);
      vorntest::MouseUp(form, x, y);
    }
    PostUserMsg(1501, 0, 0);
  }
};

// A position command opens its dialog in a modal frame: the confirm button
// sends the kind's order and ends the run; the dialog goes with its frame.
TEST_F(HoldMenuTest, ACommandOpensItsDialogWhoseConfirmSendsAndCloses) {
  Start();
  link_.AddContract("ZCE|F|SR|2309", 'F');
  tradeviews::THoldInfo view(tradeviews::THoldInfo::kPositions, 0);
  tradeviews::TViewPage& page = view.Page();
  const std::string row = MenuRow("ZCE|F|SR|2309", 'B', 3);
  page.first = 0;
  page.count = 1;
  page.total = 2;
  page.rowSize = std::uint32_t(row.size());
  page.records.assign(1, std::vector<std::uint8_t>(row.begin(), row.end()));
  view.FillRows(0);
  view.Grid()->CurrentRow = 1;
  auto* clicker = new ConfirmClicker();
  clicker->PostUserMsg(1500, 0, 0);
  view.RunCommand(19);  // kind 28: the opposite open of the typed lots (1)
  EXPECT_EQ(clicker->runs, 1);
  EXPECT_FALSE(clicker->stillShown) << "the confirm button ends the run";
  EXPECT_EQ(tradeviews::GetDataView().popup, nullptr);
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Insert.Offset, 'O');
  EXPECT_EQ(sent[0].Insert.Direct, 'S');
  EXPECT_EQ(sent[0].Insert.OrderQty, 1);
  clicker->Close();
  Pump();
}

}  // namespace
}  // namespace tvtest
