"""Sensor clouds from and to NumPy, their views, and the way to PCL and back."""

import gc

import numpy as np
import pytest

import ostrel


def xyzi(n, rng, dtype=np.float32):
    return rng.normal(size=(n, 3)).astype(dtype), rng.uniform(0, 255, size=n).astype(dtype)


def address(array):
    return array.__array_interface__["data"][0]


def test_views_are_the_columns_themselves(rng):
    xyz, intensity = xyzi(100, rng)
    cloud = ostrel.XYZICloud(xyz, intensity)
    view = cloud.xyz
    assert view.dtype == np.float32 and view.shape == (100, 3) and view.strides == (12, 4)
    assert address(view) == cloud._column_address("xyz")
    assert address(cloud.intensity) == cloud._column_address("intensity")
    assert cloud.intensity.strides == (4,)
    assert not view.flags.owndata

    # Writing through the view changes what C++ reads: the PCL conversion
    # sees the new values.
    view[7] = (1.5, -2.5, 3.5)
    cloud.intensity[7] = 42.0
    point = ostrel.to_pcl(cloud).points[7]
    assert (point["x"], point["y"], point["z"], point["intensity"]) == (1.5, -2.5, 3.5, 42.0)


def test_construction_copies_the_input_once(rng):
    xyz, intensity = xyzi(10, rng)
    cloud = ostrel.XYZICloud(xyz, intensity)
    assert address(cloud.xyz) != address(xyz)
    xyz[0] = 99.0
    assert cloud.xyz[0, 0] != 99.0


def test_a_view_outlives_its_cloud(rng):
    xyz, intensity = xyzi(1000, rng)
    cloud = ostrel.XYZICloud(xyz, intensity)
    view, weights = cloud.xyz, cloud.intensity
    del cloud
    gc.collect()
    # Fresh allocations of the same size would reuse freed memory.
    junk = [ostrel.XYZICloud(*xyzi(1000, rng)) for _ in range(5)]
    np.testing.assert_array_equal(view, xyz)
    np.testing.assert_array_equal(weights, intensity)
    view[:] = 0.0
    del junk


def test_round_trip_through_pcl_keeps_every_value(rng):
    xyz, intensity = xyzi(64, rng, np.float64)
    cloud = ostrel.XYZICloud(xyz.reshape(8, 8, 3), intensity.reshape(8, 8), sensor_id="north",
                             sequence=77, timestamp_ns=1_234_567_000)
    pcl_cloud = ostrel.to_pcl(cloud)
    back = ostrel.to_sensor_cloud(pcl_cloud)
    np.testing.assert_array_equal(back.xyz, xyz.astype(np.float32))
    np.testing.assert_array_equal(back.intensity, intensity.astype(np.float32))
    assert (back.height, back.width) == (8, 8)
    assert (back.sensor_id, back.sequence, back.timestamp_ns) == ("north", 77, 1_234_567_000)


def test_organised_cloud_rings_and_pcl_header():
    cloud = ostrel.XYZICloud(np.zeros((2, 3, 3)), np.zeros((2, 3)), sensor_id="gate",
                             sequence=2**32 + 5, timestamp_ns=1_234_567_999)
    assert (cloud.height, cloud.width, len(cloud)) == (2, 3, 6)
    pcl_cloud = ostrel.to_pcl(cloud)
    assert pcl_cloud.points["ring"].tolist() == [1, 1, 1, 0, 0, 0]
    assert (pcl_cloud.height, pcl_cloud.width) == (2, 3)
    assert (pcl_cloud.frame_id, pcl_cloud.seq, pcl_cloud.stamp_us) == ("gate", 5, 1_234_567)
    assert not pcl_cloud.is_dense


