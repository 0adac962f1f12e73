#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "GatewayText.h"
#include "HostIdentity.h"
#include "RawTradeApi.h"

using namespace gateway;

namespace {

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/gwskelXXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = std::string(templ) + "/";
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  void write(const std::string& relative, const std::string& text) {
    ASSERT_TRUE(make_dirs(dir_ + relative));
    std::ofstream(dir_ + relative, std::ios::binary) << text;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir_;
};

}  // namespace

TEST(HostIdentity, GuidText) {
  struct Case {
    const char* value;
    const char* want;
  } cases[] = {
      {"abc", "000000000000-0000-0000-000000000ABC"},
      {"", "000000000000-0000-0000-000000000000"},
      {"0123456789abcdef0123456789abcdefWXYZ", "0123456789AB-CDEF-0123-456789ABCDEF"},
  };
  for (const Case& c : cases) EXPECT_EQ(guid_text(c.value), c.want);
}

using HostFiles = TempDir;

TEST_F(HostFiles, GuidFromKeyFileOrZeros) {
  EXPECT_EQ(local_guid_text(dir_), "000000000000-0000-0000-000000000000");
  write("config/TalloAccessApi.Key.pri", "[LocalInfo]\r\nGUID=abc\r\n");
  EXPECT_EQ(local_guid_text(dir_), "000000000000-0000-0000-000000000ABC");
  // An address no interface carries falls back to the substitute id.
  EXPECT_EQ(mac_for_ip("203.0.113.77", dir_), "000000000000-0000-0000-000000000ABC");
}

TEST_F(HostFiles, MakeDirsCreatesEveryMissingFolder) {
  EXPECT_TRUE(make_dirs(dir_ + "a/b/c/file.txt"));
  struct stat st{};
  EXPECT_EQ(::stat((dir_ + "a/b/c").c_str(), &st), 0);
  EXPECT_TRUE(make_dirs(dir_ + "a/b/c/"));
  write("blocker", "x");
  EXPECT_FALSE(make_dirs(dir_ + "blocker/sub/file"));
}

TEST_F(HostFiles, CertificateFolderCopiedOnceAndNamesEncoded) {
  write("config/cert/smi%2F9999/ca.pem", "CA");
  write("config/cert/smi%2F9999/user.key", "KEY");
  ASSERT_EQ(::mkdir((dir_ + "config/cert/smi%2F9999/sub").c_str(), 0755), 0);
  std::string folder = prepare_cert_folder(dir_, "smi", "/9999");
  EXPECT_EQ(folder, dir_ + "smidata%2F9999/");
  EXPECT_EQ(read(folder + "ca.pem"), "CA");
  EXPECT_EQ(read(folder + "user.key"), "KEY");
  struct stat st{};
  EXPECT_NE(::stat((folder + "sub").c_str(), &st), 0);  // folders are not entered
  // A second login finds the folder and copies nothing.
  write("config/cert/smi%2F9999/new.pem", "NEW");
  prepare_cert_folder(dir_, "smi", "/9999");
  EXPECT_NE(::stat((folder + "new.pem").c_str(), &st), 0);
  EXPECT_EQ(copy_folder_files(dir_ + "missing", folder), -1);
}

TEST_F(HostFiles, ExePathJoinsTheProgramFolder) {
  set_exe_dir(dir_);
  EXPECT_EQ(exe_dir(), dir_);
  EXPECT_EQ(exe_path("\\plugins\\CtpGateway\\thosttraderapi_ct.so"), dir_ + "plugins/CtpGateway/thosttraderapi_ct.so");
  set_exe_dir("");
  EXPECT_EQ(exe_dir().back(), '/');
}

namespace {
struct Loader : TModuleLoaderApi {
  int asked = 0;
  void* CreatePluginApi(const wchar_t*, const wchar_t*) override {
    ++asked;
    return nullptr;
  }
  void FreePluginApi(const wchar_t*, void*) override {}
};
}  // namespace

TEST(RawTradeApiBase, UnsupportedRequestsAnswerMinusOne) {
  RawTradeApi api("CtpGateway", "1.0.0.0");
  Loader loader;
  EXPECT_EQ(api.Init(&loader), 0);
  EXPECT_EQ(loader.asked, 2);               // the hub and LogServer
  EXPECT_TRUE(api.channel_name().empty());  // no LogServer, no channel
  EXPECT_TRUE(api.log_if(true, "not written %d", 1));
  IRawTradeApi& raw = api;
  EXPECT_EQ(raw.SetSpi(nullptr), 0);
  EXPECT_EQ(raw.GetLogin(), api.GetLogin());
  EXPECT_EQ(raw.Open(nullptr), -1);
  EXPECT_EQ(raw.BankTransfer(nullptr), -1);
  EXPECT_EQ(raw.CertRequest(nullptr), -1);
  EXPECT_EQ(raw.Request49(), -1);
}
