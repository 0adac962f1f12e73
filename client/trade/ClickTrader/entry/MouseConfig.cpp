/*
 * Keeps ClientLink's configuration blocks and lists as raw bytes behind one lock and hands out
 * copies, so reader threads can replace them while panels read. A second half moves layout values,
 * window positions and the cloud spread parameters between memory and profile files. Loading and
 * saving the layout walk the same key table, which points straight into the live values.
 * LoadLayoutConfig has to run before SaveLayoutConfig, or the struct's initial values would be
 * written over the stored ones.
 */
#include "MouseConfig.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Globals.h"
#include "korvane/ClientLinkApi.h"
#include "platform/Profile.h"

namespace clicktrader {

std::uint8_t Byte(const Block0& block, int offset) { return block[offset]; }
std::uint16_t U16(const Block0& block, int offset) {
  std::uint16_t v;
  // Offsets such as 79 are not aligned for a 16-bit read, so the bytes are copied, in the
  // machine's own byte order.
  std::memcpy(&v, block.data() + offset, sizeof v);
  return v;
}

MouseConfig& GetMouseConfig() {
  static MouseConfig config;
  return config;
}

void MouseConfig::ResetForTest() {
  // The layout belongs to the UI thread and is not covered by lock_, so it is reset before the
  // lock is taken.
  layout = MouseLayout{};
  std::lock_guard<std::mutex> guard(lock_);
  block0_ = {};
  block1_ = {};
  block2_ = {};
  block4_ = {};
  list1_.clear();
  list2_.clear();
}

// The copy length comes from the type alone, so the caller's block must hold at least that many
// bytes, for example 92 for type 0.
void MouseConfig::StoreBlock(int type, const void* block) {
  if (block == nullptr) return;
  std::lock_guard<std::mutex> guard(lock_);
  switch (type) {
    case 0: std::memcpy(block0_.data(), block, block0_.size()); break;
    case 1: std::memcpy(block1_.data(), block, block1_.size()); break;
    case 2: std::memcpy(block2_.data(), block, block2_.size()); break;
    case 4: std::memcpy(block4_.data(), block, block4_.size()); break;
    default: break;
  }
}

// Fields read from one returned copy belong to the same push; two separate calls may straddle an
// update.
Block0 MouseConfig::GetBlock0() const {
  std::lock_guard<std::mutex> guard(lock_);
  return block0_;
}

// An unknown type gives an empty vector, so check the size before indexing.
std::vector<std::uint8_t> MouseConfig::GetBlock(int type) const {
  std::lock_guard<std::mutex> guard(lock_);
  switch (type) {
    case 0: return {block0_.begin(), block0_.end()};
    case 1: return {block1_.begin(), block1_.end()};
    case 2: return {block2_.begin(), block2_.end()};
    case 4: return {block4_.begin(), block4_.end()};
    default: return {};
  }
}

void MouseConfig::ReloadList(int type) {
  if (type != 1 && type != 2) return;
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  const size_t size = type == 1 ? kList1RecordSize : kList2RecordSize;
  std::vector<std::vector<std::uint8_t>> rows;
  // Without ClientLink, or with a count of 0, rows stays empty and the stored list is replaced by
  // an empty one.
  if (link != nullptr) {
    const int count = link->GetConfigListCount(static_cast<std::uint8_t>(type));
    if (count > 0) {
      std::vector<std::uint8_t> buffer(size * static_cast<size_t>(count));
      const int got = link->GetConfigList(static_cast<std::uint8_t>(type), buffer.data(), count);
      // Both limits are needed: got may be smaller than the count asked for, and rows past count
      // would lie outside the buffer.
      for (int i = 0; i < got && i < count; ++i)
        rows.emplace_back(buffer.begin() + i * size, buffer.begin() + (i + 1) * size);
    }
  }
  // Taken only for the swap, after ClientLink has answered. Readers see the old list or the new
  // one, never a half-filled one, and do not wait for the calls above.
  std::lock_guard<std::mutex> guard(lock_);
  (type == 1 ? list1_ : list2_) = std::move(rows);
}

std::vector<std::uint8_t> MouseConfig::FindCommodityConfig(int listType, const std::string& key) const {
  // Any type other than 1 is searched as list 2.
  const size_t size = listType == 1 ? kList1RecordSize : kList2RecordSize;
  std::lock_guard<std::mutex> guard(lock_);
  const auto& list = listType == 1 ? list1_ : list2_;
  const std::vector<std::uint8_t>* fallback = nullptr;
  for (const auto& row : list) {
    const std::string name(reinterpret_cast<const char*>(row.data()), strnlen(reinterpret_cast<const char*>(row.data()), 101));
    if (name == key) return row;
    // Points into the list, which is valid only while the lock is held; the return below copies
    // the row before the guard goes.
    if (name == "Default") fallback = &row;
  }
  // The zero record has the list's full record size, so callers can read the usual offsets even
  // when nothing was found.
  return fallback != nullptr ? *fallback : std::vector<std::uint8_t>(size, 0);
}

// ---- The profile files -------------------------------------------------------

std::string ConfigFilePath(const char* name) { return ProgramFolder() + "/config/" + name; }

namespace {

const char* const kConfigFile = "DivezUziver.Config.pri";
const char* const kWndPosFile = "DivezUziver.WndPos.pri";
const char* const kCloudFile = "DivezUziver.CloudSpdParam.pri";

int ReadInt(const char* file, const char* section, const char* key, int fallback) {
  return platform::ProfileGetInt(ConfigFilePath(file), section, key, fallback);
}
void WriteInt(const char* file, const char* section, const char* key, int value) {
  const std::string text = std::to_string(value);
  platform::ProfileWriteString(ConfigFilePath(file), section, key, text.c_str());
}

// The keys of "DivezUziver.Config.pri" in file order, each with its default.
struct LayoutKey {
  const char* section;
  const char* key;
  int fallback;
  bool boolean;
  // Set when boolean is true and null otherwise; value is the other way round. Test boolean before
  // using either pointer.
  bool* flag;
  int* value;
};

// A row added here is both loaded and saved. Layout members without a row, such as compact and
// savedWidth, are not kept between runs.
std::vector<LayoutKey> LayoutKeys() {
  MouseLayout& l = GetMouseConfig().layout;
  // This one value lives in the globals, not in the layout, though it shares the file.
  int& contShow = GetMouseGlobals().contShowType;
  return {
      {"Config", "Expand", 1, true, &l.expand, nullptr},
      {"Config", "PriceType", 0, false, nullptr, &l.priceType},
      {"Config", "ExpandRight", 1, true, &l.expandRight, nullptr},
      {"Config", "RightSize", 120, false, nullptr, &l.rightSize},
      {"Config", "ContShowType", 6, false, nullptr, &contShow},
      {"Config", "PosPendHeight", 180, false, nullptr, &l.posPendHeight},
      {"GridOrder", "bShowStrategy", 1, true, &l.bShowStrategy, nullptr},
      {"GridOrder", "nHeightTrim", 0, false, nullptr, &l.nHeightTrim},
      {"GridOrder", "bShowButton", 1, true, &l.bShowButton, nullptr},
      {"GridOrder", "nGridSizeX", 530, false, nullptr, &l.nGridSizeX},
      {"GridOrder", "nGridSizeY", 640, false, nullptr, &l.nGridSizeY},
      {"GridOrder", "nOffsetIndex", 0, false, nullptr, &l.nOffsetIndex},
      {"GridOrder", "nHedgeIndex", 0, false, nullptr, &l.nHedgeIndex},
      {"GridOrder", "nValidIndex", 0, false, nullptr, &l.nValidIndex},
      {"GridOrder", "nCenterIndex", 0, false, nullptr, &l.nCenterIndex},
  };
}

}  // namespace

void LoadLayoutConfig() {
  for (const LayoutKey& k : LayoutKeys()) {
    const int v = ReadInt(kConfigFile, k.section, k.key, k.fallback);
    // Any nonzero number counts as true and is written back as 1.
    if (k.boolean) *k.flag = v != 0;
    else *k.value = v;
  }
  MouseLayout& l = GetMouseConfig().layout;
  // Heights up to 64 become 65, the struct's own initial value: a stored 0 or 64 loads as 65,
  // while 66 stays.
  if (l.posPendHeight <= 64) l.posPendHeight = 65;
}

// Before the load nGridSizeX is 0; saving then would store that 0, and the fallback of 530 would
// no longer apply.
void SaveLayoutConfig() {
  for (const LayoutKey& k : LayoutKeys())
    WriteInt(kConfigFile, k.section, k.key, k.boolean ? (*k.flag ? 1 : 0) : *k.value);
}

bool ReadWndPos(const char* key1, int& value1, const char* key2, int& value2) {
  const std::string file = ConfigFilePath(kWndPosFile);
  // The marker doubles as the default, so a missing key and a stored "###" look the same. Both
  // outputs stay untouched unless both keys are present.
  const std::string a = platform::ProfileGetString(file, "WndPos", key1, "###");
  const std::string b = platform::ProfileGetString(file, "WndPos", key2, "###");
  if (a == "###" || b == "###") return false;
  // Decimal with a leading sign; a text that is not a number gives 0.
  value1 = static_cast<int>(std::strtol(a.c_str(), nullptr, 10));
  value2 = static_cast<int>(std::strtol(b.c_str(), nullptr, 10));
  return true;
}

void WriteWndPos(const char* key1, int value1, const char* key2, int value2) {
  WriteInt(kWndPosFile, "WndPos", key1, value1);
  WriteInt(kWndPosFile, "WndPos", key2, value2);
}

// Missing keys give false or 0 here and overwrite what the caller had in the record.
void LoadCloudSpdParam(TCloudSpdParam& p) {
  p.bCancelOrder = ReadInt(kCloudFile, "Config", "bCancelOrder", 0) != 0;
  p.nCancelOrder = ReadInt(kCloudFile, "Config", "nCancelOrder", 0);
  p.bSplitOrder = ReadInt(kCloudFile, "Config", "bSplitOrder", 0) != 0;
  p.bSpdLongValid = ReadInt(kCloudFile, "Config", "bSpdLongValid", 0) != 0;
  p.bValidPeriod = ReadInt(kCloudFile, "Config", "bValidPeriod", 0) != 0;
  char key[32];
  for (int i = 0; i < 4; ++i) {
    // The keys run from "PeriodBegin00" to "PeriodBegin03". The buffer is shared with the end key,
    // so each value is read before the next name is formed.
    std::snprintf(key, sizeof key, "PeriodBegin%02d", i);
    p.PeriodBegin[i] = ReadInt(kCloudFile, "Config", key, 0);
    std::snprintf(key, sizeof key, "PeriodEnd%02d", i);
    p.PeriodEnd[i] = ReadInt(kCloudFile, "Config", key, 0);
  }
  p.nFixTriggerLots = ReadInt(kCloudFile, "Config", "nFixTriggerLots", 0);
}

// Section and key names must match LoadCloudSpdParam exactly; a key that differs would read back
// as 0.
void SaveCloudSpdParam(const TCloudSpdParam& p) {
  WriteInt(kCloudFile, "Config", "bCancelOrder", p.bCancelOrder ? 1 : 0);
  WriteInt(kCloudFile, "Config", "nCancelOrder", p.nCancelOrder);
  WriteInt(kCloudFile, "Config", "bSplitOrder", p.bSplitOrder ? 1 : 0);
  WriteInt(kCloudFile, "Config", "bSpdLongValid", p.bSpdLongValid ? 1 : 0);
  WriteInt(kCloudFile, "Config", "bValidPeriod", p.bValidPeriod ? 1 : 0);
  char key[32];
  for (int i = 0; i < 4; ++i) {
    std::snprintf(key, sizeof key, "PeriodBegin%02d", i);
    WriteInt(kCloudFile, "Config", key, p.PeriodBegin[i]);
    std::snprintf(key, sizeof key, "PeriodEnd%02d", i);
    WriteInt(kCloudFile, "Config", key, p.PeriodEnd[i]);
  }
  WriteInt(kCloudFile, "Config", "nFixTriggerLots", p.nFixTriggerLots);
}

}  // namespace clicktrader
