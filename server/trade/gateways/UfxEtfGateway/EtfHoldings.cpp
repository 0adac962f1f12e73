// EtfTrade's holdings: the option and lock position answers, the position
// book kept from fills, the margin and fee estimates, the rate pages and the
// covered-call locks. Everything here runs on the T2 link thread.
#include <cstring>
#include <ctime>

#include "EtfCodes.h"
#include "EtfTrade.h"
#include "GatewayText.h"
#include "UfxCodes.h"
#include "UfxHelpers.h"
#include "UfxRows.h"
#include "korvane/VornApi.h"

namespace ufxetf {

using namespace ufx::rows;

namespace {

// Lays the leg over the front of a zeroed key, so TLegKey must match TContractKey's first fields;
// the second leg stays empty.
korvane::TContractKey KeyOfLeg(const korvane::TLegKey& leg) {
  korvane::TContractKey k{};
  std::memcpy(&k, &leg, sizeof leg);
  return k;
}

// The underlyings whose shares covered calls lock.
bool IsLockedUnderlying(const std::string& code) { return is_one_of(code, {"510050", "510300", "510500", "159919"}); }

// Turns contracts into shares for the covered count: 3 contracts move it by 30000.
constexpr std::int32_t kSharesPerContract = 10000;

// Indexes into a lock record's Values, used by both the lock answers and the covered-call count.
constexpr int kLockable = korvane::kLockableQty, kUnlockable = korvane::kUnlockableQty,
              kLocked = korvane::kLockedQty, kCovered = korvane::kCoveredQty;

}  // namespace

// ---- option positions (338023) ---------------------------------------------------

void EtfTrade::OnOptionPositionRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  // This query is a step of the login, so an error fails that step and no row is read.
  if (error != 0) {
    FailLoginStep(error, text, 31, error);
    return;
  }
  const korvane::TLogin l = Snapshot();
  const std::string user(gateway::field_text(l.UserNo));
  korvane::ITradeData* data = trade_data();
  std::string position;
  const int rows = EachRow(u, &position, [&] {
    const std::string type = Text(u, "exchange_type"), code = Text(u, "optcontract_id");
    const std::string exchange = exchange_from_type(type);
    korvane::TContractSignKey key{};
    code_to_key_leg(gateway::field_text(l.Sign), exchange.c_str(), code, key);
    korvane::TPosition p{};
    Copy(p.Sign, gateway::field_text(l.Sign));
    std::memcpy(&p.Contract, &key.Key, sizeof p.Contract);
    // The user and an eight-digit running number: for user 1001 the first is "100100000001". The
    // counter is a member and is not reset here, so numbers go on from page to page.
    Copy(p.PositionNo, gateway::format_text("%s%08d", user.c_str(), ++positionSeq_));
    Copy(p.UserNo, user);
    const char hold = Char(u, "opthold_type");
    // '1' and '2' are both short; '2' also gets hedge 'R', the mark UpdateCoveredLock looks for.
    p.Direct = hold == '0' ? 'B' : hold == '1' || hold == '2' ? 'S' : 'N';
    p.Hedge = hold == '2' ? 'R' : 'T';
    p.IsCombDerived = 'N';
    Copy(p.MatchNo, make_code_direction_key(type, code, p.Direct));
    p.OpenPrice = u->GetDouble("opt_cost_price");
    const std::int32_t qty = u->GetInt("current_amount");
    p.PositionQty = qty;
    p.PrePositionQty = qty;
    Copy(p.CurrencyNo, "CNY");
    // A contract the list gave no price keeps an empty entry: price 0.
    const double settle = settlePrices_.emplace(contract_key_text(p.Contract), 0.0).first->second;
    p.ProfitCalcPrice = settle;
    p.PreSettlePrice = settle;
    const korvane::TCommodity* commodity = data != nullptr ? data->GetCommodity(&p) : nullptr;
    // Without a commodity the size falls back to 1, so the profits are then per unit and not per
    // contract.
    const double size = commodity != nullptr ? commodity->Core.ContractSize : 1.0;
    const double sign = p.Direct == 'B' ? 1.0 : -1.0;
    const double units = static_cast<std::uint32_t>(qty);
    // With a quantity the reference is the settle price itself, so FloatProfit starts at 0.
    // FloatProfitTrade measures from the open price: 2 long contracts of size 10000 opened at 0.05
    // and settled at 0.06 show 200.
    const double reference = qty != 0 ? settle : p.OpenPrice;
    p.FloatProfit = (settle - reference) * units * size * sign;
    p.FloatProfitTrade = (settle - p.OpenPrice) * units * size * sign;
    p.Deposit = p.Deposit2 = u->GetDouble("real_hold_margin");
    Copy(p.UpdateTime, ufx::local_clock_text("%H:%M:%S"));
    p.PositionType = 'D';
    AddQueriedPosition(p);
    // The count is added to the record kept, so covered rows of one underlying sum up: 2 and 3
    // contracts give 50000.
    UpdateCoveredLock(p.Hedge, p.Direct, type, Text(u, "stock_code"), qty);
  });
  if (!position.empty() && rows >= 500) {
    // A full page: the list goes on from its last row.
    SetPaging(kPPositions, position);
    // The next page is fetched by a posted task, and the login waits: step 7 is reached only from
    // a page of fewer than 500 rows or one without a position text.
    PostTask(12);
    return;
  }
  LoginStep(7, 0);
}

