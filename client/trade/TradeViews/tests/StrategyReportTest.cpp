// The strategy report: the file it writes for an answer (BOM, CR LF, the
// head and style text, the order, summary and leg parts), escaped server
// texts, row colours, the answers it takes and the browser opening once per
// query, the export button's state, and a writer killed mid-write leaving a
// whole report.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Browser.h"
#include "KitBuild.h"
#include "Edits.h"
#include "StrategicReport.h"
#include "TestForms.h"
#include "TradeViewsFixture.h"
#include "korvane/DataContainer.h"
#include "platform/Codepage.h"
#include "korvane/vorn/VCButton.h"
#include "platform/Codepage.h"

namespace tvtest {
namespace {

using tradeviews::TSpreadLegData;
using tradeviews::TStrategicReport;
namespace report = tradeviews::report;

// The n-th text as these tests expect it to be looked up: a "#" and 501 + n, so SelfText(434) is
// "#935".
std::wstring SelfText(int n) { return L"#" + std::to_wstring(501 + n); }

// Stands in for the container that hands the legs to OnSpreadOrder. It keeps a byte copy of each
// record, so a pointer from At holds only until the next Add or Clear.
class Legs final : public korvane::IDataContainer {
 public:
  int Count() const override { return int(items_.size()); }
  // at() throws on an index past the end, so a reader that runs over the count fails the test
  // instead of reading stray memory.
  const void* At(std::uint32_t index) const override { return items_.at(index).data(); }
  void Clear() override { items_.clear(); }
  void Add(const void* record) override {
    // The length is fixed, so record must point at a whole TSpreadLegData. Zero bytes inside it
    // are kept, because the string is built from pointer and length.
    items_.emplace_back(static_cast<const char*>(record), sizeof(TSpreadLegData));
  }
  void Reserve(std::uint32_t) override {}

