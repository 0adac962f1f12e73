// The facade TVornApiExport: the one IVornApi object MarketFeed hands out. It
// forwards every operation to the quote source selected by SetCompany or
// SwitchSource and keeps the event and function subscribers registered
// before a source exists.
#pragma once
#include <atomic>
#include <set>

#include "korvane/VornApi.h"

namespace marketfeed {

// The generated operations name the records without their namespace.
using namespace korvane;

class TVornApiExport : public korvane::IVornApi {
 public:
  // The source of a type; null for types without one (3 and any other).
  // Source 0 is built on first use; the others are not built here.
  using SourceFactory = korvane::IVornApi* (*)(char type);
  explicit TVornApiExport(SourceFactory factory) : factory_(factory) {}

#include "VornForwarders.h"

  std::int32_t RegisterSpi(korvane::IVQuoteEventSpi* spi) override;
  std::int32_t UnregisterSpi(korvane::IVQuoteEventSpi* spi) override;
  std::int32_t RegisterFuncSpi(korvane::IVQuoteFuncSpi* spi) override;
  std::int32_t UnregisterFuncSpi(korvane::IVQuoteFuncSpi* spi) override;
  std::int32_t SetCompany(char sourceType, const char* companyNo, std::uint16_t languageId) override;
  char GetSourceType() override;
  std::int32_t SwitchSource(char sourceType, const char* companyNo, std::uint16_t languageId) override;
  std::int32_t Stop() override;

  korvane::IVornApi* Current() const { return current_.load(); }

 private:
  SourceFactory factory_;
  std::atomic<korvane::IVornApi*> current_{nullptr};
  std::set<korvane::IVQuoteEventSpi*> events_;
  std::set<korvane::IVQuoteFuncSpi*> funcs_;
};

}  // namespace marketfeed
