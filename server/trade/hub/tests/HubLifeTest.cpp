// The hub's life at its edges: the plug-in freed without ever being asked
// for its interface, and the log folders trimmed when the hub is built.
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "HubFixture.h"

namespace korvane::hub::test {
namespace {

namespace fs = std::filesystem;

// The plug-in loaded, initialised and freed in a fresh process (the test
// below starts this program again for it: a fork of this threaded process
// could hang in the loader or the allocator). Its exit code tells the step.
TEST(HubChild, DISABLED_LoadInitAndFree) {
  const char* plugin = std::getenv("KORVANE_HUB_CHILD_PLUGIN");
  if (plugin == nullptr) GTEST_SKIP() << "run by PluginFreedWithoutBeingAsked...";
  void* handle = ::dlopen(plugin, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) ::_exit(10);
  auto load = reinterpret_cast<int (*)(int)>(::dlsym(handle, "OnPluginLoad"));
  auto init = reinterpret_cast<OnPluginInitFn>(::dlsym(handle, "OnPluginInit"));
  auto freePlugin = reinterpret_cast<OnPluginFreeFn>(::dlsym(handle, "OnPluginFree"));
  if (!load || !init || !freePlugin) ::_exit(11);
  if (load(1033) != 1033) ::_exit(12);
  if (init(nullptr) != 0) ::_exit(13);
  ::_exit(freePlugin() == 0 ? 0 : 14);
}

TEST_F(HubTest, PluginFreedWithoutBeingAskedWritesAnEmptyParameterFileAndEnds) {
  // A private copy of the plug-in, so that its state is its own.
  const std::string folder = root + "/plugins/NativeGateway";
  fs::create_directories(folder);
  fs::copy_file(NATIVEGATEWAY_SO, folder + "/NativeGateway.so");
  // In a child process: the freed plug-in's Trade stays allocated until its
  // process ends, which is this child's.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back("KORVANE_PROGRAM_DIR=" + root);
  env.push_back("KORVANE_HUB_CHILD_PLUGIN=" + folder + "/NativeGateway.so");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=HubChild.DISABLED_LoadInitAndFree", disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
  pid_t child = -1;
  ASSERT_EQ(::posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::ifstream file(root + "/config/TvTrade.CalcParam.pri", std::ios::binary);
  ASSERT_TRUE(file.good());
  std::uint32_t words[3] = {};
  file.read(reinterpret_cast<char*>(words), sizeof words);
  EXPECT_EQ(file.gcount(), 8);  // size word and count, no record
  EXPECT_EQ(words[0], sizeof(TCalcParam));
  EXPECT_EQ(words[1], 0u);
}

TEST_F(HubTest, LogFoldersKeepTheirThirtyNewestNamedLogFiles) {
  const std::string folder = root + "/log/CtpGateway";
  fs::create_directories(folder + "/a-00.log");  // a folder, never deleted
  for (int i = 1; i <= 35; ++i) std::ofstream(folder + FormatText("/f-%02d.log", i)) << i;
  std::ofstream(folder + "/a-other.txt") << "kept";
  fs::create_symlink(folder + "/f-35.log", folder + "/a-01.log");  // not a regular file
  const std::string other = root + "/log/NativeGateway";
  fs::create_directories(other);
  for (int i = 1; i <= 3; ++i) std::ofstream(other + FormatText("/n-%d.log", i)) << i;
  MakeHub();
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = {"a-00.log", "a-01.log", "a-other.txt"};
  for (int i = 6; i <= 35; ++i) expected.push_back(FormatText("f-%02d.log", i));
  EXPECT_EQ(left, expected);
  EXPECT_EQ(std::distance(fs::directory_iterator(other), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace korvane::hub::test
