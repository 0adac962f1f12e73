/*
 * Lets clients that speak T2 messages use the simulated exchange, by turning their requests into
 * exchange calls and packing the results as datasets. Handle reads a frame, serves site queries
 * and price subscriptions itself and passes other requests to TradeFunction, which applies the
 * faults and holds set through Control, checks the login and picks the function. Functions that
 * need the exchange fill a CTP record and ask with it; AskBytes has UfxSink catch the answers by
 * request id, while unasked messages reach Forward. Join opens the exchange session, so it has to
 * succeed before anything is asked. mutex_ guards the session's subscriptions and trading day; the
 * Registry is shared by all sessions.
 */
#include "T2Session.h"

#include <openssl/crypto.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <strings.h>

#include <atomic>
#include <cfloat>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>

#include "Log.h"
#include "FixedFields.h"

namespace simfront {

namespace {

constexpr int kSiteQuery = 338415;
constexpr int kFrontRequest = 620000;
constexpr int kSubscribe = 620001;
constexpr int kCancel = 620002;
constexpr int kPush = 620003;
// These two issue types send a subscribe or cancel to Subscription, for prices. With another issue
// type the same function numbers go to TradeFunction and need a login.
constexpr int kSingleFuture = 33100;
constexpr int kCombination = 33102;
constexpr int kSession = 331480;
constexpr int kRegistration = 331481;
constexpr int kTerminalInfo = 331482;
constexpr int kClientLogin = 331100;
constexpr int kSettlementConfirm = 331851;
constexpr int kOptionSettlementConfirm = 339808;  // the stock-option counter's
constexpr int kTerminalRecord = 338401;


// simfront's own UFX error numbers (the gateway's error maps carry them).
constexpr int kUfxNotLoggedIn = 9001;
constexpr int kUfxNoSystemInfo = 9002;
constexpr int kUfxNoFunction = 9003;
constexpr int kUfxBadPack = 9004;
constexpr int kAuthFailed = 63;
// GBK texts: "客户未登录", "终端信息为空", "功能号不支持", "请求包格式错误",
// "客户端认证失败", "未上市".
constexpr const char* kTextNotLoggedIn = "客户未登录";
constexpr const char* kTextNoSystemInfo = "终端信息为空";
constexpr const char* kTextNoFunction = "功能号不支持";
constexpr const char* kTextBadPack = "请求包格式错误";
constexpr const char* kTextAuthFailed = "客户端认证失败";
constexpr const char* kTextError = "错误";

using Row = std::vector<std::pair<std::string, std::string>>;

// DBL_MAX is how CTP marks a price that is not set, so it becomes an empty text and not a huge
// number. Other values drop their trailing zeros: 3512.0 gives "3512" and 0.50 gives "0.5".
std::string Num(double v) {
  if (v == DBL_MAX) return std::string();
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

std::string RandomHex(int bytes) {
  unsigned char b[32];
  // The buffer holds 32 bytes, so larger requests are cut to that. Each byte gives two characters:
  // RandomHex(8) returns 16.
  if (bytes > 32) bytes = 32;
  if (RAND_bytes(b, bytes) != 1)
    for (int i = 0; i < bytes; ++i) b[i] = static_cast<unsigned char>(std::rand());
  std::string out;
  char two[3];
  for (int i = 0; i < bytes; ++i) {
    std::snprintf(two, sizeof two, "%02x", b[i]);
    out += two;
  }
  return out;
}

// The registration's encrypted session id: HMAC-SHA256 of the session id
// keyed by the account's AuthCode, in lower-case hex.
std::string SessionSignature(const std::string& authCode, const std::string& sessionId) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  if (HMAC(EVP_sha256(), authCode.data(), static_cast<int>(authCode.size()),
           reinterpret_cast<const unsigned char*>(sessionId.data()), sessionId.size(), mac, &n) == nullptr)
    return std::string();
  std::string out;
  char two[3];
  for (unsigned int i = 0; i < n; ++i) {
    // The zero padding keeps two characters a byte (0x0a gives "0a"), so the 32 bytes of SHA-256
    // come out as 64 characters. Without it the text could not match the client's.
    std::snprintf(two, sizeof two, "%02x", mac[i]);
    out += two;
  }
  return out;
}

bool SameText(const std::string& a, const std::string& b) {
  // The sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both texts. Its
  // running time does not depend on where the contents differ.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// The exchange's CTP texts lose their "CTP:" for the UFX answers.
std::string UfxText(const CThostFtdcRspInfoField& rsp) {
  // strnlen stops at the end of the array, so a message that fills ErrorMsg without a terminator
  // is still read within bounds.
  std::string t(rsp.ErrorMsg, strnlen(rsp.ErrorMsg, sizeof rsp.ErrorMsg));
  return t.rfind("CTP:", 0) == 0 ? t.substr(4) : t;
}

// A field whose value the control lines hide (the password's type is none).
bool Secret(const std::string& name) {
  return (name.find("password") != std::string::npos && name != "password_type") ||
         name.find("token") != std::string::npos;
}

// What the control commands read and set: the live sessions, the front's
// faults, the requests' counts and their last fields. A session leaves the
// registry before it goes, so a control command never sends through a dead
// one.
struct Registry {
  // Guards the members below except frontAnswers, which is atomic and is raised in Handle without
  // the lock. It is also the mutex that waiters on released use.
  std::mutex lock;
  std::set<T2Session*> sessions;
  std::map<int, std::pair<int, int>> queryError;                     // function -> error, count (0: until cleared)
  std::map<std::string, std::map<int, int>> counts;                  // user -> function -> requests
  std::map<std::pair<std::string, int>, Row> lastFields;             // (user, function) -> fields of the last
  std::set<int> held;                                                // functions whose requests wait
  std::condition_variable released;                                  // a function no longer held
  std::atomic<long> frontAnswers{0};
};
Registry& Reg() {
  // A function-local static is built once, on first use, even when several threads arrive
  // together.
  static Registry r;
  return r;
}

bool ParseFunction(const std::string& text, int* fn) {
  // A bare "ufx:" has size 4 and is refused here. "ufx:331100" gives 331100, while "ufx:12x" fails
  // below because strtol stops before the end of the text. On failure *fn is left as it was.
  if (text.rfind("ufx:", 0) != 0 || text.size() == 4) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str() + 4, &end, 10);
  if (*end != '\0' || v <= 0 || v > INT_MAX) return false;
  *fn = static_cast<int>(v);
  return true;
}

}  // namespace

// Hands the exchange's answers to a request back to the session that asked
// (by the request's own id) and closes the connection when the exchange
// drops the session. The order and fill pushes of the exchange are not
// carried to UFX sessions yet.
class UfxSink final : public SessionSink {
 public:
  explicit UfxSink(std::shared_ptr<sim::Connection> connection) : connection_(std::move(connection)) {}
  void Capture(int32_t id) {
    std::lock_guard<std::mutex> g(lock_);
    // Id 0 means that nothing is being captured, so callers must pass another id. There is room
    // for one id, so a session can have just one question open at a time.
    captureId_ = id;
    captured_.clear();
  }
  std::vector<Captured> Take() {
    std::lock_guard<std::mutex> g(lock_);
    // Ends the capture as the answers are handed over, so a later message with the same id is
    // treated as unasked.
    captureId_ = 0;
    return std::move(captured_);
  }
  bool Send(sim::Msg msg, int32_t requestId, bool, const CThostFtdcRspInfoField* rsp, const void* record,
            uint32_t recordSize, bool) override {
    std::lock_guard<std::mutex> g(lock_);
    // Answers to the open question are kept for Take and not written to the connection; the
    // session builds its own UFX answer from them.
    if (captureId_ != 0 && requestId == captureId_) {
      Captured c;
      c.msg = msg;
      c.hasRsp = rsp != nullptr;
      if (rsp) c.rsp = *rsp;
      // The bytes are copied, so the captured answer does not depend on the caller's buffer after
      // Send returns.
      if (record) c.record.assign(static_cast<const uint8_t*>(record), static_cast<const uint8_t*>(record) + recordSize);
      captured_.push_back(std::move(c));
      return true;
    }
    // Runs with lock_ held, so SetForward cannot return while a forward is under way. The forward
    // must therefore not call Capture, Take, Send or SetForward on this sink: lock_ is not
    // recursive and the thread would block itself.
    if (forward_ && record != nullptr) forward_(msg, record, recordSize);
    return !connection_->IsClosed();
  }
  // The exchange's notices and state changes go on to the session as its
  // pushes (cleared before the session goes).
  void SetForward(std::function<void(sim::Msg, const void*, uint32_t)> forward) {
    std::lock_guard<std::mutex> g(lock_);
    forward_ = std::move(forward);
  }
  void Flush() override { connection_->Flush(); }
  void Close() override { connection_->Close(); }
  bool IsClosed() const override { return connection_->IsClosed(); }

