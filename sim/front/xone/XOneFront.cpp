#include "XOneFront.h"

#include <iconv.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "Log.h"
#include "Net.h"
#include "XOneFrontWire.h"

namespace simfront {

namespace xw = xonewire;

namespace {

// X-One's texts are UTF-8 (narrow literals here are GBK): "XOne:成功" and
// "XOne:无数据".
constexpr const char* kSuccess = "XOne:\xe6\x88\x90\xe5\x8a\x9f";
constexpr const char* kNoData = "XOne:\xe6\x97\xa0\xe6\x95\xb0\xe6\x8d\xae";

// Text of a fixed field of a byte record (at offset, width).
std::string TextAt(const std::vector<uint8_t>& r, size_t at, size_t width) {
  const char* p = reinterpret_cast<const char*>(r.data() + at);
  return std::string(p, strnlen(p, width));
}
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}
void PutAt(std::vector<uint8_t>& r, size_t at, size_t width, const std::string& text) {
  size_t n = std::min(text.size(), width - 1);
  std::memcpy(r.data() + at, text.data(), n);
}

// The exchange's texts are GBK; X-One's are UTF-8.
std::string GbkToUtf8(const std::string& in) {
  iconv_t cd = iconv_open("UTF-8", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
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

std::vector<uint8_t> Utf8Info(int32_t error, const std::string& text);

std::vector<uint8_t> XOneInfo(const CThostFtdcRspInfoField& rsp) {
  std::string text = GbkToUtf8(std::string(rsp.ErrorMsg, strnlen(rsp.ErrorMsg, sizeof rsp.ErrorMsg)));
  if (text.rfind("CTP:", 0) == 0) text = "XOne:" + text.substr(4);
  return Utf8Info(rsp.ErrorID, text);
}

std::vector<uint8_t> Utf8Info(int32_t error, const std::string& text) {
  std::vector<uint8_t> info(xw::kInfoBytes, 0);
  std::memcpy(info.data(), &error, 4);
  // The message is cut at a whole UTF-8 character within its 81 bytes.
  size_t n = std::min<size_t>(text.size(), 80);
  while (n > 0 && n < text.size() && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(info.data() + 4, text.data(), n);
  return info;
}

// Writes X-One frames to one connection; the exchange calls it under its
// lock from any thread.
class XOneSink final : public SessionSink {
 public:
  explicit XOneSink(int fd) : fd_(fd) {}
  // X-One answers an accepted order with OnRspOrderInsert error 0 before the
  // order's first push; the exchange (as CTP) answers refusals only. The
  // reader thread sets the insert it hands to the exchange, and clears it
  // after.
  void ExpectInsert(const CThostFtdcInputOrderField* in, int32_t requestId) {
    std::lock_guard<std::mutex> g(insertLock_);
    hasInsert_ = in != nullptr;
    if (in) insert_ = *in;
    insertRequest_ = requestId;
  }
  bool Send(sim::Msg msg, int32_t requestId, bool isLast, const CThostFtdcRspInfoField* rsp, const void* record,
            uint32_t recordSize, bool wake) override {
    if (closed_.load()) return false;
    {
      std::unique_lock<std::mutex> g(insertLock_);
      if (hasInsert_ && msg == sim::Msg::OnRspOrderInsert) {
        hasInsert_ = false;
      } else if (hasInsert_ && msg == sim::Msg::OnRtnOrder && record &&
                 std::strncmp(static_cast<const CThostFtdcOrderField*>(record)->OrderRef, insert_.OrderRef,
                              sizeof insert_.OrderRef) == 0) {
        hasInsert_ = false;
        CThostFtdcInputOrderField in = insert_;
        int32_t id = insertRequest_;
        g.unlock();
        if (!SendAccepted(in, id)) return false;
      }
    }
    return Translate(msg, requestId, isLast, rsp, record, recordSize, wake);
  }

 private:
  bool SendAccepted(const CThostFtdcInputOrderField& in, int32_t requestId) {
    xw::XFrame f{xw::NumberOf("OnRspOrderInsert"), xw::kLast, requestId, Utf8Info(0, kSuccess), {}};
    f.record.assign(reinterpret_cast<const uint8_t*>(&in), reinterpret_cast<const uint8_t*>(&in) + sizeof in);
    return Write(xw::Write(f));
  }

 public:
  bool Translate(sim::Msg msg, int32_t requestId, bool isLast, const CThostFtdcRspInfoField* rsp, const void* record,
                 uint32_t recordSize, bool) {
    xw::XFrame f;
    f.requestId = requestId;
    f.flags = isLast ? xw::kLast : 0;
    if (rsp) f.info = XOneInfo(*rsp);
    if (msg == sim::Msg::FailRequests) {
      f.message = xw::kFailRequests;
    } else if (msg == sim::Msg::OnRspError) {
      f.message = xw::kRspError;
    } else {
      f.message = xw::NumberOf(sim::MsgName(msg));
      if (f.message == 0) return true;  // nothing X-One has (market data, SM login)
    }
    if (record) {
      long size = xw::SizeOf(f.message);
      if (f.message == xw::NumberOf("OnRspAuthenticate")) {
        const auto* a = static_cast<const CThostFtdcRspAuthenticateField*>(record);
        f.record.assign(static_cast<size_t>(size), 0);
        PutAt(f.record, 0, 11, a->BrokerID);
        PutAt(f.record, 11, 17, a->UserID);
        PutAt(f.record, 28, 21, a->UserProductInfo);
        PutAt(f.record, 49, 31, a->AppID);
        f.record[80] = static_cast<uint8_t>(a->AppType);
      } else {
        if (size < static_cast<long>(recordSize)) return true;
        f.record.assign(static_cast<size_t>(size), 0);
        std::memcpy(f.record.data(), record, recordSize);
      }
    }
    return Write(xw::Write(f));
  }
  bool Write(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> g(writeLock_);
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) {
        Close();
        return false;
      }
      done += static_cast<size_t>(n);
    }
    return true;
  }
  void Flush() override {}
  void Close() override {
    if (!closed_.exchange(true)) ::shutdown(fd_, SHUT_RDWR);
  }
  bool IsClosed() const override { return closed_.load(); }

 private:
  int fd_;
  std::mutex insertLock_;  // guards hasInsert_, insert_, insertRequest_
  bool hasInsert_ = false;
  CThostFtdcInputOrderField insert_{};
  int32_t insertRequest_ = 0;
  std::mutex writeLock_;  // one frame at a time
  std::atomic<bool> closed_{false};
};

}  // namespace

XOneFront::~XOneFront() { Stop(); }

bool XOneFront::Start(const std::string& host, int port, int nameServerPort, XOnePorts* bound, std::string* error) {
  if (port >= 0) {
    listeners_[0] = sim::ListenTcp(host, port, &bound->front, error);
    if (listeners_[0] < 0) return false;
    frontPort_ = bound->front;
    std::string e6;
    listeners_[1] = sim::ListenTcp("::1", bound->front, &bound->front6, &e6);
  }
  if (nameServerPort >= 0) {
    listeners_[2] = sim::ListenTcp(host, nameServerPort, &bound->nameServer, error);
    if (listeners_[2] < 0) return false;
  }
  wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void XOneFront::Stop() {
  if (stopping_.exchange(true)) return;
  uint64_t one = 1;
  if (wakeFd_ >= 0) (void)!::write(wakeFd_, &one, sizeof one);
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard<std::mutex> g(workersLock_);
    for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
  }
  for (std::thread& t : workers_) t.join();
  for (int& fd : listeners_)
    if (fd >= 0) ::close(fd);
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void XOneFront::AcceptLoop() {
  while (!stopping_.load()) {
    pollfd p[4];
    int roles[4];
    int n = 0;
    for (int i = 0; i < 3; ++i)
      if (listeners_[i] >= 0) {
        p[n] = {listeners_[i], POLLIN, 0};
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
      open_.push_back(fd);
      bool ns = roles[i] == 2;
      workers_.emplace_back([this, fd, ns] { Serve(fd, ns, ns ? "X-One name server peer" : "X-One peer"); });
    }
  }
}

void XOneFront::Serve(int fd, bool nameServer, std::string peer) {
  auto sink = std::make_shared<XOneSink>(fd);
  std::shared_ptr<Session> session;
  xw::Reader reader;
  bool greeted = false;
  uint8_t buf[16384];
  while (!stopping_.load() && !sink->IsClosed()) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    reader.Add(buf, static_cast<size_t>(n));
    xw::XFrame f;
    while (!sink->IsClosed() && reader.Next(&f)) {
      if (!greeted) {
        uint8_t kind = nameServer ? 2 : 1;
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
          session = exchange_.AddSession(sink, hello, peer);
          Log("X-One session " + std::to_string(session->sessionId));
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
      std::string name = xw::NameOf(f.message);
      std::vector<uint8_t> ctp;
      sim::Msg msg = sim::Msg::End;
      for (uint16_t m = static_cast<uint16_t>(sim::Msg::CtpBase); m < static_cast<uint16_t>(sim::Msg::End); ++m)
        if (name == sim::MsgName(static_cast<sim::Msg>(m))) msg = static_cast<sim::Msg>(m);
      if (name == "SubmitUserSystemInfo") {
        int32_t len = 0;
        if (f.record.size() >= 32) std::memcpy(&len, f.record.data() + 28, 4);
        Log("X-One session " + std::to_string(session->sessionId) + " terminal information of " +
            std::to_string(len) + " bytes");
        continue;
      }
      if (name == "ReqQryCancelAutoExecOption") {
        // No abandonments of automatic exercise are kept: one last reply.
        sink->Write(xw::Write(xw::XFrame{xw::NumberOf("OnRspQryCancelAutoExecOption"), xw::kLast, f.requestId, {}, {}}));
        continue;
      }
      if (name == "ReqAuthenticate" && f.record.size() == 113) {
        CThostFtdcReqAuthenticateField a{};
        Put(a.BrokerID, TextAt(f.record, 0, 11));
        Put(a.UserID, TextAt(f.record, 11, 17));
        Put(a.UserProductInfo, TextAt(f.record, 28, 21));
        Put(a.AuthCode, TextAt(f.record, 49, 33));
        Put(a.AppID, TextAt(f.record, 82, 31));
        ctp.assign(reinterpret_cast<uint8_t*>(&a), reinterpret_cast<uint8_t*>(&a) + sizeof a);
      } else if (name == "ReqUserLogin" && f.record.size() == 252) {
        CThostFtdcReqUserLoginField l{};
        Put(l.BrokerID, TextAt(f.record, 9, 11));
        Put(l.UserID, TextAt(f.record, 20, 17));
        Put(l.Password, TextAt(f.record, 37, 25));
        Put(l.UserProductInfo, TextAt(f.record, 62, 21));
        Put(l.ClientIPAddress, TextAt(f.record, 161, 51));
        ctp.assign(reinterpret_cast<uint8_t*>(&l), reinterpret_cast<uint8_t*>(&l) + sizeof l);
        explicit_bzero(f.record.data(), f.record.size());
        explicit_bzero(&l, sizeof l);
      } else if (msg != sim::Msg::End && f.record.size() >= sim::ExpectedRecordSize(msg)) {
        ctp.assign(f.record.begin(), f.record.begin() + sim::ExpectedRecordSize(msg));
      }
      if (msg == sim::Msg::End || ctp.empty()) {
        // A request the exchange does not serve: one last reply with 2049.
        std::string answer = "OnRsp" + name.substr(name.rfind("Req", 0) == 0 ? 3 : 0);
        uint16_t number = xw::NumberOf(answer);
        xw::XFrame r{number ? number : xw::kRspError, xw::kLast, f.requestId, Utf8Info(2049, kNoData), {}};
        sink->Write(xw::Write(r));
        continue;
      }
      sim::Frame cf{};
      cf.msg = msg;
      cf.requestId = f.requestId;
      cf.isLast = true;
      cf.record = ctp.data();
      cf.recordSize = static_cast<uint32_t>(ctp.size());
      bool isInsert = msg == sim::Msg::ReqOrderInsert;
      if (isInsert) sink->ExpectInsert(reinterpret_cast<const CThostFtdcInputOrderField*>(ctp.data()), f.requestId);
      exchange_.Handle(*session, cf);
      if (isInsert) sink->ExpectInsert(nullptr, 0);
      explicit_bzero(ctp.data(), ctp.size());
    }
    if (reader.Bad()) {
      Log(peer + " dropped: " + reader.Why());
      break;
    }
  }
  sink->Close();
  if (session) exchange_.RemoveSession(session->id);
  std::lock_guard<std::mutex> g(workersLock_);
  open_.remove(fd);
  ::close(fd);
}

}  // namespace simfront
