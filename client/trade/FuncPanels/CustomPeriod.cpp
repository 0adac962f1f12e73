/*
 * Runs a modal editor for a short list of periods, each a unit kind and a count. AddPeriods fills
 * periods_ from the caller without reporting back, while Add and Remove refresh the rows, pass the
 * full list to onApply_ and then tell MacroKeys about the one entry that changed. A double click
 * ends the dialog and passes that entry to onSelect_. List rows and periods_ share their indexes,
 * so Refresh has to follow each change.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "MessageBox.h"
#include "QuoteDialogs.h"
#include "korvane/MacroKeysApi.h"
#include "korvane/PluginApi.h"
#include "platform/Codepage.h"

namespace funcpanels {

namespace {

constexpr int kPeriodWidth = 460, kPeriodHeight = 360;

struct Unit {
  int text;
  const wchar_t* fallback;
  char letter;  // of the macro key
};
// The index is the period's Kind, with days at 2 and hours at 3. Reordering the rows would change
// what existing entries mean and which macro key they get.
const Unit kUnits[4] = {{1341, L"seconds", 's'}, {1342, L"minutes", 'm'}, {1343, L"days", 'd'}, {1344, L"hours", 'h'}};

// Hours have to keep to kCustomPeriodHoursMax as well as the general limit. The Kind range matters
// beyond this check, since it is the index into kUnits.
bool Valid(const korvane::CustomPeriodEntry& p) {
  if (p.Kind < 0 || p.Kind > 3 || p.Count < 1 || p.Count > korvane::kCustomPeriodCountMax) return false;
  return p.Kind != 3 || p.Count <= korvane::kCustomPeriodHoursMax;
}

// MacroKeys when present: set by tests, else asked once through the loader.
korvane::IQuickData* Macros() {
  Context& ctx = Ctx();
  static bool asked = false;
  if (ctx.macros == nullptr && !asked && ctx.loader != nullptr) {
    // The flag is set before the call, so a failed creation is not tried again in this process.
    // While the loader is still null the one attempt is not used up.
    asked = true;
    ctx.macros = static_cast<korvane::IQuickData*>(
        ctx.loader->CreatePluginApi(korvane::kMacroKeysName, korvane::kMacroKeysVersion));
  }
  return ctx.macros;
}

// Copies at most size - 1 bytes into a cleared field, so the text is terminated and the rest is
// zero. size must be at least 1.
void CopyField(char* field, size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

// The kind-8 macro of a period: Key and ShownKey "5m", Name and Tag the
// count and the unit's name, in UTF-8.
korvane::TMacroRecord PeriodMacro(const korvane::CustomPeriodEntry& p) {
  korvane::TMacroRecord r{};
  // The key does not depend on the interface language and is built the same way for adding and
  // deleting, so DeleteMacro gets the key AddMacro got.
  const std::string key = PeriodKey(p);
  CopyField(r.Key, sizeof r.Key, key);
  CopyField(r.ShownKey, sizeof r.ShownKey, key);
  const std::string name = platform::FromWide(PeriodText(p), platform::kCodePageUtf8);
  CopyField(r.Name, sizeof r.Name, name);
  CopyField(r.Tag, sizeof r.Tag, name);
  r.Kind = korvane::kMacroCustomPeriod;
  return r;
}

// Added periods become macros, removed ones are deleted; without MacroKeys
// one line says so.
void TellMacros(const korvane::CustomPeriodEntry& p, bool added) {
  korvane::IQuickData* macros = Macros();
  if (macros == nullptr) {
    // The flag is static, so the line is logged once per process, however many periods or dialogs
    // follow.
    static bool logged = false;
    if (!logged) LogInfo("custom periods: MacroKeys is not available, periods get no macros");
    logged = true;
    return;
  }
  const korvane::TMacroRecord r = PeriodMacro(p);
  const bool done = added ? macros->AddMacro(&r) : macros->DeleteMacro(&r);
  if (!done) LogInfo("custom periods: MacroKeys did not %s the macro \"%s\"", added ? "add" : "delete", r.Key);
}

}  // namespace

// Kind 1 with Count 5 reads "5 minutes" with the fallback unit name. A Kind outside 0 to 3 gives
// empty text instead of reading past kUnits.
std::wstring PeriodText(const korvane::CustomPeriodEntry& p) {
  if (p.Kind < 0 || p.Kind > 3) return {};
  wchar_t text[64];
  const std::wstring unit = Text(kUnits[p.Kind].text, kUnits[p.Kind].fallback);
  std::swprintf(text, 64, L"%d %ls", int(p.Count), unit.c_str());
  return text;
}

// Kind 2 with Count 3 gives "3d"; the letter is fixed, unlike the translated unit in PeriodText.
std::string PeriodKey(const korvane::CustomPeriodEntry& p) {
  if (p.Kind < 0 || p.Kind > 3) return {};
  return std::to_string(p.Count) + kUnits[p.Kind].letter;
}

CustomPeriodDlg::CustomPeriodDlg(VLForm* owner) : DialogForm(owner, kPeriodWidth, kPeriodHeight) {
  DialogForm::SetTitle(Text(1340, L"Custom periods"));
  Box* body = Body();
  list_ = Place<RowView>(body, 16, 14, 200, kPeriodHeight - kTitleHeight - 1 - 28);
  list_->onClick = [this] {
    const auto rows = list_->Selected();
    remove_->SetEnabled(rows.empty() ? 0 : 1);
  };
  // Keys pressed while the list has the focus go on to the dialog's own key handling.
  list_->onKey = [this](unsigned vkey) { return OnKey(vkey); };
  list_->onDouble = [this] {
    const auto rows = list_->Selected();
    if (!rows.empty()) Pick(rows.front());
  };
  const float x = 232, w = kPeriodWidth - 2 - 16 - 232;
  PlaceLabel(body, x, 14, w, 22, Text(1345, L"Units"), true);
  count_ = Place<VCSpinEdit>(body, x, 38, w, 28);
  StyleField(count_);
  count_->SetLimitValue(1, korvane::kCustomPeriodCountMax);
  count_->SetValue(5);
  // seconds, minutes, hours, days in that order on the screen
  const int order[4] = {0, 1, 3, 2};
  for (int i = 0; i < 4; ++i) {
    const int kind = order[i];
    // i places the button and kind says where it is stored, so OnUnit can index units_ by Kind.
    // Days come at i = 3 and land in the right column of the second row, at x 339 and y 108.
    units_[kind] = PlaceButton(body, x + float(i % 2) * (w / 2 + 2), 74 + float(i / 2) * 34, w / 2 - 2, 28,
                               Text(kUnits[kind].text, kUnits[kind].fallback), false,
                               static_cast<VCOnMouse>(&CustomPeriodDlg::OnUnit));
    units_[kind]->SetSwitchBtn(1);
  }
  add_ = PlaceButton(body, x, 150, w, 28, Text(1346, L"Add"), true, static_cast<VCOnMouse>(&CustomPeriodDlg::OnAdd));
  remove_ = PlaceButton(body, x, 186, w, 28, Text(1347, L"Remove"), false,
                        static_cast<VCOnMouse>(&CustomPeriodDlg::OnRemove));
  PlaceLabel(body, x, 222, w, 60, Text(1348, L"Double-click a period to show it."), true);
  // Minutes are the starting unit. Both calls come last because OnUnit switches all four unit
  // buttons and Refresh sets the state of Add and Remove, so those controls must exist.
  OnUnit(units_[1], 0, 0, 0);
  Refresh();
}

void CustomPeriodDlg::SetTitle(const wchar_t* title) { DialogForm::SetTitle(Cut(title, 120)); }
void CustomPeriodDlg::SetId(int id) { id_ = id; }
int CustomPeriodDlg::GetId() { return id_; }
void CustomPeriodDlg::SetOnSelect(korvane::CustomPeriodSelectFn callback) { onSelect_ = callback; }
void CustomPeriodDlg::SetOnApply(korvane::CustomPeriodApplyFn callback) { onApply_ = callback; }

void CustomPeriodDlg::AddPeriods(const korvane::CustomPeriodEntry* periods, int count) {
  // Null or a negative count adds nothing, but the list is still refreshed.
  if (periods == nullptr || count < 0) count = 0;
  for (int i = 0; i < count; ++i) {
    // A refused entry is logged and skipped, so valid ones after it are still taken while there is
    // room.
    if (!Valid(periods[i]) || periods_.size() >= size_t(korvane::kCustomPeriodMax)) {
      LogInfo("custom periods: period {%d, %d} not taken", int(periods[i].Kind), int(periods[i].Count));
      continue;
    }
    periods_.push_back(periods[i]);
  }
  Refresh();
}

void CustomPeriodDlg::ShowModal() {
  if (!OnUiThread("ICustomPeriod::ShowModal") || Running()) return;
  PlaceCentred(nullptr);
  list_->SetFocus();
  RunModal();
  FreeLater();
}

void CustomPeriodDlg::Refresh() {
  list_->Clear();
  for (const auto& p : periods_) list_->Add(PeriodText(p));
  // The rebuilt list has no selection yet, so there is nothing for Remove to act on.
  remove_->SetEnabled(0);
  add_->SetEnabled(periods_.size() < size_t(korvane::kCustomPeriodMax) ? 1 : 0);
  Redraw();
}

void CustomPeriodDlg::Refuse(const std::wstring& text) {
  SharedMessageBox()->Show(this, text.c_str(), Title().c_str(), nullptr, korvane::kBoxOk, nullptr, 0);
}

// Checks the free place first, then the range, then duplicates, and shows the first reason that
// applies.
bool CustomPeriodDlg::Add(int kind, int count) {
  const korvane::CustomPeriodEntry p{kind, count};
  if (periods_.size() >= size_t(korvane::kCustomPeriodMax)) {
    Refuse(Text(1349, L"At most five custom periods can be kept."));
    return false;
  }
  if (!Valid(p)) {
    Refuse(kind == 3 ? Text(1350, L"A period in hours is 1 to 24 hours long.")
                     : Text(1351, L"A period is 1 to 1440 units long."));
    return false;
  }
  // Kind and Count are compared as they stand, not by length, so 60 minutes and 1 hour can both be
  // in the list.
  if (std::any_of(periods_.begin(), periods_.end(),
                  [&](const auto& q) { return q.Kind == p.Kind && q.Count == p.Count; })) {
    Refuse(Text(1352, L"This period is in the list already."));
    return false;
  }
  periods_.push_back(p);
  Refresh();
  // The new row is selected after Refresh, since refilling the list would drop an earlier
  // selection.
  list_->Select({int(periods_.size()) - 1});
  if (onApply_ != nullptr) onApply_(periods_.data(), int(periods_.size()));
  TellMacros(p, true);
  return true;
}

bool CustomPeriodDlg::Remove(int row) {
  if (row < 0 || size_t(row) >= periods_.size()) return false;
  // The copy is taken before erase, because TellMacros still needs the removed entry afterwards.
  const korvane::CustomPeriodEntry p = periods_[size_t(row)];
  periods_.erase(periods_.begin() + row);
  Refresh();
  if (onApply_ != nullptr) onApply_(periods_.data(), int(periods_.size()));
  TellMacros(p, false);
  return true;
}

void CustomPeriodDlg::Pick(int row) {
  if (row < 0 || size_t(row) >= periods_.size()) return;
  // onSelect_ gets the address of this local copy, which is valid only during the call; a callback
  // that needs the period later must copy it.
  const korvane::CustomPeriodEntry p = periods_[size_t(row)];
  EndModal(1);
  if (onSelect_ != nullptr) onSelect_(&p);
}

// The four buttons act as one choice. All are set again on each press, so pressing the active one
// leaves it on, and an unknown sender leaves unit_ as it was.
void CustomPeriodDlg::OnUnit(void* sender, unsigned short, int, int) {
  for (int kind = 0; kind < 4; ++kind)
    if (units_[kind] == sender) unit_ = kind;
  for (int kind = 0; kind < 4; ++kind) units_[kind]->SetSwitchOn(kind == unit_ ? 1 : 0);
  Redraw();
}

void CustomPeriodDlg::OnAdd(void*, unsigned short, int, int) {
  wchar_t text[16] = {};
  count_->GetText(text, 16);
  // Empty or non-numeric text reads as 0, which Add then refuses with a message.
  Add(unit_, int(std::wcstol(text, nullptr, 10)));
}

void CustomPeriodDlg::OnRemove(void*, unsigned short, int, int) {
  const auto rows = list_->Selected();
  if (!rows.empty()) Remove(rows.front());
}

}  // namespace funcpanels
