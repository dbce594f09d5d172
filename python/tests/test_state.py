"""Tracked-object state, overlap and distance, and the overlap matrix."""

import math

import numpy as np
import pytest

import ostrel


def box(x, y, length, width, heading=None):
    return ostrel.State(position=(x, y, 0), heading=heading, dimensions=(length, width, 1.5))


@pytest.mark.parametrize(
    "a, b, overlap, distance",
    [
        (box(0, 0, 2, 2), box(0, 0, 2, 2), 1.0, 0.0),
        (box(0, 0, 2, 2), box(1, 0, 2, 2), 1 / 3, 0.0),
        (box(0, 0, 4, 4), box(0.5, 0, 2, 2), 4 / 16, 0.0),
        (box(0, 0, 1, 1), box(3, 0, 1, 1), 0.0, 2.0),
        (box(0, 0, 10, 1, 0.0), box(0, 0, 10, 1, math.pi / 2), 1 / 19, 4.5),
    ],
)
def test_overlap_and_distance(a, b, overlap, distance):
    assert a.overlap(b) == pytest.approx(overlap, abs=1e-6)
    assert a.distance(b) == pytest.approx(distance, abs=1e-5)


def test_overlap_matrix_equals_state_overlap_for_every_pair(rng):
    tracks = [box(*rng.uniform(-20, 20, 2), *rng.uniform(0.5, 5, 2), rng.uniform(-math.pi, math.pi))
              for _ in range(30)]
    detections = [box(t.position[0] + rng.normal(0, 0.5), t.position[1] + rng.normal(0, 0.5),
                      *t.dimensions[:2], t.heading + rng.normal(0, 0.1)) for t in tracks[:20]]
    detections += [ostrel.State(position=(1, 1, 0)), ostrel.State()]
    matrix = ostrel.overlap_matrix(tracks, detections)
    assert matrix.shape == (30, 22) and matrix.dtype == np.float64
    expected = np.array([[t.overlap(d) for d in detections] for t in tracks])
    np.testing.assert_array_equal(matrix, expected)
    assert (matrix[np.arange(20), np.arange(20)] > 0).sum() >= 15  # the scene has real overlaps
    assert ostrel.overlap_matrix([], detections).shape == (0, 22)
    assert ostrel.overlap_matrix(tuple(tracks), iter([])).shape == (30, 0)


def test_components_and_values():
    state = ostrel.State(position=(4, 5, 6), velocity=(1, 0, 0), acceleration=(0, 0, -1),
                         heading=math.pi / 2, heading_rate=0.1, dimensions=(4, 2, 1.5),
                         anchor=(1, 0, 0.5), position_covariance=np.eye(3) * 2, heading_variance=0.01)
    np.testing.assert_array_equal(state.position, [4, 5, 6])
    np.testing.assert_array_equal(state.position_covariance, np.eye(3) * 2)
    np.testing.assert_array_equal(state.velocity_covariance, np.zeros((3, 3)))
    assert state.heading_variance == pytest.approx(0.01)
    assert state.dimensions == (4, 2, 1.5) and state.anchor == (1, 0, 0.5)
    np.testing.assert_allclose(state.centroid(), [4, 4, 5.5], atol=1e-6)
    values = state.values()
    assert values.dtype == np.float32 and values.shape == (20,)
    np.testing.assert_allclose(
        values,
        [4, 5, 6, 1, 0, 0, 0, 0, -1, 4, 4, 5.5, 4, 2, 1.5, 1, 0, 0.5, math.pi / 2, 0.1],
        atol=1e-6,
    )
    np.testing.assert_allclose(state.corners(), [[3, 6], [5, 6], [5, 2], [3, 2]], atol=1e-5)


def test_absent_components():
    state = ostrel.State()
    for name in ("position", "velocity", "acceleration", "heading", "heading_rate", "dimensions",
                 "anchor", "position_covariance", "heading_variance"):
        assert getattr(state, name) is None, name
    assert "(not available)" in str(state)
    assert np.isnan(state.centroid()).all()


@pytest.mark.parametrize(
    "kwargs, error, words",
    [
        ({"position": (1, 2)}, ValueError, "position"),
        ({"position": (1, 2, float("nan"))}, ValueError, "position"),
        ({"position": (0, 0, 0), "dimensions": (4, 2, float("nan"))}, ValueError, "dimensions"),
        ({"position": (0, 0, 0), "dimensions": (4, -2, 1)}, ValueError, "dimensions"),
        ({"heading": float("inf")}, ValueError, "heading"),
        ({"heading": "north"}, TypeError, "heading"),
        ({"velocity": ["a", "b", "c"]}, TypeError, "velocity"),
        ({"anchor": (0, 0, 0)}, ValueError, "anchor"),
        ({"position_covariance": np.eye(3)}, ValueError, "position_covariance"),
        ({"position": (0, 0, 0), "position_covariance": np.eye(2)}, ValueError, "position_covariance"),
    ],
)
def test_bad_state_input(kwargs, error, words):
    with pytest.raises(error) as raised:
        ostrel.State(**kwargs)
    assert words in str(raised.value)


def test_overlap_matrix_refuses_other_items():
    with pytest.raises(TypeError, match="detections"):
        ostrel.overlap_matrix([ostrel.State()], [ostrel.State(), (0, 0)])
    with pytest.raises(TypeError):
        ostrel.overlap_matrix(5, [])
