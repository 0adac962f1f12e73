// The stock-option build's holdings and broker texts as the T2 link hands
// them over: answers packed with the T2 stand-in's packer go to
// OnReceivedBizMsg of an adapter without a connection, whose hub is a fake
// with one commodity record; every report is kept whole.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "CtpTestLoader.h"
#include "EtfBook.h"
#include "EtfMessages.h"
#include "EtfTrade.h"
#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "RawTradeSpiStubs.h"
#include "UfxRows.h"
#include "korvane/VornApi.h"

namespace {

using korvane::IRawTradeApi;
using gateway::copy_field;
using HoldingRow = std::vector<std::string>;

// One dataset to be packed: a row's values stand in the order of the names, so both lists must
// have the same length.
struct HoldingSet {
  std::vector<std::string> names;
  std::vector<HoldingRow> rows;
};

// Copies what the adapter reports into vectors, so that a test can look at it after the callback
// has returned. Some callbacks also write a word into a shared sequence, which lets a test check
// the order across two kinds of report.
class HoldingSpi : public korvane::stubs::IRawTradeSpiStub {
 public:
  void OnLogin(IRawTradeApi*, const korvane::TLogin*, int error) override { Add(&logins, error); }
  void OnError(IRawTradeApi*, const korvane::TErrorInfo* e) override { Add(&errors, *e); }
  void OnInitProgress(IRawTradeApi*, const korvane::TLogin*, int, int status) override { Add(&steps, status); }
  void OnPosition(IRawTradeApi*, const korvane::TPosition* p, int, char) override { Add(&positions, *p); }
  void OnHisPosition(IRawTradeApi*, const korvane::TPosition* p, int, char) override { Add(&queried, *p); }
  void OnPositionNotice(IRawTradeApi*, const korvane::TPositionPrice* n, int, char) override {
    Add(&notices, std::string(n->PositionNo));
    // Notices and closes share this list, because their separate vectors cannot show which came
    // first.
    Add(&order, std::string("notice"));
  }
  void OnCloseDetail(IRawTradeApi*, const korvane::TCloseDetail* c, int, char) override {
    Add(&closes, *c);
    Add(&order, std::string("close"));
  }
  void OnLockPosition(IRawTradeApi*, const void* r, int, char) override {
    korvane::TEvent88Record copy;
    // The record arrives as an untyped pointer and is copied bytewise into its type.
    std::memcpy(&copy, r, sizeof copy);
    Add(&locks, copy);
  }
  void OnCalcParam(IRawTradeApi*, const korvane::TCalcParam* p, int, char) override { Add(&rates, *p); }
  void OnExchangeState(IRawTradeApi*, const korvane::TExchangeState* s, int, char) override { Add(&states, *s); }
  void OnBill(IRawTradeApi*, const korvane::TBillHead* b, int) override {
    // The text follows directly behind the head and is measured by TextLength, so the string does
    // not depend on a closing zero byte.
    Add(&bills, std::string(reinterpret_cast<const char*>(b + 1), static_cast<size_t>(b->TextLength)));
  }
  void OnNotice(IRawTradeApi*, const korvane::TNotice* n, int, char) override {
    Add(&texts, *n);
    Add(&bodies, std::string(reinterpret_cast<const char*>(n + 1), static_cast<size_t>(n->TextLength)));
  }

  // Forgets the reports but leaves the adapter's own state alone. A vector added below has to be
  // cleared here as well, or reports from an earlier step would be counted again.
  void Reset() {
    std::lock_guard<std::mutex> g(lock_);
    logins.clear(), steps.clear(), errors.clear(), positions.clear(), queried.clear(), notices.clear();
    order.clear(), bills.clear(), bodies.clear(), closes.clear(), locks.clear(), rates.clear(), states.clear();
    texts.clear();
  }

  std::vector<int> logins, steps;
  std::vector<korvane::TErrorInfo> errors;
  // Filled by two callbacks: the first by OnPosition, the second by OnHisPosition.
  std::vector<korvane::TPosition> positions, queried;
  std::vector<std::string> notices, order, bills, bodies;
  std::vector<korvane::TCloseDetail> closes;
  std::vector<korvane::TEvent88Record> locks;
  std::vector<korvane::TCalcParam> rates;
  std::vector<korvane::TExchangeState> states;
  std::vector<korvane::TNotice> texts;

