# zq_base_api: the Python layer over c_base_api. StrategyHost imports it
# after the strategy module and copies its names into the builtins, so a
# strategy calls its functions without an import.
#
# Each function of c_base_api gets a wrapper here named without its "E_"
# prefix, with the defaults its family gives passed positionally (the log
# wrappers pass their argument tuple). c_base_api is looked up when a
# wrapper is called, never at import: the client's interpreter imports this
# module too, and its c_base_api is empty.


def _api(name):
    import c_base_api
    return getattr(c_base_api, name)


# ---- Bars and history ----


def Date(contractNo='', kLineType='', kLineValue=0):
    return _api('E_Date')(contractNo, kLineType, kLineValue)


def Time(contractNo='', kLineType='', kLineValue=0):
    return _api('E_Time')(contractNo, kLineType, kLineValue)


def Open(contractNo='', kLineType='', kLineValue=0):
    return _api('E_Open')(contractNo, kLineType, kLineValue)


def High(contractNo='', kLineType='', kLineValue=0):
    return _api('E_High')(contractNo, kLineType, kLineValue)


def Low(contractNo='', kLineType='', kLineValue=0):
    return _api('E_Low')(contractNo, kLineType, kLineValue)


def Close(contractNo='', kLineType='', kLineValue=0):
    return _api('E_Close')(contractNo, kLineType, kLineValue)


def Average(contractNo='', kLineType='', kLineValue=0):
    return _api('E_Average')(contractNo, kLineType, kLineValue)


def OpenD(daysAgo=0, contractNo=''):
    return _api('E_OpenD')(daysAgo, contractNo)


def HighD(daysAgo=0, contractNo=''):
    return _api('E_HighD')(daysAgo, contractNo)


def LowD(daysAgo=0, contractNo=''):
    return _api('E_LowD')(daysAgo, contractNo)


def CloseD(daysAgo=0, contractNo=''):
    return _api('E_CloseD')(daysAgo, contractNo)


def AverageD(daysAgo=0, contractNo=''):
    return _api('E_AverageD')(daysAgo, contractNo)


def Vol(contractNo='', kLineType='', kLineValue=0):
    return _api('E_Vol')(contractNo, kLineType, kLineValue)


def OpenInt(contractNo='', kLineType='', kLineValue=0):
    return _api('E_OpenInt')(contractNo, kLineType, kLineValue)


def TradeDate(contractNo='', kLineType='', kLineValue=0):
    return _api('E_TradeDate')(contractNo, kLineType, kLineValue)


def BarCount(contractNo='', kLineType='', kLineValue=0):
    return _api('E_BarCount')(contractNo, kLineType, kLineValue)


def CurrentBar(contractNo='', kLineType='', kLineValue=0):
    return _api('E_CurrentBar')(contractNo, kLineType, kLineValue)


def BarStatus(contractNo='', kLineType='', kLineValue=0):
    return _api('E_BarStatus')(contractNo, kLineType, kLineValue)


def HistoryDataExist(contractNo='', kLineType='', kLineValue=0):
    return _api('E_HistoryDataExist')(contractNo, kLineType, kLineValue)


def HisData(dataType, kLineType='', kLineValue=0, contractNo='', maxLength=0):
    return _api('E_HisData')(dataType, kLineType, kLineValue, contractNo, maxLength)


def HisBarsInfo(contractNo='', kLineType='', kLineValue=0, maxLength=0):
    return _api('E_HisBarsInfo')(contractNo, kLineType, kLineValue, maxLength)


def CalcTradeDate(contractNo='', dateTime=0):
    return _api('E_CalcTradeDate')(contractNo, dateTime)


def BarInterval():
    return _api('E_BarInterval')()


def BarType():
    return _api('E_BarType')()


def MaxBarsBack():
    return _api('E_MaxBarsBack')()


def SetBarInterval(contractNo, barType, barInterval, sampleConfig, dataMaxLen=2000, isTrigger=True):
    return _api('E_SetBarInterval')(contractNo, barType, barInterval, sampleConfig, dataMaxLen, int(bool(isTrigger)))


def SetHisData(contractNo, barType, barInterval, path, dataMaxLen=2000, isTrigger=True):
    return _api('E_SetHisData')(contractNo, barType, barInterval, path, dataMaxLen, int(bool(isTrigger)))


# ---- Quotes ----


def Q_UpdateTime(contractNo=''):
    return _api('E_Q_UpdateTime')(contractNo)


def Q_PreClose(contractNo=''):
    return _api('E_Q_PreClose')(contractNo)


def Q_SettlePrice(contractNo=''):
    return _api('E_Q_SettlePrice')(contractNo)


