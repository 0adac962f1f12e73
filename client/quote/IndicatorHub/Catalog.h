// The indicator catalogue: one IndexInfo per indicator, read from the
// IndexsList of the language catalogue, switched hot or not by the private
// catalogue and extended by the user's UserIndex; each entry but those
// without a script owns its imported script module. User indicators enter
// MacroKeys' key map on a reload. Changes happen under the interpreter
// lock, during start-up and reloads; the queries read the list without a
// lock from the thread that reloads.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "korvane/IndicatorHubApi.h"

struct _object;
using PyObject = _object;

namespace korvane::indicatorhub {

inline constexpr int kUserIndexType = 5;
inline constexpr int kNoScriptType = 7;

class IndexInfo final : public IIndexInfo {
 public:
  void SetName(const wchar_t* name) override;
  void GetName(wchar_t* out21) override;
  void SetDescription(const wchar_t* text) override;
  void GetDescription(wchar_t* out101) override;
  void SetType(int type) override { type_ = type; }
  int GetType() override { return type_; }
  int GetParamCount() override { return paramCount_; }
  void SetParams(const IndexParam* in, int count) override;
  void GetParams(IndexParam* out, int count) override;
  bool IsHot() override { return hot_; }
  bool IsMain() override { return main_; }
  void SetHot(bool hot) override { hot_ = hot; }

  void SetMain(bool main) { main_ = main; }
  std::wstring Name() const { return name_; }
  std::wstring Description() const { return description_; }
  float ParamValue(int i) const;

  // The imported script module (a strong reference), or null. Released
  // when the entry leaves the catalogue: its objects then compute nothing.
  PyObject* module = nullptr;

 private:
  wchar_t name_[21] = {};
  wchar_t description_[101] = {};
  int type_ = 0;
  IndexParam params_[6] = {};
  int paramCount_ = 0;
  bool hot_ = true;
  bool main_ = false;
};

class IndexCatalog {
 public:
  static IndexCatalog& Instance();

  const std::vector<IndexInfo*>& Entries() const { return entries_; }
  IndexInfo* Find(const wchar_t* name) const;
  // Whether the entry is one of the catalogue's (listed or dropped).
  bool Owns(const IIndexInfo* info) const;

  // Start-up: the catalogues, then every entry's script module.
  void Load();
  // ReloadCatalog: the catalogues again, then every module reloaded or
  // imported.
  void Reload();

 private:
  void LoadCatalogs();
  PyObject* ImportOrReload(PyObject*& slot, const char* name, bool* reloaded);
  void ApplyIndexList(PyObject* list, bool reload);
  void ApplyHotFlags(PyObject* list);
  void RegisterUserIndex(IndexInfo& entry);
  void DropUserIndex(IndexInfo* entry, bool listed);
  void ImportIndexModule(IndexInfo& entry);

  std::vector<IndexInfo*> entries_;
  // Every entry ever made: an entry that left the list stays allocated,
  // since charts and their indicator objects hold plain pointers to it.
  std::vector<std::unique_ptr<IndexInfo>> owned_;
  PyObject* language_ = nullptr;
  PyObject* private_ = nullptr;
  PyObject* user_ = nullptr;
};

}  // namespace korvane::indicatorhub
