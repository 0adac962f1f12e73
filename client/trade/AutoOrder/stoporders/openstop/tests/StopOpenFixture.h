// The stop-loss-on-open window's cases: the real window on the shown main
// form of the condition window's fixture (ClientLink's shared fake pushing
// from its own thread, FuncPanels' fake answering the message boxes,
// LangPack's real tables), with a few more contracts: an option, an index,
// a Hong Kong one, quarters, a commodity of no denominator and one the
// login's commodity list does not hold.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "ConditionWindowFixture.h"
#include "StopLossOpenWin.h"
#include "korvane/FuncPanelsApi.h"

namespace autoorder_stopopen_test {

using autoorder_condition_test::kCu;      // cover 'T', tick 10, multiplier 10
using autoorder_condition_test::kIf;      // cover 'C', tick 0.2, one decimal
using autoorder_condition_test::kSpread;  // a spread commodity
inline const char kOption[] = "SHFE|O|CU|2309C70000";
inline const char kIndex[] = "SSE|Z|000300|2309";
inline const char kHkex[] = "HKEX|F|HHI|2309";
inline const char kQuarter[] = "CBOT|F|ZC|2309";  // denominator 4
inline const char kAl[] = "SHFE|F|AL|2309";       // denominator 0, cover 'U'
inline const char kLoose[] = "DCE|F|M|2309";      // not in the login's commodity list

class StopOpenFixture : public autoorder_condition_test::ConditionWindowFixture {
 protected:
  void SetUp() override {
    ConditionWindowFixture::SetUp();
    AddFutures("SHFE|O|CU", 0, 10, 1, 'T', kOption, "CU option", "cu2309C70000");
    AddFutures("SSE|Z|000300", 2, 0.2, 1, 'N', kIndex, "CSI 300", "000300");
    AddFutures("HKEX|F|HHI", 0, 1, 1, 'N', kHkex, "HHI 2309", "HHI2309");
    AddFutures("CBOT|F|ZC", 2, 0.25, 4, 'N', kQuarter, "ZC 2309", "ZC2309");
    AddFutures("SHFE|F|AL", 0, 5, 0, 'U', kAl, "AL 2309", "al2309");
    link.AddCommodity("DCE|F|M", "DCE|F|M", 0);
    link.SetCommodityTerms("DCE|F|M", 0, 1, 0, 10, 1);
    link.SetCoverMode("DCE|F|M", 'C');
    link.AddContract(kLoose);
    link.SetContractTexts(kLoose, "M 2309", "m2309");
  }
  void TearDown() override {
    if (open != nullptr) {
      if (HasFailure()) Shot(open, "stopopen");
      delete open;
      open = nullptr;
      vorntest::RunUntilIdle();
    }
    ConditionWindowFixture::TearDown();
  }

 public:
  static korvane::TStopLossOpenRecord Record(const korvane::TAutoOrderUser& user, const char* contract) {
    korvane::TStopLossOpenRecord r{};
    r.User = user;
    std::strncpy(r.ContractNo, contract, sizeof r.ContractNo - 1);
    return r;
  }
  // The window as the plug-in makes it, shown (unless not) and given the
  // account and contract as operation 6 gives them.
  autoorder::StopLossOpenWin* Open(const char* contract = kCu, bool show = true) {
    open = new autoorder::StopLossOpenWin(form);
    open->SetSize(autoorder::kStopOpenWidth, autoorder::kStopOpenHeight);
    if (show) open->ShowWin();
    open->SetOrderData(Record(user, contract));
    vorntest::RunUntilIdle();
    return open;
  }
  // A record of the subscribed key with last, sell and buy prices (0:
  // the slot unset) and the two positions.
  korvane::TPositionPrices Record6502(const char* contract, double last, double sell, double buy,
                                      std::uint32_t longQty = 0, std::uint32_t shortQty = 0) const {
    korvane::TPositionPrices p{};
    std::strncpy(p.UserNo, user.UserNo, 20);
    std::strncpy(p.Sign, user.Sign, 20);
    std::strncpy(p.ContractNo, contract, 100);
    p.Hedge = 'T';
    auto put = [](korvane::TContractPriceSlot& slot, double v) { slot = {std::uint8_t(v != 0 ? 1 : 0), v}; };
    put(p.Price1, sell);
    put(p.Price2, buy);
    put(p.LastPrice, last);
    put(p.SellPrice, sell);
    put(p.BuyPrice, buy);
    p.LongQty = longQty;
    p.LongPrice = 3500.5;
    p.LongProfit = 120.25;
    p.ShortQty = shortQty;
    p.ShortPrice = 3600;
    p.ShortProfit = -40.5;
    return p;
  }
  // From the fake's push thread; then the UI thread's queue runs.
  void Push(const korvane::TPositionPrices& p) {
    link.PushCommonUI([&](korvane::ICommonUISpi* spi) { spi->OnCommonNtf6502(&p); });
    vorntest::RunUntilIdle();
  }
  // The window's text edits: a price field typed (the fraction edit's value
  // while that one shows), the quantity, the stop kind picked.
  void TypeInto(autoorder::PricePair& pair, const wchar_t* text) {
    if (pair.FractionShown()) pair.Fraction()->SetValue(std::wcstod(text, nullptr));
    else pair.Decimal()->SetText(text, true);
  }
  void TypePrice(const wchar_t* text) { TypeInto(open->Price(), text); }
  void TypeStop(const wchar_t* text) { TypeInto(open->Stop(), text); }
  void TypeQty(const wchar_t* text) { open->Ui().qty->SetText(text, true); }
  void PickKind(int index) {
    open->Ui().kind->SetCurSel(index);
    vorntest::RunUntilIdle();
  }
  static std::wstring EditText(const VCEdit* edit) { return autoorder::StopOpenEditText(edit); }
  std::wstring Hint(bool loss) const { return (loss ? open->Ui().lossHint : open->Ui().profitHint)->GetText(); }
  static std::wstring Formatted(unsigned text, std::initializer_list<korvane::common::FormatArg> args) {
    return korvane::common::FormatChecked(Text(text).c_str(), args);
  }

  autoorder::StopLossOpenWin* open = nullptr;
};

}  // namespace autoorder_stopopen_test
