// Structures derived once the base data is in: month-spread legs, option
// commodities and their chains (series, strikes, call and put), exchange
// spread definitions, and the local definitions made from the user's spread
// configurations.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "ContractCodes.h"
#include "Paging.h"
#include "RefData.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ContractKey.h"
#include "platform/Codepage.h"

namespace clientlink {
using namespace korvane;
namespace {

using Unique = std::unique_lock<std::shared_mutex>;

// A commodity without an exchange gives an empty text, so callers can compare the result without a
// null check.
std::string_view ExchangeNoOf(const TCommodityEntry& c) {
  return c.Exchange ? Field(c.Exchange->Info.ExchangeNo) : std::string_view();
}

// The format must take exactly one double; the callers pass "*%.2f" or "/%.2f", so 0.5 becomes
// "*0.50".
std::string Ratio(const char* format, double ratio) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, ratio);
  return buf;
}

// Position of the letter that splits an option code into series and strike:
// the later of its last 'C' and last 'P'.
std::size_t OptionLetterAt(std::string_view code) {
  // The search runs from the end because exchange and commodity codes hold these letters too. In
  // "ZCE|O|AP|605P8000" the last 'C' is at 1 and the last 'P' at 12, so 12 is the split.
  const std::size_t c = code.rfind('C'), p = code.rfind('P');
  // "Not found" is the largest size value, so it has to be sorted out before the maximum is taken.
  // With neither letter present the result is npos.
  if (c == std::string_view::npos) return p;
  if (p == std::string_view::npos) return c;
  return std::max(c, p);
}

}  // namespace

// Needs the commodities, contracts and underlying codes to be loaded, and must run before
// BuildOptionSeries, which walks the option commodities registered here.
void TRefData::LinkPass() {
  Unique g(lock_);
  // Registers an option commodity once and skips one without an exchange, so running the pass
  // again adds no duplicates. The tables keep the entry's address, so commodity entries must stay
  // in place.
  auto registerOption = [&](TCommodityEntry& c, const std::string& code) {
    if (!c.Exchange || optionCommodities_.count(code)) return;
    optionExchanges_.try_emplace(std::string(Field(c.Exchange->Info.ExchangeNo)), c.Exchange);
    c.Exchange->OptionCommodities.try_emplace(code, &c);
    optionCommodities_.emplace(code, &c);
  };
  for (auto& [code, c] : commodities_) {
    const std::size_t bar = code.find('|');
    if (bar == std::string::npos || bar + 3 >= code.size()) continue;
    const char type = code[bar + 1];
    const std::string exchange = code.substr(0, bar);
    const std::string number = code.substr(bar + 3);
    // A spread over two commodities names both in its number: "ZCE|M|AP&CJ" is linked to
    // "ZCE|F|AP" and "ZCE|F|CJ".
    if (type == 'M') {
      const std::size_t amp = number.find('&');
      const std::string c1 = number.substr(0, amp);
      const std::string c2 = amp == std::string::npos ? std::string() : number.substr(amp + 1);
      if (!c.Related[0]) c.Related[0] = FindCommodity(exchange + "|F|" + c1);
      if (!c.Related[1]) c.Related[1] = FindCommodity(exchange + "|F|" + c2);
      // Both legs or neither: a half-resolved pair is cleared, and a later pass can look both up
      // again.
      if (!c.Related[0] || !c.Related[1]) c.Related[0] = c.Related[1] = nullptr;
    } else if (type == 'O') {
      const char kind = CoreUnderlyingKind(c.Core);
      // For these two kinds the underlying is a contract, so Related[0] points to a contract
      // entry; for other options it points to a commodity entry. BuildOptionSeries chooses its
      // cast by the same test, so the two must change together.
      if (kind == 'S' || kind == 'I') {
        auto u = contractUnderlyings_.find(code);
        c.Related[0] = u == contractUnderlyings_.end() ? nullptr : FindContract(u->second);
        const std::string_view x = ExchangeNoOf(c);
        // Options of CFFEX and HKEX are registered even when the underlying contract is unknown;
        // their series are then built with a null underlying. Elsewhere such an option is left
        // out.
        if (c.Related[0] || x == "CFFEX" || x == "HKEX") registerOption(c, code);
      } else if (c.Related[0]) {
        registerOption(c, code);
      } else if (!number.empty() && number[0] == 'O') {
        if (const TCommodityEntry* u = FindCommodity(exchange + "|F|" + number.substr(1))) {
          c.Related[0] = u;
          registerOption(c, code);
        }
      }
    }
  }
  // Runs under the exclusive lock taken above. LinkSpreadDefs takes no lock itself, and must not,
  // since the mutex is not recursive.
  LinkSpreadDefs();
}

