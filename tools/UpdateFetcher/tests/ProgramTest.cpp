// The program as a process against a test installation and a simstore on a
// port of its own: the command-line table, the exit codes of the quant mode,
// a stopped store, a second copy, the texts of the locale, the package code.
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "StoreProcess.h"

namespace {

const std::string kUpToDate = "[cfgstamp]\ntime=1\n[version]\ncur=9.5.1.1\nquant=1.0\n";

// Starts a store of its own for each test, so a publish, a delay or a stop in one test does not
// reach the next.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(store_.Start());
    Publish("9.5.1.1", "1.0", 1);
  }
  // Rewrites the whole summary, so one call sets all three values and none is left from an earlier
  // call. Only package 000105 gets entries, and no package file is put in the store: enough for a
  // version check, while a download of the fix fails.
  void Publish(const std::string& fix, const std::string& quant, int stamp) {
    store_.Put("9.5quant/summary.ini", "[cfgstamp]\ntime=" + std::to_string(stamp) + "\n[fixstamp]\n000105=" + fix +
                                           "\n[quant]\n000105=" + quant + "\n");
  }
  uftest::StoreProcess store_;
};

TEST_F(ProgramTest, TheCommandLineTable) {
  uftest::Installation install(store_.Endpoint(), kUpToDate);
  EXPECT_EQ(install.Run({}), 0);
  EXPECT_TRUE(install.WorkDirs().empty()) << "no argument: nothing at all";
  // Empties the list of requests, so the bare "OK" expected further down means that none came
  // after this point.
  ASSERT_EQ(store_.Command("clear"), "OK");
  EXPECT_EQ(install.RunClosing({"x", "restore", "B1"}, "还原失败"), 0) << "the restore-failed window closed";
  EXPECT_NE(install.Logs().find("restore of backup \"B1\" requested"), std::string::npos) << install.Logs();
  EXPECT_EQ(install.Run({"other"}), 0);
  EXPECT_EQ(install.Run({"x", "restore", ""}), 0);
  EXPECT_EQ(store_.Command("requests"), "OK") << "neither a restore nor another argument asks the store";
  // Exit code 0 alone would prove nothing here, since "quant" also gives 0 on an up-to-date
  // installation; the request list, still empty, shows that no check ran.
  EXPECT_EQ(install.Run({"Quant"}), 0) << "arguments are compared exactly";
  EXPECT_EQ(store_.Command("requests"), "OK");
}

TEST_F(ProgramTest, QuantModeExitCodes) {
  uftest::Installation install(store_.Endpoint(), kUpToDate);
  EXPECT_EQ(install.Run({"quant"}), 0) << install.Logs();
  EXPECT_NE(install.Logs().find("The local is the Latest Version"), std::string::npos) << install.Logs();
  Publish("9.5.1.2", "1.0", 1);
  EXPECT_EQ(install.Run({"quant"}), 2) << install.Logs();
  EXPECT_NE(install.Logs().find("update due: fix"), std::string::npos) << install.Logs();
  EXPECT_EQ(install.Run({"quant", "backup"}), 2);
  EXPECT_EQ(install.RunClosing({"local"}, "下载运行库失败"), 0) << "local exits 0 whatever is due";
  // The fix is back at the local version and only the stamp differs, 2 against 1: logged as due,
  // yet the exit code stays 0.
  Publish("9.5.1.1", "1.0", 2);
  EXPECT_EQ(install.Run({"quant"}), 0) << "a configuration alone is no package update";
  EXPECT_NE(install.Logs().find("update due: config"), std::string::npos) << install.Logs();
  Publish("../../x", "1.0", 1);
  EXPECT_EQ(install.Run({"quant"}), 0) << "a malformed published version is not due";
  EXPECT_EQ(uftest::ReadFile(install.dir + "/update.ini"), kUpToDate) << "the installation untouched";
  EXPECT_EQ(install.Logs().find(uftest::kAccessKey), std::string::npos) << "the key in no log";
}

TEST_F(ProgramTest, AStoppedStoreIsNothingDue) {
  uftest::Installation install(store_.Endpoint(), kUpToDate);
  // All three values are newer than the local ones, so a reachable store would give 2; the 0 below
  // can only come from the failed request.
  Publish("9.5.1.2", "2.0", 9);
  store_.Stop();
  EXPECT_EQ(install.Run({"quant"}), 0);
  EXPECT_NE(install.Logs().find("Failed to get update list"), std::string::npos) << install.Logs();
  uftest::Installation elsewhere("http://store.example.com", kUpToDate);
  EXPECT_EQ(elsewhere.Run({"quant"}), 0);
  EXPECT_NE(elsewhere.Logs().find("unreachable"), std::string::npos) << elsewhere.Logs();
}

