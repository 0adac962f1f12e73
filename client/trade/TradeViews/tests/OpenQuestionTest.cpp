// Actions that ask first (a yes/no box) while ClientLink's reader keeps
// delivering pages: the modal loop of the box runs the pages in, and they
// reorder and refill the rows under it. The cancel, the order actions and
// the position close act on the order or position chosen before the box,
// found again after it, or on nothing once it left the list; the cancel-all
// names its own table. Rows come through the data view as the reader hands
// them over (its two page buffers take turns).
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DataView.h"
#include "GridCtrl.h"
#include "HoldInfo.h"
#include "OrderInfo.h"
#include "TestForms.h"
#include "TradeViewsFixture.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeRequestRecords.h"
#include "korvane/TradeViewsApi.h"

namespace tvtest {
namespace openquestion {

using tradeviews::GetDataView;
using tradeviews::TDataInfo;

constexpr const char* kCopper = "SHFE|F|CU|2309";
constexpr const char* kMeal = "DCE|F|M|2309";
constexpr const char* kRebar = "SHFE|F|RB|2310";
constexpr const char* kAlum = "SHFE|F|AL|2309";

std::string OrderRow(std::int32_t id, char state = '4') {
  korvane::TOrderData o{};
  std::strcpy(o.Insert.UserNo, "10001");
  std::strcpy(o.Insert.Sign, "SIM");
  std::strcpy(o.Insert.ContractNo, kCopper);
  o.Insert.OrderType = '2';
  o.Insert.Direct = 'B';
  o.Insert.Offset = 'O';
  o.Insert.Hedge = 'T';
  o.Insert.OrderQty = 1;
  o.OrderState = state;
  o.OrderId = id;
  return std::string(reinterpret_cast<const char*>(&o), sizeof o);
}

std::vector<std::string> Orders(const std::vector<std::int32_t>& ids) {
  std::vector<std::string> rows;
  for (std::int32_t id : ids) rows.push_back(OrderRow(id));
  return rows;
}

struct Pos {
  const char* contract;
  char direct;
  std::int32_t qty;
};

// A positions page: the positions, then the total row.
std::vector<std::string> Positions(const std::vector<Pos>& list) {
  std::vector<std::string> rows;
  auto add = [&](const Pos& s) {
    korvane::TPositionData p{};
    std::strcpy(p.UserNo, "10001");
    std::strcpy(p.Sign, "S1");
    std::strcpy(p.ContractNo, s.contract);
    p.Direct = s.direct;
    p.Hedge = 'T';
    p.PositionQty = s.qty;
    p.PositionNumber2 = s.qty;
    rows.emplace_back(reinterpret_cast<const char*>(&p), sizeof p);
  };
  for (const Pos& s : list) add(s);
  add({"", 'B', 0});
  return rows;
}

class OpenQuestionTest : public TradeViewsTest {
 protected:
  void SetUp() override {
    TradeViewsTest::SetUp();
    Start();
  }
  void TearDown() override {
    panels_.WhileBoxShown(nullptr);
    if (view_ != nullptr) {
      GetDataView().RemoveView(view_);
      mainForm_->DelInline(view_);
    }
    TradeViewsTest::TearDown();
  }
  // The view on the shown main window, registered with the data view.
  template <class View>
  View& Show(std::unique_ptr<View> view) {
    View& v = *view;
    owned_ = std::move(view);
    view_ = &v;
    mainForm_->AddInline(view_);
    view_->SetPos(0, 0);
    view_->SetSize(1000, 400);
    GetDataView().AddView(view_);
    mainForm_->Show();
    Pump();
    return v;
  }
  // A page as ClientLink's reader delivers it after the view asked, run in
  // by the UI loop (inside a box: by its modal loop).
  void Page(const std::vector<std::string>& rows) {
    struct Wait {
      int before;
      static bool Taken(void* w) {
        return GetDataView().HandledCount(tradeviews::kMsgPageArrived) > static_cast<Wait*>(w)->before;
      }
    } wait{GetDataView().HandledCount(tradeviews::kMsgPageArrived)};
    GetDataView().RequestTable(view_->TableName(), false);
    Deliver(view_->TableName(), 0, rows, std::int32_t(rows.size()));
    ASSERT_TRUE(vorntest::RunUntil(&Wait::Taken, &wait, 5000));
  }
  void SetConfig(std::initializer_list<int> bytes) {
    std::uint8_t block[92] = {};
    for (int b : bytes) block[b] = 1;
    link_.SetConfigBlock(0, block, sizeof block);
  }
  // The middle of a data row's first shown cell on the main window.
  void RowPoint(int row, int& x, int& y) {
    tradeviews::TGridCtrl* grid = view_->Grid();
    D2D_RECT_F cell{};
    for (int c = 0; c < grid->ColCount && !(cell.right > cell.left + 4); ++c)
      cell = grid->GetCellRect(tradeviews::TCellKey{row, c});
    float gx = 0, gy = 0;
    grid->GetFormPos(gx, gy);
    x = int(gx + (cell.left + cell.right) / 2);
    y = int(gy + (cell.top + cell.bottom) / 2);
  }
  void ClickRow(int row) {
    int x = 0, y = 0;
    RowPoint(row, x, y);
    vorntest::MouseDown(mainForm_, x, y, 1, 1);
    vorntest::MouseUp(mainForm_, x, y);
    Pump();
  }
  // A click, then the second press (the double click's notice) run on its
  // own, as the box it opens takes the release.
  void DoubleClickRow(int row) {
    ClickRow(row);
    int x = 0, y = 0;
    RowPoint(row, x, y);
    vorntest::MouseDown(mainForm_, x, y, 1, 2);
    Pump();
    vorntest::MouseUp(mainForm_, x, y);
    Pump();
  }
  // While the next box is open (it answers yes), these pages come in.
  void PagesWhileAsked(std::vector<std::vector<std::string>> pages) {
    panels_.ScriptBoxAnswer(0);
    panels_.WhileBoxShown([this, pages = std::move(pages)] {
      for (const auto& rows : pages) Page(rows);
    });
  }
  std::vector<std::string> Sent(const std::string& op) const {
    std::vector<std::string> out;
    for (const auto& call : link_.TableCalls())
      if (call.op == op) out.push_back(call.bytes);
    return out;
  }

