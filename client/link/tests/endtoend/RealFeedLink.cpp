/*
 * Sets up a temporary folder, runs simfront and a ServiceHost wired to it, and takes both down
 * again. The constructor stores the settings and makes the folder; Start does the rest in a fixed
 * order: simfront first, then the host, whose gateway configuration is written from the entries
 * the running simfront supplies, then the client connection and the wait for the ready state. Its
 * failure paths return false and put a reason in *why.
 */
#include "RealFeedLink.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace clientlink::test {

namespace fs = std::filesystem;

namespace {

std::string Plugin(const char* name) {
  return std::string(KORVANE_DIST) + "/server/plugins/" + name + "/" + name + ".so";
}

}  // namespace

RealFeedLink::RealFeedLink(std::string marketSettings, std::vector<std::string> simfrontArgs)
    : marketSettings_(std::move(marketSettings)), simfrontArgs_(std::move(simfrontArgs)) {
  // mkdtemp writes the chosen name over the X's, so the template must be a writable array. On
  // failure folder_ stays empty, which Start reports.
  char folder[] = "/tmp/clientlink-realfeed-XXXXXX";
  if (::mkdtemp(folder) != nullptr) folder_ = folder;
}

RealFeedLink::~RealFeedLink() {
  // The host goes before the simulator its plug-ins talk to, and the folder goes last because both
  // work with files in it.
  hosted_.reset();
  if (sim_) sim_->Stop();
  std::error_code ec;
  if (!folder_.empty()) fs::remove_all(folder_, ec);
}

bool RealFeedLink::Start(std::string* why) {
  if (folder_.empty()) {
    *why = "no temporary folder";
    return false;
  }
  fs::create_directories(folder_ + "/sim");
  sim_ = std::make_unique<mftest::SimQuoteServer>(folder_ + "/sim", 1000);
  sim_->SetExtraSettings(marketSettings_);
  sim_->SetExtraArgs(simfrontArgs_);
  if (!sim_->Start(why)) return false;
  const std::string access = sim_->AccessEntries();
  try {
    hosted_ = std::make_unique<HostedLink>(
        SERVICEHOST_FAKE_PLUGINS,
        std::map<std::string, std::string>{{"MarketFeed", Plugin("MarketFeed")},
                                           {"AccessGateway", Plugin("AccessGateway")},
                                           {"SharedServices", Plugin("SharedServices")}},
        [access](const std::string& server) {
          fs::create_directories(server + "/config/AccessGateway");
          fs::copy_file(std::string(KORVANE_DIST) + "/server/config/VornApi.Default.pub", server + "/config/VornApi.Default.pub",
                        fs::copy_options::overwrite_existing);
          fs::copy(std::string(KORVANE_DIST) + "/server/config/BaseData", server + "/config/BaseData",
                   fs::copy_options::recursive | fs::copy_options::overwrite_existing);
          std::ofstream(server + "/config/AccessGateway/AccessGateway.pub")
              << "[Access]\nPackages=000105\n" << access;
        });
  } catch (const std::exception& e) {
    *why = e.what();
    return false;
  }
  if (!hosted_->Connect(why)) return false;
  if (!hosted_->Events().WaitFor("state 10")) {
    *why = "no state 10: " + hosted_->DataLog();
    return false;
  }
  return true;
}

}  // namespace clientlink::test
