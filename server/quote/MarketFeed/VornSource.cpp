#include "VornSource.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <thread>

#include "DelimitedText.h"
#include "FixedText.h"
#include "QuoteFrames.h"
#include "platform/Process.h"
#include "platform/Profile.h"

namespace marketfeed {

using korvane::text::CopyFixedText;
using korvane::text::FixedText;

namespace {

std::atomic<std::uint16_t> gLanguageId{2052};

using korvane::TQuoteAddr;

std::string AddrKey(const TQuoteAddr& a) {
  return FixedText(a.CompanyNo, sizeof a.CompanyNo) + "_" + FixedText(a.ClientUser, sizeof a.ClientUser);
}

void Wipe(void* p, std::size_t n) {
  volatile std::uint8_t* b = static_cast<volatile std::uint8_t*>(p);
  for (std::size_t i = 0; i < n; ++i) b[i] = 0;
}

// A field of a split line: its text without the quote that opens it.
std::string CsvField(const char* line, const int* offsets, int index) {
  const char* f = line + offsets[index];
  if (*f == '"') ++f;
  std::string t(f);
  if (!t.empty() && t.back() == '"') t.pop_back();
  return t;
}

// Local-address lines: 0 CompanyName, 1 CompanyNo, 2 SiteName, 3 SiteAddrNo,
// 4 Ip, 5 Port, 6 LinkState; the first line of a key counts.
void OnLocalAddressLine(void* context, const char* line, const int* offsets, int count, int) {
  auto* table = static_cast<std::map<std::string, TQuoteAddr>*>(context);
  if (count < 7) return;
  TQuoteAddr a{};
  const std::string name = CsvField(line, offsets, 0), company = CsvField(line, offsets, 1),
                    siteName = CsvField(line, offsets, 2), site = CsvField(line, offsets, 3),
                    ip = CsvField(line, offsets, 4);
  std::memcpy(a.Reserved11, name.data(), std::min<std::size_t>(name.size(), 50));
  std::memcpy(a.CompanyNo, company.data(), std::min<std::size_t>(company.size(), 10));
  std::memcpy(a.Reserved83, siteName.data(), std::min<std::size_t>(siteName.size(), 50));
  std::memcpy(a.ClientUser, site.data(), std::min<std::size_t>(site.size(), 20));
  std::memcpy(a.Ip, ip.data(), std::min<std::size_t>(ip.size(), 50));
  const long port = std::strtol(CsvField(line, offsets, 5).c_str(), nullptr, 10);
  if (port < 0 || port > 65535) return;
  a.Port = static_cast<std::uint16_t>(port);
  a.ConnectFlag = static_cast<char>(std::strtol(CsvField(line, offsets, 6).c_str(), nullptr, 10));
  a.LinkType = 0;
  table->emplace(AddrKey(a), a);
}

// Black-list lines: 0 CompanyNo, 1 SiteAddrNo.
void OnBlackLine(void* context, const char* line, const int* offsets, int count, int) {
  if (count < 2) return;
  static_cast<std::set<std::string>*>(context)->insert(CsvField(line, offsets, 0).substr(0, 10) + "_" +
                                                       CsvField(line, offsets, 1).substr(0, 20));
}

// Fields of a received plain frame (4-byte head, then the packet).
struct Packet {
  std::uint16_t command = 0;
  char lastFlag = '0';
  std::uint16_t recordSize = 0;
  std::uint16_t recordCount = 0;
  std::int32_t error = 0;
  const std::uint8_t* body = nullptr;
  std::size_t bodyLength = 0;
};

bool ReadPacket(const std::uint8_t* frame, std::size_t length, Packet* p) {
  if (length < kFrameHeadSize + kPacketHeaderSize) return false;
  const std::uint8_t* h = frame + kFrameHeadSize;
  std::memcpy(&p->command, h + 16, 2);
  p->lastFlag = static_cast<char>(h[26]);
  std::memcpy(&p->recordSize, h + 27, 2);
  std::memcpy(&p->recordCount, h + 29, 2);
  std::memcpy(&p->error, h + 31, 4);
  p->body = h + kPacketHeaderSize;
  p->bodyLength = length - kFrameHeadSize - kPacketHeaderSize;
  return true;
}

// Probes a TCP connect within timeoutUs; the elapsed microseconds or -1.
long long ProbeConnect(const TQuoteAddr& a, long long timeoutUs) {
  const std::string ip = FixedText(a.Ip, sizeof a.Ip);
  const bool v6 = ip.find(':') != std::string::npos;
  const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
  if (fd < 0) return -1;
  sockaddr_storage sa{};
  socklen_t len;
  if (v6) {
    auto* s = reinterpret_cast<sockaddr_in6*>(&sa);
    s->sin6_family = AF_INET6;
    s->sin6_port = htons(a.Port);
    if (::inet_pton(AF_INET6, ip.c_str(), &s->sin6_addr) != 1) {
      ::close(fd);
      return -1;  // not a numeric address: the zero address would reach this host
    }
    len = sizeof *s;
  } else {
    auto* s = reinterpret_cast<sockaddr_in*>(&sa);
    s->sin_family = AF_INET;
    s->sin_port = htons(a.Port);
    if (::inet_pton(AF_INET, ip.c_str(), &s->sin_addr) != 1) {
      ::close(fd);
      return -1;
    }
    len = sizeof *s;
  }
  const auto start = std::chrono::steady_clock::now();
  ::connect(fd, reinterpret_cast<sockaddr*>(&sa), len);
  long long elapsed = -1;
  pollfd p{fd, POLLOUT, 0};
  const int timeoutMs = static_cast<int>(std::max<long long>(1, (timeoutUs + 999) / 1000));
  int err = 0;
  socklen_t el = sizeof err;
  if (::poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLOUT) &&
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &el) == 0 && err == 0) {
    elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    if (elapsed > timeoutUs) elapsed = -1;
  }
  ::close(fd);
  return elapsed;
}

// A thread that runs its target's body.
class TargetThread : public TThread {
 public:
  explicit TargetThread(TRunnable* target) : TThread(target) {}
  ~TargetThread() override { StopAndJoin(kDestructorJoinMs); }
  void Run() override {}
};

}  // namespace

void SetLanguageId(std::uint16_t id) { gLanguageId = id; }
std::uint16_t LanguageId() { return gLanguageId; }
int LanguageIndex() {
  const std::uint16_t id = gLanguageId;
  return id == 1028 ? 1 : id == 1033 ? 2 : 0;
}

std::int32_t MapLogonError(std::int32_t serverCode) {
  switch (serverCode) {
    case 1001: return 10002;
    case 1002: return 10003;
    case 1003: return 10005;
    case 1004: return 10001;
    default: return serverCode;
  }
}

