// The client loader in a real host process: folder scan, identity check,
// exact log bytes, init order, lazy and mutual initialisation, lookups by
// name, FreePluginAll's count and concurrent requests during the scan.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "InstallTree.h"

using runtime_test::InstallTree;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

std::wstring Line(const std::wstring& text) { return L"[ hh:mm:ss ] " + text + L" \r\n"; }

}  // namespace

TEST(ModuleLoader, ScansFoldersInByteOrderAndLogsExactBytes) {
  InstallTree tree("ModuleLoader.so");
  for (const char* f : {"KvFixAlpha", "KvFixBeta", "KvFixBare", "KvFixNullApi", "KvFixWrongName", "KvFixNoVersion"})
    tree.AddFixture(f);
  tree.AddFixture("KvFixWrongName", "lib");      // never examined
  tree.AddFixture("KvFixWrongName", "include");  // never examined
  tree.AddFixture("KvFixAlpha", "LIB");          // examined: its record names KvFixAlpha.so
  runtime_test::WriteFile(tree.Path("plugins/readme.txt"), "not a plug-in");

  auto run = tree.RunHost({"load:2052", "freeall"});
  ASSERT_EQ(run.exitCode, 0);
  // Alpha, Beta and NullApi export OnPluginFree; Bare exports nothing.
  EXPECT_THAT(run.output, ElementsAre("load 0", "freeall 3"));

  const std::string bytes = tree.LoaderLogBytes();
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  const std::wstring expected =
      Line(L"LoadPlugin 载入插件 [ KvFixAlpha ] 成功!") + Line(L"LoadPlugin 载入插件 [ KvFixBare ] 成功!") +
      Line(L"LoadPlugin 载入插件 [ KvFixBeta ] 成功!") + Line(L"LoadPlugin 插件 [ KvFixNoVersion ] 文件信息不匹配") +
      Line(L"LoadPlugin 载入插件 [ KvFixNullApi ] 成功!") +
      Line(L"LoadPlugin 插件 [ KvFixWrongName ] 文件信息不匹配") + Line(L"LoadPlugin 插件 [ LIB ] 文件信息不匹配") +
      Line(L"FreePluginAll 插件 [ KVFIXALPHA ]") + Line(L"FreePluginAll 插件 [ KVFIXBARE ]") +
      Line(L"FreePluginAll 插件 [ KVFIXBETA ]") + Line(L"FreePluginAll 插件 [ KVFIXNULLAPI ]") +
      Line(L"FreePluginAll 结束");
  EXPECT_EQ(tree.LoaderLogText(), expected);
  EXPECT_EQ(bytes.size(), 2 + runtime_test::Utf16le(expected).size());

  // OnPluginLoad at once in listing order; then OnPluginInit in key order,
  // Beta lazily inside Alpha's init (mutual requests: one init each); NullApi
  // is initialised although nobody asks for it; OnPluginFree in key order.
  EXPECT_THAT(tree.Trace(), ElementsAreArray({
                                "KvFixAlpha load 2052",
                                "KvFixBeta load 2052",
                                "KvFixNullApi load 2052",
                                "KvFixAlpha init loader",
                                "KvFixBeta init loader",
                                "KvFixAlpha create 1.0",
                                "KvFixBeta got api",
                                "KvFixAlpha free own",
                                "KvFixBeta init-end -",
                                "KvFixBeta create 1.0",
                                "KvFixAlpha got api",
                                "KvFixBeta free own",
                                "KvFixAlpha init-end -",
                                "KvFixNullApi init loader",
                                "KvFixNullApi init-end -",
                                "KvFixAlpha onfree -",
                                "KvFixBeta onfree -",
                                "KvFixNullApi onfree -",
                            }));
}

TEST(ModuleLoader, EmptyPluginsFolderLoadsNothingAndLogsNothing) {
  InstallTree tree("ModuleLoader.so");
  auto run = tree.RunHost({"load:1033", "freeall"});
  EXPECT_THAT(run.output, ElementsAre("load 0", "freeall 0"));
  EXPECT_TRUE(std::filesystem::is_directory(tree.Path("plugins")));
  EXPECT_TRUE(std::filesystem::is_directory(tree.Path("config")));
  EXPECT_EQ(tree.LoaderLogText(), Line(L"FreePluginAll 结束"));
}

