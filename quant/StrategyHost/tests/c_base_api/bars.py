# The bar and history functions; g_params['case'] picks the run:
#   maxlen2000  3000 minute bars, DataMaxLen 2000
#   maxlen0     3000 minute bars, a daily and a tick series, DataMaxLen 0
#   state       120 minute bars of 'M' 5, then live bars
#   csv         history from csv files (E_SetHisData)
#   setup       E_SetBarInterval and E_SubQuote during initialize
import os

import c_base_api as api

C = 'SHFE|F|CU|2309'


def out(label, value):
    with open(g_params['golden_out'], 'a', encoding='utf-8') as f:
        f.write('%s=%r\n' % (label, value))


def error(call):
    try:
        return ('no error', call())
    except Exception as e:
        return (type(e).__name__, str(e))


def floats(a):
    return (type(a).__name__, str(a.dtype), len(a), [float(v) for v in a[:2]], [float(v) for v in a[-2:]])


def folder():
    return os.path.dirname(g_params['golden_out'])


def initialize(context):
    case = g_params['case']
    out('case', case)
    if case == 'csv':
        csv_initialize()
    elif case == 'setup':
        setup_initialize()
    out('initialize', 'done')


def handle_data(context):
    globals()['on_' + g_params['case']](context)


# ---- DataMaxLen 2000 ----

def on_maxlen2000(context):
    bar = api.E_CurrentBar('')
    if bar == 5:
        out('maxbarsback_5', api.E_MaxBarsBack())
    if bar != 3000:
        return
    out('close', floats(api.E_Close('')))
    out('maxbarsback', api.E_MaxBarsBack())
    out('hisdata_5', [float(v) for v in api.E_HisData('C', 'M', 1, '', 5)])
    # The empty contract wins over the other bar type and slice.
    out('hisdata_other_type', [float(v) for v in api.E_HisData('C', 'D', 7, '', 2)])
    # DataMaxLen does not limit E_HisData.
    out('hisdata_all', len(api.E_HisData('C', 'M', 1, '', 5000)))
    out('hisdata_times', [int(v) for v in api.E_HisData('T', 'M', 1, C, 2)])
    # Without a bar type the contract names no series.
    out('hisdata_no_type', len(api.E_HisData('T', '', 0, C, 2)))
    out('hisdata_letter_only', (type(api.E_HisData('C')).__name__, len(api.E_HisData('C'))))
    out('hisdata_bad_letter', error(lambda: api.E_HisData('X', 'M', 1, '', 5)))
    out('hisdata_bad_type', error(lambda: api.E_HisData('C', 'X', 1, C, 5)))
    out('hisdata_missing', len(api.E_HisData('C', 'M', 1, 'DCE|F|M|2401', 5)))
    out('hisdata_typical', [float(v) for v in api.E_HisData('B', 'M', 1, '', 1)])
    out('wrapper_close', len(Close()))


# ---- DataMaxLen 0, a daily and a tick series ----