  std::unique_ptr<TDataInfo> owned_;
  TDataInfo* view_ = nullptr;
};

// Order 501 is chosen; while the question is open two pages come in, the
// second refilling the buffer the first page's rows were in with 504 where
// 501 stood. Each way of asking cancels (or acts on) 501, now on row 3; once
// 501 has left the list nothing is sent.
TEST_F(OpenQuestionTest, TheOrdersListActsOnTheOrderChosenBeforeTheBox) {
  SetConfig({82});
  auto& view = Show(std::make_unique<tradeviews::TOrderInfo>(9, 0, false));
  struct Case {
    const char* what;
    std::function<void()> ask;
    const char* op;
    std::size_t idAt;  // where the request holds the order id
  };
  const Case cases[] = {
      {"a double click", [&] { DoubleClickRow(1); }, "DeleteConditionOrders", 25},
      {"the menu's cancel", [&] { ClickRow(1), view.RunCommand(0); }, "DeleteConditionOrders", 25},
      {"the cancel message", [&] { ClickRow(1), view.OnMessage(korvane::kViewMsgCancelSide, 0, 0); },
       "DeleteConditionOrders", 25},
      {"an order action", [&] { ClickRow(1), view.OnMessage(1228, 0, 0); }, "Req6120", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool gone : {false, true}) {
      SCOPED_TRACE(gone ? "the order left the list" : "the order moved");
      Page(Orders({501, 502, 503}));
      link_.ClearTableCalls();
      PagesWhileAsked(gone ? std::vector<std::vector<std::string>>{Orders({504, 502, 503}), Orders({504, 503, 502})}
                           : std::vector<std::vector<std::string>>{Orders({504, 502, 501}), Orders({504, 503, 501})});
      const std::size_t boxes = panels_.BoxTexts().size();
      c.ask();
      panels_.WhileBoxShown(nullptr);
      EXPECT_EQ(panels_.BoxTexts().size(), boxes + 1);
      const std::vector<std::string> sent = Sent(c.op);
      if (gone) {
        EXPECT_TRUE(sent.empty());
        continue;
      }
      ASSERT_EQ(sent.size(), 1u);
      std::int32_t id = 0;
      std::memcpy(&id, sent[0].data() + c.idAt, 4);
      EXPECT_EQ(id, 501);
    }
  }
}

// An order that was filled while the box was open is not cancelled.
TEST_F(OpenQuestionTest, AnOrderFilledWhileAskedIsNotCancelled) {
  SetConfig({82});
  Show(std::make_unique<tradeviews::TOrderInfo>(9, 0, false));
  Page(Orders({501, 502}));
  link_.ClearTableCalls();
  PagesWhileAsked({{OrderRow(502), OrderRow(501, '6')}});
  DoubleClickRow(1);
  EXPECT_TRUE(Sent("DeleteConditionOrders").empty());
}

// The cancel-all asks first and then names the list's own table, however
// the pages that came in meanwhile ordered the rows.
TEST_F(OpenQuestionTest, TheCancelAllNamesItsTableAfterTheBox) {
  SetConfig({82});
  auto& view = Show(std::make_unique<tradeviews::TOrderInfo>(9, 0, false));
  Page(Orders({501, 502, 503}));
  ClickRow(1);
  link_.ClearTableCalls();
  PagesWhileAsked({Orders({504, 503, 502, 501}), Orders({502, 504})});
  view.RunCommand(1);
  const std::vector<std::string> sent = Sent("SendTable4200");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_STREQ(sent[0].c_str(), view.TableName());
  EXPECT_EQ(sent[0][21], 0);
  EXPECT_TRUE(Sent("DeleteConditionOrders").empty());
  EXPECT_TRUE(Sent("Req6120").empty());
}

// The positions list: the copper long is chosen and closed after the box,
// by a double click (bytes 63 and 64) and by the menu's close (byte 87),
// while pages reorder the list and refill the buffer its row was in with
// the rebar long; the close is for the copper long's quantity as the last
// page shows it, and nothing once it is gone.
TEST_F(OpenQuestionTest, ThePositionsListClosesThePositionChosenBeforeTheBox) {
  auto& view = Show(std::make_unique<tradeviews::THoldInfo>(tradeviews::THoldInfo::kPositions, 0));
  struct Case {
    const char* what;
    std::initializer_list<int> config;
    std::function<void()> ask;
  };
  const Case cases[] = {
      {"a double click", {63, 64}, [&] { DoubleClickRow(1); }},
      {"the menu's close", {87}, [&] { ClickRow(1), view.RunCommand(8); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetConfig(c.config);
    for (const bool gone : {false, true}) {
      SCOPED_TRACE(gone ? "the position left the list" : "the position moved");
      Page(Positions({{kCopper, 'B', 4}, {kMeal, 'S', 2}, {kAlum, 'B', 1}}));
      const std::size_t before = link_.SentOrders().size();
      const std::vector<Pos> last = gone ? std::vector<Pos>{{kRebar, 'B', 3}, {kMeal, 'S', 2}, {kAlum, 'B', 1}}
                                         : std::vector<Pos>{{kRebar, 'B', 3}, {kMeal, 'S', 2}, {kCopper, 'B', 2}};
      PagesWhileAsked({Positions({{kMeal, 'S', 2}, {kCopper, 'B', 4}, {kAlum, 'B', 1}}), Positions(last)});
      const std::size_t boxes = panels_.BoxTexts().size();
      c.ask();
      panels_.WhileBoxShown(nullptr);
      EXPECT_EQ(panels_.BoxTexts().size(), boxes + 1);
      const auto sent = link_.SentOrders();
      if (gone) {
        EXPECT_EQ(sent.size(), before);
        continue;
      }
      ASSERT_EQ(sent.size(), before + 1);
      korvane::TOrderInsertExReq r;
      std::memcpy(&r, sent.back().bytes.data(), sizeof r);
      EXPECT_EQ(std::string(r.Insert.ContractNo) + " " + r.Insert.Direct + " " + std::to_string(r.Insert.OrderQty),
                std::string(kCopper) + " S 2");
    }
  }
}

}  // namespace openquestion
}  // namespace tvtest
