// The fixture of IndicatorHub's tests: the shipped plug-in and scripts
// copied into a private installation (its folder name is Chinese), loaded
// as the client loads it and started through a loader double that hands it
// LangPack, MacroKeys, QuantLink, QuoteBoard and ClientLink doubles (each
// can be left out). Every test case runs in a process of its own (CTest),
// so each starts the interpreter once, in its own set-up.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "FakeClientLink.h"
#include "FakeMacroKeys.h"
#include "FakeQuantLink.h"
#include "IndicatorHubTestStubs.h"
#include "korvane/IndicatorHubApi.h"
#include "korvane/LangPackApi.h"
#include <korvane_test/FakeModuleLoader.h>

namespace indhubtest {

// A UTF-8 text (narrow literals are GBK here).
inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

class TestLangPack final : public ILangPack {
 public:
  int type = 0;
  bool SetModule(const wchar_t*) override { return true; }
  int GetLangId() override { return type == 1 ? 1028 : type == 2 ? 1033 : 2052; }
  int GetLangType() override { return type; }
  const wchar_t* GetLangName() override { return L""; }
  const wchar_t* GetString(int, int) override { return L""; }
  int LangIdToType(int id) override { return id == 1028 ? 1 : id == 1033 ? 2 : 0; }
  int LangTypeToId(int t) override { return t == 1 ? 1028 : t == 2 ? 1033 : 2052; }
};

class TestBoard final : public korvane::stubs::IQuoteBoardFactoryApiStub {
 public:
  std::uint32_t GetUpColour() override { return 0xE03030; }
  std::uint32_t GetDownColour() override { return 0x20B040; }
};

struct HubSetup {
  int language = 0;
  bool quant = false;
  bool link = true;
  bool macros = true;
  bool board = true;
  std::wstring quantPath;
};

// One computed record: its kind, colour, misses and points' values.
struct Plot {
  int kind = 0;
  int colour = 0;
  int misses = 0;
  std::vector<double> values;
  std::vector<korvane::PlotPoint> points;
};

class IndicatorHubTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Files under <installation>/IndicatorHub (before Start, or before a
  // reload): e.g. "User/UserIndex.py".
  void WriteScript(const std::string& relative, const std::string& utf8Text);
  korvane::IndicatorHubAPI* Start(const HubSetup& setup = {});

  // `count` one-minute bars from 2025-08-11 09:00 (a Monday), closes
  // wandering around 70,000, volumes 100-196.
  static std::vector<korvane::CltHisQuoteData> Bars(int count);
  // An object of the named entry over the bars, its parameters the
  // entry's defaults, current; the caller computes it.
  korvane::IIndexObject* Place(const wchar_t* name, const std::vector<korvane::CltHisQuoteData>& bars);
  // The object's records by name (icons and texts under "").
  static std::map<std::wstring, Plot> Plots(korvane::IIndexObject* object);
  // A Python expression's repr() in the hub's interpreter.
  std::string Eval(const std::string& expression);

  std::vector<std::wstring> EntryNames();
  std::vector<std::string> NoticeTexts() const;  // UTF-8, from the GBK blocks

  std::filesystem::path tmp_, root_;
  void* library_ = nullptr;
  korvane::IndicatorHubAPI* hub_ = nullptr;
  korvane_test::FakeModuleLoader loader_;
  TestLangPack lang_;
  TestBoard board_;
  fakes::FakeMacroKeys macros_;
  fakes::FakeQuantLink quant_;
  fakes::FakeClientLink link_;
};

}  // namespace indhubtest
