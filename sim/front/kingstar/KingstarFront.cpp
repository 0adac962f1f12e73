#include "KingstarFront.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "KingstarFrontWire.h"
#include "Log.h"
#include "Net.h"

namespace simfront {

namespace kw = kingstarwire;

namespace ksfront {

std::string KsTextAt(const std::vector<uint8_t>& r, size_t at, size_t width) {
  if (at + width > r.size()) return {};
  const char* p = reinterpret_cast<const char*>(r.data() + at);
  return std::string(p, strnlen(p, width));
}
void KsPutAt(std::vector<uint8_t>& r, size_t at, size_t width, const std::string& text) {
  if (at + width > r.size()) return;
  std::memset(r.data() + at, 0, width);
  std::memcpy(r.data() + at, text.data(), std::min(text.size(), width - 1));
}
template <size_t N>
std::string KsText(const char (&f)[N]) {
  return std::string(f, strnlen(f, N));
}
template <size_t N>
void KsPut(char (&field)[N], const std::string& text) {
  size_t n = std::min(text.size(), N - 1);
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), n);
}
template <class T>
std::vector<uint8_t> Bytes(const T& r) {
  const auto* p = reinterpret_cast<const uint8_t*>(&r);
  return std::vector<uint8_t>(p, p + sizeof r);
}
template <class T>
T As(const std::vector<uint8_t>& b) {
  T r{};
  if (b.size() >= sizeof r) std::memcpy(&r, b.data(), sizeof r);
  return r;
}

constexpr int kErrNoInstrument = 16;

// The kit's contract codes against the exchange's: CZCE months of four
// digits (the year read from the listed contract's own expiry: SR401 of
// 2024 is SR2401, SR001 of 2030 SR3001), options dashed (cu2309C60000 is
// cu2309-C-60000, SR401C6000 SR2401-C-6000), spread legs likewise. Built
// once per listing; a kit code of no listed contract stays as it is, so
// the exchange refuses it (16).
class Codes {
 public:
  explicit Codes(const InstrumentCatalog& c) {
    for (const InstrumentSpec& s : c.instruments) {
      std::string ctp = KsText(s.record.InstrumentID);
      std::string ks = KitCode(c, s);
      toKit_[ctp] = ks;
      toCtp_[ks] = ctp;
    }
  }
  std::string ToKit(const std::string& ctp) const {
    auto it = toKit_.find(ctp);
    return it == toKit_.end() ? ctp : it->second;
  }
  // ok false: a code the kit writes differently names no listed contract.
  std::string ToCtp(const std::string& ks, bool* known) const {
    auto it = toCtp_.find(ks);
    if (known) *known = it != toCtp_.end();
    return it == toCtp_.end() ? ks : it->second;
  }

 private:
  static int ExpiryYear(const InstrumentSpec& s) {
    std::string d = KsText(s.record.ExpireDate);
    return d.size() >= 4 ? std::atoi(d.substr(0, 4).c_str()) : 0;
  }
  // "SR" "401" of a contract expiring in `year` or the year after: "SR2401".
  static std::string Widen(const std::string& letters, const std::string& digits, int year) {
    int d = digits[0] - '0';
    int y = year;
    while (y % 10 != d) ++y;
    char b[8];
    std::snprintf(b, sizeof b, "%02d", y % 100);
    return letters + b + digits.substr(1);
  }
  static std::string CzceLeg(const InstrumentCatalog& c, const std::string& id, int fallbackYear) {
    static const std::regex fut("^([A-Za-z]+)([0-9]{3})$");
    std::smatch m;
    if (!std::regex_match(id, m, fut)) return id;
    const InstrumentSpec* leg = c.Find(id);
    return Widen(m[1], m[2], leg ? ExpiryYear(*leg) : fallbackYear);
  }
  static std::string KitCode(const InstrumentCatalog& c, const InstrumentSpec& s) {
    std::string id = KsText(s.record.InstrumentID);
    std::string exchange = KsText(s.record.ExchangeID);
    int year = ExpiryYear(s);
    std::smatch m;
    if (size_t blank = id.find(' '); blank != std::string::npos) {
      if (exchange != "CZCE") return id;
      std::string legs[2];
      if (!SpreadLegIds(id, legs)) return id;
      return id.substr(0, blank) + " " + CzceLeg(c, legs[0], year) + "&" + CzceLeg(c, legs[1], year);
    }
    static const std::regex czceOption("^([A-Za-z]+)([0-9]{3})([CP])([0-9.]+)$");
    static const std::regex undashedOption("^([A-Za-z]+[0-9]{4})([CP])([0-9.]+)$");
    if (exchange == "CZCE") {
      if (std::regex_match(id, m, czceOption)) return Widen(m[1], m[2], year) + "-" + m[3].str() + "-" + m[4].str();
      return CzceLeg(c, id, year);
    }
    if (std::regex_match(id, m, undashedOption)) return m[1].str() + "-" + m[2].str() + "-" + m[3].str();
    return id;
  }

  std::map<std::string, std::string> toKit_, toCtp_;
};

// Fields of the records that carry a contract code.
const char* const kCodeFields[] = {"InstrumentID", "CombInstrumentID", "UnderlyingInstrID", "ExchangeInstID"};

std::string Clock(const SimClock& clock) {
  int t = clock.Local().hhmmss;
  char b[16];
  std::snprintf(b, sizeof b, "%02d:%02d:%02d", t / 10000, t / 100 % 100, t % 100);
  return b;
}

}  // namespace ksfront

using namespace ksfront;

