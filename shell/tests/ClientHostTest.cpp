// The client program from a test installation: korvane v9.5 with the plug-in
// loader, MainShell and a probe plug-in that drives MainShell through two
// FIFOs (commands in, findings out).
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

#include "ClientInstallation.h"
#include "Workspace.h"
#include "platform/Process.h"

namespace {

namespace fs = std::filesystem;

using clienttest::Installation;
using clienttest::Launch;
using clienttest::Quit;
using clienttest::Started;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every file of a folder, read together.
std::string ReadFolder(const fs::path& folder) {
  std::string all;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) all += ReadAll(e.path());
  return all;
}

// Waits (up to 60 s) until a file's text holds the piece.
bool Eventually(const std::function<std::string()>& read, const std::string& piece) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (read().find(piece) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines) {
    if (l == line) return true;
  }
  return false;
}
int CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const auto& l : lines) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

TEST(ClientHost, PagesFramesBusAndTheWorkspaceAcrossARestart) {
  Installation inst;
  {
    auto host = inst.Start();
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(inst.Line("ready"), "ready");
    EXPECT_EQ(inst.Line("factory P1"), "factory P1 group 1 handle 0") << "page 1 is shown first, no record yet";

    inst.Send("group 1");
    auto lines = inst.Until("sent");
    EXPECT_TRUE(Has(lines, "rx0 Probe ping [\xD6\xD0;]"));
    EXPECT_TRUE(Has(lines, "rx1 Probe ping [\xD6\xD0;]"));
    EXPECT_EQ(CountPrefix(lines, "rx"), 2) << "group 1 reaches groups 1 and 0 only";

    inst.Send("page 3");
    lines = inst.Until("page ");
    EXPECT_EQ(lines.back(), "page 3");
    EXPECT_TRUE(Has(lines, "factory P3 group 3 handle 0")) << "page 3's factory runs when page 3 first shows";
    EXPECT_TRUE(Has(lines, "event 2 3"));
    EXPECT_TRUE(Has(lines, "rx3 MainShell SwitchTab []"));
    EXPECT_TRUE(Has(lines, "rx0 MainShell SwitchTab []"));
    EXPECT_EQ(CountPrefix(lines, "rx"), 2) << "SwitchTab to page 3 reaches groups 3 and 0 only";
    EXPECT_EQ(CountPrefix(lines, "factory P1"), 0) << "frames are made once";

    inst.Send("option 7");
    EXPECT_EQ(inst.Line("option5"), "option5 7 option3 1");
    inst.Send("tools");
    EXPECT_EQ(inst.Line("tools"), "tools 28 last 150") << "27 built-ins and the probe's button";
    inst.Send("page 1");
    inst.Until("page ");
    inst.Send("pixel");
    EXPECT_EQ(inst.Line("pixel"), "pixel 00CC33 size 1") << "the probe's frame is drawn in its rectangle";
    inst.Send("page 3");
    inst.Until("page ");
    inst.Send("maximise");
    EXPECT_EQ(inst.Line("maximised"), "maximised 1");

    // Shift+F2, registered twice by the probe: one call.
    inst.Send("key 113");
    inst.Send("keyup 113");
    inst.Send("mark");
    lines = inst.Until("mark");
    EXPECT_TRUE(Has(lines, "hotkey 001 113"));
    EXPECT_EQ(CountPrefix(lines, "hotkey"), 1);

    // View menu, "Skin 2": event 1 once, then event 6.
    inst.Send("focus");
    inst.Until("focused");
    inst.Send("open View");
    inst.Send("pick 3");
    lines = inst.Until("event 6 ");
    EXPECT_EQ(CountPrefix(lines, "event 1 "), 1);
    EXPECT_TRUE(Has(lines, "event 6 0"));

    // Window menu, "Close" after a click into the page-1 frame: the frame is
    // hidden but stays valid; opening its class again shows the same frame.
    inst.Send("page 1");
    inst.Until("page ");
    inst.Send("click 600 400");
    inst.Send("open Window");
    inst.Send("pick 5");
    inst.Send("shown 0");
    EXPECT_EQ(inst.Line("shown"), "shown 0 save 1");
    inst.Send("open Window");
    inst.Send("pick 1");
    inst.Send("shown 1");
    lines = inst.Until("shown");
    EXPECT_EQ(lines.back(), "shown 1 save 1");
    EXPECT_EQ(CountPrefix(lines, "factory"), 0) << "the hidden frame is shown again, not made anew";

    // Tool bar 0's first button (GRID) on page 1: to groups 1 and 0.
    inst.Send("click 20 68");
    inst.Send("mark");
    lines = inst.Until("mark");
    EXPECT_TRUE(Has(lines, "rx1 TOOLBAR_SENDER GRID []"));
    EXPECT_TRUE(Has(lines, "rx0 TOOLBAR_SENDER GRID []"));
    EXPECT_EQ(CountPrefix(lines, "rx"), 2);
    // Tool bar 1 shows with page 2 only; its button sends to group 2.
    inst.Send("page 2");
    inst.Until("page ");
    inst.Send("click 20 96");
    inst.Send("mark");
    lines = inst.Until("mark");
    EXPECT_TRUE(Has(lines, "rx2 TOOLBAR_SENDER QuantTool [q]"));
    EXPECT_TRUE(Has(lines, "rx0 TOOLBAR_SENDER QuantTool [q]"));
    EXPECT_EQ(CountPrefix(lines, "rx"), 2);
    inst.Send("page 1");
    inst.Until("page ");

    inst.Send("save 7999");
    EXPECT_EQ(inst.Line("save"), "save 7999 1");
    inst.Send("save 8000");
    EXPECT_EQ(inst.Line("save"), "save 8000 0") << "8,000 bytes are refused, the old record kept";
    inst.Send("page 1");
    inst.Until("page ");
    inst.Send("quit");
    lines = inst.Until("rx3 MainShell QuitNotice");
    EXPECT_FALSE(lines.empty()) << "the quit notice reaches every receiver";
    ASSERT_TRUE(host->Wait(60000));
    EXPECT_EQ(host->ExitCode(), 0);
  }
  EXPECT_TRUE(fs::exists(inst.root() / "config/MainShell/Workspace.dat"));
  {
    auto host = inst.Start();
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(inst.Line("ready"), "ready");
    EXPECT_EQ(inst.Line("factory P1"), "factory P1 group 1 handle 1 load 1 size 7999 match 1")
        << "the record survives close and restart byte for byte";
    EXPECT_TRUE(Quit(inst, *host));
  }
}

