// QuoteFrames in a real client program: korvane v9.5 with MainShell, LangPack,
// the probe, QuoteFrames' chain build (the shipped code with the read-outs
// the probe's "qf" commands call) and the QuoteBoard fake installed as
// QuoteBoard.so. The quote frame's record goes through MainShell's workspace
// file across restarts of the program, as a user's does.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "ClientInstallation.h"
#include "Workspace.h"

namespace {

namespace fs = std::filesystem;

// The quote frame's record in a workspace file ("" when there is none).
std::string StoredQuoteRecord(const fs::path& file) {
  for (const mainshell::FrameEntry& f : mainshell::LoadWorkspace(file.string()).frames)
    if (f.className == L"QuoteFrames") return f.record;
  return "";
}

std::string Calls(const fs::path& root) {
  std::ifstream in(root / "log/FakeQuoteBoard.calls");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Asks until the answer is `expected` (the UI loop gets to it on its own
// time), about ten seconds at most; the last answer.
std::string AskFor(clienttest::Installation& inst, const std::string& command, const std::string& expected) {
  const std::string prefix = command.substr(0, command.find(' ', 3));
  std::string line;
  for (int i = 0; i < 200; ++i) {
    inst.Send(command);
    line = inst.Line(prefix);
    if (line == expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return line;
}

TEST(QuoteFramesInstalled, TheRecordGoesThroughMainShellsWorkspaceAcrossRestarts) {
  clienttest::Installation inst;
  inst.AddLangPack();
  inst.WriteLanguage("1033");
  inst.AddPlugin(QUOTEFRAMES_PLUGIN, "QuoteFrames");
  inst.AddPlugin(FAKE_QUOTEBOARD_PLUGIN, "QuoteBoard");
  fs::create_directories(inst.root() / "config/QuoteBoard");
  fs::create_directories(inst.root() / "log");
  fs::create_directories(inst.root() / "config/QuoteFrames");
  std::ofstream(inst.root() / "config/QuoteBoard/FakeQuoteBoard.txt") << "plates 1,2,3\nrow AAA\nrow BBB\nrow CCC\n";
  // A folded five-level panel of width 300 beside the grid on plate SHFE of
  // class 2, and a chart configuration holding a dollar sign.
  const fs::path workspace = inst.root() / "config/MainShell/Workspace.dat";
  fs::create_directories(workspace.parent_path());
  mainshell::Workspace seeded = mainshell::Workspace::Defaults();
  seeded.madePages = {1};
  seeded.frames.push_back(
      {L"QuoteFrames", 1, 0,
       "{$contractid$:$BBB$,$gridtype$:2,$maincfg$:$main\\u0024cfg$,$panel$:1050300,$plateno$:$SHFE$}"});
  ASSERT_TRUE(mainshell::SaveWorkspace(workspace.string(), seeded));

  std::unique_ptr<platform::Process> client;
  ASSERT_TRUE(clienttest::Launch(inst, client));
  EXPECT_EQ(AskFor(inst, "qf state", "qf state view=grid tabs=1,2,3 tab=2 panel=1 width=300 group=1 mark=Futures"),
            "qf state view=grid tabs=1,2,3 tab=2 panel=1 width=300 group=1 mark=Futures");
  EXPECT_EQ(AskFor(inst, "qf row", "qf row AAA plate=SHFE panel=- folded=1 levels=5"),
            "qf row AAA plate=SHFE panel=- folded=1 levels=5");
  // The record is saved again once loaded (the grid's row is the frame's
  // contract in the grid view); what the controls said while the frame was
  // made took nothing of it.
  ASSERT_TRUE(clienttest::Quit(inst, *client));
  const std::string first = StoredQuoteRecord(workspace);
  for (const char* kept : {"$gridtype$:2", "$plateno$:$SHFE$", "$panel$:1050300", "$maincfg$:$main\\u0024cfg$",
                           "$frame$:-1", "$contractid$:$AAA$"})
    EXPECT_NE(first.find(kept), std::string::npos) << kept << " in " << first;
  EXPECT_EQ(first.find('"'), std::string::npos) << first;
  EXPECT_NE(Calls(inst.root()).find("chart.SetLayout main$cfg\n"), std::string::npos) << Calls(inst.root());

  // The 5-minute button: the selected row's chart in 5 minutes, saved at
  // once; the stored text holds no double quote and the dollar sign escaped.
  ASSERT_TRUE(clienttest::Launch(inst, client));
  EXPECT_EQ(AskFor(inst, "qf row", "qf row AAA plate=SHFE panel=- folded=1 levels=5"),
            "qf row AAA plate=SHFE panel=- folded=1 levels=5");
  inst.Send("qf send 0 TOOLBAR_SENDER KLINE m5");
  EXPECT_EQ(inst.Line("qf send"), "qf send");
  EXPECT_EQ(AskFor(inst, "qf chart", "qf chart AAA M5"), "qf chart AAA M5");
  ASSERT_TRUE(clienttest::Quit(inst, *client));
  const std::string second = StoredQuoteRecord(workspace);
  EXPECT_EQ(second.find('"'), std::string::npos) << second;
  EXPECT_NE(second.find("$maincfg$:$main\\u0024cfg$"), std::string::npos) << second;
  EXPECT_NE(second.find("$frame$:1"), std::string::npos) << second;
  EXPECT_NE(second.find("$ksType$:5"), std::string::npos) << second;
  EXPECT_NE(second.find("$contractid$:$AAA$"), std::string::npos) << second;

  // Started again: the chart with its contract and period, the panel as it
  // was, the configuration whole.
  ASSERT_TRUE(clienttest::Launch(inst, client));
  EXPECT_EQ(AskFor(inst, "qf chart", "qf chart AAA M5"), "qf chart AAA M5");
  EXPECT_EQ(AskFor(inst, "qf state", "qf state view=chart tabs=1,2,3 tab=2 panel=1 width=300 group=1 mark=Futures"),
            "qf state view=chart tabs=1,2,3 tab=2 panel=1 width=300 group=1 mark=Futures");
  ASSERT_TRUE(clienttest::Quit(inst, *client));
  EXPECT_NE(Calls(inst.root()).find("chart.SetLayout main$cfg\n"), std::string::npos) << Calls(inst.root());
}

}  // namespace
