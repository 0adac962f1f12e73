// The trade callback object's notifications: every trade event of the hub
// becomes frames on the client's trade channel.
#include <cstdio>
#include <cstring>
#include <vector>

#include <korvane/AccessGatewayApi.h>
#include <korvane/ExtendedPipeRecords.h>
#include <korvane/PipeRecords.h>
#include <korvane/SharedServicesApi.h>
#include <korvane/StageStamps.h>
#include <korvane/TradeRequestRecords.h>

#include "ExtendedConvert.h"
#include "HubRecordLock.h"
#include "RecordText.h"
#include "ServerLog.h"
#include "ServerManager.h"
#include "ServerMember.h"
#include "TradeConvert.h"
#include "TradeFrames.h"

namespace servicehost {

using namespace korvane;

namespace {

// The bill text goes in pieces of this many bytes, so head and piece fit the
// frame buffer.
constexpr int32_t kBillPiece = 65446;
constexpr size_t kBillNoticeHeadSize = sizeof(TBillNtfHead);

// A copy of a hub record, or of its first N bytes, taken under its lock.
template <class T>
T HubCopy(ITradeData* hub, const T& record) {
  HubRecordLock lock(hub);
  return record;
}
template <size_t N>
void HubCopyBytes(ITradeData* hub, uint8_t (&to)[N], const void* record) {
  HubRecordLock lock(hub);
  std::memcpy(to, record, N);
}
constexpr uint32_t kBankAccountsPerFrame = 0xFFFFFFFF;  // one frame, cut only at the frame limit

const char* TextAt(const void* record, size_t offset) { return static_cast<const char*>(record) + offset; }

uint8_t RequestKind(int32_t hubRequest) {
  switch (hubRequest) {
    case 3: return 3;
    case 4: return 1;
    case 5: return 2;
    case 41: return 4;
    default: return 0;
  }
}

uint8_t LoginStateOfStep(int step, bool* known) {
  *known = true;
  switch (step) {
    case 7: return 4;
    case 11: return 3;
    case 13: return 14;
    case 14: return 15;
    case 15: return 16;
    case 16: return 17;
    case 19: return 6;
    case 20: return 7;
    case 21: return 5;
    case 26: return 8;
    default: *known = false; return 0;
  }
}

void ConvertAutoOrder(const TAutoOrder& source, TAutoOrderNtf& out) {
  const uint8_t* s = source.Bytes;
  std::memcpy(out.Head, s, sizeof(out.Head));
  out.Value145 = At<int32_t>(s, 258);
  out.Value149 = At<int32_t>(s, 145);
  out.Value153 = At<int32_t>(s, 190);
  out.Value157 = At<double>(s, 157);
  out.Value165 = At<double>(s, 173);
  out.Value173 = At<double>(s, 165);
  out.Value181 = At<double>(s, 181);
  out.Value189 = At<double>(s, 149);
}

}  // namespace

bool TServerMember::OldClient() const { return manager_ != nullptr && manager_->newClientFormat() == 0; }

unsigned TServerMember::CodePage() const {
  return manager_ != nullptr ? manager_->clientCodePage() : platform::kCodePageGbk;
}

int TServerMember::SendNotice(uint16_t id, uint16_t recordSize, const void* record, uint32_t bodyLength) {
  if (manager_ == nullptr) return -1;
  OutFrame frame(bodyLength);
  frame.Notice(*manager_, id, recordSize, 1);
  if (bodyLength > 0 && record != nullptr) std::memcpy(frame.body(), record, bodyLength);
  frame.SetLength(kFrameHeaderSize + bodyLength);
  const uint32_t channel = manager_->channels().Get(kKindTrade);
  TFrameHeader header = frame.header();
  header.Channel = channel;
  frame.SetHeader(header);
  return SendSyncEx(frame.data(), kFrameHeaderSize + bodyLength, channel);
}

// ---- Login states -------------------------------------------------------------

void TServerMember::SendLoginState(int error, const TLogin& login, uint8_t state) {
  TLoginInfo info{};
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&info);
  {
    HubRecordLock lock(tradeData_);
    LoginToPipe(login, info, CodePage());
    TextToUtf8(reinterpret_cast<char*>(bytes + 213), 201, login.ErrorText, sizeof(login.ErrorText), CodePage());
  }
  bytes[115] = state;
  const int32_t code = error;
  std::memcpy(bytes + 209, &code, 4);
  SendNotice(0x3006, sizeof(info), &info, sizeof(info));
}

