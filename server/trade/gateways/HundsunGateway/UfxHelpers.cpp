#include "UfxHelpers.h"

#include <sys/utsname.h>

#include <cstdio>
#include <ctime>

#include "GatewayText.h"

namespace ufx {

std::string cut_gbk(std::string_view text, size_t maxBytes) {
  size_t n = 0;
  while (n < text.size()) {
    const size_t width = static_cast<unsigned char>(text[n]) >= 0x81 && n + 1 < text.size() ? 2 : 1;
    if (n + width > maxBytes) break;
    n += width;
  }
  return std::string(text.substr(0, n));
}

std::string answer_error_text(std::string_view text) {
  if (text.size() <= 200) return std::string(text);
  const size_t paren = text.find('(');
  if (paren != std::string_view::npos) text = text.substr(0, paren);
  return cut_gbk(text, 200);
}

std::string unmapped_error_text(std::string_view text, size_t width) {
  if (text.size() > width) {
    const size_t paren = text.find('(');
    if (paren != std::string_view::npos) text = text.substr(0, paren);
  }
  return cut_gbk(text, width);
}

bool entrust_way_of(std::string_view authText, char* way) {
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    at = authText.find('_', at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  if (authText.size() - at != 1) return false;
  *way = authText[at];
  return true;
}

void strip_leading_zeros(std::string& text) {
  const size_t first = text.find_first_not_of('0');
  if (first == std::string::npos || first == 0) return;
  text.erase(0, first);
}

std::string position_key_text(char type, std::string_view first, std::string_view second, std::string_view third,
                              std::string_view fourth, char flag1, char flag2) {
  const std::string a = gateway::trimmed(first), b = gateway::trimmed(second);
  const std::string c(third), d(fourth);
  char out[256];
  if (b.size() > 8)
    std::snprintf(out, sizeof out, "%c %16s %s %s %c %c", type, b.c_str(), c.c_str(), d.c_str(), flag1, flag2);
  else
    std::snprintf(out, sizeof out, "%c %8s%8s %s %s %c %c", type, a.c_str(), b.c_str(), c.c_str(), d.c_str(), flag1,
                  flag2);
  std::string key = out;
  if (key.size() > 50) key.resize(50);
  return key;
}

std::string os_name_text() {
  utsname u{};
  std::string text = "Linux ";
  if (uname(&u) == 0) text += u.release;
  if (text.size() > 31) text.resize(31);
  return text;
}

bool split_host_port(std::string_view text, std::string* host, int* port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon + 1 >= text.size()) return false;
  *host = std::string(text.substr(0, colon));
  *port = std::atoi(std::string(text.substr(colon + 1)).c_str());
  return true;
}

int first_digit_pos(const char* text, size_t length) {
  if (text == nullptr) return -1;
  for (size_t i = 0; i < length; ++i)
    if (text[i] >= '0' && text[i] <= '9') return static_cast<int>(i);
  return -1;
}

std::string date_int_to_text(int d) {
  char out[16];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", (d / 10000) % 10000, (d / 100) % 100, d % 100);
  return out;
}

int task_slot(int kind) {
  switch (kind) {
    case 0: case 1: case 2: case 3: case 4: case 5: return kind;
    case 6: return 8;
    case 7: return 12;
    case 8: return 7;
    case 9: case 10: case 11: return kind;
    case 12: return 16;
    case 13: return 15;
    case 14: return 14;
    case 15: return 13;
    case 18: return 17;
    case 19: return 18;
    case 20: return 19;
    case 21: return 20;
    case 22: return 21;
    case 23: return 22;
    case 26: case 27: return 23;
    case 28: return 24;
    default: return -1;  // 16, 17, 24, 25 and above 28
  }
}

std::string local_clock_text(const char* format, int64_t offset) {
  const std::time_t now = std::time(nullptr) + static_cast<std::time_t>(offset);
  std::tm local{};
  localtime_r(&now, &local);
  char out[32];
  if (std::strftime(out, sizeof out, format, &local) == 0) return std::string();
  return out;
}

}  // namespace ufx