 private:
  std::vector<std::string> items_;
};

// Builds a two-leg order whose SpreadNo holds an "&" and whose Text979 holds angle brackets, so a
// report that leaves out the escaping is noticed. The record starts zeroed: fields not set here
// are 0 and the copied texts end in a zero.
korvane::TSpreadOrderData Order(std::int32_t id) {
  korvane::TSpreadOrderData d{};
  std::strcpy(d.Order.SpreadNo, "SP a2305&a2309");
  d.Order.LegCount = 2;
  std::strcpy(d.Order.LegContractNo[0], "DCE|F|A|2305");
  std::strcpy(d.Order.LegContractNo[1], "DCE|F|A|2309");
  d.Order.LegDirect[0] = 'B';
  d.Order.LegDirect[1] = 'S';
  d.Order.OrderQty = 2;
  d.Id = id;
  std::strcpy(d.Text979, "note<979>");
  return d;
}

// The order number decides how the report words the leg: one that equals the queried id gets an
// extra mark after Text199. text8 is what the tests search for to recognise the leg in the page.
TSpreadLegData Leg(std::uint32_t order, const char* text8) {
  TSpreadLegData leg{};
  leg.OrderId = order;
  std::strcpy(leg.Text8, text8);
  std::strcpy(leg.ContractNo, "DCE|F|A|2305");
  leg.Direct = 'B';
  leg.Offset = 'O';
  leg.Value175 = 3;
  std::strcpy(leg.Text199, "done");
  return leg;
}

// The expected start of each report, with bare line feeds. It is compared character by character,
// so a change to the style text in the writer has to be made here too.
const char kHead[] =
    "<!DOCTYPE html>\n<html>\n<head>\n"
    "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge,chrome=1\">\n"
    "<meta name=\"HandheldFriendly\" content=\"true\">\n"
    "<meta name=\"renderer\" content=\"webkit\">\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\n"
    "<style>\ntable {\nborder-collapse: collapse;\nwidth: 100%;\nborder: 1px solid #ddd;\n}\nth, td {\n"
    "padding: 8px;\ntext-align: left;\nposition: relative;\nfont-weight: normal;\n}\n th {\n"
    "#background-color: #D3E0E8;\ncolor: black;\n}\nth::after,\ntd::before {\ncontent: ;\ndisplay: block;\n"
    "height: 100%;\nborder-left: 1px solid #ddd;\nposition: absolute;\ntop: 0;\nleft: -1px;\n}\n"
    "td:last-child::after {\nborder: none;\n}\ntr:not(:first-child) {\nborder-top: 1px solid #ddd;\n}\n"
    ".table-caption {\nposition: relative;\nheight:35px;\n}\n.left-text {\nposition: absolute;\nleft:0;\n}\n"
    ".right-text {\nposition:absolute;\nright:0;\n}\n</style>\n</head>\n";

// Expects bare line feeds: a "\r\n" already in the text would come out as "\r\r\n".
std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Runs one report window against the test's link. A test calls Ask, hands RequestId to Answer,
// then reads the result through File or Text and the browser's count of openings.
class StrategyReportTest : public TradeViewsTest {
 protected:
  void SetUp() override {
    TradeViewsTest::SetUp();
    opener_ = std::make_unique<RecordingOpener>(folder_);
    Start();
    path_ = folder_ + "/newlog/strategic.html";  // a folder that does not exist yet
    frame_ = panels_.Api()->CreateBaseFrm(mainForm_, 6);
    report_ = new TStrategicReport(platform::ToWide(path_, platform::kCodePageUtf8), frame_);
    ASSERT_TRUE(frame_->SetClient(report_));
    report_->CreateControls();
    // Answer pushes through this registration; without it no pushed answer would reach the report.
    link_.Api()->RegisterSpi(korvane::kSpiCommonUI, static_cast<korvane::ICommonUISpi*>(report_));
    frame_->SetSize(840, 500);
  }
  void TearDown() override {
    // Each opener is a process of its own: the folder goes once they wrote.
    const int opened = report_->Browser()->Opened();
    // The lines are read only for the wait, and the result is dropped. The count had to be taken
    // before Destroy, which also takes the report and its browser.
    OpenedLines(std::size_t(opened));
    frame_->Destroy();  // with the report
    Pump();
    opener_.reset();
    TradeViewsTest::TearDown();
  }
  // Queries as a user would, through the edit's text. The leading digits count: "12ab" asks for
  // order 12, "x7" gives order 0, and an empty text sends nothing.
  void Ask(const wchar_t* id) {
    report_->IdEdit()->SetText(id);
    report_->Query();
  }
  // A null order means that the server found none. The container dies when the callback returns,
  // so the report has to copy during OnSpreadOrder whatever it will need later, for instance to
  // rewrite the file after a skin change. The Pump lets work posted by the callback finish before
  // the test looks.
  void Answer(const korvane::TSpreadOrderData* order, const std::vector<TSpreadLegData>& legs, std::uint32_t request) {
    link_.PushCommonUI([&](korvane::ICommonUISpi* spi) {
      Legs container;
      for (const TSpreadLegData& leg : legs) container.Add(&leg);
      spi->OnSpreadOrder(reinterpret_cast<const char*>(order), &container, request);
    });
    Pump();
  }
  // Binary mode keeps the CR LF pairs as written. A missing file reads as an empty string, which
  // the tests take as "nothing was written".
  std::string File() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The report text of the file: without its BOM, line feeds alone.
  std::string Text() const {
    std::string bytes = File();
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    std::string out;
    // Only a carriage return directly before a line feed is dropped; a lone one stays in the text
    // and makes the comparison fail.
    for (std::size_t i = 0; i < bytes.size(); ++i)
      if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) out += bytes[i];
    return out;
  }
  std::vector<std::string> OpenedLines(std::size_t count) const { return opener_->Lines(count); }
  static std::string Utf8(const std::wstring& text) { return platform::FromWide(text, platform::kCodePageUtf8); }

