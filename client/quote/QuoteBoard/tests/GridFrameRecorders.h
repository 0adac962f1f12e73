// The frame's side of a quote grid for the grid tests: a QGridSpi that
// records what the grid asks of its frame (with scripted answers for the
// side view and the active state), and a grid owner that records the
// command-bus messages and user-sink calls a grid sends through its facade;
// a plate column and the 20-pixel rows the tests lay grids out with.
#pragma once
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "GridControl.h"
#include "MsgRelay.h"
#include "QuoteSkin.h"
#include "RelayIds.h"
#include "korvane/QuoteBoardApi.h"

namespace boardtest {

// A shown, right-aligned column without a title.
inline korvane::PlateColumn GridColumn(int field, int width) {
  korvane::PlateColumn c{};
  c.FieldId = static_cast<std::uint8_t>(field);
  c.Width = static_cast<std::uint16_t>(width);
  c.Flag = 2;
  c.Visible = 1;
  c.Name[0] = u'T';
  return c;
}

// The skin's size setting 20: rows 20 pixels high.
inline void UseRowHeight20() {
  auto& skin = quoteboard::QuoteSkinConfig::Instance();
  skin.dark().SizeSetting = skin.light().SizeSetting = 20;
  skin.ApplyActive();
}

class SpiRecorder final : public korvane::QGridSpi {
 public:
  std::vector<std::string> calls;
  std::uint8_t sideViewSize = 1;
  bool sideViewOther = false;
  bool active = true;
  bool hasLeg = false;
  int strategyPage = 1;
  std::vector<std::string> legNotices;
  std::vector<std::thread::id> optionThreads;

  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
  void OnSelectionChanged() override { calls.push_back("OnSelectionChanged"); }
  void SelectSideView(int view) override { calls.push_back("SelectSideView " + std::to_string(view)); }
  std::uint8_t GetSideViewSize() override { return sideViewSize; }
  bool IsSideViewShown() override { return false; }
  bool IsSideViewOther() override { return sideViewOther; }
  void ShowDayChart() override { calls.push_back("ShowDayChart"); }
  void ShowMinuteChart() override { calls.push_back("ShowMinuteChart"); }
  void ShowSeriesDayChart() override { calls.push_back("ShowSeriesDayChart"); }
  void ShowSeriesMinuteChart() override { calls.push_back("ShowSeriesMinuteChart"); }
  bool IsActive() override { return active; }
  void Activate(std::uint8_t a) override { calls.push_back("Activate " + std::to_string(a)); }
  void OnOptionSeries(const korvane::TSeriesEntry*) override {}
  void OnOptionSelected(const korvane::TContractEntry*, const char*) override {}
  bool IsStrategyEmpty() override { return true; }
  // The option grid's notices: the contract text each was asked with and
  // the thread that asked (the strategy page's answers are scripted too).
  bool StrategyHasLeg(std::uint64_t notice) override {
    legNotices.push_back(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(notice)));
    optionThreads.push_back(std::this_thread::get_id());
    return hasLeg;
  }
  void SetStrategyDistribution(double, double) override {}
  void ShowSseIndex() override { calls.push_back("ShowSseIndex"); }
  void ShowSzseIndex() override { calls.push_back("ShowSzseIndex"); }
  void ShowUserPlates() override { calls.push_back("ShowUserPlates"); }
  int ShowMultiContractCharts(int count, std::uint8_t flag) override {
    calls.push_back("ShowMultiContractCharts " + std::to_string(count) + " " + std::to_string(flag));
    return 0;
  }
  int ShowMultiPeriodCharts(int count, std::uint8_t flag) override {
    calls.push_back("ShowMultiPeriodCharts " + std::to_string(count) + " " + std::to_string(flag));
    return 0;
  }
  int SaveLayout() override { return calls.push_back("SaveLayout"), 0; }
  void OnSkinChanged() override { calls.push_back("OnSkinChanged"); }
  int GetStrategyPage() override {
    optionThreads.push_back(std::this_thread::get_id());
    return strategyPage;
  }
  int GetContractsFromCurrent(korvane::QGridContractEntry*, int) override { return 0; }
  int GetContractsBeforeCurrent(korvane::QGridContractEntry*, int) override { return 0; }
};

struct LinkMsg {
  std::string name, text;
  bool toGroup;
};

// Stands where the facade stands; 2038 rebuilds the grid, as the facade's does.
class FrameRecorder final : public quoteboard::GridOwner, public quoteboard::IMsgCtrl {
 public:
  FrameRecorder() { quoteboard::RelayAddReceiver(this); }
  ~FrameRecorder() { quoteboard::RelayRemoveReceiver(this); }
  quoteboard::IMsgCtrl* GridReceiver() override { return this; }
  bool IsQuotePlateFrame() override { return false; }
  std::uint32_t GetFrameColour() override { return 0; }
  korvane::QGridSpi* FrameSpi() override { return &spi; }
  void SendLinkMsg(const char* name, const char* text, bool toGroup) override { sent.push_back({name, text, toGroup}); }
  void SendPriceAlert() override { sent.push_back({"PriceAlert", "", false}); }
  void SendOptionLink(const char* text, bool toFrame) override { optionLinks.push_back({text, "", toFrame}); }
  int GetPlateBarKind() override { return barKind; }
  void CallUserSink0(int value) override { sink0.push_back(value); }
  void OnMessage(unsigned int id, const void* block) override {
    if (id == quoteboard::kMsgGridRefresh) {
      refreshFlags.push_back(block ? *static_cast<const std::uint8_t*>(block) : 0);
      if (grid) grid->RebuildPage();
    }
    if (id == quoteboard::kMsgHotSpotRefresh) {
      ++reSortRequests;
      if (grid) grid->RequestHotSpotSort();
    }
  }
  bool HasUserSink() override { return userSink; }
  void AddSelfSpread(const char* text) override { spreadsAdded.push_back(text); }
  std::vector<LinkMsg> Named(const std::string& name) const {
    std::vector<LinkMsg> out;
    for (const LinkMsg& m : sent)
      if (m.name == name) out.push_back(m);
    return out;
  }

  SpiRecorder spi;
  quoteboard::GridControl* grid = nullptr;
  int barKind = 1;
  bool userSink = false;
  std::vector<LinkMsg> sent, optionLinks;
  std::vector<int> sink0;
  std::vector<int> refreshFlags;  // 2038's byte, in order
  int reSortRequests = 0;         // 2043s taken
  std::vector<std::string> spreadsAdded;
};

}  // namespace boardtest
