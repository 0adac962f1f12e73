#include "ThemeColors.h"

#include "korvane/MainShellApi.h"
#include "korvane/VornLib.h"

namespace autoorder {

namespace {

// Entries that do not follow the option: number, skin 0, other skins. The
// numbers missing here are drawn by no window and stay as they are.
struct FixedEntry {
  int entry;
  std::uint32_t light, dark;
};
constexpr FixedEntry kFixed[] = {
    {0, 0x00FF00, 0x00FF00},
    {1, 0xFFFFFF, 0xFFFFFF},
    {2, 0x8767A5, 0x3C3C4A},
    {3, 0xAAAAAA, 0xAAAAAA},
    {5, 0xE3E6E9, 0xCED0D9},
    {6, 0xFFFFFF, 0xFFFFFF},
    {7, 0x464646, 0x464646},
    {8, 0x282828, 0x282828},
    {9, 0x282828, 0x282828},
    {10, 0xE3E6E9, 0xC8C8C8},
    {11, 0x8C5EB8, 0x404353},
    {12, 0x8767A5, 0x444558},
    {13, 0xFFFFFF, 0xFFFFFF},
    {14, 0x525252, 0x525252},
    {15, 0x525252, 0xB5B5B5},
    {17, 0xFFFFFF, 0xFFFFFF},
    {18, 0x8767A5, 0x444558},
    {19, 0xFFFFFF, 0xFFFFFF},
    {20, 0x8767A5, 0x404353},
    {21, 0xFFFFFF, 0xFFFFFF},
    {22, 0xDCDCDC, 0xDCDCDC},
    {24, 0x464646, 0x464646},
    {25, 0x000000, 0x000000},
    {27, 0xAFAFAF, 0x3C3C4A},
    {30, 0xFDB927, 0x3C3C4A},
    {31, 0xE2A218, 0x6C6C6C},
    {32, 0x333333, 0xFFFFFF},
    {37, 0xDCDCDC, 0x646464},
    {40, 0x282828, 0xE6E6E6},
    {41, 0xFFFFFF, 0x000000},
    {42, 0xFFFFFF, 0x363636},
    {43, 0xE3E6E9, 0x181A1D},
    {44, 0xFFFFFF, 0x444558},
    {46, 0x333333, 0xB5B5B5},
    {47, 0xFFFFFF, 0x080808},
    {48, 0xC8C8C8, 0x363636},
    {51, 0xE3E6E9, 0x333333},
    {56, 0x7F7F7F, 0x7F7F7F},
    {66, 0x00A4FF, 0x00A4FF},
    {68, 0xFAFAFA, 0xFAFAFA},
    {69, 0x000000, 0x000000},
    {70, 0xE3D3E9, 0xE4E6E9},
    {71, 0xC8C8C8, 0xC8C8C8},
    {72, 0x4968E0, 0x4968E0},
    {73, 0xDCDCDC, 0xDCDCDC},
    {75, 0xE3E6E9, 0x303438},
    {76, 0xFFFFFF, 0x080808},
    {77, 0xFAFAFA, 0x181A1D},
    {78, 0x333333, 0x979797},
    {79, 0x333333, 0xDBDBDB},
    {82, 0xC8C8C8, 0x4B4C54},
    {83, 0xC3C3C3, 0x646464},
    {84, 0xBEBEBE, 0x646464},
    {85, 0x888888, 0x3C3C3C},
    {86, 0x333333, 0xFFFFFF},
    {87, 0x282828, 0x979797},
    {88, 0xDCDCDC, 0x131313},
    {89, 0xB4B4B4, 0xB4B4B4},
    {91, 0x004964, 0x004964},
    {92, 0x004964, 0xC8C8C8},
    {93, 0x0000EE, 0xFFFFFF},
    {94, 0xFFFFFF, 0xE6E8EC},
    {96, 0x0DBBEF, 0x0DBBEF},
    {97, 0xF5A623, 0xF5A623},
    {98, 0xFC1717, 0xFC1717},
    {99, 0x0DBBEF, 0x0DBBEF},
    {102, 0xFFFFFF, 0xE6E8EC},
    {103, 0xCECECE, 0xCECECE},
    {104, 0x8767A5, 0xE6E6E6},
    {105, 0xFFFFFF, 0x080808},
    {106, 0xE3E6E9, 0x363636},
    {107, 0x000000, 0xE6E6E6},
    {109, 0xDCDCDC, 0xB4B4B4},
    {110, 0xE3E6E9, 0xCED0D9},
    {111, 0xFFFFFF, 0xE3E6E9},
    {112, 0x282828, 0x282828},
    {117, 0xA0A0A0, 0xA0A0A0},
};

// Entries that follow the rise/fall option: skin 0 with option 0 and set,
// other skins with option 0 and set.
struct OptionEntry {
  int entry;
  std::uint32_t light0, lightSet, dark0, darkSet;
};
constexpr OptionEntry kByOption[] = {
    {38, 0xFFE1E1, 0xC8EDCE, 0x270C0D, 0x041C23},
    {39, 0xC8EDCE, 0xFFE1E1, 0x041C23, 0x270C0D},
    {49, 0xFFFFFF, 0xFFFFFF, 0x7D6D6D, 0x68767B},
    {50, 0xFFFFFF, 0xFFFFFF, 0x68767B, 0x7D6D6D},
    {52, 0xFFE1E1, 0xC8EDCE, 0x4F1A1B, 0x0A3A48},
    {53, 0xC8EDCE, 0xFFE1E1, 0x0A3A48, 0x4F1A1B},
    {58, 0xCC2428, 0x0F9526, 0xCC2428, 0x0F9526},
    {59, 0xFF3C38, 0x0BA325, 0xFF3C38, 0x0BA325},
    {60, 0x0BA325, 0xFF3C38, 0x0BA325, 0xFF3C38},
    {61, 0x0F9526, 0xCC2428, 0x0F9526, 0xCC2428},
    {115, 0xFF0000, 0x55A500, 0xFF9696, 0x00FF00},
    {116, 0x55A500, 0xFF0000, 0x00FF00, 0xFF501E},
};

D3DCOLORVALUE g_table[ThemeColors::kCount] = {};
int g_skin = ThemeColors::kInitialSkin;
int g_option = ThemeColors::kInitialOption;

}  // namespace

D3DCOLORVALUE MakeColorF(std::uint32_t rgb, float alpha) {
  return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f, float(rgb & 0xFF) / 255.0f,
          alpha};
}

