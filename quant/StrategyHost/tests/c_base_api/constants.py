# The named constants (arguments ignored) and the argument conventions'
# messages in the language of the run.
import c_base_api


def out(label, value):
    with open(g_params['golden_out'], 'a', encoding='utf-8') as f:
        f.write('%s=%r\n' % (label, value))


def error(call):
    try:
        return ('no error', call())
    except Exception as e:
        return (type(e).__name__, str(e))


NAMES = [n for n in dir(c_base_api) if n.startswith('E_Enum_') or n.startswith('E_RGB_')]


def initialize(context):
    out('count', len(NAMES))
    for n in sorted(NAMES):
        out(n, getattr(c_base_api, n)())
    # Arguments, positional or keyword, change nothing.
    out('args_ignored', (c_base_api.E_Enum_Buy(1, 'x', None, k=2), c_base_api.E_RGB_Green('a', k=[])))
    out('wrapper', (Enum_Period_Month(), RGB_Green()))
    # The conventions: a keyword is ignored, None is no text, a wrong type.
    out('keyword', error(lambda: c_base_api.E_Close(contract='x')))
    out('none', error(lambda: c_base_api.E_Close(None)))
    out('float_slice', error(lambda: c_base_api.E_Close('x', 'M', 1.5)))
    out('int_range', error(lambda: c_base_api.E_Close('x', 'M', 2 ** 40)))
    out('averaged', error(lambda: c_base_api.E_AverageD('x')))
    out('quote', error(lambda: c_base_api.E_Q_PreClose(1)))
    out('module', (c_base_api.__doc__, c_base_api.__name__, __import__('c_base_api') is c_base_api))
    out('done', 1)