  std::unique_ptr<RecordingOpener> opener_;
  std::string path_;
  korvane::IBaseFrm* frame_ = nullptr;
  // Owned by frame_ once SetClient has taken it, so it must not be used after frame_->Destroy().
  TStrategicReport* report_ = nullptr;
};

TEST_F(StrategyReportTest, AnAnswerWritesTheWholeReportFile) {
  Ask(L"5");
  ASSERT_EQ(report_->QueriedId(), 5u);
  const korvane::TSpreadOrderData order = Order(5);
  // One leg belongs to the queried order 5 and one to order 6, so both wordings of a leg row
  // appear in the same page.
  Answer(&order, {Leg(5, "<b>&x"), Leg(6, "L2")}, report_->RequestId());
  const std::string bytes = File();
  ASSERT_GT(bytes.size(), 3u) << "the missing folder is made and the report written";
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  // Each line feed of the head gains a carriage return, and the head has more than 14 of them.
  // Both slices are therefore full length, and a file with bare line feeds would differ at the end
  // of its first line.
  EXPECT_EQ(bytes.substr(3, std::strlen(kHead) + 14), Crlf(kHead).substr(0, std::strlen(kHead) + 14));
  EXPECT_EQ(bytes.find("\n"), bytes.find("\r\n") + 1) << "every line feed follows a carriage return";
  const std::string text = Text();
  ASSERT_EQ(text.rfind(kHead, 0), 0u) << text;
  const std::string body = text.substr(std::strlen(kHead));
  EXPECT_EQ(body.rfind("<body>\n<br>\n<div class=\"table-caption\">\n<div class=\"left-text\">" + Utf8(SelfText(434)) +
                           "SP a2305&amp;a2309()</div>\n</div>\n<table>\n<tr>\n<th>",
                       0),
            0u)
      << body;
  // Order line, two leg lines, summary, then the legs.
  EXPECT_NE(body.find("<tr bgcolor=\"#"), std::string::npos);
  EXPECT_NE(body.find(Utf8(SelfText(431)) + "   note&lt;979&gt;"), std::string::npos);
  // This caption belongs to the leg part: the test without legs checks that it is absent.
  EXPECT_NE(body.find(Utf8(SelfText(433)) + ":2</div>"), std::string::npos);
  EXPECT_NE(body.find("<th>&lt;b&gt;&amp;x</th>"), std::string::npos);
  EXPECT_EQ(body.find("<b>&x"), std::string::npos) << "no server text reaches the page unescaped";
  // Leg 5 matches the queried id, so its "done" is followed by text 440 in brackets, "done(#941)";
  // leg 6 keeps the plain "done".
  EXPECT_NE(body.find("<th>done(" + Utf8(SelfText(440)) + ")</th>"), std::string::npos) << "the queried order's leg";
  EXPECT_NE(body.find("<th>done</th>"), std::string::npos) << "the other leg";
  // The closing text is 16 characters long: 8 for the table tag, 7 for the html tag and the line
  // feed.
  EXPECT_EQ(body.substr(body.size() - 16), "</table></html>\n");
}

TEST_F(StrategyReportTest, WithoutLegsTheReportEndsAfterTheSummaryAndNoOrderGivesTheNotFoundCaption) {
  Ask(L"5");
  korvane::TSpreadOrderData order = Order(5);
  Answer(&order, {}, report_->RequestId());
  std::string text = Text();
  const std::string summaryEnd = Utf8(SelfText(431)) + "   note&lt;979&gt;</div>\n</div>\n</html>\n";
  EXPECT_EQ(text.substr(text.size() - summaryEnd.size()), summaryEnd) << text;
  EXPECT_EQ(text.find(Utf8(SelfText(433))), std::string::npos);

  Ask(L"x7");  // no leading digits: order 0
  EXPECT_EQ(report_->QueriedId(), 0u);
  // Without an order the file is replaced as a whole: after the head come only the caption with
  // text 435 and the closing tags, and nothing of the earlier report for order 5 remains.
  Answer(nullptr, {}, report_->RequestId());
  text = Text();
  EXPECT_EQ(text.substr(std::strlen(kHead)),
            "<body>\n<br>\n<div class=\"table-caption\">\n<div class=\"left-text\">" + Utf8(SelfText(435)) +
                "</div>\n</div>\n</html>\n");
}

// Answers are matched by request id, not by order id. Opening the browser is tied to the query,
// while writing the file is tied to each accepted answer.
TEST_F(StrategyReportTest, OnlyTheLastQuerysAnswerShowsAndEachQueryOpensTheBrowserOnce) {
  tradeviews::TBrowser* browser = report_->Browser();
  EXPECT_FALSE(browser->IsShow());
  EXPECT_FALSE(report_->ExportButton()->GetEnabled());
  Ask(L"5");
  const std::uint32_t first = report_->RequestId();
  Ask(L"6");
  const std::uint32_t second = report_->RequestId();
  ASSERT_NE(first, second);
  const korvane::TSpreadOrderData five = Order(5), six = Order(6);
  // Both queries are out, but only the second id is current. The late answer must have no effect
  // at all: no file, no opening, and the export button stays off.
  Answer(&five, {}, first);  // an answer to an earlier query
  EXPECT_TRUE(File().empty());
  EXPECT_EQ(browser->Opened(), 0);
  EXPECT_FALSE(report_->ExportButton()->GetEnabled());

  Answer(&six, {Leg(6, "first")}, second);
  EXPECT_TRUE(browser->IsShow());
  EXPECT_TRUE(report_->ExportButton()->GetEnabled());
  EXPECT_EQ(browser->Opened(), 1);
  Answer(&six, {Leg(6, "again")}, second);  // the same query answered again
  EXPECT_NE(Text().find("<th>again</th>"), std::string::npos) << "the file is rewritten";
  EXPECT_EQ(browser->Opened(), 1) << "and not opened again";

  // The same order asked again is still a new query: the export button goes off until its answer
  // comes, and that answer may open the browser once more.
  Ask(L"6");
  EXPECT_FALSE(report_->ExportButton()->GetEnabled());
  Answer(&six, {}, report_->RequestId());
  EXPECT_EQ(browser->Opened(), 2);
  EXPECT_TRUE(report_->ExportButton()->GetEnabled());

  // The opener got the report's address.
  const std::vector<std::string> lines = OpenedLines(2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "file://" + path_);
}

// The server may answer before the query's write has returned its request
// id to the report: that answer is the query's all the same.
TEST_F(StrategyReportTest, AnAnswerThatBeatsTheQuerysIdIsShown) {
  const korvane::TSpreadOrderData seven = Order(7);
  // The hook runs while the query is being sent, so Answer delivers and pumps before Ask has
  // returned and before the report can know the id. The test on op keeps other requests from being
  // answered.
  link_.OnQuerySent([&](const std::string& op, std::uint32_t id) {
    if (op == "Req6260") Answer(&seven, {Leg(7, "early")}, id);
  });
  Ask(L"7");
  // The hook refers to the local order, so it must be gone before the test ends. The Pump after it
  // runs what had to wait until Query returned.
  link_.OnQuerySent(nullptr);
  Pump();
  EXPECT_EQ(report_->Browser()->Opened(), 1);
  EXPECT_TRUE(report_->ExportButton()->GetEnabled());
  EXPECT_NE(Text().find("<th>early</th>"), std::string::npos) << Text();
}

TEST_F(StrategyReportTest, TheWindowShowsItsControlsAndThePathOnceAnswered) {
  // Redraw and the pixel reads need the VLForm behind the frame interface; the cast gives null if
  // the frame is not one.
  auto* form = dynamic_cast<VLForm*>(frame_);
  ASSERT_NE(form, nullptr);
  frame_->Show();
  Ask(L"5");
  const korvane::TSpreadOrderData order = Order(5);
  Answer(&order, {}, report_->RequestId());
  form->Redraw();
  Pump();
  EXPECT_TRUE(report_->Browser()->IsShow());
  float x = 0, y = 0;
  report_->GetFormPos(x, y);
  // The window's light background left of the label, and the browser's
  // face under the 2-pixel line.
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, int(x) + 10, int(y) + 20), tradeviews::LightColour(27), 8));
  float bx = 0, by = 0, bw = 0, bh = 0;
  report_->QueryButton()->GetFormPos(bx, by);
  report_->QueryButton()->GetSize(bw, bh);
  EXPECT_EQ(bw, 70);
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, int(bx + 3), int(by + 3)), tradeviews::ThemeColour(23, false), 8));
  // The picture is also saved when a check above has failed, to show what was drawn.
  if (std::getenv("TRADEVIEWS_TEST_PICTURES") != nullptr || HasFailure())
    vorntest::BackBuffer(form)->SavePng("tradeviews-strategy-report.png");
}

