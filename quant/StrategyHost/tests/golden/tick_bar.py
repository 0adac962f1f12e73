# A tick's dictionary: the tick layout, no K-line fields.
def out(label, value):
    with open(g_params['golden_out'], 'a') as f:
        f.write('%s=%r\n' % (label, value))


def handle_data(context):
    out('tick', context.triggerData())
