#include "Catalogue.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "Gb2312Initials.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/Codepage.h"
#include "platform/Profile.h"

namespace macrokeys {

namespace {

constexpr const char* kKeyMapSection = "KeyMap";
// Search-range bits of ClientLink's configuration block 0.
constexpr int kRangeOptions = 1, kRangeForeign = 2, kRangeDomestic = 4;
constexpr const char* kPriority[] = {"ZCE",  "DCE",  "SHFE", "INE",  "CFFEX", "GFEX",  "SSE",
                                     "SZSE", "SGE",  "SPD",  "CBOT", "CME",   "COMEX", "NYMEX",
                                     "ICUS", "ICEU", "HKEX", "LME",  "EUREX", "SGX",   "TOCOM"};
constexpr int kDomesticCount = 10;

std::string ReadWhole(const std::string& path, bool& found) {
  std::ifstream in(path, std::ios::binary);
  found = static_cast<bool>(in);
  return found ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// Lines without their line feed; the last one kept when it has none.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The line's fields, each without its first and last character (the quotes).
std::vector<std::string> LineFields(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = line.find(',', start);
    std::string token = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!token.empty()) token.erase(0, 1);
    if (!token.empty()) token.pop_back();
    fields.push_back(std::move(token));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// GBK text into a field, left empty when it does not fit with its terminator.
void PutWhole(char* field, std::size_t size, const std::string& gbk) {
  std::memset(field, 0, size);
  if (gbk.size() + 1 <= size) std::memcpy(field, gbk.data(), gbk.size());
}

void PutCut(char* field, std::size_t size, std::string_view gbk) {
  platform::CopyTextToField(field, size, gbk.substr(0, gbk.find('\0')));
}

bool IsDomestic(const std::string& code) {
  for (int i = 0; i < kDomesticCount; ++i)
    if (code == kPriority[i]) return true;
  return false;
}

int PriorityOf(const std::string& code) {
  for (int i = 0; i < static_cast<int>(std::size(kPriority)); ++i)
    if (code == kPriority[i]) return i;
  return static_cast<int>(std::size(kPriority));
}

std::vector<std::string> Segments(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = text.find('|', start);
    parts.emplace_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) return parts;
    start = bar + 1;
  }
}

// The simple rule on one contract text: key, kind, commodity type.
void SimpleKey(std::string_view text, std::string& key, int& kind, std::string& type) {
  const std::vector<std::string> parts = Segments(text);
  key.clear();
  type.clear();
  if (parts.size() < 4) {
    kind = 0;
    return;
  }
  type = parts[1].substr(0, 10);
  std::string last(text.substr(text.find('|', text.find('|', text.find('|') + 1) + 1) + 1));
  if (type == "T" || type == "W") {
    key = last;
    kind = korvane::kMacroStock;
  } else {
    key = parts[2] + last;
    kind = korvane::kMacroContract;
  }
}

}  // namespace

std::string LineFilePath(const std::string& hostFolder) { return hostFolder + "/config/MacroKeys.Line.pri"; }
std::string ShippedLinePath(const std::string& hostFolder) { return hostFolder + "/config/MacroKeys.Line.pub"; }
std::string KeyMapPath(const std::string& hostFolder) { return hostFolder + "/config/MacroKeys.KeyMap.pri"; }
std::string OptionNamePath(const std::string& hostFolder) {
  return hostFolder + "/server/config/CtpEtfGateway.Etf.pri";
}

void Utf8ToGbk(char* text, int size) {
  if (text == nullptr || size <= 0) return;
  const std::string utf8(text, strnlen(text, static_cast<std::size_t>(size)));
  PutCut(text, static_cast<std::size_t>(size), platform::Utf8ToGbk(utf8));
}

bool GbkToUtf8Fits(char* text, int size) {
  if (text == nullptr || size <= 0) return false;
  const std::string utf8 = platform::GbkToUtf8(std::string(text, strnlen(text, static_cast<std::size_t>(size))));
  if (utf8.size() + 1 > static_cast<std::size_t>(size)) return false;
  std::memset(text, 0, static_cast<std::size_t>(size));
  std::memcpy(text, utf8.data(), utf8.size());
  return true;
}

