// The contract-year roll and the kept-contract file of source 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "KeptContracts.h"

namespace marketfeed {
namespace {

namespace fs = std::filesystem;

// Checks the year roll of contract keys and the file that keeps contracts between runs. The roll
// tests edit a key or formula in place and require that a refusal leaves the text untouched. The
// file test works in its own temporary folder: contracts are added to a set, flushed as a whole
// list and loaded back by a separate object.
TEST(ContractRoll, YearsForwardAndBack) {
  struct Case {
    const char* key;
    int direction;
    const char* rolled;  // null: not rolled
  } cases[] = {
      {"ZCE|F|SR|609", 1, "ZCE|F|SR|709"},   {"DCE|F|m|2512", 1, "DCE|F|m|2612"},
      {"DCE|F|m|2905", 1, "DCE|F|m|3005"},   {"ZCE|F|SR|909", 1, "ZCE|F|SR|009"},
      {"ZCE|F|SR|009", -1, "ZCE|F|SR|909"},  {"DCE|F|m|3005", -1, "DCE|F|m|2905"},
      {"SHFE|O|cu|2405C70000", 1, nullptr},  {"SHFE|F|cu|24051", 1, nullptr},
      {"SHFE|F|cu|AB1", 1, nullptr},         {"SHFE|F|cu", 1, nullptr},
  };
  // Three-digit months carry one year digit, which wraps: 909 goes to 009 and back. Four-digit
  // ones carry two, so 2905 becomes 3005. Other lengths, letters and option keys are refused.
  for (const Case& c : cases) {
    std::string key = c.key;
    EXPECT_EQ(RollContractYear(key, c.direction), c.rolled != nullptr) << c.key;
    EXPECT_EQ(key, c.rolled != nullptr ? c.rolled : c.key) << c.key;
  }
}

TEST(ContractRoll, RollToNextYearOfKeysAndFormulas) {
  // A single contract needs only a known commodity, while a formula is accepted only if the rolled
  // text as a whole is known: 2505-2509 passes because 2605-2609 exists, and 2605-2609 fails.
  auto commodity = [](const std::string& c) { return c == "ZCE|F|SR" || c == "DCE|F|m"; };
  auto contract = [](const std::string& k) { return k == "DCE|F|m|2605-DCE|F|m|2609"; };
  char text[101] = "ZCE|F|SR|609";
  EXPECT_TRUE(RollToNextYear(text, commodity, contract));
  EXPECT_STREQ(text, "ZCE|F|SR|709");
  std::snprintf(text, sizeof text, "CZCE|F|XX|609");  // unknown commodity
  EXPECT_FALSE(RollToNextYear(text, commodity, contract));
  EXPECT_STREQ(text, "CZCE|F|XX|609");
  std::snprintf(text, sizeof text, "SHFE|O|cu|2405C70000");
  EXPECT_FALSE(RollToNextYear(text, commodity, contract));
  std::snprintf(text, sizeof text, "DCE|F|m|2505-DCE|F|m|2509");
  EXPECT_TRUE(RollToNextYear(text, commodity, contract));
  EXPECT_STREQ(text, "DCE|F|m|2605-DCE|F|m|2609");
  std::snprintf(text, sizeof text, "DCE|F|m|2605-DCE|F|m|2609");  // rolls to an unknown formula
  EXPECT_FALSE(RollToNextYear(text, commodity, contract));
  EXPECT_STREQ(text, "DCE|F|m|2605-DCE|F|m|2609");
}

TEST(KeptContracts, FlushWritesTheWholeListAndLoadReadsItBack) {
  const fs::path dir = fs::temp_directory_path() / ("kept-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string path = (dir / "VornApi.Contract.pri").string();
  {
    std::ofstream old(path);
    old << "OLD|F|x|1\r\n";
  }
  TKeptContracts kept(path);
  // An empty set must not replace the existing list, so Flush succeeds without writing.
  EXPECT_TRUE(kept.Flush());  // nothing kept: the file stays
  EXPECT_EQ(kept.Load(), std::vector<std::string>{"OLD|F|x|1"});
  TKeptContracts fresh(path);
  fresh.Add("SHFE|F|cu|2309");
  fresh.Add("DCE|F|a|2309");
  // Over-long on purpose: it is read back cut to 100 characters.
  fresh.Add(std::string(120, 'k'));
  ASSERT_TRUE(fresh.Flush());
  EXPECT_EQ(fresh.Size(), 0u);
  for (const auto& e : fs::directory_iterator(fs::path(path).parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "left behind: " << e.path();
  TKeptContracts reader(path);
  // The order is sorted, not that of adding: DCE precedes SHFE although it was added second.
  EXPECT_EQ(reader.Load(), (std::vector<std::string>{"DCE|F|a|2309", "SHFE|F|cu|2309", std::string(100, 'k')}));
  // A folder that cannot take the file: false, the set kept.
  TKeptContracts nowhere((dir / "missing" / "VornApi.Contract.pri").string());
  nowhere.Add("SHFE|F|cu|2309");
  EXPECT_FALSE(nowhere.Flush());
  EXPECT_EQ(nowhere.Size(), 1u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace marketfeed