// Display options, a layout saved while its factory ran and the layout
// calls' edge cases, across a restart; events 3 (option 3 changed) and 7
// (the main form minimised) reach the sink.
TEST(ClientHost, OptionsLayoutsAndEventsAcrossARestart) {
  Installation inst;
  {
    std::unique_ptr<platform::Process> host;
    ASSERT_TRUE(Launch(inst, host));
    inst.Send("option 7");
    auto lines = inst.Until("option5");
    EXPECT_EQ(lines.empty() ? "" : lines.back(), "option5 7 option3 1");
    EXPECT_EQ(CountPrefix(lines, "event 3 "), 1) << "option 3 changed";
    inst.Send("saveoptions");  // as the general settings do after saving
    EXPECT_EQ(inst.Line("options saved"), "options saved");
    inst.Send("unknown");
    EXPECT_EQ(inst.Line("unknown"), "unknown 0 zeroed 1");
    inst.Send("page 3");
    lines = inst.Until("page ");
    EXPECT_TRUE(Has(lines, "factory save 1")) << "a save from inside the factory is the new frame's";
    inst.Send("open _");
    EXPECT_EQ(inst.Line("event 7"), "event 7 0");
    inst.Send("page 1");  // page 3 is made again only when it shows after the restart
    inst.Until("page ");
    EXPECT_TRUE(Quit(inst, *host));
  }
  {
    std::unique_ptr<platform::Process> host;
    ASSERT_TRUE(Launch(inst, host));
    inst.Send("options");
    EXPECT_EQ(inst.Line("options"), "options 7 1") << "options survive a restart";
    inst.Send("page 3");
    auto lines = inst.Until("page ");
    EXPECT_EQ(CountPrefix(lines, "factory P3 group 3 handle 1 load 1 size 13 "), 1) << ::testing::PrintToString(lines);
    EXPECT_TRUE(Has(lines, "short P3 1 3")) << "a short buffer gets size - 1 bytes and the terminator";
    EXPECT_TRUE(Quit(inst, *host));
  }
}

