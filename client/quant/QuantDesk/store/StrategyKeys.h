// The strategy keys of QuantDesk.Config.pri: how a StrategyConfig and the
// optimisation weights map onto JSON. Reading never throws: a key of the
// wrong type is skipped with a log line and the others are read; texts are
// cut to their fields at a character boundary; a count above its limit
// skips its array and is read as 0.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "StrategyManager.h"

namespace quantdesk {

inline constexpr std::uint64_t kDefaultKLineEnd = 20990101000000000ull;

void WriteStrategyConfig(nlohmann::json& obj, const korvane::StrategyConfig& config);
void ReadStrategyConfig(const nlohmann::json& obj, korvane::StrategyConfig& config);
void WriteParamWeight(nlohmann::json& obj, const ParamWeight& weights);
void ReadParamWeight(const nlohmann::json& value, ParamWeight& weights);

// A narrow field's text (up to its first zero) as JSON text: as it is when
// it is UTF-8, else read as GBK.
std::string FieldText(const char* field, std::size_t size);
bool IsUtf8(const std::string& text);

// The member, null when the value is no object or has none.
const nlohmann::json* Member(const nlohmann::json& obj, const char* key);

}  // namespace quantdesk
