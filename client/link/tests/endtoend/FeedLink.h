// ClientLink linked to a real ServiceHost whose MarketFeed is the base-data
// fake of fakes/BaseData.h: connects, waits for the ready state, drives the
// fake through its control FIFO and reads its trace; plus a quote subscriber
// that records what it is given and waits on it without sleeping.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/ClientLinkApi.h>

#include "HostedLink.h"

namespace clientlink::test {

class FeedLink {
 public:
  // `plugins` names server plug-ins to install instead of the do-nothing
  // fakes (the base-data MarketFeed is always installed).
  explicit FeedLink(const std::map<std::string, std::string>& plugins = {});

  // Runs the access sequence and waits for OnStateChange(10); false (with
  // the data log in *why) when it does not come.
  bool ConnectReady(std::string* why = nullptr);
  // Waits until `done` holds; for state that changes without an event (a
  // table filled by a reader thread).
  bool WaitUntil(const std::function<bool()>& done);
  // Waits until the data log holds `line` (a whole line's text).
  bool WaitLogLine(const std::string& line);

  HostedLink& Hosted() { return hosted_; }
  TDataManagerApi& Link() { return hosted_.Link(); }
  RecordingEventSpi& Events() { return hosted_.Events(); }
  std::string DataLog() const { return hosted_.DataLog(); }

  // Writes one command line to the fake's control FIFO (BaseData.h).
  bool Command(const std::string& line);
  // The fake's trace, and a wait until `line` appears in it `count` times.
  std::string Trace() const;
  bool WaitTrace(const std::string& line, int count = 1);
  std::string FeedFolder() const;

 private:
  HostedLink hosted_;
};

// Counts the lines of `text` equal to `line`.
int CountLines(const std::string& text, const std::string& line);
// Waits until the file at `path` (written by another process) holds `line`
// at least `count` times.
bool WaitFileLine(const std::string& path, const std::string& line, int count = 1);

// One quote as an ISwtQuoteSpi subscriber saw it.
struct SeenQuote {
  std::string code;
  std::uint32_t sequence = 0;
  double lastPrice = 0;
  std::uint64_t stamp = 0;  // the fake's push stamp (CLOCK_MONOTONIC ns), 0 without
  std::uint64_t receivedNs = 0;
};

// One history answer as an ISwtQuoteSpi subscriber saw it.
struct SeenBars {
  std::string code;
  std::uint16_t count = 0;
  std::uint32_t sequence = 0;
  bool last = false;
  std::vector<double> closes;
};

class RecordingQuoteSpi : public korvane::ISwtQuoteSpi {
 public:
  void OnQuote(const void* record, std::uint32_t sequence) override;
  void OnHisQuote(const char* code, const void* bars, std::uint16_t n, std::uint32_t sequence, bool last) override;
  // Waits until at least n history answers have arrived.
  bool WaitBars(std::size_t n);
  std::vector<SeenBars> Bars();
  // Waits until at least n quotes have arrived in all.
  bool WaitCount(std::size_t n);
  // Waits until a quote matching `pred` has arrived.
  bool WaitFor(const std::function<bool(const SeenQuote&)>& pred);
  std::vector<SeenQuote> Seen();
  std::size_t Count();
  // Forgets what was seen.
  void Clear();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<SeenQuote> seen_;
  std::vector<SeenBars> bars_;
};

std::uint64_t MonotonicNs();

}  // namespace clientlink::test
