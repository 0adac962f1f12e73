/*
 * A function-local static builds the shared state at first use.
 */
#include "ChartGlobals.h"

namespace quoteboard {

ChartGlobals& Charts() {
  static ChartGlobals globals;
  return globals;
}

}  // namespace quoteboard
