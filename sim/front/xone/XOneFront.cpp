/*
 * Lets X-One trading clients talk to a CTP-style exchange. An accept loop gives each connection a
 * worker thread running Serve, which checks the greeting, reads frames, rebuilds requests as CTP
 * records and hands them to the exchange. Answers and pushes come back through the connection's
 * XOneSink, from any thread, and leave as X-One frames with UTF-8 texts and X-One's numbers.
 * Abandonments of automatic exercise are handled here and do not reach the exchange. The control
 * settings, the last shown requests and those abandonments live in one State under one lock,
 * shared by all connections. Start must fill the listeners before the accept loop runs, and Stop
 * ends the threads before it closes them.
 */
#include "XOneFront.h"

#include <fcntl.h>
#include <iconv.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "Log.h"
#include "Net.h"
#include "XOneFrontWire.h"
#include "FixedFields.h"

namespace simfront {

namespace xw = xonewire;

namespace {

// X-One's texts are UTF-8 (narrow literals here are GBK): "XOne:成功" and
// "XOne:无数据".
constexpr const char* kSuccess = "XOne:\xe6\x88\x90\xe5\x8a\x9f";
constexpr const char* kNoData = "XOne:\xe6\x97\xa0\xe6\x95\xb0\xe6\x8d\xae";

// Text of a fixed field of a byte record (at offset, width).
std::string TextAt(const std::vector<uint8_t>& r, size_t at, size_t width) {
  // strnlen bounds the read, so a field filled to its full width without a NUL still gives exactly
  // width bytes. The caller must know that the record holds at + width bytes.
  const char* p = reinterpret_cast<const char*>(r.data() + at);
  return std::string(p, strnlen(p, width));
}
// Copies at most width - 1 bytes and writes no NUL and no padding: the field ends properly because
// callers pass a record that was zero-filled first.
void PutAt(std::vector<uint8_t>& r, size_t at, size_t width, const std::string& text) {
  size_t n = std::min(text.size(), width - 1);
  std::memcpy(r.data() + at, text.data(), n);
}

// The exchange's texts are GBK; X-One's are UTF-8.
std::string GbkToUtf8(const std::string& in) {
  // GB18030 contains GBK, so GBK texts convert unchanged in meaning. If the converter cannot be
  // opened or the input is not valid, the bytes come back as they were.
  iconv_t cd = iconv_open("UTF-8", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  // A two-byte GBK character becomes at most three bytes of UTF-8, so three output bytes for one
  // input byte leave ample room; the unused rest is cut off below.
  std::string out(in.size() * 3 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  size_t left = in.size(), room = out.size();
  char* dst = out.data();
  size_t rc = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) return in;
  out.resize(out.size() - room);
  return out;
}

// Declared ahead because XOneInfo, which stands first, builds its result with it.
std::vector<uint8_t> Utf8Info(int32_t error, const std::string& text);

std::vector<uint8_t> XOneInfo(const CThostFtdcRspInfoField& rsp) {
  std::string text = GbkToUtf8(std::string(rsp.ErrorMsg, strnlen(rsp.ErrorMsg, sizeof rsp.ErrorMsg)));
  // The prefix grows by one byte here, and the replacement comes before the cut in Utf8Info.
  // LoginInfo later compares the converted text, prefix included, with the exchange's success
  // text.
  if (text.rfind("CTP:", 0) == 0) text = "XOne:" + text.substr(4);
  return Utf8Info(rsp.ErrorID, text);
}

// Lays out the answer information: the error number in the first 4 bytes, in the machine's own
// byte order, then the text. At most 80 text bytes are copied, so the zero fill leaves a NUL
// behind them.
std::vector<uint8_t> Utf8Info(int32_t error, const std::string& text) {
  std::vector<uint8_t> info(xw::kInfoBytes, 0);
  std::memcpy(info.data(), &error, 4);
  // The message is cut at a whole UTF-8 character within its 81 bytes.
  size_t n = std::min<size_t>(text.size(), 80);
  while (n > 0 && n < text.size() && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
  // Example: 27 characters of three bytes make 81 bytes. The cut at 80 meets the last byte of the
  // 27th character, steps back to its first byte at 78, and 26 whole characters are copied.
  std::memcpy(info.data() + 4, text.data(), n);
  return info;
}

// One connection, plain or TLS. Reads come from the session's reader
// thread, writes from any thread: over TLS one lock keeps the SSL object to
// one caller at a time, and the reader waits for bytes outside it.
class Stream {
 public:
  // Takes over the SSL object, which may be null for a plain connection, but not the descriptor:
  // Serve closes that one itself.
  Stream(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {
    // A peer that stops reading cannot hold the exchange's lock for long.
    timeval tv{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  }
  ~Stream() {
    if (ssl_) SSL_free(ssl_);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Returns the number of bytes read; 0 or less means the connection is over. A TLS connection
  // reports its end as -1 too, so callers need just the one test.
  ssize_t Read(uint8_t* buf, size_t n) {
    if (ssl_ == nullptr) return ::recv(fd_, buf, n, 0);
    for (;;) {
      {
        // The lock covers one SSL_read and is dropped before the poll. Held across the wait, it
        // would keep writers out until the peer sent something.
        std::lock_guard<std::mutex> g(sslLock_);
        int r = SSL_read(ssl_, buf, static_cast<int>(n));
        if (r > 0) return r;
        int e = SSL_get_error(ssl_, r);
        // WANT_READ and WANT_WRITE mean that no whole TLS record is ready yet, not a failure;
        // anything else, including the peer's orderly close, ends the reading.
        if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return -1;
      }
      pollfd p{fd_, POLLIN, 0};
      // The one-second limit makes the loop try SSL_read again even when the socket reports
      // nothing. A timeout and an interrupted poll both just go round again.
      if (::poll(&p, 1, 1000) < 0 && errno != EINTR) return -1;
    }
  }
  bool Write(const uint8_t* bytes, size_t n) {
    size_t done = 0;
    if (ssl_ == nullptr) {
      while (done < n) {
        // send may take part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
        // peer into an error return instead of a SIGPIPE that would end the process. The send
        // timeout set in the constructor also arrives here as a failure.
        ssize_t w = ::send(fd_, bytes + done, n - done, MSG_NOSIGNAL);
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
      }
      return true;
    }
    std::lock_guard<std::mutex> g(sslLock_);
    while (done < n) {
      // After a WANT result OpenSSL expects the same write to be repeated. It is, because done
      // moves on only when bytes were taken.
      int w = SSL_write(ssl_, bytes + done, static_cast<int>(n - done));
      if (w > 0) {
        done += static_cast<size_t>(w);
        continue;
      }
      int e = SSL_get_error(ssl_, w);
      if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) return false;
      // A TLS write can also need incoming bytes before it can go on, so the event to wait for
      // follows from the error and is not simply POLLOUT.
      pollfd p{fd_, static_cast<short>(e == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
      // Five seconds without the awaited event give the write up. The TLS lock stays held during
      // this wait, so the frame is not interrupted by another caller of the SSL object.
      if (::poll(&p, 1, 5000) <= 0) return false;
    }
    return true;
  }
  // Ends both directions but keeps the descriptor number taken. A reader blocked in recv or poll
  // wakes up, and the number cannot be reused until Serve closes it.
  void Shutdown() { ::shutdown(fd_, SHUT_RDWR); }

 private:
  const int fd_;
  SSL* const ssl_;
  std::mutex sslLock_;
};

// Cuts a UTF-8 text to at most n bytes at a whole character.
std::string CutUtf8(const std::string& text, size_t n) {
  // Past this line text[n] exists, so the loop may look at the first byte that would be cut off.
  // Example: two three-byte characters and n = 5 step back from 5 over 4 to 3, leaving one
  // character. A run of stray continuation bytes can leave an empty result.
  if (text.size() <= n) return text;
  while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

// A text field of a record: its offset and width (with the NUL).
struct TextField {
  size_t at;
  size_t width;
};
// Offset and width come from the CTP struct itself, so a table entry follows the struct if its
// layout changes.
#define XONE_TEXT(R, f) \
  TextField { offsetof(R, f), sizeof(R::f) }

// The free texts of the exchange's records, GBK there, UTF-8 on X-One's wire.
const std::map<std::string, std::vector<TextField>>& GbkTexts() {
  // Built once, on the first call; C++ makes that initialisation thread-safe. Later calls from
  // many threads just read the map, so it needs no lock. The keys must match what sim::MsgName
  // returns, as Translate looks them up by that name.
  static const std::map<std::string, std::vector<TextField>> k = [] {
    std::map<std::string, std::vector<TextField>> m;
    m["OnRspQryInvestor"] = {XONE_TEXT(CThostFtdcInvestorField, InvestorName),
                             XONE_TEXT(CThostFtdcInvestorField, Address)};
    m["OnRspQryInstrument"] = {XONE_TEXT(CThostFtdcInstrumentField, InstrumentName)};
    m["OnRspQryProduct"] = {XONE_TEXT(CThostFtdcProductField, ProductName)};
    m["OnRtnOrder"] = {XONE_TEXT(CThostFtdcOrderField, StatusMsg)};
    m["OnErrRtnOrderAction"] = {XONE_TEXT(CThostFtdcOrderActionField, StatusMsg)};
    m["OnRtnExecOrder"] = {XONE_TEXT(CThostFtdcExecOrderField, StatusMsg)};
    m["OnRtnQuote"] = {XONE_TEXT(CThostFtdcQuoteField, StatusMsg)};
    m["OnRtnOptionSelfClose"] = {XONE_TEXT(CThostFtdcOptionSelfCloseField, StatusMsg)};
    m["OnRspQryNotice"] = {XONE_TEXT(CThostFtdcNoticeField, Content)};
    m["OnRspQryTradingNotice"] = {XONE_TEXT(CThostFtdcTradingNoticeField, FieldContent)};
    m["OnRtnTradingNotice"] = {XONE_TEXT(CThostFtdcTradingNoticeInfoField, FieldContent)};
    m["OnRspQryContractBank"] = {XONE_TEXT(CThostFtdcContractBankField, BankName)};
    m["OnRspQryAccountregister"] = {XONE_TEXT(CThostFtdcAccountregisterField, CustomerName)};
    // These four messages carry the request's own struct, whereas the returns in the next loop
    // carry the response struct with its extra ErrorMsg. The same member sits at different offsets
    // in the two, so the groups must stay apart.
    for (const char* n : {"OnRspFromBankToFutureByFuture", "OnRspFromFutureToBankByFuture",
                          "OnErrRtnBankToFutureByFuture", "OnErrRtnFutureToBankByFuture"})
      m[n] = {XONE_TEXT(CThostFtdcReqTransferField, CustomerName), XONE_TEXT(CThostFtdcReqTransferField, Message)};
    for (const char* n : {"OnRtnFromBankToFutureByFuture", "OnRtnFromFutureToBankByFuture",
                          "OnRtnFromBankToFutureByBank", "OnRtnFromFutureToBankByBank"})
      m[n] = {XONE_TEXT(CThostFtdcRspTransferField, CustomerName), XONE_TEXT(CThostFtdcRspTransferField, Message),
              XONE_TEXT(CThostFtdcRspTransferField, ErrorMsg)};
    for (const char* n : {"OnRtnRepealFromBankToFutureByBank", "OnRtnRepealFromFutureToBankByBank",
                          "OnRtnRepealFromBankToFutureByFuture", "OnRtnRepealFromFutureToBankByFuture",
                          "OnRtnRepealFromBankToFutureByFutureManual", "OnRtnRepealFromFutureToBankByFutureManual"})
      m[n] = {XONE_TEXT(CThostFtdcRspRepealField, CustomerName), XONE_TEXT(CThostFtdcRspRepealField, ErrorMsg)};
    m["OnRspQueryBankAccountMoneyByFuture"] = {XONE_TEXT(CThostFtdcReqQueryAccountField, CustomerName)};
    m["OnRtnQueryBankBalanceByFuture"] = {XONE_TEXT(CThostFtdcNotifyQueryAccountField, CustomerName),
                                          XONE_TEXT(CThostFtdcNotifyQueryAccountField, ErrorMsg)};
    return m;
  }();
  return k;
}

// Converts one text in place. UTF-8 is often longer than GBK: three Chinese characters grow from 6
// bytes to 9, so the text is cut again to the field's width less the NUL.
void GbkFieldToUtf8(std::vector<uint8_t>& r, const TextField& t) {
  if (t.at + t.width > r.size()) return;
  std::string text = GbkToUtf8(TextAt(r, t.at, t.width));
  if (text.rfind("CTP:", 0) == 0) text = "XOne:" + text.substr(4);
  text = CutUtf8(text, t.width - 1);
  // The whole field is cleared before the new text goes in, which supplies the NUL and removes
  // what is left of the old bytes when the new text is shorter.
  std::memset(r.data() + t.at, 0, t.width);
  std::memcpy(r.data() + t.at, text.data(), text.size());
}

// FutureSerial of the transfer records (xone-serial-zero).
const std::map<std::string, size_t>& FutureSerials() {
  // Adjust zeroes four bytes at the offset found here, so an entry must name an int field of the
  // struct that the message really carries.
  static const std::map<std::string, size_t> k = [] {
    std::map<std::string, size_t> m;
    for (const char* n : {"OnRspFromBankToFutureByFuture", "OnRspFromFutureToBankByFuture"})
      m[n] = offsetof(CThostFtdcReqTransferField, FutureSerial);
    for (const char* n : {"OnRtnFromBankToFutureByFuture", "OnRtnFromFutureToBankByFuture",
                          "OnRtnFromBankToFutureByBank", "OnRtnFromFutureToBankByBank"})
      m[n] = offsetof(CThostFtdcRspTransferField, FutureSerial);
    for (const char* n : {"OnRtnRepealFromBankToFutureByBank", "OnRtnRepealFromFutureToBankByBank",
                          "OnRtnRepealFromBankToFutureByFuture", "OnRtnRepealFromFutureToBankByFuture"})
      m[n] = offsetof(CThostFtdcRspRepealField, FutureSerial);
    return m;
  }();
  return k;
}

// A request's fields as xone-fields shows them.
struct ShownField {
  const char* name;
  size_t at;
  // ShowFields checks at + width against the record, then copies 4 bytes for type i and 8 for type
  // d. Entries of those types must therefore have exactly these widths.
  size_t width;
  char type;  // t text, c char, i int, d double, p password (shown ***)
};
#define XONE_SHOW(R, f, type) \
  ShownField { #f, offsetof(R, f), sizeof(R::f), type }

// The table also decides which request names the control line xone-fields accepts: a request
// without an entry is neither recorded nor shown.
const std::map<std::string, std::vector<ShownField>>& ShownRequests() {
  static const std::map<std::string, std::vector<ShownField>> k = [] {
    using IO = CThostFtdcInputOrderField;
    using IA = CThostFtdcInputOrderActionField;
    using PU = CThostFtdcUserPasswordUpdateField;
    using AU = CThostFtdcTradingAccountPasswordUpdateField;
    using TR = CThostFtdcReqTransferField;
    using SC = CThostFtdcSettlementInfoConfirmField;
    std::map<std::string, std::vector<ShownField>> m;
    // The X-One session records, at their own offsets.
    m["ReqAuthenticate"] = {{"BrokerID", 0, 11, 't'}, {"UserID", 11, 17, 't'}, {"UserProductInfo", 28, 21, 't'},
                            {"AuthCode", 49, 33, 'p'}, {"AppID", 82, 31, 't'}};
    // The fields follow each other without padding: 9 + 11 puts UserID at 20, and ClientIPPort at
    // 248 with 4 bytes ends the record at 252, the size Serve demands before it reads a login at
    // these offsets.
    m["ReqUserLogin"] = {{"TradingDay", 0, 9, 't'},       {"BrokerID", 9, 11, 't'},
                         {"UserID", 20, 17, 't'},         {"Password", 37, 25, 'p'},
                         {"UserProductInfo", 62, 21, 't'}, {"InterfaceProductInfo", 83, 11, 't'},
                         {"ProtocolInfo", 94, 11, 't'},   {"MacAddress", 105, 21, 't'},
                         {"OneTimePassword", 126, 35, 'p'}, {"ClientIPAddress", 161, 51, 't'},
                         {"LoginRemark", 212, 36, 't'},   {"ClientIPPort", 248, 4, 'i'}};
    // From here on the offsets are those of the CTP structs: Serve passes the leading bytes of
    // these X-One records on as CTP records without moving a field.
    m["ReqOrderInsert"] = {XONE_SHOW(IO, BrokerID, 't'),          XONE_SHOW(IO, InvestorID, 't'),
                           XONE_SHOW(IO, InstrumentID, 't'),      XONE_SHOW(IO, OrderRef, 't'),
                           XONE_SHOW(IO, UserID, 't'),            XONE_SHOW(IO, OrderPriceType, 'c'),
                           XONE_SHOW(IO, Direction, 'c'),         XONE_SHOW(IO, CombOffsetFlag, 't'),
                           XONE_SHOW(IO, CombHedgeFlag, 't'),     XONE_SHOW(IO, LimitPrice, 'd'),
                           XONE_SHOW(IO, VolumeTotalOriginal, 'i'), XONE_SHOW(IO, TimeCondition, 'c'),
                           XONE_SHOW(IO, GTDDate, 't'),           XONE_SHOW(IO, VolumeCondition, 'c'),
                           XONE_SHOW(IO, MinVolume, 'i'),         XONE_SHOW(IO, ContingentCondition, 'c'),
                           XONE_SHOW(IO, StopPrice, 'd'),         XONE_SHOW(IO, ForceCloseReason, 'c'),
                           XONE_SHOW(IO, IsAutoSuspend, 'i'),     XONE_SHOW(IO, RequestID, 'i'),
                           XONE_SHOW(IO, UserForceClose, 'i'),    XONE_SHOW(IO, ExchangeID, 't')};
    m["ReqOrderAction"] = {XONE_SHOW(IA, BrokerID, 't'),   XONE_SHOW(IA, InvestorID, 't'),
                           XONE_SHOW(IA, OrderActionRef, 'i'), XONE_SHOW(IA, OrderRef, 't'),
                           XONE_SHOW(IA, RequestID, 'i'),  XONE_SHOW(IA, FrontID, 'i'),
                           XONE_SHOW(IA, SessionID, 'i'),  XONE_SHOW(IA, ExchangeID, 't'),
                           XONE_SHOW(IA, OrderSysID, 't'), XONE_SHOW(IA, ActionFlag, 'c'),
                           XONE_SHOW(IA, LimitPrice, 'd'), XONE_SHOW(IA, VolumeChange, 'i'),
                           XONE_SHOW(IA, UserID, 't'),     XONE_SHOW(IA, InstrumentID, 't')};
    using IE = CThostFtdcInputExecOrderField;
    using IC = CThostFtdcInputCombActionField;
    using IS = CThostFtdcInputOptionSelfCloseField;
    // One list serves two requests, because both are read in the layout of
    // CThostFtdcInputExecOrderField.
    std::vector<ShownField> exec = {
        XONE_SHOW(IE, BrokerID, 't'),     XONE_SHOW(IE, InvestorID, 't'),  XONE_SHOW(IE, InstrumentID, 't'),
        XONE_SHOW(IE, ExecOrderRef, 't'), XONE_SHOW(IE, UserID, 't'),      XONE_SHOW(IE, Volume, 'i'),
        XONE_SHOW(IE, RequestID, 'i'),    XONE_SHOW(IE, OffsetFlag, 'c'),  XONE_SHOW(IE, HedgeFlag, 'c'),
        XONE_SHOW(IE, ActionType, 'c'),   XONE_SHOW(IE, PosiDirection, 'c'), XONE_SHOW(IE, ReservePositionFlag, 'c'),
        XONE_SHOW(IE, CloseFlag, 'c'),    XONE_SHOW(IE, ExchangeID, 't')};
    m["ReqExecOrderInsert"] = exec;
    m["ReqCancelAutoExecOptionInsert"] = exec;
    m["ReqCombActionInsert"] = {XONE_SHOW(IC, BrokerID, 't'),      XONE_SHOW(IC, InvestorID, 't'),
                                XONE_SHOW(IC, InstrumentID, 't'),  XONE_SHOW(IC, CombActionRef, 't'),
                                XONE_SHOW(IC, UserID, 't'),        XONE_SHOW(IC, Direction, 'c'),
                                XONE_SHOW(IC, Volume, 'i'),        XONE_SHOW(IC, CombDirection, 'c'),
                                XONE_SHOW(IC, HedgeFlag, 'c'),     XONE_SHOW(IC, ExchangeID, 't')};
    m["ReqOptionSelfCloseInsert"] = {XONE_SHOW(IS, BrokerID, 't'),    XONE_SHOW(IS, InvestorID, 't'),
                                     XONE_SHOW(IS, InstrumentID, 't'), XONE_SHOW(IS, OptionSelfCloseRef, 't'),
                                     XONE_SHOW(IS, UserID, 't'),      XONE_SHOW(IS, Volume, 'i'),
                                     XONE_SHOW(IS, RequestID, 'i'),   XONE_SHOW(IS, HedgeFlag, 'c'),
                                     XONE_SHOW(IS, OptSelfCloseFlag, 'c'), XONE_SHOW(IS, ExchangeID, 't')};
    m["ReqSettlementInfoConfirm"] = {XONE_SHOW(SC, BrokerID, 't'), XONE_SHOW(SC, InvestorID, 't'),
                                     XONE_SHOW(SC, ConfirmDate, 't'), XONE_SHOW(SC, ConfirmTime, 't')};
    m["ReqUserPasswordUpdate"] = {XONE_SHOW(PU, BrokerID, 't'), XONE_SHOW(PU, UserID, 't'),
                                  XONE_SHOW(PU, OldPassword, 'p'), XONE_SHOW(PU, NewPassword, 'p')};
    m["ReqTradingAccountPasswordUpdate"] = {XONE_SHOW(AU, BrokerID, 't'), XONE_SHOW(AU, AccountID, 't'),
                                            XONE_SHOW(AU, OldPassword, 'p'), XONE_SHOW(AU, NewPassword, 'p'),
                                            XONE_SHOW(AU, CurrencyID, 't')};
    // The three bank requests share one struct and so one list. Both of its password members are
    // marked p, which keeps them out of the shown line.
    std::vector<ShownField> transfer = {
        XONE_SHOW(TR, TradeCode, 't'),   XONE_SHOW(TR, BankID, 't'),       XONE_SHOW(TR, BankBranchID, 't'),
        XONE_SHOW(TR, BrokerID, 't'),    XONE_SHOW(TR, BrokerBranchID, 't'), XONE_SHOW(TR, BankAccount, 't'),
        XONE_SHOW(TR, BankPassWord, 'p'), XONE_SHOW(TR, AccountID, 't'),    XONE_SHOW(TR, Password, 'p'),
        XONE_SHOW(TR, UserID, 't'),      XONE_SHOW(TR, CurrencyID, 't'),   XONE_SHOW(TR, TradeAmount, 'd'),
        XONE_SHOW(TR, FutureSerial, 'i'), XONE_SHOW(TR, SecuPwdFlag, 'c'),  XONE_SHOW(TR, BankPwdFlag, 'c')};
    m["ReqFromBankToFutureByFuture"] = transfer;
    m["ReqFromFutureToBankByFuture"] = transfer;
    m["ReqQueryBankAccountMoneyByFuture"] = transfer;
    return m;
  }();
  return k;
}

// Builds one line, the request's name followed by " field=value" pairs in table order. An empty
// result means that the request has no entry in the table.
std::string ShowFields(const std::string& name, const std::vector<uint8_t>& r) {
  auto it = ShownRequests().find(name);
  if (it == ShownRequests().end()) return {};
  std::string out = name;
  for (const ShownField& f : it->second) {
    // A record shorter than the struct is shown as far as it goes; fields beyond its end are left
    // out instead of being read.
    if (f.at + f.width > r.size()) continue;
    out += ' ';
    out += f.name;
    out += '=';
    const uint8_t* p = r.data() + f.at;
    if (f.type == 'p') {
      // The stars appear even for an empty password, so the line does not tell whether one was
      // given.
      out += "***";
    } else if (f.type == 't') {
      out += TextAt(r, f.at, f.width);
    } else if (f.type == 'c') {
      // A zero char prints nothing after the equals sign; a NUL in the middle would otherwise end
      // the line early for readers that treat it as a C string.
      if (*p) out += static_cast<char>(*p);
    } else if (f.type == 'i') {
      int32_t v;
      // The record is a plain byte array whose fields may lie at any offset, so numbers are copied
      // out and not read through a cast pointer.
      std::memcpy(&v, p, 4);
      out += std::to_string(v);
    } else {
      double v;
      std::memcpy(&v, p, 8);
      char b[32];
      // Ten significant digits show 3500.5 as it is and drop trailing zeros. The largest double,
      // often used in CTP for "no price", prints as 1.797693135e+308 and fits the buffer easily.
      std::snprintf(b, sizeof b, "%.10g", v);
      out += b;
    }
  }
  return out;
}

}  // namespace

// Held by shared_ptr in the front and in each sink, so that a sink which another thread still
// holds can reach it even after the front is gone.
struct XOneFront::State {
  std::mutex lock;  // guards everything below
  // A user's own entry wins over "*". Setting the number 0 removes an entry, so a 0 is not stored.
  std::map<std::string, int> loginCodes;  // user or "*" -> number of a successful login
  bool ratesBlank = false;
  bool serialZero = false;
  std::map<std::string, std::string> fields;  // "user^ReqName" -> the last such request's fields
  // The abandonments of automatic exercise (DCE), kept for the day: user ->
  // the X-One records (CThostFtdcExecOrderField layout, X-One's size).
  std::map<std::string, std::vector<std::vector<uint8_t>>> abandonments;
  // One counter for all users, raised under the lock, so two abandonments cannot get the same
  // number.
  int nextAbandonment = 1;
};

namespace {

// Writes X-One frames to one connection; the exchange calls it under its
// lock from any thread.
class XOneSink final : public SessionSink {
 public:
  XOneSink(std::shared_ptr<Stream> stream, std::shared_ptr<XOneFront::State> state)
      : stream_(std::move(stream)), state_(std::move(state)) {}

  // X-One answers an accepted request with error 0 before the push that
  // shows it (an order's first return, a transfer's return); the exchange,
  // as CTP, answers refusals alone. The reader thread arms the answer before
  // it hands the request to the exchange and disarms it after.
  void Expect(sim::Msg answer, sim::Msg push, int32_t requestId, std::vector<uint8_t> record) {
    // The one armed expectation is replaced, not queued. That is enough because the reader thread
    // hands over one request at a time.
    std::lock_guard<std::mutex> g(expectLock_);
    expect_ = {true, answer, push, requestId, std::move(record)};
  }
  void Disarm() {
    // Without this a request that produced neither answer nor push would stay armed, and a later
    // return could set off an answer for it.
    std::lock_guard<std::mutex> g(expectLock_);
    expect_.armed = false;
  }
  void SetUser(const std::string& user) {
    std::lock_guard<std::mutex> g(expectLock_);
    user_ = user;
  }

  // Everything the exchange sends to this client enters here. False means that the connection is
  // closed or the write failed; true also covers messages left out on purpose because X-One has no
  // form for them.
  bool Send(sim::Msg msg, int32_t requestId, bool isLast, const CThostFtdcRspInfoField* rsp, const void* record,
            uint32_t recordSize, bool wake) override {
    if (closed_.load()) return false;
    {
      std::unique_lock<std::mutex> g(expectLock_);
      if (expect_.armed && msg == expect_.answer) {
        // The exchange answered by itself, which it does for a refusal. That answer goes out
        // through Translate, and no success answer is made up for the same request.
        expect_.armed = false;
      } else if (expect_.armed && msg == expect_.push && record && Shows(msg, record)) {
        // Disarmed before the move, so that expect_ stays disarmed and the further returns of the
        // same order pass without a second answer.
        expect_.armed = false;
        Expected e = std::move(expect_);
        // Released before writing: a peer that reads slowly would otherwise hold up Expect, Disarm
        // and SetUser as well.
        g.unlock();
        xw::XFrame f{xw::NumberOf(sim::MsgName(e.answer)), xw::kLast, e.requestId, Utf8Info(0, kSuccess),
                     std::move(e.record)};
        // The made-up answer must be out before the push is translated below, as clients expect
        // the answer first.
        if (!Write(xw::Write(f))) return false;
      }
    }
    return Translate(msg, requestId, isLast, rsp, record, recordSize, wake);
  }

 private:
  struct Expected {
    bool armed = false;
    sim::Msg answer = sim::Msg::End;
    sim::Msg push = sim::Msg::End;
    int32_t requestId = 0;
    std::vector<uint8_t> record;  // the request, answered back
  };
  // Whether the push shows the armed request (under expectLock_).
  bool Shows(sim::Msg msg, const void* record) const {
    if (msg != sim::Msg::OnRtnOrder) return true;  // a transfer's return follows its request at once
    const auto* in = reinterpret_cast<const CThostFtdcInputOrderField*>(expect_.record.data());
    // Returns of the user's other orders can arrive while one is armed. Example: with reference
    // "12" armed, a return for "11" goes out alone and the answer keeps waiting. strncmp stops at
    // the field's width in case the NUL is missing.
    return std::strncmp(static_cast<const CThostFtdcOrderField*>(record)->OrderRef, in->OrderRef,
                        sizeof in->OrderRef) == 0;
  }
  std::string User() {
    std::lock_guard<std::mutex> g(expectLock_);
    return user_;
  }

  // The login answer as X-One gives it: "XOne:成功", the must-change
  // numbers of X-One, a set successful login number.
  void LoginInfo(std::vector<uint8_t>& info) {
    // Works on the information bytes that XOneInfo has just built: the number at 0, the text at 4.
    int32_t id;
    std::memcpy(&id, info.data(), 4);
    std::string text = TextAt(info, 4, 81);
    // Maps the exchange's number to X-One's and keeps the text, so 140 goes out as 2080. These are
    // refusals of a kind, so a set login number does not apply to them.
    static const std::map<int32_t, int32_t> kMustChange = {{140, 2080}, {131, 25}, {141, 3032}};
    auto m = kMustChange.find(id);
    if (m != kMustChange.end()) {
      info = Utf8Info(m->second, text);
      return;
    }
    // Other refusals go out as they came; what follows is for a login that succeeded.
    if (id != 0) return;
    // The exchange's own success text ("XOne:正确" once converted) becomes
    // X-One's; a login-message stays.
    if (text == "XOne:\xe6\xad\xa3\xe7\xa1\xae") text = kSuccess;
    // Fetched before the state's lock is taken, so that expectLock_ and the state's lock are not
    // held together here.
    std::string user = User();
    std::lock_guard<std::mutex> g(state_->lock);
    // "*" is looked up first and the user second, so the user's entry overwrites it. With "*" set
    // to 5 and u1 set to 7, u1 gets 7 and the others get 5.
    for (const std::string& key : {std::string("*"), user}) {
      auto it = state_->loginCodes.find(key);
      if (it != state_->loginCodes.end()) id = it->second;
    }
    info = Utf8Info(id, text);
  }

  // The settlement text arrives in the exchange's pieces (GBK); X-One's
  // pieces are the UTF-8 text cut in 500-byte parts at whole characters.
  bool Settlement(int32_t requestId, bool isLast, const CThostFtdcRspInfoField* rsp, const void* record,
                  uint32_t recordSize) {
    // Collects the pieces of one answer and sends nothing until the last one has come; a last call
    // without a record still completes the answer.
    if (record && recordSize == sizeof(CThostFtdcSettlementInfoField)) {
      const auto* r = static_cast<const CThostFtdcSettlementInfoField*>(record);
      // The first row supplies the fields besides Content for all the pieces sent later.
      if (!settlementRows_) settlementHead_ = *r;
      settlementRows_ = true;
      settlement_.append(r->Content, strnlen(r->Content, sizeof r->Content));
    }
    if (!isLast) return true;
    // Converted as one text because a two-byte GBK character may be split between two of the
    // exchange's pieces; piece by piece, its halves would not convert.
    std::string text = GbkToUtf8(settlement_);
    bool rows = settlementRows_;
    // Reset before anything is written, so the next answer starts empty even if a write below
    // fails.
    settlement_.clear();
    settlementRows_ = false;
    uint16_t number = xw::NumberOf("OnRspQrySettlementInfo");
    if (!rows) {
      // Without rows, an error of the exchange is passed on; otherwise the client gets X-One's "no
      // data" number.
      bool failed = rsp && rsp->ErrorID != 0;
      xw::XFrame f{number, xw::kLast, requestId, failed ? XOneInfo(*rsp) : Utf8Info(2049, kNoData), {}};
      return Write(xw::Write(f));
    }
    size_t at = 0;
    // The loop body runs at least once, so rows with an empty text still produce one frame marked
    // as last. A text of 1201 ASCII bytes goes out as 500, 500 and 201, with the mark on the
    // third.
    do {
      std::string piece = CutUtf8(text.substr(at), 500);
      if (piece.empty() && at < text.size()) piece = text.substr(at, 1);  // never stalls on a stray byte
      at += piece.size();
      CThostFtdcSettlementInfoField r = settlementHead_;
      std::memset(r.Content, 0, sizeof r.Content);
      std::memcpy(r.Content, piece.data(), piece.size());
      xw::XFrame f{number, static_cast<uint8_t>(at >= text.size() ? xw::kLast : 0), requestId, Utf8Info(0, kSuccess),
                   {}};
      // The record has X-One's size, with zeros after the CTP struct. The copy below relies on
      // that size being no smaller than the struct.
      f.record.assign(static_cast<size_t>(xw::SizeOf(number)), 0);
      std::memcpy(f.record.data(), &r, sizeof r);
      if (!Write(xw::Write(f))) return false;
    } while (at < text.size());
    return true;
  }

 public:
  // Turns one CTP message into one X-One frame: number, flags, information, then the record with
  // its texts and values adapted. Calls for one connection must not overlap, because the
  // collections used along the way have no lock of their own.
  bool Translate(sim::Msg msg, int32_t requestId, bool isLast, const CThostFtdcRspInfoField* rsp, const void* record,
                 uint32_t recordSize, bool) {
    const std::string name = sim::MsgName(msg);
    if (msg == sim::Msg::OnRspQrySettlementInfo) return Settlement(requestId, isLast, rsp, record, recordSize);
    xw::XFrame f;
    f.requestId = requestId;
    f.flags = isLast ? xw::kLast : 0;
    if (rsp) f.info = XOneInfo(*rsp);
    // These two messages have fixed numbers of their own and are not looked up by name.
    if (msg == sim::Msg::FailRequests) {
      f.message = xw::kFailRequests;
    } else if (msg == sim::Msg::OnRspError) {
      f.message = xw::kRspError;
    } else {
      f.message = xw::NumberOf(name);
      if (f.message == 0) return true;  // nothing X-One has (market data, SM login)
    }
    if (msg == sim::Msg::OnRspUserLogin && !f.info.empty()) LoginInfo(f.info);
    // A query without rows: one last reply with 2049.
    bool query = name.rfind("OnRspQry", 0) == 0 || name.rfind("OnRspQuery", 0) == 0;
    // "OnRspQuery" needs its own test as it does not begin with "OnRspQry". An error given by the
    // exchange is kept; just an answer without row and without error becomes 2049.
    if (query && record == nullptr && (rsp == nullptr || rsp->ErrorID == 0)) f.info = Utf8Info(2049, kNoData);
    if (record) {
      long size = xw::SizeOf(f.message);
      // X-One packs this record its own way, so it is filled field by field: 11 + 17 + 21 + 31
      // bytes of text end at 80, where the single byte AppType follows.
      if (f.message == xw::NumberOf("OnRspAuthenticate")) {
        const auto* a = static_cast<const CThostFtdcRspAuthenticateField*>(record);
        f.record.assign(static_cast<size_t>(size), 0);
        PutAt(f.record, 0, 11, a->BrokerID);
        PutAt(f.record, 11, 17, a->UserID);
        PutAt(f.record, 28, 21, a->UserProductInfo);
        PutAt(f.record, 49, 31, a->AppID);
        f.record[80] = static_cast<uint8_t>(a->AppType);
      } else {
        // A record larger than X-One's would lose its end, so the message is dropped, with one log
        // line for each message name on this connection. True is returned because the connection
        // itself is fine.
        if (size < static_cast<long>(recordSize)) {
          if (unfit_.insert(name).second)
            Log("X-One: " + name + " of " + std::to_string(recordSize) + " bytes has no X-One record; not sent");
          return true;
        }
        f.record.assign(static_cast<size_t>(size), 0);
        // X-One's record begins with the CTP struct's bytes; whatever it has beyond them stays
        // zero. The steps below can therefore use offsets of the CTP struct.
        std::memcpy(f.record.data(), record, recordSize);
        auto texts = GbkTexts().find(name);
        if (texts != GbkTexts().end())
          for (const TextField& t : texts->second) GbkFieldToUtf8(f.record, t);
        Adjust(msg, name, f.record);
        Combination(msg, f.record);
      }
    }
    return Write(xw::Write(f));
  }
  bool Write(const std::vector<uint8_t>& bytes) {
    // The closed flag is tested under the lock. That is what Seal relies on: once it has had the
    // lock, a later caller finds the flag set and does not touch the descriptor.
    std::lock_guard<std::mutex> g(writeLock_);
    if (closed_.load()) return false;
    if (!stream_->Write(bytes.data(), bytes.size())) {
      // Part of the frame may already be out, and a following frame would be read as its rest, so
      // the connection is given up. Close takes no lock and may be called with writeLock_ held.
      Close();
      return false;
    }
    return true;
  }
  // Nothing to do: Write sends its bytes at once and keeps no buffer.
  void Flush() override {}
  void Close() override {
    // The exchange on the flag lets one caller do the shutdown, however many threads close. The
    // shutdown also wakes the reader in Serve, which does the rest of the cleaning up.
    if (!closed_.exchange(true)) stream_->Shutdown();
  }
  bool IsClosed() const override { return closed_.load(); }
  // After this no frame is written (the connection's descriptor may then be
  // closed while another thread still holds the sink).
  void Seal() {
    // Closing comes first, so that a write stuck on a slow peer fails and gives the lock back.
    // Taking the lock then waits for that write to end.
    Close();
    std::lock_guard<std::mutex> g(writeLock_);
  }

 private:
  // What the control lines change in a record.
  void Adjust(sim::Msg msg, const std::string& name, std::vector<uint8_t>& r) {
    // Runs on X-One's copy of the record, so the exchange's own data keeps its values.
    std::lock_guard<std::mutex> g(state_->lock);
    if (state_->ratesBlank) {
      std::vector<TextField> blank;
      if (msg == sim::Msg::OnRspQryInstrumentCommissionRate)
        blank = {XONE_TEXT(CThostFtdcInstrumentCommissionRateField, InvestorID),
                 XONE_TEXT(CThostFtdcInstrumentCommissionRateField, InstrumentID)};
      else if (msg == sim::Msg::OnRspQryOptionInstrCommRate)
        blank = {XONE_TEXT(CThostFtdcOptionInstrCommRateField, InvestorID),
                 XONE_TEXT(CThostFtdcOptionInstrCommRateField, InstrumentID)};
      for (const TextField& t : blank) std::memset(r.data() + t.at, 0, t.width);
    }
    if (state_->serialZero) {
      auto it = FutureSerials().find(name);
      if (it != FutureSerials().end() && it->second + 4 <= r.size()) std::memset(r.data() + it->second, 0, 4);
    }
    // X-One numbers a combination's legs from 1.
    if (name == "OnRspQryInvestorPositionCombineDetail") {
      const size_t at = offsetof(CThostFtdcInvestorPositionCombineDetailField, LegID);
      int32_t leg = 0;
      // Copied out, raised and copied back: the exchange's first leg, 0, is sent as 1.
      if (at + sizeof leg <= r.size()) {
        std::memcpy(&leg, r.data() + at, sizeof leg);
        ++leg;
        std::memcpy(r.data() + at, &leg, sizeof leg);
      }
    }
    // A transfer the front started and the exchange booked is a normal one
    // ('0') on X-One's wire.
    if (name == "OnRtnFromBankToFutureByFuture" || name == "OnRtnFromFutureToBankByFuture") {
      const size_t at = offsetof(CThostFtdcRspTransferField, TransferStatus);
      // Just an unset status, the zero byte, is filled in; a status that the exchange has set is
      // kept.
      if (at < r.size() && r[at] == 0) r[at] = '0';
    }
  }

  // A fill of a combination order's leg is a combination trade ('4'): the
  // orders' contracts are kept from their returns, which come first.
  void Combination(sim::Msg msg, std::vector<uint8_t>& r) {
    if (msg == sim::Msg::OnRtnOrder) {
      CThostFtdcOrderField o;
      std::memcpy(&o, r.data(), sizeof o);
      // The exchange is part of the key because system numbers of two exchanges may be equal.
      // Later returns of an order write the same key again.
      orderContracts_[std::string(o.ExchangeID, strnlen(o.ExchangeID, sizeof o.ExchangeID)) + "^" +
                      std::string(o.OrderSysID, strnlen(o.OrderSysID, sizeof o.OrderSysID))] =
          std::string(o.InstrumentID, strnlen(o.InstrumentID, sizeof o.InstrumentID));
    } else if (msg == sim::Msg::OnRtnTrade) {
      CThostFtdcTradeField t;
      std::memcpy(&t, r.data(), sizeof t);
      auto it = orderContracts_.find(std::string(t.ExchangeID, strnlen(t.ExchangeID, sizeof t.ExchangeID)) + "^" +
                                     std::string(t.OrderSysID, strnlen(t.OrderSysID, sizeof t.OrderSysID)));
      // The fill names another contract than its order did, so the order was for a combination and
      // this is one of its legs. An order unknown to this connection leaves the trade type alone.
      if (it != orderContracts_.end() &&
          it->second != std::string(t.InstrumentID, strnlen(t.InstrumentID, sizeof t.InstrumentID))) {
        r[offsetof(CThostFtdcTradeField, TradeType)] = '4';
        // The direction belongs to the key, since buyer and seller share the TradeID and just one
        // of them may have traded a combination.
        combinationTrades_.insert(std::string(t.TradeID, strnlen(t.TradeID, sizeof t.TradeID)) + "^" + t.Direction);
      }
    } else if (msg == sim::Msg::OnRspQryInvestorPositionDetail) {
      // Today's lots of a combination order's legs keep its trade type.
      CThostFtdcInvestorPositionDetailField d;
      std::memcpy(&d, r.data(), sizeof d);
      if (combinationTrades_.count(std::string(d.TradeID, strnlen(d.TradeID, sizeof d.TradeID)) + "^" + d.Direction))
        r[offsetof(CThostFtdcInvestorPositionDetailField, TradeType)] = '4';
    }
  }

  // Shared because the exchange may hold the sink after Serve has returned; the SSL object is
  // freed with the last holder.
  std::shared_ptr<Stream> stream_;
  std::shared_ptr<XOneFront::State> state_;
  std::map<std::string, std::string> orderContracts_;  // "exchange^sysid" -> contract (under the exchange's lock)
  // "TradeID^direction" of combination legs' fills (likewise): both sides
  // of a match carry its TradeID.
  std::set<std::string> combinationTrades_;
  std::set<std::string> unfit_;                         // messages logged as not fitting X-One's record
  std::mutex expectLock_;  // guards expect_, user_
  Expected expect_;
  std::string user_;
  // The settlement answer being collected (the exchange's calls of one
  // answer come under its lock, one after the other).
  std::string settlement_;
  bool settlementRows_ = false;
  // Copied, not pointed to: the first record is needed again at the last call, long after the call
  // that brought it.
  CThostFtdcSettlementInfoField settlementHead_{};
  std::mutex writeLock_;  // one frame at a time
  // Goes from false to true once and is not set back. Atomic, so that IsClosed and the first test
  // in Send work without writeLock_.
  std::atomic<bool> closed_{false};
};

}  // namespace

// Keeps a reference to the exchange, which must outlive the front. With a null tls, Start opens no
// TLS port.
XOneFront::XOneFront(Exchange& exchange, const SimSettings& settings, SSL_CTX* tls)
    : exchange_(exchange), frontId_(settings.xoneFrontId), tls_(tls), state_(std::make_shared<State>()) {
  // For each user the X-One AppID comes first and the CTP AppID second. The map is not changed
  // after this, so the workers read it without a lock.
  for (const auto& [user, account] : settings.accounts) appIds_[user] = {account.xoneAppId, account.appId};
}

XOneFront::~XOneFront() { Stop(); }

// Runs one control line and returns "OK" or "ERR" with details. An empty string means that the
// command is not one of the front's.
std::string XOneFront::Control(const std::string& line) {
  std::istringstream in(line);
  std::string cmd, a, b;
  in >> cmd >> a >> b;
  // Shared by the two switches. The flag is changed under the state's lock because Adjust reads it
  // on the exchange's threads.
  auto onOff = [&](bool* flag) {
    if (a != "on" && a != "off") return "ERR " + cmd + " on|off";
    std::lock_guard<std::mutex> g(state_->lock);
    *flag = a == "on";
    return std::string("OK");
  };
  if (cmd == "xone-login-code") {
    char* end = nullptr;
    long n = std::strtol(b.c_str(), &end, 10);
    // The end pointer must have reached the NUL, so "25x" is refused, not taken as 25.
    if (a.empty() || b.empty() || *end != '\0' || n < 0 || n > 99999) return "ERR xone-login-code <user|*> <n>";
    std::lock_guard<std::mutex> g(state_->lock);
    if (n == 0)
      state_->loginCodes.erase(a);
    else
      state_->loginCodes[a] = static_cast<int>(n);
    return "OK";
  }
  if (cmd == "xone-rates-blank") return onOff(&state_->ratesBlank);
  if (cmd == "xone-serial-zero") return onOff(&state_->serialZero);
  if (cmd == "xone-fields") {
    if (a.empty() || b.empty()) return "ERR xone-fields <user> <ReqName>";
    // Tells a name that can never be shown from a request that simply has not arrived yet, which
    // gets the other error below.
    if (!ShownRequests().count(b)) return "ERR xone-fields does not show " + b;
    std::lock_guard<std::mutex> g(state_->lock);
    auto it = state_->fields.find(a + "^" + b);
    return it == state_->fields.end() ? std::string("ERR no ") + b + " of " + a : "OK " + it->second;
  }
  return {};
}

// A negative port leaves that listener out. The index in listeners_ is the role Serve is given: 0
// and 1 are the front, 2 the name server, 3 TLS.
bool XOneFront::Start(const std::string& host, int port, int nameServerPort, int tlsPort, XOnePorts* bound,
                      std::string* error) {
  // A port that cannot be had leaves none of the others open.
  auto fail = [&] {
    for (int& fd : listeners_) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
    *bound = {};
    return false;
  };
  if (port >= 0) {
    listeners_[0] = sim::ListenTcp(host, port, &bound->front, error);
    if (listeners_[0] < 0) return fail();
    // Kept because the name server's answer tells clients this port, the one reported as bound and
    // not the one asked for.
    frontPort_ = bound->front;
    std::string e6;
    // The IPv6 loopback listener uses the same port and is optional: its error goes to a local
    // string, and the start continues without it.
    listeners_[1] = sim::ListenTcp("::1", bound->front, &bound->front6, &e6);
  }
  if (nameServerPort >= 0) {
    listeners_[2] = sim::ListenTcp(host, nameServerPort, &bound->nameServer, error);
    if (listeners_[2] < 0) return fail();
  }
  if (tlsPort >= 0 && tls_ != nullptr) {
    listeners_[3] = sim::ListenTcp(host, tlsPort, &bound->tls, error);
    if (listeners_[3] < 0) return fail();
  }
  // Stop writes to this descriptor to wake the accept loop, whose poll has no time limit.
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
  if (wakeFd_ < 0) {
    *error = "no eventfd";
    return fail();
  }
  // Started last, because the loop reads the listeners and the wake descriptor without a lock.
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void XOneFront::Stop() {
  // A second call, such as the destructor's after an explicit Stop, returns here and does not join
  // or close twice.
  if (stopping_.exchange(true)) return;
  uint64_t one = 1;
  if (wakeFd_ >= 0) (void)!::write(wakeFd_, &one, sizeof one);
  // Once the accept loop is over, no more workers or descriptors are added, so the lists below are
  // complete.
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard<std::mutex> g(workersLock_);
    // Shut down, not closed: the worker is still using the descriptor and closes it itself when
    // its read ends.
    for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
  }
  // Joined without workersLock_, since each worker takes that lock to remove its descriptor;
  // holding it here would block both for good.
  for (std::thread& t : workers_) t.join();
  for (int& fd : listeners_)
    if (fd >= 0) ::close(fd);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void XOneFront::AcceptLoop() {
  while (!stopping_.load()) {
    // Room for the four listeners and the wake descriptor.
    pollfd p[5];
    int roles[5];
    int n = 0;
    for (int i = 0; i < 4; ++i)
      if (listeners_[i] >= 0) {
        p[n] = {listeners_[i], POLLIN, 0};
        // Missing listeners are skipped, so a poll slot is not the listener's index. With just the
        // first and the TLS listener open, slot 1 has role 3.
        roles[n++] = i;
      }
    p[n] = {wakeFd_, POLLIN, 0};
    if (::poll(p, static_cast<nfds_t>(n + 1), -1) <= 0) continue;
    if (p[n].revents) break;
    for (int i = 0; i < n; ++i) {
      if (!(p[i].revents & POLLIN)) continue;
      int fd = ::accept4(p[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard<std::mutex> g(workersLock_);
      // Listed before its thread starts, so that Stop can shut it down and Serve finds it when it
      // removes it.
      open_.push_back(fd);
      int role = roles[i];
      const char* peer = role == 2 ? "X-One name server peer" : role == 3 ? "X-One TLS peer" : "X-One peer";
      workers_.emplace_back([this, fd, role, peer] { Serve(fd, role, peer); });
    }
  }
}

// The day's abandonments of the user, those of the asked exchange and
// contract; none: one last reply without information.
void XOneFront::QueryAbandonments(Session& session, SessionSink& sink, const xonewire::XFrame& f) {
  // The cast holds because Serve, which calls these three handlers, passes its own XOneSink.
  auto& out = static_cast<XOneSink&>(sink);
  std::string exchange = TextAt(f.record, 24, 9), instrument = TextAt(f.record, 33, 81);
  std::vector<std::vector<uint8_t>> rows;
  {
    std::lock_guard<std::mutex> g(state_->lock);
    // Matching rows are copied under the lock and written after it, so a slow client does not hold
    // up the others. An empty exchange or contract in the query matches all.
    for (const std::vector<uint8_t>& r : state_->abandonments[session.userId]) {
      if (!exchange.empty() && TextAt(r, offsetof(CThostFtdcExecOrderField, ExchangeID), 9) != exchange) continue;
      if (!instrument.empty() && TextAt(r, offsetof(CThostFtdcExecOrderField, InstrumentID), 81) != instrument)
        continue;
      rows.push_back(r);
    }
  }
  uint16_t number = xw::NumberOf("OnRspQryCancelAutoExecOption");
  if (rows.empty()) {
    out.Write(xw::Write(xw::XFrame{number, xw::kLast, f.requestId, {}, {}}));
    return;
  }
  for (size_t i = 0; i < rows.size(); ++i)
    out.Write(xw::Write(xw::XFrame{number, static_cast<uint8_t>(i + 1 == rows.size() ? xw::kLast : 0), f.requestId,
                                   Utf8Info(0, kSuccess), rows[i]}));
}

// An abandonment of automatic exercise: a DCE option of the listing; the
// answer, then its return; kept for the day's queries.
void XOneFront::Abandon(Session& session, SessionSink& sink, const xonewire::XFrame& f) {
  auto& out = static_cast<XOneSink&>(sink);
  CThostFtdcInputExecOrderField in;
  // A record too short for the struct ends here without an answer.
  if (f.record.size() < sizeof in) return;
  std::memcpy(&in, f.record.data(), sizeof in);
  std::string instrument(in.InstrumentID, strnlen(in.InstrumentID, sizeof in.InstrumentID));
  // The shared pointer keeps this listing alive while spec points into it, even if the exchange
  // puts a new one in place meanwhile.
  std::shared_ptr<const InstrumentCatalog> listed = exchange_.Listed();
  const InstrumentSpec* spec = listed->Find(instrument);
  int error = 0;
  std::string text;
  // An unknown contract gets 16; a known one that is no option, not of DCE, or comes with a volume
  // of 0 or less gets 15.
  if (spec == nullptr) {
    error = 16;
    text = "XOne:\xe6\x89\xbe\xe4\xb8\x8d\xe5\x88\xb0\xe5\x90\x88\xe7\xba\xa6";  // 找不到合约
  } else if (!spec->isOption() || std::string(spec->record.ExchangeID) != "DCE" || in.Volume <= 0) {
    error = 15;
    text = "XOne:\xe6\x8a\xa5\xe5\x8d\x95\xe5\xad\x97\xe6\xae\xb5\xe6\x9c\x89\xe8\xaf\xaf";  // 报单字段有误
  }
  if (error != 0) {
    // A refusal is told twice: as the answer, with the request's number, and as an error return,
    // with request number 0. Both carry the request's record back.
    out.Write(xw::Write(xw::XFrame{xw::NumberOf("OnRspCancelAutoExecOptionInsert"), xw::kLast, f.requestId,
                                   Utf8Info(error, text), f.record}));
    out.Write(xw::Write(xw::XFrame{xw::NumberOf("OnErrRtnCancelAutoExecOptionInsert"), xw::kLast, 0,
                                   Utf8Info(error, text), f.record}));
    return;
  }
  CThostFtdcExecOrderField r{};
  std::memcpy(r.BrokerID, in.BrokerID, sizeof r.BrokerID);
  // The investor is the logged-in user, not the one named in the request; the record is also kept
  // under that user.
  Put(r.InvestorID, session.userId);
  std::memcpy(r.InstrumentID, in.InstrumentID, sizeof r.InstrumentID);
  std::memcpy(r.ExecOrderRef, in.ExecOrderRef, sizeof r.ExecOrderRef);
  Put(r.UserID, session.userId);
  r.Volume = in.Volume;
  r.RequestID = f.requestId;
  r.OffsetFlag = in.OffsetFlag;
  r.HedgeFlag = in.HedgeFlag;
  r.ActionType = '2';  // abandon
  r.PosiDirection = in.PosiDirection;
  r.ReservePositionFlag = in.ReservePositionFlag;
  r.CloseFlag = in.CloseFlag;
  Put(r.ExchangeID, "DCE");
  Put(r.ParticipantID, session.brokerId);
  Put(r.ClientID, session.userId);
  Put(r.TraderID, "simfront");
  r.OrderSubmitStatus = '3';
  Put(r.TradingDay, exchange_.tradingDay());
  Put(r.InsertDate, exchange_.tradingDay());
  char now[16];
  int t = exchange_.Clock().Local().hhmmss;
  // Example: 93005 gives 9, 30 and 5, written as "09:30:05".
  std::snprintf(now, sizeof now, "%02d:%02d:%02d", t / 10000, t / 100 % 100, t % 100);
  Put(r.InsertTime, now);
  r.ExecResult = 'n';  // not executed
  r.FrontID = frontId_;
  // Front, session and ExecOrderRef together are what CancelAbandonment looks for later, so all
  // three must be in the kept record.
  r.SessionID = session.sessionId;
  // Already UTF-8: these frames go straight to Write, past the conversion from GBK in Translate.
  Put(r.StatusMsg, "\xe5\xb7\xb2\xe6\x8f\x90\xe4\xba\xa4");  // 已提交
  std::vector<uint8_t> record(static_cast<size_t>(xw::SizeOf(xw::NumberOf("OnRtnCancelAutoExecOption"))), 0);
  {
    std::lock_guard<std::mutex> g(state_->lock);
    int seq = state_->nextAbandonment++;
    Put(r.ExecOrderLocalID, std::to_string(seq));
    Put(r.ExecOrderSysID, "CA" + std::to_string(seq));
    r.BrokerExecOrderSeq = seq;
    // Copied after the numbers are filled in, so the kept record and the one sent below both have
    // them.
    std::memcpy(record.data(), &r, sizeof r);
    state_->abandonments[session.userId].push_back(record);
  }
  out.Write(xw::Write(xw::XFrame{xw::NumberOf("OnRspCancelAutoExecOptionInsert"), xw::kLast, f.requestId,
                                 Utf8Info(0, kSuccess), f.record}));
  out.Write(xw::Write(xw::XFrame{xw::NumberOf("OnRtnCancelAutoExecOption"), xw::kLast, 0, {}, std::move(record)}));
}

// The cancellation of an abandonment of this session's, found by its
// reference, front and session: the answer, then the abandonment again,
// cancelled.
void XOneFront::CancelAbandonment(Session& session, SessionSink& sink, const xonewire::XFrame& f) {
  auto& out = static_cast<XOneSink&>(sink);
  CThostFtdcInputExecOrderActionField in;
  if (f.record.size() < sizeof in) return;
  std::memcpy(&in, f.record.data(), sizeof in);
  char now[16];
  const int t = exchange_.Clock().Local().hhmmss;
  std::snprintf(now, sizeof now, "%02d:%02d:%02d", t / 10000, t / 100 % 100, t % 100);
  std::vector<uint8_t> record;
  {
    std::lock_guard<std::mutex> g(state_->lock);
    for (std::vector<uint8_t>& kept : state_->abandonments[session.userId]) {
      CThostFtdcExecOrderField r;
      std::memcpy(&r, kept.data(), sizeof r);
      // Front and session are compared with those in the request, not with the calling session's
      // own. An abandonment that is already cancelled is passed over, so cancelling it twice ends
      // in the "not found" answer.
      if (std::strncmp(r.ExecOrderRef, in.ExecOrderRef, sizeof r.ExecOrderRef) != 0 || r.FrontID != in.FrontID ||
          r.SessionID != in.SessionID || r.ExecResult == 'c')
        continue;
      r.ExecResult = 'c';
      Put(r.CancelTime, now);
      Put(r.StatusMsg, "\xe5\xb7\xb2\xe6\x92\xa4\xe5\x8d\x95");  // 已撤单
      // Written back into the kept record, so that later queries show the abandonment as
      // cancelled.
      std::memcpy(kept.data(), &r, sizeof r);
      record = kept;
      break;
    }
  }
  const uint16_t answer = xw::NumberOf("OnRspCancelAutoExecOptionAction");
  // An empty record means that the loop found no match, as kept records are not empty.
  if (record.empty()) {
    // 撤单找不到相应报单
    out.Write(xw::Write(xw::XFrame{answer, xw::kLast, f.requestId,
                                   Utf8Info(25, "XOne:\xe6\x92\xa4\xe5\x8d\x95\xe6\x89\xbe\xe4\xb8\x8d\xe5\x88\xb0"
                                                "\xe7\x9b\xb8\xe5\xba\x94\xe6\x8a\xa5\xe5\x8d\x95"),
                                   f.record}));
    return;
  }
  out.Write(xw::Write(xw::XFrame{answer, xw::kLast, f.requestId, Utf8Info(0, kSuccess), f.record}));
  out.Write(xw::Write(xw::XFrame{xw::NumberOf("OnRtnCancelAutoExecOption"), xw::kLast, 0, {}, std::move(record)}));
}

// Runs a connection from accept to close on its own thread. The first frame must be the greeting;
// after it a name server connection gets one answer, and a front connection gets a session whose
// requests are handled one by one, in order.
void XOneFront::Serve(int fd, int role, std::string peer) {
  bool nameServer = role == 2;
  SSL* ssl = nullptr;
  if (role == 3) {
    std::string error;
    sim::SetNonBlocking(fd);
    // The handshake has at most 5000 ms and runs on the worker's thread, so a slow client does not
    // keep others from being accepted.
    ssl = sim::TlsAccept(tls_, fd, 5000, &error);
    if (ssl == nullptr) {
      Log(peer + " dropped: " + error);
      std::lock_guard<std::mutex> g(workersLock_);
      // Taken off the list before the close, under the lock: the system may give the number to a
      // new connection at once, and Stop must not hit that one through a stale entry.
      open_.remove(fd);
      ::close(fd);
      return;
    }
  }
  auto stream = std::make_shared<Stream>(fd, ssl);
  auto sink = std::make_shared<XOneSink>(stream, state_);
  std::shared_ptr<Session> session;
  xw::Reader reader;
  bool greeted = false;
  uint8_t buf[16384];
  while (!stopping_.load() && !sink->IsClosed()) {
    ssize_t n = stream->Read(buf, sizeof buf);
    if (n <= 0) break;
    // One read may bring part of a frame or several frames; the reader keeps the bytes, and the
    // inner loop takes out the complete ones.
    reader.Add(buf, static_cast<size_t>(n));
    xw::XFrame f;
    while (!sink->IsClosed() && reader.Next(&f)) {
      if (!greeted) {
        uint8_t kind = nameServer ? 2 : 1;
        // Eight bytes are compared, so the NUL after the seven letters counts too. Byte 8 must fit
        // the port: 1 for the front, 2 for the name server.
        if (f.message != xw::kHello || f.record.size() != 36 || std::memcmp(f.record.data(), "KVXONE1", 8) != 0 ||
            f.record[8] != kind) {
          Log(peer + " dropped: no X-One greeting");
          sink->Close();
          break;
        }
        greeted = true;
        if (!nameServer) {
          sim::HelloRecord hello{};
          hello.kind = static_cast<uint8_t>(sim::SessionKind::FuturesTrader);
          hello.privateResume = f.record[9];
          hello.publicResume = f.record[10];
          // The session exists from here on, so the code below may use it without a test: the name
          // server's branch leaves before reaching it.
          session = exchange_.AddSession(sink, hello, peer, frontId_);
          Log("X-One session " + std::to_string(session->sessionId));
          // The fault "no front-connected in time" holds the greeting back.
          auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(exchange_.NoConnectMs());
          // Waits in steps of 20 ms, so that a stop or a closed connection ends the wait early.
          while (std::chrono::steady_clock::now() < until && !stopping_.load() && !sink->IsClosed())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          sink->Write(xw::Write(xw::XFrame{xw::kFrontReady, xw::kLast, 0, {}, {}}));
        }
        continue;
      }
      if (nameServer) {
        if (f.message != xw::kNsQuery) {
          sink->Close();
          break;
        }
        xw::XFrame a{xw::kNsAnswer, xw::kLast, 0, {}, std::vector<uint8_t>(128, 0)};
        PutAt(a.record, 0, 128, "tcp://127.0.0.1:" + std::to_string(frontPort_));
        sink->Write(xw::Write(a));
        sink->Close();
        break;
      }
      // The delay holds up this connection's thread alone, and its requests stay in order.
      if (int delay = exchange_.DelayMs(); delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      std::string name = xw::NameOf(f.message);
      std::vector<uint8_t> ctp;
      sim::Msg msg = sim::Msg::End;
      // The two protocols number their messages differently, so the name is the link between them.
      // A name that CTP lacks leaves End, which is tested below.
      for (uint16_t m = static_cast<uint16_t>(sim::Msg::CtpBase); m < static_cast<uint16_t>(sim::Msg::End); ++m)
        if (name == sim::MsgName(static_cast<sim::Msg>(m))) msg = static_cast<sim::Msg>(m);
      if (name == "SubmitUserSystemInfo") {
        int32_t len = 0;
        if (f.record.size() >= 32) std::memcpy(&len, f.record.data() + 28, 4);
        Log("X-One session " + std::to_string(session->sessionId) + " terminal information of " +
            std::to_string(len) + " bytes");
        continue;
      }
      // The fields of the request as decoded, for xone-fields (passwords
      // are never kept).
      std::string user = session->userId;
      if (name == "ReqAuthenticate" && f.record.size() == 113) user = TextAt(f.record, 11, 17);
      if (name == "ReqUserLogin" && f.record.size() == 252) user = TextAt(f.record, 20, 17);
      // Must come before the login branch, which wipes the record; by then there would be nothing
      // left to show.
      std::string shown = ShowFields(name, f.record);
      if (!shown.empty() && !user.empty()) {
        std::lock_guard<std::mutex> g(state_->lock);
        state_->fields[user + "^" + name] = shown;
      }
      if (name == "ReqQryCancelAutoExecOption" || name == "ReqCancelAutoExecOptionInsert" ||
          name == "ReqCancelAutoExecOptionAction") {
        // The exchange does not see these three requests, so the login check and the set errors
        // must be applied here.
        if (!session->loggedIn) {
          sink->Write(xw::Write(xw::XFrame{xw::kRspError, xw::kLast, f.requestId,
                                           Utf8Info(6, "XOne:\xe8\xbf\x98\xe6\xb2\xa1\xe6\x9c\x89\xe7\x99\xbb\xe5\xbd\x95"),
                                           {}}));
          continue;
        }
        if (int error = exchange_.TakeRspError(session->userId, name); error != 0) {
          sink->Write(xw::Write(xw::XFrame{xw::kRspError, xw::kLast, f.requestId, Utf8Info(error, "XOne:rsp-error"), {}}));
          continue;
        }
        if (name == "ReqQryCancelAutoExecOption")
          QueryAbandonments(*session, *sink, f);
        else if (name == "ReqCancelAutoExecOptionAction")
          CancelAbandonment(*session, *sink, f);
        else
          Abandon(*session, *sink, f);
        continue;
      }
      if (name == "ReqAuthenticate" && f.record.size() == 113) {
        // X-One's offsets differ from those of the CTP struct, so the texts are moved over one at
        // a time into a zeroed struct.
        CThostFtdcReqAuthenticateField a{};
        Put(a.BrokerID, TextAt(f.record, 0, 11));
        Put(a.UserID, TextAt(f.record, 11, 17));
        Put(a.UserProductInfo, TextAt(f.record, 28, 21));
        Put(a.AuthCode, TextAt(f.record, 49, 33));
        Put(a.AppID, TextAt(f.record, 82, 31));
        // An account's XOneAppID is checked here (without one any AppID
        // passes); the exchange then checks the rest as for CTP, given the
        // account's CTP AppID.
        auto app = appIds_.find(TextAt(f.record, 11, 17));
        if (app != appIds_.end()) {
          if (!app->second.first.empty() && app->second.first != TextAt(f.record, 82, 31)) {
            Log("X-One session " + std::to_string(session->sessionId) + ": AppID refused for " + user);
            xw::XFrame r{xw::NumberOf("OnRspAuthenticate"), xw::kLast, f.requestId,
                         Utf8Info(63, "XOne:\xe5\xae\xa2\xe6\x88\xb7\xe7\xab\xaf\xe8\xae\xa4\xe8\xaf\x81\xe5\xa4\xb1\xe8\xb4\xa5"),
                         std::vector<uint8_t>(static_cast<size_t>(xw::SizeOf(xw::NumberOf("OnRspAuthenticate"))), 0)};
              PutAt(r.record, 0, 11, a.BrokerID);
              PutAt(r.record, 11, 17, a.UserID);
              PutAt(r.record, 49, 31, a.AppID);
            sink->Write(xw::Write(r));
            explicit_bzero(&a, sizeof a);
            continue;
          }
          // The exchange compares with the account's CTP AppID, which the client did not send;
          // without this replacement it would judge the X-One AppID.
          Put(a.AppID, app->second.second);
        }
        ctp.assign(reinterpret_cast<uint8_t*>(&a), reinterpret_cast<uint8_t*>(&a) + sizeof a);
        // The struct held the AuthCode, so its copy on the stack is wiped once the bytes are in
        // ctp, which is wiped in turn after Handle.
        explicit_bzero(&a, sizeof a);
      } else if (name == "ReqUserLogin" && f.record.size() == 252) {
        // Set before the exchange handles the login, because LoginInfo looks up the user's number
        // while the answer is sent.
        sink->SetUser(user);
        CThostFtdcReqUserLoginField l{};
        Put(l.BrokerID, TextAt(f.record, 9, 11));
        Put(l.UserID, TextAt(f.record, 20, 17));
        Put(l.Password, TextAt(f.record, 37, 25));
        Put(l.UserProductInfo, TextAt(f.record, 62, 21));
        Put(l.ClientIPAddress, TextAt(f.record, 161, 51));
        ctp.assign(reinterpret_cast<uint8_t*>(&l), reinterpret_cast<uint8_t*>(&l) + sizeof l);
        // The received record contains the password and is not needed any more. explicit_bzero is
        // used because a plain memset on dead memory may be removed by the compiler.
        explicit_bzero(f.record.data(), f.record.size());
        explicit_bzero(&l, sizeof l);
      } else if (msg != sim::Msg::End && f.record.size() >= sim::ExpectedRecordSize(msg)) {
        // X-One's record may be longer than CTP's; the exchange gets exactly the size it expects
        // for this message.
        ctp.assign(f.record.begin(), f.record.begin() + sim::ExpectedRecordSize(msg));
      }
      // An empty ctp means that the record's size did not fit the message, an authentication or
      // login of the wrong length included.
      if (msg == sim::Msg::End || ctp.empty()) {
        // A request the exchange does not serve: one last reply with 2049.
        std::string answer = "OnRsp" + name.substr(name.rfind("Req", 0) == 0 ? 3 : 0);
        // "ReqQryX" is answered as "OnRspQryX"; where X-One has no such answer, the general error
        // message carries the 2049 instead.
        uint16_t number = xw::NumberOf(answer);
        xw::XFrame r{number ? number : xw::kRspError, xw::kLast, f.requestId, Utf8Info(2049, kNoData), {}};
        sink->Write(xw::Write(r));
        continue;
      }
      sim::Frame cf{};
      cf.msg = msg;
      cf.requestId = f.requestId;
      cf.isLast = true;
      // The frame points into ctp and does not own the bytes, so ctp must stay unchanged until
      // Handle has returned.
      cf.record = ctp.data();
      cf.recordSize = static_cast<uint32_t>(ctp.size());
      bool armed = true;
      if (msg == sim::Msg::ReqOrderInsert) {
        // Armed before Handle, as the first return of the order can come while that call is still
        // running.
        sink->Expect(sim::Msg::OnRspOrderInsert, sim::Msg::OnRtnOrder, f.requestId, ctp);
      } else if (msg == sim::Msg::ReqFromBankToFutureByFuture || msg == sim::Msg::ReqFromFutureToBankByFuture) {
        bool in = msg == sim::Msg::ReqFromBankToFutureByFuture;
        std::vector<uint8_t> answer = ctp;
        // The request is sent back to the client as the answer's record, so both passwords are
        // wiped from this copy first. The original in ctp keeps them for the exchange.
        explicit_bzero(answer.data() + offsetof(CThostFtdcReqTransferField, Password),
                       sizeof(CThostFtdcReqTransferField::Password));
        explicit_bzero(answer.data() + offsetof(CThostFtdcReqTransferField, BankPassWord),
                       sizeof(CThostFtdcReqTransferField::BankPassWord));
        sink->Expect(in ? sim::Msg::OnRspFromBankToFutureByFuture : sim::Msg::OnRspFromFutureToBankByFuture,
                     in ? sim::Msg::OnRtnFromBankToFutureByFuture : sim::Msg::OnRtnFromFutureToBankByFuture,
                     f.requestId, std::move(answer));
      } else {
        armed = false;
      }
      exchange_.Handle(*session, cf);
      if (armed) sink->Disarm();
      explicit_bzero(ctp.data(), ctp.size());
    }
    // Tested after the complete frames have been handled, so requests ahead of the broken bytes
    // still take effect.
    if (reader.Bad()) {
      Log(peer + " dropped: " + reader.Why());
      break;
    }
  }
  // The order matters: closing stops new writes, RemoveSession takes the session out of the
  // exchange, and Seal waits for a write still in progress. Closing the descriptor earlier could
  // let that write reach a new connection with the same number.
  sink->Close();
  // A connection that failed the greeting and a name server connection have no session to remove.
  if (session) exchange_.RemoveSession(session->id);
  sink->Seal();
  std::lock_guard<std::mutex> g(workersLock_);
  open_.remove(fd);
  ::close(fd);
}

}  // namespace simfront
