/*
 * Simulates a futures and options exchange: sessions pass request frames to Handle, which answers
 * them from the accounts, markets and flow records kept under lock_. A ticker thread moves prices
 * with Tick, whose new simulated liquidity may fill resting orders, and calls Housekeeping about
 * once a second to roll the trading day; a second thread drives the load contracts. Confirmations
 * and transfers are appended to the day's flow file, from which BeginDay rebuilds the state after
 * a restart. Price listeners are called after lock_ is released, so they may ask for a snapshot.
 * Control offers the same state to a test operator as text commands.
 */
#include "Exchange.h"

#include <algorithm>
#include <cfloat>
#include <filesystem>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "Contracts.h"
#include "Log.h"

namespace simfront {

using sim::CopyText;
using sim::FieldText;
using sim::Frame;
using sim::Msg;

namespace {

constexpr int kErrInvalidLogin = 3;
constexpr int kErrNotLoggedIn = 6;
constexpr int kErrOldPassword = 14;
constexpr int kErrInstrumentNotFound = 16;
constexpr int kErrInsufficientMoney = 31;
constexpr int kErrAuthFailed = 63;
constexpr int kErrFundPassword = 121;
constexpr int kErrBankPassword = 122;
constexpr int kResumeQuick = 2;  // SubscribePrivateTopic(THOST_TERT_QUICK): no replay

// An open date of the settings on trading day `day`: "-<n>" counts n
// weekdays back from the day; a YYYYMMDD date stays.
std::string OpenDateOn(int day, const std::string& text) {
  if (text.empty() || text[0] != '-') return text;
  int date = day;
  // Each round steps back one calendar day and goes on while it stands on a weekend: "-2" on
  // Monday 20240318 gives Friday 20240315, then Thursday 20240314. "-0" or a dash without a number
  // gives the day itself, since atoi then returns 0.
  for (int n = std::atoi(text.c_str() + 1); n > 0; --n) {
    do date = calendar::AddDays(date, -1);
    while (!calendar::IsWeekday(date));
  }
  return DateText(date);
}

}  // namespace

CThostFtdcRspInfoField Exchange::Error(int id) const {
  CThostFtdcRspInfoField r{};
  r.ErrorID = id;
  // The general text stays for a code that has no case below, so a fault set through Control can
  // use a number this table does not know and still get a message.
  const char* text = "CTP:错误";
  switch (id) {
    case 0: text = "CTP:正确"; break;
    case kErrInvalidLogin: text = "CTP:不合法的登录"; break;
    case kErrNotLoggedIn: text = "CTP:还没有登录"; break;
    case kErrOldPassword: text = "CTP:原口令不匹配"; break;
    case 15: text = "CTP:报单字段有误"; break;
    case kErrInstrumentNotFound: text = "CTP:找不到合约"; break;
    case 22: text = "CTP:不允许重复报单"; break;
    case 25: text = "CTP:撤单找不到相应报单"; break;
    case 26: text = "CTP:报单已全成交或已撤销，不能再撤"; break;
    case 27: text = "CTP:不支持的功能"; break;
    case 30: text = "CTP:平仓量超过持仓量"; break;
    case kErrInsufficientMoney: text = "CTP:资金不足"; break;
    case 42: text = "CTP:结算结果未确认"; break;
    case kErrNotTradingTime: text = "CTP:非交易时间"; break;
    case kErrPriceOutOfLimit: text = "CTP:报单价格超出涨跌停板"; break;
    case kErrVolumeOverMax: text = "CTP:报单数量超过单笔最大下单量"; break;
    case kErrVolumeUnderMin: text = "CTP:报单数量低于单笔最小下单量"; break;
    case kErrAuthFailed: text = "CTP:客户端认证失败"; break;
    case kErrFundPassword: text = "CTP:资金密码错误"; break;
    case kErrBankPassword: text = "CTP:银行密码错误"; break;
    case 131: text = "CTP:密码强度不够"; break;
    case 140: text = "CTP:首次登录必须修改密码"; break;
    case 141: text = "CTP:您当前密码已过期，请修改后登录"; break;
    default: break;
  }
  CopyText(r.ErrorMsg, text);
  return r;
}

std::string Exchange::Now() const {
  char buf[16];
  // The time is one decimal number, so 93005 splits into 9, 30 and 5 and prints as "09:30:05".
  int t = clock_.Local().hhmmss;
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t / 10000, t / 100 % 100, t % 100);
  return buf;
}

Exchange::Exchange(SimSettings settings, Listing listing, SimClock& clock, std::string dataDir)
    : settings_(std::move(settings)), listing_(std::move(listing)), clock_(clock), dataDir_(std::move(dataDir)) {
  // The seconds are cut to 15 bits and shifted by 12, which stays below 2^27 and so fits an int,
  // and leaves room for 4096 session ids between two runs started a second apart. The added 1
  // keeps the first id above zero.
  nextSessionId_ = static_cast<int>((std::time(nullptr) & 0x7FFF) << 12) + 1;  // distinct across restarts
  // An empty catalog rather than a null pointer, so Listed() and Contracts() can be called before
  // Start().
  catalog_ = std::make_shared<InstrumentCatalog>();
}

// The threads must have ended before the members they use are destroyed, and destroying a
// std::thread that is still joinable ends the program.
Exchange::~Exchange() { Stop(); }

// Stored without a lock while RollDay reads it on the ticker thread, so it must be set before
// Start(). Start() does not call it: the hook hears of later days, and whoever starts the exchange
// handles the first one.
void Exchange::SetDayHook(std::function<void(int, const InstrumentCatalog&)> hook) { dayHook_ = std::move(hook); }

std::shared_ptr<const InstrumentCatalog> Exchange::Listed() const {
  // The caller may keep reading the returned catalog without the lock. A listed catalog is not
  // changed in place: BeginDay and SetLoad build a new one and swap the pointer, and the old one
  // lives as long as somebody holds it.
  std::lock_guard<std::mutex> g(lock_);
  return catalog_;
}

int Exchange::CurrentTradingDay() const {
  // A day fixed in the settings wins over the clock. Housekeeping then finds the same day at each
  // check, so such a run does not roll.
  if (!settings_.tradingDay.empty()) return std::atoi(settings_.tradingDay.c_str());
  return TradingDayOf(clock_.Local(), settings_.sessions);
}

bool Exchange::Start(std::string* error) {
  {
    std::lock_guard<std::mutex> g(lock_);
    // Too large a setting is lowered to the cap here, where SetLoad refuses it with an error.
    loadContracts_ = std::min(settings_.loadContracts, kMaxLoadContracts);
    // BeginDay needs lock_ held. When it fails, Start returns before a thread exists, so there is
    // nothing to join.
    if (!BeginDay(CurrentTradingDay(), error)) return false;
  }
  loadRate_.store(std::min(settings_.loadRate, kMaxLoadRate));
  {
    std::lock_guard<std::mutex> c(clockLock_);
    stopping_ = false;
  }
  ticker_ = std::thread([this] {
    std::unique_lock<std::mutex> c(clockLock_);
    auto lastHousekeeping = std::chrono::steady_clock::now();
    // wait_for returns false when tickMs has passed and true once stopping_ is set, so the body
    // runs once a tick and Stop() ends the wait at once instead of after a full tick.
    while (!clockCv_.wait_for(c, std::chrono::milliseconds(settings_.tickMs), [this] { return stopping_; })) {
      // The clock lock is let go during the work: Stop() needs it to set stopping_, and the load
      // thread waits on the same mutex.
      c.unlock();
      // An exception leaving a thread's function would end the whole program, so it is logged and
      // the clock goes on with the next tick.
      try {
        Tick();
        if (std::chrono::steady_clock::now() - lastHousekeeping >= std::chrono::seconds(1)) {
          lastHousekeeping = std::chrono::steady_clock::now();
          Housekeeping();
        }
      } catch (const std::exception& e) {
        Log(std::string("market clock: ") + e.what());
      }
      c.lock();
    }
  });
  loader_ = std::thread([this] { LoadLoop(); });
  return true;
}

// Lists the day's contracts and sets the day up as a start would: accounts
// from the settings, earlier days carried over, the day's flow replayed.
bool Exchange::BeginDay(int day, std::string* error) {
  // The caller holds lock_. The order of the steps matters: markets come first because positions,
  // earlier fills and today's flow look contracts up in them, then accounts, then the earlier
  // days, then today's records, and the books last, when the working orders are known.
  tradingDay_ = DateText(day);
  auto catalog = std::make_shared<InstrumentCatalog>(listing_(day));
  // Added before the markets take addresses of catalog entries, because a growing vector may move
  // its elements.
  if (loadContracts_ > 0) AppendLoadContracts(catalog.get(), loadContracts_, day);
  // Each Market keeps a pointer into this catalog's instruments, so catalog and markets have to be
  // replaced together and the instrument list must keep its size while they are in use.
  catalog_ = catalog;
  markets_.clear();
  orders_.clear();
  activeOrders_.clear();
  execOrders_.clear();
  quotes_.clear();
  selfCloses_.clear();
  orderByRef_.clear();
  orderBySysId_.clear();
  flow_.clear();
  accounts_.clear();
  earlierDays_.clear();
  loadIds_.clear();
  loadNext_ = 0;
  for (const InstrumentSpec& s : catalog_->instruments) {
    Market& m = markets_[FieldText(s.record.InstrumentID)];
    m.spec = &s;
    // Walk and book count in whole ticks: a base price of 3500 with a tick of 0.5 becomes 7000.
    // Rounding matters because a plain division can fall just short, as 0.3 / 0.1 gives
    // 2.9999999999999996.
    int64_t base = std::llround(s.basePrice / s.record.PriceTick);
    m.walk = std::make_unique<PriceWalk>(settings_.seed, FieldText(s.record.InstrumentID), base);
    m.last = m.open = m.high = m.low = s.basePrice;
    if (s.quoteOnly) loadIds_.push_back(FieldText(s.record.InstrumentID));
    // The status is remembered so that Housekeeping can tell a change from the state the sessions
    // already know, and so that a login can be told the current one.
    m.status = TradingNow(s) ? '2' : '6';
  }
  for (const auto& [user, a] : settings_.accounts) {
    Account& acc = accounts_[user];
    acc.settings = a;
    acc.password = a.password;
    acc.fundPassword = a.fundPassword;
    acc.bankPassword = a.bankPassword;
    acc.preBalance = a.balance;
    // Contracts named by their listed months and relative open dates, as
    // the day's listing and calendar make them.
    acc.settings.combinations.clear();
    // Taken by value: settings_ keeps the unresolved name and the relative date, and the next
    // trading day resolves them again against its own listing and calendar.
    for (CombinationPosition c : a.combinations) {
      const std::string named = c.combinationId;
      c.combinationId = ResolveHeldId(*catalog_, named);
      c.openDate = OpenDateOn(day, c.openDate);
      if (c.combinationId.empty()) {
        Log("account " + user + ": combined position of unlisted contracts " + named + " skipped");
        continue;
      }
      acc.settings.combinations.push_back(c);
    }
    acc.settings.history.clear();
    for (HistoryPosition h : a.history) {
      const std::string named = h.instrumentId;
      h.instrumentId = ResolveHeldId(*catalog_, named);
      h.openDate = OpenDateOn(day, h.openDate);
      const InstrumentSpec* s = h.instrumentId.empty() ? nullptr : catalog_->Find(h.instrumentId);
      // The name may fail to resolve or resolve to something the catalog lacks; both end here,
      // since the position needs the exchange of a listed contract.
      if (s == nullptr) {
        Log("account " + user + ": history position of unknown instrument " + named + " skipped");
        continue;
      }
      acc.settings.history.push_back(h);
      PositionDetail d;
      d.instrumentId = h.instrumentId;
      d.exchangeId = FieldText(s->record.ExchangeID);
      d.direction = h.direction;
      d.hedge = h.hedge;
      d.openDate = h.openDate;
      // The number of the position within the account, with an H put in front: the first one
      // becomes "H1".
      d.tradeId = std::to_string(acc.details.size() + 1);
      d.tradeId.insert(0, 1, 'H');
      d.volume = h.volume;
      d.openPrice = h.openPrice;
      acc.details.push_back(d);
    }
  }
  // Must run before today's flow is applied, because it clears the day's deposits, profits,
  // commissions and closed volumes after each earlier day and would wipe today's along with them.
  CarryEarlierDays();
  std::vector<FlowRecord> records;
  std::string path = dataDir_ + "/flow-" + tradingDay_ + ".bin";
  if (!flowFile_.Open(path, &records, error)) return false;
  for (const FlowRecord& r : records) ApplyFlow(r);
  // Working orders rest in their books again, in arrival order; then the
  // simulated liquidity is laid out (it may fill what it crosses).
  for (auto& [seq, o] : orders_) {
    if (!o.active) continue;
    auto mi = markets_.find(FieldText(o.rec.InstrumentID));
    if (mi == markets_.end()) continue;
    BookOrder b;
    b.id = seq;
    b.side = o.rec.Direction == '0' ? 'B' : 'S';
    // The book works in ticks, so the limit price is converted as the base price was. The volume
    // below is what remains of the order, not what was first asked.
    b.price = std::llround(o.rec.LimitPrice / mi->second.spec->record.PriceTick);
    b.volume = o.rec.VolumeTotal;
    mi->second.book.Add(b, true);
  }
  for (auto& [id, m] : markets_) {
    // Load contracts and indexes keep no book. For the others the new liquidity may cross a
    // resting order, and the fills this returns are booked like those of a later tick.
    if (!m.spec->quoteOnly && !m.spec->index) Fills(m, m.book.ReplaceSimulated(SimulatedLiquidity(m, m.walk->price())));
  }
  flowFile_.Flush();
  Log("trading day " + tradingDay_ + ", " + std::to_string(catalog_->instruments.size()) + " contracts listed, " +
      std::to_string(records.size()) + " flow records read from " + path);
  return true;
}

// Once a second: a new trading day lists the day's contracts (sessions are
// closed; the libraries reconnect and log in to the new day); in exchange
// mode products that open or close push their status.
void Exchange::Housekeeping() {
  int day = CurrentTradingDay();
  bool roll = false;
  {
    std::lock_guard<std::mutex> g(lock_);
    // The comparison has a scope of its own because RollDay locks lock_ again, and a std::mutex
    // cannot be taken twice by one thread.
    roll = DateText(day) != tradingDay_;
  }
  if (roll) RollDay(day);
  if (settings_.sessions != SessionMode::Exchange) return;
  std::lock_guard<std::mutex> g(lock_);
  // Statuses are kept per contract but reported per product: when twelve months of one product
  // open together, the first sends the record and the other eleven just update their own status.
  std::set<std::string> pushed;
  for (auto& [id, m] : markets_) {
    char status = TradingNow(*m.spec) ? '2' : '6';
    if (status == m.status) continue;
    m.status = status;
    std::string key = FieldText(m.spec->record.ExchangeID) + "^" + FieldText(m.spec->record.ProductID);
    if (!pushed.insert(key).second) continue;
    CThostFtdcInstrumentStatusField r{};
    CopyText(r.ExchangeID, FieldText(m.spec->record.ExchangeID));
    CopyText(r.InstrumentID, FieldText(m.spec->record.ProductID));
    CopyText(r.ExchangeInstID, FieldText(m.spec->record.ProductID));
    r.InstrumentStatus = status;
    CopyText(r.EnterTime, Now());
    r.EnterReason = '1';
    for (auto& [sid, s] : sessions_) {  // each front hears of its own exchanges' products
      if (s->loggedIn && s->kind != sim::SessionKind::MarketData && ForSession(*s, FieldText(r.ExchangeID)))
        s->sink->Send(Msg::OnRtnInstrumentStatus, 0, true, nullptr, &r, sizeof r);
    }
  }
}

