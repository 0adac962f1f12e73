/*
 * Connects to a quote front through a wrapper library loaded at run time and turns its pushes into
 * snapshot messages for the owner. Open stores the address, may let a router link choose host and
 * port first, and then DirectPath makes the quote link. The wrapper answers through OnRegister,
 * OnClose and OnReceivedBizMsg, which tell the links apart by comparing pointers under mutex_.
 * Pushes run from OnPush through a parser to TakePush, which compares them with the last record
 * kept under lastMutex_. A thread started at the first quote registration retries the link while
 * it is down, until the destructor ends it.
 */
#include "HundsunSource.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <utility>

#include "FixedText.h"

namespace marketfeed {

using korvane::text::FixedText;

namespace {

constexpr int kSiteQuery = 338415;
constexpr int kFrontRequest = 620000;
constexpr int kHundsunSubscribe = 620001;
constexpr int kCancel = 620002;
constexpr int kPush = 620003;
constexpr int kSingleFuture = 33100;
constexpr int kCombination = 33102;

// Empty values are kept so that positions stay fixed: 'a', 0x01, 0x01, 'b' gives "a", "" and "b".
// A length of 0 gives one empty value, not an empty list.
std::vector<std::string> SplitValues(const char* text, int length) {
  std::vector<std::string> out;
  std::string cur;
  for (int i = 0; i < length; ++i) {
    if (text[i] == '\x01') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(text[i]);
    }
  }
  out.push_back(cur);
  return out;
}

double Num(const std::string& s) { return s.empty() ? 0 : std::strtod(s.c_str(), nullptr); }
std::int32_t Int(const std::string& s) {
  const long long v = s.empty() ? 0 : std::strtoll(s.c_str(), nullptr, 10);
  // Parsed in 64 bits and clamped, so 3000000000 becomes 2147483647 instead of wrapping to a
  // negative number.
  return static_cast<std::int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

void Drop(CWrapperConnectionInterface* c, CWrapperConfigInterface* config) {
  if (c != nullptr) {
    c->Close();
    c->Release();
  }
  if (config != nullptr) config->Release();
}

// A link and its settings taken out of their members under mutex_, closed
// and released by Drop once the lock is let go.
struct TakenLink {
  CWrapperConnectionInterface* link = nullptr;
  CWrapperConfigInterface* config = nullptr;
};

// The caller must hold mutex_. Reading and nulling in one step gives a pair to one taker only, so
// it is closed and released once.
TakenLink Take(CWrapperConnectionInterface*& link, CWrapperConfigInterface*& config) {
  return {std::exchange(link, nullptr), std::exchange(config, nullptr)};
}

void Drop(const TakenLink& taken) { Drop(taken.link, taken.config); }

}  // namespace

TVornApiHS::TVornApiHS(IVornApiEx* owner, std::string serverFolder, int waitMs)
    : owner_(owner), folder_(std::move(serverFolder)), waitMs_(waitMs) {}

TVornApiHS::~TVornApiHS() {
  {
    std::lock_guard<std::mutex> lock(threadMutex_);
    // Set under threadMutex_, so ThreadLoop cannot miss it between its test and its wait, and
    // OnRegister starts no thread afterwards.
    ending_ = true;
  }
  wake_.notify_all();
  // Joined before the links are taken: the thread may be inside DirectPath and could otherwise
  // store a new quote link after the old one was dropped.
  if (thread_.joinable()) thread_.join();
  TakenLink quote, ar;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quote = Take(quote_, quoteConfig_);
    ar = Take(ar_, arConfig_);
    ::explicit_bzero(address_.Password, sizeof address_.Password);
  }
  connected_ = false;
  Drop(quote);
  Drop(ar);
}

