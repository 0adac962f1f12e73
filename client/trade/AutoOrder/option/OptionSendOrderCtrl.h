// The option order panel docked in the main window's option workspace
// (panel type 7, zone "OptionSendOrder"): the strategy the option quote
// board sends (a type and up to 8 legs) as editable leg rows, optionally
// with the series' underlying as a last row, the orders of all rows sent
// for the chosen account (as often as the copies say, or as one exchange
// combination order), and the requests for quote the quote board asks for.
// Every change of the rows goes back to the quote board on the command bus.
//
// One panel per process. Controls belong to the UI thread. The option
// values arrive on ClientLink's reader thread: they are copied into a
// pending table under the rows lock and a user message takes them to the
// rows on the UI thread. The positions of the chosen account in the current
// series are kept under their own lock (OptionPositions.cpp): the reader
// thread merges them, other plug-ins read them through the plug-in's API.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CFCheckBoxCtrl.h"
#include "CFComboBoxCtrl.h"
#include "CFEditCtrl.h"
#include "CFStaticCtrl.h"
#include "OptionListInfo.h"
#include "WindowSlots.h"
#include "korvane/AutoOrderApi.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/OptionValueRecords.h"
#include "korvane/VornCtrl.h"
#include "korvane/VornLib.h"
#include "korvane/vorn/VCButton.h"

