// The store over the shared FakeQuantLink, with the shipped texts of
// QuantDesk's section and a temporary installation folder of its own.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "FakeQuantLink.h"
#include "LangTable.h"
#include "StrategyManager.h"
#include "platform/Codepage.h"
#include "korvane_test/TempFolders.h"

namespace qdtest {

// LangPack over the installation's own language files.
class ShippedLang final : public ::ILangPack {
 public:
  // Load must come first, since the section base is looked up in the loaded table. GetString adds
  // its ids to that base.
  ShippedLang() {
    table_.Load(QUANTDESK_LANGUAGE_FOLDER);
    base_ = table_.SectionBase(L"QuantDesk");
  }
  // The module's name is ignored: the answer tells only whether the constructor ended with a
  // usable section base.
  bool SetModule(const wchar_t*) override { return base_ >= 0; }
  int GetLangId() override { return LangTypeToId(type_); }
  int GetLangType() override { return type_; }
  const wchar_t* GetLangName() override { return L"CHS"; }
  // A type outside 0 to 2, such as the -1 that Default passes, falls back to type_, so those texts
  // follow SetType.
  const wchar_t* GetString(int id, int type) override { return table_.Text(base_, id, type < 0 || type > 2 ? type_ : type); }
  int LangIdToType(int id) override { return id == 1028 ? 1 : id == 1033 ? 2 : 0; }
  // The reverse of LangIdToType for 1028, 1033 and 2052; any other type also gives 2052.
  int LangTypeToId(int type) override { return type == 1 ? 1028 : type == 2 ? 1033 : 2052; }
  int base() const { return base_; }
  void SetType(int type) { type_ = type; }

 private:
  runtime::LangTable table_;
  int base_ = -1;
  int type_ = 0;
};

class StoreTest : public ::testing::Test {
 protected:
  StoreTest() : folder_("quantdesk-store"), manager_(&lang_, quant_.Api(), folder_.path()) {
    std::filesystem::create_directories(folder_.path() + "/log");
    quantdesk::SetLogFolder(folder_.path());
  }
  // Empty when the log file can't be opened, so a test can't tell a missing log from an empty one.
  std::string LogText() {
    std::ifstream in(folder_.path() + "/log/QuantDesk.log", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  std::wstring Default(int n) { return lang_.GetString(34 + n, -1); }

  // A new entry named so, with a module path under the installation.
  std::unique_ptr<quantdesk::StrategyEntry> Entry(const std::wstring& name, const std::wstring& path = L"") {
    auto e = quantdesk::NewEntry();
    quantdesk::SetEntryName(*e, name);
    quantdesk::SetEntryModulePath(*e, path.empty() ? L"/opt/k/Zudev/Strategy/demo/ma.py" : path);
    e->config.Balance = 1000000.0;
    return e;
  }
  quantdesk::StrategyEntry* Add(const std::wstring& partition, const std::wstring& name, bool run) {
    auto e = Entry(name);
    // Taken before std::move empties e; from then on the test only borrows the entry.
    quantdesk::StrategyEntry* raw = e.get();
    manager_.AddStrategy(partition, std::move(e), run);
    return raw;
  }
  std::vector<std::wstring> Names(const std::wstring& partition) {
    std::vector<std::wstring> out;
    // A partition without a list gives an empty vector, not a failure.
    if (const auto* list = manager_.List(partition))
      for (const auto& e : *list) out.emplace_back(e->name);
    return out;
  }

  // The order of these members matters: manager_ is built from the three above it, so it must be
  // constructed last and destroyed first.
  korvane_test::TempFolder folder_;
  ShippedLang lang_;
  fakes::FakeQuantLink quant_;
  quantdesk::StrategyManager manager_;
};

}  // namespace qdtest
