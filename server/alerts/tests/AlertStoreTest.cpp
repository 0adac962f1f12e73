// The alert store's files in a real temporary folder: what is written comes
// back, a broken file is set aside, a folder that cannot be written keeps
// the stored file.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "AlertStore.h"

namespace {

namespace fs = std::filesystem;
using korvane::TAlertEntry;
using korvane::TPriceAlert;
using pricewatch::AlertLog;
using pricewatch::AlertStore;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class AlertStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("korvane-pwstore-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "log");
    log.SetFolder(root.string());
    folder = (root / "config" / "PriceWatch").string();
  }
  void TearDown() override { fs::remove_all(root); }
  static TPriceAlert Alert(const char* contract, double upper) {
    TPriceAlert a{};
    std::strcpy(a.ContractNo, contract);
    a.UpperPrice1 = upper;
    a.Enabled = 1;
    return a;
  }
  static TAlertEntry Entry(const std::u16string& key) {
    TAlertEntry e{};
    std::memcpy(e.Key, key.data(), key.size() * 2);
    e.Text[0] = u'x';
    return e;
  }
  std::string Log() { return ReadAll(root / "log" / "PriceWatch.log"); }

  fs::path root;
  std::string folder;
  AlertLog log;
};

TEST_F(AlertStoreTest, AlertsAndMessagesReadBackAfterTheyWereSaved) {
  {
    AlertStore store(log);
    store.Load(folder);
    store.PutAlert(Alert("ZCE|F|AP|605", 3000));
    store.PutAlert(Alert("DCE|F|M|2409", 3100));
    store.PutAlert(Alert("ZCE|F|AP|605", 3200));  // replaces
    store.PutMessage(Entry(u"AP605 UpperPrice1"));
    store.PutMessage(Entry(u"M2409 UpperPrice1"));
    ASSERT_TRUE(store.SaveAlerts());
    ASSERT_TRUE(store.SaveMessagesIfChanged());
  }
  AlertStore again(log);
  again.Load(folder);
  ASSERT_EQ(again.alerts().size(), 2u);
  EXPECT_EQ(+again.FindAlert("ZCE|F|AP|605")->UpperPrice1, 3200);
  EXPECT_EQ(again.messages().size(), 2u);
  for (const auto& e : fs::directory_iterator(folder))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "left behind: " << e.path();
}

TEST_F(AlertStoreTest, PagesContinueAfterTheGivenKeyOrIndex) {
  AlertStore store(log);
  store.Load(folder);
  for (char c = 'a'; c <= 'e'; ++c) {
    store.PutAlert(Alert(std::string(1, c).c_str(), 1));
    store.PutMessage(Entry(std::u16string(1, static_cast<char16_t>(c))));
  }
  TPriceAlert alerts[5];
  EXPECT_EQ(store.CopyAlerts(0, alerts, 2, true), 2);
  EXPECT_STREQ(alerts[1].ContractNo, "b");
  EXPECT_EQ(store.CopyAlerts(1, alerts, 5, true), 3);  // after index 1
  EXPECT_STREQ(alerts[0].ContractNo, "c");
  TAlertEntry entries[5];
  EXPECT_EQ(store.CopyMessages(nullptr, entries, 2, true), 2);
  EXPECT_EQ(store.CopyMessages(u"b", entries, 5, true), 3);
  EXPECT_EQ(entries[0].Key[0], u'c');
  EXPECT_EQ(store.CopyMessages(u"b", entries, 5, false), 4);
  store.RemoveMessages(u"c");
  EXPECT_EQ(store.messages().size(), 4u);
  store.RemoveMessages(u"");
  EXPECT_TRUE(store.messages().empty());
}

TEST_F(AlertStoreTest, BrokenFilesAreSetAsideAndLogged) {
  fs::create_directories(folder);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"Alerts.dat", "not a store"},
      {"Messages.dat", std::string("KVPW\x4e\x03\0\0\x05\0\0\0", 12) + "short"},
  };
  for (const Case& c : cases) std::ofstream(folder + "/" + c.name, std::ios::binary) << c.bytes;
  AlertStore store(log);
  store.Load(folder);
  EXPECT_TRUE(store.alerts().empty());
  EXPECT_TRUE(store.messages().empty());
  for (const Case& c : cases) {
    EXPECT_FALSE(fs::exists(folder + "/" + c.name)) << c.name;
    bool aside = false;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().rfind(std::string(c.name) + ".broken-", 0) == 0) {
        aside = true;
        EXPECT_EQ(ReadAll(e.path()), c.bytes);
      }
    EXPECT_TRUE(aside) << c.name;
    EXPECT_NE(Log().find(std::string(c.name) + " is broken"), std::string::npos) << Log();
  }
}

