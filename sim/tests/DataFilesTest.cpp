// The data files simfront writes for the quote source: read back with the
// quote source's line rules (every field quoted, CR LF), they list exactly
// the listed contracts and option series, and a new day's files replace the
// old ones whole.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "Contracts.h"
#include "DataFiles.h"
#include "SimFrontProcess.h"
#include "Wire.h"

namespace simfront {
namespace {

// Binary mode keeps the CR LF pairs that the line checks look for. A file that can't be opened
// gives an empty string, so a missing file shows up in the callers as having no lines.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Lines of quoted fields, each line ending in CR LF.
std::vector<std::vector<std::string>> QuotedLines(const std::string& bytes) {
  std::vector<std::vector<std::string>> out;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find("\r\n", pos);
    EXPECT_NE(end, std::string::npos) << "line without CR LF";
    // EXPECT_NE only records the failure and goes on. Without the break, npos + 2 would wrap round
    // to 1 and the loop would scan the same bytes again without end.
    if (end == std::string::npos) break;
    std::string line = bytes.substr(pos, end - pos);
    pos = end + 2;
    std::vector<std::string> fields;
    EXPECT_EQ(line.front(), '"') << line;
    EXPECT_EQ(line.back(), '"') << line;
    size_t i = 0;
    // At the top of each round i stands on an opening quote. For "a","bc" the first close is 2,
    // which gives a, and i moves to 4; the next close is 7, which gives bc, and i becomes 9, past
    // the 8 characters.
    while (i < line.size()) {
      size_t close = line.find('"', i + 1);
      fields.push_back(line.substr(i + 1, close - i - 1));
      i = close + 2;  // past the quote and the comma
    }
    out.push_back(fields);
  }
  return out;
}

class DataFilesTest : public ::testing::Test {
 protected:
  void TearDown() override { simtest::RemoveTree(dir); }
  // GoogleTest builds a new fixture for each test, so each one writes into a folder of its own.
  std::string dir = simtest::MakeTempDir();
};

TEST_F(DataFilesTest, ListTheListedContractsAndSeries) {
  ProductFile f;
  std::string error;
  ASSERT_TRUE(LoadProductFile(std::string(SIMFRONT_CONFIG_DIR) + "/instruments.csv", &f, &error)) << error;
  InstrumentCatalog day = GenerateContracts(f, 20230601, 1);
  ASSERT_TRUE(WriteBaseDataFiles(dir, day, &error)) << error;
  ASSERT_TRUE(WriteContractSeed(dir, day, &error)) << error;

  // The pointers refer to elements of day.instruments, so day must stay unchanged while the map is
  // in use. Contracts of one series share a key, and the last one stands for the series.
  std::map<std::string, const InstrumentSpec*> series;
  std::set<std::string> codes;
  for (const InstrumentSpec& s : day.instruments) {
    codes.insert(s.quoteCode);
    if (!s.seriesCode.empty()) series[s.seriesCode] = &s;
  }
  auto expiries = QuotedLines(ReadAll(dir + "/" + kOptionExpiryFile));
  ASSERT_EQ(expiries.size(), series.size());
  for (const auto& l : expiries) {
    ASSERT_EQ(l.size(), 3u);
    auto it = series.find(l[0]);
    // This has to be an ASSERT, because the iterator is dereferenced just below.
    ASSERT_NE(it, series.end()) << l[0];
    std::string date = sim::FieldText(it->second->record.ExpireDate);
    // The record holds the date as plain digits and the file with dashes: 20230615 must read
    // 2023-06-15.
    EXPECT_EQ(l[1], date.substr(0, 4) + "-" + date.substr(4, 2) + "-" + date.substr(6, 2));
    EXPECT_EQ(l[2], it->second->underlyingCode);
    EXPECT_TRUE(codes.count(l[2])) << "underlying " << l[2] << " not listed";
  }
  auto names = QuotedLines(ReadAll(dir + "/" + kContractNameFile));
  std::set<std::string> named;
  for (const auto& l : names) {
    ASSERT_EQ(l.size(), 4u);
    for (const std::string& n : l) EXPECT_FALSE(n.empty()) << l[0];
    named.insert(l[0]);
  }
  // Comparing sets finds both a missing and an extra contract, whatever the order of the rows.
  EXPECT_EQ(named, codes);
  // The names are GBK: copper's futures carry 铜.
  EXPECT_NE(ReadAll(dir + "/" + kContractNameFile).find("\"SHFE|F|CU|2306\",\"\xcd\xad" "2306\""), std::string::npos);

  std::set<std::string> seeded;
  std::istringstream seed(ReadAll(dir + "/" + kContractSeedFile));
  // Seed lines carry no quotes, so getline splits them at LF and leaves the CR, which is checked
  // and then removed before the length and the code are compared.
  for (std::string line; std::getline(seed, line);) {
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    EXPECT_LE(line.size(), 100u);
    seeded.insert(line);
  }
  EXPECT_EQ(seeded, codes);
}

TEST_F(DataFilesTest, ANewDayReplacesTheFilesWhole) {
  ProductFile f;
  std::string error;
  ASSERT_TRUE(LoadProductFile(std::string(SIMFRONT_CONFIG_DIR) + "/instruments.csv", &f, &error)) << error;
  // The larger generated list goes first, so that a shorter second write over it would leave a
  // visible tail.
  ASSERT_TRUE(WriteBaseDataFiles(dir, GenerateContracts(f, 20230601, 1), &error)) << error;
  std::string before = ReadAll(dir + "/" + kContractNameFile);
  InstrumentCatalog small;
  ASSERT_TRUE(LoadInstruments(std::string(SIMFRONT_CONFIG_DIR) + "/instruments-fixed.csv", &small, &error));
  ASSERT_TRUE(WriteBaseDataFiles(dir, small, &error)) << error;
  std::string after = ReadAll(dir + "/" + kContractNameFile);
  EXPECT_LT(after.size(), before.size());
  EXPECT_EQ(QuotedLines(after).size(), small.instruments.size());  // nothing of the longer file is left
  // No temporary file stays behind.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(DataFilesTest, AnUnwritableFolderIsAnErrorNotACrash) {
  // A plain file stands where a folder is needed, which makes the path impossible to create
  // whatever the user's rights. The temporary stream closes at the end of the statement, so the x
  // is on disk before the write is tried.
  std::ofstream(dir + "/plain-file") << "x";
  InstrumentCatalog small;
  std::string error;
  ASSERT_TRUE(LoadInstruments(std::string(SIMFRONT_CONFIG_DIR) + "/instruments-fixed.csv", &small, &error));
  EXPECT_FALSE(WriteBaseDataFiles(dir + "/plain-file/config", small, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadAll(dir + "/plain-file"), "x");
}

}  // namespace
}  // namespace simfront
