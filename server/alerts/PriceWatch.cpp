/*
 * Keeps price alerts per contract, tests them on incoming quotes and tells the registered
 * listeners what fired. Requests change the store under mutex_, then save and subscribe after
 * releasing it, since both take that lock themselves. OnQuote runs on the feed's thread: it
 * evaluates under the lock, calls the listeners after it and leaves saving and unsubscribing to
 * the worker. RunWorker runs the posted jobs and the delayed or repeated saves. Start has to come
 * before the radar requests, as it creates radar_, and Stop joins the worker before it lets the
 * feed go.
 */
#include "PriceWatch.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <platform/Codepage.h>
#include <platform/Profile.h>
#include <platform/Sound.h>

#include "AlertRules.h"
#include "FixedText.h"
#include "RadarTexts.h"

namespace pricewatch {

using korvane::text::FixedText;

namespace {

using korvane::TAlertEntry;
using korvane::TPriceAlert;

template <std::size_t N>
void PutText(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  platform::CopyTextToField(field, N, text);
}

// Copies at most N - 1 units, so the zeroed last one ends the text: a 201-unit field takes 200
// units and cuts the rest.
template <std::size_t N>
void PutText16(char16_t (&field)[N], const std::u16string& text) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1) * sizeof(char16_t));
}

// The contract's short name as the client's alert list shows it: the
// commodity's name followed by the contract number.
std::string ShortName(const korvane::TContract& contract) {
  const std::string no = FixedText(contract.ContractNo, sizeof contract.ContractNo);
  std::size_t bar = 0;
  // Finds the third bar, each search starting one past the last hit: in ZCE|F|AP|601 the bars are
  // at 3, 5 and 8, so 601 follows the name. With fewer bars the search ends at npos and the whole
  // contract number is returned.
  for (int i = 0; i < 3 && bar != std::string::npos; ++i) bar = no.find('|', i == 0 ? 0 : bar + 1);
  if (contract.Commodity == nullptr || bar == std::string::npos) return no;
  std::string name = FixedText(contract.Commodity->Core.Name, 50);
  if (name.empty()) name = FixedText(contract.Commodity->Core.CommodityNo, sizeof contract.Commodity->Core.CommodityNo);
  return name + no.substr(bar + 1);
}

// "%02d-%02d %02d:%02d:%02d %03d" of a yyyyMMddHHmmssmmm stamp (now for 0).
std::string QuoteTime(std::uint64_t stamp) {
  // Each part is cut out by dividing away the digits to its right: for 20261217093005123, / 100000
  // % 100 gives minute 30 and / 100000000000 % 100 gives month 12. The text is then 12-17 09:30:05
  // 123, without the year.
  int month, day, hour, minute, second, millis;
  if (stamp != 0) {
    millis = static_cast<int>(stamp % 1000);
    second = static_cast<int>(stamp / 1000 % 100);
    minute = static_cast<int>(stamp / 100000 % 100);
    hour = static_cast<int>(stamp / 10000000 % 100);
    day = static_cast<int>(stamp / 1000000000 % 100);
    month = static_cast<int>(stamp / 100000000000ULL % 100);
  } else {
    const auto now = std::chrono::system_clock::now();
    const time_t t = std::chrono::system_clock::to_time_t(now);
    struct tm local;
    ::localtime_r(&t, &local);
    month = local.tm_mon + 1, day = local.tm_mday, hour = local.tm_hour, minute = local.tm_min;
    second = local.tm_sec;
    millis = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d:%02d %03d", month % 100, day % 100, hour % 100, minute % 100,
                second % 100, millis % 1000);
  return text;
}

// The snapshot to test: MarketFeed's, else one made of the change list.
korvane::TQuoteSnapshot SnapshotOf(const korvane::TContract& contract, const korvane::TQuoteChange* change) {
  korvane::TQuoteSnapshot snapshot{};
  if (contract.Snapshot != nullptr) return *contract.Snapshot;
  if (change == nullptr) return snapshot;
  for (int i = 0; i < change->Count; ++i) {
    korvane::TQuoteChangeItem item;
    std::memcpy(&item, reinterpret_cast<const unsigned char*>(change->Items) + i * sizeof item, sizeof item);
    // FieldId indexes Fields, so ids at or past kQuoteFieldCount are dropped before the write, as
    // are those with bit 0x80 set. A later item for the same field overwrites an earlier one.
    if ((item.FieldId & 0x80) != 0 || item.FieldId >= korvane::kQuoteFieldCount) continue;
    snapshot.Fields[item.FieldId].Set = 1;
    std::memcpy(snapshot.Fields[item.FieldId].Value, item.Value, 8);
  }
  return snapshot;
}

