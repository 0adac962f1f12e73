# The run's figures over one round trip: a buy of 1 at bar 1's close (100.0)
# and its sale at bar 11's close (110.0), contract size 10, a fixed fee of
# 1.0 a lot for opening and closing.
import c_base_api as api

IRON = 'DCE|F|I|2701'
TOTALS = ('E_Available', 'E_CurrentEquity', 'E_GrossLoss', 'E_GrossProfit', 'E_NumEvenTrades', 'E_NumLosTrades',
          'E_NumWinTrades', 'E_NumAllTimes', 'E_NumWinTimes', 'E_NumLoseTimes', 'E_NumEventTimes', 'E_PercentProfit',
          'E_TotalTrades')
MONEY = ('E_FloatProfit', 'E_Margin', 'E_NetProfit', 'E_TradeCost')


def out(label, value):
    with open(g_params['golden_out'], 'a', encoding='utf-8') as f:
        f.write('%s=%r\n' % (label, value))


def figures():
    return ([(n[2:], getattr(api, n)()) for n in TOTALS], [(n[2:], getattr(api, n)(''), getattr(api, n)(IRON),
                                                            getattr(api, n)('DCE|F|J|2701')) for n in MONEY])


def initialize(context):
    api.E_SetInitCapital(100000.0)
    api.E_SetTradeFee('A', 2, 1.0, IRON)
    out('initialize', (api.E_Available(), api.E_CurrentEquity(), api.E_Available(1, 'ignored')))


def handle_data(context):
    bar = api.E_CurrentBar('')
    if bar == 1:
        out('first_bar', api.E_Available())
        api.E_Buy(1, 100.0, IRON)
    elif bar == 6:
        out('open', figures())
    elif bar == 11:
        api.E_Sell(1, 110.0, IRON)
    elif bar == 12:
        out('closed', figures())
        out('wrappers', (NetProfit(), TradeCost(IRON), NumAllTimes()))
