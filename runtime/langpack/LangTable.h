// LangTable: the language service's tables. Every text file of
// config/LangPack (UTF-16LE, lines "id","CHS text","CHT text","ENU text")
// becomes a section laid out after the previous one in a table of 10,000
// entries; texts are copied once into a fixed pool, so lookups are one array
// access and returned pointers never move.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace runtime {

class LangTable {
 public:
  static constexpr int kEntries = 10000;
  static constexpr int kIdsPerSection = 2048;
  static constexpr int kPoolChars = 1048576;  // as many as 2 MB of UTF-16 holds
  static constexpr int kChunkBytes = 4096;
  static constexpr size_t kMaxLineChars = 2047;  // a longer line ends the reading of its file

  LangTable();

  // 1028 and 1033 choose Traditional Chinese and English; any other id
  // leaves the language as it is (Simplified Chinese at first).
  void SetLanguage(int languageId);
  // Loads every file of the folder in ascending byte order of the names.
  void Load(const std::string& folder);

  int languageId() const { return languageId_; }
  int languageType() const { return languageType_; }
  const wchar_t* languageName() const { return languageName_; }

  // The section's base index, or -1 when it is not registered.
  int SectionBase(const wchar_t* section) const;
  // Never null: anything missing gives the empty text. A type outside 0..2
  // means the process's language.
  const wchar_t* Text(int base, int id, int type) const;

 private:
  void LoadFile(const std::string& path, const std::string& fileName);
  // False once the pool is full (reading ends).
  bool ParseLine(std::u16string line, int* highest);
  bool Store(int index, int type, const std::u16string& text);

  int languageId_ = 2052;
  int languageType_ = 0;
  const wchar_t* languageName_ = L"CHS";
  std::map<std::wstring, int> sections_;
  std::vector<std::array<const wchar_t*, 3>> table_;
  std::vector<std::unique_ptr<wchar_t[]>> pools_;  // earlier pools stay: the table may still point into them
  int used_ = 0;
  int nextBase_ = 0;
};

}  // namespace runtime
