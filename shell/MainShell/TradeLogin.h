// Whether ClientLink holds a trade login that reached its ready step.
#pragma once

namespace korvane {
class IClientLink;
}

namespace mainshell {

// Pages through every login ClientLink lists (not only the first): true as
// soon as one is ready. False without a link.
bool AnyTradeLoginReady(korvane::IClientLink* link);

}  // namespace mainshell
