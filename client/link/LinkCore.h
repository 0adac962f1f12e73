// The services every part of ClientLink builds on: the data log, request
// framing and the pipe transport, the frame dispatch table, the nine
// callback categories, the access and quote readiness, and the small shared
// state (package record, current quote addresses, local settings, the
// server's spread configurations). One TLinkCore lives inside the data
// manager and owns the parts, the reference-data part among them.
#pragma once
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/ClientLinkApi.h>
#include <korvane/LoginDeskApi.h>
#include <korvane/VornApi.h>

#include "Callbacks.h"
#include "DataLog.h"
#include "Dispatch.h"
#include "LinkPart.h"
#include "LocalSettings.h"
#include "PipeTransport.h"

class ILangPack;

namespace clientlink {

using korvane::IAuthent;
class TRefDataLink;
class TServerWatch;

// The language service and LoginDesk, obtained in OnPluginInit (which may
// run before or after the link is built); null when not obtained.
struct TPluginServices {
  std::atomic<ILangPack*> lang{nullptr};
  std::atomic<IAuthent*> loginDesk{nullptr};
};
TPluginServices& ProcessPluginServices();

struct TLinkOptions {
  std::string clientFolder;  // folder of the host program, no trailing '/'
  TPluginServices* services = nullptr;  // null: the process-wide ones
  // A write to the management pipe that makes no progress for this long
  // treats the server as gone.
  int writeTimeoutMs = 10000;
};

// One access-data item requested after the access initialisation; each is
// marked done by the last frame of its answer.
enum class TAccessItem : int {
  Package, QuoteAddresses, Plates, PlateContracts, TradeAddresses, ConfigSwitches, Companies, Count
};

// One request frame; the header fields ClientLink writes.
struct TRequest {
  char kind = 'A';
  std::uint16_t id = 0;
  std::uint32_t pipe = 0;
  const void* body = nullptr;  // null with bodySize > 0 sends zeros
  std::uint32_t bodySize = 0;
  std::uint16_t recordSize = 0;
  std::uint16_t recordCount = 1;
  std::uint8_t more = 0;
  std::int32_t error = 0;
  std::uint32_t sequence = 0;  // 0: take the next request number
  int writePipe = -1;          // the pipe the write names; -1: `pipe`
};

class TLinkCore final : public IRecvNotify {
 public:
  explicit TLinkCore(const TLinkOptions& options);
  ~TLinkCore();
  TLinkCore(const TLinkCore&) = delete;
  TLinkCore& operator=(const TLinkCore&) = delete;

  // ---- identity and settings
  const std::string& ClientFolder() const { return clientFolder_; }
  std::uint32_t ClientProcessId() const { return clientPid_; }
  int Mode() const { return mode_; }
  // 0 Simplified Chinese, 1 Traditional Chinese, 2 English; set by Start.
  int LanguageMode() const { return languageMode_.load(); }
  std::uint16_t LanguageId() const { return languageId_.load(); }
  // " JAN" .. " DEC" for "01" .. "12" in English mode, else empty.
  std::string MonthName(const std::string& month) const;
  // Text n of ClientLink's language module; empty without the language service.
  std::wstring LangText(int number) const;
  TLocalSettings& LocalSettings() { return settings_; }

  // ---- data log (formatted outside the lock, appended under it)
  void Log(const char* text) { log_.Write(text); }
  void CloseDataLog() { log_.Close(); }
  void LogFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
  std::string DataLogPath() const { return log_.Path(); }

  // ---- requests
  std::uint32_t NextSequence() { return sequence_.fetch_add(1) + 1; }
  // Builds one frame and writes it; the write result (0, -1 .. -4), or -1
  // for a frame longer than the pipe allows. *sequenceOut gets the number.
  // Before Start has connected the management pipe there is nobody to send
  // to: plug-ins that ask that early (the views and hub pages a saved
  // workspace opens) have their frames kept, and every later frame behind
  // them, until ServiceHost accepts the client (0x0002 without error); they
  // are then written in order, sequence numbers unchanged, right after the
  // registrations. Such a request answers 0. A logout while frames wait for
  // the acceptance, or with no pipe at all, sends nothing and answers -1.
  int Send(const TRequest& request, std::uint32_t* sequenceOut = nullptr);
  // Frames kept for the acceptance and not yet written.
  std::size_t HeldRequestCount();
  // One frame of kind 'A' with a one-byte zero record; the reply pipe by id
  // range (below 0x1001: 0; to 0x2000: 3; to 0x2FFF: 1; to 0x4FFF: 5; to
  // 0x5FFF: 3; above: 5). Returns the write result.
  int SendSimpleRequest(std::uint16_t id);
  CPipeClient& Transport() { return *transport_; }

  // ---- dispatch and callbacks
  TDispatchTable& Dispatch() { return dispatch_; }
  TCallbackCategories& Callbacks() { return callbacks_; }
  // Calls fn(Spi*) on every subscriber of the category, holding its lock.
  template <class Spi, class Fn>
  void Notify(int category, Fn&& fn) {
    callbacks_.ForEach(category, [&](void* spi) { fn(static_cast<Spi*>(spi)); });
  }
  void NotifyEvent(std::uint8_t code);
  void NotifyState(std::uint8_t state);

