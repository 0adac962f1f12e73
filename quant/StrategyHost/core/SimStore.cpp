// The simulated account's store: its start and reset, the contract cost
// records, the trade and strategy positions, the stop points, the lines of
// booked and real orders, the publication of the trade positions to
// QuantLink and the move of the account on a switch of the first account.
#include <cmath>
#include <cstring>

#include "FrameBuild.h"
#include "Strategy.h"
#include "TimeText.h"
#include "platform/Codepage.h"

namespace korvane::strategyhost {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;


// "%s^%s^%c" of account, contract and hedge, put together by hand (every
// bar looks positions up).
std::string PositionKey(const std::string& account, const std::string& contract, char hedge) {
  // Going through c_str() ends each part at its first NUL, as "%s" would, so a string with
  // trailing NULs gives the same key as the plain text.
  std::string key(account.c_str());
  key += '^';
  key += contract.c_str();
  key += '^';
  // A zero hedge adds nothing, so the key then ends in the separator: account "A1", contract "X"
  // and hedge 'T' give "A1^X^T", with hedge 0 "A1^X^".
  if (hedge) key += hedge;
  return key;
}

std::wstring GbkWide(const std::string& text) { return platform::ToWide(text, platform::kCodePageGbk); }

}  // namespace

// Sets just the six equity figures and leaves the rest of the statistics as they are;
// ResetSimulatedAccount zeroes those first.
void CStrategy::StartSimulatedAccount() {
  double balance;
  {
    // The data lock is given back before the trade lock is taken. Holding both here would reverse
    // the required order, trade lock first, and could deadlock.
    Lock lock(dataLock_);
    balance = config_.Balance;
  }
  Lock lock(sim_.TradeLock);
  TradeStatistics& s = sim_.Stats;
  // The lowest equity has to start at the funds as well: left at zero, no positive equity could
  // ever fall below it.
  s.PeakEquity = s.LowestEquity = s.InitialFunds = s.Equity = s.Available = s.EquityAtLastTrip = balance;
}

// Empties the book for a new run, then rebuilds what the emptying wiped: clearing the limits also
// drops their four settings and the memset also drops the funds, so both calls at the end must
// come after the block.
void CStrategy::ResetSimulatedAccount() {
  {
    Lock lock(sim_.TradeLock);
    sim_.FirstBarDate = sim_.LastBarDate = 0;
    sim_.RunOrderCounter = 0;
    std::memset(&sim_.Stats, 0, sizeof sim_.Stats);
    sim_.WinStreak = sim_.LossStreak = 0;
    sim_.FlatBarTime = 0;
    sim_.FlatBars = 0;
    sim_.FlatRun = sim_.LongestFlatRun = sim_.FlatRunRaised = 0;
    sim_.Positions.clear();
    // The emptied book is not published by itself; the next StoreTradePosition raises the flag
    // again.
    sim_.Changed.store(false);
    // The match arrays are plain pointers owned by the journal, so clearing the vector directly
    // would leak them.
    sim_.ClearJournal();
    sim_.EquityPoints.clear();
    sim_.StrategyPositions.clear();
    sim_.DailyEquity.clear();
    sim_.TripResults.clear();
    // Every run counts its openings from zero.
    sim_.Limits.Clear();
    // Kept: the contract costs, the five period lists and the back-test
    // order copies.
  }
  LoadOpeningLimits();
  StartSimulatedAccount();
}

// Copies the settings out under the data lock and hands them over under the trade lock, one after
// the other and never nested. The counters of a run in progress are kept.
void CStrategy::LoadOpeningLimits() {
  std::int32_t openCounts, singleCounts;
  char forbidBack, forbidOpen;
  {
    Lock lock(dataLock_);
    openCounts = config_.OpenCounts;
    singleCounts = config_.SingleCounts;
    forbidBack = config_.ForbidBack;
    forbidOpen = config_.ForbidOpen;
  }
  Lock lock(sim_.TradeLock);
  sim_.Limits.Load(openCounts, singleCounts, forbidBack, forbidOpen);
}

