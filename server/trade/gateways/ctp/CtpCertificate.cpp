// CtpV6Gateway's SM certificates: the SDK kit chosen by the link type,
// enrolment at Open, renewal and PIN reset (CertRequest).
#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <string>

#include "CtpSecrets.h"
#include "CtpctTrade.h"
#include "GatewayText.h"
#include "HostIdentity.h"
#include "ModuleLanguage.h"
#include "ctp/SmCertSdk.h"
#include "platform/Codepage.h"

namespace ctp {

using gateway::copy_field;
using gateway::field_text;

namespace {

struct SmKit {
  std::string file;
  decltype(&SMCertSDK_Init) init = nullptr;
  decltype(&SMCertSDK_New) make = nullptr;
  decltype(&SMCertSDK_CertEnroll) enroll = nullptr;
  decltype(&SMCertSDK_CertDelay) renew = nullptr;
  decltype(&SMCertSDK_ResetPin) resetPin = nullptr;
  decltype(&SMCertSDK_Free) release = nullptr;
};

// The kit of the last certificate login, one for the whole plug-in. A kit
// once loaded stays loaded: another adapter may be inside it.
std::mutex g_kitLock;
SmKit g_kit;

std::string kit_file(std::string_view link) {
  for (const char* kit : {"smi", "sms", "smk"})
    if (link.find(kit) != std::string_view::npos) return std::string(kit) + "_certsdk.so";
  return {};
}

bool load_kit(const std::string& folder, const std::string& file) {
  std::lock_guard<std::mutex> guard(g_kitLock);
  if (file.empty()) {
    g_kit = SmKit{};
    return false;
  }
  if (g_kit.file == file && g_kit.release != nullptr) return true;
  g_kit = SmKit{};
  void* module = ::dlopen((folder + file).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return false;
  SmKit kit;
  kit.file = file;
  kit.init = reinterpret_cast<decltype(kit.init)>(::dlsym(module, "SMCertSDK_Init"));
  kit.make = reinterpret_cast<decltype(kit.make)>(::dlsym(module, "SMCertSDK_New"));
  kit.enroll = reinterpret_cast<decltype(kit.enroll)>(::dlsym(module, "SMCertSDK_CertEnroll"));
  kit.renew = reinterpret_cast<decltype(kit.renew)>(::dlsym(module, "SMCertSDK_CertDelay"));
  kit.resetPin = reinterpret_cast<decltype(kit.resetPin)>(::dlsym(module, "SMCertSDK_ResetPin"));
  kit.release = reinterpret_cast<decltype(kit.release)>(::dlsym(module, "SMCertSDK_Free"));
  if (!kit.init || !kit.make || !kit.enroll || !kit.renew || !kit.resetPin || !kit.release) return false;
  g_kit = kit;
  return true;
}

SmKit current_kit() {
  std::lock_guard<std::mutex> guard(g_kitLock);
  return g_kit;
}

}  // namespace

// Code of an SDK step, -1 when no kit is loaded (a link type naming none of
// smi, sms, smk, or a kit that cannot be loaded).
int CtpctTrade::prepare_certificate() {
  gateway::prepare_cert_folder(gateway::exe_dir(), field_text(login_.SiteText2), field_text(login_.BrokerNo));
  std::string folder = gateway::exe_path(std::string("plugins/") + build_.pluginName + "/");
  if (!load_kit(folder, kit_file(field_text(login_.SiteText2)))) {
    log_if(true, "no SM certificate kit for link %s", std::string(field_text(login_.SiteText2)).c_str());
    return -1;
  }
  return 0;
}

namespace {

struct SmOutcome {
  int step;     // the kit's answer to making the handle and to the step
  int release;  // its answer to freeing the handle (0 when none was made)
};

// Makes a kit handle, runs one step on it and frees the handle whatever the
// step answered: a failed step leaves nothing of the kit behind.
template <class Step>
SmOutcome run_sm_step(const SmKit& kit, SMCertSDKParam& param, Step step) {
  SMCertSDKHandle handle = nullptr;
  SmOutcome outcome{kit.make(&param, &handle), 0};
  if (outcome.step == 0) outcome.step = step(handle);
  if (handle != nullptr) outcome.release = kit.release(handle);
  return outcome;
}

}  // namespace

int CtpctTrade::cert_step_failed(int code) {
  set_login_error(code, error_text(code));
  if (IRawTradeSpi* hub = spi()) hub->OnLogin(this, &login_, code);
  return code;
}

int CtpctTrade::enrol_certificate(bool kitLoaded) {
  SmKit kit = current_kit();
  if (!kitLoaded || kit.release == nullptr) return cert_step_failed(-1);
  char password[31], pin[21];
  unscramble(password, login_.Password);
  unscramble(pin, login_.OpenExtra);
  std::string broker(field_text(login_.BrokerNo)), user(field_text(login_.UserNo)),
      server(field_text(login_.Address3));
  SMCertSDKParam param{broker.c_str(), broker.c_str(), user.c_str(), pin, password, server.c_str(), login_.Port3,
                       -1, 300000};
  kit.init(gateway::exe_path("log/sdk.log").c_str());
  const SmOutcome outcome = run_sm_step(kit, param, [&](SMCertSDKHandle h) { return kit.enroll(h); });
  wipe(password);
  wipe(pin);
  const int result = outcome.step != 0 ? outcome.step : outcome.release;
  if (result != 0) return cert_step_failed(result);
  ReqUserLogin();
  return 0;
}

int CtpctTrade::CertRequest(korvane::TCertRequest* request) {
  if (!build_.v6) return -1;
  if (request == nullptr) return -1;
  SmKit kit = current_kit();
  auto answer = [&](int code) {
    request->AnswerCode = code;
    platform::CopyTextToField(request->AnswerText, sizeof request->AnswerText, code == 0 ? "" : error_text(code),
                              gateway::module_code_page());
    return code;
  };
  if (request->Operation != 'D' && request->Operation != 'P') return answer(-1);
  if (kit.release == nullptr) return answer(cert_step_failed(-1));
  char password[31], pin[21];
  unscramble(password, login_.Password);
  unscramble(pin, login_.OpenExtra);
  std::string newPin(field_text(request->NewPin));
  std::string broker(field_text(login_.BrokerNo)), user(field_text(login_.UserNo)),
      server(field_text(login_.Address3));
  SMCertSDKParam param{broker.c_str(), broker.c_str(), user.c_str(), request->Operation == 'P' ? newPin.c_str() : pin,
                       password, server.c_str(), login_.Port3, -1, 300000};
  kit.init(gateway::exe_path("log/sdk.log").c_str());
  const SmOutcome outcome = run_sm_step(kit, param, [&](SMCertSDKHandle h) {
    return request->Operation == 'D' ? kit.renew(h) : kit.resetPin(h, newPin.c_str());
  });
  wipe(password);
  wipe(pin);
  if (outcome.step != 0) {
    for (char& c : newPin) c = 0;
    return answer(cert_step_failed(outcome.step));
  }
  if (outcome.release != 0) return answer(outcome.release);
  // The new PIN is kept scrambled like the passwords.
  wipe(login_.OpenExtra);
  for (size_t i = 0; i < newPin.size() && i + 1 < sizeof login_.OpenExtra; ++i)
    login_.OpenExtra[i] = static_cast<char>(newPin[i] + korvane::kLoginSecretOffset);
  for (char& c : newPin) c = 0;
  ReqUserLogin();
  return answer(0);
}

}  // namespace ctp
