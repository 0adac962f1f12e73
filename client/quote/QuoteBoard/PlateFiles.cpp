// The plate manager's settings files under config/QuoteFrames: five JSON
// files, the outer-plate list, the plate classes and the default columns.
// A file that cannot be read or parsed, or that holds members of the wrong
// type, is logged and leaves the data in memory as it was; no file is
// rewritten because a read failed. Writes replace the file atomically.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "BoardContext.h"
#include "BoardLog.h"
#include "PlateManager.h"
#include "QuotedLines.h"
#include "Utf8Codec.h"
#include "korvane/LangPackApi.h"
#include "korvane/MainShellApi.h"
#include "platform/Codepage.h"
#include "platform/Profile.h"

namespace quoteboard {
namespace common = korvane::common;
namespace {

using nlohmann::json;

// The flag separates a file that could not be opened from an empty one, as both give an empty
// text: LoadOuterPlateShow keeps its list for the first and clears it for the second. Binary mode
// keeps the CR characters, which the line parsing strips itself.
std::string ReadWhole(const std::string& path, bool* opened) {
  std::ifstream in(path, std::ios::binary);
  *opened = static_cast<bool>(in);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The document of a settings file; false (logged) when it is missing,
// empty or broken.
bool ReadJson(const char* name, json& doc) {
  const std::string path = PlateManager::ConfigFile(name);
  bool opened = false;
  const std::string text = ReadWhole(path, &opened);
  // A missing or empty file ends here without a log line; the one below is for text that does not
  // parse. parse throws before the assignment, so doc then keeps its old value.
  if (!opened || text.empty()) return false;
  try {
    doc = json::parse(text);
    return true;
  } catch (const std::exception& e) {
    Log("settings file %s not read: %s", path.c_str(), e.what());
    return false;
  }
}

bool WriteJson(const char* name, const json& doc) {
  const std::string path = PlateManager::ConfigFile(name);
  // dump() runs before ReplaceFileContents is entered and throws when a string is not valid UTF-8,
  // so such a document is logged and the file on disk stays as it was.
  try {
    if (platform::ReplaceFileContents(path, doc.dump())) return true;
  } catch (const std::exception& e) {
    Log("settings file %s not written: %s", path.c_str(), e.what());
    return false;
  }
  Log("settings file %s could not be written", path.c_str());
  return false;
}

// The count key's entries of the array key, never past the array's end.
// Null when either is missing or of the wrong type.
const json* CountedArray(const json& doc, const char* countKey, const char* arrayKey, std::size_t* count) {
  if (!doc.is_object() || !doc.contains(countKey) || !doc.contains(arrayKey)) return nullptr;
  const json& n = doc[countKey];
  const json& array = doc[arrayKey];
  if (!n.is_number() || !array.is_array()) return nullptr;
  // Read as a double so that negative and fractional counts are accepted: with three entries, 5
  // gives 3, 2.7 gives 2 and -1 gives 0. A count below the array's size hides the entries after
  // it.
  const double wanted = n.get<double>();
  *count = wanted <= 0 ? 0 : std::min<std::size_t>(array.size(), static_cast<std::size_t>(wanted));
  return &array;
}

// Must pass before e[key] is read, because operator[] on a const json is undefined for an absent
// key. A true result also proves that e is an object.
bool HasString(const json& e, const char* key) { return e.is_object() && e.contains(key) && e[key].is_string(); }

std::string Cut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

}  // namespace

// Fills defaultColumns_ in file order and points defaultIndex_ from a field id to its column. Both
// are reset before the read, so a file that yields no line leaves no default columns. Without a
// language pack the CHS file is used.
void PlateManager::ReadDefaultColumns() {
  const std::wstring lang = Context().langPack ? Context().langPack->GetLangName() : L"CHS";
  const std::string path = ProgramFolder() + "/config/QuoteFrames/QuoteFrames.QuoteField." +
                           platform::FromWide(lang, platform::kCodePageUtf8) + ".pub";
  defaultColumnCount_ = 0;
  std::fill(std::begin(defaultIndex_), std::end(defaultIndex_), nullptr);
  ReadQuotedLines(path, 5, [this](const std::vector<std::wstring>& f) {
    if (defaultColumnCount_ >= kMaxPlateColumns) return;
    // Cut to one byte, the width of FieldId: 300 would become 44. The next test drops ids that are
    // no column field and repeated ids, so the first line of an id wins.
    const int id = static_cast<int>(std::wcstol(f[0].c_str(), nullptr, 10)) & 0xFF;
    if (id >= kMaxPlateColumns || !IsColumnField(id) || defaultIndex_[id]) return;
    korvane::PlateColumn& c = defaultColumns_[defaultColumnCount_++];
    c = {};
    c.FieldId = static_cast<std::uint8_t>(id);
    // The column was zeroed above, which pads a shorter name. The length is bounded again after
    // the conversion, because one 32-bit wchar_t can become two UTF-16 units.
    const std::u16string name = platform::WideToUtf16(f[1].substr(0, 20));
    std::memcpy(c.Name, name.data(), std::min<std::size_t>(name.size(), 20) * sizeof(char16_t));
    c.Width = static_cast<std::uint16_t>(std::wcstol(f[2].c_str(), nullptr, 10));
    c.Flag = static_cast<std::uint8_t>(std::wcstol(f[3].c_str(), nullptr, 10));
    c.Visible = !f[4].empty() && f[4][0] == L'1';
    defaultIndex_[id] = &c;
  });
}

void PlateManager::LoadPlateClasses() {
  const std::string path = ProgramFolder() + "/config/QuoteFrames/QuoteFrames.PlateClass.pub";
  const std::pair<const wchar_t*, std::pair<int, const wchar_t*>> keys[] = {
      {L"Future", {kClassFutures, L"ZCE,DCE,SHFE,CFFEX,INE"}}, {L"Outer", {kClassOuter, L"CBOT,CME,COMEX"}},
      {L"Gold", {kClassGold, L"SGE"}},           {L"Forex", {kClassForex, L"FOREX"}},
      {L"Option", {kClassOption, L"OPTIONX"}},   {L"Security", {kClassSecurity, L"SSE,SZSE"}},
      {L"News", {kClassNews, L""}},
  };
  // AssignPlateClass looks plate keys up in these lists, so they have to be loaded before the
  // first AddPlate.
  for (const auto& [key, rule] : keys) {
    std::wstring value = platform::ProfileGetStringW(path, L"PlateClass", key, rule.second);
    if (value.size() > 2047) value.resize(2047);
    std::vector<std::wstring> list;
    std::size_t start = 0;
    // Splits at commas without trimming: "SSE,SZSE" gives two entries, "A,,B" keeps an empty one
    // in the middle, and a trailing comma adds none because start then equals the size.
    while (start < value.size()) {
      const std::size_t comma = value.find(L',', start);
      list.push_back(value.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
      if (comma == std::wstring::npos) break;
      start = comma + 1;
    }
    classExchanges_[rule.first] = std::move(list);
  }
}

void PlateManager::LoadOuterPlateShow() {
  bool opened = false;
  const std::string text = ReadWhole(ConfigFile("OuterPlateShow.pri"), &opened);
  if (!opened) return;
  // From here the file replaces the list, so an empty file leaves no outer plate chosen.
  outerPlates_.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
    start = end == std::string::npos ? text.size() : end + 1;
    if (line.empty() || line[0] == '#' || line.size() <= 2) continue;
    // Strips at most two end characters. SaveOuterPlateShow ends lines with CR CR LF, so one CR
    // stays behind; it drops out because the key is the text between the first two quotes.
    for (int i = 0; i < 2 && !line.empty() && (line.back() == '\r' || line.back() == '\n'); ++i) line.pop_back();
    const std::size_t q1 = line.find('"');
    const std::size_t q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
    if (q2 == std::string::npos) continue;
    outerPlates_.push_back(line.substr(q1 + 1, q2 - q1 - 1));
  }
}

bool PlateManager::SaveOuterPlateShow() {
  std::string text;
  for (const std::string& key : outerPlates_) text += "\"" + key + "\"\r\r\n";
  const std::string path = ConfigFile("OuterPlateShow.pri");
  if (platform::ReplaceFileContents(path, text)) return true;
  Log("settings file %s could not be written", path.c_str());
  return false;
}

void PlateManager::LoadHideCommodity() {
  json doc;
  if (!ReadJson("HideCommodity.pri", doc)) return;
  std::size_t count = 0;
  const json* array = CountedArray(doc, "nHideCommodityNoSize", "mapCommidity", &count);
  if (!array) return;
  // Collected apart and moved in at the end. An entry without a PlateNo goes under the empty key,
  // and of two entries with the same key the later replaces the earlier.
  std::map<std::string, std::vector<std::string>> read;
  for (std::size_t i = 0; i < count; ++i) {
    const json& e = (*array)[i];
    const std::string key = HasString(e, "PlateNo") ? e["PlateNo"].get<std::string>() : std::string();
    std::vector<std::string> list;
    std::size_t n = 0;
    // An entry without a usable array still gets an empty list. SaveHideCommodity leaves
    // vCommidity out for empty lists, so this is how they come back.
    if (const json* items = CountedArray(e, "vCommiditySize", "vCommidity", &n)) {
      for (std::size_t k = 0; k < n; ++k)
        list.push_back(HasString((*items)[k], "CommidityNo") ? (*items)[k]["CommidityNo"].get<std::string>() : "");
    }
    read[key] = std::move(list);
  }
  hidden_ = std::move(read);
}

bool PlateManager::SaveHideCommodity() {
  json doc = json::object();
  json array = json::array();
  for (const auto& [key, list] : hidden_) {
    json e = {{"PlateNo", key}, {"vCommiditySize", list.size()}};
    if (!list.empty()) {
      json items = json::array();
      for (const std::string& c : list) items.push_back({{"CommidityNo", c}});
      e["vCommidity"] = std::move(items);
    }
    array.push_back(std::move(e));
  }
  doc["mapCommidity"] = std::move(array);
  doc["nHideCommodityNoSize"] = hidden_.size();
  return WriteJson("HideCommodity.pri", doc);
}

// False keeps LoadPlates from building the self sub plates. A valid but empty list returns true,
// and BuildSelfSubPlates can then still add its MAIN and MAININDEX entries.
bool PlateManager::LoadSelfPlates() {
  json doc;
  if (!ReadJson("CustomSelfPlate.pri", doc)) return false;
  std::size_t count = 0;
  const json* array = CountedArray(doc, "nCustomPlateSize", "vSelfPlate", &count);
  if (!array) {
    Log("settings file CustomSelfPlate.pri: no self-plate list");
    return false;
  }
  std::vector<korvane::SelfPlateEntry> read;
  for (std::size_t i = 0; i < count; ++i) {
    const json& e = (*array)[i];
    // HasString comes first because it proves e is an object before Visible is looked up. Key,
    // name and Visible are required; a missing bSystem counts as false.
    if (!HasString(e, "PlateNo") || !HasString(e, "PlateName") || !e.contains("Visible") || !e["Visible"].is_boolean())
      continue;
    const bool system = e.contains("bSystem") && e["bSystem"].is_boolean() && e["bSystem"].get<bool>();
    read.push_back(MakeSelfEntry(Cut(e["PlateNo"].get<std::string>(), 20),
                                 common::Utf8ToWideString(e["PlateName"].get<std::string>()).substr(0, 50),
                                 e["Visible"].get<bool>(), system));
  }
  selfPlates_ = std::move(read);
  return true;
}

bool PlateManager::SaveSelfPlates() {
  json array = json::array();
  for (const korvane::SelfPlateEntry& e : selfPlates_) {
    array.push_back({{"PlateNo", EntryKey(e)},
                     {"PlateName", common::WideToUtf8String(EntryName(e))},
                     {"Visible", e.Visible != 0},
                     {"bSystem", e.IsSystem != 0}});
  }
  json doc = {{"nCustomPlateSize", selfPlates_.size()}, {"vSelfPlate", std::move(array)}};
  return WriteJson("CustomSelfPlate.pri", doc);
}

// Names are applied to sub plates that already exist, so this has to run after BuildSelfSubPlates.
// For a repeated PlateNo the last name wins.
bool PlateManager::LoadSelfPlateNames() {
  json doc;
  if (!ReadJson("SelfPlateName.pri", doc)) return false;
  std::size_t count = 0;
  const json* array = CountedArray(doc, "nSelfSize", "vSelfPlate", &count);
  if (!array) return false;
  std::map<std::string, std::wstring> names;
  for (std::size_t i = 0; i < count; ++i) {
    const json& e = (*array)[i];
    if (HasString(e, "PlateNo") && HasString(e, "PlateName"))
      names[e["PlateNo"].get<std::string>()] = common::Utf8ToWideString(e["PlateName"].get<std::string>());
  }
  ApplySelfPlateNames(names);
  return true;
}

// Takes the names from the live sub plates, not from selfPlates_, so an entry that was hidden when
// they were built is not written.
bool PlateManager::SaveSelfPlateNames() {
  json array = json::array();
  auto found = classes_.find(kClassSelf);
  if (found != classes_.end()) {
    for (PlateInfo* plate : found->second)
      for (auto& sub : plate->SubPlates)
        if (sub->IsUserRows)
          array.push_back({{"PlateNo", sub->KeyText()}, {"PlateName", common::WideToUtf8String(sub->Name)}});
  }
  if (array.empty()) return true;  // the file stays as it is
  // Braced lists are evaluated left to right, so the size is read before the array is moved away.
  // Swapping the two members would write a count of 0; SaveToolsBar depends on the same order.
  json doc = {{"nSelfSize", array.size()}, {"vSelfPlate", std::move(array)}};
  return WriteJson("SelfPlateName.pri", doc);
}

void PlateManager::LoadContractNotes() {
  json doc;
  if (!ReadJson("ContNotes.pri", doc)) return;
  std::size_t count = 0;
  const json* array = CountedArray(doc, "nConNotesMapSize", "vContNotes", &count);
  if (!array) return;
  std::map<std::string, std::wstring> notes;
  for (std::size_t i = 0; i < count; ++i) {
    const json& e = (*array)[i];
    // emplace keeps the first note of a repeated contract.
    if (HasString(e, "ConNo") && HasString(e, "Notes"))
      notes.emplace(e["ConNo"].get<std::string>(), common::Utf8ToWideString(e["Notes"].get<std::string>()));
  }
  contractNotes_ = std::move(notes);
}

bool PlateManager::SaveContractNotes() {
  json array = json::array();
  for (const auto& [contract, note] : contractNotes_)
    array.push_back({{"ConNo", contract}, {"Notes", common::WideToUtf8String(note)}});
  json doc = {{"nConNotesMapSize", contractNotes_.size()}, {"vContNotes", std::move(array)}};
  return WriteJson("ContNotes.pri", doc);
}

// Ids are checked and collected first and the commands added afterwards, so an id of the wrong
// type ends the load with no command added. An empty list returns false; without a shell the
// result is true although nothing is added.
bool PlateManager::LoadToolsBar() {
  korvane::IMainShellApi* shell = Context().mainShell;
  json doc;
  if (!ReadJson("ToolsBar.pri", doc)) return false;
  std::size_t count = 0;
  const json* array = CountedArray(doc, "nTools", "vTools", &count);
  if (!array || count == 0) return false;
  std::vector<int> tools;
  for (std::size_t i = 0; i < count; ++i) {
    const json& e = (*array)[i];
    if (!e.is_object() || !e.contains("id")) continue;
    const json& id = e["id"];
    int tool = 0;
    if (id.is_boolean()) {
      tool = id.get<bool>() ? 1 : 0;
    } else if (id.is_number()) {
      // Clamped first: a value past int's range has no int to become.
      const double value = std::clamp(std::trunc(id.get<double>()), double(INT_MIN), double(INT_MAX));
      tool = static_cast<int>(value);
    } else {
      Log("settings file ToolsBar.pri: type must be number, but is %s", id.type_name());
      return false;
    }
    // An id that is no drawing tool would take tool 0's place on the bar.
    if (tool < 0 || tool >= korvane::kDrawToolCount) {
      Log("settings file ToolsBar.pri: tool id %s skipped, not a drawing tool", id.dump().c_str());
      continue;
    }
    tools.push_back(tool);
  }
  if (!shell) return true;
  for (int tool : tools) {
    char parameter[16];
    std::snprintf(parameter, sizeof(parameter), "%d", tool);
    // The command number follows the tool's position, not its id. SaveToolsBar turns the position
    // back into the tool through kDrawToolOrder.
    shell->AddToolbarCommand(korvane::kMainToolbar, korvane::kDrawToolFirstCommand + korvane::DrawToolPosition(tool),
                             Text(376 + tool), korvane::DrawToolGlyph(tool), "DrawTools", parameter, nullptr);
  }
  return true;
}

bool PlateManager::SaveToolsBar() {
  korvane::IMainShellApi* shell = Context().mainShell;
  if (!shell) return false;
  int ids[100] = {};
  // Clamped to the array: a negative answer saves an empty list, and commands past the hundredth
  // are not looked at.
  const int n = std::clamp(shell->GetToolbarCommands(korvane::kMainToolbar, ids, 100), 0, 100);
  json array = json::array();
  for (int i = 0; i < n; ++i) {
    const int position = ids[i] - korvane::kDrawToolFirstCommand;
    if (position < 0 || position >= korvane::kDrawToolCount) continue;
    const int tool = korvane::kDrawToolOrder[position];
    if (tool == korvane::kDrawToolNeverSaved) continue;
    array.push_back({{"id", tool}});
  }
  json doc = {{"nTools", array.size()}, {"vTools", std::move(array)}};
  return WriteJson("ToolsBar.pri", doc);
}

}  // namespace quoteboard