// Returns the contract's cost record, creating it from the configuration on first use. Later
// changes of the configured rates do not reach a record that already exists; only contract size
// and price tick are refreshed.
ContractCost CStrategy::GetContractCost(const std::string& contract) {
  ContractCost fresh{};
  double size = 0, tick = 0;
  bool known = false;
  {
    Lock lock(dataLock_);
    // Any mode but 1 makes the margin a ratio of the turnover, so the deposit rate is stored
    // unscaled.
    fresh.MarginMode = 2;
    fresh.MarginValue = config_.DepositRate;
    fresh.OpenFeeMode = static_cast<std::uint8_t>(config_.OpenFeeMode);
    // Mode 2 is configured in percent and stored as a ratio: 0.5 becomes 0.005. An amount per lot
    // is taken unchanged.
    fresh.OpenFeeValue = config_.OpenFeeValue * (config_.OpenFeeMode == 2 ? 0.01 : 1.0);
    fresh.CoverFeeMode = static_cast<std::uint8_t>(config_.CoverFeeMode);
    fresh.CoverFeeValue = config_.CoverFeeValue * (config_.CoverFeeMode == 2 ? 0.01 : 1.0);
    fresh.SlippageTicks = config_.MoveTick;
    auto it = contracts_.find(contract);
    if (it != contracts_.end()) {
      known = true;
      size = it->second.ContractSize;
      tick = it->second.PriceTick;
    }
  }
  Lock lock(sim_.TradeLock);
  // try_emplace leaves an existing record alone, so costs given through SetContractCost survive
  // this call.
  ContractCost& stored = sim_.Costs.try_emplace(contract, fresh).first->second;
  // The contract record may become known after the cost record was made, so both values are
  // renewed on each call. While it is unknown, the stored ones stay, zero in a fresh record.
  if (known) {
    stored.ContractSize = size;
    stored.PriceTick = tick;
  }
  return stored;
}

// Replaces the whole record, contract size and price tick included; the next GetContractCost
// overwrites those two again if the contract is known. An empty contract or a null cost changes
// nothing.
void CStrategy::SetContractCost(const std::string& contract, const ContractCost* cost) {
  if (contract.empty() || !cost) return;
  Lock lock(sim_.TradeLock);
  sim_.Costs[contract] = *cost;
}

// The key is built from the record's own fields, so the map key and the record cannot disagree. An
// earlier record under that key is replaced.
void CStrategy::StoreTradePosition(const TradePosition& position) {
  Lock lock(sim_.TradeLock);
  sim_.Positions[PositionKey(KV_FIELD(position, UserNo), KV_FIELD(position, Cont), position.Hedge)] = position;
  sim_.Changed.store(true);
}

// Copies the record out under the lock, so the caller keeps no reference into the map. Without a
// match, out is left untouched.
bool CStrategy::FindTradePosition(const std::string& account, const std::string& contract, char hedge,
                                  TradePosition* out) {
  Lock lock(sim_.TradeLock);
  auto it = sim_.Positions.find(PositionKey(account, contract, hedge));
  if (it == sim_.Positions.end()) return false;
  *out = it->second;
  return true;
}

// Nothing is reported when no record matches and out then keeps its contents, so the caller must
// initialise it beforehand.
void CStrategy::GetStrategyPosition(const std::string& account, const std::string& contract, char hedge,
                                    StrategyPosition* out) {
  Lock lock(sim_.TradeLock);
  for (const StrategyPosition& p : sim_.StrategyPositions) {
    if (p.Hedge == hedge && KV_FIELD(p, UserNo) == account && KV_FIELD(p, Cont) == contract) {
      *out = p;
      return;
    }
  }
}

