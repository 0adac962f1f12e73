// A plate's column, row and option-underlying files and the rows it builds
// from them and from the quote server's plate lists, on the ClientLink fake
// and real files in a private installation folder.
#include <csignal>
#include <filesystem>
#include <sys/resource.h>

#include "BoardContext.h"
#include "BoardFixture.h"
#include "PlateData.h"
#include "PlateManager.h"
#include "korvane/ClientLinkRefData.h"

namespace boardtest {
namespace {

using quoteboard::PlateInfo;
using quoteboard::PlateManager;
namespace fs = std::filesystem;

// The language's default column file: UTF-16LE after its mark.
std::string Utf16File(const std::string& text) {
  // Each character gets a zero high byte, which is right UTF-16LE only for codes up to 0xFF; the
  // ASCII catalogue text keeps within that.
  std::string bytes = "\xFF\xFE";
  for (unsigned char ch : text) bytes += static_cast<char>(ch), bytes += '\0';
  return bytes;
}

// Fixture whose plates are built by hand with MakePlate, while the field catalogue behind them is
// loaded through the PlateManager singleton. Tests compare plates through Fields and Codes, which
// reduce columns and rows to plain lists in display order.
class GridPlatesTest : public BoardTest {
 protected:
  // The catalogue must be on disk before ReadDefaultColumns runs, since the default columns the
  // tests expect come from it. The file's order (4, 122, 3, 12, 20, 124) differs from ascending
  // field order on purpose, so a test can tell which of the two a plate used.
  void SetUp() override {
    BoardTest::SetUp();
    // Catalogue: fields 3, 4, 12, 20, 122 and 124 in this order.
    WriteFile(ConfigFile("QuoteField.CHS.pub"),
              Utf16File("\"4\",\"Last\",\"80\",\"2\",\"1\"\r\n\"122\",\"Name\",\"90\",\"0\",\"1\"\r\n"
                        "\"3\",\"Pre\",\"70\",\"2\",\"1\"\r\n\"12\",\"Vol\",\"60\",\"2\",\"0\"\r\n"
                        "\"20\",\"Ask\",\"60\",\"2\",\"1\"\r\n\"124\",\"Code\",\"60\",\"0\",\"1\"\r\n"));
    Start();
    PlateManager::Instance().ReadDefaultColumns();
  }
  PlateInfo MakePlate(const std::string& key) {
    PlateInfo p;
    quoteboard::CopyKey(p.Key, sizeof(p.Key), key);
    p.IsHotSpot = key == "HOTSPOT";
    p.IsSelfSpread = key == "SELFSPREAD";
    p.IsOption = key == "OPTION";
    // A prefix test: "SELF1" is a user plate, but "SELFSPREAD" begins with the same four letters
    // and has to be excluded.
    p.IsUserRows = key.rfind("SELF", 0) == 0 && !p.IsSelfSpread;
    return p;
  }
  static std::vector<int> Fields(const PlateInfo& p) {
    std::vector<int> ids;
    // Only the first ColumnCount entries of Columns are in use, so the count bounds the loop and
    // not the array's size.
    for (int i = 0; i < p.ColumnCount; ++i) ids.push_back(p.Columns[i].FieldId);
    return ids;
  }
  static std::vector<std::string> Codes(const PlateInfo& p) {
    std::vector<std::string> codes;
    // A spread row carries its code in the row itself; other rows point to a contract through an
    // untyped pointer, hence the cast.
    for (const quoteboard::PlateRow& r : p.Rows)
      codes.push_back(r.IsSpread ? std::string(r.SpreadCode)
                                 : std::string(static_cast<const korvane::TContractEntry*>(r.Contract)->ContractNo));
    return codes;
  }
};

// Listed fields come first in file order, then the catalogue's remaining fields in ascending
// order: DCE lists 124 and 20, so 3, 4, 12 and 122 follow. A field listed twice keeps its first
// place, and HOTSPOT gets nothing appended. With no file at all, the catalogue's own file order is
// used.
TEST_F(GridPlatesTest, ColumnFiles) {
  struct Case {
    const char* name;
    const char* key;
    const char* priFile;  // the .pri file's name part, or null for none
    const char* pri;
    // True when the .pub columns are loaded before the .pri ones.
    bool shipped;
    const char* pub;
    std::vector<int> fields;
  } cases[] = {
      {"field 3 twice, 128 ignored", "ZCE", "ZCE", "\"3\",\"55\",\"1\",\"1\"\r\n\"3\",\"99\",\"0\",\"0\"\r\n\"128\",\"9\",\"0\",\"1\"\r\n",
       false, nullptr, {3, 4, 12, 20, 122, 124}},
      {"listed then catalogue", "DCE", "DCE", "#comment\r\n\"124\",\"50\",\"0\",\"1\"\r\n\"20\",\"50\",\"0\",\"0\"\r\n", false,
       nullptr, {124, 20, 3, 4, 12, 122}},
      {"hot-spot only listed", "HOTSPOT", "HOTSPOT", "\"122\",\"50\",\"0\",\"1\"\r\n\"4\",\"50\",\"0\",\"1\"\r\n", false,
       nullptr, {122, 4}},
      {"a line without its quotes is skipped", "INE", "INE", "\"4\",\"50\",\"0\r\n\"12\",\"50\",\"0\",\"1\"\r\n", false,
       nullptr, {12, 3, 4, 20, 122, 124}},
      {"no .pri: the default set", "SHFE", nullptr, nullptr, false, nullptr, {4, 122, 3, 12, 20, 124}},
      {"no .pri but SELFSPREAD keeps its .pub columns", "SELFSPREAD", nullptr, nullptr, true,
       "\"20\",\"50\",\"0\",\"1\"\r\n", {20, 3, 4, 12, 122, 124}},
      {"'*' dropped from the file name", "CF*X", "CFX", "\"20\",\"50\",\"0\",\"1\"\r\n", false, nullptr,
       {20, 3, 4, 12, 122, 124}},
  };
  // The cases share one folder, so each uses its own key; a repeated key would pick up the files
  // of an earlier case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlateInfo plate = MakePlate(c.key);
    // The name comes from priFile and not from the key, because the key "CF*X" is looked up as
    // "CFX".
    if (c.priFile) WriteFile(ConfigFile(std::string("QuoteField.") + c.priFile + ".pri"), c.pri);
    if (c.pub) WriteFile(ConfigFile(std::string("QuoteField.") + c.key + ".pub"), c.pub);
    // The .pub load has to come first: the second load finds no .pri for SELFSPREAD and must leave
    // these columns in place rather than fall back to the default set.
    if (c.shipped) plate.LoadQuoteFields(true);
    plate.LoadQuoteFields(false);
    EXPECT_EQ(Fields(plate), c.fields);
  }
  // The first line's width, alignment and visibility are the file's; the
  // title the catalogue's.
  PlateInfo zce = MakePlate("ZCE");
  // Reads the .pri file that the loop's first case left behind. Field 3 stands there twice, and
  // 55, 1, 1 rather than 99, 0, 0 shows that the first line wins.
  zce.LoadQuoteFields(false);
  EXPECT_EQ(zce.Columns[0].Width, 55);
  EXPECT_EQ(zce.Columns[0].Flag, 1);
  EXPECT_EQ(zce.Columns[0].Visible, 1);
  EXPECT_EQ(zce.Columns[0].Name[0], u'P');
  // Saved in display order, hidden ones too; read back the same.
  zce.Columns[1].Visible = 0;
  zce.SaveQuoteFields();
  // Each of these two lines is 18 bytes with its CR LF, so 36 bytes cover both. Field 4 was not in
  // the old .pri: its 80 and 2 come from the catalogue, and the last 0 is the visibility cleared
  // above.
  EXPECT_EQ(ReadFile(ConfigFile("QuoteField.ZCE.pri")).substr(0, 36), "\"3\",\"55\",\"1\",\"1\"\r\n\"4\",\"80\",\"2\",\"0\"\r\n");
  // A fresh plate, so that what it holds can only have come from the saved file.
  PlateInfo again = MakePlate("ZCE");
  again.LoadQuoteFields(false);
  EXPECT_EQ(Fields(again), Fields(zce));
  EXPECT_EQ(again.Columns[1].Visible, 0);
}

TEST_F(GridPlatesTest, FileNamesStayInsideTheirFolder) {
  PlateInfo plate = MakePlate("../x");
  // Set by hand, as MakePlate marks only keys that begin with "SELF".
  plate.IsUserRows = true;
  const std::string rows = quoteboard::RowFilePath(plate);
  const std::string columns = quoteboard::ColumnFilePath(plate, false);
  for (const std::string& path : {rows, columns}) {
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(folder_ + "/config/QuoteFrames")) << path;
    EXPECT_EQ(path.find(".."), std::string::npos) << path;
  }
  EXPECT_EQ(quoteboard::RowFilePath(MakePlate("SELF1")), folder_ + "/config/QuoteFrames/QuoteFrames.PlateRow.SELF1.pri");
  // Row file names escape '*' as its hex code, %2A, whereas column file names drop it, as the
  // "CF*X" case shows.
  EXPECT_EQ(quoteboard::RowFilePath(MakePlate("A*B")), folder_ + "/config/QuoteFrames/QuoteFrames.PlateRow.A%2AB.pri");
  plate.Rows.clear();
  // A plate without rows still writes its file, at the very path RowFilePath returned.
  plate.SaveRows();
  EXPECT_TRUE(fs::exists(rows));
  EXPECT_FALSE(fs::exists(folder_ + "/config/QuoteFrames.PlateRow.x.pri"));
}

