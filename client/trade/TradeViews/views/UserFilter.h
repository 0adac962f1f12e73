// The views' account filter: the "^" key of an account choice, the account
// list of the logged-in accounts, a list refilled from delivered entries and
// the checked names joined for a description. UI thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "FilterList.h"
#include "korvane/TradeTabApi.h"
#include "korvane/TradeViewsApi.h"

namespace korvane {
class IClientLink;
class IDataContainer;
struct TUserRecord;
}  // namespace korvane

namespace tradeviews {

// "^user^" for one account, "^user^" per member for a group or a list, in
// member order; empty for none. The record is the view's own copy.
std::string MakeFilterKey(const korvane::TAccountFilterRecord& record);
// The account and sign of a choice: the account itself, or a group's first
// member; false when it names none.
bool FilterAccount(const korvane::TAccountFilterRecord& record, std::string& user, std::string& sign);
// Every user record of ClientLink, in its order (each once).
std::vector<const korvane::TUserRecord*> WalkUsers(korvane::IClientLink* link);
// The first user record of that user number (view message 1144), null for
// none or a null number.
const korvane::TUserRecord* FindUserRecord(const char* user);
// Rebuilds the list from the accounts whose login is ready, keeping checked
// the accounts the list had checked.
void RefreshUserFilter(std::vector<TFilterRow>& rows);
// Rebuilds the list from 51-byte entries (text char[50], one byte) in their
// order: a text already in the list keeps its row and check; a repeated
// text gives one row.
void FillUserFilter(std::vector<TFilterRow>& rows, const std::vector<std::string>& texts);
// The texts of a pushed value list (51-byte entries, text char[50]), in
// order; none for no list.
std::vector<std::string> PushedValueTexts(korvane::IDataContainer* rows);
// Each checked row's value (GBK) as wide text followed by a blank.
std::wstring JoinCheckedNames(const std::vector<TFilterRow>& rows);

// Filter entries of one kind carrying a "^" key: one entry per 100
// characters, so that a long key goes out whole; none for an empty key.
void AppendKeyItems(std::vector<korvane::TTableConfigItem>& out, std::uint32_t kind, const std::string& key);

// ---- Positions, fills and options: the account filter of "FilterUser" ----
// The record a "SelfOrder" "FilterUser" text names: the text is the MainShell
// board id of a TAccountFilterRecord. false for "0", empty or malformed text
// and for an id the board no longer holds (logged); the record is then
// cleared. The record is copied, never dropped: its sender drops it.
bool ReadFilterRecord(const char* text, korvane::TAccountFilterRecord& out);

}  // namespace tradeviews
