// The same futures contract one year later: plain codes
// (EXCH|F|COMMODITY|YYMM or the three-digit Zhengzhou form YMM) and formulas
// of such codes joined by + - * /, rolled leg by leg.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace clientlink {

using CodeKnown = std::function<bool(std::string_view)>;

// Rolls code (char[101], in/out). A plain contract is rolled when its
// commodity is known; a formula only when every rolled leg makes a known
// contract code. False leaves the code unchanged.
bool RollContractYear(char* code101, const CodeKnown& isCommodity, const CodeKnown& isContract);

// One year step of a futures code in place: the year digit of a 3- or
// 4-character contract field grows by one, 9 rolling to 0 and carrying into
// the decade of a 4-character field. False when the code is no futures code.
bool StepContractYear(std::string& code);

// exchange|type|commodity: the first 100 characters cut at the third '|'.
std::string_view RollCommodityOf(std::string_view code);

}  // namespace clientlink
