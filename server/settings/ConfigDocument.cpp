// The settings document on TinyXML: loading with its fallbacks, the index,
// value edits on tree and index together, and atomic saves.
#include "ConfigDocument.h"

#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <tinyxml.h>

namespace settingsstore {
namespace {

constexpr const char* kDocumentName = "SettingsStore";

// An absent attribute and an empty one both read as "", so callers cannot tell them apart.
std::string Attr(const TiXmlElement* e, const char* name) {
  const char* v = e->Attribute(name);
  return v != nullptr ? v : "";
}

// Reads up to the first character that is not a digit, so "12abc" gives 12. Numbers beyond 64 bits
// are clamped to the nearest limit.
std::int64_t LeadingInteger(const std::string& text) {
  return std::strtoll(text.c_str(), nullptr, 10);  // 0 when there is no number
}

// The match is exact and case-sensitive: "Table" is known, "TABLE" gives kTypeNone.
int TypeCode(const std::string& type) {
  if (type == "BOOL") return kTypeBool;
  if (type == "INT") return kTypeInt;
  if (type == "DWORD") return kTypeDword;
  if (type == "STRING") return kTypeString;
  if (type == "Table") return kTypeTable;
  return kTypeNone;
}

// The limit counts bytes, not characters.
std::string Cut(std::string s) {
  if (s.size() > 31) s.resize(31);
  return s;
}

// On failure *error holds the errno, which Open and OpenMissing need to tell a missing file
// (ENOENT) from one that exists but cannot be read. After a failed read, bytes may hold part of
// the file.
bool ReadWholeFile(const std::string& path, std::string* bytes, int* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return false;
  }
  bytes->clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal can interrupt the read before any data arrives; that is no failure, so it is tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = errno;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

std::string TimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

void AddIntCell(ConfigRow& row, std::int64_t value) { row.push_back(ConfigCell{kCellInt, value, {}}); }
void AddStringCell(ConfigRow& row, const std::string& text) { row.push_back(ConfigCell{kCellString, 0, text}); }

// Cutting here gives reads and writes the same ids: two config ids that differ only after byte 31
// address one value.
ConfigKey::ConfigKey(std::string f, std::string s, std::string c)
    : field(Cut(std::move(f))), section(Cut(std::move(s))), config(Cut(std::move(c))) {}

ConfigDocument::ConfigDocument(LogSink log) : log_(std::move(log)) {}
ConfigDocument::~ConfigDocument() = default;

// ---- loading ---------------------------------------------------------------------

bool ConfigDocument::Parse(const std::string& bytes, int* errorId, int* row, int* col) {
  // As TinyXML's own file loading does: CR LF and lone CR become LF.
  std::string text;
  // Line-end conversion never makes the text longer, so this one reservation is enough.
  text.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      text += '\n';
      // Skips the LF of a CR LF pair so that it counts once: "a\r\nb\rc" becomes "a\nb\nc".
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      text += bytes[i];
    }
  }
  // The old tree is gone even when parsing fails. The failed tree stays in tree_ so that Open can
  // still read its error text, and every failure path must then put a new tree in place.
  tree_ = std::make_unique<TiXmlDocument>();
  // The texts are GBK bytes: parsed and printed as they stand.
  tree_->Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
  *errorId = tree_->Error() ? tree_->ErrorId() : TiXmlBase::TIXML_NO_ERROR;
  *row = tree_->ErrorRow();
  *col = tree_->ErrorCol();
  // Tested only when TinyXML found no error, so that an earlier error keeps its own code and
  // position.
  if (*errorId == TiXmlBase::TIXML_NO_ERROR && text.find('\0') != std::string::npos) {
    *errorId = TiXmlBase::TIXML_ERROR_EMBEDDED_NULL;  // TinyXML stops at the first NUL
    *row = *col = 0;
  }
  return *errorId == TiXmlBase::TIXML_NO_ERROR;
}

// Gives a declaration and an empty DESC root. The document owns the linked nodes, and the index is
// cleared with it so that the two agree.
void ConfigDocument::NewEmptyTree() {
  tree_ = std::make_unique<TiXmlDocument>();
  tree_->LinkEndChild(new TiXmlDeclaration("2.0", "gb2312", ""));
  tree_->LinkEndChild(new TiXmlElement("DESC"));
  index_.clear();
}

