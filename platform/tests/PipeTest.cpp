/*
 * Exercises named pipes built on local sockets, from the name to the bytes. A pipe name is
 * normalised, hashed and turned into a socket path inside a private folder; server and client meet
 * at that path, and each end checks the other's uid. Most tests run both ends in this process,
 * with Accept on a helper thread where it would block, while restart and foreign-uid tests spawn a
 * peer program. Tests place the pipe folder in a temporary directory, so that object has to
 * outlive the servers and clients made under it.
 */
#include "platform/Pipe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "helpers/PlatformTestSupport.h"
#include "platform/Process.h"
#include "platform/Sync.h"

namespace platform {
namespace {

using test::PeerProgram;
using test::TempPipeDir;
using test::UniquePipeName;

// Uses lstat, so a symbolic link counts as present even if its target is gone.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Accepts on a server from a thread the test joins. A test that fails
// before a client came closes the server, so the thread always ends.
class AcceptThread {
 public:
  // Accept starts running at once, so the server must already be created and must outlive this
  // object.
  explicit AcceptThread(PipeServer* server)
      : server_(server), thread_([this, server] { conn_ = server->Accept(&error_); }) {}
  // After Take the thread is no longer joinable and the server is left open. Otherwise Close has
  // to come before join, since Accept may still be blocked, and destroying a joinable std::thread
  // would end the program.
  ~AcceptThread() {
    if (!thread_.joinable()) return;
    server_->Close();
    thread_.join();
  }
  // Joining first makes conn_ and error_ safe to read from the test's thread. The result is null
  // when Accept failed. Call it once: a second join would throw.
  std::unique_ptr<PipeConnection> Take() {
    thread_.join();
    return std::move(conn_);
  }
  // Read this only after Take, because the thread writes the string while Accept runs.
  const std::string& error() const { return error_; }

