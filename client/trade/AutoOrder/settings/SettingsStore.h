// The trading settings' registry: the navigation column's two groups and
// their items, each item naming one section of the general settings page.
// One instance lives with the plug-in's static objects; the start-up fills
// it once, in the language of that moment. UI thread.
#pragma once
#include <string>
#include <vector>

namespace autoorder {

struct SettingsPageEntry {
  std::wstring title;
  int index = 0;
};

struct SettingsGroup {
  std::wstring title;
  std::vector<SettingsPageEntry> items;
};

class SettingsStore {
 public:
  SettingsStore() = default;
  // The two groups with their items' titles from the language texts; a
  // second call starts the list again.
  void Init();
  const std::vector<SettingsGroup>& GetGroups() const { return groups_; }

 private:
  std::vector<SettingsGroup> groups_;
};

// The plug-in's one registry.
SettingsStore& TheSettingsStore();

// The page section an item shows: its index in group 0, 3 + its index in
// group 1; -1 for any other pair.
int SectionOfItem(int group, int index);

}  // namespace autoorder
