// The pop-up under an order panel's contract box: while the trader types,
// the contracts of the login site's group whose codes begin with the text
// (else whose exchange-qualified codes do), picked with the mouse or with
// Up, Down and Enter. Indexed by first character once per login site; a
// longer text narrows the previous results.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KitColors.h"
#include "korvane/VornCtrl.h"

namespace korvane {
struct TContractEntry;
}

namespace clicktrader {

struct TContractListItem;  // Helpers.h

class ContractDownList;
using ContractPick = void (*)(void* owner, ContractDownList* list, const char* contract);

class ContractDownList : public VLForm {
 public:
  explicit ContractDownList(VLForm* owner);
  ~ContractDownList() override;

  void SetFilter(const char* group);
  void SelectText(const char* text);
  void MoveSelection(int key);
  // The selected row's contract code into out[260]; empty without one.
  void GetCurText(char* out) const;
  void Close();
  int GetCount() const;
  // The wheel over the box the list belongs to: one row per notch.
  void Wheel(short delta);

  void* Owner = nullptr;
  ContractPick OnPick = nullptr;
  korvane::kit::KitColors Colors;

  // What the tests and the owner read.
  int Top() const { return top_; }
  int Selected() const { return selected_; }
  bool ScrollShown() const { return scrollShown_; }
  float ThumbHeight() const { return thumb_.bottom - thumb_.top; }
  std::vector<std::string> ShownCodes() const;
  VCPanel* Content() const { return content_; }

 protected:
  void OnSize(unsigned width, unsigned height) override;
  char OnCloseQuery() override { return 0; }  // lives with its panel

 private:
  class Panel;
  friend class Panel;
  void Refill();
  void CollectByCode(char c, const std::string& text);
  void MatchNames();
  void FreeAll();
  void UpdateScroll();
  const std::vector<TContractListItem*>* Shown() const { return shown_; }
  int RowAt(int x, int y) const;
  void Paint(void* renderTarget);
  void MouseDown(int x, int y);
  void MouseMove(int x, int y);
  void MouseUp(int x, int y);
  void DragThumb(float y);

  VCPanel* content_ = nullptr;
  int top_ = 0;
  int rows_ = 3;
  int selected_ = -1;
  int rowHeight_ = 25;
  bool hover_ = false;
  int hoverRow_ = -1;
  D2D_RECT_F thumb_{};
  bool scrollShown_ = false;
  bool dragging_ = false;
  float dragDX_ = 0, dragDY_ = 0;
  std::string group_;
  bool hasGroup_ = false;
  std::string text_;
  std::size_t previousLength_ = 0;
  std::map<char, std::vector<const korvane::TContractEntry*>> codeIndex_, siteIndex_;
  std::vector<std::unique_ptr<TContractListItem>> codeCandidates_, nameCandidates_;
  std::vector<TContractListItem*> codeResults_, nameResults_;
  const std::vector<TContractListItem*>* shown_ = nullptr;
};

}  // namespace clicktrader