@pytest.mark.parametrize(
    "shape, height, width, expected",
    [
        ((12, 3), None, None, (1, 12)),
        ((3, 4, 3), None, None, (3, 4)),
        ((12, 3), 3, 4, (3, 4)),
        ((12, 3), 6, None, (6, 2)),
        ((12, 3), None, 2, (6, 2)),
        ((0, 3), None, None, (1, 0)),
        ((0, 3), 0, 0, (0, 0)),
    ],
)
def test_organisation(shape, height, width, expected):
    n = int(np.prod(shape[:-1]))
    cloud = ostrel.XYZICloud(np.ones(shape), np.ones(shape[:-1]), height=height, width=width)
    assert (cloud.height, cloud.width) == expected
    assert cloud.xyz.shape == (n, 3)


def test_pcl_points_are_a_structured_view_of_pcl_storage(rng):
    pcl_cloud = ostrel.to_pcl(ostrel.XYZICloud(*xyzi(5, rng)))
    points = pcl_cloud.points
    assert points.dtype.names == ("x", "y", "z", "intensity", "ring")
    assert points.dtype.itemsize == 32
    assert [points.dtype.fields[f][1] for f in points.dtype.names] == [0, 4, 8, 16, 20]
    assert address(points) == address(pcl_cloud.points)
    points["x"][0] = 12.25
    assert pcl_cloud.points["x"][0] == 12.25
    del pcl_cloud
    gc.collect()
    assert points["x"][0] == 12.25


def test_polar_and_combined_clouds(rng):
    polar = rng.uniform(0, 10, size=(6, 3)).astype(np.float32)
    intensity = np.arange(6, dtype=np.float32)
    cloud = ostrel.PolarCloud(polar.reshape(2, 3, 3), intensity.reshape(2, 3))
    np.testing.assert_array_equal(cloud.polar, polar)
    np.testing.assert_array_equal(cloud.range, polar[:, 0])
    np.testing.assert_array_equal(cloud.horizontal_angle, polar[:, 1])
    np.testing.assert_array_equal(cloud.vertical_angle, polar[:, 2])
    cloud.vertical_angle[0] = -0.5
    assert cloud.polar[0, 2] == -0.5

    points = ostrel.to_pcl(cloud).points
    np.testing.assert_array_equal(points["d"], cloud.range)
    np.testing.assert_array_equal(points["h"], cloud.horizontal_angle)
    np.testing.assert_array_equal(points["v"], cloud.vertical_angle)
    assert points["ring"].tolist() == [1, 1, 1, 0, 0, 0]

    xyz = rng.normal(size=(6, 3))
    combined = ostrel.CombinedCloud(xyz, polar, intensity, sensor_id="s")
    np.testing.assert_array_equal(combined.xyz, xyz.astype(np.float32))
    np.testing.assert_array_equal(combined.polar, polar)
    assert address(combined.polar) == combined._column_address("polar")


def test_header_properties_are_writable():
    cloud = ostrel.XYZICloud(np.zeros((1, 3)), np.zeros(1))
    cloud.sensor_id, cloud.sequence, cloud.timestamp_ns = "east", 2**64 - 1, 5
    assert (cloud.sensor_id, cloud.sequence, cloud.timestamp_ns) == ("east", 2**64 - 1, 5)
    cloud.validate()
    with pytest.raises(TypeError):
        cloud.sequence = -1


