// The plate bar under a quote grid: the plates of one plate class as tabs,
// above them the current plate's sub-tabs (its sub-plates, its commodity
// groups, or the main-contract plates' sort tabs); tabs that do not fit go
// to a menu behind an arrow. Choices go to the grid facade through
// IPlateHost. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "MsgRelay.h"
#include "QMenuForm.h"
#include "korvane/VornCtrl.h"

namespace quoteboard {

struct PlateInfo;
class QuoteEdit;

// What the bar asks of the quote grid facade that holds it.
class IPlateHost {
 public:
  // Re-lays bar and grid from the bar's current plate; apply hands the
  // plate to the grid.
  virtual void Relayout(bool apply) = 0;
  // Scrolls the grid to the current commodity group and refreshes it.
  virtual void ApplyPlate() = 0;
  // The server sorts the plate by the field (the facade's operation 31).
  virtual void SortByField(int fieldId) = 0;
  virtual void SetGridOption(int mode) = 0;
  virtual bool QueryFrameState() = 0;
  virtual void SetFrameState(bool active) = 0;
  virtual void SendLinkMsg(const char* command, const char* text, bool toGroup) = 0;

 protected:
  ~IPlateHost() = default;
};

class PlateControl final : public QBaseCtrl, public QMenuSpi, public VCCallback {
 public:
  explicit PlateControl(IPlateHost* host);
  ~PlateControl() override;

  void SwitchPlate(int plateClass, const char* key, const char* commodity);
  void SetCurrent(PlateInfo* plate, std::int64_t subIndex);
  PlateInfo* GetCurrentPlate() const;
  std::int64_t GetCurrentGroupRow() const;
  bool IsMainPlate() const;
  void Layout();
  void OpenSelfPlateEditor();
  // Ends a rename: the edit box lost the focus.
  void OnRenameDone(void* edit);

  PlateInfo* current() const { return current_; }
  std::int64_t subIndex() const { return subIndex_; }
  int plateClass() const { return plateClass_; }
  const std::vector<PlateInfo*>& firstRow() const { return firstRow_; }
  const std::vector<PlateInfo*>& overflow() const { return overflow_; }
  QuoteEdit* renameEdit() const { return rename_; }
  int renameIndex() const { return renameIndex_; }

  void OnMenuItem(const QMenuItem* item) override;
  void OnMenuClose() override {}

 protected:
  void OnDraw(void* target, char full) override;
  void OnMouseMove(unsigned short keys, int x, int y) override;
  void OnMouseDown(unsigned short keys, int x, int y) override;
  void OnMouseLeave() override;
  void OnMouseDbClk(unsigned short keys, int x, int y) override;

 private:
  struct SubTab {
    std::wstring text;
    float width;
  };
  struct SortTab {
    std::uint8_t field;
    std::wstring text;
    float width;
  };
  struct OverflowTab {
    std::wstring text;
    std::int64_t index;
  };
  float PlateRowTop() const;
  bool ShowsSubRow() const;
  std::vector<SubTab> SubTabs() const;
  int SubTabAt(int x) const;
  float FirstRowWidth() const;
  void OpenMenu(bool plates);

  IPlateHost* host_;
  PlateInfo* current_ = nullptr;
  std::int64_t subIndex_ = 0;
  std::vector<PlateInfo*> firstRow_;
  std::vector<PlateInfo*> overflow_;
  std::vector<OverflowTab> overflowTabs_;
  bool plateArrowHover_ = false;
  bool subArrowHover_ = false;
  int plateClass_ = 1;
  std::vector<SortTab> sortTabs_;
  QuoteEdit* rename_ = nullptr;  // a child of the bar, hidden between renames
  int renameIndex_ = -1;
};

}  // namespace quoteboard
