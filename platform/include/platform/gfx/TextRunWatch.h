// Test builds only: a record of the text runs that a render target drew cut
// off. A drawn test turns the watch on, paints a window, and reads which texts
// did not show whole: a run whose glyphs reach past the clip it was drawn
// under (the target's clips and layers, and the layout box when the text was
// drawn with kDrawTextClip), or a run the layout shortened with an ellipsis.
// The product build has no watch (the functions are compiled with the tests'
// build of the drawing layer only).
#pragma once
#include <string>
#include <vector>

#include "platform/WinTypes.h"

namespace platform::gfx {

struct CutTextRun {
  std::wstring text;   // the whole text the caller drew
  D2D_RECT_F ink{};    // where its glyphs would be, in pixels of the target
  D2D_RECT_F shown{};  // the part of the target it could show in (clip ∩ box)
  bool ellipsized = false;
  bool cut = false;  // glyphs past what could show, or ellipsized
};

// Starts recording on every render target of the process (the calling thread
// draws; one watch at a time). Drawing before the call is not seen.
void StartTextRunWatch();
// Stops recording and hands back the runs drawn cut off since
// StartTextRunWatch (with `everyRun`, every run that showed at least in
// part, cut or not, so a test can also see runs drawn over each other).
std::vector<CutTextRun> StopTextRunWatch(bool everyRun = false);
// True while a watch records.
bool TextRunWatchActive();

}  // namespace platform::gfx
