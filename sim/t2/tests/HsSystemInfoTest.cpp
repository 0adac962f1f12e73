// The terminal-information kit stand-in as the gateways load it: what it
// writes into the callers' buffers, the scripted abnormal type and the
// session-id encryption.
#include <gtest/gtest.h>
#include <openssl/hmac.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "SimFrontProcess.h"
#include "t2/HsFutuSystemInfo.h"

namespace {

// Looks up two functions by name and calls them through plain function pointers. Building a Kit
// does both lookups, and each test asserts that the pointer it needs is not null before the first
// call. One test checks return value, lengths and buffers under a changing environment variable,
// the other compares the encryption with an HMAC computed here by OpenSSL.
struct Kit {
  HundsunGetSystemInfoFn info = nullptr;
  HundsunEncryptFn encrypt = nullptr;
  Kit() {
    std::string error;
    info = reinterpret_cast<HundsunGetSystemInfoFn>(
        simtest::LoadStandIn("HsFutuSystemInfo", "hundsun_getsysteminfo", &error));
    encrypt = reinterpret_cast<HundsunEncryptFn>(simtest::LoadStandIn("HsFutuSystemInfo", "hundsun_encrypt", &error));
  }
};

TEST(HsFutuSystemInfo, TextsStayWithinTheirRoomAndTheAbnormalTypeIsScripted) {
  Kit kit;
  ASSERT_NE(kit.info, nullptr);
  struct Case {
    const char* env;
    int type;
  };
  // Types 1 to 3 come back as set, while "7" gives 0 just as an unset variable does.
  for (const Case& c : {Case{nullptr, 0}, Case{"0", 0}, Case{"1", 1}, Case{"2", 2}, Case{"3", 3}, Case{"7", 0}}) {
    if (c.env) setenv("SIM_HS_ABNORMAL", c.env, 1);
    else unsetenv("SIM_HS_ABNORMAL");
    char info[521], integrity[521];
    // The fill marks bytes the call has not written, so strlen below stops only at a zero the call
    // put there.
    std::memset(info, 0x55, sizeof info);
    std::memset(integrity, 0x55, sizeof integrity);
    int infoLength = -1, integrityLength = -1;
    EXPECT_EQ(kit.info(info, &infoLength, integrity, &integrityLength), c.type) << (c.env ? c.env : "unset");
    EXPECT_GT(infoLength, 0);
    EXPECT_EQ(static_cast<int>(std::strlen(info)), infoLength);
    EXPECT_EQ(static_cast<int>(std::strlen(integrity)), integrityLength);
    // Text and terminator must fit in the first 300 of the 521 bytes.
    for (size_t i = 300; i < sizeof info; ++i) {
      ASSERT_EQ(static_cast<unsigned char>(info[i]), 0x55) << i;
      ASSERT_EQ(static_cast<unsigned char>(integrity[i]), 0x55) << i;
    }
  }
  // The environment belongs to the whole process, and the last case left "7" in it.
  unsetenv("SIM_HS_ABNORMAL");
}

TEST(HsFutuSystemInfo, EncryptIsTheHmacOfTheSessionIdKeyedByTheAuthCode) {
  Kit kit;
  ASSERT_NE(kit.encrypt, nullptr);
  const std::string id = "SIM4097abcdef", key = "0000000000000000";
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(id.data()),
       id.size(), mac, &n);
  std::string want;
  char two[3];
  for (unsigned int i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", mac[i]);
    want += two;
  }
  char out[109];
  // Going in, the room in out; coming back, the digits written, 32 bytes * 2 = 64, without the
  // terminator.
  int length = sizeof out;
  ASSERT_EQ(kit.encrypt(id.c_str(), static_cast<int>(id.size()), out, &length, key.c_str()), 0);
  EXPECT_EQ(std::string(out), want);
  EXPECT_EQ(length, 64);
  // Too little room, or no key: refused, the buffer untouched.
  std::memset(out, 0x55, sizeof out);
  // The 64 digits would fit, but not their terminator.
  length = 64;
  EXPECT_EQ(kit.encrypt(id.c_str(), static_cast<int>(id.size()), out, &length, key.c_str()), -1);
  EXPECT_EQ(static_cast<unsigned char>(out[0]), 0x55);
  length = sizeof out;
  EXPECT_EQ(kit.encrypt(id.c_str(), static_cast<int>(id.size()), out, &length, nullptr), -1);
}

}  // namespace
