"""zq_statistics: Pivot, E_SwingHigh and E_SwingLow."""

import math
import unittest

import numpy as np

import zq_modules

COMPILED = zq_modules.compiled("zq_statistics")
zq_modules.compiled("talib")
SOURCE = zq_modules.source("zq_statistics")

NOT_FOUND = (False, -1.0, -1)

# Pivot's docstring: a line break first, section headers indented by four
# blanks and their lines by eight, a blank line before the example, and a
# blank line and four blanks at the end.
PIVOT_DOC = "\n" + "\n".join([
    "    【说明】",
    "        该函数计算指定周期内的数值型序列值的转折点",
    "        当序列值的CurrentBar小于Length时，该函数返回无效值。",
    "    【参数】",
    "        Price:  用于求转折点的值，必须是np数组或者序列变量",
    "        Length: 需要计算的周期数",
    "        LeftStrength：转折点左边需要的Bar数目，必须小于Length",
    "        RightStrength: 转折点右边需要的Bar数目，必须小于Length",
    "        Instance：设置返回哪一个波峰点，1 - 最近的波峰点，2 - 倒数第二个，以此类推",
    "        HiLo 设置求转折的计算类型，1 - 求高点, -1 - 求低点",
    "    【返回值】",
    "        isPivot     是否找到转折点",
    "        PivotPrice  转折点的值",
    "        PivotBar 转折点出现的Bar到当前Bar的回溯周期索引",
    "",
    "    【示例】",
    "        Pivot (Close,10,1,1,1,1);计算Close最近10个周期的波峰点。",
    "",
    "    ",
])

# (Price oldest first, Length, LeftStrength, RightStrength, Instance, HiLo, result),
# bars back counted from 0 at the newest bar.
PIVOTS = [
    # Shorter than Length: nothing is searched.
    ([1, 2, 3, 4, 5], 6, 1, 1, 1, 1, NOT_FOUND),
    # Length 5 searches: bars back 1 (4) fails on its older 5, bars back 2 (5) passes.
    ([1, 2, 5, 4, 3], 5, 1, 1, 1, 1, (True, 5, 2)),
    ([1, 3, 2], 3, 1, 1, 1, 1, (True, 3, 1)),
    # Of two equal highs the newer is the pivot; there is no second one.
    ([1, 5, 5, 1], 4, 1, 1, 1, 1, (True, 5, 1)),
    ([1, 5, 5, 1], 4, 1, 1, 2, 1, NOT_FOUND),
    # The second pivot: bars back 1 (5) passes, 2 (3) fails on 7, 3 (7) passes.
    ([2, 7, 3, 5, 1], 5, 1, 1, 2, 1, (True, 7, 3)),
    # Only the window counts: the high at bars back 2 lies outside Length 2.
    ([1, 3, 2, 9], 2, 1, 1, 1, 1, NOT_FOUND),
    # Both strengths 0: every bar of the window is a pivot, Instance k is k-1 bars back.
    ([10, 20, 30, 40, 50], 5, 0, 0, 1, 1, (True, 50, 0)),
    ([10, 20, 30, 40, 50], 5, 0, 0, 3, 1, (True, 30, 2)),
    ([10, 20, 30, 40, 50], 5, 0, 0, 5, -1, (True, 10, 4)),
    ([10, 20, 30, 40, 50], 5, 0, 0, 6, 1, NOT_FOUND),
    # RightStrength not less than Length: no bar is tested (Instance 0 would
    # take the first one tested).
    ([1, 3, 2], 3, 0, 3, 0, 1, NOT_FOUND),
    ([1, 3, 2], 3, 0, 4, 0, 1, NOT_FOUND),
    ([1, 3, 2], 3, 0, 2, 0, 1, (True, 1, 2)),
    # HiLo is compared for equality: 1.0 counts as 1.
    ([1, 3, 2], 3, 1, 1, 1, 1.0, (True, 3, 1)),
    # Lows: bars back 1 (3) fails; the oldest bar is tested against newer ones only.
    ([1, 3, 2], 3, 1, 1, 1, -1, (True, 1, 2)),
    # A candidate with fewer older bars than LeftStrength is tested against those it has.
    ([1, 3, 2], 3, 3, 1, 1, 1, (True, 3, 1)),
    # HiLo neither 1 nor -1 fails no candidate: bars back 1 (2) is lower than
    # its older neighbour and still a pivot.
    ([3, 2, 1], 3, 1, 1, 1, 0, (True, 2, 1)),
    ([3, 2, 1], 3, 1, 1, 2, 0, (True, 3, 2)),
    ([3, 2, 1], 3, 1, 1, 1, 1, (True, 3, 2)),
    # Series of other kinds.
    ((1, 3, 2), 3, 1, 1, 1, 1, (True, 3, 1)),
    (np.array([1.0, 3.0, 2.0]), 3, 1, 1, 1, 1, (True, 3.0, 1)),
]


