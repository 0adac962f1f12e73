// config/QuantDesk.Config.pri beside the client program: one JSON object
// (the panel's layout keys and the strategy keys), written compactly with
// keys in byte order and no byte-order mark, replaced whole (temporary
// file, fsync, rename). The one reader and writer of that file.
#pragma once
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace quantdesk {

class ConfigFile {
 public:
  enum class Loaded { Read, Missing, Broken };

  explicit ConfigFile(std::string installFolder);
  const std::string& Path() const { return path_; }

  // The document into `doc` (an empty object unless Read). A file that does
  // not hold a JSON object is set aside as QuantDesk.Config.pri.broken-<time>
  // and logged.
  Loaded Load(nlohmann::json& doc) const;
  // False (logged) when the file could not be replaced; the old one stays.
  bool Save(const nlohmann::json& doc) const;
  // The compact text Save writes.
  static std::string Serialise(const nlohmann::json& doc);

#ifdef QUANTDESK_TEST_HOOKS
  // Called after the temporary file is written and synced, before the rename.
  static void SetBeforeRenameHook(std::function<void()> hook);
#endif

 private:
  std::string path_;
};

}  // namespace quantdesk
