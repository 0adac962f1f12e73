// OutFrame's send: a frame longer than a frame may be is refused with a log
// line instead of going out cut short.
#include "OutFrame.h"

#include <gtest/gtest.h>

#include "ServerManager.h"
#include "TestSupport.h"

namespace servicehost {
namespace {

TEST(OutFrame, AFrameOverTheLimitIsRefusedWithALogLine) {
  const std::string folder = test::MakeTempFolder("outframe");
  {
    TServerManager manager(folder);
    const struct {
      uint32_t length;
      bool refused;
    } cases[] = {{0x1FFFF, false}, {0x20000, true}, {0x7FFFFFFF, true}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.length);
      OutFrame frame;
      frame.Notice(manager, 0x3042, 1, 1);
      frame.SetLength(c.length);
      // No client session: a frame that passes the check reaches the send,
      // which logs its own failure text.
      EXPECT_EQ(frame.SendTo(manager, 4, "no session here"), -1);
      const std::string log = test::ReadFile(manager.log().path());
      const std::string refused = "帧长度 " + std::to_string(c.length) + " 超出范围";
      EXPECT_EQ(log.find(refused) != std::string::npos, c.refused);
    }
    EXPECT_NE(test::ReadFile(manager.log().path()).find("no session here"), std::string::npos);
  }
  test::RemoveTree(folder);
}

}  // namespace
}  // namespace servicehost
