// Package installs: which typed words pass, the argument vector a recording
// interpreter receives (an installation folder with blanks included), the
// log of its output, one install at a time, the end's message box, Stop
// while pip runs, and a real pip against an index that cannot be reached.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "Globals.h"
#include "PanelFixture.h"
#include "PipRun.h"
#include "platform/Process.h"
#include "korvane_test/FileBytes.h"

namespace qdtest {
namespace {

using quantdesk::PipRun;

// getline gives no empty entry after a final newline, so back() on a record is the last argument
// the interpreter received.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(PipWordsTest, OnlyRequirementsPassAndOneBadWordRefusesAll) {
  // Blanks and tabs separate words, but a newline refuses the whole text. In the row with \x00fc
  // the escape ends before the m, so that word holds the single letter U+00FC and tests letters
  // outside ASCII.
  const struct {
    const wchar_t* text;
    bool ok;
    std::vector<std::string> words;
  } cases[] = {
      {L"numpy pandas==2.0", true, {"numpy", "pandas==2.0"}},
      {L"  requests[socks,security]>=2.31,<3\tscikit-learn~=1.3 zope.interface!=6.0", true,
       {"requests[socks,security]>=2.31,<3", "scikit-learn~=1.3", "zope.interface!=6.0"}},
      {L"torch<=2.1+cpu", true, {"torch<=2.1+cpu"}},
      {L"   ", true, {}},
      {L"a & rm -rf ~", false, {}},
      {L"-r req.txt", false, {}},
      {L"https://x/y.whl", false, {}},
      {L"../p", false, {}},
      {L"/tmp/p.whl", false, {}},
      {L"numpy;rm", false, {}},
      {L"numpy$(id)", false, {}},
      {L"numpy`id`", false, {}},
      {L"numpy|sh", false, {}},
      {L"pandas==", false, {}},
      {L"pandas==2.0.*", false, {}},
      {L"a[", false, {}},
      {L"numpy\npandas", false, {}},
      {L"n\x00fcmpy", false, {}},
      {L"numpy-", false, {}},
  };
  for (const auto& c : cases) {
    // An empty optional means refused, while a list without words means blank input. Install keeps
    // the two apart as well, with 314 and 290.
    const auto words = quantdesk::RequirementWords(c.text);
    EXPECT_EQ(words.has_value(), c.ok) << "[" << platform::FromWide(c.text, platform::kCodePageUtf8) << "]";
    if (words && c.ok) {
      EXPECT_EQ(*words, c.words);
    }
  }
  EXPECT_TRUE(quantdesk::IsHttpsIndex("https://pypi.org/simple"));
  for (const char* bad : {"http://pypi.org/simple", "https://", "file:///tmp/index", "https://a b", "ftp://x", ""})
    EXPECT_FALSE(quantdesk::IsHttpsIndex(bad)) << bad;
}

// Gives each test its own installation folder, with blanks in its path, and collects the message
// boxes as text. A PipRun is local to a test body, so it is gone before the poster and the box
// list it points to.
class PipRunTest : public ::testing::Test {
 protected:
  PipRunTest() : folder_("quantdesk pip install") {
    install_ = folder_.path() + "/my korvane";
    std::filesystem::create_directories(install_ + "/config");
    std::filesystem::create_directories(install_ + "/log");
    quantdesk::SetLogFolder(install_);
    record_ = folder_.path() + "/record";
    quantdesk::Globals().lang = &lang_;
  }
  ~PipRunTest() override { quantdesk::Globals().lang = nullptr; }
  // A stand-in interpreter: writes its folder and arguments one a line to
  // the record file, prints to both streams, waits while a "hold" file
  // exists, and exits with 3.
  void RecordingPython(const std::string& index = "https://127.0.0.1:9/simple") {
    const std::string script = folder_.path() + "/python stand-in";
    // The arguments go to a .part file that is then renamed, so once the record exists it is
    // complete and WaitForFile needs to check nothing more. The hold loop comes first, so no
    // record appears while that file exists.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "while [ -e '" << folder_.path() << "/hold' ]; do sleep 0.02; done\n"
                          << "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" << record_ << ".part'\n"
                          << "mv '" << record_ << ".part' '" << record_ << "'\n"
                          << "echo pip-out; echo pip-err >&2; exit 3\n";
    ::chmod(script.c_str(), 0755);
    // Writes the whole file anew, so a second call replaces the index. The refusal test does this
    // after its PipRun exists and expects the new value to count, so the settings must be read at
    // Install and not at construction.
    std::ofstream(install_ + "/config/QuantDesk.pub") << "[PipInstall]\nPython=" << script << "\nIndexUrl=" << index
                                                      << "\n";
  }
  std::unique_ptr<PipRun> Run() {
    return std::make_unique<PipRun>(&poster_, install_, [this](const std::wstring& text) { boxes_.push_back(text); });
  }
  bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 1000; ++i) {  // 20 s at most; the condition is the file
      if (std::filesystem::exists(path)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  korvane_test::TempFolder folder_;
  ShippedLang lang_;
  std::string install_, record_;
  QueuePoster poster_;
  std::vector<std::wstring> boxes_;
};

TEST_F(PipRunTest, OneRunGetsTheWholeVectorAndTheBoxNamesStatusAndLog) {
  RecordingPython();
  auto pip = Run();
  // The folder is missing before the install, yet the record's first line names it as the working
  // folder, so the run has to create it.
  EXPECT_FALSE(std::filesystem::exists(install_ + "/Zudev/Scripts"));
  ASSERT_EQ(pip->Install(L"numpy pandas==2.0"), 0);
  ASSERT_TRUE(poster_.WaitFor(1));
  poster_.Deliver();
  // The first entry is the script's pwd, the rest are its arguments one a line. The target path
  // contains blanks and must still arrive as a single argument.
  const std::vector<std::string> expected = {install_ + "/Zudev/Scripts",
                                             "-m", "pip", "install", "--no-input", "--disable-pip-version-check",
                                             "--retries", "1", "--timeout", "15", "-i", "https://127.0.0.1:9/simple",
                                             "--target=" + install_ + "/Zudev/Lib/site-packages", "numpy",
                                             "pandas==2.0"};
  EXPECT_EQ(Lines(korvane_test::ReadFileBytes(record_)), expected);
  const std::string log = pip->LastLog();
  // rfind with position 0 can match only at the start, so this checks the log path's beginning and
  // leaves the rest of the name open.
  EXPECT_EQ(log.rfind(install_ + "/log/QuantDesk/pip-", 0), 0u) << log;
  // Both output streams land in the same file, in the order in which they were written.
  EXPECT_EQ(korvane_test::ReadFileBytes(log), "pip-out\npip-err\n");
  struct stat st{};
  ASSERT_EQ(::stat(log.c_str(), &st), 0);
  // The log can be read and written by its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find(L" 3"), std::wstring::npos) << platform::FromWide(boxes_[0], platform::kCodePageUtf8);
  EXPECT_NE(boxes_[0].find(platform::ToWide(log, platform::kCodePageUtf8)), std::wstring::npos);
  EXPECT_FALSE(pip->Running());
}

TEST_F(PipRunTest, RefusedInputStartsNothing) {
  RecordingPython();
  auto pip = Run();
  const struct {
    const wchar_t* text;
    int refusal;
  } cases[] = {{L"a & rm -rf ~", 314}, {L"-r req.txt", 314}, {L"https://x/y.whl", 314}, {L"../p", 314}, {L"", 290},
               {L" \t ", 290}};
  // The code tells the reason: 314 for a word that is not a plain requirement, 290 when there are
  // no words. An index without https gives 315 below, even for a good word.
  for (const auto& c : cases) EXPECT_EQ(pip->Install(c.text), c.refusal);
  RecordingPython("http://pypi.org/simple");
  EXPECT_EQ(pip->Install(L"numpy"), 315);
  EXPECT_EQ(pip->LastLog(), "") << "nothing started";
  // Not even the log's folder exists, so the checks have to come before anything is created on
  // disk.
  EXPECT_FALSE(std::filesystem::exists(install_ + "/log/QuantDesk"));
  EXPECT_TRUE(poster_.Ids().empty());
}

TEST_F(PipRunTest, ASecondInstallWhileOneRunsIsRefusedAndStopLeavesNoBox) {
  RecordingPython();
  // Made before the install, so the child is sure to be waiting when Running and the second
  // Install are asked.
  std::ofstream(folder_.path() + "/hold") << "";
  auto pip = Run();
  ASSERT_EQ(pip->Install(L"numpy"), 0);
  EXPECT_TRUE(pip->Running());
  EXPECT_EQ(pip->Install(L"pandas"), 317);
  // The plug-in's free while pip runs: returns at once, the child goes on.
  pip->Stop();
  EXPECT_FALSE(pip->Running());
  std::filesystem::remove(folder_.path() + "/hold");
  ASSERT_TRUE(WaitForFile(record_)) << "the child ran on";
  // The last argument is the first install's numpy, so the refused pandas never reached a child.
  EXPECT_EQ(Lines(korvane_test::ReadFileBytes(record_)).back(), "numpy");
  pip.reset();
  // Delivers after the PipRun is gone: a message that was still queued must find no receiver and
  // show no box.
  poster_.Deliver();
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(poster_.Receivers(), 0);
}

TEST_F(PipRunTest, AnotherInstallAfterTheFirstEndedRuns) {
  RecordingPython();
  auto pip = Run();
  ASSERT_EQ(pip->Install(L"numpy"), 0);
  ASSERT_TRUE(poster_.WaitFor(1));
  // The first end is posted but not yet delivered, and the second install is accepted all the
  // same. An install therefore counts as running until its end is posted, not until its box is
  // shown. Both boxes then come from the one Deliver below.
  EXPECT_EQ(pip->Install(L"pandas"), 0);
  ASSERT_TRUE(poster_.WaitFor(2));
  poster_.Deliver();
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(Lines(korvane_test::ReadFileBytes(record_)).back(), "pandas");
}

TEST_F(PipRunTest, AnInterpreterThatCannotStartIsReportedInTheBox) {
  std::ofstream(install_ + "/config/QuantDesk.pub") << "[PipInstall]\nPython=" << folder_.path() << "/none\n";
  auto pip = Run();
  // A missing interpreter is not a refusal: Install returns 0, and the failure comes later by the
  // same way as a normal end, with status -1 in the box and the path in the log.
  ASSERT_EQ(pip->Install(L"numpy"), 0);
  ASSERT_TRUE(poster_.WaitFor(1));
  poster_.Deliver();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find(L"-1"), std::wstring::npos);
  EXPECT_NE(korvane_test::ReadFileBytes(pip->LastLog()).find("/none"), std::string::npos);
}

// The real interpreter and pip (python3-pip) against an index on a closed
// local port: pip gives up after its one retry with a non-zero status and
// installs nothing.
TEST_F(PipRunTest, RealPipWithoutAnIndexEndsNonZeroAndInstallsNothing) {
  std::string error;
  // Asks first whether this machine has pip at all; without it the test is skipped and does not
  // fail.
  auto probe = platform::Process::Spawn("/usr/bin/python3", {"-m", "pip", "--version"}, "", &error, {},
                                        folder_.path() + "/probe.log");
  ASSERT_TRUE(probe) << error;
  ASSERT_TRUE(probe->Wait(60000));
  if (probe->ExitCode() != 0) GTEST_SKIP() << "pip is not installed (python3-pip)";
  std::ofstream(install_ + "/config/QuantDesk.pub")
      << "[PipInstall]\nPython=/usr/bin/python3\nIndexUrl=https://127.0.0.1:9/simple\n";
  const std::string site = install_ + "/Zudev/Lib/site-packages";
  // Made beforehand because is_empty throws on a path that does not exist.
  std::filesystem::create_directories(site);
  auto pip = Run();
  ASSERT_EQ(pip->Install(L"korvane-no-such-package==1.0"), 0);
  bool ended = false;
  // pip may need longer than a single WaitFor allows, so the wait is repeated up to six times and
  // stops at the first success.
  for (int i = 0; i < 6 && !ended; ++i) ended = poster_.WaitFor(1);  // a minute at most
  ASSERT_TRUE(ended) << "pip ends by itself";
  poster_.Deliver();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].find(L" 0 "), std::wstring::npos);
  EXPECT_TRUE(std::filesystem::is_empty(site));
  EXPECT_NE(korvane_test::ReadFileBytes(pip->LastLog()).find("korvane-no-such-package"), std::string::npos);
}

}  // namespace
}  // namespace qdtest
