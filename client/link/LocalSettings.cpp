#include "LocalSettings.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <platform/Profile.h>
#include "platform/FieldText.h"

namespace clientlink {

namespace {

constexpr const char* kSection = "SettingsStore";

// The client-only tail of block 0 (offsets 61..91): key, width, default.
struct TTailKey {
  const char* key;
  int width;
  int defaultValue;
};
constexpr TTailKey kBlock0Tail[] = {
    {"bSaveClickTraderPos", 1, 0},   {"bSendOdrerByFixedPrice", 1, 0}, {"bDbClickPosToCover", 1, 0},
    {"bDbClickPosOrOrderShowTip", 1, 1}, {"bShowTipNormalOrder", 1, 0}, {"uiFillQtyByClkPos", 2, 0},
    {"uiCoverOpenPriceType", 2, 1},  {"uiRatioCoverPriceType", 2, 1},  {"uiClearPosPriceType", 2, 0},
    {"bMultiAccountList", 1, 0},     {"uiSwapPriceType", 2, 4},        {"uiLockPriceType", 2, 4},
    {"uiFillQtyByClkQte", 2, 0},     {"bSubmitModify", 1, 0},          {"bSubmitCancel", 1, 0},
    {"bSubmitFast", 1, 0},           {"bSubmitOption", 1, 1},          {"bSubmitSpread", 1, 0},
    {"bClearOrderQty", 1, 0},        {"bShowTipCoverBack", 1, 0},      {"nSearchRange", 4, 4},
};

void PutValue(std::uint8_t* at, int width, int value) {
  if (width == 1) *at = static_cast<std::uint8_t>(value);
  if (width == 2) {
    const std::uint16_t v = static_cast<std::uint16_t>(value);
    std::memcpy(at, &v, 2);
  }
  if (width == 4) std::memcpy(at, &value, 4);
}

int GetValue(const std::uint8_t* at, int width) {
  if (width == 1) return *at;
  if (width == 2) {
    std::uint16_t v;
    std::memcpy(&v, at, 2);
    return v;
  }
  std::int32_t v;
  std::memcpy(&v, at, 4);
  return v;
}


// Writes bytes to path through a temporary file and a rename, so a failed
// write never leaves a cut file behind.
bool ReplaceFile(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".tmp";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = ::fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

TLocalSettings::TLocalSettings(std::string configFolder) : configFolder_(std::move(configFolder)) {
  for (int i = 0; i < kConfigBlockCount; ++i) blocks_[i].assign(kConfigBlockSize[i], 0);
}

void TLocalSettings::Load() {
  std::lock_guard<std::mutex> lock(mutex_);
  LoadTailsLocked();
  LoadSpreadStoreLocked();
  // The main-commodity list is its own file; it loads whether or not a
  // spread store exists, so codes the user set survive a missing store.
  LoadMainCommoditiesLocked();
}

void TLocalSettings::LoadTailsLocked() {
  const std::string file = SettingsFile();
  std::uint8_t* at = blocks_[0].data() + kConfigBlockServerSize[0];
  for (const TTailKey& k : kBlock0Tail) {
    PutValue(at, k.width, platform::ProfileGetInt(file, kSection, k.key, k.defaultValue));
    at += k.width;
  }
  for (int i = 0; i < kValidCycleCount; ++i) {
    const std::string key = "bValidCycle" + std::to_string(i);
    PutValue(blocks_[5].data() + kConfigBlockServerSize[5] + 4 * i, 4,
             platform::ProfileGetInt(file, kSection, key, 1));
  }
}

void TLocalSettings::SaveTailsLocked() {
  const std::string file = SettingsFile();
  const std::uint8_t* at = blocks_[0].data() + kConfigBlockServerSize[0];
  for (const TTailKey& k : kBlock0Tail) {
    platform::ProfileWriteString(file, kSection, k.key, std::to_string(GetValue(at, k.width)).c_str());
    at += k.width;
  }
  for (int i = 0; i < kValidCycleCount; ++i) {
    const int v = GetValue(blocks_[5].data() + kConfigBlockServerSize[5] + 4 * i, 4);
    platform::ProfileWriteString(file, kSection, "bValidCycle" + std::to_string(i), v != 0 ? "1" : "0");
  }
}

bool TLocalSettings::LoadSpreadStoreLocked() {
  const std::string path = SpreadStoreFile();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::uint32_t size = 0;
  if (std::fread(&size, 4, 1, f) != 1 || size != kSpreadStoreRecordSize) {
    std::fclose(f);
    std::remove(path.c_str());
    return false;
  }
  korvane::TSpreadConfig record;
  // A cut last record (a write that did not finish) is ignored.
  while (std::fread(&record, sizeof record, 1, f) == 1) spreads_[platform::FieldText(record.SpreadKey, sizeof record.SpreadKey)] = record;
  std::fclose(f);
  return true;
}

void TLocalSettings::SaveSpreadStoreLocked() {
  std::string bytes(4, '\0');
  const std::uint32_t size = kSpreadStoreRecordSize;
  std::memcpy(bytes.data(), &size, 4);
  for (const auto& [key, record] : spreads_)
    bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
  ReplaceFile(SpreadStoreFile(), bytes);
}

void TLocalSettings::LoadMainCommoditiesLocked() {
  mainCommodities_.clear();
  FILE* f = std::fopen(MainCommodityFile().c_str(), "rb");
  if (!f) return;
  char line[102];
  while (std::fgets(line, sizeof line, f)) {
    std::size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
    if (n > 0) mainCommodities_.emplace_back(line, n);
  }
  std::fclose(f);
}

void TLocalSettings::Save(bool spreads) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (spreads) {
    SaveSpreadStoreLocked();
  } else {
    SaveTailsLocked();
  }
}

bool TLocalSettings::GetBlock(int type, void* out) {
  if (type < 0 || type >= kConfigBlockCount || !out) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  std::memcpy(out, blocks_[type].data(), blocks_[type].size());
  return true;
}

bool TLocalSettings::SetBlock(int type, const void* block) {
  if (type < 0 || type >= kConfigBlockCount || !block) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  std::memcpy(blocks_[type].data(), block, blocks_[type].size());
  return true;
}

int TLocalSettings::MainCommodityCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(mainCommodities_.size());
}

int TLocalSettings::GetMainCommodities(int from, char* out21, int max) {
  if (!out21 || from < 0 || max <= 0) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (std::size_t i = static_cast<std::size_t>(from); i < mainCommodities_.size() && n < max; ++i, ++n) {
    char* slot = out21 + 21 * n;
    std::memset(slot, 0, 21);
    std::memcpy(slot, mainCommodities_[i].data(), std::min<std::size_t>(mainCommodities_[i].size(), 20));
  }
  return n;
}

int TLocalSettings::SetMainCommodities(const char* codes21, int count) {
  if (count < 0 || (count > 0 && !codes21)) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  mainCommodities_.clear();
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    std::string code = platform::FieldText(codes21 + 21 * i, 20);
    bytes += code + "\n";
    mainCommodities_.push_back(std::move(code));
  }
  ReplaceFile(MainCommodityFile(), bytes);
  return count;
}

std::vector<std::string> TLocalSettings::MainCommodities() {
  std::lock_guard<std::mutex> lock(mutex_);
  return mainCommodities_;
}

int TLocalSettings::AddSpreadConfig(const korvane::TSpreadConfig& config) {
  std::lock_guard<std::mutex> lock(mutex_);
  spreads_[platform::FieldText(config.SpreadKey, sizeof config.SpreadKey)] = config;
  SaveSpreadStoreLocked();
  return 0;
}

int TLocalSettings::RemoveSpreadConfig(const char* key) {
  if (!key) return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  return spreads_.erase(key) > 0 ? 0 : -1;
}

int TLocalSettings::SpreadConfigCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(spreads_.size());
}

int TLocalSettings::GetSpreadConfigs(const char* from, korvane::TSpreadConfig* out, int max, bool next) {
  if (!out) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  return PageByKey(spreads_, from, max, next, [&](int i, const korvane::TSpreadConfig& c) { out[i] = c; });
}

}  // namespace clientlink