def Q_BuyTotalVol(contractNo=''):
    return _api('E_Q_BuyTotalVol')(contractNo)


def Q_SellTotalVol(contractNo=''):
    return _api('E_Q_SellTotalVol')(contractNo)


def Q_AskPrice(contractNo='', level=1):
    return _api('E_Q_AskPrice')(contractNo, level)


def Q_AskPriceFlag(*args):
    return _api('E_Q_AskPriceFlag')(*args)


def Q_AskVol(contractNo='', level=1):
    return _api('E_Q_AskVol')(contractNo, level)


def Q_AvgPrice(contractNo=''):
    return _api('E_Q_AvgPrice')(contractNo)


def Q_BidPrice(contractNo='', level=1):
    return _api('E_Q_BidPrice')(contractNo, level)


def Q_BidPriceFlag(*args):
    return _api('E_Q_BidPriceFlag')(*args)


def Q_BidVol(contractNo='', level=1):
    return _api('E_Q_BidVol')(contractNo, level)


def Q_Close(contractNo=''):
    return _api('E_Q_Close')(contractNo)


def Q_High(contractNo=''):
    return _api('E_Q_High')(contractNo)


def Q_HisHigh(contractNo=''):
    return _api('E_Q_HisHigh')(contractNo)


def Q_HisLow(contractNo=''):
    return _api('E_Q_HisLow')(contractNo)


def Q_InsideVol(*args):
    return _api('E_Q_InsideVol')(*args)


def Q_Last(contractNo=''):
    return _api('E_Q_Last')(contractNo)


def Q_LastDate(contractNo=''):
    return _api('E_Q_LastDate')(contractNo)


def Q_LastTime(contractNo=''):
    return _api('E_Q_LastTime')(contractNo)


def Q_LastVol(contractNo=''):
    return _api('E_Q_LastVol')(contractNo)


def Q_Low(contractNo=''):
    return _api('E_Q_Low')(contractNo)


def Q_LowLimit(contractNo=''):
    return _api('E_Q_LowLimit')(contractNo)


def Q_Open(contractNo=''):
    return _api('E_Q_Open')(contractNo)


def Q_OpenInt(contractNo=''):
    return _api('E_Q_OpenInt')(contractNo)


def Q_OpenIntFlag(contractNo=''):
    return _api('E_Q_OpenIntFlag')(contractNo)


def Q_OutsideVol(*args):
    return _api('E_Q_OutsideVol')(*args)


def Q_PreOpenInt(contractNo=''):
    return _api('E_Q_PreOpenInt')(contractNo)


def Q_PreSettlePrice(contractNo=''):
    return _api('E_Q_PreSettlePrice')(contractNo)


def Q_PriceChg(contractNo=''):
    return _api('E_Q_PriceChg')(contractNo)


def Q_PriceChgRadio(contractNo=''):
    return _api('E_Q_PriceChgRadio')(contractNo)


def Q_TodayEntryVol(*args):
    return _api('E_Q_TodayEntryVol')(*args)


def Q_TodayExitVol(*args):
    return _api('E_Q_TodayExitVol')(*args)


def Q_TotalVol(contractNo=''):
    return _api('E_Q_TotalVol')(contractNo)


def Q_TurnOver(contractNo=''):
    return _api('E_Q_TurnOver')(contractNo)


def Q_UpperLimit(contractNo=''):
    return _api('E_Q_UpperLimit')(contractNo)


def Q_TheoryPrice(contractNo=''):
    return _api('E_Q_TheoryPrice')(contractNo)


def Q_Sigma(contractNo=''):
    return _api('E_Q_Sigma')(contractNo)


def Q_Delta(contractNo=''):
    return _api('E_Q_Delta')(contractNo)


def Q_Gamma(contractNo=''):
    return _api('E_Q_Gamma')(contractNo)


def Q_Vega(contractNo=''):
    return _api('E_Q_Vega')(contractNo)


def Q_Theta(contractNo=''):
    return _api('E_Q_Theta')(contractNo)


def Q_Rho(contractNo=''):
    return _api('E_Q_Rho')(contractNo)


def QuoteDataExist(contractNo=''):
    return _api('E_QuoteDataExist')(contractNo)


def SubQuote(*contractNo):
    return _api('E_SubQuote')(*contractNo)


def UnsubQuote(*contractNo):
    return _api('E_UnsubQuote')(*contractNo)


# ---- Named constants ----


def Enum_Buy():
    return _api('E_Enum_Buy')()


def Enum_Sell():
    return _api('E_Enum_Sell')()


def Enum_Entry():
    return _api('E_Enum_Entry')()


def Enum_Exit():
    return _api('E_Enum_Exit')()