// The change's own stamp comes first, then the snapshot's update-time field. Zero means that
// neither gave one, and QuoteTime then takes the current local time.
std::uint64_t StampOf(const korvane::TQuoteSnapshot& quote, const korvane::TQuoteChange* change) {
  std::uint64_t stamp = change != nullptr ? change->DateTimeStamp : 0;
  if (stamp == 0 && quote.Fields[korvane::kFieldUpdateTime].Set == 1) {
    std::memcpy(&stamp, quote.Fields[korvane::kFieldUpdateTime].Value, 8);
  }
  return stamp;
}

}  // namespace

PriceWatch::PriceWatch() = default;

// Harmless after an explicit Stop: the worker is no longer joinable and feed_ is null by then, so
// just the save step runs again.
PriceWatch::~PriceWatch() { Stop(); }

// The order matters: store and radar are set up before the worker starts, and the feed is
// registered last, because OnQuote and OnInitComplete may come from another thread as soon as the
// feed knows this object.
void PriceWatch::Start(const std::string& serverFolder, korvane::IVornApi* feed, int languageId, ILangPack* lang,
                       std::unique_ptr<IRadarLink> radarLink) {
  serverFolder_ = serverFolder;
  clientFolder_ = std::filesystem::path(serverFolder).parent_path().string();
  feed_ = feed;
  languageId_ = languageId;
  lang_ = lang;
  log_.SetFolder(serverFolder_);
  sound_ = serverFolder_ + "/config/SharedServices/Blocked.wav";
  {
    std::lock_guard<std::mutex> lock(mutex_);
    store_.Load(serverFolder_ + "/config/PriceWatch");
  }
  if (!radarLink) radarLink = std::make_unique<NoRadarLink>(serverFolder_ + "/config/PriceWatch/PriceAlert.Address.pub");
  radar_ = std::make_unique<MarketRadar>(
      std::move(radarLink), [this](int state, const std::string& why, const korvane::TRadarCondition& condition) {
        if (state != 0 && state != 1) log_.Warn("market radar start for %s: state %d: %s",
                                                FixedText(condition.User, sizeof condition.User).c_str(), state,
                                                why.c_str());
        else log_.Info("market radar state %d: %s", state, why.c_str());
        korvane::TRadarState record{};
        std::memcpy(record.User, condition.User, sizeof record.User);
        record.State = state;
        PutText(record.Text, RadarStateText(lang_, languageId_, state));
        for (korvane::IPriceAlertSpi* spi : Spis()) spi->OnNotice5A1C(&record);
      });
  radar_->SetHitSink([this](const korvane::TRadarResult& hit) {
    for (korvane::IPriceAlertSpi* spi : Spis()) spi->OnNotice5A1B(&hit);
  });
  {
    std::lock_guard<std::mutex> lock(workMutex_);
    stop_ = false;
  }
  worker_ = std::thread([this] { RunWorker(); });
  if (feed_ != nullptr) feed_->RegisterSpi(static_cast<korvane::IVQuoteEventSpi*>(this));
  else log_.Warn("MarketFeed was not obtained: alerts are kept but not evaluated");
  log_.Info("PriceWatch started in %s; alert sound %s", serverFolder_.c_str(), sound_.c_str());
}

// The worker is joined first because its jobs still use feed_. The save comes last, so that it
// takes in what those jobs and the last quotes changed; RunWorker itself leaves without saving.
void PriceWatch::Stop() {
  {
    std::lock_guard<std::mutex> lock(workMutex_);
    stop_ = true;
    workWake_.notify_all();
  }
  if (worker_.joinable()) worker_.join();
  if (feed_ != nullptr) {
    feed_->UnregisterSpi(static_cast<korvane::IVQuoteEventSpi*>(this));
    feed_->UnsubscribeAll(this);
    feed_ = nullptr;
  }
  SaveStore(true);
}

