// TLocalSettings: what ClientLink keeps on this machine below the client's
// config folder: the two client-only tails of configuration blocks 0 and 5
// (SettingsStore.pri), the user's local spread configurations
// (ClientLink.VornSpread.pri, 749-byte records after a u32 size word) and the
// main-commodity list (ClientLink.MainCommodity.pri, one code per line).
// Every member is guarded by one lock, never held across a callback.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/ClientLinkApi.h>

namespace clientlink {

// Configuration block types and sizes (the server part, then a client tail
// for types 0 and 5).
inline constexpr int kConfigBlockCount = 6;
inline constexpr std::uint32_t kConfigBlockServerSize[kConfigBlockCount] = {61, 89, 200, 11, 91, 82};
inline constexpr std::uint32_t kConfigBlockSize[kConfigBlockCount] = {92, 89, 200, 11, 91, 154};
inline constexpr std::uint32_t kSpreadStoreRecordSize = 749;
inline constexpr int kValidCycleCount = 18;

class TLocalSettings {
 public:
  // configFolder: "<client folder>/config".
  explicit TLocalSettings(std::string configFolder);

  // Reads SettingsStore.pri, the spread store and the main-commodity list.
  void Load();
  // spreads true: rewrites the spread store; false: writes both tails back
  // to SettingsStore.pri.
  void Save(bool spreads);

  // Configuration blocks (whole images, tails included).
  bool GetBlock(int type, void* out);
  bool SetBlock(int type, const void* block);

  // Main commodities: codes of at most 20 characters in 21-byte slots.
  int MainCommodityCount();
  int GetMainCommodities(int from, char* out21, int max);
  // Replaces the list and rewrites the file; the list is replaced even when
  // the file cannot be written. Returns count.
  int SetMainCommodities(const char* codes21, int count);
  std::vector<std::string> MainCommodities();

  // Local spread configurations, keyed by their first text.
  int AddSpreadConfig(const korvane::TSpreadConfig& config);  // then Save(true)
  int RemoveSpreadConfig(const char* key);                    // 0, or -1 when absent
  int SpreadConfigCount();
  int GetSpreadConfigs(const char* from, korvane::TSpreadConfig* out, int max, bool next);

  std::string SettingsFile() const { return configFolder_ + "/SettingsStore.pri"; }
  std::string SpreadStoreFile() const { return configFolder_ + "/ClientLink.VornSpread.pri"; }
  std::string MainCommodityFile() const { return configFolder_ + "/ClientLink.MainCommodity.pri"; }

 private:
  void LoadTailsLocked();
  void SaveTailsLocked();
  bool LoadSpreadStoreLocked();
  void SaveSpreadStoreLocked();
  void LoadMainCommoditiesLocked();

  const std::string configFolder_;
  std::mutex mutex_;  // guards everything below
  std::vector<std::uint8_t> blocks_[kConfigBlockCount];
  std::map<std::string, korvane::TSpreadConfig> spreads_;
  std::vector<std::string> mainCommodities_;
};

// Paging over an ordered map by key, the rule every paged getter follows:
// a null or empty key starts at the first entry; otherwise the key must exist
// (else 0) and next true starts after it. next false copies at most one.
template <class Map, class Copy>
int PageByKey(const Map& map, const char* key, int max, bool next, Copy copy) {
  if (max <= 0) return 0;
  auto it = map.begin();
  if (key != nullptr && key[0] != '\0') {
    it = map.find(key);
    if (it == map.end()) return 0;
    if (next) ++it;
  }
  const int limit = next ? max : 1;
  int n = 0;
  for (; it != map.end() && n < limit; ++it) copy(n++, it->second);
  return n;
}

}  // namespace clientlink