TEST_F(GridPlatesTest, UserRowsFromTheirFileAndBack) {
  link_.AddCommodity("SHFE|F|CU", "CU");
  link_.AddContract("SHFE|F|CU|2101");
  link_.AddContract("SHFE|F|CU|2102");
  link_.AddContract("ZCE|F|SR|105");
  link_.SetVirtual("SHFE|Z|CU|MAIN", "SHFE|F|CU|2102");
  link_.AddSpreadDef("DCE|s|SP|M2105-M2109");
  // A code of 130 characters, 10 of prefix and 120 digits; it must give no row.
  const std::string longCode = "\"SHFE|F|CU|" + std::string(120, '1') + "\"\r\n";
  WriteFile(ConfigFile("PlateRow.SELF1.pri"),
            "#note\r\n\"SHFE|F|CU\"\r\n\"ZCE|F|SR|105\",\"1\"\r\n\"SHFE|Z|CU|MAIN\",\"1\"\r\n\"DCE|s|SP|M2105-M2109\"\r\n"
            "\"DCE|s|SP|A-B\"\r\n\"X\"\r\n\"NOEX\"\r\n" + longCode + "\"SHFE|F|AL\"\r\n");
  PlateInfo plate = MakePlate("SELF1");
  plate.LoadRows();
  // The commodity line expands to its two contracts, and the virtual MAIN code resolves to
  // contract 2102, which therefore appears twice: duplicates are kept. The unknown spread, the
  // malformed codes, the overlong code and the commodity that was never added give no rows.
  EXPECT_EQ(Codes(plate), (std::vector<std::string>{"SHFE|F|CU|2101", "SHFE|F|CU|2102", "ZCE|F|SR|105",
                                                    "SHFE|F|CU|2102", "DCE|s|SP|M2105-M2109"}));
  // Index must equal the row's position, also after skipped lines and expanded commodities.
  for (std::size_t i = 0; i < plate.Rows.size(); ++i) EXPECT_EQ(plate.Rows[i].Index, i);
  // Written back one quoted code a line, the virtual marks gone.
  plate.SaveRows();
  // Saving stores the resolved rows, not the lines they came from: the commodity line is now its
  // two contracts, and the MAIN code is the contract it stood for at load time.
  EXPECT_EQ(ReadFile(ConfigFile("PlateRow.SELF1.pri")),
            "\"SHFE|F|CU|2101\"\r\n\"SHFE|F|CU|2102\"\r\n\"ZCE|F|SR|105\"\r\n\"SHFE|F|CU|2102\"\r\n"
            "\"DCE|s|SP|M2105-M2109\"\r\n");
  // No row file: an empty plate.
  PlateInfo missing = MakePlate("SELF2");
  missing.LoadRows();
  EXPECT_TRUE(missing.Rows.empty());
}

