// Orders at the simulated exchange: checks, acceptance, matching, fills,
// cancels and modifies, the other order families, and rebuilding all of it
// from the day's flow file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Exchange.h"
#include "Log.h"

namespace simfront {

using sim::CopyText;
using sim::FieldText;
using sim::Frame;
using sim::Msg;

namespace {

// These overloads give the three record families one name for their system number and one for
// their reference, so that the FindOther template can search any of the three maps. Another family
// needs its own SysIdOf and RefOf before FindOther compiles for it.
const char (&SysIdOf(const CThostFtdcExecOrderField& r))[21] { return r.ExecOrderSysID; }
const char (&SysIdOf(const CThostFtdcQuoteField& r))[21] { return r.QuoteSysID; }
const char (&SysIdOf(const CThostFtdcOptionSelfCloseField& r))[21] { return r.OptionSelfCloseSysID; }
const char (&RefOf(const CThostFtdcExecOrderField& r))[13] { return r.ExecOrderRef; }
const char (&RefOf(const CThostFtdcQuoteField& r))[13] { return r.QuoteRef; }
const char (&RefOf(const CThostFtdcOptionSelfCloseField& r))[13] { return r.OptionSelfCloseRef; }

// Right-aligns the number with blanks to 12 characters: 42 becomes ten blanks and "42". An int
// needs at most 11 characters, so the result is 12 long for any input and fits buf. atoi skips the
// leading blanks, which is how ApplyFlow gets the numbers back from the text.
std::string Number12(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%12d", n);
  return buf;
}

// Front and session are part of the key because clients number their orders per session. Front 1,
// session 5 and reference "12" give "1^5^12". The reference goes in as it stands, blanks included,
// and an empty one gives the prefix shared by the session's keys.
std::string RefKey(int front, int session, const std::string& ref) {
  return std::to_string(front) + "^" + std::to_string(session) + "^" + ref;
}

// Statuses of an order that can still trade: 'a' just submitted, '3' waiting untraded, '1' partly
// filled. The end states set in this code, '0' filled, '4' refused and '5' cancelled, are not
// active.
bool Active(char status) { return status == 'a' || status == '3' || status == '1'; }

// The flag of a spread's leg (0 or 1) in CombOffsetFlag or CombHedgeFlag:
// the second leg takes the first's unless it has a valid one of its own.
char LegFlag(const char (&flags)[5], int leg, const char* valid) {
  // The test for 0 has to stay: strchr also finds the terminating zero of valid, so an unset
  // second flag would count as valid. With the offset flags "03" the second leg gets '3'; with "0"
  // alone it gets '0'.
  return leg == 1 && flags[1] != 0 && std::strchr(valid, flags[1]) != nullptr ? flags[1] : flags[0];
}
constexpr const char* kOffsetFlags = "01234";
constexpr const char* kHedgeFlags = "12345";

// Anything other than '0' turns into '0', so callers must pass a checked direction of '0' or '1'.
char OtherDirection(char direction) { return direction == '0' ? '1' : '0'; }

}  // namespace

// Fills legs and returns true when m is a spread and both of its legs have tradable markets. On
// false the callers treat m as a plain instrument, and legs must not be used, since the first
// entry may already be set when the second leg fails.
bool Exchange::SpreadLegMarkets(const Market& m, Market* (&legs)[2]) {
  std::string ids[2];
  if (m.spec->record.ProductClass != '3' || !SpreadLegIds(FieldText(m.spec->record.InstrumentID), ids)) return false;
  for (int i = 0; i < 2; ++i) {
    auto it = markets_.find(ids[i]);
    // A leg that is only quoted, or is an index, cannot take a trade, so the whole spread then
    // counts as having no legs.
    if (it == markets_.end() || it->second.spec->quoteOnly || it->second.spec->index) return false;
    legs[i] = &it->second;
  }
  return true;
}

// Lots of the instrument that the user's working orders in this direction would still close.
// OnOrderInsert subtracts them from the closable volume so that the same lots are not promised
// twice. Unfilled volume is what counts: a close of 5 with 2 filled adds 3.
int Exchange::WorkingCloses(const std::string& userId, const std::string& instrument, char direction) const {
  int volume = 0;
  for (int seq : activeOrders_) {
    // at() throws for a missing key, so each number in activeOrders_ must have its entry in
    // orders_. Publish and ApplyFlow keep the two in step.
    const OrderState& o = orders_.at(seq);
    if (o.userId != userId) continue;
    std::string id = FieldText(o.rec.InstrumentID);
    if (id == instrument) {
      if (o.rec.CombOffsetFlag[0] != '0' && o.rec.Direction == direction) volume += o.rec.VolumeTotal;
      continue;
    }
    // An order on another instrument still matters if it is a spread with this instrument as a
    // leg.
    const InstrumentSpec* spec = catalog_->Find(id);
    std::string legs[2];
    if (spec == nullptr || spec->record.ProductClass != '3' || !SpreadLegIds(id, legs)) continue;
    for (int leg = 0; leg < 2; ++leg) {
      // A spread trades its second leg against its own direction. A closing buy of 4 spreads thus
      // counts as 4 bought of the first leg and 4 sold of the second, each judged by that leg's
      // own offset flag.
      char legDirection = leg == 0 ? o.rec.Direction : OtherDirection(o.rec.Direction);
      if (legs[leg] == instrument && legDirection == direction && LegFlag(o.rec.CombOffsetFlag, leg, kOffsetFlags) != '0')
        volume += o.rec.VolumeTotal;
    }
  }
  return volume;
}

// Adds up the margin and fees that the user's working opening orders tie up. Both results are set
// to zero first, so the caller's variables need no start value. The first offset flag alone
// decides whether an order opens, for spreads too.
void Exchange::Frozen(const std::string& userId, double* margin, double* commission) const {
  *margin = 0;
  *commission = 0;
  for (int seq : activeOrders_) {
    const OrderState& o = orders_.at(seq);
    if (o.userId != userId || o.rec.CombOffsetFlag[0] != '0') continue;
    auto mi = markets_.find(FieldText(o.rec.InstrumentID));
    if (mi == markets_.end()) continue;
    // Only a '2' order is valued at its limit price; the other price types are valued at the
    // market's last price.
    double price = o.rec.OrderPriceType == '2' ? o.rec.LimitPrice : mi->second.last;
    *margin += Margin(*mi->second.spec, price, o.rec.VolumeTotal);
    *commission += Fee(*mi->second.spec, price, o.rec.VolumeTotal);
  }
}

// Copies the user's orders and trades out under lock_. Either pointer may be null to skip that
// part, and records are appended to whatever the vectors already hold. lock_ is a plain
// std::mutex, so a thread that already holds it must not call this, DaySelfCloses or HoldingOf.
void Exchange::DayRecords(const std::string& userId, std::vector<CThostFtdcOrderField>* orders,
                          std::vector<CThostFtdcTradeField>* trades) {
  std::lock_guard<std::mutex> g(lock_);
  if (orders != nullptr)
    for (const auto& [seq, o] : orders_)
      if (o.userId == userId) orders->push_back(o.rec);
  if (trades != nullptr)
    for (const FlowRecord& r : flow_) {
      // Trades have no table of their own here; they are read back from the flow. The size test
      // must come before the memcpy, which would otherwise read past the end of a short record.
      if (r.kind != static_cast<uint16_t>(Msg::OnRtnTrade) || r.bytes.size() != sizeof(CThostFtdcTradeField)) continue;
      CThostFtdcTradeField t;
      std::memcpy(&t, r.bytes.data(), sizeof t);
      if (FieldText(t.InvestorID) == userId) trades->push_back(t);
    }
}

// Cancelled self-closes are returned as well: OnOtherOrder marks them in the map and leaves them
// there, so callers have to look at ExecResult.
std::vector<CThostFtdcOptionSelfCloseField> Exchange::DaySelfCloses(const std::string& userId) {
  std::lock_guard<std::mutex> g(lock_);
  std::vector<CThostFtdcOptionSelfCloseField> out;
  for (const auto& [seq, r] : selfCloses_)
    if (FieldText(r.InvestorID) == userId) out.push_back(r);
  return out;
}

// Sums the position details of one instrument and direction. Lots tied up in combinations are held
// outside the details and do not count until a split moves them there. An unknown user gets an
// untouched Holding.
Exchange::Holding Exchange::HoldingOf(const std::string& userId, const std::string& instrumentId,
                                      char direction) const {
  std::lock_guard<std::mutex> g(lock_);
  Holding h;
  auto a = accounts_.find(userId);
  if (a == accounts_.end()) return h;
  double amount = 0;
  for (const PositionDetail& d : a->second.details) {
    if (d.instrumentId != instrumentId || d.direction != direction || d.volume <= 0) continue;
    h.lots += d.volume;
    if (d.openDate == tradingDay_) h.todayLots += d.volume;
    // The average is weighted by lots: 2 lots at 100 and 1 at 103 make 303, and divided by 3 lots
    // that is 101.
    amount += d.openPrice * d.volume;
  }
  // With no lots the average is set to 0 rather than dividing by zero.
  h.averageOpen = h.lots > 0 ? amount / h.lots : 0;
  return h;
}

// Sends out the order's current state. Callers finish changing o.rec first, because the whole
// record is taken as a snapshot for the flow file, the flow in memory and the user. o must be the
// entry stored in orders_, since its active flag is updated here along with activeOrders_.
void Exchange::Publish(OrderState& o) {
  o.active = Active(o.rec.OrderStatus);
  if (o.active) {
    activeOrders_.insert(o.rec.BrokerOrderSeq);
  } else {
    activeOrders_.erase(o.rec.BrokerOrderSeq);
  }
  FlowRecord r{static_cast<uint16_t>(Msg::OnRtnOrder),
               std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&o.rec), reinterpret_cast<uint8_t*>(&o.rec) + sizeof o.rec)};
  // The file is written before the user is told, so a return a client has seen has already been
  // passed to the flow file. It also has to precede the push_back, which moves the bytes out of r.
  flowFile_.Append(r.kind, r.bytes.data(), static_cast<uint32_t>(r.bytes.size()));
  flow_.push_back(std::move(r));
  ToUser(o.userId, Msg::OnRtnOrder, &o.rec, sizeof o.rec);
}

