// The plug-in as QuoteBoard meets it: one hub, the shipped catalogue in its
// languages, the interpreter's module path with and without QuantLink.
#include <dlfcn.h>
#include <stdlib.h>

#include <fstream>

#include "HubFixture.h"
#include "korvane/PluginApi.h"
#include "platform/Codepage.h"

namespace indhubtest {
namespace {

using HubPlugin = IndicatorHubTest;

// The order is part of what is tested. These 14 names are also the base of the catalogue tests'
// counts, so a change to the shipped catalogue has to be followed there too.
const std::vector<std::wstring> kShippedOrder = {L"MA",   L"VOL",         L"MACD", L"KDJ",   L"RSI",
                                                  L"WR",   L"BIAS",        L"TheoryPrice", L"IV", L"Delta",
                                                  L"Gamma", L"Vega", L"Theta", L"Rho"};

TEST_F(HubPlugin, OneHubServesTheShippedCatalogue) {
  korvane::IndicatorHubAPI* hub = Start();
  ASSERT_NE(hub, nullptr);
  auto create = reinterpret_cast<CreatePluginApiFn>(::dlsym(library_, "CreatePluginApi"));
  // A second call must answer with the hub that Start already got, not build another.
  EXPECT_EQ(create(L"9.5.1.1"), hub);
  EXPECT_EQ(EntryNames(), kShippedOrder);
  EXPECT_EQ(hub->GetMainIndexCount(), 1);
  // Main and shown entries split the catalogue without overlap or remainder: 1 and 13 make the 14
  // names above.
  EXPECT_EQ(hub->GetMainIndexCount() + hub->GetShownIndexCount(), hub->GetIndexCount());
  // Names are matched with their case, so "ma" does not find "MA".
  EXPECT_EQ(hub->FindIndex(L"ma"), nullptr);
  korvane::IIndexInfo* macd = hub->FindIndex(L"MACD");
  ASSERT_NE(macd, nullptr);
  EXPECT_EQ(macd->GetType(), 3);
  ASSERT_EQ(macd->GetParamCount(), 3);
  korvane::IndexParam params[6];
  macd->GetParams(params, 6);
  EXPECT_EQ(std::u16string(params[1].Name), u"LONG");
  // The first value of a parameter is its default, the one Place copies into an object.
  EXPECT_EQ(params[1].Values[0], 26.0f);
  // The private catalogue takes BIAS off the hot list.
  EXPECT_FALSE(hub->FindIndex(L"BIAS")->IsHot());
  EXPECT_TRUE(hub->FindIndex(L"KDJ")->IsHot());
  // Nothing current: nothing to do.
  EXPECT_EQ(hub->Calculate(), 1);
  EXPECT_EQ(hub->CalculateNew(), 1);
  // An object computed and deleted leaves the catalogue as it was.
  const auto bars = Bars(40);
  korvane::IIndexObject* ma = Place(L"MA", bars);
  EXPECT_EQ(hub->Calculate(), 1);
  hub->DeleteIndexObject(ma);
  EXPECT_EQ(hub->Calculate(), 1);  // the deleted object is no longer current
  hub->SetCurrentObject(Place(L"VOL", bars));
  EXPECT_EQ(hub->Calculate(), 1);
  EXPECT_EQ(EntryNames(), kShippedOrder);
  // An empty list also shows that no shipped script failed, neither when it was imported nor in
  // the runs above.
  EXPECT_TRUE(NoticeTexts().empty());
}

TEST_F(HubPlugin, ObjectsOfOtherKindsAreNeverComputed) {
  korvane::IndicatorHubAPI* hub = Start();
  // Something that is not one of the hub's objects, made current.
  alignas(16) unsigned char stranger[256] = {};
  // The bytes are all zero, so a virtual call on this pointer would go through a null table and
  // crash. The hub has to tell its own objects and entries from others without calling into them.
  hub->SetCurrentObject(reinterpret_cast<korvane::IIndexObject*>(stranger));
  EXPECT_EQ(hub->Calculate(), 1);
  EXPECT_EQ(hub->NewIndexObject(reinterpret_cast<korvane::IIndexInfo*>(stranger)), nullptr);
}

TEST_F(HubPlugin, EnglishReadsTheEnglishCatalogue) {
  HubSetup setup;
  setup.language = 2;
  korvane::IndicatorHubAPI* hub = Start(setup);
  wchar_t text[101];
  hub->FindIndex(L"MA")->GetDescription(text);
  EXPECT_STREQ(text, L"Moving averages");
  // Both the public and the private catalogue are the English ones, and the default language's
  // pair is not imported beside them. Sorting makes the answer independent of import order.
  EXPECT_EQ(Eval("sorted(m for m in __import__('sys').modules if m.startswith('IndexProperty'))"),
            "['IndexPropertyEnu', 'IndexPropertyEnuPri']");
}

TEST_F(HubPlugin, WithoutQuantLinkThePathEndsWithKorvanePy) {
  // A PYTHONPATH of the user's environment is not read.
  const std::filesystem::path elsewhere = tmp_ / "elsewhere";
  std::filesystem::create_directories(elsewhere);
  // A decoy with the name of a shipped script: were this folder searched first, importing MA would
  // raise and a notice would appear.
  std::ofstream(elsewhere / "MA.py") << "raise RuntimeError('not this one')\n";
  ::setenv("PYTHONPATH", elsewhere.c_str(), 1);
  // The variable has to be set while the interpreter starts, as that is when Python would read it;
  // it can be removed directly afterwards.
  korvane::IndicatorHubAPI* hub = Start();
  ::unsetenv("PYTHONPATH");
  ASSERT_NE(hub, nullptr);
  const std::string last = Eval("__import__('sys').path[-1]");
  // Eval answers with repr(), so strings come back in quotes and the expected path needs them too.
  EXPECT_EQ(last, "'" + (root_ / "IndicatorHub/KorvanePy").string() + "'");
  EXPECT_EQ(Eval("__import__('MA').__file__"), "'" + (root_ / "IndicatorHub/System/MA.py").string() + "'");
  EXPECT_EQ(Eval("__import__('numpy').__name__"), "'numpy'");
  EXPECT_EQ(Eval("'/usr/lib/python3.11' in __import__('sys').path"), "True");
  // Eval turns any exception into "<error>" and clears it. Here the import fails because
  // c_base_api is built in only when QuantLink is present.
  EXPECT_EQ(Eval("__import__('c_base_api')"), "<error>");
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "IndicatorHub/User"));
  EXPECT_TRUE(NoticeTexts().empty());
}

