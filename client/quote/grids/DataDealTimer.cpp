/*
 * Sums the codes entering and leaving a grid's page per code and sends the net change to
 * ClientLink, in at most one subscribe and one unsubscribe call per flush.
 */
#include "DataDealTimer.h"

#include <cstring>
#include <vector>

#include "BoardContext.h"
#include "korvane/ClientLinkApi.h"

namespace quoteboard {
std::vector<char> CodeFields(const std::vector<std::string>& codes) {
  // 100 characters and a terminator per code. The zero fill provides the terminators, as the copy
  // never touches a field's last byte.
  std::vector<char> fields(codes.size() * 101, 0);
  for (std::size_t i = 0; i < codes.size(); ++i)
    std::memcpy(&fields[i * 101], codes[i].data(), std::min<std::size_t>(codes[i].size(), 100));
  return fields;
}

DataDealTimer::DataDealTimer(const std::string& pageKey) {
  std::strncpy(pageKey_, pageKey.c_str(), 20);
  Hide();
}

void DataDealTimer::AddContractSets(std::set<std::string>&& added, std::set<std::string>&& removed) {
  for (const std::string& code : added) ++balance_[code];
  for (const std::string& code : removed) --balance_[code];
  // Emptied so that the caller cannot hand over the same changes twice.
  added.clear();
  removed.clear();
}

void DataDealTimer::Flush() {
  std::vector<std::string> in, out;
  // A code that came and went equally often has a count of 0 and is sent in neither list.
  for (const auto& [code, count] : balance_) {
    if (count > 0) in.push_back(code);
    if (count < 0) out.push_back(code);
  }
  // Cleared before the link is checked, so changes gathered without a link are dropped and not
  // sent later.
  balance_.clear();
  korvane::IClientLink* link = Context().clientLink;
  if (!link) return;
  if (!in.empty()) link->HubSubscribeQuote(CodeFields(in).data(), static_cast<int>(in.size()));
  if (!out.empty()) link->HubUnsubscribeQuote(CodeFields(out).data(), static_cast<int>(out.size()));
}

}  // namespace quoteboard
