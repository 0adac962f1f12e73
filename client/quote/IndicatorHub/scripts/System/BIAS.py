# BIAS: per parameter n, "BIAS<n>" = (close - MA(close, n)) / MA(close, n) * 100.
from KorvaneCore import Close, PlotNumeric
from IndexSeries import mean_last


def handle_data(params):
    closes = Close()
    for n in params:
        n = int(n)
        mean = mean_last(closes, n)
        PlotNumeric("BIAS%d" % n, (closes[-1] - mean) / mean * 100.0 if mean == mean and mean != 0 else float("nan"))
