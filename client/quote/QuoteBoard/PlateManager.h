// The one owner of every plate of the client process: built once from the
// server's plate tree (through ClientLink), the built-in plates and the
// user's self-selected plates, sorted into plate classes, with the user's
// per-plate settings that belong with the plates (contract notes, hidden
// commodities, outer-market plates, self-plate list and names, the
// drawing-tools tool bar; files in PlateFiles.cpp). UI thread only.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PlateInfo.h"
#include "korvane/FuncPanelsApi.h"

namespace korvane {
struct TSpreadDefEntry;
}

namespace quoteboard {

enum PlateClass : int {
  kClassSelf = 1,
  kClassFutures = 2,
  kClassOption = 3,
  kClassOuter = 4,
  kClassGold = 5,
  kClassForex = 6,
  kClassSecurity = 7,
  kClassNews = 8,
  kClassHistory = 10,
};

class PlateManager {
 public:
  static PlateManager& Instance();
  // A fresh manager for a test; the instance is replaced.
  static void ResetForTest();

  // Builds every plate, once. The factory's ReloadPlates reaches it only
  // after ClientLink reported its data ready (SetDataReady).
  void LoadPlates();
  void SetDataReady() { dataReady_ = true; }
  bool dataReady() const { return dataReady_; }
  bool loaded() const { return loaded_; }

  PlateInfo* AddPlate(const std::string& key, const std::wstring& name, const std::string& parentKey, bool fromServer);
  void AssignPlateClass(PlateInfo* plate, const std::string& groupCode);
  PlateInfo* FindPlate(const std::string& key) const;
  PlateInfo* FindSelfSpreadPlate() const;
  // The definition ClientLink keeps of a user-made spread (kind 'S') under
  // exactly this text: false for an empty text or one ClientLink does not
  // know (out then untouched).
  bool GetSpreadInfo(const char* text, korvane::TSpreadDefEntry* out) const;
  bool FindPlateClass(int* outClass, const std::string& key, const char* commodity) const;
  void AddPlateContract(PlateInfo* plate, const void* contract);
  void AddSpreadToPlate(PlateInfo* plate, const std::string& spreadCode);
  bool PlateHasContract(const PlateInfo* plate, const std::string& contractText) const;
  void BuildSelfSubPlates();
  void ReloadSelfRows();
  void MeasurePlateNames();

  // Settings files (PlateFiles.cpp).
  void LoadPlateClasses();
  void LoadOuterPlateShow();
  void LoadHideCommodity();
  bool LoadSelfPlates();
  bool LoadSelfPlateNames();
  void LoadContractNotes();
  bool LoadToolsBar();
  bool SaveContractNotes();
  bool SaveSelfPlates();
  bool SaveSelfPlateNames();
  bool SaveHideCommodity();
  bool SaveOuterPlateShow();
  bool SaveToolsBar();
  void ReadDefaultColumns();

  // The data, read and changed in place by its users.
  std::vector<std::unique_ptr<PlateInfo>>& plates() { return plates_; }
  std::map<int, std::vector<PlateInfo*>>& classes() { return classes_; }
  std::vector<korvane::SelfPlateEntry>& selfPlates() { return selfPlates_; }
  std::map<std::string, std::wstring>& contractNotes() { return contractNotes_; }
  std::map<std::string, std::vector<std::string>>& hiddenCommodities() { return hidden_; }
  std::vector<std::string>& outerPlates() { return outerPlates_; }
  std::map<int, std::vector<std::wstring>>& classExchanges() { return classExchanges_; }
  const korvane::PlateColumn* defaultColumns() const { return defaultColumns_; }
  int defaultColumnCount() const { return defaultColumnCount_; }
  const korvane::PlateColumn* DefaultColumn(int fieldId) const {
    return fieldId >= 0 && fieldId < kMaxPlateColumns ? defaultIndex_[fieldId] : nullptr;
  }

  static std::string ConfigFile(const char* name);

 private:
  PlateManager() = default;
  void ApplySelfPlateNames(const std::map<std::string, std::wstring>& names);

  korvane::PlateColumn defaultColumns_[kMaxPlateColumns] = {};
  int defaultColumnCount_ = 0;
  const korvane::PlateColumn* defaultIndex_[kMaxPlateColumns] = {};
  std::vector<std::string> outerPlates_;
  std::vector<std::unique_ptr<PlateInfo>> plates_;
  std::map<int, std::vector<PlateInfo*>> classes_;
  std::vector<korvane::SelfPlateEntry> selfPlates_;
  std::map<std::string, std::wstring> contractNotes_;
  std::map<std::string, std::vector<std::string>> hidden_;
  bool loaded_ = false;
  bool dataReady_ = false;
  std::map<int, std::vector<std::wstring>> classExchanges_;
};

// A self-plate entry from its parts (key cut to 20, name to 50).
korvane::SelfPlateEntry MakeSelfEntry(const std::string& key, const std::wstring& name, bool visible, bool system);
std::string EntryKey(const korvane::SelfPlateEntry& e);
std::wstring EntryName(const korvane::SelfPlateEntry& e);

// The commodity number of a code: the part after the exchange and the type
// letter, up to the next '|' ("ZCE|F|AP|605" and "ZCE|F|AP" -> "AP").
std::string CommodityNumber(const std::string& code);

// The quote grids' table of column kinds: a field id is a column when its
// kind is not 0 (0 to 50, 106 to 115, 120 to 126).
bool IsColumnField(int fieldId);

}  // namespace quoteboard
