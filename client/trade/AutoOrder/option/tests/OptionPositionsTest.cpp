// The option panel's positions of the series (merged from ClientLink's
// reader thread, read by other plug-ins through the plug-in object), the
// position synchronisation with the quote board, the summary line and the
// stock lock dialog.
#include <atomic>
#include <mutex>
#include <thread>

#include "AutoOrder.h"
#include "CStockLock.h"
#include "ModalSteps.h"
#include "OptionPanelFixture.h"
#include "../../spreadoptions/tests/SpreadOptionsFixture.h"
#include "korvane/PipeRecords.h"

namespace autoorder_option_test {
namespace {

using autoorder::OptionListInfo;
using korvane::TOptionLegPosition;
using korvane::TPositionData;

// The record starts zeroed, so fields not set here are 0, and snprintf cuts a long text and still
// ends it. Kind 'T' marks a total and 'D' a detail record.
TPositionData PositionRow(const char* user, const char* contract, char direct, char hedge, int qty, char kind = 'T') {
  TPositionData r{};
  std::snprintf(r.UserNo, sizeof r.UserNo, "%s", user);
  std::snprintf(r.Sign, sizeof r.Sign, "S1");
  std::snprintf(r.ContractNo, sizeof r.ContractNo, "%s", contract);
  r.Direct = direct;
  r.Hedge = hedge;
  r.PositionQty = qty;
  r.PositionType = kind;
  return r;
}

// The summary text `number` filled as the panel fills it.
std::wstring SummaryWant(unsigned number, std::initializer_list<korvane::common::FormatArg> args) {
  std::wstring text = korvane::common::FormatChecked(autoorder::GetLangText(number), args);
  // The panel's text is limited to 260 characters, so the expected text is cut the same way before
  // the two are compared.
  if (text.size() > 260) text.resize(260);
  return text;
}

// What the plug-in's listener was told, from whichever thread told it.
class SeriesListener final : public korvane::IOptionLegListener {
 public:
  void OnOptionLegs(const void* record) override {
    std::lock_guard<std::mutex> guard(lock_);
    // The text is copied at once, because the record belongs to the caller. A null is recorded as
    // a visible word, since a string can't be built from a null pointer.
    told_.push_back(record != nullptr ? static_cast<const char*>(record) : "(null)");
  }
  std::vector<std::string> Told() {
    // The list is returned as a copy made under the lock, so a test can compare it while another
    // thread is still adding to it.
    std::lock_guard<std::mutex> guard(lock_);
    return told_;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    told_.clear();
  }

 private:
  std::mutex lock_;
  std::vector<std::string> told_;
};

class PositionsFixture : public OptionPanelFixture {
 protected:
  void SetUp() override {
    OptionPanelFixture::SetUp();
    api = autoorder::AutoOrderApi();
    api->SetOptionListener(&listener);
  }
  void TearDown() override {
    // The listener is a member of this fixture and dies with it, so the plug-in must let go of it
    // before the rest is taken down.
    api->SetOptionListener(nullptr);
    OptionPanelFixture::TearDown();
  }
  // The panel for 10001 (and 10002) on the soybean-meal series, in the
  // plug-in's option panel slot.
  void MakeOnSeries() {
    LogIn("10001");
    LogIn("10002");
    Make();
    // The plug-in object finds the panel through this slot. Without it the position calls answer 0
    // even though the panel exists.
    autoorder::SetSlot(autoorder::Window::kOptionPanel, static_cast<autoorder::PanelRole*>(panel));
    FromQuoteBoard("OptionSeries", kMSeries);
    // Dropped last, so that a test sees only what its own pushes caused and not the notices from
    // the setup.
    listener.Clear();
  }
  // The id tells the panel what the rows are: 0 is an unasked push, and another value is the
  // answer to the query with that number.
  void Push(std::vector<TPositionData> rows, std::uint32_t id) {
    link.PushSwtTrade([&](korvane::ISwtTradeSpi* spi) {
      spi->OnPosition(rows.data(), std::uint16_t(rows.size()), id, true);
    });
  }
  std::vector<TOptionLegPosition> Slot19(int capacity) {
    // The buffer has at least one element so that its pointer is not null at capacity 0. The call
    // still gets the real capacity, and the result is cut to the count it returned.
    std::vector<TOptionLegPosition> out(std::size_t(std::max(capacity, 1)));
    out.resize(std::size_t(api->GetOptionLegs(out.data(), capacity)));
    return out;
  }