class PivotCases:
    mod = None

    def test_pivots(self):
        for price, length, left, right, instance, hilo, expected in PIVOTS:
            with self.subTest(price=price, Length=length, LeftStrength=left, RightStrength=right,
                              Instance=instance, HiLo=hilo):
                result = self.mod.Pivot(price, length, left, right, instance, hilo)
                self.assertIs(type(result), tuple)
                self.assertEqual(result, expected)
                if expected == NOT_FOUND:
                    self.assertIs(result[0], False)
                    self.assertIs(type(result[1]), float)
                    self.assertIs(type(result[2]), int)
                else:
                    self.assertIs(result[0], True)

    def test_the_pivot_is_the_element_itself(self):
        # The newer of two equal highs: the float, not the int before it.
        result = self.mod.Pivot([1, 5, 5.0, 1], 4, 1, 1, 1, 1)
        self.assertEqual(result, (True, 5.0, 1))
        self.assertIs(type(result[1]), float)
        result = self.mod.Pivot(np.array([1.0, 3.0, 2.0]), 3, 1, 1, 1, 1)
        self.assertIs(type(result[1]), np.float64)
        # A NaN candidate passes every comparison.
        found, price, bar = self.mod.Pivot([1.0, math.nan, 2.0], 3, 1, 1, 1, 1)
        self.assertEqual((found, bar), (True, 1))
        self.assertTrue(math.isnan(price))

    def test_faults_reach_the_caller(self):
        with self.assertRaises(TypeError):
            self.mod.Pivot([1, 3, 2], 3, 1, 1.0, 1, 1)
        with self.assertRaises(TypeError):
            self.mod.Pivot(5, 3, 1, 1, 1, 1)

    def test_swings(self):
        # (function, Price, Length, Instance, Strength, result)
        m = self.mod
        cases = [
            (m.E_SwingHigh, [1, 3, 2], 3, 1, 1, 3),
            (m.E_SwingHigh, [3, 2, 1], 3, 1, 1, 3),
            (m.E_SwingHigh, [1, 5, 5, 1], 4, 2, 1, -1.0),
            (m.E_SwingLow, [1, 3, 2], 3, 1, 1, 1),
            (m.E_SwingLow, [1, 3, 2], 3, 2, 1, -1.0),
            (m.E_SwingLow, [5, 1, 4, 2, 3], 5, 1, 1, 2),
            (m.E_SwingLow, [5, 1, 4, 2, 3], 5, 2, 1, 1),
        ]
        for fn, price, length, instance, strength, expected in cases:
            with self.subTest(fn=fn.__name__, price=price, Instance=instance, Strength=strength):
                result = fn(price, length, instance, strength)
                self.assertEqual(result, expected)
                self.assertEqual(result, m.Pivot(price, length, strength, strength, instance,
                                                  1 if fn is m.E_SwingHigh else -1)[1])
        self.assertIs(type(m.E_SwingLow([1, 3, 2], 3, 2, 1)), float)

    def test_swings_call_the_module_pivot_by_name(self):
        calls = []

        def stand_in(*args):
            calls.append(args)
            return False, "price", 7

        saved = self.mod.Pivot
        self.mod.Pivot = stand_in
        try:
            high = self.mod.E_SwingHigh([1, 2], 5, 3, 2)
            low = self.mod.E_SwingLow([1, 2], 5, 3, 2)
        finally:
            self.mod.Pivot = saved
        self.assertEqual((high, low), ("price", "price"))
        self.assertEqual(calls, [([1, 2], 5, 2, 2, 3, 1), ([1, 2], 5, 2, 2, 3, -1)])

    def test_docstring(self):
        self.assertEqual(self.mod.Pivot.__doc__, PIVOT_DOC)


class CompiledPivot(PivotCases, unittest.TestCase):
    mod = COMPILED


class SourcePivot(PivotCases, unittest.TestCase):
    mod = SOURCE


if __name__ == "__main__":
    unittest.main()
