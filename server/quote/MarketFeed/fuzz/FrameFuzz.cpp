// Feeds arbitrary bytes to the frame splitter of the quote links, with and
// without a receive key, and checks what it reports consumed; every plain
// packet then goes to the reply decoders (contract codes, quote and depth
// entries, a self-defined spread over two of its contracts recomputed from
// them, an "SPD" spread paired with a listed spread) over a small store;
// the bytes are also compiled as a spread formula.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "BaseData.h"
#include "CodeMaps.h"
#include "QuoteFrames.h"
#include "RealtimeQuotes.h"
#include "SpreadFormula.h"

namespace {

marketfeed::TCodeMaps& Maps() {
  static marketfeed::TCodeMaps maps;
  return maps;
}

marketfeed::TBaseStore& Store() {
  static marketfeed::TBaseStore store;
  static const bool loaded = [] {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("marketfeed-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(folder / "config/BaseData");
    std::ofstream(folder / "config/BaseData/TalloAccessApi.Commodity.pub")
        << "\"A|F|B\",\"A\",\"b\",\"b\",\"b\",\"1\",\"1\",\"1\",\"\",\"\",\"T\",\"\",\"5\",\"\",\"\",\"\",\"\","
           "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"CNY\"\r\n"
           // The listed calendar spread of B, and the server's "SPD" spread of
           // the same legs with lots 1:2.
           "\"A|S|B\",\"A\",\"s\",\"s\",\"s\",\"1\",\"1\",\"1\",\"\",\"\",\"T\",\"\",\"5\",\"\",\"A|F|B\","
           "\"A|F|B\",\"\",\"\",\"-\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"CNY\"\r\n"
           "\"SPD|s|B\",\"SPD\",\"d\",\"d\",\"d\",\"1\",\"1\",\"1\",\"\",\"\",\"T\",\"\",\"5\",\"\",\"A|F|B\","
           "\"\",\"\",\"\",\"-\",\"\",\"\",\"\",\"\",\"\",\"\",\"1\",\"2\",\"\",\"\",\"CNY\"\r\n";
    store.LoadFiles(folder.string(), 0);
    std::error_code ec;
    fs::remove_all(folder, ec);
    for (const char* code : {"A|F|B|1", "A|F|B|2", "A|F|B|3", "A|S|B|1|2"}) store.InsertContract(code);
    store.AddSpdCode("SPD|s|B|1|2");
    for (const auto& [local, server] : store.ResolveSpdSpreads()) Maps().AddAlias(server, local);
    return true;
  }();
  (void)loaded;
  return store;
}

void Decode(const std::uint8_t* f, std::size_t n) {
  static marketfeed::TQuoteBook book(Store(), [](const std::vector<std::uint8_t>& p) { return static_cast<int>(p.size()); });
  static const bool mapped = [] {
    book.SetCodeMaps(&Maps());
    return true;
  }();
  (void)mapped;
  static const bool spread = [] {
    korvane::TSelfSpread d{};
    std::memcpy(d.LegNo[0], "A|F|B|1", 7);
    std::memcpy(d.LegNo[1], "A|F|B|2", 7);
    d.LegRatio[0] = 1;
    d.LegRatio[1] = 2;
    d.LegDirect[0] = 'B';
    d.LegDirect[1] = 'S';
    d.LegCount = 2;
    std::memcpy(d.Formula, "(A-B)/2", 7);
    return book.AddSelfSpread(&d);
  }();
  (void)spread;
  if (n < marketfeed::kFrameHeadSize + marketfeed::kPacketHeaderSize) return;
  const std::uint8_t* h = f + marketfeed::kFrameHeadSize;
  std::uint16_t command, count;
  std::memcpy(&command, h + 16, 2);
  std::memcpy(&count, h + 29, 2);
  const std::uint8_t* body = h + marketfeed::kPacketHeaderSize;
  const std::size_t length = n - marketfeed::kFrameHeadSize - marketfeed::kPacketHeaderSize;
  if (command == marketfeed::kCmdQuoteFull || command == marketfeed::kCmdQuoteChange)
    book.OnQuoteData(body, length, count);
  else if (command == marketfeed::kCmdDepthFull || command == marketfeed::kCmdDepthChange)
    book.OnDepthData(body, length, count, command == marketfeed::kCmdDepthFull);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const platform::TIdeaKey key = [] {
    platform::TIdeaKey k;
    platform::IdeaSetKey(&k, reinterpret_cast<const std::uint8_t*>("fuzz-session-key"), 16);
    return k;
  }();
  {
    char formula[101] = {};
    std::memcpy(formula, data, std::min<std::size_t>(size, 100));
    marketfeed::SpreadTokens tokens, postfix;
    marketfeed::TokenizeSpreadFormula(tokens, formula);
    marketfeed::ToPostfix(tokens, postfix);
    const double legs[4] = {1, 2, 0, -3};
    double result;
    marketfeed::EvalSpreadFormula(postfix, &result, legs);
  }
  std::size_t delivered = 0;
  const marketfeed::FrameHandler handler = [&](const std::uint8_t* f, std::size_t n) {
    if (n < 4 || f[0] != 'C' || f[1] != '1' || n - 4 > marketfeed::kMaxFramePayload) std::abort();
    delivered += n;
    Decode(f, n);
  };
  for (const platform::TIdeaKey* k : {static_cast<const platform::TIdeaKey*>(nullptr), &key}) {
    const int used = marketfeed::ParseQuoteFrames(data, size, &handler, k);
    if (used > static_cast<int>(size) || used < -1) std::abort();
  }
  return 0;
}