// The counterpart of Publish for the other order families. It keeps no table, so the caller stores
// or updates its own map entry. size must be the full size of msg's record, because ApplyFlow
// skips a record of any other length when it rebuilds.
void Exchange::PublishOther(const std::string& userId, Msg msg, const void* rec, uint32_t size) {
  FlowRecord r{static_cast<uint16_t>(msg), std::vector<uint8_t>(static_cast<const uint8_t*>(rec),
                                                                static_cast<const uint8_t*>(rec) + size)};
  flowFile_.Append(r.kind, r.bytes.data(), size);
  flow_.push_back(std::move(r));
  ToUser(userId, msg, rec, size);
}

// The exec order, quote or self-close an action names: by its system number
// (with or without leading blanks) or by the sender's reference.
template <class Record>
Record* Exchange::FindOther(std::map<int, Record>& records, const Session& s, const char (&sysId)[21],
                            const char (&ref)[13], int frontId, int sessionId) {
  // Strips leading blanks only; a text of nothing but blanks becomes empty. This lets "42" match
  // the padded number that Number12 wrote.
  auto trimmed = [](const std::string& t) {
    size_t b = t.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : t.substr(b);
  };
  std::string sys = trimmed(FieldText(sysId));
  for (auto& [seq, r] : records) {
    // Records of other users are passed over before any comparison, so an action on someone else's
    // number ends as not found.
    if (FieldText(r.InvestorID) != s.userId) continue;
    // An empty request number must not match, or it would pick out a record whose own number is
    // blank.
    bool bySys = !sys.empty() && trimmed(FieldText(SysIdOf(r))) == sys;
    // A reference is unique only together with its front and session, so all three must agree.
    bool byRef = ref[0] && FieldText(RefOf(r)) == FieldText(ref) && r.FrontID == frontId && r.SessionID == sessionId;
    // The pointer leads into the std::map itself, whose entries do not move when others are added.
    // The action handlers change the stored record through it.
    if (bySys || byRef) return &r;
  }
  return nullptr;
}

// The price and volume limits shared by inserts and modifies; 0 means the order passes. priceTicks
// is in whole ticks, like the limits of the walk, and both limits are allowed prices. For a market
// order it is ignored, and callers pass 0.
int Exchange::LimitError(const Market& m, bool marketPrice, int64_t priceTicks, int volume) {
  if (!marketPrice && (priceTicks > m.walk->upperLimit() || priceTicks < m.walk->lowerLimit())) return kErrPriceOutOfLimit;
  const CThostFtdcInstrumentField& r = m.spec->record;
  // Market and limit orders have separate volume ranges in the instrument record, so the same
  // volume can pass for one and fail for the other.
  if (volume > (marketPrice ? r.MaxMarketOrderVolume : r.MaxLimitOrderVolume)) return kErrVolumeOverMax;
  if (volume < (marketPrice ? r.MinMarketOrderVolume : r.MinLimitOrderVolume)) return kErrVolumeUnderMin;
  return 0;
}

// Refuses an insert with an answer, an error return and a stored order of status '4'. The order's
// reference is deliberately not entered in orderByRef_, which leaves it free for the client's next
// try and keeps a duplicate from replacing the order that owns the reference.
void Exchange::RefuseInsert(Session& s, const CThostFtdcInputOrderField& in, int requestId, int error) {
  CThostFtdcRspInfoField e = Error(error);
  Answer(s, Msg::OnRspOrderInsert, requestId, true, &e, &in);
  // The front's refusal return, as a CTP front sends it beside the answer;
  // the order return below is the one the gateways rely on (and replay).
  Answer(s, Msg::OnErrRtnOrderInsert, 0, true, &e, &in);
  OrderState o;
  o.userId = s.userId;
  CThostFtdcOrderField& r = o.rec;
  std::memcpy(r.BrokerID, in.BrokerID, sizeof r.BrokerID);
  CopyText(r.InvestorID, s.userId);
  std::memcpy(r.InstrumentID, in.InstrumentID, sizeof r.InstrumentID);
  std::memcpy(r.OrderRef, in.OrderRef, sizeof r.OrderRef);
  CopyText(r.UserID, s.userId);
  r.OrderPriceType = in.OrderPriceType;
  r.Direction = in.Direction;
  std::memcpy(r.CombOffsetFlag, in.CombOffsetFlag, sizeof r.CombOffsetFlag);
  std::memcpy(r.CombHedgeFlag, in.CombHedgeFlag, sizeof r.CombHedgeFlag);
  r.LimitPrice = in.LimitPrice;
  r.VolumeTotalOriginal = in.VolumeTotalOriginal;
  r.TimeCondition = in.TimeCondition;
  r.VolumeCondition = in.VolumeCondition;
  r.MinVolume = in.MinVolume;
  r.ContingentCondition = in.ContingentCondition;
  r.StopPrice = in.StopPrice;
  r.ForceCloseReason = in.ForceCloseReason;
  r.RequestID = requestId;
  std::memcpy(r.ExchangeID, in.ExchangeID, sizeof r.ExchangeID);
  // The catalogue's exchange replaces the one in the request when the instrument is known;
  // otherwise the client's own text stays.
  if (const InstrumentSpec* spec = catalog_->Find(FieldText(in.InstrumentID)))
    CopyText(r.ExchangeID, FieldText(spec->record.ExchangeID));
  r.OrderSubmitStatus = '4';  // insert rejected
  CopyText(r.TradingDay, tradingDay_);
  r.OrderStatus = '4';
  r.VolumeTotal = in.VolumeTotalOriginal;
  CopyText(r.InsertDate, tradingDay_);
  CopyText(r.InsertTime, Now());
  r.FrontID = FrontIdOf(s);
  r.SessionID = s.sessionId;
  CopyText(r.StatusMsg, FieldText(e.ErrorMsg));
  r.UserForceClose = in.UserForceClose;
  r.IsSwapOrder = in.IsSwapOrder;
  // A refused order uses up a sequence number too. orders_ is keyed by it, so each refusal needs
  // its own to be kept beside the accepted orders.
  r.BrokerOrderSeq = nextSeq_++;
  CopyText(r.OrderLocalID, Number12(r.BrokerOrderSeq));
  orders_[r.BrokerOrderSeq] = o;
  // Publishes the stored copy, not the local o, because Publish writes the active flag into the
  // object it is given.
  Publish(orders_[r.BrokerOrderSeq]);
}