// Merges the positions of all accounts in one contract and hedge. Quantities and money are added
// to what out already holds, so it must come in zeroed; only the bar indexes are set here, because
// for them 0 is a real bar and -1 means none.
void CStrategy::SumStrategyPositions(const std::string& contract, char hedge, StrategyPosition* out) {
  out->FirstEntry.BarIndex = out->LastExit.BarIndex = out->LastEntry.BarIndex = -1;
  out->LastLongEntryBar = out->LastShortEntryBar = -1;
  Lock lock(sim_.TradeLock);
  for (const StrategyPosition& p : sim_.StrategyPositions) {
    if (p.Hedge != hedge || KV_FIELD(p, Cont) != contract) continue;
    quant::CopyText(out->Cont, sizeof out->Cont, contract);
    // The prices are averages weighted by quantity: 2 lots at 100 and 3 at 110 give (200 + 330) /
    // 5 = 106. The new totals stay in locals until both prices are done, since the formulas need
    // the old quantities as weights. A zero total skips the division.
    const std::uint64_t longs = out->LongQty + p.LongQty, shorts = out->ShortQty + p.ShortQty;
    if (longs != 0)
      out->LongPrice = (out->LongPrice * static_cast<double>(out->LongQty) + p.LongPrice * static_cast<double>(p.LongQty)) /
                       static_cast<double>(longs);
    if (shorts != 0)
      out->ShortPrice =
          (out->ShortPrice * static_cast<double>(out->ShortQty) + p.ShortPrice * static_cast<double>(p.ShortQty)) /
          static_cast<double>(shorts);
    out->LongQty = longs;
    out->ShortQty = shorts;
    // The whole point is copied, so bar, date, time and price come from the same account: the
    // earliest for the first entry, the latest for the other two. An account that never closed has
    // exit bar -1 and cannot displace a real exit.
    if (out->FirstEntry.BarIndex == -1 || p.FirstEntry.BarIndex < out->FirstEntry.BarIndex) out->FirstEntry = p.FirstEntry;
    if (out->LastExit.BarIndex == -1 || p.LastExit.BarIndex > out->LastExit.BarIndex) out->LastExit = p.LastExit;
    if (out->LastEntry.BarIndex == -1 || p.LastEntry.BarIndex > out->LastEntry.BarIndex) out->LastEntry = p.LastEntry;
    // Entry price, highest and lowest belong to one entry and move together with its bar; mixing
    // them between accounts would describe no real entry. On equal bars the position created first
    // wins.
    if (out->LastLongEntryBar == -1 || p.LastLongEntryBar > out->LastLongEntryBar) {
      out->LastLongEntryBar = p.LastLongEntryBar;
      out->LongEntryPrice = p.LongEntryPrice;
      out->LongHighest = p.LongHighest;
      out->LongLowest = p.LongLowest;
    }
    if (out->LastShortEntryBar == -1 || p.LastShortEntryBar > out->LastShortEntryBar) {
      out->LastShortEntryBar = p.LastShortEntryBar;
      out->ShortEntryPrice = p.ShortEntryPrice;
      out->ShortHighest = p.ShortHighest;
      out->ShortLowest = p.ShortLowest;
    }
    out->FloatProfit += p.FloatProfit;
    out->LongMargin += p.LongMargin;
    out->ShortMargin += p.ShortMargin;
    out->CoverProfit += p.CoverProfit;
    out->Fees += p.Fees;
  }
}

// Unlike SumStrategyPositions, this takes in every hedge of the contract and fills the five money
// fields alone. They are added to out, which therefore has to be initialised by the caller.
void CStrategy::SumStrategyMoney(const std::string& contract, StrategyPosition* out) {
  Lock lock(sim_.TradeLock);
  for (const StrategyPosition& p : sim_.StrategyPositions) {
    if (KV_FIELD(p, Cont) != contract) continue;
    out->FloatProfit += p.FloatProfit;
    out->LongMargin += p.LongMargin;
    out->ShortMargin += p.ShortMargin;
    out->CoverProfit += p.CoverProfit;
    out->Fees += p.Fees;
  }
}

