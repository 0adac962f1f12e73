// The base data the end-to-end MarketFeed holds, shared with the tests that
// read it back through ClientLink: exchanges, commodities, contracts, option
// series and strikes, the exchange spread, names, the virtual contract and
// the trading-time templates, plus the control commands the fake obeys.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace e2efeed {

// ---- exchanges, commodities, contracts ----------------------------------
inline constexpr int kExchangeCount = 4;  // DCE, SHFE, SPD, ZCE
inline constexpr int kCommodityCount = 7;
inline const char* const kSugarName = "白糖";
inline const char* const kSugarOptionName = "白糖期权";

// The bulk commodity: enough contracts for two subscription frames and two
// contract-reply frames.
inline constexpr int kCopperContracts = 620;
inline std::string CopperContract(int i) {
  char text[32];
  std::snprintf(text, sizeof text, "SHFE|F|CU|%04d", i);
  return text;
}
// Every contract: copper, DCE|F|M|2509, ZCE|F|AP|605, ZCE|F|SR|605 and 609,
// five sugar options, the listed spread and the SPD spread contract.
inline constexpr int kContractCount = kCopperContracts + 11;

inline const char* const kSpreadCode = "ZCE|F|SR|605-ZCE|F|SR|609";
inline const char* const kListedSpread = "ZCE|S|SR|605|609";

// ---- options ---------------------------------------------------------------
inline const char* const kSeries605 = "ZCE|O|SR|605";
inline const char* const kSeries609 = "ZCE|O|SR|609";
inline constexpr std::uint32_t kExpiry605 = 20260415;
inline constexpr std::int16_t kDays605 = 120;
inline constexpr std::uint32_t kExpiry609 = 20260815;
inline constexpr std::int16_t kDays609 = 242;

// ---- names and virtual contracts ---------------------------------------------
inline const char* const kNamedContract = "ZCE|F|SR|605";
inline const char* const kContractName = "白糖五月";
inline const char* const kMainCode = "ZCE|Z|SR|MAIN";

// ---- trading-time templates ----------------------------------------------------
// T1: 09:00-10:15, 10:30-11:30 (135 minutes, one opening point at 09:00).
// T2: 21:00-23:00, then 09:00-11:30 of the next day (270 minutes, opening
// points at 21:00 and 09:00). ZCE|F|SR and DCE|F|M trade T2, ZCE|F|AP T1,
// and T2 for the first week of 2026.
inline constexpr int kT1Minutes = 135;
inline constexpr int kT2Minutes = 270;
inline constexpr std::uint32_t kTempFirst = 20260101;
inline constexpr std::uint32_t kTempLast = 20260107;

// ---- quote rights -----------------------------------------------------------------
// The text list: "DCE|F|M", "ZCE|F|SR", then ExtraRight(0 .. kExtraRights - 1)
// (more than one 200-text frame).
inline constexpr int kExtraRights = 250;
inline std::string ExtraRight(int i) {
  char text[21];
  std::snprintf(text, sizeof text, "RIGHT%05d", i);
  return text;
}

// ---- quotes ------------------------------------------------------------------
// Every contract but kQuietContract holds a snapshot from the start
// (LastPrice 1000 + index); that one has none until its first quote.
inline const char* const kQuietContract = "DCE|F|M|2509";
inline constexpr int kFieldLastPrice = 4;
// The push stamp: CLOCK_MONOTONIC nanoseconds when the fake called OnQuote.
inline constexpr int kFieldStamp = 126;

// ---- history bars --------------------------------------------------------------
// Bars of kHeldHistory are held (answered at once); any other contract's are
// fetched and answered on a "history <code>" command. Every answer carries
// at most kHistoryBars bars, closes kFirstClose, kFirstClose + 1, ...
inline const char* const kHeldHistory = "ZCE|F|SR|605";
inline constexpr int kHistoryBars = 5;
inline constexpr double kFirstClose = 5100.0;

// The fake's control pipe (a FIFO beside MarketFeed.so) takes text lines:
//   quote <code> <price>   sets LastPrice and pushes the change once
//   burst <code> <n>       pushes n stamped changes, one after another
//   history <code>         answers the waiting history request of the code
//   stage <n>              11 drops the quote link, 10 brings it back
//                          ready, another n is reported as a stage
inline const char* const kControlName = "control";
// Lines the fake appends to its trace file beside MarketFeed.so:
//   Login <user> <password>, SubscribeQuote <code>, UnsubscribeQuote <code>,
//   UnsubscribeAll, Open, GetExchangeCount, SubscribeHisQuote <code> <kind>
//   <period> <count>, UnsubscribeHisQuote <code>
inline const char* const kTraceName = "trace.txt";

}  // namespace e2efeed
