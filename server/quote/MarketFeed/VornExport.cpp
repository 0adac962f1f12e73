/*
 * Bridges the time before a quote source exists: early subscribers wait in two sets, and
 * SetCompany hands them to the source it makes current. SwitchSource and Stop empty the current
 * pointer, after which new function subscribers wait again until a SetCompany finds or makes a
 * source.
 */
#include "VornExport.h"

namespace marketfeed {

std::int32_t TVornApiExport::RegisterSpi(korvane::IVQuoteEventSpi* spi) {
  if (spi == nullptr) return 0;
  // An event subscriber is remembered even while a source is current, so that a later SetCompany
  // can register it with the next one.
  events_.insert(spi);
  if (korvane::IVornApi* s = Current()) return s->RegisterSpi(spi);
  return 1;
}

std::int32_t TVornApiExport::UnregisterSpi(korvane::IVQuoteEventSpi* spi) {
  if (spi == nullptr) return 0;
  events_.erase(spi);
  if (korvane::IVornApi* s = Current()) return s->UnregisterSpi(spi);
  return 1;
}

std::int32_t TVornApiExport::RegisterFuncSpi(korvane::IVQuoteFuncSpi* spi) {
  if (korvane::IVornApi* s = Current()) return s->RegisterFuncSpi(spi);
  if (spi == nullptr) return 0;
  funcs_.insert(spi);
  return 1;
}

std::int32_t TVornApiExport::UnregisterFuncSpi(korvane::IVQuoteFuncSpi* spi) {
  if (korvane::IVornApi* s = Current()) return s->UnregisterFuncSpi(spi);
  if (spi == nullptr) return 0;
  funcs_.erase(spi);
  return 1;
}

std::int32_t TVornApiExport::SetCompany(char sourceType, const char* companyNo, std::uint16_t languageId) {
  const signed char type = static_cast<signed char>(sourceType);
  korvane::IVornApi* made = (type == 0 || type == 1 || type == 2 || type == 4) ? factory_(static_cast<char>(type)) : nullptr;
  if (Current() == nullptr && made != nullptr) current_ = made;
  korvane::IVornApi* s = Current();
  if (s == nullptr) return 0;
  s->SetCompany(sourceType, companyNo, languageId);
  for (korvane::IVQuoteEventSpi* spi : events_) s->RegisterSpi(spi);
  // For types 1, 2 and 4 the set stays filled and serves the next source too.
  if (type == 0) events_.clear();
  for (korvane::IVQuoteFuncSpi* spi : funcs_) s->RegisterFuncSpi(spi);
  funcs_.clear();
  return 0;
}

char TVornApiExport::GetSourceType() {
  korvane::IVornApi* s = Current();
  return s == nullptr ? 0 : s->GetSourceType();
}

std::int32_t TVornApiExport::SwitchSource(char sourceType, const char* companyNo, std::uint16_t languageId) {
  korvane::IVornApi* s = Current();
  if (s != nullptr && s->GetSourceType() == static_cast<char>(static_cast<signed char>(sourceType))) return -1;
  if (s != nullptr) {
    s->SwitchSource(sourceType, companyNo, languageId);
    // SetCompany installs a source only when none is current, so the old pointer must go first.
    current_ = nullptr;
  }
  return SetCompany(sourceType, companyNo, languageId);
}

std::int32_t TVornApiExport::Stop() {
  // The exchange lets only one of two concurrent callers stop the source.
  korvane::IVornApi* s = current_.exchange(nullptr);
  if (s != nullptr) s->Stop();
  return 0;
}

}  // namespace marketfeed