bool TVornApiHS::LoadLibrary() {
  // newConnection_ doubles as the loaded mark. It is assigned last, so when it is set the other
  // four factories are set too.
  if (newConnection_ != nullptr) return true;
  const std::string path = folder_ + "/plugins/MarketFeed/t2sdkWrapper.so";
  void* lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);  // kept to the end once loaded
  if (lib == nullptr) return false;
  auto config = reinterpret_cast<NewWrapperConfigFn>(::dlsym(lib, "NewWrapperConfig"));
  auto connection = reinterpret_cast<NewWrapperConnectionFn>(::dlsym(lib, "NewWrapperConnection"));
  auto packer = reinterpret_cast<NewWrapperPackerFn>(::dlsym(lib, "NewWrapperPacker"));
  auto unpacker = reinterpret_cast<NewWrapperUnPackerFn>(::dlsym(lib, "NewWrapperUnPacker"));
  auto message = reinterpret_cast<NewWrapperBizMessageFn>(::dlsym(lib, "NewWrapperBizMessage"));
  // One missing symbol leaves all the members null, so the next Open tries again.
  if (!config || !connection || !packer || !unpacker || !message) return false;
  newConfig_ = config;
  newPacker_ = packer;
  newUnPacker_ = unpacker;
  newBizMessage_ = message;
  newConnection_ = connection;
  return true;
}

char TVornApiHS::EntrustWayOf(const char* siteText) {
  const char* p = siteText;
  int bars = 0;
  const char* afterThird = nullptr;
  for (; *p != 0; ++p)
    if (*p == '_' && ++bars == 3) afterThird = p + 1;
  if (bars < 3 || afterThird == nullptr) return 0;
  // For "a_b_c_X" the third bar is at index 5 and the rest is "X", which is returned. "a_b_c_XY"
  // and "a_b_c_X_d" leave more than one character and give 0.
  return std::strlen(afterThird) == 1 ? afterThird[0] : 0;
}

// Returns the link already stored in its members, or null with a non-zero *error and the pair
// released. The quote flag chooses both the extra settings and the members that hold the link.
CWrapperConnectionInterface* TVornApiHS::Connect(const korvane::TQuoteAddr& address, bool quote, int* error) {
  CWrapperConfigInterface* config = newConfig_();
  char servers[80];
  // The zero fill ends the text even when Ip has no terminator of its own, provided its array is
  // shorter than this buffer.
  char host[52] = {};
  std::memcpy(host, address.Ip, sizeof address.Ip);
  std::snprintf(servers, sizeof servers, "%s:%d", host, static_cast<int>(address.Port));
  config->SetString("t2sdk", "servers", servers);
  config->SetString("safe", "safe_level", "none");
  if (quote) {
    config->SetString("t2sdk", "logdir", "");
    config->SetString("t2sdk", "lang", "2052");
    config->SetString("t2sdk", "send_queue_size", "512");
  }
  CWrapperConnectionInterface* c = newConnection_(config);
  *error = c == nullptr ? -1 : c->Create(this);
  if (*error == 0) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Kept before Connect: the registration may come before it returns.
    if (quote) {
      quote_ = c;
      quoteConfig_ = config;
    } else {
      ar_ = c;
      arConfig_ = config;
    }
  }
  if (*error == 0) *error = c->Connect(5000);
  if (*error != 0) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Cleared before Drop, so that callbacks and senders no longer find a link that is about to
      // be released.
      if (quote_ == c) quote_ = nullptr, quoteConfig_ = nullptr;
      if (ar_ == c) ar_ = nullptr, arConfig_ = nullptr;
    }
    Drop(c, config);
    return nullptr;
  }
  return c;
}

// Replaces the quote link with one to the host now in address_, for Open and for ThreadLoop alike.
// A return of 0 does not mean connected: connected_ is set by OnRegister.
int TVornApiHS::DirectPath() {
  korvane::TQuoteAddr address;
  TakenLink old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    address = address_;
    old = Take(quote_, quoteConfig_);
  }
  // Dropped with mutex_ released, because closing may call back into OnClose, which locks it.
  Drop(old);
  int error = 0;
  CWrapperConnectionInterface* c = Connect(address, true, &error);
  ::explicit_bzero(address.Password, sizeof address.Password);
  if (c == nullptr) {
    // Told on each failed try, so the retries of ThreadLoop repeat it even if no connection was
    // ever reported.
    owner_->OnDisconnect();
    return -1;
  }
  return 0;
}