void TServerMember::OnConnect(const TLogin* login) {
  if (login != nullptr) SendLoginState(0, *login, 0);
}

void TServerMember::OnDisconnect(int reason, const TLogin* login) {
  if (login != nullptr) SendLoginState(reason > 2 ? 2 : reason, *login, 10);
}

void TServerMember::OnLogin(int error, const TLogin* login) {
  if (login == nullptr) return;
  char pswChange;
  bool cindral;
  {
    HubRecordLock lock(tradeData_);
    pswChange = login->PswChange;
    cindral = std::strncmp(login->TradeApi, "CindralGateway", sizeof(login->TradeApi)) == 0;
  }
  uint8_t state = 2;
  if (pswChange == 'Y') {
    state = 11;
  } else if (pswChange == 'R') {
    state = 18;
  } else if (error == 10003 && cindral) {
    state = 12;
  }
  SendLoginState(error, *login, state);
  HandOverToAccess(*login);
}

void TServerMember::OnLogoutResult(const TLogin* login) {
  if (login != nullptr) SendLoginState(0, *login, 9);
}

void TServerMember::OnInitProgress(int error, int step, const TLogin* login) {
  if (login == nullptr || tradeData_ == nullptr) return;
  bool known = false;
  const uint8_t state = LoginStateOfStep(step, &known);
  if (!known) return;
  char userNo[sizeof(login->UserNo)];
  char sign[sizeof(login->Sign)];
  {
    HubRecordLock lock(tradeData_);
    CopyText(userNo, login->UserNo);
    CopyText(sign, login->Sign);
  }
  const TLogin* stored = tradeData_->GetLogin(userNo, sign);
  if (stored == nullptr) return;
  if (step == kTipReady) PushAutoOrders();
  SendLoginState(error, *stored, state);
}

void TServerMember::HandOverToAccess(const TLogin& login) {
  if (accessApi_ == nullptr) return;
  if (tradeData_ != nullptr && tradeData_->IsOrderShowCapped()) return;
  // What the site needs of the hub's record, read under its lock; AccessGateway
  // is called without it.
  char company[sizeof(login.CompanyNo)];
  char siteNo[sizeof(login.SiteAddrNo)];
  char userText[21];
  TSiteInfo from{};
  {
    HubRecordLock lock(tradeData_);
    CopyText(company, login.CompanyNo);
    CopyText(siteNo, login.SiteAddrNo);
    std::snprintf(userText, sizeof(userText), "%.*s %c", static_cast<int>(strnlen(login.UserNo, 20)), login.UserNo,
                  login.UserType);
    CopyText(from.TradeApi, sizeof(from.TradeApi), login.TradeApi, sizeof(login.TradeApi));
    CopyText(from.Address, sizeof(from.Address), login.Address, sizeof(login.Address));
    CopyText(from.BrokerNo, sizeof(from.BrokerNo), login.BrokerNo, sizeof(login.BrokerNo));
    from.Port = login.Port;
    from.UserType = login.UserType;
  }
  TSiteInfo site{};
  if (accessApi_->GetSites(company, siteNo, &site, 1, 0) < 0) return;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&site);
  CopyText(reinterpret_cast<char*>(bytes + 253), 21, userText, sizeof(userText));
  std::memcpy(site.TradeApi, from.TradeApi, sizeof(site.TradeApi));
  std::memcpy(site.Address, from.Address, sizeof(site.Address));
  std::memcpy(site.BrokerNo, from.BrokerNo, sizeof(site.BrokerNo));
  site.Port = from.Port;
  site.UserType = from.UserType;
  accessApi_->SetTradeLogin(&site);
}

// ---- Orders, fills, positions, funds ---------------------------------------------

void TServerMember::OnOrder(const TOrder* order) {
  if (order == nullptr || OldClient()) return;
  korvane::stamps::Stamp(korvane::stamps::kHostTradeFrame);
  TOrderData data{};
  {
    HubRecordLock lock(tradeData_);
    OrderToPipe(*order, data, CodePage());
  }
  SendNotice(0x3042, sizeof(data), &data, sizeof(data));
}

