// A shown form as presented on screen, saved to a PNG file: what a probe
// leaves beside a failing test. UI thread only.
#pragma once
#include <cstdint>
#include <string>

#include <korvane/VornLib.h>

#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

inline bool SaveFormPng(VLForm* form, const std::string& path) {
  namespace gfx = platform::gfx;
  platform::window::Window* window = form ? form->GetHwnd() : nullptr;
  if (window == nullptr) return false;
  const double scale = ComGetDPIMulti(1);
  unsigned w = 0, h = 0;
  form->GetSize(w, h);
  const int pw = static_cast<int>(w * scale), ph = static_cast<int>(h * scale);
  if (pw <= 0 || ph <= 0) return false;
  auto picture = gfx::RenderTarget::CreateImageTarget(pw, ph, 96, 96);
  picture->BeginDraw();
  picture->Clear({0, 0, 0, 1});
  for (int y = 0; y < ph; ++y) {
    for (int x = 0; x < pw;) {
      const std::uint32_t p = window->ReadPresentedPixel(x, y);
      int end = x + 1;
      while (end < pw && window->ReadPresentedPixel(end, y) == p) ++end;
      const D3DCOLORVALUE colour{gfx::PixelR(p) / 255.f, gfx::PixelG(p) / 255.f, gfx::PixelB(p) / 255.f, 1.f};
      picture->FillRectangle({float(x), float(y), float(end), float(y + 1)}, gfx::SolidBrush(colour));
      x = end;
    }
  }
  picture->EndDraw();
  return picture->SavePng(path);
}

// A shown window as presented (a dialog's own window), saved to a PNG file.
inline bool SaveWindowPng(platform::window::Window* window, const std::string& path) {
  namespace gfx = platform::gfx;
  if (window == nullptr) return false;
  const SIZE size = window->GetSize();
  const int pw = static_cast<int>(size.cx), ph = static_cast<int>(size.cy);
  if (pw <= 0 || ph <= 0) return false;
  auto picture = gfx::RenderTarget::CreateImageTarget(pw, ph, 96, 96);
  picture->BeginDraw();
  picture->Clear({0, 0, 0, 1});
  for (int y = 0; y < ph; ++y) {
    for (int x = 0; x < pw;) {
      const std::uint32_t p = window->ReadPresentedPixel(x, y);
      int end = x + 1;
      while (end < pw && window->ReadPresentedPixel(end, y) == p) ++end;
      const D3DCOLORVALUE colour{gfx::PixelR(p) / 255.f, gfx::PixelG(p) / 255.f, gfx::PixelB(p) / 255.f, 1.f};
      picture->FillRectangle({float(x), float(y), float(end), float(y + 1)}, gfx::SolidBrush(colour));
      x = end;
    }
  }
  picture->EndDraw();
  return picture->SavePng(path);
}
