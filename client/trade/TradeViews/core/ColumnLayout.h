// The column layout files of the list views: each view's column order,
// visibility, alignment and width in config/TradeViews.Header.pri (one
// section per view name, keys "0", "1" ... "id|visible|alignment|width|title"),
// the columns an installation hides in config/TradeViews.Ignore.pub (key
// "ignoreCol", ids joined by "|"), and the items the column dialog shows.
// UI thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "View.h"
#include "korvane/FuncPanelsApi.h"

namespace tradeviews {

// Loads up to columnCount entries; false (keeping those read) at the first
// missing key or without a file. newFormat tells the form of the last line.
bool LoadHeaderConfig(const std::wstring& viewName, int columnCount, std::vector<TColumnEntry>& list,
                      bool& newFormat);
bool SaveHeaderConfig(const std::wstring& viewName, const std::vector<TColumnEntry>& list);
void ParseHeaderLine(const wchar_t* value, TColumnEntry& entry, bool& newFormat);
bool LoadIgnoredColumns(const std::wstring& viewName, std::vector<std::int32_t>& ids);
// Items for the column dialog (title cut to 20 characters; shown = visible
// and not ignored), at most count.
void GetColumnItems(const std::vector<TColumnEntry>& list, korvane::PlateColumn* items, std::uint8_t count);

std::string HeaderConfigFile();
std::string IgnoreFile();

}  // namespace tradeviews
