// Source 0's received packets: authentication and logon answers, the quote
// and history links' packets, the end of the base data and the housekeeping
// thread.
#include "VornSource.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "FixedText.h"
#include "QuoteFrames.h"

namespace marketfeed {

using korvane::text::CopyFixedText;
using korvane::text::FixedText;
using korvane::TQuoteAddr;

namespace {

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

// A thread that runs its target's body.
class TargetThread : public TThread {
 public:
  explicit TargetThread(TRunnable* target) : TThread(target) {}
  ~TargetThread() override { StopAndJoin(kDestructorJoinMs); }
  void Run() override {}
};

}  // namespace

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

}  // namespace marketfeed
