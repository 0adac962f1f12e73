// Field helpers for simfront's own comma-separated data files (the product
// list and the fixed instruments list).
#pragma once

#include <string>
#include <vector>

namespace simfront {

// Splits a line at ',' and trims blanks and a trailing CR from each field.
std::vector<std::string> SplitCsv(const std::string& line);

// A whole field as a finite number; false for text, a partial number, an
// empty field, an infinity or NaN.
bool ParseNumber(const std::string& s, double* out);

}  // namespace simfront
