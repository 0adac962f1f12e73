/*
 * Turns one-character codes and section positions into language text numbers, and texts back into
 * codes. Forward lookups go through FindNumber to Text, which asks the language pack at the moment
 * of the call. The parse methods run the other way and compare the given text with the current
 * text of the table entries. Numbers in the code tables are absolute, while GetText adds its index
 * to a first number held in base. The tables are constant and the shared TDisplayLang is handed
 * out as const, so a lookup changes no state here.
 */
#include "DisplayLang.h"

#include <cstring>
#include <cwchar>

#include "Globals.h"
#include "korvane/LangPackApi.h"

namespace tradeviews {

namespace {

// One pair of a code table: the code as a record holds it and the absolute text number it maps to.
// Changing a first number in kBases does not move these, so the two must be kept in step: kDirect
// starts at 506, which is also base[19].
struct CodeText {
  char code;
  int number;
};

template <std::size_t N>
int FindNumber(const CodeText (&table)[N], char code, int otherwise) {
  // A linear scan, so the first entry wins if a code occurs twice. With kDirect, 'S' gives 507,
  // while 'X' is not listed and gives otherwise.
  for (const CodeText& entry : table)
    if (entry.code == code) return entry.number;
  return otherwise;
}

template <std::size_t N>
char ParseBy(const TDisplayLang& lang, const CodeText (&table)[N], const wchar_t* text, char otherwise) {
  if (text == nullptr) return otherwise;
  // The text of an entry is fetched anew for the comparison, so parsing follows a language change.
  // The match is exact, including case and blanks, and where two entries have equal texts the
  // earlier one decides.
  for (const CodeText& entry : table)
    if (lang.Text(entry.number) == text) return entry.code;
  return otherwise;
}

// Negative, so Text returns an empty string for it without asking the language pack.
constexpr int kEmpty = -1;
// Shown for an unknown code by OffsetText, SideText and TriggerTypeText; kHedge also maps its 'N'
// to it.
constexpr int kNoneText = 505;

const CodeText kDirect[] = {{'B', 506}, {'S', 507}, {'A', 508}};
const CodeText kOffset[] = {{'O', 509}, {'C', 510}, {'T', 511}, {'1', 512}, {'2', 513}};
const CodeText kSide[] = {{'B', 526}, {'S', 527}};
const CodeText kHedge[] = {{'T', 557}, {'B', 558}, {'S', 559}, {'M', 560}, {'R', 807}, {'N', 505}};
// 566 has no entry because it depends on a second code: OrderStateText picks it for state '2' with
// kind 'P'.
const CodeText kState[] = {{'0', 563}, {'1', 564}, {'2', 565}, {'3', 567}, {'4', 568}, {'5', 569}, {'6', 570},
                           {'7', 571}, {'8', 572}, {'9', 573}, {'A', 574}, {'B', 575}, {'C', 576}, {'D', 577},
                           {'E', 578}, {'F', 579}, {'G', 580}, {'H', 581}, {'I', 582}, {'N', 562}};
// 'N' maps to 562 here as in kState, kTriggerCond and kPriceSide, so these four tables share one
// text.
const CodeText kKind[] = {{'A', 584}, {'B', 827}, {'C', 585}, {'D', 722}, {'E', 723}, {'F', 724},
                          {'G', 725}, {'H', 726}, {'I', 727}, {'J', 969}, {'L', 826}, {'N', 562},
                          {'P', 583}, {'R', 825}, {'S', 824}, {'X', 968}};
const CodeText kTriggerCond[] = {{'g', 586}, {'G', 587}, {'l', 588}, {'L', 589}, {'N', 562}};
const CodeText kYesNo[] = {{'Y', 590}, {'N', 591}};
const CodeText kPriceSide[] = {{'L', 592}, {'B', 593}, {'A', 594}, {'N', 562}};
const CodeText kOrderType[] = {{'L', 595}, {'M', 596}, {'Q', 597}, {'m', 598}};
const CodeText kTriggerPrice[] = {{'D', 639}, {'N', 640}, {'A', 641}};
const CodeText kOrderFlag[] = {{'U', 646}, {'1', 647}, {'2', 648}, {'3', 649}, {'4', 650}, {'5', 651},
                               {'6', 652}, {'7', 653}, {'8', 654}, {'9', 655}, {'A', 656}, {'B', 657},
                               {'C', 658}, {'D', 659}, {'F', 660}, {'G', 661}, {'E', 740}, {'L', 741},
                               {'M', 742}, {'P', 743}, {'O', 744}, {'Q', 808}, {'R', 809}};
const CodeText kValid[] = {{'N', 662}, {'4', 663}, {'3', 664}, {'5', 665}, {'0', 666}, {'1', 667}, {'2', 668}};
const CodeText kPriceType[] = {{'A', 704}, {'L', 705}, {'Q', 706}, {'M', 707}, {'m', 708}};
const CodeText kStrategy[] = {{'A', 837}, {'B', 838}, {'C', 839}, {'D', 840}, {'E', 841}, {'F', 842},
                              {'G', 843}, {'H', 844}, {'I', 977}, {'J', 978}, {'K', 979}, {'L', 980}};
// 'I', 'J' and 'E' have no entry because OrderWayText answers them before it looks here.
const CodeText kWay[] = {{'U', 215}, {'A', 216}, {'P', 218}, {'M', 220}, {'C', 221}, {'D', 222}, {'S', 223},
                         {'e', 224}, {'a', 225}, {'c', 226}, {'R', 227}, {'H', 229}, {'V', 230}, {'L', 231},
                         {'B', 233}, {'F', 234}, {'t', 238}, {'s', 239}, {'o', 240}, {'Y', 241}, {'u', 242},
                         {'l', 245}, {'d', 246}, {'m', 247}, {'G', 248}, {'q', 250}, {'g', 251}, {'i', 252},
                         {'k', 253}, {'K', 254}, {'p', 255}, {'w', 256}, {'O', 257}};
// Parse tables: the filter lists' sets (the parked state 566 is not offered).
const CodeText kParseState[] = {{'0', 563}, {'1', 564}, {'2', 565}, {'3', 567}, {'4', 568}, {'5', 569},
                                {'6', 570}, {'7', 571}, {'8', 572}, {'9', 573}, {'A', 574}, {'B', 575},
                                {'C', 576}, {'D', 577}, {'E', 578}, {'F', 579}, {'G', 580}, {'H', 581}, {'I', 582}};
// The last seven entries of kOrderFlag, from 'E' to 'R', have no counterpart here, so ParseText145
// does not look for their texts.
const CodeText kParse145[] = {{'U', 646}, {'1', 647}, {'2', 648}, {'3', 649}, {'4', 650}, {'5', 651},
                              {'6', 652}, {'7', 653}, {'8', 654}, {'9', 655}, {'A', 656}, {'B', 657},
                              {'C', 658}, {'D', 659}, {'F', 660}, {'G', 661}};
const CodeText kParseFlag[] = {{'E', 217}, {'P', 218}, {'J', 219}, {'M', 220}, {'C', 221}, {'D', 222},
                               {'S', 223}, {'e', 224}, {'a', 225}, {'c', 226}, {'p', 255}};
const CodeText kParsePos[] = {{'P', 673}, {'Y', 674}, {'F', 675}, {'S', 676}, {'M', 677}, {'Z', 678},
                              {'O', 679}, {'U', 680}, {'E', 681}, {'L', 682}, {'Q', 683}, {'D', 684},
                              {'G', 685}, {'R', 686}, {'X', 687}, {'I', 688}, {'C', 689}, {'T', 690}};

// Section names by their position in the record of first numbers.
struct SectionBase {
  const wchar_t* name;
  // Index into TDisplayLang::base, not a text number. Names may share a slot: HoldInfo, HoldDetail
  // and HoldGroup all use slot 2.
  int slot;
};
// SelfDefine has no row because GetText handles it first, through slot 18.
const SectionBase kSections[] = {
    {L"SpdHoldInfo", 0},     {L"TotalInfo", 1},      {L"SubTotalInfo", 1},     {L"DetailInfo", 1},
    {L"HoldInfo", 2},        {L"HoldDetail", 2},     {L"HoldGroup", 2},        {L"LogInfo", 3},
    {L"OrderInfo", 4},       {L"PendInfo", 4},       {L"NewCondition", 4},     {L"NewStopLoss", 4},
    {L"ConditionMenu", 6},   {L"OrderMenu", 9},      {L"FexFundInfo", 10},     {L"MultiFundInfo", 11},
    {L"HoldMenu", 12},       {L"TCombQuote", 13},    {L"TSpdOrderInfo", 14},   {L"TGridOrder", 15},
    {L"DecVolParam", 16},    {L"TStrategicInfo", 17}, {L"LotParam", 25},       {L"OverpriceParam", 26},
    {L"StoplossParam", 27},  {L"PriceSeekParam", 28}, {L"CoverCommodity", 29}, {L"TStrategicLog", 33},
    {L"LocalHoldCmb", 34},   {L"SpreadSub", 35},     {L"FundSummaryCfg", 36},  {L"FundSummary", 37},
};

}  // namespace

TDisplayLang::TDisplayLang() {
  // Positions matter more than values: kSections and SelfDefineText refer to them by index, so
  // inserting a value in the middle would shift the sections behind it. The values need not rise;
  // index 26 holds 614 and index 27 holds 604.
  static const std::int32_t kBases[38] = {0,   21,  50,  86,  90,  141, 190, 205, 215, 261, 281, 310, 355,
                                          390, 411, 451, 461, 471, 501, 506, 509, 526, 530, 535, 562, 600,
                                          614, 604, 609, 617, 643, 646, 673, 862, 890, 910, 943, 966};
  std::memcpy(base, kBases, sizeof base);
  // Clearing first leaves the bytes behind the copied strings zero. Each string must stay within
  // 20 characters plus its terminator, since strcpy does not check the 21-byte arrays.
  std::memset(moduleName, 0, sizeof moduleName);
  std::memset(version, 0, sizeof version);
  std::strcpy(moduleName, "TradeViews");
  std::strcpy(version, "9.5.0.1");
}

const TDisplayLang& GetDisplayLang() {
  // Built on the first call; the language guarantees that concurrent first calls construct it
  // once.
  static const TDisplayLang lang;
  return lang;
}

std::wstring TDisplayLang::Text(int number) const {
  // Catches kEmpty from the code lookups before the pack is asked.
  if (number < 0) return {};
  ILangPack* pack = GetDisplayGlobals().langPack;
  if (pack == nullptr) return {};
  const wchar_t* text = pack->GetString(number, -1);
  // Copied into a string, so callers do not hold the pack's pointer; a null answer becomes empty.
  return text != nullptr ? std::wstring(text) : std::wstring();
}

std::wstring TDisplayLang::GetText(const wchar_t* section, int n) const {
  if (section == nullptr) return {};
  if (std::wcscmp(section, L"SelfDefine") == 0) return SelfDefineText(n);
  // The index is added unchecked: HoldInfo with n = 3 gives base[2] + 3 = 53, and an n beyond the
  // section's own texts reaches the numbers of another section.
  for (const SectionBase& entry : kSections)
    if (std::wcscmp(section, entry.name) == 0) return Text(base[entry.slot] + n);
  return {};
}

// An unknown code gives an empty text here, whereas OffsetText and SideText fall back to
// kNoneText.
std::wstring TDisplayLang::DirectText(char c) const { return Text(FindNumber(kDirect, c, kEmpty)); }
std::wstring TDisplayLang::OffsetText(char c) const { return Text(FindNumber(kOffset, c, kNoneText)); }
std::wstring TDisplayLang::SideText(char c) const { return Text(FindNumber(kSide, c, kNoneText)); }

// Codes 0 to 4 map straight to 530 to 534, and 5 shares 534 with 4. Anything else, negative values
// included, gives kNoneText.
std::wstring TDisplayLang::TriggerTypeText(int code) const {
  if (code >= 0 && code <= 4) return Text(530 + code);
  return Text(code == 5 ? 534 : kNoneText);
}

std::wstring TDisplayLang::SpreadStateText(short state) const {
  // The unsigned cast keeps the sum from going negative, so Text always passes the number on to
  // the pack when there is one. State 1 gives 535; state 14 would give 548 but has its own text,
  // 974.
  const std::uint16_t n = std::uint16_t(state);
  return Text(n == 14 ? 974 : 534 + n);
}

std::wstring TDisplayLang::HedgeText(const char* exchange, const char* hedge) const {
  if (hedge == nullptr) return {};
  // For this one exchange 'T' has its own text, 561 instead of 557. A null exchange uses the
  // table. Only the first character of hedge counts, and an empty hedge finds no entry and gives
  // an empty text.
  if (hedge[0] == 'T' && exchange != nullptr && std::strcmp(exchange, "CFFEX") == 0) return Text(561);
  return Text(FindNumber(kHedge, hedge[0], kEmpty));
}

std::wstring TDisplayLang::OrderStateText(char state, char kind) const {
  // The kind changes the text of state '2' alone: with 'P' it is 566, with another kind 565 from
  // the table.
  if (state == '2' && kind == 'P') return Text(566);
  return Text(FindNumber(kState, state, kEmpty));
}

std::wstring TDisplayLang::OrderKindText(char c) const { return Text(FindNumber(kKind, c, kEmpty)); }
std::wstring TDisplayLang::TriggerCondText(char c) const { return Text(FindNumber(kTriggerCond, c, kEmpty)); }
std::wstring TDisplayLang::YesNoText(char c) const { return Text(FindNumber(kYesNo, c, kEmpty)); }
std::wstring TDisplayLang::PriceSideText(char c) const { return Text(FindNumber(kPriceSide, c, kEmpty)); }
std::wstring TDisplayLang::OrderTypeText(char c) const { return Text(FindNumber(kOrderType, c, kEmpty)); }
std::wstring TDisplayLang::TriggerPriceText(char c) const { return Text(FindNumber(kTriggerPrice, c, kEmpty)); }
std::wstring TDisplayLang::OrderFlagText(char c) const { return Text(FindNumber(kOrderFlag, c, kEmpty)); }
std::wstring TDisplayLang::ValidTypeText(char c) const { return Text(FindNumber(kValid, c, kEmpty)); }
std::wstring TDisplayLang::OrderPriceTypeText(char c) const { return Text(FindNumber(kPriceType, c, kEmpty)); }
std::wstring TDisplayLang::StrategyText(char c) const { return Text(FindNumber(kStrategy, c, kEmpty)); }

// The fixed names bypass the language pack, so they appear even when none is loaded.
std::wstring TDisplayLang::OrderWayText(char c) const {
  // Three sources have fixed names in every language.
  if (c == 'I') return L"API";
  if (c == 'J') return L"Parvin";
  if (c == 'E') return L"Tolvex";
  return Text(FindNumber(kWay, c, kEmpty));
}

// The fallback 'N' is also the code kState maps to 562, which is why kParseState needs no 'N'
// entry. The other three parsers fall back to 'U'.
char TDisplayLang::ParseStateText(const wchar_t* t) const { return ParseBy(*this, kParseState, t, 'N'); }
char TDisplayLang::ParseText145(const wchar_t* t) const { return ParseBy(*this, kParse145, t, 'U'); }
char TDisplayLang::ParseFlagText(const wchar_t* t) const { return ParseBy(*this, kParseFlag, t, 'U'); }
char TDisplayLang::ParsePosText(const wchar_t* t) const { return ParseBy(*this, kParsePos, t, 'U'); }

// Takes the four comparison codes that kTriggerCond maps to language texts. The result points to a
// literal: it is never null and must not be freed, and another code such as 'N' gives an empty
// string.
const wchar_t* CompareSignText(char code) {
  switch (code) {
    case 'G': return L">=";
    case 'L': return L"<=";
    case 'g': return L">";
    case 'l': return L"<";
    default: return L"";
  }
}

void CopySubText(const char* text, int offset, int count, char out[260]) {
  std::memset(out, 0, 260);
  // At most 259 characters are accepted, so the last byte of out stays zero and the result is
  // terminated. On a refusal out is left as an empty string.
  if (text == nullptr || offset < 0 || count < 0 || count > 259) return;
  // The whole range must lie inside the text: from "ABCDE", offset 3 and count 2 give "DE", while
  // count 3 gives an empty result rather than a shortened one.
  if (std::strlen(text) < std::size_t(offset) + std::size_t(count)) return;
  std::memcpy(out, text + offset, std::size_t(count));
}

}  // namespace tradeviews
