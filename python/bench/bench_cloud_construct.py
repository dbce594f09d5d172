"""Building an XYZICloud from NumPy arrays beside numpy.copy of the same bytes.

Run: PYTHONPATH=<build>/python /usr/bin/python3 python/bench/bench_cloud_construct.py
"""

import numpy as np

import ostrel
from timing import best_seconds, report

POINTS = 1_048_576


def main():
    rng = np.random.default_rng(1)
    xyz = rng.normal(size=(POINTS, 3)).astype(np.float32)
    intensity = rng.uniform(0, 255, POINTS).astype(np.float32)
    xyz64, intensity64 = xyz.astype(np.float64), intensity.astype(np.float64)
    number = 20
    build = best_seconds(lambda: ostrel.XYZICloud(xyz, intensity), number)
    copy = best_seconds(lambda: (np.copy(xyz), np.copy(intensity)), number)
    build64 = best_seconds(lambda: ostrel.XYZICloud(xyz64, intensity64), number)
    convert64 = best_seconds(
        lambda: (xyz64.astype(np.float32), intensity64.astype(np.float32)), number)
    report(
        f"XYZICloud from {POINTS} points (best of 7 rounds)",
        [("XYZICloud(xyz, intensity), float32 input", build),
         ("numpy.copy of the same float32 arrays", copy),
         ("XYZICloud(xyz, intensity), float64 input", build64),
         ("numpy astype(float32) of the same float64 arrays", convert64)],
        [("XYZICloud float32 / numpy.copy", build / copy, "goal: at most 1.5"),
         ("XYZICloud float64 / numpy astype(float32)", build64 / convert64, "reported only")],
    )


if __name__ == "__main__":
    main()
