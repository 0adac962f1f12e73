// A StrategyHost stand-in that records what QuantLink sends. Started as
// <installation>/Zudev/StrategyHost with QuantLink's argument entry, it
// writes <module path>.args (the argument count, each argument, whether the
// start token came in the environment), connects to the QuantEngine pipe,
// serves the QuantStrategy pipe to its parent only, sends StrategyStarted
// and appends one line "<id> <count> <hex body>" per received frame to
// <module path>.recv. The module file's lines steer it: "started=0" sends
// StrategyStarted with FieldCount 0; "reject=1" answers the configuration
// with ErrorCode 1. 'P' is answered with state report '2' and ends it; 'A'
// with state report '3', 'S' with '1' and 'R' with '0'. Each line
// "send=<id> <request id> <field size> <count> <chain> <hex body>" is a
// frame sent after the configuration's answer. "stall=<ms>" makes its reader sleep that long on the first
// snapshot push it receives (a strategy that stops taking frames). Every
// received frame is also appended to <module path>.frames as "<id> <count>
// <chain> <request id> <hex body>", and to <module path>.<strategy id>.frames
// (one host's frames alone: a strategy's unit and its back-test workers run
// the same module). It ends when its pipes close.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "FrameBuild.h"
#include "FrameSplit.h"
#include "PipeEnds.h"
#include "TimeText.h"

using namespace korvane;

namespace {

struct Steered {
  std::uint16_t id = 0, fieldSize = 0, count = 0;
  std::uint32_t request = 0;
  std::uint8_t chain = 0;
  std::string body;
};

struct Host final : quant::PipeClient::TNotify, quant::SplitOwner {
  std::string recv, frames, ownFrames;
  std::vector<Steered> sends;
  int reject = 0;
  int stall = 0;
  std::uint32_t id = 0;
  quant::WritePipeClient* writer = nullptr;
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;

