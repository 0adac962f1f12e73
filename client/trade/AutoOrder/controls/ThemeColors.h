// AutoOrder's own colours: one table of 118 numbered entries that follow the
// main window's skin and its rise/fall colour option, rebuilt when either
// changes; windows and controls name an entry by its number. Beside it the
// geometry helpers of hit tests and pop-up placement. UI thread only.
#pragma once
#include <cstdint>

#include "platform/WinTypes.h"

class VLCtrl;
namespace korvane {
class IMainShellApi;
}

namespace autoorder {

// Four floats from 0xRRGGBB, alpha as given.
D3DCOLORVALUE MakeColorF(std::uint32_t rgb, float alpha = 1.0f);
inline D2D_POINT_2F MakePoint2F(float x, float y) { return {x, y}; }
inline D2D_RECT_F MakeRectF(float left, float top, float right, float bottom) { return {left, top, right, bottom}; }

// Where a rebuild reads the skin id and the rise/fall option (key 3): the
// main window for the plug-in, a double for the tests.
class ThemeSource {
 public:
  virtual ~ThemeSource() = default;
  // False when there is nothing to read (the main window is missing).
  virtual bool Available() { return true; }
  virtual int GetSkinId() = 0;
  virtual int GetOption(int key) = 0;
};

// MainShell as the source; a null shell leaves every rebuild a no-op.
class MainShellThemeSource : public ThemeSource {
 public:
  explicit MainShellThemeSource(korvane::IMainShellApi* shell) : shell_(shell) {}
  bool Available() override { return shell_ != nullptr; }
  int GetSkinId() override;
  int GetOption(int key) override;

 private:
  korvane::IMainShellApi* shell_;
};

class ThemeColors {
 public:
  static constexpr int kCount = 118;
  static constexpr int kRiseFallOptionKey = 3;
  // The skin and option of the last rebuild, 3 and 2 before the first (no
  // source reports them, so the first rebuild always fills the table).
  static constexpr int kInitialSkin = 3;
  static constexpr int kInitialOption = 2;

  // Entry n; transparent black for a number outside 0..117 and for every
  // entry before the first rebuild.
  static D3DCOLORVALUE Color(int n);
  // The table itself (windows copy entries from it; kCount entries).
  static D3DCOLORVALUE* Table();
  // Refills the table when the source's skin or option differs from the
  // last rebuild's; skin 0 takes the light column, any other skin the dark
  // one; option 0 reds for rising and buying, any other value exchanges them.
  // A null or unavailable source changes nothing.
  static void Rebuild(ThemeSource* source);
  static int CachedSkin();
  static int CachedOption();
};

// Strictly inside: a point on an edge is outside.
bool PtInRectF(const D2D_RECT_F& rect, int x, int y);
// Grows by dx left and right and dy top and bottom (negative shrinks).
// False, the rectangle unchanged, for null or a size that would go negative.
bool InflateRectF(D2D_RECT_F* rect, float dx, float dy);
// A control-relative point to screen DIPs: adds the control's position in its
// form, then the form's window position. False for a null control and for
// one on no form (then x and y hold only the form-relative part).
bool CtrlToScreen(VLCtrl* ctrl, int& x, int& y);

}  // namespace autoorder
