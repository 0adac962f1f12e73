#include "RadarTexts.h"

#include <cstdio>

#include <korvane/PluginApi.h>

namespace pricewatch {

std::string RadarStateText(int languageId, int state) {
  const bool english = languageId == kLangEnglish;
  if (state == 0) return english ? "Market radar running" : "市场雷达运行中";
  if (state == 1) return english ? "Market radar stopped" : "市场雷达已停止";
  if (state == -1) return english ? "Market radar unavailable: no radar server" : "市场雷达不可用：没有雷达服务器";
  char text[96];
  std::snprintf(text, sizeof text, english ? "Market radar refused by its server (%d)" : "市场雷达服务器拒绝 (%d)", state);
  return text;
}

}  // namespace pricewatch
