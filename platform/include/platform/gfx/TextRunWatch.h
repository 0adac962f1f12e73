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

// How the watch's paint draws.
enum class WatchedPaint {
  Drawn,  // every target draws as always
  // The first target to begin a draw after the watch starts (the window the
  // caller repaints) only records: its texts are laid out, clipped and
  // recorded exactly as a drawn paint records them, but it fills, strokes,
  // blits and renders no glyphs, so its pixels stay those of its last drawn
  // paint. Targets it draws on while it draws (a control's kept image) draw
  // as always, so what they keep stays right. For a read of what a window
  // draws that needs its texts only.
  RecordOnly,
};
// Starts recording on every render target of the process (the calling thread
// draws; one watch at a time). Drawing before the call is not seen.
void StartTextRunWatch(WatchedPaint paint = WatchedPaint::Drawn);
// Stops recording and hands back the runs drawn cut off since
// StartTextRunWatch (with `everyRun`, every run that showed at least in
// part, cut or not, so a test can also see runs drawn over each other).
std::vector<CutTextRun> StopTextRunWatch(bool everyRun = false);
// True while a watch records.
bool TextRunWatchActive();

}  // namespace platform::gfx