  korvane::IAutoOrderAPI* api = nullptr;
  SeriesListener listener;
};

class AutoOrderOptionPositions : public PositionsFixture {};

TEST_F(AutoOrderOptionPositions, TotalsOfTheAccountAndSeriesMergeIntoOneRecordPerContract) {
  MakeOnSeries();
  // Direction and hedge select the quantity: bought 'T' is QtyA, sold 'T' QtyB, bought 'B' QtyC
  // and sold 'B' QtyD. These two records therefore give one entry with 2, 0, 0, 1.
  Push({PositionRow("10001", kMCall, 'B', 'T', 2), PositionRow("10001", kMCall, 'S', 'B', 1)},
       panel->PositionQueryId());
  ASSERT_EQ(api->GetOptionLegCount(), 1);
  std::vector<TOptionLegPosition> got = Slot19(4);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_STREQ(got[0].UserNo, "10001");
  EXPECT_STREQ(got[0].Sign, "S1");
  EXPECT_STREQ(got[0].ContractNo, kMCall);
  EXPECT_EQ(got[0].Reserved143, 0);
  EXPECT_EQ((std::vector<int>{got[0].QtyA, got[0].QtyB, got[0].QtyC, got[0].QtyD}), (std::vector<int>{2, 0, 0, 1}));
  // One notice for the call, although it carried two records. It names the series, and the
  // listener is expected to fetch the positions itself.
  EXPECT_EQ(listener.Told(), (std::vector<std::string>{kMSeries}));

  // Pushes of another account or series, and answers to another request,
  // change nothing and tell nobody.
  listener.Clear();
  // Each of the three pushes is wrong in one respect only: the account, the series, or the request
  // number. A filter that dropped one of these tests would let a 7 through.
  Push({PositionRow("10002", kMCall, 'B', 'T', 7)}, 0);
  Push({PositionRow("10001", kSrCall, 'B', 'T', 7)}, 0);
  Push({PositionRow("10001", kMPut, 'B', 'T', 7)}, panel->PositionQueryId() + 100);
  EXPECT_EQ(api->GetOptionLegCount(), 1);
  EXPECT_EQ(Slot19(1)[0].QtyA, 2);
  EXPECT_TRUE(listener.Told().empty());

  // A push replaces one quantity; all four 0 removes the entry, still told.
  Push({PositionRow("10001", kMCall, 'B', 'T', 0)}, 0);
  // QtyA is now 0 but QtyD still holds 1, so the entry has to stay until the next push clears that
  // one too.
  EXPECT_EQ(Slot19(1)[0].QtyD, 1);
  Push({PositionRow("10001", kMCall, 'S', 'B', 0)}, 0);
  EXPECT_EQ(api->GetOptionLegCount(), 0);
  EXPECT_EQ(listener.Told(), (std::vector<std::string>{kMSeries, kMSeries}));
}

TEST_F(AutoOrderOptionPositions, ARecordThatIsNoTotalEndsTheCallUntold) {
  MakeOnSeries();
  // The third record is a detail, and the call ends there. The first two are already merged and
  // stay, the 5 of the fourth is never read, and the notice at the end of the call is skipped.
  Push({PositionRow("10001", kMCall, 'B', 'T', 2), PositionRow("10001", kMPut, 'S', 'T', 3),
        PositionRow("10001", kMPut, 'B', 'T', 4, 'D'), PositionRow("10001", kMPut, 'B', 'B', 5)},
       0);
  const auto kept = panel->Positions();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept.at(kMCall).QtyA, 2);
  EXPECT_EQ(kept.at(kMPut).QtyB, 3);
  EXPECT_EQ(kept.at(kMPut).QtyC, 0) << "nothing after the detail";
  EXPECT_TRUE(listener.Told().empty());
  // Another hedge value adds an entry of zeros.
  const std::string other = std::string(kMSeries) + "C3100";
  // Hedge 'X' belongs to none of the four quantities. The entry is still created, the 9 goes
  // nowhere, and the listener is told as for any completed call.
  Push({PositionRow("10001", other.c_str(), 'B', 'X', 9)}, 0);
  ASSERT_EQ(panel->Positions().size(), 3u);
  EXPECT_EQ(panel->Positions().at(other).QtyA, 0);
  EXPECT_EQ(listener.Told().size(), 1u);
}

TEST_F(AutoOrderOptionPositions, ASeriesChangeEmptiesTheMapBeforeTheAnswer) {
  MakeOnSeries();
  Push({PositionRow("10001", kMCall, 'B', 'T', 2)}, 0);
  ASSERT_EQ(api->GetOptionLegCount(), 1);
  FromQuoteBoard("OptionSeries", kSrSeries);
  // No answer for the new series has been pushed yet. The old series' positions must be gone
  // already, or another plug-in could read them as belonging to the new one.
  EXPECT_EQ(api->GetOptionLegCount(), 0);
  EXPECT_EQ(Calls("QryPosition").back(), "10001|S1|ZCE|O|SR|401");
  // The account change of a futures option empties it too.
  Push({PositionRow("10001", kSrCall, 'B', 'T', 2)}, 0);
  ASSERT_EQ(api->GetOptionLegCount(), 1);
  panel->Ui().account->SetCurSel(1);
  vorntest::RunUntilIdle();
  EXPECT_EQ(api->GetOptionLegCount(), 0);
  // This push would have counted a moment ago. After the switch to 10002 it belongs to an account
  // no longer shown and must not refill the emptied map.
  Push({PositionRow("10001", kSrCall, 'B', 'T', 2)}, 0);
  EXPECT_EQ(api->GetOptionLegCount(), 0) << "the old account's push";
  Push({PositionRow("10002", kSrCall, 'B', 'T', 2)}, 0);
  EXPECT_EQ(api->GetOptionLegCount(), 1);
}

TEST_F(AutoOrderOptionPositions, Slot19CopiesInContractOrderUpToTheCapacity) {
  MakeOnSeries();
  // Pushed with the put first on purpose: the copy is ordered by contract text, where C3000 comes
  // before P3000, so the order of arrival must not show.
  Push({PositionRow("10001", kMPut, 'S', 'T', 3), PositionRow("10001", kMCall, 'B', 'T', 2)}, 0);
  std::vector<TOptionLegPosition> first = Slot19(1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_STREQ(first[0].ContractNo, kMCall);
  EXPECT_EQ(Slot19(8).size(), 2u);
  // A null buffer gives 0 whatever capacity is claimed, and capacity 0 copies nothing, so a caller
  // may trust the returned count as the number of filled records.
  EXPECT_EQ(api->GetOptionLegs(nullptr, 8), 0);
  EXPECT_EQ(Slot19(0).size(), 0u);
  // Without a panel the plug-in answers 0.
  autoorder::SetSlot(autoorder::Window::kOptionPanel, nullptr);
  EXPECT_EQ(api->GetOptionLegCount(), 0);
  EXPECT_EQ(Slot19(8).size(), 0u);
}

TEST_F(AutoOrderOptionPositions, SlotsReadFromAnotherThreadDuringPushes) {
  MakeOnSeries();
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    TOptionLegPosition out[4];
    while (!done) {
      // Count and copy are two separate calls, and a push may fall between them, so their results
      // need not agree. The loop checks just that neither is negative.
      const int n = api->GetOptionLegCount();
      const int copied = api->GetOptionLegs(out, 4);
      if (n >= 0 && copied >= 0) ++reads;
    }
  });
  // At i = 3, 6, 9 and so on the call's only quantity becomes 0, so its entry is removed and comes
  // back in the next pass. The reader thus meets a map that grows and shrinks, not just changing
  // numbers.
  for (int i = 1; i <= 50; ++i)
    Push({PositionRow("10001", kMCall, 'B', 'T', i % 3), PositionRow("10001", kMPut, 'S', 'B', i)}, 0);
  // Must be set before the join, since the reader loops until it sees the flag.
  done = true;
  reader.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(panel->Positions().at(kMPut).QtyD, 50);
}