TVornApi::TVornApi(std::string serverFolder) : folder_(std::move(serverFolder)) {
  for (Link& l : links_) {
    l.client = std::make_unique<TTcpClient>();
    l.client->SetNotify(this);
  }
  if (folder_.empty()) {
    const std::string own = platform::ModuleFolderOf(reinterpret_cast<const void*>(&MapLogonError));
    folder_ = own.substr(0, own.rfind('/'));
    folder_ = folder_.substr(0, folder_.rfind('/'));
  }
  if (RsaMakeKeyPair(1024, &keys_) != 0) keys_ = TRsaKeyTexts{};
  const std::string logFolder = folder_ + "/log/MarketFeed/";
  ::mkdir((folder_ + "/log").c_str(), 0755);
  ::mkdir(logFolder.c_str(), 0755);
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&now, &tm);
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  quoteLog_.SetPath(logFolder + "VornApi " + date + ".Quote.log");
  hisLog_.SetPath(logFolder + "VornApi " + date + ".HisQuote.log");
  const std::string settings = folder_ + "/config/VornApi.Default.pub";
  klineMax_ = platform::ProfileGetInt(settings, "VornApi", "klinemaxcount", 100000);
  saveStockCode_ = platform::ProfileGetInt(settings, "VornApi", "savestockcode", 0);
  stockCodes_.SetSetting(saveStockCode_);
  passwordOffset_ = platform::ProfileGetInt(settings, "VornApi", "passwordoffset", 17) & 0xFF;
  quotes_->log = [this](const std::string& line) { quoteLog_.Write(line); };
  store_.SetCodeMaps(&codeMaps_);
  quotes_->SetCodeMaps(&codeMaps_);
  quotes_->SetSpreadTimes(&spreadTimes_);
  MakeHistory();
}

TVornApi::~TVornApi() {
  std::unique_ptr<TThread> thread;
  {
    std::lock_guard<std::mutex> lock(threadMutex_);
    thread = std::move(housekeeping_);
  }
  if (thread) thread->StopAndJoin(TThread::kDestructorJoinMs);
  events_.Clear();
  funcs_.Clear();
  // The receive threads call back into this object (and each may reach the
  // other link): end both before either client goes.
  for (Link& l : links_) l.client->StopAndJoin(TThread::kDestructorJoinMs);
  for (Link& l : links_) {
    l.client->SetNotify(nullptr);
    l.client.reset();
  }
  std::lock_guard<std::mutex> lock(userMutex_);
  Wipe(links_[kQuote].current.Password, sizeof links_[kQuote].current.Password);
}

// ---- Callback sets and events ----------------------------------------------

std::int32_t TVornApi::RegisterSpi(korvane::IVQuoteEventSpi* spi) { return events_.Add(spi) ? 1 : 0; }
std::int32_t TVornApi::UnregisterSpi(korvane::IVQuoteEventSpi* spi) { return events_.Remove(spi) ? 1 : 0; }
std::int32_t TVornApi::RegisterFuncSpi(korvane::IVQuoteFuncSpi* spi) { return funcs_.Add(spi) ? 1 : 0; }
std::int32_t TVornApi::UnregisterFuncSpi(korvane::IVQuoteFuncSpi* spi) { return funcs_.Remove(spi) ? 1 : 0; }

void TVornApi::FireConnect(char link) {
  events_.ForEach([&](korvane::IVQuoteEventSpi* s) { s->OnConnect(link); });
}
void TVornApi::FireDisconnect(char link) {
  events_.ForEach([&](korvane::IVQuoteEventSpi* s) { s->OnDisconnect(link); });
}
void TVornApi::FireLogin(const char* user, std::int32_t code, char link) {
  events_.ForEach([&](korvane::IVQuoteEventSpi* s) { s->OnLogin(user, code, link); });
}
void TVornApi::FireInitComplete() {
  events_.ForEach([&](korvane::IVQuoteEventSpi* s) { s->OnInitComplete(); });
}
void TVornApi::FireInitProgress(std::int32_t stage) {
  events_.ForEach([&](korvane::IVQuoteEventSpi* s) { s->OnInitProgress(stage); });
}

// ---- Simple slots ------------------------------------------------------------

bool TVornApi::IsReady() { return links_[kQuote].client->IsConnected() && initialised_; }

std::int32_t TVornApi::IsLinksReady() {
  return IsReady() && links_[kHistory].client->IsConnected() && historyReady_ ? 1 : 0;
}

std::int32_t TVornApi::GetQuoteAddr(TQuoteAddr* out) {
  if (out == nullptr) return 0;
  // The bytes before the password: the password itself never leaves.
  std::lock_guard<std::mutex> lock(userMutex_);
  std::memcpy(out, &links_[kQuote].current, offsetof(TQuoteAddr, Password));
  if (sourceMode_ == 2) {
    std::memset(out->User, 0, sizeof out->User);
    // 101: the subordinate source has not reported a connection yet; once
    // it has, the caller's own link state stays.
    if (!subordinateConnected_) out->ConnectFlag = 101;
  }
  return 1;
}

std::int32_t TVornApi::GetHisQuoteAddr(TQuoteAddr* out) {
  if (out == nullptr) return 0;
  std::lock_guard<std::mutex> lock(userMutex_);
  std::memcpy(out, &links_[kHistory].current, offsetof(TQuoteAddr, Password));
  return 1;
}

std::int32_t TVornApi::SetAccessApi(void* accessApi) {
  access_ = static_cast<korvane::IAccessGateway*>(accessApi);
  return 0;
}

std::int32_t TVornApi::SetCompany(char, const char* companyNo, std::uint16_t languageId) {
  CopyFixedText(company_, sizeof company_, companyNo);
  SetLanguageId(languageId);
  return 0;
}

std::int32_t TVornApi::GetCompanyNo(char* out21) {
  if (out21 == nullptr) return 0;
  std::memcpy(out21, company_, sizeof company_);
  out21[20] = 0;
  return 1;
}

bool TVornApi::IsCompany0101() { return std::strncmp(company_, "0101", 4) == 0; }

std::vector<std::string> TVornApi::ServerTexts() {
  std::lock_guard<std::mutex> lock(textMutex_);
  return serverTexts_;
}

std::int32_t TVornApi::Stop() {
  {
    std::lock_guard<std::mutex> lock(threadMutex_);
    if (housekeeping_) housekeeping_->Stop();
  }
  events_.Clear();
  quotes_->Clear();
  for (Link& l : links_) l.client->Disconnect(2);
  return 0;
}

// ---- Opening, logon and account switching --------------------------------------

