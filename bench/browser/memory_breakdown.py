#!/usr/bin/python3
"""Where the page's renderer keeps its bytes, by Chromium's own accounting: reads a trace of
memory-infra dumps (JSON, as `--trace-config-file` with `--trace-startup-format=json` writes it)
and prints, for the page's renderer process, each dump's allocators (malloc, the canvases inside
it, Blink's collected heap, PartitionAlloc, V8, the shared memory handed to the compositor), then
the dump with the most malloc in detail, with the canvases' share of malloc taken out of it.

  memory_breakdown.py TRACE.json
"""
import collections
import json
import sys

MB = 1 << 20


def size(allocators, name):
    attr = allocators.get(name, {}).get("attrs", {}).get("size")
    return int(attr["value"], 16) if attr else 0


def main():
    trace = json.load(open(sys.argv[1]))
    events = trace["traceEvents"] if isinstance(trace, dict) else trace
    names = {e["pid"]: e["args"]["name"] for e in events
             if e.get("ph") == "M" and e.get("name") == "process_name"}
    dumps = collections.defaultdict(list)
    for e in events:
        if e.get("ph") == "v" and e["args"]["dumps"].get("allocators"):
            dumps[e["pid"]].append(e)
    # The page's renderer: the renderer with the most canvas bytes at any dump.
    renderers = [p for p in dumps if "enderer" in names.get(p, "")]
    if not renderers:
        print("no renderer's memory dumps in the trace")
        return 1
    pid = max(renderers, key=lambda p: max(size(e["args"]["dumps"]["allocators"], "canvas") for e in dumps[p]))
    ds = dumps[pid]
    t0 = ds[0]["ts"]
    rows = []
    for e in ds:
        a = e["args"]["dumps"]["allocators"]
        malloc, canvas = size(a, "malloc"), size(a, "canvas")
        rows.append((e, malloc, canvas))
        print("%5.0f s  malloc %5.1f MB (canvases %5.1f, the rest %5.1f)  blink_gc %4.1f  partition_alloc %4.1f  v8 %4.1f  shared_memory %4.1f" % (
            (e["ts"] - t0) / 1e6, malloc / MB, canvas / MB, (malloc - canvas) / MB, size(a, "blink_gc") / MB,
            size(a, "partition_alloc") / MB, size(a, "v8") / MB, size(a, "shared_memory") / MB))
    e, malloc, canvas = max(rows, key=lambda r: r[1])
    a = e["args"]["dumps"]["allocators"]
    print("\nthe dump with the most malloc, at %.0f s:" % ((e["ts"] - t0) / 1e6))
    for name in sorted(a):
        n = size(a, name)
        if n >= MB // 2 and name.count("/") <= 2 and "/__" not in name:
            print("  %-60s %6.1f MB" % (name, n / MB))
    print("  %-60s %6.1f MB" % ("malloc less the canvases (no allocator names it)", (size(a, "malloc/allocated_objects") - canvas) / MB))
    return 0


if __name__ == "__main__":
    sys.exit(main())