// While the process may write no file past `limit` bytes (the write fails
// with EFBIG instead of raising SIGXFSZ).
class FileSizeLimit {
 public:
  // The signal is ignored before the limit drops, so no write can meet the limit while SIGXFSZ
  // still has its old action. Only the soft limit is lowered; the hard one stays, which lets the
  // destructor raise the soft limit again without privileges.
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_;
    small.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    // Reverse order of the constructor: the limit goes back first, while the signal is still
    // ignored.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST_F(GridPlatesTest, AFailedWriteKeepsTheStoredFilesAndIsLogged) {
  link_.AddCommodity("SHFE|F|CU", "CU");
  PlateInfo plate = MakePlate("SELF1");
  const std::string rows = ConfigFile("PlateRow.SELF1.pri");
  const std::string columns = ConfigFile("QuoteField.SELF1.pri");
  const std::string storedRows = "\"SHFE|F|CU|2101\"\r\n";
  const std::string storedColumns = "\"4\",\"80\",\"2\",\"1\"\r\n";
  WriteFile(rows, storedRows);
  WriteFile(columns, storedColumns);
  // Much more than the limit to write; the log line fits below it.
  for (int i = 0; i < 300; ++i) {
    quoteboard::PlateRow row{};
    // Each row saves as 18 bytes, the 14-character code plus quotes and CR LF, so 300 rows need
    // 5400 bytes.
    row.Contract = link_.AddContract("SHFE|F|CU|" + std::to_string(3000 + i));
    row.Index = plate.Rows.size();
    plate.Rows.push_back(row);
  }
  // A column line takes at least 20 bytes here, so 100 columns need 2000 or more, also past the
  // 1024 bytes of headroom.
  for (int i = 0; i < 100; ++i) {
    korvane::PlateColumn& c = plate.Columns[plate.ColumnCount++];
    c.FieldId = static_cast<std::uint8_t>(i);
    c.Width = 1000;
  }
  const std::string log = folder_ + "/log/QuoteBoard.log";
  // The limit holds for every file the process writes, the log included, so the log's present size
  // is added to leave 1024 bytes for the two messages. file_size would throw on a missing file,
  // hence the check.
  const std::uintmax_t logSize = fs::exists(log) ? fs::file_size(log) : 0;
  {
    // The inner scope lifts the limit before the checks below and the later save.
    FileSizeLimit limit(static_cast<rlim_t>(logSize + 1024));
    plate.SaveRows();
    plate.SaveQuoteFields();
  }
  // The old contents must survive whole, neither truncated nor partly overwritten.
  EXPECT_EQ(ReadFile(rows), storedRows);
  EXPECT_EQ(ReadFile(columns), storedColumns);
  // A failed save must not leave its temporary file behind either.
  for (const auto& entry : fs::directory_iterator(folder_ + "/config/QuoteFrames"))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  const std::string logged = ReadFile(log);
  EXPECT_NE(logged.find("plate file " + rows + " could not be written"), std::string::npos) << logged;
  EXPECT_NE(logged.find("plate file " + columns + " could not be written"), std::string::npos) << logged;
  // Without the limit the same saves go through.
  plate.SaveRows();
  EXPECT_EQ(ReadFile(rows).substr(0, 18), "\"SHFE|F|CU|3000\"\r\n");
}

