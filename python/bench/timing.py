"""Timing helpers shared by the Python benchmarks: best-of-N wall times of a
measured case and its anchor taken in the same run, printed as ratios."""

import time


def best_seconds(function, number, repeat=7):
    """The smallest mean time of one call over `repeat` rounds of `number` calls."""
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        for _ in range(number):
            function()
        best = min(best, (time.perf_counter() - start) / number)
    return best


def report(title, rows, ratios):
    """Prints the measured times (rows of name, seconds) and then the ratios
    (rows of label, value, goal text)."""
    print(title)
    for name, seconds in rows:
        print(f"  {name:<58} {seconds * 1e6:12.3f} us")
    print("Ratios of this run:")
    for label, value, goal in ratios:
        print(f"  {label:<58} {value:12.3f}   ({goal})")
    print()