void TRefData::LinkSpreadDefs() {
  for (const auto& [commodityCode, contracts] : spreadContracts_) {
    const TCommodityEntry* spread = FindCommodity(commodityCode);
    // Contracts whose spread commodity is unknown are passed over, because operators, ratios and
    // tick all come from that commodity.
    if (!spread) continue;
    for (const auto& [code, contract] : contracts) MakeExchangeSpreadDef(*spread, *contract);
  }
}

void TRefData::MakeExchangeSpreadDef(const TCommodityEntry& spread, const TContractEntry& contract) {
  const std::string code(Field(contract.ContractNo));
  // The first definition made for a code is kept, so a repeated pass does not rebuild it from
  // newer data.
  if (exchangeSpreadDefs_.count(code)) return;
  TSpreadDefSlot slot{};
  TSpreadDefEntry& d = slot.Def;
  PutText(d.Code, code);
  for (int i = 0; i < 4; ++i) d.LegQty[i] = CoreLegQuantity(spread.Core, i);
  d.PriceTick = spread.Core.TickSize;
  d.Precision = spread.Core.Precision;
  d.TradeMode = spread.Core.CoverMode;

  // Legs: the code split at the operators of positions 1 to 3 in turn.
  std::vector<std::string> legCodes;
  std::string_view rest = code;
  // Operator i stands between leg i - 1 and leg i. Each found operator cuts one leg off the front,
  // and the first missing one ends the split, so at most three cuts and four legs result.
  for (int i = 1; i <= 3 && legCodes.size() < 3; ++i) {
    const char sep = CoreLegOperator(spread.Core, i);
    if (sep == '\0') break;
    const std::size_t at = rest.find(sep);
    if (at == std::string_view::npos) break;
    legCodes.emplace_back(rest.substr(0, at));
    rest.remove_prefix(at + 1);
  }
  // The last leg ends at a '[' if there is one; without it the whole rest is taken. Fewer than two
  // legs make no spread, and nothing is stored.
  legCodes.emplace_back(rest.substr(0, rest.find('[')));
  if (legCodes.size() < 2) return;
  d.LegCount = legCodes.size();
  for (std::size_t i = 0; i < legCodes.size(); ++i) {
    d.Legs[i] = FindContract(legCodes[i]);
    // The first leg is a buy, and a later one is a buy only after '+'. So "A-B" gives 'B' and 'S',
    // and "A+B" gives 'B' twice.
    d.LegDirect[i] = i == 0 || CoreLegOperator(spread.Core, int(i)) == '+' ? 'B' : 'S';
  }

  // Formula over the leg letters, with ratios other than 1.
  std::string formula;
  // When the first leg is not a known contract the formula stays empty. SpreadText and
  // GetContractCodeInfo take an empty formula as a definition that cannot be shown.
  if (d.Legs[0]) {
    formula = "A";
    if (CoreLegRatio(spread.Core, 0) != 1.0) formula += Ratio("*%.2f", CoreLegRatio(spread.Core, 0));
    std::size_t written = 1;
    for (std::size_t i = 1; i < 4 && written < d.LegCount; ++i) {
      // The formula stops at the first unknown leg, so it can name fewer legs than LegCount.
      if (!d.Legs[i] || d.Legs[i]->ContractNo[0] == '\0') break;
      const char op = CoreLegOperator(spread.Core, int(i));
      formula.push_back(op);
      formula.push_back(char('A' + i));
      const double ratio = CoreLegRatio(spread.Core, int(i));
      // After '/' the ratio must divide as well, since the formula reads from left to right:
      // "A/B/2.00" is A over twice B, while "A/B*2.00" would double the quotient. After '-' a
      // ratio of 2 gives "A-B*2.00".
      if (ratio != 1.0) formula += Ratio(op == '/' ? "/%.2f" : "*%.2f", ratio);
      ++written;
    }
  }
  PutText(d.Formula, formula);

  // Listed: an exchange spread contract with the same two legs exists.
  if (formula == "A-B" && d.Legs[1]) {
    TContractKey k0, k1;
    ContractTextToKey(Field(d.Legs[0]->ContractNo), k0);
    ContractTextToKey(Field(d.Legs[1]->ContractNo), k1);
    const std::string c0 = k0.CommodityType == 'F' ? std::string(Field(k0.ContractNo1)) : std::string();
    const std::string c1 = k1.CommodityType == 'F' ? std::string(Field(k1.ContractNo1)) : std::string();
    std::string listed;
    // Legs of one commodity are looked up as a type 'S' contract, such as "ZCE|S|AP|605|610". Legs
    // of two commodities on one exchange are looked up as type 'M', such as "ZCE|M|AP&CJ|605".
    // Legs on different exchanges have no listed form.
    if (d.Legs[0]->Commodity == d.Legs[1]->Commodity) {
      listed = std::string(Field(k0.ExchangeNo)) + "|S|" + std::string(Field(k0.CommodityNo)) + "|" + c0 + "|" + c1;
    } else if (d.Legs[0]->Commodity->Exchange && d.Legs[0]->Commodity->Exchange == d.Legs[1]->Commodity->Exchange) {
      listed = std::string(Field(k0.ExchangeNo)) + "|M|" + std::string(Field(k0.CommodityNo)) + "&" +
               std::string(Field(k1.CommodityNo)) + "|" + c0;
    }
    slot.Listed = !listed.empty() && FindContract(listed) ? 1 : 0;
  }
  exchangeSpreadDefs_.emplace(code, slot);
}

