#!/usr/bin/env bash
# Pictures of the windows for the README, run by hand (not by CI): builds the
# test tree when it is missing, then drives whole sessions on real
# processes under Xvfb (simfront, ServiceHost, the client, a strategy's
# StrategyHost, OptionDesk) through the chain tests and writes what a trader
# sees to docs/screenshots/:
#   - the first session: the login window (login.png), page 1 with the quote
#     frame (page1.png, page1-chart.png, page1-mainindex.png), the
#     click-order window with copper typed in (clickorder.png) and page 2
#     with the account's views after a buy and a resting order (page2.png);
#   - the condition order window on copper before its send
#     (conditionorder.png), page 3 with the arbitrage panel on a copper
#     spread (arbitrage.png), the fast order bar on copper (fastorder.png);
#   - a 1-minute K-line chart with its MA and VOL panes and a segment drawn
#     from the drawing tools (kline-drawing.png), a day chart with MA, VOL
#     and the MACD pane added (kline-indicators.png);
#   - the quant page with the shipped moving-average sample running on
#     copper (quant-running.png), its back-test report's statistics and
#     trades pages as the browser draws them (backtest-report.png,
#     backtest-trades.png), the parameter optimisation's results
#     (optimisation.png);
#   - OptionDesk opened from a call of the option quotes, after its implied
#     volatilities (optiondesk.png).
# The test's probe adds nothing of its own to the windows in this run
# (KORVANE_PROBE_PLAIN). The report pages are drawn by a headless chromium
# from the installation the back-test session leaves.
set -euo pipefail
export TZ=Asia/Shanghai
top=$(cd "$(dirname "$0")/.." && pwd)
build="${KORVANE_BUILD:-$top/build-test}"
out="$top/docs/screenshots"
programs=(e2e_funcpanels_tests e2e_quote_tests)
if [[ ! -x "$build/tests/e2e/e2e_funcpanels_tests" || ! -x "$build/tests/e2e/e2e_quote_tests" ]]; then
  "$top/scripts/install-deps.sh"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON -DKORVANE_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1"
fi
cmake --build "$build" -j "$(( $(nproc) < 5 ? $(nproc) : 5 ))" --target "${programs[@]}"
mkdir -p "$out"
shots=$(mktemp -d)
kept=""
trap 'rm -rf "$shots"; if [[ -n "$kept" ]]; then rm -rf "$kept"; fi' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0:intercept_tls_get_addr=0}
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy KORVANE_PROBE_PLAIN=1 KORVANE_SCREENSHOTS="$shots"

# One test program over the suites `filter` names, under a screen of its own.
run() {
  local program=$1 filter=$2
  (cd "$build/tests/e2e" &&
    xvfb-run -a -s "-screen 0 1920x1080x24" "./$program" --gtest_filter="$filter") 2>&1 | tee "$shots/run.log"
}
# A picture the session left, copied under the README's name.
take() {
  local picture=$1 name=$2
  if [[ ! -s "$shots/$picture.png" ]]; then
    echo "no $picture.png: the session did not reach that step" >&2
    exit 1
  fi
  cp "$shots/$picture.png" "$out/$name.png"
}
# The top `rows` rows of a PNG picture (its scan lines kept as they are:
# each one's filter reads only the lines above it).
crop() {
  python3 - "$1" "$2" "$3" <<'EOF'
import struct, sys, zlib
source, target, rows = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(source, 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n', source
chunks, at = [], 8
while at < len(data):
    size, kind = struct.unpack('>I4s', data[at:at + 8])
    chunks.append((kind, data[at + 8:at + 8 + size]))
    at += 12 + size
header = dict(chunks)[b'IHDR']
width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', header)
assert depth == 8 and interlace == 0 and colour in (2, 6), 'an 8-bit RGB or RGBA picture'
stride = 1 + width * (3 if colour == 2 else 4)
pixels = zlib.decompress(b''.join(body for kind, body in chunks if kind == b'IDAT'))
rows = min(rows, height)
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)
with open(target, 'wb') as f:
    f.write(data[:8])
    f.write(chunk(b'IHDR', struct.pack('>II', width, rows) + header[8:]))
    f.write(chunk(b'IDAT', zlib.compress(pixels[:rows * stride], 9)))
    f.write(chunk(b'IEND', b''))
EOF
}

run e2e_funcpanels_tests 'FirstSessionChain.*'
for picture in login page1 page1-chart page1-mainindex clickorder page2; do take "$picture" "$picture"; done
# The chain cases expect a session of their own (CI runs each alone): the
# arbitrage picture's case only, not the panel's next one after it.
run e2e_funcpanels_tests 'ConditionOrderChain.*:ArbitragePanelChain.QuoteClicks*:FastOrderChain.*:DrawingToolsChain.*'
take conditionorder conditionorder
take arbitrage arbitrage
take fastorder fastorder
take drawingtools-drawn kline-drawing
run e2e_funcpanels_tests 'QuantDeskOptimisationChain.*'
take quantdesk-optimisation-results optimisation
run e2e_quote_tests 'IndicatorValuesChain.*:OptionDeskChain.*'
take indicator-values-chain kline-indicators
take optiondesk-chain-implied optiondesk

# The back-test session keeps its installation: the report pages and the
# data files the quant panel wrote beside them.
KORVANE_E2E_KEEP=1 run e2e_funcpanels_tests 'QuantDeskGridReportChain.*'
kept=$(sed -n 's/^kept the installation //p' "$shots/run.log" | tail -n 1)
# Page 2 down to the quant frame's foot (the order views below it are the
# test's own narrow layout).
[[ -s "$shots/tabs-page2.png" ]] || { echo "no picture of the quant page" >&2; exit 1; }
crop "$shots/tabs-page2.png" "$out/quant-running.png" 718
if [[ -z "$kept" || ! -d "$kept/Zudev/html" ]]; then
  echo "the back-test session left no report pages" >&2
  exit 1
fi
browser=$(command -v chromium || command -v chromium-browser || true)
[[ -n "$browser" ]] || { echo "no chromium to draw the report pages" >&2; exit 1; }
for page in ReporInfo:backtest-report OrderInfo:backtest-trades; do
  "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1100,700 \
    --screenshot="$out/${page#*:}.png" "file://$kept/Zudev/html/${page%%:*}.html" >/dev/null 2>&1
  [[ -s "$out/${page#*:}.png" ]] || { echo "the browser drew no ${page%%:*} page" >&2; exit 1; }
done
echo "pictures written to $out"
