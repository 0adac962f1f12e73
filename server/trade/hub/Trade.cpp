/*
 * Routes trading requests to the adapter serving a user and sign, and turns the adapters' answers
 * into the hub's result codes. Most requests go through Dispatch, which looks the adapter up,
 * holds back repeats of some types, calls it and maps the result; a login opens through OpenLogin,
 * which creates the adapter when its key has none yet. So a key has to be opened before any other
 * request can reach its adapter. Sessions and orders live in the store behind data_, whose lock is
 * released before an adapter is called. hubLock_ is a separate lock for the adapter tables, the
 * interceptors, the library mark and the shutdown flag.
 */
#include "Trade.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "HubSupport.h"
#include "korvane/StageStamps.h"
#include "platform/Codepage.h"
#include "platform/NetInfo.h"
#include "platform/Profile.h"

namespace korvane::hub {

namespace {

// Indexed by request type, 0 to 34, so the order here has to follow the numeric values of the tat
// constants.
const char* const kTypeNames[] = {
    "tatNone", "tatOpen", "tatClose", "tatInsertOrder", "tatModifyOrder", "tatCancelOrder", "tatChangePsw",
    "tatQryMoney", "tatQryBill", "tatQryBankBalance", "tatBankTransfer", "tatQryBankTransfer",
    "tatQryExchangeState", "tatQryCalcParam", "tatQryVerificationCode", "tatCheckVerificationCode", "tatQryQRCode",
    "tatQryFundInTransit", "tatQryAccountCashSwap", "tatAccountCashSwapTransfer", "tatQryDeepQuote",
    "tatMarkOrder", "tatSuspendOrder", "tatResumeOrder", "tatQryOrderLinkInfo", "tatQryHisOrder",
    "tatQryHisOrderProc", "tatQryHisMatch", "tatQryHisCash", "tatQryUserProxy", "tatInputOrder", "tatRemoveOrder",
    "tatInputMatch", "tatRemoveMatch", "tatInputExecute"};

// The bound 34 is the last index of the table and has to move with it. Types 35 to 49, which
// CallAdapter also serves, are logged with an empty name.
const char* TypeName(int type) { return type >= 0 && type <= 34 ? kTypeNames[type] : ""; }

// strchr also finds the terminating zero of the list, so an unset letter would count as a match
// without the first test. OrderRoute sends orders with one of these letters to the cloud session.
bool IsStrategy(char t) { return t != '\0' && std::strchr("BDEFGHIJLRSX", t) != nullptr; }
bool IsFinishedState(char s) { return s != '\0' && std::strchr("369ABFI", s) != nullptr; }

// A plug-in name the hub may load: letters, digits and '_' only.
bool IsPlainName(const std::string& name) {
  // The name becomes a folder and a file name in IsMarkedAdapterPlugin. Since '/' and '.' are not
  // allowed, the resulting path cannot leave the plugins folder.
  if (name.empty() || name.size() > 50) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// Whether the named gateway plug-in is loaded and carries the adapter mark.
bool IsMarkedAdapterPlugin(const std::string& name) {
  const std::string path = Services().programFolder + "/plugins/" + name + "/" + name + ".so";
  // RTLD_NOLOAD gives a handle only for a library already in the process and never loads one. A
  // plug-in that exists on disk but has not been loaded therefore counts as unmarked.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_LOCAL);
  if (handle == nullptr) return false;
  const bool marked = ::dlsym(handle, kRawTradeAdapterMark) != nullptr;
  ::dlclose(handle);  // NOLOAD took a reference
  return marked;
}

std::wstring Wide(const std::string& text) { return platform::ToWide(text); }

// The terminal's first non-loopback IPv4 address and its MAC, in the
// system's interface order.
void FillClientFields(TLogin& login) {
  // The search stops at the first match; with no usable interface both fields keep the zeros
  // OpenSite gave them.
  for (const auto& nic : platform::ListInterfaces()) {
    if (nic.loopback || nic.ipv4.empty()) continue;
    Put(login.ClientIp, nic.ipv4.front());
    Put(login.ClientMac, nic.mac);
    break;
  }
  login.ClientPort = 0;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(login.ClientLoginTime, sizeof login.ClientLoginTime, "%H:%M:%S", &local);
}

// The default limit of 20 is the one OpenSite uses when it fills UserNo and Sign, so a longer
// argument is cut the same way before it is used in a look-up.
std::string S(const char* text, std::size_t limit = 20) { return std::string(Arg(text).substr(0, limit)); }

}  // namespace

// 1028 gives 1 and 1033 gives 2; any other language, 2052 included, gives 0.
int LanguageIndex(int languageId) {
  if (languageId == 1028) return 1;
  if (languageId == 1033) return 2;
  return 0;
}

// The low 10 bits of the id are the primary language and the bits above them the sublanguage. 1028
// is 0x404, primary 4 and sub 1, and gives Big5; 2052 is 0x804, primary 4 and sub 2, and gives
// GBK. A language that is not Chinese, such as 1033 with primary 9, also gets GBK.
unsigned LanguageCodePage(int languageId) {
  // Traditional Chinese languages other than Singapore and the PRC use Big5.
  const int primary = languageId & 0x3FF, sub = languageId >> 10;
  if (primary == 4 && sub != 2 && sub != 4) return platform::kCodePageBig5;
  return platform::kCodePageGbk;
}

// ---- pending guard ------------------------------------------------------

bool PendingGuard::TryEnter(std::uint64_t key, std::uint32_t timeoutMs) {
  // A successful entry leaves a mark that refuses the same key until Clear is called or more than
  // timeoutMs has passed. The test and the new mark share one lock hold, so of two simultaneous
  // callers only one gets in.
  std::lock_guard<std::mutex> lock(lock_);
  const std::uint32_t now = TickCount();
  auto it = ticks_.find(key);
  // The unsigned difference stays right when the tick counter wraps: a mark at 0xFFFFFFF0 and a
  // present tick of 0x10 are 32 ms apart. A wait of exactly timeoutMs is still refused.
  if (it != ticks_.end() && it->second != 0 && now - it->second <= timeoutMs) return false;
  // A stored 0 means free, so an entry made at tick 0 is recorded as 1; otherwise it would not
  // hold anyone back.
  ticks_[key] = now == 0 ? 1 : now;
  return true;
}

// Frees the key at once by setting its tick to 0 and keeps the entry. For a key never entered this
// only adds a free entry, which is why Dispatch can clear after a failure of an unguarded type
// too.
void PendingGuard::Clear(std::uint64_t key) {
  std::lock_guard<std::mutex> lock(lock_);
  ticks_[key] = 0;
}

// ---- error map ----------------------------------------------------------

void ErrorMap::Load(const std::string& programFolder, int languageId) {
  // Only the path and the code page are settled here; the file itself is consulted in Text.
  // Languages other than 1028 and 2052 get the enu file.
  const char* file = languageId == 1028   ? "/config/tradeapi/tradeapi.errormap.cht.pub"
                     : languageId == 2052 ? "/config/tradeapi/tradeapi.errormap.chs.pub"
                                          : "/config/tradeapi/tradeapi.errormap.enu.pub";
  file_ = programFolder + file;
  codePage_ = LanguageCodePage(languageId);
}

// Looks the code up as a decimal key in the TradeApi section. The result is empty before Load has
// run and for a code the file does not list.
std::string ErrorMap::Text(int code) const {
  if (file_.empty()) return {};
  std::wstring text = platform::ProfileGetStringW(file_, L"TradeApi", std::to_wstring(code), L"");
  // The cut is made on wide characters before the conversion, so it cannot split a multi-byte
  // character of the target code page.
  if (text.size() > 4095) text.resize(4095);
  return platform::FromWide(text, codePage_);
}

// Replaces %s and %d alike, from left to right, each with the next value; inserted values are not
// searched for placeholders again. Placeholders beyond the last value stay as text: "%s: %d of %d"
// with the values A and 3 gives "A: 3 of %d".
std::string ErrorMap::Fill(const std::string& pattern, const std::vector<std::string>& values) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd') &&
        next < values.size()) {
      out += values[next++];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// ---- Trade --------------------------------------------------------------

namespace {
// Keeps the 30 newest-named ".log" files of each of the hub's log folders.
void CleanLogFolders(const std::string& programFolder) {
  for (const char* name : {"NativeGateway", "DolveGateway", "BrimdelGateway", "CtpGateway"}) {
    const std::string folder = programFolder + "/log/" + name;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) continue;
    std::vector<std::string> files;
    while (dirent* entry = ::readdir(dir)) {
      const std::string file = entry->d_name;
      // The length test comes first because size() - 4 would wrap around for a shorter name.
      if (file.size() < 4 || file.compare(file.size() - 4, 4, ".log") != 0) continue;
      struct stat st {};
      // lstat does not follow links, so a link named like a log file is neither counted nor
      // removed; the same goes for folders.
      if (::lstat((folder + "/" + file).c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back(file);
    }
    ::closedir(dir);
    std::sort(files.begin(), files.end());
    // With 32 files, indexes 0 and 1 are removed; with 30 or fewer, none. The sum on the left
    // avoids size() - 30, which would wrap for a short list.
    for (std::size_t i = 0; i + 30 < files.size(); ++i) std::remove((folder + "/" + files[i]).c_str());
  }
}
}  // namespace

// The error texts are set up before the store is created, because the store is handed a pointer to
// this hub while the constructor is still running.
Trade::Trade(const HubTiming& timing) : timing_(timing) {
  errors_.Load(Services().programFolder, Services().languageId);
  data_ = std::make_unique<TradeData>(this, timing.store);
  CleanLogFolders(Services().programFolder);
}

Trade::~Trade() { Shutdown(); }

// The order matters: first no request can find an adapter, then events stop, then the calculation
// parameters are saved, then the adapters are closed and freed, and the store goes last because it
// is the adapters' event receiver. A second call, such as the destructor's after an explicit one,
// returns at the flag.
void Trade::Shutdown() {
  std::vector<std::pair<std::string, IRawTradeApi*>> adapters;
  {
    std::lock_guard<std::mutex> lock(hubLock_);
    if (shutDown_) return;
    shutDown_ = true;
    // Taking the list out lets the adapters be closed without hubLock_ held. byName_ is used
    // because it holds each created adapter with its plug-in name, which FreePluginApi needs.
    adapters.swap(byName_);
    adapters_.clear();
  }
  data_->Notify().Shutdown();  // events are dropped from here on

  // The calculation parameters, written whole (temporary file and rename)
  // or not at all.
  {
    const std::string file = Services().programFolder + "/config/TvTrade.CalcParam.pri";
    const std::string temp = file + ".tmp";
    const std::vector<TCalcParam> params = data_->CalcParams();
    if (std::FILE* f = std::fopen(temp.c_str(), "wb")) {
      // The file starts with the record size and the record count, 4 bytes each, followed by the
      // raw records. Any change to the layout of TCalcParam thus changes the file's contents as
      // well.
      const std::uint32_t size = sizeof(TCalcParam);
      const auto count = static_cast<std::uint32_t>(params.size());
      bool ok = std::fwrite(&size, 4, 1, f) == 1 && std::fwrite(&count, 4, 1, f) == 1;
      if (ok && count > 0) ok = std::fwrite(params.data(), sizeof(TCalcParam), count, f) == count;
      // fclose stands on the left of && so that the file is closed even after a failed write. Its
      // own result counts too, since buffered data may fail to reach the file only at this point.
      ok = std::fclose(f) == 0 && ok;
      if (ok) std::rename(temp.c_str(), file.c_str());
      else std::remove(temp.c_str());
    }
  }
  for (auto& [name, adapter] : adapters) {
    // A failing Close is caught for each adapter, so the failed one is still freed and the
    // remaining ones are still closed.
    try {
      adapter->Close(1);
    } catch (...) {
      LogError("adapter %s failed to close", name.c_str());
    }
    if (TModuleLoaderApi* loader = Services().loader) loader->FreePluginApi(Wide(name).c_str(), adapter);
  }
  data_->Shutdown();
}

// Finds the user name a request should be routed under. If user and sign name a known user, the
// stored spelling is returned; otherwise the only listed login is taken. With no login or several
// the choice would be ambiguous and the result is empty.
std::string Trade::SessionUser(const char* userNo, const char* sign) {
  const std::string user = S(userNo), s = S(sign);
  if (!user.empty() && !s.empty()) {
    if (const TUserInfo* info = data_->FindUserInfo(user.c_str(), s.c_str())) return std::string(Text(info->UserNo));
  }
  TDataContainer logins;
  data_->GetLogins(&logins, "");
  if (logins.Count() == 1) return std::string(Text(logins.Get<TLogin>(0).UserNo));
  return {};
}

// Gives the adapter registered for this user and sign. Only an open with a login record may create
// one; for other types an unknown key is logged and gives null. hubLock_ is held through the
// creation, so two opens of the same key cannot create two adapters.
IRawTradeApi* Trade::FindAdapter(const std::string& user, const std::string& sign, const TLogin* login, int type) {
  const std::string key = Key(user, sign);
  std::lock_guard<std::mutex> lock(hubLock_);
  if (shutDown_) return nullptr;
  if (auto it = adapters_.find(key); it != adapters_.end()) return it->second;
  if (type != tatOpen || login == nullptr) {
    LogError("raw trade is null, user[%s] sign: %s data_type: %s", user.c_str(), sign.c_str(), TypeName(type));
    return nullptr;
  }
  // A session opened under its own non-empty CloudSign uses DolveGateway whatever TradeApi says;
  // under any other sign TradeApi names the plug-in. This is how ReopenLogin reaches the cloud
  // adapter with an unchanged login record.
  const std::string name = std::string(Text(login->CloudSign)) == sign && login->CloudSign[0] != '\0'
                               ? std::string("DolveGateway")
                               : std::string(Text(login->TradeApi));
  IRawTradeApi* adapter = nullptr;
  TModuleLoaderApi* loader = Services().loader;
  // The tests run from left to right: the name's form is checked before a path is built from it,
  // and the loader is asked only for a plug-in already in memory that carries the mark.
  if (loader != nullptr && IsPlainName(name) && IsMarkedAdapterPlugin(name))
    adapter = static_cast<IRawTradeApi*>(loader->CreatePluginApi(Wide(name).c_str(), L""));
  if (adapter == nullptr) {
    LogError("raw trade create fail for function[Open], user[%s] sign: %s", user.c_str(), sign.c_str());
    return nullptr;
  }
  // The store is set as event receiver before the adapter enters the tables, so no request can
  // reach an adapter whose events have nowhere to go.
  adapter->SetSpi(data_.get());
  adapters_[key] = adapter;
  byName_.emplace_back(name, adapter);
  return adapter;
}

// The type alone decides what record points to, and nothing checks it at run time, so each caller
// has to pass the structure its case casts to. Cancel, suspend and resume ignore record and take
// the order id from extra.
int Trade::CallAdapter(IRawTradeApi* a, void* record, int type, std::uint32_t extra) {
  switch (type) {
    case tatOpen: return a->Open(static_cast<const TLogin*>(record));
    // For a close, record is no address but the reason itself, carried as an integer in the
    // pointer; it must not be dereferenced. Close and CloseLogin pack it that way.
    case tatClose: return a->Close(static_cast<int>(reinterpret_cast<std::intptr_t>(record)));
    case tatInsertOrder: return a->InsertOrder(static_cast<TOrder*>(record), extra);
    case tatModifyOrder: return a->ModifyOrder(static_cast<const TOrderModify*>(record));
    case tatCancelOrder: return a->CancelOrder(extra);
    case tatChangePsw: return a->ChangePsw(static_cast<const TLogin*>(record));
    case tatQryMoney: return a->QryMoney(static_cast<const TUserRequest*>(record));
    case tatQryBill: return a->QryBill(static_cast<const TBillQry*>(record));
    case tatQryBankBalance: return a->QryBankBalance(static_cast<const TBankBalanceReq*>(record));
    case tatBankTransfer: return a->BankTransfer(static_cast<const TBankTransferReq*>(record));
    case tatQryBankTransfer: return a->QryBankTransfer(static_cast<const THisQry*>(record));
    case tatQryCalcParam: return a->QryCalcParam(static_cast<const TCalcParamKey*>(record));
    case tatQryVerificationCode: return a->QryVerificationCode(static_cast<const TVerifyCodeQry*>(record));
    case tatCheckVerificationCode: return a->CheckVerificationCode(static_cast<const TVerifyCodeCheck*>(record));
    case tatQryQRCode: return a->QryQRCode();
    case tatQryFundInTransit: return a->QryFundInTransit(static_cast<const char*>(record));
    case tatQryAccountCashSwap: return a->QryAccountCashSwap(static_cast<const char*>(record));
    case tatAccountCashSwapTransfer: return a->AccountCashSwapTransfer(record);
    case tatQryDeepQuote: return a->QryDeepQuote(record);
    case tatMarkOrder: return a->MarkOrder(static_cast<const TOrder*>(record));
    case tatSuspendOrder: return a->SuspendOrder(extra);
    case tatResumeOrder: return a->ResumeOrder(extra);
    case tatQryOrderLinkInfo: return a->QryOrderLinkInfo(static_cast<const TOrderLinkQry*>(record));
    case tatQryHisOrder: return a->QryHisOrder(static_cast<const THisQry*>(record));
    case tatQryHisOrderProc: return a->QryHisOrderProc(static_cast<const TOrder*>(record));
    case tatQryHisMatch:
      // The match history is asked for only after an order history query and a pause. The result
      // of the first query is ignored, and the calling thread sleeps through the pause.
      a->QryHisOrder(static_cast<const THisQry*>(record));
      std::this_thread::sleep_for(std::chrono::milliseconds(timing_.hisMatchPauseMs));
      return a->QryHisMatch(static_cast<const THisQry*>(record));
    case tatQryHisCash: return a->QryHisCash(static_cast<const THisQry*>(record));
    case tatQryUserProxy: return a->QryUserProxy();
    case tatInputOrder: return a->InputOrder(static_cast<const TOrder*>(record));
    case tatRemoveOrder: return a->RemoveOrder(static_cast<const TOrder*>(record));
    case tatInputMatch: return a->InputMatch(static_cast<const TMatch*>(record));
    case tatRemoveMatch: return a->RemoveMatch(static_cast<const TMatch*>(record));
    case tatInputExecute: return a->InputExecute(static_cast<const TOrder*>(record));
    case 35: return a->Request35(record);
    case 36: return a->InsertExt1(static_cast<TExt1Record*>(record), extra);
    case 37: return a->CancelExt1(extra);
    case 38: return a->Request38(record);
    case 39: return a->GetSystemInfo(static_cast<TSystemInfo*>(record));
    case 40: return a->QryCfmmcToken(static_cast<const TUserRequest*>(record));
    case 41: return a->CertRequest(static_cast<TCertRequest*>(record));
    case 42: return a->InsertExt2(static_cast<TExt2Record*>(record), extra);
    case 43: return a->ActionExt2(static_cast<const TExt2Action*>(record));
    case 44: return a->Request44(static_cast<const TRequest44*>(record));
    case 45: return a->Request45();
    case 46: return a->QryOptionMargin(static_cast<const TOptionMarginQry*>(record));
    case 47: return a->Request47();
    case 48: return a->Request48(record);
    case 49: return a->Request49();
    default: return kHubNotOffered;  // type 12 and anything outside 1-49: no adapter operation
  }
}

// Returns 0 when the adapter accepted the request and otherwise one of the hub's codes. A 0 says
// nothing about the final outcome, which comes later through the adapter's events.
int Trade::Dispatch(const std::string& user, const std::string& sign, void* record, int type, std::uint32_t extra) {
  // record is a login only for tatOpen. The other types pass null here, which keeps FindAdapter
  // from creating an adapter for them.
  IRawTradeApi* adapter = FindAdapter(user, sign, static_cast<const TLogin*>(type == tatOpen ? record : nullptr), type);
  if (adapter == nullptr) return kHubNoAdapter;
  // The key combines adapter and type, so a pending bill query does not block a bank transfer on
  // the same adapter, nor a bill query on another one.
  const std::uint64_t key = PendingGuard::KeyOf(adapter, type);
  if (type == tatOpen || type == tatQryBill || type == tatQryBankBalance || type == tatBankTransfer ||
      type == tatQryBankTransfer || type == tatQryOrderLinkInfo || type == tatQryUserProxy) {
    const std::uint32_t timeout = type == tatOpen ? timing_.openGuardMs : timing_.queryGuardMs;
    if (!guard_.TryEnter(key, timeout)) {
      if (type == tatOpen) LogError("the last open is unfinished, data_type:%s", TypeName(type));
      else LogError("the last query is unfinished, data_type:%s", TypeName(type));
      return kHubPending;
    }
  }
  int result;
  try {
    result = CallAdapter(adapter, record, type, extra);
  } catch (...) {
    LogError("adapter failed on %s", TypeName(type));
    // An exception becomes an ordinary failure, so it is mapped to kHubRefused below and does not
    // reach the caller.
    result = 1;
  }
  // A failed request frees its mark at once and may be repeated immediately. After an accepted one
  // the mark stays, which holds back repeats while the answer is outstanding.
  if (result != 0) guard_.Clear(key);
  if (result == -1) return kHubNotOffered;
  if (result == kHubNotOffered && (type == tatQryExchangeState || type < 1 || type > 49)) return kHubRefused;
  // The adapter's own number is not passed on: a 5 from the adapter reaches the caller as
  // kHubRefused, while -1 was already turned into kHubNotOffered.
  return result == 0 ? 0 : kHubRefused;
}

namespace {
// Gives the low 32 bits of the size, and 0 for a file that does not exist, so a missing file and
// an empty one look alike.
std::uint32_t FileSize32(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint32_t>(st.st_size) : 0;
}

// Copies a file whole or not at all (temporary file and rename).
bool CopyFileWhole(const std::string& from, const std::string& to) {
  std::FILE* in = std::fopen(from.c_str(), "rb");
  if (in == nullptr) return false;
  const std::string temp = to + ".tmp";
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  bool ok = out != nullptr;
  char buffer[65536];
  while (ok) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, in);
    // fread returns 0 at the end of the file and on a read error alike; ferror tells them apart
    // after the loop, and has to be asked before the file is closed.
    if (n == 0) break;
    ok = std::fwrite(buffer, 1, n, out) == n;
  }
  ok = ok && !std::ferror(in);
  std::fclose(in);
  if (out != nullptr) ok = std::fclose(out) == 0 && ok;
  // The temporary file lies beside the target, so the rename stays within one folder and replaces
  // the old file in one step. Until then the old target is untouched.
  if (ok) ok = std::rename(temp.c_str(), to.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}
}  // namespace

// Puts the smk_sdk.so of one of two adapters into the program folder, where there is room for only
// one at a time. Sites whose text lacks "sm" and all other adapters leave the file alone.
void Trade::CopySmLibrary(const std::string& siteText, const std::string& adapter) {
  if (siteText.find("sm") == std::string::npos) return;
  int choice;
  if (adapter == "CtpV6Gateway") choice = 0;
  else if (adapter == "KingstarGateway") choice = 1;
  else return;
  {
    std::lock_guard<std::mutex> lock(hubLock_);
    // The mark remembers whose library was chosen last, so repeated opens through one adapter skip
    // the file work and a change of adapter does it again. The lock is released before the copy,
    // so other requests need not wait for the disk.
    if (smMark_ == choice) return;
    smMark_ = choice;
  }
  const std::string folder = Services().programFolder;
  const std::string source = folder + "/plugins/" + adapter + "/smk_sdk.so", target = folder + "/smk_sdk.so";
  // Only sizes are compared, not contents. If neither file exists both sizes are 0 and nothing is
  // copied.
  if (FileSize32(source) != FileSize32(target) && !CopyFileWhole(source, target))
    LogError("the SM library of %s could not be put in place", adapter.c_str());
}

// Decides whether a login may be opened beside those already ready; 0 allows it. A second session
// needs user type 'c' on both sides and a different user name. With a ready 'c' session of user A,
// a 'c' login of B passes, a 't' login of B gives 953013 and a 'c' login of A gives 953014.
int Trade::CheckOpenRules(const TLogin& login) {
  // The stored sessions are read under the store's lock: their adapters'
  // events update them in place.
  bool ready = false;
  char readyType = '\0';
  std::string readyUser;
  data_->LockData();
  TDataContainer logins;
  data_->GetLogins(&logins, "");
  for (int i = 0; i < logins.Count(); ++i) {
    const TLogin& l = logins.Get<TLogin>(i);
    if (l.Status == kTipReady) {
      ready = true;
      readyType = l.UserType;
      readyUser = std::string(Text(l.UserNo));
      // The first ready session stands for all of them. Type and name are copied out so that the
      // checks and log lines below need no lock.
      break;
    }
  }
  data_->UnlockData();
  if (!ready) return 0;
  const std::string user(Text(login.UserNo)), address(Text(login.Address));
  if (readyType != 'c') {
    LogInfo("User[%s] open faild for %s:%d, the usertype[%c] does not support multiple to login", user.c_str(),
            address.c_str(), login.Port, login.UserType);
    return 953012;
  }
  if (login.UserType != 'c') {
    LogInfo("User[%s] open faild for %s:%d, existing account of different usertype[%c]", user.c_str(),
            address.c_str(), login.Port, 'c');
    return 953013;
  }
  if (readyUser == Text(login.UserNo)) {
    LogInfo("User[%s] open faild for %s:%d, existing account of same name", user.c_str(), address.c_str(), login.Port);
    return 953014;
  }
  return 0;
}

// Does for an open what Dispatch does, but takes the sign separately, since the same login can be
// opened under its Sign or its CloudSign. The adapter gets the caller's record by pointer, and the
// callers wipe their copy after the return, so an adapter has to copy whatever it needs later.
int Trade::OpenLogin(TLogin& login, const std::string& sign) {
  const std::string user(Text(login.UserNo));
  IRawTradeApi* adapter = FindAdapter(user, sign, &login, tatOpen);
  if (adapter == nullptr) return kHubNoAdapter;
  // This is the same key Dispatch would use for tatOpen, so opens on either path hold each other
  // back.
  const std::uint64_t key = PendingGuard::KeyOf(adapter, tatOpen);
  if (!guard_.TryEnter(key, timing_.openGuardMs)) {
    LogError("the last open is unfinished, data_type:%s", "");
    return kHubPending;
  }
  int result;
  try {
    result = adapter->Open(&login);
  } catch (...) {
    result = 1;
  }
  if (result != 0) guard_.Clear(key);
  if (result == -1) return kHubNotOffered;
  return result == 0 ? 0 : kHubRefused;
}

// Builds the login record from the site and the caller's texts, checks the open rules and opens.
// The passwords and the extra text must already be decoded, as OpenWithSite does.
int Trade::OpenSite(const TSiteInfo& site, const char* userNo, const char* password, const char* newPassword,
                    const char* appId, const char* productInfo, const char* extra, char flag) {
  TLogin login{};
  Put(login.Address, FieldText(site.Address, sizeof site.Address), 39);
  login.Port = site.Port;
  login.Port2 = site.Port2;
  login.ServerType = site.ServerType;
  Put(login.CompanyNo, FieldText(site.CompanyNo, sizeof site.CompanyNo), 10);
  Put(login.SiteAddrNo, FieldText(site.SiteAddrNo, sizeof site.SiteAddrNo), 20);
  Put(login.SiteText2, FieldText(site.SiteText2, sizeof site.SiteText2), 20);
  Put(login.TradeApi, FieldText(site.TradeApi, sizeof site.TradeApi), 50);
  Put(login.BrokerNo, FieldText(site.BrokerNo, sizeof site.BrokerNo), 10);
  Put(login.SiteAuth, FieldText(site.SiteAuth, sizeof site.SiteAuth), 30);
  Put(login.AuthCode, FieldText(site.AuthCode, sizeof site.AuthCode), 50);
  Put(login.Address3, FieldText(site.Address3, sizeof site.Address3), 39);
  login.Port3 = site.Port3;
  // The site's letters are translated to the session's: 'm' becomes 't' and 's' becomes 'c'.
  // CheckOpenRules compares the translated letter, so a site of type 's' is one that allows
  // several logins.
  login.UserType = site.UserType == 'm' ? 't' : site.UserType == 's' ? 'c' : site.UserType;
  const std::string api(Text(login.TradeApi));
  // The sign is derived from the address, both ports and the adapter name, so these fields have to
  // be filled before this line. It names the session in the store and in the adapter table.
  Put(login.Sign, SessionSign(Text(login.Address), login.Port, login.Port2, api), 20);
  const std::string cloudCompany(FieldText(site.CloudCompanyNo, sizeof site.CloudCompanyNo));
  const std::string cloudSite(FieldText(site.CloudSiteNo, sizeof site.CloudSiteNo));
  const std::string cloudAddress(FieldText(site.CloudAddress, sizeof site.CloudAddress));
  // The cloud data counts only when all four parts are set; a partly filled set is ignored as a
  // whole.
  if (!cloudCompany.empty() && !cloudSite.empty() && !cloudAddress.empty() && site.CloudPort != 0) {
    Put(login.CloudCompanyNo, cloudCompany, 10);
    Put(login.CloudSiteNo, cloudSite, 20);
    Put(login.CloudAddress, cloudAddress, 39);
    login.CloudPort = site.CloudPort;
    // The cloud sign takes the cloud address and port but the site's own Port2, together with the
    // fixed adapter name.
    Put(login.CloudSign, SessionSign(Text(login.CloudAddress), login.CloudPort, login.Port2, "DolveGateway"), 20);
  } else if (api == "DolveGateway") {
    // Here the site itself is served by DolveGateway, so the cloud sign is made from the same
    // inputs as Sign. Strategy orders then have a cloud session to go to even without separate
    // cloud data.
    Put(login.CloudSign, SessionSign(Text(login.Address), login.Port, login.Port2, "DolveGateway"), 20);
  }
  Put(login.UserNo, Arg(userNo), 20);
  Put(login.Password, Arg(password), 30);
  if (newPassword != nullptr && *newPassword != '\0') Put(login.NewPassword, Arg(newPassword), 30);
  Put(login.AppId, Arg(appId), 32);
  Put(login.ProductInfo, Arg(productInfo), 10);
  Put(login.OpenExtra, Arg(extra), 20);
  login.PswChange = flag;
  login.OpenCount = 1;
  login.OpenSeq = 1;
  FillClientFields(login);

  // The authentication text is logged only as set or empty.
  LogInfo("User[%s] open %s %s:%d, usertype[%c] broker[%s] auth[%s] servertype[%c] of [%s][%s]",
          std::string(Text(login.UserNo)).c_str(), api.c_str(), std::string(Text(login.Address)).c_str(), login.Port,
          site.UserType, std::string(Text(login.BrokerNo)).c_str(), login.SiteAuth[0] != '\0' ? "set" : "empty",
          login.ServerType, std::string(Text(login.CompanyNo)).c_str(), std::string(Text(login.SiteAddrNo)).c_str());

  // This comes before the adapter is opened, so that the library file is already in place by then.
  CopySmLibrary(std::string(Text(login.SiteText2)), api);
  int result = CheckOpenRules(login);
  if (result == 0) result = OpenLogin(login, std::string(Text(login.Sign)));
  // Reached after a refusal by the rules as well as after an open, so the local record does not
  // keep its secrets in either case.
  WipeLoginSecrets(login);
  return result;
}

int Trade::Open(const char* companyNo, const char* siteAddrNo, const char* userNo, const char* password,
                const char* newPassword, const char* appId, const char* productInfo, const char* extra, char flag) {
  IAccessGateway* access = Services().access;
  if (access == nullptr) return kHubNoSite;
  TSiteInfo site{};
  if (access->GetSites(S(companyNo, 10).c_str(), S(siteAddrNo, 20).c_str(), &site, 1, 0) < 1) return kHubNoSite;
  std::string api(FieldText(site.TradeApi, sizeof site.TradeApi));
  // Two adapter names are replaced by the names of the plug-ins used for them. Only this entry
  // does so; OpenWithSite takes the site's adapter name as it is.
  if (api == "KingstarctGateway") Put(site.TradeApi, "KingstarGateway");
  if (api == "CtpEtfctGateway") Put(site.TradeApi, "CtpEtfGateway");
  return OpenWithSite(&site, userNo, password, newPassword, appId, productInfo, extra, flag);
}

int Trade::OpenWithSite(const TSiteInfo* site, const char* userNo, const char* password, const char* newPassword,
                        const char* appId, const char* productInfo, const char* extra, char flag) {
  if (site == nullptr) return kHubNoSite;
  // The decoded texts live only in these three strings, which are wiped once OpenSite has
  // returned.
  std::string pass = DecodePassword(password), fresh = DecodePassword(newPassword), more = DecodePassword(extra);
  const int result = OpenSite(*site, userNo, pass.c_str(), fresh.c_str(), appId, productInfo, more.c_str(), flag);
  WipeText(pass);
  WipeText(fresh);
  WipeText(more);
  return result;
}

// Opens a stored session again with the data the store still has. The same rules as for a first
// open apply, so it is refused if another ready session does not allow it.
int Trade::Reopen(const char* userNo, const char* sign) {
  TLogin copy;
  {
    data_->LockData();
    const TLogin* stored = data_->GetLogin(S(userNo).c_str(), S(sign).c_str());
    // The whole record is copied under the lock because adapter events change the stored one in
    // place. After the unlock only the pointer's null test is used.
    if (stored != nullptr) copy = *stored;
    data_->UnlockData();
    if (stored == nullptr) return -1;
  }
  int result = CheckOpenRules(copy);
  if (result == 0) result = OpenLogin(copy, std::string(Text(copy.Sign)));
  WipeLoginSecrets(copy);
  return result;
}

// Opens the cloud session of a login: it goes under CloudSign, which makes FindAdapter choose
// DolveGateway, and it does not run CheckOpenRules. The copy leaves the caller's record unwiped.
int Trade::ReopenLogin(const TLogin* login) {
  if (login == nullptr) return -1;
  TLogin copy = *login;
  const int result = OpenLogin(copy, std::string(Text(copy.CloudSign)));
  WipeLoginSecrets(copy);
  return result;
}

// The counterpart of ReopenLogin: closes the session under CloudSign with the fixed reason 1.
int Trade::CloseLogin(const TLogin* login) {
  if (login == nullptr) return -1;
  return Dispatch(std::string(Text(login->UserNo)), std::string(Text(login->CloudSign)), reinterpret_cast<void*>(1),
                  tatClose, 0);
}

// Closes a session the store knows and returns -1 for any other. The adapter is looked up by the
// user name as stored, since the adapter key was built from that spelling.
int Trade::Close(const char* userNo, const char* sign, int reason) {
  std::string user;
  {
    data_->LockData();
    const TLogin* stored = data_->GetLogin(S(userNo).c_str(), S(sign).c_str());
    if (stored != nullptr) user = std::string(Text(stored->UserNo));
    data_->UnlockData();
    if (stored == nullptr) return -1;
  }
  LogInfo("User[%s] close %s", user.c_str(), S(sign).c_str());
  return Dispatch(user, S(sign), reinterpret_cast<void*>(static_cast<std::intptr_t>(reason)), tatClose, 0);
}

// Needs no stored login, only the exact user and sign the adapter was registered under.
int Trade::CloseSession(const std::string& user, const std::string& sign, int reason) {
  LogInfo("User[%s] close %s", user.c_str(), sign.c_str());
  return Dispatch(user, sign, reinterpret_cast<void*>(static_cast<std::intptr_t>(reason)), tatClose, 0);
}

// Reads the LoginOk flag, whereas IsLoginReady reads Status. The two are separate fields, so one
// answer does not stand for the other.
bool Trade::IsLoginOk(const char* userNo, const char* sign) {
  data_->LockData();
  const TLogin* l = data_->GetLogin(S(userNo).c_str(), S(sign).c_str());
  const bool ok = l != nullptr && l->LoginOk == 'Y';
  data_->UnlockData();
  return ok;
}

bool Trade::IsLoginReady(const char* userNo, const char* sign) {
  data_->LockData();
  const TLogin* l = data_->GetLogin(S(userNo).c_str(), S(sign).c_str());
  const bool ok = l != nullptr && l->Status == kTipReady;
  data_->UnlockData();
  return ok;
}

// Gives the TradeApi text of a stored session, or an empty text if there is none; error texts
// built from it then have a blank in place of the name.
std::string Trade::AdapterName(const std::string& user, const std::string& sign) {
  data_->LockData();
  const TLogin* l = data_->GetLogin(user.c_str(), sign.c_str());
  std::string name = l != nullptr ? std::string(Text(l->TradeApi)) : std::string();
  data_->UnlockData();
  return name;
}

// Chooses the user and sign whose adapter handles an order. Strategy orders go to the cloud
// session of the user's login, others to the session of the order's own sign. If a strategy
// order's user or login is unknown, the sign stays empty.
std::pair<std::string, std::string> Trade::OrderRoute(const TOrderInsert& o) {
  const std::string user(Text(o.UserNo)), sign(Text(o.Sign));
  if (IsStrategy(o.StrategyType)) {
    std::string cloud;
    data_->LockData();
    if (const TUserInfo* info = data_->FindUserInfo(user.c_str(), sign.c_str()); info != nullptr && info->Login)
      cloud = std::string(Text(info->Login->CloudSign));
    data_->UnlockData();
    return {user, cloud};
  }
  return {SessionUser(user.c_str(), sign.c_str()), sign};
}

// Writes the state, code and text into the order and reports it through the store. Callers pass
// either a local order or the store's own record, so the fields are changed under the data lock.
void Trade::ReportOrderFailure(TOrder& order, char state, int code) {
  const std::string name = AdapterName(SessionUser(order.Insert.UserNo, order.Insert.Sign), std::string(Text(order.Insert.Sign)));
  std::string text;
  switch (code) {
    case kHubNoAdapter: text = ErrorMap::Fill(errors_.Text(code), {name}); break;
    case kHubNotOffered: case kHubPending: case kHubForceCloseModify: text = errors_.Text(code); break;
    // Any other code gets the text of kHubRefused with the adapter name filled in, while ErrorCode
    // below still keeps the code itself.
    default: text = ErrorMap::Fill(errors_.Text(kHubRefused), {name}); break;
  }
  data_->LockData();
  order.OrderState = state;
  order.ErrorCode = code;
  Put(order.ErrorText, text, 200);
  data_->UnlockData();
  // The order is reported only after the explicit lock hold has ended.
  data_->OnOrder(nullptr, &order, code, 'Y');
}

// Returns the new order's id even if the order is refused; -1 is given only for a null request.
// Callers learn of a refusal from the reported order, with state 'B' and an error code.
int Trade::InsertOrder(const TOrderInsert* request) {
  if (request == nullptr) return -1;
  korvane::stamps::Stamp(korvane::stamps::kHubIntake);
  TOrder order{};
  order.Insert = *request;
  data_->LockData();  // a type-8 order's three ids in one hold
  order.OrderId = static_cast<std::int32_t>(data_->NextOrderId());
  if (order.Insert.OrderType == '8') {
    // The order itself carries the first id; the next two are drawn in the same hold so that no
    // other order can take a number in between.
    data_->NextOrderId();
    data_->NextOrderId();
    order.Insert.Direct = 'A';
  }
  data_->UnlockData();
  order.OrderState = '0';
  if (order.Insert.Contract.CallOrPutFlag1 == '\0') order.Insert.Contract.CallOrPutFlag1 = 'N';
  if (order.Insert.Contract.CallOrPutFlag2 == '\0') order.Insert.Contract.CallOrPutFlag2 = 'N';
  // Orders with Offset 'N' skip the limit check. ModifyOrder treats the same letter apart as well.
  if (order.Insert.Offset != 'N') {
    unsigned count = 0, limit = 0;
    if (data_->CheckOrderLimit(order.Insert, &count, &limit)) {
      order.ErrorCode = kHubOrderLimit;
      Put(order.ErrorText, ErrorMap::Fill(errors_.Text(kHubOrderLimit), {std::to_string(count), std::to_string(limit)}), 200);
      // An order over the limit is reported once as 'B' and never sent to an adapter; its text
      // carries the count and the limit.
      order.OrderState = 'B';
      data_->OnOrder(nullptr, &order, 0, 'Y');
      return order.OrderId;
    }
  }
  // The source is set before the order is first reported: a list that
  // showed the caller's letter first would name another source for the
  // same order once the broker's answers, or a restart, bring it back.
  if (order.Insert.OrderWay != 'S') order.Insert.OrderWay = 'E';
  const auto [user, sign] = OrderRoute(order.Insert);
  bool selfReport = true;
  if (order.Insert.OrderType == 'F' || order.Insert.OrderType == 'G') {
    const std::string name = AdapterName(user, std::string(Text(order.Insert.Sign)));
    // For types 'F' and 'G' the hub leaves out its own first report when the adapter name contains
    // "Ctp" or "Hund"; CtpV6Gateway is such a name.
    if (name.find("Ctp") != std::string::npos || name.find("Hund") != std::string::npos) selfReport = false;
  }
  // The first report goes out before the order is dispatched, so the store knows the order before
  // the adapter can send events about it.
  if (selfReport) data_->OnOrder(nullptr, &order, 0, 'Y');
  korvane::stamps::Stamp(korvane::stamps::kHubToGateway);
  const int result = Dispatch(user, sign, &order, tatInsertOrder, static_cast<std::uint32_t>(order.OrderId));
  if (result != 0) ReportOrderFailure(order, 'B', result);
  return order.OrderId;
}

// Asked anew for each modify, so an edited value can take effect without a restart. The default is
// 1000 ms; a negative value becomes 0 rather than a huge unsigned wait.
std::uint32_t Trade::ModifyWaitMs() const {
  const int ms = platform::ProfileGetInt(Services().programFolder + "/config/ServiceHost.Param.pri", "TradeParam",
                                         "ModifyWaitMs", 1000);
  return ms < 0 ? 0u : static_cast<std::uint32_t>(ms);
}

// Waits until the order can have no more fills, and returns false if that does not happen in time.
// An order the store no longer has counts as finished. Even with a wait of 0 the order is looked
// at once.
bool Trade::WaitOrderFinished(std::uint32_t orderId, std::uint32_t waitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    // The event count is taken before the order is looked at. Taken afterwards, a change between
    // the look and the wait would be missed until the next event. The data lock is not held during
    // the wait, so events can come in.
    const std::uint64_t seen = data_->OrderEvents();
    data_->LockData();
    const TOrder* o = data_->GetOrder(orderId);
    const bool finished = o == nullptr || IsFinishedState(o->OrderState) || o->IsDeleted == 'Y';
    data_->UnlockData();
    if (finished) return true;
    if (!data_->WaitOrderEvent(seen, deadline)) return false;
  }
}

// Except for Offset 'N', a modify is a cancel followed by a new order for the remainder, so
// success returns a new order id. 1 means no new order was sent because of fills or the limit, -1
// a refusal before the cancel, and -2 that the old order was not seen to finish.
int Trade::ModifyOrder(const TOrderModify* modify) {
  if (modify == nullptr) return -1;
  const auto id = static_cast<std::uint32_t>(modify->OrderId);
  TOrder stored;
  if (!CopyOrder(id, &stored)) {
    LogError("order not exist, orderid: %d", modify->OrderId);
    return -1;
  }
  // These orders are changed by the adapter itself: the request is passed on as it is and the
  // order keeps its id.
  if (modify->Insert.Offset == 'N') {
    TOrderModify copy = *modify;
    const auto [user, sign] = OrderRoute(stored.Insert);
    const int result = Dispatch(user, sign, &copy, tatModifyOrder, 0);
    if (result != 0) {
      data_->LockData();
      TOrder* own = data_->GetOrder(id);
      data_->UnlockData();
      if (own != nullptr) ReportOrderFailure(*own, own->OrderState, result);
    }
    return result;
  }
  // OrderQty is the wanted total including fills. With 5 already filled, a change to 5 or less
  // leaves nothing to order.
  if (stored.MatchQty >= modify->Insert.OrderQty) return 1;
  unsigned count = 0, limit = 0;
  if (data_->CheckOrderLimit(modify->Insert, &count, &limit)) {
    TOrder copy = stored;
    // The limit error is reported on a copy with the order's state unchanged, since the old order
    // is still in force.
    copy.ErrorCode = kHubOrderLimit;
    Put(copy.ErrorText, ErrorMap::Fill(errors_.Text(kHubOrderLimit), {std::to_string(count), std::to_string(limit)}), 200);
    data_->OnOrder(nullptr, &copy, 0, 'Y');
    return 1;
  }
  if (stored.Insert.ForceClose == 'Y') {
    TOrder copy = stored;
    ReportOrderFailure(copy, copy.OrderState, kHubForceCloseModify);
    return -1;
  }
  TOrderInsert next = modify->Insert;
  // The replacement of a strategy order in state '4' goes out without its strategy and trigger. As
  // 'N' is not a strategy letter, OrderRoute sends it to the ordinary session instead of the cloud
  // one.
  if (next.StrategyType != 'N' && stored.OrderState == '4') {
    next.StrategyType = 'N';
    next.TriggerMode = 'N';
    next.TriggerCondition = 'N';
    next.TriggerPrice = 0;
  }
  if (CancelOrder(id) != 0) return -2;
  // The new order is sent only once the old one is finished: its fills are
  // then final, and two live orders never stand for one.
  if (!WaitOrderFinished(id, ModifyWaitMs())) return -2;
  data_->LockData();
  const TOrder* after = data_->GetOrder(id);
  // Fills are read again because more may have come in before the cancel took effect; the first
  // copy serves only if the order is gone.
  const int filled = after != nullptr ? after->MatchQty : stored.MatchQty;
  data_->UnlockData();
  if (filled >= next.OrderQty) return 1;
  // Example: an order for 10 with 3 filled is changed to 8, and 2 more fill during the wait. Then
  // filled is 5 and the new order is for 3.
  next.OrderQty -= filled;
  return InsertOrder(&next);
}

// Takes a snapshot under the lock so that callers can work on it without holding the lock. If the
// order does not exist, out is left untouched.
bool Trade::CopyOrder(std::uint32_t orderId, TOrder* out) {
  data_->LockData();
  const TOrder* o = data_->GetOrder(orderId);
  if (o != nullptr) *out = *o;
  data_->UnlockData();
  return o != nullptr;
}

namespace {
const char* CancelRuleName(int type) {
  return type == tatSuspendOrder ? "suspend" : type == tatResumeOrder ? "resume" : "cancel";
}
}  // namespace

// Shared path of cancel, suspend and resume: the order is copied, its state checked, then either
// an interceptor or the adapter takes over. Returns -1 for a refusal here, otherwise the
// interceptor's or Dispatch's result.
int Trade::CancelRule(std::uint32_t orderId, int type, bool interceptors) {
  TOrder order;
  if (!CopyOrder(orderId, &order)) {
    LogError("%s order refused, orderid: %u: no such order", CancelRuleName(type), orderId);
    return -1;
  }
  // Only an order the broker may still act on can be cancelled, suspended or
  // resumed: one still on its way (state '0'), finished or deleted is refused.
  if (std::strchr("124578CDEG", order.OrderState) == nullptr || order.OrderState == '\0' || order.IsDeleted == 'Y') {
    LogError("%s order refused, orderid: %u, state: %c%s", CancelRuleName(type), orderId,
             order.OrderState != '\0' ? order.OrderState : '-', order.IsDeleted == 'Y' ? ", deleted" : "");
    return -1;
  }
  if (interceptors) {
    OrderInterceptor* first = nullptr;
    {
      std::lock_guard<std::mutex> lock(hubLock_);
      for (auto& [interceptor, flag] : interceptors_)
        if (flag == 0) {
          first = interceptor;
          break;
        }
    }
    // The interceptor takes the decision over: its answer is returned and the adapter is not
    // called from here. The call is made after hubLock_ is released, so an interceptor may use hub
    // methods that take that lock.
    if (first != nullptr) return first->OnCancel(&order, 0);
  }
  const auto [user, sign] = OrderRoute(order.Insert);
  const int result = Dispatch(user, sign, nullptr, type, orderId);
  if (result != 0) {
    data_->LockData();
    TOrder* own = data_->GetOrder(orderId);
    data_->UnlockData();
    // The failure is reported with the state read at the start, so a refused cancel does not turn
    // the order into a finished one.
    if (own != nullptr) ReportOrderFailure(*own, order.OrderState, result);
  } else if (type == tatCancelOrder) {
    LogError("cancel order, orderid: %d, orderno: %s", order.OrderId, std::string(Text(order.OrderNo)).c_str());
  }
  return result;
}

// Only a cancel asks the interceptors; suspend and resume go straight to the adapter.
int Trade::CancelOrder(std::uint32_t orderId) { return CancelRule(orderId, tatCancelOrder, true); }
int Trade::SuspendOrder(std::uint32_t orderId) { return CancelRule(orderId, tatSuspendOrder, false); }
int Trade::ResumeOrder(std::uint32_t orderId) { return CancelRule(orderId, tatResumeOrder, false); }

// Sends a copy carrying the new mark and remark; the stored order does not get them here. Unlike a
// cancel, a mark is accepted in any order state.
int Trade::MarkOrder(std::uint32_t orderId, char mark, const char* text) {
  TOrder copy;
  if (!CopyOrder(orderId, &copy)) return -1;
  copy.StateFlag3 = mark;
  Put(copy.Insert.Remark, Arg(text), 50);
  const int result = Dispatch(SessionUser(copy.Insert.UserNo, copy.Insert.Sign), std::string(Text(copy.Insert.Sign)),
                              &copy, tatMarkOrder, 0);
  if (result != 0) {
    data_->LockData();
    TOrder* own = data_->GetOrder(orderId);
    data_->UnlockData();
    if (own != nullptr) ReportOrderFailure(*own, own->OrderState, result);
  }
  return result;
}

// The request carries the resolved session user, not the caller's text, so an empty user works
// while exactly one login is listed.
int Trade::QryMoney(const char* userNo, const char* sign) {
  TUserRequest request{};
  const std::string user = SessionUser(userNo, sign);
  Put(request.InvestorNo, user);
  return Dispatch(user, S(sign), &request, tatQryMoney, 0);
}

// Starts a password change and notes it in the stored login; -1 if there is no such login. The
// decoded texts are wiped on both paths, and the copy's password fields once the adapter has
// returned.
int Trade::ChangePsw(const char* userNo, const char* oldPassword, const char* newPassword, char type,
                     const char* sign) {
  std::string oldText = DecodePassword(oldPassword), newText = DecodePassword(newPassword);
  TLogin copy;
  {
    data_->LockData();
    TLogin* stored = data_->GetLogin(S(userNo).c_str(), S(sign).c_str());
    if (stored != nullptr) {
      stored->PswState = type;
      // Only for type 'T' does the stored login take the new password, in NewPassword; the stored
      // Password is left unchanged here.
      if (type == 'T') Put(stored->NewPassword, newText, 30);
      copy = *stored;
    }
    data_->UnlockData();
    if (stored == nullptr) {
      WipeText(oldText);
      WipeText(newText);
      return -1;
    }
  }
  // The copy came from the stored record, so its passwords are replaced by the ones the caller
  // gave before it goes to the adapter.
  Put(copy.Password, oldText, 30);
  Put(copy.NewPassword, newText, 30);
  WipeText(oldText);
  WipeText(newText);
  const int result = Dispatch(std::string(Text(copy.UserNo)), S(sign), &copy, tatChangePsw, 0);
  WipeField(copy.Password, sizeof copy.Password);
  WipeField(copy.NewPassword, sizeof copy.NewPassword);
  return result;
}

int Trade::QryBill(const char* userNo, const char* sign, const char* date, char billType, char flag) {
  // An empty user is refused here, although SessionUser could fall back to the only login, because
  // the query record carries the caller's own user text.
  if (Arg(userNo).empty() || Arg(date).empty()) {
    LogError("bill query error, userno: %s, date: %s", S(userNo).c_str(), S(date, 10).c_str());
    return -1;
  }
  TBillQry query{};
  Put(query.UserNo, Arg(userNo), 20);
  query.BillType = billType;
  Put(query.BillDate, Arg(date), 10);
  query.Flag = flag;
  return Dispatch(SessionUser(userNo, sign), S(sign), &query, tatQryBill, 0);
}

// Returns copies of the names, so QryUserProxy can call the adapters one after another with the
// data lock released.
std::vector<std::pair<std::string, std::string>> Trade::ReadyLogins() {
  std::vector<std::pair<std::string, std::string>> ready;
  data_->LockData();
  TDataContainer logins;
  data_->GetLogins(&logins, "");
  for (int i = 0; i < logins.Count(); ++i) {
    const TLogin& l = logins.Get<TLogin>(i);
    if (l.Status == kTipReady) ready.emplace_back(std::string(Text(l.UserNo)), std::string(Text(l.Sign)));
  }
  data_->UnlockData();
  return ready;
}

int Trade::QryUserProxy(const char* userNo, const char* sign) {
  if (!Arg(userNo).empty()) return Dispatch(SessionUser(userNo, sign), S(sign), nullptr, tatQryUserProxy, 0);
  const auto ready = ReadyLogins();
  // Without a user each ready login is asked. Individual failures are not returned, and the result
  // is 0 even if nobody is ready.
  for (auto& [user, s] : ready) Dispatch(user, s, nullptr, tatQryUserProxy, 0);
  return 0;
}

// Returns 1 if the interceptor was added. Registering the same pointer again gives 0 and keeps the
// first flag; CancelRule considers only entries with flag 0.
int Trade::RegisterOrderInterceptor(OrderInterceptor* interceptor, int flag) {
  if (interceptor == nullptr) return 0;
  std::lock_guard<std::mutex> lock(hubLock_);
  return interceptors_.emplace(interceptor, flag).second ? 1 : 0;
}

// Does not wait for an OnCancel already under way, since that runs outside the lock, so the
// interceptor has to outlive such a call.
int Trade::UnregisterOrderInterceptor(OrderInterceptor* interceptor) {
  if (interceptor == nullptr) return 0;
  std::lock_guard<std::mutex> lock(hubLock_);
  return interceptors_.erase(interceptor) != 0 ? 1 : 0;
}

// The route comes from the record itself, without the fallback of SessionUser, so user and sign
// must match an opened session exactly.
int Trade::Request41(void* request) {
  if (request == nullptr) return -1;
  auto* r = static_cast<TCertRequest*>(request);
  return Dispatch(std::string(Text(r->UserNo)), std::string(Text(r->Sign)), r, 41, 0);
}

int Trade::GetSystemInfo(const char* userNo, const char* sign, const void* request) {
  // The const is cast away because Dispatch takes a writable record; for type 39 the adapter
  // receives it as a TSystemInfo it may write to.
  return Dispatch(S(userNo), S(sign), const_cast<void*>(request), 39, 0);
}

}  // namespace korvane::hub
