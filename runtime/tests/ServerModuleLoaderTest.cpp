// The server loader in a real host process: per-plug-in handles that log
// every request with the requester's name, the loaded count, and the debug
// echo of each log line on standard error.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "InstallTree.h"
#include "platform/Codepage.h"

using runtime_test::InstallTree;
using testing::ElementsAre;

namespace {

std::wstring Line(const std::wstring& text) { return L"[ hh:mm:ss ] " + text + L" \r\n"; }

}  // namespace

TEST(ServerModuleLoader, HandlesLogRequestsWithTheirPluginsName) {
  InstallTree tree("ServerModuleLoader.so");
  for (const char* f : {"KvFixAlpha", "KvFixBeta", "KvFixNullApi", "KvFixWrongName"}) tree.AddFixture(f);
  auto run = tree.RunHost({"load:1028", "create:KvFixBeta:9.5.3.1", "freeall"});
  ASSERT_EQ(run.exitCode, 0);
  // Three libraries passed the identity check and loaded; one did not.
  EXPECT_THAT(run.output, ElementsAre("load 3", "create KvFixBeta api", "freeall 3"));
  const std::wstring expected =
      Line(L"LoadPlugin 载入插件 [ KvFixAlpha ] 成功!") + Line(L"LoadPlugin 载入插件 [ KvFixBeta ] 成功!") +
      Line(L"LoadPlugin 载入插件 [ KvFixNullApi ] 成功!") +
      Line(L"LoadPlugin 插件 [ KvFixWrongName ] 文件信息不匹配") +
      // Alpha's init asks for Beta (lazily initialised), whose init asks for Alpha.
      Line(L"CreatePluginApi 插件 [ KvFixAlpha ] 调用 [ KvFixBeta | 1.0 ]") +
      Line(L"CreatePluginApi 插件 [ KvFixBeta ] 调用 [ kvfixalpha | 1.0 ]") +
      Line(L"FreePluginApi 插件 [ KvFixBeta ] 调用 [ kvfixalpha ]") +
      Line(L"FreePluginApi 插件 [ KvFixAlpha ] 调用 [ KvFixBeta ]") +
      Line(L"FreePluginAll 插件 [ KVFIXALPHA ]") + Line(L"FreePluginAll 插件 [ KVFIXBETA ]") +
      Line(L"FreePluginAll 插件 [ KVFIXNULLAPI ]") + Line(L"FreePluginAll 结束");
  EXPECT_EQ(tree.LoaderLogText(), expected);
  EXPECT_EQ(tree.LoaderLogBytes().substr(0, 2), "\xFF\xFE");
  const auto trace = tree.Trace();
  EXPECT_EQ(trace.front(), "KvFixAlpha load 1028");
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "KvFixAlpha init loader"), 1);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "KvFixBeta init loader"), 1);
  // Every line also goes to standard error (UTF-8).
  const std::string echoed = platform::FromWide(L"FreePluginAll 插件 [ KVFIXNULLAPI ] \r\n", platform::kCodePageUtf8);
  EXPECT_NE(run.errors.find(echoed), std::string::npos);
}

TEST(ServerModuleLoader, FailedRequestThroughAHandleWritesTwoLines) {
  InstallTree tree("ServerModuleLoader.so");
  tree.AddFixture("KvFixBeta");  // its init asks for kvfixalpha, which is absent
  tree.AddFixture("KvFixCollisionTwenty1");
  tree.AddFixture("kvfixcollisiontwenty2");
  auto run = tree.RunHost({"load:2052"});
  // Both colliding libraries count as loaded.
  EXPECT_THAT(run.output, ElementsAre("load 3"));
  EXPECT_EQ(tree.LoaderLogText(), Line(L"LoadPlugin 载入插件 [ KvFixBeta ] 成功!") +
                                      Line(L"LoadPlugin 载入插件 [ KvFixCollisionTwenty1 ] 成功!") +
                                      Line(L"LoadPlugin 载入插件 [ kvfixcollisiontwenty2 ] 成功!") +
                                      Line(L"CreatePluginApi 插件 [ KvFixBeta ] 调用 [ kvfixalpha | 1.0 ]") +
                                      Line(L"CreatePluginApi 插件 [ kvfixalpha | 1.0 ] 不存在"));
  EXPECT_THAT(tree.Trace(), testing::Contains("KvFixBeta got null"));
}

TEST(ServerModuleLoader, ConcurrentRequestsDuringTheScanInitialiseOnce) {
  InstallTree tree("ServerModuleLoader.so");
  tree.AddFixture("KvFixGamma");
  tree.AddFixture("KvFixAlpha");
  tree.AddFixture("KvFixBeta");
  auto run = tree.RunHost({"race:KvFixGamma:8"});
  EXPECT_THAT(run.output, ElementsAre("race 3 8"));
  const auto trace = tree.Trace();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "KvFixGamma init loader"), 1);
}