TEST_F(AlertStoreTest, AnUnwritableStoreIsLoggedAndKeepsTheStoredFile) {
  AlertStore store(log);
  store.Load(folder);
  store.PutAlert(Alert("ZCE|F|AP|605", 3000));
  ASSERT_TRUE(store.SaveAlerts());
  const std::string before = ReadAll(folder + "/Alerts.dat");
  // No temporary file can be created: a plain file stands where the folder
  // was (this holds for every user, root included); the folder waits aside.
  const std::string aside = folder + ".aside";
  fs::rename(folder, aside);
  std::ofstream(folder) << "not a folder";
  store.PutAlert(Alert("DCE|F|M|2409", 3100));
  EXPECT_FALSE(store.SaveAlerts());
  store.PutMessage(Entry(u"k"));
  EXPECT_FALSE(store.SaveMessagesIfChanged());
  EXPECT_TRUE(store.messagesChanged());  // tried again later
  EXPECT_TRUE(store.alertsChanged());
  EXPECT_EQ(ReadAll(aside + "/Alerts.dat"), before);
  EXPECT_NE(Log().find("the stored file is kept"), std::string::npos) << Log();
  fs::remove(folder);
  fs::rename(aside, folder);
  EXPECT_TRUE(store.SaveMessagesIfChanged());
  EXPECT_TRUE(store.SaveAlerts());
  EXPECT_FALSE(store.alertsChanged());
  AlertStore again(log);
  again.Load(folder);
  EXPECT_EQ(again.alerts().size(), 2u);  // the change that failed first
}

// A store file that exists but cannot be read is not taken for a missing
// one: it is left as it is and no save replaces it.
TEST_F(AlertStoreTest, AnUnreadableFileIsNeverReplaced) {
  fs::create_directories(folder);
  // A loop of links cannot be opened, whoever runs the test.
  fs::create_symlink("Alerts.dat.loop", folder + "/Alerts.dat");
  fs::create_symlink("Alerts.dat", folder + "/Alerts.dat.loop");
  AlertStore store(log);
  store.Load(folder);
  EXPECT_NE(Log().find("Alerts.dat cannot be read"), std::string::npos) << Log();
  store.PutAlert(Alert("ZCE|F|AP|605", 3000));
  EXPECT_FALSE(store.SaveAlerts());
  EXPECT_TRUE(store.alertsChanged());
  EXPECT_TRUE(fs::is_symlink(folder + "/Alerts.dat"));
  EXPECT_EQ(fs::read_symlink(folder + "/Alerts.dat"), "Alerts.dat.loop");
  EXPECT_NE(Log().find("Alerts.dat are not saved"), std::string::npos) << Log();
  // The message file was missing: it is written as usual.
  store.PutMessage(Entry(u"k"));
  EXPECT_TRUE(store.SaveMessagesIfChanged());
}

// A process killed at any moment of its saves leaves a store file that
// reads back whole (never one set aside as broken).
TEST_F(AlertStoreTest, TheFileAlwaysReadsBackWholeWhenTheSavingProcessIsKilled) {
  std::mt19937 random(20240);
  std::uniform_int_distribution<int> moment(0, 20000);
  int withAlerts = 0;  // every round: the first save came before the kill
  for (int round = 0; round < 25; ++round) {
    int firstSave[2];
    ASSERT_EQ(::pipe(firstSave), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(firstSave[0]);
      AlertStore saver(log);
      saver.Load(folder);
      for (int n = 1;; ++n) {
        saver.PutAlert(Alert(("DCE|F|M|" + std::to_string(2400 + n % 50)).c_str(), n));
        saver.SaveAlerts();
        if (n == 1) (void)!::write(firstSave[1], "s", 1);  // the first save is done
      }
    }
    ::close(firstSave[1]);
    // A busy disk makes saves slow: the random moment is counted from the
    // end of the child's first save.
    pollfd first{firstSave[0], POLLIN, 0};
    EXPECT_EQ(::poll(&first, 1, 60000), 1) << "round " << round;
    ::close(firstSave[0]);
    ::usleep(static_cast<useconds_t>(moment(random)));  // a random moment of the child's saving
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    AlertStore reader(log);
    reader.Load(folder);
    withAlerts += !reader.alerts().empty();
    for (const auto& e : fs::directory_iterator(folder))
      ASSERT_EQ(e.path().filename().string().find(".broken-"), std::string::npos) << "round " << round;
  }
  EXPECT_EQ(withAlerts, 25);
}

}  // namespace
