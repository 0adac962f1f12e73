// The quick-macro catalogue: the record lists, the macro-line files, the key
// map, the option names of the stock-option gateway and the contracts of
// ClientLink, read once per run by the load thread and changed afterwards
// only on the UI thread. Texts inside are GBK; the macro-line files are
// UTF-8, the key map a GBK profile file.
#pragma once
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "korvane/MacroKeysApi.h"

namespace korvane {
class IClientLink;
struct TCommodityEntry;
}  // namespace korvane

namespace macrokeys {

using korvane::TMacroRecord;

// MacroKeys' contract collection: the ClientLink contract entries the load
// took into the catalogue. Slot order: count, item (null past the end),
// clear, a fourth that does nothing, append.
class TContractContain {
 public:
  virtual int Count() const { return static_cast<int>(items_.size()); }
  virtual const void* Item(int index) const {
    return index >= 0 && index < Count() ? items_[static_cast<std::size_t>(index)] : nullptr;
  }
  virtual void Clear() { items_.clear(); }
  virtual void Reserved() {}
  virtual void Append(const void* item) { items_.push_back(item); }
  virtual ~TContractContain() = default;

 private:
  std::vector<const void*> items_;
};

// What one load builds aside before it is published.
struct CatalogueLists {
  // Macro lines first (sorted by ShownKey), then the contract records.
  std::vector<TMacroRecord> catalogue;
  // The macro lines in load or add order; its size is the catalogue's N.
  std::vector<TMacroRecord> lines;
  std::map<std::string, std::string> optionNames;  // code -> name, GBK
  TContractContain contracts;
};

// Where the files are and what the load reads them for.
struct LoadContext {
  std::string hostFolder;  // the host program's folder, no trailing '/'
  int language = 2052;
  korvane::IClientLink* clientLink = nullptr;
};

// The body of a load: reads both macro-line files, the option names and
// the contracts into `out` and sorts the macro lines.
void LoadCatalogue(const LoadContext& context, CatalogueLists& out);

// The pieces of the load, also used by the interface operations.
void ReadLineFile(const std::string& path, int language, const std::map<std::string, std::string>& keyMap,
                  CatalogueLists& lists);
std::map<std::string, std::string> ReadKeyMap(const std::string& path);
void ReadOptionNames(const std::string& path, std::map<std::string, std::string>& names);
void CollectContracts(const LoadContext& context, CatalogueLists& lists);

// Key, CommodityType and Kind of a contract text EXCH|T|COMM|CONTRACT; a
// combination commodity joins the keys of its legs with its operators.
void ContractKey(const char* contract, const korvane::TCommodityEntry* commodity, TMacroRecord& record);

// Stable sort of the first n records by ShownKey, byte for byte (unsigned).
void SortMacroLines(std::vector<TMacroRecord>& catalogue, std::size_t n);

// Upper-case initials of a GBK text into a 51-byte field.
void MakeInitials(const char* name, char* out);

// In-place conversions of a field of `size` bytes; Key-like fields are cut
// at a whole character.
void Utf8ToGbk(char* text, int size);
// The UTF-8 form when it fits the field with its terminator; false (field
// unchanged) otherwise.
bool GbkToUtf8Fits(char* text, int size);

// The file writers; key is GBK.
std::string LineFilePath(const std::string& hostFolder);     // config/MacroKeys.Line.pri
std::string ShippedLinePath(const std::string& hostFolder);  // config/MacroKeys.Line.pub
std::string KeyMapPath(const std::string& hostFolder);       // config/MacroKeys.KeyMap.pri
std::string OptionNamePath(const std::string& hostFolder);   // server/config/CtpEtfGateway.Etf.pri
bool AppendMacroLine(const std::string& hostFolder, const TMacroRecord& record);
bool RemoveMacroLine(const std::string& hostFolder, const char* key);
bool WriteKeyMapEntry(const std::string& hostFolder, const TMacroRecord& record);
bool RemoveKeyMapEntry(const std::string& hostFolder, const char* key);

}  // namespace macrokeys