void TServerMember::OnMatch(const TMatch* match) {
  if (match == nullptr || OldClient()) return;
  TMatchData data{};
  {
    HubRecordLock lock(tradeData_);
    MatchToPipe(*match, data, tradeData_ != nullptr && tradeData_->IsOrderShowCapped());
  }
  SendNotice(0x3052, sizeof(data), &data, sizeof(data));
}

void TServerMember::OnPosition(const TPosition* position) {
  if (position == nullptr || OldClient()) return;
  TPositionData data{};
  {
    HubRecordLock lock(tradeData_);
    PositionToPipe(*position, data);
  }
  data.PositionType = 'D';
  SendNotice(0x3062, sizeof(data), &data, sizeof(data));
}

void TServerMember::OnPositionTotal(const TPosition* position) {
  if (position == nullptr || OldClient()) return;
  TPositionData data{};
  {
    HubRecordLock lock(tradeData_);
    PositionToPipe(*position, data);
  }
  data.PositionType = 'T';
  SendNotice(0x3062, sizeof(data), &data, sizeof(data));
}

void TServerMember::OnMoney(const TMoney* money) {
  if (money == nullptr || OldClient()) return;
  TMoneyData data{};
  {
    HubRecordLock lock(tradeData_);
    MoneyToPipe(*money, data);
  }
  SendNotice(0x3022, sizeof(data), &data, sizeof(data));
}

// ---- Account answers ----------------------------------------------------------------

void TServerMember::OnChangePsw(int error, const TLogin* login) {
  TChangePswRsp rsp{};
  if (login != nullptr) {
    HubRecordLock lock(tradeData_);
    CopyText(rsp.UserNo, login->UserNo);
    CopyText(rsp.Sign, login->Sign);
    rsp.PswState = static_cast<uint8_t>(login->PswState);
  }
  rsp.Error = error;
  SendNotice(0x3091, sizeof(rsp), &rsp, sizeof(rsp));
}

void TServerMember::OnBill(const TBillHead* bill) {
  if (bill == nullptr || manager_ == nullptr) return;
  std::vector<char> copy;
  {
    HubRecordLock lock(tradeData_);
    if (bill->TextLength < 0) return;
    const auto* from = reinterpret_cast<const char*>(bill);
    copy.assign(from, from + kBillNoticeHeadSize + static_cast<size_t>(bill->TextLength));
  }
  const void* held = copy.data();
  const int32_t total = static_cast<int32_t>(copy.size() - kBillNoticeHeadSize);
  const char* text = copy.data() + kBillNoticeHeadSize;
  TBillNtfHead head{};
  CopyText(head.UserNo, sizeof(head.UserNo), TextAt(held, 0), 21);
  CopyText(head.BillText, sizeof(head.BillText), TextAt(held, 34), 21);
  head.BillFlag1 = At<uint8_t>(held, 21);
  CopyText(head.BillDate, sizeof(head.BillDate), TextAt(held, 22), 11);
  head.BillFlag2 = At<uint8_t>(held, 33);
  const int32_t pieces = total <= kBillPiece ? 0 : total / kBillPiece;
  std::vector<uint8_t> body(kBillNoticeHeadSize + kBillPiece);
  for (int32_t i = 0; i <= pieces; ++i) {
    const int32_t from = i * kBillPiece;
    const int32_t length = pieces == 0 ? total : (i < pieces ? kBillPiece : total - pieces * kBillPiece);
    head.TextLength = length;
    std::memcpy(body.data(), &head, kBillNoticeHeadSize);
    if (length > 0) std::memcpy(body.data() + kBillNoticeHeadSize, text + from, static_cast<size_t>(length));
    OutFrame frame(kBillNoticeHeadSize + static_cast<size_t>(length));
    frame.Notice(*manager_, 0x30A1, 60, 1);
    std::memcpy(frame.body(), body.data(), kBillNoticeHeadSize + static_cast<size_t>(length));
    frame.SetLength(static_cast<uint32_t>(90 + length));
    frame.SetMoreFollows(i < pieces);
    const uint32_t channel = manager_->channels().Get(kKindTrade);
    TFrameHeader header = frame.header();
    header.Channel = channel;
    frame.SetHeader(header);
    SendSyncEx(frame.data(), header.Length, channel);
  }
}