// Takes a new order through its whole life in one call: checks, acceptance with two order returns,
// matching, and the cancel of what may not wait. Each check that fails leaves through RefuseInsert
// before the order is entered in the book or the lookup indexes. A frame that does not hold the
// expected record is dropped without an answer.
void Exchange::OnOrderInsert(Session& s, const Frame& f) {
  CThostFtdcInputOrderField in;
  if (!f.RecordAs(&in)) return;
  if (TakeQueryError(s, f, Msg::OnRspOrderInsert)) return;
  std::string instrument = FieldText(in.InstrumentID);
  auto mi = markets_.find(instrument);
  if (mi == markets_.end() || mi->second.spec->quoteOnly || mi->second.spec->index)
    return RefuseInsert(s, in, f.requestId, 16);
  Market& m = mi->second;
  if (!TradingNow(*m.spec)) return RefuseInsert(s, in, f.requestId, kErrNotTradingTime);
  const CThostFtdcInstrumentField& ins = m.spec->record;
  Account& acc = accounts_[s.userId];
  char offset = in.CombOffsetFlag[0];
  double tick = ins.PriceTick;
  // These three price types are handled alike from here on: no limit price check, matched at the
  // book's market prices, and nothing left waiting.
  bool market = in.OrderPriceType == '1' || in.OrderPriceType == 'G' || in.OrderPriceType == '3';
  double ticks = in.LimitPrice / tick;
  // llround has no defined result for NaN, infinity or values beyond its range, so this must be
  // settled before the price is rounded below. It applies to market orders as well: their
  // LimitPrice is not used for matching but must still be a usable number.
  bool priceOk = std::isfinite(ticks) && std::fabs(ticks) < 1e12;  // whole ticks that fit the book
  // The tolerance absorbs floating-point error in the division. With a tick of 0.2, 3501.2 gives
  // about 17506 ticks and passes, while 3501.3 gives 17506.5 and is refused. Limit prices must be
  // above zero except for spreads, whose price is a difference and may be zero or negative. An
  // empty InvestorID is accepted and means the session's user.
  if (!priceOk || (in.InvestorID[0] && FieldText(in.InvestorID) != s.userId) || in.VolumeTotalOriginal <= 0 ||
      (in.Direction != '0' && in.Direction != '1') || offset < '0' || offset > '4' ||
      (!market && in.OrderPriceType != '2') ||
      (!market && (std::fabs(ticks - std::llround(ticks)) > 1e-6 || (in.LimitPrice <= 0 && ins.ProductClass != '3'))))
    return RefuseInsert(s, in, f.requestId, 15);
  // Only orders that take effect at once are accepted; an unset condition counts as that.
  if (in.ContingentCondition != '1' && in.ContingentCondition != '\0') return RefuseInsert(s, in, f.requestId, 27);
  // Trading is blocked until the account has confirmed its settlement for the current trading day.
  // A confirmation from an earlier day does not count.
  if (acc.confirmDate != tradingDay_) return RefuseInsert(s, in, f.requestId, 42);
  if (int error = LimitError(m, market, market ? 0 : std::llround(ticks), in.VolumeTotalOriginal))
    return RefuseInsert(s, in, f.requestId, error);
  // An order without a reference gets the next one of its session: after references 1 and 7 it
  // becomes 8, padded to 12 characters. References of refused orders are not in the index and so
  // do not raise the number.
  if (in.OrderRef[0] == '\0') {
    int maxRef = 0;
    for (auto& [k, seq] : orderByRef_) {
      // The prefix ends in a caret, so session 5 does not pick up the keys of session 52. The
      // number is read from behind the last caret.
      if (k.rfind(RefKey(FrontIdOf(s), s.sessionId, ""), 0) == 0) maxRef = std::max(maxRef, std::atoi(k.c_str() + k.rfind('^') + 1));
    }
    CopyText(in.OrderRef, Number12(maxRef + 1));
  }
  // Built after the reference may have been filled in, since the same key is used for the
  // duplicate check and for the index entry below.
  std::string refKey = RefKey(FrontIdOf(s), s.sessionId, FieldText(in.OrderRef));
  if (orderByRef_.count(refKey)) return RefuseInsert(s, in, f.requestId, 22);
  // A market order has no price of its own, so the last price stands in for the funds check.
  double price = market ? m.last : in.LimitPrice;
  Market* legs[2] = {};
  const bool spread = SpreadLegMarkets(m, legs);
  if (offset == '0') {
    double fm, fc;
    // The funds tied up by the user's other working orders are taken off first. This order is not
    // among them yet, so its own margin and fee are added in the comparison; needing exactly what
    // is available still passes.
    Frozen(s.userId, &fm, &fc);
    double available = Available(Funds(acc, *catalog_, PricesOf(acc), fm, fc, tradingDay_));
    if (Margin(*m.spec, price, in.VolumeTotalOriginal) + Fee(*m.spec, price, in.VolumeTotalOriginal) > available)
      return RefuseInsert(s, in, f.requestId, 31);
  } else if (spread) {
    // A spread closes by its legs: the first in the order's direction, the
    // second in the other; each must hold the volume.
    for (int leg = 0; leg < 2; ++leg) {
      const std::string id = FieldText(legs[leg]->spec->record.InstrumentID);
      const char direction = leg == 0 ? in.Direction : OtherDirection(in.Direction);
      // A closing order takes down a position of the opposite direction. Buying a spread to close
      // therefore needs short lots of the first leg and long lots of the second, each after
      // deducting what working orders already close.
      int closable = ClosableVolume(acc, id, FieldText(legs[leg]->spec->record.ExchangeID), OtherDirection(direction),
                                    LegFlag(in.CombOffsetFlag, leg, kOffsetFlags), tradingDay_) -
                     WorkingCloses(s.userId, id, direction);
      if (in.VolumeTotalOriginal > closable) return RefuseInsert(s, in, f.requestId, 30);
    }
  } else {
    char positionDirection = in.Direction == '0' ? '1' : '0';
    // With 10 long lots held and a working sell that closes 4, another closing sell may take at
    // most 6.
    int closable = ClosableVolume(acc, instrument, FieldText(ins.ExchangeID), positionDirection, offset, tradingDay_) -
                   WorkingCloses(s.userId, instrument, in.Direction);
    if (in.VolumeTotalOriginal > closable) return RefuseInsert(s, in, f.requestId, 30);
  }

  // The order is accepted from here on. This one number serves as broker sequence, local number,
  // system number and the order's id in the book, so a fill from the book leads straight back to
  // orders_.
  int seq = nextSeq_++;
  OrderState& o = orders_[seq];
  o.userId = s.userId;
  CThostFtdcOrderField& r = o.rec;
  std::memcpy(r.BrokerID, in.BrokerID, sizeof r.BrokerID);
  CopyText(r.InvestorID, s.userId);
  std::memcpy(r.InstrumentID, in.InstrumentID, sizeof r.InstrumentID);
  std::memcpy(r.OrderRef, in.OrderRef, sizeof r.OrderRef);
  CopyText(r.UserID, s.userId);
  r.OrderPriceType = in.OrderPriceType;
  r.Direction = in.Direction;
  std::memcpy(r.CombOffsetFlag, in.CombOffsetFlag, sizeof r.CombOffsetFlag);
  std::memcpy(r.CombHedgeFlag, in.CombHedgeFlag, sizeof r.CombHedgeFlag);
  // The trades copy this flag, so an unset one gets its default here, before the first return goes
  // out.
  if (r.CombHedgeFlag[0] == '\0') r.CombHedgeFlag[0] = '1';
  r.LimitPrice = in.LimitPrice;
  r.VolumeTotalOriginal = in.VolumeTotalOriginal;
  r.TimeCondition = in.TimeCondition;
  std::memcpy(r.GTDDate, in.GTDDate, sizeof r.GTDDate);
  r.VolumeCondition = in.VolumeCondition;
  r.MinVolume = in.MinVolume;
  r.ContingentCondition = in.ContingentCondition;
  r.StopPrice = in.StopPrice;
  r.ForceCloseReason = in.ForceCloseReason;
  r.IsAutoSuspend = in.IsAutoSuspend;
  r.RequestID = f.requestId;
  CopyText(r.OrderLocalID, Number12(seq));
  CopyText(r.ExchangeID, FieldText(ins.ExchangeID));
  CopyText(r.ParticipantID, acc.settings.brokerId);
  CopyText(r.ClientID, s.userId);
  CopyText(r.TraderID, "simfront");
  r.OrderSubmitStatus = '0';
  CopyText(r.TradingDay, tradingDay_);
  CopyText(r.OrderSysID, Number12(seq));
  r.OrderSource = '0';
  r.OrderStatus = 'a';
  r.OrderType = '0';
  r.VolumeTotal = in.VolumeTotalOriginal;
  CopyText(r.InsertDate, tradingDay_);
  CopyText(r.InsertTime, Now());
  r.FrontID = FrontIdOf(s);
  r.SessionID = s.sessionId;
  r.UserForceClose = in.UserForceClose;
  r.BrokerOrderSeq = seq;
  r.IsSwapOrder = in.IsSwapOrder;
  CopyText(r.StatusMsg, "报单已提交");
  // OnOrderAction finds orders through these two indexes. ApplyFlow rebuilds them with the same
  // keys from the order record, so a change of key format must be made in both places.
  orderByRef_[refKey] = seq;
  orderBySysId_[FieldText(r.ExchangeID) + "^" + FieldText(r.OrderSysID)] = seq;
  // Clients get two returns before any fill: this one with status 'a', then one with '3' once the
  // exchange has the order.
  Publish(o);

  // The exchange takes it.
  r.OrderSubmitStatus = '3';
  r.OrderStatus = '3';
  CopyText(r.StatusMsg, "未成交");
  Publish(o);

  char side = r.Direction == '0' ? 'B' : 'S';
  // The book works in whole ticks; market orders enter with its special price for their side.
  int64_t bookPrice = market ? (side == 'B' ? OrderBook::kMarketBuy : OrderBook::kMarketSell) : std::llround(ticks);
  bool immediate = market || r.TimeCondition == '1';
  // The least volume that must be tradable at once: the whole order for condition '3', MinVolume
  // for '2', and nothing otherwise.
  int needed = r.VolumeCondition == '3' ? r.VolumeTotalOriginal : r.VolumeCondition == '2' ? r.MinVolume : 0;
  std::vector<BookFill> fills;
  // This must be asked before Add, which may already trade. An order for 10 that must fill
  // completely, with 7 on offer, is cancelled whole and leaves the book untouched. That holds even
  // if its time condition would have let it wait.
  bool cancelAll = needed > 0 && m.book.Available(side, bookPrice) < needed;
  // The last argument is true only for orders that may stay in the book with what is left.
  if (!cancelAll) fills = m.book.Add({seq, side, bookPrice, r.VolumeTotal, false}, !immediate);
  Fills(m, fills);
  OrderState& after = orders_[seq];
  // Runs after Fills has brought the order up to date. A completely filled order is no longer
  // active and gets no cancel return.
  if ((immediate || cancelAll) && after.active && after.rec.VolumeTotal > 0) {
    after.rec.OrderStatus = '5';
    CopyText(after.rec.CancelTime, Now());
    CopyText(after.rec.StatusMsg, after.rec.VolumeTraded > 0 ? "部分成交剩余已撤单" : "已撤单");
    Publish(after);
  }
  // The new depth goes out once, after matching and any cancel are finished.
  PushDepth(instrument);
}

