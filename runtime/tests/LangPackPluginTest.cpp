// LangPack as a plug-in in a real host process: language from OnPluginLoad,
// texts from config/LangPack beside the program, one section per object.
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "InstallTree.h"

using runtime_test::InstallTree;
using testing::ElementsAre;

TEST(LangPackPlugin, TextsBySectionInTheLoadersLanguage) {
  InstallTree tree("ModuleLoader.so");
  tree.AddLibrary(std::string(KORVANE_DIST) + "/plugins/LangPack/LangPack.so", "LangPack");
  std::filesystem::create_directories(tree.Path("config/LangPack"));
  runtime_test::WriteFile(tree.Path("config/LangPack/Strings.Quotes.txt"),
                          "\xFF\xFE" + runtime_test::Utf16le(L"\"0\",\"行情\",\"行情\",\"Quotes\"\r\n"
                                                             L"\"1\",\"买入\",\"買入\",\"Buy\"\r\n"));
  // Narrow literals are GBK here: the UTF-8 bytes of the expected texts.
  const std::string buyChs = "\xE4\xB9\xB0\xE5\x85\xA5", buyCht = "\xE8\xB2\xB7\xE5\x85\xA5";
  auto run = tree.RunHost({"load:1028", "langinfo", "lang:Quotes:1:-1", "lang:Quotes:1:0", "lang:Quotes:1:2",
                           "lang:Missing:1:2", "lang:Quotes:9:2"});
  EXPECT_THAT(run.output, ElementsAre("load 0", "langinfo 1028 1 CHT", "lang 1 [" + buyCht + "]",
                                      "lang 1 [" + buyChs + "]", "lang 1 [Buy]", "lang 0 []", "lang 1 []"));
}

TEST(LangPackPlugin, NoLanguageFolderGivesEmptyTexts) {
  InstallTree tree("ModuleLoader.so");
  tree.AddLibrary(std::string(KORVANE_DIST) + "/plugins/LangPack/LangPack.so", "LangPack");
  auto run = tree.RunHost({"load:2052", "langinfo", "lang:Quotes:0:-1"});
  EXPECT_THAT(run.output, ElementsAre("load 0", "langinfo 2052 0 CHS", "lang 0 []"));
}
