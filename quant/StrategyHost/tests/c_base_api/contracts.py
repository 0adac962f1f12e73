# The contract, exchange and session queries over the records the scenario
# sends; g_params['part'] picks 'all' or 'names' (the display names alone,
# for the runs in other languages). The default contract is an option.
import time

import c_base_api as api

OPTION = 'ZCE|O|SR|2105C5200'
PUT = 'ZCE|O|SR|2105P5200'
CU = 'SHFE|F|CU|2701'
MAIN = 'SHFE|Z|CU|MAIN'
DAY = 'DCE|F|M|2701'
FIVE = 'ZCE|F|SR|2701'
WIDE = 'INE|F|SC|2701'
BARE = 'GFEX|F|SI|2701'
UNKNOWN = 'XYZ|F|A|1'


def out(label, value):
    with open(g_params['golden_out'], 'a', encoding='utf-8') as f:
        f.write('%s=%r\n' % (label, value))


def error(call):
    try:
        return ('no error', call())
    except Exception as e:
        return (type(e).__name__, str(e))


def initialize(context):
    out('initialize', g_params['part'])


def handle_data(context):
    bar = api.E_CurrentBar('')
    if g_params['part'] == 'names':
        if bar == 3:
            out('names', (api.E_SymbolName(MAIN), api.E_SymbolName(CU), api.E_SymbolName('SHFE|Z|CU|INDEX'),
                          api.E_SymbolName('SHFE|Z|CU|NEARBY'), api.E_SymbolName(UNKNOWN)))
        return
    if bar <= 2:
        # The history: the present is the current bar's.
        out('history_%d' % bar, (api.E_CurrentDate(), api.E_CurrentTime(), api.E_TradeSessionBeginTime(CU),
                                 api.E_TradeSessionEndTime(CU, 0, 0)))
        return
    if bar != 3:
        return
    out('bidasksize', [api.E_BidAskSize(c) for c in (CU, 'CFFEX|F|IF|2701', UNKNOWN, '', 'DCE|F|M|1',
                                                     'GFEX|F|SI|1', 'ZCE|F|SR|1', 'INE|F|SC|1', 'SHFE|')])
    # Field reads: one record with a distinct value in every field.
    fields = ('E_GetTrendContract', 'E_RelativeSymbol', 'E_ExchangeName', 'E_SymbolType', 'E_PriceTick',
              'E_PriceScale', 'E_ContractUnit', 'E_OptionStyle', 'E_ExpiredDate', 'E_CanTrade')
    for name in fields:
        f = getattr(api, name)
        out(name, (f(CU), f(UNKNOWN)))
    out('default', (api.E_Symbol(), api.E_Symbol('ignored'), api.E_PriceTick(''), api.E_CanTrade('')))
    # Sessions of the day template 09:00 '3', 10:15 '4', 10:30 '3', 11:30 '5'.
    out('next', [api.E_GetNextTimeInfo(DAY, t) for t in (0.102, 0.12, 0.1015, 0.09, 0.0)])
    out('next_night', [api.E_GetNextTimeInfo(CU, t) for t in (0.23, 0.0030, 0.0930)])
    out('next_missing', (api.E_GetNextTimeInfo(BARE, 0.1), api.E_GetNextTimeInfo(UNKNOWN, 0.1)))
    out('sessions', [(api.E_GetSessionStartTime(DAY, i), api.E_GetSessionEndTime(DAY, i)) for i in (0, 1, 2, 7, -1)])
    out('session_count', (api.E_GetSessionCount(DAY), api.E_GetSessionCount(FIVE), api.E_GetSessionCount(WIDE),
                          api.E_GetSessionCount(BARE), api.E_GetSessionCount(UNKNOWN)))
    # The fifth point opens no session: index 2 is past the session count.
    out('five_points', (api.E_GetSessionStartTime(FIVE, 2), api.E_GetSessionEndTime(FIVE, 1),
                        api.E_TradeSessionBeginTime(FIVE, 20240108, 2), api.E_TradeSessionEndTime(FIVE, 20240108, 1)))
    out('sixteen_points', (api.E_GetSessionEndTime(WIDE, 7), api.E_GetSessionStartTime(WIDE, 8),
                           api.E_GetNextTimeInfo(WIDE, 0.2359)))
    # A Monday's night session opens on the Friday, its end lies on the Saturday.
    out('trade_session', (api.E_TradeSessionBeginTime(CU, 20240108, 0), api.E_TradeSessionEndTime(CU, 20240108, 0),
                          api.E_TradeSessionBeginTime(CU, 20240108, 1), api.E_TradeSessionEndTime(CU, 20240110, 2),
                          api.E_TradeSessionBeginTime(CU, 20240108, 3), api.E_TradeSessionBeginTime(CU, 20240108, -1),
                          api.E_TradeSessionBeginTime(UNKNOWN, 20240108, 0)))
    out('timediff', (api.E_TimeDiff(0.093, 0.113), api.E_TimeDiff(0.113, 0.093), api.E_TimeDiff(0.093015),
                     api.E_TimeDiff(20240105.093, 20240106.0931)))
    out('options', (api.E_OptionType(OPTION), api.E_OptionType(PUT), api.E_OptionType(CU), api.E_OptionType(''),
                    api.E_OptionType('XYZ|O|A|1C')))
    out('strike', api.E_StrikePrice())
    out('symbolname', (api.E_SymbolName(MAIN), api.E_SymbolName(CU), api.E_SymbolName(''), api.E_SymbolName(UNKNOWN),
                       api.E_SymbolName('SHFE|Z|CU|SUM'), api.E_SymbolName('SHFE|Z|CU|SUMF'),
                       api.E_SymbolName('SHFE|Z|CU|SPREAD')))
    out('margin', (api.E_MarginRatio(CU), api.E_MarginRatio(''), api.E_MarginRatio(UNKNOWN)))
    out('maxsingle', (api.E_MaxSingleTradeSize(), api.E_MaxSingleTradeSize(5)))
    # Exchange states: SHFE 60 s ahead with '3', the commodity SHFE|F|AL '5'.
    ahead = time.mktime(time.strptime(api.E_ExchangeTime('SHFE'), '%Y-%m-%d %H:%M:%S')) - time.time()
    out('exchange_time', (abs(ahead - 60) <= 1.5, api.E_ExchangeTime(CU), api.E_ExchangeTime('CZCE')))
    out('exchange_status', (api.E_ExchangeStatus('SHFE'), api.E_ExchangeStatus('CZCE'), api.E_ExchangeStatus(CU)))
    out('commodity_status', (api.E_CommodityStatus('SHFE|F|AL'), api.E_CommodityStatus(CU),
                             api.E_CommodityStatus('SHFE|F|ZN'), api.E_CommodityStatus(UNKNOWN)))
    # The local clock: sessions around the present.
    out('in_session', [api.E_IsInSession(c) for c in ('CFFEX|F|IF|HOLD', 'CFFEX|F|IF|PAST', 'CFFEX|F|IF|NIGHT',
                                                      'CFFEX|F|IF|GAP', UNKNOWN)])
    now = time.localtime()
    date, clock = api.E_CurrentDate(), api.E_CurrentTime()
    mine = time.mktime(now)
    theirs = time.mktime(time.strptime('%d %06d' % (date, round(clock * 1e9) // 1000), '%Y%m%d %H%M%S'))
    out('present', (type(date).__name__, type(clock).__name__, abs(theirs - mine) <= 2))
    out('errors', (error(lambda: api.E_PriceTick(1)), error(lambda: api.E_GetSessionStartTime(DAY, 'a')),
                   error(lambda: api.E_TimeDiff('a')), error(lambda: api.E_GetNextTimeInfo()),
                   error(lambda: api.E_TradeSessionBeginTime(CU, 1.5))))
    out('wrappers', (PriceTick(CU), SymbolName(CU), TimeDiff(0.093, 0.113), GetSessionCount(DAY),
                     TradeSessionEndTime(CU, 20240108), BidAskSize(), MaxSingleTradeSize()))
