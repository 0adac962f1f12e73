// simfront's stand-ins for the maker's real-time quote server and history
// server (source 0 of the quote plug-in), written from the byte layouts of
// the links: the hello and its key answer, logons, heartbeats, forced
// logout, user rights and empty contract, underlying and template lists.
// A named quote logon is checked against the quote account file; an empty
// user is accepted (the client loads its base data first).
//
// A link that sends nothing for idleDropMs (0: never) is closed, as a
// server closes clients whose heartbeats stopped; every link is closed when
// a new trading day begins (after the contract list was renewed).
//
// Control commands (one line, one answer): quote-drop <user|*>,
// quote-refuse-login <user|*> [error], kick <user|*>,
// garble-key <quote|history>, heartbeats, quote-sent (the steady clock in
// ns, CLOCK_MONOTONIC as every process of the machine reads it, just before
// the first quote packet sent since the previous quote-sent; 0: none).
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace simfront {
class MarketSource;
}

namespace simquote {

class QuoteFeed;
class HistoryPages;
struct HisPacket;

struct QuoteServerSettings {
  std::string host = "127.0.0.1";
  int quotePort = 41209;    // 0: ephemeral
  int historyPort = 41210;  // 0: ephemeral
  int heartbeatMs = 10000;
  int idleDropMs = 0;  // 0: never
  int passwordOffset = 17;
  std::string accountFile;
  // Contracts and quotes are served from it when set (QuoteFeed.h), and
  // history bars and sorted rows (HistoryPages.h, seeded from `seed`).
  simfront::MarketSource* market = nullptr;
  std::uint64_t seed = 20230601;
};

class QuoteServers {
 public:
  explicit QuoteServers(QuoteServerSettings settings);
  ~QuoteServers();
  bool Start(int* quotePort, int* historyPort, std::string* error);
  void Stop();
  // The answer to a control line, or empty when the line is not ours.
  std::string Control(const std::string& line);

 private:
  struct Session;
  void Accept(int listenFd, bool history);
  void Serve(std::shared_ptr<Session> s);
  bool Handle(Session& s, const std::uint8_t* payload, std::size_t n);
  bool SendPacket(Session& s, std::uint16_t command, std::int32_t error, const std::vector<std::uint8_t>& body,
                  char lastFlag = '0');
  // A history or sort answer packet with its request id and record fields.
  bool SendHisPacket(Session& s, const HisPacket& packet);
  void Log(const std::string& text);
  // Shuts every quote and history link down (their threads end them).
  void CloseSessions(const std::string& why);
  // A packet to one quote session by id (the feed's sender); kind '5' when
  // encrypted is asked for and the session has its key.
  bool SendToSession(int id, std::uint16_t command, std::uint16_t count, const std::vector<std::uint8_t>& body,
                     char lastFlag, bool encrypted);

  QuoteServerSettings settings_;
  std::atomic<bool> stopping_{false};
  int listeners_[2] = {-1, -1};
  std::vector<std::thread> threads_;
  std::mutex mutex_;  // sessions, faults, counters
  std::map<int, std::shared_ptr<Session>> sessions_;
  std::map<std::string, int> refuseLogin_;
  bool garble_[2] = {false, false};
  long heartbeats_[2] = {0, 0};
  std::atomic<std::int64_t> firstQuoteSent_{0};
  int nextId_ = 1;
  std::unique_ptr<QuoteFeed> feed_;
  std::unique_ptr<HistoryPages> pages_;
};

}  // namespace simquote
