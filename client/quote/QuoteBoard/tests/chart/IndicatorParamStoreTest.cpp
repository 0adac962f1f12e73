// The indicator parameter store on real files: the binary and JSON forms
// it reads, a binary file cut anywhere, and confirmed values kept in the
// JSON file (the binary one retired only once they are).
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "IndicatorParamStore.h"
#include "ParamFileFormat.h"
#include "Utf16Field.h"

namespace boardtest {
namespace {

using quoteboard::IndicatorParamList;
using quoteboard::IndicatorParamMap;
using quoteboard::IndicatorParamStore;

// The binary file's bytes: a count header, then entries of a 42-byte name,
// an int32 count and 26-byte records.
struct BinaryEntry {
  // Written into a fixed field of 21 UTF-16 units, 42 bytes.
  std::wstring name;
  // One record is written per value, and an empty list gives an entry whose count is 0 with
  // nothing after it.
  std::vector<float> values;
};

// Copies the integer's four bytes in the machine's own byte order.
std::string I32Bytes(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

std::string BinaryFile(const std::vector<BinaryEntry>& entries, bool longHeader) {
  // The long header is 8 bytes, 10000 and then the entry count; the short one is the 4-byte count
  // alone.
  std::string out = longHeader ? I32Bytes(10000) + I32Bytes(static_cast<std::int32_t>(entries.size()))
                               : I32Bytes(static_cast<std::int32_t>(entries.size()));
  for (const BinaryEntry& e : entries) {
    // Zeroed for each entry, so the bytes after a short name do not vary between runs and whole
    // files can be compared.
    char name[42] = {};
    quoteboard::ToUtf16Field(e.name, name, 21);
    out.append(name, sizeof name);
    out += I32Bytes(static_cast<std::int32_t>(e.values.size()));
    for (float v : e.values) {
      korvane::IndicatorParam p{};
      // The name goes to the start of the record: 11 units take 22 of its 26 bytes, which leaves 4
      // for the value. Every record is named P, since the cases compare values only.
      quoteboard::ToUtf16Field(L"P", &p, 11);
      p.Value = v;
      out.append(reinterpret_cast<const char*>(&p), sizeof p);
    }
  }
  return out;
}

std::map<std::wstring, std::vector<float>> StoreValues(const IndicatorParamMap& map) {
  std::map<std::wstring, std::vector<float>> out;
  for (const auto& [name, list] : map) {
    // Indexing creates the entry even when its list is empty, so a name without records differs
    // from a name that was not read.
    std::vector<float>& values = out[name];
    for (const korvane::IndicatorParam& p : list) values.push_back(static_cast<float>(p.Value));
  }
  return out;
}

// The store's entries carry over from one test to the next, so they are loaded again both before
// and after each test.
class ParamStoreTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    IndicatorParamStore::Instance().Load();
  }
  void TearDown() override {
    BoardTest::TearDown();
    IndicatorParamStore::Instance().Load();  // the next test's folder
  }
  // Reloads first, so a comparison sees what the files hold and not what an earlier call left in
  // memory.
  std::map<std::wstring, std::vector<float>> Loaded() {
    IndicatorParamStore::Instance().Load();
    return StoreValues(IndicatorParamStore::Instance().entries());
  }
};

TEST_F(ParamStoreTest, FilesReadAsTheyAreLaidOut) {
  using V = std::map<std::wstring, std::vector<float>>;
  struct Case {
    const char* what;
    std::string binary;  // empty: no binary file
    std::string json;    // empty: no JSON file
    V expected;
  };
  // The map orders its keys, so KDJ stands first here although the files list MA first.
  const V two = {{L"KDJ", {9, 3, 3}}, {L"MA", {5, 10}}};
  const Case cases[] = {
      {"long header", BinaryFile({{L"MA", {5, 10}}, {L"KDJ", {9, 3, 3}}}, true), "", two},
      {"short header", BinaryFile({{L"MA", {5, 10}}, {L"KDJ", {9, 3, 3}}}, false), "", two},
      {"an entry without records", BinaryFile({{L"VOL", {}}}, false), "", V{{L"VOL", {}}}},
      {"the later of one name", BinaryFile({{L"MA", {5}}, {L"MA", {7, 8}}}, false), "", V{{L"MA", {7, 8}}}},
      {"json list",
       "",
       R"({"nMapParamSize":1,"mapParam":[{"ParamName":"MACD","vParramSize":3,"vParams":[)"
       R"({"Name":"S","Value":12},{"Name":"L","Value":26},{"Name":"M","Value":9}]}]})",
       V{{L"MACD", {12, 26, 9}}}},
      {"json booleans and fractions",
       "",
       R"({"nMapParamSize":1,"mapParam":[{"ParamName":"X","vParramSize":2,"vParams":[)"
       R"({"Name":"a","Value":true},{"Name":"b","Value":2.5}]}]})",
       V{{L"X", {1.0f, 2.5f}}}},
      {"json count past the array",
       "",
       R"({"nMapParamSize":5,"mapParam":[{"ParamName":"A"},{"ParamName":"B"},{"ParamName":"C"}]})",
       V{{L"A", {}}, {L"B", {}}, {L"C", {}}}},
      {"json without a name or a count",
       "",
       R"({"nMapParamSize":2,"mapParam":[{"vParramSize":1,"vParams":[{"Value":4}]},{"ParamName":"N","vParams":[]}]})",
       V{{L"", {4}}, {L"N", {}}}},
      {"json of a wrong kind", "", R"([1,2,3])", V{}},
      {"json cut short", "", R"({"nMapParamSize":1,"mapParam":[{"ParamName":"MA")", V{}},
      {"both files: the binary one", BinaryFile({{L"MA", {5}}}, false),
       R"({"nMapParamSize":1,"mapParam":[{"ParamName":"BOLL"}]})", V{{L"MA", {5}}}},
  };
  for (const Case& c : cases) {
    // Both files go before each case: a binary file left by the case before would win over the
    // JSON under test, as the last case shows.
    std::filesystem::remove(IndicatorParamStore::BinaryPath());
    std::filesystem::remove(IndicatorParamStore::JsonPath());
    if (!c.binary.empty()) WriteFile(IndicatorParamStore::BinaryPath(), c.binary);
    if (!c.json.empty()) WriteFile(IndicatorParamStore::JsonPath(), c.json);
    EXPECT_EQ(Loaded(), c.expected) << c.what;
  }
}

TEST_F(ParamStoreTest, AnUnknownNameLeavesTheCallersListAlone) {
  WriteFile(IndicatorParamStore::BinaryPath(), BinaryFile({{L"MA", {5}}}, false));
  IndicatorParamStore::Instance().Load();
  // Two elements against MA's single value, so the successful call below must replace the whole
  // list, size included, and not just fill its front.
  IndicatorParamList list(2);
  list[0].Value = 42;
  EXPECT_FALSE(IndicatorParamStore::Instance().GetParams(L"RSI", list));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(static_cast<float>(list[0].Value), 42);
  EXPECT_TRUE(IndicatorParamStore::Instance().GetParams(L"MA", list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(static_cast<float>(list[0].Value), 5);
}

TEST_F(ParamStoreTest, EveryPrefixOfABinaryFileReadsWithinItsEnd) {
  const std::string whole = BinaryFile({{L"MA", {5, 10}}, {L"KDJ", {9, 3, 3}}}, true);
  // Where MA ends under the long header: 8 + 42 + 4 + 52 = 106 bytes. KDJ takes another 42 + 4 +
  // 78 = 124, so the whole file has 230.
  const std::size_t firstEnd = 8 + 42 + 4 + 2 * 26;
  for (std::size_t n = 0; n <= whole.size(); ++n) {
    // An exact-size heap copy: a read past its end is caught.
    std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    IndicatorParamMap map;
    // Length 0 is passed with a null pointer and counts as a complete, empty file.
    const bool complete = quoteboard::ReadBinaryParams(n ? bytes.data() : nullptr, n, map);
    // A cut at 106 is still incomplete, although it falls between entries, because the header
    // promises two.
    EXPECT_EQ(complete, n == 0 || n == whole.size()) << n;
    // An entry appears only once its last record is whole: at 105 bytes MA is absent, at 106 it is
    // there.
    EXPECT_EQ(map.count(L"MA") == 1, n >= firstEnd) << n;
    EXPECT_EQ(map.count(L"KDJ") == 1, n == whole.size()) << n;
  }
  // A count far beyond the bytes reads nothing.
  std::string huge = I32Bytes(1) + std::string(42, '\0') + I32Bytes(0x7fffffff);
  IndicatorParamMap map;
  // The claimed records would need about 55.8 billion bytes, more than 32 bits can hold, while the
  // buffer ends right after the count.
  EXPECT_FALSE(quoteboard::ReadBinaryParams(reinterpret_cast<const std::uint8_t*>(huge.data()), huge.size(), map));
  EXPECT_TRUE(map.empty());
}

TEST_F(ParamStoreTest, ConfirmedValuesOutliveTheNextLoad) {
  WriteFile(IndicatorParamStore::BinaryPath(), BinaryFile({{L"KDJ", {9, 3, 3}}}, false));
  IndicatorParamStore& store = IndicatorParamStore::Instance();
  // KDJ has to be in memory before MA is set, because the JSON file is written from all the
  // entries held.
  store.Load();
  IndicatorParamList list(2);
  // Only the values are set; the names stay empty and show up as empty strings in the JSON below.
  list[0].Value = 7;
  list[1].Value = 21;
  EXPECT_TRUE(store.SetParams(L"MA", list));
  // The JSON holds both; the binary file is retired, not removed.
  EXPECT_FALSE(std::filesystem::exists(IndicatorParamStore::BinaryPath()));
  EXPECT_TRUE(std::filesystem::exists(IndicatorParamStore::RetiredBinaryPath()));
  // Compared as exact text, so key order, entry order by name and the 9.0 number form are all
  // fixed here.
  EXPECT_EQ(ReadFile(IndicatorParamStore::JsonPath()),
            R"({"mapParam":[{"ParamName":"KDJ","vParams":[{"Name":"P","Value":9.0},{"Name":"P","Value":3.0},)"
            R"({"Name":"P","Value":3.0}],"vParramSize":3},{"ParamName":"MA","vParams":[{"Name":"","Value":7.0},)"
            R"({"Name":"","Value":21.0}],"vParramSize":2}],"nMapParamSize":2})");
  // With the binary file moved away, this load can take its values only from the JSON.
  EXPECT_EQ(Loaded(), (std::map<std::wstring, std::vector<float>>{{L"KDJ", {9, 3, 3}}, {L"MA", {7, 21}}}));
}

TEST_F(ParamStoreTest, AJsonFileThatCannotBeWrittenKeepsTheBinaryOne) {
  const std::string binary = BinaryFile({{L"KDJ", {9, 3, 3}}}, false);
  WriteFile(IndicatorParamStore::BinaryPath(), binary);
  // A folder where the file should be: no write can replace it.
  std::filesystem::create_directories(IndicatorParamStore::JsonPath());
  IndicatorParamStore& store = IndicatorParamStore::Instance();
  store.Load();
  IndicatorParamList list(1);
  list[0].Value = 3;
  // The failed write is reported to the caller, and the checks below show that the binary file
  // keeps its place and its bytes.
  EXPECT_FALSE(store.SetParams(L"MA", list));
  EXPECT_EQ(ReadFile(IndicatorParamStore::BinaryPath()), binary);
  EXPECT_FALSE(std::filesystem::exists(IndicatorParamStore::RetiredBinaryPath()));
  // MA was never stored, so a reload brings back KDJ alone.
  EXPECT_EQ(Loaded(), (std::map<std::wstring, std::vector<float>>{{L"KDJ", {9, 3, 3}}}));
}

}  // namespace
}  // namespace boardtest
