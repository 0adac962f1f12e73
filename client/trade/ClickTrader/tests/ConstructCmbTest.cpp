// The combination builder: the combination code of two legs, the private
// table it asks and the answer it gathers, the legs it offers and the order
// it sends.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ClickTraderFixture.h"
#include "TestForms.h"
#include "ConstructCmb.h"
#include "Edits.h"
#include "Lists.h"
#include "MouseLogic.h"
#include "korvane/DataContainer.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeRequestRecords.h"
#include "korvane/vorn/VCButton.h"

namespace clicktest {
namespace {

using clicktrader::TConstructCmb;

// BuildCode takes the legs in order, so several pairs stand here both ways round. In these rows
// legs that do not combine give an empty code together with kind 0, and both are checked so the
// two answers cannot drift apart.
TEST(ConstructCmbCode, TwoLegsGiveTheirCombinationByKind) {
  struct Case {
    const char *leg1, *leg2, *code;
    char kind;
  };
  // What the rows pin down: the same contract twice is J, for options too. Two futures of
  // different commodities give M, which writes a shared month once (m&y|2401) and differing months
  // both (2401|2405). An option with a future needs the option as leg 1 and the same month, so
  // 2401C3000 with 2405 gives nothing. Calls of one month need the lower strike first (U), puts
  // the higher one first (E). Legs of two exchanges, or options of two commodities, give nothing.
  const Case cases[] = {
      {"DCE|F|m|2401", "DCE|F|m|2405", "DCE|S|m|2401|2405", 'S'},
      {"DCE|F|m|2401", "DCE|F|m|2401", "DCE|J|m|2401|2401", 'J'},
      {"DCE|F|m|2401", "DCE|F|y|2405", "DCE|M|m&y|2401|2405", 'M'},
      {"DCE|F|m|2401", "DCE|F|y|2401", "DCE|M|m&y|2401", 'M'},
      {"DCE|O|m|2401C3000", "DCE|F|m|2401", "DCE|R|m|2401C3000|2401", 'R'},
      {"DCE|O|m|2401C3000", "DCE|F|m|2405", "", 0},
      {"DCE|F|m|2401", "DCE|O|m|2401C3000", "", 0},
      {"DCE|O|m|2401C3000", "DCE|O|m|2405C3000", "DCE|L|m|2401C3000|2405C3000", 'L'},
      {"DCE|O|m|2401P3000", "DCE|O|m|2405P3000", "DCE|Q|m|2401P3000|2405P3000", 'Q'},
      {"DCE|O|m|2401C3000", "DCE|O|m|2405C3100", "", 0},
      {"DCE|O|m|2401C3000", "DCE|O|m|2401C3100", "DCE|U|m|2401C3000|2401C3100", 'U'},
      {"DCE|O|m|2401C3100", "DCE|O|m|2401C3000", "", 0},
      {"DCE|O|m|2401P3100", "DCE|O|m|2401P3000", "DCE|E|m|2401P3100|2401P3000", 'E'},
      {"DCE|O|m|2401P3000", "DCE|O|m|2401P3100", "", 0},
      {"DCE|O|m|2401C3000", "DCE|O|m|2401P3000", "DCE|D|m|2401C3000|2401P3000", 'D'},
      // The call's strike above the put's: DCE writes the put first when the
      // call is leg 1, ZCE the call first when the put is.
      {"DCE|O|m|2401C3100", "DCE|O|m|2401P3000", "DCE|G|m|2401P3000|2401C3100", 'G'},
      {"DCE|O|m|2401P3000", "DCE|O|m|2401C3100", "DCE|G|m|2401P3000|2401C3100", 'G'},
      {"ZCE|O|SR|401P5000", "ZCE|O|SR|401C5100", "ZCE|G|SR|401C5100|401P5000", 'G'},
      {"ZCE|O|SR|401C5100", "ZCE|O|SR|401P5000", "ZCE|G|SR|401C5100|401P5000", 'G'},
      {"DCE|O|m|2401C3000", "DCE|O|m|2401P3100", "", 0},
      {"DCE|O|m|2401C3000", "DCE|O|m|2401C3000", "DCE|J|m|2401C3000|2401C3000", 'J'},
      {"DCE|F|m|2401", "SHFE|F|m|2405", "", 0},
      {"DCE|O|m|2401C3000", "DCE|O|y|2401P3000", "", 0},
  };
  for (const Case& c : cases) {
    const clicktrader::TCombinationCode got = TConstructCmb::BuildCode(c.leg1, c.leg2);
    EXPECT_EQ(got.code, c.code) << c.leg1 << " + " << c.leg2;
    EXPECT_EQ(got.kind, c.kind) << c.leg1 << " + " << c.leg2;
  }
  // The option type is that of leg 1 alone: a put followed by its future gives 'P'. The pair is an
  // R, whose kind does not tell a call from a put.
  EXPECT_EQ(TConstructCmb::BuildCode("DCE|O|m|2401P3000", "DCE|F|m|2401").leg1OptionType, 'P');
  EXPECT_STREQ(TConstructCmb::BuildCode("DCE|F|m|2401", "DCE|F|m|2405").exchange, "DCE");
}

// Answers are matched to a dialog by table name, so two dialogs sharing a name would take each
// other's rows. The limit of 20 characters leaves room for the terminator in the 21-byte name
// field that starts the SetTableConfig request.
TEST(ConstructCmbCode, EveryDialogHasATableOfItsOwn) {
  std::set<std::string> names;
  char prefix[24] = {};
  // The process id, in hex, is part of the name, so two programs running at once do not ask for
  // the same table.
  std::snprintf(prefix, sizeof prefix, "ct%x_", unsigned(::getpid()));
  for (int i = 0; i < 200; ++i) {
    // Each dialog is destroyed before the next is built, so the test also proves that a name is
    // not handed out again once its dialog is gone. No row and no window are needed for the name.
    TConstructCmb dialog(nullptr);
    const std::string name = dialog.TableName();
    EXPECT_EQ(name.rfind(prefix, 0), 0u) << name;
    EXPECT_LE(name.size(), 20u);
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 200u);
}

// A position row as the trade views hand it over.
std::string PositionRow(const char* user, const char* contract, char direction, char hedge) {
  // The row starts as zeros because the copies below leave out the terminators: the byte after
  // each text has to be 0 already. The user begins at 51 and the contract at 93, so a user text
  // may take at most 41 characters.
  std::string row(TConstructCmb::kRowSize, '\0');
  std::memcpy(row.data() + 51, user, std::strlen(user));
  std::memcpy(row.data() + 93, contract, std::strlen(contract));
  row[194] = direction;
  row[195] = hedge;
  return row;
}

// Builds one key of the answer, its fields parted by '^': a leading 0, the user, the contract,
// four flags and a closing field. The caller passes the four flags as one text, such as "1^0^0^0".
// Zeros fill the cell up to its fixed size.
std::string Cell(const std::string& user, const std::string& contract, const char* flags) {
  std::string cell = "0^" + user + "^" + contract + "^" + flags + "^x";
  cell.resize(TConstructCmb::kCellSize, '\0');
  return cell;
}

// Starts the program with two logged-in accounts and one that is not, then gives names to a few
// contracts. The tests open a dialog on a position row, push table answers through the ClientLink
// fake and read the lists back. A test that needs further contracts has to name them before it
// pushes their keys.
class ConstructCmbTest : public ClickTraderTest {
 protected:
  void SetUp() override {
    ClickTraderTest::SetUp();
    Start();
    link_.SetUser("U1", "S1", true);
    link_.SetUser("U2", "S2", true);
    link_.SetUser("U3", "S3", false);
    for (const char* code : {"DCE|F|m|2401", "DCE|F|m|2405", "DCE|F|m|2409", "DCE|F|y|2405", "DCE|O|m|2401C3000"})
      link_.SetContractTexts(code, code, code);
  }

