#include "SettingsStore.h"

#include "Texts.h"

namespace autoorder {

namespace {

struct GroupRow {
  unsigned title;
  std::vector<unsigned> items;
};

const GroupRow kGroupRows[] = {
    {701, {1350, 1352, 1360}},
    {311, {610, 611, 710, 1988, 1960, 1825}},
};

constexpr int kFirstSectionOfGroup[] = {0, 3};

}  // namespace

void SettingsStore::Init() {
  groups_.clear();
  for (const GroupRow& row : kGroupRows) {
    SettingsGroup group;
    group.title = GetLangText(row.title);
    for (unsigned text : row.items) group.items.push_back({GetLangText(text), int(group.items.size())});
    groups_.push_back(std::move(group));
  }
}

SettingsStore& TheSettingsStore() {
  static SettingsStore store;
  return store;
}

int SectionOfItem(int group, int index) {
  if (group < 0 || group >= int(sizeof(kGroupRows) / sizeof(kGroupRows[0]))) return -1;
  if (index < 0 || index >= int(kGroupRows[group].items.size())) return -1;
  return kFirstSectionOfGroup[group] + index;
}

}  // namespace autoorder