 private:
  template <class T>
  void Add(std::vector<T>* to, const T& v) {
    // The mutex is not recursive, so Add must not be called by code that already holds it.
    std::lock_guard<std::mutex> g(lock_);
    to->push_back(v);
  }
  std::mutex lock_;
};

// The hub's data with one commodity record (null when the test takes it away).
class HoldingData : public ctptest::HubOrderData {
 public:
  // The key is ignored, so options and futures get the same record and a test sets the size for
  // both in one place.
  const korvane::TCommodity* GetCommodity(const void*) override { return commodity; }
  korvane::TCommodity record{};
  // Points into the object itself, so a copy of this object would still refer to the record of the
  // first one.
  const korvane::TCommodity* commodity = &record;
};

// Opens the few inner parts of the adapter that the tests need: the stored login, the settle
// prices and the page cursors.
class HoldingAdapter : public ufxetf::EtfTrade {
 public:
  HoldingAdapter() : EtfTrade(ufxetf::TerminalIdentity{"203.0.113.7", "02-42-AC-11-00-02"}) {}
  void SetLogin(const korvane::TLogin& l) { store_login(l); }
  // The key is the hub's form of the code, with the month letter in the commodity, as in
  // "510050M2406C02400".
  void SetSettle(const std::string& key, double price) { settlePrices_[key] = price; }
  std::string Cursor(int which) const { return Paging(which); }
};

class EtfHoldings : public ::testing::Test {
 protected:
  // The library is loaded once for the suite; if that fails, the tests have nothing to pack their
  // answers with.
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(ufx::load_t2(std::string(T2_STANDIN_DIR) + "/", &error)) << error;
  }
  // Gives each test a fresh adapter with its hub, its spi and a stored login, but no connection.
  void SetUp() override {
    adapter_ = std::make_unique<HoldingAdapter>();
    adapter_->Init(&loader_);
    adapter_->SetSpi(&spi_);
    korvane::TLogin l{};
    copy_field(l.Sign, "etf");
    copy_field(l.UserNo, "20001");
    gateway::scramble(l.Password, "old12345");
    l.OpenCount = 1;
    // The hub keeps the login too, so a test that replaces the adapter can hand the same one over
    // again.
    loader_.hub.data.login = l;
    adapter_->SetLogin(l);
    // With size 10000 a gain of 0.25 on 3 lots is 7500, which makes a forgotten size easy to see.
    Data().record.Core.ContractSize = 10000;
    Data().record.Core.CoverMode = 'C';
  }
  HoldingData& Data() { return loader_.hub.data; }
  // An error goes in the content's own "error_no" and "error_info".
  void DeliverSets(int function, std::vector<HoldingSet> sets, int issue = 0, int error = 0) {
    if (error != 0 && !sets.empty()) {
      HoldingSet& first = sets[0];
      // The error travels in columns of a row, so a set without rows gets a blank one to carry it.
      if (first.rows.empty()) first.rows.push_back(HoldingRow(first.names.size()));
      first.names.push_back("error_no");
      first.names.push_back("error_info");
      // The two new names need a value in every row, or the rows would be shorter than the names.
      for (HoldingRow& r : first.rows) {
        r.push_back(std::to_string(error));
        r.push_back("refused");
      }
    }
    std::vector<etftest::PackedSet> packed;
    for (HoldingSet& s : sets) packed.push_back({std::move(s.names), std::move(s.rows)});
    // The sets were taken by value and moved into the packer's form, so the caller's copies stay
    // untouched.
    etftest::deliver_sets(*adapter_, function, packed, issue);
  }
  void Deliver(int function, const std::vector<std::string>& names, const std::vector<HoldingRow>& rows) {
    DeliverSets(function, {{names, rows}});
  }
  // n option-position rows of one contract, the last one carrying a cursor.
  void PositionPage(size_t n, const std::string& hold = "0") {
    // The rows are alike except for the cursor: 3 lots opened at 0.5 with a margin of 120. Only
    // the last one holds "p500", so a test that finds it knows the page was read to its end.
    std::vector<HoldingRow> rows;
    for (size_t i = 0; i < n; ++i)
      rows.push_back({"1", "510050C2406M02400", hold, "0.5", "3", "120", "510050", i + 1 == n ? "p500" : ""});
    Deliver(338023,
            {"exchange_type", "optcontract_id", "opthold_type", "opt_cost_price", "current_amount",
             "real_hold_margin", "stock_code", "position_str"},
            rows);
  }
  // Builds a fill that names no order. For a type other than 'O' the contract is cu2406 on
  // whatever exchange is given, so futures tests on DCE and SHFE share their code.
  static korvane::TMatch Fill(const char* no, char direct, char offset, double price, int qty,
                              const char* exchange = "SSE", char type = 'O') {
    korvane::TMatch f{};
    copy_field(f.Sign, "etf");
    copy_field(f.Contract.ExchangeNo, exchange);
    f.Contract.CommodityType = type;
    copy_field(f.Contract.CommodityNo, type == 'O' ? "510050M" : "cu");
    copy_field(f.Contract.ContractNo1, "2406");
    if (type == 'O') {
      copy_field(f.Contract.StrikePrice1, "02400");
      f.Contract.CallOrPutFlag1 = 'C';
    } else {
      f.Contract.CallOrPutFlag1 = 'N';
    }
    copy_field(f.MatchNo, no);
    // One number serves as match number and system number.
    copy_field(f.SystemNo, no);
    copy_field(f.UserNo, "20001");
    copy_field(f.MatchDateTime, "2024-06-03 10:00:00");
    f.Direct = direct;
    f.Offset = offset;
    f.Hedge = 'T';
    f.MatchPrice = price;
    f.MatchQty = qty;
    return f;
  }
  static korvane::TPosition Queried(const char* no, char direct, double open, int qty, int yd,
                                    const char* exchange = "SSE", char type = 'O') {
    korvane::TMatch f = Fill("x", direct, 'O', open, qty, exchange, type);
    korvane::TPosition p{};
    // Copies the leading part which a fill and a position have in common, the contract among it.
    // This holds only while both structs begin with the fields of SingleLeg; what lies behind it
    // is set by hand below.
    std::memcpy(&p, &f, sizeof(gateway::SingleLeg));
    copy_field(p.PositionNo, no);
    copy_field(p.UserNo, "20001");
    copy_field(p.MatchNo, no);
    p.Direct = direct;
    p.Hedge = 'T';
    p.OpenPrice = open;
    p.PositionQty = qty;
    // The carried part of the quantity: equal to qty for a position from an earlier day, 0 for one
    // opened today.
    p.PrePositionQty = yd;
    return p;
  }
  // A complete rate entry for the option code of Fill(): commission and the
  // three margins.
  void GiveRates(double openRatio, double closeRatio, double todayRatio, double marginRatio) {
    // Row type "1" carries the opening ratio, type "2" the closing and close-today ratios; the
    // amounts per lot are 0. std::to_string keeps six decimals, so a finer ratio would be cut.
    Deliver(338304,
            {"exchange_type", "contract_code", "option_code", "futufare_type", "open_drop_ratio", "drop_today_ratio",
             "open_drop_fare", "drop_today_fare"},
            {{"1", "510050M2406C02400", "510050C2406M02400", "1", std::to_string(openRatio), "0", "0", "0"},
             {"1", "510050M2406C02400", "510050C2406M02400", "2", std::to_string(closeRatio),
              std::to_string(todayRatio), "0", "0"}});
    // The margins come one hedge type at a time, and an entry is complete only when the three are
    // there.
    for (const char* h : {"0", "1", "2"})
      Deliver(338039, {"exchange_type", "optcomb_code", "option_code", "hedge_type", "open_ratio", "open_margin"},
              {{"1", "510050M2406C02400", "510050C2406M02400", h, std::to_string(marginRatio), "0"}});
  }

  // Declared before the adapter, so that the adapter is destroyed first, while the hub and the spi
  // it points to still exist.
  ctptest::TestLoader<HoldingData> loader_;
  HoldingSpi spi_;
  std::unique_ptr<HoldingAdapter> adapter_;
};

// ---- option positions ------------------------------------------------------------

