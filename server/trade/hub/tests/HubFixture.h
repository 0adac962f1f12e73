// The hub in the test process with the shared fake gateway plug-ins loaded
// from a temporary installation (a fresh copy per test, so each test gets
// fresh adapters), a loader that hands them out, and a recording subscriber.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "HubSupport.h"
#include "FakeControl.h"
#include "Trade.h"

namespace korvane::hub::test {

inline constexpr int kWaitMs = 10000;

// The bytes of a record as the hex text the fake adapters' "raw" command takes.
inline std::string Hex(const void* data, std::size_t size) {
  std::string hex;
  for (std::size_t i = 0; i < size; ++i) hex += FormatText("%02x", static_cast<const std::uint8_t*>(data)[i]);
  return hex;
}

// Records every event; can hold the notification thread inside its first
// callback after Hold().
class Recorder : public ITradeSpi {
 public:
  struct Event {
    int code;
    int error;
    const void* record;
    std::string text;  // ErrorText of a login or order
  };
  void OnConnect(const TLogin* l) override { Add(2, 0, l, l->ErrorText); }
  void OnDisconnect(int reason, const TLogin* l) override { Add(3, reason, l, l->ErrorText); }
  void OnLogin(int error, const TLogin* l) override { Add(5, error, l, l->ErrorText); }
  void OnInitProgress(int error, int step, const TLogin* l) override { Add(8, step, l, ""); }
  void OnOrder(const TOrder* o) override { Add(28, o->ErrorCode, o, o->ErrorText); }
  void OnMatch(const TMatch* m) override { Add(29, 0, m, ""); }
  void OnEvent62(const void* r) override { Add(62, 0, r, ""); }
  void OnEvent63(const void* r) override { Add(63, 0, r, ""); }
  void OnPosition(const TPosition* p) override { Add(31, 0, p, ""); }
  void OnPositionSubTotal(const TPosition* p) override { Add(32, 0, p, ""); }
  void OnPositionTotal(const TPosition* p) override { Add(33, 0, p, ""); }
  void OnEvent48(const TPosition* p) override { Add(48, 0, p, ""); }
  void OnEvent71(const void* r) override { Add(71, 0, r, ""); }
  void OnEvent72(const void* r) override { Add(72, 0, r, ""); }
  void OnEvent91(const void* r) override { Add(91, 0, r, ""); }
  void OnEvent27(const void* r) override { Add(27, 0, r, ""); }
  void OnMoney(const TMoney* m) override { Add(35, 0, m, ""); }
  void OnBill(const TBillHead* b) override { Add(25, 0, b, ""); }
  void OnBankBalance(const TBankBalance* b) override { Add(14, 0, b, b != nullptr ? b->BankNo : ""); }
  void OnNotice(const TNotice* n) override { Add(36, n->TextLength, n, ""); }
  void OnOtherEvent(int code, const void* r) override { Add(code, 0, r, ""); }
  void OnQueryEnd(char code) override { Add(53, code, nullptr, ""); }
  void OnError(const TErrorInfo* e) override { Add(52, 0, e, ""); }
  void OnVerificationCode(const void* r) override { Add(65, 0, r, ""); }
  void OnQRCode(const void* r) override { Add(66, 0, r, ""); }
  void OnEvent67(const void* r) override { Add(67, 0, r, ""); }
  void OnEvent70(const void* r) override { Add(70, 0, r, ""); }
  void OnEvent85(const void* r) override { Add(85, 0, r, ""); }
  void OnEvent87(const void* r) override { Add(87, 0, r, ""); }
  void OnEvent88(const TEvent88Record* r) override { Add(88, 0, r, ""); }
  void OnEvent93(const void* r) override { Add(93, 0, r, ""); }

