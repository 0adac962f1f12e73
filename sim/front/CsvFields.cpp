/*
 * Splits data lines into trimmed fields and tests whether a field is one whole finite number;
 * neither function keeps state.
 */
#include "CsvFields.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace simfront {

std::vector<std::string> SplitCsv(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream ss(line);
  std::string f;
  // getline yields nothing after a final comma, so "a,,b," gives "a", "" and "b" with no fourth
  // field.
  while (std::getline(ss, f, ',')) {
    size_t b = f.find_first_not_of(" \t\r");
    size_t e = f.find_last_not_of(" \t\r");
    out.push_back(b == std::string::npos ? "" : f.substr(b, e - b + 1));
  }
  return out;
}

bool ParseNumber(const std::string& s, double* out) {
  char* end = nullptr;
  *out = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == '\0' && std::isfinite(*out);
}

}  // namespace simfront
