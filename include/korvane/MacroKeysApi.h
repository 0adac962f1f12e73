// MacroKeys: the client's quick macros, fetched as "MacroKeys" "1.0.0.1".
// Its one object, IQuickData, lets other plug-ins count, read, search, add,
// change and delete macros. Every operation answers "nothing" (0, false, 3)
// until the catalogue is loaded. UI thread only.
//
// Texts: UTF-8 at this boundary, GBK inside MacroKeys (and in its key map).
// AddMacro and UpdateMacro convert Name and Tag (AddMacro also Key and
// ShownKey) from UTF-8; GetMacros hands Name and Tag back in UTF-8 when that
// form fits the field, else in GBK. Records SearchMacros points at are the
// catalogue's own, in GBK. Contract records' names are ClientLink's (GBK).
#pragma once
#include <cstddef>
#include <cstdint>

namespace korvane {

class IDataContainer;

inline constexpr const wchar_t* kMacroKeysName = L"MacroKeys";
inline constexpr const wchar_t* kMacroKeysVersion = L"1.0.0.1";

// Macro kinds (TMacroRecord::Kind).
enum : std::int32_t {
  kMacroIndicator = 1,
  kMacroKLine = 2,
  kMacroTimeChart = 3,
  kMacroTickChart = 4,
  kMacroContract = 5,
  kMacroStock = 6,
  kMacroAuto = 7,
  kMacroCustomPeriod = 8,  // added and deleted by FuncPanels' custom-period dialog
  kMacroUserIndicator = 9,
};

#pragma pack(push, 1)
// One macro; Key is its identity, compared byte for byte.
struct TMacroRecord {
  char Key[31];
  char ShownKey[31];       // what the user types; Key when no key map entry
  char Name[101];
  char Tag[51];            // a '*' ranks the record last in searches
  char Initials[51];
  char CommodityType[11];  // contract records only
  std::int32_t Index;
  std::int32_t Kind;       // 1..9, 0 unknown
  char ContractId[51];     // contract records only
};
#pragma pack(pop)
static_assert(sizeof(TMacroRecord) == 335);
static_assert(offsetof(TMacroRecord, Name) == 62 && offsetof(TMacroRecord, Tag) == 163 &&
              offsetof(TMacroRecord, Initials) == 214 && offsetof(TMacroRecord, CommodityType) == 265 &&
              offsetof(TMacroRecord, Index) == 276 && offsetof(TMacroRecord, Kind) == 280 &&
              offsetof(TMacroRecord, ContractId) == 284);

class IQuickData {
 public:
  virtual int GetMacroCount(int kind) = 0;                                   // 0
  // Copies up to max records of the kind; callers ask the count first.
  virtual void GetMacros(int kind, TMacroRecord* out, int max) = 0;          // 1
  // 0 done; 3 not ready, null or no record with its Key.
  virtual int UpdateMacro(const TMacroRecord* record) = 0;                   // 2
  // Adds pointers to the catalogue's hits (valid until the next add or
  // delete): key hits, initials hits, then demoted hits.
  virtual void SearchMacros(const char* text, IDataContainer* out) = 0;      // 3
  // False when not ready, null, or its Key is taken; also for a Key holding
  // ',', '"', CR, LF, '=', '[' or ']' (nothing written). In Name and Tag each
  // ',', '"', CR and LF becomes a blank.
  virtual bool AddMacro(const TMacroRecord* record) = 0;                     // 4
  // Kinds 8 and 9 only; false when not ready, null or no such Key (looked up
  // as given, then in its GBK form).
  virtual bool DeleteMacro(const TMacroRecord* record) = 0;                  // 5

 protected:
  ~IQuickData() = default;
};

}  // namespace korvane
