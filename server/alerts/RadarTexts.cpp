/*
 * Turns a radar state into the text for the client: the state picks an id, the id a built-in text,
 * and a non-empty language pack string replaces that.
 */
#include "RadarTexts.h"

#include <cstdio>
#include <cwchar>

#include <korvane/LangPackApi.h>
#include <korvane/PluginApi.h>
#include <platform/Codepage.h>

namespace pricewatch {

namespace {

std::string BuiltIn(int languageId, int id) {
  const bool english = languageId == kLangEnglish;
  switch (id) {
    case 1: return english ? "Market radar running" : "市场雷达运行中";
    case 2: return english ? "Market radar stopped" : "市场雷达已停止";
    case 3: return english ? "Market radar unavailable: no radar server" : "市场雷达不可用：没有雷达服务器";
    default: return english ? "Market radar refused by its server (%d)" : "市场雷达服务器拒绝 (%d)";
  }
}

}  // namespace

std::string RadarStateText(ILangPack* lang, int languageId, int state) {
  // States other than 0, 1 and -1 share id 4, whose text shows the number.
  const int id = state == 0 ? 1 : state == 1 ? 2 : state == -1 ? 3 : 4;
  std::string format = BuiltIn(languageId, id);
  if (lang != nullptr) {
    const wchar_t* text = lang->GetString(id, lang->LangIdToType(languageId));
    if (text != nullptr && *text != L'\0') format = platform::FromWide(text);
  }
  if (id != 4) return format;
  // Only the one %d the text is meant to hold is formatted.
  std::string out;
  // Replaced by hand because the pack supplies the format: for state 7, "%s (%d)" becomes "%s
  // (7)", with the stray %s copied as plain text.
  bool done = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (!done && format.compare(i, 2, "%d") == 0) {
      out += std::to_string(state);
      done = true;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

}  // namespace pricewatch