// ---- lock positions (338030) and covered calls -------------------------------------

void EtfTrade::ReportLock(const std::string& key, const korvane::TEvent88Record& record) {
  // The callback runs before the lock is taken, so a handler may call lock_position without
  // blocking on holdLock_. Until it returns, lock_position still gives the previous record.
  if (spi() != nullptr) spi()->OnLockPosition(this, &record, 0, 'Y');
  std::lock_guard<std::mutex> g(holdLock_);
  lockPositions_[key] = record;
}

// Hands out a copy made under the lock, so the caller's record does not change with later reports.
// A null out just asks whether the key is known.
bool EtfTrade::lock_position(const std::string& key, korvane::TEvent88Record* out) const {
  std::lock_guard<std::mutex> g(holdLock_);
  auto it = lockPositions_.find(key);
  if (it == lockPositions_.end()) return false;
  if (out != nullptr) *out = it->second;
  return true;
}

namespace {

// A lock record of an underlying for the login: its key text beside it.
korvane::TEvent88Record LockRecordOf(const korvane::TLogin& l, const std::string& ufxExchange,
                                     const std::string& code, std::string* key) {
  const std::string exchange = exchange_from_type(ufxExchange);
  korvane::TContractSignKey k{};
  code_to_key_leg(gateway::field_text(l.Sign), exchange.c_str(), code, k);
  // Starts with zero Values; callers must carry over from the kept record what their own data does
  // not tell.
  korvane::TEvent88Record r{};
  // The hub lists these records by sign.
  gateway::copy_field(r.Key.Sign, gateway::field_text(l.Sign));
  std::memcpy(&r.Key.Key, &k.Key, sizeof r.Key.Key);
  gateway::copy_field(r.UserNo, gateway::field_text(l.UserNo));
  *key = lock_key_text(r.Key.Key);
  gateway::copy_field(r.Text88, *key);
  return r;
}

}  // namespace

void EtfTrade::OnLockablePositionRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  // Unlike the option positions, a failure here is sent as an error event and leaves the login
  // steps alone.
  if (error != 0) {
    SendErrorEvent(error, text, 0);
    return;
  }
  const korvane::TLogin l = Snapshot();
  std::string position;
  // Lives outside the row function because the last direction read decides below which of the two
  // queries goes on.
  char direction = 0;
  const int rows = EachRow(u, &position, [&] {
    // A row of no stock (an empty answer's) holds no lock.
    if (Text(u, "stock_code").empty()) return;
    std::string key;
    korvane::TEvent88Record r = LockRecordOf(l, Text(u, "exchange_type"), Text(u, "stock_code"), &key);
    const std::int32_t amount = u->GetInt("enable_amount");
    direction = Char(u, "lock_direction");
    korvane::TEvent88Record old{};
    const bool known = lock_position(key, &old);
    // An answer tells one side of the lock, so the other values come from the kept record or are
    // 0. Direction '2' brings the unlockable amount; any other direction is taken as lockable.
    if (direction == '2') {
      r.Values[kUnlockable] = amount;
      r.Values[kCovered] = known ? old.Values[kCovered] : 0;
      r.Values[kLockable] = known ? old.Values[kLockable] : 0;
      // Locked shares are those covering calls plus those free to unlock: 20000 covered and 10000
      // unlockable make 30000. The lockable branch cannot work this out and keeps the old sum.
      r.Values[kLocked] = (known ? old.Values[kCovered] : 0) + amount;
    } else {
      r.Values[kLockable] = amount;
      r.Values[kLocked] = known ? old.Values[kLocked] : 0;
      r.Values[kCovered] = known ? old.Values[kCovered] : 0;
      r.Values[kUnlockable] = known ? old.Values[kUnlockable] : 0;
    }
    ReportLock(key, r);
  });
  // A page of 50 rows is a full one here, and the query is repeated at once from the last position
  // instead of through a posted task.
  if (!position.empty() && rows >= 50) {
    if (direction == '1')
      QryLockable(position.c_str());
    else
      QryUnlockable(position.c_str());
  }
}

