// Exchange states, trading sessions, fees and triggers: the trading state
// and clock of an exchange or commodity, the begin and end of a contract's
// trading session, the trading fees of a contract and the strategy's
// trigger settings.
#include <cstring>
#include <ctime>

#include "Strategy.h"
#include "TimeText.h"
#include "platform/Codepage.h"

namespace korvane::strategyhost {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;


// The field is zeroed first so that no bytes of an older value stay behind the new text in a
// fixed-width record.
void SessionFormatLocal(std::time_t t, char* field, std::size_t width) {
  std::tm tm{};
  localtime_r(&t, &tm);
  std::memset(field, 0, width);
  std::strftime(field, width, "%Y-%m-%d %H:%M:%S", &tm);
}

// A calendar date at noon (no daylight-saving edge) and back.
std::tm SessionNoon(std::uint32_t date) {
  std::tm t{};
  t.tm_year = static_cast<int>(date / 10000) - 1900;
  t.tm_mon = static_cast<int>(date / 100 % 100) - 1;
  t.tm_mday = static_cast<int>(date % 100);
  t.tm_hour = 12;
  t.tm_isdst = -1;
  // mktime also fills tm_wday, which the weekend test and the Monday test read.
  std::mktime(&t);
  return t;
}

std::uint32_t SessionDateOf(const std::tm& t) {
  return static_cast<std::uint32_t>((t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday);
}

std::uint32_t SessionAddDays(std::uint32_t date, int days) {
  std::tm t = SessionNoon(date);
  // The day may run past the end of the month, since mktime folds it: 20240131 plus 1 becomes day
  // 32 of January and comes back as 20240201.
  t.tm_mday += days;
  std::mktime(&t);
  return SessionDateOf(t);
}

bool SessionIsWeekend(std::uint32_t date) {
  const int w = SessionNoon(date).tm_wday;
  return w == 0 || w == 6;
}

}  // namespace

void CStrategy::GetExchangeState(ExchangeStateRecord* out, const char* key, bool byExchange) {
  GetExchangeState(out, key, byExchange, std::time(nullptr));
}

void CStrategy::GetExchangeState(ExchangeStateRecord* out, const char* key, bool byExchange, std::time_t now) {
  std::string k;
  if (key) {
    k = key;
  } else {
    Lock lock(dataLock_);
    auto c = contracts_.find(defaultContract_);
    if (c != contracts_.end())
      k = byExchange ? KV_FIELD(c->second, ExchangeNo) : KV_FIELD(c->second, CommodityNo);
  }
  std::memset(out, 0, sizeof *out);
  ExchangeStateRecord found;
  {
    Lock lock(dataLock_);
    auto it = exchangeStates_.find(k);
    if (it == exchangeStates_.end()) {
      // The map key is tried first; this scan then accepts the first record whose own exchange or
      // commodity number equals k.
      for (it = exchangeStates_.begin(); it != exchangeStates_.end(); ++it) {
        const ExchangeStateRecord& r = *it->second;
        if ((byExchange ? KV_FIELD(r, ExchangeNo) : KV_FIELD(r, CommodityNo)) == k) break;
      }
    }
    if (it == exchangeStates_.end()) return;
    // Copied under the lock, so the parsing and formatting below work on a private record without
    // holding it.
    found = *it->second;
  }
  *out = found;
  found.ExchangeDateTime[sizeof found.ExchangeDateTime - 1] = 0;
  found.LocalDateTime[sizeof found.LocalDateTime - 1] = 0;
  std::tm a{}, b{};
  a.tm_isdst = b.tm_isdst = -1;
  const bool parsed = quant::ParseDateTime(found.ExchangeDateTime, &a) && quant::ParseDateTime(found.LocalDateTime, &b);
  // Both stamps are read as local time, so their difference is how far the exchange clock runs
  // ahead. 10:00:00 at the exchange against 09:00:00 local gives 3600, and out then shows now and
  // now plus one hour. If either text fails to parse, the lead is 0 and both fields show the same
  // time.
  const double ahead = parsed ? std::difftime(std::mktime(&a), std::mktime(&b)) : 0;
  SessionFormatLocal(now, out->LocalDateTime, sizeof out->LocalDateTime);
  SessionFormatLocal(now + static_cast<std::time_t>(ahead), out->ExchangeDateTime, sizeof out->ExchangeDateTime);
}

std::uint64_t CStrategy::GetTradeSessionTime(const std::string& contract, std::uint32_t date, std::uint32_t session,
                                             int end) {
  ContractRecord c;
  {
    Lock lock(dataLock_);
    auto it = contracts_.find(contract.empty() ? defaultContract_ : contract);
    if (it == contracts_.end()) return 0;
    c = it->second;
  }
  // Points past the sixteen a record holds, or past its count, have no time.
  const std::uint32_t stored = c.SessionCount;  // packed field
  const std::uint32_t count = std::min<std::uint32_t>(stored, 16);
  // Begin and end points alternate in Sessions: session 1 begins at point 2 and ends at point 3.
  // The 64-bit factor keeps a huge session number from wrapping round to a small, valid point.
  const std::uint64_t point = 2ULL * session + (end ? 1 : 0);
  if (point >= count) return 0;
  std::uint32_t d = date;
  if (d == 0) {
    BarEntry bar;
    if (!GetLastBar(DefaultBarKey(), &bar)) return 0;
    d = bar.Bar.TradeDate;
  }
  const auto* p = reinterpret_cast<const std::uint8_t*>(&c.Sessions[point]);
  std::uint32_t time;
  // The time lies at byte 2 of the packed point and need not be aligned, so it is copied bytewise;
  // the day flag is the byte at 11.
  std::memcpy(&time, p + 2, sizeof time);
  const char day = static_cast<char>(p[11]);
  std::uint32_t cal = d;
  // Flag '0' steps back to the previous weekday and '2' on to the next: from Monday 20240108, '0'
  // passes Sunday and Saturday and stops at Friday 20240105. With another flag the date stays,
  // unless it falls on a weekend and moves to Monday.
  if (day == '0') {
    do cal = SessionAddDays(cal, -1);
    while (SessionIsWeekend(cal));
  } else if (day == '2') {
    do cal = SessionAddDays(cal, 1);
    while (SessionIsWeekend(cal));
  } else {
    while (SessionIsWeekend(cal)) cal = SessionAddDays(cal, 1);
  }
  // A Friday night session that ends after midnight ends on the Saturday.
  if ((c.CoverMode == 'T' || c.CoverMode == 'C') && SessionNoon(cal).tm_wday == 1 && time < 90000000)
    cal = SessionAddDays(cal, -2);
  // With CoverMode 'T' or 'C', Monday 20240108 and time 13000000, cal has gone back to Saturday
  // 20240106 and the result is 20240106013000000. The time must stay below 1000000000, or it would
  // carry into the date.
  return static_cast<std::uint64_t>(cal) * 1000000000ULL + time;
}

namespace {

std::u16string Utf16(const std::wstring& text) { return platform::WideToUtf16(text); }

// The script error of an operation only initialize may call.
void RaiseInitializeOnly(const CStrategy& e, IStrategyApi& api, const wchar_t* name) {
  api.RaiseError(Utf16(quant::WFormat(
      e.Text(L"请在初始化函数initialize中调用%ls,此处调用将无法生效！",
             L"請在初始化函數initialize中調用%ls,此處調用將無法生效！",
             L"Please call %ls in the initialization function initialize,The call here will not take effect!"),
      name)));
}

}  // namespace

bool CStrategy::SetTradeFee(const std::string& contract, char kind, int mode, double value) {
  if (RunPhase() != 'P') {
    RaiseInitializeOnly(*this, api_, L"SetTradeFee");
    return false;
  }
  const std::string real = GetUnderlyingContract(contract);
  // The whole cost is read, changed in part and written back, so slippage, contract size and the
  // fees of the other kinds are handed on as they were read.
  ContractCost cost = GetContractCost(real);
  const auto m = static_cast<std::uint8_t>(mode);
  switch (kind) {
    case 'A':
      cost.OpenFeeMode = cost.CoverFeeMode = cost.CoverTodayFeeMode = m;
      cost.OpenFeeValue = cost.CoverFeeValue = cost.CoverTodayFeeValue = value;
      break;
    case 'C':
      cost.CoverFeeMode = m;
      cost.CoverFeeValue = value;
      break;
    case 'O':
      cost.OpenFeeMode = m;
      cost.OpenFeeValue = value;
      break;
    case 'T':
      cost.CoverTodayFeeMode = m;
      cost.CoverTodayFeeValue = value;
      break;
    default:
      break;
  }
  SetContractCost(real, &cost);
  return true;
}

// Arguments are checked first and the configuration changed after, so a refused call leaves no
// half-made setting. Calls add up: each accepted type sets bits in TriggerWay, and none is cleared
// here.
bool CStrategy::SetTriggerType(int type, int value, std::vector<std::uint32_t> times) {
  // Type 3 alone may also be set outside phase 'P'.
  if (RunPhase() != 'P' && type != 3) {
    RaiseInitializeOnly(*this, api_, L"SetTriggerType");
    return false;
  }
  std::uint32_t add = 0;
  switch (type) {
    case 1: add = kTriggerSnapshot; break;
    case 2: add = kTriggerTrade | kTriggerExchangeState; break;
    case 5: add = kTriggerBars; break;
    case 6: add = kTriggerConnection; break;
    case 7: add = kTriggerSnapshotUnchanged; break;
    case 8: add = kTriggerUnderlying; break;
    case 3:
      if (value <= 0 || value % 100 != 0) {
        api_.RaiseError(Utf16(Text(
            L"当触发方式是 3: 每隔固定时间触发时，指定的时间间隔必须是100的整数倍且大于0！",
            L"當觸發方式是 3：每隔固定時間觸發時，指定的時間間隔必須是100的整數倍且大於0！",
            L"The specified time interval must be an interger multiple of 100 and greater than 0 when the trigger type "
            L"is 3!")));
        return false;
      }
      break;
    case 4:
      if (times.empty()) {
        api_.RaiseError(Utf16(Text(L"当触发方式是 4: 指定时刻触发时，时刻必须保存在一个列表中！",
                                   L"當觸發方式是 4：指定時刻觸發時，時刻必須保存在一個列表中！",
                                   L"The specified time must be saved in a list when the trigger type is 4!")));
        return false;
      }
      break;
    default:
      WriteLog(Text(L"SetTriggerType的触发方式的可选值为1、2、3、4、5、6、7、8！",
                    L"SetTriggerType的觸發方式的可選值為1、2、3、4、5、6、7、8！",
                    L"The function SetTriggerType's trigger type can be set to 1, 2, 3, 4, 5, 6, 7、8!"),
               'E');
      return true;
  }
  bool tooMany = false;
  {
    // One hold of the lock covers the change and the call to SetTriggers, so no other holder sees
    // the configuration half updated.
    Lock lock(dataLock_);
    StrategyConfig& c = config_;
    if (type == 3) {
      c.TriggerWay |= kTriggerPeriod;
      c.TimeInterVal = value;
    } else if (type == 4) {
      std::uint32_t n = 0;
      // A new list replaces the old one. With twelve times the first ten are stored, tooMany is
      // set, and the call still returns true after logging.
      std::memset(c.TimeValue, 0, sizeof c.TimeValue);
      for (std::uint32_t t : times) {
        if (n == 10) {
          tooMany = true;
          break;
        }
        c.TimeValue[n++] = t;
      }
      c.TimeCount = n;
      c.TriggerWay |= kTriggerSetTimes;
    } else {
      c.TriggerWay |= add;
    }
    SetTriggers(c.TriggerWay, c.TimeInterVal, c.TimeValue, c.TimeCount);
  }
  if (tooMany) WriteLog(Text(L"指定时间上限为10", L"指定時間上限为10", L"Out of range 10 fix time"), 'E');
  return true;
}

}  // namespace korvane::strategyhost