void Exchange::RollDay(int day) {
  {
    std::lock_guard<std::mutex> g(lock_);
    // Close is called with lock_ held and while the map is being walked, so a sink must not call
    // RemoveSession from inside it: that would wait for the same lock. The entry stays in
    // sessions_ until RemoveSession is called.
    for (auto& [id, s] : sessions_) s->sink->Close();
    std::string error;
    std::string previous = tradingDay_;
    if (!BeginDay(day, &error)) {
      Log("new trading day " + DateText(day) + " failed: " + error);
      return;
    }
    Log("trading day " + previous + " ended; " + tradingDay_ + " began");
    // The day's files are in place before any session of the new day is
    // answered (the hook is simfront's own writer and does not call back).
    if (dayHook_) dayHook_(day, *catalog_);
  }
  // Taken after lock_ was released, so a listener may ask for contracts or a snapshot of the new
  // day. It must not add or remove listeners from the callback, as that needs this same lock.
  std::lock_guard<std::mutex> l(listenersLock_);
  for (auto& [id, listener] : listeners_) listener->OnTradingDay(day);
}

const std::vector<TradingPeriod>& Exchange::PeriodsOf(const InstrumentSpec& spec) const {
  // Periods are minutes since midnight, so the first one, 540 to 615, is 09:00 to 10:15. They
  // stand in for products whose line names no sessions. The returned reference points into the
  // catalog or to this static list, so it is used under lock_ or copied.
  static const std::vector<TradingPeriod> kDay = {{9 * 60, 10 * 60 + 15}, {10 * 60 + 30, 11 * 60 + 30},
                                                  {13 * 60 + 30, 15 * 60}};
  const std::vector<TradingPeriod>& p = catalog_->products[spec.product].periods;
  return p.empty() ? kDay : p;
}

bool Exchange::TradingNow(const InstrumentSpec& spec) const {
  // In Clock mode there are no trading hours, so the product's periods are not looked at.
  if (settings_.sessions == SessionMode::Clock) return true;
  return IsTrading(PeriodsOf(spec), clock_.Local(), settings_.sessions);
}

// Fills and transfers of earlier trading days (their flow files in the data
// folder, oldest first) become the positions of earlier days and the
// accounts' opening balance; their orders ended with their day.
void Exchange::CarryEarlierDays() {
  std::vector<std::string> days;
  std::error_code ec;
  // With the error code passed in, a data folder that cannot be opened gives an empty loop instead
  // of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(dataDir_, ec)) {
    std::string name = entry.path().filename().string();
    // "flow-20240315.bin" has 17 characters: 5 before the date, 8 digits and 4 after. Comparing
    // the date as text is enough because equally long YYYYMMDD texts sort as dates do, and today's
    // own file is left out because it is replayed later.
    if (name.size() == 17 && name.rfind("flow-", 0) == 0 && name.substr(13) == ".bin" &&
        name.substr(5, 8) < tradingDay_ && name.find_first_not_of("0123456789", 5) == 13)
      days.push_back(name.substr(5, 8));
  }
  // Days must be taken oldest first, since each one opens with the balance and positions the one
  // before it left.
  std::sort(days.begin(), days.end());
  for (const std::string& day : days) {
    DayFlow file;
    std::vector<FlowRecord> records;
    std::string error;
    // Opening also cuts off a damaged tail, as for today's file. A day that cannot be read is
    // logged and passed over, and the later days are still carried.
    if (!file.Open(dataDir_ + "/flow-" + day + ".bin", &records, &error)) {
      Log(error);
      continue;
    }
    for (const FlowRecord& r : records) {
      Msg msg = static_cast<Msg>(r.kind);
      // A record whose size does not fit its type is passed over, so the memcpy below cannot read
      // past its bytes.
      if (r.bytes.size() != sim::ExpectedRecordSize(msg)) continue;
      if (msg == Msg::OnRtnTrade) {
        CThostFtdcTradeField t;
        std::memcpy(&t, r.bytes.data(), sizeof t);
        auto mi = markets_.find(FieldText(t.InstrumentID));
        auto ai = accounts_.find(FieldText(t.InvestorID));
        if (t.TradeType == '#' && ai != accounts_.end())
          TakeSplitLeg(ai->second, t);  // a split moves no money
        else if (mi != markets_.end() && ai != accounts_.end())
          ApplyFill(ai->second, *mi->second.spec, t, {mi->second.last, mi->second.spec->basePrice}, day);
      } else if (msg == Msg::OnRtnFromBankToFutureByFuture || msg == Msg::OnRtnFromFutureToBankByFuture) {
        ApplyFlow(r);
      }
    }
    // The day closes: what it booked becomes the next day's opening balance.
    const std::map<std::string, PriceView> prices = Prices();
    for (auto& [user, a] : accounts_) {
      DayFigures& f = earlierDays_[user][day];
      f.balanceBf = a.preBalance;
      f.cash = a.deposit - a.withdraw;
      f.realized = a.closeProfit;
      f.commission = a.commission;
      // A day opening with 100000 that saw 5000 paid in, 300 realized and 12 of commission closes
      // at 105288. preBalance grows by the same sum below, so the next day opens with exactly this
      // figure.
      f.balanceCf = f.balanceBf + f.cash + f.realized - f.commission;
      f.margin = CurrentMargin(a, *catalog_, prices, day);
      a.preBalance += a.deposit - a.withdraw + a.closeProfit - a.commission;
      // The sums restart at zero so that the next file's records count for their own day alone.
      // The closed volumes go too, while the open volume of each detail stays as the position
      // carried over.
      a.deposit = a.withdraw = a.closeProfit = a.commission = 0;
      a.transfers.clear();
      a.closed.clear();
      for (PositionDetail& d : a.details) {
        d.closeVolume = 0;
        d.closeAmount = d.closeProfitByDate = d.closeProfitByTrade = 0;
      }
    }
    Log("positions and balances of trading day " + day + " carried over");
  }
}

std::string Exchange::SettlementText(const Session& s, const Account& acc, const std::string& day,
                                     const std::map<std::string, PriceView>& prices) const {
  // A day YYYYMMDD; anything else (a month's statement) has the current figures.
  const bool isDay = day.size() == 8 && day.find_first_not_of("0123456789") == std::string::npos;
  // Refuses a date the calendar does not have, a day after the current one and a past weekend day.
  // The current day is exempt from the weekday test. The empty text gives no pages, so the query
  // is answered without a record. Eight digits stay below the int limit, so stoi cannot overflow.
  if (isDay && (!calendar::Valid(std::stoi(day)) || day > tradingDay_ ||
                (day != tradingDay_ && !calendar::IsWeekday(std::stoi(day)))))
    return {};
  DayFigures f;
  double mtm = 0, available = 0;
  if (!isDay || day == tradingDay_) {
    double fm, fc;
    Frozen(s.userId, &fm, &fc);
    const CThostFtdcTradingAccountField funds = Funds(acc, *catalog_, prices, fm, fc, tradingDay_);
    // The values follow the member order of DayFigures: opening balance, cash, realized,
    // commission, closing balance, margin. A changed order of the members would silently mix the
    // figures up here.
    f = {funds.PreBalance, funds.Deposit - funds.Withdraw, funds.CloseProfit, funds.Commission, funds.Balance,
         funds.CurrMargin};
    mtm = funds.PositionProfit;
    available = funds.Available;
  } else {
    // A day whose flow is not kept moved nothing: the balance it carried is
    // the one the next kept day (or today) opened with.
    static const std::map<std::string, DayFigures> kNone;
    const auto user = earlierDays_.find(s.userId);
    const std::map<std::string, DayFigures>& days = user != earlierDays_.end() ? user->second : kNone;
    // Finds the first kept day not before the one asked for. With 20240311 and 20240314 kept,
    // 20240312 takes the opening balance of the 14th for both its balances, and 20240315 finds
    // none and takes the balance today opened with.
    const auto kept = days.lower_bound(day);
    if (kept != days.end() && kept->first == day) {
      f = kept->second;
    } else {
      f.balanceBf = f.balanceCf = kept != days.end() ? kept->second.balanceBf : acc.preBalance;
    }
    // For a past day the margin kept at its close is taken off its closing balance; a day without
    // flow has a margin of zero, so its whole balance counts.
    available = f.balanceCf - f.margin;
  }
  char line[128];
  std::string text = "simfront settlement statement\ninvestor " + s.userId + " trading day " + day + "\nname " +
                     (acc.settings.name.empty() ? s.userId : acc.settings.name) + "\n";
  const std::pair<const char*, double> figures[] = {
      {"Balance b/f", f.balanceBf}, {"Deposit/Withdrawal", f.cash},   {"MTM P/L", mtm},
      {"Realized P/L", f.realized}, {"Exercise P/L", 0},              {"Delivery P/L", 0},
      {"Commission", f.commission}, {"Exercise Fee", 0},              {"Delivery Fee", 0},
      {"Balance c/f", f.balanceCf}, {"Margin Occupied", f.margin},    {"Fund Avail.", available}};
  for (const auto& [label, value] : figures) {
    std::snprintf(line, sizeof line, "%s: %.2f\n", label, value);
    text += line;
  }
  // Earlier days keep totals but no position lines, so the list appears for the current day and
  // for a month's statement.
  if (!isDay || day == tradingDay_) {
    for (const PositionDetail& d : acc.details) {
      if (d.volume <= 0) continue;
      std::snprintf(line, sizeof line, "%s %s %d @ %.2f opened %s\n", d.instrumentId.c_str(),
                    d.direction == '0' ? "long" : "short", d.volume, d.openPrice, d.openDate.c_str());
      text += line;
    }
  }
  return text;
}

void Exchange::Stop() {
  {
    // Set under the mutex the threads wait with. Otherwise a thread could test stopping_, miss the
    // notification that follows and sleep on until its timeout.
    std::lock_guard<std::mutex> c(clockLock_);
    stopping_ = true;
  }
  clockCv_.notify_all();
  // Joined before lock_ is taken, because a thread in the middle of a tick needs that lock to
  // finish. The joinable tests allow a second call, such as the destructor's after an explicit
  // Stop().
  if (ticker_.joinable()) ticker_.join();
  if (loader_.joinable()) loader_.join();
  std::lock_guard<std::mutex> g(lock_);
  for (auto& [id, s] : sessions_) s->sink->Close();
}

std::shared_ptr<Session> Exchange::AddSession(std::shared_ptr<SessionSink> sink, const sim::HelloRecord& hello,
                                              const std::string& peer, int frontId, bool ownRequestNames) {
  auto s = std::make_shared<Session>();
  s->frontId = frontId;
  s->ownRequestNames = ownRequestNames;
  s->sink = std::move(sink);
  s->kind = static_cast<sim::SessionKind>(hello.kind);
  s->privateResume = hello.privateResume;
  s->peer = peer;
  // The session is filled before the lock is taken, as nobody else can see it yet; its ids and its
  // place in the map need the lock.
  std::lock_guard<std::mutex> g(lock_);
  // Two numbers with different readers: id is the key in sessions_ that RemoveSession takes, and
  // sessionId is the one the client is told in its login answer.
  s->id = nextSessionKey_++;
  s->sessionId = nextSessionId_++;
  sessions_[s->id] = s;
  return s;
}

std::shared_ptr<Session> Exchange::AddServerSession(std::shared_ptr<SessionSink> sink, const std::string& userId,
                                                    int frontId) {
  auto s = std::make_shared<Session>();
  s->frontId = frontId;
  s->sink = std::move(sink);
  s->kind = sim::SessionKind::FuturesTrader;
  s->peer = "simfront";
  s->ownRequestNames = true;  // its orders are the service's, not requests the user sent
  std::lock_guard<std::mutex> g(lock_);
  auto acc = accounts_.find(userId);
  // An unknown user gets no session, and the null pointer tells the caller. A known one starts
  // logged in, without a password check, the login faults or the replay of the day's flow.
  if (acc == accounts_.end()) return nullptr;
  s->id = nextSessionKey_++;
  s->sessionId = nextSessionId_++;
  s->userId = userId;
  s->brokerId = acc->second.settings.brokerId;
  s->authenticated = true;
  s->loggedIn = true;
  sessions_[s->id] = s;
  return s;
}

int Exchange::CheckLogin(const std::string& userId, const std::string& password, std::string* text) {
  std::lock_guard<std::mutex> g(lock_);
  int error = 0;
  auto acc = accounts_.find(userId);
  if (acc == accounts_.end() || acc->second.password != password) {
    error = kErrInvalidLogin;
  } else if (acc->second.settings.loginError != 0) {
    error = acc->second.settings.loginError;
  }
  // The entry for "*" is looked up last, so when both exist it wins over the user's own, and
  // either one replaces the error found above.
  for (const std::string& key : {userId, std::string("*")}) {
    auto it = faults_.refuseLogin.find(key);
    if (it != faults_.refuseLogin.end()) error = it->second;
  }
  CThostFtdcRspInfoField e = Error(error);
  *text = FieldText(e.ErrorMsg);
  return error;
}

void Exchange::RemoveSession(uint64_t id) {
  std::lock_guard<std::mutex> g(lock_);
  // Forgets the session without closing its sink. The object itself lives on while another holder
  // keeps its shared pointer.
  sessions_.erase(id);
}

void Exchange::SetFrontAddress(const std::string& address) {
  std::lock_guard<std::mutex> g(lock_);
  frontAddress_ = address;
}

std::string Exchange::FrontAddressFor(const CThostFtdcFensUserInfoField&) const {
  // The same address for each user: the record passed in is not looked at.
  std::lock_guard<std::mutex> g(lock_);
  return frontAddress_;
}

int Exchange::DelayMs() {
  // Control changes the faults under lock_ on another thread, so even reading a single number
  // takes it.
  std::lock_guard<std::mutex> g(lock_);
  return faults_.delayMs;
}

int Exchange::NoConnectMs() {
  std::lock_guard<std::mutex> g(lock_);
  return faults_.noConnectMs;
}

// The stock-option front lists SSE and SZSE, the futures front the rest.
bool Exchange::ForSession(const Session& s, const std::string& exchangeId) {
  bool stockOptions = exchangeId == "SSE" || exchangeId == "SZSE";
  // Both sides must agree: SSE with an option session or another exchange with a session of a
  // different kind. SSE asked for by a futures session compares true with false and is left out.
  return stockOptions == (s.kind == sim::SessionKind::OptionTrader);
}

void Exchange::AnswerEmpty(Session& s, Msg msg, int requestId, const CThostFtdcRspInfoField* rsp) {
  s.sink->Send(msg, requestId, true, rsp, nullptr, 0);
}

// Sends the records one by one and marks the last, by which a client knows that the answer is
// complete. An empty list is still answered once, without a record, or the client would wait for
// its answer.
template <class T>
void Exchange::AnswerList(Session& s, Msg msg, int requestId, const std::vector<T>& records) {
  if (records.empty()) {
    AnswerEmpty(s, msg, requestId, nullptr);
    return;
  }
  for (size_t i = 0; i < records.size(); ++i) {
    Answer(s, msg, requestId, i + 1 == records.size(), nullptr, &records[i]);
  }
}

