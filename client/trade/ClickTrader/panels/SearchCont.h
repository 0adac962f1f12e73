// The contract box of the grid order window: an edit with a search glyph
// at its right end. Typing opens the contract list under the box and
// narrows it; Up, Down and Enter work the list; a click or double click
// opens FuncPanels' contract selector. Whichever way a contract is chosen,
// the box stores its code, shows its name and tells its owner.
#pragma once
#include <string>

#include "ContractSelFill.h"
#include "korvane/vorn/VCTextPanel.h"

namespace korvane {
struct TUserRecord;
}
namespace korvane::kit {
class TEdit;
}

namespace clicktrader {

class ContractDownList;
class TSearchCont;
using SearchChange = void (*)(void* owner, TSearchCont* box);

class TSearchCont final : public VCPanel, public VCCallback {
 public:
  TSearchCont();
  ~TSearchCont() override;

  // Stores the code, shows the contract's name (empty for a code ClientLink
  // does not know) and tells the owner, also for the contract shown already.
  void SetContract(const char* code);
  const std::string& Contract() const { return contract_; }
  // The user whose sign fills the selector and the list (may be null).
  void SetUser(const korvane::TUserRecord* user);
  const korvane::TUserRecord* User() const { return user_; }
  void SetEnabledBox(bool enabled);
  bool BoxEnabled() const { return enabled_; }
  void ApplyTheme();

  void* Owner = nullptr;
  SearchChange OnChange = nullptr;

  korvane::kit::TEdit* Edit() const { return edit_; }
  ContractDownList* List() const { return list_; }
  D2D_RECT_F GlyphRect() const { return glyph_; }
  void OpenContractPicker();

 protected:
  void OnBindOwnerForm() override;
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseLeave() override;

 private:
  std::string Sign() const;
  void TakeListEntry();
  void OnBoxClick(void* sender, unsigned short keys, int x, int y);
  void OnEditDbClick(void* sender, unsigned short keys, int x, int y);
  void OnEditKeyDown(void* sender, unsigned char& vkey, unsigned int& flags);
  void OnEditKillFocus(void* sender);
  void OnEditWheel(void* sender, unsigned short keys, short delta);
  void OnRedraw(void* sender);
  void OnHover(void* sender);
  void OnLeave(void* sender);
  static void OnTextChange(void* owner, korvane::kit::TEdit* edit, int code);
  static void OnListPick(void* owner, ContractDownList* list, const char* code);
  static void OnPickerResult(void* owner, TContractSelFill* fill, const char* code);

  ContractDownList* list_ = nullptr;
  TContractSelFill picker_{0};
  korvane::kit::TEdit* edit_ = nullptr;
  D2D_RECT_F glyph_{};
  const korvane::TUserRecord* user_ = nullptr;
  std::string contract_;
  bool enabled_ = true;
  bool hover_ = false;
};

}  // namespace clicktrader
