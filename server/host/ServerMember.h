// The trade callback object: created by the client's access, it registers
// with the trade hub for trade events, turns every event into frames on the
// client's trade channel, and owns the reply-pipe writers through which
// every frame of the server reaches the client.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <korvane/TradeApi.h>
#include <korvane/TradeRequestRecords.h>

#include "ReplyChannels.h"

class TModuleLoaderMgrApi;

namespace korvane {
class IAccessGateway;
class ISharedServices;
}  // namespace korvane

namespace servicehost {

class ServerLog;
class TServerManager;

using korvane::TExchangeStateData;

class TServerMember : public korvane::ITradeSpi {
 public:
  // Fetches NativeGateway and SharedServices through the loader (either may
  // be missing) and registers with the hub's ITradeData.
  TServerMember(ServerLog& log, TServerManager* manager, TModuleLoaderMgrApi* loader, korvane::IAccessGateway* accessApi,
                uint16_t language, const std::string& programFolder, uint32_t clientProcessId,
                ReplyOptions options, ClientGoneHandler onClientGone);
  ~TServerMember() override;
  TServerMember(const TServerMember&) = delete;
  TServerMember& operator=(const TServerMember&) = delete;

  // Hands one frame to the channel's reply pipe (see ReplyChannels).
  int SendSyncEx(const uint8_t* frame, uint32_t length, uint32_t channel, FullQueue mode = FullQueue::kWait) {
    return channels_.SendSyncEx(frame, length, channel, mode);
  }
  void CloseAll() { channels_.CloseAll(); }

  korvane::ITradeApi* tradeApi() const { return tradeApi_; }
  korvane::ITradeData* tradeData() const { return tradeData_; }
  korvane::IAccessGateway* accessApi() const { return accessApi_; }
  korvane::ISharedServices* sharedApi() const { return sharedApi_; }
  uint16_t language() const { return language_; }

  // The exchange-state query 0x3080: the cached states (filtered by sign
  // when the filter is not empty) as 0x3081 frames with the request's
  // sequence; the last frame always carries MoreFollows 0.
  void AnswerExchangeStates(const char* signFilter, uint32_t sequence);
  // SharedServices' strategy orders as 0x6240 frames.
  void PushAutoOrders();

  // ITradeSpi (called on the hub's notification thread).
  void OnConnect(const korvane::TLogin* login) override;
  void OnDisconnect(int reason, const korvane::TLogin* login) override;
  void OnLogin(int error, const korvane::TLogin* login) override;
  void OnLogoutResult(const korvane::TLogin* login) override;
  void OnInitProgress(int error, int step, const korvane::TLogin* login) override;
  void OnOrder(const korvane::TOrder* order) override;
  void OnMatch(const korvane::TMatch* match) override;
  void OnPosition(const korvane::TPosition* position) override;
  void OnPositionTotal(const korvane::TPosition* position) override;
  void OnMoney(const korvane::TMoney* money) override;
  void OnChangePsw(int error, const korvane::TLogin* login) override;
  void OnBill(const korvane::TBillHead* bill) override;
  void OnError(const korvane::TErrorInfo* error) override;
  void OnQueryEnd(char code) override;
  void OnBankBalance(const korvane::TBankBalance* balance) override;
  void OnBankTransfer(const korvane::TBankTransfer* transfer) override;
  void OnCfmmcToken(const korvane::TCfmmcToken* token) override;
  void OnExchangeState(const korvane::TExchangeState* state) override;
  void OnOtherEvent(int code, const void* record) override;
  void OnVerificationCode(const void* answer) override;
  void OnQRCode(const void* answer) override;
  void OnCalcParam(const korvane::TCalcParam* param) override;
  void OnEvent85(const void* record) override;
  void OnEvent88(const korvane::TEvent88Record* record) override;
  void OnEvent94(const void* record) override;

 private:
  // The frame of a trade notification: 'T' channel, Sequence 0.
  int SendNotice(uint16_t id, uint16_t recordSize, const void* record, uint32_t bodyLength);
  void SendLoginState(int error, const korvane::TLogin& login, uint8_t state);
  void HandOverToAccess(const korvane::TLogin& login);
  void OnBankAccount(const void* record);
  // Clients of the old format (product text with "v8.5") get no order,
  // fill, position, funds, query-end, token or parameter notifications.
  bool OldClient() const;
  unsigned CodePage() const;

  ServerLog& log_;
  TServerManager* manager_;  // the server object of this log; null in tests without one
  ReplyChannels channels_;
  const uint16_t language_;
  korvane::ITradeApi* tradeApi_ = nullptr;
  korvane::ITradeData* tradeData_ = nullptr;
  korvane::IAccessGateway* accessApi_;
  korvane::ISharedServices* sharedApi_ = nullptr;
  // Taken before the writer lock, never after it.
  std::mutex stateMutex_;  // guards exchangeStates_
  std::map<std::string, TExchangeStateData> exchangeStates_;
  // Only the hub's notification thread touches it.
  std::set<std::string> bankAccountKeys_;
};

}  // namespace servicehost
