#include "StandInHost.h"

#include <filesystem>
#include <fstream>

namespace shelltest {

namespace fs = std::filesystem;

void StandInHost::SetUp() {
  QuoteHost::SetUp();
  for (const char* plugIn : {"AccessGateway", "SharedServices"}) {
    const fs::path from = fs::path(KORVANE_DIST) / "server/config" / plugIn;
    const fs::path to = fs::path(serverFolder) / "config" / plugIn;
    fs::create_directories(to);
    if (fs::exists(from)) fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
}

void StandInHost::StartHost(uint8_t quoteSourceType) {
  const std::string dist = std::string(KORVANE_DIST) + "/server/plugins";
  for (const char* name : {"AccessGateway", "SharedServices"}) {
    servicehost::test::InstallPlugin(serverFolder, dist, name);
  }
  servicehost::test::InstallPlugin(serverFolder, SHELL_FAKE_PLUGINS, "MarketFeed");
  Start({"QuoteHub", "SettingsStore", "PriceWatch"}, quoteSourceType);
}

void StandInHost::WriteConfig(const char* plugIn, const char* name, const std::string& text) {
  const fs::path folder = fs::path(serverFolder) / "config" / plugIn;
  fs::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary | std::ios::trunc) << text;
}

std::string StandInHost::PlugInLog(const char* plugIn) {
  return servicehost::test::ReadFile(serverFolder + "/log/" + plugIn + ".log");
}

Frame StandInHost::ReadId(uint32_t channel, uint16_t id) {
  for (;;) {
    Frame f = Read(channel);
    if (f.empty() || f.header.ProtocolId == id) return f;
  }
}

}  // namespace shelltest
