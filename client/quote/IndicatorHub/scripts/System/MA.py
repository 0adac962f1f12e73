# MA: one moving average of the closes per parameter, "MA<n>", drawn on the
# price chart.
from KorvaneCore import Close, PlotNumeric
from IndexSeries import mean_last


def handle_data(params):
    closes = Close()
    for n in params:
        n = int(n)
        PlotNumeric("MA%d" % n, mean_last(closes, n))
