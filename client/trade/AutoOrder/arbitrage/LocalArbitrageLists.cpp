/*
 * Keeps the tab's accounts, leg choices and list entries in step with ClientLink's users. The
 * filled account map feeds the other account functions: its size decides whether a leg is preset,
 * cleared or left to the user's choice. The list functions return language text numbers rather
 * than texts, and a mode text is turned back into a leg by comparing it with the same language
 * entries.
 */
#include "LocalArbitrageLists.h"

#include <cstring>

#include "Texts.h"
#include "korvane/PipeRecords.h"

namespace autoorder {

namespace {

// The length is bounded by the array's size, so a field that fills its array without a terminating
// zero is still read correctly.
std::string ArbListField(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

bool FillArbitrageAccounts(korvane::IClientLink* link, ArbitrageAccounts& out) {
  if (link == nullptr) return false;
  // Cleared only after the link check: without ClientLink the caller keeps its earlier accounts,
  // while a user count of zero leaves the map empty and still returns true.
  out.clear();
  const int count = link->GetUserCount();
  if (count <= 0) return true;
  std::vector<const void*> records(std::size_t(count), nullptr);
  // The returned number is capped at the buffer's size; a negative one just skips the loop.
  const int n = std::min(link->GetUsers("", "", records.data(), count, true), count);
  for (int i = 0; i < n && i < kArbitrageUserWalk; ++i) {
    const auto* record = static_cast<const korvane::TUserRecord*>(records[std::size_t(i)]);
    // Records skipped here still use up the walk, since i counts records and not accounts.
    if (record == nullptr || record->Login == nullptr || record->Login->IsReady == 0) continue;
    if (record->Login->UserType == 't') break;
    const std::string user = ArbListField(record->User, sizeof record->User);
    // The first record of a user number wins; later ones with the same number are dropped.
    if (out.count(user) != 0) continue;
    std::string name = ArbListField(record->Name, sizeof record->Name);
    if (name.empty()) name = user;
    out.emplace(user, TArbitrageAccount{user, name, ArbListField(record->Sign, sizeof record->Sign)});
  }
  // The sign is copied before the empty key goes in, because afterwards begin() would be that new
  // entry.
  if (out.size() > 1) {
    const std::string sign = out.begin()->second.Sign;
    out.emplace(std::string(), TArbitrageAccount{"", "", sign});
  }
  return true;
}

std::optional<std::string> UserNoChangeText(const ArbitrageAccounts& accounts) {
  if (accounts.empty()) return std::nullopt;
  if (accounts.size() == 1) return "user=" + accounts.begin()->second.UserNo;
  return std::string("user=");
}

// Three legs, for example, give 22, 23, 24, 25, 27, 28, 29, 31: leg C's two entries are in, leg
// D's are not.
std::vector<unsigned> SpreadModeTexts(int legCount) {
  std::vector<unsigned> texts = {22, 23, 24};
  if (legCount > 2) texts.push_back(25);
  if (legCount == 4) texts.push_back(26);
  texts.insert(texts.end(), {27, 28});
  if (legCount > 2) texts.push_back(29);
  if (legCount == 4) texts.push_back(30);
  texts.push_back(31);
  return texts;
}

std::vector<unsigned> OpenCloseTexts(int legCount, bool secondTrigger) {
  if (secondTrigger) return {271, 272, 273, 274};
  std::vector<unsigned> texts = {18, 19, 20};
  if (legCount == 2) texts.insert(texts.end(), {263, 264});
  return texts;
}

void TArbitrageLegAccounts::Reset(const ArbitrageAccounts& accounts) {
  *this = TArbitrageLegAccounts{};
  if (accounts.size() != 1) return;
  const TArbitrageAccount& only = accounts.begin()->second;
  for (int i = 0; i < 4; ++i) {
    UserNo[i] = only.UserNo;
    Sign[i] = only.Sign;
  }
  AccountName = only.UserName;
}

std::vector<int> TArbitrageLegAccounts::Select(const ArbitrageAccounts& accounts, int leg, const std::string& text,
                                               int legCount) {
  std::vector<int> chosen;
  if (leg < 0 || leg > 3) return chosen;
  const auto found = accounts.find(text);
  const TArbitrageAccount* entry = found != accounts.end() ? &found->second : nullptr;
  const auto take = [&](int i) {
    if (entry == nullptr) return;
    UserNo[i] = entry->UserNo;
    Sign[i] = entry->Sign;
  };
  take(leg);
  chosen.push_back(leg);
  if (leg != 0) return chosen;
  if (entry != nullptr) {
    AccountName = entry->UserName;
    // A sole account's sign goes to all four legs, even those at or beyond legCount, whose user
    // number stays as it was.
    if (accounts.size() == 1)
      for (int i = 1; i < 4; ++i) Sign[i] = entry->Sign;
  }
  for (int i = 1; i < legCount && i < 4; ++i) {
    take(i);
    chosen.push_back(i);
  }
  return chosen;
}

int ModeTextLeg(const std::wstring& modeText) {
  // Turned away first so that an empty text cannot match a language entry that is itself empty.
  if (modeText.empty()) return -1;
  for (int leg = 0; leg < 4; ++leg)
    if (modeText == GetLangText(23 + unsigned(leg)) || modeText == GetLangText(27 + unsigned(leg))) return leg;
  return -1;
}

}  // namespace autoorder
