/*
 * Answers a client's T2 frames and forwards market prices to it. Handle sorts each incoming frame
 * by function number into a front answer, a site query, or a subscribe or cancel, which edits the
 * session's set of contract codes. The market calls OnPrices, which filters updates through that
 * same set, so a mutex guards it; Push turns one price state into a delimited text row and sends
 * it. A process-wide registry of sessions lets Control reach them.
 */
#include "T2Session.h"

#include <atomic>
#include <cfloat>
#include <cstdio>
#include <sstream>

#include "T2Pack.h"

namespace simfront {

namespace {

constexpr int kSiteQuery = 338415;
constexpr int kFrontRequest = 620000;
constexpr int kSubscribe = 620001;
constexpr int kCancel = 620002;
constexpr int kPush = 620003;
constexpr int kSingleFuture = 33100;
constexpr int kCombination = 33102;

// DBL_MAX stands for an absent price and becomes an empty field; other values get up to ten
// significant digits without trailing zeros, so 3512.40 gives "3512.4".
std::string Num(double v) {
  if (v == DBL_MAX) return std::string();
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", v);
  return text;
}

void Send(sim::Connection& c, const simt2::BizMessage& m) {
  auto r = std::make_unique<sim::T2Record>();
  if (m.ToRecord(r.get())) c.Send(sim::Msg::T2Message, 0, true, nullptr, r.get(), sizeof *r);
}

// The live sessions, for the control commands; a session leaves under the
// lock before it goes, so a control command never sends through a dead one.
std::mutex& Registry() {
  static std::mutex m;
  return m;
}
// Plain pointers that own nothing; hold Registry() around every use of the set.
std::set<T2Session*>& Sessions() {
  static std::set<T2Session*> s;
  return s;
}
// Counts over all sessions and is never reset; being atomic, it is read without the registry lock.
std::atomic<long> frontAnswers{0};

}  // namespace

T2Session::T2Session(std::shared_ptr<sim::Connection> connection, MarketSource& market, std::string sites)
    : connection_(std::move(connection)), market_(market), sites_(std::move(sites)) {
  listener_ = market_.AddListener(this);
  std::lock_guard<std::mutex> g(Registry());
  Sessions().insert(this);
}

T2Session::~T2Session() {
  {
    // Waits for a Control loop in progress, since that loop holds the same lock while it sends.
    std::lock_guard<std::mutex> g(Registry());
    Sessions().erase(this);
  }
  market_.RemoveListener(listener_);
}

std::string T2Session::Control(const std::string& line) {
  if (line == "t2-front-request") {
    std::lock_guard<std::mutex> g(Registry());
    for (T2Session* s : Sessions()) s->FrontRequest();
    return "OK " + std::to_string(Sessions().size());
  }
  if (line == "t2-front-answers") return "OK " + std::to_string(frontAnswers.load());
  return {};
}

void T2Session::FrontRequest() {
  simt2::BizMessage m;
  m.SetFunction(kFrontRequest);
  m.SetPacketType(kT2Request);
  Send(*connection_, m);
}

void T2Session::Handle(const sim::Frame& f) {
  sim::T2Record r;
  if (f.msg != sim::Msg::T2Message || !f.RecordAs(&r)) return;
  simt2::BizMessage in(r);
  if (in.GetFunction() == kFrontRequest) {
    if (in.GetPacketType() == kT2Answer) ++frontAnswers;
    return;
  }
  if (in.GetFunction() == kSiteQuery) {
    simt2::Dataset d;
    d.names = {"ar_type", "safe_level", "comm_pwd", "cert_file", "cert_pwd", "ssl_version", "ar_name", "ar_server"};
    std::stringstream list(sites_);
    std::string site;
    // Empty entries are skipped: "a:1,,b:2" gives two rows. With no rows left the answer still
    // carries the column names, along with error -1.
    while (std::getline(list, site, ','))
      if (!site.empty()) d.rows.push_back({"1", "none", "", "", "", "", "simfront", site});
    simt2::BizMessage out;
    out.SetFunction(kSiteQuery);
    out.SetPacketType(kT2Answer);
    if (d.rows.empty()) out.SetError(-1, -1, "no access-router sites");
    const auto content = simt2::Pack({d});
    out.SetContent(content.data(), static_cast<int>(content.size()));
    Send(*connection_, out);
    return;
  }
  if (in.GetFunction() != kSubscribe && in.GetFunction() != kCancel) return;
  int n = 0;
  const void* key = in.GetKeyInfo(&n);
  std::vector<simt2::Dataset> sets;
  // The code is the first value of the first row, whatever its field is called, so single and
  // combination requests share this path. A key without one is dropped with no answer.
  if (key == nullptr || !simt2::Unpack(static_cast<const std::uint8_t*>(key), static_cast<std::size_t>(n), &sets) ||
      sets.empty() || sets[0].rows.empty() || sets[0].rows[0].empty())
    return;
  const std::string code = sets[0].rows[0][0];
  simt2::BizMessage answer;
  answer.SetFunction(in.GetFunction());
  answer.SetPacketType(kT2Answer);
  answer.SetIssueType(in.GetIssueType());
  PriceState state;
  const bool listed = market_.Snapshot(code, &state);
  if (!listed) answer.SetError(-1, -1, "not listed");
  // The answer goes out before the code joins the set, so on a new subscription no push precedes
  // it. An unlisted code gets error -1, for a cancel too, and leaves the set as it was.
  Send(*connection_, answer);
  if (!listed) return;
  {
    std::lock_guard<std::mutex> g(mutex_);
    if (in.GetFunction() == kCancel) {
      subscribed_.erase(code);
      return;
    }
    subscribed_.insert(code);
  }
  Push(code, state);
}

void T2Session::OnPrices(const PriceUpdate* updates, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    {
      // Held just for the lookup; Push sends without it, so a slow send does not block a subscribe
      // or cancel.
      std::lock_guard<std::mutex> g(mutex_);
      if (subscribed_.count(updates[i].instrumentId) == 0) continue;
    }
    Push(updates[i].instrumentId, updates[i].state);
  }
}

