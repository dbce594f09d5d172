"""Poses and the transform manager, checked against NumPy's own matrices."""

import math
import threading

import numpy as np
import pytest

import ostrel
from conftest import homogeneous, quaternion_matrix, random_unit_quaternion


def pose_matrix(pose):
    """The 4 × 4 matrix of a pose computed in NumPy from its fields."""
    return homogeneous(pose.position, pose.orientation)


def slerp(a, b, f):
    a, b = np.asarray(a, float), np.asarray(b, float)
    d = float(a @ b)
    theta = math.acos(min(abs(d), 1.0))
    s0, s1 = math.sin((1 - f) * theta) / math.sin(theta), math.sin(f * theta) / math.sin(theta)
    return s0 * a + (s1 if d >= 0 else -s1) * b


def test_pose_matrix_and_inverse(rng):
    wxyz = random_unit_quaternion(rng)
    pose = ostrel.Pose((1.0, -2.0, 0.5), wxyz, timestamp=7)
    np.testing.assert_allclose(pose.matrix(), homogeneous((1.0, -2.0, 0.5), wxyz), atol=1e-6)
    np.testing.assert_allclose(pose.inverse_matrix() @ pose.matrix(), np.eye(4), atol=1e-5)
    inverse = pose.inverse()
    assert inverse.timestamp == 7
    np.testing.assert_allclose(pose_matrix(inverse), np.linalg.inv(pose.matrix()), atol=1e-5)


def test_pose_from_rotation_matrix_and_angles():
    yaw = 0.4
    rotation = np.array([[math.cos(yaw), -math.sin(yaw), 0], [math.sin(yaw), math.cos(yaw), 0], [0, 0, 1]])
    pose = ostrel.Pose((0, 0, 0), rotation)
    np.testing.assert_allclose(pose.orientation, [math.cos(yaw / 2), 0, 0, math.sin(yaw / 2)], atol=1e-6)
    np.testing.assert_allclose(pose.extrinsic_ypr(), [yaw, 0, 0], atol=1e-6)
    np.testing.assert_allclose(pose.intrinsic_ypr(), [yaw, 0, 0], atol=1e-6)

    ypr = (0.3, -0.2, 0.1)
    intrinsic = ostrel.Pose.from_intrinsic_ypr((0, 0, 0), ypr)
    extrinsic = ostrel.Pose.from_extrinsic_ypr((0, 0, 0), ypr)
    rz = quaternion_matrix(math.cos(0.15), 0, 0, math.sin(0.15))
    ry = quaternion_matrix(math.cos(-0.1), 0, math.sin(-0.1), 0)
    rx = quaternion_matrix(math.cos(0.05), math.sin(0.05), 0, 0)
    np.testing.assert_allclose(intrinsic.matrix()[:3, :3], rz @ ry @ rx, atol=1e-6)
    np.testing.assert_allclose(extrinsic.matrix()[:3, :3], rx @ ry @ rz, atol=1e-6)
    np.testing.assert_allclose(intrinsic.intrinsic_ypr(), ypr, atol=1e-6)
    np.testing.assert_allclose(extrinsic.extrinsic_ypr(), ypr, atol=1e-6)


def test_chain_lookup_equals_the_composed_matrices(rng):
    manager = ostrel.TransformManager()
    poses = [ostrel.Pose(rng.normal(size=3), random_unit_quaternion(rng)) for _ in range(5)]
    for i, pose in enumerate(poses):
        manager.set_transform(f"f{i}", f"f{i + 1}", pose, 0)
    expected = np.eye(4)
    for pose in poses:
        expected = pose_matrix(pose) @ expected
    result = manager.get_transform("f0", "f5")
    np.testing.assert_allclose(pose_matrix(result), expected, atol=1e-5)
    np.testing.assert_allclose(pose_matrix(manager.get_transform("f5", "f0")), np.linalg.inv(expected),
                               atol=1e-5)
    assert manager.frames() == [f"f{i}" for i in range(6)]


def test_interpolated_chain_lookup(rng):
    manager = ostrel.TransformManager()
    blended = np.eye(4)
    for i in range(3):
        a = (rng.normal(size=3), random_unit_quaternion(rng))
        b = (rng.normal(size=3), random_unit_quaternion(rng))
        manager.set_transform(f"f{i}", f"f{i + 1}", ostrel.Pose(*a), 100)
        manager.set_transform(f"f{i}", f"f{i + 1}", ostrel.Pose(*b), 200)
        position = 0.75 * a[0] + 0.25 * b[0]
        blended = homogeneous(position, slerp(a[1], b[1], 0.25)) @ blended
    result = manager.get_transform("f0", "f3", 125, "interpolated")
    np.testing.assert_allclose(pose_matrix(result), blended, atol=1e-5)
    assert result.timestamp == 125


