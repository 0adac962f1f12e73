#include "AccessData.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>

#define SI_CONVERT_ICU  // as Debian's libsimpleini is built
#include <SimpleIni.h>

#include "PluginLog.h"

namespace standin {

namespace {

constexpr const char* kSettingsName = "AccessGateway.pub";

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// The site text the hub reads ends before the login catalogue's fields.
constexpr std::size_t kSiteAuthTextMax = 20;

// The login catalogue's fields of a site (TradeApi.h): names in the
// reserved texts, family, orders and group in SiteAuth's later bytes, the
// certificate kind in SiteText2.
template <class Get>
void PutSiteCatalogFields(korvane::TSiteInfo& s, Get get) {
  auto text = [](void* at, std::size_t size, const std::string& value) {
    std::memset(at, 0, size);
    std::memcpy(at, value.data(), std::min(value.size(), size - 1));
  };
  auto* record = reinterpret_cast<std::uint8_t*>(&s);
  text(s.Reserved11, sizeof s.Reserved11, get("CompanyName"));
  text(s.Reserved83, sizeof s.Reserved83, get("SiteName"));
  record[252] = get("Family3") == "T" ? 'T' : 0;
  const std::int16_t siteOrder = static_cast<std::int16_t>(std::atoi(get("SiteOrder").c_str()));
  const std::int16_t groupOrder = static_cast<std::int16_t>(std::atoi(get("GroupOrder").c_str()));
  std::memcpy(record + 295, &siteOrder, 2);
  text(record + 297, 11, get("GroupNo"));
  text(record + 308, 51, get("GroupName"));
  std::memcpy(record + 359, &groupOrder, 2);
  text(s.SiteText2, sizeof s.SiteText2, get("CertKind"));
}

bool HasPrefix(const std::string& name, std::string_view prefix) {
  if (name.size() <= prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::string item;
  for (char c : text + ",") {
    if (c == ',' || c == ' ' || c == ';') {
      if (!item.empty()) items.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  return items;
}

constexpr std::streamsize kMaxSettingsSize = 4 << 20;

// The settings file parsed once: first section and first key of a name win,
// names compare without regard to case.
class Settings {
 public:
  explicit Settings(const std::string& file) : file_(file), ini_(false, false, false) {}

  bool Load(PluginLog& log) {
    std::ifstream in(file_, std::ios::binary);
    if (!in) {
      log.Error("settings file %s cannot be read: no package is accepted and every list is empty", file_.c_str());
      return false;
    }
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    if (static_cast<std::streamsize>(text.size()) > kMaxSettingsSize) {
      log.Error("settings file %s is larger than 4 MB: it is not read", file_.c_str());
      return false;
    }
    try {
      if (ini_.LoadData(text) < 0) {
        log.Error("settings file %s cannot be parsed: it is not read", file_.c_str());
        return false;
      }
    } catch (const std::exception& e) {
      log.Error("settings file %s cannot be parsed (%s): it is not read", file_.c_str(), e.what());
      return false;
    }
    return true;
  }
  std::vector<std::string> Sections() {
    CSimpleIniA::TNamesDepend names;
    ini_.GetAllSections(names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> out;
    for (const auto& n : names) out.emplace_back(n.pItem);
    return out;
  }
  std::string Get(const std::string& section, const char* key, const char* fallback = "") {
    const char* value = ini_.GetValue(section.c_str(), key, nullptr);
    return value != nullptr && *value != '\0' ? value : fallback;
  }
  long GetInt(const std::string& section, const char* key, long fallback) {
    const std::string text = Get(section, key);
    return text.empty() ? fallback : std::strtol(text.c_str(), nullptr, 0);
  }
  // A port 1-65535, or 0 with a log line.
  uint16_t Port(const std::string& section, PluginLog& log) {
    const long port = GetInt(section, "Port", 0);
    if (port < 1 || port > 65535) {
      log.Warn("%s [%s]: Port %ld is not a port; the entry is skipped", kSettingsName, section.c_str(), port);
      return 0;
    }
    return static_cast<uint16_t>(port);
  }

  // A number of the whole value text, or false (absent: the fallback).
  bool GetDouble(const std::string& section, const char* key, double fallback, double* out) {
    const std::string text = Get(section, key);
    if (text.empty()) {
      *out = fallback;
      return true;
    }
    char* end = nullptr;
    *out = std::strtod(text.c_str(), &end);
    return end != nullptr && *end == '\0' && std::isfinite(*out);
  }

  // An optional port of a site (Port2, CloudPort, Port3): 0 when absent or
  // out of range.
  uint16_t OptionalPort(const std::string& section, const char* key) {
    const long port = GetInt(section, key, 0);
    return port >= 1 && port <= 65535 ? static_cast<uint16_t>(port) : 0;
  }

 private:
  std::string file_;
  CSimpleIniA ini_;
};

// A code of at most `width` - 1 characters, or empty with a log line.
std::string Code(const std::string& text, size_t width, const std::string& section, const char* key,
                 PluginLog& log) {
  if (text.empty() || text.size() >= width) {
    log.Warn("%s [%s]: %s must have 1 to %zu characters; the entry is skipped", kSettingsName, section.c_str(), key,
             width - 1);
    return std::string();
  }
  return text;
}

// Adds an entry under its leading text; a repeated one is skipped.
template <class Record>
void AddUnique(std::map<std::string, Record>* table, const std::string& key, const Record& record,
               const std::string& section, PluginLog& log) {
  if (!table->emplace(key, record).second)
    log.Warn("%s [%s]: %s is listed already; the entry is skipped", kSettingsName, section.c_str(), key.c_str());
}

template <class Record>
std::vector<Record> Values(const std::map<std::string, Record>& table) {
  std::vector<Record> out;
  out.reserve(table.size());
  for (const auto& [key, record] : table) out.push_back(record);
  return out;
}

}  // namespace

AccessData LoadAccessData(const std::string& configFolder, PluginLog& log) {
  AccessData data;
  Settings ini(configFolder + "/" + kSettingsName);
  const bool loaded = ini.Load(log);
  auto get = [&](const std::string& section, const char* key) { return ini.Get(section, key); };
  data.packages = SplitList(get("Access", "Packages"));
  data.packageName = get("Access", "PackageName");
  data.webSite = get("Access", "WebSite");
  data.quoteCompany = get("Access", "QuoteCompany");
  const std::string accounts = ini.Get("Access", "AccountFile", "QuoteAccounts.txt");
  data.accountFile = accounts.front() == '/' ? accounts : configFolder + "/" + accounts;

  std::map<std::string, std::string> excluded;
  std::map<std::string, korvane::TCommodityMapping> mappings;
  std::map<std::string, korvane::TStrikeScale> strikeScales;
  std::map<std::string, korvane::TRateLeg> rateLegs;
  std::map<long, korvane::TPlateInfo> plates;
  std::map<long, korvane::TPlateContract> plateItems;
  auto number = [](const std::string& section) {
    const std::string digits = section.substr(section.find('.') + 1);
    char* end = nullptr;
    const long n = std::strtol(digits.c_str(), &end, 10);
    return end && *end == '\0' && !digits.empty() ? n : -1;
  };
  for (const std::string& section : loaded ? ini.Sections() : std::vector<std::string>()) {
    if (HasPrefix(section, "Excluded.")) {
      const std::string code = Code(get(section, "Code"), korvane::kExcludedCodeSize, section, "Code", log);
      if (!code.empty()) AddUnique(&excluded, code, code, section, log);
    } else if (HasPrefix(section, "Mapping.")) {
      korvane::TCommodityMapping m{};
      const std::string from = Code(get(section, "Source"), sizeof m.SourceCommodityNo, section, "Source", log);
      const std::string to = from.empty() ? from : Code(get(section, "Target"), sizeof m.TargetCommodityNo, section,
                                                        "Target", log);
      if (to.empty()) continue;
      double ratio = 1;
      if (!ini.GetDouble(section, "Ratio", 1, &ratio) || ratio <= 0) {
        log.Warn("%s [%s]: Ratio must be a number above 0; the entry is skipped", kSettingsName, section.c_str());
        continue;
      }
      Put(m.SourceCommodityNo, from);
      Put(m.TargetCommodityNo, to);
      m.Ratio = ratio;
      AddUnique(&mappings, from, m, section, log);
    } else if (HasPrefix(section, "StrikeScale.")) {
      korvane::TStrikeScale k{};
      const std::string commodity =
          Code(get(section, "CommodityNo"), sizeof k.CommodityNo, section, "CommodityNo", log);
      if (commodity.empty()) continue;
      double multiplier = 1;
      const long integerDigits = ini.GetInt(section, "IntegerDigits", 0);
      const long totalDigits = ini.GetInt(section, "TotalDigits", 0);
      if (!ini.GetDouble(section, "Multiplier", 1, &multiplier) || multiplier <= 0 || integerDigits < 0 ||
          totalDigits < integerDigits || totalDigits > 20) {
        log.Warn("%s [%s]: Multiplier must be above 0 and 0 <= IntegerDigits <= TotalDigits <= 20; the entry is "
                 "skipped",
                 kSettingsName, section.c_str());
        continue;
      }
      Put(k.CommodityNo, commodity);
      k.Multiplier = multiplier;
      k.IntegerDigits = static_cast<uint16_t>(integerDigits);
      k.TotalDigits = static_cast<uint16_t>(totalDigits);
      AddUnique(&strikeScales, commodity, k, section, log);
    } else if (HasPrefix(section, "RateLeg.")) {
      korvane::TRateLeg r{};
      const std::string commodity =
          Code(get(section, "CommodityNo"), sizeof r.CommodityNo, section, "CommodityNo", log);
      const std::string rate = commodity.empty() ? commodity : Code(get(section, "RateCommodityNo"),
                                                                    sizeof r.RateCommodityNo, section,
                                                                    "RateCommodityNo", log);
      if (rate.empty()) continue;
      const long leg = ini.GetInt(section, "LegIndex", -1);
      if (leg < 0 || leg > 3) {
        log.Warn("%s [%s]: LegIndex must be 0 to 3; the entry is skipped", kSettingsName, section.c_str());
        continue;
      }
      Put(r.CommodityNo, commodity);
      Put(r.RateCommodityNo, rate);
      r.LegIndex = static_cast<uint8_t>(leg);
      AddUnique(&rateLegs, commodity, r, section, log);
    } else if (HasPrefix(section, "QuoteAddr.")) {
      korvane::TQuoteAddr a{};
      a.Port = ini.Port(section, log);
      const std::string link = get(section, "Link");
      a.LinkType = link.empty() ? 'Q' : link[0];
      if (a.Port == 0 || (a.LinkType != 'Q' && a.LinkType != 'H')) {
        if (a.Port != 0) log.Warn("%s [%s]: Link must be Q or H; the entry is skipped", kSettingsName, section.c_str());
        continue;
      }
      Put(a.CompanyNo, get(section, "CompanyNo"));
      Put(a.ClientUser, get(section, "Name"));
      Put(a.Ip, get(section, "Address"));
      Put(a.SiteText, get(section, "SiteText"));
      const long source = ini.GetInt(section, "Source", 0);
      if (source != 0 && source != 1 && source != 2 && source != 4) {
        log.Warn("%s [%s]: Source must be 0, 1, 2 or 4; the entry is skipped", kSettingsName, section.c_str());
        continue;
      }
      (a.LinkType == 'Q' ? data.quoteAddrs : data.hisQuoteAddrs).push_back(a);
      (a.LinkType == 'Q' ? data.quoteAddrSources : data.hisQuoteAddrSources).push_back(static_cast<int>(source));
    } else if (HasPrefix(section, "Site.")) {
      korvane::TSiteInfo s{};
      s.Port = ini.Port(section, log);
      if (s.Port == 0) continue;
      Put(s.CompanyNo, get(section, "CompanyNo"));
      Put(s.SiteAddrNo, get(section, "SiteAddrNo"));
      const std::string serverType = get(section, "ServerType");
      const std::string userType = get(section, "UserType");
      s.ServerType = serverType.empty() ? '0' : serverType[0];
      s.UserType = userType.empty() ? 'p' : userType[0];
      Put(s.TradeApi, get(section, "TradeApi"));
      Put(s.Address, get(section, "Address"));
      Put(s.BrokerNo, get(section, "BrokerNo"));
      // SiteAuth is the site's authentication text; older settings named it AppId.
      std::string siteAuth = get(section, "SiteAuth");
      if (siteAuth.empty()) siteAuth = get(section, "AppId");
      if (siteAuth.size() > kSiteAuthTextMax) {
        log.Warn("%s [%s]: SiteAuth holds at most %zu characters; the entry is skipped", kSettingsName,
                 section.c_str(), kSiteAuthTextMax);
        continue;
      }
      Put(s.SiteAuth, siteAuth);
      PutSiteCatalogFields(s, [&](const char* key) { return get(section, key); });
      Put(s.AuthCode, get(section, "AuthCode"));
      s.Port2 = ini.OptionalPort(section, "Port2");
      if (get(section, "CertKind").empty()) Put(s.SiteText2, get(section, "SiteText2"));
      Put(s.CloudCompanyNo, get(section, "CloudCompanyNo"));
      Put(s.CloudSiteNo, get(section, "CloudSiteNo"));
      Put(s.CloudAddress, get(section, "CloudAddress"));
      s.CloudPort = ini.OptionalPort(section, "CloudPort");
      Put(s.Address3, get(section, "Address3"));
      s.Port3 = ini.OptionalPort(section, "Port3");
      if (s.CompanyNo[0] == '\0' || s.SiteAddrNo[0] == '\0' || s.TradeApi[0] == '\0') {
        log.Warn("%s [%s]: CompanyNo, SiteAddrNo and TradeApi are needed; the entry is skipped", kSettingsName,
                 section.c_str());
        continue;
      }
      data.sites.push_back(s);
    } else if (HasPrefix(section, "Company.")) {
      TCompanyInfo c{};
      Put(c.CompanyNo, get(section, "CompanyNo"));
      Put(c.Name, get(section, "Name"));
      // Bits 2, 1 and 4 put the company in the login's lists 0, 1 and 2.
      c.Flag = static_cast<uint8_t>(ini.GetInt(section, "Flag", 0));
      if (c.CompanyNo[0] == '\0') {
        log.Warn("%s [%s]: CompanyNo is needed; the entry is skipped", kSettingsName, section.c_str());
        continue;
      }
      data.companies.push_back(c);
    } else if (HasPrefix(section, "Plate.") || HasPrefix(section, "PlateItem.")) {
      const bool item = HasPrefix(section, "PlateItem.");
      const long n = number(section);
      const std::string key = Code(get(section, item ? "Plate" : "Key"), 21, section, item ? "Plate" : "Key", log);
      if (n < 0 || key.empty()) {
        if (n < 0) log.Warn("%s [%s]: not a numbered entry; skipped", kSettingsName, section.c_str());
        continue;
      }
      if (item) {
        korvane::TPlateContract c{};
        const std::string kind = get(section, "Kind");
        const std::string code = Code(get(section, "Code"), sizeof c.Code, section, "Code", log);
        if (code.empty() || kind.size() != 1) {
          if (kind.size() != 1) log.Warn("%s [%s]: Kind must be one letter; skipped", kSettingsName, section.c_str());
          continue;
        }
        Put(c.PlateKey, key);
        c.Kind = kind[0];
        Put(c.Code, code);
        plateItems.emplace(n, c);
      } else {
        korvane::TPlateInfo p{};
        Put(p.Key, key);
        Put(p.Name, get(section, "Name"));  // UTF-8, passed on as it is
        Put(p.ParentKey, get(section, "Parent"));
        plates.emplace(n, p);
      }
    } else if (HasPrefix(section, "Switch.")) {
      TConfigSwitch w{};
      Put(w.Key, get(section, "Key"));
      w.Value = static_cast<int32_t>(ini.GetInt(section, "Value", 0));
      w.Flag = static_cast<uint8_t>(ini.GetInt(section, "Flag", 0));
      if (w.Key[0] == '\0') {
        log.Warn("%s [%s]: Key is needed; the entry is skipped", kSettingsName, section.c_str());
        continue;
      }
      data.switches.push_back(w);
    }
  }
  data.excludedCodes = Values(excluded);
  data.commodityMappings = Values(mappings);
  data.strikeScales = Values(strikeScales);
  data.rateLegs = Values(rateLegs);
  for (const auto& [n, p] : plates) data.plates.push_back(p);
  for (const auto& [n, c] : plateItems) data.plateItems.push_back(c);
  log.Info("access data: %zu packages, %zu quote and %zu history addresses, %zu sites, %zu companies, %zu switches",
           data.packages.size(), data.quoteAddrs.size(), data.hisQuoteAddrs.size(), data.sites.size(),
           data.companies.size(), data.switches.size());
  log.Info("plates: %zu plates, %zu items", data.plates.size(), data.plateItems.size());
  log.Info("quote lists: %zu excluded codes, %zu commodity mappings, %zu strike scales, %zu rate legs",
           data.excludedCodes.size(), data.commodityMappings.size(), data.strikeScales.size(), data.rateLegs.size());
  return data;
}

}  // namespace standin
