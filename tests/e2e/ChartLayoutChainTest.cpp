// A chart kept in a frame: the probe's chart frame on MainShell's page 12
// stores the chart's layout text in its frame record; MainShell writes the
// record with the workspace, and after a client restart the frame is made
// from it and the chart shows the same panes, shares, price style and zoom
// level, and the same indicators with their parameters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Chain.h"

namespace {

class ChartLayoutChain : public e2e::Chain {
 protected:
  // The probe registers its chart frame class for this suite only; the
  // indicators are the installation's.
  static void SetUpTestSuite() {
    ::setenv("KORVANE_PROBE_CHART_FRAME", "1", 1);
    StartSuite(nullptr);
  }

  // The frame's factory answer since `since`, page 12 shown. The factory
  // runs while the page is shown, before the probe answers; a page that was
  // active when the client ended shows again at its start.
  std::string ShowChartPage(std::size_t since) {
    EXPECT_EQ(Ask("page 12", "page"), "page 12") << Recent();
    const std::vector<std::string> made = Lines("qb chartframe", since);
    return made.empty() ? std::string() : made.back();
  }
};

TEST_F(ChartLayoutChain, TheFramesRecordKeepsTheChartsLayoutThroughARestart) {
  ASSERT_EQ(ShowChartPage(inst.Seen().size()), "qb chartframe made 0") << Recent();
  const std::string applied = Ask(
      R"(qb chartframelayout {"KStyle":1,"nChart":3,"nKShaps":9,"vChart":[{"fRate":0.5},{"fRate":0.3},{"fRate":0.2}]})",
      "qb chartframelayout");
  std::string layout = applied.substr(std::string("qb chartframelayout ").size());
  ASSERT_EQ(layout.rfind("{\"KStyle\":1,", 0), 0u) << applied;
  EXPECT_NE(layout.find("\"nChart\":3"), std::string::npos) << layout;
  EXPECT_NE(layout.find("\"nKShaps\":9"), std::string::npos) << layout;
  EXPECT_NE(layout.find("\"fRate\":0.30000001192092896"), std::string::npos) << layout;  // read as a float
  // The chart's own indicators: MA over the prices, VOL in the first
  // sub-pane, each with its parameters.
  ASSERT_EQ(Ask("qb chartframeindicator MA", "qb chartframeindicator"), "qb chartframeindicator") << Recent();
  ASSERT_EQ(Ask("qb chartframeindicator VOL", "qb chartframeindicator"), "qb chartframeindicator") << Recent();
  const std::string named = Ask("qb chartframelayout", "qb chartframelayout");
  layout = named.substr(std::string("qb chartframelayout ").size());
  const std::size_t ma = layout.find("\"name\":\"MA\"}");
  const std::size_t vol = layout.find("\"name\":\"VOL\"}");
  ASSERT_NE(ma, std::string::npos) << layout;
  ASSERT_NE(vol, std::string::npos) << layout;
  EXPECT_LT(ma, vol) << layout;  // pane 0 before pane 1
  EXPECT_NE(layout.find("\"fParams\":[5.0,10.0,"), std::string::npos) << layout;
  ASSERT_EQ(Ask("qb chartframesave", "qb chartframesave"), "qb chartframesave 1") << Recent();

  std::string why;
  ASSERT_TRUE(inst.Restart(&why)) << why;
  // Lines from here on are the new processes' (what the old ones still
  // wrote came in before them).
  const std::size_t beforeRestart = inst.RunStart();
  ASSERT_TRUE(inst.WaitFor("lk state 10", beforeRestart)) << inst.Logs();
  ASSERT_EQ(ShowChartPage(beforeRestart), "qb chartframe made 1") << Recent();
  EXPECT_EQ(Ask("qb chartframelayout", "qb chartframelayout"), "qb chartframelayout " + layout) << Recent();
}

}  // namespace