void ConfigDocument::Open(const std::string& configFolder) {
  std::error_code ec;
  // A failure here is not reported on the spot; it shows up in the reads and writes that follow.
  std::filesystem::create_directories(configFolder, ec);
  const std::string base = configFolder + "/" + kDocumentName + ".Default";
  priPath_ = base + ".pri";
  pubPath_ = base + ".pub";
  // Both are reset so that a second Open starts afresh, whatever the first one found.
  index_.clear();
  writable_ = true;

  std::string bytes;
  int readError = 0;
  if (!ReadWholeFile(priPath_, &bytes, &readError)) {
    // Only a file that is truly absent may be seeded, because OpenMissing writes over the .pri
    // path.
    if (readError == ENOENT) {
      OpenMissing();
      return;
    }
    // It exists but cannot be read: never appended to or replaced.
    log_("SettingsStore: " + priPath_ + " cannot be read (" + std::strerror(readError) +
         "); built-in defaults are served and nothing is saved");
    // Setters still work on the tree and index in memory; only Save refuses.
    writable_ = false;
    NewEmptyTree();
    return;
  }
  int errorId = 0, row = 0, col = 0;
  if (Parse(bytes, &errorId, &row, &col)) {
    // A file with just a declaration or a comment parses without error yet has no root element.
    if (Root() == nullptr) tree_->LinkEndChild(new TiXmlElement("DESC"));
    BuildIndex();
    return;
  }
  // An empty file has nothing to keep, so it is rewritten in place and not set aside. If that
  // write fails, writable_ stays true and a later Save tries again.
  if (errorId == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY) {
    NewEmptyTree();
    std::string error;
    if (!WriteFile(priPath_, Print(), &error)) log_("SettingsStore: cannot rewrite empty " + priPath_ + ": " + error);
    return;
  }
  const std::string aside = priPath_ + ".broken-" + TimeStamp();
  char where[160];
  // Formatted now because the description is read from tree_, which OpenMissing replaces.
  std::snprintf(where, sizeof where, "XML error %d (%s) at line %d column %d", errorId,
                tree_->ErrorDesc() != nullptr ? tree_->ErrorDesc() : "", row, col);
  // The rename has to succeed before OpenMissing runs, since that call writes a new file at
  // priPath_ and would destroy the only copy of the user's settings.
  if (std::rename(priPath_.c_str(), aside.c_str()) != 0) {
    log_("SettingsStore: " + priPath_ + " does not parse, " + where + "; it cannot be set aside (" +
         std::strerror(errno) + "), defaults are served and nothing is saved");
    writable_ = false;
    NewEmptyTree();
    return;
  }
  log_("SettingsStore: " + priPath_ + " does not parse, " + where + "; set aside as " + aside);
  OpenMissing();
}

// Runs when nothing is left at priPath_, either because the .pri was missing or because Open has
// just set it aside.
void ConfigDocument::OpenMissing() {
  std::string bytes;
  int readError = 0;
  if (ReadWholeFile(pubPath_, &bytes, &readError)) {
    std::string error;
    // The .pub's bytes are copied as they stand, before parsing, so the new .pri keeps its exact
    // layout until the first Save prints the tree.
    if (WriteFile(priPath_, bytes, &error)) {
      int errorId = 0, row = 0, col = 0;
      if (Parse(bytes, &errorId, &row, &col)) {
        if (Root() == nullptr) tree_->LinkEndChild(new TiXmlElement("DESC"));
        BuildIndex();
        return;
      }
      log_("SettingsStore: " + pubPath_ + " does not parse (XML error " + std::to_string(errorId) + " at line " +
           std::to_string(row) + " column " + std::to_string(col) + "); starting from an empty document");
      // The .pri holds the copied bytes at this point; the next successful Save replaces them with
      // this tree.
      NewEmptyTree();
      return;
    }
    log_("SettingsStore: cannot copy " + pubPath_ + " to " + priPath_ + ": " + error);
  } else if (readError != ENOENT) {
    log_("SettingsStore: " + pubPath_ + " cannot be read (" + std::strerror(readError) + ")");
  }
  // Reached when the .pub is missing, unreadable or could not be copied. A failed write is only
  // logged, and the empty document is served from memory.
  NewEmptyTree();
  std::string error;
  if (!WriteFile(priPath_, Print(), &error)) log_("SettingsStore: cannot create " + priPath_ + ": " + error);
}

