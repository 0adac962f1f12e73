// MouseLogic: ClickTrader's hidden dispatcher form. Reader-thread callbacks
// post to it; panels and pages register their message sinks under a client
// id and reach each other, the command bus and the click-order window
// through it. It owns the click-order window and the account container.
#pragma once
#include <array>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BaseProc.h"
#include "korvane/VornLib.h"

namespace korvane {
class IBaseFrm;
class IClickTraderPanel;
struct TUserRecord;
struct TBatchGroupRow;
}  // namespace korvane

namespace clicktrader {

// User messages between ClickTrader's parts.
enum : int {
  kMsgUsersChanged = 1130,
  kMsgLoginChanged = 1131,
  kMsgGroupsChanged = 1132,
  kMsgThemeChanged = 1147,
  kMsgAccount = 1225,
  kMsgMultiAccount = 1236,
  kMsgShownForPlugin = 1241,
  kMsgApplyColours = 1243,
  kMsgDepthClick = 1325,
  kMsgContractSelected = 1327,
  kMsgSettingsValue = 1328,
  kMsgLotParam = 1330,
  kMsgPriceSeekParam = 1331,
  kMsgStoplossParam = 1332,
  kMsgOverpriceParam = 1333,
  kMsgBlock0Changed = 1335,
  kMsgOrderError = 1336,
  kMsgSettingsPage = 1339,
  kMsgDataReady = 1344,
  kMsgRightsChanged = 1347,
  kMsgOrderForPlugin = 1348,
  kMsgPanelForPlugin = 1349,
  kMsgComboContract = 1350,
  kMsgShuttingDown = 1351,
  kMsgPluginOrderReply = 1364,  // l: the id of an order another plug-in sent, answered
  kMsgDeliverNotices = 1365,    // the dispatcher's own: Notify's queued notices
  kMsgWindowHidden = 2024,
};

// Client ids.
enum : int {
  kClientOrderWindow = 0,
  kClientTitle = 1,
  kClientSettingsPage = 2,
  kClientGridOrder = 3,
  kClientGridTitle = 4,
  kClientSelfOrder = 5,
  kClientHorzOrder = 6,
  kClientFundSummary = 7,
};

// An account the order panels offer: a user, or a batch group traded through
// its default account. Created by the container and kept to process exit.
struct TAccountChoice {
  std::int32_t kind;                    // 1 user, 2 batch group
  const korvane::TUserRecord* user;     // ClientLink's current record
  const korvane::TBatchGroupRow* group;  // the container's copy (kind 2), null for kind 1
};

class TAccountContainer {
 public:
  // Re-reads users, logins, batch groups and rights from ClientLink (UI thread).
  void Refresh();
  // The accounts offered, in display order.
  std::vector<TAccountChoice*> Accounts() const { return accounts_; }
  std::vector<TAccountChoice*> Entries() const;
  void ResetForTest();

 private:
  // Kind 1 entries are keyed by user number and sign, kind 2 by group number:
  // ClientLink publishes a changed user or login record as a new copy.
  struct Entry {
    std::string key;
    std::unique_ptr<TAccountChoice> choice;
  };
  std::map<std::string, std::unique_ptr<korvane::TBatchGroupRow>> groups_;
  std::vector<Entry> entries_;
  std::vector<TAccountChoice*> accounts_;
};
TAccountContainer& GetMouseContainer();

// An order-parameter entry kept by the dispatcher.
struct OrderParam {
  int key;
  std::wstring text;
  std::int64_t value;
  int flag;
};

class MouseLogic : public VLForm {
 public:
  using Sink = korvane::kit::baseproc;

  MouseLogic();
  ~MouseLogic() override;

  // ids 3..6 append (the same sink twice is two registrations); others
  // replace. window and group: the command-bus receiver of ids 5 and 6.
  void RegisterClient(int id, Sink* sink, void* window = nullptr, int group = 0);
  void UnregisterClient(int id, Sink* sink);
  bool HasClient(int id) const;
  bool IsRegistered(int id, const Sink* sink) const;
  // Client 0's sink (its command-bus window), null when none.
  Sink* OrderWindowSink() const { return FirstSink(kClientOrderWindow); }
  // The first sink registered under an id, null when none.
  Sink* FirstSink(int id) const;