void MakeInitials(const char* name, char* out) {
  using korvane::common::kInitialsColumns;
  using korvane::common::kMacroInitials;
  std::memset(out, 0, sizeof(TMacroRecord::Initials));
  if (name == nullptr) return;
  const auto* p = reinterpret_cast<const unsigned char*>(name);
  if (*p == '*') ++p;
  int written = 0;
  constexpr int kMax = sizeof(TMacroRecord::Initials) - 1;
  while (*p != 0 && written < kMax) {
    const unsigned char c = p[0];
    if (c >= 0x81 && c <= 0xFE) {
      const unsigned char d = p[1];
      if (d == 0) break;  // a lead byte at the end of the text
      if (c >= 0xA1 && c <= 0xF7 && d >= 0xA1 && d <= 0xFE) {
        out[written++] = kMacroInitials[(c - 0xA1) * kInitialsColumns + (d - 0xA1)];
        p += 2;
        continue;
      }
      // Another double-byte character (GB2312's last rows, or GBK's own
      // areas with a trail byte 0x40-0xA0): consumed whole, nothing written,
      // so its trail byte never reads as a letter.
      if ((c >= 0xA1 && c <= 0xFE) || (d >= 0x40 && d <= 0xFE && d != 0x7F)) {
        p += 2;
        continue;
      }
      ++p;
      continue;
    }
    if (c >= 0x21 && c <= 0x7E) out[written++] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    ++p;
  }
}

void SortMacroLines(std::vector<TMacroRecord>& catalogue, std::size_t n) {
  n = std::min(n, catalogue.size());
  std::stable_sort(catalogue.begin(), catalogue.begin() + static_cast<std::ptrdiff_t>(n),
                   [](const TMacroRecord& a, const TMacroRecord& b) {
                     return std::strncmp(a.ShownKey, b.ShownKey, sizeof a.ShownKey) < 0;
                   });
}

std::map<std::string, std::string> ReadKeyMap(const std::string& path) {
  std::map<std::string, std::string> map;
  for (const std::string& key : platform::ProfileKeys(path, kKeyMapSection))
    map.emplace(key, platform::ProfileGetString(path, kKeyMapSection, key, ""));
  return map;
}

void ReadLineFile(const std::string& path, int language, const std::map<std::string, std::string>& keyMap,
                  CatalogueLists& lists) {
  bool found = false;
  std::string bytes = ReadWhole(path, found);
  if (!found) return;
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  int nameField = 0;
  if (language == 2052) nameField = 1;
  if (language == 1028) nameField = 3;
  if (language == 1033) nameField = 5;
  for (const std::string& raw : SplitLines(bytes)) {
    if (raw.size() <= 1 || raw[0] != '"') continue;
    const std::vector<std::string> fields = LineFields(raw);
    const std::string key = platform::Utf8ToGbk(fields[0]);
    TMacroRecord record{};
    record.Kind = korvane::kMacroContract;
    PutCut(record.Key, sizeof record.Key, key);
    const bool known = std::any_of(lists.catalogue.begin(), lists.catalogue.end(), [&](const TMacroRecord& r) {
      return std::strncmp(r.Key, record.Key, sizeof r.Key) == 0;
    });
    if (known) continue;
    // A line with fewer fields keeps the missing ones empty.
    auto field = [&](std::size_t i) { return i < fields.size() ? platform::Utf8ToGbk(fields[i]) : std::string(); };
    if (nameField != 0) {
      PutWhole(record.Name, sizeof record.Name, field(static_cast<std::size_t>(nameField)));
      PutWhole(record.Tag, sizeof record.Tag, field(static_cast<std::size_t>(nameField) + 1));
    }
    if (fields.size() > 7) {
      const int kind = std::atoi(fields[7].c_str());
      record.Kind = kind >= 1 && kind <= 9 ? kind : 0;
    }
    auto mapped = keyMap.find(record.Key);
    if (mapped == keyMap.end()) {
      // The profile's names are case-insensitive, as the key map's writer's are.
      mapped = std::find_if(keyMap.begin(), keyMap.end(), [&](const auto& entry) {
        return entry.first.size() == std::strlen(record.Key) && strcasecmp(entry.first.c_str(), record.Key) == 0;
      });
    }
    if (mapped != keyMap.end()) {
      PutCut(record.ShownKey, sizeof record.ShownKey, mapped->second);
    } else {
      std::memcpy(record.ShownKey, record.Key, sizeof record.Key);
    }
    MakeInitials(record.Name, record.Initials);
    record.Index = static_cast<std::int32_t>(lists.lines.size());
    lists.catalogue.push_back(record);
    lists.lines.push_back(record);
  }
}

void ReadOptionNames(const std::string& path, std::map<std::string, std::string>& names) {
  bool found = false;
  const std::string bytes = ReadWhole(path, found);
  if (!found) return;
  for (std::string line : SplitLines(bytes)) {
    if (line.size() > 1023) line.resize(1023);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start < line.size()) {
      std::size_t comma = line.find(',', start);
      if (comma == std::string::npos) comma = line.size();
      fields.push_back(line.substr(start, comma - start));
      start = comma + 1;
    }
    if (fields.size() >= 2) names.emplace(fields[0], fields[1]);
  }
}

