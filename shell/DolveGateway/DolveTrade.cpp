/*
 * Runs one cloud session on a thread of its own: Open starts it, and Link connects, logs in, reads
 * frames and passes them to the spi until the link ends. Order calls come from other threads and
 * write straight to the connection. ioLock_ guards the socket and the TLS object, while state_
 * tells callers whether orders can be sent. An attempt reports its login result once as event 80,
 * and event 81 follows only a login that was accepted; a session being destroyed reports neither.
 */
#include "DolveTrade.h"

#include <fcntl.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "CloudCodec.h"
#include "CloudTls.h"
#include "GatewaySecrets.h"

namespace dolve {

namespace {

constexpr int kLoggedInStatus = 26;  // the init step of a session that is logged in
// Used for each address, for the TLS handshake and for each wait while writing a frame.
constexpr int kConnectMs = 5000;

// Copies at most N - 1 characters and terminates them. The width bounds the read, since a source
// field may be full and have no null: a full 21-byte field copied into one of 21 bytes keeps 20
// characters. Bytes after the null are left as they were.
template <size_t N>
void Put(char (&field)[N], const char* text, size_t width) {
  const size_t n = strnlen(text, std::min(width, N - 1));
  std::memcpy(field, text, n);
  field[n] = '\0';
}


}  // namespace

// One number for the whole process, made at the first call, so every login and reconnect sends the
// same one. The clock is folded to 32 bits and the low 16 bits of the process id are mixed into
// the upper half; a result of 0 becomes 1.
std::uint32_t DolveTrade::Run() {
  static const std::uint32_t run = [] {
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    std::uint32_t r = static_cast<std::uint32_t>(now ^ (now >> 32)) ^ (static_cast<std::uint32_t>(::getpid()) << 16);
    return r == 0 ? 1u : r;
  }();
  return run;
}

DolveTrade::DolveTrade() : RawTradeApi("DolveGateway", "1.0") {}

DolveTrade::~DolveTrade() {
  // Set before the link is stopped, so that its end is not announced from an object being
  // destroyed.
  destroying_ = true;
  closing_ = true;
  {
    std::lock_guard<std::mutex> g(ioLock_);
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
  }
  // The thread uses the members, main_ among them, so it must end before they are wiped and
  // destroyed.
  if (link_.joinable()) link_.join();
  gateway::wipe(main_);
}

int DolveTrade::Open(const korvane::TLogin* login) {
  if (login == nullptr) return -1;
  std::lock_guard<std::mutex> g(openLock_);
  // A link in its ending state passes this test, and the join below then waits until its last
  // announcement is done. Only after that may main_ be overwritten, as the link thread reads it
  // without a lock.
  const int state = state_.load();
  if (state == kConnecting || state == kLoggedIn) return 0;  // changes nothing
  if (link_.joinable()) link_.join();  // the last link has ended
  main_ = *login;
  // The stored login gets the cloud sign and no secrets. main_ keeps the password until the login
  // frame has been written.
  korvane::TLogin own = *login;
  Put(own.Sign, login->CloudSign, sizeof own.Sign);
  gateway::wipe(own.Password);
  gateway::wipe(own.NewPassword);
  gateway::wipe(own.OpenExtra);
  store_login(own);
  gateway::wipe(own);
  set_login_status(0);
  set_login_ok('N');
  closing_ = false;
  // Set before the thread starts, so that a second Open returns 0 instead of starting another
  // link.
  state_ = kConnecting;
  link_ = std::thread([this] { Link(); });
  return 0;
}

int DolveTrade::Close(int) {
  // The link thread reports the end (81): never from here, which runs under
  // the hub's store lock.
  closing_ = true;
  std::lock_guard<std::mutex> g(ioLock_);
  // Only shut down, not closed: this wakes the link thread's poll, while the descriptor stays
  // valid until EndLink frees it on that thread.
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
  return 0;
}

bool DolveTrade::Connect(std::string* error) {
  const std::string host(main_.CloudAddress, strnlen(main_.CloudAddress, sizeof main_.CloudAddress));
  cloudtls::Connection c;
  bool unchecked = false;
  if (!cloudtls::Connect(host, main_.CloudPort, kConnectMs, closing_, &c, &unchecked, error)) return false;
  if (unchecked) log_text("cloud link encrypted but its certificate unchecked: SIMFRONT_CA_FILE is not set");
  // Publishing the handles and then testing closing_ under the lock pairs with Close, which sets
  // the flag before it takes the lock. Either Close finds the descriptor and shuts it down, or the
  // test here sees the flag.
  std::lock_guard<std::mutex> g(ioLock_);
  fd_ = c.fd;
  ctx_ = c.ctx;
  ssl_ = c.ssl;
  if (closing_.load()) ::shutdown(fd_, SHUT_RDWR);  // a Close while connecting
  return true;
}

bool DolveTrade::Write(const std::vector<std::uint8_t>& frame) {
  // Holding the lock for the whole frame keeps frames of different callers from mixing. The null
  // test covers a link that ended after the caller looked at state_.
  std::lock_guard<std::mutex> g(ioLock_);
  if (ssl_ == nullptr) return false;
  return cloudtls::WriteAll(cloudtls::Connection{fd_, ctx_, ssl_}, frame.data(), frame.size(), kConnectMs);
}

// The receiver gets a pointer to a local copy without secrets, valid only during the call. It is
// called without ioLock_, so it may send orders from inside the callback.
void DolveTrade::Announce(int code, char cloud, int result, const std::string& text) {
  if (destroying_.load() || spi() == nullptr) return;
  korvane::TLogin copy = main_;
  gateway::wipe(copy.Password);
  gateway::wipe(copy.NewPassword);
  gateway::wipe(copy.OpenExtra);
  copy.Cloud = cloud;
  copy.CloudResult = result;
  Put(copy.CloudText, text.c_str(), sizeof copy.CloudText - 1);
  if (code == 80)
    spi()->OnEvent80(this, &copy, result);
  else
    spi()->OnEvent81(this, &copy, result);
}

void DolveTrade::Report(const std::vector<std::uint8_t>& record) {
  WireReport r;
  // Take has already checked that the record has exactly this size, so the copy stays inside it.
  std::memcpy(&r, record.data(), sizeof r);
  korvane::TOrder o{};
  static_assert(kRequestBytes == korvane::kOrderInsertWireSize);
  std::memcpy(&o.Insert, r.Request, kRequestBytes);
  // Set after the copy, so it is 'N' whatever the cloud sent.
  o.Insert.AutoClose = 'N';
  o.OrderId = static_cast<std::int32_t>(r.OrderId);
  Put(o.OrderNo, r.OrderNo, sizeof r.OrderNo);
  o.OrderState = r.State;
  Put(o.InsertDateTime, r.InsertTime, sizeof r.InsertTime);
  Put(o.UpdateDateTime, r.UpdateTime, sizeof r.UpdateTime);
  Put(o.LastDateTime, r.UpdateTime, sizeof r.UpdateTime);
  Put(o.SystemNo, r.SystemNo, sizeof r.SystemNo);
  o.MatchQty = r.MatchQty;
  o.MatchPrice = r.MatchPrice;
  o.ErrorCode = r.ErrorCode;
  Put(o.ErrorText, r.ErrorText, sizeof r.ErrorText);
  if (spi() != nullptr) spi()->OnOrder(this, &o, r.ErrorCode, 'Y');
}

void DolveTrade::ReportExt1(const std::vector<std::uint8_t>& record) {
  WireExt1 w;
  std::memcpy(&w, record.data(), sizeof w);
  korvane::TExt1Record r{};
  static_assert(sizeof w.Record == sizeof r);
  std::memcpy(&r, w.Record, sizeof r);
  // Value956 goes where Report passes the error code. The wire's RecordId is not passed on.
  if (spi() != nullptr) spi()->OnExt1(this, &r, r.Value956, 'Y');
}

void DolveTrade::ReportExt2(std::uint16_t id, const std::vector<std::uint8_t>& record) {
  if (spi() == nullptr) return;
  if (id == kMsgExt2Report) {
    WireExt2 w;
    std::memcpy(&w, record.data(), sizeof w);
    korvane::TExt2Record r{};
    static_assert(sizeof w.Record == sizeof r);
    std::memcpy(&r, w.Record, sizeof r);
    spi()->OnExt2(this, &r, r.Value335, 'Y');
  } else if (id == kMsgExt2Child) {
    static_assert(sizeof(WireExt2Child) == korvane::kExt2ChildSize);
    // Child and log records are passed on as received, which the size assertions allow. The
    // pointer is into Link's buffer and does not outlive the call.
    spi()->OnExt2Child(this, record.data(), 0, 'Y');
  } else if (id == kMsgExt2LogLine) {
    static_assert(sizeof(WireExt2LogLine) == korvane::kEvent94Size);
    spi()->OnEvent94(this, record.data(), 0, 'Y');
  }
}

void DolveTrade::EndLink() {
  set_login_status(0);
  set_login_ok('N');
  std::lock_guard<std::mutex> g(ioLock_);
  // Freed under the lock so that no Write is using the TLS object; the null ssl_ then turns later
  // writes away. The temporary clears only its own fields, so the members are reset by hand.
  cloudtls::Connection{fd_, ctx_, ssl_}.Close();
  ssl_ = nullptr;
  ctx_ = nullptr;
  fd_ = -1;
}

// Body of the link thread. Each way out sets kEnding, announces the result and only then sets
// kIdle, so that order calls made from the callback are refused.
void DolveTrade::Link() {
  std::string error;
  if (!Connect(&error)) {
    log_if(true, "cloud login of %s: %s", main_.UserNo, error.c_str());
    gateway::wipe(main_.Password);
    state_ = kEnding;
    Announce(80, 'N', -1, error);
    state_ = kIdle;
    return;
  }
  WireLogin login{};
  Put(login.UserNo, main_.UserNo, sizeof main_.UserNo);
  gateway::unscramble(login.Password, main_.Password);
  Put(login.CompanyNo, main_.CloudCompanyNo, sizeof main_.CloudCompanyNo);
  Put(login.SiteNo, main_.CloudSiteNo, sizeof main_.CloudSiteNo);
  login.Run = Run();
  std::vector<std::uint8_t> frame = Encode(kMsgLogin, login);
  // The password now exists in the frame and, scrambled, in main_; both are wiped after the write,
  // whether it succeeded or not.
  gateway::wipe(login);
  const bool sent = Write(frame);
  explicit_bzero(frame.data(), frame.size());
  gateway::wipe(main_.Password);  // not needed again: a reopen hands it anew
  bool answered = false;
  FrameCutter cut;
  std::uint8_t buf[8192];
  while (sent && !closing_.load()) {
    int n = 0;
    {
      // An SSL object must not be used by two threads at once, so reads share the writers' lock.
      // The socket does not block, so the lock is held only briefly, and the poll below runs
      // without it to let writers in.
      std::lock_guard<std::mutex> g(ioLock_);
      n = SSL_read(ssl_, buf, sizeof buf);
      if (n <= 0) {
        int e = SSL_get_error(ssl_, n);
        if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) break;
        n = 0;
      }
    }
    if (n == 0) {
      // Reached only when SSL_read has nothing more to give, so data already buffered by OpenSSL
      // is not left waiting. fd_ is changed only on this thread and can be read here without the
      // lock. The one-second limit makes closing_ looked at again on a silent link.
      pollfd p{fd_, POLLIN, 0};
      ::poll(&p, 1, 1000);
      continue;
    }
    cut.Feed(buf, static_cast<size_t>(n));
    std::uint16_t id;
    std::vector<std::uint8_t> record;
    bool stop = false;
    // One read may bring several frames or only part of one, so all whole frames are handled
    // before the next read.
    while (!stop && cut.Take(&id, &record)) {
      if (!answered) {
        if (id != kMsgLoginAnswer) {
          log_if(true, "cloud link of %s: message %u before the login answer", main_.UserNo, id);
          stop = true;
          break;
        }
        WireLoginAnswer a;
        std::memcpy(&a, record.data(), sizeof a);
        answered = true;
        if (a.Error != 0) {
          log_if(true, "cloud login of %s refused: %d", main_.UserNo, a.Error);
          state_ = kEnding;
          // The handles are gone and the login status is cleared before the refusal is announced.
          EndLink();
          Announce(80, 'N', a.Error, std::string(a.Text, strnlen(a.Text, sizeof a.Text)));
          state_ = kIdle;
          return;
        }
        set_login_status(kLoggedInStatus);
        set_login_ok('Y');
        // Must come before the announcement, so that an order sent from the callback is not
        // refused.
        state_ = kLoggedIn;
        log_text("cloud login accepted");
        Announce(80, 'Y', 0, "");
        continue;
      }
      if (id == kMsgReport) Report(record);
      if (id == kMsgExt1Report) ReportExt1(record);
      if (id == kMsgExt2Report || id == kMsgExt2Child || id == kMsgExt2LogLine) ReportExt2(id, record);
      if (id == kMsgExt1Children && spi() != nullptr) {
        static_assert(sizeof(WireExt1Children) == korvane::kExt1ChildListSize);
        spi()->OnExt1Children(this, record.data(), 0, 'Y');
      }
    }
    if (stop) break;
    // Looked at after the loop, so the good frames ahead of a bad one have been delivered.
    if (cut.failed()) {
      log_if(true, "cloud link of %s dropped: %s", main_.UserNo, cut.reason().c_str());
      break;
    }
  }
  // Read before the next line overwrites it.
  const bool wasLoggedIn = state_.load() == kLoggedIn;
  state_ = kEnding;
  EndLink();
  if (!answered)
    Announce(80, 'N', -1, "cloud link lost before the login answer");
  else if (wasLoggedIn)
    Announce(81, 'N', 0, "");
  log_text("cloud link ended");
  state_ = kIdle;
}