void Exchange::ToUser(const std::string& userId, Msg msg, const void* rec, uint32_t size) {
  // Runs with lock_ held by the caller, since it walks sessions_. One user may have several
  // sessions, and each logged-in one that is not for market data gets the record.
  for (auto& [id, s] : sessions_) {
    if (s->loggedIn && s->userId == userId && s->kind != sim::SessionKind::MarketData)
      s->sink->Send(msg, 0, true, nullptr, rec, size);
  }
}

void Exchange::ToTraders(Msg msg, const void* rec, uint32_t size) {
  for (auto& [id, s] : sessions_) {
    if (s->loggedIn && s->kind != sim::SessionKind::MarketData) s->sink->Send(msg, 0, true, nullptr, rec, size);
  }
}

// A request answered with an error by a fault: the answer carries no record.
bool Exchange::TakeQueryError(Session& s, const Frame& f, Msg answer) {
  // Faults are keyed by the name of the request, so "ReqQryInvestor" fails for whichever user
  // sends it next.
  auto it = faults_.queryError.find(sim::MsgName(f.msg));
  if (it == faults_.queryError.end()) return false;
  CThostFtdcRspInfoField e = Error(it->second.first);
  AnswerEmpty(s, answer, f.requestId, &e);
  // A count of 3 goes to 2, then 1, then 0, at which the entry is erased, so three requests fail.
  // A count of 0 or less is not decreased, and the fault lasts until it is cleared.
  if (it->second.second > 0 && --it->second.second == 0) faults_.queryError.erase(it);
  return true;
}

void Exchange::Handle(Session& s, const Frame& f) {
  std::lock_guard<std::mutex> g(lock_);
  // What a request booked is in the flow file before its answers leave.
  struct FlushAtEnd {
    DayFlow& flow;
    // Declared after the lock guard and so destroyed before it: the flush runs on each way out of
    // the function while lock_ is still held.
    ~FlushAtEnd() { flow.Flush(); }
  } flush{flowFile_};
  // Market-data sessions have their own set of requests. They take no part in the request counts
  // and the one-time request errors below.
  if (s.kind == sim::SessionKind::MarketData) {
    OnMarketData(s, f);
    return;
  }
  // Requests are matched to faults by the name of their frame. A session that names its requests
  // itself skips the lookup here, so a fault is not used up by a frame its user did not send.
  if (!s.ownRequestNames) {
    // The user of a login is the one its record names.
    std::string user = s.userId;
    if (f.msg == Msg::ReqAuthenticate) {
      CThostFtdcReqAuthenticateField a;
      if (f.RecordAs(&a)) user = FieldText(a.UserID);
      // The copy holds a password and was made just to read the user. explicit_bzero is used
      // because a compiler may drop a plain memset on a variable that is not read again.
      explicit_bzero(&a, sizeof a);
    } else if (f.msg == Msg::ReqUserLogin) {
      CThostFtdcReqUserLoginField l;
      if (f.RecordAs(&l)) user = FieldText(l.UserID);
      explicit_bzero(&l, sizeof l);
    } else if (f.msg == Msg::ReqUserLoginSM) {
      CThostFtdcReqUserLoginSMField l;
      if (f.RecordAs(&l)) user = FieldText(l.UserID);
      explicit_bzero(&l, sizeof l);
    }
    // Before a login the user may be unknown, and an empty name is not looked up. A fault found
    // here is used up and the request goes no further, so it is not counted either.
    if (int error = user.empty() ? 0 : TakeRspErrorLocked(user, sim::MsgName(f.msg)); error != 0) {
      CThostFtdcRspInfoField e = Error(error);
      s.sink->Send(Msg::OnRspError, f.requestId, true, &e, nullptr, 0);
      return;
    }
  }
  // These requests are allowed before a login; the gate for the rest comes after this switch.
  switch (f.msg) {
    case Msg::ReqAuthenticate: OnAuthenticate(s, f); return;
    case Msg::ReqUserLogin:
    case Msg::ReqUserLoginSM: OnLogin(s, f); return;
    case Msg::SubmitUserSystemInfo: {
      CThostFtdcUserSystemInfoField r;
      if (f.RecordAs(&r))
        Log("session " + std::to_string(s.sessionId) + ": terminal information of " + FieldText(r.UserID) + ", " +
            std::to_string(r.ClientSystemInfoLen) + " bytes");
      return;
    }
    default: break;
  }
  // A login refused because its password must be changed leaves a session that may send this one
  // request. It is counted here because it returns before the common counting below.
  if (!s.loggedIn && s.mustChangePassword && f.msg == Msg::ReqUserPasswordUpdate) {
    ++requestCounts_[s.userId][sim::MsgName(f.msg)];
    OnPasswordUpdate(s, f);
    return;
  }
  if (!s.loggedIn) {
    CThostFtdcRspInfoField e = Error(kErrNotLoggedIn);
    s.sink->Send(Msg::OnRspError, f.requestId, true, &e, nullptr, 0);
    return;
  }
  // Authentication and login count themselves, since their user stands in the record and not yet
  // in the session. A request turned away for a missing login is not counted.
  CountRequest(s.userId, f.msg);
  switch (f.msg) {
    case Msg::ReqUserLogout: OnLogout(s, f); break;
    case Msg::ReqUserPasswordUpdate: OnPasswordUpdate(s, f); break;
    case Msg::ReqTradingAccountPasswordUpdate: OnAccountPasswordUpdate(s, f); break;
    case Msg::ReqOrderInsert: OnOrderInsert(s, f); break;
    case Msg::ReqOrderAction: OnOrderAction(s, f); break;
    case Msg::ReqExecOrderInsert:
    case Msg::ReqExecOrderAction:
    case Msg::ReqForQuoteInsert:
    case Msg::ReqQuoteInsert:
    case Msg::ReqQuoteAction:
    case Msg::ReqOptionSelfCloseInsert:
    case Msg::ReqOptionSelfCloseAction:
    case Msg::ReqCombActionInsert:
    case Msg::ReqLockInsert: OnOtherOrder(s, f); break;
    case Msg::ReqFromBankToFutureByFuture:
    case Msg::ReqFromFutureToBankByFuture:
    case Msg::ReqQueryBankAccountMoneyByFuture: OnBank(s, f); break;
    // What is not listed above goes to OnQuery, which answers a request it does not know either
    // with error 27.
    default: OnQuery(s, f); break;
  }
}

int Exchange::TakeRspError(const std::string& userId, const std::string& request) {
  std::lock_guard<std::mutex> g(lock_);
  return TakeRspErrorLocked(userId, request);
}

int Exchange::TakeRspErrorLocked(const std::string& userId, const std::string& request) {
  // The caller holds lock_. The entry is erased when it is found, so one fault refuses one
  // request. Zero means that there is none, which is why Control does not accept 0 as the error of
  // this fault.
  auto it = faults_.rspError.find(userId + "^" + request);
  if (it == faults_.rspError.end()) return 0;
  int error = it->second;
  faults_.rspError.erase(it);
  return error;
}

void Exchange::CountRequest(const std::string& user, Msg msg) { ++requestCounts_[user][sim::MsgName(msg)]; }

void Exchange::OnAuthenticate(Session& s, const Frame& f) {
  CThostFtdcReqAuthenticateField r;
  if (!f.RecordAs(&r)) return;
  std::string user = FieldText(r.UserID);
  CountRequest(user, f.msg);
  CThostFtdcRspAuthenticateField a{};
  CopyText(a.BrokerID, FieldText(r.BrokerID));
  CopyText(a.UserID, user);
  CopyText(a.UserProductInfo, FieldText(r.UserProductInfo));
  CopyText(a.AppID, FieldText(r.AppID));
  a.AppType = '1';
  int error = 0;
  auto acc = accounts_.find(user);
  // An account the settings lack is refused. One without an authCode accepts whatever the client
  // sends; with one, the code must match, and the AppID too if the account names it.
  if (acc == accounts_.end()) {
    error = kErrAuthFailed;
  } else if (!acc->second.settings.authCode.empty() &&
             (acc->second.settings.authCode != FieldText(r.AuthCode) ||
              (!acc->second.settings.appId.empty() && acc->second.settings.appId != FieldText(r.AppID)))) {
    error = kErrAuthFailed;
  }
  for (const std::string& key : {user, std::string("*")}) {
    auto it = faults_.refuseAuth.find(key);
    if (it != faults_.refuseAuth.end()) error = it->second;
  }
  // Kept in the session for OnLogin, which asks for it when the account has an authCode. A failed
  // second try takes an earlier success back.
  s.authenticated = error == 0;
  CThostFtdcRspInfoField e = Error(error);
  Answer(s, Msg::OnRspAuthenticate, f.requestId, true, &e, &a);
}

void Exchange::OnLogin(Session& s, const Frame& f) {
  CThostFtdcReqUserLoginField r{};
  CThostFtdcReqUserLoginSMField sm;
  if (f.msg == Msg::ReqUserLoginSM) {
    if (!f.RecordAs(&sm)) return;
    // The longer login record is treated as the plain one: its part before BrokerName is copied
    // over the front of r, which relies on both having the same layout up to there. The fields
    // after it are not used.
    std::memcpy(&r, &sm, offsetof(CThostFtdcReqUserLoginSMField, BrokerName));
  } else if (!f.RecordAs(&r)) {
    return;
  }
  std::string user = FieldText(r.UserID);
  std::string broker = FieldText(r.BrokerID);
  CountRequest(user, f.msg);
  int error = 0;
  auto acc = accounts_.find(user);
  // The order of these tests decides which error the client sees. A wrong broker, user or password
  // gives the same code, so the answer does not tell which one failed; the missing authentication
  // and the account's configured error come after it.
  if (acc == accounts_.end() || acc->second.settings.brokerId != broker ||
      acc->second.password != FieldText(r.Password)) {
    error = kErrInvalidLogin;
  } else if (!acc->second.settings.authCode.empty() && !s.authenticated) {
    error = kErrAuthFailed;
  } else if (acc->second.settings.loginError != 0) {
    error = acc->second.settings.loginError;
  }
  for (const std::string& key : {user, std::string("*")}) {
    auto it = faults_.refuseLogin.find(key);
    if (it != faults_.refuseLogin.end()) error = it->second;
  }
  CThostFtdcRspUserLoginField a{};
  CopyText(a.TradingDay, tradingDay_);
  CopyText(a.LoginTime, Now());
  CopyText(a.BrokerID, broker);
  CopyText(a.UserID, user);
  CopyText(a.SystemName, "simfront");
  a.FrontID = FrontIdOf(s);
  a.SessionID = s.sessionId;
  CopyText(a.MaxOrderRef, "1");
  // The six exchange clocks all show the simulated time, so a client that reckons differences
  // between them finds none. "09:30:05" and its ending zero take 9 bytes, which fills the field.
  for (char* t : {a.SHFETime, a.DCETime, a.CZCETime, a.FFEXTime, a.INETime, a.GFEXTime}) {
    std::string now = Now();
    std::memcpy(t, now.c_str(), now.size() + 1);
  }
  CopyText(a.SysVersion, "simfront 1.0");
  CThostFtdcRspInfoField e = Error(error);
  // The reverse order of the refusals above: "*" first and the user last, so the user's own
  // message wins. Just the text of a successful login is replaced; its code stays 0.
  for (const std::string& key : {std::string("*"), user}) {
    auto it = faults_.loginMessage.find(key);
    if (error == 0 && it != faults_.loginMessage.end()) CopyText(e.ErrorMsg, it->second);
  }
  Log("session " + std::to_string(s.sessionId) + " from " + s.peer + ": login of " + user +
      (error ? " refused with " + std::to_string(error) : std::string(" accepted")));
  if (error != 0) {
    // A password that must be changed leaves the session open for the change alone.
    s.mustChangePassword = error == 131 || error == 140 || error == 141;
    // The user is noted though loggedIn stays false: OnPasswordUpdate finds the account through
    // it, while pushes and other requests still treat the session as not logged in.
    if (s.mustChangePassword) {
      s.userId = user;
      s.brokerId = broker;
    }
    Answer(s, Msg::OnRspUserLogin, f.requestId, true, &e, &a);
    return;
  }
  s.mustChangePassword = false;
  s.loggedIn = true;
  s.userId = user;
  s.brokerId = broker;
  // The answer leaves before the pushes, so the client hears of its login before the day's orders
  // and fills arrive.
  Answer(s, Msg::OnRspUserLogin, f.requestId, true, &e, &a);
  PushLoginFlows(s);
}

void Exchange::PushLoginFlows(Session& s) {
  // The private flow from the day's first record, then the public pushes.
  if (s.privateResume != kResumeQuick) {
    for (const FlowRecord& r : flow_) {
      // Every private return begins with BrokerID and InvestorID.
      static_assert(offsetof(CThostFtdcOrderField, InvestorID) == 11 && offsetof(CThostFtdcTradeField, InvestorID) == 11 &&
                    offsetof(CThostFtdcExecOrderField, InvestorID) == 11 && offsetof(CThostFtdcQuoteField, InvestorID) == 11 &&
                    offsetof(CThostFtdcOptionSelfCloseField, InvestorID) == 11 &&
                    offsetof(CThostFtdcCombActionField, InvestorID) == 11 && offsetof(CThostFtdcLockField, InvestorID) == 11);
      // The user id follows the 11 bytes of BrokerID, as the assertion above checks for the types
      // it names, and is at most 13 bytes wide. One flow list serves all accounts, so records of
      // other users are skipped here.
      const char* investor = reinterpret_cast<const char*>(r.bytes.data()) + 11;
      if (std::string(investor, strnlen(investor, 13)) != s.userId) continue;
      s.sink->Send(static_cast<Msg>(r.kind), 0, true, nullptr, r.bytes.data(), static_cast<uint32_t>(r.bytes.size()));
    }
  }
  std::set<std::string> products;
  for (const auto& [id, m] : markets_) {
    std::string key = FieldText(m.spec->record.ExchangeID) + "^" + FieldText(m.spec->record.ProductID);
    // The front is tested first, so a product of the other front is not entered in the set. The
    // first contract met of a product stands for all of it, and its status is the one sent.
    if (!ForSession(s, FieldText(m.spec->record.ExchangeID)) || !products.insert(key).second) continue;
    CThostFtdcInstrumentStatusField st{};
    CopyText(st.ExchangeID, FieldText(m.spec->record.ExchangeID));
    CopyText(st.InstrumentID, FieldText(m.spec->record.ProductID));
    CopyText(st.ExchangeInstID, FieldText(m.spec->record.ProductID));
    st.InstrumentStatus = m.status;
    st.TradingSegmentSN = 1;
    CopyText(st.EnterTime, "09:00:00");
    st.EnterReason = '1';
    Answer(s, Msg::OnRtnInstrumentStatus, 0, true, nullptr, &st);
  }
}

void Exchange::OnLogout(Session& s, const Frame& f) {
  CThostFtdcUserLogoutField r;
  if (!f.RecordAs(&r)) return;
  // The session stays open and keeps its authentication, so the client can log in again over it
  // without authenticating anew.
  s.loggedIn = false;
  CThostFtdcRspInfoField e = Error(0);
  Answer(s, Msg::OnRspUserLogout, f.requestId, true, &e, &r);
}

