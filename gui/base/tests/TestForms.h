// Shared by the toolkit's tests: a private installation folder, a form kept
// alive for the whole test process (closing the last form ends the process,
// so a test could otherwise end early and pass), running the loop until the
// work queued so far is done, synthetic input, and pixel checks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "korvane/VornLib.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/TextRunWatch.h"
#include "platform/window/Window.h"

namespace vorntest {

// Sets up the process once: offscreen video unless a driver is chosen, a
// temporary installation folder, the kept-alive form. Call first in SetUp.
void Prepare();
const std::string& InstallDir();
VLForm* KeepAliveForm();

// Runs VL_MsgLoop until everything queued before this call (ring entries
// and window messages, input included) has been handled.
void RunUntilIdle();
// Runs the loop until done() holds, checked after each handled entry;
// false when it did not hold within about timeoutMs.
bool RunUntil(bool (*done)(void*), void* arg, int timeoutMs = 10000);

// Synthetic input through the platform's real event path; positions are
// form DIPs converted to client pixels.
void MouseMove(VLForm* form, int x, int y);
void MouseDown(VLForm* form, int x, int y, int button = 1, int clicks = 1);
void MouseUp(VLForm* form, int x, int y, int button = 1);
// The pointer moved to the point, then the wheel turned by notches there
// (positive away from the user).
void MouseWheel(VLForm* form, int x, int y, int notches);
void MouseLeaveWindow(VLForm* form);
void KeyDown(VLForm* form, unsigned vkey);
void KeyUp(VLForm* form, unsigned vkey);
void TypeText(VLForm* form, const std::wstring& text);

// A pixel of the form's back buffer, at a pixel position.
uint32_t Pixel(VLForm* form, int x, int y);
platform::gfx::RenderTarget* BackBuffer(VLForm* form);
// Colour channels 0..255 equal to a colour within tol.
bool ColorNear(uint32_t argb, const D3DCOLORVALUE& c, int tol = 2);
std::string Describe(uint32_t argb);

// Draws the whole form now and answers the text runs that were drawn cut
// off (the drawing layer's watch, see TextRunWatch.h).
std::vector<platform::gfx::CutTextRun> CutTextsOfFullDraw(VLForm* form);
// Every text run of a whole-form draw that showed at least in part.
std::vector<platform::gfx::CutTextRun> TextRunsOfFullDraw(VLForm* form);
// The pairs of runs whose glyphs lie over each other by more than `slack`
// pixels each way (a label run into its value), described one pair a line.
std::string OverlappingTextRuns(const std::vector<platform::gfx::CutTextRun>& runs, float slack = 1);
// The runs one per line, UTF-8, with where their ink lay and what could show.
std::string DescribeCutTexts(const std::vector<platform::gfx::CutTextRun>& runs);

// A plain control that fills itself with its background colour and counts
// what reaches it.
class PaintCtrl : public VLCtrl {
 public:
  int draws = 0;
  int moves = 0, downs = 0, ups = 0, leaves = 0, timers = 0, keys = 0, chars = 0, userMsgs = 0;
  int setFocus = 0, killFocus = 0;
  int lastX = 0, lastY = 0;
  uint64_t lastKey = 0, lastChar = 0;
  std::string* journal = nullptr;  // when set, events are appended as text
  std::string name;
  void (*onTimer)(PaintCtrl*) = nullptr;

 protected:
  void OnDraw(void* target, char full) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnSetCursor(unsigned short keys, int x, int y) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseUp(unsigned short keys, int x, int y) override;
  void OnMouseLeave() override;
  void OnTimer() override;
  void OnKeyDown(uint64_t vkey, uint64_t lParam, char sys) override;
  void OnChar(uint64_t ch, uint64_t lParam, char sys) override;
  void OnSetFocus() override;
  void OnKillFocus() override;
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;

 private:
  void Note(const char* what);
};

}  // namespace vorntest
