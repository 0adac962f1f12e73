// The chain tests' entry points name an account by its user number: the
// single-account choice of that user in ClickTrader's account list, read
// afresh, or null while the list does not hold it yet.
#pragma once
#include <cstring>
#include <string>

#include "MouseLogic.h"
#include "korvane/ClientLinkApi.h"

namespace clicktrader {

inline const TAccountChoice* ChainAccountOf(const std::string& user) {
  TAccountContainer& accounts = GetMouseContainer();
  accounts.Refresh();
  const TAccountChoice* found = nullptr;
  for (const TAccountChoice* a : accounts.Accounts())
    if (a->kind == 1 && a->user != nullptr && strnlen(a->user->User, sizeof a->user->User) == user.size() &&
        std::memcmp(a->user->User, user.data(), user.size()) == 0)
      found = a;
  return found;
}

}  // namespace clicktrader
