// The strategy pipe ends between two real processes (the other one is
// quantpipe_test_peer): frames cut across reads, many senders, a reader
// whose owner stops using data, writers facing a full queue or a peer that
// stops reading, and the start token that decides who may talk at all.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "FrameBuild.h"
#include "FrameSplit.h"
#include "PipeEnds.h"
#include "platform/Process.h"
#include "platform/Sync.h"

namespace korvane::quant {
namespace {

using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A private pipe folder, the debugger output switched on, and the names and
// environment the peer needs.
class StrategyPipeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/korvane-quantpipe-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    setenv("KORVANE_PIPE_DIR", dir_.c_str(), 1);
    setenv("KORVANE_DEBUG_OUTPUT", "1", 1);
    ASSERT_TRUE(MakeStrategyToken(token_));
    static int counter = 0;
    pipe_ = "\\\\.\\Pipe\\QuantEngine" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    goName_ = "qp-go-" + std::to_string(getpid()) + "-" + std::to_string(counter);
    go_ = platform::NamedEvent::Open(goName_);
    ASSERT_TRUE(go_);
  }
  void TearDown() override {
    for (auto& p : peers_)
      if (p->IsRunning()) p->Terminate();
    peers_.clear();
    go_.reset();
    unsetenv("KORVANE_PIPE_DIR");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  platform::Process* Spawn(const std::vector<std::string>& args, const std::uint8_t* token,
                           std::vector<std::string> env = {}) {
    env.push_back(std::string(kStrategyTokenEnv) + "=" + TokenToHex(token));
    env.push_back("QP_GO=" + goName_);
    std::string error;
    auto p = platform::Process::Spawn(std::string(KORVANE_TEST_BINARY_DIR) + "/quantpipe_test_peer", args, "", &error,
                                      env);
    EXPECT_TRUE(p) << error;
    if (!p) return nullptr;
    peers_.push_back(std::move(p));
    return peers_.back().get();
  }

  std::string dir_;
  std::string pipe_;
  std::string goName_;
  std::unique_ptr<platform::NamedEvent> go_;
  std::uint8_t token_[16];
  std::vector<std::unique_ptr<platform::Process>> peers_;
};

// A reading end's owner as QuantLink's units are: splits and records frames.
class FrameOwner : public PipeClient::TNotify, public SplitOwner {
 public:
  // OnData's answer when set: the bytes it claims (0 for an owner that has
  // stopped using data).
  int fixedAnswer = -1;
  bool checkBodies = false;
  std::atomic<int> badBodies{0};

  void OnConnected() override { ++connected; }
  void OnClosed() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++closed;
    cv_.notify_all();
  }
  int OnData(const std::uint8_t* bytes, int count) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++dataCalls;
      if (count > largestData) largestData = count;
      cv_.notify_all();
    }
    if (fixedAnswer >= 0) return fixedAnswer;
    return SplitFrames(bytes, count, *this);
  }
  void OnMessage(const std::uint8_t* frame, std::uint32_t length) override {
    FrameHead h;
    std::memcpy(&h, frame, sizeof h);
    if (checkBodies && h.ProtocolId == StrategyMsg::EZQU_TRD_LogRecordNotice) {
      // Every body byte is the frame's sequence number: a frame moved by
      // the buffer's compaction arrives as it was sent.
      for (std::uint32_t i = 25; i < length; ++i)
        if (frame[i] != (h.RequestId & 0xFF)) ++badBodies;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    frames.push_back(h);
    cv_.notify_all();
  }
  bool IsStopping() override { return false; }
  bool ChecksProtocolVer() override { return false; }
  void OnProtocolVerError() override {}
  void OnFrame(const std::uint8_t* frame, std::uint32_t length) override { OnMessage(frame, length); }

  template <typename Pred>
  bool WaitFor(Pred pred, int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return pred(); });
  }
  std::vector<FrameHead> Frames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames;
  }

  std::atomic<int> connected{0};
  int closed = 0;
  int dataCalls = 0;
  int largestData = 0;
  std::vector<FrameHead> frames;

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
};