std::int32_t TVornApi::Open(std::int32_t, std::int32_t) {
  LoadAccessData();
  if (sourceMode_ == 2) {
    // Real-time quotes come from the subordinate source; only history here.
    OpenHLink();
    OpenSubordinateSource();
    return 0;
  }
  char user[21], password[21];
  {
    std::lock_guard<std::mutex> lock(userMutex_);
    std::memcpy(user, links_[kQuote].current.User, sizeof user);
    std::memcpy(password, links_[kQuote].current.Password, sizeof password);
  }
  Login(user, password);
  Wipe(password, sizeof password);
  return 0;
}

std::int32_t TVornApi::Reconnect() {
  if (IsLinksReady()) return 0;
  OpenHLink();
  // In source mode 2 the subordinate source holds the quotes: the own quote
  // link stays closed.
  if (sourceMode_ == 2) return 0;
  return OpenQLink();
}

std::int32_t TVornApi::Login(const char* user, const char* password) {
  char u[21], p[21];
  CopyFixedText(u, sizeof u, user);
  CopyFixedText(p, sizeof p, password);
  TQuoteAddr& cur = links_[kQuote].current;
  auto store = [&] {
    std::lock_guard<std::mutex> lock(userMutex_);
    std::memcpy(cur.User, u, sizeof u);
    std::memcpy(cur.Password, p, sizeof p);
  };
  std::int32_t result = 0;
  bool haveUser, same;
  {
    std::lock_guard<std::mutex> lock(userMutex_);
    haveUser = cur.User[0] != 0;
    same = std::memcmp(cur.User, u, sizeof u) == 0 && std::memcmp(cur.Password, p, sizeof p) == 0;
  }
  if (!opened_) {
    store();
  } else if (!links_[kQuote].client->IsConnected()) {
    store();
    result = Reconnect();
  } else if (!initialised_) {
    if (!haveUser && u[0] != 0) {
      logonPending_ = true;
      store();
    }
  } else if (u[0] == 0 && haveUser) {
    store();
    ConnectLink(kQuote);
    quoteLog_.Write("LoginOut");
  } else if (haveUser && !same) {
    store();
    ConnectLink(kQuote);
    std::lock_guard<std::mutex> lock(userMutex_);
    quoteLog_.Format("Switch Account Relogin(%s:%d)", FixedText(cur.Ip, sizeof cur.Ip).c_str(), cur.Port);
  } else {
    store();
    result = SendLogon(kQuote);
  }
  Wipe(p, sizeof p);
  return result;
}

int TVornApi::ConnectLink(LinkId id) {
  TQuoteAddr a;
  {
    std::lock_guard<std::mutex> lock(userMutex_);
    a = links_[id].current;
  }
  const int r = links_[id].client->Connect(FixedText(a.Ip, sizeof a.Ip).c_str(), a.Port);
  Wipe(a.Password, sizeof a.Password);
  return r;
}

int TVornApi::OpenQLink() {
  if (links_[kQuote].client->IsConnected() && initialised_) return 0;
  TQuoteAddr selected;
  {
    std::lock_guard<std::mutex> lock(userMutex_);
    selected = links_[kQuote].selected;
  }
  auto connect = [&](bool withMode) {
    TQuoteAddr a;
    {
      std::lock_guard<std::mutex> lock(userMutex_);
      a = links_[kQuote].current;
    }
    if (withMode)
      quoteLog_.Format("OpenQLink(%s:%d) spe:%d", FixedText(a.Ip, sizeof a.Ip).c_str(), a.Port, sourceMode_.load());
    else
      quoteLog_.Format("OpenQLink(%s:%d)", FixedText(a.Ip, sizeof a.Ip).c_str(), a.Port);
    ConnectLink(kQuote);
    return 1;
  };
  if (TryAddress(selected) || TestAddresses(false)) return connect(true);
  if (firstTest_.exchange(false) && TestAddresses(false)) return connect(false);
  FireDisconnect('Q');
  return 0;
}

int TVornApi::OpenHLink() {
  if (links_[kHistory].client->IsConnected() && historyReady_) return 0;
  TQuoteAddr selected;
  {
    std::lock_guard<std::mutex> lock(userMutex_);
    selected = links_[kHistory].selected;
  }
  if (!TryAddress(selected) && !TestAddresses(true)) return 0;
  TQuoteAddr a;
  {
    std::lock_guard<std::mutex> lock(userMutex_);
    a = links_[kHistory].current;
  }
  hisLog_.Format("OpenHLink(%s:%d)", FixedText(a.Ip, sizeof a.Ip).c_str(), a.Port);
  ConnectLink(kHistory);
  return 1;
}

// ---- Link callbacks ------------------------------------------------------------

void TVornApi::OnConnect(TTcpClient* client) {
  const LinkId id = IdOf(client);
  {
    // A new session: no keys until its key answer.
    std::lock_guard<std::mutex> lock(links_[id].keyMutex);
    links_[id].sendKey = TIdeaKey{};
    links_[id].receiveKey = TIdeaKey{};
  }
  if (id == kQuote) {
    quoteLog_.Write("OnConnect Quote");
  } else {
    hisLog_.Write("OnConnect HisQuote");
  }
  FireConnect(Letter(id));
  const std::vector<std::uint8_t> hello = BuildHelloPacket(LanguageId(), keys_.PublicText);
  const std::vector<std::uint8_t> frame = CompressedFrame(hello.data(), hello.size());
  if (!frame.empty()) client->Send(frame.data(), static_cast<int>(frame.size()));
}

void TVornApi::OnDisconnect(TTcpClient* client, int reason) {
  const LinkId id = IdOf(client);
  if (id == kHistory) {
    hisLog_.Write("OnDisconnect HisQuote");
    FireDisconnect('H');
    return;
  }
  if (reason == 3) return;
  bool haveUser, havePassword;
  {
    std::lock_guard<std::mutex> lock(userMutex_);
    haveUser = links_[kQuote].current.User[0] != 0;
    havePassword = links_[kQuote].current.Password[0] != 0;
  }
  if (haveUser) pauseSeconds_ = 5;
  if (!initialised_ && haveUser && havePassword) logonPending_ = true;
  quoteLog_.Write("OnDisconnect Quote");
  FireDisconnect('Q');
}

int TVornApi::OnRecv(TTcpClient* client, const char* data, int length) {
  const LinkId id = IdOf(client);
  const FrameHandler handler = [this, id](const std::uint8_t* f, std::size_t n) {
    try {
      if (id == kQuote)
        OnQuotePacket(f, n);
      else
        OnHisPacket(f, n);
    } catch (const std::exception& e) {
      (id == kQuote ? quoteLog_ : hisLog_).Format("packet handler failed: %s", e.what());
    } catch (...) {
      (id == kQuote ? quoteLog_ : hisLog_).Write("packet handler failed");
    }
  };
  // The receive key is written only on this thread (by the key answer).
  return ParseQuoteFrames(reinterpret_cast<const std::uint8_t*>(data), static_cast<std::size_t>(length), &handler,
                          &links_[id].receiveKey);
}