  // The row is often a temporary of the calling statement, so its bytes are gone once that
  // statement ends. A caller that needs the row later must keep it itself.
  std::unique_ptr<TConstructCmb> Open(const std::string& row) {
    auto dialog = std::make_unique<TConstructCmb>(row.data());
    EXPECT_TRUE(dialog->Create(mainForm_, L"", 213, 330));
    return dialog;
  }

  // One frame of the dialog's table answer, as ClientLink's reader gives it.
  void PushFrame(TConstructCmb& dialog, const std::vector<std::string>& cells, std::int32_t total,
                 std::int32_t first = 0) {
    korvane::TContainer rows;
    for (const std::string& c : cells) rows.Add(c.data());
    // The name is held in a local string so that the pointer passed to the callback stays valid
    // for the whole call.
    const std::string name = dialog.TableName();
    link_.PushTradeViews([&](korvane::ITradeViewsSpi* spi) {
      spi->OnTableData(name.c_str(), first, std::uint32_t(cells.size()), &rows, total);
    });
    // Runs what the push has queued for the dispatcher, so that a test can read the lists right
    // after this returns.
    Pump();
  }

  // The window is closed while its object still exists, then the object goes, and the last Pump
  // clears what is still queued so that it does not reach the next dialog of the test.
  void Close(std::unique_ptr<TConstructCmb>& dialog) {
    dialog->Close();
    dialog.reset();
    Pump();
  }
};

// Creating the dialog is enough to send the three table requests; no answer is pushed here. The
// test reads the recorded bytes at fixed offsets, so a change in the record layout shows up even
// if the sender and its struct change together.
TEST_F(ConstructCmbTest, TheDialogAsksItsOwnTableForThePositionsAccount) {
  auto dialog = Open(PositionRow("U2", "DCE|F|m|2401", 'B', 'T'));
  // Logged-in accounts only, the position's chosen; account, side and leg 1 fixed.
  ASSERT_EQ(dialog->Accounts()->Items().size(), 2u);
  EXPECT_EQ(dialog->Accounts()->CurSel, 1);
  EXPECT_FALSE(dialog->Accounts()->GetEnabled());
  EXPECT_FALSE(dialog->Leg1()->GetEnabled());
  EXPECT_TRUE(dialog->Leg2()->GetEnabled());
  const auto calls = link_.TableCalls();
  std::vector<std::string> ops;
  for (const auto& c : calls) ops.push_back(c.op);
  ASSERT_EQ(ops, (std::vector<std::string>{"OpenTable", "QryTable", "SetTableConfig"}));
  // The 32 bytes are the leading 26, the name from byte 1, two single-byte values at 26 and 27,
  // and a four-byte interval at 28, which ends the record exactly.
  const std::string& open = calls[0].bytes;
  ASSERT_EQ(open.size(), 32u);
  EXPECT_EQ(std::uint8_t(open[0]), 26);
  EXPECT_EQ(std::string(open.c_str() + 1), dialog->TableName());
  EXPECT_EQ(open[26], 1);
  EXPECT_EQ(open[27], 1);
  // Copied out instead of cast, because a string's bytes need not be aligned for a 32-bit integer.
  std::int32_t interval = 0;
  std::memcpy(&interval, open.data() + 28, 4);
  EXPECT_EQ(interval, 100);
  EXPECT_EQ(std::uint8_t(calls[1].bytes[0]), 26);
  const std::string& config = calls[2].bytes;
  // A 21-byte table name is followed by one item of 105 bytes. The item opens with its four-byte
  // type at 21, so its text, the account, starts at 25.
  ASSERT_EQ(config.size(), 21u + 105u);
  EXPECT_EQ(std::string(config.c_str()), dialog->TableName());
  std::uint32_t itemType = 0;
  std::memcpy(&itemType, config.data() + 21, 4);
  EXPECT_EQ(itemType, 2u);
  EXPECT_EQ(std::string(config.c_str() + 25), "U2");
  Close(dialog);
}

// Two of the six keys survive. The U2 key belongs to another account, y2405 has 0 in the flag
// asked for, and the SHFE contract does not combine with a DCE leg. The last key has two flags in
// place of four and adds no second m2405.
TEST_F(ConstructCmbTest, LegTwoOffersTheAccountsCombinableContractsOfTheFirstAnswer) {
  auto dialog = Open(PositionRow("U1", "DCE|F|m|2401", 'S', 'T'));
  // Sell leg 1 of a spread: leg 2 is bought, asked by its speculation flag.
  PushFrame(*dialog,
            {Cell("U1", "DCE|F|m|2409", "1^0^0^0"), Cell("U1", "DCE|F|m|2405", "1^0^0^0"),
             Cell("U2", "DCE|F|y|2405", "1^1^1^1"), Cell("U1", "DCE|F|y|2405", "0^1^0^0"),
             Cell("U1", "SHFE|F|cu|2405", "1^1^1^1"), "0^U1^DCE|F|m|2405^1^1"},
            6);
  // The keys arrived with 2409 first; the list is sorted, and its first entry is chosen without
  // any action by the user.
  EXPECT_EQ(dialog->Leg2Codes(), (std::vector<std::string>{"DCE|F|m|2405", "DCE|F|m|2409"}));
  EXPECT_EQ(dialog->Leg2()->CurSel, 0);
  // A second answer for the same table changes nothing.
  PushFrame(*dialog, {Cell("U1", "DCE|F|y|2405", "1^1^1^1")}, 1);
  EXPECT_EQ(dialog->Leg2Codes().size(), 2u);
  // Buying leg 1 asks the sold flag: only y2405 has it.
  dialog->Sides()->SetCurSel(0);
  // After 1039 leg 2 is filled again from the rows already gathered, with no new answer in
  // between. Both m contracts carry 0 in their second flag and drop out, while y2405, left out
  // before, comes in.
  dialog->OnMessage(1039, 0, 0);
  EXPECT_EQ(dialog->Leg2Codes(), (std::vector<std::string>{"DCE|F|y|2405"}));
  Close(dialog);
}

// The server keeps no rows for the table's kind and pushes its keys (the
// 51-byte cells) once the table is open, 2,000 to a frame.
TEST_F(ConstructCmbTest, TheTablesPushedKeysAreItsRows) {
  auto dialog = Open(PositionRow("U1", "DCE|F|m|2401", 'S', 'T'));
  // OnTableChanged brings no total, unlike OnTableData, so a frame of fewer than 2,000 keys marks
  // the end. The lambda holds the dialog's pointer by reference and therefore also serves the
  // second dialog opened further down, under that dialog's own table name.
  auto push = [&](const std::vector<std::string>& cells) {
    korvane::TContainer rows;
    for (const std::string& c : cells) rows.Add(c.data());
    const std::string name = dialog->TableName();
    link_.PushTradeViews([&](korvane::ITradeViewsSpi* spi) { spi->OnTableChanged(name.c_str(), 0, &rows); });
    Pump();
  };
  push({Cell("U1", "DCE|F|m|2405", "1^0^0^0"), Cell("U2", "DCE|F|m|2409", "1^1^1^1")});
  EXPECT_EQ(dialog->Leg2Codes(), std::vector<std::string>{"DCE|F|m|2405"});
  // A later push (the keys again after a change) is not a second answer.
  push({Cell("U1", "DCE|F|m|2409", "1^1^1^1")});
  EXPECT_EQ(dialog->Leg2Codes(), std::vector<std::string>{"DCE|F|m|2405"});
  Close(dialog);
  // Keys over two frames: a full frame waits for the rest.
  dialog = Open(PositionRow("U1", "DCE|F|m|2401", 'S', 'T'));
  std::vector<std::string> cells;
  // 2,003 keys make one full frame and a rest of three. The codes run from 5000 to 7002, so
  // finding 7002 at the back proves that the second frame was added to the first and did not
  // replace it.
  for (int i = 0; i < 2003; ++i) {
    const std::string code = "DCE|F|m|" + std::to_string(5000 + i);
    link_.SetContractTexts(code, code, code);
    cells.push_back(Cell("U1", code, "1^1^1^1"));
  }
  push(std::vector<std::string>(cells.begin(), cells.begin() + 2000));
  EXPECT_TRUE(dialog->Leg2Codes().empty());
  push(std::vector<std::string>(cells.begin() + 2000, cells.end()));
  // An assertion that ends the test, because back() on an empty vector is undefined.
  ASSERT_FALSE(dialog->Leg2Codes().empty());
  EXPECT_EQ(dialog->Leg2Codes().back(), "DCE|F|m|7002");
  Close(dialog);
}

// A server that keeps pushing full frames never ends its answer by a short
// one: the dialog takes the rows it asked for as the whole answer and
// ignores every later push, so the keys it gathers stay bounded.
TEST_F(ConstructCmbTest, FullFramesWithoutEndMakeOneAnswerOfTheRowsAsked) {
  auto dialog = Open(PositionRow("U1", "DCE|F|m|2401", 'S', 'T'));
  // Keys of a contract without a name are gathered but never offered.
  std::vector<std::string> frame(TConstructCmb::kKeysPerFrame, Cell("U1", "DCE|F|m|9999", "1^1^1^1"));
  // Puts one chosen contract in the first key and leaves the nameless one in the others, so what
  // leg 2 shows tells which frames were taken. The size lets the same frame also be pushed short.
  auto push = [&](const std::string& first, std::size_t size) {
    frame[0] = Cell("U1", first, "1^1^1^1");
    korvane::TContainer rows;
    for (std::size_t i = 0; i < size; ++i) rows.Add(frame[i].data());
    const std::string name = dialog->TableName();
    link_.PushTradeViews([&](korvane::ITradeViewsSpi* spi) { spi->OnTableChanged(name.c_str(), 0, &rows); });
    Pump();
  };
  // The number of full frames that reach the rows asked for. The first is pushed before the loop,
  // which therefore starts at 1 and checks before each further frame that nothing is shown yet.
  const std::size_t framesAsked = std::size_t(TConstructCmb::kRowsAsked) / TConstructCmb::kKeysPerFrame;
  push("DCE|F|m|2405", frame.size());
  for (std::size_t i = 1; i < framesAsked; ++i) {
    EXPECT_TRUE(dialog->Leg2Codes().empty()) << "frame " << i;
    push("DCE|F|m|9999", frame.size());
  }
  EXPECT_EQ(dialog->Leg2Codes(), std::vector<std::string>{"DCE|F|m|2405"});
  // 2409 has a name and would combine with leg 1, so it would appear if any of these later frames
  // were still gathered. The short frame at the end must not complete a second answer either.
  for (int i = 0; i < 20; ++i) push("DCE|F|m|2409", frame.size());
  push("DCE|F|m|2409", 3);
  EXPECT_EQ(dialog->Leg2Codes(), std::vector<std::string>{"DCE|F|m|2405"});
  Close(dialog);
}

TEST_F(ConstructCmbTest, AnAnswerInFramesIsGatheredUpToItsCount) {
  auto dialog = Open(PositionRow("U1", "DCE|F|m|2401", 'S', 'T'));
  std::vector<std::string> cells;
  for (int i = 0; i < 120; ++i) {
    const std::string code = "DCE|F|m|" + std::to_string(3000 + i);
    link_.SetContractTexts(code, code, code);
    cells.push_back(Cell("U1", code, "1^1^1^1"));
  }
  // Frames of 50, 50 and 20 make up the 120. A short frame does not end this kind of answer; the
  // stated total does. Each frame is pushed with first at 0, so the gathering has to rest on the
  // rows received and not on that index.
  PushFrame(*dialog, std::vector<std::string>(cells.begin(), cells.begin() + 50), 120);
  EXPECT_TRUE(dialog->Leg2Codes().empty());  // nothing shown before the answer is whole
  PushFrame(*dialog, std::vector<std::string>(cells.begin() + 50, cells.begin() + 100), 120);
  PushFrame(*dialog, std::vector<std::string>(cells.begin() + 100, cells.end()), 120);
  ASSERT_EQ(dialog->Leg2Codes().size(), 120u);
  EXPECT_EQ(dialog->Leg2Codes().back(), "DCE|F|m|3119");
  Close(dialog);
}

TEST_F(ConstructCmbTest, ConfirmSendsTheCombinationOrderAndHandsItsIdToTheOrderPanel) {
  RecordingSink panel;
  std::uint32_t seenId = 0;
  // The id comes as a pointer in l, so it is read while the message is being handled. The hook
  // looks at the newest recorded message, which means the sink must record before it calls the
  // hook.
  panel.onMessage = [&](int msg) {
    if (msg == clicktrader::kMsgOrderForPlugin) seenId = *reinterpret_cast<const std::uint32_t*>(panel.got.back().l);
  };
  clicktrader::GetMouseLogic().RegisterClient(clicktrader::kClientOrderWindow, &panel);
  struct Case {
    char hedge;            // the position's
    int hedgeEntry, action;
    char leg1Hedge, leg2Hedge, orderType;
    int firstHedgeText;
  };
  // The first action sends order type 'C' and the second 'E'. Leg 1 keeps the position's own hedge
  // flag, while the chosen entry sets leg 2's: for a 'T' position entry 0 gives 'T' and entry 1
  // gives 'B'. A 'B' position starts its list at another text, 168, and its entry 0 gives leg 2
  // 'T'.
  const Case cases[] = {
      {'T', 0, 0, 'T', 'T', 'C', 166},
      {'T', 1, 1, 'T', 'B', 'E', 166},
      {'B', 0, 0, 'B', 'T', 'C', 168},  // a hedge position's leg 1 is not speculation
  };
  for (const Case& c : cases) {
    link_.ClearTableCalls();
    auto dialog = Open(PositionRow("U1", "DCE|F|m|2401", 'B', c.hedge));
    EXPECT_EQ(dialog->Hedges()->Items()[0].text, L"#" + std::to_wstring(501 + c.firstHedgeText));
    PushFrame(*dialog, {Cell("U1", "DCE|F|m|2405", "1^1^1^1")}, 1);
    dialog->Hedges()->SetCurSel(c.hedgeEntry);
    dialog->Actions()->SetCurSel(c.action);
    dialog->OnMessage(1039, 0, 0);
    dialog->Quantity()->SetText(L"3");
    // Sent orders pile up over the cases, so each case checks that exactly one was added.
    const std::size_t before = link_.SentOrders().size();
    dialog->OnButton(dialog->Confirm(), 0, 0, 0);
    EXPECT_TRUE(dialog->Ended());
    const auto sent = link_.SentOrders();
    ASSERT_EQ(sent.size(), before + 1);
    const std::string& b = sent.back().bytes;
    // The length is asserted before the copy and the reads by index, which go as far as byte 280.
    ASSERT_EQ(b.size(), 437u);
    korvane::TOrderInsertExReq r;
    std::memcpy(&r, b.data(), sizeof r);
    EXPECT_STREQ(r.Insert.UserNo, "U1");
    EXPECT_STREQ(r.Insert.Sign, "S1");
    EXPECT_STREQ(r.Insert.ContractNo, "DCE|S|m|2401|2405");
    // These fields are read by offset and not by member name, so the test holds the record's
    // layout fixed as well as its values.
    EXPECT_EQ(b[143], 'm');
    EXPECT_EQ(b[144], c.orderType);
    EXPECT_EQ(b[145], '0');
    EXPECT_EQ(b[167], 'B');
    EXPECT_EQ(b[168], 'O');
    EXPECT_EQ(b[169], c.leg1Hedge) << c.hedge;
    EXPECT_EQ(r.Insert.OrderQty, 3);
    EXPECT_EQ(b[182], 'N');
    EXPECT_EQ(b[195], c.leg2Hedge);
    EXPECT_EQ(b.substr(225, 3), "NNN");
    EXPECT_EQ(b[279], 'D');
    EXPECT_EQ(b[280], 'N');
    EXPECT_EQ(r.OrderFlags, 0u);
    EXPECT_EQ(r.SendFlags, 0x10u);
    EXPECT_EQ(r.Value429, 0u);
    // The panel gets the request id under which the order was sent; with it the panel can tie a
    // later answer to this order.
    const auto got = panel.Of(clicktrader::kMsgOrderForPlugin);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().w, 0x10);
    EXPECT_EQ(seenId, sent.back().requestId);
    Close(dialog);
  }
  // The sink lives on this function's stack, so it has to leave the program-wide MouseLogic before
  // the function returns.
  clicktrader::GetMouseLogic().UnregisterClient(clicktrader::kClientOrderWindow, &panel);
}

// Each refusal shows a text of its own and leaves the dialog open: 694 without a leg 2, 603 for a
// quantity of 0, and 953 when the write fails.
TEST_F(ConstructCmbTest, ConfirmShowsWhyNothingWasSent) {
  RecordingSink panel;
  clicktrader::GetMouseLogic().RegisterClient(clicktrader::kClientOrderWindow, &panel);
  auto dialog = Open(PositionRow("U1", "DCE|F|m|2401", 'B', 'T'));
  dialog->OnButton(dialog->Confirm(), 0, 0, 0);  // no leg 2 yet
  EXPECT_EQ(dialog->Status(), L"#" + std::to_wstring(501 + 193));
  PushFrame(*dialog, {Cell("U1", "DCE|F|m|2405", "1^1^1^1")}, 1);
  dialog->Quantity()->SetText(L"0");
  dialog->OnButton(dialog->Confirm(), 0, 0, 0);
  EXPECT_EQ(dialog->Status(), L"#" + std::to_wstring(501 + 102));
  // A write that fails leaves nothing for the reply box.
  dialog->Quantity()->SetText(L"1");
  // Makes the next order write fail. The panel must then hear nothing, since no reply will come
  // for an order that was not sent.
  link_.FailOrderWrites(1);
  dialog->OnButton(dialog->Confirm(), 0, 0, 0);
  EXPECT_EQ(dialog->Status(), L"#" + std::to_wstring(501 + 452));
  EXPECT_FALSE(dialog->Ended());
  EXPECT_TRUE(panel.Of(clicktrader::kMsgOrderForPlugin).empty());
  EXPECT_TRUE(link_.SentOrders().empty());
  dialog->OnButton(dialog->Cancel(), 0, 0, 0);
  EXPECT_TRUE(dialog->Ended());
  EXPECT_TRUE(link_.SentOrders().empty());
  Close(dialog);
  clicktrader::GetMouseLogic().UnregisterClient(clicktrader::kClientOrderWindow, &panel);
}

TEST_F(ConstructCmbTest, LegsThatDoNotCombineAreNeverOfferedAndACombinationShowsItsOwnLegs) {
  // Calls of one month, leg 1's strike above leg 2's.
  link_.SetContractTexts("DCE|O|m|2401C3100", "c3100", "c3100");
  link_.SetContractTexts("DCE|O|m|2401C3000", "c3000", "c3000");
  auto dialog = Open(PositionRow("U1", "DCE|O|m|2401C3100", 'B', 'T'));
  // All four flags are 1, so the strikes alone keep the contract out: BuildCode gives an empty
  // code for call 3100 followed by call 3000. Confirm then answers as it does when there is no
  // answer at all.
  PushFrame(*dialog, {Cell("U1", "DCE|O|m|2401C3000", "1^1^1^1")}, 1);
  EXPECT_TRUE(dialog->Leg2Codes().empty());  // never offered
  dialog->OnButton(dialog->Confirm(), 0, 0, 0);
  EXPECT_EQ(dialog->Status(), L"#" + std::to_wstring(501 + 193));
  Close(dialog);
  // A combination position shows its own two legs and splits by default.
  link_.SetContractTexts("DCE|F|m|2405", "m2405", "m2405");
  // The legs come from the position's own code: DCE|S|m|2401|2405 is taken apart into the futures
  // m2401 and m2405. No keys are needed, so an answer with a total of 0 is enough.
  auto combo = Open(PositionRow("U1", "DCE|S|m|2401|2405", 'B', 'T'));
  PushFrame(*combo, {}, 0);  // an empty answer is whole at once
  EXPECT_EQ(combo->Leg1Codes(), (std::vector<std::string>{"DCE|F|m|2401"}));
  EXPECT_EQ(combo->Leg2Codes(), (std::vector<std::string>{"DCE|F|m|2405"}));
  EXPECT_FALSE(combo->Leg2()->GetEnabled());
  // Entry 1 is the action that sends order type 'E' in the confirm test.
  EXPECT_EQ(combo->Actions()->CurSel, 1);
  Close(combo);
}

TEST_F(ConstructCmbTest, TheDialogLaysOutItsRowsAndShowsItsStatus) {
  // The numbers count from 501, so 165 is stored as 666, the text that is passed to Create as the
  // title.
  const std::pair<int, const wchar_t*> texts[] = {
      {165, L"Build a combination"}, {166, L"Spec - spec"}, {170, L"Combine"}, {172, L"OK"}, {173, L"Cancel"},
      {177, L"Acct"},  {178, L"Leg 1"},  {179, L"Leg 2"},  {180, L"Side"},  {181, L"Hedge"},
      {182, L"Mode"},   {183, L"Qty"},    {102, L"The quantity must not be 0"}};
  for (const auto& [n, text] : texts) lang_.texts[501 + n] = text;
  // The two side names are counted from another base, 25.
  lang_.texts[25 + 7] = L"Buy";
  lang_.texts[25 + 8] = L"Sell";
  // The row is destroyed at the end of this statement, before Create runs, so the dialog can use
  // only what its constructor took from it.
  auto dialog = std::make_unique<TConstructCmb>(PositionRow("U1", "DCE|F|m|2401", 'B', 'T').data());
  ASSERT_TRUE(dialog->Create(mainForm_, lang_.texts[666].c_str(), 213, 330));
  PushFrame(*dialog, {Cell("U1", "DCE|F|m|2405", "1^1^1^1")}, 1);
  // A quantity of 0 makes Confirm refuse, which puts a long text into the status line for the
  // picture.
  dialog->Quantity()->SetText(L"0");
  dialog->OnButton(dialog->Confirm(), 0, 0, 0);
  dialog->Show(true);
  Pump();
  // Rows 35 apart from y 40, each 193 wide; the buttons below the last row.
  float lastBottom = 0;
  // Looks at the first and the last row; after the loop lastBottom belongs to the quantity row.
  for (VLCtrl* ctrl : {dialog->Accounts()->GetParentCtrl(), dialog->Quantity()->GetParentCtrl()}) {
    float x = 0, y = 0, w = 0, h = 0;
    ctrl->GetPos(x, y);
    ctrl->GetSize(w, h);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(w, 193);
    lastBottom = y + h;
  }
  // Seven rows: the last starts at 40 + 6 * 35 = 250 and is 25 high.
  EXPECT_EQ(lastBottom, 275);
  float bx = 0, by = 0;
  dialog->Confirm()->GetPos(bx, by);
  EXPECT_GT(by, lastBottom);
  // A button 25 high has to end by 313 in a window 330 high, so its top lies above 275 and at most
  // at 288.
  EXPECT_LE(by + 25, 330 - 17);  // above the status line
  vorntest::BackBuffer(dialog->Popup())->SavePng(vorntest::InstallDir() + "/combination-builder.png");
  Close(dialog);
}

}  // namespace
}  // namespace clicktest
