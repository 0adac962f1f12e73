/*
 * Looks up texts by number and language in one constant table and settles which language applies.
 * SetRequestedLanguage stores the wish, InterfaceLanguage turns it into the language in force, and
 * LoadText hands that to TextIn for the scan. The language is worked out again at each LoadText,
 * so a text taken before the request is stored comes in the system's language and stays so.
 */
#include "Texts.h"

#include <atomic>

#include "platform/Locale.h"

namespace optiondesk {
namespace {

// Found by number alone, so the order of the rows does not matter; of two rows with one number the
// first would win.
struct Entry {
  int number;
  const wchar_t* english;
  const wchar_t* simplified;
  const wchar_t* traditional;
};

// 131, 134, 149 and 150 name models the model list does not offer.
constexpr Entry kTable[] = {
    {131, L"American Binary Tree", L"美式二叉树", L"美式二叉樹"},
    {132, L"American BAW", L"美式BAW", L"美式BAW"},
    {133, L"European Black-Scholes", L"欧式Black-Scholes", L"歐式Black-Scholes"},
    {134, L"European Binary Tree", L"欧式二叉树", L"歐式二叉樹"},
    {135, L"Futures", L"期货", L"期貨"},
    {136, L"Stock", L"股票", L"股票"},
    {137, L"Index", L"指数", L"指數"},
    {138, L"Month", L"月", L"月"},
    {139, L"Quarter", L"季度", L"季度"},
    {140, L"Half Year", L"半年", L"半年"},
    {141, L"Year", L"年", L"年"},
    {142, L"Day", L"天", L"天"},
    {143, L"Input data should between", L"输入数据在", L"輸入數據在"},
    {144, L"and", L"到", L"到"},
    {145, L" ", L"之间", L"之間"},
    {146, L"Malicious Flow", L"恶意数据", L"惡意數據"},
    {147, L"Option calculator", L"期权计算器", L"期權計算器"},
    {148, L"The last can't be a decimal point", L"最后一位不能是小数点", L"最後一位不能是小數點"},
    {149, L"American JuAndZhong", L"美式JuAndZhong", L"美式JuAndZhong"},
    {150, L"American Binary Tree(new)", L"美式二叉树（新）", L"美式二叉樹（新）"},
    {151, L"Start argument %d (%ls) is missing or not valid: %ls", L"启动参数%d（%ls）缺失或无效：%ls",
     L"啟動參數%d（%ls）缺失或無效：%ls"},
    {152, L"Please enter a number", L"请输入数字", L"請輸入數字"},
    {153, L"(empty)", L"（空）", L"（空）"},
    {154, L"Run Kind", L"计算类型", L"計算類型"},
    {155, L"Language", L"语言", L"語言"},
};

// 0 is no table language, so the system's language applies until a request is stored.
std::atomic<std::uint16_t> g_requested{0};

}  // namespace

bool IsTableLanguage(std::uint16_t language) { return language == 1033 || language == 2052 || language == 1028; }

std::wstring TextIn(std::uint16_t language, int number) {
  for (const Entry& e : kTable) {
    if (e.number != number) continue;
    // A row that exists still gives an empty text for another language: (1033, 142) is "Day",
    // (1031, 142) is empty.
    switch (language) {
      case 1033: return e.english;
      case 2052: return e.simplified;
      case 1028: return e.traditional;
      default: return {};
    }
  }
  return {};
}

void SetRequestedLanguage(std::uint16_t language) { g_requested.store(language); }
std::uint16_t RequestedLanguage() { return g_requested.load(); }

std::uint16_t InterfaceLanguage() {
  const std::uint16_t requested = g_requested.load();
  return IsTableLanguage(requested) ? requested : platform::SystemLanguage();
}

std::wstring LoadText(int number) { return TextIn(InterfaceLanguage(), number); }

}  // namespace optiondesk