TEST_F(EtfHoldings, APositionRowBecomesAPositionItsQueryCopyAndItsNotice) {
  // The rows bring the code as 510050C2406M02400, yet the price is found under the hub's form with
  // the letters exchanged.
  adapter_->SetSettle("510050M2406C02400", 0.75);
  struct Case {
    const char* hold;
    char direct, hedge;
    double byOpen;
  };
  // (0.75 - 0.5) * 3 lots * 10000 gives 7500 for a long, and the sign turns for a short. Hold type
  // "2" is a short like "1" but with hedge 'R', which marks a covered one.
  for (const Case& c : {Case{"0", 'B', 'T', 7500.0}, Case{"1", 'S', 'T', -7500.0}, Case{"2", 'S', 'R', -7500.0}}) {
    // Only the reports are cleared; the adapter goes on counting, which is why the last position
    // number ends in 3.
    spi_.Reset();
    PositionPage(1, c.hold);
    ASSERT_EQ(spi_.positions.size(), 1u) << c.hold;
    const korvane::TPosition& p = spi_.positions[0];
    EXPECT_EQ(p.Direct, c.direct) << c.hold;
    EXPECT_EQ(p.Hedge, c.hedge) << c.hold;
    EXPECT_DOUBLE_EQ(p.FloatProfitTrade, c.byOpen) << c.hold;
    // The position is carried over, so its profit by date starts at the settle price, and it is
    // also valued at that price.
    EXPECT_DOUBLE_EQ(p.FloatProfit, 0.0) << c.hold;
    EXPECT_DOUBLE_EQ(p.ProfitCalcPrice, 0.75);
    EXPECT_DOUBLE_EQ(p.Deposit, 120.0);
    EXPECT_DOUBLE_EQ(p.Deposit2, 120.0);
    EXPECT_EQ(p.PositionQty, 3);
    EXPECT_EQ(p.PrePositionQty, 3);
    EXPECT_EQ(p.PositionType, 'D');
    EXPECT_EQ(p.IsCombDerived, 'N');
    EXPECT_STREQ(p.CurrencyNo, "CNY");
    EXPECT_STREQ(p.Contract.ExchangeNo, "SSE");
    // The match number keeps the counter's own spelling of the code and adds the direction.
    EXPECT_STREQ(p.MatchNo, (std::string("510050C2406M02400") + c.direct).c_str());
    ASSERT_EQ(spi_.queried.size(), 1u);
    EXPECT_STREQ(spi_.queried[0].PositionNo, p.PositionNo);
    ASSERT_EQ(spi_.notices.size(), 1u);
    EXPECT_EQ(spi_.notices[0], p.PositionNo);
  }
  // Consecutive rows are numbered by one counter.
  EXPECT_STREQ(spi_.positions[0].PositionNo, "2000100000003");
}

TEST_F(EtfHoldings, TheOptionPositionListPagesByFiveHundredRows) {
  // A full page may have a successor, so the step must not be reported yet.
  PositionPage(500);
  EXPECT_TRUE(spi_.steps.empty());  // the next page is asked
  EXPECT_EQ(adapter_->Cursor(ufx::rows::kPPositions), "p500");
  spi_.Reset();
  // One row short of a full page ends the list.
  PositionPage(499);
  ASSERT_EQ(spi_.steps.size(), 1u);
  EXPECT_EQ(spi_.steps[0], 19);  // step 7: the orders are asked
  // A contract the option list did not price: settle 0, so the by-date
  // profit is 0 for a carried position.
  EXPECT_DOUBLE_EQ(spi_.positions.back().FloatProfit, 0.0);
  EXPECT_DOUBLE_EQ(spi_.positions.back().FloatProfitTrade, (0 - 0.5) * 3 * 10000);
}

TEST_F(EtfHoldings, AFailedPositionAnswerFailsTheLogin) {
  // The set has no rows; DeliverSets adds one to hold the error number 77.
  DeliverSets(338023, {{{"x"}, {}}}, 0, 77);
  ASSERT_EQ(spi_.errors.size(), 1u);
  EXPECT_EQ(spi_.errors[0].Request, 31);
  ASSERT_EQ(spi_.logins.size(), 1u);
  // The login callback carries the counter's error, and with no step reported the login goes no
  // further.
  EXPECT_EQ(spi_.logins[0], 77);
  EXPECT_TRUE(spi_.steps.empty());
}

TEST_F(EtfHoldings, WithoutACommodityTheSizeIsOne) {
  Data().commodity = nullptr;
  adapter_->SetSettle("510050M2406C02400", 0.75);
  PositionPage(1);
  ASSERT_EQ(spi_.positions.size(), 1u);
  // (0.75 - 0.5) * 3 * 1: an unknown commodity must not multiply the profit away to 0.
  EXPECT_DOUBLE_EQ(spi_.positions[0].FloatProfitTrade, 0.75);
}

// ---- lock positions and covered calls ------------------------------------------------

TEST_F(EtfHoldings, LockRowsKeepWhatTheOtherDirectionGave) {
  const std::vector<std::string> names{"exchange_type", "stock_code", "enable_amount", "lock_direction",
                                       "position_str"};
  // Direction "1" sets the lockable amount and "2" the unlockable and locked ones, so the second
  // report must still show the 50000 of the first answer.
  Deliver(338030, names, {{"1", "510050", "50000", "1", "a"}});
  Deliver(338030, names, {{"1", "510050", "20000", "2", "b"}});
  ASSERT_EQ(spi_.locks.size(), 2u);
  const korvane::TEvent88Record& r = spi_.locks[1];
  EXPECT_STREQ(r.Key.Sign, "etf");
  EXPECT_STREQ(r.UserNo, "20001");
  EXPECT_STREQ(r.Text88, "SSEFUNDS510050");
  // lockable, unlockable, locked, covered
  EXPECT_EQ(r.Values[0], 50000);
  EXPECT_EQ(r.Values[1], 20000);
  EXPECT_EQ(r.Values[2], 20000);
  EXPECT_EQ(r.Values[3], 0);
  // The first report was made from the state of its time and is not changed by the later answer.
  EXPECT_EQ(spi_.locks[0].Values[0], 50000);
}

TEST_F(EtfHoldings, AFullLockPageAsksOnInItsLastRowsDirection) {
  // Without a connection the request fails, so nothing shows of it but that
  // the page ends without an error; the rows are reported and kept.
  const std::vector<std::string> names{"exchange_type", "stock_code", "enable_amount", "lock_direction",
                                       "position_str"};
  std::vector<HoldingRow> rows;
  // Fifty rows make a full page. Only the last has direction "2", so its 100 must appear in the
  // unlockable place below.
  for (int i = 0; i < 50; ++i) rows.push_back({"1", std::to_string(510000 + i), "100", i == 49 ? "2" : "1", "x"});
  Deliver(338030, names, rows);
  EXPECT_EQ(spi_.locks.size(), 50u);
  korvane::TEvent88Record last{};
  // A record is found again by the text it was reported with.
  ASSERT_TRUE(adapter_->lock_position(spi_.locks.back().Text88, &last));
  EXPECT_EQ(last.Values[1], 100);
  EXPECT_TRUE(spi_.errors.empty());
}

TEST_F(EtfHoldings, CoveredCallsMoveTheCoveredShares) {
  // Two covered calls sold lock 2 * 10000 shares, and the missing record is created.
  adapter_->UpdateCoveredLock('R', 'S', "1", "510300", 2);  // no record yet
  ASSERT_EQ(spi_.locks.size(), 1u);
  EXPECT_EQ(spi_.locks[0].Values[3], 20000);
  adapter_->UpdateCoveredLock('R', 'S', "1", "510300", 1);
  EXPECT_EQ(spi_.locks.back().Values[3], 30000);
  // Bought back beyond what was counted: below 0, unclamped.
  adapter_->UpdateCoveredLock('R', 'B', "1", "510300", 4);
  // 30000 - 4 * 10000.
  EXPECT_EQ(spi_.locks.back().Values[3], -10000);
  // A buy-back with no record: a record of zeros, kept.
  adapter_->UpdateCoveredLock('R', 'B', "2", "159919", 1);
  ASSERT_EQ(spi_.locks.size(), 4u);
  for (int v : spi_.locks.back().Values) EXPECT_EQ(v, 0);
  EXPECT_TRUE(adapter_->lock_position(spi_.locks.back().Text88, nullptr));
  // Nothing for another hedge, another underlying, no code or another side.
  adapter_->UpdateCoveredLock('T', 'S', "1", "510300", 1);
  adapter_->UpdateCoveredLock('R', 'S', "1", "600000", 1);
  adapter_->UpdateCoveredLock('R', 'S', "1", " ", 1);
  adapter_->UpdateCoveredLock('R', 'N', "1", "510300", 1);
  EXPECT_EQ(spi_.locks.size(), 4u);
  
}