// Rebuilds the index from the tree, keeping the first of equal ids at every level. ChildById also
// returns the first match, so an id leads to the same entry in both. A later field or section with
// a repeated id is left out whole, not merged.
void ConfigDocument::BuildIndex() {
  index_.clear();
  TiXmlElement* root = Root();
  if (root == nullptr) return;
  for (TiXmlElement* f = root->FirstChildElement("ConfigField"); f != nullptr; f = f->NextSiblingElement("ConfigField")) {
    Field field;
    field.name = Attr(f, "name");
    for (TiXmlElement* s = f->FirstChildElement("ConfigSection"); s != nullptr;
         s = s->NextSiblingElement("ConfigSection")) {
      Section section;
      section.name = Attr(s, "name");
      for (TiXmlElement* c = s->FirstChildElement("Config"); c != nullptr; c = c->NextSiblingElement("Config")) {
        ConfigValue v;
        v.id = Attr(c, "id");
        v.desc = Attr(c, "desc");
        v.type = TypeCode(Attr(c, "type"));
        const std::string value = Attr(c, "value");
        switch (v.type) {
          // Only the first byte counts: "Y" and "Yes" are true, while "y", "1" and an empty value
          // are false.
          case kTypeBool: v.integer = !value.empty() && value[0] == 'Y'; break;
          case kTypeInt:
          // The 64-bit integer holds the full unsigned range, so a DWORD of 4294967295 stays
          // positive.
          case kTypeDword: v.integer = LeadingInteger(value); break;
          case kTypeString: v.text = value; break;
          case kTypeTable:
            for (TiXmlElement* r = c->FirstChildElement("Row"); r != nullptr; r = r->NextSiblingElement("Row")) {
              ConfigRow row;
              for (TiXmlElement* col = r->FirstChildElement("Column"); col != nullptr;
                   col = col->NextSiblingElement("Column")) {
                const std::string type = Attr(col, "type");
                // A column of another type adds no cell, so those after it move left: INT,
                // UNKNOWN, STRING gives a row of two cells.
                if (type == "INT") AddIntCell(row, LeadingInteger(Attr(col, "value")));
                else if (type == "STRING") AddStringCell(row, Attr(col, "value"));
              }
              v.table.rows.push_back(std::move(row));
            }
            break;
          // A value of unknown type is still indexed, so FindValue returns an entry whose type is
          // kTypeNone, not null.
          default: break;
        }
        section.values.emplace(v.id, std::move(v));  // the first of equal ids stays
      }
      field.sections.emplace(Attr(s, "id"), std::move(section));
    }
    index_.emplace(Attr(f, "id"), std::move(field));
  }
}

// ---- saving ----------------------------------------------------------------------

std::string ConfigDocument::Print() const {
  TiXmlPrinter printer;
  printer.SetIndent("    ");
  printer.SetLineBreak("\r\n");
  tree_->Accept(&printer);
  return printer.Str();
}

bool ConfigDocument::WriteFile(const std::string& path, const std::string& bytes, std::string* error) const {
  return korvane::files::ReplaceFile(path, bytes, error);
}

// The index is never written, so an edit that changed only the index would be lost here; each
// setter therefore updates the element too.
bool ConfigDocument::Save() {
  if (!writable_) return false;
  std::string error;
  if (WriteFile(priPath_, Print(), &error)) return true;
  log_("SettingsStore: saving " + priPath_ + " failed: " + error);
  return false;
}

// ---- lookups -----------------------------------------------------------------------

TiXmlElement* ConfigDocument::Root() { return tree_ ? tree_->RootElement() : nullptr; }

