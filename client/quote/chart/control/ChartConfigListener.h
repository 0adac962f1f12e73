// A chart's ears on ClientLink's configuration callbacks (categories 4 and
// 5), registered for the chart's life. A changed quote-settings block (kind
// 5) is posted to the chart as message 2040, which reloads its data on the
// UI thread; the function rights change nothing a chart shows.
#pragma once
#include <cstdint>

#include "korvane/ClientLinkApi.h"

namespace quoteboard {

class IMsgCtrl;

class ChartConfigListener final : public korvane::IConfigSpi, public korvane::ICommonSpi {
 public:
  explicit ChartConfigListener(IMsgCtrl* chart);
  ~ChartConfigListener();
  ChartConfigListener(const ChartConfigListener&) = delete;
  ChartConfigListener& operator=(const ChartConfigListener&) = delete;

  // ClientLink's reader thread: only posts.
  void OnConfigBlock(std::uint8_t type, const void* block) override;
  void OnFunctionRights(std::uint32_t rights) override;

 private:
  IMsgCtrl* chart_;
  korvane::IClientLink* link_;
};

}  // namespace quoteboard