// Spreads the results of a match over the orders involved, the resting order first and then the
// incoming one. With the next trade number at 100, two fills of a spread take 100 with 101 and 102
// with 103; on a plain instrument they take 100 and 101.
void Exchange::Fills(Market& m, const std::vector<BookFill>& fills) {
  Market* legs[2] = {};
  const int tradesPerFill = SpreadLegMarkets(m, legs) ? 2 : 1;
  for (const BookFill& fill : fills) {
    // A match is one trade: both sides' returns carry its number (a spread
    // match one number per leg).
    const int tradeNo = nextTradeId_;
    // Numbers are reserved before the fills are booked. BookTrade goes through ApplyFlow, which
    // also raises the counter but only to one past the trade it sees, so the reservation is not
    // undone.
    nextTradeId_ += tradesPerFill;
    for (int64_t id : {fill.restingId, fill.incomingId}) {
      // Ids of zero or below belong to no order in orders_, so that side of the match gets no
      // returns.
      if (id <= 0) continue;
      auto it = orders_.find(static_cast<int>(id));
      if (it != orders_.end()) FillOrder(m, it->second, fill.price, fill.volume, tradeNo);
    }
  }
}

// Applies one fill to one order. The order return with the new volumes goes out before the trade
// returns. The price arrives in ticks: 17506 at a tick of 0.2 is 3501.2.
void Exchange::FillOrder(Market& m, OrderState& o, int64_t priceTicks, int volume, int tradeNo) {
  CThostFtdcOrderField& r = o.rec;
  double price = priceTicks * m.spec->record.PriceTick;
  r.VolumeTraded += volume;
  r.VolumeTotal -= volume;
  // Both end in Publish: '0' takes the order out of the active set, '1' keeps it there with the
  // rest still working.
  r.OrderStatus = r.VolumeTotal == 0 ? '0' : '1';
  CopyText(r.StatusMsg, r.VolumeTotal == 0 ? "全部成交" : "部分成交");
  CopyText(r.UpdateTime, Now());
  Publish(o);

  Market* legs[2] = {};
  if (!SpreadLegMarkets(m, legs)) {
    // A plain trade leaves its market's statistics to ApplyFlow, which BookTrade calls.
    BookTrade(o, FieldText(r.InstrumentID), r.Direction, r.CombOffsetFlag[0], r.CombHedgeFlag[0], price, volume,
              tradeNo);
    return;
  }
  // A spread fills by its legs, as the exchange reports it: the first leg in
  // the order's direction, the second in the other, the second at its
  // market's last price and the first at that plus the spread's price.
  m.last = price;
  // The trades booked below carry the legs' instruments, so ApplyFlow updates the legs' markets
  // and not the spread's. The spread's own figures are therefore kept here.
  m.volume += volume;
  if (volume > 0) m.lastVolume = volume;
  m.turnover += price * volume * m.spec->record.VolumeMultiple;
  m.high = std::max(m.high, price);
  m.low = std::min(m.low, price);
  // With the second leg last at 3500 and a spread price of -20, the first leg trades at 3480 and
  // the second at 3500, so their difference is the spread price. The second leg trades at its own
  // last price and leaves that unchanged, which gives both sides of a match the same leg prices.
  const double second = legs[1]->last;
  const double legPrices[2] = {second + price, second};
  for (int leg = 0; leg < 2; ++leg)
    BookTrade(o, FieldText(legs[leg]->spec->record.InstrumentID), leg == 0 ? r.Direction : OtherDirection(r.Direction),
              LegFlag(r.CombOffsetFlag, leg, kOffsetFlags), LegFlag(r.CombHedgeFlag, leg, kHedgeFlags), legPrices[leg],
              volume, tradeNo + leg);
}

// Builds the trade record of one order, or of one leg of it, and books it. Instrument, direction,
// flags and price come as arguments because for a leg they differ from the order's; the
// identifying fields are copied from the order.
void Exchange::BookTrade(const OrderState& o, const std::string& instrument, char direction, char offset, char hedge,
                         double price, int volume, int tradeNo) {
  const CThostFtdcOrderField& r = o.rec;
  CThostFtdcTradeField t{};
  std::memcpy(t.BrokerID, r.BrokerID, sizeof t.BrokerID);
  std::memcpy(t.InvestorID, r.InvestorID, sizeof t.InvestorID);
  CopyText(t.InstrumentID, instrument);
  std::memcpy(t.OrderRef, r.OrderRef, sizeof t.OrderRef);
  std::memcpy(t.UserID, r.UserID, sizeof t.UserID);
  std::memcpy(t.ExchangeID, r.ExchangeID, sizeof t.ExchangeID);
  // The number is stored as padded text here and as an integer in SequenceNo. ApplyFlow reads the
  // text to find where numbering has to go on.
  CopyText(t.TradeID, Number12(tradeNo));
  t.Direction = direction;
  std::memcpy(t.OrderSysID, r.OrderSysID, sizeof t.OrderSysID);
  std::memcpy(t.ParticipantID, r.ParticipantID, sizeof t.ParticipantID);
  std::memcpy(t.ClientID, r.ClientID, sizeof t.ClientID);
  t.TradingRole = '1';
  t.OffsetFlag = offset;
  t.HedgeFlag = hedge;
  t.Price = price;
  t.Volume = volume;
  CopyText(t.TradeDate, tradingDay_);
  CopyText(t.TradeTime, Now());
  t.TradeType = '0';
  t.PriceSource = '0';
  std::memcpy(t.TraderID, r.TraderID, sizeof t.TraderID);
  std::memcpy(t.OrderLocalID, r.OrderLocalID, sizeof t.OrderLocalID);
  std::memcpy(t.ClearingPartID, r.ParticipantID, sizeof t.ClearingPartID);
  t.SequenceNo = tradeNo;
  CopyText(t.TradingDay, tradingDay_);
  t.SettlementID = 1;
  t.BrokerOrderSeq = r.BrokerOrderSeq;
  t.TradeSource = '0';
  FlowRecord fr{static_cast<uint16_t>(Msg::OnRtnTrade),
                std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&t), reinterpret_cast<uint8_t*>(&t) + sizeof t)};
  // File first, then the account, then the user. ApplyFlow adds the record to flow_ itself, so
  // pushing it here too would make the trade appear twice in DayRecords.
  flowFile_.Append(fr.kind, fr.bytes.data(), static_cast<uint32_t>(fr.bytes.size()));
  ApplyFlow(fr);  // account, market statistics, kept for replay
  ToUser(o.userId, Msg::OnRtnTrade, &t, sizeof t);
}