TEST_F(EtfHoldings, ACoveredShortInThePositionListLocksItsShares) {
  // Hold type "2" with 3 lots locks 3 * 10000 shares of the row's own stock code, without an
  // answer of the lock query.
  PositionPage(1, "2");
  ASSERT_EQ(spi_.locks.size(), 1u);
  EXPECT_EQ(spi_.locks[0].Values[3], 30000);
  EXPECT_STREQ(spi_.locks[0].Text88, "SSEFUNDS510050");
}

// ---- the position book -------------------------------------------------------------

TEST_F(EtfHoldings, AClosingFillTakesTheOldestQueriedPositionsFirst) {
  adapter_->AddQueriedPosition(Queried("Q1", 'B', 0.5, 3, 3));
  adapter_->AddQueriedPosition(Queried("Q2", 'B', 0.6, 4, 4));
  // Adding the positions has reported them already; the checks below should see only what the
  // close causes.
  spi_.Reset();
  // Five lots are to close: 3 from Q1, which empties it, and 2 of the 4 in Q2.
  korvane::TMatch f = Fill("20240603000000000077", 'S', 'C', 0.7, 5);
  adapter_->ClosePositionsFromMatch(f, 0.65);
  ASSERT_EQ(spi_.positions.size(), 2u);
  EXPECT_EQ(spi_.positions[0].PositionQty, 0);
  EXPECT_DOUBLE_EQ(spi_.positions[0].OpenPrice, 0.0);  // removed: its last report
  EXPECT_EQ(spi_.positions[1].PositionQty, 2);
  ASSERT_EQ(spi_.closes.size(), 2u);
  EXPECT_EQ(spi_.closes[0].Value169, 3);
  EXPECT_EQ(spi_.closes[1].Value169, 2);
  // The text is built from the last eight characters of the fill's number and the padded position
  // number, while Text109 keeps the fill's number in full.
  EXPECT_STREQ(spi_.closes[0].Text67, "SS 00000077       Q1");
  EXPECT_STREQ(spi_.closes[0].Text88, "Q1");
  EXPECT_STREQ(spi_.closes[0].Text109, "20240603000000000077");
  // Each position report is followed by its notice, then the close.
  EXPECT_EQ(spi_.order, (std::vector<std::string>{"notice", "close", "notice", "close"}));
  // Carried positions: by date from the settle price, by trade from the open.
  EXPECT_NEAR(spi_.closes[0].Values200[1], (0.7 - 0.65) * 3 * 10000, 1e-6);
  EXPECT_NEAR(spi_.closes[0].Values200[3], (0.7 - 0.5) * 3 * 10000, 1e-6);
  EXPECT_NEAR(spi_.closes[0].Values200[0], 3 * 0.7 * 10000, 1e-6);  // an option's premium
  EXPECT_EQ(spi_.positions[1].PrePositionQty, 2);
  // More than is held: all closed, the rest silent.
  spi_.Reset();
  // Asks for 9 lots where only the 2 of Q2 are left.
  korvane::TMatch more = Fill("20240603000000000078", 'S', 'C', 0.7, 9);
  adapter_->ClosePositionsFromMatch(more, 0.65);
  ASSERT_EQ(spi_.closes.size(), 1u);
  EXPECT_EQ(spi_.closes[0].Value169, 2);
  spi_.Reset();
  adapter_->ClosePositionsFromMatch(more, 0.65);
  EXPECT_TRUE(spi_.closes.empty());
}

TEST_F(EtfHoldings, FillOpenedPositionsCloseAfterTheQueriedOnes) {
  // The fill comes first and the queried position second, yet the close below takes Q1 before F2:
  // the order follows the kind of position, not its arrival.
  adapter_->OpenPositionFromMatch(Fill("F2", 'S', 'O', 0.9, 1), 0.8);
  adapter_->AddQueriedPosition(Queried("Q1", 'S', 1.0, 1, 0));
  ASSERT_EQ(spi_.positions.size(), 2u);
  const korvane::TPosition& opened = spi_.positions[0];
  // The number is composed of the day, the padded match number, the user, the hub's code, the
  // direction and the hedge, so a position opened by a fill can be told from a queried one.
  EXPECT_STREQ(opened.PositionNo, "2024-06-03      F2 20001 510050M2406C02400 S T");
  EXPECT_EQ(opened.IsCombDerived, 'Y');  // no order known
  EXPECT_DOUBLE_EQ(opened.PreSettlePrice, 0.8);
  EXPECT_DOUBLE_EQ(opened.Deposit, 0.0);  // no rates in this login
  spi_.Reset();
  // A short closed lower earns; YdQty 0: by date the same as by trade.
  korvane::TMatch f = Fill("F3", 'B', 'C', 0.5, 2);
  adapter_->ClosePositionsFromMatch(f, 0.8);
  ASSERT_EQ(spi_.closes.size(), 2u);
  EXPECT_STREQ(spi_.closes[0].Text88, "Q1");
  // (1.0 - 0.5) * 1 lot * 10000 = 5000, positive because a short gains when the price falls.
  EXPECT_NEAR(spi_.closes[0].Values200[3], 0.5 * 10000, 1e-6);
  EXPECT_DOUBLE_EQ(spi_.closes[0].Values200[1], spi_.closes[0].Values200[3]);
  EXPECT_STREQ(spi_.closes[1].Text88, "F2");
  // A non-option fill leaves the premium at 0, a fill of no commodity uses size 1.
  Data().commodity = nullptr;
  adapter_->OpenPositionFromMatch(Fill("G1", 'B', 'O', 100, 1, "DCE", 'F'), 0);
  spi_.Reset();
  korvane::TMatch g = Fill("G2", 'S', 'C', 103, 1, "DCE", 'F');
  adapter_->ClosePositionsFromMatch(g, 0);
  ASSERT_EQ(spi_.closes.size(), 1u);
  EXPECT_DOUBLE_EQ(spi_.closes[0].Values200[0], 0.0);
  // (103 - 100) * 1 lot with size 1.
  EXPECT_DOUBLE_EQ(spi_.closes[0].Values200[3], 3.0);
}

