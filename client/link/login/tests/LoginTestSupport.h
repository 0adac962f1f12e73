// What the login part's tests share: a subscriber of the two trade
// categories that records each call as a line (and copies the records it
// is given), builders of the server's login, user and list records, and a
// link whose frames are delivered straight into its frame intake.
#pragma once
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/ClientLinkApi.h>
#include <korvane/PipeRecords.h>

#include "DataManager.h"
#include "LinkTestSupport.h"

namespace clientlink::logintest {

using test::Bytes;

inline std::string At(const void* record, std::size_t offset, std::size_t size) {
  const char* text = static_cast<const char*>(record) + offset;
  return std::string(text, strnlen(text, size));
}

inline std::int32_t I32At(const void* record, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, static_cast<const char*>(record) + offset, 4);
  return value;
}

template <std::size_t N>
void Put(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  std::strncpy(field, text, N - 1);
}

// Records what the trade categories are told, one line per call:
// "notice <user> <state> <error>", "userinfo", "error <user> <code>",
// "password <user> <error>", "bill <length> <text>", "event <kind>",
// "balance", "transfer <count> <sequence>", "vcode", "qrcode",
// "login <user> <state>", "users <user> <sign>", "money <sign> <currency>"
// (each funds record of an answer or push).
class TradeRecorder : public korvane::IClientTradeSpi, public korvane::ISwtTradeSpi {
 public:
  void OnLoginStateNotice(const korvane::TLoginInfo* login) override {
    Add("notice " + At(login, 0, 21) + " " + std::to_string(login->LoginState) + " " +
        std::to_string(I32At(login, 209)));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      noticed_.push_back(login);
    }
    if (onNotice) onNotice(*login);
  }
  // Run inside each login-state notice, after it is recorded (on the
  // thread that delivers it).
  std::function<void(const korvane::TLoginInfo&)> onNotice;
  void OnUserInfoUpdate() override { Add("userinfo"); }
  void OnError(const void* body) override { Add("error " + At(body, 0, 21) + " " + std::to_string(I32At(body, 64))); }
  void OnChangePassword(const void* body) override {
    Add("password " + At(body, 0, 21) + " " + std::to_string(I32At(body, 43)));
  }
  void OnBills(const void* bill) override {
    const std::int32_t length = I32At(bill, 55);
    Add("bill " + std::to_string(length) + " " + std::string(static_cast<const char*>(bill) + 59, length));
  }
  void OnBankBalance(const void*) override { Add("balance"); }
  void OnBankTransfer(const void*, std::uint16_t count, std::uint32_t sequence) override {
    Add("transfer " + std::to_string(count) + " " + std::to_string(sequence));
  }
  void OnVerificationCode(const void*) override { Add("vcode"); }
  void OnQRCode(const void*) override { Add("qrcode"); }
  void OnTradeEvent(std::uint8_t kind, const void*) override { Add("event " + std::to_string(kind)); }

  void OnLogin(const korvane::TLoginInfo* login) override {
    Add("login " + At(login, 0, 21) + " " + std::to_string(login->LoginState));
  }
  void OnUserInfo(const char* user, const char* sign) override {
    Add("users " + std::string(user) + " " + std::string(sign));
  }
  void OnMoney(const void* records, std::uint16_t count, std::uint32_t, bool) override {
    for (std::uint16_t i = 0; i < count; ++i) {
      const auto* money = static_cast<const korvane::TMoneyData*>(records) + i;
      Add("money " + At(money->Sign, 0, 21) + " " + At(money->CurrencyNo, 0, 21));
    }
  }

  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  std::vector<const korvane::TLoginInfo*> Noticed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return noticed_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
    noticed_.clear();
  }
  // Waits until `call` has been recorded `count` times; no sleeping.
  bool WaitFor(const std::string& call, int count = 1, int timeoutMs = test::kWaitMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return std::count(calls_.begin(), calls_.end(), call) >= count; });
  }

  void Subscribe(korvane::IClientLink& link) {
    link.RegisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(this));
    link.RegisterSpi(korvane::kSpiSwtTrade, static_cast<korvane::ISwtTradeSpi*>(this));
  }

 private:
  void Add(std::string call) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      calls_.push_back(std::move(call));
    }
    changed_.notify_all();
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> calls_;
  std::vector<const korvane::TLoginInfo*> noticed_;
};

inline korvane::TLoginInfo LoginRecord(const char* user, const char* sign, std::uint8_t state, bool ready,
                                       std::int32_t error = 0) {
  korvane::TLoginInfo l{};
  Put(l.UserNo, user);
  Put(l.Sign, sign);
  Put(l.TradeApi, "CtpGateway");
  l.LoginState = state;
  l.IsReady = ready ? 1 : 0;
  std::memcpy(reinterpret_cast<char*>(&l) + 209, &error, 4);
  return l;
}

template <class T>
Bytes Records(const std::vector<T>& records) {
  Bytes body;
  for (const T& r : records) {
    const Bytes b = test::RecordBytes(r);
    body.insert(body.end(), b.begin(), b.end());
  }
  return body;
}

// A frame of records on the trade pipe.
template <class T>
Bytes TradeFrame(std::uint16_t id, const std::vector<T>& records, std::uint8_t more = 0, std::uint32_t sequence = 0) {
  return test::MakeFrame({.kind = 'T', .id = id, .sequence = sequence, .more = more,
                          .recordSize = static_cast<std::uint16_t>(sizeof(T)),
                          .recordCount = static_cast<std::uint16_t>(records.size()), .body = Records(records)});
}

// Raw records of the lists and users, built from texts at their offsets.
inline Bytes TextRecord(std::size_t size, std::initializer_list<std::pair<std::size_t, const char*>> texts) {
  Bytes r(size, 0);
  for (const auto& [offset, text] : texts) std::memcpy(r.data() + offset, text, std::strlen(text));
  return r;
}

inline Bytes RawFrame(std::uint16_t id, std::size_t recordSize, const std::vector<Bytes>& records,
                      std::uint8_t more = 0) {
  Bytes body;
  for (const Bytes& r : records) body.insert(body.end(), r.begin(), r.end());
  return test::MakeFrame({.kind = 'T', .id = id, .more = more, .recordSize = static_cast<std::uint16_t>(recordSize),
                          .recordCount = static_cast<std::uint16_t>(records.size()), .body = body});
}

inline Bytes UserInfo(const char* user, const char* sign, const char* loginUser, const char* name) {
  return TextRecord(104, {{0, user}, {21, sign}, {42, loginUser}, {63, name}});
}

// A link in a private installation whose trade subscriber records; frames
// are handed to its intake as a reply-pipe reader would.
class LinkFixture {
 public:
  LinkFixture() {
    link = std::make_unique<TDataManagerApi>(TLinkOptions{.clientFolder = install.root});
    recorder.Subscribe(*link);
  }
  // Into the intake as reply pipe `pipe` gives it (4: the trade notices; 5:
  // the trade answers).
  void Deliver(const Bytes& frame, std::uint32_t pipe = 4) {
    const int taken = link->Core().OnRecvData(frame.data(), static_cast<std::uint32_t>(frame.size()), pipe, 0);
    if (taken != static_cast<int>(frame.size())) throw std::runtime_error("frame not taken");
  }
  std::string Log() const { return test::DataLogText(install.root); }

  test::TempInstall install;
  TradeRecorder recorder;
  std::unique_ptr<TDataManagerApi> link;
};

}  // namespace clientlink::logintest
