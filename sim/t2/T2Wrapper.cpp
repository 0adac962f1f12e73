// The Hundsun T2 SDK wrapper stand-in: a connection is one session of kind
// T2Quote with simfront over the stand-ins' wire (plain, or TLS for a GM
// front); every callback of a connection comes on its own link thread,
// OnClose too. A closed connection stays closed (the caller makes a new
// one). Requests carry their send handle, answers echo it, pushes carry 0.
//
// SIM_T2_CREATE_FAULTS scripts the results of the process's creates (plain
// or GM), one entry each in order, separated by commas:
// "code[/last error[/last error text]]"; past the list a create answers 0.
// The stand-in never logs a password, PIN or key.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <algorithm>

#include "FrontLink.h"
#include "Net.h"
#include "T2Pack.h"

// extern "C" keeps the factory names unmangled, so a loader can find them by name; the visibility
// attribute exports them even when the build hides symbols by default.
#define T2_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// These codes are negative, so a caller of SendBizMsg can tell them from a handle, which is
// positive. This one also reports a second Connect and a failed SpeedTest.
constexpr int kErrConnectTimeout = -1;
constexpr int kErrNoServer = -2;
constexpr int kErrNotSent = -5;
constexpr int kErrTooLong = -4;
constexpr int kErrNotOurs = -3;
constexpr int kErrGmParams = -78;
constexpr int kErrSecureLink = -74;

class Config final : public CWrapperConfigInterface {
 public:
  void SetString(const char* section, const char* key, const char* value) override {
    std::lock_guard<std::mutex> g(lock_);
    // Section and key are joined as in "t2sdk/servers", a null part counting as empty. A null
    // value is stored as empty text, so GetString then returns "" and not the default.
    values_[std::string(section ? section : "") + "/" + (key ? key : "")] = value ? value : "";
  }
  const char* GetString(const char* section, const char* key, const char* defaultValue) override {
    std::lock_guard<std::mutex> g(lock_);
    auto it = values_.find(std::string(section ? section : "") + "/" + (key ? key : ""));
    // The pointer leads into the map and holds until the same key is set again or the config is
    // released. A missing key gives back the caller's own defaultValue.
    return it == values_.end() ? defaultValue : it->second.c_str();
  }
  std::string Get(const char* section, const char* key) {
    const char* v = GetString(section, key, "");
    return v ? v : "";
  }
  void Release() override {
    // Zeroes the stored values before their memory is freed; unlike memset, explicit_bzero is not
    // optimized away as a dead store.
    for (auto& [k, v] : values_) explicit_bzero(v.data(), v.size());
    delete this;
  }

 private:
  std::mutex lock_;
  std::map<std::string, std::string> values_;
};

class GmParam final : public CWrapperYJGMParamInterface {
 public:
  void SetKeyServer(const char* v) override { keyServer = v ? v : ""; }
  void SetUser(const char* v) override { user = v ? v : ""; }
  void SetPassword(const char* v) override { Set(&password, v); }
  void SetPin(const char* v) override { Set(&pin, v); }
  void SetCompany(const char* v) override { company = v ? v : ""; }
  void Release() override {
    Set(&password, nullptr);
    Set(&pin, nullptr);
    delete this;
  }
  std::string keyServer, user, password, pin, company;

 private:
  // Overwrites the old text in place before replacing it. A null v leaves the field empty, which
  // is how Release clears the password and PIN.
  static void Set(std::string* field, const char* v) {
    explicit_bzero(field->data(), field->size());
    *field = v ? v : "";
  }
};

