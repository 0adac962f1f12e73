// Stand-in for AccessGateway, the access data of the user's company: the
// packages this installation accepts, its quote addresses, trade sites,
// companies, switches and MarketFeed's code lists (AccessData), and the check of the quote accounts
// (QuoteAccounts) for a caller that asks with CheckAccess; the quote login
// itself is judged by the quote server (simfront checks the accounts).
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include <korvane/PluginApi.h>

#include "AccessData.h"
#include "AccessGatewayStubs.h"
#include "PluginLog.h"
#include "QuoteAccounts.h"
#include "platform/Profile.h"

namespace {

using korvane::TQuoteAddr;
using korvane::TSiteInfo;
using standin::AccessData;

constexpr size_t kUserSize = 21;  // user and password fields of the login records

std::string Field(const char* text, size_t size) {
  return text == nullptr ? std::string() : std::string(text, strnlen(text, size));
}

// Records of a list from the start (empty key), at the entry with that key
// (flag 0: that entry only) or after it; how many were written.
template <class Record, class KeyOf>
int32_t Page(const std::vector<Record>& all, const std::string& key, Record* out, int32_t n, int32_t flag,
             KeyOf keyOf) {
  if (out == nullptr || n <= 0) return 0;
  size_t first = 0;
  if (!key.empty()) {
    first = all.size();
    for (size_t i = 0; i < all.size(); ++i) {
      if (keyOf(all[i]) == key) {
        first = flag == 0 ? i : i + 1;
        if (flag == 0) n = 1;
        break;
      }
    }
  }
  int32_t written = 0;
  for (size_t i = first; i < all.size() && written < n; ++i) out[written++] = all[i];
  return written;
}

std::string AddrKey(const TQuoteAddr& a) { return Field(a.CompanyNo, 11) + '\x01' + Field(a.ClientUser, 21); }
std::string SiteKey(const TSiteInfo& s) { return Field(s.CompanyNo, 11) + '\x01' + Field(s.SiteAddrNo, 21); }

class AccessGateway : public korvane::stubs::IAccessGatewayStub {
 public:
  void Start() { Reload(); }