int TVornApiHS::Open(const korvane::TQuoteAddr* address) {
  if (address == nullptr) return -1;
  if (!LoadLibrary()) {
    owner_->Log("UFX: the T2 library plugins/MarketFeed/t2sdkWrapper.so cannot be loaded");
    owner_->OnDisconnect();
    return -1;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    address_ = *address;
    // A site text that yields no character leaves the way of an earlier Open in place.
    if (char way = EntrustWayOf(FixedText(address_.SiteText, 21).c_str())) entrustWay_ = way;
    // Reset before the router link is made, so the answer to an earlier Open cannot end the wait
    // below.
    siteChosen_ = siteFailed_ = false;
  }
  if (address->ConnectFlag != 'n') return DirectPath();

  int error = 0;
  if (Connect(*address, false, &error) == nullptr) {
    owner_->OnDisconnect();
    return -1;
  }
  bool chosen = false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // OnSites sets one of the flags. They are tested before sleeping, so an answer that came
    // before this line is not lost.
    siteEvent_.wait_for(lock, std::chrono::milliseconds(waitMs_), [&] { return siteChosen_ || siteFailed_; });
    chosen = siteChosen_;
  }
  // The router link serves one query and is dropped whatever the outcome.
  TakenLink ar;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ar = Take(ar_, arConfig_);
  }
  Drop(ar);
  // A timeout and a failed choice end alike, with OnDisconnect and a return of 0; a link that
  // could not be made returns -1.
  if (!chosen) {
    owner_->OnDisconnect();
    return 0;
  }
  return DirectPath();
}

int TVornApiHS::Close(int) {
  TakenLink taken;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // quote_ is null before the link is closed, so an OnClose raised by the closing matches
    // nothing and returns early.
    taken = Take(quote_, quoteConfig_);
  }
  // The exchange lets only one of Close and OnClose see true, so the owner is not told twice of
  // the same loss.
  const bool was = connected_.exchange(false);
  Drop(taken);
  if (was) owner_->OnDisconnect();
  return 0;
}

void TVornApiHS::SendOne(const char* code, bool subscribe) {
  // An ampersand marks a combination, which changes both the field name and the issue type.
  // TakePush uses the same test.
  const bool combination = std::strchr(code, '&') != nullptr;
  CWrapperPackerInterface* packer = newPacker_(2);
  packer->BeginPack();
  packer->AddField(combination ? "arbit_code" : "futu_code", 'I', 30, 4);
  packer->AddStr(code);
  packer->EndPack();
  CWrapperBizMessageInterface* m = newBizMessage_();
  m->SetFunction(subscribe ? kHundsunSubscribe : kCancel);
  m->SetPacketType(kT2Request);
  m->SetIssueType(combination ? kCombination : kSingleFuture);
  m->SetKeyInfo(packer->GetPackBuf(), packer->GetPackLen());
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Looked up again here, since the link may be gone since the caller tested connected_. Holding
    // the lock keeps it from being taken and released during the send.
    if (quote_ != nullptr) quote_->SendBizMsg(m, 1);
  }
  m->Release();
  packer->Release();
}

// The result counts codes handed to SendOne, not codes accepted by the front. No list is kept, so
// a new link is sent none of them until the caller subscribes again.
int TVornApiHS::Subscribe(const char (*keys)[101], int n) {
  if (keys == nullptr || n <= 0 || !connected_.load() || newPacker_ == nullptr) return 0;
  for (int i = 0; i < n; ++i) SendOne(FixedText(keys[i], 100).c_str(), true);
  return n;
}

int TVornApiHS::Unsubscribe(const char (*keys)[101], int n) {
  if (keys == nullptr || n <= 0 || !connected_.load() || newPacker_ == nullptr) return 0;
  for (int i = 0; i < n; ++i) SendOne(FixedText(keys[i], 100).c_str(), false);
  return n;
}

