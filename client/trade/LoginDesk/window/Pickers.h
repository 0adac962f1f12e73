// The drop-down pickers of the account form. TServerForm lists a company's
// site groups and the sites of the chosen group with their connect latency,
// measured by a LatencyProbe thread; TCorpForm lists the companies on one
// tab per company kind. Both report the choice to the panel's form (1026
// site, 1057 company) and hide when another window becomes active.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LoginForm.h"
#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCTextPanel.h"

namespace logindesk {

struct TLoginCompany;
struct TLoginSite;
struct TLoginSiteGroup;
class TList;
class TabButton;
class TTipForm;

// A picker's check, posted when its focus left, whether another window is
// now active (then it hides).
inline constexpr unsigned kMsgCheckActive = 1100;

// The tip text of a host: "a.**.*.d  port" for a dotted four-part host
// (one '*' per character of the middle parts), empty for any other host.
std::wstring MaskedHostTip(const char* host, int port);

// One latency measurement over copies of the sites' (host, port): one TCP
// connect at a time, at most 500 ms each, nothing sent. Each result goes
// to the form as a posted (probe serial, site index, milliseconds) copy.
class LatencyProbe {
 public:
  struct Target {
    std::string host;
    int port = 0;
  };
  LatencyProbe(VLForm* form, std::uint64_t serial, std::vector<Target> targets);
  ~LatencyProbe();  // stops and joins
  void Stop() { stop_ = true; }
  bool Done() const { return done_; }
  std::uint64_t Serial() const { return serial_; }
  // The connect time in ms to host:port, 500 when it fails or takes longer.
  static int Measure(const std::string& host, int port, const std::atomic<bool>* stop);

 private:
  void Run();
  VLForm* form_;
  std::uint64_t serial_;
  std::vector<Target> targets_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::thread thread_;  // last: starts once the rest is set
};

class TServerForm final : public TLoginForm, public VCCallback {
 public:
  enum : unsigned { kMsgLatency = 1027 };
  explicit TServerForm(VLForm* owner);
  ~TServerForm() override;

  void ShowFor(const TLoginCompany* company, const TLoginSite* current);
  void FillGroups();
  void FillServers(int row);
  void OnCtrlNotify(int event, void* sender, std::int64_t value) override;

  VLCtrl* OwnerPanel = nullptr;
  TList* Groups() const { return groups_; }
  TList* Servers() const { return servers_; }
  const std::wstring& Latency(int row) const;
  TTipForm* Tip() const { return tip_; }
  // Probes started and not yet finished.
  int ProbesRunning() const;
  void HideWhenInactive(void* sender);

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;

 private:
  void OnServerMove(void* sender, unsigned short keys, int x, int y);
  void OnServerLeave(void* sender);
  void HideAll();
  void StopProbes();

  VCPanel* base_ = nullptr;
  TList* groups_ = nullptr;
  TList* servers_ = nullptr;
  std::vector<const TLoginSiteGroup*> shown_;
  std::vector<const TLoginSite*> rows_;
  std::vector<std::wstring> latency_;
  std::vector<std::unique_ptr<LatencyProbe>> probes_;  // the latest runs; earlier ones stopped
  std::uint64_t probeSerial_ = 0;
  VLForm* tipForm_ = nullptr;
  TTipForm* tip_ = nullptr;
};

class TCorpForm final : public TLoginForm, public VCCallback {
 public:
  explicit TCorpForm(VLForm* owner);
  void FillTab(int index);
  void Select(const TLoginCompany* company);
  void OnCtrlNotify(int event, void* sender, std::int64_t value) override;
  void HideWhenInactive(void* sender);

  VLCtrl* OwnerPanel = nullptr;
  TabButton* Tabs() const { return tabs_; }
  TList* Grid() const { return grid_; }
  // The kinds of the tabs, in tab order.
  const std::vector<int>& TabKinds() const { return kinds_; }

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;

 private:
  VCPanel* base_ = nullptr;
  TabButton* tabs_ = nullptr;
  TList* grid_ = nullptr;
  std::vector<int> kinds_;
  std::map<const TLoginCompany*, int> cells_;
};

// The number of grid rows a kind's companies take: per letter ceil(n / 3).
int CountGroupRows(int kind);

}  // namespace logindesk
