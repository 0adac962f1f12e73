#include "QuotedLines.h"

#include <fstream>
#include <iterator>

#include "BoardLog.h"

namespace quoteboard {
namespace {

constexpr std::size_t kMaxFields = 30;
constexpr std::size_t kMaxLine = 1023;  // characters before the LF: the reader's 1024-character buffer

// The fields of one line (without its LF). A field runs from its start to
// the first cut at or after it: the character before each ',' and before a
// CR or the line's end is cut.
std::vector<std::wstring> SplitLine(const std::wstring& line) {
  std::vector<bool> cut(line.size() + 1, false);
  cut[line.size()] = true;
  if (!line.empty()) cut[line.size() - 1] = true;
  std::vector<std::size_t> starts;
  if (!line.empty() && line[0] == L'"') starts.push_back(1);
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == L',' || line[i] == L'\r') {
      if (i > 0) cut[i - 1] = true;
    }
    if (line[i] == L',' && starts.size() < kMaxFields) starts.push_back(i + 2);
  }
  std::vector<std::wstring> fields;
  fields.reserve(starts.size());
  for (std::size_t start : starts) {
    // A field opened past the line's end (a ',' last in the line) is empty.
    if (start >= line.size()) {
      fields.emplace_back();
      continue;
    }
    std::size_t end = start;
    while (!cut[end]) ++end;
    fields.emplace_back(line, start, end - start);
  }
  return fields;
}

}  // namespace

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
  int lineNo = 0;
  while (start < text.size()) {
    const std::size_t end = text.find(L'\n', start);
    ++lineNo;
    std::wstring line = text.substr(start, end - start);
    start = end + 1;
    if (line.size() > kMaxLine) {
      Log("%s line %d skipped: %zu characters, at most %zu", path.c_str(), lineNo, line.size(), kMaxLine);
      continue;
    }
    if (!line.empty() && line[0] == L'#') continue;
    std::vector<std::wstring> fields = SplitLine(line);
    if (fields.size() >= fieldCount) onLine(fields);
  }
}

}  // namespace quoteboard