// Frame event 4 comes once every plug-in has started (the first turn of the
// loop) and again only when option 4, the update command's, changes.
TEST(ClientHost, TheUpdateEventComesAfterTheStartAndWhenOption4Changes) {
  Installation inst;
  auto host = inst.Start();
  ASSERT_NE(host, nullptr);
  auto lines = inst.Until("event 4 ");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "event 4 0");
  inst.Send("update 0");  // unchanged: no event
  lines = inst.Until("update option");
  EXPECT_EQ(CountPrefix(lines, "event 4 "), 0);
  inst.Send("update 1");
  lines = inst.Until("update option");
  EXPECT_EQ(CountPrefix(lines, "event 4 "), 1);
  inst.Send("update 1");
  lines = inst.Until("update option");
  EXPECT_EQ(CountPrefix(lines, "event 4 "), 0);
  EXPECT_TRUE(Quit(inst, *host));
}

// ShowPage refuses pages below 1. The Window menu opens a class of a fixed
// page on that page. A page whose last frame was closed stays empty after a
// restart: its defaults do not come back.
TEST(ClientHost, WindowMenuOpensFixedPagesThereAndClosedPagesStayEmpty) {
  Installation inst;
  {
    std::unique_ptr<platform::Process> host;
    ASSERT_TRUE(Launch(inst, host));
    for (const char* below1 : {"page 0", "page -2"}) {
      inst.Send(below1);
      EXPECT_EQ(inst.Line("page "), "page 1") << below1 << ": pages are numbered from 1";
    }
    inst.Send("focus");
    inst.Until("focused");
    inst.Send("open Window");
    inst.Send("pick 4");  // "Probe 3", a class of page 3, opened from page 1
    EXPECT_EQ(inst.Line("factory P3"), "factory P3 group 3 handle 0");
    inst.Send("page 3");
    EXPECT_EQ(inst.Line("page "), "page 3");
    inst.Send("click 600 400");
    inst.Send("open Window");
    inst.Send("pick 5");  // Close
    inst.Send("shown3 0");
    EXPECT_EQ(inst.Line("shown"), "shown 0 save 1");
    inst.Send("page 1");
    inst.Until("page ");
    EXPECT_TRUE(Quit(inst, *host));
  }
  {
    std::unique_ptr<platform::Process> host;
    ASSERT_TRUE(Launch(inst, host));
    inst.Send("page 3");
    const auto lines = inst.Until("page ");
    EXPECT_EQ(CountPrefix(lines, "factory P3"), 0)
        << "the closed page's default frame came back; workspace:\n"
        << ReadAll(inst.root() / "config/MainShell/Workspace.dat");
    EXPECT_TRUE(Quit(inst, *host));
  }
}

TEST(ClientHost, AZoneReturnedTwiceIsPlacedOnceAndFramesOfUnknownClassesAreKept) {
  Installation inst;
  const fs::path file = inst.root() / "config/MainShell/Workspace.dat";
  fs::create_directories(file.parent_path());
  mainshell::Workspace seeded = mainshell::Workspace::Defaults();
  seeded.frames = {{L"ProbePage1", 1, 0, ""}, {L"GoneClass", 1, 1, "kept$\xD6\xD0 %;"}, {L"GoneToo", 9, 0, "x"}};
  ASSERT_TRUE(mainshell::SaveWorkspace(file.string(), seeded));

  std::unique_ptr<platform::Process> host;
  ASSERT_TRUE(Launch(inst, host));
  inst.Send("twice");
  EXPECT_EQ(inst.Line("twice"), "twice calls 2 placed 1 events 1 shown 1")
      << "both late classes of page 1 made a frame; the zone both returned is placed and told of its host once";
  inst.Send("page 3");
  inst.Until("page ");
  inst.Send("shared");
  EXPECT_EQ(inst.Line("shared"), "shared calls 3 placed 1 events 1 shown 1")
      << "returned once more for page 3, the one frame moves there and shows";
  EXPECT_TRUE(Quit(inst, *host));

  const mainshell::Workspace saved = mainshell::LoadWorkspace(file.string());
  int shared = 0, gone = 0, goneToo = 0;
  for (const auto& e : saved.frames) {
    shared += e.className.rfind(L"ProbeTwice", 0) == 0 ? 1 : 0;
    if (e.className == L"GoneClass") {
      ++gone;
      EXPECT_EQ(e.group, 1);
      EXPECT_EQ(e.share, 1);
      EXPECT_EQ(e.record, "kept$\xD6\xD0 %;");
    }
    if (e.className == L"GoneToo") {
      ++goneToo;
      EXPECT_EQ(e.group, 9);
      EXPECT_EQ(e.record, "x");
    }
  }
  EXPECT_EQ(shared, 1) << "one frame for the zone returned three times";
  EXPECT_EQ(gone, 1) << "a frame of a class nobody registered is kept as it was";
  EXPECT_EQ(goneToo, 1) << "also on a page never shown";
}