void ContractKey(const char* contract, const korvane::TCommodityEntry* commodity, TMacroRecord& record) {
  const std::string text = contract != nullptr ? contract : "";
  std::string key, type;
  int kind = 0;
  const bool combination = commodity != nullptr && commodity->Core.LegOperators[1] != 0;
  if (!combination) {
    SimpleKey(text, key, kind, type);
  } else {
    std::size_t start = 0, part = 0;
    for (;;) {
      const std::size_t end = text.find_first_of("-/", start);
      std::string partKey, partType;
      int partKind = 0;
      SimpleKey(std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start),
                partKey, partKind, partType);
      if (part == 0) {
        kind = partKind;
        type = partType;
      } else if (part < sizeof commodity->Core.LegOperators && commodity->Core.LegOperators[part] != 0) {
        key.push_back(commodity->Core.LegOperators[part]);
      }
      key += partKey;
      ++part;
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  PutCut(record.Key, sizeof record.Key, key);
  PutCut(record.CommodityType, sizeof record.CommodityType, type);
  record.Kind = kind;
}

void CollectContracts(const LoadContext& context, CatalogueLists& lists) {
  korvane::IClientLink* link = context.clientLink;
  if (link == nullptr) return;
  int range = 4;
  unsigned char block[92] = {};
  if (link->GetConfigBlock(0, block) > 0) std::memcpy(&range, block + 88, sizeof range);

  std::vector<std::string> codes;
  const int count = link->GetExchangeCount();
  std::string from;
  for (int i = 0; i < count; ++i) {
    const korvane::TExchangeEntry* exchange = nullptr;
    if (link->GetExchanges(from.c_str(), &exchange, 1, true) != 1 || exchange == nullptr) break;
    from.assign(exchange->Info.ExchangeNo, strnlen(exchange->Info.ExchangeNo, sizeof exchange->Info.ExchangeNo));
    codes.push_back(from);
  }
  std::stable_sort(codes.begin(), codes.end(),
                   [](const std::string& a, const std::string& b) { return PriorityOf(a) < PriorityOf(b); });

  for (const std::string& full : codes) {
    const bool domestic = IsDomestic(full);
    if (!((domestic && (range & kRangeDomestic)) || (!domestic && (range & kRangeForeign)))) continue;
    const std::string code = full.substr(0, 10);
    const int commodityCount = link->GetCommodityCount(code.c_str());
    if (commodityCount <= 0) continue;
    std::vector<const korvane::TCommodityEntry*> commodities(static_cast<std::size_t>(commodityCount));
    const int got = link->GetCommodities(code.c_str(), "", commodities.data(), commodityCount, true);
    for (int c = 0; c < got; ++c) {
      const korvane::TCommodityEntry* commodity = commodities[static_cast<std::size_t>(c)];
      if (commodity == nullptr) continue;
      const std::string commodityKey(commodity->Core.CommodityNo,
                                     strnlen(commodity->Core.CommodityNo, sizeof commodity->Core.CommodityNo));
      const int contractCount = link->GetContractCount(commodityKey.c_str());
      if (contractCount <= 0) continue;
      std::vector<const korvane::TContractEntry*> contracts(static_cast<std::size_t>(contractCount));
      const int n = link->GetContracts(commodityKey.c_str(), "", contracts.data(), contractCount, true);
      for (int k = 0; k < n; ++k) {
        const korvane::TContractEntry* entry = contracts[static_cast<std::size_t>(k)];
        if (entry == nullptr || entry->Commodity == nullptr) continue;
        const korvane::TCommodityEntry* owner = entry->Commodity;
        const char type = owner->Core.CommodityType;
        const std::size_t length = strnlen(entry->ContractNo, sizeof entry->ContractNo);
        if (std::strchr("DEGLQRUy", type) != nullptr && type != 0) continue;
        if (length >= 51) continue;
        if (type == 'O' && !(range & kRangeOptions)) continue;
        TMacroRecord record{};
        record.Kind = korvane::kMacroContract;
        record.Index = static_cast<std::int32_t>(lists.catalogue.size());
        if (owner->Exchange != nullptr) {
          PutCut(record.Tag, sizeof record.Tag,
                 std::string(owner->Exchange->Info.ExchangeNo,
                             strnlen(owner->Exchange->Info.ExchangeNo, sizeof owner->Exchange->Info.ExchangeNo)));
        }
        lists.contracts.Append(entry);
        ContractKey(entry->ContractNo, owner, record);
        std::memcpy(record.ContractId, entry->ContractNo, length);
        // ClientLink's names are GBK already: they go in as they are, cut
        // at a whole character.
        if (type == 'T') {
          korvane::TCodePair pair{};
          if (link->GetContractNames(record.ContractId, &pair, 1, false) == 1)
            PutCut(record.Name, sizeof record.Name, std::string(pair.Value, strnlen(pair.Value, sizeof pair.Value)));
        } else if (type == 'Z') {
          char name[101] = {};
          if (link->GetContractDisplayName(record.ContractId, name) != 0)
            PutCut(record.Name, sizeof record.Name, std::string(name, strnlen(name, sizeof name)));
        } else {
          PutCut(record.Name, sizeof record.Name,
                 std::string(owner->Core.Name, strnlen(owner->Core.Name, sizeof owner->Core.Name)));
        }
        if (context.language != 1033) MakeInitials(record.Name, record.Initials);
        if (type == 'O' && (code == "SSE" || code == "SZSE")) {
          auto named = lists.optionNames.find(record.Key);
          if (named != lists.optionNames.end()) {
            PutCut(record.Name, sizeof record.Name, named->second);
            PutCut(record.Initials, sizeof record.Initials, named->second);
          }
        }
        lists.catalogue.push_back(record);
      }
    }
  }
}

void LoadCatalogue(const LoadContext& context, CatalogueLists& out) {
  const std::map<std::string, std::string> keyMap = ReadKeyMap(KeyMapPath(context.hostFolder));
  ReadLineFile(ShippedLinePath(context.hostFolder), context.language, keyMap, out);
  ReadLineFile(LineFilePath(context.hostFolder), context.language, keyMap, out);
  ReadOptionNames(OptionNamePath(context.hostFolder), out.optionNames);
  CollectContracts(context, out);
  SortMacroLines(out.catalogue, out.lines.size());
}

// ---- Writers -------------------------------------------------------------

bool AppendMacroLine(const std::string& hostFolder, const TMacroRecord& record) {
  auto text = [](const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); };
  const std::string key = text(record.Key, sizeof record.Key);
  const std::string name = text(record.Name, sizeof record.Name);
  const std::string tag = text(record.Tag, sizeof record.Tag);
  const int kind = record.Kind >= 1 && record.Kind <= 9 ? record.Kind : 0;
  char line[1025];
  std::snprintf(line, sizeof line, "\"%s\",\"%s\",\"%s\",\"%s\",\"%s\",\"%s\",\"%s\",\"%d\"\n", key.c_str(),
                name.c_str(), tag.c_str(), name.c_str(), tag.c_str(), name.c_str(), tag.c_str(), kind);
  const std::string utf8 = platform::GbkToUtf8(line);
  std::FILE* file = std::fopen(LineFilePath(hostFolder).c_str(), "ab");
  if (file == nullptr) return false;
  const bool written = std::fwrite(utf8.data(), 1, utf8.size(), file) == utf8.size();
  return std::fclose(file) == 0 && written;
}

