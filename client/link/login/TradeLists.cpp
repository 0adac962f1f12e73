// The three per-login lists a ready login fills (A from 0x3151 and 0x3153,
// B from 0x3161, C from 0x3171) and their getters. One lock, the core's
// account lock, guards them; the getters copy out under it.
#include <cstring>

#include "LinkCore.h"
#include "LoginPart.h"
#include "LoginRecords.h"
#include "refdata/Paging.h"

namespace clientlink {

namespace {

template <std::size_t N>
std::string TextOf(const char (&field)[N]) {
  return std::string(Field(field));
}

}  // namespace

bool TLoginPart::HasListA(const std::string& sign) {
  std::lock_guard<std::mutex> lock(core_.AccountLock());
  return listA_.count(sign) != 0;
}

// The codes of one frame belong to the sign of its first record.
void TLoginPart::OnTrade3151(const TFrame& frame) {
  if (frame.RecordCount() == 0 || !RecordsFit(frame, sizeof(korvane::TTradeTextRow))) return;
  korvane::TTradeTextRow first;
  std::memcpy(&first, frame.Record(0), sizeof first);
  std::lock_guard<std::mutex> lock(core_.AccountLock());
  auto& codes = listA_[TextOf(first.UserNo)];  // the sign the request carried
  for (std::uint32_t i = 0; i < frame.RecordCount(); ++i) {
    korvane::TTradeTextRow row;
    std::memcpy(&row, frame.Record(i), sizeof row);
    codes.try_emplace(TextOf(row.Text));
  }
}

// Items under the codes of the first record's sign; the frame is dropped
// from the first record whose code that sign does not have.
void TLoginPart::OnTrade3153(const TFrame& frame) {
  if (frame.RecordCount() == 0 || !RecordsFit(frame, sizeof(korvane::TTradeNameRow))) return;
  korvane::TTradeNameRow row;
  std::memcpy(&row, frame.Record(0), sizeof row);
  std::lock_guard<std::mutex> lock(core_.AccountLock());
  auto sign = listA_.find(TextOf(row.Sign));
  if (sign == listA_.end()) return;
  for (std::uint32_t i = 0; i < frame.RecordCount(); ++i) {
    std::memcpy(&row, frame.Record(i), sizeof row);
    auto code = sign->second.find(TextOf(row.Code));
    if (code == sign->second.end()) return;
    code->second.insert(TextOf(row.Name));
  }
}

void TLoginPart::OnTradeCurrencies(const TFrame& frame) {
  if (!RecordsFit(frame, sizeof(korvane::TCurrencyRow))) return;
  std::string sign;
  TTextSet ask;
  std::vector<std::string> missing;
  {
    std::lock_guard<std::mutex> lock(core_.AccountLock());
    for (std::uint32_t i = 0; i < frame.RecordCount(); ++i) {
      korvane::TCurrencyRow row;
      std::memcpy(&row, frame.Record(i), sizeof row);
      listB_[TextOf(row.Sign)].insert(TextOf(row.Currency));
    }
    if (!frame.IsLast()) return;
    // The last frame (an empty list is one empty frame) names its question
    // by the request id.
    auto question = currencyQuestions_.find(frame.Sequence());
    if (question == currencyQuestions_.end()) return;
    sign = question->second;
    currencyQuestions_.erase(question);
    // A question asked again after funds of these currencies came is
    // answered from what the server knew after them: one it still lacks is
    // a fault.
    if (auto recheck = currencyRechecks_.find(frame.Sequence()); recheck != currencyRechecks_.end()) {
      const auto known = listB_.find(sign);
      for (const std::string& currency : recheck->second)
        if (known == listB_.end() || known->second.count(currency) == 0) missing.push_back(currency);
      currencyRechecks_.erase(recheck);
    }
    auto due = readyAnswersDue_.find(sign);
    if (due != readyAnswersDue_.end() && due->second == frame.Sequence()) readyAnswersDue_.erase(due);
    auto waiting = fundCurrenciesWaiting_.find(sign);
    if (!FundsWaitLocked(sign) && waiting != fundCurrenciesWaiting_.end()) {
      ask = CurrenciesToAskLocked(sign, waiting->second);
      fundCurrenciesWaiting_.erase(waiting);
    }
  }
  char key[21] = {};
  PutText(key, sign);
  for (const std::string& currency : missing) core_.LogFormat("资金币种 %s %s 不在币种列表中", key, currency.c_str());
  if (!ask.empty()) AskCurrenciesAgain(key, ask);
}

void TLoginPart::AskCurrenciesAgain(const char* sign21, const TTextSet& currencies) {
  std::string named;
  for (const std::string& currency : currencies) named += (named.empty() ? "" : ",") + currency;
  core_.LogFormat("资金币种 %s %s 未列出,重新查询币种", sign21, named.c_str());
  AskCurrencies(sign21, false, &currencies);
}

TLoginPart::TTextSet TLoginPart::CurrenciesToAskLocked(const std::string& sign, const TTextSet& waiting) {
  TTextSet ask;
  auto known = listB_.find(sign);
  auto& asked = currenciesAskedAgain_[sign];
  for (const std::string& currency : waiting) {
    if (known != listB_.end() && known->second.count(currency) != 0) continue;
    if (asked.emplace(currency).second) ask.insert(currency);
  }
  return ask;
}

bool TLoginPart::CurrencyQuestionOpenLocked(std::string_view sign) const {
  for (const auto& [sequence, asked] : currencyQuestions_)
    if (asked == sign) return true;
  return false;
}

bool TLoginPart::FundsWaitLocked(std::string_view sign) const {
  return readyAnswersDue_.find(sign) != readyAnswersDue_.end() || CurrencyQuestionOpenLocked(sign);
}

void TLoginPart::HoldFundsUntilReadyAnswer(const korvane::TLoginInfo& login, bool readyNotice) {
  if (login.IsReady != 0 && !readyNotice) return;
  const std::string sign(Field(login.Sign));
  if (sign.empty()) return;
  std::lock_guard<std::mutex> lock(core_.AccountLock());
  readyAnswersDue_[sign] = 0;  // a question asked before this record is not the one awaited
}

int TLoginPart::AskCurrencies(const char* sign21, bool forReady, const TTextSet* rechecks) {
  // The id is noted before the frame leaves: the answer may come first.
  const std::uint32_t sequence = core_.NextSequence();
  {
    std::lock_guard<std::mutex> lock(core_.AccountLock());
    const std::string sign(sign21, strnlen(sign21, 21));
    currencyQuestions_[sequence] = sign;
    if (forReady) readyAnswersDue_[sign] = sequence;
    if (rechecks) currencyRechecks_[sequence] = *rechecks;
  }
  return core_.Send({.kind = 'T', .id = 0x3160, .pipe = 5, .body = sign21, .bodySize = 21,
                     .recordSize = 21, .recordCount = 1, .sequence = sequence});
}

void TLoginPart::OnFundCurrency(std::string_view sign, std::string_view currency) {
  if (sign.empty() || currency.empty()) return;
  TTextSet ask;
  {
    std::lock_guard<std::mutex> lock(core_.AccountLock());
    const std::string key(sign);
    if (FundsWaitLocked(key)) {
      fundCurrenciesWaiting_[key].emplace(currency);
      return;
    }
    ask = CurrenciesToAskLocked(key, TTextSet{std::string(currency)});
  }
  if (ask.empty()) return;
  char key[21] = {};
  PutText(key, sign);
  AskCurrenciesAgain(key, ask);
}

// A code keeps the first entry it was given.
void TLoginPart::OnTrade3171(const TFrame& frame) {
  if (!RecordsFit(frame, sizeof(korvane::TTradeNameRow))) return;
  std::lock_guard<std::mutex> lock(core_.AccountLock());
  for (std::uint32_t i = 0; i < frame.RecordCount(); ++i) {
    korvane::TTradeNameRow row;
    std::memcpy(&row, frame.Record(i), sizeof row);
    TCodeEntry entry{};
    PutText(*reinterpret_cast<char(*)[11]>(entry.data()), Field(row.Code));
    PutText(*reinterpret_cast<char(*)[21]>(entry.data() + 11), Field(row.Name));
    listC_[TextOf(row.Sign)].try_emplace(TextOf(row.Code), entry);
  }
}

// ---- getters

int TLoginPart::GetTrade3151Count(const char* sign) {
  std::lock_guard<std::mutex> lock(core_.AccountLock());
  auto it = listA_.find(ArgText(sign));
  return it == listA_.end() ? 0 : static_cast<int>(it->second.size());
}

int TLoginPart::GetTrade3151Codes(const char* sign, const char* from, char* out11, int max, bool next) {
  if (!out11) return 0;
  std::lock_guard<std::mutex> lock(core_.AccountLock());
  auto it = listA_.find(ArgText(sign));
  if (it == listA_.end()) return 0;
  return PageEntries(it->second, from, max, next, [&](const auto& code, int i) {
    PutText(*reinterpret_cast<char(*)[11]>(out11 + std::size_t(i) * 11), code.first);
  });
}

int TLoginPart::GetTrade3153Count(const char* sign, const char* code) {
  std::lock_guard<std::mutex> lock(core_.AccountLock());
  auto it = listA_.find(ArgText(sign));
  if (it == listA_.end()) return 0;
  auto items = it->second.find(ArgText(code));
  return items == it->second.end() ? 0 : static_cast<int>(items->second.size());
}

int TLoginPart::GetTrade3153Items(const char* sign, const char* code, const char* from, char* out21, int max,
                                  bool next) {
  if (!out21 || ArgText(code).empty()) return 0;
  std::lock_guard<std::mutex> lock(core_.AccountLock());
  auto it = listA_.find(ArgText(sign));
  if (it == listA_.end()) return 0;
  auto items = it->second.find(ArgText(code));
  if (items == it->second.end()) return 0;
  return PageEntries(items->second, from, max, next, [&](const std::string& item, int i) {
    PutText(*reinterpret_cast<char(*)[21]>(out21 + std::size_t(i) * 21), item);
  });
}

int TLoginPart::GetTradeCurrencyCount(const char* sign) {
  std::lock_guard<std::mutex> lock(core_.AccountLock());
  auto it = listB_.find(ArgText(sign));
  return it == listB_.end() ? 0 : static_cast<int>(it->second.size());
}

int TLoginPart::GetTradeCurrencies(const char* sign, const char* from, char* out21, int max, bool next) {
  if (!out21) return 0;
  std::lock_guard<std::mutex> lock(core_.AccountLock());
  auto it = listB_.find(ArgText(sign));
  if (it == listB_.end()) return 0;
  return PageEntries(it->second, from, max, next, [&](const std::string& currency, int i) {
    PutText(*reinterpret_cast<char(*)[21]>(out21 + std::size_t(i) * 21), currency);
  });
}

int TLoginPart::GetTrade3171Count(const char* sign) {
  std::lock_guard<std::mutex> lock(core_.AccountLock());
  auto it = listC_.find(ArgText(sign));
  return it == listC_.end() ? 0 : static_cast<int>(it->second.size());
}

int TLoginPart::GetTrade3171Items(const char* sign, const char* from, void* out32, int max, bool next) {
  if (!out32) return 0;
  std::lock_guard<std::mutex> lock(core_.AccountLock());
  auto it = listC_.find(ArgText(sign));
  if (it == listC_.end()) return 0;
  return PageEntries(it->second, from, max, next, [&](const auto& entry, int i) {
    std::memcpy(static_cast<char*>(out32) + std::size_t(i) * 32, entry.second.data(), 32);
  });
}

}  // namespace clientlink
