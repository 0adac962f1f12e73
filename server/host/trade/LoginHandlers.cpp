// Trade login and session requests: open, close and re-open broker sessions
// through the trade hub, and list the hub's sessions and broker users.
#include <cstring>

#include <korvane/PipeRecords.h>

#include "RecordText.h"
#include "ServerManager.h"
#include "ServerMember.h"
#include "TradeConvert.h"
#include "TradeFrames.h"
#include "TradeRegistry.h"
#include "TradeRequestRecords.h"

namespace servicehost {

using namespace korvane;

namespace {

constexpr uint32_t kLoginsPerFrame = 200;  // cut further to what fits a frame
constexpr uint32_t kUsersPerFrame = 200;

bool HasRecords(const uint8_t* frame) { return FrameHeaderOf(frame).RecordCount != 0; }

void AnswerLoginResult(TServerManager& manager, const uint8_t* request, uint16_t answerId, const char* userNo,
                       int32_t result) {
  OutFrame answer(sizeof(TLoginResult));
  answer.Answer(manager, request, answerId, sizeof(TLoginResult), 1);
  TLoginResult body{};
  std::memcpy(body.UserNo, userNo, sizeof(body.UserNo));
  body.Result = result;
  std::memcpy(answer.body(), &body, sizeof(body));
  answer.Send(manager);
}

void OnTradeLoginReq(TServerManager& manager, const uint8_t* frame) {
  TServerMember* member = TradeMember(manager);
  if (member == nullptr || !HasRecords(frame)) return;
  auto req = ReadBody<TTradeLoginReq>(frame);
  Terminate(req.CompanyNo);
  Terminate(req.SiteAddrNo);
  Terminate(req.UserNo);
  Terminate(req.Password);
  Terminate(req.NewPassword);
  Terminate(req.AppId);
  Terminate(req.ProductInfo);
  Terminate(req.Extra);
  const int result = member->tradeApi()->Open(req.CompanyNo, req.SiteAddrNo, req.UserNo, req.Password,
                                              req.NewPassword, req.AppId, req.ProductInfo, req.Extra, req.LoginFlag);
  AnswerLoginResult(manager, frame, 0x3001, req.UserNo, result);
}

void OnTradeLoginWithSiteReq(TServerManager& manager, const uint8_t* frame) {
  TServerMember* member = TradeMember(manager);
  if (member == nullptr || !HasRecords(frame)) return;
  auto req = ReadBody<TTradeLoginSiteReq>(frame);
  Terminate(req.UserNo);
  Terminate(req.Password);
  Terminate(req.NewPassword);
  Terminate(req.AppId);
  Terminate(req.ProductInfo);
  Terminate(req.Extra);
  TSiteInfo site{};
  CopyText(site.Address, sizeof(site.Address), req.Address, sizeof(req.Address), 50);
  site.Port = req.Port;
  CopyText(site.BrokerNo, req.BrokerNo);
  site.ServerType = req.ServerType;
  CopyText(site.TradeApi, sizeof(site.TradeApi), req.TradeApi, sizeof(req.TradeApi), 20);
  CopyText(site.SiteAuth, sizeof(req.SiteText1), req.SiteText1, sizeof(req.SiteText1));
  CopyText(site.SiteText2, req.SiteText2);
  CopyText(site.AuthCode, req.SiteText3);
  site.UserType = req.UserType;
  CopyText(site.Address3, sizeof(site.Address3), req.BackupAddress, sizeof(req.BackupAddress), 50);
  site.Port3 = req.BackupPort;
  const int result = member->tradeApi()->OpenWithSite(&site, req.UserNo, req.Password, req.NewPassword, req.AppId,
                                                      req.ProductInfo, req.Extra, req.LoginFlag);
  AnswerLoginResult(manager, frame, 0x300B, req.UserNo, result);
}

void OnTradeLogoutReq(TServerManager& manager, const uint8_t* frame) {
  TServerMember* member = TradeMember(manager);
  if (member == nullptr || !HasRecords(frame)) return;
  auto req = ReadBody<TUserSignReq>(frame);
  Terminate(req.UserNo);
  Terminate(req.Sign);
  const int result = member->tradeApi()->Close(req.UserNo, req.Sign, 1);
  AnswerLoginResult(manager, frame, 0x300B, req.UserNo, result);
}

void OnTradeReopenReq(TServerManager& manager, const uint8_t* frame) {
  TServerMember* member = TradeMember(manager);
  if (member == nullptr || !HasRecords(frame)) return;
  auto req = ReadBody<TUserSignReq>(frame);
  Terminate(req.UserNo);
  Terminate(req.Sign);
  const int result = member->tradeApi()->Reopen(req.UserNo, req.Sign);
  AnswerLoginResult(manager, frame, 0x300D, req.UserNo, result);
}

void OnQryLoginInfoReq(TServerManager& manager, const uint8_t* frame) {
  TServerMember* member = TradeMember(manager);
  if (member == nullptr || !HasRecords(frame)) return;
  auto req = ReadBody<TUserSignReq>(frame);
  Terminate(req.UserNo);
  Terminate(req.Sign);
  // 200 logins of 729 bytes do not fit a frame: the answer is cut at 179
  // per frame; the client gathers the frames until MoreFollows is 0.
  ListAnswer list(manager, frame, 0x3005, sizeof(TLoginInfo), kLoginsPerFrame);
  const unsigned codePage = manager.clientCodePage();
  if (req.UserNo[0] == '\0') {
    TDataContainer logins;
    member->tradeData()->GetLogins(&logins, "");
    for (int i = 0; i < logins.Count(); ++i) {
      list.Visit();
      const auto& login = logins.Get<TLogin>(static_cast<uint32_t>(i));
      if (login.LoginOk != 'Y') continue;
      auto* info = reinterpret_cast<TLoginInfo*>(list.Append());
      LoginToPipe(login, *info, codePage);
      std::memcpy(info->Rights, login.Rights, sizeof(info->Rights));
    }
  } else if (const TLogin* login = member->tradeData()->GetLogin(req.UserNo, req.Sign)) {
    LoginToPipe(*login, *reinterpret_cast<TLoginInfo*>(list.Append()), codePage);
  }
  list.Finish();
}

void OnQryUserInfoReq(TServerManager& manager, const uint8_t* frame) {
  TServerMember* member = TradeMember(manager);
  if (member == nullptr || !HasRecords(frame)) return;
  auto req = ReadBody<TUserSignReq>(frame);
  Terminate(req.UserNo);
  ListAnswer list(manager, frame, 0x3011, sizeof(TUserInfoRow), kUsersPerFrame);
  TDataContainer users;
  member->tradeData()->GetUserInfos(&users, "");
  const unsigned codePage = manager.clientCodePage();
  for (int i = 0; i < users.Count(); ++i) {
    list.Visit();
    const auto& user = users.Get<TUserInfo>(static_cast<uint32_t>(i));
    if (req.UserNo[0] != '\0' && std::strncmp(user.UserNo, req.UserNo, sizeof(user.UserNo)) != 0) continue;
    auto* row = reinterpret_cast<TUserInfoRow*>(list.Append());
    CopyText(row->AccountText, user.BrokerUserNo);
    CopyText(row->Sign, user.Sign);
    CopyText(row->UserNo, user.UserNo);
    TextToUtf8(row->UserName, user.ShortName, codePage);
  }
  list.Finish();
}

}  // namespace

void RegisterLoginHandlers(TServerManager& m) {
  RegisterTrade(m, 0x3000, [&m](const uint8_t* f) { OnTradeLoginReq(m, f); });
  RegisterTrade(m, 0x300A, [&m](const uint8_t* f) { OnTradeLoginWithSiteReq(m, f); });
  RegisterTrade(m, 0x3002, [&m](const uint8_t* f) { OnTradeLogoutReq(m, f); });
  RegisterTrade(m, 0x300C, [&m](const uint8_t* f) { OnTradeReopenReq(m, f); });
  RegisterTrade(m, 0x3004, [&m](const uint8_t* f) { OnQryLoginInfoReq(m, f); });
  RegisterTrade(m, 0x3010, [&m](const uint8_t* f) { OnQryUserInfoReq(m, f); });
}

}  // namespace servicehost