struct KingstarFront::State {
  explicit State(const SimClock& c) : clock(c) {}
  const SimClock& clock;
  std::mutex lock;  // guards everything below
  std::map<std::string, std::string> exchangeTimes;  // exchange -> the login answer's text
  std::map<std::string, std::pair<int, std::string>> loginCodes;  // user or "*" -> number, text
  std::set<std::string> hugeMortgage;
  std::map<std::string, std::string> fields;  // "user^ReqName" -> the last such request's fields
  std::string notice;                         // [Kingstar] Notice
  std::shared_ptr<const InstrumentCatalog> catalog;
  std::shared_ptr<const Codes> codes;
  // Working abandons of exercise (volume 0 on DCE and GFEX, or action '2')
  // by investor, by ExecOrderSysID, in the order they came.
  std::map<std::string, std::vector<CThostFtdcExecOrderField>> abandons;

  std::shared_ptr<const Codes> CodesNow() {
    std::lock_guard<std::mutex> g(lock);
    return codes;
  }
  void SetListing(std::shared_ptr<const InstrumentCatalog> c) {
    std::lock_guard<std::mutex> g(lock);
    if (c == catalog || c == nullptr) return;
    catalog = c;
    codes = std::make_shared<Codes>(*c);
  }
};

namespace ksfront {

// Writes Kingstar frames to one connection; the exchange calls it under
// its lock from any thread, so it never calls back into the exchange.
class KingstarSink final : public SessionSink {
 public:
  KingstarSink(int fd, std::shared_ptr<KingstarFront::State> state) : fd_(fd), state_(std::move(state)) {
    timeval tv{5, 0};  // a peer that stops reading cannot hold the exchange for long
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  }

  void SetUser(const std::string& user) {
    std::lock_guard<std::mutex> g(lock_);
    user_ = user;
  }
  // The extension's position details answer requestId; the combination
  // details asked first under legsId give the combinations' legs.
  void ExpectVoc(int32_t requestId, int32_t legsId) {
    std::lock_guard<std::mutex> g(lock_);
    voc_.insert(requestId);
    legsFor_[legsId] = requestId;
  }
  // The statement's pieces carry the day asked (six digits: a month's).
  void ExpectStatement(int32_t requestId, const std::string& day) {
    std::lock_guard<std::mutex> g(lock_);
    statements_[requestId] = day;
  }
  // A self-close request: a refusal of it is also returned with its record.
  void ExpectSelfClose(int32_t requestId, const std::vector<uint8_t>& record) {
    std::lock_guard<std::mutex> g(lock_);
    selfCloses_[requestId] = record;
  }
  void ExpectCfmmc(int32_t requestId) {
    std::lock_guard<std::mutex> g(lock_);
    cfmmc_.push_back(requestId);
  }
  void SetTradingDay(const std::string& day) {
    std::lock_guard<std::mutex> g(lock_);
    tradingDay_ = day;
  }

  bool Send(sim::Msg msg, int32_t requestId, bool isLast, const CThostFtdcRspInfoField* rsp, const void* record,
            uint32_t recordSize, bool) override {
    if (closed_.load()) return false;
    std::lock_guard<std::mutex> g(lock_);
    return Translate(msg, requestId, isLast, rsp, record, recordSize);
  }

  bool Write(const kw::KFrame& f) {
    std::vector<uint8_t> bytes = kw::Write(f);
    std::lock_guard<std::mutex> g(writeLock_);
    if (closed_.load()) return false;
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t w = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (w <= 0) {
        Close();
        return false;
      }
      done += static_cast<size_t>(w);
    }
    return true;
  }
  void Flush() override {}
  void Close() override {
    if (!closed_.exchange(true)) ::shutdown(fd_, SHUT_RDWR);
  }
  bool IsClosed() const override { return closed_.load(); }
  // After this no frame is written (the descriptor may then be closed while
  // another thread still holds the sink).
  void Seal() {
    Close();
    std::lock_guard<std::mutex> g(writeLock_);
  }

  static kw::KFrame Answer(uint16_t number, int32_t requestId, bool last, int error, const std::string& text) {
    kw::KFrame f;
    f.message = number;
    f.requestId = requestId;
    f.flags = last ? kw::kLast : 0;
    f.hasInfo = true;
    f.errorId = error;
    f.errorMsg = text;
    return f;
  }

 private:
  // The exchange's record into the kit's: contract codes and currency.
  void ToKit(uint16_t number, std::vector<uint8_t>& r, const Codes* codes) {
    if (codes)
      for (const char* name : kCodeFields)
        for (auto [at, width] : kw::TextFieldsNamed(number, name)) {
          std::string id = KsTextAt(r, at, width);
          if (!id.empty()) KsPutAt(r, at, width, codes->ToKit(id));
        }
    for (auto [at, width] : kw::TextFieldsNamed(number, "CurrencyID"))
      if (KsTextAt(r, at, width) == "CNY") KsPutAt(r, at, width, "RMB");
  }

  bool Emit(uint16_t number, int32_t requestId, bool last, const CThostFtdcRspInfoField* rsp,
            std::vector<uint8_t> record) {
    kw::KFrame f;
    f.message = number;
    f.requestId = requestId;
    f.flags = last ? kw::kLast : 0;
    if (rsp) {
      f.hasInfo = true;
      f.errorId = rsp->ErrorID;
      f.errorMsg = KsText(rsp->ErrorMsg);
    }
    if (!record.empty()) {
      f.hasRecord = true;
      ToKit(number, record, state_->CodesNow().get());
      f.record = std::move(record);
    }
    bool ok = Write(f);
    if (!f.record.empty()) explicit_bzero(f.record.data(), f.record.size());
    return ok;
  }

