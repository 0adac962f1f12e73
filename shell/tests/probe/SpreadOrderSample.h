// A two-leg spread order of 10001 as the client sends it (0x6250):
// "SP a2305&a2309", a2305 bought and a2309 sold, a lot each, both at once
// at the opposite best, opening, when the spread meets the condition.
#pragma once
#include <cstdint>
#include <cstring>

#include <korvane/ExtendedPipeRecords.h>

namespace shelltest {

inline korvane::TSpreadOrder SoybeanSpreadOrder(char condition, double trigger, const char* sign) {
  korvane::TSpreadOrder o{};
  std::strcpy(o.SpreadNo, "SP a2305&a2309");
  o.Direct = 'B';
  o.LegDirect[0] = 'B';
  o.LegDirect[1] = 'S';
  std::strcpy(o.LegContractNo[0], "DCE|F|A|2305");
  std::strcpy(o.LegContractNo[1], "DCE|F|A|2309");
  for (int k = 0; k < 2; ++k) {
    o.LegPriceType[k] = 1;
    o.LegRatio[k] = 1;
    std::strcpy(o.LegUserNo[k], "10001");
    std::strncpy(o.LegSign[k], sign, sizeof o.LegSign[k] - 1);
    o.LegOffset[k] = 'O';
    o.LegHedge[k] = 'T';
  }
  o.LegCount = 2;
  o.SpreadMode = 9;
  o.OrderQty = 1;
  o.TriggerCondition = condition;
  o.TriggerPrice = trigger;
  o.OrderNum = 1;
  return o;
}

}  // namespace shelltest
