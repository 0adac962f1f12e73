#include "Com2Source.h"

#include <chrono>
#include <cstring>

#include "QuoteFrames.h"
#include "platform/Profile.h"

namespace marketfeed {

namespace {

constexpr std::uint16_t kHandshake = 1;
constexpr std::uint16_t kIdentity = 2;
constexpr std::uint16_t kLogin = 0x9010;
constexpr std::uint16_t kLoginAccepted = 0x9011;
constexpr std::uint16_t kContractRequest = 0x9110;
constexpr std::uint16_t kContractEnd = 0x9111;
constexpr std::uint16_t kContractPage = 0x9112;
constexpr std::uint16_t kCom2Subscribe = 0x9200;
constexpr std::uint16_t kUnsubscribe = 0x9201;
constexpr int kKeysPerFrame = 32;
constexpr int kKeySize = 51;
constexpr const char* kOwnIdentity = "orvelv10";

std::uint16_t U16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
std::uint32_t U32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

TVornApiCom2::TVornApiCom2(IVornApiEx* owner, const std::string& serverFolder, int reconnectSeconds)
    : owner_(owner), reconnectSeconds_(reconnectSeconds) {
  const std::string settings = serverFolder + "/config/VornApi.Default.pub";
  std::string key = platform::ProfileGetString(settings, "VornApiCom2", "IdeaKey", kCom2ShippedKey);
  if (key.empty()) key = kCom2ShippedKey;
  token_ = platform::ProfileGetString(settings, "VornApiCom2", "HandshakeToken", kCom2ShippedToken);
  if (token_.size() > 20) token_.resize(20);
  IdeaSetKey(&key_, reinterpret_cast<const std::uint8_t*>(key.data()), static_cast<std::uint32_t>(key.size()));
  client_.SetNotify(this);
}

TVornApiCom2::~TVornApiCom2() {
  {
    std::lock_guard<std::mutex> lock(threadMutex_);
    ending_ = true;
  }
  wake_.notify_all();
  if (reconnect_.joinable()) reconnect_.join();
  stop_ = true;  // the client closes the socket as it goes, without reports
  std::lock_guard<std::mutex> lock(addressMutex_);
  ::explicit_bzero(address_.Password, sizeof address_.Password);
}

// ---- Frames --------------------------------------------------------------------

bool TVornApiCom2::SendFrame(std::uint16_t command, std::uint16_t count, std::uint32_t recordSize,
                             const std::uint8_t* records, char kind) {
  const std::size_t body = static_cast<std::size_t>(count) * recordSize;
  std::vector<std::uint8_t> frame(6 + kCom2HeadSize + body, 0);
  std::uint8_t* payload = frame.data() + 6;
  const std::uint16_t tag = 3;
  std::memcpy(payload, &tag, 2);
  std::memcpy(payload + 6, &command, 2);
  payload[8] = '0';
  std::memcpy(payload + 9, &count, 2);
  std::memcpy(payload + 11, &recordSize, 4);
  if (body > 0) std::memcpy(payload + kCom2HeadSize, records, body);
  const auto length = static_cast<std::uint32_t>(kCom2HeadSize + body);
  frame[0] = '?';
  frame[1] = static_cast<std::uint8_t>(kind);
  std::memcpy(frame.data() + 2, &length, 4);
  if (kind == '3') IdeaEncrypt(payload, payload, static_cast<std::int32_t>(length), &key_);
  std::lock_guard<std::mutex> lock(sendMutex_);
  // A failed send closes the link (the client reports the disconnect).
  return client_.Send(frame.data(), static_cast<int>(frame.size())) == static_cast<int>(frame.size());
}

int TVornApiCom2::SendKeys(std::uint16_t command, const char (*keys)[101], int n) {
  if (keys == nullptr || n <= 0) return 0;
  int sent = 0;
  for (int at = 0; at < n; at += kKeysPerFrame) {
    const int batch = std::min(kKeysPerFrame, n - at);
    std::vector<std::uint8_t> records(static_cast<std::size_t>(batch) * kKeySize, 0);
    for (int i = 0; i < batch; ++i)
      std::memcpy(records.data() + i * kKeySize, keys[at + i], ::strnlen(keys[at + i], 50));
    if (!SendFrame(command, static_cast<std::uint16_t>(batch), kKeySize, records.data())) break;
    sent += batch;
  }
  return sent;
}

int TVornApiCom2::Subscribe(const char (*keys)[101], int n) { return SendKeys(kCom2Subscribe, keys, n); }
int TVornApiCom2::Unsubscribe(const char (*keys)[101], int n) { return SendKeys(kUnsubscribe, keys, n); }

int TVornApiCom2::RequestContracts(const char* startKey) {
  std::uint8_t record[kKeySize] = {};
  if (startKey != nullptr) std::memcpy(record, startKey, ::strnlen(startKey, 50));
  return SendFrame(kContractRequest, 1, kKeySize, record) ? 1 : 0;
}

// ---- Link ----------------------------------------------------------------------

int TVornApiCom2::ConnectStored() {
  char host[52] = {};
  std::uint16_t port = 0;
  {
    std::lock_guard<std::mutex> lock(addressMutex_);
    std::memcpy(host, address_.Ip, sizeof address_.Ip);
    port = address_.Port;
  }
  return client_.Connect(host, port);
}

int TVornApiCom2::Open(const korvane::TQuoteAddr* address) {
  if (address == nullptr) return -1;
  {
    std::lock_guard<std::mutex> lock(addressMutex_);
    address_ = *address;
  }
  stop_ = false;
  if (client_.IsConnected()) {
    client_.Disconnect(2);  // the reconnect thread connects to the new address
    return 0;
  }
  return ConnectStored();
}

int TVornApiCom2::Close(int stop) {
  if (stop != 0) stop_ = true;
  if (client_.IsConnected()) client_.Disconnect(2);
  return 0;
}

void TVornApiCom2::OnConnect(TTcpClient*) {
  std::uint8_t record[45] = {};
  std::memcpy(record + 12, token_.data(), token_.size());
  if (SendFrame(kHandshake, 1, sizeof record, record, '3')) owner_->OnConnect();
  else owner_->OnDisconnect();
}

void TVornApiCom2::OnDisconnect(TTcpClient*, int) { owner_->OnDisconnect(); }

int TVornApiCom2::OnRecv(TTcpClient*, const char* data, int length) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(data);
  int at = 0;
  std::vector<std::uint8_t> work;
  while (length - at >= 6) {
    const std::uint8_t* f = p + at;
    const std::uint32_t payload = U32(f + 2);
    if (f[0] != '?' || payload == 0 || payload > kCom2MaxPayload) {
      owner_->Log("Com: a frame that is not of this protocol; the link is closed");
      return -1;
    }
    if (static_cast<std::uint32_t>(length - at - 6) < payload) break;
    const char kind = static_cast<char>(f[1]);
    work.assign(f + 6, f + 6 + payload);
    if (kind == '3' || kind == '4') IdeaDecrypt(work.data(), work.data(), static_cast<std::int32_t>(work.size()), &key_);
    if (kind == '2' || kind == '4') {
      std::vector<std::uint8_t> plain;
      if (!LzoDecompress(work.data(), work.size(), &plain, kCom2MaxPayload + 1) || plain.empty() ||
          plain.size() > kCom2MaxPayload) {
        owner_->Log("Com: a frame that does not decompress; the bytes received are dropped");
        return length;
      }
      work.swap(plain);
    } else if (kind != '1' && kind != '3') {
      owner_->Log("Com: a frame of an unknown kind; the bytes received are dropped");
      return length;
    }
    std::vector<std::uint8_t> frame(6 + work.size());
    frame[0] = '?';
    frame[1] = '1';
    const auto n = static_cast<std::uint32_t>(work.size());
    std::memcpy(frame.data() + 2, &n, 4);
    std::memcpy(frame.data() + 6, work.data(), work.size());
    at += 6 + static_cast<int>(payload);
    Dispatch(frame.data(), static_cast<std::uint32_t>(frame.size()));
    if (!client_.IsConnected()) return length;
  }
  return at;
}

void TVornApiCom2::Dispatch(const std::uint8_t* frame, std::uint32_t length) {
  const std::uint8_t* payload = frame + 6;
  const std::uint32_t n = length - 6;
  if (n < kCom2HeadSize) return;  // too short for a header: not a message
  const std::uint16_t command = U16(payload + 6);
  switch (command) {
    case kIdentity: OnIdentity(payload, n); break;
    case kLoginAccepted:
      owner_->OnLogin();
      StartReconnect();
      break;
    case kContractPage: {
      const std::uint16_t count = U16(payload + 9);
      std::uint32_t at = kCom2HeadSize;
      for (std::uint16_t i = 0; i < count && at < n; ++i) {
        const std::uint32_t k = payload[at];
        if (at + 1 + k > n) break;
        const std::string key(reinterpret_cast<const char*>(payload + at + 1), k);
        owner_->OnContract(key.c_str());
        at += 1 + k;
      }
      break;
    }
    case kContractEnd:
      if (payload[8] == '1' && n >= kCom2HeadSize + 1) {
        char next[52] = {};
        std::memcpy(next, payload + kCom2HeadSize, std::min<std::uint32_t>(51, n - kCom2HeadSize));
        RequestContracts(next);
      } else {
        owner_->OnContract(nullptr);
      }
      break;
    case 0x9202:
    case 0x9203: owner_->OnQuote(frame, static_cast<int>(length)); break;
    default: break;
  }
}

void TVornApiCom2::OnIdentity(const std::uint8_t* payload, std::uint32_t n) {
  if (n < 85) {
    client_.Disconnect(2);
    return;
  }
  char identity[22] = {};
  std::memcpy(identity, payload + 19, 21);
  const std::uint32_t result = U32(payload + 40);
  const std::uint32_t version = U32(payload + 81);
  const std::uint16_t tag = U16(payload);
  if (std::strcmp(identity, kOwnIdentity) != 0) {
    identity_ = true;
    if (result == 0 && tag >= 2 && version == 333) {
      std::uint8_t record[145] = {};
      record[0] = 'Q';
      {
        std::lock_guard<std::mutex> lock(addressMutex_);
        std::memcpy(record + 1, address_.User, 20);
        std::memcpy(record + 22, address_.Password, 20);
      }
      std::memcpy(record + 43, "korvane ix", 10);
      SendFrame(kLogin, 1, sizeof record, record);
      ::explicit_bzero(record, sizeof record);
      return;
    }
  } else {
    identity_ = false;
    if (result == 0 && version == 333) {
      owner_->OnLogin();
      StartReconnect();
      return;
    }
  }
  client_.Disconnect(2);
}

void TVornApiCom2::StartReconnect() {
  std::lock_guard<std::mutex> lock(threadMutex_);
  if (reconnect_.joinable() || ending_) return;
  reconnect_ = std::thread([this] { ReconnectLoop(); });
}

void TVornApiCom2::ReconnectLoop() {
  int second = 0;
  std::unique_lock<std::mutex> lock(threadMutex_);
  while (!ending_) {
    wake_.wait_for(lock, std::chrono::seconds(1), [&] { return ending_; });
    if (ending_) break;
    if (++second % reconnectSeconds_ != 0) continue;
    if (stop_.load() || client_.IsConnected()) continue;
    lock.unlock();
    try {
      ConnectStored();
    } catch (...) {
      owner_->Log("Com: reconnect failed");
    }
    lock.lock();
  }
}

}  // namespace marketfeed
