// Stock-option contract names both ways, the option list file and the
// position numbers of opened options.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "EtfContract.h"
#include "HostIdentity.h"
#include "SimFrontProcess.h"
#include <korvane_test/FileBytes.h>

namespace fs = std::filesystem;
using ctpetf::EtfContracts;
using gateway::copy_field;
using gateway::field_text;
using gateway::SingleLeg;
using gateway::TwoLeg;

namespace {

CThostFtdcInstrumentField Instrument(const char* exchange, const char* id, const char* code) {
  CThostFtdcInstrumentField r{};
  copy_field(r.ExchangeID, exchange);
  copy_field(r.InstrumentID, id);
  copy_field(r.InstrumentCode, code);
  return r;
}

}  // namespace

TEST(EtfContract, SecuritiesByBoard) {
  struct Case {
    const char* exchange;
    const char* code;
    const char* board;  // "" = no security
  } cases[] = {
      {"SSE", "600000", "ASHARES"}, {"SSE", "000001", "INDEX"},    {"SSE", "010107", "TRBONDS"},
      {"SSE", "510050", "FUNDS"},   {"SSE", "300001", ""},         {"SSE", "900901", "BSHARES"},
      {"SZSE", "002594", "SMESHARES"}, {"SZSE", "000001", "ASHARES"}, {"SZSE", "399001", "INDEX"},
      {"SZSE", "159919", "FUNDS"},  {"SZSE", "140001", ""},        {"SZSE", "170001", ""},
      {"SZSE", "300750", "CHSHARES"}, {"SSE", "6000001", ""},      {"DCE", "600000", ""},
  };
  EtfContracts contracts;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.exchange) + " " + c.code);
    SingleLeg leg{};
    contracts.leg_to_local("S1", c.exchange, c.code, leg);
    EXPECT_STREQ(leg.ExchangeNo, c.exchange);
    if (c.board[0] == 0) {
      EXPECT_EQ(leg.CommodityType, 0);  // not listed either: only sign and exchange
      continue;
    }
    EXPECT_EQ(leg.CommodityType, 'T');
    EXPECT_STREQ(leg.CommodityNo, c.board);
    EXPECT_STREQ(leg.ContractNo, c.code);
    EXPECT_EQ(contracts.leg_to_ctp(leg), c.code);
  }
}

TEST(EtfContract, OptionsFromTheirCodeTextBothWays) {
  struct Case {
    const char* exchange;
    const char* id;
    const char* code;
    const char* commodity;
    const char* month;
    char callPut;
    const char* strike;
  } cases[] = {
      {"SSE", "10005001", "510050C2306M02700", "510050M", "2306", 'C', "02700"},
      {"SSE", "10005002", "510050P2306M02700", "510050M", "2306", 'P', "02700"},
      {"SZSE", "90001001", "159919C2306M003900", "159919M", "2306", 'C', "003900"},
      {"SSE", "10009999", "ABCDEFC2312M05000", "ABCDEFM", "2312", 'C', "05000"},
      {"SZSE", "90009999", "ABCDEFC2312M005000", "ABCDEFM", "2312", 'C', "005000"},
  };
  EtfContracts contracts;
  for (const Case& c : cases) contracts.AddInstrument(Instrument(c.exchange, c.id, c.code));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TwoLeg key{};
    ASSERT_TRUE(contracts.contract_to_local("S1", c.exchange, c.id, key));
    EXPECT_STREQ(key.Sign, "S1");
    EXPECT_STREQ(key.ExchangeNo, c.exchange);
    EXPECT_EQ(key.CommodityType, 'O');
    EXPECT_STREQ(key.CommodityNo, c.commodity);
    EXPECT_STREQ(key.ContractNo1, c.month);
    EXPECT_EQ(key.CallOrPutFlag1, c.callPut);
    EXPECT_STREQ(key.StrikePrice1, c.strike);
    EXPECT_EQ(key.CallOrPutFlag2, 'N');
    // Back through the code text to the broker's number.
    EXPECT_EQ(contracts.contract_to_ctp(key), c.id);
    // The underlying's exchange is kept by its digits, never as "NONE".
    EXPECT_EQ(contracts.exchanges().Get(std::string(c.code, 6)), c.exchange);
  }
  // A key of an unlisted option forms the code text itself; a commodity of
  // six characters or fewer is read with the flag 'M'.
  TwoLeg unlisted{};
  copy_field(unlisted.CommodityNo, "510300");
  unlisted.CommodityType = 'O';
  copy_field(unlisted.ContractNo1, "2309");
  unlisted.CallOrPutFlag1 = 'P';
  copy_field(unlisted.StrikePrice1, "3900");
  unlisted.CallOrPutFlag2 = 'N';
  EXPECT_EQ(contracts.contract_to_ctp(unlisted), "510300P2309M03900");
  unlisted.CommodityType = 'F';
  EXPECT_EQ(contracts.contract_to_ctp(unlisted), "");
}