TEST_F(EtfHoldings, AnOrderWithOneLegOpensAPlainPosition) {
  // The fill keeps a pointer to this local order, so a change to the order shows in later uses of
  // the fill.
  korvane::TOrder order{};
  korvane::TMatch f = Fill("H1", 'B', 'O', 0.5, 1);
  f.Order = &order;
  adapter_->OpenPositionFromMatch(f, 0);
  // A second contract turns the order into a combination. The fill H1 sees that through its
  // pointer, but H2 has no order at all.
  copy_field(order.Insert.Contract.ContractNo2, "2409");
  adapter_->OpenPositionFromMatch(Fill("H2", 'B', 'O', 0.5, 1), 0);
  // Renames the fill from H1 to H3, so it counts as another one.
  f.MatchNo[1] = '3';
  adapter_->OpenPositionFromMatch(f, 0);
  ASSERT_EQ(spi_.positions.size(), 3u);
  EXPECT_EQ(spi_.positions[0].IsCombDerived, 'N');
  EXPECT_EQ(spi_.positions[1].IsCombDerived, 'Y');
  // A position counts as plain only when its order is known and has a single leg; no order and an
  // order of two legs both give 'Y'.
  EXPECT_EQ(spi_.positions[2].IsCombDerived, 'Y');
}

TEST_F(EtfHoldings, OnShfeACloseTodayNeverTakesAQueriedPosition) {
  adapter_->AddQueriedPosition(Queried("Q1", 'B', 100, 2, 2, "SHFE", 'F'));
  adapter_->OpenPositionFromMatch(Fill("T1", 'B', 'O', 101, 1, "SHFE", 'F'), 0);
  spi_.Reset();
  // Offset 'T' asks for 3 lots while only 1 was opened today. The rest is not taken from the
  // carried Q1, although that holds 2.
  korvane::TMatch today = Fill("T2", 'S', 'T', 102, 3, "SHFE", 'F');
  adapter_->ClosePositionsFromMatch(today, 0);
  ASSERT_EQ(spi_.closes.size(), 1u);
  EXPECT_STREQ(spi_.closes[0].Text88, "T1");
  // The plain offset 'C' may take the carried position.
  korvane::TMatch old = Fill("T3", 'S', 'C', 102, 1, "SHFE", 'F');
  adapter_->ClosePositionsFromMatch(old, 0);
  ASSERT_EQ(spi_.closes.size(), 2u);
  EXPECT_STREQ(spi_.closes[1].Text88, "Q1");
}

TEST(EtfBookKeys, CloseTailsAndZceDigits) {
  // The last eight characters, or the whole text when it is shorter.
  EXPECT_EQ(ufxetf::close_tail("1234567890"), "34567890");
  EXPECT_EQ(ufxetf::close_tail("123"), "123");
  korvane::TPosition p{};
  copy_field(p.Contract.ExchangeNo, "ZCE");
  p.Contract.CommodityType = 'F';
  copy_field(p.Contract.CommodityNo, "MA");
  copy_field(p.PositionNo, "N1");
  p.Hedge = 'B';
  // A ZCE future has a second digit in front of its number, which follows the hedge: 2 for 'B', 1
  // for 'T'. Elsewhere that digit is missing, as the SSE case below shows.
  EXPECT_EQ(ufxetf::position_entry_key(p), "02N1");
  p.Hedge = 'T';
  p.IsCombDerived = 'Y';
  EXPECT_EQ(ufxetf::position_entry_key(p), "01N1");
  copy_field(p.Contract.ExchangeNo, "SSE");
  EXPECT_EQ(ufxetf::position_entry_key(p), "0N1");
}

// ---- estimates and rates ---------------------------------------------------------------

TEST_F(EtfHoldings, MarginsAndFeesFromTheRateTable) {
  // Without rates in the login: 0 (logged), and the fill is still booked.
  korvane::TMatch open = Fill("M1", 'B', 'O', 100, 4, "DCE", 'F');
  EXPECT_DOUBLE_EQ(adapter_->EstimateMatchFee(open), 0.0);
  // The estimate gave a fee of 0 but still counted the 4 opened lots, and the closing side finds
  // them.
  EXPECT_EQ(adapter_->UpdateTodayOpenQty(Fill("M2", 'S', 'C', 100, 1, "DCE", 'F'), 'C'), 4u);
  GiveRates(0.001, 0.002, 0.003, 0.1);
  // A bought option needs no margin; a sold one on SSE its premium.
  korvane::TPosition longOption = Queried("L", 'B', 0.5, 3, 0);
  EXPECT_DOUBLE_EQ(adapter_->EstimatePositionMargin(longOption), 0.0);
  korvane::TPosition shortOption = Queried("S", 'S', 0.5, 3, 0);
  // The key ends after the month, without flag and strike: this is the underlying's price, which
  // the margin of a sold option needs to be worked out at all.
  adapter_->SetSettle("510050M2406", 2.5);
  // 0.5 * 10000 * 3 = 15000.
  EXPECT_NEAR(adapter_->EstimatePositionMargin(shortOption), 0.5 * 10000 * 3, 1e-6);
  // A carried position at the settle price, a new one at its open price.
  shortOption.PrePositionQty = 3;
  shortOption.PreSettlePrice = 0.7;
  // 0.7 * 10000 * 3 = 21000: once the quantity is carried, PreSettlePrice replaces the open price.
  EXPECT_NEAR(adapter_->EstimatePositionMargin(shortOption), 0.7 * 10000 * 3, 1e-6);
  // Without the underlying's price: 0.
  adapter_ = std::make_unique<HoldingAdapter>();
  adapter_->Init(&loader_);
  adapter_->SetSpi(&spi_);
  adapter_->SetLogin(loader_.hub.data.login);
  GiveRates(0.001, 0.002, 0.003, 0.1);
  EXPECT_DOUBLE_EQ(adapter_->EstimatePositionMargin(shortOption), 0.0);
  // An option fill's fee: open ratio; a close beyond today's opens is not
  // split for an option (options are not booked).
  korvane::TMatch optionOpen = Fill("O1", 'S', 'O', 0.5, 2);
  // 0.5 * 0.001 * 10000 * 2 = 10; the close below pays twice that at its ratio of 0.002.
  EXPECT_NEAR(adapter_->EstimateMatchFee(optionOpen), 0.5 * 0.001 * 10000 * 2, 1e-9);
  EXPECT_EQ(adapter_->UpdateTodayOpenQty(optionOpen, 'C'), 0u);
  korvane::TMatch optionClose = Fill("O2", 'B', 'C', 0.5, 2);
  EXPECT_NEAR(adapter_->EstimateMatchFee(optionClose), 0.5 * 0.002 * 10000 * 2, 1e-9);
}