  // The next callback waits inside until Release(); `inside` runs there.
  void Hold(std::function<void(const Event&)> inside = {});
  // `watch` runs inside every later callback, after the event is recorded
  // (an empty function ends that).
  void Watch(std::function<void(const Event&)> watch);
  bool WaitHeld();
  void Release();
  bool WaitCount(int code, int count);
  int Count(int code);
  std::vector<Event> Events();

 private:
  void Add(int code, int error, const void* record, const char* text);
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Event> events_;
  bool hold_ = false, held_ = false, released_ = false;
  std::function<void(const Event&)> inside_;
  std::function<void(const Event&)> watch_;
};

// The shared SettingsStore fake, a fresh copy loaded into this process for
// each test and scripted over its control FIFO.
class SharedSettings {
 public:
  void Load(const std::string& root, TModuleLoaderApi* loader);
  void Unload();
  ISettingsStore* Api() const { return api_; }
  // Byte 45 of the trade-settings block: the diagnostic switch.
  void SetDiagnostics(bool on);
  // The limit record of one contract text (limits at bytes 101 and 109).
  void SetLimit(const std::string& contractText, std::uint32_t a, std::uint32_t b);

 private:
  ISettingsStore* api_ = nullptr;
  OnPluginFreeFn free_ = nullptr;
  std::unique_ptr<korvane::testing::FakePluginControl> control_;
};

// The log service: keeps every record written.
class FakeLog : public ILogClient {
 public:
  struct Entry {
    char tag;
    int level;
    std::string bytes;
  };
  TLog* OpenLog(const wchar_t*, bool, bool, bool) override { return reinterpret_cast<TLog*>(this); }
  void WriteLog(TLog*, char tag, int level, const char* data, int length) override {
    std::lock_guard<std::mutex> l(lock);
    entries.push_back({tag, level, std::string(data, static_cast<std::size_t>(length))});
  }
  std::vector<Entry> Entries() {
    std::lock_guard<std::mutex> l(lock);
    return entries;
  }
  std::mutex lock;
  std::vector<Entry> entries;
};

class HubTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the hub (after any config written into root + "/config").
  void MakeHub(HubTiming timing = HubTiming());
  void WriteParam(const std::string& text);
  // Opens user's session at 127.0.0.1:41205 through `gateway`; the client
  // form of the password (bytes shifted by 128).
  int OpenSession(const char* user = "u1", const char* gateway = "CtpTestGateway", char userType = 'p');
  std::string SignOf(const char* gateway = "CtpTestGateway");
  // An order of user u1 on the session OpenSession() opens.
  TOrderInsert NewOrder(char type, char offset, std::int32_t qty);
  std::string Cmd(const std::string& line, const char* gateway = "CtpTestGateway");
  std::string Trace(const char* gateway = "CtpTestGateway") { return Cmd("trace", gateway); }
  bool WaitTrace(const std::string& part, int count = 1, const char* gateway = "CtpTestGateway");
  static int Occurrences(const std::string& text, const std::string& part);
  // Logs the session in and makes it ready.
  void Ready(int adapter = 1, const char* gateway = "CtpTestGateway");

  struct Loader : TModuleLoaderApi {
    std::mutex lock;
    std::map<std::wstring, void*> apis;
    std::map<std::wstring, CreatePluginApiFn> makers;  // a new object per call
    std::map<std::wstring, FreePluginApiFn> freers;
    std::vector<std::wstring> asked;
    void* CreatePluginApi(const wchar_t* name, const wchar_t*) override;
    void FreePluginApi(const wchar_t* name, void* api) override;
  };
  struct Gateway {
    void* handle = nullptr;
    CreatePluginApiFn create = nullptr;
    FreePluginApiFn free = nullptr;
    const char* (*command)(const char*) = nullptr;
  };

  std::string root;
  Loader loader;
  std::map<std::string, Gateway> gateways;
  SharedSettings settings;
  FakeLog log;
  std::unique_ptr<Trade> trade;
  Recorder recorder;
};

}  // namespace korvane::hub::test