// Stores the given entry, replacing any earlier one for this kind and contract, and returns a copy
// of it. The floating flag is atomic and can be cleared under the data lock; taking the trade lock
// here would reverse the lock order.
StopPointEntry CStrategy::GetStopPointEntry(StopKind kind, const StopPointEntry& entry, const std::string& contract) {
  Lock lock(dataLock_);
  StopPointEntry& stored = stopPoints_[static_cast<int>(kind)][contract];
  stored = entry;
  // A new floating stop starts inactive.
  if (kind == StopKind::Floating) sim_.FloatStopActive.store(false);
  return stored;
}

// Uses find instead of the index operator, so that asking for a contract without a stop does not
// create an all-zero entry. In that case out is not written.
bool CStrategy::FindStopPointEntry(StopKind kind, const std::string& contract, StopPointEntry* out) {
  Lock lock(dataLock_);
  const auto& map = stopPoints_[static_cast<int>(kind)];
  auto it = map.find(contract);
  if (it == map.end()) return false;
  *out = it->second;
  return true;
}

namespace {

// One code letter with its wording in simplified Chinese, traditional Chinese and English.
struct Texts {
  char Letter;
  const wchar_t* Zh;
  const wchar_t* Tw;
  const wchar_t* En;
};

// The first row with the letter wins. An unknown letter falls back to the wording of other, so a
// new order code still yields a line.
const wchar_t* PickText(const CStrategy& e, const Texts* table, std::size_t n, char letter, const Texts& other) {
  for (std::size_t i = 0; i < n; ++i)
    if (table[i].Letter == letter) return e.Text(table[i].Zh, table[i].Tw, table[i].En);
  return e.Text(other.Zh, other.Tw, other.En);
}

// Deduces the row count from the array, so a table can grow without its callers being changed.
template <std::size_t N>
const wchar_t* PickText(const CStrategy& e, const Texts (&table)[N], char letter, const Texts& other) {
  return PickText(e, table, N, letter, other);
}

// The English "Buy " and "Sell " end in a blank because FormatOrderLine prints the offset directly
// behind them, as in "Buy Open"; the Chinese words need no gap.
const Texts kDirections[] = {
    {'B', L"买", L"買", L"Buy "}, {'S', L"卖", L"賣", L"Sell "}, {'A', L"双边", L"雙邊", L"Bilateral"}};
// The letter of a fallback row is never compared. This one also stands in for an unknown hedge
// letter.
const Texts kNoDirection = {0, L"无", L"無", L"None"};
const Texts kOffsets[] = {{'O', L"开", L"開", L"Open"},
                          {'C', L"平", L"平", L"Cover"},
                          {'T', L"平今", L"平今", L"Close Today"},
                          {'1', L"开平", L"開平", L"O/C"},
                          {'2', L"平开", L"平開", L"Close and Open"}};
const Texts kEmpty = {0, L"", L"", L""};
const Texts kHedges[] = {{'T', L"投机", L"投機", L"Speculate"},
                         {'B', L"套保", L"套保", L"Hedge"},
                         {'S', L"套利", L"套利", L"Spread"},
                         {'M', L"做市", L"做市", L"Market maker"}};
const Texts kOrderTypes[] = {
    {'1', L"市价单", L"市價單", L"Market Order"},
    {'2', L"限价单", L"限價單", L"Limited Price Order"},
    {'3', L"市价止损", L"市價止損", L"Stop loss at Market"},
    {'4', L"限价止损", L"限價止損", L"Stop loss at limit price"},
    {'5', L"行权", L"行權", L"Exercise"},
    {'6', L"弃权", L"棄權", L"Waiver"},
    {'7', L"询价", L"詢價", L"Enquiry"},
    {'8', L"应价", L"應價", L"Bidding price"},
    {'9', L"冰山单", L"冰山單", L"Iceberg Order"},
    {'A', L"影子单", L"影子單", L"Shadow Order"},
    {'B', L"互换", L"互換", L"Swap"},
    {'C', L"套利申请", L"套利申請", L"Spread Application"},
    {'D', L"套保申请", L"套保申請", L"Hedging application"},
    {'F', L"行权前期权自对冲申请", L"行權前期權自對衝申請", L"Option Auto Close"},
    {'G', L"履约后期货自对冲申请", L"履約后期貨自對衝申請", L"Future Auto Close"},
    {'H', L"做市商留仓", L"做市商留倉", L"Market Option Keep"},
};
const Texts kUndefined = {0, L"未定义", L"未定義", L"Undefine"};
const Texts kTriggerPrices[] = {
    {'L', L"最新价", L"最新價", L"Latest Price"}, {'B', L"买价", L"買價", L"Bid Price"}, {'A', L"卖价", L"賣價", L"Ask Price"}};
// Case matters: the capitals include the limit price, the small letters exclude it.
const Texts kConditions[] = {{'G', L">=", L">=", L">="}, {'L', L"<=", L"<=", L"<="}, {'g', L">", L">", L">"},
                             {'l', L"<", L"<", L"<"}};
const Texts kValidities[] = {{'0', L"当日有效", L"當日有效", L"GFD"},
                             {'1', L"长期有效", L"長期有效", L"GTC"},
                             {'2', L"限期有效", L"限期有效", L"GTD"},
                             {'3', L"即时部分", L"即時部分", L"IOC"},
                             {'4', L"即时全部", L"即時全部", L"FOK"}};
const Texts kSources[] = {
    {'A', L"自动单", L"自動單", L"Auto Order"}, {'C', L"条件单", L"條件單", L"Condition Order"}, {'P', L"预埋单", L"預埋單", L"Pre-hour"}};

}  // namespace

