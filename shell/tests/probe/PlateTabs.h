// The plate tabs at a quote grid's foot as a trader finds them: the plate
// bar in the toolkit's control tree, its tabs by the text the presented
// window shows along the plates' row. Reads no plug-in's read-out, so it
// works on the shipped QuoteBoard. UI thread only.
#pragma once
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <korvane/QuoteBoardApi.h>
#include <korvane/VornLib.h>

#include "platform/window/Window.h"

// Every control below `ctrl`, depth first.
inline void CollectCtrls(VLCtrl* ctrl, std::vector<VLCtrl*>& out) {
  if (ctrl == nullptr) return;
  out.push_back(ctrl);
  VLCtrl* kids[256];
  const int n = ctrl->GetChildCtrls(kids, 256);
  for (int i = 0; i < n && i < 256; ++i) CollectCtrls(kids[i], out);
}

// The plate tabs' row of a grid's plate bar, in form coordinates: the bar
// is the grid's child along its foot, one tab row high (25) or two (the
// plates' row is then the lower one). False without one.
inline bool PlateRow(korvane::QGridCtrlApi* grid, float& left, float& top, float& width, float& height) {
  VLCtrl* ctrl = grid ? grid->GetCtrl() : nullptr;
  float gx = 0, gy = 0, gw = 0, gh = 0;
  if (ctrl == nullptr || !ctrl->GetFormPos(gx, gy)) return false;
  ctrl->GetSize(gw, gh);
  VLCtrl* kids[64];
  const int n = ctrl->GetChildCtrls(kids, 64);
  for (int i = 0; i < n && i < 64; ++i) {
    float x = 0, y = 0, w = 0, h = 0;
    if (!kids[i]->IsVisible() || !kids[i]->GetFormPos(x, y)) continue;
    kids[i]->GetSize(w, h);
    if ((h != 25 && h != 50) || std::abs((y + h) - (gy + gh)) > 1 || w < gw / 2) continue;
    left = x, top = y + h - 25, width = w, height = 25;
    return true;
  }
  return false;
}

// The tabs a trader sees along a strip of the presented window: the runs of
// drawn text (or of a marked tab's colour) across the strip's middle band,
// apart from the strip's own background, split where a gap of 8 or more
// DIPs opens, and `least` DIPs long at least (shorter runs are the lines
// between tabs). Their centres in order, in form coordinates along the
// strip (x for a row, y for a column).
inline std::vector<int> StripCentres(VLForm* form, float left, float top, float width, float height, bool column,
                                     int least) {
  std::vector<int> centres;
  platform::window::Window* window = form ? form->GetHwnd() : nullptr;
  if (window == nullptr) return centres;
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  // Along the strip: a from a0 to a1; across it the band b0..b1.
  const float mid = column ? left + width / 2 : top + height / 2;
  const int b0 = int((mid - 5) * scale), b1 = int((mid + 5) * scale);
  const int a0 = int((column ? top : left) * scale), a1 = int((column ? top + height : left + width) * scale);
  auto pixel = [&](int a, int b) { return column ? window->ReadPresentedPixel(b, a) : window->ReadPresentedPixel(a, b); };
  // The strip's background: the colour most of the band's first line has.
  std::map<std::uint32_t, int> counts;
  for (int a = a0; a < a1; a += 2) counts[pixel(a, b0)]++;
  std::uint32_t back = 0;
  int most = -1;
  for (const auto& [colour, count] : counts)
    if (count > most) back = colour, most = count;
  int start = -1, last = -1;
  const int gap = int(8 * scale);
  for (int a = a0; a <= a1; ++a) {
    bool ink = false;
    for (int b = b0; a < a1 && b <= b1 && !ink; ++b) ink = pixel(a, b) != back;
    if (ink) {
      if (start < 0) start = a;
      last = a;
    } else if (start >= 0 && (a - last >= gap || a == a1)) {
      if (last - start >= int(least * scale)) centres.push_back(int((start + last) / 2 / scale));
      start = -1;
    }
  }
  return centres;
}

