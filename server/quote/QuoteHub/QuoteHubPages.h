// What QuoteHub's files share inside the plug-in: the page key text, the
// error line, the lookups of every kind of page and the copy of a chart
// page's request.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FixedText.h"
#include "QuoteHub.h"

namespace quotehub {

using korvane::text::CopyFixedText;
using korvane::text::FixedText;

// A page key as the client names it: at most 20 bytes.
inline std::string KeyText(const char* key) { return FixedText(key, 20); }

inline void LogError(const char* where, const char* what) { std::fprintf(stderr, "QuoteHub %s: %s\n", where, what); }

// One lookup for every kind of page the hub holds: by the key the client named it with, or by its serial.
template <class Page>
Page* PageByKey(const std::vector<std::unique_ptr<Page>>& pages, const std::string& key) {
  for (const auto& page : pages)
    if (key == page->Key()) return page.get();
  return nullptr;
}

template <class Page>
Page* PageBySerial(const std::vector<std::unique_ptr<Page>>& pages, std::uint64_t serial) {
  for (const auto& page : pages)
    if (page->Serial() == serial) return page.get();
  return nullptr;
}

template <class Id>
bool QuoteHub::CopyChartRequest(const Id& id, ChartRequest* out) {
  std::lock_guard<std::mutex> lock(chartMutex_);
  ChartPage* page = FindChart(id);
  if (page == nullptr) return false;
  *out = page->Request();
  return true;
}

}  // namespace quotehub
