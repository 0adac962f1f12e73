// The server's spread configurations: the store that 0x60A5 fills during
// loading and 0x60A1 and 0x60A3 keep current, its getters, and the end of
// the quote-side loading.
#include <cstring>

#include "LinkCore.h"
#include "refdata/RefDataLink.h"
#include "platform/FieldText.h"

namespace clientlink {

namespace {

constexpr std::uint32_t kSpreadKeySize = 101;


}  // namespace

void TLinkCore::StoreSpreadConfigs(const TFrame& frame) {
  std::lock_guard<std::recursive_mutex> lock(spreadMutex_);
  for (std::uint32_t i = 0; i < frame.RecordCount(); ++i) {
    korvane::TSpreadConfig config;
    std::memcpy(&config, frame.Record(i), sizeof config);
    spreadConfigs_[platform::FieldText(config.SpreadKey, sizeof config.SpreadKey)] = config;
    refData_->OnSpreadConfigStored(config);
  }
}

void TLinkCore::OnSpreadConfigAddRsp(const TFrame& frame) {
  if (!frame.HasRecordSize(sizeof(korvane::TSpreadConfig))) {
    LogFormat("帧长度异常,丢弃 协议号:0x60A1 记录大小:%u", frame.RecordSize());
    return;
  }
  const std::uint32_t tag = static_cast<std::uint32_t>(frame.Error());
  for (std::uint32_t i = 0; i < frame.RecordCount(); ++i) {
    korvane::TSpreadConfig config;
    std::memcpy(&config, frame.Record(i), sizeof config);
    {
      std::lock_guard<std::recursive_mutex> lock(spreadMutex_);
      spreadConfigs_[platform::FieldText(config.SpreadKey, sizeof config.SpreadKey)] = config;
      refData_->OnSpreadConfigStored(config);
    }
    const void* record = frame.Record(i);
    Notify<korvane::IConfigSpi>(korvane::kSpiConfig,
                                [&](korvane::IConfigSpi* spi) { spi->OnSpreadConfigResult(record, 'a', tag); });
  }
}

void TLinkCore::OnSpreadConfigDelRsp(const TFrame& frame) {
  if (frame.bodySize < kSpreadKeySize) {
    LogFormat("帧长度异常,丢弃 协议号:0x60A3 数据长度:%u", frame.bodySize);
    return;
  }
  const std::string key = platform::FieldText(reinterpret_cast<const char*>(frame.body), kSpreadKeySize);
  {
    std::lock_guard<std::recursive_mutex> lock(spreadMutex_);
    spreadConfigs_.erase(key);
    refData_->OnSpreadConfigRemoved(key.c_str());
  }
  const std::uint32_t tag = static_cast<std::uint32_t>(frame.Error());
  Notify<korvane::IConfigSpi>(korvane::kSpiConfig,
                              [&](korvane::IConfigSpi* spi) { spi->OnSpreadConfigResult(frame.body, 'd', tag); });
}

void TLinkCore::OnSpreadConfigGetRsp(const TFrame& frame) {
  if (!frame.HasRecordSize(sizeof(korvane::TSpreadConfig))) {
    LogFormat("帧长度异常,丢弃 协议号:0x60A5 记录大小:%u", frame.RecordSize());
    return;
  }
  StoreSpreadConfigs(frame);
  if (frame.IsLast()) OnQuoteDataComplete();
}

int TLinkCore::SpreadConfigCount() {
  std::lock_guard<std::recursive_mutex> lock(spreadMutex_);
  return static_cast<int>(spreadConfigs_.size());
}

int TLinkCore::GetSpreadConfigs(const char* key, korvane::TSpreadConfig* out, int max, bool next) {
  if (!out) return 0;
  std::lock_guard<std::recursive_mutex> lock(spreadMutex_);
  return PageByKey(spreadConfigs_, key, max, next, [&](int i, const korvane::TSpreadConfig& c) { out[i] = c; });
}

}  // namespace clientlink