TEST_F(StrategyReportTest, AnEmptyIdSendsNothing) {
  link_.ClearTableCalls();
  Ask(L"");
  for (const auto& call : link_.TableCalls()) EXPECT_NE(call.op, "Req6260");
  Ask(L"12ab");
  std::vector<std::string> asked;
  for (const auto& call : link_.TableCalls())
    if (call.op == "Req6260") asked.push_back(call.bytes);
  ASSERT_EQ(asked.size(), 1u);
  std::int32_t id = 0;
  // The order id is the first four bytes of the request. It is copied out because the string's
  // buffer need not be aligned for an integer.
  std::memcpy(&id, asked[0].data(), 4);
  EXPECT_EQ(id, 12);
}

// Global because the bus takes a plain function, which cannot capture a test's variables. Each
// entry reads "sender command text", with a null text kept as an empty one.
std::vector<std::string> g_spreadHeard;
void SpreadHear(void*, void*, const char* from, const char* command, const char* text) {
  g_spreadHeard.push_back(std::string(from) + " " + command + " " + (text != nullptr ? text : ""));
}

// "Synchronize" and "RepairSpread" carry the board id of a copy of the
// 1,042-byte row, never its address.
TEST_F(StrategyReportTest, ASpreadOrderGoesToAutoOrderByBoardId) {
  // Only the address matters: it names the receiver to the bus and must be the same one given to
  // RemoveReceiver.
  int listener = 0;
  g_spreadHeard.clear();
  shell_.bus.SetReceiver(&listener, 0, &SpreadHear);
  const korvane::TSpreadOrderData order = Order(5);
  const std::string bytes(reinterpret_cast<const char*>(&order), sizeof order);
  for (const char* command : {"Synchronize", "RepairSpread"}) {
    g_spreadHeard.clear();
    ASSERT_TRUE(tradeviews::SendSpreadOrderCommand(nullptr, command, order));
    ASSERT_EQ(g_spreadHeard.size(), 1u) << command;
    const std::string prefix = std::string("TradeViews ") + command + " datapointer=";
    ASSERT_EQ(g_spreadHeard[0].rfind(prefix, 0), 0u) << g_spreadHeard[0];
    ASSERT_EQ(g_spreadHeard[0].back(), ';') << g_spreadHeard[0];
    // atoll stops at the closing ";", so "datapointer=12;" gives 12.
    const std::int64_t id = std::atoll(g_spreadHeard[0].c_str() + prefix.size());
    // Eight bytes more than the row, so that a board entry longer than expected can show in the
    // returned size instead of just filling the buffer.
    std::string copy(bytes.size() + 8, '\0');
    ASSERT_EQ(shell_.board.Get(id, copy.data(), int(copy.size())), int(bytes.size())) << command;
    copy.resize(bytes.size());
    EXPECT_EQ(copy, bytes) << command;
  }
  // The receiver was registered with the address of a local, so it is taken off before that local
  // goes.
  shell_.bus.RemoveReceiver(&listener);
}

