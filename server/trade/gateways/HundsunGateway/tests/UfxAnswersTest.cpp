// The query answers as the T2 link hands them to the adapter: messages made
// with the T2 stand-in's own packer (so the rows read as the link reads
// them) go to OnReceivedBizMsg of an adapter without a connection, and the
// hub events it sends are recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "RawTradeSpiStubs.h"
#include "UfxTrade.h"

namespace {

using korvane::IRawTradeApi;
using Row = std::vector<std::string>;

struct Seen {
  std::string kind;
  std::string text;
  char last = 0;
  double a = 0, b = 0;
};

class Spi : public korvane::stubs::IRawTradeSpiStub {
 public:
  void OnMoney(IRawTradeApi*, const korvane::TMoney* m, int, char last) override {
    const double premium = m->OptionPremium, frozen = m->FrozenDeposit, risk = m->RiskRate;
    add({"money", std::string(m->CurrencyNo) + " " + std::to_string(risk), last, premium, frozen});
  }
  void OnCurrency(IRawTradeApi*, const korvane::TUserCurrency* c, int, char last) override {
    add({"currency", c->CurrencyNo, last});
  }
  void OnNotice(IRawTradeApi*, const korvane::TNotice* n, int, char) override {
    const char* body = reinterpret_cast<const char*>(n) + sizeof(korvane::TNotice);
    add({"notice", std::string(n->SendTime) + "|" + n->Title + "|" + n->UserNo + "|" + n->BrokerNo + "|" + body});
  }
  void OnCalcParam(IRawTradeApi*, const korvane::TCalcParam* p, int, char) override {
    const double spec = p->SpecLongMarginRate, fee = p->OpenFeeRate;
    add({"calcparam", std::string(p->Contract.ExchangeNo) + "|" + p->Contract.CommodityNo, 'Y', spec, fee});
  }
  void OnExchangeState(IRawTradeApi*, const korvane::TExchangeState* s, int, char last) override {
    add({"state", std::string(s->ExchangeNo) + "|" + s->State + "|" + s->StateTime, last});
  }
  void OnPosition(IRawTradeApi*, const korvane::TPosition* p, int, char) override {
    const double fp = p->FloatProfit, fpt = p->FloatProfitTrade;
    add({"position", std::string(p->Contract.CommodityNo) + "|" + p->MatchNo, 'Y', fp, fpt});
  }
  void OnCombPosition(IRawTradeApi*, const korvane::TCombPosition* c, int, char last) override {
    const std::int32_t qty = c != nullptr ? c->CombQty : -1;
    add({"comb", c != nullptr ? std::string(c->CombNo) : std::string(), last, static_cast<double>(qty)});
  }
  std::vector<Seen> All(const std::string& kind) {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<Seen> out;
    for (const Seen& s : seen_)
      if (kind.empty() || s.kind == kind) out.push_back(s);
    return out;
  }
  void Clear() {
    std::lock_guard<std::mutex> g(lock_);
    seen_.clear();
  }

 private:
  void add(Seen s) {
    std::lock_guard<std::mutex> g(lock_);
    seen_.push_back(std::move(s));
  }
  std::mutex lock_;
  std::vector<Seen> seen_;
};

class UfxAnswers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(ufx::load_t2(std::string(T2_STANDIN_DIR) + "/", &error)) << error;
  }
  void SetUp() override {
    adapter_ = std::make_unique<ufx::UfxTrade>();
    adapter_->SetSpi(&spi_);
  }
  void TearDown() override { adapter_.reset(); }
  // One answer (or push, with an issue type) of those fields and rows.
  void Deliver(int function, const std::vector<std::string>& names, const std::vector<Row>& rows, int issue = 0,
               int handle = 7) {
    CWrapperPackerInterface* p = ufx::t2().packer(2);
    p->BeginPack();
    for (const std::string& n : names) p->AddField(n.c_str(), 'S', 255, 4);
    for (const Row& r : rows)
      for (const std::string& v : r) p->AddStr(v.c_str());
    p->EndPack();
    CWrapperBizMessageInterface* m = ufx::t2().message();
    m->SetFunction(function);
    m->SetPacketType(1);
    if (issue != 0) m->SetIssueType(issue);
    m->SetContent(p->GetPackBuf(), p->GetPackLen());
    adapter_->OnReceivedBizMsg(nullptr, handle, m);
    m->Release();
    p->Release();
  }
  Spi spi_;
  std::unique_ptr<ufx::UfxTrade> adapter_;
};

TEST_F(UfxAnswers, FundsRowsGiveCurrencyThenMoneyEach) {
  Deliver(338300, {"fund_account", "money_type", "in_premium", "out_premium", "pre_entrust_balance", "entrust_fare",
                   "client_risk_rate"},
          {{"10001", "0", "50", "80", "1000", "10", "85.5"}, {"10001", "1", "80", "50", "1000", "10", "10"}});
  const auto all = spi_.All("");
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].kind, "currency");
  EXPECT_EQ(all[0].text, "CNY");
  EXPECT_EQ(all[1].kind, "money");
  EXPECT_EQ(all[2].kind, "currency");
  EXPECT_EQ(all[2].text, "USD");
  EXPECT_EQ(all[3].kind, "money");
  // Net premium −30 frees nothing from the frozen margin; +30 does.
  EXPECT_EQ(all[1].a, -30);
  EXPECT_EQ(all[1].b, 990);
  EXPECT_EQ(all[3].b, 960);
  EXPECT_EQ(all[1].text, "CNY 0.855000");
  EXPECT_EQ(all[1].last, 'N');
  EXPECT_EQ(all[3].last, 'N');
}

