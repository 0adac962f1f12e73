// The subordinate quote source of source 0 (source mode 2): for company
// "0101" the CTP market-data source, for "0000" the older framed protocol.
// Source 0 keeps its own history link and its base data; real-time quotes
// come from the subordinate source. For "0101" every code subscribed is
// turned into the exchange's native code, and the native-code map brings
// the quotes back to our codes (a native code not in it is skipped).
//
// Locks: the source lock guards the source object, the map lock the
// native-code map; neither is held while the source or the owner's hooks
// are called (the source calls back on its own threads).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "QuoteSource.h"
#include "korvane/VornApi.h"

namespace marketfeed {

class TSubordinateSource final : public IVornApiEx {
 public:
  // Makes a source of a type (1 the older protocol, 2 CTP) reporting to
  // the owner.
  using Maker = std::function<std::unique_ptr<IQuoteApi>(char type, IVornApiEx* owner, const std::string& folder)>;
  struct Hooks {
    std::function<void()> connected;
    std::function<void()> disconnected;
    std::function<void()> loggedIn;
    // Quote entries in the quote server's layout (u8 length, code, change)
    // under our codes.
    std::function<void(const std::uint8_t* entries, std::size_t length, std::uint16_t count)> quotes;
    // Depth entries in the quote server's layout, each a full book.
    std::function<void(const std::uint8_t* entries, std::size_t length, std::uint16_t count)> depth;
    std::function<void(const std::string& key)> contract;  // one of the source's contract list
    std::function<void()> contractsDone;                   // the list is complete
    std::function<void(const std::string& line)> log;
  };
  TSubordinateSource(Hooks hooks, Maker maker, std::string serverFolder);
  ~TSubordinateSource();
  TSubordinateSource(const TSubordinateSource&) = delete;
  TSubordinateSource& operator=(const TSubordinateSource&) = delete;

  // Makes the company's source once ("0101": CTP; any other: the older
  // protocol) and opens it with the address; the source's result, or -1
  // without a source.
  int Open(const std::string& company, const korvane::TQuoteAddr& address);
  // Closes the source (it stays for the next Open of the same company).
  void Close();
  // Whether a CTP source has been made.
  bool HasCtpSource();
  bool Is0101();

  // Our codes subscribed or unsubscribed at the source (native codes for
  // "0101"); the number handed over.
  int Subscribe(const std::vector<std::string>& codes, bool subscribe);
  // A subscribe (2560) or unsubscribe (2561) packet the quote book would
  // send on the quote link (header and 51-byte code records); false for any
  // other packet.
  bool Forward(const std::vector<std::uint8_t>& packet);
  // Asks the source for its contract list.
  int RequestContracts();
  // Our code of a native code; empty when none.
  std::string CodeOfNative(const std::string& native);

  // True the first time the contract list ends (from the source's list or
  // from the kept contracts).
  bool FirstListEnd() { return !listEnded_.exchange(true); }

  // IVornApiEx. OnQuote takes the older protocol's field changes (wire
  // ids): the snapshot fields go on as quote entries, the levels below the
  // best as the whole book of the code.
  void OnConnect() override;
  void OnDisconnect() override;
  void OnLogin() override;
  int OnQuote(const std::uint8_t* message, int length) override;
  void OnSnapshot(const std::uint8_t* message, int length, const korvane::TDepth* bid,
                  const korvane::TDepth* ask) override;
  void OnCompactQuote(const std::uint8_t*, int) override {}
  void Log(const char* text) override;
  void OnContract(const char* key) override;

 private:
  // The source of the current company; null before the first Open. Each
  // kind is made once and lives as long as this object.
  IQuoteApi* Source();

  Hooks hooks_;
  Maker maker_;
  std::string folder_;
  std::mutex sourceMutex_;  // the source lock
  std::unique_ptr<IQuoteApi> ctp_, com2_;
  IQuoteApi* current_ = nullptr;
  std::string company_;
  std::mutex mapMutex_;  // the map lock
  std::map<std::string, std::string> native_;  // native code -> our code
  // The books the older protocol's level changes have built, per code.
  std::map<std::string, std::pair<korvane::TDepth, korvane::TDepth>> books_;
  std::atomic<bool> listEnded_{false};
};

// The maker of the subordinate sources in this process (the plug-in sets
// it; without one source mode 2 has no real-time quotes).
void SetSubordinateMaker(TSubordinateSource::Maker maker);
TSubordinateSource::Maker SubordinateMaker();

}  // namespace marketfeed
