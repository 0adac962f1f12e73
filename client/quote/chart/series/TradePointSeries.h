// The order signals marked on a K-line chart's main pane: a quant
// strategy's buys and sells (fetched from QuantLink and paired opening with
// closing, each pair joined by a line coloured by its gain or loss) or the
// trades of a review run. Each signal gets a small triangle at its price, a
// block arrow below (buys) or above (sells) its bar, a quantity label and a
// hover tip. Takes no part in the pane's value range. UI thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "SeriesData.h"
#include "ValueAxis.h"
#include "korvane/QuoteBoardApi.h"
#include "platform/WinTypes.h"

namespace korvane {
struct TReviewTrade;
}

namespace quoteboard {

// An opening and a closing signal matched by PairSignals (indexes into the
// pairing copies); shortTrade when the closing signal is a buy.
struct TradePair {
  int openIndex;
  int closeIndex;
  bool shortTrade;
};

// The receiver of the series' hover records (the owning pane).
class ITradePointHover {
 public:
  virtual void ForwardHover(const D2D_RECT_F& rect, const std::wstring& tip) = 0;

 protected:
  ~ITradePointHover() = default;
};

class CTradePointSeries final : public SeriesObject {
 public:
  // QuantLink's page of signals.
  static constexpr int kSignalPage = 2000;

  CTradePointSeries() = default;

  void Draw(D2dPainter& painter) override;
  // The strategy's signals up to fromBar, replacing the current ones, then
  // paired. Nothing without QuantLink.
  void LoadSignals(std::uint32_t strategyId, bool flag, std::uint32_t fromBar);
  // Review trades replace the signals (no pairing).
  void SetSignals(const korvane::TReviewTrade* records, int count);
  // Continues the pairing where the last pass stopped (from the start when
  // the signals shrank).
  void PairSignals();
  // The hover text: direction and offset, contract, price, quantity, rows
  // separated by '#'; at most size - 1 characters.
  void FormatTip(const korvane::QuaSignalItem& signal, wchar_t* out, int size) const;

  const CSeriesData<korvane::QuaSignalItem>& signals() const { return signals_; }
  const std::vector<TradePair>& pairs() const { return pairs_; }
  const std::vector<korvane::QuaSignalItem>& pairWork() const { return pairWork_; }

  ValueAxis valueAxis;
  std::wstring key;  // at most 50 characters; sent to QuantLink as UTF-8
  ITradePointHover* area = nullptr;

 private:
  int X(int bar, int firstVisible) const;
  int Y(double value) const { return valueAxis.ValueToY(value, true, false); }
  void DrawPairs(D2dPainter& painter, int k0, int k1);

  CSeriesData<korvane::QuaSignalItem> signals_;  // oldest first
  std::vector<TradePair> pairs_;
  std::vector<korvane::QuaSignalItem> pairWork_;
  int firstOpen_ = 0;
};

}  // namespace quoteboard
