// Trade login and the account-service requests: each builds one trade frame
// (service letter 'T', reply pipe 5, a fresh request id) and returns the
// write result.
#include "LoginPart.h"

#include <cstring>

#include "DataManager.h"
#include "LinkCore.h"
#include "LoginRecords.h"
#include "refdata/Paging.h"

namespace clientlink {

namespace {

constexpr std::uint32_t kLoginTradePipe = 5;
constexpr const char* kProductTag = "tervi_korv";

const char* AppIdOf(char loginKind, const char* companyNo) {
  switch (loginKind) {
    case 'b':
    case 'd':
    case 't':
      return "hlxhfqyu_lilhlwv_6.5.r";
    case 'm':
      return "aaczsfbs_bznjmn_2.9.e";
    case 's':
      return "tervanic_zquant_1.0";
    default:
      return ArgText(companyNo, 10) == "0101" ? "fzzstk_xbhsgl_ujju" : "hlxhfqyu_lilhlwv_6.5";
  }
}

}  // namespace

TLoginPart::TLoginPart(TLinkCore& core) : TLinkPart(core) { RegisterHandlers(); }

std::unique_ptr<TLinkPart> CreateLoginPart(TLinkCore& core) { return std::make_unique<TLoginPart>(core); }

TLoginPart& TDataManagerApi::Login() { return static_cast<TLoginPart&>(core_->Part(TPartKind::Login)); }

void TLoginPart::RegisterHandlers() {
  TDispatchTable& d = core_.Dispatch();
  d.Register(0x3001, [this](const TFrame& f) { OnTradeLoginRsp(f); });
  d.Register(0x3005, [this](const TFrame& f) { OnLoginInfoRsp(f); });
  d.Register(0x3006, [this](const TFrame& f) { OnLoginStateNtf(f); });
  d.Register(0x3011, [this](const TFrame& f) { OnUserInfoRsp(f); });
  // Delivered also without a (whole) record: the handlers check the body.
  d.Register(0x3007, [this](const TFrame& f) { OnTradeError(f); }, TBodyCheck::Own);
  d.Register(0x3091, [this](const TFrame& f) { OnChangePasswordRsp(f); }, TBodyCheck::Own);
  d.Register(0x30A1, [this](const TFrame& f) { OnBill(f); }, TBodyCheck::Own);
  d.Register(0x30B4, [this](const TFrame& f) { OnCfmmcToken(f); });
  d.Register(0x30C1, [this](const TFrame& f) { OnBankAccounts(f); });
  d.Register(0x30C9, [this](const TFrame& f) { OnBankAccounts(f); });
  d.Register(0x30C3, [this](const TFrame& f) { OnBankBalance(f); });
  d.Register(0x30C7, [this](const TFrame& f) { OnBankTransfer(f); });
  d.Register(0x30C8, [this](const TFrame& f) { OnBankTransfer(f); });
  d.Register(0x30D3, [this](const TFrame& f) { OnVerificationCode(f); });
  d.Register(0x30E1, [this](const TFrame& f) { OnQRCode(f); });
  d.Register(0x3151, [this](const TFrame& f) { OnTrade3151(f); });
  d.Register(0x3153, [this](const TFrame& f) { OnTrade3153(f); });
  d.Register(0x3161, [this](const TFrame& f) { OnTradeCurrencies(f); });
  d.Register(0x3171, [this](const TFrame& f) { OnTrade3171(f); });
}

bool TLoginPart::RecordsFit(const TFrame& frame, std::uint32_t size) {
  if (frame.RecordCount() == 0 || frame.RecordSize() >= size) return true;
  core_.LogFormat("帧长度异常,丢弃 协议号:0x%04X 记录大小:%u", frame.Id(), frame.RecordSize());
  return false;
}

// ---- sending

int TLoginPart::SendTrade(std::uint16_t id, const void* body, std::uint32_t size, std::uint32_t* requestId) {
  return core_.Send({.kind = 'T',
                     .id = id,
                     .pipe = kLoginTradePipe,
                     .body = body,
                     .bodySize = size,
                     .recordSize = static_cast<std::uint16_t>(size),
                     .recordCount = 1},
                    requestId);
}

int TLoginPart::SendUserSign(std::uint16_t id, const char* user, const char* sign, std::uint32_t* requestId) {
  if (!user || !sign) return -1;
  korvane::TUserSignReq record{};
  PutArgText(record.UserNo, user);
  PutArgText(record.Sign, sign);
  return SendTrade(id, &record, sizeof record, requestId);
}

int TLoginPart::SendQuery(std::uint16_t id, const korvane::TUserSign* key, std::uint32_t* requestId) {
  if (!key) return -1;
  korvane::TTradeQryReq record{};
  PutText(record.UserNo, Field(key->User));
  PutText(record.Sign, Field(key->Sign));
  return SendTrade(id, &record, sizeof record, requestId);
}

int TLoginPart::TradeLogin(const korvane::TTradeLoginInfo* info) {
  if (!info) return -1;
  korvane::TTradeLoginReq request{};
  PutText(request.CompanyNo, Field(info->CompanyNo));
  PutText(request.SiteAddrNo, Field(info->SiteNo));
  PutText(request.UserNo, Field(info->UserNo));
  PutText(request.Password, Field(info->Password));
  PutText(request.NewPassword, Field(info->NewPassword));
  PutText(request.AppId, AppIdOf(info->LoginKind, info->CompanyNo));
  PutText(request.ProductInfo, kProductTag);
  request.LoginFlag = static_cast<char>(info->Flag);
  PutText(request.Extra, Field(info->Extra));

  // The kept copy serves GetUserTradeSite; it never holds the passwords.
  korvane::TTradeLoginInfo kept = *info;
  explicit_bzero(kept.Password, sizeof kept.Password);
  explicit_bzero(kept.NewPassword, sizeof kept.NewPassword);
  {
    std::lock_guard<std::mutex> lock(loginMutex_);
    loginRequests_[std::string(ArgText(info->UserNo, sizeof info->UserNo - 1))] = kept;
  }
  const int result = SendTrade(0x3000, &request, sizeof request);
  explicit_bzero(&request, sizeof request);
  return result;
}

int TLoginPart::TradeLoginWithSite(const void* record384) {
  if (!record384) return -1;
  korvane::TTradeLoginSiteReq record;
  std::memcpy(&record, record384, sizeof record);
  PutText(record.AppId, record.UserType == 'c' ? "hlxhfqyu_lilhlwv_6.5" : "hlxhfqyu_lilhlwv_6.5.r");
  PutText(record.ProductInfo, kProductTag);
  const int result = SendTrade(0x300A, &record, sizeof record);
  explicit_bzero(&record, sizeof record);  // the record carries the passwords
  return result;
}

int TLoginPart::TradeLogout(const char* user, const char* sign) { return SendUserSign(0x3002, user, sign); }

int TLoginPart::TradeReopen(const char* user, const char* sign) { return SendUserSign(0x300C, user, sign); }

int TLoginPart::QryCfmmcToken(const char* user, const char* sign) { return SendUserSign(0x30B3, user, sign); }

int TLoginPart::ChangePassword(const void* record85) {
  return record85 ? SendTrade(0x3090, record85, sizeof(korvane::TChangePswReq)) : -1;
}

int TLoginPart::QryBill(const void* record55) {
  return record55 ? SendTrade(0x30A0, record55, sizeof(korvane::TBillQryReq)) : -1;
}

int TLoginPart::QryBankAccount(const korvane::TUserSign* key, std::uint32_t* requestId) {
  return SendQuery(0x30C0, key, requestId);
}

int TLoginPart::QryBankBalance(const void* record167) {
  return record167 ? SendTrade(0x30C2, record167, korvane::kBankBalanceReqSize) : -1;
}

int TLoginPart::BankTransfer(const void* record176) {
  return record176 ? SendTrade(0x30C4, record176, sizeof(korvane::TBankReq)) : -1;
}

int TLoginPart::QryBankTransfer(const korvane::TUserSign* key, std::uint32_t* requestId) {
  return SendQuery(0x30C6, key, requestId);
}

int TLoginPart::QryVerificationCode(const void* record244) {
  if (!record244) return -1;
  const auto& in = *static_cast<const korvane::TVerifyCodeQryReq*>(record244);
  korvane::TVerifyCodeQryReq record{};
  PutText(record.UserNo, Field(in.UserNo));
  PutText(record.Sign, Field(in.Sign));
  record.CodeKind = in.CodeKind;
  PutText(record.CodeText, Field(in.CodeText));
  return SendTrade(0x30D2, &record, sizeof record);
}

int TLoginPart::CheckVerificationCode(const void* record55) {
  if (!record55) return -1;
  const auto& in = *static_cast<const korvane::TVerifyCodeCheckReq*>(record55);
  korvane::TVerifyCodeCheckReq record{};
  PutText(record.UserNo, Field(in.UserNo));
  PutText(record.Sign, Field(in.Sign));
  PutText(record.Code, Field(in.Code));
  record.CodeFlag1 = in.CodeFlag1;
  record.CodeFlag2 = in.CodeFlag2;
  return SendTrade(0x30D4, &record, sizeof record);
}

int TLoginPart::QryQRCode(const korvane::TUserSign* key) {
  if (!key) return -1;
  korvane::TUserSignReq record{};
  PutText(record.UserNo, Field(key->User));
  PutText(record.Sign, Field(key->Sign));
  return SendTrade(0x30E0, &record, sizeof record);
}

int TLoginPart::AccountCashSwapTransfer(const void* record231) {
  return record231 ? SendTrade(0x3107, record231, korvane::kCashSwapTransferSize) : -1;
}

}  // namespace clientlink
