#include "ManagerPipeReader.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "FrameSplitter.h"
#include "ServerLog.h"
#include "TestSupport.h"

namespace servicehost {
namespace {

// Splits what the reader delivers and remembers each call and frame.
class Recorder : public IDataRecv, public IFrameSink {
 public:
  int failWith = 0;
  std::mutex mutex;  // guards the lists
  std::condition_variable changed;
  std::vector<uint32_t> offered;
  std::vector<uint16_t> frames;

  int OnRecvData(const uint8_t* bytes, uint32_t count) override {
    const int result = failWith != 0 ? failWith : SplitFrames(bytes, count, *this);
    std::lock_guard<std::mutex> lock(mutex);
    offered.push_back(count);
    changed.notify_all();
    return result;
  }
  uint32_t RegisteredClient() const override { return 0; }
  void OnFrame(int, const uint8_t* frame, uint32_t) override {
    std::lock_guard<std::mutex> lock(mutex);
    frames.push_back(test::IdOf(frame));
  }
  void OnUnknownKind(const uint8_t*, uint32_t) override {}
  void WaitForCalls(size_t n) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return offered.size() >= n; });
  }
};

class ManagerPipeReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pipes = test::UsePrivatePipeFolder();
    folder = test::MakeTempFolder("reader");
    log = std::make_unique<ServerLog>(folder, this);
    name = "\\\\.\\Pipe\\" + folder + "\\KorvaneManagerPipe";
    reader = std::make_unique<ManagerPipeReader>(*log, recorder);
    std::string error;
    ASSERT_TRUE(reader->Create(name, &error)) << error;
    reader->Start();
  }
  void TearDown() override {
    reader.reset();
    test::RemoveTree(folder);
    test::RemoveTree(pipes);
  }
  std::string pipes, folder, name;
  std::unique_ptr<ServerLog> log;
  Recorder recorder;
  std::unique_ptr<ManagerPipeReader> reader;
};

TEST_F(ManagerPipeReaderTest, AFrameSplitAcrossWritesIsConsumedOnceWhole) {
  auto client = platform::ConnectPipe(name, 2000);
  ASSERT_TRUE(client);
  auto frame = test::MakeFrame({.kind = 'A', .id = 1, .body = std::vector<uint8_t>(24, 5)});
  ASSERT_TRUE(client->WriteAll(frame.data(), 20));
  recorder.WaitForCalls(1);
  ASSERT_TRUE(client->WriteAll(frame.data() + 20, frame.size() - 20));
  recorder.WaitForCalls(2);
  std::lock_guard<std::mutex> lock(recorder.mutex);
  EXPECT_EQ(recorder.offered, (std::vector<uint32_t>{20, static_cast<uint32_t>(frame.size())}));
  EXPECT_EQ(recorder.frames, std::vector<uint16_t>{1});
  EXPECT_EQ(reader->peerPid(), getpid());
}

TEST_F(ManagerPipeReaderTest, SeveralFramesInOneWriteAreTakenByOneCall) {
  auto client = platform::ConnectPipe(name, 2000);
  ASSERT_TRUE(client);
  std::vector<uint8_t> bytes;
  for (uint16_t id : {0x0001, 0x0006, 0x0003}) {
    auto f = test::MakeFrame({.kind = 'A', .id = id});
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  ASSERT_TRUE(client->WriteAll(bytes.data(), bytes.size()));
  recorder.WaitForCalls(1);
  std::lock_guard<std::mutex> lock(recorder.mutex);
  EXPECT_EQ(recorder.frames, (std::vector<uint16_t>{1, 6, 3}));
}

TEST_F(ManagerPipeReaderTest, ServesOneClientOnly) {
  auto first = platform::ConnectPipe(name, 2000);
  ASSERT_TRUE(first);
  auto frame = test::MakeFrame({.kind = 'A', .id = 1});
  ASSERT_TRUE(first->WriteAll(frame.data(), frame.size()));
  recorder.WaitForCalls(1);  // the first client was accepted
  EXPECT_FALSE(platform::ConnectPipe(name, 0));
}

TEST_F(ManagerPipeReaderTest, ARefusedStreamEndsTheReader) {
  recorder.failWith = -2;
  auto client = platform::ConnectPipe(name, 2000);
  ASSERT_TRUE(client);
  auto frame = test::MakeFrame({.kind = 'A', .id = 1});
  ASSERT_TRUE(client->WriteAll(frame.data(), frame.size()));
  // The reader stops reading: its end closes and the client sees end of file.
  uint8_t byte;
  EXPECT_LE(client->Read(&byte, 1), 0);
  EXPECT_NE(test::ReadFile(log->path()).find("OnRecvData failed!!!"), std::string::npos);
}

}  // namespace
}  // namespace servicehost
