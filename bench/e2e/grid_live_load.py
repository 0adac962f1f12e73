#!/usr/bin/python3
"""The grid on live data, three times in one go: quotegrids_bench's tick (its
texts drawn before, and all new) and its fill-and-text floor, then
e2e_chain_bench's BM_GridLiveLoad, each run under the same CPU set and X
server, with the machine's load before it.
Prints every run's figures, their medians and whether the goals hold.

    bench/e2e/grid_live_load.py [build folder, default build-rel] [runs, default 3]

Run it from the source tree after building both programs of a
RelWithDebInfo build with KORVANE_BENCH=ON and KORVANE_STAGE_STAMPS=ON.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile

CPUS = "8-12"
FLOOR_CELLS = 200  # BM_Tick's and BM_TickFloor's changed cells a tick


def run(program, bench_filter, out):
    command = ["taskset", "-c", CPUS, "xvfb-run", "-a", program, "--benchmark_filter=" + bench_filter,
               "--benchmark_out=" + out, "--benchmark_out_format=json"]
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=os.path.dirname(program))
    if done.returncode != 0:
        sys.exit(f"{' '.join(command)} ended with {done.returncode}")
    with open(out, encoding="utf-8") as f:
        return {b["name"]: b for b in json.load(f)["benchmarks"]}


def one_run(build, folder, n):
    load = subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()
    grid = run(os.path.join(build, "bench/quotegrids_bench"), "^BM_Tick$|^BM_TickNewTexts$|^BM_TickFloor$",
               os.path.join(folder, f"quotegrids-{n}.json"))
    chain = run(os.path.join(build, "bench/e2e_chain_bench"), "^BM_GridLiveLoad/",
                os.path.join(folder, f"chain-{n}.json"))
    live = next(b for name, b in chain.items() if name.startswith("BM_GridLiveLoad"))
    if live.get("error_occurred"):
        sys.exit("BM_GridLiveLoad: " + live.get("error_message", ""))
    tick = grid["BM_Tick"]["cpu_time"]  # us of the one thread, as the live figures' CPU time
    floor = grid["BM_TickFloor"]["cpu_time"]
    new_texts = grid["BM_TickNewTexts"]["cpu_time"]  # every tick's texts new: none from the layout cache
    figures = {
        "bench_tick_us": tick,
        "bench_new_texts_us": new_texts,
        "bench_floor_us": floor,
        "bench_tick_over_floor": tick / floor,
        "bench_new_texts_over_floor": new_texts / floor,
        "floor_per_cell_us": floor / FLOOR_CELLS,
    }
    for key in ("ui_thread_ms_per_s", "ui_thread_share", "ui_thread_quiet_share", "client_share", "grid_rows",
                "grid_page_rows", "grid_paints_per_s", "grid_ms_per_s", "grid_cpu_ms_per_s", "grid_rows_per_tick",
                "grid_cells_per_tick", "grid_tick_median_us", "grid_tick_p99_us", "grid_tick_cpu_median_us",
                "grid_tick_cpu_p99_us", "grid_tick_per_quote_median_us", "grid_tick_per_quote_p99_us",
                "grid_tick_cpu_per_quote_median_us", "grid_tick_cpu_per_quote_p99_us",
                "grid_tick_per_cell_median_us", "grid_tick_per_cell_p99_us", "grid_tick_cpu_per_cell_median_us",
                "grid_tick_cpu_per_cell_p99_us", "simfront_changes_per_s"):
        if key in live:
            figures[key] = live[key]
    per_cell = figures["floor_per_cell_us"]
    if "grid_tick_cpu_per_cell_median_us" in figures:
        figures["live_cell_over_floor"] = figures["grid_tick_cpu_per_cell_median_us"] / per_cell
        figures["live_cell_wall_over_floor"] = figures["grid_tick_per_cell_median_us"] / per_cell
    if "grid_tick_cpu_per_quote_median_us" in figures and figures.get("grid_rows_per_tick"):
        # A quote's floor: the cells a drawn row holds, each at the floor's.
        cells_per_row = figures["grid_cells_per_tick"] / figures["grid_rows_per_tick"]
        figures["live_quote_over_floor"] = figures["grid_tick_cpu_per_quote_median_us"] / (cells_per_row * per_cell)
    return load, figures


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-rel"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    build = os.path.abspath(build)
    results = []
    with tempfile.TemporaryDirectory(prefix="grid-live-load-") as folder:
        for n in range(runs):
            load, figures = one_run(build, folder, n)
            print(f"run {n + 1}: {load}")
            results.append(figures)
    keys = [k for k in results[0] if all(k in r for r in results)]
    width = max(len(k) for k in keys)
    print(f"{'figure':<{width}}  " + "  ".join(f"run {n + 1:>2}" for n in range(runs)) + "    median")
    medians = {}
    for k in keys:
        values = [r[k] for r in results]
        medians[k] = statistics.median(values)
        print(f"{k:<{width}}  " + "  ".join(f"{v:>7.3f}" for v in values) + f"  {medians[k]:>8.3f}")
    share = medians.get("ui_thread_share")
    if share is not None:
        print(f"goal: UI thread under 25% of one core: {share * 100:.1f}% -> {'met' if share < 0.25 else 'NOT met'}")
    ratio = medians.get("live_cell_over_floor")
    if ratio is not None:
        print(f"goal: a drawn cell under 1.5x the fill-and-text floor (UI thread CPU): {ratio:.2f}x -> "
              f"{'met' if ratio < 1.5 else 'NOT met'}")
    quote = medians.get("live_quote_over_floor")
    if quote is not None:
        print(f"      a quote (row drawn) against its cells' floor: {quote:.2f}x -> "
              f"{'met' if quote < 1.5 else 'NOT met'}")


if __name__ == "__main__":
    main()
