# The log and alert functions and the strategy's own id and name.
import os

import c_base_api as api


def out(label, value):
    with open(g_params['golden_out'], 'a', encoding='utf-8') as f:
        f.write('%s=%r\n' % (label, value))


def error(call):
    try:
        return ('no error', call())
    except Exception as e:
        return (type(e).__name__, str(e))


def initialize(context):
    # A user log level: lines below it reach the strategy log file only.
    if 'level' in g_params:
        api.E_SetLogLevel(g_params['level'])


def handle_data(context):
    if context.triggerType() != 'K':
        return
    out('info', (LogInfo('a', 1, 2.5), api.E_LogInfo(('a', 1, 2.5))))
    out('levels', (api.E_LogDebug(('d',)), api.E_LogWarn(('w',)), api.E_LogError(('e',))))
    out('long', api.E_LogInfo(('x' * 1200,)))
    out('chinese', api.E_LogInfo(('汉' * 400,)))
    out('not_tuple', (error(lambda: api.E_LogDebug(5)), error(lambda: api.E_LogInfo('text')),
                      error(lambda: api.E_LogWarn())))
    out('alerts', (api.E_Alert('quiet', 0, 'Bogus'), api.E_Alert('signal', 1, 'Signal'),
                   api.E_Alert('info', 1, 'Info'), error(lambda: api.E_Alert('x', 1)),
                   error(lambda: api.E_Alert('x', 1, 'info')), error(lambda: api.E_Alert(1))))
    out('alert_long', api.E_Alert('警' * 200, 0))
    out('identity', (api.E_StrategyId(), api.E_StrategyName(), StrategyId(), StrategyName()))