// The scripted create results (SIM_T2_CREATE_FAULTS).
struct CreateResult {
  int code = 0;
  int lastError = 0;
  std::string lastText;
};
// Each create in the process takes the next entry. With "-78/5/no key,0" the first create returns
// -78 with last error 5 and text "no key"; the second returns 0, and so do the later ones.
CreateResult NextCreateResult() {
  static std::mutex lock;
  static std::string script;
  static size_t next = 0;
  std::lock_guard<std::mutex> g(lock);
  const char* env = std::getenv("SIM_T2_CREATE_FAULTS");
  const std::string now = env ? env : "";
  // A changed script starts again from its first entry; setting the same text again does not,
  // because only the text is compared.
  if (now != script) {
    script = now;
    next = 0;
  }
  std::vector<std::string> entries;
  std::stringstream in(script);
  std::string e;
  while (std::getline(in, e, ',')) entries.push_back(e);
  CreateResult r;
  if (next >= entries.size()) return r;
  std::stringstream parts(entries[next++]);
  std::string part;
  if (std::getline(parts, part, '/')) r.code = std::atoi(part.c_str());
  if (std::getline(parts, part, '/')) r.lastError = std::atoi(part.c_str());
  // Read without a delimiter, so the text may itself contain slashes, though not commas.
  if (std::getline(parts, part)) r.lastText = part;
  return r;
}

// What SIM_T2_SEND_FAULTS scripts for a send of `function` ("function/value"
// entries separated by commas, each taken by the first send of its
// function): a negative value is the send's result, nothing sent; a
// positive one the milliseconds the send waits, once sent, before it
// returns (its answer may come first); 0 when nothing is scripted.
int NextSendFault(int function) {
  static std::mutex lock;
  static std::string script;
  static std::vector<bool> taken;
  std::lock_guard<std::mutex> g(lock);
  const char* env = std::getenv("SIM_T2_SEND_FAULTS");
  const std::string now = env ? env : "";
  std::vector<std::pair<int, int>> entries;
  std::stringstream in(now);
  for (std::string e; std::getline(in, e, ',');) {
    const size_t slash = e.find('/');
    if (slash != std::string::npos) entries.emplace_back(std::atoi(e.c_str()), std::atoi(e.c_str() + slash + 1));
  }
  // taken runs parallel to entries: both come from the same script text, so their indexes match.
  // An entry without a slash has no place in either.
  if (now != script) {
    script = now;
    taken.assign(entries.size(), false);
  }
  // With "620001/-5,620001/200" the first send of 620001 fails with -5, the second is sent and
  // then waits 200 ms, and the third gets 0. An entry with value 0 is passed over.
  for (size_t i = 0; i < entries.size(); ++i)
    if (!taken[i] && entries[i].first == function && entries[i].second != 0) {
      taken[i] = true;
      return entries[i].second;
    }
  return 0;
}

// The machine's first hardware address other than the loopback's, as 12
// hexadecimal digits.
std::string HardwareAddress() {
  std::string best;
  if (DIR* d = ::opendir("/sys/class/net")) {
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.' && std::strcmp(e->d_name, "lo") != 0) names.emplace_back(e->d_name);
    ::closedir(d);
    // readdir returns names in no fixed order; sorting makes the choice of interface repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
      std::ifstream f("/sys/class/net/" + n + "/address");
      std::string mac, digits;
      std::getline(f, mac);
      for (char c : mac)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits.push_back(static_cast<char>(std::toupper(c)));
      // Takes six-byte addresses only, so an interface with an empty, longer or all-zero address
      // is passed over. If none fits, a fixed address is returned.
      if (digits.size() == 12 && digits != "000000000000") {
        best = digits;
        break;
      }
    }
  }
  return best.empty() ? "02005E000001" : best;
}

class Connection final : public CWrapperConnectionInterface {
 public:
  explicit Connection(CWrapperConfigInterface* config) : link_(sim::SessionKind::T2Quote, "t2sdkWrapper", "") {
    // The library's own Config is recognized by type; any other implementation is read through its
    // interface. A null config leaves servers_ empty, which Connect refuses with kErrNoServer.
    if (auto* c = dynamic_cast<Config*>(config)) {
      servers_ = c->Get("t2sdk", "servers");
      checkCert_ = c->Get("safe", "check_server_cert") == "1";
    } else if (config) {
      const char* s = config->GetString("t2sdk", "servers", "");
      servers_ = s ? s : "";
    }
  }

  int Create(CWrapperCallbackInterface* callback) override { return CreateAs(callback, false); }
  int CreateForGm(CWrapperCallbackInterface* callback) override { return CreateAs(callback, true); }

