// ClientLink linked to a real ServiceHost process: the server and its
// loader copied into the test installation with a server plug-in per name
// (the fake ServiceHost plug-ins unless a test names its own .so), the
// process started, and a link object whose category-0 calls are recorded.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <platform/Process.h>

#include "DataManager.h"
#include "LinkTestSupport.h"

namespace clientlink::test {

class HostedLink {
 public:
  // `plugins` maps a server plug-in name (MarketFeed, AccessGateway,
  // TradeLedger, QuoteHub, SharedServices, SettingsStore, PriceWatch,
  // NativeGateway) to the .so to install under it; names not given get the
  // fake from `fakeFolder` (<fakeFolder>/<name>/<name>.so). An empty path
  // leaves that plug-in out. `prepare`, when given, is called with the
  // server folder once the plug-ins are in place and before ServiceHost
  // starts (for settings files and further plug-ins).
  HostedLink(const std::string& fakeFolder, const std::map<std::string, std::string>& plugins = {},
             const std::function<void(const std::string& serverFolder)>& prepare = {});
  ~HostedLink();
  HostedLink(const HostedLink&) = delete;
  HostedLink& operator=(const HostedLink&) = delete;

  // Starts the access sequence and waits for the five pipe registrations'
  // answers. False (with the data log in *why) when they do not come.
  bool Connect(std::string* why = nullptr);

  TDataManagerApi& Link() { return *link_; }
  platform::Process& Host() { return *host_; }
  std::string DataLog() const { return DataLogText(install_.root); }
  const TempInstall& Install() const { return install_; }
  RecordingEventSpi& Events() { return events_; }

 private:
  TempInstall install_;
  RecordingEventSpi events_;
  std::unique_ptr<platform::Process> host_;
  std::unique_ptr<TDataManagerApi> link_;
};

}  // namespace clientlink::test
