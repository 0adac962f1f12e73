#include "LangTable.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "platform/Codepage.h"

namespace runtime {
namespace {

const wchar_t kEmpty[] = L"";
const std::u16string kSeparator = u",\"";

// Parts of a file name split at dots; empty parts do not count.
std::vector<std::string> NameParts(const std::string& name) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t dot = name.find('.', start);
    if (dot == std::string::npos) dot = name.size();
    if (dot > start) parts.push_back(name.substr(start, dot - start));
    start = dot + 1;
  }
  return parts;
}

// Leading decimal number in the manner of atoi: blanks, a sign, digits.
long long ReadNumber(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 1000000000; ++i) value = value * 10 + (text[i] - u'0');
  return negative ? -value : value;
}

}  // namespace

LangTable::LangTable() : table_(kEntries, {nullptr, nullptr, nullptr}) {}

void LangTable::SetLanguage(int languageId) {
  if (languageId == 1028) {
    languageId_ = 1028;
    languageType_ = 1;
    languageName_ = L"CHT";
  } else if (languageId == 1033) {
    languageId_ = 1033;
    languageType_ = 2;
    languageName_ = L"ENU";
  }
}

void LangTable::Load(const std::string& folder) {
  nextBase_ = 0;
  sections_.clear();
  pools_.push_back(std::make_unique<wchar_t[]>(kPoolChars));
  used_ = 0;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (name.empty() || name[0] == '.') continue;
    const std::string path = folder + "/" + name;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    LoadFile(path, name);
  }
}

void LangTable::LoadFile(const std::string& path, const std::string& fileName) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return;
  const std::vector<std::string> parts = NameParts(fileName);
  if (parts.size() != 3) {
    std::fclose(file);
    return;
  }
  sections_.emplace(platform::ToWide(parts[1], platform::kCodePageUtf8), nextBase_);  // an earlier base is kept
  if (used_ >= kPoolChars) {
    std::fclose(file);
    return;
  }

  int highest = 0;
  bool reading = true;
  bool keepCarry = true;
  std::u16string carry;
  char bom[2];
  if (std::fread(bom, 1, 2, file) == 2) {
    char chunk[kChunkBytes];
    while (reading) {
      const size_t got = std::fread(chunk, 1, sizeof chunk, file);
      if (got == 0 || got % 2 != 0) break;  // end of file, read error, or an odd chunk
      for (size_t i = 0; i < got; i += 2)
        carry.push_back(static_cast<char16_t>(static_cast<unsigned char>(chunk[i]) |
                                              (static_cast<unsigned char>(chunk[i + 1]) << 8)));
      size_t start = 0;
      for (size_t lf; reading && (lf = carry.find(u'\n', start)) != std::u16string::npos; start = lf + 1) {
        if (lf - start > kMaxLineChars) {
          reading = keepCarry = false;
          break;
        }
        reading = ParseLine(carry.substr(start, lf - start), &highest);
      }
      carry.erase(0, start);
      if (carry.size() > kMaxLineChars) reading = keepCarry = false;
    }
  }
  // The last line is completed as if it ended with a line feed.
  if (reading && keepCarry && !carry.empty()) ParseLine(carry, &highest);
  std::fclose(file);
  if (highest > 0) nextBase_ = highest + 1;
}

bool LangTable::ParseLine(std::u16string line, int* highest) {
  if (!line.empty() && (line.back() == u'\r' || line.back() == u'"')) {
    line.pop_back();
    if (!line.empty() && line.back() == u'"') line.pop_back();
  }
  if (line.empty() || line[0] == u'#') return true;
  const size_t first = line.find(kSeparator);
  if (first == std::u16string::npos) return true;

  // The id runs from the second character to the quote before the separator.
  const size_t idEnd = first > 1 && line[first - 1] == u'"' ? first - 1 : first;
  const long long id = first >= 1 ? ReadNumber(line.substr(1, idEnd > 1 ? idEnd - 1 : 0)) : 0;
  // A negative id would point before the section (and before the table).
  if (id < 0 || id >= kIdsPerSection) return true;
  const long long index = nextBase_ + id;
  if (index >= kEntries) return true;
  *highest = std::max<int>(*highest, static_cast<int>(index));

  auto textBetween = [&line](size_t from, size_t to) {
    if (to > from && line[to - 1] == u'"') --to;  // its closing quote
    return line.substr(from, to > from ? to - from : 0);
  };
  const size_t second = line.find(kSeparator, first + 2);
  if (second == std::u16string::npos) return true;
  if (!Store(static_cast<int>(index), 0, textBetween(first + 2, second))) return false;
  const size_t third = line.find(kSeparator, second + 2);
  if (third == std::u16string::npos) return true;
  if (!Store(static_cast<int>(index), 1, textBetween(second + 2, third))) return false;
  return Store(static_cast<int>(index), 2, line.substr(third + 2));
}

bool LangTable::Store(int index, int type, const std::u16string& text) {
  std::wstring wide = platform::Utf16ToWide(text);
  const int room = kPoolChars - used_;
  if (room <= 0) return false;
  if (static_cast<int>(wide.size()) > room - 1) wide.resize(static_cast<size_t>(room - 1));
  wchar_t* copy = pools_.back().get() + used_;
  std::copy(wide.begin(), wide.end(), copy);
  copy[wide.size()] = L'\0';
  used_ += static_cast<int>(wide.size()) + 1;
  table_[static_cast<size_t>(index)][static_cast<size_t>(type)] = copy;
  return used_ < kPoolChars;
}

int LangTable::SectionBase(const wchar_t* section) const {
  if (!section) return -1;
  auto found = sections_.find(section);
  return found == sections_.end() ? -1 : found->second;
}

const wchar_t* LangTable::Text(int base, int id, int type) const {
  if (base == -1) return kEmpty;
  const long long index = static_cast<long long>(base) + id;
  if (index < 0 || index >= kEntries) return kEmpty;
  if (type < 0 || type > 2) type = languageType_;
  const wchar_t* text = table_[static_cast<size_t>(index)][static_cast<size_t>(type)];
  return text ? text : kEmpty;
}

}  // namespace runtime
