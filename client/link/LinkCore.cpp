/*
 * Builds the link between a client and its server and routes traffic through it. The constructor
 * loads the settings, creates the transport and registers the handlers, then builds the parts on
 * top. Outgoing requests run through Send, which frames them and either writes them to a pipe or
 * queues them in held_ until ReleaseHeldRequests drains the queue. Access data and quote data
 * finish independently, and readiness is announced once both flags are set. heldMutex_ guards the
 * queue, accountMutex_ the account, and stateMutex_ the flags, addresses and package info; the
 * locks are released before clients are notified.
 */
#include "LinkCore.h"

#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include <korvane/LangPackApi.h>
#include <platform/Profile.h>

#include "ServerWatch.h"
#include "refdata/RefDataLink.h"

namespace clientlink {

namespace {

// Layout of packageInfo_: a 563-byte record that starts with the 11-byte package code, then the
// 21-byte version, 563 + 21 = 584 bytes together.
constexpr std::size_t kPackageCodeSize = 11;
constexpr std::size_t kPackageRecordSize = 563;
constexpr std::size_t kVersionSize = 21;
// Frames kept for the acceptance at most (a saved workspace asks for a few
// dozen).
constexpr std::size_t kMaxHeldFrames = 4096;

// The object's address ends the name, so two cores alive in one process and created in the same
// second still get different log files.
std::string DataLogName(const void* self) {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char name[96];
  std::snprintf(name, sizeof name, "Data %04d-%02d-%02d %02d%02d%02d %lx.txt", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(self)));
  return name;
}

// Zeroing first and copying at most size - 1 bytes keeps the field terminated: an 11-byte field
// takes 10 characters and drops the rest. A size of 0 must not be passed, since size - 1 would
// wrap.
void CopyCut(char* field, std::size_t size, const std::string& text) {
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

// Built on the first call and shared by the cores whose options bring no services of their own.
TPluginServices& ProcessPluginServices() {
  static TPluginServices services;
  return services;
}

TLinkCore::TLinkCore(const TLinkOptions& options)
    : clientFolder_(options.clientFolder),
      services_(options.services ? *options.services : ProcessPluginServices()),
      clientPid_(static_cast<std::uint32_t>(::getpid())),
      log_(LinkLogFolder(options.clientFolder) + DataLogName(this), true),
      settings_(options.clientFolder + "/config") {
  settings_.Load();
  transport_ = std::make_unique<CPipeClient>(clientFolder_, clientPid_, this, options.writeTimeoutMs);

  const std::string pub = clientFolder_ + "/config/korvane.Default.pub";
  const std::string package = platform::ProfileGetString(pub, "korvane", "package", "000105").substr(0, 10);
  mode_ = platform::ProfileGetInt(pub, "korvane", "mode", 0);
  const std::string version =
      platform::ProfileGetString(clientFolder_ + "/update.ini", "version", "cur", "9.5.1.1").substr(0, 20);
  CopyCut(reinterpret_cast<char*>(packageInfo_), kPackageCodeSize, package);
  // Placed behind the 563-byte record, so StorePackageInfo can replace the record later without
  // touching the version.
  CopyCut(reinterpret_cast<char*>(packageInfo_) + kPackageRecordSize, kVersionSize, version);

  RegisterHandlers();
  // Created before the parts and destroyed after them.
  refData_ = std::make_unique<TRefDataLink>(*this);
  parts_[int(TPartKind::Login)] = CreateLoginPart(*this);
  parts_[int(TPartKind::Order)] = CreateOrderPart(*this);
  parts_[int(TPartKind::Table)] = CreateTablePart(*this);
  parts_[int(TPartKind::Strategy)] = CreateStrategyPart(*this);
  parts_[int(TPartKind::Alert)] = CreateAlertPart(*this);
  parts_[int(TPartKind::Hub)] = CreateHubPart(*this);
}

TLinkCore::~TLinkCore() {
  // Threads first: the watch and the readers call into everything below.
  // No watch can start once watchStarted_ is set.
  std::unique_ptr<TServerWatch> watch;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    watchStarted_ = true;
    // Only the pointer moves under the lock. Destroying the watch waits until the lock is free, so
    // a callback that needs stateMutex_ can still finish.
    watch.swap(watch_);
  }
  watch.reset();
  transport_->Shutdown();
  {
    std::lock_guard<std::mutex> lock(heldMutex_);
    // Frames that never left may hold passwords, so their bytes are wiped before the memory is
    // released.
    for (THeldFrame& f : held_) explicit_bzero(f.bytes.data(), f.bytes.size());
    held_.clear();
  }
  transport_.reset();
  for (auto& part : parts_) part.reset();
  refData_.reset();
}

TLinkCore::TAccount TLinkCore::CurrentAccount() {
  std::lock_guard<std::mutex> lock(accountMutex_);
  return account_;
}

// Null counts as an empty string. Both fields change under one lock, so CurrentAccount never
// returns the user of one account with the sign of another.
void TLinkCore::SetCurrentAccount(const char* user, const char* sign) {
  std::lock_guard<std::mutex> lock(accountMutex_);
  CopyCut(account_.user, sizeof account_.user, user ? user : "");
  CopyCut(account_.sign, sizeof account_.sign, sign ? sign : "");
}

// Turns a two-digit month into its English name with a leading space: "03" gives 0 * 10 + 3 = 3
// and so " MAR". The result is empty when English is off, the length is not 2 or the number is
// outside 1 to 12, as with "13".
std::string TLinkCore::MonthName(const std::string& month) const {
  static const char* const kNames[12] = {" JAN", " FEB", " MAR", " APR", " MAY", " JUN",
                                         " JUL", " AUG", " SEP", " OCT", " NOV", " DEC"};
  if (!english_.load() || month.size() != 2) return "";
  const int m = (month[0] - '0') * 10 + (month[1] - '0');
  return (m >= 1 && m <= 12) ? kNames[m - 1] : "";
}

std::wstring TLinkCore::LangText(int number) const {
  // Loaded once, so the null check and the call see the same pointer.
  ILangPack* lang = services_.lang.load();
  if (!lang) return L"";
  const wchar_t* text = lang->GetString(number, -1);
  return text ? text : L"";
}

void TLinkCore::LogFormat(const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  log_.Write(text);
}

// Returns -1 for an oversized body or a refused frame, 0 for a frame that was queued, otherwise
// the transport's write result. A 0 therefore doesn't prove that the frame has left.
int TLinkCore::Send(const TRequest& request, std::uint32_t* sequenceOut) {
  // Comparing against the limit minus the header keeps the sum on the next line from wrapping for
  // a huge bodySize.
  if (request.bodySize > korvane::kFrameMaxLength - korvane::kFrameHeaderSize) return -1;
  const std::uint32_t length = korvane::kFrameHeaderSize + request.bodySize;
  std::vector<std::uint8_t> frame(length, 0);
  korvane::TFrameHeader head{};
  head.Magic = korvane::kFrameMagic;
  head.Length = length;
  head.Version = korvane::kFrameVersion;
  head.Kind = request.kind;
  head.ProtocolId = request.id;
  // Sequence 0 asks for a fresh number; any other value is kept.
  head.Sequence = request.sequence ? request.sequence : NextSequence();
  head.ClientProcessId = clientPid_;
  head.Channel = request.pipe;
  head.MoreFollows = request.more;
  head.RecordSize = request.recordSize;
  head.RecordCount = request.recordCount;
  head.ErrorCode = request.error;
  std::memcpy(frame.data(), &head, sizeof head);
  if (request.body && request.bodySize) std::memcpy(frame.data() + sizeof head, request.body, request.bodySize);
  // Set before the frame is queued or written, so the caller has the number even when the call
  // then fails.
  if (sequenceOut) *sequenceOut = head.Sequence;
  // A writePipe of 0 or more changes only the pipe written to; the header's Channel still names
  // request.pipe.
  const std::uint32_t pipe = request.writePipe >= 0 ? static_cast<std::uint32_t>(request.writePipe) : request.pipe;
  int result = 0;
  if (HoldUntilAccepted(request.id, frame, pipe, &result)) return result;
  result = transport_->Write(frame.data(), static_cast<int>(length), pipe);
  // Login, password-change and site-login frames carry passwords: leave no
  // copy in freed memory.
  explicit_bzero(frame.data(), frame.size());
  return result;
}

// True means the frame was dealt with here, queued or refused, and *result is the answer for Send.
// False leaves the frame untouched for the caller to write.
bool TLinkCore::HoldUntilAccepted(std::uint16_t id, std::vector<std::uint8_t>& frame, std::uint32_t pipe,
                                  int* result) {
  // The access sequence's own frames: the access request, the
  // registrations and the access-data initialisation.
  if (id == 0x0001 || id == 0x0006 || id == 0x2001) return false;
  std::unique_lock<std::mutex> lock(heldMutex_);
  if (released_) return false;
  // Connected with nothing kept: the frame goes now. Once one frame is
  // kept, every later one queues behind it, so none overtakes another (a
  // table's set-up never reaches the server before its table).
  if (held_.empty() && transport_->IsConnected()) return false;
  // A logout before acceptance is refused rather than queued. Once accepted_ is set it queues like
  // other frames while the backlog drains.
  if (id == 0x0003 && !accepted_) {
    lock.unlock();
    Log("服务端未接入,不发送登出请求");
    *result = -1;
    return true;
  }
  if (held_.size() >= kMaxHeldFrames) {
    // Read and set under the lock, so the full queue is logged once, however many frames are
    // refused.
    const bool first = !heldFullLogged_;
    heldFullLogged_ = true;
    lock.unlock();
    explicit_bzero(frame.data(), frame.size());
    if (first) LogFormat("服务端接入前的请求超过%zu个,不再保留 协议号:0x%04X", kMaxHeldFrames, id);
    *result = -1;
    return true;
  }
  // The buffer itself moves into the queue, so wiping it falls to ReleaseHeldRequests or the
  // destructor.
  held_.push_back({std::move(frame), pipe});
  *result = 0;
  return true;
}

void TLinkCore::ReleaseHeldRequests() {
  std::size_t kept = 0;
  {
    std::lock_guard<std::mutex> lock(heldMutex_);
    accepted_ = true;
    kept = held_.size();
  }
  // Said before they leave (frames asked for meanwhile follow them).
  if (kept > 0) LogFormat("服务端接入,发送接入前的请求 %zu 个", kept);
  // One frame is taken per lock and written with the lock free, so Send can go on queueing
  // meanwhile. released_ is set in the same locked step that finds the queue empty; otherwise a
  // frame queued in between would stay behind unsent.
  for (;;) {
    THeldFrame next;
    {
      std::lock_guard<std::mutex> lock(heldMutex_);
      if (held_.empty()) {
        released_ = true;
        break;
      }
      next = std::move(held_.front());
      held_.pop_front();
    }
    transport_->Write(next.bytes.data(), static_cast<int>(next.bytes.size()), next.pipe);
    explicit_bzero(next.bytes.data(), next.bytes.size());
  }
}

std::size_t TLinkCore::HeldRequestCount() {
  std::lock_guard<std::mutex> lock(heldMutex_);
  return held_.size();
}

// Picks the pipe from the id's range, checked in ascending order: 0x2000 still goes to pipe 3,
// 0x2001 to pipe 1, 0x3000 to pipe 5, and ids above 0x5FFF keep the default 5. The body is a
// single zero byte, described as one record of size 1.
int TLinkCore::SendSimpleRequest(std::uint16_t id) {
  std::uint32_t pipe = 5;
  if (id < 0x1001) pipe = 0;
  else if (id <= 0x2000) pipe = 3;
  else if (id <= 0x2FFF) pipe = 1;
  else if (id <= 0x4FFF) pipe = 5;
  else if (id <= 0x5FFF) pipe = 3;
  const std::uint8_t zero = 0;
  return Send({.kind = 'A', .id = id, .pipe = pipe, .body = &zero, .bodySize = 1, .recordSize = 1, .recordCount = 1});
}

void TLinkCore::NotifyEvent(std::uint8_t code) {
  Notify<korvane::IClientEventSpi>(korvane::kSpiClientEvent, [&](korvane::IClientEventSpi* spi) { spi->OnEvent(code); });
}

void TLinkCore::NotifyState(std::uint8_t state) {
  Notify<korvane::IClientEventSpi>(korvane::kSpiClientEvent,
                                   [&](korvane::IClientEventSpi* spi) { spi->OnStateChange(state); });
}

// Pairs with OnQuoteDataComplete, in either order. Each sets its own flag and reads the other's
// under one lock, so whichever comes second sees both and raises readiness.
void TLinkCore::OnAccessDataComplete() {
  Log("接入数据请求完成!");
  bool raise = false;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    accessComplete_ = true;
    raise = quoteReady_;
  }
  if (!raise) return;
  Log("接入数据和行情数据准备就绪!");
  RaiseReady();
}