// A hot key of a plain typing key, or of Shift and a typing key, is taken
// from any form, unless a text box of that form has the keyboard focus: a
// VCEdit or a plug-in's own box, by the toolkit's one rule for text boxes.
TEST(ClientHost, PlainKeysOfAnotherFormAreTakenUnlessATextBoxHasTheFocus) {
  Installation inst;
  std::unique_ptr<platform::Process> host;
  ASSERT_TRUE(Launch(inst, host));
  inst.Send("form");
  ASSERT_EQ(inst.Line("form"), "form shown");
  const struct {
    const char* what;
    int focus;  // 0 none, 1 the VCEdit, 2 the plug-in's TPriceEdit
    int shift;
    const char* hotkey;
    int calls;
  } cases[] = {
      {"K, no text box", 0, 0, "hotkey 000 75", 1},
      {"K into a VCEdit", 1, 0, "hotkey 000 75", 0},
      {"K into a plug-in's text box", 2, 0, "hotkey 000 75", 0},
      {"Shift+K, no text box", 0, 1, "hotkey 001 75", 1},
      {"Shift+K into a VCEdit", 1, 1, "hotkey 001 75", 0},
      {"Shift+K into a plug-in's text box", 2, 1, "hotkey 001 75", 0},
      {"K again, no text box", 0, 0, "hotkey 000 75", 1},
  };
  for (const auto& c : cases) {
    inst.Send("plain " + std::to_string(c.focus) + " " + std::to_string(c.shift));
    inst.Send("mark");
    const auto lines = inst.Until("mark");
    EXPECT_EQ(CountPrefix(lines, c.hotkey), c.calls) << c.what;
  }
  EXPECT_TRUE(Quit(inst, *host));
}

// The page tabs of the caption bar: the tab of the page shown is drawn apart
// from the others (page 2 and page 7 must not look alike), and the mark moves
// with the page.
TEST(ClientHost, TheTabOfThePageShownIsDrawnApartFromTheOthers) {
  Installation inst;
  std::unique_ptr<platform::Process> host;
  ASSERT_TRUE(Launch(inst, host));
  // "tabs <caption>=<background>/<bottom edge> ...", in tab order.
  auto tabs = [&] {
    inst.Send("tabs");
    std::istringstream line(inst.Line("tabs"));
    std::string word;
    std::vector<std::string> colours;
    line >> word;
    while (line >> word) {
      if (word.find('=') != std::string::npos) colours.push_back(word.substr(word.find('=') + 1));
    }
    return colours;
  };
  const struct {
    int page, tab;  // the tabs show pages 1, 2, 3 and 7
  } cases[] = {{3, 3}, {1, 1}, {7, 4}, {2, 2}};
  for (const auto& [page, shown] : cases) {
    inst.Send("page " + std::to_string(page));
    inst.Until("page ");
    const std::vector<std::string> colours = tabs();
    if (page == 3) {
      inst.Send("caption");
      EXPECT_EQ(inst.Line("caption"), "caption korvane v9.5") << "the task bar names the main window by the program";
    }
    ASSERT_GE(colours.size(), 4u) << "pages 1, 2, 3 and 7";
    const size_t at = size_t(shown - 1);
    for (size_t i = 0; i < colours.size(); ++i) {
      if (i == at) continue;
      EXPECT_NE(colours[i], colours[at]) << "page " << page << " shown: tab " << i + 1 << " looks like its tab";
      EXPECT_EQ(colours[i], colours[at == 0 ? 1 : 0]) << "the tabs of pages not shown look alike";
    }
  }
  EXPECT_TRUE(Quit(inst, *host));
}

// A plug-in deletes a header control, a status-bar control, a bus receiver
// and a frame-event sink it handed MainShell without taking them back: the
// next layout, command and event touch none of them.
TEST(ClientHost, ControlsDeletedWithoutTakingThemBackAreNeverTouched) {
  Installation inst;
  std::unique_ptr<platform::Process> host;
  ASSERT_TRUE(Launch(inst, host));
  inst.Send("gone");
  const auto lines = inst.Until("gone done");
  ASSERT_FALSE(lines.empty()) << "the client died";
  EXPECT_EQ(CountPrefix(lines, "rx gone"), 0);
  EXPECT_EQ(CountPrefix(lines, "sink gone"), 0);
  EXPECT_EQ(CountPrefix(lines, "event 3 "), 1) << "the live sink still hears the event";
  EXPECT_TRUE(Quit(inst, *host));
}

