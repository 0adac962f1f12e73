#include "Accounts.h"

#include <algorithm>
#include <cstdlib>

#include "Catalogue.h"
#include "Credentials.h"
#include "Globals.h"
#include "Routines.h"
#include "platform/Codepage.h"
#include "platform/Profile.h"

namespace logindesk {

namespace {

int& PreferredKind() {
  static int kind = -1;
  return kind;
}

std::string GbkOf(const std::wstring& text) { return platform::FromWide(text, platform::kCodePageGbk); }

std::string AccountLine(const TLoginAccount& a) {
  const TLoginSiteGroup* group = a.site->group;
  std::string user = GbkOf(a.user);
  if (user.size() > 50) user.resize(50);
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%s|%s|%s|%d|%s|%d|%d|%d|%d|%d", a.site->siteKey,
                group != nullptr ? group->groupCode : "", user.c_str(), a.selected != 0 ? 1 : 0,
                group != nullptr ? group->companyCode : "", a.startTimes[0], a.endTimes[0], a.startTimes[1],
                a.endTimes[1], a.samePassword != 0 ? 1 : 0);
  return buffer;
}

}  // namespace

TLoginAccount::~TLoginAccount() {
  Wipe(savedPassword);
  Wipe(typedPassword);
  Wipe(typedSecond);
  Wipe(savedSecond);
}

void SetPreferredKind(int kind) { PreferredKind() = kind; }

const TLoginSiteGroup* DefaultLoginGroup() {
  const LoginSiteCatalog& sites = GetSiteCatalog();
  const int kind = PreferredKind();
  if (kind >= 0 && kind <= 2 && !sites.Family(kind).empty()) return sites.Family(kind).front();
  for (int k = 0; k <= 2; ++k)
    if (!sites.Family(k).empty()) return sites.Family(k).front();
  return nullptr;
}

const TLoginCompany* CompanyOfSite(const TLoginSite* site) {
  if (site == nullptr || site->group == nullptr) return nullptr;
  return GetCompanyCatalog().Find(site->group->family, site->group->companyCode);
}



int LoginAccountList::EnsureDefault() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (!accounts.empty()) return static_cast<int>(accounts.size());
  TLoginAccount record;
  record.selected = 1;
  const TLoginSiteGroup* group = DefaultLoginGroup();
  if (group != nullptr && !group->sites.empty()) record.site = group->sites.front();
  AddUnique(record);
  return static_cast<int>(accounts.size());
}

void LoginAccountList::AddUnique(const TLoginAccount& record) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  for (const auto& a : accounts)
    if (a->user == record.user) return;
  static std::uint64_t serials = 0;
  auto copy = std::make_unique<TLoginAccount>(record);
  copy->company = CompanyOfSite(copy->site);
  copy->serial = ++serials;
  accounts.push_back(std::move(copy));
}

void LoginAccountList::RemoveByUser(const TLoginAccount& record) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  const std::size_t before = accounts.size();
  const std::wstring user = record.user;  // the record may be the one erased
  auto found = std::find_if(accounts.begin(), accounts.end(), [&](const auto& a) { return a->user == user; });
  if (found == accounts.end()) return;
  std::erase(GetPendingLogins(), found->get());
  accounts.erase(found);
  if (before == 1) EnsureDefault();
  ForgetSecrets(user);
}

void LoginAccountList::ForgetSecrets(const std::wstring& oldUser) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  if (oldUser.empty()) return;
  for (const auto& a : accounts)
    if (a->user == oldUser) return;
  const std::string gbkUser = platform::FromWide(oldUser, platform::kCodePageGbk);
  for (const KeptLine& kept : keptLines)
    if (kept.user == gbkUser) return;  // saved back with the line: its files serve it
  int removed = 0;
  for (SecretKind kind : {SecretKind::kKey, SecretKind::kPin}) removed += RemoveSecretFile(kind, gbkUser) ? 1 : 0;
  if (removed > 0) WriteLogLine(L"[Account Remove] " + oldUser + L": its key and PIN files removed\r\n");
}

TLoginAccount* LoginAccountList::FindByUser(const std::string& gbkUser) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  const std::wstring user = platform::ToWide(gbkUser, platform::kCodePageGbk);
  for (const auto& a : accounts)
    if (a->user == user) return a.get();
  return nullptr;
}

TLoginAccount* LoginAccountList::FindBySerial(std::uint64_t serial) {
  std::lock_guard<std::recursive_mutex> guard(lock);
  for (const auto& a : accounts)
    if (a->serial == serial) return a.get();
  return nullptr;
}

void LoginAccountList::CollectSelected() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  std::vector<TLoginAccount*>& pending = GetPendingLogins();
  pending.clear();
  for (const auto& a : accounts) {
    if (a->selected == 0) continue;
    if (a->state != 2) a->fromList = 1;
    if (a->samePassword != 0) a->savedSecond = a->savedPassword.substr(0, 20);
    a->timedLogin = 0;
    pending.push_back(a.get());
  }
}