  bool Translate(sim::Msg msg, int32_t requestId, bool isLast, const CThostFtdcRspInfoField* rsp, const void* record,
                 uint32_t recordSize) {
    const std::string name = sim::MsgName(msg);
    std::vector<uint8_t> r;
    if (record) r.assign(static_cast<const uint8_t*>(record), static_cast<const uint8_t*>(record) + recordSize);
    if (msg == sim::Msg::FailRequests) {
      kw::KFrame f;
      f.message = kw::kFailRequests;
      int32_t count = r.size() >= 4 ? As<int32_t>(r) : 0;
      f.raw.emplace_back(kw::kTagCount, std::string(reinterpret_cast<const char*>(&count), 4));
      return Write(f);
    }
    if (msg == sim::Msg::OnRspError) {
      kw::KFrame f = Answer(kw::kRspError, requestId, isLast, rsp ? rsp->ErrorID : 0, rsp ? KsText(rsp->ErrorMsg) : "");
      return Write(f);
    }
    if (msg == sim::Msg::OnRspQueryCFMMCTradingAccountToken) {
      // The key comes with the token push that follows; a refusal at once.
      if (rsp && rsp->ErrorID != 0 && !cfmmc_.empty()) {
        int32_t id = cfmmc_.front();
        cfmmc_.erase(cfmmc_.begin());
        return Emit(kw::NumberOf("OnRspQryCFMMCTradingAccountKey"), id, true, rsp, {});
      }
      return true;
    }
    if (msg == sim::Msg::OnRtnCFMMCTradingAccountToken) {
      if (cfmmc_.empty() || r.size() < sizeof(CThostFtdcCFMMCTradingAccountTokenField)) return true;
      int32_t id = cfmmc_.front();
      cfmmc_.erase(cfmmc_.begin());
      auto t = As<CThostFtdcCFMMCTradingAccountTokenField>(r);
      kw::CfmmcKey k{};
      KsPut(k.BrokerID, KsText(t.BrokerID));
      KsPut(k.ParticipantID, KsText(t.ParticipantID));
      KsPut(k.AccountID, KsText(t.AccountID));
      k.KeyID = t.KeyID;
      KsPut(k.CurrentKey, KsText(t.Token));
      CThostFtdcRspInfoField ok{};
      return Emit(kw::NumberOf("OnRspQryCFMMCTradingAccountKey"), id, true, &ok, Bytes(k));
    }
    if (msg == sim::Msg::OnRspQryInvestorPositionDetail && voc_.count(requestId))
      return PositionDetail(requestId, isLast, rsp, r);
    if (msg == sim::Msg::OnRspQryInvestorPositionCombineDetail) {
      auto legs = legsFor_.find(requestId);
      if (legs != legsFor_.end()) {
        if (!r.empty()) vocLegs_[legs->second].push_back(As<CThostFtdcInvestorPositionCombineDetailField>(r));
        if (isLast) legsFor_.erase(legs);
        return true;
      }
      if (!r.empty()) {
        // The kit numbers the legs 1 and 2.
        auto c = As<CThostFtdcInvestorPositionCombineDetailField>(r);
        c.LegID += 1;
        std::memcpy(r.data(), &c, sizeof c);
      }
    }
    uint16_t number = kw::NumberOf(name);
    if (number == 0) return true;  // nothing the kit has (market data)
    if (!r.empty() && r.size() != kw::RecordSizeOf(number)) {
      if (unfit_.insert(name).second) Log("Kingstar: " + name + " of " + std::to_string(r.size()) + " bytes not sent");
      return true;
    }
    CThostFtdcRspInfoField info = rsp ? *rsp : CThostFtdcRspInfoField{};
    switch (msg) {
      case sim::Msg::OnRspUserLogin:
        if (!r.empty()) Login(r, rsp ? &info : nullptr);
        return Emit(number, requestId, isLast, rsp ? &info : nullptr, std::move(r));
      case sim::Msg::OnRspOrderInsert:
        if (rsp && rsp->ErrorID != 0 && !r.empty())
          refusals_[KsText(As<CThostFtdcInputOrderField>(r).OrderRef)] =
              std::to_string(rsp->ErrorID) + ":" + KsText(rsp->ErrorMsg);
        break;
      case sim::Msg::OnRtnCombAction:
        if (!r.empty()) {
          // Taken ('a'), then done ('b').
          auto c = As<CThostFtdcCombActionField>(r);
          if (c.ActionStatus == 'b') {
            c.ActionStatus = 'a';
            if (!Emit(number, requestId, isLast, nullptr, Bytes(c))) return false;
          }
        }
        break;
      case sim::Msg::OnRtnTrade:
        if (!r.empty()) {
          // A fill of a combination order's leg is a combination trade.
          auto t = As<CThostFtdcTradeField>(r);
          auto it = orderContracts_.find(KsText(t.ExchangeID) + "^" + KsText(t.OrderSysID));
          if (it != orderContracts_.end() && it->second != KsText(t.InstrumentID)) {
            t.TradeType = '4';
            std::memcpy(r.data(), &t, sizeof t);
          }
        }
        break;
      case sim::Msg::OnRtnOrder:
        if (!r.empty()) {
          auto o = As<CThostFtdcOrderField>(r);
          if (o.OrderSysID[0])
            orderContracts_[KsText(o.ExchangeID) + "^" + KsText(o.OrderSysID)] = KsText(o.InstrumentID);
          auto it = refusals_.find(KsText(o.OrderRef));
          if (o.OrderSubmitStatus == '4' && it != refusals_.end()) {
            KsPut(o.StatusMsg, it->second);
            refusals_.erase(it);
            std::memcpy(r.data(), &o, sizeof o);
          }
        }
        break;
      case sim::Msg::OnRtnExecOrder:
        if (!r.empty()) KeepAbandon(As<CThostFtdcExecOrderField>(r));
        break;
      case sim::Msg::OnRspQryTradingAccount:
        if (!r.empty()) {
          std::lock_guard<std::mutex> g(state_->lock);
          if (state_->hugeMortgage.count(user_)) {
            auto a = As<CThostFtdcTradingAccountField>(r);
            a.FundMortgageAvailable = std::numeric_limits<double>::max();  // 1.8e308, no real amount
            std::memcpy(r.data(), &a, sizeof a);
          }
        }
        break;
      case sim::Msg::OnRspQryInstrumentMarginRate:
        if (!r.empty()) {
          // One record a hedge: speculation, arbitrage, hedging; the third last.
          auto m = As<CThostFtdcInstrumentMarginRateField>(r);
          for (char hedge : {'1', '2', '3'}) {
            m.HedgeFlag = hedge;
            if (!Emit(number, requestId, isLast && hedge == '3', rsp ? &info : nullptr, Bytes(m))) return false;
          }
          return true;
        }
        break;
      case sim::Msg::OnRspQryInstrumentCommissionRate:
        if (!r.empty()) {
          // One record of the product ("m"), whatever contract was asked.
          auto c = As<CThostFtdcInstrumentCommissionRateField>(r);
          std::string id = KsText(c.InstrumentID);
          std::lock_guard<std::mutex> g(state_->lock);
          if (state_->catalog)
            if (const InstrumentSpec* s = state_->catalog->Find(id)) KsPut(c.InstrumentID, KsText(s->record.ProductID));
          std::memcpy(r.data(), &c, sizeof c);
        }
        break;
      case sim::Msg::OnRtnFromBankToFutureByFuture:
      case sim::Msg::OnRtnFromFutureToBankByFuture:
        if (!r.empty()) {
          // The kit's notice of a transfer done says so ('0', normal).
          auto x = As<CThostFtdcRspTransferField>(r);
          if (x.TransferStatus == 0) x.TransferStatus = '0';
          std::memcpy(r.data(), &x, sizeof x);
        }
        break;
      case sim::Msg::OnRtnRepealFromBankToFutureByBank:
      case sim::Msg::OnRtnRepealFromFutureToBankByBank:
        if (!r.empty()) {
          auto x = As<CThostFtdcRspRepealField>(r);
          x.TransferStatus = '1';  // repealed
          std::memcpy(r.data(), &x, sizeof x);
        }
        break;
      case sim::Msg::OnRspQryNotice:
        return Notice(number, requestId, isLast, rsp);
      case sim::Msg::OnRspOptionSelfCloseInsert: {
        auto request = selfCloses_.find(requestId);
        if (request == selfCloses_.end()) break;
        std::vector<uint8_t> rec = std::move(request->second);
        selfCloses_.erase(request);
        if (!rsp || rsp->ErrorID == 0 || rec.size() != sizeof(CThostFtdcInputOptionSelfCloseField)) break;
        // The refusal's answer and its return, both with the request.
        auto in = As<CThostFtdcInputOptionSelfCloseField>(rec);
        in.RequestID = requestId;
        if (!Emit(number, requestId, isLast, &info, Bytes(in))) return false;
        return Emit(kw::NumberOf("OnErrRtnOptionSelfCloseInsert"), 0, true, &info, Bytes(in));
      }
      case sim::Msg::OnRspQrySettlementInfo: {
        auto day = statements_.find(requestId);
        if (day != statements_.end()) {
          if (!r.empty() && !day->second.empty()) {
            auto p = As<CThostFtdcSettlementInfoField>(r);
            KsPut(p.TradingDay, day->second);
            std::memcpy(r.data(), &p, sizeof p);
          }
          if (isLast) statements_.erase(day);
        }
        break;
      }
      default:
        break;
    }
    return Emit(number, requestId, isLast, rsp ? &info : nullptr, std::move(r));
  }

