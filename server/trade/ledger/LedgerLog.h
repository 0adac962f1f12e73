// TradeLedger's log lines (standard error, which ServiceHost keeps).
#pragma once
#include <cstdarg>
#include <cstdio>

namespace tradeledger {

inline void LedgerLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void LedgerLog(const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  std::fprintf(stderr, "TradeLedger: %s\n", line);
}

}  // namespace tradeledger
