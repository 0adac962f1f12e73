// The data view: the hidden form every TradeViews table view reaches its
// server table through. It keeps the registry of live views and listeners,
// sends the table requests, collects the pages ClientLink delivers on its
// reader threads and hands them to the views on the UI thread, and carries
// orders sent from the views through the server's check and confirmation.
//
// Threads: the sinks run on ClientLink's reader threads inside its category
// lock. They only copy into the data view's own buffers under the registry
// lock and post a user message; every view call, every message box and every
// ClientLink call happens on the UI thread with no lock of ours held, so an
// open box never stalls ClientLink's readers.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Globals.h"
#include "View.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/TradeRequestRecords.h"
#include "korvane/VornLib.h"

namespace tradeviews {

// Data view user messages.
enum : unsigned int {
  kMsgTableCleared = 1128,  // the server emptied a view's table: ask again
  kMsgTableReset = 1130,
  kMsgLoginState = 1131,
  kMsgReportEvent = 1133,
  kMsgConfigList = 1142,
  kMsgPageArrived = 1145,
  kMsgRowsPushed = 1146,
  kMsgSkinChanged = 1147,
  kMsgQuoteResubscribe = 1149,
  kMsgConfigBlock0 = 1335,
  kMsgOrderAnswer = 1345,
};

// Bytes per row of a row kind; 0 for a kind without rows to copy.
std::uint32_t RowSizeOfKind(std::uint8_t kind);

class TDataView final : public VLForm, public korvane::ICommonUISpi {
 public:
  TDataView();
  ~TDataView() override;

  // ---- Registry (UI thread) ----
  void AddView(TView* view);
  void RemoveView(TView* view);
  void AttachView(int kind, korvane::ITradeView* listener);
  void DetachView(int kind, korvane::ITradeView* listener);
  bool IsRegistered(const TView* view) const;

  // ---- Table requests (UI thread; nothing is sent for an unknown name) ----
  void RequestTable(const char* table, bool reset);
  void QueryTable(const char* table, const void* filters105, std::uint32_t count);
  void SendTableKey(const korvane::TTableOpenReq& key);

  // ---- Deliveries (reader threads) ----
  // One answer frame; the page is posted (1145) once complete.
  void CopyRows(const char* table, std::int32_t first, std::uint32_t count, korvane::IDataContainer* rows,
                std::int32_t total);
  void CopyPushedRows(const char* table, std::uint32_t value, korvane::IDataContainer* rows);
  void UpdateSummary(const void* record73);
  void TableCleared(const char* table);
  // A reloaded configuration list, posted with 1142 and swapped in on the
  // UI thread before its listeners hear of it.
  void TakeConfigList(std::uint8_t type, ConfigList list);
  void TakeReportEvent(const void* record);

  // ---- Skin and style (UI thread) ----
  void ApplySkinToViews();
  void RestyleViews();
  // The data view's own message procedure (1147 from the frame events).
  void OnMessage(unsigned int msg, std::int64_t value, std::int64_t object);
  void DispatchToListeners(int kind, unsigned int msg, std::int64_t value, std::int64_t object);

  // ---- Orders ----
  // Sends a 357-byte request checked by the server (UI thread).
  void InsertOrder(const korvane::TOrderInsertReq& request, std::int32_t a, std::int32_t b, const void* extra72,
                   bool confirm);
  void OnOrderInsertEx(const void* record, std::uint32_t id, std::uint32_t kind, const char* text) override;
  void OnOrderExReply(std::uint32_t id);

  // The open popup frame (position menu, list-style window) or null.
  void* popup = nullptr;

  // Tests: the messages handled so far, by number.
  int HandledCount(unsigned int msg) const;
  // The ClientLink its answer sink is registered with (category 7).
  void BindLink(korvane::IClientLink* link);
  // Tests: forgets every view, listener and order and leaves its ClientLink.
  void ResetForTest();

 protected:
  void OnUserMsg(unsigned int id, std::uint64_t p1, std::uint64_t p2) override;

 private:
  struct Incoming {
    std::int32_t askedFirst = 0;
    std::uint32_t asked = 0;
    std::uint32_t filled = 0;
    std::int32_t total = 0;
    bool open = false;  // an answer is expected
    TViewPage page;
  };
  struct Reply {
    korvane::TOrderInsertExReq request{};
    std::uint32_t kind = 0;
    std::string text;  // UTF-8
  };

  TView* FindByNameLocked(const char* table) const;
  TView* FindBySerialLocked(std::uint64_t serial) const;
  void OnPageArrived(std::uint64_t serial);
  void OnRowsPushed(std::uint64_t serial);
  void OnConfigListPosted(int kind, std::uint8_t type);
  void OnQuoteResubscribe(std::uint64_t serial);
  void ShowOrderText(std::uint32_t kind, const std::string& utf8);

  mutable std::recursive_mutex registryLock_;  // guards everything down to incoming_
  std::map<std::uint8_t, std::vector<TView*>> kinds_;
  std::map<std::string, TView*> names_;
  std::map<std::uint64_t, TView*> serials_;
  std::map<int, std::vector<korvane::ITradeView*>> listeners_;
  TView* report_ = nullptr;
  std::map<std::uint64_t, Incoming> incoming_;
  std::map<std::uint8_t, ConfigList> pendingLists_;
  std::map<unsigned int, int> handled_;

  korvane::IClientLink* boundLink_ = nullptr;  // UI thread

  std::mutex orderLock_;  // guards replies_, pending_ and final_
  std::map<std::uint32_t, Reply> replies_;
  std::set<std::uint32_t> pending_;
  std::set<std::uint32_t> final_;  // re-sent, placing ids: their answers are only shown
};

// The data view, made on first use (UI thread); it registers its answer
// sink with ClientLink as category 7.
TDataView& GetDataView();
// True once the data view exists (the frame sink does not make it).
bool DataViewExists();

// The four ClientLink and MainShell sinks of the global block.
class TTradeDataSpi final : public korvane::ITradeViewsSpi {
 public:
  void OnTableClear(const char* table) override;
  void OnTableData(const char* table, std::int32_t first, std::uint32_t count, korvane::IDataContainer* rows,
                   std::int32_t total) override;
  void OnTableChanged(const char* table, std::uint32_t value, korvane::IDataContainer* rows) override;
  void OnTableNtf4140(const void* body) override;
  void OnTableNtf4146(const void* body) override;
};

class TConfigSpi final : public korvane::IConfigSpi {
 public:
  void OnConfigBlock(std::uint8_t type, const void* block) override;
  void OnConfigList(std::uint8_t type) override;
};

class TTradeLoginSpi final : public korvane::IClientTradeSpi {
 public:
  void OnLoginStateNotice(const korvane::TLoginInfo* login) override;
  void OnUserInfoUpdate() override;
  void OnTradeEvent(std::uint8_t kind, const void* record) override;
};

class TFrameEvent final : public korvane::IFrameEvent {
 public:
  int OnFrameEvent(int event, std::int64_t a, std::int64_t b) override;
};

struct DisplaySinks {
  TTradeDataSpi tradeData;
  TConfigSpi config;
  TTradeLoginSpi tradeLogin;
  TFrameEvent frameEvent;
};
DisplaySinks& GetDisplaySinks();

}  // namespace tradeviews
