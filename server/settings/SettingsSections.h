// The readers and writers of the document's sections: the six settings
// blocks (one Config per record field), the seven row tables and the spread
// set (one Table each). Readers fill fresh records from the document with
// the built-in defaults; writers put records into the document (the caller
// saves it).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <korvane/SettingsStoreApi.h>

#include "ConfigDocument.h"

namespace settingsstore {

inline constexpr int kBlockTypes = 6;
inline constexpr int kListTypes = 7;
inline constexpr int kKeyedLists = 5;  // list types 0 to 4 are keyed by name

using Bytes = std::vector<std::uint8_t>;

// Width of the name at the start of a row of each list type.
inline constexpr std::size_t kRowKeyWidth[kListTypes] = {21, 101, 101, 101, 101, 11, 101};

// The name of a row: its leading text, read no further than `width` bytes.
std::string RowName(const void* row, std::size_t width);

// ---- blocks ----------------------------------------------------------------------
void LoadBlock(const ConfigDocument& doc, int type, bool package185, std::uint8_t* out);
void SaveBlock(ConfigDocument& doc, int type, const std::uint8_t* block);

// ---- row tables -------------------------------------------------------------------
// Lists 0 to 4 keyed by name (the built-in "Default" rows included); list 5
// in document order.
void LoadKeyedList(const ConfigDocument& doc, int type, bool package185, std::map<std::string, Bytes>* out);
void LoadBatchGroups(const ConfigDocument& doc, std::vector<korvane::TBatchGroupRow>* out);
// The declared volumes of the base-data file (in file order), with the
// document's values for the names the file defines. Nothing for a
// market-maker installation.
void LoadDeclaredVol(const ConfigDocument& doc, const std::string& baseDataFile, bool marketMaker,
                     std::vector<korvane::TDeclaredVolRow>* out);
// Writes a list's table: rows of the list's size, back to back.
void SaveList(ConfigDocument& doc, int type, const std::vector<const std::uint8_t*>& rows);

// ---- spreads ----------------------------------------------------------------------
void LoadSpreads(const ConfigDocument& doc, std::vector<korvane::TSpreadConfig>* out);
void SaveSpreads(ConfigDocument& doc, const std::vector<korvane::TSpreadConfig>& spreads);

// The table row of a record of a list (list 7 stands for a spread), and back.
ConfigRow EncodeRow(int type, const std::uint8_t* record);
void DecodeRow(int type, const ConfigRow& row, std::uint8_t* record);
inline constexpr int kSpreadRowType = 7;

}  // namespace settingsstore
