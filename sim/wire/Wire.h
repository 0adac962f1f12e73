// The wire between the stand-in libraries and simfront: length-prefixed
// binary frames carrying one CTP record each, the message ids, and the
// connection loop that reads, checks and writes them (plain TCP or TLS).
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ctp/CtpFields.h"

typedef struct ssl_st SSL;

namespace sim {

enum class Msg : uint16_t {
  Hello = 1,         // client -> front, HelloRecord
  FrontReady,        // front -> client, no record: the front accepts the session
  NameServerQuery,   // client -> name server, CThostFtdcFensUserInfoField
  NameServerAnswer,  // name server -> client, AddressRecord
  FailRequests,      // front -> client, FailRequestsRecord (fault for tests)
  OnRspError,        // front -> client, RspInfo only
  T2Message,         // both ways, T2Record (the Hundsun T2 stand-in's sessions)
  T2Variable,        // both ways, a T2 business message of variable size (T2Wire.h)
  CtpBase = 64,
#define CTP_REQ(name, record, builds) name,
#define CTP_RSP(name, record, builds) name,
#define CTP_RTN(name, record, builds) name,
#define CTP_ERRRTN(name, record, builds) name,
#include "CtpMessages.def"
#undef CTP_REQ
#undef CTP_RSP
#undef CTP_RTN
#undef CTP_ERRRTN
  End
};

// Size of the record a message must carry; 0 for messages without record.
uint32_t ExpectedRecordSize(Msg msg);
const char* MsgName(Msg msg);

enum class SessionKind : uint8_t { FuturesTrader = 1, OptionTrader = 2, MarketData = 3, T2Quote = 4 };

#pragma pack(push, 1)
struct FrameHeader {
  uint32_t length;  // bytes after this field
  uint16_t msg;
  uint8_t flags;    // kHasRspInfo, kHasRecord, kIsLast
  uint8_t reserved;
  int32_t requestId;
  uint32_t recordSize;
};
static_assert(sizeof(FrameHeader) == 16);

struct HelloRecord {
  char magic[8];  // "KVSIM1"
  uint8_t kind;   // SessionKind
  uint8_t privateResume;
  uint8_t publicResume;
  uint8_t reserved;
  char build[24];  // library name, for the front's log
};
static_assert(sizeof(HelloRecord) == 36);

struct AddressRecord {
  char address[128];
};

struct FailRequestsRecord {
  int32_t count;
};
#pragma pack(pop)

constexpr uint8_t kHasRspInfo = 1;
constexpr uint8_t kHasRecord = 2;
constexpr uint8_t kIsLast = 4;
constexpr uint32_t kMaxFrameLength = 64 * 1024;
constexpr uint32_t kMaxT2FrameLength = 1024 * 1024;  // T2Variable only
constexpr size_t kMaxQueuedBytes = 64 * 1024 * 1024;
constexpr char kHelloMagic[8] = "KVSIM1";

// Disconnect reasons given to OnFrontDisconnected.
constexpr int kReasonReadFailure = 0x1001;
constexpr int kReasonWriteFailure = 0x1002;
constexpr int kReasonBadFrame = 0x2003;

// One checked frame as the handler sees it. record points into the read
// buffer and is valid during the handler call only.
struct Frame {
  Msg msg;
  int32_t requestId;
  bool isLast;
  bool hasRspInfo;
  CThostFtdcRspInfoField rspInfo;
  const uint8_t* record;
  uint32_t recordSize;

  // Copies the record into out when it has exactly that size.
  template <class T>
  bool RecordAs(T* out) const {
    if (record == nullptr || recordSize != sizeof(T)) return false;
    std::memcpy(out, record, sizeof(T));
    return true;
  }
};

// Encodes one frame.
std::vector<uint8_t> EncodeFrame(Msg msg, int32_t requestId, bool isLast, const CThostFtdcRspInfoField* rsp,
                                 const void* record, uint32_t recordSize);

// Splits a byte stream into checked frames. Feed() returns false (with the
// reason in error) on a malformed frame; the caller then drops the peer.
class FrameReader {
 public:
  bool Feed(const uint8_t* data, size_t size, const std::function<void(const Frame&)>& handler, std::string* error);

 private:
  std::vector<uint8_t> buffer_;
};

// One connection: the thread that calls Run() reads, checks and dispatches
// frames and writes what Send() queued from any thread. Close() from any
// thread ends Run(). Owns the socket and the TLS object.
class Connection {
 public:
  Connection(int fd, SSL* ssl);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Sends a frame, from any thread; false when the connection is closed or
  // its queue is over its bound (the connection is then closed: a stopped
  // peer never holds the sender up). On a plain (not TLS) connection with
  // nothing waiting to be written, the frame goes to the socket at once on
  // the caller's thread, as far as the socket takes it without blocking;
  // the rest, and every frame behind earlier ones, waits for Run's thread.
  // Frames keep the order of their Send calls either way.
  // With wake false the frame is queued and the writer is not woken: call
  // Flush() after a batch.
  bool Send(Msg msg, int32_t requestId, bool isLast, const CThostFtdcRspInfoField* rsp, const void* record,
            uint32_t recordSize, bool wake = true);
  void Flush() { Wake(); }
  template <class T>
  bool SendRecord(Msg msg, int32_t requestId, bool isLast, const CThostFtdcRspInfoField* rsp, const T* record) {
    return Send(msg, requestId, isLast, rsp, record, record ? sizeof(T) : 0);
  }
  void Close();
  bool IsClosed() const { return closed_.load(); }
  // The socket's local address "ip:port" (empty when it has none).
  std::string LocalAddress() const;

  // Runs until the peer goes away, a frame is malformed or Close() is
  // called; answers a disconnect reason (0 after Close()). error receives
  // a text for the log.
  int Run(const std::function<void(const Frame&)>& handler, std::string* error);

  // Stage stamps for the bytes this connection writes and reads (benchmark
  // builds only; 0: none). Set before Run.
  void SetStampStages(uint32_t sent, uint32_t received) {
    sentStage_ = sent;
    receivedStage_ = received;
  }

 private:
  void Wake();
  uint32_t sentStage_ = 0;
  uint32_t receivedStage_ = 0;
  int fd_;
  SSL* ssl_;
  int wakeFd_;
  std::atomic<bool> closed_{false};
  std::mutex queueLock_;  // guards queue_, queuedBytes_, writing_
  std::deque<std::vector<uint8_t>> queue_;
  size_t queuedBytes_ = 0;
  // Run's thread holds frames taken from the queue that are not all
  // written yet: a direct send would overtake them.
  bool writing_ = false;
};

// Copies text into a fixed field, cut to its width and NUL-terminated.
template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
  size_t n = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}
// Text of a fixed field that may lack its NUL.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace sim
