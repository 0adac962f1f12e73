#include "PositionCalc.h"

#include <ctime>

#include "StoreHelpers.h"

namespace korvane::hub {

namespace {

double FieldValue(const TQuoteSnapshot& s, int id) {
  if (s.Fields[id].Set == 0) return 0;
  double v;
  std::memcpy(&v, s.Fields[id].Value, 8);
  return v;
}

void Now(char (&out)[9]) {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  std::strftime(out, sizeof out, "%H:%M:%S", &tm);
}

}  // namespace

bool CurrentPrices(const std::string& contract, double* last, double* preSettle) {
  IVornApi* feed = Services().marketFeed;
  if (feed == nullptr) return false;
  TQuoteSnapshot snapshot{};
  if (feed->GetSnapshot(contract.c_str(), &snapshot) == 0) return false;
  *last = FieldValue(snapshot, 4);
  *preSettle = FieldValue(snapshot, 1);
  if (*last == 0 && *preSettle != 0) *last = *preSettle;
  return true;
}

PositionCalc::PositionCalc(IRawTradeSpi* sink, std::function<bool(const TLogin*)> isReady)
    : sink_(sink), isReady_(std::move(isReady)) {}

PositionCalc::~PositionCalc() { Shutdown(); }

void PositionCalc::StartThread() {
  {
    std::lock_guard<std::mutex> l(queueLock_);
    running_ = true;
  }
  Start();
}

void PositionCalc::Shutdown() {
  {
    std::lock_guard<std::mutex> l(queueLock_);
    running_ = false;
  }
  queueWake_.notify_all();
  StopAndWait();
  if (IVornApi* feed = Services().marketFeed) feed->UnsubscribeAll(this);
  std::lock_guard<std::mutex> l(lock_);
  positions_.clear();
  summaries_.clear();
}

void PositionCalc::Subscribe(const std::string& contract, bool on) {
  IVornApi* feed = Services().marketFeed;
  if (feed == nullptr) return;
  char keys[1][101] = {};
  CopyField(keys[0], sizeof keys[0], contract);
  if (on) feed->SubscribeQuote(keys, 1, this);
  else feed->UnsubscribeQuote(keys, 1, this);
}

void PositionCalc::SendPosition(const PositionReg& r, double preSettle, double calc, char isLast) {
  TPositionPrice p{};
  p.Kind = r.kind;
  Put(p.Sign, r.sign);
  Put(p.PositionNo, r.positionNo);
  p.PreSettlePrice = preSettle;
  p.CalcPrice = calc;
  Now(p.UpdateTime);
  TRawEvent e{};
  e.Code = 38;
  e.IsLast = isLast;
  e.Record = &p;
  e.Size = sizeof p;
  sink_->OnRawEvent(&e);
}

void PositionCalc::SendSummary(const SummaryReg& r, double preSettle, double calc, char isLast) {
  TSummaryPrice p{};
  std::memcpy(p.Sign, r.key.Sign, sizeof p.Sign);
  p.Contract = r.key.Key;
  Put(p.UserNo, r.userNo);
  p.PreSettlePrice = preSettle;
  p.CalcPrice = calc;
  TRawEvent e{};
  e.Code = 71;
  e.IsLast = isLast;
  e.Record = &p;
  e.Size = sizeof p;
  sink_->OnRawEvent(&e);
}

void PositionCalc::RegisterPosition(const TPosition& p, std::uint8_t kind) {
  PositionReg r{std::string(Text(p.Sign)), std::string(Text(p.PositionNo)), std::string(Text(p.UserNo)), kind};
  const std::string contract = LegText(p.Contract);
  double last = 0, pre = 0;
  if (CurrentPrices(contract, &last, &pre) && last != 0) SendPosition(r, pre, last, 'Y');
  bool subscribe = false;
  {
    std::lock_guard<std::mutex> l(lock_);
    const std::string key = Key(r.sign, r.positionNo);
    if (p.PositionQty != 0) {
      auto& regs = positions_[contract];
      subscribe = regs.empty();
      regs[key] = r;
    } else if (auto it = positions_.find(contract); it != positions_.end()) {
      it->second.erase(key);
    }
  }
  if (subscribe) Subscribe(contract, true);
}

void PositionCalc::RegisterSummary(const TPositionSummary& s) {
  SummaryReg r{};
  std::memcpy(r.key.Sign, s.Sign, sizeof r.key.Sign);
  r.key.Key = s.Contract;
  r.userNo = std::string(Text(s.UserNo));
  r.login = s.Login;
  const std::string contract = LegText(s.Contract);
  double last = 0, pre = 0;
  if (CurrentPrices(contract, &last, &pre) && last != 0) SendSummary(r, pre, last, isReady_(r.login) ? 'Y' : 'N');
  {
    std::lock_guard<std::mutex> l(lock_);
    summaries_[contract][Key(r.userNo, RecordKeyText(Text(s.Sign), s.Contract))] = r;
  }
  Subscribe(contract, true);
}

void PositionCalc::RemoveAccounts(const std::string& sign, const std::string& accounts) {
  std::lock_guard<std::mutex> l(lock_);
  auto listed = [&](const std::string& sign2, const std::string& user) {
    return sign2 == sign && accounts.find("^" + user + "^") != std::string::npos;
  };
  for (auto& [contract, regs] : positions_)
    for (auto it = regs.begin(); it != regs.end();) it = listed(it->second.sign, it->second.userNo) ? regs.erase(it) : std::next(it);
  for (auto& [contract, regs] : summaries_)
    for (auto it = regs.begin(); it != regs.end();)
      it = listed(std::string(Text(it->second.key.Sign)), it->second.userNo) ? regs.erase(it) : std::next(it);
}

void PositionCalc::OnQuote(const TContract* contract, const TQuoteChange* change) {
  if (contract == nullptr || change == nullptr) return;
  bool priced = false;
  const TQuoteChangeItem* items = change->Items;
  for (int i = 0; i < change->Count && !priced; ++i) priced = items[i].FieldId == 4 || items[i].FieldId == 1;
  if (!priced) return;
  const std::string text(FieldText(contract->ContractNo, sizeof contract->ContractNo));
  Item item{text, 0, 0};
  if (!CurrentPrices(text, &item.last, &item.preSettle)) return;
  std::lock_guard<std::mutex> l(queueLock_);
  if (!running_) return;
  queue_.push_back(std::move(item));
  queueWake_.notify_one();
}

void PositionCalc::Run() {
  for (;;) {
    Item item;
    {
      std::unique_lock<std::mutex> l(queueLock_);
      queueWake_.wait(l, [&] { return !running_ || !queue_.empty(); });
      if (!running_) return;
      item = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      Deal(item);
    } catch (...) {
      LogError("price pass of %s failed", item.contract.c_str());
    }
  }
}

void PositionCalc::Deal(const Item& q) {
  const double calc = q.last != 0 ? q.last : q.preSettle;
  std::vector<PositionReg> positions;
  {
    std::lock_guard<std::mutex> l(lock_);
    if (auto it = positions_.find(q.contract); it != positions_.end())
      for (auto& [k, r] : it->second) positions.push_back(r);
  }
  if (calc != 0)
    for (std::size_t i = 0; i < positions.size(); ++i)
      SendPosition(positions[i], q.preSettle, calc, i + 1 == positions.size() ? 'Y' : 'N');
  std::vector<SummaryReg> summaries;
  {
    std::lock_guard<std::mutex> l(lock_);
    if (auto it = summaries_.find(q.contract); it != summaries_.end())
      for (auto& [k, r] : it->second) summaries.push_back(r);
  }
  if (calc != 0)
    for (std::size_t i = 0; i < summaries.size(); ++i)
      SendSummary(summaries[i], q.preSettle, calc,
                  i + 1 == summaries.size() && isReady_(summaries[i].login) ? 'Y' : 'N');
  bool none;
  {
    std::lock_guard<std::mutex> l(lock_);
    auto p = positions_.find(q.contract);
    auto s = summaries_.find(q.contract);
    none = (p == positions_.end() || p->second.empty()) && (s == summaries_.end() || s->second.empty());
  }
  if (none) Subscribe(q.contract, false);
}

}  // namespace korvane::hub