namespace {
// A null parent gives null, which lets the Find functions below chain field, section and config
// without a check between them.
TiXmlElement* ChildById(TiXmlElement* parent, const char* name, const std::string& id) {
  if (parent == nullptr) return nullptr;
  for (TiXmlElement* e = parent->FirstChildElement(name); e != nullptr; e = e->NextSiblingElement(name)) {
    if (Attr(e, "id") == id) return e;
  }
  return nullptr;
}
}  // namespace

TiXmlElement* ConfigDocument::FindFieldElement(const std::string& field) { return ChildById(Root(), "ConfigField", field); }

TiXmlElement* ConfigDocument::FindSectionElement(const std::string& field, const std::string& section) {
  return ChildById(FindFieldElement(field), "ConfigSection", section);
}

TiXmlElement* ConfigDocument::FindConfigElement(const ConfigKey& key) {
  return ChildById(FindSectionElement(key.field, key.section), "Config", key.config);
}

// Searches the index with find, so asking for an absent key creates nothing. The pointer stays
// valid while other keys are added, as map nodes do not move, but not after Open clears the index.
const ConfigValue* ConfigDocument::FindValue(const ConfigKey& key) const {
  const auto f = index_.find(key.field);
  if (f == index_.end()) return nullptr;
  const auto s = f->second.sections.find(key.section);
  if (s == f->second.sections.end()) return nullptr;
  const auto c = s->second.values.find(key.config);
  return c == s->second.values.end() ? nullptr : &c->second;
}

// The cast is sound because this overload runs on a non-const document, whose index entries are
// not const.
ConfigValue* ConfigDocument::FindEntry(const ConfigKey& key) { return const_cast<ConfigValue*>(FindValue(key)); }

// Creates whatever levels are missing. A new entry has type kTypeNone until the caller fills it
// in.
ConfigValue& ConfigDocument::IndexEntry(const ConfigKey& key) {
  ConfigValue& v = index_[key.field].sections[key.section].values[key.config];
  v.id = key.config;
  return v;
}

// ---- edits -------------------------------------------------------------------------

TiXmlElement* ConfigDocument::EnsureSectionElement(const std::string& field, const std::string& section) {
  TiXmlElement* root = Root();
  if (root == nullptr) root = static_cast<TiXmlElement*>(tree_->LinkEndChild(new TiXmlElement("DESC")));
  TiXmlElement* f = FindFieldElement(field);
  if (f == nullptr) {
    f = static_cast<TiXmlElement*>(root->LinkEndChild(new TiXmlElement("ConfigField")));
    f->SetAttribute("id", field.c_str());
  }
  // The bare subscript is there for its effect: it inserts an empty field when the index has none.
  index_[field];
  TiXmlElement* s = ChildById(f, "ConfigSection", section);
  if (s == nullptr) {
    s = static_cast<TiXmlElement*>(f->LinkEndChild(new TiXmlElement("ConfigSection")));
    s->SetAttribute("id", section.c_str());
  }
  index_[field].sections[section];
  return s;
}

// Takes plain strings instead of a ConfigKey, so it must cut the ids itself to match later
// lookups.
void ConfigDocument::PrepareSection(const std::string& field, const std::string& section) {
  EnsureSectionElement(Cut(field), Cut(section));
}

// A new value becomes an INT, while an existing BOOL or DWORD keeps its type and anything else
// turns into an INT. Changes are in memory until Save, and the result is 0 on every path.
int ConfigDocument::SetInt(const ConfigKey& key, std::int32_t value) {
  TiXmlElement* section = EnsureSectionElement(key.field, key.section);
  TiXmlElement* config = FindConfigElement(key);
  ConfigValue* entry = FindEntry(key);
  if (config == nullptr) {
    config = static_cast<TiXmlElement*>(section->LinkEndChild(new TiXmlElement("Config")));
    config->SetAttribute("id", key.config.c_str());
    config->SetAttribute("type", "INT");
    config->SetAttribute("value", std::to_string(value).c_str());
    ConfigValue& v = IndexEntry(key);
    v = ConfigValue{kTypeInt, key.config, {}, value, {}, {}};
    return 0;
  }
  if (entry == nullptr) entry = &IndexEntry(key);  // an element the index skipped (a duplicate id)
  int type = entry->type;
  if (type == kTypeBool) {
    // A BOOL reads only a leading 'Y' as true: write what it reads back.
    config->SetAttribute("value", value != 0 ? "Y" : "N");
    entry->integer = value != 0;
    return 0;
  }
  // An entry just made for an unindexed element has type kTypeNone and takes this path too, so its
  // element is rewritten as an INT.
  if (type != kTypeInt && type != kTypeDword) {
    config->Clear();  // a Table's rows
    config->SetAttribute("type", "INT");
    type = kTypeInt;
  }
  config->SetAttribute("value", std::to_string(value).c_str());
  entry->type = type;
  entry->integer = value;
  // The unused members are emptied so that the entry matches what a reload would build from the
  // element.
  entry->text.clear();
  entry->table.rows.clear();
  return 0;
}

