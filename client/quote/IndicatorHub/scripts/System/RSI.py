# RSI: per parameter n, "RSI<n>" = SMA(max(change, 0), n, 1) / SMA(|change|,
# n, 1) * 100, change being close - previous close (nothing at the first
# bar, nor while every change was 0).
from KorvaneCore import Close, PlotNumeric
from IndexSeries import sma, NAN


def handle_data(params):
    closes = Close()
    change = closes[-1] - closes[-2] if len(closes) > 1 else None
    for n in params:
        n = int(n)
        up = sma("UP%d" % n, None if change is None else max(change, 0.0), n, 1)
        move = sma("MOVE%d" % n, None if change is None else abs(change), n, 1)
        PlotNumeric("RSI%d" % n, NAN if not move else up / move * 100.0)
