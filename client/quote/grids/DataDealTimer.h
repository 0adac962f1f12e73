// Batches a grid's quote subscriptions while its vertical scroll bar is
// dragged: each drag step hands over the codes that entered and left the
// page, and a flush (every 100 ms, and once when the drag ends) sends the
// net change. A hidden child control of its grid; UI thread only.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "korvane/VornLib.h"

namespace quoteboard {

// Contract codes as the 101-byte fields ClientLink's subscription calls
// take, each terminated (a longer code is cut to 100 characters).
std::vector<char> CodeFields(const std::vector<std::string>& codes);

class DataDealTimer : public VLCtrl {
 public:
  explicit DataDealTimer(const std::string& pageKey);

  // Takes the two sets over.
  void AddContractSets(std::set<std::string>&& added, std::set<std::string>&& removed);
  // Subscribes the codes that came in and unsubscribes those that went out
  // since the last flush.
  void Flush();
  bool HasPending() const { return !balance_.empty(); }

 protected:
  void OnTimer() override { Flush(); }

 private:
  // Per code: +1 for every entry, -1 for every exit since the last flush.
  // A count of the order of events (in-out-in is +1, out-in-out -1), where
  // netting two sets would lose it.
  std::map<std::string, int> balance_;
  char pageKey_[21] = {};
};

}  // namespace quoteboard