// Returns -1 for a null order, 1 when not logged in or when the write failed, and 0 once the frame
// is written. 0 does not mean accepted: the cloud's answer comes later through Report. The other
// senders follow the same scheme.
int DolveTrade::InsertOrder(korvane::TOrder* order, std::uint32_t orderId) {
  if (order == nullptr) return -1;
  if (state_.load() != kLoggedIn) return 1;
  WireOrder w{};
  w.OrderId = orderId;
  std::memcpy(w.Request, &order->Insert, kRequestBytes);
  return Write(Encode(kMsgInsert, w)) ? 0 : 1;
}

int DolveTrade::ModifyOrder(const korvane::TOrderModify* modify) {
  if (modify == nullptr) return -1;
  if (state_.load() != kLoggedIn) return 1;
  WireOrder w{};
  w.OrderId = static_cast<std::uint32_t>(modify->OrderId);
  std::memcpy(w.Request, &modify->Insert, kRequestBytes);
  return Write(Encode(kMsgModify, w)) ? 0 : 1;
}

int DolveTrade::SendOrderId(std::uint16_t id, std::uint32_t orderId) {
  if (state_.load() != kLoggedIn) return 1;
  return Write(Encode(id, WireOrderId{orderId})) ? 0 : 1;
}

int DolveTrade::CancelOrder(std::uint32_t orderId) { return SendOrderId(kMsgCancel, orderId); }
int DolveTrade::SuspendOrder(std::uint32_t orderId) { return SendOrderId(kMsgSuspend, orderId); }
int DolveTrade::ResumeOrder(std::uint32_t orderId) { return SendOrderId(kMsgResume, orderId); }

