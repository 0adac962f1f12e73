"""zq_statistics: the module as a whole and its simple series functions."""

import math
import unittest

import numpy as np

import zq_modules

COMPILED = zq_modules.compiled("zq_statistics")
TALIB = zq_modules.compiled("talib")
SOURCE = zq_modules.source("zq_statistics")

nan = math.nan

FUNCTIONS = ["E_SMA", "E_REF", "E_ParabolicSAR", "E_Highest", "E_Lowest", "E_CountIf", "E_CrossOver",
             "E_CrossUnder", "Pivot", "E_SwingHigh", "E_SwingLow", "E_BarsLast"]


class StatisticsCases:
    mod = None

    def test_the_module(self):
        self.assertIs(self.mod.np, np)
        self.assertIs(self.mod.talib, TALIB)
        self.assertEqual([name for name in vars(self.mod) if name in FUNCTIONS], FUNCTIONS)
        self.assertEqual(self.mod.E_CrossOver.__doc__, "price1是否上穿price2,前一个在下，当前跟在上")
        self.assertEqual(self.mod.E_CrossUnder.__doc__, "price1是否下破price2,前一个在上，当前跟在下")
        for name in FUNCTIONS:
            if name not in ("E_CrossOver", "E_CrossUnder", "Pivot"):
                with self.subTest(name):
                    self.assertIsNone(getattr(self.mod, name).__doc__)

    def test_arguments_by_keyword(self):
        m = self.mod
        cases = [
            (lambda: m.E_SMA(price=[2, 4], period=2, weight=1).tolist(), [2, 3.0]),
            (lambda: m.E_REF(price=[1, 2, 3], length=1), 2),
            (lambda: m.E_Highest(price=[1, 3, 2], length=1).tolist(), [1, 3, 2]),
            (lambda: m.E_Lowest(price=[1, 3, 2], length=1).tolist(), [1, 3, 2]),
            (lambda: m.E_CountIf(cond=[1, 0, 1], peroid=2), 1),
            (lambda: m.E_CrossOver(price1=[1, 2], price2=[2, 1]), True),
            (lambda: m.E_CrossUnder(price1=[2, 1], price2=[1, 2]), True),
            (lambda: [a.tolist() for a in m.E_ParabolicSAR(high=[12], low=[10], afstep=0.02, aflimit=0.2)],
             [[10], [10], [1], [1]]),
            (lambda: m.Pivot(Price=[1, 3, 2], Length=3, LeftStrength=1, RightStrength=1, Instance=1, HiLo=1),
             (True, 3, 1)),
            (lambda: m.E_SwingHigh(Price=[1, 3, 2], Length=3, Instance=1, Strength=1), 3),
            (lambda: m.E_SwingLow(Price=[1, 3, 2], Length=3, Instance=1, Strength=1), 1),
        ]
        for i, (call, expected) in enumerate(cases):
            with self.subTest(i):
                self.assertEqual(call(), expected)
        wrong = [
            lambda: m.E_CountIf(cond=[1], period=1),
            lambda: m.E_CountIf([1]),
            lambda: m.E_REF([1], 0, 0),
            lambda: m.E_REF([1], 0, length=0),
            lambda: m.E_BarsLast(),
            lambda: m.E_BarsLast([1], [2]),
        ]
        for i, call in enumerate(wrong):
            with self.subTest("wrong", i=i):
                with self.assertRaises(TypeError):
                    call()

    def test_bars_last(self):
        cases = [
            ([], 0),
            ([True, False, False], 2),
            ([False, False, True], 0),
            ([0, 0, 0, 0], 4),
            ((False, 1, 0), 1),
            (np.array([1, 0, 0, 0]), 3),
            (["", "x", None], 1),
        ]
        for condition, expected in cases:
            with self.subTest(condition=condition):
                result = self.mod.E_BarsLast(condition)
                self.assertEqual(result, expected)
                self.assertIs(type(result), int)
        with self.assertRaises(TypeError):
            self.mod.E_BarsLast(5)

    def test_count_if(self):
        cases = [
            ([True, False, True], 0, 0),
            ([True, False, True], -1, 0),
            ([True, False, True], 1, 1),
            ([True, False, True], 2, 1),
            ([1, 1, 0, 1], 3, 2),
            # Longer than the series: each element once, no wrap to the newest end.
            ([True, False, True], 5, 2),
            ([True], 10, 1),
            ([], 0, 0),
        ]
        for cond, peroid, expected in cases:
            with self.subTest(cond=cond, peroid=peroid):
                result = self.mod.E_CountIf(cond, peroid)
                self.assertEqual(result, expected)
                self.assertIs(type(result), int)
        with self.assertRaises(TypeError):
            self.mod.E_CountIf([True, True], 2.5)
        with self.assertRaises(IndexError):
            self.mod.E_CountIf([], 1)
        with self.assertRaises(TypeError):
            self.mod.E_CountIf(None, 1)

    def test_crosses(self):
        # (price1, price2, crosses over, crosses under)
        cases = [
            ([1, 2], [2, 1], True, False),
            ([2, 1], [1, 2], False, True),
            ([1, 1], [1, 1], False, False),
            # No earlier bar differs.
            ([1, 1, 2], [1, 1, 1], False, False),
            ([1, 1, 0], [1, 1, 1], False, False),
            # The walk back passes the equal bars.
            ([1, 1, 1, 3], [2, 1, 1, 2], True, False),
            ([3, 1, 1, 1], [2, 1, 1, 2], False, True),
            # Above (below) on the earlier bar already.
            ([3, 2], [1, 1], False, False),
            ([0, 0], [1, 1], False, False),
            # Equal on the current bar is never a cross.
            ([1, 2], [2, 2], False, False),
            ([3, 2], [2, 2], False, False),
            ([2], [1], False, False),
            ([], [], False, False),
            # Series of different lengths: the walk stops at the shorter one.
            ([5, 1, 1, 3], [1, 2], False, False),
            ([0, 1, 3], [2, 2], True, False),
            ((1, 2), (2, 1), True, False),
        ]
        for price1, price2, over, under in cases:
            with self.subTest(price1=price1, price2=price2):
                self.assertIs(self.mod.E_CrossOver(price1, price2), over)
                self.assertIs(self.mod.E_CrossUnder(price1, price2), under)
        # Numpy elements: the comparison's own numpy boolean.
        over = self.mod.E_CrossOver(np.array([1.0, 2.0]), np.array([2.0, 1.0]))
        self.assertIs(type(over), np.bool_)
        self.assertTrue(over)
        under = self.mod.E_CrossUnder(np.array([2.0, 1.0]), np.array([1.0, 2.0]))
        self.assertIs(type(under), np.bool_)
        self.assertTrue(under)
        not_over = self.mod.E_CrossOver(np.array([3.0, 2.0]), np.array([1.0, 1.0]))
        self.assertIs(type(not_over), np.bool_)
        self.assertFalse(not_over)
        with self.assertRaises(TypeError):
            self.mod.E_CrossOver(1, [1, 2])

    def test_ref(self):
        series = [10, 20, 30]
        cases = [(0, 30), (1, 20), (2, 10), (3, 10), (7, 10), (-1, 10), (-2, 20), (-3, 30)]
        for length, expected in cases:
            with self.subTest(length=length):
                self.assertEqual(self.mod.E_REF(series, length), expected)
        # The element itself, unchanged.
        first, last = object(), object()
        self.assertIs(self.mod.E_REF([first, last], 0), last)
        self.assertIs(self.mod.E_REF((first, last), 5), first)
        element = self.mod.E_REF(np.array([1.5, 2.5]), 1)
        self.assertIs(type(element), np.float64)
        for length in (0, 1, -1):
            with self.subTest("empty", length=length):
                with self.assertRaises(IndexError):
                    self.mod.E_REF([], length)
        with self.assertRaises(TypeError):
            self.mod.E_REF(5, 0)

    def test_sma(self):
        # (price, period, weight, expected), each value
        # (previous * (period - weight) + element * weight) / period.
        cases = [
            ([1, 2, 3], 0, 1, []),
            ([1, 2, 3], 3, 4, []),
            ([1, 2, 3], 3, 0, []),
            ([1, 2, 3], 3, -1, []),
            ([1, 2, 3], -2, -3, []),
            ([], 3, 1, []),
            # 3; (3*2 + 6)/3 = 4; (4*2 + 9)/3 = 17/3.
            ([3, 6, 9], 3, 1, [3, 4.0, 17 / 3]),
            # A true division: (1 + 2)/2 = 1.5.
            ([1, 2], 2, 1, [1, 1.5]),
            # weight = period: the earlier average weighs nothing.
            ([0.1, 0.7, 0.3], 3, 3, [0.1, 0.7, 0.3]),
            # A NaN enters as 0.0, also as the first element: 0.0; (0 + 4)/2 = 2.
            ([nan, 4.0], 2, 1, [0.0, 2.0]),
            ([nan], 2, 1, [0.0]),
            # 4; (4 + 0)/2 = 2; (2 + 6)/2 = 4.
            ([4.0, nan, 6.0], 2, 1, [4.0, 2.0, 4.0]),
            ((4.0, 8.0), 4, 2, [4.0, 6.0]),
            (np.array([2.0, 6.0]), 4, 1, [2.0, 3.0]),
        ]
        for price, period, weight, expected in cases:
            with self.subTest(price=price, period=period, weight=weight):
                result = self.mod.E_SMA(price, period, weight)
                self.assertIsInstance(result, np.ndarray)
                self.assertEqual(len(result), len(expected))
                if not expected or any(isinstance(v, float) for v in expected):
                    self.assertEqual(result.dtype, np.float64)
                for got, want in zip(result.tolist(), expected):
                    self.assertAlmostEqual(got, want, places=12)
        with self.assertRaises(TypeError):
            self.mod.E_SMA(["a"], 2, 1)

    def test_highest_and_lowest(self):
        m = self.mod
        for fn in (m.E_Highest, m.E_Lowest):
            with self.subTest(fn.__name__):
                # Neither a list nor an array, or empty: an empty array.
                for price in ((1, 3, 2), (), [], np.array([]), "123"):
                    result = fn(price, 2)
                    self.assertIsInstance(result, np.ndarray)
                    self.assertEqual(len(result), 0)
                # A length of 1 or less: the array itself, no rolling value.
                array = np.array([4.0, 1.0, 2.0])
                for length in (1, 0, -5):
                    self.assertIs(fn(array, length), array)
                converted = fn([4, 1, 2], 1)
                self.assertIsInstance(converted, np.ndarray)
                self.assertEqual(converted.tolist(), [4, 1, 2])
        cases = [
            ([1, 3, 2, 5], 2, [nan, 3, 3, 5], [nan, 1, 2, 2]),
            (np.array([4.0, 1.0, 2.0, 8.0]), 3, [nan, nan, 4, 8], [nan, nan, 1, 1]),
            ([7, 8], 5, [nan, nan], [nan, nan]),
        ]
        for price, length, highest, lowest in cases:
            with self.subTest(price=price, length=length):
                np.testing.assert_array_equal(m.E_Highest(price, length), highest)
                np.testing.assert_array_equal(m.E_Lowest(price, length), lowest)


class CompiledStatistics(StatisticsCases, unittest.TestCase):
    mod = COMPILED

    def test_bars_last_takes_no_keyword(self):
        # A one-argument function of the compiled module takes its argument
        # by position only.
        with self.assertRaises(TypeError):
            self.mod.E_BarsLast(condition=[True])


class SourceStatistics(StatisticsCases, unittest.TestCase):
    mod = SOURCE


if __name__ == "__main__":
    unittest.main()
