// The message manager over ClientLink's shared fake calling OnCommonUI from
// its own thread, a shown main form of a shell double, LangPack's real
// tables; the pop-ups' timers are driven by calling their timer step.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "CodeEditFixture.h"
#include "MessageManager.h"
#include "Palette.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkRefData.h"

namespace {

using autoorder::MessageEntry;
using autoorder::MessageManagerBarCtrl;
using autoorder::MessageManagerWin;
using autoorder::MessagePopTipWin;

korvane::TCommonNotice Notice(std::uint32_t kind, const char* time, int level, const std::string& gbk) {
  korvane::TCommonNotice n{};
  n.Kind = kind;
  std::strncpy(n.Time, time, sizeof n.Time - 1);
  n.Value = level;
  n.TextLength = std::uint32_t(gbk.size());
  std::strncpy(n.Text, gbk.c_str(), sizeof n.Text - 1);
  return n;
}

class AutoOrderMessages : public autoorder_code_edit_test::CodeEditForm {
 protected:
  void SetUp() override {
    CodeEditForm::SetUp();
    form->SetPos(100, 50);
    form->SetSize(1200, 700);
    form->Show();
    autoorder::BuildPalette();
    bar = new MessageManagerBarCtrl();
    win = bar->Window();
    for (int i = 0; i < 3; ++i) pop[i] = bar->Pop(i);
    vorntest::RunUntilIdle();
  }
  void TearDown() override {
    delete bar;
    bar = nullptr;
    vorntest::RunUntilIdle();
    CodeEditForm::TearDown();
  }
  void Send(std::uint32_t kind, const char* time, int level = 0, const std::string& text = "note") {
    const korvane::TCommonNotice n = Notice(kind, time, level, text);
    link.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnCommonUI(reinterpret_cast<std::uint64_t>(&n)); });
    vorntest::RunUntilIdle();
  }
  std::wstring TimeOf(std::size_t i) { return win->Display()->TimelineEntry(i).time; }
  int PopY(int i) {
    int x = 0, y = 0;
    pop[i]->GetPos(x, y);
    return y;
  }
  void Expire(MessagePopTipWin* p) {
    for (int i = 0; i < 5; ++i) p->Tick();
  }

  MessageManagerBarCtrl* bar = nullptr;
  MessageManagerWin* win = nullptr;
  MessagePopTipWin* pop[3] = {};
};

TEST_F(AutoOrderMessages, ADaysFirstNoticeShowsItsDateAndTheNextOnlyItsTime) {
  Send(0x100, "2024-05-06 09:30:01");
  Send(0x1000, "2024-05-06 09:31:00");
  Send(0x10000, "2024-05-07 08:00:00");
  ASSERT_EQ(win->Display()->TimelineSize(), 3u);
  EXPECT_EQ(TimeOf(0), L"09:30:01 2024-05-06");
  EXPECT_EQ(TimeOf(1), L"09:31:00");
  EXPECT_EQ(TimeOf(2), L"08:00:00 2024-05-07");
}

TEST_F(AutoOrderMessages, WhichKindsEnterTheTimelineAndWhichPopUp) {
  const struct {
    std::uint32_t kind;
    bool listed;
  } rows[] = {{0x1, false}, {0x10, false}, {0x100, true}, {0x1000, true}, {0x10000, true}, {0x7, false}};
  std::size_t listed = 0;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind);
    Send(r.kind, "2024-05-06 09:30:01", 0, "\xd6\xd0\xce\xc4");  // GBK 中文
    listed += r.listed ? 1 : 0;
    EXPECT_EQ(win->Display()->TimelineSize(), listed);
    // Each pops up: the newest pop-up shows it.
    bool shown = false;
    for (MessagePopTipWin* p : pop) shown = shown || (p->IsShow() != 0 && p->Shown().kind == std::int32_t(r.kind));
    EXPECT_TRUE(shown);
    for (MessagePopTipWin* p : pop) Expire(p);
  }
  EXPECT_EQ(std::wstring(win->Display()->TimelineEntry(0).text), L"\u4e2d\u6587");
  EXPECT_EQ(win->OpenPops(), 0);
  EXPECT_EQ(win->QueueSize(), 0u);
}

