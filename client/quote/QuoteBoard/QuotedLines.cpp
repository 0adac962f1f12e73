#include "QuotedLines.h"

#include <fstream>
#include <iterator>

namespace quoteboard {

void ReadQuotedLines(const std::string& path, std::size_t fieldCount,
                     const std::function<void(const std::vector<std::wstring>&)>& onLine) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::wstring text;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
    text += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
  if (text.empty() || text.back() != L'\n') text += L'\n';
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(L'\n', start);
    if (end - start > 1023) return;
    std::wstring line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    if (line.empty() || line[0] == L'#' || line[0] != L'"') continue;
    std::vector<std::wstring> fields;
    std::size_t pos = 1;
    while (fields.size() < 30) {
      const std::size_t comma = line.find(L',', pos);
      std::wstring field = line.substr(pos, comma == std::wstring::npos ? std::wstring::npos : comma - pos);
      if (!field.empty() && field.back() == L'"') field.pop_back();
      fields.push_back(field);
      if (comma == std::wstring::npos) break;
      pos = comma + 2;  // past the comma and the opening quote
      if (pos > line.size()) break;
    }
    if (fields.size() >= fieldCount) onLine(fields);
  }
}

}  // namespace quoteboard
