// Test helper: reads a golden frame of sim/tests/data/kingstar/. The files
// spell each frame out: "u8 n", "u16 n", "u32 n", "i32 n" (little-endian),
// s "text" (its bytes), x followed by hex bytes; '#' starts a comment.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kingstartest {

inline std::vector<uint8_t> ReadGolden(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read " + path;
    return {};
  }
  std::vector<uint8_t> out;
  auto le = [&](uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(' ') != std::string::npos && line[line.find_first_not_of(' ')] == '#') continue;
    size_t quote = line.find('"');
    size_t hash = line.find('#', quote == std::string::npos ? 0 : line.find('"', quote + 1));
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string w;
    while (words >> w) {
      if (w == "u8" || w == "u16" || w == "u32" || w == "i32") {
        long long v = 0;
        words >> v;
        le(static_cast<uint64_t>(v), w == "u8" ? 1 : w == "u16" ? 2 : 4);
      } else if (w == "s") {
        std::string rest;
        std::getline(words, rest);
        size_t a = rest.find('"'), b = rest.rfind('"');
        if (a == std::string::npos || b == a) {
          *error = "unterminated text in " + path;
          return {};
        }
        out.insert(out.end(), rest.begin() + static_cast<long>(a) + 1, rest.begin() + static_cast<long>(b));
      } else if (w == "x") {
        std::string h;
        while (words >> h) out.push_back(static_cast<uint8_t>(std::strtoul(h.c_str(), nullptr, 16)));
      } else {
        *error = "unknown word '" + w + "' in " + path;
        return {};
      }
    }
  }
  return out;
}

// The rows "| a | b | ... |" of the document's table whose first cell is a number.
inline std::vector<std::vector<std::string>> DocRows(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 3 || line[0] != '|') continue;
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < line.size(); ++i) {
      if (line[i] == '|') {
        size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
        cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
        cell.clear();
      } else {
        cell += line[i];
      }
    }
    if (!cells.empty() && !cells[0].empty() && std::isdigit(static_cast<unsigned char>(cells[0][0])))
      rows.push_back(cells);
  }
  return rows;
}

}  // namespace kingstartest
