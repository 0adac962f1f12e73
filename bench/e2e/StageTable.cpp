/*
 * Gathers the stage stamps that the processes leave in mapped files and splits each sample's time
 * into the spans between its stages. StampFolder makes a temporary directory and names it in the
 * environment, and Between later reads the stamp files there into one list sorted by time.
 * StageTable's Add walks that list back from a sample's end, and only samples with every stage
 * found enter the spans that Median and Format read. When stamps are not built the folder has no
 * path and Between returns an empty list.
 */
#include "StageTable.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace e2e {

using korvane::stamps::StampFileHead;
using korvane::stamps::StampRecord;

bool StampsBuilt() {
#if defined(KORVANE_STAGE_STAMPS) && KORVANE_STAGE_STAMPS
  return true;
#else
  return false;
#endif
}

StampFolder::StampFolder() {
  if (!StampsBuilt()) return;
  // mkdtemp writes the final name over the X characters, so this has to be a writable array. If it
  // fails, path_ stays empty, which Between and the destructor take as no folder.
  char name[] = "/tmp/korvane-stamps-XXXXXX";
  if (::mkdtemp(name) == nullptr) return;
  path_ = name;
  ::setenv("KORVANE_STAGE_DIR", path_.c_str(), 1);
}

StampFolder::~StampFolder() {
  if (path_.empty()) return;
  ::unsetenv("KORVANE_STAGE_DIR");
  // KORVANE_STAGE_KEEP=1 leaves the files for a look at the raw stamps.
  if (const char* keep = std::getenv("KORVANE_STAGE_KEEP"); keep != nullptr && *keep == '1') {
    std::fprintf(stderr, "stage stamps kept in %s\n", path_.c_str());
    return;
  }
  // With an error_code a failed removal does not throw, which would end the program from a
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

namespace {
constexpr std::size_t kStampFileSize = sizeof(StampFileHead) + korvane::stamps::kStampCapacity * sizeof(StampRecord);
}  // namespace

const StampFileHead* MapStampFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  // A file below the full size is refused, because touching mapped pages beyond a file's end
  // raises SIGBUS. The mapping stays valid after the descriptor is closed.
  void* map = ::fstat(fd, &st) == 0 && std::size_t(st.st_size) >= kStampFileSize
                  ? ::mmap(nullptr, kStampFileSize, PROT_READ, MAP_SHARED, fd, 0)
                  : MAP_FAILED;
  ::close(fd);
  if (map == MAP_FAILED) return nullptr;
  const auto* head = static_cast<const StampFileHead*>(map);
  // The acquire load keeps the reads of the head and records from moving ahead of this check.
  if (__atomic_load_n(&head->magic, __ATOMIC_ACQUIRE) != korvane::stamps::kStampMagic) {
    ::munmap(map, kStampFileSize);  // still being made
    return nullptr;
  }
  return head;
}

void UnmapStampFile(const StampFileHead* head) {
  if (head != nullptr) ::munmap(const_cast<StampFileHead*>(head), kStampFileSize);
}

std::vector<StampRecord> StampFolder::Between(std::int64_t from, std::int64_t to) const {
  std::vector<StampRecord> out;
  if (path_.empty()) return out;
  DIR* dir = ::opendir(path_.c_str());
  if (dir == nullptr) return out;
  while (dirent* e = ::readdir(dir)) {
    if (std::string(e->d_name).rfind("stamps.", 0) != 0) continue;
    const StampFileHead* head = MapStampFile(path_ + "/" + e->d_name);
    if (head == nullptr) continue;
    const auto* records = reinterpret_cast<const StampRecord*>(head + 1);
    const std::uint64_t written = __atomic_load_n(&head->next, __ATOMIC_ACQUIRE);
    // The cap keeps the loop inside the mapped records even when next has counted past the
    // capacity.
    const std::uint64_t count = std::min(written, korvane::stamps::kStampCapacity);
    for (std::uint64_t i = 0; i < count; ++i) {
      const StampRecord& r = records[i];
      // Records are copied out, so the result does not depend on the mapping released below.
      if (r.ns >= from && r.ns <= to) out.push_back(r);
    }
    UnmapStampFile(head);
  }
  ::closedir(dir);
  // Each file adds its stamps as a block, so only this sort puts the processes in one time order,
  // which Add's binary search and backward walk rely on.
  std::sort(out.begin(), out.end(), [](const StampRecord& a, const StampRecord& b) { return a.ns < b.ns; });
  return out;
}

