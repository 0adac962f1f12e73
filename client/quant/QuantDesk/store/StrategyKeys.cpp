#include "StrategyKeys.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

#include "platform/Codepage.h"

namespace quantdesk {

using nlohmann::json;

namespace {

void WrongType(const char* key, const char* wanted, const json& value) {
  LogLine("QuantDesk.Config.pri: key \"%s\" skipped: type must be %s, but is %s", key, wanted, value.type_name());
}

// A JSON number (or boolean) converted to the field's width; a fraction is
// cut off, a number beyond the width's range wraps as an integer would.
template <typename T>
T ToInteger(const json& v) {
  using U = std::make_unsigned_t<T>;
  if (v.is_boolean()) return static_cast<T>(v.get<bool>() ? 1 : 0);
  if (v.is_number_unsigned()) return static_cast<T>(static_cast<U>(v.get<std::uint64_t>()));
  if (v.is_number_integer()) return static_cast<T>(static_cast<U>(v.get<std::int64_t>()));
  double d = v.get<double>();
  if (!std::isfinite(d)) return 0;
  d = std::trunc(d);
  if (d >= 0) {
    if (d >= 18446744073709551615.0) return static_cast<T>(std::numeric_limits<U>::max());
    return static_cast<T>(static_cast<U>(static_cast<std::uint64_t>(d)));
  }
  if (d <= -9223372036854775808.0) return static_cast<T>(static_cast<U>(std::numeric_limits<std::int64_t>::min()));
  return static_cast<T>(static_cast<U>(static_cast<std::int64_t>(d)));
}

// The records are packed: fields are read into a value and then assigned,
// never bound to a reference.
template <typename T>
std::optional<T> IntegerOf(const json& obj, const char* key) {
  const json* v = Member(obj, key);
  if (!v) return std::nullopt;
  if (!v->is_number() && !v->is_boolean()) {
    WrongType(key, "number", *v);
    return std::nullopt;
  }
  if constexpr (std::is_same_v<T, char>) {
    return static_cast<char>(ToInteger<signed char>(*v));
  } else {
    return ToInteger<T>(*v);
  }
}

std::optional<double> DoubleOf(const json& obj, const char* key) {
  const json* v = Member(obj, key);
  if (!v) return std::nullopt;
  if (v->is_boolean()) return v->get<bool>() ? 1.0 : 0.0;
  if (!v->is_number()) {
    WrongType(key, "number", *v);
    return std::nullopt;
  }
  return v->get<double>();
}

#define READ_INT(obj, key, field)                                           \
  ([&] {                                                                    \
    auto value_ = IntegerOf<std::decay_t<decltype(field)>>((obj), (key)); \
    if (value_) (field) = *value_;                                          \
    return value_.has_value();                                              \
  }())
#define READ_DOUBLE(obj, key, field)         \
  ([&] {                                     \
    auto value_ = DoubleOf((obj), (key));    \
    if (value_) (field) = *value_;           \
    return value_.has_value();               \
  }())

bool ReadText(const json& obj, const char* key, char* field, std::size_t size) {
  const json* v = Member(obj, key);
  if (!v) return false;
  if (!v->is_string()) {
    WrongType(key, "string", *v);
    return false;
  }
  platform::CopyTextToField(field, size, v->get_ref<const std::string&>(), platform::kCodePageUtf8);
  return true;
}

const json* ReadArray(const json& obj, const char* key) {
  const json* v = Member(obj, key);
  if (!v) return nullptr;
  if (!v->is_array()) {
    WrongType(key, "array", *v);
    return nullptr;
  }
  return v;
}

// A count read with its array: above the limit the array is not read and
// the count becomes 0, so that no reader of the record runs past it.
template <typename Fill>
std::uint32_t ReadCounted(const json& obj, const char* arrayKey, std::uint32_t count, std::uint32_t limit, Fill fill) {
  if (count > limit) {
    LogLine("QuantDesk.Config.pri: %s skipped: %u entries, at most %u", arrayKey, count, limit);
    return 0;
  }
  const json* array = ReadArray(obj, arrayKey);
  if (!array) return count;
  for (std::uint32_t i = 0; i < count && i < array->size(); ++i) fill(i, (*array)[i]);
  return count;
}

void WriteParamValue(json& obj, std::uint8_t type, const korvane::StrategyParamValue& v, const char* intKey,
                     const char* doubleKey, const char* stringKey, const char* boolKey) {
  switch (type) {
    case 0: obj[intKey] = +v.Int; break;
    case 1: obj[doubleKey] = +v.Double; break;
    case 2: obj[stringKey] = FieldText(v.Text, sizeof v.Text); break;
    case 3: obj[boolKey] = static_cast<int>(v.Bool); break;
    default: break;
  }
}

#define READ_PARAM_VALUE(obj, type, v, typeKey, boolKey, doubleKey, intKey, stringKey) \
  do {                                                                                \
    READ_INT(obj, typeKey, type);                                                     \
    READ_INT(obj, boolKey, (v).Bool);                                                 \
    READ_DOUBLE(obj, doubleKey, (v).Double);                                          \
    READ_INT(obj, intKey, (v).Int);                                                   \
    ReadText(obj, stringKey, (v).Text, sizeof(v).Text);                               \
  } while (0)

}  // namespace

const json* Member(const json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

bool IsUtf8(const std::string& text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    std::size_t len;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > n) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      cp = cp << 6 | (s[i + k] & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

std::string FieldText(const char* field, std::size_t size) {
  std::string text(field, strnlen(field, size));
  if (IsUtf8(text)) return text;
  return platform::GbkToUtf8(text);
}

void WriteStrategyConfig(json& obj, const korvane::StrategyConfig& c) {
  obj["TriggerWay"] = static_cast<std::uint32_t>(c.TriggerWay);
  obj["TimeInterVal"] = static_cast<std::uint32_t>(c.TimeInterVal);
  obj["TimeCount"] = +c.TimeCount;
  obj["OrderWay"] = static_cast<int>(c.OrderWay);
  obj["RunMode"] = static_cast<int>(static_cast<std::int8_t>(c.RunMode));
  obj["UserNo"] = FieldText(c.UserNo[0], sizeof c.UserNo[0]);
  obj["Sign"] = FieldText(c.Sign[0], sizeof c.Sign[0]);
  obj["Hedge"] = static_cast<int>(c.Hedge);
  obj["Balance"] = +c.Balance;
  obj["Direct"] = static_cast<int>(c.Direct);
  obj["QtyMode"] = static_cast<int>(c.QtyMode);
  obj["QtyValue"] = static_cast<std::uint32_t>(c.QtyValue);
  obj["RatioValue"] = +c.RatioValue;
  obj["MoneyValue"] = +c.MoneyValue;
  obj["MinQty"] = static_cast<std::uint32_t>(c.MinQty);
  obj["DepositRate"] = +c.DepositRate;
  obj["OpenFeeMode"] = static_cast<int>(c.OpenFeeMode);
  obj["OpenFeeValue"] = +c.OpenFeeValue;
  obj["CoverFeeMode"] = static_cast<int>(c.CoverFeeMode);
  obj["CoverFeeValue"] = +c.CoverFeeValue;
  obj["MoveTick"] = static_cast<std::uint32_t>(c.MoveTick);
  obj["OpenCounts"] = static_cast<std::uint32_t>(c.OpenCounts);
  obj["SingleCounts"] = static_cast<std::uint32_t>(c.SingleCounts);
  obj["ForbidBack"] = static_cast<int>(c.ForbidBack);
  obj["ForbidOpen"] = static_cast<int>(c.ForbidOpen);
  obj["ContCount"] = +c.ContCount;
  obj["ParamCount"] = +c.ParamCount;

  // An array of count 0 is not written; a count above the record's
  // capacity writes what the record holds.
  const std::uint32_t times = std::min<std::uint32_t>(+c.TimeCount, 10);
  for (std::uint32_t i = 0; i < times; ++i) obj["TimeValue"].push_back(json{{"Value", +c.TimeValue[i]}});
  const std::uint32_t contracts = std::min<std::uint32_t>(+c.ContCount, 50);
  for (std::uint32_t i = 0; i < contracts; ++i) {
    const korvane::BarSeriesSlot& s = c.ContValue[i];
    json slot;
    slot["ContractNo"] = FieldText(s.ContractNo, sizeof s.ContractNo);
    slot["KLineType"] = static_cast<int>(s.KLineType);
    slot["KLineSlice"] = static_cast<std::uint32_t>(s.KLineSlice);
    slot["KLineStartType"] = static_cast<int>(s.KLineStartType);
    slot["KLineDate"] = +s.KLineDate;
    slot["KLineEndDate"] = +s.KLineEndDate;
    slot["KLineCount"] = +s.KLineCount;
    slot["DataMaxLen"] = +s.DataMaxLen;
    obj["ContValue"].push_back(std::move(slot));
  }
  const std::uint32_t params = std::min<std::uint32_t>(+c.ParamCount, 30);
  for (std::uint32_t i = 0; i < params; ++i) {
    const korvane::StrategyParam& p = c.Param[i];
    json param;
    param["KeyType"] = static_cast<int>(p.KeyType);
    WriteParamValue(param, p.KeyType, p.Key, "KeyIntType", "KeyDoubleType", "KeyStringType", "KeyBoolType");
    param["ValueType"] = static_cast<int>(p.ValueType);
    WriteParamValue(param, p.ValueType, p.Value, "ValueIntType", "ValueDoubleType", "ValueStringType",
                    "ValueBoolType");
    param["KeyNote"] = FieldText(p.KeyNote, sizeof p.KeyNote);
    obj["Param"].push_back(std::move(param));
  }
}

void ReadStrategyConfig(const json& obj, korvane::StrategyConfig& c) {
  READ_INT(obj, "TriggerWay", c.TriggerWay);
  READ_INT(obj, "TimeInterVal", c.TimeInterVal);
  READ_INT(obj, "TimeCount", c.TimeCount);
  READ_INT(obj, "OrderWay", c.OrderWay);
  READ_INT(obj, "RunMode", c.RunMode);
  ReadText(obj, "UserNo", c.UserNo[0], sizeof c.UserNo[0]);
  ReadText(obj, "Sign", c.Sign[0], sizeof c.Sign[0]);
  READ_INT(obj, "Hedge", c.Hedge);
  READ_DOUBLE(obj, "Balance", c.Balance);
  READ_INT(obj, "Direct", c.Direct);
  READ_INT(obj, "QtyMode", c.QtyMode);
  READ_INT(obj, "QtyValue", c.QtyValue);
  READ_DOUBLE(obj, "RatioValue", c.RatioValue);
  READ_DOUBLE(obj, "MoneyValue", c.MoneyValue);
  READ_INT(obj, "MinQty", c.MinQty);
  READ_DOUBLE(obj, "DepositRate", c.DepositRate);
  READ_INT(obj, "OpenFeeMode", c.OpenFeeMode);
  READ_DOUBLE(obj, "OpenFeeValue", c.OpenFeeValue);
  READ_INT(obj, "CoverFeeMode", c.CoverFeeMode);
  READ_DOUBLE(obj, "CoverFeeValue", c.CoverFeeValue);
  READ_INT(obj, "MoveTick", c.MoveTick);
  READ_INT(obj, "OpenCounts", c.OpenCounts);
  READ_INT(obj, "SingleCounts", c.SingleCounts);
  READ_INT(obj, "ForbidBack", c.ForbidBack);
  READ_INT(obj, "ForbidOpen", c.ForbidOpen);
  READ_INT(obj, "ContCount", c.ContCount);
  READ_INT(obj, "ParamCount", c.ParamCount);

  if (Member(obj, "TimeValue") || c.TimeCount > 10)
    c.TimeCount = ReadCounted(obj, "TimeValue", c.TimeCount, 10,
                [&](std::uint32_t i, const json& el) { READ_INT(el, "Value", c.TimeValue[i]); });
  if (Member(obj, "ContValue") || c.ContCount > 10)
    c.ContCount = ReadCounted(obj, "ContValue", c.ContCount, 10, [&](std::uint32_t i, const json& el) {
      korvane::BarSeriesSlot& s = c.ContValue[i];
      ReadText(el, "ContractNo", s.ContractNo, sizeof s.ContractNo);
      READ_INT(el, "KLineType", s.KLineType);
      READ_INT(el, "KLineSlice", s.KLineSlice);
      READ_INT(el, "KLineStartType", s.KLineStartType);
      if (READ_INT(el, "KLineDate", s.KLineDate) && s.KLineDate < 99999999ull) s.KLineDate *= 1000000000ull;
      if (!READ_INT(el, "KLineEndDate", s.KLineEndDate)) s.KLineEndDate = kDefaultKLineEnd;
      READ_INT(el, "KLineCount", s.KLineCount);
      READ_INT(el, "DataMaxLen", s.DataMaxLen);
    });
  if (Member(obj, "Param") || c.ParamCount > 30)
    c.ParamCount = ReadCounted(obj, "Param", c.ParamCount, 30, [&](std::uint32_t i, const json& el) {
      korvane::StrategyParam& p = c.Param[i];
      READ_PARAM_VALUE(el, p.KeyType, p.Key, "KeyType", "KeyBoolType", "KeyDoubleType", "KeyIntType", "KeyStringType");
      READ_PARAM_VALUE(el, p.ValueType, p.Value, "ValueType", "ValueBoolType", "ValueDoubleType", "ValueIntType",
                     "ValueStringType");
      ReadText(el, "KeyNote", p.KeyNote, sizeof p.KeyNote);
    });
}

void WriteParamWeight(json& obj, const ParamWeight& w) {
  obj["YieldRate"] = w.YieldRate;
  obj["AvgProfit"] = w.AvgProfit;
  obj["WinRate"] = w.WinRate;
  obj["TradeTimes"] = w.TradeTimes;
  obj["AvgWinLose"] = w.AvgWinLose;
  obj["AvgWinMaxRetracement"] = w.AvgWinMaxRetracement;
}

void ReadParamWeight(const json& value, ParamWeight& w) {
  if (!value.is_object()) return;
  // Numbers only: a boolean is not a weight.
  auto read = [&](const char* key, double& field) {
    const json* v = Member(value, key);
    if (!v) return;
    if (!v->is_number()) {
      WrongType(key, "number", *v);
      return;
    }
    field = v->get<double>();
  };
  read("YieldRate", w.YieldRate);
  read("AvgProfit", w.AvgProfit);
  read("WinRate", w.WinRate);
  read("TradeTimes", w.TradeTimes);
  read("AvgWinLose", w.AvgWinLose);
  read("AvgWinMaxRetracement", w.AvgWinMaxRetracement);
}

}  // namespace quantdesk
