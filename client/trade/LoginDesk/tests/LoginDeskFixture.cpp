#include "LoginDeskFixture.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Accounts.h"
#include "Catalogue.h"
#include "Credentials.h"
#include "Globals.h"
#include "Startup.h"
#include "TestForms.h"
#include "platform/Codepage.h"

namespace logintest {

namespace fs = std::filesystem;

void Pump() { vorntest::RunUntilIdle(); }

void TestLog::WriteLog(TLog*, char, int, const char* data, int length) {
  std::u16string units(reinterpret_cast<const char16_t*>(data), static_cast<std::size_t>(length) / 2);
  std::lock_guard<std::mutex> guard(lock_);
  lines_.push_back(platform::Utf16ToWide(units));
}

std::vector<std::wstring> TestLog::Lines() const {
  std::lock_guard<std::mutex> guard(lock_);
  return lines_;
}

bool TestLog::Has(const std::wstring& part) const {
  for (const std::wstring& line : Lines())
    if (line.find(part) != std::wstring::npos) return true;
  return false;
}

void LoginDeskTest::SetUp() {
  vorntest::Prepare();
  folder_ = vorntest::InstallDir() + "/ld-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
  fs::remove_all(folder_);
  fs::create_directories(folder_ + "/config");
  logindesk::ResetForTest();
  logindesk::SetHostFolder(folder_);
  logindesk::SetMachineAddressSourceForTest([this] { return macs_; });
  // The log is there from the start, so the loading steps' lines are kept.
  logindesk::GetLoginGlobals().log = &log_;
  logindesk::GetLoginGlobals().channel = reinterpret_cast<TLog*>(&log_);
  mainForm_ = new VLForm(nullptr);
  mainForm_->SetPos(100, 50);
  mainForm_->SetSize(1400, 900);
  shell_.mainForm = mainForm_;
}

bool LoginDeskTest::Start(bool withShell) {
  loader_.apis[kLangPackName] = static_cast<ILangPack*>(&lang_);
  loader_.apis[kLogClientName] = static_cast<ILogClient*>(&log_);
  loader_.apis[L"ClientLink"] = link_.Api();
  loader_.apis[L"FuncPanels"] = panels_.Api();
  if (withShell) loader_.apis[L"MainShell"] = static_cast<korvane::IMainShellApi*>(&shell_);
  return logindesk::StartLoginDesk(&loader_);
}

void LoginDeskTest::TearDown() {
  Pump();
  logindesk::StopLoginDesk();
  logindesk::ResetForTest();
  Pump();
  mainForm_->Close();
  Pump();
  fs::remove_all(folder_);
}

std::string LoginDeskTest::Path(const std::string& name) const { return folder_ + "/config/" + name; }

void LoginDeskTest::WriteFile(const std::string& name, const std::string& bytes) const {
  std::ofstream(Path(name), std::ios::binary) << bytes;
}

std::string LoginDeskTest::ReadFile(const std::string& name) const {
  std::ifstream in(Path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

korvane::TSiteInfo LoginDeskTest::Site(const std::string& company, const std::string& group, const std::string& key,
                                       const std::string& gateway, char userType) {
  korvane::TSiteInfo site{};
  auto* bytes = reinterpret_cast<char*>(&site);
  std::strncpy(bytes + 0, company.c_str(), 10);
  std::strncpy(bytes + 11, company.c_str(), 50);
  std::strncpy(bytes + 62, key.c_str(), 20);
  std::strncpy(bytes + 83, (key + " site").c_str(), 50);
  std::strncpy(bytes + 135, gateway.c_str(), 20);
  bytes[156] = userType;
  std::strncpy(bytes + 297, group.c_str(), 10);
  std::strncpy(bytes + 308, ("group " + group).c_str(), 50);
  return site;
}

void LoginDeskTest::ReadyWith(const std::vector<korvane::TSiteInfo>& sites) {
  for (const korvane::TSiteInfo& s : sites) link_.AddTradeAddress(s);
  link_.PushState(korvane::kStateReady);
  Pump();
}

korvane::TLoginInfo LoginDeskTest::Login(const std::string& user, std::uint8_t state, std::int32_t error,
                                         const std::string& sign, const std::string& text) {
  korvane::TLoginInfo login{};
  std::strncpy(login.UserNo, user.c_str(), sizeof login.UserNo - 1);
  std::strncpy(login.Sign, sign.c_str(), sizeof login.Sign - 1);
  login.LoginState = state;
  login.ErrorCode = error;
  std::strncpy(login.ErrorText, text.c_str(), sizeof login.ErrorText - 1);
  return login;
}

void LoginDeskTest::Notice(const korvane::TLoginInfo& login) {
  link_.PublishLogin(login);
  link_.PushLoginNotice(login);
  Pump();
}

logindesk::TLoginAccount* LoginDeskTest::AddAccount(const std::wstring& user, const std::string& siteKey) {
  logindesk::TLoginAccount record;
  record.user = user;
  record.site = logindesk::GetSiteCatalog().FindSite(siteKey);
  record.selected = 1;
  logindesk::GetLoginAccountList().AddUnique(record);
  return logindesk::GetLoginAccountList().FindByUser(platform::FromWide(user, platform::kCodePageGbk));
}

std::vector<std::string> LoginDeskTest::Calls(const std::string& op) const {
  std::vector<std::string> out;
  for (const auto& c : link_.TradeCalls())
    if (c.op == op) out.push_back(c.bytes);
  return out;
}

}  // namespace logintest
