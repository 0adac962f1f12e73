"""zq_translate: the strategy context and c_base_api's argument translators."""

import unittest

import numpy as np

import zq_modules

COMPILED = zq_modules.compiled("zq_translate")
SOURCE = zq_modules.source("zq_translate")

# The attributes a context holds, in the order __init__ sets them, beside
# the key of the trigger-source dictionary each is taken from.
ATTRIBUTES = [
    ("_strategyStatus", "StrategyState"),
    ("_triggerType", "TriggerWay"),
    ("_conTractNo", "sContractNo"),
    ("_kLineType", "cKlineType"),
    ("_kLineSlice", "uKlineSlice"),
    ("_tradeDate", "TradeDate"),
    ("_dateTimeStamp", "DateTimeStamp"),
    ("_triggerData", "triggerData"),
]
GETTERS = ["strategyStatus", "triggerType", "contractNo", "kLineType", "kLineSlice",
           "tradeDate", "dateTimeStamp", "triggerData"]


def record(**values):
    """A trigger-source dictionary: the keys of a bar event, changed by values."""
    args = {"StrategyState": "C", "TriggerWay": "K", "sContractNo": "SHFE|F|CU|2701", "cKlineType": "M",
            "uKlineSlice": 5, "TradeDate": 20261229, "DateTimeStamp": 20261229093000500,
            "triggerData": {"ContractNo": "SHFE|F|CU|2701", "KLineType": "M", "KLineSlice": 5}}
    args.update(values)
    return args


class _TextSubclass(str):
    pass


class _NoText:
    def __str__(self):
        raise RuntimeError("no text")


