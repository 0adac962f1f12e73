# The trade commands and the strategy's control; g_params['case'] picks the
# run: 'history' (signals and orders matched in the back-test), 'live'
# (orders to QuantLink's end and the fixture's order pushes), 'sounds'
# (the cancel sound of the installation, then a reload).
import numpy

import c_base_api as api

CU = 'SHFE|F|CU|2701'
AL = 'SHFE|F|AL|2701'
NONE = 'DCE|F|N|2701'
ZERO = 'CZCE|F|Z|2701'
IRON = 'DCE|F|I|2701'
UNKNOWN = 'XYZ|F|A|1'

state = {}


def out(label, value):
    with open(g_params['golden_out'], 'a', encoding='utf-8') as f:
        f.write('%s=%r\n' % (label, value))


def error(call):
    try:
        return ('no error', call())
    except Exception as e:
        return (type(e).__name__, str(e))


def initialize(context):
    out('initialize', g_params['case'])


def exit_callback(context):
    out('exit_callback', api.E_IsTradeAllowed())


def handle_data(context):
    globals()['on_' + g_params['case']](api.E_CurrentBar(''))


# ---- The back-test ----

def on_history(bar):
    if bar == 1:
        out('buy_negative', error(lambda: api.E_Buy(-1)))
        out('buy_text', error(lambda: api.E_Buy('x')))
        out('sellshort_negative', error(lambda: api.E_SellShort(-2, 0.0, CU)))
        out('sell_flag_x', error(lambda: api.E_Sell(1, 1000.0, CU, '', 'X')))
        out('buytocover_flag_empty', error(lambda: api.E_BuyToCover(1, 1000.0, CU, '', '')))
        out('send_direct', error(lambda: api.E_A_SendOrder('', CU, 'X', 'O', 1, 1000.0)))
        out('send_no_direct', error(lambda: api.E_A_SendOrder('', CU)))
        out('send_offset_n_on_t', error(lambda: api.E_A_SendOrder('', AL, 'B', 'N', 1, 1000.0)))
        out('send_offset_z', error(lambda: api.E_A_SendOrder('', CU, 'S', 'Z', 1, 1000.0)))
        out('send_negative', error(lambda: api.E_A_SendOrder('', CU, 'B', 'O', -1, 1000.0)))
        out('send_type', error(lambda: api.E_A_SendOrder('', CU, 'B', 'O', 1.5, 1000.0)))
        out('send_off_tick', api.E_A_SendOrder('', CU, 'B', 'O', 1, 1005.0))
        # Cover mode 'N' without hedge: 'N'; cover mode 'C': the configured 'B'.
        out('buy_none', api.E_Buy(1, 1000.0, NONE))
        out('buy_iron', api.E_Buy(1, 1000.0, IRON))
    elif bar == 2:
        # Long 1 with cover-first: close 1, then open 1 short.
        out('sellshort_cover', api.E_SellShort(1, 1000.0, IRON, 1))
    elif bar == 3:
        out('buytocover', api.E_BuyToCover(1, 1000.0, IRON))
        out('sell_flag_u', api.E_Sell(1, 1000.0, IRON, '', 'U'))
        out('send_history', api.E_A_SendOrder('', CU, 'B', 'O', 1, 1000.0))
        # A tick of 0 has no grid: the order is matched, not refused.
        out('send_tick_zero', api.E_A_SendOrder('', ZERO, 'B', 'O', 1, 3.3))
        out('send_unknown', api.E_A_SendOrder('', UNKNOWN, 'B', 'O', 1, 3.3))
        out('trade_allowed', api.E_IsTradeAllowed())


# ---- Real time ----

def on_live(bar):
    if bar == 2:
        out('allowed', api.E_IsTradeAllowed())
        out('server', (api.E_ServerConnectState('Q'), api.E_ServerConnectState('T'),
                       error(lambda: api.E_ServerConnectState('QT')), error(lambda: api.E_ServerConnectState('')),
                       error(lambda: api.E_ServerConnectState('X')), error(lambda: api.E_ServerConnectState(1))))
        out('buy_none', api.E_Buy(1, 1000.0, NONE))
        out('buy_cu', api.E_Buy(1, 1000.0, CU))
        # A remark of 49 letters and a Chinese character: cut before it.
        code, no = api.E_A_SendOrder('', '', 'B', 'O', 2, 1010.0, '2', '0', 'T', 'N', 'N', 'N', 0.0,
                                     'r' * 49 + '中文')
        state['no'] = no
        out('send', (code, no))
        out('send_other_account', api.E_A_SendOrder('NOT-MINE', CU, 'B', 'O', 1, 1010.0, '2', '0', 'T'))
    elif bar == 3:
        out('getorderno', (api.E_A_GetOrderNo(state['no']), api.E_A_GetOrderNo('9-9'),
                           error(lambda: api.E_A_GetOrderNo(1))))
        out('modify_unknown', api.E_A_ModifyOrder(99999, 1, 1000.0))
        out('modify_filled', api.E_A_ModifyOrder(5002, 1, 1000.0))
        out('modify_numpy', error(lambda: api.E_A_ModifyOrder(numpy.int64(5001), 1, 1000.0)))
        code, no = api.E_A_ModifyOrder(state['no'], 3, 1020.0)
        out('modify', (code, no != '' and no != state['no']))
        # The server's order number names an order as the local number does.
        out('by_order_no', (api.E_A_GetOrderNo('ORD5003'), api.E_A_ModifyOrder('ORD5003', 2, 995.0)[0],
                            api.E_A_GetOrderNo('ORD9999')))
        out('delete_int_only', error(lambda: api.E_A_DeleteOrder(123)))
        out('delete_absent', api.E_A_DeleteOrder(''))
        out('delete_orderno_text', api.E_A_DeleteOrder('', '10001'))
        out('delete_filled', api.E_A_DeleteOrder('', 5002))
        out('delete_float', error(lambda: api.E_A_DeleteOrder('', 5001.0)))
        out('delete_all_copper', api.E_DeleteAllOrders(CU, ''))
        out('delete_all', api.E_DeleteAllOrders('', ''))
        out('delete_numpy', api.E_A_DeleteOrder('', numpy.int64(5001)))
        out('delete_local_no', api.E_A_DeleteOrder('', state['no']))
        api.E_StopTrade()
        out('stopped', (api.E_IsTradeAllowed(), api.E_A_DeleteOrder('', 5001), api.E_DeleteAllOrders('', ''),
                        api.E_A_SendOrder('', CU, 'B', 'O', 1, 1010.0, '2', '0', 'T'),
                        api.E_A_ModifyOrder(5001, 1, 1000.0)))
        api.E_StartTrade()
        out('started', (api.E_IsTradeAllowed(), api.E_A_DeleteOrder('', 5001)))
        out('server_after', (api.E_ServerConnectState('Q', 'ignored'), api.E_ServerConnectState('T'),
                             api.E_ServerConnectState('T', 'ACC2')))
        out('wrappers', (IsTradeAllowed(), A_GetOrderNo('9-9'), ServerConnectState('Q'), DeleteAllOrders(AL)))
    elif bar == 4:
        out('unload', api.E_UnloadStrategy())
        out('after_unload', api.E_IsTradeAllowed())


# ---- Sounds ----

def on_sounds(bar):
    if bar == 2:
        out('delete_with_sound', api.E_A_DeleteOrder('', 6001))
    elif bar == 3:
        out('delete_sound_removed', api.E_A_DeleteOrder('', 6001))
        out('buy_text', error(lambda: api.E_Buy('x')))
    elif bar == 4:
        out('reload', api.E_ReloadStrategy())