@pytest.mark.parametrize(
    "setup, query, status",
    [
        ([], ("a", "b", 0, "most_recent"), "NoFrames"),
        ([("a", "b", 0)], ("a", "nowhere", 0, "most_recent"), "NotFound"),
        ([("a", "b", 0), ("c", "d", 0)], ("a", "c", 0, "most_recent"), "NotFound"),
        ([("a", "b", 100), ("a", "b", 200)], ("a", "b", 50, "interpolated"), "OutOfRange"),
        ([("a", "b", 100), ("a", "b", 200)], ("a", "b", 250, "interpolated"), "OutOfRange"),
    ],
)
def test_failed_lookups_raise_transform_error(setup, query, status):
    manager = ostrel.TransformManager()
    for from_frame, to_frame, time in setup:
        manager.set_transform(from_frame, to_frame, ostrel.Pose((1, 0, 0)), time)
    with pytest.raises(ostrel.TransformError) as raised:
        manager.get_transform(*query)
    assert raised.value.status == status
    assert status in str(raised.value)
    assert issubclass(ostrel.TransformError, LookupError)


def test_extrapolated_and_most_recent_lookups():
    manager = ostrel.TransformManager()
    manager.set_transform("a", "b", ostrel.Pose((1, 0, 0)), 100)
    manager.set_transform("a", "b", ostrel.Pose((2, 0, 0)), 200)
    np.testing.assert_allclose(manager.get_transform("a", "b", 250, "extrapolated").position, [2.5, 0, 0])
    np.testing.assert_allclose(manager.get_transform("a", "b").position, [2, 0, 0])
    np.testing.assert_allclose(manager.get_transform("a", "b", 150, "interpolated").position, [1.5, 0, 0])


@pytest.mark.parametrize(
    "call, error, words",
    [
        (lambda m: m.get_transform("a", "b", 0, "nearest"), ValueError, "method"),
        (lambda m: m.get_transform("a", "b", 1.5), TypeError, ""),
        (lambda m: m.get_transform(None, "b"), TypeError, ""),
        (lambda m: m.set_transform("a", "b", (1, 2, 3), 0), TypeError, ""),
        (lambda m: m.remove_frame("nowhere"), ostrel.TransformError, "NotFound"),
        (lambda m: m.rename_frame("nowhere", "x"), ostrel.TransformError, "NotFound"),
        (lambda m: ostrel.Pose((0, 0)), ValueError, "position"),
        (lambda m: ostrel.Pose((0, 0, float("nan"))), ValueError, "finite"),
        (lambda m: ostrel.Pose((0, 0, 0), (1, 0, 0)), ValueError, "orientation"),
        (lambda m: ostrel.Pose((0, 0, 0), np.ones((3, 3))), ValueError, "rotation"),
        (lambda m: ostrel.Pose(("a", "b", "c")), TypeError, "position"),
    ],
)
def test_bad_transform_input(call, error, words):
    manager = ostrel.TransformManager()
    manager.set_transform("a", "b", ostrel.Pose(), 0)
    with pytest.raises(error) as raised:
        call(manager)
    assert words in str(raised.value)


def test_remove_rename_save_and_load(tmp_path):
    manager = ostrel.TransformManager()
    manager.set_transform("a", "b", ostrel.Pose((1, 0, 0)), 0)
    manager.set_transform("b", "c", ostrel.Pose((0, 2, 0)), 0)
    manager.rename_frame("c", "sensor")
    manager.remove_frame("b")
    assert manager.frames() == ["a", "sensor"]
    np.testing.assert_allclose(manager.get_transform("a", "sensor").position, [1, 2, 0], atol=1e-6)

    path = tmp_path / "settings.xml"
    manager.save(str(path), "Config.Frames")
    loaded = ostrel.TransformManager()
    loaded.load(str(path), "Config.Frames")
    assert sorted(loaded.frames()) == ["a", "sensor"]
    np.testing.assert_allclose(loaded.get_transform("a", "sensor").position, [1, 2, 0], atol=1e-5)
    with pytest.raises(RuntimeError):
        loaded.load(str(tmp_path / "absent.xml"))
    with pytest.raises(ostrel.TransformError):
        ostrel.TransformManager().save(str(tmp_path / "empty.xml"))
    assert not (tmp_path / "empty.xml").exists()


def test_lookups_from_several_threads(rng):
    manager = ostrel.TransformManager()
    for i in range(9):
        for t in (100, 200):
            manager.set_transform(f"f{i}", f"f{i + 1}", ostrel.Pose((1, 0, 0)), t)
    reference = manager.get_transform("f0", "f9", 150, "interpolated").position
    results = []

    def work():
        for _ in range(500):
            results.append(manager.get_transform("f0", "f9", 150, "interpolated").position)

    threads = [threading.Thread(target=work) for _ in range(3)]
    for thread in threads:
        thread.start()
    for i in range(50):
        manager.set_transform("f9", f"extra{i}", ostrel.Pose(), 0)
    for thread in threads:
        thread.join(timeout=60)
    assert len(results) == 1500
    assert all(np.array_equal(r, reference) for r in results)
