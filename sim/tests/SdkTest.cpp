// The SM-certificate SDK and terminal-information stand-ins, loaded at run
// time as CtpV6Gateway loads them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "SimFrontProcess.h"
#include "ctp/CtpSystemInfo.h"
#include "ctp/SmCertSdk.h"

namespace simtest {
namespace {

template <class F>
F Fn(void* lib, const char* name) {
  return reinterpret_cast<F>(dlsym(lib, name));
}

TEST(CertSdk, EveryCallAnswersZeroAndIsRecordedWithoutSecrets) {
  for (const char* kit : {"smi_certsdk", "sms_certsdk", "smk_certsdk"}) {
    std::string path = std::string(KORVANE_DIST) + "/sim/" + kit + ".so";
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    std::string dir = MakeTempDir();
    std::string log = dir + "/sdk.log";
    ASSERT_EQ(Fn<int (*)(const char*)>(lib, "SMCertSDK_Init")(log.c_str()), 0);
    SMCertSDKParam p{"9999", "9999", "10001", "pin-secret", "pw-secret", "127.0.0.1", 8443, -1, 300000};
    SMCertSDKHandle h = nullptr;
    ASSERT_EQ(Fn<int (*)(const SMCertSDKParam*, SMCertSDKHandle*)>(lib, "SMCertSDK_New")(&p, &h), 0);
    EXPECT_EQ(Fn<int (*)(SMCertSDKHandle)>(lib, "SMCertSDK_CertEnroll")(h), 0);
    EXPECT_EQ(Fn<int (*)(SMCertSDKHandle)>(lib, "SMCertSDK_CertDelay")(h), 0);
    EXPECT_EQ(Fn<int (*)(SMCertSDKHandle, const char*)>(lib, "SMCertSDK_ResetPin")(h, "new-pin-secret"), 0);
    EXPECT_EQ(Fn<int (*)(SMCertSDKHandle)>(lib, "SMCertSDK_Free")(h), 0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    for (const char* call : {"SMCertSDK_Init", "SMCertSDK_New", "SMCertSDK_CertEnroll", "SMCertSDK_CertDelay",
                             "SMCertSDK_ResetPin", "SMCertSDK_Free"})
      EXPECT_NE(all.find(call), std::string::npos) << kit << " " << call;
    EXPECT_NE(all.find(kit), std::string::npos);
    EXPECT_EQ(all.find("secret"), std::string::npos);
    dlclose(lib);
    RemoveTree(dir);
  }
}

TEST(SystemInfo, FillsTheBufferAndItsLength) {
  std::string path = std::string(KORVANE_DIST) + "/sim/WinDataCollect.so";
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto get = Fn<int (*)(char*, int*)>(lib, "CTP_GetSystemInfo");
  ASSERT_NE(get, nullptr);
  char buffer[521] = {};
  int length = 0;
  EXPECT_EQ(get(buffer, &length), 0);
  EXPECT_GT(length, 0);
  EXPECT_LE(length, 520);
  EXPECT_EQ(static_cast<int>(strlen(buffer)), length);
  EXPECT_NE(get(nullptr, &length), 0);
  dlclose(lib);
}

}  // namespace
}  // namespace simtest