TEST_F(EtfHoldings, TodaysOpensSplitACloseOncePerFill) {
  korvane::TMatch open = Fill("D1", 'B', 'O', 100, 3, "DCE", 'F');
  // An opening fill returns 0, because only a close has a part to split off.
  EXPECT_EQ(adapter_->UpdateTodayOpenQty(open, 'C'), 0u);
  EXPECT_EQ(adapter_->UpdateTodayOpenQty(open, 'C'), 0u);  // priced twice, counted once
  korvane::TMatch close = Fill("D2", 'S', 'C', 100, 5, "DCE", 'F');
  // Of the 5 lots, 3 were opened today. They are used up by this close, so the next one gets 0.
  EXPECT_EQ(adapter_->UpdateTodayOpenQty(close, 'C'), 3u);
  EXPECT_EQ(adapter_->UpdateTodayOpenQty(Fill("D3", 'S', 'C', 100, 1, "DCE", 'F'), 'C'), 0u);  // never below 0
  // Mode 'T': neither read nor written.
  EXPECT_EQ(adapter_->UpdateTodayOpenQty(Fill("D4", 'B', 'O', 100, 2, "DCE", 'F'), 'T'), 0u);
  // Had the opening fill D4 been counted in mode 'T', this close would find 2 lots.
  EXPECT_EQ(adapter_->UpdateTodayOpenQty(Fill("D5", 'S', 'C', 100, 2, "DCE", 'F'), 'C'), 0u);
  // A close looks under the direction of the position it closes, so the sale D2 leads to a key
  // with 'B', followed by the hedge 'T'.
  EXPECT_EQ(ufxetf::today_open_key(close), "cu2406 BT");
}

// A future's fee: a close beyond today's opens is priced at the close-today
// rates for the part opened today and at the close rates for the rest; in
// close-today mode 'T' the offset alone decides.
TEST_F(EtfHoldings, AClosesFeeSplitsByTodaysOpens) {
  // The smaller size keeps the ratio part and the amount per lot close together, so a mistake in
  // either one shows.
  Data().record.Core.ContractSize = 10;
  Deliver(338304,
          {"exchange_type", "contract_code", "option_code", "futufare_type", "open_drop_ratio", "drop_today_ratio",
           "open_drop_fare", "drop_today_fare"},
          {{"F2", "cu2406", "cu2406", "1", "0.001", "0", "1", "0"},
           {"F2", "cu2406", "cu2406", "2", "0.002", "0.003", "2", "3"}});
  const double price = 100;
  korvane::TMatch open = Fill("E1", 'B', 'O', price, 3, "DCE", 'F');
  // (100 * 0.001 * 10 + 1) * 3 = 6.
  EXPECT_NEAR(adapter_->EstimateMatchFee(open), (price * 0.001 * 10 + 1) * 3, 1e-9);
  korvane::TMatch close = Fill("E2", 'S', 'C', price, 5, "DCE", 'F');
  // Three lots at the close-today rates cost (3 + 3) * 3 = 18, two at the close rates (2 + 2) * 2
  // = 8, together 26.
  EXPECT_NEAR(adapter_->EstimateMatchFee(close), (price * 0.003 * 10 + 3) * 3 + (price * 0.002 * 10 + 2) * 2, 1e-9);
  // Priced again (the fill's answer and its replay): the same split.
  EXPECT_NEAR(adapter_->EstimateMatchFee(close), (price * 0.003 * 10 + 3) * 3 + (price * 0.002 * 10 + 2) * 2, 1e-9);
  // Pricing the close twice has taken the 3 opened lots once, and nothing is left for another
  // fill.
  EXPECT_EQ(adapter_->UpdateTodayOpenQty(Fill("E3", 'S', 'C', price, 1, "DCE", 'F'), 'C'), 0u);
  Data().record.Core.CoverMode = 'T';
  // In this mode offset 'C' pays the close rates for both lots, 8, and offset 'T' the close-today
  // rates, 12, without a look at today's opens.
  EXPECT_NEAR(adapter_->EstimateMatchFee(Fill("E4", 'S', 'C', price, 2, "DCE", 'F')), (price * 0.002 * 10 + 2) * 2,
              1e-9);
  EXPECT_NEAR(adapter_->EstimateMatchFee(Fill("E5", 'S', 'T', price, 2, "DCE", 'F')), (price * 0.003 * 10 + 3) * 2,
              1e-9);
}

TEST_F(EtfHoldings, ARateEntryReachesTheHubWithItsFifthPart) {
  const std::vector<std::string> fee{"exchange_type", "contract_code", "option_code", "futufare_type",
                                     "open_drop_ratio", "drop_today_ratio", "open_drop_fare", "drop_today_fare"};
  const std::vector<std::string> margin{"exchange_type", "optcomb_code", "option_code", "hedge_type", "open_ratio",
                                        "open_margin"};
  Deliver(338304, fee, {{"1", "C1", "510050C2406M02400", "1", "0.1", "0", "1.5", "0"}});
  Deliver(338304, fee, {{"1", "C1", "510050C2406M02400", "2", "0.2", "0.3", "2.5", "3.5"}});
  Deliver(338039, margin, {{"1", "C1", "510050C2406M02400", "0", "0.12", "7"}});
  Deliver(338039, margin, {{"1", "C1", "510050C2406M02400", "1", "0.13", "8"}});
  // Two fee parts and two margin parts are in; the entry is held back until the third margin
  // arrives.
  EXPECT_TRUE(spi_.rates.empty());
  Deliver(338039, margin, {{"1", "C1", "510050C2406M02400", "2", "0.14", "9"}});
  ASSERT_EQ(spi_.rates.size(), 1u);
  const korvane::TCalcParam& r = spi_.rates[0];
  EXPECT_STREQ(r.Sign, "etf");
  EXPECT_STREQ(r.Contract.ExchangeNo, "SSE");
  EXPECT_DOUBLE_EQ(r.OpenFeeRate, 0.1);
  EXPECT_DOUBLE_EQ(r.OpenFeePerLot, 1.5);
  EXPECT_DOUBLE_EQ(r.CloseTodayFeePerLot, 3.5);
  // The hedge types fill separate groups: "0" the Spec fields, "1" the Arb fields and "2" the
  // Hedge fields. No part sets the Maker fields, so they stay 0.
  EXPECT_DOUBLE_EQ(r.SpecShortMarginRate, 0.12);
  EXPECT_DOUBLE_EQ(r.ArbLongMarginPerLot, 8);
  EXPECT_DOUBLE_EQ(r.HedgeShortMarginRate, 0.14);
  EXPECT_DOUBLE_EQ(r.MakerLongMarginRate, 0.0);
  // Fee type '3' sets only the flag; a row without its exchange is kept
  // under "NONE" for the estimates and never reported.
  Deliver(338304, fee, {{"1", "C2", "510050C2406M02400", "3", "0.9", "0", "0", "0"}});
  ufxetf::EtfTrade::RateWork w;
  // Entries are kept under the user and the contract code, joined by '^'.
  ASSERT_TRUE(adapter_->rate_entry("20001^C2", &w));
  EXPECT_TRUE(w.fee);
  EXPECT_DOUBLE_EQ(w.param.OpenFeeRate, 0.0);
  const std::vector<std::string> bare{"contract_code", "option_code", "futufare_type", "open_drop_ratio"};
  // The row lacks its exchange column, so the entry has to get by with a placeholder for the
  // exchange.
  Deliver(338304, bare, {{"C3", "510050C2406M02400", "1", "0.4"}});
  for (const char* h : {"0", "1", "2"})
    Deliver(338039, {"optcomb_code", "option_code", "hedge_type", "open_ratio"}, {{"C3", "510050C2406M02400", h, "1"}});
  ASSERT_TRUE(adapter_->rate_entry("20001^C3", &w));
  EXPECT_STREQ(w.param.Contract.ExchangeNo, "NONE");
  EXPECT_EQ(spi_.rates.size(), 1u);
}