  int Connect(int timeoutMs) override {
    if (servers_.empty() || servers_.find(':') == std::string::npos) return SetError(kErrNoServer, "no server configured");
    {
      std::lock_guard<std::mutex> g(mutex_);
      // A connection gets one Connect, even after a failed one. Testing and setting started_ under
      // one lock lets just one of two simultaneous calls start the link.
      if (started_ || closed_) return SetError(kErrConnectTimeout, "connection already used");
      started_ = true;
    }
    if (gm_) link_.SetTlsCheck(checkCert_ ? 1 : 0);
    link_.AddFront((gm_ ? "ssl://" : "tcp://") + servers_);
    link_.Start({[this] { OnLinkUp(); }, [this](int) { OnLinkDown(); }, [this](const sim::Frame& f) { OnFrame(f); }});
    std::unique_lock<std::mutex> g(mutex_);
    // A connection that registered within the time is connected, also when
    // its owner closed it from a callback (or the front dropped it) before
    // this thread woke: its close is told by OnClose, not by this call.
    if (cv_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return registered_ || closed_; }) &&
        (registered_ || wasRegistered_))
      return 0;
    // Reached when the time runs out, or sooner if the link goes down before registering. The lock
    // is still held from the wait, so a link that comes up late finds closed_ set and calls no
    // OnRegister.
    closed_ = true;
    // Stop joins the link's thread, whose handlers lock mutex_; keeping it locked here could
    // deadlock.
    g.unlock();
    link_.Stop();
    return SetError(kErrConnectTimeout, "connect timeout");
  }

  int Close() override {
    bool deliver, started;
    {
      // The close is claimed under the lock: whichever of Close and OnLinkDown comes first clears
      // registered_ and sets closed_. So OnClose is told at most once, and not at all for a
      // connection that never registered.
      std::lock_guard<std::mutex> g(mutex_);
      if (closed_) return 0;
      closed_ = true;
      deliver = registered_;
      registered_ = false;
      started = started_;
    }
    // No link runs yet, so there is nothing to stop; closed_ still bars a later Connect.
    if (!started) return 0;
    if (link_.OnLinkThread()) {
      // Inside a callback: OnClose at once, on this same thread.
      link_.Hold();
      if (deliver && callback_ != nullptr) callback_->OnClose(this);
      return 0;
    }
    // The link's thread delivers OnClose as its last act; the join returns
    // after it.
    link_.Stop([this, deliver] {
      if (deliver && callback_ != nullptr) callback_->OnClose(this);
    });
    return 0;
  }

  const char* GetErrorMsg(int code) override {
    switch (code) {
      case 0: return "";
      case kErrConnectTimeout: return "connect timeout";
      case kErrNoServer: return "no server configured";
      case kErrNotOurs: return "not a message of this library";
      case kErrTooLong: return "message too long";
      case kErrNotSent: return "not connected";
      case kErrGmParams: return "the front asks for the GM parameters";
      case kErrSecureLink: return "secured link failed";
      default: return "T2 error";
    }
  }

  int SendBizMsg(CWrapperBizMessageInterface* message, int) override {
    auto* m = dynamic_cast<simt2::BizMessage*>(message);
    if (m == nullptr) return kErrNotOurs;
    // A scripted failure returns before a handle is drawn. The errors of this method are only
    // returned, not stored for GetLastError.
    const int fault = NextSendFault(m->GetFunction());
    if (fault < 0) return fault;
    const std::vector<std::uint8_t> record = m->ToRecord();
    if (record.empty()) return kErrTooLong;
    int handle;
    {
      std::lock_guard<std::mutex> g(mutex_);
      handle = ++handle_;
      // Handles run from 1 to 0x7FFFFFFF and then start again at 1. The reset keeps the increment
      // from overflowing, and 0 is never given to a request.
      if (handle_ == 0x7FFFFFFF) handle_ = 0;
    }
    const bool sent = link_.Send(sim::Msg::T2Variable, handle, record.data(), static_cast<uint32_t>(record.size())) == 0;
    // Sleeps with mutex_ free, so OnFrame can deliver the answer before the caller has its handle.
    if (sent && fault > 0) std::this_thread::sleep_for(std::chrono::milliseconds(fault));
    return sent ? handle : kErrNotSent;
  }

  int GetLastError() override {
    std::lock_guard<std::mutex> g(mutex_);
    return lastError_;
  }

  int SetGmParam(CWrapperYJGMParamInterface* param) override {
    auto* p = dynamic_cast<GmParam*>(param);
    if (p == nullptr) return SetError(kErrNotOurs, "no GM parameters");
    // Nothing of param is kept, so the caller may release it after this call.
    link_.Log("GM parameters for " + p->user + " (key server " + p->keyServer + ", company " + p->company + ")");
    return 0;
  }
  int GmModifyPin(CWrapperYJGMParamInterface* param, const char* newPin) override {
    auto* p = dynamic_cast<GmParam*>(param);
    if (p == nullptr || newPin == nullptr || *newPin == '\0') return SetError(kErrNotOurs, "no PIN given");
    link_.Log("GM key of " + p->user + ": PIN changed");
    return 0;
  }
  int GmKeyActionD(CWrapperYJGMParamInterface* param) override { return KeyAction(param, 'D'); }
  int GmKeyActionR(CWrapperYJGMParamInterface* param) override { return KeyAction(param, 'R'); }

  int GetLastErrorText(int, int, char* buffer, int* length) override {
    std::lock_guard<std::mutex> g(mutex_);
    if (buffer != nullptr && length != nullptr && *length > 0) {
      // *length comes in as the buffer size and goes out as the text length without the
      // terminator. With 8 bytes, "connect timeout" is cut to "connect" and *length becomes 7. The
      // error code is returned even without a buffer.
      const size_t n = std::min(lastText_.size(), static_cast<size_t>(*length - 1));
      std::memcpy(buffer, lastText_.data(), n);
      buffer[n] = '\0';
      *length = static_cast<int>(n);
    }
    return lastError_;
  }

  int SpeedTest(const char* host, int port, int timeoutMs, int* ms, int* score) override {
    if (host == nullptr || port <= 0 || port > 65535) return SetError(kErrNoServer, "no site to test");
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    const bool v6 = std::strchr(host, ':') != nullptr;
    int fd = sim::ConnectTcp(host, port, v6, timeoutMs, &error);
    if (fd < 0) return SetError(kErrConnectTimeout, error);
    ::close(fd);
    const int took = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    if (ms) *ms = took;
    // A connect of 30 ms scores 970; from 999 ms up the score stays at 1.
    if (score) *score = std::max(1, 1000 - took);
    return 0;
  }

  const char* GetLocalAddress() override {
    std::string a = link_.LocalAddress();
    std::lock_guard<std::mutex> g(mutex_);
    // Kept in a member so the returned pointer outlives the call; the next call may invalidate it.
    localAddress_ = a;
    return localAddress_.c_str();
  }
  const char* GetHardwareAddress() override {
    std::lock_guard<std::mutex> g(mutex_);
    // Looked up once and then left unchanged, so the pointer holds for the connection's life.
    if (hardwareAddress_.empty()) hardwareAddress_ = HardwareAddress();
    return hardwareAddress_.c_str();
  }

  void Release() override {
    if (link_.OnLinkThread()) {
      {
        std::lock_guard<std::mutex> g(mutex_);
        closed_ = true;
      }
      // The link's thread is still running inside link_ here, so deleting at once would destroy
      // the object under it; the delete is handed to Stop instead. With closed_ already set, the
      // owner gets no OnClose from a Release.
      link_.Stop([this] { delete this; });
    } else {
      {
        std::lock_guard<std::mutex> g(mutex_);
        closed_ = true;
      }
      link_.Stop();
      delete this;
    }
  }

 private:
  int CreateAs(CWrapperCallbackInterface* callback, bool gm) {
    callback_ = callback;
    gm_ = gm;
    const CreateResult r = NextCreateResult();
    if (r.code != 0) {
      std::lock_guard<std::mutex> g(mutex_);
      // A script entry without a last error stores its code instead, so "-78" gives -78 for both.
      // A create that succeeds leaves the previous last error in place.
      lastError_ = r.lastError != 0 ? r.lastError : r.code;
      lastText_ = r.lastText;
    }
    return r.code;
  }

  int SetError(int code, const std::string& text) {
    std::lock_guard<std::mutex> g(mutex_);
    lastError_ = code;
    lastText_ = text;
    return code;
  }

  int KeyAction(CWrapperYJGMParamInterface* param, char action) {
    auto* p = dynamic_cast<GmParam*>(param);
    if (p == nullptr) return SetError(kErrNotOurs, "no GM parameters");
    link_.Log(std::string("GM key of ") + p->user + ": action " + action);
    return 0;
  }

  void OnLinkUp() {
    {
      std::lock_guard<std::mutex> g(mutex_);
      if (closed_ || registered_) return;
      registered_ = wasRegistered_ = true;
    }
    // Connect is woken first and may return while OnRegister still runs. The callback is made with
    // mutex_ free, because the owner may call Close or SendBizMsg from it and both lock it.
    cv_.notify_all();
    if (callback_ != nullptr) callback_->OnRegister(this);
  }

  void OnLinkDown() {
    bool was;
    {
      std::lock_guard<std::mutex> g(mutex_);
      was = registered_ && !closed_;
      registered_ = false;
      closed_ = true;
    }
    // Ends the wait of a Connect whose link dropped before it registered.
    cv_.notify_all();
    // A lost front ends this connection: the link makes no new one.
    link_.Hold();
    if (was && callback_ != nullptr) callback_->OnClose(this);
  }

  void OnFrame(const sim::Frame& f) {
    if (f.msg != sim::Msg::T2Variable || callback_ == nullptr) return;
    {
      std::lock_guard<std::mutex> g(mutex_);
      if (closed_) return;
    }
    simt2::BizMessage message;
    if (!message.FromRecord(f.record, f.recordSize)) {
      link_.Log("business message of " + std::to_string(f.recordSize) + " bytes dropped: lengths do not add up");
      return;
    }
    // The message lives on this stack frame, so the owner must copy what it needs before the
    // callback returns.
    callback_->OnReceivedBizMsg(this, f.requestId, &message);
  }

  std::string servers_;
  bool checkCert_ = false;
  bool gm_ = false;
  bool started_ = false;  // written before the link starts
  sim::FrontLink link_;
  // Set by Create before Connect starts the link; the link's thread then reads it without a lock,
  // so it must not change afterwards.
  CWrapperCallbackInterface* callback_ = nullptr;
  std::mutex mutex_;  // guards the fields below
  std::condition_variable cv_;
  bool registered_ = false;
  bool wasRegistered_ = false;  // registered once, whatever came since
  bool closed_ = false;
  int lastError_ = 0;
  std::string lastText_;
  int handle_ = 0;
  std::string localAddress_, hardwareAddress_;
};

}  // namespace

// The caller owns what these factories return and ends it with Release, which deletes the object;
// plain delete is not the way out.
T2_EXPORT CWrapperConfigInterface* NewWrapperConfig() { return new Config; }
T2_EXPORT CWrapperConnectionInterface* NewWrapperConnection(CWrapperConfigInterface* config) {
  return new Connection(config);
}
T2_EXPORT CWrapperPackerInterface* NewWrapperPacker(int) { return new simt2::Packer; }
// Decodes the buffer into storage of its own, so the caller may free the buffer afterwards. An
// empty or malformed buffer gives null, which the caller must test for.
T2_EXPORT CWrapperUnPackerInterface* NewWrapperUnPacker(const void* buffer, int length) {
  std::vector<simt2::Dataset> sets;
  if (buffer == nullptr || length <= 0 ||
      !simt2::Unpack(static_cast<const std::uint8_t*>(buffer), static_cast<std::size_t>(length), &sets))
    return nullptr;
  return new simt2::UnPacker(std::move(sets));
}
T2_EXPORT CWrapperBizMessageInterface* NewWrapperBizMessage() { return new simt2::BizMessage; }
T2_EXPORT CWrapperYJGMParamInterface* NewWrapperYJGMParam() { return new GmParam; }
