# VOL: each bar's volume as a column in the rising or falling colour (hollow
# on a rising bar), and one moving average of the volumes per parameter,
# "MAVOL<n>".
from KorvaneCore import Close, Open, Vol, PlotBar, PlotNumeric, ColorUp, ColorDown
from IndexSeries import mean_last


def handle_data(params):
    volumes = Vol()
    rising = Close()[-1] >= Open()[-1]
    PlotBar("VOL", float(volumes[-1]), 0.0, not rising, ColorUp() if rising else ColorDown())
    for n in params:
        n = int(n)
        PlotNumeric("MAVOL%d" % n, mean_last(volumes, n))
