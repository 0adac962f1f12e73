// The hot-key settings page that ClickTrader's settings window shows under
// text 902: a grid binding a key of the key list to each of the 55 fast
// order actions (stored at once in config/SettingsStore.pri, section
// "FastOrder"), ProfitN, five fields of the fast-key block (ClientLink's
// block 1, written whole) and the button of the ratio-quantity window.
// One page for the plug-in's life, made at start-up when ClickTrader is
// there; its listener (the fast order window) hears every stored change of
// a binding. UI thread only.
#pragma once
#include <map>
#include <set>
#include <string>

#include "CFCheckBoxCtrl.h"
#include "CFComboBoxCtrl.h"
#include "CFEditCtrl.h"
#include "CFGridCtrl.h"
#include "CFMenuForm.h"
#include "CFStaticCtrl.h"
#include "HotKeyTable.h"
#include "WindowSlots.h"
#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCButton.h"

namespace korvane {
class IClientLink;
}

namespace autoorder {

// Byte offsets of the page's fields in the 89-byte fast-key block.
inline constexpr std::size_t kFastKeyBlockSize = 89;
inline constexpr std::size_t kClearPosCancelAt = 9, kQuickCoverWayAt = 11, kCoverOffsetByCtrlAt = 13,
                             kQuickOpenQtyTypeAt = 15, kCancelSameDirectAt = 87, kClearRatioQtyAt = 88;

class ChurningHotKey : public VCBaseCtrl, public VCCallback, public IGridCtrlSpi, public ComboBoxSpi,
                       public CFMenuFormSpi {
 public:
  static constexpr int kKeyList = 1, kOpenQtyList = 2, kCoverWayList = 3;
  static constexpr float kGridX = 10, kGridY = 30, kRowHeight = 24;

  // file: the settings file (empty: the installation's).
  explicit ChurningHotKey(IGridDataUpdate* listener, const std::string& file = "");
  ~ChurningHotKey() override;

  void SetListener(IGridDataUpdate* listener) { listener_ = listener; }
  void ClearListener() { listener_ = nullptr; }
  void ApplyTheme();
  void ApplyFastKeyConfig(const void* block);
  int GetProfitN() const { return profitN_; }
  void CollectUsedKeyNames(std::set<std::wstring>& names) const;
  // The stored iOpenClose key: the file's at construction, then the page's
  // own last stored choice.
  int OpenCloseKey() const;
  // A check box's or the ratio button's click.
  void OnCtrlClick(VLCtrl* control);
  const std::string& File() const { return file_; }

  struct Controls {
    CFGridCtrl* grid = nullptr;
    CFComboBoxCtrl* keyList = nullptr;  // hidden: the key menu's anchor
    CFStaticCtrl* hint = nullptr;
    CFStaticCtrl* lines[3] = {};
    CFStaticCtrl* openQtyLabel = nullptr;
    CFComboBoxCtrl* openQty = nullptr;
    CFStaticCtrl* coverWayLabel = nullptr;
    CFComboBoxCtrl* coverWay = nullptr;
    CFStaticCtrl* note = nullptr;
    CFStaticCtrl* profitLabel = nullptr;
    CFEditCtrl* profit = nullptr;
    CFCheckBoxCtrl* cancelSameDirect = nullptr;  // text 1880
    CFCheckBoxCtrl* clearPosCancel = nullptr;    // text 1881
    CFCheckBoxCtrl* clearRatioQty = nullptr;     // text 1884
    VCButton* ratio = nullptr;
  };
  const Controls& Ui() const { return ui_; }
  // The key menu while it is open, else null.
  CFMenuForm* KeyMenu() const { return menu_; }
  int EditedRow() const { return editedRow_; }

  // The listener bases' operations (public: the tests drive them as the
  // controls do).
  void OnGridClick(VLCtrl* grid, bool inHead, int row, int column, unsigned short keys) override;
  void OnGridDBClick(VLCtrl*, bool, int, int, unsigned short) override {}
  void OnSelChange(int id, int index) override;
  void OnMenuSelect(const CFMenuItem* item) override;
  void OnMenuClose() override;

 protected:
  void MsgDraw(void* renderTarget) override;

 private:
  void Build();
  void FillGrid();
  void OnBoxClick(void* sender, unsigned short keys, int x, int y);
  void OnRatioClick(void* sender, unsigned short keys, int x, int y);
  void OnProfitWheel(void* sender, unsigned short keys, short delta);
  void OnProfitKillFocus(void* sender);
  // ClientLink's block 1 into out; false (logged) without one.
  bool ReadBlock(unsigned char (&out)[kFastKeyBlockSize]);
  void WriteBlock(const unsigned char (&block)[kFastKeyBlockSize]);
  void Refuse(unsigned text);

  Controls ui_;
  IGridDataUpdate* listener_;
  std::string file_;
  HotKeyMap codes_;
  int editedRow_ = -1;
  CFMenuForm* menu_ = nullptr;
  int menuX_ = 0, menuY_ = 0;
  int profitN_ = 0;
  bool applying_ = false;
};

// The page in its slot: owns it (ClickTrader's window gives it back).
class ChurningHotKeyWindow final : public ChurningHotKeyRole {
 public:
  explicit ChurningHotKeyWindow(const std::string& file = "");
  ~ChurningHotKeyWindow() override;

  VLForm* Form() override { return nullptr; }
  void ApplyTheme() override { page_->ApplyTheme(); }
  bool IsShown() override { return page_->IsVisible() != 0; }
  void Hide() override {}
  void Post(unsigned) override {}
  VLCtrl* Page() override { return page_; }
  int OpenCloseKey() override { return page_->OpenCloseKey(); }
  void EnablePage(bool enable) override { page_->SetEnabled(enable ? 1 : 0); }
  void SetFastOrder(FastOrderRole* window) override {
    page_->SetListener(window != nullptr ? window->HotKeyListener() : nullptr);
  }
  void SetListener(IGridDataUpdate* listener) override { page_->SetListener(listener); }
  void ClearListener() override { page_->ClearListener(); }
  void ApplyFastKeyConfig(const void* block) override { page_->ApplyFastKeyConfig(block); }
  int GetProfitN() override { return page_->GetProfitN(); }
  int KeyCodeOfIndex(int index) override { return autoorder::KeyCodeOfIndex(index); }
  int IndexOfKeyCode(int code) override { return autoorder::IndexOfKeyCode(code); }
  void CollectUsedKeyNames(std::set<std::wstring>& names) override { page_->CollectUsedKeyNames(names); }
  ChurningHotKey* Churning() { return page_; }

 private:
  ChurningHotKey* page_;
};

void RegisterChurningHotKeyPage();

}  // namespace autoorder