 private:
  std::shared_ptr<sim::Connection> connection_;
  std::mutex lock_;  // guards captureId_, captured_, forward_
  int32_t captureId_ = 0;
  std::function<void(sim::Msg, const void*, uint32_t)> forward_;
  std::vector<Captured> captured_;
};

T2Session::T2Session(std::shared_ptr<sim::Connection> connection, Exchange& exchange, const SimSettings& settings,
                     std::string peer)
    : connection_(std::move(connection)),
      exchange_(exchange),
      settings_(settings),
      peer_(std::move(peer)),
      sink_(std::make_shared<UfxSink>(connection_)) {
  // sink_ was built from the member connection_, as the parameter had already been moved from; the
  // member must stay declared ahead of sink_.
  listener_ = exchange_.AddListener(this);
  sink_->SetForward([this](sim::Msg msg, const void* record, uint32_t size) { Forward(msg, record, size); });
  // Registration comes last, so control commands find the session only after its sink and listener
  // are set.
  std::lock_guard<std::mutex> g(Reg().lock);
  Reg().sessions.insert(this);
}

T2Session::~T2Session() {
  // Must come first: it takes the sink's lock_, so it waits for a running Forward and keeps later
  // ones from reaching members that are about to be destroyed.
  sink_->SetForward(nullptr);
  {
    std::lock_guard<std::mutex> g(Reg().lock);
    Reg().sessions.erase(this);
  }
  exchange_.RemoveListener(listener_);
  // There is an exchange session only if Join opened one; a client that asked just for sites or
  // prices has none.
  if (session_) exchange_.RemoveSession(session_->id);
}

// Carries out one control line and returns "OK ..." or "ERR ...". An empty reply means the line is
// not, or not only, for the UFX side, as with a query-error whose target does not begin with
// "ufx:".
std::string T2Session::Control(const std::string& line) {
  Registry& r = Reg();
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  if (line == "t2-front-request") {
    std::lock_guard<std::mutex> g(r.lock);
    // The lock is held through the sends, so a session being destroyed waits at its own erase
    // until the loop is done.
    for (T2Session* s : r.sessions) s->FrontRequest();
    return "OK " + std::to_string(r.sessions.size());
  }
  if (line == "t2-front-answers") return "OK " + std::to_string(r.frontAnswers.load());
  if (verb == "clear") {
    // The exchange clears its own faults too: not ours alone.
    std::lock_guard<std::mutex> g(r.lock);
    r.queryError.clear();
    r.held.clear();
    // Wakes every waiting request; each then checks whether its own function is still held.
    r.released.notify_all();
    return {};
  }
  if (verb == "ufx-hold" || verb == "ufx-release") {
    std::string what;
    int fn = 0;
    if (!(in >> what) || !ParseFunction(what, &fn)) return "ERR " + verb + " ufx:<function>";
    std::lock_guard<std::mutex> g(r.lock);
    if (verb == "ufx-hold") {
      r.held.insert(fn);
    } else {
      r.held.erase(fn);
      r.released.notify_all();
    }
    return "OK";
  }
  if (verb == "query-error") {
    std::string what;
    int fn = 0, error = 0, count = 0;
    if (!(in >> what) || what.rfind("ufx:", 0) != 0) return {};
    if (!ParseFunction(what, &fn) || !(in >> error)) return "ERR query-error ufx:<function> <error> [count]";
    if (!(in >> count)) count = 0;
    std::lock_guard<std::mutex> g(r.lock);
    // Replaces an earlier fault for the function. "query-error ufx:331100 9001 2" makes the next
    // two requests for 331100 fail with 9001; without the 2 they fail until "clear".
    r.queryError[fn] = {error, count};
    return "OK";
  }
  if (verb == "request-count") {
    std::string user, what;
    int fn = 0;
    if (!(in >> user >> what) || what.rfind("ufx:", 0) != 0) return {};
    if (!ParseFunction(what, &fn)) return "ERR request-count <user> ufx:<function>";
    std::lock_guard<std::mutex> g(r.lock);
    auto u = r.counts.find(user);
    int n = 0;
    // count() is asked first because operator[] alone would add a zero entry for a function that
    // was never requested.
    if (u != r.counts.end() && u->second.count(fn)) n = u->second[fn];
    return "OK " + std::to_string(n);
  }
  if (verb == "ufx-fields") {
    std::string user;
    int fn = 0;
    if (!(in >> user >> fn)) return "ERR ufx-fields <user> <function>";
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.lastFields.find({user, fn});
    if (it == r.lastFields.end()) return "ERR no request " + std::to_string(fn) + " of " + user;
    std::string out = "OK";
    for (const auto& [name, value] : it->second) out += " " + name + "=" + (Secret(name) ? "***" : value);
    return out;
  }
  return {};
}

void T2Session::Send(const ufx::Message& m, int32_t handle) {
  const std::vector<uint8_t> bytes = ufx::WriteMessage(m);
  // The limit applies to the whole frame, so the header is counted with the message. A message
  // over it is only logged: the client gets nothing for that handle.
  if (bytes.size() + sizeof(sim::FrameHeader) > sim::kMaxT2FrameLength) {
    Log("T2 session from " + peer_ + ": answer of " + std::to_string(m.function) + " too long, not sent");
    return;
  }
  connection_->Send(sim::Msg::T2Variable, handle, true, nullptr, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Packs the rows as one dataset whose columns are error_no and error_info, then every name found
// in the rows in order of first appearance. A row lacking a name gets an empty text there: if
// plain and GM sites are listed together there are 12 columns, and the plain rows leave sks_server
// and check_server_cert blank.
void T2Session::Answer(int32_t handle, int function, int error, const std::string& text, std::vector<Row> rows) {
  ufx::Message out;
  out.function = function;
  out.packetType = ufx::kAnswer;
  out.errorNo = error;
  out.returnCode = error != 0 ? 1 : 0;
  out.errorText = text;
  ufx::Dataset d;
  d.names = {"error_no", "error_info"};
  d.types = {'I', 'S'};
  // An answer without rows still needs one, since the error number and text travel in a row as
  // well as in the message head.
  if (rows.empty()) rows.emplace_back();
  for (const Row& row : rows)
    for (const auto& [name, value] : row)
      if (std::find(d.names.begin(), d.names.end(), name) == d.names.end()) {
        d.names.push_back(name);
        d.types.push_back('S');
      }
  for (const Row& row : rows) {
    std::vector<std::string> values(d.names.size());
    values[0] = std::to_string(error);
    values[1] = text;
    for (const auto& [name, value] : row)
      values[static_cast<size_t>(std::find(d.names.begin(), d.names.end(), name) - d.names.begin())] = value;
    d.rows.push_back(std::move(values));
  }
  out.content = ufx::WritePack({d});
  Send(out, handle);
}

void T2Session::FrontRequest() {
  ufx::Message m;
  m.function = kFrontRequest;
  m.packetType = ufx::kRequest;
  // Handle 0 is used for messages the front starts itself, here and in the pushes; answers carry
  // the handle of their request. The client's reply comes back through Handle, which counts it.
  Send(m, 0);
}

void T2Session::Handle(const sim::Frame& f) {
  // A wrong message type or an unreadable T2 message ends the connection. A readable message with
  // a bad pack is only refused further down, and the connection stays open.
  if (f.msg != sim::Msg::T2Variable || f.record == nullptr) {
    Log("T2 session from " + peer_ + " dropped: " + sim::MsgName(f.msg) + " is no T2 business message");
    connection_->Close();
    return;
  }
  ufx::Message in;
  std::string why;
  if (!ufx::ReadMessage(f.record, f.recordSize, &in, &why)) {
    Log("T2 session from " + peer_ + " dropped: " + why);
    connection_->Close();
    return;
  }
  const int32_t handle = f.requestId;
  // Tested ahead of the packet type, because here it is the client's answer that matters; the
  // check below would discard it uncounted.
  if (in.function == kFrontRequest) {
    if (in.packetType == ufx::kAnswer) ++Reg().frontAnswers;
    return;
  }
  if (in.packetType != ufx::kRequest) return;
  // Served before unpacking, as the site list depends on nothing in the request. No login is
  // needed either.
  if (in.function == kSiteQuery) {
    SiteQuery(handle);
    return;
  }
  std::vector<ufx::Dataset> sets;
  // A subscription carries its fields as the key information.
  const std::vector<uint8_t>& packed = in.content.empty() ? in.key : in.content;
  if (!packed.empty() && !ufx::ReadPack(packed.data(), packed.size(), &sets, &why)) {
    Log("T2 session from " + peer_ + ": request " + std::to_string(in.function) + " refused: " + why);
    Answer(handle, in.function, kUfxBadPack, kTextBadPack);
    return;
  }
  if ((in.function == kSubscribe || in.function == kCancel) &&
      (in.issueType == kSingleFuture || in.issueType == kCombination)) {
    Subscription(handle, in);
    return;
  }
  TradeFunction(handle, in, sets.empty() ? ufx::Dataset{} : sets[0]);
  for (auto& d : sets)
    for (auto& row : d.rows)
      for (auto& v : row) explicit_bzero(v.data(), v.size());
}

// Lists the configured sites, plain ones first, one row each. Empty pieces between commas are
// skipped and do not use up a number: "a:1,,b:2" gives simfront1 and simfront2.
void T2Session::SiteQuery(int32_t handle) {
  std::vector<Row> rows;
  std::stringstream plain(settings_.t2Sites);
  std::string site;
  while (std::getline(plain, site, ','))
    if (!site.empty())
      rows.push_back({{"ar_type", "1"}, {"safe_level", "none"}, {"comm_pwd", ""}, {"cert_file", ""},
                      {"cert_pwd", ""}, {"ssl_version", ""}, {"ar_name", "simfront" + std::to_string(rows.size() + 1)},
                      {"ar_server", site}});
  // GM sites: "host:port" texts separated by commas, each optionally
  // followed by "|key server|check flag".
  std::stringstream gm(settings_.t2GmSites);
  int n = 0;
  while (std::getline(gm, site, ',')) {
    if (site.empty()) continue;
    // "h:1|k:2|1" splits into address "h:1", key server "k:2" and check flag "1". With no bars the
    // key server stays empty and the flag "0"; with one bar the flag is still "0".
    std::string address = site, keyServer, check = "0";
    size_t bar = site.find('|');
    if (bar != std::string::npos) {
      address = site.substr(0, bar);
      std::string rest = site.substr(bar + 1);
      size_t bar2 = rest.find('|');
      keyServer = rest.substr(0, bar2);
      if (bar2 != std::string::npos) check = rest.substr(bar2 + 1);
    }
    rows.push_back({{"ar_type", "1"}, {"safe_level", "ssl"}, {"comm_pwd", ""}, {"cert_file", ""}, {"cert_pwd", ""},
                    {"ssl_version", "gergmssl"}, {"ar_name", "simfront-gm" + std::to_string(++n)},
                    {"ar_server", address}, {"sks_server", keyServer}, {"check_server_cert", check}});
  }
  if (rows.empty()) {
    Answer(handle, kSiteQuery, -1, "no access-router sites");
    return;
  }
  Answer(handle, kSiteQuery, 0, "", std::move(rows));
}

// Starts or stops the price pushes of one instrument. It reads the key information only, so a
// request that put its fields in the content is refused here even though Handle could unpack it.
void T2Session::Subscription(int32_t handle, const ufx::Message& in) {
  std::vector<ufx::Dataset> sets;
  std::string why;
  if (in.key.empty() || !ufx::ReadPack(in.key.data(), in.key.size(), &sets, &why) || sets.empty() ||
      sets[0].rows.empty() || sets[0].rows[0].empty()) {
    Answer(handle, in.function, kUfxBadPack, kTextBadPack);
    return;
  }
  // Only the first value of the first row is used: one instrument a request.
  const std::string code = sets[0].rows[0][0];
  ufx::Message answer;
  answer.function = in.function;
  answer.packetType = ufx::kAnswer;
  answer.issueType = in.issueType;
  PriceState state;
  // One call serves two ends: it tells whether the instrument is listed and fetches the state for
  // the first push.
  const bool listed = exchange_.Snapshot(code, &state);
  if (!listed) {
    answer.errorNo = -1;
    answer.returnCode = -1;
    answer.errorText = "not listed";
  }
  // The answer goes out before the first price, so the client sees its subscription accepted ahead
  // of any push made below.
  Send(answer, handle);
  if (!listed) return;
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (in.function == kCancel) {
      subscribed_.erase(code);
      return;
    }
    subscribed_.insert(code);
  }
  // Sends the current state at once, so the client need not wait for the next price change. mutex_
  // has been released by then.
  Push(code, state);
}

bool T2Session::Join(const std::string& user) {
  // The exchange session is opened once per connection; later calls keep the first session, user
  // and counter.
  if (session_) return true;
  if (user.empty()) return false;
  auto acc = settings_.accounts.find(user);
  // Only an account configured with 'O' uses the stock-option counter; an unknown account gets
  // 'F'. This is set before AddSession because Forward reads it without a lock, and the exchange
  // can reach the sink from then on.
  counter_ = acc != settings_.accounts.end() && acc->second.ufxCounter == 'O' ? 'O' : 'F';
  // AddSession expects a hello record, so one is filled in here for the UFX client.
  sim::HelloRecord hello{};
  std::memcpy(hello.magic, sim::kHelloMagic, sizeof hello.magic);
  hello.kind = static_cast<uint8_t>(counter_ == 'O' ? sim::SessionKind::OptionTrader : sim::SessionKind::FuturesTrader);
  Put(hello.build, "t2sdkWrapper");
  session_ = exchange_.AddSession(sink_, hello, peer_, settings_.ufxFrontId, true);
  user_ = user;
  Log("UFX session " + std::to_string(session_->sessionId) + " from " + peer_ + " for " + user + ", counter " +
      std::string(1, counter_));
  return true;
}

// Puts a request to the exchange and returns its answers as a list. Capture has to precede Handle
// and Take has to follow it: only what the exchange sends before Handle returns is collected. Join
// must have succeeded, since session_ is dereferenced.
std::vector<Captured> T2Session::AskBytes(sim::Msg msg, const void* record, uint32_t size) {
  // The ids start at -1073741824 and count up, shared by all sessions. They stay negative for
  // about a billion requests, well away from 0, the sink's mark for no capture.
  static std::atomic<int32_t> next{INT_MIN / 2};
  const int32_t id = next.fetch_add(1);
  sim::Frame f{};
  f.msg = msg;
  f.requestId = id;
  f.isLast = true;
  f.record = static_cast<const uint8_t*>(record);
  f.recordSize = size;
  sink_->Capture(id);
  exchange_.Handle(*session_, f);
  return sink_->Take();
}

// Runs one request in a fixed order: name the user, count it, take a fault, wait while held, then
// check the login and dispatch. A request that ends in a fault is thus still counted.
void T2Session::TradeFunction(int32_t handle, const ufx::Message& in, const ufx::Dataset& fields) {
  std::string user = fields.Text(0, "fund_account");
  // A client login names its account in account_content. Requests that name none fall to the user
  // who joined, and before any join they are neither counted nor recorded.
  if (user.empty()) user = fields.Text(0, "account_content");
  if (user.empty()) user = user_;
  int error = 0, count = 0;
  {
    Registry& r = Reg();
    std::lock_guard<std::mutex> g(r.lock);
    if (!user.empty()) {
      ++r.counts[user][in.function];
      Row row;
      // Only the first row is recorded, and secret values too; they are masked when Control prints
      // them.
      for (size_t i = 0; i < fields.names.size(); ++i) row.emplace_back(fields.names[i], fields.Text(0, fields.names[i]));
      r.lastFields[{user, in.function}] = std::move(row);
    }
    auto it = r.queryError.find(in.function);
    if (it != r.queryError.end()) {
      error = it->second.first;
      count = it->second.second;
      // A limited fault is used up by requests: a count of 2 drops to 1, then to 0, where the
      // entry is erased. A count of 0 skips the decrement and so stays until cleared.
      if (count > 0 && --it->second.second == 0) r.queryError.erase(it);
    }
  }
  {
    // A held function waits here, counted, until it is released.
    Registry& r = Reg();
    std::unique_lock<std::mutex> g(r.lock);
    // Waiting gives up the lock, so other sessions and the release command can go on. After a
    // minute the request continues even if still held. The fault was taken above, so a query-error
    // set during the wait does not touch this request.
    r.released.wait_for(g, std::chrono::minutes(1), [&] { return r.held.count(in.function) == 0; });
  }
  // The exchange's own fault is asked for only when none was set here, so one request does not use
  // up both.
  if (error == 0 && !user.empty()) error = exchange_.TakeRspError(user, "ufx:" + std::to_string(in.function));
  if (error != 0) {
    Answer(handle, in.function, error, kTextError);
    return;
  }
  // These four lead up to the login, so they are dispatched before the login check and call Join
  // themselves.
  switch (in.function) {
    case kSession: SessionRequest(handle, fields); return;
    case kRegistration: Registration(handle, fields); return;
    case kTerminalInfo: TerminalInformation(handle, fields); return;
    case kClientLogin: ClientLogin(handle, fields); return;
    default: break;
  }
  if (!loggedIn_) {
    Answer(handle, in.function, kUfxNotLoggedIn, kTextNotLoggedIn);
    return;
  }
  switch (in.function) {
    case kSettlementConfirm: ConfirmSettlement(handle, in.function); return;
    case kOptionSettlementConfirm:
      // On the futures counter this number is no confirmation, so it is tried as an order function
      // and then as a query.
      if (counter_ == 'O') {
        ConfirmSettlement(handle, in.function);
        return;
      }
      if (!OrderFunction(handle, in.function, fields) && !Query(handle, in.function, fields))
        Answer(handle, in.function, kUfxNoFunction, kTextNoFunction);
      return;
    case kTerminalRecord:
      // session_ can be used without a test: loggedIn_ is set only after Join has succeeded.
      Log("UFX session " + std::to_string(session_->sessionId) + ": terminal record of " + user_ + " (" +
          fields.Text(0, "client_os_type") + ", " + fields.Text(0, "client_ip") + ", " + fields.Text(0, "client_mac") +
          ")");
      Answer(handle, in.function, 0, "");
      return;
    case kSubscribe:
    case kCancel: {
      // The issue type is what Forward later looks up before it pushes. The lock ends with this
      // block, so it is not held while the answer below is sent.
      std::lock_guard<std::mutex> g(mutex_);
      if (in.function == kSubscribe) tradeIssues_.insert(in.issueType);
      else tradeIssues_.erase(in.issueType);
      break;
    }
    default:
      // Each handler returns true when it took the function, and the chain stops there; the error
      // is sent only if all three declined.
      if (!OrderFunction(handle, in.function, fields) && !Query(handle, in.function, fields) &&
          !Bank(handle, in.function, fields))
        Answer(handle, in.function, kUfxNoFunction, kTextNoFunction);
      return;
  }
  // Reached only by subscribe and cancel, whose answer is a bare acknowledgement without a
  // dataset.
  ufx::Message answer;
  answer.function = in.function;
  answer.packetType = ufx::kAnswer;
  answer.issueType = in.issueType;
  Send(answer, handle);
}

void T2Session::SessionRequest(int32_t handle, const ufx::Dataset& fields) {
  const std::string user = fields.Text(0, "fund_account");
  if (!Join(user)) {
    Answer(handle, kSession, 0, "");
    return;
  }
  auto acc = settings_.accounts.find(user);
  if (acc == settings_.accounts.end() || acc->second.authCode.empty()) {
    Answer(handle, kSession, 0, "");  // no look-through registration asked
    return;
  }
  // With session 7 this is "SIM7" followed by 16 random hex characters. A new request replaces the
  // text, so Registration accepts only a signature over the latest one.
  sessionIdText_ = "SIM" + std::to_string(session_->sessionId) + RandomHex(8);
  Answer(handle, kSession, 0, "", {{{"session_id", sessionIdText_}}});
}

// Checks the look-through registration: the session id must be the one SessionRequest gave out and
// the signature must match the AuthCode. The order of the tests matters, as the account is looked
// at only once it is known to exist. The app id is compared only if the account has one
// configured.
void T2Session::Registration(int32_t handle, const ufx::Dataset& fields) {
  const std::string user = fields.Text(0, "fund_account");
  auto acc = settings_.accounts.find(user);
  if (!Join(user) || acc == settings_.accounts.end() || acc->second.authCode.empty() || sessionIdText_.empty() ||
      fields.Text(0, "session_id") != sessionIdText_ ||
      !SameText(fields.Text(0, "encrypted_session_id"), SessionSignature(acc->second.authCode, sessionIdText_)) ||
      (!acc->second.appId.empty() && fields.Text(0, "app_id") != acc->second.appId)) {
    Answer(handle, kRegistration, kAuthFailed, kTextAuthFailed);
    return;
  }
  CThostFtdcReqAuthenticateField a{};
  Put(a.BrokerID, acc->second.brokerId);
  Put(a.UserID, user);
  Put(a.AuthCode, acc->second.authCode);
  Put(a.AppID, fields.Text(0, "app_id"));
  // Failure is the starting point, so a request the exchange leaves without an OnRspAuthenticate
  // is refused.
  int error = kAuthFailed;
  std::string text = kTextAuthFailed;
  for (const Captured& c : Ask(sim::Msg::ReqAuthenticate, a))
    if (c.msg == sim::Msg::OnRspAuthenticate && c.hasRsp) {
      error = c.rsp.ErrorID;
      text = UfxText(c.rsp);
    }
  // The record holds the AuthCode. explicit_bzero is used because a compiler may drop a plain
  // memset on an object that is not read again.
  explicit_bzero(&a, sizeof a);
  Answer(handle, kRegistration, error, error ? text : std::string());
}

void T2Session::TerminalInformation(int32_t handle, const ufx::Dataset& fields) {
  const std::string info = fields.Text(0, "app_sys_info");
  // A missing account and missing information get the same answer. Join runs first, so the session
  // is opened even when the information is empty.
  if (!Join(fields.Text(0, "fund_account")) || info.empty()) {
    Answer(handle, kTerminalInfo, kUfxNoSystemInfo, kTextNoSystemInfo);
    return;
  }
  // Only the lengths of the information and its integrity text are logged, not their contents.
  Log("UFX session " + std::to_string(session_->sessionId) + ": terminal information of " + user_ + ", " +
      std::to_string(info.size()) + " bytes, integrity " + std::to_string(fields.Text(0, "app_sys_info_integrity").size()) +
      " bytes, abnormal type " + fields.Text(0, "app_abnormal_type"));
  Answer(handle, kTerminalInfo, 0, "");
}

bool T2Session::SettlementConfirmed() {
  CThostFtdcQrySettlementInfoConfirmField q{};
  Put(q.InvestorID, user_);
  for (const Captured& c : Ask(sim::Msg::ReqQrySettlementInfoConfirm, q)) {
    CThostFtdcSettlementInfoConfirmField r;
    // The size is checked before the copy below, so answers without a record, or with one of
    // another length, are passed over.
    if (c.msg != sim::Msg::OnRspQrySettlementInfoConfirm || c.record.size() != sizeof r) continue;
    std::memcpy(&r, c.record.data(), sizeof r);
    // Only a confirmation dated the current trading day counts; one from an earlier day leaves the
    // settlement unconfirmed.
    if (sim::FieldText(r.ConfirmDate) == exchange_.tradingDay()) return true;
  }
  return false;
}

// Logs the client in at the exchange, then reports the day, the session and whether the settlement
// needs confirming. The account comes from account_content here, not from fund_account.
void T2Session::ClientLogin(int32_t handle, const ufx::Dataset& fields) {
  const std::string user = fields.Text(0, "account_content");
  if (!Join(user)) {
    Answer(handle, kClientLogin, 3, "不合法的登录");
    return;
  }
  auto acc = settings_.accounts.find(user);
  CThostFtdcReqUserLoginField l{};
  // An account missing from the settings goes on with an empty broker id, which leaves the
  // decision to the exchange.
  if (acc != settings_.accounts.end()) Put(l.BrokerID, acc->second.brokerId);
  Put(l.UserID, user);
  std::string password = fields.Text(0, "password");
  Put(l.Password, password);
  explicit_bzero(password.data(), password.size());
  Put(l.UserProductInfo, "UFX");
  // Error 3 stands unless an OnRspUserLogin replaces it, so silence from the exchange is not taken
  // for a login.
  int error = 3;
  std::string text = "不合法的登录";
  for (const Captured& c : Ask(sim::Msg::ReqUserLogin, l))
    if (c.msg == sim::Msg::OnRspUserLogin && c.hasRsp) {
      error = c.rsp.ErrorID;
      text = UfxText(c.rsp);
    }
  explicit_bzero(&l, sizeof l);
  if (error != 0) {
    Answer(handle, kClientLogin, error, text);
    return;
  }
  loggedIn_ = true;
  {
    const std::string day = exchange_.tradingDay();  // the exchange's lock is never taken under mutex_
    std::lock_guard<std::mutex> g(mutex_);
    tradingDay_ = day;
  }
  // Has to follow the login, since it puts a query to the exchange for user_.
  const bool confirmed = SettlementConfirmed();
  // The futures counter asks for a confirmation while the day's settlement
  // is unconfirmed; the option counter flags a confirmed one.
  const char tab = counter_ == 'O' ? (confirmed ? '1' : '0') : (confirmed ? '0' : '1');
  const int risk = acc != settings_.accounts.end() ? acc->second.passwordRisk : 0;
  Answer(handle, kClientLogin, 0, text,
         {{{"init_date", exchange_.tradingDay()},
           {"branch_no", "1"},
           {"fund_account", user},
           {"client_id", user},
           {"user_token", "UFX" + std::to_string(session_->sessionId) + RandomHex(12)},
           {"session_no", std::to_string(session_->sessionId)},
           {"tabconfirm_flag", std::string(1, tab)},
           {"password_risk_tips", std::to_string(risk)}}});
}

void T2Session::ConfirmSettlement(int32_t handle, int function) {
  CThostFtdcSettlementInfoConfirmField c{};
  Put(c.InvestorID, user_);
  // Starts from success, unlike the login: only an answer with a non-zero ErrorID turns this into
  // a failure.
  int error = 0;
  std::string text;
  for (const Captured& a : Ask(sim::Msg::ReqSettlementInfoConfirm, c))
    if (a.hasRsp && a.rsp.ErrorID != 0) {
      error = a.rsp.ErrorID;
      text = UfxText(a.rsp);
    }
  if (error != 0) {
    Answer(handle, function, error, text);
    return;
  }
  Answer(handle, function, 0, "", {{{"bill_flag", "1"}}});
}

void T2Session::OnPrices(const PriceUpdate* updates, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    {
      // The lock covers the lookup only, so packing and sending a price does not hold up a
      // subscription. A price already past this test can still go out just after a cancel.
      std::lock_guard<std::mutex> g(mutex_);
      if (subscribed_.count(updates[i].instrumentId) == 0) continue;
    }
    Push(updates[i].instrumentId, updates[i].state);
  }
}

// Builds one price push as a single text of fields separated by \x01. Fields have no names there
// and are told apart by position, so blanks must be kept and none may be added in between.
void T2Session::Push(const std::string& id, const PriceState& s) {
  // An '&' joins the legs of a combination's id, which decides both the field layout and the issue
  // type.
  const bool combination = id.find('&') != std::string::npos;
  // Time as one number: 93015 and 500 milliseconds give 93015500. The largest, 235959999, fits an
  // int.
  const int time = s.stamp.hhmmss * 1000 + s.stamp.millis;
  std::vector<std::string> t;
  // Adds one price level as two fields, price and volume. A level beyond s.levels still adds both,
  // as an empty price and "0", so the fields after it keep their places.
  auto level = [&](const double* p, const int* q, int i) {
    t.push_back(i < s.levels ? Num(p[i]) : std::string());
    t.push_back(i < s.levels ? std::to_string(q[i]) : "0");
  };
  if (combination) {
    // The combination layout has 14 fields, with a blank after each volume.
    t = {id, "", "", ""};
    level(s.bid, s.bidVolume, 0);
    t.push_back("");
    level(s.ask, s.askVolume, 0);
    t.push_back("");
    t.insert(t.end(), {Num(s.high), Num(s.low), Num(s.upperLimit), Num(s.lowerLimit)});
  } else {
    t = {"", std::to_string(time), "", "", "", id, Num(s.preSettlement), Num(s.preSettlement),
         std::to_string(static_cast<long long>(s.openInterest)), "", Num(s.open), Num(s.last)};
    level(s.bid, s.bidVolume, 0);
    level(s.ask, s.askVolume, 0);
    // The field after the four limits is turnover divided by volume. Before the first trade the
    // volume is 0, and "0" is sent to avoid the division.
    t.insert(t.end(), {Num(s.high), Num(s.low), Num(s.upperLimit), Num(s.lowerLimit),
                       Num(s.volume > 0 ? s.turnover / static_cast<double>(s.volume) : 0), "",
                       std::to_string(s.volume), std::to_string(static_cast<long long>(s.openInterest)),
                       Num(s.turnover), "", "", "", ""});
    // The first level was placed in the middle of the layout; levels two to five follow here, the
    // bids before the asks.
    for (int i = 1; i < 5; ++i) level(s.bid, s.bidVolume, i);
    for (int i = 1; i < 5; ++i) level(s.ask, s.askVolume, i);
  }
  // Only a single future's text opens with an extra field "1", which makes 46 fields with the 45
  // from t.
  std::string qh = combination ? std::string() : std::string("1\x01", 2);
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i > 0) qh.push_back('\x01');
    qh += t[i];
  }
  ufx::Dataset d;
  d.names = {"QH"};
  d.types = {'R'};
  d.rows = {{qh}};
  ufx::Message m;
  m.function = kPush;
  m.packetType = ufx::kRequest;
  m.issueType = combination ? kCombination : kSingleFuture;
  m.content = ufx::WritePack({d});
  Send(m, 0);
}