void EtfTrade::UpdateCoveredLock(char hedge, char direct, const std::string& ufxExchange, const std::string& code,
                                 std::int32_t qty) {
  // Only covered positions, hedge 'R', touch the locks. A single blank counts as no code, like an
  // empty text.
  if (hedge != 'R' || code.empty() || code == " ") return;
  std::string key;
  korvane::TEvent88Record r = LockRecordOf(Snapshot(), ufxExchange, code, &key);
  // Any other underlying leaves without a report, and its record stays as it was.
  if (!IsLockedUnderlying(code)) return;
  korvane::TEvent88Record old{};
  const bool known = lock_position(key, &old);
  // A covered sale adds to the count and a covered buy takes from it: with 50000 counted, buying
  // back 2 contracts leaves 30000.
  if (direct == 'S') {
    std::memcpy(r.Values, old.Values, sizeof r.Values);  // zeros when none is kept
    r.Values[kCovered] = qty * kSharesPerContract + (known ? old.Values[kCovered] : 0);
  } else if (direct == 'B') {
    // A buy-back without a record reports a record of zeros; the count is
    // not clamped (more may be bought back than was counted).
    if (known) {
      std::memcpy(r.Values, old.Values, sizeof r.Values);
      r.Values[kCovered] = old.Values[kCovered] - qty * kSharesPerContract;
    }
  } else {
    return;
  }
  // Covered is the one value moved here; lockable, unlockable and locked are carried over and stay
  // as they were until the next lock answer.
  ReportLock(key, r);
}

// ---- the position book -------------------------------------------------------------

void EtfTrade::AddQueriedPosition(const korvane::TPosition& p) {
  // The book takes the position first, so a callback that leads back into the book finds it there.
  // The same record is reported both as current and as historical position.
  etfBook_.AddLoaded(p);
  if (spi() != nullptr) {
    spi()->OnPosition(this, &p, 0, 'Y');
    spi()->OnHisPosition(this, &p, 0, 'Y');
  }
  SendPositionCalc(p);
}

void EtfTrade::OpenPositionFromMatch(const korvane::TMatch& f, double settle) {
  // Opening and closing fills have a method each, and each returns at once on the other's fills,
  // so a fill can be passed to both.
  if (f.Offset != 'O') return;
  const std::string number =
      format_position_key(gateway::field_text(f.MatchDateTime).substr(0, 10), gateway::field_text(f.SystemNo),
                          gateway::field_text(f.UserNo), contract_key_text(f.Contract), f.Direct, f.Hedge);
  // A combination leg unless the fill's order is known as a one-leg order.
  const bool combined = !(f.Order != nullptr && f.Order->Insert.Contract.ContractNo2[0] == 0);
  korvane::TPosition p{};
  // The margin estimate is handed in as a function because it needs the position that the book
  // builds from the fill. On false nothing is reported.
  if (!etfBook_.OpenFromFill(f, combined, number, settle,
                             [this](const korvane::TPosition& q) { return EstimatePositionMargin(q); }, &p))
    return;
  if (spi() != nullptr) spi()->OnPosition(this, &p, 0, 'Y');
  SendPositionCalc(p);
}

void EtfTrade::ClosePositionsFromMatch(korvane::TMatch& f, double settle) {
  if (f.Offset == 'O') return;
  const korvane::TCommodity* commodity = f.Commodity;
  korvane::ITradeData* data = trade_data();
  // The fill's own commodity comes first and the lookup is the fallback; with neither, the size is
  // 1.
  if (commodity == nullptr && data != nullptr) commodity = data->GetCommodity(&f);
  const double size = commodity != nullptr ? commodity->Core.ContractSize : 1.0;
  // One fill can change several positions. For each the position goes out first, then its
  // calculation, then the close detail, so a listener has the new position before the detail of
  // its close.
  for (const gateway::PositionBook::Change& c : etfBook_.CloseByFill(f, settle, size)) {
    if (spi() != nullptr) spi()->OnPosition(this, &c.position, 0, 'Y');
    SendPositionCalc(c.position);
    if (spi() != nullptr) spi()->OnCloseDetail(this, &c.close, 0, 'Y');
  }
}

// ---- estimates ---------------------------------------------------------------------

