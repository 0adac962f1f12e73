// The SM-certificate SDK stand-in (smi_certsdk, sms_certsdk, smk_certsdk by
// SIM_CERT_KIT): every call answers 0 and is recorded as one line in the log
// file given to SMCertSDK_Init. PINs and passwords are never recorded.
// SIMFRONT_CERT_FAIL names one step (New, CertEnroll, CertDelay, ResetPin)
// that answers -7 instead, after making its handle, for tests of the
// caller's failure paths.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include "ctp/SmCertSdk.h"

#define SIM_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Handle {
  std::string broker;
  std::string user;
};

std::mutex g_lock;  // guards g_logPath and the log file
std::string g_logPath;

void Record(const std::string& line) {
  std::lock_guard<std::mutex> g(g_lock);
  FILE* f = g_logPath.empty() ? nullptr : std::fopen(g_logPath.c_str(), "a");
  char stamp[32];
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
  std::fprintf(f ? f : stderr, "%s %s %s\n", stamp, SIM_CERT_KIT, line.c_str());
  if (f) std::fclose(f);
}

std::string Text(const char* s) { return s ? s : ""; }

int Answer(const char* step) {
  const char* failing = std::getenv("SIMFRONT_CERT_FAIL");
  return failing != nullptr && std::string(failing) == step ? -7 : 0;
}

}  // namespace

SIM_EXPORT int SMCertSDK_Init(const char* logPath) {
  {
    std::lock_guard<std::mutex> g(g_lock);
    g_logPath = Text(logPath);
  }
  Record("SMCertSDK_Init");
  return 0;
}

SIM_EXPORT int SMCertSDK_New(const SMCertSDKParam* param, SMCertSDKHandle* handle) {
  if (handle == nullptr) return -1;
  auto* h = new Handle{param ? Text(param->BrokerID) : "", param ? Text(param->UserID) : ""};
  *handle = h;
  Record("SMCertSDK_New broker=" + h->broker + " user=" + h->user +
         (param ? " server=" + Text(param->ServerAddress) + ":" + std::to_string(param->ServerPort) : ""));
  return Answer("New");
}

SIM_EXPORT int SMCertSDK_CertEnroll(SMCertSDKHandle handle) {
  Record("SMCertSDK_CertEnroll user=" + (handle ? static_cast<Handle*>(handle)->user : std::string()));
  return Answer("CertEnroll");
}

SIM_EXPORT int SMCertSDK_CertDelay(SMCertSDKHandle handle) {
  Record("SMCertSDK_CertDelay user=" + (handle ? static_cast<Handle*>(handle)->user : std::string()));
  return Answer("CertDelay");
}

SIM_EXPORT int SMCertSDK_ResetPin(SMCertSDKHandle handle, const char*) {
  Record("SMCertSDK_ResetPin user=" + (handle ? static_cast<Handle*>(handle)->user : std::string()));
  return Answer("ResetPin");
}

SIM_EXPORT int SMCertSDK_Free(SMCertSDKHandle handle) {
  Record("SMCertSDK_Free");
  delete static_cast<Handle*>(handle);
  return 0;
}