def Enum_ExitToday():
    return _api('E_Enum_ExitToday')()


def Enum_EntryExitIgnore():
    return _api('E_Enum_EntryExitIgnore')()


def Enum_Sended():
    return _api('E_Enum_Sended')()


def Enum_Accept():
    return _api('E_Enum_Accept')()


def Enum_Triggering():
    return _api('E_Enum_Triggering')()


def Enum_Active():
    return _api('E_Enum_Active')()


def Enum_Queued():
    return _api('E_Enum_Queued')()


def Enum_FillPart():
    return _api('E_Enum_FillPart')()


def Enum_Filled():
    return _api('E_Enum_Filled')()


def Enum_Canceling():
    return _api('E_Enum_Canceling')()


def Enum_Modifying():
    return _api('E_Enum_Modifying')()


def Enum_Canceled():
    return _api('E_Enum_Canceled')()


def Enum_PartCanceled():
    return _api('E_Enum_PartCanceled')()


def Enum_Fail():
    return _api('E_Enum_Fail')()


def Enum_Suspended():
    return _api('E_Enum_Suspended')()


def Enum_Apply():
    return _api('E_Enum_Apply')()


def Enum_Period_Tick():
    return _api('E_Enum_Period_Tick')()


def Enum_Period_Dyna():
    return _api('E_Enum_Period_Dyna')()


def Enum_Period_Second():
    return _api('E_Enum_Period_Second')()


def Enum_Period_Min():
    return _api('E_Enum_Period_Min')()


def Enum_Period_Hour():
    return _api('E_Enum_Period_Hour')()


def Enum_Period_Day():
    return _api('E_Enum_Period_Day')()


def Enum_Period_Week():
    return _api('E_Enum_Period_Week')()


def Enum_Period_Month():
    return _api('E_Enum_Period_Month')()


def Enum_Period_Year():
    return _api('E_Enum_Period_Year')()


def Enum_Period_DayX():
    return _api('E_Enum_Period_DayX')()


def RGB_Red():
    return _api('E_RGB_Red')()


def RGB_Green():
    return _api('E_RGB_Green')()


def RGB_Blue():
    return _api('E_RGB_Blue')()


def RGB_Yellow():
    return _api('E_RGB_Yellow')()


def RGB_Purple():
    return _api('E_RGB_Purple')()


def RGB_Gray():
    return _api('E_RGB_Gray')()


def RGB_Brown():
    return _api('E_RGB_Brown')()


def Enum_Order_Market():
    return _api('E_Enum_Order_Market')()


def Enum_Order_Limit():
    return _api('E_Enum_Order_Limit')()


def Enum_Order_MarketStop():
    return _api('E_Enum_Order_MarketStop')()


def Enum_Order_LimitStop():
    return _api('E_Enum_Order_LimitStop')()


def Enum_Order_Execute():
    return _api('E_Enum_Order_Execute')()


def Enum_Order_Abandon():
    return _api('E_Enum_Order_Abandon')()


def Enum_Order_Enquiry():
    return _api('E_Enum_Order_Enquiry')()


def Enum_Order_Offer():
    return _api('E_Enum_Order_Offer')()


def Enum_Order_Iceberg():
    return _api('E_Enum_Order_Iceberg')()


def Enum_Order_Ghost():
    return _api('E_Enum_Order_Ghost')()


def Enum_Order_Swap():
    return _api('E_Enum_Order_Swap')()


def Enum_Order_SpreadApply():
    return _api('E_Enum_Order_SpreadApply')()


def Enum_Order_HedgApply():
    return _api('E_Enum_Order_HedgApply')()


def Enum_Order_OptionAutoClose():
    return _api('E_Enum_Order_OptionAutoClose')()


def Enum_Order_FutureAutoClose():
    return _api('E_Enum_Order_FutureAutoClose')()


def Enum_Order_MarketOptionKeep():
    return _api('E_Enum_Order_MarketOptionKeep')()


def Enum_GFD():
    return _api('E_Enum_GFD')()


def Enum_GTC():
    return _api('E_Enum_GTC')()


def Enum_GTD():
    return _api('E_Enum_GTD')()


def Enum_IOC():
    return _api('E_Enum_IOC')()


def Enum_FOK():
    return _api('E_Enum_FOK')()


def Enum_Speculate():
    return _api('E_Enum_Speculate')()


def Enum_Hedge():
    return _api('E_Enum_Hedge')()


def Enum_Spread():
    return _api('E_Enum_Spread')()


def Enum_Market():
    return _api('E_Enum_Market')()


def Enum_Data_Close():
    return _api('E_Enum_Data_Close')()


def Enum_Data_Open():
    return _api('E_Enum_Data_Open')()


