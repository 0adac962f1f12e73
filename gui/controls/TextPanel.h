// Drawing constants the library computes when it is loaded: the slanted tab
// outline of the tab strip's third style uses them.
#pragma once

namespace vorn {

// 4 * sin(24.8 deg), 4 * sin(65.2 deg), 4 * sin(57.4 deg) / sin(32.6 deg),
// computed with single-precision sinf at load time.
extern const float kTabSlantA;
extern const float kTabSlantB;
extern const float kTabSlantC;

}  // namespace vorn