void T2Session::Push(const std::string& id, const PriceState& s) {
  const bool combination = id.find('&') != std::string::npos;
  // At 09:30:15 and 500 ms this is 93015 * 1000 + 500 = 93015500.
  const int time = s.stamp.hhmmss * 1000 + s.stamp.millis;
  std::vector<std::string> t;
  // Past s.levels a level is an empty price and volume "0", so the field count stays fixed and
  // later fields keep their positions.
  auto level = [&](const double* p, const int* q, int i) {
    t.push_back(i < s.levels ? Num(p[i]) : std::string());
    t.push_back(i < s.levels ? std::to_string(q[i]) : "0");
  };
  if (combination) {
    t = {id, "", "", ""};
    level(s.bid, s.bidVolume, 0);
    t.push_back("");
    level(s.ask, s.askVolume, 0);
    t.push_back("");
    t.insert(t.end(), {Num(s.high), Num(s.low), Num(s.upperLimit), Num(s.lowerLimit)});
  } else {
    t = {"", std::to_string(time), "", "", "", id, Num(s.preSettlement), Num(s.preSettlement),
         std::to_string(static_cast<long long>(s.openInterest)), "", Num(s.open), Num(s.last)};
    level(s.bid, s.bidVolume, 0);
    level(s.ask, s.askVolume, 0);
    t.insert(t.end(), {Num(s.high), Num(s.low), Num(s.upperLimit), Num(s.lowerLimit),
                       Num(s.volume > 0 ? s.turnover / static_cast<double>(s.volume) : 0), "",
                       std::to_string(s.volume), std::to_string(static_cast<long long>(s.openInterest)),
                       Num(s.turnover), "", "", "", ""});
    for (int i = 1; i < 5; ++i) level(s.bid, s.bidVolume, i);
    for (int i = 1; i < 5; ++i) level(s.ask, s.askVolume, i);
  }
  // A single contract gets a field "1" ahead of the 45 entries of t, 46 fields in all; a
  // combination sends its 14 entries alone.
  std::string qh = combination ? std::string() : std::string("1\x01", 2);
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i > 0) qh.push_back('\x01');
    qh += t[i];
  }
  simt2::Dataset d;
  d.names = {"QH"};
  d.types = {'R'};
  d.rows = {{qh}};
  const auto content = simt2::Pack({d});
  simt2::BizMessage m;
  m.SetFunction(kPush);
  m.SetPacketType(kT2Request);
  m.SetIssueType(combination ? kCombination : kSingleFuture);
  m.SetContent(content.data(), static_cast<int>(content.size()));
  Send(*connection_, m);
}

}  // namespace simfront
