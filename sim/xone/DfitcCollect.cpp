// The X-One terminal-information collector stand-in (libdfitc_collect.so):
// a short text naming the library and the host.
#include <unistd.h>

#include <cstring>
#include <string>

#include "xone/XOneTraderApi.h"

extern "C" int Dfitc_GetSystemInfo(char* buffer, int* length, int flags) {
  (void)flags;
  if (buffer == nullptr || length == nullptr || *length <= 0) return -1;
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  std::string info = std::string("dfitc_collect sim 1.0;host=") + host;
  if (info.size() > 512 || static_cast<int>(info.size()) > *length) return -2;
  std::memcpy(buffer, info.data(), info.size());
  *length = static_cast<int>(info.size());
  return 0;
}