class AutoOrderOptionPosSync : public PositionsFixture {};

TEST_F(AutoOrderOptionPosSync, MoreThanEightItemsAskAndTheFirstButtonSendsEight) {
  MakeOnSeries();
  std::vector<TPositionData> rows;
  // Five contracts, four of them held on both sides, give 5 + 4 = 9 items, one more than a message
  // carries.
  for (int i = 0; i < 5; ++i) {
    const std::string contract = std::string(kMSeries) + "C30" + std::to_string(i) + "0";
    rows.push_back(PositionRow("10001", contract.c_str(), 'B', 'T', i + 1));
    if (i < 4) rows.push_back(PositionRow("10001", contract.c_str(), 'S', 'B', 1));
  }
  Push(rows, 0);
  // The question is answered with the second button first, to show that nothing is sent then, and
  // with the first button in the next try.
  funcs.ScriptBoxAnswer(1);
  Heard().clear();
  panel->SendPositionSync();
  EXPECT_TRUE(Commands("OptionSync").empty()) << "any other answer sends nothing";
  EXPECT_EQ(funcs.BoxTexts().back(), Text(283));
  EXPECT_EQ(funcs.BoxStyles().back(), 2);
  funcs.ScriptBoxAnswer(0);
  panel->SendPositionSync();
  const std::vector<std::string> sent = Commands("OptionSync");
  ASSERT_EQ(sent.size(), 1u);
  const std::string type = std::to_string(panel->GetPriceType());
  // The items follow contract order with the buy before the sell, so C3000 to C3030 fill the eight
  // places and the single item of C3040 is left out. The price is sent as 0.
  std::string want = "PosSync&8;";
  for (int i = 0; i < 4; ++i) {
    const std::string c = std::string(kMSeries) + "C30" + std::to_string(i) + "0";
    want += "Y&" + c + "&B&" + std::to_string(i + 1) + "&" + type + "&0;Y&" + c + "&S&1&" + type + "&0;";
  }
  EXPECT_EQ(sent[0], want);
}

