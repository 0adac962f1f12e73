// The stage table of e2e_chain_bench: reads the stage stamps the chain's
// processes wrote (include/korvane/StageStamps.h) and, for each sample,
// finds the stamps that carried it, walking back from the sample's end:
// each stage is the latest stamp of its kind at or before the next stage's
// (on the same thread, or with the same pipe number, where a step says so).
// A stage that another item passed through between the sample's two
// neighbouring stamps is taken at that later item's stamp, so a stage can
// read a little shorter and its successor a little longer than it was; the
// sum along the chain is exact.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <korvane/StageStamps.h>

namespace e2e {

// True when this build records stage stamps (KORVANE_STAGE_STAMPS).
bool StampsBuilt();

// One step of a chain, in path order.
struct StageStep {
  korvane::stamps::Stage stage;
  const char* name;
  bool sameThreadAsNext = false;
  bool sameKeyAsNext = false;
  bool keyFixed = false;  // the stamp's key must be `key`
  std::uint64_t key = 0;
};

// One process's stamp file mapped read-only once its writer has made it
// whole (its magic set): null for a file too short, not yet made or not
// readable. UnmapStampFile gives the mapping back.
const korvane::stamps::StampFileHead* MapStampFile(const std::string& path);
void UnmapStampFile(const korvane::stamps::StampFileHead* head);

// Reads every stamp file of one folder.
class StampFolder {
 public:
  // Makes a fresh folder and names it in KORVANE_STAGE_DIR for the processes
  // started from now on; empty path when stamps are not built.
  StampFolder();
  ~StampFolder();
  StampFolder(const StampFolder&) = delete;
  StampFolder& operator=(const StampFolder&) = delete;

  const std::string& path() const { return path_; }
  // The stamps of [from, to] (CLOCK_MONOTONIC ns) of every process, by time.
  std::vector<korvane::stamps::StampRecord> Between(std::int64_t from, std::int64_t to) const;

 private:
  std::string path_;
};

// The per-stage durations of many samples of one chain.
class StageTable {
 public:
  explicit StageTable(std::vector<StageStep> steps) : steps_(std::move(steps)), spans_(steps_.size()) {}

  // Adds one sample: `stamps` by time, `start` and `end` the sample's own
  // ends (measured outside the stamps). False when a stage was missing.
  bool Add(const std::vector<korvane::stamps::StampRecord>& stamps, std::int64_t start, std::int64_t end);
  // "start -> <first>", "<a> -> <b>" ..., "<last> -> end", with the median
  // and p99 in microseconds and the number of samples.
  std::string Format(const std::string& title) const;
  // Median of span i (microseconds), for counters.
  double Median(std::size_t span) const;
  std::size_t Spans() const { return spans_.size() + 1; }
  std::string SpanName(std::size_t span) const;

 private:
  std::vector<StageStep> steps_;
  std::vector<std::vector<double>> spans_;  // spans_[i]: before step i; the last one is kept in tail_
  std::vector<double> tail_;
  int missing_ = 0;
  std::vector<int> missingAt_ = std::vector<int>(steps_.size(), 0);  // samples that lacked step i
};

}  // namespace e2e