  void Finish() {
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
    done.notify_all();
  }
  void OnConnected() override {}
  void OnClosed() override { Finish(); }
  int OnData(const std::uint8_t* bytes, int count) override { return quant::SplitFrames(bytes, count, *this); }
  bool IsStopping() override { return false; }
  bool ChecksProtocolVer() override { return false; }
  void OnProtocolVerError() override {}
  void OnBadFrame(const FrameHead&, const char*) override {}
  void OnFrame(const std::uint8_t* frame, std::uint32_t length) override { OnMessage(frame, length); }
  void Send(std::uint16_t msg, const void* body, std::size_t size, std::uint16_t count, std::uint32_t error = 0) {
    quant::FrameBuilder b(quant::FrameSide::StrategyHost, static_cast<std::uint32_t>(getpid()));
    b.Begin(msg, 0, static_cast<std::uint16_t>(size), count, 0, error);
    b.Append(body, size);
    writer->Send(b.Finish(), b.Length());
  }
  void OnMessage(const std::uint8_t* frame, std::uint32_t length) override {
    FrameHead h;
    std::memcpy(&h, frame, sizeof h);
    std::string line = std::to_string(h.ProtocolId) + " " + std::to_string(h.FieldCount) + " ";
    for (std::uint32_t i = sizeof h; i < length; ++i) line += quant::FormatString("%02x", frame[i]);
    if (std::FILE* f = std::fopen(recv.c_str(), "a")) {
      std::fprintf(f, "%s\n", line.c_str());
      std::fclose(f);
    }
    for (const std::string& file : {frames, ownFrames}) {
      if (std::FILE* f = std::fopen(file.c_str(), "a")) {
        std::fprintf(f, "%u %u %u %u ", h.ProtocolId, h.FieldCount, h.Chain, h.RequestId);
        for (std::uint32_t i = sizeof h; i < length; ++i) std::fprintf(f, "%02x", frame[i]);
        std::fprintf(f, "\n");
        std::fclose(f);
      }
    }
    const std::uint8_t* body = frame + sizeof h;
    if (h.ProtocolId == StrategyMsg::SnapshotPush && stall > 0) {
      const int ms = stall;
      stall = 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    if (h.ProtocolId == StrategyMsg::ConfigRequest && length >= sizeof h + sizeof(StrategyConfig)) {
      Send(StrategyMsg::ConfigAnswer, body, sizeof(StrategyConfig), 1, reject);
      for (const Steered& f : sends) {
        quant::FrameBuilder b(quant::FrameSide::StrategyHost, static_cast<std::uint32_t>(getpid()));
        b.Begin(f.id, f.request, f.fieldSize, f.count, f.chain);
        b.Append(f.body.data(), f.body.size());
        writer->Send(b.Finish(), b.Length());
      }
    } else if (h.ProtocolId == StrategyMsg::ControlCommand && length > sizeof h) {
      const char letter = static_cast<char>(body[0]);
      StrategyStateRecord r{id, letter == 'P' ? '2' : letter == 'A' ? '3' : letter == 'S' ? '1' : '0', 'P'};
      if (letter == 'P' || letter == 'A' || letter == 'S' || letter == 'R')
        Send(StrategyMsg::StrategyStateNotice, &r, sizeof r, 1);
      if (body[0] == 'P') Finish();
    }
  }
};

std::string Value(const std::string& entry, const std::string& name) {
  std::size_t at = entry.find(name + "=");
  if (at == std::string::npos) return "";
  at += name.size() + 1;
  std::size_t end = entry.find(';', at);
  return entry.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

int main(int argc, char** argv) {
  const bool tokenInEnvironment = std::getenv(kStrategyTokenEnv) != nullptr;
  std::uint8_t token[16] = {};
  const bool haveToken = quant::TakeStrategyTokenFromEnvironment(token);
  const std::string entry = argc > 1 ? argv[1] : "";
  const std::string module = Value(entry, "ModulePath");
  const int parent = std::atoi(Value(entry, "ProcessId").c_str());
  Host host;
  host.id = static_cast<std::uint32_t>(std::atoi(Value(entry, "StrategyId").c_str()));
  host.recv = module + ".recv";
  host.frames = module + ".frames";
  host.ownFrames = module + "." + std::to_string(host.id) + ".frames";
  {
    std::ofstream args(module + ".args");
    args << "argc=" << argc << "\n";
    for (int i = 1; i < argc; ++i) args << argv[i] << "\n";
    args << "token=" << (tokenInEnvironment ? "environment" : "none") << "\n";
  }
  int started = 1;
  std::ifstream steer(module);
  for (std::string line; std::getline(steer, line);) {
    if (line == "started=0") started = 0;
    if (line == "reject=1") host.reject = 1;
    if (line.rfind("stall=", 0) == 0) host.stall = std::atoi(line.c_str() + 6);
    if (line.rfind("send=", 0) == 0) {
      Steered f;
      unsigned id = 0, request = 0, size = 0, count = 0, chain = 0;
      char hex[70000] = {};
      if (std::sscanf(line.c_str() + 5, "%u %u %u %u %u %69999s", &id, &request, &size, &count, &chain, hex) < 5)
        continue;
      f.id = static_cast<std::uint16_t>(id), f.request = request, f.fieldSize = static_cast<std::uint16_t>(size);
      f.count = static_cast<std::uint16_t>(count), f.chain = static_cast<std::uint8_t>(chain);
      for (std::size_t i = 0; hex[i] != 0 && hex[i + 1] != 0; i += 2) {
        unsigned v = 0;
        std::sscanf(hex + i, "%2x", &v);
        f.body.push_back(static_cast<char>(v));
      }
      host.sends.push_back(f);
    }
  }
  if (!haveToken) return 3;
  quant::WritePipeClient writer(&host);
  quant::ReadPipeClient reader(&host);
  host.writer = &writer;
  writer.SetHello(token, host.id);
  if (writer.Connect(quant::FormatString(kQuantEnginePipe, parent, static_cast<int>(host.id))) != 0) return 4;
  reader.SetPeerCheck(token, host.id, parent);
  if (reader.Create(quant::FormatString(kQuantStrategyPipe, parent, static_cast<int>(host.id))) != 0) return 5;
  std::uint8_t zero = 0;
  host.Send(StrategyMsg::StrategyStarted, &zero, 1, static_cast<std::uint16_t>(started));
  {
    std::unique_lock<std::mutex> lock(host.mutex);
    host.done.wait(lock, [&] { return host.finished; });
  }
  writer.WaitDrained(1000);
  writer.Close();
  reader.Close();
  writer.StopAndJoin(2000);
  reader.StopAndJoin(2000);
  return 0;
}