int DolveTrade::InsertExt1(korvane::TExt1Record* record, std::uint32_t recordId) {
  if (record == nullptr) return -1;
  if (state_.load() != kLoggedIn) return 1;
  WireExt1 w{};
  w.RecordId = recordId;
  // The size assertion in ReportExt1 also covers this copy: the wire field and the hub's record
  // are equally long.
  std::memcpy(w.Record, record, sizeof w.Record);
  return Write(Encode(kMsgExt1Insert, w)) ? 0 : 1;
}

int DolveTrade::CancelExt1(std::uint32_t recordId) { return SendOrderId(kMsgExt1Cancel, recordId); }

int DolveTrade::InsertExt2(korvane::TExt2Record* record, std::uint32_t recordId) {
  if (record == nullptr) return -1;
  if (state_.load() != kLoggedIn) return 1;
  WireExt2 w{};
  w.RecordId = recordId;
  std::memcpy(w.Record, record, sizeof w.Record);
  return Write(Encode(kMsgExt2Insert, w)) ? 0 : 1;
}

int DolveTrade::ActionExt2(const korvane::TExt2Action* action) {
  if (action == nullptr) return -1;
  if (state_.load() != kLoggedIn) return 1;
  return Write(Encode(kMsgExt2Action, WireExt2Action{action->RecordId, action->Action})) ? 0 : 1;
}

int DolveTrade::Request44(const korvane::TRequest44* request) {
  if (request == nullptr) return -1;
  if (state_.load() != kLoggedIn) return 1;
  WireExt2Log w{};
  // Copies 21 bytes whatever the text's length, so the source field must be at least that long.
  std::memcpy(w.KeyText, request->Text, sizeof w.KeyText);
  w.Value = request->Value;
  return Write(Encode(kMsgExt2Log, w)) ? 0 : 1;
}

// Always refuses; the exchange lets only the first call write the log line.
int DolveTrade::Request38(const void*) {
  // No part of the system sends it: no content to carry.
  if (!loggedRequest38_.exchange(true)) log_text("request 38 is not offered by the cloud session");
  return -1;
}

}  // namespace dolve
