// The account file: loading against the site catalogue, keeping lines whose
// site is missing this run, and saving the list whole.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "Accounts.h"
#include "Catalogue.h"
#include "Credentials.h"
#include "Globals.h"
#include "LoginDeskFixture.h"
#include "Startup.h"

// The environment of the test process, which the kill test copies for its child.
extern char** environ;

namespace logintest {
namespace {

using logindesk::GetLoginAccountList;

// Starts the plug-in before each test. Accounts are read only once the site catalogue is ready, so
// a test first writes its account and secret files and then calls Catalogue().
class AccountFileTest : public LoginDeskTest {
 protected:
  void SetUp() override {
    LoginDeskTest::SetUp();
    ASSERT_TRUE(Start());
  }
  // Two sites of the same company and branch that differ in their site key, so an account line
  // must match on the key to find the right one.
  void Catalogue() {
    ReadyWith({Site("SIM", "01", "SimFront", "SimGateway", 'b'), Site("SIM", "01", "SimFrontEtf", "SimGateway", 's')});
  }
  // Uses at(), so an index past the list throws and fails the test instead of reading stray
  // memory.
  logindesk::TLoginAccount& At(std::size_t i) { return *GetLoginAccountList().accounts.at(i); }
};

TEST_F(AccountFileTest, AnAccountLineLoadsWithItsSiteTimesAndSecrets) {
  // The line's fields are site key, branch, user, selected flag and company, then start and end of
  // two time windows, and a last number. The second line stops after the company to show that the
  // rest may be left out.
  WriteFile("LoginDesk.Account.pri",
            "[MultiAccount]\r\nAccount1=SimFront|01|10001|1|SIM|90000|150000|210000|23000|0\r\n"
            "Account2=SimFrontEtf|01|10002|0|SIM\r\n[PAGE_TYPE]\r\nPage=1\r\n");
  // Secrets lie in files of their own, named by user, and must exist before Catalogue() because
  // the load reads them.
  ASSERT_TRUE(logindesk::WriteSecretFile(logindesk::SecretKind::kKey, logindesk::MaskWide(L"sim123456"), "10001"));
  ASSERT_TRUE(logindesk::WriteSecretFile(logindesk::SecretKind::kPin, logindesk::MaskWide(L"8888"), "10001"));
  Catalogue();
  ASSERT_EQ(GetLoginAccountList().accounts.size(), 2u);
  logindesk::TLoginAccount& first = At(0);
  EXPECT_EQ(first.user, L"10001");
  ASSERT_NE(first.site, nullptr);
  EXPECT_STREQ(first.site->siteKey, "SimFront");
  EXPECT_EQ(first.selected, 1);
  EXPECT_EQ(first.startTimes[0], 90000);
  EXPECT_EQ(first.endTimes[0], 150000);
  EXPECT_EQ(first.startTimes[1], 210000);
  // The second window ends at a smaller number than it starts with, and both values must come
  // through as written.
  EXPECT_EQ(first.endTimes[1], 23000);
  EXPECT_EQ(logindesk::UnmaskWide(first.savedPassword), L"sim123456");
  EXPECT_EQ(logindesk::UnmaskWide(first.savedSecond), L"8888");
  // Five fields: times 0, and no PIN file is read.
  logindesk::TLoginAccount& second = At(1);
  EXPECT_EQ(second.user, L"10002");
  EXPECT_EQ(second.selected, 0);
  EXPECT_EQ(second.startTimes[0] + second.startTimes[1] + second.endTimes[0] + second.endTimes[1], 0);
  EXPECT_FALSE(log_.Has(L"[Trade Load Pin] Not Find Pin File"));
  // The password file is looked for even for the short line, as this message for 10002 shows.
  EXPECT_TRUE(log_.Has(L"[Trade Load Password] Not Find Password File"));
  EXPECT_EQ(GetLoginAccountList().pageFlag, 1);
}

TEST_F(AccountFileTest, AMissingSiteKeepsTheLaterAccountsAndItsLine) {
  const std::string missing = "Gone|02|10002|1|OLD|0|0|0|0|0";
  WriteFile("LoginDesk.Account.pri", "[MultiAccount]\r\nAccount1=SimFront|01|10001|1|SIM|0|0|0|0|0\r\nAccount2=" +
                                         missing + "\r\nAccount3=SimFrontEtf|01|10003|1|SIM|0|0|0|0|0\r\n");
  Catalogue();
  // The line with the unknown site is not listed, yet it does not stop the load: 10003 moves up to
  // index 1.
  ASSERT_EQ(GetLoginAccountList().accounts.size(), 2u);
  EXPECT_EQ(At(0).user, L"10001");
  EXPECT_EQ(At(1).user, L"10003");

  ASSERT_TRUE(logindesk::SaveAccountFile());
  const std::string saved = ReadFile("LoginDesk.Account.pri");
  EXPECT_NE(saved.find("Account1=SimFront|01|10001|1|SIM|0|0|0|0|0\r\n"), std::string::npos) << saved;
  // The kept line returns under its old number 2, between the two listed accounts, with its text
  // unchanged, so it can load again once its site is back.
  EXPECT_NE(saved.find("Account2=" + missing + "\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Account3=SimFrontEtf|01|10003|1|SIM|0|0|0|0|0\r\n"), std::string::npos) << saved;
  // The file had no page entry, so the default 0 is written.
  EXPECT_NE(saved.find("Page=0"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(Path("LoginDesk.Account.pri").c_str(), &st), 0);
  // The saved file can be read and written by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AccountFileTest, SavingReplacesTheListWholeAndWritesTheSecrets) {
  // Account7 has a text that is no account line and a number far beyond the list; neither may
  // survive the save.
  WriteFile("LoginDesk.Account.pri", "[MultiAccount]\r\nAccount1=SimFront|01|10001|1|SIM\r\nAccount7=stale\r\n");
  Catalogue();
  At(0).savedPassword = logindesk::MaskWide(L"sim123456");
  At(0).savedSecond = logindesk::MaskWide(L"1234");
  ASSERT_TRUE(logindesk::SaveAccountFile());
  const std::string saved = ReadFile("LoginDesk.Account.pri");
  EXPECT_EQ(saved.find("stale"), std::string::npos);
  EXPECT_EQ(saved.find("Account2"), std::string::npos);
  std::wstring secret;
  // Reading the files back shows that SaveAccountFile wrote the secrets too, and that they stay in
  // masked form between memory and disk.
  ASSERT_TRUE(logindesk::ReadSecretFile(logindesk::SecretKind::kKey, "10001", &secret, nullptr));
  EXPECT_EQ(logindesk::UnmaskWide(secret), L"sim123456");
  ASSERT_TRUE(logindesk::ReadSecretFile(logindesk::SecretKind::kPin, "10001", &secret, nullptr));
  EXPECT_EQ(logindesk::UnmaskWide(secret), L"1234");
}

// A line kept for a site missing this run is saved back and reads its
// user's files next time: deleting a listed account of that user leaves them.
TEST_F(AccountFileTest, DeletingAnAccountKeepsTheFilesOfAKeptLineOfTheSameUser) {
  WriteFile("LoginDesk.Account.pri", "[MultiAccount]\r\nAccount1=Gone|02|10002|1|OLD|0|0|0|0|0\r\n"
                                     "Account2=SimFront|01|10002|1|SIM|0|0|0|0|0\r\n"
                                     "Account3=SimFront|01|10003|1|SIM|0|0|0|0|0\r\n");
  for (const char* user : {"10002", "10003"})
    ASSERT_TRUE(logindesk::WriteSecretFile(logindesk::SecretKind::kKey, logindesk::MaskWide(L"pw"), user));
  Catalogue();
  // Only the two SimFront lines are listed; the first line, also of user 10002, is kept aside.
  ASSERT_EQ(GetLoginAccountList().accounts.size(), 2u);
  GetLoginAccountList().RemoveByUser(At(0));
  // The first removal shifts the list, so At(0) is now 10003 and not 10002 again.
  GetLoginAccountList().RemoveByUser(At(0));
  EXPECT_TRUE(std::ifstream(logindesk::SecretFilePath(logindesk::SecretKind::kKey, "10002")).good()) << "the kept line's";
  // No kept line names 10003, so its key file goes with the account. This shows that removal does
  // delete files when nothing else needs them.
  EXPECT_FALSE(std::ifstream(logindesk::SecretFilePath(logindesk::SecretKind::kKey, "10003")).good());
}

TEST_F(AccountFileTest, AKeyFileWithAnEmptyPasswordIsRemovedAtLoad) {
  WriteFile("LoginDesk.Account.pri", "[MultiAccount]\r\nAccount1=SimFront|01|10001|1|SIM\r\n");
  // The file is there but holds an empty password, which the load treats as nothing saved.
  ASSERT_TRUE(logindesk::WriteSecretFile(logindesk::SecretKind::kKey, L"", "10001"));
  Catalogue();
  EXPECT_FALSE(std::ifstream(logindesk::SecretFilePath(logindesk::SecretKind::kKey, "10001")).good());
}

TEST_F(AccountFileTest, AnEmptyFileGivesOneDefaultAccountOnTheFirstSite) {
  // No account file is written here. The list still gets one selected account with an empty user
  // and a site, so the window has something to show.
  Catalogue();
  ASSERT_EQ(GetLoginAccountList().accounts.size(), 1u);
  EXPECT_EQ(At(0).user, L"");
  EXPECT_EQ(At(0).selected, 1);
  ASSERT_NE(At(0).site, nullptr);
}

// The saving side of the kill test, run only as its child process: saves
// the list over and over until it is killed.
TEST_F(AccountFileTest, DISABLED_SaveLoopChild) {
  // Without the variable the test returns at once, so running the disabled tests by hand does not
  // end in the endless loop.
  const char* folder = std::getenv("LOGINDESK_SAVE_LOOP");
  if (folder == nullptr) return;
  // SetUp has prepared a folder for the child itself; from here on it loads from and saves to the
  // parent's folder.
  logindesk::SetHostFolder(folder);
  Catalogue();
  GetLoginAccountList().accounts.clear();
  // Forty accounts, users 11000 to 11039, make each save longer and its text clearly different
  // from the one-line old list.
  for (int i = 0; i < 40; ++i) {
    logindesk::TLoginAccount a;
    a.user = L"1" + std::to_wstring(1000 + i);
    a.site = logindesk::GetSiteCatalog().FindSite("SIM01SimFront");
    GetLoginAccountList().AddUnique(a);
  }
  // Each pass writes the same list, so any complete save has the same text.
  for (;;) logindesk::SaveAccountFile();
}

TEST_F(AccountFileTest, AKillWhileSavingLeavesTheOldListOrTheNew) {
  const std::string old = "[MultiAccount]\r\nAccount1=SimFront|01|10001|1|SIM|0|0|0|0|0\r\n";
  WriteFile("LoginDesk.Account.pri", old);
  std::string exe(4096, '\0');
  // readlink does not write a terminator, so the string is cut to the length it returns.
  exe.resize(static_cast<std::size_t>(::readlink("/proc/self/exe", exe.data(), exe.size())));
  const std::string filter = "--gtest_filter=AccountFileTest.DISABLED_SaveLoopChild";
  const std::string disabled = "--gtest_also_run_disabled_tests";
  const std::string env = "LOGINDESK_SAVE_LOOP=" + folder_;
  std::vector<char*> argv = {exe.data(), const_cast<char*>(filter.c_str()), const_cast<char*>(disabled.c_str()),
                             nullptr};
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
  // The copied pointers and env must stay valid until posix_spawn returns. The variable goes to
  // the child alone, and the parent's own environment is untouched.
  envp.push_back(const_cast<char*>(env.c_str()));
  envp.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
  // Wait until the child has replaced the file once, then kill it mid-loop.
  std::string seen;
  // Polls every 10 ms for at most 3000 rounds, about 30 seconds, so a child that never saves fails
  // the test instead of hanging it.
  for (int i = 0; i < 3000 && (seen = ReadFile("LoginDesk.Account.pri")) == old; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Lets the child go through more saves, so that the kill is likely to fall inside one.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ::kill(child, SIGKILL);
  // Waiting for the child makes sure it has ended before the file is read, and leaves no zombie
  // process.
  int status = 0;
  ::waitpid(child, &status, 0);
  const std::string after = ReadFile("LoginDesk.Account.pri");
  ASSERT_NE(seen, old) << "the child never saved";
  // As the child's saves are all alike, a whole file equals one of the two texts, and anything
  // else was cut off midway.
  EXPECT_TRUE(after == old || after == seen) << "a torn file:\n" << after;
  // The old text has no page section, so this also shows that the new list is in place down to its
  // page entry.
  EXPECT_NE(after.find("[PAGE_TYPE]\r\nPage=0\r\n"), std::string::npos);
}

}  // namespace
}  // namespace logintest
