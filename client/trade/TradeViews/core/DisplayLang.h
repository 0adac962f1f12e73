// TradeViews' texts: every text a view shows is a language text of the
// module "TradeViews", numbered from the first number of its section. The
// code tables turn the one-character codes of the trade records into texts
// and the filter lists' texts back into codes.
#pragma once
#include <cstdint>
#include <string>

namespace tradeviews {

class TDisplayLang {
 public:
  TDisplayLang();

  static const wchar_t* ModuleName() { return L"TradeViews"; }
  // Text n of the module (LangPack's current language); empty without LangPack.
  std::wstring Text(int number) const;
  // Text (first number of the section) + n; the section name is compared
  // exactly, an unknown one gives empty.
  std::wstring GetText(const wchar_t* section, int n) const;
  std::wstring SelfDefineText(int n) const { return Text(base[18] + n); }

  std::wstring DirectText(char code) const;
  std::wstring OffsetText(char code) const;
  std::wstring SideText(char code) const;
  std::wstring TriggerTypeText(int code) const;
  std::wstring SpreadStateText(short state) const;
  std::wstring HedgeText(const char* exchange, const char* hedge) const;
  std::wstring OrderStateText(char state, char kind) const;
  std::wstring OrderKindText(char code) const;
  std::wstring TriggerCondText(char code) const;
  std::wstring YesNoText(char code) const;
  std::wstring PriceSideText(char code) const;
  std::wstring OrderTypeText(char code) const;
  std::wstring OrderWayText(char code) const;
  std::wstring TriggerPriceText(char code) const;
  std::wstring OrderFlagText(char code) const;
  std::wstring ValidTypeText(char code) const;
  std::wstring OrderPriceTypeText(char code) const;
  std::wstring StrategyText(char code) const;

  char ParseStateText(const wchar_t* text) const;
  char ParseText145(const wchar_t* text) const;
  char ParseFlagText(const wchar_t* text) const;
  char ParsePosText(const wchar_t* text) const;

  std::int32_t base[38];
  char moduleName[21];
  char version[21];
};

const TDisplayLang& GetDisplayLang();

// Fixed comparison signs: 'G' ">=", 'L' "<=", 'g' ">", 'l' "<".
const wchar_t* CompareSignText(char code);
// out (260 bytes) cleared; count characters from offset copied when the
// text holds them all.
void CopySubText(const char* text, int offset, int count, char out[260]);

}  // namespace tradeviews
