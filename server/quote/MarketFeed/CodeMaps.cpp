/*
 * Translates contract codes between the server's form, the local form and the exchanges' own form.
 * Commodity mappings replace the first three fields of a code, option entries replace its strike,
 * and aliases replace a whole code ahead of both. Mappings and strike scales have to be set before
 * AddServerCode runs, because it applies them at once and records the option codes that later
 * translations look up. The tables share one mutex that is not recursive, so methods that call one
 * another release it first.
 */
#include "CodeMaps.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "FixedText.h"
#include "Paging.h"

namespace marketfeed {

using korvane::text::CopyFixedText;
using korvane::text::FixedText;

namespace {

// The length of the commodity key (the text up to the third '|'), or npos.
std::size_t KeyLength(const std::string& code) {
  // Two bars must be present, the third is optional: X|F|AB|2501 and X|F|AB both give 6, while X|F
  // gives npos.
  std::size_t at = 0;
  for (int bar = 0; bar < 2; ++bar) {
    at = code.find('|', at);
    if (at == std::string::npos) return std::string::npos;
    ++at;
  }
  const std::size_t third = code.find('|', at);
  return third == std::string::npos ? code.size() : third;
}

}  // namespace

// Pads a strike to a fixed shape: 3.5 with 6 digits in all, 3 of them before the point, prints as
// 3.500000, is trimmed to 3.5 and becomes 003.500. It only pads; a number with more digits than
// asked for keeps them.
std::string FormatStrike(double value, std::uint16_t totalDigits, std::uint16_t intDigits) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%f", value);
  std::string text = buffer;
  const std::size_t dot = text.find('.');
  if (dot != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    // A whole number has lost all its decimals by now and would otherwise keep a bare point.
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  // A total no larger than the integer part means no decimals, and the test keeps the subtraction
  // from going negative.
  const int decimals = totalDigits > intDigits ? totalDigits - intDigits : 0;
  const std::size_t point = text.find('.');
  if (point != std::string::npos) {
    std::size_t intLength = point;
    while (intLength < intDigits) text.insert(0, "0"), ++intLength;
    while (static_cast<int>(text.size() - text.find('.') - 1) < decimals) text += '0';
  } else {
    while (text.size() < intDigits) text.insert(0, "0");
    // A whole number has no point yet, so it is added with the zeros: 80 with 5 digits, 3 before
    // the point, becomes 080.00.
    if (decimals > 0) text += "." + std::string(static_cast<std::size_t>(decimals), '0');
  }
  return text;
}

std::string CommodityKeyOf(const std::string& code) {
  const std::size_t n = KeyLength(code);
  return n == std::string::npos ? std::string() : code.substr(0, n);
}

// Adds to what is already there; a source named again takes the new target and ratio. When two
// sources share a target, the way back leads to the one set last.
void TCodeMaps::SetCommodityMappings(const std::vector<korvane::TCommodityMapping>& mappings) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  for (const auto& m : mappings) {
    const std::string from = FixedText(m.SourceCommodityNo, sizeof m.SourceCommodityNo);
    const std::string to = FixedText(m.TargetCommodityNo, sizeof m.TargetCommodityNo);
    if (from.empty() || to.empty()) continue;
    toLocal_[from] = Mapping{to, m.Ratio};
    toServer_[to] = from;
  }
}

void TCodeMaps::SetStrikeScales(const std::vector<korvane::TStrikeScale>& scales) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  for (const auto& s : scales) {
    // AddServerCode looks scales up after mapping the commodity, so this key has to be the local
    // one.
    const std::string key = FixedText(s.CommodityNo, sizeof s.CommodityNo);
    if (!key.empty()) scales_[key] = s;
  }
}

void TCodeMaps::SetRateLegs(const std::vector<korvane::TRateLeg>& legs) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  for (const auto& r : legs) {
    const std::string key = FixedText(r.CommodityNo, sizeof r.CommodityNo);
    // A spread has four leg slots, 0 to 3, so a larger index could match none of them. An entry
    // without a commodity or a rate commodity is skipped as well.
    if (key.empty() || FixedText(r.RateCommodityNo, sizeof r.RateCommodityNo).empty() || r.LegIndex > 3) continue;
    rateLegs_[key] = r;
  }
}

