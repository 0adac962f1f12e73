// An adapter whose pool's depth queries are recorded instead of sent, for
// the cases that check a missing price is asked for.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace xonetest {

template <class Trade>
class DepthRecord : public Trade {
 public:
  int QryDepthQuote(const char* exchange, const char* contract) override {
    std::lock_guard<std::mutex> guard(depth_lock_);
    depths_.push_back(std::string(exchange) + " " + contract);
    depth_changed_.notify_all();
    return 0;
  }
  // Waits until count queries came; all of them so far.
  bool WaitDepths(size_t count, std::vector<std::string>* out) {
    std::unique_lock<std::mutex> guard(depth_lock_);
    const bool got =
        depth_changed_.wait_for(guard, std::chrono::seconds(20), [&] { return depths_.size() >= count; });
    *out = depths_;
    return got;
  }

 private:
  std::mutex depth_lock_;
  std::condition_variable depth_changed_;
  std::vector<std::string> depths_;
};

}  // namespace xonetest