std::wstring CStrategy::FormatOrderLine(const SignalOrder& o) {
  // The converted names are temporaries that live until the end of this full expression, so their
  // c_str() pointers hold during the call. The casts give the variadic arguments exactly the sizes
  // that %d and %lld read.
  return quant::WFormat(L"[%d], %ls, %ls, %ls%ls, %.7f, %d, %ls, %ls, %d, %lld", static_cast<int>(o.OrderId),
                        GbkWide(KV_FIELD(o, UserNo)).c_str(), GbkWide(KV_FIELD(o, Cont)).c_str(),
                        PickText(*this, kDirections, o.Direct, kNoDirection), PickText(*this, kOffsets, o.Offset, kEmpty),
                        o.Price, static_cast<int>(o.Qty), PickText(*this, kOrderTypes, o.OrderType, kUndefined),
                        PickText(*this, kHedges, o.Hedge, kNoDirection), static_cast<int>(o.TradeDate),
                        static_cast<long long>(o.BarTime));
}

// Logs an order request in the layout of a booked signal by copying its fields into a temporary
// SignalOrder for FormatOrderLine. Trade date and bar time have no source here and print as 0.
void CStrategy::PrintRealOrder(const QuantOrderReq& r) {
  SignalOrder o;
  std::memset(&o, 0, sizeof o);
  {
    Lock lock(sim_.TradeLock);
    // Real orders draw their number from the run's counter, which the trade lock guards. The
    // counter is raised first, so the first number after a reset is 1.
    o.OrderId = ++sim_.RunOrderCounter;
  }
  quant::CopyText(o.UserNo, sizeof o.UserNo, KV_FIELD(r, UserNo));
  quant::CopyText(o.Cont, sizeof o.Cont, KV_FIELD(r, Cont));
  o.OrderType = r.OrderType;
  o.Direct = r.Direct;
  o.Offset = r.Offset;
  o.Hedge = r.Hedge;
  o.Price = r.OrderPrice;
  o.Qty = r.OrderQty;
  const std::wstring head = L"(real)" + FormatOrderLine(o);
  const wchar_t* trigger = PickText(*this, kTriggerPrices, r.TriggerMode, kEmpty);
  const wchar_t* compare = PickText(*this, kConditions, r.TriggerCondition, kEmpty);
  std::wstring condition;
  // Printed only if both letters are known, since half a condition would mislead. Trigger 'L',
  // condition 'G' and price 3500 give "Latest Price>=3500.0000000" in English.
  if (*trigger && *compare) condition = quant::WFormat(L"%ls%ls%.7f", trigger, compare, r.TriggerPrice);
  std::string until = KV_FIELD(r, ValidTime);
  if (until.size() > 50) until.resize(50);
  const std::wstring validity =
      quant::WFormat(L"%ls %ls", PickText(*this, kValidities, r.ValidType, kEmpty), GbkWide(until).c_str());
  // The request's order-source letter sits after its order type.
  const wchar_t* source = PickText(*this, kSources, r.Reserved144, kEmpty);
  WriteLog(quant::WFormat(L"%ls %ls %ls %ls", head.c_str(), source, validity.c_str(), condition.c_str()), 'S');
}

