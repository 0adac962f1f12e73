#include "CtpQueryList.h"

#include <cstring>

#include "GatewayText.h"

namespace ctp {

using gateway::copy_field;
using gateway::field_text;

bool CtpQryTask::Run() {
  if (target == nullptr) return false;
  if (delayMs != 0 && !target->WaitRetry(delayMs, generation)) return true;  // dropped, not failed
  switch (kind) {
    case 0: return target->QryInvestor() == 0;
    case 1: return target->QryContractBank() == 0;
    case 2: return target->QryAccountregister() == 0;
    case 3: return target->QrySettlementInfoConfirm() == 0;
    case 4: return target->SettlementInfoConfirm() == 0;
    case 5: return target->QryProduct() == 0;
    case 6: return target->QryProductGroup() == 0;
    case 7: return target->QryInstrument() == 0;
    case 8: return target->QryInvestorPositionDetail(text1, text2) == 0;
    case 9: return target->QryTradingAccount(text1) == 0;
    case 10: return target->QryInstrumentMarginRate(text1, text2, flag) == 0;
    case 11: return target->QryInstrumentCommissionRate(text1, text2, true) == 0;
    case 12: return target->QryNotice() == 0;
    case 13: return target->ReportDisconnect() == 0;
    case 14:
    case 15: return target->RecreateApi(kind == 14 && std::strcmp(text1, "tntAuthenticate") == 0 ? 14 : 2) == 0;
    case 16: return target->QryDepthMarketData(text2) == 0;
    case 17: return target->QrySettlementInfo(text1, text2, value) == 0;
    case 18: return target->QryInvestorPositionCombineDetail(text1) == 0;
    case 19: return target->QueryCFMMCTradingAccountToken(text1, text2) == 0;
    case 20: return target->QryTradingNotice() == 0;
    case 21: return target->QryInvestorPosition(text1, text2) == 0;
    default: return false;
  }
}

CtpQryTask make_task(int kind, const std::string& text1, const std::string& text2, char flag, int value) {
  CtpQryTask task;
  task.kind = kind;
  copy_field(task.text1, text1);
  copy_field(task.text2, text2);
  task.flag = flag;
  task.value = value;
  return task;
}

std::string task_key(const CtpQryTask& task) {
  switch (task.kind) {
    case 10: return "deposit^" + std::string(field_text(task.text2)) + "^*^" + std::string(1, task.flag);
    case 11: return "fee^" + std::string(field_text(task.text2)) + "^+^N";
    case 9: return std::string(field_text(task.text1));
    default: return {};
  }
}

bool CtpQueryList::post_query_task(CtpQryTask task) {
  std::lock_guard<std::mutex> guard(pendingLock_);
  std::string key = task_key(task);
  if (task.kind == 10) {
    std::string underlying = gateway::underlying_code(field_text(task.text2));
    if (underlying != field_text(task.text2)) copy_field(task.text2, underlying);
  }
  for (const CtpQryTask& waiting : pending_) {
    if (task.kind == 18 && waiting.kind == 18) return false;
    if ((task.kind == 9 || task.kind == 10 || task.kind == 11) && waiting.kind == task.kind &&
        task_key(waiting) == key)
      return false;
  }
  pending_.push_back(task);
  return true;
}

bool CtpQueryList::post_keyed_task(const std::string& key, const CtpQryTask& task) {
  std::lock_guard<std::mutex> guard(keyedLock_);
  return keyed_.emplace(key, task).second;
}

std::optional<CtpQryTask> CtpQueryList::take_keyed() {
  std::lock_guard<std::mutex> guard(keyedLock_);
  if (keyed_.empty()) return std::nullopt;
  CtpQryTask task = keyed_.begin()->second;
  keyed_.erase(keyed_.begin());
  return task;
}

std::optional<CtpQryTask> CtpQueryList::take_pending() {
  std::lock_guard<std::mutex> guard(pendingLock_);
  if (pending_.empty()) return std::nullopt;
  CtpQryTask task = pending_.front();
  pending_.pop_front();
  return task;
}

size_t CtpQueryList::pending_count() {
  std::lock_guard<std::mutex> guard(pendingLock_);
  return pending_.size();
}

size_t CtpQueryList::keyed_count() {
  std::lock_guard<std::mutex> guard(keyedLock_);
  return keyed_.size();
}

void CtpQueryList::Clear() {
  {
    std::lock_guard<std::mutex> guard(pendingLock_);
    pending_.clear();
  }
  std::lock_guard<std::mutex> guard(keyedLock_);
  keyed_.clear();
}

}  // namespace ctp