void LoginAccountList::Clear() {
  std::lock_guard<std::recursive_mutex> guard(lock);
  GetPendingLogins().clear();
  accounts.clear();
  keptLines.clear();
  pageFlag = 0;
}

LoginAccountList& GetLoginAccountList() {
  static LoginAccountList list;
  return list;
}

std::vector<TLoginAccount*>& GetPendingLogins() {
  static std::vector<TLoginAccount*> pending;
  return pending;
}

std::string AccountFilePath() { return HostPath("/config/LoginDesk.Account.pri"); }

void LoadAccountFile() {
  LoginAccountList& list = GetLoginAccountList();
  std::lock_guard<std::recursive_mutex> guard(list.lock);
  list.keptLines.clear();
  const std::string file = AccountFilePath();
  for (int n = 1;; ++n) {
    std::string value = platform::ProfileGetString(file, "MultiAccount", "Account" + std::to_string(n), "");
    if (value.size() > 1023) value.resize(1023);
    const std::vector<std::string> fields = Split(value, '|');
    if (fields.size() < 5) break;
    const TLoginSite* site = GetSiteCatalog().FindSite(fields[4] + fields[1] + fields[0]);
    if (site == nullptr) {
      // A site this run does not offer: keep the line, read on.
      list.keptLines.push_back({list.accounts.size(), fields[2], value});
      WriteLogLineA("[Account Load] Account" + std::to_string(n) + ": site not offered, kept\r\n");
      continue;
    }
    TLoginAccount account;
    account.site = site;
    account.selected = fields[3] != "0" ? 1 : 0;
    const std::wstring user = platform::ToWide(fields[2], platform::kCodePageGbk);
    if (user.size() <= 20) account.user = user;
    int* times[4] = {&account.startTimes[0], &account.endTimes[0], &account.startTimes[1], &account.endTimes[1]};
    for (std::size_t i = 0; i < 4 && 5 + i < fields.size(); ++i) *times[i] = std::atoi(fields[5 + i].c_str());
    const std::string gbkUser = platform::FromWide(account.user, platform::kCodePageGbk);
    if (fields.size() >= 10) {
      account.samePassword = std::atoi(fields[9].c_str()) != 0 ? 1 : 0;
      ReadSecretFile(SecretKind::kPin, gbkUser, &account.savedSecond, nullptr);
    }
    ReadSecretFile(SecretKind::kKey, gbkUser, &account.savedPassword, &account.keyTail);
    if (account.savedPassword.empty()) RemoveSecretFile(SecretKind::kKey, gbkUser);
    list.AddUnique(account);
  }
  std::wstring loaded;
  for (const auto& a : list.accounts)
    loaded += L" " + a->user + (a->savedPassword.empty() ? L"" : L"(saved password)");
  WriteLogLine(L"[Account Load] " + std::to_wstring(list.accounts.size()) + L" accounts:" + loaded + L"\r\n");
  list.EnsureDefault();
  list.pageFlag = platform::ProfileGetInt(file, "PAGE_TYPE", "Page", -1) == 1 ? 1 : 0;
}

bool SaveAccountFile() {
  LoginAccountList& list = GetLoginAccountList();
  std::lock_guard<std::recursive_mutex> guard(list.lock);
  // The file is built whole and replaces the old one at once: a kill while
  // saving leaves the old list or the new one.
  std::string text = "[MultiAccount]\r\n";
  int written = 0;
  auto put = [&](const std::string& line) {
    if (line.find_first_of("\r\n") != std::string::npos) return;  // would inject lines
    text += "Account" + std::to_string(++written) + "=" + line + "\r\n";
  };
  auto listed = [&](const std::string& gbkUser) {
    for (const auto& a : list.accounts)
      if (a->site != nullptr && GbkOf(a->user) == gbkUser) return true;
    return false;
  };
  auto putKept = [&](std::size_t index) {
    for (const auto& kept : list.keptLines)
      if (kept.before == index && !listed(kept.user)) put(kept.line);
  };
  for (std::size_t i = 0; i < list.accounts.size(); ++i) {
    putKept(i);
    const TLoginAccount& a = *list.accounts[i];
    if (a.site == nullptr) continue;
    put(AccountLine(a));
    const std::string gbkUser = GbkOf(a.user);
    WriteSecretFile(SecretKind::kKey, a.savedPassword, gbkUser);
    if (a.samePassword == 0 && !a.savedSecond.empty()) WriteSecretFile(SecretKind::kPin, a.savedSecond, gbkUser);
  }
  for (const auto& kept : list.keptLines)
    if (kept.before >= list.accounts.size() && !listed(kept.user)) put(kept.line);
  text += "[PAGE_TYPE]\r\nPage=" + std::to_string(list.pageFlag) + "\r\n";
  return WritePrivateFile(AccountFilePath(), text);
}

}  // namespace logindesk
