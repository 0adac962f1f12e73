#include "CustomPeriods.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "FramesContext.h"
#include "JsonText.h"
#include "korvane/LangPackApi.h"
#include "korvane/MainShellApi.h"
#include "platform/Profile.h"

namespace quoteframes {
namespace {

using nlohmann::json;

PeriodSettings g_periods;
bool g_jsonBroken = false;  // the JSON file exists but did not read
// The text the JSON file holds as far as this run knows (read at start-up
// or last written): every layout save asks for a write, and an unchanged
// text is not written again.
std::string g_fileText;
bool g_fileTextKnown = false;

void AddButton(int index, const PeriodRecord& period) {
  korvane::IMainShellApi* shell = Context().mainShell;
  if (!shell) return;
  std::wstring caption = PeriodCaption(period);
  std::wstring label = PeriodLabel(period);
  shell->AddToolbarCommand(korvane::kMainToolbar, kPeriodButtonBase + index, caption.c_str(), 0, "KLINE",
                           PeriodText(period).c_str(), label.c_str());
}

void RemoveButtons() {
  korvane::IMainShellApi* shell = Context().mainShell;
  if (!shell) return;
  for (std::size_t i = 0; i < g_periods.periods.size(); ++i) {
    shell->RemoveToolbarCommand(korvane::kMainToolbar, kPeriodButtonBase + static_cast<int>(i));
  }
}

// Appends a period and its button; beyond the dialog's five periods the
// ids would run into the drawing tools' ids from 201, so the rest is logged.
bool AppendPeriod(const PeriodRecord& period) {
  if (g_periods.periods.size() >= static_cast<std::size_t>(kPeriodMax)) {
    Log("custom period %d/%d dropped: at most %d periods", period.Kind, period.Count, kPeriodMax);
    return false;
  }
  g_periods.periods.push_back(period);
  AddButton(static_cast<int>(g_periods.periods.size()) - 1, period);
  return true;
}

std::wstring Cut19(std::wstring text) {
  if (text.size() > 19) text.resize(19);
  return text;
}


template <typename T>
void ReadList(const json& object, const char* countKey, const char* arrayKey, const char* field,
              std::vector<T>& out) {
  auto count = object.find(countKey);
  auto array = object.find(arrayKey);
  if (count == object.end() || array == object.end()) return;
  if (!array->is_array()) throw JsonTypeError(std::string("type must be array, but is ") + array->type_name());
  std::int64_t n = JsonInteger<std::int32_t>(*count);
  for (std::int64_t i = 0; i < n && i < static_cast<std::int64_t>(array->size()); ++i) {
    const json& item = (*array)[static_cast<std::size_t>(i)];
    if (!item.is_object()) continue;
    auto value = item.find(field);
    if (value == item.end()) continue;
    out.push_back(static_cast<T>(JsonInteger<std::uint32_t>(*value)));
  }
}

}  // namespace

PeriodSettings& Periods() { return g_periods; }

void ResetPeriods() {
  g_periods = PeriodSettings{};
  g_jsonBroken = false;
  g_fileText.clear();
  g_fileTextKnown = false;
}

std::string PeriodText(const PeriodRecord& p) {
  static const char* const kFormats[] = {"t%d", "m%d", "c%d", "h%d"};
  if (p.Kind < 0 || p.Kind > 3) return {};
  char text[32];
  std::snprintf(text, sizeof(text), kFormats[p.Kind], p.Count);
  return text;
}

std::wstring PeriodCaption(const PeriodRecord& p) {
  const wchar_t* unit = (p.Kind >= 0 && p.Kind <= 3) ? Text(15 + p.Kind) : L"";
  return Cut19(std::to_wstring(p.Count) + unit);
}

std::wstring PeriodLabel(const PeriodRecord& p) {
  static const wchar_t kUnits[] = {L's', L'm', L'd', L'h'};
  if (p.Kind < 0 || p.Kind > 3) return {};
  return Cut19(std::to_wstring(p.Count) + kUnits[p.Kind]);
}

std::string PeriodFilePath() { return ProgramFolder() + "/config/QuoteFrames/QuoteFrames.CustomPeriod.pri"; }
std::string PeriodJsonFilePath() {
  return ProgramFolder() + "/config/QuoteFrames/QuoteFrames.CustomJsonPeriod.pri";
}

std::string FormatPeriodJson(const PeriodSettings& s) {
  json object = json::object();
  object["G_MuPeriodtype"] = s.muPeriodType;
  object["G_MultChartType"] = s.multChartType;
  object["G_nMultChart"] = s.nMultChart;
  object["G_nMultPeriod"] = s.nMultPeriod;
  object["nCharTypeArrSize"] = s.charts.size();
  object["nCustomPeriodsSize"] = s.periods.size();
  object["nKLineTypeArrSize"] = s.types.size();
  object["nSliceArrSize"] = s.slices.size();
  auto list = [&object](const char* key, const char* field, const auto& values) {
    if (values.empty()) return;
    json array = json::array();
    for (auto v : values) array.push_back(json{{field, static_cast<std::uint32_t>(v)}});
    object[key] = std::move(array);
  };
  list("vCharTypeArr", "chart", s.charts);
  if (!s.periods.empty()) {
    json array = json::array();
    for (const PeriodRecord& p : s.periods) array.push_back(json{{"kind", p.Kind}, {"multi", p.Count}});
    object["vCustomPeriods"] = std::move(array);
  }
  list("vSliceArr", "slice", s.slices);
  list("vTypeArr", "type", s.types);
  return DumpCompact(object);
}

bool ParsePeriodJson(const std::string& text, PeriodSettings& settings, std::string* error) {
  PeriodSettings read = settings;
  read.periods.clear();
  read.slices.clear();
  read.types.clear();
  read.charts.clear();
  try {
    json object = json::parse(text);
    if (!object.is_object()) throw JsonTypeError(std::string("type must be object, but is ") + object.type_name());
    auto count = object.find("nCustomPeriodsSize");
    auto array = object.find("vCustomPeriods");
    if (count != object.end() && array != object.end()) {
      if (!array->is_array()) throw JsonTypeError(std::string("type must be array, but is ") + array->type_name());
      std::int64_t n = JsonInteger<std::int32_t>(*count);
      for (std::int64_t i = 0; i < n && i < static_cast<std::int64_t>(array->size()); ++i) {
        const json& item = (*array)[static_cast<std::size_t>(i)];
        if (!item.is_object()) continue;
        // A missing "kind" or "multi" gives minutes and one unit.
        PeriodRecord p{1, 1};
        if (auto k = item.find("kind"); k != item.end()) p.Kind = JsonInteger<std::int32_t>(*k);
        if (auto m = item.find("multi"); m != item.end()) p.Count = JsonInteger<std::int32_t>(*m);
        read.periods.push_back(p);
      }
    }
    ReadList(object, "nSliceArrSize", "vSliceArr", "slice", read.slices);
    ReadList(object, "nKLineTypeArrSize", "vTypeArr", "type", read.types);
    ReadList(object, "nCharTypeArrSize", "vCharTypeArr", "chart", read.charts);
    if (auto v = object.find("G_MultChartType"); v != object.end()) read.multChartType = JsonInteger<std::int32_t>(*v);
    if (auto v = object.find("G_MuPeriodtype"); v != object.end()) read.muPeriodType = JsonInteger<std::int32_t>(*v);
    if (auto v = object.find("G_nMultChart"); v != object.end()) read.nMultChart = JsonInteger<std::int32_t>(*v);
    if (auto v = object.find("G_nMultPeriod"); v != object.end()) read.nMultPeriod = JsonInteger<std::int32_t>(*v);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  settings = std::move(read);
  return true;
}

namespace {

// Reads the JSON file into g_periods without touching the buttons; false
// (defaults kept, file untouched) when it is missing or does not read.
bool ReadJsonFile(PeriodSettings& into) {
  std::string text;
  if (!ReadWholeFile(PeriodJsonFilePath(), text) || text.empty()) return false;
  std::string error;
  if (ParsePeriodJson(text, into, &error)) {
    g_fileText = std::move(text);
    g_fileTextKnown = true;
    return true;
  }
  g_jsonBroken = true;
  Log("%s not read, defaults used: %s", PeriodJsonFilePath().c_str(), error.c_str());
  return false;
}

// A file that did not read at start-up is the user's to mend: it is never
// replaced, and this run's changes stay in memory.
bool WriteJsonFile() {
  if (g_jsonBroken) {
    LogOnce("periods-broken", "%s did not read at start-up: not written, changes kept until exit",
            PeriodJsonFilePath().c_str());
    return false;
  }
  std::string text = FormatPeriodJson(g_periods);
  if (g_fileTextKnown && text == g_fileText) return true;
  std::string error;
  if (platform::ReplaceFileContents(PeriodJsonFilePath(), text, &error)) {
    g_fileText = std::move(text);
    g_fileTextKnown = true;
    return true;
  }
  Log("%s not written: %s", PeriodJsonFilePath().c_str(), error.c_str());
  return false;
}

}  // namespace

void LoadCustomJsonPeriods() {
  g_jsonBroken = false;
  g_fileText.clear();
  g_fileTextKnown = false;
  g_periods.periods.clear();
  g_periods.slices.clear();
  g_periods.types.clear();
  g_periods.charts.clear();
  PeriodSettings read = g_periods;
  if (!ReadJsonFile(read)) return;
  std::vector<PeriodRecord> periods = std::move(read.periods);
  read.periods.clear();
  g_periods = std::move(read);
  for (const PeriodRecord& p : periods) AppendPeriod(p);
}

void LoadCustomPeriods() {
  std::string bytes;
  if (!ReadWholeFile(PeriodFilePath(), bytes)) {
    LoadCustomJsonPeriods();
    return;
  }
  // The older file is moved into the JSON file: that file's other settings
  // are kept, its periods replaced by the older file's.
  LoadCustomJsonPeriods();
  if (g_jsonBroken) {
    Log("%s kept: %s does not read", PeriodFilePath().c_str(), PeriodJsonFilePath().c_str());
  }
  RemoveButtons();
  g_periods.periods.clear();
  std::int32_t n = 0;
  if (bytes.size() >= 4) std::memcpy(&n, bytes.data(), 4);
  for (std::int32_t i = 0; i < n; ++i) {
    std::size_t at = 4 + 8 * static_cast<std::size_t>(i);
    if (at + 8 > bytes.size()) break;
    PeriodRecord p;
    std::memcpy(&p.Kind, bytes.data() + at, 4);
    std::memcpy(&p.Count, bytes.data() + at + 4, 4);
    AppendPeriod(p);
  }
  if (g_jsonBroken || !WriteJsonFile()) {
    Log("%s kept: its periods could not be moved", PeriodFilePath().c_str());
    return;
  }
  std::error_code ec;
  if (!std::filesystem::remove(PeriodFilePath(), ec)) Log("%s not deleted: %s", PeriodFilePath().c_str(), ec.message().c_str());
}

void ApplyCustomPeriods(const PeriodRecord* records, int count) {
  if (records) {
    RemoveButtons();
    g_periods.periods.clear();
    for (int i = 0; i < count; ++i) AppendPeriod(records[i]);
  }
  WriteJsonFile();
}

void SendPeriodCommand(const PeriodRecord* period) {
  korvane::IMainShellApi* shell = Context().mainShell;
  if (!period || !shell) return;
  shell->SendGroupCommand(shell->GetActiveLinkGroup(), nullptr, "TOOLBAR_SENDER", "KLINE",
                          PeriodText(*period).c_str());
}

void OpenPeriodDialog(int number) {
  PluginContext& ctx = Context();
  if (!ctx.funcPanels) {
    LogOnce("period-dialog", "custom periods: FuncPanels is missing, no dialog");
    return;
  }
  VLForm* owner = ctx.mainShell ? ctx.mainShell->GetPageForm(number) : nullptr;
  korvane::ICustomPeriod* dialog = ctx.funcPanels->GetCustomPeriodDlg(owner);
  if (!dialog) {
    LogOnce("period-dialog-null", "custom periods: FuncPanels offers no period dialog");
    return;
  }
  // The dialog frees itself when it closes: nothing keeps it.
  std::wstring title = Text(9);
  if (number > 100) title += L"(" + std::to_wstring(number - 100) + L")";
  if (title.size() > 24) title.resize(24);
  dialog->SetTitle(title.c_str());
  dialog->SetId(number);
  dialog->AddPeriods(g_periods.periods.data(), static_cast<int>(g_periods.periods.size()));
  dialog->SetOnSelect(&SendPeriodCommand);
  dialog->SetOnApply(&ApplyCustomPeriods);
  dialog->ShowModal();
}

int PeriodKindFromLetters(const char* text) {
  // Either case: FuncPanels' custom-period dialog keys its macros "2h".
  std::string t = text ? text : "";
  for (char& c : t) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (t.find('S') != std::string::npos) return 0;
  if (t.find('M') != std::string::npos) return 1;
  if (t.find('D') != std::string::npos) return 2;
  if (t.find('H') != std::string::npos) return 3;
  return 1;
}

}  // namespace quoteframes
