#include "NetInfo.h"

#include "GatewayText.h"

namespace gateway {

bool CNetInfo::ReadAdapters(std::vector<platform::NetInterface>* out) {
  *out = platform::ListInterfaces();
  return true;
}

const NetAdapterRecord* CNetInfo::Collect() {
  if (state_ != 2) {
    if (!ReadAdapters(&adapters_)) return nullptr;
    state_ = 2;
  }
  records_.clear();
  entries_.clear();
  NetAdapterRecord* previous = nullptr;
  for (const platform::NetInterface& adapter : adapters_) {
    auto record = std::make_unique<NetAdapterRecord>();
    copy_field(record->hardware, adapter.mac);
    copy_field(record->name, std::string_view(adapter.name).substr(0, 23));
    record->loopback = adapter.loopback;
    NetAddressEntry* last = nullptr;
    for (const std::string& ip : adapter.ipv4) {
      if (static_cast<int>(entries_.size()) >= kMaxEntries) break;
      auto entry = std::make_unique<NetAddressEntry>();
      copy_field(entry->address, ip);
      (last != nullptr ? last->next : record->unicast) = entry.get();
      last = entry.get();
      entries_.push_back(std::move(entry));
    }
    if (previous != nullptr) previous->next = record.get();
    previous = record.get();
    records_.push_back(std::move(record));
  }
  return records_.empty() ? nullptr : records_.front().get();
}

}  // namespace gateway