// Takes the unsaved contents under mutex_, writes them without it, then locks again to mark each
// file that was written, so a failed one is not reported to the store as done. One failure does
// not stop the remaining files; the first error is the one kept.
bool PriceWatch::SaveStore(bool messages) {
  // One save at a time, so an older content never lands after a newer one;
  // the files are written outside the store's lock.
  std::lock_guard<std::mutex> order(saveMutex_);
  std::vector<AlertStore::Save> saves;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    saves = store_.TakeSaves(messages);
  }
  std::string failed;
  for (const AlertStore::Save& save : saves) {
    std::string error;
    if (AlertStore::Write(save, &error)) {
      std::lock_guard<std::mutex> lock(mutex_);
      store_.Saved(save);
    } else if (failed.empty()) {
      failed = error;
    }
  }
  // Reported when a save starts failing or fails differently, and when
  // saving works again.
  if (!failed.empty() && failed != saveError_)
    log_.Error("cannot save the alert store (%s): the stored files are kept and the save is tried again every %d s",
               failed.c_str(), kRetrySeconds);
  else if (failed.empty() && !saveError_.empty())
    log_.Info("the alert store is saved again");
  // Stored even when empty: the cleared text is what makes the next failure count as a new one.
  saveError_ = failed;
  return failed.empty();
}

// Returns a copy so that callbacks run without spiMutex_; a listener may then register or
// unregister from inside one without a deadlock.
std::vector<korvane::IPriceAlertSpi*> PriceWatch::Spis() {
  std::lock_guard<std::mutex> lock(spiMutex_);
  return spis_;
}

bool PriceWatch::RegisterSpi(korvane::IPriceAlertSpi* spi) {
  std::lock_guard<std::mutex> lock(spiMutex_);
  if (spi == nullptr || std::find(spis_.begin(), spis_.end(), spi) != spis_.end()) return false;
  spis_.push_back(spi);
  return true;
}

bool PriceWatch::UnregisterSpi(korvane::IPriceAlertSpi* spi) {
  std::lock_guard<std::mutex> lock(spiMutex_);
  const auto it = std::find(spis_.begin(), spis_.end(), spi);
  if (it == spis_.end()) return false;
  spis_.erase(it);
  return true;
}

// ---- alerts -----------------------------------------------------------------

std::uint8_t PriceWatch::AddAlert(const void* alert351) {
  if (alert351 == nullptr) return 0;
  TPriceAlert alert;
  std::memcpy(&alert, alert351, sizeof alert);
  const std::string key = FixedText(alert.ContractNo, sizeof alert.ContractNo);
  if (key.empty()) {
    log_.Warn("an alert without a contract was refused");
    return 0;
  }
  // Runs before mutex_ is taken, since it locks that non-recursive mutex itself. Adding an alert
  // is the moment when a changed sound setting is picked up.
  ChooseSound();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    store_.PutAlert(alert);
  }
  // A failed save does not fail the call: the alert is already in the store, the worker is asked
  // to try the write again and the result is still 1.
  if (!SaveStore(false)) WakeSaver();
  Subscribe({key});
  return 1;
}

std::uint8_t PriceWatch::DeleteAlert(const char* key101) {
  if (key101 == nullptr) return 0;
  const std::string key = FixedText(key101, 101);
  bool removed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    removed = store_.RemoveAlert(key);
  }
  if (removed && !SaveStore(false)) WakeSaver();
  // A pending reference request keeps the contract's quotes coming, because UnsubscribeUnheld
  // checks again whether anything holds it.
  if (removed) UnsubscribeUnheld({key});
  return removed ? 1 : 0;
}

std::int32_t PriceWatch::GetAlertCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<std::int32_t>(store_.alerts().size());
}

std::int32_t PriceWatch::GetAlerts(std::uint32_t index, void* out351, std::int32_t max, std::uint8_t skip) {
  std::lock_guard<std::mutex> lock(mutex_);
  return store_.CopyAlerts(index, static_cast<TPriceAlert*>(out351), max, skip != 0);
}

// ---- alert messages ---------------------------------------------------------

