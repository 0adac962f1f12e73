// The arbitrage cases' base: ClientLink's shared fake, the installation's
// texts in simplified Chinese, and AutoOrder's globals cleared after each
// case.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FakeClientLink.h"
#include "Globals.h"
#include "LangTable.h"
#include "TableLangPack.h"
#include "Texts.h"

namespace autoorder_arbitrage_test {

class ArbitrageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    table.SetLanguage(2052);
    table.Load(std::string(KORVANE_DIST) + "/config/LangPack");
    lang = std::make_unique<autoorder_test::TableLangPack>(table);
    autoorder::SetLangPack(lang.get());
  }
  void TearDown() override {
    autoorder::SetLangPack(nullptr);
    autoorder::ResetGlobals();
  }
  static std::wstring T(unsigned n) { return autoorder::GetLangText(n); }

  runtime::LangTable table;
  std::unique_ptr<autoorder_test::TableLangPack> lang;
  fakes::FakeClientLink link;
};

}  // namespace autoorder_arbitrage_test