// Turns lots of a held combination into separate positions in its two legs. It does so through two
// trade records at the original opening prices, so a rebuild from the flow file repeats the split
// without extra code.
void Exchange::SplitCombination(const std::string& userId, const CThostFtdcCombActionField& action) {
  Account& acc = accounts_[userId];
  const std::string id = FieldText(action.InstrumentID);
  std::string legs[2];
  auto c = std::find_if(acc.settings.combinations.begin(), acc.settings.combinations.end(),
                        [&](const CombinationPosition& p) { return p.combinationId == id; });
  // Part of a combination may be split, such as 2 of 5 lots, but not more than it holds. A request
  // that fails is only logged here; its action return has already gone out.
  if (c == acc.settings.combinations.end() || action.Volume <= 0 || action.Volume > c->volume ||
      !SpreadLegIds(id, legs)) {
    Log("account " + userId + ": split of " + std::to_string(action.Volume) + " " + id + " beyond its combinations");
    return;
  }
  // A copy is needed because ApplyFlow below reaches TakeSplitLeg, which reduces the combination's
  // volume and may erase the entry c points to.
  const CombinationPosition held = *c;
  const int tradeNo = nextTradeId_;
  nextTradeId_ += 2;
  const double prices[2] = {held.openPrice1, held.openPrice2};
  // The first leg must go before the second: TakeSplitLeg takes the lots off the combination when
  // it sees the second leg, and could then no longer find it for the first.
  for (int leg = 0; leg < 2; ++leg) {
    const InstrumentSpec* spec = catalog_->Find(legs[leg]);
    CThostFtdcTradeField t{};
    CopyText(t.BrokerID, acc.settings.brokerId);
    CopyText(t.InvestorID, userId);
    CopyText(t.UserID, userId);
    CopyText(t.ClientID, userId);
    CopyText(t.InstrumentID, legs[leg]);
    // A leg missing from the catalogue takes the exchange named in the action.
    CopyText(t.ExchangeID, spec != nullptr ? FieldText(spec->record.ExchangeID) : FieldText(action.ExchangeID));
    CopyText(t.TradeID, Number12(tradeNo + leg));
    t.Direction = leg == 0 ? held.direction : OtherDirection(held.direction);
    t.TradingRole = '1';
    t.OffsetFlag = '0';
    t.HedgeFlag = '1';
    t.Price = prices[leg];
    t.Volume = action.Volume;
    CopyText(t.TradeDate, tradingDay_);
    CopyText(t.TradeTime, Now());
    // This type sends the record to TakeSplitLeg in ApplyFlow instead of treating it as a fill, so
    // neither fees nor market statistics change.
    t.TradeType = '#';
    t.PriceSource = '0';
    std::memcpy(t.OrderLocalID, action.ActionLocalID, sizeof t.OrderLocalID);
    t.SequenceNo = tradeNo + leg;
    CopyText(t.TradingDay, tradingDay_);
    t.SettlementID = 1;
    t.TradeSource = '0';
    FlowRecord fr{static_cast<uint16_t>(Msg::OnRtnTrade),
                  std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&t), reinterpret_cast<uint8_t*>(&t) + sizeof t)};
    flowFile_.Append(fr.kind, fr.bytes.data(), static_cast<uint32_t>(fr.bytes.size()));
    ApplyFlow(fr);
    ToUser(userId, Msg::OnRtnTrade, &t, sizeof t);
  }
}

// Adds one leg of a split to the account's position details. It has only the trade record to go
// by, so it searches for the first combination with a matching leg, direction and enough volume.
void Exchange::TakeSplitLeg(Account& acc, const CThostFtdcTradeField& t) {
  const std::string instrument = FieldText(t.InstrumentID);
  for (auto c = acc.settings.combinations.begin(); c != acc.settings.combinations.end(); ++c) {
    std::string legs[2];
    if (!SpreadLegIds(c->combinationId, legs)) continue;
    // Gives 0 or 1 for the leg this trade belongs to and -1 when the instrument is in neither.
    const int leg = legs[0] == instrument ? 0 : legs[1] == instrument ? 1 : -1;
    // The second leg is held against the combination's direction, so its trade is compared with
    // the opposite one.
    if (leg < 0 || t.Direction != (leg == 0 ? c->direction : OtherDirection(c->direction)) || t.Volume > c->volume)
      continue;
    PositionDetail d;
    d.instrumentId = instrument;
    d.exchangeId = FieldText(t.ExchangeID);
    d.direction = t.Direction;
    d.hedge = t.HedgeFlag ? t.HedgeFlag : '1';
    // The combination's opening date is kept. Dating the lots by the split would turn older lots
    // into today's, which HoldingOf and the closing rules tell apart.
    d.openDate = c->openDate;
    d.tradeId = FieldText(t.TradeID);
    d.volume = t.Volume;
    d.openPrice = t.Price;
    acc.details.push_back(d);
    // The second leg's return ends the split: the combination gives up its lots.
    if (leg == 1 && (c->volume -= t.Volume) == 0) acc.settings.combinations.erase(c);
    // Leaves at once, since erase has made c invalid if the combination was used up.
    return;
  }
  Log("account " + FieldText(t.InvestorID) + ": split leg " + instrument + " of no combination skipped");
}

