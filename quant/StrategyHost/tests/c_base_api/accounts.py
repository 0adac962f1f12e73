# The account functions: g_params['case'] picks the run: 'live' (QuantLink's
# funds, positions, orders and fills of two configured accounts), 'history'
# (a back-test that answers from its own simulated orders) and 'none' (no
# account configured, a back-test that did not ask for its own orders; the
# bars since the trading day's first).
import numpy

import c_base_api as api

CU = 'SHFE|F|CU|2701'
AL = 'SHFE|F|AL|2701'
FUNDS = ('E_A_Cost', 'E_A_Assets', 'E_A_Available', 'E_A_Margin', 'E_A_ProfitLoss', 'E_A_PerProfitLoss',
         'E_A_CoverProfit', 'E_A_PerCoverProfit', 'E_A_TotalFreeze')
ATTRS = ('E_A_OrderBuyOrSell', 'E_A_OrderEntryOrExit', 'E_A_OrderFilledLot', 'E_A_OrderFilledPrice', 'E_A_OrderLot',
         'E_A_OrderPrice', 'E_A_OrderStatus', 'E_A_OrderIsClose', 'E_A_OrderTime', 'E_A_OrderContractNo')

state = {}


def out(label, value):
    with open(g_params['golden_out'], 'a', encoding='utf-8') as f:
        f.write('%s=%r\n' % (label, value))


def error(call):
    try:
        return ('no error', call())
    except Exception as e:
        return (type(e).__name__, str(e))


def plain(values):
    return [v.item() if hasattr(v, 'item') else v for v in values]


def initialize(context):
    if g_params['case'] == 'history':
        api.E_SetAFunUseForHis()
    out('initialize', g_params['case'])


def handle_data(context):
    globals()['on_' + g_params['case']](api.E_CurrentBar(''))


def on_live(bar):
    if bar == 2:
        out('accounts', (api.E_A_AccountID(), plain(api.E_A_AllAccountID())))
        out('funds_acc2', [(name[4:], getattr(api, name)('ACC2')) for name in FUNDS])
        out('available_base', api.E_A_Available(''))
        out('funds_unknown', api.E_A_Assets('NOBODY'))
        out('funds_no_text', error(lambda: api.E_A_Cost(1)))
        out('copper', (api.E_A_BuyPosition(CU), api.E_A_TodayBuyPosition(CU), api.E_A_BuyAvgPrice(CU),
                       api.E_A_BuyPositionCanCover(CU), api.E_A_BuyProfitLoss(CU), api.E_A_SellPosition(CU),
                       api.E_A_SellProfitLoss(CU), api.E_A_TotalProfitLoss(CU)))
        out('aluminium', (api.E_A_TotalAvgPrice(AL), api.E_A_TotalPosition(AL), api.E_A_SellAvgPrice(AL),
                          api.E_A_SellPosition(AL), api.E_A_SellPositionCanCover(AL), api.E_A_TodaySellPosition(AL)))
        out('other_hedge', (api.E_A_BuyPosition(CU, '', 'S'), api.E_A_BuyPosition(CU, 'ACC2')))
        out('symbols', plain(api.E_A_GetAllPositionSymbol('')))
        out('calc', api.E_A_CalcParam(CU))
        out('calc_unknown', api.E_A_CalcParam(AL))
        code, no = api.E_A_SendOrder('', CU, 'B', 'O', 1, 1000.0, '2', '0', 'T')
        state['no'] = no
        out('send', (code, no))
    elif bar == 3:
        out('can_cover_two_orders', api.E_A_BuyPositionCanCover(CU))
        out('status_123', (api.E_A_OrderStatus('', 123), api.E_A_OrderStatus('', numpy.int64(123)),
                           api.E_A_OrderStatus('', numpy.int32(123)), api.E_A_OrderStatus('', state['no'])))
        out('status_no_order', error(lambda: api.E_A_OrderStatus('ACC1')))
        out('lot_float', error(lambda: api.E_A_OrderLot('', 1.5)))
        out('unknown_order', [(name[4:], getattr(api, name)('', 99999)) for name in ATTRS])
        out('order_301', [(name[4:], getattr(api, name)('', 301)) for name in ATTRS])
        fills = api.E_A_OrderFilledList('', 'ORD301')
        out('fills', [(d['MatchNo'], d['MatchPrice'], d['CoverProfit'], list(d.keys())) for d in fills])
        out('fills_none', len(api.E_A_OrderFilledList('', 302)))
        out('is_close', [api.E_A_OrderIsClose('', n) for n in range(201, 209)])
        out('numbers', (api.E_A_FirstOrderNo('', ''), api.E_A_FirstOrderNo(AL, ''), api.E_A_FirstOrderNo(CU, ''),
                        api.E_A_LastOrderNo('', ''), api.E_A_NextOrderNo(123), api.E_A_NextOrderNo(-1),
                        api.E_A_NextOrderNo(302), api.E_A_FirstOrderNo('', 'ACC2')))
        out('queue', (api.E_A_FirstQueueOrderNo('', ''), api.E_A_NextQueueOrderNo(123), plain(api.E_A_AllQueueOrderNo('', '')),
                      plain(api.E_A_AllOrderNo('', '')), plain(api.E_A_AllOrderNo(AL, ''))))
        out('latest_fill', (api.E_A_LatestFilledTime('', ''), api.E_A_LatestFilledTime(AL, '')))
        out('unknown_contract', api.E_A_BuyPosition('XYZ|F|A|1'))
        api.E_UnloadStrategy()