int MainShellThemeSource::GetSkinId() { return shell_ ? shell_->GetSkinId() : 0; }
int MainShellThemeSource::GetOption(int key) { return shell_ ? shell_->GetOption(key) : 0; }

D3DCOLORVALUE ThemeColors::Color(int n) {
  if (n < 0 || n >= kCount) return {0, 0, 0, 0};
  return g_table[n];
}

D3DCOLORVALUE* ThemeColors::Table() { return g_table; }
int ThemeColors::CachedSkin() { return g_skin; }
int ThemeColors::CachedOption() { return g_option; }

void ThemeColors::Rebuild(ThemeSource* source) {
  if (source == nullptr || !source->Available()) return;
  const int skin = source->GetSkinId();
  const int option = source->GetOption(kRiseFallOptionKey);
  if (skin == g_skin && option == g_option) return;
  g_skin = skin;
  g_option = option;
  const bool light = skin == 0;
  for (const FixedEntry& e : kFixed) g_table[e.entry] = MakeColorF(light ? e.light : e.dark);
  const bool set = option != 0;
  for (const OptionEntry& e : kByOption)
    g_table[e.entry] = MakeColorF(light ? (set ? e.lightSet : e.light0) : (set ? e.darkSet : e.dark0));
}

bool PtInRectF(const D2D_RECT_F& rect, int x, int y) {
  const float fx = float(x), fy = float(y);
  return rect.left < fx && fx < rect.right && rect.top < fy && fy < rect.bottom;
}

bool InflateRectF(D2D_RECT_F* rect, float dx, float dy) {
  if (rect == nullptr) return false;
  if ((rect->right - rect->left) + 2 * dx < 0 || (rect->bottom - rect->top) + 2 * dy < 0) return false;
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return true;
}

bool CtrlToScreen(VLCtrl* ctrl, int& x, int& y) {
  if (ctrl == nullptr) return false;
  float fx = 0, fy = 0;
  ctrl->GetFormPos(fx, fy);
  x = int(float(x) + fx);
  y = int(float(y) + fy);
  VLForm* form = ctrl->GetOwnerForm();
  if (form == nullptr) return false;
  int px = 0, py = 0;
  form->GetPos(px, py);
  x += px;
  y += py;
  return true;
}

}  // namespace autoorder