TEST_F(StrategyPipeTest, AFrameSplitOverTwoReadsIsHandledOnce) {
  FrameOwner owner;
  ReadPipeClient reader(&owner);
  platform::Process* peer = nullptr;
  reader.SetPeerCheck(token_, 7, 0);
  ASSERT_EQ(reader.Create(pipe_), 0);
  peer = Spawn({"split", pipe_, "7"}, token_);
  ASSERT_TRUE(peer);
  reader.SetExpectedPid(peer->pid());
  EXPECT_EQ(owner.connected.load(), 1);
  // The first 10 bytes reach the owner, which uses none of them.
  ASSERT_TRUE(owner.WaitFor([&] { return owner.dataCalls >= 1; }, 20000));
  EXPECT_TRUE(owner.Frames().empty());
  go_->Set();
  ASSERT_TRUE(owner.WaitFor([&] { return owner.frames.size() >= 1; }, 20000));
  auto frames = owner.Frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].RequestId, 77u);
  EXPECT_EQ(frames[0].Length, 29u);
  reader.Close();
  EXPECT_TRUE(peer->Wait(10000));
}

TEST_F(StrategyPipeTest, TwoSendingThreadsKeepTheirOrderNeverInterleaved) {
  FrameOwner owner;
  ReadPipeClient reader(&owner);
  reader.SetPeerCheck(token_, 3, 0);
  ASSERT_EQ(reader.Create(pipe_), 0);
  platform::Process* peer = Spawn({"frames", pipe_, "3", "2", "10000"}, token_);
  ASSERT_TRUE(peer);
  reader.SetExpectedPid(peer->pid());
  ASSERT_TRUE(owner.WaitFor([&] { return owner.frames.size() >= 20001; }, 60000)) << owner.Frames().size();
  go_->Set();
  std::uint32_t next[2] = {0, 0};
  auto frames = owner.Frames();
  for (size_t i = 0; i + 1 < frames.size(); ++i) {
    const FrameHead& h = frames[i];
    ASSERT_EQ(h.ProtocolId, StrategyMsg::BarsDone);
    ASSERT_LT(h.ErrorCode, 2u);
    ASSERT_EQ(h.RequestId, next[h.ErrorCode]++) << "thread " << h.ErrorCode << " frame " << i;
  }
  EXPECT_EQ(next[0], 10000u);
  EXPECT_EQ(next[1], 10000u);
  EXPECT_EQ(frames.back().ProtocolId, StrategyMsg::StrategyStateNotice);
  EXPECT_TRUE(peer->Wait(20000));
  EXPECT_TRUE(owner.WaitFor([&] { return owner.closed == 1; }, 20000));
}

// 250 frames of 32 KiB (8 MB): reads end inside frames, the kept tails
// move to the front once 1.5 MiB are used, and every frame comes out whole.
TEST_F(StrategyPipeTest, LargeFramesSurviveTheBuffersCompaction) {
  FrameOwner owner;
  owner.checkBodies = true;
  ReadPipeClient reader(&owner);
  reader.SetPeerCheck(token_, 13, 0);
  ASSERT_EQ(reader.Create(pipe_), 0);
  platform::Process* peer = Spawn({"big", pipe_, "13", "250"}, token_);
  ASSERT_TRUE(peer);
  reader.SetExpectedPid(peer->pid());
  ASSERT_TRUE(owner.WaitFor([&] { return owner.frames.size() >= 251; }, 60000)) << owner.Frames().size();
  go_->Set();
  auto frames = owner.Frames();
  for (std::uint32_t i = 0; i < 250; ++i) {
    ASSERT_EQ(frames[i].RequestId, i);
    ASSERT_EQ(frames[i].Length, 32025u);
  }
  EXPECT_EQ(owner.badBodies.load(), 0);
  EXPECT_TRUE(peer->Wait(20000));
}

TEST_F(StrategyPipeTest, AnOwnerThatUsesNothingIsReadTo3MiBThenThePipeCloses) {
  FrameOwner owner;
  owner.fixedAnswer = 0;
  ReadPipeClient reader(&owner);
  reader.SetPeerCheck(token_, 4, 0);
  ASSERT_EQ(reader.Create(pipe_), 0);
  platform::Process* peer = Spawn({"flood", pipe_, "4"}, token_);
  ASSERT_TRUE(peer);
  reader.SetExpectedPid(peer->pid());
  ASSERT_TRUE(owner.WaitFor([&] { return owner.closed >= 1; }, 60000));
  EXPECT_EQ(owner.largestData, ReadPipeClient::kBufferSize);
  EXPECT_FALSE(reader.IsOpen());
  // The flooding writer sees its pipe broken and ends.
  EXPECT_TRUE(peer->Wait(30000));
  EXPECT_EQ(owner.closed, 1);
}

