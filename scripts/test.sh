#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test (window tests under Xvfb),
# then builds the fuzz targets with clang/libFuzzer and runs each over its
# kept corpus.
set -euo pipefail
export TZ=Asia/Shanghai  # every process runs on China time, as the exchanges do
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/install-deps.sh"

# -Og: a third less compile time than -O1 for the code under test, at close to
# its speed; line tables only. Test programs themselves build with -O0.
debug_flags="-Og -g1"
build="$top/build-test"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON -DKORVANE_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG="$debug_flags"
cmake --build "$build" -j "$jobs"
# intercept_tls_get_addr=0: this GCC's leak checker records dynamic TLS blocks
# of dlopen'd plug-ins from a wrong base on this glibc and its exit-time scan
# then dies reading them ("Tracer caught signal 11"). The blocks are heap
# chunks reachable from each thread's static TLS, so the leak check still
# sees what they hold.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# Half as many tests again as cores: the whole-chain tests spend much of their
# time waiting on their processes and the exchange, and a third slot per two
# cores keeps the cores busy meanwhile (about a half of one core sat idle).
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir "$build" -j "$((jobs + jobs / 2))" --output-on-failure --no-tests=error

# GUI: the window layer's, the toolkit's, the main window's and the login
# windows' tests once more on a real X server with SDL's x11 driver
# (screenshot tests run there too); the other plug-ins' window tests draw
# through the same toolkit and run offscreen above, and so do the whole-chain
# tests, whose windows are the main window's. Each shard has its own Xvfb,
# so that no test's windows take the desktop focus from another's.
gui_x11_shard() {
  local shard=$1 fifo xpid disp rc=0
  fifo=$(mktemp -u) && mkfifo "$fifo"
  Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp 5>"$fifo" 2>/dev/null &
  xpid=$!
  read -r disp <"$fifo"
  rm -f "$fifo"
  DISPLAY=":$disp" SDL_VIDEODRIVER=x11 ctest --test-dir "$build" -L 'VornLib|VornCtrl|platform_window|MainShell|LoginDesk' -LE e2e \
    -I "$shard,,$jobs" --output-on-failure --no-tests=ignore || rc=$?
  kill "$xpid" && wait "$xpid" 2>/dev/null || true
  return $rc
}
gui_pids=()
for shard in $(seq 1 "$jobs"); do gui_x11_shard "$shard" & gui_pids+=($!); done
gui_rc=0
for pid in "${gui_pids[@]}"; do wait "$pid" || gui_rc=1; done
[ "$gui_rc" -eq 0 ] || { echo "GUI tests on X11 failed" >&2; exit 1; }

# ---- Window tests without AddressSanitizer ------------------------------------
# AddressSanitizer's quarantine keeps a freed address from being reused for a
# while; here it is reused at once, as on the user's machine, so deferred work
# or a table that named an object by its address would reach the next object
# made there. A build of its own that defines and builds only the window,
# control and main-window test programs (and what they load).
plain="$top/build-plain"
plain_start=$SECONDS
plain_tests="vornlib_tests;vornctrl_tests;client_host_tests"
cmake -S "$top" -B "$plain" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=OFF -DKORVANE_FUZZ=OFF \
  -DKORVANE_BENCH=OFF "-DKORVANE_ONLY_TESTS=$plain_tests" -DCMAKE_CXX_FLAGS_DEBUG="$debug_flags"