TEST_F(EtfHoldings, RatePagesAskOnOrEndTheirSteps) {
  // The steps 9 and 10 move nothing here; a page that asks on keeps the cursor.
  struct Case {
    int function;
    const char* codeField;
    size_t rows;
    int cursor;
  };
  // Each list is tried with a full page and with one row less: 500 rows are full for the fees, 50
  // for the margins. The cursor text carries the row count, so one left over from the case before
  // would not match.
  for (const Case& c : {Case{338304, "contract_code", 500, ufx::rows::kPFees},
                        Case{338304, "contract_code", 499, ufx::rows::kPFees},
                        Case{338039, "optcomb_code", 50, ufx::rows::kPMargins},
                        Case{338039, "optcomb_code", 49, ufx::rows::kPMargins}}) {
    std::vector<HoldingRow> rows;
    for (size_t i = 0; i < c.rows; ++i) rows.push_back({"1", "K" + std::to_string(i), "P" + std::to_string(c.rows)});
    Deliver(c.function, {"exchange_type", c.codeField, "position_str"}, rows);
    EXPECT_EQ(adapter_->Cursor(c.cursor), "P" + std::to_string(c.rows)) << c.function;
  }
  EXPECT_TRUE(spi_.steps.empty());
  // A margin row without its code is passed over; the rows after it count.
  DeliverSets(338039, {{{"exchange_type", "position_str"}, {{"1", "z"}}},
                       {{"exchange_type", "optcomb_code", "hedge_type"}, {{"1", "LATE", "0"}}}});
  // With a null target the call only tells whether the entry exists.
  EXPECT_TRUE(adapter_->rate_entry("20001^LATE", nullptr));
}

// ---- exchange states, clocks and option codes ---------------------------------------------

TEST_F(EtfHoldings, ExchangeStatesByTheirTable) {
  Deliver(338313, {"exchange_type", "exch_status"}, {{"1", "1"}, {"2", "2"}, {"F3", "0"}});
  // Replaces the state stored for SSE before anything is reported, so the time answer brings one
  // state for it and not two.
  Deliver(338313, {"exchange_type", "exch_status"}, {{"1", "3"}});
  // The time answer stamps and reports each stored state.
  Deliver(330852, {"exchange_type", "curr_time", "diff_time"}, {{"1", "93000000", "0"}, {"2", "93000000", "0"},
                                                                 {"F3", "93000000", "0"}});
  ASSERT_EQ(spi_.states.size(), 3u);
  EXPECT_EQ(spi_.states[0].State, '6');  // the later answer
  // The report names the exchange, while the answers know it by its type.
  EXPECT_STREQ(spi_.states[0].ExchangeNo, "SSE");
  EXPECT_EQ(spi_.states[1].State, '1');
  EXPECT_EQ(spi_.states[2].State, 'X');
  EXPECT_STREQ(spi_.states[2].ExchangeNo, "SHFE");
  EXPECT_EQ(adapter_->clock_offset("1"), 0);  // stock exchanges keep no offset
  // A row without its type is passed over, the rows after it are read.
  DeliverSets(338313, {{{"exch_status"}, {{"1"}}}, {{"exchange_type", "exch_status"}, {{"F1", "1"}}}});
  spi_.Reset();
  adapter_->QryExchangeState();
  // F1 came last but stands before F3, so the states are listed by exchange type and not by
  // arrival.
  ASSERT_EQ(spi_.states.size(), 4u);
  EXPECT_STREQ(spi_.states[0].ExchangeNo, "SSE");
  EXPECT_STREQ(spi_.states[2].ExchangeNo, "ZCE");
}

TEST_F(EtfHoldings, AnExchangeClockTwoSecondsAheadIsKeptAsItsOffset) {
  Deliver(338313, {"exchange_type", "exch_status"}, {{"F3", "1"}});
  // The same second before and after the answer, so that the offset is exact.
  for (int attempt = 0; attempt < 50; ++attempt) {
    // The expected offset is counted from this second, so it holds only while the clock has not
    // moved on.
    const std::time_t before = std::time(nullptr);
    std::tm ahead{};
    const std::time_t later = before + 2;
    localtime_r(&later, &ahead);
    // The exchange's time is one number of hours, minutes, seconds and thousandths: 09:30:00 is
    // 93000000.
    const int t = ahead.tm_hour * 10000000 + ahead.tm_min * 100000 + ahead.tm_sec * 1000;
    spi_.Reset();
    // One second is taken off the time and given back as 1000 in diff_time, so the offset of 2
    // appears only if both fields are added.
    Deliver(330852, {"exchange_type", "curr_time", "diff_time"}, {{"F3", std::to_string(t - 1000), "1000"}});
    // Tries again when the second has changed during the answer, or when two seconds ahead already
    // falls on the next day.
    if (std::time(nullptr) != before || ahead.tm_mday != std::localtime(&before)->tm_mday) continue;
    EXPECT_EQ(adapter_->clock_offset("F3"), 2);
    ASSERT_EQ(spi_.states.size(), 1u);
    std::tm stamp{};
    ASSERT_NE(strptime(spi_.states[0].StateTime, "%Y-%m-%d %H:%M:%S", &stamp), nullptr);
    // strptime leaves the daylight-saving field alone; -1 lets mktime find it out, where the
    // initial 0 would mean standard time and could shift the result by an hour.
    stamp.tm_isdst = -1;
    EXPECT_EQ(std::mktime(&stamp) - before, 2);
    return;
  }
  FAIL() << "no answer within one second";
}

