/*
 * Gives each test its own folder, main form and started plug-in, and turns the calls recorded by
 * the fakes into values a test can compare. SetUp builds the folder and form, Start registers the
 * fakes with the loader and runs the real start-up, and TearDown undoes both. Deliver pushes rows
 * in through the link fake, while the query, filter and key helpers decode the raw bytes that fake
 * recorded. Two scope guards stand apart from the fixture: one bounds a possible deadlock, the
 * other replaces the address opener on PATH.
 */
#include "TradeViewsFixture.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "DataView.h"
#include "Globals.h"
#include "Startup.h"
#include "TestForms.h"
#include "korvane/DataContainer.h"

namespace tvtest {

namespace fs = std::filesystem;

void Pump() { vorntest::RunUntilIdle(); }

Deadline::Deadline(std::string what, int seconds) {
  watcher_ = std::thread([this, what = std::move(what), seconds] {
    std::unique_lock<std::mutex> guard(lock_);
    // The predicate is tested before sleeping, so a scope that ended before this thread got here
    // returns at once, and a spurious wake-up does not count as the end.
    if (ended_.wait_for(guard, std::chrono::seconds(seconds), [this] { return done_; })) return;
    std::fprintf(stderr, "FAILED: %s did not finish within %d s (a deadlock)\n", what.c_str(), seconds);
    std::fflush(stderr);
    // Ends the process without running destructors or exit handlers, which could block on the same
    // stuck lock.
    std::_Exit(3);
  });
}

Deadline::~Deadline() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Set under the lock so the change cannot fall between the watcher's test of the flag and its
    // sleep, where the notification would be lost.
    done_ = true;
  }
  ended_.notify_all();
  // A std::thread destroyed while still joinable terminates the program.
  watcher_.join();
}

RecordingOpener::RecordingOpener(const std::string& folder) : record_(folder + "/opened.txt") {
  const std::string bin = folder + "/bin";
  fs::create_directories(bin);
  const std::string script = bin + "/xdg-open";
  // The temporary stream closes at the end of this statement, so the script is complete before it
  // is made executable.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << record_ << "\"\n";
  fs::permissions(script, fs::perms::owner_all);
  // Copied into a string because setenv may invalidate the pointer getenv returned.
  oldPath_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin + ":" + oldPath_).c_str(), 1);
}

RecordingOpener::~RecordingOpener() { ::setenv("PATH", oldPath_.c_str(), 1); }

