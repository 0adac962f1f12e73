// The account form's pickers: the server list's latency probes against
// real sockets on 127.0.0.1 (a listener, a closed port, a listener whose
// backlog is full), its groups, rows and address tip; the company picker's
// tabs, rows and clicks; the pickers and the time view hiding when another
// window is activated.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "Catalogue.h"
#include "DateTime.h"
#include "Globals.h"
#include "GridList.h"
#include "LoginDeskFixture.h"
#include "LoginWindow.h"
#include "Panels.h"
#include "Pickers.h"
#include "TestForms.h"
#include "platform/window/Window.h"

namespace logintest {
namespace {

using Clock = std::chrono::steady_clock;

// A TCP socket on 127.0.0.1; listening with `backlog` unless -1.
struct Socket {
  int fd = -1;
  int port = 0;
  explicit Socket(int backlog) {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = ntohs(a.sin_port);
    if (backlog >= 0) listen(fd, backlog);
  }
  ~Socket() {
    if (fd >= 0) close(fd);
  }
};

// A listener that accepts nothing and whose queue is full: new connects
// hang until they time out.
struct FullListener : Socket {
  std::vector<int> fillers;
  FullListener() : Socket(0) {
    for (int i = 0; i < 8; ++i) {
      const int f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<std::uint16_t>(port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      connect(f, reinterpret_cast<sockaddr*>(&a), sizeof a);
      fillers.push_back(f);
    }
  }
  ~FullListener() {
    for (int f : fillers) close(f);
  }
};

TEST(LatencyProbeTest, AListenerAnswersUnderHalfASecondAClosedPortAtOnceAFullOneAfterIt) {
  Socket listener(16);
  Socket closedPort(-1);  // bound, not listening: the connect is refused
  FullListener full;
  struct Case {
    const char* name;
    int port;
    bool fails;
    int minMs, maxMs;
  } cases[] = {{"listener", listener.port, false, 0, 450},
               {"closed port", closedPort.port, true, 0, 400},
               {"full backlog", full.port, true, 450, 1500}};
  for (const Case& c : cases) {
    const auto start = Clock::now();
    const int ms = logindesk::LatencyProbe::Measure("127.0.0.1", c.port, nullptr);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_EQ(ms == 500, c.fails) << c.name << " " << ms;
    EXPECT_GE(took, c.minMs) << c.name;
    EXPECT_LE(took, c.maxMs) << c.name;
  }
  EXPECT_EQ(logindesk::LatencyProbe::Measure("no.such.host", 1, nullptr), 500);
}

TEST(LatencyProbeTest, TheTipHidesTheMiddleOfADottedAddressOnly) {
  struct Case {
    const char* host;
    const wchar_t* tip;
  } cases[] = {{"10.12.3.5", L"10.**.*.5  41205"}, {"::1", L""}, {"fe80::1:2:3", L""}, {"1.2.3", L""}};
  for (const Case& c : cases) EXPECT_EQ(logindesk::MaskedHostTip(c.host, 41205), c.tip) << c.host;
}

class PickerForms : public LoginDeskTest {
 protected:
  void SetUp() override {
    LoginDeskTest::SetUp();
    ASSERT_TRUE(Start());
    owner_ = new RecordingWindow();
    owner_->SetPos(80, 80);
    owner_->SetSize(500, 300);
    panel_ = new VCPanel();
    panel_->SetSize(100, 100);
    owner_->AddInline(panel_);
    owner_->Show();
    Pump();
  }
  void TearDown() override {
    owner_->Close();
    LoginDeskTest::TearDown();
  }
  // A site of company C at 127.0.0.1:port in a group.
  korvane::TSiteInfo SiteAt(const std::string& group, const std::string& key, int port,
                            const char* host = "127.0.0.1") {
    korvane::TSiteInfo s = Site("C", group, key, "SimGateway");
    auto* bytes = reinterpret_cast<char*>(&s);
    std::strncpy(bytes + 157, host, 50);
    bytes[208] = static_cast<char>(port & 0xFF);
    bytes[209] = static_cast<char>(port >> 8);
    return s;
  }
  logindesk::TServerForm* NewServerForm() {
    auto* form = new logindesk::TServerForm(owner_);
    form->SetSize(446, 285);
    form->OwnerPanel = panel_;
    return form;
  }
  bool WaitFor(const std::function<bool()>& done, int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until) {
      Pump();
      if (done()) return true;
      usleep(10000);
    }
    return false;
  }
  RecordingWindow* owner_ = nullptr;
  VCPanel* panel_ = nullptr;
};

TEST_F(PickerForms, TheServerListProbesTheChosenGroupAndReportsADoubleClickedSite) {
  Socket listener(16);
  Socket closedPort(-1);
  FullListener full;
  link_.AddCompany("C", "Coast", 1);
  ReadyWith({SiteAt("01", "Fast", listener.port), SiteAt("01", "Refused", closedPort.port),
             SiteAt("02", "Slow", full.port), SiteAt("02", "After", listener.port)});
  const logindesk::TLoginCompany* company = logindesk::GetCompanyCatalog().Find(1, "C");
  ASSERT_NE(company, nullptr);
  logindesk::TServerForm* form = NewServerForm();
  form->ShowFor(company, nullptr);
  form->Show();
  ASSERT_EQ(form->Groups()->RowCount, 2);
  EXPECT_EQ(form->Groups()->GetCell(0, 0)->text, L"C");
  EXPECT_EQ(form->Groups()->GetCell(1, 0), nullptr) << "one letter per run of initials";
  ASSERT_EQ(form->Servers()->RowCount, 2);
  ASSERT_TRUE(WaitFor([&] { return !form->Latency(1).empty(); }, 30000));  // a deadline only: the wait ends at the result
  EXPECT_LT(std::stoi(form->Latency(0)), 500);
  EXPECT_EQ(form->Latency(1), L"500");
  EXPECT_EQ(form->Servers()->GetCell(1, 1)->text, L"500");
  // The second group: the first probe stops, only its rows show.
  form->OnCtrlNotify(1025, form->Groups(), logindesk::TList::Key(1, 1));
  EXPECT_EQ(form->Servers()->RowCount, 2);
  EXPECT_EQ(form->Servers()->GetCell(0, 0)->text, L"Slow site");
  const auto start = Clock::now();
  ASSERT_TRUE(WaitFor([&] { return !form->Latency(1).empty(); }, 30000));
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 450);
  EXPECT_EQ(form->Latency(0), L"500");
  EXPECT_LT(std::stoi(form->Latency(1)), 500);
  // A double click reports the site to the panel's form and hides.
  form->OnCtrlNotify(1026, form->Servers(), logindesk::TList::Key(0, 1));
  ASSERT_EQ(owner_->Count(logindesk::kEvSiteChosen), 1);
  EXPECT_EQ(owner_->got.back().sender, panel_);
  EXPECT_EQ(reinterpret_cast<const logindesk::TLoginSite*>(owner_->got.back().value),
            logindesk::GetSiteCatalog().FindSite("C02After"));
  EXPECT_FALSE(form->IsShow());
  delete form;
}

TEST_F(PickerForms, ClosingTheServerListDuringAProbeReturnsWithinHalfASecond) {
  FullListener full;
  link_.AddCompany("C", "Coast", 1);
  ReadyWith({SiteAt("01", "Slow1", full.port), SiteAt("01", "Slow2", full.port), SiteAt("01", "Slow3", full.port)});
  logindesk::TServerForm* form = NewServerForm();
  form->ShowFor(logindesk::GetCompanyCatalog().Find(1, "C"), nullptr);
  ASSERT_EQ(form->ProbesRunning(), 1);
  usleep(100000);
  const auto start = Clock::now();
  delete form;
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 600);
  Pump();  // a result posted before the end finds no form
}