TEST_F(AutoOrderOptionPosSync, NoPositionSendsACountOfZero) {
  MakeOnSeries();
  Heard().clear();
  panel->SendPositionSync();
  // A message with a count of 0 still goes out, so the quote board learns that there is no
  // position instead of hearing nothing.
  EXPECT_EQ(Commands("OptionSync"), (std::vector<std::string>{"PosSync&0;"}));
  EXPECT_TRUE(funcs.BoxTexts().empty());
}

TEST_F(AutoOrderOptionPosSync, TheQuoteBoardsAnswerDuringTheSendTakesTheQuantities) {
  MakeOnSeries();
  FromQuoteBoard("OptionOrder", Strategy(16, {{kMCall, 'B'}}));
  // Both hedge kinds of one side are added for the row's quantity: 2 + 3 = 5 for the bought call.
  // The sold put has a single kind and gives 4.
  Push({PositionRow("10001", kMCall, 'B', 'T', 2), PositionRow("10001", kMCall, 'B', 'B', 3),
        PositionRow("10001", kMPut, 'S', 'T', 4)},
       0);
  Answering() = [&](const BusMessage& m) {
    if (m.text.rfind("PosSync&", 0) != 0) return;
    // The strategy comes back inside the panel's own send. That is what marks it as the answer to
    // the position message and lets its legs take the position quantities.
    busShell.bus.Send(0, &quoteBoard, "QuoteFrames", "OptionOrder",
                      Strategy(16, {{kMCall, 'B'}, {kMPut, 'S'}}).c_str());
  };
  OptionListInfo* before = Rows()[0];
  panel->SendPositionSync();
  // Removed before the loop runs, so that no later message is answered again.
  Answering() = nullptr;
  vorntest::RunUntilIdle();
  ASSERT_EQ(Rows().size(), 2u);
  EXPECT_NE(Rows()[0], before) << "the answer's legs are new rows";
  EXPECT_EQ(Rows()[0]->QtyText(), L"5");
  EXPECT_EQ(Rows()[1]->QtyText(), L"4");
  // Outside the send a strategy keeps the rows' own quantities.
  FromQuoteBoard("OptionOrder", Strategy(16, {{kMPut, 'B'}}));
  // The position of 4 is still held, but this strategy comes outside a send, so its new row must
  // not pick that quantity up.
  EXPECT_NE(Rows()[0]->QtyText(), L"4");
}

