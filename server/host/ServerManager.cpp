/*
 * Bytes from the management pipe are split into frames, queued by OnFrame and taken up by the
 * dispatchers, whose handlers answer through Send. The access request is the turning point: it
 * binds the plug-ins and creates the member that owns the reply channels, and until then Send can
 * only log and return -1. Logout and a client that stops reading set quit_ and the event
 * RunMainLoop waits on, while the end of the client's process wakes that loop directly.
 * ShutDownAndExit then stops the threads before it releases what the handlers use.
 */
#include "ServerManager.h"

#include <unistd.h>

#include <cstring>

#include <platform/Process.h>

#include "PluginBinding.h"
#include "RequestHandlers.h"
#include "ServerCallbacks.h"
#include "ServerMember.h"

namespace servicehost {

using korvane::TFrameHeader;

namespace {

// Headers are copied in and out with memcpy because a frame is a plain byte pointer with no
// promised alignment. A changed header therefore has no effect until WriteHeader puts it back.
TFrameHeader ReadHeader(const uint8_t* frame) {
  TFrameHeader header;
  std::memcpy(&header, frame, sizeof(header));
  return header;
}

void WriteHeader(uint8_t* frame, const TFrameHeader& header) { std::memcpy(frame, &header, sizeof(header)); }

// Answer ids for which AnswerResult sends nothing.
bool AnswersNothing(uint16_t requestId) {
  switch (requestId) {
    case 0x4000: case 0x4002: case 0x4004: case 0x4006: case 0x5000: case 0x5002: case 0x5006:
    case 0x5008: case 0x5010: case 0x5012: case 0x5100: case 0x5102: case 0x5300: case 0x5302:
    case 0x530C: case 0x530E: case 0x5500: case 0x5600: case 0x5B00: case 0x5B02: case 0x5B04:
    case 0x5B06: case 0x5B08: case 0x5B0A: case 0x5B12:
      return true;
    default:
      return false;
  }
}

}  // namespace

unsigned ClientCodePage(uint16_t languageId) { return languageId == 1028 ? 950u : 936u; }

// Members are built in the order the class declares them, not in the order of this list.
// programFolder_ must stay declared before log_, which reads it, and handlers_ before
// dispatchers_.
TServerManager::TServerManager(std::string programFolder)
    : programFolder_(std::move(programFolder)),
      log_(programFolder_, this),
      reader_(log_, *this),
      callbacks_(std::make_unique<ServerCallbacks>(*this)),
      plugins_(std::make_unique<BoundPlugins>()),
      dispatchers_(handlers_, *this),
      replyOptions_(ReplyOptions::FromEnvironment()) {
  RegisterSessionHandlers();
  RegisterTradeHandlers(*this);
  RegisterQuoteHandlers(*this);
}

// The threads stop first because handlers use the member. The member is deleted here, ahead of the
// automatic destruction of plugins_, since its destructor still calls the trade hub to unregister.
TServerManager::~TServerManager() {
  StopThreads();
  delete member_.exchange(nullptr);
}

std::string TServerManager::productText() const {
  std::lock_guard<std::mutex> lock(textMutex_);
  return productText_;
}

std::string TServerManager::packageCode() const {
  std::lock_guard<std::mutex> lock(textMutex_);
  return packageCode_;
}

// The lock covers the text alone; the other values are atomics, each stored on its own, so a
// concurrent reader may see new and old ones together. Language 1028 gives code page 950, and 2052
// gives 936.
void TServerManager::StoreClientInfo(const TAccessReq& request) {
  {
    std::lock_guard<std::mutex> lock(textMutex_);
    std::memcpy(productText_, request.ProductText, sizeof(productText_));
    productText_[sizeof(productText_) - 1] = '\0';
    // "v8.5" anywhere in the text marks the old format (0). Any other text, an empty one included,
    // counts as the new format (1).
    newClientFormat_ = std::strstr(productText_, "v8.5") != nullptr ? 0 : 1;
  }
  quoteSourceType_ = request.QuoteSourceType;
  languageId_ = request.LanguageId;
  clientCodePage_ = ClientCodePage(request.LanguageId);
}

// The copy takes 11 bytes without stopping at a zero, so the caller must supply that many. The
// last one is overwritten by the terminator, which leaves at most 10 characters.
void TServerManager::SetPackageCode(const char* code11) {
  std::lock_guard<std::mutex> lock(textMutex_);
  std::memcpy(packageCode_, code11, sizeof(packageCode_));
  packageCode_[sizeof(packageCode_) - 1] = '\0';
}

std::string TServerManager::ManagerPipeName() const {
  return "\\\\.\\Pipe\\" + programFolder_ + "\\KorvaneManagerPipe";
}

void TServerManager::RegisterSessionHandlers() {
  handlers_.Register(kAccessQueue, kAccessReq, [this](const uint8_t* f) { OnAccessReq(f); });
  handlers_.Register(kAccessQueue, kLogoutReq, [this](const uint8_t* f) { OnLogoutReq(f); });
  handlers_.Register(kAccessQueue, kRegisterPipeReq, [this](const uint8_t* f) { OnRegisterPipeReq(f); });
}

bool TServerManager::CreateManagerPipe() {
  std::string error;
  const std::string name = ManagerPipeName();
  if (!reader_.Create(name, &error)) {
    log_.WriteLog("管理管道创建失败\n");
    return false;
  }
  log_.WriteLog(name.c_str());
  // StartThreads checks this flag: without a pipe the reader is not started, but the dispatchers
  // are.
  readerCreated_ = true;
  return true;
}

void TServerManager::StartThreads() {
  if (readerCreated_) reader_.Start();
  dispatchers_.Start();
}

// quit_ goes first so that OnRecvData takes in no more frames. The reader stops before the
// dispatchers because it is the one filling their queues.
void TServerManager::StopThreads() {
  quit_ = true;
  reader_.Stop();
  dispatchers_.Stop();
}

// ---- Frames ----------------------------------------------------------------

void TServerManager::BuildFrameHeader(uint8_t* frame, const uint8_t* request, char kind, uint16_t protocolId,
                                      uint16_t recordCount, uint16_t recordSize, uint32_t length) const {
  // Starting from the header already in the buffer keeps the fields not set below, such as
  // Sequence when there is no request. The buffer must therefore be initialised, which the answers
  // here do by zeroing it.
  TFrameHeader header = ReadHeader(frame);
  header.Magic = korvane::kFrameMagic;
  header.Version = korvane::kFrameVersion;
  header.Kind = kind;
  header.ProtocolId = protocolId;
  header.RecordCount = recordCount;
  header.RecordSize = recordSize;
  header.Length = length;
  header.MoreFollows = 0;
  header.ErrorCode = 0;
  header.Channel = channels_.ForNotification(protocolId);
  header.ClientProcessId = clientProcessId_.load();
  // An answer takes its sequence, process id and channel from the request, so it returns to the
  // channel that asked. A notification keeps the channel the table gives for its protocol id.
  if (request != nullptr) {
    const TFrameHeader asked = ReadHeader(request);
    header.Sequence = asked.Sequence;
    header.ClientProcessId = asked.ClientProcessId;
    header.Channel = asked.Channel;
  }
  WriteHeader(frame, header);
}

int TServerManager::Send(const uint8_t* frame, uint32_t length, uint32_t channel, const char* failText,
                         FullQueue mode) {
  TServerMember* member = member_.load();
  if (member == nullptr) {
    log_.WriteLog(failText);
    return -1;
  }
  return member->SendSyncEx(frame, length, channel, mode);
}

int TServerManager::SendFrame(uint8_t* frame, bool isLast, int32_t headLength) {
  TFrameHeader header = ReadHeader(frame);
  header.MoreFollows = isLast ? 0 : 1;
  // Length counts the whole frame, so headLength has to include the frame header. Three records of
  // 100 bytes add 300 to it. The widening to 32 bits matters because two 16-bit factors would
  // otherwise be multiplied as signed int, which 65535 x 65535 overflows.
  header.Length = static_cast<uint32_t>(headLength) + uint32_t{header.RecordSize} * header.RecordCount;
  WriteHeader(frame, header);
  return Send(frame, header.Length, header.Channel);
}

// The answer id is the request id plus one: 0x5004 is answered as 0x5005, while 0x5002 is on the
// silent list and gets nothing. The result of Send is not passed on, so 0 does not prove delivery.
int TServerManager::AnswerResult(const uint8_t* request, int32_t value) {
  const TFrameHeader asked = ReadHeader(request);
  if (AnswersNothing(asked.ProtocolId)) return 0;
  uint8_t frame[korvane::kFrameHeaderSize + 4] = {};
  BuildFrameHeader(frame, request, korvane::kKindQuote, static_cast<uint16_t>(asked.ProtocolId + 1), 1, 4,
                   sizeof(frame));
  std::memcpy(frame + korvane::kFrameHeaderSize, &value, 4);
  Send(frame, sizeof(frame), asked.Channel);
  return 0;
}

void TServerManager::SendErrorAnswer(const uint8_t* request, int32_t errorCode) {
  const TFrameHeader asked = ReadHeader(request);
  uint8_t frame[korvane::kFrameHeaderSize] = {};
  BuildFrameHeader(frame, request, asked.Kind, static_cast<uint16_t>(asked.ProtocolId + 1), 0, 0, sizeof(frame));
  // BuildFrameHeader clears ErrorCode, so the code can only be put in after it has run.
  TFrameHeader header = ReadHeader(frame);
  header.ErrorCode = errorCode;
  WriteHeader(frame, header);
  Send(frame, sizeof(frame), asked.Channel);
}

// ---- Incoming frames ---------------------------------------------------------

int TServerManager::OnRecvData(const uint8_t* bytes, uint32_t count) {
  if (quit_) return 0;
  // SplitFrames calls back into this object, so OnFrame and OnUnknownKind run on the reader's
  // thread before it returns. The result is logged here and handed on to the reader.
  const int result = SplitFrames(bytes, count, *this);
  switch (result) {
    case kSplitBadMagic:
      log_.WriteLog("检查帧头标志异常，管理管道退出");
      break;
    case kSplitBadLength:
      log_.WriteLog("数据大小异常，管理管道退出");
      break;
    case kSplitSecondClient:
      log_.WriteLog("多个终端接入，管理管道退出");
      break;
    default:
      break;
  }
  return result;
}

void TServerManager::OnFrame(int queue, const uint8_t* frame, uint32_t length) {
  // Noted on the reader's own thread, before the client can close its end.
  if (ReadHeader(frame).ProtocolId == kLogoutReq) loggedOut_ = true;
  dispatchers_.queue(queue).Push(frame, length);
}

void TServerManager::OnUnknownKind(const uint8_t* frame, uint32_t) {
  // Before the access there is no reply channel, so the frame is dropped without the failure line
  // Send would log.
  if (member_.load() != nullptr) SendErrorAnswer(frame, korvane::kErrUnhandledProtocol);
}

void TServerManager::OnUnhandledProtocol(const uint8_t* frame) {
  log_.LogFormat("未处理的协议 %d", ReadHeader(frame).ProtocolId);
  SendErrorAnswer(frame, korvane::kErrUnhandledProtocol);
}

void TServerManager::OnHandlerFailed(int queue, uint16_t protocolId, const char* what) {
  log_.LogFormat("处理协议 0x%04X 时发生异常(队列 %d): %s，该请求已丢弃", protocolId, queue, what);
}

bool TServerManager::QuoteHubBound() const { return plugins_->quoteHub != nullptr; }

// ---- Session -------------------------------------------------------------------

void TServerManager::OnAccessReq(const uint8_t* frame) {
  log_.WriteLog("客户端接入请求");
  const TFrameHeader asked = ReadHeader(frame);
  // An access request without a record gets no answer and leaves the session unopened.
  if (asked.RecordCount == 0) return;
  uint8_t answer[korvane::kFrameHeaderSize + 4] = {};
  BuildFrameHeader(answer, frame, korvane::kKindAccess, 0x0002, 1, 4, sizeof(answer));
  // This copy is held back while the steps below may still set ErrorCode; WriteHeader then stores
  // it just before the send.
  TFrameHeader header = ReadHeader(answer);
  // A second access is refused with an error and leaves the running session's data and plug-ins
  // untouched.
  if (member_.load() != nullptr) {
    log_.WriteLog("客户端重复接入");
    header.ErrorCode = korvane::kErrAlreadyConnected;
    WriteHeader(answer, header);
    Send(answer, sizeof(answer), asked.Channel);
    return;
  }
  log_.WriteLog("服务插件加载");
  // The client sends 24 bytes here; read what is present, zero the rest.
  TAccessReq request{};
  std::memcpy(&request, frame + korvane::kFrameHeaderSize,
              std::min<size_t>(sizeof(request), asked.Length - korvane::kFrameHeaderSize));
  request.ProductText[sizeof(request.ProductText) - 1] = '\0';
  StoreClientInfo(request);
  clientProcessId_ = asked.ClientProcessId;  // from now on frames of other processes are refused

  // A failed load does not end the access. The member is still created, because the answer
  // carrying the error needs its reply channels.
  if (!LoadServerPlugins()) {
    log_.WriteLog("服务端插件加载失败");
    header.ErrorCode = korvane::kErrPluginsMissing;
  }
  if (plugins_->marketFeed != nullptr) {
    log_.WriteLog("行情插件初始化");
    plugins_->SetUpMarketFeed(quoteSourceType_, productText().c_str(), languageId_, *callbacks_);
  }
  log_.WriteLog("服务交易对象初始化");
  // Storing the pointer opens the session: SessionOpen turns true, Send starts to work and
  // RunMainLoop begins to watch the client. The client data and process id must be in place by
  // then.
  member_ = new TServerMember(log_, this, plugins_->loader, plugins_->accessGateway, languageId_, programFolder_,
                              clientProcessId_.load(), replyOptions_,
                              [this](uint32_t channel, const char* why) { ClientGone(channel, why); });
  const uint32_t ownPid = static_cast<uint32_t>(::getpid());
  std::memcpy(answer + korvane::kFrameHeaderSize, &ownPid, 4);
  WriteHeader(answer, header);
  Send(answer, sizeof(answer), asked.Channel);
  if (header.ErrorCode == 0) log_.WriteLog("客户端接入成功");
}

void TServerManager::OnLogoutReq(const uint8_t* frame) {
  uint8_t answer[korvane::kFrameHeaderSize + 1] = {};
  BuildFrameHeader(answer, frame, korvane::kKindAccess, 0x0004, 1, 1, sizeof(answer));
  quit_ = true;
  // The answer is queued before the main thread is woken, so the shut-down
  // flushes it to the client.
  Send(answer, sizeof(answer), ReadHeader(frame).Channel);
  logoutEvent_.Set();
}

void TServerManager::OnRegisterPipeReq(const uint8_t* frame) {
  const TFrameHeader asked = ReadHeader(frame);
  // With 20 body bytes, a RecordSize of 8 and a RecordCount of 5, count becomes 2. A RecordSize of
  // 0 yields no records and avoids the division.
  const uint32_t body = asked.Length - korvane::kFrameHeaderSize;
  // Only records wholly inside the frame are read.
  const uint32_t count = asked.RecordSize == 0 ? 0 : std::min<uint32_t>(asked.RecordCount, body / asked.RecordSize);
  for (uint32_t i = 0; i < count; ++i) {
    // A record shorter than the structure leaves its remaining fields zero. A longer one loses its
    // tail, and the step by RecordSize still finds the next record.
    korvane::TPipeReg reg{};
    std::memcpy(&reg, frame + korvane::kFrameHeaderSize + i * asked.RecordSize,
                std::min<size_t>(sizeof(reg), asked.RecordSize));
    switch (reg.Letter) {
      case 'A':
        channels_.Set('A', reg.Channel);
        log_.WriteLog("注册接入通知管道");
        break;
      case 'H':
      case 'Q':
        channels_.Set('Q', reg.Channel);
        // The chart channel falls back to the quote channel only while it has none of its own. A
        // 'U' record sets it regardless, so the order of the two records does not matter.
        if (channels_.Get('U') == 0) channels_.Set('U', reg.Channel);
        log_.WriteLog("注册行情通知管道");
        break;
      case 'R':
        channels_.Set('R', reg.Channel);
        log_.WriteLog("注册交易表格通知管道");
        break;
      case 'T':
        channels_.Set('T', reg.Channel);
        // The same fallback for tables: 'T' on 7 followed by 'R' on 9 leaves R on 9, and so does
        // the reverse order.
        if (channels_.Get('R') == 0) channels_.Set('R', reg.Channel);
        log_.WriteLog("注册交易通知管道");
        break;
      case 'U':
        channels_.Set('U', reg.Channel);
        log_.WriteLog("注册行情图表通知管道");
        break;
      default:
        break;
    }
  }
  uint8_t answer[korvane::kFrameHeaderSize] = {};
  BuildFrameHeader(answer, frame, korvane::kKindAccess, 0x0007, 0, 1, sizeof(answer));
  Send(answer, sizeof(answer), asked.Channel);
}

bool TServerManager::LoadServerPlugins() {
  return plugins_->Load(log_, programFolder_, languageId_, *callbacks_);
}

// ---- Life cycle ------------------------------------------------------------------

void TServerManager::ClientGone(uint32_t channel, const char* why) {
  // Both flags are set before the event, so the main loop finds them when it wakes and logs the
  // right reason.
  clientGone_ = true;
  quit_ = true;
  logoutEvent_.Set();
}

void TServerManager::RunMainLoop() {
  for (;;) {
    const uint32_t pid = clientProcessId_.load();
    // Both conditions are needed: the process id is stored early in the access, the member only
    // once the plug-ins have been handled.
    if (member_.load() != nullptr && pid != 0) {
      std::unique_ptr<platform::Process> client = platform::Process::Open(static_cast<int>(pid));
      if (!client) {
        log_.WriteLog("无法通过进程号找到对方线程，对方线程已退出");
        quit_ = true;
        return;
      }
      // One wait without a time limit covers both endings: 0 means the client's process ended, any
      // other result is taken as the event. clientGone_ then tells an unresponsive pipe from a
      // logout.
      const int woke = client->WaitWithEvent(&logoutEvent_, platform::kInfinite);
      quit_ = true;
      if (woke == 0) {
        log_.WriteLog("对方线程退出,未收到登出请求");
      } else if (clientGone_) {
        log_.WriteLog("客户端管道无响应，视为对方线程退出");
      } else {
        log_.WriteLog("对方线程请求退出");
      }
      return;
    }
    // Reached when the session ends before an access was completed, for example by an early
    // logout.
    if (quit_) return;
    // Before the access: look again once a second.
    logoutEvent_.Wait(1000);
  }
}

void TServerManager::ShutDownAndExit() {
  // No dispatcher may still be inside a plug-in that is about to be freed:
  // the reader and the dispatchers are stopped and joined first.
  StopThreads();
  log_.WriteLog("退出释放插件");
  plugins_->ReleaseMarketFeed(*callbacks_);
  // Closing the channels flushes queued frames, the logout answer among them. It has to happen
  // before _exit, which runs no destructors.
  if (TServerMember* member = member_.load()) member->CloseAll();
  plugins_->FreeAll();
  log_.WriteLog("退出释放插件结束");
  ::_exit(0);
}

}  // namespace servicehost
