#include "HotKeyTable.h"

#include "Commands.h"
#include "Texts.h"
#include "WideFormat.h"
#include "platform/Profile.h"

namespace autoorder {

namespace {

constexpr HotKeyAction kHotKeyActions[kHotKeyActionCount] = {
    {"iOpenClose", 802},          {"iOpenCoverAuto", 803},      {"iSwitchContractUp", 804},
    {"iSwitchContractDown", 805}, {"iPendingBuy", 916},         {"iPending2Buy", 918},
    {"iPending3Buy", 920},        {"iPending4Buy", 922},        {"iPending5Buy", 924},
    {"iPendingSell", 917},        {"iPending2Sell", 919},       {"iPending3Sell", 921},
    {"iPending4Sell", 923},       {"iPending5Sell", 925},       {"iBuyInLine", 808},
    {"iSellInLine", 809},         {"iBuyAtLatest", 810},        {"iSellAtLatest", 811},
    {"iConsiderationBuy", 926},   {"iConsideration2Buy", 928},  {"iConsideration3Buy", 930},
    {"iConsideration4Buy", 932},  {"iConsideration5Buy", 934},  {"iConsiderationSell", 927},
    {"iConsideration2Sell", 929}, {"iConsideration3Sell", 931}, {"iConsideration4Sell", 933},
    {"iConsideration5Sell", 935}, {"iOverPriceBuy", 814},       {"iOverPriceSell", 815},
    {"iMarketBuy", 816},          {"iMarketSell", 817},         {"iBackHand", 936},
    {"iProfitN", 937},            {"iProfit1", 938},            {"iProfit2", 939},
    {"iProfit3", 940},            {"iProfit4", 941},            {"iProfit5", 942},
    {"MatchCover", 943},          {"WorkCover", 944},           {"MarketCover", 945},
    {"OverPriceCover", 946},      {"InPriceCover", 947},        {"RatioInc", 975},
    {"RatioDec", 976},            {"iWithDrawBuy", 818},        {"iWithDrawSell", 819},
    {"iWithDrawOpen", 820},       {"iWithDrawCover", 821},      {"iWithDrawLast", 822},
    {"iWithDrawearliest", 823},   {"iWithDrawAll", 824},        {"iOneKeyClear", 825},
    {"iOneKeyClearCode", 950},
};

struct KeyEntry {
  int code;
  wchar_t ch;
};

// Entries 58-62 keep the order plus, minus, multiply, divide, point.
constexpr KeyEntry kKeyList[kKeyListCount] = {
    {0, 0},      {65, L'A'},  {66, L'B'},  {67, L'C'},  {68, L'D'},  {69, L'E'},  {70, L'F'},  {71, L'G'},
    {72, L'H'},  {73, L'I'},  {74, L'J'},  {75, L'K'},  {76, L'L'},  {77, L'M'},  {78, L'N'},  {79, L'O'},
    {80, L'P'},  {81, L'Q'},  {82, L'R'},  {83, L'S'},  {84, L'T'},  {85, L'U'},  {86, L'V'},  {87, L'W'},
    {88, L'X'},  {89, L'Y'},  {90, L'Z'},  {48, L'0'},  {49, L'1'},  {50, L'2'},  {51, L'3'},  {52, L'4'},
    {53, L'5'},  {54, L'6'},  {55, L'7'},  {56, L'8'},  {57, L'9'},  {192, L'`'}, {189, L'-'}, {187, L'='},
    {219, L'['}, {221, L']'}, {220, L'\\'}, {186, L';'}, {222, L'\''}, {188, L','}, {190, L'.'}, {191, L'/'},
    {96, L'0'},  {97, L'1'},  {98, L'2'},  {99, L'3'},  {100, L'4'}, {101, L'5'}, {102, L'6'}, {103, L'7'},
    {104, L'8'}, {105, L'9'}, {107, L'+'}, {109, L'-'}, {106, L'*'}, {111, L'/'}, {110, L'.'},
};

constexpr int kKeypadFirst = 96, kKeypadLast = 111;

// Code -> entry, built once.
const std::map<int, int>& CodeToIndex() {
  static const std::map<int, int> map = [] {
    std::map<int, int> m;
    for (int i = 1; i < kKeyListCount; ++i) m.emplace(kKeyList[i].code, i);
    return m;
  }();
  return map;
}

}  // namespace

const HotKeyAction& HotKeyActionAt(int row) {
  static constexpr HotKeyAction kNone{nullptr, 0};
  return row >= 0 && row < kHotKeyActionCount ? kHotKeyActions[row] : kNone;
}

int HotKeyActionRow(const std::string& name) {
  for (int row = 0; row < kHotKeyActionCount; ++row)
    if (name == kHotKeyActions[row].name) return row;
  return -1;
}

int KeyCodeOfIndex(int index) { return index >= 0 && index < kKeyListCount ? kKeyList[index].code : 0; }

int IndexOfKeyCode(int code) {
  const auto& map = CodeToIndex();
  auto found = map.find(code);
  return found != map.end() ? found->second : 0;
}

wchar_t KeyCharOfCode(int code) {
  const int index = IndexOfKeyCode(code);
  return index != 0 ? kKeyList[index].ch : 0;
}

std::wstring KeyCodeToName(int code) {
  const wchar_t ch = KeyCharOfCode(code);
  if (ch == 0) return {};
  wchar_t name[kShortTextSize] = {};
  if (code >= kKeypadFirst && code <= kKeypadLast)
    FormatShortText(name, L"%ls %c", {GetLangText(kKeypadNameText), ch});
  else
    FormatShortText(name, L"%c", {ch});
  return name;
}

std::wstring KeyLabel(int index) {
  if (index < 0 || index >= kKeyListCount) index = 0;
  return GetLangText(kKeyLabelBase + unsigned(index));
}

std::string HotKeySettingsFile() { return SettingsFile(); }

void LoadHotKeys(const std::string& file, HotKeyMap& out) {
  out.clear();
  for (const HotKeyAction& action : kHotKeyActions)
    out[action.name] = platform::ProfileGetInt(file, kFastOrderSection, action.name, 0);
}

int ReadProfitN(const std::string& file) { return platform::ProfileGetInt(file, kFastOrderSection, "ProfitN", 0); }

void CollectUsedKeyNames(const std::string& file, std::set<std::wstring>& names) {
  HotKeyMap keys;
  LoadHotKeys(file, keys);
  for (const auto& [name, code] : keys)
    if (code != 0) names.insert(KeyLabel(IndexOfKeyCode(code)));
}

}  // namespace autoorder