  // The login answer as the kit gives it: each exchange's time (a set text,
  // else the clock), a set login number with its text.
  void Login(std::vector<uint8_t>& r, CThostFtdcRspInfoField* info) {
    auto l = As<CThostFtdcRspUserLoginField>(r);
    std::lock_guard<std::mutex> g(state_->lock);
    std::string now = Clock(state_->clock);
    auto time = [&](const char* exchange) {
      auto it = state_->exchangeTimes.find(exchange);
      return it == state_->exchangeTimes.end() ? now : it->second;
    };
    KsPut(l.SHFETime, time("SHFE"));
    KsPut(l.DCETime, time("DCE"));
    KsPut(l.CZCETime, time("CZCE"));
    KsPut(l.FFEXTime, time("FFEX"));
    KsPut(l.INETime, time("INE"));
    KsPut(l.GFEXTime, time("GFEX"));
    tradingDay_ = KsText(l.TradingDay);
    std::memcpy(r.data(), &l, sizeof l);
    if (info == nullptr || info->ErrorID != 0) return;
    for (const std::string& key : {std::string("*"), user_}) {
      auto it = state_->loginCodes.find(key);
      if (it == state_->loginCodes.end()) continue;
      info->ErrorID = it->second.first;
      KsPut(info->ErrorMsg, it->second.second);
    }
  }

