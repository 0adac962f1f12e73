# Helpers of the shipped indicator scripts: values carried from bar to bar
# in KorvaneCore's series (one series per name, one value per bar), so a
# calculation of new bars continues where the last one stopped.
from KorvaneCore import LoadSeries, GetSeriesData, SetSeriesData

NAN = float("nan")


def carry(name, step, value):
    """Stores step(previous, value) for this bar (previous: the last bar's
    stored value, None at the first bar) and returns it. A value of None
    stores None: the series has no value at this bar."""
    series = LoadSeries(name)
    previous = GetSeriesData(series, -2)
    result = None if value is None else step(previous, value)
    SetSeriesData(series, result)
    return result


def ema(name, value, n):
    """Exponential moving average over n bars, seeded with the first value."""
    return carry(name, lambda prev, x: x if prev is None else (2.0 * x + (n - 1) * prev) / (n + 1), value)


def sma(name, value, n, m, seed=None):
    """Weighted moving average Y = (m * X + (n - m) * Y') / n, seeded with
    `seed` before the first value (or with the first value itself)."""
    def step(prev, x):
        if prev is None:
            prev = seed
        return x if prev is None else (m * x + (n - m) * prev) / n
    return carry(name, step, value)


def mean_last(values, n):
    """The mean of the last n values, NaN while fewer than n exist."""
    if n <= 0 or len(values) < n:
        return NAN
    return sum(values[-n:]) / n
