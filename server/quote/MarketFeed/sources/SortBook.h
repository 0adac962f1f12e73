// Server-side sorting of quote source 0: a sort request goes out on the
// quote link in packets of at most 200 contract codes (2880); the answers
// (2881) bring the sorted rows page by page, and once every packet's last
// page has arrived the function callbacks hear OnSortRsp. Rows are kept per
// request id and read with GetSortCount and GetSortRows.
//
// Locks: one lock over the tables; requests are sent and `done` is called
// after it has been released.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "korvane/VornApi.h"

namespace marketfeed {

inline constexpr std::uint16_t kSortRequest = 2880;
inline constexpr std::uint16_t kSortAnswer = 2881;
inline constexpr int kSortKeysPerPacket = 200;
inline constexpr int kSortCodeSize = 51;
inline constexpr int kSortRowSize = 59;
inline constexpr int kSortRowsAt = 63;

class TSortBook {
 public:
  struct Hooks {
    // Sends one request payload (the packet header and the body); false when
    // it did not go out.
    std::function<bool(const std::vector<std::uint8_t>& payload)> send;
    std::function<std::string(const std::string& key)> toServer;   // key -> protocol code
    std::function<std::string(const std::string& code)> fromServer;  // protocol code -> key
    // Every packet of the request answered: called with no lock of ours held.
    std::function<void(std::int32_t requestId)> done;
  };
  TSortBook(Hooks hooks, std::uint16_t language) : hooks_(std::move(hooks)), language_(language) {}

  // Keys sent (n), or 0 for no keys. The request id is written out.
  std::int32_t RequestSort(const char (*keys)[101], std::int32_t n, char kind, std::int32_t* requestId);
  // One answer packet (header and body, as received).
  void OnSortAnswer(const std::uint8_t* packet, std::size_t length);
  std::int32_t GetSortCount(std::int32_t requestId);
  // From the first row for an empty start key, else from the row after the
  // one holding it; at most max rows.
  std::int32_t GetSortRows(std::int32_t requestId, const char* startKey, korvane::TSortRow* out, std::int32_t max);
  std::int32_t CurrentRequest();
  char CurrentKind();

  // A request answered here rather than by the server (the local sort):
  // draws the id from the same counter and makes it the current request.
  std::int32_t NewRequest(char kind);
  // Appends rows to a request's row list (made when missing).
  void AddRows(std::int32_t requestId, const std::vector<korvane::TSortRow>& rows);

 private:
  Hooks hooks_;
  std::uint16_t language_;
  std::atomic<std::int32_t> counter_{0};
  std::mutex mutex_;
  std::int32_t current_ = 0;
  char kind_ = 0;
  std::map<std::int32_t, int> pending_;  // request id -> packets still to end
  std::map<std::int32_t, std::vector<korvane::TSortRow>> rows_;
};

}  // namespace marketfeed
