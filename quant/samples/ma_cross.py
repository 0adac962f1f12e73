# 均线交叉示例策略 / Moving-average cross sample strategy
#
# On every bar of the main series: the fast and the slow simple moving
# averages of the closes, both drawn on the main chart (fast red, slow blue);
# when the fast one crosses above the slow one and there is no long
# position, buy qty lots (closing a short first); when it crosses below and
# there is no short position, sell short qty lots (closing a long first).
# Orders go at the last price (the bar's close in a back-test) plus the
# configured slippage ticks.
#
# Contract, period and history come from the run settings. Real orders are
# sent only when the run settings switch live orders on (bit 0 of RunMode);
# otherwise the strategy trades in the simulated account alone.
import numpy
import zq_statistics

g_params['fast'] = 5  # 快线周期
g_params['slow'] = 20  # 慢线周期
g_params['qty'] = 1  # 下单手数


def initialize(context):
    pass


def average(closes, n):
    # A[j] = (c[j] + ... + c[j+n-1]) / n: sums oldest first, then one division.
    count = len(closes) - n + 1
    total = closes[0:count].copy()
    for shift in range(1, n):
        total = total + closes[shift:shift + count]
    return total / n


def handle_data(context):
    fast = int(g_params['fast'])
    slow = int(g_params['slow'])
    qty = int(g_params['qty'])
    closes = numpy.asarray(Close(), dtype=numpy.float64)
    if len(closes) < slow:
        return
    fast_ma = average(closes, fast)
    slow_ma = average(closes, slow)
    PlotNumeric('MA%d' % fast, fast_ma[-1], 0xFF0000, 1)
    PlotNumeric('MA%d' % slow, slow_ma[-1], 0x0000FF, 1)
    if zq_statistics.E_CrossOver(fast_ma, slow_ma) and BuyPosition() == 0:
        Buy(qty, 0, '', 1)
    elif zq_statistics.E_CrossUnder(fast_ma, slow_ma) and SellPosition() == 0:
        SellShort(qty, 0, '', 1)