// ---- The summary line ----

class AutoOrderOptionSummary : public OptionPanelFixture {
 protected:
  static constexpr const char* kFuture = "DCE|F|M|2309";
  void SetUp() override {
    OptionPanelFixture::SetUp();
    link.SetSeriesTerms(kMSeries, kFuture, 30);
    // With the underlying at 100 a strike of 110 is a call out of the money and one of 90 a call
    // in the money, so both branches of the margin can be reached.
    for (const char* c : {"DCE|O|M|2309C110", "DCE|O|M|2309C90"}) {
      link.AddContract(c);
      link.SetContractTexts(c, std::string("M ") + c, c);
    }
    LogIn();
    Make();
  }
  // One leg row with its typed price, quantity and open/close choice.
  struct LegSetup {
    const char* contract;
    char direct;
    const wchar_t* price;
    const wchar_t* qty;
    int offset;  // 0 open, 1 close
    double slot4;
  };
  void Legs(std::initializer_list<LegSetup> legs) {
    // Formatting an empty list gives just the head of the strategy message. The legs are appended
    // below in the same "contract&direction;" form.
    std::initializer_list<std::pair<const char*, char>> none{};
    std::string text = Strategy(16, none);
    for (const LegSetup& l : legs) text += std::string(l.contract) + "&" + l.direct + ";";
    FromQuoteBoard("OptionOrder", text);
    std::size_t i = 0;
    for (const LegSetup& l : legs) {
      OptionListInfo* row = Rows()[i++];
      // Type 0 comes first, so that the typed price counts and the values pushed at the end of the
      // pass don't replace it.
      row->PriceTypeList()->SetCurSel(0);
      row->PriceEdit()->SetText(l.price, true);
      row->QtyEdit()->SetText(l.qty, true);
      row->SetOffsetIndex(l.offset);
      Values(l.contract, {{4, l.slot4}});
    }
  }
  void Underlying(double margin, double price) {
    korvane::TUnderlyingValueRecord u{};
    std::snprintf(u.ContractNo, sizeof u.ContractNo, "%s", kFuture);
    u.Margin = margin;
    u.Price = price;
    // The option record is null and only the underlying's is given, which the panel has to accept
    // as a message of its own.
    link.PushCommonUI([&](korvane::ICommonUISpi* spi) { spi->OnCommonNtf6542(nullptr, &u); });
    vorntest::RunUntilIdle();
  }
};

TEST_F(AutoOrderOptionSummary, PremiumsMarginAndTheTextChosen) {
  // The multiplier is 10, so 10 * 2 * 10 = 200 is paid and 5 * 2 * 10 = 100 received; `first` is
  // the difference without its sign. Text 1927 stands for more paid, 1928 for more received and
  // 1929 for equal.
  struct Case {
    const char* name;
    std::vector<LegSetup> legs;
    double A, S;
    unsigned text;
    double first, paid, received, margin;
  } cases[] = {
      {"one bought call", {{kMCall, 'B', L"10", L"2", 0, 0}}, 2000, 100, 1927, 200, 200, 0, 0},
      {"a sold opening call out of the money",
       {{"DCE|O|M|2309C110", 'S', L"5", L"2", 0, 5}}, 2000, 100, 1928, 100, 0, 100, 4000},
      {"in the money", {{"DCE|O|M|2309C90", 'S', L"5", L"2", 0, 5}}, 2000, 100, 1928, 100, 0, 100, 4100},
      {"a closing leg", {{"DCE|O|M|2309C110", 'S', L"5", L"2", 1, 5}}, 2000, 100, 1928, 100, 0, 100, 0},
      {"no underlying margin", {{"DCE|O|M|2309C110", 'S', L"5", L"2", 0, 5}}, 0, 100, 1928, 100, 0, 100, 0},
      {"equal premiums",
       {{kMCall, 'B', L"10", L"2", 0, 0}, {kMPut, 'S', L"10", L"2", 1, 0}}, 2000, 100, 1929, 0, 200, 200, 0},
  };
  // In the money the margin is 2 * (2000 + 5 * 10) = 4100. Out of the money half of (110 - 100) *
  // 10 comes off per lot, so 2 * (2000 + 50 - 50) = 4000. A closing leg needs none, and without an
  // underlying margin the result is 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Underlying(c.A, c.S);
    // Legs takes an initializer list, which can't be made from a vector at run time, so the two
    // sizes in use are written out.
    if (c.legs.size() == 1) Legs({c.legs[0]});
    else Legs({c.legs[0], c.legs[1]});
    panel->UpdateSummary();
    EXPECT_EQ(panel->SummaryText(), SummaryWant(c.text, {c.first, c.paid, c.received, c.margin, 0.0, 0.0, 0.0, 0.0}));
  }
}