  // ---- readiness (flags set and tested under one lock)
  // The last frame of the configuration switches (0x2062).
  void OnAccessDataComplete();
  // The last frame of the spread configurations (0x60A5).
  void OnQuoteDataComplete();
  // A quote stage 10 after the first: raises state 10 again, logging
  // "行情重连成功", when both sides are complete. True when raised.
  bool OnQuoteReconnected();
  bool IsAccessDataComplete();
  bool IsQuoteDataComplete();
  // Server gone (process ended, 0x0005, or a write stuck for the time-out):
  // closes the transport (later writes return -2), then OnEvent(18) to
  // category 0, once per link.
  void OnServerGone();

  // ---- access items and package record
  void SetAccessItemDone(TAccessItem item);
  bool IsAccessItemDone(TAccessItem item);
  // The 584-byte record: 563 bytes of package information, then the
  // installed version char[21].
  void StorePackageInfo(const void* record563);
  void GetPackageInfo(void* out584);
  std::string PackageCode();

  // ---- current quote server addresses (0x1004, 0x1008, 0x100A)
  void SetQuoteAddress(bool history, const korvane::TQuoteAddr& address);
  korvane::TQuoteAddr GetQuoteAddress(bool history);

  // ---- the server's spread configurations, keyed by TSpreadConfig::Key
  // Guarded by SpreadLock(), which the reference-data part also holds for
  // the spread definitions it derives from them.
  std::recursive_mutex& SpreadLock() { return spreadMutex_; }
  int SpreadConfigCount();
  int GetSpreadConfigs(const char* key, korvane::TSpreadConfig* out, int max, bool next);

  // ---- the current trade account: the user and sign of the last user
  // record received; both empty before the first. AccountLock() also guards
  // the per-login lists the login part keeps.
  struct TAccount {
    char user[21] = {};
    char sign[21] = {};
  };
  std::mutex& AccountLock() { return accountMutex_; }
  TAccount CurrentAccount();
  void SetCurrentAccount(const char* user, const char* sign);

  // ---- parts
  TRefDataLink& RefData() { return *refData_; }
  TLinkPart& Part(TPartKind kind) { return *parts_[int(kind)]; }

  // ---- slots served by the core (Parts of start-up and callbacks)
  int Start(bool accessInitOnly);
  int RequestAccessInit();
  void SendLogout();

  // IRecvNotify: the frame intake of every reply pipe.
  int OnRecvData(const std::uint8_t* data, std::uint32_t length, std::uint32_t pipe, int flag) override;
  void OnTransportStuck() override;

 private:
  void RegisterHandlers();
  void OnAccessRsp(const TFrame& frame);
  void OnServiceExit(const TFrame& frame);
  void OnRegisterPipeRsp(const TFrame& frame);
  void OnAccessInitRsp(const TFrame& frame);
  void OnSpreadConfigAddRsp(const TFrame& frame);
  void OnSpreadConfigDelRsp(const TFrame& frame);
  void OnSpreadConfigGetRsp(const TFrame& frame);
  void StoreSpreadConfigs(const TFrame& frame);
  void PushLoginDeskAccount();
  void RaiseReady();
  void StartWatch(std::uint32_t serverPid);
  void WatchServer();
  void DispatchFrame(const TFrame& frame);
  // Keeps a frame for the acceptance; false when the transport is released
  // (write it now). *result gets the answer for the caller otherwise.
  bool HoldUntilAccepted(std::uint16_t id, std::vector<std::uint8_t>& frame, std::uint32_t pipe, int* result);
  // Writes the kept frames in order, then lets every later frame through.
  void ReleaseHeldRequests();

  const std::string clientFolder_;
  TPluginServices& services_;
  const std::uint32_t clientPid_;
  TDataLog log_;
  TLocalSettings settings_;
  TCallbackCategories callbacks_;
  TDispatchTable dispatch_;
  std::unique_ptr<CPipeClient> transport_;
  std::atomic<std::uint32_t> sequence_{0};
  int mode_ = 0;
  std::atomic<int> languageMode_{0};
  std::atomic<std::uint16_t> languageId_{0};
  std::atomic<bool> english_{false};

  std::mutex stateMutex_;  // guards the flags, latches and records below
  bool accessComplete_ = false;
  bool quoteReady_ = false;
  bool registrationLatch_ = false;
  bool watchStarted_ = false;
  bool serverGone_ = false;
  bool accessItems_[int(TAccessItem::Count)] = {};
  std::uint8_t packageInfo_[584] = {};
  korvane::TQuoteAddr quoteAddress_[2] = {};  // real-time, history

  std::recursive_mutex spreadMutex_;  // guards spreadConfigs_
  std::map<std::string, korvane::TSpreadConfig> spreadConfigs_;

  std::mutex accountMutex_;  // guards account_ (and the login part's lists)
  TAccount account_;

  // Frames made before the acceptance. Once released_ is set (under the
  // lock, when the last kept frame has been written) frames go straight out.
  struct THeldFrame {
    std::vector<std::uint8_t> bytes;
    std::uint32_t pipe = 0;
  };
  std::mutex heldMutex_;  // guards the four below
  bool accepted_ = false;
  bool released_ = false;
  bool heldFullLogged_ = false;
  std::deque<THeldFrame> held_;

  std::unique_ptr<TServerWatch> watch_;
  std::unique_ptr<TRefDataLink> refData_;
  std::unique_ptr<TLinkPart> parts_[int(TPartKind::Count)];
};

}  // namespace clientlink
