// simfront's settings file: ports, accounts (their passwords are test data
// of the simulator), the instruments file and the price seed. An INI file:
// [Front], [Market], and one [Account.<UserID>] section per account.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Clock.h"

namespace simfront {

// A position opened on an earlier trading day. The contract may be named
// by its product's listed months ("cu@1": the nearest listed month, see
// ResolveHeldId) and the open date by trading days before the day ("-2"),
// so a generated listing holds what it lists on any day.
struct HistoryPosition {
  std::string instrumentId;
  char direction = '0';  // '0' long, '1' short
  int volume = 0;
  double openPrice = 0;
  std::string openDate;  // YYYYMMDD or "-<n>"
  char hedge = '1';      // '4' covered (a stock option's covered short)
};

// A combined position of an earlier trading day: both legs, the first in
// the given direction, the second in the other.
struct CombinationPosition {
  std::string combinationId;  // "SP a2305&a2309"
  char direction = '0';       // of the first leg
  int volume = 0;
  double openPrice1 = 0, openPrice2 = 0;
  std::string openDate;  // YYYYMMDD or "-<n>"
};

struct AccountSettings {
  std::string userId;
  std::string brokerId;
  std::string password;  // test data; never logged
  std::string name;
  std::string authCode;  // empty: no authentication asked
  std::string appId;
  std::string xoneAppId;  // empty: the X-One front takes any AppID
  double balance = 1000000.0;
  int loginError = 0;  // e.g. 140: the user must change the password first
  char ufxCounter = 'F';  // the UFX counter of the account's T2 sessions: F futures, O stock options
  int passwordRisk = 0;   // the UFX login's "password_risk_tips": 0 none, 1 initial, 2 old password
  // The investor's contact details every front's investor query answers.
  std::string mobile = "13800000000";
  std::string telephone = "010-00000000";
  std::string idCardNo = "110101199001010000";
  std::string address = "simfront";
  std::string openDate = "20200101";  // YYYYMMDD, the investor query's OpenDate
  // The fund (trading account) password: every front's account-password
  // update checks the old one against it (empty: the account's current login
  // password) and keeps the new one for the run; the bank balance query and
  // both transfers check it too. Test data; never logged.
  std::string fundPassword;
  // The bank card's password, which the bank balance query and both
  // transfers check. Test data; never logged.
  std::string bankPassword = "sim123456";
  std::string remark;  // the settlement remark of the UFX remark query (338400); empty: none
  std::vector<HistoryPosition> history;
  std::vector<CombinationPosition> combinations;
};

struct SimSettings {
  std::string host = "127.0.0.1";
  int frontPort = 41205;
  int tlsPort = 41206;
  int nameServerPort = 41207;
  int controlPort = 41208;
  // The X-One front and its name server ([XOne] Port, NameServerPort), its
  // TLS port (TlsPort: off unless set) and FrontID.
  int xonePort = 41215;
  int xoneNameServerPort = 41216;
  int xoneTlsPort = -1;
  int xoneFrontId = 3;
  // The Kingstar front ([Kingstar] Port, FrontID, Notice: the broker's
  // notice, HTML, that the Kingstar notice query answers).
  int kingstarPort = 41212;
  int kingstarFrontId = 2;
  std::string kingstarNotice;
  // The UFX (T2 trade) front ([Ufx] Port, FrontID).
  int ufxPort = 41213;
  int ufxFrontId = 4;
  // The order cloud ([Cloud] Port, FrontID): its TLS port and the FrontID
  // of the orders it places.
  int cloudPort = 41211;
  int cloudFrontId = 5;
  // [Cloud] ServiceKey: what SharedServices' service link must log in with
  // (empty: no service link is taken).
  std::string cloudServiceKey;
  int frontId = 1;
  std::string instrumentsFile;  // relative paths are taken from the settings file's folder
  uint64_t seed = 20230601;
  int tickMs = 500;
  int levels = 5;
  int levelVolume = 50;
  std::string tradingDay;  // empty: from the clock, rolling; set: pinned
  SessionMode sessions = SessionMode::Clock;
  std::string serverConfig;  // the installation's server configuration folder (data files)
  int loadContracts = 0;     // load mode: synthetic contracts (product zz on SHFE)
  int loadRate = 0;          // load mode: price changes a second over all of them
  std::map<std::string, AccountSettings> accounts;
  // [QuoteServer]: the maker's quote and history servers (sim/quote).
  int quotePort = 41209;
  int historyPort = 41210;
  int quoteHeartbeatMs = 10000;
  int quoteIdleDropMs = 0;  // a quote or history link silent that long is closed; 0 never
  int quotePasswordOffset = -1;  // -1: the installation's, else 17
  std::string quoteAccountFile;  // relative to the settings file's folder
  // [T2]: the access-router sites the T2 stand-in's site query answers
  // ("host:port" texts separated by commas).
  std::string t2Sites;
  // [T2] GmSites: the GM sites, "host:port|key server|check flag" texts
  // separated by commas (the key server and flag may be left out).
  std::string t2GmSites;
  // Answers control lines the exchange does not know (empty: not ours).
  std::function<std::string(const std::string&)> extraControl;
};

// Reads the file into settings (defaults kept for what it does not name).
bool LoadSettings(const std::string& path, SimSettings* settings, std::string* error);

}  // namespace simfront
