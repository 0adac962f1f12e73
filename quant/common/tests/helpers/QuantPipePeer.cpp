// The other process of the strategy pipe tests. Usage:
//   quantpipe_test_peer <mode> <pipe name> <strategy id> [args]
// The start token comes from KORVANE_STRATEGY_TOKEN (taken and wiped, as
// StrategyHost takes it); QP_GO names a cross-process event the peer waits
// for where its mode says so; QP_STDERR redirects its stderr to a file.
// Modes:
//   frames <threads> <count>  a WritePipeClient; each thread sends <count>
//                             frames (RequestId = sequence, ErrorCode =
//                             thread), then one 533; waits for QP_GO
//   big <count>               a WritePipeClient sending <count> frames of
//                             32,025 bytes (RequestId = sequence, every body
//                             byte = sequence & 0xFF), then one 533; waits
//                             for QP_GO
//   flood                     a WritePipeClient sending 32 KiB frames until
//                             its writer ends
//   split                     raw: the hello, 10 bytes of a 29-byte frame,
//                             QP_GO, the rest; then waits for the close
//   hello [wait]              raw: (QP_GO first with "wait") the hello and
//                             one 29-byte frame; exits 3 when the reader
//                             closes the connection
//   silent                    raw: connects and says nothing; exits 3 when
//                             the reader closes the connection
//   stall                     raw server: accepts one client, reads nothing
//                             until QP_GO, then drains to the end
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "FrameBuild.h"
#include "PipeEnds.h"
#include "korvane/StrategyPipe.h"
#include "platform/Pipe.h"
#include "platform/Sync.h"

using namespace korvane;
using namespace korvane::quant;

