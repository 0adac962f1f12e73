# MACD(SHORT, LONG, M): DIF = EMA(close, SHORT) - EMA(close, LONG), DEA =
# EMA(DIF, M), and MACD = 2 * (DIF - DEA) as sticks from MACD to 0 (rising
# colour above, falling below).
from KorvaneCore import Close, PlotNumeric, PlotStickLine, ColorUp, ColorDown
from IndexSeries import ema


def handle_data(params):
    short, long_, m = (int(p) for p in params[:3])
    close = Close()[-1]
    dif = ema("EMA_SHORT", close, short) - ema("EMA_LONG", close, long_)
    dea = ema("DEA", dif, m)
    macd = 2.0 * (dif - dea)
    PlotNumeric("DIF", dif)
    PlotNumeric("DEA", dea)
    PlotStickLine("MACD", macd, 0.0, ColorUp() if macd >= 0 else ColorDown())