void TLinkCore::OnQuoteDataComplete() {
  Log("行情数据准备就绪");
  bool raise = false;
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    quoteReady_ = true;
    raise = accessComplete_;
  }
  if (!raise) return;
  Log("行情和接入数据准备就绪");
  RaiseReady();
}

// Returns false while either half is missing, leaving the first ready state to the two completion
// methods.
bool TLinkCore::OnQuoteReconnected() {
  {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (!accessComplete_ || !quoteReady_) return false;
  }
  Log("行情重连成功");
  NotifyState(korvane::kStateReady);
  return true;
}

// Must be called without stateMutex_, which GetQuoteAddress takes. Quote loss follows ready, so it
// is the last state clients hear.
void TLinkCore::RaiseReady() {
  NotifyState(korvane::kStateReady);
  if (GetQuoteAddress(false).ConnectFlag == 'e') {
    Log("行情断线");
    NotifyState(korvane::kStateQuoteLost);
  }
}

bool TLinkCore::IsAccessDataComplete() {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return accessComplete_;
}

bool TLinkCore::IsQuoteDataComplete() {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return quoteReady_;
}

void TLinkCore::OnServerGone() {
  {
    // Test and set share one lock, so several threads reporting the loss produce a single event.
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (serverGone_) return;
    serverGone_ = true;
  }
  // Closed before anyone hears of it, as a reply pipe's end of file closes
  // it: from the event on, every write answers -2.
  transport_->SetOpen(false);
  NotifyEvent(korvane::kEventServerGone);
}