// ---- Sending -------------------------------------------------------------------

int TVornApi::SendPacket(LinkId id, const std::vector<std::uint8_t>& packet) {
  std::vector<std::uint8_t> frame = PlainFrame(packet.data(), packet.size());
  if (frame.empty()) return 0;
  const int sent = links_[id].client->Send(frame.data(), static_cast<int>(frame.size()));
  Wipe(frame.data(), frame.size());
  return sent;
}

int TVornApi::SendRequest(LinkId id, std::uint16_t command, const void* body, std::uint16_t size, bool language) {
  std::vector<std::uint8_t> packet(kPacketHeaderSize + size, 0);
  const TPacketHeader h = MakeHeader(command, language ? LanguageId() : 0, size);
  std::memcpy(packet.data(), &h, sizeof h);
  if (size > 0 && body != nullptr) std::memcpy(packet.data() + kPacketHeaderSize, body, size);
  return SendPacket(id, packet);
}

int TVornApi::SendHeartbeat(LinkId id) {
  TIdeaKey key;
  {
    std::lock_guard<std::mutex> lock(links_[id].keyMutex);
    key = links_[id].sendKey;
  }
  const std::vector<std::uint8_t> beat = BuildHeartbeatPacket(LanguageId());
  const std::vector<std::uint8_t> frame = EncryptedFrame(beat.data(), beat.size(), key);
  Wipe(&key, sizeof key);
  return links_[id].client->Send(frame.data(), static_cast<int>(frame.size()));
}

int TVornApi::SendLogon(LinkId id) {
  std::vector<std::uint8_t> packet(kPacketHeaderSize + kLogonBodySize, 0);
  TPacketHeader h = MakeHeader(id == kQuote ? kCmdQuoteLogon : kCmdHisLogon, LanguageId(), kLogonBodySize);
  std::memcpy(h.CompanyText, accessCompany_, 10);
  std::memcpy(packet.data(), &h, sizeof h);
  TLogonBody body{};
  if (id == kQuote) {
    body.LinkLetter = 'U';
    if (!logonPending_) {
      std::lock_guard<std::mutex> lock(userMutex_);
      const TQuoteAddr& cur = links_[kQuote].current;
      std::memcpy(body.User, cur.User, strnlen(cur.User, 20));
      // The server undoes the shift; the password goes nowhere else.
      const std::size_t n = strnlen(cur.Password, 20);
      for (std::size_t i = 0; i < n; ++i)
        body.Password[i] = static_cast<char>(static_cast<std::uint8_t>(cur.Password[i]) + passwordOffset_);
    }
    std::strcpy(body.ClientText, "korvane v9.3.1");
  } else {
    body.LinkLetter = 'W';
    std::strcpy(body.ClientText, "korvane v9.3");
  }
  std::memcpy(packet.data() + kPacketHeaderSize, &body, sizeof body);
  Wipe(&body, sizeof body);
  const int sent = SendPacket(id, packet);
  Wipe(packet.data(), packet.size());
  return sent;
}

// ---- Received packets ----------------------------------------------------------

void TVornApi::OnAuthRsp(LinkId id, const std::uint8_t* frame, std::size_t length) {
  const char* failed = id == kQuote ? "Authentication failed：TalloOnAuth2 error(OnAuthRspQ)"
                                    : "Authentication failed：TalloOnAuth2 error(OnAuthRspH)";
  if (length < kKeyAnswerMinFrame) {
    quoteLog_.Write(failed);
    return;
  }
  const std::uint8_t* body = frame + kFrameHeadSize + kPacketHeaderSize;
  std::string sendText, receiveText;
  if (RsaUnwrapKey(&sendText, body + 1, keys_.PrivateText) != 0 ||
      RsaUnwrapKey(&receiveText, body + 202, keys_.PrivateText) != 0) {
    quoteLog_.Write(failed);
    return;
  }
  // A key ends at its first zero byte, like the text it is.
  sendText.resize(strnlen(sendText.c_str(), sendText.size()));
  receiveText.resize(strnlen(receiveText.c_str(), receiveText.size()));
  {
    std::lock_guard<std::mutex> lock(links_[id].keyMutex);
    IdeaSetKey(&links_[id].sendKey, reinterpret_cast<const std::uint8_t*>(sendText.data()),
               static_cast<std::uint32_t>(sendText.size()));
    IdeaSetKey(&links_[id].receiveKey, reinterpret_cast<const std::uint8_t*>(receiveText.data()),
               static_cast<std::uint32_t>(receiveText.size()));
  }
  Wipe(sendText.data(), sendText.size());
  Wipe(receiveText.data(), receiveText.size());
  if (id == kQuote) {
    std::uint16_t ms;
    std::memcpy(&ms, body + 405, 2);
    heartbeatMs_ = ms;
    quoteLog_.Write("OnAuthRsp Quote");
  }
  if (SendLogon(id) <= 0) {
    quoteLog_.Write(id == kQuote ? "Login failed(OnAuthRspQ)" : "Login failed(OnAuthRspH)");
    links_[id].client->Disconnect(2);
  }
}

void TVornApi::OnLogonQ(const std::uint8_t* frame, std::size_t length) {
  Packet p;
  if (!ReadPacket(frame, length, &p) || p.bodyLength < 52) {
    quoteLog_.Format("logon reply of %zu bytes ignored", length);
    return;
  }
  const std::string user = FixedText(reinterpret_cast<const char*>(p.body + 1), 51);
  quoteLog_.Format("OnLogonQ ErrorCode:%d(OnLogonQuote) UserName:%s", p.error, user.c_str());
  FireLogin(user.c_str(), MapLogonError(p.error), 'Q');
  {
    std::lock_guard<std::mutex> lock(userMutex_);
    CopyFixedText(loggedUser_, sizeof loggedUser_, user.substr(0, 20).c_str());
  }
  if (p.error != 0) {
    {
      std::lock_guard<std::mutex> lock(userMutex_);
      Wipe(links_[kQuote].current.User, sizeof links_[kQuote].current.User);
      Wipe(links_[kQuote].current.Password, sizeof links_[kQuote].current.Password);
    }
    ConnectLink(kQuote);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(textMutex_);
    serverTexts_.clear();
  }
  std::uint8_t rights[72] = {};
  {
    std::lock_guard<std::mutex> lock(userMutex_);
    std::memcpy(rights, links_[kQuote].current.User, strnlen(links_[kQuote].current.User, 20));
  }
  SendRequest(kQuote, kCmdUserRightQry, rights, sizeof rights, false);
  const std::uint8_t strikes[51] = {};
  SendRequest(kQuote, kCmdStockStrikeQry, strikes, sizeof strikes, false);
  if (initialised_) {
    // Relogon: the subscriptions are renewed before the subscribers hear of
    // it, so whatever they subscribe then comes after the renewal.
    quotes_->Resubscribe();
    FireInitComplete();
    quoteLog_.Write("OnInitComplete (RelogonQ) !!!");
    const std::uint8_t first[51] = {};
    SendRequest(kQuote, kCmdUnderlyingQry, first, sizeof first);
    // The server closes its links at a new trading day: what it lists may
    // have changed since the load.
    renewing_ = false;
    RenewContracts("relogon");
  } else {
    LoadBaseDataFiles();
    quoteLog_.Write("QryContractData");
    FireInitProgress(3);
    const std::uint8_t first[51] = {};
    SendRequest(kQuote, kCmdContractQry, first, sizeof first);
  }
}

