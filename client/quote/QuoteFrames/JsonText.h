// The JSON helpers of QuoteFrames' settings: GBK text in and out of UTF-8
// JSON strings, the compact writer, and number reading that never converts
// a value outside the target type as it is.
#pragma once
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace quoteframes {

struct JsonTypeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string GbkToUtf8(const std::string& gbk);
std::string Utf8ToGbk(const std::string& utf8);
// A settings file's whole content. False for a missing file and for
// anything that is not a regular file (a folder in its place reads as an
// error, not as text).
bool ReadWholeFile(const std::string& path, std::string& out);
// Compact, keys in ascending byte order; never throws on text.
std::string DumpCompact(const nlohmann::json& value);

// Clamps a double into T's range and truncates (NaN gives 0).
template <typename T>
T ClampToInteger(double value);

// A number (its integral part, clamped to T) or a boolean (1 or 0); any
// other type fails with "type must be number, but is <type>".
template <typename T>
T JsonInteger(const nlohmann::json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_unsigned()) {
    auto v = value.get<std::uint64_t>();
    return v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()) ? std::numeric_limits<T>::max()
                                                                          : static_cast<T>(v);
  }
  if (value.is_number_integer()) {
    auto v = value.get<std::int64_t>();
    if (v < 0 && std::numeric_limits<T>::min() == 0) return 0;
    if (v < 0 && v < static_cast<std::int64_t>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      return std::numeric_limits<T>::max();
    }
    return static_cast<T>(v);
  }
  if (value.is_number_float()) return ClampToInteger<T>(value.get<double>());
  throw JsonTypeError(std::string("type must be number, but is ") + value.type_name());
}

}  // namespace quoteframes
