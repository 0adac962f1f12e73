/*
 * Reads and writes the per-view column lists as profile text and turns them into items for the
 * column dialog. A load passes each numbered value through ParseHeaderLine; a save writes the
 * fields in the order that parser expects, so a saved line is read back in the form with a width.
 * The functions keep nothing between calls: the two files hold the state, and the caller owns the
 * lists.
 */
#include "ColumnLayout.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fstream>

#include "Globals.h"
#include "platform/Codepage.h"
#include "platform/Profile.h"

namespace tradeviews {

namespace {

// A wide-text integer as the system's conversion reads it: leading blanks,
// a sign, digits; anything else ends it (0 without digits).
std::int32_t WideInt(const wchar_t* text) {
  if (text == nullptr) return 0;
  return std::int32_t(std::wcstol(text, nullptr, 10));
}

bool FileReadable(const std::string& path) { return std::ifstream(path, std::ios::binary).is_open(); }

}  // namespace

std::string HeaderConfigFile() { return ProgramFolder() + "/config/TradeViews.Header.pri"; }
std::string IgnoreFile() { return ProgramFolder() + "/config/TradeViews.Ignore.pub"; }

// Each field is stored before the next bar is looked for, so a short line leaves the later fields
// as the caller's entry had them. "7|1|2" gives id 7, shown, alignment 2 and newFormat false;
// "7|1|2|80|Name" adds width 80 and sets newFormat true. The title is not read back.
void ParseHeaderLine(const wchar_t* value, TColumnEntry& entry, bool& newFormat) {
  entry.available = 1;
  if (value == nullptr) return;
  entry.id = WideInt(value);
  const wchar_t* first = std::wcschr(value, L'|');
  if (first == nullptr) return;
  entry.visible = WideInt(first + 1) != 0 ? 1 : 0;
  const wchar_t* second = std::wcschr(first + 1, L'|');
  if (second == nullptr) return;
  const wchar_t* third = std::wcschr(second + 1, L'|');
  const std::int32_t alignment = WideInt(second + 1);
  if (third == nullptr) {
    entry.alignment = alignment;
    newFormat = false;
    return;
  }
  // The unsigned compare catches negative numbers too: 0 and 1 stay, while -1 and 5 both become 2.
  entry.alignment = std::uint32_t(alignment) > 1 ? 2 : alignment;
  entry.width = WideInt(third + 1);
  newFormat = true;
}

bool LoadHeaderConfig(const std::wstring& viewName, int columnCount, std::vector<TColumnEntry>& list,
                      bool& newFormat) {
  list.clear();
  const std::string file = HeaderConfigFile();
  if (!FileReadable(file)) return false;
  for (int i = 0; i < columnCount; ++i) {
    std::wstring value = platform::ProfileGetStringW(file, viewName, std::to_wstring(i), L"");
    if (value.size() > 1023) value.resize(1023);
    if (value.empty()) return false;
    TColumnEntry entry;
    ParseHeaderLine(value.c_str(), entry, newFormat);
    list.push_back(entry);
  }
  return true;
}

bool SaveHeaderConfig(const std::wstring& viewName, const std::vector<TColumnEntry>& list) {
  const std::string file = HeaderConfigFile();
  // Append mode creates a file that is not there and leaves an existing one as it was. The
  // temporary stream is closed again before the first profile write.
  if (!std::ofstream(file, std::ios::binary | std::ios::app).is_open()) {
    LogLine("column layout not saved: %s cannot be created", file.c_str());
    return false;
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    const TColumnEntry& e = list[i];
    wchar_t value[160];
    std::swprintf(value, 160, L"%d|%d|%d|%d|%ls", e.id, int(e.visible), e.alignment, e.width,
                  std::wstring(e.title, wcsnlen(e.title, 30)).c_str());
    if (!platform::ProfileWriteStringW(file, viewName, std::to_wstring(i), value))
      LogLine("column %zu of a view not saved to %s", i, file.c_str());
  }
  return true;
}

bool LoadIgnoredColumns(const std::wstring& viewName, std::vector<std::int32_t>& ids) {
  ids.clear();
  const std::string file = IgnoreFile();
  if (!FileReadable(file)) return true;
  std::wstring value = platform::ProfileGetStringW(file, viewName, L"ignoreCol", L"");
  if (value.size() > 1023) value.resize(1023);
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t bar = value.find(L'|', start);
    if (bar == std::wstring::npos) bar = value.size();
    // Empty pieces are skipped, so "3||8|" yields 3 and 8.
    if (bar > start) ids.push_back(WideInt(value.substr(start, bar - start).c_str()));
    start = bar + 1;
  }
  return true;
}

void GetColumnItems(const std::vector<TColumnEntry>& list, korvane::PlateColumn* items, std::uint8_t count) {
  if (items == nullptr) return;
  for (std::size_t i = 0; i < list.size() && i < count; ++i) {
    const TColumnEntry& e = list[i];
    korvane::PlateColumn item{};
    // FieldId is the position in the list, not the column's id; count is a byte, so the position
    // fits.
    item.FieldId = std::uint8_t(i);
    for (int k = 0; k < 20 && e.title[k] != L'\0'; ++k) item.Name[k] = char16_t(e.title[k]);
    item.Width = std::uint16_t(e.width);
    item.Flag = std::uint8_t(e.alignment);
    item.Visible = e.visible != 0 && e.ignored == 0 ? 1 : 0;
    std::memcpy(&items[i], &item, sizeof item);
  }
}

}  // namespace tradeviews