def Enum_Data_Average():
    return _api('E_Enum_Data_Average')()


def Enum_Data_High():
    return _api('E_Enum_Data_High')()


def Enum_Data_Low():
    return _api('E_Enum_Data_Low')()


def Enum_Data_Median():
    return _api('E_Enum_Data_Median')()


def Enum_Data_Typical():
    return _api('E_Enum_Data_Typical')()


def Enum_Data_Weighted():
    return _api('E_Enum_Data_Weighted')()


def Enum_Data_Vol():
    return _api('E_Enum_Data_Vol')()


def Enum_Data_Opi():
    return _api('E_Enum_Data_Opi')()


def Enum_Data_Time():
    return _api('E_Enum_Data_Time')()


# ---- Trade commands and strategy control ----


def Buy(share=0, price=0.0, contractNo='', needCover=0, userNo='', hedge=''):
    return _api('E_Buy')(share, price, contractNo, needCover, userNo, hedge)


def SellShort(share=0, price=0.0, contractNo='', needCover=0, userNo='', hedge=''):
    return _api('E_SellShort')(share, price, contractNo, needCover, userNo, hedge)


def BuyToCover(share=0, price=0.0, contractNo='', userNo='', coverFlag='A', hedge=''):
    return _api('E_BuyToCover')(share, price, contractNo, userNo, coverFlag, hedge)


def Sell(share=0, price=0.0, contractNo='', userNo='', coverFlag='A', hedge=''):
    return _api('E_Sell')(share, price, contractNo, userNo, coverFlag, hedge)


def A_SendOrder(userNo, contractNo, orderDirct, entryOrExit, orderQty, orderPrice, orderType='2', validType='0',
                hedge='T', strategyType='N', triggerMode='N', triggerCondition='N', triggerPrice=0.0, remark=''):
    return _api('E_A_SendOrder')(userNo, contractNo, orderDirct, entryOrExit, orderQty, orderPrice, orderType,
                                 validType, hedge, strategyType, triggerMode, triggerCondition, triggerPrice, remark)


def A_ModifyOrder(localOrderId, orderQty, orderPrice):
    return _api('E_A_ModifyOrder')(localOrderId, orderQty, orderPrice)


def A_DeleteOrder(localOrderId, userNo=''):
    return _api('E_A_DeleteOrder')(userNo, localOrderId)


def A_GetOrderNo(localOrderId):
    return _api('E_A_GetOrderNo')(localOrderId)


def DeleteAllOrders(contractNo='', userNo=''):
    return _api('E_DeleteAllOrders')(contractNo, userNo)


def StartTrade():
    return _api('E_StartTrade')()


def StopTrade():
    return _api('E_StopTrade')()


def IsTradeAllowed():
    return _api('E_IsTradeAllowed')()


def UnloadStrategy():
    return _api('E_UnloadStrategy')()


def ReloadStrategy():
    return _api('E_ReloadStrategy')()


def ServerConnectState(server, userNo=''):
    return _api('E_ServerConnectState')(server, userNo)


# ---- Contract, exchange and session queries ----


def BidAskSize(contractNo=''):
    return _api('E_BidAskSize')(contractNo)


def CanTrade(contractNo=''):
    return _api('E_CanTrade')(contractNo)


def ContractUnit(contractNo=''):
    return _api('E_ContractUnit')(contractNo)


def ExchangeName(contractNo=''):
    return _api('E_ExchangeName')(contractNo)


def ExchangeTime(exchangeNo=''):
    return _api('E_ExchangeTime')(exchangeNo)


def ExchangeStatus(exchangeNo=''):
    return _api('E_ExchangeStatus')(exchangeNo)


def CommodityStatus(commodityNo=''):
    return _api('E_CommodityStatus')(commodityNo)


def ExpiredDate(contractNo=''):
    return _api('E_ExpiredDate')(contractNo)


def GetSessionCount(contractNo=''):
    return _api('E_GetSessionCount')(contractNo)


def GetSessionEndTime(contractNo='', index=0):
    return _api('E_GetSessionEndTime')(contractNo, index)


def GetSessionStartTime(contractNo='', index=0):
    return _api('E_GetSessionStartTime')(contractNo, index)


def GetNextTimeInfo(contractNo='', timeStamp=0.0):
    return _api('E_GetNextTimeInfo')(contractNo, timeStamp)


def TradeSessionBeginTime(contractNo='', tradeDate=0, index=0):
    return _api('E_TradeSessionBeginTime')(contractNo, tradeDate, index)


def TradeSessionEndTime(contractNo='', tradeDate=0, index=0):
    return _api('E_TradeSessionEndTime')(contractNo, tradeDate, index)


def CurrentDate():
    return _api('E_CurrentDate')()


