#!/usr/bin/env bash
# The test programs' launcher in CI's AddressSanitizer build
# (KORVANE_TEST_LAUNCHER): runs the program as given. When KORVANE_CPU_LOG
# names a file, a case's run adds a line to it: the CPU seconds (user and
# system) the program and the processes it waited for took, then the case
# (scripts/test.sh lists the costliest of asan_tests and of x11). Listing a
# program's cases is not counted.
log=${KORVANE_CPU_LOG:-}
case=""
for arg in "$@"; do
  case $arg in
    --gtest_filter=*) case=${arg#--gtest_filter=} ;;
  esac
done
if [[ -z "$log" || -z "$case" ]]; then
  exec "$@"
fi
"$@"
rc=$?
# times: this shell's own, then its children's; a redirect keeps it in this
# shell (a pipe would ask a fresh one).
spent=$(mktemp)
times >"$spent"
{
  read -r _
  read -r user sys
} <"$spent"
rm -f "$spent"
seconds() { awk -v t="$1" 'BEGIN { split(t, p, "m"); sub("s", "", p[2]); printf "%.2f", p[1] * 60 + p[2] }'; }
printf '%s %s %s\n' "$(seconds "$user")" "$(seconds "$sys")" "$case" >>"$log"
exit $rc
