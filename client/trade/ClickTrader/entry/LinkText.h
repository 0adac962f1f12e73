// The command-bus texts ClickTrader reads: "name=value;" parts parsed into
// the record handed to the panels (contract selections, depth clicks,
// combination quotes) or into a trade-parameter record.
#pragma once
#include <cstdint>
#include <string>

namespace clicktrader {

struct LinkCommand {
  std::string contract;
  std::string hedge;
  std::string quantity;
  std::string price;
  std::string fieldNo;
  char direction = 'N';
  std::string user;
  void* window = nullptr;
  char offset = 'N';
};

// Fills the record for the command; false when the text has fewer parts
// than the command needs (the record is then not delivered). An empty text
// is not parsed: true, the record stays empty.
bool ParseLinkText(const std::string& command, const std::string& text, LinkCommand& out);

#pragma pack(push, 1)
struct TradeParamRecord {
  char commodity[101];
  std::int32_t value1, value2, value3, value4, value5;
};
#pragma pack(pop)

// "LotParam", "PriceSeekParam", "StoplossParam", "OverpriceParam"; false
// when the text has too few parts. ctrl: PriceSeekParam's page id, 0 when absent.
bool ParseTradeParam(const std::string& command, const std::string& text, TradeParamRecord& out,
                     std::int64_t& ctrl);

// The default quantity of a contract's commodity (list 1, "Default" as
// fallback), as decimal digits.
std::string DefaultQuantity(const std::string& contract);

}  // namespace clicktrader