// Needs stamps sorted by time and at least one step. Take steps A and B, a sample from 50 to 300
// us, and stamps A 100, A 180, B 200, A 250, B 400. B 400 lies after the end, so B 200 is found
// first, then A 180 as the latest A before it. The spans are 130 and 20 us, and the tail is 100.
bool StageTable::Add(const std::vector<StampRecord>& stamps, std::int64_t start, std::int64_t end) {
  // Walk back from the end: the latest stamp of each stage at or before the
  // one found for the next stage.
  std::vector<const StampRecord*> found(steps_.size(), nullptr);
  std::int64_t bound = end;
  std::size_t from = std::size_t(
      std::upper_bound(stamps.begin(), stamps.end(), end, [](std::int64_t t, const StampRecord& r) { return t < r.ns; }) -
      stamps.begin());
  for (std::size_t k = steps_.size(); k-- > 0;) {
    const StageStep& step = steps_[k];
    const StampRecord* next = k + 1 < steps_.size() ? found[k + 1] : nullptr;
    const StampRecord* hit = nullptr;
    for (std::size_t i = from; i-- > 0;) {
      const StampRecord& r = stamps[i];
      if (r.ns > bound) continue;
      // The list is sorted, so nothing further back can belong to this sample.
      if (r.ns < start) break;
      if (r.stage != step.stage) continue;
      if (step.keyFixed && r.key != step.key) continue;
      // The last step has no next stamp, so its sameThreadAsNext and sameKeyAsNext have no effect.
      if (next != nullptr && step.sameThreadAsNext && r.thread != next->thread) continue;
      if (next != nullptr && step.sameKeyAsNext && r.key != next->key) continue;
      hit = &r;
      from = i + 1;
      break;
    }
    if (hit == nullptr) {
      // The walk stops at the first stage it cannot find, so a sample lacking several stages is
      // counted only under the latest of them.
      ++missing_;
      ++missingAt_[k];
      return false;
    }
    found[k] = hit;
    bound = hit->ns;
  }
  // Spans are stored only once every stage is found, so each sample adds one value to every span
  // and one to the tail.
  spans_[0].push_back(double(found[0]->ns - start) / 1000.0);
  for (std::size_t k = 1; k < steps_.size(); ++k) spans_[k].push_back(double(found[k]->ns - found[k - 1]->ns) / 1000.0);
  tail_.push_back(double(end - found.back()->ns) / 1000.0);
  return true;
}

namespace {

double At(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // The cap matters for q of 1, which would otherwise index one past the end.
  return v[std::min(v.size() - 1, std::size_t(double(v.size()) * q))];
}

}  // namespace

std::string StageTable::SpanName(std::size_t span) const {
  // N steps make N + 1 spans: the first begins at the sample's start and the last, numbered N,
  // ends at its end.
  if (span == 0) return std::string("start -> ") + steps_[0].name;
  if (span == steps_.size()) return std::string(steps_.back().name) + " -> end";
  return std::string(steps_[span - 1].name) + " -> " + steps_[span].name;
}

double StageTable::Median(std::size_t span) const {
  // An index past the stage spans reads the tail.
  return At(span < spans_.size() ? spans_[span] : tail_, 0.5);
}

std::string StageTable::Format(const std::string& title) const {
  std::string out = "\n" + title + " (" + std::to_string(tail_.size()) + " samples, " + std::to_string(missing_) +
                    " without every stage";
  for (std::size_t k = 0; k < steps_.size(); ++k)
    if (missingAt_[k] > 0) out += std::string(", ") + std::to_string(missingAt_[k]) + " without " + steps_[k].name;
  out += ")\n";
  char line[160];
  std::snprintf(line, sizeof line, "  %-52s %10s %10s\n", "stage", "median_us", "p99_us");
  out += line;
  for (std::size_t i = 0; i < Spans(); ++i) {
    const std::vector<double>& v = i < spans_.size() ? spans_[i] : tail_;
    // snprintf cuts a line that would exceed the buffer instead of writing past it.
    std::snprintf(line, sizeof line, "  %-52s %10.1f %10.1f\n", SpanName(i).c_str(), At(v, 0.5), At(v, 0.99));
    out += line;
  }
  return out;
}

}  // namespace e2e