def on_history(bar):
    if bar > 3:
        return
    code, no = api.E_A_SendOrder('', '', 'B', 'O', 1, api.E_Close('')[-1], '2', '0', 'T')
    out('send_%d' % bar, (code, no))
    if bar < 3:
        return
    out('numbers', (api.E_A_FirstOrderNo('', ''), api.E_A_NextOrderNo(1), api.E_A_LastOrderNo('', ''),
                    api.E_A_NextOrderNo(3), api.E_A_NextOrderNo(-1)))
    out('orders', (api.E_A_OrderLot('', 0), api.E_A_OrderStatus('', 2), api.E_A_OrderIsClose('', 2),
                   api.E_A_OrderLot('', 1.5), api.E_A_OrderBuyOrSell('', no), api.E_A_OrderTime('', 3),
                   api.E_A_OrderContractNo('', 9)))
    out('filled_list_float', error(lambda: api.E_A_OrderFilledList('', 1.5)))
    out('filled_list', api.E_A_OrderFilledList('', 1) is None or len(api.E_A_OrderFilledList('', 1)))
    out('queue', (api.E_A_FirstQueueOrderNo('', ''), api.E_A_NextQueueOrderNo(0), len(api.E_A_AllQueueOrderNo('', ''))))
    out('funds', [(name[4:], getattr(api, name)('')) for name in ('E_A_PerProfitLoss', 'E_A_PerCoverProfit',
                                                                   'E_A_TotalFreeze')])
    out('latest_fill', api.E_A_LatestFilledTime('', ''))
    out('all_orders', plain(api.E_A_AllOrderNo('', '')))
    out('positions', (api.E_A_BuyPosition(''), api.E_A_TodayBuyPosition(''), api.E_A_SellPosition(''),
                      plain(api.E_A_GetAllPositionSymbol(''))))


def on_none(bar):
    if bar == 1:
        out('accounts', (api.E_A_AccountID(), plain(api.E_A_AllAccountID())))
        out('queue_in_history', (api.E_A_FirstQueueOrderNo('', ''), api.E_A_NextQueueOrderNo(0)))
    # Two bars of 2024-01-05, then a live one of the next trading day.
    out('bars_since_today_%d' % bar, api.E_BarsSinceToday(''))
    if bar == 3:
        out('bars_since_today_other', (api.E_BarsSinceToday('XYZ|F|A|1'), api.E_BarsSinceToday(CU, 'M', 1),
                                       error(lambda: api.E_BarsSinceToday(CU, 'X', 1)),
                                       error(lambda: api.E_BarsSinceToday(1))))
