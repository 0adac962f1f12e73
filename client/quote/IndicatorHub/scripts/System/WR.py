# WR: per parameter n, "WR<n>" = (highest high of n - close) / (highest high
# of n - lowest low of n) * 100 over the bars there are (nothing when the
# range is empty).
from KorvaneCore import Close, High, Low, PlotNumeric
from IndexSeries import NAN


def handle_data(params):
    highs, lows, close = High(), Low(), Close()[-1]
    for n in params:
        n = int(n)
        highest, lowest = max(highs[-n:]), min(lows[-n:])
        PlotNumeric("WR%d" % n, NAN if highest == lowest else (highest - close) / (highest - lowest) * 100.0)