TEST_F(AutoOrderOptionSummary, AWordingWithOtherConversionsShowsAsText) {
  Underlying(2000, 100);
  Legs({{"DCE|O|M|2309C110", 'S', L"5", L"2", 0, 5}});
  autoorder_spread_options_test::OverridingLangPack odd(lang.get());
  // The summary passes numbers, which %s does not fit. The wording must then appear unformatted,
  // as reading a number as a text pointer would crash.
  odd.texts[1928] = L"%s%s";
  autoorder::SetLangPack(&odd);
  panel->UpdateSummary();
  // Put back before the check, because the overriding pack is a local object and must not stay
  // installed after this test ends.
  autoorder::SetLangPack(lang.get());
  EXPECT_EQ(panel->SummaryText(), L"%s%s");
}

// ---- Stock options: the locked-stock record and the lock dialog ----

inline constexpr char kEtfSeries[] = "SSE|O|510050|2309";
inline constexpr char kEtfCall[] = "SSE|O|510050|2309C2500";
inline constexpr char kEtf[] = "SSE|T|510050";

class StockLockFixture : public OptionPanelFixture {
 protected:
  void SetUp() override {
    OptionPanelFixture::SetUp();
    AddOptions("SSE|O|510050", 4, 0.0001, 'N', {kEtfCall}, "50ETF");
    link.AddSeries(kEtfSeries, "SSE|O|510050");
    link.SetSeriesTerms(kEtfSeries, kEtf, 30);
  }
  void MakeOnEtf() {
    LogIn("10001");
    LogIn("10002");
    Make();
    // A sold call on the ETF gives the panel a stock as its underlying, which is the condition for
    // the lock button and the lock query.
    FromQuoteBoard("OptionOrder", Strategy(16, {{kEtfCall, 'S'}}));
  }
  void PushLock(const char* user, const char* contract, int lockable, int unlockable) {
    korvane::TTrade3196Data r{};
    std::snprintf(r.UserNo, sizeof r.UserNo, "%s", user);
    std::snprintf(r.ContractNo, sizeof r.ContractNo, "%s", contract);
    r.Values[0] = lockable;
    r.Values[1] = unlockable;
    // A marker that the summary never shows. Reading it back from the panel proves that the whole
    // record was kept.
    r.Values[2] = 7;
    link.PushTrade([&](korvane::IClientTradeSpi* spi) { spi->OnTrade3196(&r, 1, 1, true); });
    vorntest::RunUntilIdle();
  }
  // Opens the dialog, runs the steps inside its modal run.
  void InDialog(std::vector<std::function<void(autoorder::CStockLock*)>> steps) {
    // OpenStockLock does not return while the dialog is open, so the steps are handed to a driver
    // beforehand and run from inside the modal loop.
    autoorder_controls_test::ModalSteps driver(true);
    for (auto& step : steps) {
      driver.Then([step] {
        autoorder::CStockLock* dialog = autoorder::CStockLock::Running();
        ASSERT_NE(dialog, nullptr);
        step(dialog);
      });
    }
    panel->OpenStockLock();
    EXPECT_EQ(autoorder::CStockLock::Running(), nullptr);
    vorntest::RunUntilIdle();
  }
  std::vector<korvane::TOrderInsertExReq> LockOrders() { return Sent(); }
};

