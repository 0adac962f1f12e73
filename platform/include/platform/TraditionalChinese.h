// Simplified and traditional Chinese on ICU: the trade side's broker texts
// are mapped to traditional characters and written in Big5 (code page 950),
// the narrow code page of a traditional Chinese installation; the login's
// company names are mapped back to simplified ones. Link korvane_icu.
#pragma once
#include <string>
#include <string_view>

namespace platform {

// True for a Chinese language id (primary language 4) whose sub-language is
// neither 2 (PRC) nor 4 (Singapore): 1028, 3076, 5124 ...
bool WantsTraditional(int languageId);
// GBK text in, Big5 text out; characters without a Big5 form become '?'.
std::string SimplifiedToTraditionalBig5(std::string_view gbk);
// GBK text in, GBK text out, traditional characters mapped to their
// simplified forms (GBK holds both).
std::string TraditionalToSimplified(std::string_view gbk);

}  // namespace platform
