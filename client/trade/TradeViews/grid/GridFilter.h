// The header filter popup as the grid sees it: the grid opens it from a
// header's filter button and hears back when its rows change. The popup is
// TradeViews' filter list; the grid reaches it only through this seam, set
// once at start-up (a test sets its own). The popup writes the rows it shows
// in place, so whoever changes or frees them releases them first.
#pragma once

class VLForm;

namespace tradeviews {

class IGridFilterList {
 public:
  virtual ~IGridFilterList() = default;
  // The header's item store (a row list, or for mode 1 a wide text buffer)
  // and the list mode (header filter mode 1 -> 1, 3 -> 2, 4 -> 3, else 0).
  virtual void SetSource(void* items, int listMode) = 0;
  // Lays the popup out at a screen point, shows it on top and activated and
  // focuses its search box when shown, else its panel.
  virtual void Popup(int screenX, int screenY) = 0;
  // Hides the popup and forgets its store when it shows these items.
  virtual void Release(const void* items) = 0;
};

using GridFilterChanged = void (*)(void* user);

struct GridFilterProvider {
  // Creates the popup on the owner form; the grid owns it afterwards and
  // deletes it when it goes (the popup calls `changed` with `user`).
  IGridFilterList* (*create)(VLForm* owner, void* user, GridFilterChanged changed) = nullptr;
  // The header's filter holds a choice: for filter mode 1 the text is not
  // empty, for the others a row of the store is checked.
  bool (*active)(const void* items, int filterMode) = nullptr;
};

// Null restores "no filter popup": grids bound afterwards open none.
void SetGridFilterProvider(const GridFilterProvider* provider);
const GridFilterProvider* GetGridFilterProvider();

// The provider's answer; without one, a mode-1 text buffer that is not
// empty, and no choice for the other modes.
bool GridFilterActive(const void* items, int filterMode);

// The list mode a header filter mode opens the popup with.
inline int FilterListMode(int filterMode) {
  return filterMode == 1 ? 1 : filterMode == 3 ? 2 : filterMode == 4 ? 3 : 0;
}

}  // namespace tradeviews