class AutoOrderOptionLockSummary : public StockLockFixture {};

TEST_F(AutoOrderOptionLockSummary, OnlyTheAccountsRecordOfTheUnderlyingNamesTheLockedStock) {
  MakeOnEtf();
  EXPECT_EQ(panel->Ui().stockLock->IsShow() != 0, true);
  EXPECT_EQ(Calls("QryTrade3196").back(), "10001|S1|SSE|T|510050");
  panel->UpdateSummary();
  const std::wstring plain = panel->SummaryText();
  EXPECT_EQ(plain, SummaryWant(1929, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0})) << "no premium yet";
  // The first record has the right stock and the wrong account, the second the right account and
  // the wrong stock. Either one alone must leave the text and the stored record untouched.
  PushLock("10002", kEtf, 10000, 300);
  PushLock("10001", "SSE|T|510300", 10000, 300);
  EXPECT_EQ(panel->SummaryText(), plain);
  EXPECT_EQ(panel->LockRecord().UserNo[0], '\0');
  PushLock("10001", kEtf, 10000, 300);
  EXPECT_EQ(panel->LockRecord().Values[2], 7) << "all 210 bytes kept";
  // Text 1835 puts the stock, the lockable and the unlockable quantity in front; the remaining
  // values are those of the ordinary summary.
  EXPECT_EQ(panel->SummaryText(),
            SummaryWant(1835, {L"SSE|T|510050", 10000, 300, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}));
}

TEST_F(AutoOrderOptionLockSummary, LockRecordsFromTheReaderThreadWhileTheSummaryIsComputed) {
  MakeOnEtf();
  std::atomic<bool> done{false};
  std::thread pusher([&] {
    for (int i = 1; i <= 200; ++i) {
      korvane::TTrade3196Data r{};
      std::snprintf(r.UserNo, sizeof r.UserNo, "10001");
      std::snprintf(r.ContractNo, sizeof r.ContractNo, "%s", kEtf);
      // Both values carry the pass number, so the final state can be told exactly: the last
      // record, 200, has to win over all earlier ones.
      r.Values[0] = i;
      r.Values[1] = i;
      link.PushTrade([&](korvane::IClientTradeSpi* spi) { spi->OnTrade3196(&r, 1, 0, true); });
    }
    done = true;
  });
  while (!done) {
    panel->UpdateSummary();
    vorntest::RunUntilIdle();
  }
  pusher.join();
  // The flag may be seen before the last record was worked off on this side, so the loop runs once
  // more after the join and before the checks.
  vorntest::RunUntilIdle();
  EXPECT_EQ(panel->LockRecord().Values[1], 200);
  EXPECT_EQ(panel->SummaryText(), SummaryWant(1835, {L"SSE|T|510050", 200, 200, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0}));
}

class AutoOrderStockLock : public StockLockFixture {};

TEST_F(AutoOrderStockLock, WithoutAnAccountNoticeBeforeTheDialogAndWithoutLegsNothing) {
  Make();
  panel->OpenStockLock();
  // The account is checked before the legs: there is no leg here either, yet the notice is the one
  // about the account.
  EXPECT_EQ(funcs.BoxTexts(), (std::vector<std::wstring>{Text(106)}));
  EXPECT_EQ(autoorder::CStockLock::Running(), nullptr);
  LogIn();
  // The login came after the panel was made, so the account list has to be filled again before the
  // panel can use it.
  panel->RefillAccounts();
  panel->OpenStockLock();
  EXPECT_EQ(funcs.BoxTexts().size(), 1u) << "no leg: nothing";
  EXPECT_EQ(autoorder::CStockLock::Running(), nullptr);
}

