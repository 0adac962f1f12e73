#include "QuoteServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <sstream>

#include "../front/Log.h"
#include "Net.h"
#include "QuoteAccounts.h"
#include "QuoteCipher.h"
#include "HistoryPages.h"
#include "QuoteFeed.h"

#include <korvane/StageStamps.h>
#include <lzo/lzo1x.h>

namespace simquote {
namespace {

constexpr std::size_t kHead = 56;
constexpr std::size_t kMaxPayload = 32768;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void PutU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::string Field(const std::uint8_t* p, std::size_t n) {
  const char* c = reinterpret_cast<const char*>(p);
  return std::string(c, strnlen(c, n));
}

}  // namespace

struct QuoteServers::Session {
  int id = 0;
  int fd = -1;
  bool history = false;
  std::string user;  // a quote session's logged-on user
  IdeaKey fromClient;  // decrypts what the client sends
  IdeaKey toClient;
  std::mutex sendMutex;
};

QuoteServers::QuoteServers(QuoteServerSettings settings) : settings_(std::move(settings)) {}

QuoteServers::~QuoteServers() { Stop(); }

void QuoteServers::Log(const std::string& text) { simfront::Log("quote: " + text); }

bool QuoteServers::Start(int* quotePort, int* historyPort, std::string* error) {
  if (settings_.market != nullptr && !feed_) {
    feed_ = std::make_unique<QuoteFeed>(
        *settings_.market, [this](int id, std::uint16_t command, std::uint16_t count,
                                  const std::vector<std::uint8_t>& body, char lastFlag, bool encrypted) {
          return SendToSession(id, command, count, body, lastFlag, encrypted);
        });
    // A new trading day closes every quote and history link, as the trade
    // fronts close theirs: the clients log on again and load the new day's
    // contracts.
    feed_->SetDayHook([this] { CloseSessions("a new trading day began"); });
    feed_->Start();
  }
  if (settings_.market != nullptr && !pages_) {
    pages_ = std::make_unique<HistoryPages>(*settings_.market, settings_.seed);
    if (feed_) pages_->SetFundFlows(&feed_->Flows());
    pages_->Start();
  }
  listeners_[0] = sim::ListenTcp(settings_.host, settings_.quotePort, quotePort, error);
  if (listeners_[0] < 0) return false;
  listeners_[1] = sim::ListenTcp(settings_.host, settings_.historyPort, historyPort, error);
  if (listeners_[1] < 0) {
    ::close(listeners_[0]);
    listeners_[0] = -1;
    return false;
  }
  threads_.emplace_back([this] { Accept(listeners_[0], false); });
  threads_.emplace_back([this] { Accept(listeners_[1], true); });
  return true;
}

void QuoteServers::Stop() {
  if (stopping_.exchange(true)) return;
  if (feed_) feed_->Stop();  // no market callback after this
  if (pages_) pages_->Stop();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, s] : sessions_) ::shutdown(s->fd, SHUT_RDWR);
  }
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  for (int& fd : listeners_)
    if (fd >= 0) ::close(fd), fd = -1;
}

void QuoteServers::Accept(int listenFd, bool history) {
  std::vector<std::thread> served;
  while (!stopping_) {
    pollfd p{listenFd, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Quotes go out one small packet at a time: none may wait for the
    // previous one's acknowledgement.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto s = std::make_shared<Session>();
    s->fd = fd;
    s->history = history;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      s->id = nextId_++;
      sessions_[s->id] = s;
    }
    served.emplace_back([this, s] { Serve(s); });
  }
  for (std::thread& t : served) t.join();
}