def on_maxlen0(context):
    bar = api.E_CurrentBar('')
    if context.strategyStatus() == 'C':
        out('live', (bar, api.E_BarStatus(''), len(api.E_Close('')),
                     [d['DateTimeStamp'] for d in api.E_HisBarsInfo('', '', 0, 2)]))
        return
    if bar == 1:
        out('date_time', (api.E_Date(''), api.E_Time(''), api.E_TradeDate('')))
        out('no_bar_type', (api.E_Date(C), api.E_Time(C), api.E_TradeDate(C), len(api.E_Close(C))))
        out('with_bar_type', (api.E_Date(C, 'M', 1), api.E_Time(C, 'M', 1)))
        out('open_x', error(lambda: api.E_Open(C, 'X')))
        out('open_negative', error(lambda: api.E_Open(C, 'M', -1)))
        out('empty_contract_bad_type', len(api.E_Open('', 'X', -1)))
        out('missing_series', (api.E_Date('DCE|F|M|2401', 'M', 1), len(api.E_Close('DCE|F|M|2401', 'M', 1))))
        # The daily series: 2000 bars, its lists trimmed to the newest 1000.
        out('closed_0', api.E_CloseD(0))
        out('closed_999', api.E_CloseD(999, C))
        out('closed_past_list', error(lambda: api.E_CloseD(1000)))
        out('closed_at_index', api.E_CloseD(2000))
        out('closed_negative', error(lambda: api.E_CloseD(-1)))
        out('closed_no_daily', api.E_CloseD(0, 'DCE|F|M|2401'))
        out('daily_others', (api.E_OpenD(0), api.E_HighD(0), api.E_LowD(0), api.E_AverageD(0)))
        out('averaged_type', error(lambda: api.E_AverageD('x')))
        out('closed_wrapper', CloseD(1))
        # Bar records: no bar after the current one; the tick form.
        info = api.E_HisBarsInfo('', '', 0, 10)
        out('info_count', (type(info).__name__, len(info)))
        out('info_bar', info[-1])
        ticks = api.E_HisBarsInfo(C, 'T', 0, 2)
        out('info_ticks', (len(ticks), list(ticks[0]), [t['DateTimeStamp'] for t in ticks]))
        out('info_none', (len(api.E_HisBarsInfo('', '', 0, 0)), len(api.E_HisBarsInfo('DCE|F|M|2401', 'M', 1, 5))))
        out('info_negative', error(lambda: api.E_HisBarsInfo(C, 'M', -1, 5)))
    if bar == 2999 or bar == 3000:
        out('close_%d' % bar, floats(api.E_Close('')))
        out('current_%d' % bar, (api.E_CurrentBar(''), api.E_MaxBarsBack()))


# ---- The state of a series: 120 bars of 'M' 5 ----

statuses = []


def on_state(context):
    bar = api.E_CurrentBar('')
    if context.strategyStatus() == 'C':
        out('live', (bar, api.E_BarStatus(''), api.E_BarCount(''),
                     [d['DateTimeStamp'] for d in api.E_HisBarsInfo('', '', 0, 3)]))
        return
    statuses.append(api.E_BarStatus(''))
    if bar == 1:
        out('setbarinterval_late', error(lambda: api.E_SetBarInterval(C, 'M', 1, 100)))
        out('subquote_late', error(lambda: api.E_SubQuote('DCE|F|M|2401')))
        out('sethisdata_late', error(lambda: api.E_SetHisData(C, 'M', 1, '/nonexistent/h.csv')))
    if bar == 37:
        out('trade_date', api.E_TradeDate(''))
        out('current_bar', api.E_CurrentBar(''))
        out('exists', (api.E_HistoryDataExist(''), api.E_HistoryDataExist(C, 'M', 5),
                       api.E_HistoryDataExist('DCE|F|M|2401', 'M', 5), api.E_HistoryDataExist(C)))
        out('bar_count', (api.E_BarCount(''), api.E_BarCount(C, 'M', 5), api.E_BarCount(C, 'M', 1)))
        out('bar_type', (api.E_BarType(), api.E_BarInterval(), api.E_BarType('ignored')))
        out('maxbarsback', api.E_MaxBarsBack())
        out('calc_trade_date', (api.E_CalcTradeDate(C, 20240105213000000), api.E_CalcTradeDate('', 20240105213000000),
                                api.E_CalcTradeDate('DCE|F|M|2401', 20240105213000000), api.E_CalcTradeDate(C)))
        out('calc_trade_date_type', error(lambda: api.E_CalcTradeDate(5)))
        out('bar_status_type', error(lambda: api.E_BarStatus(1)))


def hisover_callback(context):
    if g_params['case'] == 'state':
        out('statuses', (len(statuses), statuses[0], sorted(set(statuses[1:-1])), statuses[-1]))


# ---- History from csv files ----

HEADING = 'TradeDate,DateTimeStamp,TotalQty,PositionQty,LastPrice,KLineQty,Open,High,Low,Settle\n'


