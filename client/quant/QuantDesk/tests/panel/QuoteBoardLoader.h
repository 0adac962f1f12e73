// QuoteBoard's own plug-in as the chart factory of the tests, loaded once.
#pragma once
#include <dlfcn.h>

#include "korvane/PluginApi.h"
#include "korvane/QuoteBoardApi.h"

namespace qdtest {

inline korvane::IQuoteBoardFactoryApi* LoadQuoteBoard() {
  static korvane::IQuoteBoardFactoryApi* board = [] {
    void* so = ::dlopen(QUANTDESK_QUOTEBOARD, RTLD_NOW | RTLD_LOCAL);
    if (!so) return static_cast<korvane::IQuoteBoardFactoryApi*>(nullptr);
    auto create = reinterpret_cast<CreatePluginApiFn>(::dlsym(so, "CreatePluginApi"));
    return create ? static_cast<korvane::IQuoteBoardFactoryApi*>(create(L"9.5.1.0")) : nullptr;
  }();
  return board;
}

}  // namespace qdtest