// Works per option commodity in three steps: collect possible underlyings, group the option
// contracts into series, then pair calls and puts by strike. LinkPass must have run, since it
// fills the table walked here and the links to the underlyings.
void TRefData::BuildOptionSeries() {
  Unique g(lock_);
  for (auto& [optionCode, option] : optionCommodities_) {
    const char kind = CoreUnderlyingKind(option->Core);
    const bool contractUnderlying = kind == 'S' || kind == 'I';

    // Underlying candidates.
    std::vector<const TContractEntry*> candidates;
    if (contractUnderlying) {
      // Without a linked contract the list stays empty and the series are still built. In the
      // commodity case below, an empty list skips the option altogether.
      if (option->Related[0]) candidates.push_back(static_cast<const TContractEntry*>(option->Related[0]));
    } else {
      const auto* under = static_cast<const TCommodityEntry*>(option->Related[0]);
      if (!under) continue;
      const std::string underCode(Field(under->Core.CommodityNo));
      // Starts at the first code beginning with the underlying's code and '|', and goes on in code
      // order. A contract of another type in between is skipped; one of the same type but another
      // commodity marks the end.
      for (auto it = contracts_.lower_bound(underCode + '|'); it != contracts_.end(); ++it) {
        const TCommodityEntry* c = it->second.Commodity;
        if (c != under) {
          if (c->Core.CommodityType != under->Core.CommodityType) continue;
          break;
        }
        candidates.push_back(&it->second);
      }
      if (candidates.empty()) continue;
    }

    // Series discovery: member contracts grouped by series code.
    struct TFound {
      const TContractEntry* underlying;
      std::map<std::string, const TContractEntry*> members;  // strike text + letter
    };
    std::map<std::string, TFound> found;
    std::string from = optionCode + '|';
    for (;;) {
      // Each turn jumps to the first contract after the series handled last. The '|' put at the
      // end of the search text sorts after digits and letters, so "ZCE|O|AP|605|" lies behind both
      // "ZCE|O|AP|605C8000" and "ZCE|O|AP|605P8000".
      auto first = contracts_.upper_bound(from);
      if (first == contracts_.end()) break;
      const std::string_view firstCode = Field(first->second.ContractNo);
      // The search begins behind the commodity code, so letters in the exchange or commodity
      // cannot match. For "ZCE|O|AP|605C8000" the series is "ZCE|O|AP|605" and its month "605".
      std::size_t letter = firstCode.find('C', optionCode.size());
      if (letter == std::string_view::npos) letter = firstCode.find('P', optionCode.size());
      if (letter == std::string_view::npos) break;
      const std::string seriesCode(firstCode.substr(0, letter));
      const std::string_view seriesMonth =
          seriesCode.size() > optionCode.size() + 1 ? std::string_view(seriesCode).substr(optionCode.size() + 1)
                                                    : std::string_view();
      const TContractEntry* underlying = nullptr;
      if (contractUnderlying) {
        if (candidates.size() == 1) underlying = candidates[0];
      } else {
        for (const TContractEntry* cand : candidates) {
          const std::string_view code = Field(cand->ContractNo);
          const std::size_t skip = Field(cand->Commodity->Core.CommodityNo).size() + 1;
          const std::string_view month = code.size() > skip ? code.substr(skip) : std::string_view();
          // Picks the first underlying contract whose month is not before the series month,
          // compared over the contract's own length. With contracts 605 and 610, a series of month
          // 606 gets 610.
          if (month.compare(seriesMonth.substr(0, month.size())) >= 0) {
            underlying = cand;
            break;
          }
        }
        // No contract is late enough for this series, so the search ends for this option
        // commodity; series found before it are kept.
        if (!underlying) break;
      }
      TFound batch{underlying, {}};
      for (auto it = first; it != contracts_.end(); ++it) {
        const std::string_view code = Field(it->second.ContractNo);
        if (it->second.Commodity != option || code.substr(0, seriesCode.size()) != seriesCode) break;
        const std::size_t at = OptionLetterAt(code);
        if (at == std::string_view::npos) continue;
        // Strike first, letter second: "8000C" sorts directly before "8000P". The pairing loop
        // below depends on meeting each call just before the put of the same strike.
        std::string key(code.substr(at + 1));
        key.push_back(code[at]);
        batch.members.emplace(std::move(key), &it->second);
      }
      // An empty batch means the search has run past this option's own contracts, which ends the
      // loop.
      if (batch.members.empty()) break;
      // Members grouped by the text before their last 'C' or 'P'.
      for (auto& [key, member] : batch.members) {
        const std::string_view code = Field(member->ContractNo);
        // The batch was cut at the first 'C' or 'P' and is regrouped here by the last one, so a
        // code with several such letters can go to a series of its own. A group that already
        // exists keeps its underlying.
        auto [slot, added] = found.try_emplace(std::string(code.substr(0, OptionLetterAt(code))),
                                               TFound{underlying, {}});
        slot->second.members.emplace(key, member);
      }
      from = seriesCode + '|';
    }

    for (auto& [seriesCode, batch] : found) {
      const std::string key = seriesCode.substr(0, 50);
      auto [it, added] = series_.try_emplace(key);
      // A series already in the table is left as it is, so building again neither duplicates
      // strikes nor resets dates set by CompleteSeries.
      if (!added) continue;
      TSeriesEntry& s = it->second;
      s.Commodity = option;
      s.Underlying = batch.underlying;
      PutText(s.SeriesNo, key);
      // Starting values for date and days; they stand until CompleteSeries receives the row of
      // this series.
      s.ExpiryDate = 20501208;
      s.Days = 0;
      ++option->SeriesCount;

      std::string currentStrike, currentText;
      const TContractEntry* call = nullptr;
      for (const auto& [memberKey, member] : batch.members) {
        const std::string_view code = Field(member->ContractNo);
        const std::size_t at = OptionLetterAt(code);
        const std::string strike(code.substr(at + 1, 10));
        if (code[at] == 'C') {
          currentStrike = strike;
          auto shown = optionStrikes_.find(code);
          // A stored strike text replaces the one from the code for display and value. Pairing
          // still compares the strikes taken from the codes, so a call and its put match whatever
          // the stored text says.
          currentText = shown != optionStrikes_.end() ? shown->second.substr(0, 10) : strike;
          call = member;
        } else if (call && strike == currentStrike) {
          TStrikeEntry e{};
          e.StrikeValue = std::atof(currentText.c_str());
          PutText(e.StrikeText, currentText);
          e.Call = call;
          e.Put = member;
          // The key is the number and not the text, so "9000" and "9000.0" fall on one entry, and
          // the first pair stored for a value stays.
          s.Strikes.try_emplace(e.StrikeValue, e);
        }
      }
      // Holds pointers into Strikes, so it is filled after the last strike is in; a strike removed
      // later would leave a dangling pointer here.
      for (const auto& [value, strike] : s.Strikes) s.Ascending.push_back(&strike);
    }
  }
}