// Cancels an order with ActionFlag '0' or modifies it with '3'. The order is looked up and all
// checks are made before anything changes, so a failed action leaves the order and its place in
// the book as they were.
void Exchange::OnOrderAction(Session& s, const Frame& f) {
  CThostFtdcInputOrderActionField a;
  if (!f.RecordAs(&a)) return;
  if (TakeQueryError(s, f, Msg::OnRspOrderAction)) return;
  int seq = 0;
  if (a.OrderRef[0]) {
    // Front and session come from the request, not from s, so a user can act on an order entered
    // in another of their sessions. Whose order it is gets checked below.
    auto it = orderByRef_.find(RefKey(a.FrontID, a.SessionID, FieldText(a.OrderRef)));
    if (it != orderByRef_.end()) seq = it->second;
  }
  // The system number is tried only when the reference found nothing; if both are given and the
  // reference is known, the reference decides.
  if (seq == 0 && a.OrderSysID[0]) {
    std::string sys = FieldText(a.OrderSysID);
    auto it = orderBySysId_.find(FieldText(a.ExchangeID) + "^" + sys);
    if (it == orderBySysId_.end()) {
      // Accept the number with or without its leading blanks.
      size_t b = sys.find_first_not_of(' ');
      if (b != std::string::npos) it = orderBySysId_.find(FieldText(a.ExchangeID) + "^" + Number12(std::atoi(sys.c_str() + b)));
    }
    if (it != orderBySysId_.end()) seq = it->second;
  }
  auto oi = orders_.find(seq);
  int error = 0;
  // Another user's order gives the same error as an unknown one, so the answer does not reveal
  // that it exists.
  if (oi == orders_.end() || oi->second.userId != s.userId) {
    error = 25;
  } else if (!oi->second.active) {
    error = 26;
  } else if (a.ActionFlag != '0' && a.ActionFlag != '3') {
    error = 27;
  }
  // oi may be the end iterator when an error is set, so it is followed only without one.
  auto mi = error ? markets_.end() : markets_.find(FieldText(oi->second.rec.InstrumentID));
  if (error == 0 && mi == markets_.end()) error = 16;
  // The 1 is just a filler on error; the tests that use tick all require error to be 0.
  double tick = error ? 1 : mi->second.spec->record.PriceTick;
  // The same price rules as on insert, for modifies only. A price of zero or below is not refused
  // here: it means that the order keeps its price.
  if (error == 0 && a.ActionFlag == '3' &&
      (!std::isfinite(a.LimitPrice / tick) || std::fabs(a.LimitPrice / tick) >= 1e12 ||
       (a.LimitPrice > 0 && std::fabs(a.LimitPrice / tick - std::llround(a.LimitPrice / tick)) > 1e-6)))
    error = 15;
  if (error == 0 && a.ActionFlag == '3') {
    // A modify is held to the limits an insert is: the new price (a limit
    // order's) and the new remaining volume.
    const CThostFtdcOrderField& r = oi->second.rec;
    const bool marketPrice = r.OrderPriceType != '2';
    const double price = a.LimitPrice > 0 ? a.LimitPrice : r.LimitPrice;
    // Values the request leaves out are taken from the order, so the check sees the order as it
    // would stand after the change.
    error = LimitError(mi->second, marketPrice, marketPrice ? 0 : std::llround(price / tick),
                       a.VolumeChange > 0 ? a.VolumeChange : r.VolumeTotal);
    if (error == kErrVolumeUnderMin) error = 0;  // what is left after fills may be under an order's minimum
  }
  CThostFtdcRspInfoField e = Error(error);
  // The answer goes out for success and failure alike, with error 0 meaning accepted, and before
  // any order return the action causes.
  Answer(s, Msg::OnRspOrderAction, f.requestId, true, &e, &a);
  if (error != 0) {
    // A refused action also gets an error return. It repeats the identifiers of the request rather
    // than those of an order, since none may have been found.
    CThostFtdcOrderActionField r{};
    std::memcpy(r.BrokerID, a.BrokerID, sizeof r.BrokerID);
    std::memcpy(r.InvestorID, a.InvestorID, sizeof r.InvestorID);
    r.OrderActionRef = a.OrderActionRef;
    std::memcpy(r.OrderRef, a.OrderRef, sizeof r.OrderRef);
    r.RequestID = a.RequestID;
    r.FrontID = a.FrontID;
    r.SessionID = a.SessionID;
    std::memcpy(r.ExchangeID, a.ExchangeID, sizeof r.ExchangeID);
    std::memcpy(r.OrderSysID, a.OrderSysID, sizeof r.OrderSysID);
    r.ActionFlag = a.ActionFlag;
    CopyText(r.ActionDate, tradingDay_);
    CopyText(r.ActionTime, Now());
    r.OrderActionStatus = 'c';
    std::memcpy(r.UserID, a.UserID, sizeof r.UserID);
    CopyText(r.StatusMsg, FieldText(e.ErrorMsg));
    std::memcpy(r.InstrumentID, a.InstrumentID, sizeof r.InstrumentID);
    Answer(s, Msg::OnErrRtnOrderAction, 0, true, &e, &r);
    return;
  }
  OrderState& o = oi->second;
  Market& m = mi->second;
  // The order leaves the book in both cases. A cancelled one must not trade any more, and a
  // modified one would otherwise stand there twice under the same id.
  m.book.Remove(seq);
  if (a.ActionFlag == '0') {
    // VolumeTotal keeps the unfilled volume, so the client can see how much was cancelled.
    o.rec.OrderStatus = '5';
    CopyText(o.rec.CancelTime, Now());
    CopyText(o.rec.StatusMsg, "已撤单");
    Publish(o);
  } else {
    // Modify: a new price and, when given, a new remaining volume; the
    // order queues again behind the orders at its new price.
    if (a.LimitPrice > 0) o.rec.LimitPrice = a.LimitPrice;
    // VolumeChange is the new remaining volume, not a difference. With 3 lots traded and a change
    // of 5, 5 remain and the original volume becomes 8, so traded plus remaining still equals the
    // original.
    if (a.VolumeChange > 0) {
      o.rec.VolumeTotal = a.VolumeChange;
      o.rec.VolumeTotalOriginal = o.rec.VolumeTraded + a.VolumeChange;
    }
    CopyText(o.rec.UpdateTime, Now());
    CopyText(o.rec.StatusMsg, "已改单");
    // Sent before the order returns to the book, so the client learns of the change before any
    // fill at the new price.
    Publish(o);
    char side = o.rec.Direction == '0' ? 'B' : 'S';
    // The new price may cross the other side, so a modify can trade at once; what is left stays in
    // the book.
    std::vector<BookFill> fills =
        m.book.Add({seq, side, std::llround(o.rec.LimitPrice / tick), o.rec.VolumeTotal, false}, true);
    Fills(m, fills);
  }
  PushDepth(FieldText(o.rec.InstrumentID));
}

