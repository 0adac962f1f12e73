#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "Catalogue.h"
#include "GridList.h"
#include "Globals.h"
#include "LoginCtrls.h"
#include "LoginPainter.h"
#include "LoginWindow.h"
#include "Palette.h"
#include "Panels.h"
#include "Pickers.h"
#include "WindowText.h"
#include "platform/Codepage.h"

namespace logindesk {

namespace {

constexpr int kProbeLimitMs = 500;
constexpr int kProbeSliceMs = 50;  // how often a waiting connect looks at its stop flag

std::wstring SiteText(const char* text) { return platform::ToWide(text, platform::kCodePageGbk); }

}  // namespace

std::wstring MaskedHostTip(const char* host, int port) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = host; *p != 0; ++p) {
    if (*p == '.') {
      parts.push_back(part);
      part.clear();
    } else {
      part.push_back(*p);
    }
  }
  parts.push_back(part);
  if (parts.size() != 4 || std::strchr(host, ':') != nullptr) return {};
  std::string tip = parts[0] + "." + std::string(parts[1].size(), '*') + "." + std::string(parts[2].size(), '*') +
                    "." + parts[3] + "  " + std::to_string(port);
  return platform::ToWide(tip, platform::kCodePageUtf8);
}

// ---- LatencyProbe ----------------------------------------------------------------

LatencyProbe::LatencyProbe(VLForm* form, std::uint64_t serial, std::vector<Target> targets)
    : form_(form), serial_(serial), targets_(std::move(targets)), thread_([this] { Run(); }) {}

LatencyProbe::~LatencyProbe() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

int LatencyProbe::Measure(const std::string& host, int port, const std::atomic<bool>* stop) {
  const bool v6 = host.find(':') != std::string::npos;
  sockaddr_storage address{};
  socklen_t length = 0;
  if (v6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&address);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET6, host.c_str(), &a->sin6_addr) != 1) return kProbeLimitMs;
    length = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&address);
    a->sin_family = AF_INET;
    a->sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &a->sin_addr) != 1) return kProbeLimitMs;
    length = sizeof *a;
  }
  const int fd = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return kProbeLimitMs;
  const auto start = std::chrono::steady_clock::now();
  int result = kProbeLimitMs;
  int rc = connect(fd, reinterpret_cast<sockaddr*>(&address), length);
  if (rc != 0 && errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    for (int waited = 0; waited < kProbeLimitMs && (stop == nullptr || !*stop); waited += kProbeSliceMs) {
      rc = poll(&p, 1, std::min(kProbeSliceMs, kProbeLimitMs - waited));
      if (rc != 0) break;
    }
    if (rc > 0) {
      // A refused connect makes the socket ready too: its error decides.
      int error = 0;
      socklen_t size = sizeof error;
      rc = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0 ? 0 : -1;
    } else {
      rc = -1;
    }
  }
  if (rc == 0) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    result = std::min<int>(static_cast<int>(ms.count()), kProbeLimitMs);
  }
  close(fd);
  return result;
}

void LatencyProbe::Run() {
  struct Finish {
    std::atomic<bool>& done;
    ~Finish() { done = true; }
  } finish{done_};
  for (std::size_t i = 0; i < targets_.size() && !stop_; ++i) {
    try {
      const int ms = Measure(targets_[i].host, targets_[i].port, &stop_);
      if (stop_) return;
      form_->PostUserMsg(TServerForm::kMsgLatency, static_cast<int64_t>(serial_),
                         static_cast<int64_t>((static_cast<std::uint64_t>(i) << 32) | static_cast<std::uint32_t>(ms)));
    } catch (const std::exception& e) {
      WriteLogLineA(std::string("[LatencyProbe] ") + targets_[i].host + ": " + e.what() + "\r\n");
    }
  }
}

// ---- TServerForm -----------------------------------------------------------------

