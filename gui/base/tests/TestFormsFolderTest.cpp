// The shared window-test harness's installation folder lives as long as its
// test process: a run leaves nothing in the temporary folder unless asked to.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestForms.h"
#include "platform/Process.h"

namespace fs = std::filesystem;

namespace {

// Runs only as the child of the case below: prepares the harness and tells
// the parent where its folder is.
TEST(TestFormsFolder, ChildReportsItsFolder) {
  const char* report = std::getenv("VORNTEST_FOLDER_REPORT");
  if (!report) GTEST_SKIP() << "the child of TheFolderGoesAtExitUnlessKept";
  vorntest::Prepare();
  std::ofstream(report) << vorntest::InstallDir();
}

TEST(TestFormsFolder, TheFolderGoesAtExitUnlessKept) {
  struct Case {
    const char* keep;
    bool kept;
  } cases[] = {{nullptr, false}, {"1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keep ? "KORVANE_TEST_KEEP=1" : "no keep");
    char tmpl[] = "/tmp/vorntest-report-XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    setenv("VORNTEST_FOLDER_REPORT", tmpl, 1);
    if (c.keep) setenv("KORVANE_TEST_KEEP", c.keep, 1);
    auto child = platform::Process::Spawn("/proc/self/exe", {"--gtest_filter=TestFormsFolder.ChildReportsItsFolder"});
    unsetenv("VORNTEST_FOLDER_REPORT");
    unsetenv("KORVANE_TEST_KEEP");
    ASSERT_TRUE(child);
    ASSERT_TRUE(child->Wait(60000));
    EXPECT_EQ(child->ExitCode(), 0);
    std::stringstream folder;
    folder << std::ifstream(tmpl).rdbuf();
    fs::remove(tmpl);
    ASSERT_EQ(folder.str().rfind("/tmp/vorntest-", 0), 0u) << folder.str();
    EXPECT_EQ(fs::exists(folder.str()), c.kept) << folder.str();
    std::error_code ec;
    fs::remove_all(folder.str(), ec);
  }
}

}  // namespace
