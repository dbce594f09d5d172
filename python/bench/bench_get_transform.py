"""Interpolated lookups on a 10-frame chain from Python, beside the same
lookups through python3-tf2's BufferCore and the same lookups made in C++.

Every edge holds ten seconds at 100 Hz (1000 entries), the same poses and
stamps for both libraries; the lookups ask for random times inside the
window, the same times for all three.

Run: PYTHONPATH=<build>/python /usr/bin/python3 python/bench/bench_get_transform.py
"""

import math

import numpy as np

import ostrel
from timing import best_seconds, report

FRAMES = 10
SAMPLES = 1000
START = 1_733_900_000_000_000_000  # nanoseconds
PERIOD = 10_000_000  # 100 Hz
QUERIES = 1024


def edge_pose(edge, sample):
    s = sample / SAMPLES
    angle = 0.1 * edge + 0.5 * s
    axis = np.array([0.3, 0.1 * edge, 1.0])
    axis /= np.linalg.norm(axis)
    wxyz = (math.cos(angle / 2), *(math.sin(angle / 2) * axis))
    return (1.0 + edge, 0.5 * s, -0.2 + 0.1 * edge * s), wxyz


def build_manager():
    manager = ostrel.TransformManager()
    for edge in range(FRAMES - 1):
        for sample in range(SAMPLES):
            position, wxyz = edge_pose(edge, sample)
            manager.set_transform(f"f{edge}", f"f{edge + 1}", ostrel.Pose(position, wxyz),
                                  START + sample * PERIOD)
    return manager


def build_tf2():
    import rospy
    import tf2_py
    from geometry_msgs.msg import TransformStamped

    buffer = tf2_py.BufferCore(rospy.Duration(10))
    for edge in range(FRAMES - 1):
        for sample in range(SAMPLES):
            position, (w, x, y, z) = edge_pose(edge, sample)
            message = TransformStamped()
            message.header.frame_id = f"f{edge}"
            message.child_frame_id = f"f{edge + 1}"
            stamp = START + sample * PERIOD
            message.header.stamp = rospy.Time(stamp // 1_000_000_000, stamp % 1_000_000_000)
            message.transform.translation.x, message.transform.translation.y, \
                message.transform.translation.z = position
            message.transform.rotation.w, message.transform.rotation.x = w, x
            message.transform.rotation.y, message.transform.rotation.z = y, z
            buffer.set_transform(message, "bench")
    return buffer, rospy


def main():
    rng = np.random.default_rng(7)
    times = [int(t) for t in rng.integers(START + 1, START + (SAMPLES - 1) * PERIOD, QUERIES)]
    last = f"f{FRAMES - 1}"
    manager = build_manager()
    buffer, rospy = build_tf2()
    stamps = [rospy.Time(t // 1_000_000_000, t % 1_000_000_000) for t in times]

    # Both loops look their bound method up once, as a hot loop would.
    def ours(get=manager.get_transform):
        for t in times:
            get("f0", last, t, "interpolated")

    def theirs(lookup=buffer.lookup_transform_core):
        for stamp in stamps:
            lookup(last, "f0", stamp)

    python = best_seconds(ours, 5, repeat=15) / QUERIES
    tf2 = best_seconds(theirs, 5, repeat=15) / QUERIES
    cpp = min(manager._time_get_transform("f0", last, times, "interpolated", 5) for _ in range(15))
    report(
        f"get_transform, chain of {FRAMES} frames, {SAMPLES} entries per edge, interpolated "
        f"(per lookup, best of rounds)",
        [("ostrel get_transform from Python", python),
         ("tf2_py BufferCore.lookup_transform_core", tf2),
         ("ostrel getTransform in C++ (same manager, same times)", cpp)],
        [("Python get_transform / tf2_py lookup_transform_core", python / tf2, "goal: at most 0.3"),
         ("Python get_transform - C++ getTransform, in us", (python - cpp) * 1e6,
          "goal: at most 1.5 us")],
    )


if __name__ == "__main__":
    main()