std::uint8_t PriceWatch::RemoveRadar(const void* record) {
  std::u16string key;
  if (record != nullptr) {
    char16_t field[201];
    std::memcpy(field, record, sizeof field);
    key = FixedText(field, 201);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  store_.RemoveMessages(key);
  return 1;
}

std::int32_t PriceWatch::GetRadarCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<std::int32_t>(store_.messages().size());
}

std::int32_t PriceWatch::GetRadars(const char16_t* key, void* out846, std::int32_t max, std::uint8_t skip) {
  std::lock_guard<std::mutex> lock(mutex_);
  return store_.CopyMessages(key, static_cast<TAlertEntry*>(out846), max, skip != 0);
}

// ---- reference price --------------------------------------------------------

bool PriceWatch::WatchContract(const char* contractNo) {
  if (contractNo == nullptr) return false;
  const std::string key = FixedText(contractNo, 101);
  if (key.empty() || feed_ == nullptr) return false;
  korvane::TQuoteSnapshot quote{};
  double price = 0;
  // When the feed already has field 1, the listeners are answered before this returns. Otherwise
  // the request waits in pendingRef_ until OnQuote sees a quote with that field, so true means
  // accepted, not answered.
  if (feed_->GetSnapshot(key.c_str(), &quote) == 1 && QuoteValue(quote, 1, &price)) {
    korvane::TReferencePrice record{};
    PutText(record.ContractNo, key);
    record.Price = price;
    for (korvane::IPriceAlertSpi* spi : Spis()) spi->OnNotice5A21(&record);
    return true;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Inserted before Subscribe, so that a quote arriving straight after the subscription finds
    // the request waiting.
    pendingRef_.insert(key);
  }
  Subscribe({key});
  return true;
}

// ---- market radar -------------------------------------------------------------

std::int32_t PriceWatch::AddRadarContracts(const void* body) {
  if (body == nullptr) return 0;
  korvane::TRadarCodeBatch batch;
  std::memcpy(&batch, body, sizeof batch);
  radar_->AddCodes(batch);
  return 0;
}

std::int32_t PriceWatch::SetRadarParams(const void* body) {
  if (body == nullptr) return 0;
  korvane::TRadarCondition condition;
  std::memcpy(&condition, body, sizeof condition);
  radar_->Start(condition);
  return 0;
}

std::int32_t PriceWatch::StopRadar() {
  radar_->Stop();
  return 0;
}

// ---- quotes -----------------------------------------------------------------

void PriceWatch::OnInitComplete() {
  // MarketFeed's own thread: subscribe from the worker.
  Post([this] {
    // A contract with both an alert and a pending request is listed twice; Subscribe drops the
    // second when its insert finds the first. subscribed_ has to be emptied before that call, or
    // contracts of the earlier session would be skipped as already subscribed.
    std::vector<std::string> held;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const auto& entry : store_.alerts()) held.push_back(entry.first);
      held.insert(held.end(), pendingRef_.begin(), pendingRef_.end());
      subscribed_.clear();  // a new session of the source holds nothing of ours
    }
    Subscribe(held);
  });
}

