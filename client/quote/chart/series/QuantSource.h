// QuantLink as QuoteBoard fetched it (null without it): the one place the
// plug-in's pointer is taken as the provider's interface.
#pragma once
#include "BoardContext.h"
#include "korvane/QuantLinkApi.h"

namespace quoteboard {

inline korvane::IQuantApi* QuantLink() { return static_cast<korvane::IQuantApi*>(Context().quantLink); }

}  // namespace quoteboard
