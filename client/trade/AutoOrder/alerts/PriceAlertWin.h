// The price alert window: the trader's alerts (edited here, kept by
// PriceWatch) and the alert messages the server produced. It is the
// plug-in's one PriceAlertRole: the charts' price-line operations act on its
// alert list. Alerts change only when the server answers; the reader
// thread's callbacks update the list under its lock and queue the messages,
// and the UI thread redraws both grids from user messages in arrival order.
#pragma once
#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "BaseDlg.h"
#include "CFButton.h"
#include "CFCheckBoxCtrl.h"
#include "CFComboBoxCtrl.h"
#include "CFComboPopCode.h"
#include "CFEditCtrl.h"
#include "CFGridCtrl.h"
#include "CFStaticCtrl.h"
#include "ConfigBaseScrollCtrl.h"
#include "PriceAlertList.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/vorn/VCButton.h"

namespace autoorder {

enum : unsigned {
  kAlertMsgLinked = 1026,     // the quote frames' "PriceAlert" command: apply its contract
  kAlertMsgShowLinked = 1027, // shown again or re-linked: apply the stored contract
  kAlertMsgShow = 1028,       // a new alert message while hidden
  kAlertMsgChanged = 1029,    // the alert list changed: redraw it, tell the charts
  kAlertMsgQueued = 1030,     // messages or removals queued by the reader thread
  kAlertMsgFilled = 1031,     // a price edit filled on focus: its click has passed
};

// The eighteen condition edits in the order the save reads them.
enum class AlertField : int {
  kUpperPrice1, kLowerPrice1, kUpperPrice2, kLowerPrice2,
  kRiseRatio, kFallRatio, kLastVolume, kTotalVolume, kOpenIntAbove, kOpenIntBelow,
  kField110Above, kField110Below, kField19Above, kField19Below,
  kField17Above, kField17Below, kField20Above, kField18Above,
  kCount
};
inline constexpr int kAlertFieldCount = int(AlertField::kCount);

class PriceAlertWin : public BasePopDlg,
                      public CFComboPopCodeSpi,
                      public VLCtrlZone,
                      public IGridCtrlSpi,
                      public IEditCtrlSpi,
                      public korvane::IClientPriceAlertSpi,
                      public korvane::IClientEventSpi,
                      public ComboBoxSpi,
                      public ICFButtonSpi,
                      public VCCallback,
                      public PriceAlertRole {
 public:
  // folder: the installation (its config/ holds both settings files);
  // empty: the host program's folder.
  PriceAlertWin(VLForm* owner, const std::string& folder = "");
  ~PriceAlertWin() override;

  // PriceAlertRole
  VLForm* Form() override { return this; }
  void ApplyTheme() override;
  bool IsShown() override { return IsShow() != 0; }
  void Hide() override { HideDlg(); }
  void Post(unsigned id) override { PostUserMsg(id, 0, 0); }
  bool AddPriceAlert(const char* contractId, double price, double currentPrice, VLForm* owner) override;
  bool RemovePriceAlert(const char* contractId, double price) override;
  bool MovePriceAlert(const char* contractId, double oldPrice, double newPrice, double currentPrice,
                      VLForm* owner) override;
  int GetPriceAlert(const char* contractId, korvane::TPriceAlert* out) override;
  void ShowWin() override { ShowInMode(); }
  void ToggleLayout() override { ToggleSimpleWin(); }

  void Toggle();
  void ShowInMode();
  void ToggleSimpleWin();
  void SetContract(const std::string& contractId, const std::string& display);
  void ClearConditionEdits();
  void SaveAlert();
  void DeleteSelectedAlerts();
  void DeleteAllAlerts();
  void RemoveSelectedMessages();
  void RemoveAllMessages();
  void RefreshAlertList();
  void AddMessageRow(const std::wstring& key, const std::wstring& time, const std::wstring& text);
  void SaveSettings();
  void LoadRow(int row);
  void PlayAlertSound();
  void BrowseSound();
  void ApplyLinkedContract();
  // The quote frames' commands on the bus.
  void OnLinkCommand(const char* sender, const char* command, const char* text);

  // What the window shows and holds, for its owner's read-outs.
  struct Controls {
    CFComboPopCode* contract = nullptr;
    CFEditCtrl* edits[kAlertFieldCount] = {};
    CFStaticCtrl* percent[kAlertFieldCount] = {};  // null beside non-price edits
    CFCheckBoxCtrl* limitUp = nullptr;
    CFCheckBoxCtrl* limitDown = nullptr;
    CFCheckBoxCtrl* sound = nullptr;
    CFCheckBoxCtrl* colorRemark = nullptr;
    VCEdit* remark = nullptr;
    CFComboBoxCtrl* repeat = nullptr;
    CFEditCtrl* soundFile = nullptr;
    CFButton* play = nullptr;
    CFButton* browse = nullptr;
    VCButton* save = nullptr;
    VCButton* remove = nullptr;
    VCButton* removeAll = nullptr;
    VCButton* removeMessages = nullptr;
    VCButton* removeAllMessages = nullptr;
    CFGridCtrl* alerts = nullptr;
    CFGridCtrl* messages = nullptr;
    ConfigBaseScrollCtrl* scroll = nullptr;
    CFStaticCtrl* content = nullptr;
  };
  const Controls& Ui() const { return ui_; }
  const std::string& ContractId() const { return contractId_; }
  const std::string& DisplayText() const { return display_; }
  double ReferencePrice() const { return reference_; }
  double Tick() const { return tick_; }
  int Precision() const { return precision_; }
  bool SimpleMode() const { return simple_; }
  bool ColorRemark() const { return colorRemark_; }
  // The contract id of each alert-grid row, in row order.
  std::vector<std::string> RowContracts() const { return rowContracts_; }
  std::vector<TPriceAlertItem> Alerts() const { return list_.Snapshot(); }
  // The alert grid's columns in their order: (id, width).
  std::vector<std::pair<int, int>> Columns();
  std::string SettingsPath() const { return settingsPath_; }
  std::string SoundPath() const { return soundPath_; }

  // The window's own handlers, reached by its controls.
  void OnEditWheel(void* sender, unsigned short keys, short delta);
  void OnEditFocus(void* sender);
  void OnContentWheel(void* sender, unsigned short keys, short delta);
  void OnContractKillFocus(void* sender);
  void OnTextButton(void* sender, unsigned short keys, int x, int y);
  void OnCheckClick(void* sender, unsigned short keys, int x, int y);

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;

  // CFComboPopCodeSpi
  void OnCodeSelected(int controlId, std::wstring code) override;
  // VLCtrlZone
  void SetZoneSize(float, float) override {}
  void OnZoneEvent(void*, int64_t, int64_t) override {}
  const wchar_t* GetZoneName() override { return L"PriceAlert"; }
  VLCtrl* GetCtrl() override { return titleCtrl_; }
  // IGridCtrlSpi
  void OnGridClick(VLCtrl* grid, bool inHead, int row, int column, unsigned short keys) override;
  void OnGridDBClick(VLCtrl*, bool, int, int, unsigned short) override {}
  // IEditCtrlSpi
  void OnEditChange(void* sender, const wchar_t* text) override;
  // IClientPriceAlertSpi (reader thread)
  void OnAlertNtf5A21(const void* body) override;
  void OnPriceAlerts(const void* records, std::uint16_t count) override;
  void OnPriceAlertsDeleted(const void* records, std::uint16_t count) override;
  void OnAlertMessages(const void* records, std::uint16_t count) override;
  void OnAlertMessagesRemoved(const void* keys, std::uint16_t count) override;
  // IClientEventSpi (reader thread)
  void OnStateChange(std::uint8_t state) override;
  // ComboBoxSpi
  void OnSelChange(int id, int index) override;
  // ICFButtonSpi
  void OnButtonKeyDown(VLCtrl*, unsigned char&, unsigned int&) override {}
  void OnButtonClick(VLCtrl* sender, unsigned short keys, int x, int y) override;

 private:
  struct Queued {
    bool removal = false;
    bool maybeShow = false;
    std::vector<korvane::TAlertMessage> messages;  // keys only for a removal
  };

  void Build();
  void LoadColumnConfig();
  void LoadSettings();
  bool RoundPlacedPrice(const char* id, double& price, VLForm* owner, bool moving, bool& endFalse);
  int Ask(VLForm* owner, unsigned number, bool question);
  bool IsSpread(const std::string& id, bool edOnly);
  D3DCOLORVALUE MessageColour(const std::wstring& text) const;
  void RecolourMessages();
  void DrainQueue();
  int FieldOf(const void* edit) const;
  std::string RowContract(int row) const;
  std::vector<int> SelectedRows(CFGridCtrl* grid);

  korvane::IClientLink* link_;
  Controls ui_;
  CFStaticCtrl* panels_[6] = {};  // contract, the four groups, options
  CFStaticCtrl* labels_[33] = {};
  int labelCount_ = 0;
  std::string contractId_, display_;
  double reference_ = 0;
  double tick_ = 1.0;
  int precision_ = 2;
  std::atomic<bool> queried_{false};
  std::atomic<bool> received_{false};
  PriceAlertList list_;
  std::vector<std::string> rowContracts_;  // UI thread
  std::vector<std::pair<int, int>> columnList_;
  std::wstring linkedText_;
  std::string settingsPath_, soundPath_;
  bool simple_ = false;
  bool colorRemark_ = true;
  bool building_ = true;
  std::mutex queueLock_;
  std::deque<Queued> queue_;
  std::mutex referenceLock_;
};

// Sets the price alert window's factory (the plug-in's window set-up makes
// it in its slot).
void RegisterPriceAlertWindow();

}  // namespace autoorder
