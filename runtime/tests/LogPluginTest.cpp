// LogClient and LogServer as plug-ins in a real host process: fetched through
// the loaders, channels written from several threads, and every queued
// record in its file after FreePluginAll or an ordinary process end.
#include <filesystem>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "InstallTree.h"

using runtime_test::InstallTree;
using runtime_test::ReadFile;
using testing::ElementsAre;

namespace {

int CountLines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

}  // namespace

TEST(LogPlugin, ClientChannelsThroughTheLoaderKeepEveryRecordAtShutdown) {
  InstallTree tree("ModuleLoader.so");
  tree.AddLibrary(std::string(KORVANE_DIST) + "/plugins/LogClient/LogClient.so", "LogClient");
  auto run = tree.RunHost({"load:2052", "log:LogClient:chan:n:1:0:hello",
                           // 你好 as UTF-8 (narrow literals here are GBK)
                           "log:LogClient:Sub/wide:w:2:0:\xE4\xBD\xA0\xE5\xA5\xBD",
                           "log:LogClient:bad?name:n:1:0:x", "logmany:LogClient:many:20000", "freeall"});
  EXPECT_THAT(run.output, ElementsAre("load 0", "log channel", "log channel", "log null", "logmany 20000", "freeall 1"));
  EXPECT_EQ(runtime_test::MaskStamps(ReadFile(tree.Path("log/chan.log"))), "[I][STAMP]hello\n");
  const std::string wide = ReadFile(tree.Path("log/Sub/wide.log"));
  ASSERT_EQ(wide.size(), 2u + 6 + 50 + 6);
  EXPECT_EQ(wide.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(wide.substr(2, 6), std::string("[\0W\0]\0", 6));
  EXPECT_EQ(wide.substr(58), std::string("\x60\x4F\x7D\x59\n\0", 6));  // 你好\n in UTF-16LE
  EXPECT_EQ(CountLines(ReadFile(tree.Path("log/many.log"))), 20000);
}

TEST(LogPlugin, OrdinaryProcessEndWritesWhatWasQueued) {
  InstallTree tree("ModuleLoader.so");
  tree.AddLibrary(std::string(KORVANE_DIST) + "/plugins/LogClient/LogClient.so", "LogClient");
  auto run = tree.RunHost({"load:2052", "logmany:LogClient:end:30000"});  // no FreePluginAll
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(CountLines(ReadFile(tree.Path("log/end.log"))), 30000);
}

TEST(LogPlugin, ServerChannelsThroughTheServerLoader) {
  InstallTree tree("ServerModuleLoader.so");
  tree.AddLibrary(std::string(KORVANE_DIST) + "/server/plugins/LogServer/LogServer.so", "LogServer");
  auto run = tree.RunHost({"load:2052", "log:LogServer:NativeGateway/day 0000ABCD 9.5.bin:n:1:1:framed",
                           "logmany:LogServer:many:10000", "freeall"});
  EXPECT_THAT(run.output, ElementsAre("load 1", "log channel", "logmany 10000", "freeall 1"));
  EXPECT_EQ(runtime_test::MaskStamps(ReadFile(tree.Path("log/NativeGateway/day 0000ABCD 9.5.bin.log"))),
            std::string("\x01[I][STAMP]framed\n\0", 19));
  EXPECT_EQ(CountLines(ReadFile(tree.Path("log/many.log"))), 10000);
}
