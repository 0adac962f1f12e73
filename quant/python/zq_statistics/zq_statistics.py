# Technical-analysis functions for strategy scripts.
#
# A series is a list, a tuple or a one-dimensional numpy array, oldest bar
# first; position -1 is the current bar. Every function is pure: it keeps no
# state, never changes its arguments and catches nothing, so whatever the
# indexing, the comparisons, numpy or talib raise reaches the script as it
# was raised. "Not found" and "too short" are answered by values.

import numpy as np
import talib


def E_SMA(price, period, weight):
    # Each bar: (previous average * (period - weight) + element * weight) / period;
    # the first bar is its element, and a NaN element enters as 0.0.
    if period <= 0:
        return np.array([])
    if weight > period or weight <= 0:
        return np.array([])
    averages = []
    average = 0.0
    for i, element in enumerate(price):
        if np.isnan(element):
            element = 0.0
        if i == 0:
            average = element
        else:
            average = (average * (period - weight) + element * weight) / period
        averages.append(average)
    return np.array(averages)


def E_REF(price, length):
    # The value length bars before the current one; the oldest when the
    # series is not that long. A negative length reads from the oldest end.
    if length >= len(price):
        return price[0]
    return price[-length - 1]


def E_ParabolicSAR(high, low, afstep, aflimit):
    # Per bar: the stop in force, the stop set for the next bar, the
    # direction after the bar (1 long, -1 short) and the turn it made (1 to
    # long, -1 to short, 0 none), over the bars both series have.
    opc_s = []
    opo_s = []
    opos_s = []
    otran_s = []
    if len(high) == 0 or len(low) == 0:
        return np.array(opc_s), np.array(opo_s), np.array(opos_s), np.array(otran_s)
    Position = 0
    Af = 0
    ParOpen = 0
    HHValue = 0
    LLValue = 0
    pHHValue = 0
    pLLValue = 0
    bars = min(len(high), len(low))
    for i in range(bars):
        if i == 0:
            Position = 1
            oTransition = 1
            Af = afstep
            HHValue = high[i]
            LLValue = low[i]
            oParClose = LLValue
            ParOpen = oParClose + Af * (HHValue - oParClose)
            if ParOpen > LLValue:
                ParOpen = LLValue
        else:
            oTransition = 0
            pHHValue = HHValue
            pLLValue = LLValue
            HHValue = pHHValue if pHHValue > high[i] else high[i]
            LLValue = pLLValue if pLLValue < low[i] else low[i]
            if Position == 1:
                if low[i] <= ParOpen:
                    Position = -1
                    oTransition = -1
                    oParClose = HHValue
                    HHValue = high[i]
                    LLValue = low[i]
                    Af = afstep
                    ParOpen = oParClose + Af * (LLValue - oParClose)
                    if ParOpen < high[i]:
                        ParOpen = high[i]
                    if ParOpen < high[i - 1]:
                        ParOpen = high[i - 1]
                else:
                    oParClose = ParOpen
                    if HHValue > pHHValue and Af < aflimit:
                        if Af + afstep > aflimit:
                            Af = aflimit
                        else:
                            Af = Af + afstep
                    ParOpen = oParClose + Af * (HHValue - oParClose)
                    if ParOpen > low[i]:
                        ParOpen = low[i]
                    if ParOpen > low[i - 1]:
                        ParOpen = low[i - 1]
            else:
                if high[i] >= ParOpen:
                    Position = 1
                    oTransition = 1
                    oParClose = LLValue
                    HHValue = high[i]
                    LLValue = low[i]
                    Af = afstep
                    ParOpen = oParClose + Af * (HHValue - oParClose)
                    if ParOpen > low[i]:
                        ParOpen = low[i]
                    if ParOpen > low[i - 1]:
                        ParOpen = low[i - 1]
                else:
                    oParClose = ParOpen
                    if LLValue < pLLValue and Af < aflimit:
                        if Af + afstep > aflimit:
                            Af = aflimit
                        else:
                            Af = Af + afstep
                    ParOpen = oParClose + Af * (LLValue - oParClose)
                    if ParOpen < high[i]:
                        ParOpen = high[i]
                    if ParOpen < high[i - 1]:
                        ParOpen = high[i - 1]
        opc_s.append(oParClose)
        opo_s.append(ParOpen)
        opos_s.append(int(Position))
        otran_s.append(oTransition)
    return np.array(opc_s), np.array(opo_s), np.array(opos_s), np.array(otran_s)


def E_Highest(price, length):
    # Rolling highest of length bars; a list is converted, an array used as
    # it is, anything else gives an empty array.
    if not (isinstance(price, np.ndarray) or isinstance(price, list)) or len(price) == 0:
        return np.array([])
    if isinstance(price, list):
        price = np.array(price)
    if length <= 1:
        return price
    return talib.MAX(price, length)


