#!/usr/bin/python3
"""An independent reference of a back-test: the moving-average cross
strategy on one contract's bars, the signals' price and close split, the
simulated booking (fees, margins, matching of closes against openings, close
profit, round trips and streaks, the drawdown of the net profit sum), the
revaluation on every bar, the equity curve, the five period lists, the
daily equity, the day streaks and the report. It shares no code with the
engine; the arithmetic follows the same order, so f64 figures agree closely
and f32 figures are rounded where the engine rounds them.

usage: backtest_ref.py <csv> <fast> <slow> <qty> <move ticks> <out>

The csv is the 10-field history form (header line first). The out file has
one record a line: "<kind> <index> <offset>:<type>:<value> ...", kinds T
(trade list record), E (equity record), P<list> (period record), R (the
report); types d f64, f f32, u u32, i i32, q u64, c char, s text.
"""
import datetime
import math
import sys

import numpy as np

CONTRACT = "SHFE|F|CU|2309"
SIZE = 5.0
TICK = 10.0
MARGIN_VALUE = 0.08
OPEN_FEE = 2.0           # per lot (mode 1)
COVER_FEE = 0.01 * 0.01  # of the turnover (mode 2, the configuration's value x 0.01)
INITIAL = 1000000.0
MAX_WALK = 1000


def f32(x):
    return float(np.float32(x))