 private:
  PipeServer* server_;
  std::unique_ptr<PipeConnection> conn_;
  std::string error_;
  // Declared last so that conn_ and error_ are constructed before the thread starts and can write
  // to them.
  std::thread thread_;
};

// Backslashes become slashes and a run of separators shrinks to one: //a\\/b// gives /a/b/. A
// single trailing slash stays, and so does the "." segment.
TEST(PipeNameTest, NormalisesSeparators) {
  struct Case {
    const char* system;
    const char* normalised;
  } cases[] = {
      {"\\\\.\\Pipe\\/opt/korvane/server\\KorvaneManagerPipe", "/./Pipe/opt/korvane/server/KorvaneManagerPipe"},
      {"\\\\.\\Pipe\\/opt/korvane\\server\\KorvaneManagerPipe", "/./Pipe/opt/korvane/server/KorvaneManagerPipe"},
      {"\\\\.\\Pipe\\/opt/korvane/server\\KorvaneManagerPipe4242_3",
       "/./Pipe/opt/korvane/server/KorvaneManagerPipe4242_3"},
      {"\\\\.\\Pipe\\QuantEngine12_3", "/./Pipe/QuantEngine12_3"},
      {"//a\\\\/b//", "/a/b/"},
      {"/./Pipe/x", "/./Pipe/x"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalisePipeName(c.system), c.normalised) << c.system;
}

// The empty text must give the FNV offset basis unchanged, as no byte is mixed in.
TEST(PipeNameTest, HashIsFnv1a64InSixteenHexDigits) {
  struct Case {
    const char* text;
    uint64_t hash;
  } cases[] = {
      {"", 0xcbf29ce484222325ull},
      {"a", 0xaf63dc4c8601ec8cull},
      {"foobar", 0x85944171f73967e8ull},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fnv1a64(c.text, std::strlen(c.text)), c.hash) << c.text;
    // Sixteen digits and the terminator.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(c.hash));
    EXPECT_EQ(HashName(c.text), hex);
  }
  // Leading zeros are kept: always 16 digits.
  for (int i = 0; i < 200; ++i) EXPECT_EQ(HashName(std::to_string(i)).size(), 16u);
}

TEST(PipeNameTest, SocketPathIsFolderPlusHashOfNormalisedName) {
  TempPipeDir dir;
  const std::string name = "\\\\.\\Pipe\\/opt/korvane\\server\\KorvaneManagerPipe";
  // The name is given with backslashes but the expected hash is built from its normalised form, so
  // hashing the raw text would fail here.
  EXPECT_EQ(PipeSocketPath(name), dir.path() + "/" + HashName("/./Pipe/opt/korvane/server/KorvaneManagerPipe") + ".sock");
}

TEST(PipeNameTest, DefaultFolderIsPerUser) {
  // Without the variable, PipeFolder falls back to a folder under /tmp that carries the effective
  // uid.
  unsetenv("KORVANE_PIPE_DIR");
  std::string error;
  std::string folder = PipeFolder(&error);
  ASSERT_EQ(folder, "/tmp/korvane-" + std::to_string(geteuid())) << error;
  struct stat st;
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  // The mask 07777 covers the setuid, setgid and sticky bits too, so none of them may be set.
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// The server names its pipe from its own folder, the client from its folder
// plus "\server": both must land on one socket.
TEST(PipeTest, BothFormsMeetOnOneSocket) {
  TempPipeDir dir;
  struct Pair {
    const char* server;
    const char* client;
  } pairs[] = {
      {"\\\\.\\Pipe\\/opt/korvane/server\\KorvaneManagerPipe", "\\\\.\\Pipe\\/opt/korvane\\server\\KorvaneManagerPipe"},
      {"\\\\.\\Pipe\\/opt/korvane/server\\KorvaneManagerPipe77_2", "\\\\.\\Pipe\\//opt//korvane\\server/KorvaneManagerPipe77_2"},
      {"\\\\.\\Pipe\\QuantEngine12_3", "//./Pipe/QuantEngine12_3"},
  };
  for (const Pair& p : pairs) {
    std::string error;
    auto server = PipeServer::Create(p.server, 0, &error);
    ASSERT_TRUE(server) << error;
    AcceptThread accepted(server.get());
    // A timeout of 0 is enough because Create has already returned and the socket is listening,
    // whether or not the thread has reached Accept.
    auto client = ConnectPipe(p.client, 0, &error);
    ASSERT_TRUE(client) << p.client << ": " << error;
    auto conn = accepted.Take();
    ASSERT_TRUE(conn) << accepted.error();
    // Both ends live in this process, so each must report our own pid as its peer.
    EXPECT_EQ(conn->peerPid(), getpid());
    EXPECT_EQ(conn->peerUid(), geteuid());
    EXPECT_EQ(client->peerPid(), getpid());
    const char hello[] = "ping";
    ASSERT_TRUE(client->WriteAll(hello, 4));
    char got[4];
    ASSERT_TRUE(conn->ReadAll(got, 4));
    EXPECT_EQ(std::memcmp(got, hello, 4), 0);
  }
}

// A connected pair over a real socket: client_ and serverEnd_.
class ConnectedPipeTest : public ::testing::Test {
 protected:
  // Accept runs on a helper thread while this one connects. Each side has its own error string, so
  // the two threads share none. ASSERT failures here keep the test body from running on null ends.
  void SetUp() override {
    std::string error;
    server_ = PipeServer::Create(name_, 1, &error);
    ASSERT_TRUE(server_) << error;
    AcceptThread accepted(server_.get());
    client_ = ConnectPipe(name_, 1000, &error);
    ASSERT_TRUE(client_) << error;
    serverEnd_ = accepted.Take();
    ASSERT_TRUE(serverEnd_) << accepted.error();
  }

  // Declared first, hence destroyed last: the folder is still there when the connections and the
  // server go away.
  TempPipeDir dir_;
  const std::string name_ = UniquePipeName("pair");
  std::unique_ptr<PipeServer> server_;
  std::unique_ptr<PipeConnection> client_;
  std::unique_ptr<PipeConnection> serverEnd_;
};

TEST_F(ConnectedPipeTest, ReadReturnsWhatIsPresent) {
  ASSERT_TRUE(client_->WriteAll("abcde", 5));
  char buf[100];
  // Read hands over the five bytes that are there and does not wait to fill the 100.
  EXPECT_EQ(serverEnd_->Read(buf, sizeof buf), 5);
  EXPECT_EQ(std::string(buf, 5), "abcde");
}

TEST_F(ConnectedPipeTest, FrameWrittenInPiecesIsReassembled) {
  // 471 bytes in all. After the 31 single bytes the pieces take 1 + 2 + 100 + 37 = 140, which
  // leaves 300 for the last write.
  std::vector<unsigned char> frame(31 + 440);
  // Neighbouring bytes differ by 7 modulo 256, so a lost, repeated or swapped piece shows up in
  // the comparison.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<unsigned char>(i * 7 + 3);
  std::vector<unsigned char> got(frame.size());
  bool ok = false;
  std::thread reader([&] { ok = serverEnd_->ReadAll(got.data(), got.size()); });
  // Header byte by byte, then the body in uneven pieces.
  size_t pos = 0;
  while (pos < 31) ASSERT_TRUE(client_->WriteAll(&frame[pos++], 1));
  for (size_t piece : {1u, 2u, 100u, 37u}) {
    ASSERT_TRUE(client_->WriteAll(&frame[pos], piece));
    pos += piece;
  }
  ASSERT_TRUE(client_->WriteAll(&frame[pos], frame.size() - pos));
  // Join before looking at ok and got, which the reader thread writes.
  reader.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(got, frame);
}

TEST_F(ConnectedPipeTest, ReadAllFailsWhenPeerClosesMidFrame) {
  ASSERT_TRUE(client_->WriteAll("abc", 3));
  client_.reset();
  char buf[10];
  // Three of ten bytes arrive before end of stream, so ReadAll reports failure and does not return
  // a short count. Those bytes are used up, and the next Read sees the end as 0.
  EXPECT_FALSE(serverEnd_->ReadAll(buf, sizeof buf));
  EXPECT_EQ(serverEnd_->Read(buf, sizeof buf), 0);
}

TEST_F(ConnectedPipeTest, LargeWriteWithConcurrentReader) {
  const size_t size = 8u << 20;
  std::vector<unsigned char> data(size);
  // A fixed seed gives the same data on every run; the top byte of each step is used.
  uint32_t x = 12345;
  for (auto& b : data) {
    x = x * 1103515245u + 12345u;
    b = static_cast<unsigned char>(x >> 24);
  }
  std::vector<unsigned char> got;
  got.reserve(size);
  // The reader has to run alongside the write: 8 MiB does not fit in the socket's buffers, so
  // WriteAll needs someone to drain them.
  std::thread reader([&] {
    // An odd buffer size keeps reads from lining up with powers of two.
    std::vector<unsigned char> buf(65536 + 17);
    long n;
    while ((n = serverEnd_->Read(buf.data(), buf.size())) > 0) got.insert(got.end(), buf.begin(), buf.begin() + n);
  });
  EXPECT_TRUE(client_->WriteAll(data.data(), data.size()));
  // Ends the stream so that the reader's loop gets 0 and stops; without it the join would hang.
  client_->Shutdown();
  reader.join();
  // Compared inside EXPECT_TRUE so that a failure prints the sizes, not megabytes of bytes.
  EXPECT_TRUE(got == data) << "received " << got.size() << " of " << size << " bytes";
}

TEST_F(ConnectedPipeTest, WriteWithTimeoutGivesUpOnStoppedReader) {
  std::vector<char> data(32u << 20, 'x');  // more than any socket buffer
  // Nobody reads from serverEnd_, so the buffers fill and only the timeout of 100 can end the
  // call.
  EXPECT_FALSE(client_->WriteAll(data.data(), data.size(), 100));
}

TEST_F(ConnectedPipeTest, WriteToClosedPeerFailsWithoutSignal) {
  serverEnd_.reset();
  std::vector<char> data(1u << 20, 'x');
  EXPECT_FALSE(client_->WriteAll(data.data(), data.size()));  // SIGPIPE would end the test program
}

TEST_F(ConnectedPipeTest, ShutdownWakesBlockedReader) {
  // Starts at a value other than the expected 0, so the check proves that Read returned and stored
  // it.
  long result = 1;
  Event reading(true);
  std::thread reader([&] {
    char c;
    reading.Set();
    result = serverEnd_->Read(&c, 1);
  });
  reading.Wait();
  // The event is set just before Read, so Shutdown may come before or during the blocking call;
  // the reader must get 0 either way.
  serverEnd_->Shutdown();
  reader.join();
  EXPECT_EQ(result, 0);
}

TEST_F(ConnectedPipeTest, WaitReadable) {
  // Nothing has been sent, so a wait of 0 must report false without blocking.
  EXPECT_FALSE(serverEnd_->WaitReadable(0));
  ASSERT_TRUE(client_->WriteAll("x", 1));
  EXPECT_TRUE(serverEnd_->WaitReadable(-1));
}

TEST(PipeTest, OneClientPipeRefusesSecondClientAtOnce) {
  TempPipeDir dir;
  const std::string name = UniquePipeName("one");
  std::string error;
  // The second argument is the number of clients to serve; 0 in other tests sets no such limit.
  auto server = PipeServer::Create(name, 1, &error);
  ASSERT_TRUE(server) << error;

  // Before Accept: the first client waits in the queue, the second is busy.
  auto first = ConnectPipe(name, 0, &error);
  ASSERT_TRUE(first) << error;
  EXPECT_FALSE(ConnectPipe(name, 0, &error));
  EXPECT_NE(error.find("busy"), std::string::npos) << error;

  auto conn = server->Accept(&error);
  ASSERT_TRUE(conn) << error;
  // After Accept the pipe no longer listens: no socket, no server.
  EXPECT_FALSE(Exists(server->socketPath()));
  EXPECT_FALSE(ConnectPipe(name, 0, &error));
  EXPECT_NE(error.find("no server"), std::string::npos) << error;
  // A used-up server must fail here and not block, as no client could ever reach it.
  EXPECT_FALSE(server->Accept(&error));

  // Removing the socket file ends only new connections; the pair already made goes on working.
  ASSERT_TRUE(first->WriteAll("ok", 2));
  char got[2];
  ASSERT_TRUE(conn->ReadAll(got, 2));
}

TEST(PipeTest, ManyClientPipeKeepsAccepting) {
  TempPipeDir dir;
  const std::string name = UniquePipeName("many");
  std::string error;
  auto server = PipeServer::Create(name, 0, &error);
  ASSERT_TRUE(server) << error;
  std::vector<std::unique_ptr<PipeConnection>> clients, ends;
  for (int i = 0; i < 3; ++i) {
    // Connecting and accepting on one thread works because a client is queued by the listening
    // socket and does not wait for Accept.
    clients.push_back(ConnectPipe(name, 0, &error));
    ASSERT_TRUE(clients.back()) << error;
    ends.push_back(server->Accept(&error));
    ASSERT_TRUE(ends.back()) << error;
  }
  EXPECT_TRUE(Exists(server->socketPath()));
}

TEST(PipeTest, AbsentPeerFailsQuicklyWithClearError) {
  TempPipeDir dir;
  std::string error;
  const std::string name = UniquePipeName("absent");
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(ConnectPipe(name, 0, &error));
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_NE(error.find("has no server"), std::string::npos) << error;
  // The message has to carry the normalised name, the form from which the socket path is derived.
  EXPECT_NE(error.find(NormalisePipeName(name)), std::string::npos) << error;
  EXPECT_LT(took, std::chrono::seconds(2));
}

TEST(PipeTest, ConnectWaitsForServerThatAppears) {
  TempPipeDir dir;
  const std::string name = UniquePipeName("late");
  Event trying(true);
  std::unique_ptr<PipeConnection> client;
  std::string clientError;
  std::thread connector([&] {
    trying.Set();
    // The long timeout makes the client retry while the socket is absent. The server may appear
    // before or after the first attempt, and both orders must succeed.
    client = ConnectPipe(name, 30000, &clientError);
  });
  trying.Wait();
  std::string error;
  auto server = PipeServer::Create(name, 1, &error);
  ASSERT_TRUE(server) << error;
  auto conn = server->Accept(&error);
  // client and clientError belong to the connector thread until this join.
  connector.join();
  ASSERT_TRUE(client) << clientError;
  ASSERT_TRUE(conn) << error;
  ASSERT_TRUE(conn->WriteAll("!", 1));
  char c;
  ASSERT_TRUE(client->ReadAll(&c, 1));
}

TEST(PipeTest, CloseWakesAcceptAndRemovesSocket) {
  TempPipeDir dir;
  std::string error;
  auto server = PipeServer::Create(UniquePipeName("close"), 0, &error);
  ASSERT_TRUE(server) << error;
  // Kept as a copy so that the path can still be checked after Close.
  const std::string path = server->socketPath();
  ASSERT_TRUE(Exists(path));
  AcceptThread accepted(server.get());
  // Close may run before the thread is inside Accept or while it blocks there; in both cases
  // Accept must return null with "closed" in its error.
  server->Close();
  EXPECT_FALSE(accepted.Take());
  EXPECT_NE(accepted.error().find("closed"), std::string::npos) << accepted.error();
  EXPECT_FALSE(Exists(path));
}

// A server that replaced a leftover socket must not lose it when the old
// object (same name) closes later.
TEST(PipeTest, NewServerReplacesLeftoverAndKeepsIt) {
  TempPipeDir dir;
  const std::string name = UniquePipeName("again");
  std::string error;
  auto old = PipeServer::Create(name, 0, &error);
  ASSERT_TRUE(old) << error;
  auto fresh = PipeServer::Create(name, 0, &error);
  ASSERT_TRUE(fresh) << error;
  // Both objects share one path, but the file there now belongs to fresh, so the old server must
  // not unlink it. The connection below proves that the surviving file is the live socket.
  old.reset();
  EXPECT_TRUE(Exists(fresh->socketPath()));
  auto client = ConnectPipe(name, 0, &error);
  ASSERT_TRUE(client) << error;
  EXPECT_TRUE(fresh->Accept(&error)) << error;
}

TEST(PipeTest, ServerRefusesToReplaceSomethingThatIsNoSocket) {
  TempPipeDir dir;
  const std::string name = UniquePipeName("file");
  std::string path = PipeSocketPath(name);
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_TRUE(f);
  std::fclose(f);
  std::string error;
  EXPECT_FALSE(PipeServer::Create(name, 0, &error));
  EXPECT_NE(error.find("not a socket"), std::string::npos) << error;
  // The refusal must leave the file in place, since it may be somebody's data.
  EXPECT_TRUE(Exists(path));
}

// The peer program sends its pid as four raw bytes in host order right after connecting. Returns
// -1, which is no valid pid, if the stream ends early.
int32_t ReadPeerPid(PipeConnection* conn) {
  int32_t pid = 0;
  return conn->ReadAll(&pid, sizeof pid) ? pid : -1;
}

// Socket files outlive a killed server; the next server of the same name
// removes the leftover and serves again.
TEST(PipeTest, KilledServerRestartedOnSameNameServesAgain) {
  TempPipeDir dir;
  const std::string name = UniquePipeName("restart");
  std::string error;
  auto first = Process::Spawn(PeerProgram(), {"serve", name}, "", &error);
  ASSERT_TRUE(first) << error;
  // Kept open until the kill: at EOF the peer would end cleanly instead.
  auto firstConn = ConnectPipe(name, 30000, &error);
  ASSERT_TRUE(firstConn) << error;
  EXPECT_EQ(ReadPeerPid(firstConn.get()), first->pid());
  ASSERT_TRUE(first->Terminate());
  ASSERT_TRUE(first->Wait(kInfinite));
  EXPECT_TRUE(Exists(PipeSocketPath(name)));  // what a killed server leaves behind
  // A leftover file with no listener must count as no server, even though the path exists.
  EXPECT_FALSE(ConnectPipe(name, 0, &error));

  auto second = Process::Spawn(PeerProgram(), {"serve", name}, "", &error);
  ASSERT_TRUE(second) << error;
  auto conn = ConnectPipe(name, 30000, &error);
  ASSERT_TRUE(conn) << error;
  EXPECT_EQ(ReadPeerPid(conn.get()), second->pid());
  // The pid reported for the socket's peer must agree with the one the program sent about itself.
  EXPECT_EQ(conn->peerPid(), second->pid());
  conn.reset();
  EXPECT_TRUE(second->Wait(kInfinite));
  EXPECT_EQ(second->ExitCode(), 0);
}

// Uid given to foreign peers and folder owners in the tests that need root. The skip messages and
// one expected error spell the number out, so change them together.
constexpr unsigned kOtherUid = 65534;

// A peer of another uid that reaches the socket is refused by the uid check
// itself: the test opens the folder for it on purpose (the folder check
// would otherwise stop it first), and the server must drop it and go on.
TEST(PipeTest, ServerRefusesPeerOfAnotherUid) {
  if (!test::IsRoot()) GTEST_SKIP() << "needs root: starts a peer as uid 65534";
  TempPipeDir dir;
  const std::string name = UniquePipeName("uid");
  std::string error;
  auto server = PipeServer::Create(name, 1, &error);
  ASSERT_TRUE(server) << error;
  AcceptThread accepted(server.get());

  // Mode 0711 lets the other uid pass through the folder to a known path, and write permission on
  // the socket is what Linux asks for before a connect.
  ASSERT_EQ(chmod(dir.path().c_str(), 0711), 0);
  ASSERT_EQ(chmod(server->socketPath().c_str(), 0777), 0);
  auto peer = Process::Spawn(PeerProgram(), {"connect-as", std::to_string(kOtherUid), server->socketPath()}, "", &error);
  ASSERT_TRUE(peer) << error;
  ASSERT_TRUE(peer->Wait(kInfinite));
  EXPECT_EQ(peer->ExitCode(), 0) << "2: could not reach the socket, 1: was served";
  // Has to be restored before ConnectPipe below, which refuses a folder whose mode is not 0700.
  ASSERT_EQ(chmod(dir.path().c_str(), 0700), 0);
  EXPECT_EQ(server->refusedPeers(), 1);

  // The one-client pipe still serves its rightful client.
  auto client = ConnectPipe(name, 10000, &error);
  ASSERT_TRUE(client) << error;
  // The same Accept call that dropped the stranger returns this client, so a refusal must not use
  // up the single place.
  auto conn = accepted.Take();
  ASSERT_TRUE(conn) << accepted.error();
  EXPECT_EQ(conn->peerUid(), geteuid());
}

TEST(PipeTest, ClientRefusesServerOfAnotherUid) {
  if (!test::IsRoot()) GTEST_SKIP() << "needs root: starts a server as uid 65534";
  TempPipeDir dir;
  const std::string name = UniquePipeName("uidsrv");
  std::string error;
  auto peer = Process::Spawn(PeerProgram(), {"serve-as", std::to_string(kOtherUid), PipeSocketPath(name)}, "", &error);
  ASSERT_TRUE(peer) << error;
  // The client must check who is serving before it hands back a connection; the error names the
  // uid found.
  EXPECT_FALSE(ConnectPipe(name, 30000, &error));
  EXPECT_NE(error.find("uid " + std::to_string(kOtherUid)), std::string::npos) << error;
  EXPECT_TRUE(peer->Wait(kInfinite));  // our refusal closed its only connection
}

// The private folder is used only when it is a real folder of ours with mode
// 0700; anything else could let another user see or replace our sockets.
class PipeFolderTest : public ::testing::Test {
 protected:
  // Runs the folder through all three entry points, since creating a server and connecting must
  // fail for the same reason as asking for the folder. The variable is set back to the good base
  // folder at the end, so a test can call this several times.
  void ExpectRefused(const std::string& folder, const std::string& why) {
    setenv("KORVANE_PIPE_DIR", folder.c_str(), 1);
    std::string error;
    EXPECT_EQ(PipeFolder(&error), "");
    EXPECT_NE(error.find(why), std::string::npos) << error;
    EXPECT_FALSE(PipeServer::Create(UniquePipeName("refused"), 0, &error));
    EXPECT_NE(error.find(why), std::string::npos) << error;
    EXPECT_FALSE(ConnectPipe(UniquePipeName("refused"), 0, &error));
    EXPECT_NE(error.find(why), std::string::npos) << error;
    setenv("KORVANE_PIPE_DIR", base_.path().c_str(), 1);
  }
  TempPipeDir base_;
};

TEST_F(PipeFolderTest, RefusesWrongModeLinkAndFile) {
  const std::string open = base_.path() + "/open";
  ASSERT_EQ(mkdir(open.c_str(), 0700), 0);
  // chmod sets the mode exactly, whereas the mode given to mkdir is reduced by the umask.
  ASSERT_EQ(chmod(open.c_str(), 0755), 0);
  ExpectRefused(open, "has mode 0755");

  // The target would be accepted on its own, so only the link can be the cause of the refusal.
  const std::string good = base_.path() + "/good";
  ASSERT_EQ(mkdir(good.c_str(), 0700), 0);
  const std::string link = base_.path() + "/link";
  ASSERT_EQ(symlink(good.c_str(), link.c_str()), 0);
  ExpectRefused(link, "not a real folder");

  const std::string file = base_.path() + "/file";
  FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_TRUE(f);
  std::fclose(f);
  ExpectRefused(file, "not a real folder");
}

TEST_F(PipeFolderTest, RefusesFolderOfAnotherOwner) {
  if (!test::IsRoot()) GTEST_SKIP() << "needs root: hands a folder to uid 65534";
  const std::string theirs = base_.path() + "/theirs";
  ASSERT_EQ(mkdir(theirs.c_str(), 0700), 0);
  // The mode is the right one, which leaves the owner as the only thing wrong.
  ASSERT_EQ(chown(theirs.c_str(), kOtherUid, kOtherUid), 0);
  ExpectRefused(theirs, "belongs to uid 65534");
}

TEST_F(PipeFolderTest, CreatesMissingFolderWithMode0700WhateverTheUmask) {
  const std::string fresh = base_.path() + "/fresh";
  setenv("KORVANE_PIPE_DIR", fresh.c_str(), 1);
  // With this umask a plain mkdir would yield mode 0000, so PipeFolder has to set the mode itself.
  // The umask applies to the whole process and is therefore put back right after the call.
  mode_t old = umask(0777);
  std::string error;
  std::string folder = PipeFolder(&error);
  umask(old);
  EXPECT_EQ(folder, fresh) << error;
  struct stat st;
  ASSERT_EQ(lstat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

}  // namespace
}  // namespace platform
