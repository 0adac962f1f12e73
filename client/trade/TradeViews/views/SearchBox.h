// TSearchBox: the search field above the log view's list: a search symbol,
// a text entry, a clear button and, under the box while the entry has the
// focus, the last three search texts to pick from. Return (or a pick, or
// the clear button) starts a search: the owner's callback reads the text
// from the entry. Without an owner nothing is searched. UI thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "korvane/VornCtrl.h"

namespace platform::gfx {
class TextFormat;
}
namespace korvane::kit {
class TEdit;
class TListCtrl;
}  // namespace korvane::kit

namespace tradeviews {

class TSearchBox;
using SearchCallback = void (*)(void* owner, TSearchBox* box);

class TSearchBox : public VCBaseCtrl, public VCCallback {
 public:
  TSearchBox();
  ~TSearchBox() override;
  TSearchBox(const TSearchBox&) = delete;
  TSearchBox& operator=(const TSearchBox&) = delete;

  void ApplySkin();
  // A non-empty text moves to the end of the history; the list then shows
  // the newest three, newest first.
  void AddHistory(const wchar_t* text);

  korvane::kit::TEdit* Edit() const { return edit_; }
  korvane::kit::TListCtrl* HistoryList() const { return list_; }
  VLForm* PopupForm() const { return popup_; }
  const std::vector<std::wstring>& History() const { return history_; }
  const D2D_RECT_F& ClearRect() const { return clearRect_; }

  void* Owner = nullptr;
  SearchCallback OnSearch = nullptr;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;

 private:
  static void EditChanged(void* owner, korvane::kit::TEdit* edit, int code);
  static void HistoryPicked(void* owner, korvane::kit::TListCtrl* list, int row);
  void OnEditKey(int key);
  void OnEditFocus(void* sender);
  void OnEditKillFocus(void* sender);

  platform::gfx::TextFormat* iconFormat_ = nullptr;
  korvane::kit::TEdit* edit_ = nullptr;
  std::uint8_t keepLight_ = 0;
  D3DCOLORVALUE frameColour_{};
  D3DCOLORVALUE backColour_{};
  D2D_RECT_F iconRect_{};
  D2D_RECT_F clearRect_{};
  VLForm* popup_ = nullptr;
  korvane::kit::TListCtrl* list_ = nullptr;
  std::vector<std::wstring> history_;
};

}  // namespace tradeviews