void Exchange::OnPasswordUpdate(Session& s, const Frame& f) {
  CThostFtdcUserPasswordUpdateField r;
  if (!f.RecordAs(&r)) return;
  Account& a = accounts_[s.userId];
  // A request naming another user is refused like a wrong old password, so a session can change
  // the password of its own user alone.
  int error = FieldText(r.UserID) != s.userId || a.password != FieldText(r.OldPassword) ? kErrOldPassword : 0;
  if (error == 0) {
    a.password = FieldText(r.NewPassword);
    s.mustChangePassword = false;
    // The change was what the refusal asked: the next login with the new
    // password goes through, whether the account's settings or a fault
    // set on this user asked for it.
    auto mustChange = [](int code) { return code == 131 || code == 140 || code == 141; };
    int& loginError = a.settings.loginError;
    if (mustChange(loginError)) loginError = 0;
    // Just a fault set on this user is lifted. One set on "*" concerns the other users too and
    // stays until it is cleared.
    auto refusal = faults_.refuseLogin.find(s.userId);
    if (refusal != faults_.refuseLogin.end() && mustChange(refusal->second)) faults_.refuseLogin.erase(refusal);
  }
  CThostFtdcRspInfoField e = Error(error);
  std::memset(r.OldPassword, 0, sizeof r.OldPassword);  // passwords are not echoed
  std::memset(r.NewPassword, 0, sizeof r.NewPassword);
  Answer(s, Msg::OnRspUserPasswordUpdate, f.requestId, true, &e, &r);
}

void Exchange::OnAccountPasswordUpdate(Session& s, const Frame& f) {
  CThostFtdcTradingAccountPasswordUpdateField r;
  if (!f.RecordAs(&r)) return;
  // The old password must be the account's fund password; the new one
  // holds for the run.
  auto acc = accounts_.find(s.userId);
  int error = acc == accounts_.end() || FieldText(r.AccountID) != s.userId ||
                      (acc->second.fundPassword.empty() ? acc->second.password : acc->second.fundPassword) !=
                          FieldText(r.OldPassword)
                  ? kErrOldPassword
                  : 0;
  // From here on the fund password is separate: before, an account without one used its login
  // password in its place and followed each change of that.
  if (error == 0) acc->second.fundPassword = FieldText(r.NewPassword);
  explicit_bzero(r.OldPassword, sizeof r.OldPassword);
  explicit_bzero(r.NewPassword, sizeof r.NewPassword);
  CThostFtdcRspInfoField e = Error(error);
  Answer(s, Msg::OnRspTradingAccountPasswordUpdate, f.requestId, true, &e, &r);
}

std::map<std::string, PriceView> Exchange::Prices() const {
  std::map<std::string, PriceView> p;
  for (const auto& [id, m] : markets_) p[id] = {m.last, m.spec->basePrice};
  return p;
}

std::map<std::string, PriceView> Exchange::PricesOf(const Account& a) const {
  // Just the contracts the account holds, which is enough for its funds and spares a walk over all
  // markets. Several details of one contract give one entry, and a contract without a market gives
  // none.
  std::map<std::string, PriceView> p;
  for (const PositionDetail& d : a.details) {
    if (p.count(d.instrumentId)) continue;
    auto m = markets_.find(d.instrumentId);
    if (m != markets_.end()) p[d.instrumentId] = {m->second.last, m->second.spec->basePrice};
  }
  return p;
}

CThostFtdcDepthMarketDataField Exchange::Depth(const Market& m, const LocalTime* at) const {
  CThostFtdcDepthMarketDataField d{};
  const CThostFtdcInstrumentField& ins = m.spec->record;
  double tick = ins.PriceTick;
  CopyText(d.TradingDay, tradingDay_);
  CopyText(d.ActionDay, tradingDay_);
  CopyText(d.ExchangeID, FieldText(ins.ExchangeID));
  CopyText(d.InstrumentID, FieldText(ins.InstrumentID));
  CopyText(d.ExchangeInstID, FieldText(ins.InstrumentID));
  d.LastPrice = m.last;
  d.PreSettlementPrice = m.spec->basePrice;
  d.PreClosePrice = m.spec->basePrice;
  // Open interest starts from the same 10000 in both fields, so a market without trades shows no
  // change against the day before.
  d.PreOpenInterest = 10000;
  d.OpenPrice = m.open;
  d.HighestPrice = m.high;
  d.LowestPrice = m.low;
  d.Volume = m.volume;
  d.Turnover = m.turnover;
  d.OpenInterest = m.openInterest + 10000;
  // The largest double is how this interface says that a price does not exist; clients test for
  // it. The same value fills the empty book levels below.
  d.ClosePrice = DBL_MAX;
  d.SettlementPrice = DBL_MAX;
  // The walk keeps its limits in ticks, so a limit of 7350 with a tick of 0.5 goes out as 3675.
  d.UpperLimitPrice = m.walk->upperLimit() * tick;
  d.LowerLimitPrice = m.walk->lowerLimit() * tick;
  d.PreDelta = DBL_MAX;
  d.CurrDelta = DBL_MAX;
  LocalTime now = at != nullptr ? *at : clock_.Local();
  // hh:mm:ss written digit by digit: the load mode builds this record for
  // every change (twice with a market-data session), where a formatted print
  // showed in its profile.
  const int parts[3] = {now.hhmmss / 10000 % 100, now.hhmmss / 100 % 100, now.hhmmss % 100};
  char updateTime[9] = {};
  // For 142307 the parts are 14, 23 and 7. Part i starts at position 3 * i, and a colon follows
  // the first two, which gives "14:23:07".
  for (int i = 0; i < 3; ++i) {
    updateTime[3 * i] = static_cast<char>('0' + parts[i] / 10);
    updateTime[3 * i + 1] = static_cast<char>('0' + parts[i] % 10);
    if (i < 2) updateTime[3 * i + 2] = ':';
  }
  CopyText(d.UpdateTime, updateTime);
  d.UpdateMillisec = now.millis;
  // The record names each level's fields separately, so pointers to them let one loop fill all
  // five.
  double* bidPrice[5] = {&d.BidPrice1, &d.BidPrice2, &d.BidPrice3, &d.BidPrice4, &d.BidPrice5};
  int* bidVolume[5] = {&d.BidVolume1, &d.BidVolume2, &d.BidVolume3, &d.BidVolume4, &d.BidVolume5};
  double* askPrice[5] = {&d.AskPrice1, &d.AskPrice2, &d.AskPrice3, &d.AskPrice4, &d.AskPrice5};
  int* askVolume[5] = {&d.AskVolume1, &d.AskVolume2, &d.AskVolume3, &d.AskVolume4, &d.AskVolume5};
  std::vector<BookLevel> bids = m.book.Levels('B', 5);
  std::vector<BookLevel> asks = m.book.Levels('S', 5);
  if (m.spec->quoteOnly) {  // load-mode contracts: quoted levels around the walk, no book
    // With the walk at 100 the bids stand at 99, 98 and so on and the asks at 101, 102. If the
    // settings ask for more than five levels, the loop below does not read the rest.
    for (int i = 1; i <= settings_.levels; ++i) {
      bids.push_back({m.walk->price() - i, settings_.levelVolume});
      asks.push_back({m.walk->price() + i, settings_.levelVolume});
    }
  }
  for (int i = 0; i < 5; ++i) {
    *bidPrice[i] = i < static_cast<int>(bids.size()) ? bids[i].price * tick : DBL_MAX;
    *bidVolume[i] = i < static_cast<int>(bids.size()) ? bids[i].volume : 0;
    *askPrice[i] = i < static_cast<int>(asks.size()) ? asks[i].price * tick : DBL_MAX;
    *askVolume[i] = i < static_cast<int>(asks.size()) ? asks[i].volume : 0;
  }
  // Turnover includes the contract multiple and so does this average: trades at 3500 with a
  // multiple of 10 average 35000. Without a trade there is nothing to divide by.
  d.AveragePrice = m.volume > 0 ? m.turnover / m.volume : DBL_MAX;
  return d;
}

void Exchange::PushDepth(const std::string& instrumentId) {
  auto mi = markets_.find(instrumentId);
  if (mi == markets_.end()) return;
  // Looks for a subscriber first, so that a contract nobody watches does not cost the building of
  // a record at each tick.
  bool any = false;
  for (auto& [id, s] : sessions_) any = any || s->subscriptions.count(instrumentId);
  if (!any) return;
  CThostFtdcDepthMarketDataField d = Depth(mi->second);
  for (auto& [id, s] : sessions_) {
    if (s->subscriptions.count(instrumentId)) Answer(*s, Msg::OnRtnDepthMarketData, 0, true, nullptr, &d);
  }
}

void Exchange::OnMarketData(Session& s, const Frame& f) {
  CThostFtdcSpecificInstrumentField r;
  switch (f.msg) {
    case Msg::ReqUserLogin: {
      CThostFtdcReqUserLoginField in;
      if (!f.RecordAs(&in)) return;
      // Neither account nor password is checked for market data, but a refusal set for the user
      // applies. The first entry found decides, so here the user's own comes before "*".
      for (const std::string& key : {FieldText(in.UserID), std::string("*")}) {
        auto it = faults_.refuseLogin.find(key);
        if (it != faults_.refuseLogin.end()) {
          CThostFtdcRspInfoField e = Error(it->second);
          AnswerEmpty(s, Msg::OnRspUserLogin, f.requestId, &e);
          return;
        }
      }
      CThostFtdcRspUserLoginField a{};
      CopyText(a.TradingDay, tradingDay_);
      CopyText(a.LoginTime, Now());
      CopyText(a.BrokerID, FieldText(in.BrokerID));
      CopyText(a.UserID, FieldText(in.UserID));
      CopyText(a.SystemName, "simfront");
      a.FrontID = FrontIdOf(s);
      a.SessionID = s.sessionId;
      s.loggedIn = true;
      CThostFtdcRspInfoField e = Error(0);
      Answer(s, Msg::OnRspUserLogin, f.requestId, true, &e, &a);
      return;
    }
    case Msg::ReqUserLogout: {
      CThostFtdcUserLogoutField in;
      if (!f.RecordAs(&in)) return;
      s.loggedIn = false;
      // Subscriptions end with the logout, so a later login over the same session starts with none
      // and nothing is pushed in between.
      s.subscriptions.clear();
      CThostFtdcRspInfoField e = Error(0);
      Answer(s, Msg::OnRspUserLogout, f.requestId, true, &e, &in);
      return;
    }
    case Msg::ReqSubscribeMarketData:
    case Msg::ReqUnSubscribeMarketData: {
      if (!f.RecordAs(&r)) return;
      bool sub = f.msg == Msg::ReqSubscribeMarketData;
      std::string id = FieldText(r.InstrumentID);
      // A missing login is reported before an unknown contract. Just a request without error
      // changes the subscriptions, though each one is answered.
      int error = !s.loggedIn ? kErrNotLoggedIn : markets_.count(id) ? 0 : kErrInstrumentNotFound;
      CThostFtdcRspInfoField e = Error(error);
      if (error == 0) {
        if (sub) {
          s.subscriptions.insert(id);
        } else {
          s.subscriptions.erase(id);
        }
      }
      Answer(s, sub ? Msg::OnRspSubMarketData : Msg::OnRspUnSubMarketData, f.requestId, true, &e, &r);
      // The current state follows the acknowledgement at once. Without it a subscriber would see
      // no price until the contract next moves, which outside its trading hours can take long.
      if (sub && error == 0) {
        CThostFtdcDepthMarketDataField d = Depth(markets_[id]);
        Answer(s, Msg::OnRtnDepthMarketData, 0, true, nullptr, &d);
      }
      return;
    }
    case Msg::ReqSubscribeForQuoteRsp:
    case Msg::ReqUnSubscribeForQuoteRsp: {
      if (!f.RecordAs(&r)) return;
      // The request is acknowledged and nothing is stored.
      CThostFtdcRspInfoField e = Error(s.loggedIn ? 0 : kErrNotLoggedIn);
      Answer(s, f.msg == Msg::ReqSubscribeForQuoteRsp ? Msg::OnRspSubForQuoteRsp : Msg::OnRspUnSubForQuoteRsp,
             f.requestId, true, &e, &r);
      return;
    }
    case Msg::ReqQryMulticastInstrument:
      AnswerEmpty(s, Msg::OnRspQryMulticastInstrument, f.requestId, nullptr);
      return;
    default:
      // Logged without an answer, so the client gets no reply to such a request.
      Log("session " + std::to_string(s.sessionId) + ": " + sim::MsgName(f.msg) + " is no market-data request");
      return;
  }
}