void TVornApi::OnLogonH(const std::uint8_t* frame, std::size_t length) {
  Packet p;
  if (!ReadPacket(frame, length, &p) || p.bodyLength < 60) {
    hisLog_.Format("logon reply of %zu bytes ignored", length);
    return;
  }
  std::uint32_t online;
  std::memcpy(&online, p.body + 56, 4);
  hisLog_.Format("OnLogonH ErrorCode:%d OnLine:%u", p.error, online);
  if (p.error != 0) {
    links_[kHistory].client->Disconnect(2);
    return;
  }
  const std::string user = FixedText(reinterpret_cast<const char*>(p.body + 1), 51);
  FireLogin(user.c_str(), historyReady_ ? 0 : 1, 'H');
  if (historyReady_) {
    hisLog_.Write("OnInitComplete (RelogonH) !!!");
    history_->Relogon();
  } else {
    const std::uint8_t first[11] = {};
    SendRequest(kHistory, kCmdTimeBucketQry, first, sizeof first, false);
  }
}

void TVornApi::OnQuotePacket(const std::uint8_t* frame, std::size_t length) {
  Packet p;
  if (!ReadPacket(frame, length, &p)) {
    quoteLog_.Format("packet of %zu bytes ignored", length);
    return;
  }
  switch (p.command) {
    case kCmdKeyAnswer:
      OnAuthRsp(kQuote, frame, length);
      break;
    case kCmdHisLogonRsp:
    case kCmdQuoteLogonRsp:
      OnLogonQ(frame, length);
      break;
    case kCmdContractData:
      OnContractCodes(p.body, p.bodyLength, p.recordCount);
      break;
    case kCmdStockData:
      OnStrikeRecords(p.body, p.bodyLength, p.recordCount, p.recordSize);
      break;
    case kCmdQuoteFull:
    case kCmdQuoteChange:
      quotes_->OnQuoteData(p.body, p.bodyLength, p.recordCount);
      break;
    case kCmdDepthFull:
    case kCmdDepthChange:
      quotes_->OnDepthData(p.body, p.bodyLength, p.recordCount, p.command == kCmdDepthFull);
      break;
    case kCmdContractEnd:
      if (p.lastFlag == '1') {
        if (p.bodyLength < 51) {
          quoteLog_.Write("contract page end without its key ignored");
          break;
        }
        SendRequest(kQuote, kCmdContractQry, p.body, 51);
        break;
      }
      if (initialised_) {
        // The end of a renewal: new contracts join, the underlyings are
        // asked again and a completion follows their end.
        renewing_ = false;
        if (const std::size_t count = store_.ContractCount(); count > countBeforeRenewal_) {
          quoteLog_.Format("contract list renewed: %zu new contracts", count - countBeforeRenewal_);
          AfterContracts();
          renewed_ = true;
        }
        if (renewed_) {
          const std::uint8_t first[51] = {};
          SendRequest(kQuote, kCmdUnderlyingQry, first, sizeof first);
        }
        break;
      }
      quoteLog_.Write("OnContractRsp");
      quoteLog_.Write("QryUnderlayData");
      AfterContracts();
      FireInitProgress(4);
      {
        const std::uint8_t first[51] = {};
        SendRequest(kQuote, kCmdUnderlyingQry, first, sizeof first);
      }
      break;
    case kCmdUnderlyingEnd:
      if (p.lastFlag == '1') {
        if (p.bodyLength < 51) {
          quoteLog_.Write("underlying page end without its key ignored");
          break;
        }
        SendRequest(kQuote, kCmdUnderlyingQry, p.body, 51);
        break;
      }
      quoteLog_.Write("OnUnderlayRsp");
      if (!initialised_) {
        FireInitProgress(6);
        LoadLateFiles();
        FinishBaseData();
      } else if (renewed_) {
        renewed_ = false;
        FireInitComplete();
        quoteLog_.Write("OnInitComplete (contracts renewed) !!!");
      }
      break;
    case kCmdUnderlyingData:
      OnUnderlyingRecords(p.body, p.bodyLength, p.recordCount, initialised_);
      break;
    case kCmdUnderlyingNotice:
      quoteLog_.Write("CMD_QTE_ContUnderlyNotice");
      // A main contract moved to a month not listed here: a new day's list.
      if (OnUnderlyingRecords(p.body, p.bodyLength, p.recordCount, true) > 0 && initialised_)
        RenewContracts("a main contract names a month not listed");
      break;
    case kCmdForcedLogout: {
      std::string user;
      {
        std::lock_guard<std::mutex> lock(userMutex_);
        user = FixedText(links_[kQuote].current.User, sizeof links_[kQuote].current.User);
      }
      FireLogin(user.c_str(), 10006, 'Q');
      {
        std::lock_guard<std::mutex> lock(userMutex_);
        Wipe(links_[kQuote].current.User, sizeof links_[kQuote].current.User);
        Wipe(links_[kQuote].current.Password, sizeof links_[kQuote].current.Password);
      }
      links_[kQuote].client->Disconnect(2);
      break;
    }
    case kCmdStockStrikeRsp:
      quoteLog_.Write("OnStockStrikePriceRsp");
      break;
    case kCmdUserRightRsp:
      quoteLog_.Write("OnUserRightRsp");
      FireInitProgress(15);
      break;
    case kCmdServerTexts: {
      // Records of the record size (variable ones: the body walked to its end).
      const std::size_t size = p.recordSize > 0 ? p.recordSize : p.bodyLength;
      if (size == 0) break;
      std::lock_guard<std::mutex> lock(textMutex_);
      for (std::size_t at = 0; at + size <= p.bodyLength; at += size)
        serverTexts_.push_back(FixedText(reinterpret_cast<const char*>(p.body + at), size));
      break;
    }
    default:
      history_->OnQuotePacket(p.command, frame, length);
      break;
  }
}