def CurrentTime():
    return _api('E_CurrentTime')()


def TimeDiff(datetime1, datetime2=0.0):
    return _api('E_TimeDiff')(datetime1, datetime2)


def IsInSession(contractNo=''):
    return _api('E_IsInSession')(contractNo)


def MarginRatio(contractNo=''):
    return _api('E_MarginRatio')(contractNo)


def MaxSingleTradeSize():
    return _api('E_MaxSingleTradeSize')()


def PriceTick(contractNo=''):
    return _api('E_PriceTick')(contractNo)


def OptionStyle(contractNo=''):
    return _api('E_OptionStyle')(contractNo)


def OptionType(contractNo=''):
    return _api('E_OptionType')(contractNo)


def PriceScale(contractNo=''):
    return _api('E_PriceScale')(contractNo)


def RelativeSymbol(contractNo=''):
    return _api('E_RelativeSymbol')(contractNo)


def StrikePrice():
    return _api('E_StrikePrice')()


def Symbol():
    return _api('E_Symbol')()


def SymbolName(contractNo=''):
    return _api('E_SymbolName')(contractNo)


def SymbolType(contractNo=''):
    return _api('E_SymbolType')(contractNo)


def GetTrendContract(contractNo=''):
    return _api('E_GetTrendContract')(contractNo)


# ---- Plotting, logging and alerts ----


def PlotNumeric(name, value, color=0, main=0, axis=0, barsBack=0, subName=''):
    return _api('E_PlotNumeric')(name, value, color, main, axis, barsBack, subName)


def PlotIcon(value, icon=0, main=0, barsBack=0, subName=''):
    return _api('E_PlotIcon')(value, icon, main, barsBack, subName)


def PlotDot(name, value, icon=0, color=0, main=0, barsBack=0, subName=''):
    return _api('E_PlotDot')(name, value, icon, color, main, barsBack, subName)


def PlotBar(name, vol1, vol2, color=0, main=0, filled=1, barsBack=0, subName=''):
    return _api('E_PlotBar')(name, vol1, vol2, color, main, filled, barsBack, subName)


def PlotText(value, text='', color=0, main=0, barsBack=0, subName=''):
    return _api('E_PlotText')(value, text, color, main, barsBack, subName)


def PlotVertLine(color=0, main=0, axis=0, barsBack=0, subName=''):
    return _api('E_PlotVertLine')(color, main, axis, barsBack, subName)


def PlotPartLine(name, index1, price1, count, price2, color=0, main=0, axis=0, width=1, subName=''):
    return _api('E_PlotPartLine')(name, index1, price1, count, price2, color, main, axis, width, subName)


def PlotStickLine(name, price1, price2, color=0, main=0, axis=0, barsBack=0, subName=''):
    return _api('E_PlotStickLine')(name, price1, price2, color, main, axis, barsBack, subName)


def UnPlotText(main=0, barsBack=0):
    return _api('E_UnPlotText')(main, barsBack)


def UnPlotIcon(main=0, barsBack=0):
    return _api('E_UnPlotIcon')(main, barsBack)


def UnPlotVertLine(main=0, barsBack=0):
    return _api('E_UnPlotVertLine')(main, barsBack)


def UnPlotDot(name, main=0, barsBack=0):
    return _api('E_UnPlotDot')(name, main, barsBack)


def UnPlotBar(name, main=0, barsBack=0):
    return _api('E_UnPlotBar')(name, main, barsBack)


def UnPlotNumeric(name, main=0, barsBack=0):
    return _api('E_UnPlotNumeric')(name, main, barsBack)


def UnPlotPartLine(name, index1, count, main=0):
    return _api('E_UnPlotPartLine')(name, index1, count, main)


def UnPlotStickLine(name, main=0, barsBack=0):
    return _api('E_UnPlotStickLine')(name, main, barsBack)


def LogDebug(*args):
    return _api('E_LogDebug')(args)


def LogInfo(*args):
    return _api('E_LogInfo')(args)


def LogWarn(*args):
    return _api('E_LogWarn')(args)


def LogError(*args):
    return _api('E_LogError')(args)


def Alert(text, beep=0, level='Signal'):
    return _api('E_Alert')(text, beep, level)


def StrategyId():
    return _api('E_StrategyId')()


def StrategyName():
    return _api('E_StrategyName')()


# ---- Strategy settings ----


def Config():
    return _api('E_Config')()


def SetUserNo(*userNo):
    return _api('E_SetUserNo')(*userNo)


def SetInitCapital(capital=10000000):
    return _api('E_SetInitCapital')(capital)


def SetMargin(type, value=0.0, contractNo=''):
    return _api('E_SetMargin')(type, value, contractNo)