void Exchange::OnQuery(Session& s, const Frame& f) {
  Account& acc = accounts_[s.userId];
  std::map<std::string, PriceView> prices = Prices();
  // The cases share a pattern: read the record, let a query fault answer in its place, then
  // filter. A filter field whose first character is zero is empty and lets all values through.
  switch (f.msg) {
    case Msg::ReqQrySettlementInfoConfirm: {
      CThostFtdcQrySettlementInfoConfirmField r;
      if (!f.RecordAs(&r)) return;
      // A one-time fault, sent as a general error and not as this query's own answer. The user's
      // entry is taken before the one for "*", and each is used up by the request it hits.
      for (const std::string& key : {s.userId, std::string("*")}) {
        auto it = faults_.rspErrorAtLogin.find(key);
        if (it != faults_.rspErrorAtLogin.end()) {
          CThostFtdcRspInfoField e = Error(it->second);
          faults_.rspErrorAtLogin.erase(it);
          s.sink->Send(Msg::OnRspError, f.requestId, true, &e, nullptr, 0);
          return;
        }
      }
      if (TakeQueryError(s, f, Msg::OnRspQrySettlementInfoConfirm)) return;
      // Not confirmed yet: the client gets an answer without a record and can tell from that that
      // the confirmation is due.
      if (acc.confirmDate.empty()) {
        AnswerEmpty(s, Msg::OnRspQrySettlementInfoConfirm, f.requestId, nullptr);
        return;
      }
      CThostFtdcSettlementInfoConfirmField c{};
      CopyText(c.BrokerID, acc.settings.brokerId);
      CopyText(c.InvestorID, s.userId);
      CopyText(c.ConfirmDate, acc.confirmDate);
      CopyText(c.ConfirmTime, acc.confirmTime);
      Answer(s, Msg::OnRspQrySettlementInfoConfirm, f.requestId, true, nullptr, &c);
      return;
    }
    case Msg::ReqSettlementInfoConfirm: {
      CThostFtdcSettlementInfoConfirmField c;
      if (!f.RecordAs(&c)) return;
      if (TakeQueryError(s, f, Msg::OnRspSettlementInfoConfirm)) return;
      CopyText(c.BrokerID, acc.settings.brokerId);
      CopyText(c.InvestorID, s.userId);
      CopyText(c.ConfirmDate, tradingDay_);
      // The time is read once, so the record in the flow file and the account's own copy cannot
      // differ by a second.
      std::string now = Now();
      CopyText(c.ConfirmTime, now);
      acc.confirmDate = tradingDay_;
      acc.confirmTime = now;
      // Kept in the flow so that a restart on the same day finds the confirmation again and the
      // user need not repeat it.
      flowFile_.Append(static_cast<uint16_t>(Msg::OnRspSettlementInfoConfirm), &c, sizeof c);
      CThostFtdcRspInfoField e = Error(0);
      Answer(s, Msg::OnRspSettlementInfoConfirm, f.requestId, true, &e, &c);
      return;
    }
    case Msg::ReqQryInvestor: {
      if (TakeQueryError(s, f, Msg::OnRspQryInvestor)) return;
      CThostFtdcInvestorField r{};
      CopyText(r.InvestorID, s.userId);
      CopyText(r.BrokerID, acc.settings.brokerId);
      CopyText(r.InvestorName, acc.settings.name.empty() ? s.userId : acc.settings.name);
      CopyText(r.IdentifiedCardNo, acc.settings.idCardNo);
      CopyText(r.Telephone, acc.settings.telephone);
      CopyText(r.Mobile, acc.settings.mobile);
      CopyText(r.Address, acc.settings.address);
      CopyText(r.OpenDate, acc.settings.openDate);
      Answer(s, Msg::OnRspQryInvestor, f.requestId, true, nullptr, &r);
      return;
    }
    case Msg::ReqQryProduct: {
      CThostFtdcQryProductField q;
      if (!f.RecordAs(&q) || TakeQueryError(s, f, Msg::OnRspQryProduct)) return;
      std::vector<CThostFtdcProductField> out;
      for (const ProductSpec& p : catalog_->products) {
        // An index is quoted but not traded, so the trading side does not list it, neither here
        // nor among the instruments.
        if (p.index || !ForSession(s, FieldText(p.record.ExchangeID))) continue;
        if (q.ProductID[0] && FieldText(q.ProductID) != FieldText(p.record.ProductID)) continue;
        if (q.ExchangeID[0] && FieldText(q.ExchangeID) != FieldText(p.record.ExchangeID)) continue;
        out.push_back(p.record);
      }
      AnswerList(s, Msg::OnRspQryProduct, f.requestId, out);
      return;
    }
    case Msg::ReqQryProductGroup: {
      if (TakeQueryError(s, f, Msg::OnRspQryProductGroup)) return;
      std::vector<CThostFtdcProductGroupField> out;
      for (const ProductSpec& p : catalog_->products) {
        if (p.index) continue;
        CThostFtdcProductGroupField r{};
        CopyText(r.ProductID, FieldText(p.record.ProductID));
        CopyText(r.ExchangeID, FieldText(p.record.ExchangeID));
        CopyText(r.ProductGroupID, FieldText(p.record.ProductID));
        out.push_back(r);
      }
      AnswerList(s, Msg::OnRspQryProductGroup, f.requestId, out);
      return;
    }
    case Msg::ReqQryInstrument: {
      CThostFtdcQryInstrumentField q;
      if (!f.RecordAs(&q) || TakeQueryError(s, f, Msg::OnRspQryInstrument)) return;
      std::vector<CThostFtdcInstrumentField> out;
      for (const InstrumentSpec& i : catalog_->instruments) {
        std::string ex = FieldText(i.record.ExchangeID);
        if (i.index || !ForSession(s, ex)) continue;
        if (q.InstrumentID[0] && FieldText(q.InstrumentID) != FieldText(i.record.InstrumentID)) continue;
        if (q.ExchangeID[0] && FieldText(q.ExchangeID) != ex) continue;
        if (q.ProductID[0] && FieldText(q.ProductID) != FieldText(i.record.ProductID)) continue;
        out.push_back(i.record);
      }
      AnswerList(s, Msg::OnRspQryInstrument, f.requestId, out);
      return;
    }
    case Msg::ReqQryTradingAccount: {
      if (TakeQueryError(s, f, Msg::OnRspQryTradingAccount)) return;
      double fm, fc;
      Frozen(s.userId, &fm, &fc);
      CThostFtdcTradingAccountField r = Funds(acc, *catalog_, prices, fm, fc, tradingDay_);
      Answer(s, Msg::OnRspQryTradingAccount, f.requestId, true, nullptr, &r);
      return;
    }
    case Msg::ReqQryInvestorPosition: {
      CThostFtdcQryInvestorPositionField q;
      if (!f.RecordAs(&q) || TakeQueryError(s, f, Msg::OnRspQryInvestorPosition)) return;
      std::vector<CThostFtdcInvestorPositionField> out;
      for (const auto& p : PositionTotals(acc, *catalog_, prices, tradingDay_)) {
        if (q.InstrumentID[0] && FieldText(q.InstrumentID) != FieldText(p.InstrumentID)) continue;
        out.push_back(p);
      }
      AnswerList(s, Msg::OnRspQryInvestorPosition, f.requestId, out);
      return;
    }
    case Msg::ReqQryInvestorPositionDetail: {
      CThostFtdcQryInvestorPositionDetailField q;
      if (!f.RecordAs(&q) || TakeQueryError(s, f, Msg::OnRspQryInvestorPositionDetail)) return;
      std::vector<CThostFtdcInvestorPositionDetailField> out;
      for (const PositionDetail& d : acc.details) {
        // A detail closed in full stays in the account with a volume of zero and is no longer a
        // position.
        if (d.volume == 0) continue;
        if (q.InstrumentID[0] && FieldText(q.InstrumentID) != d.instrumentId) continue;
        const InstrumentSpec* spec = catalog_->Find(d.instrumentId);
        if (spec) out.push_back(DetailRecord(acc, d, *spec, prices[d.instrumentId], tradingDay_));
      }
      AnswerList(s, Msg::OnRspQryInvestorPositionDetail, f.requestId, out);
      return;
    }
    case Msg::ReqQryInvestorPositionCombineDetail: {
      if (TakeQueryError(s, f, Msg::OnRspQryInvestorPositionCombineDetail)) return;
      // Two leg records per combination of the settings (CombN=), numbered by their line.
      std::vector<CThostFtdcInvestorPositionCombineDetailField> out;
      int number = 0;
      for (const CombinationPosition& c : acc.settings.combinations) {
        ++number;
        std::string legs[2];
        // An id that does not split into two legs has no leg records to give and is passed over,
        // but it has already taken its number.
        if (!SpreadLegIds(c.combinationId, legs)) continue;
        const double prices[2] = {c.openPrice1, c.openPrice2};
        for (int leg = 0; leg < 2; ++leg) {
          const InstrumentSpec* spec = catalog_->Find(legs[leg]);
          CThostFtdcInvestorPositionCombineDetailField r{};
          CopyText(r.TradingDay, tradingDay_);
          CopyText(r.OpenDate, c.openDate);
          CopyText(r.ExchangeID, spec != nullptr ? FieldText(spec->record.ExchangeID) : std::string());
          r.SettlementID = 1;
          CopyText(r.BrokerID, acc.settings.brokerId);
          CopyText(r.InvestorID, s.userId);
          CopyText(r.ComTradeID, "C" + std::to_string(number));
          CopyText(r.TradeID, "C" + std::to_string(number) + "-" + std::to_string(leg));
          CopyText(r.InstrumentID, legs[leg]);
          r.HedgeFlag = '1';
          // The second leg runs against the first: a bought combination, direction '0', shows a
          // long first leg and a short second one.
          r.Direction = leg == 0 ? c.direction : (c.direction == '0' ? '1' : '0');
          r.TotalAmt = c.volume;
          // A leg that is not listed counts with a multiple of 1 and a ratio of 0.1. For two lots
          // at 3000 with a multiple of 10 and a ratio of 0.1 the first leg shows 6000, and the
          // second shows 0 so that the sum is not doubled.
          const double mult = spec != nullptr ? spec->record.VolumeMultiple : 1;
          const double ratio = spec != nullptr ? spec->marginRatio : 0.1;
          // The first leg carries the combination's margin.
          r.Margin = r.ExchMargin = leg == 0 ? prices[leg] * mult * c.volume * ratio : 0.0;
          r.MarginRateByMoney = ratio;
          r.LegID = leg;
          r.LegMultiple = 1;
          CopyText(r.CombInstrumentID, c.combinationId);
          out.push_back(r);
        }
      }
      AnswerList(s, Msg::OnRspQryInvestorPositionCombineDetail, f.requestId, out);
      return;
    }
    case Msg::ReqQryLockPosition: {
      // The day's accepted locks less its unlocks, per underlying.
      CThostFtdcQryLockPositionField q;
      if (!f.RecordAs(&q) || TakeQueryError(s, f, Msg::OnRspQryLockPosition)) return;
      // Summed by exchange and contract: a lock of 5 and an unlock of 2 leave 3. A sum that is
      // zero or negative is left out of the answer below.
      std::map<std::pair<std::string, std::string>, int> locked;
      for (const FlowRecord& r : flow_) {
        if (r.kind != static_cast<uint16_t>(Msg::OnRtnLock) || r.bytes.size() != sizeof(CThostFtdcLockField)) continue;
        CThostFtdcLockField l;
        std::memcpy(&l, r.bytes.data(), sizeof l);
        if (FieldText(l.InvestorID) != s.userId || l.LockStatus != 'b') continue;
        if (q.InstrumentID[0] && FieldText(q.InstrumentID) != FieldText(l.InstrumentID)) continue;
        locked[{FieldText(l.ExchangeID), FieldText(l.InstrumentID)}] += l.LockType == '1' ? l.Volume : -l.Volume;
      }
      std::vector<CThostFtdcLockPositionField> out;
      for (const auto& [key, volume] : locked) {
        if (volume <= 0) continue;
        CThostFtdcLockPositionField p{};
        CopyText(p.BrokerID, FieldText(q.BrokerID));
        CopyText(p.InvestorID, s.userId);
        CopyText(p.ExchangeID, key.first);
        CopyText(p.InstrumentID, key.second);
        p.Volume = volume;
        out.push_back(p);
      }
      AnswerList(s, Msg::OnRspQryLockPosition, f.requestId, out);
      return;
    }
    case Msg::ReqQryInstrumentMarginRate: {
      CThostFtdcQryInstrumentMarginRateField q;
      if (!f.RecordAs(&q) || TakeQueryError(s, f, Msg::OnRspQryInstrumentMarginRate)) return;
      const InstrumentSpec* spec = catalog_->Find(FieldText(q.InstrumentID));
      // An unknown contract is no error here: the answer comes without a record and the client's
      // query still ends.
      if (spec == nullptr) {
        AnswerEmpty(s, Msg::OnRspQryInstrumentMarginRate, f.requestId, nullptr);
        return;
      }
      CThostFtdcInstrumentMarginRateField r{};
      CopyText(r.InstrumentID, FieldText(q.InstrumentID));
      r.InvestorRange = '3';
      CopyText(r.BrokerID, acc.settings.brokerId);
      CopyText(r.InvestorID, s.userId);
      r.HedgeFlag = q.HedgeFlag ? q.HedgeFlag : '1';
      r.LongMarginRatioByMoney = r.ShortMarginRatioByMoney = spec->marginRatio;
      Answer(s, Msg::OnRspQryInstrumentMarginRate, f.requestId, true, nullptr, &r);
      return;
    }
    case Msg::ReqQryInstrumentCommissionRate:
    case Msg::ReqQryOptionInstrCommRate: {
      CThostFtdcQryInstrumentCommissionRateField q;  // same layout as the option query
      static_assert(sizeof(CThostFtdcQryInstrumentCommissionRateField) == sizeof(CThostFtdcQryOptionInstrCommRateField));
      bool option = f.msg == Msg::ReqQryOptionInstrCommRate;
      Msg answer = option ? Msg::OnRspQryOptionInstrCommRate : Msg::OnRspQryInstrumentCommissionRate;
      if (!f.RecordAs(&q) || TakeQueryError(s, f, answer)) return;
      // Although the answer names the product, the rates come from the contract asked for, so that
      // contract has to be listed.
      const InstrumentSpec* spec = catalog_->Find(FieldText(q.InstrumentID));
      if (spec == nullptr) {
        AnswerEmpty(s, answer, f.requestId, nullptr);
        return;
      }
      // Answered per product, as brokers do; the caller keeps what it asked.
      if (option) {
        CThostFtdcOptionInstrCommRateField r{};
        CopyText(r.InstrumentID, FieldText(spec->record.ProductID));
        r.InvestorRange = '1';
        CopyText(r.BrokerID, acc.settings.brokerId);
        CopyText(r.InvestorID, s.userId);
        r.OpenRatioByMoney = r.CloseRatioByMoney = r.CloseTodayRatioByMoney = spec->feeRate;
        r.OpenRatioByVolume = r.CloseRatioByVolume = r.CloseTodayRatioByVolume = spec->feePerLot;
        r.StrikeRatioByVolume = spec->feePerLot;
        Answer(s, answer, f.requestId, true, nullptr, &r);
      } else {
        CThostFtdcInstrumentCommissionRateField r{};
        CopyText(r.InstrumentID, FieldText(spec->record.ProductID));
        r.InvestorRange = '1';
        CopyText(r.BrokerID, acc.settings.brokerId);
        CopyText(r.InvestorID, s.userId);
        r.OpenRatioByMoney = r.CloseRatioByMoney = r.CloseTodayRatioByMoney = spec->feeRate;
        r.OpenRatioByVolume = r.CloseRatioByVolume = r.CloseTodayRatioByVolume = spec->feePerLot;
        Answer(s, answer, f.requestId, true, nullptr, &r);
      }
      return;
    }
    case Msg::ReqQryOptionInstrTradeCost: {
      CThostFtdcQryOptionInstrTradeCostField q;
      if (!f.RecordAs(&q) || TakeQueryError(s, f, Msg::OnRspQryOptionInstrTradeCost)) return;
      auto mi = markets_.find(FieldText(q.InstrumentID));
      if (mi == markets_.end()) {
        AnswerEmpty(s, Msg::OnRspQryOptionInstrTradeCost, f.requestId, nullptr);
        return;
      }
      // The price the client names counts if it is above zero, otherwise the last one. At 50 with
      // a multiple of 10 the royalty is 500, the fixed margin 600 and the minimum margin 300.
      double price = q.InputPrice > 0 ? q.InputPrice : mi->second.last;
      double mult = mi->second.spec->record.VolumeMultiple;
      CThostFtdcOptionInstrTradeCostField r{};
      CopyText(r.BrokerID, acc.settings.brokerId);
      CopyText(r.InvestorID, s.userId);
      CopyText(r.InstrumentID, FieldText(q.InstrumentID));
      r.HedgeFlag = q.HedgeFlag ? q.HedgeFlag : '1';
      r.Royalty = price * mult;
      r.FixedMargin = r.ExchFixedMargin = price * mult * 1.2;
      r.MiniMargin = r.ExchMiniMargin = price * mult * 0.6;
      Answer(s, Msg::OnRspQryOptionInstrTradeCost, f.requestId, true, nullptr, &r);
      return;
    }
    case Msg::ReqQryDepthMarketData: {
      CThostFtdcQryDepthMarketDataField q;
      if (!f.RecordAs(&q) || TakeQueryError(s, f, Msg::OnRspQryDepthMarketData)) return;
      std::vector<CThostFtdcDepthMarketDataField> out;
      for (const auto& [id, m] : markets_) {
        std::string ex = FieldText(m.spec->record.ExchangeID);
        // A contract named in the query is answered whichever front it belongs to. Without a name
        // the answer holds the markets of this session's front, indexes among them.
        if (q.InstrumentID[0] ? FieldText(q.InstrumentID) != id : !ForSession(s, ex)) continue;
        out.push_back(Depth(m));
      }
      AnswerList(s, Msg::OnRspQryDepthMarketData, f.requestId, out);
      return;
    }
    case Msg::ReqQrySettlementInfo: {
      CThostFtdcQrySettlementInfoField q;
      if (!f.RecordAs(&q) || TakeQueryError(s, f, Msg::OnRspQrySettlementInfo)) return;
      const std::string all = SettlementText(s, acc, q.TradingDay[0] ? FieldText(q.TradingDay) : tradingDay_, prices);
      std::vector<CThostFtdcSettlementInfoField> pages;
      // Cut into pages of 500 bytes: a text of 1230 gives 500, 500 and 230, numbered 1 to 3. A cut
      // can fall within a line or a name, so the client has to join the pages in that order before
      // it reads them.
      for (size_t pos = 0; pos < all.size(); pos += 500) {
        CThostFtdcSettlementInfoField p{};
        CopyText(p.TradingDay, tradingDay_);
        p.SettlementID = 1;
        CopyText(p.BrokerID, acc.settings.brokerId);
        CopyText(p.InvestorID, s.userId);
        p.SequenceNo = static_cast<int>(pages.size()) + 1;
        CopyText(p.Content, all.substr(pos, 500));
        pages.push_back(p);
      }
      AnswerList(s, Msg::OnRspQrySettlementInfo, f.requestId, pages);
      return;
    }
    case Msg::ReqQryNotice: {
      if (TakeQueryError(s, f, Msg::OnRspQryNotice)) return;
      // The paragraph opens on the first page and closes on the second, so a client must join them
      // before it shows the notice.
      std::vector<CThostFtdcNoticeField> pages(2);
      for (auto& p : pages) CopyText(p.BrokerID, acc.settings.brokerId);
      CopyText(pages[0].Content, "<p>simfront: orders are matched against simulated liquidity. ");
      CopyText(pages[1].Content, "Prices follow a deterministic walk.</p>");
      AnswerList(s, Msg::OnRspQryNotice, f.requestId, pages);
      return;
    }
    case Msg::ReqQryTradingNotice: {
      if (TakeQueryError(s, f, Msg::OnRspQryTradingNotice)) return;
      CThostFtdcTradingNoticeField r{};
      CopyText(r.BrokerID, acc.settings.brokerId);
      r.InvestorRange = '1';
      CopyText(r.InvestorID, s.userId);
      CopyText(r.SendTime, "08:30:00");
      r.SequenceNo = 1;
      CopyText(r.FieldContent, "simfront trading notice: the simulated market is open.");
      Answer(s, Msg::OnRspQryTradingNotice, f.requestId, true, nullptr, &r);
      return;
    }
    case Msg::ReqQryContractBank: {
      if (TakeQueryError(s, f, Msg::OnRspQryContractBank)) return;
      CThostFtdcContractBankField r{};
      CopyText(r.BrokerID, acc.settings.brokerId);
      CopyText(r.BankID, "1");
      CopyText(r.BankBrchID, "0000");
      CopyText(r.BankName, "Simulated Bank");
      Answer(s, Msg::OnRspQryContractBank, f.requestId, true, nullptr, &r);
      return;
    }
    case Msg::ReqQryAccountregister: {
      if (TakeQueryError(s, f, Msg::OnRspQryAccountregister)) return;
      CThostFtdcAccountregisterField r{};
      CopyText(r.TradeDay, tradingDay_);
      CopyText(r.BankID, "1");
      CopyText(r.BankBranchID, "0000");
      CopyText(r.BankAccount, "6222000000000000");
      CopyText(r.BrokerID, acc.settings.brokerId);
      CopyText(r.AccountID, s.userId);
      CopyText(r.CustomerName, acc.settings.name);
      CopyText(r.CurrencyID, "CNY");
      r.OpenOrDestroy = '1';
      CopyText(r.RegDate, "20200101");
      Answer(s, Msg::OnRspQryAccountregister, f.requestId, true, nullptr, &r);
      return;
    }
    case Msg::ReqQryTransferSerial:
      if (TakeQueryError(s, f, Msg::OnRspQryTransferSerial)) return;
      AnswerList(s, Msg::OnRspQryTransferSerial, f.requestId, acc.transfers);
      return;
    case Msg::ReqQueryCFMMCTradingAccountToken: {
      CThostFtdcQueryCFMMCTradingAccountTokenField q;
      if (!f.RecordAs(&q) || TakeQueryError(s, f, Msg::OnRspQueryCFMMCTradingAccountToken)) return;
      // The first answer just accepts the request and returns its record; the token itself follows
      // as a separate push without a request number.
      CThostFtdcRspInfoField e = Error(0);
      Answer(s, Msg::OnRspQueryCFMMCTradingAccountToken, f.requestId, true, &e, &q);
      CThostFtdcCFMMCTradingAccountTokenField t{};
      CopyText(t.BrokerID, acc.settings.brokerId);
      CopyText(t.ParticipantID, acc.settings.brokerId);
      CopyText(t.AccountID, s.userId);
      t.KeyID = 1;
      CopyText(t.Token, "SIMTOKEN" + std::to_string(s.sessionId));
      Answer(s, Msg::OnRtnCFMMCTradingAccountToken, 0, true, nullptr, &t);
      return;
    }
    default: {
      // A request this exchange does not offer still gets a reply, or the client would wait for
      // it.
      CThostFtdcRspInfoField e = Error(27);
      s.sink->Send(Msg::OnRspError, f.requestId, true, &e, nullptr, 0);
      return;
    }
  }
}

