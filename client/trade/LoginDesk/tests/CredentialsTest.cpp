// Stored credentials: the quote account file and the key and PIN files, in
// their stored formats, bound to the machine's adapter address.
#include <sys/stat.h>

#include <cstring>

#include "Credentials.h"
#include "Globals.h"
#include "LoginDeskFixture.h"
#include "LoginLogic.h"
#include "Startup.h"
#include "platform/Idea.h"

namespace logintest {
namespace {

using logindesk::SecretKind;

// Adds nothing to its base. The tests write real files under folder_, become another machine by
// changing macs_, and find the reasons for refusals in log_. Most of them store a secret, look at
// the bytes or the name on disk, and then read it back under the same adapter address or a
// different one.
class CredentialsTest : public LoginDeskTest {};

// Keeps only the permission bits, so the result compares directly with 0600. A failed stat gives
// -1, which no mode can equal, so a missing file fails the check too.
int ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// Fills the shared store directly, under its lock, with the password masked as the store holds it.
// Both arrays are zeroed first because the masked bytes are copied without a terminator, and a
// shorter value would otherwise keep the tail of the one before. Callers pass values that leave
// room for a closing zero.
void SetStore(const char* user, const std::string& plainPassword, std::uint8_t remember) {
  logindesk::QuoteCredentialStore& store = logindesk::GetQuoteCredentialStore();
  std::lock_guard<std::mutex> guard(store.lock);
  std::memset(store.user, 0, sizeof store.user);
  std::memset(store.password, 0, sizeof store.password);
  std::strcpy(store.user, user);
  const std::string masked = logindesk::MaskNarrow(plainPassword);
  std::memcpy(store.password, masked.data(), masked.size());
  store.remember = remember;
}

TEST_F(CredentialsTest, QuoteAccountReloadsAsSavedOnThisMachineOnly) {
  struct Case {
    const char* name;
    std::string password;
    std::uint8_t remember;
    bool otherMachine;
    bool loads;
    std::string wantPassword;
    std::uint8_t wantRemember;
  } cases[] = {
      {"remember 0: no password", "demo1234", 0, false, true, "", 0},
      {"remember 1: the same password", "demo1234", 1, false, true, "demo1234", 1},
      {"copied from another machine: nothing", "demo1234", 1, true, false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logindesk::ResetForTest();
    logindesk::SetHostFolder(folder_);
    macs_ = {"0A1B2C3D4E5F"};
    // The lambda reads macs_ at the moment it is called, so the assignment after the save is
    // enough to turn this into another machine.
    logindesk::SetMachineAddressSourceForTest([this] { return macs_; });
    SetStore("demo", c.password, c.remember);
    ASSERT_TRUE(logindesk::SaveQuoteAccount());
    const std::string bytes = ReadFile("QuoteApi.Authenticate.pri");
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes.find("demo"), std::string::npos) << "enciphered on disk";
    EXPECT_EQ(ModeOf(Path("QuoteApi.Authenticate.pri")), 0600);
    // The store is emptied so that whatever is found after the load can only have come from the
    // file.
    SetStore("", "", 0);
    if (c.otherMachine) macs_ = {"112233445566"};
    EXPECT_EQ(logindesk::LoadQuoteAccount(), c.loads);
    char out[203];
    // The 203 bytes hold the user at 0, the password at 101 and the authenticated flag at 202.
    logindesk::GetLoginLogic().GetQuoteAccount(out);
    EXPECT_STREQ(out, c.loads ? "demo" : "");
    std::string password(out + 101);
    // Undoes the mask byte by byte: 'd' is 100, travels as 228 and becomes 100 again. Masked ASCII
    // is never zero, so the string built above ends at the real terminator.
    for (char& ch : password) ch = static_cast<char>(static_cast<unsigned char>(ch) - 128);
    EXPECT_EQ(password, c.wantPassword);
    EXPECT_EQ(logindesk::GetQuoteCredentialStore().remember, c.wantRemember);
    EXPECT_EQ(logindesk::GetQuoteAuthState().started, c.loads ? 1 : 0);
  }
}

// Decrypts the file without the loader. A layout change made in both save and load would still
// pass the reload test, but accounts already stored would no longer load.
TEST_F(CredentialsTest, QuoteFileFollowsTheRecordLayoutUnderTheQuoteKey) {
  SetStore("demo", "demo1234", 1);
  ASSERT_TRUE(logindesk::SaveQuoteAccount());
  const std::string bytes = ReadFile("QuoteApi.Authenticate.pri");
  // The record is three 21-byte text fields and one flag byte: user at 0, password at 21, address
  // at 42, remember at 63.
  ASSERT_EQ(bytes.size(), 64u);
  platform::TIdeaKey key{};
  platform::IdeaSetKey(&key, reinterpret_cast<const std::uint8_t*>("qm3wz5hp0e>k;rdx"), 16);
  std::uint8_t plain[64];
  platform::IdeaDecrypt(reinterpret_cast<const std::uint8_t*>(bytes.data()), plain, 64, &key);
  EXPECT_STREQ(reinterpret_cast<char*>(plain), "demo");
  EXPECT_STREQ(reinterpret_cast<char*>(plain + 21), "demo1234") << "unmasked inside the cipher";
  EXPECT_STREQ(reinterpret_cast<char*>(plain + 42), "0A1B2C3D4E5F");
  EXPECT_EQ(plain[63], 1);
}

TEST_F(CredentialsTest, KeyFileKeepsTwentyUnitsAndItsLayout) {
  const std::wstring typed(25, L'p');
  ASSERT_TRUE(logindesk::WriteSecretFile(SecretKind::kKey, logindesk::MaskWide(typed), "10001"));
  const std::string path = logindesk::SecretFilePath(SecretKind::kKey, "10001");
  EXPECT_EQ(path, folder_ + "/config/LoginDesk.Key.10001.pri");
  EXPECT_EQ(ModeOf(path), 0600);
  const std::string bytes = ReadFile("LoginDesk.Key.10001.pri");
  // Ten zero bytes, 84 bytes of content and six zero bytes make up the 100.
  ASSERT_EQ(bytes.size(), 100u);
  EXPECT_EQ(bytes.substr(0, 10), std::string(10, '\0'));
  EXPECT_EQ(bytes.substr(94), std::string(6, '\0'));
  // The last four plaintext bytes (the address text's tail, zeros) are the
  // key's bytes 3, 2, 1, 0.
  EXPECT_EQ(bytes.substr(90, 4), "owpr");

  std::wstring secret, tail;
  ASSERT_TRUE(logindesk::ReadSecretFile(SecretKind::kKey, "10001", &secret, &tail));
  EXPECT_EQ(logindesk::UnmaskWide(secret), std::wstring(20, L'p'));
  EXPECT_EQ(tail, L"0A1B2C3D4E5F");
}

TEST_F(CredentialsTest, UnreadableKeyFilesLeaveTheSecretAndSayWhy) {
  // The secret starts with a known value, and its check after the last of the three failed reads
  // shows that none of them wrote to it.
  std::wstring secret = L"kept", tail;
  EXPECT_FALSE(logindesk::ReadSecretFile(SecretKind::kKey, "10001", &secret, &tail));
  EXPECT_TRUE(log_.Has(L"[Trade Load Password] Not Find Password File"));
  EXPECT_FALSE(logindesk::ReadSecretFile(SecretKind::kPin, "10001", &secret, &tail));
  EXPECT_TRUE(log_.Has(L"[Trade Load Pin] Not Find Pin File"));

  // One byte short of the full 100, the nearest length that must be refused.
  WriteFile("LoginDesk.Key.10001.pri", std::string(99, '\0'));
  EXPECT_FALSE(logindesk::ReadSecretFile(SecretKind::kKey, "10001", &secret, &tail));
  EXPECT_TRUE(log_.Has(L"[Trade Load Password] Password Buffer no enough\r\n"));
  EXPECT_EQ(secret, L"kept");
}

// Unlike the quote account, a secret file from another machine reads as a success with both
// outputs cleared. A caller has to look at the secret itself, not only at the result.
TEST_F(CredentialsTest, AnotherMachinesKeyFileReadsEmpty) {
  ASSERT_TRUE(logindesk::WriteSecretFile(SecretKind::kPin, logindesk::MaskWide(L"123456"), "10001"));
  macs_ = {"112233445566"};
  std::wstring secret = L"x", tail = L"y";
  EXPECT_TRUE(logindesk::ReadSecretFile(SecretKind::kPin, "10001", &secret, &tail));
  EXPECT_EQ(secret, L"");
  EXPECT_EQ(tail, L"");
  EXPECT_TRUE(log_.Has(L"[Trade Load Pin] Mac不一致\r\n"));
}

// The user becomes part of a file name, so a slash or a name of dots is percent-encoded and stays
// inside the config folder. The round trip shows that writing and reading build the same name.
TEST_F(CredentialsTest, SecretFileNamesAreOneSafeName) {
  struct Case {
    const char* user;
    const char* name;
  } cases[] = {{"10001", "LoginDesk.Key.10001.pri"}, {"a/b", "LoginDesk.Key.a%2Fb.pri"},
               {"..", "LoginDesk.Key.%2E%2E.pri"}};
  for (const Case& c : cases) {
    EXPECT_EQ(logindesk::SecretFilePath(SecretKind::kKey, c.user), folder_ + "/config/" + c.name) << c.user;
    ASSERT_TRUE(logindesk::WriteSecretFile(SecretKind::kKey, logindesk::MaskWide(L"pw"), c.user));
    std::wstring secret;
    // The address output is optional; null is accepted for it.
    EXPECT_TRUE(logindesk::ReadSecretFile(SecretKind::kKey, c.user, &secret, nullptr));
    EXPECT_EQ(logindesk::UnmaskWide(secret), L"pw");
  }
}

TEST_F(CredentialsTest, KeysAndTheQuotePasswordComeFromTheSettings) {
  EXPECT_EQ(logindesk::GetCredentialSettings().quoteKey, "qm3wz5hp0e>k;rdx");
  EXPECT_EQ(logindesk::GetCredentialSettings().accountKey, "rpwoqvm.zt.hgnje");
  EXPECT_EQ(logindesk::GetCredentialSettings().quotePassword, "580417");
  EXPECT_EQ(logindesk::GetCredentialSettings().investorHost, "");
  WriteFile("LoginDesk.Default.pub", "[Credentials]\r\nAccountKey=0123456789abcdef\r\nQuotePassword=x1\r\n");
  logindesk::ReloadSettingsForTest();
  EXPECT_EQ(logindesk::GetCredentialSettings().accountKey, "0123456789abcdef");
  EXPECT_EQ(logindesk::GetCredentialSettings().quotePassword, "x1");
  ASSERT_TRUE(logindesk::WriteSecretFile(SecretKind::kKey, logindesk::MaskWide(L"pw"), "10001"));
  // The first four characters of the new key are 0123, and they appear here reversed, so the file
  // was written under the key from the settings.
  EXPECT_EQ(ReadFile("LoginDesk.Key.10001.pri").substr(90, 4), "3210");
}

}  // namespace
}  // namespace logintest
