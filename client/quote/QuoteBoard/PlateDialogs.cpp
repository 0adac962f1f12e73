/*
 * Fills four kinds of plate popup and writes the user's answer back to the plate manager. Each
 * constructor creates a popup, gives it a list of entries and registers a static callback with the
 * object's own pointer; Show runs the popup, and the callback stores and saves what it hands back.
 * The object must therefore live until its popup has closed. When no popup could be created,
 * popup_ is null and Show does nothing.
 */
#include "PlateDialogs.h"

#include <algorithm>
#include <cstring>

#include "BoardContext.h"
#include "PlateManager.h"
#include "Utf8Codec.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "platform/FieldText.h"

namespace quoteboard {
namespace {

// Null when the panel service is absent or creates nothing, which every constructor tests; without
// a main shell the popup gets a null parent. Modes used here: 0 outer plates, 1 self plate editor,
// 2 choice of a self plate, 3 hidden commodities.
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
  // The count travels as one byte: without the limit, 256 entries would be passed as 0.
  popup->SetEntries(entries.data(), static_cast<std::uint8_t>(std::min<std::size_t>(entries.size(), 255)));
}

std::vector<korvane::SelfPlateEntry> HandedBack(korvane::ICustomPlate* popup) {
  std::vector<korvane::SelfPlateEntry> back(255);
  // A negative count becomes an empty list, and a larger one is held to the buffer's size.
  const int n = std::clamp(popup->GetEntries(back.data(), 255), 0, 255);
  back.resize(static_cast<std::size_t>(n));
  return back;
}


std::string ContractCode(const void* contract) {
  if (!contract) return {};
  const auto* entry = static_cast<const korvane::TContractEntry*>(contract);
  return platform::FieldText(entry->ContractNo, sizeof(entry->ContractNo));
}

// Looks up with find, so asking does not add an empty class to the map.
PlateInfo* SelfPlate() {
  auto& classes = PlateManager::Instance().classes();
  auto found = classes.find(kClassSelf);
  return found == classes.end() || found->second.empty() ? nullptr : found->second.front();
}

bool IsMainKey(const std::string& key) { return key == "MAIN" || key == "MAININDEX"; }

bool SameCommodity(const std::string& a, const std::string& b) { return CommodityNumber(a) == CommodityNumber(b); }

}  // namespace

// A spread row matches only a spread with the same code. Contract rows match on the same pointer
// or, for separate entries, on equal contract numbers; two rows without a contract count as equal.
bool SameRow(const PlateRow& a, const PlateRow& b) {
  if (a.IsSpread || b.IsSpread)
    return a.IsSpread && b.IsSpread && platform::FieldText(a.SpreadCode, sizeof(a.SpreadCode)) == platform::FieldText(b.SpreadCode, sizeof(b.SpreadCode));
  return a.Contract == b.Contract || (a.Contract && b.Contract && ContractCode(a.Contract) == ContractCode(b.Contract));
}

// ---- Outer plates and hidden commodities -----------------------------------

HideCommodityDlg::HideCommodityDlg() {
  popup_ = MakePopup(0, Text(kOuterPlateTitle));
  if (!popup_) return;
  PlateManager& m = PlateManager::Instance();
  std::vector<korvane::SelfPlateEntry> entries;
  auto listed = [&](const std::string& key) {
    return std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return EntryKey(e) == key; });
  };
  // Chosen plates come first in their saved order, then the class's others. Those others are
  // marked visible only when nothing was saved, because an empty list means the whole class is
  // shown.
  for (const std::string& key : m.outerPlates())
    if (PlateInfo* p = m.FindPlate(key)) entries.push_back(MakeSelfEntry(p->KeyText(), p->Name, true, p->IsSystem));
  for (PlateInfo* p : m.classes()[kClassOuter])
    if (!listed(p->KeyText())) entries.push_back(MakeSelfEntry(p->KeyText(), p->Name, m.outerPlates().empty(), p->IsSystem));
  SetEntries(popup_, entries);
  popup_->SetCallback(OnOuterClosed, this);
}

HideCommodityDlg::HideCommodityDlg(const std::string& key,
                                   const std::vector<const korvane::TCommodityEntry*>& commodities)
    : key_(key) {
  popup_ = MakePopup(3, Text(kOuterPlateTitle));
  if (!popup_) return;
  const auto& hidden = PlateManager::Instance().hiddenCommodities();
  const auto list = hidden.find(key);
  std::vector<korvane::SelfPlateEntry> entries;
  for (const korvane::TCommodityEntry* c : commodities) {
    if (!c) continue;
    const std::string code = platform::FieldText(c->Core.CommodityNo, sizeof(c->Core.CommodityNo));
    const std::wstring name =
        korvane::common::Utf8ToWideString(std::string_view(c->Core.Name, strnlen(c->Core.Name, sizeof(c->Core.Name))));
    const bool isHidden = list != hidden.end() && std::any_of(list->second.begin(), list->second.end(),
                                                             [&](const std::string& h) { return SameCommodity(h, code); });
    // The full code is compared with the hidden list above; only the entry's copy is cut to 20
    // characters, and its name to 50.
    entries.push_back(MakeSelfEntry(code.substr(0, 20), name.substr(0, 50), !isHidden, false));
  }
  SetEntries(popup_, entries);
  popup_->SetCallback(OnHiddenClosed, this);
}

void HideCommodityDlg::Show() {
  if (popup_) popup_->ShowModal();
}

