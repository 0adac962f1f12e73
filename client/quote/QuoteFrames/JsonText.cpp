#include "JsonText.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FramesContext.h"
#include "Utf8Codec.h"
#include "platform/Codepage.h"

namespace quoteframes {

template <typename T>
T ClampToInteger(double value) {
  if (std::isnan(value)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<T>::max());
  if (value <= lo) return std::numeric_limits<T>::min();
  if (value >= hi) return std::numeric_limits<T>::max();
  return static_cast<T>(std::trunc(value));
}
template std::int32_t ClampToInteger<std::int32_t>(double);
template std::uint32_t ClampToInteger<std::uint32_t>(double);
template std::uint64_t ClampToInteger<std::uint64_t>(double);


std::string GbkToUtf8(const std::string& gbk) {
  return korvane::common::WideToUtf8String(platform::ToWide(gbk));
}

std::string Utf8ToGbk(const std::string& utf8) {
  return platform::FromWide(korvane::common::Utf8ToWideString(std::string_view(utf8)));
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  try {
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception& e) {
    Log("%s not read: %s", path.c_str(), e.what());
    return false;
  }
  return true;
}

std::string DumpCompact(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace quoteframes
