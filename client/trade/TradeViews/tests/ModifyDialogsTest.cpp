// The modify-order dialogs and the fast modify confirmation: what they open
// with, the checks before a change is sent, the price reading and stepping,
// the spread order's cancel-then-insert with its failures, and the modal
// show in a FuncPanels frame.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "BaseFrame.h"
#include "DataView.h"
#include "FastModify.h"
#include "ModifyDialogs.h"
#include "SmallCtrls.h"
#include "TestForms.h"
#include "TradeViewsFixture.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/PipeRecords.h"

namespace tvtest {
namespace {

using tradeviews::PriceFormat;
using tradeviews::TModifyBase;
using tradeviews::TModifyOrder;
using tradeviews::TModifySpdOrder;

korvane::TOrderData ModifyRow(std::int32_t qty, std::int32_t filled, double price,
                              const char* contract = "SHFE|F|CU|2309") {
  korvane::TOrderData o{};
  std::strcpy(o.Insert.UserNo, "10001");
  std::strcpy(o.Insert.ContractNo, contract);
  o.Insert.Direct = 'B';
  o.Insert.Offset = 'O';
  o.Insert.OrderPrice = price;
  o.Insert.OrderQty = qty;
  o.MatchQty = filled;
  o.OrderState = '5';
  o.OrderId = 9001;
  return o;
}

korvane::TExt1Data SpreadRow(std::int32_t qty, double price, std::int32_t decimals) {
  korvane::TExt1Data r{};
  std::strcpy(r.Insert.Text42, "SPD|S|CU-AL|2309");
  r.Insert.Value830 = qty;
  r.Insert.OrderPrice = price;
  r.Insert.PriceDecimals = decimals;
  r.RecordId = 4242;
  return r;
}

class ModifyDialogsTest : public TradeViewsTest {
 protected:
  std::vector<std::string> Sent(const std::string& op) const {
    std::vector<std::string> out;
    for (const auto& call : link_.TableCalls())
      if (call.op == op) out.push_back(call.bytes);
    return out;
  }
  std::vector<std::string> Ops() const {
    std::vector<std::string> out;
    for (const auto& call : link_.TableCalls()) out.push_back(call.op);
    return out;
  }
  void SetByte81(std::uint8_t value) {
    std::uint8_t block[92] = {};
    block[81] = value;
    link_.SetConfigBlock(0, block, sizeof block);
  }
  // A dialog as ShowModifyOrder builds it, without its frame.
  std::unique_ptr<TModifyOrder> Dialog(const korvane::TOrderData& row) {
    auto dialog = std::make_unique<TModifyOrder>(row, nullptr, 1);
    dialog->Create();
    dialog->ApplySkin();
    dialog->LoadValues();
    return dialog;
  }
};

TEST_F(ModifyDialogsTest, OpensWithTheUnfilledQuantityAndTheInfoLineThroughTheCheckedFormat) {
  Start();
  link_.SetContractTexts("SHFE|F|CU|2309", "cu2309", "cu2309");
  link_.SetCommodityTerms("SHFE|F|CU", 0, 10, 0, 5, 1);
  link_.AddContract("SHFE|F|CU|2309");
  lang_.texts[806] = L"%d lots, %d filled";
  auto dialog = Dialog(ModifyRow(10, 4, 67500));
  EXPECT_EQ(dialog->QuantityText(), L"6");
  EXPECT_EQ(dialog->ContractName(), L"cu2309");
  EXPECT_EQ(dialog->PriceText(), L"67500");
  EXPECT_EQ(dialog->InfoLine(), L"10 lots, 4 filled");
  // The language text is the user's: a conversion that is not an integer
  // shows as text and reads nothing.
  lang_.texts[806] = L"%s %n %d %d";
  const std::wstring line = dialog->InfoLine();
  EXPECT_NE(line.find(L"%s"), std::wstring::npos);
  EXPECT_NE(line.find(L"%n"), std::wstring::npos);
}

TEST_F(ModifyDialogsTest, PricesAreReadAsTheFormatSays) {
  PriceFormat eighths{};
  eighths.fraction = 1;
  eighths.precisionOrDenominator = 8;
  PriceFormat cents{};
  cents.precisionOrDenominator = 2;
  PriceFormat wild{};
  wild.precisionOrDenominator = 99;
  PriceFormat negative{};
  negative.precisionOrDenominator = -7;
  struct Case {
    const PriceFormat* format;
    const wchar_t* text;
    double price;
  };
  const Case cases[] = {
      {&eighths, L"3512+3", 3512.375}, {&eighths, L"3512", 0},          {&eighths, L"3512+0", 3512},
      {&cents, L"3512.456", 3512.46},  {&cents, L"3512.454", 3512.45},  {&wild, L"1.25", 1.25},
      {&negative, L"2.6", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.text, c.text + std::wcslen(c.text)));
    EXPECT_DOUBLE_EQ(TModifyBase::ParsePrice(c.text, *c.format), c.price);
  }
}

TEST_F(ModifyDialogsTest, ConfirmSendsTheChangeOnlyWhenTheChecksPass) {
  Start();
  link_.SetCommodityTerms("SHFE|F|CU", 2, 0.01, 0, 5, 1);
  link_.AddContract("SHFE|F|CU|2309");
  struct Case {
    const char* what;
    std::uint8_t byte81;
    int answer;
    const wchar_t* quantity;
    bool sent;
    const wchar_t* box;
  };
  const Case cases[] = {
      {"quantity 0 is refused", 0, 0, L"0", false, L"#738"},
      {"asked and answered 1", 1, 1, L"3", false, L"#810"},
      {"asked and answered 4", 1, 4, L"3", false, L"#810"},
      {"asked and confirmed", 1, 0, L"3", true, L"#810"},
      {"not asked", 0, 0, L"3", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetByte81(c.byte81);
    auto dialog = Dialog(ModifyRow(10, 4, 3512));
    dialog->SetQuantityText(c.quantity);
    dialog->SetPriceText(L"3512.456");
    if (c.box != nullptr) panels_.ScriptBoxAnswer(c.answer);
    const std::size_t boxes = panels_.BoxTexts().size();
    link_.ClearTableCalls();
    dialog->OnButton(dialog->ConfirmButton());
    if (c.box != nullptr) {
      ASSERT_EQ(panels_.BoxTexts().size(), boxes + 1);
      EXPECT_EQ(panels_.BoxTexts().back(), c.box);
    } else {
      EXPECT_EQ(panels_.BoxTexts().size(), boxes);
    }
    const auto sent = Sent("ModifyConditionOrder");
    EXPECT_EQ(dialog->Ended(), c.sent);
    if (!c.sent) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 362u);
    double price = 0;
    std::int32_t quantity = 0;
    std::uint32_t id = 0;
    std::memcpy(&price, sent[0].data() + 170, 8);
    std::memcpy(&quantity, sent[0].data() + 178, 4);
    std::memcpy(&id, sent[0].data() + 357, 4);
    EXPECT_DOUBLE_EQ(price, 3512.46);
    EXPECT_EQ(quantity, 3);
    EXPECT_EQ(id, 9001u);
    EXPECT_EQ(sent[0].substr(0, 6), std::string("10001\0", 6));
  }
}

TEST_F(ModifyDialogsTest, CancelSendsNothingAndAFailedWriteKeepsTheDialogOpen) {
  Start();
  auto dialog = Dialog(ModifyRow(2, 0, 100));
  link_.ClearTableCalls();
  link_.FailOrderActions("ModifyConditionOrder", 1);
  dialog->OnButton(dialog->ConfirmButton());
  EXPECT_FALSE(dialog->Ended());
  EXPECT_EQ(dialog->FailedStep(), L"#991");
  EXPECT_EQ(panels_.BoxTexts().back(), L"#991");
  dialog->OnButton(dialog->CancelButton());
  EXPECT_TRUE(dialog->Ended());
  EXPECT_TRUE(Sent("ModifyConditionOrder").empty());
}

TEST_F(ModifyDialogsTest, SpinningStepsByTheTickAndStopsAtZeroUnlessPricesMayBeNegative) {
  Start();
  link_.SetCommodityTerms("SHFE|F|CU", 0, 10, 0, 5, 1);
  link_.AddContract("SHFE|F|CU|2309");
  link_.SetCommodityTerms("DCE|S|MSP", 2, 0.5, 0, 10, 1);
  link_.AddContract("DCE|S|MSP|2309");
  struct Case {
    const char* contract;
    double price;
    int delta;
    const wchar_t* text;
  };
  const Case cases[] = {
      {"SHFE|F|CU|2309", 0, -1, L"0"},   {"SHFE|F|CU|2309", 20, 1, L"30"},  {"SHFE|F|CU|2309", 20, 0, L"20"},
      {"DCE|S|MSP|2309", 0, -1, L"-0.50"}, {"DCE|S|MSP|2309", 1, 1, L"1.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.contract << " " << c.price << " " << c.delta);
    auto dialog = Dialog(ModifyRow(1, 0, c.price, c.contract));
    dialog->OnPriceSpin(c.delta);
    EXPECT_EQ(dialog->PriceText(), c.text);
  }
}

TEST_F(ModifyDialogsTest, TheSpreadDialogCancelsBeforeItInsertsAndStopsAtAFailedStep) {
  Start();
  struct Case {
    const char* what;
    const char* failing;
    std::vector<std::string> ops;
    bool ended;
    const wchar_t* step;
  };
  const Case cases[] = {
      {"both written", nullptr, {"CancelExt1", "InsertExt1"}, true, L""},
      {"the cancel failed: no insert", "CancelExt1", {}, false, L"#992"},
      {"the insert failed", "InsertExt1", {"CancelExt1"}, false, L"#993"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TModifySpdOrder dialog(SpreadRow(5, 12.5, 2), nullptr);
    EXPECT_EQ(dialog.QuantityText(), L"5");
    EXPECT_EQ(dialog.PriceText(), L"12.50");
    dialog.SetQuantityText(L"4");
    link_.ClearTableCalls();
    if (c.failing != nullptr) link_.FailOrderActions(c.failing, 1);
    dialog.OnButton(dialog.ConfirmButton());
    EXPECT_EQ(Ops(), c.ops);
    EXPECT_EQ(dialog.Ended(), c.ended);
    EXPECT_EQ(dialog.FailedStep(), c.step);
    if (c.ops.size() == 2) {
      const auto cancel = Sent("CancelExt1");
      std::uint32_t id = 0;
      std::memcpy(&id, cancel[0].data(), 4);
      EXPECT_EQ(id, 4242u);
      const auto insert = Sent("InsertExt1");
      ASSERT_EQ(insert[0].size(), 1009u);
      korvane::TExt1InsertReq req;
      std::memcpy(&req, insert[0].data(), sizeof req);
      EXPECT_EQ(req.Value830, 4);
      EXPECT_DOUBLE_EQ(req.OrderPrice, 12.5);
      EXPECT_STREQ(req.Text42, "SPD|S|CU-AL|2309");
    }
  }
}

TEST_F(ModifyDialogsTest, DecimalCountsFromRowsAreHeldToTen) {
  Start();
  TModifySpdOrder dialog(SpreadRow(1, 1.0 / 3, 99), nullptr);
  EXPECT_EQ(dialog.PriceText(), L"0.3333333333");
  TModifySpdOrder negative(SpreadRow(1, 2.5, -3), nullptr);
  EXPECT_EQ(negative.PriceText(), L"2") << "rounded half to even by printf";
  korvane::TExt1Data row = SpreadRow(1, 7.25, 99);
  EXPECT_EQ(tradeviews::TFastModifyOrder::FormatModifyPrice(1.0 / 3, row, 1, 2), L"0.3333333333");
  EXPECT_EQ(tradeviews::TFastModifyOrder::FormatModifyPrice(std::numeric_limits<double>::quiet_NaN(), row, 1, 2),
            L"7.2500000000")
      << "a NaN price shows the row's own";
}

TEST_F(ModifyDialogsTest, TheFastModifyBoxWritesItsSettingAtOnceAndTheLinesNameBothPrices) {
  Start();
  link_.SetContractTexts("SHFE|F|CU|2309", "cu2309", "cu2309");
  SetByte81(1);
  tradeviews::TFastModifyOrder popup;
  popup.SetOrderTexts(ModifyRow(2, 0, 67500), 67510);
  EXPECT_EQ(popup.FirstLine().substr(0, 10), L"#819cu2309");
  EXPECT_NE(popup.FirstLine().find(L"67500"), std::wstring::npos);
  EXPECT_NE(popup.SecondLine().find(L"67510"), std::wstring::npos);
  EXPECT_EQ(popup.SecondLine().substr(0, 4), L"#820");
  korvane::TExt1Data spread = SpreadRow(1, 3.5, 1);
  popup.SetSpreadOrderTexts(spread, std::numeric_limits<double>::quiet_NaN());
  EXPECT_NE(popup.FirstLine().find(L" 3.5 "), std::wstring::npos);
  EXPECT_NE(popup.SecondLine().find(L" 3.5 "), std::wstring::npos);

  link_.ClearConfigCalls();
  popup.Check()->SetChecked(1);
  popup.OnMessage(1329, 0, 0);
  popup.Check()->SetChecked(0);
  popup.OnMessage(1329, 0, 0);
  const auto calls = link_.ConfigCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].bytes[81], 0);
  EXPECT_EQ(calls[1].bytes[81], 1);
}

// Drives the dialog while its modal show runs: reads the frame, then
// changes the quantity and presses the confirm button.
class ModifyDriver final : public VLForm {
 public:
  ModifyDriver() : VLForm(nullptr) {}
  std::wstring title;
  int w = 0, h = 0, x = 0, y = 0;
  int seen = 0;
  void OnUserMsg(unsigned int, std::uint64_t, std::uint64_t) override {
    TModifyBase* dialog = tradeviews::ShownModifyDialog();
    auto* frame = static_cast<korvane::IBaseFrm*>(tradeviews::GetDataView().popup);
    if (dialog == nullptr || frame == nullptr) return;
    ++seen;
    if (auto* base = dynamic_cast<funcpanels::BaseFrame*>(frame)) title = base->Bar()->Title();
    frame->GetSize(&w, &h);
    frame->GetPos(&x, &y);
    dialog->SetQuantityText(L"1");
    dialog->OnButton(dialog->ConfirmButton());
  }
};

TEST_F(ModifyDialogsTest, TheDialogShowsModallyCentredOnItsListAndEndsWithItsButton) {
  Start();
  auto* list = new VCBaseCtrl();
  list->SetPos(200, 100);
  list->SetSize(600, 400);
  mainForm_->AddInline(list);
  auto* driver = new ModifyDriver();
  driver->PostUserMsg(1500, 0, 0);
  const korvane::TOrderData row = ModifyRow(3, 0, 250);
  link_.ClearTableCalls();
  tradeviews::ShowModifyOrder(reinterpret_cast<const std::uint8_t*>(&row), list);
  EXPECT_EQ(driver->seen, 1);
  EXPECT_EQ(driver->title, L"#734");
  EXPECT_EQ(driver->w, 260);
  EXPECT_EQ(driver->h, 185);
  int fx = 0, fy = 0;
  mainForm_->GetPos(fx, fy);
  EXPECT_EQ(driver->x, fx + 200 + (600 - 260) / 2);
  EXPECT_EQ(driver->y, fy + 100 + (400 - 185) / 2);
  EXPECT_EQ(tradeviews::ShownModifyDialog(), nullptr);
  EXPECT_EQ(tradeviews::GetDataView().popup, nullptr);
  EXPECT_EQ(Sent("ModifyConditionOrder").size(), 1u);
  tradeviews::ShowModifyOrder(nullptr, list);  // nothing selected: nothing opens
  driver->Close();
  Pump();
}

}  // namespace
}  // namespace tvtest
