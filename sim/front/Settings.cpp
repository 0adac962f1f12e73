#include "Settings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace simfront {

namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool ToInt(const std::string& v, int* out) {
  char* end = nullptr;
  long n = std::strtol(v.c_str(), &end, 10);
  if (v.empty() || *end != '\0' || n < -2147483647L || n > 2147483647L) return false;
  *out = static_cast<int>(n);
  return true;
}

bool ToDouble(const std::string& v, double* out) {
  char* end = nullptr;
  double d = std::strtod(v.c_str(), &end);
  if (v.empty() || *end != '\0') return false;
  *out = d;
  return true;
}

// An open date: YYYYMMDD, or "-<n>", n trading days (weekdays) before the
// trading day the position is set up on (1 to 30).
bool OpenDateText(const std::string& v) {
  if (v.size() == 8) return v.find_first_not_of("0123456789") == std::string::npos;
  int n = 0;
  return v.size() >= 2 && v[0] == '-' && ToInt(v.substr(1), &n) && n >= 1 && n <= 30;
}

// "cu2309,0,2,68000,20230531" (or "cu@1,0,2,68000,-1"), optionally ending
// in a hedge field: "R" covered.
bool ParseHistory(const std::string& v, HistoryPosition* h) {
  std::stringstream ss(v);
  std::string f[5];
  for (auto& x : f) {
    if (!std::getline(ss, x, ',')) return false;
    x = Trim(x);
  }
  std::string hedge;
  if (std::getline(ss, hedge, ',')) {
    hedge = Trim(hedge);
    if (hedge != "R" && hedge != "T") return false;
    h->hedge = hedge == "R" ? '4' : '1';
  }
  h->instrumentId = f[0];
  h->direction = f[1] == "1" ? '1' : '0';
  h->openDate = f[4];
  return ToInt(f[2], &h->volume) && h->volume > 0 && ToDouble(f[3], &h->openPrice) && OpenDateText(f[4]) &&
         !h->instrumentId.empty();
}

// "SP a2305&a2309,0,2,5200,5100,20230530": both legs named in the id.
bool ParseCombination(const std::string& v, CombinationPosition* c) {
  std::stringstream ss(v);
  std::string f[6];
  for (auto& x : f) {
    if (!std::getline(ss, x, ',')) return false;
    x = Trim(x);
  }
  c->combinationId = f[0];
  c->direction = f[1] == "1" ? '1' : '0';
  c->openDate = f[5];
  size_t blank = f[0].find(' '), amp = f[0].find('&');
  return blank != std::string::npos && amp != std::string::npos && amp > blank + 1 && amp + 1 < f[0].size() &&
         ToInt(f[2], &c->volume) && c->volume > 0 && ToDouble(f[3], &c->openPrice1) &&
         ToDouble(f[4], &c->openPrice2) && OpenDateText(f[5]);
}

}  // namespace

