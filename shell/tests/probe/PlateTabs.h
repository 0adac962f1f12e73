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

// The tabs a trader sees on that row: the runs of drawn text (or of a
// marked tab's colour) across the row's middle band, apart from the row's
// own background, split where a gap of 8 or more DIPs opens. Their centres
// from left to right, in form coordinates.
inline std::vector<int> TabCentres(VLForm* form, float left, float top, float width, float height) {
  std::vector<int> centres;
  platform::window::Window* window = form ? form->GetHwnd() : nullptr;
  if (window == nullptr) return centres;
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  const int y0 = int((top + height / 2 - 5) * scale), y1 = int((top + height / 2 + 5) * scale);
  const int x0 = int(left * scale), x1 = int((left + width) * scale);
  // The row's background: the colour most of the band's pixels have.
  std::map<std::uint32_t, int> counts;
  for (int x = x0; x < x1; x += 2) counts[window->ReadPresentedPixel(x, y0)]++;
  std::uint32_t back = 0;
  int most = -1;
  for (const auto& [colour, count] : counts)
    if (count > most) back = colour, most = count;
  int start = -1, last = -1;
  const int gap = int(8 * scale);
  for (int x = x0; x <= x1; ++x) {
    bool ink = false;
    for (int y = y0; x < x1 && y <= y1 && !ink; ++y) ink = window->ReadPresentedPixel(x, y) != back;
    if (ink) {
      if (start < 0) start = x;
      last = x;
    } else if (start >= 0 && (x - last >= gap || x == x1)) {
      if (last - start >= int(6 * scale)) centres.push_back(int((start + last) / 2 / scale));
      start = -1;
    }
  }
  return centres;
}

// One step of the search for the plate `key` on `grid` (on `form`): the
// answer after it. "1 <key>" once the grid shows the plate (its own
// GetPlateKey), "clicked <n>" after a click (`click`, form coordinates) on
// the n-th tab from the left, "0 <key shown> tabs <n>" when no tab gave it.
// One tab a step, so that the click is taken before the next look.
class PlateTabSearch {
 public:
  std::string Step(VLForm* form, korvane::QGridCtrlApi* grid, const std::string& key,
                   const std::function<void(int, int)>& click) {
    if (key != wanted_) wanted_ = key, next_ = 0;
    char plate[21] = "-";
    if (grid) grid->GetPlateKey(plate);
    plate[20] = 0;
    float left = 0, top = 0, width = 0, height = 0;
    const std::vector<int> tabs = grid && PlateRow(grid, left, top, width, height)
                                      ? TabCentres(form, left, top, width, height)
                                      : std::vector<int>{};
    if (grid && key == plate) {
      wanted_.clear();
      return "1 " + key;
    }
    if (next_ >= tabs.size()) {
      wanted_.clear();
      return std::string("0 ") + (plate[0] ? plate : "-") + " tabs " + std::to_string(tabs.size());
    }
    click(tabs[next_], int(top + height / 2));
    return "clicked " + std::to_string(++next_);
  }

 private:
  std::string wanted_;
  std::size_t next_ = 0;
};