void Exchange::OnOtherOrder(Session& s, const Frame& f) {
  // The other order families are accepted and acknowledged; they do not
  // match (the simulated exchange trades plain orders only).
  int seq = nextOtherSeq_++;
  // Read once, so that all the times written for one request agree.
  std::string now = Now();
  auto known = [&](const char (&instrument)[81]) { return markets_.count(FieldText(instrument)) > 0; };
  // What every accepted return of these families carries from the session.
  auto stampAccepted = [&](auto& r) {
    r.OrderSubmitStatus = '3';
    CopyText(r.TradingDay, tradingDay_);
    CopyText(r.InsertDate, tradingDay_);
    CopyText(r.InsertTime, now);
    r.FrontID = FrontIdOf(s);
    r.SessionID = s.sessionId;
    r.RequestID = f.requestId;
  };
  switch (f.msg) {
    case Msg::ReqExecOrderInsert: {
      CThostFtdcInputExecOrderField in;
      if (!f.RecordAs(&in)) return;
      if (!known(in.InstrumentID)) {
        CThostFtdcRspInfoField e = Error(16);
        Answer(s, Msg::OnRspExecOrderInsert, f.requestId, true, &e, &in);
        Answer(s, Msg::OnErrRtnExecOrderInsert, 0, true, &e, &in);
        return;
      }
      CThostFtdcExecOrderField r{};
      // Copies the fields up to ExchangeID in one block. This relies on the request and the return
      // having the same layout up to that member. The copy brings the request's InvestorID along,
      // so the session's user has to be written after it.
      std::memcpy(&r, &in, offsetof(CThostFtdcInputExecOrderField, ExchangeID));
      CopyText(r.InvestorID, s.userId);  // the session's investor, whatever the request says
      CopyText(r.ExchangeID, FieldText(in.ExchangeID));
      CopyText(r.ExecOrderLocalID, Number12(seq));
      CopyText(r.ExecOrderSysID, Number12(seq));
      r.ExecResult = 'n';
      r.BrokerExecOrderSeq = seq;
      stampAccepted(r);
      // Kept under its sequence number so that a later action can find it. PublishOther does not
      // store it.
      execOrders_[seq] = r;
      PublishOther(s.userId, Msg::OnRtnExecOrder, &r, sizeof r);
      return;
    }
    case Msg::ReqForQuoteInsert: {
      CThostFtdcInputForQuoteField in;
      if (!f.RecordAs(&in)) return;
      if (!known(in.InstrumentID)) {
        CThostFtdcRspInfoField e = Error(16);
        Answer(s, Msg::OnRspForQuoteInsert, f.requestId, true, &e, &in);
        Answer(s, Msg::OnErrRtnForQuoteInsert, 0, true, &e, &in);
        return;
      }
      CThostFtdcForQuoteRspField r{};
      CopyText(r.TradingDay, tradingDay_);
      std::memcpy(r.InstrumentID, in.InstrumentID, sizeof r.InstrumentID);
      CopyText(r.ForQuoteSysID, Number12(seq));
      CopyText(r.ForQuoteTime, now);
      CopyText(r.ActionDay, tradingDay_);
      // The result of Find is used without a test, so an instrument with a market must also be in
      // the catalogue.
      CopyText(r.ExchangeID, FieldText(catalog_->Find(FieldText(in.InstrumentID))->record.ExchangeID));
      // A request for quotes goes to the traders at large and not just to the sender. It is
      // neither stored nor written to the flow.
      ToTraders(Msg::OnRtnForQuoteRsp, &r, sizeof r);
      return;
    }
    case Msg::ReqQuoteInsert: {
      CThostFtdcInputQuoteField in;
      if (!f.RecordAs(&in)) return;
      if (!known(in.InstrumentID)) {
        CThostFtdcRspInfoField e = Error(16);
        Answer(s, Msg::OnRspQuoteInsert, f.requestId, true, &e, &in);
        Answer(s, Msg::OnErrRtnQuoteInsert, 0, true, &e, &in);
        return;
      }
      CThostFtdcQuoteField r{};
      // The block copy ends at AskOrderRef here, where the two layouts stop being copied together;
      // the members needed after it are copied one by one.
      std::memcpy(&r, &in, offsetof(CThostFtdcInputQuoteField, AskOrderRef));
      CopyText(r.InvestorID, s.userId);  // the session's investor, whatever the request says
      std::memcpy(r.AskOrderRef, in.AskOrderRef, sizeof r.AskOrderRef);
      std::memcpy(r.BidOrderRef, in.BidOrderRef, sizeof r.BidOrderRef);
      std::memcpy(r.ForQuoteSysID, in.ForQuoteSysID, sizeof r.ForQuoteSysID);
      CopyText(r.ExchangeID, FieldText(catalog_->Find(FieldText(in.InstrumentID))->record.ExchangeID));
      CopyText(r.QuoteLocalID, Number12(seq));
      CopyText(r.QuoteSysID, Number12(seq));
      r.QuoteStatus = '3';
      r.BrokerQuoteSeq = seq;
      stampAccepted(r);
      // Entered before the return goes out, with the same key that ApplyFlow takes from
      // BrokerQuoteSeq.
      quotes_[seq] = r;
      PublishOther(s.userId, Msg::OnRtnQuote, &r, sizeof r);
      return;
    }
    case Msg::ReqOptionSelfCloseInsert: {
      CThostFtdcInputOptionSelfCloseField in;
      if (!f.RecordAs(&in) || TakeQueryError(s, f, Msg::OnRspOptionSelfCloseInsert)) return;
      CThostFtdcOptionSelfCloseField r{};
      std::memcpy(&r, &in, offsetof(CThostFtdcInputOptionSelfCloseField, ExchangeID));
      CopyText(r.InvestorID, s.userId);  // the session's investor, whatever the request says
      CopyText(r.ExchangeID, FieldText(in.ExchangeID));
      CopyText(r.OptionSelfCloseLocalID, Number12(seq));
      CopyText(r.OptionSelfCloseSysID, Number12(seq));
      r.ExecResult = 'n';
      r.BrokerOptionSelfCloseSeq = seq;
      stampAccepted(r);
      selfCloses_[seq] = r;
      PublishOther(s.userId, Msg::OnRtnOptionSelfClose, &r, sizeof r);
      return;
    }
    case Msg::ReqCombActionInsert: {
      CThostFtdcInputCombActionField in;
      if (!f.RecordAs(&in)) return;
      CThostFtdcCombActionField r{};
      std::memcpy(&r, &in, offsetof(CThostFtdcInputCombActionField, ExchangeID));
      CopyText(r.InvestorID, s.userId);  // the session's investor, whatever the request says
      CopyText(r.ExchangeID, FieldText(in.ExchangeID));
      CopyText(r.ActionLocalID, Number12(seq));
      r.ActionStatus = 'b';
      CopyText(r.TradingDay, tradingDay_);
      r.FrontID = FrontIdOf(s);
      r.SessionID = s.sessionId;
      PublishOther(s.userId, Msg::OnRtnCombAction, &r, sizeof r);
      // Only direction '1' changes positions, and only after the action itself has been
      // acknowledged. Any other direction ends with the acknowledgement.
      if (in.CombDirection == '1') SplitCombination(s.userId, r);
      return;
    }
    case Msg::ReqLockInsert: {
      CThostFtdcInputLockField in;
      if (!f.RecordAs(&in)) return;
      CThostFtdcLockField r{};
      std::memcpy(&r, &in, offsetof(CThostFtdcInputLockField, ExchangeID));
      CopyText(r.InvestorID, s.userId);  // the session's investor, whatever the request says
      CopyText(r.ExchangeID, FieldText(in.ExchangeID));
      CopyText(r.LockLocalID, Number12(seq));
      CopyText(r.LockSysID, Number12(seq));
      r.LockStatus = 'b';
      r.BrokerLockSeq = seq;
      stampAccepted(r);
      // Locks are published but have no table; on a rebuild only their number is used, to carry on
      // the sequence.
      PublishOther(s.userId, Msg::OnRtnLock, &r, sizeof r);
      return;
    }
    case Msg::ReqExecOrderAction: {
      CThostFtdcInputExecOrderActionField in;
      if (!f.RecordAs(&in)) return;
      CThostFtdcExecOrderField* found = FindOther(execOrders_, s, in.ExecOrderSysID, in.ExecOrderRef, in.FrontID, in.SessionID);
      // 25 stands for no such record of this user, 26 for one that is already cancelled, so a
      // repeated cancel sends no second return.
      int error = found == nullptr ? 25 : found->ExecResult == 'c' ? 26 : 0;
      CThostFtdcRspInfoField e = Error(error);
      Answer(s, Msg::OnRspExecOrderAction, f.requestId, true, &e, &in);
      if (error) return;
      // Changes the stored record in place and publishes it whole. On a rebuild this later record
      // overwrites the earlier one under the same sequence number.
      found->ExecResult = 'c';
      CopyText(found->CancelTime, now);
      CopyText(found->StatusMsg, "已撤单");
      PublishOther(s.userId, Msg::OnRtnExecOrder, found, sizeof *found);
      return;
    }
    case Msg::ReqQuoteAction: {
      CThostFtdcInputQuoteActionField in;
      if (!f.RecordAs(&in)) return;
      CThostFtdcQuoteField* found = FindOther(quotes_, s, in.QuoteSysID, in.QuoteRef, in.FrontID, in.SessionID);
      int error = found == nullptr ? 25 : found->QuoteStatus == '5' ? 26 : 0;
      CThostFtdcRspInfoField e = Error(error);
      Answer(s, Msg::OnRspQuoteAction, f.requestId, true, &e, &in);
      if (error) return;
      // Quotes show their cancel in QuoteStatus, while exec orders and self-closes use ExecResult.
      found->QuoteStatus = '5';
      CopyText(found->CancelTime, now);
      CopyText(found->StatusMsg, "已撤单");
      PublishOther(s.userId, Msg::OnRtnQuote, found, sizeof *found);
      return;
    }
    case Msg::ReqOptionSelfCloseAction: {
      CThostFtdcInputOptionSelfCloseActionField in;
      if (!f.RecordAs(&in)) return;
      CThostFtdcOptionSelfCloseField* found =
          FindOther(selfCloses_, s, in.OptionSelfCloseSysID, in.OptionSelfCloseRef, in.FrontID, in.SessionID);
      int error = found == nullptr ? 25 : found->ExecResult == 'c' ? 26 : 0;
      CThostFtdcRspInfoField e = Error(error);
      Answer(s, Msg::OnRspOptionSelfCloseAction, f.requestId, true, &e, &in);
      if (error) return;
      found->ExecResult = 'c';
      CopyText(found->CancelTime, now);
      CopyText(found->StatusMsg, "已撤单");
      PublishOther(s.userId, Msg::OnRtnOptionSelfClose, found, sizeof *found);
      return;
    }
    default:
      return;
  }
}