TEST_F(AutoOrderMessages, AnImportantNoticeOpensTheHiddenWindowAtTheBottomRight) {
  Send(0x100, "2024-05-06 09:30:01", 0);
  EXPECT_EQ(win->IsShow(), 0) << "level 0 leaves it hidden";
  Send(0x100, "2024-05-06 09:30:02", 2);
  ASSERT_NE(win->IsShow(), 0);
  int x = 0, y = 0;
  win->GetPos(x, y);
  EXPECT_EQ(x, 100 + 1200 - 450 - 2);
  EXPECT_EQ(y, 50 + 700 - 245 - 21);
  // The button toggles it.
  win->Toggle();
  EXPECT_EQ(win->IsShow(), 0);
}

TEST_F(AutoOrderMessages, FourNoticesCascadeAndTheFourthReusesTheFirstPopUp) {
  const int base = 50 + 700 - 266 + 265;  // the message window hidden
  Send(0x1, "2024-05-06 09:30:01");
  EXPECT_EQ(pop[0]->Place(), 1);
  Send(0x1, "2024-05-06 09:30:02");
  EXPECT_EQ(pop[0]->Place(), 2);
  EXPECT_EQ(pop[1]->Place(), 1);
  Send(0x1, "2024-05-06 09:30:03");
  EXPECT_EQ(pop[0]->Place(), 3);
  EXPECT_EQ(pop[1]->Place(), 2);
  EXPECT_EQ(pop[2]->Place(), 1);
  Send(0x10, "2024-05-06 09:30:04");
  EXPECT_EQ(pop[0]->Place(), 1);
  EXPECT_EQ(pop[1]->Place(), 3);
  EXPECT_EQ(pop[2]->Place(), 2);
  EXPECT_EQ(pop[0]->Shown().kind, 0x10) << "A shows the newest";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(PopY(i), base - 100 * pop[i]->Place()) << i;
  int x = 0, y = 0;
  pop[0]->GetPos(x, y);
  EXPECT_EQ(x, 100 + 1200 - 363);
}

TEST_F(AutoOrderMessages, WithTheFirstShownAndTheSecondClosedTheThirdStillShows) {
  Send(0x1, "2024-05-06 09:30:01");
  Send(0x1, "2024-05-06 09:30:02");
  pop[1]->Press(345, 10);  // the close spot
  EXPECT_EQ(pop[1]->IsShow(), 0);
  EXPECT_TRUE(pop[1]->TimerOn()) << "its timer still reports the close";
  Send(0x10, "2024-05-06 09:30:03");
  EXPECT_NE(pop[2]->IsShow(), 0);
  EXPECT_EQ(pop[2]->Place(), 1);
  EXPECT_EQ(pop[2]->Shown().kind, 0x10);
  Expire(pop[1]);
  EXPECT_EQ(win->OpenPops(), 2);
  EXPECT_FALSE(pop[1]->TimerOn());
}

TEST_F(AutoOrderMessages, AnExpiredPopUpWaitsWhileTheMainFormIsMinimised) {
  Send(0x1, "2024-05-06 09:30:01");
  ASSERT_NE(pop[0]->IsShow(), 0);
  form->ShowMin();
  vorntest::RunUntilIdle();
  if (form->IsMin() == 0) GTEST_SKIP() << "the window system here does not minimise";
  Expire(pop[0]);
  pop[0]->Tick();
  EXPECT_TRUE(pop[0]->TimerOn()) << "it waits (hidden with its minimised owner)";
  EXPECT_EQ(win->OpenPops(), 1);
  form->ShowRestore();
  vorntest::RunUntilIdle();
  pop[0]->Tick();
  EXPECT_EQ(pop[0]->IsShow(), 0);
  EXPECT_EQ(win->OpenPops(), 0);
}

TEST_F(AutoOrderMessages, NoticesWhileTheMainFormIsHiddenNeverPopUp) {
  form->Hide();
  Send(0x100, "2024-05-06 09:30:01", 2);
  for (MessagePopTipWin* p : pop) EXPECT_EQ(p->IsShow(), 0);
  EXPECT_EQ(win->IsShow(), 0);
  EXPECT_EQ(win->OpenPops(), 0);
  EXPECT_EQ(win->QueueSize(), 0u);
  EXPECT_EQ(win->Display()->TimelineSize(), 1u);
}