// ---- Callbacks ----------------------------------------------------------------

void TVornApiHS::OnRegister(CWrapperConnectionInterface* connection) {
  bool isQuote, isAr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    isQuote = connection == quote_;
    isAr = connection == ar_;
  }
  if (isAr) {
    SendSiteQuery(connection);
    return;
  }
  if (!isQuote) return;
  // Set before the owner is told, so that a Subscribe made from inside OnConnect or OnLogin passes
  // its connected_ test.
  connected_ = true;
  owner_->OnConnect();
  owner_->OnLogin();
  std::lock_guard<std::mutex> lock(threadMutex_);
  // One thread serves all later reconnects. Until a quote link has registered once, nothing
  // retries a failed Open.
  if (!thread_.joinable() && !ending_) thread_ = std::thread([this] { ThreadLoop(); });
}

void TVornApiHS::OnClose(CWrapperConnectionInterface* connection) {
  bool isQuote;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    isQuote = connection == quote_;
  }
  if (!isQuote) return;
  if (connected_.exchange(false)) owner_->OnDisconnect();
}

void TVornApiHS::SendSiteQuery(CWrapperConnectionInterface* connection) {
  char way;
  std::string user;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    way = entrustWay_;
    user.assign(address_.User, ::strnlen(address_.User, 21));
  }
  if (user.empty()) user = "test";
  CWrapperPackerInterface* packer = newPacker_(2);
  packer->BeginPack();
  // Values are matched by position, so the Add calls below must keep the order and types of these
  // four fields.
  packer->AddField("op_entrust_way", 'C', 1, 0);
  packer->AddField("op_station", 'S', 255, 0);
  packer->AddField("fund_account", 'S', 18, 0);
  packer->AddField("ar_type", 'C', 1, 0);
  packer->AddChar(way);
  packer->AddStr("");
  packer->AddStr(user.c_str());
  packer->AddChar('1');
  packer->EndPack();
  CWrapperBizMessageInterface* m = newBizMessage_();
  m->SetFunction(kSiteQuery);
  m->SetPacketType(kT2Request);
  m->SetContent(packer->GetPackBuf(), packer->GetPackLen());
  connection->SendBizMsg(m, 1);
  m->Release();
  packer->Release();
}

void TVornApiHS::OnReceivedBizMsg(CWrapperConnectionInterface* connection, int, CWrapperBizMessageInterface* m) {
  if (m == nullptr) return;
  switch (m->GetFunction()) {
    case kSiteQuery: OnSites(m); break;
    // The front's own request is turned into an answer and sent back, but only while it came from
    // the link that is still the quote link.
    case kFrontRequest: {
      m->ChangeReq2AnsMessage();
      std::lock_guard<std::mutex> lock(mutex_);
      if (connection == quote_ && quote_ != nullptr) quote_->SendBizMsg(m, 1);
      break;
    }
    case kPush: OnPush(m); break;
    default: break;  // subscription answers: nothing to do
  }
}

