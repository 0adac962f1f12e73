// A quote server of the maker's older framed protocol on 127.0.0.1 for the
// tests, written from the protocol's layouts (its cipher is simfront's, its
// frames its own): it answers the handshake with a scripted identity,
// accepts the login, records every frame it receives and sends what a test
// gives it. One client at a time.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace com2test {

struct Received {
  char kind = 0;
  std::size_t wireSize = 0;           // the whole frame on the wire
  std::uint16_t command = 0;
  std::vector<std::uint8_t> payload;  // decrypted
};

class Com2TestServer {
 public:
  // The key and token come from the settings file's [VornApiCom2] section.
  explicit Com2TestServer(const std::string& settingsFile);
  ~Com2TestServer();
  int port() const { return port_; }

  // Identity answer.
  std::string identity = "com2-test";
  std::uint32_t result = 0;
  std::uint32_t version = 333;
  std::uint16_t tag = 3;
  bool answerHandshake = true;

  // Waits until `predicate(frames)` holds (true) or 10 s passed (false).
  bool WaitFor(const std::function<bool(const std::vector<Received>&)>& predicate);
  std::vector<Received> Frames();
  bool ClientClosed();  // the current client's socket was closed by the client
  int Accepted();

  // A frame of the protocol: header with the command, count and record
  // size, then the records; kind '1' to '4' packs it as the kind says.
  bool Send(char kind, std::uint16_t command, std::uint16_t count, std::uint32_t recordSize,
            const std::vector<std::uint8_t>& records, char lastFlag = '0');
  bool SendRaw(const std::vector<std::uint8_t>& bytes);
  // Closes the current client's socket from the server's side.
  void DropClient();
  // Waits until `n` clients were accepted.
  bool WaitAccepted(int n);
  std::string token() const { return token_; }

 private:
  void Run();
  void Serve(int fd);
  std::vector<std::uint8_t> Pack(char kind, std::vector<std::uint8_t> payload);

  std::string key_;
  std::string token_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<Received> frames_;
  int client_ = -1;
  int accepted_ = 0;
  bool closed_ = false;
  std::thread thread_;
};

// One quote record: u8 key length, the key, u64 stamp, u8 count, count
// {u8 id, 8-byte value} items.
std::vector<std::uint8_t> QuoteRecord(const std::string& key, std::uint64_t stamp,
                                      const std::vector<std::pair<int, std::uint64_t>>& items);

}  // namespace com2test
