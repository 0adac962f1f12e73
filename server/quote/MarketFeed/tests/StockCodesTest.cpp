// The stock-code file: which contracts it keeps, what each setting writes,
// and that it is written once a run, in a real temporary folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "StockCodes.h"

namespace {

namespace fs = std::filesystem;
using marketfeed::StockCodeFile;

class StockCodes : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/marketfeed-stock-XXXXXX";
    folder_ = ::mkdtemp(tmpl);
    path_ = folder_ + "/stockcode.txt";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  // The contracts of a loaded table: stocks, a fund, options, futures.
  static void NoteTable(StockCodeFile& f) {
    f.Note("SZSE|T|000001", "SZSE", 'T');
    f.Note("SSE|T|600000", "SSE", 'T');
    f.Note("SSE|T|510050", "SSE", 'T');
    f.Note("SSE|O|510050M|2306C02700", "SSE", 'O');  // options stay out
    f.Note("SHFE|F|CU|2309", "SHFE", 'F');           // other exchanges stay out
    f.Note("SSE|T|600000", "SSE", 'T');              // once each
  }
  std::string Read() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string folder_, path_;
};

TEST_F(StockCodes, EachSettingWritesItsCodesOnce) {
  struct Case {
    int setting;
    bool written;
    const char* content;
  };
  const Case cases[] = {
      {1, true, "SSE|T|510050\r\nSSE|T|600000\r\nSZSE|T|000001\r\n"},
      {2, true, "SSE|T|510050\r\nSZSE|T|000001\r\n"},  // 600000 has a name
      {0, false, "previous"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    std::ofstream(path_) << "previous";
    StockCodeFile file(c.setting);
    NoteTable(file);
    std::string error;
    EXPECT_EQ(file.WriteOnce(path_, [](const std::string& code) { return code == "SSE|T|600000"; }, &error),
              c.written)
        << error;
    EXPECT_EQ(Read(), c.content);
    EXPECT_EQ(file.Setting(), 0);
    // Later contracts and a second completion change nothing.
    file.Note("SSE|T|601398", "SSE", 'T');
    EXPECT_FALSE(file.WriteOnce(path_, nullptr, &error));
    EXPECT_EQ(Read(), c.content);
  }
}

TEST_F(StockCodes, AFileThatCannotBeWrittenIsReported) {
  StockCodeFile file(1);
  NoteTable(file);
  std::string error;
  EXPECT_FALSE(file.WriteOnce(folder_ + "/missing/stockcode.txt", nullptr, &error));
  EXPECT_NE(error.find("missing/stockcode.txt"), std::string::npos) << error;
  EXPECT_EQ(file.Setting(), 0);
}

}  // namespace
