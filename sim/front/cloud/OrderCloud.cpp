/*
 * Holds orders for users of the cloud and places them on the exchange when their conditions are
 * met. Each link has a thread in Serve that checks the login, lists what is stored and passes
 * requests to Request, which changes store_, saves it and reports to the user's links. Prices,
 * trading days and the exchange's answers arrive through callbacks that only queue them in the
 * Mailbox; the thread in Work takes them from there, fires orders through Step and Place and books
 * answers in TakeResults. lock_ guards the store, the links and the sessions. The mailbox has its
 * own lock, which may be taken while lock_ is held, but lock_ must not be taken under it.
 */
#include "OrderCloud.h"

#include <openssl/ssl.h>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "CloudFields.h"
#include "Log.h"
#include "Net.h"

namespace simfront::cloud {

namespace {



// "HH:MM:SS" as HHMMSS; -1 when it is no time.
int TimeOf(const std::string& t) {
  int h, m, s;
  char c1, c2;
  std::istringstream in(t);
  // The length must be exactly 8, so an empty field or "9:30:15" gives -1, while "09:30:15" gives
  // 93015.
  if (t.size() != 8 || !(in >> h >> c1 >> m >> c2 >> s) || c1 != ':' || c2 != ':' || h < 0 || h > 23 || m < 0 ||
      m > 59 || s < 0 || s > 59)
    return -1;
  return h * 10000 + m * 100 + s;
}
// A time of day in the order of a trading day, which begins at 18:00.
int DayOrder(int hhmmss) { return hhmmss >= 180000 ? hhmmss - 180000 : hhmmss + 60000; }



}  // namespace

// One connection of DolveGateway over TLS; writes from any thread.
struct OrderCloud::Link {
  // The Link uses the descriptor but does not close it: Serve does that at its end.
  int fd = -1;
  SSL* ssl = nullptr;
  std::string user;
  uint32_t run = 0;
  bool service = false;  // SharedServices' service link
  // Held for reads as well as writes, because one SSL object must not be used by two threads at
  // the same time.
  std::mutex writeLock;
  std::atomic<bool> closed{false};
  ~Link() {
    if (ssl) SSL_free(ssl);
  }
  // The lock is held for the whole frame, so frames written by different threads do not mix. False
  // means the link is closed, either before or by this call.
  bool Write(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> g(writeLock);
    if (closed.load()) return false;
    size_t done = 0;
    while (done < bytes.size()) {
      // After a wait the call is repeated with the same pointer and length, since done has not
      // moved; OpenSSL expects a pending write to be retried that way.
      int w = SSL_write(ssl, bytes.data() + done, static_cast<int>(bytes.size() - done));
      if (w > 0) {
        done += static_cast<size_t>(w);
        continue;
      }
      int e = SSL_get_error(ssl, w);
      if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return Drop();
      pollfd p{fd, static_cast<short>(e == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
      // Each wait is limited to 5 seconds. Callers often hold lock_, and a peer that has stopped
      // reading would otherwise keep the whole cloud waiting.
      if (::poll(&p, 1, 5000) <= 0) return Drop();
    }
    return true;
  }
  // Returns a positive count or -1; an orderly end by the peer is also -1. The lock covers only
  // SSL_read and is given up before the poll, so writers get their turn while the link is quiet.
  // This relies on Serve having made the socket non-blocking.
  ssize_t Read(uint8_t* buf, size_t n) {
    for (;;) {
      {
        std::lock_guard<std::mutex> g(writeLock);
        int r = SSL_read(ssl, buf, static_cast<int>(n));
        if (r > 0) return r;
        int e = SSL_get_error(ssl, r);
        if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return -1;
      }
      if (closed.load()) return -1;
      pollfd p{fd, POLLIN, 0};
      // The wait ends at least once a second, so that closed is looked at again even when no bytes
      // come.
      if (::poll(&p, 1, 1000) < 0 && errno != EINTR) return -1;
    }
  }
  // Marks the link closed and shuts the socket down, which wakes a thread polling on it. The
  // descriptor stays open, so its number cannot go to another connection while this link is still
  // in use. It returns false so that Write can end with it.
  bool Drop() {
    closed = true;
    ::shutdown(fd, SHUT_RDWR);
    return false;
  }
};

// The hand-over point between the exchange's callbacks and the worker thread. Its fields are read
// and written under its own lock.
struct OrderCloud::Mailbox {
  std::mutex lock;
  std::condition_variable cv;
  std::deque<std::vector<std::pair<std::string, PriceState>>> steps;
  std::deque<int> days;
  std::deque<std::pair<std::string, Placed>> placed;  // user, answer
  bool busy = false;  // the worker is working what it took
  bool stopping = false;
  // An empty queue alone is not enough: what the worker has taken out may not yet show in the
  // store, and busy covers that time.
  bool Idle() const { return steps.empty() && days.empty() && placed.empty() && !busy; }
};

namespace {

// The exchange's answers and pushes to the cloud's session of one user: kept
// in the mailbox for the worker (called under the exchange's lock).
class PlacedSink final : public SessionSink {
 public:
  PlacedSink(std::shared_ptr<OrderCloud::Mailbox> mail, std::string user) : mail_(std::move(mail)), user_(std::move(user)) {}
  // Only the two refusal messages, order pushes and trades are kept; anything else is dropped with
  // true. It takes the mailbox lock and not lock_, which the worker already holds while Place
  // calls into the exchange; whatever needs the store waits for TakeResults.
  bool Send(sim::Msg msg, int32_t, bool, const CThostFtdcRspInfoField* rsp, const void* record, uint32_t size,
            bool) override {
    if (msg != sim::Msg::OnRspOrderInsert && msg != sim::Msg::OnErrRtnOrderInsert && msg != sim::Msg::OnRtnOrder &&
        msg != sim::Msg::OnRtnTrade)
      return true;
    OrderCloud::Placed p;
    p.msg = msg;
    // The record is copied because the worker reads it after this call has returned.
    if (record) p.record.assign(static_cast<const uint8_t*>(record), static_cast<const uint8_t*>(record) + size);
    if (rsp) {
      p.error = rsp->ErrorID;
      p.text = std::string(rsp->ErrorMsg, strnlen(rsp->ErrorMsg, sizeof rsp->ErrorMsg));
    }
    std::lock_guard<std::mutex> g(mail_->lock);
    mail_->placed.emplace_back(user_, std::move(p));
    mail_->cv.notify_all();
    return true;
  }
  void Flush() override {}
  void Close() override {}
  bool IsClosed() const override { return false; }

 private:
  // Shared, so the mailbox lives as long as a sink that may still write to it.
  std::shared_ptr<OrderCloud::Mailbox> mail_;
  std::string user_;
};

}  // namespace

// Loads the stored orders and settles those that were at work. No thread and no listener exists
// before Start, so store_ is used here without lock_.
OrderCloud::OrderCloud(Exchange& exchange, const SimSettings& settings, SSL_CTX* tls, std::string dataDir)
    : exchange_(exchange),
      frontId_(settings.cloudFrontId),
      tls_(tls),
      path_(dataDir + "/cloud.dat"),
      serviceKey_(settings.cloudServiceKey),
      mail_(std::make_shared<Mailbox>()) {
  std::string error;
  if (!LoadStore(path_, &store_, &error)) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%ld", static_cast<long>(::time(nullptr)));
    const std::string aside = path_ + ".broken-" + stamp;
    ::rename(path_.c_str(), aside.c_str());
    Log("order cloud: " + error + "; set aside as " + aside + ", starting empty");
    // Whatever the failed load put into store_ is dropped, so that work begins from an empty store
    // and not from half of one.
    store_ = Store{};
  }
  // What was at work when simfront stopped is not picked up blindly: the
  // orders it placed may still rest. A spread order with legs working ends
  // ('A' when a leg had filled, else '9'); a running strategy order waits
  // suspended for the trader to resume it.
  bool changed = false;
  for (ExtItem& e : store_.extItems) {
    // Only '5' is touched. A spread order still waiting in '2' stays as it is and can fire after
    // the restart.
    if (e.State() != '5') continue;
    bool filled = false;
    for (int k = 0; k < 4; ++k) filled = filled || I32At(e.record, kExt1LegFilled + 4 * k) > 0;
    e.record[kExt1State] = filled ? 'A' : '9';
    Log("order cloud: spread order " + TextAt(e.record, kExt1Key, 21) + " of " + e.user +
        " had legs working at the restart: ended");
    changed = true;
  }
  for (Ext2Item& e : store_.ext2Items) {
    if (e.State() != 'L' && e.State() != 'R') continue;
    e.record[ext2::kState] = 'S';
    Log("order cloud: strategy order " + TextAt(e.record, ext2::kKey, 21) + " of " + e.user +
        " suspended at the restart");
    changed = true;
  }
  // One save covers both loops, and none is made when nothing changed.
  if (changed) Save();
}

OrderCloud::~OrderCloud() { Stop(); }

// A negative port switches the cloud off: that counts as success, with *bound at 0 and nothing
// started. A missing TLS context is an error only when a port was asked for.
bool OrderCloud::Start(const std::string& host, int port, int* bound, std::string* error) {
  *bound = 0;
  if (port < 0) return true;
  if (tls_ == nullptr) {
    *error = "no TLS context";
    return false;
  }
  listener_ = sim::ListenTcp(host, port, bound, error);
  if (listener_ < 0) return false;
  // AcceptLoop polls without a timeout, and a write to this descriptor is how Stop wakes it.
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
  // Price steps that arrive before the worker runs wait in the mailbox.
  listenerId_ = exchange_.AddListener(this);
  worker_ = std::thread([this] { Work(); });
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return true;
}

// The order matters: callbacks off, acceptor ended, links ended, worker ended, sessions removed,
// descriptors closed. The exchange makes a second call return at once, so the destructor can
// follow an explicit Stop.
void OrderCloud::Stop() {
  if (stopping_.exchange(true)) return;
  if (listenerId_) exchange_.RemoveListener(listenerId_);
  uint64_t one = 1;
  if (wakeFd_ >= 0) (void)!::write(wakeFd_, &one, sizeof one);
  // Once the acceptor is joined no new link can be added, so the loops below see all of open_ and
  // workers_.
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard<std::mutex> g(workersLock_);
    for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
  }
  // Joined without workersLock_: each Serve takes that lock at its end to remove its descriptor,
  // and holding it here would block both sides for good.
  for (std::thread& t : workers_) t.join();
  {
    std::lock_guard<std::mutex> g(mail_->lock);
    mail_->stopping = true;
    mail_->cv.notify_all();
  }
  if (worker_.joinable()) worker_.join();
  {
    std::lock_guard<std::mutex> g(lock_);
    // The sessions go only after the worker is joined, since it uses them to place orders.
    for (auto& [user, s] : sessions_) exchange_.RemoveSession(s.session->id);
    sessions_.clear();
  }
  if (listener_ >= 0) ::close(listener_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void OrderCloud::AcceptLoop() {
  while (!stopping_.load()) {
    pollfd p[2] = {{listener_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (::poll(p, 2, -1) <= 0) continue;
    // The wake descriptor is looked at first, so a connection that comes in during the stop is not
    // accepted.
    if (p[1].revents) break;
    if (!(p[0].revents & POLLIN)) continue;
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // The descriptor is entered before its thread starts and under the same lock, so Serve cannot
    // remove it before it is there, and Stop can shut down each link it is going to join.
    std::lock_guard<std::mutex> g(workersLock_);
    open_.push_back(fd);
    workers_.emplace_back([this, fd] { Serve(fd); });
  }
}

// Takes the time from the exchange's clock and not from the system, so times in reports agree with
// the simulation. The parts are cut out of whole numbers: 93015 gives 93015 / 10000 = 9, 930 % 100
// = 30 and 15, printed as 09:30:15.
std::string OrderCloud::Now() const {
  LocalTime t = exchange_.Clock().Local();
  char out[64];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", t.date / 10000, t.date / 100 % 100, t.date % 100,
                t.hhmmss / 10000, t.hhmmss / 100 % 100, t.hhmmss % 100);
  return out;
}

ReportRecord OrderCloud::ReportOf(const Item& i) const {
  ReportRecord r;
  r.orderId = i.orderId;
  std::memcpy(r.insert, i.insert, kInsertBytes);
  r.insert[req::kOrderWay] = 'E';  // a held row; the request's own way stays in the store
  char no[24];
  // Three letters and 17 digits make 20 characters, which with the zero fill the 21-byte field.
  // Number 42 becomes CLD00000000000000042.
  std::snprintf(no, sizeof no, "CLD%017u", i.number);
  r.orderNo = no;
  r.state = i.state;
  r.insertTime = i.insertTime;
  r.updateTime = i.updateTime;
  r.systemNo = i.systemNo;
  r.matchQty = i.matchQty;
  r.matchPrice = i.matchPrice;
  r.errorCode = i.errorCode;
  r.errorText = i.errorText;
  return r;
}

// Writes the whole store. A failure is only logged: the change stays in memory and the next save
// tries again.
void OrderCloud::Save() {
  std::string error;
  if (!SaveStore(path_, store_, &error)) Log("order cloud: " + error);
}

// Goes to each open link of the user, so a user logged in twice sees the same reports on both. The
// caller holds lock_, which guards links_. A link whose write fails is dropped by Write itself,
// and the others still get the frame.
void OrderCloud::Send(const std::string& user, const std::vector<uint8_t>& frame) {
  for (auto& l : links_)
    if (l->user == user && !l->closed.load()) l->Write(frame);
}

// The step that follows each change of an order: new time, save, report. Saving comes before
// sending, so the store is written before a client hears of the new state. An item that is not
// Reported() is saved without being sent.
void OrderCloud::Changed(Item& item) {
  item.updateTime = Now();
  Save();
  if (item.Reported()) Send(item.user, EncodeReport(ReportOf(item)));
}

// Order ids come from the clients, so two users may use the same one, and the user is part of the
// search. The pointer is good only until store_.items grows, and only under lock_.
Item* OrderCloud::Find(const std::string& user, uint32_t orderId) {
  for (Item& i : store_.items)
    if (i.user == user && i.orderId == orderId) return &i;
  return nullptr;
}

// Runs one connection from the handshake to the close on its own thread. The first frame decides
// what the link is: a service login, a user's login or a reason to drop it. Later frames go to
// Request.
void OrderCloud::Serve(int fd) {
  auto link = std::make_shared<Link>();
  link->fd = fd;
  std::string error;
  // Needed before the handshake and for Link::Read, which has to get WANT_READ back instead of
  // blocking while it holds the write lock.
  sim::SetNonBlocking(fd);
  link->ssl = sim::TlsAccept(tls_, fd, 5000, &error);
  if (link->ssl != nullptr) {
    Reader reader;
    bool loggedIn = false;
    uint8_t buf[16384];
    while (!stopping_.load() && !link->closed.load()) {
      ssize_t n = link->Read(buf, sizeof buf);
      if (n <= 0) break;
      reader.Add(buf, static_cast<size_t>(n));
      // The bytes may contain a password or the service key, and Reader now has its own copy.
      explicit_bzero(buf, static_cast<size_t>(n));
      Frame f;
      // One read can bring several frames, so the loop runs until Next has no complete one left. A
      // link closed by one frame does not have its remaining frames worked.
      while (!link->closed.load() && reader.Next(&f)) {
        if (!loggedIn && f.id == kServiceLogin) {
          std::string key;
          // The result needs no check: Next passes on only records of the size RecordSize names
          // for the id, and that is the size tested here.
          DecodeServiceLogin(f.record, &key);
          explicit_bzero(f.record.data(), f.record.size());
          // Compared in full whatever differs first; the key is never logged.
          bool same = !serviceKey_.empty() && key.size() == serviceKey_.size();
          // The differences of all bytes are gathered before the decision, so the loop does not
          // end early at the first wrong byte. Without a configured service key same is already
          // false, and each service login is refused.
          unsigned char diff = 0;
          for (size_t k = 0; same && k < key.size(); ++k) diff |= static_cast<unsigned char>(key[k] ^ serviceKey_[k]);
          same = same && diff == 0;
          explicit_bzero(key.data(), key.size());
          Log(std::string("order cloud: service link ") + (same ? "accepted" : "refused: not the service key"));
          if (!same) {
            link->Write(EncodeServiceAnswer(0, kErrServiceKey, kTextServiceKey));
            link->Drop();
            // This leaves only the loop over frames. The outer loop ends because Drop has set
            // closed.
            break;
          }
          loggedIn = true;
          link->service = true;
          // Held from the list until the link is in links_, so no change can fall between the two
          // and be missed. After that the link receives changes as they happen.
          std::lock_guard<std::mutex> g(lock_);
          // SharedServices' spread orders come back before the answer: the
          // answer tells the link that the list is whole.
          for (const ExtItem& e : store_.extItems) {
            if (!e.Service()) continue;
            link->Write(EncodeServiceSpreadState(e.service));
            // Each leg order already placed is told after its spread's state, so the receiver
            // knows the id before a leg refers to it.
            for (const auto& [leg, number] : e.legOrders) link->Write(EncodeServiceSpreadLeg(e.recordId, leg, number));
          }
          link->Write(EncodeServiceAnswer(0, 0, ""));
          links_.push_back(link);
          continue;
        }
        if (!loggedIn) {
          LoginRecord login;
          if (f.id != kLogin || !DecodeLogin(f.record, &login)) {
            Log("order cloud: link dropped: no login first");
            link->Drop();
            break;
          }
          explicit_bzero(f.record.data(), f.record.size());
          std::string text;
          // Zero means accepted; another value is the error code that goes into the answer with
          // its text.
          int refused = exchange_.CheckLogin(login.userNo, login.password, &text);
          explicit_bzero(login.password.data(), login.password.size());
          LoginAnswerRecord answer{refused, text, std::to_string(exchange_.TradingDay())};
          Log("order cloud: login of " + login.userNo +
              (refused ? " refused with " + std::to_string(refused) : std::string(" accepted")));
          // Written before the link enters links_, so no report can reach the client ahead of the
          // login answer.
          link->Write(EncodeLoginAnswer(answer));
          if (refused) {
            link->Drop();
            break;
          }
          loggedIn = true;
          link->user = login.userNo;
          link->run = login.run;
          // Renumbering, registering and listing happen under one hold of lock_. A change made by
          // another thread therefore comes either in the list or after it as a report.
          std::lock_guard<std::mutex> g(lock_);
          // Orders of an earlier run of the client take an id of this run, once.
          bool renumbered = false;
          for (Item& i : store_.items) {
            // Items already of this run are skipped, so a client that only reconnects keeps the
            // ids it knows.
            if (i.user != login.userNo || i.run == login.run) continue;
            i.run = login.run;
            i.orderId = store_.nextOrderId++;
            renumbered = true;
          }
          for (ExtItem& e : store_.extItems) {
            if (e.Service() || e.user != login.userNo || e.run == login.run) continue;
            e.run = login.run;
            e.recordId = store_.nextOrderId++;
            // The id stands twice, in the item and inside the record sent to the client, and both
            // have to change together.
            std::memcpy(e.record + kExt1RecordId, &e.recordId, 4);
            renumbered = true;
          }
          for (Ext2Item& e : store_.ext2Items) {
            if (e.user != login.userNo || e.run == login.run) continue;
            e.run = login.run;
            e.recordId = store_.nextOrderId++;
            std::memcpy(e.record + ext2::kRecordId, &e.recordId, 4);
            renumbered = true;
          }
          if (renumbered) Save();
          // Saved first, then listed: the new ids are written to the store before the client is
          // told of them.
          links_.push_back(link);
          const uint32_t day = static_cast<uint32_t>(exchange_.TradingDay());
          // The list holds the current trading day's orders in whatever state, and of earlier days
          // only those still held.
          for (const Item& i : store_.items)
            if (i.user == link->user && i.Reported() && (i.tradingDay == day || i.Held()))
              link->Write(EncodeReport(ReportOf(i)));
          for (const ExtItem& e : store_.extItems)
            if (!e.Service() && e.user == link->user && (e.tradingDay == day || e.Held()))
              link->Write(EncodeExt1(kExt1Report, e.recordId, e.record));
          for (const Ext2Item& e : store_.ext2Items)
            if (e.user == link->user && (e.tradingDay == day || e.Working()))
              link->Write(EncodeExt2(e.recordId, e.record));
          continue;
        }
        Request(*link, f);
      }
      // Frames that came complete before the bad one have been worked by now; the rest of the
      // stream has no usable frame border, so the link ends.
      if (reader.Bad()) {
        Log("order cloud: link of " + (link->user.empty() ? std::string("a peer") : link->user) +
            " dropped: " + reader.Why());
        break;
      }
    }
  } else {
    Log("order cloud: TLS peer dropped: " + error);
  }
  link->Drop();
  {
    std::lock_guard<std::mutex> g(lock_);  // no report is being written to it after this
    links_.remove(link);
  }
  // The descriptor leaves open_ and is closed under one lock. Stop could otherwise shut down a
  // number the system has already given to something else.
  std::lock_guard<std::mutex> g(workersLock_);
  open_.remove(fd);
  ::close(fd);
}

// Works one request of a logged-in link under lock_. The kind of link and the kind of message must
// agree: service messages on a user's link, or a user's messages on the service link, are logged
// and ignored.
void OrderCloud::Request(Link& link, const Frame& f) {
  std::lock_guard<std::mutex> g(lock_);
  const bool serviceId = f.id == kServerStop || f.id == kConditionOrder || f.id == kServiceSpread ||
                         f.id == kServiceSpreadAction;
  if (link.service || serviceId) {
    if (link.service && serviceId) return ServiceRequest(link, f);
    Log("order cloud: message " + std::to_string(f.id) + " on the wrong kind of link ignored");
    return;
  }
  if (f.id == kExt1Insert || f.id == kExt1Cancel) return StrategyRecord(link, f);
  if (f.id == kExt2Insert || f.id == kExt2Action || f.id == kExt2Log) return StrategyRequest(link, f);
  if (f.id == kInsert || f.id == kModify) {
    OrderRecord o;
    if (!DecodeOrder(f.record, &o)) return;
    const std::string owner = TextAt(o.insert, req::kUserNo, 21);
    if (f.id == kInsert) {
      Item i;
      i.user = link.user;
      i.orderId = o.orderId;
      // The cloud's own number. It stays the same when a new run changes orderId, and Fire passes
      // it on as the order reference by which answers are matched.
      i.number = store_.nextNumber++;
      i.tradingDay = static_cast<uint32_t>(exchange_.TradingDay());
      std::memcpy(i.insert, o.insert, kInsertBytes);
      i.insertTime = Now();
      i.run = link.run;
      // The request names a user of its own, which must be the one logged in on the link. A
      // refused order is still stored in state 'B' with its reason.
      if (owner != link.user) {
        Log("order cloud: " + link.user + " sent an order of " + owner + ": refused");
        i.state = 'B';
        i.errorCode = kErrOtherUser;
        i.errorText = kTextOtherUser;
      } else if (!HeldKind(i.Kind())) {
        i.state = 'B';
        i.errorCode = kErrKind;
        i.errorText = kTextKind;
      } else if (WorkedKind(i.Kind()) && InstrumentOf(i.insert).empty()) {
        i.state = 'B';
        i.errorCode = kErrContract;
        i.errorText = kTextContract;
      } else {
        i.state = '2';
        // The first trading day on which Holds lets the trigger time count. Adding 1 to a day
        // number need not give a real date: after a month's 31st it gives 32, which is still below
        // the next month's first day, and only that comparison is made.
        i.fromDay = i.tradingDay;
        PriceState now;
        // A trailing stop measures from the price at its arrival and not from the first price step
        // after it. StopLots reads a best of 0 as not set yet.
        if (StopKind(i.Kind()) && exchange_.Snapshot(InstrumentOf(i.insert), &now)) i.best = now.last;
        const int at = TimeOf(TextAt(i.insert, req::kTriggerTime, 11));
        // A time already passed: a day order fires at once, one good till
        // cancelled at that time of the next trading day.
        if (at >= 0 && i.insert[req::kValidType] == '1' &&
            DayOrder(exchange_.Clock().Local().hhmmss) >= DayOrder(at))
          i.fromDay = i.tradingDay + 1;
      }
      store_.items.push_back(std::move(i));
      // Uses the stored element, since i has been moved from.
      Changed(store_.items.back());
      return;
    }
    Item* i = Find(link.user, o.orderId);
    if (i == nullptr) {
      Log("order cloud: change of an unknown order " + std::to_string(o.orderId) + " of " + link.user);
      return;
    }
    // Both outcomes are reported through Changed. An order no longer held keeps its state and gets
    // an error; a held one takes over just the listed fields, so contract, side, offset and user
    // cannot be changed this way.
    if (!i->Held()) {
      i->errorCode = kErrState;
      i->errorText = kTextState;
    } else {
      // Price, quantity, triggers, the strategy value and the validity.
      for (auto [at, n] : {std::pair<size_t, size_t>{req::kOrderPrice, 8}, {req::kOrderQty, 4}, {req::kTriggerPrice, 8},
                           {req::kTriggerMode, 1}, {req::kTriggerCondition, 1}, {req::kSecondPrice, 8},
                           {req::kSecondMode, 1}, {req::kSecondCondition, 1}, {req::kTriggerTime, 11},
                           {req::kValue1, 8}, {req::kValidType, 1}})
        std::memcpy(i->insert + at, o.insert + at, n);
      i->armed = false;  // a break-even stop arms again at its (new) price
      i->errorCode = 0;
      i->errorText.clear();
    }
    Changed(*i);
    return;
  }
  uint32_t orderId = 0;
  // This is also the filter for ids that no branch above took. Of those only cancel, suspend and
  // resume have a 4-byte record, so any other message fails here and is ignored.
  if (!DecodeOrderId(f.record, &orderId)) return;
  Item* i = Find(link.user, orderId);
  if (i == nullptr) {
    Log("order cloud: request " + std::to_string(f.id) + " for an unknown order " + std::to_string(orderId) + " of " +
        link.user);
    // There is no item to report on, so the answer is made up of the id, state 'B' and the error.
    // It goes to the asking link alone and is not stored.
    ReportRecord r;
    r.orderId = orderId;
    r.state = 'B';
    r.errorCode = kErrUnknown;
    r.errorText = kTextUnknown;
    link.Write(EncodeReport(r));
    return;
  }
  // Three moves are allowed: cancel takes '2' or 'D' to '9', suspend takes '2' to 'D', resume
  // takes 'D' to '2'. Anything else, such as cancelling an order that has fired ('F' or 'H'),
  // leaves the state alone and reports kErrState.
  const char from = i->state;
  char to = 0;
  if (f.id == kCancel && (from == '2' || from == 'D')) to = '9';
  if (f.id == kSuspend && from == '2') to = 'D';
  if (f.id == kResume && from == 'D') to = '2';
  if (to == 0) {
    i->errorCode = kErrState;
    i->errorText = kTextState;
  } else {
    i->state = to;
    i->errorCode = 0;
    i->errorText.clear();
  }
  Changed(*i);
}

// A strategy order record is held as it came ('2'), listed at each login,
// and cancelled ('9') while held; its kinds are worked elsewhere.
void OrderCloud::StrategyRecord(Link& link, const Frame& f) {
  // Clears the field before copying at most 200 of its 201 bytes, so the text ends in a zero and
  // nothing of an earlier one remains. Called with 0 and an empty text it removes an old error.
  auto refuse = [](uint8_t* record, int32_t error, const char* text) {
    std::memcpy(record + kExt1Error, &error, 4);
    std::memset(record + kExt1Text, 0, 201);
    std::memcpy(record + kExt1Text, text, std::min<size_t>(std::strlen(text), 200));
  };
  if (f.id == kExt1Insert) {
    ExtItem e;
    if (!DecodeExt1(f.record, &e.recordId, e.record)) return;
    e.user = link.user;
    e.run = link.run;
    e.tradingDay = static_cast<uint32_t>(exchange_.TradingDay());
    if (TextAt(e.record, kExt1User, 21) != link.user) {
      Log("order cloud: " + link.user + " sent a strategy order of another user: refused");
      e.record[kExt1State] = 'B';
      refuse(e.record, kErrOtherUser, kTextOtherUser);
      // Another user's record is answered on this link only; unlike in Request it is neither
      // numbered nor stored.
      link.Write(EncodeExt1(kExt1Report, e.recordId, e.record));
      return;
    }
    // Drawn from the same counter as the held orders' numbers, so a number names one or the other
    // and not both.
    const uint32_t number = store_.nextNumber++;
    char key[24];
    std::snprintf(key, sizeof key, "CLD%017u", number);
    std::memset(e.record + kExt1Key, 0, 21);
    std::memcpy(e.record + kExt1Key, key, std::strlen(key));
    std::string why;
    if (!SpreadWorkable(e.record, &why)) {
      Log("order cloud: spread order " + std::to_string(number) + " of " + link.user + " refused: " + why);
      // Stored before the refusal, because SpreadChanged works on the stored item. The user finds
      // the refused order in the day's list.
      store_.extItems.push_back(e);
      SpreadChanged(store_.extItems.back(), 'B', kErrKind, kTextKind);
      return;
    }
    store_.extItems.push_back(e);
    SpreadChanged(store_.extItems.back(), '2');
    return;
  }
  uint32_t recordId = 0;
  if (!DecodeOrderId(f.record, &recordId)) return;
  for (ExtItem& e : store_.extItems) {
    if (e.Service() || e.user != link.user || e.recordId != recordId) continue;
    const char state = e.State();
    // Held orders and those with legs working can be cancelled. With a run present its legs are
    // cancelled first, and a leg fill then makes the end state 'A' instead of '9'.
    if (e.Held() || state == '5') {
      auto run = runs_.find(SpreadNumber(e));
      bool filled = false;
      if (run != runs_.end()) {
        CancelLegs(e, *run->second);
        for (int k = 0; k < 4; ++k) filled = filled || I32At(e.record, kExt1LegFilled + 4 * k) > 0;
      }
      e.record[kExt1State] = filled ? 'A' : '9';
      refuse(e.record, 0, "");
    } else {
      refuse(e.record, kErrState, kTextState);
    }
    Save();
    Send(link.user, EncodeExt1(kExt1Report, e.recordId, e.record));
    return;
  }
  Log("order cloud: cancel of an unknown strategy order " + std::to_string(recordId) + " of " + link.user);
}

// Answers one text command with "OK ..." or "ERR ..."; an unknown verb gives an empty string.
std::string OrderCloud::Control(const std::string& line) {
  std::istringstream in(line);
  std::string verb, user;
  in >> verb;
  if (verb == "cloud-orders") {
    if (!(in >> user)) return "ERR cloud-orders <user>";
    {
      // The market steps and answers before the command are worked first.
      std::unique_lock<std::mutex> m(mail_->lock);
      // Waits up to 10 seconds and then answers anyway. The mailbox lock is released before lock_
      // is taken, since the worker takes them in the other order: lock_ first, then the mailbox in
      // TakeResults.
      mail_->cv.wait_for(m, std::chrono::seconds(10), [&] { return mail_->stopping || mail_->Idle(); });
    }
    std::lock_guard<std::mutex> g(lock_);
    const uint32_t day = static_cast<uint32_t>(exchange_.TradingDay());
    std::ostringstream items;
    int n = 0;
    for (const Item& i : store_.items) {
      // Cancelled and refused orders are left out, and of earlier days only held ones count.
      if (i.user != user || i.state == '9' || i.state == 'B' || (i.tradingDay != day && !i.Held())) continue;
      // Four values per order after the count: "OK 1 7 3 E 2" is one order with number 7, order id
      // 3, kind E and state 2.
      items << ' ' << i.number << ' ' << i.orderId << ' ' << i.Kind() << ' ' << i.state;
      ++n;
    }
    return "OK " + std::to_string(n) + items.str();
  }
  if (verb == "cloud-drop") {
    if (!(in >> user)) return "ERR cloud-drop <user>";
    std::lock_guard<std::mutex> g(lock_);
    int n = 0;
    for (auto& l : links_)
      if (l->user == user && !l->closed.load()) {
        l->Drop();  // counted once, whenever its thread sees the end
        ++n;
      }
    return "OK " + std::to_string(n);
  }
  return {};
}

// Copies the updates and queues them as one step. Steps are not merged, so a price that touches a
// trigger for just one step is still seen by the worker.
void OrderCloud::OnPrices(const PriceUpdate* updates, size_t count) {
  std::vector<std::pair<std::string, PriceState>> step;
  step.reserve(count);
  for (size_t k = 0; k < count; ++k) step.emplace_back(updates[k].instrumentId, updates[k].state);
  std::lock_guard<std::mutex> g(mail_->lock);
  mail_->steps.push_back(std::move(step));
  mail_->cv.notify_all();
}

void OrderCloud::OnTradingDay(int tradingDay) {
  std::lock_guard<std::mutex> g(mail_->lock);
  mail_->days.push_back(tradingDay);
  mail_->cv.notify_all();
}

// The worker takes one trading day or one price step a round, and a waiting day goes before
// waiting prices. The mailbox lock is released before the work starts, so the exchange's callbacks
// do not wait for lock_.
void OrderCloud::Work() {
  for (;;) {
    std::vector<std::pair<std::string, PriceState>> step;
    int day = 0;
    {
      std::unique_lock<std::mutex> g(mail_->lock);
      // Woken at least every 100 ms for the spread orders' deadlines.
      mail_->cv.wait_for(g, std::chrono::milliseconds(100), [&] {
        return mail_->stopping || !mail_->steps.empty() || !mail_->days.empty() || !mail_->placed.empty();
      });
      if (mail_->stopping) return;
      // Set under the same lock that takes the work out, so Control cannot find the queues empty
      // and the worker idle while a step is still open.
      mail_->busy = true;
      if (!mail_->days.empty()) {
        day = mail_->days.front();
        mail_->days.pop_front();
      } else if (!mail_->steps.empty()) {
        step = std::move(mail_->steps.front());
        mail_->steps.pop_front();
      }
    }
    {
      std::lock_guard<std::mutex> g(lock_);
      // Taken first, so that fills and refusals are booked before new prices are judged, and again
      // at the end for the answers to orders this round has placed.
      TakeResults();
      if (day != 0) Roll(day);
      if (!step.empty()) Step(step);
      SpreadDeadlines();
      TakeResults();
    }
    std::lock_guard<std::mutex> g(mail_->lock);
    mail_->busy = false;
    // Wakes Control, which waits for Idle().
    mail_->cv.notify_all();
  }
}

// The first miss loads the ticks of all listed contracts. A contract that is not listed gives 0,
// which OnTick reads as no rounding.
double OrderCloud::TickOf(const std::string& instrument) {
  auto it = ticks_.find(instrument);
  if (it != ticks_.end()) return it->second;
  for (const ListedContract& c : exchange_.Contracts()) ticks_[c.instrumentId] = c.priceTick;
  it = ticks_.find(instrument);
  return it == ticks_.end() ? 0 : it->second;
}

// True when each condition the order names is met: up to two price triggers and a time. An order
// that names none gives false, so it does not fire at the first price.
bool OrderCloud::Holds(const Item& i, const PriceState& p, const LocalTime& now, int tradingDay) const {
  bool any = false;
  auto trigger = [&](size_t modeAt, size_t conditionAt, size_t priceAt) {
    const char mode = static_cast<char>(i.insert[modeAt]);
    // Another mode means this trigger is not in use. It passes without setting any, so it neither
    // blocks the order nor fires it alone.
    if (mode != 'L' && mode != 'B' && mode != 'A') return true;
    any = true;
    const double price = PriceOf(mode, p);
    // A price of 0 means there is none yet. Without this test a "less than" condition would be met
    // before the first trade.
    return price != 0 && Compare(static_cast<char>(i.insert[conditionAt]), price, F64At(i.insert, priceAt));
  };
  if (!trigger(req::kTriggerMode, req::kTriggerCondition, req::kTriggerPrice)) return false;
  if (!trigger(req::kSecondMode, req::kSecondCondition, req::kSecondPrice)) return false;
  const int at = TimeOf(TextAt(i.insert, req::kTriggerTime, 11));
  if (at >= 0) {
    any = true;
    // Compared in trading day order: with a trigger at 09:00:00, DayOrder gives 150000, and
    // 21:00:00 gives 30000, so the evening session before it is still too early although its clock
    // reading is higher.
    if (static_cast<uint32_t>(tradingDay) < i.fromDay || DayOrder(now.hhmmss) < DayOrder(at)) return false;
  }
  return any;
}

// Runs one price step over all orders: server stops, spreads, strategy orders, then the held
// orders. The caller holds lock_.
void OrderCloud::Step(const std::vector<std::pair<std::string, PriceState>>& prices) {
  std::map<std::string, const PriceState*> byId;
  // The map points into prices and is valid for this call only. If a contract comes twice in a
  // step, the later state counts.
  for (const auto& [id, state] : prices) byId[id] = &state;
  ServerStopStep(byId);
  const int day = exchange_.TradingDay();
  // In arrival order; an order placed here may change the prices of the
  // next only at the next step.
  SpreadStep(byId);
  StrategyStep(byId);
  for (size_t k = 0; k < store_.items.size(); ++k) {
    Item& i = store_.items[k];
    if (i.state != '2' || !WorkedKind(i.Kind())) continue;
    const std::string instrument = InstrumentOf(i.insert);
    // An order is judged only when its own contract has a price in the step, even if it waits for
    // a time alone. It then fires with the first price at or after that time.
    auto p = byId.find(instrument);
    // Times are read at the step's own time on simfront's clock.
    if (p == byId.end()) continue;
    if (StopKind(i.Kind())) {
      const int lots = StopLots(i, instrument, *p->second);
      // Zero lots means the stop has not been reached or has just ended for want of a position.
      if (lots > 0) Fire(i, instrument, *p->second, lots);
      continue;
    }
    if (!Holds(i, *p->second, p->second->stamp, day)) continue;
    Fire(i, instrument, *p->second, I32At(i.insert, req::kOrderQty));
  }
}

// Returns the lots to close now, or 0. A selling stop guards a long position and a buying one a
// short position, so the holding asked for is on the side opposite to the order.
int OrderCloud::StopLots(Item& i, const std::string& instrument, const PriceState& p) {
  const bool sell = i.insert[req::kDirect] == 'S';
  const Exchange::Holding held = exchange_.HoldingOf(i.user, instrument, sell ? '0' : '1');
  // Checked before the price: a stop whose position is gone ends with '9' even while the contract
  // has no last price.
  if (held.lots <= 0) {
    Log("order cloud: stop " + std::to_string(i.number) + " of " + i.user + " ends: no position in " + instrument);
    i.state = '9';
    Changed(i);
    return 0;
  }
  const double last = p.last;
  if (last == 0) return 0;
  const double price = F64At(i.insert, req::kValue1);
  // How far the last lies on the position's winning side of x.
  auto gain = [&](double x) { return sell ? last - x : x - last; };
  // Prices are doubles, so an equal price may differ in its last bits; the tolerance makes
  // touching the level count as reaching it.
  constexpr double kEps = 1e-9;
  bool fire = false;
  switch (i.Kind()) {
    case 'E':
    // Stops the loss: a long position with level 100 fires at 100 or below.
    case 'S': fire = gain(price) <= kEps; break;
    case 'F':
    // Takes the profit: a long position with level 100 fires at 100 or above.
    case 'R': fire = gain(price) >= -kEps; break;
    case 'G':
    case 'L':
      // Trails the price: best follows the last only in the winning direction, and the order fires
      // when the last falls back by the given distance. With a long position, best 110 and
      // distance 5, it fires at 105. The new best is saved so that a restart does not lose it.
      if (i.best == 0 || gain(i.best) > kEps) {
        i.best = last;
        Save();
      }
      fire = gain(i.best) <= -price + kEps;
      break;
    default:  // 'H', 'B'
      // Works in two stages: reaching the given price arms the stop, and coming back to the
      // average opening price fires it. For a long position opened at 100 with price 105, a last
      // of 105 arms it and a later 100 closes. Arming is saved for a restart.
      if (!i.armed && gain(price) >= -kEps) {
        i.armed = true;
        Save();
      }
      fire = i.armed && gain(held.averageOpen) <= kEps;
      break;
  }
  if (!fire) return 0;
  const int32_t qty = I32At(i.insert, req::kOrderQty);
  // No quantity closes the whole position, and a larger one is cut to what is held: 5 asked with 3
  // held gives 3.
  return qty > 0 ? std::min(qty, held.lots) : held.lots;
}

// Works out the order price, marks the item and hands it to Place.
void OrderCloud::Fire(Item& item, const std::string& instrument, const PriceState& p, int lots) {
  const uint8_t* r = item.insert;
  const bool buy = r[req::kDirect] == 'B';
  const char mode = static_cast<char>(r[req::kPriceMode]);
  // Own side means the best bid for a buy and the best ask for a sell. With no book levels both
  // sides fall back to the last price.
  const double own = p.levels > 0 ? (buy ? p.bid[0] : p.ask[0]) : p.last;
  const double opposite = p.levels > 0 ? (buy ? p.ask[0] : p.bid[0]) : p.last;
  double price = 0;
  if (StopKind(item.Kind())) {
    // A stop's OrderPrice is a distance against the side (a buy pays more,
    // a sell takes less); 'A' prices it from the stop's own price.
    const double away = buy ? F64At(r, req::kOrderPrice) : -F64At(r, req::kOrderPrice);
    const char k = item.Kind();
    // A selling stop with distance 2 and mode 'L' at last 100 is priced 98. The other stop kinds
    // carry a distance or an arming price in kValue1 and not an order price, so for them 'A' falls
    // back to the last.
    const double at = mode == 'Q' ? own : mode == 'M' ? opposite
                      : mode == 'A' && (k == 'E' || k == 'S' || k == 'F' || k == 'R') ? F64At(r, req::kValue1)
                                                                                        : p.last;
    price = at + away;
  } else {
    const double offset = F64At(r, req::kOrderPrice);
    // Here OrderPrice is added to the last, own or opposite price. In any other mode it is the
    // price itself; for 'm' Place ignores it.
    price = mode == 'L' ? p.last + offset : mode == 'Q' ? own + offset : mode == 'M' ? opposite + offset : offset;
  }
  const std::string exchange = TextAt(r + req::kContract, 0, 11);
  // TakeResults accepts the first answer only for an item in 'F' and then moves it to 'H' or 'B'.
  // Step looks at '2' alone, so the order cannot fire a second time meanwhile.
  item.state = 'F';  // placing: fires once
  Log("order cloud: order " + std::to_string(item.number) + " of " + item.user + " fires on " + instrument);
  // The request's name for this exchange differs from the one the exchange session expects, so it
  // is translated here.
  if (!Place(item.user, instrument, exchange == "ZCE" ? "CZCE" : exchange, buy, static_cast<char>(r[req::kOffset]),
             static_cast<char>(r[req::kHedge]), lots, OnTick(instrument, price, p), mode == 'm', item.number)) {
    item.state = 'B';
    item.errorCode = kErrUnknownSession;
    item.errorText = kTextUnknownSession;
    Changed(item);
  }
}

// Rounds to the nearest tick and then keeps the price within the day's limits. With tick 5, 3123
// becomes 3125; with an upper limit of 3120 it becomes 3120. A limit of 0 means there is none.
double OrderCloud::OnTick(const std::string& instrument, double price, const PriceState& p) {
  const double tick = TickOf(instrument);
  if (tick > 0) price = std::llround(price / tick) * tick;
  if (p.upperLimit > 0) price = std::min(price, p.upperLimit);
  if (p.lowerLimit > 0) price = std::max(price, p.lowerLimit);
  return price;
}

// Sends one order through the user's server session, which is made at the first order and kept.
// True means the order was handed over, not accepted: acceptance, refusal and fills come back
// through PlacedSink. False means no session could be made.
bool OrderCloud::Place(const std::string& user, const std::string& instrument, const std::string& exchangeId,
                       bool buy, char offset, char hedge, int lots, double price, bool market, uint32_t ref) {
  UserSession& us = sessions_[user];
  if (!us.session) {
    us.sink = std::make_shared<PlacedSink>(mail_, user);
    us.session = exchange_.AddServerSession(us.sink, user, frontId_);
    if (!us.session) {
      // Removes the entry that the lookup above created, so TakeResults and Stop do not meet a
      // user without a session.
      sessions_.erase(user);
      return false;
    }
  }
  CThostFtdcInputOrderField in{};
  Put(in.BrokerID, us.session->brokerId);
  Put(in.InvestorID, user);
  Put(in.InstrumentID, instrument);
  // The reference carries the caller's number to the exchange and back; TakeResults reads it from
  // the answer to find the order.
  Put(in.OrderRef, std::to_string(ref));
  Put(in.UserID, user);
  in.OrderPriceType = market ? '1' : '2';
  in.Direction = buy ? '0' : '1';
  // 'C' closes, 'T' closes today's position, and anything else opens.
  in.CombOffsetFlag[0] = offset == 'C' ? '1' : offset == 'T' ? '3' : '0';
  in.CombHedgeFlag[0] = hedge == 'B' ? '3' : hedge == 'S' ? '2' : '1';
  in.LimitPrice = market ? 0 : price;
  in.VolumeTotalOriginal = lots;
  // A market order takes what it can get at once and the rest is cancelled; a limit order stays
  // for the day.
  in.TimeCondition = market ? '1' : '3';
  in.VolumeCondition = '1';
  in.MinVolume = 1;
  in.ContingentCondition = '1';
  in.ForceCloseReason = '0';
  in.RequestID = static_cast<int>(ref);
  Put(in.ExchangeID, exchangeId);
  sim::Frame f{};
  f.msg = sim::Msg::ReqOrderInsert;
  f.requestId = in.RequestID;
  f.isLast = true;
  // The frame points at the local in, so it must not be used after this function returns.
  f.record = reinterpret_cast<const uint8_t*>(&in);
  f.recordSize = sizeof in;
  exchange_.Handle(*us.session, f);
  return true;
}

// Books the exchange's answers on the orders they belong to. The queue is swapped out under the
// mailbox lock and worked without it, so new answers can arrive meanwhile. The caller holds lock_.
void OrderCloud::TakeResults() {
  std::deque<std::pair<std::string, Placed>> placed;
  {
    std::lock_guard<std::mutex> g(mail_->lock);
    placed.swap(mail_->placed);
  }
  auto byNumber = [&](const std::string& user, uint32_t number) -> Item* {
    for (Item& i : store_.items)
      if (i.user == user && i.number == number) return &i;
    return nullptr;
  };
  for (auto& [user, p] : placed) {
    auto us = sessions_.find(user);
    if (us == sessions_.end()) continue;
    if (p.msg == sim::Msg::OnRspOrderInsert || p.msg == sim::Msg::OnErrRtnOrderInsert) {
      CThostFtdcInputOrderField in;
      // Only refusals matter here; an accepted order is learned from its OnRtnOrder push.
      if (p.error == 0 || p.record.size() != sizeof in) continue;
      std::memcpy(&in, p.record.data(), sizeof in);
      const uint32_t ref = static_cast<uint32_t>(std::strtoul(in.OrderRef, nullptr, 10));
      // A reference may belong to a spread leg, a strategy order's child or a held order, and is
      // looked up in that order.
      if (legRefs_.count(ref) != 0) {
        LegAnswered(ref, p);
        continue;
      }
      if (childRefs_.count(ref) != 0) {
        ChildAnswered(ref, p);
        continue;
      }
      Item* i = byNumber(user, ref);
      // One refusal can arrive both as the response and as the error push. The first moves the
      // item to 'B', and the second then finds nothing to do.
      if (i == nullptr || i->state != 'F') continue;
      i->state = 'B';
      i->errorCode = p.error;
      i->errorText = p.text;
      Changed(*i);
    } else if (p.msg == sim::Msg::OnRtnOrder) {
      CThostFtdcOrderField o;
      if (p.record.size() != sizeof o) continue;
      std::memcpy(&o, p.record.data(), sizeof o);
      // Pushes also tell of the user's orders from other sessions, whose references could equal
      // one of the cloud's numbers. Front and session id together pick out its own.
      if (o.FrontID != frontId_ || o.SessionID != us->second.session->sessionId) continue;
      const uint32_t ref = static_cast<uint32_t>(std::strtoul(o.OrderRef, nullptr, 10));
      if (legRefs_.count(ref) != 0) {
        // Trades carry no front or session id, so the exchange's order number is noted here and
        // used below to lead a trade back to its reference.
        bySystemId_[std::string(o.ExchangeID) + "^" + std::string(o.OrderSysID, strnlen(o.OrderSysID, 21))] = ref;
        LegAnswered(ref, p);
        continue;
      }
      if (childRefs_.count(ref) != 0) {
        bySystemId_[std::string(o.ExchangeID) + "^" + std::string(o.OrderSysID, strnlen(o.OrderSysID, 21))] = ref;
        ChildAnswered(ref, p);
        continue;
      }
      Item* i = byNumber(user, ref);
      if (i == nullptr || (i->state != 'F' && i->state != 'H')) continue;
      char system[32];
      // Prints 19 digits followed by the letter o, so sequence 42 gives 0000000000000000042o.
      std::snprintf(system, sizeof system, "%019do", o.BrokerOrderSeq);
      bySystemId_[std::string(o.ExchangeID) + "^" + std::string(o.OrderSysID, strnlen(o.OrderSysID, 21))] = i->number;
      // Later pushes of the same order, for instance after a partial fill, change nothing here;
      // fills are counted from the trades.
      if (i->state == 'H' && i->firedSeq == o.BrokerOrderSeq) continue;
      i->state = 'H';
      i->firedSeq = o.BrokerOrderSeq;
      i->systemNo = system;
      Changed(*i);
    } else if (p.msg == sim::Msg::OnRtnTrade) {
      CThostFtdcTradeField t;
      if (p.record.size() != sizeof t) continue;
      std::memcpy(&t, p.record.data(), sizeof t);
      auto n = bySystemId_.find(std::string(t.ExchangeID) + "^" + std::string(t.OrderSysID, strnlen(t.OrderSysID, 21)));
      // A trade whose order was not noted above is not the cloud's and is skipped.
      if (n == bySystemId_.end()) continue;
      if (legRefs_.count(n->second) != 0) {
        LegFilled(n->second, t.Volume, t.Price);
        continue;
      }
      if (childRefs_.count(n->second) != 0) {
        ChildFilled(n->second, t.Volume, t.Price);
        continue;
      }
      Item* i = byNumber(user, n->second);
      if (i == nullptr) continue;
      // Sums lots and lots times price over all trades so far, which gives the average: 2 at 100
      // and 1 at 103 make 303 / 3 = 101.
      auto& [lots, amount] = fills_[i->number];
      lots += t.Volume;
      amount += t.Price * t.Volume;
      i->matchQty = lots;
      i->matchPrice = lots > 0 ? amount / lots : 0;
      Changed(*i);
      // The stops are attached trade by trade with the lots of this trade alone, so a partly
      // filled order is already covered for what it has.
      if (I32At(i->stops, kStopCount) > 0) AttachStops(n->second, t.Volume);  // i may move from here on
    }
  }
}

// Ends day orders at a new trading day. The ticks are dropped so that TickOf loads the new day's
// contracts at its next call.
void OrderCloud::Roll(int tradingDay) {
  ticks_.clear();
  for (Item& i : store_.items) {
    // Comparing the order's own day spares one that arrived in the new trading day before this
    // change was worked. Orders with validity '1' stay until they fire or are cancelled.
    if (i.Held() && i.insert[req::kValidType] != '1' && i.tradingDay < static_cast<uint32_t>(tradingDay)) {
      i.state = '9';
      Changed(i);
    }
  }
  // Only waiting spread orders end here; one with legs working ('5') goes on.
  for (ExtItem& e : store_.extItems)
    if (e.State() == '2' && e.record[kExt1Validity] != '1' && e.tradingDay < static_cast<uint32_t>(tradingDay))
      SpreadChanged(e, '9');
}

}  // namespace simfront::cloud