// Checks the report's text helpers without a window. In skin 0 a channel is the colour times 255,
// cut to a whole number: 0.5 gives 127, "7f". In skins 1 and 2, 160 is added and the sum is held
// at 255: 0.2 gives 51 + 160 = 211, "d3", while 0.9 gives 229 + 160, held at "ff".
TEST(StrategyReportPieces, RowColoursWordsAndEscaping) {
  struct Colour {
    D3DCOLORVALUE colour;
    int skin;
    const wchar_t* text;
  };
  const Colour colours[] = {
      {{1.0f, 0.5f, 0.25f, 1}, 0, L"#ff7f3f"},
      {{0.2f, 0.1f, 0.0f, 1}, 2, L"#d3b9a0"},
      {{0.9f, 0.9f, 0.9f, 1}, 2, L"#ffffff"},  // raised past 255: held there
      {{0.9f, 0.0f, 0.0f, 1}, 1, L"#ffa0a0"},
  };
  for (const Colour& c : colours) EXPECT_EQ(report::RowColour(c.colour, c.skin), c.text) << c.text;

  tradeviews::TSpreadOrderLine leg{L"a b  c", L"1.5 2/3 x", {1.0f, 0.5f, 0.25f, 1}};
  // In this leg line the double space parts the two cells and the single space becomes a tab. From
  // the second text the first two words get a cell each, and the third, "x", is not shown.
  EXPECT_EQ(report::OrderRow(leg, false, 0),
            L"<tr bgcolor=\"#ff7f3f\">\n<th>a\tb\t</th>\n<th>c</th>\n<th>1.5</th>\n<th>2/3</th>\n</tr>\n");
  tradeviews::TSpreadOrderLine order{L"x <y>", L"", {}};
  // An order line keeps its first text whole, spaces included, and has no row colour. Its empty
  // second text still gives two empty cells, so the row keeps its columns.
  EXPECT_EQ(report::OrderRow(order, true, 0), L"<tr>\n<th>x &lt;y&gt;</th>\n<th></th>\n<th></th>\n</tr>\n");
  EXPECT_EQ(report::Escape(L"<b>&x\"'"), L"&lt;b&gt;&amp;x&quot;&#39;");
  // The literal is split because "a" is a hex digit: written in one piece, it would be read as
  // part of the \xBF escape.
  EXPECT_EQ(report::FileBytes(L"a\nb"), "\xEF\xBB\xBF" "a\r\nb");
}