void CStrategy::PublishTradePositions() {
  // The flag is cleared before the copy is made. A position stored meanwhile raises it again and
  // is sent next time; clearing it afterwards could lose that change.
  if (!sim_.Changed.exchange(false)) return;
  std::vector<TradePosition> list;
  {
    Lock lock(sim_.TradeLock);
    list.reserve(sim_.Positions.size());
    for (const auto& [key, p] : sim_.Positions) list.push_back(p);
  }
  // Sent from the copy with the trade lock released, so bookings do not wait for the pipe.
  SendStrategyPositions(std::move(list));
}

// Sends the positions in frames of up to 100 rows under one request id, then a frame without rows
// whose last argument is 0 instead of 1. 250 positions make frames of 100, 100, 50 and 0 rows; an
// empty list sends just the final one.
void CStrategy::SendStrategyPositions(std::vector<TradePosition> list) {
  const std::uint32_t request = NextRequestId();
  double fees, equity, available;
  {
    // Read once in a single hold, so every row of the request carries the same account figures.
    Lock lock(sim_.TradeLock);
    fees = sim_.Stats.FeeSum;
    equity = sim_.Stats.Equity;
    available = sim_.Stats.Available;
  }
  // The account's real position of a side: today's quantity, the
  // quantity and its price; zeros without one. The data lock is held.
  struct Real {
    std::uint64_t Today = 0, Qty = 0;
    double Price = 0;
  };
  auto real = [&](const std::string& key) {
    Real r;
    auto it = accountPositions_.find(key);
    if (it == accountPositions_.end()) return r;
    // The reference is valid only under the data lock, so the values are copied into the result.
    const StrategyPositionRecord& p = *it->second;
    const std::int32_t qty = p.PositionQty, pre = p.PrePositionQty;
    // Today's part is what exceeds the previous quantity: 5 held with 3 before gives 2, while 2
    // held with 3 before gives 0. Both tests also keep a negative number from turning into a huge
    // unsigned one.
    r.Today = qty > pre ? static_cast<std::uint64_t>(qty - pre) : 0;
    r.Qty = qty < 0 ? 0 : static_cast<std::uint64_t>(qty);
    r.Price = p.PositionPrice;
    return r;
  };
  std::vector<StrategyPositionRow> rows;
  for (std::size_t at = 0; at < list.size(); at += 100) {
    const std::size_t n = std::min<std::size_t>(100, list.size() - at);
    rows.assign(n, StrategyPositionRow{});
    for (std::size_t i = 0; i < n; ++i) {
      const TradePosition& t = list[at + i];
      StrategyPositionRow& row = rows[i];
      std::memset(&row, 0, sizeof row);
      // The limits are one less than the field sizes of 21 and 101, which leaves room for the
      // terminator.
      const std::string user = FieldText(t.UserNo, 20), cont = FieldText(t.Cont, 100);
      quant::CopyText(row.UserNo, sizeof row.UserNo, user);
      quant::CopyText(row.Cont, sizeof row.Cont, cont);
      row.Hedge = t.Hedge;
      // The nine values from the long quantity opened today on.
      std::memcpy(&row.LongTodayQty, &t.LongTodayQty, 72);
      // This is the fee total of the whole simulated account, not the position's own Fees.
      row.FeeTotal = fees;
      row.Equity = equity;
      row.Available = available;
      Real longs, shorts;
      {
        // One hold covers both sides, so long and short come from the same state. It is taken anew
        // for each row, which leaves gaps for other threads during a long list.
        Lock lock(dataLock_);
        longs = real(quant::FormatString("%s^%s^B^T", user.c_str(), cont.c_str()));
        shorts = real(quant::FormatString("%s^%s^S^T", user.c_str(), cont.c_str()));
      }
      row.RealLongTodayQty = longs.Today;
      row.RealLongQty = longs.Qty;
      row.RealLongPrice = longs.Price;
      row.RealShortTodayQty = shorts.Today;
      row.RealShortQty = shorts.Qty;
      row.RealShortPrice = shorts.Price;
    }
    quant::FrameBuilder b(quant::FrameSide::StrategyHost, ownPid_);
    b.Begin(StrategyMsg::StrategyPositions, request, sizeof(StrategyPositionRow), static_cast<std::uint16_t>(n), 1);
    // The rows go out as raw bytes, so StrategyPositionRow is itself the wire layout.
    b.Append(rows.data(), n * sizeof(StrategyPositionRow));
    SendFrame(b.Finish(), b.Length());
  }
  quant::FrameBuilder b(quant::FrameSide::StrategyHost, ownPid_);
  b.Begin(StrategyMsg::StrategyPositions, request, sizeof(StrategyPositionRow), 0, 0);
  SendFrame(b.Finish(), b.Length());
}