TEST_F(AutoOrderStockLock, LockAtZeroIsRefusedAndUnlockSendsTheOrder) {
  MakeOnEtf();
  InDialog({[&](autoorder::CStockLock* d) {
    EXPECT_EQ(std::wstring(d->Ui().stock->GetText()), L"SSE|T|510050");
    EXPECT_EQ(std::wstring(d->GetTitleCtrl()->GetTitle()), Text(913));
    // Zero is refused inside the dialog with the same text as a bad number of copies, and no order
    // is written.
    d->Ui().qty->SetText(L"0");
    d->OnButtonClick(d->Ui().lock);
  }});
  EXPECT_EQ(funcs.BoxTexts(), (std::vector<std::wstring>{Text(123)}));
  EXPECT_TRUE(Sent().empty());

  InDialog({[](autoorder::CStockLock* d) {
    d->Ui().qty->SetText(L"10000");
    EXPECT_EQ(d->Ui().qty->GetValue(), 10000) << "an ETF option's 10,000 shares can be typed";
    // The quantity is changed after the range check, so the 5 in the order proves that the button
    // reads the field at the moment of the click.
    d->Ui().qty->SetText(L"5");
    d->OnButtonClick(d->Ui().unlock);
  }});
  const std::vector<korvane::TOrderInsertExReq> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  const korvane::TOrderInsertReq& r = sent[0].Insert;
  // Unlocking is order type 'R' and locking 'Q', as the next test shows. Direction, open or close
  // and hedge have no meaning for either and go out as 'N'.
  EXPECT_EQ(r.OrderType, 'R');
  EXPECT_EQ(r.OrderQty, 5);
  EXPECT_STREQ(r.ContractNo, kEtf);
  EXPECT_STREQ(r.UserNo, "10001");
  EXPECT_STREQ(r.Sign, "S1");
  EXPECT_EQ(r.OrderWay, 'O');
  EXPECT_EQ((std::string{r.Direct, r.Offset, r.Hedge}), "NNN");
}

TEST_F(AutoOrderStockLock, ARefusedWriteGivesNotice76) {
  MakeOnEtf();
  link.FailOrderWrites(1);
  // The failure reaches the caller as a result other than 0 and the user as a notice whose title
  // carries the message and whose text is empty. The next call succeeds, so nothing of the failed
  // order lingers.
  EXPECT_NE(panel->SendStockLockOrder(10000, true), 0);
  EXPECT_EQ(funcs.BoxTitles().back(), Text(76));
  EXPECT_EQ(funcs.BoxTexts().back(), L"");
  EXPECT_EQ(panel->SendStockLockOrder(10000, true), 0);
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].Insert.OrderType, 'Q');
  EXPECT_EQ(Sent()[0].Insert.OrderQty, 10000);
}

}  // namespace
}  // namespace autoorder_option_test

namespace autoorder_option_test {
namespace {

// Pixels of a rectangle that differ from the colour at its top-left corner.
int Inked(VLForm* f, int x0, int y0, int x1, int y1) {
  // The rectangle's first pixel has to lie on plain background. If it fell on a letter, the
  // background would be counted as ink and an empty control would pass.
  const std::uint32_t ground = vorntest::Pixel(f, x0, y0);
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += vorntest::Pixel(f, x, y) != ground ? 1 : 0;
  return n;
}

class AutoOrderStockLockLooks : public StockLockFixture {};

TEST_F(AutoOrderStockLockLooks, TheDialogShowsTheStockTheQuantityAndBothButtons) {
  MakeOnEtf();
  PushLock("10001", kEtf, 10000, 300);
  form->Redraw();
  vorntest::RunUntilIdle();
  Shot(form, "panel");
  InDialog({[&](autoorder::CStockLock* d) {
    d->Ui().qty->SetText(L"10000");
    d->Redraw();
    vorntest::RunUntilIdle();
    Shot(d, "dialog");
    // The positions below are measured from under the title bar, so its 30 pixels are added when
    // the dialog has one.
    const int title = d->GetTitleCtrl() != nullptr ? 30 : 0;
    // Each rectangle lies a little inside its control, so that the frame is not counted and ink
    // means text.
    EXPECT_GT(Inked(d, 22, title + 52, 178, title + 73), 0) << "the stock text";
    EXPECT_GT(Inked(d, 22, title + 92, 78, title + 113), 0) << "the quantity label";
    EXPECT_GT(Inked(d, 32, title + 132, 88, title + 153), 0) << "Lock";
    EXPECT_GT(Inked(d, 112, title + 132, 168, title + 153), 0) << "Unlock";
    d->Close();
  }});
}

}  // namespace
}  // namespace autoorder_option_test