def SetTradeFee(type, feeType, feeValue, contractNo=''):
    return _api('E_SetTradeFee')(type, feeType, feeValue, contractNo)


def SetActual():
    return _api('E_SetActual')()


def SetOrderWay(type):
    return _api('E_SetOrderWay')(type)


def SetTradeDirection(tradeDirection):
    return _api('E_SetTradeDirection')(tradeDirection)


def SetMinTradeQuantity(tradeQty=1):
    return _api('E_SetMinTradeQuantity')(tradeQty)


def SetHedge(hedge):
    return _api('E_SetHedge')(hedge)


def SetSlippage(slippage):
    return _api('E_SetSlippage')(slippage)


def SetTriggerType(type, value=None):
    return _api('E_SetTriggerType')(type, value)


def SetLogLevel(level):
    return _api('E_SetLogLevel')(level)


def SetWinPoint(winPoint, nPriceType=0, nAddTick=0, contractNo=''):
    return _api('E_SetWinPoint')(winPoint, nPriceType, nAddTick, contractNo)


def SetStopPoint(stopPoint, nPriceType=0, nAddTick=0, contractNo=''):
    return _api('E_SetStopPoint')(stopPoint, nPriceType, nAddTick, contractNo)


def SetFloatStopPoint(startPoint, stopPoint, nPriceType=0, nAddTick=0, contractNo=''):
    return _api('E_SetFloatStopPoint')(startPoint, stopPoint, nPriceType, nAddTick, contractNo)


def SetAFunUseForHis():
    return _api('E_SetAFunUseForHis')()


def SetStopWinKtBlack(op, kt=None):
    if kt is None:
        return _api('E_SetStopWinKtBlack')(op)
    return _api('E_SetStopWinKtBlack')(op, kt)



def AvgEntryPrice(contractNo='', userNo='', hedge=''):
    return _api('E_AvgEntryPrice')(contractNo, userNo, hedge)


def BarsSinceEntry(contractNo='', userNo='', hedge=''):
    return _api('E_BarsSinceEntry')(contractNo, userNo, hedge)


def BarsSinceExit(contractNo='', userNo='', hedge=''):
    return _api('E_BarsSinceExit')(contractNo, userNo, hedge)


def BarsSinceLastEntry(contractNo='', userNo='', hedge=''):
    return _api('E_BarsSinceLastEntry')(contractNo, userNo, hedge)


def BarsSinceLastBuyEntry(contractNo='', userNo='', hedge=''):
    return _api('E_BarsSinceLastBuyEntry')(contractNo, userNo, hedge)


def BarsSinceLastSellEntry(contractNo='', userNo='', hedge=''):
    return _api('E_BarsSinceLastSellEntry')(contractNo, userNo, hedge)


def BarsSinceToday(contractNo='', kLineType='', kLineValue=0):
    return _api('E_BarsSinceToday')(contractNo, kLineType, kLineValue)


def ContractProfit(contractNo='', userNo='', hedge=''):
    return _api('E_ContractProfit')(contractNo, userNo, hedge)


def CurrentContracts(contractNo='', userNo='', hedge=''):
    return _api('E_CurrentContracts')(contractNo, userNo, hedge)


def BuyPosition(contractNo='', userNo='', hedge=''):
    return _api('E_BuyPosition')(contractNo, userNo, hedge)


def SellPosition(contractNo='', userNo='', hedge=''):
    return _api('E_SellPosition')(contractNo, userNo, hedge)


def EntryDate(contractNo='', userNo='', hedge=''):
    return _api('E_EntryDate')(contractNo, userNo, hedge)


def EntryPrice(contractNo='', userNo='', hedge=''):
    return _api('E_EntryPrice')(contractNo, userNo, hedge)


def EntryTime(contractNo='', userNo='', hedge=''):
    return _api('E_EntryTime')(contractNo, userNo, hedge)


def ExitDate(contractNo='', userNo='', hedge=''):
    return _api('E_ExitDate')(contractNo, userNo, hedge)


def ExitPrice(contractNo='', userNo='', hedge=''):
    return _api('E_ExitPrice')(contractNo, userNo, hedge)


def ExitTime(contractNo='', userNo='', hedge=''):
    return _api('E_ExitTime')(contractNo, userNo, hedge)


def LastEntryDate(contractNo='', userNo='', hedge=''):
    return _api('E_LastEntryDate')(contractNo, userNo, hedge)


def LastEntryPrice(contractNo='', userNo='', hedge=''):
    return _api('E_LastEntryPrice')(contractNo, userNo, hedge)


def LastBuyEntryPrice(contractNo='', userNo='', hedge=''):
    return _api('E_LastBuyEntryPrice')(contractNo, userNo, hedge)