TServerForm::TServerForm(VLForm* owner) : TLoginForm(owner) {
  base_ = new VCPanel();
  base_->SetPos(0, 0);
  base_->SetSize(446, 285);
  base_->SetUseFocus(1);
  base_->SetBackColor(PaletteColor(3), VC_STATUS_ALL);
  base_->SetFrameColor(PaletteColor(1), VC_STATUS_ALL);
  AddInline(base_);
  groups_ = new TList();
  groups_->SetPos(0, 0);
  groups_->SetSize(220, 285);
  groups_->ColumnCount = 2;
  groups_->SetColumnWidth(0, 24);
  groups_->SetColumnWidth(1, 196);
  groups_->RowCount = 0;
  base_->AddChild(groups_);
  servers_ = new TList();
  servers_->SetPos(220, 0);
  servers_->SetSize(226, 285);
  servers_->ColumnCount = 2;
  servers_->SetColumnWidth(0, 170);
  servers_->SetColumnWidth(1, 50);
  servers_->HighlightSelection = false;
  servers_->ColumnLines = false;
  servers_->RowCount = 0;
  base_->AddChild(servers_);
  auto* self = static_cast<VCCallback*>(this);
  for (VCBaseCtrl* c : std::initializer_list<VCBaseCtrl*>{base_, groups_, servers_})
    c->SetOnKillFocus(self, static_cast<VCOnNotify>(&TServerForm::HideWhenInactive));
  servers_->SetOnMouseMove(self, static_cast<VCOnMouse>(&TServerForm::OnServerMove));
  servers_->SetOnMouseLeave(self, static_cast<VCOnNotify>(&TServerForm::OnServerLeave));
}

TServerForm::~TServerForm() {
  StopProbes();
  probes_.clear();  // joins: a connect waits at most half a second
  if (tipForm_ != nullptr) tipForm_->Close();
}

int TServerForm::ProbesRunning() const {
  int n = 0;
  for (const auto& p : probes_) n += p->Done() ? 0 : 1;
  return n;
}

void TServerForm::StopProbes() {
  for (auto& p : probes_) p->Stop();
}

const std::wstring& TServerForm::Latency(int row) const {
  static const std::wstring none;
  return row >= 0 && static_cast<std::size_t>(row) < latency_.size() ? latency_[row] : none;
}

void TServerForm::ShowFor(const TLoginCompany* company, const TLoginSite* current) {
  shown_.clear();
  if (company != nullptr && company->company != nullptr && company->list >= 0 && company->list <= 2) {
    const std::string code = FieldText(company->company, 0, 11);
    for (const TLoginSiteGroup* g : GetSiteCatalog().Family(company->list))
      if (code == g->companyCode) shown_.push_back(g);
  }
  FillGroups();
  int groupRow = 0;
  for (std::size_t i = 0; current != nullptr && i < shown_.size(); ++i)
    if (shown_[i] == current->group) groupRow = static_cast<int>(i);
  groups_->SelectedCell = TList::Key(1, groupRow);
  FillServers(groupRow);
  int siteRow = 0;
  for (std::size_t i = 0; current != nullptr && i < rows_.size(); ++i)
    if (rows_[i] == current) siteRow = static_cast<int>(i);
  servers_->SelectedCell = TList::Key(0, siteRow);
  base_->SetFocus();
}

void TServerForm::FillGroups() {
  groups_->ClearCells();
  groups_->RowCount = static_cast<int>(shown_.size());
  const std::string package = GetLoginGlobals().packageCode;
  char previous = 0;
  for (std::size_t i = 0; i < shown_.size(); ++i) {
    const TLoginSiteGroup* g = shown_[i];
    const char initial = g->initials[0];
    if (i == 0 || initial != previous) {
      const std::wstring letter = !package.empty() && package == g->companyCode ? std::wstring(1, L'\u2605')
                                                                                 : std::wstring(1, wchar_t(initial));
      groups_->SetCell(static_cast<int>(i), 0, letter.c_str(), 0);
    }
    previous = initial;
    const std::wstring name = SiteText(g->companyName) + SiteText(g->groupName);
    groups_->SetCell(static_cast<int>(i), 1, name.c_str(), reinterpret_cast<std::int64_t>(g));
  }
  groups_->UpdateScroll();
  groups_->Redraw();
}

