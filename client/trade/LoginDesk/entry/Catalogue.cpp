#include "Catalogue.h"

#include <algorithm>
#include <cstring>

#include "Globals.h"
#include "Routines.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/TradeApi.h"
#include "platform/Codepage.h"

namespace logindesk {

namespace {

std::int16_t ReadI16(const void* record, std::size_t offset) {
  std::int16_t v = 0;
  std::memcpy(&v, static_cast<const unsigned char*>(record) + offset, sizeof v);
  return v;
}
std::uint16_t ReadU16(const void* record, std::size_t offset) {
  std::uint16_t v = 0;
  std::memcpy(&v, static_cast<const unsigned char*>(record) + offset, sizeof v);
  return v;
}
// UTF-8 field text as GBK, cut to at most 50 bytes.
std::string Utf8FieldToGbk(const void* record, std::size_t offset, std::size_t size) {
  std::string gbk = platform::Utf8ToGbk(FieldText(record, offset, size));
  if (gbk.size() > 50) gbk.resize(50);
  return gbk;
}

const char* const kFamilyPrefix[3] = {"E_", "I_", "S_"};

}  // namespace

bool IsPreferredCompany(const std::string& packageCode, const std::string& companyCode) {
  if (packageCode.size() >= 4 && packageCode.compare(0, 4, "0001") == 0) {
    if (companyCode == "0002" || companyCode == "0003" || companyCode == "0101") return true;
    if (companyCode == "0001") return false;
  }
  return packageCode.compare(0, companyCode.size(), companyCode) == 0 && companyCode.size() <= packageCode.size();
}

bool IsPreferredGroup(const std::string& packageCode, const TLoginSiteGroup& group) {
  const std::string code = group.companyCode;
  return code.size() <= packageCode.size() && packageCode.compare(0, code.size(), code) == 0;
}

int DefaultFamily(const std::string& packageCode) {
  if (packageCode.empty()) return -1;
  switch (packageCode[0]) {
    case '0': return 2;
    case '1': return 1;
    case '2': return 0;
    default: return -1;
  }
}

int SiteFamily(const char* gatewayName, bool thirdFamily) {
  if (thirdFamily) return 2;
  const std::string gateway = gatewayName != nullptr ? gatewayName : "";
  return gateway == "OverseasGateway" || gateway == "CindralGateway" ? 0 : 1;
}

// ---- Companies -------------------------------------------------------------

void LoginCompanyCatalog::Clear() {
  for (auto& list : lists_) list.clear();
  all_.clear();
}

void LoginCompanyCatalog::Add(const korvane::TCompanyInfo& record, const std::string& packageCode) {
  auto company = std::make_unique<korvane::TCompanyInfo>(record);
  const std::string name = Utf8FieldToGbk(&record, 11, 51);
  std::memset(company->Data + 11, 0, 51);
  std::memcpy(company->Data + 11, name.data(), name.size());
  const std::string code = FieldText(company.get(), 0, 11);
  const std::uint8_t flags = static_cast<std::uint8_t>(company->Data[62]);
  const std::string initials = Initials(name);
  const char key = IsPreferredCompany(packageCode, code) ? '\1' : (initials.empty() ? '\0' : initials[0]);
  bool listed = false;
  const struct {
    std::uint8_t bit;
    int list;
  } bits[] = {{4, 2}, {1, 1}, {2, 0}};
  for (const auto& b : bits) {
    if ((flags & b.bit) == 0) continue;
    lists_[b.list][key].push_back({company.get(), b.list});
    listed = true;
  }
  if (listed) all_.push_back(std::move(company));  // named in no list: dropped
}

void LoginCompanyCatalog::Sort() {
  for (auto& list : lists_)
    for (auto& [key, sequence] : list)
      std::stable_sort(sequence.begin(), sequence.end(), [](const TLoginCompany& a, const TLoginCompany& b) {
        return FieldText(a.company, 0, 11) < FieldText(b.company, 0, 11);
      });
}

void LoginCompanyCatalog::Rebuild(korvane::IClientLink* link, const std::string& packageCode) {
  Clear();
  if (link == nullptr) return;
  const int count = link->GetCompanyCount();
  korvane::TCompanyInfo previous{};
  for (int i = 0; i < count; ++i) {
    korvane::TCompanyInfo record{};
    const std::string from = FieldText(&previous, 0, 11);
    // The walk stops at ClientLink's first empty answer.
    if (link->GetCompanies(from.c_str(), &record, 1, true) != 1) break;
    Add(record, packageCode);
    previous = record;
  }
  Sort();
}

const TLoginCompany* LoginCompanyCatalog::Find(int list, const std::string& companyCode) const {
  if (list < 0 || list > 2) return nullptr;
  for (const auto& [key, sequence] : lists_[list])
    for (const TLoginCompany& entry : sequence)
      if (FieldText(entry.company, 0, 11) == companyCode) return &entry;
  return nullptr;
}

// ---- Sites -----------------------------------------------------------------

void LoginSiteCatalog::Clear() {
  for (auto& family : families_) family.clear();
  groups_.clear();
  sites_.clear();
}

void LoginSiteCatalog::AddSite(const korvane::TSiteInfo& record) {
  const void* r = &record;
  auto site = std::make_unique<TLoginSite>();
  CopyField(site->siteKey, sizeof site->siteKey, FieldText(r, 62, 21));
  CopyField(site->siteName, sizeof site->siteName, Utf8FieldToGbk(r, 83, 51));
  CopyField(site->gatewayName, sizeof site->gatewayName, FieldText(r, 135, 21));
  site->serverType = static_cast<std::uint8_t>(static_cast<const char*>(r)[134]);
  site->userType = static_cast<std::uint8_t>(static_cast<const char*>(r)[156]);
  CopyField(site->address, sizeof site->address, FieldText(r, 157, 51));
  site->port = ReadU16(r, 208);
  CopyField(site->brokerNo, sizeof site->brokerNo, FieldText(r, 210, 21));
  CopyField(site->authCode, sizeof site->authCode, FieldText(r, 231, 21));
  site->thirdFamily = static_cast<const char*>(r)[252] == 'T' ? 1 : 0;
  site->siteOrder = ReadI16(r, 295);
  CopyField(site->certKind, sizeof site->certKind, FieldText(r, 363, 21));
  CopyField(site->extraText, sizeof site->extraText, FieldText(r, 694, 51));
  site->extraNumber = ReadU16(r, 745);
  const std::string gateway = site->gatewayName;
  site->upperCase = gateway == "BrimdelGateway" || gateway == "CindralGateway" ? 1 : 0;

  const int family = SiteFamily(site->gatewayName, site->thirdFamily != 0);
  const std::string companyCode = FieldText(r, 0, 11), groupCode = FieldText(r, 297, 11);
  const std::string groupKey = std::string(kFamilyPrefix[family]) + companyCode + "_" + groupCode;
  auto found = groups_.find(groupKey);
  if (found == groups_.end()) {
    auto group = std::make_unique<TLoginSiteGroup>();
    CopyField(group->companyCode, sizeof group->companyCode, companyCode);
    CopyField(group->groupCode, sizeof group->groupCode, groupCode);
    CopyField(group->companyName, sizeof group->companyName, Utf8FieldToGbk(r, 11, 51));
    CopyField(group->groupName, sizeof group->groupName, Utf8FieldToGbk(r, 308, 51));
    group->groupOrder = ReadI16(r, 359);
    group->family = static_cast<std::uint8_t>(family);
    CopyField(group->initials, sizeof group->initials, Initials(group->companyName));
    families_[family].push_back(group.get());
    found = groups_.emplace(groupKey, std::move(group)).first;
  }
  TLoginSiteGroup* group = found->second.get();
  site->group = group;
  group->sites.push_back(site.get());
  const std::string siteKey = companyCode + groupCode + site->siteKey;
  sites_[siteKey] = std::move(site);
}

void LoginSiteCatalog::Load(korvane::IClientLink* link) {
  if (link == nullptr) return;
  const int count = link->GetTradeAddressCount();
  auto record = std::make_unique<korvane::TSiteInfo>();
  std::string company, key;
  for (int i = 0; i < count; ++i) {
    std::memset(record.get(), 0, sizeof *record);
    if (link->GetTradeAddresses(company.c_str(), key.c_str(), record.get(), 1, true) != 1) break;
    AddSite(*record);
    company = FieldText(record.get(), 0, 11);
    key = FieldText(record.get(), 62, 21);
  }
}

void LoginSiteCatalog::Sort(const std::string& packageCode) {
  for (auto& family : families_) {
    std::stable_sort(family.begin(), family.end(), [&](const TLoginSiteGroup* a, const TLoginSiteGroup* b) {
      const bool pa = IsPreferredGroup(packageCode, *a), pb = IsPreferredGroup(packageCode, *b);
      if (pa != pb) return pa;
      const unsigned char ia = static_cast<unsigned char>(a->initials[0]),
                          ib = static_cast<unsigned char>(b->initials[0]);
      if (ia != ib) return ia < ib;
      const int code = std::strcmp(a->companyCode, b->companyCode);
      if (code != 0) return code < 0;
      return a->groupOrder < b->groupOrder;
    });
    for (TLoginSiteGroup* group : family)
      std::stable_sort(group->sites.begin(), group->sites.end(),
                       [](const TLoginSite* a, const TLoginSite* b) { return a->siteOrder < b->siteOrder; });
  }
}

const TLoginSite* LoginSiteCatalog::FindSite(const std::string& key) const {
  auto found = sites_.find(key);
  return found == sites_.end() ? nullptr : found->second.get();
}

LoginCompanyCatalog& GetCompanyCatalog() {
  static LoginCompanyCatalog catalog;
  return catalog;
}

LoginSiteCatalog& GetSiteCatalog() {
  static LoginSiteCatalog catalog;
  return catalog;
}

// ---- Logins ----------------------------------------------------------------

void LoginContainer::Clear() {
  items_.Clear();
  for (auto& copy : copies_) Wipe(copy->Password, sizeof copy->Password);  // held as the hub holds it
  copies_.clear();
}

void LoginContainer::Reload(korvane::IClientLink* link) {
  Clear();
  if (link == nullptr) return;
  std::string user, sign;
  for (;;) {
    const korvane::TLoginInfo* next = nullptr;
    if (link->GetLogins(user.c_str(), sign.c_str(), &next, 1, true) != 1 || next == nullptr) break;
    const std::string nextUser = FieldText(next, 0, 21), nextSign = FieldText(next, 21, 21);
    if (nextUser.empty()) break;
    bool present = false;
    for (const auto& held : copies_)
      present = present || (FieldText(held.get(), 0, 21) == nextUser && FieldText(held.get(), 21, 21) == nextSign);
    if (!present) {
      copies_.push_back(std::make_unique<korvane::TLoginInfo>(*next));
      items_.Add(copies_.back().get());
    }
    if (nextUser == user && nextSign == sign) break;  // a link that does not advance
    user = nextUser;
    sign = nextSign;
  }
}

LoginContainer& GetLoginContainer() {
  static LoginContainer container;
  return container;
}

}  // namespace logindesk
