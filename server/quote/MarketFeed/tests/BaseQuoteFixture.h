// Quote source 0 opened against a simfront started on a temporary
// installation: the shipped base-data files, simfront's fixed test
// instruments and the data files simfront writes (names, expiry dates).
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "AccessGatewayPlugin.h"
#include "SimQuoteServer.h"
#include "VornSource.h"
#include "korvane/AccessGatewayApi.h"

namespace mftest {

// Turns the source's completion callback into a blocking wait. done_ is never cleared, so Wait
// returns at once if the callback already ran, and one object can't wait for a second completion
// such as a relogon's.
class InitWaiter : public korvane::IVQuoteEventSpi {
 public:
  void OnInitComplete() override {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    cv_.notify_all();
  }
  // False means 30 seconds passed without a completion.
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
};

// Remembers, per contract, the last price pushed and how many pushes came.
class QuoteRecorder : public korvane::IVQuoteDataSpi {
 public:
  void OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) override {
    // A call without a change is neither counted nor read for a price.
    if (change == nullptr) return;
    std::lock_guard<std::mutex> lock(mutex_);
    const korvane::TQuoteField& f = contract->Snapshot->Fields[korvane::kFieldLast];
    double last = 0;
    // The field holds the price as raw bytes, so its 8 bytes are copied into a double.
    std::memcpy(&last, f.Value, 8);
    // A push whose last price is not set still counts below but keeps the earlier price, so a
    // rising count doesn't prove a new price.
    if (f.Set) last_[contract->ContractNo] = last;
    ++pushes_[contract->ContractNo];
    cv_.notify_all();
  }
  // n is the total since the recorder was created, not a number of further pushes: after three
  // pushes, waiting for 3 returns at once.
  bool WaitForPushes(const std::string& code, int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(30), [&] { return pushes_[code] >= n; });
  }
  // Gives 0 for a code that has had no price yet.
  double Last(const std::string& code) {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_[code];
  }
  int Pushes(const std::string& code) {
    std::lock_guard<std::mutex> lock(mutex_);
    return pushes_[code];
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::map<std::string, double> last_;
  std::map<std::string, int> pushes_;
};

// Gives each test its own installation, simfront and source, already open when the test body
// starts. Derived fixtures vary it through the virtual hooks, which SetUp calls while it writes
// the settings, so they must not use api_; only BeforeOpen runs once it exists.
class BaseQuote : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/marketfeed-base-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    server_ = root_ + "/server";
    std::filesystem::create_directories(server_ + "/config/BaseData");
    std::ofstream(server_ + "/config/VornApi.Default.pub") << "[VornApi]\npasswordoffset=17\n" << FeedSettings();
    // The expiry-date file is left out because simfront's own is copied to the same name later,
    // and copy_file fails on an existing target.
    for (const auto& f : std::filesystem::directory_iterator(std::string(KORVANE_DIST) + "/server/config/BaseData"))
      if (f.path().filename().string().rfind("TalloAccessApi.", 0) == 0 &&
          f.path().filename() != "TalloAccessApi.TOptionExpireDate.pub")
        std::filesystem::copy_file(f.path(), server_ + "/config/BaseData/" + f.path().filename().string());
    sim_ = std::make_unique<mftest::SimQuoteServer>(root_, 1000);
    sim_->SetExtraSettings("[Market]\nInstruments=" + std::string(KORVANE_DIST) + "/config/simfront/instruments-fixed.csv\nTickMs=50\n" +
                           MarketSettings());
    std::string error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    // simfront's own data files (names, expiry dates) as it wrote them.
    for (const char* f : {"VornApi.ContractName.pub", "TalloAccessApi.TOptionExpireDate.pub"})
      std::filesystem::copy_file(root_ + "/serverconfig/BaseData/" + f, server_ + "/config/BaseData/" + f);
    std::filesystem::create_directories(server_ + "/config/AccessGateway");
    std::ofstream(server_ + "/config/AccessGateway/AccessGateway.pub")
        << "[Access]\nPackages=000105\n" << sim_->AccessEntries() << AccessSettings();
    // A fatal failure inside a helper ends only the helper; the macro makes it end SetUp too.
    ASSERT_NO_FATAL_FAILURE(mftest::LoadAccessGateway(server_, &library_, &access_));
    api_ = std::make_unique<marketfeed::TVornApi>(server_);
    api_->SetCompany(0, "SIM", 1033);
    api_->SetAccessApi(access_);
    // Registered before Open so that the completion can't be missed.
    api_->RegisterSpi(&init_);
    BeforeOpen();
    api_->Open(0, 0);
    ASSERT_TRUE(init_.Wait()) << sim_->Output();
  }
  // Also runs after a SetUp that failed early, when api_ may still be null. The source stops while
  // simfront is still running.
  void TearDown() override {
    if (api_) {
      api_->Stop();
      api_.reset();
    }
    sim_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // Runs after simfront started and before the source opens.
  virtual void BeforeOpen() {}
  virtual std::string MarketSettings() { return {}; }
  virtual std::string FeedSettings() { return {}; }
  virtual std::string AccessSettings() { return {}; }
  const korvane::TContract* Find(const std::string& code) {
    const korvane::TContract* c = nullptr;
    return api_->GetContracts("", code.c_str(), &c, 1, false) == 1 ? c : nullptr;
  }

  std::string root_, server_;
  std::unique_ptr<mftest::SimQuoteServer> sim_;
  InitWaiter init_;
  void* library_ = nullptr;
  korvane::IAccessGateway* access_ = nullptr;
  // Declared last, so it is destroyed before init_, which it holds a pointer to.
  std::unique_ptr<marketfeed::TVornApi> api_;
};

}  // namespace mftest
