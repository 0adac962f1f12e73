// Contract texts and keys from arbitrary bytes: no crash, no read or write
// outside the records, and a parsed key always prints a bounded text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "korvane/ContractKey.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  korvane::TContractSignKey key;
  korvane::ContractTextToKey(text.substr(0, 30), text, key);
  char out[korvane::kContractTextSize];
  korvane::ContractKeyToText(key, out);
  korvane::TLegSignKey leg;
  korvane::ContractTextToLegKey("", text, leg);
  korvane::LegKeyToText(leg, out);
  if (size >= sizeof(korvane::TContractSignKey)) {
    std::memcpy(&key, data, sizeof key);  // a key straight from outside, terminators or not
    korvane::ContractKeyToText(key, out);
  }
  return 0;
}