void TServerMember::OnError(const TErrorInfo* error) {
  if (error == nullptr) return;
  TTradeErrorNtf ntf{};
  {
    HubRecordLock lock(tradeData_);
    CopyText(ntf.UserNo, error->UserNo);
    CopyText(ntf.Sign, error->Sign);
    CopyText(ntf.Source, error->Source);
    ntf.RequestKind = RequestKind(error->Request);
    ntf.ErrorCode = error->ErrorCode;
    TextToUtf8(ntf.ErrorText, error->ErrorText, CodePage());
  }
  SendNotice(0x3007, sizeof(ntf), &ntf, sizeof(ntf));
}

void TServerMember::OnQueryEnd(char code) {
  if (OldClient()) return;
  uint16_t id = 0;
  switch (code) {
    case 45: id = 0x3131; break;
    case 46: id = 0x3139; break;
    case 47: id = 0x3135; break;
    case 50: id = 0x3111; break;
    default: return;
  }
  SendNotice(id, 0, nullptr, 0);
}

void TServerMember::OnBankBalance(const TBankBalance* balance) {
  if (balance == nullptr) return;
  const TBankBalance held = HubCopy(tradeData_, *balance);
  TBankBalance ntf = held;
  CopyText(ntf.Sign, sizeof(ntf.Sign), held.UserNo, sizeof(held.UserNo));    // UserNo first
  CopyText(ntf.UserNo, sizeof(ntf.UserNo), held.Sign, sizeof(held.Sign));   // then Sign
  TextToUtf8(ntf.ErrorText, held.ErrorText, CodePage());
  SendNotice(0x30C3, sizeof(ntf), &ntf, sizeof(ntf));
}

void TServerMember::OnBankTransfer(const TBankTransfer* transfer) {
  if (transfer == nullptr) return;
  TBankTransferData ntf{};
  {
    HubRecordLock lock(tradeData_);
    BankTransferToPipe(*transfer, ntf, CodePage());
  }
  SendNotice(0x30C8, sizeof(ntf), &ntf, sizeof(ntf));
}

void TServerMember::OnCfmmcToken(const TCfmmcToken* token) {
  if (token == nullptr || OldClient()) return;
  TCfmmcTokenNtf ntf{};
  {
    HubRecordLock lock(tradeData_);
    CopyText(ntf.ParticipantNo, token->ParticipantNo);
    CopyText(ntf.AccountNo, token->AccountNo);
    ntf.KeyId = token->KeyId;
    CopyText(ntf.Token, token->Token);
  }
  SendNotice(0x30B4, sizeof(ntf), &ntf, sizeof(ntf));
}

// ---- Exchange states ------------------------------------------------------------------

void TServerMember::OnExchangeState(const TExchangeState* record) {
  if (record == nullptr) return;
  const TExchangeState held = HubCopy(tradeData_, *record);
  const TExchangeState* state = &held;
  if (state->Sign[0] == '\0' || state->ExchangeNo[0] == '\0') return;
  char sign[sizeof(state->Sign)];
  char exchange[sizeof(state->ExchangeNo)];
  char commodity[sizeof(state->CommodityNo) + 1] = {};
  CopyText(sign, state->Sign);
  CopyText(exchange, state->ExchangeNo);
  CopyText(commodity, sizeof(commodity), state->CommodityNo, sizeof(state->CommodityNo));
  const char typeLetter = CommodityTypeToText(state->CommodityType);
  char key[128];
  std::snprintf(key, sizeof(key), "%s|%s|%c|%s", sign, exchange, typeLetter, commodity);
  char now[21];
  FormatLocalTime(now);
  std::lock_guard<std::mutex> lock(stateMutex_);
  auto [it, inserted] = exchangeStates_.try_emplace(key);
  TExchangeStateData& entry = it->second;
  if (inserted) {
    entry = TExchangeStateData{};
    CopyText(entry.Sign, sign);
    CopyText(entry.ExchangeNo, exchange);
    if (commodity[0] != '\0') {
      char text[64];
      std::snprintf(text, sizeof(text), "%s|%c|%s", exchange, typeLetter, commodity);
      CopyText(entry.CommodityText, sizeof(entry.CommodityText), text, sizeof(text));
    }
    CopyText(entry.StateTime, state->StateTime);
    CopyText(entry.LocalTime, now);
  } else if (std::strncmp(entry.StateTime, state->StateTime, sizeof(entry.StateTime) - 1) != 0) {
    CopyText(entry.StateTime, state->StateTime);
    CopyText(entry.LocalTime, now);
  }
  entry.State = state->State;
  SendNotice(0x3082, sizeof(entry), &entry, sizeof(entry));
}