TEST_F(PickerForms, TheServerListTipsTheMaskedAddressOfTheRowUnderThePointerOnly) {
  link_.AddCompany("C", "Coast", 1);
  // Nothing listens there: each row soon reads "500", the tip does not care.
  ReadyWith({SiteAt("01", "Dotted", 41205, "10.12.3.5"), SiteAt("01", "Six", 41206, "fe80::1:2:3"),
             SiteAt("01", "Local", 41207)});
  logindesk::TServerForm* form = NewServerForm();
  form->SetPos(60, 60);
  form->ShowFor(logindesk::GetCompanyCatalog().Find(1, "C"), nullptr);
  form->Show();
  Pump();
  logindesk::TList* servers = form->Servers();
  float sx = 0, sy = 0;
  servers->GetFormPos(sx, sy);
  auto moveTo = [&](int x, int row) {
    vorntest::MouseMove(form, static_cast<int>(sx) + x, static_cast<int>(sy) + row * servers->RowHeight + 12);
    Pump();
  };
  auto tipShown = [&] { return form->Tip() != nullptr && form->Tip()->Form->IsShow() != 0; };
  struct Step {
    int x, row;
    const wchar_t* tip;  // null: no tip shows
  } steps[] = {
      {40, 0, L"10.**.*.5  41205"},  // over the name of a dotted host
      {40, 1, nullptr},              // an IPv6 host has none, not the row above's
      {40, 2, L"127.*.*.1  41207"},
      {150, 2, nullptr},  // over the latency column
      {40, 0, L"10.**.*.5  41205"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.row * 1000 + step.x);
    moveTo(step.x, step.row);
    ASSERT_EQ(tipShown(), step.tip != nullptr);
    if (step.tip == nullptr) continue;
    EXPECT_EQ(form->Tip()->TipText, step.tip);
    // Beside the name column, at the row's height on the screen.
    int tx = 0, ty = 0, fx = 0, fy = 0;
    form->Tip()->Form->GetPos(tx, ty);
    form->GetPos(fx, fy);
    EXPECT_EQ(tx, fx + static_cast<int>(sx) + 130);
    EXPECT_EQ(ty, fy + static_cast<int>(sy) + step.row * servers->RowHeight);
  }
  // The pointer leaves the list: the tip goes with it.
  vorntest::MouseMove(form, 5, 5);
  Pump();
  EXPECT_FALSE(tipShown());
  delete form;
}