  // The position details of the earlier days through the extension; none:
  // one last answer without a record.
  bool PositionDetail(int32_t requestId, bool isLast, const CThostFtdcRspInfoField* rsp, std::vector<uint8_t>& r) {
    if (!r.empty()) {
      auto d = As<CThostFtdcInvestorPositionDetailField>(r);
      std::string open = KsText(d.OpenDate);
      if (!open.empty() && (tradingDay_.empty() || open < tradingDay_)) vocRows_[requestId].push_back(r);
    }
    if (!isLast) return true;
    voc_.erase(requestId);
    std::vector<std::vector<uint8_t>> rows = std::move(vocRows_[requestId]);
    vocRows_.erase(requestId);
    // Each combination's legs, as details of trade type '4' with the
    // combination detail's OpenDate and TradeID.
    for (const CThostFtdcInvestorPositionCombineDetailField& c : vocLegs_[requestId]) {
      CThostFtdcInvestorPositionDetailField d{};
      KsPut(d.InstrumentID, KsText(c.InstrumentID));
      KsPut(d.BrokerID, KsText(c.BrokerID));
      KsPut(d.InvestorID, KsText(c.InvestorID));
      d.HedgeFlag = c.HedgeFlag;
      d.Direction = c.Direction;
      KsPut(d.OpenDate, KsText(c.OpenDate));
      KsPut(d.TradeID, KsText(c.TradeID));
      d.Volume = c.TotalAmt;
      KsPut(d.TradingDay, KsText(c.TradingDay));
      d.SettlementID = c.SettlementID;
      d.TradeType = '4';
      KsPut(d.CombInstrumentID, KsText(c.CombInstrumentID));
      KsPut(d.ExchangeID, KsText(c.ExchangeID));
      d.Margin = c.Margin;
      d.ExchMargin = c.ExchMargin;
      d.MarginRateByMoney = c.MarginRateByMoney;
      d.MarginRateByVolume = c.MarginRateByVolume;
      rows.push_back(Bytes(d));
    }
    vocLegs_.erase(requestId);
    uint16_t number = kw::NumberOf("VocRspPositionDetail");
    CThostFtdcRspInfoField info = rsp ? *rsp : CThostFtdcRspInfoField{};
    if (rows.empty()) return Emit(number, requestId, true, rsp ? &info : nullptr, {});
    for (size_t i = 0; i < rows.size(); ++i)
      if (!Emit(number, requestId, i + 1 == rows.size(), &info, rows[i])) return false;
    return true;
  }

  bool Notice(uint16_t number, int32_t requestId, bool isLast, const CThostFtdcRspInfoField* rsp) {
    if (!isLast) return true;
    std::string text;
    {
      std::lock_guard<std::mutex> g(state_->lock);
      text = state_->notice;
    }
    CThostFtdcRspInfoField info = rsp ? *rsp : CThostFtdcRspInfoField{};
    if (text.empty() || (rsp && rsp->ErrorID != 0)) return Emit(number, requestId, true, rsp ? &info : nullptr, {});
    // Pieces of at most 500 bytes, never splitting a GBK character; the
    // sequence label counts them.
    size_t at = 0;
    int piece = 0;
    while (at < text.size()) {
      size_t n = std::min<size_t>(500, text.size() - at);
      if (at + n < text.size()) {
        size_t lead = 0;  // high bytes before the cut: an odd count would cut a character
        for (size_t i = at; i < at + n;) {
          if (static_cast<uint8_t>(text[i]) >= 0x81 && i + 1 < at + n) {
            i += 2;
          } else if (static_cast<uint8_t>(text[i]) >= 0x81) {
            lead = 1;
            ++i;
          } else {
            ++i;
          }
        }
        n -= lead;
      }
      CThostFtdcNoticeField f{};
      KsPut(f.BrokerID, "");
      std::memcpy(f.Content, text.data() + at, n);
      f.SequenceLabel[0] = static_cast<char>('1' + piece % 9);
      at += n;
      ++piece;
      if (!Emit(number, requestId, at >= text.size(), &info, Bytes(f))) return false;
    }
    return true;
  }

  void KeepAbandon(const CThostFtdcExecOrderField& e) {
    bool abandon = e.ActionType == '2' || e.Volume == 0;
    if (!abandon) return;
    std::lock_guard<std::mutex> g(state_->lock);
    auto& list = state_->abandons[KsText(e.InvestorID)];
    std::string sys = KsText(e.ExecOrderSysID);
    for (auto it = list.begin(); it != list.end(); ++it)
      if (KsText(it->ExecOrderSysID) == sys) {
        list.erase(it);
        break;
      }
    bool working = e.ExecResult == 'n' && KsText(e.CancelTime).empty() && e.OrderSubmitStatus != '4';
    if (working) list.push_back(e);
  }

  const int fd_;
  std::shared_ptr<KingstarFront::State> state_;
  std::mutex lock_;  // guards what follows: the translation of one frame at a time
  std::string user_;
  std::string tradingDay_;
  std::set<int32_t> voc_;
  std::map<int32_t, std::vector<std::vector<uint8_t>>> vocRows_;
  std::map<int32_t, int32_t> legsFor_;  // combination-detail request -> its position-detail request
  std::map<int32_t, std::vector<CThostFtdcInvestorPositionCombineDetailField>> vocLegs_;
  std::vector<int32_t> cfmmc_;
  std::map<int32_t, std::string> statements_;  // request -> the day asked
  std::map<int32_t, std::vector<uint8_t>> selfCloses_;  // request -> its record (the exchange's form)
  std::map<std::string, std::string> refusals_;  // OrderRef -> "<error>:<text>"
  std::map<std::string, std::string> orderContracts_;  // "exchange^OrderSysID" -> the order's contract
  std::set<std::string> unfit_;
  std::mutex writeLock_;
  std::atomic<bool> closed_{false};
};

}  // namespace ksfront