// Two callbacks of one key: the first unregisters the second and leaves the
// key unconsumed; the second, no longer registered, is not called.
TEST(ClientHost, AHotKeyUnregisteredByAnEarlierCallbackOfItsKeyIsNotCalled) {
  Installation inst;
  std::unique_ptr<platform::Process> host;
  ASSERT_TRUE(Launch(inst, host));
  inst.Send("focus");
  ASSERT_EQ(inst.Line("focused"), "focused");
  inst.Send("f3");
  inst.Send("mark");
  const auto lines = inst.Until("mark");
  EXPECT_EQ(CountPrefix(lines, "hotkey first"), 1);
  EXPECT_EQ(CountPrefix(lines, "hotkey second"), 0);
  EXPECT_TRUE(Quit(inst, *host));
}

// The client starts first: ClientLink finds no server and MainShell asks it
// again once a second. A ServiceHost started three tries later still gets
// the access request (without server plug-ins it answers 950004).
TEST(ClientHost, AServiceHostStartedLateStillGetsTheAccessRequest) {
#ifdef CLIENT_HOST_WINDOWS_ONLY
  GTEST_SKIP() << "the build of the window tests alone has no ClientLink nor ServiceHost";
#endif
  Installation inst;
  const fs::path dist = KORVANE_DIST;
  char pipes[] = "/tmp/korvane-pipes-XXXXXX";
  ASSERT_NE(::mkdtemp(pipes), nullptr);
  ::setenv("KORVANE_PIPE_DIR", pipes, 1);
  inst.AddPlugin(dist / "plugins/ClientLink/ClientLink.so", "ClientLink");
  const fs::path server = inst.root() / "server";
  fs::create_directories(server);
  for (const char* f : {"ServiceHost", "ServerModuleLoader.so"}) fs::copy_file(dist / "server" / f, server / f);
  const fs::path shellLog = inst.root() / "log/MainShell.log";

  auto client = inst.Start();
  ASSERT_NE(client, nullptr);
  ASSERT_EQ(inst.Line("ready"), "ready");
  ASSERT_TRUE(Eventually([&] { return ReadAll(shellLog); }, "ClientLink started: -3")) << ReadAll(shellLog);
  ASSERT_TRUE(Eventually([&] { return ReadAll(shellLog); }, "not there yet (try 3)")) << ReadAll(shellLog);

  auto host = platform::Process::Spawn((server / "ServiceHost").string(), {}, server.string());
  ASSERT_NE(host, nullptr);
  EXPECT_TRUE(Eventually([&] { return ReadFolder(server / "log/Server"); }, "客户端接入请求"))
      << ReadFolder(server / "log/Server");
  EXPECT_TRUE(Eventually([&] { return ReadAll(shellLog); }, "ClientLink started: 0")) << ReadAll(shellLog);

  inst.Send("quit");
  ASSERT_TRUE(client->Wait(60000));
  EXPECT_EQ(client->ExitCode(), 0);
  if (host->IsRunning()) host->Terminate();
  host->Wait(60000);
  ::unsetenv("KORVANE_PIPE_DIR");
  fs::remove_all(pipes);
}

TEST(ClientHost, ASecondInstanceOfTheSameInstallationExitsWith0) {
  Installation inst;
  auto first = inst.Start();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(inst.Line("ready"), "ready");
  auto second = platform::Process::Spawn((inst.root() / "korvane v9.5").string(), {});
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(second->Wait(60000));
  EXPECT_EQ(second->ExitCode(), 0);
  EXPECT_TRUE(first->IsRunning());
  inst.Send("quit");
  ASSERT_TRUE(first->Wait(60000));
  EXPECT_EQ(first->ExitCode(), 0);
}

