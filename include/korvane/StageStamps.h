// Stage stamps: where a quote or an order enters and leaves each thread of
// the chain (simfront, MarketFeed, ServiceHost, the trade hub, the CTP
// gateway, ClientLink), stamped with CLOCK_MONOTONIC, which every process
// of the machine shares. Only a build configured with KORVANE_STAGE_STAMPS
// (a benchmark build) records them; elsewhere Stamp() is an empty inline
// function and costs nothing.
//
// A process whose environment names a folder in KORVANE_STAGE_DIR writes
// its stamps to a file of its own there ("stamps.<pid>.<random>", one per
// loaded library that stamps), mapped shared: a header, then a ring of
// kStampCapacity records. e2e_chain_bench reads the files and puts the
// stages of every sample side by side.
#pragma once
#include <cstdint>

#if defined(KORVANE_STAGE_STAMPS) && KORVANE_STAGE_STAMPS
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#endif

namespace korvane::stamps {

// The stages, in the order a quote or an order meets them. The key of a
// pipe stage is the reply-pipe number (the same on both ends).
enum Stage : std::uint32_t {
  kSimQuoteSend = 1,      // simfront: a quote packet handed to the socket
  kFeedRecv = 2,          // MarketFeed: bytes read from the quote link
  kFeedDecoded = 3,       // MarketFeed: a quote's change applied, before its subscribers
  kHostQuotePickup = 4,   // ServiceHost: MarketFeed's OnQuote entered
  kHostPipeWrite = 5,     // ServiceHost: a frame handed to a reply pipe's socket (key: pipe)
  kLinkRead = 6,          // ClientLink: bytes read from a reply pipe (key: pipe)
  kLinkQuoteCallback = 7, // ClientLink: a quote about to go to its subscribers
  kLinkOrderWrite = 8,    // ClientLink: an order request written to the management pipe
  kHostPipeRead = 9,      // ServiceHost: bytes read from the management pipe
  kHostDispatch = 10,     // ServiceHost: a frame taken by its dispatcher thread (key: queue)
  kHubIntake = 11,        // trade hub: an insert request entered
  kHubToGateway = 12,     // trade hub: the request handed to the broker adapter
  kGatewayApiCall = 13,   // CTP gateway: the broker library's request call
  kSimLinkSend = 14,      // broker library: a request frame handed to the socket
  kSimOrderRecv = 15,     // simfront: a request frame read
  kSimOrderAnswer = 16,   // simfront: an answer frame handed to the socket
  kSimLinkRecv = 17,      // broker library: an answer frame read
  kGatewayAnswer = 18,    // CTP gateway: the broker's order return entered
  kHubRawAnswer = 19,     // trade hub: the adapter's order record entered
  kHubNotify = 20,        // trade hub: an event taken by the notification thread
  kHostTradeFrame = 21,   // ServiceHost: an order record framed for the trade pipe
  kLinkTradeCallback = 22,// ClientLink: an order record about to go to its subscribers
  kClickOrderSent = 23,   // ClickTrader: a panel's extended order request back from InsertOrderEx (key: its id)
  kLinkFillCallback = 24, // ClientLink: a fill record about to go to its subscribers
  kGridPaint = 25,        // QuoteBoard: a quote grid's paint entered (UI thread)
  kGridPainted = 26,      // QuoteBoard: that paint done (key: rows << 48 | cells << 32 | its CPU ns)
  kFeedPacket = 27,       // MarketFeed: a quote packet decrypted and unpacked, before its entries (key: their count)
  kOrderViewRow = 28,     // TradeViews: an order list drew a row whose state became one from the broker (UI thread; key: view type << 32 | order id)
  kStageCount = 29,
};

struct StampRecord {
  std::int64_t ns;  // CLOCK_MONOTONIC
  std::uint32_t stage;
  std::uint32_t thread;  // the kernel's thread id
  std::uint64_t key;
};
static_assert(sizeof(StampRecord) == 24);

inline constexpr std::uint64_t kStampCapacity = std::uint64_t{1} << 18;

struct StampFileHead {
  std::uint64_t magic;  // kStampMagic once the file is ready
  std::uint64_t next;   // records written so far (the ring holds the last kStampCapacity)
  std::uint64_t reserved[6];
};
static_assert(sizeof(StampFileHead) == 64);
inline constexpr std::uint64_t kStampMagic = 0x53504d4154534b4bULL;

#if defined(KORVANE_STAGE_STAMPS) && KORVANE_STAGE_STAMPS

namespace detail {

class StampFile {
 public:
  StampFile() {
    const char* dir = std::getenv("KORVANE_STAGE_DIR");
    if (dir == nullptr || *dir == '\0') return;
    std::string path = std::string(dir) + "/stamps." + std::to_string(::getpid()) + ".XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) return;
    const std::size_t size = sizeof(StampFileHead) + kStampCapacity * sizeof(StampRecord);
    void* map = ::ftruncate(fd, static_cast<off_t>(size)) == 0
                    // Faulted in at once: a page fault on the measured path would
                    // count as the chain's own time.
                    ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0)
                    : MAP_FAILED;
    ::close(fd);
    if (map == MAP_FAILED) return;
    head_ = static_cast<StampFileHead*>(map);
    records_ = reinterpret_cast<StampRecord*>(head_ + 1);
    __atomic_store_n(&head_->magic, kStampMagic, __ATOMIC_RELEASE);
  }
  void Write(Stage stage, std::uint64_t key) {
    if (head_ == nullptr) return;
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    thread_local const std::uint32_t self = static_cast<std::uint32_t>(::syscall(SYS_gettid));
    const std::uint64_t at = __atomic_fetch_add(&head_->next, 1, __ATOMIC_RELAXED) % kStampCapacity;
    records_[at] = StampRecord{std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec, stage, self, key};
  }

 private:
  StampFileHead* head_ = nullptr;
  StampRecord* records_ = nullptr;
};

inline StampFile& File() {
  static StampFile file;
  return file;
}

}  // namespace detail

inline void Stamp(Stage stage, std::uint64_t key = 0) { detail::File().Write(stage, key); }

// The calling thread's CPU time in ns (CLOCK_THREAD_CPUTIME_ID), for a
// stamp's key: a stage's own CPU time, apart from the time the thread
// waited for a core.
inline std::int64_t ThreadCpuNs() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

#else

inline void Stamp(Stage, std::uint64_t = 0) {}
inline std::int64_t ThreadCpuNs() { return 0; }

#endif

}  // namespace korvane::stamps
