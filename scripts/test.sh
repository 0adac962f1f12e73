#!/usr/bin/env bash
# Installs what is missing, then runs every check CI makes, phase by phase:
#   deps        the Debian packages of scripts/packages.txt
#   asan_build  everything with AddressSanitizer and UndefinedBehaviorSanitizer
#   asan_tests  every test on that build but the whole-chain cases (window
#               tests on SDL's offscreen driver; the Python support modules'
#               unittest cases on /usr/bin/python3, those modules being built
#               without sanitizers in every build)
#   x11         the window tests that need a real X server, and the whole-
#               chain cases, on Xvfb
#   dist        the README's start configuration (scripts/build-dist.sh) from
#               a clean folder
#   plain       every window test program without AddressSanitizer, on that
#               same build (its product objects are reused)
#   tsan_build, tsan_tests   the threaded deliverables' tests under
#               ThreadSanitizer
#   fuzz_build, fuzz_tests   each libFuzzer target over its kept corpus
# dist, tsan_build and fuzz_build run in the background at the lowest CPU
# priority while the AddressSanitizer phases run, on the cores those leave
# idle. The run ends with a table of the phases (wall seconds, tests run,
# how each ran, result), also when a phase failed; it exits non-zero when any
# did. A failed build takes the test phases on it with it; the others still
# run. Each test phase lists its slowest 5% of tests.
#   scripts/test.sh [phase...]   runs only the phases named, in the
#                                foreground, in that order (a test phase then
#                                uses its build folder as it stands).
# KORVANE_CI_CTEST_ARGS: more ctest arguments for every test phase (e.g.
# "-R Suite\\." to run some tests of each phase while working on them).
set -euo pipefail
export TZ=Asia/Shanghai  # every process runs on China time, as the exchanges do
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${KORVANE_CI_JOBS:-$(nproc)}

# -Og: a third less compile time than -O1 for the code under test, at close to
# its speed; line tables only. Test programs themselves build with -O0.
debug_flags="-Og -g1"
# The sanitizer builds link with mold (a fraction of the default linker's
# time on the large test programs); a compiler that refuses it links as
# before, with one line in its configure log (cmake/KorvaneLinker.cmake).
linker=-DKORVANE_LINKER=mold
# compiles <command...>: a build command, its compilers' heap on transparent
# huge pages where the system offers them on request (glibc's malloc asks):
# the large grouped compiles spend much of their system time faulting in
# fresh 4 KB pages of a heap of one to three GB. The objects are the same
# byte for byte; 16 compiles of the AddressSanitizer build took 99.4 CPU s
# against 101.3 without it, with a quarter fewer page faults.
compiles() {
  GLIBC_TUNABLES="${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1" "$@"
}
build="$top/build-test"
dist="$top/build-dist"
tsan="$top/build-tsan"
fuzz="$top/build-fuzz"
logs="$top/build-ci-logs"

# intercept_tls_get_addr=0: this GCC's leak checker records dynamic TLS blocks
# of dlopen'd plug-ins from a wrong base on this glibc and its exit-time scan
# then dies reading them ("Tracer caught signal 11"). The blocks are heap
# chunks reachable from each thread's static TLS, so the leak check still
# sees what they hold.
# detect_stack_use_after_return=1: a local handed out (as a control's owner,
# a callback's target) and used after its function returned is reported
# where it is used, instead of writing into whatever the stack holds then.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

# ---- Phase bookkeeping -------------------------------------------------------
# Each phase leaves its outcome in $logs/<phase>/: result, secs, how it ran,
# and its ctest outputs; the table at the end is read from there (the
# background builds record theirs the same way).
phase_order=()
run_start=$SECONDS

# ctest with its output kept for the phase's count of tests run and for its
# slowest tests (each call its own file: the X11 shards run at once).
ct() {
  local out
  out=$(mktemp "$logs/$CI_PHASE/ctest.XXXXXX")
  local rc=0
  # shellcheck disable=SC2086
  ctest "$@" ${KORVANE_CI_CTEST_ARGS:-} 2>&1 | tee "$out" || rc=$?
  # The batches' case counts, kept while the build folders stand (the
  # table at the end counts cases from them: cases_run).
  # (The X11 shards call this at once: each writes a file of its own and
  # renames it into place.)
  # Those of the folder the call tests (its --test-dir) alone.
  if [[ ! -s "$logs/$CI_PHASE/batches.txt" ]]; then
    local kept dir="" arg prev=""
    for arg in "$@"; do
      [[ "$prev" == --test-dir ]] && dir=$arg
      prev=$arg
    done
    kept=$(mktemp "$logs/$CI_PHASE/batches.XXXXXX")
    find -H "${dir:-$build}" -name '*\[batches\].cmake' -exec cat {} + >"$kept" 2>/dev/null || true
    mv -f "$kept" "$logs/$CI_PHASE/batches.txt"
  fi
  return $rc
}

