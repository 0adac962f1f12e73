// TMenu: the trade views' multi-column pop-up menu (the position view's
// context menu): columns of items and separators side by side, greyed items
// that close the menu without a command, items of equal text lit together.
// The form keeps itself on the monitor under the cursor. UI thread.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "korvane/VornCtrl.h"
#include "korvane/VornLib.h"

class VCPanel;

namespace tradeviews {

struct TMenuItem {
  int id = 0;
  int separator = 0;  // non-zero: a separator line
  std::wstring text;
  std::uint8_t enabled = 1;
};

using MenuCommand = void (*)(void* owner, const TMenuItem* item);

class TMenu : public VLForm, public VCCallback {
 public:
  explicit TMenu(bool keepLight);
  ~TMenu() override;

  // Installs the panel's handlers again.
  virtual void RegisterHandlers();
  // Inserted before the item at `position` of the column, else appended; a
  // new column starts with this item.
  void AddItem(int column, int position, int separator, const wchar_t* text, int id);
  // Every item of that id in that column.
  void SetItemState(int column, int id, bool enabled);
  // true: laid out, sized, kept on the monitor, shown on top and focused;
  // the caller has placed the form first. false: hidden.
  void Show(bool show);

  // The item under a form point, null off the items (separators included).
  const TMenuItem* HitTest(int x, int y);
  const std::map<int, std::vector<TMenuItem>>& Columns() const { return columns_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Hovering() const { return hover_; }
  const std::wstring& HoverText() const { return hoverText_; }
  VCPanel* Panel() const { return panel_; }

  void* Owner = nullptr;
  MenuCommand OnCommand = nullptr;

 protected:
  void OnSize(unsigned int width, unsigned int height) override;
  char OnCloseQuery() override { return 0; }  // the view owns the menu

 private:
  struct Size {
    float width = 0, height = 0;
  };
  void Layout();
  void OnDrawAfter(void* sender, void* renderTarget);
  void OnPanelMove(void* sender, unsigned short keys, int x, int y);
  void OnPanelUp(void* sender, unsigned short keys, int x, int y);
  void OnPanelKillFocus(void* sender);

  bool keepLight_;
  VCPanel* panel_ = nullptr;
  std::map<int, std::vector<TMenuItem>> columns_;
  std::map<int, Size> sizes_;
  int width_ = 0, height_ = 0;
  bool hover_ = false;
  std::wstring hoverText_;
  static constexpr int kMargin = 2, kSeparator = 5, kItemHeight = 25, kIndent = 20;
};

}  // namespace tradeviews
