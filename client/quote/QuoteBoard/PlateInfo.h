// A plate (sector): a named list of contracts a quote grid shows as one
// page with its own columns. The plate manager creates and owns every plate;
// the quote grids fill its columns, rows and commodity groups through the
// file operations below.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "korvane/FuncPanelsApi.h"

namespace quoteboard {

#pragma pack(push, 1)
// One row: a ClientLink contract record (IsSpread 0, its address in the
// first 8 bytes) or a spread code text (IsSpread 1).
struct PlateRow {
  union {
    const void* Contract;
    char SpreadCode[101];
  };
  std::uint8_t IsSpread;
  std::uint64_t Index;  // the plate's row count when the row was added
};
static_assert(sizeof(PlateRow) == 110);
#pragma pack(pop)

struct CommodityTab {
  const PlateRow* FirstRow = nullptr;
  float Width = 0;
};

inline constexpr int kMaxPlateColumns = 128;
inline constexpr int kMaxCommodityTabs = 240;

struct PlateInfo {
  char Key[21] = {};
  wchar_t Name[51] = {};
  float NameWidth = 0;
  bool IsUserRows = false;  // a self-selected plate: rows from its row file
  PlateInfo* Parent = nullptr;
  std::vector<std::unique_ptr<PlateInfo>> SubPlates;
  korvane::PlateColumn Columns[kMaxPlateColumns] = {};
  std::uint8_t ColumnCount = 0;
  std::vector<PlateRow> Rows;
  CommodityTab CommodityTabs[kMaxCommodityTabs] = {};
  std::uint8_t CommodityTabCount = 0;
  bool IsOption = false;
  bool IsNews = false;
  std::uint32_t OptionRowCount = 0;
  const void* OptionTarget1 = nullptr;
  const void* OptionTarget2 = nullptr;
  bool IsSelfSpread = false;
  bool IsHisData = false;
  bool Visible = true;
  bool IsHotSpot = false;
  std::uint32_t HotSpotRowCount = 0;
  bool IsSystem = true;  // from the server, or built from a system self-plate entry

  std::string KeyText() const { return std::string(Key, strnlen(Key, sizeof(Key) - 1)); }
  bool IsMainPlate() const;

  // The column arithmetic and file operations of the quote grids
  // (client/quote/grids/PlateData.cpp): rows, columns, option targets.
  std::uint32_t GetRowCount() const;
  int VisibleColumnCount() const;
  int VisibleColumnsWidth() const;
  int VisibleColumnsWidthFrom(int n) const;
  int ColumnAtOffset(int w) const;
  void LoadRows();
  void SaveRows();
  void LoadQuoteFields(bool shipped);
  void SaveQuoteFields();
  void LoadOptionTargets();
  void SaveOptionTargets();
  void BuildCommodityTabs();
  void ClearRows();
};

// The commodities of a quote-server plate's contract list, in list order,
// none twice in a row (commodity records of ClientLink).
void GetExchangeCommodities(const std::string& plateKey, std::vector<const void*>& out);

// The plate files' names under config/QuoteFrames (the key made safe for a
// file name; the column file drops '*' first).
std::string ColumnFilePath(const PlateInfo& plate, bool shipped);
std::string RowFilePath(const PlateInfo& plate);
std::string OptionTargetFilePath();

// Copies at most max characters and terminates.
void CopyKey(char* field, std::size_t size, const std::string& key);
void CopyName(wchar_t* field, std::size_t size, const std::wstring& name);

}  // namespace quoteboard
