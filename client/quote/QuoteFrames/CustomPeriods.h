// Custom K-line periods: the list the user keeps in FuncPanels' period
// dialog, one tool-bar button per period (ids from 150), the settings file
// that also keeps the last multi-period view's sub-charts and the four
// multi-chart settings, and the older binary file it replaces.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "korvane/FuncPanelsApi.h"

namespace quoteframes {

using PeriodRecord = korvane::CustomPeriodEntry;  // kind 0 s, 1 min, 2 days, 3 h

inline constexpr int kPeriodButtonBase = 150;
inline constexpr int kPeriodMax = korvane::kCustomPeriodMax;

struct PeriodSettings {
  std::vector<PeriodRecord> periods;
  std::vector<std::uint32_t> slices;
  std::vector<std::uint8_t> types;   // 'T', 'M' or 'D' per sub-chart
  std::vector<std::uint8_t> charts;  // 'K', 'D' or 'T' per sub-chart
  std::int32_t multChartType = 4;    // G_MultChartType
  std::int32_t muPeriodType = 0;     // G_MuPeriodtype
  std::int32_t nMultChart = 6;       // G_nMultChart
  std::int32_t nMultPeriod = 6;      // G_nMultPeriod
};

PeriodSettings& Periods();
// Back to the state before start-up: default settings, no file read.
void ResetPeriods();

// "t5", "m5", "c1", "h2"; empty for an unknown kind.
std::string PeriodText(const PeriodRecord& period);
// The button's caption ("5" and the unit's name) and short label ("5m").
std::wstring PeriodCaption(const PeriodRecord& period);
std::wstring PeriodLabel(const PeriodRecord& period);

std::string PeriodFilePath();      // the older binary file
std::string PeriodJsonFilePath();  // the JSON settings file

// The JSON text of the settings (compact, keys sorted).
std::string FormatPeriodJson(const PeriodSettings& settings);
// Reads a JSON text into settings; false with the reason for text that does
// not parse or a value of the wrong type (settings then untouched).
bool ParsePeriodJson(const std::string& text, PeriodSettings& settings, std::string* error);

// Start-up: the binary file when it exists (moved into the JSON file),
// otherwise the JSON file; adds the tool-bar buttons.
void LoadCustomPeriods();
void LoadCustomJsonPeriods();
// The dialog's apply callback; with null the current lists are only saved.
void ApplyCustomPeriods(const PeriodRecord* records, int count);
// The dialog's select callback: the period to the active link group.
void SendPeriodCommand(const PeriodRecord* period);
// Tool-bar command "SELF" with its number: the custom-period dialog.
void OpenPeriodDialog(int number);
// Unit from a macro key such as "5M" or "5m": S seconds, M minutes, D days,
// H hours, in either case.
int PeriodKindFromLetters(const char* text);

}  // namespace quoteframes
