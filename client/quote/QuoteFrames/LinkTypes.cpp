#include "LinkTypes.h"

#include <nlohmann/json.hpp>

#include "FramesContext.h"
#include "JsonText.h"
#include "platform/Profile.h"

namespace quoteframes {

using nlohmann::json;

std::string LinkTypeFilePath() { return ProgramFolder() + "/config/QuoteFrames/QuoteFrames.SelfLinkeType.pri"; }

std::string FormatLinkTypes(const LinkTypeTable& table) {
  json entries = json::array();
  for (const auto& [group, type] : table) entries.push_back(json{{"GroupId", group}, {"LinkeType", type}});
  json object = json::object();
  object["nMapSize"] = static_cast<std::int64_t>(table.size());
  object["vLinkeType"] = std::move(entries);
  return DumpCompact(object);
}

bool ParseLinkTypes(const std::string& text, LinkTypeTable& table, std::string* error) {
  LinkTypeTable read = table;
  try {
    json object = json::parse(text);
    if (!object.is_object()) throw JsonTypeError(std::string("type must be object, but is ") + object.type_name());
    auto count = object.find("nMapSize");
    auto list = object.find("vLinkeType");
    if (count != object.end() && list != object.end()) {
      if (!list->is_array()) throw JsonTypeError(std::string("type must be array, but is ") + list->type_name());
      std::int64_t n = JsonInteger<std::int32_t>(*count);
      for (std::int64_t i = 0; i < n && i < static_cast<std::int64_t>(list->size()); ++i) {
        const json& item = (*list)[static_cast<std::size_t>(i)];
        if (!item.is_object()) throw JsonTypeError(std::string("type must be object, but is ") + item.type_name());
        auto group = item.find("GroupId");
        auto type = item.find("LinkeType");
        if (group == item.end() || type == item.end()) continue;
        read[JsonInteger<std::int32_t>(*group)] = JsonInteger<std::int32_t>(*type);
      }
    }
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  table = std::move(read);
  return true;
}

void LoadLinkTypes() {
  std::string text;
  if (!ReadWholeFile(LinkTypeFilePath(), text) || text.empty()) return;
  std::string error;
  if (!ParseLinkTypes(text, Context().linkTypes, &error)) {
    Log("%s not read, link types kept: %s", LinkTypeFilePath().c_str(), error.c_str());
  }
}

int LinkTypeOf(int group) {
  const LinkTypeTable& table = Context().linkTypes;
  auto found = table.find(group);
  return found == table.end() ? 0 : found->second;
}

void SetLinkTypeOf(int group, int type) {
  LinkTypeTable& table = Context().linkTypes;
  table[group] = type;
  std::string error;
  if (!platform::ReplaceFileContents(LinkTypeFilePath(), FormatLinkTypes(table), &error)) {
    Log("%s not written, link type of group %d kept in memory: %s", LinkTypeFilePath().c_str(), group, error.c_str());
  }
}

}  // namespace quoteframes
