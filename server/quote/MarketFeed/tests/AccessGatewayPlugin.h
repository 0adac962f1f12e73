// Test helper: the built AccessGateway plug-in copied into a temporary
// server folder, loaded there and its API created, as ServiceHost does.
#pragma once
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "korvane/AccessGatewayApi.h"
#include "korvane/PluginApi.h"

namespace mftest {

// Fails the test (fatally: call it under ASSERT_NO_FATAL_FAILURE) when the
// plug-in cannot be loaded or gives no API.
inline void LoadAccessGateway(const std::string& server, void** library, korvane::IAccessGateway** access) {
  std::filesystem::create_directories(server + "/plugins/AccessGateway");
  std::filesystem::copy_file(std::string(KORVANE_DIST) + "/server/plugins/AccessGateway/AccessGateway.so",
                             server + "/plugins/AccessGateway/AccessGateway.so");
  *library = ::dlopen((server + "/plugins/AccessGateway/AccessGateway.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(*library, nullptr) << ::dlerror();
  auto pluginInit = reinterpret_cast<OnPluginInitFn>(::dlsym(*library, "OnPluginInit"));
  auto create = reinterpret_cast<CreatePluginApiFn>(::dlsym(*library, "CreatePluginApi"));
  ASSERT_TRUE(pluginInit && create);
  pluginInit(nullptr);
  *access = static_cast<korvane::IAccessGateway*>(create(L"9.x.0.1"));
  ASSERT_NE(*access, nullptr);
}

}  // namespace mftest