void PriceWatch::OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) {
  if (contract == nullptr) return;
  const std::string key = FixedText(contract->ContractNo, sizeof contract->ContractNo);
  const korvane::TQuoteSnapshot quote = SnapshotOf(*contract, change);
  std::vector<TAlertEntry> messages;
  std::vector<TPriceAlert> changed;
  bool sound = false;
  bool released = false;
  bool reference = false;
  korvane::TReferencePrice referencePrice{};
  {
    // What happened is gathered in local variables under the lock and acted on after it. A
    // listener that answered by calling AddAlert would otherwise lock mutex_ a second time on the
    // same thread.
    std::lock_guard<std::mutex> lock(mutex_);
    // A quote without field 1 leaves the request pending. Once it is answered, the subscription
    // goes too unless an alert holds the contract.
    if (pendingRef_.count(key) != 0 && QuoteValue(quote, 1, &referencePrice.Price)) {
      PutText(referencePrice.ContractNo, key);
      pendingRef_.erase(key);
      reference = true;
      released = !HeldLocked(key);
    }
    const TPriceAlert* stored = store_.FindAlert(key);
    if (stored != nullptr && stored->Enabled == 1) {
      // The changes go to a copy and are written back once, after the loop, so the stored record
      // stays as it was while the firings are handled.
      TPriceAlert alert = *stored;
      const std::vector<Firing> fired = Evaluate(alert, quote);
      if (!fired.empty()) {
        const std::string name = ShortName(*contract);
        const std::string time = QuoteTime(StampOf(quote, change));
        for (const Firing& f : fired) {
          TAlertEntry entry{};
          PutText16(entry.Key, platform::WideToUtf16(platform::ToWide(name + " " + f.name)));
          PutText16(entry.Text, platform::WideToUtf16(platform::ToWide(FiringText(f))));
          PutText16(entry.Time, platform::WideToUtf16(platform::ToWide(time)));
          store_.PutMessage(entry);
          messages.push_back(entry);
          if (alert.RepeatCount == 1) ClearCondition(alert, f.condition);
        }
        sound = alert.PlaySound == 1;
        // With RepeatCount 1 each fired condition is used up. An alert with UpperPrice1 3000 and
        // LowerPrice1 2000 loses the first at a price of 3000 and is stored with the second; at
        // 1999 it loses that too and is removed. The listeners get the cleared record both times.
        // With other counts the alert stays as it is and can fire on the next quote.
        if (alert.RepeatCount == 1) {
          changed.push_back(alert);
          if (HasCondition(alert)) {
            store_.PutAlert(alert);
          } else {
            store_.RemoveAlert(key);
            released = !HeldLocked(key);
          }
        }
      }
    }
  }
  const std::vector<korvane::IPriceAlertSpi*> spis = Spis();
  for (const TAlertEntry& entry : messages)
    for (korvane::IPriceAlertSpi* spi : spis) spi->OnMarketRadar(&entry);
  for (const TPriceAlert& alert : changed)
    for (korvane::IPriceAlertSpi* spi : spis) spi->OnPriceAlert(&alert);
  if (reference)
    for (korvane::IPriceAlertSpi* spi : spis) spi->OnNotice5A21(&referencePrice);
  if (sound) PlayAlertSound();
  if (!changed.empty()) WakeSaver();  // saved on the worker, not on the feed's thread
  // An alert for the contract may have been added again before the job runs, which is why the job
  // tests the hold anew instead of trusting released.
  if (released) Post([this, key] { UnsubscribeUnheld({key}); });
}

// ---- subscriptions ------------------------------------------------------------

bool PriceWatch::HeldLocked(const std::string& contractNo) const {
  return store_.FindAlert(contractNo) != nullptr || pendingRef_.count(contractNo) != 0;
}

void PriceWatch::Subscribe(const std::vector<std::string>& contracts) {
  if (feed_ == nullptr) return;
  std::vector<std::array<char, 101>> keys;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& c : contracts) {
      // insert both marks the contract and tells whether it was new, so when two threads ask for
      // the same one, a single one passes it to the feed.
      if (!subscribed_.insert(c).second) continue;
      std::array<char, 101> k{};
      // At most 100 characters go into the zeroed array, which keeps the ending zero of a 101-byte
      // key.
      std::memcpy(k.data(), c.data(), std::min<std::size_t>(c.size(), 100));
      keys.push_back(k);
    }
  }
  if (keys.empty()) return;
  // The vector holds its arrays back to back, so it can be passed as a plain array of 101-byte
  // keys. mutex_ is free by now, so a quote delivered during this call can still be handled.
  feed_->SubscribeQuote(reinterpret_cast<const char(*)[101]>(keys.data()), static_cast<std::int32_t>(keys.size()),
                        this);
}

void PriceWatch::UnsubscribeUnheld(const std::vector<std::string>& contracts) {
  if (feed_ == nullptr) return;
  std::vector<std::array<char, 101>> keys;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const std::string& c : contracts) {
      // The hold is tested first, so a contract still in use keeps its entry in subscribed_. One
      // without an entry has no subscription to end and is skipped.
      if (HeldLocked(c) || subscribed_.erase(c) == 0) continue;
      std::array<char, 101> k{};
      std::memcpy(k.data(), c.data(), std::min<std::size_t>(c.size(), 100));
      keys.push_back(k);
    }
  }
  if (keys.empty()) return;
  feed_->UnsubscribeQuote(reinterpret_cast<const char(*)[101]>(keys.data()), static_cast<std::int32_t>(keys.size()),
                          this);
}

