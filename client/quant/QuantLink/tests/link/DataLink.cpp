/*
 * Wraps another link: reference-data and user-record lookups are forwarded to it, while queries,
 * orders and unsubscriptions are recorded through Keep and answered at once with a number or a
 * count. Receiver callbacks are driven separately, by functions that Push or Post queue for the
 * thread that Run serves. Two mutexes split the state: queueLock_ guards the queue and the stop
 * flag, lock_ guards the records, receivers, hooks and fake contracts. Hooks and queued functions
 * run with neither held, so they may call back into the link.
 */
#include "DataLink.h"

#include <cstdio>
#include <cstring>
#include <future>

#include "korvane/PipeRecords.h"

namespace qltest {
namespace {

// Reads at most n bytes, so a fixed-width field filled to its end without a terminator is still
// read within bounds; null gives an empty text.
std::string Text(const char* s, std::size_t n) { return s == nullptr ? "" : std::string(s, strnlen(s, n)); }

std::string HexOf(const void* data, std::size_t n) {
  std::string out;
  char b[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", static_cast<const std::uint8_t*>(data)[i]);
    out += b;
  }
  return out;
}

}  // namespace

// The thread starts Run at once, so thread_ has to stay the last member declared: the queue, its
// mutex and the stop flag must exist before it. The inner link is borrowed and must outlive this
// one.
DataLink::DataLink(korvane::IClientLink* inner) : inner_(inner), thread_([this] { Run(); }) {}

// Must run on another thread than the link's own, which could not join itself. Functions still
// queued are run before the join returns.
DataLink::~DataLink() {
  {
    std::lock_guard<std::mutex> lock(queueLock_);
    stop_ = true;
  }
  queued_.notify_all();
  thread_.join();
}

void DataLink::Run() {
  for (;;) {
    std::function<void()> fn;
    {
      std::unique_lock<std::mutex> lock(queueLock_);
      queued_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      // An empty queue here means stop_ is set, as the wait ends for nothing else. Testing the
      // queue rather than stop_ lets the remaining functions run, so their futures become ready.
      if (queue_.empty()) return;
      fn = std::move(queue_.front());
      queue_.pop_front();
    }
    fn();
  }
}

// Calling this from a function already running on the link's thread would wait forever, since that
// thread is the one to run fn; Post can be used there.
void DataLink::Push(const std::function<void()>& fn) { Post(fn).wait(); }

std::future<void> DataLink::Post(const std::function<void()>& fn) {
  // Shared because std::function needs a copyable target and a promise can only be moved.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> future = done->get_future();
  {
    std::lock_guard<std::mutex> lock(queueLock_);
    queue_.push_back([fn, done] {
      // fn must not throw: the exception would leave the thread's function and end the program.
      fn();
      done->set_value();
    });
  }
  queued_.notify_all();
  return future;
}

// Number and record are taken under one lock, so the order of calls_ is the order of numbers.
// Calls that hand no number back use one up too: QryOrder, QryMoney, QryOrder get 1000, 1001 and
// 1002, the middle one seen only in the record.
std::uint32_t DataLink::Keep(const std::string& op, const std::string& args) {
  std::lock_guard<std::mutex> lock(lock_);
  const std::uint32_t n = next_++;
  calls_.push_back({op, args, n});
  return n;
}

std::uint32_t DataLink::Query(const std::string& op, const std::string& args) {
  const std::uint32_t n = Keep(op, args);
  std::function<void(const std::string&, std::uint32_t)> hook;
  {
    std::lock_guard<std::mutex> lock(lock_);
    // Copied so that it is called unlocked: a hook that reads Calls() or sets another hook takes
    // lock_ again, which would deadlock on a non-recursive mutex.
    hook = queryHook_;
  }
  if (hook) hook(op, n);
  return n;
}

std::vector<DataLink::Call> DataLink::Calls() const {
  std::lock_guard<std::mutex> lock(lock_);
  return calls_;
}

std::vector<DataLink::Call> DataLink::CallsOf(const std::string& op) const {
  std::lock_guard<std::mutex> lock(lock_);
  std::vector<Call> out;
  for (const Call& c : calls_)
    if (c.op == op) out.push_back(c);
  return out;
}

std::vector<std::string> DataLink::CommonUIBlocks() const {
  std::lock_guard<std::mutex> lock(lock_);
  return blocks_;
}

void DataLink::SetVirtual(const std::string& contract, const std::string& real) {
  std::lock_guard<std::mutex> lock(lock_);
  virtuals_[contract] = real;
}

void DataLink::SetSpread(const std::string& text, const std::string& code) {
  auto entry = std::make_unique<korvane::TContractEntry>();
  std::memset(entry.get(), 0, sizeof *entry);
  std::strncpy(entry->ContractNo, code.c_str(), sizeof entry->ContractNo - 1);
  std::lock_guard<std::mutex> lock(lock_);
  // Setting the same text again frees the former entry, and with it any pointer FindSpreadContract
  // gave out for it.
  spreads_[text] = std::move(entry);
}

void DataLink::OnInsert(std::function<void(std::uint32_t)> hook) {
  std::lock_guard<std::mutex> lock(lock_);
  insertHook_ = std::move(hook);
}

void DataLink::OnQuery(std::function<void(const std::string&, std::uint32_t)> hook) {
  std::lock_guard<std::mutex> lock(lock_);
  queryHook_ = std::move(hook);
}

// The first receiver still registered under category 8, or null. The cast from void* holds only if
// the pointer was registered as exactly this interface type.
korvane::ISwtTradeSpi* DataLink::Trade() const {
  std::lock_guard<std::mutex> lock(lock_);
  auto found = spis_.find(8);
  return found == spis_.end() || found->second.empty() ? nullptr
                                                       : static_cast<korvane::ISwtTradeSpi*>(found->second.front());
}

korvane::IClientEventSpi* DataLink::Events() const {
  std::lock_guard<std::mutex> lock(lock_);
  auto found = spis_.find(0);
  return found == spis_.end() || found->second.empty()
             ? nullptr
             : static_cast<korvane::IClientEventSpi*>(found->second.front());
}

// The receiver given with the latest QrySnapshots or QryHisQuote; unsubscribing does not reset it.
korvane::ISwtQuoteSpi* DataLink::Quotes() const {
  std::lock_guard<std::mutex> lock(lock_);
  return quotes_;
}

// Duplicates are kept, so a receiver registered twice needs two UnregisterSpi calls to go.
int DataLink::RegisterSpi(int category, void* spi) {
  if (category < 0 || category > 8) return -1;
  std::lock_guard<std::mutex> lock(lock_);
  spis_[category].push_back(spi);
  return 1;
}

int DataLink::UnregisterSpi(int category, void* spi) {
  if (category < 0 || category > 8) return -1;
  std::lock_guard<std::mutex> lock(lock_);
  auto& list = spis_[category];
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == spi) {
      list.erase(it);
      return 1;
    }
  return 0;
}