TEST(EtfContract, UnknownInstrumentKeepsOnlySignAndExchange) {
  EtfContracts contracts;
  TwoLeg key{};
  ASSERT_TRUE(contracts.contract_to_local("S1", "SSE", "10001234", key));
  EXPECT_STREQ(key.ExchangeNo, "SSE");
  EXPECT_EQ(key.CommodityType, 0);
  EXPECT_EQ(key.CommodityNo[0], 0);
  EXPECT_EQ(key.CallOrPutFlag1, 'N');
}

TEST(EtfContract, HedgeLettersIncludeCovered) {
  const char pairs[][2] = {{'1', 'T'}, {'2', 'S'}, {'3', 'B'}, {'4', 'R'}};
  for (auto& p : pairs) {
    EXPECT_EQ(ctpetf::hedge_to_local(p[0]), p[1]);
    EXPECT_EQ(ctpetf::hedge_to_ctp(p[1]), p[0]);
  }
  EXPECT_EQ(ctpetf::hedge_to_local('9'), 'N');
  EXPECT_EQ(ctpetf::hedge_to_ctp('N'), 0);
}

TEST(EtfContract, PositionNumbersOfOpenedOptions) {
  EXPECT_EQ(ctpetf::option_position_no('O', "2024-03-05", " 12345 ", "U1", "X", 'B', 'T'),
            "O2024-03-05   12345 U1 X B T");
  EXPECT_EQ(ctpetf::option_position_no('O', "2024-03-05", "1234567890123456", "U1", "X", 'S', 'R'),
            "O1234567890123456 U1 X S R");
  std::string longUser(60, 'u');
  EXPECT_EQ(ctpetf::option_position_no('O', "20240305", "1", longUser, "X", 'B', 'T').size(), 50u);
}

TEST(EtfContract, OptionListWrittenOncePerTradingDay) {
  std::string dir = simtest::MakeTempDir();
  std::string path = dir + "/config/CtpEtfGateway.Etf.pri";
  EtfContracts contracts;
  contracts.AddInstrument(Instrument("SZSE", "90001001", "159919C2306M003900"));
  contracts.AddInstrument(Instrument("SSE", "10005001", "510050C2306M02700"));
  contracts.AddInstrument(Instrument("SSE", "510050", ""));  // no code text: not listed
  ASSERT_TRUE(ctpetf::write_instrument_list(path, "2023-06-01", contracts, "S1"));
  const std::string first = korvane_test::ReadFileBytes(path);
  EXPECT_EQ(first, "2023-06-01\n510050M2306C02700,10005001\n159919M2306C003900,90001001\n");

  // The same day keeps the file, even with instruments changed since.
  contracts.AddInstrument(Instrument("SSE", "10005101", "510300C2306M03900"));
  ASSERT_TRUE(ctpetf::write_instrument_list(path, "2023-06-01", contracts, "S1"));
  EXPECT_EQ(korvane_test::ReadFileBytes(path), first);
  // The next day writes it anew, the day line first.
  ASSERT_TRUE(ctpetf::write_instrument_list(path, "2023-06-02", contracts, "S1"));
  EXPECT_EQ(korvane_test::ReadFileBytes(path),
            "2023-06-02\n510050M2306C02700,10005001\n510300M2306C03900,10005101\n159919M2306C003900,90001001\n");
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  simtest::RemoveTree(dir);
}

TEST(EtfContract, TerminalGuidFromTheIdentityFile) {
  std::string dir = simtest::MakeTempDir() + "/";
  EXPECT_EQ(gateway::local_guid_text(dir), "000000000000-0000-0000-000000000000");
  fs::create_directories(dir + "config");
  {
    std::ofstream out(dir + "config/TalloAccessApi.Key.pri");
    out << "[LocalInfo]\nGUID=a1b2c3\n";
  }
  EXPECT_EQ(gateway::local_guid_text(dir), "000000000000-0000-0000-000000A1B2C3");
  simtest::RemoveTree(dir);
}