class TranslateCases:
    mod = None

    def getters(self, context):
        return [getattr(context, name)() for name in GETTERS]

    def test_a_fresh_context(self):
        context = self.mod.StrategyContext()
        self.assertEqual(list(vars(context).items()), [(name, None) for name, _ in ATTRIBUTES])
        results = self.getters(context)
        self.assertEqual(results, [None, None, None, None, 0, "None", "None", "None"])
        # kLineType() hands back the None object itself: None is not the NUL text.
        self.assertIs(results[3], None)
        self.assertIs(type(results[4]), int)
        self.assertEqual(type(context).__bases__, (object,))
        self.assertIs(type(type(context)), type)

    def test_getters_after_an_event(self):
        cases = [
            # initialize: trade date, stamp and trigger data 0.
            ("initialize", record(StrategyState="P", TriggerWay="I", TradeDate=0, DateTimeStamp=0, triggerData=0),
             ["P", "I", "SHFE|F|CU|2701", "M", 5, "None", "None", "None"]),
            # hisover_callback and exit_callback: an all-zero record.
            ("all zero", record(StrategyState="\x00", TriggerWay="\x00", sContractNo="", cKlineType="\x00",
                                uKlineSlice=0, TradeDate=0, DateTimeStamp=0, triggerData=0),
             ["\x00", "\x00", "", "None", 0, "None", "None", "None"]),
            ("bar", record(),
             ["C", "K", "SHFE|F|CU|2701", "M", 5, 20261229, 20261229093000500,
              {"ContractNo": "SHFE|F|CU|2701", "KLineType": "M", "KLineSlice": 5}]),
            # False values other than 0: an empty dictionary, an empty text.
            ("empty", record(uKlineSlice="", TradeDate="", DateTimeStamp=None, triggerData={}),
             ["C", "K", "SHFE|F|CU|2701", "M", 0, "None", "None", "None"]),
            # Only the one-character NUL text reads "None" for the K-line type.
            ("two NULs", record(cKlineType="\x00\x00"),
             ["C", "K", "SHFE|F|CU|2701", "\x00\x00", 5, 20261229, 20261229093000500,
              {"ContractNo": "SHFE|F|CU|2701", "KLineType": "M", "KLineSlice": 5}]),
        ]
        for name, args, expected in cases:
            with self.subTest(name):
                context = self.mod.StrategyContext()
                self.assertIsNone(context.setCurTriggerSourceInfo(args))
                self.assertEqual(self.getters(context), expected)

    def test_a_missing_key_keeps_the_attributes_set_before_it(self):
        context = self.mod.StrategyContext()
        args = record()
        del args["TradeDate"]
        with self.assertRaises(KeyError) as raised:
            context.setCurTriggerSourceInfo(args)
        self.assertEqual(raised.exception.args, ("TradeDate",))
        self.assertEqual(list(vars(context).items()),
                         [("_strategyStatus", "C"), ("_triggerType", "K"), ("_conTractNo", "SHFE|F|CU|2701"),
                          ("_kLineType", "M"), ("_kLineSlice", 5), ("_tradeDate", None),
                          ("_dateTimeStamp", None), ("_triggerData", None)])

    def test_the_event_is_copied_deeply_and_handed_back_as_stored(self):
        depth = [[4510.0, 3], [4509.0, 7]]
        args = record(triggerData={"Depth": depth})
        context = self.mod.StrategyContext()
        context.setCurTriggerSourceInfo(args)
        # A change to the caller's dictionary after the call, even deep inside.
        depth[0][1] = 99
        args["triggerData"]["Depth"].append([0.0, 0])
        args["TradeDate"] = 19700101
        self.assertEqual(context.triggerData(), {"Depth": [[4510.0, 3], [4509.0, 7]]})
        self.assertEqual(context.tradeDate(), 20261229)
        # A script's change to what triggerData() gave shows on the next call.
        data = context.triggerData()
        data["Mine"] = 1
        self.assertIs(context.triggerData(), data)
        self.assertEqual(context.triggerData()["Mine"], 1)

    def test_format_args(self):
        cases = [
            (("a", 1, 2.5), " a 1 2.5"),
            ((), None),
            ([], None),
            (["x"], " x"),
            ((None, True, "", -3), " None True  -3"),
            ((_TextSubclass("sub"), 1), " sub 1"),
            ("ab", " a b"),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                result = self.mod.FormatArgs(args)
                self.assertEqual(result, expected)
                self.assertIs(type(result), type(expected))

    def test_quote_args(self):
        sub = _TextSubclass("CFFEX|F|IF|2701")
        cases = [
            (("SHFE|F|CU|2701", 3, "DCE|F|M|2701"), ["SHFE|F|CU|2701", "DCE|F|M|2701"]),
            ((), None),
            ([], None),
            ((3, b"SHFE|F|CU|2701", None), []),
            ((sub, 2.5), [sub]),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertEqual(self.mod.QuoteArgs(args), expected)
        # A str subclass is kept as the very object; the list is a new one.
        self.assertIs(self.mod.QuoteArgs((1, sub))[0], sub)
        args = ["SHFE|F|CU|2701"]
        self.assertIsNot(self.mod.QuoteArgs(args), args)

    def test_translator_faults(self):
        for fn in (self.mod.FormatArgs, self.mod.QuoteArgs):
            with self.subTest(fn=fn.__name__):
                with self.assertRaises(TypeError):
                    fn(5)
        with self.assertRaises(RuntimeError):
            self.mod.FormatArgs(("a", _NoText()))

    def test_list_to_numpy(self):
        empty = self.mod.ListToNumpy(None)
        self.assertIsInstance(empty, np.ndarray)
        self.assertEqual((empty.shape, empty.dtype), ((0,), np.float64))
        ints = self.mod.ListToNumpy([1, 2])
        self.assertEqual(ints.dtype, np.int64)
        self.assertEqual(ints.tolist(), [1, 2])
        floats = self.mod.ListToNumpy([1.5, 2])
        self.assertEqual((floats.dtype, floats.tolist()), (np.float64, [1.5, 2.0]))
        nothing = self.mod.ListToNumpy([])
        self.assertEqual((nothing.shape, nothing.dtype), ((0,), np.float64))
        # An array of more than one element has no truth value beside None.
        with self.assertRaises(ValueError):
            self.mod.ListToNumpy(np.array([1, 2]))


class CompiledTranslate(TranslateCases, unittest.TestCase):
    mod = COMPILED

    def test_translators_take_no_keywords(self):
        calls = [
            ("ListToNumpy", lambda: self.mod.ListToNumpy(lst=None)),
            ("FormatArgs", lambda: self.mod.FormatArgs(args=("a",))),
            ("QuoteArgs", lambda: self.mod.QuoteArgs(args=("a",))),
        ]
        for name, call in calls:
            with self.subTest(name):
                with self.assertRaises(TypeError):
                    call()


class SourceTranslate(TranslateCases, unittest.TestCase):
    mod = SOURCE


if __name__ == "__main__":
    unittest.main()