// Rereads the whole file every 10 ms, up to 500 times. On a timeout it returns the lines present,
// so the caller must check the size.
std::vector<std::string> RecordingOpener::Lines(std::size_t count) const {
  std::vector<std::string> lines;
  for (int i = 0; i < 500; ++i) {
    lines.clear();
    std::ifstream in(record_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.size() >= count) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return lines;
}


TestView::TestView(int viewType, std::uint8_t keepLight) : TDataInfo(keepLight) { SetViewType(viewType); }

void TradeViewsTest::SetUp() {
  vorntest::Prepare();
  // Process id and test name together keep test processes running at the same time out of each
  // other's folders.
  folder_ = vorntest::InstallDir() + "/tv-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::remove_all(folder_);
  fs::create_directories(folder_ + "/config");
  fs::create_directories(folder_ + "/log");
#ifdef TRADEVIEWS_ICON_FONT
  // Takes the copy's error, so a missing font does not fail the set-up.
  std::error_code ignored;
  fs::copy_file(TRADEVIEWS_ICON_FONT, folder_ + "/config/iconfont.ttf", ignored);
#endif
  tradeviews::SetProgramFolder(folder_);
  tradeviews::ResetForTest();
  mainForm_ = new VLForm(nullptr);
  mainForm_->SetPos(100, 50);
  mainForm_->SetSize(1200, 800);
  shell_.mainForm = mainForm_;
}

// Separate from SetUp so that a test can first write config files or change the fakes.
void TradeViewsTest::Start() {
  loader_.apis[L"LangPack"] = static_cast<ILangPack*>(&lang_);
  loader_.apis[L"ClientLink"] = link_.Api();
  loader_.apis[L"FuncPanels"] = panels_.Api();
  loader_.apis[L"MainShell"] = static_cast<korvane::IMainShellApi*>(&shell_);
  if (withAutoOrder_) loader_.apis[L"AutoOrder"] = autoOrder_.Api();
  tradeviews::StartTradeViews(&loader_);
}

void TradeViewsTest::TearDown() {
  Pump();
  tradeviews::ResetForTest();
  Pump();
  mainForm_->Close();
  Pump();
  fs::remove_all(folder_);
}

std::string TradeViewsTest::ConfigFile(const std::string& name) const { return folder_ + "/config/" + name; }

void TradeViewsTest::WriteFile(const std::string& name, const std::string& bytes) const {
  std::ofstream(ConfigFile(name), std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string.
std::string TradeViewsTest::ReadFile(const std::string& name) const {
  std::ifstream in(ConfigFile(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The rest of each row stays zero. The size must hold the text: "row 12" needs at least 6 bytes.
std::vector<std::string> TradeViewsTest::Rows(int from, int count, std::size_t size) {
  std::vector<std::string> rows;
  for (int i = 0; i < count; ++i) {
    std::string row(size, '\0');
    const std::string text = "row " + std::to_string(from + i);
    std::memcpy(row.data(), text.data(), text.size());
    rows.push_back(row);
  }
  return rows;
}

void TradeViewsTest::Deliver(const std::string& table, std::int32_t first, const std::vector<std::string>& rows,
                             std::int32_t total) {
  link_.PushTradeViews([&](korvane::ITradeViewsSpi* spi) {
    // Holds pointers into the caller's rows, so it is valid only during this callback.
    FrameRows container;
    for (const std::string& row : rows) container.Add(row.data());
    spi->OnTableData(table.c_str(), first, std::uint32_t(rows.size()), &container, total);
  });
}

std::vector<korvane::TTableQryReq> TradeViewsTest::Queries() const {
  std::vector<korvane::TTableQryReq> out;
  for (const auto& call : link_.TableCalls()) {
    if (call.op != "QryTable") continue;
    korvane::TTableQryReq q;
    std::memcpy(&q, call.bytes.data(), sizeof q);
    out.push_back(q);
  }
  return out;
}

// Positions, fills and options
std::vector<std::pair<std::uint32_t, std::string>> TradeViewsTest::FilterEntriesSent(const std::string& table) const {
  std::vector<std::pair<std::uint32_t, std::string>> out;
  for (const auto& call : link_.TableCalls()) {
    if (call.op != "SetTableConfig" || (!table.empty() && std::string(call.bytes.c_str()) != table)) continue;
    // Each matching call replaces the entries of the one before, leaving the last call's.
    out.clear();
    // Entries of 105 bytes follow a 21-byte head: 231 bytes give entries at 21 and 126, and an
    // incomplete tail is skipped.
    for (std::size_t at = 21; at + 105 <= call.bytes.size(); at += 105) {
      korvane::TTableConfigItem item;
      std::memcpy(&item, call.bytes.data() + at, 105);
      // Stops at the first zero byte, or at 101 bytes when the value has none.
      out.emplace_back(item.ItemType, std::string(item.Value, strnlen(item.Value, 101)));
    }
  }
  return out;
}

// Spread views
std::vector<std::string> TradeViewsTest::TableCallBytes(const std::string& op) const {
  std::vector<std::string> out;
  for (const auto& call : link_.TableCalls())
    if (call.op == op) out.push_back(call.bytes);
  return out;
}

std::vector<std::pair<std::uint32_t, std::string>> TradeViewsTest::WholeFiltersSent() const {
  std::vector<std::pair<std::uint32_t, std::string>> out;
  const std::vector<std::string> configs = TableCallBytes("SetTableConfig");
  if (configs.empty()) return out;
  for (std::size_t at = 21; at + 105 <= configs.back().size(); at += 105) {
    korvane::TTableConfigItem item;
    std::memcpy(&item, configs.back().data() + at, 105);
    // Keeps all 101 bytes, so bytes after a terminator are compared too, unlike in
    // FilterEntriesSent.
    out.emplace_back(item.ItemType, std::string(item.Value, 101));
  }
  return out;
}

std::vector<korvane::TTableOpenReq> TradeViewsTest::KeysSent(const std::string& table) const {
  std::vector<korvane::TTableOpenReq> keys;
  for (const std::string& bytes : TableCallBytes("ModifyTable")) {
    korvane::TTableOpenReq key;
    std::memcpy(&key, bytes.data(), sizeof key);
    if (table.empty() || table == key.TableName) keys.push_back(key);
  }
  return keys;
}

}  // namespace tvtest
