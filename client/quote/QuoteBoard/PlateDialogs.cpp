#include "PlateDialogs.h"

#include <algorithm>

#include "BoardContext.h"
#include "PlateManager.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"

namespace quoteboard {
namespace {

korvane::ICustomPlate* MakePopup(int mode, const wchar_t* title) {
  korvane::IFuncFactory* panels = Context().funcPanels;
  korvane::IMainShellApi* shell = Context().mainShell;
  if (!panels) return nullptr;
  korvane::ICustomPlate* popup = panels->CreateCustomPlate(shell ? shell->GetMainForm() : nullptr);
  if (!popup) return nullptr;
  popup->SetTitle(title);
  popup->SetMode(mode);
  return popup;
}

void SetEntries(korvane::ICustomPlate* popup, const std::vector<korvane::SelfPlateEntry>& entries) {
  popup->SetEntries(entries.data(), static_cast<std::uint8_t>(std::min<std::size_t>(entries.size(), 255)));
}

std::vector<korvane::SelfPlateEntry> HandedBack(korvane::ICustomPlate* popup) {
  std::vector<korvane::SelfPlateEntry> back(255);
  const int n = std::clamp(popup->GetEntries(back.data(), 255), 0, 255);
  back.resize(static_cast<std::size_t>(n));
  return back;
}

void OnOuterClosed(void*, korvane::ICustomPlate* popup) {
  if (!popup) return;
  PlateManager& m = PlateManager::Instance();
  m.outerPlates().clear();
  for (const korvane::SelfPlateEntry& e : HandedBack(popup)) m.outerPlates().push_back(EntryKey(e));
  m.SaveOuterPlateShow();
}

void OnSelfClosed(void*, korvane::ICustomPlate* popup) {
  if (!popup) return;
  PlateManager& m = PlateManager::Instance();
  m.selfPlates() = HandedBack(popup);
  m.BuildSelfSubPlates();
  m.SaveSelfPlates();
  m.SaveSelfPlateNames();
}

}  // namespace

void RunOuterPlatePopup() {
  korvane::ICustomPlate* popup = MakePopup(0, Text(kOuterPlateTitle));
  if (!popup) return;
  PlateManager& m = PlateManager::Instance();
  std::vector<korvane::SelfPlateEntry> entries;
  auto listed = [&](const std::string& key) {
    return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return EntryKey(e) == key; });
  };
  for (const std::string& key : m.outerPlates())
    if (PlateInfo* p = m.FindPlate(key)) entries.push_back(MakeSelfEntry(p->KeyText(), p->Name, true, p->IsSystem));
  for (PlateInfo* p : m.classes()[kClassOuter])
    if (!listed(p->KeyText())) entries.push_back(MakeSelfEntry(p->KeyText(), p->Name, m.outerPlates().empty(), p->IsSystem));
  SetEntries(popup, entries);
  popup->SetCallback(OnOuterClosed, nullptr);
  popup->ShowModal();
}

void RunSelfPlateEditor() {
  korvane::ICustomPlate* popup = MakePopup(1, Text(5));
  if (!popup) return;
  PlateManager& m = PlateManager::Instance();
  std::vector<korvane::SelfPlateEntry> entries = m.selfPlates();
  if (entries.empty()) {
    auto& selfClass = m.classes()[kClassSelf];
    if (selfClass.empty()) {
      popup->ShowModal();  // no entries and no callback
      return;
    }
    bool system = false;
    for (auto& sub : selfClass.front()->SubPlates) {
      system = system || sub->IsMainPlate();
      entries.push_back(MakeSelfEntry(sub->KeyText(), sub->Name, true, sub->IsSystem));
    }
    if (!system) {
      entries.insert(entries.begin(), MakeSelfEntry("MAIN", Text(516), false, true));
      entries.insert(entries.begin(), MakeSelfEntry("MAININDEX", Text(515), false, true));
    }
  }
  SetEntries(popup, entries);
  popup->SetCallback(OnSelfClosed, nullptr);
  popup->ShowModal();
}

}  // namespace quoteboard
