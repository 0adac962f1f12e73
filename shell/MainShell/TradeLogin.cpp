#include "TradeLogin.h"

#include <cstring>
#include <string>

#include <korvane/ClientLinkApi.h>
#include <korvane/PipeRecords.h>

namespace mainshell {

bool AnyTradeLoginReady(korvane::IClientLink* link) {
  if (link == nullptr) return false;
  constexpr int kPage = 64;
  const korvane::TLoginInfo* page[kPage] = {};
  // An empty key with `next` set lists from the first login; a login's own
  // user and sign with `next` set list those after it.
  std::string user, sign;
  // A link that keeps answering the same page must not hold the UI thread:
  // stop once no new login comes (at most as many pages as logins counted).
  const int count = link->GetLoginCount();
  const int maxPages = count / kPage + 2;
  for (int pageNo = 0; pageNo < maxPages; ++pageNo) {
    const int n = link->GetLogins(user.c_str(), sign.c_str(), page, kPage, true);
    if (n <= 0) return false;
    for (int i = 0; i < n && i < kPage; ++i) {
      if (page[i] != nullptr && page[i]->IsReady != 0) return true;
    }
    if (n < kPage) return false;
    const korvane::TLoginInfo* last = page[kPage - 1];
    if (last == nullptr) return false;
    const std::string nextUser(last->UserNo, strnlen(last->UserNo, sizeof last->UserNo));
    const std::string nextSign(last->Sign, strnlen(last->Sign, sizeof last->Sign));
    if (nextUser.empty() || nextSign.empty() || (nextUser == user && nextSign == sign)) return false;
    user = nextUser;
    sign = nextSign;
  }
  return false;
}

}  // namespace mainshell
