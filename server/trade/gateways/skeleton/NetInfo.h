// CNetInfo: the local network adapters as a chain of records (IPv4
// addresses, DNS servers, hardware address, name) for the terminal
// information of a login. One thread at a time, as a local object.
#pragma once
#include <memory>
#include <vector>

#include "platform/NetInfo.h"

namespace gateway {

struct NetAddressEntry {
  NetAddressEntry* next = nullptr;
  char address[16] = {};  // "%d.%d.%d.%d"
};

struct NetAdapterRecord {
  NetAddressEntry* unicast = nullptr;
  NetAddressEntry* dns = nullptr;  // Linux keeps DNS servers per host, not per adapter: none here
  char hardware[18] = {};          // "00-1A-2B-3C-4D-5E", empty without one
  char name[24] = {};
  bool loopback = false;
  NetAdapterRecord* next = nullptr;
};

class CNetInfo {
 public:
  static constexpr int kMaxEntries = 260;  // unicast entries kept; later ones are dropped

  CNetInfo() = default;
  virtual ~CNetInfo() = default;
  CNetInfo(const CNetInfo&) = delete;
  CNetInfo& operator=(const CNetInfo&) = delete;

  // The first adapter record, or null when the system's list cannot be read.
  // The list is read once; every call rebuilds the records from it.
  const NetAdapterRecord* Collect();
  int state() const { return state_; }  // 255 made, 2 once the list was read

 protected:
  // The system's adapters in its order (a test may give others).
  virtual bool ReadAdapters(std::vector<platform::NetInterface>* out);

 private:
  int state_ = 255;
  std::vector<platform::NetInterface> adapters_;
  std::vector<std::unique_ptr<NetAdapterRecord>> records_;
  std::vector<std::unique_ptr<NetAddressEntry>> entries_;
};

}  // namespace gateway
