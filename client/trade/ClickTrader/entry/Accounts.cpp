// The account container: every account seen so far and the accounts the
// order panels offer (logged-in users, then batch groups with members whose
// default account is logged in, when the batch right is granted).
#include <algorithm>
#include <cstring>

#include "Globals.h"
#include "MouseLogic.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/DataContainer.h"
#include "korvane/SettingsStoreApi.h"
#include "platform/FieldText.h"

namespace clicktrader {

TAccountContainer& GetMouseContainer() {
  static TAccountContainer container;
  return container;
}

namespace {

constexpr std::uint32_t kRightBatchOrders = 0x10;
constexpr int kLoggedInFlag = 202;  // byte of the login record

bool LoggedIn(const korvane::TUserRecord* user) {
  return user != nullptr && user->Login != nullptr &&
         reinterpret_cast<const std::uint8_t*>(user->Login)[kLoggedInFlag] == 1;
}

std::string UserKey(const korvane::TUserRecord* user) { return platform::FieldText(user->User) + '\x01' + platform::FieldText(user->Sign); }

}  // namespace

std::vector<TAccountChoice*> TAccountContainer::Entries() const {
  std::vector<TAccountChoice*> out;
  for (const Entry& e : entries_) out.push_back(e.choice.get());
  return out;
}

void TAccountContainer::ResetForTest() {
  groups_.clear();
  entries_.clear();
  accounts_.clear();
}

void TAccountContainer::Refresh() {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr) return;

  // 1. Every user record, one at a time, each kept once.
  korvane::TContainer users;
  {
    const void* record = nullptr;
    std::string user, sign;
    bool next = false;
    while (link->GetUsers(user.c_str(), sign.c_str(), &record, 1, next) == 1 && record != nullptr) {
      const auto* u = static_cast<const korvane::TUserRecord*>(record);
      const int before = users.Count();
      users.Add(u);
      if (users.Count() == before) break;  // the walk came back to a record: stop
      user = platform::FieldText(u->User);
      sign = platform::FieldText(u->Sign);
      next = true;
      record = nullptr;
    }
  }

  // 2.-4. The batch groups: stored copies follow the loaded list.
  std::vector<korvane::TBatchGroupRow> loaded;
  const int count = link->GetConfigListCount(5);
  if (count > 0) {
    loaded.resize(static_cast<size_t>(count));
    const int got = link->GetConfigList(5, loaded.data(), count);
    loaded.resize(static_cast<size_t>(std::clamp(got, 0, count)));
  }
  std::vector<std::string> loadedNumbers;
  for (const auto& row : loaded) {
    const std::string number = platform::FieldText(row.GroupNo);
    loadedNumbers.push_back(number);
    auto& stored = groups_[number];
    if (!stored) stored = std::make_unique<korvane::TBatchGroupRow>();
    *stored = row;
  }
  for (auto& [number, row] : groups_)
    if (std::find(loadedNumbers.begin(), loadedNumbers.end(), number) == loadedNumbers.end())
      std::memset(row.get(), 0, sizeof(*row));

  // Entries take the records of this refresh; one no longer listed has none
  // (an earlier copy may be gone).
  for (Entry& e : entries_) e.choice->user = nullptr;
  for (int i = 0; i < users.Count(); ++i) {
    const auto* u = static_cast<const korvane::TUserRecord*>(users.At(static_cast<std::uint32_t>(i)));
    const std::string key = UserKey(u);
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& e) { return e.choice->kind == 1 && e.key == key; });
    if (found != entries_.end()) {
      found->choice->user = u;
    } else if (LoggedIn(u)) {
      entries_.push_back({key, std::make_unique<TAccountChoice>(TAccountChoice{1, u, nullptr})});
    }
  }

  // 6. Batch groups, through their default account.
  if ((link->GetFunctionRights() & kRightBatchOrders) != 0) {
    for (auto& [number, row] : groups_) {
      if (row->MemberCount == 0) continue;
      const void* record = nullptr;
      const std::string account = platform::FieldText(row->CurrentText1), sign = platform::FieldText(row->CurrentText3);
      if (link->GetUsers(account.c_str(), sign.c_str(), &record, 1, false) != 1 || record == nullptr) continue;
      const auto* u = static_cast<const korvane::TUserRecord*>(record);
      if (!LoggedIn(u)) continue;
      auto found = std::find_if(entries_.begin(), entries_.end(),
                                [&](const Entry& e) { return e.choice->kind == 2 && e.key == number; });
      if (found != entries_.end()) {
        found->choice->user = u;
        found->choice->group = row.get();
      } else {
        entries_.push_back({number, std::make_unique<TAccountChoice>(TAccountChoice{2, u, row.get()})});
      }
    }
  }

  // 7. The offered accounts: users first, then groups.
  std::vector<TAccountChoice*> first, second;
  for (Entry& e : entries_) {
    TAccountChoice* c = e.choice.get();
    if (!LoggedIn(c->user)) continue;
    if (c->kind == 1) {
      first.push_back(c);
    } else if (std::find(loadedNumbers.begin(), loadedNumbers.end(), e.key) != loadedNumbers.end() &&
               c->group != nullptr && c->group->MemberCount != 0) {
      second.push_back(c);
    }
  }
  accounts_ = std::move(first);
  accounts_.insert(accounts_.end(), second.begin(), second.end());

  std::string offered;
  for (const TAccountChoice* c : accounts_) {
    if (!offered.empty()) offered += ',';
    if (c->kind == 2) offered += platform::FieldText(c->group->GroupNo) + ':';
    offered += platform::FieldText(c->user->User);
  }
  LogLine("offered accounts: %s (entries %zu)", offered.c_str(), entries_.size());
}

}  // namespace clicktrader
