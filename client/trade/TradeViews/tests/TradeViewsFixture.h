// The fixture of TradeViews' tests: a private installation folder, the
// shared ClientLink, FuncPanels and (when asked for) AutoOrder fakes, a LangPack answering "#<n>", and
// a shell whose command bus is MainShell's own, handed to the plug-in's
// real start-up through a loader double. TestView is a table view whose
// grid rows and top row the test sets, recording what the data view
// delivers to it.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Board.h"
#include "CommandBus.h"
#include "FakeAutoOrder.h"
#include "FakeClientLink.h"
#include "FakeFuncPanels.h"
#include "TradeViewsShellStubs.h"
#include "View.h"
#include "korvane/DataContainer.h"
#include "korvane/LangPackApi.h"
#include <korvane_test/FakeModuleLoader.h>

namespace tvtest {

class TestShell final : public korvane::stubs::IMainShellApiStub {
 public:
  struct FrameClass {
    int page, id;
    std::wstring name, caption;
    korvane::FrameFactory factory;
  };
  mainshell::CommandBus bus;
  std::vector<FrameClass> classes;
  std::vector<korvane::IFrameEvent*> sinks;
  VLForm* mainForm = nullptr;
  int skinId = 0;
  int option3 = 0;

  bool RegisterFrameClass(int page, int id, const wchar_t* name, const wchar_t* caption,
                          korvane::FrameFactory factory) override {
    return classes.push_back({page, id, name, caption, factory}), true;
  }
  bool SetLinkReceiver(void* window, int group, korvane::LinkCallback cb) override {
    return bus.SetReceiver(window, group, cb);
  }
  void RemoveLinkReceiver(void* window) override { bus.RemoveReceiver(window); }
  void SendCommand(void* window, const char* sender, const char* command, const char* text) override {
    bus.SendFrom(window, sender, command, text);
  }
  VLForm* GetMainForm() override { return mainForm; }
  int GetSkinId() override { return skinId; }
  int GetOption(int key) override { return key == 3 ? option3 : 0; }
  bool AddFrameEventSink(korvane::IFrameEvent* sink) override { return sinks.push_back(sink), true; }
  void RemoveFrameEventSink(korvane::IFrameEvent* sink) override { std::erase(sinks, sink); }
  // The shared board, MainShell's own.
  mainshell::Board board;
  int64_t PutBoardRecord(const void* bytes, int size) override { return board.Put(bytes, size); }
  int GetBoardRecord(int64_t id, void* buffer, int size) override { return board.Get(id, buffer, size); }
  void DropBoardRecord(int64_t id) override { board.Drop(id); }
};

class TestLangPack final : public ILangPack {
 public:
  std::map<int, std::wstring> texts;
  std::wstring module;
  bool SetModule(const wchar_t* s) override { return module = s ? s : L"", true; }
  int GetLangId() override { return 2052; }
  int GetLangType() override { return 0; }
  const wchar_t* GetLangName() override { return L"CHS"; }
  const wchar_t* GetString(int id, int) override {
    auto found = texts.find(id);
    if (found == texts.end()) found = texts.emplace(id, L"#" + std::to_wstring(id)).first;
    return found->second.c_str();
  }
  int LangIdToType(int) override { return 0; }
  int LangTypeToId(int) override { return 2052; }
};

class TestView final : public tradeviews::TDataInfo {
 public:
  TestView(int viewType, std::uint8_t keepLight = 0);
  int rows = 20;
  int top = 0;
  int refreshed = 0;
  int resets = 0;
  int applied = 0;
  std::vector<std::uint32_t> pushedValues;
  std::vector<unsigned> messages;
  int GetVisibleRowCount() override { return rows; }
  int GetTopRow() override { return top; }
  void ResetScroll() override { top = 0; }
  void UpdateRows(const void*) override { ++refreshed; }
  void Reload() override { ++resets; }
  void ApplySkin() override { ++applied; }
  void TakePushedValues(std::uint32_t value, korvane::IDataContainer*) override { pushedValues.push_back(value); }
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override {
    messages.push_back(msg);
    TDataInfo::OnMessage(msg, data, object);
  }
};

// The rows of one answer frame or value list as ClientLink hands them over
// (pointers to records the caller keeps).
class FrameRows final : public korvane::IDataContainer {
 public:
  int Count() const override { return int(items_.size()); }
  const void* At(std::uint32_t index) const override { return items_.at(index); }
  void Clear() override { items_.clear(); }
  void Add(const void* record) override { items_.push_back(record); }
  void Reserve(std::uint32_t n) override { items_.reserve(n); }

 private:
  std::vector<const void*> items_;
};

class TradeViewsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void Start();
  std::string ConfigFile(const std::string& name) const;
  void WriteFile(const std::string& name, const std::string& bytes) const;
  std::string ReadFile(const std::string& name) const;
  // Rows of a row size whose first bytes hold "row <n>" for n from `from`.
  static std::vector<std::string> Rows(int from, int count, std::size_t size);
  // One answer frame through the registered category-3 sink, on the push thread.
  void Deliver(const std::string& table, std::int32_t first, const std::vector<std::string>& rows, std::int32_t total);
  // The QryTable requests sent so far.
  std::vector<korvane::TTableQryReq> Queries() const;
  // Positions, fills and options: the (type, value) filter entries of the
  // last SetTableConfig (of that table when one is named).
  std::vector<std::pair<std::uint32_t, std::string>> FilterEntriesSent(const std::string& table = {}) const;
  // Spread views: the bytes of every table call of one op, in order; the
  // last SetTableConfig's entries with their whole 101-byte values; the keys
  // ModifyTable sent (for one table when named).
  std::vector<std::string> TableCallBytes(const std::string& op) const;
  std::vector<std::pair<std::uint32_t, std::string>> WholeFiltersSent() const;
  std::vector<korvane::TTableOpenReq> KeysSent(const std::string& table = {}) const;

  std::string folder_;
  fakes::FakeClientLink link_;
  fakes::FakeFuncPanels panels_;
  // Handed to the plug-in as AutoOrder when a case sets withAutoOrder_
  // before Start(); without it the views run as with AutoOrder not loaded.
  fakes::FakeAutoOrder autoOrder_;
  bool withAutoOrder_ = false;
  TestShell shell_;
  TestLangPack lang_;
  korvane_test::FakeModuleLoader loader_;
  VLForm* mainForm_ = nullptr;
};

void Pump();

// A bounded wait for a scope that could deadlock: when it has not ended
// within `seconds`, the test program ends at once with a failure that names
// it (a thread stuck on a lock cannot be unwound, and a hung run tells
// nothing).
class Deadline {
 public:
  Deadline(std::string what, int seconds);
  ~Deadline();
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;

 private:
  std::mutex lock_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread watcher_;
};

// An opener named xdg-open, first on PATH while it lives, that appends each
// address it is handed to a file of the folder.
class RecordingOpener {
 public:
  explicit RecordingOpener(const std::string& folder);
  ~RecordingOpener();
  RecordingOpener(const RecordingOpener&) = delete;
  RecordingOpener& operator=(const RecordingOpener&) = delete;
  // The addresses the openers got, once `count` have arrived (each opener
  // is a process of its own; 5 s at most).
  std::vector<std::string> Lines(std::size_t count) const;

 private:
  std::string record_, oldPath_;
};

}  // namespace tvtest
