// A MacroKeys for client plug-ins' tests: an IQuickData over an in-memory
// catalogue that answers as the real one does (not ready: 0, nothing, 3,
// false), with every call traced by its operation name and the records
// added and deleted kept in order.
#pragma once
#include <string>
#include <deque>
#include <vector>

#include "korvane/MacroKeysApi.h"

namespace fakes {

class FakeMacroKeys final : public korvane::IQuickData {
 public:
  korvane::IQuickData* Api() { return this; }
  // Until set, every operation answers as before the catalogue's load.
  void SetReady(bool ready) { ready_ = ready; }
  void Put(const korvane::TMacroRecord& record) { catalogue_.push_back(record); }
  // The next UpdateMacro answers this without changing the catalogue.
  void ScriptUpdateAnswer(int answer) { updateAnswers_.push_back(answer); }
  const std::vector<korvane::TMacroRecord>& Catalogue() const { return catalogue_; }
  const std::vector<korvane::TMacroRecord>& Added() const { return added_; }
  const std::vector<korvane::TMacroRecord>& Deleted() const { return deleted_; }
  const std::vector<std::string>& Calls() const { return calls_; }

  int GetMacroCount(int kind) override;
  void GetMacros(int kind, korvane::TMacroRecord* out, int max) override;
  int UpdateMacro(const korvane::TMacroRecord* record) override;
  void SearchMacros(const char* text, korvane::IDataContainer* out) override;
  bool AddMacro(const korvane::TMacroRecord* record) override;
  bool DeleteMacro(const korvane::TMacroRecord* record) override;

 private:
  korvane::TMacroRecord* Find(const char* key);

  bool ready_ = false;
  std::vector<korvane::TMacroRecord> catalogue_, added_, deleted_;
  std::vector<std::string> calls_;
  std::deque<int> updateAnswers_;
};

}  // namespace fakes