def days_between(a, b):
    da = datetime.date(a // 10000, a // 100 % 100, a % 100)
    db = datetime.date(b // 10000, b // 100 % 100, b % 100)
    return (db - da).days


def week_of(date):
    d = datetime.date(date // 10000, date // 100 % 100, date % 100)
    y = d.timetuple().tm_yday - 1
    wd = (d.weekday() + 1) % 7  # Sunday 0
    return y // 7 + (1 if wd < y % 7 else 0)


class Account:
    def __init__(self, slip_ticks):
        self.slip = slip_ticks * TICK
        self.slip_ticks = slip_ticks
        self.pos = None  # trade position
        self.sp = None   # strategy position
        self.journal = []
        self.order_id = 0
        self.stats = dict(gp=0.0, gl=0.0, trips=0, win=0, loss=0, even=0, largest_win=0.0, largest_loss=0.0,
                          win_streak_max=0, loss_streak_max=0, cover_sum=0.0, net_sum=0.0, fee_sum=0.0,
                          turnover_sum=0.0, peak=INITIAL, lowest=INITIAL, peak_time=0, lowest_time=0, mdd=0.0,
                          mdd_low=0, mdd_bar=0, mdd_ratio=f32(0), mdd_ratio_low=0, mdd_ratio_bar=0, equity=INITIAL,
                          available=INITIAL, margin=0.0, float=0.0, eq_last_trip=INITIAL, ret=f32(0),
                          win_ratio=f32(0), slip_sum=0.0, lowest_loss_ratio=f32(0), win_returns=0.0,
                          loss_returns=0.0, np_peak=0.0, np_fall=0.0, np_fall_ratio=f32(0), np_fall_time=0)
        self.win_streak = 0
        self.loss_streak = 0
        self.trip_results = []
        self.points = []
        self.periods = [[] for _ in range(5)]
        self.daily = {}
        self.first_date = 0
        self.last_date = 0
        self.flat_time = 0
        self.flat_bars = 0
        self.flat_run = 0
        self.longest_flat = 0
        self.flat_raised = 0
        self.last = float("nan")
        self.bar = None  # (index, date, stamp) of the newest default bar

    # ---- costs ----
    @staticmethod
    def fee(offset, q, p):
        if offset == 'O':
            return float(q) * OPEN_FEE
        if offset in 'CT':
            return float(q) * p * SIZE * COVER_FEE
        return 0.0

    @staticmethod
    def margin(q, p):
        return float(q) * p * SIZE * MARGIN_VALUE

    def available_funds(self):
        return self.points[-1]['avail'] if self.points else INITIAL

    # ---- matching ----
    def match(self, need, skip, side):
        out = []
        for i in range(len(self.journal) - 1, -1, -1):
            if need < 1:
                break
            f = self.journal[i]
            if f['offset'] != 'O' or f['direct'] != side:
                continue
            m = f['rem']
            if skip < m and m != 0:
                take = m - skip if skip > 0 else m
                take = min(need, take)
                out.append((i, take))
                need -= take
            skip -= m
        return out

    def newest_average(self, n, side):
        if n == 0:
            return 0.0
        left = n
        total = 0.0
        for i in range(len(self.journal) - 1, -1, -1):
            if left < 1:
                break
            f = self.journal[i]
            if f['offset'] != 'O' or f['direct'] != side:
                continue
            take = min(f['rem'], left)
            total += float(take) * f['price']
            left -= take
        return total / float(n)

    # ---- booking ----
    def book(self, direct, offset, price, q):
        p0 = self.pos
        if offset in 'CT':
            if p0 is None:
                return False
            today = p0['st'] if direct == 'B' else p0['lt']
            total = p0['sq'] if direct == 'B' else p0['lq']
            if offset == 'C' and total - min(today, total) < q:
                return False
            if offset == 'T' and today < q:
                return False
        self.order_id += 1
        index, date, stamp = self.bar
        # flat-bar correction
        if stamp == self.flat_time:
            flat = self.sp is None or (self.sp['lq'] == 0 and self.sp['sq'] == 0)
            if flat and self.flat_run > 0:
                self.flat_bars -= 1
                self.flat_run -= 1
            if self.flat_raised:
                self.longest_flat = self.flat_run
                self.flat_raised = 0
        before = dict(p0) if p0 else dict(lq=0, lt=0, lp=0.0, sq=0, st=0, sp=0.0)
        f = dict(id=self.order_id, direct=direct, offset=offset, price=price, qty=q, time=stamp, date=date,
                 index=index, fee=self.fee(offset, q, price), margin=self.margin(q, price) if offset == 'O' else 0.0,
                 turnover=float(q) * price * SIZE, slip=float(q) * self.slip_ticks * TICK * SIZE, rem=0,
                 matches=[])
        close_profit = 0.0
        if offset in 'CT':
            shorts = direct == 'B'
            today = before['st'] if shorts else before['lt']
            total = before['sq'] if shorts else before['lq']
            avg = before['sp'] if shorts else before['lp']
            side = 'S' if shorts else 'B'
            skip = (today if offset == 'T' else total) - q
            matches = self.match(q, skip, side)
            for (i, take) in matches:
                self.journal[i]['rem'] -= take
            rest = total - q if total >= q else 0
            v = self.newest_average(rest, side)
            a, r, qq = float(total), float(rest), float(q)
            if shorts:
                close_profit = (a * avg - r * v - qq * price) * SIZE
            else:
                close_profit = (qq * price - (a * avg - r * v)) * SIZE
            f['matches'] = matches
        f['cover'] = close_profit
        f['net'] = close_profit - f['fee']
        if offset == 'O':
            f['rem'] = q
        self.journal.append(f)
        self.update_trade_position(f)
        self.update_strategy_position(f)
        self.update_statistics(f)
        self.recalc_equity(stamp)
        self.append_point(stamp, f['net'], f['fee'], date)
        self.update_periods()
        self.update_daily()
        return True

    def update_trade_position(self, f):
        last = self.last if not math.isnan(self.last) else f['price']
        t = self.pos
        if t is None:
            t = dict(lq=0, lt=0, lp=0.0, sq=0, st=0, sp=0.0, lm=0.0, sm=0.0, fl=0.0, lf=0.0, sf=0.0, fees=0.0,
                     np_flat=0.0, np=0.0)
        q = f['qty']
        closes = f['offset'] in 'CT'
        long_side = closes if f['direct'] == 'S' else not closes
        k = 'l' if long_side else 's'
        total, today, avg = t[k + 'q'], t[k + 't'], t[k + 'p']
        if closes:
            total = total - q if total >= q else 0
            avg = self.newest_average(total, 'B' if long_side else 'S')
            if f['offset'] == 'T':
                today = today - q if today >= q else 0
            else:
                today = min(total, today)
        else:
            avg = (float(q) * f['price'] + float(total) * avg) / float(q + total)
            total += q
            today += q
        t[k + 'q'], t[k + 't'], t[k + 'p'] = total, today, avg
        t['lm'] = SIZE * last * float(t['lq']) * MARGIN_VALUE
        t['sm'] = SIZE * last * float(t['sq']) * MARGIN_VALUE
        t['lf'] = (last - t['lp']) * float(t['lq']) * SIZE
        t['sf'] = (t['sp'] - last) * float(t['sq']) * SIZE
        t['fl'] = t['lf'] + t['sf']
        t['fees'] += self.fee(f['offset'], q, f['price'])
        self.pos = t

    def update_strategy_position(self, f):
        t = self.pos
        sp = self.sp

        def copy(p):
            p['lq'], p['sq'] = t['lq'], t['sq']
            p['fees'] += f['fee']
            p['cover'] += f['cover']

        def entered(p):
            if f['direct'] == 'B':
                p['long_bar'] = f['index']
                p['l_entry'] = p['l_hi'] = p['l_lo'] = f['price']
            else:
                p['short_bar'] = f['index']
                p['s_entry'] = p['s_hi'] = p['s_lo'] = f['price']

        if f['offset'] == 'O':
            if sp is None:
                sp = dict(lq=0, sq=0, long_bar=-1, short_bar=-1, l_entry=0.0, l_hi=0.0, l_lo=0.0, s_entry=0.0,
                          s_hi=0.0, s_lo=0.0, fees=0.0, cover=0.0)
                self.sp = sp
            entered(sp)
            copy(sp)
            return
        if sp is None:
            return
        copy(sp)
        if sp['lq'] + sp['sq'] == 0:
            sp['long_bar'] = sp['short_bar'] = -1
            for k in ('l_entry', 'l_hi', 'l_lo', 's_entry', 's_hi', 's_lo'):
                sp[k] = 0.0

    def update_statistics(self, f):
        s = self.stats
        t = self.pos
        n = f['net']
        if n > 0:
            s['gp'] += n
        if n < 0:
            s['gl'] += -n
        s['net_sum'] += n
        if f['offset'] in 'CT':
            t['np'] += n
            d = t['np'] - t['np_flat']
            if t['lq'] == 0 and t['sq'] == 0:
                t['np_flat'] = t['np']
                if d > 0:
                    s['win'] += 1
                    self.win_streak += 1
                    self.loss_streak = 0
                    s['largest_win'] = max(s['largest_win'], d)
                    s['win_streak_max'] = max(s['win_streak_max'], self.win_streak)
                elif d < 0:
                    s['loss'] += 1
                    self.loss_streak += 1
                    self.win_streak = 0
                    s['largest_loss'] = max(s['largest_loss'], -d)
                    s['loss_streak_max'] = max(s['loss_streak_max'], self.loss_streak)
                else:
                    s['even'] += 1
                s['trips'] += 1
                s['win_ratio'] = f32(float(s['trips'] - s['loss']) / float(s['trips']))
                if s['eq_last_trip'] != 0:
                    r = f32(s['equity'] / s['eq_last_trip'] - 1)
                    if d > 0:
                        s['win_returns'] += r
                    if d < 0:
                        s['loss_returns'] += r
                    s['eq_last_trip'] = s['equity']
                self.trip_results.append(d)
        if s['net_sum'] > s['np_peak']:
            s['np_peak'] = s['net_sum']
        elif s['np_peak'] - s['net_sum'] > s['np_fall']:
            s['np_fall'] = s['np_peak'] - s['net_sum']
            s['np_fall_time'] = f['time']
            s['np_fall_ratio'] = f32(s['np_fall'] / s['peak'])
        s['cover_sum'] += f['cover']
        s['turnover_sum'] += f['turnover']
        s['fee_sum'] += f['fee']
        s['slip_sum'] += f['slip']

    # ---- revaluation ----
    def on_bar(self, date, stamp, high, low):
        if self.first_date == 0:
            self.first_date = date
        self.last_date = date
        self.revalue()
        self.recalc_equity(stamp)
        self.track_extremes(high, low)
        self.append_point(stamp, 0.0, 0.0, date)
        self.update_periods()
        self.update_daily()
        t = self.bar[2]
        if self.flat_time == 0:
            self.flat_time = t
            self.flat_run += 1
            self.flat_bars += 1
            self.longest_flat += 1
            self.flat_raised = 1
            return
        if t == self.flat_time:
            return
        self.flat_time = t
        if self.sp is not None and (self.sp['lq'] != 0 or self.sp['sq'] != 0):
            self.flat_run = 0
            return
        self.flat_bars += 1
        self.flat_run += 1
        if self.flat_run > self.longest_flat:
            self.longest_flat = self.flat_run
            self.flat_raised = 1

    def revalue(self):
        t = self.pos
        if t is None or math.isnan(self.last):
            return
        last = self.last
        if self.points and self.last_date != self.points[-1]['date']:
            t['lt'] = 0
            t['st'] = 0
        lm = SIZE * last * float(t['lq']) * MARGIN_VALUE
        sm = SIZE * last * float(t['sq']) * MARGIN_VALUE
        if lm != t['lm'] or sm != t['sm']:
            t['lm'], t['sm'] = lm, sm
        lf = (last - t['lp']) * float(t['lq']) * SIZE
        sf = (t['sp'] - last) * float(t['sq']) * SIZE
        if lf + sf != t['fl']:
            t['lf'], t['sf'], t['fl'] = lf, sf, lf + sf

    def recalc_equity(self, stamp):
        s = self.stats
        t = self.pos
        margin = (t['lm'] + t['sm']) if t else 0.0
        margin = 0.0 + margin
        fl = 0.0 + (t['fl'] if t else 0.0)
        before = s['equity']
        s['margin'], s['float'] = margin, fl
        s['available'] = INITIAL + s['net_sum'] - margin
        s['equity'] = INITIAL + s['net_sum'] + fl
        s['ret'] = f32(s['net_sum'] / INITIAL)
        e = s['equity']
        if e >= s['peak']:
            s['peak'], s['peak_time'] = e, stamp
        elif e < s['lowest']:
            s['lowest'], s['lowest_time'] = e, stamp
            s['lowest_loss_ratio'] = f32(1 - e / INITIAL)
        if e < before and s['peak'] - e > s['mdd']:
            s['mdd'] = s['peak'] - e
            s['mdd_bar'] = stamp
            s['mdd_low'] = s['lowest_time']
            ratio = (s['peak'] - e) / s['peak']
            if ratio > s['mdd_ratio']:
                s['mdd_ratio'] = f32(ratio)
                s['mdd_ratio_bar'] = stamp
                s['mdd_ratio_low'] = s['lowest_time']

    def track_extremes(self, high, low):
        p = self.sp
        if p is None:
            return
        t = self.pos
        if t is not None:
            p['lq'], p['sq'] = t['lq'], t['sq']
        if p['lq'] != 0:
            if high > p['l_hi']:
                p['l_hi'] = high
            if low < p['l_lo']:
                p['l_lo'] = low
        else:
            p['l_hi'] = p['l_lo'] = 0.0
        if p['sq'] != 0:
            if high > p['s_hi']:
                p['s_hi'] = high
            if low < p['s_lo']:
                p['s_lo'] = low
        else:
            p['s_hi'] = p['s_lo'] = 0.0

    def append_point(self, stamp, net, fee, date):
        s = self.stats
        if self.points and self.points[-1]['time'] >= stamp:
            p = self.points[-1]
            p['fee'] += fee
            p['closed'] += net
        else:
            closed = (self.points[-1]['closed'] if self.points else INITIAL) + net
            p = dict(index=len(self.points), time=stamp, date=date, fee=fee, closed=closed)
            self.points.append(p)
        t = self.pos
        p['lm'] = 0.0 + (t['lm'] if t else 0.0)
        p['sm'] = 0.0 + (t['sm'] if t else 0.0)
        p['avail'] = s['available']
        p['equity'] = s['equity']
        p['ret'] = s['ret']

    def update_periods(self):
        d = self.last_date
        year, month = d // 10000, d // 100 % 100
        self.update_period(4, d)
        self.update_period(3, year * 100 + week_of(d))
        self.update_period(2, year * 100 + month)
        self.update_period(1, year * 100 + (month + 2) // 3)
        self.update_period(0, year)

    def update_period(self, n, key):
        if not self.points:
            return
        lst = self.periods[n]
        fresh = not lst or lst[-1]['key'] != key
        if fresh:
            base = lst[-1] if lst else None
            earlier = lst
        else:
            base = lst[-2] if len(lst) >= 2 else None
            earlier = lst[:-1]
        base_eq = base['equity'] if base is not None and base['equity'] != 0 else INITIAL
        sums = dict(trips=0, win=0, loss=0, even=0, gp=0.0, gl=0.0)
        for r in earlier:  # a direct evaluation: every earlier record, oldest first
            for k in sums:
                sums[k] += r[k]
        s = self.stats
        r = dict(key=key)
        r['equity'] = self.points[-1]['equity']
        r['profit'] = r['equity'] - base_eq
        r['ret'] = f32(r['profit'] / max(base_eq, 0.0001))
        for k, sk in (('trips', 'trips'), ('win', 'win'), ('loss', 'loss'), ('even', 'even'), ('gp', 'gp'),
                      ('gl', 'gl')):
            r[k] = s[sk] - sums[k]
        r['win_ratio'] = f32(float(r['win']) / r['trips']) if r['trips'] else f32(0)
        if r['win'] == 0:
            r['wl'] = f32(0)
        elif r['loss'] == 0:
            r['wl'] = f32(r['gp'] / r['win'])
        else:
            avg_loss = r['gl'] / r['loss']
            r['wl'] = f32((r['gp'] / r['win']) / avg_loss) if avg_loss > 0 else f32(0)
        base_ret = np.float32(base['ret']) if base is not None else np.float32(0)
        r['change'] = float(np.float32(r['ret']) - base_ret)
        if fresh:
            lst.append(r)
        else:
            lst[-1] = r

    def update_daily(self):
        if not self.points:
            return
        e = self.points[-1]
        sign = 1 if e['equity'] > INITIAL else (-1 if e['equity'] < INITIAL else 0)
        self.daily[e['date']] = (sign, e['equity'])

    def day_streaks(self):
        out = [[0, "-"] for _ in range(4)]
        counters = [[0, 0, 0] for _ in range(4)]

        def extend(i, date):
            c = counters[i]
            if c[0] == 0:
                c[1] = date
            c[0] += 1
            c[2] = date
            if c[0] > out[i][0]:
                out[i][0] = c[0]
                out[i][1] = "%d - %d" % (c[1], c[2])

        prev = None
        for date in sorted(self.daily):
            sign, eq = self.daily[date]
            if sign == 1:
                extend(0, date)
                counters[1][0] = 0
            elif sign == -1:
                extend(1, date)
                counters[0][0] = 0
            if prev is not None:
                if eq > prev:
                    extend(2, date)
                    counters[3][0] = 0
                elif eq < prev:
                    extend(3, date)
                    counters[2][0] = 0
            prev = eq
        return out

    def report(self, kind, period):
        s = self.stats
        r = []  # (offset, type, value)
        r += [(0, 'd', INITIAL), (8, 's', CONTRACT), (509, 'c', kind), (510, 'i', period), (514, 'u', self.first_date),
              (518, 'u', self.last_date)]
        days = days_between(self.first_date, self.last_date) + 1
        final = INITIAL + ((self.sp['cover'] - self.sp['fees']) if self.sp else 0.0)
        r += [(522, 'u', days), (526, 'd', final), (534, 'i', self.flat_bars), (538, 'u', self.longest_flat),
              (942, 'd', s['peak']), (950, 'd', s['lowest']), (958, 'd', s['fee_sum']), (966, 'd', s['slip_sum']),
              (974, 'd', s['turnover_sum'])]
        if s['trips'] == 0 or days == 0:
            return r
        trips = float(s['trips'])
        net = s['gp'] - s['gl']
        m = net / trips
        sq = 0.0
        for x in self.trip_results:
            sq += (x - m) * (x - m)
        dev = math.sqrt(sq / trips)
        ratio546 = f32(dev / m) if m != 0 else 0.0
        annual = f32(s['ret'] * 365 / days)
        r += [(542, 'f', f32(dev)), (546, 'f', ratio546), (614, 'f', annual)]
        if ratio546 != 0:
            r.append((550, 'f', f32(math.sqrt(days / 365) * (annual - 0.015) / (dev / INITIAL))))
        if s['gl'] != 0:
            r.append((554, 'f', f32((s['gp'] - s['gl']) * s['loss'] / (s['gl'] * trips))))
            r.append((666, 'f', f32(s['gp'] / s['gl'])))
        r += [(558, 'd', s['mdd']), (566, 'q', s['mdd_low']), (574, 'q', s['mdd_bar']), (582, 'f', s['mdd_ratio']),
              (586, 'q', s['mdd_ratio_low']), (594, 'q', s['mdd_ratio_bar']), (602, 'f', s['lowest_loss_ratio'])]
        if s['lowest_loss_ratio'] != 0:
            r.append((606, 'f', f32(annual / s['lowest_loss_ratio'])))
        growth = s['equity'] / INITIAL
        r += [(610, 'f', s['ret']), (618, 'f', f32(s['ret'] * 30 / days)),
              (622, 'f', f32(math.pow(growth, 365 / days) - 1)), (626, 'f', f32(math.pow(growth, 30 / days) - 1)),
              (630, 'f', s['win_ratio'])]
        if s['win'] > 0 and s['loss'] > 0 and abs(s['gl']) > 1e-8:
            r.append((634, 'f', f32(s['loss'] * s['gp'] / (s['win'] * s['gl']))))
        if s['win'] > 0 and s['loss'] > 0 and abs(s['loss_returns']) > 1e-8:
            r.append((638, 'f', f32(s['loss'] * s['win_returns'] / (s['win'] * s['loss_returns']))))
        r += [(642, 'd', net), (650, 'd', s['gp']), (658, 'd', s['gl']), (670, 'd', s['float']),
              (678, 'u', s['trips']), (682, 'f', f32(s['win'] / trips)), (686, 'u', s['win']), (690, 'u', s['loss']),
              (694, 'u', s['even']), (698, 'd', m)]
        if s['win']:
            r.append((706, 'd', s['gp'] / s['win']))
        if s['loss']:
            r.append((714, 'd', s['gl'] / s['loss']))
        for i, (n, text) in enumerate(self.day_streaks()):
            r += [(722 + 55 * i, 'u', n), (726 + 55 * i, "s", text.replace(" ", "~"))]
        if s['mdd'] != 0:
            r += [(982, 'f', f32(m / s['mdd'])), (986, 'f', f32(s['ret'] / s['mdd']))]
        r += [(990, 'd', s['np_peak']), (998, 'd', s['np_fall']), (1014, 'f', s['np_fall_ratio']),
              (1018, 'q', s['np_fall_time'])]
        return r

    # ---- signals ----
    def buy(self, q, sell=False):
        """Buy (or SellShort with sell): price 0 becomes the last price moved
        by the slippage; the opposite side is closed first (yesterday's lots,
        then today's), then the new side opened."""
        price = self.last + (-self.slip if sell else self.slip)
        side = 'S' if sell else 'B'
        t = self.pos
        if t is not None:
            n = t['lq'] if sell else t['sq']
            if n != 0 and self.available_funds() >= self.fee('C', n, price):
                today = t['lt'] if sell else t['st']
                y = n - min(today, n)
                if y >= n:
                    split = [(n, 'C')]
                elif y + today >= n:
                    split = [(y, 'C'), (n - y, 'T')]
                else:
                    split = [(y, 'C'), (today, 'T')]
                for qty, offset in split:
                    if qty:
                        self.book(side, offset, price, qty)
        if self.available_funds() < self.margin(q, price) + self.fee('O', q, price):
            return
        self.book(side, 'O', price, q)


def averages(closes, k, n):
    total = 0.0
    for i in range(k - n + 1, k + 1):
        total += closes[i]
    return total / n


def main():
    path, fast, slow, qty, move, out = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), \
        int(sys.argv[5]), sys.argv[6]
    rows = []
    with open(path) as f:
        next(f)
        for line in f:
            p = line.strip().split(',')
            if len(p) != 10:
                continue
            rows.append((int(p[0]), int(p[1]), float(p[4])))
    dates = np.array([r[0] for r in rows], dtype=np.uint32)
    stamps = np.array([r[1] for r in rows], dtype=np.uint64)
    closes = np.array([r[2] for r in rows], dtype=np.float64)
    acc = Account(move)
    longest_walk = 0
    first = max(fast, slow) - 1
    fa = np.full(len(rows), np.nan)
    sa = np.full(len(rows), np.nan)
    for k in range(len(rows)):
        acc.last = float(closes[k])
        acc.bar = (k + 1, int(dates[k]), int(stamps[k]))
        acc.on_bar(int(dates[k]), int(stamps[k]), acc.last, acc.last)
        if k < first:
            continue
        fa[k] = averages(closes, k, fast)
        sa[k] = averages(closes, k, slow)
        if fa[k] == sa[k]:
            continue
        # the latest earlier bar where the two differ
        j = k - 1
        while j >= first and fa[j] == sa[j]:
            j -= 1
        longest_walk = max(longest_walk, k - j)
        assert k - j <= MAX_WALK, "a cross walk went back %d bars" % (k - j)
        if j < first:
            continue
        if fa[k] > sa[k] and fa[j] < sa[j]:
            if acc.pos is None or acc.pos['lq'] == 0:
                acc.buy(qty)
        elif fa[k] < sa[k] and fa[j] > sa[j]:
            if acc.pos is None or acc.pos['sq'] == 0:
                acc.buy(qty, sell=True)

    def fmt(t, v):
        if t in 'df':
            return repr(float(v))
        if t in 'sc':
            return str(v)
        return str(int(v))

    with open(out, 'w') as o:
        for f in acc.journal:
            first_match = f['matches'][0] if f['matches'] else (0, 0)
            fields = [(160, 'q', f['qty']), (152, 'd', f['price']), (149, 'c', f['direct']), (150, 'c', f['offset']),
                      (168, 'q', f['time']), (176, 'u', f['date']), (180, 'u', f['index']), (240, 'd', f['fee']),
                      (248, 'd', f['margin']), (256, 'd', f['turnover']), (264, 'd', f['cover']),
                      (272, 'd', f['net']), (280, 'd', f['slip']), (288, 'q', f['rem']), (296, 'u', first_match[0]),
                      (300, 'q', first_match[1]), (308, 'q', len(f['matches']))]
            o.write("T %d %s\n" % (f['id'], " ".join("%d:%s:%s" % (a, t, fmt(t, v)) for a, t, v in fields)))
        for p in acc.points:
            fields = [(0, 'u', p['index']), (4, 'q', p['time']), (12, 'u', p['date']), (16, 'd', p['fee']),
                      (24, 'd', p['lm']), (32, 'd', p['sm']), (40, 'd', p['avail']), (48, 'd', p['closed']),
                      (56, 'd', p['equity']), (64, 'f', p['ret'])]
            o.write("E %d %s\n" % (p['index'], " ".join("%d:%s:%s" % (a, t, fmt(t, v)) for a, t, v in fields)))
        for n, lst in enumerate(acc.periods):
            for i, r in enumerate(lst):
                fields = [(0, 'u', r['key']), (4, 'd', r['equity']), (12, 'd', r['profit']), (20, 'f', r['ret']),
                          (24, 'f', r['win_ratio']), (28, 'f', r['wl']), (32, 'f', r['change']), (36, 'u', r['trips']),
                          (40, 'u', r['win']), (44, 'u', r['loss']), (48, 'u', r['even']), (52, 'd', r['gp']),
                          (60, 'd', r['gl'])]
                o.write("P%d %d %s\n" % (n, i, " ".join("%d:%s:%s" % (a, t, fmt(t, v)) for a, t, v in fields)))
        o.write("R 0 %s\n" % " ".join("%d:%s:%s" % (a, t, fmt(t, v)) for a, t, v in acc.report('M', 1)))
    print("trades=%d points=%d trips=%d longest_walk=%d" % (len(acc.journal), len(acc.points), acc.stats['trips'],
                                                         longest_walk))


if __name__ == "__main__":
    main()