namespace {

class NoOwner : public PipeClient::TNotify {
 public:
  void OnConnected() override {}
  void OnClosed() override {}
  int OnData(const std::uint8_t*, int count) override { return count; }
  void OnMessage(const std::uint8_t*, std::uint32_t) override {}
};

bool WaitGo() {
  const char* name = std::getenv("QP_GO");
  if (!name) return false;
  auto ev = platform::NamedEvent::Open(name);
  return ev && ev->Wait(60000) == 0;
}

StrategyHello MakeHello(const std::uint8_t token[16], std::uint32_t id) {
  StrategyHello h;
  std::memcpy(h.Magic, kStrategyHelloMagic, 4);
  h.Version = kStrategyHelloVersion;
  h.StrategyId = id;
  h.Pid = static_cast<std::uint32_t>(getpid());
  std::memcpy(h.Token, token, 16);
  return h;
}

void SmallFrame(FrameBuilder& b, std::uint32_t seq, std::uint32_t thread) {
  b.Begin(StrategyMsg::BarsDone, seq, 4, 1, 0, thread);
  b.Append(&seq, 4);
  b.Finish();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return 2;
  if (const char* err = std::getenv("QP_STDERR")) {
    if (!std::freopen(err, "a", stderr)) return 2;
  }
  const std::string mode = argv[1];
  const std::string pipe = argv[2];
  const std::uint32_t id = static_cast<std::uint32_t>(std::atoi(argv[3]));
  std::uint8_t token[16] = {};
  TakeStrategyTokenFromEnvironment(token);
  if (const char* ready = std::getenv("QP_READY")) {
    if (auto ev = platform::NamedEvent::Open(ready)) ev->Set();
  }

  if (mode == "frames") {
    if (argc < 6) return 2;
    int threads = std::atoi(argv[4]);
    int count = std::atoi(argv[5]);
    NoOwner owner;
    WritePipeClient writer(&owner);
    writer.SetHello(token, id);
    if (writer.Connect(pipe) != 0) return 4;
    std::vector<std::thread> senders;
    for (int t = 0; t < threads; ++t) {
      senders.emplace_back([&writer, t, count] {
        FrameBuilder b(FrameSide::StrategyHost, static_cast<std::uint32_t>(getpid()));
        for (int i = 0; i < count; ++i) {
          SmallFrame(b, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(t));
          writer.Send(b.Finish(), b.Length());
        }
      });
    }
    for (std::thread& s : senders) s.join();
    FrameBuilder b(FrameSide::StrategyHost, static_cast<std::uint32_t>(getpid()));
    StrategyStateRecord st{id, '3', 'C'};
    b.Begin(StrategyMsg::StrategyStateNotice, 0, sizeof st, 1);
    b.Append(&st, sizeof st);
    writer.Send(b.Finish(), b.Length());
    WaitGo();
    writer.Close();
    return 0;
  }
  if (mode == "big") {
    if (argc < 5) return 2;
    int count = std::atoi(argv[4]);
    NoOwner owner;
    WritePipeClient writer(&owner);
    writer.SetHello(token, id);
    if (writer.Connect(pipe) != 0) return 4;
    FrameBuilder b(FrameSide::StrategyHost, static_cast<std::uint32_t>(getpid()));
    for (int i = 0; i < count; ++i) {
      b.Begin(StrategyMsg::EZQU_TRD_LogRecordNotice, static_cast<std::uint32_t>(i), 523, 1);
      std::memset(b.Extend(32000), i & 0xFF, 32000);
      writer.Send(b.Finish(), b.Length());
    }
    StrategyStateRecord st{id, '3', 'C'};
    b.Begin(StrategyMsg::StrategyStateNotice, 0, sizeof st, 1);
    b.Append(&st, sizeof st);
    writer.Send(b.Finish(), b.Length());
    WaitGo();
    writer.Close();
    return 0;
  }
  if (mode == "flood") {
    NoOwner owner;
    WritePipeClient writer(&owner);
    writer.SetHello(token, id);
    if (writer.Connect(pipe) != 0) return 4;
    FrameBuilder b(FrameSide::StrategyHost, static_cast<std::uint32_t>(getpid()));
    b.Begin(StrategyMsg::EZQU_TRD_LogRecordNotice, 0, 523, 1);
    b.Extend(32000);
    b.Finish();
    while (!writer.WriterEnded()) writer.Send(b.Finish(), b.Length());
    return 0;
  }
  if (mode == "split" || mode == "hello") {
    if (mode == "hello" && argc > 4 && std::strcmp(argv[4], "wait") == 0 && !WaitGo()) return 5;
    std::string error;
    auto conn = platform::ConnectPipe(pipe, 5000, &error);
    if (!conn) return 4;
    StrategyHello hello = MakeHello(token, id);
    if (!conn->WriteAll(&hello, sizeof hello)) return 3;
    FrameBuilder b(FrameSide::StrategyHost, static_cast<std::uint32_t>(getpid()));
    SmallFrame(b, 77, 0);
    if (mode == "split") {
      if (!conn->WriteAll(b.Finish(), 10)) return 3;
      if (!WaitGo()) return 5;
      if (!conn->WriteAll(b.Finish() + 10, b.Length() - 10)) return 3;
    } else if (!conn->WriteAll(b.Finish(), b.Length())) {
      return 3;
    }
    char c;
    while (conn->Read(&c, 1) > 0) {
    }
    return 3;  // the reader closed the connection
  }
  if (mode == "silent") {
    std::string error;
    auto conn = platform::ConnectPipe(pipe, 5000, &error);
    if (!conn) return 4;
    char c;
    while (conn->Read(&c, 1) > 0) {
    }
    return 3;
  }
  if (mode == "stall") {
    // After QP_GO: drains, skips the hello, checks that the frames' RequestId
    // runs 0, 1, 2 ... up to a closing 533, and exits 0 (6 when not).
    std::string error;
    auto server = platform::PipeServer::Create(pipe, 1, &error);
    if (!server) return 4;
    auto conn = server->Accept(&error);
    if (!conn) return 4;
    if (!WaitGo()) return 5;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> buf(1 << 20);
    std::uint32_t next = 0;
    size_t at = sizeof(StrategyHello);
    for (;;) {
      long n = conn->Read(buf.data(), buf.size());
      if (n <= 0) return 6;
      bytes.insert(bytes.end(), buf.begin(), buf.begin() + n);
      while (at + sizeof(FrameHead) <= bytes.size()) {
        FrameHead h;
        std::memcpy(&h, bytes.data() + at, sizeof h);
        if (h.Length < sizeof h || at + h.Length > bytes.size()) break;
        if (h.ProtocolId == StrategyMsg::StrategyStateNotice) {
          std::fprintf(stderr, "frames %u\n", next);
          return 0;
        }
        if (h.RequestId != next++) return 6;
        at += h.Length;
      }
    }
  }
  return 2;
}
