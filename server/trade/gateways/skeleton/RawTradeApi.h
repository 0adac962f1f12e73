// The base of every broker adapter: IRawTradeApi with "not supported" (-1)
// for every request an adapter does not override, the hub's callback and
// trade data, the adapter's log channel, and the program folder helpers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "korvane/LogApi.h"
#include "korvane/PluginApi.h"
#include "korvane/RawTradeApi.h"

namespace gateway {

using korvane::IRawTradeApi;
using korvane::IRawTradeSpi;

// The folder of the server executable with a trailing '/'. A host may set it
// (the test host of an installation does); otherwise /proc/self/exe's.
std::string exe_dir();
void set_exe_dir(const std::string& folder);
// exe_dir joined with a relative path ('\' read as '/', one leading separator dropped).
std::string exe_path(const std::string& relative);
// The file name (without folder and extension) of the library holding address.
std::string module_name_of(const void* address);
// The program folder (trailing '/') of the installation whose plug-in holds
// address: <program>/plugins/<plug-in>/<plug-in>.so; empty when unknown.
// The address is one of the plug-in's own (a variable local to its entry
// object), so that it names that plug-in's file and no other's.
std::string program_dir_of_plugin(const void* address);

// The body of a gateway plug-in's OnPluginInit: keeps the loader in *kept (a
// variable of the plug-in's own, which also names its file), sets exe_dir
// to its installation, loads the broker's kit (`loadKit`, false with the
// reason: a line on stderr naming `what`), and with `askHub` asks the loader
// for NativeGateway once, to see that the hub is there. No exception leaves
// it; always 0.
int init_gateway_plugin(TModuleLoaderApi* loader, TModuleLoaderApi** kept, const char* plugin, const char* what,
                        const std::function<bool(std::string* error)>& loadKit, bool askHub);

// The body of a gateway plug-in's CreatePluginApi: the adapter `make`
// answers (null: none), initialised with the plug-in's loader and handed out
// as the raw trade interface; null when making it failed or threw (the hub
// then reports 953002).
template <class Make>
void* create_gateway_adapter(TModuleLoaderApi* loader, Make make) {
  try {
    auto* adapter = make();
    if (adapter == nullptr) return nullptr;
    adapter->Init(loader);
    return static_cast<IRawTradeApi*>(adapter);
  } catch (...) {
    return nullptr;
  }
}

// The body of a gateway plug-in's FreePluginApi: the adapter deleted, no
// exception leaving it.
void free_gateway_adapter(void* api);

class RawTradeApi : public IRawTradeApi {
 public:
  // pluginName names the log channel ("CtpV6Gateway"), version its last part.
  RawTradeApi(std::string pluginName, std::string version);
  ~RawTradeApi() override;
  RawTradeApi(const RawTradeApi&) = delete;
  RawTradeApi& operator=(const RawTradeApi&) = delete;

