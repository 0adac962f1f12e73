// IQuantApi's count of an optimisation's valid parameter combinations.
#include "engine/QuantEngine.h"
#include "optimize/Combinations.h"

namespace korvane::quantlink {

std::uint32_t CQuantEngine::CountCombinations(OptimizeRequest* request) {
  return request == nullptr ? 0 : CountValidCombinations(request->Task);
}

}  // namespace korvane::quantlink