bool LoadSettings(const std::string& path, SimSettings* s, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot open settings file " + path;
    return false;
  }
  std::string section;
  std::string line;
  int lineNo = 0;
  auto bad = [&](const std::string& what) {
    *error = path + ":" + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    line = Trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') return bad("unterminated section");
      section = Trim(line.substr(1, line.size() - 2));
      if (Lower(section).rfind("account.", 0) == 0) {
        std::string user = section.substr(8);
        if (user.empty() || user.size() > 15) return bad("bad account name");
        s->accounts[user].userId = user;
      }
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) return bad("expected key=value");
    std::string key = Lower(Trim(line.substr(0, eq)));
    std::string value = Trim(line.substr(eq + 1));
    std::string sec = Lower(section);
    bool ok = true;
    if (sec == "front") {
      if (key == "host") s->host = value;
      else if (key == "port") ok = ToInt(value, &s->frontPort);
      else if (key == "tlsport") ok = ToInt(value, &s->tlsPort);
      else if (key == "nameserverport") ok = ToInt(value, &s->nameServerPort);
      else if (key == "controlport") ok = ToInt(value, &s->controlPort);
      else if (key == "frontid") ok = ToInt(value, &s->frontId);
    } else if (sec == "xone") {
      if (key == "port") ok = ToInt(value, &s->xonePort);
      else if (key == "nameserverport") ok = ToInt(value, &s->xoneNameServerPort);
      else if (key == "tlsport") ok = ToInt(value, &s->xoneTlsPort);
      else if (key == "frontid") ok = ToInt(value, &s->xoneFrontId) && s->xoneFrontId > 0;
    } else if (sec == "kingstar") {
      if (key == "port") ok = ToInt(value, &s->kingstarPort);
      else if (key == "frontid") ok = ToInt(value, &s->kingstarFrontId) && s->kingstarFrontId > 0;
      else if (key == "notice") s->kingstarNotice = value;
    } else if (sec == "cloud") {
      if (key == "port") ok = ToInt(value, &s->cloudPort);
      else if (key == "frontid") ok = ToInt(value, &s->cloudFrontId);
      else if (key == "servicekey") s->cloudServiceKey = value;
    } else if (sec == "ufx") {
      if (key == "port") ok = ToInt(value, &s->ufxPort);
      else if (key == "frontid") ok = ToInt(value, &s->ufxFrontId);
    } else if (sec == "market") {
      int n = 0;
      if (key == "instruments") s->instrumentsFile = value;
      else if (key == "seed") s->seed = std::strtoull(value.c_str(), nullptr, 10);
      else if (key == "tickms") ok = ToInt(value, &s->tickMs) && s->tickMs >= 10;
      else if (key == "levels") ok = ToInt(value, &s->levels) && s->levels >= 1 && s->levels <= 5;
      else if (key == "levelvolume") ok = ToInt(value, &s->levelVolume) && s->levelVolume >= 1;
      else if (key == "tradingday") ok = value.empty() || (value.size() == 8 && ToInt(value, &n));
      if (key == "tradingday" && ok) s->tradingDay = value;
      if (key == "sessions") {
        std::string v = Lower(value);
        ok = v == "clock" || v == "exchange";
        s->sessions = v == "exchange" ? SessionMode::Exchange : SessionMode::Clock;
      }
      if (key == "serverconfig") s->serverConfig = value;
    } else if (sec == "load") {
      if (key == "contracts") ok = ToInt(value, &s->loadContracts) && s->loadContracts >= 0 && s->loadContracts <= 5000;
      else if (key == "rate") ok = ToInt(value, &s->loadRate) && s->loadRate >= 0 && s->loadRate <= 200000;
    } else if (sec == "quoteserver") {
      if (key == "quoteport") ok = ToInt(value, &s->quotePort);
      else if (key == "historyport") ok = ToInt(value, &s->historyPort);
      else if (key == "heartbeatms") ok = ToInt(value, &s->quoteHeartbeatMs) && s->quoteHeartbeatMs >= 0;
      else if (key == "idledropms") ok = ToInt(value, &s->quoteIdleDropMs) && s->quoteIdleDropMs >= 0;
      else if (key == "passwordoffset") ok = ToInt(value, &s->quotePasswordOffset);
      else if (key == "accountfile") s->quoteAccountFile = value;
    } else if (sec == "t2") {
      if (key == "sites") s->t2Sites = value;
      else if (key == "gmsites") s->t2GmSites = value;
    } else if (sec.rfind("account.", 0) == 0) {
      AccountSettings& a = s->accounts[section.substr(8)];
      if (key == "brokerid") a.brokerId = value;
      else if (key == "password") a.password = value;
      else if (key == "name") a.name = value;
      else if (key == "authcode") a.authCode = value;
      else if (key == "appid") a.appId = value;
      else if (key == "xoneappid") a.xoneAppId = value;
      else if (key == "balance") ok = ToDouble(value, &a.balance);
      else if (key == "loginerror") ok = ToInt(value, &a.loginError);
      else if (key == "ufxcounter") ok = (value == "F" || value == "O") && (a.ufxCounter = value[0]);
      else if (key == "mobile") a.mobile = value;
      else if (key == "telephone") a.telephone = value;
      else if (key == "idcardno") a.idCardNo = value;
      else if (key == "address") a.address = value;
      else if (key == "opendate")
        ok = value.size() == 8 && value.find_first_not_of("0123456789") == std::string::npos && (a.openDate = value, true);
      else if (key == "fundpassword") a.fundPassword = value;
      else if (key == "bankpassword") a.bankPassword = value;
      else if (key == "remark") a.remark = value;
      else if (key == "passwordrisk") ok = ToInt(value, &a.passwordRisk) && a.passwordRisk >= 0 && a.passwordRisk <= 2;
      else if (key.rfind("history", 0) == 0) {
        HistoryPosition h;
        ok = ParseHistory(value, &h);
        if (ok) a.history.push_back(h);
      } else if (key.rfind("comb", 0) == 0) {
        CombinationPosition c;
        ok = ParseCombination(value, &c);
        if (ok) a.combinations.push_back(c);
      }
    }
    if (!ok) return bad("bad value for " + key);
  }
  std::string folder = [&] {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  }();
  if (!s->instrumentsFile.empty() && s->instrumentsFile[0] != '/') s->instrumentsFile = folder + "/" + s->instrumentsFile;
  if (!s->serverConfig.empty() && s->serverConfig[0] != '/') s->serverConfig = folder + "/" + s->serverConfig;
  if (!s->quoteAccountFile.empty() && s->quoteAccountFile[0] != '/') s->quoteAccountFile = folder + "/" + s->quoteAccountFile;
  return true;
}

}  // namespace simfront
