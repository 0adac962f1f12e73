// NativeGateway for the login tests: a trade hub that opens a login for
// every Open (except users beginning with "refuse", which get the hub's
// no-site code) and reports it as the real hub does, on a notification
// thread of its own: logged in, then ready (initialisation step 26).
// Reopen reports the login ready again, Close reports it disconnected. Its
// store answers the login's users (two per login), list codes and items,
// currencies, named codes and bank accounts. A login of a user beginning
// with "late" has no currency when it is first asked for one; the hub
// then learns USD from a funds answer and pushes that account's funds, as
// the real hub does when the gateway's funds come after readiness. Every Open and list read
// appends a line to the file named by LOGIN_FAKE_TRACE.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <thread>

#include <korvane/DataContainer.h>
#include <korvane/PluginApi.h>
#include <korvane/TradeApi.h>

#include "LoginFakeStubs.h"

namespace {

using namespace korvane;

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...) {
  const char* path = std::getenv("LOGIN_FAKE_TRACE");
  if (path == nullptr || *path == '\0') return;
  char line[1024];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof line - 1, format, args);
  va_end(args);
  if (n < 0) return;
  if (n > static_cast<int>(sizeof line) - 2) n = sizeof line - 2;
  line[n++] = '\n';
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const ssize_t written = ::write(fd, line, static_cast<size_t>(n));
  (void)written;
  ::close(fd);
}

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::snprintf(field, N, "%s", text.c_str());
}

// Runs posted events one after the other on its own thread, as the hub's
// notification thread does; stopped and joined by its owner.
class Notifier {
 public:
  ~Notifier() { Stop(); }
  void Post(std::function<void()> event) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    events_.push_back(std::move(event));
    wake_.notify_one();
  }
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
      wake_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || !events_.empty(); });
      if (stop_) return;
      std::function<void()> event = std::move(events_.front());
      events_.pop_front();
      lock.unlock();
      event();
      lock.lock();
    }
  }
  std::mutex mutex_;  // guards events_, stop_ and thread_'s start
  std::condition_variable wake_;
  std::deque<std::function<void()>> events_;
  bool stop_ = false;
  std::thread thread_;
};

struct Codes {
  char code[11];
};

class Data : public stubs::ITradeDataStub {
 public:
  void RegisterSpi(ITradeSpi* spi) override {
    std::lock_guard<std::mutex> lock(mutex_);
    spi_ = spi;
  }
  void UnregisterSpi(ITradeSpi*) override {
    std::lock_guard<std::mutex> lock(mutex_);
    spi_ = nullptr;
  }
  ITradeSpi* Spi() {
    std::lock_guard<std::mutex> lock(mutex_);
    return spi_;
  }

  // The login of a user, created on its first Open; entries never move.
  TLogin* Open(const char* company, const char* site, const char* user) {
    std::lock_guard<std::mutex> lock(mutex_);
    TLogin* login = Find(user);
    if (login == nullptr) {
      login = &logins_.emplace_back();
      *login = TLogin{};
      Put(login->UserNo, user);
      Put(login->Sign, std::string("S-") + user);
      Put(login->TradeApi, "CtpGateway");
      login->UserType = 'p';
      login->LoginOk = 'Y';
      login->Status = kTipReady;
    }
    Put(login->CompanyNo, company);
    Put(login->SiteAddrNo, site);
    return login;
  }
  TLogin* Find(const char* user) {
    for (TLogin& l : logins_)
      if (std::strcmp(l.UserNo, user) == 0) return &l;
    return nullptr;
  }