TEST_F(StrategyPipeTest, CloseTwiceCallsOnClosedOnce) {
  FrameOwner owner;
  {
    ReadPipeClient reader(&owner);
    reader.SetPeerCheck(token_, 5, 1);
    ASSERT_EQ(reader.Create(pipe_), 0);
    EXPECT_TRUE(reader.IsOpen());
    std::thread other([&] { reader.Close(); });
    reader.Close();
    other.join();
    EXPECT_FALSE(reader.IsOpen());
  }
  EXPECT_EQ(owner.closed, 1);
  // A reader without a peer check never opens.
  ReadPipeClient unchecked(&owner);
  EXPECT_EQ(unchecked.Create(pipe_ + "x"), -1);
}

// Fills the send queue towards a peer that reads nothing, until the writer
// sits in a write that cannot finish and m_Current has no room for another
// frame: a frame that finds no room for a whole second (a writer still
// making progress would swap buffers within that).
int FillQueue(WritePipeClient& writer, FrameBuilder& b, std::uint32_t& seq) {
  int sent = 0;
  for (;;) {
    b.Begin(StrategyMsg::EZQU_TRD_LogRecordNotice, seq, 523, 1);
    b.Extend(32000);
    b.Finish();
    if (!writer.TrySend(b.Finish(), b.Length(), 0) && !writer.TrySend(b.Finish(), b.Length(), 1000)) return sent;
    ++seq;
    ++sent;
  }
}

void SendMarker(WritePipeClient& writer, FrameBuilder& b) {
  StrategyStateRecord st{1, '3', 'C'};
  b.Begin(StrategyMsg::StrategyStateNotice, 0, sizeof st, 1);
  b.Append(&st, sizeof st);
  writer.Send(b.Finish(), b.Length());
}

// Ends whose owner never closed them are woken and joined by their
// destructors, wherever their threads wait, without calling into the owner
// (which may be going away itself).
TEST_F(StrategyPipeTest, DestructorsWakeAndJoinTheirThreads) {
  FrameOwner owner;
  platform::Process* peer = Spawn({"stall", pipe_, "14"}, token_);
  ASSERT_TRUE(peer);
  auto t0 = Clock::now();
  {
    ReadPipeClient reader(&owner);  // its thread waits for a client
    reader.SetPeerCheck(token_, 14, 1);
    ASSERT_EQ(reader.Create(pipe_ + "r"), 0);
    WritePipeClient writer(&owner);  // its thread sits in a write the peer never takes
    writer.SetHello(token_, 14);
    ASSERT_EQ(writer.Connect(pipe_), 0);
    FrameBuilder b(FrameSide::QuantLink, static_cast<std::uint32_t>(getpid()));
    std::uint32_t seq = 0;
    FillQueue(writer, b, seq);
    t0 = Clock::now();
  }
  EXPECT_LT(MsSince(t0), 3000);
  EXPECT_EQ(owner.closed, 0);
}

