# The strategy's simulated position in one contract: a buy of 2 at the close
# of bar 10 (109.0), read on its bar and on bar 12, then sold at bar 13's
# close and read flat.
import c_base_api as api

IRON = 'DCE|F|I|2701'
READS = ('E_BuyPosition', 'E_SellPosition', 'E_CurrentContracts', 'E_MarketPosition', 'E_AvgEntryPrice',
         'E_EntryPrice', 'E_EntryDate', 'E_EntryTime', 'E_BarsSinceEntry', 'E_BarsSinceLastEntry',
         'E_BarsSinceLastBuyEntry', 'E_BarsSinceLastSellEntry', 'E_BarsSinceExit', 'E_ExitDate', 'E_ExitPrice',
         'E_ExitTime', 'E_LastEntryDate', 'E_LastEntryPrice', 'E_LastEntryTime', 'E_LastBuyEntryPrice',
         'E_LastSellEntryPrice', 'E_HighestSinceLastBuyEntry', 'E_LowestSinceLastBuyEntry',
         'E_HighestSinceLastSellEntry', 'E_LowestSinceLastSellEntry', 'E_PositionProfit', 'E_ContractProfit')


def out(label, value):
    with open(g_params['golden_out'], 'a', encoding='utf-8') as f:
        f.write('%s=%r\n' % (label, value))


def error(call):
    try:
        return ('no error', call())
    except Exception as e:
        return (type(e).__name__, str(e))


def reads(*args):
    return [(name[2:], getattr(api, name)(*args)) for name in READS]


def initialize(context):
    out('initialize', (api.E_BuyPosition(IRON), api.E_BarsSinceEntry(IRON), api.E_EntryDate(IRON)))


def handle_data(context):
    bar = api.E_CurrentBar('')
    if bar == 10:
        api.E_Buy(2, 109.0, IRON)
        out('fill_bar', (api.E_BarsSinceEntry(IRON), api.E_BuyPosition(IRON)))
    elif bar == 12:
        out('long', reads(IRON))
        out('one_account', (api.E_BuyPosition(IRON, 'ACC1'), api.E_BuyPosition(IRON, 'ACC1', 'T'),
                            api.E_BuyPosition(IRON, 'ACC1', 'B'), api.E_BuyPosition(IRON, 'OTHER'),
                            api.E_BarsSinceEntry(IRON, 'OTHER'), api.E_EntryDate(IRON, 'OTHER')))
        out('default_contract', (api.E_BuyPosition(''), BuyPosition(), MarketPosition(IRON)))
        out('refused', (error(lambda: api.E_AvgEntryPrice()), error(lambda: api.E_BuyPosition(1))))
    elif bar == 13:
        api.E_Sell(2, 112.0, IRON)
        out('flat', reads(IRON))