void CStrategy::RenameAccountInStore(const std::string& from, const std::string& to) {
  // The walk below relies on the names being different: a record put back under the new name may
  // lie ahead and be met again, and is skipped only because it no longer matches.
  if (from == to) return;
  // One hold for the positions and the journal's fills: a closing booked
  // meanwhile finds its openings under one account or the other, never
  // split between them.
  Lock lock(sim_.TradeLock);
  bool moved = false;
  for (auto it = sim_.Positions.begin(); it != sim_.Positions.end();) {
    if (KV_FIELD(it->second, UserNo) != from) {
      ++it;
      continue;
    }
    // Copied before the erase destroys the element. erase returns the next position, and inserting
    // into a std::map leaves that iterator valid.
    TradePosition p = it->second;
    // Clears the whole field first, so no tail of a longer old name stays behind the new one.
    std::memset(p.UserNo, 0, sizeof p.UserNo);
    quant::CopyText(p.UserNo, sizeof p.UserNo, to);
    it = sim_.Positions.erase(it);
    // A position already stored under the new key is replaced, not added to.
    sim_.Positions[PositionKey(to, KV_FIELD(p, Cont), p.Hedge)] = p;
    moved = true;
  }
  // Fills are renamed in place: their order must not change, because the matches refer to openings
  // by their index in the journal.
  for (SignalFill& f : sim_.Journal) {
    if (KV_FIELD(f.Order, UserNo) != from) continue;
    std::memset(f.Order.UserNo, 0, sizeof f.Order.UserNo);
    quant::CopyText(f.Order.UserNo, sizeof f.Order.UserNo, to);
  }
  // Renamed fills alone do not raise the flag, as only the trade positions are published.
  if (moved) sim_.Changed.store(true);
}

}  // namespace korvane::strategyhost
