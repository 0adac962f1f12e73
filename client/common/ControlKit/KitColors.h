// The theme colours the kit's controls draw with beyond the toolkit's own
// per-state colours. Each control holds a copy (the light set until its
// creator copies the skin's), so the kit reads no plug-in's theme.
#pragma once
#include "platform/WinTypes.h"

namespace korvane::kit {

struct KitColors {
  D3DCOLORVALUE White{1, 1, 1, 1};
  D3DCOLORVALUE Accent{0.5294f, 0.4039f, 0.6471f, 1};
  D3DCOLORVALUE Line{0.8627f, 0.8627f, 0.8627f, 1};
  D3DCOLORVALUE ScrollBar{0.8471f, 0.8471f, 0.8471f, 1};
  D3DCOLORVALUE Text{0.2f, 0.2f, 0.2f, 1};
  D3DCOLORVALUE BaseBack{1, 1, 1, 1};
  D3DCOLORVALUE Frame{0.8549f, 0.8549f, 0.8549f, 1};
  D3DCOLORVALUE Grey{0.7843f, 0.7843f, 0.7843f, 1};
  D3DCOLORVALUE ActionButton{0.9922f, 0.7255f, 0.1137f, 1};
  D3DCOLORVALUE ActionButtonHover{0.8863f, 0.6353f, 0.0941f, 1};
  // The frame of a check box: AccentColor, or the page text colour under
  // the skin whose page text is light.
  D3DCOLORVALUE CheckFrame{0.5294f, 0.4039f, 0.6471f, 1};
};

}  // namespace korvane::kit
