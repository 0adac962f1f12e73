// The two-cell buy/sell switch of the cloud spread panel: the selected cell
// filled in the rise or fall colour, the owner told (1353) when the trader
// picks a cell.
#pragma once
#include <vector>

#include "BaseProc.h"
#include "korvane/VornCtrl.h"

namespace clicktrader {

inline constexpr int kMsgDirectionChanged = 1353;

class TDirectTab final : public VCBaseCtrl {
 public:
  struct Item {
    wchar_t text[2] = {};
    bool selected = false;
    bool flag = false;  // set by the owner, not read here
    D2D_RECT_F cell{};
  };

  std::vector<Item> items;
  char direction = 'N';
  korvane::kit::baseproc* notify = nullptr;

  void AddItem(const std::wstring& text);
  // The owner sets a side and redraws (first item 'B', others 'S').
  void Select(char side);

  void MsgSize(float w, float h) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgDraw(void* renderTarget) override;
};

}  // namespace clicktrader
