#include "VornSource.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "DelimitedText.h"
#include "FixedText.h"
#include "QuoteFrames.h"
#include "platform/Process.h"
#include "platform/Profile.h"

namespace marketfeed {

using korvane::text::CopyFixedText;
using korvane::text::FixedText;
using korvane::TQuoteAddr;

namespace {

std::atomic<std::uint16_t> gLanguageId{2052};

}  // namespace

void Wipe(void* p, std::size_t n) {
  volatile std::uint8_t* b = static_cast<volatile std::uint8_t*>(p);
  for (std::size_t i = 0; i < n; ++i) b[i] = 0;
}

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

}  // namespace marketfeed
