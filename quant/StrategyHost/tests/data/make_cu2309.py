#!/usr/bin/env python3
"""Writes SHFE_F_CU_2309_1m.csv: 20,000 one-minute bars of SHFE|F|CU|2309 in
the 10-field history form (TradeDate, DateTimeStamp, TotalQty, PositionQty,
LastPrice, KLineQty, OpeningPrice, HighPrice, LowPrice, SettlePrice) after a
header line. Day sessions 09:01-11:30 and 13:31-15:00 on weekdays from
2023-05-04; prices a seeded random walk in ticks of 10. The file is kept in
the repository; this script only says how it was made."""
import datetime
import random
import sys

rng = random.Random(2309)
out = [ "TradeDate,DateTimeStamp,TotalQty,PositionQty,LastPrice,KLineQty,OpeningPrice,HighPrice,LowPrice,SettlePrice" ]
price = 68000
day = datetime.date(2023, 5, 4)
total = 0
position = 120000
count = 0
minutes = [(h, m) for h in range(9, 12) for m in range(60) if (9, 0) < (h, m) <= (11, 30)]
minutes += [(h, m) for h in range(13, 16) for m in range(60) if (13, 30) < (h, m) <= (15, 0)]
drift = 0
while count < 20000:
    if day.weekday() < 5:
        total = 0
        for h, m in minutes:
            if count == 20000:
                break
            if rng.random() < 0.02:
                drift = rng.choice((-1, 0, 1))
            opening = price
            steps = [rng.choice((-1, 0, 0, 1)) + (drift if rng.random() < 0.3 else 0) for _ in range(6)]
            path = [opening]
            for s in steps:
                path.append(path[-1] + 10 * s)
            close = path[-1]
            high, low = max(path), min(path)
            qty = rng.randint(20, 400)
            total += qty
            position += rng.randint(-50, 50)
            stamp = int(day.strftime("%Y%m%d")) * 1000000000 + h * 10000000 + m * 100000
            out.append("%s,%d,%d,%d,%d,%d,%d,%d,%d,%d" % (day.strftime("%Y%m%d"), stamp, total, position, close, qty,
                                                          opening, high, low, (high + low) // 2))
            price = close
            count += 1
    day += datetime.timedelta(days=1)
with open(sys.argv[1] if len(sys.argv) > 1 else "SHFE_F_CU_2309_1m.csv", "w", newline="\n") as f:
    f.write("\n".join(out) + "\n")
