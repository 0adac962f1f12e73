#include "HostedLink.h"

#include <filesystem>
#include <stdexcept>

namespace clientlink::test {

namespace fs = std::filesystem;

HostedLink::HostedLink(const std::string& fakeFolder, const std::map<std::string, std::string>& plugins,
                       const std::function<void(const std::string& serverFolder)>& prepare) {
  const std::string server = install_.ServerFolder();
  fs::copy_file(std::string(KORVANE_DIST) + "/server/ServiceHost", server + "/ServiceHost");
  fs::copy_file(std::string(KORVANE_DIST) + "/server/ServerModuleLoader.so", server + "/ServerModuleLoader.so");
  for (const char* name : {"MarketFeed", "AccessGateway", "TradeLedger", "QuoteHub", "SharedServices",
                           "SettingsStore", "PriceWatch", "NativeGateway"}) {
    const auto given = plugins.find(name);
    const std::string from =
        given != plugins.end() ? given->second : fakeFolder + "/" + name + "/" + name + ".so";
    if (from.empty()) continue;
    const std::string to = server + "/plugins/" + name;
    fs::create_directories(to);
    fs::copy_file(from, to + "/" + name + ".so");
  }
  if (prepare) prepare(server);
  std::string error;
  host_ = platform::Process::Spawn(server + "/ServiceHost", {}, server, &error);
  if (!host_) throw std::runtime_error("ServiceHost did not start: " + error);
  link_ = std::make_unique<TDataManagerApi>(TLinkOptions{.clientFolder = install_.root});
  link_->RegisterSpi(korvane::kSpiClientEvent, static_cast<korvane::IClientEventSpi*>(&events_));
}

HostedLink::~HostedLink() {
  link_.reset();
  if (host_ && host_->IsRunning()) host_->Terminate();
  if (host_) host_->Wait(kWaitMs);
}

bool HostedLink::Connect(std::string* why) {
  // The server creates its management pipe shortly after it starts.
  const bool ok = PollUntil([&] { return link_->Start(false) == 0; }) &&
                  PollUntil([&] { return Occurrences(DataLog(), "] 注册服务管道应答\r\n") == 5; });
  if (!ok && why) *why = DataLog();
  return ok;
}

}  // namespace clientlink::test