namespace {

// A fixed-width text field equal to the text, without a copy of it (the
// fields compared are passwords).
template <size_t N>
bool FieldEquals(const char (&field)[N], const std::string& text) {
  // strnlen stops at the field's width when no zero ends it. The lengths are compared first, so
  // memcmp reads just bytes that both sides have.
  const size_t n = strnlen(field, N);
  return n == text.size() && std::memcmp(field, text.data(), n) == 0;
}

// The fund password (the login password while none was set or changed) and
// the bank card's password a bank request must carry: 0, or the error that
// refuses it.
template <size_t F, size_t B>
int PasswordsRefusal(const Account& acc, const char (&fund)[F], const char (&bank)[B]) {
  // The fund password is tested first, so a request with both passwords wrong is answered with the
  // fund password's error.
  if (!FieldEquals(fund, acc.fundPassword.empty() ? acc.password : acc.fundPassword)) return kErrFundPassword;
  if (!FieldEquals(bank, acc.bankPassword)) return kErrBankPassword;
  return 0;
}

}  // namespace

void Exchange::OnBank(Session& s, const Frame& f) {
  Account& acc = accounts_[s.userId];
  if (f.msg == Msg::ReqQueryBankAccountMoneyByFuture) {
    CThostFtdcReqQueryAccountField q;
    if (!f.RecordAs(&q)) return;
    // Checked first and wiped right after, before the record is copied into an answer: neither
    // password goes back to the client.
    const int refused = PasswordsRefusal(acc, q.Password, q.BankPassWord);
    explicit_bzero(q.Password, sizeof q.Password);
    explicit_bzero(q.BankPassWord, sizeof q.BankPassWord);
    CThostFtdcRspInfoField e = Error(refused);
    Answer(s, Msg::OnRspQueryBankAccountMoneyByFuture, f.requestId, true, &e, &q);
    if (refused != 0) return;
    CThostFtdcNotifyQueryAccountField n{};
    // The longer notification is filled from the request in one copy, which relies on its
    // beginning with the same fields. The zeroed rest is then set by hand, with a fixed amount for
    // the simulated bank.
    std::memcpy(&n, &q, sizeof q);
    n.BankUseAmount = n.BankFetchAmount = 1000000.0;
    Answer(s, Msg::OnRtnQueryBankBalanceByFuture, 0, true, nullptr, &n);
    return;
  }
  CThostFtdcReqTransferField q;
  if (!f.RecordAs(&q)) return;
  const int refused = PasswordsRefusal(acc, q.Password, q.BankPassWord);
  // Wiped before q is copied into the transfer record, which goes to the flow file as well as to
  // the client.
  explicit_bzero(q.Password, sizeof q.Password);
  explicit_bzero(q.BankPassWord, sizeof q.BankPassWord);
  bool in = f.msg == Msg::ReqFromBankToFutureByFuture;
  double fm, fc;
  Frozen(s.userId, &fm, &fc);
  double available = Available(Funds(acc, *catalog_, PricesOf(acc), fm, fc, tradingDay_));
  // The tests run from the passwords over the amount to the funds, and the first that fails gives
  // the code. NaN and infinity fall to isfinite before they are compared. With 5000 available,
  // 6000 going out is refused with 31, while 6000 coming in passes.
  int error = refused != 0 ? refused
              : !std::isfinite(q.TradeAmount) || q.TradeAmount <= 0 || q.TradeAmount > 1e12 ? 15
              : (!in && q.TradeAmount > available) ? kErrInsufficientMoney : 0;
  if (error != 0) {
    CThostFtdcRspInfoField e = Error(error);
    // A refusal is told twice: as the answer to this request and as an error return with request
    // number 0. Nothing was appended to the flow by then, so no money has moved.
    Answer(s, in ? Msg::OnRspFromBankToFutureByFuture : Msg::OnRspFromFutureToBankByFuture, f.requestId, true, &e, &q);
    Answer(s, in ? Msg::OnErrRtnBankToFutureByFuture : Msg::OnErrRtnFutureToBankByFuture, 0, true, &e, &q);
    return;
  }
  CThostFtdcRspTransferField r{};
  std::memcpy(&r, &q, sizeof q);
  CopyText(r.TradingDay, tradingDay_);
  CopyText(r.TradeDate, tradingDay_);
  CopyText(r.TradeTime, Now());
  // Serials count the account's transfers, so the first of the account's day is 1.
  r.FutureSerial = static_cast<int>(acc.transfers.size()) + 1;
  CopyText(r.AccountID, s.userId);
  Msg rtn = in ? Msg::OnRtnFromBankToFutureByFuture : Msg::OnRtnFromFutureToBankByFuture;
  // The transfer is written first and then applied through ApplyFlow, the same way a restart
  // replays it, so a live account and a rebuilt one reach the same balance.
  flowFile_.Append(static_cast<uint16_t>(rtn), &r, sizeof r);
  ApplyFlow({static_cast<uint16_t>(rtn),
             std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&r), reinterpret_cast<uint8_t*>(&r) + sizeof r)});
  Answer(s, rtn, 0, true, nullptr, &r);
}

std::vector<BookOrder> Exchange::SimulatedLiquidity(const Market& m, int64_t mid) const {
  bool signedPrices = m.spec->record.ProductClass == '3';  // spreads may trade below zero
  std::vector<BookOrder> sim;
  // Simulated orders count down from -1, while an account's order stands in the book under its
  // sequence number.
  int64_t simId = -1;
  // With the middle at 2 and three levels the asks stand at 3, 4 and 5, but the one bid is at 1:
  // bids at 0 and -1 are left out unless the product is a spread.
  for (int i = 1; i <= settings_.levels; ++i) {
    if (signedPrices || mid - i >= 1) sim.push_back({simId--, 'B', mid - i, settings_.levelVolume, true});
    sim.push_back({simId--, 'S', mid + i, settings_.levelVolume, true});
  }
  return sim;
}

void Exchange::Tick() {
  // Gathered under the lock and handed out after it, so a slow listener does not hold up the
  // sessions.
  std::vector<std::pair<std::string, PriceState>> updates;
  {
    std::lock_guard<std::mutex> g(lock_);
    struct FlushAtEnd {
      DayFlow& flow;
      ~FlushAtEnd() { flow.Flush(); }
    } flush{flowFile_};
    // Not listenersLock_ here: a listener may call back into Snapshot().
    bool listening = listenerCount_.load() > 0;
    LocalTime now = clock_.Local();
    for (auto& [id, m] : markets_) {
      // Load contracts are moved by their own thread, and a market outside its hours stands still,
      // with its walk as well.
      if (m.spec->quoteOnly || !TradingNow(*m.spec)) continue;
      int64_t mid = m.walk->Step();
      double tick = m.spec->record.PriceTick;
      // An index has no book: its walk moves it alone.
      std::vector<BookFill> fills =
          m.spec->index ? std::vector<BookFill>{} : m.book.ReplaceSimulated(SimulatedLiquidity(m, mid));
      // The walk's own trades at the mid.
      int v = m.walk->StepVolume();
      m.last = mid * tick;
      m.volume += v;
      // Keeps the size of the last real trade: a step without volume leaves it as it was.
      if (v > 0) m.lastVolume = v;
      m.turnover += m.last * v * m.spec->record.VolumeMultiple;
      m.high = std::max(m.high, m.last);
      m.low = std::min(m.low, m.last);
      Fills(m, fills);
      // Comes after the fills, so the record shows the book they leave behind.
      PushDepth(id);
      if (listening) updates.emplace_back(id, StateOf(m, now));
    }
  }
  // lock_ has been released at the end of the block above, as a listener that calls Snapshot()
  // needs it.
  Notify(updates);
}

// Listeners are called after lock_ is released.
void Exchange::Notify(const std::vector<std::pair<std::string, PriceState>>& changes) {
  if (changes.empty()) return;
  std::vector<PriceUpdate> updates;
  updates.reserve(changes.size());
  for (const auto& [id, state] : changes) updates.push_back({id.c_str(), state});
  // Held through all the calls, so RemoveListener waits until a round in progress is over. A
  // callback that added or removed a listener would wait for itself.
  std::lock_guard<std::mutex> l(listenersLock_);
  for (auto& [id, listener] : listeners_) {
    // A listener that throws is logged, and the ones after it still get the prices.
    try {
      listener->OnPrices(updates.data(), updates.size());
    } catch (const std::exception& e) {
      Log(std::string("price listener: ") + e.what());
    }
  }
}

PriceState Exchange::StateOf(const Market& m, const LocalTime& at) const {
  PriceState p = StateOf(Depth(m, &at), at);
  // The market-data record has no field for the size of the last trade, so it is added from the
  // market here.
  p.lastVolume = m.lastVolume;
  return p;
}

PriceState Exchange::StateOf(const CThostFtdcDepthMarketDataField& d, const LocalTime& at) {
  PriceState p;
  p.last = d.LastPrice;
  p.open = d.OpenPrice;
  p.high = d.HighestPrice;
  p.low = d.LowestPrice;
  p.preSettlement = d.PreSettlementPrice;
  p.upperLimit = d.UpperLimitPrice;
  p.lowerLimit = d.LowerLimitPrice;
  p.volume = d.Volume;
  p.turnover = d.Turnover;
  p.openInterest = d.OpenInterest;
  p.preOpenInterest = d.PreOpenInterest;
  const double bid[5] = {d.BidPrice1, d.BidPrice2, d.BidPrice3, d.BidPrice4, d.BidPrice5};
  const double ask[5] = {d.AskPrice1, d.AskPrice2, d.AskPrice3, d.AskPrice4, d.AskPrice5};
  const int bidV[5] = {d.BidVolume1, d.BidVolume2, d.BidVolume3, d.BidVolume4, d.BidVolume5};
  const int askV[5] = {d.AskVolume1, d.AskVolume2, d.AskVolume3, d.AskVolume4, d.AskVolume5};
  for (int i = 0; i < 5; ++i) {
    p.bid[i] = bid[i];
    p.ask[i] = ask[i];
    p.bidVolume[i] = bidV[i];
    p.askVolume[i] = askV[i];
    // Ends up as the deepest level where either side has volume: three bids and five asks give 5.
    // The missing bids keep the largest double as their price and a volume of 0.
    if (bidV[i] > 0 || askV[i] > 0) p.levels = i + 1;
  }
  p.stamp = at;
  return p;
}

