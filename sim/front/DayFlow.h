// The day's order and fill flow of simfront, kept in a file so that a
// restart finds the orders, fills and account changes again and can replay
// them to every new session. Each record: u32 size, u16 kind, u16 zero,
// the bytes, u32 FNV-1a of the bytes. A damaged tail (a crash mid-write)
// is cut off with a log line; the records before it are kept.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace simfront {

struct FlowRecord {
  uint16_t kind;
  std::vector<uint8_t> bytes;
};

class DayFlow {
 public:
  ~DayFlow();
  // Opens (creating) the file and reads the records it holds; a file
  // already open is closed first.
  bool Open(const std::string& path, std::vector<FlowRecord>* records, std::string* error);
  // Appends a record to the file's buffer; Flush() hands the buffered
  // records to the system (the exchange flushes after every request).
  bool Append(uint16_t kind, const void* data, uint32_t size);
  bool Flush();

  static constexpr uint32_t kMaxRecord = 64 * 1024;

 private:
  FILE* file_ = nullptr;
};

}  // namespace simfront
