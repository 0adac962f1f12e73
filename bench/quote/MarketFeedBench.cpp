// Quotes decoded and pushed per second by MarketFeed: a recording of 2563
// frames (half plain, kind '1', half LZO and IDEA, kind '5'), replayed over
// a loopback TCP connection into the quote source's frame layer and quote
// book with one counting subscriber, beside the same bytes only read and
// split into frames.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BaseData.h"
#include "QuoteFrames.h"
#include "RealtimeQuotes.h"

namespace {

using namespace marketfeed;
namespace fs = std::filesystem;

constexpr int kContracts = 200;
constexpr int kEntriesPerFrame = 16;
// Even frames are plain and odd ones packed, 2,000 of each. At 16 entries a frame, one replay
// carries 64,000 entries.
constexpr int kFrames = 4000;

class Counter : public korvane::IVQuoteDataSpi {
 public:
  // Adds 1 only when a change is given, so a call without one is not counted as a pushed quote.
  void OnQuote(const korvane::TContract*, const korvane::TQuoteChange* change) override { count += change != nullptr; }
  long count = 0;
};

std::string Code(int i) { return "SHFE|F|CU|" + std::to_string(2300 + i); }

// The key travels with the bytes because the packed half of the frames can be read only with the
// key that encrypted them.
struct Recording {
  std::vector<std::uint8_t> bytes;
  TIdeaKey key{};
  long entries = 0;
};

// Built once, on the first call, and shared by both benchmarks, so they replay identical bytes.
// Each calls it before its timed loop, which keeps the building and encrypting out of the results.
const Recording& Recorded() {
  static const Recording r = [] {
    Recording rec;
    const std::string keyText = "bench-quote-key!";
    // IDEA takes a 128-bit key, so the text must supply exactly 16 bytes.
    IdeaSetKey(&rec.key, reinterpret_cast<const std::uint8_t*>(keyText.data()), 16);
    for (int f = 0; f < kFrames; ++f) {
      // Room for the packet header comes first and is filled just below; the entries are then
      // appended behind it.
      std::vector<std::uint8_t> payload(kPacketHeaderSize, 0);
      const TPacketHeader h = MakeHeader(kCmdQuoteChange, 0, 0, kEntriesPerFrame);
      std::memcpy(payload.data(), &h, sizeof h);
      for (int e = 0; e < kEntriesPerFrame; ++e) {
        // An entry is a length byte, the code, an 8-byte stamp, a field count and then an id byte
        // with an 8-byte value per field. With a 14-character code and 12 fields that is 1 + 14 +
        // 8 + 1 + 108 = 132 bytes. Contracts are taken in turn across frames: frame 12 starts at
        // contract 192 and wraps to 0 at its ninth entry.
        const std::string code = Code((f * kEntriesPerFrame + e) % kContracts);
        payload.push_back(static_cast<std::uint8_t>(code.size()));
        payload.insert(payload.end(), code.begin(), code.end());
        // Date and time written as decimal digits down to the millisecond. Each frame is one
        // millisecond later, and 3,999 at most stays within the same minute, so the digits remain
        // a valid time.
        const std::uint64_t stamp = 20230601093000000ULL + static_cast<std::uint64_t>(f);
        payload.insert(payload.end(), reinterpret_cast<const std::uint8_t*>(&stamp),
                       reinterpret_cast<const std::uint8_t*>(&stamp) + 8);
        const int ids[] = {1, 3, 4, 5, 6, 11, 12, 17, 18, 19, 20, 27};
        payload.push_back(static_cast<std::uint8_t>(std::size(ids)));
        for (int id : ids) {
          payload.push_back(static_cast<std::uint8_t>(id));
          std::uint8_t v[8];
          // Quantities travel as 64-bit integers and the other fields as doubles, both 8 bytes
          // wide. The field's kind decides which, and the wrong choice would put unreadable bits
          // in the value.
          if (korvane::QuoteFieldKind(id) == korvane::kKindQuantity) {
            const std::uint64_t q = 100 + static_cast<std::uint64_t>(f % 50);
            std::memcpy(v, &q, 8);
          } else {
            // Frame 3 and field 4 give 68,034. A contract comes round again after 12 or 13 frames,
            // so its prices differ from the previous ones and there is a change to push.
            const double p = 68000 + 10 * (f % 40) + id;
            std::memcpy(v, &p, 8);
          }
          payload.insert(payload.end(), v, v + 8);
        }
        ++rec.entries;
      }
      std::vector<std::uint8_t> frame;
      if (f % 2 == 0) {
        frame = PlainFrame(payload.data(), payload.size());
      } else {
        std::vector<std::uint8_t> packed;
        // Compressed before it is encrypted, because encrypted bytes no longer compress. The
        // encryption then works in place, over the packed bytes.
        LzoCompress(payload.data(), payload.size(), &packed);
        IdeaEncrypt(packed.data(), packed.data(), static_cast<std::int32_t>(packed.size()), &rec.key);
        // The length goes low byte first and counts the packed bytes without this head: 300
        // becomes 44 and 1.
        frame = {'C', '5', static_cast<std::uint8_t>(packed.size()), static_cast<std::uint8_t>(packed.size() >> 8)};
        frame.insert(frame.end(), packed.begin(), packed.end());
      }
      rec.bytes.insert(rec.bytes.end(), frame.begin(), frame.end());
    }
    return rec;
  }();
  return r;
}

// Sends the recording over a fresh loopback connection and hands every
// chunk received to `take`, which answers the bytes it consumed.
template <typename Take>
void Replay(const std::vector<std::uint8_t>& bytes, Take take) {
  // The port is left at zero, so the system picks a free one. getsockname then writes it back into
  // the address that the connecting side uses.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(listener, 1);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  // The listener is already listening when this thread starts, so the connect below cannot come
  // too early. Closing the socket after the last byte is what ends the receive loop.
  std::thread sender([&] {
    const int fd = ::accept(listener, nullptr, nullptr);
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // Holds what has arrived but is not yet consumed, usually the front part of a frame cut by the
  // chunk border. The consumed bytes are erased from the front, so `take` gets the rest again with
  // the next chunk added.
  std::vector<std::uint8_t> buffer;
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    buffer.insert(buffer.end(), chunk, chunk + n);
    const int used = take(buffer.data(), buffer.size());
    // A negative answer from `take` gives up the replay.
    if (used < 0) break;
    buffer.erase(buffer.begin(), buffer.begin() + used);
  }
  ::close(fd);
  // The receiving socket is closed before this join, so a sender still writing gets an error and
  // leaves its loop. The join must come before the return because the thread uses this function's
  // locals by reference.
  sender.join();
  ::close(listener);
}

void BM_DecodeAndPush(benchmark::State& state) {
  const Recording& rec = Recorded();
  const fs::path folder = fs::temp_directory_path() / ("marketfeed-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder / "config/BaseData");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before LoadFiles reads it.
  std::ofstream(folder / "config/BaseData/TalloAccessApi.Commodity.pub")
      << "\"SHFE|F|CU\",\"SHFE\",\"cu\",\"cu\",\"cu\",\"10\",\"1\",\"1\",\"\",\"\",\"T\",\"\",\"5\",\"\",\"\",\"\",\"\","
         "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"CNY\"\r\n";
  TBaseStore store;
  store.LoadFiles(folder.string(), 0);
  fs::remove_all(folder);
  std::vector<char[101]> keys(kContracts);
  for (int i = 0; i < kContracts; ++i) {
    // The same codes as in the recording, put in the store before the book subscribes to them, so
    // the replayed entries refer to contracts it holds.
    store.InsertContract(Code(i));
    std::snprintf(keys[i], 101, "%s", Code(i).c_str());
  }
  // The callback sends nothing and answers with the packet's size, as if all of it had gone out.
  TQuoteBook book(store, [](const std::vector<std::uint8_t>& p) { return static_cast<int>(p.size()); });
  Counter counter;
  book.Subscribe(keys.data(), kContracts, &counter);
  const FrameHandler handler = [&](const std::uint8_t* f, std::size_t n) {
    // Frames too short for both heads are passed over, which keeps the subtraction below from
    // wrapping round.
    if (n < kFrameHeadSize + kPacketHeaderSize) return;
    std::uint16_t count;
    // Copied out because offset 29 in the packet header is not aligned for a 16-bit read.
    std::memcpy(&count, f + kFrameHeadSize + 29, 2);
    book.OnQuoteData(f + kFrameHeadSize + kPacketHeaderSize, n - kFrameHeadSize - kPacketHeaderSize, count);
  };
  for (auto _ : state) {
    Replay(rec.bytes, [&](const std::uint8_t* d, std::size_t n) { return ParseQuoteFrames(d, n, &handler, &rec.key); });
  }
  // Items are the pushes that reached the subscriber, so an entry the book did not deliver does
  // not raise the rate.
  state.SetItemsProcessed(counter.count);
  state.counters["pushed"] = static_cast<double>(counter.count);
}
// Wall-clock time, since the sender works on its own thread and this one may wait for it.
BENCHMARK(BM_DecodeAndPush)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same bytes over the same loopback connection, only split into frames.
void BM_ReadAndSplit(benchmark::State& state) {
  const Recording& rec = Recorded();
  long entries = 0;
  for (auto _ : state) {
    Replay(rec.bytes, [&](const std::uint8_t* d, std::size_t n) {
      std::size_t at = 0;
      while (n - at >= kFrameHeadSize) {
        // The two length bytes are read low byte first: 44 and 1 give 300. An incomplete frame
        // stops the loop and stays in Replay's buffer.
        const std::size_t len = d[at + 2] | (d[at + 3] << 8);
        if (n - at < kFrameHeadSize + len) break;
        at += kFrameHeadSize + len;
        // Taken from the constant without looking into the payload, so decryption, decompression
        // and decoding stay out of this floor.
        entries += kEntriesPerFrame;
      }
      return static_cast<int>(at);
    });
  }
  state.SetItemsProcessed(entries);
}
BENCHMARK(BM_ReadAndSplit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
