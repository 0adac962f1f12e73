// Configuration blocks and lists: the set, query, save and delete requests,
// the copies ClientLink keeps of what the server pushed or answered, and
// the getters that read those copies.
#include <algorithm>
#include <cstring>
#include <vector>

#include "LinkCore.h"
#include "TablePart.h"

namespace clientlink {

using namespace tables;

namespace {

using TBlock = std::vector<std::uint8_t>;

std::uint16_t ReadU16(const std::uint8_t* at) {
  std::uint16_t value;
  std::memcpy(&value, at, 2);
  return value;
}

void WriteU16(std::uint8_t* at, std::uint16_t value) { std::memcpy(at, &value, 2); }

// The fast keys' clear-position price type that follows from the trade
// settings' uiClearPosPriceType.
std::uint16_t FastKeyClearPriceType(std::uint16_t clearPosPriceType) {
  switch (clearPosPriceType) {
    case 1: return 5;
    case 2: return 3;
    default: return 1;
  }
}

std::string RowKey(const std::uint8_t* row, std::size_t rowSize) {
  const char* text = reinterpret_cast<const char*>(row);
  return std::string(text, strnlen(text, rowSize));
}

bool ValidBlock(std::uint8_t type) { return type < kBlockTypeCount; }
bool ValidList(std::uint8_t type) { return type < kListTypeCount; }

}  // namespace

int TTablePart::SendConfig(std::uint16_t id, const void* body, std::uint32_t bodySize, std::uint16_t recordSize,
                           std::uint16_t recordCount) {
  return core_.Send({.kind = 'T', .id = id, .pipe = 5, .body = body, .bodySize = bodySize, .recordSize = recordSize,
                     .recordCount = recordCount});
}

// ---- blocks

int TTablePart::SetConfigBlock(std::uint8_t type, const void* block) {
  if (!ValidBlock(type) || !block) return -1;
  const auto* given = static_cast<const std::uint8_t*>(block);
  const std::uint32_t serverSize = kConfigBlockServerSize[type];
  const std::uint32_t blockSize = kConfigBlockSize[type];
  TBlock fastKeyResend;  // a corrected FastKeyCfg to send first
  TBlock quoteBlock;     // block 5 to hand the subscribers when its tail changed
  const bool hasTail = type == kBaseTradeBlock || type == kBaseQuoteBlock;
  if (hasTail) {
    TLocalSettings& settings = core_.LocalSettings();
    std::lock_guard<std::mutex> lock(configMutex_);
    TBlock mine(blockSize);
    settings.GetBlock(type, mine.data());
    if (type == kBaseTradeBlock) {
      const std::uint16_t wanted = ReadU16(given + kClearPosPriceTypeOffset);
      if (wanted != ReadU16(mine.data() + kClearPosPriceTypeOffset) && fastKeyHeld_) {
        fastKeyResend.resize(kConfigBlockSize[kFastKeyBlock]);
        settings.GetBlock(kFastKeyBlock, fastKeyResend.data());
        WriteU16(fastKeyResend.data() + kFastKeyClearPriceOffset, FastKeyClearPriceType(wanted));
        settings.SetBlock(kFastKeyBlock, fastKeyResend.data());
      }
      std::memcpy(mine.data() + serverSize, given + serverSize, blockSize - serverSize);
      settings.SetBlock(type, mine.data());
    } else if (std::memcmp(mine.data() + serverSize, given + serverSize, blockSize - serverSize) != 0) {
      std::memcpy(mine.data() + serverSize, given + serverSize, blockSize - serverSize);
      settings.SetBlock(type, mine.data());
      quoteBlock = mine;
    }
  }
  if (hasTail) core_.LocalSettings().Save(false);  // both tails to SettingsStore.pri
  if (!fastKeyResend.empty()) {
    const int sent = SendConfig(kBlockIds[kFastKeyBlock].set, fastKeyResend.data(),
                                kConfigBlockServerSize[kFastKeyBlock], kConfigBlockServerSize[kFastKeyBlock], 1);
    if (sent != 0) core_.LogFormat("快捷键配置发送失败 结果:%d", sent);
  }
  if (!quoteBlock.empty()) {
    core_.Notify<korvane::IConfigSpi>(korvane::kSpiConfig, [&](korvane::IConfigSpi* spi) {
      spi->OnConfigBlock(kBaseQuoteBlock, quoteBlock.data());
    });
  }
  return SendConfig(kBlockIds[type].set, given, serverSize, static_cast<std::uint16_t>(serverSize), 1);
}

int TTablePart::QryConfigBlock(std::uint8_t type) {
  if (!ValidBlock(type)) return -1;
  return SendConfig(kBlockIds[type].query, nullptr, 0, 0, 1);
}

int TTablePart::GetConfigBlock(std::uint8_t type, void* out) {
  if (!ValidBlock(type) || !out) return 0;
  std::lock_guard<std::mutex> lock(configMutex_);
  return core_.LocalSettings().GetBlock(type, out) ? 1 : 0;
}

void TTablePart::OnBlockPush(const TFrame& frame, int type) {
  const std::uint32_t serverSize = kConfigBlockServerSize[type];
  if (frame.bodySize < serverSize) {
    core_.LogFormat("帧长度异常,丢弃 协议号:0x%04X 数据长度:%u", frame.Id(), frame.bodySize);
    return;
  }
  TLocalSettings& settings = core_.LocalSettings();
  TBlock mine(kConfigBlockSize[type]);
  TBlock fastKeyResend;
  {
    std::lock_guard<std::mutex> lock(configMutex_);
    settings.GetBlock(type, mine.data());
    std::memcpy(mine.data(), frame.body, serverSize);
    if (type == kFastKeyBlock) {
      fastKeyHeld_ = true;
      TBlock trade(kConfigBlockSize[kBaseTradeBlock]);
      settings.GetBlock(kBaseTradeBlock, trade.data());
      const std::uint16_t wanted = FastKeyClearPriceType(ReadU16(trade.data() + kClearPosPriceTypeOffset));
      if (wanted != ReadU16(mine.data() + kFastKeyClearPriceOffset)) {
        WriteU16(mine.data() + kFastKeyClearPriceOffset, wanted);
        fastKeyResend = mine;
      }
    }
    settings.SetBlock(type, mine.data());
  }
  if (!fastKeyResend.empty()) {
    const int sent = SendConfig(kBlockIds[kFastKeyBlock].set, fastKeyResend.data(), serverSize,
                                static_cast<std::uint16_t>(serverSize), 1);
    if (sent != 0) core_.LogFormat("快捷键配置发送失败 结果:%d", sent);
  }
  // Blocks with a client tail go out whole; the others as pushed.
  const void* given = (type == kBaseTradeBlock || type == kBaseQuoteBlock) ? mine.data() : frame.body;
  const std::uint8_t blockType = static_cast<std::uint8_t>(type);
  core_.Notify<korvane::IConfigSpi>(korvane::kSpiConfig,
                                    [&](korvane::IConfigSpi* spi) { spi->OnConfigBlock(blockType, given); });
}

// ---- lists

int TTablePart::SaveConfigList(std::uint8_t type, const void* rows, int n) {
  if (!ValidList(type) || n < 0 || (n > 0 && !rows)) return -1;
  const std::uint32_t rowSize = kListIds[type].rowSize;
  const std::uint64_t bodySize = std::uint64_t(n) * rowSize;
  if (n > int(kListRowsPerFrame) || korvane::kFrameHeaderSize + bodySize > korvane::kFrameMaxLength) return -1;
  return SendConfig(kListIds[type].save, rows, static_cast<std::uint32_t>(bodySize),
                    static_cast<std::uint16_t>(rowSize), static_cast<std::uint16_t>(n));
}

int TTablePart::DeleteConfigRows(std::uint8_t type, const void* keys, int n) {
  if (!ValidList(type) || kListIds[type].remove == 0 || n < 0 || (n > 0 && !keys)) return -1;
  const std::uint32_t keySize = kListIds[type].keySize;
  const std::uint64_t bodySize = std::uint64_t(n) * keySize;
  if (korvane::kFrameHeaderSize + bodySize > korvane::kFrameMaxLength) return -1;
  return SendConfig(kListIds[type].remove, keys, static_cast<std::uint32_t>(bodySize),
                    static_cast<std::uint16_t>(keySize), static_cast<std::uint16_t>(n));
}

int TTablePart::QryConfigList(std::uint8_t type) {
  if (!ValidList(type)) return -1;
  return SendConfig(kListIds[type].query, nullptr, 0, 1, 0);
}

int TTablePart::GetConfigListCount(std::uint8_t type) {
  if (!ValidList(type)) return 0;
  std::lock_guard<std::mutex> lock(configMutex_);
  const TConfigList& list = lists_[type];
  return static_cast<int>(kListIds[type].keyed ? list.keyed.size() : list.rows.size());
}

int TTablePart::GetConfigList(std::uint8_t type, void* out, int max) {
  if (!ValidList(type) || !out || max <= 0) return 0;
  const std::size_t rowSize = kListIds[type].rowSize;
  auto* to = static_cast<std::uint8_t*>(out);
  int n = 0;
  auto copy = [&](const std::string& row) { std::memcpy(to + rowSize * std::size_t(n++), row.data(), rowSize); };
  std::lock_guard<std::mutex> lock(configMutex_);
  const TConfigList& list = lists_[type];
  if (kListIds[type].keyed) {
    for (auto it = list.keyed.begin(); it != list.keyed.end() && n < max; ++it) copy(it->second);
  } else {
    for (auto it = list.rows.begin(); it != list.rows.end() && n < max; ++it) copy(*it);
  }
  return n;
}

void TTablePart::OnListAnswer(const TFrame& frame, int type) {
  const std::uint32_t rowSize = kListIds[type].rowSize;
  if (!frame.HasRecordSize(static_cast<std::uint16_t>(rowSize))) {
    core_.LogFormat("帧长度异常,丢弃 协议号:0x%04X 记录大小:%u", frame.Id(), frame.RecordSize());
    return;
  }
  {
    std::lock_guard<std::mutex> lock(configMutex_);
    TConfigList& list = lists_[type];
    // A new answer replaces the list; the frames of one answer add to it.
    if (frame.Sequence() != list.sequence) {
      list.keyed.clear();
      list.rows.clear();
      list.sequence = frame.Sequence();
    }
    for (std::uint32_t i = 0; i < frame.RecordCount(); ++i) {
      const std::uint8_t* row = frame.Record(i);
      std::string bytes(reinterpret_cast<const char*>(row), rowSize);
      if (kListIds[type].keyed) {
        list.keyed[RowKey(row, rowSize)] = std::move(bytes);
      } else {
        list.rows.push_back(std::move(bytes));
      }
    }
  }
  if (!frame.IsLast()) return;
  const std::uint8_t listType = static_cast<std::uint8_t>(type);
  core_.Notify<korvane::IConfigSpi>(korvane::kSpiConfig,
                                    [&](korvane::IConfigSpi* spi) { spi->OnConfigList(listType); });
}

bool TTablePart::FindRowLocked(int type, const std::string& key, void* out) {
  const TConfigList& list = lists_[type];
  const std::size_t rowSize = kListIds[type].rowSize;
  if (kListIds[type].keyed) {
    auto it = list.keyed.find(key);
    if (it == list.keyed.end()) return false;
    std::memcpy(out, it->second.data(), rowSize);
    return true;
  }
  for (const std::string& row : list.rows) {
    if (RowKey(reinterpret_cast<const std::uint8_t*>(row.data()), rowSize) == key) {
      std::memcpy(out, row.data(), rowSize);
      return true;
    }
  }
  return false;
}

int TTablePart::GetConfigValue(int type, const char* key, void* out) {
  if (type < 0 || type >= kListTypeCount || type == 5 || !key || !out) return 0;
  std::string full(key);
  std::string commodity = full;
  std::size_t bars = 0;
  for (std::size_t i = 0; i < full.size(); ++i) {
    if (full[i] == '|' && ++bars == 3) {
      commodity = full.substr(0, i);
      break;
    }
  }
  std::lock_guard<std::mutex> lock(configMutex_);
  for (const std::string& k : {full, commodity, std::string("Default")})
    if (FindRowLocked(type, k, out)) return 1;
  return 0;
}

void TTablePart::RegisterConfigHandlers() {
  TDispatchTable& dispatch = core_.Dispatch();
  for (int type = 0; type < kBlockTypeCount; ++type)
    dispatch.Register(kBlockIds[type].push, [this, type](const TFrame& f) { OnBlockPush(f, type); },
                      TBodyCheck::Own);
  for (int type = 0; type < kListTypeCount; ++type) {
    dispatch.Register(kListIds[type].answer, [this, type](const TFrame& f) { OnListAnswer(f, type); });
    const std::uint8_t listType = static_cast<std::uint8_t>(type);
    dispatch.Register(kListIds[type].notice, [this, listType](const TFrame&) { QryConfigList(listType); },
                      TBodyCheck::Own);
  }
}

}  // namespace clientlink
