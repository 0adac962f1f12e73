/*
 * Runs one trading account's session over the T2 SDK: it connects, signs in, steps through the
 * start-up queries and reports to the hub through spi(). Control moves in a loop: a link event or
 * an answer posts a numbered task, a pool thread runs it and sends the next request, and
 * OnReceivedBizMsg routes the reply to the handler that posts the one after. login_ and the
 * session texts are guarded by dataLock_, the connections, configs and AR sites by connLock_. Both
 * are plain mutexes, so callbacks, Close() and Snapshot() are called outside them. load_t2 has to
 * succeed before Open can do more than report an error.
 */
#include "UfxTrade.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <thread>

#include "GatewayErrorMap.h"
#include "korvane/LoginRecordState.h"
#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "ModuleLanguage.h"
#include "UfxHelpers.h"
#include "UfxRows.h"

namespace ufx {

using namespace rows;

namespace {

constexpr const char* kPluginName = "HundsunGateway";
// The three 9530xx codes are the adapter's own results from ConnectMain; they replace the SDK's
// code for failures it recognises.
constexpr int kErrGmParamsRefused = 953015;
constexpr int kErrCertificateExpired = 953016;
constexpr int kErrSecureLink = 953017;
// Create results that ConnectMain handles apart from the rest: -78 leads to the GM parameter
// retry, -74 to a closer look at the connection's last error.
constexpr int kSdkAsksGm = -78;
constexpr int kSdkSecureLink = -74;
// Used for connecting as well as for the speed test of each GM site, so a list of silent sites can
// hold ChooseGmArSite for up to five seconds per site.
constexpr int kConnectTimeoutMs = 5000;

}  // namespace

// One function table for the whole process, built on first use. The pointers stay null until
// load_t2 fills them, so callers test Ready() or the single pointer they need.
T2Library& t2() {
  static T2Library library;
  return library;
}

// The folder is joined to the file names as it stands, so it must end with a slash. Judge the
// outcome by the return value: when only the second library is missing, *error is filled although
// the result can still be true. The handles are not closed, because the stored function pointers
// must stay valid for as long as the process uses them.
bool load_t2(const std::string& folder, std::string* error) {
  T2Library& lib = t2();
  void* wrapper = dlopen((folder + "t2sdkWrapper.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (wrapper == nullptr) {
    *error = dlerror();
    return false;
  }
  lib.config = reinterpret_cast<NewWrapperConfigFn>(dlsym(wrapper, "NewWrapperConfig"));
  lib.connection = reinterpret_cast<NewWrapperConnectionFn>(dlsym(wrapper, "NewWrapperConnection"));
  lib.packer = reinterpret_cast<NewWrapperPackerFn>(dlsym(wrapper, "NewWrapperPacker"));
  lib.unpacker = reinterpret_cast<NewWrapperUnPackerFn>(dlsym(wrapper, "NewWrapperUnPacker"));
  lib.message = reinterpret_cast<NewWrapperBizMessageFn>(dlsym(wrapper, "NewWrapperBizMessage"));
  lib.gmParam = reinterpret_cast<NewWrapperYJGMParamFn>(dlsym(wrapper, "NewWrapperYJGMParam"));
  // This library is optional. Without it systemInfo, encrypt and detailError stay null, and the
  // requests that use them send an empty or default value instead.
  if (void* kit = dlopen((folder + "HsFutuSystemInfo.so").c_str(), RTLD_NOW | RTLD_LOCAL)) {
    lib.systemInfo = reinterpret_cast<HundsunGetSystemInfoFn>(dlsym(kit, "hundsun_getsysteminfo"));
    lib.encrypt = reinterpret_cast<HundsunEncryptFn>(dlsym(kit, "hundsun_encrypt"));
    lib.detailError = reinterpret_cast<HundsunGetDetailErrorFn>(dlsym(kit, "hundsun_getdetailerror"));
  } else {
    *error = dlerror();
  }
  if (!lib.Ready()) *error = "t2sdkWrapper.so lacks a factory";
  return lib.Ready();
}

// Runs on a pool thread. A true result means that the request was handed on, not that it was
// answered; the answer comes later through OnReceivedBizMsg.
bool UfxQryTask::Run() {
  if (target == nullptr) return false;
  // The case labels are the slots that SlotOf returns, not the kinds given to PostTask. The two
  // numberings must not be mixed when a query is added.
  switch (target->SlotOf(kind)) {
    case 0: return target->ReqArType() == 0;
    case 1: return target->ReopenAtArSite() == 0;
    case 2: return target->ReqSession() == 0;
    case 3: return target->ReqAppAuth() == 0;
    case 4: return target->ReqSystemInfo() == 0;
    case 5: return target->ReqClientLogin() == 0;
    // Reason 0 makes OnClose report the loss with error code 0 and an empty error text, where the
    // build leaves that report to OnClose.
    case 6: return target->CloseMainConnection(0) == 0;
    case 7: return target->ReqSettlementConfirm() == 0;
    case 8: return target->ReqClientInfo() == 0;
    case 9: return target->Req338331() == 0;
    case 10: return target->QryContracts() == 0;
    case 11: return target->QryComboContracts() == 0;
    case 12: return target->QryBankAccounts() == 0;
    case 13: return target->QryFeeRates(text) == 0;
    case 14: return target->QryMarginRates(text, flag) == 0;
    case 15: return target->QryFunds() == 0;
    case 16: return target->QryPositions(text) == 0;
    case 17: return target->QryPreSettlePrices(text) == 0;
    case 18: return target->QryOrders() == 0;
    case 19: return target->QryFills() == 0;
    case 20: return target->QryExercises() == 0;
    case 21: return target->QryQuotes() == 0;
    case 22: return target->QryOffsetApplies() == 0;
    case 23: return target->QryCombPositions() == 0;
    case 24: return target->QryCombOrders() == 0;
    default: return false;
  }
}

// The timer gets a pointer to this object, so nothing it calls may rely on a login yet; OnTimer
// returns early until the status is ready and the main connection exists.
UfxTrade::UfxTrade(const UfxBuild& build)
    : RawTradeApi(build.plugin, "9.5"),
      errorMapPath_(gateway::error_map_path(gateway::exe_dir(), "hundsungateway", gateway::module_language())),
      logDir_(gateway::exe_dir() + "config/log/HundsunGateway/"),
      build_(build),
      timer_(this, build.timerMs) {
  // SameSession compares OpenCount, so the current and the previous record start from the same
  // value.
  login_.OpenCount = 1;
  prevLogin_.OpenCount = 1;
  timer_.Start();  // parked until the login is ready; throws int 0 when it cannot start
}

void UfxTrade::StopThreadsAndLinks() {
  // The timer and the pool stop before anything they reach goes; then the
  // connections, whose link threads have ended when they are released.
  timer_.Shutdown();
  // Tasks hold a raw pointer to this object, so the pool has to be down before the members they
  // use are destroyed.
  pool_.Shutdown();
  CloseMainConnection(4);
  Connection ar;
  Config arConfig, mainConfig;
  {
    std::lock_guard<std::mutex> g(connLock_);
    ar.swap(arConn_);
    arConfig.swap(arConfig_);
    mainConfig.swap(mainConfig_);
  }
  if (ar) ar->Close();
  // Released by hand so that the connection goes before its config: locals are destroyed in
  // reverse order, which would otherwise drop arConfig first.
  ar.reset();
}

// The secrets are wiped last, when no pool task or timer tick can read them any more. prevLogin_
// is wiped whole because it is a full copy of a login record, passwords included.
UfxTrade::~UfxTrade() {
  StopThreadsAndLinks();
  std::lock_guard<std::mutex> g(dataLock_);
  gateway::wipe(login_.Password);
  gateway::wipe(login_.NewPassword);
  gateway::wipe(login_.OpenExtra);
  gateway::wipe(login_.AuthCode);
  gateway::wipe(prevLogin_);
  gateway::wipe(userToken_);
}

int UfxTrade::Init(::TModuleLoaderApi* loader) { return RawTradeApi::Init(loader); }

// Gives null when the factory is not loaded or refuses. The pointer is shared and the last copy to
// go calls Release, so a thread that copied it under connLock_ can go on using it after the member
// was swapped out.
UfxTrade::Connection UfxTrade::MakeConnection(CWrapperConfigInterface* config) {
  CWrapperConnectionInterface* c = t2().connection != nullptr ? t2().connection(config) : nullptr;
  if (c == nullptr) return nullptr;
  return Connection(c, [](CWrapperConnectionInterface* p) { p->Release(); });
}

UfxTrade::Config UfxTrade::MakeConfig() {
  CWrapperConfigInterface* c = t2().config != nullptr ? t2().config() : nullptr;
  if (c == nullptr) return nullptr;
  return Config(c, [](CWrapperConfigInterface* p) { p->Release(); });
}

// Copies the login record under dataLock_, so it must not be called by code that already holds
// that lock. The copy carries the scrambled passwords; callers that pass it to the hub wipe it
// afterwards.
korvane::TLogin UfxTrade::Snapshot() const {
  korvane::TLogin copy;
  std::lock_guard<std::mutex> g(dataLock_);
  load_login(copy);
  return copy;
}

// Moves the login answer's fields into the session state and tells whether this is the session
// seen last time. The caller holds dataLock_. With no unpacker the numbers become 0, while token,
// account and client id keep their earlier values, as they do when the row lacks them.
bool UfxTrade::TakeLoginFields(CWrapperUnPackerInterface* u) {
  const int date = u != nullptr ? u->GetInt("init_date") : 0;
  Copy(login_.TradeDate, date_int_to_text(date));
  initDate_ = date;
  Copy(login_.BrokerNo, std::to_string(u != nullptr ? u->GetInt("branch_no") : 0));
  if (Has(u, "user_token")) userToken_ = cut_gbk(Text(u, "user_token"), 511);
  if (Has(u, "fund_account")) Copy(login_.UserNo, cut_gbk(Text(u, "fund_account"), 20));
  if (Has(u, "client_id")) clientId_ = cut_gbk(Text(u, "client_id"), 17);
  login_.UserType = 'c';
  set_login_ok('Y');
  sessionNo_.store(u != nullptr ? u->GetInt("session_no") : 0);
  const bool same = SameSession(login_, prevLogin_);
  // The record is remembered only when it differs, after the fields compared above were filled
  // from the answer.
  if (!same) load_login(prevLogin_);
  return same;
}

// Decides whether the base caches survive a new login. The same account signing in again on the
// same trade date matches; on the next trade date TradeDate differs and the caches are rebuilt.
bool UfxTrade::SameSession(const korvane::TLogin& a, const korvane::TLogin& b) {
  return std::strcmp(a.UserNo, b.UserNo) == 0 && a.UserType == b.UserType && std::strcmp(a.Sign, b.Sign) == 0 &&
         std::strcmp(a.TradeDate, b.TradeDate) == 0 && a.OpenCount == b.OpenCount;
}

std::string UfxTrade::Station() const {
  std::lock_guard<std::mutex> g(dataLock_);
  return stationText_;
}

// An application id fixed by the build wins over the one in the login record.
std::string UfxTrade::AppIdText(const korvane::TLogin& l) const {
  return build_.appId != nullptr ? std::string(build_.appId) : std::string(gateway::field_text(l.AppId));
}

const ArSite UfxTrade::chosen_site() const {
  std::lock_guard<std::mutex> g(connLock_);
  return chosen_;
}

// Logs each name once, however often the call is repeated, and returns -1 to the caller. The map
// lookup creates the entry as false on first use, which is what lets the first call through.
int UfxTrade::NotBuilt(const char* what) {
  std::lock_guard<std::mutex> g(notBuiltLock_);
  if (!notBuilt_[what]) {
    notBuilt_[what] = true;
    log_if(true, "%s: not supported by this build", what);
  }
  return -1;
}

// ---- connection -----------------------------------------------------------

void UfxTrade::ReportLogin(int error) {
  korvane::TLogin copy = Snapshot();
  if (spi() != nullptr) spi()->OnLogin(this, &copy, error);
  gateway::wipe(copy);
}

// Starts a login and returns at once with 0; success and failure both reach the hub through
// OnLogin. Only a null record gives -1. Server type 'n' first asks an AR front for the list of
// sites, and OnClose of that link leads back here through ReopenAtArSite with type 't'. Other
// types connect to the given address directly.
int UfxTrade::Open(const korvane::TLogin* login) {
  if (login == nullptr) return -1;
  if (!t2().Ready()) {
    {
      std::lock_guard<std::mutex> g(dataLock_);
      store_login(*login);
      login_.ErrorCode = -1;
      Copy(login_.ErrorText, "T2 SDK not loaded");
    }
    ReportLogin(-1);
    return 0;
  }
  ArSite site;
  {
    std::lock_guard<std::mutex> g(dataLock_);
    if (build_.loginBytes > 0 && build_.loginBytes < sizeof(korvane::TLogin)) {
      // Only the record's head: what follows stays the adapter's own.
      korvane::TLogin merged, own;
      korvane::CopyLoginRecord(merged, *login);
      // The adapter's own record has to be read before store_login replaces it, or the kept tail
      // would be lost.
      load_login(own);
      std::memcpy(reinterpret_cast<char*>(&merged) + build_.loginBytes, reinterpret_cast<const char*>(&own) + build_.loginBytes,
                  sizeof merged - build_.loginBytes);
      store_login(merged);
      gateway::wipe(merged);
      gateway::wipe(own);
    } else {
      store_login(*login);
    }
    login_.ExtValue = 0;
    std::memset(login_.ExtText2, 0, sizeof login_.ExtText2);
    char way = 0;
    // An entry that gives no valid letter leaves the earlier entrust way in force.
    if (entrust_way_of(gateway::field_text(login_.SiteAuth), &way)) entrustWay_.store(way);
  }
  // Taken after the block above has closed, because Snapshot locks dataLock_ itself.
  const korvane::TLogin l = Snapshot();
  const std::string servers = gateway::format_text("%s:%d", gateway::field_text(l.Address).data(), l.Port);
  if (l.ServerType == 'n') {
    Connection ar;
    Config config;
    {
      std::lock_guard<std::mutex> g(connLock_);
      if (!arConfig_) arConfig_ = MakeConfig();
      config = arConfig_;
      ar.swap(arConn_);
    }
    // Closed outside connLock_, since OnClose takes that lock and the SDK calls it before Close
    // returns.
    if (ar) ar->Close();
    ar.reset();
    config->SetString("t2sdk", "servers", servers.c_str());
    config->SetString("safe", "safe_level", "none");
    Connection fresh = MakeConnection(config.get());
    {
      std::lock_guard<std::mutex> g(connLock_);
      arConn_ = fresh;
    }
    int rc = fresh->Create(this);
    // A failed create is reported as an error event and does not end the attempt; the result of
    // Connect below decides.
    if (rc != 0) SendErrorEvent(rc, fresh->GetErrorMsg(rc), 0);
    rc = fresh->Connect(kConnectTimeoutMs);
    if (rc == 0) return 0;
    const std::string text = fresh->GetErrorMsg(rc);
    // The AR connection that failed is closed and released (the main one,
    // if any, is not this login's AR path's to close).
    {
      std::lock_guard<std::mutex> g(connLock_);
      if (arConn_ == fresh) arConn_.reset();
    }
    fresh->Close();
    fresh.reset();
    {
      std::lock_guard<std::mutex> g(dataLock_);
      login_.ErrorCode = rc;
      Copy(login_.ErrorText, cut_gbk(LookupErrorText(rc, text), 200));
    }
    ReportLogin(rc);
    return 0;
  }
  {
    std::lock_guard<std::mutex> g(connLock_);
    if (!mainConfig_) mainConfig_ = MakeConfig();
    // The chosen site is copied here and used for the config and the create call alike, so a new
    // site list arriving meanwhile cannot mix two sites in one connection.
    site = chosen_;
  }
  Config config;
  {
    std::lock_guard<std::mutex> g(connLock_);
    config = mainConfig_;
  }
  config->SetString("t2sdk", "servers", servers.c_str());
  std::string password = gateway::unscramble(l.Password);
  // ConnectMain makes the same test to pick CreateForGm. Both must agree, or the connection would
  // be created in one mode with the settings of the other.
  if (build_.gm && site.IsGm()) {
    std::string pin = gateway::unscramble(l.OpenExtra);
    config->SetString("safe", "safe_level", site.safeLevel.c_str());
    config->SetString("safe", "version", site.sslVersion.c_str());
    config->SetString("safe", "sks_server", site.keyServer.c_str());
    config->SetString("safe", "sks_user", gateway::field_text(l.UserNo).data());
    config->SetString("safe", "sks_password", password.c_str());
    config->SetString("safe", "sks_pin", pin.c_str());
    config->SetString("safe", "check_server_cert", site.checkCert.c_str());
    config->SetString("safe", "error_log_file", (logDir_ + "error.log").c_str());
    config->SetString("safe", "geer_light_mode", "1");
    config->SetString("safe", "broker_id", gateway::field_text(l.CompanyNo).data());
    gateway::wipe(pin);
  } else {
    std::string station;
    {
      std::lock_guard<std::mutex> g(dataLock_);
      station = stationText_;
    }
    config->SetString("user", "fund_account", gateway::field_text(l.UserNo).data());
    config->SetString("user", "password", password.c_str());
    config->SetString("t2sdk", "logdir", logDir_.c_str());
    config->SetString("t2sdk", "lang", "2052");
    config->SetString("t2sdk", "send_queue_size", "512");
    config->SetString("safe", "safe_level", "none");
    config->SetString("t2sdk", "addipmac", "1");
    config->SetString("t2sdk", "machine_code", station.c_str());
  }
  gateway::wipe(password);
  // An earlier main connection goes before the new one is made. Reason 4 is the quiet one: in
  // builds where OnClose does the reporting, the hub hears of no disconnect when a login replaces
  // another.
  CloseMainConnection(4);
  int rc = ConnectMain(site);
  if (rc != 0) {
    {
      std::lock_guard<std::mutex> g(dataLock_);
      login_.ErrorCode = rc;
    }
    ReportLogin(rc);
    return 0;
  }
  Connection main;
  {
    std::lock_guard<std::mutex> g(connLock_);
    main = mainConn_;
  }
  // A result of 0 means that the link is up, not that the account is signed in. OnRegister carries
  // on from there with the session request.
  rc = main ? main->Connect(kConnectTimeoutMs) : -1;
  if (rc == 0) return 0;
  const std::string text = main ? main->GetErrorMsg(rc) : "";
  main.reset();
  ReleaseMain();
  {
    std::lock_guard<std::mutex> g(dataLock_);
    login_.ErrorCode = rc;
    Copy(login_.ErrorText, cut_gbk(LookupErrorText(rc, text), 200));
  }
  ReportLogin(rc);
  return 0;
}

// Makes and creates the main connection from mainConfig_ but does not connect it. On 0 the
// connection stays in mainConn_ for Open. On failure it is taken out of mainConn_ and closed, and
// the result is either one of the adapter's own codes or the SDK's.
int UfxTrade::ConnectMain(const ArSite& site) {
  Config config;
  {
    std::lock_guard<std::mutex> g(connLock_);
    config = mainConfig_;
  }
  Connection conn = MakeConnection(config.get());
  if (!conn) return -1;
  {
    std::lock_guard<std::mutex> g(connLock_);
    // Published before the create call so that events raised during it, and a close from another
    // thread, already find the connection.
    mainConn_ = conn;
  }
  const bool gm = build_.gm && site.IsGm();
  int rc = gm ? conn->CreateForGm(this) : conn->Create(this);
  if (rc == 0) return 0;
  // In such a build a failed create is only an error event, and 0 lets Open try to connect all the
  // same. The special cases below are not reached.
  if (build_.createFailureGoesOn) {
    SendErrorEvent(rc, conn->GetErrorMsg(rc), 0);
    return 0;
  }
  if (rc == kSdkAsksGm) {
    // The front asks for the GM parameters: one retry when the login allows
    // it; a retried create that asks again is refused like a login that does
    // not allow it.
    if (Snapshot().PswChange != 'A') {
      ReleaseMain();
      return kErrGmParamsRefused;
    }
    const int supplied = SupplyGmParams(conn.get());
    if (supplied == 0) {
      {
        std::lock_guard<std::mutex> g(dataLock_);
        // Uses up the permission: a later login with this record that is asked for the parameters
        // is refused until the caller sets 'A' again.
        login_.PswChange = 'N';
      }
      // The local copy is dropped first so that ReleaseMain closes and releases the old object
      // before a new one is made. The config is the same; the second create differs in using the
      // GM call.
      conn.reset();
      ReleaseMain();
      conn = MakeConnection(config.get());
      {
        std::lock_guard<std::mutex> g(connLock_);
        mainConn_ = conn;
      }
      rc = conn->CreateForGm(this);
      if (rc == kSdkAsksGm) {
        conn.reset();
        ReleaseMain();
        return kErrGmParamsRefused;
      }
      if (rc == 0) return 0;
    } else {
      // The old connection is kept here, because the code below still asks it for the error texts.
      rc = supplied;
    }
  }
  if (rc == kSdkSecureLink) {
    const int last = conn->GetLastError();
    // Other last errors under -74 fall through and are reported with the SDK's own code and text.
    if (last == -10013 || last == -10021) {
      conn.reset();
      ReleaseMain();
      return kErrSecureLink;
    }
  }
  char detail[1025] = {};
  int length = sizeof detail;
  conn->GetLastErrorText(rc, 0, detail, &length);
  // The words for "certificate" and "expire" must both occur in the detail text; one alone is
  // treated as an ordinary failure.
  if (std::strstr(detail, "证书") != nullptr && std::strstr(detail, "到期") != nullptr) {
    conn.reset();
    ReleaseMain();
    return kErrCertificateExpired;
  }
  std::string text = cut_gbk(LookupErrorText(rc, conn->GetErrorMsg(rc)), 200);
  text += ":";
  // Keeps the joined text within 200 bytes. A 30-byte message plus the colon makes 31, which
  // leaves 169 for the detail. A 200-byte message makes 201, so the detail gets 0, and the test
  // avoids an unsigned wrap of 200 - 201.
  text += cut_gbk(detail, text.size() < 200 ? 200 - text.size() : 0);
  {
    std::lock_guard<std::mutex> g(dataLock_);
    Copy(login_.ErrorText, text);
  }
  conn.reset();
  CloseMainConnection(4);
  return rc;
}

// Fills a parameter object from the login record and gives it to the connection. The key server is
// read from Address3, where ReopenAtArSite puts the chosen site's. A refusal is recorded in login_
// and its code returned; a missing factory gives -1.
int UfxTrade::SupplyGmParams(CWrapperConnectionInterface* connection) {
  if (t2().gmParam == nullptr) return -1;
  CWrapperYJGMParamInterface* p = t2().gmParam();
  const korvane::TLogin l = Snapshot();
  std::string password = gateway::unscramble(l.Password), pin = gateway::unscramble(l.OpenExtra);
  p->SetKeyServer(gateway::field_text(l.Address3).data());
  p->SetUser(gateway::field_text(l.UserNo).data());
  p->SetPassword(password.c_str());
  p->SetPin(pin.c_str());
  p->SetCompany(gateway::field_text(l.CompanyNo).data());
  gateway::wipe(password);
  gateway::wipe(pin);
  const int rc = connection->SetGmParam(p);
  if (rc != 0) {
    std::lock_guard<std::mutex> g(dataLock_);
    login_.ErrorCode = rc;
    Copy(login_.ErrorText, cut_gbk(connection->GetErrorMsg(rc), 200));
  }
  // The object came from the factory and is released here on success and refusal alike.
  p->Release();
  return rc;
}

// Takes the connection out under the lock and closes it outside, as OnClose needs connLock_. From
// the swap on, new requests find no main connection and are not sent. Calling it with none open
// does nothing.
void UfxTrade::ReleaseMain() {
  Connection main;
  {
    std::lock_guard<std::mutex> g(connLock_);
    main.swap(mainConn_);
  }
  if (main) main->Close();
}

int UfxTrade::Close(int reason) {
  // Runs before dataLock_ is taken: the disconnect report goes through Snapshot, which locks it.
  // In builds that report the disconnect themselves, the caller's reason is replaced by 1, the
  // by-user flag.
  const int rc = CloseMainConnection(build_.closeReportsDisconnect ? 1 : reason);
  // The next Open brings the passwords again.
  std::lock_guard<std::mutex> g(dataLock_);
  gateway::wipe(login_.Password);
  gateway::wipe(login_.NewPassword);
  return rc;
}

// Ends the main link in one of two ways, chosen by the build. Either this method reports the
// disconnect itself, or it leaves the reason for OnClose to report. In both, the login flag drops
// and the timer parks before the link goes, so no tick or new query starts on a closing session.
int UfxTrade::CloseMainConnection(int reason) {
  if (build_.closeReportsDisconnect) {
    // reason is the by-user flag: the loss is reported here once, unless the
    // connection's own close event has reported it already.
    const bool byUser = reason != 0;
    closingByUser_.store(byUser);
    set_login_ok('N');
    timer_.Park(true);
    ReleaseMain();
    // The exchange makes the report single: whichever of this method and OnClose clears connected_
    // first sends it, and the other finds false. A link that had not registered gives no report.
    if (connected_.exchange(false)) {
      korvane::TLogin copy = Snapshot();
      if (spi() != nullptr) spi()->OnDisconnect(this, &copy, byUser ? 1 : closeReason_.load());
      gateway::wipe(copy);
    }
    closingByUser_.store(false);
    return 0;
  }
  closingByUser_.store(true);
  // Reason and flag must be set before ReleaseMain, as OnClose reads both. With the flag unset it
  // would overwrite the reason with 2.
  closeReason_.store(reason);
  set_login_ok('N');
  timer_.Park(true);
  // No lock is held while the connection closes: its OnClose comes before
  // Close returns and reports the reason set here.
  ReleaseMain();
  closingByUser_.store(false);
  return 0;
}

int UfxTrade::CertRequest(korvane::TCertRequest* request) {
  if (request == nullptr) return -1;
  switch (request->Operation) {
    case 'P':
    case 'D':
    case 'R': return GmKeyAction(request);
    default: return -1;
  }
}

// Changes a pin or runs a key action over a separate, temporary connection, with the chosen site's
// SSL version and the credentials of the current login. It returns the SDK's code, which on
// failure is also written to the request with its text.
int UfxTrade::GmKeyAction(korvane::TCertRequest* request) {
  if (!t2().Ready() || t2().gmParam == nullptr) return -1;
  const ArSite site = chosen_site();
  Config config = MakeConfig();
  config->SetString("safe", "safe_level", "ssl");
  config->SetString("safe", "version", site.sslVersion.c_str());
  Connection conn = MakeConnection(config.get());
  CWrapperYJGMParamInterface* p = t2().gmParam();
  const korvane::TLogin l = Snapshot();
  std::string password = gateway::unscramble(l.Password), pin = gateway::unscramble(l.OpenExtra);
  p->SetKeyServer(gateway::field_text(l.Address3).data());
  p->SetUser(gateway::field_text(l.UserNo).data());
  p->SetPassword(password.c_str());
  p->SetPin(pin.c_str());
  gateway::wipe(password);
  gateway::wipe(pin);
  int rc;
  // One byte longer than the field, so a pin that fills it completely still ends in a zero.
  char newPin[sizeof request->NewPin + 1] = {};
  std::memcpy(newPin, request->NewPin, sizeof request->NewPin);
  switch (request->Operation) {
    case 'P': rc = conn->GmModifyPin(p, newPin); break;
    case 'D': rc = conn->GmKeyActionD(p); break;
    default: rc = conn->GmKeyActionR(p); break;
  }
  p->Release();
  if (rc != 0) {
    request->AnswerCode = rc;
    Copy(request->AnswerText, cut_gbk(conn->GetErrorMsg(rc), 200));
  } else if (request->Operation != 'R') {
    if (request->Operation == 'P') {
      std::lock_guard<std::mutex> g(dataLock_);
      // Stored in the same scrambled form that Open unscrambles, so the reconnect posted below
      // already uses the new pin.
      gateway::scramble(login_.OpenExtra, newPin);
    }
    // After 'P' or 'D' the session is opened afresh at the chosen site; 'R' leaves the running one
    // alone.
    ReleaseMain();
    PostTask(1, "", true);
  }
  explicit_bzero(newPin, sizeof newPin);
  return rc;
}

// Called when a link is registered. The AR link asks for the site list, the main link starts the
// sign-in with the session request. The connection is told apart by its pointer, so arConn_ must
// already hold it.
void UfxTrade::OnRegister(CWrapperConnectionInterface* connection) {
  bool ar;
  {
    std::lock_guard<std::mutex> g(connLock_);
    ar = arConn_ && arConn_.get() == connection;
  }
  if (ar) {
    if (Snapshot().ServerType == 'n') PostTask(0);
    return;
  }
  // Set before the task is posted, because later sign-in tasks are refused while connected_ is
  // false.
  connected_.store(true);
  loginFailed_.store(false);
  closeReason_.store(1);
  PostTask(2, "", true);
}

// Handles the end of a link, whether dropped or closed from here. The AR link is closed on purpose
// once a site is chosen, so its end is the signal to reopen there; without a site it is an error
// event.
void UfxTrade::OnClose(CWrapperConnectionInterface* connection) {
  bool ar;
  bool hasSite;
  {
    std::lock_guard<std::mutex> g(connLock_);
    ar = arConn_ && arConn_.get() == connection;
    hasSite = !chosen_.host.empty();
  }
  if (ar) {
    if (hasSite)
      PostTask(1, "", true);
    else
      SendErrorEvent(2, "", 3);
    return;
  }
  timer_.Park(true);
  set_login_ok('N');
  if (build_.closeReportsDisconnect) {
    const int reason = closingByUser_.load() ? 1 : 2;
    closeReason_.store(reason);
    if (!loginFailed_.load()) SendErrorEvent(reason, "", 3);
    if (connected_.exchange(false)) {
      korvane::TLogin copy = Snapshot();
      if (spi() != nullptr) spi()->OnDisconnect(this, &copy, reason);
      gateway::wipe(copy);
    }
    return;
  }
  // A close made by the adapter keeps the reason stored by CloseMainConnection; a dropped link
  // becomes 2. So after CloseMainConnection(4) nothing is reported, after reason 1 the hub gets 1,
  // and after a lost link 2.
  if (!closingByUser_.load()) closeReason_.store(2);
  const int reason = closeReason_.load();
  // The exchange stands first so that connected_ is cleared even when reason 4 suppresses the
  // report.
  if (connected_.exchange(false) && reason != 4) {
    {
      std::lock_guard<std::mutex> g(dataLock_);
      login_.ErrorCode = reason;
      Copy(login_.ErrorText, reason == 0 ? std::string() : cut_gbk(LookupErrorText(reason, ""), 200));
    }
    korvane::TLogin copy = Snapshot();
    if (spi() != nullptr) spi()->OnDisconnect(this, &copy, reason);
    gateway::wipe(copy);
  }
}

// ---- sending ---------------------------------------------------------------

int UfxTrade::SendOn(const Connection& connection, int function, const Fields& fields, int issueType) {
  if (!connection) return 0;
  CWrapperPackerInterface* p = t2().packer(2);
  p->BeginPack();
  for (const Field& f : fields)
    p->AddField(f.name.c_str(), f.type, f.width, f.scale >= 0 ? f.scale : f.type == 'F' ? 6 : 4);
  // The packer wants the column descriptions first and then the values in the same order, hence
  // two passes. Values arrive as text and are converted by type: "12" with type 'I' is packed as
  // the integer 12, and an empty 'C' as a zero character.
  for (const Field& f : fields) {
    if (f.type == 'F')
      p->AddDouble(std::strtod(f.value.c_str(), nullptr));
    else if (f.type == 'I')
      p->AddInt(std::atoi(f.value.c_str()));
    else if (f.type == 'C')
      p->AddChar(f.value.empty() ? '\0' : f.value[0]);
    else
      p->AddStr(f.value.c_str());
  }
  p->EndPack();
  CWrapperBizMessageInterface* m = t2().message();
  m->SetFunction(function);
  m->SetPacketType(0);
  // Subscriptions carry their fields as key info together with the topic, while ordinary requests
  // carry them as content. Topic 0 therefore means "no topic".
  if (issueType != 0) {
    m->SetIssueType(issueType);
    m->SetKeyInfo(p->GetPackBuf(), p->GetPackLen());
  } else {
    m->SetContent(p->GetPackBuf(), p->GetPackLen());
  }
  const int rc = connection->SendBizMsg(m, 1);
  // The message is released before the packer, whose buffer it was given.
  m->Release();
  p->Release();
  return rc;
}

int UfxTrade::SendBizRequest(int function, const Fields& fields, int issueType) {
  Connection main;
  {
    std::lock_guard<std::mutex> g(connLock_);
    main = mainConn_;
  }
  return SendOn(main, function, fields, issueType);
}

namespace {
// Wipes the secret values of a request once it is sent.
struct Secrets {
  Fields& fields;
  ~Secrets() {
    for (Field& f : fields)
      if (f.name.find("password") != std::string::npos || f.name.find("pin") != std::string::npos)
        gateway::wipe(f.value);
  }
};
}  // namespace

// Goes out on the AR connection, not the main one, and its answer arrives in OnArSitesRsp. The
// station text is sent only where the build asks for it.
int UfxTrade::ReqArType() {
  Connection ar;
  {
    std::lock_guard<std::mutex> g(connLock_);
    ar = arConn_;
  }
  Fields f = {{"op_entrust_way", 'C', 1, std::string(1, entrustWay_.load())},
              {"op_station", 'S', 255, build_.arStation ? Station() : std::string()},
              {"fund_account", 'S', 18, std::string(gateway::field_text(Snapshot().UserNo))},
              {"ar_type", 'C', 1, "0"}};
  const int rc = SendOn(ar, 338415, f, 0);
  return rc > 0 ? 0 : rc;
}

// Repeats the current login against the chosen site. Type 't' sends Open down the main path; left
// at 'n' it would ask the AR front for the list again. The result is 0 because Open reports its
// outcome through OnLogin.
int UfxTrade::ReopenAtArSite() {
  korvane::TLogin copy = Snapshot();
  const ArSite site = chosen_site();
  copy.ServerType = 't';
  Copy(copy.Address, site.host.substr(0, 39));
  copy.Port = static_cast<uint16_t>(site.port & 0xFFFF);
  Copy(copy.Address3, site.keyServer.substr(0, 39));
  Open(&copy);
  gateway::wipe(copy);
  return 0;
}

int UfxTrade::ReqSession() {
  const korvane::TLogin l = Snapshot();
  Fields f = {{"fund_account", 'S', 18, std::string(gateway::field_text(l.UserNo))},
              {"password", 'S', build_.passwordWidth, gateway::unscramble(l.Password)},
              {"password_type", 'C', 1, "2"}};
  Secrets s{f};
  const int rc = SendBizRequest(331480, f);
  return rc > 0 ? 0 : rc;
}

// Proves the application to the front by sending the session id encrypted with the login's
// AuthCode. If the function is missing or fails, the encrypted field goes out empty and the
// front's answer decides.
int UfxTrade::ReqAppAuth() {
  const korvane::TLogin l = Snapshot();
  std::string id;
  {
    std::lock_guard<std::mutex> g(dataLock_);
    id = sessionId_.substr(0, 63);
  }
  char encrypted[109] = {};
  int length = sizeof encrypted;
  std::string key(gateway::field_text(l.AuthCode));
  if (t2().encrypt == nullptr || t2().encrypt(id.c_str(), static_cast<int>(id.size()), encrypted, &length, key.c_str()) != 0)
    encrypted[0] = 0;
  gateway::wipe(key);
  Fields f = {{"fund_account", 'S', 18, std::string(gateway::field_text(l.UserNo))},
              {"app_id", 'S', 255, AppIdText(l)},
              {"session_id", 'S', 64, id},
              {"encrypted_session_id", 'S', 64, encrypted}};
  const int rc = SendBizRequest(331481, f);
  return rc > 0 ? 0 : rc;
}

int UfxTrade::ReqSystemInfo() {
  const korvane::TLogin l = Snapshot();
  char info[501] = {}, integrity[501] = {};
  int infoLength = 0, integrityLength = 0;
  int type = t2().systemInfo != nullptr ? t2().systemInfo(info, &infoLength, integrity, &integrityLength) : 0;
  if (type >= 1 && type <= 3 && t2().detailError != nullptr) {
    char detail[256];
    t2().detailError(detail, sizeof detail);
  }
  std::string id;
  {
    std::lock_guard<std::mutex> g(dataLock_);
    id = sessionId_.substr(0, 63);
  }
  Fields f = {{"session_id", 'S', 64, id},
              {"fund_account", 'S', 18, std::string(gateway::field_text(l.UserNo))},
              {"app_id", 'S', 255, AppIdText(l)},
              {"app_sys_info", 'S', 2000, info},
              {"app_sys_info_integrity", 'S', 2000, integrity},
              {"app_abnormal_type", 'C', 1, std::string(1, type >= 1 && type <= 3 ? static_cast<char>('0' + type) : '0')}};
  const int rc = SendBizRequest(331482, f);
  return rc > 0 ? 0 : rc;
}

int UfxTrade::ReqClientLogin() {
  const korvane::TLogin l = Snapshot();
  std::string station;
  Connection main;
  {
    std::lock_guard<std::mutex> g(connLock_);
    main = mainConn_;
  }
  {
    std::lock_guard<std::mutex> g(dataLock_);
    // The station is worked out once and then kept for later logins, since clientIp_ is no longer
    // empty. A fixed-station build leaves stationText_ as it was set elsewhere.
    if (clientIp_.empty() && !build_.fixedStation) {
      // The terminal the session was opened from, then the connection's own
      // local and hardware addresses.
      clientIp_ = cut_gbk(gateway::field_text(l.ClientIp), 20);
      clientMac_ = cut_gbk(gateway::field_text(l.ClientMac), 31);
      if (main) {
        std::string local = main->GetLocalAddress();
        if (!local.empty()) {
          const size_t colon = local.find(':');
          // An IPv6 address keeps the part before its first ':' only.
          clientIp_ = cut_gbk(local.substr(0, colon), 20);
        }
        const std::string hw = main->GetHardwareAddress();
        unsigned b[6];
        // The length is tested as well because %2x also accepts a single digit, so a shorter text
        // could still give six numbers. Twelve hex digits become six pairs joined by dashes;
        // otherwise the login record's value stays.
        if (hw.size() == 12 && std::sscanf(hw.c_str(), "%2x%2x%2x%2x%2x%2x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) == 6)
          clientMac_ = gateway::format_text("%02X-%02X-%02X-%02X-%02X-%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
      }
      stationText_ = cut_gbk(clientIp_ + ":" + clientMac_, 54);
    }
    station = stationText_;
  }
  Fields f = {{"op_entrust_way", 'C', 1, std::string(1, entrustWay_.load())},
              {"op_station", 'S', 255, station},
              {"input_content", 'C', 1, "1"},
              {"account_content", 'S', 30, std::string(gateway::field_text(l.UserNo))},
              {"content_type", 'S', 6, "0"},
              {"password", 'S', build_.passwordWidth, gateway::unscramble(l.Password)}};
  if (build_.loginOpBranch) f.insert(f.begin(), Field{"op_branch_no", 'I', 5, "0"});
  Secrets s{f};
  const int rc = SendBizRequest(331100, f);
  return rc > 0 ? 0 : rc;
}

// Sent once the start-up reaches ready. It reports the terminal with the station texts that
// ReqClientLogin prepared, so it has to come after that request. The send result is ignored and 0
// returned.
int UfxTrade::ReqTerminalInfo() {
  const korvane::TLogin l = Snapshot();
  std::string station, clientId, ip, mac;
  {
    std::lock_guard<std::mutex> g(dataLock_);
    station = stationText_;
    clientId = clientId_;
    ip = clientIp_;
    mac = clientMac_;
  }
  char host[256] = {};
  // One byte is held back so that the zero-filled buffer stays terminated even if the host name is
  // cut.
  gethostname(host, sizeof host - 1);
  std::string user;
  if (const passwd* pw = getpwuid(geteuid())) user = pw->pw_name;
  Fields f = {{"op_branch_no", 'I', 5, "0"},
              {"op_entrust_way", 'C', 1, std::string(1, entrustWay_.load())},
              {"op_station", 'S', 255, station},
              {"branch_no", 'I', 5, std::to_string(std::atoi(l.BrokerNo))},
              {"client_id", 'S', 18, clientId},
              {"fund_account", 'S', 18, std::string(gateway::field_text(l.UserNo))},
              {"password", 'S', build_.passwordWidth, gateway::unscramble(l.Password)},
              {"login_station", 'S', 255, gateway::format_text("%s:%d", gateway::field_text(l.Address).data(), l.Port)},
              {"client_type", 'C', 1, "0"},
              {"terminal_version", 'S', 255,
               build_.terminalVersion != nullptr ? std::string(build_.terminalVersion) : std::string(gateway::field_text(l.AppId))},
              {"client_os_type", 'S', 32, os_name_text()},
              {"client_comp_name", 'S', 32, cut_gbk(host, 31)},
              {"client_user_name", 'S', 32, cut_gbk(user, 31)},
              {"client_ip", 'S', 255, ip},
              {"client_mac", 'S', 32, mac},
              {"login_type", 'C', 1, "I"}};
  Secrets s{f};
  SendBizRequest(338401, f);
  return 0;
}

// Asks for one push topic. The topic goes into the fields and into the message itself, which makes
// SendOn pack the fields as key info. The text matters for two topics: 33105 takes an exchange
// from it, 33300 a contract code. Null counts as empty, and the result is 0 whatever the send
// returned.
int UfxTrade::Subscribe(int issueType, const char* text) {
  const korvane::TLogin l = Snapshot();
  std::string token, clientId;
  {
    std::lock_guard<std::mutex> g(dataLock_);
    token = userToken_;
    clientId = clientId_;
  }
  Fields f = {{"issue_type", 'I', 10, std::to_string(issueType)},
              {"fund_account", 'S', 18, std::string(gateway::field_text(l.UserNo))},
              {"password", 'S', 15, gateway::unscramble(l.Password)},
              {"user_token", 'S', 512, token},
              {"branch_no", 'I', 5, std::to_string(std::atoi(l.BrokerNo))},
              {"op_branch_no", 'I', 5, "0"},
              {"op_entrust_way", 'C', 1, std::string(1, entrustWay_.load())},
              {"op_station", 'S', 255, ""},
              {"client_id", 'S', 18, clientId}};
  const std::string t = text != nullptr ? text : "";
  if (issueType == 33101) {
    f.push_back({"position_str", 'S', 100, ""});
    f.push_back({"noreport_flag", 'C', 1, "1"});
  } else if (issueType == 33105) {
    f.push_back({"futu_exch_type", 'S', 4, t});
  } else if (issueType == 33300) {
    f.push_back({"futu_code", 'S', 30, t});
  }
  Secrets s{f};
  gateway::wipe(token);
  SendBizRequest(620001, f, issueType);
  return 0;
}

// Each topic is cancelled with its own set of identifying fields; topics not listed send the topic
// number alone. A topic added to Subscribe needs a look here as well.
int UfxTrade::Unsubscribe(int issueType, const char* text) {
  const korvane::TLogin l = Snapshot();
  const std::string branch = std::to_string(std::atoi(l.BrokerNo));
  const std::string user(gateway::field_text(l.UserNo));
  const std::string t = text != nullptr ? text : "";
  Fields f = {{"issue_type", 'I', 10, std::to_string(issueType)}};
  switch (issueType) {
    case 33101: case 33110: case 33113:
      f.push_back({"branch_no", 'I', 5, branch});
      f.push_back({"fund_account", 'S', 18, user});
      break;
    case 20101:
      f.push_back({"password", 'S', 15, gateway::unscramble(l.Password)});
      f.push_back({"branch_no", 'I', 5, branch});
      f.push_back({"fund_account", 'S', 18, user});
      break;
    case 33105:
      f.push_back({"fund_account", 'S', 18, user});
      f.push_back({"futu_exch_type", 'S', 4, t});
      break;
    case 33117: f.push_back({"fund_account", 'S', 18, user}); break;
    case 33300: f.push_back({"futu_code", 'S', 30, t}); break;
    default: break;
  }
  Secrets s{f};
  SendBizRequest(620002, f, issueType);
  return 0;
}

// ---- posting ---------------------------------------------------------------

bool UfxTrade::PostTask(int kind, const char* text, bool always) {
  if (!always) {
    bool hasMain;
    {
      std::lock_guard<std::mutex> g(connLock_);
      hasMain = static_cast<bool>(mainConn_);
    }
    // Kind 5 is let through before the login flag is set because it is the login request itself.
    // On a connected link that is not signed in, kind 5 is queued and kind 10 is refused.
    const bool open = hasMain && (login_ok() != 'N' || kind == 5) && connected_.load();
    if (!open && kind > 4) return false;
    // The hub can turn this query off with switch 0; without hub data it is queued.
    if (kind == 26 && trade_data() != nullptr && trade_data()->GetSwitch(0) == 0) return false;
  }
  UfxQryTask task;
  task.target = this;
  task.kind = kind;
  if (text != nullptr) Copy(task.text, cut_gbk(text, 80));
  task.flag = 'N';
  if (!pool_.AddTask(task)) {
    log_if(true, "task %d dropped: the pool has no worker", kind);
    return false;
  }
  return true;
}

// Performs one step of the start-up: posts the step's query, then stores the matching status and
// announces it to the hub. Steps 14 and 16 have no status and end after posting; step 8 has no
// query and marks the session ready. Returns 1 for an unknown step or when the hub does not know
// the login.
int UfxTrade::LoginStep(int step, int) {
  // Once ready, a repeated answer cannot run the start-up steps again.
  if (login_status() == korvane::kTipReady) return 0;
  int kind = -1, status = -1;
  switch (step) {
    case 0: kind = 8; status = 11; break;
    case 3: kind = 6; status = 7; break;
    case 1: kind = 10; status = 14; break;
    case 5: kind = 11; status = 15; break;
    case 6: kind = 14; status = 27; break;
    case 9: kind = 15; status = 28; break;
    case 10: kind = 12; status = 21; break;
    case 7: kind = 21; status = 19; break;
    case 14: kind = 23; break;
    case 16: kind = 22; break;
    case 15: kind = 19; status = 19; break;
    case 12: kind = 20; status = 20; break;
    case 13: kind = 13; status = 23; break;
    case 8: status = korvane::kTipReady; break;
    default: return 1;  // 2, 4, 11 and above 16
  }
  if (step == 7) {
    // From the subscription on, pushes wait in the caches until the day's
    // orders and fills are in.
    pushLive_.store(false);
    for (int issue : {33101, 33110, 33301, 33117, 33106, 33113}) {
      // Topic 33113 is subscribed only if the session request succeeded, which is when
      // OnSessionRsp sets lookThrough_.
      if (issue == 33113 && !lookThrough_.load()) continue;
      Subscribe(issue, "");
      // Spaces out the subscriptions; the calling thread is held for 500 to 600 ms in all, and the
      // query for this step is posted after that.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  if (kind >= 0) PostTask(kind);
  if (step == 16) PostTask(28);
  if (status < 0) return 0;
  const korvane::TLogin l = Snapshot();
  korvane::ITradeData* data = trade_data();
  korvane::TLogin* hub = data != nullptr ? data->GetLogin(l.UserNo, l.Sign) : nullptr;
  if (hub == nullptr) {
    log_if(true, "login info not exist, %s %s", l.UserNo, l.Sign);
    return 1;
  }
  {
    std::lock_guard<std::mutex> g(dataLock_);
    set_login_status(status);
    login_.ErrorCode = 0;
    login_.ErrorText[0] = 0;
  }
  // The hub's record has its own lock, taken after dataLock_ was released so that the two are not
  // nested.
  data->LockData();
  hub->Status = status;
  data->UnlockData();
  if (spi() != nullptr) spi()->OnInitProgress(this, hub, 0, status);
  if (status == korvane::kTipReady) {
    PostTask(7);
    PostTask(26);
    QryExchangeStatus();
    fundHoldOff_.store(0);
    // Woken after the ready status was stored, as OnTimer does nothing before it.
    // CloseMainConnection parks the timer again.
    timer_.Wake();
    QryRemarks();
    ReqTerminalInfo();
  }
  return 0;
}

// ---- answers ---------------------------------------------------------------

void UfxTrade::OnReceivedBizMsg(CWrapperConnectionInterface*, int handle, CWrapperBizMessageInterface* m) {
  if (m == nullptr) return;
  const int function = m->GetFunction();
  if (function == 620003) {
    OnPush(m);
    return;
  }
  int length = 0;
  const void* content = m->GetContent(&length);
  CWrapperUnPackerInterface* u = content != nullptr && length > 0 ? t2().unpacker(content, length) : nullptr;
  int error = m->GetErrorNo();
  const char* info = m->GetErrorInfo();
  std::string text = info != nullptr ? info : "";
  if (u != nullptr && build_.carriedErrorRule) {
    u->SetCurrentDatasetByIndex(0);
    u->First();
    // In these builds the row's error fields outrank the message header, but only where the row
    // has them. Otherwise the row is consulted just when the header shows 0 and the return code
    // still signals a failure.
    if (Has(u, "error_no")) error = u->GetInt("error_no");
    if (Has(u, "error_info")) text = Text(u, "error_info");
  } else if (error == 0 && m->GetReturnCode() != 0 && u != nullptr) {
    u->SetCurrentDatasetByIndex(0);
    u->First();
    error = u->GetInt("error_no");
    text = Text(u, "error_info");
  }
  text = answer_error_text(text);
  if (u != nullptr) {
    // Puts the cursor back on the first row of the first dataset, so handlers can read fields
    // without positioning it.
    u->SetCurrentDatasetByIndex(0);
    u->First();
  }
  // True means that the answer was handled there. The unpacker is released in this method on both
  // paths, so a handler must copy what it wants to keep.
  if (DispatchAnswer(function, handle, u, error, text)) {
    if (u != nullptr) u->Release();
    return;
  }
  switch (function) {
    case 331480: OnSessionRsp(u, error); break;
    case 331481: OnAppAuthRsp(error, text, true); break;
    case 331482: OnAppAuthRsp(error, text, false); break;
    case 331100: OnLoginRsp(u, error, text); break;
    case 331851: OnSettlementConfirmRsp(u, error, text); break;
    case 338415: OnArSitesRsp(u, error, text); break;
    case 620000: {
      // The front's heartbeat goes back as its answer at once.
      Connection main;
      {
        std::lock_guard<std::mutex> g(connLock_);
        main = mainConn_;
      }
      // A build whose heartbeat waits for the registration drops one before it.
      if (main && build_.heartbeatNeedsRegistration && !connected_.load()) main.reset();
      m->ChangeReq2AnsMessage();
      if (main) main->SendBizMsg(m, 1);
      break;
    }
    default: break;  // answers of the later requests, subscriptions, pushes
  }
  if (u != nullptr) u->Release();
}

// Chooses between two sign-in routes. With a session id the route is application check, system
// information, then login; on an error or an empty id it goes straight to the login, and
// lookThrough_ stays off for the rest of the start-up.
void UfxTrade::OnSessionRsp(CWrapperUnPackerInterface* u, int error) {
  const std::string id = Text(u, "session_id");
  if (error != 0 || id.empty()) {
    lookThrough_.store(false);
    bool hasMain;
    {
      std::lock_guard<std::mutex> g(connLock_);
      hasMain = static_cast<bool>(mainConn_);
    }
    if (hasMain && connected_.load()) PostTask(5);
    return;
  }
  {
    std::lock_guard<std::mutex> g(dataLock_);
    sessionId_ = id;
  }
  lookThrough_.store(true);
  PostTask(3, "", true);
}

// Serves two answers in a row: after 331481 it posts the system information request, after 331482
// the login. An error in either ends the sign-in with a report to the hub, and the link is left
// open.
void UfxTrade::OnAppAuthRsp(int error, const std::string& text, bool registration) {
  if (error != 0) {
    {
      std::lock_guard<std::mutex> g(dataLock_);
      login_.ErrorCode = error;
      Copy(login_.ErrorText, cut_gbk(LookupErrorText(error, text), 200));
    }
    ReportLogin(error);
    return;
  }
  if (registration) {
    PostTask(4, "", true);
    return;
  }
  bool hasMain;
  {
    std::lock_guard<std::mutex> g(connLock_);
    hasMain = static_cast<bool>(mainConn_);
  }
  if (hasMain && connected_.load()) PostTask(5);
}

void UfxTrade::OnLoginRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  // OnClose reads this flag to avoid a second error event when the front drops the link after a
  // refused login.
  loginFailed_.store(error != 0);
  if (error != 0) {
    {
      std::lock_guard<std::mutex> g(dataLock_);
      login_.ErrorCode = error;
      login_.UserType = 'c';
      set_login_ok('N');
      Copy(login_.ErrorText, cut_gbk(LookupErrorText(error, text), 200));
    }
    ReportLogin(error);
    return;
  }
  char risk = 0, tab = 0;
  bool sameSession = false;
  {
    // TakeLoginFields relies on this lock. It also sets the login flag to 'Y', without which
    // PostTask would refuse the queries posted further down.
    std::lock_guard<std::mutex> g(dataLock_);
    // The same session as before keeps the base caches.
    sameSession = TakeLoginFields(u);
    const std::string r = Text(u, "password_risk_tips");
    risk = r.empty() ? 0 : r[0];
    const std::string t = Text(u, "tabconfirm_flag");
    tab = t.empty() ? 0 : t[0];
  }
  // Emptied before the first query is posted, so that no fresh answer is thrown away with the old
  // data.
  ResetTradeCaches();
  {
    std::lock_guard<std::mutex> g(combLock_);
    combPositions_.clear();
  }
  if (!sameSession) ResetBaseCaches();
  if (risk == '1' || risk == '2') SendPasswordRiskNotice(risk);
  // A tabconfirm_flag of "1" starts with step 0, and OnSettlementConfirmRsp then goes on with step
  // 3. Any other value starts at step 3 directly.
  LoginStep(tab == '1' ? 0 : 3, 0);
  // The previous day's settle prices (for short options' margins) come
  // before the position details: the pool sends in posting order.
  PostTask(18);
  {
    std::lock_guard<std::mutex> g(dataLock_);
    login_.ErrorCode = 0;
    Copy(login_.ErrorText, cut_gbk(text, 200));
  }
  ReportLogin(0);
}

void UfxTrade::SendPasswordRiskNotice(char risk) {
  const std::string text = risk == '1' ? " 密码为初始密码,请及时修改" : " 密码长时间未修改,请及时修改";
  // The notice is a header with its text directly behind it, in one zero-filled block. The extra
  // byte ends the text; TextLength does not count it. The block is gone when this method returns,
  // so the notice is valid during the callback only.
  std::vector<uint8_t> buffer(sizeof(korvane::TNotice) + text.size() + 1, 0);
  auto* n = reinterpret_cast<korvane::TNotice*>(buffer.data());
  const korvane::TLogin l = Snapshot();
  Copy(n->Sign, gateway::field_text(l.Sign));
  n->Seq = ++noticeSeq_;
  Copy(n->UserNo, gateway::field_text(l.UserNo));
  n->Kind[0] = 'T';
  n->Kind[1] = 'U';
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  Copy(n->SendTime, stamp);
  Copy(n->Title, "密码风险提示");
  n->TextLength = static_cast<int32_t>(text.size());
  std::memcpy(buffer.data() + sizeof(korvane::TNotice), text.data(), text.size());
  if (spi() != nullptr) spi()->OnNotice(this, n, 0, 'Y');
}

// A failed confirmation is reported as an error event but does not stop the start-up: step 3
// follows either way.
void UfxTrade::OnSettlementConfirmRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) SendErrorEvent(error, text, 5);
  if (u != nullptr && Text(u, "bill_flag") != "1") log_text(text.c_str());
  LoginStep(3, 0);
}

// Sorts the received sites into GM and plain, picks one and closes the AR link, which sets off the
// reopen. An error answer or an empty result leaves the link open.
void UfxTrade::OnArSitesRsp(CWrapperUnPackerInterface* u, int error, const std::string& text) {
  if (error != 0) {
    SendErrorEvent(error, text, 5);
    return;
  }
  {
    std::lock_guard<std::mutex> g(connLock_);
    plainSites_.clear();
    for (int d = 0; u != nullptr && d < u->GetDatasetCount(); ++d) {
      u->SetCurrentDatasetByIndex(d);
      for (u->First(); !u->IsEOF(); u->Next()) {
        ArSite s;
        const std::string type = Text(u, "ar_type");
        s.arType = type.empty() ? 0 : type[0];
        s.safeLevel = cut_gbk(Text(u, "safe_level"), 5);
        s.commPassword = cut_gbk(Text(u, "comm_pwd"), 63);
        s.certFile = cut_gbk(Text(u, "cert_file"), 127);
        s.certPassword = cut_gbk(Text(u, "cert_pwd"), 127);
        s.sslVersion = cut_gbk(Text(u, "ssl_version"), 17);
        s.name = cut_gbk(Text(u, "ar_name"), 63);
        s.address = cut_gbk(Text(u, "ar_server"), 31);
        s.keyServer = cut_gbk(Text(u, "sks_server"), 128);
        s.checkCert = cut_gbk(Text(u, "check_server_cert"), 1);
        std::string host;
        // A row without a usable host and port is skipped. Sites are keyed by name, so of two rows
        // with the same name in one group the later one stays.
        if (!split_host_port(s.address, &host, &s.port)) continue;
        s.host = cut_gbk(host, 31);
        (s.IsGm() ? gmSites_ : plainSites_)[s.name] = s;
      }
    }
  }
  // GM sites are tried first, plain ones only if no GM site answered. If neither gives a result,
  // the first name in sort order is taken, plain before GM, without having been reached.
  if (!ChooseGmArSite() && !ProbeArSites()) {
    std::lock_guard<std::mutex> g(connLock_);
    if (!plainSites_.empty())
      chosen_ = plainSites_.begin()->second;
    else if (!gmSites_.empty())
      chosen_ = gmSites_.begin()->second;
    else
      return;  // no site at all: the AR connection stays open
  }
  Connection ar;
  {
    std::lock_guard<std::mutex> g(connLock_);
    // The pointer is copied, not swapped out: arConn_ must still hold it so that OnClose
    // recognises the AR link and posts the reopen.
    ar = arConn_;
  }
  if (ar) ar->Close();
}

// Runs the SDK's speed test on each GM site and keeps the highest score; on a tie the earlier name
// stays. It returns whether a site answered. The tests use a copy of the list, so connLock_ is
// free during the waits.
bool UfxTrade::ChooseGmArSite() {
  std::map<std::string, ArSite> sites;
  {
    std::lock_guard<std::mutex> g(connLock_);
    chosen_ = ArSite{};
    sites = gmSites_;
  }
  bool answered = false;
  int best = 0;
  ArSite chosen;
  for (const auto& [name, s] : sites) {
    Config config = MakeConfig();
    config->SetString("safe", "safe_level", s.safeLevel.c_str());
    config->SetString("safe", "version", s.sslVersion.c_str());
    Connection conn = MakeConnection(config.get());
    std::string host;
    int port = 0;
    if (!split_host_port(s.address, &host, &port)) continue;
    int ms = 0, score = 0;
    if (conn->SpeedTest(host.c_str(), port, kConnectTimeoutMs, &ms, &score) != 0) continue;
    answered = true;
    if (score > best) {
      best = score;
      chosen = s;
    }
  }
  std::lock_guard<std::mutex> g(connLock_);
  chosen_ = chosen;
  return answered;
}

// Times a plain TCP connect to the plain sites and keeps the fastest one under 1000 ms. False
// means that none qualified and chosen_ is empty.
bool UfxTrade::ProbeArSites() {
  std::map<std::string, ArSite> sites;
  {
    std::lock_guard<std::mutex> g(connLock_);
    chosen_ = ArSite{};
    sites = plainSites_;
  }
  std::mt19937 random(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::multimap<unsigned, ArSite> order;
  // Random keys shuffle the sites, so that clients do not all try them in the same order. A
  // multimap is used because two draws can be equal.
  for (const auto& [name, s] : sites) order.emplace(random(), s);
  long best = 1000;
  ArSite chosen;
  for (const auto& [key, s] : order) {
    const bool v6 = !build_.ipv4Probe && s.host.find(':') != std::string::npos;
    int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    sockaddr_storage a{};
    socklen_t len = 0;
    bool ok;
    if (v6) {
      auto* a6 = reinterpret_cast<sockaddr_in6*>(&a);
      a6->sin6_family = AF_INET6;
      a6->sin6_port = htons(static_cast<uint16_t>(s.port & 0xFFFF));
      ok = inet_pton(AF_INET6, s.host.c_str(), &a6->sin6_addr) == 1;
      len = sizeof *a6;
    } else {
      auto* a4 = reinterpret_cast<sockaddr_in*>(&a);
      a4->sin_family = AF_INET;
      a4->sin_port = htons(static_cast<uint16_t>(s.port & 0xFFFF));
      ok = inet_pton(AF_INET, s.host.c_str(), &a4->sin_addr) == 1;
      // A host that is not a numeric address is looked up by name, except in IPv4-probe builds,
      // where it counts as failed. The lookup ends before the clock starts and does not weigh on
      // the site's time.
      if (!ok && !build_.ipv4Probe) {
        addrinfo hints{}, *res = nullptr;
        hints.ai_family = AF_INET;
        if (getaddrinfo(s.host.c_str(), nullptr, &hints, &res) == 0 && res != nullptr) {
          a4->sin_addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
          ok = true;
        }
        if (res != nullptr) freeaddrinfo(res);
      }
      len = sizeof *a4;
    }
    const auto start = std::chrono::steady_clock::now();
    bool writable = false;
    if (ok && (::connect(fd, reinterpret_cast<sockaddr*>(&a), len) == 0 || errno == EINPROGRESS)) {
      pollfd p{fd, POLLOUT, 0};
      int soError = 0;
      socklen_t soLen = sizeof soError;
      // A refused connect also makes the socket writable, so the socket's error must be read to
      // tell success from failure. A site that stays silent costs one second.
      writable = ::poll(&p, 1, 1000) == 1 && (p.revents & POLLOUT) &&
                 getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &soLen) == 0 && soError == 0;
    }
    ::close(fd);
    if (!writable) {
      log_text(gateway::format_text("测试AR站点(%s:%d 连接失败)", s.host.c_str(), s.port).c_str());
      continue;
    }
    const long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    log_text(gateway::format_text("测试AR站点(%s:%d %ld)", s.host.c_str(), s.port, ms).c_str());
    // With times of 40, 25, 7 and 12 ms in drawn order, 40 is taken, then 25, then 7. Seven is
    // within the 9 ms limit, so the loop ends and the last site is not tried.
    if (ms < best) {
      best = ms;
      chosen = s;
      if (ms <= 9) break;
    }
  }
  std::lock_guard<std::mutex> g(connLock_);
  chosen_ = chosen;
  return !chosen_.Empty();
}

// ---- errors ----------------------------------------------------------------

std::string UfxTrade::LookupErrorText(int code, std::string_view text) const {
  const std::string mapped = gateway::error_text(errorMapPath_, L"HundsunGateway", code);
  if (!mapped.empty()) return mapped;
  char out[201] = {};
  Copy(out, unmapped_error_text(text, build_.errorTextWidth));
  gateway::to_traditional(out);
  return out;
}

// Logs an error and passes it to the hub; code 0 is no error and is dropped. It calls Snapshot, so
// the caller must not hold dataLock_.
void UfxTrade::SendErrorEvent(int code, std::string_view text, int kind) {
  if (code == 0) return;
  korvane::TErrorInfo e{};
  const korvane::TLogin l = Snapshot();
  Copy(e.Sign, gateway::field_text(l.Sign));
  Copy(e.UserNo, gateway::field_text(l.UserNo));
  Copy(e.Source, "HundsunGateway");
  e.Request = kind;
  e.ErrorCode = code;
  Copy(e.ErrorText, cut_gbk(LookupErrorText(code, text), 200));
  log_if(true, "error %d (kind %d): %s", code, kind, e.ErrorText);
  if (spi() != nullptr) spi()->OnError(this, &e);
}

// ---- terminal information --------------------------------------------------

int UfxTrade::GetSystemInfo(korvane::TSystemInfo* info) {
  if (info == nullptr) return -1;
  // The kit's texts go to scratch buffers: the hub's record holds the
  // information (521 bytes), its length and the abnormal type only; the
  // integrity text belongs to the 331482 request.
  char text[521] = {}, integrity[521] = {};
  int length = 0, integrityLength = 0;
  const int type = t2().systemInfo != nullptr ? t2().systemInfo(text, &length, integrity, &integrityLength) : 0;
  std::memset(info, 0, sizeof *info);
  // Keeps the length inside the record, with room for the closing zero left by the memset. For a
  // 521-byte field, 600 becomes 520 and -3 becomes 0.
  length = std::max(0, std::min(length, static_cast<int>(sizeof info->Data) - 1));
  std::memcpy(info->Data, text, static_cast<size_t>(length));
  info->Length = length;
  info->Value2 = type >= 1 && type <= 3 ? '0' + type : '0';
  return 0;
}

// ---- timer -----------------------------------------------------------------

void UfxTrade::OnTimer(gateway::BaseSleepThread*) {
  bool hasMain;
  {
    std::lock_guard<std::mutex> g(connLock_);
    hasMain = static_cast<bool>(mainConn_);
  }
  if (login_status() != korvane::kTipReady || login_ok() != 'Y' || !hasMain) return;
  // While the hold-off lasts, the refresh countdown below stands still, so the next refresh moves
  // back by the same number of ticks.
  if (fundHoldOff_.load() > 0) {
    --fundHoldOff_;
  } else if (fundRefreshCountdown_.load() > 0) {
    // The old value 1 marks the tick that reaches zero. The countdown then restarts from switch 2:
    // a value of 30 gives a refresh every 30 ticks, and 0 stops it until something sets it again.
    if (fundRefreshCountdown_.fetch_sub(1) == 1) {
      fundRefreshCountdown_.store(trade_data() != nullptr ? trade_data()->GetSwitch(2) : 0);
      if (connected_.load()) PostTask(13);
    }
  }
  const int bank = bankPollCountdown_.load();
  if (bank > 0) {
    // Queries on multiples of bankPollEvery and ends at zero. With a countdown of 25 and a step of
    // 10, the queries fall at 20 and 10.
    if (bank % build_.bankPollEvery == 0) QryTransferRecords(0, "");
    bankPollCountdown_.store(bank - 1);
  }
  if (combRefreshCountdown_.load() >= 1) {
    --combRefreshCountdown_;
    return;
  }
  // Four ticks count 4 down to 0 and the fifth gets here, so a refresh goes out at most every
  // fifth tick. Wishes raised in between merge into one, since the exchange reads and clears the
  // flag together.
  combRefreshCountdown_.store(4);
  if (combRefreshWanted_.exchange(false)) PostTask(26);
}

}  // namespace ufx
