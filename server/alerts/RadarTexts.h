// The texts PriceWatch sends with radar states (GBK), in the server's
// language (English for 1033, Chinese otherwise). Built in.
#pragma once
#include <string>

namespace pricewatch {

std::string RadarStateText(int languageId, int state);

}  // namespace pricewatch