// ---- sound ----------------------------------------------------------------------

void PriceWatch::ChooseSound() {
  const std::string file = clientFolder_ + "/config/DavevudiDezid.Sound.pri";
  const std::wstring chosen = platform::ProfileGetStringW(file, L"Sound", L"Sound_Alert", L"");
  if (chosen.empty()) return;
  const std::string path = platform::FromWide(chosen, platform::kCodePageUtf8);
  struct stat info {};
  const char* refused = nullptr;
  // The order of the tests matters: info is filled by stat, so its mode may be read just after
  // stat has succeeded.
  if (path.find(".wav") == std::string::npos) refused = "its name has no .wav";
  else if (::stat(path.c_str(), &info) != 0) refused = "no such file";
  else if (!S_ISREG(info.st_mode)) refused = "not a regular file";
  // Taken after the settings and file access, so that slow disk reads do not hold up OnQuote, but
  // before the log lines, because they read sound_.
  std::lock_guard<std::mutex> lock(mutex_);
  if (refused != nullptr) {
    log_.Warn("alert sound %s not taken (%s); keeping %s", path.c_str(), refused, sound_.c_str());
    return;
  }
  if (path != sound_) log_.Info("alert sound: %s", path.c_str());
  sound_ = path;
}

void PriceWatch::PlayAlertSound() {
  std::string path;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    path = sound_;
  }
  std::string why;
  if (platform::PlaySoundFile(path, &why)) log_.Info("alert sound played: %s", path.c_str());
  else log_.Warn("alert sound %s skipped: %s", path.c_str(), why.c_str());
}

// ---- worker ---------------------------------------------------------------------

void PriceWatch::Post(Job job) {
  std::lock_guard<std::mutex> lock(workMutex_);
  jobs_.push_back(std::move(job));
  workWake_.notify_all();
}

// Sets a flag instead of posting a job, so several requests made before the worker wakes lead to
// one save.
void PriceWatch::WakeSaver() {
  std::lock_guard<std::mutex> lock(workMutex_);
  saveAlerts_ = true;
  workWake_.notify_all();
}

void PriceWatch::RunWorker() {
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastMessages = Clock::now() - std::chrono::seconds(1);
  Clock::time_point retryAt = Clock::now();
  bool failing = false;
  for (;;) {
    std::vector<Job> jobs;
    bool stopping, alerts;
    {
      std::unique_lock<std::mutex> lock(workMutex_);
      // The timeout serves the message file, for which nothing wakes the worker: changed messages
      // are noticed at the next pass, about 200 ms later at most when the worker is idle.
      workWake_.wait_for(lock, std::chrono::milliseconds(200), [&] { return stop_ || !jobs_.empty() || saveAlerts_; });
      jobs.swap(jobs_);
      stopping = stop_;
      alerts = saveAlerts_;
      // The request is used up here. If the save is put off or fails, later passes depend on
      // alertsChanged() to bring it back.
      saveAlerts_ = false;
    }
    for (Job& job : jobs) {
      // An exception leaving the thread's function would end the process, so a failing job is
      // logged and the next one still runs.
      try {
        job();
      } catch (const std::exception& e) {
        log_.Error("background work failed: %s", e.what());
      } catch (...) {
        log_.Error("background work failed");
      }
    }
    if (stopping) return;
    // Alerts at once, messages at most once a second; after a failed save
    // both wait for the retry moment.
    const Clock::time_point now = Clock::now();
    bool pendingAlerts, pendingMessages;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pendingAlerts = store_.alertsChanged();
      pendingMessages = store_.messagesChanged();
    }
    // After a message save at 10.0 s, a change at 10.3 s waits for the first pass from 11.0 s on,
    // which writes it together with the others made meanwhile.
    const bool messages = pendingMessages && now - lastMessages >= std::chrono::seconds(1);
    // After a failed save begun at 20.0 s, passes before 22.0 s run their jobs but save nothing.
    // retryAt counts just while failing is set, so after a success an alert change is saved
    // without delay.
    if ((!alerts && !pendingAlerts && !messages) || (failing && now < retryAt)) continue;
    if (messages) lastMessages = now;
    failing = !SaveStore(messages);
    retryAt = now + std::chrono::seconds(kRetrySeconds);
  }
}

}  // namespace pricewatch