def LastSellEntryPrice(contractNo='', userNo='', hedge=''):
    return _api('E_LastSellEntryPrice')(contractNo, userNo, hedge)


def HighestSinceLastBuyEntry(contractNo='', userNo='', hedge=''):
    return _api('E_HighestSinceLastBuyEntry')(contractNo, userNo, hedge)


def LowestSinceLastBuyEntry(contractNo='', userNo='', hedge=''):
    return _api('E_LowestSinceLastBuyEntry')(contractNo, userNo, hedge)


def HighestSinceLastSellEntry(contractNo='', userNo='', hedge=''):
    return _api('E_HighestSinceLastSellEntry')(contractNo, userNo, hedge)


def LowestSinceLastSellEntry(contractNo='', userNo='', hedge=''):
    return _api('E_LowestSinceLastSellEntry')(contractNo, userNo, hedge)


def LastEntryTime(contractNo='', userNo='', hedge=''):
    return _api('E_LastEntryTime')(contractNo, userNo, hedge)


def MarketPosition(contractNo='', userNo='', hedge=''):
    return _api('E_MarketPosition')(contractNo, userNo, hedge)


def PositionProfit(contractNo='', userNo='', hedge=''):
    return _api('E_PositionProfit')(contractNo, userNo, hedge)


def FloatProfit(contractNo=''):
    return _api('E_FloatProfit')(contractNo)


def Margin(contractNo=''):
    return _api('E_Margin')(contractNo)


def NetProfit(contractNo=''):
    return _api('E_NetProfit')(contractNo)


def TradeCost(contractNo=''):
    return _api('E_TradeCost')(contractNo)


def Available():
    return _api('E_Available')()


def CurrentEquity():
    return _api('E_CurrentEquity')()


def GrossLoss():
    return _api('E_GrossLoss')()


def GrossProfit():
    return _api('E_GrossProfit')()


def NumEvenTrades():
    return _api('E_NumEvenTrades')()


def NumLosTrades():
    return _api('E_NumLosTrades')()


def NumWinTrades():
    return _api('E_NumWinTrades')()


def NumAllTimes():
    return _api('E_NumAllTimes')()


def NumWinTimes():
    return _api('E_NumWinTimes')()


def NumLoseTimes():
    return _api('E_NumLoseTimes')()


def NumEventTimes():
    return _api('E_NumEventTimes')()


def PercentProfit():
    return _api('E_PercentProfit')()


def TotalTrades():
    return _api('E_TotalTrades')()


# ---- Accounts: funds, positions, orders and fills ----

def A_AccountID():
    return _api('E_A_AccountID')()


def A_AllAccountID():
    return _api('E_A_AllAccountID')()


def A_GetAllPositionSymbol(userNo=''):
    return _api('E_A_GetAllPositionSymbol')(userNo)


def A_CalcParam(contractNo, userNo=''):
    return _api('E_A_CalcParam')(contractNo, userNo)


def A_Cost(userNo=''):
    return _api('E_A_Cost')(userNo)


def A_Assets(userNo=''):
    return _api('E_A_Assets')(userNo)


def A_Available(userNo=''):
    return _api('E_A_Available')(userNo)


def A_Margin(userNo=''):
    return _api('E_A_Margin')(userNo)


def A_ProfitLoss(userNo=''):
    return _api('E_A_ProfitLoss')(userNo)


def A_PerProfitLoss(userNo=''):
    return _api('E_A_PerProfitLoss')(userNo)


def A_CoverProfit(userNo=''):
    return _api('E_A_CoverProfit')(userNo)


def A_PerCoverProfit(userNo=''):
    return _api('E_A_PerCoverProfit')(userNo)


def A_TotalFreeze(userNo=''):
    return _api('E_A_TotalFreeze')(userNo)


def A_BuyAvgPrice(contractNo='', userNo='', hedge=''):
    return _api('E_A_BuyAvgPrice')(contractNo, userNo, hedge)


def A_BuyPosition(contractNo='', userNo='', hedge=''):
    return _api('E_A_BuyPosition')(contractNo, userNo, hedge)


def A_BuyPositionCanCover(contractNo='', userNo='', hedge=''):
    return _api('E_A_BuyPositionCanCover')(contractNo, userNo, hedge)


def A_BuyProfitLoss(contractNo='', userNo='', hedge=''):
    return _api('E_A_BuyProfitLoss')(contractNo, userNo, hedge)


def A_SellAvgPrice(contractNo='', userNo='', hedge=''):
    return _api('E_A_SellAvgPrice')(contractNo, userNo, hedge)


