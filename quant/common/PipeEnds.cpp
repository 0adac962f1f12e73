/*
 * Runs the two ends of a strategy pipe, each on its own thread, and makes, converts and compares
 * the token that opens it. The reading end listens, admits the first peer whose hello passes, then
 * gathers bytes in one buffer and offers the unread part to the owner. The writing end sends its
 * hello, then empties a pair of buffers that senders fill. SetPeerCheck must precede Create and
 * SetHello must precede Connect. Blocking pipe calls run outside the locks, so that Wake can take
 * them and break the wait.
 */
#include "PipeEnds.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <sys/random.h>
#include <unistd.h>

#include "DebugPrint.h"
#include "platform/Pipe.h"

namespace korvane::quant {
namespace {

using Clock = std::chrono::steady_clock;

// Rounds down to whole milliseconds, so with 0.6 ms left it returns 0 and the caller gives up
// slightly early, not late.
int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// ---- The start token ----

bool MakeStrategyToken(std::uint8_t out[16]) {
  size_t got = 0;
  while (got < 16) {
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop asks
    // for the rest. After a false return, out may be partly filled.
    ssize_t n = getrandom(out + got, 16 - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

std::string TokenToHex(const std::uint8_t token[16]) {
  static const char kHex[] = "0123456789abcdef";
  std::string out(32, '0');
  for (int i = 0; i < 16; ++i) {
    out[2 * i] = kHex[token[i] >> 4];
    out[2 * i + 1] = kHex[token[i] & 15];
  }
  return out;
}

// Decodes into a local copy so that out stays untouched when a digit is bad. The pair "a7" gives
// 10 << 4 | 7 = 167. explicit_bzero is used because a plain memset of a dying local may be
// optimised away.
bool TokenFromHex(const char* hex, std::uint8_t out[16]) {
  if (!hex || std::strlen(hex) != 32) return false;
  std::uint8_t t[16];
  for (int i = 0; i < 16; ++i) {
    int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) {
      explicit_bzero(t, sizeof t);
      return false;
    }
    t[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  std::memcpy(out, t, sizeof t);
  explicit_bzero(t, sizeof t);
  return true;
}

// getenv returns the environment's own string, so the wipe must come before unsetenv, while the
// pointer is still good. The variable goes even when its text is malformed, and a second call
// returns false. Call it before other threads use the environment.
bool TakeStrategyTokenFromEnvironment(std::uint8_t out[16]) {
  char* value = std::getenv(kStrategyTokenEnv);
  if (!value) return false;
  bool ok = TokenFromHex(value, out);
  explicit_bzero(value, std::strlen(value));
  unsetenv(kStrategyTokenEnv);
  return ok;
}

// Gathers the differences of all 16 bytes without an early exit, so the time taken does not tell
// how many leading bytes matched.
bool TokensEqual(const std::uint8_t a[16], const std::uint8_t b[16]) {
  volatile std::uint8_t diff = 0;
  for (int i = 0; i < 16; ++i) diff = diff | (a[i] ^ b[i]);
  return diff == 0;
}

// ---- PipeClient ----

PipeClient::PipeClient(TNotify* notify) : m_Notify(notify) {}

PipeClient::~PipeClient() = default;

// Cuts the kept name to 255 bytes. Both ends call this before Start, so their threads read m_Name
// without a lock.
void PipeClient::SetName(const std::string& name) {
  size_t n = name.size() < sizeof m_Name - 1 ? name.size() : sizeof m_Name - 1;
  std::memcpy(m_Name, name.data(), n);
  m_Name[n] = '\0';
}

bool PipeClient::Shut() {
  // The exchange lets one of several concurrent callers through, which is what makes OnClosed come
  // once. Stop precedes Wake so that the woken thread finds the stop already requested.
  if (!m_Connected.exchange(false)) return false;
  Stop();
  Wake();
  return true;
}

void PipeClient::Wake() {
  std::lock_guard<std::mutex> lock(m_Lock);
  if (m_Conn) m_Conn->Shutdown();
}

void PipeClient::Close() {
  if (!Shut()) return;
  if (m_Notify) m_Notify->OnClosed();
}

// ---- ReadPipeClient ----

ReadPipeClient::ReadPipeClient(TNotify* notify)
    : PipeClient(notify), m_Buffer(new std::uint8_t[kBufferSize]) {}

ReadPipeClient::~ReadPipeClient() {
  // The owner closed the end first; a thread still waiting is woken and
  // joined before the buffer goes.
  Shut();
  // Shut skips the wake when the end was already closed, so it is repeated here. The join has to
  // happen in this destructor because Run still uses this class's members.
  Wake();
  StopAndWait();
}

void ReadPipeClient::SetPeerCheck(const std::uint8_t token[16], std::uint32_t strategyId, int expectedPid) {
  std::memcpy(token_, token, sizeof token_);
  strategyId_ = strategyId;
  checkSet_ = true;
  SetExpectedPid(expectedPid);
}

void ReadPipeClient::SetExpectedPid(int pid) {
  std::lock_guard<std::mutex> lock(pidMutex_);
  expectedPid_ = pid;
  pidKnown_.notify_all();
}

// The reader can be waiting in Read, in Accept or for the expected pid, and each needs its own
// wake. The locks are taken one after the other, never nested; the base call takes m_Lock itself.
void ReadPipeClient::Wake() {
  PipeClient::Wake();
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Server) m_Server->Close();
  }
  std::lock_guard<std::mutex> lock(pidMutex_);
  pidKnown_.notify_all();
}

int ReadPipeClient::Create(const std::string& name) {
  if (!checkSet_) {
    DebugPrint("Create named pipe error!\n");
    return -1;
  }
  std::string error;
  // No client limit: a peer that fails its hello is dropped and the next
  // may connect; the end stops listening itself after the good one.
  std::unique_ptr<platform::PipeServer> server = platform::PipeServer::Create(name, 0, &error);
  if (!server) {
    DebugPrint("Create named pipe error!\n");
    return -1;
  }
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Server = std::move(server);
  }
  m_Mode = 1;
  SetName(name);
  // Set before Start because AcceptPeer shuts down a new connection when it finds this false.
  m_Connected = true;
  try {
    Start();
  } catch (int) {
    Shut();
    DebugPrint("Connect named pipe error!\n");
    return -3;
  }
  return 0;
}

bool ReadPipeClient::CheckHello(platform::PipeConnection& conn) {
  // One deadline covers both the hello's bytes and the wait for the pid: a hello complete after 2
  // s leaves 3 s for SetExpectedPid, and sending byte by byte gains a peer no time.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kHelloTimeoutMs);
  StrategyHello hello;
  auto* p = reinterpret_cast<std::uint8_t*>(&hello);
  size_t got = 0;
  while (got < sizeof hello) {
    int left = MsLeft(deadline);
    if (left <= 0 || !conn.WaitReadable(left)) {
      DebugPrint("Strategy pipe %s: peer %d sent no hello within 5 s, dropped", m_Name, conn.peerPid());
      return false;
    }
    // Asks for no more than the rest of the hello, so frames sent right behind it stay in the pipe
    // for ReadOnce.
    long n = conn.Read(p + got, sizeof hello - got);
    if (n <= 0) {
      DebugPrint("Strategy pipe %s: peer %d left before its hello, dropped", m_Name, conn.peerPid());
      return false;
    }
    got += static_cast<size_t>(n);
  }
  // Every field is compared, the token in constant time, whatever failed first.
  bool tokenOk = TokensEqual(hello.Token, token_);
  bool headOk = std::memcmp(hello.Magic, kStrategyHelloMagic, sizeof hello.Magic) == 0 &&
                hello.Version == kStrategyHelloVersion && hello.StrategyId == strategyId_;
  bool pidOk = static_cast<int>(hello.Pid) == conn.peerPid();
  explicit_bzero(hello.Token, sizeof hello.Token);
  int expected;
  {
    std::unique_lock<std::mutex> lock(pidMutex_);
    // A stop or a timeout leaves expectedPid_ at 0, which the test below refuses and logs as
    // "wrong process".
    pidKnown_.wait_until(lock, deadline, [&] { return expectedPid_ != 0 || IsStopped(); });
    expected = expectedPid_;
  }
  if (!(tokenOk && headOk && pidOk) || expected == 0 || conn.peerPid() != expected) {
    DebugPrint("Strategy pipe %s: peer %d refused (%s), dropped", m_Name, conn.peerPid(),
               !headOk ? "not a strategy hello" : !tokenOk ? "wrong token" : "wrong process");
    return false;
  }
  return true;
}

bool ReadPipeClient::AcceptPeer() {
  // Windows reports ERROR_PIPE_LISTENING to the first read on a pipe without
  // a client; here the reader says so once before it waits.
  m_Notify->OnConnected();
  for (;;) {
    if (IsStopped()) return false;
    platform::PipeServer* server;
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      // Only the pointer is fetched under the lock: Accept blocks, and holding m_Lock through it
      // would lock out Wake. The server object lives until the thread has been joined.
      server = m_Server.get();
    }
    std::string error;
    std::unique_ptr<platform::PipeConnection> conn = server->Accept(&error);
    if (!conn) {
      if (!IsStopped()) DebugPrint("Strategy pipe %s: %s", m_Name, error.c_str());
      Close();
      return false;
    }
    platform::PipeConnection* raw = conn.get();
    {
      std::lock_guard<std::mutex> lock(m_Lock);
      m_Conn = std::move(conn);
      // A Close that came first missed this connection: shut it now.
      if (!m_Connected) m_Conn->Shutdown();
    }
    if (CheckHello(*raw)) {
      std::lock_guard<std::mutex> lock(m_Lock);
      m_Server->Close();  // the good peer: no one else may connect
      return m_Connected;
    }
    ++refused_;
    std::lock_guard<std::mutex> lock(m_Lock);
    // Freed under the lock so that a concurrent Wake cannot call Shutdown on a connection being
    // destroyed.
    m_Conn.reset();
  }
}

void ReadPipeClient::ReadOnce() {
  if (m_Filled >= kBufferSize) {
    // The owner has stopped using data: 3 MiB unread.
    Close();
    return;
  }
  platform::PipeConnection* conn = m_Conn.get();  // only this thread replaces it
  long n = conn->Read(m_Buffer.get() + m_Filled, static_cast<size_t>(kBufferSize - m_Filled));
  if (n <= 0) {
    Close();
    return;
  }
  m_Filled += static_cast<int>(n);
  int unread = m_Filled - m_Consumed;
  // The owner sees bytes it left unused again, with newer ones behind them: using 60 of 100 leaves
  // 40 to lead the next call. The pointer holds only during the call, as the buffer is reused.
  int used = m_Notify->OnData(m_Buffer.get() + m_Consumed, unread);
  // A count above unread would push m_Consumed past m_Filled and break every later size, so it
  // closes the pipe like a negative one.
  if (used < 0 || used > unread) {
    Close();
    return;
  }
  m_Consumed += used;
  if (m_Consumed == m_Filled) {
    m_Consumed = m_Filled = 0;
  } else if (m_Consumed >= kCompactAt) {
    // Moving waits until half the buffer is consumed, so a move copies at most 1.5 MiB. With
    // 1,600,000 consumed of 1,600,040 filled, 40 bytes go to the front and m_Filled becomes 40.
    std::memmove(m_Buffer.get(), m_Buffer.get() + m_Consumed, static_cast<size_t>(m_Filled - m_Consumed));
    m_Filled -= m_Consumed;
    m_Consumed = 0;
  }
}

void ReadPipeClient::Run() {
  if (!m_Notify) return;
  if (!AcceptPeer()) return;
  while (!IsStopped()) ReadOnce();
}

// ---- WritePipeClient ----

WritePipeClient::WritePipeClient(TNotify* notify) : PipeClient(notify) {
  // Not value-initialised: pages are touched only as frames fill them.
  for (Buffer& b : buffers_) b.data.reset(new std::uint8_t[kBufferCapacity]);
  // Senders append to current_ alone; spare_ is either empty or the batch Run is writing.
  current_ = &buffers_[0];
  spare_ = &buffers_[1];
}

WritePipeClient::~WritePipeClient() {
  Shut();
  Wake();
  StopAndWait();
}

void WritePipeClient::SetHello(const std::uint8_t token[16], std::uint32_t strategyId) {
  std::memcpy(token_, token, sizeof token_);
  strategyId_ = strategyId;
  helloSet_ = true;
}

void WritePipeClient::Wake() {
  PipeClient::Wake();
  std::lock_guard<std::mutex> lock(queueMutex_);
  ended_ = true;
  dataReady_.notify_all();
  spaceReady_.notify_all();
}

int WritePipeClient::Connect(const std::string& name) {
  if (!helloSet_ || m_Connected || m_Mode != 0) return -3;
  std::string error;
  std::unique_ptr<platform::PipeConnection> conn = platform::ConnectPipe(name, 5000, &error);
  if (!conn) {
    // The choice between -1 and -3 hangs on the wording of ConnectPipe's error text, so the two
    // must change together.
    bool absent = error.find("has no server") != std::string::npos || error.find("is busy") != std::string::npos;
    return absent ? -1 : -3;
  }
  StrategyHello hello;
  std::memcpy(hello.Magic, kStrategyHelloMagic, sizeof hello.Magic);
  hello.Version = kStrategyHelloVersion;
  hello.StrategyId = strategyId_;
  hello.Pid = static_cast<std::uint32_t>(getpid());
  std::memcpy(hello.Token, token_, sizeof hello.Token);
  // Written before the thread starts, so the hello precedes any frame, even one queued by Send
  // before Connect.
  bool sent = conn->WriteAll(&hello, sizeof hello, kStallTimeoutMs);
  explicit_bzero(hello.Token, sizeof hello.Token);
  if (!sent) return -3;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Conn = std::move(conn);
  }
  m_Mode = 2;
  SetName(name);
  m_Connected = true;
  try {
    Start();
  } catch (int) {
    Shut();
    return -4;
  }
  return 0;
}

bool WritePipeClient::AppendLocked(const void* bytes, std::size_t length) {
  // The caller holds queueMutex_. Since used never exceeds the capacity, the subtraction cannot
  // wrap, and a frame goes in whole or not at all.
  if (kBufferCapacity - current_->used < length) return false;
  std::memcpy(current_->data.get() + current_->used, bytes, length);
  current_->used += length;
  dataReady_.notify_one();
  return true;
}

void WritePipeClient::Send(const void* bytes, std::size_t length) {
  std::unique_lock<std::mutex> lock(queueMutex_);
  if (length == 0) {
    dataReady_.notify_all();
    return;
  }
  // Such a frame would not fit even an empty buffer, so the wait below could end only with the
  // writer.
  if (length > kBufferCapacity) {
    DebugPrint("Strategy pipe %s: a frame of %zu bytes never fits the send queue, dropped", m_Name, length);
    return;
  }
  // With 5,242,000 bytes used, 809 are free, so a 1,000-byte frame waits until Run swaps in the
  // empty buffer. A smaller frame from another thread may go in ahead of it meanwhile.
  spaceReady_.wait(lock, [&] { return ended_ || kBufferCapacity - current_->used >= length; });
  if (ended_) {
    DebugPrint("Strategy pipe %s: the writer has ended, a frame of %zu bytes dropped", m_Name, length);
    return;
  }
  AppendLocked(bytes, length);
}

bool WritePipeClient::TrySend(const void* bytes, std::size_t length, int waitMs) {
  std::unique_lock<std::mutex> lock(queueMutex_);
  if (ended_ || length == 0 || length > kBufferCapacity) return false;
  if (AppendLocked(bytes, length)) return true;
  spaceReady_.wait_for(lock, std::chrono::milliseconds(waitMs < 0 ? 0 : waitMs),
                       [&] { return ended_ || kBufferCapacity - current_->used >= length; });
  if (ended_) return false;
  return AppendLocked(bytes, length);
}

bool WritePipeClient::WriterEnded() const {
  std::lock_guard<std::mutex> lock(queueMutex_);
  return ended_;
}

// The reader of a strategy pipe never writes: a readable end means it
// closed (bytes it sent anyway are dropped).
bool WritePipeClient::PeerGone(platform::PipeConnection* conn) {
  if (!conn || !conn->WaitReadable(0)) return false;
  std::uint8_t dropped[256];
  return conn->Read(dropped, sizeof dropped) <= 0;
}

bool WritePipeClient::WaitDrained(int waitMs) {
  std::unique_lock<std::mutex> lock(queueMutex_);
  // An end that is not open has no writer to wait for, so the present state is the answer.
  if (!m_Connected) return current_->used == 0 && !writing_;
  spaceReady_.wait_for(lock, std::chrono::milliseconds(waitMs),
                       [&] { return ended_ || (current_->used == 0 && !writing_); });
  return !ended_ && current_->used == 0 && !writing_;
}

void WritePipeClient::Run() {
  platform::PipeConnection* conn;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    conn = m_Conn.get();
  }
  for (;;) {
    Buffer* batch;
    std::size_t n;
    {
      std::unique_lock<std::mutex> lock(queueMutex_);
      // While idle, look every 100 ms whether the reader has gone: a pipe
      // whose peer closed ends here too, not only at the next write.
      while (!dataReady_.wait_for(lock, std::chrono::milliseconds(kIdleCheckMs),
                                  [&] { return IsStopped() || current_->used > 0; })) {
        // Released during the probe so that senders can append; wait_for needs it held again.
        lock.unlock();
        bool gone = PeerGone(conn);
        lock.lock();
        if (gone) {
          ended_ = true;
          spaceReady_.notify_all();
          // Close reaches Wake, which locks queueMutex_ itself, so calling it with the lock held
          // would deadlock.
          lock.unlock();
          Close();
          return;
        }
      }
      // A stop leaves queued frames unsent; an owner that wants them out calls WaitDrained before
      // closing.
      if (IsStopped()) break;
      // Takes everything queued so far as one batch: frames of 40, 60 and 100 bytes go out in a
      // single 200-byte write. The spare is free at this point because this same thread finished
      // writing it.
      batch = current_;
      current_ = spare_;
      spare_ = batch;
      n = batch->used;
      batch->used = 0;  // the bytes stay; nobody appends here until the next swap
      // Set under the same lock that zeroes used, so WaitDrained cannot take the swapped-out batch
      // for an empty queue.
      writing_ = true;
      spaceReady_.notify_all();
    }
    bool ok = m_Connected && m_Mode == 2 && conn && conn->WriteAll(batch->data.get(), n, kStallTimeoutMs);
    {
      std::lock_guard<std::mutex> lock(queueMutex_);
      writing_ = false;
      spaceReady_.notify_all();
    }
    if (!ok) {
      int err = errno;
      if (!IsStopped()) {
        DebugPrint("Write pipe error: %d\n", err);
        DebugPrint("Write pipe error!\n");
      }
      // A writer that cannot go on closes its end, so the owner stops as for
      // a broken pipe instead of sending into nothing.
      {
        std::lock_guard<std::mutex> lock(queueMutex_);
        ended_ = true;
        spaceReady_.notify_all();
      }
      Close();
      return;
    }
  }
  std::lock_guard<std::mutex> lock(queueMutex_);
  ended_ = true;
  spaceReady_.notify_all();
}

}  // namespace korvane::quant
