# A minute bar's dictionary and the context of each entry.
def out(label, value):
    with open(g_params['golden_out'], 'a') as f:
        f.write('%s=%r\n' % (label, value))


def initialize(context):
    out('n', g_params['n'])
    out('initialize', (context.strategyStatus(), context.triggerType(), context.contractNo(),
                       context.kLineType(), context.kLineSlice()))


def handle_data(context):
    d = context.triggerData()
    out('keys', list(d))
    out('bar', (d['LastPrice'], d['TotalQty'], d['DateTimeStamp'], context.tradeDate()))


def hisover_callback(context):
    out('hisover', (context.triggerType(), context.triggerData()))


def exit_callback(context):
    out('exit', (context.triggerType(), context.kLineType(), context.triggerData()))
    # What the host handed over: the int 0 for "no trigger data".
    out('exit_data', (context._triggerType, context._kLineType, context._triggerData))
