// The trade accounts of the login window (LoginAccountList), the accounts
// of one sequential login run (PendingLogins) and the account file
// config/LoginDesk.Account.pri that keeps the list between runs. UI thread.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace logindesk {

struct TLoginCompany;
struct TLoginSite;
struct TLoginSiteGroup;

struct QrRecord {
  std::string text;
  char kind = 0;
  std::string reply;
};

struct TLoginAccount {
  std::wstring user;  // at most 20 characters; the list's key
  char sign[21] = {};
  std::wstring savedPassword;  // masked
  std::wstring keyTail;
  int state = 0;  // 0 never tried, 1 failed/out, 2 in, 3 disconnected, 4 under way
  const TLoginCompany* company = nullptr;
  const TLoginSite* site = nullptr;
  int errorCode = 0;
  std::wstring message;
  std::wstring typedPassword;  // masked, never saved
  std::uint8_t selected = 0;
  QrRecord qr[2];
  int fromList = 0;
  int startTimes[2] = {};
  int endTimes[2] = {};
  std::uint8_t loginState = 0;
  std::wstring typedSecond;  // masked, never saved
  std::wstring savedSecond;  // masked
  std::uint8_t samePassword = 0;
  std::uint8_t timedLogin = 0;  // silent: the login window is not told
  std::uint64_t serial = 0;     // names the account in posted messages
  char endedSign[21] = {};      // the session whose login end the window was told
  // Secrets are wiped when the record goes.
  ~TLoginAccount();
};

class LoginAccountList {
 public:
  std::recursive_mutex lock;  // the list's critical section
  std::vector<std::unique_ptr<TLoginAccount>> accounts;
  std::uint8_t pageFlag = 0;
  // An account line whose site is missing this run: saved back unchanged,
  // before the account that followed it (`before` = its index when read).
  struct KeptLine {
    std::size_t before;
    std::string user;  // GBK, field 3
    std::string line;
  };
  std::vector<KeptLine> keptLines;

  int EnsureDefault();
  void AddUnique(const TLoginAccount& record);
  void RemoveByUser(const TLoginAccount& record);
  // An account deleted or renamed leaves no secret behind: the key and PIN
  // files of `oldUser` go, unless an account of the list or a kept line
  // still is that user. Other files are left alone.
  void ForgetSecrets(const std::wstring& oldUser);
  TLoginAccount* FindByUser(const std::string& gbkUser);
  TLoginAccount* FindBySerial(std::uint64_t serial);
  void CollectSelected();
  void Clear();
};
LoginAccountList& GetLoginAccountList();
std::vector<TLoginAccount*>& GetPendingLogins();

// The preferred catalogue kind of the default account (the package code's
// default family; -1 for none).
void SetPreferredKind(int kind);
// The first site group of the preferred kind, else of kind 0, 1, 2; null
// without groups.
const TLoginSiteGroup* DefaultLoginGroup();
// The company catalogue's entry of a site's group; null without one.
const TLoginCompany* CompanyOfSite(const TLoginSite* site);

// config/LoginDesk.Account.pri.
void LoadAccountFile();
bool SaveAccountFile();
std::string AccountFilePath();

}  // namespace logindesk