TEST_F(EtfHoldings, TheStatePushAddsOrReplacesItsExchange) {
  // The fields are divided by the byte 01. The literals are kept apart because a hex escape runs
  // on through following hex digits: "\x012" or "\x01abc" in one literal would be read as a
  // different character.
  const std::string qh = std::string("1\x01") + "2" + "\x01" + "abc" + "\x01" + "510050C2406M02400" + "\x01" + "x";
  DeliverSets(620003, {{{"QH"}, {{qh}}}}, 33105);
  ASSERT_EQ(spi_.states.size(), 1u);
  // The code is cut after its first letter as it stands; the letters are not exchanged as they are
  // in a contract key.
  EXPECT_STREQ(spi_.states[0].CommodityNo, "510050C");
  EXPECT_EQ(spi_.states[0].CommodityType, 'O');
  EXPECT_EQ(spi_.states[0].State, '2');
  EXPECT_STREQ(spi_.states[0].ExchangeNo, "SSE");
  // A push that ends at its state byte keeps an empty code.
  DeliverSets(620003, {{{"QH"}, {{std::string("2\x01") + "3"}}}}, 33105);
  ASSERT_EQ(spi_.states.size(), 2u);
  EXPECT_STREQ(spi_.states[1].CommodityNo, "");
  spi_.Reset();
  adapter_->QryExchangeState();
  // The second push belongs to another exchange, so it was added and the state of SSE is still
  // there.
  EXPECT_EQ(spi_.states.size(), 2u);
}

TEST_F(EtfHoldings, OptionCodesRunTwoPasses) {
  // Each row holds the page's size in its cursor, so the checks can tell which page was kept last.
  auto page = [&](size_t n) {
    std::vector<HoldingRow> rows;
    for (size_t i = 0; i < n; ++i) rows.push_back({"1", "1000" + std::to_string(i), "c" + std::to_string(n)});
    Deliver(330851, {"exchange_type", "option_code", "position_str"}, rows);
  };
  page(500);
  EXPECT_EQ(adapter_->Cursor(ufx::rows::kPContracts), "c500");
  page(499);  // the first pass ends: the second begins at its first page
  // An empty cursor is how the second pass starts from the beginning; with c499 left in place it
  // would go on behind the last code.
  EXPECT_EQ(adapter_->Cursor(ufx::rows::kPContracts), "");
  page(499);  // the second ends with step 5, which moves nothing
  EXPECT_EQ(adapter_->Cursor(ufx::rows::kPContracts), "c499");
  EXPECT_TRUE(spi_.steps.empty());
  DeliverSets(330851, {{{"x"}, {}}}, 0, 5);
  ASSERT_EQ(spi_.errors.size(), 1u);
  EXPECT_EQ(spi_.errors[0].Request, 21);
}

// ---- bills, remarks and messages ---------------------------------------------------------------

TEST_F(EtfHoldings, ABillReportsItsLinesAtTheEndOfEachDataset) {
  korvane::TBillQry q{};
  copy_field(q.UserNo, "20001");
  copy_field(q.BillDate, "2024-06-03");
  // With no connection the request gets handle 0, and that handle must come with the answer for
  // the bill to be recognised.
  adapter_->QryBill(&q);  // no connection: filed under handle 0
  // The answer of an unknown handle is dropped.
  DeliverSets(339851, {{{"check_tab_data"}, {{"A"}}}});
  EXPECT_TRUE(spi_.bills.empty());
  // Three datasets, the middle one without the line's field; the bill's handle.
  etftest::deliver_sets(*adapter_, 339851,
                        {{{"check_tab_data"}, {{"A"}}}, {{"content"}, {{"absent"}}}, {{"check_tab_data"}, {{"C"}}}}, 0,
                        0);
  // Each dataset ends with a report of the text gathered so far. The middle one adds nothing and
  // repeats "A\n", and the last one holds both lines.
  ASSERT_EQ(spi_.bills.size(), 3u);
  EXPECT_EQ(spi_.bills[0], "A\n");
  EXPECT_EQ(spi_.bills[1], "A\n");
  EXPECT_EQ(spi_.bills[2], "A\nC\n");
}

TEST_F(EtfHoldings, ARemarkIsANoticeOnce) {
  Deliver(338400, {"prev_date", "remark"}, {{"20240531", "mind the gap"}});
  // The same remark again is not reported a second time.
  Deliver(338400, {"prev_date", "remark"}, {{"20240531", "mind the gap"}});
  Deliver(338400, {"prev_date", "remark"}, {{"20240531", ""}});
  DeliverSets(338400, {{{"prev_date", "remark"}, {{"1", "refused"}}}}, 0, 9);  // silently dropped
  Deliver(338400, {"prev_date", "remark"}, {{"20240531", "second"}});
  ASSERT_EQ(spi_.texts.size(), 2u);
  EXPECT_EQ(spi_.texts[0].Seq, 1);
  // The second notice has number 2, so the repeated, empty and failed answers in between have used
  // up none.
  EXPECT_EQ(spi_.texts[1].Seq, 2);
  EXPECT_STREQ(spi_.texts[1].Title, "Remark");
  EXPECT_STREQ(spi_.texts[1].BrokerNo, "7");
  EXPECT_EQ(spi_.bodies[1], "second");
  // A failed remark query is not worth an error report, unlike the position list, whose failure
  // ends the login.
  EXPECT_TRUE(spi_.errors.empty());
}

TEST_F(EtfHoldings, TheMessagePushSplitsWithinItsText) {
  Deliver(331480, {"session_id"}, {{std::string(63, 's')}});
  ASSERT_TRUE(adapter_->has_session_id());
  // Messages and exchange states arrive under the same function number; the issue, 32 here and
  // 33105 for the states, decides how the bytes are read.
  auto push = [&](const std::string& qh) { DeliverSets(620003, {{{"QH"}, {{qh}}}}, 32); };
  // The fields are date, time, sender, title and content. The time 93015 has lost its leading zero
  // and is padded to 09:30:15, and the first two characters of the title are skipped.
  push(std::string("20240506\x01") + "93015\x01" + "ops\x01" + "##Title\x01" + "Body");
  ASSERT_EQ(spi_.texts.size(), 1u);
  EXPECT_STREQ(spi_.texts[0].SendTime, "2024-05-06 09:30:15");
  EXPECT_STREQ(spi_.texts[0].UserNo, "ops");
  EXPECT_STREQ(spi_.texts[0].Title, "Title");
  EXPECT_STREQ(spi_.texts[0].BrokerNo, "Hundsun");
  EXPECT_EQ(spi_.bodies[0], "Body");
  EXPECT_EQ(spi_.texts[0].Seq, 1);
  // No content, a text ending inside the title's skip, a text without
  // separators: no notice, the count unchanged.
  push(std::string("20240506\x01") + "93015\x01" + "ops\x01" + "##Title\x01");
  push(std::string("20240506\x01") + "93015\x01" + "ops\x01" + "#");
  push("20240506");
  // The zero byte is appended as a string of length 1, because a literal would end at it and the
  // tail would never reach the push.
  push(std::string("20240506\x01") + "93015\x01" + "ops\x01" + "##T\x01" + "B2" + std::string(1, '\0') + "tail");
  ASSERT_EQ(spi_.texts.size(), 2u);
  // The three pushes without a notice were not counted, so this one follows directly on number 1.
  EXPECT_EQ(spi_.texts[1].Seq, 2);
  EXPECT_EQ(spi_.bodies[1], "B2");  // the text ends at its zero byte
}

}  // namespace