int Exchange::TradingDay() const {
  std::lock_guard<std::mutex> g(lock_);
  return std::atoi(tradingDay_.c_str());
}

std::vector<ListedContract> Exchange::Contracts() const {
  // Works on its own pointer to the catalog, so the long copy below runs without the lock, and a
  // change of day meanwhile does not disturb it.
  std::shared_ptr<const InstrumentCatalog> c = Listed();
  std::vector<ListedContract> out;
  out.reserve(c->instruments.size());
  for (const InstrumentSpec& s : c->instruments) {
    ListedContract l;
    const CThostFtdcInstrumentField& r = s.record;
    l.instrumentId = FieldText(r.InstrumentID);
    l.exchangeId = FieldText(r.ExchangeID);
    l.productId = FieldText(r.ProductID);
    l.productClass = r.ProductClass;
    l.quoteCode = s.quoteCode;
    l.seriesCode = s.seriesCode;
    l.underlyingCode = s.underlyingCode;
    l.underlyingId = FieldText(r.UnderlyingInstrID);
    l.instrumentCode = FieldText(r.InstrumentCode);
    l.strike = r.StrikePrice;
    // The type characters 1 and 2 become C and P; anything that is no option gets 0.
    l.callPut = r.OptionsType == '1' ? 'C' : r.OptionsType == '2' ? 'P' : 0;
    l.expireDate = std::atoi(FieldText(r.ExpireDate).c_str());
    l.volumeMultiple = r.VolumeMultiple;
    l.priceTick = r.PriceTick;
    l.preSettlement = s.basePrice;
    l.quoteOnly = s.quoteOnly;
    for (int i = 0; i < 3; ++i) l.names[i] = s.names[i];
    out.push_back(std::move(l));
  }
  return out;
}

bool Exchange::Snapshot(const std::string& instrumentId, PriceState* out) const {
  // Takes lock_ itself, so code that already holds the lock must use StateOf directly, as the
  // price command does.
  std::lock_guard<std::mutex> g(lock_);
  auto mi = markets_.find(instrumentId);
  if (mi == markets_.end()) return false;
  *out = StateOf(mi->second, clock_.Local());
  return true;
}

std::vector<TradingPeriod> Exchange::TradingPeriods(const std::string& instrumentId) const {
  // Without trading hours the whole day counts, from minute 0 to 24 * 60. This comes before the
  // lookup, so in Clock mode an unknown contract gets the same answer.
  if (settings_.sessions == SessionMode::Clock) return {{0, 1440}};
  std::lock_guard<std::mutex> g(lock_);
  const InstrumentSpec* s = catalog_->Find(instrumentId);
  // Copied while the lock is held, since the reference from PeriodsOf may point into a catalog
  // that is replaced later.
  return s == nullptr ? std::vector<TradingPeriod>{} : PeriodsOf(*s);
}

int Exchange::AddListener(PriceListener* listener) {
  std::lock_guard<std::mutex> l(listenersLock_);
  int id = nextListener_++;
  listeners_[id] = listener;
  // Mirrors the size of the map in an atomic, which lets the price threads skip building updates
  // when nobody listens.
  listenerCount_.store(static_cast<int>(listeners_.size()));
  return id;
}

void Exchange::RemoveListener(int id) {
  // Prices are delivered under this same lock, so once this function returns no price call to the
  // listener is running or will start, and its owner may destroy it.
  std::lock_guard<std::mutex> l(listenersLock_);
  listeners_.erase(id);
  listenerCount_.store(static_cast<int>(listeners_.size()));
}

bool Exchange::SetLoad(int contracts, int rate, std::string* error) {
  if (contracts < 0 || contracts > kMaxLoadContracts || rate < 0 || rate > kMaxLoadRate) {
    *error = "contracts 0-" + std::to_string(kMaxLoadContracts) + ", rate 0-" + std::to_string(kMaxLoadRate);
    return false;
  }
  bool relist = false;
  {
    std::lock_guard<std::mutex> g(lock_);
    // With an unchanged number of contracts just the rate is set: prices, volumes and
    // subscriptions of the load contracts go on as they were.
    relist = contracts != loadContracts_;
    if (relist) {
      // The listing changes: the load contracts are replaced, the rest of
      // the day's markets stay as they are.
      loadRate_.store(0);
      // Works on a copy because other threads may still be reading the listed catalog through the
      // pointer from Listed().
      auto catalog = std::make_shared<InstrumentCatalog>(*catalog_);
      size_t keep = 0;
      while (keep < catalog->instruments.size() && !catalog->instruments[keep].quoteOnly) ++keep;
      // The load contracts stand at the end of the list, so the first one found marks where it is
      // cut.
      catalog->instruments.resize(keep);
      if (!catalog->products.empty() && FieldText(catalog->products.back().record.ProductID) == "zz")
        catalog->products.pop_back();
      // Built again from the shortened list, or the index would still hold the positions of
      // contracts that are gone.
      catalog->byId.clear();
      for (size_t i = 0; i < catalog->instruments.size(); ++i)
        catalog->byId[FieldText(catalog->instruments[i].record.InstrumentID)] = i;
      AppendLoadContracts(catalog.get(), contracts, std::atoi(tradingDay_.c_str()));
      for (const std::string& id : loadIds_) markets_.erase(id);
      // The remaining markets still point into the old catalog, which may be freed once catalog_
      // is replaced below, so each one gets the entry of the same contract in the new one.
      for (auto& [id, m] : markets_) m.spec = catalog->Find(id);
      loadIds_.clear();
      loadNext_ = 0;
      for (const InstrumentSpec& s : catalog->instruments) {
        if (!s.quoteOnly) continue;
        std::string id = FieldText(s.record.InstrumentID);
        Market& m = markets_[id];
        m.spec = &s;
        m.walk = std::make_unique<PriceWalk>(settings_.seed, id, std::llround(s.basePrice / s.record.PriceTick));
        m.last = m.open = m.high = m.low = s.basePrice;
        loadIds_.push_back(id);
      }
      // A session that watched a load contract no longer listed loses that subscription. The
      // iterator is moved on by erase or by next, as erasing makes the old one invalid.
      for (auto& [id, s] : sessions_) {
        for (auto it = s->subscriptions.begin(); it != s->subscriptions.end();)
          it = markets_.count(*it) ? std::next(it) : s->subscriptions.erase(it);
      }
      catalog_ = catalog;
      loadContracts_ = contracts;
    }
  }
  // Zero without contracts, so that the load thread falls back to its slow wait instead of waking
  // each millisecond for nothing.
  loadRate_.store(contracts > 0 ? rate : 0);
  Log("load mode: " + std::to_string(contracts) + " contracts, " + std::to_string(rate) + " changes a second");
  return true;
}

// Moves the load contracts' prices at the set rate, round robin, in batches
// of about a millisecond. What it could not keep up with is dropped after
// 50 ms, so the rate it reports is the rate it really sustained.
void Exchange::LoadLoop() {
  using Steady = std::chrono::steady_clock;
  auto last = Steady::now();
  auto windowStart = last;
  double carry = 0;
  uint64_t windowCount = 0;
  uint64_t windows = 0;
  std::unique_lock<std::mutex> c(clockLock_);
  while (!stopping_) {
    int rate = loadRate_.load();
    // At rest the thread looks for a new rate every 100 ms, so a rate set through Control takes
    // effect within about that time.
    clockCv_.wait_for(c, rate > 0 ? std::chrono::milliseconds(1) : std::chrono::milliseconds(100),
                      [this] { return stopping_; });
    if (stopping_) break;
    c.unlock();
    auto now = Steady::now();
    // The fraction is carried on: at 1500 a second, 1 ms is worth 1.5 changes, so the first round
    // does one and keeps 0.5, and the next has 2 due. Without it low rates would lose changes in
    // each round.
    double due = carry + rate * std::chrono::duration<double>(now - last).count();
    last = now;
    // At a rate of 20000 no more than 1000 changes are done at once, however long the last round
    // took; the rest is given up and not made good later.
    if (due > rate * 0.05) due = rate * 0.05;
    int n = static_cast<int>(due);
    carry = due - n;
    if (n > 0) {
      try {
        StepLoad(n);
      } catch (const std::exception& e) {
        Log(std::string("load mode: ") + e.what());
      }
      windowCount += static_cast<uint64_t>(n);
    }
    // Measured over at least a second and divided by the time that really passed, so a window that
    // ran longer does not look faster.
    double window = std::chrono::duration<double>(Steady::now() - windowStart).count();
    if (window >= 1.0) {
      sustained_.store(rate > 0 ? windowCount / window : 0);
      windowCount = 0;
      windowStart = Steady::now();
      // The window count rises just while a rate is set, which gives a log line about every ten
      // seconds of load.
      if (rate > 0 && ++windows % 10 == 0)
        Log("load mode: " + std::to_string(static_cast<long long>(sustained_.load())) + " changes a second sustained of " +
            std::to_string(rate) + " set");
    }
    c.lock();
  }
}

void Exchange::StepLoad(int count) {
  std::vector<std::pair<std::string, PriceState>> updates;
  std::unique_lock<std::mutex> g(lock_);
  // The listing may have lost its load contracts between the reading of the rate and this lock,
  // and the modulo below needs at least one.
  if (loadIds_.empty()) return;
  updates.reserve(static_cast<std::size_t>(count));
  bool listening = listenerCount_.load() > 0;
  LocalTime now = clock_.Local();
  std::vector<Session*> md;
  // The sessions that watch something are collected once, so the inner loop does not walk all
  // sessions for each change. The plain pointers hold because lock_ keeps the sessions in the map
  // until the function is done with them.
  for (auto& [id, s] : sessions_)
    if (s->kind == sim::SessionKind::MarketData && !s->subscriptions.empty()) md.push_back(s.get());
  for (int i = 0; i < count; ++i) {
    // The position outlives the call: with three contracts a batch of four takes the first,
    // second, third and first again, and the next batch starts at the second.
    const std::string& id = loadIds_[loadNext_++ % loadIds_.size()];
    Market& m = markets_.at(id);
    ++loadChanges_;
    int64_t mid = m.walk->Step();
    double tick = m.spec->record.PriceTick;
    int v = m.walk->StepVolume();
    m.last = mid * tick;
    m.volume += v;
    if (v > 0) m.lastVolume = v;
    m.turnover += m.last * v * m.spec->record.VolumeMultiple;
    m.high = std::max(m.high, m.last);
    m.low = std::min(m.low, m.last);
    // One record a change, for the market-data sessions and the listeners alike.
    bool built = false;
    CThostFtdcDepthMarketDataField d;
    for (Session* s : md) {
      if (!s->subscriptions.count(id)) continue;
      // Built for the first session that watches the contract and used again for the others and
      // for the listeners, since this record is the costly part of a change.
      if (!built) d = Depth(m, &now), built = true;
      s->sink->Send(Msg::OnRtnDepthMarketData, 0, true, nullptr, &d, sizeof d, false);
    }
    if (listening) {
      // No session wanted the record, so it is built for the listeners alone.
      if (!built) d = Depth(m, &now);
      updates.emplace_back(id, StateOf(d, now));
      updates.back().second.lastVolume = m.lastVolume;
    }
  }
  // Each session is flushed once for the whole batch and not once per record, which is what lets
  // high rates through.
  for (Session* s : md) s->sink->Flush();
  // Released by hand before the listeners are called, for the same reason as in Tick().
  g.unlock();
  Notify(updates);
}