void TServerForm::FillServers(int row) {
  StopProbes();  // an earlier group's probe ends after its current connect
  servers_->ClearCells();
  rows_.clear();
  latency_.clear();
  if (row < 0 || static_cast<std::size_t>(row) >= shown_.size()) {
    servers_->RowCount = 0;
    servers_->UpdateScroll();
    servers_->Redraw();
    return;
  }
  const TLoginSiteGroup* g = shown_[row];
  servers_->RowCount = static_cast<int>(g->sites.size());
  std::vector<LatencyProbe::Target> targets;
  for (std::size_t i = 0; i < g->sites.size(); ++i) {
    const TLoginSite* s = g->sites[i];
    rows_.push_back(s);
    latency_.emplace_back();
    servers_->SetCell(static_cast<int>(i), 0, SiteText(s->siteName).c_str(), reinterpret_cast<std::int64_t>(s));
    targets.push_back({s->address, s->port});
  }
  servers_->UpdateScroll();
  servers_->Redraw();
  // Finished probes go now; a stopped one still connecting is joined later.
  std::erase_if(probes_, [](const std::unique_ptr<LatencyProbe>& p) { return p->Done(); });
  probes_.push_back(std::make_unique<LatencyProbe>(this, ++probeSerial_, std::move(targets)));
}

void TServerForm::OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) {
  if (id == kMsgCheckActive) {
    if (!IsActiveWindow()) HideAll();
    return;
  }
  if (id != kMsgLatency || p1 != probeSerial_) return;  // an earlier group's result
  const std::size_t row = static_cast<std::size_t>(p2 >> 32);
  const int ms = static_cast<int>(p2 & 0xFFFFFFFFu);
  if (row >= latency_.size()) return;
  latency_[row] = std::to_wstring(ms);
  servers_->SetCell(static_cast<int>(row), 1, latency_[row].c_str(), 0);
  servers_->Redraw();
}

void TServerForm::OnCtrlNotify(int event, void* sender, std::int64_t value) {
  if (event == 1025 && sender == groups_) {
    FillServers(static_cast<int>(value & 0xFFFF));
    servers_->SelectedCell = TList::Key(0, 0);
    servers_->Redraw();
  } else if (event == 1026 && sender == servers_) {
    const TList::Cell* cell = servers_->GetCell(static_cast<int>(value & 0xFFFF), 0);
    if (cell == nullptr || cell->value == 0) return;
    HideAll();
    NotifyForm(OwnerPanel, kEvSiteChosen, OwnerPanel, cell->value);
  }
}

void TServerForm::HideAll() {
  if (tip_ != nullptr) tipForm_->Hide();
  Hide();
}

// Checked once the queue moved on: the activation follows the focus change.
void TServerForm::HideWhenInactive(void*) { PostUserMsg(kMsgCheckActive, 0, 0); }

void TServerForm::OnServerMove(void*, unsigned short, int x, int y) {
  const int row = servers_->HitTestRow(x, y);
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() || x >= 130) {
    if (tip_ != nullptr) tipForm_->Hide();
    return;
  }
  const std::wstring tip = MaskedHostTip(rows_[row]->address, rows_[row]->port);
  if (tip.empty()) return;
  if (tip_ == nullptr) {
    tip_ = new TTipForm(this);
    tipForm_ = tip_->Form;
  }
  int fx = 0, fy = 0;
  GetPos(fx, fy);
  float lx = 0, ly = 0;
  servers_->GetFormPos(lx, ly);
  const int top = (row - servers_->TopRow) * servers_->RowHeight;
  const int width = static_cast<int>(korvane::kit::MeasureText(tip.c_str(), GetLoginIconFont()->Text14).width) + 10;
  tip_->ShowTip(tip.c_str(), fx + static_cast<int>(lx) + 130, fy + static_cast<int>(ly) + top, width, 24);
}

void TServerForm::OnServerLeave(void*) {
  if (tip_ != nullptr) tipForm_->Hide();
}

}  // namespace logindesk