const korvane::TCommodity* EtfTrade::CommodityOf(const korvane::TLegSignKey& record, const korvane::TCommodity* own,
                                                 const korvane::TMatch* openFill) {
  // The pointers already at hand are tried first and the data lookup last. A null result has been
  // logged, and both estimates turn it into 0.
  if (own != nullptr) return own;
  if (openFill != nullptr && openFill->Commodity != nullptr) return openFill->Commodity;
  korvane::ITradeData* data = trade_data();
  const korvane::TCommodity* c = data != nullptr ? data->GetCommodity(&record) : nullptr;
  if (c == nullptr) log_if(true, "%s commodity not exist", contract_key_text(record.Key).c_str());
  return c;
}

const EtfTrade::RateWork* EtfTrade::RatesOf(const std::string& user, const korvane::TLegKey& leg) {
  const std::string code = key_to_code(KeyOfLeg(leg));
  const std::string full = make_user_code_key(user, code);
  // The contract's own rates win; the entry of its underlying is the fallback. The result points
  // into calcParams_ and is no copy, so later rate rows change what it shows.
  auto it = calcParams_.find(full);
  if (it == calcParams_.end()) it = calcParams_.find(ufx::underlying_key(user, code));
  if (it != calcParams_.end()) return &it->second;
  log_if(true, "%s calcparam not exist", full.c_str());
  return nullptr;
}

double EtfTrade::EstimatePositionMargin(const korvane::TPosition& p) {
  const bool option = p.Contract.CommodityType == 'O';
  // A bought option ties up no margin, so it returns before a lookup could log something missing.
  if (option && p.Direct == 'B') return 0;
  korvane::TLegSignKey record{};
  std::memcpy(&record, &p, sizeof record);
  const korvane::TCommodity* commodity = CommodityOf(record, p.Commodity, p.OpenMatch);
  if (commodity == nullptr) return 0;
  const RateWork* rates = RatesOf(std::string(gateway::field_text(p.UserNo)), p.Contract);
  if (rates == nullptr) return 0;
  const korvane::TCalcParam& c = rates->param;
  double ratio, fixed;
  ufx::margin_rate_of(c, p.Hedge, p.Direct == 'B', &ratio, &fixed);
  // A position held from before is valued at the previous settle price, one opened today at its
  // open price.
  const double price = p.PrePositionQty != 0 ? p.PreSettlePrice : p.OpenPrice;
  const std::uint32_t qty = static_cast<std::uint32_t>(p.PositionQty);
  double underlying = 0;
  if (option) {
    korvane::TLegKey under = p.Contract;
    // Builds the underlying's settle-price key. Both changes are needed: contract_key_text writes
    // the option form for type 'O' even without a strike, and type 'F' alone would leave the
    // strike in the leg.
    under.CommodityType = 'F';
    std::memset(under.StrikePrice1, 0, sizeof under.StrikePrice1);
    under.CallOrPutFlag1 = 'N';
    const std::string text = contract_key_text(under);
    auto s = settlePrices_.find(text);
    // Without the underlying's price the margin is given as 0, not worked out from a price of 0;
    // the log tells the two apart.
    if (s == settlePrices_.end()) {
      log_if(true, "%s quote not exist", text.c_str());
      return 0;
    }
    underlying = s->second;
  }
  return ufx::position_margin(gateway::field_text(p.Contract.ExchangeNo), option, p.Direct, p.Contract.CallOrPutFlag1,
                              price, commodity->Core.ContractSize, qty, ratio, fixed, underlying,
                              std::atof(std::string(gateway::field_text(p.Contract.StrikePrice1)).c_str()));
}

std::uint32_t EtfTrade::UpdateTodayOpenQty(const korvane::TMatch& f, char mode) { return todayOpen_.Take(f, mode); }

// More than a calculation: it also books the fill in the today-open table, so it belongs to a
// fill's arrival and is no query to repeat at will.
double EtfTrade::EstimateMatchFee(const korvane::TMatch& f) {
  korvane::TLegSignKey record{};
  std::memcpy(&record, &f, sizeof record);
  const korvane::TCommodity* commodity = CommodityOf(record, f.Commodity, nullptr);
  // Returns before the booking, since the cover mode that the booking needs comes from the
  // commodity.
  if (commodity == nullptr) return 0;
  // The fill is booked even when its rates turn out to be missing.
  const std::uint32_t today = UpdateTodayOpenQty(f, commodity->Core.CoverMode);
  const RateWork* rates = RatesOf(std::string(gateway::field_text(f.UserNo)), f.Contract);
  if (rates == nullptr) return 0;
  return gateway::fill_fee(f, rates->param, commodity->Core.ContractSize, today, commodity->Core.CoverMode);
}

// ---- rate pages (338304, 338039) -----------------------------------------------------