std::string Exchange::Control(const std::string& command) {
  std::istringstream in(command);
  std::string verb;
  in >> verb;
  // The commands down to "fills" come before the common lock below because they call methods that
  // take lock_ themselves or hold it just for a part of their work.
  if (verb == "tick") {
    Tick();
    return "OK";
  }
  if (verb == "clock") {
    // The market thread sees the new time at its next step.
    std::string at;
    return in >> at && clock_.JumpTo(at) ? "OK" : "ERR clock <YYYYMMDDhhmmss later than now>";
  }
  if (verb == "last") {
    // A contract's last trade as the exchange holds it: price and quantity.
    std::string id;
    PriceState state;
    if (!(in >> id) || !Snapshot(id, &state)) return "ERR last <instrument listed here>";
    std::ostringstream out;
    // The default of six digits would turn 1234567.5 into 1.23457e+06.
    out.precision(15);
    out << "OK " << state.last << " " << state.lastVolume << " " << state.volume;
    return out.str();
  }
  if (verb == "price") {
    // A spread's InstrumentID holds a blank ("SP a2305&a2309"): its two
    // words name it when the first alone names nothing listed.
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.size() >= 2) {
      // A short lock for the lookup alone. The market is looked up again further down, because the
      // listing may change between the two.
      std::lock_guard<std::mutex> g(lock_);
      if (!markets_.count(words[0]) && markets_.count(words[0] + " " + words[1])) {
        words[0] += " " + words[1];
        words.erase(words.begin() + 1);
      }
    }
    std::istringstream rest;
    {
      std::string joined;
      for (std::size_t i = 1; i < words.size(); ++i) joined += words[i] + " ";
      rest.str(joined);
    }
    const std::string id = words.empty() ? std::string() : words[0];
    double last = 0, bid = 0, ask = 0;
    if (id.empty() || !(rest >> last)) return "ERR price <instrument> <last> [<bid> <ask> [<lots>]]";
    // Bid and ask count just as a pair. The lots come after them, so they can be given when both
    // prices are.
    bool quotes = static_cast<bool>(rest >> bid >> ask);
    // Lots traded at the last price with the move, as a walk step's own
    // trades: a tick series grows only by trades.
    int lots = 0;
    if (quotes && !(rest >> lots)) lots = 0;
    if (lots < 0) return "ERR price: the lots must not be negative";
    std::vector<std::pair<std::string, PriceState>> updates;
    {
      std::lock_guard<std::mutex> g(lock_);
      auto mi = markets_.find(id);
      if (mi == markets_.end() || mi->second.spec->quoteOnly) return "ERR price: " + id + " is not traded here";
      Market& m = mi->second;
      const double tick = m.spec->record.PriceTick;
      const auto toTicks = [tick](double price) { return std::llround(price / tick); };
      // Compared in ticks and not as typed: with a tick of 1, a bid of 3999.2 and an ask of 3999.4
      // both become 3999 and are refused.
      if (quotes && !(toTicks(bid) < toTicks(ask))) return "ERR price: the bid must be below the ask";
      m.walk->MoveTo(toTicks(last));
      // Read back from the walk and not taken from the command, so market and book use the price
      // the walk really stands at.
      const int64_t mid = m.walk->price();
      std::vector<BookOrder> liquidity = SimulatedLiquidity(m, mid);
      if (quotes) {
        // Replaces the levels around the middle. A bid of 3999 and an ask of 4001 with two levels
        // give bids at 3999 and 3998 and asks at 4001 and 4002: here the first level is the given
        // price itself.
        liquidity.clear();
        int64_t simId = -1;
        for (int i = 0; i < settings_.levels; ++i) {
          liquidity.push_back({simId--, 'B', toTicks(bid) - i, settings_.levelVolume, true});
          liquidity.push_back({simId--, 'S', toTicks(ask) + i, settings_.levelVolume, true});
        }
      }
      std::vector<BookFill> fills = m.spec->index ? std::vector<BookFill>{} : m.book.ReplaceSimulated(liquidity);
      m.last = mid * tick;
      // Without lots the price moves but volume, turnover and the last trade's size stay, as in a
      // walk step that trades nothing.
      if (lots > 0) {
        m.volume += lots;
        m.lastVolume = lots;
        m.turnover += m.last * lots * m.spec->record.VolumeMultiple;
      }
      m.high = std::max(m.high, m.last);
      m.low = std::min(m.low, m.last);
      Fills(m, fills);
      PushDepth(id);
      // Fills caused by the move are handed to the system here, since this path does not go
      // through Handle and its flush.
      flowFile_.Flush();
      if (listenerCount_.load() > 0) updates.emplace_back(id, StateOf(m, clock_.Local()));
    }
    Notify(updates);
    return "OK";
  }
  if (verb == "fills") {
    // The account's trades of the day, as its fronts publish them.
    std::string user;
    if (!(in >> user)) return "ERR fills <user>";
    std::vector<CThostFtdcTradeField> trades;
    DayRecords(user, nullptr, &trades);
    return "OK " + std::to_string(trades.size());
  }
  // Taken for all the commands below, which read or change accounts, sessions and faults directly.
  // None of them may call a method that locks lock_ without giving it up first, as "load" does.
  std::unique_lock<std::mutex> g(lock_);
  auto whom = [&](std::string* user) { return static_cast<bool>(in >> *user); };
  std::string user;
  int n = 0;
  if (verb == "confirm-date") {
    // The account's settlement confirmation: a day (orders need today's) or none.
    std::string day;
    if (!whom(&user) || !(in >> day) ||
        (day != "none" && (day.size() != 8 || day.find_first_not_of("0123456789") != std::string::npos)))
      return "ERR confirm-date <user> <YYYYMMDD|none>";
    auto ai = accounts_.find(user);
    if (ai == accounts_.end()) return "ERR confirm-date: no account " + user;
    ai->second.confirmDate = day == "none" ? std::string() : day;
    ai->second.confirmTime = day == "none" ? std::string() : "08:00:00";
    return "OK";
  }
  if (verb == "drop") {
    if (!whom(&user)) return "ERR drop <user|*>";
    int dropped = 0;
    // Closes the sinks without removing the sessions, so a session that is already closed but not
    // yet removed counts too.
    for (auto& [id, s] : sessions_) {
      if (user == "*" || s->userId == user) {
        s->sink->Close();
        ++dropped;
      }
    }
    return "OK dropped " + std::to_string(dropped);
  }
  if (verb == "refuse-login" || verb == "refuse-auth") {
    if (!whom(&user)) return "ERR " + verb + " <user|*> [error]";
    // The default is set after the failed read and not before it, because a failed extraction can
    // leave 0 in the number.
    if (!(in >> n)) n = verb == "refuse-login" ? kErrInvalidLogin : kErrAuthFailed;
    (verb == "refuse-login" ? faults_.refuseLogin : faults_.refuseAuth)[user] = n;
    return "OK";
  }
  if (verb == "query-error") {
    std::string req;
    int count = 1;
    if (!(in >> req >> n)) return "ERR query-error <ReqName> <error> [count]";
    if (!(in >> count)) count = 1;
    // A new command for the same request replaces the old one together with its remaining count.
    faults_.queryError[req] = {n, count};
    return "OK";
  }
  if (verb == "rsp-error-login") {
    if (!whom(&user)) return "ERR rsp-error-login <user|*> [error]";
    if (!(in >> n)) n = 1;
    faults_.rspErrorAtLogin[user] = n;
    return "OK";
  }
  if (verb == "rsp-error") {
    std::string request;
    if (!whom(&user) || !(in >> request)) return "ERR rsp-error <user> <ReqName> [error]";
    if (!(in >> n)) n = 90;
    // Zero is what the lookup returns when no fault is set, so a fault with that number could not
    // be told from none.
    if (n == 0) return "ERR rsp-error <user> <ReqName> [error]: the error is not 0";
    faults_.rspError[user + "^" + request] = n;
    return "OK";
  }
  if (verb == "login-message") {
    std::string text;
    if (!whom(&user)) return "ERR login-message <user|*> <text>";
    std::getline(in, text);
    // Takes off the one blank between the user and the text; further blanks belong to the message.
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    faults_.loginMessage[user] = text;
    return "OK";
  }
  if (verb == "req-fail") {
    if (!whom(&user) || !(in >> n)) return "ERR req-fail <user|*> <count>";
    // The count is sent to the client side of each session and not kept in the faults, so "clear"
    // does not take it back.
    sim::FailRequestsRecord r{n};
    int told = 0;
    for (auto& [id, s] : sessions_) {
      if (user == "*" || s->userId == user) {
        s->sink->SendRecord(Msg::FailRequests, 0, true, nullptr, &r);
        ++told;
      }
    }
    return "OK sessions " + std::to_string(told);
  }
  if (verb == "delay") {
    if (!(in >> n) || n < 0) return "ERR delay <ms>";
    faults_.delayMs = n;
    return "OK";
  }
  if (verb == "no-connect") {
    if (!(in >> n) || n < 0) return "ERR no-connect <ms>";
    faults_.noConnectMs = n;
    return "OK";
  }
  if (verb == "clear") {
    // Ends the refusals, query errors, messages and delays at once. Confirmation dates, market
    // states and request counts are no faults and stay.
    faults_ = Faults{};
    return "OK";
  }
  if (verb == "bank-push") {
    // A transfer the bank starts (or its reversal): the account's funds
    // move and its sessions hear of it.
    const char* usage = "ERR bank-push <user> in|out <amount> [repeal]";
    std::string way, amountText, repeal;
    if (!whom(&user) || !(in >> way >> amountText) || (way != "in" && way != "out")) return usage;
    in >> repeal;
    char* end = nullptr;
    // The whole word must be a number: "100x" stops at the x and is refused. The limits are those
    // of a transfer the client asks for.
    double amount = std::strtod(amountText.c_str(), &end);
    if (*end != '\0' || !std::isfinite(amount) || amount <= 0 || amount > 1e12 || (!repeal.empty() && repeal != "repeal"))
      return usage;
    auto ai = accounts_.find(user);
    if (ai == accounts_.end()) return "ERR bank-push: no account " + user;
    Account& acc = ai->second;
    bool toFutures = way == "in";
    // Two of the four cases take money out, and in both the flags are equal: "in" with "repeal"
    // has both true, "out" without it has both false.
    bool isRepeal = repeal == "repeal";
    // Money leaving the futures account must be there: an outgoing transfer,
    // or the reversal of an incoming one.
    if (toFutures == isRepeal) {
      double fm, fc;
      Frozen(user, &fm, &fc);
      if (amount > Available(Funds(acc, *catalog_, PricesOf(acc), fm, fc, tradingDay_)))
        return "ERR bank-push: more than the available funds";
    }
    // Written for both record types, which have these fields under the same names, so a transfer
    // and its reversal cannot drift apart.
    auto fill = [&](auto& r) {
      CopyText(r.TradeCode, toFutures ? "102001" : "102002");
      CopyText(r.BankID, "1");
      CopyText(r.BankBranchID, "0000");
      CopyText(r.BrokerID, acc.settings.brokerId);
      CopyText(r.TradeDate, tradingDay_);
      CopyText(r.TradeTime, Now());
      CopyText(r.BankSerial, std::to_string(acc.transfers.size() + 1));
      CopyText(r.TradingDay, tradingDay_);
      CopyText(r.CustomerName, acc.settings.name.empty() ? user : acc.settings.name);
      CopyText(r.BankAccount, "6222000000000000");
      CopyText(r.AccountID, user);
      CopyText(r.UserID, user);
      CopyText(r.CurrencyID, "CNY");
      r.TradeAmount = amount;
      r.FutureSerial = static_cast<int>(acc.transfers.size()) + 1;
      r.TransferStatus = '0';
    };
    Msg msg;
    std::vector<uint8_t> bytes;
    if (isRepeal) {
      CThostFtdcRspRepealField r{};
      fill(r);
      // The loop goes on to the end, so the last match is the latest one. Serials start at 1,
      // which leaves 0 to mean that none was found.
      int last = 0;  // the latest such bank transfer still counting
      for (const CThostFtdcTransferSerialField& sr : acc.transfers)
        if (FieldText(sr.TradeCode) == FieldText(r.TradeCode) && sr.AvailabilityFlag == '1') last = sr.FutureSerial;
      if (last == 0) return "ERR bank-push: no bank transfer to take back";
      r.FutureRepealSerial = last;
      r.BankRepealFlag = '1';
      msg = toFutures ? Msg::OnRtnRepealFromBankToFutureByBank : Msg::OnRtnRepealFromFutureToBankByBank;
      bytes.assign(reinterpret_cast<uint8_t*>(&r), reinterpret_cast<uint8_t*>(&r) + sizeof r);
    } else {
      CThostFtdcRspTransferField t{};
      fill(t);
      msg = toFutures ? Msg::OnRtnFromBankToFutureByBank : Msg::OnRtnFromFutureToBankByBank;
      bytes.assign(reinterpret_cast<uint8_t*>(&t), reinterpret_cast<uint8_t*>(&t) + sizeof t);
    }
    // Written, applied and then told, as for a client's own transfer, except that ToUser reaches
    // each trading session of the account.
    flowFile_.Append(static_cast<uint16_t>(msg), bytes.data(), static_cast<uint32_t>(bytes.size()));
    ApplyFlow({static_cast<uint16_t>(msg), bytes});
    ToUser(user, msg, bytes.data(), static_cast<uint32_t>(bytes.size()));
    return "OK";
  }
  if (verb == "notice") {
    std::string text;
    std::getline(in, text);
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    CThostFtdcTradingNoticeInfoField r{};
    CopyText(r.SendTime, Now());
    CopyText(r.FieldContent, text);
    // The number rises with each notice, and all sessions get the same one for it; broker and
    // investor are set anew for each session.
    r.SequenceNo = noticeSeq_++;
    for (auto& [id, s] : sessions_) {
      if (!s->loggedIn || s->kind == sim::SessionKind::MarketData) continue;
      CopyText(r.BrokerID, s->brokerId);
      CopyText(r.InvestorID, s->userId);
      Answer(*s, Msg::OnRtnTradingNotice, 0, true, nullptr, &r);
    }
    return "OK";
  }
  if (verb == "status") {
    std::string exchange, product, status;
    if (!(in >> exchange >> product >> status) || status.size() != 1) return "ERR status <exchange> <product> <0-6>";
    CThostFtdcInstrumentStatusField r{};
    CopyText(r.ExchangeID, exchange);
    CopyText(r.InstrumentID, product);
    CopyText(r.ExchangeInstID, product);
    r.InstrumentStatus = status[0];
    CopyText(r.EnterTime, Now());
    r.EnterReason = '1';
    for (auto& [id, m] : markets_) {
      // Remembered so that a later login is told this status. In the Exchange session mode
      // Housekeeping compares it with the trading hours again within about a second and sets it
      // back if they differ.
      if (FieldText(m.spec->record.ProductID) == product) m.status = status[0];
    }
    ToTraders(Msg::OnRtnInstrumentStatus, &r, sizeof r);
    return "OK";
  }
  if (verb == "load") {
    std::string what;
    if (!(in >> what)) {
      // changes: every change made so far; each reaches every session
      // that watches its contract, also when it is counted before it is sent.
      return "OK contracts " + std::to_string(loadContracts_) + " rate " + std::to_string(loadRate_.load()) +
             " sustained " + std::to_string(static_cast<long long>(sustained_.load())) + " changes " +
             std::to_string(loadChanges_);
    }
    int contracts = 0, rate = 0;
    if (what != "off") {
      contracts = std::atoi(what.c_str());
      if (!(in >> rate)) return "ERR load <contracts> <rate> | load off | load";
    }
    // SetLoad locks lock_ itself, so it has to be given up first.
    g.unlock();
    std::string error;
    if (!SetLoad(contracts, rate, &error)) return "ERR load: " + error;
    return "OK";
  }
  if (verb == "request-count") {
    std::string req;
    if (!whom(&user) || !(in >> req)) return "ERR request-count <user> <ReqName>";
    auto u = requestCounts_.find(user);
    // A user or request that was not counted yet answers 0 and is no error, so a test can ask
    // before the first request.
    int count = 0;
    if (u != requestCounts_.end()) {
      auto r = u->second.find(req);
      if (r != u->second.end()) count = r->second;
    }
    return "OK " + std::to_string(count);
  }
  if (verb == "funds") {
    // The account's funds as its query answers them now.
    if (!whom(&user)) return "ERR funds <user>";
    auto a = accounts_.find(user);
    if (a == accounts_.end()) return "ERR funds: no account " + user;
    // Margin and fee held back by working orders are found first, because the available funds are
    // reckoned less both.
    double fm = 0, fc = 0;
    Frozen(user, &fm, &fc);
    const CThostFtdcTradingAccountField f = Funds(a->second, *catalog_, Prices(), fm, fc, tradingDay_);
    std::ostringstream out;
    out.precision(15);
    out << "OK margin " << f.CurrMargin << " fee " << f.Commission << " frozen " << f.FrozenMargin << " available "
        << f.Available << " balance " << f.Balance << " profit " << f.PositionProfit;
    return out.str();
  }
  if (verb == "position") {
    // A contract's long lots and their margin as the position query answers
    // them now (today's and earlier lots together), then its short lots.
    std::string instrument;
    if (!whom(&user) || !(in >> instrument)) return "ERR position <user> <instrument>";
    auto a = accounts_.find(user);
    if (a == accounts_.end()) return "ERR position: no account " + user;
    int lots = 0, shortLots = 0;
    double margin = 0, byDate = 0, byTrade = 0;
    const std::map<std::string, PriceView> prices = Prices();
    // One contract can have several rows for one direction, as today's and earlier lots are listed
    // apart, so the lots and their margin are added up.
    for (const auto& t : PositionTotals(a->second, *catalog_, prices, tradingDay_))
      if (instrument == t.InstrumentID && t.PosiDirection == '2') lots += t.Position, margin += t.UseMargin;
      else if (instrument == t.InstrumentID && t.PosiDirection == '3') shortLots += t.Position;
    const InstrumentSpec* spec = catalog_->Find(instrument);
    const auto price = prices.find(instrument);
    for (const PositionDetail& d : a->second.details) {
      // The profit is summed from the open long details, and each needs both its contract and a
      // price to be reckoned.
      if (d.volume == 0 || d.instrumentId != instrument || d.direction != '0' || spec == nullptr || price == prices.end())
        continue;
      const CThostFtdcInvestorPositionDetailField r = DetailRecord(a->second, d, *spec, price->second, tradingDay_);
      byDate += r.PositionProfitByDate;
      byTrade += r.PositionProfitByTrade;
    }
    std::ostringstream out;
    out.precision(15);
    out << "OK long " << lots << " margin " << margin << " profit " << byDate << " tradeprofit " << byTrade
        << " short " << shortLots;
    return out.str();
  }
  if (verb == "sessions") {
    int count = 0;
    // Market-data sessions and the service's own sessions are logged in as well and count here.
    for (auto& [id, s] : sessions_) count += s->loggedIn ? 1 : 0;
    return "OK " + std::to_string(count);
  }
  return "ERR unknown command " + verb;
}

}  // namespace simfront
