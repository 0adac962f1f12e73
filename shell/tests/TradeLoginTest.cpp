// MainShell's trade-login check against a link whose login table pages as
// ClientLink's does: an empty key lists from the first login, a login's own
// key with `next` set lists those after it, `next` clear gives one login.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <korvane/PipeRecords.h>

#include "ClientLinkStubs.h"
#include "TradeLogin.h"

namespace mainshell {
namespace {

class LoginTable : public korvane::stubs::IClientLinkStub {
 public:
  // ready[i]: login i reached its ready step.
  explicit LoginTable(const std::vector<bool>& ready) {
    for (size_t i = 0; i < ready.size(); ++i) {
      korvane::TLoginInfo login{};
      std::snprintf(login.UserNo, sizeof login.UserNo, "u%04d", int(i % 10000));
      login.Sign[0] = 's';
      login.IsReady = ready[i] ? 1 : 0;
      logins_[std::string(login.UserNo) + login.Sign] = login;
    }
  }
  int GetLoginCount() override { return int(logins_.size()); }
  int GetLogins(const char* user, const char* sign, const korvane::TLoginInfo** out, int max, bool next) override {
    ++calls;
    if (stuck) next = false;  // a faulty link: always the first login again
    auto it = logins_.begin();
    if (user[0] != '\0' && sign[0] != '\0') {
      it = logins_.find(std::string(user) + sign);
      if (it == logins_.end()) return 0;
      if (next) ++it;
    }
    const int limit = next ? max : 1;
    int n = 0;
    for (; it != logins_.end() && n < limit; ++it) out[n++] = &it->second;
    return n;
  }
  int calls = 0;
  bool stuck = false;

 private:
  std::map<std::string, korvane::TLoginInfo> logins_;
};

std::vector<bool> ReadyAt(size_t count, std::vector<size_t> ready) {
  std::vector<bool> v(count, false);
  for (size_t i : ready) v[i] = true;
  return v;
}

TEST(TradeLogin, AnyReadyLoginOfTheWholeTableCounts) {
  const struct {
    const char* name;
    std::vector<bool> logins;
    bool expected;
  } cases[] = {
      {"no logins", {}, false},
      {"one login, not ready", ReadyAt(1, {}), false},
      {"only the first ready", ReadyAt(3, {0}), true},
      {"only the last of three ready", ReadyAt(3, {2}), true},
      {"only a login on the third page ready", ReadyAt(150, {149}), true},
      {"exactly one full page, the last ready", ReadyAt(64, {63}), true},
      {"two full pages, none ready", ReadyAt(128, {}), false},
  };
  for (const auto& c : cases) {
    LoginTable link(c.logins);
    EXPECT_EQ(AnyTradeLoginReady(&link), c.expected) << c.name;
  }
  EXPECT_FALSE(AnyTradeLoginReady(nullptr));
}

TEST(TradeLogin, ALinkThatRepeatsItsFirstPageDoesNotHoldTheCaller) {
  LoginTable link(ReadyAt(200, {199}));
  link.stuck = true;
  EXPECT_FALSE(AnyTradeLoginReady(&link));
  EXPECT_LE(link.calls, 200 / 64 + 2);
}

}  // namespace
}  // namespace mainshell
