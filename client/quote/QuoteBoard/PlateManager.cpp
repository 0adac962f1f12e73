/*
 * Builds a two-level tree of plates once and answers lookups over it. LoadPlates adds the server's
 * plates first, then the self, spread, news and history plates, and loads rows when the tree
 * stands. AddPlate puts each new plate into plates_ or into its parent's SubPlates, which own it,
 * and files top-level plates in classes_ by class. classes_ holds plain pointers, so a plate
 * removed from plates_ would have to leave classes_ too. Contracts and spreads added later are
 * saved to the plate's row file at once.
 */
#include "PlateManager.h"

#include <algorithm>
#include <cstring>

#include "BoardContext.h"
#include "BoardLog.h"
#include "CheckedFormat.h"
#include "D2dPainter.h"
#include "QuoteSkin.h"
#include "Utf8Codec.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "platform/Codepage.h"

namespace quoteboard {
namespace common = korvane::common;
namespace {

// Empty until Instance() is first called. ResetForTest frees the old manager with its plates, so
// references and plate pointers taken before it are no longer valid.
std::unique_ptr<PlateManager>& Holder() {
  static std::unique_ptr<PlateManager> manager;
  return manager;
}

// Bounded because a fixed field filled to its last byte has no terminator.
std::string FieldText(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

bool Contains(const std::vector<std::wstring>& list, const std::wstring& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

std::string ContractText(const void* contract) {
  if (!contract) return {};
  const auto* entry = static_cast<const korvane::TContractEntry*>(contract);
  return FieldText(entry->ContractNo, sizeof(entry->ContractNo));
}

}  // namespace

// Takes the part after the second bar, up to a third: "ZCE|F|SR|401" gives "SR". With one bar it
// is the rest after it, so "ZCE|SR" also gives "SR"; a code without bars comes back whole.
std::string CommodityNumber(const std::string& code) {
  std::size_t first = code.find('|');
  if (first == std::string::npos) return code;
  std::size_t second = code.find('|', first + 1);
  if (second == std::string::npos) return code.substr(first + 1);
  std::string rest = code.substr(second + 1);
  std::size_t third = rest.find('|');
  return third == std::string::npos ? rest : rest.substr(0, third);
}

// The highest id let through, 126, stays below kMaxPlateColumns, so an accepted id can index an
// array of that size.
bool IsColumnField(int id) { return (id >= 0 && id <= 50) || (id >= 106 && id <= 115) || (id >= 120 && id <= 126); }

korvane::SelfPlateEntry MakeSelfEntry(const std::string& key, const std::wstring& name, bool visible, bool system) {
  korvane::SelfPlateEntry e{};
  CopyKey(e.PlateNo, sizeof(e.PlateNo), key);
  // Cut to 50 before and after the conversion, as characters outside the basic plane grow to two
  // units. The zeroed record supplies the terminator that EntryName expects in the 51st unit.
  const std::u16string wide = platform::WideToUtf16(name.substr(0, 50));
  std::memcpy(e.PlateName, wide.data(), std::min<std::size_t>(wide.size(), 50) * sizeof(char16_t));
  e.Visible = visible;
  e.IsSystem = system;
  return e;
}

std::string EntryKey(const korvane::SelfPlateEntry& e) { return FieldText(e.PlateNo, sizeof(e.PlateNo)); }

std::wstring EntryName(const korvane::SelfPlateEntry& e) {
  char16_t name[51];  // the record's field is not aligned for char16_t
  std::memcpy(name, e.PlateName, sizeof(name));
  name[50] = 0;
  return platform::Utf16ToWide(std::u16string_view(name));
}

PlateManager& PlateManager::Instance() {
  auto& holder = Holder();
  if (!holder) holder.reset(new PlateManager());
  return *holder;
}

void PlateManager::ResetForTest() { Holder().reset(new PlateManager()); }

std::string PlateManager::ConfigFile(const char* name) {
  return ProgramFolder() + "/config/QuoteFrames/QuoteFrames." + name;
}

void PlateManager::LoadPlates() {
  if (loaded_) return;
  // Set before the work and kept even when there is no client link, so a later call does not fetch
  // the server's plates. The context has to be complete before the first call.
  loaded_ = true;
  ReadDefaultColumns();
  LoadPlateClasses();
  LoadOuterPlateShow();
  LoadHideCommodity();
  if (korvane::IClientLink* link = Context().clientLink) {
    const korvane::TPlateEntry* records[256] = {};
    // A negative answer counts as none, and a larger one is held to the array's size.
    const int count = std::max(0, std::min(256, link->GetPlates(0, records, 256)));
    for (int i = 0; i < count; ++i) {
      if (!records[i]) continue;
      const korvane::TPlateInfo& info = records[i]->Info;
      const std::string key = FieldText(info.Key, sizeof(info.Key));
      const std::string parent = FieldText(info.ParentKey, sizeof(info.ParentKey));
      // Both built-in plates are added ahead of MAIN itself, so MAININDEX stands before MAIN under
      // their common parent. HOTSPOT gets no parent.
      if (key == "MAIN") {
        if (PlateInfo* hot = AddPlate("HOTSPOT", Text(505), "", false)) hot->LoadQuoteFields(true);
        if (PlateInfo* index = AddPlate("MAININDEX", Text(515), parent, false)) index->LoadQuoteFields(true);
      }
      std::wstring name = common::Utf8ToWideString(std::string_view(info.Name, strnlen(info.Name, sizeof(info.Name))));
      if (name.size() > 256) name.resize(256);
      if (PlateInfo* plate = AddPlate(key, name, parent, true)) {
        plate->IsSystem = true;
        plate->LoadQuoteFields(false);
      }
    }
  }
  // Needs the self plate from the server's records above, because the entries become its sub
  // plates.
  if (LoadSelfPlates()) BuildSelfSubPlates();
  if (PlateInfo* spread = AddPlate("SELFSPREAD", L"", "", false)) {
    spread->LoadQuoteFields(true);
    spread->LoadQuoteFields(false);
  }
  AddPlate("NEWS", L"NEWS", "", false);
  // The parent has to exist before the periods are added; otherwise AddPlate would make them
  // top-level plates.
  if (AddPlate("HISDATA", L"HISDATA", "", false)) {
    const std::pair<const char*, int> periods[] = {{"Tick", 455}, {"Min", 457}, {"Day", 458}};
    for (const auto& [key, text] : periods) {
      if (PlateInfo* sub = AddPlate(key, Text(text), "HISDATA", false)) {
        sub->LoadQuoteFields(true);
        sub->LoadQuoteFields(false);
      }
    }
  }
  // Runs once the self sub plates exist and before MeasurePlateNames, so that the widths belong to
  // the names finally shown.
  LoadSelfPlateNames();
  for (auto& plate : plates_) {
    plate->LoadRows();
    if (plate->IsOption) plate->LoadOptionTargets();
    for (auto& sub : plate->SubPlates) sub->LoadRows();
  }
  MeasurePlateNames();
  LoadContractNotes();
  for (const auto& [cls, list] : classes_) {
    std::string keys;
    for (const PlateInfo* p : list) keys += (keys.empty() ? "" : ",") + p->KeyText();
    Log("plate class %d: %s", cls, keys.c_str());
  }
}

// Returns the new plate, or null when a top-level plate already has the key. Keys are cut to the
// 20 characters that Key can hold before they are compared.
PlateInfo* PlateManager::AddPlate(const std::string& keyIn, const std::wstring& name, const std::string& parentKeyIn,
                                  bool fromServer) {
  const std::string key = keyIn.substr(0, 20);
  const std::string parentKey = parentKeyIn.substr(0, 20);
  PlateInfo* parent = nullptr;
  for (auto& p : plates_) {
    const std::string k = p->KeyText();
    // MAIN and MAININDEX may repeat, so a self plate can list them although they exist elsewhere.
    // Sub plates are not searched, neither for duplicates nor as parents, and a parent has to be
    // added before its children.
    if (k == key && k != "MAIN" && k != "MAININDEX") return nullptr;
    if (!parentKey.empty() && k == parentKey) parent = p.get();
  }
  auto plate = std::make_unique<PlateInfo>();
  CopyKey(plate->Key, sizeof(plate->Key), key);
  CopyName(plate->Name, 51, name);
  plate->Parent = parent;
  plate->IsOption = key == "OPTION";
  plate->IsSelfSpread = key == "SELFSPREAD";
  plate->IsNews = key == "NEWS";
  plate->IsHotSpot = key == "HOTSPOT";
  plate->IsHisData = parent ? parent->KeyText() == "HISDATA" : key == "HISDATA";
  if (fromServer && key.rfind("SELF", 0) == 0) {
    // SELF and SELF0 to SELF9 take their rows from the user's file, while SELFSPREAD is too long
    // to match. SELF1 to SELF5 also get a new name, with the digit filled in: SELF3 passes '3'.
    const bool oneDigit = key.size() == 5 && key[4] >= '0' && key[4] <= '9';
    if (key == "SELF" || oneDigit) plate->IsUserRows = true;
    if (oneDigit && key[4] >= '1' && key[4] <= '5') {
      // The language text is a format the user may edit: only %c is filled.
      CopyName(plate->Name, 51, common::FormatChecked(Text(478), {common::FormatArg(wchar_t(key[4]))}));
    }
  }
  // Taken before the move empties the unique_ptr. The plate itself stays where it is on the heap,
  // so the pointer remains valid when the owning vector grows.
  PlateInfo* result = plate.get();
  if (parent) {
    parent->SubPlates.push_back(std::move(plate));
  } else {
    plates_.push_back(std::move(plate));
    // The parent key matched no plate here, so it serves as a group name such as CHN or FOR.
    AssignPlateClass(result, parentKey);
  }
  return result;
}

// The plate's flags decide first, then the exchange lists in the order tested, and the foreign
// groups last. Group CHN is tested with the first list, so it makes a plate futures even if
// another list names its key.
void PlateManager::AssignPlateClass(PlateInfo* plate, const std::string& group) {
  if (!plate) return;
  int cls = 0;
  if (plate->IsUserRows) {
    cls = kClassSelf;
  } else if (plate->IsOption) {
    cls = kClassOption;
  } else if (plate->IsNews) {
    cls = kClassNews;
  } else if (plate->IsHisData) {
    cls = kClassHistory;
  } else if (plate->IsHotSpot) {
    // The hot-spot plate is built in and named by no exchange list; the
    // grids keep it in the futures group (the group whose frame view it
    // turns off), so it is filed there to be reachable from its tab.
    cls = kClassFutures;
  } else {
    const std::wstring key = platform::ToWide(plate->KeyText(), platform::kCodePageGbk);
    if (Contains(classExchanges_[kClassFutures], key) || group == "CHN")
      cls = kClassFutures;
    else if (Contains(classExchanges_[kClassOuter], key))
      cls = kClassOuter;
    else if (Contains(classExchanges_[kClassGold], key))
      cls = kClassGold;
    else if (Contains(classExchanges_[kClassForex], key))
      cls = kClassForex;
    else if (Contains(classExchanges_[kClassSecurity], key))
      cls = kClassSecurity;
    else if (group == "FOR" || group == "OTHERS" || group == "DELAYQUOTE")
      cls = kClassOuter;
  }
  // A plate without a class stays in plates_, where FindPlate finds it, but FindPlateClass does
  // not.
  if (cls == 0) return;
  // The hot-spot tab stays last in its group, after the exchanges' plates
  // that the server lists later.
  std::vector<PlateInfo*>& list = classes_[cls];
  if (!plate->IsHotSpot && !list.empty() && list.back()->IsHotSpot) {
    list.insert(list.end() - 1, plate);
  } else {
    list.push_back(plate);
  }
}

// Searches top-level plates, not sub plates. The key is cut as in AddPlate, so an overlong one
// still matches.
PlateInfo* PlateManager::FindPlate(const std::string& key) const {
  const std::string k = key.substr(0, 20);
  for (const auto& p : plates_)
    if (p->KeyText() == k) return p.get();
  return nullptr;
}

PlateInfo* PlateManager::FindSelfSpreadPlate() const { return FindPlate("SELFSPREAD"); }

bool PlateManager::GetSpreadInfo(const char* text, korvane::TSpreadDefEntry* out) const {
  korvane::IClientLink* link = Context().clientLink;
  if (!link || !out || !text || !*text) return false;
  const std::string key(text, strnlen(text, 100));
  korvane::TSpreadDefEntry found{};
  // The record is accepted when exactly one comes back and its code equals the whole text. Until
  // then *out is left untouched.
  if (link->GetSpreadDefs(key.c_str(), &found, 1, false, 'S') != 1) return false;
  if (FieldText(found.Code, sizeof(found.Code)) != key) return false;
  *out = found;
  return true;
}

// A plate with sub plates matches by their keys; its own key and the commodity are then not looked
// at. A plate without them matches by its own key and, if a commodity is given, by the first rows
// of its commodity tabs, which must have been built. The first match in class order wins.
bool PlateManager::FindPlateClass(int* outClass, const std::string& key, const char* commodity) const {
  for (const auto& [cls, list] : classes_) {
    for (const PlateInfo* plate : list) {
      bool match = false;
      if (plate->SubPlates.empty()) {
        if (plate->KeyText() == key) {
          if (!commodity) {
            match = true;
          } else {
            for (int g = 0; g < plate->CommodityTabCount && !match; ++g) {
              const PlateRow* row = plate->CommodityTabs[g].FirstRow;
              // IsSpread has to be tested first, because a spread row keeps its code text in the
              // bytes of Contract.
              if (row && !row->IsSpread &&
                  CommodityNumber(ContractText(row->Contract)) == CommodityNumber(commodity))
                match = true;
            }
          }
        }
      } else {
        for (const auto& sub : plate->SubPlates) match = match || sub->KeyText() == key;
      }
      if (match) {
        if (outClass) *outClass = cls;
        return true;
      }
    }
  }
  return false;
}

// The same contract is recognised by its record's address, and a repeated one is ignored without
// writing the row file.
void PlateManager::AddPlateContract(PlateInfo* plate, const void* contract) {
  if (!plate || !contract) return;
  for (const PlateRow& r : plate->Rows)
    if (!r.IsSpread && r.Contract == contract) return;
  PlateRow row{};
  row.Contract = contract;
  row.Index = plate->Rows.size();
  plate->Rows.push_back(row);
  plate->SaveRows();
}

void PlateManager::AddSpreadToPlate(PlateInfo* plate, const std::string& code) {
  if (!plate) return;
  for (const PlateRow& r : plate->Rows)
    if (r.IsSpread && FieldText(r.SpreadCode, sizeof(r.SpreadCode)) == code) return;
  PlateRow row{};
  CopyKey(row.SpreadCode, sizeof(row.SpreadCode), code);
  row.IsSpread = 1;
  row.Index = plate->Rows.size();
  plate->Rows.push_back(row);
  plate->SaveRows();
}

bool PlateManager::PlateHasContract(const PlateInfo* plate, const std::string& text) const {
  if (!plate) return false;
  for (const PlateRow& r : plate->Rows)
    if (!r.IsSpread && ContractText(r.Contract) == text) return true;
  return false;
}

// Replaces the user-row sub plates of the first self plate with one for each visible entry. The
// old ones are freed, so pointers to them must not be kept. Rows are not loaded here: LoadPlates
// does that later, and ReloadSelfRows can do it afterwards.
void PlateManager::BuildSelfSubPlates() {
  auto found = classes_.find(kClassSelf);
  if (found == classes_.end() || found->second.empty()) return;
  PlateInfo* self = found->second.front();
  bool hasSystem = false;
  if (!selfPlates_.empty()) {
    auto& subs = self->SubPlates;
    subs.erase(std::remove_if(subs.begin(), subs.end(), [](const auto& s) { return s->IsUserRows; }), subs.end());
    for (const korvane::SelfPlateEntry& e : selfPlates_) {
      const std::string key = EntryKey(e);
      // Tested before Visible, so a hidden MAIN or MAININDEX entry also counts, and one of the two
      // is enough to keep the defaults out.
      if (key == "MAIN" || key == "MAININDEX") hasSystem = true;
      if (!e.Visible) continue;
      if (PlateInfo* sub = AddPlate(key, EntryName(e), self->KeyText(), false)) {
        sub->IsSystem = e.IsSystem;
        sub->IsUserRows = true;
        sub->LoadQuoteFields(false);
        D2D_SIZE_F size{};
        MeasureText(sub->Name, QuoteSkinConfig::Instance().Format(3), size);
        sub->NameWidth = size.width;
      }
    }
    if (hasSystem) return;
  }
  // Each goes to the front, so the list then starts with MAININDEX, MAIN. Both are hidden and get
  // no sub plate until they are made visible and the sub plates are built again.
  selfPlates_.insert(selfPlates_.begin(), MakeSelfEntry("MAIN", Text(516), false, true));
  selfPlates_.insert(selfPlates_.begin(), MakeSelfEntry("MAININDEX", Text(515), false, true));
}

void PlateManager::ReloadSelfRows() {
  for (auto& plate : plates_) {
    if (!plate->IsUserRows) continue;
    plate->LoadRows();
    for (auto& sub : plate->SubPlates) sub->LoadRows();
  }
}

void PlateManager::MeasurePlateNames() {
  platform::gfx::TextFormat* format = QuoteSkinConfig::Instance().Format(3);
  auto measure = [format](PlateInfo& plate) {
    D2D_SIZE_F size{};
    MeasureText(plate.Name, format, size);
    plate.NameWidth = size.width;
  };
  for (auto& plate : plates_) {
    measure(*plate);
    for (auto& sub : plate->SubPlates) measure(*sub);
    // Commodity-group texts are measured by the quote grids with their rows.
  }
}

// NameWidth is not updated here, so the names have to be measured again afterwards, as LoadPlates
// does. Plates missing from the map keep their names.
void PlateManager::ApplySelfPlateNames(const std::map<std::string, std::wstring>& names) {
  auto found = classes_.find(kClassSelf);
  if (found == classes_.end()) return;
  for (PlateInfo* plate : found->second) {
    for (auto& sub : plate->SubPlates) {
      if (!sub->IsUserRows) continue;
      auto name = names.find(sub->KeyText());
      if (name != names.end()) CopyName(sub->Name, 51, name->second);
    }
  }
}

}  // namespace quoteboard
