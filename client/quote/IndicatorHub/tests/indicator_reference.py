# The shipped indicators' formulas written again in numpy, for the scripts'
# test: REFERENCE[name](params, bars) gives {record name: array}, NaN where
# the script draws nothing. Bars: dict of numpy arrays open, high, low,
# close, vol.
import numpy as np
from numpy.lib.stride_tricks import sliding_window_view


def rolling_mean(x, n):
    out = np.full(len(x), np.nan)
    if 0 < n <= len(x):
        out[n - 1:] = np.convolve(x, np.ones(n) / n, mode="valid")
    return out


def rolling(x, n, fn, accumulate):
    """fn over the last n values, over the values there are at the start."""
    out = np.empty(len(x))
    head = min(n - 1, len(x))
    out[:head] = accumulate(x[:head])
    if len(x) >= n:
        out[n - 1:] = fn(sliding_window_view(x, n), axis=1)
    return out


def recursive(x, step, seed):
    out = np.empty(len(x))
    prev = seed
    for i, v in enumerate(x):
        prev = step(prev, v)
        out[i] = prev
    return out


def ema(x, n):
    return recursive(x, lambda p, v: v if p is None else (2.0 * v + (n - 1) * p) / (n + 1), None)


def sma(x, n, m, seed=None):
    return recursive(x, lambda p, v: v if p is None else (m * v + (n - m) * p) / n, seed)


def ma(params, b):
    return {"MA%d" % n: rolling_mean(b["close"], n) for n in map(int, params)}


def vol(params, b):
    out = {"VOL": b["vol"].astype(float)}
    out.update({"MAVOL%d" % n: rolling_mean(b["vol"].astype(float), n) for n in map(int, params)})
    return out


def macd(params, b):
    short, long_, m = map(int, params)
    dif = ema(b["close"], short) - ema(b["close"], long_)
    dea = ema(dif, m)
    return {"DIF": dif, "DEA": dea, "MACD": 2.0 * (dif - dea)}


def kdj(params, b):
    n, m1, m2 = map(int, params)
    hh = rolling(b["high"], n, np.max, np.maximum.accumulate)
    ll = rolling(b["low"], n, np.min, np.minimum.accumulate)
    with np.errstate(divide="ignore", invalid="ignore"):
        rsv = np.where(hh == ll, 50.0, (b["close"] - ll) / (hh - ll) * 100.0)
    k = sma(rsv, m1, 1, 50.0)
    d = sma(k, m2, 1, 50.0)
    return {"K": k, "D": d, "J": 3.0 * k - 2.0 * d}


def rsi(params, b):
    change = np.diff(b["close"])
    out = {}
    for n in map(int, params):
        up = sma(np.maximum(change, 0.0), n, 1)
        move = sma(np.abs(change), n, 1)
        with np.errstate(divide="ignore", invalid="ignore"):
            value = np.where(move == 0, np.nan, up / move * 100.0)
        out["RSI%d" % n] = np.concatenate([[np.nan], value])
    return out


def wr(params, b):
    out = {}
    for n in map(int, params):
        hh = rolling(b["high"], n, np.max, np.maximum.accumulate)
        ll = rolling(b["low"], n, np.min, np.minimum.accumulate)
        with np.errstate(divide="ignore", invalid="ignore"):
            out["WR%d" % n] = np.where(hh == ll, np.nan, (hh - b["close"]) / (hh - ll) * 100.0)
    return out


def bias(params, b):
    out = {}
    for n in map(int, params):
        mean = rolling_mean(b["close"], n)
        out["BIAS%d" % n] = (b["close"] - mean) / mean * 100.0
    return out


REFERENCE = {"MA": ma, "VOL": vol, "MACD": macd, "KDJ": kdj, "RSI": rsi, "WR": wr, "BIAS": bias}


def compute(name, params, opens, highs, lows, closes, vols):
    bars = {"open": np.array(opens), "high": np.array(highs), "low": np.array(lows), "close": np.array(closes),
            "vol": np.array(vols)}
    return {k: [float(v) for v in a] for k, a in REFERENCE[name](params, bars).items()}
