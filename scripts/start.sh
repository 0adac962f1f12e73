#!/usr/bin/env bash
# Installs what is missing, builds the installation tree build/dist and
# starts the system on the embedded default (simfront, ServiceHost, client).
# Usage: scripts/start.sh [--build <folder>] [--no-build]
#   --build <folder>  the build folder whose dist/ is built and started
#                     (default: build/ of the source tree)
#   --no-build        start <folder>/dist as it stands: no packages are
#                     installed and nothing is built (an installation made
#                     elsewhere, such as a test's own)
set -euo pipefail
export TZ=Asia/Shanghai  # the exchanges' times are China times, on any machine
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build"
make_it=1
while (($#)); do
  case "$1" in
    --build)
      [[ $# -ge 2 && -n "$2" ]] || { echo "start.sh: --build needs a folder" >&2; exit 2; }
      build=$2
      shift 2
      ;;
    --no-build) make_it=0; shift ;;
    *) echo "start.sh: unknown option '$1' (usage: start.sh [--build <folder>] [--no-build])" >&2; exit 2 ;;
  esac
done
if ((make_it)); then
  "$top/scripts/install-deps.sh"
  # The product alone (no tests, no benchmarks): the configuration CI builds too.
  "$top/scripts/build-dist.sh" "$build"
fi
dist="$build/dist"
[[ -d "$dist" ]] || { echo "start.sh: no installation in $dist" >&2; exit 1; }
pids=()
# Whether a process still runs (a child that ended but is not reaped yet
# does not).
running() { [[ -r /proc/$1/stat ]] && [[ $(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) != Z ]]; }
# The server side ends before the command does, so that a next start finds
# its ports free: asked to stop, then ended after ten seconds.
cleanup() {
  local p n
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for ((n = 0; n < 100; n++)); do
    local alive=0
    for p in "${pids[@]}"; do running "$p" && alive=1; done
    ((alive)) || break
    sleep 0.1
  done
  # (A process may end between the test and the kill: not a failure.)
  for p in "${pids[@]}"; do running "$p" && { kill -9 "$p" 2>/dev/null || true; }; done
  return 0
}
trap cleanup EXIT
# Asked to stop (Ctrl-C, a TERM): the server side ends and so does the command.
trap 'exit 130' INT
trap 'exit 143' TERM
if [[ -x "$dist/simfront" ]]; then
  echo "Starting simfront"
  # simfront prints its ports once it is ready (its data files for the quote
  # source written): ServiceHost starts only after that line.
  coproc SIMFRONT { cd "$dist" && exec ./simfront; }
  pids+=("$SIMFRONT_PID")
  if ! read -r -t 60 ready <&"${SIMFRONT[0]}"; then
    echo "simfront did not report ready" >&2
    exit 1
  fi
  echo "$ready"
fi
if [[ -x "$dist/simstore" ]]; then
  # The update store UpdateFetcher's shipped settings name.
  echo "Starting simstore"
  # (A second coproc beside simfront's would warn: a process substitution.)
  exec {simstore_out}< <(cd "$dist" && exec ./simstore)
  pids+=($!)
  if read -r -t 30 ready <&"$simstore_out"; then
    echo "$ready"
  else
    echo "simstore did not report ready (is port 41220 taken?); updates find nothing due" >&2
  fi
fi
host_pid=
start_host() {
  (cd "$dist/server" && exec ./ServiceHost) &
  host_pid=$!
  pids+=("$host_pid")
}
if [[ -x "$dist/server/ServiceHost" ]]; then
  echo "Starting ServiceHost (it waits for a client on its management pipe)"
  start_host
fi
if [[ -x "$dist/korvane v9.5" ]]; then
  # The client asks ServiceHost for access once a second for 30 seconds, so
  # it may start while ServiceHost is still coming up. Closing its main
  # window ends the session: the trap then stops the server side.
  if [[ -e "$dist/.update-undo" && -x "$dist/UpdateFetcher" ]]; then
    # An update or restore was interrupted: put the installation back first.
    echo "Recovering an interrupted update"
    "$dist/UpdateFetcher" recover || true
  fi
  echo "Starting the client"
  (cd "$dist" && "./korvane v9.5") || true
  # An update restarts the client in a session of its own: the server side
  # stays while a client or an UpdateFetcher of this installation runs.
  # Whether a process runs one of the installation's programs named.
  runs_from_dist() {
    local exe p real name
    real=$(readlink -f "$dist")
    for p in /proc/[0-9]*; do
      exe=$(readlink "$p/exe" 2>/dev/null) || continue
      for name in "$@"; do [[ "$exe" == "$real/$name" ]] && return 0; done
    done
    return 1
  }
  # One look can miss a hand-over (UpdateFetcher ending just after its new
  # client started, that one not yet listed): two idle looks a second apart.
  idle=0
  while ((idle < 2)); do
    if runs_from_dist "korvane v9.5" UpdateFetcher; then idle=0; else idle=$((idle + 1)); fi
    # ServiceHost serves one client session and ends with it: a client an
    # update started again gets a new one (it asks for 30 seconds).
    if [[ -n "$host_pid" ]] && ! running "$host_pid" && runs_from_dist "korvane v9.5"; then
      echo "Starting ServiceHost for the restarted client"
      start_host
    fi
    if ((idle < 2)); then sleep 1; fi
  done
elif (( ${#pids[@]} > 0 )); then
  wait -n "${pids[@]}"
else
  echo "Nothing to start yet in $dist"
fi