TEST_F(HubPlugin, WithQuantLinkThePathEndsWithQuantLinksFolders) {
  // Longer than the first 5,120-character answer: asked again for all.
  std::wstring list;
  std::vector<std::string> folders;
  // With the temporary folder's 24 characters, an item takes 212 or 213 characters including its
  // semicolon, so the loop ends after 29 folders with 6,167 characters. The folders are never
  // created: the path takes them unchecked.
  for (int i = 0; list.size() < 6000; ++i) {
    const std::string folder = (tmp_ / ("quant" + std::to_string(i) + std::string(180, 'q'))).string();
    folders.push_back(folder);
    list += platform::ToWide(folder, platform::kCodePageUtf8) + L";";
  }
  HubSetup setup;
  setup.quant = true;
  setup.quantPath = list;
  korvane::IndicatorHubAPI* hub = Start(setup);
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(quant_.Calls("GetQuantPath"), 2);
  const std::string count = std::to_string(folders.size());
  // The last `count` items are exactly the folders, in their order; the list's trailing semicolon
  // must not add an empty item.
  EXPECT_EQ(Eval("__import__('sys').path[-" + count + ":]"), [&] {
    std::string repr = "[";
    for (std::size_t i = 0; i < folders.size(); ++i) repr += (i ? ", '" : "'") + folders[i] + "'";
    return repr + "]";
  }());
  // One place before them stands the hub's own last folder, so QuantLink's folders cannot hide the
  // hub's modules.
  EXPECT_EQ(Eval("__import__('sys').path[-" + count + " - 1]"),
            "'" + (root_ / "IndicatorHub/KorvanePy").string() + "'");
  EXPECT_EQ(Eval("__import__('c_base_api').__doc__"), "'The Api module'");
  // The module can be imported but offers no public names.
  EXPECT_EQ(Eval("[n for n in dir(__import__('c_base_api')) if not n.startswith('_')]"), "[]");
}

}  // namespace
}  // namespace indhubtest
