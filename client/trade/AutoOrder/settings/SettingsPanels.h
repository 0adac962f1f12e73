// The three pop-up panels of the general settings page, each hosted in a
// modal FuncPanels frame: the alarm clocks of the trade state bar, the
// main-commodity list of ClientLink and the eighteen valid-cycle switches
// of configuration block 5. UI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "CFButton.h"
#include "CFComboPopCode.h"
#include "CFGridCtrl.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/VornCtrl.h"

namespace autoorder {

class CFEditCtrl;
class CFStaticCtrl;
class CFTimeEditCtrl;
class TradeStateBarCtrl;

// A panel's surface: IBaseCtrl for the frame, filled with the window
// background.
class SettingsPanel : public korvane::IBaseCtrl, public VCBaseCtrl, public VCCallback {
 public:
  explicit SettingsPanel(korvane::IBaseFrm* host) : host_(host) {}
  virtual ~SettingsPanel() = default;
  void SetSize(float width, float height) override;
  VLCtrl* GetCtrl() override { return this; }
  void OnUserMsg(unsigned int, std::int64_t, std::int64_t) override {}

 protected:
  void MsgDraw(void* renderTarget) override;
  korvane::IBaseFrm* host_;
  float width_ = 0, height_ = 0;
};

// At most `room` characters of a text control.
std::wstring PanelEditText(const VCPanel* edit, unsigned room);
// The sound settings file (its [Sound] keys): the installation's
// config/DavevudiDezid.Sound.pri.
std::string SoundSettingsFile();
// The folder part of a chosen path, up to and including its last '/'
// (empty without one).
std::wstring FolderOfPath(const std::wstring& path);
// The sound a play button plays: the path when it names an existing file
// and contains ".wav", else the fallback under the same test, else empty.
std::wstring PlayableSound(const std::wstring& path, const std::wstring& fallback);
// The installation's server/config/SharedServices/<name>.
std::wstring SharedSound(const wchar_t* name);
// The file chooser (".wav") over the owner, titled with the remembered
// folder of Sound_Last (empty when that folder is gone); empty when
// cancelled or without FuncPanels.
std::wstring ChooseSoundFile(VLForm* owner);
// Draws the play (U+E646) or browse (U+E6C0) glyph centred in the button.
void DrawSoundGlyph(VCBaseCtrl* button, void* renderTarget, wchar_t glyph);
// The 18 x 18 icon buttons' colours: the window background, glyph entry 20
// (alpha 0.6 under the pointer).
void ApplySoundButtonColors(VCPanel* const* buttons, int count);

class TAlarmClockCtrl : public SettingsPanel, public ICFButtonSpi {
 public:
  // bar: where the alarms live (null: the plug-in's trade state bar).
  explicit TAlarmClockCtrl(korvane::IBaseFrm* host, TradeStateBarCtrl* bar = nullptr);
  ~TAlarmClockCtrl() override;

  void OnButtonKeyDown(VLCtrl*, unsigned char&, unsigned int&) override {}
  void OnButtonClick(VLCtrl* sender, unsigned short keys, int x, int y) override;
  void DrawIconButton(void* sender, void* renderTarget);

  CFTimeEditCtrl* TimeEdit(int i) const { return times_[std::size_t(i)]; }
  CFEditCtrl* SoundEdit() const { return sound_; }
  CFButton* PlayButton() const { return play_; }
  CFButton* BrowseButton() const { return browse_; }
  CFButton* SaveButton() const { return save_; }

 private:
  TradeStateBarCtrl* bar_;
  std::array<CFTimeEditCtrl*, 12> times_{};
  CFButton* play_ = nullptr;
  CFButton* browse_ = nullptr;
  CFButton* save_ = nullptr;
  CFEditCtrl* sound_ = nullptr;
};

class TMainCtrl : public SettingsPanel, public CFComboPopCodeSpi, public ICFButtonSpi, public IGridCtrlSpi {
 public:
  static constexpr std::size_t kEntryBytes = 20;
  explicit TMainCtrl(korvane::IBaseFrm* host);
  // Hands the whole list to ClientLink.
  ~TMainCtrl() override;

  void OnCodeSelected(int, std::wstring) override {}
  void OnButtonKeyDown(VLCtrl*, unsigned char&, unsigned int&) override {}
  void OnButtonClick(VLCtrl* sender, unsigned short keys, int x, int y) override;
  void OnGridClick(VLCtrl*, bool, int, int, unsigned short) override {}
  void OnGridDBClick(VLCtrl*, bool, int, int, unsigned short) override {}

  CFGridCtrl* Grid() const { return grid_; }
  CFComboPopCode* CodeEntry() const { return code_; }
  CFButton* AddButton() const { return add_; }
  CFButton* DeleteButton() const { return delete_; }

 private:
  void Add();
  void DeleteSelected();
  CFGridCtrl* grid_ = nullptr;
  CFStaticCtrl* label_ = nullptr;
  CFComboPopCode* code_ = nullptr;
  CFButton* add_ = nullptr;
  CFButton* delete_ = nullptr;
};

class TF8Ctrl : public SettingsPanel, public korvane::IConfigSpi {
 public:
  static constexpr int kSwitches = 18;
  static constexpr int kButtonHover = 18;
  struct SwitchItem {
    D2D_RECT_F rect;
    wchar_t label[21];
    bool ticked;
  };
  explicit TF8Ctrl(korvane::IBaseFrm* host);
  ~TF8Ctrl() override;

  const SwitchItem& Item(int i) const { return items_[std::size_t(i)]; }
  const D2D_RECT_F& ButtonRect() const { return button_; }
  int Hover() const { return hover_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseMove(unsigned short keys, int x, int y) override;
  void MsgMouseDown(unsigned short keys, int x, int y) override;

 private:
  void Save();
  std::array<SwitchItem, kSwitches> items_{};
  D2D_RECT_F button_{260, 150, 340, 175};
  int hover_ = -1;
  bool registered_ = false;
};

}  // namespace autoorder

namespace autoorder {
// How the settings panels play a sound (PlaySoundFile by default; null
// sets it back).
void SetSettingsSoundPlayer(std::function<void(const std::wstring&)> player);
void PlaySettingsSound(const std::wstring& path);
}  // namespace autoorder
