// Two small helpers of quote source 0: the contract-year roll of futures
// keys and spread formulas, and the kept-contract file
// (config/VornApi.Contract.pri, one key per line) that company "0101"
// takes its contracts from.
#pragma once
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace marketfeed {

// One year forward (+1) or back (-1) of a futures key whose contract part
// is 3 or 4 characters starting with a digit: the first digit of a 3-digit
// contract (wrapping between '0' and '9'), the second of a 4-digit one
// (carrying into or borrowing from the first). False, unchanged, for any
// other key.
bool RollContractYear(std::string& key, int direction);

// Rolls a key, or every leg of a formula split at '-', '+', '/' and '*',
// one year forward. A single key is rolled when its commodity is known; a
// formula is replaced only when the rolled formula is a known contract.
// `text` holds at most 100 characters and a terminating zero.
bool RollToNextYear(char* text, const std::function<bool(const std::string& commodity)>& commodityKnown,
                    const std::function<bool(const std::string& key)>& contractKnown);

class TKeptContracts {
 public:
  explicit TKeptContracts(std::string path) : path_(std::move(path)) {}
  void Add(const std::string& key);
  // Writes every kept key (the file made anew through a temporary file and
  // a rename, so a kill mid-write leaves the old list), then empties the
  // set. Nothing is written for an empty set. False when writing failed
  // (the set is then kept).
  bool Flush();
  // The keys of the file (lines of at most 100 characters, line ends
  // removed; empty lines skipped), also put in the set.
  std::vector<std::string> Load();
  std::size_t Size();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::mutex mutex_;
  std::set<std::string> keys_;
};

}  // namespace marketfeed
