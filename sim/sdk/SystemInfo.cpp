// The terminal-information collector stand-in: answers a short, stable
// description of this machine and records each call on standard error when
// SIM_RECORD_CALLS is set.
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ctp/CtpSystemInfo.h"

extern "C" __attribute__((visibility("default"))) int CTP_GetSystemInfo(char* buffer, int* length) {
  if (buffer == nullptr || length == nullptr) return -1;
  utsname u{};
  uname(&u);
  char host[64] = {};
  gethostname(host, sizeof host - 1);
  std::string info = std::string("LNX@") + u.sysname + "@" + u.release + "@" + u.machine + "@" + host;
  if (info.size() > 520) info.resize(520);
  std::memcpy(buffer, info.data(), info.size());
  buffer[info.size()] = '\0';
  *length = static_cast<int>(info.size());
  if (std::getenv("SIM_RECORD_CALLS")) std::fprintf(stderr, "WinDataCollect CTP_GetSystemInfo %d\n", *length);
  return 0;
}
