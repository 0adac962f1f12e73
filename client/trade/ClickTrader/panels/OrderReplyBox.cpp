#include "OrderReplyBox.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Globals.h"
#include "Helpers.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/StageStamps.h"
#include <platform/Codepage.h>

namespace clicktrader {

namespace {

std::wstring ReplyText(const korvane::TOrderInsertExRsp& reply) {
  const std::string utf8(reply.Text, strnlen(reply.Text, sizeof reply.Text));
  return platform::ToWide(utf8, platform::kCodePageUtf8);
}

std::wstring SelfDefine(int n) { return TMouseLang::GetText("SelfDefine", n); }

}  // namespace

void ApplySpotOffset(korvane::TOrderInsertReq& request) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr) return;
  if (request.OrderType != '1' && request.OrderType != '2') return;
  char contract[102] = {};
  std::memcpy(contract, request.ContractNo, sizeof request.ContractNo);
  const korvane::TContractEntry* found = nullptr;
  if (link->GetContracts("", contract, &found, 1, false) != 1 || found == nullptr) return;
  if (found->Commodity == nullptr || found->Commodity->Core.CommodityType != 'P') return;
  request.Offset = request.Direct == 'B' ? 'O' : 'C';
}

bool SendOrderEx(const korvane::TOrderInsertExReq& request, std::uint32_t* id, VLForm* owner) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  std::uint32_t sent = 0;
  const int written = link != nullptr ? link->InsertOrderEx(&request, &sent) : -1;
  korvane::stamps::Stamp(korvane::stamps::kClickOrderSent, sent);
  if (written != 0) {
    LogLine("order request not written (%d)", written);
    ShowMouseMsgBox(owner, SelfDefine(20).c_str(), SelfDefine(452).c_str(), 0);
    return false;
  }
  if (id != nullptr) *id = sent;
  return true;
}

void TOrderReplyBox::DropExpiredLocked(Clock::time_point now) {
  for (auto it = early_.begin(); it != early_.end();) {
    if (now - it->second.at >= kEarlyKeep) it = early_.erase(it);
    else ++it;
  }
}

bool TOrderReplyBox::Remember(std::uint32_t id, std::uint32_t sendFlags, Clock::time_point now) {
  std::lock_guard<std::mutex> guard(lock_);
  DropExpiredLocked(now);
  pending_[id] = sendFlags;
  const auto early = early_.find(id);
  if (early == early_.end()) return false;
  replies_[id] = early->second.reply;
  early_.erase(early);
  return true;
}

bool TOrderReplyBox::StoreReply(std::uint32_t id, const korvane::TOrderInsertExRsp& reply, Clock::time_point now) {
  std::lock_guard<std::mutex> guard(lock_);
  DropExpiredLocked(now);
  if (pending_.count(id) == 0) {
    // Every panel hears every answer: keep it a while in case its sender
    // has not remembered the id yet, but never without bound. When full,
    // the oldest goes: an answer only just arrived is the one whose sender
    // may be about to remember it (other panels' answers pile up for 30 s).
    if (early_.size() >= kEarlyMax && early_.count(id) == 0) {
      const auto oldest = std::min_element(early_.begin(), early_.end(), [](const auto& a, const auto& b) {
        return a.second.at < b.second.at;
      });
      early_.erase(oldest);
    }
    early_[id] = Early{reply, now};
    return false;
  }
  replies_[id] = reply;
  return true;
}

void TOrderReplyBox::Clear() {
  std::lock_guard<std::mutex> guard(lock_);
  pending_.clear();
  replies_.clear();
  early_.clear();
}

bool TOrderReplyBox::IsPending(std::uint32_t id) const {
  std::lock_guard<std::mutex> guard(lock_);
  return pending_.count(id) != 0;
}

std::size_t TOrderReplyBox::PendingCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return pending_.size();
}

void TOrderReplyBox::SendFinal(korvane::TOrderInsertExReq& request, VLForm* owner) {
  // The placement itself: never a check again, whatever flags the server
  // echoed.
  request.SendFlags &= ~(korvane::kSendFlagCheck | korvane::kSendFlagConfirm);
  ApplySpotOffset(request.Insert);
  std::uint32_t id = 0;
  // Remembered as final: a refusal of the placement is shown, and its
  // answer is never sent again. The answer may have come before the id was
  // known (the server reads the request before InsertOrderEx returns):
  // handled here at once, as the message StoreReply would have posted.
  if (SendOrderEx(request, &id, owner) && Remember(id, 0)) HandleReply(id, owner);
}

void TOrderReplyBox::HandleReply(std::uint32_t id, VLForm* owner) {
  korvane::TOrderInsertExRsp reply;
  std::uint32_t sentFlags = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = replies_.find(id);
    if (found == replies_.end()) return;
    reply = found->second;
    replies_.erase(found);
    const auto pending = pending_.find(id);
    if (pending != pending_.end()) {
      sentFlags = pending->second;
      pending_.erase(pending);
    }
  }
  const bool isCheck = (sentFlags & (korvane::kSendFlagCheck | korvane::kSendFlagConfirm)) != 0;
  korvane::TOrderInsertExReq& request = reply.Request;
  const std::wstring title = SelfDefine(20);

  if (reply.Result != 0) {
    const std::wstring text = ReplyText(reply);
    if (reply.Result != 2 || !isCheck) {
      ShowMouseMsgBox(owner, title.c_str(), text.c_str(), 0);
      return;
    }
    const std::wstring question = text + SelfDefine(140);
    if (AskMouseMsgBox(owner, title.c_str(), question.c_str(), 1, "order warning") != 0) return;
    request.SendFlags &= ~korvane::kSendFlagCheck;
  }
  // A placement's answer (final) is never sent again.
  if (!isCheck) return;

  if ((request.SendFlags & korvane::kSendFlagConfirm) != 0) {
    MouseGlobals& g = GetMouseGlobals();
    korvane::IFuncFactory* panels = g.funcPanels;
    korvane::TMessageBox* box = panels != nullptr ? panels->GetMessageBox() : nullptr;
    if (box == nullptr) {
      LogLine("order confirmation: no message box to ask in (FuncPanels missing), nothing placed");
      return;
    }
    std::vector<wchar_t> titleText(200, L'\0');
    std::vector<wchar_t> detail(1050, L'\0');
    const int lines = g.clientLink != nullptr
                          ? g.clientLink->FormatOrderText(&request, titleText.data(), detail.data(), 50)
                          : 0;
    titleText.back() = L'\0';
    detail.back() = L'\0';
    const char direct = request.Insert.Direct;
    const int style = direct == 'B' ? 0x10001 : direct == 'S' ? 0x20001 : 1;
    if (box->Show(owner, titleText.data(), title.c_str(), nullptr, style, detail.data(), lines) != 0) return;
    request.SendFlags &= ~korvane::kSendFlagConfirm;
  }
  SendFinal(request, owner);
}

}  // namespace clicktrader
