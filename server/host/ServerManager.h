// ServiceHost's central object: it owns the log, the management pipe, the
// six queues and dispatchers, the channel table and the session, binds the
// server plug-ins on the client's access and builds and sends the frames
// that every handler shares (header, one-integer answers, error answers).
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/Frame.h>
#include <platform/Sync.h>

#include "Dispatcher.h"
#include "FrameSplitter.h"
#include "ManagerPipeReader.h"
#include "ReplyChannels.h"
#include "ServerLog.h"

class TModuleLoaderMgrApi;

namespace servicehost {

class TServerMember;
class ServerCallbacks;
struct BoundPlugins;

using korvane::TAccessReq;

// The code page of a client language's texts: 1028 uses 950; every other
// language 936 (English's default 437 is taken as 936).
unsigned ClientCodePage(uint16_t languageId);

class TServerManager : public IDataRecv, public IFrameSink, public IDispatchHost {
 public:
  static constexpr uint16_t kAccessReq = 0x0001;
  static constexpr uint16_t kLogoutReq = 0x0003;
  static constexpr uint16_t kRegisterPipeReq = 0x0006;

  explicit TServerManager(std::string programFolder);
  ~TServerManager() override;
  TServerManager(const TServerManager&) = delete;
  TServerManager& operator=(const TServerManager&) = delete;

  ServerLog& log() { return log_; }
  const std::string& programFolder() const { return programFolder_; }
  // "\\.\Pipe\%s\KorvaneManagerPipe" with the program folder.
  std::string ManagerPipeName() const;

  // Life cycle (main thread).
  bool CreateManagerPipe();  // logs the outcome; false: no reader
  void StartThreads();       // the reader (if its pipe exists) and the six dispatchers
  // Watches the client once its access is handled; returns when the session
  // ends (logout, client process gone, client treated as gone).
  void RunMainLoop();
  // Releases the plug-ins in order and ends the process with exit code 0.
  [[noreturn]] void ShutDownAndExit();
  // Stops the threads without ending the process (tests).
  void StopThreads();

  // Frames shared by the handlers.
  void BuildFrameHeader(uint8_t* frame, const uint8_t* request, char kind, uint16_t protocolId,
                        uint16_t recordCount, uint16_t recordSize, uint32_t length) const;
  // MoreFollows = 1 - isLast, Length = headLength + RecordSize x RecordCount,
  // sent on the frame's own channel; -1 with "SendSyncEx fail" before access.
  int SendFrame(uint8_t* frame, bool isLast, int32_t headLength);
  // The one-integer answer (id + 1, 'Q', 4 bytes), except for the ids that
  // take none. Returns 0.
  int AnswerResult(const uint8_t* request, int32_t value);
  // Sends a built frame to a channel through TServerMember, or logs
  // "SendSyncEx fail" when the client's access has not been handled.
  // failText is the log line when the session is gone; some answers name
  // their send "SendAsync fail".
  // mode: kHold from a thread other subscribers share (see FullQueue).
  int Send(const uint8_t* frame, uint32_t length, uint32_t channel, const char* failText = "SendSyncEx fail",
           FullQueue mode = FullQueue::kWait);

  // Session.
  void OnAccessReq(const uint8_t* frame);
  void OnLogoutReq(const uint8_t* frame);
  void OnRegisterPipeReq(const uint8_t* frame);

  // IDataRecv: the reader's bytes.
  int OnRecvData(const uint8_t* bytes, uint32_t count) override;
  bool ClientLoggedOut() const override { return loggedOut_.load(); }
  // IFrameSink.
  uint32_t RegisteredClient() const override { return clientProcessId_.load(); }
  void OnFrame(int queue, const uint8_t* frame, uint32_t length) override;
  void OnUnknownKind(const uint8_t* frame, uint32_t length) override;
  // IDispatchHost.
  bool QuitRequested() const override { return quit_.load(); }
  bool SessionOpen() const override { return member_.load() != nullptr; }
  bool QuoteHubBound() const override;
  void OnUnhandledProtocol(const uint8_t* frame) override;
  void OnHandlerFailed(int queue, uint16_t protocolId, const char* what) override;

  // Ends the session from any thread: a reply channel whose client stopped
  // reading counts as the client being gone.
  void ClientGone(uint32_t channel, const char* why);

  TServerMember* member() const { return member_.load(); }
  const korvane::ChannelTable& channels() const { return channels_; }
  HandlerTable& handlers() { return handlers_; }
  // The plug-ins bound on the client's access (all null before it).
  const BoundPlugins& plugins() const { return *plugins_; }
  // The one callback object registered with the plug-ins.
  ServerCallbacks& callbacks() { return *callbacks_; }

  // Session data. The access request stores it before the member exists;
  // the client-ready request (0x0101) may store a new quote source later.
  std::string productText() const;
  uint8_t quoteSourceType() const { return quoteSourceType_.load(); }
  uint16_t languageId() const { return languageId_.load(); }
  std::string packageCode() const;
  // Stores a request's product text, language, quote source type, client
  // format and code page (access and client-ready requests).
  void StoreClientInfo(const TAccessReq& request);
  void SetPackageCode(const char* code11);
  uint8_t newClientFormat() const { return newClientFormat_.load(); }
  unsigned clientCodePage() const { return clientCodePage_.load(); }

 private:
  void RegisterSessionHandlers();
  bool LoadServerPlugins();
  void SendErrorAnswer(const uint8_t* request, int32_t errorCode);

  const std::string programFolder_;
  ServerLog log_;
  std::atomic<TServerMember*> member_{nullptr};
  ManagerPipeReader reader_;
  bool readerCreated_ = false;
  std::atomic<bool> quit_{false};
  std::atomic<bool> loggedOut_{false};  // a logout frame came through the reader
  std::atomic<bool> clientGone_{false};
  std::unique_ptr<ServerCallbacks> callbacks_;
  std::unique_ptr<BoundPlugins> plugins_;
  std::atomic<uint32_t> clientProcessId_{0};
  // Session data, written by the access handler before the member exists.
  mutable std::mutex textMutex_;  // guards packageCode_ and productText_
  char packageCode_[11] = "000103";
  std::atomic<uint16_t> languageId_{2052};
  std::atomic<uint8_t> quoteSourceType_{0};
  char productText_[21] = {};
  std::atomic<uint8_t> newClientFormat_{0};
  std::atomic<unsigned> clientCodePage_{936};
  korvane::ChannelTable channels_;
  HandlerTable handlers_;
  DispatcherSet dispatchers_;
  platform::Event logoutEvent_{true};
  ReplyOptions replyOptions_;
};

}  // namespace servicehost
