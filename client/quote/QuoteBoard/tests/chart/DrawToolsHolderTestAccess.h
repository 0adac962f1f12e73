// Test builds only: the plug-in's one draw-tools holder dropped, so that a
// case starts as a fresh plug-in does, before the palette was ever opened.
#pragma once
#include "DrawToolsHolder.h"

namespace quoteboard {

struct DrawToolsHolderTestAccess {
  static void Reset() { DrawToolsHolder::Slot().reset(); }
};

}  // namespace quoteboard
