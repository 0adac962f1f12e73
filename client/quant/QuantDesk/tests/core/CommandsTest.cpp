// The tool-bar commands as MainShell delivers them to the quant frame: only
// from "TOOLBAR_SENDER" to QuantDesk's own frame; the editor started as a
// program with an argument vector in an installation whose path has blanks;
// the theme event by the skin.
#include <chrono>
#include <fstream>
#include <thread>

#include <sys/stat.h>

#include "Commands.h"
#include "Globals.h"
#include "PanelFixture.h"
#include "QuantDeskShellStubs.h"
#include "RecordingDialogs.h"

namespace qdtest {
namespace {

// Holds the skin id in a plain field, so a test can change it between two events and see that the
// handler asks the shell again each time.
class SkinShell final : public korvane::stubs::IMainShellApiStub {
 public:
  int skin = 0;
  int GetSkinId() override { return skin; }
};

// Sets the shell, the quant interface and the installation folder in the process-wide Globals().
// The shell is a member of this fixture, so TearDown has to clear the pointer before the object
// goes away.
class CommandsTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    quantdesk::Globals().mainShell = &shell_;
    quantdesk::Globals().quant = quant_.Api();
    // The folder name holds a blank, a single quote and a double quote. A command line pasted
    // together for a shell would split or end its quoting here, while an argument vector and a
    // working folder carry the path unchanged.
    install_ = folder_.path() + "/Korvane install 'a\"b";
    const std::string editor = install_ + "/Zudev/Editor";
    std::filesystem::create_directories(editor);
    // The recording launcher: its arguments and working folder to a file.
    const std::string script = editor + "/zquant";
    // The script finds its output file from $0 and not from the working folder, so a start in a
    // wrong folder is still recorded and shows up in the text. It appends, so an earlier line is
    // kept.
    std::ofstream(script) << "#!/bin/sh\necho \"argc=$# $(pwd)\" >> \"$(dirname \"$0\")/started.txt\"\n";
    ::chmod(script.c_str(), 0755);
    quantdesk::Globals().installFolder = install_;
    Dialogs() = {};
  }
  void TearDown() override {
    quantdesk::Globals().mainShell = nullptr;
    quantdesk::Globals().quant = nullptr;
    quantdesk::Globals().installFolder.clear();
    PanelTest::TearDown();
  }
  std::string Started() const { return install_ + "/Zudev/Editor/started.txt"; }
  void Send(const char* sender, void* receiver, const char* command) {
    quantdesk::LinkCallback(nullptr, receiver, sender, command, "");
  }

  SkinShell shell_;
  std::string install_;
};

TEST_F(CommandsTest, OnlyTheToolbarsCommandsToThisFrameAreHandled) {
  OpenPanel();
  int dialogs = 0;
  // Counts the openings asked of the strategy list. It answers false, so nothing has to be filled
  // in or closed.
  panel_->List()->SetDialog([&](unsigned) {
    ++dialogs;
    return false;
  });
  // The receiver travels as void*, which keeps no type. Converting to VLCtrl* first fixes which
  // base address is passed, the same conversion as for the stranger below.
  void* frame = static_cast<VLCtrl*>(panel_);
  VLCtrl stranger;
  const struct {
    const char* name;
    const char* sender;
    void* receiver;
    const char* command;
  } ignored[] = {
      {"another sender", "QuoteBoard", frame, "NewStrategy"},
      {"no sender", nullptr, frame, "CombMonitor"},
      {"a window that is not the frame", "TOOLBAR_SENDER", &stranger, "NewStrategy"},
      {"no window", "TOOLBAR_SENDER", nullptr, "PipInstall"},
      {"Jupyter", "TOOLBAR_SENDER", frame, "Jupyter"},
      {"unknown", "TOOLBAR_SENDER", frame, "newstrategy"},
  };
  // Each row breaks one condition and keeps the others valid. The last one differs from a real
  // command only in its capitals, so command names are matched by case. The counters are checked
  // inside the loop so that the trace names the row at fault.
  for (const auto& c : ignored) {
    SCOPED_TRACE(c.name);
    Send(c.sender, c.receiver, c.command);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(Dialogs().foldPresses, 0);
    EXPECT_TRUE(Dialogs().pipInstallOwners.empty());
  }
  // The same commands with the right sender and frame do act, so the zeros above come from the
  // refusal and not from a hook that never counts.
  Send("TOOLBAR_SENDER", frame, "NewStrategy");
  EXPECT_EQ(dialogs, 1);
  Send("TOOLBAR_SENDER", frame, "CombMonitor");
  EXPECT_EQ(Dialogs().foldPresses, 1);
  Send("TOOLBAR_SENDER", frame, "PipInstall");
  ASSERT_EQ(Dialogs().pipInstallOwners.size(), 1u);
  EXPECT_EQ(Dialogs().pipInstallOwners[0], form_);
}

TEST_F(CommandsTest, EditStrategyStartsTheEditorProgramWithoutAShell) {
  OpenPanel();
  VLCtrl stranger;
  // Refused first: each would have been started before the one that counts.
  Send("TOOLBAR", static_cast<VLCtrl*>(panel_), "EditStrategy");
  Send("TOOLBAR_SENDER", &stranger, "EditStrategy");
  Send("TOOLBAR_SENDER", static_cast<VLCtrl*>(panel_), "EditStrategy");
  std::string text;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The child runs on its own time, so the file may be missing or half written at first. The loop
  // waits for the line's end, not just for some text, and gives up after 20 seconds.
  while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(Started());
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(text, "argc=0 " + install_ + "/Zudev/Editor\n");
}

TEST_F(CommandsTest, TheThemeEventFollowsTheSkin) {
  OpenPanel();
  shell_.skin = 1;
  EXPECT_EQ(quantdesk::FrameEventSink().OnFrameEvent(korvane::kFrameEventSkin, 0, 0), 0);
  EXPECT_EQ(quantdesk::QuantPalette[quantdesk::kRoleDialogBack], 0xE6E8ECu);
  EXPECT_EQ(quantdesk::QuantPalette[quantdesk::kRoleAccent], 0x404353u);
  // Going back to skin 0 proves that the handler rewrites both entries, and leaves the shared
  // palette on that skin's colours.
  shell_.skin = 0;
  quantdesk::FrameEventSink().OnFrameEvent(korvane::kFrameEventSkin, 0, 0);
  EXPECT_EQ(quantdesk::QuantPalette[quantdesk::kRoleDialogBack], 0xFFFFFFu);
  EXPECT_EQ(quantdesk::QuantPalette[quantdesk::kRoleAccent], 0x8767A5u);
}

}  // namespace
}  // namespace qdtest