void TVornApiHS::OnSites(CWrapperBizMessageInterface* m) {
  std::vector<Site> sites;
  if (m->GetErrorNo() == 0 && m->GetReturnCode() == 0) {
    int length = 0;
    const void* content = m->GetContent(&length);
    if (content != nullptr && length > 0) {
      CWrapperUnPackerInterface* u = newUnPacker_(content, length);
      if (u != nullptr) {
        for (int d = 0; d < u->GetDatasetCount(); ++d) {
          u->SetCurrentDatasetByIndex(d);
          for (u->First(); !u->IsEOF(); u->Next()) {
            const char* server = u->GetStr("ar_server");
            if (server == nullptr) continue;
            const std::string text = FixedText(server, 255);
            const std::size_t colon = text.find(':');
            Site s;
            // "abc:9005" gives host "abc" and port 9005. Without a colon, find returns npos, so
            // the host is the first 31 characters and the port 0.
            s.host = text.substr(0, std::min<std::size_t>(colon, 31));
            s.port = colon == std::string::npos ? 0 : std::atoi(text.c_str() + colon + 1);
            sites.push_back(s);
          }
        }
        u->Release();
      }
    }
  }
  Site chosen;
  // ChooseSite stops at the first site under 10 ms, so a fixed order would send every client to
  // the same quick one.
  std::shuffle(sites.begin(), sites.end(), std::mt19937(std::random_device{}()));
  // Runs without mutex_, since testing can take about a second for each site.
  const bool ok = !sites.empty() && ChooseSite(sites, &chosen);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (ok) {
      // Written into address_ itself, so DirectPath uses the chosen site now and at later
      // reconnects without asking the router again.
      std::memset(address_.Ip, 0, sizeof address_.Ip);
      std::strncpy(address_.Ip, chosen.host.c_str(), sizeof address_.Ip - 1);
      address_.Port = static_cast<std::uint16_t>(chosen.port);
      siteChosen_ = true;
    } else {
      // An error answer, missing content and an empty list all end here, so Open wakes at once
      // instead of waiting out its limit.
      siteFailed_ = true;
    }
  }
  siteEvent_.notify_all();
}

bool TVornApiHS::ChooseSite(const std::vector<Site>& sites, Site* chosen) {
  long best = 1000;
  bool any = false;
  for (const Site& s : sites) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(s.port));
    // Only numeric IPv4 hosts are tried. A host name is not looked up and is logged as failed.
    const bool numeric = ::inet_pton(AF_INET, s.host.c_str(), &a.sin_addr) == 1;
    long ms = -1;
    if (numeric) {
      // Non-blocking, so connect returns at once and select bounds the attempt to one second.
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      const auto start = std::chrono::steady_clock::now();
      ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
      fd_set w;
      FD_ZERO(&w);
      FD_SET(fd, &w);
      timeval tv{1, 0};
      int err = 0;
      socklen_t len = sizeof err;
      // Being writable only says the attempt has ended. SO_ERROR tells how, so a quick refusal is
      // not taken for a quick site.
      if (::select(fd + 1, nullptr, &w, nullptr, &tv) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 &&
          err == 0)
        ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
      ::close(fd);
    }
    char line[160];
    if (ms >= 0) std::snprintf(line, sizeof line, "测试AR站点(%s:%d %ld)", s.host.c_str(), s.port, ms);
    else std::snprintf(line, sizeof line, "测试AR站点(%s:%d 连接失败)", s.host.c_str(), s.port);
    owner_->Log(line);
    if (ms < 0) continue;
    any = true;
    if (ms < best) {
      best = ms;
      *chosen = s;
    }
    // With times of 40, 8 and 3 ms the loop ends at 8 and the third site is never tried.
    if (ms < 10) break;
  }
  return any && best < 1000;
}

void TVornApiHS::OnPush(CWrapperBizMessageInterface* m) {
  int length = 0;
  const void* content = m->GetContent(&length);
  if (content == nullptr || length <= 0) return;
  CWrapperUnPackerInterface* u = newUnPacker_(content, length);
  if (u == nullptr) return;
  int n = 0;
  const auto* qh = static_cast<const char*>(u->GetRaw("QH", &n));
  Push push;
  bool ok = false;
  if (qh != nullptr && n > 0) {
    // The text of a single future starts after two leading bytes, while a combination is parsed
    // from its first byte. Other issue types leave ok false and are ignored.
    if (m->GetIssueType() == kSingleFuture) ok = n > 2 && ParseSingle(qh + 2, n - 2, &push);
    else if (m->GetIssueType() == kCombination) ok = ParseCombination(qh, n, &push);
  }
  // Released only after parsing, as qh came from u and may point into it; push holds its own
  // copies.
  u->Release();
  if (ok) TakePush(push);
}

