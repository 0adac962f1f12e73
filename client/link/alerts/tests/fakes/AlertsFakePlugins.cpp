// Server plug-ins for the alerts part's end-to-end tests, one per macro
// ALERTS_FAKE_<Name>:
// - PriceWatch keeps the alerts it is given (by the contract text at byte 0;
//   "BAD" is refused) and a list of alert messages. WatchContract fires the
//   contract: the reference price (5A21), the alert itself when there is one,
//   and a message. AddRadarContracts, SetRadarParams and StopRadar answer
//   with radar results and states.
// - SharedServices answers each request with the notice the client expects
//   for it and echoes what it was given, so the test sees both directions.
// Callbacks run on the caller's thread before the operation returns.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/PluginApi.h>

#include "AlertsFakeStubs.h"

namespace {

using namespace korvane;

[[maybe_unused]] std::string Narrow(const void* text, std::size_t size) {
  const char* p = static_cast<const char*>(text);
  return std::string(p, strnlen(p, size));
}

[[maybe_unused]] void Put(std::uint8_t* record, std::size_t offset, std::size_t size, const std::string& text) {
  std::memcpy(record + offset, text.data(), std::min(text.size(), size - 1));
}

#if defined(ALERTS_FAKE_PriceWatch)

constexpr std::size_t kMessageSize = 1206;
constexpr std::size_t kUnits = 201;

void PutWide(std::uint8_t* record, std::size_t unitOffset, const std::u16string& text) {
  const std::size_t n = std::min(text.size(), kUnits - 1);
  std::memcpy(record + unitOffset * 2, text.data(), n * 2);
}

std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// UTF-16 text of at most `units` units starting at p.
std::u16string WideAt(const std::uint8_t* p, std::size_t units) {
  std::u16string out;
  for (std::size_t i = 0; i < units; ++i) {
    char16_t c;
    std::memcpy(&c, p + 2 * i, 2);
    if (c == 0) break;
    out.push_back(c);
  }
  return out;
}

class Api : public stubs::IPriceAlertApiStub {
 public:
  bool RegisterSpi(IPriceAlertSpi* spi) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (spi == nullptr || spi_ != nullptr) return false;
    spi_ = spi;
    return true;
  }
  bool UnregisterSpi(IPriceAlertSpi* spi) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (spi_ != spi) return false;
    spi_ = nullptr;
    return true;
  }

  std::uint8_t AddAlert(const void* alert) override {
    const std::string key = Narrow(alert, 101);
    if (key == "BAD") return 0;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto& record = alerts_[key];
    record.assign(static_cast<const std::uint8_t*>(alert), static_cast<const std::uint8_t*>(alert) + kPriceAlertSize);
    return 1;
  }
  std::uint8_t DeleteAlert(const char* key) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return alerts_.erase(Narrow(key, 101)) == 1 ? 1 : 0;
  }
  std::int32_t GetAlertCount() override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return static_cast<std::int32_t>(alerts_.size());
  }
  // From index, or after it when skip is set and index is not 0.
  std::int32_t GetAlerts(std::uint32_t index, void* out, std::int32_t max, std::uint8_t skip) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const std::size_t first = skip != 0 && index != 0 ? index + 1 : index;
    std::int32_t n = 0;
    std::size_t i = 0;
    for (auto it = alerts_.begin(); it != alerts_.end() && n < max; ++it, ++i) {
      if (i < first) continue;
      std::memcpy(static_cast<std::uint8_t*>(out) + std::size_t(n) * kPriceAlertSize, it->second.data(),
                  kPriceAlertSize);
      ++n;
    }
    return n;
  }

  // Fires the contract: its reference price, its alert, one message.
  bool WatchContract(const char* contract) override {
    const std::string code = Narrow(contract, 101);
    std::uint8_t quote[109] = {};
    Put(quote, 0, 101, code);
    const double price = 80000.5;
    std::memcpy(quote + 101, &price, 8);
    std::vector<std::uint8_t> alert;
    std::vector<std::uint8_t> message(kMessageSize, 0);
    PutWide(message.data(), 0, Wide(code + " 1"));
    PutWide(message.data(), kUnits, u"最新价 >= 80000");
    PutWide(message.data(), 2 * kUnits, u"09:30:01");
    IPriceAlertSpi* spi;
    {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      auto it = alerts_.find(code);
      if (it != alerts_.end()) alert = it->second;
      messages_.push_back(message);
      spi = spi_;
    }
    if (spi == nullptr) return false;
    spi->OnNotice5A21(quote);
    if (!alert.empty()) spi->OnPriceAlert(alert.data());
    spi->OnMarketRadar(message.data());
    return true;
  }

  std::int32_t AddRadarContracts(const void* body) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto* codes = static_cast<const std::uint8_t*>(body) + 42;
    for (int i = 0; i < 50; ++i) {
      const std::string code = Narrow(codes + 101 * i, 101);
      if (code.empty()) break;
      radarCodes_.push_back(code);
    }
    return 0;
  }
  // Starts the radar: its state, then one hit per watched code.
  std::int32_t SetRadarParams(const void* body) override {
    std::vector<std::string> codes;
    IPriceAlertSpi* spi;
    {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      std::memcpy(params_, body, sizeof params_);
      codes = radarCodes_;
      spi = spi_;
    }
    if (spi == nullptr) return 0;
    spi->OnNotice5A1C(State(0, "雷达已启动").data());
    for (const std::string& code : codes) {
      std::uint8_t hit[353] = {};
      std::memcpy(hit, params_, 42);
      Put(hit, 42, 101, code);
      const std::int64_t time = 93001;
      std::memcpy(hit + 143, &time, 8);
      Put(hit, 151, 201, "急速拉升");
      hit[352] = 'B';
      spi->OnNotice5A1B(hit);
    }
    return 0;
  }
  std::int32_t StopRadar() override {
    IPriceAlertSpi* spi;
    {
      std::lock_guard<std::recursive_mutex> lock(mutex_);
      radarCodes_.clear();
      spi = spi_;
    }
    if (spi != nullptr) spi->OnNotice5A1C(State(1, "雷达已停止").data());
    return 0;
  }

  // Messages: the key is the first text of the record; paging uses the
  // UTF-16 text at byte 12 of the 846 bytes ServiceHost reads.
  std::uint8_t RemoveRadar(const void* record) override {
    const std::u16string key = WideAt(static_cast<const std::uint8_t*>(record), kUnits);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (key.empty()) {
      messages_.clear();
      return 1;
    }
    const auto before = messages_.size();
    std::erase_if(messages_, [&](const std::vector<std::uint8_t>& m) { return WideAt(m.data(), kUnits) == key; });
    return messages_.size() != before ? 1 : 0;
  }
  std::int32_t GetRadarCount() override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return static_cast<std::int32_t>(messages_.size());
  }
  std::int32_t GetRadars(const char16_t* key, void* out, std::int32_t max, std::uint8_t skip) override {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::size_t first = 0;
    if (key != nullptr) {
      const std::u16string k(key);
      first = messages_.size();
      for (std::size_t i = 0; i < messages_.size(); ++i)
        if (WideAt(messages_[i].data() + 12, (kRadarRecordSize - 12) / 2) == k) {
          first = skip != 0 ? i + 1 : i;
          break;
        }
    }
    std::int32_t n = 0;
    for (std::size_t i = first; i < messages_.size() && n < max; ++i, ++n)
      std::memcpy(static_cast<std::uint8_t*>(out) + std::size_t(n) * kRadarRecordSize, messages_[i].data(),
                  kRadarRecordSize);
    return n;
  }

 private:
  std::vector<std::uint8_t> State(std::int32_t state, const std::string& text) {
    std::vector<std::uint8_t> record(226, 0);
    std::memcpy(record.data(), params_, 21);
    std::memcpy(record.data() + 21, &state, 4);
    Put(record.data(), 25, 201, text);
    return record;
  }

  std::recursive_mutex mutex_;  // guards everything below
  IPriceAlertSpi* spi_ = nullptr;
  std::map<std::string, std::vector<std::uint8_t>> alerts_;
  std::vector<std::vector<std::uint8_t>> messages_;
  std::vector<std::string> radarCodes_;
  std::uint8_t params_[kRadarParamsSize] = {};
};