void HideCommodityDlg::OnOuterClosed(void* data, korvane::ICustomPlate* popup) {
  if (!data || !popup) return;
  PlateManager& m = PlateManager::Instance();
  // An empty answer leaves the list empty, which the plate bar reads as the whole class.
  m.outerPlates().clear();
  for (const korvane::SelfPlateEntry& e : HandedBack(popup)) m.outerPlates().push_back(EntryKey(e));
  m.SaveOuterPlateShow();
}

void HideCommodityDlg::OnHiddenClosed(void* data, korvane::ICustomPlate* popup) {
  auto* self = static_cast<HideCommodityDlg*>(data);
  if (!self || !popup || self->key_.empty()) return;
  PlateManager& m = PlateManager::Instance();
  auto& hidden = m.hiddenCommodities();
  for (const korvane::SelfPlateEntry& e : HandedBack(popup)) {
    const std::string code = EntryKey(e);
    // Looked up afresh for each entry, since the push_back below may have just created the list.
    // Only changes are applied: with A hidden, an answer of A visible and B not visible removes A
    // and adds B, while hidden commodities absent from the answer stay hidden.
    auto list = hidden.find(self->key_);
    const bool wasHidden = list != hidden.end() && std::any_of(list->second.begin(), list->second.end(),
                                                              [&](const std::string& h) { return SameCommodity(h, code); });
    if (wasHidden && e.Visible) {
      auto& texts = list->second;
      texts.erase(std::remove_if(texts.begin(), texts.end(), [&](const std::string& h) { return SameCommodity(h, code); }),
                  texts.end());
    } else if (!wasHidden && !e.Visible) {
      hidden[self->key_].push_back(code);
    }
  }
  m.SaveHideCommodity();
}

// ---- Self plates ---------------------------------------------------------------

SelfPlatePickDlg::SelfPlatePickDlg() {
  popup_ = MakePopup(1, Text(kSelfPlateEditorTitle));
  if (!popup_) return;
  PlateManager& m = PlateManager::Instance();
  std::vector<korvane::SelfPlateEntry> entries = m.selfPlates();
  if (entries.empty()) {
    PlateInfo* self = SelfPlate();
    if (!self) return;  // no entries and no callback
    bool system = false;
    for (auto& sub : self->SubPlates) {
      system = system || sub->IsMainPlate();
      entries.push_back(MakeSelfEntry(sub->KeyText(), sub->Name, true, sub->IsSystem));
    }
    // Two inserts at the front leave MAININDEX first and MAIN second, both not visible, ahead of
    // the sub-plates.
    if (!system) {
      entries.insert(entries.begin(), MakeSelfEntry("MAIN", Text(516), false, true));
      entries.insert(entries.begin(), MakeSelfEntry("MAININDEX", Text(515), false, true));
    }
  }
  SetEntries(popup_, entries);
  popup_->SetCallback(OnEditorClosed, this);
}

SelfPlatePickDlg::SelfPlatePickDlg(PlateInfo* source) : source_(source) {
  popup_ = MakePopup(2, Text(kSelfPlatePickTitle));
  if (!popup_) return;
  const std::string sourceKey = source ? source->KeyText() : std::string();
  // The source plate itself and the two main-contract plates are no targets for copied rows, so
  // they are left out.
  auto offered = [&](const std::string& key) { return key != sourceKey && !IsMainKey(key); };
  std::vector<korvane::SelfPlateEntry> entries;
  PlateManager& m = PlateManager::Instance();
  if (!m.selfPlates().empty()) {
    for (const korvane::SelfPlateEntry& e : m.selfPlates())
      if (offered(EntryKey(e))) entries.push_back(e);
  } else {
    PlateInfo* self = SelfPlate();
    if (!self) return;  // no entries and no callback
    for (auto& sub : self->SubPlates)
      if (offered(sub->KeyText())) entries.push_back(MakeSelfEntry(sub->KeyText(), sub->Name, true, sub->IsSystem));
  }
  SetEntries(popup_, entries);
  popup_->SetCallback(OnPickClosed, this);
}

void SelfPlatePickDlg::Show() {
  if (popup_) popup_->ShowModal();
}

void SelfPlatePickDlg::OnEditorClosed(void* data, korvane::ICustomPlate* popup) {
  if (!data || !popup) return;
  PlateManager& m = PlateManager::Instance();
  // The new list must be in place before the sub-plates are rebuilt and the result is saved.
  m.selfPlates() = HandedBack(popup);
  m.BuildSelfSubPlates();
  m.SaveSelfPlates();
  m.SaveSelfPlateNames();
}

void SelfPlatePickDlg::OnPickClosed(void* data, korvane::ICustomPlate* popup) {
  auto* self = static_cast<SelfPlatePickDlg*>(data);
  if (!self || !popup || !self->source_) return;
  korvane::SelfPlateEntry picked{};
  if (!popup->GetPicked(&picked)) return;
  PlateInfo* selfPlate = SelfPlate();
  if (!selfPlate) return;
  const std::string key = EntryKey(picked);
  PlateInfo* target = nullptr;
  // The popup returns an entry, not a plate, so the target is found by key; a key that no longer
  // exists ends the copy.
  for (auto& sub : selfPlate->SubPlates)
    if (sub->KeyText() == key) target = sub.get();
  if (!target) return;
  for (const PlateRow& row : self->source_->Rows) {
    // Tested against the growing target, so repeats in the source are dropped too: source A, B, B
    // into target A gives A, B.
    const bool held = std::any_of(target->Rows.begin(), target->Rows.end(), [&](const PlateRow& r) { return SameRow(r, row); });
    if (!held) target->Rows.push_back(row);
  }
  target->SaveRows();
}

}  // namespace quoteboard
