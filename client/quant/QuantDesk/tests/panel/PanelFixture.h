// The quant panel in a test form: the store over FakeQuantLink in a
// temporary installation, the shipped texts and icon font, a poster that
// queues messages as the plug-in's message form does and delivers them on
// the UI thread, and a recording message box.
#pragma once
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "ConfigFile.h"
#include "Painter.h"
#include "QuantDesk.h"
#include "QuantPalette.h"
#include "StoreFixture.h"
#include "StrategyListCtrl.h"
#include "TestForms.h"

namespace qdtest {

// Queues posts from any thread; Deliver hands them over on the UI thread.
class QueuePoster final : public quantdesk::IMsgPoster {
 public:
  void AddReceiver(quantdesk::IMsgCtrl* r) override {
    std::lock_guard<std::mutex> lock(lock_);
    receivers_.push_back(r);
  }
  void RemoveReceiver(quantdesk::IMsgCtrl* r) override {
    std::lock_guard<std::mutex> lock(lock_);
    std::erase(receivers_, r);
  }
  bool PostToUi(unsigned id, quantdesk::IMsgCtrl* r, const void* data, std::size_t length) override {
    Post p{id, r, {}, data != nullptr};
    if (data) p.bytes.assign(static_cast<const char*>(data), static_cast<const char*>(data) + length);
    std::lock_guard<std::mutex> lock(lock_);
    queue_.push_back(std::move(p));
    posted_.notify_all();
    return true;
  }
  // Waits until `count` posts are queued (false after 10 s).
  bool WaitFor(std::size_t count) {
    std::unique_lock<std::mutex> lock(lock_);
    return posted_.wait_for(lock, std::chrono::seconds(10), [&] { return queue_.size() >= count; });
  }
  std::vector<unsigned> Ids() {
    std::lock_guard<std::mutex> lock(lock_);
    std::vector<unsigned> out;
    for (const auto& p : queue_) out.push_back(p.id);
    return out;
  }
  // The queued messages to their receivers, in order (UI thread).
  void Deliver() {
    std::deque<Post> batch;
    {
      std::lock_guard<std::mutex> lock(lock_);
      batch.swap(queue_);
    }
    for (auto& p : batch) {
      bool known;
      {
        std::lock_guard<std::mutex> lock(lock_);
        known = std::find(receivers_.begin(), receivers_.end(), p.receiver) != receivers_.end();
      }
      if (known) p.receiver->OnMessage(p.id, p.hasData ? p.bytes.data() : nullptr);
    }
  }
  int Receivers() {
    std::lock_guard<std::mutex> lock(lock_);
    return int(receivers_.size());
  }

 private:
  struct Post {
    unsigned id;
    quantdesk::IMsgCtrl* receiver;
    std::vector<char> bytes;
    bool hasData;
  };
  std::mutex lock_;
  std::condition_variable posted_;
  std::deque<Post> queue_;
  std::vector<quantdesk::IMsgCtrl*> receivers_;
};

class PanelTest : public StoreTest {
 protected:
  static void SetUpTestSuite() {
    vorntest::Prepare();
    korvane::kit::InstallIconFont(korvane::kit::GetMouseIconFont(), QUANTDESK_ICON_FOLDER);
  }
  void SetUp() override {
    quantdesk::SetQuantLightColours();
    std::filesystem::create_directories(folder_.path() + "/config");
    form_ = vorntest::KeepAliveForm();
    form_->SetSize(1200, 700);
    form_->Show();
  }
  void TearDown() override { ClosePanel(); }

  // The panel as the factory hands it out: file read, list rebuilt.
  quantdesk::QuantDesk* OpenPanel(float w = 1200, float h = 700, bool load = true) {
    panel_ = new quantdesk::QuantDesk(&manager_, &poster_);
    quantdesk::g_quantDesk = panel_;
    form_->AddInline(panel_);
    if (!load || !panel_->LoadConfig()) manager_.ApplyLoadedConfig(nullptr);
    panel_->SetZoneSize(w, h);
    panel_->List()->Rebuild();
    panel_->List()->SetAsk([this](int text, bool cancel) {
      asked_.push_back(text);
      return cancel ? answer_ : 0;
    });
    vorntest::RunUntilIdle();
    return panel_;
  }
  void ClosePanel() {
    if (!panel_) return;
    form_->DelInline(panel_);
    delete panel_;
    panel_ = nullptr;
    EXPECT_EQ(quantdesk::g_quantDesk, nullptr);
  }

  std::string ConfigPath() { return quantdesk::ConfigFile(folder_.path()).Path(); }
  std::string FileText() {
    std::ifstream in(ConfigPath(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  nlohmann::json FileJson() { return nlohmann::json::parse(FileText()); }
  void WriteFile(const std::string& text) {
    std::ofstream(ConfigPath(), std::ios::binary) << text;
  }
  // The file's identity: each save replaces the file by a new one.
  ino_t FileInode() {
    struct stat st{};
    return ::stat(ConfigPath().c_str(), &st) == 0 ? st.st_ino : 0;
  }

  // Screenshots for looking at, when QUANTDESK_SHOTS names a folder.
  void Shot(const std::string& name) {
    const char* dir = std::getenv("QUANTDESK_SHOTS");
    if (!dir) return;
    vorntest::CutTextsOfFullDraw(form_);
    vorntest::BackBuffer(form_)->SavePng(std::string(dir) + "/" + name + ".png");
  }

  // A tree row's centre in the tree's coordinates.
  static int RowY(quantdesk::StrategyListCtrl* list, int row) {
    return int(list->Tree()->GetRowHeight() * (float(row) + 0.5f));
  }
  int RowOf(const std::wstring& text) {
    auto* tree = panel_->List()->Tree();
    for (int r = 0; r < int(tree->GetViewCount()); ++r) {
      wchar_t buf[128] = {};
      tree->GetViewNode(r)->GetName(buf, 128);
      if (text == buf) return r;
    }
    return -1;
  }
  std::vector<std::wstring> ViewTexts() {
    std::vector<std::wstring> out;
    auto* tree = panel_->List()->Tree();
    for (int r = 0; r < int(tree->GetViewCount()); ++r) {
      wchar_t buf[128] = {};
      tree->GetViewNode(r)->GetName(buf, 128);
      out.emplace_back(buf);
    }
    return out;
  }
  void Command(int row, unsigned id) {
    panel_->List()->PrepareMenu(row);
    panel_->List()->OnMenuCommand(nullptr, id);
  }

  VLForm* form_ = nullptr;
  QueuePoster poster_;
  quantdesk::QuantDesk* panel_ = nullptr;
  std::vector<int> asked_;
  int answer_ = 0;
};

}  // namespace qdtest