// Unlike SetInt it keeps no other type: a BOOL or INT set through here becomes a STRING.
void ConfigDocument::SetString(const ConfigKey& key, const std::string& text) {
  TiXmlElement* section = EnsureSectionElement(key.field, key.section);
  TiXmlElement* config = FindConfigElement(key);
  if (config == nullptr) {
    config = static_cast<TiXmlElement*>(section->LinkEndChild(new TiXmlElement("Config")));
    config->SetAttribute("id", key.config.c_str());
    config->SetAttribute("type", "STRING");
    config->SetAttribute("value", text.c_str());
    IndexEntry(key) = ConfigValue{kTypeString, key.config, {}, 0, text, {}};
    return;
  }
  ConfigValue* entry = FindEntry(key);
  if (entry == nullptr) entry = &IndexEntry(key);
  if (entry->type != kTypeString) {
    // Removes child elements only; the attributes, id and desc among them, stay.
    config->Clear();
    config->SetAttribute("type", "STRING");
    entry->type = kTypeString;
    entry->integer = 0;
    entry->table.rows.clear();
  }
  config->SetAttribute("value", text.c_str());
  entry->text = text;
}

// Appends to whatever the element holds, so SetTable clears the old rows first.
void ConfigDocument::WriteRows(TiXmlElement* config, const ConfigTable& table) {
  for (const ConfigRow& row : table.rows) {
    auto* r = static_cast<TiXmlElement*>(config->LinkEndChild(new TiXmlElement("Row")));
    for (const ConfigCell& cell : row) {
      auto* c = static_cast<TiXmlElement*>(r->LinkEndChild(new TiXmlElement("Column")));
      if (cell.kind == kCellInt) {
        char text[32];
        std::snprintf(text, sizeof text, "%" PRId64, cell.integer);
        c->SetAttribute("type", "INT");
        c->SetAttribute("value", text);
      } else if (cell.kind == kCellString) {
        c->SetAttribute("type", "STRING");
        c->SetAttribute("value", cell.text.c_str());
      } else {
        // The cell keeps its column in the file, but BuildIndex skips this type when the file is
        // read again.
        c->SetAttribute("type", "UNKNOWN");
        c->SetAttribute("value", "");
      }
    }
  }
}

int ConfigDocument::SetTable(const ConfigKey& key, const ConfigTable& table) {
  TiXmlElement* section = EnsureSectionElement(key.field, key.section);
  TiXmlElement* config = FindConfigElement(key);
  if (config == nullptr) {
    config = static_cast<TiXmlElement*>(section->LinkEndChild(new TiXmlElement("Config")));
    config->SetAttribute("id", key.config.c_str());
    config->SetAttribute("type", "Table");
  } else {
    // Old rows have to go before WriteRows, or the new table would be added below them.
    config->Clear();
    config->SetAttribute("type", "Table");
    // A table keeps its data in Row children, so the value left by an earlier INT or STRING is
    // dropped.
    config->RemoveAttribute("value");
  }
  WriteRows(config, table);
  // Serves new and existing entries alike. The desc is left alone, so a description read from the
  // file survives the change.
  ConfigValue& entry = IndexEntry(key);
  entry.type = kTypeTable;
  entry.integer = 0;
  entry.text.clear();
  entry.table = table;
  return 0;
}

}  // namespace settingsstore
