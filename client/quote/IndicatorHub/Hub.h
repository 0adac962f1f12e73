// The one IndicatorHubAPI object of the process.
#pragma once
#include "korvane/IndicatorHubApi.h"

namespace korvane::indicatorhub {

// Holds no data of its own: the catalogue and the live objects exist outside it, so destroying a
// hub frees neither.
class Hub final : public IndicatorHubAPI {
 public:
  ~Hub();
  int GetIndexCount() override;
  int GetIndexList(IIndexInfo** out) override;
  IIndexInfo* FindIndex(const wchar_t* name) override;
  int GetMainIndexCount() override;
  int GetShownIndexCount() override;
  IIndexObject* NewIndexObject(IIndexInfo* info) override;
  void DeleteIndexObject(IIndexObject* object) override;
  void SetCurrentObject(IIndexObject* object) override;
  void ReloadCatalog() override;
  int Calculate() override;
  int CalculateNew() override;

 private:
  // Shared by Calculate, which starts at bar 0, and CalculateNew, which resumes at the last
  // current bar.
  int Run(bool incremental);
};

}  // namespace korvane::indicatorhub