KingstarFront::KingstarFront(Exchange& exchange, const SimSettings& settings)
    : exchange_(exchange), frontId_(settings.kingstarFrontId), state_(std::make_shared<State>(exchange.Clock())) {
  state_->notice = settings.kingstarNotice;
}

KingstarFront::~KingstarFront() { Stop(); }

bool KingstarFront::Start(const std::string& host, int port, int* bound, std::string* error) {
  *bound = 0;
  if (port < 0) return true;
  // The front serves this machine only.
  std::string bindTo = host == "::1" ? host : "127.0.0.1";
  if (host != bindTo && host != "localhost") Log("Kingstar front: host " + host + " not taken, bound to 127.0.0.1");
  listener_ = sim::ListenTcp(bindTo, port, &port_, error);
  if (listener_ < 0) return false;
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
  if (wakeFd_ < 0) {
    *error = "no eventfd";
    ::close(listener_);
    listener_ = -1;
    return false;
  }
  *bound = port_;
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void KingstarFront::Stop() {
  if (stopping_.exchange(true)) return;
  uint64_t one = 1;
  if (wakeFd_ >= 0) (void)!::write(wakeFd_, &one, sizeof one);
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard<std::mutex> g(workersLock_);
    for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
  }
  for (std::thread& t : workers_) t.join();
  if (listener_ >= 0) ::close(listener_);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void KingstarFront::AcceptLoop() {
  while (!stopping_.load()) {
    pollfd p[2] = {{listener_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    if (::poll(p, 2, -1) <= 0) continue;
    if (p[1].revents) break;
    if (!(p[0].revents & POLLIN)) continue;
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // A return and its fill go out as separate small frames: not held back
    // for the peer's acknowledgement of the first.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard<std::mutex> g(workersLock_);
    open_.push_back(fd);
    workers_.emplace_back([this, fd] { Serve(fd); });
  }
}

std::string KingstarFront::Control(const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  std::lock_guard<std::mutex> g(state_->lock);
  if (verb == "kingstar-exchange-time") {
    std::string exchange, text;
    if (!(in >> exchange >> text)) return "ERR kingstar-exchange-time <EXCH> <text|clock>";
    if (text == "clock") state_->exchangeTimes.erase(exchange);
    else state_->exchangeTimes[exchange] = text;
    return "OK";
  }
  if (verb == "kingstar-login-code") {
    std::string user, text;
    int error = 0;
    if (!(in >> user >> error)) return "ERR kingstar-login-code <user|*> <error> <text>";
    std::getline(in >> std::ws, text);
    if (error == 0) state_->loginCodes.erase(user);
    else state_->loginCodes[user] = {error, text};
    return "OK";
  }
  if (verb == "kingstar-huge-mortgage") {
    std::string user;
    if (!(in >> user)) return "ERR kingstar-huge-mortgage <user>";
    state_->hugeMortgage.insert(user);
    return "OK";
  }
  if (verb == "kingstar-fields") {
    std::string user, request;
    if (!(in >> user >> request)) return "ERR kingstar-fields <user> <ReqName>";
    auto it = state_->fields.find(user + "^" + request);
    return it == state_->fields.end() ? "NONE" : "OK " + it->second;
  }
  if (verb == "clear") {
    state_->exchangeTimes.clear();
    state_->loginCodes.clear();
    state_->hugeMortgage.clear();
    return "";
  }
  return "";
}

void KingstarFront::Serve(int fd) {
  auto sink = std::make_shared<KingstarSink>(fd, state_);
  std::shared_ptr<Session> session;
  kw::Reader reader;
  bool greeted = false, nameServer = false;
  const std::string peer = "Kingstar peer";
  uint8_t buf[16384];
  auto userOf = [&]() { return session ? session->userId : std::string(); };
  while (!stopping_.load() && !sink->IsClosed()) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    reader.Add(buf, static_cast<size_t>(n));
    kw::KFrame f;
    while (!sink->IsClosed() && reader.Next(&f)) {
      if (!greeted) {
        std::string magic, kind;
        int privateResume = 0, publicResume = 0;
        for (const auto& [tag, bytes] : f.raw) {
          if (tag == kw::kTagMagic) magic = bytes;
          if (tag == kw::kTagKind) kind = bytes;
          if (tag == kw::kTagPrivateResume && bytes.size() == 1) privateResume = bytes[0] - '0';
          if (tag == kw::kTagPublicResume && bytes.size() == 1) publicResume = bytes[0] - '0';
        }
        if (f.message != kw::kHello || magic != "KSKIT1" || (kind != "1" && kind != "2")) {
          Log(peer + " dropped: no Kingstar greeting");
          sink->Close();
          break;
        }
        greeted = true;
        nameServer = kind == "2";
        if (!nameServer) {
          sim::HelloRecord hello{};
          hello.kind = static_cast<uint8_t>(sim::SessionKind::FuturesTrader);
          hello.privateResume = static_cast<uint8_t>(privateResume);
          hello.publicResume = static_cast<uint8_t>(publicResume);
          state_->SetListing(exchange_.Listed());
          session = exchange_.AddSession(sink, hello, peer, frontId_, true);
          Log("Kingstar session " + std::to_string(session->sessionId));
          // The fault "no front-connected in time" holds the greeting back.
          auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(exchange_.NoConnectMs());
          while (std::chrono::steady_clock::now() < until && !stopping_.load() && !sink->IsClosed())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          kw::KFrame ready;
          ready.message = kw::kFrontReady;
          sink->Write(ready);
        }
        continue;
      }
      if (nameServer) {
        if (f.message != kw::kNsQuery) {
          sink->Close();
          break;
        }
        kw::KFrame a;
        a.message = kw::kNsAnswer;
        a.raw.emplace_back(kw::kTagAddress, "tcp://127.0.0.1:" + std::to_string(port_));
        sink->Write(a);
        sink->Close();
        break;
      }
      if (int delay = exchange_.DelayMs(); delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      state_->SetListing(exchange_.Listed());
      std::string name = kw::NameOf(f.message);
      if (name.rfind("Req", 0) != 0 && name != "SubmitUserSystemInfo" && name != "VocQryPositionDetail" &&
          name != "OptionCancel") {
        Log(peer + " dropped: " + name + " is not a request");
        sink->Close();
        break;
      }
      std::string user = userOf();
      if ((name == "ReqAuthenticate" || name == "ReqUserLogin") && f.hasRecord) {
        user = name == "ReqAuthenticate" ? KsText(As<CThostFtdcReqAuthenticateField>(f.record).UserID)
                                         : KsText(As<CThostFtdcReqUserLoginField>(f.record).UserID);
        sink->SetUser(user);
      }
      {
        std::string shown = kw::Show(f);
        std::lock_guard<std::mutex> g(state_->lock);
        if (!user.empty()) state_->fields[user + "^" + name] = shown;
      }
      // A set rsp-error answers the request's OnRspError, once.
      int rspError = user.empty() ? 0 : exchange_.TakeRspError(user, name);
      if (rspError != 0) {
        sink->Write(KingstarSink::Answer(kw::kRspError, f.requestId, true, rspError, "CTP:rsp-error"));
        if (!f.record.empty()) explicit_bzero(f.record.data(), f.record.size());
        continue;
      }
      // The kit's codes and currency into the exchange's.
      std::shared_ptr<const Codes> codes = state_->CodesNow();
      if (f.hasRecord) {
        for (const char* field : kCodeFields)
          for (auto [at, width] : kw::TextFieldsNamed(f.message, field)) {
            std::string id = KsTextAt(f.record, at, width);
            if (!id.empty() && codes) KsPutAt(f.record, at, width, codes->ToCtp(id, nullptr));
          }
        for (auto [at, width] : kw::TextFieldsNamed(f.message, "CurrencyID"))
          if (KsTextAt(f.record, at, width) == "RMB") KsPutAt(f.record, at, width, "CNY");
      }
      sim::Msg msg = sim::Msg::End;
      std::vector<uint8_t> ctp = f.record;
      if (name == "VocQryPositionDetail") {
        msg = sim::Msg::ReqQryInvestorPositionDetail;
        // The combinations first, under a request id of the front's own.
        int32_t legsId = -1 - (f.requestId & 0x3FFFFFFF);
        sink->ExpectVoc(f.requestId, legsId);
        auto q = As<CThostFtdcQryInvestorPositionDetailField>(f.record);
        CThostFtdcQryInvestorPositionCombineDetailField c{};
        KsPut(c.BrokerID, KsText(q.BrokerID));
        KsPut(c.InvestorID, KsText(q.InvestorID));
        std::vector<uint8_t> cb = Bytes(c);
        sim::Frame cf{};
        cf.msg = sim::Msg::ReqQryInvestorPositionCombineDetail;
        cf.requestId = legsId;
        cf.isLast = true;
        cf.record = cb.data();
        cf.recordSize = static_cast<uint32_t>(cb.size());
        exchange_.Handle(*session, cf);
      } else if (name == "ReqQryCFMMCTradingAccountKey") {
        auto q = As<kw::CfmmcKeyQuery>(f.record);
        CThostFtdcQueryCFMMCTradingAccountTokenField t{};
        KsPut(t.BrokerID, KsText(q.BrokerID));
        KsPut(t.InvestorID, KsText(q.InvestorID));
        ctp = Bytes(t);
        msg = sim::Msg::ReqQueryCFMMCTradingAccountToken;
        sink->ExpectCfmmc(f.requestId);
      } else if (name == "OptionCancel") {
        // The investor's latest working abandon: answered, then cancelled.
        CThostFtdcExecOrderField latest{};
        bool found = false;
        {
          std::lock_guard<std::mutex> g(state_->lock);
          auto& list = state_->abandons[user];
          if (!list.empty()) {
            latest = list.back();
            found = true;
          }
        }
        kw::OptionCancelResult result{found ? 0 : 1};
        kw::KFrame a = KingstarSink::Answer(kw::NumberOf("OptionRspCancel"), f.requestId, true, 0, "");
        a.hasRecord = true;
        a.record = Bytes(result);
        sink->Write(a);
        if (!found) continue;
        CThostFtdcInputExecOrderActionField x{};
        KsPut(x.BrokerID, KsText(latest.BrokerID));
        KsPut(x.InvestorID, KsText(latest.InvestorID));
        KsPut(x.ExchangeID, KsText(latest.ExchangeID));
        KsPut(x.ExecOrderSysID, KsText(latest.ExecOrderSysID));
        KsPut(x.ExecOrderRef, KsText(latest.ExecOrderRef));
        x.FrontID = latest.FrontID;
        x.SessionID = latest.SessionID;
        x.ActionFlag = '0';
        KsPut(x.UserID, user);
        KsPut(x.InstrumentID, KsText(latest.InstrumentID));
        ctp = Bytes(x);
        msg = sim::Msg::ReqExecOrderAction;
      } else if (name == "ReqQrySettlementInfo" && f.hasRecord) {
        // A statement of a day (eight digits) or a month (six); none: today's.
        std::string day = KsText(As<CThostFtdcQrySettlementInfoField>(f.record).TradingDay);
        if (!day.empty() &&
            ((day.size() != 6 && day.size() != 8) || day.find_first_not_of("0123456789") != std::string::npos)) {
          sink->Write(KingstarSink::Answer(kw::NumberOf("OnRspQrySettlementInfo"), f.requestId, true, 15,
                                           "CTP:\xb2\xe9\xd1\xaf\xc8\xd5\xc6\xda\xb4\xed\xce\xf3"));  // 查询日期错误
          continue;
        }
        sink->ExpectStatement(f.requestId, day);
      } else if (name == "ReqOptionSelfCloseInsert" && f.hasRecord) {
        // A self-close names a listed option; a refusal is answered and
        // returned with the request's id.
        auto in = As<CThostFtdcInputOptionSelfCloseField>(f.record);
        std::shared_ptr<const InstrumentCatalog> listed = exchange_.Listed();
        const InstrumentSpec* spec = listed ? listed->Find(KsText(in.InstrumentID)) : nullptr;
        int error = spec == nullptr ? kErrNoInstrument : !spec->isOption() ? 15 : 0;
        if (error != 0) {
          std::string text = error == kErrNoInstrument ? "CTP:\xd5\xd2\xb2\xbb\xb5\xbd\xba\xcf\xd4\xbc"  // 找不到合约
                                                       : "CTP:\xb1\xa8\xb5\xa5\xd7\xd6\xb6\xce\xd3\xd0\xce\xf3";  // 报单字段有误
          in.RequestID = f.requestId;
          std::vector<uint8_t> rec = Bytes(in);
          if (codes)
            for (auto [at, width] : kw::TextFieldsNamed(kw::NumberOf("OnRspOptionSelfCloseInsert"), "InstrumentID"))
              KsPutAt(rec, at, width, codes->ToKit(KsTextAt(rec, at, width)));
          for (const char* answer : {"OnRspOptionSelfCloseInsert", "OnErrRtnOptionSelfCloseInsert"}) {
            bool rspAnswer = std::string(answer).rfind("OnRsp", 0) == 0;
            kw::KFrame a = KingstarSink::Answer(kw::NumberOf(answer), rspAnswer ? f.requestId : 0, true, error, text);
            a.hasRecord = true;
            a.record = rec;
            sink->Write(a);
          }
          continue;
        }
        sink->ExpectSelfClose(f.requestId, f.record);
      } else if (name == "ReqForQuoteInsert" && f.hasRecord) {
        // A request for quote names an option; on a future it is refused.
        auto q = As<CThostFtdcInputForQuoteField>(f.record);
        std::shared_ptr<const InstrumentCatalog> listed = exchange_.Listed();
        const InstrumentSpec* spec = listed ? listed->Find(KsText(q.InstrumentID)) : nullptr;
        if (spec && !spec->isOption()) {
          CThostFtdcInputForQuoteField back = q;
          std::vector<uint8_t> rec = Bytes(back);
          for (const char* answer : {"OnRspForQuoteInsert", "OnErrRtnForQuoteInsert"}) {
            kw::KFrame a = KingstarSink::Answer(kw::NumberOf(answer), std::string(answer).rfind("OnRsp", 0) == 0
                                                                              ? f.requestId
                                                                              : 0,
                                                true, 15, "CTP:\xb1\xa8\xb5\xa5\xd7\xd6\xb6\xce\xd3\xd0\xce\xf3");
            a.hasRecord = true;
            a.record = rec;
            if (codes)
              for (auto [at, width] : kw::TextFieldsNamed(a.message, "InstrumentID"))
                KsPutAt(a.record, at, width, codes->ToKit(KsTextAt(a.record, at, width)));
            sink->Write(a);
          }
          continue;
        }
      }
      if (msg == sim::Msg::End)
        for (uint16_t m = static_cast<uint16_t>(sim::Msg::CtpBase); m < static_cast<uint16_t>(sim::Msg::End); ++m)
          if (name == sim::MsgName(static_cast<sim::Msg>(m))) msg = static_cast<sim::Msg>(m);
      if (msg == sim::Msg::End || ctp.size() != sim::ExpectedRecordSize(msg) || !f.hasRecord) {
        std::string answer = "OnRsp" + name.substr(name.rfind("Req", 0) == 0 ? 3 : 0);
        uint16_t number = kw::NumberOf(answer);
        sink->Write(KingstarSink::Answer(number ? number : kw::kRspError, f.requestId, true, 90,
                                         "CTP:\xb2\xbb\xd6\xa7\xb3\xd6"));  // 不支持
        explicit_bzero(f.record.data(), f.record.size());
        explicit_bzero(ctp.data(), ctp.size());
        continue;
      }
      sim::Frame cf{};
      cf.msg = msg;
      cf.requestId = f.requestId;
      cf.isLast = true;
      cf.record = ctp.data();
      cf.recordSize = static_cast<uint32_t>(ctp.size());
      exchange_.Handle(*session, cf);
      explicit_bzero(f.record.data(), f.record.size());
      explicit_bzero(ctp.data(), ctp.size());
    }
    if (reader.Bad()) {
      Log(peer + " dropped: " + reader.Why());
      break;
    }
  }
  sink->Close();
  if (session) exchange_.RemoveSession(session->id);
  sink->Seal();
  std::lock_guard<std::mutex> g(workersLock_);
  open_.remove(fd);
  ::close(fd);
}

}  // namespace simfront