void TLinkCore::OnTransportStuck() {
  Log("管理管道写超时,服务端视为退出");
  OnServerGone();
}

void TLinkCore::SetAccessItemDone(TAccessItem item) {
  std::lock_guard<std::mutex> lock(stateMutex_);
  accessItems_[int(item)] = true;
}

bool TLinkCore::IsAccessItemDone(TAccessItem item) {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return accessItems_[int(item)];
}

void TLinkCore::StorePackageInfo(const void* record563) {
  std::lock_guard<std::mutex> lock(stateMutex_);
  std::memcpy(packageInfo_, record563, kPackageRecordSize);
}

// The caller's buffer needs room for the record and the version, 584 bytes.
void TLinkCore::GetPackageInfo(void* out584) {
  std::lock_guard<std::mutex> lock(stateMutex_);
  std::memcpy(out584, packageInfo_, sizeof packageInfo_);
}

std::string TLinkCore::PackageCode() {
  std::lock_guard<std::mutex> lock(stateMutex_);
  const char* code = reinterpret_cast<const char*>(packageInfo_);
  // The length is bounded because a stored record may fill all 11 bytes without a terminator.
  return std::string(code, strnlen(code, kPackageCodeSize));
}

void TLinkCore::SetQuoteAddress(bool history, const korvane::TQuoteAddr& address) {
  std::lock_guard<std::mutex> lock(stateMutex_);
  quoteAddress_[history ? 1 : 0] = address;
}

korvane::TQuoteAddr TLinkCore::GetQuoteAddress(bool history) {
  std::lock_guard<std::mutex> lock(stateMutex_);
  return quoteAddress_[history ? 1 : 0];
}

}  // namespace clientlink