bool RemoveMacroLine(const std::string& hostFolder, const char* key) {
  const std::string path = LineFilePath(hostFolder);
  bool found = false;
  const std::string bytes = ReadWhole(path, found);
  if (!found) return true;
  std::string kept;
  std::size_t start = 0;
  bool first = true;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    end = end == std::string::npos ? bytes.size() : end + 1;
    std::string_view line(bytes.data() + start, end - start);
    std::string body(line);
    if (first && body.compare(0, 3, "\xEF\xBB\xBF") == 0) body.erase(0, 3);
    first = false;
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
    bool drop = false;
    if (body.size() > 1 && body[0] == '"') {
      char field[31] = {};
      PutCut(field, sizeof field, platform::Utf8ToGbk(LineFields(body)[0]));
      drop = std::strncmp(field, key, sizeof field) == 0;
    }
    if (!drop) kept.append(line);
    start = end;
  }
  // The new file replaces the old one in one step: a kill at any moment
  // leaves either of them, never neither.
  return platform::ReplaceFileContents(path, kept);
}

bool WriteKeyMapEntry(const std::string& hostFolder, const TMacroRecord& record) {
  const std::string key(record.Key, strnlen(record.Key, sizeof record.Key));
  const std::string shown(record.ShownKey, strnlen(record.ShownKey, sizeof record.ShownKey));
  return platform::ProfileWriteString(KeyMapPath(hostFolder), kKeyMapSection, key, shown.c_str());
}

bool RemoveKeyMapEntry(const std::string& hostFolder, const char* key) {
  const std::string path = KeyMapPath(hostFolder);
  bool found = false;
  const std::string bytes = ReadWhole(path, found);
  if (!found) return true;
  const std::string prefix = std::string(key) + "=";
  std::string kept;
  bool inSection = false;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    end = end == std::string::npos ? bytes.size() : end + 1;
    const std::string_view line(bytes.data() + start, end - start);
    std::string body(line);
    while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
    bool drop = false;
    if (!body.empty() && body[0] == '[') {
      inSection = body == std::string("[") + kKeyMapSection + "]";
    } else if (inSection && body.compare(0, prefix.size(), prefix) == 0) {
      drop = true;
    }
    if (!drop) kept.append(line);
    start = end;
  }
  return platform::ReplaceFileContents(path, kept);
}

}  // namespace macrokeys
