// The market radar's front: the watch list the client sends in batches, the
// kept conditions, and start and stop over one internal link interface.
// No radar protocol is specified, so the shipped link (NoRadarLink) only
// reads the server list and refuses every start with state -1, saying why.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <korvane/PriceWatchApi.h>

namespace pricewatch {

// A connection to a radar server. Start hands over the watch list and the
// conditions and returns 0 when the server accepted (the radar runs), else
// the state to report, with the reason in *why. Hits go to the sink given
// through MarketRadar::OnHit. Called without any radar lock held.
class IRadarLink {
 public:
  virtual ~IRadarLink() = default;
  virtual int Start(const korvane::TRadarCondition& condition, const std::vector<std::string>& codes,
                    std::string* why) = 0;
  virtual void Stop() = 0;
};

// The shipped link: the addresses of PriceAlert.Address.pub are read and
// reported, and no connection is made.
class NoRadarLink : public IRadarLink {
 public:
  explicit NoRadarLink(std::string addressFile) : addressFile_(std::move(addressFile)) {}
  int Start(const korvane::TRadarCondition& condition, const std::vector<std::string>& codes,
            std::string* why) override;
  void Stop() override {}

 private:
  std::string addressFile_;
};

class MarketRadar {
 public:
  // States go to `report` (called without the radar's lock held).
  MarketRadar(std::unique_ptr<IRadarLink> link, std::function<void(int state, const std::string& why,
                                                                     const korvane::TRadarCondition&)> report);

  // 0x5A15: appends the batch's codes up to the first empty field; ignored
  // while the radar runs.
  void AddCodes(const korvane::TRadarCodeBatch& batch);
  // 0x5A17: stops a running radar (emptying the list), keeps the record, starts.
  void Start(const korvane::TRadarCondition& condition);
  // 0x5A19: stops and empties the list.
  void Stop();
  // A hit from the link: passed to `hits` while the radar runs, else dropped.
  void OnHit(const korvane::TRadarResult& hit);
  void SetHitSink(std::function<void(const korvane::TRadarResult&)> hits) { hits_ = std::move(hits); }

  bool running() const;
  std::vector<std::string> codes() const;

 private:
  std::unique_ptr<IRadarLink> link_;
  std::function<void(int, const std::string&, const korvane::TRadarCondition&)> report_;
  std::function<void(const korvane::TRadarResult&)> hits_;
  mutable std::mutex mutex_;  // guards the fields below
  std::vector<std::string> codes_;
  korvane::TRadarCondition condition_{};
  bool running_ = false;
  std::mutex runMutex_;  // serialises Start and Stop (held while the link works)
};

}  // namespace pricewatch
