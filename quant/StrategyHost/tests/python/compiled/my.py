# A strategy compiled into an extension module (my.cpython-311-...so): the
# host stores its parameters into this module's own g_params.
g_params = {}


def initialize(context):
    with open(g_params['out'], 'w') as f:
        for k in sorted(g_params, key=repr):
            f.write('%r=%r\n' % (k, g_params[k]))
        f.write('%r %r\n' % (context.strategyStatus(), context.triggerType()))