  void GetLogins(IDataContainer* out, const char*) override {
    std::lock_guard<std::mutex> lock(mutex_);
    for (TLogin& l : logins_) out->Add(&l);
  }
  TLogin* GetLogin(const char* userNo, const char*) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return Find(userNo);
  }
  // Two accounts per login: "<user>-a" and "<user>-b".
  void GetUserInfos(IDataContainer* out, const char*) override {
    std::lock_guard<std::mutex> lock(mutex_);
    while (users_.size() < logins_.size() * 2) {
      const TLogin& l = logins_[users_.size() / 2];
      TUserInfo& u = users_.emplace_back();
      u = TUserInfo{};
      Put(u.Sign, l.Sign);
      Put(u.UserNo, l.UserNo);
      Put(u.BrokerUserNo, std::string(l.UserNo) + (users_.size() % 2 ? "-a" : "-b"));
      Put(u.ShortName, "张三");
    }
    for (TUserInfo& u : users_) out->Add(&u);
  }
  void GetTradableKeys(IDataContainer* out, const char* sign) override {
    Trace("GetTradableKeys %s", sign);
    static Codes codes[] = {{"CF"}, {"AP"}, {"ZC"}};
    for (Codes& c : codes) out->Add(&c);
  }
  int CountTradable(const char* sign) override { return 3; }
  int GetTradableRows(const char* sign, void* out, int room) override {
    Trace("GetTradableRows %s", sign);
    const char* rows[][2] = {{"AP", "item1"}, {"CF", "item3"}, {"CF", "item2"}};
    auto* bytes = static_cast<char*>(out);
    int written = 0;
    for (const auto& row : rows) {
      if (written++ >= room) return room;
      std::memset(bytes, 0, 53);
      std::snprintf(bytes, 21, "%s", sign);
      std::snprintf(bytes + 21, 11, "%s", row[0]);
      std::snprintf(bytes + 32, 21, "%s", row[1]);
      bytes += 53;
    }
    return 3;
  }
  void SetNotifier(Notifier* notifier) { notifier_ = notifier; }

  void GetCurrencies(IDataContainer* out, const char* sign) override {
    Trace("GetCurrencies %s", sign);
    std::lock_guard<std::mutex> lock(mutex_);
    const bool late = std::strncmp(sign, "S-late", 6) == 0;
    if (late && learnt_.count(sign) == 0) {
      TMoney& money = money_.emplace_back();
      money = TMoney{};
      Put(money.Sign, sign);
      Put(money.UserNo, std::string(sign + 2) + "-a");
      Put(money.CurrencyNo, "USD");
      money.Deposit = 1250.5;
      const std::string key(sign);
      notifier_->Post([this, key, &money] {
        {
          std::lock_guard<std::mutex> lock(mutex_);
          learnt_.insert(key);
        }
        if (ITradeSpi* spi = Spi()) spi->OnMoney(&money);
      });
      return;
    }
    static const char* const kCurrencies[] = {"USD", "CNY"};
    for (const char* currency : std::span(kCurrencies, late ? 1 : 2)) {
      auto& record = currencies_.emplace_back();
      std::memset(&record, 0, sizeof record);
      std::snprintf(record.Sign, sizeof record.Sign, "%s", sign);
      std::snprintf(record.UserNo, sizeof record.UserNo, "trader1");
      std::snprintf(record.CurrencyNo, sizeof record.CurrencyNo, "%s", currency);
      out->Add(&record);
    }
  }
  void GetRecords17(IDataContainer* out, const char* sign) override {
    Trace("GetRecords17 %s", sign);
    std::lock_guard<std::mutex> lock(mutex_);
    for (const char* code : {"K2", "K1"}) {
      auto& record = records53_.emplace_back();
      record.fill(0);
      std::snprintf(record.data(), 21, "%s", sign);
      std::snprintf(record.data() + 21, 11, "%s", code);
      std::snprintf(record.data() + 32, 21, "name-%s", code);
      out->Add(record.data());
    }
  }
  void GetBankAccounts(IDataContainer* out, const char*) override {
    std::lock_guard<std::mutex> lock(mutex_);
    while (banks_.size() < logins_.size()) {
      const TLogin& l = logins_[banks_.size()];
      TBankAccount& a = banks_.emplace_back();
      a = TBankAccount{};
      Put(a.Sign, l.Sign);
      Put(a.UserNo, std::string(l.UserNo) + "-a");
      Put(a.BankNo, "B1");
      Put(a.BankAccount, "6222");
      Put(a.CurrencyNo, "CNY");
    }
    for (TBankAccount& a : banks_) out->Add(&a);
  }
  bool IsOrderShowCapped() override { return false; }

 private:
  std::mutex mutex_;  // guards everything below
  ITradeSpi* spi_ = nullptr;
  std::deque<TLogin> logins_;
  std::deque<TUserInfo> users_;
  std::deque<TBankAccount> banks_;
  std::deque<TUserCurrency> currencies_;
  std::deque<std::array<char, 53>> records53_;
  std::deque<TMoney> money_;
  std::set<std::string> learnt_;  // late logins whose currency the hub knows
  Notifier* notifier_ = nullptr;
};

class Api : public stubs::ITradeApiStub {
 public:
  Api() { data_.SetNotifier(&notifier_); }
  ~Api() { notifier_.Stop(); }
  ITradeData* GetTradeData() override { return &data_; }

  int Open(const char* companyNo, const char* siteAddrNo, const char* userNo, const char* password,
           const char* newPassword, const char* appId, const char* productInfo, const char* extra,
           char flag) override {
    Trace("Open %s %s %s %s %s %s %s %s %c", companyNo, siteAddrNo, userNo, password, newPassword, appId,
          productInfo, extra, flag);
    if (std::strncmp(userNo, "refuse", 6) == 0) return kHubNoSite;
    TLogin* login = data_.Open(companyNo, siteAddrNo, userNo);
    notifier_.Post([this, login] {
      if (ITradeSpi* spi = data_.Spi()) spi->OnLogin(0, login);
    });
    Ready(login);
    return 0;
  }
  int Reopen(const char* userNo, const char* sign) override {
    const TLogin* login = data_.GetLogin(userNo, sign);
    if (login == nullptr) return -1;
    Ready(login);
    return 0;
  }
  int Close(const char* userNo, const char* sign, int reason) override {
    const TLogin* login = data_.GetLogin(userNo, sign);
    if (login == nullptr) return -1;
    notifier_.Post([this, login] {
      if (ITradeSpi* spi = data_.Spi()) spi->OnDisconnect(3, login);
    });
    return 0;
  }

 private:
  void Ready(const TLogin* login) {
    notifier_.Post([this, login] {
      if (ITradeSpi* spi = data_.Spi()) spi->OnInitProgress(0, kTipReady, login);
    });
  }
  Data data_;
  Notifier notifier_;
};

Api gApi;

}  // namespace

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi*) { return 0; }
KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return static_cast<ITradeApi*>(&gApi); }
KORVANE_EXPORT void FreePluginApi(void*) {}
