// The grids' plate helpers beside PlateInfo's own operations.
#pragma once
#include <string>

#include "PlateInfo.h"

namespace korvane {
class IClientLink;
}

namespace quoteboard {

// The commodity (a ClientLink commodity record) is hidden for the plate: its
// key, past exchange and type, equals one of the plate's hidden keys.
bool IsHiddenCommodity(const std::string& plateKey, const void* commodity);
// A quote-server plate's rows from its item list (commodities, contracts,
// virtual contracts, spreads; a DCE commodity's "F" contracts after the
// others).
void LoadServerRows(PlateInfo& plate, korvane::IClientLink* link);

}  // namespace quoteboard