def A_SellPosition(contractNo='', userNo='', hedge=''):
    return _api('E_A_SellPosition')(contractNo, userNo, hedge)


def A_SellPositionCanCover(contractNo='', userNo='', hedge=''):
    return _api('E_A_SellPositionCanCover')(contractNo, userNo, hedge)


def A_SellProfitLoss(contractNo='', userNo='', hedge=''):
    return _api('E_A_SellProfitLoss')(contractNo, userNo, hedge)


def A_TotalAvgPrice(contractNo='', userNo='', hedge=''):
    return _api('E_A_TotalAvgPrice')(contractNo, userNo, hedge)


def A_TotalPosition(contractNo='', userNo='', hedge=''):
    return _api('E_A_TotalPosition')(contractNo, userNo, hedge)


def A_TotalProfitLoss(contractNo='', userNo='', hedge=''):
    return _api('E_A_TotalProfitLoss')(contractNo, userNo, hedge)


def A_TodayBuyPosition(contractNo='', userNo='', hedge=''):
    return _api('E_A_TodayBuyPosition')(contractNo, userNo, hedge)


def A_TodaySellPosition(contractNo='', userNo='', hedge=''):
    return _api('E_A_TodaySellPosition')(contractNo, userNo, hedge)


def A_OrderBuyOrSell(userNo='', eSession=None):
    if eSession is None:
        return _api('E_A_OrderBuyOrSell')(userNo)
    return _api('E_A_OrderBuyOrSell')(userNo, eSession)


def A_OrderEntryOrExit(userNo='', eSession=None):
    if eSession is None:
        return _api('E_A_OrderEntryOrExit')(userNo)
    return _api('E_A_OrderEntryOrExit')(userNo, eSession)


def A_OrderFilledLot(userNo='', eSession=None):
    if eSession is None:
        return _api('E_A_OrderFilledLot')(userNo)
    return _api('E_A_OrderFilledLot')(userNo, eSession)


def A_OrderFilledPrice(userNo='', eSession=None):
    if eSession is None:
        return _api('E_A_OrderFilledPrice')(userNo)
    return _api('E_A_OrderFilledPrice')(userNo, eSession)


def A_OrderFilledList(userNo='', eSession=None):
    if eSession is None:
        return _api('E_A_OrderFilledList')(userNo)
    return _api('E_A_OrderFilledList')(userNo, eSession)


def A_OrderLot(userNo='', eSession=None):
    if eSession is None:
        return _api('E_A_OrderLot')(userNo)
    return _api('E_A_OrderLot')(userNo, eSession)


def A_OrderPrice(userNo='', eSession=None):
    if eSession is None:
        return _api('E_A_OrderPrice')(userNo)
    return _api('E_A_OrderPrice')(userNo, eSession)


def A_OrderStatus(userNo='', eSession=None):
    if eSession is None:
        return _api('E_A_OrderStatus')(userNo)
    return _api('E_A_OrderStatus')(userNo, eSession)


def A_OrderIsClose(userNo='', eSession=None):
    if eSession is None:
        return _api('E_A_OrderIsClose')(userNo)
    return _api('E_A_OrderIsClose')(userNo, eSession)


def A_OrderTime(userNo='', eSession=None):
    if eSession is None:
        return _api('E_A_OrderTime')(userNo)
    return _api('E_A_OrderTime')(userNo, eSession)


def A_OrderContractNo(userNo='', eSession=None):
    if eSession is None:
        return _api('E_A_OrderContractNo')(userNo)
    return _api('E_A_OrderContractNo')(userNo, eSession)


def A_FirstOrderNo(contractNo='', userNo=''):
    return _api('E_A_FirstOrderNo')(contractNo, userNo)


def A_LastOrderNo(contractNo='', userNo=''):
    return _api('E_A_LastOrderNo')(contractNo, userNo)


def A_FirstQueueOrderNo(contractNo='', userNo=''):
    return _api('E_A_FirstQueueOrderNo')(contractNo, userNo)


def A_AllQueueOrderNo(contractNo='', userNo=''):
    return _api('E_A_AllQueueOrderNo')(contractNo, userNo)


def A_AllOrderNo(contractNo='', userNo=''):
    return _api('E_A_AllOrderNo')(contractNo, userNo)


def A_LatestFilledTime(contractNo='', userNo=''):
    return _api('E_A_LatestFilledTime')(contractNo, userNo)


def A_NextOrderNo(localOrderId=0, contractNo='', userNo=''):
    return _api('E_A_NextOrderNo')(localOrderId, contractNo, userNo)


def A_NextQueueOrderNo(localOrderId=0, contractNo='', userNo=''):
    return _api('E_A_NextQueueOrderNo')(localOrderId, contractNo, userNo)
