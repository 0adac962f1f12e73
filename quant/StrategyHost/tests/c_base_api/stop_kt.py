# A take profit of one tick with the day bars' stop checks switched off:
# the position bought on the first history bar (close 100) is closed by the
# stop on a later minute bar, never on a day bar (closes 101, 102, ...).
import c_base_api as api

IRON = 'DCE|F|I|2701'


def out(label, value):
    with open(g_params['golden_out'], 'a', encoding='utf-8') as f:
        f.write('%s=%r\n' % (label, value))


def initialize(context):
    out('setup', (api.E_SetWinPoint(1, 0, 0, IRON), api.E_SetStopWinKtBlack(1, 'D')))


def handle_data(context):
    bar = api.E_CurrentBar('')
    if bar == 1:
        out('buy', api.E_Buy(1, 100.0, IRON))
    out('bar', bar)
