// The settings document: one XML file (SettingsStore.Default.pri, seeded
// from the shipped .pub) holding a three-level tree of typed values, field >
// section > config, and an index of it by id. Values of type Table hold rows
// of INT and STRING cells. The section readers and writers of the settings
// model read values by key, set them and save the file. Not thread-safe: the
// model serialises every use behind its document lock.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TiXmlDocument;
class TiXmlElement;

namespace settingsstore {

using LogSink = std::function<void(const std::string&)>;

// Config type codes of the "type" attribute.
enum ConfigType : int {
  kTypeNone = -1,  // a type the document does not know: no value
  kTypeBool = 0,
  kTypeInt = 1,
  kTypeDword = 2,
  kTypeString = 3,
  kTypeTable = 4,
};

enum CellKind : int { kCellInt = 1, kCellString = 2 };

struct ConfigCell {
  int kind = kCellInt;
  std::int64_t integer = 0;  // table cells hold 64-bit integers
  std::string text;
};
using ConfigRow = std::vector<ConfigCell>;

struct ConfigTable {
  std::vector<ConfigRow> rows;
  const ConfigRow* GetRow(std::size_t i) const { return i < rows.size() ? &rows[i] : nullptr; }
  int ColumnCount() const { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }
};

void AddIntCell(ConfigRow& row, std::int64_t value);
void AddStringCell(ConfigRow& row, const std::string& text);

struct ConfigValue {
  int type = kTypeNone;
  std::string id;
  std::string desc;
  std::int64_t integer = 0;  // BOOL, INT, DWORD
  std::string text;          // STRING
  ConfigTable table;         // Table
};

// Field, section and config id; each cut to 31 bytes as the document's keys are.
struct ConfigKey {
  ConfigKey(std::string f, std::string s, std::string c);
  std::string field, section, config;
};

class ConfigDocument {
 public:
  explicit ConfigDocument(LogSink log);
  ~ConfigDocument();
  ConfigDocument(const ConfigDocument&) = delete;
  ConfigDocument& operator=(const ConfigDocument&) = delete;

  // Loads <configFolder>/SettingsStore.Default.pri (creating the folder):
  // a missing .pri is seeded from the .pub or created empty; one that does
  // not parse is renamed aside (".broken-<time>") first; an empty one is
  // rewritten. One that exists but cannot be read is left alone: the index
  // stays empty and Save writes nothing.
  void Open(const std::string& configFolder);

  // Writes the whole tree to the .pri atomically (temporary file, fsync,
  // rename). False, with a log line, when it could not be written or when
  // saving is off because the .pri could not be read.
  bool Save();

  const ConfigValue* FindValue(const ConfigKey& key) const;
  void PrepareSection(const std::string& field, const std::string& section);
  // Sets or creates a value. An entry of another type takes the new type in
  // the element and the index together. SetInt on a BOOL entry writes "Y" or
  // "N".
  int SetInt(const ConfigKey& key, std::int32_t value);
  void SetString(const ConfigKey& key, const std::string& text);
  int SetTable(const ConfigKey& key, const ConfigTable& table);

  bool writable() const { return writable_; }
  const std::string& priPath() const { return priPath_; }
  const std::string& pubPath() const { return pubPath_; }
  // The document as Save would write it.
  std::string Print() const;

 private:
  struct Section {
    std::string name;
    std::map<std::string, ConfigValue> values;
  };
  struct Field {
    std::string name;
    std::map<std::string, Section> sections;
  };

  bool Parse(const std::string& bytes, int* errorId, int* row, int* col);
  void NewEmptyTree();
  bool WriteFile(const std::string& path, const std::string& bytes, std::string* error) const;
  void OpenMissing();
  void BuildIndex();
  TiXmlElement* Root();
  TiXmlElement* FindFieldElement(const std::string& field);
  TiXmlElement* FindSectionElement(const std::string& field, const std::string& section);
  TiXmlElement* FindConfigElement(const ConfigKey& key);
  TiXmlElement* EnsureSectionElement(const std::string& field, const std::string& section);
  ConfigValue* FindEntry(const ConfigKey& key);
  ConfigValue& IndexEntry(const ConfigKey& key);
  static void WriteRows(TiXmlElement* config, const ConfigTable& table);

  LogSink log_;
  std::unique_ptr<TiXmlDocument> tree_;
  std::map<std::string, Field> index_;
  std::string priPath_, pubPath_;
  bool writable_ = true;
};

}  // namespace settingsstore