// A writer killed while it writes leaves the old report or the new one,
// never a part.
TEST(StrategyReportFile, AWriterKilledMidWriteLeavesAWholeReport) {
  // The process id in the name keeps test runs at the same time out of each other's folder.
  const std::string dir = std::filesystem::temp_directory_path() / ("tv-report-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = dir + "/strategic.html";
  const std::wstring wfile = platform::ToWide(file, platform::kCodePageUtf8);
  const std::wstring oldText = L"<!DOCTYPE html>\nold\n";
  ASSERT_TRUE(TStrategicReport::WriteHtmlFile(wfile, oldText, false));
  std::wstring newText = L"<!DOCTYPE html>\n";
  // 27 bytes a row with its CR LF makes about 1.08 MB, so that a write takes long enough for the
  // kill to land inside it.
  for (int i = 0; i < 40000; ++i) newText += L"<tr><th>new row</th></tr>\n";
  const std::string oldBytes = report::FileBytes(oldText);
  const std::string newBytes = report::FileBytes(newText);
  for (int round = 0; round < 2; ++round) {
    // Each round starts from the old report, because the wait below recognises a change by a size
    // other than the old one.
    ASSERT_TRUE(TStrategicReport::WriteReportBytes(file, oldBytes, false));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child never leaves this loop and ends only by the signal, so it cannot run on into the
    // rest of the test.
    if (child == 0) {
      close(ready[0]);
      for (;;) {
        (void)!write(ready[1], "w", 1);
        TStrategicReport::WriteReportBytes(file, newBytes, false);
      }
    }
    // With the parent's write end closed, a child that dies early makes the read below return 0
    // and fail the check, where it would otherwise block for good.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);  // the child is writing now
    // The kill comes the moment the report file changes: a writer that
    // truncates and writes in place is caught with half a report.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    struct stat info {};
    // A file that cannot be examined counts as not changed yet, so the wait goes on. The loop
    // yields without sleeping, since a half-written state may last only a moment; the deadline
    // ends it if no change is ever seen.
    while (std::chrono::steady_clock::now() < deadline &&
           (::stat(file.c_str(), &info) != 0 || std::size_t(info.st_size) == oldBytes.size()))
      std::this_thread::yield();
    kill(child, SIGKILL);
    int status = 0;
    // Once the child is reaped it can write no more, so the file read below is final. The pipe's
    // read end stays open until then, because closing it sooner could end the child by SIGPIPE
    // instead of by the kill.
    waitpid(child, &status, 0);
    close(ready[0]);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_TRUE(bytes == oldBytes || bytes == newBytes) << "round " << round << ": " << bytes.size() << " bytes";
  }
  std::filesystem::remove_all(dir);
}

// A skin change re-colours the window and rewrites the report shown in the
// new skin's row colours, without opening it again.
TEST_F(StrategyReportTest, ASkinChangeRecoloursTheWindowAndRewritesTheReportShown) {
  auto back = [](VCButton* b) {
    D3DCOLORVALUE c{};
    b->GetBackColor(c, VC_STATUS_NORMAL);
    return c;
  };
  auto same = [](const D3DCOLORVALUE& a, const D3DCOLORVALUE& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
  };
  const D3DCOLORVALUE light = back(report_->QueryButton());
  // Before any answer the window's colours follow, no file is written.
  shell_.skinId = 2;
  // Without a difference between the skins, the colour checks below would pass even if the window
  // ignored the message.
  ASSERT_FALSE(same(light, tradeviews::ThemeColour(23, false))) << "the skins differ in this colour";
  frame_->PostUserMsg(1147, 0, 0);
  Pump();
  EXPECT_TRUE(same(back(report_->QueryButton()), tradeviews::ThemeColour(23, false)));
  // No answer has been shown yet, so the skin change has no report to rewrite and must not create
  // the file.
  EXPECT_TRUE(File().empty());
  shell_.skinId = 0;
  frame_->PostUserMsg(1147, 0, 0);
  Pump();
  EXPECT_TRUE(same(back(report_->QueryButton()), tradeviews::ThemeColour(23, false)));
  Ask(L"5");
  const korvane::TSpreadOrderData order = Order(5);
  Answer(&order, {Leg(5, "L1")}, report_->RequestId());
  const std::string shown = Text();
  ASSERT_NE(shown.find("<tr bgcolor=\"#"), std::string::npos);
  ASSERT_EQ(report_->Browser()->Opened(), 1);
  shell_.skinId = 2;
  frame_->PostUserMsg(1147, 0, 0);
  Pump();
  // No new answer came in between, so these rows are built from what the report kept of the last
  // one.
  const std::string dark = Text();
  EXPECT_NE(dark, shown) << "the rows take the new skin's colours";
  EXPECT_EQ(dark.rfind(kHead, 0), 0u);
  EXPECT_EQ(report_->Browser()->Opened(), 1) << "a skin change opens nothing";
  EXPECT_TRUE(same(back(report_->QueryButton()), tradeviews::ThemeColour(23, false)));
  // The same report as a new answer would write in that skin.
  Answer(&order, {Leg(5, "L1")}, report_->RequestId());
  // Equal texts show that the rewrite after a skin change and a fresh answer give the same page,
  // with nothing left over from the earlier skin.
  EXPECT_EQ(Text(), dark);
  shell_.skinId = 0;
}

}  // namespace
}  // namespace tvtest