bool TVornApiHS::ParseSingle(const char* text, int length, Push* p) {
  const std::vector<std::string> t = SplitValues(text, length);
  // The last index read is 44, the ask quantity of level 4 at 38 + 2 * 3, so 45 values are needed.
  if (t.size() < 45) return false;
  p->time = Int(t[1]);
  p->code = t[5].substr(0, 29);
  p->preSettle = Num(t[6]);
  p->preClose = Num(t[7]);
  p->prePosition = Int(t[8]);
  p->open = Num(t[10]);
  p->last = Num(t[11]);
  p->bid[0] = Num(t[12]);
  p->bidQty[0] = Int(t[13]);
  p->ask[0] = Num(t[14]);
  p->askQty[0] = Int(t[15]);
  p->high = Num(t[16]);
  p->low = Num(t[17]);
  p->limitUp = Num(t[18]);
  p->limitDown = Num(t[19]);
  p->average = Num(t[20]);
  p->volume = Int(t[22]);
  p->position = Int(t[23]);
  p->turnover = Num(t[24]);
  p->close = Num(t[25]);
  p->settle = Num(t[26]);
  // Price and quantity alternate: level 1 reads bids at 29 and 30 and asks at 37 and 38, level 4
  // reads 35 and 36, 43 and 44.
  for (int level = 1; level < 5; ++level) {
    p->bid[level] = Num(t[29 + 2 * (level - 1)]);
    p->bidQty[level] = Int(t[30 + 2 * (level - 1)]);
    p->ask[level] = Num(t[37 + 2 * (level - 1)]);
    p->askQty[level] = Int(t[38 + 2 * (level - 1)]);
  }
  return true;
}

// What is not read here keeps the zeros of Push, including time, so TakePush stamps a combination
// with the date and a time of zero.
bool TVornApiHS::ParseCombination(const char* text, int length, Push* p) {
  const std::vector<std::string> t = SplitValues(text, length);
  if (t.size() < 14) return false;
  p->code = t[0].substr(0, 29);
  p->bid[0] = Num(t[4]);
  p->bidQty[0] = Int(t[5]);
  p->ask[0] = Num(t[7]);
  p->askQty[0] = Int(t[8]);
  p->high = Num(t[10]);
  p->low = Num(t[11]);
  p->limitUp = Num(t[12]);
  p->limitDown = Num(t[13]);
  return true;
}

