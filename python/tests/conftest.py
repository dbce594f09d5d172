"""Shared fixtures of the ostrel Python tests.

CTest runs these tests against the package in the build tree; the paths of
the settings converter program and the sample settings come from it too.
"""

import os
import pathlib

import numpy as np
import pytest

SOURCE_ROOT = pathlib.Path(__file__).resolve().parents[2]


@pytest.fixture
def rng():
    return np.random.default_rng(20)


@pytest.fixture
def examples_dir():
    return pathlib.Path(os.environ.get("OSTREL_EXAMPLES_DIR", SOURCE_ROOT / "examples" / "settings"))


@pytest.fixture
def converter_program():
    program = os.environ.get("OSTREL_SETTINGS_CONVERTER")
    if not program or not os.path.exists(program):
        pytest.skip("OSTREL_SETTINGS_CONVERTER does not name the built settings-converter")
    return program


def quaternion_matrix(w, x, y, z):
    """Rotation matrix of a quaternion, by the textbook formula (no normalising)."""
    return np.array(
        [
            [1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)],
            [2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)],
            [2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)],
        ]
    )


def homogeneous(position, wxyz):
    matrix = np.eye(4)
    matrix[:3, :3] = quaternion_matrix(*wxyz)
    matrix[:3, 3] = position
    return matrix


def random_unit_quaternion(rng):
    q = rng.normal(size=4)
    q /= np.linalg.norm(q)
    return q if q[0] >= 0 else -q