  // Deliveries, from a snapshot of the registrations taken under the lock.
  // Send and NotifyPanels call each sink that is still registered without
  // the lock held (a sink may register, unregister or run a modal box), its
  // registration held across the call: UnregisterClient on another thread
  // waits until the call has returned. Notify posts to the forms of the
  // sinks registered under the id; the sinks and their forms are looked at
  // on the UI thread only (a reader thread's notice is queued here and
  // handed on from the dispatcher's own message). Any thread.
  void SendToClients(int id, int msg, std::int64_t l);
  void Send(int id, int msg, std::int64_t w, std::int64_t l);
  void Notify(int id, int msg, std::int64_t w, std::int64_t l);
  void NotifyPanels(int msg, korvane::IBaseFrm* frame, std::int64_t l);
  void NotifyMainPanel(int value) { Send(kClientOrderWindow, kMsgSettingsValue, 0, value); }
  void PassToMainPanel(const TAccountChoice* choice) {
    Send(kClientOrderWindow, kMsgAccount, 0, reinterpret_cast<std::int64_t>(choice));
  }
  // Posts to the click-order window when it exists. Any thread.
  void PostToWindow(int msg, std::int64_t w, std::int64_t l);
  // The same with the lock held across the post, so the window cannot be
  // closed between being found and being posted to. Any thread.
  void PostToWindowHeld(int msg, std::int64_t w, std::int64_t l);

  // Price-seek pages of other plug-ins: a positive id per page.
  std::int64_t RegisterPriceSeekPage(Sink* page);
  void RemovePriceSeekPage(Sink* page);
  Sink* PriceSeekPage(std::int64_t id) const;

  bool AddOrderParam(const OrderParam& entry);
  void RemoveOrderParam(int key, const std::wstring& text);
  std::vector<OrderParam> OrderParams(int key) const;

  // name: UTF-8, read only (a copy is converted).
  bool AddSettingsPage(const char* name, VLCtrl* page);
  bool AddPanel(const char* gbkName, korvane::IClickTraderPanel* panel);
  void SyncPanelContract(const char* contract);
  std::map<std::string, VLCtrl*> PendingPages() const { return pendingPages_; }
  std::map<std::string, korvane::IClickTraderPanel*> PendingPanels() const { return pendingPanels_; }

  korvane::IBaseFrm* GetClickOrderWindow();
  korvane::IBaseFrm* ExistingOrderWindow() const;
  void PlaceClickOrderWindow(korvane::IBaseFrm* frame);
  // The showing rule of menus, hot key, tool bar and other plug-ins.
  void ShowClickOrderWindow();

  const korvane::TUserRecord* currentUser = nullptr;

  // Tests: forgets every registration and entry and destroys the window.
  void ResetForTest();

 protected:
  void OnUserMsg(unsigned int msg, std::uint64_t w, std::uint64_t l) override;

 private:
  struct Registration {
    Sink* sink;
    std::uint64_t serial;  // tells a registration from a later one of the same sink
    void* window;
    int group;
  };
  std::vector<Registration> Snapshot(int id) const;
  bool StillRegistered(int id, std::uint64_t serial) const;
  bool StillRegisteredLocked(int id, std::uint64_t serial) const;
  // A call to a registration's sink in progress, counted while the object
  // lives; false when the registration had already gone (nothing counted).
  class HeldCall;
  // Returns once no thread but this one is in a call to these registrations.
  void WaitForCalls(const std::vector<std::uint64_t>& serials);

  struct Notice {
    int id, msg;
    std::int64_t w, l;
  };
  // UI thread: Notify's posts to the forms of the sinks under the id.
  void DeliverNotice(const Notice& notice);
  const std::thread::id uiThread_;  // the dispatcher is made on the UI thread
  std::mutex noticeLock_;  // guards notices_
  std::vector<Notice> notices_;

  std::mutex callLock_;  // guards calls_; taken after lock_, never before it
  std::condition_variable callEnded_;
  std::multimap<std::uint64_t, std::thread::id> calls_;  // serial -> calling thread

  mutable std::recursive_mutex lock_;  // guards regs_, pages_, orderWindow_
  std::map<int, std::vector<Registration>> regs_;
  std::uint64_t nextSerial_ = 1;
  std::map<std::int64_t, Sink*> pages_;
  std::int64_t nextPageId_ = 1;
  korvane::IBaseFrm* orderWindow_ = nullptr;
  bool firstShowing_ = true;
  // UI thread only.
  std::map<int, std::vector<OrderParam>> orderParams_;
  std::map<std::string, VLCtrl*> pendingPages_;
  std::map<std::string, korvane::IClickTraderPanel*> pendingPanels_;
};
MouseLogic& GetMouseLogic();

// Sends 1236 (bMultiAccountList) and, when forced or that flag is 0, 1225.
void PassRecordToPanel(const TAccountChoice* choice, korvane::kit::baseproc* sink, bool force);
void SendShowLoginCommand();

}  // namespace clicktrader