// Accepts the commodity key in local or server form, and gives the rate commodity in local form.
// The outputs may be null and are left alone when the result is false.
bool TCodeMaps::RateLeg(const std::string& commodityKey, int* legIndex, std::string* rateKey) const {
  korvane::TRateLeg leg{};
  {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    auto it = rateLegs_.find(commodityKey);
    if (it == rateLegs_.end()) {
      // Entries may be stored under the server's key, so a local key that finds nothing is
      // translated back and tried again.
      auto server = toServer_.find(commodityKey);
      if (server != toServer_.end()) it = rateLegs_.find(server->second);
    }
    if (it == rateLegs_.end()) return false;
    // Copied so that the lock can end with this block: MapCode below locks the same mutex, which
    // one thread must not do twice.
    leg = it->second;
  }
  if (legIndex != nullptr) *legIndex = leg.LegIndex;
  if (rateKey != nullptr) {
    *rateKey = MapCode(FixedText(leg.RateCommodityNo, sizeof leg.RateCommodityNo), nullptr);
    if (rateKey->size() > 20) rateKey->resize(20);
  }
  return true;
}

// Replaces only the commodity key and keeps the rest: with X|F|AB mapped to Y|F|CD, X|F|AB|2501
// becomes Y|F|CD|2501. A code with no mapping, or with fewer than two bars, comes back unchanged
// with a ratio of 1.
std::string TCodeMaps::MapCode(const std::string& serverCode, double* ratio) const {
  if (ratio != nullptr) *ratio = 1.0;
  const std::size_t n = KeyLength(serverCode);
  if (n == std::string::npos) return serverCode;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = toLocal_.find(serverCode.substr(0, n));
  if (it == toLocal_.end()) return serverCode;
  if (ratio != nullptr) *ratio = it->second.ratio;
  std::string mapped = it->second.target + serverCode.substr(n);
  if (mapped.size() > 100) mapped.resize(100);
  return mapped;
}

// The ratio is stored under the server's key, so the local key is first led back to it. On false
// the ratio is left as it was, unlike in MapCode, which sets it to 1.
bool TCodeMaps::RatioOfLocal(const std::string& localCode, double* ratio) const {
  const std::size_t n = KeyLength(localCode);
  if (n == std::string::npos) return false;
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto back = toServer_.find(localCode.substr(0, n));
  if (back == toServer_.end()) return false;
  auto it = toLocal_.find(back->second);
  if (it == toLocal_.end()) return false;
  if (ratio != nullptr) *ratio = it->second.ratio;
  return true;
}

bool TCodeMaps::StrikeScale(const std::string& commodityKey, korvane::TStrikeScale* out) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = scales_.find(commodityKey);
  if (it == scales_.end()) return false;
  if (out != nullptr) *out = it->second;
  return true;
}

// Takes the lock exclusively, so it must be called with the mutex free, as AddServerCode does.
void TCodeMaps::AddOptionCode(const std::string& serverCode, const std::string& localCode) {
  std::unique_lock<std::shared_mutex> lock(mutex_);
  optionToLocal_[serverCode] = localCode;
  optionToServer_[localCode] = serverCode;
}

// Returns the local codes to list for one server code. Most codes give one; an option call gives
// the put of the same month and strike as well, put first, while an option put gives only itself.
std::vector<std::string> TCodeMaps::AddServerCode(const std::string& serverCode) {
  const std::string code = MapCode(serverCode, nullptr);
  const std::string key = CommodityKeyOf(code);
  // The key holds at least two bars, so the character after the first one exists; it is the type.
  // A code that ends with its key has no contract field to split.
  if (key.empty() || key[key.find('|') + 1] != 'O' || code.size() <= key.size() + 1) return {code};
  // An option: the contract field splits at its first 'C' (else 'P').
  const std::string field = code.substr(key.size() + 1);
  std::size_t letter = field.find('C');
  if (letter == std::string::npos) letter = field.find('P');
  // Without a side letter, or with nothing after it, there is no strike to format and the code is
  // passed on as it is.
  if (letter == std::string::npos || letter + 1 >= field.size()) return {code};
  const std::string month = field.substr(0, letter), strike = field.substr(letter + 1);
  korvane::TStrikeScale scale{};
  const bool formatted = StrikeScale(key, &scale);
  // With a strike scale both sides are stored, found and quoted under the
  // formatted strike (a put left under the server's strike found no quotes).
  std::vector<char> sides = {field[letter]};
  if (field[letter] == 'C') sides.insert(sides.begin(), 'P');
  std::vector<std::string> out;
  for (char side : sides) {
    // The key is already the local one while the strike is still the server's. ToLocalCode relies
    // on this mix: it maps the commodity first and then looks up the option.
    const std::string server = key + "|" + month + side + strike;
    if (!formatted) {
      out.push_back(server);
      continue;
    }
    // A strike of 3500 with a multiplier of 0.001, 4 digits in all and 1 before the point gives
    // 3.500.
    std::string local = key + "|" + month + side +
                        FormatStrike(std::atof(strike.c_str()) * scale.Multiplier, scale.TotalDigits, scale.IntegerDigits);
    if (local.size() > 100) local.resize(100);
    AddOptionCode(server, local);
    out.push_back(local);
  }
  return out;
}

