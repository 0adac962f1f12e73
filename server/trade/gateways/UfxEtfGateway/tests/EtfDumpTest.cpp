// The answer dump over an answer of known columns, its lines taken from the
// debugger output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EtfDump.h"
#include "GatewayText.h"

namespace {

// One column of a dataset, its values held as text whatever the type letter says. Columns of a set
// should be equally long, since the row count is read from the first one.
struct Column {
  std::string name;
  char type;
  std::vector<std::string> values;  // one a row
};

// An answer of one dataset (or none) as the dump reads it.
class FakeAnswer : public CWrapperUnPackerInterface {
 public:
  // Keeps the datasets by value; the getters then read at the current dataset and row, which both
  // start at 0. With no datasets there is nothing to index, so a reader must look at
  // GetDatasetCount() first.
  explicit FakeAnswer(std::vector<std::vector<Column>> sets) : sets_(std::move(sets)) {}
  int GetDatasetCount() override { return static_cast<int>(sets_.size()); }
  // Leaves the row where it was, so a reader has to call First() after changing the dataset.
  int SetCurrentDatasetByIndex(int index) override {
    set_ = static_cast<size_t>(index);
    return 0;
  }
  // A dataset without columns has no first column to measure and counts as 0 rows.
  int GetRowCount() override { return sets_[set_].empty() ? 0 : static_cast<int>(sets_[set_][0].values.size()); }
  void First() override { row_ = 0; }
  void Next() override { ++row_; }
  int IsEOF() override { return static_cast<int>(row_) >= GetRowCount(); }
  const char* GetStr(const char* name) override {
    const std::string* v = Value(name);
    return v != nullptr ? v->c_str() : nullptr;
  }
  char GetChar(const char* name) override { return Value(name) != nullptr && !Value(name)->empty() ? (*Value(name))[0] : 0; }
  int GetInt(const char* name) override { return Value(name) != nullptr ? std::atoi(Value(name)->c_str()) : 0; }
  double GetDouble(const char* name) override { return Value(name) != nullptr ? std::atof(Value(name)->c_str()) : 0; }
  // The length comes from the string's size, so bytes of value zero would count as data.
  const void* GetRaw(const char* name, int* length) override {
    const std::string* v = Value(name);
    *length = v != nullptr ? static_cast<int>(v->size()) : 0;
    return v != nullptr ? v->data() : nullptr;
  }
  // The answer lives on the test's stack, so nothing may be freed here.
  void Release() override {}
  int GetColCount() override { return static_cast<int>(sets_[set_].size()); }
  const char* GetColName(int c) override { return sets_[set_][static_cast<size_t>(c)].name.c_str(); }
  char GetColType(int c) override { return sets_[set_][static_cast<size_t>(c)].type; }

 private:
  // Null means an unknown column or a row past the column's end; the getters turn it into null, 0
  // or an empty length.
  const std::string* Value(const char* name) {
    for (const Column& c : sets_[set_])
      if (c.name == name && row_ < c.values.size()) return &c.values[row_];
    return nullptr;
  }
  std::vector<std::vector<Column>> sets_;
  size_t set_ = 0, row_ = 0;
};

// The sink is a lambda without captures, so the lines have to live where it can reach them without
// a pointer to the fixture.
std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}

class EtfDump : public ::testing::Test {
 protected:
  void SetUp() override {
    // The static list outlives a single test, so it must be emptied before the next one counts its
    // lines.
    Lines().clear();
    gateway::set_debug_sink([](const char* text) { Lines().push_back(text); });
  }
  // Takes the sink off again, so that later output does not land in the list.
  void TearDown() override { gateway::set_debug_sink(nullptr); }
};

TEST_F(EtfDump, RowsWithTheSecretsMasked) {
  FakeAnswer a({{{"fund_account", 'S', {"20001", "20002"}},
                 {"password", 'S', {"sim123456", "other999"}},
                 {"user_token", 'S', {"UFX1ABC", "UFX2DEF"}},
                 {"enable_amount", 'I', {"300", "0"}}}});
  ufxetf::dump_unpacker(&a);
  const std::vector<std::string>& l = Lines();
  // Two rows of a heading, four fields and a blank line make 12, and the dataset's own blank line
  // makes 13. The assert stops the test before the indexing below could run past the end.
  ASSERT_EQ(l.size(), 13u);
  EXPECT_EQ(l[0], "\t第1/2条记录：\n");
  EXPECT_EQ(l[1], gateway::format_text("\t【字串】%20s = %35s\n", "fund_account", "20001"));
  // The mask has six stars whatever the length: the password has nine characters, the token seven.
  EXPECT_EQ(l[2], gateway::format_text("\t【字串】%20s = %35s\n", "password", "******"));
  EXPECT_EQ(l[3], gateway::format_text("\t【字串】%20s = %35s\n", "user_token", "******"));
  EXPECT_EQ(l[4], gateway::format_text("\t【整数】%20s = %35d\n", "enable_amount", 300));
  EXPECT_EQ(l[5], "\n");
  EXPECT_EQ(l[6], "\t第2/2条记录：\n");
  EXPECT_EQ(l[12], "\n");  // the dataset's end
  // Looks through the whole output, for the password of row 1 and the token of row 2.
  for (const std::string& line : l) {
    EXPECT_EQ(line.find("sim123456"), std::string::npos);
    EXPECT_EQ(line.find("UFX2DEF"), std::string::npos);
  }
}

TEST_F(EtfDump, RawBytesEmptyRawAndUnknownTypes) {
  FakeAnswer a({{{"QH", 'R', {std::string("\x01\x0a\xff", 3)}}, {"empty", 'R', {""}}, {"odd", 'X', {"v"}}}});
  ufxetf::dump_unpacker(&a);
  const std::vector<std::string>& l = Lines();
  // A heading, three fields, the row's blank line and the dataset's blank line.
  ASSERT_EQ(l.size(), 6u);
  std::string raw = gateway::format_text("\t【数据】%20s = 0x", "QH");
  // Raw bytes fill the same 35 columns as other values: "0x" takes 2, eight blanks of three take
  // 24, and three bytes of three take 9. The byte ff prints as two digits, so it is read without
  // sign extension.
  for (int i = 0; i < 8; ++i) raw += "   ";
  raw += "  1  a ff\n";
  EXPECT_EQ(l[1], raw);
  EXPECT_EQ(l[2], gateway::format_text("\t【数据】%20s = %35s\n", "empty", "(N/A)"));
  // An unknown type gives a fixed line without the column's name or value.
  EXPECT_EQ(l[3], "未知数据类型。\n");
}

TEST_F(EtfDump, DatasetsWithoutRowsWriteTheirSeparatorsOnly) {
  // The first set has a column but no rows, the second has no columns either; each still writes
  // one separator.
  FakeAnswer a({{{"fund_account", 'S', {}}}, {}});
  EXPECT_FALSE(ufxetf::has_rows(&a));
  ufxetf::dump_unpacker(&a);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"\n", "\n"}));
  FakeAnswer none({});
  ufxetf::dump_unpacker(&none);
  // The list was not cleared, so a count still at 2 means that the answer without datasets wrote
  // nothing.
  EXPECT_EQ(Lines().size(), 2u);
}

}  // namespace
