/*
 * Reads and writes values in one profile section, taking the path from the shared context on each
 * call, so a path set later takes effect at once.
 */
#include "Settings.h"

#include <filesystem>

#include "Panels.h"
#include "platform/Profile.h"

namespace funcpanels {

namespace {
constexpr const char* kSection = "FuncPanels";

// False only without a path. A folder that cannot be created is not reported here; the write that
// follows then fails and is logged.
bool Ready() {
  const std::string& path = Ctx().settingsPath;
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return true;
}
}  // namespace

int ReadSetting(const char* key, int defaultValue) {
  if (Ctx().settingsPath.empty()) return defaultValue;
  return platform::ProfileGetInt(Ctx().settingsPath, kSection, key, defaultValue);
}

std::string ReadSettingText(const char* key) {
  if (Ctx().settingsPath.empty()) return {};
  return platform::ProfileGetString(Ctx().settingsPath, kSection, key, "");
}

// Integers are stored as decimal text.
void WriteSetting(const char* key, int value) { WriteSettingText(key, std::to_string(value)); }

void WriteSettingText(const char* key, const std::string& value) {
  if (!Ready()) return;
  if (!platform::ProfileWriteString(Ctx().settingsPath, kSection, key, value.c_str()))
    LogError("settings could not be written to %s", Ctx().settingsPath.c_str());
}

}  // namespace funcpanels