void TServerMember::AnswerExchangeStates(const char* signFilter, uint32_t sequence) {
  if (manager_ == nullptr) return;
  constexpr uint32_t kPerFrame = 100;
  std::lock_guard<std::mutex> lock(stateMutex_);
  OutFrame frame(kPerFrame * sizeof(TExchangeStateData));
  frame.Notice(*manager_, 0x3081, sizeof(TExchangeStateData), 0);
  frame.SetSequence(sequence);
  const uint32_t channel = manager_->channels().Get(kKindTrade);
  TFrameHeader header = frame.header();
  header.Channel = channel;
  frame.SetHeader(header);
  uint32_t count = 0;
  // The answer always ends with a frame carrying MoreFollows 0, also when
  // the filter keeps nothing or a full frame was the last one kept.
  bool closed = false;
  auto send = [&](bool last) {
    frame.SetRecordCount(static_cast<uint16_t>(count));
    frame.SetMoreFollows(!last);
    frame.SetLength(kFrameHeaderSize + count * sizeof(TExchangeStateData));
    SendSyncEx(frame.data(), frame.header().Length, channel);
    frame.ClearBody(count * sizeof(TExchangeStateData));
    count = 0;
    closed = last;
  };
  const bool filtered = signFilter != nullptr && signFilter[0] != '\0';
  size_t visited = 0;
  for (const auto& [key, entry] : exchangeStates_) {
    ++visited;
    if (filtered && std::strncmp(entry.Sign, signFilter, sizeof(entry.Sign)) != 0) continue;
    TExchangeStateData& slot = reinterpret_cast<TExchangeStateData*>(frame.body())[count++];
    CopyText(slot.Sign, entry.Sign);
    CopyText(slot.ExchangeNo, entry.ExchangeNo);
    CopyText(slot.StateTime, entry.StateTime);
    CopyText(slot.LocalTime, entry.LocalTime);
    slot.State = entry.State;
    if (count == kPerFrame) send(visited == exchangeStates_.size());
  }
  if (!closed) send(true);
}

// ---- Strategy orders -----------------------------------------------------------------------

void TServerMember::PushAutoOrders() {
  if (manager_ == nullptr || sharedApi_ == nullptr) return;
  std::vector<TAutoOrder> orders;
  sharedApi_->GetAutoOrders(&orders);
  constexpr size_t kPerFrame = 200;
  size_t next = 0;
  do {
    const size_t n = std::min(kPerFrame, orders.size() - next);
    std::vector<TAutoOrderNtf> records(n);
    for (size_t i = 0; i < n; ++i) {
      records[i] = TAutoOrderNtf{};
      ConvertAutoOrder(orders[next + i], records[i]);
    }
    OutFrame frame(n * sizeof(TAutoOrderNtf));
    frame.Notice(*manager_, 0x6240, sizeof(TAutoOrderNtf), static_cast<uint16_t>(n));
    if (n > 0) std::memcpy(frame.body(), records.data(), n * sizeof(TAutoOrderNtf));
    const uint32_t channel = manager_->channels().Get(kKindTrade);
    TFrameHeader header = frame.header();
    header.Channel = channel;
    frame.SetHeader(header);
    SendSyncEx(frame.data(), header.Length, channel);
    next += n;
  } while (next < orders.size());
}

// ---- Other events --------------------------------------------------------------------------