namespace autoorder {

inline constexpr unsigned kOptionValuesMsg = 2042;
// A strategy that arrived while the panel was sending its own.
inline constexpr unsigned kOptionStrategyMsg = 2043;
// The locked-stock record changed on the reader thread: the summary again.
inline constexpr unsigned kOptionLockMsg = 2044;
inline constexpr int kOptionMaxLegs = 8;
inline constexpr int kFreeStrategy = 16;

class OptionSendOrderCtrl : public VLCtrlZone,
                            public VCBaseCtrl,
                            public korvane::IClientTradeSpi,
                            public ComboBoxSpi,
                            public korvane::ICommonUISpi,
                            public korvane::ISwtTradeSpi,
                            public VCCallback,
                            public OptionRowHost,
                            public PanelRole {
 public:
  enum ListId { kAccountList = 1, kValidList = 2 };
  struct Leg {
    std::string contract;
    char direct = 'B';
  };

  // folder: the installation (its config/ holds the settings file); empty:
  // the host program's folder.
  explicit OptionSendOrderCtrl(int type, const std::string& folder = "");
  ~OptionSendOrderCtrl() override;
  // The one panel of the process, null while there is none.
  static OptionSendOrderCtrl* Instance();

  // PanelRole
  void ApplyTheme() override;
  VLCtrl* Ctrl() override { return static_cast<VCBaseCtrl*>(this); }
  VLCtrlZone* Zone() override { return this; }
  void FillUserList() override { RefillAccounts(); }
  bool IsShown() override { return IsShow() != 0; }
  void Hide() override { VCBaseCtrl::Hide(); }
  // The positions of the current series (any thread): their number, and
  // the records copied in contract order up to `capacity`.
  int GetLegCount() override;
  int GetLegs(korvane::TOptionLegPosition* out, int capacity) override;

  // VLCtrlZone
  void SetZoneSize(float width, float height) override;
  void OnZoneEvent(void*, int64_t, int64_t) override {}
  const wchar_t* GetZoneName() override { return L"OptionSendOrder"; }
  VLCtrl* GetCtrl() override { return static_cast<VCBaseCtrl*>(this); }

  // OptionRowHost
  int GetPriceType() override { return priceType_; }
  void SavePriceType(int type) override;
  void SetAllQty(const std::wstring& text) override;
  void SetAllOffsetIndex(int index) override;
  void SendSync() override;
  void UpdateSummary() override;

  // The account list again from ClientLink's logged-in users; false without
  // ClientLink.
  bool RefillAccounts();
  void SetLegs(int strategyType, const std::vector<Leg>& legs);
  void Rebuild();
  // The buttons' work.
  int SendOrders();
  void Reset();
  void Reverse();
  void ToggleTarget();
  void TickCombination(bool ticked);
  // A request for quote of the contract for the chosen account.
  void SendEnquiry(const char* contract);

  // Command-bus messages (OptionMessages.cpp).
  static void OnLinkMessage(void* senderWindow, void* receiverWindow, const char* sender, const char* command,
                            const char* text);
  void OnOptionOrder(const char* text);
  void OnOptionSeries(const char* text);
  void SendChangeUser();

  // ICommonUISpi: option and underlying values (reader thread).
  void OnCommonNtf6542(const void* option, const void* underlying) override;
  // ISwtTradeSpi: position totals, a query's answer or a push (reader
  // thread).
  void OnPosition(const void* records, std::uint16_t count, std::uint32_t sequence, bool last) override;
  // IClientTradeSpi: locked-stock records (reader thread).
  void OnTrade3196(const void* body, std::uint16_t count, std::uint32_t sequence, bool last) override;

  // The account's positions as a strategy for the quote board (at most 8
  // items; more ask first).
  void SendPositionSync();
  // The stock lock dialog of the underlying, and the lock ('Q') or unlock
  // ('R') order it asks for; the order's ClientLink result (-1 refused
  // here).
  void OpenStockLock();
  int SendStockLockOrder(int qty, bool lock);
  // Copies for the tests and the probe.
  std::map<std::string, korvane::TOptionLegPosition> Positions() const;
  korvane::TTrade3196Data LockRecord() const;

  // What the panel holds and shows, for its tests and the probe.
  struct Controls {
    VLCtrl* rowArea = nullptr;
    VCButton* reset = nullptr;
    VCButton* reverse = nullptr;
    VCButton* target = nullptr;
    VCButton* positionSync = nullptr;
    VCButton* stockLock = nullptr;
    CFCheckBoxCtrl* combination = nullptr;
    CFStaticCtrl* accountLabel = nullptr;
    CFComboBoxCtrl* account = nullptr;
    CFStaticCtrl* copiesLabel = nullptr;
    CFEditCtrl* copies = nullptr;
    CFComboBoxCtrl* valid = nullptr;
    VCButton* send = nullptr;
  };
  const Controls& Ui() const { return ui_; }
  // The legs' rows in order, then the target row.
  std::vector<OptionListInfo*> Rows() const;
  int StrategyType() const { return strategyType_; }
  int CombinationKind() const { return combinationKind_; }
  const std::string& Series() const { return series_; }
  const std::string& TargetCode() const { return targetCode_; }
  bool WithTarget() const { return withTarget_; }
  const std::wstring& CurrentUser() const { return currentUser_; }
  const std::wstring& SummaryText() const { return summaryText_; }
  double UnderlyingPrice() const { return underlyingPrice_; }
  double UnderlyingMargin() const { return underlyingMargin_; }
  std::uint32_t PositionQueryId() const { return positionQueryId_; }
  // The strategy text SendSync sends.
  std::string SyncText() const;
  // The values copied off the reader thread to the rows (the user
  // message's work).
  void ApplyPendingValues();

 protected:
  void MsgDraw(void* renderTarget) override;
  void OnBindOwnerForm() override;
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;
  // ComboBoxSpi: the account list.
  void OnSelChange(int id, int index) override;

 private:
  void Build();
  void LayoutBar();
  void OnButton(void* sender, unsigned short keys, int x, int y);
  void OnComboClick(void* sender, unsigned short keys, int x, int y);
  void OnCopiesWheel(void* sender, unsigned short keys, short delta);
  void OnAccountChange();
  void Command(const char* command, const std::string& text);
  void Notice(unsigned text);
  // The notice of a write ClientLink refused: title 76, no text.
  static void FailedSendNotice();
  void DestroyTarget();
  void DeriveSeries();
  void QueryPositions();
  bool ChosenAccount(korvane::TUserSign& out) const;
  // The map for the current series and chosen account: emptied, or only
  // its scope taken over (the reader thread compares with the copies).
  void ClearPositions();
  void ScopePositions();
  // The leg's quantity in the positions (long or short side), 0 without.
  int PositionQty(const std::string& contract, char direct) const;
  int RowCount() const { return int(legs_.size()) + (targetRow_ != nullptr ? 1 : 0); }
  void RequestValues();

  struct LegEntry {
    std::string contract;
    char direct = 'B';
    OptionListInfo* row = nullptr;
  };

  korvane::IClientLink* link_;
  int type_;
  std::string settingsPath_;
  Controls ui_;
  std::map<std::string, korvane::TUserSign> accounts_;
  std::vector<LegEntry> legs_;
  int legCount_ = 0;
  int cappedLegCount_ = 0;
  int strategyType_ = 0;
  int combinationKind_ = 0;
  bool withTarget_ = false;
  OptionListInfo* targetRow_ = nullptr;
  std::string targetCode_;
  std::string series_;
  std::wstring summaryText_;
  std::wstring currentUser_;
  int priceType_ = 1;
  std::uint32_t positionQueryId_ = 0;
  double underlyingMargin_ = 0, underlyingPrice_ = 0, underlyingValue3_ = 0;
  float width_ = 0, height_ = 0;

  // Guards legs_ and targetRow_ while they change, the pending values and
  // the form the reader thread posts to.
  mutable std::mutex rowsLock_;
  std::map<std::string, korvane::TOptionValueRecord> pendingValues_;
  std::unique_ptr<korvane::TUnderlyingValueRecord> pendingUnderlying_;
  VLForm* postForm_ = nullptr;
  bool posted_ = false;
  // UI thread: set while the panel's own strategy text is on the bus; a
  // strategy the quote board answers with then waits for the UI loop (the
  // row that sent may be the one it replaces).
  bool syncing_ = false;
  std::string deferredStrategy_;
  // The account's locked-stock record of targetCode_, under rowsLock_.
  korvane::TTrade3196Data lockRecord_{};
  std::string lockCode_;  // targetCode_ for the reader thread
  bool lockPosted_ = false;

  mutable std::mutex positionsLock_;
  std::map<std::string, korvane::TOptionLegPosition> positions_;
  // The series and account (code page 936) the map belongs to, written on
  // the UI thread under positionsLock_.
  std::string positionsSeries_;
  std::string positionsUser_;
  // UI thread: set while the panel's own PosSync text is on the bus.
  bool syncInProgress_ = false;
};

void RegisterOptionPanel();

}  // namespace autoorder
