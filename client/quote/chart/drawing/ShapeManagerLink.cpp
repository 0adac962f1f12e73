/*
 * Connects the shape-manager window to the chart it was opened from. Open binds the chart and
 * registers OnEvent, Fill turns the stored drawings into rows, and a button press comes back
 * through OnEvent to Act, which works on the bound chart. Between the two directions the key text
 * is the only link: Rows writes it whole into the record, and Act reads it back to find the
 * drawings or the contract. Forget cuts the chart off, after which Act refuses every event.
 */
#include "ShapeManagerLink.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "BoardContext.h"
#include "ChartSkin.h"
#include "ContractText.h"
#include "GridUtils.h"
#include "KLineControl.h"
#include "Utf16Field.h"
#include "korvane/MainShellApi.h"

namespace quoteboard {
namespace {

constexpr std::size_t kKindSlots = 15;
constexpr std::size_t kContractMax = 100;

}  // namespace

// Results are written as far as the separators reach. "abc_15_M_K" gives abc, 15, M and K;
// "abc_15" gives only the contract, because the value is read only once a second '_' closes it.
// Callers therefore set their defaults first.
void ParseShapeKey(const std::string& key, std::string& contract, int& periodValue, char& periodKind,
                   char& chartKind) {
  const std::size_t first = key.find('_');
  if (first == std::string::npos) return;
  contract = key.substr(0, std::min(first, kContractMax));
  const std::size_t second = key.find('_', first + 1);
  if (second == std::string::npos) return;
  const std::string value = key.substr(first + 1, second - first - 1);
  // strtol reads leading blanks and a sign and stops at the first other
  // character; a value out of the int range is held at its ends.
  const long parsed = std::strtol(value.c_str(), nullptr, 10);
  // Where long is 32 bits wide neither comparison can hold, and strtol itself has already stopped
  // at the ends of the range.
  periodValue = parsed > INT32_MAX ? INT32_MAX : parsed < INT32_MIN ? INT32_MIN : static_cast<int>(parsed);
  const std::size_t third = key.find('_', second + 1);
  if (third == std::string::npos) return;
  if (third > second + 1) periodKind = key[second + 1];
  if (third + 1 < key.size()) chartKind = key[third + 1];
}

ShapeManagerLink& ShapeManagerLink::Instance() {
  static ShapeManagerLink link;
  return link;
}

// The chart is bound before the early returns, so the link points at the new chart even when no
// window can be made.
void ShapeManagerLink::Open(KLineControl* control) {
  control_ = control;
  korvane::IFuncFactory* panels = Context().funcPanels;
  if (!panels) return;
  korvane::IMainShellApi* shell = Context().mainShell;
  dialog_ = panels->CreateShapeManager(shell ? shell->GetMainForm() : nullptr);
  if (!dialog_) return;
  dialog_->SetCallback(this, &ShapeManagerLink::OnEvent);
  dialog_->Show();
}

std::vector<korvane::ShapeKeyEntry> ShapeManagerLink::Rows(const KeyShapeMap& store) {
  std::vector<korvane::ShapeKeyEntry> rows;
  for (const auto& [key, shapes] : store) {
    // A key the row cannot hold whole is left out.
    if (key.size() > 200) continue;
    korvane::ShapeKeyEntry entry;
    // Zeroing the record also ends Key with a null: a key of the full 200 bytes leaves the last of
    // the 201 bytes that Act reads back at zero.
    std::memset(static_cast<void*>(&entry), 0, sizeof entry);
    std::memcpy(entry.Key, key.data(), key.size());
    std::string contract;
    int value = 1;
    char periodKind = 'M', chartKind = 'K';
    ParseShapeKey(key, contract, value, periodKind, chartKind);
    wchar_t code[101] = {};
    if (contract.empty() || !GetContractCodeW(contract.c_str(), code)) continue;
    ToUtf16Field(code, entry.ContractCode, 101);
    int id = GetPeriodId(periodKind, static_cast<unsigned>(value), true);
    // The chart kind outranks the period: D and T replace whatever id the period gave. Ids 198 to
    // 201 have the value formatted into their text, ids from 202 up are fixed texts, and a lower
    // id leaves the name empty.
    if (chartKind == 'D') id = 202;
    if (chartKind == 'T') id = 203;
    std::wstring period;
    if (id >= 198 && id <= 201) {
      period = FormatLangText(id, {value}).substr(0, 20);
    } else if (id >= 202) {
      const wchar_t* text = Text(id);
      period = text ? text : L"";
    }
    ToUtf16Field(period, entry.PeriodName, 101);
    std::int32_t kinds[kKindSlots];
    std::fill(std::begin(kinds), std::end(kinds), -1);
    std::size_t used = 0;
    // Only the first 15 shapes are looked at, and an erased one uses up a place in that scan but
    // no slot. Types 2, 7 (erased) and 0 give 2, 0 and then -1 in the other 13 slots.
    for (std::size_t i = 0; i < shapes.size() && i < kKindSlots; ++i)
      if (shapes[i] && !shapes[i]->Deleted) kinds[used++] = shapes[i]->Type;
    if (used == 0) continue;
    std::memcpy(entry.Kinds, kinds, sizeof kinds);
    rows.push_back(entry);
  }
  return rows;
}

void ShapeManagerLink::Fill(const KeyShapeMap& store) {
  if (!dialog_) return;
  const std::vector<korvane::ShapeKeyEntry> rows = Rows(store);
  dialog_->SetList(rows.data(), static_cast<int>(rows.size()));
}

// The comparison keeps a chart that ends from unbinding another one that opened the window after
// it.
void ShapeManagerLink::Forget(const KLineControl* control) {
  if (control_ == control) control_ = nullptr;
}

bool ShapeManagerLink::OnEvent(void* link, korvane::IShapeManager* dialog, char code) {
  if (!link || !dialog) return false;
  return static_cast<ShapeManagerLink*>(link)->Act(dialog, code);
}

bool ShapeManagerLink::Act(korvane::IShapeManager* dialog, char code) {
  KLineControl* chart = control_;
  if (!chart) return false;
  korvane::IFuncFactory* panels = Context().funcPanels;
  // Without the panels or a message box the answer counts as no, so nothing is deleted
  // unconfirmed.
  const auto confirmed = [&](int text) {
    korvane::TMessageBox* box = panels ? panels->GetMessageBox() : nullptr;
    return box && box->Show(chart->GetOwnerForm(), Text(text), Text(137), nullptr, korvane::kBoxOkCancel, nullptr,
                            0) == korvane::kBoxFirst;
  };
  // The chosen row's key, copied out of the window's record.
  const auto chosenKey = [&](std::string& key) {
    const korvane::ShapeKeyEntry* row = dialog->GetCurrentRow();
    if (!row) return false;
    char text[201];
    std::memcpy(text, row->Key, sizeof text);
    text[200] = 0;
    key = text;
    return true;
  };
  std::string key;
  switch (code) {
    case '0':
      // The key is copied before the question is shown, so the deletion applies to the row that
      // was current when the button was pressed.
      if (!chosenKey(key) || !confirmed(416)) return false;
      chart->RemoveKeyDrawings(key);
      chart->RedrawLater();
      chart->NotifyLayoutChanged();
      return true;
    case '1':
      if (!confirmed(417)) return false;
      chart->RemoveAllDrawings();
      chart->RedrawLater();
      chart->NotifyLayoutChanged();
      return true;
    case '2': {
      if (!chart->IsVisible() || !chosenKey(key)) return false;
      std::string contract;
      int value = 1;
      char periodKind = 'M', chartKind = 'K';
      ParseShapeKey(key, contract, value, periodKind, chartKind);
      chart->OpenContract(contract.c_str(), periodKind, value, chartKind);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace quoteboard
