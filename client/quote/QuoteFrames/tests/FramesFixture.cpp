/*
 * Gives each test a plugin in a world of its own: a temporary folder for settings and log, fakes
 * for the shell, language pack, board, panels and link, and a script that catches opened
 * addresses. SetUp prepares all this but does not start the plugin; a test first arranges rows,
 * settings or skin and then calls Start and opens frames. The shell fake records what the plugin
 * registers and sends, and passes commands on over its bus. TearDown deletes the remaining frames
 * before it resets the context and removes the folder.
 */
#include "FramesFixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "FramesContext.h"
#include "OptionFrames.h"
#include "PanelFrame.h"
#include "QuoteFrame.h"
#include "SelfQuoteFrame.h"
#include "SpreadQuoteFrame.h"
#include "TestForms.h"

namespace qftest {

namespace fs = std::filesystem;

// ---- Shell ----

bool TestShell::RegisterFrameClass(int page, int id, const wchar_t* name, const wchar_t* caption,
                                   korvane::FrameFactory factory) {
  classes.push_back({page, id, name ? name : L"", caption ? caption : L"", factory});
  return true;
}

bool TestShell::LoadFrameLayout(void* layout, char* buffer, int size) {
  // The whole buffer is zeroed first, so an unknown handle leaves an empty string, and a layout
  // cut to size - 1 characters still ends in a zero. The size must be at least 1.
  std::memset(buffer, 0, static_cast<std::size_t>(size));
  auto found = handles.find(layout);
  if (found == handles.end()) return false;
  std::strncpy(buffer, found->second.c_str(), static_cast<std::size_t>(size) - 1);
  return true;
}

bool TestShell::SaveFrameLayout(void* frame, const char* text) {
  // The limit counts the terminating zero: the longest text accepted is one character shorter than
  // it. A refused text changes neither the stored layout nor the count of saves.
  if (std::strlen(text) >= static_cast<std::size_t>(korvane::kFrameLayoutLimit)) return false;
  saved[frame] = text;
  ++saves;
  return true;
}

bool TestShell::RegisterHotKey(int f1, int f2, int f3, int vkey, int, korvane::HotKeyCallback cb) {
  hotKeys.push_back({f1, f2, f3, vkey, cb});
  return true;
}

bool TestShell::SetLinkReceiver(void* window, int group, korvane::LinkCallback cb) {
  return bus.SetReceiver(window, group, cb);
}

void TestShell::SendCommand(void* window, const char* sender, const char* command, const char* text) {
  // The command is recorded before it is delivered, so commands that receivers send in reply come
  // after it in the list.
  sent.push_back({bus.GroupOf(window), window, sender, command, text});
  bus.SendFrom(window, sender, command, text);
}

void TestShell::SendGroupCommand(int group, void* window, const char* sender, const char* command,
                                 const char* text) {
  sent.push_back({group, window, sender, command, text});
  bus.Send(group, window, sender, command, text);
}

bool TestShell::AddToolbarCommand(int bar, int id, const wchar_t* caption, wchar_t, const char* command,
                                  const char* parameter, const wchar_t* label) {
  buttons.push_back({bar, id, caption ? caption : L"", command ? command : "", parameter ? parameter : "",
                     label ? label : L""});
  return true;
}

void TestShell::RemoveToolbarCommand(int bar, int id) {
  std::erase_if(buttons, [&](const Button& b) { return b.bar == bar && b.id == id; });
}

void TestShell::Press(int id) {
  for (const Button& b : buttons) {
    if (b.id == id) {
      // The strings are copied because a receiver may add or remove buttons during the send, which
      // can invalidate b. For the same reason the loop is left straight afterwards.
      std::string command = b.command, parameter = b.parameter;
      bus.Send(0, nullptr, "TOOLBAR_SENDER", command.c_str(), parameter.c_str());
      return;
    }
  }
  ADD_FAILURE() << "no button " << id;
}

void TestShell::Event(int kind) {
  for (korvane::IFrameEvent* sink : sinks) sink->OnFrameEvent(kind, 0, 0);
}

const wchar_t* TestLangPack::GetString(int id, int) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = texts_.find(id);
  // An unknown id gets a text made from its number, 42 giving "#42". It is stored in the map
  // because the returned pointer must outlive this call; it lasts until SetText changes the same
  // id.
  if (found == texts_.end()) found = texts_.emplace(id, L"#" + std::to_wstring(id)).first;
  return found->second.c_str();
}

void TestLangPack::SetText(int id, const std::wstring& text) {
  std::lock_guard<std::mutex> guard(lock_);
  texts_[id] = text;
}

void Probe::Receive(void*, void* receiverWindow, const char* sender, const char* command, const char* text) {
  // The receiver's window pointer is the probe itself, so a probe has to be registered with its
  // own address as the window.
  static_cast<Probe*>(receiverWindow)->heard.push_back({sender, command, text});
}

// ---- Fixture ----