inline std::vector<int> TabCentres(VLForm* form, float left, float top, float width, float height) {
  return StripCentres(form, left, top, width, height, false, 6);
}

// The plate-class tab strip beside a grid: a shown control of the form's
// tree whose right edge meets the grid's left edge, narrow and beside the
// grid's rows. False without one.
inline bool ClassStrip(VLForm* form, korvane::QGridCtrlApi* grid, float& left, float& top, float& width,
                       float& height) {
  VLCtrl* ctrl = grid ? grid->GetCtrl() : nullptr;
  float gx = 0, gy = 0, gw = 0, gh = 0;
  if (form == nullptr || ctrl == nullptr || !ctrl->GetFormPos(gx, gy)) return false;
  ctrl->GetSize(gw, gh);
  std::vector<VLCtrl*> all;
  CollectCtrls(form->GetInline(), all);
  for (VLCtrl* c : all) {
    float x = 0, y = 0, w = 0, h = 0;
    if (c == ctrl || !c->IsVisible() || !c->GetFormPos(x, y)) continue;
    c->GetSize(w, h);
    if (w < 12 || w > 48 || std::abs(x + w - gx) > 2 || y > gy + 2 || y + h < gy + gh / 2) continue;
    left = x, top = y, width = w, height = h;
    return true;
  }
  return false;
}

// One step of the search for the plate `key` on `grid` (on `form`): the
// answer after it. "1 <key>" once the grid shows the plate (its own
// GetPlateKey), "clicked <n>" after a click (`click`, form coordinates) on
// the n-th plate tab from the left, "class <n>" after a click on the n-th
// plate-class tab from the top once this class's plates did not give it,
// "0 <key shown> tabs <n> classes <n>" when no tab gave it. One tab a step,
// so that the click is taken before the next look.
class PlateTabSearch {
 public:
  std::string Step(VLForm* form, korvane::QGridCtrlApi* grid, const std::string& key,
                   const std::function<void(int, int)>& click) {
    if (key != wanted_) wanted_ = key, next_ = 0, nextClass_ = 0, haveStrip_ = false;
    char plate[21] = "-";
    if (grid) grid->GetPlateKey(plate);
    plate[20] = 0;
    if (grid && key == plate) {
      wanted_.clear();
      return "1 " + key;
    }
    float left = 0, top = 0, width = 0, height = 0;
    const std::vector<int> tabs = grid && PlateRow(grid, left, top, width, height)
                                      ? TabCentres(form, left, top, width, height)
                                      : std::vector<int>{};
    if (next_ < tabs.size()) {
      click(tabs[next_], int(top + height / 2));
      return "clicked " + std::to_string(++next_);
    }
    // Not among this class's plates: the next plate-class tab beside the
    // grid (its tabs are words written top to bottom, two characters high
    // at least), then its plates from the left again.
    // The strip as last seen stays where it was while a class without a
    // grid (the news) shows.
    if (ClassStrip(form, grid, strip_[0], strip_[1], strip_[2], strip_[3])) haveStrip_ = true;
    const std::vector<int> classes = haveStrip_ ? StripCentres(form, strip_[0], strip_[1], strip_[2], strip_[3], true, 16)
                                                : std::vector<int>{};
    if (nextClass_ < classes.size()) {
      click(int(strip_[0] + strip_[2] / 2), classes[nextClass_]);
      next_ = 0;
      return "class " + std::to_string(++nextClass_);
    }
    wanted_.clear();
    return std::string("0 ") + (plate[0] ? plate : "-") + " tabs " + std::to_string(tabs.size()) + " classes " +
           std::to_string(classes.size());
  }

 private:
  std::string wanted_;
  std::size_t next_ = 0, nextClass_ = 0;
  bool haveStrip_ = false;
  float strip_[4] = {};
};