TEST(ModuleLoader, RequestsByNameAndTheirLogLines) {
  InstallTree tree("ModuleLoader.so");
  for (const char* f : {"KvFixAlpha", "KvFixBeta", "KvFixBare", "KvFixNullApi", "KvFixCollisionTwenty1"})
    tree.AddFixture(f);
  struct Case {
    std::string command;
    std::string result;
    std::wstring logLine;  // empty: no line
  };
  const Case cases[] = {
      {"create:KvFixAlpha:9.3.0.1", "create KvFixAlpha api", L""},
      {"create:KVFIXALPHA", "create KVFIXALPHA api", L""},
      {"create:kvfixcollisiontwentyXYZ", "create kvfixcollisiontwentyXYZ api", L""},
      {"create:KvFixMissing:1.2", "create KvFixMissing null", L"CreatePluginApi 插件 [ KvFixMissing | 1.2 ] 不存在"},
      {"create:KvFixBare:3", "create KvFixBare null", L"CreatePluginApi 插件 [ KvFixBare | 3 ] 无API"},
      {"create:KvFixNullApi:4", "create KvFixNullApi null", L"CreatePluginApi 插件 [ KvFixNullApi | 4 ] 返回API为空"},
      {"free:KvFixAlpha", "free KvFixAlpha", L""},
      {"free:KvFixMissing", "free KvFixMissing", L"FreePluginApi 插件 [ KvFixMissing ] 不存在"},
      {"free:KvFixNullApi", "free KvFixNullApi", L"FreePluginApi 插件 [ KvFixNullApi ] 无API"},
  };
  std::vector<std::string> commands = {"create:KvFixAlpha:early", "load:2052"};
  std::vector<std::string> expectedOutput = {"create KvFixAlpha null", "load 0"};
  std::wstring expectedLog = Line(L"CreatePluginApi 插件 [ KvFixAlpha | early ] 不存在");
  for (const char* f : {"KvFixAlpha", "KvFixBare", "KvFixBeta", "KvFixCollisionTwenty1", "KvFixNullApi"})
    expectedLog += Line(L"LoadPlugin 载入插件 [ " + std::wstring(f, f + std::strlen(f)) + L" ] 成功!");
  for (const Case& c : cases) {
    commands.push_back(c.command);
    expectedOutput.push_back(c.result);
    if (!c.logLine.empty()) expectedLog += Line(c.logLine);
  }
  auto run = tree.RunHost(commands);
  EXPECT_EQ(run.output, expectedOutput);
  EXPECT_EQ(tree.LoaderLogText(), expectedLog);
  const auto trace = tree.Trace();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "KvFixAlpha create 9.3.0.1"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "KvFixAlpha free own"), 2);  // Beta's and ours
}

TEST(ModuleLoader, NamesEqualInTwentyCharactersBothLoadFirstListedWins) {
  InstallTree tree("ModuleLoader.so");
  tree.AddFixture("kvfixcollisiontwenty2");
  tree.AddFixture("KvFixCollisionTwenty1");
  auto run = tree.RunHost({"load:2052", "create:KVFIXCOLLISIONTWENTY", "freeall"});
  EXPECT_THAT(run.output, ElementsAre("load 0", "create KVFIXCOLLISIONTWENTY api", "freeall 1"));
  EXPECT_THAT(tree.Trace(), ElementsAre("KvFixCollisionTwenty1 load 2052", "kvfixcollisiontwenty2 load 2052",
                                        "KvFixCollisionTwenty1 init loader", "KvFixCollisionTwenty1 init-end -",
                                        "KvFixCollisionTwenty1 create 1.0", "KvFixCollisionTwenty1 onfree -"));
  EXPECT_EQ(tree.LoaderLogText(), Line(L"LoadPlugin 载入插件 [ KvFixCollisionTwenty1 ] 成功!") +
                                      Line(L"LoadPlugin 载入插件 [ kvfixcollisiontwenty2 ] 成功!") +
                                      Line(L"FreePluginAll 插件 [ KVFIXCOLLISIONTWENTY ]") +
                                      Line(L"FreePluginAll 结束"));
}

