/*
 * Codes are collected while the radar is idle and handed to the link as a copy when Start is
 * called; the link's answer decides whether the radar counts as running. Two locks are used,
 * always runMutex_ before mutex_: the first keeps Start and Stop from overlapping, the second
 * covers brief access to the fields. The link and the report callback are called without mutex_,
 * so they can query the radar without a deadlock.
 */
#include "MarketRadar.h"

#include <cstring>
#include <utility>

#include <platform/Profile.h>

#include "FixedText.h"

namespace pricewatch {

using korvane::text::FixedText;
using korvane::TRadarCodeBatch;
using korvane::TRadarCondition;

int NoRadarLink::Start(const TRadarCondition&, const std::vector<std::string>&, std::string* why) {
  const std::vector<std::string> keys = platform::ProfileKeys(addressFile_, "Address");
  std::string listed;
  for (const std::string& key : keys) {
    const std::string value = platform::ProfileGetString(addressFile_, "Address", key, "");
    if (!value.empty()) listed += (listed.empty() ? "" : ", ") + value;
  }
  // Both outcomes refuse the start; only the reason differs, so an empty server list can be told
  // from a filled one.
  if (listed.empty()) {
    *why = "no market radar server is listed in " + addressFile_;
  } else {
    *why = "the radar servers listed in " + addressFile_ + " (" + listed +
           ") speak a protocol this installation does not have";
  }
  return -1;
}

MarketRadar::MarketRadar(std::unique_ptr<IRadarLink> link,
                         std::function<void(int, const std::string&, const TRadarCondition&)> report)
    : link_(std::move(link)), report_(std::move(report)) {}

void MarketRadar::AddCodes(const TRadarCodeBatch& batch) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (running_) return;
  for (const auto& field : batch.Codes) {
    std::string code = FixedText(field, sizeof field);
    // The first empty field ends the batch, even if later fields hold text.
    if (code.empty()) break;
    codes_.push_back(std::move(code));
  }
}

void MarketRadar::Start(const TRadarCondition& condition) {
  int state;
  std::string why;
  TRadarCondition kept = condition;
  kept.User[sizeof kept.User - 1] = 0;
  kept.Key[sizeof kept.Key - 1] = 0;
  {
    std::lock_guard<std::mutex> run(runMutex_);
    bool wasRunning;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      wasRunning = running_;
    }
    if (wasRunning) link_->Stop();
    std::vector<std::string> codes;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Only a restart drops the codes, which belonged to the run just ended. From idle they are
      // the list gathered for this start.
      if (wasRunning) codes_.clear();
      running_ = false;
      condition_ = kept;
      codes = codes_;
    }
    state = link_->Start(kept, codes, &why);
    std::lock_guard<std::mutex> lock(mutex_);
    // Set only after the link accepted, so OnHit drops a hit that arrives while the link is still
    // starting.
    running_ = state == 0;
  }
  report_(state, why, kept);  // after our locks: the report reaches ServiceHost
}

void MarketRadar::Stop() {
  TRadarCondition kept;
  {
    std::lock_guard<std::mutex> run(runMutex_);
    bool wasRunning;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      wasRunning = running_;
      // Cleared before the link is stopped, so late hits are dropped.
      running_ = false;
      codes_.clear();
      kept = condition_;
    }
    // An idle radar still loses its collected codes, but nothing is reported.
    if (!wasRunning) return;
    link_->Stop();
  }
  report_(1, "the market radar was stopped", kept);
}

void MarketRadar::OnHit(const korvane::TRadarResult& hit) {
  if (!running() || !hits_) return;
  hits_(hit);
}

bool MarketRadar::running() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return running_;
}

std::vector<std::string> MarketRadar::codes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return codes_;
}

}  // namespace pricewatch
