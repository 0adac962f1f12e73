// The market radar's settings window: the conditions the server's radar
// watches for, the exchanges or contracts it watches, the quote account it
// runs under, and its start and stop. It builds the condition record and
// the watch list and sends them through ClientLink; PriceWatch runs the
// radar and reports its state back. The reader thread's callbacks copy what
// they got and post it; the UI thread applies the states and login answers
// in arrival order (only the hit sound starts on the reader thread).
#pragma once
#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "BaseDlg.h"
#include "CFCheckBoxCtrl.h"
#include "CFComboBoxCtrl.h"
#include "CFEditCtrl.h"
#include "CFStaticCtrl.h"
#include "CodeSelectMenu.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/PriceWatchApi.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCScrollBar.h"

namespace autoorder {

class CRadarAlert;

enum : unsigned {
  kRadarMsgQueued = 1030,  // states and login answers queued by the reader thread
};

// One cell of the exchange list, in list coordinates.
struct RadarExchangeItem {
  std::string code;   // at most 10 characters
  std::wstring label;  // "<name> <code>", empty when ClientLink has no such exchange
  D2D_RECT_F rect{};
  bool ticked = false;
};

// The exchange list: drawn and clicked by its window.
class RadarExchangeList : public VCBaseCtrl {
 public:
  explicit RadarExchangeList(CRadarAlert* owner) : owner_(owner) {}

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgClick(unsigned short keys, int x, int y) override;

 private:
  CRadarAlert* owner_;
};

class CRadarAlert : public BasePopDlg,
                    public ComboBoxSpi,
                    public ICodeSelectSpi,
                    public korvane::IClientEventSpi,
                    public korvane::IClientPriceAlertSpi,
                    public VCCallback,
                    public PlainWindowRole {
 public:
  static constexpr int kBoxCount = 14;
  static constexpr int kRateCount = 5;

  // folder: the installation (empty: the host program's folder).
  CRadarAlert(VLForm* owner, const std::string& folder = "");
  // Saves the settings, then leaves ClientLink.
  ~CRadarAlert() override;

  // PlainWindowRole
  VLForm* Form() override { return this; }
  void ApplyTheme() override;
  bool IsShown() override { return IsShow() != 0; }
  void Hide() override { HideDlg(); }
  void Post(unsigned id) override { PostUserMsg(id, 0, 0); }
  void ShowWin() override;

  // The buttons' work.
  void ChooseContracts();
  void BrowseSound();
  void StartOrStop();
  void SaveSettings();
  // Sets the exchange list's scroll position (the scroll bar's event).
  void ScrollTo(float position);

  // ICodeSelectSpi
  void OnCodeSelected(const korvane::SelContractItem* items, int count) override;
  int GetSelectedCodes(int start, char (*codes)[101], int max) override;

  // What the window shows and holds, for its owner's read-outs.
  struct Controls {
    CFStaticCtrl* accountLabel = nullptr;
    CFEditCtrl* account = nullptr;
    CFStaticCtrl* state = nullptr;
    RadarExchangeList* exchanges = nullptr;
    VCScrollBar* scroll = nullptr;
    CFStaticCtrl* leftPanel = nullptr;
    CFStaticCtrl* rightPanel = nullptr;
    CFStaticCtrl* optionPanel = nullptr;
    CFCheckBoxCtrl* boxes[kBoxCount] = {};
    CFComboBoxCtrl* rates[kRateCount] = {};
    CFStaticCtrl* percent[kRateCount] = {};
    CFStaticCtrl* note = nullptr;
    CFCheckBoxCtrl* contractsOnly = nullptr;
    VCButton* chooseContracts = nullptr;
    CFStaticCtrl* contractsNote = nullptr;
    CFCheckBoxCtrl* sound = nullptr;
    CFEditCtrl* soundPath = nullptr;
    VCButton* browse = nullptr;
    CFStaticCtrl* modeLabel = nullptr;
    CFComboBoxCtrl* mode = nullptr;
    CFStaticCtrl* resultsLink = nullptr;
    VCButton* start = nullptr;
  };
  const Controls& Ui() const { return ui_; }
  const std::vector<RadarExchangeItem>& Cells() const { return cells_; }
  const std::vector<std::string>& WatchedCodes() const { return watched_; }
  const korvane::TRadarCondition& Condition() const { return condition_; }
  bool Running() const { return running_; }
  int ScrollOffset() const { return offset_; }
  std::wstring SoundFile() const;
  std::string ConfigPath() const { return configPath_; }

  // Drawing and clicks of the exchange list.
  void DrawExchanges(void* renderTarget);
  void ClickExchanges(int x, int y);

  // The controls' handlers.
  void OnTextButton(void* sender, unsigned short keys, int x, int y);
  void OnLinkClick(void* sender, unsigned short keys, int x, int y);
  void OnSoundClick(void* sender, unsigned short keys, int x, int y);
  void OnScroll(void* sender, char vertical, float position);

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;

  // ComboBoxSpi
  void OnSelChange(int, int) override {}
  // IClientEventSpi (reader thread)
  void OnQuoteLogin(std::uint8_t kind, std::int32_t error) override;
  // IClientPriceAlertSpi (reader thread): 5 a hit, 6 a state
  void OnAlertNtf5A1B(const void* body) override;
  void OnAlertNtf5A1C(const void* body) override;

 private:
  struct Queued {
    bool login = false;
    bool reread = false;  // the quote account read again from LoginDesk
    std::uint8_t kind = 0;
    std::int32_t error = 0;
    korvane::TRadarState state{};
  };

  void Build();
  void LoadSettings();
  void FillCells();
  void ShowQuoteAccount(bool loggedInRule);
  void ApplyState(const korvane::TRadarState& state);
  void ApplyLogin(std::uint8_t kind, std::int32_t error);
  void EnableControls();
  void SendList(const std::vector<std::string>& codes);
  bool Visible(const RadarExchangeItem& item) const;
  void DrainQueue();
  void MirrorSound();
  bool WriteLines(const std::string& path, const std::vector<std::string>& lines);

  korvane::IClientLink* link_;
  Controls ui_;
  std::string folder_, configPath_, exchangePath_, contractPath_;
  korvane::TRadarCondition condition_{};
  std::vector<RadarExchangeItem> cells_;
  std::vector<std::string> shipped_, ticked_, watched_;
  bool running_ = false;
  bool shownOnce_ = false;
  int offset_ = 0;
  // The state text's colour entry after a state arrived (0: the palette's).
  int stateColour_ = 0;
  // The hit sound's switch and file, read on the reader thread.
  std::atomic<bool> soundOn_{false};
  mutable std::mutex soundLock_;
  std::wstring soundFile_;
  std::mutex queueLock_;
  std::deque<Queued> queue_;
};

// Sets the radar settings window's factory (the plug-in object makes it in
// its slot on the first ShowRadarAlertWin).
void RegisterRadarAlertWindow();

}  // namespace autoorder