TEST_F(StrategyPipeTest, AFrameLargerThanTheRoomLeftWaitsForTheSwap) {
  std::string peerLog = dir_ + "/peer.log";
  platform::Process* peer = Spawn({"stall", pipe_, "6"}, token_, {"QP_STDERR=" + peerLog});
  ASSERT_TRUE(peer);
  FrameOwner owner;
  WritePipeClient writer(&owner);
  writer.SetHello(token_, 6);
  ASSERT_EQ(writer.Connect(pipe_), 0);
  FrameBuilder b(FrameSide::QuantLink, static_cast<std::uint32_t>(getpid()));
  std::uint32_t seq = 0;
  ASSERT_GT(FillQueue(writer, b, seq), 100);
  b.Begin(StrategyMsg::EZQU_TRD_LogRecordNotice, seq, 523, 1);
  b.Extend(32000);
  std::vector<std::uint8_t> big(b.Finish(), b.Finish() + b.Length());
  auto sending = std::async(std::launch::async, [&] { writer.Send(big.data(), big.size()); });
  EXPECT_EQ(sending.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  go_->Set();  // the peer reads: the writer's batch completes and it swaps
  ASSERT_EQ(sending.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  SendMarker(writer, b);
  ASSERT_TRUE(peer->Wait(30000));
  // Every frame, the waiting one last, arrived whole and in order.
  EXPECT_EQ(peer->ExitCode(), 0);
  EXPECT_EQ(ReadFile(peerLog), "frames " + std::to_string(seq + 1) + "\n");
  writer.Close();
}

TEST_F(StrategyPipeTest, TrySendGivesUpAfterItsWaitOrTakesTheRoomFreedWithinIt) {
  std::string peerLog = dir_ + "/peer.log";
  platform::Process* peer = Spawn({"stall", pipe_, "8"}, token_, {"QP_STDERR=" + peerLog});
  ASSERT_TRUE(peer);
  FrameOwner owner;
  WritePipeClient writer(&owner);
  writer.SetHello(token_, 8);
  ASSERT_EQ(writer.Connect(pipe_), 0);
  FrameBuilder b(FrameSide::QuantLink, static_cast<std::uint32_t>(getpid()));
  std::uint32_t seq = 0;
  FillQueue(writer, b, seq);
  b.Begin(StrategyMsg::EZQU_TRD_LogRecordNotice, seq, 523, 1);
  b.Extend(32000);
  auto t0 = Clock::now();
  EXPECT_FALSE(writer.TrySend(b.Finish(), b.Length(), 200));
  long long waited = MsSince(t0);
  EXPECT_GE(waited, 190);
  EXPECT_LT(waited, 5000);
  EXPECT_FALSE(writer.TrySend(b.Finish(), b.Length(), 0));
  go_->Set();
  // The peer drains megabytes first: a wait that outlasts that on a busy
  // machine, ended by the room as soon as it is free.
  EXPECT_TRUE(writer.TrySend(b.Finish(), b.Length(), 20000));
  SendMarker(writer, b);
  ASSERT_TRUE(peer->Wait(30000));
  EXPECT_EQ(peer->ExitCode(), 0);
  EXPECT_EQ(ReadFile(peerLog), "frames " + std::to_string(seq + 1) + "\n");
  writer.Close();
}

TEST_F(StrategyPipeTest, APeerThatStopsReadingEndsTheWriterAfterTenSeconds) {
  platform::Process* peer = Spawn({"stall", pipe_, "9"}, token_);
  ASSERT_TRUE(peer);
  FrameOwner owner;
  WritePipeClient writer(&owner);
  writer.SetHello(token_, 9);
  ASSERT_EQ(writer.Connect(pipe_), 0);
  FrameBuilder b(FrameSide::QuantLink, static_cast<std::uint32_t>(getpid()));
  std::uint32_t seq = 0;
  // The last write progress lies after this moment: the writer gives up no
  // earlier than ten seconds after it.
  auto filling = Clock::now();
  FillQueue(writer, b, seq);
  b.Begin(StrategyMsg::EZQU_TRD_LogRecordNotice, seq, 523, 1);
  b.Extend(32000);
  std::vector<std::uint8_t> frame(b.Finish(), b.Finish() + b.Length());
  auto sending = std::async(std::launch::async, [&] { writer.Send(frame.data(), frame.size()); });
  ASSERT_TRUE(owner.WaitFor([&] { return owner.closed >= 1; }, 40000));
  EXPECT_GE(MsSince(filling), 9900);
  EXPECT_LT(MsSince(filling), 30000);
  // The blocked Send returns, and later ones drop their frame at once.
  ASSERT_EQ(sending.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(writer.WriterEnded());
  EXPECT_FALSE(writer.IsOpen());
  auto t0 = Clock::now();
  writer.Send(frame.data(), frame.size());
  EXPECT_LT(MsSince(t0), 1000);
  EXPECT_FALSE(writer.TrySend(frame.data(), frame.size(), 200));
  writer.Close();
  EXPECT_EQ(owner.closed, 1);
}

// Captures this process's stderr (the debugger output) while it lives.
class StderrCapture {
 public:
  explicit StderrCapture(const std::string& path) : path_(path) {
    std::fflush(stderr);
    saved_ = dup(2);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
  }
  ~StderrCapture() { Restore(); }
  std::string Take() {
    Restore();
    return ReadFile(path_);
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
  }
  std::string path_;
  int saved_ = -1;
};

TEST_F(StrategyPipeTest, OnlyTheStartedProcessWithItsTokenIsServed) {
  StderrCapture log(dir_ + "/test.log");
  std::string readyName = goName_ + "-ready";
  auto ready = platform::NamedEvent::Open(readyName);
  ASSERT_TRUE(ready);
  // The real peer: started with the token, connects once told to.
  platform::Process* real =
      Spawn({"hello", pipe_, "11", "wait"}, token_, {"QP_READY=" + readyName, "QP_STDERR=" + dir_ + "/real.log"});
  ASSERT_TRUE(real);
  FrameOwner owner;
  ReadPipeClient reader(&owner);
  reader.SetPeerCheck(token_, 11, real->pid());
  ASSERT_EQ(reader.Create(pipe_), 0);
  std::uint8_t wrong[16];
  ASSERT_TRUE(MakeStrategyToken(wrong));
  platform::Process* forger = Spawn({"hello", pipe_, "11"}, wrong, {"QP_STDERR=" + dir_ + "/forger.log"});
  platform::Process* other = Spawn({"hello", pipe_, "11"}, token_, {"QP_STDERR=" + dir_ + "/other.log"});
  ASSERT_TRUE(forger && other);
  // Both are dropped: their connections are closed and nothing reaches the owner.
  ASSERT_TRUE(forger->Wait(20000));
  ASSERT_TRUE(other->Wait(20000));
  EXPECT_EQ(forger->ExitCode(), 3);
  EXPECT_EQ(other->ExitCode(), 3);
  EXPECT_EQ(reader.RefusedPeers(), 2);
  EXPECT_TRUE(owner.Frames().empty());
  // The token is nowhere in the real peer's command line or environment.
  ASSERT_EQ(ready->Wait(20000), 0);
  const std::string hex = TokenToHex(token_);
  std::string cmdline = ReadFile("/proc/" + std::to_string(real->pid()) + "/cmdline");
  std::string environ = ReadFile("/proc/" + std::to_string(real->pid()) + "/environ");
  EXPECT_NE(cmdline.find("hello"), std::string::npos);
  EXPECT_EQ(cmdline.find(hex), std::string::npos);
  EXPECT_NE(environ.find("QP_GO="), std::string::npos);
  EXPECT_EQ(environ.find(hex), std::string::npos);
  go_->Set();
  ASSERT_TRUE(owner.WaitFor([&] { return !owner.frames.empty(); }, 20000));
  EXPECT_EQ(owner.Frames()[0].RequestId, 77u);
  EXPECT_EQ(reader.RefusedPeers(), 2);
  reader.Close();
  ASSERT_TRUE(real->Wait(20000));
  std::string text = log.Take();
  EXPECT_NE(text.find("wrong token"), std::string::npos) << text;
  EXPECT_NE(text.find("wrong process"), std::string::npos) << text;
  for (const char* f : {"/test.log", "/real.log", "/forger.log", "/other.log"})
    EXPECT_EQ(ReadFile(dir_ + f).find(hex), std::string::npos) << f;
}

TEST_F(StrategyPipeTest, APeerSilentForFiveSecondsIsDroppedAndTheNextServed) {
  platform::Process* real = Spawn({"hello", pipe_, "12", "wait"}, token_);
  ASSERT_TRUE(real);
  FrameOwner owner;
  ReadPipeClient reader(&owner);
  reader.SetPeerCheck(token_, 12, real->pid());
  ASSERT_EQ(reader.Create(pipe_), 0);
  auto t0 = Clock::now();
  platform::Process* silent = Spawn({"silent", pipe_, "12"}, token_);
  ASSERT_TRUE(silent);
  ASSERT_TRUE(silent->Wait(30000));
  EXPECT_EQ(silent->ExitCode(), 3);
  EXPECT_GE(MsSince(t0), 4900);
  EXPECT_EQ(reader.RefusedPeers(), 1);
  EXPECT_TRUE(reader.IsOpen());
  go_->Set();
  ASSERT_TRUE(owner.WaitFor([&] { return !owner.frames.empty(); }, 20000));
  EXPECT_EQ(owner.Frames()[0].RequestId, 77u);
  reader.Close();
  EXPECT_TRUE(real->Wait(20000));
}

}  // namespace
}  // namespace korvane::quant