void TVornApi::OnHisPacket(const std::uint8_t* frame, std::size_t length) {
  Packet p;
  if (!ReadPacket(frame, length, &p)) {
    hisLog_.Format("packet of %zu bytes ignored", length);
    return;
  }
  auto nextPage = [&](std::uint16_t command, std::uint16_t keySize) {
    if (p.bodyLength < keySize) {
      hisLog_.Format("page end %u without its key ignored", p.command);
      return;
    }
    SendRequest(kHistory, command, p.body, keySize, false);
  };
  switch (p.command) {
    case kCmdKeyAnswer:
      OnAuthRsp(kHistory, frame, length);
      break;
    case kCmdHisLogonRsp:
      OnLogonH(frame, length);
      break;
    case kCmdTimeBucketData:
    case kCmdCommodityBucketData:
    case kCmdTempTemplateData:
      OnTemplatePacket(p.command, p.body, p.bodyLength, p.recordCount, p.recordSize);
      break;
    case kCmdTimeBucketEnd:
      if (p.lastFlag == '1') {
        nextPage(kCmdTimeBucketQry, 11);
        break;
      }
      hisLog_.Write("OnTimeBucketRsp");
      {
        const std::uint8_t first[21] = {};
        SendRequest(kHistory, kCmdCommodityBucketQry, first, sizeof first, false);
      }
      break;
    case kCmdCommodityBucketEnd:
      if (p.lastFlag == '1') {
        nextPage(kCmdCommodityBucketQry, 21);
        break;
      }
      hisLog_.Write("OnCommodityTimeBucketRsp");
      hisLog_.Write("QryCommodityExTimeBucketData");
      {
        const std::uint8_t first[32] = {};
        SendRequest(kHistory, kCmdTempTemplateQry, first, sizeof first, false);
      }
      break;
    case kCmdTempTemplateEnd:
      if (p.lastFlag == '1') {
        nextPage(kCmdTempTemplateQry, 32);
        break;
      }
      hisLog_.Write("OnCommodityTimeBucketRspEx");
      hisLog_.Write("HisQuote Ready");
      if (historyReady_) break;
      historyReady_ = true;
      BuildTemplates();
      FireInitProgress(13);
      {
        std::lock_guard<std::mutex> lock(readyMutex_);
      }
      readyCv_.notify_all();
      break;
    default:
      history_->OnHistoryPacket(p.command, frame, length);
      break;
  }
}

void TVornApi::FinishBaseData() {
  if (links_[kHistory].client->IsConnected() && !historyReady_) {
    std::unique_lock<std::mutex> lock(readyMutex_);
    readyCv_.wait_for(lock, std::chrono::milliseconds(2000), [this] { return historyReady_.load(); });
  }
  // The stock-code file, once a run, in the server folder (ServiceHost's
  // working folder).
  std::string error;
  if (!stockCodes_.WriteOnce(
          folder_ + "/stockcode.txt",
          [this](const std::string& code) {
            std::string name;
            return store_.ContractName(code, &name) && !name.empty();
          },
          &error) &&
      !error.empty())
    quoteLog_.Format("stockcode.txt not written: %s", error.c_str());
  initialised_ = true;
  RefreshReferType();
  AddStoredSpreads();
  ReplayWaitingContracts();
  FireInitComplete();
  quoteLog_.Write("OnQryComplete !!!");
  if (logonPending_.exchange(false)) {
    quoteLog_.Write("Switch UserNo !!!");
    ConnectLink(kQuote);
  }
  pauseSeconds_ = 0;
  StartHousekeeping();
}

void TVornApi::StartHousekeeping() {
  std::lock_guard<std::mutex> lock(threadMutex_);
  if (housekeeping_) {
    housekeeping_->Start();  // clears a stop flag Stop may have set
    return;
  }
  housekeeping_ = std::make_unique<TargetThread>(static_cast<TRunnable*>(this));
  housekeeping_->Start();
}