bool EtfTrade::rate_entry(const std::string& key, RateWork* out) const {
  auto it = calcParams_.find(key);
  if (it == calcParams_.end()) return false;
  if (out != nullptr) *out = it->second;
  return true;
}

bool EtfTrade::FillRateKey(RateWork& w, CWrapperUnPackerInterface* u) {
  const korvane::TLogin l = Snapshot();
  // A row without its exchange is kept under "NONE": the estimates use it,
  // the hub never sees it.
  const std::string exchange = Has(u, "exchange_type") ? exchange_from_type(Text(u, "exchange_type")) : "NONE";
  korvane::TContractSignKey key{};
  code_to_key_leg(gateway::field_text(l.Sign), exchange.c_str(), Text(u, "option_code"), key);
  korvane::TCalcParam& p = w.param;
  Copy(p.Sign, gateway::field_text(l.Sign));
  std::memcpy(&p.Contract, &key.Key, sizeof p.Contract);
  Copy(p.UserNo, gateway::field_text(l.UserNo));
  Copy(p.CurrencyNo, "CNY");
  // Tells the callers whether the row may be reported; the key fields are filled in either case.
  return exchange != "NONE";
}

void EtfTrade::ReportRateIfComplete(const RateWork& w) {
  // The fee and the three margin pairs come in separate rows, in whatever order, and the record
  // goes out once the four flags are set. After that, each further row for the contract reports it
  // again.
  if (!(w.fee && w.spec && w.hedge && w.arb)) return;
  korvane::TCalcParam copy = w.param;
  // Set on the copy alone; the kept record does not carry the mark.
  copy.Complete = 1;
  if (spi() != nullptr) spi()->OnCalcParam(this, &copy, 0, 'Y');
}

void EtfTrade::OnCommissionRatePage(CWrapperUnPackerInterface* u) {
  const std::string user(gateway::field_text(Snapshot().UserNo));
  std::string position;
  const int rows = EachRow(u, &position, [&] {
    // Both rate pages build the key the same way from the user and the code, so fees and margins
    // of one contract meet in one entry. The first row to name a contract creates it.
    RateWork& w = calcParams_[make_user_code_key(user, Text(u, "contract_code"))];
    const bool known = FillRateKey(w, u);
    w.fee = true;
    // A type of no rates sets the flag alone.
    ufx::set_fee_rates(w.param, Char(u, "futufare_type"), u->GetDouble("open_drop_ratio"),
                       u->GetDouble("drop_today_ratio"), u->GetDouble("open_drop_fare"), u->GetDouble("drop_today_fare"));
    if (known) ReportRateIfComplete(w);
  });
  if (!position.empty()) {
    // The position is stored even from a short page, but only a full one of 500 rows asks for
    // more; otherwise the login goes on.
    SetPaging(kPFees, position);
    if (rows >= 500) {
      PostTask(15);
      return;
    }
  }
  LoginStep(10, 0);
}

void EtfTrade::OnMarginRatePage(CWrapperUnPackerInterface* u) {
  const std::string user(gateway::field_text(Snapshot().UserNo));
  std::string position;
  const int rows = EachRow(u, &position, [&] {
    // A row without its code is passed over; the rows after it are read.
    if (!Has(u, "optcomb_code")) return;
    RateWork& w = calcParams_[make_user_code_key(user, Text(u, "optcomb_code"))];
    const bool known = FillRateKey(w, u);
    const double ratio = u->GetDouble("open_ratio"), fixed = u->GetDouble("open_margin");
    // This counter's hedge types: '1' arbitrage, '2' hedge.
    switch (Char(u, "hedge_type")) {
      case '0':
        w.spec = true;
        ufx::set_margin_pair(w.param, ufx::MarginPair::Speculation, ratio, fixed);
        break;
      case '1':
        w.arb = true;
        ufx::set_margin_pair(w.param, ufx::MarginPair::Arbitrage, ratio, fixed);
        break;
      case '2':
        w.hedge = true;
        ufx::set_margin_pair(w.param, ufx::MarginPair::Hedge, ratio, fixed);
        break;
      // Other hedge types set no rates and no flag, though a record that is already complete is
      // still reported again below.
      default: break;
    }
    if (known) ReportRateIfComplete(w);
  });
  if (!position.empty()) {
    SetPaging(kPMargins, position);
    // Margin pages are full at 50 rows, not at 500 as the fee pages are; a wrong limit would end
    // the list early.
    if (rows >= 50) {
      PostTask(14);
      return;
    }
  }
  LoginStep(9, 0);
}

}  // namespace ufxetf