// Fills in a series that BuildOptionSeries has made; a row for an unknown series is dropped, so
// rows must come after the build.
void TRefData::CompleteSeries(const TOptionSeriesRow& rec) {
  Unique g(lock_);
  auto it = series_.find(Field(rec.SeriesNo));
  if (it == series_.end()) return;
  // The row's u32 at 173 is the expiry date YYYYMMDD, its i16 at 177 the days to expiry.
  it->second.ExpiryDate = rec.ExpiryDate;
  it->second.Days = std::int16_t(rec.ExpiryDays);
  // The row's underlying replaces the one chosen by month, but only if that contract is known;
  // otherwise the earlier choice stays.
  if (const TContractEntry* u = FindContract(Field(rec.UnderlyingNo))) it->second.Underlying = u;
}

namespace {
// A definition's name in ClientLink's code page (GBK, as the exchange's
// names are and as the quote grids read them) from the trader's name the
// server keeps (UTF-8, as the definition dialog writes it): at most 50
// bytes, cut at a whole character.
std::string GbkSpreadName(std::string_view utf8) {
  std::wstring wide = platform::ToWide(utf8, platform::kCodePageUtf8);
  std::string gbk = platform::FromWide(wide, platform::kCodePageGbk);
  // Shortens the wide text and converts again instead of cutting bytes, because a cut at byte 50
  // could split a two-byte GBK character.
  while (gbk.size() > 50 && !wide.empty()) {
    wide.pop_back();
    gbk = platform::FromWide(wide, platform::kCodePageGbk);
  }
  return gbk;
}
}  // namespace