TEST(ModuleLoader, IdentityCheckIgnoresCaseAndRefusesOverlongNames) {
  InstallTree tree("ModuleLoader.so");
  tree.AddFixture("KvFixCaseName");  // record says KVFIXCASENAME.SO
  const std::string longName(124, 'L');  // "<name>.so" would exceed 127 characters
  tree.AddFixture("KvFixBare", longName);
  auto run = tree.RunHost({"load:2052", "create:kvfixcasename"});
  EXPECT_THAT(run.output, ElementsAre("load 0", "create kvfixcasename api"));
  EXPECT_EQ(tree.LoaderLogText(), Line(L"LoadPlugin 载入插件 [ KvFixCaseName ] 成功!") +
                                      Line(L"LoadPlugin 插件 [ " + std::wstring(124, L'L') + L" ] 文件信息不匹配"));
}

TEST(ModuleLoader, LibraryThatFailsToLoadIsLoggedAndSkipped) {
  InstallTree tree("ModuleLoader.so");
  tree.AddFixture("KvFixAlpha");
  tree.AddFixture("KvFixNullApi");
  // Same record, but built for another machine: passes the identity check,
  // the dynamic loader refuses it.
  std::string bytes = runtime_test::ReadFile(tree.Path("plugins/KvFixAlpha/KvFixAlpha.so"));
  bytes[18] = static_cast<char>(0xB7);  // e_machine = EM_AARCH64
  bytes[19] = 0;
  runtime_test::WriteFile(tree.Path("plugins/KvFixAlpha/KvFixAlpha.so"), bytes);
  auto run = tree.RunHost({"load:2052", "freeall"});
  EXPECT_THAT(run.output, ElementsAre("load 0", "freeall 1"));
  const auto lines = tree.LoaderLogLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_THAT(lines[0], testing::StartsWith(L"[ hh:mm:ss ] LoadPlugin 插件 [ KvFixAlpha ] 载入失败 [ Err: "));
  EXPECT_THAT(lines[0], testing::EndsWith(L" ] "));
  EXPECT_EQ(lines[1], L"[ hh:mm:ss ] LoadPlugin 载入插件 [ KvFixNullApi ] 成功! ");
  for (const auto& line : tree.Trace()) EXPECT_EQ(line.rfind("KvFixAlpha", 0), std::string::npos) << line;
}

TEST(ModuleLoader, NewProcessStartsTheLogAfresh) {
  InstallTree tree("ModuleLoader.so");
  tree.RunHost({"create:First"});
  tree.RunHost({"create:Second"});
  EXPECT_EQ(tree.LoaderLogText(), Line(L"CreatePluginApi 插件 [ Second | 1.0 ] 不存在"));
}

TEST(ModuleLoader, ConcurrentRequestsDuringTheScanInitialiseOnce) {
  InstallTree tree("ModuleLoader.so");
  tree.AddFixture("KvFixGamma");  // OnPluginInit takes 50 ms
  tree.AddFixture("KvFixAlpha");
  tree.AddFixture("KvFixBeta");
  auto run = tree.RunHost({"race:KvFixGamma:8", "freeall"});
  EXPECT_THAT(run.output, ElementsAre("race 0 8", "freeall 3"));
  const auto trace = tree.Trace();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "KvFixGamma init loader"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "KvFixAlpha init loader"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "KvFixBeta init loader"), 1);
  // Every log line is whole: the file decodes into complete lines only.
  for (const auto& line : tree.LoaderLogLines()) EXPECT_THAT(line, testing::StartsWith(L"[ hh:mm:ss ] ")) << line;
}

TEST(ModuleLoader, OverlongLogLineIsCutToTheLineBufferAndStaysWhole) {
  InstallTree tree("ModuleLoader.so");
  tree.RunHost({"create:" + std::string(3000, 'N'), "create:After"});
  const auto lines = tree.LoaderLogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size() + 2, 1023u);  // 1,024 characters with the terminator
  EXPECT_EQ(lines[1], L"[ hh:mm:ss ] CreatePluginApi 插件 [ After | 1.0 ] 不存在 ");
}
