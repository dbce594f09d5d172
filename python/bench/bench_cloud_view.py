"""Cost of reading a sensor cloud's column as a NumPy view: the same whatever
the cloud's size, because nothing is copied.

Run: PYTHONPATH=<build>/python /usr/bin/python3 python/bench/bench_cloud_view.py
"""

import numpy as np

import ostrel
from timing import best_seconds, report

LARGE = 1_048_576
SMALL = 16


def cloud(n):
    return ostrel.XYZICloud(np.ones((n, 3), dtype=np.float32), np.ones(n, dtype=np.float32))


def main():
    large, small = cloud(LARGE), cloud(SMALL)
    number = 100_000
    view_large = best_seconds(lambda: large.xyz, number)
    view_small = best_seconds(lambda: small.xyz, number)
    copy_large = best_seconds(lambda: large.xyz.copy(), 20)
    report(
        "cloud.xyz: a view of the column (best of 7 rounds)",
        [(f"xyz view, {LARGE} points", view_large), (f"xyz view, {SMALL} points", view_small),
         (f"xyz view + numpy copy, {LARGE} points (what a copy would cost)", copy_large)],
        [("view 1,048,576 points / view 16 points", view_large / view_small, "constant: about 1"),
         ("view 1,048,576 points in us", view_large * 1e6, "goal: at most 5 us")],
    )


if __name__ == "__main__":
    main()
