// The stop-loss-on-open window's inputs: the loss and profit hints, the
// trailing stop's distance, the wheel over the spin edits, the default
// prices that a direction click and an entered field take, and a language
// text that asks for more than it is given.
#include "StopOpenFixture.h"
#include "TableLangPack.h"

namespace autoorder_stopopen_test {
namespace {

using AutoOrderStopOpenHints = StopOpenFixture;
using AutoOrderStopOpenInputs = StopOpenFixture;

// Direction, kind, price, stop, quantity on the copper contract
// (multiplier 10, no decimals): the hint shown and its two values.
TEST_F(AutoOrderStopOpenHints, HintsShowTheDistanceAndTheAmountOfTheStop) {
  struct Case {
    bool buy;
    int kind;
    const wchar_t *price, *stop, *qty;
    bool loss;  // which hint shows
    const wchar_t *distance, *amount;  // empty: the hint is empty
  } const cases[] = {
      {true, 0, L"100", L"98", L"2", true, L"2", L"40"},
      {true, 0, L"100", L"101", L"2", true, L"", L""},  // the stop is above: no loss
      {false, 0, L"100", L"103", L"1", true, L"3", L"30"},
      {false, 2, L"100", L"95", L"1", false, L"5", L"50"},
      {false, 3, L"100", L"95", L"1", false, L"5", L"50"},
      {true, 2, L"100", L"110", L"3", false, L"10", L"300"},
      {true, 2, L"100", L"90", L"3", false, L"", L""},
      {true, 0, L"100", L"0", L"2", true, L"", L""},
      {true, 0, L"100", L"98", L"abc", true, L"", L""},  // no number: 0 lots
  };
  for (const Case& c : cases) {
    Open();
    open->ClickDirection(c.buy);
    PickKind(c.kind);
    TypePrice(c.price);
    TypeQty(c.qty);
    TypeStop(c.stop);
    const std::wstring expected =
        *c.distance == 0 ? L"" : Formatted(c.loss ? 57 : 58, {c.distance, c.amount});
    EXPECT_EQ(Hint(c.loss), expected) << c.buy << c.kind << " " << c.price << " " << c.stop;
    EXPECT_EQ(Hint(!c.loss), L"") << c.kind;
    EXPECT_EQ(open->Ui().lossHint->IsShow() != 0, c.loss);
    EXPECT_EQ(open->Ui().profitHint->IsShow() != 0, !c.loss);
    delete open;
    open = nullptr;
  }
}

TEST_F(AutoOrderStopOpenHints, TheTrailingStopIsADistanceOfNoHint) {
  Open();
  Push(Record6502(kCu, 3500, 3490, 3510));
  TypePrice(L"3510");
  TypeStop(L"3400");
  EXPECT_NE(Hint(true), L"");
  PickKind(1);
  EXPECT_EQ(EditText(open->Stop().Decimal()), L"0");
  EXPECT_EQ(Hint(true), L"");
  EXPECT_EQ(Hint(false), L"");
  TypeStop(L"50");
  EXPECT_EQ(Hint(true), L"");  // a distance gives no amount
  open->OnEditFocus(open->Stop().Decimal());
  EXPECT_EQ(EditText(open->Stop().Decimal()), L"0");  // every time it is entered
  // Back on the stop-loss: the empty stop takes the last price.
  PickKind(0);
  EXPECT_EQ(EditText(open->Stop().Decimal()), L"3500");
  EXPECT_EQ(Hint(true), Formatted(57, {L"10", L"100"}));
}

TEST_F(AutoOrderStopOpenInputs, TheWheelStepsByOneLotOrOneTickAndStopsAtTheBottom) {
  Open(kIf);
  open->OnEditWheel(open->Ui().qty, 0, -120);
  EXPECT_EQ(EditText(open->Ui().qty), L"1");
  open->OnEditWheel(open->Ui().qty, 0, 120);
  open->OnEditWheel(open->Ui().qty, 0, 1);  // the spin's up arrow
  EXPECT_EQ(EditText(open->Ui().qty), L"3");
  TypeQty(L"abc");
  open->OnEditWheel(open->Ui().qty, 0, 0);  // the down arrow from no number
  EXPECT_EQ(EditText(open->Ui().qty), L"1");
  TypePrice(L"0.2");
  open->OnEditWheel(open->Price().Decimal(), 0, -120);
  EXPECT_EQ(EditText(open->Price().Decimal()), L"0.0");
  open->OnEditWheel(open->Price().Decimal(), 0, -120);
  EXPECT_EQ(EditText(open->Price().Decimal()), L"0.0");
  // An empty stop starts from the last price.
  Push(Record6502(kIf, 50.2, 50, 50.4));
  open->OnEditWheel(open->Stop().Decimal(), 0, 120);
  EXPECT_EQ(EditText(open->Stop().Decimal()), L"50.4");
  // A trailing distance starts from its own value.
  PickKind(1);
  open->OnEditWheel(open->Stop().Decimal(), 0, 120);
  EXPECT_EQ(EditText(open->Stop().Decimal()), L"0.2");
}

TEST_F(AutoOrderStopOpenInputs, ASideClickReplacesATypedPriceByTheSidesValidDefault) {
  Open(kIf);
  Push(Record6502(kIf, 3500.2, 3500, 3500.4));
  EXPECT_EQ(EditText(open->Price().Decimal()), L"3500.4");
  TypePrice(L"3490");
  open->ClickDirection(false);
  EXPECT_FALSE(open->Buy());
  EXPECT_EQ(EditText(open->Price().Decimal()), L"3500.0");
  wchar_t send[64] = {};
  open->Ui().send->GetText(send, 64);
  EXPECT_EQ(std::wstring(send), Text(53));
  // No valid buy price: a typed price stays.
  Push(Record6502(kIf, 3500.2, 3500, 0));
  TypePrice(L"3490");
  open->ClickDirection(true);
  EXPECT_EQ(EditText(open->Price().Decimal()), L"3490");
  open->Ui().send->GetText(send, 64);
  EXPECT_EQ(std::wstring(send), Text(51));
}

TEST_F(AutoOrderStopOpenInputs, EnteringAnEmptyFieldTakesItsDefaultOnceALastPriceCame) {
  Open(kIf);
  open->OnEditFocus(open->Price().Decimal());
  open->OnEditFocus(open->Stop().Decimal());
  EXPECT_EQ(EditText(open->Price().Decimal()), L"");  // no last price yet
  EXPECT_EQ(EditText(open->Stop().Decimal()), L"");
  korvane::TPositionPrices unset = Record6502(kIf, 3500.2, 3500, 0);
  unset.BuyPrice = {0, 3500.4};  // the buy slot's flag unset: its value still counts here
  Push(unset);
  EXPECT_EQ(EditText(open->Price().Decimal()), L"");  // a push fills only from a set slot
  open->OnEditFocus(open->Price().Decimal());
  EXPECT_EQ(EditText(open->Price().Decimal()), L"3500.4");
  open->OnEditFocus(open->Stop().Decimal());
  EXPECT_EQ(EditText(open->Stop().Decimal()), L"3500.2");
  TypeStop(L"3490");
  open->OnEditFocus(open->Stop().Decimal());
  EXPECT_EQ(EditText(open->Stop().Decimal()), L"3490");
  // The fraction edits' inner fields.
  open->SetOrderData(Record(user, kQuarter));
  Push(Record6502(kQuarter, 3.5, 3.25, 3.75));
  open->Price().Fraction()->SetValue(0);
  open->OnEditFocus(open->Price().Fraction()->IntegerField());
  EXPECT_DOUBLE_EQ(open->Price().Fraction()->GetValue(), 3.75);
  open->OnEditFocus(open->Stop().Fraction()->NumeratorField());
  EXPECT_DOUBLE_EQ(open->Stop().Fraction()->GetValue(), 3.5);
}

// A language file's text 57 with three conversions for its two values.
class StopOpenOddTexts final : public ILangPack {
 public:
  explicit StopOpenOddTexts(ILangPack* real) : real_(real) {}
  bool SetModule(const wchar_t* section) override { return real_->SetModule(section); }
  int GetLangId() override { return real_->GetLangId(); }
  int GetLangType() override { return real_->GetLangType(); }
  const wchar_t* GetLangName() override { return real_->GetLangName(); }
  const wchar_t* GetString(int id, int type) override { return id == 57 ? L"%s|%s|%s" : real_->GetString(id, type); }
  int LangIdToType(int id) override { return real_->LangIdToType(id); }
  int LangTypeToId(int type) override { return real_->LangTypeToId(type); }

 private:
  ILangPack* real_;
};

TEST_F(AutoOrderStopOpenHints, ALanguageTextAskingForMoreShowsItsExtraConversionAsText) {
  StopOpenOddTexts odd(lang.get());
  autoorder::SetLangPack(&odd);
  Open();
  TypePrice(L"100");
  TypeQty(L"2");
  TypeStop(L"98");
  EXPECT_EQ(Hint(true), L"2|40|%s");
  autoorder::SetLangPack(lang.get());
}

}  // namespace
}  // namespace autoorder_stopopen_test
