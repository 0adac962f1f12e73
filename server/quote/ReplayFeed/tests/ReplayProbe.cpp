// A stand-in for ReplayFeed's client, run as a child process from a
// temporary server installation: it loads ServerModuleLoader.so from its own
// folder, loads the plug-ins (ReplayFeed, the MarketFeed fake, ServerLangPack
// when present), fetches ReplayFeed as QuoteHub does and runs the commands
// given as arguments in order, printing one line per result and per event:
//   load:<lang>                  LoadPlugins
//   fake:<command>               a command to the MarketFeed fake, run before
//                                the next argument (its control FIFO)
//   prepare:<kind>               Prepare of SHFE|F|CU|2405, slice 1, from the
//                                fake's first stamp      -> "prepare <id>"
//   speed:<ms> start stop pause  the operations          -> "<op> <result>"
//   order:<price>:<qty>:<bar>:<type>                     -> "order <result>"
//   wait:<type>:<n>              until n events of the type came (20 s)
//   stat                         -> "stat <fills> <closed> <net profit>"
//   quit                         Stop, FreePluginAll and a normal exit (also
//                                after the last argument)
// Events: "event <type>" with " bar <n>" (2), " profit <x>" (4) or
// " order <id> <direction><offset> <bar>" (3).
#include <dlfcn.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/PluginApi.h>
#include <korvane/QuoteHubApi.h>
#include <platform/Process.h>

#include "FakeMarketFeedControl.h"

namespace {

constexpr std::uint64_t kFirst = 20240301090000000ull;

class Printer : public korvane::IReviewSpi {
 public:
  void OnReviewEvent(std::int32_t type, const void* data) override {
    std::string line = "event " + std::to_string(type);
    if (type == 2) line += " bar " + std::to_string(static_cast<const korvane::CltHisQuoteData*>(data)->Index);
    if (type == 4) {
      double value = 0;
      std::memcpy(&value, data, 8);
      char text[64];
      std::snprintf(text, sizeof text, " profit %g", value);
      line += text;
    }
    if (type == 3) {
      korvane::TReviewOrder order;
      std::memcpy(&order, data, sizeof order);
      line += " order " + std::to_string(order.FillId) + " " + order.Direction + order.Offset + " " +
              std::to_string(order.Bar);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    ++counts_[type];
    changed_.notify_all();
  }
  bool Wait(std::int32_t type, int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return counts_[type] >= n; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::int32_t, int> counts_;
};

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t colon; (colon = text.find(':', start)) != std::string::npos; start = colon + 1)
    parts.push_back(text.substr(start, colon - start));
  parts.push_back(text.substr(start));
  return parts;
}

void Print(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  ::unsetenv("KORVANE_MARKETFEED_FAKE_DIR");  // the fake's trace and FIFO live in its own folder
  const std::string folder = platform::ExecutableFolder();
  void* library = ::dlopen((folder + "/ServerModuleLoader.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    Print(std::string("dlopen failed: ") + ::dlerror());
    return 3;
  }
  auto getLoader = reinterpret_cast<GetModuleLoaderFn>(::dlsym(library, "GetModuleLoader"));
  if (getLoader == nullptr) return 4;
  TModuleLoaderMgrApi* loader = getLoader();
  korvane::testing::FakeMarketFeedControl fake(folder + "/plugins/MarketFeed");
  korvane::IReviewApi* replay = nullptr;
  Printer printer;

  for (int i = 1; i < argc; ++i) {
    const std::string command = argv[i];
    const std::vector<std::string> p = Split(command);
    if (p[0] == "load") {
      Print("load " + std::to_string(loader->LoadPlugins(std::stoi(p.at(1)))));
      replay = static_cast<korvane::IReviewApi*>(loader->CreatePluginApi(L"ReplayFeed", L"9.5.0.1"));
      Print(replay != nullptr ? "replay api" : "replay null");
      if (replay == nullptr) return 5;
      replay->RegisterSpi(&printer);
    } else if (p[0] == "fake") {
      if (!fake.Send(command.substr(5)) || !fake.Sync()) Print("fake failed");
    } else if (p[0] == "prepare") {
      korvane::TReviewRequest request{};
      std::strcpy(request.Contract, "SHFE|F|CU|2405");
      request.Kind = p.at(1).at(0);
      request.Slice = 1;
      request.Start = kFirst;
      Print("prepare " + std::to_string(replay->Prepare(reinterpret_cast<const char*>(&request))));
    } else if (p[0] == "speed") {
      Print("speed " + std::to_string(replay->SetSpeed(std::stoi(p.at(1)))));
    } else if (p[0] == "start") {
      Print("start " + std::to_string(replay->Start()));
    } else if (p[0] == "pause") {
      Print("pause " + std::to_string(replay->Pause()));
    } else if (p[0] == "stop") {
      Print("stop " + std::to_string(replay->Stop()));
    } else if (p[0] == "order") {
      Print("order " + std::to_string(replay->SimOrder(std::stod(p.at(1)), std::stoull(p.at(2)), 0,
                                                       std::stoi(p.at(3)), std::stoul(p.at(4)))));
    } else if (p[0] == "wait") {
      if (!printer.Wait(std::stoi(p.at(1)), std::stoi(p.at(2)))) Print("wait timed out");
    } else if (p[0] == "stat") {
      korvane::TReviewStat stat{};
      replay->GetStat(&stat);
      char text[128];
      std::snprintf(text, sizeof text, "stat %d %d %g", int(stat.Fills), int(stat.ClosedTrades), double(stat.NetProfit));
      Print(text);
    } else if (p[0] == "quit") {
      break;
    } else {
      Print("unknown " + command);
      return 6;
    }
  }
  // The printer goes with main: no replay thread may deliver to it after.
  if (replay != nullptr) replay->Stop(), replay->UnregisterSpi(&printer);
  loader->FreePluginAll();
  return 0;
}