# The AddressSanitizer test phases leave reports unsymbolized (symbolize=0;
# what is found and what fails stay the same): the leak check at each test
# program's exit finds the blocks fontconfig keeps (suppressed by module,
# platform/gfx/FontSetup.cpp), and matching each against the suppressions
# symbolized its allocation stack, which first read the debug information
# of the program and every library it loaded: about 0.3 CPU seconds and
# more in wall time of every case that draws text, most of the phase's
# CPU. The failed tests then run once more with symbolized reports, for
# their output alone (their first result stands).
unsymbolized() { ASAN_OPTIONS="$ASAN_OPTIONS:symbolize=0" "$@"; }
# failed_names <phase>: the tests ctest listed as failed in the phase's
# outputs, each with its reason ("name (Failed)").
failed_names() {
  { cat "$logs/$1"/ctest.* 2>/dev/null || true; } | awk '
    /^The following tests FAILED:/ {on = 1; next}
    on && /^[[:space:]]+[0-9]+ - / {sub(/^[[:space:]]+[0-9]+ - /, ""); print; next}
    {on = 0}'
}
# as_regex: the names read, one a line, as one regular expression that
# matches each (without anchors).
as_regex() { sed 's/[][\.*^$+?(){}|]/\\&/g' | paste -sd'|'; }
# symbolized_reruns <build folder>: the phase's failed tests again (at most
# 20), one after the other, with symbolized reports.
symbolized_reruns() {
  local names
  names=$(failed_names "$CI_PHASE" | sed 's/ ([^()]*)$//' | sort -u | head -20 || true)
  [[ -n "$names" ]] || return 0
  echo "---- $CI_PHASE: the failed tests again, their reports symbolized (their first result stands) ----"
  names=$(printf '%s\n' "$names" | as_regex)
  ctest --test-dir "$1" -R "^($names)\$" --output-on-failure || true
}

# with_xvfb <command...>: runs the command (a function too) with DISPLAY on an
# Xvfb of its own, which ends with it.
with_xvfb() {
  local fifo xpid disp rc=0
  fifo=$(mktemp -u) && mkfifo "$fifo"
  Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp 5>"$fifo" 2>/dev/null &
  xpid=$!
  read -r disp <"$fifo"
  rm -f "$fifo"
  DISPLAY=":$disp" "$@" || rc=$?
  kill "$xpid" && wait "$xpid" 2>/dev/null || true
  return $rc
}

# Tests run in a phase: the sum of ctest's "out of N" closing lines.
tests_run() {
  { cat "$logs/$1"/ctest.* 2>/dev/null || true; } | awk '/tests failed out of/{n += $NF} END{print n + 0}'
}