void QuoteServers::Serve(std::shared_ptr<Session> s) {
  const char* name = s->history ? "history" : "quote";
  Log(std::string(name) + " link " + std::to_string(s->id) + " opened");
  std::vector<std::uint8_t> buf;
  std::uint8_t chunk[8192];
  bool alive = true;
  auto heard = std::chrono::steady_clock::now();
  while (alive && !stopping_) {
    pollfd p{s->fd, POLLIN, 0};
    const int r = ::poll(&p, 1, 200);
    if (r == 0) {
      if (settings_.idleDropMs > 0 &&
          std::chrono::steady_clock::now() - heard > std::chrono::milliseconds(settings_.idleDropMs)) {
        Log(std::string(name) + " link " + std::to_string(s->id) + " silent for " +
            std::to_string(settings_.idleDropMs) + " ms, closed");
        break;
      }
      continue;
    }
    if (r < 0) break;
    const ssize_t n = ::recv(s->fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    heard = std::chrono::steady_clock::now();
    buf.insert(buf.end(), chunk, chunk + n);
    std::size_t at = 0;
    while (alive && buf.size() - at >= 4) {
      const std::uint8_t* f = buf.data() + at;
      const std::size_t len = U16(f + 2);
      if (f[0] != 'C' || len > kMaxPayload) {
        Log(std::string(name) + " link " + std::to_string(s->id) + ": malformed frame, closed");
        alive = false;
        break;
      }
      if (buf.size() - at < len + 4) break;
      std::vector<std::uint8_t> payload(f + 4, f + 4 + len);
      at += len + 4;
      bool usable = true;
      if (f[1] == '3') {
        std::vector<std::uint8_t> plain;
        usable = Unpack(payload.data(), payload.size(), &plain);
        payload.swap(plain);
      } else if (f[1] == '4') {
        usable = !s->fromClient.empty();
        if (usable) s->fromClient.Decrypt(payload.data(), payload.size());
      } else if (f[1] != '1') {
        usable = false;
      }
      if (!usable) {
        Log(std::string(name) + " link " + std::to_string(s->id) + ": frame of kind " +
            std::string(1, static_cast<char>(f[1])) + " dropped");
        continue;
      }
      alive = Handle(*s, payload.data(), payload.size());
    }
    buf.erase(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(at));
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    sessions_.erase(s->id);
  }
  if (feed_) feed_->Close(s->id);
  ::close(s->fd);
  Log(std::string(name) + " link " + std::to_string(s->id) + " closed");
}

bool QuoteServers::SendPacket(Session& s, std::uint16_t command, std::int32_t error,
                              const std::vector<std::uint8_t>& body, char lastFlag) {
  std::vector<std::uint8_t> frame(4 + kHead + body.size(), 0);
  frame[0] = 'C';
  frame[1] = '1';
  PutU16(frame.data() + 2, static_cast<std::uint16_t>(kHead + body.size()));
  std::uint8_t* h = frame.data() + 4;
  PutU16(h, 4);
  PutU16(h + 16, command);
  h[26] = static_cast<std::uint8_t>(lastFlag);
  PutU16(h + 27, static_cast<std::uint16_t>(body.size()));  // the body length
  PutU16(h + 29, body.empty() ? 0 : 1);
  PutU32(h + 31, static_cast<std::uint32_t>(error));
  if (!body.empty()) std::memcpy(h + kHead, body.data(), body.size());
  std::lock_guard<std::mutex> lock(s.sendMutex);
  std::size_t sent = 0;
  while (sent < frame.size()) {
    const ssize_t n = ::send(s.fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool QuoteServers::SendHisPacket(Session& s, const HisPacket& packet) {
  if (kHead + packet.body.size() > kMaxPayload) return false;
  std::vector<std::uint8_t> frame(4 + kHead + packet.body.size(), 0);
  frame[0] = 'C';
  frame[1] = '1';
  PutU16(frame.data() + 2, static_cast<std::uint16_t>(kHead + packet.body.size()));
  std::uint8_t* h = frame.data() + 4;
  PutU16(h, 4);
  PutU16(h + 16, packet.command);
  PutU32(h + (packet.requestIdAt == 22 ? 22 : 18), packet.requestId);
  h[26] = static_cast<std::uint8_t>(packet.lastFlag);
  PutU16(h + 27, packet.recordSize);
  PutU16(h + 29, packet.recordCount);
  std::memcpy(h + kHead, packet.body.data(), packet.body.size());
  std::lock_guard<std::mutex> lock(s.sendMutex);
  for (std::size_t sent = 0; sent < frame.size();) {
    const ssize_t n = ::send(s.fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool QuoteServers::Handle(Session& s, const std::uint8_t* p, std::size_t n) {
  if (n < kHead || U16(p) != 4) {
    Log("packet of " + std::to_string(n) + " bytes without a header ignored");
    return true;
  }
  const std::uint16_t command = U16(p + 16);
  const std::uint8_t* body = p + kHead;
  const std::size_t bodyLength = n - kHead;
  if (feed_ && !s.history && feed_->Handle(s.id, command, body, bodyLength, U16(p + 29))) return true;
  if (feed_ && s.history && feed_->HandleHistory(s.id, command)) return true;
  if (pages_ && (command == 2836 || command == 2848 || command == 2880)) {
    std::uint32_t requestId = 0;
    std::memcpy(&requestId, p + 18, 4);
    std::vector<HisPacket> answers;
    const bool ours = s.history ? pages_->Answer(command, requestId, body, bodyLength, &answers)
                                : pages_->AnswerSort(command, requestId, body, bodyLength, &answers);
    if (ours) {
      for (const HisPacket& a : answers)
        if (!SendHisPacket(s, a)) return false;
      return true;
    }
  }
  switch (command) {
    case 0: {
      std::lock_guard<std::mutex> lock(mutex_);
      ++heartbeats_[s.history ? 1 : 0];
      return true;
    }
    case 2: {  // hello: answer with the two session keys
      if (bodyLength < 322) {
        Log("short hello ignored");
        return true;
      }
      const std::string publicKey = Field(body + 17, 301);
      const std::string k1 = RandomKeyText(16), k2 = RandomKeyText(16);
      std::vector<std::uint8_t> answer(408, 0);
      bool garble;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        garble = garble_[s.history ? 1 : 0];
        garble_[s.history ? 1 : 0] = false;
      }
      if (!WrapForClient(publicKey, k1, answer.data() + 1) || !WrapForClient(publicKey, k2, answer.data() + 202)) {
        Log("hello with an unusable public key: no key answer");
        return true;
      }
      if (garble) {
        // A block the client cannot unwrap.
        for (int i = 0; i < 128; ++i) answer[1 + i] ^= 0x5A;
        Log(std::string(s.history ? "history" : "quote") + " key answer garbled");
      }
      PutU16(answer.data() + 405, static_cast<std::uint16_t>(settings_.heartbeatMs));
      s.fromClient = IdeaKey(k1);
      s.toClient = IdeaKey(k2);
      return SendPacket(s, 3, 0, answer);
    }
    case 8:
    case 4: {  // logons
      if (bodyLength < 124) {
        Log("short logon ignored");
        return true;
      }
      const std::string user = command == 8 ? Field(body + 1, 51) : std::string();
      std::int32_t error = 0;
      if (command == 8) {
        int refused = 0;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          auto r = refuseLogin_.find(user);
          if (r == refuseLogin_.end()) r = refuseLogin_.find("*");
          if (r != refuseLogin_.end()) refused = r->second;
        }
        if (refused != 0) {
          error = refused;
        } else if (!user.empty()) {
          std::string password = Field(body + 52, 21);
          for (char& c : password) c = static_cast<char>(static_cast<std::uint8_t>(c) - settings_.passwordOffset);
          const auto check = standin::CheckQuoteAccount(settings_.accountFile, user, password,
                                                        [this](bool, const std::string& line) { Log(line); });
          std::fill(password.begin(), password.end(), '\0');
          if (check != standin::AccountCheck::Accepted) error = 1004;
        }
        Log("quote logon of " + (user.empty() ? std::string("(no user)") : user) +
            (error ? " refused with " + std::to_string(error) : std::string(" accepted")));
        if (error == 0) {
          std::lock_guard<std::mutex> lock(mutex_);
          s.user = user;
        }
      }
      std::vector<std::uint8_t> reply(60, 0);
      std::memcpy(reply.data() + 1, user.data(), std::min<std::size_t>(user.size(), 50));
      std::uint32_t online;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        online = static_cast<std::uint32_t>(sessions_.size());
      }
      PutU32(reply.data() + 56, online);
      return SendPacket(s, command == 8 ? 9 : 5, error, reply);
    }
    case 312:
      return SendPacket(s, 313, 0, std::vector<std::uint8_t>(51, 0));
    case 336:
      return SendPacket(s, 337, 0, std::vector<std::uint8_t>(51, 0));
    case 2992:
      return SendPacket(s, 2993, 0, {});
    case 2976:
      return SendPacket(s, 2977, 0, {});
    case 2816:
      return SendPacket(s, 2817, 0, std::vector<std::uint8_t>(11, 0));
    case 2822:
      return SendPacket(s, 2823, 0, std::vector<std::uint8_t>(21, 0));
    case 2896:
      return SendPacket(s, 2897, 0, std::vector<std::uint8_t>(32, 0));
    default:
      return true;
  }
}

bool QuoteServers::SendToSession(int id, std::uint16_t command, std::uint16_t count,
                                 const std::vector<std::uint8_t>& body, char lastFlag, bool encrypted) {
  std::shared_ptr<Session> s;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sessions_.find(id);
    if (it == sessions_.end()) return false;
    s = it->second;
  }
  std::vector<std::uint8_t> payload(kHead + body.size(), 0);
  PutU16(payload.data(), 4);
  PutU16(payload.data() + 16, command);
  payload[26] = static_cast<std::uint8_t>(lastFlag);
  // Fixed-size records (2978) give their size, variable ones 0, a lone body its length.
  const std::uint16_t fixed = command == 2978 ? 59 : command == 2994 ? 21 : command == 2818 ? 17 : command == 2824 ? 32 : command == 2898 ? 40 : 0;
  PutU16(payload.data() + 27, static_cast<std::uint16_t>(fixed != 0 ? fixed : count > 0 ? 0 : body.size()));
  PutU16(payload.data() + 29, count);
  if (!body.empty()) std::memcpy(payload.data() + kHead, body.data(), body.size());
  char kind = '1';
  if (encrypted && !s->toClient.empty()) {
    static const bool ready = lzo_init() == LZO_E_OK;
    std::vector<std::uint8_t> packed(payload.size() + payload.size() / 16 + 64 + 3);
    thread_local std::vector<std::uint8_t> work(LZO1X_1_MEM_COMPRESS);  // scratch, needs no clearing
    lzo_uint len = packed.size();
    if (ready && lzo1x_1_compress(payload.data(), payload.size(), packed.data(), &len, work.data()) == LZO_E_OK &&
        len <= kMaxPayload) {
      packed.resize(len);
      s->toClient.Encrypt(packed.data(), packed.size());
      payload.swap(packed);
      kind = '5';
    }
  }
  if (payload.size() > kMaxPayload) return false;
  std::vector<std::uint8_t> frame(4 + payload.size());
  frame[0] = 'C';
  frame[1] = static_cast<std::uint8_t>(kind);
  PutU16(frame.data() + 2, static_cast<std::uint16_t>(payload.size()));
  std::memcpy(frame.data() + 4, payload.data(), payload.size());
  std::lock_guard<std::mutex> lock(s->sendMutex);
  if (command == 2563) {
    korvane::stamps::Stamp(korvane::stamps::kSimQuoteSend, static_cast<std::uint64_t>(id));
    std::int64_t none = 0;
    firstQuoteSent_.compare_exchange_strong(
        none, std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                  .count());
  }
  std::size_t sent = 0;
  while (sent < frame.size()) {
    const ssize_t n = ::send(s->fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

void QuoteServers::CloseSessions(const std::string& why) {
  std::vector<std::shared_ptr<Session>> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, s] : sessions_) all.push_back(s);
  }
  for (auto& s : all) ::shutdown(s->fd, SHUT_RDWR);
  if (!all.empty()) Log(std::to_string(all.size()) + " links closed: " + why);
}

std::string QuoteServers::Control(const std::string& line) {
  std::istringstream in(line);
  std::string verb, arg;
  in >> verb;
  auto matches = [&](const Session& s, const std::string& who) { return who == "*" || s.user == who; };
  if (verb == "quote-drop" || verb == "kick") {
    if (!(in >> arg)) return "ERR " + verb + " <user|*>";
    std::vector<std::shared_ptr<Session>> chosen;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto& [id, s] : sessions_) {
        // History links carry no user: a drop takes them with the user's quote links.
        if (verb == "quote-drop" ? (s->history || matches(*s, arg)) : (!s->history && matches(*s, arg)))
          chosen.push_back(s);
      }
    }
    for (auto& s : chosen) {
      if (verb == "kick") SendPacket(*s, 2960, 0, {});
      ::shutdown(s->fd, SHUT_RDWR);
    }
    return "OK " + std::string(verb == "kick" ? "kicked " : "dropped ") + std::to_string(chosen.size());
  }
  if (verb == "quote-refuse-login") {
    if (!(in >> arg)) return "ERR quote-refuse-login <user|*> [error]";
    int error = 1004;
    if (!(in >> error)) error = 1004;
    std::lock_guard<std::mutex> lock(mutex_);
    refuseLogin_[arg] = error;
    return "OK";
  }
  if (verb == "garble-key") {
    if (!(in >> arg) || (arg != "quote" && arg != "history")) return "ERR garble-key <quote|history>";
    std::lock_guard<std::mutex> lock(mutex_);
    garble_[arg == "history" ? 1 : 0] = true;
    return "OK";
  }
  if (verb == "quote-texts") {
    // The user's text list of the next logons (at most 20 characters each).
    if (!feed_) return "ERR quote-texts needs the market";
    std::vector<std::string> texts;
    while (in >> arg) texts.push_back(arg.substr(0, 20));
    feed_->SetUserTexts(std::move(texts));
    return "OK";
  }
  if (verb == "history-bars") {
    // The bars the history link serves for a contract and kind (T, M, D),
    // from a stamp on (YYYYMMDDhhmmssmmm, 0 all): how many, then the newest
    // `count` of them, newest first, each "<stamp>:<open>/<high>/<low>/<close>".
    std::string code, kind;
    int count = 0;
    std::uint64_t from = 0;
    if (!pages_ || !(in >> code >> kind >> count) || kind.size() != 1 || count < 0)
      return "ERR history-bars <code> <T|M|D> <count> [<from stamp>]";
    if (!(in >> from)) from = 0;
    const std::vector<HisBar> bars = pages_->Bars(code, kind[0], from, 0, 0);
    std::ostringstream out;
    out.precision(15);
    out << "OK " << bars.size();
    for (std::size_t i = 0; i < bars.size() && i < std::size_t(count); ++i)
      out << (i == 0 ? " " : ",") << bars[i].stamp << ":" << bars[i].open << "/" << bars[i].high << "/" << bars[i].low
          << "/" << bars[i].close;
    return out.str();
  }
  if (verb == "heartbeats") {
    std::lock_guard<std::mutex> lock(mutex_);
    return "OK quote=" + std::to_string(heartbeats_[0]) + " history=" + std::to_string(heartbeats_[1]);
  }
  if (verb == "quote-sent") return "OK " + std::to_string(firstQuoteSent_.exchange(0));
  return std::string();
}

}  // namespace simquote
