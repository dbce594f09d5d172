"""The 100 × 100 overlap matrix of a scattered scene beside the same IoU
computed with python3-shapely polygons in a Python loop, the way Python
trackers do it.

Both sides get their inputs ready-made (States for ostrel, polygons for
shapely); only the matrix is timed.

Run: PYTHONPATH=<build>/python /usr/bin/python3 python/bench/bench_overlap.py
"""

import math

import numpy as np
from shapely.geometry import Polygon

import ostrel
from timing import best_seconds, report

COUNT = 100


def scene(rng):
    """Boxes scattered over 100 m × 100 m, each detection near its track."""
    tracks, detections = [], []
    for _ in range(COUNT):
        x, y = rng.uniform(-50, 50, 2)
        length, width = rng.uniform(1, 5), rng.uniform(0.5, 2.5)
        heading = rng.uniform(-math.pi, math.pi)
        tracks.append((x, y, length, width, heading))
        detections.append((x + rng.normal(0, 0.3), y + rng.normal(0, 0.3), length, width,
                           heading + rng.normal(0, 0.05)))
    return tracks, detections


def state(box):
    x, y, length, width, heading = box
    return ostrel.State(position=(x, y, 0), heading=heading, dimensions=(length, width, 1.5))


def polygon(box):
    x, y, length, width, heading = box
    c, s = math.cos(heading), math.sin(heading)
    corners = [(dx, dy) for dx, dy in ((length / 2, width / 2), (length / 2, -width / 2),
                                       (-length / 2, -width / 2), (-length / 2, width / 2))]
    return Polygon([(x + c * dx - s * dy, y + s * dx + c * dy) for dx, dy in corners])


def shapely_matrix(tracks, detections):
    matrix = np.zeros((len(tracks), len(detections)))
    for i, a in enumerate(tracks):
        for j, b in enumerate(detections):
            inter = a.intersection(b).area
            union = a.area + b.area - inter
            matrix[i, j] = inter / union if union > 0 else 0.0
    return matrix


def main():
    tracks, detections = scene(np.random.default_rng(3))
    track_states, detection_states = [state(b) for b in tracks], [state(b) for b in detections]
    track_polygons, detection_polygons = [polygon(b) for b in tracks], [polygon(b) for b in detections]

    ours = ostrel.overlap_matrix(track_states, detection_states)
    theirs = shapely_matrix(track_polygons, detection_polygons)
    agreement = float(np.abs(ours - theirs).max())

    kit = best_seconds(lambda: ostrel.overlap_matrix(track_states, detection_states), 20)
    shapely = best_seconds(lambda: shapely_matrix(track_polygons, detection_polygons), 1, repeat=3)
    report(
        f"overlap matrix {COUNT} x {COUNT}, scattered scene "
        f"({int((ours > 0).sum())} overlapping pairs; largest difference {agreement:.2e})",
        [("ostrel.overlap_matrix", kit), ("shapely polygons in a Python loop", shapely)],
        [("shapely loop / ostrel.overlap_matrix (speed-up)", shapely / kit, "goal: at least 50")],
    )


if __name__ == "__main__":
    main()
