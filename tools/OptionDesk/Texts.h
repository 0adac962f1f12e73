// OptionDesk's texts: the string table in its three languages (1033
// English, 2052 simplified and 1028 traditional Chinese) and the interface
// language they are taken in. Texts are wide strings from the tables; no
// code page lies in between.
#pragma once
#include <cstdint>
#include <string>

namespace optiondesk {

enum TextId : int {
  kTextModelBaw = 132,
  kTextModelEuropean = 133,
  kTextFutures = 135,
  kTextStock = 136,
  kTextIndex = 137,
  kTextMonth = 138,
  kTextQuarter = 139,
  kTextHalfYear = 140,
  kTextYear = 141,
  kTextDay = 142,
  kTextRangeFrom = 143,
  kTextRangeAnd = 144,
  kTextRangeEnd = 145,
  kTextMalicious = 146,
  kTextCaption = 147,
  kTextLastDecimalPoint = 148,
  kTextStartArgument = 151,  // "Start argument %d (%ls) is missing or not valid: %ls"
  kTextEnterNumber = 152,
  kTextEmpty = 153,
  kTextRunKind = 154,
  kTextLanguage = 155,
};

// The table's text in one of the three languages; empty when it has none
// (also for any other language).
std::wstring TextIn(std::uint16_t language, int number);

// The requested language (command-line entry 14, 0 when absent), set once
// at start; the interface language is it when the tables hold it, else the
// system's choice from the locale (the neutral language).
void SetRequestedLanguage(std::uint16_t language);
std::uint16_t RequestedLanguage();
std::uint16_t InterfaceLanguage();
// TextIn(InterfaceLanguage(), number).
std::wstring LoadText(int number);

bool IsTableLanguage(std::uint16_t language);

}  // namespace optiondesk
