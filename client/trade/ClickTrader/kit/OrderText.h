// What the order panels and settings pages share around a contract: its
// record by text, one tick of a decimal price box, and the panel title
// (the contract's name with the user's position, or contract figures).
#pragma once
#include <string>

namespace korvane {
struct TContractEntry;
struct TContractData;
}  // namespace korvane
namespace korvane::kit {
class TEdit;
}

namespace clicktrader {

struct TPriceFormat;
class TBaseOrder;

const korvane::TContractEntry* FindContract(const char* text);
// direction > 0 up, < 0 down, 0 nothing; data may be null.
void StepPrice(const TPriceFormat& format, korvane::kit::TEdit* edit, int direction,
               const korvane::TContractData* data);
// Empty when the contract has no name; sets or clears bit 0x1000 of the
// display-type word.
void FormatOrderDescription(const TBaseOrder& order, const korvane::TContractData& data, std::wstring& out);

}  // namespace clicktrader
