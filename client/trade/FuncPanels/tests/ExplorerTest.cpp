// The browser control: addresses reach a recording opener (in place of
// xdg-open) once and as one argument; refused addresses and calls before
// Create open nothing; posted data goes through a private page that is
// escaped, removed in time, and never logged.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Explorer.h"
#include "Factory.h"
#include "Harness.h"
#include "platform/Pipe.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ExplorerTest : public fptest::Test {
 protected:
  void SetUp() override {
    fptest::Test::SetUp();
    bin_ = fs::path(fptest::TempDir()) / "bin";
    fs::create_directories(bin_);
    record_ = bin_ / "record";
    fs::remove(record_);
    // Appends one line per call: the argument count, then each argument.
    // The line goes out in one write: openers run side by side, and lines
    // written piece by piece would interleave.
    std::ofstream(bin_ / "xdg-open") << "#!/bin/sh\nline=\"$#\"; for a in \"$@\"; do line=\"$line $a\"; done; "
                                        "printf '%s\\n' \"$line\" >> \""
                                     << record_.string() << "\"\n";
    chmod((bin_ / "xdg-open").c_str(), 0700);
    oldPath_ = getenv("PATH");
    setenv("PATH", (bin_.string() + ":" + oldPath_).c_str(), 1);
    owner_ = new VLForm(nullptr);
    owner_->SetSize(500, 300);
    host_.SetSize(500, 300);
    owner_->AddInline(&host_);
    owner_->Show();
    vorntest::RunUntilIdle();
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    ClearCtrls(owner_);
    ClearChilds(&host_);
    delete owner_;
    funcpanels::SetPostPageLifetime(60000);
    fptest::Test::TearDown();
  }
  // The recorded calls once `count` arrived (a line counts once it has its
  // end).
  std::vector<std::string> Calls(size_t count) {
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i) {  // up to 30 s on a busy machine
      lines.clear();
      const std::string text = ReadAll(record_);
      std::istringstream in(text.substr(0, text.rfind('\n') + 1));
      for (std::string l; std::getline(in, l);) lines.push_back(l);
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return lines;
  }
  fs::path bin_, record_;
  std::string oldPath_;
  VLForm* owner_ = nullptr;
  funcpanels::Box host_;
};

TEST_F(ExplorerTest, NavigateOpensTheAddressOnceAsOneArgument) {
  korvane::IExplorer* explorer = funcpanels::Factory()->CreateExplorer(&host_);
  ASSERT_NE(explorer, nullptr);
  explorer->Navigate(L"https://example.com/early");  // before Create: nothing
  VLCtrl* ctrl = explorer->Create();
  ASSERT_NE(ctrl, nullptr);
  EXPECT_EQ(explorer->Create(), nullptr) << "created already";
  explorer->SetRect(0, 0, 500, 300);
  explorer->SetRect(-1, 0, 10, 10);  // ignored
  explorer->Show(true);
  explorer->Navigate(L"javascript:alert(1)");
  explorer->Navigate(L"/opt/korvane/help/index.html");
  explorer->Navigate(L"https://example.com/a b?x=1&y=2");
  vorntest::RunUntilIdle();
  fptest::Shot(owner_, "explorer");
  std::vector<std::string> calls = Calls(2);
  std::sort(calls.begin(), calls.end());  // the openers run side by side
  EXPECT_EQ(calls, (std::vector<std::string>{"1 file:///opt/korvane/help/index.html",
                                             "1 https://example.com/a b?x=1&y=2"}));
  float w, h;
  ctrl->GetSize(w, h);
  EXPECT_EQ(w, 500);
  bool refusalLogged = false;
  for (const std::string& l : fptest::LogLines()) refusalLogged |= l.find("refused") != std::string::npos;
  EXPECT_TRUE(refusalLogged);
}

TEST_F(ExplorerTest, AnOwnerWithoutAFormGetsNoBrowser) {
  funcpanels::Box loose;
  korvane::IExplorer* explorer = funcpanels::Factory()->CreateExplorer(&loose);
  ASSERT_NE(explorer, nullptr);
  EXPECT_EQ(explorer->Create(), nullptr);
}

TEST_F(ExplorerTest, PostedDataGoesThroughAPrivateEscapedPageThatIsRemoved) {
  funcpanels::SetPostPageLifetime(300);
  korvane::IExplorer* explorer = funcpanels::Factory()->CreateExplorer(&host_);
  explorer->Create();
  explorer->NavigateWithData(L"https://login.example.com/sso", "token=s3cr%3Cet%3E&user=a<b>\"");
  const std::vector<std::string> calls = Calls(1);
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].rfind("1 file://", 0), 0u) << calls[0];
  const fs::path page = calls[0].substr(std::string("1 file://").size());
  EXPECT_EQ(page.parent_path().string(), platform::PipeFolder());
  struct stat st {};
  ASSERT_EQ(stat(page.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string html = ReadAll(page);
  EXPECT_NE(html.find("value=\"s3cr&lt;et&gt;\""), std::string::npos) << html;
  EXPECT_NE(html.find("value=\"a&lt;b&gt;&quot;\""), std::string::npos) << html;
  EXPECT_NE(html.find("action=\"https://login.example.com/sso\""), std::string::npos);
  EXPECT_EQ(calls[0].find("s3cr"), std::string::npos) << "the token is in no argument";
  struct Gone {
    fs::path p;
  } gone{page};
  EXPECT_TRUE(vorntest::RunUntil([](void* g) { return !fs::exists(static_cast<Gone*>(g)->p); }, &gone, 30000))
      << "the page is removed after its lifetime";
  for (const std::string& l : fptest::LogLines()) EXPECT_EQ(l.find("s3cr"), std::string::npos) << l;

  // A post to anything but a web address is refused.
  explorer->NavigateWithData(L"file:///etc/passwd", "token=x");
  explorer->NavigateWithData(L"/tmp/x.html", "token=x");
  vorntest::RunUntilIdle();
  EXPECT_EQ(Calls(1).size(), 1u);

  // Unloading removes the pages still there.
  funcpanels::SetPostPageLifetime(60000);
  explorer->NavigateWithData(L"https://login.example.com/sso", "token=y");
  const std::vector<std::string> more = Calls(2);
  ASSERT_EQ(more.size(), 2u);
  const fs::path second = more[1].substr(std::string("1 file://").size());
  EXPECT_TRUE(fs::exists(second));
  funcpanels::SweepPostPages(true);
  EXPECT_FALSE(fs::exists(second));
}

}  // namespace