TEST_F(AutoOrderMessages, TheWheelAndTheArrowsStopAtTheFirstAndTheLastEntry) {
  win->ShowAtBottomRight();
  vorntest::RunUntilIdle();
  autoorder::MeassageDisplayCtrl* d = win->Display();
  Send(0x100, "2024-05-06 09:30:01");
  win->Redraw();
  EXPECT_FALSE(d->ThumbShown()) << "a short timeline draws no thumb";
  d->Wheel(-120);
  EXPECT_EQ(d->ContentY(), 0);
  for (int i = 0; i < 20; ++i) Send(0x100, "2024-05-06 09:30:02", 0, "a longer notice that wraps over two lines of the timeline text");
  win->Redraw();
  ASSERT_TRUE(d->ThumbShown());
  float w = 0, h = 0;
  d->GetSize(w, h);
  const float lowest = h - d->ContentHeight();
  d->Wheel(120);
  EXPECT_EQ(d->ContentY(), 0) << "the newest is the top";
  for (int i = 0; i < 100; ++i) d->Wheel(-120);
  EXPECT_EQ(d->ContentY(), lowest);
  d->Key(0x28);
  EXPECT_EQ(d->ContentY(), lowest);
  d->Key(0x26);
  EXPECT_EQ(d->ContentY(), std::min(0.f, lowest + autoorder::MeassageDisplayCtrl::kStep));
  for (int i = 0; i < 100; ++i) d->Key(0x26);
  EXPECT_EQ(d->ContentY(), 0);
}

TEST_F(AutoOrderMessages, TheTimelineKeepsItsNewestTwoThousand) {
  autoorder::MeassageDisplayCtrl* d = win->Display();
  for (int i = 0; i <= 2000; ++i) {
    korvane::TCommonNotice n = Notice(0x1000, "2024-05-06 09:30:01", 0, std::to_string(i));
    d->OnCommonUI(reinterpret_cast<std::uint64_t>(&n));
  }
  vorntest::RunUntilIdle();
  ASSERT_EQ(d->TimelineSize(), 2000u);
  EXPECT_EQ(std::wstring(d->TimelineEntry(0).text), L"1");
  EXPECT_EQ(std::wstring(d->TimelineEntry(1999).text), L"2000");
  EXPECT_LE(win->QueueSize(), autoorder::kPopQueueLimit);
}

TEST_F(AutoOrderMessages, NoticesFromTwoThreadsWhileTheUiThreadDraws) {
  win->ShowAtBottomRight();
  std::atomic<int> done{0};
  auto send = [&](int base) {
    for (int i = 0; i < 100; ++i) {
      korvane::TCommonNotice n = Notice(0x100, "2024-05-06 09:30:01", i % 2 ? 2 : 0, std::to_string(base + i));
      win->Display()->OnCommonUI(reinterpret_cast<std::uint64_t>(&n));
    }
    ++done;
  };
  std::thread one(send, 0), two(send, 1000);
  while (done < 2) {
    win->Redraw();
    vorntest::RunUntilIdle();
  }
  one.join();
  two.join();
  vorntest::RunUntilIdle();
  EXPECT_EQ(win->Display()->TimelineSize(), 200u);
}

// The window and a pop-up as the trader sees them: every text whole.
TEST_F(AutoOrderMessages, TheWindowAndAPopUpDrawnShowEveryTextWhole) {
  win->ShowAtBottomRight();
  Send(0x100, "2024-05-06 09:30:01", 0, "\xd7\xd4\xd1\xa1\xcd\xac\xb2\xbd\xb3\xc9\xb9\xa6");  // 自选同步成功
  Send(0x1000, "2024-05-06 09:31:00", 0, "SHFE cu main contract: 2309 -> 2310");
  win->Redraw();
  pop[0]->Redraw();
  Shot(win, "window");
  Shot(pop[0], "pop");
  for (VLForm* f : {static_cast<VLForm*>(win), static_cast<VLForm*>(pop[0])}) {
    const auto cut = vorntest::CutTextsOfFullDraw(f);
    EXPECT_TRUE(cut.empty()) << vorntest::DescribeCutTexts(cut);
  }
}

}  // namespace