TEST_F(UfxAnswers, NoticePushesAndRemarks) {
  const std::vector<std::string> qh = {"QH"};
  Deliver(620003, qh, {{"20240315\x01" "93005\x01" "broker\x01" "x\x01" "Title\x01" "Body"}}, 33113);
  // An empty sixth part sends nothing.
  Deliver(620003, qh, {{"20240315\x01" "93005\x01" "broker\x01" "x\x01" "Title\x01"}}, 33113);
  auto notices = spi_.All("notice");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text, "2024-03-15 09:30:05|Title|broker|Hundsun|Body");
  // The same remark twice is one notice.
  spi_.Clear();
  for (int i = 0; i < 2; ++i) Deliver(338400, {"combine_type", "prev_date", "remark"}, {{"0", "20240315", "R1"}}, 0, 9);
  notices = spi_.All("notice");
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].text.substr(notices[0].text.find('|')), "|Remark||9|R1");
}

TEST_F(UfxAnswers, ARateEntryIsCompleteWithFeeSpeculationAndHedge) {
  const std::vector<std::string> margin = {"futu_exch_type", "futu_code", "hedge_type", "open_ratio", "open_margin"};
  const std::vector<std::string> fee = {"futu_exch_type", "contract_code", "futufare_type", "open_drop_ratio",
                                        "open_drop_fare"};
  Deliver(338305, margin, {{"F2", "m2409", "2", "0.2", "0"}});
  Deliver(338304, fee, {{"F2", "m2409", "1", "0.0001", "0"}});
  EXPECT_TRUE(spi_.All("calcparam").empty());  // the arbitrage margin completes nothing
  Deliver(338305, margin, {{"F2", "m2409", "0", "0.1", "0"}, {"F2", "m2409", "1", "0.08", "0"}});
  auto params = spi_.All("calcparam");
  ASSERT_EQ(params.size(), 1u);
  EXPECT_EQ(params[0].text, "DCE|M");
  EXPECT_EQ(params[0].a, 0.1);
  EXPECT_EQ(params[0].b, 0.0001);
  // A row of no exchange is kept, never sent.
  spi_.Clear();
  Deliver(338305, {"futu_code", "hedge_type", "open_ratio"}, {{"x2409", "0", "0.1"}, {"x2409", "1", "0.1"}});
  Deliver(338304, {"contract_code", "futufare_type", "open_drop_ratio"}, {{"x2409", "1", "0.1"}});
  EXPECT_TRUE(spi_.All("calcparam").empty());
}

TEST_F(UfxAnswers, ExchangeStatesCarryTheExchangesClock) {
  Deliver(338313, {"futu_exch_type", "exch_status", "entrade_flag"}, {{"F1", "3", "1"}, {"F6", "9", "1"}});
  Deliver(330852, {"futu_exch_type", "curr_time", "diff_time"}, {{"F1", "93015500", "0"}, {"F6", "93015500", "0"}});
  auto states = spi_.All("state");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_NE(states[0].text.find("ZCE|6|"), std::string::npos) << states[0].text;
  EXPECT_NE(states[0].text.find(" 09:30:1"), std::string::npos) << states[0].text;
  spi_.Clear();
  EXPECT_EQ(adapter_->QryExchangeState(), 0);
  states = spi_.All("state");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0].text.substr(0, 6), "ZCE|6|");
  EXPECT_EQ(states[0].last, 'N');
  EXPECT_NE(states[0].text.find(" 09:30:1"), std::string::npos) << states[0].text;
  // GFEX keeps the local clock.
  EXPECT_EQ(states[1].text.substr(0, 7), "GFEX|X|");
  EXPECT_EQ(states[1].last, 'Y');
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[16];
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  EXPECT_EQ(states[1].text.substr(7, 10), date);
}

TEST_F(UfxAnswers, PositionDetailsAndCombinations) {
  Deliver(338326, {"futu_exch_type", "futu_code", "entrust_bs", "hedge_type", "open_date", "business_id",
                   "futu_open_price", "begin_amount", "square_price", "weave_type", "deliver_flag"},
          {{"F2", "m2409", "1", "0", "20240314", "77", "100", "2", "110", "0", "1"},
           {"F6", "lc2409", "1", "0", "20240314", "77", "100", "2", "110", "0", "0"}});
  const auto positions = spi_.All("position");
  ASSERT_EQ(positions.size(), 1u);  // the delivered one is skipped
  EXPECT_EQ(positions[0].text, "LC|77BF6");
  EXPECT_EQ(positions[0].a, 0);    // a queried position starts without float profit
  EXPECT_EQ(positions[0].b, 20);   // (110 − 100) × 2, size 1 without a hub
  // A combination number of more than 47 characters has no '^'.
  const std::string code = "SP m2409&m2501" + std::string(34, '0');
  Deliver(338323, {"arbit_code", "futu_exch_type", "entrust_bs", "current_amount"},
          {{"SP m2409&m2501", "F2", "1", "3"}, {code, "F2", "2", "1"}});
  auto combs = spi_.All("comb");
  ASSERT_EQ(combs.size(), 3u);
  EXPECT_EQ(combs[0].text, "^SP m2409&m2501^B");
  EXPECT_EQ(combs[1].text, "S" + code);
  EXPECT_EQ(combs[2].text, "");
  EXPECT_EQ(combs[2].last, 'Y');
  // A first page reports the stored ones at 0 before asking again.
  spi_.Clear();
  EXPECT_EQ(adapter_->QryCombPositions(), 0);
  combs = spi_.All("comb");
  ASSERT_EQ(combs.size(), 2u);
  for (const Seen& c : combs) {
    EXPECT_EQ(c.a, 0);
    EXPECT_EQ(c.last, 'N');
  }
}

}  // namespace
