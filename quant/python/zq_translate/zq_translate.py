# The strategy context and the argument translators of c_base_api.
#
# StrategyHost makes one StrategyContext at start-up and passes it to every
# entry point of the strategy script; before each call it hands the context
# the trigger-source dictionary of the event through setCurTriggerSourceInfo.
# ListToNumpy, FormatArgs and QuoteArgs translate c_base_api's arguments and
# results. After the start-up the host copies this module's names into
# builtins, so scripts use them without an import.

import copy
import sys
import numpy as np


class StrategyContext:
    def __init__(self):
        self._strategyStatus = None
        self._triggerType = None
        self._conTractNo = None
        self._kLineType = None
        self._kLineSlice = None
        self._tradeDate = None
        self._dateTimeStamp = None
        self._triggerData = None

    def setCurTriggerSourceInfo(self, args):
        # Deep copies, in this order: a mapping that lacks a key raises
        # KeyError there and keeps the attributes set before it.
        self._strategyStatus = copy.deepcopy(args["StrategyState"])
        self._triggerType = copy.deepcopy(args["TriggerWay"])
        self._conTractNo = copy.deepcopy(args["sContractNo"])
        self._kLineType = copy.deepcopy(args["cKlineType"])
        self._kLineSlice = copy.deepcopy(args["uKlineSlice"])
        self._tradeDate = copy.deepcopy(args["TradeDate"])
        self._dateTimeStamp = copy.deepcopy(args["DateTimeStamp"])
        self._triggerData = copy.deepcopy(args["triggerData"])

    def strategyStatus(self):
        return self._strategyStatus

    def triggerType(self):
        return self._triggerType

    def contractNo(self):
        return self._conTractNo

    def kLineType(self):
        if self._kLineType == "\x00":
            return "None"
        return self._kLineType

    def kLineSlice(self):
        if not self._kLineSlice:
            return 0
        return self._kLineSlice

    def tradeDate(self):
        if not self._tradeDate:
            return "None"
        return self._tradeDate

    def dateTimeStamp(self):
        if not self._dateTimeStamp:
            return "None"
        return self._dateTimeStamp

    def triggerData(self):
        # The stored dictionary itself: a script's change to it shows in the
        # later calls of the same event.
        if not self._triggerData:
            return "None"
        return self._triggerData


def ListToNumpy(lst):
    # An equality test, as StrategyHost passes lists or None: an array of
    # more than one element has no truth value and raises ValueError here.
    if lst == None:
        return np.array([])
    return np.array(lst)


def FormatArgs(args):
    if len(args) == 0:
        return None
    text = ""
    for arg in args:
        if isinstance(arg, str):
            text = text + " " + arg
        else:
            text = text + " " + str(arg)
    return text


def QuoteArgs(args):
    if len(args) == 0:
        return None
    contracts = []
    for arg in args:
        if isinstance(arg, str):
            contracts.append(arg)
    return contracts
