#!/usr/bin/env bash
# Pictures of the windows for the README, run by hand (not by CI): builds the
# test tree when it is missing, then drives a whole session on real
# processes under Xvfb (simfront, ServiceHost, the client) through the
# first-session chain test and writes what a trader sees to
# docs/screenshots/: the login window (login.png), page 1 with the quote
# frame (page1.png, page1-chart.png, page1-mainindex.png), the click-order
# window with copper typed in (clickorder.png) and page 2 with the account's
# views after a buy and a resting order (page2.png). The test's probe adds nothing of its own to
# the windows in this run (KORVANE_PROBE_PLAIN).
set -euo pipefail
export TZ=Asia/Shanghai
top=$(cd "$(dirname "$0")/.." && pwd)
build="${KORVANE_BUILD:-$top/build-test}"
out="$top/docs/screenshots"
if [[ ! -x "$build/tests/e2e/e2e_funcpanels_tests" ]]; then
  "$top/scripts/install-deps.sh"
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON -DKORVANE_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1"
fi
cmake --build "$build" -j "$(( $(nproc) < 5 ? $(nproc) : 5 ))" --target e2e_funcpanels_tests
mkdir -p "$out"
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0:intercept_tls_get_addr=0}
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy KORVANE_PROBE_PLAIN=1 KORVANE_SCREENSHOTS="$shots"
(cd "$build/tests/e2e" &&
  xvfb-run -a -s "-screen 0 1920x1080x24" ./e2e_funcpanels_tests --gtest_filter='FirstSessionChain.*')
for picture in login page1 page1-chart page1-mainindex clickorder page2; do
  if [[ ! -s "$shots/$picture.png" ]]; then
    echo "no $picture.png: the session did not reach that step" >&2
    exit 1
  fi
  cp "$shots/$picture.png" "$out/$picture.png"
done
echo "pictures written to $out"
