# The rolling extremes zq_statistics asks of TA-Lib's wrapper, which Debian
# does not package: MAX and MIN, nothing else.
#
# MAX(real, timeperiod) and MIN(real, timeperiod): real is one-dimensional
# (a list, a tuple or an array) and is read as float64; the result is a new
# float64 array as long as real whose element k is the highest (lowest) of
# the elements k-timeperiod+1 to k, and NaN where fewer than timeperiod
# elements end at k or where the window holds a NaN. timeperiod is an
# integer of at least 1.

import operator

import numpy as np
from numpy.lib.stride_tricks import sliding_window_view


def _series(real, timeperiod):
    values = np.asarray(real, dtype=np.float64)
    if values.ndim != 1:
        raise TypeError("input array has wrong dimensions: %d, one is required" % values.ndim)
    period = operator.index(timeperiod)
    if period < 1:
        raise ValueError("timeperiod must be 1 or more, not %d" % period)
    return values, period


def _rolling(values, period, reduce):
    out = np.full(values.shape[0], np.nan)
    if values.shape[0] >= period:
        # A window's max or min is NaN when the window holds a NaN.
        out[period - 1:] = reduce(sliding_window_view(values, period), axis=1)
    return out


def MAX(real, timeperiod):
    values, period = _series(real, timeperiod)
    return _rolling(values, period, np.max)


def MIN(real, timeperiod):
    values, period = _series(real, timeperiod)
    return _rolling(values, period, np.min)
