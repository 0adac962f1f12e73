// A shown form as presented on screen, saved to a PNG file: what a probe
// leaves beside a failing test. UI thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <korvane/VornLib.h>

#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

// A window's presented pixels, `pw` by `ph` from its top-left corner, saved
// to a PNG file (opaque, one pixel a pixel).
inline bool SavePresentedPng(platform::window::Window* window, int pw, int ph, const std::string& path) {
  namespace gfx = platform::gfx;
  if (window == nullptr || pw <= 0 || ph <= 0) return false;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(pw) * ph);
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) pixels[static_cast<std::size_t>(y) * pw + x] = window->ReadPresentedPixel(x, y) | 0xFF000000u;
  const std::unique_ptr<gfx::Bitmap> shown = gfx::Bitmap::FromPixels(pw, ph, pixels.data());
  auto picture = gfx::RenderTarget::CreateImageTarget(pw, ph, 96, 96);
  if (shown == nullptr || picture == nullptr) return false;
  picture->BeginDraw();
  picture->Clear({0, 0, 0, 1});
  const D2D_RECT_F whole{0, 0, float(pw), float(ph)};
  picture->DrawBitmap(*shown, &whole, 1.0f, gfx::Interpolation::NearestNeighbor, &whole);
  picture->EndDraw();
  return picture->SavePng(path);
}

inline bool SaveFormPng(VLForm* form, const std::string& path) {
  platform::window::Window* window = form ? form->GetHwnd() : nullptr;
  if (window == nullptr) return false;
  const double scale = ComGetDPIMulti(1);
  unsigned w = 0, h = 0;
  form->GetSize(w, h);
  return SavePresentedPng(window, static_cast<int>(w * scale), static_cast<int>(h * scale), path);
}

// A shown window as presented (a dialog's own window), saved to a PNG file.
inline bool SaveWindowPng(platform::window::Window* window, const std::string& path) {
  if (window == nullptr) return false;
  const SIZE size = window->GetSize();
  return SavePresentedPng(window, static_cast<int>(size.cx), static_cast<int>(size.cy), path);
}