// A picker hides when another window becomes active, not while the focus
// moves inside it.
TEST_F(PickerForms, PickersAndTheTimeViewHideWhenAnotherWindowIsActivated) {
  link_.AddCompany("C", "Coast", 1);
  ReadyWith({SiteAt("01", "Local", 41207)});
  auto* times = new logindesk::TSetTimeView(owner_);
  times->SetSize(360, 110);
  auto* servers = NewServerForm();
  auto* companies = new logindesk::TCorpForm(owner_);
  companies->SetSize(392, 286);
  companies->OwnerPanel = panel_;
  struct Case {
    const char* name;
    VLForm* form;
    std::function<void()> focusInside;  // null: the form's own focus only
  } cases[] = {
      {"time view", times,
       [&] {
         times->StartEdit(0)->SetFocus();
         Pump();
         times->EndEdit(0)->SetFocus();
         Pump();
         times->StartEdit(1)->SetFocus();
       }},
      {"server list", servers, [&] { servers->Servers()->SetFocus(); }},
      {"company picker", companies, [&] { companies->Grid()->SetFocus(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.form->SetPos(120, 120);
    c.form->Show();
    Pump();
    if (c.form == servers) servers->ShowFor(logindesk::GetCompanyCatalog().Find(1, "C"), nullptr);
    c.focusInside();
    Pump();
    Pump();
    EXPECT_TRUE(c.form->IsShow()) << "the focus moved inside the form";
    EXPECT_TRUE(c.form->IsActiveWindow());
    owner_->GetHwnd()->SetFocus();
    Pump();  // the focus notices, which post the form's check
    Pump();  // the check
    EXPECT_FALSE(c.form->IsShow()) << "another window is active";
  }
  delete times;
  delete servers;
  delete companies;
}

class CompanyPicker : public PickerForms {
 protected:
  logindesk::TCorpForm* NewCorpForm() {
    auto* form = new logindesk::TCorpForm(owner_);
    form->SetSize(392, 286);
    form->OwnerPanel = panel_;
    return form;
  }
};

TEST_F(CompanyPicker, FourCompaniesOfOneLetterTakeTwoRowsAndTheTabsFollowThePackage) {
  for (const char* code : {"A1", "A2", "A3", "A4"}) link_.AddCompany(code, std::string("Anchor ") + code, 1);
  link_.AddCompany("B1", "Birch", 2);  // kind 0
  ReadyWith({});
  struct Case {
    const char* package;
    std::vector<int> kinds;
  } cases[] = {{"", {1, 0}}, {"012345", {1, 0}}, {"100000", {1, 0}}, {"200000", {0, 1}}};
  for (const Case& c : cases) {
    std::strncpy(logindesk::GetLoginGlobals().packageCode, c.package, 10);
    logindesk::TCorpForm* form = NewCorpForm();
    EXPECT_EQ(form->TabKinds(), c.kinds) << c.package << " (a kind without companies has no tab)";
    delete form;
  }
  std::strncpy(logindesk::GetLoginGlobals().packageCode, "", 10);
  logindesk::TCorpForm* form = NewCorpForm();
  logindesk::TList* grid = form->Grid();
  ASSERT_EQ(grid->RowCount, 2);
  EXPECT_EQ(grid->GetCell(0, 0)->text, L"A");
  EXPECT_EQ(grid->GetCell(0, 3)->text, L"Anchor A3");
  EXPECT_EQ(grid->GetCell(1, 0), nullptr);
  EXPECT_EQ(grid->GetCell(1, 1)->text, L"Anchor A4");
  // The other tab lists its kind.
  form->OnCtrlNotify(1028, form->Tabs(), 1);
  ASSERT_EQ(grid->RowCount, 1);
  EXPECT_EQ(grid->GetCell(0, 1)->text, L"Birch");
  delete form;
}

TEST_F(CompanyPicker, AClickSelectsADoubleClickChoosesAndHides) {
  link_.AddCompany("A1", "Anchor", 1);
  link_.AddCompany("A2", "Apex", 1);
  ReadyWith({});
  logindesk::TCorpForm* form = NewCorpForm();
  form->SetPos(100, 100);
  form->Show();
  Pump();
  logindesk::TList* grid = form->Grid();
  float gx = 0, gy = 0;
  grid->GetFormPos(gx, gy);
  // Column 2 (Apex) of row 0: 24 + 122 + 60 in, half a row down.
  const int x = static_cast<int>(gx) + 24 + 122 + 60, y = static_cast<int>(gy) + 12;
  vorntest::MouseMove(form, x, y);
  vorntest::MouseDown(form, x, y);
  vorntest::MouseUp(form, x, y);
  Pump();
  EXPECT_EQ(grid->SelectedCell, logindesk::TList::Key(2, 0));
  EXPECT_EQ(owner_->Count(logindesk::kEvCompanyChosen), 0);
  EXPECT_TRUE(form->IsShow());
  vorntest::MouseDown(form, x, y, 1, 2);
  vorntest::MouseUp(form, x, y);
  Pump();
  ASSERT_EQ(owner_->Count(logindesk::kEvCompanyChosen), 1);
  EXPECT_EQ(reinterpret_cast<const logindesk::TLoginCompany*>(owner_->got.back().value),
            logindesk::GetCompanyCatalog().Find(1, "A2"));
  EXPECT_FALSE(form->IsShow());
  delete form;
}

}  // namespace
}  // namespace logintest
