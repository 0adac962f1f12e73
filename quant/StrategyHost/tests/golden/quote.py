# The quote dictionaries of a changed-fields update ('S') and of a depth
# update ('D').
def out(label, value):
    with open(g_params['golden_out'], 'a') as f:
        f.write('%s=%r\n' % (label, value))


def handle_data(context):
    if context.triggerType() in ('S', 'D'):
        out(context.triggerType(), context.triggerData())
        out('context', (context.strategyStatus(), context.contractNo(), context.dateTimeStamp()))