void FramesTest::SetUp() {
  vorntest::Prepare();
  char pattern[] = "/tmp/quoteframes-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  folder_ = pattern;
  fs::create_directories(folder_ + "/config/QuoteFrames");
  fs::create_directories(folder_ + "/log");
  fs::create_directories(folder_ + "/bin");
  // Records every address instead of opening it.
  std::ofstream(folder_ + "/bin/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"" << folder_
                                           << "/bin/opened\"\n";
  // The script needs the execute bit, or the PATH search would pass over it to a system one.
  chmod((folder_ + "/bin/xdg-open").c_str(), 0700);
  // The value is copied before setenv, which may invalidate the pointer getenv returned.
  oldPath_ = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (folder_ + "/bin:" + oldPath_).c_str(), 1);
  quoteframes::ResetForTest(folder_);
  // The casts give the address of the interface, which in a class with several bases can differ
  // from that of the object.
  loader_.apis[L"LangPack"] = static_cast<ILangPack*>(&lang_);
  loader_.apis[L"MainShell"] = static_cast<korvane::IMainShellApi*>(&shell_);
  loader_.apis[L"QuoteBoard"] = static_cast<korvane::IQuoteBoardFactoryApi*>(&board_);
  loader_.apis[L"FuncPanels"] = panels_.Api();
  loader_.apis[L"ClientLink"] = link_.Api();
}

void FramesTest::TearDown() {
  // The frames are found through the context and not through frame_, so one that a test made by
  // calling a factory directly is ended too.
  if (quoteframes::Context().quoteFrame) delete static_cast<VLCtrlZone*>(quoteframes::Context().quoteFrame);
  if (quoteframes::Context().spreadFrame) delete static_cast<VLCtrlZone*>(quoteframes::Context().spreadFrame);
  if (quoteframes::Context().optionFrame) delete static_cast<VLCtrlZone*>(quoteframes::Context().optionFrame);
  if (quoteframes::Context().strategyFrame) delete static_cast<VLCtrlZone*>(quoteframes::Context().strategyFrame);
  // MainShell ends every frame it got; each leaves its list as it ends.
  while (!quoteframes::Context().selfFrames.empty()) {
    delete static_cast<VLCtrlZone*>(quoteframes::Context().selfFrames.back());
  }
  while (!quoteframes::Context().panelFrames.empty()) {
    delete static_cast<VLCtrlZone*>(quoteframes::Context().panelFrames.back());
  }
  quoteframes::ResetForTest(folder_);
  setenv("PATH", oldPath_.c_str(), 1);
  // With an error code a folder that cannot be removed does not throw out of the teardown.
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

void FramesTest::Start() { quoteframes::InitPlugin(&loader_); }

quoteframes::QuoteFrame* FramesTest::OpenQuoteFrame(int group, const std::string* storedLayout) {
  // Only the address of this variable matters: it is the key under which the shell fake finds the
  // stored layout. Without a stored layout the frame gets a null handle.
  static int handle;
  void* layout = nullptr;
  if (storedLayout) {
    layout = &handle;
    shell_.handles[layout] = *storedLayout;
  }
  VLCtrlZone* zone = quoteframes::CreateQuoteFrame(nullptr, group, layout, 0);
  frame_ = zone ? dynamic_cast<quoteframes::QuoteFrame*>(zone) : nullptr;
  // Positions in the tests, such as a bar at 699, rest on this size. The result is null when no
  // quote frame was made.
  if (frame_) frame_->SetZoneSize(1000, 600);
  return frame_;
}

std::string FramesTest::Path(const std::string& relative) const { return folder_ + "/" + relative; }

std::string FramesTest::LogText() const {
  std::ifstream in(folder_ + "/log/QuoteFrames.log");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int FramesTest::LogLines(const std::string& part) const {
  std::istringstream in(LogText());
  int count = 0;
  // Counts lines, not occurrences: a line that holds the part twice adds one.
  for (std::string line; std::getline(in, line);) count += line.find(part) != std::string::npos;
  return count;
}

void FramesTest::AddRows(const std::vector<std::string>& codes) {
  for (const std::string& code : codes) board_.rows.push_back({link_.AddContract(code), {}});
}

// These three return the object made last, or null when there is none. With a multi-chart view
// open, Chart() is therefore not the frame's own chart.
fakes::FakeGrid* FramesTest::Grid() const { return board_.grids.empty() ? nullptr : board_.grids.back(); }
fakes::FakePanel* FramesTest::Panel() const { return board_.panels.empty() ? nullptr : board_.panels.back(); }
fakes::FakeChart* FramesTest::Chart() const { return board_.charts.empty() ? nullptr : board_.charts.back(); }

std::vector<std::string> FramesTest::BrowserCalls() const {
  std::vector<std::string> lines;
  // The script appends one line for each call. If nothing was opened the file does not exist, and
  // the list stays empty.
  std::ifstream in(folder_ + "/bin/opened");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace qftest
