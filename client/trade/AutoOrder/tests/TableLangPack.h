// LangPack's object over its real tables (the installation's language
// files), as the plug-in hands it to AutoOrder: the tests' texts are the
// shipped ones.
#pragma once
#include "LangTable.h"
#include "korvane/LangPackApi.h"

namespace autoorder_test {

class TableLangPack final : public ILangPack {
 public:
  explicit TableLangPack(const runtime::LangTable& table) : table_(table) {}
  bool SetModule(const wchar_t* section) override {
    base_ = table_.SectionBase(section);
    return base_ != -1;
  }
  int GetLangId() override { return table_.languageId(); }
  int GetLangType() override { return table_.languageType(); }
  const wchar_t* GetLangName() override { return table_.languageName(); }
  const wchar_t* GetString(int id, int type) override { return table_.Text(base_, id, type); }
  int LangIdToType(int id) override { return id == 1028 ? 1 : id == 1033 ? 2 : 0; }
  int LangTypeToId(int type) override { return type == 1 ? 1028 : type == 2 ? 1033 : 2052; }

 private:
  const runtime::LangTable& table_;
  int base_ = -1;
};

}  // namespace autoorder_test
