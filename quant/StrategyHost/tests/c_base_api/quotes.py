# The quote functions over the quote records the scenario sends: the first
# (SnapshotAnswer) is stored only, each push after it triggers one stage.
import c_base_api as api

C = 'SHFE|F|CU|2309'
MAIN = 'SHFE|Z|CU|MAIN'
UNKNOWN = 'DCE|F|M|2401'

# The functions of one slot each, with the slot their value comes from.
SLOTS = [('E_Q_PreClose', 0), ('E_Q_PreSettlePrice', 1), ('E_Q_PreOpenInt', 2), ('E_Q_Open', 3),
         ('E_Q_Last', 4), ('E_Q_High', 5), ('E_Q_Low', 6), ('E_Q_HisHigh', 7), ('E_Q_HisLow', 8),
         ('E_Q_UpperLimit', 9), ('E_Q_LowLimit', 10), ('E_Q_TotalVol', 11), ('E_Q_OpenInt', 12),
         ('E_Q_AvgPrice', 13), ('E_Q_SettlePrice', 15), ('E_Q_LastVol', 16), ('E_Q_BuyTotalVol', 25),
         ('E_Q_SellTotalVol', 26), ('E_Q_TurnOver', 27), ('E_Q_TheoryPrice', 30), ('E_Q_Sigma', 31),
         ('E_Q_Delta', 32), ('E_Q_Gamma', 33), ('E_Q_Vega', 34), ('E_Q_Theta', 35), ('E_Q_Rho', 36),
         ('E_Q_PriceChg', 112), ('E_Q_PriceChgRadio', 113), ('E_Q_OpenIntFlag', 114)]

stage = [0]


def out(label, value):
    with open(g_params['golden_out'], 'a', encoding='utf-8') as f:
        f.write('%s=%r\n' % (label, value))


def error(call):
    try:
        return ('no error', call())
    except Exception as e:
        return (type(e).__name__, str(e))


def initialize(context):
    out('before_quotes', (api.E_Q_Last(''), api.E_Q_TotalVol(''), api.E_Q_UpdateTime(''), api.E_QuoteDataExist('')))
    out('initialize', 'done')


def handle_data(context):
    if context.triggerType() not in ('S', 'D'):
        return
    stage[0] += 1
    s = stage[0]
    if s == 1:
        # Every slot its own value: the table of single-slot functions.
        for name, slot in SLOTS:
            out('%s(%d)' % (name, slot), getattr(api, name)(C))
        out('close', api.E_Q_Close(C))
        out('default', (api.E_Q_Last(''), api.E_Q_Close(''), api.E_QuoteDataExist('')))
        out('main', (api.E_Q_Last(MAIN), api.E_Q_UpdateTime(MAIN), api.E_QuoteDataExist(MAIN)))
        out('time', (api.E_Q_UpdateTime(C), api.E_Q_LastDate(C), api.E_Q_LastTime(C)))
        out('bid', (api.E_Q_BidPrice(C), api.E_Q_BidPrice(C, 2), api.E_Q_BidPrice(C, 0), api.E_Q_BidPrice(C, 11),
                    api.E_Q_BidPrice(C, 3), api.E_Q_BidVol(C, 3), api.E_Q_BidVol(C, 2), api.E_Q_BidVol(C, 11)))
        out('ask', (api.E_Q_AskPrice(C), api.E_Q_AskVol(C), api.E_Q_AskPrice(C, 2), api.E_Q_AskVol(C, 0)))
        out('unknown', (api.E_Q_Last(UNKNOWN), api.E_Q_TotalVol(UNKNOWN), api.E_Q_Close(UNKNOWN),
                        api.E_Q_UpdateTime(UNKNOWN), api.E_Q_LastDate(UNKNOWN), api.E_Q_LastTime(UNKNOWN),
                        api.E_Q_BidPrice(UNKNOWN), api.E_Q_AskVol(UNKNOWN), api.E_QuoteDataExist(UNKNOWN)))
        out('constant', (api.E_Q_InsideVol(1, 2), api.E_Q_OutsideVol(), api.E_Q_AskPriceFlag(C),
                         api.E_Q_BidPriceFlag(None), api.E_Q_TodayEntryVol(), api.E_Q_TodayExitVol(x=1)))
        out('unsubquote', (api.E_UnsubQuote(), api.E_UnsubQuote(C)))
        out('no_contract', error(lambda: api.E_Q_Last()))
        out('none_contract', error(lambda: api.E_Q_TotalVol(None)))
        out('level_text', error(lambda: api.E_Q_AskPrice(C, '1')))
        out('exist_int', error(lambda: api.E_QuoteDataExist(1)))
        out('subquote_late', error(lambda: api.E_SubQuote('DCE|F|M|2401')))
        out('wrappers', (Q_Last(), Q_BidPrice(C, 2), Q_InsideVol(1, 2)))
    elif s == 2:
        out('close_without_14', api.E_Q_Close(C))
    elif s == 3:
        out('close_only_0', api.E_Q_Close(C))
        out('unset', (api.E_Q_Last(C), api.E_Q_TotalVol(C), api.E_Q_UpdateTime(C), api.E_Q_LastDate(C),
                      api.E_Q_LastTime(C), api.E_Q_BidPrice(C), api.E_Q_BidVol(C), api.E_QuoteDataExist(C)))
    elif s == 4:
        out('close_none', api.E_Q_Close(C))
