#include "LayoutRecord.h"

#include <nlohmann/json.hpp>

#include "FramesContext.h"
#include "JsonText.h"
#include "korvane/MainShellApi.h"

namespace quoteframes {

namespace {

using nlohmann::json;

template <typename T>
void ReadNumberKey(const json& object, const char* key, std::optional<T>& out) {
  auto found = object.find(key);
  if (found == object.end()) return;
  out = JsonInteger<T>(*found);
}

void ReadBoolKey(const json& object, const char* key, std::optional<bool>& out) {
  auto found = object.find(key);
  if (found == object.end()) return;
  if (!found->is_boolean()) throw JsonTypeError(std::string("type must be boolean, but is ") + found->type_name());
  out = found->get<bool>();
}

void ReadStringKey(const json& object, const char* key, std::size_t limit, std::optional<std::string>& out) {
  auto found = object.find(key);
  if (found == object.end()) return;
  if (!found->is_string()) throw JsonTypeError(std::string("type must be string, but is ") + found->type_name());
  std::string text = Utf8ToGbk(found->get<std::string>());
  if (text.size() > limit) text.resize(limit);
  out = std::move(text);
}

}  // namespace

std::string FormatLayoutRecord(const LayoutRecord& r) {
  json object = json::object();
  if (r.frame) object["frame"] = *r.frame;
  if (r.kcType) object["kcType"] = *r.kcType;
  if (r.ksType) object["ksType"] = *r.ksType;
  if (r.ktType) object["ktType"] = *r.ktType;
  if (r.bNatural) object["bNatural"] = *r.bNatural;
  if (r.panel) object["panel"] = *r.panel;
  if (r.panelShowQuote) object["PanelShowQuote"] = *r.panelShowQuote;
  if (r.contractid) object["contractid"] = GbkToUtf8(*r.contractid);
  if (r.optionAsc) object["OptionAsc"] = *r.optionAsc;
  if (r.filterType) object["FilterType"] = *r.filterType;
  if (r.gridtype) object["gridtype"] = *r.gridtype;
  if (r.plateno) object["plateno"] = GbkToUtf8(*r.plateno);
  if (r.maincfg) object["maincfg"] = GbkToUtf8(*r.maincfg);
  if (r.zoneId) object["ZoneId"] = *r.zoneId;
  if (r.bLinkage) object["bLinkage"] = *r.bLinkage;
  if (r.nameColWidth) object["NameColWidth"] = *r.nameColWidth;
  std::string text = DumpCompact(object);
  // A '$' can only stand inside a string value here: escape it so that the
  // quote-to-dollar step below stays reversible.
  std::string stored;
  stored.reserve(text.size());
  for (char c : text) {
    if (c == '$') {
      stored += "\\u0024";
    } else {
      stored += c == '"' ? '$' : c;
    }
  }
  return stored;
}

bool ParseLayoutRecord(const char* stored, LayoutRecord& record, std::string* error) {
  std::string text = stored ? stored : "";
  for (char& c : text) {
    if (c == '$') c = '"';
  }
  LayoutRecord read;
  try {
    json object = json::parse(text);
    if (!object.is_object()) throw JsonTypeError(std::string("type must be object, but is ") + object.type_name());
    ReadNumberKey(object, "frame", read.frame);
    ReadNumberKey(object, "kcType", read.kcType);
    ReadNumberKey(object, "ksType", read.ksType);
    ReadNumberKey(object, "ktType", read.ktType);
    ReadBoolKey(object, "bNatural", read.bNatural);
    ReadNumberKey(object, "panel", read.panel);
    ReadBoolKey(object, "PanelShowQuote", read.panelShowQuote);
    ReadStringKey(object, "contractid", 100, read.contractid);
    ReadBoolKey(object, "OptionAsc", read.optionAsc);
    ReadNumberKey(object, "FilterType", read.filterType);
    ReadNumberKey(object, "gridtype", read.gridtype);
    ReadStringKey(object, "plateno", 20, read.plateno);
    ReadStringKey(object, "maincfg", 5119, read.maincfg);
    ReadNumberKey(object, "ZoneId", read.zoneId);
    ReadBoolKey(object, "bLinkage", read.bLinkage);
    ReadNumberKey(object, "NameColWidth", read.nameColWidth);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  record = std::move(read);
  return true;
}

bool LoadLayoutRecord(void* handle, LayoutRecord& record) {
  korvane::IMainShellApi* shell = Context().mainShell;
  if (!shell || !handle) return false;
  char buffer[korvane::kFrameLayoutLimit + 1] = {};
  if (!shell->LoadFrameLayout(handle, buffer, sizeof(buffer))) return false;
  std::string error;
  if (ParseLayoutRecord(buffer, record, &error)) return true;
  Log("frame layout not read, defaults used: %s", error.c_str());
  return false;
}

bool StoreLayoutRecord(VLCtrlZone* frame, const LayoutRecord& record) {
  korvane::IMainShellApi* shell = Context().mainShell;
  if (!shell) return false;
  std::string text = FormatLayoutRecord(record);
  if (text.size() >= static_cast<std::size_t>(korvane::kFrameLayoutLimit)) {
    Log("frame layout of %zu bytes not stored (limit %d)", text.size(), korvane::kFrameLayoutLimit);
    return false;
  }
  return shell->SaveFrameLayout(frame, text.c_str());
}

}  // namespace quoteframes
