/*
 * Keeps one day's records in a file that is read once at opening and then grows at its end. Open
 * checks the length and checksum of each record, stops at the first that fails and cuts the file
 * there, so later appends follow directly on the last good record. Append writes into the stream's
 * buffer and Flush hands it to the system, so a record not yet flushed is lost when the process
 * dies.
 */
#include "DayFlow.h"

#include <unistd.h>

#include <cstring>

#include "Log.h"

namespace simfront {

namespace {
uint32_t Fnv(const uint8_t* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 16777619u;
  }
  return h;
}
}  // namespace

DayFlow::~DayFlow() {
  if (file_) std::fclose(file_);
}

bool DayFlow::Open(const std::string& path, std::vector<FlowRecord>* records, std::string* error) {
  if (file_ != nullptr) {  // a new trading day: the last day's file is done
    std::fclose(file_);
    file_ = nullptr;
  }
  file_ = std::fopen(path.c_str(), "a+b");
  if (file_ == nullptr) {
    *error = "cannot open flow file " + path + ": " + strerror(errno);
    return false;
  }
  std::fseek(file_, 0, SEEK_END);
  long end = std::ftell(file_);
  std::fseek(file_, 0, SEEK_SET);
  long good = 0;
  while (good < end) {
    uint8_t head[8];
    if (std::fread(head, 1, sizeof head, file_) != sizeof head) break;
    uint32_t size;
    uint16_t kind;
    std::memcpy(&size, head, 4);
    std::memcpy(&kind, head + 4, 2);
    // The 12 bytes are the 8-byte head and the 4-byte checksum: a size of 100 needs 112 bytes
    // before the end. Testing this first keeps a damaged length from asking for a huge buffer.
    if (size > kMaxRecord || static_cast<long>(size) + 12 > end - good) break;
    FlowRecord r{kind, std::vector<uint8_t>(size)};
    uint32_t sum;
    if (std::fread(r.bytes.data(), 1, size, file_) != size || std::fread(&sum, 1, 4, file_) != 4) break;
    if (sum != Fnv(r.bytes.data(), size)) break;
    records->push_back(std::move(r));
    good += 12 + static_cast<long>(size);
  }
  if (good < end) {
    Log("flow file " + path + ": damaged record at byte " + std::to_string(good) + "; " +
        std::to_string(end - good) + " trailing bytes cut off");
    if (ftruncate(fileno(file_), good) != 0) {
      *error = "cannot cut flow file " + path;
      return false;
    }
  }
  // A stream opened for update needs a positioning call between its last read and its next write.
  std::fseek(file_, 0, SEEK_END);
  return true;
}

bool DayFlow::Append(uint16_t kind, const void* data, uint32_t size) {
  if (file_ == nullptr || size > kMaxRecord) return false;
  uint8_t head[8] = {};
  std::memcpy(head, &size, 4);
  std::memcpy(head + 4, &kind, 2);
  uint32_t sum = Fnv(static_cast<const uint8_t*>(data), size);
  bool ok = std::fwrite(head, 1, sizeof head, file_) == sizeof head && std::fwrite(data, 1, size, file_) == size &&
            std::fwrite(&sum, 1, 4, file_) == 4;
  if (!ok) Log("cannot append to the flow file");
  return ok;
}

bool DayFlow::Flush() {
  if (file_ == nullptr || std::fflush(file_) == 0) return true;
  Log("cannot write the flow file");
  return false;
}

}  // namespace simfront
