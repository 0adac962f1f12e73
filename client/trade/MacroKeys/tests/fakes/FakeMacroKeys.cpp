#include "FakeMacroKeys.h"

#include <algorithm>
#include <cstring>

#include "korvane/DataContainer.h"

namespace fakes {

korvane::TMacroRecord* FakeMacroKeys::Find(const char* key) {
  for (korvane::TMacroRecord& r : catalogue_)
    if (std::strncmp(r.Key, key, sizeof r.Key) == 0) return &r;
  return nullptr;
}

int FakeMacroKeys::GetMacroCount(int kind) {
  calls_.push_back("GetMacroCount");
  if (!ready_) return 0;
  return int(std::count_if(catalogue_.begin(), catalogue_.end(), [&](const auto& r) { return r.Kind == kind; }));
}

void FakeMacroKeys::GetMacros(int kind, korvane::TMacroRecord* out, int max) {
  calls_.push_back("GetMacros");
  if (!ready_ || out == nullptr) return;
  int n = 0;
  for (const korvane::TMacroRecord& r : catalogue_)
    if (r.Kind == kind && n < max) out[n++] = r;
}

int FakeMacroKeys::UpdateMacro(const korvane::TMacroRecord* record) {
  calls_.push_back("UpdateMacro");
  if (!updateAnswers_.empty()) {
    const int answer = updateAnswers_.front();
    updateAnswers_.pop_front();
    return answer;
  }
  if (!ready_ || record == nullptr) return 3;
  korvane::TMacroRecord* found = Find(record->Key);
  if (found == nullptr) return 3;
  *found = *record;
  return 0;
}

void FakeMacroKeys::SearchMacros(const char* text, korvane::IDataContainer* out) {
  calls_.push_back("SearchMacros");
  if (!ready_ || text == nullptr || text[0] == '\0' || out == nullptr) return;
  for (const korvane::TMacroRecord& r : catalogue_)
    if (std::strncmp(r.Key, text, std::strlen(text)) == 0) out->Add(&r);
}

bool FakeMacroKeys::AddMacro(const korvane::TMacroRecord* record) {
  calls_.push_back("AddMacro");
  if (!ready_ || record == nullptr || Find(record->Key) != nullptr) return false;
  catalogue_.push_back(*record);
  added_.push_back(*record);
  return true;
}

bool FakeMacroKeys::DeleteMacro(const korvane::TMacroRecord* record) {
  calls_.push_back("DeleteMacro");
  if (!ready_ || record == nullptr || (record->Kind != 8 && record->Kind != 9)) return false;
  korvane::TMacroRecord* found = Find(record->Key);
  if (found == nullptr) return false;
  deleted_.push_back(*found);
  catalogue_.erase(catalogue_.begin() + (found - catalogue_.data()));
  return true;
}

}  // namespace fakes