int DataLink::GetContracts(const char* commodity, const char* from, const korvane::TContractEntry** out, int max,
                           bool next) {
  return inner_->GetContracts(commodity, from, out, max, next);
}
int DataLink::GetContractCodeInfo(const char* code, char* out101) { return inner_->GetContractCodeInfo(code, out101); }
int DataLink::GetTimeSegmentCount(const char* commodity, std::uint32_t date) {
  return inner_->GetTimeSegmentCount(commodity, date);
}
const korvane::TTimeSegment* DataLink::GetTimeSegment(const char* commodity, std::int16_t index, std::uint32_t date,
                                                      int* flag) {
  return inner_->GetTimeSegment(commodity, index, date, flag);
}
int DataLink::GetSpreadDefs(const char* from, korvane::TSpreadDefEntry* out, int max, bool next, char kind) {
  return inner_->GetSpreadDefs(from, out, max, next, kind);
}
const void* DataLink::GetUserRecord(const char* user) { return inner_->GetUserRecord(user); }

int DataLink::GetVirtualContracts(const char* from, korvane::TCodePair* out, int max, bool next) {
  std::lock_guard<std::mutex> lock(lock_);
  auto found = virtuals_.find(Text(from, 101));
  // The lookup is by exact contract and yields one pair at most; asking for the next ones gives 0,
  // which ends a caller's paging.
  if (found == virtuals_.end() || out == nullptr || max < 1 || next) return 0;
  std::memset(out, 0, sizeof *out);
  std::strncpy(out->Code, found->first.c_str(), 100);
  std::strncpy(out->Value, found->second.c_str(), 100);
  return 1;
}

