// A QuoteHub stand-in for ClientLink's hub tests, loaded by a real
// ServiceHost. It answers on the caller's thread through QuoteHubSPI:
// CreatePage pushes what the page key asks for ("ROWS<n>" grid rows,
// "BARS<n>" K-line bars, "TICKS<n>" gathered deal ticks, "POINTS<n>" minute
// points, "ITEMS<g>" page-item groups of g items each, "CELLS<n>" grid
// cells); requests that lead to no push of their own are echoed as page
// notices (code, key, text), so a test sees what reached the hub.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <korvane/PluginApi.h>

#include "HubFakeStubs.h"

namespace {

using namespace korvane;

class Hub : public stubs::QuoteHubAPIStub {
 public:
  void SetSpi(QuoteHubSPI* spi) override { spi_ = spi; }

  void CreatePage(char kind, const char* key) override {
    if (!spi_) return;
    const std::string k = key;
    if (Starts(k, "ROWS")) {
      const int n = Number(k, 4);
      std::vector<TSortRow> rows(std::max(n, 1));
      for (int i = 0; i < n; ++i) std::snprintf(rows[i].ContractNo, sizeof rows[i].ContractNo, "R%d", i);
      spi_->OnGridRows(key, rows.data(), n);
    } else if (Starts(k, "BARS")) {
      const int n = Number(k, 4);
      std::vector<CltHisQuoteData> bars(std::max(n, 1));
      for (int i = 0; i < n; ++i) bars[i].Index = static_cast<std::uint32_t>(i);
      spi_->OnKLine(key, 7, true, bars.data(), n);
    } else if (Starts(k, "TICKS")) {
      const int n = Number(k, 5);
      std::vector<std::uint8_t> ticks(std::size_t(std::max(n, 1)) * kDealTickSize);
      for (int i = 0; i < n; ++i) std::memcpy(ticks.data() + std::size_t(i) * kDealTickSize, &i, 4);
      spi_->OnDealTicks(key, ticks.data(), n, true, 1, -5);
    } else if (Starts(k, "POINTS")) {
      const int n = Number(k, 6);
      std::vector<TTimeLinePoint> points(std::max(n, 1));
      for (int i = 0; i < n; ++i) points[i].Index = static_cast<std::uint32_t>(i);
      spi_->OnTimeLine(key, 'Y', points.data(), n);
    } else if (Starts(k, "ITEMS")) {
      const int g = Number(k, 5);
      std::vector<std::vector<std::uint8_t>> items(g);
      std::vector<TChartPositionGroup> groups(std::max(g, 1));
      for (int i = 0; i < g; ++i) {
        items[i].assign(std::size_t(i + 1) * kChartPositionItemSize, static_cast<std::uint8_t>('a' + i));
        groups[i] = {};
        std::snprintf(reinterpret_cast<char*>(groups[i].Head), sizeof groups[i].Head, "G%d", i);
        groups[i].ItemCount = i + 1;
        groups[i].Items = items[i].data();
      }
      spi_->OnChartPositions(key, groups.data(), g);
    } else if (Starts(k, "CELLS")) {
      const int n = Number(k, 5);
      std::vector<TGridCell> cells(std::max(n, 1));
      for (int i = 0; i < n; ++i) cells[i].Bytes[0] = static_cast<std::uint8_t>(i);
      spi_->OnGridCells(key, cells.data(), n, true);
    } else {
      Notice(std::uint8_t(kind), key, "created");
    }
  }
  void FreePage(char kind, const char* key) override { Notice(std::uint8_t(kind), key, "freed"); }
  void SetPageContracts(const char* key, const TPageRow* rows, std::int32_t count) override {
    Notice('C', key, std::to_string(count) + " " + (count > 0 ? rows[count - 1].ContractNo : ""));
  }
  void SubscribeQuote(const char (*contracts)[101], std::int32_t count) override {
    Notice('S', "SUBS", std::to_string(count) + " " + (count > 0 ? contracts[count - 1] : ""));
  }
  void SortPage(const char* key, const char (*contracts)[101], std::int32_t count, char field) override {
    Notice(std::uint8_t(field), key,
           std::to_string(count) + " " + (count > 0 ? contracts[0] : "") + " " + (count > 0 ? contracts[count - 1] : ""));
  }
  bool SubscribeKLine(const char* contract, std::uint8_t periodType, std::int32_t, std::int32_t, std::int32_t,
                      const char* key, bool, std::int32_t, std::int32_t, bool) override {
    TChartSnapshot snapshot{};
    std::snprintf(reinterpret_cast<char*>(&snapshot), sizeof snapshot, "%s %u", contract, periodType);
    if (spi_) spi_->OnKLineSnapshot(key, snapshot);
    return true;
  }
  bool GetDealStat(const char* key, const char* contract) override {
    TDealStat stat{};
    std::snprintf(reinterpret_cast<char*>(&stat), sizeof stat, "%s", contract);
    reinterpret_cast<std::uint8_t*>(&stat)[kDealStatSize - 1] = 0x5A;
    if (spi_) spi_->OnDealStat(key, stat);
    return true;
  }
  std::int32_t GetHisQuoteFrom(const char*, std::int64_t a, std::int64_t b) override {
    return static_cast<std::int32_t>(a + b);
  }
  bool StartReview(const char* chartKey, const char* panelKey, bool tickReplay) override {
    if (spi_) spi_->OnReviewState(chartKey, tickReplay ? 2 : 1);
    Notice('R', panelKey, "review");
    return true;
  }
  bool PrepareReview(std::int32_t date, std::int32_t) override {
    if (spi_) spi_->OnReviewProfit("REVIEW", date / 2.0);
    return true;
  }
  char ReviewOrder(double price, std::uint64_t quantity, std::int32_t bar, char orderType) override {
    Notice(std::uint8_t(orderType), "ORDER", std::to_string(int(price)) + " " + std::to_string(quantity) + " " +
                                                  std::to_string(bar));
    return 3;
  }
  std::int32_t GetReviewBarCount() override { return 321; }
  std::uint64_t ReviewJumpTo(std::int32_t position, bool) override { return std::uint64_t(position) * 10; }
  bool GetReviewStat(void* out144) override {
    auto* b = static_cast<std::uint8_t*>(out144);
    for (std::size_t i = 0; i < kReviewStatSize; ++i) b[i] = static_cast<std::uint8_t>(i);
    return true;
  }

 private:
  static bool Starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
  static int Number(const std::string& s, std::size_t at) { return std::atoi(s.c_str() + at); }
  void Notice(std::uint8_t code, const char* key, const std::string& text) {
    if (!spi_) return;
    char t[101] = {};
    std::snprintf(t, sizeof t, "%s", text.c_str());
    spi_->OnPageNotice(code, key, t);
  }

  QuoteHubSPI* spi_ = nullptr;
};

Hub gHub;

}  // namespace

KORVANE_EXPORT void* CreatePluginApi(const wchar_t*) { return &gHub; }

KORVANE_EXPORT void FreePluginApi(void*) {}
