/*
 * Turns optimisation results into text, cell by cell for a grid and as one byte string for the
 * export. Both routes format values through JoinedValues and StatisticText, so a number reads the
 * same in either place. Only the frame round the parameter list differs: brackets in a cell,
 * quotes in the export.
 */
#include "OptimisationCsv.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Helpers.h"
#include "ParamSetup.h"
#include "platform/Codepage.h"
#include "platform/Profile.h"

namespace quantdesk {

// The order is a contract: the position here is the column number that ResultCellText and
// StatisticText switch on, so moving an entry means moving its case too.
const GridColumn kResultColumnSet[kResultColumns] = {
    {5, 50},    {268, 130}, {190, 75},  {208, 75},  {195, 75},  {203, 75}, {196, 120},
    {274, 120}, {182, 120}, {185, 110}, {277, 110}, {278, 110}, {279, 110}};

namespace {

// Reads at most 30 parameters, whatever ParamCount says. Two values 5 and 0.5 give "5.00,0.50"; no
// parameters give an empty text.
std::wstring JoinedValues(const korvane::OptimizeResult& r) {
  std::wstring out;
  const std::uint32_t n = std::min<std::uint32_t>(r.ParamCount, 30);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (i) out += L",";
    out += FormatFloatTextW(ParamSetup::ValueOf(r.Param[i]));
  }
  return out;
}

// The eleven statistics (columns 2 to 12) of a result as shown.
std::wstring StatisticText(const korvane::OptimizeResult& r, int column) {
  const korvane::BacktestReport& b = r.Report;
  switch (column) {
    case 2: return FormatPercentTextW(b.Return);
    case 3: return FormatFloatTextW(b.MeanTrip);
    case 4: return FormatPercentTextW(b.WinRatio);
    // The count goes through the same float format as its neighbours, so 12 trips read "12.00".
    case 5: return FormatFloatTextW(double(b.Trips));
    case 6: return FormatFloatTextW(b.ProfitRatioWeighted);
    case 7: return FormatFloatTextW(b.MeanTripToDrawdown);
    case 8: return FormatFloatTextW(b.MaxDrawdown);
    case 9: return FormatFloatTextW(b.MaxDrawdownRatio);
    case 10: return FormatFloatTextW(b.ReturnToDrawdown);
    case 11: return FormatFloatTextW(b.NetProfitFall);
    case 12: return FormatFloatTextW(b.NetProfitFallRatio);
    default: return {};
  }
}

}  // namespace

std::wstring ParamValuesText(const korvane::OptimizeResult& r) { return L"[" + JoinedValues(r) + L"]"; }

std::wstring ResultCellText(const korvane::OptimizeResult& r, unsigned row, int column) {
  if (column == 0) return std::to_wstring(row);
  if (column == 1) return ParamValuesText(r);
  return StatisticText(r, column);
}

std::string OptimisationCsvBytes(const std::vector<korvane::OptimizeResult>& results,
                                 const std::function<std::wstring(int)>& text) {
  std::wstring out;
  for (const auto& c : kResultColumnSet) out += text(c.text) + L",";
  out += L"\r\n";
  for (std::size_t row = 0; row < results.size(); ++row) {
    const auto& r = results[row];
    // The joined values contain commas themselves, so they are quoted to stay one CSV field: row 0
    // with 5 and 0.5 starts 0,"5.00,0.50",
    out += std::to_wstring(row) + L",\"" + JoinedValues(r) + L"\",";
    // Each value is followed by a comma, the last one too, which matches the title line and keeps
    // the field counts equal.
    for (int c = 2; c < kResultColumns; ++c) out += StatisticText(r, c) + L",";
    out += L"\r\n";
  }
  return platform::FromWide(out, platform::kCodePageGbk);
}

bool WriteOptimisationCsv(const std::string& path, const std::vector<korvane::OptimizeResult>& results,
                          const std::function<std::wstring(int)>& text) {
  if (path.empty()) return false;
  return platform::ReplaceFileContents(path, OptimisationCsvBytes(results, text));
}

}  // namespace quantdesk
