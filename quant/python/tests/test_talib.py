"""talib: the rolling highest and lowest that zq_statistics calls."""

import math
import unittest

import numpy as np

import zq_modules

COMPILED = zq_modules.compiled("talib")
SOURCE = zq_modules.source("talib")

nan = math.nan

# (input, timeperiod, MAX, MIN), worked out window by window.
ROLLING = [
    ([1, 3, 2, 5], 2, [nan, 3, 3, 5], [nan, 1, 2, 2]),
    ([4, 1, 2, 8, 0], 3, [nan, nan, 4, 8, 8], [nan, nan, 1, 1, 0]),
    # A window of one is the series itself.
    ([2, -1, 7], 1, [2, -1, 7], [2, -1, 7]),
    # The whole series in one window: only its last element has one.
    ([6, 9, 3], 3, [nan, nan, 9], [nan, nan, 3]),
    # Longer than the series: no window ends anywhere.
    ([1, 2], 3, [nan, nan], [nan, nan]),
    # A NaN spoils every window that holds it, and only those.
    ([1, nan, 3, 2, 0], 2, [nan, nan, nan, 3, 2], [nan, nan, nan, 2, 0]),
    ([], 2, [], []),
    # Tuples and integer arrays are read as float64 too.
    ((5, 4, 6), 2, [nan, 5, 6], [nan, 4, 4]),
    (np.array([5, 4, 6], dtype=np.int64), 2, [nan, 5, 6], [nan, 4, 4]),
    (np.array([-1.5, -0.5], dtype=np.float32), 2, [nan, -0.5], [nan, -1.5]),
]


class TalibCases:
    mod = None

    def test_rolling_extremes(self):
        for real, period, highest, lowest in ROLLING:
            for fn, expected in ((self.mod.MAX, highest), (self.mod.MIN, lowest)):
                with self.subTest(fn=fn.__name__, real=real, timeperiod=period):
                    result = fn(real, period)
                    self.assertIsInstance(result, np.ndarray)
                    self.assertEqual(result.dtype, np.float64)
                    self.assertEqual(result.shape, (len(real),))
                    np.testing.assert_array_equal(result, np.array(expected, dtype=np.float64))

    def test_the_input_is_left_as_it_was(self):
        real = np.array([3.0, 1.0, 2.0])
        for fn in (self.mod.MAX, self.mod.MIN):
            with self.subTest(fn=fn.__name__):
                result = fn(real, 2)
                self.assertIsNot(result, real)
                np.testing.assert_array_equal(real, [3.0, 1.0, 2.0])

    def test_refused_arguments(self):
        cases = [
            (np.array([[1.0, 2.0], [3.0, 4.0]]), 2, TypeError),
            ([[1, 2], [3, 4]], 1, TypeError),
            (np.float64(3.0), 1, TypeError),
            ([1.0, 2.0], 2.5, TypeError),
            ([1.0, 2.0], 0, ValueError),
            ([1.0, 2.0], -3, ValueError),
        ]
        for real, period, error in cases:
            for fn in (self.mod.MAX, self.mod.MIN):
                with self.subTest(fn=fn.__name__, real=real, timeperiod=period):
                    with self.assertRaises(error):
                        fn(real, period)


class CompiledTalib(TalibCases, unittest.TestCase):
    mod = COMPILED


class SourceTalib(TalibCases, unittest.TestCase):
    mod = SOURCE


if __name__ == "__main__":
    unittest.main()