// Installations whose folders differ only where a '/' or ' ' stood for a '_'
// have locks of their own: each runs.
TEST(ClientHost, InstallationsWhosePathsDifferOnlyInSeparatorsRunSideBySide) {
  char tmpl[] = "/tmp/korvane-lock-XXXXXX";
  const fs::path top = ::mkdtemp(tmpl);
  {
    std::vector<std::unique_ptr<Installation>> insts;
    std::vector<std::unique_ptr<platform::Process>> hosts;
    for (const char* folder : {"a/b", "a_b", "a b"}) {
      insts.push_back(std::make_unique<Installation>(true, top / folder));
      hosts.push_back(insts.back()->Start());
      ASSERT_NE(hosts.back(), nullptr);
    }
    for (size_t i = 0; i < insts.size(); ++i) {
      EXPECT_EQ(insts[i]->Line("ready"), "ready") << insts[i]->root() << " did not run";
    }
    for (size_t i = 0; i < insts.size(); ++i) {
      if (!hosts[i]->IsRunning()) continue;
      insts[i]->Send("quit");
      EXPECT_TRUE(hosts[i]->Wait(60000));
    }
  }
  fs::remove_all(top);
}

// Without a display the program does not run unseen: it says so in one
// plain line, naming DISPLAY, and ends with 3 (an off-screen driver only
// when asked for by name). No other driver is tried on the way, so nothing
// unrelated (Wayland's complaint about XDG_RUNTIME_DIR) is printed.
TEST(ClientHostNoDisplay, TheProgramSaysInOneLineThatDisplayMustNameOneAndEndsWith3) {
  Installation inst;
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("SDL_VIDEODRIVER");
  ::unsetenv("XDG_RUNTIME_DIR");
  const fs::path err = inst.root() / "stderr.txt";
  auto host = platform::Process::Spawn("/bin/sh", {"-c", "exec \"$0\" 2>\"$1\"", (inst.root() / "korvane v9.5").string(),
                                                   err.string()});
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(host->Wait(60000));
  EXPECT_EQ(host->ExitCode(), 3);
  const std::string text = ReadAll(err);
  EXPECT_EQ(text, "window: no X display found: DISPLAY must name one (for example DISPLAY=:0)\n");
  EXPECT_EQ(text.find("XDG_RUNTIME_DIR"), std::string::npos) << text;
}

// Menu 9 of the probe: a command with a check mark and no caption (sub-menu
// 0), then 310-319 (sub-menu 1), then 300-309 (sub-menu 2); more than a
// control's sixteen children.
TEST(ClientHost, MenusShowEveryCommandInSubMenuOrderWithTheirCheckMarks) {
  Installation inst;
  std::unique_ptr<platform::Process> host;
  ASSERT_TRUE(Launch(inst, host));
  const struct {
    int pick;
    std::string expected;
  } cases[] = {
      {1, "menu 400 1"}, {21, "menu 309 0"}, {1, "menu 400 0"}, {12, "menu 300 0"}, {2, "menu 310 0"},
  };
  inst.Send("focus");
  ASSERT_EQ(inst.Line("focused"), "focused");
  for (const auto& c : cases) {
    inst.Send("open System");
    inst.Send("pick " + std::to_string(c.pick));
    EXPECT_EQ(inst.Line("menu"), c.expected) << "command " << c.pick << " of the menu";
  }
  inst.Send("names");
  EXPECT_EQ(inst.Line("names"), "names 10") << "a name of 63 characters is taken, one of 64 refused";
  EXPECT_TRUE(Quit(inst, *host));
}

// Tool bar 0's built-ins and the probe's button (150, "2H h2", last) are wider
// than the form: what does not fit opens from the bar's overflow button.
TEST(ClientHost, ToolButtonsBeyondTheFormOpenFromTheOverflowButton) {
  Installation inst;
  std::unique_ptr<platform::Process> host;
  ASSERT_TRUE(Launch(inst, host));
  inst.Send("focus");
  ASSERT_EQ(inst.Line("focused"), "focused");
  for (int width : {1280, 700, 1900}) {
    inst.Send("width " + std::to_string(width));
    inst.Until("width");
    inst.Send("offscreen");
    EXPECT_EQ(inst.Line("offscreen"), "offscreen 0 many shown") << "no shown button reaches past " << width;
  }
  // Tool bar 1's button (glyph U+E600, caption "Q") shows its glyph before the caption.
  inst.Send("buttons");
  EXPECT_NE(inst.Line("buttons").find("|\xEE\x98\x80 Q|"), std::string::npos);
  inst.Send("width 900");
  inst.Until("width");
  inst.Send("open \xC2\xBB");
  inst.Send("pick -1");
  const auto lines = inst.Until("rx1 TOOLBAR_SENDER");
  EXPECT_TRUE(Has(lines, "rx1 TOOLBAR_SENDER KLINE [h2]"));
  EXPECT_TRUE(Has(lines, "rx0 TOOLBAR_SENDER KLINE [h2]"));
  EXPECT_TRUE(Quit(inst, *host));
}