cmake --build "$plain" -j "$jobs" --target ${plain_tests//;/ }
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir "$plain" -j "$jobs" --output-on-failure --no-tests=error
echo "window tests without AddressSanitizer, build and run: $((SECONDS - plain_start)) s"
# ---- end of the window tests without AddressSanitizer -------------------------

# ---- Race detector ---------------------------------------------------------
# ThreadSanitizer over the threaded deliverables (the runtime, ServiceHost,
# ClientLink, simfront, the trade hub under a real ServiceHost, MarketFeed's
# links and quotes): a build of its own that defines and builds only the test
# programs listed here (process-level tests first of all), so it stays quick.
# A reported race fails the test that met it. scripts/tsan.supp holds the
# documented suppressions, each limited to named functions.
tsan="$top/build-tsan"
tsan_start=$SECONDS
tsan_tests="TThread_tests;MemQueue_tests;LogService_tests"
tsan_tests+=";servicehost_unit_tests;servicehost_pipe_tests;servicehost_process_tests;servicehost_quote_tests"
tsan_tests+=";servicehost_trade_tests;clientlink_process_tests;clientlink_endtoend_tests;simfront_tests"
# ClientLink's login part against a real ServiceHost: ready states on the
# trade pipe's reader, funds pushes asking for a login's currencies again.
tsan_tests+=";clientlink_login_hosted_tests"
# ClientLink's hub pages asked for before access, sent by the reader thread
# that takes the access answer while the UI thread frees some (one case;
# the others carry race_skip).
tsan_tests+=";clientlink_hub_tests"
tsan_tests+=";nativegateway_host_tests;marketfeed_link_tests;marketfeed_quote_tests;marketfeed_tcp_tests"
# QuoteBoard: the relay under posters on four threads while receivers come and go.
tsan_tests+=";quoteboard_tests"
# QuoteFrames: the settings block on ClientLink's reader thread while the UI
# thread opens multi-period views (one case; the others carry race_skip).
tsan_tests+=";quoteframes_tests"
# QuoteHub: a chart load overtaken by MarketFeed's callback thread (a live
# bar, a quote) while it reads (its two cases; the others carry race_skip).
tsan_tests+=";quotehub_tests"
# FuncPanels: frame messages posted from four threads while the UI thread
# drains them, and the dialogs drawn with Pango (see tsan.supp for its
# font-matching thread).
tsan_tests+=";funcpanels_tests"
# LoginDesk: login notices copied on ClientLink's thread and applied on the
# UI thread.
tsan_tests+=";logindesk_tests"
# The CTP gateways: their session cases where the broker's thread, the timer,
# the query pool and the hub's requests meet (the others carry race_skip).
tsan_tests+=";ctp_session_tests;ctpetf_gateway_tests"
# ClickTrader: its dispatcher's posts and the settings blocks where
# ClientLink's reader threads meet the UI thread (the others carry race_skip).
tsan_tests+=";clicktrader_tests"
# The trade tables on simfront: the hub's notify thread, the gateway's broker
# thread, the ledger's update thread and ServiceHost's dispatchers over the
# hub's records (one case). The hub's intake of an adapter's login record
# while the adapter's threads write its state, and its open rules while a
# session's events update it (its two cases outside race_skip).
tsan_tests+=";tradeledger_simfront_tests;nativegateway_tests"
# TradeLedger reading the hub fake's records while the fake rewrites them in
# place (one case; the others carry race_skip).
tsan_tests+=";tradeledger_tests"
# TradeViews: what ClientLink's reader thread hands the views and dialogs
# while the UI thread reads it (strategy log lines, the strategy report's
# answer, the position dialog's watch records, the positions summary: four
# cases; the others carry race_skip).
tsan_tests+=";tradeviews_tests"
cmake -S "$top" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_TSAN=ON -DKORVANE_SANITIZE=OFF \
  -DKORVANE_FUZZ=OFF -DKORVANE_BENCH=OFF "-DKORVANE_TSAN_TESTS=$tsan_tests" -DCMAKE_CXX_FLAGS_DEBUG="$debug_flags"
cmake --build "$tsan" -j "$jobs" --target ${tsan_tests//;/ }
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$top/scripts/tsan.supp" \
  ctest --test-dir "$tsan" -j "$jobs" -LE race_skip --output-on-failure --no-tests=error
echo "race-detector build and run: $((SECONDS - tsan_start)) s"
# ---- end of the race detector ------------------------------------------------

fuzz="$top/build-fuzz"
CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKORVANE_FUZZ=ON -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF
cmake --build "$fuzz" -j "$jobs" --target korvane_fuzzers
ctest --test-dir "$fuzz" -L fuzz --output-on-failure --no-tests=ignore
