// The control pipe of the shared NativeGateway fake. A test names a pipe in
// FAKE_HUB_CONTROL before ServiceHost starts; the fake listens on it and
// serves one command at a time: it places records into its store (orders,
// fills, positions, funds, sessions, users, currencies), drops them (kept
// until unload, as the hub's deferred free keeps them) and raises events to
// its subscriber from the pipe's thread, which stands for the hub's
// notification thread (no lock of the fake held during the call). Each
// command is answered with an int32 once it has been carried out, so the
// test knows the subscriber has been called.
//
// Frame: HubControlHead, then `size` bytes of payload; answer: int32.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <korvane/TradeApi.h>
#include <platform/Pipe.h>

namespace hubfake {

enum Command : std::uint32_t {
  kPlace = 1,   // arg1: RecordKind, arg2: 1 = raise the record's event after; payload: the record
  kRemove = 2,  // arg1: RecordKind; payload: the record (its key fields); answer: 1 when found
  kRaise = 3,   // arg1: ITradeSpi slot, arg2: the int argument; payload: see Raise below
  kEmit = 4,    // payload: an event name of the fake's fixed set (FakeNativeGateway.cpp); arg1: times (0: once)
  kClear = 5,   // arg1: RecordKind; drops every record of that kind
};

enum RecordKind : std::int32_t {
  kOrder = 1,          // TOrder, keyed by OrderId
  kMatch = 2,          // TMatch, keyed by Sign and MatchNo
  kPosition = 3,       // TPosition (detail), keyed by Sign and PositionNo
  kSubPosition = 4,    // TPosition (per contract and direction), keyed by Sign, UserNo, Contract, Direct, Hedge
  kPositionTotal = 5,  // TPosition (per contract), same key
  kMoney = 6,          // TMoney, keyed by Sign, UserNo and CurrencyNo
  kLogin = 7,          // TLogin, keyed by Sign and UserNo
  kUserInfo = 8,       // TUserInfo, keyed by Sign and UserNo
  kCurrency = 9,       // TUserCurrency, keyed by Sign, UserNo and CurrencyNo
  // TPositionSummary of events 71 (contract) and 72 (commodity), keyed by
  // Sign, UserNo and Contract.
  kContractSummary = 71,
  kCommoditySummary = 72,
};

// Raised events. Slots taking a session use the placed login whose UserNo is
// the payload (first login when the payload is empty).
//   0 OnConnect, 1 OnDisconnect(arg2), 2 OnLogin(arg2), 5 OnInitProgress(0, arg2),
//   6 OnOrder (payload: int32 OrderId), 27 OnError (payload: TErrorInfo),
//   28 OnQueryEnd(char arg2), 35 OnExchangeState (payload: TExchangeState).

#pragma pack(push, 1)
struct HubControlHead {
  std::uint32_t command;
  std::int32_t arg1;
  std::int32_t arg2;
  std::uint32_t size;
};
#pragma pack(pop)
static_assert(sizeof(HubControlHead) == 16);

// Test side: one connection, one command at a time.
class Control {
 public:
  bool Connect(const std::string& pipeName, int timeoutMs = 20000, std::string* error = nullptr) {
    pipe_ = platform::ConnectPipe(pipeName, timeoutMs, error);
    return pipe_ != nullptr;
  }
  bool connected() const { return pipe_ != nullptr; }

  // -1 when the pipe failed.
  int Send(std::uint32_t command, std::int32_t arg1, std::int32_t arg2, const void* payload = nullptr,
           std::size_t size = 0) {
    if (!pipe_) return -1;
    HubControlHead head{command, arg1, arg2, static_cast<std::uint32_t>(size)};
    std::vector<std::uint8_t> frame(sizeof(head) + size);
    std::memcpy(frame.data(), &head, sizeof(head));
    if (size > 0) std::memcpy(frame.data() + sizeof(head), payload, size);
    std::int32_t answer = -1;
    if (!pipe_->WriteAll(frame.data(), frame.size()) || !pipe_->ReadAll(&answer, sizeof(answer))) return -1;
    return answer;
  }

  template <typename Record>
  int Place(RecordKind kind, const Record& record, bool raise = true) {
    return Send(kPlace, kind, raise ? 1 : 0, &record, sizeof(record));
  }
  template <typename Record>
  int Remove(RecordKind kind, const Record& record) {
    return Send(kRemove, kind, 0, &record, sizeof(record));
  }
  int Clear(RecordKind kind) { return Send(kClear, kind, 0); }
  int Raise(int slot, int value, const std::string& userNo = {}) {
    return Send(kRaise, slot, value, userNo.data(), userNo.size());
  }
  template <typename Record>
  int RaiseWith(int slot, const Record& record) {
    return Send(kRaise, slot, 0, &record, sizeof(record));
  }
  int RaiseOrder(std::int32_t orderId) { return Send(kRaise, 6, 0, &orderId, sizeof(orderId)); }
  int Emit(const std::string& name, std::int32_t times = 1) { return Send(kEmit, times, 0, name.data(), name.size()); }

 private:
  std::unique_ptr<platform::PipeConnection> pipe_;
};

}  // namespace hubfake