// An alias stands for the whole code and ends the search with a factor of 1. Otherwise the
// commodity is mapped, which sets the factor, and the strike is replaced last, because the option
// table is keyed by codes that are already mapped.
std::string TCodeMaps::ToLocalCode(const std::string& code, double* factor) const {
  {
    // The lock ends with this block because MapCode takes it again.
    std::shared_lock<std::shared_mutex> lock(mutex_);
    auto alias = aliasToLocal_.find(code);
    if (alias != aliasToLocal_.end()) {
      if (factor != nullptr) *factor = 1.0;
      return alias->second;
    }
  }
  std::string local = MapCode(code, factor);
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = optionToLocal_.find(local);
  if (it != optionToLocal_.end()) local = it->second;
  return local;
}

std::string TCodeMaps::ToServerCode(const std::string& localCode) const {
  std::string server;
  // Codes from here are cut to 50 characters; call ServerCodeOf to choose another limit or to
  // learn whether a mapping applied.
  ServerCodeOf(localCode, 50, &server);
  return server;
}

// Undoes ToLocalCode in reverse: alias first, else the strike, then the commodity key. The result
// is true only when an alias or a commodity mapping applied; a strike replaced alone gives false,
// yet out is written in every case and must not be null.
bool TCodeMaps::ServerCodeOf(const std::string& localCode, std::size_t maxLength, std::string* out) const {
  std::string server = localCode;
  bool replaced = false;
  {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    auto alias = aliasToServer_.find(localCode);
    if (alias != aliasToServer_.end()) {
      server = alias->second;
      replaced = true;
    } else {
      auto it = optionToServer_.find(localCode);
      // The strike has to go back before the commodity, since the option table knows only codes
      // with the local key.
      if (it != optionToServer_.end()) server = it->second;
      const std::size_t n = KeyLength(server);
      if (n != std::string::npos) {
        auto back = toServer_.find(server.substr(0, n));
        if (back != toServer_.end()) {
          server = back->second + server.substr(n);
          replaced = true;
        }
      }
    }
  }
  if (server.size() > maxLength) server.resize(maxLength);
  *out = server;
  return replaced;
}

int TCodeMaps::CommodityMapCount() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return static_cast<int>(toServer_.size());
}

// Each row is 42 bytes, the local key and then the server's, 21 bytes each with the terminator.
// The caller's buffer must hold max rows.
int TCodeMaps::GetCommodityMaps(const char* fromKey, void* out42, int max, bool next) const {
  if (out42 == nullptr) return 0;
  auto* rows = static_cast<char*>(out42);
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return PageEntriesOf(toServer_, fromKey, max, next, [&](int i, const auto& entry) {
    CopyFixedText(rows + i * 42, 21, entry.first);
    CopyFixedText(rows + i * 42 + 21, 21, entry.second);
  });
}

int TCodeMaps::OptionCodeCount() const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return static_cast<int>(optionToLocal_.size());
}

// Rows are 202 bytes: the code with the server's strike, then the local one, each with room for
// 100 characters and a terminator.
int TCodeMaps::GetOptionCodes(const char* fromKey, void* out202, int max, bool next) const {
  if (out202 == nullptr) return 0;
  auto* rows = static_cast<char*>(out202);
  std::shared_lock<std::shared_mutex> lock(mutex_);
  return PageEntriesOf(optionToLocal_, fromKey, max, next, [&](int i, const auto& entry) {
    CopyFixedText(rows + i * 202, 101, entry.first);
    CopyFixedText(rows + i * 202 + 101, 101, entry.second);
  });
}

