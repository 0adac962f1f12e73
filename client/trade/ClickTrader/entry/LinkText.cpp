/*
 * Cuts ";"-separated command texts into parts and reads them by position into a LinkCommand or a
 * TradeParamRecord; the names before "=" are not compared. For contract selections and depth
 * clicks the contract is first resolved through ClientLink. A rule from configuration block 0 may
 * then replace or clear the quantity the text carried, so it is applied after that quantity is
 * read. DefaultQuantity asks ClientLink for list 1 directly instead of using the copy in
 * MouseConfig.
 */
#include "LinkText.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Globals.h"
#include "Helpers.h"
#include "MouseConfig.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"

namespace clicktrader {

namespace {

// "Price=3500" gives "3500", "Price=" gives an empty text, and a part without "=" is taken whole.
std::string Value(const std::string& part) {
  const size_t eq = part.find('=');
  return eq == std::string::npos ? part : part.substr(eq + 1);
}

char CharValue(const std::string& part) {
  const std::string v = Value(part);
  return v.empty() ? 'N' : v[0];
}

// A main, virtual or spread code becomes the real contract; false when a
// spread definition gives no combination code.
bool ResolveContract(std::string& contract) {
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (link == nullptr) return true;
  korvane::TSpreadDefEntry def{};
  // Only a result of exactly 1 marks the text as a spread; otherwise it goes on unchanged to the
  // lookup below.
  if (link->GetSpreadDefs(contract.c_str(), &def, 1, false, 'N') == 1) {
    std::string code;
    if (!MakeComboContractText(def, code)) return false;
    contract = code;
  }
  // Runs on a combination code as well. strnlen bounds the copy in case the field is filled
  // without a terminator.
  if (const korvane::TContractEntry* real = link->GetVirtualContract(contract.c_str()))
    contract.assign(real->ContractNo, strnlen(real->ContractNo, sizeof(real->ContractNo)));
  return true;
}

// Field of block 0: 0 the commodity's default quantity, 2 none, else the text's.
void ApplyQuantityRule(int offset, LinkCommand& out) {
  // out.contract must be set before this, since rule 0 looks up the default by it.
  const std::uint16_t rule = U16(GetMouseConfig().GetBlock0(), offset);
  if (rule == 0) out.quantity = DefaultQuantity(out.contract);
  else if (rule == 2) out.quantity.clear();
}

int Number(const std::string& part) { return static_cast<int>(std::strtol(Value(part).c_str(), nullptr, 10)); }

}  // namespace

// Gives "0" when ClientLink, the commodity or a matching row is missing.
std::string DefaultQuantity(const std::string& contract) {
  std::uint32_t quantity = 0;
  const korvane::TCommodityEntry* commodity = FindContractByText(contract.c_str());
  korvane::IClientLink* link = GetMouseGlobals().clientLink;
  if (commodity != nullptr && link != nullptr) {
    const std::string key(commodity->Core.CommodityNo, strnlen(commodity->Core.CommodityNo, 21));
    const int count = link->GetConfigListCount(1);
    std::vector<std::uint8_t> rows(static_cast<size_t>(std::max(count, 0)) * kList1RecordSize);
    // Capped at count, so the loop stays inside the buffer whatever number the call returns.
    const int got = count > 0 ? std::min(link->GetConfigList(1, rows.data(), count), count) : 0;
    const std::uint8_t* chosen = nullptr;
    for (int i = 0; i < got; ++i) {
      const std::uint8_t* row = rows.data() + static_cast<size_t>(i) * kList1RecordSize;
      const std::string name(reinterpret_cast<const char*>(row), strnlen(reinterpret_cast<const char*>(row), 101));
      // An exact name ends the search at once; without one, the last "Default" row stays chosen.
      if (name == "Default") chosen = row;
      if (name == key) {
        chosen = row;
        break;
      }
    }
    // The quantity follows the 101-byte name at an unaligned offset, hence the byte copy.
    if (chosen != nullptr) std::memcpy(&quantity, chosen + 101, sizeof quantity);
  }
  return std::to_string(quantity);
}

bool ParseLinkText(const std::string& command, const std::string& text, LinkCommand& out) {
  if (text.empty()) return true;
  std::vector<std::string> parts;
  SplitString(text, ';', parts);
  const size_t n = parts.size();
  if (command == "ErrorText") {
    out.contract = Value(parts[0]);
    return true;
  }
  if (command == "SynPos" || command == "SynOrder") {
    // Part 6, the user, is the last one required; the offset in part 8 is optional.
    if (n < 7) return false;
    out.contract = Value(parts[0]);
    out.hedge = Value(parts[1]);
    out.quantity = Value(parts[2]);
    out.direction = CharValue(parts[3]);
    out.user = Value(parts[6]);
    ApplyQuantityRule(block0::kFillQtyByClkPos, out);
    if (n >= 9) out.offset = CharValue(parts[8]);
    return true;
  }
  if (command == "LButtonDown" || command == "SetContract" || command == "VK_DOWN" || command == "VK_UP") {
    if (n < 2) return false;
    out.contract = Value(parts[0]);
    // A spread without a combination code still counts as parsed: the record keeps the spread
    // code, and field number, price and quantity are left alone.
    if (!ResolveContract(out.contract)) return true;
    out.fieldNo = Value(parts[1]);
    const int field = std::atoi(out.fieldNo.c_str());
    auto at = [&](size_t i) { return i < n ? Value(parts[i]) : std::string(); };
    // "A;17;x;y;3500;12" gives price 3500 and quantity 12, while field 19 would look in parts 6
    // and 7. Fields not listed here set neither.
    if (field == 4) {
      if (n > 3) out.price = at(3);
    } else if (field == 17 || field == 18) {
      if (n > 4) out.price = at(4);
      if (n > 5) out.quantity = at(5);
    } else if (field == 19 || field == 20) {
      if (n > 6) out.price = at(6);
      if (n > 7) out.quantity = at(7);
    }
    ApplyQuantityRule(block0::kFillQtyByClkQte, out);
    return true;
  }
  if (command == "PanelDepth") {
    if (n < 3) return false;
    out.contract = Value(parts[0]);
    if (!ResolveContract(out.contract)) return true;
    out.price = Value(parts[2]);
    const size_t star = out.price.find('*');
    if (star != std::string::npos) out.price.erase(star, 1);
    if (n > 3) out.quantity = Value(parts[3]);
    ApplyQuantityRule(block0::kFillQtyByClkQte, out);
    return true;
  }
  // The contract is passed on as it came, without resolving, and no quantity rule applies.
  if (command == "SynContract") {
    if (n < 3) return false;
    out.contract = Value(parts[0]);
    out.direction = CharValue(parts[1]);
    out.price = Value(parts[2]);
    return true;
  }
  return false;
}

bool ParseTradeParam(const std::string& command, const std::string& text, TradeParamRecord& out,
                     std::int64_t& ctrl) {
  // Values a command does not carry stay 0, and copying at most 100 of the 101 commodity bytes
  // keeps a terminator.
  std::memset(&out, 0, sizeof out);
  ctrl = 0;
  std::vector<std::string> parts;
  SplitString(text, ';', parts);
  const size_t n = parts.size();
  size_t needed;
  if (command == "LotParam") needed = 2;
  else if (command == "OverpriceParam") needed = 3;
  else if (command == "PriceSeekParam") needed = 4;
  else if (command == "StoplossParam") needed = 5;
  else return false;
  if (n < needed) return false;
  const std::string commodity = Value(parts[0]);
  std::memcpy(out.commodity, commodity.data(), std::min<size_t>(commodity.size(), 100));
  if (command == "LotParam") {
    out.value1 = Number(parts[1]);
  } else if (command == "OverpriceParam") {
    out.value1 = Number(parts[1]);
    out.value2 = Number(parts[2]);
  } else if (command == "PriceSeekParam") {
    out.value1 = Number(parts[1]);
    out.value2 = Number(parts[2]);
    out.value3 = Number(parts[3]);
    if (n > 4) ctrl = std::strtoll(Value(parts[4]).c_str(), nullptr, 10);
  } else {
    // value1 stays 0 for this command; its four numbers start at value2.
    out.value2 = Number(parts[1]);
    out.value3 = Number(parts[2]);
    out.value4 = Number(parts[3]);
    out.value5 = Number(parts[4]);
  }
  return true;
}

}  // namespace clicktrader
