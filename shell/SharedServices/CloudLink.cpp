/*
 * One thread connects, logs in, reads frames until the link ends, then waits and starts over.
 * Requests come from the owner's threads: each gets a number, is framed and is written under
 * ioLock_, which the reading side takes too, since one TLS connection must not be read and written
 * at the same time. The first answer on a link belongs to the login and decides whether requests
 * are let through. Later answers go to the owner by request number, so a number returned to a
 * caller means written, not accepted.
 */
#include "CloudLink.h"

#include <openssl/ssl.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <exception>

namespace standin {

namespace {

// The cloud's wire (sim/README.md, "Order cloud"): u32 length, u16 id, the record.
constexpr std::uint16_t kServiceLogin = 100;   // key[65]
constexpr std::uint16_t kServiceAnswer = 101;  // u32 request, i32 code, text[201]
constexpr std::uint16_t kServerStop = 102;     // u32 request, the 165-byte record
constexpr std::uint16_t kConditionOrder = 103; // u32 request, the 325-byte order, its 72-byte stop part
constexpr std::uint16_t kSpreadOrder = 104;    // u32 request, the 1,424-byte spread order record
constexpr std::uint16_t kSpreadAction = 105;   // u32 request, u32 id, action, f64 price, u32 quantity
constexpr std::uint16_t kSpreadState = 106;    // the record as the cloud holds it
constexpr std::uint16_t kSpreadLeg = 107;      // u32 id, the leg (0-3), the leg order's number[21]
constexpr std::size_t kSpreadLegBytes = 4 + 1 + 21;
constexpr std::size_t kOrderBytes = 325;
constexpr std::size_t kStopPartBytes = 72;
constexpr std::size_t kKeyBytes = 65;
// With the two id bytes an answer's length field is 211, and the whole frame takes 215 bytes.
constexpr std::size_t kAnswerBytes = 4 + 4 + 201;
constexpr int kIoMs = 5000;
// Also the pause after a link that was up and got lost, not just after a failed connect.
constexpr auto kRetry = std::chrono::seconds(2);

}  // namespace

CloudLink::CloudLink(std::string host, int port, std::string key, LogFn log, AnswerFn answer)
    : host_(std::move(host)), port_(port), key_(std::move(key)), log_(std::move(log)), answer_(std::move(answer)) {}

CloudLink::~CloudLink() {
  Stop();
  // Wiped only after Stop has joined the thread, which reads the key at each login. A plain memset
  // could be optimised away just before the string is freed.
  explicit_bzero(key_.data(), key_.size());
}

void CloudLink::Start() {
  if (host_.empty() || port_ <= 0 || key_.empty()) {
    log_("cloud service link off: no [Cloud] Address, Port and ServiceKey");
    return;
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void CloudLink::Stop() {
  // Nothing sets this back to false, so a stopped link stays stopped: a thread started later would
  // end at once.
  stopping_ = true;
  {
    std::lock_guard<std::mutex> g(ioLock_);
    // Shut down rather than closed: this wakes the link thread from its poll, while the descriptor
    // stays valid until that thread closes it itself.
    if (link_.fd >= 0) ::shutdown(link_.fd, SHUT_RDWR);
  }
  {
    // The link thread holds this lock from testing stopping_ until it sleeps, so the notification
    // cannot fall in between and be missed.
    std::lock_guard<std::mutex> g(waitLock_);
    wait_.notify_all();
  }
  // Stop must not be called from one of the callbacks that run on the link's thread, as a thread
  // cannot join itself.
  if (thread_.joinable()) thread_.join();
}

void CloudLink::Run() {
  while (!stopping_.load()) {
    Session();
    std::unique_lock<std::mutex> g(waitLock_);
    wait_.wait_for(g, kRetry, [&] { return stopping_.load(); });
  }
}

bool CloudLink::WriteFrame(std::uint16_t id, const std::vector<std::uint8_t>& record) {
  std::vector<std::uint8_t> frame(6 + record.size());
  // The length is little-endian and counts the id and the record but not itself. A spread action
  // has a record of 4 + 17 = 21 bytes, so its length is 23 and the frame takes 27 bytes.
  const std::uint32_t length = static_cast<std::uint32_t>(2 + record.size());
  for (int i = 0; i < 4; ++i) frame[i] = static_cast<std::uint8_t>(length >> (8 * i));
  frame[4] = static_cast<std::uint8_t>(id);
  frame[5] = static_cast<std::uint8_t>(id >> 8);
  std::memcpy(frame.data() + 6, record.data(), record.size());
  // Held for the whole frame, so that frames of different threads do not mix on the wire.
  std::lock_guard<std::mutex> g(ioLock_);
  const bool ok = link_.ssl != nullptr && cloudtls::WriteAll(link_, frame.data(), frame.size(), kIoMs);
  // The login frame contains the service key, so no copy is left in freed memory.
  explicit_bzero(frame.data(), frame.size());
  return ok;
}

bool CloudLink::Session() {
  cloudtls::Connection c;
  bool unchecked = false;
  std::string error;
  if (!cloudtls::Connect(host_, port_, kIoMs, stopping_, &c, &unchecked, &error)) {
    // Once per outage: the link is tried again every few seconds.
    if (!failing_) log_("cloud service link: " + error + " (tried again every 2 s)");
    failing_ = true;
    return false;
  }
  if (unchecked) log_("cloud service link encrypted but its certificate unchecked: SIMFRONT_CA_FILE is not set");
  {
    std::lock_guard<std::mutex> g(ioLock_);
    link_ = c;
  }
  std::vector<std::uint8_t> login(kKeyBytes, 0);
  // At most 64 bytes are copied into the zeroed record, so the key field always ends in a zero.
  std::memcpy(login.data(), key_.data(), std::min(key_.size(), kKeyBytes - 1));
  bool ok = WriteFrame(kServiceLogin, login);
  explicit_bzero(login.data(), login.size());
  // TLS delivers a stream, not messages: a read may end in the middle of a frame or bring several.
  // What is left over waits here for the next read.
  std::vector<std::uint8_t> pending;
  std::uint8_t buf[4096];
  bool answered = false;
  while (ok && !stopping_.load()) {
    int n = 0;
    {
      std::lock_guard<std::mutex> g(ioLock_);
      // Read before polling, because bytes that TLS has already taken from the socket would not
      // wake a poll.
      n = SSL_read(link_.ssl, buf, sizeof buf);
      if (n <= 0) {
        const int e = SSL_get_error(link_.ssl, n);
        if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) break;
        n = 0;
      }
    }
    if (n == 0) {
      // Waits without ioLock_, so that requests can be written meanwhile. The 500 ms limit lets
      // the loop look at stopping_ even when nothing arrives.
      pollfd p{c.fd, POLLIN, 0};
      ::poll(&p, 1, 500);
      continue;
    }
    pending.insert(pending.end(), buf, buf + n);
    // Whole frames; answers and spread order states come, each of its fixed size.
    while (ok && pending.size() >= 6) {
      std::uint32_t length = 0;
      for (int i = 0; i < 4; ++i) length |= static_cast<std::uint32_t>(pending[i]) << (8 * i);
      const std::uint16_t id = static_cast<std::uint16_t>(pending[4] | (pending[5] << 8));
      const bool state = id == kSpreadState && length == 2 + sizeof(korvane::TSpreadOrderRecord);
      const bool leg = id == kSpreadLeg && length == 2 + kSpreadLegBytes;
      // Checked as soon as the header is there, before the body is awaited: a wrong length cannot
      // make `pending` grow without end, and the fixed offsets read below lie within the frame.
      if (!state && !leg && (id != kServiceAnswer || length != 2 + kAnswerBytes)) {
        log_("cloud service link dropped: message " + std::to_string(id) + " of " + std::to_string(length) + " bytes");
        ok = false;
        break;
      }
      if (pending.size() < 4 + length) break;
      const std::uint8_t* r = pending.data() + 6;
      if (leg) {
        std::uint32_t spread;
        std::memcpy(&spread, r, 4);
        const int which = r[4];
        const char* number = reinterpret_cast<const char*>(r + 5);
        // The number may fill all 21 bytes without a terminating zero, so its length is bounded.
        const std::string orderNumber(number, strnlen(number, 21));
        // `r` points into `pending`, so everything needed is copied out before the frame is
        // erased.
        pending.erase(pending.begin(), pending.begin() + 4 + length);
        if (which < 4 && legOrder_) legOrder_(spread, which, orderNumber);
        continue;
      }
      if (state) {
        korvane::TSpreadOrderRecord record;
        std::memcpy(&record, r, sizeof record);
        pending.erase(pending.begin(), pending.begin() + 4 + length);
        // One state at a time: a fault in taking it loses that state, not the link.
        try {
          if (spread_) spread_(record);
        } catch (const std::exception& e) {
          log_(std::string("cloud spread order state not taken: ") + e.what());
        }
        continue;
      }
      std::uint32_t request;
      std::int32_t code;
      std::memcpy(&request, r, 4);
      std::memcpy(&code, r + 4, 4);
      const char* text = reinterpret_cast<const char*>(r + 8);
      const std::string message(text, strnlen(text, 201));
      pending.erase(pending.begin(), pending.begin() + 4 + length);
      // The request number of the login's answer is not looked at; being first is what marks it.
      // Spread states and legs may come before it, as they are handled above.
      if (!answered) {
        answered = true;
        if (code != 0) {
          if (!failing_) log_("cloud service link refused: " + std::to_string(code));
          failing_ = true;
          ok = false;
          break;
        }
        // Set before listed_ is called, so that the owner can already send requests from that
        // callback.
        up_ = true;
        failing_ = false;
        log_("cloud service link up");
        try {
          if (listed_) listed_();
        } catch (const std::exception& e) {
          log_(std::string("cloud spread orders not handed over: ") + e.what());
        }
        continue;
      }
      if (code != 0) log_("cloud refused service request " + std::to_string(request) + ": " + std::to_string(code));
      if (answer_) answer_(request, code, message);
    }
  }
  // Cleared before the connection closes, so that new requests are turned away first.
  const bool was = up_.exchange(false);
  {
    std::lock_guard<std::mutex> g(ioLock_);
    link_.Close();
  }
  if (was) log_("cloud service link lost");
  return was;
}

std::uint32_t CloudLink::Request(std::uint16_t id, const void* body, std::size_t size, const void* more,
                                 std::size_t moreSize, const char* what) {
  if (!up_.load()) {
    log_(std::string(what) + " not handed to the cloud: the service link is down");
    return 0;
  }
  // Numbers start at 1, which leaves 0 to mean failure. The link thread may report the answer
  // before this call has returned the number to its caller.
  const std::uint32_t request = nextRequest_++;
  std::vector<std::uint8_t> record(4 + size + moreSize);
  std::memcpy(record.data(), &request, 4);
  std::memcpy(record.data() + 4, body, size);
  // Requests with one part pass a null `more`, which memcpy must not be given.
  if (moreSize > 0) std::memcpy(record.data() + 4 + size, more, moreSize);
  // The link can still fall after the check of up_, so the write's own result counts too.
  if (!WriteFrame(id, record)) {
    log_(std::string(what) + " not handed to the cloud: the write failed");
    return 0;
  }
  return request;
}

std::uint32_t CloudLink::ServerStop(const korvane::ServerStopReq& stop) {
  return Request(kServerStop, &stop, sizeof stop, nullptr, 0, "server stop");
}

std::uint32_t CloudLink::ConditionOrder(const void* order325, const void* stops72) {
  if (order325 == nullptr || stops72 == nullptr) return 0;
  return Request(kConditionOrder, order325, kOrderBytes, stops72, kStopPartBytes, "condition order");
}

std::uint32_t CloudLink::SpreadOrder(const korvane::TSpreadOrderRecord& record) {
  return Request(kSpreadOrder, &record, sizeof record, nullptr, 0, "spread order");
}

std::uint32_t CloudLink::SpreadAction(std::uint32_t id, char action, double price, std::uint32_t quantity) {
  // Packed by hand to 17 bytes, with the price at offset 5 and the quantity at 13; a struct would
  // get padding before the double.
  std::uint8_t body[4 + 1 + 8 + 4];
  std::memcpy(body, &id, 4);
  body[4] = static_cast<std::uint8_t>(action);
  std::memcpy(body + 5, &price, 8);
  std::memcpy(body + 13, &quantity, 4);
  return Request(kSpreadAction, body, sizeof body, nullptr, 0, "spread order action");
}

}  // namespace standin