  int SetSpi(IRawTradeSpi* spi) override;
  korvane::TLogin* GetLogin() override { return &login_; }
  int Open(const korvane::TLogin*) override { return -1; }
  int Close(int) override { return -1; }
  int Reserved4() override { return -1; }
  int InsertOrder(korvane::TOrder*, std::uint32_t) override { return -1; }
  int ModifyOrder(const korvane::TOrderModify*) override { return -1; }
  int CancelOrder(std::uint32_t) override { return -1; }
  int MarkOrder(const korvane::TOrder*) override { return -1; }
  int SuspendOrder(std::uint32_t) override { return -1; }
  int ResumeOrder(std::uint32_t) override { return -1; }
  int InputOrder(const korvane::TOrder*) override { return -1; }
  int RemoveOrder(const korvane::TOrder*) override { return -1; }
  int InputMatch(const korvane::TMatch*) override { return -1; }
  int RemoveMatch(const korvane::TMatch*) override { return -1; }
  int InputExecute(const korvane::TOrder*) override { return -1; }
  int ChangePsw(const korvane::TLogin*) override { return -1; }
  int Reserved17() override { return -1; }
  int Reserved18() override { return -1; }
  int BankTransfer(const korvane::TBankTransferReq*) override { return -1; }
  int Reserved20() override { return -1; }
  int Reserved21() override { return -1; }
  int QryMoney(const korvane::TUserRequest*) override { return -1; }
  int QryHisOrder(const korvane::THisQry*) override { return -1; }
  int QryHisOrderProc(const korvane::TOrder*) override { return -1; }
  int QryHisMatch(const korvane::THisQry*) override { return -1; }
  int Reserved26() override { return -1; }
  int Reserved27() override { return -1; }
  int QryHisCash(const korvane::THisQry*) override { return -1; }
  int QryBill(const korvane::TBillQry*) override { return -1; }
  int QryUserProxy() override { return -1; }
  int Reserved31() override { return -1; }
  int QryBankTransfer(const korvane::THisQry*) override { return -1; }
  int QryBankBalance(const korvane::TBankBalanceReq*) override { return -1; }
  int Reserved34() override { return -1; }
  int QryDeepQuote(const void*) override { return -1; }
  int QryExchangeState() override { return -1; }
  int QryCfmmcToken(const korvane::TUserRequest*) override { return -1; }
  int QryOrderLinkInfo(const korvane::TOrderLinkQry*) override { return -1; }
  int QryCalcParam(const korvane::TCalcParamKey*) override { return -1; }
  int QryVerificationCode(const korvane::TVerifyCodeQry*) override { return -1; }
  int CheckVerificationCode(const korvane::TVerifyCodeCheck*) override { return -1; }
  int QryQRCode() override { return -1; }
  int QryFundInTransit(const char*) override { return -1; }
  int QryAccountCashSwap(const char*) override { return -1; }
  int AccountCashSwapTransfer(const void*) override { return -1; }
  int Request35(const void*) override { return -1; }
  int InsertExt1(korvane::TExt1Record*, std::uint32_t) override { return -1; }
  int CancelExt1(std::uint32_t) override { return -1; }
  int Request38(const void*) override { return -1; }
  int GetSystemInfo(korvane::TSystemInfo*) override { return -1; }
  int CertRequest(korvane::TCertRequest*) override { return -1; }
  int InsertExt2(korvane::TExt2Record*, std::uint32_t) override { return -1; }
  int ActionExt2(const korvane::TExt2Action*) override { return -1; }
  int Request44(const korvane::TRequest44*) override { return -1; }
  int Request45() override { return -1; }
  int QryOptionMargin(const korvane::TOptionMarginQry*) override { return -1; }
  int Request47() override { return -1; }
  int Request48(const void*) override { return -1; }
  int Request49() override { return -1; }
  // Fetches the hub's trade data and LogServer, opens the log channel.
  int Init(::TModuleLoaderApi* loader) override;

  // Writes the message at the error level when condition holds; returns condition.
  bool log_if(bool condition, const char* format, ...) __attribute__((format(printf, 3, 4)));
  // Writes the text at the information level.
  void log_text(const char* text);
  // Writes the text at the debug level (the adapters' debugger output).
  void log_debug(const char* text);

  IRawTradeSpi* spi() const { return spi_; }
  korvane::ITradeData* trade_data() const { return tradeData_; }
  const std::string& channel_name() const { return channelName_; }

 protected:
  // The login record's session state (Status, LoginOk) is written and read on
  // the hub's thread, the broker's callback thread, the query pool and the
  // timer: always through these, which access the two fields atomically (the
  // hub copies the record it is handed with the same accessors,
  // korvane/LoginRecordState.h).
  int login_status() const;
  void set_login_status(int status);
  char login_ok() const;
  void set_login_ok(char ok);
  // Whole-record copies in and out of login_, the session state atomically
  // (a plain copy of the record would race with those threads' reads).
  void store_login(const korvane::TLogin& from);
  void load_login(korvane::TLogin& to) const;

  // Aligned so that its packed Status field sits on a 4-byte boundary: the
  // hub reads the state of the record it is handed atomically only then.
  alignas(8) korvane::TLogin login_{};

 private:
  void write_log(int level, const char* text, size_t length);

  std::string pluginName_;
  std::string version_;
  std::string channelName_;
  IRawTradeSpi* spi_ = nullptr;
  korvane::ITradeData* tradeData_ = nullptr;
  ::ILogClient* logApi_ = nullptr;
  ::TLog* logChannel_ = nullptr;
};

}  // namespace gateway
