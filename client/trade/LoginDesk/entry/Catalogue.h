// The company and site catalogues the login window picks from, built once
// from ClientLink's reference data at the quote link's first ready step,
// and the login container: copies of ClientLink's current trade logins.
// Everything here runs on the UI thread.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "korvane/ClientLinkRefData.h"
#include "korvane/DataContainer.h"
#include "korvane/PipeRecords.h"

namespace korvane {
class IClientLink;
struct TSiteInfo;
}  // namespace korvane

namespace logindesk {

struct TLoginSiteGroup;

struct TLoginCompany {
  const korvane::TCompanyInfo* company = nullptr;  // name converted to GBK
  int list = 0;                                    // 0, 1 or 2
};

struct TLoginSite {
  char siteKey[21] = {};
  char siteName[51] = {};  // GBK
  char gatewayName[21] = {};
  std::uint8_t userType = 0;
  std::uint8_t serverType = 0;
  char address[51] = {};
  int port = 0;
  int siteOrder = 0;
  char brokerNo[21] = {};
  char authCode[21] = {};
  std::uint8_t thirdFamily = 0;
  TLoginSiteGroup* group = nullptr;
  std::uint8_t upperCase = 0;
  char extraText[51] = {};
  int extraNumber = 0;
  char certKind[21] = {};
};

struct TLoginSiteGroup {
  int groupOrder = 0;
  char groupCode[11] = {};
  char groupName[51] = {};  // GBK
  char companyCode[11] = {};
  char companyName[51] = {};  // GBK
  char initials[51] = {};
  std::uint8_t family = 0;
  std::vector<TLoginSite*> sites;
};

// The package code's preferences (the `package` setting).
bool IsPreferredCompany(const std::string& packageCode, const std::string& companyCode);
bool IsPreferredGroup(const std::string& packageCode, const TLoginSiteGroup& group);
// 0, 1, 2, or -1 for none.
int DefaultFamily(const std::string& packageCode);
// The family of a site record: 2 third family, 0 overseas gateways, else 1.
int SiteFamily(const char* gatewayName, bool thirdFamily);

class LoginCompanyCatalog {
 public:
  void Rebuild(korvane::IClientLink* link, const std::string& packageCode);
  // Adds one company record (name UTF-8), as Rebuild does for each.
  void Add(const korvane::TCompanyInfo& record, const std::string& packageCode);
  void Sort();
  const TLoginCompany* Find(int list, const std::string& companyCode) const;
  const std::map<char, std::vector<TLoginCompany>>& List(int list) const { return lists_[list]; }
  void Clear();

 private:
  std::vector<std::unique_ptr<korvane::TCompanyInfo>> all_;
  std::map<char, std::vector<TLoginCompany>> lists_[3];
};

class LoginSiteCatalog {
 public:
  void Load(korvane::IClientLink* link);
  void AddSite(const korvane::TSiteInfo& record);
  void Sort(const std::string& packageCode);
  const TLoginSite* FindSite(const std::string& key) const;
  const std::vector<TLoginSiteGroup*>& Family(int family) const { return families_[family]; }
  bool HasGroups() const { return !groups_.empty(); }
  void Clear();

 private:
  std::vector<TLoginSiteGroup*> families_[3];
  std::map<std::string, std::unique_ptr<TLoginSiteGroup>> groups_;
  std::map<std::string, std::unique_ptr<TLoginSite>> sites_;
};

LoginCompanyCatalog& GetCompanyCatalog();
LoginSiteCatalog& GetSiteCatalog();

// The login container: one copy of each of ClientLink's current logins
// (found by user and sign), refilled whole.
class LoginContainer {
 public:
  void Reload(korvane::IClientLink* link);
  const korvane::TContainer& Items() const { return items_; }
  void Clear();

 private:
  std::vector<std::unique_ptr<korvane::TLoginInfo>> copies_;
  korvane::TContainer items_;
};
LoginContainer& GetLoginContainer();

}  // namespace logindesk
