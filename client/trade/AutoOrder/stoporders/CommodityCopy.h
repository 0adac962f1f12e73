// A window's own copy of a contract's commodity: the commodity core as
// ClientLink lists it and the number of its exchange, taken whole when a
// contract is loaded so that no pointer into ClientLink's tables is kept.
#pragma once
#include "korvane/ClientLinkRefData.h"
#include "korvane/VornApi.h"

namespace korvane {
class IClientLink;
}

namespace autoorder {

struct TCommodityCopy {
  korvane::TCommodityCore Core{};
  char ExchangeNo[11] = {};

  char Type() const { return Core.CommodityType; }
  char CoverMode() const { return Core.CoverMode; }
  // The price denominator; 2 or more: prices are fractions.
  int Denominator() const { return Core.Denominator; }
  bool Fractional() const { return Core.Denominator >= 2; }
  double Tick() const { return Core.TickSize; }
};

// The copy of an entry (zeros for null or a missing exchange).
TCommodityCopy CopyCommodity(const korvane::TCommodityEntry* entry);
// The commodity of a contract ClientLink lists; false, out cleared, for an
// unknown contract (or without ClientLink).
bool CopyContractCommodity(korvane::IClientLink* link, const char* contract, TCommodityCopy& out);

}  // namespace autoorder