const korvane::TContractEntry* DataLink::FindSpreadContract(const char* text) {
  std::lock_guard<std::mutex> lock(lock_);
  auto found = spreads_.find(Text(text, 101));
  return found == spreads_.end() ? nullptr : found->second.get();
}

int DataLink::BroadcastCommonUI(std::uint64_t value) {
  if (value == 0) return -1;
  std::lock_guard<std::mutex> lock(lock_);
  // The value is an address. A full 1024 bytes are copied, zeros included, so the caller must have
  // that many readable and may release them after the return.
  blocks_.emplace_back(reinterpret_cast<const char*>(value), 1024);
  return 0;
}

int DataLink::QrySnapshots(const char* codes, int n, korvane::ISwtQuoteSpi* spi, std::uint32_t* sequence) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    quotes_ = spi;
  }
  std::string args;
  // Codes lie in slots of 101 bytes: with n = 2 they are read at offsets 0 and 101 and joined as
  // "A,B".
  for (int i = 0; i < n; ++i) args += (i ? "," : "") + Text(codes + 101 * i, 101);
  *sequence = Keep("QrySnapshots", args);
  return n;
}

int DataLink::UnsubscribeQuote(const char* codes, int n, korvane::ISwtQuoteSpi*) {
  std::string args;
  for (int i = 0; i < n; ++i) args += (i ? "," : "") + Text(codes + 101 * i, 101);
  Keep("UnsubscribeQuote", args);
  return n;
}

int DataLink::QryHisQuote(const void* request119, korvane::ISwtQuoteSpi* spi, std::uint32_t* sequence) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    // Set before Query, so that the query hook already finds this receiver through Quotes(), and
    // in a scope of its own because Keep locks lock_ again.
    quotes_ = spi;
  }
  *sequence = Query("QryHisQuote", HexOf(request119, 119));
  return 0;
}

int DataLink::UnsubscribeHisQuote(const char* code, korvane::ISwtQuoteSpi*) {
  Keep("UnsubscribeHisQuote", Text(code, 101));
  return 0;
}

int DataLink::QryOrder(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  *requestId = Query("QryOrder", Text(user, 21) + "|" + Text(sign, 21) + "|" + Text(contract, 101));
  return 0;
}
int DataLink::QryMatch(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  *requestId = Query("QryMatch", Text(user, 21) + "|" + Text(sign, 21) + "|" + Text(contract, 101));
  return 0;
}
int DataLink::QryPosition(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  *requestId = Query("QryPosition", Text(user, 21) + "|" + Text(sign, 21) + "|" + Text(contract, 101));
  return 0;
}
int DataLink::QryExchangeState(const char* sign, std::uint32_t* requestId) {
  *requestId = Query("QryExchangeState", Text(sign, 21));
  return 0;
}
// Goes through Keep alone, so the query hook does not run for it.
int DataLink::QryMoney(const char* user, const char* sign, const char* currency) {
  Keep("QryMoney", Text(user, 21) + "|" + Text(sign, 21) + "|" + Text(currency, 21));
  return 0;
}
int DataLink::QryCalcParam(const char* user, const char* sign, const char* contract, std::uint32_t* requestId) {
  *requestId = Query("QryCalcParam", Text(user, 21) + "|" + Text(sign, 21) + "|" + Text(contract, 101));
  return 0;
}

int DataLink::InsertOrder(const korvane::TOrderInsertReq* order, std::uint32_t* requestId) {
  const std::uint32_t n = Keep("InsertOrder", HexOf(order, sizeof *order));
  std::function<void(std::uint32_t)> hook;
  {
    std::lock_guard<std::mutex> lock(lock_);
    hook = insertHook_;
  }
  // Runs on the caller's thread before the number is stored, so a hook that waits in Push delivers
  // its answer while the caller still lacks the number.
  if (hook) hook(n);
  *requestId = n;
  return 0;
}
int DataLink::ModifyOrder(const korvane::TOrderModifyReq* order, std::uint32_t* requestId) {
  *requestId = Keep("ModifyOrder", HexOf(order, sizeof *order));
  return 0;
}
int DataLink::CancelOrder(std::uint32_t orderId, std::uint32_t* requestId) {
  *requestId = Keep("CancelOrder", std::to_string(orderId));
  return 0;
}

}  // namespace qltest