void TVornApi::Run() {
  TThread* self;
  {
    std::lock_guard<std::mutex> lock(threadMutex_);
    self = housekeeping_.get();
  }
  const std::uint32_t period = std::max<std::uint32_t>(5, heartbeatMs_ / 1000);
  std::uint64_t pass = 0;
  while (self != nullptr && !self->IsStopped()) {
    // One-second passes, woken early by the stop flag.
    for (int i = 0; i < 10 && !self->IsStopped(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (self->IsStopped()) break;
    try {
      if (pauseSeconds_ > 0) {
        --pauseSeconds_;
        continue;
      }
      if (++pass % period != 0) continue;
      if (links_[kHistory].client->IsConnected() && historyReady_)
        SendHeartbeat(kHistory);
      else
        OpenHLink();
      if (sourceMode_ != 2) {
        if (IsReady())
          SendHeartbeat(kQuote);
        else
          OpenQLink();
      }
    } catch (const std::exception& e) {
      quoteLog_.Format("housekeeping pass failed: %s", e.what());
    } catch (...) {
      quoteLog_.Write("housekeeping pass failed");
    }
  }
}

// ---- Access data and addresses -------------------------------------------------

void TVornApi::LoadAccessData() {
  opened_ = true;
  if (access_ != nullptr) {
    LoadAccessAddresses(false);
    LoadAccessAddresses(true);
    LoadAccessLists();
    char company[11] = {};
    if (access_->GetQuoteCompany(company) > 0) std::memcpy(accessCompany_, company, 10);
  }
  SelectSavedAddresses();
  LoadBlackAddresses();
}

namespace {

// A list of the access provider: count / 256 + 1 page calls, each after the
// leading text of the last record of the one before; a page of fewer than
// one record ends it.
template <class Record, class Fetch, class KeyOf>
std::vector<Record> ReadAccessList(int count, Fetch fetch, KeyOf keyOf) {
  std::vector<Record> all;
  std::vector<Record> page(256);
  std::string from;
  for (int call = 0; call < std::max(count, 0) / 256 + 1; ++call) {
    const int n = std::min(fetch(from.c_str(), page.data(), 256, 1), 256);
    if (n < 1) break;
    all.insert(all.end(), page.begin(), page.begin() + n);
    from = keyOf(page[static_cast<std::size_t>(n) - 1]);
  }
  return all;
}

struct CodeText {
  char text[korvane::kExcludedCodeSize];
};

}  // namespace

void TVornApi::LoadAccessLists() {
  AccessLists lists;
  korvane::IAccessGateway* a = access_;
  const auto codes = ReadAccessList<CodeText>(
      a->GetExcludedCodeCount(),
      [a](const char* from, CodeText* out, int n, int flag) { return a->GetExcludedCodes(from, out, n, flag); },
      [](const CodeText& c) { return FixedText(c.text, sizeof c.text); });
  for (const CodeText& c : codes) lists.excludedCodes.push_back(FixedText(c.text, sizeof c.text));
  lists.commodityMappings = ReadAccessList<korvane::TCommodityMapping>(
      a->GetCommodityMappingCount(),
      [a](const char* from, korvane::TCommodityMapping* out, int n, int flag) {
        return a->GetCommodityMappings(from, out, n, flag);
      },
      [](const korvane::TCommodityMapping& m) { return FixedText(m.SourceCommodityNo, sizeof m.SourceCommodityNo); });
  lists.strikeScales = ReadAccessList<korvane::TStrikeScale>(
      a->GetStrikeScaleCount(),
      [a](const char* from, korvane::TStrikeScale* out, int n, int flag) {
        return a->GetStrikeScales(from, out, n, flag);
      },
      [](const korvane::TStrikeScale& k) { return FixedText(k.CommodityNo, sizeof k.CommodityNo); });
  lists.rateLegs = ReadAccessList<korvane::TRateLeg>(
      a->GetRateLegCount(),
      [a](const char* from, korvane::TRateLeg* out, int n, int flag) { return a->GetRateLegs(from, out, n, flag); },
      [](const korvane::TRateLeg& r) { return FixedText(r.CommodityNo, sizeof r.CommodityNo); });
  quoteLog_.Format("Access lists: %zu excluded codes, %zu commodity mappings, %zu strike scales, %zu rate legs",
                   lists.excludedCodes.size(), lists.commodityMappings.size(), lists.strikeScales.size(),
                   lists.rateLegs.size());
  codeMaps_.SetCommodityMappings(lists.commodityMappings);
  codeMaps_.SetStrikeScales(lists.strikeScales);
  codeMaps_.SetRateLegs(lists.rateLegs);
  accessLists_ = std::move(lists);
}

void TVornApi::LoadAccessAddresses(bool history) {
  const int count =
      history ? access_->GetHisQuoteAddrCount("", "") : access_->GetQuoteAddrCount("", "");
  std::vector<TQuoteAddr> page(256);
  char lastCompany[11] = {}, lastName[21] = {};
  std::map<std::string, TQuoteAddr> found;
  for (int call = 0; call < count / 256 + 1; ++call) {
    const int n = history ? access_->GetHisQuoteAddrs(lastCompany, lastName, page.data(), 256, 1)
                          : access_->GetQuoteAddrs(lastCompany, lastName, page.data(), 256, 1);
    if (n < 1) break;
    for (int i = 0; i < std::min(n, 256); ++i) found.emplace(AddrKey(page[i]), page[i]);
    const TQuoteAddr& last = page[std::min(n, 256) - 1];
    std::memcpy(lastCompany, last.CompanyNo, 10);
    std::memcpy(lastName, last.ClientUser, 20);
  }
  std::lock_guard<std::mutex> lock(addrMutex_);
  (history ? hisAddrs_ : quoteAddrs_) = std::move(found);
}

void TVornApi::SelectSavedAddresses() {
  const std::string file = folder_ + "/config/VornApi.QuoteAddr.pri";
  const std::string hisKey = platform::ProfileGetString(file, "SelectAddrHis", "CompanyNo", "").substr(0, 10) + "_" +
                             platform::ProfileGetString(file, "SelectAddrHis", "SiteAddrNo", "").substr(0, 20);
  const std::string company = platform::ProfileGetString(file, "SelectAddr", "CompanyNo", "").substr(0, 10);
  const std::string site = platform::ProfileGetString(file, "SelectAddr", "SiteAddrNo", "").substr(0, 20);
  std::map<std::string, TQuoteAddr> local;
  if (company == "0000" || company == "0101")
    korvane::text::ReadCsvFile((folder_ + "/../config/DavevudiDezid.LocalAddr.pri").c_str(), &local,
                               &OnLocalAddressLine, 7, 0);
  const std::string key = company + "_" + site;
  TQuoteAddr chosen{};
  bool haveQuote = false, isLocal = false;
  {
    std::lock_guard<std::mutex> lock(addrMutex_);
    localAddrs_ = local;
    auto h = hisAddrs_.find(hisKey);
    if (h != hisAddrs_.end()) {
      std::lock_guard<std::mutex> userLock(userMutex_);
      links_[kHistory].selected = h->second;
    }
    auto l = localAddrs_.find(key);
    if (l != localAddrs_.end()) {
      chosen = l->second;
      haveQuote = isLocal = true;
    } else {
      auto q = quoteAddrs_.find(key);
      if (q != quoteAddrs_.end()) {
        chosen = q->second;
        haveQuote = true;
      }
    }
  }
  if (!haveQuote) return;
  if (!isLocal) {
    {
      std::lock_guard<std::mutex> userLock(userMutex_);
      links_[kQuote].selected = chosen;
    }
    if (TryAddress(chosen)) sourceMode_ = 1;
    return;
  }
  sourceMode_ = 2;
  bool stands = TryAddress(chosen);
  if (!stands) {
    // Another site of the same company, in key order.
    for (const auto& [k, a] : local) {
      if (k == key || std::strncmp(a.CompanyNo, chosen.CompanyNo, sizeof a.CompanyNo) != 0) continue;
      if (TryAddress(a)) {
        chosen = a;
        stands = true;
        break;
      }
    }
  }
  if (!stands && company.rfind("0101", 0) != 0) {
    sourceMode_ = 0;
    std::lock_guard<std::mutex> userLock(userMutex_);
    links_[kQuote].selected = TQuoteAddr{};
    return;
  }
  {
    std::lock_guard<std::mutex> userLock(userMutex_);
    links_[kQuote].selected = chosen;
  }
  MakeCurrent(chosen);
}

void TVornApi::SaveSelectedAddresses() {
  const std::string file = folder_ + "/config/VornApi.QuoteAddr.pri";
  TQuoteAddr q, h;
  {
    std::lock_guard<std::mutex> lock(userMutex_);
    q = links_[kQuote].selected;
    h = links_[kHistory].selected;
  }
  platform::ProfileWriteString(file, "SelectAddr", "CompanyNo", FixedText(q.CompanyNo, 10).c_str());
  platform::ProfileWriteString(file, "SelectAddr", "SiteAddrNo", FixedText(q.ClientUser, 20).c_str());
  platform::ProfileWriteString(file, "SelectAddrHis", "CompanyNo", FixedText(h.CompanyNo, 10).c_str());
  platform::ProfileWriteString(file, "SelectAddrHis", "SiteAddrNo", FixedText(h.ClientUser, 20).c_str());
}

void TVornApi::LoadBlackAddresses() {
  std::set<std::string> black, blackHis;
  korvane::text::ReadCsvFile((folder_ + "/../config/DavevudiDezid.BlackAddr.pri").c_str(), &black, &OnBlackLine, 2, 0);
  korvane::text::ReadCsvFile((folder_ + "/../config/DavevudiDezid.BlackAddrHis.pri").c_str(), &blackHis,
                             &OnBlackLine, 2, 0);
  std::lock_guard<std::mutex> lock(addrMutex_);
  blackAddrs_.swap(black);
  blackHisAddrs_.swap(blackHis);
}

bool TVornApi::IsKnownAddress(const TQuoteAddr& a) {
  const std::string key = AddrKey(a);
  std::lock_guard<std::mutex> lock(addrMutex_);
  if (a.LinkType == 'H') return hisAddrs_.count(key) != 0;
  return quoteAddrs_.count(key) != 0 || localAddrs_.count(key) != 0;
}

void TVornApi::MakeCurrent(const TQuoteAddr& a) {
  std::lock_guard<std::mutex> lock(userMutex_);
  TQuoteAddr& cur = links_[a.LinkType == 'H' ? kHistory : kQuote].current;
  std::memcpy(cur.Ip, a.Ip, sizeof cur.Ip);
  cur.Port = a.Port;
  cur.LinkType = a.LinkType;
  std::memcpy(cur.Reserved11, a.Reserved11, sizeof cur.Reserved11);
  std::memcpy(cur.CompanyNo, a.CompanyNo, sizeof cur.CompanyNo);
  std::memcpy(cur.Reserved83, a.Reserved83, sizeof cur.Reserved83);
  std::memcpy(cur.ClientUser, a.ClientUser, sizeof cur.ClientUser);
  cur.SiteText[0] = 0;
}

bool TVornApi::TryAddress(const TQuoteAddr& a) {
  if (!IsKnownAddress(a)) return false;
  if (ProbeConnect(a, 1000000) < 0) return false;
  MakeCurrent(a);
  return true;
}

int FastestAddress(std::size_t count, long long stopUs,
                   const std::function<long long(std::size_t, long long)>& probe,
                   const std::function<void(std::size_t, long long, long long)>& report) {
  long long best = 999999;
  int winner = -1;
  for (std::size_t i = 0; i < count; ++i) {
    const long long timeout = best;
    const long long us = probe(i, timeout);
    report(i, us, timeout);
    if (us < 0) continue;
    if (us < best || winner < 0) {
      best = us;
      winner = static_cast<int>(i);
    }
    if (best < stopUs) break;
  }
  return winner;
}

bool TVornApi::TestAddresses(bool history) {
  std::vector<TQuoteAddr> list;
  {
    std::lock_guard<std::mutex> lock(addrMutex_);
    for (const auto& [key, a] : history ? hisAddrs_ : quoteAddrs_)
      if ((history ? blackHisAddrs_ : blackAddrs_).count(key) == 0) list.push_back(a);
  }
  // A random order: no server gets every client first.
  std::mt19937 random(static_cast<std::uint32_t>(history ? std::time(nullptr) : ::clock()));
  std::shuffle(list.begin(), list.end(), random);
  QuoteLog& log = history ? hisLog_ : quoteLog_;
  const int winner = FastestAddress(
      list.size(), history ? 15000 : 10000,
      [&](std::size_t i, long long timeout) { return ProbeConnect(list[i], timeout); },
      [&](std::size_t i, long long us, long long timeout) {
        const TQuoteAddr& a = list[i];
        const std::string site = FixedText(a.ClientUser, sizeof a.ClientUser), ip = FixedText(a.Ip, sizeof a.Ip);
        if (us >= 0)
          log.Format(history ? "Test hisquote addr(%s %s:%d %lld)" : "Test quoteaddr(%s %s:%d %lld)", site.c_str(),
                     ip.c_str(), a.Port, us / 1000);
        else if (history)
          log.Format("Test hisquote addr(%s %s:%d failed)", site.c_str(), ip.c_str(), a.Port);
        else
          log.Format("Test quoteaddr(%s %s:%d failed>%lldms)", site.c_str(), ip.c_str(), a.Port, timeout / 1000);
      });
  if (winner < 0) return false;
  TQuoteAddr current = list[static_cast<std::size_t>(winner)];
  current.LinkType = history ? 'H' : current.LinkType == 'H' ? 'Q' : current.LinkType;
  MakeCurrent(current);
  return true;
}

std::int32_t TVornApi::SetQuoteAddr(const TQuoteAddr* addr) {
  if (addr == nullptr) return 0;
  auto same = [](const TQuoteAddr& a, const TQuoteAddr& b) {
    return AddrKey(a) == AddrKey(b) && std::strncmp(a.Ip, b.Ip, sizeof a.Ip) == 0 && a.Port == b.Port;
  };
  if (addr->LinkType == 'H') {
    {
      std::lock_guard<std::mutex> lock(userMutex_);
      TQuoteAddr& sel = links_[kHistory].selected;
      if (same(sel, *addr)) return 0;
      sel = *addr;
      Wipe(sel.Password, sizeof sel.Password);
    }
    SaveSelectedAddresses();
    LoadBlackAddresses();
    links_[kHistory].client->Disconnect(2);
    Reconnect();
    return 0;
  }
  {
    std::lock_guard<std::mutex> lock(userMutex_);
    if (same(links_[kQuote].selected, *addr)) return -1;
    links_[kQuote].selected = *addr;
    Wipe(links_[kQuote].selected.Password, sizeof links_[kQuote].selected.Password);
  }
  const std::string company = FixedText(addr->CompanyNo, sizeof addr->CompanyNo);
  const bool subordinate = company.rfind("0000", 0) == 0 || company.rfind("0101", 0) == 0;
  CloseSubordinateSource();
  sourceMode_ = subordinate ? 2 : 1;
  SaveSelectedAddresses();
  LoadBlackAddresses();
  if (subordinate) {
    // The subordinate source of the company takes the quotes from the
    // stored address; the own quote link closes, the history link stays.
    TQuoteAddr stored = *addr;
    stored.LinkType = 0;
    MakeCurrent(stored);
    if (links_[kQuote].client->IsConnected()) links_[kQuote].client->Disconnect(2);
    OpenSubordinateSource();
    return 0;
  }
  links_[kQuote].client->Disconnect(2);
  Reconnect();
  return 0;
}

// OpenSubordinateSource and CloseSubordinateSource: VornHistory.cpp.

}  // namespace marketfeed
