# KDJ(N, M1, M2): RSV = (close - lowest low of N) / (highest high of N -
# lowest low of N) * 100 (50 when the range is empty), K = SMA(RSV, M1, 1),
# D = SMA(K, M2, 1), both seeded with 50, J = 3K - 2D.
from KorvaneCore import Close, High, Low, PlotNumeric
from IndexSeries import sma


def handle_data(params):
    n, m1, m2 = (int(p) for p in params[:3])
    highest = max(High()[-n:])
    lowest = min(Low()[-n:])
    close = Close()[-1]
    rsv = 50.0 if highest == lowest else (close - lowest) / (highest - lowest) * 100.0
    k = sma("K", rsv, m1, 1, 50.0)
    d = sma("D", k, m2, 1, 50.0)
    PlotNumeric("K", k)
    PlotNumeric("D", d)
    PlotNumeric("J", 3.0 * k - 2.0 * d)
