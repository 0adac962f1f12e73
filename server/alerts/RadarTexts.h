// The texts PriceWatch sends with radar states (GBK), in the server's
// language: the "PriceWatch" section of ServerLangPack where it has the
// text, else the built-in one (English for 1033, Chinese otherwise).
// Ids: 1 running, 2 stopped, 3 no radar server, 4 refused ("%d": the code).
#pragma once
#include <string>

class ILangPack;

namespace pricewatch {

std::string RadarStateText(ILangPack* lang, int languageId, int state);

}  // namespace pricewatch