# GoogleTest cases run in a phase: a batch of a suite's cases counts as
# many as it holds (its COST in the build folders' batch lists,
# cmake/KorvaneTestBatches.cmake, kept by ct), any other test as one. Two
# programs may each have a batch of one name: each run of that name takes
# the next of its batches' counts.
cases_run() {
  {
    cat "$logs/$1/batches.txt" 2>/dev/null || true
    echo "==== outputs"
    cat "$logs/$1"/ctest.* 2>/dev/null || true
  } | awk '
    /^==== outputs$/ {out = 1; next}
    !out && /^set_tests_properties\(\[==\[/ {
      name = $0; sub(/^set_tests_properties\(\[==\[/, "", name); sub(/\]==\].*$/, "", name)
      cost = $0; sub(/^.* COST /, "", cost); sub(/\).*$/, "", cost)
      n[name]++; c[name, n[name]] = cost + 0; next
    }
    out && /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
      name = $0; sub(/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: /, "", name); sub(/ .*$/, "", name)
      all += (++ran[name] <= n[name]) ? c[name, ran[name]] : 1
    }
    END {print all + 0}'
}

# The slowest 5% of a phase's tests, from ctest's per-test times.
slowest_tests() {
  { cat "$logs/$1"/ctest.* 2>/dev/null || true; } |
    sed -n 's/^ *[0-9][0-9]*\/[0-9][0-9]* Test *#[0-9][0-9]*: \([^ ]*\) .* \([0-9.][0-9.]*\) sec$/\2 \1/p' |
    sort -rn | awk -v phase="$1" '{t[NR] = $1; n[NR] = $2}
      END {
        if (NR == 0) exit
        top = int((NR + 19) / 20)
        printf "---- %s: the slowest %d of %d tests (5%%), seconds ----\n", phase, top, NR
        for (i = 1; i <= top; i++) printf "%9.2f  %s\n", t[i], n[i]
      }'
}

# The same by CPU time (user and system seconds of the case's program and
# the processes it waited for), where the phase counted it (cpu.txt, from
# scripts/cpu-time.sh): the cases a fixture that starts processes costs most.
costliest_tests() {
  [[ -s "$logs/$1/cpu.txt" ]] || return 0
  sort -k1,1 -rn "$logs/$1/cpu.txt" | awk -v phase="$1" '{u[NR] = $1; s[NR] = $2; n[NR] = $3; all += $1 + $2}
    END {
      top = int((NR + 19) / 20)
      printf "---- %s: the costliest %d of %d tests by CPU time (5%%; %.0f CPU s in all), user + system seconds ----\n", phase, top, NR, all
      for (i = 1; i <= top; i++) printf "%9.2f %7.2f  %s\n", u[i], s[i], n[i]
    }'
}

phase_get() { cat "$logs/$1/$2" 2>/dev/null || true; }

# The failed tests of a phase, from ctest's closing lists, so that the end of
# a failed run names them (the phase's own output is long).
failed_tests() {
  local names
  names=$(failed_names "$1" | sort -u || true)
  [[ -n "$names" ]] || return 0
  echo "---- $1: failed tests ----"
  sed 's/^/    /' <<<"$names"
}

# CPU seconds of a phase (user + system of what it waited for), from the
# second line of bash's times ("1m2.500s 0m3.250s"); empty when not recorded.
phase_cpu() {
  [[ -s "$logs/$1/times" ]] || return 0
  sed -n 2p "$logs/$1/times" | awk '{
    n = 0
    for (i = 1; i <= 2; i++) { split($i, p, "m"); sub(/s$/, "", p[2]); n += p[1] * 60 + p[2] }
    printf "%.0f\n", n }'
}

print_table() {
  local name tests cases all=0 all_cases=0 result cpu cpu_all=0
  echo
  echo "==== CI phases ($jobs cores; background phases build at the lowest CPU priority beside the others) ===="
  echo "(tests: CTest's, a batch of a suite's cases one; cases: the GoogleTest cases and other tests they ran)"
  printf '%-12s %9s %8s %7s %7s  %-11s %s\n' phase "wall s" "CPU s" tests cases ran result
  for name in "${phase_order[@]}"; do
    tests=$(tests_run "$name")
    cases=$(cases_run "$name")
    all=$((all + tests))
    all_cases=$((all_cases + cases))
    result=$(phase_get "$name" result)
    cpu=$(phase_cpu "$name")
    cpu_all=$((cpu_all + ${cpu:-0}))
    printf '%-12s %9s %8s %7s %7s  %-11s %s\n' "$name" "$(phase_get "$name" secs)" "${cpu:--}" "$tests" "$cases" \
      "$(phase_get "$name" how)" "${result:-interrupted}"
  done
  printf '%-12s %9s %8s %7s %7s  (wall clock of the whole run)\n' total "$((SECONDS - run_start))" "$cpu_all" "$all" \
    "$all_cases"
  echo "disk: $(du -sh "$top" 2>/dev/null | cut -f1) in $top at the end of the run"
}

bg_pid=""
finish() {
  local rc=$? name failed=()
  set +e
  if [[ -n "$bg_pid" ]] && kill -0 "$bg_pid" 2>/dev/null; then
    kill "$bg_pid" 2>/dev/null || true
    [[ -f "$logs/background.out" ]] && cat "$logs/background.out"
  fi
  print_table
  for name in "${phase_order[@]}"; do
    [[ "$(phase_get "$name" result)" == passed ]] || failed+=("$name")
  done
  if ((${#failed[@]})); then
    for name in "${failed[@]}"; do failed_tests "$name"; done
    echo "CI failed: ${failed[*]}" >&2
    exit 1
  fi
  if ((rc != 0)); then
    echo "CI stopped outside its phases (exit $rc)" >&2
  fi
  exit "$rc"
}
trap finish EXIT

# run_phase <name> <function> [phase it needs...]: runs the function in a
# shell of its own (errexit in force within it) and records the outcome.
run_phase() {
  local name=$1 fn=$2 need rc=0 start
  shift 2
  rm -rf "${logs:?}/$name" && mkdir -p "$logs/$name"
  echo "${CI_HOW:-foreground}" >"$logs/$name/how"
  for need in "$@"; do
    if [[ "$(phase_get "$need" result)" != passed ]]; then
      echo "not run ($need did not pass)" >"$logs/$name/result"
      echo 0 >"$logs/$name/secs"
      return 0
    fi
  done
  echo "==== phase $name ===="
  start=$SECONDS
  # The phase's CPU time: user and system seconds of every process it waited
  # for (bash's times, children's line), written however the phase ends.
  (
    trap 'times >"$logs/$name/times"' EXIT
    CI_PHASE=$name "$fn"
  ) &
  wait $! || rc=$?
  echo $((SECONDS - start)) >"$logs/$name/secs"
  if ((rc == 0)); then echo passed; else echo "FAILED (exit $rc)"; fi >"$logs/$name/result"
  slowest_tests "$name"
  costliest_tests "$name"
  echo "==== phase $name: $(phase_get "$name" result) in $(phase_get "$name" secs) s ===="
}

# start_background <phase>...: the build phases named, one after the other,
# in a shell of their own at the lowest CPU priority: they take the cores
# the test phases leave idle (waiting on their processes and windows) and
# give them back at once. Their output goes to the log when awaited.
start_background() {
  local name
  for name in "$@"; do
    phase_order+=("$name")
    rm -rf "${logs:?}/$name" && mkdir -p "$logs/$name"
    echo background >"$logs/$name/how"
  done
  echo "==== background phases: $* ===="
  (
    renice -n 19 -p "$BASHPID" >/dev/null
    for name in "$@"; do CI_HOW=background run_phase "$name" "phase_$name"; done
  ) >"$logs/background.out" 2>&1 &
  bg_pid=$!
}

# await_background <phase>: until that background phase has ended.
await_background() {
  local name=$1
  echo "==== waiting for the background phase $name ===="
  while [[ -z "$(phase_get "$name" result)" ]] && kill -0 "$bg_pid" 2>/dev/null; do sleep 2; done
  if [[ -z "$(phase_get "$name" result)" ]]; then
    wait "$bg_pid" || true
  fi
}

# foreground <phase> [phase it needs...]
foreground() {
  phase_order+=("$1")
  run_phase "$1" "phase_$1" "${@:2}"
}

# ---- The phases ----------------------------------------------------------------
phase_deps() {
  "$top/scripts/install-deps.sh"
}

# Each case runs through scripts/cpu-time.sh, which counts its CPU time when
# asked (asan_tests lists the costliest).
phase_asan_build() {
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON -DKORVANE_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_DEBUG="$debug_flags" "$linker" "-DKORVANE_TEST_LAUNCHER=$top/scripts/cpu-time.sh"
  compiles cmake --build "$build" -j "$jobs"
}

# Half as many tests again as cores: many tests spend much of their time
# waiting on their processes and the exchange, and a third slot per two
# cores keeps the cores busy meanwhile (about a half of one core sat idle).
test_slots=$((jobs + jobs / 2))
phase_asan_tests() {
  # Every test but the whole-chain cases (label e2e) and the window tests of
  # the x11 phase: those run once, on a real X server in the x11 phase, as a
  # trader's desktop shows them (the whole-chain cases were half of this
  # phase's test time when they ran here too; the window tests there took
  # about 70 CPU s here again, offscreen).
  local rc=0 x11_only
  x11_only=$(x11_only_names | as_regex)
  KORVANE_CPU_LOG="$logs/$CI_PHASE/cpu.txt" unsymbolized \
    with_xvfb ct --test-dir "$build" -j "$test_slots" -LE e2e ${x11_only:+-E "^($x11_only)\$"} \
    --output-on-failure --no-tests=error || rc=$?
  ((rc == 0)) || with_xvfb symbolized_reruns "$build"
  return $rc
}

# GUI on a real X server with SDL's x11 driver, for what only a real X server
# does: the desktop's keyboard focus between top-level windows, the pointer,
# window placement and moves by the window manager's rules, and screenshots
# read back from the server. That is every test of the window layer
# (platform_window), of the window library (VornLib) and of the toolkit
# (VornCtrl), and of the plug-ins the top-level windows of:
#   LoginDesk: WindowOpening (placement over the main window, the keyboard
#     focus given back to it), LoginWindowCases (a drag that moves the
#     window), ModalTest (centring on the main form, a minimised main form
#     restored first), PickerForms (the row under the pointer, hiding when
#     another window is activated);
#   MainShell: ClientHost (the client program's own windows: splitter drags,
#     plain keys between forms, the program without a display);
#   AutoOrder: AutoOrderDialogs (the dialog bases: centring on the owner,
#     its dimming through modal runs, title-bar drags that move the window),
#     AutoOrderControls and AutoOrderLists (the CF controls under the
#     pointer, a drop-down list's own top-level window placed by the room
#     on the real screen);
# and every whole-chain case (e2e): the client program with the shipped
# plug-ins as a trader runs it, its login window, main window and pop-ups
# top-level windows of a real X server. Under AddressSanitizer these run
# here only: asan_tests leaves them out (the window tests among them run
# offscreen without it in plain, with their programs' other cases).
# The plug-ins' other cases draw into their form's own buffer through the
# same toolkit and run offscreen in asan_tests (and again in plain), as do
# the other plug-ins' window tests. Each shard has its own Xvfb and runs its
# tests one at a time, so that no test's windows take the desktop focus
# from another's; half as many shards again as cores, as asan_tests has
# slots, since a chain case mostly waits on its processes.
x11_plugin_suites='^(WindowOpening|LoginWindowCases|ModalTest|PickerForms|ClientHost|AutoOrderDialogs|AutoOrderControls|AutoOrderLists)\.'
# AutoOrder's tip (its own top-most form), edits, grids, fraction and spin
# edits (typed, clicked and focused through the real window path).
x11_plugin_suites="${x11_plugin_suites%')\.'}|AutoOrderTip|AutoOrderEdits|AutoOrderGrid|AutoOrderFract|AutoOrderSpin)\."
# UpdateFetcher's progress window and its question box, top-most forms of
# their own, and the update and restore under it; QuantRemover's message.
x11_tool_suites='^(ProgressWindowTest|ProgressWindowRuns|QuantRemoverMessage)\.'
# AutoOrder's labels and tab strips (hover and presses), time edits (typed
# and stepped fields), the code edit's typed list on its own top-most form
# and its chooser.
x11_plugin_suites="${x11_plugin_suites%')\.'}|AutoOrderStaticTabs|AutoOrderTimeEdit|AutoOrderCodeEdit|AutoOrderChooser)\."
# AutoOrder's price alert window (its own pop-up form beside the owner).
x11_plugin_suites="${x11_plugin_suites%')\.'}|AutoOrderAlertRecords|AutoOrderAlertWindow)\."
# QuantDesk's log list copying to the desktop's clipboard.
x11_plugin_suites="${x11_plugin_suites%')\.'}|QuantDeskClipboard)\."
# AutoOrder's account report window (its browser views on a shown form).
x11_plugin_suites="${x11_plugin_suites%')\.'}|AutoOrderReportWindow)\."
# AutoOrder's trading settings window (modal over its owner; dragged,
# clicked, wheeled and typed into).
x11_plugin_suites="${x11_plugin_suites%')\.'}|AutoOrderSettingsFrame|AutoOrderSettingsWindow|AutoOrderSettingsPage|AutoOrderSettingsCommand|AutoOrderSettingsPanels|AutoOrderSettingsMainList|AutoOrderSettingsCycles|AutoOrderSettingsSounds)\."
# AutoOrder's bank transfer window and fund-password dialog.
x11_plugin_suites="${x11_plugin_suites%')\.'}|AutoOrderBankWindow|AutoOrderFundDialog)\."
# AutoOrder's roll-back window (modal, also run by its launcher) and about
# window (its own form, pointer hover and clicks).
x11_plugin_suites="${x11_plugin_suites%')\.'}|AutoOrderRollBack|AutoOrderAbout)\."
# AutoOrder's condition order window (its pop-up form on the owner, price
# pushes from the fake's thread, its request bytes and checks).
x11_plugin_suites="${x11_plugin_suites%')\.'}|AutoOrderConditionWindow|AutoOrderConditionPrices|AutoOrderConditionRequests|AutoOrderConditionChecks|AutoOrderConditionSlot|AutoOrderModifyDialog|AutoOrderTimedOrder|AutoOrderHeldOrderOps)\."
# AutoOrder's spread options pop-up (its pop-up form on the owner, hidden by
# a press outside it) and option chips (their tip on its own top-most form).
x11_plugin_suites="${x11_plugin_suites%')\.'}|AutoOrderSpreadOptions|AutoOrderSpreadTip)\."
# The fast order settings page and its dialogs.
x11_plugin_suites="${x11_plugin_suites%')\.'}|AutoOrderHotKeyPage|AutoOrderRatioWindow|AutoOrderChaseDialog)\."
# The line-order window, its quantity prompt and the requests it sends.
x11_plugin_suites="${x11_plugin_suites%')\.'}|AutoOrderLineWindow|AutoOrderLineBus|AutoOrderLineQtyPrompt|AutoOrderLineSend|AutoOrderLineStops|AutoOrderPositionLine|AutoOrderSpreadLine)\."
# AutoOrder's stop-loss-on-open window (its pop-up form on the owner, pushes
# from the fake's thread, its hints, request bytes and checks).
x11_plugin_suites="${x11_plugin_suites%')\.'}|AutoOrderStopOpenWindow|AutoOrderStopOpenPrices|AutoOrderStopOpenHints|AutoOrderStopOpenInputs|AutoOrderStopOpenRequest|AutoOrderStopOpenChecks|AutoOrderStopOpenSlot)\."
# AutoOrder's cloud stop-loss window (its form on the owner, position
# records pushed from the fake's thread, its editors and estimate).
x11_plugin_suites="${x11_plugin_suites%')\.'}|AutoOrderCloudStopWindow|AutoOrderCloudStopEditors|AutoOrderCloudStopOrders)\."
# The option order panel, its leg rows and its messages.
x11_plugin_suites="${x11_plugin_suites%')\.'}|AutoOrderOptionRows|AutoOrderOptionPanel|AutoOrderOptionMessages|AutoOrderOptionLooks)\."
# The local arbitrage tab's window cases.
x11_plugin_suites="${x11_plugin_suites%')\.'}|ArbitrageTab|ArbitrageTabOptions)\."
# x11_group <shard> <ctest selection...>: the shard's share of one group of
# tests, every test_slots-th test of the group's list from the shard's place
# on. ctest runs a whole group when that place lies past the group's end, so
# a shard past it runs none of that group (not all of it again).
x11_group() {
  local shard=$1 count
  shift
  # shellcheck disable=SC2086
  count=$(ctest --test-dir "$build" -N "$@" ${KORVANE_CI_CTEST_ARGS:-} | sed -n 's/^Total Tests: //p')
  ((shard <= ${count:-0})) || return 0
  SDL_VIDEODRIVER=x11 ct --test-dir "$build" "$@" -I "$shard,,$test_slots" --output-on-failure --no-tests=ignore
}
# for_x11_window_groups <command> [argument...]: the command once for each
# group of window tests the x11 phase runs, that group's ctest selection
# after the arguments (asan_tests leaves the same tests out).
for_x11_window_groups() {
  local rc=0
  "$@" -L 'VornLib|VornCtrl|platform_window' -LE e2e || rc=$?
  "$@" -L 'MainShell|LoginDesk|AutoOrder|QuantDesk' -LE e2e -R "$x11_plugin_suites" || rc=$?
  "$@" -L 'UpdateFetcher|QuantRemover' -LE e2e -R "$x11_tool_suites" || rc=$?
  return $rc
}
# x11_names <ctest selection...>: the names of the tests it selects, one a line.
x11_names() {
  # shellcheck disable=SC2086
  ctest --test-dir "$build" -N "$@" ${KORVANE_CI_CTEST_ARGS:-} | sed -n 's/^ *Test *#[0-9]*: //p'
}
# x11_only_names: the window tests of the x11 phase that asan_tests can
# leave out by name, one a line: those whose name no other test has (two
# programs may each have a suite of one name; both then run in asan_tests).
x11_only_names() {
  local all
  all=$(x11_names -LE e2e | sort)
  for_x11_window_groups x11_names | sort -u | comm -12 - <(uniq -u <<<"$all")
}
gui_x11_shard() {
  local shard=$1 rc=0
  for_x11_window_groups x11_group "$shard" || rc=$?
  x11_group "$shard" -L e2e || rc=$?
  return $rc
}
phase_x11() {
  local pids=() pid rc=0 shard
  for shard in $(seq 1 "$test_slots"); do
    KORVANE_CPU_LOG="$logs/$CI_PHASE/cpu.txt" unsymbolized with_xvfb gui_x11_shard "$shard" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || rc=1; done
  ((rc == 0)) || { SDL_VIDEODRIVER=x11 with_xvfb symbolized_reruns "$build"; echo "GUI tests on X11 failed" >&2; return 1; }
}

# The README's start command builds this (scripts/build-dist.sh): built here
# from a clean folder, so that it cannot break unseen.
phase_dist() {
  rm -rf "$dist"
  KORVANE_JOBS=$jobs compiles "$top/scripts/build-dist.sh" "$dist"
  local need
  for need in "simfront" "server/ServiceHost" "korvane v9.5" "OptionDesk" "Zudev/python"; do
    [[ -x "$dist/dist/$need" ]] || { echo "the start configuration staged no dist/$need" >&2; return 1; }
  done
  [[ -d "$dist/dist/Zudev/Lib/site-packages" ]] || { echo "the start configuration staged no dist/Zudev/Lib/site-packages" >&2; return 1; }
  # The Python support modules as the user's installation has them (optimised):
  # their cases, a second or so, against the staged modules.
  (cd "$top/quant/python/tests" && PYTHONPATH="$dist/dist/Zudev/Dlls" PYTHONDONTWRITEBYTECODE=1 \
    /usr/bin/python3 -m unittest discover -s . -p 'test_*.py')
}

# ---- Window tests without AddressSanitizer ------------------------------------
# AddressSanitizer's quarantine keeps a freed address from being reused for a
# while; here it is reused at once, as on the user's machine, so deferred work
# or a table that named an object by its address would reach the next object
# made there. Every window test program (the window library, the toolkit,
# the control kit, the main window, each client plug-in with windows and
# OptionDesk),
# built on the start configuration's folder: the product's objects are the
# very ones the user runs (optimised, no sanitizer) and are reused as they
# are; only the test programs and their fakes compile here.
plain_tests="vornlib_tests;vornctrl_tests;controlkit_tests;client_host_tests;mainshell_core_tests;mainshell_api_tests"
plain_tests+=";quoteboard_tests;quoteframes_tests;clicktrader_tests;tradeviews_tests;logindesk_tests;funcpanels_tests"
# AutoOrder: its one test program, which its windows' cases join.
plain_tests+=";autoorder_tests"
# OptionDesk: its form driven in process, and the program started as the
# quote board starts it.
plain_tests+=";optiondesk_form_tests;optiondesk_program_tests"
# MacroKeys' search box and lists, drawn and typed into.
plain_tests+=";macrokeys_tests"
phase_plain() {
  cmake -S "$top" -B "$dist" -DKORVANE_TESTS=ON -DKORVANE_BENCH=OFF "-DKORVANE_ONLY_TESTS=$plain_tests"
  compiles cmake --build "$dist" -j "$jobs" --target ${plain_tests//;/ }
  with_xvfb ct --test-dir "$dist" -j "$jobs" --output-on-failure --no-tests=error
}
# ---- end of the window tests without AddressSanitizer -------------------------

# ---- Race detector ---------------------------------------------------------
# ThreadSanitizer over the threaded deliverables (the runtime, ServiceHost,
# ClientLink, simfront, the trade hub under a real ServiceHost, MarketFeed's
# links and quotes): a build of its own that defines and builds only the test
# programs listed here (process-level tests first of all) and what they
# link and start, so it stays quick. A reported race fails the test that met
# it. scripts/tsan.supp holds the documented suppressions, each limited to
# named functions. A program's cases run in batches of a suite's cases, as
# in asan_tests (each on its own where the program asks for that); of a
# program that names its race cases (cmake/RaceCases.cmake) only those run:
# where its cases run in batches the others are not defined in this build,
# where each runs on its own they carry race_skip ("the others" below).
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
# The T2 stand-in's close on its link thread, HundsunGateway's closes and
# open/close rounds against the T2 callbacks, the pool and the timer.
tsan_tests+=";ufx_front_tests;hundsun_session_tests"
# The X-One front and the X-One adapter: the chain on the library's callback
# thread, the timer, the query worker and the hub's Close.
tsan_tests+=";xone_front_tests;xone_session_tests"
# The Kingstar adapter: the chain against the timer, Close mid-chain and a
# password change against the login.
tsan_tests+=";kingstar_session_tests"
tsan_tests+=";nativegateway_host_tests;marketfeed_link_tests;marketfeed_quote_tests;marketfeed_tcp_tests"
# QuoteBoard: the relay under posters on four threads while receivers come and go.
tsan_tests+=";quoteboard_tests"
# IndicatorHub: Python on another thread while a calculation holds the
# interpreter lock per call (one case; the others carry race_skip).
tsan_tests+=";indicatorhub_tests"
# QuoteFrames: the settings block on ClientLink's reader thread while the UI
# thread opens multi-period views (one case; the others carry race_skip).
tsan_tests+=";quoteframes_tests"
# QuoteHub: a chart load overtaken by MarketFeed's callback thread (a live
# bar, a quote) while it reads (its two cases; the others carry race_skip).
tsan_tests+=";quotehub_tests"
# SharedServices: its pump thread's price pushes and chart notices while
# MarketFeed's and the hub's threads report changes and QuoteHub's read the
# chart lists.
tsan_tests+=";sharedservices_tests;sharedservices_lines_tests"
# The order cloud: its link threads, worker and the exchange's answers (its
# named cases; the others carry race_skip); SharedServices' spread book
# read without its lock while the service link's thread takes pushes.
tsan_tests+=";order_cloud_tests;sharedservices_book_tests"
# FuncPanels: frame messages posted from four threads while the UI thread
# drains them, and the dialogs drawn with Pango (see tsan.supp for its
# font-matching thread).
tsan_tests+=";funcpanels_tests"
# LoginDesk: login notices copied on ClientLink's thread and applied on the
# UI thread.
tsan_tests+=";logindesk_tests"
# QuantDesk: quant events copied and posted on QuantLink's threads while the
# UI thread delivers them, the message form under four posting threads, and
# the package install's watcher thread (those cases; the others carry
# race_skip).
tsan_tests+=";quantdesk_panel_tests"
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
# AutoOrder: its thread base, a worker stopped and joined by its destructor
# while its Run polls the stop flag (three cases; the others carry
# race_skip).
tsan_tests+=";autoorder_tests"
# The strategy pipe: reader and writer threads against a second process,
# senders on several threads, the send queue's swap and the event queue's
# three buffers (its record and text cases carry race_skip).
tsan_tests+=";quantpipe_tests"
# StrategyHost's core: the stop from two threads and from exit_callback, the
# log thread, the pipe ends closing, and the test host process against
# QuantLink's end, the snapshot and bar tables read while pushes replace them,
# the trade store read while pushes, purges and renames write, the order
# requests, the order-insert answer and the account's switch while the
# strategy books (seventeen cases; the others carry race_skip).
tsan_tests+=";strategyhost_tests"
# The Python strategy host: bars, quotes and the stop meeting the script, and
# a raising exit_callback (the others carry race_skip).
tsan_tests+=";strategyhost_python_tests"
# QuantLink: quant events streaming from a unit's reader thread while the
# unit ends, a killed StrategyHost's unit released by 'P' from another
# thread, and the stuck StrategyHost's stop (three cases; the others are
# left out of that build).
tsan_tests+=";quantlink_tests"
# MacroKeys: the catalogue's load thread against the UI thread's reads, adds
# and deletes (five cases; the others carry race_skip).
tsan_tests+=";macrokeys_tests"
# The X-One stand-in: its link thread against a front on a thread of the test.
tsan_tests+=";xone_standin_tests"
phase_tsan_build() {
  cmake -S "$top" -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_TSAN=ON -DKORVANE_SANITIZE=OFF \
    -DKORVANE_FUZZ=OFF -DKORVANE_BENCH=OFF "-DKORVANE_TSAN_TESTS=$tsan_tests" -DCMAKE_CXX_FLAGS_DEBUG="$debug_flags" \
    "$linker"
  compiles cmake --build "$tsan" -j "$jobs" --target ${tsan_tests//;/ }
}
phase_tsan_tests() {
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$top/scripts/tsan.supp" \
    ct --test-dir "$tsan" -j "$jobs" -LE race_skip --output-on-failure --no-tests=error
}
# ---- end of the race detector ------------------------------------------------

# The fuzz targets and what they link, nothing else (no tests). Line tables
# only (-g1), as the other sanitizer builds: a finding's report names its
# functions and lines, at less compile time than full debug information.
phase_fuzz_build() {
  CC=clang-14 CXX=clang++-14 cmake -S "$top" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DCMAKE_C_FLAGS_DEBUG="-O0 -g1" \
    -DKORVANE_FUZZ=ON -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF "$linker"
  compiles cmake --build "$fuzz" -j "$jobs" --target korvane_fuzzers
}
# Each target replays its corpus on one core: as many at once as cores.
phase_fuzz_tests() {
  ct --test-dir "$fuzz" -j "$jobs" -L fuzz --output-on-failure --no-tests=error
}

all_phases=(deps asan_build asan_tests x11 dist plain tsan_build tsan_tests fuzz_build fuzz_tests)
mkdir -p "$logs"
if (($#)); then
  # The phases named, one after the other, in the foreground.
  for name in "$@"; do
    declare -F "phase_$name" >/dev/null || { echo "no phase $name (phases: ${all_phases[*]})" >&2; exit 2; }
  done
  for name in "$@"; do foreground "$name"; done
  exit 0
fi
# In CI (CI=true) each build folder goes once the last phase on it has
# ended (its size goes to the log first): the run then leaves the sources
# and build-ci-logs, not the four build folders (about 8 GB). Elsewhere, and
# with KORVANE_CI_KEEP_TREES=1, they stay for the next run to build on.
drop_tree() {
  local dir=$1
  [[ "${CI:-}" == true && -z "${KORVANE_CI_KEEP_TREES:-}" && -d "$dir" ]] || return 0
  echo "==== ${dir#"$top"/} ($(du -sh "$dir" | cut -f1)) is no longer needed: removed ===="
  rm -rf "$dir"
}

foreground deps
# The builds of the start configuration, the race detector and the fuzz
# targets take the cores the AddressSanitizer tests and the X11 pass leave
# idle; each test phase waits for its build.
start_background dist tsan_build fuzz_build
foreground asan_build
foreground asan_tests asan_build
foreground x11 asan_build
drop_tree "$build"
await_background dist
foreground plain dist
drop_tree "$dist"
await_background tsan_build
foreground tsan_tests tsan_build
drop_tree "$tsan"
await_background fuzz_build
cat "$logs/background.out"
foreground fuzz_tests fuzz_build
drop_tree "$fuzz"