@pytest.mark.parametrize(
    "xyz, intensity, kwargs, error, words",
    [
        (np.zeros((4, 3), dtype=np.int64), np.zeros(4), {}, TypeError, "xyz"),
        (np.zeros((4, 3)), np.zeros(4, dtype=np.int32), {}, TypeError, "intensity"),
        (np.zeros((4, 3), dtype=np.complex64), np.zeros(4), {}, TypeError, "xyz"),
        ("not an array", np.zeros(4), {}, TypeError, "xyz"),
        (np.zeros((4, 2)), np.zeros(4), {}, ValueError, "(N, 3)"),
        (np.zeros(12), np.zeros(4), {}, ValueError, "xyz"),
        (np.zeros((1, 2, 4, 3)), np.zeros(8), {}, ValueError, "xyz"),
        (np.zeros((4, 3)), np.zeros((1, 2, 2)), {}, ValueError, "intensity"),
        (np.zeros((3, 4)).T, np.zeros(4), {}, ValueError, "C-contiguous"),
        (np.zeros((4, 3)), np.zeros(8)[::2], {}, ValueError, "C-contiguous"),
        (np.zeros((4, 3)), np.zeros(5), {}, ostrel.MismatchedSlices, "Mismatched slice sizes in SoA"),
        (np.zeros((4, 3)), np.zeros(4), {"height": 3}, ostrel.InvalidOrganized,
         "Cloud dimensions don't match element count"),
        (np.zeros((4, 3)), np.zeros(4), {"height": 2, "width": 3}, ostrel.InvalidOrganized,
         "don't match"),
        (np.zeros((2, 2, 3)), np.zeros((4, 1)), {}, ValueError, "organised differently"),
        (np.zeros((4, 3)), np.zeros(4), {"height": float("nan")}, TypeError, "height"),
        (np.zeros((4, 3)), np.zeros(4), {"height": 2.0}, TypeError, "height"),
        (np.zeros((4, 3)), np.zeros(4), {"width": -4}, ValueError, "width"),
        (np.zeros((4, 3)), np.zeros(4), {"height": True}, TypeError, "height"),
        (np.zeros((4, 3)), np.zeros(4), {"sequence": -1}, TypeError, ""),
    ],
)
def test_bad_cloud_input_is_refused_clearly(xyz, intensity, kwargs, error, words):
    with pytest.raises(error, match=None) as raised:
        ostrel.XYZICloud(xyz, intensity, **kwargs)
    assert words in str(raised.value)


def test_kit_errors_are_value_errors():
    assert issubclass(ostrel.MismatchedSlices, ValueError)
    assert issubclass(ostrel.InvalidOrganized, ValueError)


def test_any_float_dtype_is_accepted():
    for dtype in (np.float16, np.float32, np.float64, np.longdouble):
        cloud = ostrel.XYZICloud(np.full((2, 3), 0.5, dtype=dtype), np.ones(2, dtype=dtype))
        np.testing.assert_array_equal(cloud.xyz, np.full((2, 3), 0.5, dtype=np.float32))


def test_pcd_files_round_trip(tmp_path, rng):
    xyz, intensity = xyzi(12, rng)
    cloud = ostrel.XYZICloud(xyz.reshape(3, 4, 3), intensity.reshape(3, 4), sensor_id="north")
    path = tmp_path / "scan.pcd"
    ostrel.to_pcl(cloud).save_pcd(str(path))
    assert b"DATA binary" in path.read_bytes()
    loaded = ostrel.load_pcd(str(path))
    assert (loaded.height, loaded.width) == (3, 4)
    np.testing.assert_array_equal(loaded.points["ring"], np.repeat([2, 1, 0], 4))
    back = ostrel.to_sensor_cloud(loaded)
    np.testing.assert_array_equal(back.xyz, xyz)
    np.testing.assert_array_equal(back.intensity, intensity)

    polar_path = tmp_path / "polar.pcd"
    ostrel.to_pcl(ostrel.PolarCloud(xyz, intensity)).save_pcd(str(polar_path))
    assert b"FIELDS h v d" in polar_path.read_bytes()


def test_pcd_failures_raise_os_error(tmp_path):
    with pytest.raises(OSError, match="cannot read"):
        ostrel.load_pcd(str(tmp_path / "absent.pcd"))
    (tmp_path / "junk.pcd").write_text("not a point cloud\n")
    with pytest.raises(OSError):
        ostrel.load_pcd(str(tmp_path / "junk.pcd"))
    pcl_cloud = ostrel.to_pcl(ostrel.XYZICloud(np.ones((2, 3)), np.ones(2)))
    with pytest.raises(OSError, match="cannot write"):
        pcl_cloud.save_pcd(str(tmp_path / "no" / "such" / "folder.pcd"))
