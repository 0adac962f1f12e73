/*
 * Turns account choices into caret-delimited keys and table filter entries, and rebuilds the
 * checkable rows of an account list. ReadFilterRecord copies a choice from the shell's board and
 * bounds its count; MakeFilterKey and FilterAccount read such a record, and AppendKeyItems spreads
 * a key over table entries. WalkUsers enumerates the link's accounts for FindUserRecord and
 * RefreshUserFilter. Both rebuilding functions carry the old check marks over, so they read the
 * old rows before replacing them.
 */
#include "UserFilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "Format.h"
#include "Globals.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/DataContainer.h"
#include "korvane/MainShellApi.h"
#include "korvane/PipeRecords.h"

namespace tradeviews {

namespace {

// A field filled to its last byte has no terminating zero; the bound keeps the read inside the
// array.
std::string BoundedField(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// A row whose shown text and sent value are the same (at most 49 bytes).
TFilterRow AccountRow(const std::string& text, bool checked) {
  TFilterRow row{};
  const std::size_t n = std::min<std::size_t>(text.size(), 49);
  std::memcpy(row.name, text.data(), n);
  std::memcpy(row.value, text.data(), n);
  row.checked = checked ? 1 : 0;
  return row;
}

}  // namespace

std::string MakeFilterKey(const korvane::TAccountFilterRecord& record) {
  std::string key;
  if (record.Kind == 0) {
    const std::string user = BoundedField(record.User, sizeof record.User);
    if (!user.empty()) key = "^" + user + "^";
    return key;
  }
  if (record.Kind != 1 && record.Kind != 2) return key;
  const std::uint32_t given = record.Count;  // a copy: the record is packed
  // The clamp keeps the loop inside Entries whatever the record claims. Members A1 and B2 give
  // "^A1^^B2^": each name has its own pair of carets, so two meet between neighbours.
  const std::uint32_t count = std::min(given, korvane::kAccountFilterMax);
  for (std::uint32_t i = 0; i < count; ++i)
    key += "^" + BoundedField(record.Entries[i].User, sizeof record.Entries[i].User) + "^";
  return key;
}

void AppendKeyItems(std::vector<korvane::TTableConfigItem>& out, std::uint32_t kind, const std::string& key) {
  constexpr std::size_t kPiece = 100;
  for (const std::string& piece : TFilterList::SplitCheckedText(key, kPiece)) {
    korvane::TTableConfigItem item{};
    item.ItemType = kind;
    // The zeroed item pads a shorter piece; a piece of 100 bytes is copied without a zero of its
    // own.
    std::memcpy(item.Value, piece.data(), std::min(piece.size(), kPiece));
    out.push_back(item);
  }
}

bool FilterAccount(const korvane::TAccountFilterRecord& record, std::string& user, std::string& sign) {
  if (record.Kind == 0) {
    user = BoundedField(record.User, sizeof record.User);
    sign = BoundedField(record.Sign, sizeof record.Sign);
    return !user.empty();
  }
  // Leaving here keeps user and sign as the caller passed them; past this point they are
  // overwritten even when the result is false.
  if ((record.Kind != 1 && record.Kind != 2) || record.Count == 0) return false;
  user = BoundedField(record.Entries[0].User, sizeof record.Entries[0].User);
  sign = BoundedField(record.Entries[0].Sign, sizeof record.Entries[0].Sign);
  return !user.empty();
}

// The pointer returned is the link's own record, not a copy.
const korvane::TUserRecord* FindUserRecord(const char* user) {
  if (user == nullptr) return nullptr;
  for (const korvane::TUserRecord* u : WalkUsers(TradeLink()))
    if (std::strncmp(u->User, user, sizeof u->User) == 0) return u;
  return nullptr;
}

std::vector<const korvane::TUserRecord*> WalkUsers(korvane::IClientLink* link) {
  std::vector<const korvane::TUserRecord*> users;
  if (link == nullptr) return users;
  std::set<const void*> seen;
  std::string user, sign;
  bool next = false;
  const void* record = nullptr;
  // The walk starts with empty names and next false; after that, the user and sign of the last
  // record tell the link where to go on.
  while (link->GetUsers(user.c_str(), sign.c_str(), &record, 1, next) == 1 && record != nullptr) {
    if (!seen.insert(record).second) break;  // the walk came back to a record
    const auto* u = static_cast<const korvane::TUserRecord*>(record);
    users.push_back(u);
    user = BoundedField(u->User, sizeof u->User);
    sign = BoundedField(u->Sign, sizeof u->Sign);
    next = true;
    // Cleared so that a call which reports 1 without delivering a record ends the loop instead of
    // reusing the last one.
    record = nullptr;
  }
  return users;
}

void RefreshUserFilter(std::vector<TFilterRow>& rows) {
  // Taken before the clear, which wipes the check marks. An account that is not ready now loses
  // its row and its mark with it.
  const std::string checked = TFilterList::GetChecked(rows);
  rows.clear();
  for (const korvane::TUserRecord* u : WalkUsers(TradeLink())) {
    if (u->Login == nullptr || u->Login->IsReady != 1) continue;
    const std::string user = BoundedField(u->User, sizeof u->User);
    // The carets make the search match whole names: in "^12^^345^" the account 34 is not found,
    // since "^34^" does not occur.
    rows.push_back(AccountRow(user, checked.find("^" + user + "^") != std::string::npos));
  }
}

void FillUserFilter(std::vector<TFilterRow>& rows, const std::vector<std::string>& texts) {
  std::vector<TFilterRow> fresh;
  std::set<std::string> taken;
  for (const std::string& entry : texts) {
    // Cut to the length AccountRow stores, or a longer text would never match its existing row.
    // Texts that differ only after byte 49 count as one.
    const std::string text = entry.substr(0, std::min<std::size_t>(entry.size(), 49));
    if (!taken.insert(text).second) continue;
    auto old = std::find_if(rows.begin(), rows.end(),
                            [&](const TFilterRow& r) { return BoundedField(r.name, sizeof r.name) == text; });
    fresh.push_back(old != rows.end() ? *old : AccountRow(text, false));
  }
  // The old rows are searched and copied from until here, which is why the new list is built
  // apart.
  rows = std::move(fresh);
}

std::wstring JoinCheckedNames(const std::vector<TFilterRow>& rows) {
  std::wstring joined;
  for (const TFilterRow& r : rows) {
    if (r.name[0] == '\0' || r.checked == 0) continue;
    wchar_t wide[101] = {};
    const std::string value = BoundedField(r.value, sizeof r.value);
    MbToWide(value.c_str(), wide, 101, 936);
    joined += wide;
    joined += L' ';
  }
  // Checked values A1 and B2 give "A1 B2 ", with the last blank kept.
  return joined;
}

// ---- Positions, fills and options: the account filter of "FilterUser" ----

bool ReadFilterRecord(const char* text, korvane::TAccountFilterRecord& out) {
  out = korvane::TAccountFilterRecord{};
  if (text == nullptr) return false;
  char* end = nullptr;
  const long long id = std::strtoll(text, &end, 10);
  // The whole text has to be one positive decimal number: "12x" fails on the rest, "x" on having
  // no digits.
  if (end == text || *end != '\0' || id <= 0) {
    // Empty text and "0" are the normal ways to say no filter, so they are not logged.
    if (text[0] != '\0' && std::strcmp(text, "0") != 0) LogLine("account filter \"%.40s\" is no board id", text);
    return false;
  }
  korvane::IMainShellApi* shell = GetDisplayGlobals().mainShell;
  if (shell == nullptr) return false;
  const int size = shell->GetBoardRecord(id, &out, int(sizeof out));
  // Also guards the subtraction below, which is unsigned and would wrap for a size smaller than
  // the head.
  if (size < int(korvane::kAccountFilterHead)) {
    LogLine("account filter %lld is not on the board (%d)", id, size);
    out = korvane::TAccountFilterRecord{};
    return false;
  }
  // A record shorter than its count says holds no more entries than it brought.
  const std::uint32_t brought = std::uint32_t((std::min<std::size_t>(std::size_t(size), sizeof out) -
                                               korvane::kAccountFilterHead) / sizeof(korvane::TAccountFilterEntry));
  const std::uint32_t given = out.Count;  // a copy: the record is packed
  // The division above drops an entry that arrived in part. A count of 5 with bytes for 3 entries
  // becomes 3, so readers of the record stay within what was delivered.
  out.Count = std::min({given, korvane::kAccountFilterMax, brought});
  return true;
}

}  // namespace tradeviews

namespace tradeviews {

std::vector<std::string> PushedValueTexts(korvane::IDataContainer* rows) {
  std::vector<std::string> texts;
  if (rows == nullptr) return texts;
  const int n = rows->Count();
  for (int i = 0; i < n; ++i) {
    const auto* entry = static_cast<const char*>(rows->At(std::uint32_t(i)));
    // The texts are copied, so the result does not depend on the container afterwards. A null
    // entry is skipped, which can leave fewer texts than Count.
    if (entry != nullptr) texts.emplace_back(entry, strnlen(entry, 50));
  }
  return texts;
}

}  // namespace tradeviews
