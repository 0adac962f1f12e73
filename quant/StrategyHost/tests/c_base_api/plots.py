# The plotting functions over three live bars of the main series (closes of
# the fixture's minute bars): the sub-chart registry, the definitions sent
# once, the items drawn and erased, and the first-name rule.
import c_base_api as api


def out(label, value):
    with open(g_params['golden_out'], 'a', encoding='utf-8') as f:
        f.write('%s=%r\n' % (label, value))


def error(call):
    try:
        return ('no error', call())
    except Exception as e:
        return (type(e).__name__, str(e))


def handle_data(context):
    if context.triggerType() != 'K':
        return
    bar = api.E_CurrentBar('')
    if bar == 2:
        # Six sub-chart names, the seventh refused, the third again.
        out('six', [api.E_PlotNumeric('S%d' % i, 1.5 * i, 0xFF0000, 0, i % 2, 0, 'sub%d' % i) for i in range(6)])
        out('seventh', error(lambda: api.E_PlotNumeric('S6', 1.0, 0, 0, 0, 0, 'sub6')))
        out('third_again', api.E_PlotNumeric('S2b', 2.5, 0x00FF00, 0, 0, 0, 'sub2'))
        out('main_chart', api.E_PlotNumeric('M', 3.5, 0x0000FF, 1, 0, 0, 'sub7'))
        out('numeric', (api.E_PlotNumeric('MA', 100.25, 0x123456, 0, 0, 1, 'sub0'),
                        api.E_PlotNumeric('MA', 100.5, 0x123456, 0, 0, 5, 'sub0')))
        out('unplot', (api.E_UnPlotNumeric('MA', 0, 0), api.E_UnPlotBar('B', 0, 0), api.E_UnPlotStickLine('K', 1, 1),
                       api.E_UnPlotPartLine('P', -3, 7, 0), api.E_UnPlotText(), api.E_UnPlotIcon(0, 1),
                       api.E_UnPlotVertLine(1, 0), api.E_UnPlotDot('D')))
        out('draw', (api.E_PlotBar('B', 10.5, 20.5, 0x111111, 0, 1, 0, 'sub1'),
                     api.E_PlotDot('D', 5.5, 3, 0x222222, 1, 0, ''),
                     api.E_PlotStickLine('K', 30.5, 40.5, 0x333333, 0, 1, 0, 'sub3'),
                     api.E_PlotPartLine('P', 0, 50.5, 4, 60.5, 0x444444, 1, 0, 9, ''),
                     api.E_PlotPartLine('P', -3, 51.5, 4, 61.5, 0x444444, 1, 0, 9, ''),
                     api.E_PlotIcon(70.5, 12, 1, 0, ''),
                     api.E_PlotVertLine(0x555555, 1, 1, 0, '')))
        out('text', api.E_PlotText(80.5, '九个汉字的一段文本', 0x666666, 1, 0, 'first'))
    elif bar == 3:
        out('text_other_name', api.E_PlotText(81.5, 'x', 0, 1, 0, 'second'))
        out('icon_other_name', api.E_PlotIcon(1.0, 1, 1, 0, 'other'))
        out('errors', (error(lambda: api.E_PlotNumeric()), error(lambda: api.E_PlotBar('B', 'x')),
                       error(lambda: api.E_UnPlotNumeric(1))))
        out('wrappers', (PlotNumeric('W', 1.0, main=1), UnPlotNumeric('W'), PlotText(1.0, 'w', main=1, subName='first')))