// An entry that exists is kept, not replaced, and the result is true only when both directions
// were new.
bool TCodeMaps::AddAlias(const std::string& serverCode, const std::string& localCode) {
  if (serverCode.empty() || localCode.empty()) return false;
  std::unique_lock<std::shared_mutex> lock(mutex_);
  const bool a = aliasToLocal_.emplace(serverCode.substr(0, 100), localCode.substr(0, 100)).second;
  const bool b = aliasToServer_.emplace(localCode.substr(0, 100), serverCode.substr(0, 100)).second;
  return a && b;
}

std::string TCodeMaps::ServerAliasOf(const std::string& localCode) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = aliasToServer_.find(localCode);
  return it == aliasToServer_.end() ? std::string() : it->second;
}

// Builds the exchange's own text for a local code, or an empty string when a needed field is
// missing or the type is not handled. It uses no table, so it needs no lock.
std::string ExchangeCodeOf(const std::string& code) {
  std::vector<std::string> f;
  for (std::size_t from = 0;;) {
    const std::size_t bar = code.find('|', from);
    f.push_back(code.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  if (f.size() > 1 && f.back().empty()) f.pop_back();
  if (f.size() < 4 || f[1].empty() || f[2].empty() || f[3].empty()) return {};
  const std::string& exchange = f[0];
  std::string commodity = f[2];
  // These four exchanges write their commodities in small letters, so SHFE|F|CU|2501 gives cu2501;
  // the others keep the case they came in.
  if (exchange == "DCE" || exchange == "SHFE" || exchange == "INE" || exchange == "GFEX")
    for (char& ch : commodity) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const std::string& m1 = f[3];
  std::string out;
  switch (f[1][0]) {
    case 'F':
      out = commodity + m1;
      break;
    case 'B':
      out = commodity + m1 + "TAS";
      break;
    case 'O': {
      std::size_t letter = m1.find('C');
      if (letter == std::string::npos) letter = m1.find('P');
      if (letter == std::string::npos) return {};
      const std::string month = m1.substr(0, std::min<std::size_t>(letter, 10));
      const std::string strike = m1.substr(letter + 1, 10);
      // DCE|O|M|2501C3500 gives m2501-C-3500, while SHFE|O|CU|2501C70000 gives cu2501C70000
      // without dashes.
      out = exchange == "GFEX" || exchange == "DCE" || exchange == "CFFEX"
                ? commodity + month + "-" + m1[letter] + "-" + strike
                : commodity + month + m1[letter] + strike;
      break;
    }
    case 'S':
      if (f.size() < 5 || f[4].empty()) return {};
      // Both months are written with the commodity repeated: ZCE|S|SR|501|505 gives SPD
      // SR501&SR505.
      out = (exchange == "ZCE" ? "SPD " : "SP ") + commodity + m1 + "&" + commodity + f[4];
      break;
    case 'M': {
      // The two commodities share one field and one month: DCE|M|A&B|2501 gives SPC a2501&b2501.
      // Without the '&' there is no second leg to write.
      const std::size_t amp = commodity.find('&');
      if (amp == std::string::npos) return {};
      const std::string a = commodity.substr(0, amp);
      const std::string b = commodity.substr(amp + 1);
      out = (exchange == "ZCE" ? "IPS " : "SPC ") + a + m1 + "&" + b + m1;
      break;
    }
    default:
      return {};
  }
  if (out.size() > 100) out.resize(100);
  return out;
}

// Also remembers the way back, which is why it locks exclusively. The native text drops the
// exchange and may change the case, so the local code could not be rebuilt from it.
std::string TCodeMaps::ToExchangeCode(const std::string& localCode) {
  const std::string native = ExchangeCodeOf(localCode);
  if (native.empty()) return native;
  std::unique_lock<std::shared_mutex> lock(mutex_);
  nativeToLocal_[native] = localCode.substr(0, 100);
  return native;
}

// Knows only codes that ToExchangeCode has produced before; any other gives an empty string.
std::string TCodeMaps::FromExchangeCode(const std::string& nativeCode) const {
  std::shared_lock<std::shared_mutex> lock(mutex_);
  auto it = nativeToLocal_.find(nativeCode);
  return it == nativeToLocal_.end() ? std::string() : it->second;
}

}  // namespace marketfeed
