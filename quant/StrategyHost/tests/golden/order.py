# The order dictionary ('O') of an order this strategy sent and of one it
# did not: the engine's two keys tell them apart.
import c_base_api as api

CU = 'SHFE|F|CU|2701'
state = {}


def out(label, value):
    with open(g_params['golden_out'], 'a', encoding='utf-8') as f:
        f.write('%s=%r\n' % (label, value))


def handle_data(context):
    if context.triggerType() == 'O':
        out('O', context.triggerData())
    elif context.strategyStatus() == 'C' and 'no' not in state:
        state['no'] = api.E_A_SendOrder('', CU, 'B', 'O', 2, 1010.0)[1]
        out('send', state['no'])
