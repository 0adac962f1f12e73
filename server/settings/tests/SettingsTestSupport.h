// A settings model on a temporary installation folder, with the log lines
// it wrote, a recording quote source and a recording listener.
#pragma once
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "SettingsModel.h"
#include "SettingsTestStubs.h"

namespace settingsstore::test {

using namespace korvane;

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A document in the store's own layout: {field, section, id, type, value}.
struct Entry {
  std::string field, section, id, type, value;
};
inline std::string Document(const std::vector<Entry>& entries, const std::string& extra = "") {
  std::string xml = "<?xml version=\"2.0\" encoding=\"gb2312\" ?>\r\n<DESC>\r\n";
  std::vector<std::string> fields;
  for (const Entry& e : entries)
    if (std::find(fields.begin(), fields.end(), e.field) == fields.end()) fields.push_back(e.field);
  for (const std::string& f : fields) {
    xml += "<ConfigField id=\"" + f + "\">";
    std::vector<std::string> sections;
    for (const Entry& e : entries)
      if (e.field == f && std::find(sections.begin(), sections.end(), e.section) == sections.end())
        sections.push_back(e.section);
    for (const std::string& s : sections) {
      xml += "<ConfigSection id=\"" + s + "\">";
      for (const Entry& e : entries)
        if (e.field == f && e.section == s)
          xml += "<Config id=\"" + e.id + "\" type=\"" + e.type + "\" value=\"" + e.value + "\" />";
      xml += "</ConfigSection>";
    }
    xml += "</ConfigField>\r\n";
  }
  return xml + extra + "</DESC>\r\n";
}

// The Config element of a parsed file, or null.
inline TiXmlElement* FindConfig(TiXmlDocument& doc, const std::string& field, const std::string& section,
                                const std::string& id) {
  auto byId = [](TiXmlElement* parent, const char* name, const std::string& want) -> TiXmlElement* {
    for (TiXmlElement* e = parent ? parent->FirstChildElement(name) : nullptr; e; e = e->NextSiblingElement(name))
      if (e->Attribute("id") && want == e->Attribute("id")) return e;
    return nullptr;
  };
  return byId(byId(byId(doc.RootElement(), "ConfigField", field), "ConfigSection", section), "Config", id);
}

class RecordingFeed : public stubs::IVornApiStub {
 public:
  bool AddSelfSpread(const TSelfSpread* spread) override {
    std::lock_guard<std::mutex> lock(mutex);
    added.push_back(*spread);
    return true;
  }
  bool DeleteSelfSpread(const char* key) override {
    std::lock_guard<std::mutex> lock(mutex);
    deleted.emplace_back(key);
    return true;
  }
  std::int32_t Resubscribe() override {
    ++resubscribed;
    return 0;
  }
  std::mutex mutex;
  std::vector<TSelfSpread> added;
  std::vector<std::string> deleted;
  std::atomic<int> resubscribed{0};
};

class RecordingListener : public IConfigTradeInteract, public IConfigListInteract, public IConfigSpreadInteract {
 public:
  void OnConfigBlock(int type, const void* block) override {
    std::lock_guard<std::mutex> lock(mutex);
    blocks.emplace_back(type, std::vector<std::uint8_t>(static_cast<const std::uint8_t*>(block),
                                                        static_cast<const std::uint8_t*>(block) + kConfigBlockSize[type]));
  }
  void OnConfigList(int type) override {
    std::lock_guard<std::mutex> lock(mutex);
    lists.push_back(type);
  }
  void OnSpreadConfig(int) override { ++spreads; }
  std::mutex mutex;
  std::vector<std::pair<int, std::vector<std::uint8_t>>> blocks;
  std::vector<int> lists;
  std::atomic<int> spreads{0};
};

class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    root = (std::filesystem::temp_directory_path() /
            ("settingsstore_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root + "/config");
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(pri(), std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(root, ec);
  }

  std::string pri() const { return root + "/config/SettingsStore.Default.pri"; }
  std::string pub() const { return root + "/config/SettingsStore.Default.pub"; }
  std::string baseData() const { return root + "/config/BaseData/TalloAccessApi.DeclaredVol.pub"; }

  // A new model on the folder (as a new process would have), loaded.
  SettingsModel& Start(bool package185 = false, bool marketMaker = false) {
    model = std::make_unique<SettingsModel>([this](const std::string& line) {
      std::lock_guard<std::mutex> lock(logMutex);
      log += line + "\n";
    });
    model->Setup({root + "/config", baseData(), package185, marketMaker});
    model->SetQuoteSource(&feed);
    model->RegisterListener(static_cast<IConfigTradeInteract*>(&listener), kConfigTradeListener);
    model->RegisterListener(static_cast<IConfigListInteract*>(&listener), kConfigListListener);
    model->RegisterListener(static_cast<IConfigSpreadInteract*>(&listener), kConfigSpreadListener);
    model->LoadAll();
    return *model;
  }

  template <class T>
  T Block(int type) {
    T out;
    EXPECT_TRUE(model->GetBlock(type, &out));
    return out;
  }

  std::string root;
  RecordingFeed feed;
  RecordingListener listener;
  std::unique_ptr<SettingsModel> model;
  std::mutex logMutex;
  std::string log;
};

}  // namespace settingsstore::test
