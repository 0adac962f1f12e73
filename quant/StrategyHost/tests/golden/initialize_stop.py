# A strategy that stops inside initialize: by raising, or by asking to be
# unloaded and carrying on for a while.
import time

import c_base_api as api


def out(label, value):
    with open(g_params['golden_out'], 'a', encoding='utf-8') as f:
        f.write('%s=%r\n' % (label, value))


def initialize(context):
    out('initialize', g_params['case'])
    if g_params['case'] == 'raise':
        1 / 0
    api.E_UnloadStrategy()
    time.sleep(0.5)
    out('after_unload', api.E_StrategyId())


def handle_data(context):
    out('handle_data', context.triggerType())


def exit_callback(context):
    out('exit_callback', context.triggerType())
