// A writer on the installation's live data, as simfront and the gateways
// append to their flow files and logs throughout an update: numbered
// records into log/simfront/flow-x.bin and server/log/x.log until stopped,
// then a check that each file holds every record in order.
#pragma once
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "StoreProcess.h"

namespace uftest {

class LiveWriter {
 public:
  explicit LiveWriter(const std::string& dir) : files_{dir + "/log/simfront/flow-x.bin", dir + "/server/log/x.log"} {
    for (const auto& f : files_) {
      std::filesystem::create_directories(std::filesystem::path(f).parent_path());
      std::ofstream(f, std::ios::trunc);
    }
    thread_ = std::thread([this] {
      for (int i = 0; !stop_ || i < 50; ++i) {
        for (const auto& f : files_) std::ofstream(f, std::ios::app | std::ios::binary) << "record " << i << "\n";
        written_ = i + 1;
      }
    });
  }
  ~LiveWriter() {
    if (thread_.joinable()) Stop();
  }
  LiveWriter(const LiveWriter&) = delete;
  LiveWriter& operator=(const LiveWriter&) = delete;
  void Stop() {
    stop_ = true;
    thread_.join();
  }
  // Each file holds records 0..written-1 in order, nothing lost.
  void ExpectWhole() const {
    for (const auto& f : files_) {
      std::string expected;
      for (int i = 0; i < written_; ++i) expected += "record " + std::to_string(i) + "\n";
      EXPECT_EQ(ReadFile(f), expected) << f;
    }
  }

 private:
  std::vector<std::string> files_;
  std::atomic<bool> stop_{false};
  std::atomic<int> written_{0};
  std::thread thread_;
};

}  // namespace uftest
