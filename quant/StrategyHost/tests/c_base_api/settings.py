# The settings functions: refusals and stored values during initialize, the
# initialize-only refusals later, E_Config's dictionary, and the
# configuration QuantLink's end receives in message 3 (the .frames).
import c_base_api as api

MAIN = 'SHFE|Z|CU|MAIN'
REAL = 'SHFE|F|CU|2701'


def out(label, value):
    with open(g_params['golden_out'], 'a', encoding='utf-8') as f:
        f.write('%s=%r\n' % (label, value))


def error(call):
    try:
        return ('no error', call())
    except Exception as e:
        return (type(e).__name__, str(e))


def initialize(context):
    out('trigger_4', api.E_SetTriggerType(4, ['150000', '093000', '093000', 930]))
    out('trigger_3', api.E_SetTriggerType(3, 1000))
    out('trigger_refused', (error(lambda: api.E_SetTriggerType(4, ['0930'])), error(lambda: api.E_SetTriggerType(4, [])),
                            error(lambda: api.E_SetTriggerType(4, ('093000',))),
                            error(lambda: api.E_SetTriggerType(4, ['246000'])),
                            error(lambda: api.E_SetTriggerType(3, 250)), error(lambda: api.E_SetTriggerType(3, 0)),
                            error(lambda: api.E_SetTriggerType(3, 'x')), api.E_SetTriggerType(9)))
    out('capital', (error(lambda: api.E_SetInitCapital(-1000.0)), error(lambda: api.E_SetInitCapital(0.0)),
                    api.E_SetInitCapital(250000.5)))
    out('fee', (error(lambda: api.E_SetTradeFee('A', 0, 1.5)), error(lambda: api.E_SetTradeFee('AO', 1, 1.0)),
                error(lambda: api.E_SetTradeFee('A', 1, -1.0)), api.E_SetTradeFee('O', 2, 3.0, MAIN)))
    out('margin', (error(lambda: api.E_SetMargin(2)), api.E_SetMargin(0, 0.25, MAIN), api.E_MarginRatio(REAL),
                   api.E_MarginRatio(MAIN)))
    out('hedge', (api.E_SetHedge('N'), error(lambda: api.E_SetHedge('X')), error(lambda: api.E_SetHedge('TB')),
                  api.E_SetHedge('S')))
    out('minqty', (error(lambda: api.E_SetMinTradeQuantity(1001)), error(lambda: api.E_SetMinTradeQuantity(0)),
                   api.E_SetMinTradeQuantity(1000)))
    out('setters', (error(lambda: api.E_SetOrderWay(3)), api.E_SetOrderWay(2), error(lambda: api.E_SetTradeDirection(3)),
                    api.E_SetTradeDirection(1), api.E_SetSlippage(-2), error(lambda: api.E_SetOrderWay('x'))))
    out('loglevel', (error(lambda: api.E_SetLogLevel(0)), api.E_SetLogLevel(2)))
    out('actual', api.E_SetActual())
    out('userno', (error(lambda: api.E_SetUserNo(5)), api.E_SetUserNo('A', 5, 'B')))
    out('userno_after_ab', api.E_Config()['UserNo'])
    out('userno_eleven', api.E_SetUserNo(*['U%d' % i for i in range(11)]))
    out('stops', (error(lambda: api.E_SetStopPoint(10, 5)), error(lambda: api.E_SetWinPoint(4, 5)),
                  error(lambda: api.E_SetWinPoint(4, 0, -1)), api.E_SetStopPoint(10, 1, 2),
                  error(lambda: api.E_SetFloatStopPoint(-1, -1, 5, -1)),
                  error(lambda: api.E_SetFloatStopPoint(-1, -1, 0, -1)),
                  error(lambda: api.E_SetFloatStopPoint(-1, -1, 0, 0)), error(lambda: api.E_SetFloatStopPoint(0, -1)),
                  api.E_SetFloatStopPoint(5, 10)))
    out('stop_kt', (api.E_SetStopWinKtBlack(1), error(lambda: api.E_SetStopWinKtBlack(2)),
                    error(lambda: api.E_SetStopWinKtBlack(-1, 'D')), error(lambda: api.E_SetStopWinKtBlack(1, 'X')),
                    error(lambda: api.E_SetStopWinKtBlack(1, '')), api.E_SetStopWinKtBlack(0, 'Day'),
                    SetStopWinKtBlack(0), SetStopWinKtBlack(0, 'T')))
    out('afun', (api.E_SetAFunUseForHis(), error(lambda: api.E_SetAFunUseForHis(1))))
    c = api.E_Config()
    out('config', sorted((k, v) for k, v in c.items() if k not in ('g_params', 'ContDetail')))
    out('config_keys', list(c.keys()))
    params = dict(c['g_params'])
    params.pop('golden_out')
    out('config_series', (c['ContDetail'], params))


def handle_data(context):
    if api.E_CurrentBar('') != 1:
        return
    out('late', (error(lambda: api.E_SetOrderWay('x')), error(lambda: api.E_SetTradeDirection(1)),
                 error(lambda: api.E_SetSlippage(1)), error(lambda: api.E_SetInitCapital(1.0)),
                 error(lambda: api.E_SetLogLevel(6)), error(lambda: api.E_SetLogLevel(3)),
                 error(lambda: api.E_SetMargin(2)), error(lambda: api.E_SetMargin(0)),
                 error(lambda: api.E_SetTriggerType(5)), api.E_SetTriggerType(3, 2000),
                 error(lambda: api.E_SetUserNo('Z')), api.E_SetWinPoint(3), error(lambda: api.E_SetAFunUseForHis()),
                 error(SetAFunUseForHis), api.E_SetStopWinKtBlack(1, 'M')))
    out('late_config', (api.E_Config()['TriggerWay'], api.E_Config()['TimeInterVal']))
    out('wrappers', (SetStopPoint(4), Config()['MinQty'], SetWinPoint(5, 1)))