TEST_F(ProgramTest, ASecondCopyExitsAtOnceAndTouchesNothing) {
  uftest::Installation install(store_.Endpoint(), kUpToDate);
  Publish("9.5.1.2", "1.0", 1);
  // Holds back each answer by 3000 ms, which keeps the first copy busy with its check while the
  // second one starts and exits.
  ASSERT_EQ(store_.Command("delay 3000"), "OK");
  // Start returns while the process still runs; Wait at the end collects its exit code.
  const int first = install.Start({"quant"});
  // The first holds the lock once its work folder and log exist.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (install.Logs().find("UpdateFetcher quant") == std::string::npos && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(install.WorkDirs().size(), 1u);
  // A fix is due, so a copy that really checked would exit with 2 as the first does; 0 shows it
  // gave up before the check.
  EXPECT_EQ(install.Run({"quant"}), 0);
  EXPECT_EQ(install.WorkDirs().size(), 1u) << "the second copy made no work folder";
  EXPECT_EQ(uftest::Installation::Wait(first), 2) << install.Logs();
}

TEST_F(ProgramTest, TextsOfTheLocaleAndTheDefaultPackage) {
  uftest::Installation install(store_.Endpoint(), kUpToDate);
  const struct {
    const char* lang;
    const char* text;
  } cases[] = {
      {"LANG=zh_HK.UTF-8", reinterpret_cast<const char*>(u8"已經是最新版本")},
      {"LANG=zh_TW.UTF-8", reinterpret_cast<const char*>(u8"已經是最新版本")},
      {"LANG=zh_CN.UTF-8", reinterpret_cast<const char*>(u8"已经是最新版本")},
      {"LANG=en_US.UTF-8", "The local is the Latest Version"},
  };
  // A new installation for each language, so the text found in its logs can only come from that
  // run.
  for (const auto& c : cases) {
    uftest::Installation one(store_.Endpoint(), kUpToDate);
    EXPECT_EQ(one.Run({"local"}, {c.lang}), 0);
    EXPECT_NE(one.Logs().find(c.text), std::string::npos) << c.lang << "\n" << one.Logs();
  }
  EXPECT_EQ(install.Run({"local"}), 0);
  EXPECT_NE(install.Logs().find("package 000105"), std::string::npos) << "no korvane.Default.pub";
  uftest::WriteFile(install.dir + "/config/korvane.Default.pub", "[korvane]\npackage=000231\n");
  // Lists 000105 only, the package the installation no longer uses.
  Publish("9.5.1.1", "1.0", 1);
  EXPECT_EQ(install.Run({"quant"}), 0) << "package 000231 has no entries: nothing due";
  EXPECT_NE(install.Logs().find("package 000231"), std::string::npos);
}

// The built installation as shipped: its simstore (own root and key pair,
// on a port of the test's) and its UpdateFetcher settings agree, and a fresh
// installation is up to date.
TEST(EmbeddedDefault, AFreshInstallationIsUpToDateOnTheShippedStore) {
  uftest::StoreProcess store(true);
  ASSERT_TRUE(store.Start());
  const std::string pri = uftest::ReadFile(std::string(KORVANE_DIST) + "/config/UpdateFetcher.pri");
  // The shipped settings name a fixed port, while this store listens on another; Shipped is
  // therefore given the endpoint of the running store.
  EXPECT_NE(pri.find("Endpoint=http://127.0.0.1:41220"), std::string::npos);
  EXPECT_EQ(pri.find("AccessKey=\n"), std::string::npos) << "the build gave the installation a key";
  auto install = uftest::Installation::Shipped(store.Endpoint());
  EXPECT_EQ(install->Run({"local", "backup"}), 0);
  EXPECT_NE(install->Logs().find("The local is the Latest Version"), std::string::npos) << install->Logs();
  EXPECT_EQ(install->Run({"quant"}), 0) << install->Logs();
  // Two runs, each with one HEAD and one ranged GET (206 is partial content). A download would add
  // to the list, so this also shows that neither run fetched a package.
  EXPECT_EQ(store.Command("requests"), "OK HEAD:200 GET:206 HEAD:200 GET:206");
}

}  // namespace