// Two frames on page 1: the splitter between them moves with the pointer,
// the zones are told their new sizes, and the heights survive a restart.
TEST(ClientHost, DraggingASplitterResizesTheFramesAndIsKept) {
  Installation inst;
  int upper = 0, lower = 0;
  {
    std::unique_ptr<platform::Process> host;
    ASSERT_TRUE(Launch(inst, host));
    inst.Send("split");
    inst.Until("split");
    inst.Send("geom");
    int y1 = 0, h1 = 0, z1 = 0, y2 = 0, h2 = 0, z2 = 0;
    const std::string before = inst.Line("geom");
    ASSERT_EQ(std::sscanf(before.c_str(), "geom p1 %d %d zone %d split %d %d zone %d", &y1, &h1, &z1, &y2, &h2, &z2), 6)
        << before;
    EXPECT_GT(y2, y1 + h1) << "stacked with a gap: " << before;
    EXPECT_LE(std::abs(h1 - h2), 1) << "two frames without shares split the page evenly: " << before;

    inst.Send("drag 100");
    inst.Send("geom");
    const std::string after = inst.Line("geom");
    int ay1 = 0, ah1 = 0, az1 = 0, ay2 = 0, ah2 = 0, az2 = 0;
    ASSERT_EQ(std::sscanf(after.c_str(), "geom p1 %d %d zone %d split %d %d zone %d", &ay1, &ah1, &az1, &ay2, &ah2,
                          &az2), 6)
        << after;
    EXPECT_EQ(ah1, h1 + 100) << after;
    EXPECT_EQ(ah2, h2 - 100) << after;
    EXPECT_EQ(ay2, y2 + 100) << after;
    EXPECT_EQ(az1, ah1) << "the zone is told its new size";
    EXPECT_EQ(az2, ah2);
    upper = ah1;
    lower = ah2;
    EXPECT_TRUE(Quit(inst, *host));
  }
  {
    std::unique_ptr<platform::Process> host;
    ASSERT_TRUE(Launch(inst, host));
    inst.Send("split");
    inst.Until("split");
    inst.Send("geom");
    const std::string again = inst.Line("geom");
    int y1 = 0, h1 = 0, z1 = 0, y2 = 0, h2 = 0, z2 = 0;
    ASSERT_EQ(std::sscanf(again.c_str(), "geom p1 %d %d zone %d split %d %d zone %d", &y1, &h1, &z1, &y2, &h2, &z2), 6)
        << again;
    EXPECT_EQ(h1, upper) << again;
    EXPECT_EQ(h2, lower) << again;
    EXPECT_TRUE(Quit(inst, *host));
  }
}

TEST(ClientHost, LanguageComesFromTheDefaultProfile) {
  const struct {
    std::string value, expected, menu;
  } cases[] = {{"1033", "lang 1033", "|Settings|"},
               {"1028", "lang 1028", "|\xE8\xA8\xAD\xE5\xAE\x9A|"},
               {"abc", "lang 2052", "|\xE8\xAE\xBE\xE7\xBD\xAE|"},
               {"", "lang 2052", "|\xE8\xAE\xBE\xE7\xBD\xAE|"}};
  for (const auto& [value, expected, menu] : cases) {
    Installation inst;
    inst.AddLangPack();
    if (!value.empty()) inst.WriteLanguage(value);
    auto host = inst.Start();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(Started(inst)) << value;  // LangPack fetched, the bars built again
    inst.Send("lang");
    EXPECT_EQ(inst.Line("lang"), expected) << value;
    inst.Send("buttons");
    EXPECT_NE(inst.Line("buttons").find(menu), std::string::npos) << "menu 3's caption is LangPack's: " << value;
    EXPECT_TRUE(Quit(inst, *host));
  }
}

TEST(ClientHost, WithoutMainShellTheProgramEndsWith2) {
  Installation inst(false);
  auto host = inst.Start();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(inst.Line("no MainShell"), "no MainShell");
  ASSERT_TRUE(host->Wait(60000));
  EXPECT_EQ(host->ExitCode(), 2);
}

}  // namespace