  std::int32_t InitAccess(std::uint16_t languageId, const char* packageCode) override {
    const std::string code = Field(packageCode, 11);
    Reload();
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::find(data_.packages.begin(), data_.packages.end(), code) == data_.packages.end()) {
      log_.Error("package %s is not one of this installation's packages: access refused", code.c_str());
      ready_ = false;
      return 1;
    }
    package_ = code;
    ready_ = true;
    log_.Info("access for package %s, language %u", code.c_str(), languageId);
    return 0;
  }
  bool IsAccessReady() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return ready_;
  }

  void GetPackageInfo(void* out563) override {
    if (out563 == nullptr) return;
    standin::TPackageInfo info{};
    {
      std::lock_guard<std::mutex> lock(mutex_);
      std::strncpy(info.PackageNo, package_.c_str(), sizeof(info.PackageNo) - 1);
      std::strncpy(info.Name, data_.packageName.c_str(), sizeof(info.Name) - 1);
      std::strncpy(info.WebSite, data_.webSite.c_str(), sizeof(info.WebSite) - 1);
    }
    std::memcpy(out563, &info, sizeof(info));
  }

  std::int32_t GetQuoteAddrCount(const char*, const char*) override { return Count(data_.quoteAddrs); }
  std::int32_t GetQuoteAddrs(const char* company, const char* name, TQuoteAddr* out, std::int32_t n,
                             std::int32_t flag) override {
    return AddrPage(data_.quoteAddrs, company, name, out, n, flag);
  }
  std::int32_t GetHisQuoteAddrCount(const char*, const char*) override { return Count(data_.hisQuoteAddrs); }
  std::int32_t GetHisQuoteAddrs(const char* company, const char* name, TQuoteAddr* out, std::int32_t n,
                                std::int32_t flag) override {
    return AddrPage(data_.hisQuoteAddrs, company, name, out, n, flag);
  }

  std::int32_t GetSiteCount(const char*, const char*) override { return Count(data_.sites); }
  // With a company and a site: that site, or -1 when there is none.
  std::int32_t GetSites(const char* company, const char* site, TSiteInfo* out, std::int32_t n,
                        std::int32_t flag) override {
    const std::string c = Field(company, 11), s = Field(site, 21);
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string key = c.empty() && s.empty() ? std::string() : c + '\x01' + s;
    const int32_t written = Page(data_.sites, key, out, n, flag, SiteKey);
    if (flag == 0 && !key.empty() && written == 0) {
      log_.Warn("no trade site %s of company %s", s.c_str(), c.c_str());
      return -1;
    }
    return written;
  }

  std::int32_t GetPlateCount() override { return Count(data_.plates); }
  std::int32_t GetPlates(void* out93, std::int32_t n) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return Copy(data_.plates, static_cast<korvane::TPlateInfo*>(out93), n);
  }
  std::int32_t GetPlateContractCount() override { return Count(data_.plateItems); }
  std::int32_t GetPlateContracts(void* out73, std::int32_t n) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return Copy(data_.plateItems, static_cast<korvane::TPlateContract*>(out73), n);
  }

  std::int32_t GetCompanyCount(const char*) override { return Count(data_.companies); }
  std::int32_t GetCompanies(const char*, void* out63, std::int32_t n, std::int32_t) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return Copy(data_.companies, static_cast<standin::TCompanyInfo*>(out63), n);
  }

  std::int32_t GetSwitchCount() override { return Count(data_.switches); }
  // Flag 0: the switch whose key the caller put into the record.
  std::int32_t GetSwitches(void* out53, std::int32_t n, std::int32_t flag) override {
    auto* out = static_cast<standin::TConfigSwitch*>(out53);
    std::lock_guard<std::mutex> lock(mutex_);
    if (out == nullptr || n <= 0) return 0;
    if (flag == 0) {
      const std::string key = Field(out->Key, sizeof(out->Key));
      for (const standin::TConfigSwitch& w : data_.switches) {
        if (Field(w.Key, sizeof(w.Key)) == key) {
          *out = w;
          return 1;
        }
      }
      return 0;
    }
    return Copy(data_.switches, out, n);
  }

  // The address of a real-time quote login is only logged (never its
  // user's password).
  std::int32_t SetQuoteLogin(const TQuoteAddr* addr) override {
    if (addr == nullptr) return 0;
    log_.Info("quote login at %s:%u", Field(addr->Ip, sizeof(addr->Ip)).c_str(), addr->Port);
    return 0;
  }
  std::int32_t SetTradeLogin(const TSiteInfo* site) override {
    if (site == nullptr) return 0;
    log_.Info("trade login at site %s of company %s", Field(site->SiteAddrNo, 21).c_str(),
              Field(site->CompanyNo, 11).c_str());
    return 0;
  }

  // The quote account check: (user char[21], password char[21], null,
  // null) -> true when the account file holds the user with that password.
  // Any other form of the call is refused.
  bool CheckAccess(const void* user, const void* password, const void* c, const void* d) override {
    if (user == nullptr || password == nullptr || c != nullptr || d != nullptr) return false;
    const std::string u = Field(static_cast<const char*>(user), kUserSize - 1);
    std::string p = Field(static_cast<const char*>(password), kUserSize - 1);
    std::string file;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      file = data_.accountFile;
    }
    const bool accepted =
        standin::CheckQuoteAccount(file, u, p, [this](bool error, const std::string& line) {
          if (error)
            log_.Error("%s", line.c_str());
          else
            log_.Warn("%s", line.c_str());
        }) == standin::AccountCheck::Accepted;
    std::fill(p.begin(), p.end(), '\0');
    if (accepted) {
      log_.Info("quote login of %s accepted", u.c_str());
    } else {
      log_.Warn("quote login of %s refused", u.c_str());
    }
    return accepted;
  }

  // The company text of MarketFeed's quote logons ([Access] QuoteCompany).
  std::int32_t GetQuoteCompany(char* out11) override {
    if (out11 == nullptr) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    std::memset(out11, 0, 11);
    std::strncpy(out11, data_.quoteCompany.c_str(), 10);
    return 1;
  }

  // MarketFeed's lists, paged by their leading text.
  std::int32_t GetExcludedCodeCount() override { return Count(data_.excludedCodes); }
  std::int32_t GetExcludedCodes(const char* fromKey, void* out101, std::int32_t n, std::int32_t flag) override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> page(static_cast<size_t>(std::clamp(n, 0, 4096)));
    const int32_t written = Page(data_.excludedCodes, Field(fromKey, korvane::kExcludedCodeSize - 1), page.data(),
                                 static_cast<int32_t>(page.size()), flag, [](const std::string& c) { return c; });
    auto* out = static_cast<char*>(out101);
    for (int32_t i = 0; i < written; ++i) {
      char* slot = out + static_cast<size_t>(i) * korvane::kExcludedCodeSize;
      std::memset(slot, 0, korvane::kExcludedCodeSize);
      std::memcpy(slot, page[i].data(), std::min(page[i].size(), korvane::kExcludedCodeSize - 1));
    }
    return written;
  }
  std::int32_t GetCommodityMappingCount() override { return Count(data_.commodityMappings); }
  std::int32_t GetCommodityMappings(const char* fromKey, void* out50, std::int32_t n, std::int32_t flag) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return Page(data_.commodityMappings, Field(fromKey, 20), static_cast<korvane::TCommodityMapping*>(out50), n, flag,
                [](const korvane::TCommodityMapping& m) { return Field(m.SourceCommodityNo, 21); });
  }
  std::int32_t GetStrikeScaleCount() override { return Count(data_.strikeScales); }
  std::int32_t GetStrikeScales(const char* fromKey, void* out33, std::int32_t n, std::int32_t flag) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return Page(data_.strikeScales, Field(fromKey, 20), static_cast<korvane::TStrikeScale*>(out33), n, flag,
                [](const korvane::TStrikeScale& k) { return Field(k.CommodityNo, 21); });
  }
  std::int32_t GetRateLegCount() override { return Count(data_.rateLegs); }
  std::int32_t GetRateLegs(const char* fromKey, void* out43, std::int32_t n, std::int32_t flag) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return Page(data_.rateLegs, Field(fromKey, 20), static_cast<korvane::TRateLeg*>(out43), n, flag,
                [](const korvane::TRateLeg& r) { return Field(r.CommodityNo, 21); });
  }

  // The cloud address stays as stored.
  std::int32_t CheckCloudAddress(const char*, std::uint16_t, std::int32_t) override { return 1; }

 private:
  void Reload() {
    AccessData data = standin::LoadAccessData(standin::ServerFolder() + "/config/AccessGateway", log_);
    // The address lists hand out the entries of the client's quote source
    // type (the installation's client setting; 0 when it names none).
    const int mode =
        platform::ProfileGetInt(standin::ServerFolder() + "/../config/korvane.Default.pub", "korvane", "mode", 0);
    KeepSource(&data.quoteAddrs, data.quoteAddrSources, mode);
    KeepSource(&data.hisQuoteAddrs, data.hisQuoteAddrSources, mode);
    std::lock_guard<std::mutex> lock(mutex_);
    data_ = std::move(data);
  }
  static void KeepSource(std::vector<TQuoteAddr>* list, const std::vector<int>& sources, int mode) {
    std::vector<TQuoteAddr> kept;
    for (size_t i = 0; i < list->size() && i < sources.size(); ++i)
      if (sources[i] == mode) kept.push_back((*list)[i]);
    list->swap(kept);
  }
  template <class Record>
  std::int32_t Count(const std::vector<Record>& list) {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int32_t>(list.size());
  }
  template <class Record>
  static std::int32_t Copy(const std::vector<Record>& list, Record* out, std::int32_t n) {
    if (out == nullptr || n <= 0) return 0;
    const size_t count = std::min(list.size(), static_cast<size_t>(n));
    std::copy_n(list.begin(), count, out);
    return static_cast<int32_t>(count);
  }
  std::int32_t AddrPage(const std::vector<TQuoteAddr>& list, const char* company, const char* name, TQuoteAddr* out,
                        std::int32_t n, std::int32_t flag) {
    const std::string c = Field(company, 11), s = Field(name, 21);
    std::lock_guard<std::mutex> lock(mutex_);
    return Page(list, c.empty() && s.empty() ? std::string() : c + '\x01' + s, out, n, flag, AddrKey);
  }

  standin::PluginLog log_{"AccessGateway"};
  std::mutex mutex_;  // guards data_, package_ and ready_
  AccessData data_;
  std::string package_ = "000103";
  bool ready_ = false;
};

AccessGateway gGateway;

}  // namespace

KORVANE_EXPORT int OnPluginInit(TModuleLoaderApi*) {
  gGateway.Start();
  return 0;
}

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return static_cast<korvane::IAccessGateway*>(&gGateway); }

KORVANE_EXPORT void FreePluginApi(void*) {}
