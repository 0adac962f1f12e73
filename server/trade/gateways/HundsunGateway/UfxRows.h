// Reading an answer's rows and writing the hub's fixed text fields, for the
// adapter's answer handlers.
#pragma once
#include <string>
#include <string_view>

#include "GatewayText.h"
#include "t2/t2sdkWrapper.h"

namespace ufx::rows {

// Every field text of a received row, empty when absent.
inline std::string Text(CWrapperUnPackerInterface* u, const char* name) {
  const char* v = u != nullptr ? u->GetStr(name) : nullptr;
  return v != nullptr ? v : "";
}
inline bool Has(CWrapperUnPackerInterface* u, const char* name) { return u != nullptr && u->GetStr(name) != nullptr; }
inline char Char(CWrapperUnPackerInterface* u, const char* name) {
  const std::string t = Text(u, name);
  return t.empty() ? '\0' : t[0];
}

template <size_t N>
void Copy(char (&field)[N], std::string_view text) {
  gateway::copy_field(field, text);
}

}  // namespace ufx::rows
