// Cases that end or configure a whole process run in a child whose exit the
// test checks: closing the last form ends the process with code 0; the DPI
// read at start-up scales positions; a real window under X11 shows what the
// form drew.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TestForms.h"
#include "platform/Process.h"
#include "platform/Sync.h"

namespace {

struct ProbeRun {
  int exitCode = -1;
  std::string output;
};

// Runs the probe on a fresh installation folder with the given environment.
ProbeRun RunProbe(const std::string& scenario, const std::vector<std::pair<std::string, std::string>>& env,
                  const std::string& defaultPri = "") {
  char tmpl[] = "/tmp/vornprobe-XXXXXX";
  EXPECT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::system(("mkdir -p '" + dir + "/config' '" + dir + "/log'").c_str());
  if (!defaultPri.empty()) std::ofstream(dir + "/config/korvane.Default.pri") << defaultPri;
  for (auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
  auto process = platform::Process::Spawn(VORN_PROBE, {scenario, dir});
  for (auto& [k, v] : env) unsetenv(k.c_str());
  ProbeRun run;
  if (!process) return run;
  EXPECT_TRUE(process->Wait(60000));
  run.exitCode = process->ExitCode();
  std::ifstream in(dir + "/probe.txt");
  std::stringstream s;
  s << in.rdbuf();
  run.output = s.str();
  std::system(("rm -rf '" + dir + "'").c_str());
  return run;
}

TEST(ProcessEnd, ClosingTheLastFormEndsTheProcessWithCode0) {
  ProbeRun run = RunProbe("lastform", {{"SDL_VIDEODRIVER", "offscreen"}});
  EXPECT_EQ(run.exitCode, 0);
}

TEST(ProcessEnd, ClosingOneOfTwoFormsKeepsTheProcess) {
  ProbeRun run = RunProbe("twoforms", {{"SDL_VIDEODRIVER", "offscreen"}});
  EXPECT_EQ(run.exitCode, 7);
}

TEST(ProcessEnd, QuitLoopExEndsEveryLevelAndLaterOnes) {
  ProbeRun run = RunProbe("quitloopex", {{"SDL_VIDEODRIVER", "offscreen"}});
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

struct DpiCase {
  const char* dpi;
  const char* pri;
  const char* expected;
};

TEST(Dpi, PositionsSizesAndRegionBinding) {
  // At 144 DPI (scale 1.5) a control redraw leaves the target bound to the
  // whole window; at 192 it binds the control's own pixels.
  const DpiCase cases[] = {
      {"96", "", "scale=1 pos=100,50 size=200,100 formpos=100,50 bound=11,7,31,17"},
      {"144", "", "scale=1.5 pos=150,75 size=300,150 formpos=100,50 bound=0,0,300,150"},
      {"192", "", "scale=2 pos=200,100 size=400,200 formpos=100,50 bound=22,14,62,34"},
      {"192", "[korvane]\nawaredpi=0\n", "scale=1 pos=100,50 size=200,100 formpos=100,50 bound=11,7,31,17"},
  };
  for (const DpiCase& c : cases) {
    ProbeRun run = RunProbe("dpi", {{"SDL_VIDEODRIVER", "offscreen"}, {"KORVANE_DPI", c.dpi}}, c.pri);
    EXPECT_EQ(run.exitCode, 0) << c.dpi;
    EXPECT_EQ(run.output, std::string(c.expected) + "\n") << "KORVANE_DPI=" << c.dpi << " " << c.pri;
  }
}

TEST(Screenshot, ARealWindowShowsTheFormsColours) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: the screenshot needs an X server (CI runs xvfb-run)";
  ProbeRun run = RunProbe("screenshot", {{"SDL_VIDEODRIVER", "x11"}});
  if (run.exitCode == 77) GTEST_SKIP() << "X11 not available to the probe";
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

}  // namespace