void TServerMember::OnBankAccount(const void* record) {
  if (tradeData_ == nullptr || manager_ == nullptr) return;
  const TBankAccount held = HubCopy(tradeData_, *static_cast<const TBankAccount*>(record));
  const TBankAccount* event = &held;
  std::string key(FieldText(event->UserNo));
  key += FieldText(event->Sign);
  if (!bankAccountKeys_.insert(key).second) return;
  TDataContainer accounts;
  tradeData_->GetBankAccounts(&accounts, reinterpret_cast<const char*>(event));
  ListAnswer list(*manager_, 0x30C9, sizeof(TBankAccountData), kBankAccountsPerFrame);
  const bool allUsers = event->UserNo[0] == '\0';
  for (int i = 0; i < accounts.Count(); ++i) {
    const auto& account = accounts.Get<TBankAccount>(static_cast<uint32_t>(i));
    if (!allUsers && std::strncmp(account.UserNo, event->UserNo, sizeof(account.UserNo)) != 0) continue;
    BankAccountToPipe(account, *reinterpret_cast<TBankAccountData*>(list.Append()), CodePage());
  }
  list.Finish();
}

void TServerMember::OnOtherEvent(int code, const void* record) {
  if (record == nullptr) return;
  switch (code) {
    case 13:
      OnBankAccount(record);
      break;
    case 95: {
      uint8_t ntf[164] = {};
      {
        HubRecordLock lock(tradeData_);
        std::memcpy(ntf, record, sizeof(TOptionMargin));
      }
      SendNotice(0x31B1, sizeof(ntf), ntf, sizeof(ntf));
      break;
    }
    case 96: {
      uint8_t ntf[244] = {};
      {
        HubRecordLock lock(tradeData_);
        CopyText(reinterpret_cast<char*>(ntf), 21, TextAt(record, 21), 21);
        CopyText(reinterpret_cast<char*>(ntf + 21), 21, TextAt(record, 0), 21);
        CopyText(reinterpret_cast<char*>(ntf + 42), 201, TextAt(record, 42), 201);
        ntf[243] = At<uint8_t>(record, 243);
      }
      SendNotice(0x31C1, sizeof(ntf), ntf, sizeof(ntf));
      break;
    }
    case 97: {
      uint8_t ntf[248] = {};
      {
        HubRecordLock lock(tradeData_);
        CopyText(reinterpret_cast<char*>(ntf), 21, TextAt(record, 21), 21);
        CopyText(reinterpret_cast<char*>(ntf + 21), 21, TextAt(record, 0), 21);
        std::memcpy(ntf + 42, static_cast<const uint8_t*>(record) + 42, 4);
        TextToUtf8(reinterpret_cast<char*>(ntf + 46), 201, TextAt(record, 46), 201, CodePage());
        ntf[247] = At<uint8_t>(record, 247);
      }
      SendNotice(0x31C3, sizeof(ntf), ntf, sizeof(ntf));
      break;
    }
    default:
      break;
  }
}

void TServerMember::OnVerificationCode(const void* answer) {
  if (answer == nullptr) return;
  uint8_t ntf[55];
  HubCopyBytes(tradeData_, ntf, answer);
  SendNotice(0x30D3, sizeof(ntf), ntf, sizeof(ntf));
}

void TServerMember::OnQRCode(const void* answer) {
  if (answer == nullptr) return;
  uint8_t ntf[243];
  HubCopyBytes(tradeData_, ntf, answer);
  SendNotice(0x30E1, sizeof(ntf), ntf, sizeof(ntf));
}

void TServerMember::OnCalcParam(const TCalcParam* param) {
  if (param == nullptr || OldClient()) return;
  TCalcParamData data{};
  {
    HubRecordLock lock(tradeData_);
    CalcParamToPipe(*param, data);
  }
  SendNotice(0x3142, sizeof(data), &data, sizeof(data));
}

void TServerMember::OnEvent85(const void* record) {
  if (record == nullptr) return;
  uint8_t ntf[247];
  HubCopyBytes(tradeData_, ntf, record);
  SendNotice(0x3181, sizeof(ntf), ntf, sizeof(ntf));
}

void TServerMember::OnEvent88(const TEvent88Record* record) {
  if (record == nullptr) return;
  TTrade3196Data data{};
  {
    HubRecordLock lock(tradeData_);
    Trade3196ToPipe(*record, data);
  }
  SendNotice(0x3198, sizeof(data), &data, sizeof(data));
}

void TServerMember::OnEvent94(const void* record) {
  if (record == nullptr) return;
  uint8_t ntf[272];
  HubCopyBytes(tradeData_, ntf, record);
  SendNotice(0x304E, sizeof(ntf), ntf, sizeof(ntf));
}

}  // namespace servicehost
