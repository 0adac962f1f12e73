"""zq_statistics: E_ParabolicSAR.

The series are chosen so that every step is exact in binary floating point
(steps of 1/8, limits of 7/16): each output compares for equality.
"""

import unittest

import numpy as np

import zq_modules

COMPILED = zq_modules.compiled("zq_statistics")
zq_modules.compiled("talib")
SOURCE = zq_modules.source("zq_statistics")


class SarCases:
    mod = None

    def sar(self, high, low, afstep, aflimit):
        result = self.mod.E_ParabolicSAR(high, low, afstep, aflimit)
        self.assertIs(type(result), tuple)
        self.assertEqual(len(result), 4)
        for array in result:
            self.assertIsInstance(array, np.ndarray)
        return [array.tolist() for array in result]

    def test_one_bar(self):
        # Stop 10 + 0.02 * (12 - 10) = 10.04 lies above the low: the low.
        self.assertEqual(self.sar([12], [10], 0.02, 0.2), [[10], [10], [1], [1]])
        # A bar without range: 10 + 0.02 * 0 = 10, not above the low.
        self.assertEqual(self.sar([10.0], [10.0], 0.02, 0.2), [[10.0], [10.0], [1], [1]])

    def test_bars_are_those_both_series_have(self):
        high = [10 + i for i in range(10)]
        low = [9 + i for i in range(8)]
        for afstep in (0.02, 0.125):
            with self.subTest(afstep=afstep):
                self.assertEqual([len(a) for a in self.sar(high, low, afstep, 0.2)], [8, 8, 8, 8])
                self.assertEqual([len(a) for a in self.sar(low, high, afstep, 0.2)], [8, 8, 8, 8])
        self.assertEqual([len(a) for a in self.sar(high[:5], low[:5], 0.02, 0.2)], [5, 5, 5, 5])

    def test_empty_series(self):
        for high, low in (([], []), ([], [1.0, 2.0]), ([1.0], ()), (np.array([]), np.array([1.0]))):
            with self.subTest(high=high, low=low):
                result = self.mod.E_ParabolicSAR(high, low, 0.02, 0.2)
                self.assertEqual(len(result), 4)
                for array in result:
                    self.assertIsInstance(array, np.ndarray)
                    self.assertEqual(array.shape, (0,))

    def test_a_rising_run_raises_the_factor_to_the_limit_and_no_further(self):
        high = [8, 108, 208, 308, 408, 508]
        low = [0, 100, 200, 300, 400, 500]
        # afstep 1/8, aflimit 7/16. Af, then stop set = stop in force + Af * (HH - stop in force):
        # bar 0: Af .125; 0 + .125 * 8 = 1 > low 0: 0.
        # bar 1: new high, Af .25; 0 + .25 * 108 = 27 > low[0] 0: 0.
        # bar 2: Af .375; 0 + .375 * 208 = 78 (not above 200 nor 100).
        # bar 3: .375 + .125 = .5 > .4375: Af .4375; 78 + .4375 * 230 = 178.625.
        # bar 4: Af is at the limit and stays; 178.625 + .4375 * 229.375 = 278.9765625.
        # bar 5: 278.9765625 + .4375 * 229.0234375 = 379.17431640625.
        self.assertEqual(self.sar(high, low, 0.125, 0.4375), [
            [0, 0, 0, 78, 178.625, 278.9765625],
            [0, 0, 78, 178.625, 278.9765625, 379.17431640625],
            [1, 1, 1, 1, 1, 1],
            [1, 0, 0, 0, 0, 0],
        ])

    def test_a_bar_without_a_new_high_keeps_the_factor(self):
        # bars 0-2 as above (Af .375 after bar 2, stop 78); bar 3's high 208
        # is no new high: Af stays .375, 78 + .375 * (208 - 78) = 126.75.
        self.assertEqual(self.sar([8, 108, 208, 208], [0, 100, 200, 200], 0.125, 1.0), [
            [0, 0, 0, 78],
            [0, 0, 78, 126.75],
            [1, 1, 1, 1],
            [1, 0, 0, 0],
        ])

    def test_a_step_above_the_limit_is_never_added(self):
        # Af stays .5 on every bar: 0 + .5 * 8 = 4 > 0: 0; .5 * 108 = 54 > low[0] 0: 0;
        # 0 + .5 * 208 = 104 (not above 200 nor 150). Grown to the limit .25
        # it would be 52, grown past it more than 150.
        self.assertEqual(self.sar([8, 108, 208], [0, 150, 200], 0.5, 0.25), [
            [0, 0, 0],
            [0, 0, 104],
            [1, 1, 1],
            [1, 0, 0],
        ])

    def test_reversals_at_equality(self):
        # bars 0-2 as in the rising run (stop 78 set for bar 3).
        # bar 3: low 78 equals the stop: short. The stop in force is the run's
        #   highest high, this bar's 250 included; the new stop
        #   250 + .125 * (78 - 250) = 228.5 lies below the high 250: 250.
        # bar 4: high 250 equals that stop: long. The stop in force is the
        #   short run's lowest low, this bar's 60 included; the new stop
        #   60 + .125 * (250 - 60) = 83.75 lies above the low 60: 60.
        self.assertEqual(self.sar([8, 108, 208, 250, 250], [0, 100, 200, 78, 60], 0.125, 0.4375), [
            [0, 0, 0, 250, 60],
            [0, 0, 78, 250, 60],
            [1, 1, 1, -1, 1],
            [1, 0, 0, -1, 1],
        ])

    def test_a_falling_run(self):
        # bar 0: stop 0 + .125 * 16 = 2 > 0: 0.
        # bar 1: low 0 <= 0: short; stop in force HH 16; LL 0 (this bar), Af .125;
        #   16 + .125 * (0 - 16) = 14 < high 8? no; < high[0] 16: 16.
        # bar 2: high 6 < 16, stays short; new low -10: Af .25;
        #   16 + .25 * (-10 - 16) = 9.5 (not below 6 nor 8).
        # bar 3: high 4 < 9.5; new low -20: Af .375; 9.5 + .375 * (-29.5) = -1.5625
        #   < high 4: 4; then 4 < high[2] 6: 6.
        self.assertEqual(self.sar([16, 8, 6, 4], [0, 0, -10, -20], 0.125, 1.0), [
            [0, 16, 16, 9.5],
            [0, 16, 9.5, 6],
            [1, -1, -1, -1],
            [1, -1, 0, 0],
        ])

    def test_the_direction_series_are_integers(self):
        _, _, position, transition = self.mod.E_ParabolicSAR([8.0, 108.0], [0.0, 100.0], 0.125, 0.5)
        self.assertEqual((position.dtype.kind, transition.dtype.kind), ("i", "i"))

    def test_faults_reach_the_caller(self):
        with self.assertRaises(TypeError):
            self.mod.E_ParabolicSAR(5, [1.0], 0.02, 0.2)
        with self.assertRaises(TypeError):
            self.mod.E_ParabolicSAR(["a", "b"], [1.0, 2.0], 0.02, 0.2)


class CompiledSar(SarCases, unittest.TestCase):
    mod = COMPILED


class SourceSar(SarCases, unittest.TestCase):
    mod = SOURCE


if __name__ == "__main__":
    unittest.main()
