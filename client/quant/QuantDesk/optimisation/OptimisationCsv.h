// The optimisation results as the results grid shows them and as the CSV
// export writes them: thirteen columns (index, parameter values, eleven
// back-test statistics), the export in GBK with CR LF line ends, replacing
// the chosen file whole or leaving it as it was.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "GridHelpers.h"
#include "korvane/QuantLinkApi.h"

namespace quantdesk {

inline constexpr int kResultColumns = 13;

// The titles' text numbers and the widths.
extern const GridColumn kResultColumnSet[kResultColumns];

// "[v0,v1,...]" with each value "%.2f" (int and double values; others 0).
std::wstring ParamValuesText(const korvane::OptimizeResult& r);
// Column `column` of result row `row` as the grid shows it.
std::wstring ResultCellText(const korvane::OptimizeResult& r, unsigned row, int column);

// The whole export: the titles (each followed by ","), then one line per
// result, each line ended by CR LF, in GBK ('?' for what GBK lacks).
std::string OptimisationCsvBytes(const std::vector<korvane::OptimizeResult>& results,
                                 const std::function<std::wstring(int)>& text);
// Writes the export to `path` through a temporary file beside it; false
// (nothing changed) when that fails.
bool WriteOptimisationCsv(const std::string& path, const std::vector<korvane::OptimizeResult>& results,
                          const std::function<std::wstring(int)>& text);

}  // namespace quantdesk
