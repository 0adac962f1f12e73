/*
 * Turns numbers, parameter records and paths into the forms QuantDesk's dialogs need. Numbers are
 * printed into small fixed buffers that cut long results instead of overrunning, and wide variants
 * convert the narrow text. The path helpers work on the text alone, apart from CreateDirTree,
 * which takes the folder part from GetDirPart and touches the disk.
 */
#include "Helpers.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "Globals.h"
#include "Utf8Codec.h"
#include "platform/Process.h"

namespace quantdesk {

void GetModuleDirA1024(char* buffer) {
  if (!buffer) return;
  // Trailing separators of either kind go, but a lone "/" stays, so the root does not become an
  // empty path. A longer folder is cut to 1023 bytes.
  std::string folder = Globals().installFolder.empty() ? platform::ExecutableFolder() : Globals().installFolder;
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  std::snprintf(buffer, 1024, "%s", folder.c_str());
}

std::wstring GetDirPart(const std::wstring& path) {
  const std::wstring p = path.substr(0, 259);
  std::size_t at = p.rfind(L'\\');
  if (at == std::wstring::npos) at = p.rfind(L'/');
  return at == std::wstring::npos ? std::wstring() : p.substr(0, at + 1);
}

std::wstring GetFileNamePart(const std::wstring& path) {
  std::size_t at = path.rfind(L'\\');
  if (at == std::wstring::npos) at = path.rfind(L'/');
  return at == std::wstring::npos ? path : path.substr(at + 1);
}

bool ToWideBuf(const char* utf8, wchar_t* buffer, std::size_t n) {
  if (!buffer || n == 0) return true;
  korvane::common::Utf8ToWideBuf(utf8 ? utf8 : "", buffer, n);
  return true;
}

std::string FormatFloatText(double x, int decimals) {
  // The clamp keeps the built format short enough for its buffer; 2 decimals build "%.2f". The
  // result is cut at 50 characters, which very large values reach.
  if (decimals < 0) decimals = 0;
  if (decimals > 20) decimals = 20;
  char format[16];
  std::snprintf(format, sizeof format, "%%.%df", decimals);
  char text[51];
  std::snprintf(text, sizeof text, format, x);
  return text;
}

std::wstring FormatFloatTextW(double x) { return korvane::common::Utf8ToWideString(FormatFloatText(x, 2)); }

std::string FormatPercentText(double x) {
  char text[51];
  std::snprintf(text, sizeof text, "%.2f%%", x * 100);
  return text;
}

std::wstring FormatPercentTextW(double x) { return korvane::common::Utf8ToWideString(FormatPercentText(x)); }

std::wstring FormatParamValue(const void* record, std::size_t size) {
  if (!record || size < 1) return {};
  const auto* bytes = static_cast<const unsigned char*>(record);
  const unsigned char* value = bytes + 1;
  // Each kind checks its own length against the room after the kind byte, and a short or unknown
  // record gives an empty text. The value follows a single byte and may be unaligned, hence
  // memcpy: kind 0 with size 5 leaves room 4, just enough for an int32.
  const std::size_t room = size - 1;
  char text[51] = {};
  switch (bytes[0]) {
    case 0: {
      if (room < sizeof(std::int32_t)) return {};
      std::int32_t v;
      std::memcpy(&v, value, sizeof v);
      std::snprintf(text, sizeof text, "%d", v);
      break;
    }
    case 1: {
      if (room < sizeof(double)) return {};
      double v;
      std::memcpy(&v, value, sizeof v);
      std::snprintf(text, sizeof text, "%.2f", v);
      break;
    }
    case 2: {
      // Never past the record, even without its terminating zero.
      const std::size_t length = strnlen(reinterpret_cast<const char*>(value), room);
      std::wstring wide = korvane::common::Utf8ToWideString(std::string_view(reinterpret_cast<const char*>(value), length));
      if (wide.size() > 50) wide.resize(50);
      return wide;
    }
    case 3:
      if (room < 1) return {};
      return value[0] ? L"True" : L"False";
    default:
      return {};
  }
  return korvane::common::Utf8ToWideString(text);
}

// The default stream writes six significant digits, so 0.05 gives 2, while 1234.5678 is written as
// 1234.57 and also gives 2.
int CountStreamDecimals(double x) {
  std::ostringstream out;
  out << x;
  const std::string text = out.str();
  const std::size_t dot = text.rfind('.');
  return dot == std::string::npos ? 0 : int(text.size() - dot - 1);
}

bool CreateDirTree(const std::wstring& path) {
  const std::string folder = korvane::common::WideToUtf8String(GetDirPart(path));
  // Starting at 1 skips a leading root. For /a/b/c.txt the folder part is /a/b/, so the prefixes
  // tried are /a and then /a/b, parents first as mkdir needs.
  for (std::size_t i = 1; i < folder.size(); ++i) {
    if (folder[i] != '/' && folder[i] != '\\') continue;
    std::string prefix = folder.substr(0, i);
    for (char& c : prefix)
      if (c == '\\') c = '/';
    struct stat st{};
    if (::stat(prefix.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) continue;
      return false;
    }
    // EEXIST is accepted because another process may create the folder between stat and mkdir.
    if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

}  // namespace quantdesk
