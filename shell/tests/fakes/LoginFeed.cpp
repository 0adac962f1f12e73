// A MarketFeed for the stand-ins' tests: a quote source without a quote
// server of its own, which checks a quote login with the access plug-in
// that ServiceHost hands it (SetAccessApi) and answers OnLogin with 0 when
// the account is accepted and kLoginRefused when not, and which serves one
// scripted quote (SHELL_FAKE_QUOTE "contract;last;bid;ask", or several
// such separated by spaces, each with the previous settlement as an
// optional fifth value) as its snapshot. When SHELL_FAKE_QUOTE_FILE names a
// path, each file a test writes (or renames) into its folder under a name
// that begins with the path's name holds a script of the same form: in the
// order they come, the quotes change to each and the subscribers of its
// contracts hear OnQuote, from the fake's own thread, as they hear
// MarketFeed's reader. It knows one option series, DCE|O|M|2309 on
// DCE|F|M|2309 (American, 30 days to expiry, multiplier 10), and its
// contracts C3000 and P3000. Everything else is the stub's nothing.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <korvane/AccessGatewayApi.h>
#include <korvane/PluginApi.h>

#include "ShellFakeStubs.h"

namespace {

constexpr std::int32_t kLoginRefused = 10010;

// The script's quotes, "contract;last;bid;ask[;presettle]" each, separated by spaces.
std::vector<std::string> ScriptedQuotes(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// The script's quote of `key` as a snapshot; false when it has none.
bool ScriptedSnapshot(const std::string& text, const char* key, korvane::TQuoteSnapshot* out) {
  for (const std::string& quote : ScriptedQuotes(text)) {
    const size_t semi = quote.find(';');
    if (semi == std::string::npos || quote.compare(0, semi, key) != 0 || std::strlen(key) != semi) continue;
    *out = korvane::TQuoteSnapshot{};
    const char* p = quote.c_str() + semi + 1;
    for (int id : {4, 17, 19, 1}) {  // last, bid, ask, previous settlement
      char* end = nullptr;
      const double value = std::strtod(p, &end);
      if (end == p) break;
      out->Fields[id].Set = 1;
      std::memcpy(out->Fields[id].Value, &value, 8);
      p = *end == ';' ? end + 1 : end;
    }
    return true;
  }
  return false;
}

// The one option series: its commodities, contracts and series record.
struct OptionSeriesData {
  OptionSeriesData() {
    for (korvane::TCommodity* c : {&future, &option}) c->Core.ContractSize = 10;
    std::strcpy(future.Core.CommodityNo, "DCE|F|M");
    future.Core.CommodityType = 'F';
    std::strcpy(option.Core.CommodityNo, "DCE|O|M");
    option.Core.CommodityType = 'O';
    option.Core.OptionStyle = 'A';
    option.Core.UnderlyingKind = 'F';
    option.Related[0] = &future;
    std::strcpy(underlying.ContractNo, "DCE|F|M|2309");
    underlying.Commodity = &future;
    std::strcpy(call.ContractNo, "DCE|O|M|2309C3000");
    call.Commodity = &option;
    std::strcpy(put.ContractNo, "DCE|O|M|2309P3000");
    put.Commodity = &option;
    series.Commodity = &option;
    series.Underlying = &underlying;
    std::strcpy(series.SeriesNo, "DCE|O|M|2309");
    series.ExpiryDays = 30;
  }
  const korvane::TContract* Find(const char* key) const {
    for (const korvane::TContract* c : {&underlying, &call, &put})
      if (key != nullptr && std::strcmp(key, c->ContractNo) == 0) return c;
    return nullptr;
  }
  korvane::TCommodity future{}, option{};
  korvane::TContract underlying{}, call{}, put{};
  korvane::TOptionSeries series{};
};

class LoginFeed : public korvane::stubs::IVornApiStub {
 public:
  ~LoginFeed() {
    if (watcher_.joinable()) {
      const std::uint64_t one = 1;
      ssize_t written = ::write(stop_, &one, sizeof one);
      (void)written;
      watcher_.join();
    }
    if (stop_ >= 0) ::close(stop_);
  }
  std::int32_t SubscribeQuote(const char (*keys)[101], std::int32_t n, korvane::IVQuoteDataSpi* spi) override {
    if (keys == nullptr || spi == nullptr) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::int32_t i = 0; i < n; ++i) quoteSpis_[std::string(keys[i], strnlen(keys[i], 101))].push_back(spi);
    StartWatcher();
    return n;
  }
  std::int32_t UnsubscribeQuote(const char (*keys)[101], std::int32_t n, korvane::IVQuoteDataSpi* spi) override {
    if (keys == nullptr) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::int32_t i = 0; i < n; ++i) {
      auto& spis = quoteSpis_[std::string(keys[i], strnlen(keys[i], 101))];
      const auto one = std::find(spis.begin(), spis.end(), spi);
      if (one != spis.end()) spis.erase(one);
    }
    return n;
  }
  std::int32_t RegisterSpi(korvane::IVQuoteEventSpi* spi) override {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(spi);
    return 0;
  }
  std::int32_t UnregisterSpi(korvane::IVQuoteEventSpi* spi) override {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.erase(std::remove(events_.begin(), events_.end(), spi), events_.end());
    return 0;
  }
  std::int32_t SetAccessApi(void* accessApi) override {
    std::lock_guard<std::mutex> lock(mutex_);
    access_ = static_cast<korvane::IAccessGateway*>(accessApi);
    return 1;
  }
  std::int32_t GetKLineMaxCount() override { return 100; }
  std::int32_t Login(const char* user, const char* password) override {
    std::vector<korvane::IVQuoteEventSpi*> events;
    korvane::IAccessGateway* access = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events = events_;
      access = access_;
    }
    const bool accepted = access != nullptr && access->CheckAccess(user, password, nullptr, nullptr);
    for (korvane::IVQuoteEventSpi* spi : events) spi->OnLogin(user, accepted ? 0 : kLoginRefused, 'Q');
    return 0;
  }
  std::int32_t GetContracts(const char*, const char* fromKey, const korvane::TContract** out, std::int32_t max,
                            bool) override {
    const korvane::TContract* found = options_.Find(fromKey);
    if (out == nullptr || max < 1 || found == nullptr) return 0;
    out[0] = found;
    return 1;
  }
  std::int32_t GetOptionSeries(const char*, const char* fromKey, const korvane::TOptionSeries** out, std::int32_t max,
                               bool) override {
    if (out == nullptr || max < 1 || fromKey == nullptr || std::strcmp(fromKey, options_.series.SeriesNo) != 0)
      return 0;
    out[0] = &options_.series;
    return 1;
  }
  std::int32_t GetOptionUnderlying(const char* seriesNo, const char*, const korvane::TContract** out, std::int32_t max,
                                   bool) override {
    if (out == nullptr || max < 1 || seriesNo == nullptr || std::strcmp(seriesNo, options_.series.SeriesNo) != 0)
      return 0;
    out[0] = &options_.underlying;
    return 1;
  }
  std::int32_t GetSnapshot(const char* key, korvane::TQuoteSnapshot* out) override {
    if (key == nullptr || out == nullptr) return 0;
    return ScriptedSnapshot(Script(), key, out) ? 1 : 0;
  }

 private:
  // The file's script once one was written, else the environment's.
  std::string Script() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!changed_.empty()) return changed_;
    }
    const char* script = std::getenv("SHELL_FAKE_QUOTE");
    return script != nullptr ? script : "";
  }

  // Under mutex_. Watches the file's folder from the first subscription on.
  void StartWatcher() {
    const char* file = std::getenv("SHELL_FAKE_QUOTE_FILE");
    if (watcher_.joinable() || file == nullptr || *file == '\0') return;
    const std::string path(file);
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0) return;
    if (::inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0 ||
        (stop_ = ::eventfd(0, EFD_CLOEXEC)) < 0) {
      ::close(watch);
      return;
    }
    watcher_ = std::thread([this, watch, folder, name] { Watch(watch, folder, name); });
  }

  void Watch(int watch, const std::string& folder, const std::string& name) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      pollfd fds[2] = {{watch, POLLIN, 0}, {stop_, POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) != 0) break;
      const ssize_t got = ::read(watch, buffer, sizeof buffer);
      for (ssize_t at = 0; got > 0 && at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && std::string(event->name).rfind(name, 0) == 0) Changed(folder + "/" + event->name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    ::close(watch);
  }

  // The new script becomes the quotes; the subscribers of its contracts hear of them.
  void Changed(const std::string& path) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      changed_ = text;
    }
    for (const std::string& quote : ScriptedQuotes(text)) {
      const std::string contract = quote.substr(0, quote.find(';'));
      std::vector<korvane::IVQuoteDataSpi*> spis;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        spis = quoteSpis_[contract];
      }
      korvane::TQuoteSnapshot snapshot{};
      if (!ScriptedSnapshot(text, contract.c_str(), &snapshot)) continue;
      korvane::TContract record{};
      std::memcpy(record.ContractNo, contract.data(), std::min<size_t>(contract.size(), 100));
      record.Snapshot = &snapshot;
      for (korvane::IVQuoteDataSpi* spi : spis) spi->OnQuote(&record, nullptr);
    }
  }

  const OptionSeriesData options_;
  std::mutex mutex_;  // guards events_, access_, quoteSpis_, changed_ and the watcher's start
  std::vector<korvane::IVQuoteEventSpi*> events_;
  korvane::IAccessGateway* access_ = nullptr;
  std::map<std::string, std::vector<korvane::IVQuoteDataSpi*>> quoteSpis_;
  std::string changed_;
  std::thread watcher_;
  int stop_ = -1;  // eventfd: written to end the watcher
};

LoginFeed gFeed;

}  // namespace

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return static_cast<korvane::IVornApi*>(&gFeed); }

KORVANE_EXPORT void FreePluginApi(void*) {}
