// The order windows' small choosers: the account chooser, whose items
// each carry an account choice; the flat drop-downs of offset, hedge,
// validity and centring; and the dimming overlay of a disabled page.
#pragma once
#include <string>
#include <vector>

#include "Edits.h"
#include "Lists.h"
#include "korvane/vorn/VCTextPanel.h"

namespace clicktrader {

struct TAccountChoice;

// The account chooser's drop-down: a search edit over five rows of 25, the
// account (or batch group) on the left, its holder's (or the group's) name
// on the right, and a thin thumb when there are more than five.
class TLegelList;
using LegelPick = void (*)(void* owner, TLegelList* list, int row);

class TLegelList final : public VCPanel, public VCCallback {
 public:
  struct Item {
    std::wstring text;
    const TAccountChoice* account = nullptr;
  };
  static constexpr float kSearchBand = 32;

  TLegelList();

  void SetItems(std::vector<Item> items);
  // Top row 0; the thumb only when the items do not all fit.
  void ResetScroll();
  void PlaceThumb();
  // The first row whose text is exactly the text; the hover cleared.
  void SelectByText(const std::wstring& text);
  // The row under a point of the list, -1 for none.
  int HitRow(int x, int y) const;
  void BindMouseHandlers();
  void OnListWheel(void* sender, unsigned short keys, short delta);

  std::vector<Item> Items;
  int TopRow = 0;
  int ThumbHeight = 0;
  int VisibleRows = 5;
  int RowHeight = 25;
  D2D_RECT_F ThumbRect{};
  bool ThumbShown = false;
  int ItemCount = 0;
  int SelectedRow = -1;
  int HoverRow = -1;
  bool HoverValid = false;
  D3DCOLORVALUE HoverColor{};
  LegelPick OnPick = nullptr;
  void* PickOwner = nullptr;
  korvane::kit::TEdit* Search = nullptr;

 protected:
  void OnDraw(void* renderTarget, char full) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgMouseWheel(unsigned short keys, short delta) override;
  void MsgSize(float w, float h) override;

 private:
  float Track() const;
  void DragTo(int y);
  bool dragging_ = false;
  float dragDX_ = 0, dragDY_ = 0;
};

// A drop-down box of accounts: each item carries an account choice (a
// logged-in user, or a batch group shown as "group:" and its number); the
// drop-down narrows by type-ahead. The owner hears 1039 after each pick.
class TLegelCombox final : public korvane::kit::TDownBox, public VCCallback {
 public:
  TLegelCombox();
  ~TLegelCombox() override;

  void AddAccount(const std::wstring& text, const TAccountChoice* account);
  void ClearAccounts();
  // The item whose shown text matches, letters of either case alike; false
  // (the selection kept) when none does.
  bool SelectByText(const std::wstring& text);
  const TAccountChoice* CurrentAccount() const;
  // Out-of-range indices are ignored.
  void SetCurSel(int index);
  void RefreshColours() { ApplyColours(); }
  void ApplyColours();
  // The text the box shows for an item: a batch group gets its prefix.
  std::wstring DisplayText(int index) const;
  const std::vector<TLegelList::Item>& Items() const { return items_; }
  TLegelList* List() const { return list_; }

  // Type-ahead from the search edit's text; Enter and Esc in it.
  void OnSearchChange();
  void OnSearchKey(void* sender, unsigned char& vkey, unsigned int& flags);
  void Pick(int row);

  korvane::kit::baseproc* Owner = nullptr;
  int CurSel = -1;
  // The owner sets it after changing the items: the list copies them when
  // it next opens.
  bool ItemsChanged = false;
  D3DCOLORVALUE ListTextColor{};

  void DoMsgTimer() override;

 protected:
  void MsgSize(float w, float h) override;
  void MsgShowDown(VCFrameCtrl* ctrl) override;

 private:
  static void OnListPick(void* owner, TLegelList* list, int row);
  static void OnSearchNotify(void* owner, korvane::kit::TEdit* edit, int code);
  std::vector<TLegelList::Item> items_;
  TLegelList* list_ = nullptr;
};

// Drawn flat with a corner mark; any click opens its list.
class TGridCombox final : public korvane::kit::TComBox, public VCCallback {
 public:
  TGridCombox();
  void MsgDraw(void* renderTarget) override;

 private:
  void OnClick(void* sender, unsigned short keys, int x, int y);
};

// SimSun 13, back FrameColor (GreyColor hovered), text TextColor, no frame.
TGridCombox* NewGridCombox(VLCtrl* parent);

// Grey at half strength over a disabled page, which shows through dimmed.
class TDisableView final : public VCPanel {
 public:
  void OnDraw(void* renderTarget, char full) override;
};

}  // namespace clicktrader