// Runs on the exchange's thread with its lock held: nothing here calls the
// exchange.
// The exchange's trading notice to a session that subscribed the broker
// notices (33113: look-through sessions), and an instrument's state to one
// that subscribed the exchange states (33105, the state as 338313's
// "exch_status" codes: the CTP state plus one).
void T2Session::Forward(sim::Msg msg, const void* record, uint32_t size) {
  std::string qh;
  int issue = 0;
  // The size must match the struct before the record is copied, in this branch and the next; a
  // notice of another size is not read as one.
  if (msg == sim::Msg::OnRtnTradingNotice && size == sizeof(CThostFtdcTradingNoticeInfoField)) {
    CThostFtdcTradingNoticeInfoField r;
    std::memcpy(&r, record, sizeof r);
    std::string time;
    // Keeps the digits only, so "09:30:15" becomes "093015". If there are more than six, the last
    // six are used.
    for (char c : sim::FieldText(r.SendTime))
      if (c >= '0' && c <= '9') time.push_back(c);
    if (time.size() > 6) time = time.substr(time.size() - 6);
    // The futures counter's broker notices; the stock-option counter's
    // messages to look-through sessions.
    issue = counter_ == 'O' ? 32 : 33113;
    std::string day;
    {
      std::lock_guard<std::mutex> g(mutex_);
      // The copy ClientLogin stored is used because the exchange must not be called from here.
      day = tradingDay_;
    }
    // The separator is its own literal because a hex escape takes in all hex digits that follow:
    // "\x010" would be a single character, not a separator and a "0".
    qh = day + "\x01" + time + "\x01" + "simfront" + "\x01" + "0" + "\x01" + "simfront notice" +
         "\x01" + sim::FieldText(r.FieldContent);
  } else if (msg == sim::Msg::OnRtnInstrumentStatus && size == sizeof(CThostFtdcInstrumentStatusField)) {
    CThostFtdcInstrumentStatusField r;
    std::memcpy(&r, record, sizeof r);
    static const std::pair<const char*, const char*> kCodes[] = {
        {"CZCE", "F1"}, {"ZCE", "F1"}, {"DCE", "F2"}, {"SHFE", "F3"}, {"CFFEX", "F4"}, {"INE", "F5"}, {"GFEX", "F6"},
        {"SSE", "1"},   {"SZSE", "2"}};
    std::string code = sim::FieldText(r.ExchangeID);
    // The loop may run on after a match, since no code in the table is also an exchange name. An
    // exchange not listed keeps its own name.
    for (const auto& [e, c] : kCodes)
      if (code == e) code = c;
    issue = 33105;
    // '0' becomes '1' and '6' becomes '7'; a status outside that range is sent as '0'.
    const char state = r.InstrumentStatus >= '0' && r.InstrumentStatus <= '6' ? static_cast<char>(r.InstrumentStatus + 1) : '0';
    qh = code + "\x01" + std::string(1, state) + "\x01" + "0" + "\x01" + "0" + "\x01" + sim::FieldText(r.InstrumentID);
  } else if (counter_ == 'O' && OptionPush(msg, record, size)) {
    // On the option counter OptionPush gets the first try at everything but notices and instrument
    // states. Only when it returns false do the branches below look at the message.
    return;
  } else if (msg == sim::Msg::OnRtnOrder || msg == sim::Msg::OnRtnTrade || msg == sim::Msg::OnRtnExecOrder ||
             msg == sim::Msg::OnRtnQuote || msg == sim::Msg::OnRtnCombAction || msg == sim::Msg::OnRtnOptionSelfClose) {
    char ly = 0;
    qh = OrderPushText(msg, record, size, &ly);
    // An empty text means there is nothing to push for this message.
    if (qh.empty()) return;
    // Orders and trades share 33101; the four other kinds each have their own issue type.
    issue = msg == sim::Msg::OnRtnExecOrder    ? 33110
            : msg == sim::Msg::OnRtnQuote      ? 33301
            : msg == sim::Msg::OnRtnCombAction ? 33106
            : msg == sim::Msg::OnRtnOptionSelfClose ? 33117
                                               : 33101;
    {
      // The lock is dropped again before packing and sending. A client that did not subscribe the
      // issue type gets no push.
      std::lock_guard<std::mutex> g(mutex_);
      if (tradeIssues_.count(issue) == 0) return;
    }
    ufx::Dataset d;
    d.names = {"QH", "LY"};
    d.types = {'R', 'C'};
    // LY is filled only for orders and trades; the other kinds keep the column but leave it empty.
    d.rows = {{qh, issue == 33101 ? std::string(1, ly) : std::string()}};
    ufx::Message m;
    m.function = kPush;
    m.packetType = ufx::kRequest;
    m.issueType = issue;
    m.content = ufx::WritePack({d});
    Send(m, 0);
    return;
  } else {
    return;
  }
  {
    // The same subscription test for notices and instrument states, whose push has the QH column
    // alone.
    std::lock_guard<std::mutex> g(mutex_);
    if (tradeIssues_.count(issue) == 0) return;
  }
  ufx::Dataset d;
  d.names = {"QH"};
  d.types = {'R'};
  d.rows = {{qh}};
  ufx::Message m;
  m.function = kPush;
  m.packetType = ufx::kRequest;
  m.issueType = issue;
  m.content = ufx::WritePack({d});
  Send(m, 0);
}

}  // namespace simfront
