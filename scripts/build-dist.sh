#!/usr/bin/env bash
# Configures and builds the installation tree <build>/dist that the README's
# start command runs: the product alone, as a user runs it (optimised, with
# debug information; no tests, no benchmarks, no sanitizers, no fuzz
# targets). scripts/start.sh builds with this, and CI builds this very
# configuration in a clean folder, so that the two cannot drift apart.
# Usage: scripts/build-dist.sh [build folder]   (default: build)
# KORVANE_JOBS sets the number of parallel compiles (default: ninja's).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
# Line tables (-g1) are enough for a user's backtrace to name functions and
# lines, at a fraction of full debug information's compile time and size.
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DKORVANE_TESTS=OFF -DKORVANE_BENCH=OFF -DKORVANE_SANITIZE=OFF -DKORVANE_TSAN=OFF -DKORVANE_FUZZ=OFF \
  -DKORVANE_ONLY_TESTS= -DKORVANE_STAGE_STAMPS=OFF
cmake --build "$build" ${KORVANE_JOBS:+-j "$KORVANE_JOBS"}