// Within a commodity, contracts whose code ends in "F" are held back while the others are added.
// Y's 2105F has no later commodity item to release it, so it comes out at the end of the list. The
// unknown code and the one-letter code give no rows.
TEST_F(GridPlatesTest, ServerPlateRowsKeepDceFContractsLast) {
  link_.AddPlate("DCE", "DCE", "CHN");
  link_.AddCommodity("DCE|F|M", "M");
  link_.AddCommodity("DCE|F|Y", "Y");
  for (const char* c : {"DCE|F|M|2105", "DCE|F|M|2105F", "DCE|F|M|2109", "DCE|F|Y|2105F", "DCE|F|Y|2109"})
    link_.AddContract(c);
  link_.AddCommodity("DCE|F|HID", "hidden");
  link_.AddContract("DCE|F|HID|2101");
  link_.AddSpreadDef("DCE|s|SP|M2105-M2109");
  link_.AddPlateItem("DCE", 'C', "DCE|F|M");
  link_.AddPlateItem("DCE", 'C', "DCE|F|HID");
  link_.AddPlateItem("DCE", 'X', "DCE|s|SP|M2105-M2109");
  link_.AddPlateItem("DCE", 'C', "DCE|F|Y");
  link_.AddPlateItem("DCE", 'X', "DCE|F|UNKNOWN");
  link_.AddPlateItem("DCE", 'X', "D");
  // Must be set before LoadRows. HID has a registered contract, so its absence from the rows is
  // due to this entry alone.
  PlateManager::Instance().hiddenCommodities()["DCE"] = {"DCE|F|HID"};
  PlateInfo plate = MakePlate("DCE");
  plate.LoadRows();
  // M's "F" contract waits for the next DCE commodity item (the hidden one).
  EXPECT_EQ(Codes(plate), (std::vector<std::string>{"DCE|F|M|2105", "DCE|F|M|2109", "DCE|F|M|2105F",
                                                    "DCE|s|SP|M2105-M2109", "DCE|F|Y|2109", "DCE|F|Y|2105F"}));
  // One tab per commodity; the spread row ends the walk.
  EXPECT_EQ(plate.CommodityTabCount, 1);
  std::vector<const void*> commodities;
  // Hidden commodities are still returned here, although they give no rows in the plate.
  quoteboard::GetExchangeCommodities("DCE", commodities);
  EXPECT_EQ(commodities.size(), 3u);  // M, HID, Y (the spread gives none)
}

