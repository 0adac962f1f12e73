// The export: files of a table's rows and the fills report, read back.
#include <algorithm>
#include <fstream>
#include <sstream>

#include <platform/Codepage.h>

#include "Exporter.h"
#include "LedgerFixture.h"
#include "Texts.h"

namespace tradeledger::test {
namespace {

using namespace korvane;

// Exports the table twice, before it has a row and with two funds records. Without rows the file
// is created but holds no header either; with them it has three lines, the header and one line per
// record.
TEST_F(Ledger, AnExportWritesTheHeaderOnceAndATableWithoutRowsAsAnEmptyFile) {
  Build();
  Open("funds", 17);
  const std::string empty = folder + "/empty.csv";
  center->ExportTable("funds", empty.c_str(), 0);
  // That the file exists is checked apart from its text, because an empty string alone would not
  // show that the export had created it.
  EXPECT_TRUE(std::ifstream(empty).good());
  EXPECT_EQ(ReadAll(empty), "");
  ASSERT_EQ(hub.Place(hubfake::kMoney, MakeFunds("U000", "CNY", 12.5)), 0);
  ASSERT_EQ(hub.Place(hubfake::kMoney, MakeFunds("U001", "CNY", 3)), 0);
  Sync();
  Query("funds");
  auto lines = ExportLines(*center, folder + "/funds.txt", "funds");
  ASSERT_EQ(lines.size(), 3u);
  // A .txt export pads each cell to ten characters and ends it with a tab, without quotes: "#341"
  // gets six blanks, "12.50" five. Header texts are expected as "#" and the text id.
  EXPECT_EQ(lines[0].rfind("#341      \t#342      \t", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("U000      \tCNY       \t", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("12.50     \t"), std::string::npos);
}

// The user number holds both characters that CSV has to escape. It must come back from CsvCells
// without the quoting and without the blanks and tab that pad a cell in the file.
TEST_F(Ledger, CsvCellsWithCommasAndQuotesReadBackWhole) {
  Build();
  Open("all", 0);
  TOrder order = MakeOrder(1, '6');
  Put(order.Insert.UserNo, "a,\"b\"");
  PlaceOrder(order);
  Sync();
  Query("all");
  auto lines = ExportLines(*center, folder + "/orders.csv", "all");
  ASSERT_EQ(lines.size(), 2u);
  auto header = CsvCells(lines[0]);
  auto cells = CsvCells(lines[1]);
  // A comma taken for a separator would cut the user cell in two and give the row more cells than
  // the header, so the counts are compared before any cell is read by its index.
  ASSERT_EQ(cells.size(), header.size());
  ASSERT_GT(cells.size(), 2u);
  EXPECT_EQ(header[2], "#92");
  EXPECT_EQ(cells[2], "a,\"b\"");
}

TEST_F(Ledger, ALineLongerThanTheConversionBufferIsWrittenWhole) {
  Build();
  Open("all", 0);
  TOrder order = MakeOrder(1, '6');
  // Each memset stops one byte short of the field's end, which leaves the place of the closing
  // zero alone while the text becomes as long as the field can hold.
  std::memset(order.ErrorText, 'e', sizeof(order.ErrorText) - 1);
  std::memset(order.SystemNo, 's', sizeof(order.SystemNo) - 1);
  std::memset(order.OrderNo, 'o', sizeof(order.OrderNo) - 1);
  PlaceOrder(order);
  Sync();
  Query("all");
  // Long enough with the fake's long texts? Make it so with many columns.
  auto lines = ExportLines(*center, folder + "/orders.csv", "all");
  ASSERT_EQ(lines.size(), 2u);
  // Looks for unbroken runs of one letter instead of whole cells. A line cut off or split at a
  // buffer's end would break a run or lose the later one.
  EXPECT_NE(lines[1].find(std::string(200, 'e')), std::string::npos);
  EXPECT_NE(lines[1].find(std::string(50, 's')), std::string::npos);
}

TEST_F(Ledger, AZeroOpenPriceLeavesTheGainCellEmpty) {
  Build();
  Open("positions", 5);
  TPosition zero = MakePosition("P1", 2);
  TPosition priced = MakePosition("P2", 2);
  priced.OpenPrice = 100;
  priced.ProfitCalcPrice = 110;
  // Both positions go in before the one Sync, so the query sees them together; the checks below
  // rely on P1 standing in the first row and P2 in the second.
  for (const auto& p : {zero, priced}) ASSERT_EQ(hub.Place(hubfake::kPosition, p), 0);
  Sync();
  Query("positions");
  auto lines = ExportLines(*center, folder + "/positions.csv", "positions");
  ASSERT_EQ(lines.size(), 4u);  // header, two rows, the total
  auto header = CsvCells(lines[0]);
  // Kind 5 leaves out code 5: the gain (code 7) is the seventh cell.
  ASSERT_GE(header.size(), 7u);
  EXPECT_EQ(header[5], "#52");
  EXPECT_EQ(header[6], "#53");
  EXPECT_EQ(CsvCells(lines[1])[6], "");
  // Opened at 100 and valued at 110, P2 gains (110 - 100) / 100 = 10.00%. P1 has no open price to
  // divide by, so its cell stays empty instead of showing 0.00%.
  EXPECT_EQ(CsvCells(lines[2])[6], "10.00%");
  EXPECT_EQ(CsvCells(lines[3])[6], "") << "blank on the total row";
}

TEST_F(Ledger, ABankAccountIsMaskedInTheTransferExport) {
  // The first three and the last four characters stay, and what lies between becomes eight
  // asterisks, whatever its length: here six digits are hidden. A number of seven characters has
  // nothing between the two parts and comes back unchanged.
  EXPECT_EQ(MaskAccount("6222021234567"), "622********4567");
  EXPECT_EQ(MaskAccount("1234567"), "1234567");
  Build();
  Open("transfers", 25);
  TBankTransfer transfer{};
  Put(transfer.BankAccount, "6222021234567");
  // Post gets the address of a local record, which stays alive and unchanged until the export has
  // been read back.
  center->Post(1057, &transfer, Origin::kHub);
  Sync();
  Query("transfers");
  auto lines = ExportLines(*center, folder + "/transfers.csv", "transfers");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(CsvCells(lines[1])[7], "622********4567");
}

TEST_F(Ledger, ASystemEventExportHasThreeColumns) {
  Build();
  Open("events", 16);
  TSystemEvent event{};
  event.Number = 4;
  Put(event.ShortText, "short");
  Put(event.LongText, "long");
  center->Post(1048, &event, Origin::kShared);
  Sync();
  Query("events");
  auto lines = ExportLines(*center, folder + "/events.csv", "events");
  ASSERT_EQ(lines.size(), 2u);
  // Comparing the whole list fixes the number of columns and their order at once, so a column
  // added to this kind has to be entered here too.
  EXPECT_EQ(CsvCells(lines[0]), (std::vector<std::string>{"#381", "#382", "#383"}));
  EXPECT_EQ(CsvCells(lines[1]), (std::vector<std::string>{"4", "short", "long"}));
}

TEST_F(Ledger, SpreadOrderAndNoticeLinesShowTheirTimeWindowsAndKinds) {
  Build();
  Open("spreads", 24);
  Open("notices", 18);
  TExt1Record spread{};
  spread.Insert.RecordId = 12;
  // Times are whole numbers read as hhmmss, so 93000 is 09:30:00. Entry i of the opening times
  // belongs to entry i of the closing times; entries 1 and 3 are zero in both lists and leave no
  // window in the text.
  const std::uint32_t open[4] = {93000, 0, 133000, 0};
  const std::uint32_t close[4] = {113000, 0, 150000, 0};
  std::memcpy(spread.Insert.Block566, open, sizeof(open));
  std::memcpy(spread.Insert.Block582, close, sizeof(close));
  center->Post(1054, &spread, Origin::kHub);
  // A notice has variable length: its text follows directly behind the TNotice head and TextLength
  // gives its size. The buffer therefore has room for the head and eight more bytes, of which
  // "hello" takes five and the rest stay zero.
  std::vector<char> notice(sizeof(TNotice) + 8, 0);
  auto* head = reinterpret_cast<TNotice*>(notice.data());
  head->Seq = 3;
  head->Kind[0] = 'T';
  head->TextLength = 5;
  std::memcpy(notice.data() + sizeof(TNotice), "hello", 5);
  center->Post(1050, notice.data(), Origin::kHub);
  Sync();
  Query("spreads");
  Query("notices");
  auto lines = ExportLines(*center, folder + "/spreads.csv", "spreads");
  ASSERT_EQ(lines.size(), 2u);
  auto header = CsvCells(lines[0]);
  ASSERT_EQ(header.size(), 22u);
  EXPECT_EQ(header[21], "#432");
  // The record id is written with eight digits, with zeros in front, unlike the notice number
  // below, which is written as it is.
  EXPECT_EQ(CsvCells(lines[1])[0], "00000012");
  EXPECT_EQ(CsvCells(lines[1])[21], "09:30:00 - 11:30:00/13:30:00 - 15:00:00");
  lines = ExportLines(*center, folder + "/notices.csv", "notices");
  ASSERT_EQ(lines.size(), 2u);
  auto cells = CsvCells(lines[1]);
  ASSERT_EQ(cells.size(), 7u);
  EXPECT_EQ(cells[0], "3");
  EXPECT_EQ(cells[2], "hello");
  EXPECT_EQ(cells[3], "#702");
}

TEST_F(Ledger, SpreadOrderCellsShowTheirLegsWithTheRecordsDecimals) {
  Build();
  Open("spreads", 24);
  TExt1Record spread{};
  spread.Insert.RecordId = 3;
  for (int i = 0; i < 3; ++i) Put(spread.Insert.LegText[i], "ZCE|F|AP|2405");
  spread.Insert.Value423 = 1;
  spread.Insert.Byte478 = 'S';
  const char legSides[3] = {'B', 'S', 'A'};
  const char legModes[3] = {'m', 'L', 'L'};
  for (int i = 0; i < 3; ++i) {
    spread.Insert.LegByte1[i] = static_cast<std::uint8_t>(legSides[i]);
    spread.Insert.LegByte4[i] = static_cast<std::uint8_t>(legModes[i]);
    spread.Insert.LegValue2[i] = 3;
    spread.Insert.LegByte7[i] = 'L';
    spread.Insert.LegValue3[i] = 1;
  }
  spread.Insert.LegValue4[1] = 2.5;
  spread.Insert.Value666 = 5;
  spread.Insert.Value671 = 1;
  spread.Insert.Byte670 = 'Y';
  spread.Insert.Byte524 = '1';
  spread.Insert.Value533 = 9;
  spread.Insert.Ext1Type = '2';
  spread.Value956 = 5;
  center->Post(1054, &spread, Origin::kHub);
  Sync();
  Query("spreads");
  auto lines = ExportLines(*center, folder + "/spreads.csv", "spreads");
  ASSERT_EQ(lines.size(), 2u);
  auto cells = CsvCells(lines[1]);
  ASSERT_EQ(cells.size(), 22u);
  // 'B' gives #506 and 'S' gives #507 when shown as they stand. This record's own side is 'S', so
  // its legs B, S, A come out turned round: #507, #506, #506.
  EXPECT_EQ(cells[4], "#507/#506/#506") << "another side's legs are shown reversed";
  EXPECT_EQ(cells[10], "#719/#712+3.0/#712+3.0");
  // The middle leg alone has a third price, 2.5, which goes in brackets behind its mode and one
  // tick. The outer legs stay empty but keep their slashes, so a leg can still be told by its
  // place.
  EXPECT_EQ(cells[13], "/#712+1.0(2.5)/  5s");
  EXPECT_EQ(cells[14], "#540");
  EXPECT_EQ(cells[18], "5") << "an error code without a text";
  EXPECT_EQ(cells[20], "#715|#716|#717|9");
  // With the last third price gone the whole cell is empty, slashes and seconds included. Posting
  // the record again replaces its row, so the file still has two lines.
  spread.Insert.LegValue4[1] = 0;
  center->Post(1054, &spread, Origin::kHub);
  Sync();
  Query("spreads");
  lines = ExportLines(*center, folder + "/spreads.csv", "spreads");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(CsvCells(lines[1])[13], "") << "no third price: an empty cell";
}

TEST_F(Ledger, OrderCellsShowTicksMarksStrategyFieldsAndTheCloseFlag) {
  Build();
  Open("triggers", 23);
  Open("fills", 2);
  // A price of mode 'L' is a signed number of ticks, written with its sign set apart: -3 gives
  // "#712 - 3". Mode 'Q' with zero shows its text alone, and mode 'A' shows nothing although the
  // price is 2. A mark other than A, D or N, zero included, leaves its cell empty.
  const struct {
    std::int32_t id;
    char priceMode;
    double price;
    const char* cell;
    char mark;
    const char* markCell;
  } cases[] = {{1, 'L', -3, "#712 - 3", 'A', "#641"},
               {2, 'L', 2, "#712 + 2", 'D', "#639"},
               {3, 'Q', 0, "#714", 'N', "#640"},
               {4, 'A', 2, "", 'X', ""},
               {5, 'A', 2, "", '\0', ""}};
  for (const auto& c : cases) {
    // The last argument, 'B', is what brings the order into a table of kind 23; a plain order
    // would not be listed there.
    TOrder o = MakeOrder(c.id, '2', "U000", 'B');
    o.Insert.ReqFlag5 = c.priceMode;
    o.Insert.OrderPrice = c.price;
    o.StateFlag3 = c.mark;
    o.Insert.ReqFlag4 = 'Y';
    o.Insert.ReqQty2 = 3;
    o.Insert.ReqQty3 = 4;
    Put(o.Insert.ReqCode1, "SC1");
    Put(o.UpdateNo, "op7");
    PlaceOrder(o);
  }
  TMatch fill = MakeFill("M1", 1);
  fill.MatchFlag4 = 'Y';
  ASSERT_EQ(hub.Place(hubfake::kMatch, fill), 0);
  Sync();
  Query("triggers");
  Query("fills");
  auto lines = ExportLines(*center, folder + "/orders.csv", "triggers");
  ASSERT_EQ(lines.size(), 6u);
  const auto header = CsvCells(lines[0]);
  ASSERT_EQ(header.size(), 32u);
  for (size_t row = 1; row < lines.size(); ++row) {
    const auto cells = CsvCells(lines[row]);
    ASSERT_EQ(cells.size(), 32u);
    // The row's case is found by the order id in the first cell, so the test does not depend on
    // how the table sorts its rows.
    const auto& c = *std::find_if(std::begin(cases), std::end(cases),
                                  [&](const auto& k) { return std::to_string(k.id) == cells[0]; });
    EXPECT_EQ(cells[7], c.cell) << "order " << c.id;
    EXPECT_EQ(cells[12], c.markCell) << "order " << c.id;
    EXPECT_EQ(cells[20], "#590");
    EXPECT_EQ(cells[23], "op7");
    EXPECT_EQ(cells[26], "3");
    EXPECT_EQ(cells[27], "4");
    EXPECT_EQ(cells[28], "SC1");
  }
  lines = ExportLines(*center, folder + "/fills.csv", "fills");
  ASSERT_EQ(lines.size(), 3u);  // the fill and the total
  EXPECT_EQ(CsvCells(lines[0])[7], "#28");
  EXPECT_EQ(CsvCells(lines[1])[7], "#590");
  EXPECT_EQ(CsvCells(lines[2])[7], "") << "the total row has no close flag";
}

TEST(LedgerTexts, PriceAndTimeWindowTexts) {
  const double prices[4] = {3500, 0, 3450.5, 0};
  EXPECT_EQ(StopLossPricesText(prices), "3500.00/--/3450.50/--");
  const std::uint32_t open[4] = {93000, 0, 133000, 0};
  const std::uint32_t close[4] = {113000, 0, 150000, 0};
  EXPECT_EQ(TimeWindowsText(open, close), L"09:30:00 - 11:30:00/13:30:00 - 15:00:00");
  // The width of ten counts the text before its quotes are doubled: a"b has three characters and
  // gets seven blanks, though it takes four characters in the file. The tab stands inside the
  // closing quote, the comma behind it.
  EXPECT_EQ(Exporter::Cell(L"a\"b", true), L"\"a\"\"b       \t\",");
}

TEST_F(Ledger, TheReportCountsWhatOneUserBothBoughtAndSold) {
  Build();
  Open("any", 0);
  TMatch bought = MakeFill("M1", 5, "2406", 'B');
  bought.Contract.CommodityType = 'O';
  Put(bought.Contract.StrikePrice1, "3500");
  bought.Contract.CallOrPutFlag1 = 'C';
  Put(bought.ParticipantNo, "0001");
  // The sale is a copy of the purchase, so user and contract agree and the two are counted on one
  // line. Just the match number, the side and the quantity differ.
  TMatch sold = bought;
  Put(sold.MatchNo, "M2");
  sold.Direct = 'S';
  sold.MatchQty = 3;
  TMatch other = MakeFill("M3", 2, "2405", 'B');
  Put(other.ParticipantNo, "0002");
  for (const auto& m : {bought, sold, other}) ASSERT_EQ(hub.Place(hubfake::kMatch, m, false), 0);
  const std::string path = folder + "/report.txt";
  // The last argument chooses the output: 1 writes the fills report, 0 the rows of the table as in
  // the tests above.
  center->ExportTable("any", path.c_str(), 1);
  const std::string text = ReadAll(path);
  ASSERT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);
  // The three bytes of the byte order mark are dropped before the text is split, or they would
  // stand in front of the first line's text.
  auto lines = Lines(text.substr(3));
  // Header texts #717 and #718 (no line end of their own), the separator,
  // the line, two empty lines, the second section.
  ASSERT_GE(lines.size(), 6u) << text;
  EXPECT_EQ(lines[0], "#717#718====== ================================ ====== ====== ======");
  // The middle number is the 5 bought. Of the two 3s one is the quantity sold and the other what
  // was both bought and sold, min(5, 3) = 3.
  EXPECT_EQ(lines[1], "0001   ZCE      AP       2406 3500 C         3      5      3");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "#717#718====== ================================ ====== ====== ======");
  // A user who has bought and not sold gets blanks in the other two columns, not zeros, and the
  // line keeps its full width.
  EXPECT_EQ(lines[5], "0002   ZCE      AP       2405                       2       ");
}

// A report differs from a row export here: without fills it still writes its three mark bytes,
// where the other leaves an empty file. A table name that was not opened creates no file at all.
TEST_F(Ledger, AReportWithoutFillsHoldsTheByteOrderMarkOnly) {
  Build();
  Open("any", 0);
  const std::string path = folder + "/report.txt";
  center->ExportTable("any", path.c_str(), 1);
  EXPECT_EQ(ReadAll(path), "\xEF\xBB\xBF");
  const std::string unknown = folder + "/unknown.txt";
  center->ExportTable("nobody", unknown.c_str(), 1);
  EXPECT_FALSE(std::ifstream(unknown).good());
}

}  // namespace
}  // namespace tradeledger::test
