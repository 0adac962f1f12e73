// FuncPanels' one IFuncFactory: the shared objects, the dialogs it creates
// and the shared text formats. Every call comes from the UI thread; a call
// from another thread is refused and logged. FuncPanels II's slots answer
// null until it lands.
#pragma once
#include "korvane/FuncPanelsApi.h"

namespace funcpanels {

korvane::IFuncFactory* Factory();
// The shared text formats: the icon font ("iconfont", weight 400, "en-us")
// by size, and "Microsoft Yahei" by weight and size; one object per key,
// kept for the process.
platform::gfx::TextFormat* IconFormat(float size);
platform::gfx::TextFormat* UiFormat(int weight, float size);

}  // namespace funcpanels
