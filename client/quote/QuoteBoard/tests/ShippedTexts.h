// The shipped QuoteBoard texts (the installation's UTF-16LE LangPack file) of
// one language column (1 Simplified Chinese, 3 English), by number, for the
// drawn tests that look at the texts a trader gets.
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace boardtest {

inline std::map<int, std::wstring> ShippedBoardTexts(int column) {
  std::ifstream in(std::string(KORVANE_DIST) + "/config/LangPack/LangPack.QuoteBoard.txt", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::wstring all;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
    all += static_cast<wchar_t>(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8);
  std::map<int, std::wstring> out;
  std::wistringstream lines(all);
  for (std::wstring line; std::getline(lines, line);) {
    if (line.size() < 3 || line[0] != L'"') continue;
    std::vector<std::wstring> values;
    for (std::size_t at = 0; (at = line.find(L'"', at)) != std::wstring::npos;) {
      const std::size_t end = line.find(L'"', at + 1);
      if (end == std::wstring::npos) break;
      values.push_back(line.substr(at + 1, end - at - 1));
      at = end + 1;
    }
    if (static_cast<int>(values.size()) > column) out[std::stoi(values[0])] = values[static_cast<std::size_t>(column)];
  }
  return out;
}

}  // namespace boardtest