void TVornApiHS::TakePush(const Push& c) {
  // The 19 price and qty calls below add at most one item each, so 32 places are enough; there is
  // no bounds check if more are added.
  korvane::TQuoteChangeItem items[32]{};
  int n = 0;
  auto price = [&](std::uint8_t id, double now, double before, bool valid) {
    // An invalid value is not sent but is still stored as the last one. After 5, DBL_MAX, 5 the
    // second is held back and the third is sent again.
    if (now != before && valid) {
      items[n].FieldId = id;
      std::memcpy(items[n++].Value, &now, 8);
    }
  };
  auto qty = [&](std::uint8_t id, std::int32_t now, std::int32_t before) {
    if (now != before) {
      // Widened because Value takes 8 bytes for quantities as well as for prices.
      const std::int64_t v = now;
      items[n].FieldId = id;
      std::memcpy(items[n++].Value, &v, 8);
    }
  };
  auto valid = [](double v) { return v != DBL_MAX && v >= 0; };
  const bool combination = c.code.find('&') != std::string::npos;
  korvane::TDepth bid{}, ask{};
  {
    std::lock_guard<std::mutex> lock(lastMutex_);
    auto found = lastQuote_.find(c.code);
    // The first push of a code is compared with zeros, so its non-zero values are sent and its
    // zeros are not.
    Push first;
    if (found == lastQuote_.end()) {
      first.code = c.code;
      first.time = c.time;
    }
    const Push& p = found == lastQuote_.end() ? first : found->second;
    price(korvane::kFieldPreSettle, c.preSettle, p.preSettle, valid(c.preSettle));
    price(korvane::kFieldPreClose, c.preClose, p.preClose, valid(c.preClose));
    qty(korvane::kFieldPrePositionQty, c.prePosition, p.prePosition);
    price(korvane::kFieldOpen, c.open, p.open, valid(c.open));
    price(korvane::kFieldClosePrice, c.close, p.close, valid(c.close));
    price(korvane::kFieldSettlePrice, c.settle, p.settle, valid(c.settle));
    price(korvane::kFieldLimitUp, c.limitUp, p.limitUp, valid(c.limitUp));
    price(korvane::kFieldLimitDown, c.limitDown, p.limitDown, valid(c.limitDown));
    price(korvane::kFieldLast, c.last, p.last, valid(c.last));
    qty(korvane::kFieldTotalQty, c.volume, p.volume);
    price(korvane::kFieldTurnover, c.turnover, p.turnover, valid(c.turnover));
    qty(korvane::kFieldPositionQty, c.position, p.position);
    price(korvane::kFieldHigh, c.high, p.high, valid(c.high));
    price(korvane::kFieldLow, c.low, p.low, valid(c.low));
    // Combination prices may be below zero: a bid of -15 is sent for a code with '&' and left out
    // for a single future.
    price(korvane::kFieldBidPrice, c.bid[0], p.bid[0], c.bid[0] != DBL_MAX && (c.bid[0] >= 0 || combination));
    qty(korvane::kFieldBidQty, c.bidQty[0], p.bidQty[0]);
    price(korvane::kFieldAskPrice, c.ask[0], p.ask[0], c.ask[0] != DBL_MAX && (c.ask[0] >= 0 || combination));
    qty(korvane::kFieldAskQty, c.askQty[0], p.askQty[0]);
    price(korvane::kFieldAveragePrice, c.average, p.average, c.average != DBL_MAX && c.average != 0);
    // Depth is passed whole, not as changes. The first level without quantity ends the side:
    // quantities 5, 3, 0, 7 fill two levels and the rest stay zero.
    for (int level = 0; level < 5; ++level) {
      if (c.bid[level] == DBL_MAX || c.bidQty[level] == 0) break;
      bid.Levels[level] = {c.bid[level], static_cast<std::uint64_t>(static_cast<std::int64_t>(c.bidQty[level]))};
    }
    for (int level = 0; level < 5; ++level) {
      if (c.ask[level] == DBL_MAX || c.askQty[level] == 0) break;
      ask.Levels[level] = {c.ask[level], static_cast<std::uint64_t>(static_cast<std::int64_t>(c.askQty[level]))};
    }
    // Stored after the comparisons, since p may refer to this very entry and would then show no
    // change.
    lastQuote_[c.code] = c;
  }
  if (c.code.empty()) return;
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  const std::uint64_t date = (static_cast<std::uint64_t>(tm.tm_year + 1900) * 100 + (tm.tm_mon + 1)) * 100 + tm.tm_mday;
  // The time fills the nine digits below the date, so 93015500 is added as 093015500. The date is
  // this machine's local one, as a push holds only a time of day.
  const std::uint64_t stamp = date * 1000000000ull + static_cast<std::uint64_t>(c.time < 0 ? 0 : c.time);
  std::uint8_t frame[1024];
  // n can be 0, for instance when only the deeper levels moved, since items cover level 0 alone.
  const int length = BuildSnapshotMessage(frame, sizeof frame, c.code.c_str(), stamp, items, n);
  if (length > 0) owner_->OnSnapshot(frame, length, &bid, &ask);
}

void TVornApiHS::ThreadLoop() {
  int second = 0;
  std::unique_lock<std::mutex> lock(threadMutex_);
  while (!ending_) {
    wake_.wait_for(lock, std::chrono::seconds(1), [&] { return ending_; });
    if (ending_) break;
    // Tries fall on each fifth pass, so a lost link may be retried within a second or only after
    // about five.
    if (++second % 5 != 0 || connected_.load()) continue;
    // Let go because DirectPath can block, and OnRegister and the destructor need threadMutex_
    // meanwhile.
    lock.unlock();
    try {
      DirectPath();
    } catch (...) {
      owner_->Log("UFX: reconnect failed");
    }
    lock.lock();
  }
}

}  // namespace marketfeed