// Applies one flow record to the state in memory. Live trades pass through here from BookTrade and
// SplitCombination, and the rebuild uses the same code, so both reach the same positions. It
// writes no file and sends nothing to users, which keeps a rebuild from repeating its own input.
void Exchange::ApplyFlow(const FlowRecord& r) {
  Msg msg = static_cast<Msg>(r.kind);
  // Each case below copies a full record out of the bytes, so a record of the wrong length has to
  // be dropped before the switch.
  if (r.bytes.size() != sim::ExpectedRecordSize(msg)) {
    Log("flow record of kind " + std::to_string(r.kind) + " with " + std::to_string(r.bytes.size()) +
        " bytes skipped");
    return;
  }
  switch (msg) {
    case Msg::OnRtnOrder: {
      CThostFtdcOrderField o;
      std::memcpy(&o, r.bytes.data(), sizeof o);
      // The flow holds one full snapshot for each change of an order. The entry is overwritten
      // each time, and the last snapshot gives the order's final state.
      OrderState& st = orders_[o.BrokerOrderSeq];
      st.rec = o;
      st.userId = FieldText(o.InvestorID);
      st.active = Active(o.OrderStatus);
      if (st.active) {
        activeOrders_.insert(o.BrokerOrderSeq);
      } else {
        activeOrders_.erase(o.BrokerOrderSeq);
      }
      // Refused orders stay out of the reference index, as they do live. Otherwise a refused
      // duplicate would take over the reference of the order it collided with.
      if (o.OrderStatus != '4') orderByRef_[RefKey(o.FrontID, o.SessionID, FieldText(o.OrderRef))] = o.BrokerOrderSeq;
      orderBySysId_[FieldText(o.ExchangeID) + "^" + FieldText(o.OrderSysID)] = o.BrokerOrderSeq;
      // New orders continue after the highest number seen, whatever order the records come in.
      nextSeq_ = std::max(nextSeq_, o.BrokerOrderSeq + 1);
      nextSessionId_ = std::max(nextSessionId_, o.SessionID + 1);  // order references stay unique
      flow_.push_back(r);
      return;
    }
    case Msg::OnRtnTrade: {
      CThostFtdcTradeField t;
      std::memcpy(&t, r.bytes.data(), sizeof t);
      if (t.TradeType == '#') {
        // A leg of a split combination: no market trade, no fee.
        auto ai = accounts_.find(FieldText(t.InvestorID));
        // Only the account is touched; the number and the record are still kept below when the
        // account is unknown.
        if (ai != accounts_.end()) TakeSplitLeg(ai->second, t);
        nextTradeId_ = std::max(nextTradeId_, std::atoi(FieldText(t.TradeID).c_str()) + 1);
        flow_.push_back(r);
        return;
      }
      std::string instrument = FieldText(t.InstrumentID);
      auto mi = markets_.find(instrument);
      auto ai = accounts_.find(FieldText(t.InvestorID));
      // Without the market or the account the fill cannot be booked, yet the trade still counts
      // for numbering and stays in the flow.
      if (mi != markets_.end() && ai != accounts_.end()) {
        Market& m = mi->second;
        // Must run before m.last is replaced on the next line, because the fill is handed the
        // market's price from before this trade.
        ApplyFill(ai->second, *m.spec, t, {m.last, m.spec->basePrice}, tradingDay_);
        m.last = t.Price;
        m.volume += t.Volume;
        m.lastVolume = t.Volume;
        m.turnover += t.Price * t.Volume * m.spec->record.VolumeMultiple;
        // An opening trade adds its lots to the open interest, and any closing offset takes them
        // off: opening 5 and then closing 2 leaves a net 3.
        m.openInterest += t.OffsetFlag == '0' ? t.Volume : -t.Volume;
        m.high = std::max(m.high, t.Price);
        m.low = std::min(m.low, t.Price);
      }
      nextTradeId_ = std::max(nextTradeId_, std::atoi(FieldText(t.TradeID).c_str()) + 1);
      flow_.push_back(r);
      return;
    }
    case Msg::OnRtnExecOrder:
    case Msg::OnRtnQuote:
    case Msg::OnRtnOptionSelfClose:
    case Msg::OnRtnCombAction:
    case Msg::OnRtnLock: {
      int seq = 0;
      // Copies the bytes into a proper record before reading a member. The record argument only
      // supplies the type; its contents are overwritten.
      auto field = [&](auto record, auto member) {
        std::memcpy(&record, r.bytes.data(), sizeof record);
        return record.*member;
      };
      if (msg == Msg::OnRtnExecOrder) {
        seq = field(CThostFtdcExecOrderField{}, &CThostFtdcExecOrderField::BrokerExecOrderSeq);
        // Creates the entry or replaces the earlier state under the same number, so a cancel that
        // comes later in the flow wins.
        std::memcpy(&execOrders_[seq], r.bytes.data(), sizeof(CThostFtdcExecOrderField));
      }
      if (msg == Msg::OnRtnQuote) {
        seq = field(CThostFtdcQuoteField{}, &CThostFtdcQuoteField::BrokerQuoteSeq);
        std::memcpy(&quotes_[seq], r.bytes.data(), sizeof(CThostFtdcQuoteField));
      }
      if (msg == Msg::OnRtnOptionSelfClose) {
        seq = field(CThostFtdcOptionSelfCloseField{}, &CThostFtdcOptionSelfCloseField::BrokerOptionSelfCloseSeq);
        std::memcpy(&selfCloses_[seq], r.bytes.data(), sizeof(CThostFtdcOptionSelfCloseField));
      }
      if (msg == Msg::OnRtnLock) seq = field(CThostFtdcLockField{}, &CThostFtdcLockField::BrokerLockSeq);
      // A combination action has no integer sequence member, so its number is read back from the
      // padded local number.
      if (msg == Msg::OnRtnCombAction) {
        CThostFtdcCombActionField a;
        std::memcpy(&a, r.bytes.data(), sizeof a);
        seq = std::atoi(FieldText(a.ActionLocalID).c_str());
      }
      // The families share one counter, so whichever record has the highest number decides where
      // it goes on.
      nextOtherSeq_ = std::max(nextOtherSeq_, seq + 1);
      flow_.push_back(r);
      return;
    }
    case Msg::OnRspSettlementInfoConfirm: {
      CThostFtdcSettlementInfoConfirmField c;
      std::memcpy(&c, r.bytes.data(), sizeof c);
      auto ai = accounts_.find(FieldText(c.InvestorID));
      if (ai != accounts_.end()) {
        // This is the date OnOrderInsert compares with the trading day, so after a rebuild the
        // user need not confirm again on the same day.
        ai->second.confirmDate = FieldText(c.ConfirmDate);
        ai->second.confirmTime = FieldText(c.ConfirmTime);
      }
      return;
    }
    case Msg::OnRtnRepealFromBankToFutureByBank:
    case Msg::OnRtnRepealFromFutureToBankByBank: {
      // The bank takes back a transfer it started: its amount is undone and
      // its serial no longer counts.
      CThostFtdcRspRepealField t;
      std::memcpy(&t, r.bytes.data(), sizeof t);
      auto ai = accounts_.find(FieldText(t.AccountID));
      if (ai == accounts_.end()) return;
      // A taken-back deposit is subtracted from the deposits rather than booked as a withdrawal,
      // and likewise for withdrawals, so the day's totals read as if the transfer had not
      // happened.
      bool in = msg == Msg::OnRtnRepealFromBankToFutureByBank;
      (in ? ai->second.deposit : ai->second.withdraw) -= t.TradeAmount;
      // The entry stays in the list and is only marked '2', so the transfer can still be listed.
      for (CThostFtdcTransferSerialField& sr : ai->second.transfers)
        if (sr.FutureSerial == t.FutureRepealSerial) sr.AvailabilityFlag = '2';
      return;
    }
    case Msg::OnRtnFromBankToFutureByBank:
    case Msg::OnRtnFromFutureToBankByBank:
    case Msg::OnRtnFromBankToFutureByFuture:
    case Msg::OnRtnFromFutureToBankByFuture: {
      CThostFtdcRspTransferField t;
      std::memcpy(&t, r.bytes.data(), sizeof t);
      auto ai = accounts_.find(FieldText(t.AccountID));
      if (ai == accounts_.end()) return;
      // Two independent facts are taken from the message kind: whether money comes in to the
      // account, and whether the bank started the transfer.
      bool in = msg == Msg::OnRtnFromBankToFutureByFuture || msg == Msg::OnRtnFromBankToFutureByBank;
      bool byBank = msg == Msg::OnRtnFromBankToFutureByBank || msg == Msg::OnRtnFromFutureToBankByBank;
      (in ? ai->second.deposit : ai->second.withdraw) += t.TradeAmount;
      CThostFtdcTransferSerialField sr{};
      sr.PlateSerial = t.FutureSerial;
      CopyText(sr.TradeDate, FieldText(t.TradeDate));
      CopyText(sr.TradingDay, FieldText(t.TradingDay));
      CopyText(sr.TradeTime, FieldText(t.TradeTime));
      // The first digit tells who started the transfer, 1 for the bank and 2 for the futures side;
      // the last tells the direction, 1 into the account and 2 out. A deposit started by the bank
      // is 102001.
      CopyText(sr.TradeCode, byBank ? (in ? "102001" : "102002") : (in ? "202001" : "202002"));
      CopyText(sr.BankID, FieldText(t.BankID));
      CopyText(sr.BankBranchID, FieldText(t.BankBranchID));
      CopyText(sr.BankAccount, FieldText(t.BankAccount));
      CopyText(sr.BrokerID, FieldText(t.BrokerID));
      CopyText(sr.AccountID, FieldText(t.AccountID));
      CopyText(sr.InvestorID, FieldText(t.AccountID));
      // A later repeal finds the entry by this serial, so it must be the one that the repeal
      // record names.
      sr.FutureSerial = t.FutureSerial;
      CopyText(sr.CurrencyID, FieldText(t.CurrencyID));
      sr.TradeAmount = t.TradeAmount;
      sr.AvailabilityFlag = '1';
      ai->second.transfers.push_back(sr);
      return;
    }
    default:
      return;
  }
}

}  // namespace simfront