def E_Lowest(price, length):
    if not (isinstance(price, np.ndarray) or isinstance(price, list)) or len(price) == 0:
        return np.array([])
    if isinstance(price, list):
        price = np.array(price)
    if length <= 1:
        return price
    return talib.MIN(price, length)


def E_CountIf(cond, peroid):
    # True elements among the last peroid, newest first; the walk stops at
    # the oldest element however far the window reaches.
    count = 0
    n = len(cond)
    for i in range(n - 1, n - peroid - 1, -1):
        if cond[i]:
            count += 1
        if i == 0:
            break
    return count


def E_CrossOver(price1, price2):
    """price1是否上穿price2,前一个在下，当前跟在上"""
    if len(price1) < 2 or len(price2) < 2:
        return False
    if price1[-1] <= price2[-1]:
        return False
    pos = -2
    while price1[pos] == price2[pos]:
        pos -= 1
        if pos < -len(price1) or pos < -len(price2):
            return False
    return price1[pos] < price2[pos]


def E_CrossUnder(price1, price2):
    """price1是否下破price2,前一个在上，当前跟在下"""
    if len(price1) < 2 or len(price2) < 2:
        return False
    if price1[-1] >= price2[-1]:
        return False
    pos = -2
    while price1[pos] == price2[pos]:
        pos -= 1
        if pos < -len(price1) or pos < -len(price2):
            return False
    return price1[pos] > price2[pos]


def Pivot(Price, Length, LeftStrength, RightStrength, Instance, HiLo):
    """
    【说明】
        该函数计算指定周期内的数值型序列值的转折点
        当序列值的CurrentBar小于Length时，该函数返回无效值。
    【参数】
        Price:  用于求转折点的值，必须是np数组或者序列变量
        Length: 需要计算的周期数
        LeftStrength：转折点左边需要的Bar数目，必须小于Length
        RightStrength: 转折点右边需要的Bar数目，必须小于Length
        Instance：设置返回哪一个波峰点，1 - 最近的波峰点，2 - 倒数第二个，以此类推
        HiLo 设置求转折的计算类型，1 - 求高点, -1 - 求低点
    【返回值】
        isPivot     是否找到转折点
        PivotPrice  转折点的值
        PivotBar 转折点出现的Bar到当前Bar的回溯周期索引

    【示例】
        Pivot (Close,10,1,1,1,1);计算Close最近10个周期的波峰点。

    """
    if len(Price) < Length:
        return False, -1.0, -1
    # Bars back: position k of LPrice is the bar k bars before the newest.
    LPrice = Price[::-1]
    LPlen = len(LPrice)
    InstanceCntr = 0
    InstanceTest = False
    LengthCntr = RightStrength
    CandidatePrice = None
    while LengthCntr < Length and not InstanceTest:
        CandidatePrice = LPrice[LengthCntr]
        PivotTest = True
        # Older neighbours: an equal one does not fail the candidate, and
        # the scan ends at the oldest bar.
        StrengthCntr = LengthCntr + 1
        while StrengthCntr < LPlen and PivotTest and StrengthCntr - LengthCntr <= LeftStrength:
            if (HiLo == 1 and CandidatePrice < LPrice[StrengthCntr]) or \
                    (HiLo == -1 and CandidatePrice > LPrice[StrengthCntr]):
                PivotTest = False
            else:
                StrengthCntr = StrengthCntr + 1
        # Newer neighbours: an equal one fails it.
        StrengthCntr = LengthCntr - 1
        while PivotTest and LengthCntr - StrengthCntr <= RightStrength:
            if (HiLo == 1 and CandidatePrice <= LPrice[StrengthCntr]) or \
                    (HiLo == -1 and CandidatePrice >= LPrice[StrengthCntr]):
                PivotTest = False
            else:
                StrengthCntr = StrengthCntr - 1
        if PivotTest:
            InstanceCntr = InstanceCntr + 1
        if InstanceCntr == Instance:
            InstanceTest = True
        else:
            LengthCntr = LengthCntr + 1
    if InstanceTest:
        return True, CandidatePrice, LengthCntr
    return False, -1.0, -1


def E_SwingHigh(Price, Length, Instance, Strength):
    isPivot, PivotPrice, PivotBar = Pivot(Price, Length, Strength, Strength, Instance, 1)
    return PivotPrice


def E_SwingLow(Price, Length, Instance, Strength):
    isPivot, PivotPrice, PivotBar = Pivot(Price, Length, Strength, Strength, Instance, -1)
    return PivotPrice


def E_BarsLast(condition):
    # Bars since condition was last true: 0 when the newest is, the length
    # when none is.
    n = len(condition)
    if n == 0:
        return 0
    bars = 0
    for i in range(n - 1, -1, -1):
        if condition[i]:
            break
        bars += 1
    return bars