#elif defined(ALERTS_FAKE_SharedServices)

class Api : public stubs::ISharedServicesStub {
 public:
  bool RegisterInteract(void* callback, int category) override {
    if (category == kInteractUINotice) notice_ = static_cast<ICommonUINotice*>(callback);
    return true;
  }
  bool UnregisterInteract(void* callback, int category) override {
    if (category == kInteractUINotice && notice_ == callback) notice_ = nullptr;
    return true;
  }

  std::int32_t Op6500(const char* a, const char* b, const char* c, std::uint8_t flag) override {
    return Echo6502("6500", a, b, c, flag);
  }
  std::int32_t Op6503() override { return Echo6502("6503", "", "", "", 0); }
  std::int32_t Op6510(const void* body) override {
    std::uint8_t record[146] = {};
    Put(record, 0, 21, "6510");
    Put(record, 21, 101, Narrow(body, 101));
    if (notice_) notice_->OnNotice6512(record);
    return 0;
  }
  std::int32_t Op6513() override { return Echo6502("6513", "", "", "", 0); }
  std::int32_t Op6520(const char* a, const char* b, const char* c, std::uint8_t x, std::uint8_t y) override {
    std::uint8_t record[170] = {};
    Put(record, 0, 21, a);
    Put(record, 21, 21, b);
    Put(record, 42, 101, c);
    record[143] = x;
    record[144] = y;
    if (notice_) notice_->OnNotice6522(record);
    return 0;
  }
  std::int32_t Op6523() override { return Echo6502("6523", "", "", "", 0); }
  // A position watch: the 739-byte record carries the tag, user, sign,
  // contract, hedge flag and the flags it was started with.
  std::int32_t Op6530(const char* a, const char* b, const char* c, const char* d, std::uint8_t x,
                      std::int32_t flags) override {
    std::uint8_t record[739] = {};
    Put(record, 0, 21, a);
    Put(record, 21, 21, b);
    Put(record, 42, 21, c);
    Put(record, 63, 101, d);
    record[164] = x;
    std::memcpy(record + 165, &flags, 4);
    if (notice_) notice_->OnNotice6532(record);
    return 0;
  }
  std::int32_t Op6533(const void* body) override { return Echo6502("6533", Narrow(body, 21).c_str(), "", "", 0); }
  std::int32_t Op6540(const char* a, const char* b, const char* c, std::int32_t n) override {
    std::uint8_t record[182] = {};
    Put(record, 0, 21, a);
    Put(record, 21, 21, b);
    Put(record, 42, 101, c);
    std::memcpy(record + 143, &n, 4);
    if (notice_) notice_->OnNotice6542(record, nullptr);
    return 0;
  }
  std::int32_t Op6543(const char* text, std::int32_t n) override {
    std::uint8_t record[125] = {};
    Put(record, 0, 101, text);
    std::memcpy(record + 101, &n, 4);
    if (notice_) notice_->OnNotice6542(nullptr, record);
    return 0;
  }
  // A message notice whose text names the value.
  std::int32_t Op6550(std::int32_t value) override {
    const std::string text = "消息 " + std::to_string(value);
#pragma pack(push, 1)
    struct {
      std::int32_t kind;
      char time[21];
      std::int32_t level;
      std::int32_t length;
      const char* text;
    } notice{};
#pragma pack(pop)
    notice.kind = 0x10;
    std::strcpy(notice.time, "2026-01-02 09:30:00");
    notice.length = static_cast<std::int32_t>(text.size());
    notice.text = text.c_str();
    if (notice_) notice_->OnNotice6554(&notice);
    return 0;
  }
  std::int32_t Op6570() override { return Echo6574("6570"); }
  std::int32_t Op6572() override { return Echo6574("6572"); }
  std::int32_t Op6800(std::int32_t a, const void* bytes16, std::int32_t b) override {
    std::uint8_t record[146] = {};
    Put(record, 0, 21, "6800");
    std::memcpy(record + 21, &a, 4);
    std::memcpy(record + 25, bytes16, 16);
    std::memcpy(record + 41, &b, 4);
    if (notice_) notice_->OnNotice6512(record);
    return 0;
  }
  std::int32_t Op6802(std::int32_t, std::int32_t kind, const void* body) override {
    const auto* p = static_cast<const std::uint8_t*>(body);
    return Echo6502(("6802/" + std::to_string(kind)).c_str(), Narrow(p, 21).c_str(), Narrow(p + 21, 21).c_str(),
                    Narrow(p + 43, 101).c_str(), p[42]);
  }

 private:
  std::int32_t Echo6502(const char* op, const char* a, const char* b, const char* c, std::uint8_t flag) {
    std::uint8_t record[237] = {};
    Put(record, 0, 21, op);
    Put(record, 21, 21, a);
    Put(record, 42, 21, b);
    Put(record, 63, 101, c);
    record[164] = flag;
    if (notice_) notice_->OnNotice6502(record);
    return 0;
  }
  std::int32_t Echo6574(const char* op) {
    std::uint8_t record[195] = {};
    Put(record, 0, 21, op);
    if (notice_) notice_->OnNotice6574(record);
    return 0;
  }

  ICommonUINotice* notice_ = nullptr;
};

#else
#error "ALERTS_FAKE_<Name> selects the plug-in"
#endif

Api gApi;

}  // namespace

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return &gApi; }

KORVANE_EXPORT void FreePluginApi(void*) {}

KORVANE_EXPORT int OnPluginFree() { return 0; }