def csv_initialize():
    path = os.path.join(folder(), 'history.csv')
    with open(path, 'w') as f:
        f.write(HEADING)
        f.write('20190102,20190102093000500,10,5,100.5,1,100.0,101.0,99.5,100.2\n')
        # The same stamp: the same bar.
        f.write('20190102,20190102093000500,12,6,100.7,2,100.0,101.2,99.5,100.3\n')
        # Nine fields: skipped.
        f.write('20190102,20190102093030000,1,1,1.0,1,1.0,1.0,1.0\n')
        f.write('20190102,20190102093100000,20,7,101.5,3,100.8,102.0,100.6,101.1\n')
    out('txt', error(lambda: api.E_SetHisData(C, 'M', 1, os.path.join(folder(), 'history.txt'))))
    out('missing', error(lambda: api.E_SetHisData(C, 'M', 1, os.path.join(folder(), 'missing.csv'))))
    out('none', error(lambda: api.E_SetHisData(C, 'M', 1, None)))
    out('absent', error(lambda: api.E_SetHisData(C, 'M', 1)))
    out('bad_type', error(lambda: api.E_SetHisData(C, 'X', 1, path)))
    out('good', api.E_SetHisData(C, 'M', 1, path, 2000, 1))
    out('repeated', api.E_SetHisData(C, 'M', 1, path, 2000, 1))
    out('after_setbarinterval', api.E_SetBarInterval(C, 'M', 5, 100))
    out('after_subquote', api.E_SubQuote('DCE|F|M|2401'))
    out('info_in_p', (len(api.E_HisBarsInfo('', '', 0, 10)), len(api.E_HisBarsInfo(C, 'M', 1, 10))))
    out('close_in_p', len(api.E_Close('')))


def on_csv(context):
    out('bar', (context.strategyStatus(), api.E_CurrentBar(''), api.E_Date(''), api.E_Time(''),
                [float(v) for v in api.E_Close('')], [float(v) for v in api.E_High('')],
                [int(v) for v in api.E_Vol('')], [int(v) for v in api.E_OpenInt('')]))
    if api.E_CurrentBar('') == 2:
        info = api.E_HisBarsInfo('', '', 0, 5)
        out('info', [(d['DateTimeStamp'], d['LastPrice'], d['KLineQty']) for d in info])


# ---- Series set-up during initialize ----

def setup_initialize():
    out('q', api.E_SetBarInterval(C, 'M', 1, 300))
    out('date', api.E_SetBarInterval(C, 'M', 3, '20240105', 1000, 0))
    out('range', api.E_SetBarInterval(C, 'M', 5, [20240105093000, 20240106150000]))
    out('all', api.E_SetBarInterval(C, 'M', 8, 'A'))
    out('none', api.E_SetBarInterval(C, 'D', 1, 'N'))
    for sample in ([20240105, 1], 'X', '20240230', [20240106150000, 20240105093000],
                   [20240105093000], [20240105096000, 20240106150000], 12.5, 'AN'):
        out('sample %r' % (sample,), error(lambda: api.E_SetBarInterval(C, 'M', 7, sample)))
    out('sample absent', error(lambda: api.E_SetBarInterval(C, 'M', 7)))
    out('empty_contract', api.E_SetBarInterval('', 'M', 1, 300))
    out('bad_type', error(lambda: api.E_SetBarInterval(C, 'X', 1, 300)))
    out('absent_type', error(lambda: api.E_SetBarInterval(C)))
    out('not_text', error(lambda: api.E_SetBarInterval(5, 'M', 1, 300)))
    out('repeated', api.E_SetBarInterval(C, 'M', 1, 300))
    results = [api.E_SetBarInterval('DCE|F|M|%d' % (2400 + i), 'M', 1, 'A') for i in range(45)]
    out('filled', (len(results), set(results)))
    out('fifty_first', api.E_SetBarInterval('DCE|F|M|2500', 'M', 1, 'A'))
    out('bar_type', (api.E_BarType(), api.E_BarInterval()))
    out('subquote_none', error(lambda: api.E_SubQuote()))
    out('subquote_int', error(lambda: api.E_SubQuote(5)))
    out('subquote_eleven', api.E_SubQuote('', 7, *['CZCE|F|SR|%d' % (2401 + i) for i in range(11)]))
    out('unsubquote', api.E_UnsubQuote())