// Adds or updates a definition from a configuration record. Every refusal comes before the table
// is touched, so false means nothing has changed.
bool TRefData::MakeLocalSpreadDef(const void* config749) {
  TSpreadConfig cfg;
  // Copying the record into a local struct means the caller's pointer needs no particular
  // alignment, but it must have the full size of the struct behind it.
  std::memcpy(&cfg, config749, sizeof cfg);
  const std::string_view formula = Field(cfg.Formula);
  if (formula.empty()) return false;
  std::array<std::string, 4> legCodes;
  for (int i = 0; i < 4; ++i) legCodes[std::size_t(i)] = std::string(Field(cfg.LegContract[i]));
  // The definition's key is its formula with full leg codes: "A-B" becomes
  // "ZCE|F|AP|605-ZCE|F|AP|610". FillFormula cuts it to 100 characters.
  const std::string code = FillFormula(formula, legCodes);

  Unique g(lock_);
  // A code that already belongs to a real contract is refused, so a local definition cannot stand
  // beside it under the same code.
  if (FindContract(code)) return false;
  // Must come before the leg loop, which writes to an array of four.
  if (cfg.LegCount > 4) return false;
  const int n = int(cfg.LegCount);
  const TContractEntry* legs[4] = {};
  for (int i = 0; i < n; ++i) {
    legs[i] = FindContract(legCodes[std::size_t(i)]);
    if (!legs[i]) return false;
  }
  // The byte is the number of decimal places: 2 gives a tick of 0.01.
  const double decimalTick = std::pow(10.0, -double(cfg.ByteValue));
  // Shared by the update and the new entry, so both take name, legs, quantities, directions and
  // precision from the same place. Legs past the count are set to null.
  auto fill = [&](TSpreadDefEntry& d) {
    PutText(d.Name, GbkSpreadName(Field(cfg.SpreadName)));
    for (int i = 0; i < 4; ++i) {
      d.Legs[i] = legs[i];
      d.LegQty[i] = cfg.LegValue[i];
      d.LegDirect[i] = cfg.LegDirection[i];
    }
    d.Precision = cfg.ByteValue;
  };
  if (auto it = localSpreadDefs_.find(code); it != localSpreadDefs_.end()) {
    fill(it->second);
    // A definition priced in fractions keeps the tick worked out from its denominator; only
    // decimal ones take the new tick.
    if (it->second.PriceDenominator < 2) it->second.PriceTick = decimalTick;
    return true;
  }
  TSpreadDefEntry d{};
  fill(d);
  PutText(d.Code, code);
  d.LegCount = std::uint64_t(n);
  PutText(d.Formula, formula);
  d.TradeMode = 'N';
  // Starts false without legs, which keeps the fraction branch below from reading legs[0] or
  // legs[n - 1] when there are none.
  bool anyT = false, anyC = false, sameDenominator = n > 0;
  for (int i = 0; i < n; ++i) {
    const TCommodityCore& core = legs[i]->Commodity->Core;
    anyT |= core.CoverMode == 'T';
    anyC |= core.CoverMode == 'C';
    // One leg priced in decimals, or with a different denominator, makes the whole spread decimal.
    // Past this test the shared denominator is at least 2, so the division for the tick cannot be
    // by zero.
    if (core.Denominator <= 1 || core.Denominator != legs[0]->Commodity->Core.Denominator) sameDenominator = false;
  }
  // 'T' on any leg outranks 'C', and 'N' remains when no leg has either.
  d.TradeMode = anyT ? 'T' : anyC ? 'C' : 'N';
  if (sameDenominator) {
    d.PriceDenominator = legs[0]->Commodity->Core.Denominator;
    d.PriceNumerator = legs[n - 1]->Commodity->Core.PriceTickNumerator;
    d.PriceTick = d.PriceNumerator / d.PriceDenominator;
  } else {
    d.PriceTick = decimalTick;
  }
  localSpreadDefs_.emplace(code, d);
  return true;
}

// Removes local definitions only and gives false for an unknown code. Erasing destroys the entry,
// so a pointer to it must not be used after the exclusive lock has been taken here.
bool TRefData::RemoveLocalSpreadDef(std::string_view code) {
  Unique g(lock_);
  auto it = localSpreadDefs_.find(code);
  if (it == localSpreadDefs_.end()) return false;
  localSpreadDefs_.erase(it);
  return true;
}

}  // namespace clientlink