// The plate's key is MAININDEX, but its rows come from the server's MAIN plate list, in list
// order. The 'C' item is passed over, and so is the DCE virtual code, for which no contract was
// added.
TEST_F(GridPlatesTest, MainIndexHoldsTheMainPlatesKnownVirtualItems) {
  link_.AddPlate("MAIN", "MAIN", "CHN");
  link_.AddContract("SHFE|Z|CU|MAIN");
  link_.AddContract("ZCE|Z|SR|MAIN");
  link_.AddContract("ZCE|F|SR|105");
  link_.AddPlateItem("MAIN", 'V', "SHFE|Z|CU|MAIN");
  link_.AddPlateItem("MAIN", 'C', "ZCE|F|SR");
  link_.AddPlateItem("MAIN", 'V', "ZCE|Z|SR|MAIN");
  link_.AddPlateItem("MAIN", 'V', "DCE|Z|M|MAIN");
  PlateInfo plate = MakePlate("MAININDEX");
  plate.LoadRows();
  EXPECT_EQ(Codes(plate), (std::vector<std::string>{"SHFE|Z|CU|MAIN", "ZCE|Z|SR|MAIN"}));
}

TEST_F(GridPlatesTest, OptionTargetsFallBackToTheCommoditysFirstSeries) {
  const korvane::TSeriesEntry* sr = link_.AddSeries("ZCE|O|SR|105", "ZCE|O|SR");
  link_.AddSeries("ZCE|O|SR|109", "ZCE|O|SR");
  const korvane::TSeriesEntry* cu = link_.AddSeries("SHFE|O|CU|2102", "SHFE|O|CU");
  // One series code per line, the first for OptionTarget1 and the second for OptionTarget2. Series
  // 999 does not exist, so the second target becomes 105, the first series added for ZCE|O|SR.
  WriteFile(folder_ + "/config/QuoteFrames/QuoteFrames.OptionTarget.pri", "SHFE|O|CU|2102\nZCE|O|SR|999\n");
  PlateInfo plate = MakePlate("OPTION");
  plate.OptionRowCount = 7;
  plate.LoadOptionTargets();
  EXPECT_EQ(plate.OptionTarget1, cu);
  EXPECT_EQ(plate.OptionTarget2, sr);
  // The load also writes the replacement back, so the file no longer names the unknown series.
  EXPECT_EQ(ReadFile(folder_ + "/config/QuoteFrames/QuoteFrames.OptionTarget.pri"), "SHFE|O|CU|2102\nZCE|O|SR|105\n");
  // An option plate reports OptionRowCount; its Rows were never filled here.
  EXPECT_EQ(plate.GetRowCount(), 7u);
}

}  // namespace
}  // namespace boardtest
